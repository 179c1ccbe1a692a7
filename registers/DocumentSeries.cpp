// The document series register (LDOKLADY.DB) of module L: its fields, rules and record checks,
// and the numbering services the documents of module C call.

#include "registers/DmL.h"

#include "lib/Cleanup.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/TextUtils.h"
#include "lib/WaitCursor.h"
#include "platform/db/TFieldDefs.h"
#include "platform/db/TNumericFields.h"
#include "registers/CalcFieldHelpers.h"
#include "registers/CodeNames.h"
#include "registers/CodeUsage.h"
#include "registers/DocumentNumbers.h"
#include "registers/RegisterChecks.h"
#include "registers/RegistersProviders.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/GenUtils.h"
#include "system/Logging.h"
#include "system/MasterUpdate.h"
#include "system/Nesrovnalosti.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"
#include "system/WindowNames.h"

#include <algorithm>
#include <utility>

namespace {

const QString kDokladoveRady = QStringLiteral("Dokladové řady");
// Used by both LR41 reports and by ChybaRadyAgendy, so an unknown series reads the same wherever
// it is found.
const QString kRadaNeniVSeznamu = QStringLiteral(
    "Řada dokladu není v seznamu dokladových řad, opravte označení dokladu, případně zkontrolujte seznam "
    "dokladových řad.");

// The agendas whose series carry a document type (one of kTypyDokladuNazvy).
bool AgendaSTypemDokladu(const QString &agenda) {
    // For these agendas ProvedKontrolyRady demands a known type (LR04); for the others a filled
    // type is itself the error (LR05).
    return agenda == u"PF" || agenda == u"VF" || agenda == u"SO" || agenda == u"O";
}

} // namespace

// ---- fields and rules of LDOKLADY ------------------------------------------------------------

void TdmL::PrepareDoklRadyFields() {
    // A false result ends the set-up here, so neither the calculated fields nor the handlers below
    // are added.
    if (!CreatePersistentFields(taDoklRady))
        return;
    AddCalcField(taDoklRady, ftString, QStringLiteral("CaSU"), 3);
    AddCalcField(taDoklRady, ftString, QStringLiteral("CaDoklad"), 12);
    AddCalcField(taDoklRady, ftString, QStringLiteral("CaNazevAgendy"), 20);
    AddCalcField(taDoklRady, ftFloat, QStringLiteral("CaObrat"), 0);
    AddCalcField(taDoklRady, ftFloat, QStringLiteral("CaZustatek"), 0);
    AddCalcField(taDoklRady, ftString, QStringLiteral("CaNazevTypuDokladu"), 30);
    // Titles of the calculated columns a grid shows; the dictionary names only stored fields.
    taDoklRady->FieldByName(QStringLiteral("CaNazevAgendy"))->SetDisplayLabel(QStringLiteral("Název agendy"));
    taDoklRady->FieldByName(QStringLiteral("CaZustatek"))->SetDisplayLabel(QStringLiteral("Zůstatek"));
    if (auto *ps = qobject_cast<TNumericField *>(taDoklRady->FieldByName(QStringLiteral("PS"))))
        ps->SetDisplayFormat(QStringLiteral("0.00"));

    // These are the three fields whose stored values BeforeEdit keeps. OnChange runs once the new
    // value is already in the field, so DoklRadyKeyChange has to write the old one back instead of
    // refusing the entry.
    for (const char *name : {"Rada", "Agenda", "TypDokladu"})
        taDoklRady->FieldByName(QLatin1String(name))->OnChange = [this](TField *field) {
            DoklRadyKeyChange(field);
        };
    // The field's own checks run as the value is entered; DoklRadyBeforePost later calls the same
    // routine with a null field for the whole record.
    for (const char *name : {"PristiCislo", "Ucet", "Agenda", "TypDokladu", "Mena"})
        taDoklRady->FieldByName(QLatin1String(name))->OnValidate = [this](TField *field) {
            OverZadanePole(
                field, [this](TField *f) { ProvedKontrolyRady(f); }, kDokladoveRady);
        };
    for (const char *name : {"Agenda", "TypDokladu"})
        VelkymiPismeny(taDoklRady->FieldByName(QLatin1String(name)));
}

// The handlers refuse an operation by throwing out of the Before events, which leaves the record
// as it was. Insert and edit check the right first and then call GuardRozvrhAMeny; delete also
// asks whether the series is in use.
void TdmL::InstallDoklRadyRules() {
    SetRightsEntity(taDoklRady, EntitaDokladoveRady);
    taDoklRady->BeforeInsert = [this](TDataSet *dataSet) {
        CheckRights(dataSet, true);
        GuardRozvrhAMeny();
    };
    taDoklRady->OnNewRecord = [this](TDataSet *dataSet) {
        for (const char *name : {"PS", "Prijem", "Vydej"})
            dataSet->FieldByName(QLatin1String(name))->SetAsFloat(0);
        // Four digits keep a new series clear of warning LR21, which is given for three characters
        // or fewer.
        dataSet->FieldByName(QStringLiteral("PristiCislo"))->SetAsString(QStringLiteral("0001"));
        const QString mena = FirmaValue("Mena").toString();
        if (mena.isEmpty())
            return;
        // A default is not a typed value: the field's check runs with the save, not now.
        TField *field = dataSet->FieldByName(QStringLiteral("Mena"));
        // Takes the OnValidate handler off the field for the one assignment below. The destructor
        // puts it back even when that assignment throws; otherwise the currency of later records
        // would be entered unchecked.
        struct Restore {
            TField *field;
            TFieldNotifyEvent validate;
            ~Restore() { field->OnValidate = std::move(validate); }
        } restore{field, std::exchange(field->OnValidate, {})};
        field->SetAsString(mena);
    };
    taDoklRady->BeforeEdit = [this](TDataSet *dataSet) {
        CheckRights(dataSet, false);
        GuardRozvrhAMeny();
        // Kept before the user can change anything, because DoklRadyKeyChange needs both the
        // values to put back and the code under which documents know the series.
        m_oldRada = dataSet->FieldByName(QStringLiteral("Rada"))->AsString();
        m_oldAgenda = dataSet->FieldByName(QStringLiteral("Agenda"))->AsString();
        m_oldTypDokladu = dataSet->FieldByName(QStringLiteral("TypDokladu"))->AsString();
    };
    taDoklRady->BeforePost = [this](TDataSet *) { DoklRadyBeforePost(); };
    taDoklRady->BeforeDelete = [this](TDataSet *dataSet) {
        SystemApp().BoUser().CheckDelete(EntitaDokladoveRady);
        if (RadaPouzita(dataSet->FieldByName(QStringLiteral("Rada"))->AsString()))
            throw EAbort();
        GuardRozvrhAMeny();
    };
    taDoklRady->OnCalcFields = [this](TDataSet *dataSet) { DoklRadyCalcFields(dataSet); };
    // The series trees of the open agenda windows follow the register.
    taDoklRady->AfterPost = [](TDataSet *dataSet) {
        RegistersProviders().OknaRegistru().RegistrZmenen(dataSet);
    };
    taDoklRady->AfterDelete = [](TDataSet *dataSet) {
        RegistersProviders().OknaRegistru().RegistrZmenen(dataSet);
    };
}

// Turns a true answer into EAbort, which stops the insert, edit, delete or save that called it. It
// has no result to test: returning at all means go on.
void TdmL::GuardRozvrhAMeny() {
    if (NeulozeneRozvrhAMeny())
        throw EAbort();
}

// Fills the calculated fields of one row from its stored fields. Nothing here is written to the
// table, so the balance follows PS, Prijem and Vydej whenever the row is calculated again.
void TdmL::DoklRadyCalcFields(TDataSet *dataSet) {
    const QString ucet = dataSet->FieldByName(QStringLiteral("Ucet"))->AsString();
    const QString rada = dataSet->FieldByName(QStringLiteral("Rada"))->AsString();
    const QString agenda = dataSet->FieldByName(QStringLiteral("Agenda"))->AsString();
    // The first three characters of the account: "221001" gives "221", and a shorter account is
    // taken whole.
    dataSet->FieldByName(QStringLiteral("CaSU"))->SetAsString(ucet.left(3));
    // Cut to 12 characters, the size given to CaDoklad in PrepareDoklRadyFields.
    dataSet->FieldByName(QStringLiteral("CaDoklad"))
        ->SetAsString(
            SlozOznaceni(rada, dataSet->FieldByName(QStringLiteral("PristiCislo"))->AsString()).left(12));
    QString nazevAgendy;
    if (!agenda.isEmpty()) {
        // A failed look-up must not stop the row from being shown: it is logged, the name stays
        // empty and the remaining fields are still calculated.
        try {
            if (!taAgendy->Active())
                taAgendy->Open();
            nazevAgendy = LookupEx(taAgendy, QStringLiteral("Agenda"), agenda, QStringLiteral("Nazev"),
                                   QVariant(), true, true)
                              .toString();
        } catch (const std::exception &e) {
            qCWarning(lcSystem).noquote() << "name of agenda" << agenda << ":" << MessageOf(e);
        }
    }
    dataSet->FieldByName(QStringLiteral("CaNazevAgendy"))->SetAsString(nazevAgendy);
    // With Prijem 500, Vydej 200 and PS 100, CaObrat is 300 and CaZustatek is 400.
    const double obrat = dataSet->FieldByName(QStringLiteral("Prijem"))->AsFloat() -
                         dataSet->FieldByName(QStringLiteral("Vydej"))->AsFloat();
    dataSet->FieldByName(QStringLiteral("CaObrat"))->SetAsFloat(obrat);
    dataSet->FieldByName(QStringLiteral("CaZustatek"))
        ->SetAsFloat(obrat + dataSet->FieldByName(QStringLiteral("PS"))->AsFloat());
    dataSet->FieldByName(QStringLiteral("CaNazevTypuDokladu"))
        ->SetAsString(
            NazevKodu(kTypyDokladuNazvy, dataSet->FieldByName(QStringLiteral("TypDokladu"))->AsString()));
}

// Puts the stored value back when Rada, Agenda or TypDokladu of a used series is changed. Only an
// edit is covered, since a record being inserted has no stored values and m_oldRada would still
// belong to an earlier edit.
void TdmL::DoklRadyKeyChange(TField *field) {
    if (taDoklRady->State() != dsEdit)
        return;
    const QString name = field->FieldName();
    // A name other than Rada or Agenda is taken for TypDokladu, so a further field hooked to this
    // handler would need its own stored value and its own branch.
    const QString &old = name == u"Rada" ? m_oldRada : name == u"Agenda" ? m_oldAgenda : m_oldTypDokladu;
    // Usage is asked for the stored series even when only the agenda or type changed, as documents
    // carry the old code. Comparing first spares that question for an unchanged value, and also
    // ends the nested call if writing the old value back raises the change event again.
    if (field->AsString() != old && RadaPouzita(m_oldRada))
        field->SetAsString(old);
}

// Shows the collected errors and warnings and turns a true answer from the list into EAbort, so a
// normal return lets the save go on.
void TdmL::ShowNesrovnalostiOkna(const char *formClass, const QString &subject) {
    TDataModules &modules = SystemApp().DataModules();
    // The register's window, else the settings window; with neither open the list stands
    // alone, so a refused save is never silent.
    if (ShowNesrovnalosti(subject, modules.Errors, modules.Warnings,
                          {QLatin1String(formClass), QLatin1String(kOknoFirmaNastaveni)}))
        throw EAbort();
}

// The last gate before a record is written. ProvedKontrolyRady has to come first, because both the
// list and the final test read the results it leaves in the shared data modules.
void TdmL::DoklRadyBeforePost() {
    GuardRozvrhAMeny();
    ProvedKontrolyRady(nullptr);
    // When this is false no list is shown, but the checks have still run.
    if (NoVazbyUpdateRunning())
        ShowNesrovnalostiOkna(kOknoLDoklRady, kDokladoveRady);
    // Errors stop the save even if the list was not shown, or was shown and did not ask for a
    // stop. Warnings alone do not.
    if (!SystemApp().DataModules().Errors.empty())
        throw EAbort();
}

// ---- record checks ---------------------------------------------------------------------------

void TdmL::KontrolaVyplneni(TField *field, TCheckList &errors, int &count) {
    // A date counts as missing when it is null or not above zero; other types are judged by their
    // text.
    const bool empty = field->DataType() == ftDate || field->DataType() == ftDateTime
                           ? field->IsNull() || field->AsDateTime() <= 0
                           : field->AsString().isEmpty();
    if (!empty)
        return;
    // Without the global data module the message falls back to the field's display label.
    TdmG *g = GlobalDataModule();
    const QString label = g ? g->PopisPole(field) : field->DisplayLabel();
    errors.push_back(CheckLine(
        "LK01",
        QStringLiteral("Nezadaná hodnota údaje %1. Údaj musí obsahovat nějakou hodnotu, zadejte ji.")
            .arg(label),
        field));
    // Added to the caller's counter, not set, so one counter can run over several fields.
    ++count;
}

// Checks the current record of taDoklRady and collects the findings without throwing for them:
// Errors, Warnings and Tips go to the shared data modules, and the caller decides what they mean.
// A null field stands for the whole record, as on save; otherwise Kontrolovat picks the checks
// that concern the given field.
void TdmL::ProvedKontrolyRady(TField *field) {
    TDataModules &modules = ZacniKontroly();
    const WaitCursor wait;
    const auto checked = [field](const char *name) { return Kontrolovat(field, name); };
    TField *rada = taDoklRady->FieldByName(QStringLiteral("Rada"));
    TField *agenda = taDoklRady->FieldByName(QStringLiteral("Agenda"));
    TField *pristi = taDoklRady->FieldByName(QStringLiteral("PristiCislo"));
    TField *typ = taDoklRady->FieldByName(QStringLiteral("TypDokladu"));
    TField *ucet = taDoklRady->FieldByName(QStringLiteral("Ucet"));
    TField *mena = taDoklRady->FieldByName(QStringLiteral("Mena"));
    TCheckList &errors = modules.Errors;

    // The checks in this block look into the unit's registers and settings, so with no unit open
    // just the warnings and the tip further down remain.
    if (JeFirmaOtevrena()) {
        // Missing values are reported for the whole record only, so a user may leave a field empty
        // while still filling in the others.
        if (!field) {
            int count = 0;
            KontrolaVyplneni(rada, errors, count);
            KontrolaVyplneni(agenda, errors, count);
        }
        const QString agendaKod = agenda->AsString();
        // An empty agenda is skipped here because KontrolaVyplneni already reports it as LK01.
        if (checked("Agenda") && !agendaKod.isEmpty() &&
            !ExistujeZaznam(taAgendy, QStringLiteral("Agenda"), agendaKod))
            errors.push_back(CheckLine(
                "LR02",
                QStringLiteral("Chybný typ agendy %1 (seznam možných hodnot zobrazíte klávesou F12).")
                    .arg(agendaKod),
                agenda));
        // An empty number passes, since JenCislice accepts an empty text; it gets warning LR21
        // below instead.
        if (checked("PristiCislo") && !JenCislice(pristi->AsString()))
            errors.push_back(CheckLine(
                "LR03", QStringLiteral("Chybný nenumerický znak. Zadejte pouze číslice (0..9)."), pristi));
        if (checked("TypDokladu")) {
            const QString typDokladu = typ->AsString();
            // The type is looked up even when empty, and the table holds no empty code, so these
            // agendas need one. In the other branch an empty type is the only correct one.
            if (AgendaSTypemDokladu(agendaKod)) {
                if (!NajdiKod(kTypyDokladuNazvy, typDokladu))
                    errors.push_back(
                        CheckLine("LR04",
                                  QStringLiteral(
                                      "Chybný typ dokladu %1 (seznam možných hodnot zobrazíte klávesou F12).")
                                      .arg(typDokladu),
                                  typ));
            } else if (!typDokladu.isEmpty()) {
                errors.push_back(CheckLine(
                    "LR05",
                    QStringLiteral("Chybný typ dokladu %1 (u agendy \"%2\" nevyplňujte typ dokladu).")
                        .arg(typDokladu,
                             taDoklRady->FieldByName(QStringLiteral("CaNazevAgendy"))->AsString()),
                    typ));
            }
        }
        // The account is optional, and it is compared with the chart of accounts only when
        // JePodvojne holds.
        if (checked("Ucet") && JePodvojne() && !ucet->AsString().isEmpty() &&
            !ExistujeZaznam(taRozvrh, QStringLiteral("Ucet"), ucet->AsString()))
            errors.push_back(
                CheckLine("LR06",
                          QStringLiteral("Účet %1 není v účtovém rozvrhu. Opravte účet nebo jej doplňte do "
                                         "účtového rozvrhu.")
                              .arg(ucet->AsString()),
                          ucet));
        const QString menaKod = mena->AsString();
        if (checked("Mena") && !menaKod.isEmpty()) {
            // The unit's own home currency is valid whether the register lists it or not.
            if (menaKod != FirmaValue("Mena").toString() &&
                !ExistujeZaznam(taMeny, QStringLiteral("Mena"), menaKod))
                errors.push_back(CheckLine(
                    "LR07",
                    QStringLiteral("Měna %1 není v seznamu měn. Opravte měnu nebo ji doplňte do seznamu měn.")
                        .arg(menaKod),
                    mena));
            // Independent of the list check above: with home currency CZK and foreign currencies
            // switched off, an unlisted EUR gets both LR07 and LR08.
            if (!FirmaValue("PouzitCiziMeny").toBool() && menaKod != FirmaValue("Mena").toString())
                errors.push_back(
                    CheckLine("LR08",
                              QStringLiteral("Použitá cizí měna při nastavení, kdy se cizí měny nepoužívají. "
                                             "Zadejte tuzemskou měnu nebo opravte nastavení firmy."),
                              mena));
        }
    }

    // Length is what counts: "001" is warned about and "0001" is not. As a warning it does not by
    // itself make DoklRadyBeforePost refuse the record.
    if (checked("PristiCislo") && pristi->AsString().size() <= 3)
        modules.Warnings.push_back(
            CheckLine("LR21",
                      QStringLiteral("Krátké číslo dokladu %1. Pro srávné třídění používejte "
                                     "alespoň 4 místná čísla s levostrannými nulami nebo 6 místná "
                                     "s předčíslím roku.")
                          .arg(pristi->AsString()),
                      pristi));
    if (checked("Mena") && mena->AsString().isEmpty())
        modules.Warnings.push_back(
            CheckLine("LR22",
                      QStringLiteral("Nezadaná hodnota údaje Měna. Dokladová řada by měla mít "
                                     "přiřazenou měnu. Pokud není měna pro dokladovou řadu "
                                     "specifická, zadejte vlastní měnu."),
                      mena));
    TField *nazev = taDoklRady->FieldByName(QStringLiteral("Nazev"));
    if (checked("Nazev") && nazev->AsString().isEmpty())
        modules.Tips.push_back(CheckLine(
            "LR31", QStringLiteral("Název je prázdný (pro identifikaci je vhodné název vyplnit)"), nazev));
}

// ---- numbering -------------------------------------------------------------------------------

QString BezVyberuRady(const QString &agenda) {
    QString text = QStringLiteral(
        "Nový záznam nelze pořídit bez výběru dokladové řady. Vyberte nejprve řadu dokladů v obsahu. "
        "Přejděte do Obsahu klávesou Alt+B, vyberte řadu, stiskněte Enter a můžete pořídit nový záznam.");
    // A cursor of its own: the agenda's list of series stays where the user has it.
    TdmL *l = dmL();
    // Without the register module the general advice is still returned; only the hint about a
    // missing series is lost.
    if (!l)
        return text;
    std::unique_ptr<TTable> rady = CreateTableLike(l->taDoklRady);
    rady->Open();
    // The hint is added when the agenda has no series at all, as there would be nothing to choose
    // in the contents.
    if (!rady->Locate(QStringLiteral("Agenda"), agenda))
        text += QStringLiteral(" Pro tuto agendu zatím není žádná dokladová řada; založíte ji v menu "
                               "Ostatní → Seznamy → Dokladové řady.");
    return text;
}

namespace {
// %1 takes the series and %2 the places that use it. RadaPouzita and ZmenaRadyOdmitnuta share this
// text, so both refusals read alike.
const QString kRadaPouzita =
    QStringLiteral("Označení dokladové řady nebo typ agendy nelze změnit ani smazat. "
                   "Dokladová řada (%1) je použita v agendě %2.");
} // namespace

// True means the series is in use and the change or delete must not go on; both callers in the
// rules above act on that.
bool TdmL::RadaPouzita(const QString &rada) {
    return OdmitniPouzityKod(kDokladoveRady, kRadaPouzita, rada, PouzitiKoduProvider().RadaPouzita(rada));
}

// The same question as RadaPouzita, but the refusal comes back as text for the caller to use; an
// empty text means the change is allowed.
QString TdmL::ZmenaRadyOdmitnuta(const QString &rada) {
    const QStringList pouziti = PouzitiKoduProvider().RadaPouzita(rada);
    return pouziti.isEmpty() ? QString() : kRadaPouzita.arg(rada, SpojPouziti(pouziti));
}

// Reads the next number without raising it; the raise is a separate step through ZvysCisloRady,
// which is given the number actually used. No value means an unknown series, whereas a known
// series without a number gives an empty text.
std::optional<QString> TdmL::PristiCisloRady(const QString &rada) {
    // Another station's documents may have used numbers since the list was last read.
    if (taDoklRady->Active())
        taDoklRady->CatchUp();
    // Rada is read along with the number so the row found can be compared with the series asked
    // for. A row whose code is not exactly equal is treated as not found.
    const QVariantList values = LookupEx(taDoklRady, QStringLiteral("Rada"), rada,
                                         QStringLiteral("Rada;PristiCislo"), QVariant(), true, true)
                                    .toList();
    if (rada.isEmpty() || values.size() != 2 || values[0].toString() != rada)
        return std::nullopt;
    return values[1].toString();
}

// Proposes the next designation, for example "p0001" for series "p" with next number "0001". The
// output is cleared first and errors are only logged, so an empty text is the one sign of failure.
void TdmL::DalsiOznaceniDokladu(const QString &rada, QString &oznaceni) {
    oznaceni.clear();
    if (rada.isEmpty())
        return;
    try {
        if (const std::optional<QString> pristi = PristiCisloRady(rada))
            oznaceni = SlozOznaceni(rada, *pristi);
    } catch (const std::exception &e) {
        qCWarning(lcSystem).noquote() << "next designation of series" << rada << ":" << MessageOf(e);
    }
}

// Makes sure the stored next number lies beyond the used one. False means just that the series was
// not found; lock and write errors leave as exceptions, which ZvysCisloRady turns into messages.
// An empty series has nothing to raise and counts as success.
bool TdmL::ZapisCisloRady(const QString &rada, const QString &pouziteCislo) {
    if (rada.isEmpty())
        return true;
    // A table of its own: the document's window may be using taDoklRady, and the raise must
    // never touch that record's state.
    std::unique_ptr<TTable> table = CreateTableLike(taDoklRady);
    // Declared after the table, so it runs before the table is destroyed. If the edit or the post
    // throws, the unfinished edit is cancelled before closing and is not left pending.
    const TScopeCleanup konec([&] {
        if (table->Active() && table->State() != dsBrowse)
            table->Cancel();
        table->Close();
    });
    table->Open();
    // The located row must carry exactly the requested code, or the number of another series could
    // be raised.
    if (!table->Locate(QStringLiteral("Rada"), rada) ||
        table->FieldByName(QStringLiteral("Rada"))->AsString() != rada)
        return false;
    TField *pristi = table->FieldByName(QStringLiteral("PristiCislo"));
    // Only a greater stored number ends the work here. With "0009" stored and "0008" used nothing
    // is written; with "0008" stored and used the row has to move on.
    if (PorovnejCislaDokladu(pristi->AsString(), pouziteCislo) > 0)
        return true;
    EditNamingLockHolder(table.get());
    // Counted from the used number, not from the stored one, so a number typed far ahead takes the
    // series along with it.
    pristi->SetAsString(IncAlphaNumCode(pouziteCislo));
    table->Post();
    // The row was written through another table, so taDoklRady has to be refreshed to show it.
    RefreshBrowsing(taDoklRady);
    return true;
}

// Wraps ZapisCisloRady for callers that want no exception: each failure is shown to the user and
// answered with false. The number then stays as it was, which is why two of the messages ask for
// it to be set by hand.
bool TdmL::ZvysCisloRady(const QString &rada, const QString &pouziteCislo) {
    try {
        if (ZapisCisloRady(rada, pouziteCislo))
            return true;
        MsgError(QString(),
                 QStringLiteral("Nepodařilo se zvýšit číslo dokladu v řadě %1 (nenalezena dokladová "
                                "řada). Opravte označení dokladu, případně zkontrolujte seznam "
                                "dokladových řad.")
                     .arg(rada));
    } catch (const ERecordLockedBy &e) {
        // This handler stands before the general one so that the message can name the user who
        // holds the record.
        MsgError(QString(),
                 QStringLiteral("Nepodařilo se zvýšit číslo dokladu v řadě %1, záznam blokován uživatelem "
                                "%2. Nastavte příští číslo v seznamu dokladových řad ručně.")
                     .arg(rada, e.User()));
    } catch (const std::exception &e) {
        MsgError(QString(),
                 QStringLiteral("Nepodařilo se zvýšit číslo dokladu v řadě %1 (chyba: %2). Nastavte "
                                "příští číslo v seznamu dokladových řad ručně.")
                     .arg(rada, MessageOf(e)));
    }
    return false;
}

// Splits a designation by the longest series code it begins with. With codes "p" and "pf",
// "pf0001" gives "pf" and "0001", while "p0001" gives "p" and "0001". An empty designation
// succeeds with both parts empty; an unknown series returns false, also with both parts empty.
bool TdmL::RozdelOznaceniDokladu(const QString &oznaceni, QString &rada, QString &cislo) {
    rada.clear();
    cislo.clear();
    if (oznaceni.isEmpty())
        return true;
    // A run that keeps its register look-ups reads the series once while their rows stay.
    const quint64 verze = LookupMemoActive() ? taDoklRady->RowsVersion() : 0;
    // Version 0 stands for no kept list, so outside such a run the codes are read anew on each
    // call.
    if (verze == 0 || verze != m_kodyRadVerze) {
        QStringList klice;
        {
            // A table of its own, so walking through all rows does not move the cursor of
            // taDoklRady.
            std::unique_ptr<TTable> table = CreateTableLike(taDoklRady);
            table->Open();
            TField *field = table->FieldByName(QStringLiteral("Rada"));
            for (table->First(); !table->Eof(); table->Next()) {
                const QString kod = field->AsString();
                if (!kod.isEmpty())
                    klice << QString::number(kod.size()) + kod;
            }
        }
        // The length leads the key, so the longest code that fits is tried first.
        std::sort(klice.begin(), klice.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        m_kodyRad = std::move(klice);
        // The version is read again after the walk. If the rows changed meanwhile, 0 is stored:
        // this call still uses the list, but the next one reads it again.
        m_kodyRadVerze = verze == taDoklRady->RowsVersion() ? verze : 0;
    }
    const QStringList &klice = m_kodyRad;
    for (auto it = klice.crbegin(); it != klice.crend(); ++it) {
        // The keys look like "1p" and "2pf". Only one character is read as the length, so this
        // relies on series codes of at most nine characters.
        const int length = it->left(1).toInt();
        const QString kod = it->mid(1);
        // The match is exact in letter case although the sort ignores case. Among codes of equal
        // length only one text can match, so their mutual order does not matter.
        if (oznaceni.left(length) == kod) {
            rada = kod;
            // The rest may be empty: "p" alone splits into series "p" and no number, which
            // KontrolaRadyDokladu reports as LR42.
            cislo = oznaceni.mid(length);
            return true;
        }
    }
    return false;
}

// Both target fields are written only after a successful split, so an unknown series leaves them
// untouched and ends in EAbort once the error has been shown. An empty designation empties both.
void TdmL::OznaceniDokladuNaRaduACislo(TField *oznaceni, const QString &caption, TField *cislo,
                                       TField *rada) {
    QString r, c;
    if (!RozdelOznaceniDokladu(oznaceni->AsString(), r, c)) {
        ShowNesrovnalostiList(caption, {CheckLine("LR41", kRadaNeniVSeznamu, oznaceni)});
        throw EAbort();
    }
    rada->SetAsString(r);
    cislo->SetAsString(c);
}

// Returns the error text, or an empty text when the series may be used for the agenda. Existence
// is tested first so that an unknown series is not reported as one of the wrong agenda.
QString TdmL::ChybaRadyAgendy(const QString &rada, const QString &agenda) {
    if (!ExistujeZaznam(taDoklRady, QStringLiteral("Rada"), rada))
        return kRadaNeniVSeznamu;
    const QString agendaRady =
        LookupEx(taDoklRady, QStringLiteral("Rada"), rada, QStringLiteral("Agenda"), QVariant(), true, true)
            .toString();
    // Agenda PZ has a wider choice: besides its own series it accepts those of VF and PF.
    if (agendaRady == agenda || (agenda == u"PZ" && (agendaRady == u"VF" || agendaRady == u"PF")))
        return {};
    return QStringLiteral("Chybná řada dokladů, můžete použít pouze řadu odpovídající zpracovávané agendě. "
                          "Agenda je určena v seznamu dokladových řad.");
}

// Appends its findings to the caller's list and returns how many it added, leaving earlier entries
// alone. With kontrolaAgendy the series is judged by its agenda, otherwise it must equal the one
// in hlavicka.
int TdmL::KontrolaRadyDokladu(TCheckList &errors, TField *oznaceni, const QString &agenda,
                              bool kontrolaAgendy, TDataSet *hlavicka) {
    int count = 0;
    const auto add = [&](const char *code, const QString &text) {
        errors.push_back(CheckLine(code, text, oznaceni));
        ++count;
    };
    QString rada, cislo;
    // An empty designation splits successfully into an empty series, so the register look-up has
    // to judge that case. Without a known series the later checks have nothing to compare, hence
    // the early return.
    if (!RozdelOznaceniDokladu(oznaceni->AsString(), rada, cislo) ||
        !ExistujeZaznam(taDoklRady, QStringLiteral("Rada"), rada)) {
        add("LR41", kRadaNeniVSeznamu);
        return count;
    }
    if (cislo.isEmpty())
        add("LR42",
            QStringLiteral("Nezadané číslo dokladu, opravte označení dokladu (musí obsahovat řadu dokladu a "
                           "číslo, např. p0001)."));
    if (kontrolaAgendy) {
        if (const QString chyba = ChybaRadyAgendy(rada, agenda); !chyba.isEmpty())
            add("LR43", chyba);
    } else {
        // Without a header the expected series is an empty text, so a document with any series
        // gets LR44.
        const QString radaHlavicky =
            hlavicka ? hlavicka->FieldByName(QStringLiteral("Rada"))->AsString() : QString();
        if (rada != radaHlavicky)
            add("LR44",
                QStringLiteral("Chybná řada dokladů, můžete použít pouze řadu %1 nastavenou v obsahu.")
                    .arg(radaHlavicky));
    }
    return count;
}

// A failed look-up is logged and answered like a series of another agenda, so callers cannot tell
// the two apart.
bool TdmL::JeRadaInterniho(const QString &rada) {
    try {
        return LookupEx(taDoklRady, QStringLiteral("Rada"), rada, QStringLiteral("Agenda"), QVariant(), true,
                        true)
                   .toString() == u"ID";
    } catch (const std::exception &e) {
        qCWarning(lcSystem).noquote() << "agenda of series" << rada << ":" << MessageOf(e);
        return false;
    }
}

// Offers the current value for each field but TypDokladu, whose default depends on the agenda.
void TdmL::VychoziHodnotaRady(TField *field, QVariant &value) {
    if (field->FieldName() != u"TypDokladu") {
        value = field->AsVariant();
        return;
    }
    const QString agenda = taDoklRady->FieldByName(QStringLiteral("Agenda"))->AsString();
    // Only PF and VF get "F" proposed. SO and O need a type too, but their users have to choose
    // it.
    value = agenda == u"PF" || agenda == u"VF" ? QVariant(QStringLiteral("F")) : QVariant();
}
