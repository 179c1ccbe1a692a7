#pragma once
// Report runs over a fixture unit: modules G, L and C connected, the main window made (its
// report designer dialog, dsAux, the tree of report groups with the shipped definitions), the
// previews kept as pages instead of windows and the prints counted by a fake printer.

#include "forms/FormMain.h"
#include "forms/FormsHost.h"
#include "forms/ReportDesignerDialog.h"
#include "lib/IniFiles.h"
#include "platform/report/ReportGenerator.h"
#include "platform/report/view/ReportPreview.h"
#include "platform/report/view/ReportView.h"
#include "reports/ReportGroup.h"
#include "reports/ReportOutput.h"
#include "reports/ReportRec.h"
#include "reports/ReportsSetup.h"
#include "system/FolderLayout.h"
#include "tests/accounting/DmCFixture.h"
#include "tests/support/QtPrinters.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

// Counts the print jobs of the designer dialog and the copies of each.
class TFakePrinter final : public TReportPrintTarget {
public:
    explicit TFakePrinter(std::vector<int> &jobs) : m_jobs(jobs) {}
    void Print(TReportGenerator &generator, const QString &, int copies) override {
        TReportPageStore pages;
        generator.Generate(pages);
        m_jobs.push_back(copies);
    }

private:
    std::vector<int> &m_jobs;
};

// Keeps the pages of every preview; the windows are plain widgets that are never shown.
class TCapturedPreviews final : public TReportPreviewInterface {
public:
    QWidget *Show(std::shared_ptr<TReportPreviewPages> pages, QWidget *) override {
        shown.push_back(std::move(pages));
        windows.push_back(std::make_unique<QWidget>());
        return windows.back().get();
    }
    std::vector<std::shared_ptr<TReportPreviewPages>> shown;
    std::vector<std::unique_ptr<QWidget>> windows;
};

class ReportRunTest : public DmCTest {
protected:
    void SetUp() override {
        DmCTest::SetUp();
        if (HasFatalFailure())
            return;
        c->taPokladna->SetMasterFields(QString());
        c->taPokladna->SetConfirmUsrPost(false);
        RegisterReports();
        main.reset(CreateForm<TfmMain>());
        ASSERT_TRUE(ReportGroups());
        auto previews = std::make_unique<TCapturedPreviews>();
        m_previews = previews.get();
        SetReportPreviewInterface(std::move(previews));
        ReportDesignerDialog().SetPrintTarget(std::make_unique<TFakePrinter>(jobs));
    }
    void TearDown() override {
        SetReportPreviewInterface(nullptr);
        SetReportDesignerInterface(nullptr);
        main.reset();
        DmCTest::TearDown();
    }

    // Cash documents of series P (number, date, text, amount, "P" or "V").
    void Pokladna(std::initializer_list<std::initializer_list<const char *>> rows) {
        RowsC(QStringLiteral("CPOKL.DB"),
              {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "Text", "CastkaVlastni", "SmerPlatby"},
              rows);
    }

    // A definition file in the folder of a report group, and the definition as the rescanned
    // tree holds it.
    TReportRec &Definition(const QString &group, const QString &fileName, const QByteArray &content) {
        TReportGroup *found = ReportGroups()->FindGroup(group);
        EXPECT_TRUE(found) << group.toStdString();
        QFile file(found->FolderPath() + u'/' + fileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        return Rescanned(group, fileName);
    }
    TReportRec &Rescanned(const QString &group, const QString &fileName) {
        RefreshReportGroups();
        for (const auto &rec : ReportGroups()->FindGroup(group)->Definitions())
            if (QFileInfo(rec->FileName()).fileName() == fileName)
                return *rec;
        ADD_FAILURE() << "no definition " << fileName.toStdString();
        static TReportRec none;
        return none;
    }

    // The texts of the pages of the n-th preview (the last by default).
    QStringList PreviewTexts(int n = -1) const {
        QStringList texts;
        if (m_previews->shown.empty())
            return texts;
        const auto &pages = m_previews->shown[n < 0 ? m_previews->shown.size() - 1 : std::size_t(n)];
        for (const TReportPage &page : pages->Pages())
            texts << page.Texts();
        return texts;
    }
    // The texts a printable of that name printed in the last preview.
    QStringList PreviewTexts(const QString &element) const {
        QStringList texts;
        if (m_previews->shown.empty())
            return texts;
        for (const TReportPage &page : m_previews->shown.back()->Pages())
            texts << page.Texts(element);
        return texts;
    }
    // The templates left in the run's work folder.
    static QStringList LeftTemplates() {
        return QDir(GetWrkDir()).entryList({QStringLiteral("*.qr2")}, QDir::Files);
    }

    std::unique_ptr<TfmMain> main;
    TCapturedPreviews *m_previews = nullptr;
    std::vector<int> jobs;
};
