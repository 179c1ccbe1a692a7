/*
 * Builds the SQL of the five overviews for four registers from one set of pieces, so that a
 * dimension is no more than a table and the name of its code field. RegistrDimenze supplies that
 * pair, and the public routines add their select list, grouping, order and conditions to it. In
 * the statements t1 is the register, t2 the journal and t3 or tS the money-journal columns. Every
 * routine calls ObdobiDeniku before ApplyRppRange, puts the returned condition into the text,
 * opens the query and then registers it with the run.
 */
#include "reportdata/DimensionOverviews.h"

#include "accounting/DmC.h"
#include "lib/FTable.h"
#include "registers/DmL.h"
#include "reportdata/JournalListings.h"
#include "reportdata/ReportDataFrame.h"
#include "reports/ReportPreparation.h"
#include "reports/ReportRec.h"
#include "reports/ReportRun.h"
#include "reports/ReportTypes.h"
#include "system/FolderLayout.h"

namespace {

// The register of the dimension and its code field, which the journal carries too.
struct TRegistr {
    const TTable *tabulka;
    QString pole;
};

TRegistr RegistrDimenze(TDimenze dimenze) {
    TdmL &l = ModulL();
    switch (dimenze) {
    case TDimenze::Stredisko:
        return {l.taStred, QStringLiteral("Stredisko")};
    case TDimenze::Vykon:
        return {l.taVykony, QStringLiteral("Vykon")};
    case TDimenze::Zakazka:
        return {l.taZakazky, QStringLiteral("Zakazka")};
    // Leaves the switch for the return below it, so that the function returns on every path. A
    // value added to the enum without a case of its own would end there as well and be reported by
    // partner.
    case TDimenze::Firma:
        break;
    }
    return {l.taAdresy, QStringLiteral("Firma")};
}

QString ZdrojDimenze(const TRegistr &r, const QString &sloupce) {
    // The last argument is the alias for the money-journal columns; DimenzeCelkem passes it empty,
    // as its statement names no field of them.
    return RegistrKDeniku(r.tabulka, r.pole, sloupce);
}

// "t1.<code>, t1.Nazev": the code and name of the register.
QString KodDimenze(const TRegistr &r) {
    // For Stredisko this gives "t1.Stredisko, t1.Nazev". Select lists and groupings both use it,
    // which keeps them in step.
    return QStringLiteral("t1.") + r.pole + QStringLiteral(", t1.Nazev");
}

// The query takes the SELECT and opens; an error of the engine goes on to the run.
void OtevriDotaz(TAuxQuery &query, const QString &sql) {
    query.Close();
    query.SQL().SetText(sql);
    query.Open();
}

// One result query named after the run's source, held by the main window.
bool JednaDimenze(TrppInfo &info, const TRegistr &r, const QString &select, const QString &skupina,
                  const QString &poradi) {
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    ObdobiDeniku(info);
    const QString podminka = ApplyRppRange(info, query);
    // The alias t3 is fixed here, so the texts handed in by the callers must name the column type
    // as t3.Typ.
    OtevriDotaz(*query, select + ZdrojDimenze(r, QStringLiteral("t3")) + Where(podminka) +
                            SkupinaAPoradi(skupina, poradi));
    ZaregistrujVysledek(info, *query);
    return true;
}

QString SoucetDimenze(const TRegistr &r) {
    // Holds a SUM beside plain fields, so a statement that starts with it has to group by
    // KodDimenze.
    return QStringLiteral("SELECT ") + KodDimenze(r) + QStringLiteral(", SUM(t2.Celkem) AS Celkem");
}

} // namespace

bool DimenzeSouhrn(TrppInfo &info, TDimenze dimenze) {
    const TRegistr r = RegistrDimenze(dimenze);
    // One string is both GROUP BY and ORDER BY, and it must contain each plain field of the select
    // list. SmerNepodvojne is appended without a comma, so it has to bring its own whenever it
    // adds the direction.
    const QString skupina = QStringLiteral("t3.Typ, ") + KodDimenze(r) + SmerNepodvojne();
    return JednaDimenze(info, r,
                        QStringLiteral("SELECT ") + KodDimenze(r) + QStringLiteral(", t3.Typ") +
                            SmerNepodvojne() + QStringLiteral(", SUM(t2.Celkem)"),
                        skupina, skupina);
}

bool DimenzeDenik(TrppInfo &info, TDimenze dimenze) {
    const TRegistr r = RegistrDimenze(dimenze);
    // The empty grouping lists the rows singly; only the order gathers them by type and dimension.
    return JednaDimenze(info, r, QStringLiteral("SELECT *"), QString(),
                        QStringLiteral("t3.Typ, ") + KodDimenze(r) + SmerNepodvojne() +
                            QStringLiteral(", t2.KdyUcPripad, t2.Doklad"));
}

bool DimenzeVyvoj(TrppInfo &info, TDimenze dimenze) {
    const TRegistr r = RegistrDimenze(dimenze);
    // The day stands before the direction, so the days of one code run in sequence and both
    // directions of a day stay together.
    const QString skupina =
        QStringLiteral("t3.Typ, ") + KodDimenze(r) + QStringLiteral(", t2.KdyUcPripad") + SmerNepodvojne();
    return JednaDimenze(info, r,
                        QStringLiteral("SELECT t2.KdyUcPripad, ") + KodDimenze(r) + SmerNepodvojne() +
                            QStringLiteral(", t3.Typ, SUM(t2.Celkem) AS Celkem"),
                        skupina, skupina);
}

bool DimenzePrijmyVydaje(TrppInfo &info, TDimenze dimenze) {
    const TRegistr r = RegistrDimenze(dimenze);
    ObdobiDeniku(info);
    TAuxQuery *prijmy = GlobalniDotaz(info, info.Report->SourceName + u'P');
    TAuxQuery *vydaje = GlobalniDotaz(info, info.Report->SourceName + u'V');
    QString podminka = ApplyRppRange(info, prijmy);
    if (!IsPodvojneUcetnictvi(TdmL::TypOrganizace()))
        podminka = And(podminka, QStringLiteral("(tS.Typ <> 'X')"));
    podminka = And(podminka, BezDruhuPS(QStringLiteral("t2.Druh")));
    // Both statements differ in the direction alone: sql("P") adds (t2.SmerPlatby = 'P') to the
    // shared condition, sql("V") the same with 'V'.
    const auto sql = [&](const char *smer) {
        return SoucetDimenze(r) + ZdrojDimenze(r, QStringLiteral("tS")) +
               Where(And(podminka,
                         QStringLiteral("(t2.SmerPlatby = '") + QLatin1String(smer) + QStringLiteral("')"))) +
               SkupinaAPoradi(KodDimenze(r), KodDimenze(r));
    };
    if (prijmy) {
        OtevriDotaz(*prijmy, sql("P"));
        ZaregistrujVysledek(info, *prijmy);
    }
    if (!vydaje)
        return false;
    // Called for its effect on the second query; the condition it returns is already part of
    // podminka.
    ApplyRppRange(info, vydaje);
    OtevriDotaz(*vydaje, sql("V"));
    ZaregistrujVysledek(info, *vydaje);
    return true;
}

bool DimenzeCelkem(TrppInfo &info, TDimenze dimenze) {
    const TRegistr r = RegistrDimenze(dimenze);
    ObdobiDeniku(info);
    // Same name as the income query of DimenzePrijmyVydaje for the same source, so the two cannot
    // be held at once.
    TAuxQuery *query = GlobalniDotaz(info, info.Report->SourceName + u'P');
    if (!query)
        return false;
    const QString podminka = And(ApplyRppRange(info, query), BezDruhuPS(QStringLiteral("t2.Druh")));
    // No condition on the direction: income and expenses of a code add up to one sum.
    OtevriDotaz(*query, SoucetDimenze(r) + ZdrojDimenze(r, QString()) + Where(podminka) +
                            SkupinaAPoradi(KodDimenze(r), KodDimenze(r)));
    ZaregistrujVysledek(info, *query);
    return true;
}
