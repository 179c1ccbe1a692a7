#pragma once
// The grid of the conversion tool over its table of numbers: cells whose text begins with "{"
// (a number that failed) are drawn in red; Insert and Enter open the cell editor (Insert adds
// no row), Enter in the editor moves on to the next cell, F9 saves the current row; a click on
// a column title sorts the rows by that column; and the grid tells when the user has finished
// editing a cell (Edited).

#include "platform/ui/DBGridModel.h"

class TTelGrid : public TCustomDBGrid {
    Q_OBJECT
public:
    explicit TTelGrid(QWidget *parent = nullptr);

    // Sorts the rows by the field of a column (an index of the table made for the run).
    void SortByColumn(int column);
    // The rows are in the table's own order again: no column shows a sort.
    void ClearSortMark();

signals:
    void Edited();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
};
