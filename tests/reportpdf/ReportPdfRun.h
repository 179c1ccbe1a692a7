#pragma once
// What the case tables of the reports without windows share: the windows answered by a script, a
// table's rows written as stored data, a shipped definition found by its group and name, and the
// definition's run written into a PDF and read back by pdftotext.

#include "platform/core/TDateTime.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "platform/report/ReportPdf.h"
#include "reports/ReportGroup.h"
#include "reports/ReportRec.h"
#include "reports/ReportRun.h"
#include "system/ReportWindows.h"
#include "tests/support/TestTables.h"

#include <QtCore/QDate>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QVariant>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <vector>

using TPole = std::map<QString, QVariant>;

// The windows as a run without them sees them: the steps run at once, a list gives the line of the
// code the test chose (a series, a column: the line "<code> - <name>"; a list without it, or one
// asked for when none was chosen, is a fault), a number stays as it is, the trees hold the nodes
// the test chose, and nothing is output.
class TSkriptovanaOkna final : public TReportWindowsProvider {
public:
    explicit TSkriptovanaOkna(TChosenNodes &uzly) : m_uzly(uzly) {}
    TSkriptovanaOkna(TChosenNodes &uzly, const QString &volba) : m_uzly(uzly), m_volba(&volba) {}
    QString UserPrinterName() override { return QString(); }
    TFTable *FindWindowTable(const QString &) override { return nullptr; }
    bool RunSteps(const QString &, const QString &, int, int count, const TStepRoutine &routine) override {
        return RunStepsPlain(count, routine);
    }
    int ChooseFromList(const QString &caption, const QStringList &lines) override {
        if (m_volba && !m_volba->isEmpty())
            for (int i = 0; i < lines.size(); ++i)
                if (lines[i].startsWith(*m_volba + QStringLiteral(" - ")))
                    return i;
        ADD_FAILURE() << caption.toStdString() << ": " << lines.join(u'|').toStdString();
        return -1;
    }
    bool AskNumber(int &, int, int, const QString &, const QString &, quint8) override { return true; }
    TChosenNodes ChosenNavigNodes() override { return m_uzly; }
    QObject *RunQueryOwner() override { return nullptr; }
    // The output goes through WriteReportPdf, not through a window.
    void PreviewRun(TPreparedReport &, const TReportOutput &) override { ADD_FAILURE() << "preview"; }
    void PrintRun(TPreparedReport &, const TReportOutput &) override { ADD_FAILURE() << "print"; }
    void DesignRun(TPreparedReport &, const TReportOutput &) override { ADD_FAILURE() << "design"; }

private:
    TChosenNodes &m_uzly;
    const QString *m_volba = nullptr;
};

// Appends the rows to the table of the folder, typed values by field name.
inline void ZapisTabulky(const QString &slozka, const char *file, std::initializer_list<TPole> rows) {
    AppendTestRows(slozka, QString::fromLatin1(file), rows);
}

// The shipped definition of that name in the group of that path below the report folder: the
// one listed for the open unit where the kinds of units have copies of one name.
inline TReportRec *Definice(const QString &cesta, const QString &nazev) {
    std::vector<const TReportGroup *> skupiny{ReportGroups()};
    TReportRec *nalezena = nullptr;
    while (!skupiny.empty()) {
        const TReportGroup *skupina = skupiny.back();
        skupiny.pop_back();
        if (skupina->Path() == cesta || skupina->Path().endsWith(u'/' + cesta))
            for (const auto &rec : skupina->Definitions())
                if (rec->GetNazev() == nazev && (!nalezena || (!nalezena->IsListed() && rec->IsListed())))
                    nalezena = rec.get();
        for (const auto &podskupina : skupina->Groups())
            skupiny.push_back(podskupina.get());
    }
    return nalezena;
}

// The definition's run for March 2024, all records, prepared without a window (the scripted
// windows answer its questions and name the chosen series) and written into the PDF; the text
// pdftotext reads from it, empty when the run gave no report.
inline QString Beh(TReportRec &rec, const QString &pdf, bool vlastniPredloha) {
    TReportRun run(rec);
    run.BeginRun();
    QString predloha;
    bool vlastni = false;
    if (!run.Prepare(0, 0, TDateTime::fromDate(QDate(2024, 3, 1)), TDateTime::fromDate(QDate(2024, 3, 31)),
                     true, true, 0, TReportMargins{10, 10, 10, 10}, predloha, vlastni)) {
        run.EndRun();
        return QString();
    }
    EXPECT_EQ(vlastni, vlastniPredloha) << predloha.toStdString();
    const int stran = WriteReportPdf(
        predloha, run, [&run](TReportTemplate &report) { run.AfterReportLoaded(report); }, pdf);
    run.EndRun();
    EXPECT_GT(stran, 0);
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(60000));
    return QString::fromUtf8(process.readAllStandardOutput()).replace(QChar(0xA0), u' ');
}

// One word of a PDF as pdftotext -bbox reads it back: its page (from 1), its text and its box in
// millimetres from the page's top left corner.
struct TSlovoPdf {
    int strana = 0;
    QString text;
    double x = 0, y = 0, x2 = 0, y2 = 0;
};

inline std::vector<TSlovoPdf> SlovaPdf(const QString &pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(60000));
    const QString xhtml = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpression item(QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" "
                                                 "xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    const auto mm = [](const QString &points) { return points.toDouble() * 25.4 / 72.0; };
    std::vector<TSlovoPdf> slova;
    int strana = 0;
    for (auto it = item.globalMatch(xhtml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(5).isNull() && m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++strana;
            continue;
        }
        QString text = m.captured(5);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        slova.push_back(
            {strana, text, mm(m.captured(1)), mm(m.captured(2)), mm(m.captured(3)), mm(m.captured(4))});
    }
    return slova;
}
