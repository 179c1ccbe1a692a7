#include "lib/WholeTableView.h"

#include "lib/Logging.h"
#include "lib/MessageBoxes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TTable.h"

#include <exception>

namespace {

QString ErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("neznámá chyba");
    }
}

void WarnOf(const char *who, const char *step, const TTable *table, std::exception_ptr error) noexcept {
    qCWarning(lcLib).noquote() << who << step << table->TableName() << ":" << ErrorText(error);
}

} // namespace

TBookmark PositionToPutBack(TTable *table) {
    // As the look's first search would take it in, at no further cost.
    table->StoredVersion();
    return table->GetBookmark();
}

void PutBackPosition(TTable *table, const TBookmark &bookmark, const char *who) noexcept {
    try {
        table->GotoBookmark(bookmark);
    } catch (...) {
        WarnOf(who, "current record", table, std::current_exception());
        // Its record gone (another station deleted it, taken in by another reader of the file
        // meanwhile): the table stands on the one that followed it, as a catch-up leaves it, and
        // never on nothing its controls could read.
        try {
            table->CatchUp();
        } catch (...) {
            WarnOf(who, "catch-up", table, std::current_exception());
        }
    }
}

WholeTableView::WholeTableView(TTable *table, bool dropMaster, bool dropFilter) : m_table(table) {
    m_bookmark = PositionToPutBack(m_table);
    m_table->DisableControls();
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
    // not keep the others from running; each failure leaves a warning.
    try {
        if (m_master && !m_table->MasterSource())
            m_table->SetMasterSource(m_master);
    } catch (...) {
        Warn("master link", std::current_exception());
    }
    if (m_filtered) {
        try {
            m_table->SetFiltered(true);
        } catch (...) {
            // Left open, the table would show every record as if it were the filtered view.
            const QString error = ErrorText(std::current_exception());
            Warn("filter", std::current_exception());
            try {
                m_table->Close();
            } catch (...) {
                Warn("close", std::current_exception());
            }
            EnableControls();
            try {
                MsgError(QString(), QStringLiteral("Výběr záznamů tabulky %1 nelze obnovit, tabulka byla "
                                                   "uzavřena.\n%2")
                                        .arg(m_table->TableName(), error));
            } catch (...) {
                Warn("report", std::current_exception());
            }
            return;
        }
    }
    PutBackPosition(m_table, m_bookmark, "WholeTableView:");
    EnableControls();
}

void WholeTableView::EnableControls() noexcept {
    // The controls read the record the table stands on now: a control that cannot read it ends
    // only its own refresh (the count of disables is down already, so the table stays enabled).
    try {
        m_table->EnableControls();
    } catch (...) {
        Warn("controls", std::current_exception());
    }
}

void WholeTableView::Warn(const char *step, std::exception_ptr error) const noexcept {
    WarnOf("WholeTableView:", step, m_table, error);
}
