// The money journal of a DOS posting batch (DAVDEN) into the documents of its agendas, and the
// distribution of its amounts (DAVDEN1) into journal rows. The journal rows of one run are kept
// in a work table, so that the distribution finds the documents its rows belong to.

#include "importexport/ImportKelm.h"

#include "importexport/ImportKelmRutiny.h"
#include "importexport/PrevodStarychDat.h"
#include "lib/EngineSettings.h"
#include "lib/FilePaths.h"
#include "lib/SqlTexts.h"
#include "lib/TextUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TFieldDefs.h"
#include "platform/db/TTable.h"
#include "platform/sql/TQuery.h"
#include "registers/DmL.h"
#include "registers/RecordCheckSteps.h"
#include "system/FolderLayout.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <cmath>
#include <utility>

using namespace kelmimport;

namespace {

// A series of the unit: its agenda and its account.
struct TRada {
    QString Agenda;
    QString Ucet;
};

// One row of the money journal as its document and the work table take it.
struct TRadekDeniku {
    QString Rada, Cislo, Doklad; // the new designation
    // The bank row's own key: Spust sets it to the row's order in the run for the agenda B, and
    // Normalizuj leaves 0 for the others. The bank item and the work row carry the same value, and
    // the distribution copies it into the journal rows.
    int Klic = 0;
    QString DoklSRada, DoklSCislo, DokladS, TypDokladuS; // the related document
    // Dates are day numbers as TDateTime counts them, with 0 standing for no date.
    double Datum = 0;
    QString Agenda, VarSym, KonSym, ParZnak, Text, Druh, Sloupec, UcetMD, UcetD, SmerPlatby, Firma;
    QString Stredisko, Vykon, Zakazka, Poznamka;
    double Zmeneno = 0;
    // The rate applies to KurzMn units of the currency; 1 stays when the row is in the unit's own
    // currency or the currency register does not know the code.
    double Kurz = 0;
    int KurzMn = 1;
    QString Mena;
    double CastkaVlastni = 0; // in the unit's currency
    double CastkaDokladu = 0; // in the document's currency
    // The sum of DPHz and DPHs, filled in even when the row has no VAT date; the bases and TypDPH
    // below are read only with one.
    double DPH = 0;
    double DatumDPH = 0;
    QString TypDPH;
    double ZaklDPHz = 0, DPHz = 0, ZaklDPHs = 0, DPHs = 0, BezDane = 0;
    // "R" when the row has distribution records in the batch, "A" when it has none.
    QString Uctovano;
};

// The columns of the work table after the two keys of the distribution, as CDENIK.DB has them.
const char *const kSloupceDeniku[] = {
    "DoklRada",    "DoklCislo", "Doklad",      "Klic",   "Poradi",  "DoklSRada", "DoklSCislo", "DokladS",
    "KdyUcPripad", "Agenda",    "TypDokladuS", "VarSym", "ParZnak", "Text",      "Druh",       "Sloupec",
    "UcetMD",      "UcetD",     "SmerPlatby",  "Firma",  "Celkem",  "DPH",       "Stredisko",  "Vykon",
    "Zakazka",     "Poznamka",  "Zmeneno",     "Vyber",  "Uhrada"};

// The VAT of the row, processed only when it has a VAT date; a field the table does not have is
// left out.
void ZapisDph(TDataSet &t, const TRadekDeniku &r) {
    // Without a VAT date only the flag is written and the other VAT fields of the record stay as
    // they were, so a freshly appended record keeps them at their initial state.
    const bool sDph = r.DatumDPH > 0;
    t.FieldByName(QStringLiteral("ZpracovatDPH"))->SetAsBoolean(sDph);
    if (!sDph)
        return;
    if (TField *pole = t.FindField(QStringLiteral("DatumDPH")))
        NastavDatum(pole, r.DatumDPH);
    if (TField *pole = t.FindField(QStringLiteral("TypDPH")))
        NastavText(pole, r.TypDPH);
    const std::pair<const char *, double> castky[] = {{"ZaklDPHz", r.ZaklDPHz},
                                                      {"DPHz", r.DPHz},
                                                      {"ZaklDPHs", r.ZaklDPHs},
                                                      {"DPHs", r.DPHs},
                                                      {"BezDane", r.BezDane}};
    for (const auto &[nazev, castka] : castky)
        if (TField *pole = t.FindField(QLatin1String(nazev)))
            pole->SetAsFloat(castka);
}

// A document number written with leading zeros to 4 characters.
QString Ctyri(const QString &cislo) {
    // A shorter number is padded and a longer one is left whole: "7" becomes "0007", "12345"
    // stays. Numbers are compared as text in Locate and in m_stareDoklady, so both sides must have
    // gone through this padding.
    return cislo.rightJustified(4, u'0');
}

// The value for a query parameter: the day without its time, or an invalid QVariant for zero and
// below, so that a missing date does not turn into the zero day of TDateTime.
QVariant Datum(double hodnota) {
    return hodnota > 0 ? QVariant(TDateTime(hodnota).toDate()) : QVariant();
}

// The bank items follow their statement only while a window needs it: the link is off for the
// import and comes back on every way out.
class TBezVazbyPolozek {
public:
    explicit TBezVazbyPolozek(TFTable &polozky)
        : m_polozky(polozky), m_zdroj(polozky.MasterSource()), m_pole(polozky.MasterFields()) {
        m_polozky.SetMasterSource(nullptr);
        m_polozky.SetMasterFields(QString());
    }
    ~TBezVazbyPolozek() {
        // Without a master source there was no link to bring back.
        if (!m_zdroj)
            return;
        // An exception leaving a destructor would end the program, and this one may run while
        // another exception is already on its way out, so a failure is only logged.
        try {
            m_polozky.SetMasterSource(m_zdroj);
            m_polozky.SetMasterFields(m_pole);
        } catch (const std::exception &e) {
            qCWarning(lcImportKelm).noquote() << "the bank items' link to their statement:" << MessageOf(e);
        }
    }
    TBezVazbyPolozek(const TBezVazbyPolozek &) = delete;
    TBezVazbyPolozek &operator=(const TBezVazbyPolozek &) = delete;

private:
    TFTable &m_polozky;
    TDataSource *m_zdroj;
    QString m_pole;
};

// A private cursor on a table of the unit (a register read by the routine).
std::unique_ptr<TTable> Kurzor(const TFTable &tabulka) {
    // A separate table object has its own position, so a Locate on it does not move the register
    // that the rest of the program shares. The caller owns it, and it comes back open.
    auto t = std::make_unique<TTable>();
    t->SetDatabaseName(tabulka.DatabaseName());
    t->SetTableName(tabulka.TableName());
    t->Open();
    return t;
}

// One run of the journal import. Spust drives it row by row: Normalizuj turns the current source
// record into a TRadekDeniku, ZapisDokladAgendy writes the document, ZapisPracovniRadek the work
// row. The object keeps the counters and the letter of the run, so it serves a single Spust.
class TImportDeniku {
public:
    TImportDeniku(TKelmData &data, int verze, const TCileDeniku &cile)
        : m_data(data), m_verze(verze), m_cile(cile), m_z(data),
          m_podvojne(IsPodvojneUcetnictvi(cile.TypOrganizace)) {}

    bool Spust(TImportSouhrn &souhrn, const TKelmProgress &progress, QString &pracovniTabulka);

private:
    void NactiRady();
    void VytvorPracovniTabulku(const QString &cesta);
    // Reads the current record of the source, so it must be called between two moves of m_data;
    // r.Rada has to be filled in already.
    void Normalizuj(TRadekDeniku &r, const QString &stareCislo);
    void SmerDruhSloupec(TRadekDeniku &r, const QString &stareCislo);
    QString SmerPohledavky(const QString &rada, const QString &cislo);
    bool TypUctuAPR(const QString &ucet);
    // Takes the row by value because the PZ branch completes its direction and kind; those
    // additions go into the document and do not reach the work row.
    void ZapisDokladAgendy(TRadekDeniku r, const QString &stareCislo);
    void ZapisDoklad(TFTable &t, const TRadekDeniku &r, double castka);
    void NovaPohledavka(const TRadekDeniku &r);
    void ZapisPracovniRadek(const TRadekDeniku &r, int poradi);

    TKelmData &m_data;
    int m_verze;
    // Only references to the source and the targets are held; the caller keeps both alive for the
    // whole run.
    const TCileDeniku &m_cile;
    TPoleZdroje m_z;
    bool m_podvojne;
    TPrefixy m_prefixy;
    // Keyed by the series exactly as the register holds it, untrimmed, while the agenda and
    // account inside are trimmed.
    QHash<QString, TRada> m_rady;
    // Counted on in memory as rows pass: with 15 here the next row of the series becomes "0016".
    QHash<QString, int> m_nejvyssi; // the highest number of every series
    QSet<QString> m_stareDoklady;   // series and old number of the rows already in the work table
    // Raised before use, and one sequence serves the whole run: it does not start again with the
    // next document.
    QString m_pismeno = QStringLiteral("a");
    std::unique_ptr<TTable> m_druhy, m_adresy;
    std::unique_ptr<TQuery> m_vlozeni;
};

// The number part of a document number ("0009" and "0009-b" are 9); 0 without one.
int CisloDokladu(const QString &cislo) {
    // Only the leading digits count. Text that begins with something else gives 0, and so does a
    // run of digits too large for an int, since toInt then returns 0.
    qsizetype delka = 0;
    while (delka < cislo.size() && cislo.at(delka).isDigit())
        ++delka;
    return cislo.left(delka).toInt();
}

void TImportDeniku::NactiRady() {
    // An own table object, so that walking through the series does not move the shared one.
    TTable rady;
    rady.SetDatabaseName(m_cile.L.taDoklRady->DatabaseName());
    rady.SetTableName(m_cile.L.taDoklRady->TableName());
    rady.Open();
    // The agendas' own tables hold numbers the journal may lack (a document without
    // distribution has no journal row): the table with its series and number fields.
    struct TCislovani {
        TFTable *Tabulka;
        QString Rada, Cislo;
    };
    // The receivables keep their own designation in the DoklS fields, whereas in the other three
    // agendas those fields name the related document. An agenda outside this map is numbered from
    // the journal alone.
    const QHash<QString, TCislovani> agendy{
        {QStringLiteral("P"), {&m_cile.Pokladna, QStringLiteral("DoklRada"), QStringLiteral("DoklCislo")}},
        {QStringLiteral("ID"), {&m_cile.IntDokl, QStringLiteral("DoklRada"), QStringLiteral("DoklCislo")}},
        {QStringLiteral("B"), {&m_cile.Banka, QStringLiteral("DoklRada"), QStringLiteral("DoklCislo")}},
        {QStringLiteral("PZ"), {&m_cile.Pz, QStringLiteral("DoklSRada"), QStringLiteral("DoklSCislo")}}};
    for (rady.First(); !rady.Eof(); rady.Next()) {
        const QString rada = rady.FieldByName(QStringLiteral("Rada"))->AsString();
        const QString agenda = rady.FieldByName(QStringLiteral("Agenda"))->AsString().trimmed();
        m_rady.insert(rada, {agenda, rady.FieldByName(QStringLiteral("Ucet"))->AsString().trimmed()});
        // The highest number of the series in the journal and in its agenda's table, read
        // before the batch begins; the work table's are the ones given here, counted on.
        QString cislo;
        MaxCisloVRade(&m_cile.Denik, QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"), rada, cislo);
        int nejvyssi = CisloDokladu(cislo);
        if (const auto it = agendy.constFind(agenda); it != agendy.cend()) {
            MaxCisloVRade(it->Tabulka, it->Rada, it->Cislo, rada, cislo);
            // The larger of the two wins: with "0012" in the journal and "0015" in the cash book
            // the next document gets 16, so no number held by either is given again.
            nejvyssi = std::max(nejvyssi, CisloDokladu(cislo));
        }
        m_nejvyssi.insert(rada, nejvyssi);
    }
}

void TImportDeniku::VytvorPracovniTabulku(const QString &cesta) {
    // The columns of the journal typed as the journal has them, after the two keys of the
    // distribution, and the old designation last.
    {
        TTable prace;
        prace.SetTableName(cesta);
        TFieldDefs &definice = *prace.FieldDefs();
        definice.Add(QStringLiteral("KdyPorS"), ftFloat);
        definice.Add(QStringLiteral("PoradiS"), ftFloat);
        for (const char *nazev : kSloupceDeniku) {
            // Type and size are taken from the live journal, so the values can later be copied
            // back field by field without conversion. The journal must therefore be open here.
            const TField *pole = m_cile.Denik.FieldByName(QLatin1String(nazev));
            definice.Add(pole->FieldName(), pole->DataType(), pole->Size());
        }
        definice.Add(QStringLiteral("PuvDokl"), ftString,
                     m_cile.Denik.FieldByName(QStringLiteral("Doklad"))->Size());
        prace.CreateTable();
    }
    {
        // The table object that created the file is gone by now, so it cannot stand in the way of
        // the exclusive opening; SetExclusive has to come before Open to have effect.
        TTable prace;
        prace.SetTableName(cesta);
        prace.SetExclusive(true);
        prace.Open();
        SetCzechLanguageDriver(&prace);
    }
    // The names follow the order of the field definitions above, and each becomes a parameter of
    // the same name, such as :KdyPorS. A column added to kSloupceDeniku thus enters the INSERT by
    // itself, but ZapisPracovniRadek must also give it a value.
    QStringList nazvy{QStringLiteral("KdyPorS"), QStringLiteral("PoradiS")}, parametry;
    for (const char *nazev : kSloupceDeniku)
        nazvy << QLatin1String(nazev);
    nazvy << QStringLiteral("PuvDokl");
    for (const QString &nazev : nazvy)
        parametry << u':' + nazev;
    m_vlozeni = std::make_unique<TQuery>();
    m_vlozeni->SQL().SetText(QStringLiteral("INSERT INTO ") + StrToSQL(cesta) + QStringLiteral(" (") +
                             nazvy.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                             parametry.join(QStringLiteral(", ")) + u')');
}

void TImportDeniku::Normalizuj(TRadekDeniku &r, const QString &stareCislo) {
    const TPoleZdroje &z = m_z;
    const double datum = z(QStringLiteral("Datum")).AsFloat();
    r.Datum = datum > 0 ? datum : 0;
    QString symboly = z(QStringLiteral("Symboly")).AsString();
    // Symbols made of digits alone are the variable symbol as they stand. Otherwise the text holds
    // prefixed symbols, and the variable and constant ones are taken out by the prefixes read in
    // Spust.
    if (JenCislice(symboly.trimmed())) {
        r.VarSym = symboly.trimmed();
    } else {
        while (symboly.endsWith(u' '))
            symboly.chop(1);
        r.VarSym = VyjmiSymbol(m_prefixy.VS, symboly);
        r.KonSym = VyjmiSymbol(m_prefixy.KS, symboly);
    }
    r.Agenda = m_rady.value(r.Rada).Agenda;
    // The document gets a new number, one above the highest known in its series, and not its old
    // one: after 9 comes "0010". The counter itself moves only in Spust, once the row has been
    // written.
    r.Cislo = Ctyri(QString::number(m_nejvyssi.value(r.Rada) + 1));
    r.Doklad = SlozOznaceni(r.Rada, r.Cislo);
    r.Klic = 0;
    const QString doklad2 = z(QStringLiteral("Doklad2")).AsTrimmedString();
    if (!doklad2.isEmpty()) {
        QString rada, cislo;
        // A related document that splits into series and number is put together again with the
        // padded number, so that it matches the designations in the tables. One without a series
        // is kept as the plain text, and its series and number stay empty.
        if (m_cile.L.RozdelOznaceniDokladu(doklad2, rada, cislo) && !rada.isEmpty()) {
            r.DoklSRada = rada;
            r.DoklSCislo = Ctyri(cislo);
            r.DokladS = SlozOznaceni(rada, r.DoklSCislo);
        } else {
            r.DokladS = doklad2;
        }
        // The type is read right after the search, because the direction lookups in
        // SmerDruhSloupec move this same cursor.
        if (m_cile.Pz.Locate(QStringLiteral("DokladS"), r.DokladS))
            r.TypDokladuS = m_cile.Pz.FieldByName(QStringLiteral("TypDokladu"))->AsString();
    }
    r.ParZnak = z(QStringLiteral("PárZn")).AsTrimmedString();
    r.Text = z(QStringLiteral("Text")).AsTrimmedString();
    r.UcetMD = z(QStringLiteral("ÚčetMD")).AsTrimmedString();
    r.UcetD = z(QStringLiteral("ÚčetD")).AsTrimmedString();
    // The old designation is kept in brackets after the note, since the document gets a new
    // number: "nájem" of P12 becomes "nájem(P12)", and an empty note gives "(P12)".
    r.Poznamka = z(QStringLiteral("Pozn")).AsTrimmedString() + u'(' +
                 z(QStringLiteral("Doklad1")).AsTrimmedString() + u')';
    r.Firma = z(QStringLiteral("Firma")).AsTrimmedString();
    r.Stredisko = z(QStringLiteral("Středisko")).AsTrimmedString();
    r.Vykon = z(QStringLiteral("Výkon")).AsTrimmedString();
    r.Zakazka = z(QStringLiteral("Zakázka")).AsTrimmedString();
    const double kdyEdit = z(QStringLiteral("Kdy_Edit")).AsFloat();
    // Only the day of the last edit is kept: 36526.75 becomes 36526.
    r.Zmeneno = kdyEdit > 0 ? std::floor(kdyEdit) : 0;
    r.Kurz = z(QStringLiteral("Kurz")).AsFloat();
    r.Mena = z(QStringLiteral("Měna")).AsTrimmedString();
    r.CastkaVlastni = z(QStringLiteral("Celkem")).AsFloat();
    // The column of the foreign amount has a different name in batches before version 7.
    const QString poleCizi = m_verze < 7 ? QStringLiteral("ČástkaVCizí") : QStringLiteral("VCizíMěně");
    const double cizi = r.Mena == m_cile.MenaFirmy ? 0 : z(poleCizi).AsFloat();
    // The currency is passed as the source has it, possibly empty; the unit's currency is filled
    // in only below. For a row in the unit's own currency the foreign amount goes in as 0.
    r.CastkaDokladu = CastkaDokladu(r.Mena, m_cile.MenaFirmy, r.CastkaVlastni, cizi);
    if (r.Mena.isEmpty())
        r.Mena = m_cile.MenaFirmy;
    if (r.Mena != m_cile.MenaFirmy && m_cile.Meny.Locate(QStringLiteral("Mena"), r.Mena))
        r.KurzMn = qRound(m_cile.Meny.FieldByName(QStringLiteral("Mnozstvi"))->AsFloat());
    r.DPHz = z(QStringLiteral("DPHz")).AsFloat();
    r.DPHs = z(QStringLiteral("DPHs")).AsFloat();
    r.DPH = r.DPHz + r.DPHs;
    r.DatumDPH = z(QStringLiteral("DatumDPH")).AsFloat();
    if (r.DatumDPH > 0) {
        r.TypDPH = z(QStringLiteral("TypDPH")).AsTrimmedString();
        r.ZaklDPHz = z(QStringLiteral("ZáklDPHz")).AsFloat();
        r.ZaklDPHs = z(QStringLiteral("ZáklDPHs")).AsFloat();
        r.BezDane = z(QStringLiteral("BezDaně")).AsFloat();
    }
    r.Uctovano = z(QStringLiteral("RozúčVět")).AsFloat() != 0 ? QStringLiteral("R") : QStringLiteral("A");
    // Has to come last: it uses the accounts and the related document filled in above.
    SmerDruhSloupec(r, stareCislo);
}

QString TImportDeniku::SmerPohledavky(const QString &rada, const QString &cislo) {
    // An empty series or number is not searched for, so it cannot hit a receivable with blank
    // fields. The empty result means that no direction is known; the search moves the receivables'
    // cursor.
    if (rada.isEmpty() || cislo.isEmpty() ||
        !m_cile.Pz.Locate(QStringLiteral("DoklSRada;DoklSCislo"), QVariantList{rada, cislo}))
        return QString();
    return m_cile.Pz.FieldByName(QStringLiteral("SmerPlatby"))->AsString().trimmed();
}

bool TImportDeniku::TypUctuAPR(const QString &ucet) {
    // An account that is empty or not in the chart counts as not matching, so the callers go on to
    // the next possibility.
    if (ucet.isEmpty() || !m_cile.Rozvrh.Locate(QStringLiteral("Ucet"), ucet))
        return false;
    const QString typ = m_cile.Rozvrh.FieldByName(QStringLiteral("TypUctu"))->AsString().trimmed();
    return typ == u"A" || typ == u"P" || typ == u"R";
}

void TImportDeniku::SmerDruhSloupec(TRadekDeniku &r, const QString &stareCislo) {
    r.SmerPlatby.clear();
    r.Druh = m_z(QStringLiteral("Druh")).AsTrimmedString();
    // Accounts are compared by their first three characters. With a series account of 211100, a
    // row debiting 211001 is "P" and one crediting it is "V"; when both sides match, the debit is
    // tested first and gives "P".
    const QString ucetRady = m_rady.value(r.Rada).Ucet.left(3);
    // The check for an empty account matters: without it a series with no account would match a
    // row whose own account is empty.
    if (!ucetRady.isEmpty() && ucetRady == r.UcetMD.left(3)) {
        r.SmerPlatby = QStringLiteral("P");
        if (r.Druh.isEmpty())
            r.Druh = QStringLiteral("P");
    } else if (!ucetRady.isEmpty() && ucetRady == r.UcetD.left(3)) {
        r.SmerPlatby = QStringLiteral("V");
        if (r.Druh.isEmpty())
            r.Druh = QStringLiteral("V");
    } else {
        // The series account says nothing, so the direction comes from the receivable with the
        // row's old number, and failing that from the related one. Anything other than "P" or "V"
        // in it is passed over.
        QString smer = SmerPohledavky(r.Rada, stareCislo);
        if (smer.isEmpty())
            smer = SmerPohledavky(r.DoklSRada, r.DoklSCislo);
        if (smer == u"P" || smer == u"V")
            r.SmerPlatby = smer;
    }
    r.Sloupec.clear();
    // A kind that is empty or not in the register ends the search here, so the direction may stay
    // empty; the PZ branch of ZapisDokladAgendy then tries the row's own accounts.
    if (r.Druh.isEmpty() || !m_druhy->Locate(QStringLiteral("Druh"), r.Druh))
        return;
    // The column of the journal is filled in for organisations without double-entry accounting;
    // with it the column stays empty.
    if (!m_podvojne)
        r.Sloupec = m_druhy->FieldByName(QStringLiteral("Sloupec"))->AsString().trimmed();
    // A direction found from the accounts or a receivable has precedence over that of the kind.
    if (!r.SmerPlatby.isEmpty())
        return;
    const QString smerDruhu = m_druhy->FieldByName(QStringLiteral("SmerPlatby"))->AsString().trimmed();
    if (!smerDruhu.isEmpty())
        r.SmerPlatby = smerDruhu;
    else if (TypUctuAPR(m_druhy->FieldByName(QStringLiteral("UcetMD"))->AsString().trimmed()))
        r.SmerPlatby = QStringLiteral("P");
    else if (TypUctuAPR(m_druhy->FieldByName(QStringLiteral("UcetD"))->AsString().trimmed()))
        r.SmerPlatby = QStringLiteral("V");
}

// The fields that a cash voucher, an internal document and a bank item share; a field the table
// does not have is left out.
void TImportDeniku::ZapisDoklad(TFTable &t, const TRadekDeniku &r, double castka) {
    // The table must already be in append or edit state. FindField gives null for a missing
    // column, which lets one list serve tables with different fields.
    const auto text = [&t](const char *nazev, const QString &hodnota) {
        if (TField *pole = t.FindField(QLatin1String(nazev)))
            NastavText(pole, hodnota);
    };
    const auto cislo = [&t](const char *nazev, double hodnota) {
        if (TField *pole = t.FindField(QLatin1String(nazev)))
            pole->SetAsFloat(hodnota);
    };
    const auto datum = [&t](const char *nazev, double hodnota) {
        if (TField *pole = t.FindField(QLatin1String(nazev)))
            NastavDatum(pole, hodnota);
    };
    text("Doklad", r.Doklad);
    text("DoklRada", r.Rada);
    text("DoklCislo", r.Cislo);
    text("DokladS", r.DokladS);
    text("DoklSRada", r.DoklSRada);
    text("DoklSCislo", r.DoklSCislo);
    text("TypDokladuS", r.TypDokladuS);
    datum("KdyVystaveno", r.Datum);
    datum("KdyUcPripad", r.Datum);
    text("VarSym", r.VarSym);
    // The pairing symbol is the related document when there is one, and only then the symbol from
    // the source: a payment thus pairs with what it pays.
    text("ParZnak", r.DokladS.isEmpty() ? r.ParZnak : r.DokladS);
    text("UcetMD", r.UcetMD);
    text("UcetD", r.UcetD);
    text("Text", r.Text);
    text("Poznamka", r.Poznamka);
    text("Druh", r.Druh);
    text("Sloupec", r.Sloupec);
    text("Firma", r.Firma);
    text("SmerPlatby", r.SmerPlatby);
    text("Stredisko", r.Stredisko);
    text("Vykon", r.Vykon);
    text("Zakazka", r.Zakazka);
    // The caller chooses the currency: cash and bank pass the amount of the document, internal
    // documents that of the unit.
    cislo("Castka", castka);
    ZapisDph(t, r);
    text("ZpusobUctovani", QStringLiteral("A"));
    text("Uctovano", r.Uctovano);
}

void TImportDeniku::NovaPohledavka(const TRadekDeniku &r) {
    TFTable &pz = m_cile.Pz;
    // Guards the record from Append to the write, and so has to be created before the record is
    // opened.
    const TRozpracovany rozpracovany(pz);
    pz.Append();
    const auto text = [&pz](const char *nazev, const QString &hodnota) {
        NastavText(pz.FieldByName(QLatin1String(nazev)), hodnota);
    };
    const auto cislo = [&pz](const char *nazev, double hodnota) {
        pz.FieldByName(QLatin1String(nazev))->SetAsFloat(hodnota);
    };
    // The receivable's own new designation goes into the DoklS fields, and below also into
    // ParZnak, so that payments naming it find it. The lambdas use FieldByName here: these columns
    // are required, not left out when missing.
    text("DokladS", r.Doklad);
    text("DoklSRada", r.Rada);
    text("DoklSCislo", r.Cislo);
    NastavDatum(pz.FieldByName(QStringLiteral("KdyVystaveno")), r.Datum);
    NastavDatum(pz.FieldByName(QStringLiteral("KdyUcPripad")), r.Datum);
    ZapisDph(pz, r);
    text("Agenda", QStringLiteral("PZ"));
    text("Firma", r.Firma);
    // Needs the private cursor on the addresses that Spust opens before the first row.
    NastavPartnera(pz, *m_adresy, r.Firma);
    text("Stredisko", r.Stredisko);
    text("Vykon", r.Vykon);
    text("Zakazka", r.Zakazka);
    text("ParZnak", r.Doklad);
    text("VarSym", r.VarSym);
    text("KonSym", r.KonSym);
    text("Text", r.Text);
    text("Poznamka", r.Poznamka);
    cislo("Kurz", r.Kurz);
    text("Mena", r.Mena);
    // Celkem is in the currency of the document and CelkemVlastni in that of the unit; the
    // payments and advances start at zero, so the whole amount is open.
    cislo("Celkem", r.CastkaDokladu);
    cislo("CelkemVlastni", r.CastkaVlastni);
    for (const char *nula : {"UhrazenoDrive", "UhrazenoDriveVlastni", "Zaokrouhleni", "UhrazVlastni",
                             "Uhrazeno", "Zalohy", "ZalohyVlastni"})
        cislo(nula, 0);
    pz.FieldByName(QStringLiteral("Zmeneno"))->SetAsDateTime(TDateTime(0));
    for (const char *prazdne : {"DokladSkladu", "SouvisejiciDoklad", "StavUhrad", "TypDokladu"})
        text(prazdne, QString());
    text("Druh", r.Druh);
    text("SmerPlatby", r.SmerPlatby);
    text("UcetMD", r.UcetMD);
    text("UcetD", r.UcetD);
    text("ZpusobUctovani", QStringLiteral("A"));
    // Set to "R" whatever r.Uctovano says, as in the branch that updates an existing receivable.
    text("Uctovano", QStringLiteral("R"));
    pz.FieldByName(QStringLiteral("UhrazenoVse"))->SetAsBoolean(false);
    pz.FieldByName(QStringLiteral("Stornovano"))->SetAsBoolean(false);
    ZapisAOznac(pz);
}

void TImportDeniku::ZapisDokladAgendy(TRadekDeniku r, const QString &stareCislo) {
    if (r.Agenda == u"P") {
        TFTable &t = m_cile.Pokladna;
        const TRozpracovany rozpracovany(t);
        t.Append();
        ZapisDoklad(t, r, r.CastkaDokladu);
        t.FieldByName(QStringLiteral("CastkaVlastni"))->SetAsFloat(r.CastkaVlastni);
        t.FieldByName(QStringLiteral("Kurz"))->SetAsFloat(r.Kurz);
        t.FieldByName(QStringLiteral("KurzMn"))->SetAsInteger(r.KurzMn);
        t.FieldByName(QStringLiteral("SlozenyDokl"))->SetAsBoolean(false);
        NastavPartnera(t, *m_adresy, r.Firma);
        ZapisAOznac(t);
    } else if (r.Agenda == u"ID") {
        TFTable &t = m_cile.IntDokl;
        const TRozpracovany rozpracovany(t);
        t.Append();
        ZapisDoklad(t, r, r.CastkaVlastni);
        ZapisAOznac(t);
    } else if (r.Agenda == u"B") {
        // The header is written before its item, and the guard of the header ends with the inner
        // block, so its record is finished before the item is appended.
        TFTable &hlavicka = m_cile.Banka;
        {
            const TRozpracovany rozpracovany(hlavicka);
            hlavicka.Append();
            NastavText(hlavicka.FieldByName(QStringLiteral("Doklad")), r.Doklad);
            NastavText(hlavicka.FieldByName(QStringLiteral("DoklRada")), r.Rada);
            NastavText(hlavicka.FieldByName(QStringLiteral("DoklCislo")), r.Cislo);
            NastavDatum(hlavicka.FieldByName(QStringLiteral("KdyVystaveno")), r.Datum);
            hlavicka.FieldByName(QStringLiteral("ZaznamPS"))->SetAsBoolean(false);
            hlavicka.FieldByName(QStringLiteral("Kurz"))->SetAsFloat(r.Kurz);
            hlavicka.FieldByName(QStringLiteral("KurzMn"))->SetAsInteger(r.KurzMn);
            try {
                ZapisAOznac(hlavicka);
            } catch (const std::exception &e) {
                // A statement of that designation is there already: its items join it.
                qCInfo(lcImportKelm).noquote() << "statement" << r.Doklad << "kept:" << MessageOf(e);
                hlavicka.Cancel();
            }
        }
        TFTable &t = m_cile.BankaP;
        const TRozpracovany rozpracovany(t);
        t.Append();
        ZapisDoklad(t, r, r.CastkaDokladu);
        // The key of the item is the row's order in the run; the distributed journal rows get the
        // same one through the work table.
        t.FieldByName(QStringLiteral("Klic"))->SetAsInteger(r.Klic);
        t.FieldByName(QStringLiteral("CastkaVlastni"))->SetAsFloat(r.CastkaVlastni);
        NastavText(t.FieldByName(QStringLiteral("MenaCizi")), QString());
        ZapisAOznac(t);
    } else if (r.Agenda == u"PZ" && m_podvojne) {
        // The last attempt at the direction, from the row's own accounts. The kind is completed
        // with it only when it is empty, so one from the source is never overwritten.
        if (r.SmerPlatby.isEmpty()) {
            if (TypUctuAPR(r.UcetMD)) {
                r.SmerPlatby = QStringLiteral("P");
                if (r.Druh.isEmpty())
                    r.Druh = QStringLiteral("P");
            } else if (TypUctuAPR(r.UcetD)) {
                r.SmerPlatby = QStringLiteral("V");
                if (r.Druh.isEmpty())
                    r.Druh = QStringLiteral("V");
            }
        }
        TFTable &pz = m_cile.Pz;
        // The search uses the old number, because receivables imported before keep it. A further
        // row of document "0007" comes as "0007-b", normally finds nothing and becomes a new
        // receivable under its newly counted number.
        if (!pz.Locate(QStringLiteral("DoklSRada;DoklSCislo"), QVariantList{r.Rada, stareCislo})) {
            NovaPohledavka(r);
            return;
        }
        const TRozpracovany rozpracovany(pz);
        pz.Edit();
        // The receivable exists, so only its posting is completed; its amounts, dates and partner
        // stay as they are.
        NastavText(pz.FieldByName(QStringLiteral("UcetMD")), r.UcetMD);
        NastavText(pz.FieldByName(QStringLiteral("UcetD")), r.UcetD);
        NastavText(pz.FieldByName(QStringLiteral("Uctovano")), QStringLiteral("R"));
        NastavText(pz.FieldByName(QStringLiteral("ZpusobUctovani")), QStringLiteral("A"));
        NastavText(pz.FieldByName(QStringLiteral("Druh")), r.Druh);
        NastavText(pz.FieldByName(QStringLiteral("SmerPlatby")), r.SmerPlatby);
        ZapisAOznac(pz);
    }
}

void TImportDeniku::ZapisPracovniRadek(const TRadekDeniku &r, int poradi) {
    TQuery &q = *m_vlozeni;
    const auto p = [&q](const char *nazev) -> TParam & { return q.ParamByName(QLatin1String(nazev)); };
    // Texts cut to the journal's columns, as the documents cut them.
    const auto text = [&](const char *nazev, const QString &hodnota) {
        // A column that reports no size, such as a memo, takes the text whole.
        const int delka = m_cile.Denik.FieldByName(QLatin1String(nazev))->Size();
        p(nazev).SetAsString(delka > 0 ? hodnota.left(delka) : hodnota);
    };
    // The two keys by which ImportRozuctovani finds this row again, stored as the same floating
    // values it will read from DAVDEN1.
    p("KdyPorS").SetAsFloat(m_z(QStringLiteral("Kdy_Poř")).AsFloat());
    p("PoradiS").SetAsFloat(m_z(QStringLiteral("Pořadí")).AsFloat());
    text("DoklRada", r.Rada);
    text("DoklCislo", r.Cislo);
    text("Doklad", r.Doklad);
    p("Klic").SetAsInteger(r.Klic);
    p("Poradi").SetAsInteger(poradi);
    text("DoklSRada", r.DoklSRada);
    text("DoklSCislo", r.DoklSCislo);
    text("DokladS", r.DokladS);
    p("KdyUcPripad").SetValue(Datum(r.Datum));
    text("Agenda", r.Agenda);
    text("TypDokladuS", r.TypDokladuS);
    text("VarSym", r.VarSym);
    text("ParZnak", r.ParZnak);
    text("Text", r.Text);
    text("Druh", r.Druh);
    text("Sloupec", r.Sloupec);
    text("UcetMD", r.UcetMD);
    text("UcetD", r.UcetD);
    text("SmerPlatby", r.SmerPlatby);
    text("Firma", r.Firma);
    // The journal is kept in the unit's currency, so the document's foreign amount does not enter
    // the work table.
    p("Celkem").SetAsFloat(r.CastkaVlastni);
    p("DPH").SetAsFloat(r.DPH);
    text("Stredisko", r.Stredisko);
    text("Vykon", r.Vykon);
    text("Zakazka", r.Zakazka);
    text("Poznamka", r.Poznamka);
    if (r.Zmeneno > 0)
        p("Zmeneno").SetAsDateTime(TDateTime(r.Zmeneno).toQDateTime());
    else
        p("Zmeneno").Clear();
    text("Vyber", QString());
    p("Uhrada").SetAsBoolean(false);
    // The old designation goes along so that the distribution can add it to its notes.
    p("PuvDokl").SetAsString(m_z(QStringLiteral("Doklad1")).AsString());
    q.ExecSQL();
}

bool TImportDeniku::Spust(TImportSouhrn &souhrn, const TKelmProgress &progress, QString &pracovniTabulka) {
    TCileDeniku const &c = m_cile;
    // Must stay before the batch begins, and before any row is numbered.
    NactiRady();
    TDavka davka;
    // A statement's header reads its items when it is written, and the chart is read while
    // accounts are written: those stay shared.
    if (!davka.Zacni({&c.Denik, &c.Pokladna, &c.IntDokl, &c.Banka, &c.BankaP, &c.Pz, &c.Meny, &c.Rozvrh},
                     {&c.Banka, &c.BankaP, &c.Rozvrh}))
        return false;
    // TypUctuAPR searches the chart, which needs it open.
    if (!c.Rozvrh.Active())
        c.Rozvrh.Open();
    // Created after the batch and so destroyed before it: the link returns while the batch object
    // still exists. The early return above leaves the link untouched.
    const TBezVazbyPolozek bezVazby(c.BankaP);
    m_prefixy = NactiPrefixy(c.SlozkaUtils);
    m_druhy = Kurzor(c.Druhy);
    m_adresy = Kurzor(c.Adresy);
    WriteLog(QStringLiteral("Import peněžního deníku"));
    // The columns are asked for before the work table is created and before the first row is read.
    // The names hold Czech letters outside Latin-1, hence fromUtf8 and not QLatin1String.
    for (const char *nazev : {"Datum",  "Doklad1",   "Doklad2", "Symboly", "PárZn",    "Text",    "Druh",
                              "Firma",  "Středisko", "Výkon",   "Zakázka", "Pozn",     "ÚčetMD",  "ÚčetD",
                              "Celkem", "DatumDPH",  "DPHz",    "DPHs",    "Kdo_Edit", "Kdy_Edit"})
        Povinne(m_data, QString::fromUtf8(nazev));
    // A work table of an earlier run is of no use to this one.
    if (!pracovniTabulka.isEmpty())
        QFile::remove(pracovniTabulka);
    const QString slozka = GetWrkDir();
    QDir().mkpath(slozka);
    // The path goes back to the caller, who hands it to ImportRozuctovani; the table therefore
    // outlives this run and is removed at the start of the next one given the same path.
    pracovniTabulka = TempFileNameIn(slozka, QStringLiteral(".DB"));
    VytvorPracovniTabulku(pracovniTabulka);

    const TKelmField &doklad1 = Povinne(m_data, QStringLiteral("Doklad1"));
    // The totals are references into the caller's summary, so they stay current even when the run
    // is cancelled or ends early.
    int &preneseno = souhrn.Preneseno, &nepreneseno = souhrn.Nepreneseno, &chyb = souhrn.Chyb;
    const int pocet = m_data.GetRecordCount();
    const int krok = KrokDavky(m_data);
    int poradi = 0;
    for (m_data.First(); !m_data.Eof(); m_data.Next()) {
        // Between two records: nothing of the table is being written here.
        if (progress && m_data.RecNo() % krok == 0 && !progress(m_data.RecNo(), pocet, m_data.FileName()))
            return false;
        // Counts source rows, including those left out below, so a bank key made from it is not
        // repeated within the run.
        ++poradi;
        // A failure costs one row only: it is counted and logged and the loop goes on.
        try {
            // Created anew for each row, so nothing of the previous one can remain in a field that
            // is set only under a condition.
            TRadekDeniku r;
            QString stareCislo;
            if (!c.L.RozdelOznaceniDokladu(doklad1.AsTrimmedString(), r.Rada, stareCislo) ||
                r.Rada.isEmpty() || !m_rady.contains(r.Rada)) {
                WriteLog(QStringLiteral("Doklad %1 nemá v dokladových řadách odpovídající řadu.")
                             .arg(doklad1.AsTrimmedString()));
                // An unknown series is a row not transferred but not an error; an exception below
                // raises both counts.
                ++nepreneseno;
                continue;
            }
            // A further row of one old document in an agenda other than the bank: the old number
            // it looks its receivable up by gets a letter of its own, the first "-b".
            stareCislo = Ctyri(stareCislo);
            // The tab keeps series and number apart: without it "F" with "10001" and "F1" with
            // "0001" would give the same key.
            const QString klicStareho = r.Rada + u'\t' + stareCislo;
            QString stareCisloRadku = stareCislo;
            if (m_rady.value(r.Rada).Agenda != u"B" && m_stareDoklady.contains(klicStareho)) {
                m_pismeno = IncAlphaNumCode(m_pismeno);
                stareCisloRadku += u'-' + m_pismeno;
            }
            Normalizuj(r, stareCisloRadku);
            // Set after Normalizuj, which resets the key to 0, and before both writes, which store
            // it.
            if (r.Agenda == u"B")
                r.Klic = poradi;
            // With no unit open the documents are left out, while the work row is still written
            // and the row counts as transferred.
            if (c.FirmaOtevrena)
                ZapisDokladAgendy(r, stareCisloRadku);
            ZapisPracovniRadek(r, poradi);
            // The number is used up only after both writes passed; a row that throws leaves it to
            // the next row of the series.
            m_nejvyssi[r.Rada] = r.Cislo.toInt();
            // The key is the old number without the letter, so a third row of the same document is
            // recognised too.
            m_stareDoklady.insert(klicStareho);
            ++preneseno;
        } catch (const std::exception &e) {
            ++chyb;
            ++nepreneseno;
            WriteLog(QStringLiteral("%1 %2\r\n  chyba: %3")
                         .arg(doklad1.AsString(), m_data.Find(QStringLiteral("Text"))->AsTrimmedString(),
                              MessageOf(e)));
        }
    }
    WriteLog(SouhrnImportu(preneseno, chyb, nepreneseno));
    return true;
}

} // namespace

bool ImportPenDeniku(TKelmData &data, int verze, TImportSouhrn &souhrn, const TKelmProgress &progress,
                     const TCileDeniku &cile, QString &pracovniTabulka) {
    TImportDeniku import(data, verze, cile);
    return import.Spust(souhrn, progress, pracovniTabulka);
}

bool ImportRozuctovani(TKelmData &data, TImportSouhrn &souhrn, const TKelmProgress &progress,
                       const TCileDeniku &cile, const QString &pracovniTabulka) {
    TFTable &denik = cile.Denik;
    TDavka davka;
    if (!davka.Zacni({&denik}))
        return false;
    WriteLog(QStringLiteral("Import rozúčtování"));
    const TKelmField &stredisko = Povinne(data, QStringLiteral("Středisko"));
    const TKelmField &vykon = Povinne(data, QStringLiteral("Výkon"));
    const TKelmField &zakazka = Povinne(data, QStringLiteral("Zakázka"));
    const TKelmField &pozn = Povinne(data, QStringLiteral("Pozn"));
    const TKelmField &ucetMD = Povinne(data, QStringLiteral("ÚčetMD"));
    const TKelmField &ucetD = Povinne(data, QStringLiteral("ÚčetD"));
    const TKelmField &castka = Povinne(data, QStringLiteral("Částka"));
    const TKelmField &kdyPor = Povinne(data, QStringLiteral("Kdy_poř"));
    const TKelmField &poradiS = Povinne(data, QStringLiteral("Pořadí"));
    // The rows of the money journal imported just before; without them nothing matches.
    TQuery radek;
    // With no work table no query is built, and each distribution record is then reported below as
    // having no journal row.
    const bool sPracovni = !pracovniTabulka.isEmpty() && QFileInfo::exists(pracovniTabulka);
    if (sPracovni)
        radek.SQL().SetText(QStringLiteral("SELECT * FROM ") + StrToSQL(pracovniTabulka) +
                            QStringLiteral(" WHERE KdyPorS = :KdyPorS AND PoradiS = :PoradiS"));
    const bool podvojne = IsPodvojneUcetnictvi(cile.TypOrganizace);
    const bool jednoduche = IsJednoducheUcetnictvi(cile.TypOrganizace);
    int &preneseno = souhrn.Preneseno, &nepreneseno = souhrn.Nepreneseno, &chyb = souhrn.Chyb;
    const int pocet = data.GetRecordCount();
    const int krok = KrokDavky(data);
    for (data.First(); !data.Eof(); data.Next()) {
        if (progress && data.RecNo() % krok == 0 && !progress(data.RecNo(), pocet, data.FileName()))
            return false;
        try {
            const TRozpracovany rozpracovany(denik);
            bool nalezen = false;
            if (sPracovni) {
                // The query is closed before the new keys are set, as it has to run again for each
                // record.
                radek.Close();
                radek.ParamByName(QStringLiteral("KdyPorS")).SetAsFloat(kdyPor.AsFloat());
                radek.ParamByName(QStringLiteral("PoradiS")).SetAsFloat(poradiS.AsFloat());
                radek.Open();
                // When several work rows share the two keys, the first one returned is used.
                nalezen = !radek.Eof();
            }
            if (!nalezen) {
                ++chyb;
                ++nepreneseno;
                WriteLog(QStringLiteral("Rozúčtování %1/%2 nemá odpovídající řádek peněžního deníku.")
                             .arg(kdyPor.AsString(), poradiS.AsString()));
                continue;
            }
            const QString agenda = radek.FieldByName(QStringLiteral("Agenda"))->AsString();
            // Double-entry accounting takes the rows of each agenda, simple accounting those
            // outside PZ, and another type of organisation none.
            if (cile.FirmaOtevrena && (podvojne || (jednoduche && agenda != u"PZ"))) {
                denik.Append();
                // What the distribution shares with its document is copied from the work row. The
                // accounts, centres, amount, note and pairing symbol are not in this list, because
                // they are set one by one below.
                for (const char *nazev :
                     {"DoklRada", "DoklCislo", "Doklad", "Klic", "Poradi", "DoklSRada", "DoklSCislo",
                      "DokladS", "KdyUcPripad", "Agenda", "TypDokladuS", "VarSym", "Text", "Druh", "Sloupec",
                      "SmerPlatby", "Firma", "Zmeneno", "Vyber"})
                    denik.FieldByName(QLatin1String(nazev))
                        ->SetAsVariant(radek.FieldByName(QLatin1String(nazev))->AsVariant());
                const QString dokladS = radek.FieldByName(QStringLiteral("DokladS"))->AsString();
                // The work row's own ParZnak is not used: the symbol is the related document, or
                // the document itself when there is none.
                NastavText(denik.FieldByName(QStringLiteral("ParZnak")),
                           dokladS.trimmed().isEmpty()
                               ? radek.FieldByName(QStringLiteral("Doklad"))->AsString()
                               : dokladS);
                NastavText(denik.FieldByName(QStringLiteral("UcetMD")), ucetMD.AsTrimmedString());
                NastavText(denik.FieldByName(QStringLiteral("UcetD")), ucetD.AsTrimmedString());
                NastavText(denik.FieldByName(QStringLiteral("Stredisko")), stredisko.AsTrimmedString());
                NastavText(denik.FieldByName(QStringLiteral("Vykon")), vykon.AsTrimmedString());
                NastavText(denik.FieldByName(QStringLiteral("Zakazka")), zakazka.AsTrimmedString());
                // The distributed part and not the total of the document: a row of 1000 split into
                // 600 and 400 gives two journal rows with these amounts. The VAT is zero in each
                // of them.
                denik.FieldByName(QStringLiteral("Celkem"))->SetAsFloat(castka.AsFloat());
                denik.FieldByName(QStringLiteral("DPH"))->SetAsFloat(0);
                // Composed as in Normalizuj, but from the note of the distribution and the old
                // designation kept in PuvDokl.
                NastavText(denik.FieldByName(QStringLiteral("Poznamka")),
                           pozn.AsTrimmedString() + u'(' +
                               radek.FieldByName(QStringLiteral("PuvDokl"))->AsString().trimmed() + u')');
                denik.FieldByName(QStringLiteral("Uhrada"))->SetAsBoolean(false);
                ZapisAOznac(denik);
            }
            // Counted also when the unit does not take the row.
            ++preneseno;
        } catch (const std::exception &e) {
            ++chyb;
            ++nepreneseno;
            WriteLog(QStringLiteral("%1/%2\r\n  chyba: %3")
                         .arg(kdyPor.AsString(), poradiS.AsString(), MessageOf(e)));
        }
    }
    WriteLog(SouhrnImportu(preneseno, chyb, nepreneseno));
    return true;
}
