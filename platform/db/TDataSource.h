#pragma once
// TDataSource connects a dataset with the controls, grids, detail tables and the notification
// hub that follow it; each of those holds a TDataLink (TDataLink.h) on the data source.
//
// The dataset's events reach the data source (DataEvent) and through it every link; the data
// source itself fires OnDataChange (a field changed: the field; the record or the records
// changed: nullptr), OnStateChange (its State changed) and OnUpdateData (the dataset is about
// to post: controls write their text). A disabled data source reports the state Inactive.

#include "platform/db/DbTypes.h"
#include "platform/db/TDataSet.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <vector>

class TDataLink;

class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject *owner = nullptr);
    ~TDataSource() override;

    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Whether a control's first keystroke puts the dataset into edit state.
    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }
    TDataSetState State() const { return m_state; }
    // Puts the dataset into edit state when AutoEdit is on and it is browsing.
    void Edit();
    // Whether this data source leads, through master links, to the dataset.
    bool IsLinkedTo(TDataSet *dataSet) const;

    TDataChangeEvent OnDataChange;
    TDataSourceNotifyEvent OnStateChange;
    TDataSourceNotifyEvent OnUpdateData;

private:
    friend class TDataSet;
    friend class TDataLink;
    void DataEvent(TDataEvent event, TField *field);
    // inDestructor: a dataset or data source is being destroyed; the links hear of it as such
    // (a detail lets its master's range go but saves no edit), and what they and OnStateChange
    // do about it is logged instead of thrown out of the destructor.
    void UpdateState(bool inDestructor = false);
    void NotifyLinks(TDataEvent event, TField *field, bool inDestructor = false);
    // The dataset is being destroyed: SetDataSet(nullptr) with nothing thrown.
    void DataSetDestroyed() noexcept;

    QPointer<TDataSet> m_dataSet;
    bool m_enabled = true;
    bool m_autoEdit = true;
    TDataSetState m_state = dsInactive;
    std::vector<TDataLink *> m_links;
};
