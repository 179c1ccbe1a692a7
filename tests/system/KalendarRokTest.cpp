// A year of the calendar generated from the name days on the real global tables: the first date,
// whole and half years, tax dates moved to the next working day (over weekends, Easter Monday,
// the turn of the year and a full field), existing rows left alone and a refused right.

#include "system/KalendarRok.h"

#include "SystemAppFixture.h"
#include "lib/DateUtils.h"
#include "lib/FTable.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "system/CreateTables.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/SvatkyRows.h"
#include "system/Users.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <gtest/gtest.h>

#include <map>

namespace {

// Checks how DoplnRok appends calendar rows, one per day, from the date PrvniDenDoplneni gives to
// the end of that date's year. A test seeds name-day rows and a last calendar row, runs the
// generation, and reads the table back as a map from date to Den, whose key is the date the struct
// leaves out. The seeding has to come first, because the last calendar row decides where the
// generation starts; an empty calendar starts on 1 January of the current year. The helpers and
// the tests share the two tables of one TdmG object, including their cursors, so a position must
// be read before Kalendar() or Dane() walks the calendar to its end.
struct Den {
    QString jmeno, dan;
    bool svatek = false;
};

// Holds the open global tables and the helpers that seed, generate and read back. The helpers use
// g without a check, so they work only after SetUp has installed it.
class KalendarRokTest : public SystemAppTest {
protected:
    void SetUp() override {
        SystemAppTest::SetUp();
        // Right 6050 is enough for the generation; with an empty set of rights DoplnRok aborts, as
        // the last test shows.
        UserWithRights({6050});
        g = InstallGlobalData();
        // Both confirmations start switched on, so a test can tell whether the generation put them
        // back after suspending them.
        g->NastavPotvrzovani(true, true);
        // A failed assertion here leaves SetUp before the tables are opened, and the test body is
        // then not run.
        ASSERT_TRUE(g->IsConnected());
        g->OpenDatasets();
    }
    // Name-day rows of the given days only: the generation leaves the other days with their date.
    struct Jmeno {
        int mesic, den;
        QString jmeno, dan;
        bool svatek = false;
    };
    // Appends the given rows to taSvatky. Dan is written only when there is a text, so a day
    // without one keeps the field unset, while Jmeno is written even when empty.
    void Jmeniny(std::initializer_list<Jmeno> dny) {
        TTable *s = g->taSvatky;
        for (const Jmeno &j : dny) {
            s->Append();
            s->FieldByName("Mesic")->SetAsInteger(j.mesic);
            s->FieldByName("Den")->SetAsInteger(j.den);
            s->FieldByName("Jmeno")->SetAsString(j.jmeno);
            s->FieldByName("Svatek")->SetAsBoolean(j.svatek);
            if (!j.dan.isEmpty())
                s->FieldByName("Dan")->SetAsString(j.dan);
            s->Post();
        }
    }
    // Adds one calendar row by hand, mostly to fix the last date from which the generation goes
    // on. The post confirmation is off only around this post, and is then set to true, the state
    // SetUp chose, not to whatever it was before.
    void Radek(const QDate &d, const QString &dan = QString(), const QString &poznamka = QString()) {
        TFTable *k = g->taKalendar;
        k->SetConfirmUsrPost(false);
        k->Append();
        k->FieldByName("Datum")->SetAsDateTime(TDateTime::fromDate(d));
        if (!dan.isEmpty())
            k->FieldByName("Dan")->SetAsString(dan);
        if (!poznamka.isEmpty())
            k->FieldByName("Poznamka")->SetAsString(poznamka);
        k->Post();
        k->SetConfirmUsrPost(true);
    }
    // Reads the whole calendar into a map. The map sorts by date, so begin() and rbegin() are the
    // first and last day whatever the table's order, and two rows of one date would collapse into
    // one and show up as a size that is too small. The table is left at its end.
    std::map<QDate, Den> Kalendar() {
        std::map<QDate, Den> rows;
        TFTable *k = g->taKalendar;
        for (k->First(); !k->Eof(); k->Next())
            rows[k->FieldByName("Datum")->AsDateTime().toDate()] = {k->FieldByName("Jmeno")->AsString(),
                                                                    k->FieldByName("Dan")->AsString(),
                                                                    k->FieldByName("Svatek")->AsBoolean()};
        return rows;
    }
    // The days of the calendar that carry a tax text.
    std::map<QDate, QString> Dane() {
        std::map<QDate, QString> dane;
        for (const auto &[d, row] : Kalendar())
            if (!row.dan.isEmpty())
                dane[d] = row.dan;
        return dane;
    }
    // Returns the number of rows this run added itself; days that already have a row are not
    // counted.
    int Generuj() {
        ScriptedResponder none; // the confirmations are suspended: no box may come
        return DoplnRok(g->taKalendar, g->taSvatky);
    }

    TdmG *g = nullptr;
};

TEST_F(KalendarRokTest, EmptyCalendarGetsTheWholeCurrentYear) {
    const int year = CurrentYear();
    const QDate easter = EasterMonday(year).toDate();
    const QDate afterEaster = easter.addDays(1);
    const QDate goodFriday = easter.addDays(-3);
    // The rows for Good Friday and Easter Monday carry no holiday flag, so the flags expected
    // below can come only from the generation. The day after Easter is the counter-check. Good
    // Friday is never earlier than 20 March, so these rows cannot collide with 7 March or with 8
    // March, which must stay without a row.
    Jmeniny({{1, 1, "Nový rok", "", true},
             {3, 7, "Tomáš"},
             {goodFriday.month(), goodFriday.day(), "Pátek"},
             {easter.month(), easter.day(), "Velikonoce"},
             {afterEaster.month(), afterEaster.day(), "Úterý"},
             {12, 25, "Boží hod", "", true}});
    EXPECT_EQ(PrvniDenDoplneni(g->taKalendar).toDate(), QDate(year, 1, 1));
    EXPECT_EQ(Generuj(), QDate(year, 1, 1).daysInYear());
    const auto rows = Kalendar();
    ASSERT_EQ(rows.size(), std::size_t(QDate(year, 1, 1).daysInYear()));
    EXPECT_EQ(rows.begin()->first, QDate(year, 1, 1));
    EXPECT_EQ(rows.rbegin()->first, QDate(year, 12, 31));
    EXPECT_TRUE(rows.at(easter).svatek) << "Easter Monday is a holiday in every year";
    EXPECT_TRUE(rows.at(goodFriday).svatek) << "so is Good Friday";
    EXPECT_FALSE(rows.at(afterEaster).svatek);
    EXPECT_TRUE(rows.at(QDate(year, 12, 25)).svatek);
    EXPECT_EQ(rows.at(QDate(year, 3, 7)).jmeno, "Tomáš");
    EXPECT_EQ(rows.at(QDate(year, 3, 8)).jmeno, "") << "a day without a name-day row keeps only its date";
    // The calendar's confirmations are back as they were.
    EXPECT_TRUE(g->taKalendar->ConfirmUsrPost());
    EXPECT_TRUE(g->taKalendar->ConfirmUsrDelete());
    EXPECT_EQ(PrvniDenDoplneni(g->taKalendar).toDate(), QDate(year + 1, 1, 1));
}

// The second case starts with 2021-12-31 and all of 2022 in the table, then adds 30 June 2025.
// Only the 184 days from July to December follow: the gap between 2022 and that row stays open,
// and the count goes from 367 to 551.
TEST_F(KalendarRokTest, GenerationRunsFromTheDayAfterTheLastRowToTheEndOfItsYear) {
    struct Case {
        QDate last;
        int added;
        QDate first, end;
    };
    for (const Case &c : {Case{QDate(2021, 12, 31), 365, QDate(2022, 1, 1), QDate(2022, 12, 31)},
                          Case{QDate(2025, 6, 30), 184, QDate(2025, 7, 1), QDate(2025, 12, 31)}}) {
        Radek(c.last);
        EXPECT_EQ(PrvniDenDoplneni(g->taKalendar).toDate(), c.first);
        const std::size_t count = Kalendar().size();
        // Kalendar() has left the cursor at the end, so it is put on the first row, away from
        // where the generation appends, to show that the run returns to the row that was current.
        g->taKalendar->First();
        const QDate current = g->taKalendar->FieldByName("Datum")->AsDateTime().toDate();
        EXPECT_EQ(Generuj(), c.added) << c.last.toString().toStdString();
        EXPECT_EQ(g->taKalendar->FieldByName("Datum")->AsDateTime().toDate(), current);
        const auto rows = Kalendar();
        EXPECT_EQ(rows.size(), count + std::size_t(c.added));
        EXPECT_EQ(rows.rbegin()->first, c.end);
    }
}

TEST_F(KalendarRokTest, TaxTextsOfDaysWithoutWorkMoveToTheNextWorkingDay) {
    // 2024: Saturday 13 January and the Easter weekend (Saturday 30 March, Easter Monday 1 April).
    Jmeniny({{1, 13, "", "SO"},
             {1, 14, "", "NE"},
             {1, 15, "", "PO"},
             {1, 16, "", "UT"},
             {3, 30, "", "DPH"},
             {3, 31, "", "SD"},
             {4, 1, "", "ZP"},
             {4, 2, "", "DAN"}});
    Radek(QDate(2023, 12, 31));
    Generuj();
    // Carried texts stand before the day's own, in date order and joined by semicolons. Comparing
    // the whole map also proves that the days they came from are left without a text.
    EXPECT_EQ(Dane(), (std::map<QDate, QString>{{QDate(2024, 1, 15), "SO;NE;PO"},
                                                {QDate(2024, 1, 16), "UT"},
                                                {QDate(2024, 4, 2), "DPH;SD;ZP;DAN"}}));
}

TEST_F(KalendarRokTest, TextOfANonWorkingLastDayWaitsForTheNextYear) {
    // 31 December 2022 is a Saturday; 1 January 2023 a Sunday and a holiday.
    Jmeniny({{12, 30, "", "PA"}, {12, 31, "", "SIL"}, {1, 1, "", "NR", true}, {1, 2, "", "PO"}});
    Radek(QDate(2022, 12, 27));
    // The four days are 28 to 31 December. SIL is in no row's Dan after this run, so the next run
    // has to look back before its own first day to find it.
    EXPECT_EQ(Generuj(), 4);
    EXPECT_EQ(Dane(), (std::map<QDate, QString>{{QDate(2022, 12, 30), "PA"}}));
    Generuj();
    EXPECT_EQ(Dane().at(QDate(2023, 1, 2)), "SIL;NR;PO");
}

// "Zaloha na dan" (13), a semicolon and "Silnic" (6) make exactly 20 characters, which are still
// stored whole. Another semicolon and Monday's 12 would make 33, so the carried text takes Monday
// and Monday's own text moves on whole to Tuesday.
TEST_F(KalendarRokTest, TextsThatDoNotFitTogetherGoOnToTheNextWorkingDay) {
    // Saturday 7 and Sunday 8 December 2024 bring 20 characters to Monday's own 12.
    Jmeniny({{12, 7, "", "Zaloha na dan"},
             {12, 8, "", "Silnic"},
             {12, 9, "", "Spotrebni d."},
             {12, 10, "Judita"}});
    Radek(QDate(2024, 12, 5));
    Generuj();
    EXPECT_EQ(Dane(), (std::map<QDate, QString>{{QDate(2024, 12, 9), "Zaloha na dan;Silnic"},
                                                {QDate(2024, 12, 10), "Spotrebni d."}}));
}

TEST_F(KalendarRokTest, DaysAnotherStationAddedMeanwhileAreKept) {
    Jmeniny({{12, 27, "", "PA"}, {12, 28, "", "SO"}, {12, 30, "", "PO"}});
    Radek(QDate(2024, 12, 25));
    // While this station generates, another one adds Friday 27 and Saturday 28 December.
    TTable other;
    other.SetTableName(Param().GetGDataSDir() + QStringLiteral("/GKALEND.DB"));
    other.Open();
    // The handler runs when the generation has posted 26 December and not yet reached the 27th, so
    // the other rows appear in the middle of the run. The date check makes it act once.
    g->taKalendar->AfterPost = [&other](TDataSet *ds) {
        if (ds->FieldByName("Datum")->AsDateTime().toDate() != QDate(2024, 12, 26))
            return;
        for (const QDate d : {QDate(2024, 12, 27), QDate(2024, 12, 28)}) {
            other.Append();
            other.FieldByName("Datum")->SetAsDateTime(TDateTime::fromDate(d));
            other.FieldByName("Poznamka")->SetAsString(QStringLiteral("druha stanice"));
            other.Post();
        }
    };
    // Of the six days from 26 to 31 December two are already taken, which leaves the 26th, 29th,
    // 30th and 31st.
    EXPECT_EQ(Generuj(), 4);
    // The handler refers to the local table, so it is removed before that table goes out of scope.
    g->taKalendar->AfterPost = nullptr;
    const auto rows = Kalendar();
    EXPECT_EQ(rows.size(), 1u + 6u);
    EXPECT_EQ(rows.at(QDate(2024, 12, 27)).dan, "") << "the other station's row is not changed";
    // Friday's own text belongs to the other station's row; Saturday's still moves to Monday.
    EXPECT_EQ(rows.at(QDate(2024, 12, 30)).dan, "SO;PO");
}

TEST_F(KalendarRokTest, TheInstallationsNameDaysGiveAYearOfNamesHolidaysAndTaxDates) {
    // FillSvatkyRows is given the folder, not this table object, so the table is closed for the
    // fill and opened again to read what was written.
    g->taSvatky->Close();
    FillSvatkyRows(Param().GetGDataLDir());
    // A second fill finds rows and adds none.
    FillSvatkyRows(Param().GetGDataLDir());
    g->taSvatky->Open();
    EXPECT_EQ(g->taSvatky->RecordCount(), 366);
    for (g->taSvatky->First(); !g->taSvatky->Eof(); g->taSvatky->Next()) {
        const QString jmeno = g->taSvatky->FieldByName("Jmeno")->AsString();
        EXPECT_FALSE(jmeno.isEmpty());
        EXPECT_LE(jmeno.size(), 20) << jmeno.toStdString();
        EXPECT_LE(g->taSvatky->FieldByName("Dan")->AsString().size(), 20);
    }
    Radek(QDate(2025, 12, 31));
    EXPECT_EQ(Generuj(), 365);
    const auto rows = Kalendar();
    struct Case {
        QDate day;
        const char *jmeno;
        bool svatek;
        const char *dan;
    };
    // 2026: Easter Sunday 5 April; the 15 March, 25 April, 31 May and 25 October are Sundays or
    // Saturdays, so their texts wait for the Monday after.
    const Case cases[] = {
        {QDate(2026, 1, 1), "Nový rok", true, ""},
        {QDate(2026, 1, 6), "Tři králové", false, ""},
        {QDate(2026, 1, 26), "Zora", false, "DPH měs. i čtvrtl."},
        {QDate(2026, 2, 2), "Nela", false, "Přiznání daň z nem."},
        {QDate(2026, 2, 25), "Liliana", false, "DPH měsíční"},
        {QDate(2026, 3, 16), "Elena a Herbert", false, "Záloha daně z příjmů"},
        {QDate(2026, 3, 19), "Josef", false, ""},
        {QDate(2026, 4, 1), "Hugo", false, "Přiznání k DPFO"},
        {QDate(2026, 4, 3), "Richard", true, ""},
        {QDate(2026, 4, 6), "Vendula", true, ""},
        {QDate(2026, 4, 27), "Jaroslav", false, "DPH měs. i čtvrtl."},
        {QDate(2026, 5, 1), "Svátek práce", true, ""},
        {QDate(2026, 5, 8), "Den vítězství", true, ""},
        {QDate(2026, 6, 1), "Laura", false, "Daň z nemovitostí"},
        {QDate(2026, 7, 6), "Mistr Jan Hus", true, ""},
        {QDate(2026, 9, 28), "Václav", true, ""},
        {QDate(2026, 10, 26), "Erik", false, "DPH měs. i čtvrtl."},
        {QDate(2026, 10, 28), "Den vzniku státu", true, ""},
        {QDate(2026, 11, 17), "Mahulena", true, ""},
        {QDate(2026, 12, 15), "Radana a Radan", false, "Záloha daně z příjmů"},
        {QDate(2026, 12, 24), "Adam a Eva", true, ""},
        {QDate(2026, 12, 26), "Štěpán", true, ""},
    };
    // Names follow the fixed date while the Easter holidays move: 3 and 6 April keep Richard and
    // Vendula and are still holidays.
    for (const Case &c : cases) {
        const Den &den = rows.at(c.day);
        EXPECT_EQ(den.jmeno, QString::fromUtf8(c.jmeno)) << c.day.toString().toStdString();
        EXPECT_EQ(den.svatek, c.svatek) << c.day.toString().toStdString();
        EXPECT_EQ(den.dan, QString::fromUtf8(c.dan)) << c.day.toString().toStdString();
    }
    int holidays = 0;
    // The hand-made row of 31 December 2025 is counted through as well, but it has no holiday flag
    // and adds nothing.
    for (const auto &[day, den] : rows)
        holidays += den.svatek ? 1 : 0;
    EXPECT_EQ(holidays, 13) << "eleven of fixed date, Good Friday and Easter Monday";
}

TEST_F(KalendarRokTest, RefusedRightAddsNothingAndRestoresTheCalendar) {
    Radek(QDate(2023, 12, 30));
    Radek(QDate(2023, 12, 31));
    // The cursor stands on the earlier of two rows, so a refusal that left it on the last row
    // would be noticed.
    g->taKalendar->First();
    // The right is taken away only now, after the rows are in place.
    UserWithRights({});
    {
        ScriptedResponder boxes{IDOK};
        EXPECT_THROW(DoplnRok(g->taKalendar, g->taSvatky), EAbort);
        EXPECT_EQ(boxes.texts().size(), 1u);
    }
    // Browse state shows that no half-entered row is left behind by the abort.
    EXPECT_EQ(g->taKalendar->State(), dsBrowse);
    EXPECT_EQ(g->taKalendar->FieldByName("Datum")->AsDateTime().toDate(), QDate(2023, 12, 30));
    EXPECT_TRUE(g->taKalendar->ConfirmUsrPost());
    EXPECT_EQ(Kalendar().size(), 2u);
}

} // namespace
