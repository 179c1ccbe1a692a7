/*
 * Prepares the data of the control reports over the accounting agendas: gaps in document numbers,
 * documents not yet posted, checks of individual records, and a comparison of documents with the
 * journal. The report functions are thin; they pass their agenda's tables, field names and SQL
 * texts to one of four shared helpers, Mezery, Nezauctovane, KontrolaZaznamu and
 * KontrolaZauctovani. A helper first gets the run's query and gives up with false without one,
 * then joins the series condition with the print range and opens the query as the result. Where
 * findings must be computed, they go first into a temporary table that the query then reads. The
 * rules that compare a document's posting state with its journal rows are kept apart in
 * ChybyZauctovani, which depends on its four arguments alone.
 */
#include "reportdata/AgendaChecks.h"

#include "accounting/DmC.h"
#include "lib/FTable.h"
#include "lib/SqlTexts.h"
#include "platform/db/TField.h"
#include "registers/DmL.h"
#include "reportdata/ReportDataFrame.h"
#include "reports/ReportPreparation.h"
#include "reports/ReportRec.h"
#include "reports/ReportTypes.h"
#include "system/FolderLayout.h"
#include "system/WindowNames.h"

#include <optional>

namespace {

// The gaps in the numbers of the series chosen among those the WHERE text of LDOKLADY selects;
// no choice, no report.
bool Mezery(TrppInfo &info, const QString &radyAgendy, TTable &tabulka, const QString &cisloPole,
            const QString &radaPole) {
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    // The range is applied before a series is chosen, but it is used only once there is one;
    // leaving without a choice creates no temporary table.
    const QString rozsah = ApplyRppRange(info, query);
    const QString rada = VyberDoklRadu(radyAgendy);
    if (rada.isEmpty())
        return false;
    // The search is narrowed to one series, because the choice may have been made among the series
    // of several agendas, as in MezeryPZ. The range then narrows it further.
    const QString podminka = And(u'(' + radaPole + u'=' + StrToSQL(rada) + u')', rozsah);
    // The chosen series is added on a new line to the selection text. The format marks its place
    // with %s, which QString::arg would not fill, hence the replacement on a copy.
    info.Selection += QStringLiteral("\r\n") + QString(RadaFormat()).replace(QStringLiteral("%s"), rada);
    const QString vysledek = TempTablePath();
    // The outcome of the search is kept and returned only at the end: even when it is false, the
    // query is opened and registered over the result table.
    const bool cele = KontrolaCiselRady(tabulka, vysledek, Where(podminka), info, cisloPole, radaPole);
    query->SQL().SetText(QStringLiteral("SELECT * FROM ") + StrToSQL(vysledek) + QStringLiteral(" tR"));
    query->Open();
    ZaregistrujVysledek(info, *query);
    return cele;
}

// Gives a complete clause including the word WHERE, since Mezery passes it on unchanged to the
// choice of a series. For the code P it compares Agenda with the literal P.
QString RadyAgendy(const char *kod) {
    return QStringLiteral("WHERE (Agenda = ") + StrToSQL(QLatin1String(kod)) + u')';
}

// The documents of the FROM text not yet posted, with the window's series and the run's range.
bool Nezauctovane(TrppInfo &info, const char *okno, const QString &radaPole, const QString &z,
                  const QString &podminkaStavu, const QString &poradi) {
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    QString rada;
    // The condition is written with radaPole exactly as given, so a FROM text joining two tables
    // that both have the series field must come with a prefixed name, as the bank's tB.DoklRada
    // does.
    AddNavigFilter(info, okno, rada, info.Selection, RadaFormat(), radaPole);
    // Series, range and posting state must all hold. A state condition with an OR inside has to
    // bring its own parentheses around it, as the one in NezauctovanePZ does.
    const QString podminka = And(And(rada, ApplyRppRange(info, query)), podminkaStavu);
    return OtevriVysledek(info, *query,
                          QStringLiteral("SELECT * FROM ") + z + Where(podminka) +
                              QStringLiteral(" ORDER BY ") + poradi);
}

// Usable only where the FROM text is a single table without an alias; the joined bank query writes
// the same test with its prefix.
const QString kNezauctovano = QStringLiteral("(Uctovano='N')");

// This reader and the two below read the current record of the dataset, so the functions that
// build error rows can list their values by field name alone.
QString TextZaznamu(const TDataSet &d, const char *field) {
    return d.FieldByName(QLatin1String(field))->AsString();
}

double CastkaZaznamu(const TDataSet &d, const char *field) {
    return d.FieldByName(QLatin1String(field))->AsFloat();
}

TDateTime DatumZaznamu(const TDataSet &d, const char *field) {
    return d.FieldByName(QLatin1String(field))->AsDateTime();
}

// One pass of a record check over a data-module table.
struct TPruchod {
    // Points to a table of the data module, which the pass borrows and does not own;
    // KontrolaZaznamu dereferences it without a test, so it must not be null.
    TFTable *tabulka;
    QString akce;
    // Takes the list of errors first and the list of warnings second. It is not given the record,
    // unlike zaznam below, so what it checks depends on the data module and not on an argument.
    std::function<void(TCheckList &, TCheckList &)> kontroly;
    std::function<TZaznamKontroly(const TDataSet &)> zaznam;
};

// An item of a two-table document: no date, the designation of its document from series and number.
TZaznamKontroly PolozkaDokladu(const TDataSet &d, const char *text, const char *castka) {
    // The values are matched to the members of TZaznamKontroly by position, and most of them are
    // strings, so two swapped ones would still compile. The designation is put together from two
    // fields: series B1 and number 0012 give B10012. The callers name the text and amount fields
    // because these differ between agendas.
    return {TDateTime(0.0),
            TextZaznamu(d, "DoklRada") + TextZaznamu(d, "DoklCislo"),
            TextZaznamu(d, "DoklRada"),
            TextZaznamu(d, "DokladS"),
            TextZaznamu(d, "VarSym"),
            TextZaznamu(d, "CaFirmaNazev"),
            TextZaznamu(d, text),
            CastkaZaznamu(d, castka)};
}

// The record check of the agenda: the header pass, then (when it ran to its end) the item pass
// over all items detached from their headers; the error rows of the window's series and the range.
bool KontrolaZaznamu(TrppInfo &info, const char *okno, const TPruchod &hlavicky,
                     const std::optional<TPruchod> &polozky = std::nullopt) {
    // Both of these objects live until the function returns, so they cover the two passes and the
    // opening of the result. They are destroyed in reverse order, the items before the headers.
    const TVsechnyZaznamy vsechnyHlavicky(*hlavicky.tabulka, false);
    // Optional, so that it is created only for an agenda with an item pass and yet outlives the if
    // block that creates it.
    std::optional<TVsechnyZaznamy> vsechnyPolozky;
    if (polozky)
        vsechnyPolozky.emplace(*polozky->tabulka, true);
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    QString rada;
    AddNavigFilter(info, okno, rada, info.Selection, RadaFormat(), QStringLiteral("DoklRada"));
    // This condition is not applied to the checked tables but to the finished error table. The
    // passes therefore go through all records, and the series and range choose among the findings.
    // That is why the series condition names DoklRada, a column of the error table, for every
    // agenda.
    const QString podminka = And(rada, ApplyRppRange(info, query));
    const QString tabulka = TempTablePath();
    CreateTabulkaChyb(tabulka);
    // The order of the operands matters: the header pass must run even when there are no items,
    // and its result decides whether the items follow. If it returns false, the item pass is
    // skipped, but the result is still opened over the error table.
    if (ZapisKontrolyZaznamu(*hlavicky.tabulka, tabulka, hlavicky.akce, hlavicky.kontroly, hlavicky.zaznam) &&
        polozky)
        ZapisKontrolyZaznamu(*polozky->tabulka, tabulka, polozky->akce, polozky->kontroly, polozky->zaznam);
    return OtevriVysledek(info, *query,
                          QStringLiteral("SELECT * FROM ") + StrToSQL(tabulka) + Where(podminka));
}

// ---- posting and amount check ---------------------------------------------------------------------

const QString kCastkaNesouhlasi = QStringLiteral("Částka v prvotní evidenci neodpovídá částce v deníku");

// The agenda of a posting check, with how its journal rows are counted.
enum class TAgendaZauctovani { Pokladna, Banka, IntDokl, PZ };

// The amount differs from the value of the subquery beyond the tolerance of amounts; a subquery
// without a value (no journal row) does not differ.
QString Nesouhlasi(const QString &castka, const QString &soucet) {
    // The difference is tested on both sides: 100.00 against a sum of 99.99 gives 0.01 and is
    // reported, while a floating-point remainder such as 0.000000001 is not. With a Null sum both
    // comparisons are unknown, so WHERE drops the row. The returned text is an OR without outer
    // parentheses; it must be wrapped before anything is joined to it with AND.
    const QString rozdil = u'(' + castka + QStringLiteral(" - (") + soucet + QStringLiteral("))");
    return u'(' + rozdil + QStringLiteral(" > 0.0000001) OR (") + rozdil + QStringLiteral(" < -0.0000001)");
}

// The posting check of the documents the SELECT gives (columns: the date, the series, the
// designation, Text, ZpusobUctovani, Uctovano, Castka; for the bank also Klic) into a new error
// table, and the result: its rows and the documents of the amount SELECT.
bool KontrolaZauctovani(TrppInfo &info, TAgendaZauctovani agenda, const QString &doklady,
                        const QString &datumPole, const QString &dokladPole, const QString &castky) {
    const QString tabulka = TempTablePath();
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    TdmC &c = ModulC();
    QString rada;
    const char *okno = agenda == TAgendaZauctovani::Pokladna  ? kOknoCPokladna
                       : agenda == TAgendaZauctovani::Banka   ? kOknoCBanka
                       : agenda == TAgendaZauctovani::IntDokl ? kOknoCIntDokl
                                                              : kOknoCPZ;
    // The series condition uses the alias t1, so the SELECT in doklady must give that alias to the
    // table with the series. For the bank this is the item table, not the header.
    AddNavigFilter(info, okno, rada, info.Selection, RadaFormat(),
                   agenda == TAgendaZauctovani::PZ ? QStringLiteral("t1.DoklSRada")
                                                   : QStringLiteral("t1.DoklRada"));
    const QString podminka = And(rada, ApplyRppRange(info, query));

    // The order of these columns is binding: UNION ALL below pairs them by position with the
    // amount SELECT, which gives date, designation, text, amount and an 80-character message. A
    // column added or moved here must change in CastkyNesouhlasi and its callers too.
    const QStringList sloupce{QStringLiteral("Datum DATE"),
                              ZnakyJako(QStringLiteral("Doklad"), c.taDenik, QStringLiteral("Doklad")),
                              ZnakyJako(QStringLiteral("Text"), c.taDenik, QStringLiteral("Text")),
                              QStringLiteral("Castka FLOAT(12,2)"), QStringLiteral("Chyba CHARACTER (80)")};
    VytvorTabulku(tabulka, sloupce);
    TVkladaniDoTabulky vloz(tabulka);

    const bool banka = agenda == TAgendaZauctovani::Banka;
    TQuery pocet;
    // The items of one bank document share its designation, so for the bank the journal rows are
    // counted by Klic as well; otherwise an item would be credited with the rows of its
    // neighbours. The other agendas are counted by designation alone.
    pocet.SQL().SetText(QStringLiteral("SELECT Count(*) FROM ") + Tabulka(c.taDenik) +
                        (banka ? QStringLiteral(" t1 WHERE (Doklad = :dokl)AND(klic = :kl) ")
                               : QStringLiteral(" WHERE Doklad =:dokl")));
    // Found once for the whole run; it decides whether several journal rows for one automatically
    // posted document are acceptable.
    const bool podvojne = IsPodvojneUcetnictvi(TdmL::TypOrganizace());
    TQuery zdroj;
    // The condition is appended to the end of the text, so doklady must end with its FROM part and
    // have no WHERE or ORDER BY of its own.
    zdroj.SQL().SetText(doklady + Where(podminka));
    zdroj.Open();
    ProjdiZdroj(zdroj, PripravaDatText(), [&](TDataSet &d) {
        const QString doklad = d.FieldByName(dokladPole)->AsString();
        // One query serves all documents. It has to be closed before its parameters change and
        // opened again, or it would keep showing the count of the previous document.
        pocet.Close();
        pocet.ParamByName(QStringLiteral("dokl")).SetAsString(doklad);
        if (banka)
            pocet.ParamByName(QStringLiteral("kl"))
                .SetAsInteger(d.FieldByName(QStringLiteral("Klic"))->AsInteger());
        pocet.Open();
        // Count(*) gives one row even when nothing matches, so the first field can be read without
        // a test and a document missing from the journal yields 0.
        const int radku = pocet.Fields()[0]->AsInteger();
        // Each message becomes a row of its own, so a document with both an invalid method and an
        // invalid state appears twice; a document without messages writes nothing.
        for (const QString &chyba :
             ChybyZauctovani(d.FieldByName(QStringLiteral("ZpusobUctovani"))->AsString(),
                             d.FieldByName(QStringLiteral("Uctovano"))->AsString(), radku, podvojne)) {
            // Passed on as a variant, without conversion to a date. For a bank item without a
            // header the outer join makes this value Null.
            vloz.Set(QStringLiteral("Datum"), d.FieldByName(datumPole)->AsVariant());
            vloz.Set(QStringLiteral("Doklad"), doklad);
            vloz.Set(QStringLiteral("Text"), d.FieldByName(QStringLiteral("Text"))->AsString());
            vloz.Set(QStringLiteral("Castka"), d.FieldByName(QStringLiteral("Castka"))->AsFloat());
            vloz.Set(QStringLiteral("Chyba"), chyba);
            vloz.Zapis();
        }
    });
    // Writing is finished and the inserter closed before the result query opens the same table.
    vloz.Zavri();
    // UNION ALL keeps repeated rows, so two items with the same values and the same message are
    // both listed, and a document can appear for its posting state and again for its amount.
    return OtevriVysledek(info, *query,
                          QStringLiteral("SELECT * FROM ") + StrToSQL(tabulka) +
                              QStringLiteral(" UNION ALL ") + castky);
}

// The amount part: the documents whose amount differs from the sum of their journal rows.
QString CastkyNesouhlasi(const QString &sloupce, const QString &z, const QString &castka,
                         const QString &radky) {
    // The caller's sloupce must be four columns, the date, designation, text and amount; the
    // message is added as the fifth. The condition in radky ties the journal alias tD to the outer
    // document, so the sum covers all its rows: 100 posted as 60 and 40 agrees. The message stands
    // between apostrophes in the SQL and must not contain one itself.
    return QStringLiteral("SELECT ") + sloupce + QStringLiteral(", CAST('") + kCastkaNesouhlasi +
           QStringLiteral("' AS CHAR(80)) FROM ") + z + QStringLiteral(" WHERE ") +
           Nesouhlasi(castka, QStringLiteral("SELECT SUM(tD.Celkem) FROM ") + Tabulka(ModulC().taDenik) +
                                  QStringLiteral(" tD WHERE ") + radky);
}

} // namespace

// The agenda code limits which series are offered, while the table and its two fields say where
// the numbers are looked up. The four functions that follow differ only in the code and the table.
bool MezeryPokladna(TrppInfo &info) {
    return Mezery(info, RadyAgendy("P"), *ModulC().taPokladna, QStringLiteral("DoklCislo"),
                  QStringLiteral("DoklRada"));
}

bool MezeryBanka(TrppInfo &info) {
    return Mezery(info, RadyAgendy("B"), *ModulC().taBanka, QStringLiteral("DoklCislo"),
                  QStringLiteral("DoklRada"));
}

bool MezeryIntDokl(TrppInfo &info) {
    return Mezery(info, RadyAgendy("ID"), *ModulC().taIntDokl, QStringLiteral("DoklCislo"),
                  QStringLiteral("DoklRada"));
}

bool MezeryPrevPrik(TrppInfo &info) {
    return Mezery(info, RadyAgendy("PP"), *ModulC().taPrevPrik, QStringLiteral("DoklCislo"),
                  QStringLiteral("DoklRada"));
}

bool MezeryUzavOp(TrppInfo &info) {
    return Mezery(info, RadyAgendy("UO"), *ModulC().taUzavOp, QStringLiteral("DoklCislo"),
                  QStringLiteral("DoklRada"));
}

// Three agendas keep their documents in this one table, so the series of all three are offered.
// The number and series are read from DoklSCislo and DoklSRada, unlike in the agendas above.
bool MezeryPZ(TrppInfo &info) {
    return Mezery(info, QStringLiteral("WHERE (Agenda='PZ')or(Agenda='PF')or(Agenda='VF')"), *ModulC().taPZ,
                  QStringLiteral("DoklSCislo"), QStringLiteral("DoklSRada"));
}

// Sorted by series, then date, then number, so that the documents of a series stay together.
bool NezauctovanePokladna(TrppInfo &info) {
    return Nezauctovane(info, kOknoCPokladna, QStringLiteral("DoklRada"), Tabulka(ModulC().taPokladna),
                        kNezauctovano, QStringLiteral("DoklRada, KdyUcPripad, DoklCislo"));
}

// The posting state is tested on the items, so an unposted item is listed by itself even if others
// of its document are posted. The header is joined for its date, which the order needs, and the
// outer join keeps an item that has no header.
bool NezauctovaneBanka(TrppInfo &info) {
    TdmC &c = ModulC();
    return Nezauctovane(
        info, kOknoCBanka, QStringLiteral("tB.DoklRada"),
        Tabulka(c.taBankaP) + QStringLiteral(" tB LEFT OUTER JOIN ") + Tabulka(c.taBanka) +
            QStringLiteral(" tBH ON (tB.DoklRada=tBH.DoklRada)AND(tB.DoklCislo=tBH.DoklCislo)"),
        QStringLiteral("(tB.Uctovano='N')"), QStringLiteral("tB.DoklRada, tBH.KdyVystaveno, tB.DoklCislo"));
}

bool NezauctovaneIntDokl(TrppInfo &info) {
    return Nezauctovane(info, kOknoCIntDokl, QStringLiteral("DoklRada"), Tabulka(ModulC().taIntDokl),
                        kNezauctovano, QStringLiteral("DoklRada, KdyUcPripad, DoklCislo"));
}

// AND binds more tightly than OR, so the inner parentheses read as: neither P nor Z, or empty, or
// Null. An unposted document of type P or Z is left out. A Null type makes both inequalities
// unknown, and only the IS NULL test brings such a document in.
bool NezauctovanePZ(TrppInfo &info) {
    // A blank document type is stored empty, which the SQL engine reads as Null.
    return Nezauctovane(
        info, kOknoCPZ, QStringLiteral("DoklSRada"), Tabulka(ModulC().taPZ),
        QStringLiteral("(Uctovano='N')AND((TypDokladu<>'P')AND(TypDokladu<>'Z')OR(TypDokladu='')"
                       "OR(TypDokladu IS NULL))"),
        QStringLiteral("DoklSRada, KdyUcPripad, DoklSCislo"));
}

// The record is checked in a single pass, with no item pass given.
bool KontrolaPokladna(TrppInfo &info) {
    TdmC &c = ModulC();
    return KontrolaZaznamu(info, kOknoCPokladna,
                           {c.taPokladna, PripravaDatText(),
                            [&c](TCheckList &chyby, TCheckList &varovani) {
                                c.ChybyPokladny(chyby, nullptr, true);
                                c.VarovaniPokladny(varovani, nullptr, true);
                            },
                            [](const TDataSet &d) {
                                return TZaznamKontroly{
                                    DatumZaznamu(d, "KdyVystaveno"), TextZaznamu(d, "Doklad"),
                                    TextZaznamu(d, "DoklRada"),      TextZaznamu(d, "DokladS"),
                                    TextZaznamu(d, "VarSym"),        TextZaznamu(d, "CaFirmaNazev"),
                                    TextZaznamu(d, "Text"),          CastkaZaznamu(d, "CastkaVlastni")};
                            }});
}

// Headers and items are checked separately into one error table, with their own progress texts,
// and the items only after the header pass has run to its end.
bool KontrolaBanka(TrppInfo &info) {
    TdmC &c = ModulC();
    return KontrolaZaznamu(
        info, kOknoCBanka,
        {c.taBanka, QStringLiteral("Příprava dat z hlaviček banky"),
         [&c](TCheckList &chyby, TCheckList &) { c.ChybyBanky(chyby, nullptr); },
         [](const TDataSet &d) {
             // The header row leaves the three middle texts empty and takes its text from
             // Poznamka. The amount is the net movement: credits of 1500 and debits of 2000 give
             // -500.
             return TZaznamKontroly{DatumZaznamu(d, "KdyVystaveno"),
                                    TextZaznamu(d, "Doklad"),
                                    TextZaznamu(d, "DoklRada"),
                                    QString(),
                                    QString(),
                                    QString(),
                                    TextZaznamu(d, "Poznamka"),
                                    CastkaZaznamu(d, "CelkemKredit") - CastkaZaznamu(d, "CelkemDebet")};
         }},
        TPruchod{c.taBankaP, QStringLiteral("Příprava dat z položek banky"),
                 [&c](TCheckList &chyby, TCheckList &varovani) {
                     c.ChybyBankyP(chyby, nullptr, true);
                     c.VarovaniBankyP(varovani, nullptr, true);
                 },
                 [](const TDataSet &d) { return PolozkaDokladu(d, "Text", "CastkaVlastni"); }});
}

bool KontrolaIntDokl(TrppInfo &info) {
    TdmC &c = ModulC();
    return KontrolaZaznamu(info, kOknoCIntDokl,
                           {c.taIntDokl, PripravaDatText(),
                            [&c](TCheckList &chyby, TCheckList &varovani) {
                                c.ChybyIntDokl(chyby, nullptr, true);
                                c.VarovaniIntDokl(varovani, nullptr, true);
                            },
                            [](const TDataSet &d) {
                                // The date comes from KdyUcPripad here, whereas the cash check
                                // takes KdyVystaveno.
                                return TZaznamKontroly{
                                    DatumZaznamu(d, "KdyUcPripad"), TextZaznamu(d, "Doklad"),
                                    TextZaznamu(d, "DoklRada"),     TextZaznamu(d, "DokladS"),
                                    TextZaznamu(d, "VarSym"),       TextZaznamu(d, "CaFirmaNazev"),
                                    TextZaznamu(d, "Text"),         CastkaZaznamu(d, "Castka")};
                            }});
}

// Unlike the bank, the header pass here also collects warnings. The item rows use Poznamka as
// their text and Castka as their amount.
bool KontrolaPrevPrik(TrppInfo &info) {
    TdmC &c = ModulC();
    return KontrolaZaznamu(
        info, kOknoCPrevPrik,
        {c.taPrevPrik, QStringLiteral("Hlavičky převodních příkazů"),
         [&c](TCheckList &chyby, TCheckList &varovani) {
             c.CheckPrevPrik(chyby, nullptr);
             c.CheckPrevPrikWarnings(varovani, nullptr);
         },
         [](const TDataSet &d) {
             return TZaznamKontroly{DatumZaznamu(d, "Datum"),
                                    TextZaznamu(d, "Doklad"),
                                    TextZaznamu(d, "DoklRada"),
                                    QString(),
                                    QString(),
                                    QString(),
                                    TextZaznamu(d, "Poznamka"),
                                    CastkaZaznamu(d, "Celkem")};
         }},
        TPruchod{c.taPrevPrikP, QStringLiteral("Položky převodních příkazů"),
                 [&c](TCheckList &chyby, TCheckList &varovani) {
                     c.CheckPrevPrikItem(chyby, nullptr);
                     c.CheckPrevPrikItemWarnings(varovani, nullptr);
                 },
                 [](const TDataSet &d) { return PolozkaDokladu(d, "Poznamka", "Castka"); }});
}

bool KontrolaUzavOp(TrppInfo &info) {
    TdmC &c = ModulC();
    return KontrolaZaznamu(info, kOknoCUzavOp,
                           {c.taUzavOp, PripravaDatText(),
                            [&c](TCheckList &chyby, TCheckList &varovani) {
                                c.CheckUzavOp(chyby, nullptr);
                                c.CheckUzavOpWarnings(varovani, nullptr);
                            },
                            [](const TDataSet &d) {
                                // The fourth to sixth values are left empty, but they must stay in
                                // place, since the text and amount after them are matched by
                                // position.
                                return TZaznamKontroly{DatumZaznamu(d, "KdyUcPripad"),
                                                       TextZaznamu(d, "Doklad"),
                                                       TextZaznamu(d, "DoklRada"),
                                                       QString(),
                                                       QString(),
                                                       QString(),
                                                       TextZaznamu(d, "Text"),
                                                       CastkaZaznamu(d, "Castka")};
                            }});
}

bool KontrolaPZ(TrppInfo &info) {
    TdmC &c = ModulC();
    // The error table's DoklRada holds the series of the receivable or payable.
    return KontrolaZaznamu(info, kOknoCPZ,
                           {c.taPZ, PripravaDatText(),
                            [&c](TCheckList &chyby, TCheckList &varovani) {
                                c.CheckPZ(chyby, nullptr, true);
                                c.CheckPZWarnings(varovani, nullptr, true);
                            },
                            [](const TDataSet &d) {
                                // DokladS goes to the second place, where the other agendas put
                                // Doklad, and the fourth is left empty. The series must come from
                                // DoklSRada, or the series condition in KontrolaZaznamu would
                                // select by the wrong value.
                                return TZaznamKontroly{
                                    DatumZaznamu(d, "KdyVystaveno"), TextZaznamu(d, "DokladS"),
                                    TextZaznamu(d, "DoklSRada"),     QString(),
                                    TextZaznamu(d, "VarSym"),        TextZaznamu(d, "CaFirmaNazev"),
                                    TextZaznamu(d, "Text"),          CastkaZaznamu(d, "CelkemVlastni")};
                            }});
}

// Returns an empty list when everything agrees and two messages at most. Two come only when both
// the method and the state are invalid; a single invalid one also rules out the test of the row
// count, because none of the branches below then applies.
QStringList ChybyZauctovani(const QString &zpusob, const QString &uctovano, int radku, bool podvojne) {
    QStringList chyby;
    // The comparison is exact, so a lower-case letter or an empty value counts as invalid. The
    // methods P and ? are valid, but no row count is tested for them.
    const bool platnyZpusob = zpusob == u"A" || zpusob == u"N" || zpusob == u"P" || zpusob == u"?";
    const bool platneUctovani = uctovano == u"A" || uctovano == u"N" || uctovano == u"R" || uctovano == u"M";
    if (!platnyZpusob)
        chyby << QStringLiteral("Chybný způsob účtování \"%1\"").arg(zpusob);
    if (!platneUctovani)
        chyby << QStringLiteral("Chybné účtování \"%1\"").arg(uctovano);
    const QString mazani = QStringLiteral("Chyba při mazání záznamu.");
    const QString zauctovani = QStringLiteral("Chyba při zaúčtování záznamu.");
    const QString rozuctovani = QStringLiteral("Chyba při rozúčtování záznamu.");
    // The states R and M share one rule under both methods: any number of journal rows is accepted
    // except none.
    const bool upravene = uctovano == u"R" || uctovano == u"M";
    QString chyba;
    if (zpusob == u"A") {
        // Method A, state A: no row is an error, one row is right, and two or more are an error
        // only outside double-entry bookkeeping. In state N there should be no row; one is
        // reported as a posting error, and three, for example, as an error of splitting.
        if (uctovano == u"A")
            chyba = radku == 0 ? mazani : radku > 1 && !podvojne ? zauctovani : QString();
        else if (uctovano == u"N")
            chyba = radku == 1 ? zauctovani : radku > 1 ? rozuctovani : QString();
        else if (upravene && radku == 0)
            chyba = mazani;
    } else if (zpusob == u"N") {
        // Method N is stricter: in state A exactly one row is right, and more are an error even in
        // double-entry bookkeeping, so podvojne is not consulted. In state N any row at all gives
        // the posting error.
        if (uctovano == u"A")
            chyba = radku == 0  ? QStringLiteral("Chyba při odúčtování záznamu.")
                    : radku > 1 ? rozuctovani
                                : QString();
        else if (uctovano == u"N")
            chyba = radku >= 1 ? zauctovani : QString();
        else if (upravene && radku == 0)
            chyba = mazani;
    }
    if (!chyba.isEmpty())
        chyby << chyba;
    return chyby;
}

// The same table is read twice under different aliases: t1 for the posting states, as the series
// condition requires, and tP for the amounts, where the journal rows are found by the shared
// designation.
bool KontrolaZauctovaniPokladny(TrppInfo &info) {
    const QString p = Tabulka(ModulC().taPokladna);
    return KontrolaZauctovani(
        info, TAgendaZauctovani::Pokladna,
        QStringLiteral(
            "SELECT t1.KdyUcPripad, t1.DoklRada, t1.Doklad, t1.Text, t1.ZpusobUctovani, t1.Uctovano, "
            "t1.CastkaVlastni AS Castka FROM ") +
            p + QStringLiteral(" t1"),
        QStringLiteral("KdyUcPripad"), QStringLiteral("Doklad"),
        CastkyNesouhlasi(QStringLiteral("tP.KdyUcPripad, tP.Doklad, tP.Text, tP.CastkaVlastni"),
                         p + QStringLiteral(" tP"), QStringLiteral("tP.CastkaVlastni"),
                         QStringLiteral("tD.Doklad = tP.Doklad")));
}

// The alias tB changes its meaning between the two SELECTs: in the first it is the header and t1
// the items, in the second it is the items and tBH the header. The first must include Klic for the
// count of journal rows. The second compares item by item, matching the journal by series, number
// and Klic.
bool KontrolaZauctovaniBanky(TrppInfo &info) {
    TdmC &c = ModulC();
    const QString polozky = Tabulka(c.taBankaP);
    const QString hlavicky = Tabulka(c.taBanka);
    return KontrolaZauctovani(
        info, TAgendaZauctovani::Banka,
        QStringLiteral("SELECT tB.KdyVystaveno, t1.DoklRada, tB.Doklad, t1.Klic, t1.Text, t1.ZpusobUctovani, "
                       "t1.Uctovano, t1.CastkaVlastni AS Castka FROM ") +
            polozky + QStringLiteral(" t1 LEFT OUTER JOIN ") + hlavicky +
            QStringLiteral(" tB ON (t1.DoklRada = tB.DoklRada) AND (t1.DoklCislo = tB.DoklCislo)"),
        QStringLiteral("KdyVystaveno"), QStringLiteral("Doklad"),
        CastkyNesouhlasi(
            QStringLiteral("tBH.KdyVystaveno, tBH.Doklad, tB.Text, tB.CastkaVlastni"),
            polozky + QStringLiteral(" tB LEFT OUTER JOIN ") + hlavicky +
                QStringLiteral(" tBH ON (tB.DoklRada = tBH.DoklRada) AND (tB.DoklCislo = tBH.DoklCislo)"),
            QStringLiteral("tB.CastkaVlastni"),
            QStringLiteral("(tD.DoklRada = tB.DoklRada) AND (tD.DoklCislo = tB.DoklCislo) AND "
                           "(tD.Klic = tB.Klic)")));
}

// Differs from the cash check in its table and in comparing Castka instead of CastkaVlastni.
bool KontrolaZauctovaniIntDokl(TrppInfo &info) {
    const QString i = Tabulka(ModulC().taIntDokl);
    return KontrolaZauctovani(
        info, TAgendaZauctovani::IntDokl,
        QStringLiteral(
            "SELECT t1.KdyUcPripad, t1.DoklRada, t1.Doklad, t1.Text, t1.ZpusobUctovani, t1.Uctovano, "
            "t1.Castka AS Castka FROM ") +
            i + QStringLiteral(" t1"),
        QStringLiteral("KdyUcPripad"), QStringLiteral("Doklad"),
        CastkyNesouhlasi(QStringLiteral("tI.KdyUcPripad, tI.Doklad, tI.Text, tI.Castka"),
                         i + QStringLiteral(" tI"), QStringLiteral("tI.Castka"),
                         QStringLiteral("tD.Doklad = tI.Doklad")));
}

// The journal's Doklad is compared with DokladS, so that field is also passed as the designation
// for counting rows; the amount compared is CelkemVlastni.
bool KontrolaZauctovaniPZ(TrppInfo &info) {
    const QString pz = Tabulka(ModulC().taPZ);
    return KontrolaZauctovani(
        info, TAgendaZauctovani::PZ,
        QStringLiteral(
            "SELECT t1.KdyUcPripad, t1.DoklSRada, t1.DokladS, t1.Text, t1.ZpusobUctovani, t1.Uctovano, "
            "t1.CelkemVlastni AS Castka FROM ") +
            pz + QStringLiteral(" t1"),
        QStringLiteral("KdyUcPripad"), QStringLiteral("DokladS"),
        CastkyNesouhlasi(QStringLiteral("tP.KdyUcPripad, tP.DokladS, tP.Text, tP.CelkemVlastni"),
                         pz + QStringLiteral(" tP"), QStringLiteral("tP.CelkemVlastni"),
                         QStringLiteral("tD.Doklad = tP.DokladS")));
}
