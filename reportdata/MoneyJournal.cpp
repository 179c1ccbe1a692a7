/*
 * Prepares the data of the money journal reports and opens a result query for each. The layout
 * reports fill a work table through VytvorPenezniDenik, which has CastkyRadku work out the amounts
 * of each source row, and then select from that table; StavPenez goes on to sum layout C. The
 * listings and the search for rows without a document query the journal itself, while the record
 * check and the gap search first write their findings to a work table. Every report needs the
 * query from CreateAuxQuery and returns false without it.
 */
#include "reportdata/MoneyJournal.h"

#include "accounting/DmC.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/RecordKeys.h"
#include "lib/SqlTexts.h"
#include "lib/WaitCursor.h"
#include "platform/db/TField.h"
#include "platform/sql/TQuery.h"
#include "registers/DmL.h"
#include "registers/RecordCheckSteps.h"
#include "reportdata/ReportDataFrame.h"
#include "reports/ReportLookups.h"
#include "reports/ReportPreparation.h"
#include "reports/ReportRec.h"
#include "reports/ReportTypes.h"
#include "system/CheckList.h"
#include "system/FolderLayout.h"
#include "system/WindowNames.h"

#include <QtCore/QHash>

namespace {

QString Text(const TDataSet &d, const char *field) {
    return d.FieldByName(QLatin1String(field))->AsString();
}

QVariant Hodnota(const TDataSet &d, const char *field) {
    return d.FieldByName(QLatin1String(field))->AsVariant();
}

// The statement series of the unit's main bank account; empty when it has none.
QString HlavniRadaBanky(TdmL &l) {
    const QVariant rada = SqlScalar(QStringLiteral("SELECT DoklRada FROM ") + Tabulka(l.taFirmaUct) +
                                        QStringLiteral(" WHERE Hlavni = TRUE"),
                                    QString());
    // Anything but a string counts as no main account. CastkyRadku then takes every bank row for
    // one of the other accounts: S09 and S10 in layout B, S05 and S06 in layout C.
    return rada.typeId() == QMetaType::QString ? rada.toString().trimmed() : QString();
}

bool Zdanovany(TdmL &l, const QString &druh) {
    if (druh.isEmpty())
        return false;
    // An invalid or null result counts as not taxed, just like an empty kind, which is answered
    // without a lookup.
    const QVariant v =
        LookupEx(l.taDruhy, QStringLiteral("Druh"), druh, QStringLiteral("Zdanovany"), false, true, true);
    return v.isValid() && !v.isNull() && v.toBool();
}

// The columns of the layout's table, each with its type.
QStringList SloupceTabulky(TRozlozeniDeniku rozlozeni, TdmL &l, TdmC &c) {
    const TTable *denik = c.taDenik;
    QStringList sloupce{QStringLiteral("Trideni INTEGER")};
    for (const char *pole : {"KdyUcPripad", "DoklRada", "DoklCislo", "Doklad", "DokladS", "Agenda", "Text"})
        sloupce << SloupecJako(denik, QLatin1String(pole));
    sloupce << QStringLiteral("CaFirmaNazev CHARACTER (50)") << SloupecJako(denik, QStringLiteral("Druh"));
    // TypPrijmu exists in layout A alone, so a row may set it only there.
    if (rozlozeni == TRozlozeniDeniku::A)
        sloupce << SloupecJako(l.taDruhy, QStringLiteral("TypPrijmu"));
    // Layout C gets Sloupec further down, right before Prijem; adding it here too would define the
    // column twice.
    if (rozlozeni != TRozlozeniDeniku::C)
        sloupce << SloupecJako(denik, QStringLiteral("Sloupec"));
    for (const QString &castka : SloupceRozlozeni(rozlozeni)) {
        if (castka == u"Prijem")
            sloupce << SloupecJako(denik, QStringLiteral("Sloupec"));
        sloupce << castka + QStringLiteral(" FLOAT(12, 2)");
    }
    sloupce << QStringLiteral("ZmenaDeniku DATE");
    return sloupce;
}

// The result query over the table of the layout: the run's range, in the journal's order.
bool VysledekDeniku(TrppInfo &info, TAuxQuery &query, const QString &tabulka) {
    const QString rozsah = ApplyRppRange(info, &query);
    return OtevriVysledek(info, query,
                          QStringLiteral("SELECT * FROM ") + StrToSQL(tabulka) + Where(rozsah) +
                              QStringLiteral(" ORDER BY Trideni, KdyUcPripad, DoklCislo"));
}

bool PenezniDenik(TrppInfo &info, TRozlozeniDeniku rozlozeni) {
    // The query comes before the table: if it fails, the long pass through the journal is not
    // started.
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    return VysledekDeniku(info, *query, VytvorPenezniDenik(rozlozeni));
}

// The condition of the journal window's series and of the run's range; the series line joins
// the run's caption.
QString PodminkaDeniku(TrppInfo &info, TAuxQuery &query) {
    QString rada;
    AddNavigFilter(info, kOknoCDenik, rada, info.Selection, RadaFormat(), QStringLiteral("DoklRada"));
    return And(rada, ApplyRppRange(info, &query));
}

// The outer joins keep a journal row whose code is missing from a register. poradi goes into the
// SQL as it stands, and its columns need the t1 prefix because Sloupec and Druh also occur in the
// joined tables.
bool VypisDeniku(TrppInfo &info, const QString &poradi) {
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    TdmL &l = ModulL();
    TdmC &c = ModulC();
    const QString podminka = PodminkaDeniku(info, *query);
    return OtevriVysledek(
        info, *query,
        QStringLiteral("SELECT * FROM ") + Tabulka(c.taDenik) + QStringLiteral(" t1 LEFT OUTER JOIN ") +
            Tabulka(l.taDoklRady) + QStringLiteral(" t2 ON (t1.DoklRada = t2.Rada) LEFT OUTER JOIN ") +
            Tabulka(l.taDruhy) + QStringLiteral(" t3 ON (t1.Druh = t3.Druh) LEFT OUTER JOIN ") +
            Tabulka(l.taSloupce) + QStringLiteral(" t4 ON (t1.Sloupec = t4.Sloupec) LEFT OUTER JOIN ") +
            Tabulka(l.taAdresy) + QStringLiteral(" t5 ON (t1.Firma = t5.Firma)") + Where(podminka) +
            QStringLiteral(" ORDER BY ") + poradi);
}

} // namespace

// Each source row becomes a TRadekPenDeniku, CastkyRadku turns it into amounts, and zapis stores
// the result. No range is applied here; the reports restrict the table when they read it.
QString VytvorPenezniDenik(TRozlozeniDeniku rozlozeni) {
    const WaitCursor wait;
    TdmL &l = ModulL();
    TdmC &c = ModulC();
    const QStringList sloupce = SloupceTabulky(rozlozeni, l, c);
    const QStringList castky = SloupceRozlozeni(rozlozeni);
    // Layout A has no separate columns for the main bank account, so the lookup is spared there.
    const QString hlavniRada = rozlozeni == TRozlozeniDeniku::A ? QString() : HlavniRadaBanky(l);
    const bool platceDPH = JePlatceDPH();
    const QVariant zmenaDeniku = l.taFirma->FieldByName(QStringLiteral("DatumCasZmenyDeniku"))->AsVariant();

    // Only the columns a row of the table takes: every further one would be read and kept for
    // each row of the journal.
    TQuery denik;
    denik.SQL().SetText(
        QStringLiteral("SELECT t1.KdyUcPripad, t1.DoklRada, t1.DoklCislo, t1.Doklad, t1.DokladS, t1.Text, "
                       "t1.Agenda, t1.SmerPlatby, t1.Celkem, t1.DPH, t1.TypDokladuS, t1.Sloupec, t1.Druh, "
                       "tA.Nazev AS AdrNazev, tA.Prijmeni AS AdrPrijmeni FROM ") +
        Tabulka(c.taDenik) + QStringLiteral(" t1 LEFT OUTER JOIN ") + Tabulka(l.taAdresy) +
        QStringLiteral(" tA ON (t1.Firma = tA.Firma)"));
    // Read once, forward: the rows come from the running statement, none kept aside.
    denik.SetUniDirectional(true);
    denik.Open();
    TQuery uzaverky;
    uzaverky.SQL().SetText(QStringLiteral("SELECT * FROM ") + Tabulka(c.taUzavOp));
    uzaverky.Open();

    const QString tabulka = TempTablePath();
    VytvorTabulku(tabulka, sloupce);
    TVkladaniDoTabulky vloz(tabulka);
    // A column's type and a kind's taxation looked up once each: a journal uses a few of them.
    QHash<QString, QString> typySloupcu;
    const auto typSloupce = [&](const QString &sloupec) {
        auto it = typySloupcu.constFind(sloupec);
        if (it == typySloupcu.constEnd())
            it = typySloupcu.insert(sloupec, GetSloupecTyp(sloupec));
        return *it;
    };
    QHash<QString, bool> zdanovaneDruhy;
    // Called for layout B alone, the one layout whose amounts depend on the flag.
    const auto zdanovany = [&](const QString &druh) {
        auto it = zdanovaneDruhy.constFind(druh);
        if (it == zdanovaneDruhy.constEnd())
            it = zdanovaneDruhy.insert(druh, Zdanovany(l, druh));
        return *it;
    };

    // The columns every row fills from its radek, then its amounts.
    const auto zapis = [&](int trideni, const TDataSet &zdroj, const TRadekPenDeniku &radek) {
        vloz.Set(QStringLiteral("Trideni"), trideni);
        for (const char *pole : {"KdyUcPripad", "DoklRada", "DoklCislo", "Doklad", "Text"})
            vloz.Set(QLatin1String(pole), Hodnota(zdroj, pole));
        // Agenda comes from radek instead of the source, because a closing operation gets its
        // agenda UO only there.
        vloz.Set(QStringLiteral("Agenda"), radek.Agenda);
        vloz.Set(QStringLiteral("Sloupec"), radek.Sloupec);
        vloz.Set(QStringLiteral("ZmenaDeniku"), zmenaDeniku);
        // Names and amounts are paired by position, so both lists must have the same length and
        // order. In layout A, i = 4 pairs the name S07 with the amount of S(7), whose index is 7 -
        // 3 = 4.
        const std::vector<double> hodnoty = CastkyRadku(rozlozeni, radek, hlavniRada);
        for (qsizetype i = 0; i < castky.size(); ++i)
            vloz.Set(castky[i], hodnoty[std::size_t(i)]);
        vloz.Zapis();
    };

    const bool uzaverkyCele =
        ProjdiZdroj(uzaverky, QStringLiteral("Příprava z uzávěrkových operací"), [&](TDataSet &u) {
            const QString typ = Text(u, "TypUzavOp");
            if (typ == u"Z")
                return;
            // SmerPlatby stays empty, so a closing operation gets no cash, bank, Prijem or Vydaj
            // amount. It lands only in the column of its number (layouts A and B) and in S07 or
            // S08 by the column's type (layouts A and C).
            TRadekPenDeniku radek;
            radek.Agenda = QStringLiteral("UO");
            radek.Celkem = u.FieldByName(QStringLiteral("Castka"))->AsFloat();
            radek.Sloupec = Text(u, "Sloupec");
            radek.TypSloupce = typSloupce(radek.Sloupec);
            radek.DoklRada = Text(u, "DoklRada");
            vloz.Set(QStringLiteral("Druh"), typ);
            zapis(1, u, radek);
        });
    if (uzaverkyCele)
        ProjdiZdroj(denik, QStringLiteral("Příprava sestavy peněžního deníku"), [&](TDataSet &d) {
            TRadekPenDeniku radek;
            radek.Agenda = Text(d, "Agenda");
            radek.SmerPlatby = Text(d, "SmerPlatby");
            radek.Celkem = d.FieldByName(QStringLiteral("Celkem"))->AsFloat();
            // When platceDPH is false the journal's DPH is ignored: an ordinary row with Celkem
            // 1210 and DPH 210 then has a base of 1210 instead of 1000.
            radek.DPH = platceDPH ? d.FieldByName(QStringLiteral("DPH"))->AsFloat() : 0.0;
            radek.TypDokladuS = Text(d, "TypDokladuS");
            radek.Sloupec = Text(d, "Sloupec");
            radek.TypSloupce = typSloupce(radek.Sloupec);
            radek.DoklRada = Text(d, "DoklRada");
            const QString druh = Text(d, "Druh");
            if (rozlozeni == TRozlozeniDeniku::B)
                radek.Zdanovany = zdanovany(druh);
            QString partner = Text(d, "AdrNazev");
            if (partner.isEmpty())
                partner = Text(d, "AdrPrijmeni");
            vloz.Set(QStringLiteral("DokladS"), Hodnota(d, "DokladS"));
            // CaFirmaNazev is defined with 50 characters, so a longer name is cut to fit.
            vloz.Set(QStringLiteral("CaFirmaNazev"), partner.left(50));
            vloz.Set(QStringLiteral("Druh"), druh);
            if (rozlozeni == TRozlozeniDeniku::A)
                vloz.Set(QStringLiteral("TypPrijmu"), TypPrijmuDruhu(druh));
            zapis(0, d, radek);
        });
    // The writer is closed before the path is handed out, because the callers read the table
    // straight away.
    vloz.Zavri();
    return tabulka;
}

bool PenezniDenikA(TrppInfo &info) {
    return PenezniDenik(info, TRozlozeniDeniku::A);
}

bool PenezniDenikB(TrppInfo &info) {
    return PenezniDenik(info, TRozlozeniDeniku::B);
}

bool PenezniDenikC(TrppInfo &info) {
    const QString tabulka = VytvorPenezniDenik(TRozlozeniDeniku::C);
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    return VysledekDeniku(info, *query, tabulka);
}

// Copies the rows within the range to a second work table and sums that table in a UNION of four
// parts. The range is thus applied once and all parts see the same rows.
bool StavPenez(TrppInfo &info) {
    const QString tabulka = VytvorPenezniDenik(TRozlozeniDeniku::C);
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    TdmL &l = ModulL();
    const QString vyber = TempTablePath(QStringLiteral("s.DB"));
    CreateTableFromSQL(QString(), vyber,
                       QStringLiteral("SELECT * FROM ") + StrToSQL(tabulka) +
                           Where(ApplyRppRange(info, query)) +
                           QStringLiteral(" ORDER BY Trideni, KdyUcPripad, DoklCislo"));
    const QString z = QStringLiteral(" FROM ") + StrToSQL(vyber);
    // The captions are cast to the length of Nazev in taSloupce to match tS.Nazev in the last part
    // of the UNION. The first closing bracket after CHAR(%1) ends the CAST that prazdny opens.
    const QString nazev = QStringLiteral(" AS CHAR(%1)) AS NazevSloupce, ")
                              .arg(l.taSloupce->FieldByName(QStringLiteral("Nazev"))->Size());
    // The blank code marks a summary row and sorts it ahead of the numbered columns under ORDER BY
    // Sloupec.
    const QString prazdny = QStringLiteral("SELECT CAST(' ' AS CHAR(2)) AS Sloupec, CAST(");
    // Without GROUP BY the sums give exactly one row, even for an empty range, where they are
    // null.
    const auto souhrn = [&](const QString &popis, const QString &prijem, const QString &vydej) {
        return prazdny + StrToSQL(popis) + nazev + QStringLiteral("SUM(") + prijem +
               QStringLiteral(") AS Prijem, SUM(") + vydej + QStringLiteral(") AS Vydaj") + z;
    };
    // S03 and S04 hold the main bank account, S05 and S06 the others: 500 received on the main one
    // and 200 on another show as 700. The profit goes by the column's type and the last part by
    // payment direction, so closing operations enter the profit but add nothing to the sums per
    // column.
    const QString sql =
        souhrn(QStringLiteral("Peníze v hotovosti"), QStringLiteral("S01"), QStringLiteral("S02")) +
        QStringLiteral(" UNION ALL ") +
        souhrn(QStringLiteral("Peníze na bankovních účtech"), QStringLiteral("S03 + S05"),
               QStringLiteral("S04 + S06")) +
        QStringLiteral(" UNION ALL ") +
        souhrn(QStringLiteral("Zisk"), QStringLiteral("S07"), QStringLiteral("S08")) +
        QStringLiteral(" UNION ALL SELECT t1.Sloupec, tS.Nazev, SUM(t1.Prijem), SUM(t1.Vydaj)") + z +
        QStringLiteral(" t1 LEFT OUTER JOIN ") + Tabulka(l.taSloupce) +
        QStringLiteral(" tS ON (t1.Sloupec = tS.Sloupec) GROUP BY t1.Sloupec, tS.Nazev ORDER BY Sloupec");
    return OtevriVysledek(info, *query, sql);
}

bool DenikPodleData(TrppInfo &info) {
    return VypisDeniku(info, QStringLiteral("t1.KdyUcPripad, t1.Doklad"));
}

bool DenikPodleSloupcu(TrppInfo &info) {
    return VypisDeniku(info, QStringLiteral("t1.Sloupec, t1.Druh, t1.KdyUcPripad, t1.Doklad"));
}

// The series and the range are applied when the table of errors is read and are not passed to the
// check. That table must therefore carry the columns podminka names, such as DoklRada.
bool KontrolaDeniku(TrppInfo &info) {
    TdmC &c = ModulC();
    TFTable *denik = c.taDenik;
    const TVsechnyZaznamy vsechny(*denik, false);
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    const QString podminka = PodminkaDeniku(info, *query);
    const QString tabulka = TempTablePath();
    CreateTabulkaChyb(tabulka);
    ZapisKontrolyZaznamu(
        *denik, tabulka, PripravaDatText(),
        [&](TCheckList &chyby, TCheckList &varovani) {
            c.CheckJournalRow(chyby, nullptr);
            c.CheckJournalRowWarnings(varovani, nullptr);
        },
        [](const TDataSet &d) {
            // The initialiser is positional and has to follow the member order of TZaznamKontroly.
            // Two of the six neighbouring texts could be swapped without the compiler noticing.
            return TZaznamKontroly{d.FieldByName(QStringLiteral("KdyUcPripad"))->AsDateTime(),
                                   Text(d, "Doklad"),
                                   Text(d, "DoklRada"),
                                   Text(d, "DokladS"),
                                   Text(d, "VarSym"),
                                   Text(d, "CaFirmaNazev"),
                                   Text(d, "Text"),
                                   d.FieldByName(QStringLiteral("Celkem"))->AsFloat()};
        });
    return OtevriVysledek(info, *query,
                          QStringLiteral("SELECT * FROM ") + StrToSQL(tabulka) + Where(podminka));
}

bool DenikBezPrvotnichDokladu(TrppInfo &info) {
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    TdmC &c = ModulC();
    // The series line of the caption; the listed rows are all those without their document.
    PodminkaDeniku(info, *query);
    // Each NOT EXISTS looks for the row's document in one register, and a single hit drops the
    // row. A bank record must also agree in Klic, so one with the same series and number but
    // another Klic does not count. For cash and internal documents series and number are enough.
    QString sql =
        QStringLiteral("SELECT Doklad, KdyUcPripad, Druh, Text, Firma, Celkem, ") +
        StrToSQL(QStringLiteral("Doklad neexistuje v prvotní evidenci")) + QStringLiteral(" AS Chyba FROM ") +
        Tabulka(c.taDenik) + QStringLiteral(" tD WHERE NOT EXISTS (SELECT * FROM ") + Tabulka(c.taBankaP) +
        QStringLiteral(" tB WHERE (tB.DoklRada = tD.DoklRada) AND (tB.DoklCislo = tD.DoklCislo) AND "
                       "(tB.Klic = tD.Klic)) AND NOT EXISTS (SELECT * FROM ") +
        Tabulka(c.taPokladna) +
        QStringLiteral(
            " tP WHERE (tP.DoklRada = tD.DoklRada) AND (tP.DoklCislo = tD.DoklCislo)) AND NOT EXISTS "
            "(SELECT * FROM ") +
        Tabulka(c.taIntDokl) +
        QStringLiteral(" tI WHERE (tI.DoklRada = tD.DoklRada) AND (tI.DoklCislo = tD.DoklCislo))");
    // Double-entry units have taPZ searched as well. The condition is joined by AND, so it can
    // only shorten the list.
    if (IsPodvojneUcetnictvi(TdmL::TypOrganizace()))
        sql +=
            QStringLiteral(" AND NOT EXISTS (SELECT * FROM ") + Tabulka(c.taPZ) +
            QStringLiteral(" tPZ WHERE (tPZ.DoklSRada = tD.DoklRada) AND (tPZ.DoklSCislo = tD.DoklCislo))");
    return OtevriVysledek(info, *query, sql);
}

bool MezeryVCislechDeniku(TrppInfo &info) {
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    const QString rada =
        VyberDoklRadu(QStringLiteral("WHERE (Agenda = 'P') OR (Agenda = 'B') OR (Agenda = 'ID')"));
    if (rada.isEmpty())
        return false;
    const QString podminka =
        And(QStringLiteral("(DoklRada=") + StrToSQL(rada) + u')', ApplyRppRange(info, nullptr));
    // replace changes the string in place, so it works on a copy of the format; for a series FP
    // the placeholder %s becomes FP.
    info.Selection += QStringLiteral("\r\n") + QString(RadaFormat()).replace(QStringLiteral("%s"), rada);
    const QString tabulka = TempTablePath();
    const bool cele = KontrolaCiselRady(*ModulC().taDenik, tabulka, Where(podminka), info,
                                        QStringLiteral("DoklCislo"), QStringLiteral("DoklRada"));
    // The table is opened and registered whatever cele says, so the rows already written are
    // available as the result; cele only decides the return value.
    query->SQL().SetText(QStringLiteral("SELECT * FROM ") + StrToSQL(tabulka) + QStringLiteral(" tR"));
    query->Open();
    ZaregistrujVysledek(info, *query);
    return cele;
}
