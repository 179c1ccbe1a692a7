// The cash desk record of dmC (taPokladna, CPOKL.DB): its table, calculated fields, the values
// offered for its fields, the wiring of its field rules and the move of its items when a saved
// document changed its designation.

#include "accounting/CashRecordValues.h"
#include "accounting/CashTable.h"
#include "accounting/CashWindow.h"
#include "accounting/DmC.h"
#include "accounting/Logging.h"
#include "lib/Cleanup.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/NumberUtils.h"
#include "platform/core/Application.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TNumericFields.h"
#include "registers/CalcFieldHelpers.h"
#include "registers/DmL.h"
#include "registers/RecordCheckSteps.h"
#include "registers/RegisterChecks.h"
#include "registers/RegisterServices.h"
#include "system/DmG.h"
#include "system/GenUtils.h"
#include "system/GlobalLookups.h"

// ---- values of the registers ------------------------------------------------------------------

TField *Pole(TDataSet *dataSet, const char *name) {
    return dataSet->Fields().FieldByLatin1(name);
}

// An empty date counts as 0 days, so callers test for a missing date by comparing with 0 and need
// no IsNull of their own.
double DnyPole(const TField *field) {
    return field->IsNull() ? 0 : double(field->AsDateTime());
}

QVariant HodnotaRegistru(TTable *table, const char *keyField, const QVariant &value,
                         const char *resultField) {
    // A list key has no single text form, so it is judged by its element count. A list holding two
    // empty strings therefore still goes to the look-up, and callers with such keys must test the
    // parts themselves, as PokladnaCalcFields does with DoklSRada.
    const bool prazdny =
        value.typeId() == QMetaType::QVariantList ? value.toList().isEmpty() : value.toString().isEmpty();
    if (!table || prazdny)
        return {};
    // A failed open or look-up ends as a logged warning and an invalid QVariant. Calculated fields
    // call this for each row they compute, and an exception from here would stop the whole
    // calculation instead of leaving one field blank.
    try {
        if (!table->Active())
            table->Open();
        return LookupEx(table, QLatin1String(keyField), value, QLatin1String(resultField), QVariant(), true,
                        true);
    } catch (const std::exception &e) {
        qCWarning(lcAccounting).noquote()
            << resultField << "of" << value.toString() << "in" << table->TableName() << ":" << MessageOf(e);
        return {};
    }
}

namespace {

// What SazbyDPHKDatu and MenaRady found while a TPametSazebAMen lives, each with the rows'
// version of its table as it was after the look-up.
struct TPametSazebAMenStav {
    // A kept value is good only while verze equals the current version of its table's rows; there
    // is no other expiry.
    template <class T> struct Hodnota {
        quint64 verze = 0;
        T hodnota;
    };
    // Counts the living TPametSazebAMen objects, so scopes may nest. At 0 nothing is read from the
    // hashes or added to them.
    int hloubka = 0;
    QHash<double, Hodnota<TSazbyDPH>> sazby;
    QHash<QString, Hodnota<QString>> meny;
};

// The state belongs to the application, so every scope and every look-up below shares the same two
// hashes and the same depth.
TPametSazebAMenStav &PametSazebAMen() {
    return CurrentApplication().State<TPametSazebAMenStav>();
}

// The value kept under the key while the table's rows are as they were; else found by najdi and
// kept (when the table can tell its version).
template <class K, class T, class Najdi>
T ZPameti(QHash<K, TPametSazebAMenStav::Hodnota<T>> &pamet, const K &klic, TTable *tabulka, Najdi najdi) {
    // Outside a scope, or without a table whose version could be watched, each call looks the
    // value up afresh and keeps nothing.
    if (PametSazebAMen().hloubka == 0 || !tabulka)
        return najdi();
    const quint64 verze = tabulka->RowsVersion();
    // Version 0 means that the table can't tell its version, so a kept value could not be proved
    // current and is not used.
    if (verze != 0) {
        const auto it = pamet.constFind(klic);
        if (it != pamet.cend() && it->verze == verze)
            return it->hodnota;
    }
    // The version is read again after najdi because the look-up may itself open the table and so
    // change it. If it was 0 before and 5 afterwards, the value is kept under 5 and the next call
    // finds it; kept under the earlier number it would never match.
    T hodnota = najdi();
    if (const quint64 po = tabulka->RowsVersion(); po != 0)
        pamet.insert(klic, {po, hodnota});
    return hodnota;
}

} // namespace

// Opens a stretch in which rates and series currencies are remembered. It pays off around work
// that computes many rows, where the same dates and series keep coming back.
TPametSazebAMen::TPametSazebAMen() {
    ++PametSazebAMen().hloubka;
}

TPametSazebAMen::~TPametSazebAMen() {
    TPametSazebAMenStav &stav = PametSazebAMen();
    // Only the outermost scope empties the hashes. An inner scope that ends leaves the values to
    // the one still living around it.
    if (--stav.hloubka == 0) {
        stav.sazby.clear();
        stav.meny.clear();
    }
}

QString MenaRady(const QString &rada) {
    TdmL *l = dmL();
    if (!l)
        return QString();
    // An empty result is kept like any other, so a series without a currency is also looked up
    // just once per version of taDoklRady.
    return ZPameti(PametSazebAMen().meny, rada, l->taDoklRady,
                   [&] { return HodnotaRegistru(l->taDoklRady, "Rada", rada, "Mena").toString(); });
}

QString DomaciMena() {
    TdmL *l = dmL();
    // taFirma is not opened here, unlike the tables that go through HodnotaRegistru. While it is
    // closed or has no row the home currency is an empty string.
    if (!l || !l->taFirma->Active() || l->taFirma->IsEmpty())
        return {};
    return l->taFirma->FieldByName(QStringLiteral("Mena"))->AsString();
}

void KurzMeny(const QString &mena, double &kurz, int &mnozstvi) {
    // Both results are set before anything can fail, so every early return leaves the caller a
    // usable pair of 1 and 1.
    kurz = 1;
    mnozstvi = 1;
    TdmL *l = dmL();
    if (!l)
        return;
    // Two result fields joined by a semicolon come back as a list of two values. Anything else
    // means that the currency was not found, and the pair stays 1 and 1.
    const QVariant radek = HodnotaRegistru(l->taMeny, "Mena", mena, "Kurz;Mnozstvi");
    const QVariantList hodnoty = radek.toList();
    if (hodnoty.size() != 2)
        return;
    // An empty rate or quantity of a found currency counts as 1, never as 0.
    if (hodnoty[0].isValid())
        kurz = hodnoty[0].toDouble();
    // Rate and quantity are judged separately: a currency with rate 25.5 and an empty quantity
    // gives 25.5 for 1 unit. The quantity is cut to a whole number.
    if (hodnoty[1].isValid())
        mnozstvi = int(hodnoty[1].toDouble());
}

TSazbyDPH SazbyDPHKDatu(TDateTime datum) {
    TdmG *g = GlobalDataModule();
    // The key is the exact date value, so the same day with a different time of day is a separate
    // entry. Without the global module there is no table to watch and the rates are fetched on
    // each call.
    return ZPameti(PametSazebAMen().sazby, datum.value(), g ? g->taDph : nullptr, [&] {
        TSazbyDPH sazby;
        GetSazbyDPH(datum, sazby.Zakladni, sazby.Snizena, sazby.OznZakladni, sazby.OznSnizena,
                    sazby.OznNulova);
        return sazby;
    });
}

// Spreads one amount over the receipt, expense and opening state fields. For 100 and an ordinary
// kind, P gives receipt 100 and expense 0, and V gives receipt 0 and expense 100. For the opening
// kind the amount goes to CaCastkaPS with a sign: 100 for P, -100 for V.
void CastkyPrijmuAVydeje(TDataSet *d, double castka, bool druhPS) {
    const QString smer = Pole(d, "SmerPlatby")->AsString();
    const auto set = [d](const char *name, double value) { Pole(d, name)->SetAsFloat(value); };
    if (!druhPS) {
        if (smer == u"P") {
            set("CaCastkaPrijem", castka);
            set("CaCastkaVydej", 0.0);
        } else if (smer == u"V") {
            set("CaCastkaPrijem", 0.0);
            set("CaCastkaVydej", castka);
        } else {
            set("CaCastkaVydej", 0.0);
        }
    } else if (smer == u"P") {
        set("CaCastkaPS", castka);
    } else if (smer == u"V") {
        set("CaCastkaPS", -castka);
    } else {
        set("CaCastkaVydej", 0.0);
    }
}

void NazvyUctovani(TDataSet *d) {
    const auto set = [d](const char *name, const QVariant &value) { Pole(d, name)->SetAsVariant(value); };
    set("CaZpusUctNazev", NazevZpusobuUctovani(Pole(d, "ZpusobUctovani")->AsString()));
    // A code other than A, R or N, the empty one included, gives an empty name.
    const QString uctovano = Pole(d, "Uctovano")->AsString();
    set("CaUctovanoNazev", uctovano == u"A"   ? QStringLiteral("Ano")
                           : uctovano == u"R" ? QStringLiteral("Ručně")
                           : uctovano == u"N" ? QStringLiteral("Ne")
                                              : QString());
}

void SazbyDPHDoPoli(TDataSet *d) {
    const auto set = [d](const char *name, const QVariant &value) { Pole(d, name)->SetAsVariant(value); };
    // All five values come from one call, so rates and their marks always belong to the same date.
    const TSazbyDPH sazby = SazbyDPHKDatu(Pole(d, "DatumDPH")->AsDateTime());
    set("CaSazbaDPHz", sazby.Zakladni);
    set("CaSazbaDPHs", sazby.Snizena);
    set("CaOznDPHz", sazby.OznZakladni);
    set("CaOznDPHs", sazby.OznSnizena);
    set("CaOznDPH0", sazby.OznNulova);
}

// Serves callers that need both halves. PokladnaCalcFields calls NazvyUctovani alone, because
// SpocitejPoleDPH has already filled the rates there.
void NazvyUctovaniASazbyDPH(TDataSet *d) {
    NazvyUctovani(d);
    SazbyDPHDoPoli(d);
}

// ---- the table --------------------------------------------------------------------------------

TTabulkaPokladny::TTabulkaPokladny(TdmC *dm) : TFTable(dm), m_dm(dm) {}

void TTabulkaPokladny::InternalPost(TRecordBuffer &record, bool inserting) {
    // The plain table write is handed over as a step, so UlozPokladnu decides what surrounds it.
    // The lambda holds references to the arguments of this call and must not be kept after it
    // returns.
    UlozPokladnu(inserting, [&] { TFTable::InternalPost(record, inserting); });
}

void TTabulkaPokladny::InternalDelete() {
    // As with the write, the plain delete is a step that SmazPokladnu places among its own.
    SmazPokladnu([&] { TFTable::InternalDelete(); });
}

// Returns the table it was given, so a table can be created, named and assigned in one expression.
TFTable *PojmenujTabulku(TFTable *table, const QString &name, const QString &database, const QString &file) {
    table->setObjectName(name);
    table->SetDatabaseName(database);
    table->SetTableName(file);
    return table;
}

void TTabulkaPokladny::InstalujPravidlaPokladny() {
    // The module's own handlers (the row before edit) run first.
    const TDataSetNotifyEvent edit = m_dm->taPokladna->BeforeEdit;
    // The previous handler is copied into the lambda before the event is overwritten; reading the
    // event from inside would call the lambda itself again.
    m_dm->taPokladna->BeforeEdit = [this, edit](TDataSet *dataSet) {
        if (edit)
            edit(dataSet);
        // Remembers the designation under which the items are stored before the user can change
        // it. PresunPolozkyPokladny compares the record with this pair to see whether the items
        // must follow.
        m_polozkyRada = Pole(dataSet, "DoklRada")->AsString();
        m_polozkyCislo = Pole(dataSet, "DoklCislo")->AsString();
    };
    const TDataSetNotifyEvent novy = m_dm->taPokladna->OnNewRecord;
    m_dm->taPokladna->OnNewRecord = [this, novy](TDataSet *dataSet) {
        if (novy)
            novy(dataSet);
        // A new record has no earlier designation, and the pair left from the last edited record
        // must not be taken for its own.
        m_polozkyRada.clear();
        m_polozkyCislo.clear();
    };
    m_dm->taPokladna->OnCalcFields = [this](TDataSet *dataSet) { PokladnaCalcFields(dataSet); };
}

TdmC::TPoleDPHPlatby TdmC::TPoleDPHPlatby::Z(TDataSet *dataSet) {
    // The order matters: every entry is a TField pointer, so the compiler would not notice two of
    // them being swapped.
    return {Pole(dataSet, "DatumDPH"), Pole(dataSet, "TypDPH"), Pole(dataSet, "ZpracovatDPH"),
            Pole(dataSet, "ZaklDPHz"), Pole(dataSet, "DPHz"),   Pole(dataSet, "ZaklDPHs"),
            Pole(dataSet, "DPHs"),     Pole(dataSet, "BezDane")};
}

// Runs krok with taPZ standing on the given document, then puts the table back where it was. If
// the document is not found, krok is not called and the caller gets no signal of it.
void TdmC::NaPZ(const QString &doklSRada, const QString &doklSCislo, const std::function<void()> &krok) {
    // The former value is saved rather than assumed to be true, so a call made while the questions
    // are already off does not turn them on.
    const bool dotazy = DotazyPoli;
    DotazyPoli = false;
    TLocateExParams p;
    p.DropFilter = p.DropMasterSource = p.DisableControls = p.RestorePosition = true;
    // Set up before the search so that the flag and taPZ are restored in every case: found, not
    // found, or an exception thrown by krok. It must stay below p, which it uses while being
    // destroyed.
    const TScopeCleanup zpet([&] {
        DotazyPoli = dotazy;
        LocateExEnd(taPZ, p);
    });
    if (LocateExStart(taPZ, QStringLiteral("DoklSRada;DoklSCislo"), QVariantList{doklSRada, doklSCislo}, p))
        krok();
}

QString TTabulkaPokladny::TitulekPokladny() const {
    TdmL *l = dmL();
    return (l ? l->Texty() : TextyVariantyPro(QString())).Pokladna;
}

// The calculated fields have to be added first, because the code further down already asks for one
// of them, CaCelkemV, by name. The field rules are hung on afterwards.
void TTabulkaPokladny::PripravPolePokladny() {
    TFTable *t = m_dm->taPokladna;
    for (const char *name : {"CaNazevDruhu", "CaNazevSloupce"})
        AddCalcField(t, ftString, QLatin1String(name), 30);
    AddCalcField(t, ftString, QStringLiteral("CaMena"), 3);
    AddCalcField(t, ftString, QStringLiteral("CaFirmaNazev"), 50);
    AddCalcField(t, ftString, QStringLiteral("CaSmerPlatbyNazev"), 22);
    for (const char *name : {"CaCelkemV", "CaCastkaPrijem", "CaCastkaVydej", "CaCastkaPS", "CaCastkaZn",
                             "CaCastkaVlastniZn", "CaSazbaDPHz", "CaSazbaDPHs"})
        AddCalcField(t, ftFloat, QLatin1String(name), 0);
    AddCalcField(t, ftInteger, QStringLiteral("CaKurzMn"), 0);
    AddCalcField(t, ftString, QStringLiteral("CaZpusUctNazev"), 12);
    AddCalcField(t, ftString, QStringLiteral("CaUctovanoNazev"), 15);
    AddCalcField(t, ftString, QStringLiteral("CaKurzMnTxt"), 8);
    AddCalcField(t, ftString, QStringLiteral("CaKurzTxt"), 10);
    for (const char *name : {"CaOznDPHz", "CaOznDPHs", "CaOznDPH0"})
        AddCalcField(t, ftString, QLatin1String(name), 6);
    AddCalcField(t, ftString, QStringLiteral("CaNazevTypuDPH"), 20);
    for (const char *name :
         {"Castka", "CastkaVlastni", "ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane", "CaCelkemV"})
        if (auto *amount = qobject_cast<TNumericField *>(Pole(t, name)))
            amount->SetDisplayFormat(QStringLiteral("#0.00"));

    const auto change = [t](const char *name, void (TTabulkaPokladny::*rule)(), TTabulkaPokladny *dm) {
        Pole(t, name)->OnChange = [dm, rule](TField *) { (dm->*rule)(); };
    };
    change("Doklad", &TTabulkaPokladny::PokladnaDokladChange, this);
    change("DokladS", &TTabulkaPokladny::PokladnaDokladSChange, this);
    change("VarSym", &TTabulkaPokladny::PokladnaVarSymChange, this);
    change("Druh", &TTabulkaPokladny::PokladnaDruhChange, this);
    change("Firma", &TTabulkaPokladny::PokladnaFirmaChange, this);
    // The amount in own currency depends on all three fields, so a change of any of them runs the
    // same rule.
    for (const char *name : {"Castka", "Kurz", "KurzMn"})
        change(name, &TTabulkaPokladny::PokladnaForCastkaVlastniChange, this);
    change("CastkaVlastni", &TTabulkaPokladny::PokladnaCastkaVlastniChange, this);
    change("DatumDPH", &TTabulkaPokladny::PokladnaDatumChange, this);
    // The flag tells the shared rule which pair changed: true for ZaklDPHz, false for ZaklDPHs.
    Pole(t, "ZaklDPHz")->OnChange = [this](TField *) { PokladnaZaklDPHChange(true); };
    Pole(t, "ZaklDPHs")->OnChange = [this](TField *) { PokladnaZaklDPHChange(false); };
    // The date of the accounting case follows the date of issue, and clearing one clears the
    // other. A later change of KdyUcPripad alone is not carried back.
    Pole(t, "KdyVystaveno")->OnChange = [this](TField *) {
        TField *vystaveno = Pole(m_dm->taPokladna, "KdyVystaveno");
        if (DnyPole(vystaveno) != 0)
            Pole(m_dm->taPokladna, "KdyUcPripad")->SetAsDateTime(vystaveno->AsDateTime());
        else
            Pole(m_dm->taPokladna, "KdyUcPripad")->Clear();
    };
    Pole(t, "FirmaPSC")->OnChange = [this](TField *psc) {
        // Clearing the postal code keeps the town already entered; only a filled code replaces it.
        if (psc->AsString().isEmpty())
            return;
        TField *misto = Pole(m_dm->taPokladna, "FirmaMisto");
        QVariant value;
        // The town is taken from the same place that offers default values, so typing the code and
        // asking for the default give the same result.
        VychoziHodnotaPokladny(misto, value);
        misto->SetAsVariant(value);
    };
    // These fields run the record's checks as soon as a value is entered, with the field passed
    // along so that the checks can be narrowed to it.
    for (const char *name : {"Doklad", "VarSym", "Druh", "ZpusobUctovani", "Sloupec", "UcetMD", "UcetD"})
        Pole(t, name)->OnValidate = [this](TField *field) {
            OverZadanePole(
                field, [this](TField *f) { ProvedKontrolyPokladny(f); }, TitulekPokladny());
        };
    for (const char *name :
         {"DatumDPH", "TypDPH", "ZpracovatDPH", "ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane"})
        Pole(t, name)->OnValidate = [this](TField *field) { PokladnaDPHValidate(field); };
}

// ---- calculated fields ------------------------------------------------------------------------

void TTabulkaPokladny::PokladnaCalcFields(TDataSet *d) {
    TdmL *l = dmL();
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    const auto castka = [d](const char *name) { return Pole(d, name)->AsFloat(); };
    const auto set = [d](const char *name, const QVariant &value) { Pole(d, name)->SetAsVariant(value); };

    const QString druh = text("Druh");
    // The currency comes from the document series, not from the record, and is used again below
    // for the rate's name and for the comparison with the paid document.
    const QString mena = MenaRady(text("DoklRada"));
    set("CaNazevDruhu", l ? HodnotaRegistru(l->taDruhy, "Druh", druh, "Nazev").toString() : QString());
    set("CaFirmaNazev", SpojText(text("FirmaNazev"), text("FirmaJmeno"), text("FirmaMisto")));
    set("CaMena", mena);
    // Also fills the VAT rates and their marks, which is why only NazvyUctovani is called later
    // on.
    SpocitejPoleDPH(d);

    const QString smer = text("SmerPlatby");
    // The word for a composite document is only a prefix: with P the result is " souhrnný - příjem
    // ". Without a known direction the whole text is dropped, the prefix included.
    QString smerNazev = Pole(d, "SlozenyDokl")->AsBoolean() ? QStringLiteral("souhrnný") : QString();
    if (smer == u"P")
        smerNazev = u' ' + smerNazev + QStringLiteral(" - příjem ");
    else if (smer == u"V")
        smerNazev = u' ' + smerNazev + QStringLiteral(" - výdej ");
    else
        smerNazev.clear();
    set("CaSmerPlatbyNazev", smerNazev);
    set("CaNazevSloupce",
        l ? HodnotaRegistru(l->taSloupce, "Sloupec", text("Sloupec"), "Nazev").toString() : QString());

    // The series totals: receipts and expenses, or the opening state for the opening kind.
    const double kolik = castka("Castka");
    CastkyPrijmuAVydeje(d, kolik, l && l->JeDruhPS(druh));

    // A quantity of 0 is shown and passed on as 1, in line with the defaults of KurzMeny.
    const int kurzMn = Pole(d, "KurzMn")->AsInteger() == 0 ? 1 : Pole(d, "KurzMn")->AsInteger();
    set("CaKurzMn", kurzMn);
    NazvyUctovani(d);
    set("CaKurzMnTxt", CisloSplatkyText(kurzMn));
    set("CaKurzTxt", l ? l->NazevKurzuMeny(mena) : QString());

    // How the amount counts on the paid document: signed by the directions, in its currency only.
    double znamenko = 0, faktorMeny = 0;
    const QVariant zz =
        HodnotaRegistru(m_dm->taPZZ, "DoklSRada;DoklSCislo",
                        QVariantList{text("DoklSRada"), text("DoklSCislo")}, "SmerPlatby;Mena");
    if (const QVariantList pzz = zz.toList(); pzz.size() == 2 && !text("DoklSRada").isEmpty()) {
        // The sign is 1 when payment and document have the same direction, otherwise -1. An
        // expense of 100 on a document with direction P gives -100. If the currencies differ,
        // CaCastkaZn becomes 0, while CaCastkaVlastniZn keeps its signed value because it is in
        // own currency.
        znamenko = pzz[0].toString() == smer ? 1 : -1;
        faktorMeny = pzz[1].toString() == mena ? znamenko : 0;
    }
    set("CaCastkaVlastniZn", castka("CastkaVlastni") * znamenko);
    set("CaCastkaZn", kolik * faktorMeny);
}

void SpocitejPoleDPH(TDataSet *d) {
    const auto set = [d](const char *name, const QVariant &value) { Pole(d, name)->SetAsVariant(value); };
    // Tells an empty breakdown from one that adds up to zero: with all five fields null the total
    // stays null, while a single entered 0 gives 0. A base of 100 with tax 21 gives 121.
    bool vyplneno = false;
    double celkem = 0;
    for (const char *name : {"DPHz", "ZaklDPHz", "ZaklDPHs", "DPHs", "BezDane"}) {
        vyplneno = vyplneno || !Pole(d, name)->IsNull();
        celkem += Pole(d, name)->AsFloat();
    }
    set("CaCelkemV", vyplneno ? QVariant(double(RoundEx(-2, celkem))) : QVariant());
    SazbyDPHDoPoli(d);
    // The name of the VAT type is cut to 20 characters, the size with which CaNazevTypuDPH is
    // added to the table.
    TdmL *l = dmL();
    set("CaNazevTypuDPH",
        l ? HodnotaRegistru(l->taSDph, "TypDPH", Pole(d, "TypDPH")->AsString(), "Nazev").toString().left(20)
          : QString());
}

// ---- values offered for a field ---------------------------------------------------------------

void TTabulkaPokladny::VychoziHodnotaPokladny(TField *field, QVariant &value) {
    // Callers may pass a field of the items table as well; it is answered by the items' own rules,
    // and nothing below applies to it.
    if (field->DataSet() == m_dm->taPokladnaSD) {
        VychoziHodnotaPolozkyPokladny(field, value);
        return;
    }
    TdmL *l = dmL();
    // Without an open company the caller's value is left exactly as it came in.
    if (!l || !TdmL::JeFirmaOtevrena())
        return;
    TDataSet *d = m_dm->taPokladna;
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    const QString name = field->FieldName();
    const QString druh = text("Druh");
    const auto zDruhu = [&](const char *result) {
        return HodnotaRegistru(l->taDruhy, "Druh", druh, result).toString();
    };
    // The field's present value is the starting point, so a field without a rule, or one whose
    // condition fails, is offered what it already holds.
    value = field->Value();
    // Accounts are compared by their first three characters: 314100 matches an advance account set
    // as 314. If neither side is an advance account, the mark offered is the paid document's
    // DokladS.
    if (name == u"ParZnak") {
        // An advance's pairing mark is the user's; an empty account is no advance account.
        const auto zalohovy = [&](const char *ucet) {
            const QString su = text(ucet).left(3);
            if (su.isEmpty())
                return false;
            for (const char *zaloha : {"UcetZalohyPrijate", "UcetZalohyPoskytnute"})
                if (l->taFirma->Active() &&
                    l->taFirma->FieldByName(QLatin1String(zaloha))->AsString().left(3) == su)
                    return true;
            return false;
        };
        if (!zalohovy("UcetMD") && !zalohovy("UcetD"))
            value = text("DokladS");
    } else if (name == u"Kurz" || name == u"KurzMn") {
        double kurz = 1;
        int mnozstvi = 1;
        // Rate and quantity are found together even though one is asked for, so both offers come
        // from the same row of the currency table.
        KurzMeny(MenaRady(text("DoklRada")), kurz, mnozstvi);
        value = name == u"Kurz" ? QVariant(kurz) : QVariant(mnozstvi);
    } else if (name == u"Text") {
        value = zDruhu("Nazev");
    } else if (name == u"FirmaMisto") {
        QString misto;
        GetObecNazev(text("FirmaPSC"), misto);
        value = misto;
    } else if (name == u"DatumDPH") {
        // A VAT date is offered only to a VAT payer, for a kind that has a VAT type, and when no
        // paid document is entered.
        if (JePlatceDPH() && !zDruhu("TypDPH").isEmpty() && text("DokladS").isEmpty())
            value = Pole(d, "KdyUcPripad")->Value();
    } else if (name == u"KdyUcPripad") {
        value = Pole(d, "KdyVystaveno")->Value();
    } else if (name == u"TypDPH") {
        // Without a VAT date the type is offered as empty, which clears a type left over from
        // before.
        value = DnyPole(Pole(d, "DatumDPH")) > 0 ? QVariant(zDruhu("TypDPH")) : QVariant();
    } else if (name == u"DPHz" || name == u"DPHs") {
        const bool zakladni = name == u"DPHz";
        // A zero base offers no new tax, so the tax already entered stays.
        const double zaklad = Pole(d, zakladni ? "ZaklDPHz" : "ZaklDPHs")->AsFloat();
        if (zaklad != 0)
            value = DPHZakladuKDatu(zaklad, Pole(d, "DatumDPH")->AsDateTime(), zakladni);
    } else if (name == u"CastkaVlastni") {
        // Takes the calculated total of the VAT breakdown, which is null when none of its five
        // fields is filled; the offer is then empty too.
        value = Pole(d, "CaCelkemV")->Value();
    } else if (name == u"SmerPlatby") {
        value = zDruhu("SmerPlatby");
    } else if (name == u"Sloupec") {
        value = zDruhu("Sloupec");
    }
}

// ---- the items --------------------------------------------------------------------------------

void TTabulkaPokladny::PrejmenujPolozkyPokladny(const QString &rada, const QString &cislo,
                                                const QString &novaRada, const QString &noveCislo) {
    // Items are renamed only while their document is being edited; in any other state the call
    // does nothing and the remembered designation stays.
    if (m_dm->taPokladna->State() != dsEdit)
        return;
    // The values are listed in the order in which the parameters appear: first the new pair from
    // the assignment, then the old pair from the condition.
    HromadnaZmena(m_dm->taPokladnaSD, QStringLiteral("DoklRada = :NovaRada, DoklCislo = :NoveCislo"),
                  QStringLiteral("(DoklRada = :Rada) AND (DoklCislo = :Cislo)"),
                  {novaRada, noveCislo, rada, cislo});
    // From now on the items are stored under the new pair. Remembering it makes a repeated
    // PresunPolozkyPokladny find no difference, and a further change starts from the right place.
    m_polozkyRada = novaRada;
    m_polozkyCislo = noveCislo;
    // An item whose own write moved them reads them when that write ends.
    for (TFTable *table : {m_dm->taPokladnaSD, m_dm->taDenik})
        if (table->Active() && !(table == m_dm->taPokladnaSD && table->State() != dsBrowse))
            table->Refresh();
}

void TTabulkaPokladny::PresunPolozkyPokladny() {
    const QString rada = Pole(m_dm->taPokladna, "DoklRada")->AsString();
    const QString cislo = Pole(m_dm->taPokladna, "DoklCislo")->AsString();
    // If the record was opened as A 12 and now reads A 13, the items of A 12 are moved to A 13. An
    // inserted record is not in dsEdit, so nothing is moved for it.
    if (m_dm->taPokladna->State() == dsEdit && (rada != m_polozkyRada || cislo != m_polozkyCislo))
        PrejmenujPolozkyPokladny(m_polozkyRada, m_polozkyCislo, rada, cislo);
}

// ---- the module's entries ---------------------------------------------------------------------

TTabulkaPokladny &TdmC::Pokladna() const {
    // The cast is unchecked: taPokladna has to be created as a TTabulkaPokladny before any of the
    // entries below is called.
    return *static_cast<TTabulkaPokladny *>(taPokladna);
}

void TdmC::VychoziHodnotaPokladny(TField *field, QVariant &value) {
    Pokladna().VychoziHodnotaPokladny(field, value);
}

void TdmC::PrejmenujPolozkyPokladny(const QString &rada, const QString &cislo, const QString &novaRada,
                                    const QString &noveCislo) {
    Pokladna().PrejmenujPolozkyPokladny(rada, cislo, novaRada, noveCislo);
}

void TdmC::PresunPolozkyPokladny() {
    // Has an effect only while the record is still being edited, so it must be called before the
    // state returns to browsing.
    Pokladna().PresunPolozkyPokladny();
}

QString TdmC::PolozkyPokladnyRada() const {
    return Pokladna().PolozkyPokladnyRada();
}

QString TdmC::PolozkyPokladnyCislo() const {
    return Pokladna().PolozkyPokladnyCislo();
}

bool TdmC::ChybyPokladny(TCheckList &errors, TField *field, bool aktivni) {
    return Pokladna().ChybyPokladny(errors, field, aktivni);
}

bool TdmC::VarovaniPokladny(TCheckList &warnings, TField *field, bool kontrolaMeny) {
    return Pokladna().VarovaniPokladny(warnings, field, kontrolaMeny);
}

bool TdmC::KontrolyPokladny(TCheckList &errors, TCheckList &warnings, TField *field) {
    return Pokladna().KontrolyPokladny(errors, warnings, field);
}

bool TdmC::ProvedKontrolyPokladny(TField *field) {
    return Pokladna().ProvedKontrolyPokladny(field);
}

bool TdmC::AktualizujSouctyPokladny(bool jenOdebrat, bool dotaz) {
    return Pokladna().AktualizujSouctyPokladny(jenOdebrat, dotaz);
}

bool TdmC::PostPokladna(bool znovu) {
    return Pokladna().PostPokladna(znovu);
}

bool TdmC::PripojPolozkyPokladny() {
    return Pokladna().PripojPolozkyPokladny();
}

bool TdmC::OdpojPolozkyPokladny() {
    return Pokladna().OdpojPolozkyPokladny();
}

bool TdmC::VarovaniPolozkyPokladny(TCheckList &warnings, TField *field, bool aktivni) {
    return Pokladna().VarovaniPolozkyPokladny(warnings, field, aktivni);
}

bool TdmC::KontrolyPolozkyPokladny(TCheckList &errors, TCheckList &warnings, TField *field) {
    return Pokladna().KontrolyPolozkyPokladny(errors, warnings, field);
}

bool TdmC::ProvedKontrolyPolozkyPokladny(TField *field) {
    return Pokladna().ProvedKontrolyPolozkyPokladny(field);
}

void TdmC::SoucetPolozekPokladny() {
    Pokladna().SoucetPolozekPokladny();
}

void TdmC::VychoziHodnotaPolozkyPokladny(TField *field, QVariant &value) {
    // Leads to the same rules that VychoziHodnotaPokladny uses when it is given a field of
    // taPokladnaSD, so either entry offers the same value.
    Pokladna().VychoziHodnotaPolozkyPokladny(field, value);
}
