#pragma once
// TFFieldsInfo: the field-information hub of one data source. For each field of the dataset it
// keeps two user marks and the sort state, and it is the one place that re-orders the dataset
// when the user sorts by a column:
//   tabulator mark    the field is a stop of the Tab key (grids take their column tab stops
//                     from it);
//   duplication mark  a new record takes the field's value from the previous record;
//   sort state        not sorted, ascending or descending, with the order of the sort fields.
// Grids and labels register with the hub and are repainted when a mark or the order changes.
//
// Items: one per dataset field. The first SortCount() items are the sort fields in sort order
// (each ascending or descending); every later item is not sorted. Items are found by their
// field name compared exactly. The marks survive a rebuild of the items while the link stays
// active (by field name, letter case ignored; closing the dataset drops them); the sort state
// is always read back from the index in force.
//
// Sorting works through the table's indexes: an index whose fields begin with the sort fields
// and whose direction is that of the first sort field is selected; otherwise a temporary index
// ("PracIndex", or "PracIndex1", "PracIndex2", ... when that name is taken) is added to the
// table in this process's engine memory only, so that sorting in one window never changes the
// table files under other programs or stations. An index the table defines is never deleted or
// replaced, even one that happens to be called "PracIndex". A temporary index is dropped once
// no table that a hub has ordered stands on it any more (every dataset of the process on that
// file sees it). Re-ordering keeps the current record and the marked records.
//
// Typical use: a sort command calls SetSortField(field, state, false) and ReOrderDataSet; a
// click on a grid title calls NextSortState, SetSortField with the Add flag of the click
// (Shift held) and ReOrderDataSet.

#include "platform/db/DbTypes.h"
#include "platform/db/TDataLink.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TDataSource;
class TFFieldsInfo;
class TTable;

// Sort state of a field (the values are stored and compared as numbers).
enum TSortState : int { ssNotSorted = 0, ssAscending = 1, ssDescending = 2 };

// Fired after a re-ordering that changed the index in force.
using TOnReOrderDataSetEvent = std::function<void(TFFieldsInfo *sender)>;

// A control that shows what a hub keeps. Registration is undone from either side: a client
// being destroyed leaves every hub it is registered with, a hub being destroyed forgets its
// clients.
class TFieldsInfoClient {
public:
    TFieldsInfoClient() = default;
    TFieldsInfoClient(const TFieldsInfoClient &) = delete;
    TFieldsInfoClient &operator=(const TFieldsInfoClient &) = delete;

protected:
    virtual ~TFieldsInfoClient();

private:
    friend class TFFieldsInfo;
    std::vector<TFFieldsInfo *> m_hubs;
};

// What the hub asks of a data grid.
class TFieldsInfoGrid : public TFieldsInfoClient {
public:
    // The title row (it shows the sort state).
    virtual void RepaintTitles() = 0;
    // The title cells of the columns that show this field.
    virtual void RepaintFieldTitles(const QString &fieldName) = 0;
    // The column tab stops, recomputed from the tabulator marks.
    virtual void UpdateTabStops() = 0;
};

// What the hub asks of a label that shows the marks of one field.
class TFieldsInfoLabel : public TFieldsInfoClient {
public:
    // The field whose marks the label shows; empty for none.
    virtual QString MarkFieldName() const = 0;
    // Recomputes and repaints the mark image.
    virtual void UpdateMarkImage() = 0;
};

struct TFFieldsInfoItem {
    QString FieldName;
    TSortState SortState = ssNotSorted;
    bool TabStop = false;
    bool Duplicate = false;
};

class TFieldsInfoDataLink : public TDataLink {
public:
    explicit TFieldsInfoDataLink(TFFieldsInfo *fieldsInfo) : m_fieldsInfo(fieldsInfo) {}
    TFFieldsInfo *FieldsInfo() const { return m_fieldsInfo; }

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    // Neither a move nor a repaint of the marks changes the order.
    void DataSetScrolled(int) override {}
    void LayoutChanged() override {}

private:
    TFFieldsInfo *m_fieldsInfo;
};

class TFFieldsInfo : public QObject {
    Q_OBJECT
public:
    // The text of the error box when the dataset cannot be ordered by the description.
    static QString SortErrorText(const QString &description);
    // The name of the first temporary sort index.
    static const QString WorkIndexName;
    // Whether an index name is one of the temporary sort indexes ("PracIndex", "PracIndex1",
    // ...; letter case ignored). A table whose index of such a name is gone (the engine table
    // was closed by every user in this process) can be opened again on its master fields or
    // its primary index.
    static bool IsWorkIndexName(const QString &name);

    explicit TFFieldsInfo(QObject *owner = nullptr);
    ~TFFieldsInfo() override;

    TDataSource *DataSource() const { return m_dataLink->DataSource(); }
    void SetDataSource(TDataSource *source);
    // Switches NextSortState to the three-state cycle.
    bool UseWrkQuery() const { return m_useWrkQuery; }
    void SetUseWrkQuery(bool on) { m_useWrkQuery = on; }
    TOnReOrderDataSetEvent OnReOrderDataSet;

    // The dataset of the data source; nullptr without one.
    TDataSet *GetDataSet() const;
    bool IsLinkActive() const { return m_dataLink && m_dataLink->Active(); }

    void RegisterGrid(TFieldsInfoGrid *grid);
    void UnregisterGrid(TFieldsInfoGrid *grid);
    void RegisterLabel(TFieldsInfoLabel *label);
    void UnregisterLabel(TFieldsInfoLabel *label);

    // --- marks -------------------------------------------------------------------------------
    bool GetTabStop(const QString &fieldName) const;
    bool GetDuplicate(const QString &fieldName) const;
    // Both false when the link is inactive or no item has that name.
    void GetFieldMarks(const QString &fieldName, bool &duplicate, bool &tabStop) const;
    // Setters: nothing when no item has the name. The plain ones repaint what shows the field
    // (the tabulator mark also the grids' tab stops) when the mark changed; the quiet ones
    // repaint nothing.
    void SetFieldMarksQuiet(const QString &fieldName, bool duplicate, bool tabStop);
    void SetTabStop(const QString &fieldName, bool value);
    void SetTabStopQuiet(const QString &fieldName, bool value);
    void SetDuplicate(const QString &fieldName, bool value);
    void SetDuplicateQuiet(const QString &fieldName, bool value);
    int TabStopCount() const;
    bool HasDuplicateMarks() const;

    // --- sort state --------------------------------------------------------------------------
    int SortCount() const { return m_sortCount; }
    // The field's state; position = its place among the items when sorted, else -1.
    TSortState FindSortPos(const QString &fieldName, int &position) const;
    // Without add: the sort is cleared first, and a detail TFTable takes its master-link fields
    // first, in the given state. The field itself then takes the state, unless it is a
    // master-link field. Nothing while the link is inactive.
    void SetSortField(const QString &fieldName, TSortState state, bool add);
    // The state a title click on the field leads to: with UseWrkQuery the cycle none,
    // ascending, descending; with add ascending for an unsorted field, else none; with exactly
    // one sort field the cycle none, ascending, descending; otherwise ascending.
    TSortState NextSortState(const QString &fieldName, bool add) const;
    void ClearSort();
    // The sort state of the index in force (all its fields, in its direction).
    void LoadSortFromIndex();
    // The sort fields joined by ";", ixDescending when the first sort field is descending (it
    // decides the direction of the whole index), and the description "A ASC,B DESC". Empty
    // texts and no options without sort fields.
    void BuildSortText(QString &indexFields, TIndexOptions &options, QString &description) const;

    // Selects or creates the index for the fields (see the header comment); false when the
    // table cannot be ordered (no primary key, or not open when a temporary index is needed).
    // An engine refusal propagates, the table staying on the order it had. changed tells
    // whether the index in force changed.
    virtual bool ApplySortIndex(TTable *table, const QString &indexFields, bool &changed,
                                TIndexOptions options);
    // Re-orders the dataset by the sort state. A pending edit is posted first; when that post
    // fails the order stays and the error is shown (a silent refusal stays silent). A failed
    // re-ordering shows SortErrorText (with the engine's message). The current record and the
    // marked records are kept; afterwards the sort state shows the index actually in force.
    virtual void ReOrderDataSet();

    // --- clients -----------------------------------------------------------------------------
    void RepaintClients();
    void UpdateGridTabStops();
    void RefreshControls();
    void RepaintField(const QString &fieldName);

private:
    friend class TFieldsInfoDataLink;
    friend class TFieldsInfoClient;

    TFFieldsInfoItem *FindItem(const QString &fieldName);
    const TFFieldsInfoItem *FindItem(const QString &fieldName) const;
    int ItemIndex(const QString &fieldName) const;
    void RebuildFields();
    void SetSortState(const QString &fieldName, TSortState state);
    bool IndexDiffers();
    bool IsMasterLinkField(const QString &fieldName) const;
    void LinkChanged(bool rebuildAlways);
    void ShowSortError(const QString &description, const QString &message);
    // Runs one step of a re-ordering; false, after showing why (the silent abort silently),
    // when it raised.
    bool TrySortStep(const QString &description, const std::function<void()> &step);
    // Switches the index, carrying the marks; true when the index in force changed.
    bool ApplyOrder(TDataSet *dataSet, const QString &indexFields, TIndexOptions options,
                    const QString &description);
    template <class Client> void AddClient(std::vector<Client *> &list, Client *client);
    template <class Client> void RemoveClient(std::vector<Client *> &list, Client *client);
    void ForgetClient(TFieldsInfoClient *client);

    std::unique_ptr<TFieldsInfoDataLink> m_dataLink;
    std::vector<TFFieldsInfoItem> m_items;
    std::vector<TFieldsInfoGrid *> m_grids;
    std::vector<TFieldsInfoLabel *> m_labels;
    int m_sortCount = 0;
    bool m_useWrkQuery = false;
    bool m_reordering = false; // the link leaves the items alone meanwhile
};
