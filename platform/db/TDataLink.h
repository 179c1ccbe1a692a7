#pragma once
// TDataLink: how a control, a grid, a detail table or the notification hub follows a data
// source. A descendant overrides the notifications it cares about:
//   ActiveChanged      the dataset opened or closed (Active)
//   EditingChanged     the dataset entered or left edit/insert/set-key state (Editing)
//   DataSetChanged     the records changed (open, first, last, post, refresh, filter...);
//                      default: RecordChanged(nullptr)
//   DataSetScrolled    the current record moved by Next/Prior/MoveBy; default: DataSetChanged
//   LayoutChanged      the presentation changed (display format, marks); default: DataSetChanged
//   RecordChanged      a field (or with nullptr the whole record) changed
//   UpdateData         the dataset is about to post: write pending input into the fields
//   CheckBrowseMode    the dataset is about to leave edit state
//   FocusControl       the control of the field should take the focus
// The link does not own its data source; destroying either side detaches them.

#include "platform/db/DbTypes.h"
#include "platform/db/TDataSource.h"

#include <QtCore/QPointer>

class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink &) = delete;
    TDataLink &operator=(const TDataLink &) = delete;

    TDataSource *DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource *dataSource);
    TDataSet *DataSet() const;
    bool Active() const { return m_active; }
    bool Editing() const { return m_editing; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    // Puts the dataset into edit state through the data source (AutoEdit); returns Editing.
    bool Edit();
    // Runs UpdateData (once; a nested call does nothing).
    void UpdateRecord();

protected:
    virtual void ActiveChanged() {}
    virtual void EditingChanged() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int distance) {
        (void)distance;
        DataSetChanged();
    }
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField *field) { (void)field; }
    virtual void UpdateData() {}
    virtual void CheckBrowseMode() {}
    virtual void FocusControl(TField *field) { (void)field; }
    // True while the link hears that its data source or the source's dataset is being
    // destroyed: what it does then runs inside a destructor, so it saves and asks nothing.
    bool SourceGoing() const { return m_sourceGoing; }

private:
    friend class TDataSource;
    void DataEvent(TDataEvent event, TField *field);
    void UpdateState();
    void DataSourceGone();

    QPointer<TDataSource> m_dataSource;
    bool m_active = false;
    bool m_editing = false;
    bool m_readOnly = false;
    bool m_updating = false;
    bool m_sourceGoing = false;
};
