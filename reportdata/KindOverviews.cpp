/*
 * Sums or lists the journal by posting kind through three private builders, to which the public
 * routines hand little more than a select list and a grouping. Jeden opens one query named after
 * the run's source, JedenBezPS one under a fixed name, and Dvojice a pair split by direction. In
 * the statements t1 is the kind, t2 the journal and t3 or tS the money-journal columns. The
 * builders call ObdobiDeniku and obtain their queries before ApplyRppRange. The pairs and the
 * single overviews without opening balance share the names of the income queries, so they cannot
 * be held at the same time.
 */
#include "reportdata/KindOverviews.h"

#include "accounting/DmC.h"
#include "lib/FTable.h"
#include "lib/SqlTexts.h"
#include "registers/DmL.h"
#include "reportdata/JournalListings.h"
#include "reportdata/ReportDataFrame.h"
#include "reports/ReportPreparation.h"
#include "reports/ReportRec.h"
#include "reports/ReportTypes.h"
#include "system/FolderLayout.h"

namespace {

// The kinds t1 right-joined to the journal t2, with the money-journal columns under the alias.
QString ZdrojDruhu(const QString &sloupce) {
    // JedenBezPS passes an empty alias, as its statements name no field of the money-journal
    // columns.
    return RegistrKDeniku(ModulL().taDruhy, QStringLiteral("Druh"), sloupce);
}

// One result query named after the run's source.
bool Jeden(TrppInfo &info, const QString &select, const QString &sloupce, const QString &skupina,
           const QString &poradi) {
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    ObdobiDeniku(info);
    const QString podminka = ApplyRppRange(info, query);
    // Grouping and order come separately because DenikPodleDruhu sorts without grouping; the other
    // callers pass the same text twice.
    return OtevriVysledek(info, *query,
                          select + ZdrojDruhu(sloupce) + Where(podminka) + SkupinaAPoradi(skupina, poradi));
}

// One fixed-name query without the opening-balance kind.
bool JedenBezPS(TrppInfo &info, const QString &nazev, const QString &select, const QString &skupina) {
    ObdobiDeniku(info);
    TAuxQuery *query = GlobalniDotaz(info, nazev);
    if (!query)
        return false;
    // The kind is tested in the journal row, not in the register: t1.Druh is empty for a row whose
    // kind the register does not know.
    const QString podminka = And(ApplyRppRange(info, query), BezDruhuPS(QStringLiteral("t2.Druh")));
    return OtevriVysledek(
        info, *query, select + ZdrojDruhu(QString()) + Where(podminka) + SkupinaAPoradi(skupina, skupina));
}

// Income and expense queries under fixed names without transit columns and the opening-balance
// kind; the expense query becomes the run's dataset unless the income query stays it.
bool Dvojice(TrppInfo &info, const QString &prijmy, const QString &vydaje, const QString &select,
             const QString &skupina, bool hlavniVydaje) {
    ObdobiDeniku(info);
    TAuxQuery *qPrijmy = GlobalniDotaz(info, prijmy);
    TAuxQuery *qVydaje = GlobalniDotaz(info, vydaje);
    // Tested before either query is opened, so a pair is never shown with one half missing at this
    // point.
    if (!qPrijmy || !qVydaje)
        return false;
    QString podminka = ApplyRppRange(info, qPrijmy);
    if (!IsPodvojneUcetnictvi(TdmL::TypOrganizace()))
        podminka = And(podminka, QStringLiteral("(tS.Typ <> 'X')"));
    podminka = And(podminka, BezDruhuPS(QStringLiteral("t2.Druh")));
    // The second query needs the range applied to it too; the returned condition equals the one
    // already in podminka and is not used.
    ApplyRppRange(info, qVydaje);
    // The two texts differ in the direction only, so income and expenses have the same fields,
    // groups and order.
    const auto sql = [&](const char *smer) {
        return select + ZdrojDruhu(QStringLiteral("tS")) +
               Where(And(podminka,
                         QStringLiteral("(t2.SmerPlatby = '") + QLatin1String(smer) + QStringLiteral("')"))) +
               SkupinaAPoradi(skupina, skupina);
    };
    if (!OtevriVysledek(info, *qPrijmy, sql("P")))
        return false;
    // OtevriVysledek makes the expenses the run's dataset in place of the income;
    // OtevriDalsiVysledek only adds them beside it.
    return hlavniVydaje ? OtevriVysledek(info, *qVydaje, sql("V"))
                        : OtevriDalsiVysledek(info, *qVydaje, sql("V"));
}

} // namespace

bool PrehledDruhu(TrppInfo &info) {
    const QString skupina = QStringLiteral("t3.Typ, t1.Druh, t1.Nazev") + SmerNepodvojne();
    // The budget belongs to the kind, and the join repeats it on each journal row. A kind with a
    // budget of 1000 and three rows would give 3000 with SUM; AVG gives 1000 again.
    return Jeden(
        info,
        QStringLiteral("SELECT t3.Typ") + SmerNepodvojne() +
            QStringLiteral(", t1.Druh, t1.Nazev, AVG(t1.Rozpocet) AS Rozpocet, SUM(t2.Celkem) AS Celkem"),
        QStringLiteral("t3"), skupina, skupina);
}

bool PrehledDruhuPrijmyVydaje(TrppInfo &info) {
    // The last argument makes the expenses the run's dataset.
    return Dvojice(info, QStringLiteral("DruhyPrehlPVDPrijmy"), QStringLiteral("DruhyPrehlPVDVydaje"),
                   QStringLiteral("SELECT t1.Druh, t1.Nazev, SUM(t2.Celkem) AS Celkem"),
                   QStringLiteral("t1.Druh, t1.Nazev"), true);
}

bool VyvojDruhu(TrppInfo &info) {
    // The day precedes the direction, so each kind's days follow in sequence; the select list may
    // have another order but no plain field missing here.
    const QString skupina = QStringLiteral("t3.Typ, t1.Druh, t1.Nazev, t2.KdyUcPripad") + SmerNepodvojne();
    return Jeden(info,
                 QStringLiteral("SELECT t2.KdyUcPripad, t1.Druh, t1.Nazev") + SmerNepodvojne() +
                     QStringLiteral(", t3.Typ, SUM(t2.Celkem) AS Celkem"),
                 QStringLiteral("t3"), skupina, skupina);
}

bool VyvojDruhuPrijmyVydaje(TrppInfo &info) {
    // Sorted by day first and kind second, unlike VyvojDruhu; the false keeps the income query as
    // the dataset.
    return Dvojice(info, QStringLiteral("DruhyVyvojPVDPrijmy"), QStringLiteral("DruhyVyvojPVDVydaje"),
                   QStringLiteral("SELECT t2.KdyUcPripad, t1.Druh, t1.Nazev, SUM(t2.Celkem) AS Celkem"),
                   QStringLiteral("t2.KdyUcPripad, t1.Druh, t1.Nazev"), false);
}

bool DruhyPodleSloupcu(TrppInfo &info) {
    // The direction is a fixed part of the grouping here, whatever books the unit keeps, so
    // SmerNepodvojne is not used. Column and kind both have a Nazev, hence the separate name
    // NazevSloupce in the select list.
    const QString skupina = QStringLiteral("t3.Typ, t3.Sloupec, t3.Nazev, t1.Druh, t1.Nazev, t2.SmerPlatby");
    return Jeden(info,
                 QStringLiteral(
                     "SELECT t2.SmerPlatby, t3.Typ, t3.Sloupec, t3.Nazev AS NazevSloupce, t1.Druh, t1.Nazev, "
                     "SUM(t2.Celkem)"),
                 QStringLiteral("t3"), skupina, skupina);
}

bool DenikPodleDruhu(TrppInfo &info) {
    // An empty grouping lists the single rows; type, kind and date only set their order.
    return Jeden(info, QStringLiteral("SELECT *"), QStringLiteral("t3"), QString(),
                 QStringLiteral("t3.Typ, t1.Druh, t1.Nazev") + SmerNepodvojne() +
                     QStringLiteral(", t2.KdyUcPripad, t2.Doklad"));
}

bool PrehledDruhuBezPS(TrppInfo &info) {
    // Takes the fixed name of the income query, but without a condition on the direction, so each
    // sum holds income and expenses together.
    return JedenBezPS(info, QStringLiteral("DruhyPrehlPVDPrijmy"),
                      QStringLiteral("SELECT t1.Druh, t1.Nazev, SUM(t2.Celkem) AS Celkem"),
                      QStringLiteral("t1.Druh, t1.Nazev"));
}

bool VyvojDruhuBezPS(TrppInfo &info) {
    // As in the overview above, both directions are added up, here for each day and kind.
    return JedenBezPS(info, QStringLiteral("DruhyVyvojPVDPrijmy"),
                      QStringLiteral("SELECT t2.KdyUcPripad, t1.Druh, t1.Nazev, SUM(t2.Celkem) AS Celkem"),
                      QStringLiteral("t2.KdyUcPripad, t1.Druh, t1.Nazev"));
}
