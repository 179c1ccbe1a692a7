/*
 * Builds the data module of the common registers and the field dictionary, and runs group
 * operations over its fellow modules. The constructor wires tables, master links and event
 * handlers without opening anything; dmGCreate then connects the databases and makes the
 * notification hubs. Opening and closing a unit's data walks the modules in opposite orders.
 * Labels, hints and lookups are read from whichever row the dictionary table taFields currently
 * stands on, so a search must come right before the reads. Record checks pass their findings
 * through the message lists shared in TDataModules, and the import of older tables reads its field
 * layout from the taIeTables and taIeFields pair.
 */
#include "system/DmG.h"

#include "lib/DataSetUtils.h"
#include "lib/DateCompletion.h"
#include "lib/FTable.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/SqlTexts.h"
#include "lib/StoreEvents.h"
#include "lib/WaitCursor.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TSession.h"
#include "system/DataModules.h"
#include "system/DictionaryRows.h"
#include "system/DmLsys.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"
#include "system/GenUtils.h"
#include "system/KelmDataInterface.h"
#include "system/Logging.h"
#include "system/NotifyEvents.h"
#include "system/PrgParam.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "system/Users.h"
#include "system/WindowNames.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>

namespace {

// Entities of the access rights that guard the registers.

bool SamePath(const QString &a, const QString &b) {
    // canonicalFilePath resolves links and ".." but gives an empty string for a path that does not
    // exist, so the real locations are compared when both exist.
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    // With a missing folder on either side just the tidied texts are compared: "/d/x/../y" equals
    // "/d/y", but a link and its target count as different here.
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

} // namespace

// Creates the tables and their sources and attaches the handlers; nothing is opened yet. Tables
// that need confirmations, rights or dictionary labels are TFTable, as the loops over module
// children look for that type.
TdmG::TdmG(QObject *parent) : TdmAbsSL(parent) {
    // Tables made with dbL live under the first alias and those made with dbS under the second;
    // Connect later decides which folders these stand for.
    dbL->SetDatabaseName(QStringLiteral("VarnelGL"));
    dbS->SetDatabaseName(QStringLiteral("VarnelGS"));

    taObce = NewFTable("taObce", dbL, "GOBCE.DB");
    taBanky = NewFTable("taBanky", dbL, "GBANKY.DB");
    taPravFrm = NewFTable("taPravFrm", dbL, "GPRAVFRM.DB");
    taFinUrad = NewFTable("taFinUrad", dbL, "GFINURAD.DB");
    taSvatky = NewTable("taSvatky", dbL, "GSVATKY.DB");
    taSouvz = NewFTable("taSouvz", dbL, "GSOUVZ.DB");
    taTables = NewTable("taTables", dbL, "GZTABLES.DB");
    taFields = NewTable("taFields", dbL, "GZFIELDS.DB");
    taIeTables = NewTable("taIeTables", dbL, "GZIETBLS.DB");
    taIeFields = NewTable("taIeFields", dbL, "GZIEFLDS.DB");
    taKalendar = NewFTable("taKalendar", dbS, "GKALEND.DB");
    taDph = NewFTable("taDph", dbS, "GDPH.DB");
    taZalDan = NewFTable("taZalDan", dbS, "GZALDAN.DB");
    taZalDanR = NewTable("taZalDanR", dbS, "GZaldan.DB");
    taParRok = NewFTable("taParRok", dbS, "GPARROK.DB");
    taParSD = NewFTable("taParSD", dbS, "GPARSD.DB");
    taPohledy = NewTable("taPohledy", dbS, "GZWP.DB");
    taPohlData = NewTable("taPohlData", dbS, "GZWPDATA.DB");
    taPohlSloupce = NewTable("taPohlSloupce", dbS, "GZWPSLPC.DB");

    taDph->SetIndexName(QStringLiteral("ixRokD"));
    taZalDan->SetIndexName(QStringLiteral("IxRokD"));
    taParRok->SetIndexName(QStringLiteral("IxRokD"));
    taParSD->SetIndexName(QStringLiteral("IxRokD"));

    dsObce = NewSource("dsObce", taObce);
    dsBanky = NewSource("dsBanky", taBanky);
    dsPravFrm = NewSource("dsPravFrm", taPravFrm);
    dsFinUrad = NewSource("dsFinUrad", taFinUrad);
    dsKalendar = NewSource("dsKalendar", taKalendar);
    dsDph = NewSource("dsDph", taDph);
    dsZaldan = NewSource("dsZaldan", taZalDan);
    dsParRok = NewSource("dsParRok", taParRok);
    dsParSD = NewSource("dsParSD", taParSD);
    dsSouvz = NewSource("dsSouvz", taSouvz);
    dsPohledy = NewSource("dsPohledy", taPohledy);
    dsPohlData = NewSource("dsPohlData", taPohlData);
    dsPohlSloupce = NewSource("dsPohlSloupce", taPohlSloupce);
    dsTables = NewSource("dsTables", taTables);
    dsFields = NewSource("dsFields", taFields);
    dsIeTables = NewSource("dsIeTables", taIeTables);
    dsIeFields = NewSource("dsIeFields", taIeFields);

    // A detail's index fields must match its master fields, because the link narrows the detail by
    // a range on that index. Moving taIeTables to another row thereby changes which rows
    // taIeFields shows.
    taIeFields->SetIndexFieldNames(QStringLiteral("Program;LTable"));
    taIeFields->SetMasterSource(dsIeTables);
    taIeFields->SetMasterFields(QStringLiteral("Program;LTable"));
    taPohlData->SetIndexFieldNames(QStringLiteral("PohledID"));
    taPohlData->SetMasterSource(dsPohledy);
    taPohlData->SetMasterFields(QStringLiteral("PohledID"));
    // The views form a chain of three: a view gives PohledID to its data sources, and a data
    // source gives PohledID and DataID to its columns. Standing on view 3, source 2 leaves just
    // the columns keyed 3;2 visible.
    taPohlSloupce->SetIndexFieldNames(QStringLiteral("PohledID;DataID"));
    taPohlSloupce->SetMasterSource(dsPohlData);
    taPohlSloupce->SetMasterFields(QStringLiteral("PohledID;DataID"));

    // Rights guards of the registers; the tax offices have none.
    const auto guard = [this](TFTable *table, qint32 entita) {
        // The entity is stored with the table first, since the insert and edit handlers get
        // nothing but the data set and CheckRights has to work from that. The delete handler
        // carries the entity in its capture instead.
        SetRightsEntity(table, entita);
        table->BeforeInsert = [this](TDataSet *dataSet) { CheckRights(dataSet, true); };
        table->BeforeEdit = [this](TDataSet *dataSet) { CheckRights(dataSet, false); };
        table->BeforeDelete = [entita](TDataSet *) { SystemApp().BoUser().CheckDelete(entita); };
    };
    for (TFTable *table : {taObce, taBanky, taPravFrm, taKalendar})
        guard(table, EntitaSeznamu(table->TableName()));

    // Deleting a view takes its data sources and their columns with it (the master links limit
    // each detail to the row being deleted).
    taPohledy->BeforeDelete = [this](TDataSet *) { DeleteAll(taPohlData); };
    // Deleting a view fires this handler too for each of its data sources, so the columns go
    // first, then the source, and the view itself last.
    taPohlData->BeforeDelete = [this](TDataSet *) { DeleteAll(taPohlSloupce); };

    taObce->BeforePost = [this](TDataSet *dataSet) { taObceBeforePost(dataSet); };
    taObce->AfterPost = [this](TDataSet *dataSet) { taObceAfterPost(dataSet); };
    taObce->AfterCancel = [this](TDataSet *dataSet) { taObceAfterCancel(dataSet); };

    // The fields must exist before the table opens, as a calculated field cannot be added to an
    // open data set; hence BeforeOpen rather than AfterOpen.
    taKalendar->BeforeOpen = [this](TDataSet *) { PrepareCalendarFields(); };
    taKalendar->OnCalcFields = [this](TDataSet *dataSet) { taKalendarCalcFields(dataSet); };
}

namespace {

// The rights entities that guard the common registers' records, by their tables' files.
struct TStrazenySeznam {
    const char *soubor;
    qint32 entita;
};
// A register missing from this list has no entity, and EntitaSeznamu then answers 0. A register
// added to the guard loop in the constructor needs a row here as well.
constexpr TStrazenySeznam kStrazeneSeznamy[] = {{"GOBCE.DB", EntitaObce},
                                                {"GBANKY.DB", EntitaBanky},
                                                {"GPRAVFRM.DB", EntitaPravniFormy},
                                                {"GKALEND.DB", EntitaKalendar}};

// Compares the bare file name without regard to case, so a full path such as "/data/gobce.db"
// still matches "GOBCE.DB".
bool JeSoubor(const QString &soubor, const char *jmeno) {
    return QFileInfo(soubor).fileName().compare(QLatin1String(jmeno), Qt::CaseInsensitive) == 0;
}

} // namespace

// Returns 0 for a file that no rights entity guards; callers must treat 0 as "no check", not as an
// entity.
qint32 TdmG::EntitaSeznamu(const QString &soubor) {
    for (const TStrazenySeznam &seznam : kStrazeneSeznamy)
        if (JeSoubor(soubor, seznam.soubor))
            return seznam.entita;
    return 0;
}

// Tells why the user may not replace a whole register file; an empty text means the replacement is
// allowed. Tax rates are judged by a function right, the holidays by the entity of common lists,
// the rest by their own entity. GFINURAD.DB has no entity, so it comes out as allowed.
QString TdmG::NahradaSeznamuRefusal(const QString &soubor) {
    TBoUser &user = SystemApp().BoUser();
    if (JeSoubor(soubor, "GDPH.DB"))
        return user.FunctionRefusal(kEntitaSazebDph, RightZmenit);
    const qint32 entita = JeSoubor(soubor, "GSVATKY.DB") ? EntitaSeznamySpolecne : EntitaSeznamu(soubor);
    if (!entita)
        return {};
    // The widest first: who may delete may do the rest.
    for (const QString &refusal :
         {user.DeleteRefusal(entita), user.EditRefusal(entita, QVariant()), user.InsertRefusal(entita)})
        if (!refusal.isEmpty())
            return refusal;
    return {};
}

// Gives nullptr while there is no application object, or when the registered module is not a TdmG,
// so callers have to test the result.
TdmG *GlobalDataModule() {
    return HasSystemApp() ? qobject_cast<TdmG *>(SystemApp().DataModules().dmG()) : nullptr;
}

// Gives the short Czech day name. The zero date stands for "no date" and yields an empty text
// instead of the name of the day that zero would denote.
QString NazevDne(TDateTime date) {
    if (double(date) == 0)
        return {};
    // The program's date texts are Czech whatever the machine's locale.
    return QLocale(QLocale::Czech, QLocale::CzechRepublic)
        .dayName(date.toDate().dayOfWeek(), QLocale::ShortFormat);
}

void TdmG::PrepareCalendarFields() {
    // The calendar's fields are made once from the file, with the calculated day name beside
    // them; they stay with the table when it closes.
    if (!CreatePersistentFields(taKalendar))
        return;
    // CaNazevDne is filled by taKalendarCalcFields and looked up there by this exact name; it is
    // never stored in the file.
    AddCalcField(taKalendar, ftString, QStringLiteral("CaNazevDne"), 10)
        ->SetDisplayLabel(QStringLiteral("Den"));
    taKalendar->FieldByName(QStringLiteral("Datum"))->OnSetText =
        [this](TField *sender, const QString &text) { DatumSetText(sender, text); };
}

// Runs for a record whenever the data set recalculates it, also for a new one whose Datum is still
// null; that one gets an empty day name.
void TdmG::taKalendarCalcFields(TDataSet *dataSet) {
    const TField *datum = dataSet->FieldByName(QStringLiteral("Datum"));
    dataSet->FieldByName(QStringLiteral("CaNazevDne"))
        ->SetAsString(datum->IsNull() ? QString() : NazevDne(datum->AsDateTime()));
}

void TdmG::DatumSetText(TField *sender, const QString &text) {
    sender->SetAsVariant(StrToDateVar(text, TDateTime::today()));
}

TdmG::~TdmG() = default;

// Unlike dmGCreate, which just logs a failed connection, this throws, so the caller cannot go on
// without the common registers. With no global module it does nothing.
void TDataConnection::ConnectGlobalData() {
    TdmG *g = GlobalDataModule();
    if (!g)
        return;
    const TBoPrgParam &param = SystemApp().PrgParam();
    QString msg;
    if (!g->Connect(param.GetDataPrgDir(), param.GetNetDataPrgDir(), false, msg))
        throw EDatabaseError(msg);
}

// Disconnects the three modules of the unit's data; the system module and the global one stay
// connected, unlike in ZavriDataFirmy, which also closes dmLsys.
void TDataConnection::DisconnectUnitDatabases() {
    const TDataModules &modules = SystemApp().DataModules();
    for (TdmAbs *module : {modules.dmL(), modules.dmC(), modules.dmK()})
        if (module)
            module->Disconnect();
}

// A failed connection is logged and start-up continues, so the module may exist with its tables
// closed. Code that needs a table therefore checks Active or calls EnsureOpen.
void TdmG::dmGCreate() {
    QString msg;
    if (!Connect(SystemApp().PrgParam().GetDataPrgDir(), SystemApp().PrgParam().GetNetDataPrgDir(), false,
                 msg))
        qCWarning(lcSystem) << "global data module not connected:" << msg;
    // The hubs are made once; a second call reconnects the databases but must not replace them, or
    // listeners already attached to the old hubs would be lost.
    if (!m_hubs) {
        m_hubs = std::make_unique<TNotifyHubs>();
        for (TDataSource *source :
             {dsKalendar, dsObce, dsBanky, dsPravFrm, dsFinUrad, dsDph, dsParRok, dsParSD, dsZaldan, dsSouvz})
            m_hubs->Add(source);
    }
}

void TdmG::RegisterServices() {
    TDataModuleServices &services = SystemApp().DataModules().Services;
    // The services can outlive this module, so the callbacks hold a guarded pointer and answer
    // with an empty text or false once the module is gone.
    const QPointer<TdmG> self(this);
    services.PopisTabulky = [self](TFTable *table) { return self ? self->PopisTabulky(table) : QString(); };
    services.PoleJenProCteni = [self](TField *field) { return self && self->PoleJenProCteni(field); };
}

// Gives nullptr until dmGCreate has made the hubs.
TNotifyEvents *TdmG::Hub(TDataSource *source) const {
    return m_hubs ? m_hubs->Hub(source) : nullptr;
}

// ---- overrides ----------------------------------------------------------------------------

void TdmG::RegisterAliases() {
    // Points the alias VarnelWork at this run's work folder, for this session alone. The session's
    // configuration mode is shared by the whole program, so it is put back both after success and
    // when something throws.
    TdmAbsSL::RegisterAliases();
    const QString name = QStringLiteral("VarnelWork");
    TSession &session = Session();
    const TConfigMode mode = session.ConfigMode();
    try {
        // An alias of the same name kept in the configuration file would clash with the session
        // one. It is visible for deletion in the mode that covers both, and SaveConfigFile makes
        // the removal last.
        session.SetConfigMode(cmAll);
        if (session.IsAlias(name)) {
            session.DeleteAlias(name);
            session.SaveConfigFile();
        }
        session.SetConfigMode(cfmSession);
        session.AddStandardAlias(name, GetWrkDir(), QStringLiteral("PARADOX"));
    } catch (...) {
        session.SetConfigMode(mode);
        throw;
    }
    session.SetConfigMode(mode);
}

// Opens the registers, the views with their details and the two dictionaries. The remaining
// tables, such as tax offices or the import descriptions, are left closed for their users to open.
void TdmG::OpenDatasets() {
    for (TTable *table :
         {static_cast<TTable *>(taObce), static_cast<TTable *>(taBanky), static_cast<TTable *>(taPravFrm),
          taSvatky, static_cast<TTable *>(taKalendar), static_cast<TTable *>(taDph), taPohledy, taPohlData,
          taPohlSloupce, taTables, taFields})
        OtevriTabulku(table);
    // The registers' fields are made from their files: their labels come from the dictionary.
    if (taFields->Active())
        NastavPopiskyTabulek(this);
}

// The base version has to run first: whatever handler it puts on these three tables is removed
// afterwards, so that the error travels up to the code that stores the view.
void TdmG::InstallPostErrorHandlers() {
    TdmAbsSL::InstallPostErrorHandlers();
    // A key violation while storing a view reaches its caller, which asks whether to retry.
    for (TTable *table : {taPohledy, taPohlData, taPohlSloupce})
        table->OnPostError = nullptr;
}

// Writes the two links of the view chain as rules, parent to child; they have to agree with the
// master fields set in the constructor.
void TdmG::WriteOCHECKRules(TExIniFile &ini) {
    ZapisVazbuOCHECK(ini, taPohlData, taPohledy, 1, QStringLiteral("PohledID"), QStringLiteral("PohledID"));
    ZapisVazbuOCHECK(ini, taPohlSloupce, taPohlData, 1, QStringLiteral("PohledID;DataID"),
                     QStringLiteral("PohledID;DataID"));
}

void TdmG::NastavPotvrzovani(bool confirmPost, bool confirmDelete) {
    for (TFTable *table : {taKalendar, taObce, taBanky, taPravFrm, taFinUrad}) {
        table->SetConfirmUsrPost(confirmPost);
        table->SetConfirmUsrDelete(confirmDelete);
    }
}

// The bank register calls its code field plainly Kod, so its width is looked up under KodBanky,
// the name that carries the width. Other fields go to the base rule.
int TdmG::FixedCodeWidth(const TTable *table, const TField *field) const {
    if (table == taBanky && field->FieldName().compare(u"Kod", Qt::CaseInsensitive) == 0)
        return FixedCodeWidthByName(u"KodBanky");
    return TdmAbsSL::FixedCodeWidth(table, field);
}

// True for the four registers exported by their stored fields; derived then names the fields whose
// values are not the user's own input. For other tables derived comes back empty.
bool TdmG::ExportsStoredFields(const TTable *table, QStringList &derived) const {
    derived.clear();
    if (table != taObce && table != taBanky && table != taPravFrm && table != taKalendar)
        return false;
    // What every save stamps, the grid's mark, and the note's key the save of a note gives.
    derived = {QStringLiteral("Zmeneno"), QStringLiteral("Vyber"), QStringLiteral("UID"),
               QStringLiteral("CisPozn")};
    return true;
}

// Deletes the rows the master link currently lets through. The detail must have its master link
// set, otherwise the loop would empty the whole table.
void TdmG::DeleteAll(TTable *detail) {
    if (!detail->Active())
        detail->Open();
    // After a Delete the cursor moves to a neighbouring row, so the loop needs no Next and ends
    // when the range is empty. Each Delete still fires BeforeDelete, which carries the cascade
    // further down.
    detail->First();
    while (!detail->IsEmpty())
        detail->Delete();
}

// ---- the modules as a group ---------------------------------------------------------------

void TdmG::NavazSystemoveUdalosti(TdmAbs *module) {
    module->BindSystemEventsTo(this);
}

// Connects the unit's modules and, when that succeeds, holds its folders so that their loss can be
// noticed later. On false, msg has the text from the module that failed, and no folder is held.
bool TdmG::OtevriDataFirmy(const QString &listFolder, const QString &companyFolder, bool noOpen,
                           QString &msg) {
    msg.clear();
    bool ok = true;
    {
        WaitCursor wait;
        const TDataModules &modules = SystemApp().DataModules();
        // The system module comes first and ZavriDataFirmy goes through the same four in reverse;
        // keep the two lists in step.
        for (TDataModuleKind kind :
             {TDataModuleKind::Lsys, TDataModuleKind::L, TDataModuleKind::C, TDataModuleKind::K}) {
            TdmAbs *module = modules.Module(kind);
            if (!module)
                continue;
            // The first failure ends the loop. Modules connected before it are left as they are,
            // so it is for the caller to close them with ZavriDataFirmy.
            if (!module->Connect(listFolder, companyFolder, noOpen, msg)) {
                ok = false;
                break;
            }
        }
    }
    m_slozkyFirmy.clear();
    if (ok) {
        QStringList folders{companyFolder};
        // List and company data may share one folder; it is then held, and its disk space checked,
        // just once.
        if (!SamePath(listFolder, companyFolder))
            folders << listFolder;
        for (const QString &folder : std::as_const(folders)) {
            if (folder.isEmpty())
                continue;
            // A unit's folder that is a link itself is held where the link leads.
            const QFileInfo info(folder);
            try {
                m_slozkyFirmy.push_back(vfs::defaultFileSystem().openFolder(
                    info.isSymLink() ? info.canonicalFilePath() : folder));
            } catch (const std::exception &e) {
                // Failing to hold a folder does not stop the unit from opening; that folder is
                // simply missing from later checks by NedostupnaSlozkaFirmy.
                qCWarning(lcSystem) << "the unit's folder is not held:" << folder << e.what();
            }
        }
        CheckDiskSpace(listFolder, 30, true, false);
        if (!SamePath(listFolder, companyFolder))
            CheckDiskSpace(companyFolder, 30, true, false);
    }
    return ok;
}

// The held folders are released first, then the modules disconnect in the reverse of the opening
// order. Missing modules are skipped, so it can also follow a partly failed opening.
void TdmG::ZavriDataFirmy() {
    m_slozkyFirmy.clear();
    const TDataModules &modules = SystemApp().DataModules();
    for (TdmAbs *module : {modules.dmK(), modules.dmC(), modules.dmL(), modules.dmLsys()})
        if (module)
            module->Disconnect();
}

// Returns the first held folder that no longer sits at its path or reports an error, or an empty
// text when none does. An empty text also comes back when no folder is held, so it does not prove
// that a unit is open.
QString TdmG::NedostupnaSlozkaFirmy() const {
    for (const auto &folder : m_slozkyFirmy)
        if (!folder->stillAt(nullptr) || vfs::folderError(folder->path()) != 0)
            return folder->path();
    return {};
}

QString TdmG::NedostupnaDataZprava(const QString &oznaceni, const QString &slozka) {
    return QStringLiteral("Data účetní jednotky %1 nejsou dostupná: složka %2 neexistuje nebo není přístupná "
                          "(mohla ji přejmenovat, přesunout nebo smazat jiná stanice, nebo se odpojil síťový "
                          "disk).")
        .arg(oznaceni, QDir::toNativeSeparators(slozka));
}

// Applies the setting to this module as well as to L, C and K; the system module dmLsys is left
// out, as it is in the next two methods.
void TdmG::NastavPotvrzovaniModulu(bool confirmPost, bool confirmDelete) {
    const TDataModules &modules = SystemApp().DataModules();
    NastavPotvrzovani(confirmPost, confirmDelete);
    for (TdmAbs *module : {modules.dmL(), modules.dmC(), modules.dmK()})
        if (module)
            module->NastavPotvrzovani(confirmPost, confirmDelete);
}

void TdmG::NastavOddelovacModulu(bool value) {
    const TDataModules &modules = SystemApp().DataModules();
    NastavAktivni(value);
    for (TdmAbs *module : {modules.dmL(), modules.dmC(), modules.dmK()})
        if (module)
            module->NastavAktivni(value);
}

void TdmG::NactiNastaveniModulu(TExIniFile &ini) {
    const TDataModules &modules = SystemApp().DataModules();
    ReadSettings(ini);
    for (TdmAbs *module : {modules.dmL(), modules.dmC(), modules.dmK()})
        if (module)
            module->ReadSettings(ini);
}

// Searches the module's TFTable children; the name must match exactly, letter case included,
// unlike in JeSoubor. Plain TTable objects are not found.
TFTable *TdmG::NajdiTabulkuModulu(TdmAbs *module, const QString &tableName) {
    if (!module)
        return nullptr;
    for (TFTable *table : module->findChildren<TFTable *>())
        if (table->TableName() == tableName)
            return table;
    return nullptr;
}

// Closes the data sets of the modules' databases and remembers them for ObnovTabulky. A second
// call before the restore starts a new list and forgets the earlier one, so calls must come in
// pairs.
void TdmG::UlozOtevreneTabulky() {
    m_ulozeneTabulky.emplace();
    const TDataModules &modules = SystemApp().DataModules();
    for (TdmAbs *module : {modules.dmK(), modules.dmC(), modules.dmL(), modules.dmLsys(), modules.dmG()}) {
        auto *withS = qobject_cast<TdmAbsS *>(module);
        if (!withS)
            continue;
        auto *withL = qobject_cast<TdmAbsSL *>(module);
        // A module may have just the S database; the L one is then null and skipped.
        // CloseDatasetsOf hands back the sets it closed, and they are appended in that order.
        for (TDatabase *database : {withS->dbS, withL ? withL->dbL : nullptr}) {
            if (!database)
                continue;
            std::optional<std::vector<QPointer<TDataSet>>> closed;
            CloseDatasetsOf(database, closed);
            m_ulozeneTabulky->insert(m_ulozeneTabulky->end(), closed->begin(), closed->end());
        }
    }
}

// Reopens what UlozOtevreneTabulky closed and drops the list, so a repeated call does nothing. A
// data set that fails to open is logged and the others still get their turn.
void TdmG::ObnovTabulky() {
    if (!m_ulozeneTabulky)
        return;
    // Walks backwards: the global module's tables were closed last and so return first, before
    // those of the unit modules.
    for (auto it = m_ulozeneTabulky->rbegin(); it != m_ulozeneTabulky->rend(); ++it) {
        // The list holds guarded pointers, so a data set destroyed in the meantime reads as null
        // here.
        TDataSet *dataSet = *it;
        if (!dataSet)
            continue;
        try {
            TStoreEvents events(dataSet);
            // The handlers are taken off so that this reopening does not run them as if the user
            // had opened the table. They must go back on the failure path too, or the data set
            // would stay without its handlers.
            events.DetachAll();
            try {
                dataSet->Open();
                if (dataSet->ControlsDisabled())
                    dataSet->EnableControls();
            } catch (...) {
                events.AttachAll();
                throw;
            }
            events.AttachAll();
        } catch (const std::exception &e) {
            qCWarning(lcSystem).noquote() << "ObnovTabulky" << dataSet->objectName() << ":" << e.what();
        }
    }
    m_ulozeneTabulky.reset();
}

// ---- other operations ---------------------------------------------------------------------

std::unique_ptr<TBoFirma> TdmG::NactiFirmu(int id) {
    // An id of zero or less means no company, answered with nullptr without touching the database.
    // Otherwise the caller owns the loaded object.
    if (id <= 0)
        return nullptr;
    auto firma = std::make_unique<TBoFirma>(&SystemApp().DbFirma());
    firma->SetID(id);
    firma->Load();
    return firma;
}

int TdmG::PocetFirem() {
    TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
    firmy.SetDefaultFilter();
    return firmy.Count();
}

// One more than the highest stored PohledID: with 3 and 7 stored it gives 8, so gaps are not
// refilled. Nothing is reserved; the number is taken once the record is posted.
int TdmG::NovePohledID() {
    return SQLMaxInteger(QStringLiteral("PohledID"), taPohledy) + 1;
}

// True when a calendar record has both this date and its Upozornit flag set; a record for the day
// without the flag does not count.
bool TdmG::MaUpozorneni(TDateTime date) {
    return RecExists(taKalendar, QStringLiteral("Datum;Upozornit"), QVariantList{date.toDate(), true});
}

// Fetches one field of the municipality whose record for this PSC is marked HlavniPosta, since
// several records may share a code. A missing record and a null field both give an empty value, so
// the caller cannot tell them apart.
void TdmG::UdajObce(const QString &psc, const QString &fieldName, QString &value) {
    if (!taObce->Active())
        taObce->Open();
    // LookupEx searches a record being edited through a second cursor, so the edit stays.
    const QVariant found = LookupEx(taObce, QStringLiteral("PSC;HlavniPosta"), QVariantList{psc, true},
                                    fieldName, QVariant(), false, false);
    value = found.isValid() && !found.isNull() ? found.toString() : QString();
}

// Trims the caller's string in place and tests length alone: " 12345 " becomes "12345" and passes,
// "123 45" has six characters and does not, and an empty code passes.
bool TdmG::PlatnePSC(QString &psc) {
    psc = psc.trimmed();
    return psc.size() <= 5;
}

// ---- municipality record checks ---------------------------------------------------------

void TdmG::ZkontrolujObec(TField *field) {
    // Refills the shared message lists, which are emptied first so that findings of an earlier
    // record do not mix in. A null field means the whole record is checked; otherwise just the
    // checks concerning that field run.
    TDataModules &modules = SystemApp().DataModules();
    modules.Errors.clear();
    modules.Warnings.clear();
    modules.Tips.clear();
    ChybyObce(field);
    VarovaniObce(field);
    TipyObce(field);
}

void TdmG::ChybyObce(TField *) {}

void TdmG::VarovaniObce(TField *) {}

void TdmG::TipyObce(TField *field) {
    TField *obec = taObce->FieldByName(QStringLiteral("Obec"));
    if (field && field != obec)
        return;
    const QString name = obec->AsString();
    // A tip does not block saving. "Brno" with four characters brings one, "Praha" with five does
    // not; an empty name brings one as well.
    if (name.size() <= 4)
        SystemApp().DataModules().Tips.push_back(
            {QStringLiteral("G004 Neni to kratky nazev obce? ") + name, obec});
}

namespace {
QStringList LinesOf(const TCheckList &list) {
    QStringList lines;
    for (const TCheckLine &line : list)
        lines << line.Text;
    return lines;
}
} // namespace

// Checks the whole record before it is written. EAbort stops the post without an error message of
// its own, since the user has already seen the list. The lists stay filled for taObceAfterPost.
void TdmG::taObceBeforePost(TDataSet *) {
    ZkontrolujObec(nullptr);
    TDataModules &modules = SystemApp().DataModules();
    if (!modules.Errors.empty()) {
        MsgErrorList(QString(), LinesOf(modules.Errors));
        throw EAbort();
    }
    // No to the warnings keeps the record in edit, as an error would.
    if (MsgWarningsAskSave(QString(), LinesOf(modules.Warnings)) != IDYES)
        throw EAbort();
}

// Hands the current message lists over to the system module as the stored messages of this
// municipality, replacing earlier ones. Without that module the lists are just emptied, so they do
// not linger for the next check.
void TdmG::NahradZpravyObce() {
    TDataModules &modules = SystemApp().DataModules();
    auto *lsys = qobject_cast<TdmLsys *>(modules.dmLsys());
    if (!lsys) {
        modules.Errors.clear();
        modules.Warnings.clear();
        modules.Tips.clear();
        return;
    }
    // The register window, when one is open, names the messages' window.
    const QObject *form = SystemApp().Providers().StartUpWindows().FindOpenWindow(QLatin1String(kOknoGObce));
    lsys->ReplaceSysMsgs(QLatin1String(kOknoGObce), form, taObce, nullptr, modules.Errors, modules.Warnings,
                         modules.Tips);
}

// Relies on the lists filled in BeforePost, so nothing may refill them between the two events.
void TdmG::taObceAfterPost(TDataSet *) {
    NahradZpravyObce();
}

// The cancelled edit's findings no longer fit the record, so the restored one is checked afresh
// and its messages are stored again.
void TdmG::taObceAfterCancel(TDataSet *dataSet) {
    // A cancelled insert into an empty register leaves no record to check.
    if (dataSet->IsEmpty())
        return;
    ZkontrolujObec(nullptr);
    NahradZpravyObce();
}

// ---- tables of older installations ------------------------------------------------------

QString TdmG::KelmProgramKey(int kind) {
    static constexpr const char *kKeys[] = {"Varnel5", "Varnel6", "Varnel7", "Varnel8",  "Varnel9",
                                            "Zorv98",  "Zorv99",  "Zorv2K",  "Zorv2001", "Zorv2002"};
    // Kinds 5 to 14 index the ten keys: 5 gives "Varnel5", 10 gives "Zorv98" and 14 gives
    // "Zorv2002". Outside this range the result is an empty key; the bounds must change together
    // with the array.
    return kind >= 5 && kind <= 14 ? QLatin1String(kKeys[kind - 5]) : QString();
}

// Opens the master before the detail. A failure is logged and the answer comes from the state of
// both tables, so false can also mean that one of them did open.
bool TdmG::OtevriIETabulky() {
    try {
        taIeTables->Open();
        taIeFields->Open();
    } catch (const std::exception &e) {
        qCWarning(lcSystem).noquote() << "OtevriIETabulky:" << e.what();
    }
    return taIeTables->Active() && taIeFields->Active();
}

// The detail closes before its master, so it is not narrowed again while the master goes away.
void TdmG::ZavriIETabulky() {
    taIeFields->Close();
    taIeTables->Close();
}

// An unknown table and an unreadable description both count as not indexed.
bool TdmG::JeKelmIndexovana(const QString &programKey, const QString &tableName) {
    if (!EnsureOpen(taIeTables) || !taIeTables->FindKey({programKey, tableName}))
        return false;
    return taIeTables->FieldByName(QStringLiteral("Indexed"))->AsBoolean();
}

// Fills data with the field definitions of one old table. FindKey places the master taIeTables,
// and the link then limits taIeFields to that table's rows. True says the table is described, even
// when no field was added; false means the description is missing or cannot be opened.
bool TdmG::NactiKelmPolozky(TKelmDataInterface &data, const QString &programKey, const QString &tableName) {
    if (!EnsureOpen(taIeTables) || !EnsureOpen(taIeFields) || !taIeTables->FindKey({programKey, tableName}))
        return false;
    const auto integer = [this](const char *name) {
        return taIeFields->FieldByName(QLatin1String(name))->AsInteger();
    };
    const auto text = [this](const char *name) {
        return taIeFields->FieldByName(QLatin1String(name))->AsString();
    };
    for (taIeFields->First(); !taIeFields->Eof(); taIeFields->Next()) {
        const QString typ = text("Typ");
        TKelmFieldDef def;
        def.Offset = integer("Offset");
        def.Field = text("Field");
        // The first character of Typ decides the kind, and an empty type becomes a space, which
        // matches no case. Just the columns meaningful for the kind are read; def is new for each
        // row, so nothing carries over from the previous one.
        switch ((typ.isEmpty() ? QChar(u' ') : typ.at(0)).unicode()) {
        case u'@':
        case u'D':
        case u'T':
            def.Kind = TKelmFieldKind::Date;
            def.Mask = text("Mask");
            break;
        case u'A':
            def.Kind = TKelmFieldKind::Text;
            def.Size = integer("Size");
            def.Coded = taIeFields->FieldByName(QStringLiteral("Coded"))->AsBoolean();
            break;
        case u'B':
            def.Kind = TKelmFieldKind::Byte;
            break;
        case u'F':
            def.Kind = TKelmFieldKind::Fixed;
            def.L1 = integer("L1");
            def.L2 = integer("L2");
            break;
        case u'M':
            def.Kind = TKelmFieldKind::Memo;
            def.Coded = taIeFields->FieldByName(QStringLiteral("Coded"))->AsBoolean();
            break;
        case u'N':
            def.Kind = TKelmFieldKind::Packed;
            def.L1 = integer("L1");
            break;
        case u'R':
            def.Kind = TKelmFieldKind::Real;
            break;
        default:
            // In a switch inside a for loop, continue goes on with the loop: Next still runs and
            // AddField is skipped.
            continue; // a kind the reader does not know adds no field
        }
        data.AddField(def);
    }
    return true;
}

// Opens one table of an older installation through its catalogue. The steps are ordered: find the
// entry, learn whether it is indexed, create the reader, give it the fields, and then open it. The
// caller owns the result; nullptr means failure, with the reason in duvod when that pointer is
// given.
std::unique_ptr<TKelmDataInterface> TdmG::OtevriKelmTabulku(TKelmCatalogInterface &catalog, int kind,
                                                            const QString &fileName, const QString &tableName,
                                                            const QString &folder1, const QString &folder2,
                                                            const QString &folder3, QString *duvod) {
    QString file;
    try {
        if (!catalog.HasEntry(tableName))
            throw EKelmDataError(QStringLiteral("Chybí záznam o %1 v katalogu.").arg(tableName));
        // The catalogue stores a path with backslashes, which Qt splits only on Windows; after the
        // replacement "C:\DATA\OBCE.DAT" gives "OBCE.DAT" everywhere. The folder is dropped
        // because the data folder is worked out separately.
        file = !fileName.isEmpty() ? fileName
                                   : QFileInfo(QString(catalog.EntryFile()).replace(u'\\', u'/')).fileName();
        const QString key = KelmProgramKey(kind);
        const bool indexed = JeKelmIndexovana(key, tableName);
        std::unique_ptr<TKelmDataInterface> data =
            catalog.CreateData(catalog.DataFolder(folder1, folder2, folder3), indexed, file);
        if (!NactiKelmPolozky(*data, key, tableName))
            throw EKelmDataError(QStringLiteral("Chybí popis struktury v metadatech."));
        data->Open();
        // A reader may stay closed without throwing. The reason then goes to duvod alone and no
        // message box appears, unlike for the exceptions below.
        if (!data->Active() && duvod)
            *duvod = data->DuvodNeotevreni();
        return data->Active() ? std::move(data) : nullptr;
    } catch (const std::exception &e) {
        if (duvod)
            *duvod = MessageOf(e);
        MsgError(QString(), QStringLiteral("Chyba při převodu dat z %1.\n%2").arg(file, MessageOf(e)));
        return nullptr;
    }
}

// ---- dictionaries -------------------------------------------------------------------------

QString TdmG::TypUcetnictvi() {
    // Without an open company there is no accounting type, and the empty result makes searches
    // fall back to the general dictionary row.
    if (!IsFirmaOpen())
        return {};
    return SystemApp().Providers().UnitData().CurrentFirmaTypOrganizace();
}

// Maps a special accounting type to the basic one whose dictionary rows it shares: C to J, and N,
// R and V to P. Other types, the empty one included, come back unchanged.
QString TdmG::OdvozenyTyp(const QString &kind) {
    if (kind == u"C")
        return QStringLiteral("J");
    if (kind == u"N" || kind == u"R" || kind == u"V")
        return QStringLiteral("P");
    return kind;
}

// Opens a table on demand and turns a failure into a logged false, so labels can fall back to
// plain names. A table already open keeps its position.
bool TdmG::EnsureOpen(TTable *table) {
    if (table->Active())
        return true;
    try {
        table->Open();
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcSystem) << "dictionary" << table->TableName() << "cannot be opened:" << e.what();
        return false;
    }
}

// Places taFields on the row for a field and leaves it there; callers read the columns from that
// position, so no other search may come between. After false the position must not be used.
bool TdmG::NajdiMetadataPole(const QString &tableName, const QString &fieldName) {
    if (!EnsureOpen(taFields))
        return false;
    const QString key = DictionaryTableName(tableName);
    // For type C the keys tried are the empty one, "C" and then "J"; for R they are the empty one,
    // "R" and "P".
    const QString kind = TypUcetnictvi();
    // The general row first, so it always wins over a kind's row.
    for (const QString &proUcto : {QString(), kind, OdvozenyTyp(kind)})
        if (taFields->FindKey({key, fieldName, proUcto}))
            return true;
    return false;
}

// Tells whether the row taFields stands on applies to the open unit's accounting type, so a
// successful NajdiMetadataPole must precede it. ProUcto holds a set of letters: "JR" accepts J and
// C through its J, and R through its R, but not P. Without an open unit the answer is false.
bool TdmG::PoleProTypUcetnictvi() const {
    const QString kind = TypUcetnictvi();
    if (kind.isEmpty())
        return false;
    const QString p = taFields->FieldByName(QStringLiteral("ProUcto"))->AsString();
    const auto has = [&p](QChar c) { return p.contains(c); };
    // An empty ProUcto marks a general row, valid for every known type.
    if (p.isEmpty())
        return true;
    if (kind == u"H" && has(u'H'))
        return true;
    if (has(u'J') && (kind == u"J" || kind == u"C"))
        return true;
    if (has(u'C') && kind == u"C")
        return true;
    if (has(u'P') && (kind == u"P" || kind == u"R" || kind == u"N" || kind == u"V"))
        return true;
    for (QChar c : {u'R', u'N', u'V'})
        if (has(c) && kind == QString(c))
            return true;
    return false;
}

// A field whose data set is not a table, a query's for instance, has no dictionary row, as the key
// starts with the table's name.
bool TdmG::FindFieldRow(TField *field) {
    const auto *table = qobject_cast<const TTable *>(field->DataSet());
    return table && NajdiMetadataPole(table->TableName(), field->FieldName());
}

// An empty label counts as missing, and the field's own name is then used, so the result is not
// blank for a named field.
QString TdmG::PopisPole(TField *field) {
    if (FindFieldRow(field)) {
        const QString label = taFields->FieldByName(QStringLiteral("DisplayLabel"))->AsString();
        if (!label.isEmpty())
            return label;
    }
    return field->FieldName();
}

// Falls back to the field's display label, which NastavPopiskyPoli may already have set from the
// same dictionary.
QString TdmG::NapovedaPole(TField *field) {
    if (FindFieldRow(field)) {
        const QString hint = taFields->FieldByName(QStringLiteral("ShortHint"))->AsString();
        if (!hint.isEmpty())
            return hint;
    }
    return field->DisplayLabel();
}

// A field unknown to the dictionary counts as writable.
bool TdmG::PoleJenProCteni(TField *field) {
    return FindFieldRow(field) && taFields->FieldByName(QStringLiteral("ReadOnly"))->AsBoolean();
}

// Reads both values after a single search. The outputs are reset first, so on false they are
// writable and blank, not leftovers of the caller's previous field.
bool TdmG::NapovedaACteniPole(TField *field, bool &readOnly, QString &hint) {
    readOnly = false;
    hint.clear();
    if (!FindFieldRow(field))
        return false;
    readOnly = taFields->FieldByName(QStringLiteral("ReadOnly"))->AsBoolean();
    hint = taFields->FieldByName(QStringLiteral("ShortHint"))->AsString();
    return true;
}

// True says the field has a dictionary row, not that it has a lookup; the caller still has to look
// at whether lookupForm is empty.
bool TdmG::LookupPole(TField *field, QString &lookupForm, QString &lookupFields) {
    lookupForm.clear();
    lookupFields.clear();
    if (!FindFieldRow(field))
        return false;
    lookupForm = taFields->FieldByName(QStringLiteral("LKForm"))->AsString();
    lookupFields = taFields->FieldByName(QStringLiteral("LKFields"))->AsString();
    return true;
}

QString TdmG::PopisTabulky(TTable *table) {
    if (!table || !EnsureOpen(taTables) || !taTables->FindKey({DictionaryTableName(table->TableName())}))
        return {};
    const QString kind = TypUcetnictvi();
    // H takes the DU label and J or C the JU one; everything else falls to PU, including the empty
    // type when no unit is open.
    const char *column = kind == u"H"                   ? "DisplayLabelDU"
                         : kind == u"J" || kind == u"C" ? "DisplayLabelJU"
                                                        : "DisplayLabelPU";
    return taTables->FieldByName(QLatin1String(column))->AsString();
}

// Depends on the open unit's accounting type through PopisTabulky, so labels have to be set again
// after the unit changes.
void TdmG::NastavPopiskyTabulek(TdmAbs *module) {
    if (!module)
        return;
    for (TFTable *table : module->findChildren<TFTable *>()) {
        // A table the dictionary does not know (or cannot tell) is labelled by its name.
        const QString label = PopisTabulky(table);
        table->SetDisplayLabel(label.isEmpty() ? table->TableName() : label);
        NastavPopiskyPoli(table);
    }
}

// A field found in the dictionary takes its DisplayLabel as it stands, even an empty one; one not
// found keeps its label and just has its tag reset.
void TdmG::NastavPopiskyPoli(TTable *table) {
    try {
        for (int i = 0; i < table->Fields().Count(); ++i) {
            TField *field = table->Fields()[i];
            if (FindFieldRow(field)) {
                field->SetDisplayLabel(taFields->FieldByName(QStringLiteral("DisplayLabel"))->AsString());
                // The tag tells the controls whether the field has a lookup form: 1 when LKForm is
                // filled, 0 otherwise.
                field->SetTag(taFields->FieldByName(QStringLiteral("LKForm"))->AsString().isEmpty() ? 0 : 1);
            } else {
                field->SetTag(0);
            }
        }
    } catch (const std::exception &e) {
        // The table keeps the labels it had. A label's change redraws the controls of its
        // table, which may stand on a record gone meanwhile; at a change of unit the tables of
        // the unit closing must still be let go after it.
        qCWarning(lcSystem).noquote() << "labels of" << table->TableName() << ":" << e.what();
    }
}

void TdmG::DoSysAfterOpen(TDataSet *dataSet) {
    auto *table = qobject_cast<TTable *>(dataSet);
    // The dictionaries label the others, not themselves.
    if (!table || table == taFields || table == taTables)
        return;
    NastavPopiskyPoli(table); // the table stays open with the labels it had
}

// Relabels the unit and system modules; this module's own tables are labelled in OpenDatasets.
// Missing modules are skipped inside NastavPopiskyTabulek.
void TdmG::NastavPopiskyModulu() {
    const TDataModules &modules = SystemApp().DataModules();
    for (TdmAbs *module : {modules.dmL(), modules.dmLsys(), modules.dmC(), modules.dmK()})
        NastavPopiskyTabulek(module);
}
