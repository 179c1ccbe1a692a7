/*
 * Keeps the fields of one linked dataset with their tab stop, duplicate and sort marks, and orders
 * the table by the sort fields. Sort fields stand at the front of m_items in key order, counted by
 * m_sortCount; the others follow unsorted. SetSortField marks the wanted order, then
 * ReOrderDataSet posts an open edit, finds or builds an index and reads the sort state back from
 * the index in force. Grids and labels register with the hub, which repaints them after a change;
 * hub and client each list the other, so either may be destroyed first.
 */
#include "lib/FieldsInfo.h"

#include "lib/FTable.h"
#include "lib/Logging.h"
#include "lib/MarkedRows.h"
#include "lib/MessageBoxes.h"
#include "lib/RecordKeys.h"
#include "lib/WaitCursor.h"
#include "platform/core/Application.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TSession.h"
#include "platform/db/TTable.h"

#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QScopedValueRollback>

#include <algorithm>

namespace {

// Removes the first match only. A client registered with one hub both as grid and as label holds
// that hub twice, and leaving one list must take away just one entry.
template <class T> void EraseOne(std::vector<T *> &list, const void *item) {
    const auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}

template <class T> void EraseAll(std::vector<T *> &list, const void *item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

bool SameName(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Cuts a list such as "A; B;" into "A" and "B": empty parts are skipped and blanks around a name
// trimmed.
QStringList SplitNames(const QString &names) {
    QStringList out;
    for (const QString &n : names.split(u';', Qt::SkipEmptyParts))
        out << n.trimmed();
    return out;
}

// --- temporary sort indexes ------------------------------------------------------------------
// The engine keeps one table per file for every dataset of the process, so a temporary index
// added for one window is seen by every other dataset on that file. The tables the hubs have
// ordered are remembered here (any hub: a table outlives the windows that sort it), so that a
// temporary index is dropped only when none of them stands on it.

struct OrderedTablesSlot {
    std::vector<QPointer<TTable>> tables;
};

std::vector<QPointer<TTable>> &OrderedTables() {
    return CurrentApplication().State<OrderedTablesSlot>().tables;
}

// Prunes the entries of destroyed tables on the way, so the list does not grow with every table
// ever sorted, and adds the table at most once.
void RememberOrdered(TTable *table) {
    auto &tables = OrderedTables();
    tables.erase(
        std::remove_if(tables.begin(), tables.end(), [](const QPointer<TTable> &t) { return t.isNull(); }),
        tables.end());
    if (std::find(tables.begin(), tables.end(), table) == tables.end())
        tables.emplace_back(table);
}

// One key per table file, as the engine shares its tables.
QString FileKey(TTable *table) {
    if (table->TableName().isEmpty())
        return {};
    const QString path = table->TableFilePath();
    const QString found = Session().FindTableFile(path);
    const QFileInfo fi(found.isEmpty() ? path : found);
    // canonicalFilePath resolves links and relative parts, so that two paths to one file give
    // equal keys; it is empty for a file that does not exist, and then the absolute path serves.
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}

// The name of the index the table is ordered by (IndexFieldNames resolved as the table does).
QString IndexInForce(TTable *table) {
    if (table->IndexFieldNames().isEmpty())
        return table->IndexName();
    const TIndexDef *def = table->IndexDefs()->GetIndexForFields(table->IndexFieldNames());
    return def ? def->Name : QString();
}

// Whether the table is ordered by the index (a closed one: whether it will open on it).
bool StandsOnIndex(TTable *table, const QString &name) {
    // An index set by name can be compared without opening the table; one chosen through field
    // names is known only once these are resolved against fresh definitions.
    if (table->IndexFieldNames().isEmpty())
        return SameName(table->IndexName(), name);
    if (!table->Active())
        return false; // its fields are resolved again when it opens
    table->UpdateIndexDefs();
    return SameName(IndexInForce(table), name);
}

// The file key matters because index names repeat between files: a PracIndex in use on another
// file must not keep this one alive.
bool UsedByAnotherTable(TTable *self, const QString &fileKey, const QString &name) {
    for (const QPointer<TTable> &t : OrderedTables())
        if (t && t != self && FileKey(t) == fileKey && StandsOnIndex(t, name))
            return true;
    return false;
}

// The first temporary sort index name that no index of the table has.
QString FreeWorkIndexName(TTable *table) {
    const TIndexDefs &defs = *table->IndexDefs();
    // With PracIndex and PracIndex1 taken the result is PracIndex2; the first candidate carries no
    // number. The definitions must be fresh, else a name in use could be returned.
    for (int n = 0;; ++n) {
        const QString name =
            n == 0 ? TFFieldsInfo::WorkIndexName : TFFieldsInfo::WorkIndexName + QString::number(n);
        if (!defs.Find(name))
            return name;
    }
}

// Drops the temporary sort indexes of the table's file that no ordered table stands on.
void DropUnusedWorkIndexes(TTable *table) {
    table->UpdateIndexDefs();
    QStringList names;
    for (int i = 0; i < table->IndexDefs()->Count(); ++i)
        names << table->IndexDefs()->Items(i).Name;
    const QString key = FileKey(table);
    for (const QString &name : names) {
        // The name alone does not prove an index temporary, so the table is asked as well: a
        // permanent index that happens to bear such a name stays. So does one that this table or
        // another remembered table is ordered by.
        if (!TFFieldsInfo::IsWorkIndexName(name) || !table->IsTemporaryIndex(name) ||
            StandsOnIndex(table, name) || UsedByAnotherTable(table, key, name))
            continue;
        try {
            table->DeleteIndex(name);
        } catch (const Exception &e) {
            // The order asked for is in force; an index left over only takes memory and goes
            // at the next re-ordering of the file.
            qCWarning(lcLib).noquote()
                << "work index" << name << "of" << table->TableName() << "not dropped:" << e.Message();
        }
    }
}

// Only the leading fields count: an index on A;B;C serves a wish for A;B, one on B;A does not, and
// one on A alone is too short.
bool FieldsBeginWith(const QStringList &fields, const QStringList &wanted) {
    if (fields.size() < wanted.size())
        return false;
    for (qsizetype i = 0; i < wanted.size(); ++i)
        if (!SameName(fields[i], wanted[i]))
            return false;
    return true;
}

} // namespace

// --- clients ---------------------------------------------------------------------------------

TFieldsInfoClient::~TFieldsInfoClient() {
    for (TFFieldsInfo *hub : std::vector<TFFieldsInfo *>(m_hubs))
        hub->ForgetClient(this);
}

void TFieldsInfoDataLink::ActiveChanged() {
    m_fieldsInfo->LinkChanged(true);
}

// Arrives for ordinary data changes too, so LinkChanged rebuilds only if the index in force no
// longer matches the sort state.
void TFieldsInfoDataLink::DataSetChanged() {
    m_fieldsInfo->LinkChanged(false);
}

// --- the hub ---------------------------------------------------------------------------------

const QString TFFieldsInfo::WorkIndexName = QStringLiteral("PracIndex");

QString TFFieldsInfo::SortErrorText(const QString &description) {
    return QStringLiteral("Chyba: nepodařilo se setřídit podle \r'%1'").arg(description);
}

bool TFFieldsInfo::IsWorkIndexName(const QString &name) {
    static const QRegularExpression re(QStringLiteral("^PracIndex[0-9]*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

TFFieldsInfo::TFFieldsInfo(QObject *owner)
    : QObject(owner), m_dataLink(std::make_unique<TFieldsInfoDataLink>(this)) {}

TFFieldsInfo::~TFFieldsInfo() {
    // The link goes first, so that no dataset event reaches a hub being taken apart. Then the hub
    // removes itself from its clients, whose destructors would otherwise call ForgetClient on a
    // dead object.
    m_dataLink.reset();
    for (TFieldsInfoGrid *grid : m_grids)
        EraseAll(grid->m_hubs, this);
    for (TFieldsInfoLabel *label : m_labels)
        EraseAll(label->m_hubs, this);
}

void TFFieldsInfo::SetDataSource(TDataSource *source) {
    if (source == DataSource())
        return;
    m_dataLink->SetDataSource(source);
    RebuildFields();
    RepaintClients();
}

TDataSet *TFFieldsInfo::GetDataSet() const {
    return DataSource() ? DataSource()->DataSet() : nullptr;
}

// Registration is kept on both sides: the hub lists the client for repainting, and the client
// lists the hub so that its destructor can sign off. A null or already listed client changes
// nothing, which keeps the two sides paired.
template <class Client> void TFFieldsInfo::AddClient(std::vector<Client *> &list, Client *client) {
    if (!client || std::find(list.begin(), list.end(), client) != list.end())
        return;
    list.push_back(client);
    client->m_hubs.push_back(this);
}

template <class Client> void TFFieldsInfo::RemoveClient(std::vector<Client *> &list, Client *client) {
    if (!client || std::find(list.begin(), list.end(), client) == list.end())
        return;
    EraseAll(list, client);
    EraseOne(client->m_hubs, this);
}

void TFFieldsInfo::RegisterGrid(TFieldsInfoGrid *grid) {
    AddClient(m_grids, grid);
}

void TFFieldsInfo::UnregisterGrid(TFieldsInfoGrid *grid) {
    RemoveClient(m_grids, grid);
}

void TFFieldsInfo::RegisterLabel(TFieldsInfoLabel *label) {
    AddClient(m_labels, label);
}

void TFFieldsInfo::UnregisterLabel(TFieldsInfoLabel *label) {
    RemoveClient(m_labels, label);
}

// Called from the client's destructor, which passes the base type, so the entries are converted to
// base pointers before comparing. Both lists are searched; the client's own m_hubs is left alone,
// as it is about to go.
void TFFieldsInfo::ForgetClient(TFieldsInfoClient *client) {
    m_grids.erase(
        std::remove_if(m_grids.begin(), m_grids.end(),
                       [&](TFieldsInfoGrid *g) { return static_cast<TFieldsInfoClient *>(g) == client; }),
        m_grids.end());
    m_labels.erase(
        std::remove_if(m_labels.begin(), m_labels.end(),
                       [&](TFieldsInfoLabel *l) { return static_cast<TFieldsInfoClient *>(l) == client; }),
        m_labels.end());
}

// --- items -----------------------------------------------------------------------------------

int TFFieldsInfo::ItemIndex(const QString &fieldName) const {
    // The comparison is case-sensitive, so a name must be passed as the field itself spells it.
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].FieldName == fieldName)
            return int(i);
    return -1;
}

// The pointer leads into m_items and is good only until the list is rebuilt or SetSortState moves
// an item.
TFFieldsInfoItem *TFFieldsInfo::FindItem(const QString &fieldName) {
    const int i = ItemIndex(fieldName);
    return i < 0 ? nullptr : &m_items[std::size_t(i)];
}

const TFFieldsInfoItem *TFFieldsInfo::FindItem(const QString &fieldName) const {
    const int i = ItemIndex(fieldName);
    return i < 0 ? nullptr : &m_items[std::size_t(i)];
}

// Marks are carried over by case-folded name, so a field whose spelling changed in case keeps
// them. The sort order is not carried over but read from the index at the end. With the link
// inactive the list ends empty and the marks go with it: the next rebuild has nothing to copy
// from.
void TFFieldsInfo::RebuildFields() {
    QHash<QString, std::pair<bool, bool>> marks; // case-folded name -> (tab stop, duplicate)
    for (const TFFieldsInfoItem &item : m_items)
        marks.insert(item.FieldName.toCaseFolded(), {item.TabStop, item.Duplicate});
    m_items.clear();
    m_sortCount = 0;
    if (IsLinkActive()) {
        const TFields &fields = GetDataSet()->Fields();
        for (int i = 0; i < fields.Count(); ++i) {
            TFFieldsInfoItem item;
            item.FieldName = fields[i]->FieldName();
            const auto it = marks.constFind(item.FieldName.toCaseFolded());
            if (it != marks.constEnd()) {
                item.TabStop = it->first;
                item.Duplicate = it->second;
            }
            m_items.push_back(item);
        }
    }
    LoadSortFromIndex();
}

void TFFieldsInfo::LinkChanged(bool rebuildAlways) {
    // During a re-ordering plain data changes are ignored, because ReOrderDataSet reads the index
    // itself at the end.
    if (!rebuildAlways && (m_reordering || !IndexDiffers()))
        return;
    RebuildFields();
    RepaintClients();
}

// --- marks -----------------------------------------------------------------------------------

bool TFFieldsInfo::GetTabStop(const QString &fieldName) const {
    const TFFieldsInfoItem *item = FindItem(fieldName);
    return item && item->TabStop;
}

bool TFFieldsInfo::GetDuplicate(const QString &fieldName) const {
    const TFFieldsInfoItem *item = FindItem(fieldName);
    return item && item->Duplicate;
}

void TFFieldsInfo::GetFieldMarks(const QString &fieldName, bool &duplicate, bool &tabStop) const {
    const TFFieldsInfoItem *item = IsLinkActive() ? FindItem(fieldName) : nullptr;
    duplicate = item && item->Duplicate;
    tabStop = item && item->TabStop;
}

// The quiet setters change the item without a repaint; after a batch of them RefreshControls
// brings grids and labels up to date once.
void TFFieldsInfo::SetFieldMarksQuiet(const QString &fieldName, bool duplicate, bool tabStop) {
    if (TFFieldsInfoItem *item = FindItem(fieldName)) {
        item->Duplicate = duplicate;
        item->TabStop = tabStop;
    }
}

void TFFieldsInfo::SetTabStop(const QString &fieldName, bool value) {
    TFFieldsInfoItem *item = FindItem(fieldName);
    if (!item || item->TabStop == value)
        return;
    item->TabStop = value;
    UpdateGridTabStops();
    RepaintField(fieldName);
}

void TFFieldsInfo::SetTabStopQuiet(const QString &fieldName, bool value) {
    if (TFFieldsInfoItem *item = FindItem(fieldName))
        item->TabStop = value;
}

void TFFieldsInfo::SetDuplicate(const QString &fieldName, bool value) {
    TFFieldsInfoItem *item = FindItem(fieldName);
    if (!item || item->Duplicate == value)
        return;
    item->Duplicate = value;
    RepaintField(fieldName);
}

void TFFieldsInfo::SetDuplicateQuiet(const QString &fieldName, bool value) {
    if (TFFieldsInfoItem *item = FindItem(fieldName))
        item->Duplicate = value;
}

int TFFieldsInfo::TabStopCount() const {
    return int(
        std::count_if(m_items.begin(), m_items.end(), [](const TFFieldsInfoItem &i) { return i.TabStop; }));
}

bool TFFieldsInfo::HasDuplicateMarks() const {
    return std::any_of(m_items.begin(), m_items.end(), [](const TFFieldsInfoItem &i) { return i.Duplicate; });
}

// --- sort state ------------------------------------------------------------------------------

TSortState TFFieldsInfo::FindSortPos(const QString &fieldName, int &position) const {
    const int i = ItemIndex(fieldName);
    const TSortState state = i < 0 ? ssNotSorted : m_items[std::size_t(i)].SortState;
    // For a sort field the index in the list is also its rank in the sort key, since sort fields
    // stand first.
    position = state == ssNotSorted ? -1 : i;
    return state;
}

// Moves the item so that the first m_sortCount entries remain the sort key in order. Take A, B, C,
// D with A and B sorted, count 2: sorting D inserts it at position 2, giving A, B, D, C and count
// 3; unsorting A then moves it to the end, giving B, D, C, A and count 2. An unchanged state
// returns early, so one field is not counted twice.
void TFFieldsInfo::SetSortState(const QString &fieldName, TSortState state) {
    const int i = ItemIndex(fieldName);
    if (i < 0 || m_items[std::size_t(i)].SortState == state)
        return;
    TFFieldsInfoItem item = m_items[std::size_t(i)];
    item.SortState = state;
    if (state == ssNotSorted) {
        m_items.erase(m_items.begin() + i);
        m_items.push_back(item);
        --m_sortCount;
    } else if (i >= m_sortCount) {
        m_items.erase(m_items.begin() + i);
        m_items.insert(m_items.begin() + m_sortCount, item);
        ++m_sortCount;
    } else {
        m_items[std::size_t(i)] = item; // a sort field that only changes its direction
    }
    for (std::size_t k = std::size_t(std::max(m_sortCount, 0)); k < m_items.size(); ++k)
        m_items[k].SortState = ssNotSorted;
}

void TFFieldsInfo::ClearSort() {
    m_sortCount = 0;
    for (TFFieldsInfoItem &item : m_items)
        item.SortState = ssNotSorted;
}

// Leaves everything unsorted when the dataset is no TTable or its index has no definition. Fields
// are added in index order, so the items end up in key order, and all take one direction because
// the option belongs to the whole index.
void TFFieldsInfo::LoadSortFromIndex() {
    ClearSort();
    auto *table = IsLinkActive() ? qobject_cast<TTable *>(GetDataSet()) : nullptr;
    if (!table)
        return;
    table->UpdateIndexDefs();
    const TIndexDef *def = table->IndexDefs()->Find(table->IndexName());
    if (!def)
        return;
    const TSortState state = def->Options.testFlag(ixDescending) ? ssDescending : ssAscending;
    // The table's own spelling goes to SetSortState, whose lookup is case-sensitive; index fields
    // that the table lacks are skipped.
    for (const QString &name : SplitNames(CurrentIndexFields(table)))
        if (TField *field = table->FindField(name))
            SetSortState(field->FieldName(), state);
}

bool TFFieldsInfo::IndexDiffers() {
    auto *table = IsLinkActive() ? qobject_cast<TTable *>(GetDataSet()) : nullptr;
    if (!table)
        return false;
    table->UpdateIndexDefs();
    const TIndexDef *def = table->IndexDefs()->Find(table->IndexName());
    if (!def)
        return false;
    const TSortState state = def->Options.testFlag(ixDescending) ? ssDescending : ssAscending;
    const QStringList names = SplitNames(CurrentIndexFields(table));
    // Field i of the index must be item i with the same direction: for an ascending index on A;B,
    // the items A, B both ascending match, while B, A or a descending A do not.
    for (qsizetype i = 0; i < names.size(); ++i) {
        const TField *field = table->FindField(names[i]);
        const QString name = field ? field->FieldName() : names[i];
        if (std::size_t(i) >= m_items.size() || m_items[std::size_t(i)].FieldName != name ||
            m_items[std::size_t(i)].SortState != state)
            return true;
    }
    return false;
}

bool TFFieldsInfo::IsMasterLinkField(const QString &fieldName) const {
    auto *table = qobject_cast<TTable *>(GetDataSet());
    if (!table || !table->MasterSource())
        return false;
    std::vector<TField *> linkFields;
    GetMasterLinkFields(table, linkFields);
    return std::any_of(linkFields.begin(), linkFields.end(),
                       [&](const TField *f) { return f && SameName(f->FieldName(), fieldName); });
}

void TFFieldsInfo::SetSortField(const QString &fieldName, TSortState state, bool add) {
    if (!IsLinkActive())
        return;
    // A new sort starts over, and link fields take the direction of the chosen field: with link
    // field K, sorting by D descending gives K DESC, D DESC. With add the present sort fields stay
    // in front of the new one.
    if (!add) {
        ClearSort();
        // A detail table stays ordered by its link to the master first.
        auto *table = qobject_cast<TFTable *>(GetDataSet());
        if (table && table->MasterSource()) {
            std::vector<TField *> linkFields;
            GetMasterLinkFields(table, linkFields);
            for (const TField *f : linkFields)
                if (f)
                    SetSortState(f->FieldName(), state);
        }
    }
    if (!IsMasterLinkField(fieldName))
        SetSortState(fieldName, state);
}

// Only proposes a state; nothing is changed here. While there is a single sort field, that field
// goes from ascending to descending to unsorted; with several sort fields or none, the proposal is
// ascending. Adding merely switches a field in, ascending, or out.
TSortState TFFieldsInfo::NextSortState(const QString &fieldName, bool add) const {
    int position = -1;
    const TSortState s = FindSortPos(fieldName, position);
    // Steps through the enum values in order and wraps after the third, whatever add says.
    if (m_useWrkQuery)
        return TSortState((s + 1) % 3);
    if (add)
        return s == ssNotSorted ? ssAscending : ssNotSorted;
    if (m_sortCount == 1)
        return s == ssNotSorted ? ssAscending : s == ssAscending ? ssDescending : ssNotSorted;
    return ssAscending;
}

// The index gets one direction, taken from the first sort field, while the description names each
// field's own: A descending and B ascending give "A;B", ixDescending and "A DESC,B ASC". Without
// sort fields the texts are empty, which asks ApplySortIndex for the default order.
void TFFieldsInfo::BuildSortText(QString &indexFields, TIndexOptions &options, QString &description) const {
    QStringList names, parts;
    for (int i = 0; i < m_sortCount; ++i) {
        const TFFieldsInfoItem &item = m_items[std::size_t(i)];
        names << item.FieldName;
        parts << item.FieldName +
                     (item.SortState == ssDescending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    }
    indexFields = names.join(u';');
    description = parts.join(u',');
    options = {};
    if (m_sortCount > 0 && m_items.front().SortState == ssDescending)
        options = ixDescending;
}

// --- re-ordering -----------------------------------------------------------------------------

bool TFFieldsInfo::ApplySortIndex(TTable *table, const QString &indexFields, bool &changed,
                                  TIndexOptions options) {
    // Tries the cheapest way first: the primary index when nothing is to be sorted, then an
    // existing index that fits, then a new temporary one. False means that the order cannot be
    // had; changed counts only together with a true result.
    changed = false;
    const std::optional<TIndexDef> primary = GetPrimaryIndexDef(table); // refreshes IndexDefs
    if (!primary) {
        // Without a primary key there is only the physical order.
        if (!indexFields.isEmpty())
            return false;
        ClearSort();
        return true;
    }
    const QString before = IndexInForce(table);
    QStringList wanted = SplitNames(indexFields);
    if (wanted.isEmpty() && table->MasterSource()) {
        // Unsorted, a detail table keeps an ascending order that begins with its link fields:
        // the primary index need not, and the master's range would then miss its records.
        std::vector<TField *> linkFields;
        GetMasterLinkFields(table, linkFields);
        for (const TField *f : linkFields)
            if (f)
                wanted << f->FieldName();
        options = {};
    }
    if (wanted.isEmpty()) {
        table->SetIndexName(primary->Name);
        changed = !SameName(before, primary->Name);
        RememberOrdered(table);
        // The temporary index this table stood on until now may have lost its last user.
        DropUnusedWorkIndexes(table);
        return true;
    }

    const TIndexDefs &defs = *table->IndexDefs();
    for (int i = 0; i < defs.Count(); ++i) {
        const TIndexDef &def = defs[i];
        // The direction must match as well as the leading fields. Temporary indexes are among the
        // candidates, so a second window on the file can reuse one instead of adding its twin.
        if (def.Options.testFlag(ixDescending) != options.testFlag(ixDescending) ||
            !FieldsBeginWith(def.FieldList(), wanted))
            continue;
        const QString name = def.Name; // the definitions are read anew below
        table->SetIndexName(name);
        changed = !SameName(before, name);
        RememberOrdered(table);
        DropUnusedWorkIndexes(table);
        return true;
    }

    // No index fits: a temporary one in this process's engine table. The table stays open so
    // that the engine table, and with it the index, stays; the current record is kept.
    if (!table->Active())
        return false;
    const QString oldName = table->IndexName(), oldFieldNames = table->IndexFieldNames();
    // The new index needs its own name while the old one is still in force: a table on PracIndex
    // moves to PracIndex1, PracIndex is dropped if no other table stands on it, and the next
    // re-ordering can take that name again.
    const QString name = FreeWorkIndexName(table);
    table->DisableControls();
    const auto enable = qScopeGuard([&] { table->EnableControls(); });
    changed = true;
    try {
        table->AddTemporaryIndex(name, wanted.join(u';'), options | ixCaseInsensitive);
        table->SetIndexName(name);
    } catch (...) {
        // Back to the order in force before (an index the engine accepted), else the primary.
        try {
            if (!oldFieldNames.isEmpty())
                table->SetIndexFieldNames(oldFieldNames);
            else
                table->SetIndexName(oldName);
        } catch (const Exception &) {
            table->SetIndexName(primary->Name);
        }
        // Removes the new index if it was added but could not be put in force.
        DropUnusedWorkIndexes(table);
        throw;
    }
    RememberOrdered(table);
    DropUnusedWorkIndexes(table);
    return true;
}

void TFFieldsInfo::ShowSortError(const QString &description, const QString &message) {
    QString text = SortErrorText(description);
    if (!message.isEmpty())
        text += u'\r' + message;
    MsgError(QString(), text);
}

void TFFieldsInfo::ReOrderDataSet() {
    TDataSet *dataSet = GetDataSet();
    if (!dataSet)
        return;
    bool changed = false;
    {
        // The items are not rebuilt halfway (the post and the switch notify the link); the
        // request is taken before the post, and the index in force is read once at the end.
        const QScopedValueRollback guard(m_reordering, true);
        QString indexFields, description;
        TIndexOptions options;
        BuildSortText(indexFields, options, description);
        // With AppendMode on, a successful post already starts the next record and raises EAbort,
        // so the order is not applied then. The check for dsBrowse also turns away a closed
        // dataset.
        const TDataSetState state = dataSet->State();
        const bool editing = state == dsEdit || state == dsInsert || state == dsSetKey;
        // A failed post keeps the edit and the order; the silent abort (a confirmation answered
        // No, a failed check) has been explained already.
        if ((!editing || TrySortStep(description, [&] { dataSet->Post(); })) && dataSet->State() == dsBrowse)
            changed = ApplyOrder(dataSet, indexFields, options, description);
    }
    LoadSortFromIndex(); // the sort state shows the index actually in force
    RepaintClients();
    // Last, so that the handler sees the marks and the sort state of the new order.
    if (changed && OnReOrderDataSet)
        OnReOrderDataSet(this);
}

// EAbort is caught ahead of Exception, so a silent abort yields false without a message; other
// standard exceptions are shown and also yield false. Callers need only look at the result.
bool TFFieldsInfo::TrySortStep(const QString &description, const std::function<void()> &step) {
    try {
        step();
        return true;
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        ShowSortError(description, e.Message());
    } catch (const std::exception &e) {
        ShowSortError(description, QString::fromUtf8(e.what()));
    }
    return false;
}

bool TFFieldsInfo::ApplyOrder(TDataSet *dataSet, const QString &indexFields, TIndexOptions options,
                              const QString &description) {
    WaitCursor wait;
    // The marks are kept as bookmarks in the table's order, which is about to change: they
    // travel as key texts.
    auto *ftable = qobject_cast<TFTable *>(dataSet);
    QStringList keys;
    if (ftable && ftable->MarkedRows()->Count() > 0) {
        GetMarkedRowsKeys(ftable, keys);
        ftable->MarkedRows()->Clear();
    }
    bool applied = false, changed = false;
    // If ApplySortIndex throws, the assignment does not happen and applied stays false, whatever
    // changed was set to. TrySortStep swallows the error, so the marked rows are put back below
    // after a failure too.
    TrySortStep(description, [&] {
        auto *table = qobject_cast<TTable *>(dataSet);
        applied = table && ApplySortIndex(table, indexFields, changed, options);
        if (!applied)
            ShowSortError(description, QString());
    });
    if (ftable && !keys.isEmpty())
        SetMarkedRowsKeys(ftable, keys);
    return applied && changed;
}

// --- clients ---------------------------------------------------------------------------------

void TFFieldsInfo::RepaintClients() {
    if (!IsLinkActive())
        return;
    // The list is copied first, so a client that registers or leaves during its repaint does not
    // disturb the loop.
    for (TFieldsInfoGrid *grid : std::vector<TFieldsInfoGrid *>(m_grids))
        grid->RepaintTitles();
    for (TFieldsInfoLabel *label : std::vector<TFieldsInfoLabel *>(m_labels))
        label->UpdateMarkImage();
}

void TFFieldsInfo::UpdateGridTabStops() {
    for (TFieldsInfoGrid *grid : std::vector<TFieldsInfoGrid *>(m_grids))
        grid->UpdateTabStops();
}

// Tab stops are passed on even with the link inactive, while repainting does nothing then.
void TFFieldsInfo::RefreshControls() {
    UpdateGridTabStops();
    RepaintClients();
}

// Each grid receives the field name and finds the titles itself; a label has a single field, so it
// is matched here, without regard to case.
void TFFieldsInfo::RepaintField(const QString &fieldName) {
    if (!IsLinkActive())
        return;
    for (TFieldsInfoGrid *grid : std::vector<TFieldsInfoGrid *>(m_grids))
        grid->RepaintFieldTitles(fieldName);
    for (TFieldsInfoLabel *label : std::vector<TFieldsInfoLabel *>(m_labels))
        if (SameName(label->MarkFieldName(), fieldName))
            label->UpdateMarkImage();
}
