#pragma once
// Marked records of a TFTable, and the adapter through which data controls reach them.
//
// TMarkedRows keeps the bookmarks of the marked records sorted in the table's order (the
// table's CompareBookmarks), without duplicates. Scrolling, filtering and refreshing leave the
// marks alone; only Clear, SetCurrentMarked(false) and DeleteMarked remove them. A mark whose
// record can no longer be reached (deleted by other means, outside the filter) stays in the
// list and is skipped by the navigation. Changes of the marks tell the table's controls to
// repaint (deLayoutChange).
//
// Navigation over the marks (First, Last, Next, Prior; Bof, Eof) moves the table to the
// marked records in order; it is what TFTable's work-record loop uses when marks exist.
//
// GetSQLCondition and GetFilterText select the marked records by their primary keys:
//   one-field key:   (Id=5)or(Id=7)                     (filter)
//                    (Id IN (5,\r\n7))                  (SQL: one list for any number of marks)
//   two-field key:   ((Rada='PO')and(Cislo=1))or((Rada='PO')and(Cislo=2))  (filter)
//                    ((Rada,Cislo) IN (('PO',1),\r\n('PO',2)))         (SQL: one row-value list)
// Texts, dates and times go through QuoteText (inner quotes doubled), so a value never changes
// the condition; a Null key value gives (Name IS NULL), and in SQL a mark with one keeps that
// test of its own, joined to the list by "or".

#include "platform/db/DbTypes.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QColor>

class TDataSource;
class TFTable;

class TMarkedRows : public QObject {
    Q_OBJECT
public:
    // The owner must be a TFTable (EAssertionFailed otherwise).
    explicit TMarkedRows(QObject *owner);
    ~TMarkedRows() override;

    TFTable *Table() const { return m_table; }
    int Count() const { return int(m_list.size()); }
    // The stored bookmark at a position (0 .. Count-1).
    TBookmark Bookmarks(int index) const { return m_list.at(index); }
    // Whether the bookmark is marked; index = its position, or where it would be inserted.
    bool FindBookmark(const TBookmark &bookmark, int &index) const;

    bool IsCurrentMarked() const;
    // Marks or unmarks the current record; nothing without a current record.
    void SetCurrentMarked(bool value);
    void ToggleCurrent();
    // Marks every record the table shows now (its range and filter); the current record stays.
    void MarkAll();
    void Clear();
    void ClearIfAny();
    // A click on a row: with Ctrl the current record toggles; a click on the only marked
    // record unmarks it; any other click leaves the current record as the one mark.
    void SelectOnClick(Qt::KeyboardModifiers shift);
    // Every record from a to b inclusive (either order) takes the mark state of record a;
    // the table ends on b. a equal to b toggles the current record.
    void MarkRange(const TBookmark &a, const TBookmark &b);

    // True when a marked record was reached and made current.
    bool First();
    bool Last();
    bool Next();
    bool Prior();
    bool Bof() const { return m_bof; }
    // True also when nothing is marked.
    bool Eof() const { return m_eof || m_list.isEmpty(); }

    // Conditions on the marked records' primary keys (empty for an unkeyed table). The SQL
    // form names fields as Alias.'Field' when an alias is given and separates the marks with
    // CR LF; the table is left on the last mark reached.
    QString GetSQLCondition(const QString &alias);
    QString GetFilterText();

    // Asks "Smazat označené záznamy?" (when the table confirms deletes) and deletes the marked
    // records from the last to the first, each through every rule of the table's Delete, all or
    // nothing: the first error (a record another station holds) undoes the deletes before it
    // and propagates, and every mark stays.
    void DeleteMarked();

    QColor MarkColor() const { return m_markColor; }
    void SetMarkColor(const QColor &color) { m_markColor = color; }

private:
    void Changed();
    void ResetCache() const;
    void LeaveEditing();
    // Goes to a marked record; false when it cannot be reached.
    bool TryGoto(const TBookmark &bookmark);
    int ClampedCurrentPos() const;
    QString BuildCondition(const QString &alias, bool sql);

    TFTable *m_table;
    QList<TBookmark> m_list;
    bool m_bof = false;
    bool m_eof = false;
    QColor m_markColor = QColor(Qt::yellow);

    mutable TBookmark m_cacheBookmark;
    mutable int m_cachePos = -1;
    mutable bool m_cacheFound = false;
};

// How a data control (grid, edit, check box, radio group) reaches the marks of the table under
// its data source, so that the forms' commands work whichever control has the focus. The base
// does nothing and answers "no marks"; an adapter overrides what its control supports and
// forwards it to the resolved store.
class TInterfaceToMarkedRows {
public:
    virtual ~TInterfaceToMarkedRows() = default;

    bool HasMarkedRows() const { return m_markedRows != nullptr; }
    // Finds the store of the table under the control's data source and keeps it.
    virtual TMarkedRows *ResolveMarkedRows() { return nullptr; }
    // The mark colour when the current record is marked, else the default colour.
    virtual QColor RowColor(const QColor &defaultColor) {
        (void)defaultColor;
        return QColor(Qt::yellow);
    }
    virtual void ClearIfAny() {}
    virtual void ToggleCurrent() {}
    virtual void SelectOnClick(Qt::KeyboardModifiers shift) { (void)shift; }
    virtual void MarkRange(const TBookmark &a, const TBookmark &b) {
        (void)a;
        (void)b;
    }
    virtual QString GetSQLCondition(const QString &alias) {
        (void)alias;
        return {};
    }
    virtual QString GetFilterText() { return {}; }
    virtual void Clear() {}
    virtual void DeleteMarked() {}
    virtual bool Next() { return false; }
    virtual bool Prior() { return false; }
    virtual bool First() { return false; }
    virtual bool Last() { return false; }
    virtual bool Bof() { return false; }
    virtual bool Eof() { return true; }
    virtual int Count() { return 0; }
    virtual bool IsCurrentMarked() { return false; }

protected:
    // The store of the TFTable under a data source; nullptr for any other dataset.
    static TMarkedRows *MarkedRowsOf(const TDataSource *source);

    QPointer<TMarkedRows> m_markedRows;
};
