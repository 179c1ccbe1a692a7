/*
 * Builds the SQL of the printed agenda lists, opens it in the queries a report reads, and may
 * leave a hook that sets the report title. Plain lists describe themselves in a small structure
 * that one shared function turns into a SELECT; books join documents and carry-over sums with
 * UNION ALL; document reports open a master query and a detail query following it; developments
 * open two daily sums. Throughout, the series filter of the agenda window is fetched first and
 * then combined with further conditions. The table aliases are a contract between the parts: t1 is
 * the agenda table, and orders, filters and joins written in different functions rely on it.
 */
#include "reportdata/AgendaLists.h"

#include "accounting/DmC.h"
#include "lib/FTable.h"
#include "lib/RecordKeys.h"
#include "lib/SqlTexts.h"
#include "platform/core/Formatting.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/report/ReportElements.h"
#include "platform/report/ReportModel.h"
#include "registers/DmL.h"
#include "reportdata/JournalListings.h"
#include "reportdata/ReportDataFrame.h"
#include "reports/ReportPreparation.h"
#include "reports/ReportRec.h"
#include "reports/ReportRun.h"
#include "reports/ReportTypes.h"
#include "system/FolderLayout.h"
#include "system/WindowNames.h"

#include <QtCore/QDate>

namespace {

// The agenda decides three things that have to agree: the table read as t1, the window whose
// series filter applies, and the field holding the series. A new value needs a case in both
// switches below, otherwise it falls through to receivables and payables.
enum class TAgenda { Pokladna, Banka, BankaPolozky, PrevPrik, UzavOp, PZ, IntDokl };

// The state condition of receivables and payables added after the series.
enum class TStavPZ { Zadny, PodleNazvu, PoSplatnosti, Planovane };

// One plain list as data, filled by position in the Seznam functions, so reordering the members
// changes what those initialisers mean. The text pointers are dereferenced to test for emptiness;
// "not given" is therefore written "" and must not be a null pointer.
struct TSeznam {
    TAgenda agenda;
    // The FROM text after the agenda table t1 (%1 the series, %2 the address book, %3 the
    // statement headers).
    const char *spojeni;
    // ORDER BY; empty: the agenda table's current index.
    const char *poradi;
    // Applied after the series and the print range, and meaningful only for the receivables and
    // payables table, whose fields the conditions name.
    TStavPZ stav = TStavPZ::Zadny;
    // A fixed name of the result query; empty: the run's source.
    const char *nazev = "";
    // Null leaves any hook already set on the report in place.
    TAfterLoadedHook titulek = nullptr;
};

// A LEFT OUTER JOIN keeps a document whose series is missing from the register; the fields of t2
// are then null.
constexpr const char *kRada = " LEFT OUTER JOIN %1 t2 ON (t1.DoklRada = t2.Rada)";
// Receivables and payables keep their series in DoklSRada, hence a separate join text.
constexpr const char *kRadaPZ = " LEFT OUTER JOIN %1 t2 ON (t1.DoklSRada = t2.Rada)";

// PZ is handled by the return after the switch, so the function has a result on every path.
TFTable *TabulkaZAgendy(TdmC &c, TAgenda agenda) {
    switch (agenda) {
    case TAgenda::Pokladna:
        return c.taPokladna;
    case TAgenda::Banka:
        return c.taBanka;
    case TAgenda::BankaPolozky:
        return c.taBankaP;
    case TAgenda::PrevPrik:
        return c.taPrevPrik;
    case TAgenda::UzavOp:
        return c.taUzavOp;
    case TAgenda::IntDokl:
        return c.taIntDokl;
    case TAgenda::PZ:
        break;
    }
    return c.taPZ;
}

// Statement headers and statement items share one window, so a series chosen there filters both
// lists.
const char *OknoAgendy(TAgenda agenda) {
    switch (agenda) {
    case TAgenda::Pokladna:
        return kOknoCPokladna;
    case TAgenda::Banka:
    case TAgenda::BankaPolozky:
        return kOknoCBanka;
    case TAgenda::PrevPrik:
        return kOknoCPrevPrik;
    case TAgenda::UzavOp:
        return kOknoCUzavOp;
    case TAgenda::IntDokl:
        return kOknoCIntDokl;
    case TAgenda::PZ:
        break;
    }
    return kOknoCPZ;
}

// The fields of the table's current index, each of the agenda table t1, for ORDER BY.
QString PoradiIndexu(TTable *table) {
    // An index on "DoklRada;DoklCislo" gives "t1.DoklRada, t1.DoklCislo". The prefix keeps the
    // names unambiguous when a joined table has fields of the same name. No index fields give an
    // empty text, and the callers then leave out ORDER BY.
    QStringList pole;
    for (const QString &f : CurrentIndexFields(table).split(u';', Qt::SkipEmptyParts))
        pole << QStringLiteral("t1.") + f.trimmed();
    return pole.join(QStringLiteral(", "));
}

// Today's date moved by a number of days, as an SQL literal. The day is fixed when the statement
// is built.
QString DnesSql(int dni = 0) {
    return DateToSQL(TDateTime::fromDate(TDateTime::today().toDate().addDays(dni)));
}

// Returns a bare condition without a leading AND, or an empty text for no restriction. The parts
// joined by OR carry their own brackets, so appending further AND terms does not change their
// meaning.
QString StavPZ(TStavPZ stav, const TrppInfo &info, TdmL &l) {
    const QString neuhrazene =
        QStringLiteral("((StavUhrad='N')OR(StavUhrad='C'))AND(Stornovano=FALSE)AND(UhrazenoVse=FALSE)");
    switch (stav) {
    case TStavPZ::Zadny:
        return QString();
    case TStavPZ::PodleNazvu: {
        // The choice rests on the exact name of the report definition, the same names NazevPZ
        // matches for the title. Renaming a definition silently turns its list into one of all
        // states.
        const QString nazev = info.Report->Definition().GetNazev();
        if (nazev == u"Neuhrazené")
            return neuhrazene;
        if (nazev == u"Po splatnosti")
            return neuhrazene + QStringLiteral("AND(DatumSpl<=") + DnesSql() + u')';
        // Both ends are included. With today 10 March and BlizkaSplat 7, due dates from 10 to 17
        // March are listed; with 0, just those due today.
        if (nazev == u"Splatné brzy")
            return neuhrazene + QStringLiteral("AND(DatumSpl>=") + DnesSql() +
                   QStringLiteral(")AND(DatumSpl<=") +
                   DnesSql(l.taFirma->FieldByName(QStringLiteral("BlizkaSplat"))->AsInteger()) + u')';
        // A definition with any other name lists documents in every state.
        return QString();
    }
    case TStavPZ::PoSplatnosti:
        // Strictly past due: a document due today is not yet overdue.
        return QStringLiteral("((StavUhrad='N')OR(StavUhrad='C'))AND(t1.DatumSpl<") + DnesSql() +
               QStringLiteral(")AND(Stornovano=FALSE)AND(SmerPlatby='P')AND(UhrazenoVse=FALSE)");
    case TStavPZ::Planovane:
        break;
    }
    // Both amounts must still differ from their totals. A document of 1000 with 400 paid stays
    // when its CastkaVlastni-side totals differ as well; once either pair is equal it drops out,
    // even if UhrazenoVse is still false.
    return QStringLiteral("(UhrazenoVse=FALSE)AND(Uhrazeno<>Celkem)AND(UhrazVlastni<>CelkemVlastni)");
}

// Shared by all plain lists: creates the query, gathers the conditions, fills in the table names
// and opens the result. False means that the query could not be created or opened.
bool SeznamAgendy(TrppInfo &info, const TSeznam &s) {
    // A fixed name is needed where the query must be found under something other than the run's
    // source, as with "PrijVydP".
    TAuxQuery *query = *s.nazev ? CreateAuxQuery(QLatin1String(s.nazev), *info.Report, ReportQueryOwner())
                                : CreateAuxQuery(info);
    if (!query)
        return false;
    TdmL &l = ModulL();
    TdmC &c = ModulC();
    TFTable *tabulka = TabulkaZAgendy(c, s.agenda);
    // The window filter is written for this field, so it has to name the series field of the table
    // chosen as t1.
    const QString radaPole =
        s.agenda == TAgenda::PZ ? QStringLiteral("t1.DoklSRada") : QStringLiteral("t1.DoklRada");
    QString rada;
    // Must run before the conditions are combined, because rada is empty until this call has
    // filled it.
    AddNavigFilter(info, OknoAgendy(s.agenda), rada, info.Selection, RadaFormat(), radaPole);
    const QString podminka = And(And(rada, ApplyRppRange(info, query)), StavPZ(s.stav, info, l));
    const QString poradi = *s.poradi ? QLatin1String(s.poradi) : PoradiIndexu(tabulka);
    // The placeholders are replaced in the join text alone, so a list may use any of them or none.
    // An empty condition or order adds nothing to the statement.
    const QString sql = QStringLiteral("SELECT * FROM ") + Tabulka(tabulka) + QStringLiteral(" t1") +
                        QString::fromLatin1(s.spojeni)
                            .replace(QStringLiteral("%1"), Tabulka(l.taDoklRady))
                            .replace(QStringLiteral("%2"), Tabulka(l.taAdresy))
                            .replace(QStringLiteral("%3"), Tabulka(c.taBanka)) +
                        Where(podminka) +
                        (poradi.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + poradi);
    const bool otevreno = OtevriVysledek(info, *query, sql);
    if (s.titulek)
        info.Report->AfterLoadedHook = s.titulek;
    return otevreno;
}

// ---- books with carry-over rows ----------------------------------------------------------------

// A blank text as wide as the field of the data-module table.
QString Prazdny(const TTable *table, const char *field) {
    // Both halves of a UNION need matching column types, so the blank takes the width of the real
    // field: a field of size 10 gives CAST('' AS CHAR(10)). Naming a field the table lacks is an
    // error of the caller.
    return QStringLiteral("CAST('' AS CHAR(") +
           QString::number(table->FieldByName(QLatin1String(field))->Size()) + QStringLiteral("))");
}

// The row marker: blank on a document, "převod" on a carry-over row.
const QString kZnacka = QStringLiteral("CAST('' AS CHAR(10)) AS Prevod");
// The width equals that of kZnacka, which stands in the same column of the other half. The column
// name Prevod comes from that first half, so none is given here.
const QString kPrevod = QStringLiteral("CAST('převod' AS CHAR(10))");
// A carry-over row has no date of its own; the cast gives the null the type of the date column it
// is united with.
const QString kBezData = QStringLiteral("CAST(NULL AS DATE)");

// An amount that is not zero within the tolerance of sums.
QString NenulovaSuma(const QString &pole) {
    // Sums of binary fractions seldom return to exactly zero. A remainder of 0.00000001 is treated
    // as zero and its group dropped, while 0.01 or -0.01 keeps it. Both occurrences of %1 receive
    // the same field.
    return QStringLiteral("((SUM(%1) > 0.0000001) OR (SUM(%1) < -0.0000001))").arg(pole);
}

// A book: the documents of the main condition and, when the period has a start, one carry-over
// row per group summing what came before it.
struct TKniha {
    // The lists hlavni and prevod are united by position, so they need the same number of columns
    // in the same order and of matching types. Each unsummed field of prevod must also appear in
    // skupina.
    QString z;       // FROM, the documents t1 and their series t2
    QString hlavni;  // the columns of a document
    QString prevod;  // the same columns of a carry-over row
    QString skupina; // GROUP BY of the carry-over rows
    QString having;
    QString poradi; // ORDER BY of the union
};

// The conditions of a book: the period of the run with the series of the agenda window, and the
// carry-over condition (the series, the date before the period's start). The caption becomes the
// period's start first.
void PodminkyPrevodu(TrppInfo &info, const char *okno, const QString &radaPole, const QString &datumPole,
                     QString &hlavni, QString &prevod) {
    // A zero date means that the period has no start. OtevriKnihu makes the same test, so prevod
    // is empty exactly when the carry-over half is left out.
    const bool odDne = info.DatumOd.value() != 0;
    if (odDne)
        info.Selection = QStringLiteral("Všechny záznamy\r\nObdobí od ") +
                         FormatDateTime(QStringLiteral("ddddd"), info.DatumOd);
    QString rada;
    // The caption is passed on here, so it has to be replaced before this call; doing it
    // afterwards would discard whatever the filter put into it.
    AddNavigFilter(info, okno, rada, info.Selection, RadaFormat(), radaPole);
    hlavni = And(rada, info.PeriodSql);
    // Strictly before the start: with a period from 1 March, a document of 28 February is carried
    // over and one of 1 March is listed. Nothing is counted twice. The series filter applies to
    // both halves, so the sums cover the same series as the documents.
    prevod = odDne ? And(rada, u'(' + datumPole + u'<' + DateToSQL(info.DatumOd) + u')') : QString();
}

// Puts the two halves together and opens them; the conditions come ready from the caller, normally
// from PodminkyPrevodu.
bool OtevriKnihu(TrppInfo &info, TAuxQuery &query, const TKniha &k, const QString &hlavni,
                 const QString &prevod, TAfterLoadedHook titulek = nullptr) {
    QString sql = QStringLiteral("SELECT ") + k.hlavni + QStringLiteral(" FROM ") + k.z + Where(hlavni);
    // UNION ALL is needed because a plain UNION merges equal rows: in the book by direction, two
    // receipts of 100 on one day and series would become one. ORDER BY applies to the whole union,
    // so it names result columns without the t1 prefix.
    if (info.DatumOd.value() != 0)
        sql += QStringLiteral(" UNION ALL SELECT ") + k.prevod + QStringLiteral(" FROM ") + k.z +
               Where(prevod) + QStringLiteral(" GROUP BY ") + k.skupina +
               (k.having.isEmpty() ? QString() : QStringLiteral(" HAVING ") + k.having) +
               QStringLiteral(" ORDER BY ") + k.poradi;
    const bool otevreno = OtevriVysledek(info, query, sql);
    if (titulek)
        info.Report->AfterLoadedHook = titulek;
    return otevreno;
}

// The parameter is the table text ready for SQL, not a table object, which lets the book of the
// print range pass its temporary table. The join fits any agenda with the series in DoklRada, and
// the statement book uses it too.
QString RadyPokladny(const QString &t1) {
    return t1 + QStringLiteral(" t1 LEFT OUTER JOIN ") + Tabulka(ModulL().taDoklRady) +
           QStringLiteral(" t2 ON (t1.DoklRada = t2.Rada)");
}

// ---- documents with their rows ------------------------------------------------------------------

// The master list of the agenda and, named after it with "P", the rows of the current master
// document; the detail follows the master through dsAux.
bool SPolozkami(TrppInfo &info, TAgenda agenda, const QString &spojeni, const QString &poradi,
                const QString &detail) {
    // The master takes the run's source name; the detail below is named from the same source with
    // "P" added.
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    TdmC &c = ModulC();
    TFTable *tabulka = TabulkaZAgendy(c, agenda);
    QString rada;
    AddNavigFilter(info, OknoAgendy(agenda), rada, info.Selection, RadaFormat(),
                   QStringLiteral("t1.DoklRada"));
    const QString podminka = And(rada, ApplyRppRange(info, query));
    const QString razeni = poradi.isEmpty() ? PoradiIndexu(tabulka) : poradi;
    // The master is opened before the detail, whose parameters are taken from the master's current
    // record. Its result is kept and tested together with the creation of the detail query.
    const bool hlavni = OtevriVysledek(
        info, *query,
        QStringLiteral("SELECT * FROM ") + Tabulka(tabulka) + QStringLiteral(" t1") + spojeni +
            Where(podminka) + (razeni.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + razeni));
    TAuxQuery *polozky = CreateAuxQuery(info.Report->SourceName + u'P', *info.Report, ReportQueryOwner());
    if (!polozky || !hlavni)
        return false;
    // Has to be set before the detail is opened: :DoklRada and :DoklCislo get their values through
    // this source, by the names of the master's fields.
    polozky->SetDataSource(&AuxDataSource());
    return OtevriVysledek(info, *polozky, detail, &AuxDetailDataSource());
}

// Series and number together identify the document, so both parameters are needed; a number alone
// could match documents of several series. The partner is joined from outside, so journal rows
// without one are still printed.
QString RadkyDeniku(const QString &poradi) {
    return QStringLiteral("SELECT * FROM ") + Tabulka(ModulC().taDenik) +
           QStringLiteral(" tD LEFT OUTER JOIN ") + Tabulka(ModulL().taAdresy) +
           QStringLiteral(
               " tA ON (tD.Firma = tA.Firma) WHERE ((tD.DoklRada=:DoklRada)AND(tD.DoklCislo=:DoklCislo))"
               " ORDER BY ") +
           poradi;
}

// The partner comes as t3 because t2 is already the series. Both joins keep documents that have no
// match.
QString SpojeniIntDokl() {
    TdmL &l = ModulL();
    return QStringLiteral(" LEFT OUTER JOIN ") + Tabulka(l.taDoklRady) +
           QStringLiteral(" t2 ON (t1.DoklRada = t2.Rada) LEFT OUTER JOIN ") + Tabulka(l.taAdresy) +
           QStringLiteral(" t3 ON (t1.Firma = t3.Firma)");
}

// ---- development by day ----------------------------------------------------------------------------

// Income and expenses of the agenda summed by day, each in its query of the global data module;
// a unit without double-entry books leaves out the transit columns (the column-type alias) and
// the rows of its opening-balance posting kind.
bool Vyvoj(TrppInfo &info, const QString &nazevPrijmu, const QString &nazevVydaju, const char *okno,
           const QString &datum, const QString &z, const QString &typSloupce, TAfterLoadedHook titulek) {
    // Both queries are obtained before any condition is built, so a missing one ends the run with
    // neither opened here.
    TAuxQuery *prijmy = GlobalniDotaz(info, nazevPrijmu);
    if (!prijmy)
        return false;
    TAuxQuery *vydaje = GlobalniDotaz(info, nazevVydaju);
    if (!vydaje)
        return false;
    QString podminka;
    AddNavigFilter(info, okno, podminka, info.Selection, RadaFormat(), QStringLiteral("t1.DoklRada"));
    // The condition text is taken from the first call and used in both statements. The second call
    // is made for the expense query itself, and its returned text is not needed.
    podminka = And(podminka, ApplyRppRange(info, prijmy));
    ApplyRppRange(info, vydaje);
    // In double-entry books the restriction is skipped and both kinds of rows count towards the
    // sums. The alias is passed in because the column table is t2 for the cash desk and t3 for the
    // bank.
    if (!IsPodvojneUcetnictvi(TdmL::TypOrganizace()))
        podminka = And(And(podminka, u'(' + typSloupce + QStringLiteral(".Typ <> 'X')")),
                       BezDruhuPS(QStringLiteral("t1.Druh")));
    // The two statements differ in the payment direction alone, P for income and V for expenses.
    // Two receipts of 100 and 50 on one day give one income row of 150; a day without movement in
    // that direction gives no row.
    const auto sql = [&](const char *smer) {
        return QStringLiteral("SELECT ") + datum +
               QStringLiteral(", SUM(t1.CastkaVlastni) AS CastkaVlastni FROM ") + z +
               Where(And(podminka,
                         QStringLiteral("(t1.SmerPlatby = '") + QLatin1String(smer) + QStringLiteral("')"))) +
               QStringLiteral(" GROUP BY ") + datum + QStringLiteral(" ORDER BY ") + datum;
    };
    if (!OtevriVysledek(info, *prijmy, sql("P")))
        return false;
    const bool otevreno = OtevriVysledek(info, *vydaje, sql("V"));
    if (titulek)
        info.Report->AfterLoadedHook = titulek;
    return otevreno;
}

// An empty title leaves the caption of the template, and a template without the label is passed
// over silently.
void NastavNazev(TReportTemplate &form, const QString &nazev) {
    if (nazev.isEmpty())
        return;
    if (auto *label = form.Find<TReportLabel>(QStringLiteral("NazevSestavy")))
        label->Caption = nazev;
}

} // namespace

// The base text depends on the kind of unit and the rest on the definition's name. For "H" and
// "Neuhrazené" the result is "Nezaplacené plánované příjmy a výdaje"; the base is lowered there
// because it follows another word.
QString NazevPZ(const QString &typOrganizace, const QString &nazevSestavy) {
    const QString zaklad = typOrganizace == u"H" ? QStringLiteral("Plánované příjmy a výdaje")
                                                 : QStringLiteral("Pohledávky a závazky");
    if (nazevSestavy == u"Neuhrazené")
        return QStringLiteral("Nezaplacené ") + zaklad.toLower();
    if (nazevSestavy == u"Po splatnosti")
        return zaklad + QStringLiteral(" po splatnosti");
    if (nazevSestavy == u"Splatné brzy")
        return zaklad + QStringLiteral(" splatné brzy");
    return QString();
}

void NastavNazevPZ(TReportRun &report, TReportTemplate &form) {
    // The hook also serves the bank lists. Under a definition name that NazevPZ does not know, the
    // title stays as it is and just the logo and labels are filled.
    NastavNazev(form, NazevPZ(TdmL::TypOrganizace(), report.Definition().GetNazev()));
    FillLogoAndLabels(report, form);
}

// The title does not depend on the definition's name, so the report is not used.
void NastavNazevPlanovane(TReportRun &, TReportTemplate &form) {
    NastavNazev(form, TdmL::TypOrganizace() == u"H" ? QStringLiteral("Planované příjmy a výdaje")
                                                    : QStringLiteral("Planované pohledávky a závazky"));
}

void NastavNazevStav(TReportRun &, TReportTemplate &form) {
    NastavNazev(form, TdmL::TypOrganizace() == u"H" ? QStringLiteral("Stav příjmů a výdajů")
                                                    : QStringLiteral("Stav pohledávek a závazků"));
}

bool SeznamPokladna(TrppInfo &info) {
    return SeznamAgendy(info, {TAgenda::Pokladna, kRada, "t1.DoklRada, t1.KdyUcPripad, t1.DoklCislo"});
}

bool SeznamBanka(TrppInfo &info) {
    return SeznamAgendy(
        info, {TAgenda::Banka, kRada, "t1.DoklRada, t1.KdyVystaveno", TStavPZ::Zadny, "", &NastavNazevPZ});
}

// Prints the same data as SeznamBanka under its own report number, so a change there affects both.
bool SeznamBankaVypisy(TrppInfo &info) {
    return SeznamBanka(info);
}

// An item finds its statement by series and number together; the series alone would pair it with
// every statement of that series. Here t2 is joined through the item's DoklSRada, while the window
// filter still works on DoklRada. The order follows the current index of the items table.
bool SeznamBankaPolozky(TrppInfo &info) {
    return SeznamAgendy(
        info, {TAgenda::BankaPolozky,
               " LEFT OUTER JOIN %3 tB ON (t1.DoklRada = tB.DoklRada) AND (t1.DoklCislo = tB.DoklCislo)"
               " LEFT OUTER JOIN %1 t2 ON (t1.DoklSRada = t2.Rada)",
               ""});
}

bool SeznamPrevPrik(TrppInfo &info) {
    return SeznamAgendy(info, {TAgenda::PrevPrik, kRada, "t1.DoklRada, t1.DoklCislo"});
}

// The empty order means the table's current index, so the printout follows the sorting in use,
// unlike SeznamPrevPrik with its fixed order.
bool SeznamPrevPrikIndex(TrppInfo &info) {
    return SeznamAgendy(info, {TAgenda::PrevPrik, kRada, ""});
}

bool SeznamUzavOp(TrppInfo &info) {
    return SeznamAgendy(info, {TAgenda::UzavOp, kRada, "t1.DoklRada, t1.KdyUcPripad, t1.DoklCislo"});
}

// The type leads the order, so operations of one type stay together across series.
bool SeznamUzavOpTyp(TrppInfo &info) {
    return SeznamAgendy(info, {TAgenda::UzavOp, kRada, "t1.TypUzavOp, t1.KdyUcPripad, t1.DoklCislo"});
}

// Condition and title are both derived from the definition's name, one in StavPZ and the other in
// the hook. No table is joined, so the unprefixed fields of the condition are unambiguous.
bool SeznamPZStav(TrppInfo &info) {
    return SeznamAgendy(info, {TAgenda::PZ, "", "t1.Mena, t1.DoklSRada, t1.KdyVystaveno", TStavPZ::PodleNazvu,
                               "", &NastavNazevPZ});
}

// Here t2 is the address book, not the series. Ordering by partner first keeps the documents of
// one partner together.
bool SeznamPZPoSplatnosti(TrppInfo &info) {
    return SeznamAgendy(info, {TAgenda::PZ, " LEFT OUTER JOIN %2 t2 ON (t1.Firma = t2.Firma)",
                               "t1.Firma, t1.KdyVystaveno", TStavPZ::PoSplatnosti});
}

bool SeznamPZ(TrppInfo &info) {
    return SeznamAgendy(info, {TAgenda::PZ, kRadaPZ, "t1.KdyVystaveno, t1.DokladS"});
}

// The query name is fixed, so a template for this list has to read "PrijVydP" and not the source
// name of the run.
bool SeznamPZPlanovane(TrppInfo &info) {
    return SeznamAgendy(info, {TAgenda::PZ, "", "t1.DatumSpl, t1.DokladS", TStavPZ::Planovane, "PrijVydP",
                               &NastavNazevPlanovane});
}

bool SeznamPZStavSmer(TrppInfo &info) {
    return SeznamAgendy(info, {TAgenda::PZ, "", "t1.SmerPlatby, t1.DatumSpl, t1.DokladS", TStavPZ::Zadny,
                               "PrijVydS", &NastavNazevStav});
}

bool SeznamPZRada(TrppInfo &info) {
    return SeznamAgendy(info, {TAgenda::PZ, kRadaPZ, "t1.DoklSRada, t1.KdyVystaveno, t1.DoklSCislo"});
}

bool SeznamPZIndex(TrppInfo &info) {
    return SeznamAgendy(info, {TAgenda::PZ, kRadaPZ, ""});
}

// The cash book groups its carry-over by series, currency and direction. With a start of 1 March,
// February receipts of 100 and 50 in one series become a single undated row of 150. A group is
// dropped when its sum of CastkaVlastni is zero, whatever the sum of Castka.
bool KnihaPokladny(TrppInfo &info) {
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    const TTable *p = ModulC().taPokladna;
    QString hlavni, prevod;
    PodminkyPrevodu(info, kOknoCPokladna, QStringLiteral("t1.DoklRada"), QStringLiteral("t1.KdyUcPripad"),
                    hlavni, prevod);
    const TKniha k{
        RadyPokladny(Tabulka(p)),
        QStringLiteral("t1.KdyUcPripad, t1.DoklRada, t2.Nazev, t1.DoklCislo, t1.Doklad, t1.Druh, t1.Text, "
                       "t1.Firma, t1.FirmaNazev, t1.FirmaJmeno, t1.SmerPlatby, ") +
            kZnacka + QStringLiteral(", t1.CastkaVlastni, t1.Castka, t2.Mena"),
        kBezData + QStringLiteral(", t1.DoklRada, t2.Nazev, ") + Prazdny(p, "DoklCislo") + u',' +
            Prazdny(p, "Doklad") + u',' + Prazdny(p, "Druh") + u',' + Prazdny(p, "Text") + u',' +
            Prazdny(p, "Firma") + u',' + Prazdny(p, "FirmaNazev") + u',' + Prazdny(p, "FirmaJmeno") +
            QStringLiteral(", t1.SmerPlatby, ") + kPrevod +
            QStringLiteral(", SUM(t1.CastkaVlastni), SUM(t1.Castka), t2.Mena"),
        QStringLiteral("t1.DoklRada, t2.Mena, t1.SmerPlatby, t2.Nazev"),
        NenulovaSuma(QStringLiteral("t1.CastkaVlastni")),
        QStringLiteral("DoklRada, KdyUcPripad, DoklCislo")};
    return OtevriKnihu(info, *query, k, hlavni, prevod);
}

// Rows carry no document number or text, just date, series, direction and amount. There is no
// HAVING, so a group whose sum is zero still gets its carry-over row.
bool KnihaPokladnySmer(TrppInfo &info) {
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    QString hlavni, prevod;
    PodminkyPrevodu(info, kOknoCPokladna, QStringLiteral("t1.DoklRada"), QStringLiteral("t1.KdyUcPripad"),
                    hlavni, prevod);
    const TKniha k{RadyPokladny(Tabulka(ModulC().taPokladna)),
                   QStringLiteral("t1.KdyUcPripad, t1.DoklRada, t2.Nazev, t1.SmerPlatby, ") + kZnacka +
                       QStringLiteral(", t1.CastkaVlastni"),
                   kBezData + QStringLiteral(", t1.DoklRada, t2.Nazev, t1.SmerPlatby, ") + kPrevod +
                       QStringLiteral(", SUM(t1.CastkaVlastni)"),
                   QStringLiteral("t1.DoklRada, t1.SmerPlatby, t2.Nazev"),
                   QString(),
                   QStringLiteral("DoklRada, KdyUcPripad, SmerPlatby")};
    return OtevriKnihu(info, *query, k, hlavni, prevod);
}

bool KnihaBanky(TrppInfo &info) {
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    const TTable *b = ModulC().taBanka;
    QString hlavni, prevod;
    PodminkyPrevodu(info, kOknoCBanka, QStringLiteral("t1.DoklRada"), QStringLiteral("t1.KdyVystaveno"),
                    hlavni, prevod);
    // Credit and debit are summed separately, and a group is kept if either sum is not zero. With
    // 500 credit and 500 debit the row stays, although the balance is zero.
    const TKniha k{
        RadyPokladny(Tabulka(b)),
        QStringLiteral("t1.KdyVystaveno, t1.Doklad, t1.DoklRada, t2.Nazev, ") + kZnacka +
            QStringLiteral(", t1.CelkemKredit, t1.CelkemDebet, t1.PocetPolozek, t1.Poznamka, t2.Mena"),
        kBezData + u',' + Prazdny(b, "Doklad") + QStringLiteral(", t1.DoklRada, t2.Nazev, ") + kPrevod +
            QStringLiteral(", SUM(t1.CelkemKredit), SUM(t1.CelkemDebet), AVG(t1.PocetPolozek), ") +
            Prazdny(b, "Poznamka") + QStringLiteral(", t2.Mena"),
        QStringLiteral("t1.DoklRada, t2.Nazev, t2.Mena"),
        NenulovaSuma(QStringLiteral("t1.CelkemKredit")) + QStringLiteral(" OR ") +
            NenulovaSuma(QStringLiteral("t1.CelkemDebet")),
        QStringLiteral("DoklRada, KdyVystaveno, Mena")};
    return OtevriKnihu(info, *query, k, hlavni, prevod, &NastavNazevPZ);
}

// Works in two steps: the print range is first copied to a temporary table, then the book is built
// over that copy. The series filter of the agenda window is not applied here, in contrast to the
// other books.
bool KnihaPokladnyRozsah(TrppInfo &info) {
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    const TTable *p = ModulC().taPokladna;
    // The documents of the print range first; the range works on them alone, so the carry-over
    // rows are not filtered away by it.
    const QString doklady = TempTablePath();
    CreateTableFromSQL(QString(), doklady,
                       QStringLiteral("SELECT * FROM ") + RadyPokladny(Tabulka(p)) +
                           Where(ApplyRppRange(info, nullptr)));
    // The date condition is added to whatever PeriodSql already holds, and the result is stored
    // back in info so that the run and the statement use the same period.
    QString hlavni = info.PeriodSql;
    DateRangeCondition(p, QStringLiteral("KdyUcPripad"), info.UseOd, info.UseDo, info.DatumOd, info.DatumDo,
                       hlavni, info.Selection);
    info.PeriodSql = hlavni;
    // Only the date limits the carry-over; the print range is already contained in the temporary
    // table read by both halves.
    const QString prevod = info.DatumOd.value() != 0
                               ? QStringLiteral("(t1.KdyUcPripad<") + DateToSQL(info.DatumOd) + u')'
                               : QString();
    // The groups are by direction alone, so the series is blank in a carry-over row, and the order
    // starts with the date, not with the series as in KnihaPokladny.
    const TKniha k{
        RadyPokladny(StrToSQL(doklady)),
        QStringLiteral("t1.KdyUcPripad, t1.DoklRada, t1.DoklCislo, t1.Doklad, t1.Druh, t1.Text, t1.Firma, "
                       "t1.FirmaNazev, t1.FirmaJmeno, t1.SmerPlatby, ") +
            kZnacka + QStringLiteral(", t1.CastkaVlastni, t1.Castka"),
        kBezData + u',' + Prazdny(p, "DoklRada") + u',' + Prazdny(p, "DoklCislo") + u',' +
            Prazdny(p, "Doklad") + u',' + Prazdny(p, "Druh") + u',' + Prazdny(p, "Text") + u',' +
            Prazdny(p, "Firma") + u',' + Prazdny(p, "FirmaNazev") + u',' + Prazdny(p, "FirmaJmeno") +
            QStringLiteral(", t1.SmerPlatby, ") + kPrevod +
            QStringLiteral(", SUM(t1.CastkaVlastni), SUM(t1.Castka)"),
        QStringLiteral("t1.SmerPlatby"),
        NenulovaSuma(QStringLiteral("t1.CastkaVlastni")),
        QStringLiteral("KdyUcPripad, DoklRada, DoklCislo")};
    return OtevriKnihu(info, *query, k, hlavni, prevod);
}

// The empty order makes the documents follow the current index of the cash table, while the
// journal rows of each have a fixed order.
bool PokladnaSDenikem(TrppInfo &info) {
    return SPolozkami(info, TAgenda::Pokladna,
                      QStringLiteral(" LEFT OUTER JOIN ") + Tabulka(ModulL().taDoklRady) +
                          QStringLiteral(" t2 ON (t1.DoklRada = t2.Rada)"),
                      QString(), RadkyDeniku(QStringLiteral("tD.Poradi, tD.Doklad, tD.Klic")));
}

bool PokladnaSPolozkami(TrppInfo &info) {
    return SPolozkami(info, TAgenda::Pokladna,
                      QStringLiteral(" LEFT OUTER JOIN ") + Tabulka(ModulL().taDoklRady) +
                          QStringLiteral(" t2 ON (t1.DoklRada = t2.Rada)"),
                      QString(),
                      QStringLiteral("SELECT * FROM ") + Tabulka(ModulC().taPokladnaSD) +
                          QStringLiteral(" tS WHERE ((tS.DoklRada=:DoklRada)AND(tS.DoklCislo=:DoklCislo)) "
                                         "ORDER BY tS.Klic"));
}

// Documents have a fixed order here; IntDoklSDenikemIndex differs just in following the table's
// current index.
bool IntDoklSDenikem(TrppInfo &info) {
    return SPolozkami(info, TAgenda::IntDokl, SpojeniIntDokl(),
                      QStringLiteral("t1.DoklRada, t1.KdyUcPripad, t1.DoklCislo"),
                      RadkyDeniku(QStringLiteral("tD.DokladS")));
}

bool IntDoklSDenikemIndex(TrppInfo &info) {
    return SPolozkami(info, TAgenda::IntDokl, SpojeniIntDokl(), QString(),
                      RadkyDeniku(QStringLiteral("tD.DokladS")));
}

bool VyvojPokladny(TrppInfo &info) {
    return Vyvoj(info, QStringLiteral("PokladnaPrijmyVyvojPV"), QStringLiteral("PokladnaVydajeVyvojPV"),
                 kOknoCPokladna, QStringLiteral("t1.KdyUcPripad"),
                 Tabulka(ModulC().taPokladna) + QStringLiteral(" t1 LEFT OUTER JOIN ") +
                     Tabulka(ModulL().taSloupce) + QStringLiteral(" t2 ON (t1.Sloupec = t2.Sloupec)"),
                 QStringLiteral("t2"), nullptr);
}

// Amounts come from the statement items but the date from the statement header, so all items of a
// statement fall on its date. The header is joined by series and number, and grouping and ordering
// use tB.KdyVystaveno.
bool VyvojBanky(TrppInfo &info) {
    TdmC &c = ModulC();
    TdmL &l = ModulL();
    return Vyvoj(info, QStringLiteral("BankaVyvojPG"), QStringLiteral("BankaVyvojVG"), kOknoCBanka,
                 QStringLiteral("tB.KdyVystaveno"),
                 Tabulka(c.taBankaP) + QStringLiteral(" t1 LEFT OUTER JOIN ") + Tabulka(c.taBanka) +
                     QStringLiteral(" tB ON (t1.DoklRada = tB.DoklRada) AND (t1.DoklCislo = tB.DoklCislo)"
                                    " LEFT OUTER JOIN ") +
                     Tabulka(l.taDoklRady) +
                     QStringLiteral(" t2 ON (t1.DoklRada = t2.Rada) LEFT OUTER JOIN ") +
                     Tabulka(l.taSloupce) + QStringLiteral(" t3 ON (t1.Sloupec = t3.Sloupec)"),
                 QStringLiteral("t3"), &NastavNazevPZ);
}
