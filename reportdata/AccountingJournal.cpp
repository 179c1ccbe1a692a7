/*
 * Prepares the result queries of the double-entry reports from the journal, the chart and the
 * computed states of the accounts. Where entries are listed, they run through the join of
 * ZdrojDeniku into a row callback, which may split them into debit and credit sides and writes
 * them to a temporary table; the writer is closed before the result query reads that table. In the
 * two master and detail reports the detail takes :Ucet from the master's current row, so the
 * master is opened first. TStranyDeniku offers the same splitting to callers that run their own
 * loop.
 */
#include "reportdata/AccountingJournal.h"

#include "accounting/DmC.h"
#include "lib/FTable.h"
#include "lib/SqlTexts.h"
#include "platform/db/TField.h"
#include "platform/sql/TQuery.h"
#include "registers/DmL.h"
#include "reportdata/ReportDataFrame.h"
#include "reports/ReportLookups.h"
#include "reports/ReportPreparation.h"
#include "reports/ReportRec.h"
#include "reports/ReportRun.h"
#include "reports/ReportTypes.h"
#include "system/WindowNames.h"

#include <QtCore/QDate>
#include <QtCore/QHash>

namespace {

const QString kKdyUcPripad = QStringLiteral("KdyUcPripad");
// Off-balance accounts are of type "O"; an account without a type is none.
const QString kNePodrozvahovy = QStringLiteral("((TypUctu <> 'O') OR (TypUctu = ''))");

// Strany and PodleUctu write a row for each filled account side, Ucty one row for the whole entry.
// The kind decides the columns in SloupceDeniku and the row writing, the join and the sort order
// in Denik, so a new kind has to be considered in each of these places.
enum class TDenik { Strany, Ucty, PodleUctu };

QString Text(const TDataSet &d, const QString &field) {
    return d.FieldByName(field)->AsString();
}

// Reads the current record of taFirma. Trimming lets the value be compared with journal text or
// put into a condition without padding blanks.
QString Firma(const char *field) {
    return ModulL().taFirma->FieldByName(QLatin1String(field))->AsString().trimmed();
}

// Some of the fields is above the tolerance or below its negative.
QString Nenulove(std::initializer_list<const char *> fields) {
    // The tolerance keeps rounding remainders out: 0.00000001 counts as zero, 0.01 and -0.01 do
    // not. The outer parentheses hold the OR chain together, since callers append further
    // conditions with AND.
    QStringList parts;
    for (const char *f : fields)
        parts << QStringLiteral("(%1 > 0.0000001) OR (%1 < -0.0000001)").arg(QLatin1String(f));
    return u'(' + parts.join(QStringLiteral(" OR ")) + u')';
}

// Gives the value of the MesRok columns: 17 March becomes 1 March of the same year, so the entries
// of a month share one value. A null date stays null and gets no made-up month.
QVariant PrvniDenMesice(const TField *datum) {
    if (datum->IsNull())
        return QVariant();
    const QDate d = datum->AsDateTime().toDate();
    return QDate(d.year(), d.month(), 1);
}

// The journal with the types of its accounts from the states table, and with the address book
// before them when adresy.
QString ZdrojDeniku(const QString &stavy, const QString &sloupce, bool adresy = false) {
    // The states table is joined twice, as tRMD for the debit account and as tRD for the credit
    // account, so one row carries the data of both. The outer joins keep entries with a blank side
    // or with an account that the states lack. Without adresy there is no alias tA, so sloupce
    // must not name its columns then.
    return QStringLiteral("SELECT ") + sloupce + QStringLiteral(" FROM ") + Tabulka(ModulC().taDenik) +
           QStringLiteral(" t1 LEFT OUTER JOIN ") +
           (adresy
                ? Tabulka(ModulL().taAdresy) + QStringLiteral(" tA ON (t1.Firma = tA.Firma) LEFT OUTER JOIN ")
                : QString()) +
           StrToSQL(stavy) + QStringLiteral(" tRMD ON (t1.UcetMD = tRMD.Ucet) LEFT OUTER JOIN ") +
           StrToSQL(stavy) + QStringLiteral(" tRD ON (t1.UcetD = tRD.Ucet)");
}

// Each item is a column definition that begins with the column's name; Kopirovane relies on that.
QStringList SloupceDeniku(TDenik druh) {
    TdmL &l = ModulL();
    const TTable *denik = ModulC().taDenik;
    const TTable *rozvrh = l.taRozvrh;
    QStringList sloupce;
    const auto z = [&](std::initializer_list<const char *> pole, const TTable *t) {
        for (const char *p : pole)
            sloupce << SloupecJako(t, QLatin1String(p));
    };
    z({"KdyUcPripad"}, denik);
    if (druh == TDenik::PodleUctu)
        sloupce << QStringLiteral("MesRok DATE");
    z({"DoklRada", "DoklCislo", "Klic", "Poradi", "Doklad"}, denik);
    if (druh == TDenik::Strany)
        z({"ParZnak", "VarSym"}, denik);
    if (druh == TDenik::PodleUctu)
        z({"DokladS"}, denik);
    // Ucty keeps the entry whole, with two accounts, two types and one amount. The other kinds
    // describe one side, hence a single Ucet with its ProtiUcet and TypUctu and, further down,
    // separate debit and credit amounts.
    if (druh == TDenik::Ucty) {
        sloupce << ZnakyJako(QStringLiteral("TypUctuMD"), rozvrh, QStringLiteral("TypUctu"))
                << ZnakyJako(QStringLiteral("TypUctuD"), rozvrh, QStringLiteral("TypUctu"));
        z({"UcetMD", "UcetD"}, denik);
    } else {
        z({"TypUctu"}, rozvrh);
        sloupce << ZnakyJako(QStringLiteral("Ucet"), rozvrh, QStringLiteral("Ucet"))
                << ZnakyJako(QStringLiteral("ProtiUcet"), rozvrh, QStringLiteral("Ucet"));
    }
    z({"Druh", "Text", "Firma"}, denik);
    z({"Nazev", "KrestniJmeno", "Prijmeni"}, l.taAdresy);
    z({"Stredisko", "Vykon", "Zakazka"}, denik);
    if (druh == TDenik::Ucty)
        z({"Celkem"}, denik);
    else
        sloupce << QStringLiteral("CelkemMD FLOAT(12,2)") << QStringLiteral("CelkemD FLOAT(12,2)");
    return sloupce;
}

// Serves all three kinds, as a column that a layout lacks is not copied. It names tA and so needs
// ZdrojDeniku with adresy true. The aliases TypUctuMD and TypUctuD tell the two joined types
// apart, and ZapisStrany reads them under these names.
const QString kSloupceZdroje =
    QStringLiteral("t1.KdyUcPripad, t1.DoklRada, t1.DoklCislo, t1.Klic, t1.Poradi, t1.Doklad, "
                   "t1.ParZnak, t1.VarSym, t1.DokladS, tRMD.TypUctu AS TypUctuMD, tRD.TypUctu AS "
                   "TypUctuD, t1.UcetMD, t1.UcetD, t1.Druh, t1.Text, t1.Firma, tA.Nazev, "
                   "tA.KrestniJmeno, tA.Prijmeni, t1.Stredisko, t1.Vykon, t1.Zakazka, t1.Celkem");

// The columns of the work table that the source gives as they are.
QStringList Kopirovane(const TDataSet &zdroj, const QStringList &sloupce) {
    // The source must be open, since the fields of its result are searched. From "MesRok DATE" the
    // name MesRok is cut out; the source has no such field, so it is left to the caller, like
    // Ucet, ProtiUcet, CelkemMD and CelkemD. TypUctu is excluded by name because its value depends
    // on the side being written.
    QStringList kopirovane;
    for (const QString &sloupec : sloupce) {
        const QString nazev = sloupec.section(u' ', 0, 0);
        if (zdroj.FindField(nazev) && nazev != u"TypUctu")
            kopirovane << nazev;
    }
    return kopirovane;
}

// The debit and the credit side of the journal row, each after kopiruj has set the copied columns.
void ZapisStrany(const TDataSet &d, TVkladaniDoTabulky &vloz, const std::function<void()> &kopiruj) {
    // An entry of 1000 with 311100 on debit and 602000 on credit gives two rows: Ucet 311100,
    // ProtiUcet 602000, CelkemMD 1000, CelkemD 0, and then the accounts swapped with CelkemMD 0
    // and CelkemD 1000.
    const double celkem = d.FieldByName(QStringLiteral("Celkem"))->AsFloat();
    for (const bool md : {true, false}) {
        const QString ucet = Text(d, md ? QStringLiteral("UcetMD") : QStringLiteral("UcetD"));
        // An entry with one blank account gives a single row with a blank ProtiUcet; one with both
        // blank gives none.
        if (ucet.isEmpty())
            continue;
        kopiruj();
        vloz.Set(QStringLiteral("Ucet"), ucet);
        vloz.Set(QStringLiteral("ProtiUcet"),
                 Text(d, md ? QStringLiteral("UcetD") : QStringLiteral("UcetMD")));
        vloz.Set(QStringLiteral("TypUctu"),
                 Text(d, md ? QStringLiteral("TypUctuMD") : QStringLiteral("TypUctuD")));
        vloz.Set(QStringLiteral("CelkemMD"), md ? celkem : 0.0);
        vloz.Set(QStringLiteral("CelkemD"), md ? 0.0 : celkem);
        vloz.Zapis();
    }
}

// The run's result query and the account states of its period; false when the query is refused
// or the recalculation cancelled.
bool DotazAStavy(TrppInfo &info, bool filtr, TAuxQuery *&query, QString &stavy) {
    // The query is asked for first, so a refusal costs no recalculation.
    query = CreateAuxQuery(info);
    if (!query)
        return false;
    stavy = StavyUctu(info, filtr);
    return !stavy.isEmpty();
}

// 2430, 2433 and 2434.
bool Denik(TrppInfo &info, TDenik druh) {
    const QString tabulka = TempTablePath();
    TAuxQuery *query = nullptr;
    QString stavy;
    // Only the layout by account asks RozsahZDeniku how the states are to be computed; the other
    // two pass true outright.
    if (!DotazAStavy(info, druh != TDenik::PodleUctu || RozsahZDeniku(info), query, stavy))
        return false;

    QString rada;
    // rada starts empty and is read by the condition below, so this call has to come first.
    AddNavigFilter(info, kOknoCDenik, rada, info.Selection, RadaFormat(), QStringLiteral("DoklRada"));
    const QString podminka =
        And(And(rada, RangeCondition(kKdyUcPripad, info.DatumOd, info.DatumDo)), ApplyRppRange(info, query));

    const QStringList sloupce = SloupceDeniku(druh);
    VytvorTabulku(tabulka, sloupce);
    TQuery zdroj;
    zdroj.SQL().SetText(ZdrojDeniku(stavy, kSloupceZdroje, true));
    zdroj.Open();
    TVkladaniDoTabulky vloz(tabulka);
    const QStringList kopirovane = Kopirovane(zdroj, sloupce);
    ProjdiZdroj(zdroj, PripravaDatText(), [&](TDataSet &d) {
        const auto kopiruj = [&] {
            for (const QString &nazev : kopirovane)
                vloz.Set(nazev, d.FieldByName(nazev)->AsVariant());
            // Only this layout has the MesRok column.
            if (druh == TDenik::PodleUctu)
                vloz.Set(QStringLiteral("MesRok"), PrvniDenMesice(d.FieldByName(kKdyUcPripad)));
        };
        // The entry stays one row, so the return skips the split by sides. Both types are already
        // among the copied columns and are set once more here as text.
        if (druh == TDenik::Ucty) {
            kopiruj();
            vloz.Set(QStringLiteral("TypUctuMD"), Text(d, QStringLiteral("TypUctuMD")));
            vloz.Set(QStringLiteral("TypUctuD"), Text(d, QStringLiteral("TypUctuD")));
            vloz.Zapis();
            return;
        }
        ZapisStrany(d, vloz, kopiruj);
    });
    vloz.Zavri();

    const QString poradi = druh == TDenik::PodleUctu
                               ? QStringLiteral(" ORDER BY Ucet, KdyUcPripad, DoklRada, DoklCislo")
                               : QStringLiteral(" ORDER BY KdyUcPripad, DoklRada, DoklCislo");
    // A row with a single Ucet can be joined to the states, which brings the account's own columns
    // within reach of the condition. The layout with two accounts has no such key and is read
    // alone.
    const QString z = druh == TDenik::Ucty ? QStringLiteral("SELECT * FROM ") + StrToSQL(tabulka)
                                           : QStringLiteral("SELECT * FROM ") + StrToSQL(tabulka) +
                                                 QStringLiteral(" t1 LEFT OUTER JOIN ") + StrToSQL(stavy) +
                                                 QStringLiteral(" tR ON (t1.Ucet = tR.Ucet)");
    return OtevriVysledek(info, *query, z + Where(podminka) + poradi);
}

// 2435 and 2438: the synthetic accounts with a state of the period.
bool Zustatky(TrppInfo &info, bool podrozvahove) {
    // The states already hold what is listed, so there is no work table and no pass through the
    // journal. An empty list still returns true.
    TAuxQuery *query = nullptr;
    QString stavy;
    if (!DotazAStavy(info, RozsahZDeniku(info), query, stavy))
        return false;
    // Each of the four amounts is tested by itself, not the balance: an account with turnovers of
    // 100 on both sides stays in, although they cancel out.
    query->SQL().SetText(QStringLiteral("SELECT * FROM ") + StrToSQL(stavy) + QStringLiteral(" WHERE ") +
                         Nenulove({"ObratMD", "ObratD", "PSMD", "PSD"}) +
                         QStringLiteral(" AND (AU = '') AND ") +
                         (podrozvahove ? QStringLiteral("(TypUctu = 'O')") : kNePodrozvahovy));
    query->Open();
    ZaregistrujVysledek(info, *query);
    return true;
}

} // namespace

// Creating the table within an expression that returns the columns lets the constructor do it
// while initialising m_sloupce, before m_vloz is built on the same path.
static QStringList VytvorenaTabulka(const QString &tabulka, const QStringList &sloupce) {
    VytvorTabulku(tabulka, sloupce);
    return sloupce;
}

// Members are initialised in the order of their declaration, so m_sloupce must stay declared ahead
// of m_vloz; otherwise the writer would be built before its table is created. Unlike in Denik the
// condition goes into the source itself, so it can use the aliases t1, tA, tRMD and tRD.
TStranyDeniku::TStranyDeniku(const QString &tabulka, const QString &stavy, const QString &podminka)
    : m_sloupce(VytvorenaTabulka(tabulka, SloupceDeniku(TDenik::Strany))), m_vloz(tabulka) {
    Zdroj.SQL().SetText(ZdrojDeniku(stavy, kSloupceZdroje, true) + Where(podminka));
}

TStranyDeniku::~TStranyDeniku() = default;

// The copied columns can be found only in an open result, so the list is made here and not in the
// constructor. Before this call ZapisRadek would find it empty and set nothing but accounts, types
// and amounts.
void TStranyDeniku::Otevri() {
    Zdroj.Open();
    m_kopirovane = Kopirovane(Zdroj, m_sloupce);
}

// The names to copy come from Zdroj but the values from d, so d needs the same fields. One call
// writes two rows, one or none, depending on which accounts are filled.
void TStranyDeniku::ZapisRadek(const TDataSet &d) {
    ZapisStrany(d, m_vloz, [&] {
        for (const QString &nazev : m_kopirovane)
            m_vloz.Set(nazev, d.FieldByName(nazev)->AsVariant());
    });
}

bool UcetniDenikStrany(TrppInfo &info) {
    return Denik(info, TDenik::Strany);
}

bool UcetniDenikUcty(TrppInfo &info) {
    return Denik(info, TDenik::Ucty);
}

bool DenikPodleUctu(TrppInfo &info) {
    return Denik(info, TDenik::PodleUctu);
}

bool ZustatkyUctu(TrppInfo &info) {
    return Zustatky(info, false);
}

bool ZustatkyPodrozvahovychUctu(TrppInfo &info) {
    return Zustatky(info, true);
}

// The master lists synthetic accounts straight from the states, the detail their entries from a
// work table. Both queries are created before the states are computed, so a refusal of either
// comes ahead of that work.
bool HlavniKniha(TrppInfo &info) {
    const QString tabulka = TempTablePath();
    TAuxQuery *hlavni = CreateAuxQuery(info.Report->SourceName + u'H', *info.Report, ReportQueryOwner());
    if (!hlavni)
        return false;
    TAuxQuery *polozky = CreateAuxQuery(info);
    if (!polozky)
        return false;
    const QString stavy = StavyUctu(info, RozsahZDeniku(info));
    if (stavy.isEmpty())
        return false;

    const bool otevreno = OtevriVysledek(
        info, *hlavni,
        QStringLiteral("SELECT * FROM ") + StrToSQL(stavy) + QStringLiteral(" WHERE ") +
            Nenulove({"ObratMD", "ObratD", "PSMD", "PSD"}) + QStringLiteral(" AND (AU = '') AND ") +
            kNePodrozvahovy + QStringLiteral(" ORDER BY Ucet"));
    if (!otevreno)
        return false;
    // :Ucet is filled from the field of that name in the master's current row, once the detail is
    // tied to the master's data source.
    const QString podminka =
        And(And(And(ApplyRppRange(info, polozky), RangeCondition(kKdyUcPripad, info.DatumOd, info.DatumDo)),
                kNePodrozvahovy),
            QStringLiteral("(Ucet = :Ucet)"));

    const TTable *denik = ModulC().taDenik;
    const TTable *rozvrh = ModulL().taRozvrh;
    const QStringList sloupce{SloupecJako(denik, kKdyUcPripad),
                              QStringLiteral("MesRok DATE"),
                              QStringLiteral("Trida CHARACTER (1)"),
                              QStringLiteral("Ucet CHARACTER (6)"),
                              SloupecJako(rozvrh, QStringLiteral("Nazev")),
                              SloupecJako(rozvrh, QStringLiteral("TypUctu")),
                              QStringLiteral("TypUctuRV CHARACTER (1)"),
                              QStringLiteral("CelkemMD FLOAT(12,2)"),
                              QStringLiteral("CelkemD FLOAT(12,2)")};
    VytvorTabulku(tabulka, sloupce);
    TQuery zdroj;
    zdroj.SQL().SetText(ZdrojDeniku(
        stavy,
        QStringLiteral("t1.KdyUcPripad, t1.DoklRada, t1.DoklCislo, t1.Doklad, t1.Druh, t1.UcetMD, tRMD.Nazev "
                       "AS NazevUctuMD, tRMD.TypUctu AS TypUctuMD, t1.UcetD, tRD.Nazev AS NazevUctuD, "
                       "tRD.TypUctu AS TypUctuD, t1.Celkem")));
    zdroj.Open();
    TVkladaniDoTabulky vloz(tabulka);
    const QString druhPS = Firma("DruhPS");
    const TDateTime od = info.DatumOd;
    // The name of each synthetic account looked up once for the run.
    QHash<QString, QString> nazvySyntetik;
    // 311100 and 311200 share the entry 311. The presence of the key is tested, not the name, so
    // an empty name is remembered too. The name is returned by value, so later insertions into the
    // hash do not affect it.
    const auto nazevSyntetiky = [&nazvySyntetik](const QString &ucet) {
        const QString syntetika = ucet.left(3);
        auto it = nazvySyntetik.constFind(syntetika);
        if (it == nazvySyntetik.cend())
            it = nazvySyntetik.insert(syntetika, GetNazevSyntUctu(syntetika));
        return *it;
    };
    ProjdiZdroj(zdroj, PripravaDatText(), [&](TDataSet &d) {
        const TField *datum = d.FieldByName(kKdyUcPripad);
        // A zero value means that no start was given. With a start, earlier entries and entries
        // without a date are dropped here already; the end of the period is left to the condition
        // of the detail query.
        if (od.value() != 0 && (datum->IsNull() || datum->AsDateTime().value() < od.value()))
            return;
        const QString druh = Text(d, QStringLiteral("Druh"));
        // Entries of the unit's DruhPS kind do not become items. The test for an empty Druh keeps
        // entries without a kind when DruhPS is blank as well, since two blanks would compare
        // equal.
        if (!druh.isEmpty() && druh == druhPS)
            return;
        const double celkem = d.FieldByName(QStringLiteral("Celkem"))->AsFloat();
        for (const bool md : {true, false}) {
            const QString ucet = Text(d, md ? QStringLiteral("UcetMD") : QStringLiteral("UcetD"));
            if (ucet.isEmpty())
                continue;
            const QString typ = Text(d, md ? QStringLiteral("TypUctuMD") : QStringLiteral("TypUctuD"));
            vloz.Set(kKdyUcPripad, datum->AsVariant());
            vloz.Set(QStringLiteral("MesRok"), PrvniDenMesice(datum));
            // An entry on 311100 is stored with Trida 3 and Ucet 311. The cut to three characters
            // lets the detail match the master, which holds synthetic accounts only; the full
            // number would not be found from there.
            vloz.Set(QStringLiteral("Trida"), ucet.left(1));
            vloz.Set(QStringLiteral("Ucet"), ucet.left(3));
            vloz.Set(QStringLiteral("Nazev"), nazevSyntetiky(ucet));
            vloz.Set(QStringLiteral("TypUctu"), typ);
            vloz.Set(QStringLiteral("TypUctuRV"), GetTypUctuRVZ(typ));
            vloz.Set(QStringLiteral("CelkemMD"), md ? celkem : 0.0);
            vloz.Set(QStringLiteral("CelkemD"), md ? 0.0 : celkem);
            vloz.Zapis();
        }
    });
    vloz.Zavri();

    // Has to precede the opening, because the value of :Ucet comes from this source. The detail is
    // opened with a data source of its own, so the master keeps AuxDataSource.
    polozky->SetDataSource(&AuxDataSource());
    return OtevriVysledek(
        info, *polozky,
        QStringLiteral("SELECT t1.KdyUcPripad, t1.MesRok, t1.Trida, t1.Ucet, t1.Nazev, t1.TypUctu, "
                       "t1.TypUctuRV, t1.CelkemMD, t1.CelkemD, tT.Nazev AS NazevTridy FROM ") +
            StrToSQL(tabulka) + QStringLiteral(" t1 LEFT OUTER JOIN ") + Tabulka(ModulL().taTridy) +
            QStringLiteral(" tT ON (t1.Trida = tT.Trida) LEFT OUTER JOIN ") + StrToSQL(stavy) +
            QStringLiteral(" tR ON (t1.Ucet = tR.Ucet)") + Where(podminka) +
            QStringLiteral(" ORDER BY Ucet, KdyUcPripad"),
        &AuxDetailDataSource());
}

// Fills two work tables: pohyby with a row per account side of an entry, read by the detail, and
// seznam with a row per account, read by the master. The amounts in seznam are taken from the
// states and not added up from the movements.
bool ObratyUctu(TrppInfo &info) {
    TAuxQuery *ucty = nullptr;
    QString stavy;
    if (!DotazAStavy(info, RozsahZDeniku(info), ucty, stavy))
        return false;
    const QString rozsah = ApplyRppRange(info, ucty);
    // The period limits the movements only; the accounts are selected by rozsah alone.
    const QString pohybyPodminka = And(rozsah, RangeCondition(kKdyUcPripad, info.DatumOd, info.DatumDo));

    TdmL &l = ModulL();
    const TTable *denik = ModulC().taDenik;
    const TTable *rozvrh = l.taRozvrh;
    // The two work tables exist side by side, so each gets its own path ending, m.DB here and u.DB
    // for the accounts.
    const QString pohyby = TempTablePath(QStringLiteral("m.DB"));
    const QStringList sloupcePohybu{SloupecJako(denik, kKdyUcPripad),
                                    QStringLiteral("MesRok DATE"),
                                    SloupecJako(denik, QStringLiteral("Doklad")),
                                    SloupecJako(denik, QStringLiteral("Text")),
                                    SloupecJako(denik, QStringLiteral("Firma")),
                                    QStringLiteral("Trida CHARACTER (1)"),
                                    SloupecJako(rozvrh, QStringLiteral("SU")),
                                    SloupecJako(rozvrh, QStringLiteral("AU")),
                                    ZnakyJako(QStringLiteral("Ucet"), denik, QStringLiteral("UcetMD")),
                                    ZnakyJako(QStringLiteral("ProtiUcet"), denik, QStringLiteral("UcetMD")),
                                    SloupecJako(rozvrh, QStringLiteral("Nazev")),
                                    SloupecJako(rozvrh, QStringLiteral("TypUctu")),
                                    QStringLiteral("TypUctuRV CHARACTER (1)"),
                                    QStringLiteral("PSUctuMD FLOAT(12,2)"),
                                    QStringLiteral("PSUctuD FLOAT(12,2)"),
                                    QStringLiteral("CelkemMD FLOAT(12,2)"),
                                    QStringLiteral("CelkemD FLOAT(12,2)")};
    VytvorTabulku(pohyby, sloupcePohybu);
    TQuery zdroj;
    zdroj.SQL().SetText(ZdrojDeniku(
        stavy,
        QStringLiteral("t1.KdyUcPripad, t1.DoklRada, t1.DoklCislo, t1.Doklad, t1.Druh, t1.Text, t1.Firma, "
                       "t1.UcetMD, tRMD.Nazev AS NazevUctuMD, tRMD.TypUctu AS TypUctuMD, tRMD.PSMD AS "
                       "PSUctuMD, t1.UcetD, tRD.Nazev AS NazevUctuD, tRD.TypUctu AS TypUctuD, tRD.PSD AS "
                       "PSUctuD, t1.Celkem")));
    zdroj.Open();
    const QString seznam = TempTablePath(QStringLiteral("u.DB"));
    const QStringList sloupceUctu{
        SloupecJako(rozvrh, QStringLiteral("Ucet")),   SloupecJako(rozvrh, QStringLiteral("Nazev")),
        QStringLiteral("Trida CHARACTER (1)"),         SloupecJako(rozvrh, QStringLiteral("SU")),
        SloupecJako(rozvrh, QStringLiteral("AU")),     SloupecJako(rozvrh, QStringLiteral("TypUctu")),
        QStringLiteral("TypUctuRV CHARACTER (1)"),     SloupecJako(rozvrh, QStringLiteral("PSMD")),
        SloupecJako(rozvrh, QStringLiteral("PSD")),    SloupecJako(rozvrh, QStringLiteral("ObratMD")),
        SloupecJako(rozvrh, QStringLiteral("ObratD")), SloupecJako(rozvrh, QStringLiteral("PocetAU"))};
    // Created ahead of the journal pass and not in the branch that fills it, so the master query
    // finds a table, if an empty one, when the pass is stopped.
    VytvorTabulku(seznam, sloupceUctu);

    const QString druhPS = Firma("DruhPS");
    const QString pripravaZ = QStringLiteral("Příprava z %1 ");
    // Declared outside the block because it outlives the writer of the movements: it decides
    // whether the accounts are filled in at all.
    bool cele;
    {
        TVkladaniDoTabulky vloz(pohyby);
        cele = ProjdiZdroj(zdroj, pripravaZ.arg(QStringLiteral("deníku")), [&](TDataSet &d) {
            const bool pocatek = Text(d, QStringLiteral("Druh")) == druhPS;
            const double celkem = d.FieldByName(QStringLiteral("Celkem"))->AsFloat();
            for (const bool md : {true, false}) {
                const QString ucet = Text(d, md ? QStringLiteral("UcetMD") : QStringLiteral("UcetD"));
                if (ucet.isEmpty())
                    continue;
                const QString typ = Text(d, md ? QStringLiteral("TypUctuMD") : QStringLiteral("TypUctuD"));
                const TField *datum = d.FieldByName(kKdyUcPripad);
                vloz.Set(kKdyUcPripad, datum->AsVariant());
                vloz.Set(QStringLiteral("MesRok"), PrvniDenMesice(datum));
                for (const char *pole : {"Doklad", "Text", "Firma"})
                    vloz.Set(QLatin1String(pole), d.FieldByName(QLatin1String(pole))->AsVariant());
                // 311100 splits into Trida 3, SU 311 and AU 100; an account of three characters
                // gets an empty AU. Ucet stays whole, unlike in HlavniKniha, because the master
                // here goes by the full number.
                vloz.Set(QStringLiteral("Trida"), ucet.left(1));
                vloz.Set(QStringLiteral("SU"), ucet.left(3));
                vloz.Set(QStringLiteral("AU"), ucet.mid(3, 3));
                vloz.Set(QStringLiteral("Ucet"), ucet);
                vloz.Set(QStringLiteral("ProtiUcet"),
                         Text(d, md ? QStringLiteral("UcetD") : QStringLiteral("UcetMD")));
                vloz.Set(QStringLiteral("Nazev"),
                         Text(d, md ? QStringLiteral("NazevUctuMD") : QStringLiteral("NazevUctuD")));
                vloz.Set(QStringLiteral("TypUctu"), typ);
                vloz.Set(QStringLiteral("TypUctuRV"), GetTypUctuRVZ(typ));
                // The amount lands in one of four columns. With 1000 on debit, an entry of the
                // DruhPS kind gives PSUctuMD 1000 and CelkemMD 0, another one PSUctuMD 0 and
                // CelkemMD 1000. The columns of the opposite side get 0, so no amount in the row
                // is left blank.
                vloz.Set(md ? QStringLiteral("PSUctuMD") : QStringLiteral("PSUctuD"), pocatek ? celkem : 0.0);
                vloz.Set(md ? QStringLiteral("CelkemMD") : QStringLiteral("CelkemD"), pocatek ? 0.0 : celkem);
                vloz.Set(md ? QStringLiteral("PSUctuD") : QStringLiteral("PSUctuMD"), 0.0);
                vloz.Set(md ? QStringLiteral("CelkemD") : QStringLiteral("CelkemMD"), 0.0);
                vloz.Zapis();
            }
        });
        vloz.Zavri();
    }
    if (cele) {
        TQuery rozvrhZdroj;
        rozvrhZdroj.SQL().SetText(
            QStringLiteral("SELECT Ucet, Nazev, TypUctu, PSMD, PSD, ObratMD, ObratD, PocetAU, "
                           "CAST(Ucet AS CHAR(1)) AS Trida FROM ") +
            StrToSQL(stavy) + Where(rozsah) + QStringLiteral(" ORDER BY Ucet"));
        rozvrhZdroj.Open();
        TVkladaniDoTabulky vloz(seznam);
        ProjdiZdroj(rozvrhZdroj, pripravaZ.arg(QStringLiteral("rozvrhu")), [&](TDataSet &d) {
            const QString ucet = Text(d, QStringLiteral("Ucet"));
            // One amount other than zero is enough: an account with an opening balance and no
            // movements is kept, one with four zeros is dropped. AU is not tested, so synthetic
            // and analytic accounts pass alike.
            bool stav = false;
            for (const char *pole : {"PSMD", "PSD", "ObratMD", "ObratD"})
                stav = stav || d.FieldByName(QLatin1String(pole))->AsFloat() != 0;
            if (ucet.isEmpty() || !stav)
                return;
            for (const char *pole :
                 {"Ucet", "Nazev", "TypUctu", "PSMD", "PSD", "ObratMD", "ObratD", "PocetAU"})
                vloz.Set(QLatin1String(pole), d.FieldByName(QLatin1String(pole))->AsVariant());
            vloz.Set(QStringLiteral("Trida"), ucet.left(1));
            vloz.Set(QStringLiteral("SU"), ucet.left(3));
            vloz.Set(QStringLiteral("AU"), ucet.mid(3, 3));
            vloz.Set(QStringLiteral("TypUctuRV"), GetTypUctuRVZ(Text(d, QStringLiteral("TypUctu"))));
            vloz.Zapis();
        });
        vloz.Zavri();
    }

    // Both orders begin with TypUctuRV, Trida and SU, so the rows of one group follow each other;
    // they differ only in the last key.
    const QString poradi = info.Report->SourceName == u"AnEvid"
                               ? QStringLiteral(" ORDER BY TypUctuRV, Trida, SU, Ucet")
                               : QStringLiteral(" ORDER BY TypUctuRV, Trida, SU, AU");
    // Off-balance accounts are left out here and not while the tables are filled. Their movements
    // remain in pohyby, but no master row asks for them.
    if (!OtevriVysledek(info, *ucty,
                        QStringLiteral("SELECT * FROM ") + StrToSQL(seznam) +
                            Where(And(rozsah, kNePodrozvahovy)) + poradi))
        return false;
    // The master bears the plain SourceName and the detail the ending P. In HlavniKniha it is the
    // master that has an ending, H, and the detail the plain name.
    TAuxQuery *polozky = CreateAuxQuery(info.Report->SourceName + u'P', *info.Report, ReportQueryOwner());
    if (!polozky)
        return false;
    polozky->SetDataSource(&AuxDataSource());
    return OtevriVysledek(
        info, *polozky,
        QStringLiteral(
            "SELECT t1.KdyUcPripad, t1.MesRok, t1.Trida, t1.SU, t1.AU, t1.Ucet, t1.ProtiUcet, t1.Nazev, "
            "t1.TypUctu, t1.Doklad, t1.Text, t1.Firma, t1.TypUctuRV, t1.PSUctuMD, t1.PSUctuD, t1.CelkemMD, "
            "t1.CelkemD, tT.Nazev AS NazevTridy FROM ") +
            StrToSQL(pohyby) + QStringLiteral(" t1 LEFT OUTER JOIN ") + Tabulka(l.taTridy) +
            QStringLiteral(" tT ON (t1.Trida = tT.Trida)") +
            Where(And(QStringLiteral("(Ucet = :Ucet)"), pohybyPodminka)) +
            QStringLiteral(" ORDER BY Ucet, KdyUcPripad, Doklad"),
        &AuxDetailDataSource());
}

// Six sums over the journal become the only row of a work table. An entry of 100 with an account
// of type N on debit and one of type A on credit adds 100 to ObrMD, ObrD, VyslMD and RozvD and
// nothing to VyslD and RozvMD.
bool SouctyObratu(TrppInfo &info) {
    TAuxQuery *query = nullptr;
    QString stavy;
    if (!DotazAStavy(info, RozsahZDeniku(info), query, stavy))
        return false;
    const QString rozsah = ApplyRppRange(info, query);
    const QString denik = Tabulka(ModulC().taDenik);
    // The range is added to each sum, so all six cover the same selection. SUM over no rows is
    // null in SQL, hence the 0.0 handed over as a substitute.
    const auto suma = [&](const QString &z, const QString &podminka) {
        return SqlScalar(QStringLiteral("SELECT SUM(t1.Celkem) FROM ") + z + Where(And(podminka, rozsah)),
                         0.0)
            .toDouble();
    };
    // Joins the states by the account of one side only, so tR.TypUctu is the type of the side
    // being summed. arg applies to the last literal alone, so a percent sign in a table path is
    // not taken for a placeholder.
    const auto sPodlePrav = [&](const char *strana) {
        return denik + QStringLiteral(" t1 LEFT OUTER JOIN ") + StrToSQL(stavy) +
               QStringLiteral(" tR ON (t1.%1 = tR.Ucet)").arg(QLatin1String(strana));
    };
    const QString rozvaha = QStringLiteral("((tR.TypUctu = 'A') OR (tR.TypUctu = 'P'))");
    const QString vysledovka = QStringLiteral("((tR.TypUctu = 'N') OR (tR.TypUctu = 'V'))");
    // The order must match the names in the loop below, which pairs them by position; a new sum
    // needs a new name in the same place. The first two sums ask for no account type, so with
    // off-balance entries ObrMD can exceed VyslMD plus RozvMD.
    const double hodnoty[] = {
        suma(denik + QStringLiteral(" t1"), QStringLiteral("(t1.UcetMD <> '')")),
        suma(denik + QStringLiteral(" t1"), QStringLiteral("(t1.UcetD <> '')")),
        suma(sPodlePrav("UcetMD"), vysledovka),
        suma(sPodlePrav("UcetD"), vysledovka),
        suma(sPodlePrav("UcetMD"), rozvaha),
        suma(sPodlePrav("UcetD"), rozvaha),
    };
    const QString tabulka = TempTablePath();
    QStringList sloupce;
    QStringList hodnotyText;
    int i = 0;
    for (const char *nazev : {"ObrMD", "ObrD", "VyslMD", "VyslD", "RozvMD", "RozvD"}) {
        sloupce << QLatin1String(nazev) + QStringLiteral(" FLOAT(12,2)");
        // The decimal point matters because the values are joined with commas: 12,5 would read as
        // two values. The INSERT names no columns, so values and columns are collected in the same
        // loop to keep one order.
        hodnotyText << FormatFloatDot(QStringLiteral("0.0000"), hodnoty[i++]);
    }
    VytvorTabulku(tabulka, sloupce);
    TQuery vloz;
    ExecSqlText(vloz, QStringLiteral("INSERT INTO ") + StrToSQL(tabulka) + QStringLiteral(" VALUES(") +
                          hodnotyText.join(QStringLiteral(", ")) + u')');
    return OtevriVysledek(info, *query, QStringLiteral("SELECT * FROM ") + StrToSQL(tabulka));
}

// Reads taDenikZO directly, without states or a work table. The source name of the report picks
// the accounts that an entry must touch; with any other name vlastni stays empty and only the
// range selects.
bool ZaverecneAPocatecniZapisy(TrppInfo &info) {
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    // arg is applied before the account is appended, so a percent sign in the account text stays
    // as it is.
    const auto rovno = [](const char *pole, const QString &ucet) {
        return QStringLiteral("(%1=").arg(QLatin1String(pole)) + StrToSQL(ucet) + u')';
    };
    QString vlastni;
    const QString &zdroj = info.Report->SourceName;
    if (zdroj == u"UZZavU") {
        const QString konecny = Firma("UcetKonecnyRozvazny");
        const QString zisk = Firma("UcetZiskuAZtrat");
        // An entry belongs here when either of the two accounts stands on either side, which gives
        // four comparisons. The outer parentheses keep them together when the range is added with
        // AND.
        vlastni = u'(' +
                  QStringList{rovno("UcetMD", konecny), rovno("UcetD", konecny), rovno("UcetMD", zisk),
                              rovno("UcetD", zisk)}
                      .join(QStringLiteral(" OR ")) +
                  u')';
    } else if (zdroj == u"UZOtevU") {
        const QString pocatecni = Firma("UcetPocatecniRozvazny");
        vlastni =
            u'(' + rovno("UcetMD", pocatecni) + QStringLiteral(" OR ") + rovno("UcetD", pocatecni) + u')';
    }
    return OtevriVysledek(info, *query,
                          QStringLiteral("SELECT * FROM ") + Tabulka(ModulC().taDenikZO) +
                              Where(And(vlastni, ApplyRppRange(info, query))) +
                              QStringLiteral(" ORDER BY Poradi"));
}
