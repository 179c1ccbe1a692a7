/*
 * Prepares overviews of the journal by column: a listing, totals for income and expenditure,
 * totals by kind, and developments by day. Each entry point calls ObdobiDeniku, then gets the
 * range condition from ApplyRppRange and puts it into SQL built from shared fragments, which rely
 * on the alias t1 for the column register and t2 for the journal. Where NULL amounts have to be
 * replaced in the rows, this is done in a work copy and the journal stays as it is. Some overviews
 * list a VAT payer's tax under column 18 for income and 25 for expenditure.
 */
#include "reportdata/ColumnOverviews.h"

#include "accounting/DmC.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/SqlTexts.h"
#include "platform/db/TField.h"
#include "platform/sql/TQuery.h"
#include "registers/DmL.h"
#include "registers/RecordCheckSteps.h"
#include "reportdata/JournalListings.h"
#include "reportdata/ReportDataFrame.h"
#include "reports/ReportLookups.h"
#include "reports/ReportPreparation.h"
#include "reports/ReportRec.h"
#include "reports/ReportRun.h"
#include "reports/ReportTypes.h"
#include "system/FolderLayout.h"

#include <QtCore/QFileInfo>

namespace {

// The column register t1 right-joined to the journal (or its copy) t2.
QString ZdrojSloupcu(const QString &denik) {
    // The right join keeps journal rows whose Sloupec is not in the register; their t1 fields are
    // NULL.
    return QStringLiteral(" FROM ") + Tabulka(ModulL().taSloupce) + QStringLiteral(" t1 RIGHT OUTER JOIN ") +
           denik + QStringLiteral(" t2 ON (t1.Sloupec = t2.Sloupec)");
}

QString TabulkaDeniku() {
    return Tabulka(ModulC().taDenik);
}

// The row's amount without its VAT for a VAT payer.
QString CistaCastka(bool platce) {
    // With a NULL DPH the difference is NULL too and the row's amount would be lost, so the
    // methods that use this text read a copy in which NULL has been set to 0.
    return platce ? QStringLiteral("t2.Celkem - t2.DPH") : QStringLiteral("t2.Celkem");
}

// The caption of a VAT column as a text of the register's width.
QString NazevSloupceDPH(const QString &nazev) {
    // The width is that of t1.Nazev because the caption stands in the same result column as
    // t1.Nazev, joined by UNION ALL.
    return QStringLiteral("CAST(%1 AS CHAR(%2))")
        .arg(StrToSQL(nazev))
        .arg(ModulL().taSloupce->FieldByName(QStringLiteral("Nazev"))->Size());
}

// Narrower than JePlatceDPH alone: a payer of another organization type gets net amounts in
// SloupceDenik, but no separate tax rows.
bool VykazujeDPHRadky() {
    return JePlatceDPH() && TdmL::TypOrganizace() == u"J";
}

// The condition with the direction.
QString SeSmerem(const QString &podminka, const char *smer) {
    return Where(
        And(podminka, QStringLiteral("(t2.SmerPlatby = '") + QLatin1String(smer) + QStringLiteral("')")));
}

// The range of the income query, transit columns without double-entry books, no opening kind.
QString PodminkaSloupcu(TrppInfo &info, TAuxQuery *prijmy, TAuxQuery *vydaje) {
    QString podminka = ApplyRppRange(info, prijmy);
    if (!IsPodvojneUcetnictvi(TdmL::TypOrganizace()))
        // A row without a column is no transit and stays.
        podminka = And(podminka, QStringLiteral("((t1.Typ <> 'X') OR (t1.Typ IS NULL))"));
    podminka = And(podminka, BezDruhuPS(QStringLiteral("t2.Druh")));
    // Called for its effect on vydaje. The returned text is not used, so both queries work with
    // the condition built for prijmy.
    ApplyRppRange(info, vydaje);
    return podminka;
}

// A copy of the whole journal in the run's work folder.
QString KopieCelehoDeniku() {
    // The copy is not restricted here; the range comes in with the condition of the query that
    // reads it.
    const QString kopie = TempTablePath();
    CreateTableFromSQL(QString(), kopie, QStringLiteral("SELECT * FROM ") + TabulkaDeniku());
    return kopie;
}

double CastkaRadku(const TDataSet &d, const char *pole) {
    const TField *f = d.FieldByName(QLatin1String(pole));
    return f->IsNull() ? 0.0 : f->AsFloat();
}

} // namespace

bool SloupceDenik(TrppInfo &info) {
    const QString kopie = KopieCelehoDeniku();
    bool uplna = true;
    {
        TTable tabulka;
        tabulka.SetTableName(kopie);
        tabulka.Open();
        // After an unfinished pass some rows may still have a NULL DPH, so the result is kept and
        // makes the method return false below.
        uplna = ProjdiZdroj(tabulka, PripravaDatText(), [](TDataSet &d) {
            TField *dph = d.FieldByName(QStringLiteral("DPH"));
            if (!dph->IsNull())
                return;
            d.Edit();
            dph->SetAsFloat(0.0);
            d.Post();
        });
    }
    const QString c18 = GetNazevSloupce18();
    const QString c25 = GetNazevSloupce25();
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query || !uplna)
        return false;
    ObdobiDeniku(info);
    const QString podminka = ApplyRppRange(info, query);
    const QString zdroj = ZdrojSloupcu(StrToSQL(kopie));
    const QString udaje = QStringLiteral(", t2.KdyUcPripad, t2.Doklad, t2.Druh, t2.Text, t2.Firma");
    // The tax branches appended below must give the same columns in the same order. Example: for
    // an income row with Celkem 1210 and DPH 210, this part lists 1000 under the row's own column
    // and the branch for 18 lists 210.
    QString sql = QStringLiteral("SELECT t1.Sloupec, t1.Nazev, t1.Typ, t1.Rozpocet, t2.SmerPlatby, ") +
                  CistaCastka(JePlatceDPH()) + QStringLiteral(" AS Celkem") + udaje + zdroj + Where(podminka);
    if (VykazujeDPHRadky()) {
        const auto dph = [&](const char *sloupec, const QString &nazev, const char *typ, const char *smer) {
            return QStringLiteral(" UNION ALL SELECT '%1', ").arg(QLatin1String(sloupec)) +
                   NazevSloupceDPH(nazev) +
                   QStringLiteral(", '%1', t1.Rozpocet, '%2' AS SmerPlatby, t2.DPH AS Celkem")
                       .arg(QLatin1String(typ), QLatin1String(smer)) +
                   udaje + zdroj + SeSmerem(podminka, smer);
        };
        sql += dph("18", c18, "OP", "P") + dph("25", c25, "OV", "V");
    }
    return OtevriVysledek(
        info, *query, sql + QStringLiteral(" ORDER BY Typ, Sloupec, Nazev, SmerPlatby, KdyUcPripad, Doklad"));
}

bool SloupcePrijmyVydaje(TrppInfo &info) {
    const QString tabulka = TempTablePath();
    ObdobiDeniku(info);
    TAuxQuery *prijmy = GlobalniDotaz(info, QStringLiteral("SloupcePrehlPVSPrijem"));
    TAuxQuery *vydaje = GlobalniDotaz(info, QStringLiteral("SloupcePrehlPVSVydaje"));
    const QString podminka = PodminkaSloupcu(info, prijmy, vydaje);
    if (!prijmy)
        return false;

    TdmL &l = ModulL();
    const TTable *denik = ModulC().taDenik;
    const QStringList sloupce{
        SloupecJako(denik, QStringLiteral("Sloupec")), SloupecJako(l.taSloupce, QStringLiteral("Nazev")),
        SloupecJako(denik, QStringLiteral("SmerPlatby")), SloupecJako(denik, QStringLiteral("Celkem"))};
    VytvorTabulku(tabulka, sloupce);
    const bool platce = JePlatceDPH();
    const QString c18 = GetNazevSloupce18();
    const QString c25 = GetNazevSloupce25();
    {
        TQuery zdroj;
        zdroj.SQL().SetText(QStringLiteral("SELECT t1.Sloupec, t1.Nazev, t2.SmerPlatby, t2.Celkem, t2.DPH") +
                            ZdrojSloupcu(TabulkaDeniku()) + Where(podminka));
        zdroj.Open();
        TVkladaniDoTabulky vloz(tabulka);
        const auto zapis = [&vloz](const QVariant &sloupec, const QVariant &nazev, const QString &smer,
                                   double castka) {
            vloz.Set(QStringLiteral("Sloupec"), sloupec);
            vloz.Set(QStringLiteral("Nazev"), nazev);
            vloz.Set(QStringLiteral("SmerPlatby"), smer);
            vloz.Set(QStringLiteral("Celkem"), castka);
            vloz.Zapis();
        };
        // A stop keeps the rows written so far.
        ProjdiZdroj(zdroj, PripravaDatText(), [&](TDataSet &d) {
            const QString smer = d.FieldByName(QStringLiteral("SmerPlatby"))->AsString();
            const QVariant sloupec = d.FieldByName(QStringLiteral("Sloupec"))->AsVariant();
            const QVariant nazev = d.FieldByName(QStringLiteral("Nazev"))->AsVariant();
            // A NULL amount becomes 0 while the row is read, so this overview needs no copy of the
            // journal.
            const double celkem = CastkaRadku(d, "Celkem");
            if (!platce) {
                zapis(sloupec, nazev, smer, celkem);
                return;
            }
            // A payer's row is split in two: Celkem 1210 with DPH 210 writes 1000 under its own
            // column and 210 under 18 or 25. This applies to every payer, without the organization
            // type that VykazujeDPHRadky tests.
            const double dph = CastkaRadku(d, "DPH");
            zapis(sloupec, nazev, smer, celkem - dph);
            if (smer == u"P")
                zapis(QStringLiteral("18"), c18, smer, dph);
            else
                zapis(QStringLiteral("25"), c25, smer, dph);
        });
        // Closed before the two result queries read the table.
        vloz.Zavri();
    }
    const auto sql = [&tabulka](const char *smer) {
        return QStringLiteral("SELECT Sloupec, Nazev, SmerPlatby, SUM(Celkem) FROM ") + StrToSQL(tabulka) +
               QStringLiteral(" WHERE SmerPlatby = '") + QLatin1String(smer) +
               QStringLiteral("' GROUP BY Sloupec, Nazev, SmerPlatby ORDER BY Sloupec, Nazev, SmerPlatby");
    };
    // The income result is opened even when there is no expenditure query; the method then still
    // returns false.
    if (!OtevriVysledek(info, *prijmy, sql("P")) || !vydaje)
        return false;
    return OtevriVysledek(info, *vydaje, sql("V"));
}

bool SloupecPodleDruhu(TrppInfo &info) {
    const QString kopie = KopieCelehoDeniku();
    // The zeros must be in the copy before CistaCastka subtracts: a row with Celkem 500 and a NULL
    // DPH then counts as 500 and not as NULL.
    ZeroNullFieldsOfTable(QFileInfo(kopie).path(), QFileInfo(kopie).fileName(),
                          {QStringLiteral("Celkem"), QStringLiteral("DPH")});
    ObdobiDeniku(info);
    TAuxQuery *query = GlobalniDotaz(info, info.Report->SourceName);
    if (!query)
        return false;
    const QString select =
        QStringLiteral("SELECT t1.Sloupec, t1.Nazev, t2.Druh, t3.Nazev AS NazevDruhu, t2.SmerPlatby, SUM(") +
        CistaCastka(JePlatceDPH()) + QStringLiteral(") AS Celkem") + ZdrojSloupcu(StrToSQL(kopie)) +
        QStringLiteral(" LEFT OUTER JOIN ") + Tabulka(ModulL().taDruhy) +
        QStringLiteral(" t3 ON (t2.Druh = t3.Druh)");
    QString podminka = ApplyRppRange(info, query);
    const QString sloupec = VyberSloupec();
    bool otevreno = false;
    if (!sloupec.isEmpty()) {
        // Being a condition on t1, this also shuts out journal rows whose column is not in the
        // register.
        podminka = And(podminka, QStringLiteral("(t1.Sloupec = ") + StrToSQL(sloupec) + u')');
        const QString skupina = QStringLiteral("t1.Sloupec, t1.Nazev, t2.Druh, t3.Nazev, t2.SmerPlatby");
        query->SQL().SetText(select + Where(podminka) + QStringLiteral(" GROUP BY ") + skupina +
                             QStringLiteral(" ORDER BY ") + skupina);
        otevreno = query->OpenChecked();
    }
    // The query is registered even when no column was chosen or the opening failed; the caller
    // learns of that from the return value.
    ZaregistrujVysledek(info, *query);
    return otevreno;
}

bool SloupceVyvoj(TrppInfo &info) {
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    const QString c18 = GetNazevSloupce18();
    const QString c25 = GetNazevSloupce25();
    ObdobiDeniku(info);
    const QString podminka = ApplyRppRange(info, query);
    const QString zdroj = ZdrojSloupcu(TabulkaDeniku());
    const QString skupina =
        QStringLiteral(" GROUP BY t1.Typ, t1.Sloupec, t1.Nazev, t2.KdyUcPripad, t2.SmerPlatby");
    // Celkem stays gross here, with the tax beside it in DPH. The two are summed separately and
    // SUM skips NULL, so the journal can be read directly, without a copy.
    QString sql = QStringLiteral("SELECT t1.Typ, t2.SmerPlatby, t1.Sloupec, t1.Nazev, t2.KdyUcPripad, ") +
                  (JePlatceDPH() ? QStringLiteral("SUM(t2.Celkem) AS Celkem, SUM(t2.DPH) AS DPH")
                                 : QStringLiteral("SUM(t2.Celkem) AS Celkem, 0 AS DPH")) +
                  zdroj + Where(podminka) + skupina;
    if (VykazujeDPHRadky()) {
        // Celkem is 0 in these rows because the gross amount is already in the first part. The
        // grouping still goes by the register's columns, so one day can give several rows for 18:
        // tax of 210 from one column and 21 from another stay two rows, and UNION ALL keeps them
        // even when they are equal.
        const auto dph = [&](const char *typ, const char *smer, const char *sloupec, const QString &nazev) {
            return QStringLiteral(" UNION ALL SELECT '%1', '%2', '%3', ")
                       .arg(QLatin1String(typ), QLatin1String(smer), QLatin1String(sloupec)) +
                   NazevSloupceDPH(nazev) + QStringLiteral(", t2.KdyUcPripad, 0, SUM(t2.DPH)") + zdroj +
                   SeSmerem(podminka, smer) + skupina;
        };
        sql += dph("OP", "P", "18", c18) + dph("OV", "V", "25", c25);
    }
    return OtevriVysledek(info, *query,
                          sql + QStringLiteral(" ORDER BY Typ, Sloupec, Nazev, SmerPlatby, KdyUcPripad"));
}

bool SloupceVyvojPrijmyVydaje(TrppInfo &info) {
    ObdobiDeniku(info);
    TAuxQuery *prijmy = GlobalniDotaz(info, QStringLiteral("SloupceVyvojPVDenPrijmy"));
    TAuxQuery *vydaje = GlobalniDotaz(info, QStringLiteral("SloupceVyvojPVDenVydaje"));
    const QString podminka = PodminkaSloupcu(info, prijmy, vydaje);
    // One row per day over all the columns that the condition lets through. The amounts are gross,
    // for VAT payers and others alike.
    const auto sql = [&](const char *smer) {
        return QStringLiteral("SELECT t2.KdyUcPripad, SUM(t2.Celkem) AS Celkem") +
               ZdrojSloupcu(TabulkaDeniku()) + SeSmerem(podminka, smer) +
               QStringLiteral(" GROUP BY t2.KdyUcPripad ORDER BY t2.KdyUcPripad");
    };
    // The order of the tests matters: prijmy is checked before it is dereferenced, and a missing
    // vydaje ends the method only after the income result has been opened.
    if (!prijmy || !OtevriVysledek(info, *prijmy, sql("P")) || !vydaje)
        return false;
    return OtevriVysledek(info, *vydaje, sql("V"));
}
