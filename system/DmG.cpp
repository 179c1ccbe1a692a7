#include "system/DmG.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/IniFiles.h"
#include "lib/SqlTexts.h"
#include "lib/WaitCursor.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "system/DataModules.h"
#include "system/DictionaryRows.h"
#include "system/GenUtils.h"
#include "system/Logging.h"
#include "system/NotifyEvents.h"
#include "system/PrgParam.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

// Entities of the access rights that guard the registers.
constexpr qint32 kEntitaObce = 7220;
constexpr qint32 kEntitaBanky = 7210;
constexpr qint32 kEntitaPravFrm = 7230;
constexpr qint32 kEntitaKalendar = 6050;

bool SamePath(const QString &a, const QString &b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

} // namespace

TdmG::TdmG(QObject *parent) : TdmAbsSL(parent) {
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

    taIeFields->SetIndexFieldNames(QStringLiteral("Program;LTable"));
    taIeFields->SetMasterSource(dsIeTables);
    taIeFields->SetMasterFields(QStringLiteral("Program;LTable"));
    taPohlData->SetIndexFieldNames(QStringLiteral("PohledID"));
    taPohlData->SetMasterSource(dsPohledy);
    taPohlData->SetMasterFields(QStringLiteral("PohledID"));
    taPohlSloupce->SetIndexFieldNames(QStringLiteral("PohledID;DataID"));
    taPohlSloupce->SetMasterSource(dsPohlData);
    taPohlSloupce->SetMasterFields(QStringLiteral("PohledID;DataID"));

    // Rights guards of the registers; the tax offices have none.
    const auto guard = [](TFTable *table, qint32 entita) {
        table->BeforeInsert = [entita](TDataSet *) { SystemApp().BoUser().CheckInsert(entita); };
        table->BeforeEdit = [entita](TDataSet *dataSet) { SystemApp().BoUser().CheckEdit(entita, dataSet); };
        table->BeforeDelete = [entita](TDataSet *) { SystemApp().BoUser().CheckDelete(entita); };
    };
    guard(taObce, kEntitaObce);
    guard(taBanky, kEntitaBanky);
    guard(taPravFrm, kEntitaPravFrm);
    guard(taKalendar, kEntitaKalendar);

    // Deleting a view takes its data sources and their columns with it (the master links limit
    // each detail to the row being deleted).
    taPohledy->BeforeDelete = [this](TDataSet *) { DeleteAll(taPohlData); };
    taPohlData->BeforeDelete = [this](TDataSet *) { DeleteAll(taPohlSloupce); };
}

TdmG::~TdmG() {
    // A destructor cannot raise: a window still subscribed is only reported.
    for (auto &[source, hub] : m_hubs)
        try {
            if (hub)
                hub->Destroy();
        } catch (const std::exception &e) {
            qCWarning(lcSystem) << "notification hub of" << source->objectName() << e.what();
        }
}

TFTable *TdmG::NewFTable(const char *name, TDatabase *db, const char *file) {
    auto *table = new TFTable(this);
    table->setObjectName(QLatin1String(name));
    table->SetDatabaseName(db->DatabaseName());
    table->SetTableName(QLatin1String(file));
    return table;
}

TTable *TdmG::NewTable(const char *name, TDatabase *db, const char *file) {
    auto *table = new TTable(this);
    table->setObjectName(QLatin1String(name));
    table->SetDatabaseName(db->DatabaseName());
    table->SetTableName(QLatin1String(file));
    return table;
}

TDataSource *TdmG::NewSource(const char *name, TTable *table) {
    auto *source = new TDataSource(this);
    source->setObjectName(QLatin1String(name));
    source->SetDataSet(table);
    return source;
}

void TdmG::dmGCreate() {
    QString msg;
    if (!Connect(SystemApp().PrgParam().GetDataPrgDir(), SystemApp().PrgParam().GetNetDataPrgDir(), false,
                 msg))
        qCWarning(lcSystem) << "global data module not connected:" << msg;
    if (m_hubs.empty())
        for (TDataSource *source :
             {dsKalendar, dsObce, dsBanky, dsPravFrm, dsFinUrad, dsDph, dsParRok, dsParSD, dsZaldan, dsSouvz})
            m_hubs.emplace_back(source, std::make_unique<TNotifyEvents>(source));
}

void TdmG::RegisterServices() {
    TDataModuleServices &services = SystemApp().DataModules().Services;
    const QPointer<TdmG> self(this);
    services.PopisTabulky = [self](TFTable *table) { return self ? self->PopisTabulky(table) : QString(); };
    services.PoleJenProCteni = [self](TField *field) { return self && self->PoleJenProCteni(field); };
}

TNotifyEvents *TdmG::Hub(TDataSource *source) const {
    for (const auto &[hubSource, hub] : m_hubs)
        if (hubSource == source)
            return hub.get();
    return nullptr;
}

// ---- overrides ----------------------------------------------------------------------------

void TdmG::OpenDatasets() {
    for (TTable *table :
         {static_cast<TTable *>(taObce), static_cast<TTable *>(taBanky), static_cast<TTable *>(taPravFrm),
          taSvatky, static_cast<TTable *>(taKalendar), static_cast<TTable *>(taDph), taPohledy, taPohlData,
          taPohlSloupce, taTables, taFields})
        OtevriTabulku(table);
}

void TdmG::InstallPostErrorHandlers() {
    TdmAbsSL::InstallPostErrorHandlers();
    // A key violation while storing a view reaches its caller, which asks whether to retry.
    for (TTable *table : {taPohledy, taPohlData, taPohlSloupce})
        table->OnPostError = nullptr;
}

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

void TdmG::DeleteAll(TTable *detail) {
    if (!detail->Active())
        detail->Open();
    detail->First();
    while (!detail->IsEmpty())
        detail->Delete();
}

// ---- the modules as a group ---------------------------------------------------------------

void TdmG::NavazSystemoveUdalosti(TdmAbs *module) {
    module->BindSystemEventsTo(this);
}

bool TdmG::OtevriDataFirmy(const QString &listFolder, const QString &companyFolder, bool noOpen,
                           QString &msg) {
    msg.clear();
    bool ok = true;
    {
        WaitCursor wait;
        const TDataModules &modules = SystemApp().DataModules();
        for (TDataModuleKind kind :
             {TDataModuleKind::Lsys, TDataModuleKind::L, TDataModuleKind::C, TDataModuleKind::K}) {
            TdmAbs *module = modules.Module(kind);
            if (!module)
                continue;
            if (!module->Connect(listFolder, companyFolder, noOpen, msg)) {
                ok = false;
                break;
            }
        }
    }
    if (ok) {
        CheckDiskSpace(listFolder, 30, true, false);
        if (!SamePath(listFolder, companyFolder))
            CheckDiskSpace(companyFolder, 30, true, false);
    }
    return ok;
}

void TdmG::ZavriDataFirmy() {
    const TDataModules &modules = SystemApp().DataModules();
    for (TdmAbs *module : {modules.dmK(), modules.dmC(), modules.dmL(), modules.dmLsys()})
        if (module)
            module->Disconnect();
}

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

TFTable *TdmG::NajdiTabulkuModulu(TdmAbs *module, const QString &tableName) {
    if (!module)
        return nullptr;
    for (TFTable *table : module->findChildren<TFTable *>())
        if (table->TableName() == tableName)
            return table;
    return nullptr;
}

// ---- other operations ---------------------------------------------------------------------

int TdmG::NovePohledID() {
    return SQLMaxInteger(QStringLiteral("PohledID"), taPohledy) + 1;
}

bool TdmG::MaUpozorneni(TDateTime date) {
    return RecExists(taKalendar, QStringLiteral("Datum;Upozornit"), QVariantList{date.toDate(), true});
}

void TdmG::UdajObce(const QString &psc, const QString &fieldName, QString &value) {
    if (!taObce->Active())
        taObce->Open();
    // LookupEx searches a record being edited through a second cursor, so the edit stays.
    const QVariant found = LookupEx(taObce, QStringLiteral("PSC;HlavniPosta"), QVariantList{psc, true},
                                    fieldName, QVariant(), false, false);
    value = found.isValid() && !found.isNull() ? found.toString() : QString();
}

bool TdmG::PlatnePSC(QString &psc) {
    psc = psc.trimmed();
    return psc.size() <= 5;
}

// ---- dictionaries -------------------------------------------------------------------------

QString TdmG::TypUcetnictvi() {
    const TFormsServices &forms = SystemApp().Forms;
    if (!forms.IsFirmaOpen || !forms.IsFirmaOpen() || !forms.CurrentFirmaTypOrganizace)
        return {};
    return forms.CurrentFirmaTypOrganizace();
}

QString TdmG::OdvozenyTyp(const QString &kind) {
    if (kind == u"C")
        return QStringLiteral("J");
    if (kind == u"N" || kind == u"R" || kind == u"V")
        return QStringLiteral("P");
    return kind;
}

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

bool TdmG::NajdiMetadataPole(const QString &tableName, const QString &fieldName) {
    if (!EnsureOpen(taFields))
        return false;
    const QString key = DictionaryTableName(tableName);
    const QString kind = TypUcetnictvi();
    // The general row first, so it always wins over a kind's row.
    for (const QString &proUcto : {QString(), kind, OdvozenyTyp(kind)})
        if (taFields->FindKey({key, fieldName, proUcto}))
            return true;
    return false;
}

bool TdmG::PoleProTypUcetnictvi() const {
    const QString kind = TypUcetnictvi();
    if (kind.isEmpty())
        return false;
    const QString p = taFields->FieldByName(QStringLiteral("ProUcto"))->AsString();
    const auto has = [&p](QChar c) { return p.contains(c); };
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

bool TdmG::FindFieldRow(TField *field) {
    const auto *table = qobject_cast<const TTable *>(field->DataSet());
    return table && NajdiMetadataPole(table->TableName(), field->FieldName());
}

QString TdmG::PopisPole(TField *field) {
    if (FindFieldRow(field)) {
        const QString label = taFields->FieldByName(QStringLiteral("DisplayLabel"))->AsString();
        if (!label.isEmpty())
            return label;
    }
    return field->FieldName();
}

QString TdmG::NapovedaPole(TField *field) {
    if (FindFieldRow(field)) {
        const QString hint = taFields->FieldByName(QStringLiteral("ShortHint"))->AsString();
        if (!hint.isEmpty())
            return hint;
    }
    return field->DisplayLabel();
}

bool TdmG::PoleJenProCteni(TField *field) {
    return FindFieldRow(field) && taFields->FieldByName(QStringLiteral("ReadOnly"))->AsBoolean();
}

bool TdmG::NapovedaACteniPole(TField *field, bool &readOnly, QString &hint) {
    readOnly = false;
    hint.clear();
    if (!FindFieldRow(field))
        return false;
    readOnly = taFields->FieldByName(QStringLiteral("ReadOnly"))->AsBoolean();
    hint = taFields->FieldByName(QStringLiteral("ShortHint"))->AsString();
    return true;
}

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
    const char *column = kind == u"H"                   ? "DisplayLabelDU"
                         : kind == u"J" || kind == u"C" ? "DisplayLabelJU"
                                                        : "DisplayLabelPU";
    return taTables->FieldByName(QLatin1String(column))->AsString();
}

void TdmG::NastavPopiskyTabulek(TdmAbs *module) {
    if (!module)
        return;
    for (TFTable *table : module->findChildren<TFTable *>()) {
        // A table the dictionary does not know (or cannot tell) is labelled by its name.
        const QString label = PopisTabulky(table);
        table->SetDisplayLabel(label.isEmpty() ? table->TableName() : label);
        for (int i = 0; i < table->Fields().Count(); ++i) {
            TField *field = table->Fields()[i];
            if (FindFieldRow(field)) {
                field->SetDisplayLabel(taFields->FieldByName(QStringLiteral("DisplayLabel"))->AsString());
                field->SetTag(taFields->FieldByName(QStringLiteral("LKForm"))->AsString().isEmpty() ? 0 : 1);
            } else {
                field->SetTag(0);
            }
        }
    }
}

void TdmG::NastavPopiskyModulu() {
    const TDataModules &modules = SystemApp().DataModules();
    for (TdmAbs *module : {modules.dmL(), modules.dmLsys(), modules.dmC(), modules.dmK()})
        NastavPopiskyTabulek(module);
}
