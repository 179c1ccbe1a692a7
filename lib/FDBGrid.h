#pragma once
// TFDBGrid: the table view of every agenda. On top of the generic grid it marks records (the
// indicator column with Ctrl and Shift like a list box, Shift+Up/Down, F8), sorts by a click on
// a column title through the field-information hub (Shift adds a further sort field), walks the
// tab-stop columns with Enter and saves or moves on at the end of a row, and takes the Ctrl
// commands of the data controls (insert, append, delete, cancel). The physical Tab key leaves
// the grid.

#include "lib/FieldsInfo.h"
#include "platform/ui/DBGridModel.h"

#include <QtCore/QPointer>

#include <functional>

class QStyleOptionViewItem;
class TMarkedRows;

// The cell-colour event: the row being drawn, whether the grid itself highlights the cell (the
// selected cell), and the cell's option whose background brush and text colour the form may
// change. Marked rows already have the mark colour.
using TCellColorEvent = std::function<void(int row, bool highlighted, QStyleOptionViewItem &option)>;

class TFDBGrid : public TCustomDBGrid, public TFieldsInfoGrid {
    Q_OBJECT
public:
    explicit TFDBGrid(QWidget *parent = nullptr);
    ~TFDBGrid() override;

    TFFieldsInfo *FieldsInfo() const { return m_fieldsInfo; }
    void SetFieldsInfo(TFFieldsInfo *hub);
    bool SortOnTitleClick() const { return m_sortOnTitleClick; }
    void SetSortOnTitleClick(bool on) { m_sortOnTitleClick = on; }

    // The first data column after dataCol that is a tab stop; dataCol when there is none.
    int NextTabStopColumn(int dataCol) const;
    // Selects the first tab stop at or after dataCol.
    void SelectColumnFrom(int dataCol);
    bool CanSortOnTitleClick() const {
        return m_sortOnTitleClick && m_fieldsInfo && m_fieldsInfo->IsLinkActive();
    }
    // The marks of the grid's table (nullptr when the dataset is not a TFTable).
    TMarkedRows *MarkedRows() const;
    // Whether the record of a row is marked (its cells take the mark colour).
    bool IsRowMarked(int row) const;

    TCellColorEvent OnCellColor;

    void RepaintTitles() override;
    void RepaintFieldTitles(const QString &fieldName) override;
    void UpdateTabStops() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    // Sorts by the field of a clicked title (Shift: a further sort field).
    void TitleClicked(int column, Qt::KeyboardModifiers shift);
    // Marks by a press on the indicator cell of a row.
    void IndicatorPressed(int row, Qt::KeyboardModifiers shift);

private:
    // The key table; true when the key was consumed.
    bool HandleKey(int key, Qt::KeyboardModifiers shift);
    bool IsTabStop(int column) const;

    QPointer<TFFieldsInfo> m_fieldsInfo;
    bool m_sortOnTitleClick = true;
};
