#pragma once
// TfmAbortEdit: the countdown of a record left in edit while other users work with the same
// data. It offers to go on editing ("&Pokračovat", also Esc), to save ("&Uložit") or to cancel
// the changes ("&Zrušit"); when the countdown runs out it ends as cancelled and says so
// (TimedOut). The result is the modal result: mrIgnore, mrYes or mrCancel (lib/AskValue.h).

#include <QtCore/QTimer>
#include <QtWidgets/QDialog>

#include <memory>

namespace Ui {
class fmAbortEdit;
}

class TfmAbortEdit : public QDialog {
    Q_OBJECT
public:
    // Placed with its top-left corner on the data window's; tiToEd is the passive time shown,
    // tiToAb the seconds of the countdown.
    TfmAbortEdit(QWidget *dataWindow, const QString &caption, int tiToEd, int tiToAb);
    ~TfmAbortEdit() override;

    bool TimedOut() const { return m_timedOut; }
    // The seconds shown as left.
    QString SecondsText() const;
    // One second of the countdown (the timer calls it).
    void Tick();

protected:
    // Esc keeps the record in edit.
    void reject() override;

private:
    std::unique_ptr<Ui::fmAbortEdit> m_ui;
    QTimer m_timer;
    int m_tiToAb = 0;
    int m_elapsed = 0;
    bool m_timedOut = false;
};
