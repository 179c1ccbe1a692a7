/*
 * Passes a dataset's state and events on to the links attached to a data source. The source caches
 * the dataset's state, and each link derives its own active and editing flags from that cache, so
 * a state change travels dataset, source, link, and hooks run only where a value really changed.
 * Other events take the same path but stop at an inactive source or link. Both sides hold plain
 * pointers to each other, so attaching, detaching and destruction must keep the two lists in step.
 */
#include "platform/db/TDataSource.h"

#include "platform/db/Logging.h"
#include "platform/db/TDataLink.h"
#include "platform/db/TDataSet.h"

#include <algorithm>

namespace {
// Removes every occurrence of the item and does nothing if it is absent; the item is only
// compared, never dereferenced.
template <class T> void eraseFrom(std::vector<T *> &list, T *item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Runs what a destructor sets off in another object; its error is logged, never thrown.
template <class F> void logged(F &&work) noexcept {
    try {
        work();
    } catch (const std::exception &e) {
        qCWarning(lcDb) << "a link of a dataset being destroyed:" << e.what();
    } catch (...) {
        qCWarning(lcDb) << "a link of a dataset being destroyed failed";
    }
}
} // namespace

TDataSource::TDataSource(QObject *owner) : QObject(owner) {}

TDataSource::~TDataSource() {
    // Walks a copy, since a link's reaction may change m_links.
    for (TDataLink *link : std::vector<TDataLink *>(m_links))
        logged([link] { link->DataSourceGone(); });
    m_links.clear();
    if (m_dataSet)
        eraseFrom(m_dataSet->m_dataSources, this);
}

void TDataSource::DataSetDestroyed() noexcept {
    if (m_dataSet)
        eraseFrom(m_dataSet->m_dataSources, this);
    // Cleared before UpdateState, which then settles on dsInactive without asking the dying
    // dataset for its state.
    m_dataSet = nullptr;
    UpdateState(true);
}

void TDataSource::SetDataSet(TDataSet *dataSet) {
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        eraseFrom(m_dataSet->m_dataSources, this);
    m_dataSet = dataSet;
    if (dataSet)
        dataSet->m_dataSources.push_back(this);
    UpdateState();
}

void TDataSource::SetEnabled(bool enabled) {
    m_enabled = enabled;
    UpdateState();
}

void TDataSource::Edit() {
    if (m_autoEdit && m_dataSet && m_state == dsBrowse)
        m_dataSet->Edit();
}

// Climbs from detail to master, starting with this source's own dataset, so that one counts as
// linked too. The limit of 256 steps ends the walk if the master links form a circle. A null
// argument gives false.
bool TDataSource::IsLinkedTo(TDataSet *dataSet) const {
    TDataSet *ds = m_dataSet;
    for (int guard = 0; ds && guard < 256; ++guard) {
        if (ds == dataSet)
            return true;
        TDataSource *master = ds->MasterSource();
        ds = master ? master->DataSet() : nullptr;
    }
    return false;
}

void TDataSource::UpdateState(bool inDestructor) {
    const TDataSetState state = (m_enabled && m_dataSet) ? m_dataSet->State() : dsInactive;
    if (state == m_state)
        return;
    // Stored before anyone is told, so links read the new state, and a nested call that finds the
    // same state returns at once.
    m_state = state;
    NotifyLinks(deUpdateState, nullptr, inDestructor);
    if (!OnStateChange)
        return;
    if (inDestructor)
        logged([this] { OnStateChange(this); });
    else
        OnStateChange(this);
}

void TDataSource::NotifyLinks(TDataEvent event, TField *field, bool inDestructor) {
    for (TDataLink *link : std::vector<TDataLink *>(m_links)) {
        // An earlier link's handler may have detached or destroyed this one; the copy still holds
        // its pointer, so it must be looked up before use. Links added meanwhile miss this event.
        if (std::find(m_links.begin(), m_links.end(), link) == m_links.end())
            continue;
        if (inDestructor) {
            link->m_sourceGoing = true;
            logged([&] { link->DataEvent(event, field); }); // every link hears of it
            // The link may have gone during its own handler, so the flag is reset only if it is
            // still listed.
            if (std::find(m_links.begin(), m_links.end(), link) != m_links.end())
                link->m_sourceGoing = false;
        } else
            link->DataEvent(event, field);
    }
}

void TDataSource::DataEvent(TDataEvent event, TField *field) {
    // Handled before the inactive check, which would otherwise keep an inactive source from ever
    // becoming active.
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (m_state == dsInactive)
        return;
    NotifyLinks(event, field);
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        if (OnDataChange)
            OnDataChange(this, field);
        break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange)
            OnDataChange(this, nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData)
            OnUpdateData(this);
        break;
    default:
        break;
    }
}

// --- TDataLink -----------------------------------------------------------------------------

TDataLink::~TDataLink() {
    if (m_dataSource)
        eraseFrom(m_dataSource->m_links, this);
}

void TDataLink::SetDataSource(TDataSource *dataSource) {
    if (dataSource == m_dataSource)
        return;
    if (m_dataSource)
        eraseFrom(m_dataSource->m_links, this);
    m_dataSource = dataSource;
    if (dataSource)
        dataSource->m_links.push_back(this);
    UpdateState();
}

void TDataLink::DataSourceGone() {
    m_dataSource = nullptr;
    // Stays set while the hooks run, so they can tell a vanishing source from an ordinary close.
    m_sourceGoing = true;
    UpdateState();
    m_sourceGoing = false;
}

TDataSet *TDataLink::DataSet() const {
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

void TDataLink::SetReadOnly(bool readOnly) {
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    UpdateState();
}

void TDataLink::UpdateState() {
    const bool active = m_dataSource && m_dataSource->State() != dsInactive;
    if (active != m_active) {
        m_active = active;
        ActiveChanged();
    }
    // Read again because ActiveChanged may have altered the source. Going from dsBrowse to dsEdit
    // leaves active true and fires only EditingChanged; going from dsEdit to dsInactive fires
    // ActiveChanged first, then EditingChanged.
    const TDataSetState s = m_dataSource ? m_dataSource->State() : dsInactive;
    const bool editing = active && !m_readOnly && (s == dsEdit || s == dsInsert || s == dsSetKey);
    if (editing != m_editing) {
        m_editing = editing;
        EditingChanged();
    }
}

bool TDataLink::Edit() {
    if (!m_readOnly && m_dataSource)
        m_dataSource->Edit();
    // The flag is refreshed by UpdateState when the source reports its new state, so this tells
    // whether editing was really reached; a read-only link gives false.
    return m_editing;
}

void TDataLink::UpdateRecord() {
    if (m_updating)
        return;
    // Blocks nested calls and makes DataEvent hold back RecordChanged while UpdateData writes. It
    // is reset on an exception too, or the link would ignore later record changes.
    m_updating = true;
    try {
        UpdateData();
    } catch (...) {
        m_updating = false;
        throw;
    }
    m_updating = false;
}

void TDataLink::DataEvent(TDataEvent event, TField *field) {
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!m_active)
        return;
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        if (!m_updating)
            RecordChanged(field);
        break;
    case deDataSetChange:
        DataSetChanged();
        break;
    case deDataSetScroll:
        DataSetScrolled(0);
        break;
    case deLayoutChange:
        LayoutChanged();
        break;
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        FocusControl(field);
        break;
    default:
        break;
    }
}
