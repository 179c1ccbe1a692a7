/*
 * Computes balances from sums over the stored rows and gives the letter of an item's payment
 * state. The balance functions build a query text with the table's name, pass the values as
 * parameters to Soucty and subtract one side from the other; they return 0 when a data module they
 * need is missing. No result is kept between calls. KodPolozkyPrehledu touches no table and works
 * from its arguments alone.
 */
#include "agendas/Zustatky.h"

#include "accounting/DmC.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/NumberUtils.h"
#include "lib/SqlTexts.h"
#include "lib/WaitCursor.h"
#include "platform/sql/TQuery.h"
#include "registers/CalcFieldHelpers.h"
#include "registers/DmL.h"
#include "registers/RegisterServices.h"

#include <QtCore/QDate>

namespace {

// The sums of the query's columns, 0 for a Null one.
std::vector<double> Soucty(const TTable *table, const QString &text, const QVariantList &hodnoty) {
    TQuery query;
    PripravDotaz(query, table, text, hodnoty);
    query.Open();
    std::vector<double> soucty;
    // SUM over no rows is Null, so a series without movements comes out as 0. The result has one
    // number per column, which makes the fixed indexes used by the callers valid.
    for (int i = 0; i < query.FieldCount(); ++i)
        soucty.push_back(query.Fields()[i]->IsNull() ? 0 : query.Fields()[i]->AsFloat());
    return soucty;
}

} // namespace

double ZustatekPokladny(const QString &rada, TDateTime datum) {
    const WaitCursor wait;
    TdmC *c = dmC();
    if (!c)
        return 0;
    const QString text =
        QStringLiteral("SELECT SUM(Castka) FROM %1 WHERE DoklRada = :Rada AND KdyUcPripad <= :Datum AND "
                       "SmerPlatby = :Smer")
            .arg(SQLTableName(c->taPokladna));
    // P rows are receipts and V rows payments; rows dated on datum itself are included.
    const double prijmy = Soucty(c->taPokladna, text, {rada, datum.toDate(), QStringLiteral("P")})[0];
    const double vydaje = Soucty(c->taPokladna, text, {rada, datum.toDate(), QStringLiteral("V")})[0];
    return prijmy - vydaje;
}

double ZustatekRadyPokladny(const QString &rada) {
    const WaitCursor wait;
    TdmC *c = dmC();
    if (!c)
        return 0;
    const QString text =
        QStringLiteral("SELECT SUM(Castka) FROM %1 WHERE SmerPlatby = :Smer AND DoklRada = :Rada")
            .arg(SQLTableName(c->taPokladna));
    return Soucty(c->taPokladna, text, {QStringLiteral("P"), rada})[0] -
           Soucty(c->taPokladna, text, {QStringLiteral("V"), rada})[0];
}

double ZustatekVsechPokladen() {
    const WaitCursor wait;
    TdmC *c = dmC();
    if (!c)
        return 0;
    // CastkaVlastni instead of Castka, since desks in different currencies can be added only in
    // the own one.
    const QString text = QStringLiteral("SELECT SUM(CastkaVlastni) FROM %1 WHERE SmerPlatby = :Smer")
                             .arg(SQLTableName(c->taPokladna));
    return Soucty(c->taPokladna, text, {QStringLiteral("P")})[0] -
           Soucty(c->taPokladna, text, {QStringLiteral("V")})[0];
}

double ZustatekBanky(const QString &rada, TDateTime datum) {
    const WaitCursor wait;
    TdmC *c = dmC();
    if (!c)
        return 0;
    const std::vector<double> s =
        Soucty(c->taBanka,
               QStringLiteral("SELECT SUM(CelkemKredit), SUM(CelkemDebet) FROM %1 WHERE DoklRada = :Rada AND "
                              "KdyVystaveno <= :Datum")
                   .arg(SQLTableName(c->taBanka)),
               {rada, datum.toDate()});
    return s[0] - s[1];
}

double ZustatekUctu(const QString &ucet, TDateTime datum) {
    const WaitCursor wait;
    TdmC *c = dmC();
    TdmL *l = dmL();
    if (!c || !l)
        return 0;
    // The column name goes into the text because a parameter can stand only for a value.
    const auto strana = [&](const char *pole) {
        return Soucty(c->taDenik,
                      QStringLiteral("SELECT SUM(Celkem) FROM %1 WHERE %2 = :Ucet AND KdyUcPripad <= :Datum")
                          .arg(SQLTableName(c->taDenik), QLatin1String(pole)),
                      {ucet, datum.toDate()})[0];
    };
    const double md = strana("UcetMD"), d = strana("UcetD");
    const QVariant radek =
        LookupEx(l->taRozvrh, QStringLiteral("Ucet"), ucet, QStringLiteral("PSMD;ObratMD;PSD;ObratD;TypUctu"),
                 QVariant(), true, true);
    // The values are taken in the order the fields were named, so index 4 is TypUctu and index 0
    // is PSMD. If the list is empty, value() yields an empty variant instead of failing.
    const QVariantList h = radek.toList();
    const int znamenko =
        StranaAKlicUctu(h.value(4).toString(), VarAsFloat(h.value(3)), VarAsFloat(h.value(2)),
                        VarAsFloat(h.value(1)), VarAsFloat(h.value(0)));
    // With 500 debited and 800 credited, a sign of -1 gives 300.
    return znamenko * (md - d);
}

QString KodPolozkyPrehledu(const QString &typDokladu, bool vyrizeno, double zbyva, double uhrazeno) {
    const long double zbyvaSto = RoundEx(-2, zbyva);
    // Comes first, so an item with nothing paid is N even if vyrizeno is set.
    if (RoundEx(-2, uhrazeno) == 0)
        return QStringLiteral("N");
    // A remainder of 0.004 has been rounded to 0 and so counts as settled.
    if (vyrizeno || zbyvaSto == 0)
        return QStringLiteral("U");
    const bool dobropis = typDokladu == u"D";
    // With 600 left the code is C, or V for type D; with 50 overpaid the two letters change
    // places.
    if (zbyvaSto > 0)
        return dobropis ? QStringLiteral("V") : QStringLiteral("C");
    return dobropis ? QStringLiteral("C") : QStringLiteral("V");
}
