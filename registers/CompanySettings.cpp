// The settings record of the accounting unit (LFIRMA.DB, one row) in module L: its defaults
// for a new unit, its rules and checks, and the services that read it.

#include "registers/DmL.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/SqlTexts.h"
#include "lib/StoreEvents.h"
#include "platform/core/Cp1250.h"
#include "platform/sql/TQuery.h"
#include "registers/DocumentNumbers.h"
#include "registers/RegisterChecks.h"
#include "registers/RegisterServices.h"
#include "system/AgendaHelpers.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"
#include "system/GenUtils.h"
#include "system/ImageRows.h"
#include "system/Logging.h"
#include "system/MasterUpdate.h"
#include "system/Nesrovnalosti.h"
#include "system/OlderInstallations.h"
#include "system/ProgramVariant.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "system/Users.h"

#include <QtCore/QFileInfo>

namespace {

// The posting-kind fields of the settings, checked against LDRUHY.
constexpr const char *kPoleDruhu[] = {"DruhPS",  "DruhProPostPoplatky", "DruhFAP", "DruhFAV", "DruhZFAP",
                                      "DruhZFAV"};

} // namespace

// ---- rules -----------------------------------------------------------------------------------

QString TdmL::TitulekNastaveni() const {
    return QStringLiteral("Nastavení ") + m_texty.FirmyGen;
}

// Does not touch a currency already entered: the locale is read when TypMeny next changes to a
// kind other than K or S.
void TdmL::SetMistniNastaveni(const QLocale &locale) {
    m_locale = locale;
}

// Returns quietly when the user holds the right. Otherwise the box comes first, because the EAbort
// that stops the edit carries no message of its own.
void TdmL::KontrolaPravaNastaveni() {
    if (SystemApp().BoUser().HasRight(EntitaNastaveniFirmy, RightZmenit))
        return;
    MsgError(QString(),
             QStringLiteral("Nemáte přístupové oprávnění pro změnu nastavení %1.").arg(NazevUJ(2)));
    throw EAbort();
}

// Attaches the record-level rules of the settings row. ZapisNastaveni detaches the table's events
// while it writes, so a rule that must also hold for the program's own writes cannot rely on these
// handlers alone.
void TdmL::InstallFirmaRules() {
    taFirma->BeforeInsert = [](TDataSet *dataSet) {
        // One row per unit: a second one is refused without a word.
        if (!dataSet->IsEmpty())
            throw EAbort();
    };
    taFirma->BeforeEdit = [this](TDataSet *) { KontrolaPravaNastaveni(); };
    taFirma->BeforePost = [this](TDataSet *) { FirmaBeforePost(); };
    taFirma->AfterPost = [this](TDataSet *) {
        const TDateTime od(FirmaDatum("ZpracovavaneObdobiOd"));
        const TDateTime doo(FirmaDatum("ZpracovavaneObdobiDo"));
        SetPeriod(od, doo);
        // One filled bound is enough to switch the period check on; with both at zero it is
        // switched off.
        SetPeriodCheck(od > 0 || doo > 0);
    };
}

// Attaches the field-level rules. Each field found by name is used at once, so the fields of
// taFirma must exist before this runs.
void TdmL::PrepareFirmaRules() {
    // Choosing K or S replaces whatever Mena held with a fixed code; any other kind takes the
    // symbol of m_locale, if the field can hold it.
    taFirma->FieldByName(QStringLiteral("TypMeny"))->OnChange = [this](TField *field) {
        const QString typ = field->AsString();
        TField *mena = taFirma->FieldByName(QStringLiteral("Mena"));
        if (typ == u"K") {
            mena->SetAsString(QStringLiteral("Kč"));
        } else if (typ == u"S") {
            mena->SetAsString(QStringLiteral("Sk"));
        } else {
            // A locale without a currency symbol (C, POSIX), or with one the field cannot
            // hold (too long, or outside the tables' code page), leaves the code as it is.
            const QString symbol = m_locale.currencySymbol(QLocale::CurrencySymbol);
            QByteArray bytes;
            // Only the success of the encoding counts here; the encoded bytes are dropped and the
            // field receives the original string.
            if (!symbol.isEmpty() && symbol.size() <= mena->Size() && cp1250::tryEncode(symbol, bytes))
                mena->SetAsString(symbol);
        }
    };
    taFirma->FieldByName(QStringLiteral("DPHSlovensko"))->OnChange = [this](TField *) {
        MsgInfo(
            TitulekNastaveni(),
            QStringLiteral("Změnil(a) jste způsob zpracování DPH dle slovenské legislativy. Zkontrolujte a "
                           "pokud jste změnil(a) parametr omylem, opravte jej v nastavení %1 v záložce DPH.")
                .arg(m_texty.FirmyGen));
    };
    for (const char *name : kPoleDruhu)
        taFirma->FieldByName(QLatin1String(name))->OnValidate = [this](TField *field) {
            FirmaValidate(field);
        };
    taFirma->FieldByName(QStringLiteral("ImplKonSym"))->OnValidate = [this](TField *field) {
        FirmaValidate(field);
    };
}

// Checks a single field on entry by passing it as the filter to ProvedKontrolyNastaveni.
// FirmaBeforePost runs the same rules again for the whole record.
void TdmL::FirmaValidate(TField *field) {
    OverZadanePole(
        field, [this](TField *f) { ProvedKontrolyNastaveni(f); }, TitulekNastaveni());
}

void TdmL::FirmaBeforePost() {
    ProvedKontrolyNastaveni(nullptr);
    TDataModules &modules = SystemApp().DataModules();
    // A true result from ShowNesrovnalosti stops the post whether or not there are errors. The
    // list is not offered at all when NoVazbyUpdateRunning() is false.
    if (NoVazbyUpdateRunning() && ShowNesrovnalosti(TitulekNastaveni(), modules.Errors, modules.Warnings))
        throw EAbort();
    // Errors stop the post even when the list was not shown or its result was false, so the row is
    // not saved with them.
    if (!modules.Errors.empty())
        throw EAbort();
}

// Runs all rules for a null field, otherwise just those filed under that field's name. Findings
// are added to the shared Errors list of the data modules, which FirmaBeforePost reads right after
// the call; a broken rule neither shows a box nor throws here.
void TdmL::ProvedKontrolyNastaveni(TField *field) {
    TDataModules &modules = ZacniKontroly();
    const auto checked = [field](const char *name) {
        return !field || field->FieldName() == QLatin1String(name);
    };
    TCheckList &errors = modules.Errors;
    if (checked("ImplKonSym")) {
        TField *konSym = taFirma->FieldByName(QStringLiteral("ImplKonSym"));
        if (!JenCislice(konSym->AsString()))
            errors.push_back(CheckLine(
                "LF01", QStringLiteral("Chybný nenumerický znak. Zadejte pouze číslice (0..9)."), konSym));
        TField *od = taFirma->FieldByName(QStringLiteral("ZpracovavaneObdobiOd"));
        TField *doo = taFirma->FieldByName(QStringLiteral("ZpracovavaneObdobiDo"));
        // An empty date counts as 0. An open end therefore skips the rule, and an open start lies
        // before any filled end. A start of 100 with an end of 99 gives LF02, while equal dates
        // pass.
        const double konec = doo->IsNull() ? 0 : double(doo->AsDateTime());
        const double zacatek = od->IsNull() ? 0 : double(od->AsDateTime());
        if (konec > 0 && konec < zacatek)
            errors.push_back(CheckLine(
                "LF02",
                QStringLiteral("Neplatný interval pro zpracovávané období - začátek je později než konec."),
                od));
    }
    // PrepareFirmaRules walks the same list to attach validation, so a kind field added to
    // kPoleDruhu gets both the check on entry and the one at post.
    for (const char *name : kPoleDruhu) {
        if (!checked(name))
            continue;
        TField *druh = taFirma->FieldByName(QLatin1String(name));
        const QString kod = druh->AsString();
        // A kind is optional: an empty field is not an error.
        if (kod.isEmpty())
            continue;
        // The kinds are searched in m_druhyNastaveni when it is set, and in taDruhy otherwise.
        if (!ExistujeZaznam(m_druhyNastaveni ? m_druhyNastaveni : taDruhy, QStringLiteral("Druh"), kod))
            errors.push_back(CheckLine(
                "LF03",
                QStringLiteral("Chybný druh účtování %1. Opravte druh nebo jej doplňte do seznamu druhů.")
                    .arg(kod),
                druh));
    }
}

// ---- defaults of a new unit ------------------------------------------------------------------

void TdmL::ZapisNastaveni(const std::function<void()> &zapis, bool pridat) {
    // Common path for the program's own writes: the events are detached, the single row is opened
    // for editing or added, the callback fills the fields, and the post follows here. The callback
    // should only set values and leave posting to this method.
    TStoreEvents store(taFirma);
    store.DetachAll();
    // The destructor puts the events back on every way out, including the early return and an
    // exception. It stands outside the try block, so the Cancel in the handler still runs with the
    // events detached.
    struct Reattach {
        TStoreEvents &store;
        ~Reattach() { store.AttachAll(); }
    } reattach{store};
    if (!taFirma->Active())
        taFirma->Open();
    if (taFirma->IsEmpty()) {
        // Without permission to add a row, an empty table means that the callback is not called
        // and nothing is written.
        if (!pridat)
            return;
        taFirma->Append();
    } else {
        taFirma->First();
        EditNamingLockHolder(taFirma);
    }
    try {
        zapis();
        PostNoConfirm(taFirma);
    } catch (...) {
        // A failed callback or post can leave the row half edited; cancelling returns the table to
        // browsing before the error goes on to the caller.
        if (taFirma->State() != dsBrowse)
            taFirma->Cancel();
        throw;
    }
}

// Writes the defaults over an existing row as well, not just into a new one. The result is always
// true; a failed write leaves as an exception from ZapisNastaveni.
bool TdmL::InicializujNastaveni() {
    ZapisNastaveni(
        [this] {
            const auto set = [this](const char *name, const QVariant &value) {
                taFirma->FieldByName(QLatin1String(name))->SetAsVariant(value);
            };
            set("Mena", QStringLiteral("Kč"));
            set("TypMeny", QStringLiteral("K")); // the kind of the koruna
            set("DPHSlovensko", false);
            set("ImplZpusobUctovani", QStringLiteral("A"));
            set("MaxProcRozdilDPHPrizn", 0.5);
            set("PridavatTextyDoSez", true);
            set("DoplnovatText", true);
            // The kind of bookkeeping is asked only while a unit is open. Without one podvojne is
            // false, and the accounts and invoice kinds below stay unset.
            const bool podvojne = JeFirmaOtevrena() && JePodvojne();
            set("RejstrikZapsana", podvojne && TypOrganizace() == u"P");
            if (podvojne) {
                set("UctNedoplatkuRozdil", 1.0);
                const std::pair<const char *, const char *> ucty[] = {
                    {"UcetNedoplatkuVynosy", "648"},
                    {"UcetNedoplatkuNaklady", "548"},
                    {"UcetKurzRozVynosy", "663"},
                    {"UcetKurzRozNaklady", "563"},
                    {"UcetZalohyPrijate", "324"},
                    {"UcetZalohyPoskytnute", "314"},
                    {"UcetZiskuAZtrat", "710"},
                    {"UcetKonecnyRozvazny", "702"},
                    {"UcetPocatecniRozvazny", "701"},
                    {"UcetHV", "431"},
                    {"DruhFAP", "FAD"},
                    {"DruhFAV", "FAO"},
                    {"DruhZFAP", "FADZ"},
                    {"DruhZFAV", "FAOZ"},
                };
                for (const auto &[name, value] : ucty)
                    set(name, QString::fromLatin1(value));
            }
            // A household's year-end carries its balances under the opening kind of its image.
            const QString druhPS = QString::fromLatin1(kDomacnostDruhPS);
            // The kind is set only if taDruhy holds it, since an unknown one could be refused with
            // LF03 at the next ordinary post.
            if (JeFirmaOtevrena() && TypOrganizace() == u"H" &&
                ExistujeZaznam(taDruhy, QStringLiteral("Druh"), druhPS))
                set("DruhPS", druhPS);
            const QString dos = GetVarnel58Dir();
            if (!dos.isEmpty() && IsVarnelDos58(dos))
                set("VarnelDosPrgPath", dos);
        },
        true);
    return true;
}

// Supplies the default of a settings field. For TskpFU the path is: open unit, its postal code,
// the office number of that municipality, the office name in taFinUrad. Other fields keep their
// current value.
void TdmL::VychoziHodnotaNastaveni(TField *field, QVariant &value) {
    // Set before anything can fail, so each early return and a caught exception leave the field's
    // own value as the default.
    value = field->AsVariant();
    if (field->FieldName() != u"TskpFU" || !JeFirmaOtevrena())
        return;
    const qint32 id = SystemApp().Providers().UnitData().CurrentFirmaID();
    if (id == 0)
        return;
    TdmG *g = GlobalDataModule();
    if (!g)
        return;
    try {
        TBoFirma firma(&SystemApp().DbFirma());
        firma.SetID(id);
        if (!firma.Load())
            return;
        QString cisloFU;
        g->UdajObce(firma.PSC, QStringLiteral("CisloFU"), cisloFU);
        if (cisloFU.isEmpty())
            return;
        if (!g->taFinUrad->Active())
            g->taFinUrad->Open();
        // The office number arrives as text but is looked up as a number: "12" becomes 12, and
        // text that is not numeric becomes 0.
        const QVariant nazev = LookupEx(g->taFinUrad, QStringLiteral("CisloFU"), cisloFU.toInt(),
                                        QStringLiteral("Nazev"), QVariant(), true, true);
        if (nazev.isValid())
            value = nazev;
    } catch (const std::exception &e) {
        // The default is only a convenience, so a failure on the way is logged and not passed on.
        qCWarning(lcSystem).noquote() << "tax office of the unit:" << MessageOf(e);
    }
}

// ---- services reading the settings -----------------------------------------------------------

void TdmL::ZapisZmenuDeniku() {
    // Going through ZapisNastaveni keeps the rights question of BeforeEdit out of the way when the
    // journal's change time is stamped.
    ZapisNastaveni([this] {
        taFirma->FieldByName(QStringLiteral("DatumCasZmenyDeniku"))->SetAsDateTime(TDateTime::now());
    });
}

bool TdmL::DPHSlovensko() {
    return FirmaValue("DPHSlovensko").toBool();
}

bool TdmL::ZaokDPHNahoru() {
    return FirmaValue("ZaokDPHNahoru").toBool();
}

QString TdmL::DruhFakturyZNastaveni(const QString &agenda, const QString &typDokladu,
                                    const QString &vychozi) {
    // PF reads the fields ending in P and VF those ending in V: PF with type D gives DruhFAP, VF
    // with type P gives DruhZFAV. Any other agenda gets vychozi back.
    const bool prijata = agenda == u"PF";
    if (!prijata && agenda != u"VF")
        return vychozi;
    if (typDokladu == u"F" || typDokladu == u"D")
        return FirmaValue(prijata ? "DruhFAP" : "DruhFAV").toString();
    if (typDokladu == u"Z" || typDokladu == u"P")
        return FirmaValue(prijata ? "DruhZFAP" : "DruhZFAV").toString();
    // Within PF and VF a document type not handled above, such as J, gives an empty kind and not
    // vychozi.
    return {};
}

// Reads one column of the row marked Hlavni. The column name is placed into the SQL text, as a
// parameter can stand only for a value, so callers must pass a real column name of taFirmaUct. An
// empty result can mean no main account, an empty column or a failed read; only the last is
// logged.
QString TdmL::HlavniUcetPole(const char *fieldName) {
    try {
        TQuery query;
        query.SetDatabaseName(taFirmaUct->DatabaseName());
        query.SQL().SetText(QStringLiteral("SELECT %1 FROM %2 WHERE Hlavni = :Hlavni")
                                .arg(QLatin1String(fieldName), SQLTableName(taFirmaUct)));
        query.ParamByName(QStringLiteral("Hlavni")).SetAsBoolean(true);
        query.Open();
        // The query sets no order, so if several rows are marked as main, whichever comes first is
        // used.
        return query.IsEmpty() ? QString() : query.Fields()[0]->AsString();
    } catch (const std::exception &e) {
        qCWarning(lcSystem).noquote() << "main bank account:" << MessageOf(e);
        return {};
    }
}

QString TdmL::HlavniBaUcetFirmy() {
    return HlavniUcetPole("BaUcet");
}

QString TdmL::HlavniKodBankyFirmy() {
    return HlavniUcetPole("KodBanky");
}

QString TdmL::HlavniSpecSymFirmy() {
    return HlavniUcetPole("SpecSym");
}

QString TdmL::HlavniUcetFirmy() {
    return HlavniUcetPole("NazevUctu");
}

bool TdmL::HlavniUcetFirmyVse(TBankovniUcet &ucet) {
    // The search takes a folder, so the file name is cut from the table's path: /data/u1/X.DB
    // gives /data/u1.
    return HlavniUcetVeSlozce(QFileInfo(taFirmaUct->TableFilePath()).absolutePath(), ucet);
}
