// The plain report preview window, the first page at the width of the window: over the grouped
// report of incomes and expenses of the test fixture, and over the sample of the system's own
// printables (an EAN-8 bar code per record of a small table of goods, a fixed EAN-13 code and
// the three outline styles of the rounded rectangle).

#include "ShotUnit.h"

#include "platform/db/TTable.h"
#include "platform/report/ReportDataSets.h"
#include "platform/report/ReportGenerator.h"
#include "platform/report/view/ReportPreviewWindow.h"
#include "platform/report/view/ReportView.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

namespace {

// The preview window of the template over the datasets, saved as a picture.
bool SavePreview(TReportDataResolver &data, const QString &templateFile, const QString &picture) {
    TReportGenerator generator(data);
    generator.LoadTemplate(templateFile);
    auto *window = qobject_cast<TReportPreviewWindow *>(PreviewReport(generator));
    if (!window)
        return false;
    window->resize(900, 700);
    window->Action("acZoomToWidth")->trigger();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const bool ok = window->grab().save(picture);
    delete window;
    return ok;
}

} // namespace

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
    return SavePreview(data, QStringLiteral(VARNEL_REPORT_SAMPLE),
                       out + QStringLiteral("/report-preview-plain.png"));
}

void MakeShotGoods(const QString &path) {
    TTable create;
    create.SetTableName(path);
    create.FieldDefs()->Add(QStringLiteral("Kod"), ftString, 13);
    create.FieldDefs()->Add(QStringLiteral("Nazev"), ftString, 40);
    create.IndexDefs()->Add(QString(), QStringLiteral("Kod"), ixPrimary);
    create.CreateTable();
    create.Open();
    const std::pair<const char *, const char *> rows[] = {{"40123455", "Sešívačka s náplní"},
                                                          {"96385074", "Kancelářský papír A4"}};
    for (const auto &[kod, nazev] : rows) {
        create.Append();
        create.FieldByName(QStringLiteral("Kod"))->SetAsString(QString::fromUtf8(kod));
        create.FieldByName(QStringLiteral("Nazev"))->SetAsString(QString::fromUtf8(nazev));
        create.Post();
    }
}

bool SaveReportPrintables(const QString &out) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KODY.DB"));
    MakeShotGoods(path);
    TTable kody;
    kody.setObjectName(QStringLiteral("taKody"));
    kody.SetTableName(path);
    TReportDataSets data;
    data.Add(&kody);
    return SavePreview(data, QStringLiteral(VARNEL_PRINTABLES_SAMPLE),
                       out + QStringLiteral("/report-printables.png"));
}
