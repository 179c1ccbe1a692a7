/*
 * Connects the report framework with the windows in both directions. One class passes the
 * program's report commands on to free functions and the manager window; the other answers a run's
 * questions from the open forms, the settings and modal dialogs. Neither keeps state: forms and
 * the manager are looked up anew on each call, so a window closed in between is simply not found.
 * RegisterReports puts both in place together with the report functions, the designer and the
 * preview.
 */
#include "reports/ReportsSetup.h"

#include "forms/FormAbs.h"
#include "forms/FormAbsDbNvg.h"
#include "forms/FormMain.h"
#include "forms/FormsHost.h"
#include "forms/MsgList.h"
#include "forms/Progress.h"
#include "forms/SmallDialogs.h"
#include "lib/FTable.h"
#include "reports/AutoReport.h"
#include "reports/FormPreview.h"
#include "reports/FormSestavy.h"
#include "reports/ReportDesignerForm.h"
#include "reports/ReportGroup.h"
#include "reports/ReportOutput.h"
#include "reports/StatementProviders.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QTreeWidget>

#include <algorithm>

#include <exception>

// The leading :: here and in the methods below reaches the free function of the same name; without
// it the method would call itself without end.
void TReports::FillReportGroups() {
    ::FillReportGroups();
}

void TReports::RefreshReportGroups() {
    ::RefreshReportGroups();
}

bool TReports::JeZakladniSestava(const QString &group) {
    return ::JeZakladniSestava(group);
}

void TReports::TiskZakladniSestavy(const QString &group, bool preview) {
    ::TiskZakladniSestavy(group, preview);
}

void TReports::TiskSeznamuMrizky(TFDBGrid *grid, const QString &title, const QString &emptyText) {
    PrintGridAsReport(grid, title, emptyText, true);
}

// Acts only on a manager that already exists; OpenReportManager is the call that opens one first.
void TReports::SelectReportGroup(const QString &group) {
    if (TfmSestavy *manager = fmSestavy())
        manager->SelectGroup(group);
}

void TReports::OpenReportManager(const QString &group) {
    // An empty group still opens the manager but leaves its selection alone.
    if (TfmSestavy *manager = OpenSestavy(); manager && !group.isEmpty())
        manager->SelectGroup(group);
}

void TReports::ZobrazSestavy() {
    OpenSestavy();
}

bool TReports::PreviewClosingAllowed() {
    return ::PreviewClosingAllowed();
}

void TReports::CloseAllPreviews() {
    ::CloseAllPreviews();
}

QString TReportWindows::UserPrinterName() {
    return FormsHost().Settings().PrinterName();
}

// The first open form holding a table of that name wins, and findChild also searches nested
// children.
TFTable *TReportWindows::FindWindowTable(const QString &name) {
    for (TfmAbs *form : FormsHost().OpenForms())
        if (auto *table = form->findChild<TFTable *>(name))
            return table;
    return nullptr;
}

// ---- What a run asks while it prepares its data ----

bool TReportWindows::RunSteps(const QString &caption, const QString &action, int parts, int count,
                              const TStepRoutine &routine) {
    // An error of a step ends the loop and goes on once the window is closed.
    std::exception_ptr error;
    // Wraps the caller's routine for the progress window: the routine gets a loop record whose
    // callback moves the bar and returns true once the user has cancelled.
    auto krok = [&](int step, int pocet, TfmProgress &dialog) {
        TStepLoop loop{step, pocet, [&dialog](int pozice, int celkem) {
                           QProgressBar *bar = dialog.ProgressBar1();
                           if (bar->maximum() != celkem)
                               bar->setRange(0, std::max(celkem, 0));
                           // QProgressBar ignores a value outside its range, so the position is
                           // clamped: 12 of 10 shows as 10, and a negative total counts as 0.
                           bar->setValue(std::clamp(pozice, 0, std::max(celkem, 0)));
                           // Lets a click on the cancel button be handled before Cancelled() is
                           // read.
                           QCoreApplication::processEvents();
                           return dialog.Cancelled();
                       }};
        bool dal = false;
        try {
            dal = routine(loop);
        } catch (...) {
            // Kept instead of thrown on, because Qt does not support exceptions passing through
            // its event loop.
            error = std::current_exception();
            return false;
        }
        // The routine may change the count and the step in its record; only a real change goes to
        // the window, the count first so that a step beyond the old count meets the new one.
        if (loop.Count != pocet)
            dialog.SetCount(loop.Count);
        if (loop.Step != step)
            dialog.SetStep(loop.Step);
        return dal;
    };
    // The form is closed on both paths, also when Start or ShowModal itself throws.
    auto *progress = CreateForm<TfmProgress>();
    int modal = mrCancel;
    try {
        progress->Start(caption, action, parts, krok, count);
        modal = progress->ShowModal();
    } catch (...) {
        progress->CloseForm();
        throw;
    }
    progress->CloseForm();
    if (error)
        std::rethrow_exception(error);
    return modal == mrOk;
}

int TReportWindows::ChooseFromList(const QString &caption, const QStringList &lines) {
    const TMsgList2Result chosen = ShowMsgListChoice(caption, lines, 0);
    // OK with an index outside the lines counts as no choice, the same as a cancel.
    if (chosen.modalResult != mrOk || chosen.index < 0 || chosen.index >= lines.size())
        return -1;
    return chosen.index;
}

bool TReportWindows::AskNumber(int &value, int minimum, int maximum, const QString &prompt,
                               const QString &caption, quint8 mode) {
    int top = -1, left = -1;
    const TfmSestavy *manazer = fmSestavy();
    // Places the dialog under the manager's button that matches the mode. With no manager or no
    // such button, top and left stay at -1.
    if (const QWidget *tlacitko = manazer ? manazer->findChild<QWidget *>(mode == 0 ? QStringLiteral("Nahled")
                                                                                    : QStringLiteral("Tisk"))
                                          : nullptr) {
        // The button's lower left corner on the screen: at x 500, y 300 the dialog gets left 325
        // and top 302.
        const QPoint roh = tlacitko->mapToGlobal(QPoint(0, tlacitko->height()));
        top = roh.y() + 2;
        left = roh.x() - 175;
    }
    return AskInteger(value, minimum, maximum, top, left, prompt, caption);
}

TChosenNodes TReportWindows::ChosenNavigNodes() {
    TChosenNodes uzly;
    for (TfmAbs *form : FormsHost().OpenForms()) {
        const auto *okno = qobject_cast<const TfmAbsDbNvg *>(form);
        if (!okno)
            continue;
        // A data window without a selected node still gets an entry, with this empty value; a node
        // without data keeps its text and has an empty code.
        TChosenNode vybrany;
        if (okno->IsNodeSelected()) {
            const QTreeWidgetItem *uzel = okno->twNavig()->currentItem();
            const TNavigNodeData *data = TfmAbsDbNvg::NodeData(uzel);
            vybrany = TChosenNode{uzel->text(0), data ? data->NodeKod() : QString()};
        }
        // Keyed by class name, and try_emplace keeps the first, so of two open windows of one
        // class only the earlier in OpenForms() counts.
        uzly.try_emplace(QString::fromLatin1(okno->metaObject()->className()), vybrany);
    }
    return uzly;
}

QObject *TReportWindows::RunQueryOwner() {
    return TfmMain::Instance();
}

void RegisterReportWindows() {
    SystemApp().Providers().ReportWindows.Register(std::make_unique<TReportWindows>());
}

// Each provider object is handed over as a unique_ptr, so its receiver owns it and nothing is left
// here to delete.
void RegisterReports() {
    FormsProviders().Reports.Register(std::make_unique<TReports>());
    RegisterReportWindows();
    RegisterStatementProviders();
    RegisterAutoReportFunctions();
    RegisterReportDesigner();
    // Report preview window: the engine's previews open in it.
    SetReportPreviewInterface(std::make_unique<TQRMDIPreviewInterface>());
}
