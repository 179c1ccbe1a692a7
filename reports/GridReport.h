#pragma once
// The automatic layout of a data grid's printout (AutoReport.h): the grid's visible columns in
// their order and widths.

#include <QtCore/QString>

class TFDBGrid;

// The layout of a grid: its visible columns with a field, each widened by the ratio of its width
// to the width the grid gives that field by default; numeric fields summed. Returns the file name.
QString CreateGridTemplate(const QString &fileName, TFDBGrid &grid, const QString &title,
                           const QString &emptyText, const QString &selectionText);
