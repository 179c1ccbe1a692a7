/*
 * Gives data modules their shared behaviour: creating tables, guarding and stamping records,
 * running the default steps of an import, checking rights, and connecting the databases.
 * Initialize wires the tables that exist at that moment, and their system events then go to one
 * handler module, which tests the period before a save is stamped. Import rules run between a
 * snapshot of field values and a comparison, which decides what is noted or put back. Connecting
 * goes through the virtual DoConnect, with exceptions turned into a message. Closing datasets
 * leaves a list that the matching reopen consumes, so the two calls belong in pairs.
 */
#include "system/DmAbs.h"

#include "lib/Cleanup.h"
#include "lib/DataSetUtils.h"
#include "lib/EngineSettings.h"
#include "lib/FTable.h"
#include "lib/FileUtils.h"
#include "lib/IniFiles.h"
#include "lib/MarkedRows.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/SqlTexts.h"
#include "platform/db/DbConsts.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TNumericFields.h"
#include "platform/db/TSession.h"
#include "platform/sql/TQuery.h"
#include "system/DataModules.h"
#include "system/FolderLayout.h"
#include "system/Logging.h"
#include "system/SystemApp.h"
#include "system/TableDefinitions.h"
#include "system/Users.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>

namespace {

// Shared by DoSysBeforePost and PeriodRefusal, so an import reports the same sentence that a typed
// save shows in its box.
const QString kPostOutsidePeriod =
    QStringLiteral("Záznam nelze uložit, protože není ve zpracovávaném období");

// Shows the refusal of the period guard and stops the operation silently.
void RefuseOutsidePeriod(const QString &text) {
    MsgInfo(QString(), text);
    throw EAbort();
}

// A dataset that is neither a table nor a query gives an empty name, which matches no named
// database in OwnsDataSet.
QString DatabaseNameOf(const TDataSet *dataSet) {
    if (const auto *table = qobject_cast<const TTable *>(dataSet))
        return table->DatabaseName();
    if (const auto *query = qobject_cast<const TQuery *>(dataSet))
        return query->DatabaseName();
    return {};
}

} // namespace

// ---- TdmAbs -----------------------------------------------------------------------------

TdmAbs::TdmAbs(QObject *parent) : QObject(parent) {}

TdmAbs::~TdmAbs() = default;

// The three installers below walk the children present now, so a table created after this call
// gets no guard, stamps or error handling unless it is wired separately.
void TdmAbs::Initialize() {
    if (m_initialized)
        return;
    m_initialized = true;
    m_periodCheck = true;
    // The global module answers for every table; the one made while there is none is it.
    TdmAbs *global = HasSystemApp() ? SystemApp().DataModules().dmG() : nullptr;
    BindSystemEventsTo(global ? global : this);
    InstallPostErrorHandlers();
    InstallAskCanDuplicate();
}

void TdmAbs::BindSystemEventsTo(TdmAbs *handler) {
    // The handler may be destroyed before this module's tables. The weak pointer then reads null,
    // and the bound events do nothing instead of calling a dead object.
    const QPointer<TdmAbs> guard(handler);
    m_systemEvents = guard;
    // Turns a member function into an event handler. The call through the member pointer is still
    // virtual, so an override in the handler's class is the one that runs.
    const auto bind = [guard](void (TdmAbs::*op)(TDataSet *)) {
        return [guard, op](TDataSet *dataSet) {
            if (guard)
                (guard.data()->*op)(dataSet);
        };
    };
    for (TFTable *table : FTables()) {
        table->OnSysBeforeEdit = bind(&TdmAbs::DoSysBeforeEdit);
        table->OnSysBeforeDelete = bind(&TdmAbs::DoSysBeforeDelete);
        table->OnSysBeforePost = bind(&TdmAbs::DoSysBeforePost);
        table->OnSysNewRecord = bind(&TdmAbs::DoSysNewRecord);
        table->OnSysAfterOpen = bind(&TdmAbs::DoSysAfterOpen);
    }
}

// The table is tied to its database by name, not by pointer, so db must already carry its
// DatabaseName here. Having the module as parent gives it ownership and lets FTables find the
// table.
TFTable *TdmAbs::NewFTable(const char *name, TDatabase *db, const char *file) {
    auto *table = new TFTable(this);
    table->setObjectName(QLatin1String(name));
    table->SetDatabaseName(db->DatabaseName());
    table->SetTableName(QLatin1String(file));
    return table;
}

TTable *TdmAbs::NewTable(const char *name, TDatabase *db, const char *file) {
    auto *table = new TTable(this);
    table->setObjectName(QLatin1String(name));
    table->SetDatabaseName(db->DatabaseName());
    table->SetTableName(QLatin1String(file));
    return table;
}

TDataSource *TdmAbs::NewSource(const char *name, TDataSet *dataSet) {
    auto *source = new TDataSource(this);
    source->setObjectName(QLatin1String(name));
    source->SetDataSet(dataSet);
    return source;
}

QList<TFTable *> TdmAbs::FTables() const {
    return findChildren<TFTable *>();
}

QList<TTable *> TdmAbs::Tables() const {
    return findChildren<TTable *>();
}

const TDataModuleServices *TdmAbs::Services() {
    return HasSystemApp() ? &SystemApp().DataModules().Services : nullptr;
}

// metaObject is virtual and gives the most derived class that declares Q_OBJECT. A subclass
// without that macro would read and write its base's section.
QString TdmAbs::GetSection() const {
    return QString::fromLatin1(metaObject()->className());
}

// The table's own interval test comes first, and the PeriodCheck flag matters just for a record
// that fails it. Datasets other than TFTable are accepted at once. The period bounds stored in
// this module are not read here.
bool TdmAbs::IsInPeriod(TDataSet *dataSet) const {
    auto *table = qobject_cast<TFTable *>(dataSet);
    if (!table || table->DoIsInDTInterval())
        return true;
    return !m_periodCheck;
}

void TdmAbs::DoSysBeforeEdit(TDataSet *dataSet) {
    if (!IsInPeriod(dataSet))
        RefuseOutsidePeriod(QStringLiteral("Záznam nelze editovat, protože není ve zpracovávaném období"));
}

void TdmAbs::DoSysBeforeDelete(TDataSet *dataSet) {
    if (!IsInPeriod(dataSet))
        RefuseOutsidePeriod(QStringLiteral("Záznam nelze smazat, protože není ve zpracovávaném období"));
}

void TdmAbs::DoSysBeforePost(TDataSet *dataSet) {
    if (!IsInPeriod(dataSet))
        RefuseOutsidePeriod(kPostOutsidePeriod);
    // Reached just when the period allows the save, since the refusal above leaves by exception. A
    // refused record is therefore never stamped.
    DoWriteSysInfo(dataSet);
}

QString TdmAbs::PeriodRefusal(TDataSet *dataSet) const {
    // Asks the same module that the table events were bound to. Asking this one instead could give
    // an import a different answer than the save itself, because each module has its own
    // PeriodCheck.
    const TdmAbs *guard = m_systemEvents ? m_systemEvents.data() : this;
    return guard->IsInPeriod(dataSet) ? QString() : kPostOutsidePeriod;
}

void TdmAbs::DoWriteSysInfo(TDataSet *dataSet) {
    // Field values can be assigned while a record is being edited or inserted; in another state
    // the stamps are skipped.
    if (dataSet->State() != dsEdit && dataSet->State() != dsInsert)
        return;
    try {
        if (TField *user = dataSet->FindField(QStringLiteral("Uzivatel")))
            user->SetAsString(QString::number(SystemApp().BoUser().ID()));
        if (TField *changed = dataSet->FindField(QStringLiteral("Zmeneno")))
            changed->SetAsDateTime(TDateTime::now());
    } catch (const std::exception &e) {
        // The error is shown but not passed on, so the save continues. If the user was written and
        // the time failed, the record keeps the new user with its old time.
        MsgError(QStringLiteral("Chyba v DoWriteSysInfo ") + dataSet->Name(), MessageOf(e));
    }
}

void TdmAbs::DoSysNewRecord(TDataSet *dataSet) {
    SystemApp().BoUser().StampUID(dataSet);
}

void TdmAbs::DoSysAfterOpen(TDataSet *) {}

void TdmAbs::SetPeriodCheck(bool value) {
    if (value != m_periodCheck)
        m_periodCheck = value;
}

void TdmAbs::SetPeriodFrom(TDateTime value) {
    if (value != m_periodFrom)
        m_periodFrom = value;
}

void TdmAbs::SetPeriodTo(TDateTime value) {
    if (value != m_periodTo)
        m_periodTo = value;
}

void TdmAbs::SetPeriod(TDateTime from, TDateTime to) {
    if (from != m_periodFrom || to != m_periodTo) {
        m_periodFrom = from;
        m_periodTo = to;
    }
}

QString TdmAbs::GetIniFileName() const {
    return SystemApp().BoUser().GetIniFileName();
}

void TdmAbs::NastavAktivni(bool value) {
    if (value == m_thousandSeparator)
        return;
    // The formats are changed before the flag. If this step throws, the flag keeps its old value
    // and a repeated call tries again instead of returning early.
    ApplySepThousand(value);
    m_thousandSeparator = value;
}

// Safe to repeat, because just the first character is examined: "0.00" becomes ",0.00" once and
// stays so, and turning the separator off gives "0.00" back. Empty formats are skipped, since a
// lone comma would turn them into a real format.
void TdmAbs::ApplySepThousand(bool value) {
    for (TNumericField *field : findChildren<TNumericField *>()) {
        const QString format = field->DisplayFormat();
        if (format.isEmpty())
            continue;
        const bool hasComma = format.startsWith(u',');
        if (value && !hasComma)
            field->SetDisplayFormat(u',' + format);
        else if (!value && hasComma)
            field->SetDisplayFormat(format.mid(1));
    }
}

void TdmAbs::GenUniqueValues(TTable *table, TGenUniqueFields &fields) {
    TQuery query;
    query.SetDatabaseName(table->DatabaseName());
    for (TGenUniqueField &item : fields) {
        // For a field KOD of table T the text is SELECT MAX(KOD) FROM T. On an empty table the
        // result is a single row holding NULL, so reading the first field works there too, and
        // NextFieldValue gets the NULL.
        query.SQL().SetText(
            QStringLiteral("SELECT MAX(%1) FROM %2").arg(item.Field->FieldName(), table->TableName()));
        query.Open();
        const QVariant greatest = query.Fields()[0]->AsVariant();
        NextFieldValue(item.Field, greatest, item.Next);
        // Value remembers where the numbering began. NextUniqueValues compares against it to
        // notice that the values have come round to the start.
        item.Value = item.Next;
        query.Close();
    }
}

bool TdmAbs::NextUniqueValues(TTable *table, TGenUniqueFields &fields, bool all) {
    // Must run while the table still stands on the record just stored, before any number is
    // advanced.
    PridejUlozeny(table);
    for (TGenUniqueField &item : fields) {
        if (item.Kept || (!all && item.Supplied))
            continue;
        // Next serves as both input and output. If the successors of 5 run up to the end and come
        // round to 5 again, Next equals Value and the supply is exhausted. Items earlier in the
        // list have already moved on when this returns false.
        if (!NextFieldValue(item.Field, item.Next, item.Next) || item.Next == item.Value)
            return false;
    }
    return true;
}

QVariant TdmAbs::ImportGeneratedValue(TTable *, const TGenUniqueField &item) {
    return item.Next;
}

// Decides by data type alone: a text code or a floating-point key falls to the default and is not
// numbered, even when its values look like numbers.
bool TdmAbs::NumberedField(const TTable *, const TField *field) const {
    switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return true;
    default:
        return false;
    }
}

QStringList TdmAbs::ImportRequiredFields(const TTable *) const {
    return {};
}

QString TdmAbs::CompleteImportedRecord(TTable *) {
    return {};
}

void TdmAbs::NeprevzataHodnota(const TField *field, const QString &hodnota, const QString &duvod) {
    PoznamkaImportu(QStringLiteral("- hodnota „%1“ údaje %2 nebyla převzata, %3")
                        .arg(hodnota, field->DisplayLabel(), duvod));
}

// Compares the fields before and after the step. If the line gave 100 and the step computes 120,
// the record keeps 120 and a note names the lost 100. Outside an import the set of given fields is
// null, so the step simply runs without notes.
void TdmAbs::OdvodPriUlozeni(TDataSet *table, std::initializer_list<const char *> pole, const QString &duvod,
                             const std::function<void()> &krok) {
    struct TPred {
        TField *field;
        QVariant value;
        QString text;
    };
    // Holds just those named fields that exist, have a value and were set by the line. The text is
    // taken now because after the step the field shows the new value.
    std::vector<TPred> pred;
    for (const char *name : pole)
        if (TField *field = table->FindField(QLatin1String(name));
            field && !VarIsNullOrEmpty(field->AsVariant()) && m_zadanaImportu &&
            std::find(m_zadanaImportu->begin(), m_zadanaImportu->end(), field) != m_zadanaImportu->end())
            // Its text as a file writes it.
            pred.push_back({field, field->AsVariant(),
                            field->DataType() != ftBoolean ? field->AsString()
                            : field->AsBoolean()           ? QStringLiteral("PRAVDA")
                                                           : QStringLiteral("NEPRAVDA")});
    // Runs even when nothing is being watched. An exception from it passes to the caller and no
    // note is made.
    krok();
    for (const TPred &p : pred)
        if (p.field->AsVariant() != p.value)
            NeprevzataHodnota(p.field, p.text, duvod);
}

void TdmAbs::UpozorneniImportu(const QString &text) {
    PoznamkaImportu(QStringLiteral("- upozornění „%1“").arg(text));
}

QString TdmAbs::CompleteImportedLine(TTable *table, const std::vector<TField *> &) {
    return CompleteImportedRecord(table);
}

void TdmAbs::PodleZmenenych(const std::vector<TField *> &zadana, std::initializer_list<const char *> podle,
                            const std::function<void()> &pravidla) {
    // With no fields from a line there is nothing to protect. The early exit also keeps front()
    // below from being called on an empty vector.
    if (zadana.empty()) {
        pravidla();
        return;
    }
    // The line's values must be copied before the rules run, since the rules may write to these
    // very fields.
    std::vector<std::pair<TField *, QVariant>> zeSouboru;
    zeSouboru.reserve(zadana.size());
    for (TField *field : zadana)
        zeSouboru.emplace_back(field, field->AsVariant());
    TDataSet *table = zadana.front()->DataSet();
    // Those of the named fields that the line really set. The list may come out empty, and
    // OdvodZeSouboru then treats the rule as having no emptied source field.
    std::vector<const TField *> zmenena;
    for (const char *name : podle)
        if (const TField *field = table->FindField(QLatin1String(name));
            field && std::find(zadana.begin(), zadana.end(), field) != zadana.end())
            zmenena.push_back(field);
    OdvodZeSouboru(table, zmenena, pravidla);
    // If the line gave both a postcode and a town and the rule derives another town from the
    // postcode, the line's town wins here. Empty values go through Clear, so an empty text is put
    // back as null.
    for (const auto &[field, value] : zeSouboru)
        if (VarIsNullOrEmpty(value))
            field->Clear();
        else
            field->SetAsVariant(value);
}

// Snapshots the record, runs the rule and then judges by the differences. One field with a new
// non-empty value means the rule found something, and its result stands whole. If it did nothing
// but empty fields, those get their former values back.
void TdmAbs::OdvodZeSouboru(TDataSet *table, const std::vector<const TField *> &podle,
                            const std::function<void()> &pravidlo) {
    // Just null and empty text count as empty; a numeric zero or a false is a value.
    const auto prazdne = [](const TField *field) {
        return field->IsNull() || (field->DataType() == ftString && field->AsString().isEmpty());
    };
    // An emptied field brings what emptying it by typing brings: what its rule empties stays
    // empty.
    const bool sHodnotou = std::none_of(podle.begin(), podle.end(), prazdne);
    struct TPred {
        TField *field;
        QVariant value;
        bool prazdne;
    };
    std::vector<TPred> pred;
    // When a source field was emptied the snapshot stays empty, so both loops below have nothing
    // to do and the rule's clearing stands.
    if (sHodnotou) {
        pred.reserve(std::size_t(table->Fields().Count()));
        // Stored fields alone are watched. Calculated and lookup fields change as a consequence of
        // others and would pass for something the rule found.
        for (TField *field : table->Fields())
            if (field->FieldKind() == fkData)
                pred.push_back({field, field->AsVariant(), prazdne(field)});
    }
    pravidlo();
    // Found: the rule gave some field a value it had not held.
    std::vector<const TPred *> vyprazdnena;
    // Say the record holds town "Praha" and the rule for an unknown postcode clears it: no field
    // gained a value, so "Praha" is kept for restoring. Had the rule also filled in another field,
    // the return here would leave the town empty.
    for (const TPred &p : pred) {
        if (!prazdne(p.field)) {
            if (p.field->AsVariant() != p.value)
                return;
        } else if (!p.prazdne) {
            vyprazdnena.push_back(&p);
        }
    }
    for (const TPred *p : vyprazdnena) {
        // The change handler is taken off while the old value goes back; otherwise the assignment
        // could start the same rule again and empty the field once more. The cleanup object
        // restores the handler even when the assignment throws.
        const TFieldNotifyEvent zmena = std::exchange(p->field->OnChange, nullptr);
        const TScopeCleanup zpet([&] { p->field->OnChange = zmena; });
        p->field->SetAsVariant(p->value);
    }
}

// Compares field pointers, so zadana must hold fields of this same table object. A name the table
// lacks gives false.
bool TdmAbs::Zadano(const TDataSet *table, const std::vector<TField *> &zadana, const char *name) {
    const TField *field = table->FindField(QLatin1String(name));
    return field && std::find(zadana.begin(), zadana.end(), field) != zadana.end();
}

bool TdmAbs::ExportsStoredFields(const TTable *, QStringList &derived) const {
    derived.clear();
    return false;
}

namespace {

// Ties a transaction to the object's lifetime: the constructor starts it, and leaving the scope
// without Commit rolls it back. With a null database every operation does nothing.
class TImportOneDatabase : public TImportTransaction {
public:
    explicit TImportOneDatabase(TDatabase *db) : m_db(db) {
        if (m_db)
            m_db->StartTransaction();
    }
    ~TImportOneDatabase() override {
        if (!m_db || !m_db->InTransaction())
            return;
        // An exception must not leave a destructor, least of all while another one is unwinding
        // the import, so a failed rollback is just logged.
        try {
            m_db->Rollback();
        } catch (const std::exception &e) {
            qCWarning(lcSystem).noquote() << "the rollback of an import failed:" << MessageOf(e);
        }
    }
    void Commit() override {
        if (m_db && m_db->InTransaction())
            m_db->Commit();
        // Forgets the database after success, leaving the destructor nothing to do. If Commit
        // throws, this line is not reached and the destructor still rolls back.
        m_db = nullptr;
    }

private:
    TDatabase *m_db;
};

} // namespace

std::unique_ptr<TImportTransaction> TdmAbs::StartImportTransaction(TTable *table) {
    TDatabase *db = table->Database();
    // When a transaction is already running, the null makes this object inert: whoever started
    // that transaction decides on its commit or rollback. Starting another here would let the
    // import end work that is not its own.
    return std::make_unique<TImportOneDatabase>(db && !db->InTransaction() ? db : nullptr);
}

void TdmAbs::PostImportedRecord(TTable *table) {
    table->Post();
}

void TdmAbs::EditImportedRecord(TTable *table) {
    table->Edit();
}

void TdmAbs::SetRightsEntity(const TDataSet *table, qint32 entita) {
    // The key is a plain pointer that is not owned, and RightsTable later looks through it at the
    // dataset. A registered dataset must therefore live as long as these lookups are made.
    // Registering 0 leaves an entry that reads as unguarded.
    m_rightsEntities[table] = entita;
}

qint32 TdmAbs::RightsEntity(const TDataSet *table) const {
    const auto it = m_rightsEntities.find(table);
    return it == m_rightsEntities.end() ? 0 : it->second;
}

// The folder is ignored but the extension counts, so "fak.db" finds a table named "sub/FAK.DB" and
// "fak" does not. The map has no order, so if two guarded tables share a file either may be
// returned.
const TTable *TdmAbs::RightsTable(const QString &soubor) const {
    for (const auto &[dataSet, entita] : m_rightsEntities)
        if (const auto *table = qobject_cast<const TTable *>(dataSet);
            table && entita &&
            QFileInfo(table->TableName()).fileName().compare(soubor, Qt::CaseInsensitive) == 0)
            return table;
    return nullptr;
}

QString TdmAbs::RightsRefusal(const TDataSet *table, bool novy) const {
    const qint32 entita = RightsEntity(table);
    // Without an entity, or without an application object to supply the user, there is nobody to
    // check and nothing is refused.
    if (!entita || !HasSystemApp())
        return {};
    TBoUser &user = SystemApp().BoUser();
    return novy ? user.InsertRefusal(entita) : user.EditRefusal(entita, table);
}

QString TdmAbs::ChangeRefusal(const TDataSet *) const {
    return {};
}

QString TdmAbs::EditRightsRefusal(const TDataSet *table, const QVariant &autor) const {
    const qint32 entita = RightsEntity(table);
    return entita && HasSystemApp() ? SystemApp().BoUser().EditRefusal(entita, autor) : QString();
}

QString TdmAbs::DeleteRightsRefusal(const TDataSet *table) const {
    const qint32 entita = RightsEntity(table);
    return entita && HasSystemApp() ? SystemApp().BoUser().DeleteRefusal(entita) : QString();
}

QString TdmAbs::RewriteRightsRefusal(const TTable *table, const QString &podminka,
                                     const QVariantList &hodnoty) const {
    const qint32 entita = RightsEntity(table);
    if (!entita || !HasSystemApp())
        return {};
    TBoUser &user = SystemApp().BoUser();
    // Who may change every user's records needs no look at the authors.
    const QString bezAutora = user.EditRefusal(entita, QVariant());
    if (bezAutora.isEmpty())
        return {};
    const TableDefinition *definice = FindTableDefinition(QFileInfo(table->TableName()).fileName());
    // Decides between two queries: one listing the distinct authors when the table definition has
    // a UID field, the other just counting the affected records.
    const bool autori = definice && FieldPosition(*definice, QStringLiteral("UID")) >= 0;
    TQuery query;
    query.SetDatabaseName(table->DatabaseName());
    // The condition enters the text as it is, while its values go in through parameters. With
    // authors the text reads SELECT DISTINCT UID FROM ... WHERE ..., so a thousand records by two
    // authors need just two checks.
    query.SQL().SetText(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                            .arg(autori ? QStringLiteral("DISTINCT UID") : QStringLiteral("COUNT(*)"),
                                 SQLTableName(table), podminka));
    // Stops at the shorter of the two lists, so surplus values or parameters are left alone.
    // Values are matched by position, not by name.
    for (qsizetype i = 0; i < hodnoty.size() && i < query.ParamCount(); ++i)
        query.Params()[int(i)].SetValue(hodnoty[i]);
    query.Open();
    // Without authors each record counts as somebody else's: one matching record is enough for the
    // general refusal, while no match means there is nothing to rewrite.
    if (!autori)
        return query.Fields()[0]->AsInteger() > 0 ? bezAutora : QString();
    for (query.First(); !query.Eof(); query.Next()) {
        const TField *uid = query.Fields()[0];
        if (QString odmitnuti =
                user.EditRefusal(entita, uid->IsNull() ? QVariant() : QVariant(uid->AsInteger()));
            !odmitnuti.isEmpty())
            return odmitnuti;
    }
    return {};
}

void TdmAbs::CheckRights(TDataSet *table, bool novy) const {
    const qint32 entita = RightsEntity(table);
    if (!entita)
        return;
    if (novy)
        SystemApp().BoUser().CheckInsert(entita);
    else
        SystemApp().BoUser().CheckEdit(entita, table);
}

void TdmAbs::InstallPostErrorHandlers() {
    for (TTable *table : Tables())
        table->OnPostError = [this](TDataSet *dataSet, EDatabaseError &error, TDataAction &action) {
            DoPostError(dataSet, error, action);
        };
}

// Without the service the action is left as it came, so the dataset handles the error in its usual
// way.
void TdmAbs::DoPostError(TDataSet *dataSet, EDatabaseError &error, TDataAction &action) {
    const TDataModuleServices *services = Services();
    if (services && services->HandleKeyViolation)
        services->HandleKeyViolation(dataSet, error, action);
}

void TdmAbs::InstallAskCanDuplicate() {
    for (TFTable *table : FTables())
        table->OnAskCanDuplicate = [this](TFTable *sender, TField *field, bool &canDuplicate) {
            DoAskCanDuplicate(sender, field, canDuplicate);
        };
}

void TdmAbs::DoAskCanDuplicate(TFTable *, TField *field, bool &canDuplicate) {
    const TDataModuleServices *services = Services();
    // Copying is allowed unless the service is present and answers true for the field. Without an
    // application object every field may be duplicated.
    canDuplicate = !(services && services->PoleJenProCteni && services->PoleJenProCteni(field));
}

void TdmAbs::WriteOCHECKRules(TExIniFile &ini) {
    for (TTable *table : Tables())
        if (table->MasterSource())
            ZapisVazbuOCHECK(ini, table, nullptr, 1, QString(), QString());
}

void TdmAbs::ZapisVazbuOCHECK(TExIniFile &ini, TTable *detail, TTable *master, int n, QString masterFields,
                              QString detailFields) {
    // The section is the file name without its folder and last extension, so "sub/POL.DB" writes
    // to section POL.
    const QString section = QFileInfo(detail->TableName()).completeBaseName();
    // The cast gives null when the master source shows a query or nothing at all, and the test
    // below then drops the rule.
    if (!master && detail->MasterSource())
        master = qobject_cast<TTable *>(detail->MasterSource()->DataSet());
    if (masterFields.isEmpty())
        masterFields = detail->MasterFields();
    if (detailFields.isEmpty())
        detailFields = detail->IndexFieldNames();
    // Checked before the first write, so a rule is written with all three of its keys or not at
    // all. For n = 2 they are MASTER2, MFIELDS2 and DFIELDS2.
    if (!master || masterFields.isEmpty() || detailFields.isEmpty())
        return;
    ini.WriteString(section, QStringLiteral("MASTER%1").arg(n), master->TableName());
    ini.WriteString(section, QStringLiteral("MFIELDS%1").arg(n), masterFields);
    ini.WriteString(section, QStringLiteral("DFIELDS%1").arg(n), detailFields);
}

void TdmAbs::WriteOCHECK(const QString &folder) {
    // The rules are rewritten into the file's image and the image replaces the file whole
    // (beside it, then renamed over), so a failed write leaves the former rules in place.
    TExIniFile ini(JoinPath(folder, QStringLiteral("OCHECK.INI")));
    WriteOCHECKRules(ini);
    ini.UpdateFile();
}

bool TdmAbs::Connect(const QString &, const QString &, bool, QString &msg) {
    msg.clear();
    return false;
}

void TdmAbs::FirmaChanged() {
    ApplyDisplayLabels();
}

void TdmAbs::ApplyDisplayLabels() {
    const TDataModuleServices *services = Services();
    if (!services || !services->PopisTabulky)
        return;
    for (TFTable *table : FTables()) {
        const QString label = services->PopisTabulky(table);
        if (!label.isEmpty())
            table->SetDisplayLabel(label);
    }
}

void TdmAbs::NastavPotvrzovani(bool confirmPost, bool confirmDelete) {
    for (TFTable *table : FTables()) {
        table->SetConfirmUsrPost(confirmPost);
        table->SetConfirmUsrDelete(confirmDelete);
    }
}

void TdmAbs::LoadSettings() {
    TExIniFile ini(GetIniFileName());
    ReadSettings(ini);
}

void TdmAbs::SaveSettings() {
    // The name is asked for once, so that the flush concerns the same file the settings were
    // written to.
    const QString fileName = GetIniFileName();
    TExIniFile ini(fileName);
    WriteSettings(ini);
    FlushIniFileCache(fileName);
}

void TdmAbs::ReadSettings(TExIniFile &ini) {
    m_thousandSeparator = ini.ReadBool(GetSection(), QStringLiteral("SepThousand"), true);
    // Applied directly, because NastavAktivni would return at once now that the flag already holds
    // the value. Running it regardless of the former flag also corrects formats whose comma did
    // not match it.
    ApplySepThousand(m_thousandSeparator);
}

void TdmAbs::WriteSettings(TExIniFile &ini) {
    ini.WriteBool(GetSection(), QStringLiteral("SepThousand"), m_thousandSeparator);
}

bool TdmAbs::GetLookupValues(TField *, QStringList &, int &) {
    return false;
}

void TdmAbs::PocetKrokuImportuZorv(int, const TImportStepCount &announce) {
    if (announce)
        announce(0);
}

void TdmAbs::PocetKrokuImportuDos(int, const TImportStepCount &announce) {
    if (announce)
        announce(0);
}

void TdmAbs::ImportZorv(const QString &, int, const QString &, const QString &, const QString &, bool,
                        const TImportProgress &progress, const TImportProgress &, int) {
    if (progress)
        progress(0, 0, QString());
}

void TdmAbs::ImportVarnel5x(const QString &, int, const QString &, const QString &, const QString &, bool,
                            const TImportProgress &progress, const TImportProgress &, int) {
    if (progress)
        progress(0, 0, QString());
}

void TdmAbs::OtevriTabulku(TTable *table) {
    try {
        table->Open();
    } catch (const std::exception &) {
        // Just the working index is replaceable. A failure under another index, or with none, has
        // a different cause and goes on to the caller.
        if (table->IndexName().compare(QStringLiteral("PracIndex"), Qt::CaseInsensitive) != 0)
            throw;
        // The working index is made by the program on demand; without it the table opens in
        // the order of its master link or its primary key.
        if (!table->MasterFields().isEmpty())
            table->SetIndexFieldNames(table->MasterFields());
        else
            table->SetIndexName(QString());
        // The repeat relies on the index name having been replaced above: a second failure then
        // meets a different name and is rethrown, so the recursion ends.
        OtevriTabulku(table);
    }
}

// ---- TdmAbsS ----------------------------------------------------------------------------

TdmAbsS::TdmAbsS(QObject *parent) : TdmAbs(parent), dbS(new TDatabase(this)) {
    dbS->setObjectName(QStringLiteral("dbS"));
    dbS->SetDriverName(QStringLiteral("STANDARD"));
}

TdmAbsS::~TdmAbsS() = default;

QString TdmAbsS::GetDatabaseName() const {
    return dbS->DatabaseName();
}

// With data folder "data/firma", module folder "GDATA" and sub "S" the result is
// "data/firma/GDATA/S".
QString TdmAbsS::ModuleFolder(const QString &dataFolder, const QString &sub) const {
    return JoinPath(JoinPath(dataFolder, GetModuleDirName()), sub);
}

void TdmAbsS::RemoveStaleLocks(const QString &folder) {
    QStringList files;
    FindFilesByMask(folder, QStringLiteral("*.lck"), false, files);
    for (const QString &file : files)
        IsLockFileHeld(file); // deletes the file when nobody holds it
}

void TdmAbsS::CheckWritable(const QString &folder) {
    // A folder that does not exist passes this test; just an existing one that cannot be written
    // to is refused.
    if (DirectoryExistsEx(folder) && !IsDirWritable(folder))
        EngineError(dbierr::InvalidDir,
                    QStringLiteral("Do složky %1 nelze zapisovat.").arg(QDir::toNativeSeparators(folder)));
}

void TdmAbsS::SetDatabasePath(TDatabase *database, const QString &path) {
    // The parameters take effect when the database opens, so it has to be closed before they are
    // changed. Otherwise it would go on using the former folder.
    database->Close();
    database->SetParams({QStringLiteral("PATH=") + QDir::toNativeSeparators(path),
                         QStringLiteral("DEFAULT DRIVER=PARADOX"), QStringLiteral("ENABLE BCD=FALSE")});
    database->Open();
}

void TdmAbsS::RegisterSessionAlias(TDatabase *database) {
    TSession &session = Session();
    const TConfigMode mode = session.ConfigMode();
    // The mode belongs to the whole session, so it is switched just for these calls and put back
    // on both the normal and the failing path. Left changed, it would affect aliases handled
    // elsewhere.
    session.SetConfigMode(cfmSession);
    try {
        // The former alias goes first, so that the name can be given the folder of the unit being
        // opened.
        session.DeleteAlias(database->DatabaseName());
        // The folder is read from the database's own parameters, so SetDatabasePath must have run
        // before this.
        session.AddStandardAlias(database->DatabaseName(),
                                 ParamValue(database->Params(), QStringLiteral("PATH")),
                                 QStringLiteral("PARADOX"));
    } catch (...) {
        session.SetConfigMode(mode);
        throw;
    }
    session.SetConfigMode(mode);
}

void TdmAbsS::RegisterAliases() {
    RegisterSessionAlias(dbS);
}

bool TdmAbsS::Connect(const QString &listFolder, const QString &companyFolder, bool noOpen, QString &msg) {
    msg.clear();
    try {
        DoConnect(listFolder, companyFolder, noOpen);
        return true;
    } catch (const std::exception &e) {
        msg = MessageOf(e);
        qCWarning(lcSystem).noquote() << "Connect" << metaObject()->className() << ":" << msg;
        return false;
    }
}

void TdmAbsS::DoConnect(const QString &, const QString &companyFolder, bool noOpen) {
    // Has to come before the path is set: marks are cleared on the datasets attached to the
    // database, and closing it detaches them.
    ClearMarks();
    const QString sPath = ModuleFolder(companyFolder, QStringLiteral("S"));
    RemoveStaleLocks(sPath);
    SetDatabasePath(dbS, sPath);
    // Runs after the database has opened, but before any table is opened or alias registered.
    CheckWritable(sPath);
    if (!noOpen)
        OpenDatasets();
    RegisterAliases();
}

void TdmAbsS::Disconnect() {
    dbS->SetConnected(false);
}

bool TdmAbsS::IsConnected() const {
    return dbS->Connected();
}

bool TdmAbsS::OwnsDataSet(TDataSet *dataSet) const {
    // Compares database names without regard to case, not database objects. TdmAbsSL does not
    // override this, so a dataset of its list database gives false there too.
    return dataSet && DatabaseNameOf(dataSet).compare(dbS->DatabaseName(), Qt::CaseInsensitive) == 0;
}

void TdmAbsS::CloseDatasetsOf(TDatabase *database, std::optional<std::vector<QPointer<TDataSet>>> &closed) {
    // Starts a new list and drops any earlier one. Closing twice without reopening in between
    // would lose the datasets noted the first time.
    closed.emplace();
    // Recorded from last to first, and ReopenDatasets reads the list backwards: A, B, C is stored
    // as C, B, A and reopened as A, B, C.
    for (int i = database->DataSetCount() - 1; i >= 0; --i)
        closed->push_back(database->DataSets(i));
    // The first dataset is fetched anew each time because closing takes it off the database's list
    // and may take dependent ones with it. An index counted over a shrinking list would skip some.
    while (database->DataSetCount() > 0) {
        TDataSet *first = database->DataSets(0);
        first->DisableControls();
        first->Close();
    }
}

bool TdmAbsS::ReopenDatasets(std::optional<std::vector<QPointer<TDataSet>>> &closed) {
    bool ok = true;
    if (closed) {
        // One failure does not stop the others: it is logged, the result turns false and the loop
        // goes on. Datasets destroyed in the meantime read as null and are passed over.
        for (auto it = closed->rbegin(); it != closed->rend(); ++it) {
            TDataSet *dataSet = *it;
            if (!dataSet)
                continue;
            try {
                dataSet->Open();
            } catch (const std::exception &e) {
                qCWarning(lcSystem).noquote() << "Reopen" << dataSet->Name() << ":" << MessageOf(e);
                ok = false;
            }
            // Also a dataset that stays closed gets its controls back: they show it closed.
            if (dataSet->ControlsDisabled())
                dataSet->EnableControls();
        }
    }
    // Consumes the list even after failures, so a second call opens nothing and returns true.
    closed.reset();
    return ok;
}

void TdmAbsS::CloseCompanyDatasets() {
    CloseDatasetsOf(dbS, m_closedCompany);
}

bool TdmAbsS::ReopenCompanyDatasets() {
    return ReopenDatasets(m_closedCompany);
}

void TdmAbsS::CloseAllDatasets() {
    CloseCompanyDatasets();
}

bool TdmAbsS::ReopenAllDatasets() {
    return ReopenCompanyDatasets();
}

void TdmAbsS::ClearMarksOf(TDatabase *database) {
    for (int i = 0; i < database->DataSetCount(); ++i)
        if (auto *table = qobject_cast<TFTable *>(database->DataSets(i)))
            table->MarkedRows()->Clear();
}

void TdmAbsS::ClearMarks() {
    ClearMarksOf(dbS);
}

// ---- TdmAbsSL ---------------------------------------------------------------------------

TdmAbsSL::TdmAbsSL(QObject *parent) : TdmAbsS(parent), dbL(new TDatabase(this)) {
    dbL->setObjectName(QStringLiteral("dbL"));
    dbL->SetDriverName(QStringLiteral("STANDARD"));
}

TdmAbsSL::~TdmAbsSL() = default;

void TdmAbsSL::RegisterAliases() {
    RegisterSessionAlias(dbL);
    RegisterSessionAlias(dbS);
}

void TdmAbsSL::DoConnect(const QString &listFolder, const QString &companyFolder, bool noOpen) {
    ClearMarks();
    const QString lPath = ModuleFolder(listFolder, QStringLiteral("L"));
    const QString sPath = ModuleFolder(companyFolder, QStringLiteral("S"));
    RemoveStaleLocks(lPath);
    RemoveStaleLocks(sPath);
    SetDatabasePath(dbL, lPath);
    SetDatabasePath(dbS, sPath);
    CheckWritable(lPath);
    CheckWritable(sPath);
    // The aliases are registered before OpenDatasets here, so both names already point to the new
    // folders when the tables open. Both paths must be set by then, since the aliases take their
    // folders from them.
    RegisterAliases();
    if (!noOpen)
        OpenDatasets();
}

void TdmAbsSL::Disconnect() {
    TdmAbsS::Disconnect();
    dbL->SetConnected(false);
}

void TdmAbsSL::CloseListDatasets() {
    CloseDatasetsOf(dbL, m_closedList);
}

bool TdmAbsSL::ReopenListDatasets() {
    return ReopenDatasets(m_closedList);
}

void TdmAbsSL::CloseAllDatasets() {
    // The company's datasets close before the lists, and ReopenAllDatasets goes the other way
    // round.
    CloseCompanyDatasets();
    CloseListDatasets();
}

bool TdmAbsSL::ReopenAllDatasets() {
    // Both results are stored before being combined. Joining the calls directly with && would skip
    // the company's datasets whenever a list failed to reopen, leaving them closed.
    const bool list = ReopenListDatasets();
    const bool company = ReopenCompanyDatasets();
    return list && company;
}

void TdmAbsSL::ClearMarks() {
    TdmAbsS::ClearMarks();
    ClearMarksOf(dbL);
}

TdmAbs *DataModuleOf(TDataSet *dataSet) {
    // Starts at the dataset itself and climbs through its parents, so the nearest module wins. A
    // null dataset gives null.
    for (QObject *o = dataSet; o; o = o->parent())
        if (auto *module = qobject_cast<TdmAbs *>(o))
            return module;
    return nullptr;
}

bool FillLookupList(TField *field, QStringList &list, int &index) {
    list.clear();
    index = -1;
    TDataSet *dataSet = field ? field->DataSet() : nullptr;
    // Asks just the dataset's direct parent, whereas DataModuleOf climbs further. A null field, a
    // field without a dataset or another kind of parent gives false, with the list empty and the
    // index at -1.
    auto *module = dataSet ? qobject_cast<TdmAbs *>(dataSet->parent()) : nullptr;
    return module && module->GetLookupValues(field, list, index);
}
