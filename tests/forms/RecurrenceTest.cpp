// The recurrence dialog: the dates of each kind and range, the preparation from the record's
// date, and the edits that do not read (a message, the dialog open, the list untouched).

#include "FormsFixture.h"

#include "forms/FormLOpakovani.h"
#include "lib/AskValue.h"
#include "platform/ui/DialogService.h"

#include "ui_FormLOpakovani.h"

namespace {

// Formats without leading zeros, so 3 January 2025 becomes "3.1.2025" and a failed comparison
// prints readable dates.
QStringList Texts(const QList<QDate> &dates) {
    QStringList out;
    for (const QDate &d : dates)
        out << d.toString(QStringLiteral("d.M.yyyy"));
    return out;
}

TEST(Recurrence, DatesOfEachKindAndRange) {
    // Sets only what every kind needs. The other fields keep their defaults until a case fills in
    // those its own kind or range uses.
    auto make = [](TOpakovani::TDruh druh, QDate start, int interval) {
        TOpakovani o;
        o.Druh = druh;
        o.Zacatek = start;
        o.Interval = interval;
        return o;
    };
    // A Wednesday, so the Monday of the same week already lies before the start.
    const QDate wednesday(2025, 1, 1);
    // The first week gives only Friday 3.1., the next is skipped, and the week after gives Monday
    // 13.1. and Friday 17.1., which fills the count of 3.
    TOpakovani weekly = make(TOpakovani::Tydne, wednesday, 2);
    weekly.Dny[0] = weekly.Dny[4] = true; // Monday, Friday
    weekly.Pocet = 3;
    // April and June have no 31st. They are passed over without using up the count, so two
    // occurrences reach 31.7.
    TOpakovani day31 = make(TOpakovani::Mesicne, QDate(2025, 4, 1), 1);
    day31.DenVMesici = 31;
    day31.Pocet = 2;
    // Steps of 3 days from 10.3. give 13.3., 16.3. and 19.3.; the next, 22.3., lies past the end
    // of 20.3.
    TOpakovani daily = make(TOpakovani::Denne, QDate(2025, 3, 10), 3);
    daily.DoData = true;
    daily.Konec = QDate(2025, 3, 20);
    // The day and month come from Den, whose year 2020 is before the start. The expected dates
    // begin in 2025, not on the start day itself, and include the end date 5.3.2026.
    TOpakovani yearly = make(TOpakovani::Rocne, QDate(2024, 3, 5), 1);
    yearly.Den = QDate(2020, 3, 5);
    yearly.DoData = true;
    yearly.Konec = QDate(2026, 3, 5);
    TOpakovani noWeekday = make(TOpakovani::Tydne, wednesday, 1);
    noWeekday.Pocet = 3;
    // Twelve months from April is April again, so the count of 2 can never be met; the calculation
    // has to end with an empty list instead of searching on.
    TOpakovani never = day31; // the 31st of April, every year
    never.Interval = 12;
    // A step of 0 would never move past the start, so no dates are expected, not even the first.
    TOpakovani zero = daily;
    zero.Interval = 0;
    TOpakovani endBeforeStart = daily;
    endBeforeStart.Konec = QDate(2025, 3, 1);
    const struct {
        const char *what;
        TOpakovani o;
        QStringList dates;
    } cases[] = {
        {"every 2 weeks on Monday and Friday", weekly, {"3.1.2025", "13.1.2025", "17.1.2025"}},
        {"day 31 skips the short months", day31, {"31.5.2025", "31.7.2025"}},
        {"every 3 days up to S+10", daily, {"10.3.2025", "13.3.2025", "16.3.2025", "19.3.2025"}},
        {"yearly from the anniversary", yearly, {"5.3.2025", "5.3.2026"}},
        {"no weekday", noWeekday, {}},
        {"a day that never comes", never, {}},
        {"interval 0", zero, {}},
        {"end before the start", endBeforeStart, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Texts(OpakovaniData(c.o)), c.dates) << c.what;
}

class RecurrenceDialogTest : public FormsTest {
protected:
    // Runs the dialog for the date; `drive` works its controls before OK.
    int Ask(QStringList &list, QDate date, const std::function<void(Ui::fmLOpakovani &)> &drive,
            bool *stayedOpen = nullptr) {
        // The handler takes the place of the user. It captures local variables by reference, so it
        // must not stay installed after this method returns.
        DialogService::setHandler([&](QWidget &w) {
            auto &dialog = static_cast<TfmLOpakovani &>(w);
            drive(*dialog.ui());
            dialog.btOKClick();
            // A result of 0 after OK means the dialog refused to close. It is read here, before
            // the next step overwrites it.
            if (stayedOpen)
                *stayedOpen = dialog.ModalResult() == 0;
            // The handler presses OK just once, so a dialog that stayed open has to be ended with
            // Cancel for AskOpakovani to return.
            if (dialog.ModalResult() == 0)
                dialog.SetModalResult(mrCancel);
            return dialog.ModalResult();
        });
        const bool ok = AskOpakovani(list, TDateTime::fromDate(date));
        DialogService::setHandler({});
        return ok ? mrOk : mrCancel;
    }
};

TEST_F(RecurrenceDialogTest, PreparedFromTheRecordsDate) {
    QStringList list;
    const int result = Ask(list, QDate(2024, 1, 31), [](Ui::fmLOpakovani &ui) {
        EXPECT_TRUE(ui.rbMesic->isChecked());
        EXPECT_TRUE(ui.paMesic->isVisible());
        EXPECT_FALSE(ui.paTyden->isVisible());
        // The start proposed is the day after the record's date, here in the next month.
        EXPECT_EQ(ui.ebZacatek->text(), "1.2.2024");
        EXPECT_EQ(ui.ebDen->text(), "31.1.2024");
        EXPECT_EQ(ui.ebDenXtyVMesici->text(), "31");
        // 31 January 2024 is a Wednesday.
        EXPECT_TRUE(ui.cbStreda->isChecked());
        EXPECT_FALSE(ui.cbPondeli->isChecked());
        // The count is the preselected end, which is why setting its number below is enough.
        EXPECT_TRUE(ui.rbKonecXtyVyskyt->isChecked());
        // The last day follows the length of each month: 29 in the leap February of 2024, then 31
        // and 30.
        ui.rbPosledniDen->setChecked(true);
        ui.ebKonecXtyVyskyt->setText("3");
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(list, (QStringList{"29.2.2024", "31.3.2024", "30.4.2024"}));

    // A weekly run without a weekday still ends with OK, with no date.
    list.clear();
    EXPECT_EQ(Ask(list, QDate(2025, 1, 1),
                  [](Ui::fmLOpakovani &ui) {
                      // A click, unlike setChecked, also emits the clicked signal, as the user's
                      // mouse would.
                      ui.rbTyden->click();
                      EXPECT_TRUE(ui.paTyden->isVisible());
                      // The date is a Wednesday, the one weekday ticked beforehand, so clearing it
                      // leaves none.
                      ui.cbStreda->setChecked(false);
                  }),
              mrOk);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(RecurrenceDialogTest, AnEditThatDoesNotReadKeepsTheDialogAndTheList) {
    const struct {
        const char *what;
        std::function<void(Ui::fmLOpakovani &)> drive;
        const char *message;
    } cases[] = {
        {"interval 0", [](Ui::fmLOpakovani &ui) { ui.ebMesicXty->setText("0"); },
         "Interval opakování musí být alespoň 1."},
        {"interval abc", [](Ui::fmLOpakovani &ui) { ui.ebMesicXty->setText("abc"); },
         "Interval opakování: \"abc\" není celé číslo."},
        {"day 0", [](Ui::fmLOpakovani &ui) { ui.ebDenXtyVMesici->setText("0"); },
         "Den v měsíci musí být alespoň 1."},
        {"count 0", [](Ui::fmLOpakovani &ui) { ui.ebKonecXtyVyskyt->setText("0"); },
         "Počet výskytů musí být alespoň 1."},
        {"start abc", [](Ui::fmLOpakovani &ui) { ui.ebZacatek->setText("abc"); },
         "Začátek: \"abc\" není platné datum."},
        {"end 31.2.",
         [](Ui::fmLOpakovani &ui) {
             // Replaces the preselected count by an end date, so that the text set next is the one
             // in use.
             ui.rbKonecDne->setChecked(true);
             ui.ebKonecDne->setText("31.2.");
         },
         "Konec: \"31.2.\" není platné datum."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A marker entry: it would be gone if the dialog had cleared or filled the list before
        // refusing the edit.
        QStringList list{"beze změny"};
        bool stayedOpen = false;
        // Answers the message box that appears while OK is being handled, so it has to be queued
        // before Ask.
        boxes.push(IDOK);
        EXPECT_EQ(Ask(list, QDate(2025, 4, 10), c.drive, &stayedOpen), mrCancel);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(boxes.texts().back(), QString::fromUtf8(c.message));
        EXPECT_EQ(list, QStringList{"beze změny"});
    }
}

} // namespace
