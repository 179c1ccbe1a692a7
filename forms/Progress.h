#pragma once
// TfmProgress: a modal window that drives a long loop step by step with a Storno button.
// Start sets the caption, the action text and the count; showing the window modally posts the
// loop, which calls the routine for each step while the steps last, Storno was not pressed and
// the routine answers true. The routine may change the current step and the count. The bar
// moves every count / parts steps (at least every step). Storno only asks the loop to stop; the
// window cannot be closed before the loop has ended. The modal result is mrCancel when the loop
// stopped early or Storno was pressed, else mrOk. The routine lives for one modal session: a
// session ended before its loop ran (a handler of modal windows that answered at once) leaves no
// loop to run later on what the caller has freed by then.

#include "forms/FormAbs.h"

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
namespace Ui {
class fmProgress;
}

class TfmProgress : public TfmAbs {
    Q_OBJECT
public:
    // The routine of one step: the current step, the count, the window; false stops the loop.
    using TCallback = std::function<bool(int step, int count, TfmProgress &dialog)>;

    explicit TfmProgress(QWidget *parent = nullptr);
    ~TfmProgress() override;

    void Start(const QString &caption, const QString &action, int parts, TCallback callback, int count);
    // Runs the loop (posted when the window is shown; a test's handler of modal windows runs it
    // itself). Nothing once the loop has run.
    void RunLoop();

    int Step() const { return m_step; }
    void SetStep(int step) { m_step = step; }
    int Count() const { return m_count; }
    void SetCount(int count);
    int RefreshStep() const { return m_refreshStep; }
    bool Cancelled() const { return m_cancel; }
    bool Running() const { return bool(m_callback); }

    QLabel *laPopisAkce() const;
    QProgressBar *ProgressBar1() const;
    QPushButton *btStorno() const;

    bool CanCloseByEsc() const override { return !Running(); }
    bool CloseQuery() override { return !Running(); }

protected:
    void SetupDesign() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<Ui::fmProgress> m_ui;
    TCallback m_callback;
    int m_step = 0;
    int m_count = 0;
    int m_refreshStep = 1;
    bool m_cancel = false;
    bool m_looping = false;
};
