#pragma once
// TfmLOpakovani ("Vytvoření opakované kopie aktuálního záznamu"): how a record is repeated, and
// the dates of its copies: daily every X days, weekly every X weeks on chosen weekdays, monthly
// every X months on a day of the month or on its last day, or yearly on a day and month; from a
// start date for a number of occurrences or up to an end date. The callers (car-logbook trips,
// receivables and payables) copy the current record once per date.
//
// OK reads every edit the chosen kind and range use before a date is made: a text that is not
// a date or a number, an interval or a count below 1 or a day of the month of 0 gets a message
// and the focus, the dialog stays open and the caller's list stays as it was. Dates are typed
// as the date edits read them (CompleteDate).

#include "forms/FormAbs.h"
#include "platform/core/TDateTime.h"

#include <QtCore/QDate>
#include <QtCore/QStringList>

#include <array>
#include <memory>

namespace Ui {
class fmLOpakovani;
}

// One recurrence, read from the dialog.
struct TOpakovani {
    enum TDruh { Denne, Tydne, Mesicne, Rocne };
    TDruh Druh = Mesicne;
    QDate Zacatek;
    int Interval = 1;          // X of the daily, weekly and monthly kinds
    std::array<bool, 7> Dny{}; // weekly: Monday .. Sunday
    bool PosledniDen = false;  // monthly: the last day of the month, else DenVMesici
    int DenVMesici = 1;        // (its absolute value; above 31 gives no date)
    QDate Den;                 // yearly: its day and month
    bool DoData = false;       // the range: up to Konec, else Pocet occurrences
    int Pocet = 1;
    QDate Konec;
};

// The dates of the recurrence in ascending order. The count mode walks day by day from the start
// and stops at 31.12.9999 at the latest (a day that never comes gives no date); the end mode
// stops after the end date (a yearly one starts the day after the start). Intervals and counts
// below 1 give no date.
QList<QDate> OpakovaniData(const TOpakovani &opakovani);

class TfmLOpakovani : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmLOpakovani(QWidget *parent = nullptr);
    ~TfmLOpakovani() override;

    Ui::fmLOpakovani *ui() const { return m_ui.get(); }
    // Prepares the dialog for the record's date and the caller's list of date texts.
    void Prepare(QStringList *list, TDateTime date);
    // "&OK": the dates into the list (date texts of the program's short format) and the dialog
    // ends with OK, unless an edit does not read.
    void btOKClick();

protected:
    void SetupDesign() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void DruhClick();
    // Reads the edits into the recurrence; false (with the message and the focus on the edit)
    // when one does not read.
    bool Read(TOpakovani &opakovani);

    std::unique_ptr<Ui::fmLOpakovani> m_ui;
    QStringList *m_list = nullptr;
    TDateTime m_date;
};

// Shows the dialog for the record's date; true when OK was pressed (the dates added to list).
bool AskOpakovani(QStringList &list, TDateTime date);
