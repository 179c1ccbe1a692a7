/*
 * Gives records, database objects and lists their base behaviour: much of TBo and TDb is a neutral
 * answer for descendants to replace, while TBoList does real work. A list pairs an ID with an
 * object that GetBo makes through the factory, loads and keeps for later calls. Searches by ID run
 * through GetBo and therefore load objects on the way. DeleteBo goes through TBo::Delete to the
 * database object and then drops the item.
 */
#include "system/BusinessObjects.h"

#include "lib/FilePaths.h"
#include "platform/db/TSession.h"
#include "platform/db/TTable.h"
#include "system/IdList.h"
#include "system/PrgParam.h"
#include "system/SystemApp.h"

#include <algorithm>

// ---- TBo -----------------------------------------------------------------------------------

std::unique_ptr<TBo> TBo::Clone() const {
    auto copy = std::make_unique<TBo>(m_db);
    copy->TBo::Assign(*this);
    return copy;
}

void TBo::Assign(const TBo &other) {
    m_id = other.m_id;
}

bool TBo::IsEqual(const TBo &other) const {
    return m_id == other.m_id;
}

qint32 TBo::Save() {
    return -1;
}

bool TBo::Load() {
    return false;
}

void TBo::Delete() {
    if (m_db)
        m_db->DeleteId(m_id);
}

// ---- TDb -----------------------------------------------------------------------------------

QString SharedGlobalFolder() {
    return SystemApp().PrgParam().GetGDataSDir();
}

qint32 TDb::NewId() {
    return -1;
}

void TDb::DeleteId(qint32) {}

std::unique_ptr<TTblInfo> TDb::GetTblInfo() {
    return nullptr;
}

bool TDb::TableExists() {
    return Session().TableFileExists(FullTableFileName());
}

bool TDb::CheckTable() {
    const std::unique_ptr<TTblInfo> info = GetTblInfo();
    // The descriptor is lent for this call only and freed on return. Without one the table passes
    // the check.
    return CheckStructure(DatabasePath(), TableName(), info.get());
}

bool TDb::CheckStructure(const QString &folder, const QString &tableName, const TTblInfo *info) {
    if (!info)
        return true;
    TTable table;
    table.SetDatabaseName(folder);
    table.SetTableName(tableName);
    return info->Matches(table);
}

void TDb::CreateTable() {
    const std::unique_ptr<TTblInfo> info = GetTblInfo();
    if (info)
        CreateFrom(DatabasePath(), TableName(), *info);
}

void TDb::CreateFrom(const QString &folder, const QString &tableName, const TTblInfo &info) {
    info.MakeTable(folder, tableName);
}

QString TDb::TableName() {
    return {};
}

QString TDb::DatabasePath() {
    return SharedGlobalFolder();
}

QString TDb::FullTableFileName() {
    return AddBackslash(DatabasePath()) + TableName();
}

QString TDbList::DatabasePath() {
    return SharedGlobalFolder();
}

// ---- TBoList -------------------------------------------------------------------------------

TBoList::TBoList(TBoFactory itemClass, TDbList *dbList, TDb *db)
    : m_itemClass(std::move(itemClass)), m_dbList(dbList), m_db(db) {}

TBoList::~TBoList() {
    // No notification from a list being destroyed: its receivers may be gone already.
    OnChange = nullptr;
    m_items.clear();
}

void TBoList::Add(qint32 id, std::unique_ptr<TBo> bo) {
    auto item = std::make_unique<TBoListItem>();
    item->ID = id;
    // The list owns the object from here on. GetBo does not load an object given this way, since
    // it loads only for items without one.
    item->Bo = std::move(bo);
    m_items.push_back(std::move(item));
    if (OnChange)
        OnChange(this);
}

TBo *TBoList::GetBo(int index) {
    // A negative index becomes a huge unsigned value, so at() throws for it as for one past the
    // end.
    TBoListItem &item = *m_items.at(std::size_t(index));
    if (!item.Bo) {
        std::unique_ptr<TBo> bo = m_itemClass(m_db);
        bo->SetID(item.ID);
        bo->Load();
        // Stored only after Load has returned: when Load throws, the object is freed and the next
        // GetBo tries again.
        item.Bo = std::move(bo);
    }
    return item.Bo.get();
}

void TBoList::Delete(int index) {
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("Index seznamu je mimo rozsah (%1)").arg(index));
    m_items.erase(m_items.begin() + index);
    if (OnChange)
        OnChange(this);
}

void TBoList::Clear() {
    while (!m_items.empty())
        Delete(0);
}

int TBoList::IndexOfID(qint32 id) {
    // Compares the object's own ID, which can differ from the item's when Add was given a ready
    // object.
    for (int i = 0; i < Count(); ++i)
        if (GetBo(i)->ID() == id)
            return i;
    return -1;
}

TBo *TBoList::FindByID(qint32 id) {
    const int index = IndexOfID(id);
    return index < 0 ? nullptr : GetBo(index);
}

void TBoList::DeleteByID(qint32 id) {
    const int index = IndexOfID(id);
    if (index >= 0)
        Delete(index);
}

void TBoList::DeleteBo(TBo *bo) {
    // Taken first because Delete is virtual and could change it. DeleteByID can free bo, so the
    // caller must not use the pointer afterwards.
    const qint32 id = bo->ID();
    bo->Delete();
    DeleteByID(id);
}

void TBoList::LoadAll() {
    if (m_db)
        m_db->BeginLoad();
    try {
        // Objects loaded before a failure stay in their items, so a repeated call loads only the
        // rest.
        for (int i = 0; i < Count(); ++i)
            GetBo(i);
    } catch (...) {
        if (m_db)
            m_db->EndLoad();
        throw;
    }
    if (m_db)
        m_db->EndLoad();
}

void TBoList::SortItems(const std::function<bool(const TBoListItem &, const TBoListItem &)> &less) {
    // Stable, so items that compare equal keep their former order.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [&](const std::unique_ptr<TBoListItem> &a, const std::unique_ptr<TBoListItem> &b) {
                         return less(*a, *b);
                     });
}
