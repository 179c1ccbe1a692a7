#pragma once
// TDBGridModel: the records of a data source as a table model. Only a window of records around
// the rows asked for is kept (read through TDataSet::ReadRecords without moving the dataset), so
// a grid over a million rows opens at once and its memory does not grow with the table. The
// current record is read live from the fields, so an edit or a new record shows as it is typed.
// A filtered dataset whose records are not counted yet shows the rows of its first screen at
// once; they are counted afterwards (CountPending), at the next turn of the event loop or, when
// a grid shows the model, once that grid has painted them; the rows found then are added.
//
// TCustomDBGrid: a QTableView over that model that follows the dataset's current record both
// ways: moving the dataset selects its row, selecting a row moves the dataset.

#include "platform/db/TDataLink.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QTableView>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class TField;

// The texts a lookup cell offers: the result field of every record of the lookup dataset, read
// without moving it.
QStringList LookupChoices(TField *lookupField);
// Writes a lookup cell: the key fields of the record get the key of the lookup record whose
// result field shows `text` (blank clears them). A text no lookup record shows raises, and
// nothing is written.
void SetLookupText(TField *lookupField, const QString &text);

class TDBGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The field's value in a cell of a Boolean or picture column (painted, not written as text).
    static constexpr int FieldValueRole = Qt::UserRole + 1;

    // Rows read around a missing row at once; the cache holds at most a few such windows.
    static constexpr int WindowRows = 128;
    static constexpr int MaxCachedRows = 4 * WindowRows;
    // The first screen's rows when no grid told how many it shows (or fewer than these).
    static constexpr int MinScreenRows = 32;

    explicit TDBGridModel(QObject *parent = nullptr);
    ~TDBGridModel() override;

    TDataSource *DataSource() const { return m_link->DataSource(); }
    void SetDataSource(TDataSource *source);
    TDataSet *DataSet() const { return m_link->DataSet(); }
    bool Active() const { return m_link->Active(); }
    TDataLink &DataLink() { return *m_link; }

    // The fields shown, by name; empty: every visible field of the dataset.
    void SetColumns(const QStringList &fieldNames);
    int ColumnCount() const { return int(m_fields.size()); }
    // Columns of these fields (by name, any letter case) take no typing, whatever their field
    // allows; the fields themselves stay writable for the code.
    void SetReadOnlyColumns(const QStringList &fieldNames);
    bool IsColumnReadOnly(const TField *field) const;
    TField *ColumnField(int column) const;
    // The row of the current record (-1 when there is none) and of a new record being inserted.
    int CurrentRow() const { return m_currentRow; }
    // Rows cached now (for the memory check of tests and benchmarks).
    int CachedRows() const { return int(m_cache.size()); }

    // The bookmark of a row's record (empty for a new record and outside the rows).
    TBookmark RowBookmark(int row) const;

    // A value worked out for every row from its record, e.g. whether the record lies in the
    // processed period. The probe runs while the row is read into the cache, when the dataset's
    // data fields read that record (as in a filter handler: it reads fields and must not move
    // the dataset; calculated and lookup fields read Null); the current and the new row are
    // probed live. A probe that throws gives an invalid value. Setting a probe drops the cache.
    using TRowProbe = std::function<QVariant()>;
    void SetRowProbe(TRowProbe probe);
    // The probe's value for a row; invalid without a probe or outside the rows.
    QVariant RowProbeValue(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Writes typed text into the current record's field; a refused value shows its message and
    // answers false.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // The same for the text of a cell editor that opened showing `shown` (the cell's text as the
    // user saw it), telling why nothing was written: the edit's start, reading the record anew,
    // found the field holding another text (another station changed it meanwhile: the user is
    // told, the record stays in edit), or found the record gone (another station deleted it:
    // the refusal shown, the record not in edit).
    enum class TWrite { Written, Refused, ChangedMeanwhile, RecordGone };
    TWrite WriteText(const QModelIndex &index, const QVariant &value, const std::optional<QString> &shown);

    // The text a cell shows: a memo its text, any other field its display text; empty when the
    // field cannot be read (its record gone).
    static QString CellText(TField *field);
    // The current record's value (or text) of the field; Null when it cannot be read.
    static QVariant LiveValue(TField *field, bool text);
    // Whether a column's cells are painted from the value (Boolean, picture).
    static bool IsValueColumn(const TField *field);

    // The whole dataset changed: rows counted again (a filtered dataset: the first screen's
    // rows now, the count afterwards), cache dropped.
    void Reload();

    // Whether the rows are not counted yet: rowCount() gives those read so far.
    bool CountPending() const { return m_countPending; }
    // Counts the rows now when they are not counted yet and adds those not shown.
    void CountRows();
    // The rows a grid shows at once (its first screen is read with no more rows than that).
    void SetScreenRows(int rows) { m_screenRows = rows; }
    // The grid that shows the model: while it is visible, the count waits until it has
    // painted (Painted) the rows of its first screen.
    void SetView(QWidget *view) { m_view = view; }
    void Painted();

signals:
    // The dataset's current record moved to another row.
    void CurrentRowChanged(int row);

private:
    class Link;
    friend class Link;
    void RecordChanged();
    // moveOnly: the current record moved, the records themselves are the same.
    void Scrolled(bool moveOnly);
    void BindFields();
    int ComputeCurrentRow() const;
    QString CachedText(int row, int column) const;
    QVariant CachedValue(int row, int column) const;
    void Fetch(int row) const;
    // Reads `rows` records from record number `first` into the cache; returns how many there were.
    int FetchRows(int first, int rows) const;
    // Reads the first screen's records (with the current one); returns how many rows are known
    // to exist and whether that is all of them.
    int FetchFirstScreen(bool &all);
    void CountDue();

    std::unique_ptr<TDataLink> m_link;
    QStringList m_columnNames;
    QStringList m_readOnlyColumns;
    std::vector<TField *> m_fields;
    bool m_valueColumns = false; // a Boolean or picture column among them
    int m_rowCount = 0;
    bool m_countPending = false;
    quint64 m_rowsVersion = 0; // the dataset's rows version at the last Reload
    int m_screenRows = 0;
    QPointer<QWidget> m_view;
    int m_currentRow = -1;
    int m_insertRow = -1;
    struct CachedRow {
        TBookmark bookmark;
        QStringList texts;
        QVariantList values; // Boolean and picture columns only
        QVariant probe;
    };
    QVariant Probe() const;
    TRowProbe m_rowProbe;
    const CachedRow *Cached(int row) const;
    mutable std::map<int, CachedRow> m_cache;
    mutable bool m_refetchPending = false;
};

class TCustomDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TCustomDBGrid(QWidget *parent = nullptr);

    TDBGridModel *GridModel() const { return m_model; }
    TDataSource *DataSource() const { return m_model->DataSource(); }
    void SetDataSource(TDataSource *source) { m_model->SetDataSource(source); }
    TDataSet *DataSet() const { return m_model->DataSet(); }
    // Whether the last typed value was refused (the cell editor then stays open).
    bool LastEditRefused() const { return m_refused; }
    // The field of the selected column (nullptr without one).
    TField *SelectedField() const;
    int SelectedIndex() const { return currentIndex().isValid() ? currentIndex().column() : 0; }
    void SetSelectedIndex(int column);
    using QTableView::edit;

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    // A grid with no current row (its record was deleted meanwhile) picks none of its own.
    void focusInEvent(QFocusEvent *event) override;
    // A value the field refuses leaves the cell editor open with the typed text. A value another
    // station changed since the editor opened leaves it open showing the stored value. A record
    // another station deleted closes it, and the grid stands on a stored record as after a
    // refresh: nothing of the edit is left to be refused again.
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    // Notes the text a cell editor opens with.
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Keeps the dataset's row selected after the model moved it.
    virtual void FollowCurrentRow(int row);

private:
    TDBGridModel *m_model;
    bool m_following = false;
    bool m_refused = false;
    // While the editor's text goes to the model: a box shown meanwhile takes the focus, and the
    // delegate's commit on that focus loss is the same text again.
    bool m_committing = false;
    // The text the open cell editor started from, as the user saw it.
    std::optional<QString> m_editorShown;
    // The editor closed by its commit (its record gone): the close that follows the commit
    // finds it closed already.
    QPointer<QWidget> m_closedByCommit;
    // The column of the last current cell.
    int m_column = 0;
};
