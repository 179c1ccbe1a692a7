#pragma once
// A guard that lets code search or walk a table beyond what it shows: for its lifetime the
// table's controls are disabled and its master link and filter are switched off (as asked);
// afterwards the master link, the filter, the current record and the controls are back, also
// when the work in between failed. A step of that restore that fails leaves a warning; when the
// filter cannot be switched back on, the table is closed (never left showing every record) and
// the error is shown. A current record found gone (another station deleted it), when the view
// begins or by its end, gives way to the one that followed it, as a catch-up leaves it; a
// control that cannot show the record ends nothing.

#include "platform/db/DbTypes.h"

#include <QtCore/QPointer>

#include <exception>

class TDataSource;
class TTable;

// The position that a look beyond what a table shows puts back afterwards. What other stations
// committed is taken in first: a current record another station deleted gives way to the one
// that followed it, and that is the record put back, as a catch-up leaves it, never the one the
// look found.
TBookmark PositionToPutBack(TTable *table);
// Puts the table back on the bookmark's record; when that is gone meanwhile, on the one that
// followed it, as a catch-up leaves it. A failure leaves a warning naming `who`; nothing raises.
void PutBackPosition(TTable *table, const TBookmark &bookmark, const char *who) noexcept;

class WholeTableView {
public:
    explicit WholeTableView(TTable *table, bool dropMaster = true, bool dropFilter = true);
    ~WholeTableView();
    WholeTableView(const WholeTableView &) = delete;
    WholeTableView &operator=(const WholeTableView &) = delete;

private:
    void Restore() noexcept;
    void EnableControls() noexcept;
    void Warn(const char *step, std::exception_ptr error) const noexcept;

    TTable *m_table;
    TBookmark m_bookmark;
    QPointer<TDataSource> m_master;
    bool m_filtered = false;
};
