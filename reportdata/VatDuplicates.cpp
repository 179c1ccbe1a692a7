#include "reportdata/VatDuplicates.h"

#include "accounting/DmC.h"
#include "lib/FTable.h"
#include "lib/SqlTexts.h"
#include "lib/WaitCursor.h"
#include "platform/db/TField.h"
#include "reportdata/ReportDataFrame.h"
#include "reports/ReportPreparation.h"
#include "reports/ReportTypes.h"

namespace {

// The columns of the VAT record table after the designation and the agenda.
constexpr const char *kUdaje[] = {"DatumDPH",    "TypDPH", "VarSym",   "ParZnak", "KdyVystaveno",
                                  "KdyUcPripad", "Text",   "Druh",     "Firma",   "CastkaVlastni",
                                  "ZaklDPHz",    "DPHz",   "ZaklDPHs", "DPHs",    "BezDane"};

// One source of VAT records: its tables, the aliases the columns come from, and its amount.
struct TZdrojDPH {
    QString from;
    QString alias;         // the record with the VAT columns and the condition
    QString hlavicka;      // the document whose columns the item lacks (empty: none)
    QStringList zHlavicky; // the columns taken from the document
    QString oznaceni;      // series, number and designation, as a select list
    QString agenda;        // the agenda column or literal
    QString castka;        // the column that becomes CastkaVlastni
};

QString SelectZdroje(const TZdrojDPH &z, TDateTime od, TDateTime doDne, bool prvni) {
    QStringList sloupce{z.oznaceni, z.agenda + (prvni ? QStringLiteral(" AS Agenda") : QString())};
    for (const char *udaj : kUdaje) {
        const QString pole = QLatin1String(udaj);
        if (pole == u"CastkaVlastni")
            sloupce << z.castka + (prvni ? QStringLiteral(" AS CastkaVlastni") : QString());
        else
            sloupce << (z.zHlavicky.contains(pole) ? z.hlavicka : z.alias) + u'.' + pole;
    }
    const QString podminka = And(RangeCondition(z.alias + QStringLiteral(".DatumDPH"), od, doDne),
                                 QStringLiteral("(") + z.alias + QStringLiteral(".ZpracovatDPH = TRUE)"));
    return QStringLiteral("SELECT ") + sloupce.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
           z.from + Where(podminka);
}

// Items joined to their document by series and number.
QString PolozkySDoklady(const TTable *polozky, const QString &p, const TTable *doklady, const QString &d) {
    return Tabulka(polozky) + u' ' + p + QStringLiteral(" LEFT OUTER JOIN ") + Tabulka(doklady) + u' ' + d +
           QStringLiteral(" ON ((%1.DoklRada = %2.DoklRada) AND (%1.DoklCislo = %2.DoklCislo))").arg(d, p);
}

// The VAT records of the period in the work table at the path.
void ZaznamyDPH(const QString &path, TDateTime od, TDateTime doDne) {
    TdmC &c = ModulC();
    // The agenda's code as wide as the receivables' and payables' own.
    const int sirka = c.taPZ->FieldByName(QStringLiteral("Agenda"))->Size();
    const auto agenda = [sirka](const char *kod) {
        return QStringLiteral("CAST('%1' AS CHAR(%2))").arg(QLatin1String(kod)).arg(sirka);
    };
    const TZdrojDPH zdroje[] = {
        {Tabulka(c.taPokladna) + QStringLiteral(" tP"),
         QStringLiteral("tP"),
         QString(),
         {},
         QStringLiteral("tP.DoklRada, tP.DoklCislo, tP.Doklad"),
         agenda("P"),
         QStringLiteral("tP.CastkaVlastni")},
        {PolozkySDoklady(c.taPokladnaSD, QStringLiteral("tPS"), c.taPokladna, QStringLiteral("tPH")),
         QStringLiteral("tPS"),
         QStringLiteral("tPH"),
         {QStringLiteral("VarSym"), QStringLiteral("ParZnak"), QStringLiteral("KdyVystaveno"),
          QStringLiteral("KdyUcPripad"), QStringLiteral("Druh")},
         QStringLiteral("tPS.DoklRada, tPS.DoklCislo, tPH.Doklad"),
         agenda("P"),
         QStringLiteral("tPS.CastkaVlastni")},
        {Tabulka(c.taPZ) + QStringLiteral(" tPZ"),
         QStringLiteral("tPZ"),
         QString(),
         {},
         QStringLiteral("tPZ.DoklSRada, tPZ.DoklSCislo, tPZ.DokladS"),
         QStringLiteral("tPZ.Agenda"),
         QStringLiteral("tPZ.CelkemVlastni")},
        {PolozkySDoklady(c.taBankaP, QStringLiteral("tBP"), c.taBanka, QStringLiteral("tB")),
         QStringLiteral("tBP"),
         QStringLiteral("tB"),
         {QStringLiteral("KdyVystaveno")},
         QStringLiteral("tBP.DoklRada, tBP.DoklCislo, tB.Doklad"),
         agenda("B"),
         QStringLiteral("tBP.CastkaVlastni")},
        {Tabulka(c.taIntDokl) + QStringLiteral(" tID"),
         QStringLiteral("tID"),
         QString(),
         {},
         QStringLiteral("tID.DoklRada, tID.DoklCislo, tID.Doklad"),
         agenda("ID"),
         QStringLiteral("tID.Castka")},
    };
    QStringList casti;
    for (const TZdrojDPH &z : zdroje)
        casti << SelectZdroje(z, od, doDne, casti.isEmpty());
    CreateTableFromSQL(QString(), path, casti.join(QStringLiteral(" UNION ALL ")));
}

} // namespace

bool DuplicityDPH(const QStringList &klice, TrppInfo &info) {
    const WaitCursor wait;
    const QString zaznamy = TempTablePath();
    ZaznamyDPH(zaznamy, info.DatumOd, info.DatumDo);
    const QString seznam = klice.join(QStringLiteral(", "));
    const QString opakovane = TempTablePath();
    CreateTableFromSQL(QString(), opakovane,
                       QStringLiteral("SELECT ") + seznam + QStringLiteral(", Count(*) AS Pocet FROM ") +
                           StrToSQL(zaznamy) + QStringLiteral(" GROUP BY ") + seznam +
                           QStringLiteral(" HAVING Count(*) > 1"));
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    QStringList shody;
    for (const QString &klic : klice)
        shody << QStringLiteral("(tD.%1 = tA.%1)").arg(klic);
    return OtevriVysledek(info, *query,
                          QStringLiteral("SELECT * FROM ") + StrToSQL(zaznamy) +
                              QStringLiteral(" tA WHERE EXISTS (SELECT * FROM ") + StrToSQL(opakovane) +
                              QStringLiteral(" tD WHERE ") + shody.join(QStringLiteral(" AND ")) +
                              QStringLiteral(") ORDER BY ") + seznam);
}

namespace {

QStringList KliceCastek(std::initializer_list<const char *> pred) {
    QStringList klice;
    for (const char *k : pred)
        klice << QLatin1String(k);
    return klice << QStringLiteral("ZaklDPHz") << QStringLiteral("DPHz") << QStringLiteral("ZaklDPHs")
                 << QStringLiteral("DPHs") << QStringLiteral("BezDane");
}

} // namespace

bool DuplicityDPHCastky(TrppInfo &info) {
    return DuplicityDPH(KliceCastek({}), info);
}

bool DuplicityDPHTyp(TrppInfo &info) {
    return DuplicityDPH(KliceCastek({"TypDPH"}), info);
}

bool DuplicityDPHDatum(TrppInfo &info) {
    return DuplicityDPH(KliceCastek({"DatumDPH", "TypDPH"}), info);
}

bool DuplicityDPHFirma(TrppInfo &info) {
    return DuplicityDPH(KliceCastek({"Firma"}), info);
}

bool DuplicityDPHFirmaTyp(TrppInfo &info) {
    return DuplicityDPH(KliceCastek({"Firma", "TypDPH"}), info);
}
