#include "reports/GridReport.h"

#include "lib/FDBGrid.h"
#include "platform/db/TField.h"
#include "platform/db/TNumericFields.h"
#include "reports/AutoReport.h"

#include <QtWidgets/QHeaderView>

#include <algorithm>

QString CreateGridTemplate(const QString &fileName, TFDBGrid &grid, const QString &title,
                           const QString &emptyText, const QString &selectionText) {
    TAutoReportSettings settings;
    settings.Title = title;
    settings.EmptyText = emptyText;
    settings.SelectionText = selectionText;
    QStringList columns;
    QStringList sums;
    const QHeaderView *header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        TField *field = grid.GridModel()->ColumnField(column);
        if (!field || grid.isColumnHidden(column))
            continue;
        const double factor = double(grid.columnWidth(column)) / std::max(1, grid.DefaultColumnWidth(field));
        settings.WidthFactors << QStringLiteral("%1=%2").arg(field->FieldName(),
                                                             QString::number(factor, 'g'));
        columns << field->FieldName();
        if (qobject_cast<TNumericField *>(field))
            sums << field->FieldName();
    }
    settings.Columns = columns.join(u';');
    settings.SumFields = sums.join(u';');
    TQrdReportForm designer;
    if (TDataSet *dataSet = grid.DataSet())
        BuildAutoReport(designer, *dataSet, settings);
    designer.SaveToFile(fileName);
    return fileName;
}
