#pragma once
// A guard that lets code search or walk a table beyond what it shows: for its lifetime the
// table's controls are disabled and its master link and filter are switched off (as asked);
// afterwards the master link, the filter, the current record and the controls are back, also
// when the work in between failed. A step of that restore that fails leaves a warning; when the
// filter cannot be switched back on, the table is closed (never left showing every record) and
// the error is shown. A current record found gone (another station deleted it) gives way to the
// one that followed it, as a catch-up leaves it; a control that cannot show the record ends
// nothing.

#include "platform/db/DbTypes.h"

#include <QtCore/QPointer>

#include <exception>

class TDataSource;
class TTable;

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
