// The plain report preview window over the grouped report of incomes and expenses of the test
// fixture: the first page at the width of the window.

#include "platform/db/TTable.h"
#include "platform/report/ReportDataSets.h"
#include "platform/report/ReportGenerator.h"
#include "platform/report/view/ReportPreviewWindow.h"
#include "platform/report/view/ReportView.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

bool SaveReportPreview(const QString &out) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PRIJMY.DB"));
    {
        TTable create;
        create.SetTableName(path);
        create.FieldDefs()->Add(QStringLiteral("Cislo"), ftInteger, 0);
        create.FieldDefs()->Add(QStringLiteral("Rada"), ftString, 1);
        create.FieldDefs()->Add(QStringLiteral("Mesic"), ftInteger, 0);
        create.FieldDefs()->Add(QStringLiteral("Castka"), ftFloat, 0);
        create.FieldDefs()->Add(QStringLiteral("Text"), ftString, 30);
        create.IndexDefs()->Add(QString(), QStringLiteral("Cislo"), ixPrimary);
        create.CreateTable();
        create.Open();
        for (int i = 1; i <= 60; ++i) {
            create.Append();
            create.FieldByName(QStringLiteral("Cislo"))->SetAsInteger(i);
            create.FieldByName(QStringLiteral("Rada"))
                ->SetAsString(i <= 30 ? QStringLiteral("P") : QStringLiteral("V"));
            create.FieldByName(QStringLiteral("Mesic"))->SetAsInteger((i - 1) / 10 + 1);
            create.FieldByName(QStringLiteral("Castka"))->SetAsFloat(i * 10.5);
            create.FieldByName(QStringLiteral("Text"))->SetAsString(QStringLiteral("Položka č. %1").arg(i));
            create.Post();
        }
    }
    TTable prijmy;
    prijmy.setObjectName(QStringLiteral("taPrijmy"));
    prijmy.SetTableName(path);
    TReportDataSets data;
    data.Add(&prijmy);
    TReportGenerator generator(data);
    generator.LoadTemplate(QStringLiteral(VARNEL_REPORT_SAMPLE));
    auto *window = qobject_cast<TReportPreviewWindow *>(PreviewReport(generator));
    if (!window)
        return false;
    window->resize(900, 700);
    window->Action("acZoomToWidth")->trigger();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const bool ok = window->grab().save(out + QStringLiteral("/report-preview.png"));
    delete window;
    return ok;
}
