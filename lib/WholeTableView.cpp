#include "lib/WholeTableView.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TTable.h"

WholeTableView::WholeTableView(TTable *table, bool dropMaster, bool dropFilter) : m_table(table) {
    m_table->DisableControls();
    m_bookmark = m_table->GetBookmark();
    if (dropMaster)
        m_master = m_table->MasterSource();
    m_filtered = dropFilter && m_table->Filtered();
    try {
        if (m_master)
            m_table->SetMasterSource(nullptr);
        if (m_filtered)
            m_table->SetFiltered(false);
    } catch (...) {
        Restore();
        throw;
    }
}

WholeTableView::~WholeTableView() {
    Restore();
}

void WholeTableView::Restore() noexcept {
    // A step that fails (the master gone meanwhile, the record deleted by another station) must
    // not keep the others from running.
    try {
        if (m_master && !m_table->MasterSource())
            m_table->SetMasterSource(m_master);
    } catch (...) {
    }
    try {
        if (m_filtered)
            m_table->SetFiltered(true);
    } catch (...) {
    }
    try {
        m_table->GotoBookmark(m_bookmark);
    } catch (...) {
    }
    m_table->EnableControls();
}
