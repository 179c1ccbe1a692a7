// The working chart of accounts: stored figures or figures summed anew from the journal for a
// period, the computed columns, cancel and the removal of its file.

#include "DmCFixture.h"

#include "accounting/WorkingChart.h"
#include "system/FolderLayout.h"

#include <QtCore/QDate>
#include <QtCore/QDir>

namespace {

class WorkingChartTest : public DmCTest {
protected:
    void SetUp() override {
        DmCTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so this check keeps the
        // rows below from being written to a unit that was not prepared.
        if (HasFatalFailure())
            return;
        SetFirma("DruhPS", QStringLiteral("PS"));
        // 311 is a synthetic account with one analytic account, 311100; the other rows have none.
        // The types differ because the computed columns tested below depend on them.
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LROZVRH.DB"), {"Ucet", "TypUctu", "PocetAU"},
             {{"311", "A", "1"},
              {"311100", "A", "0"},
              {"321", "P", "0"},
              {"395", "R", "0"},
              {"396", "R", "0"},
              {"601", "V", "0"},
              {"702", "Z", "0"}});
        l->taRozvrh->Refresh();
    }
    // A journal row: kind, date, debit and credit account, amount.
    void Radek(const char *druh, QDate datum, const char *md, const char *d, double celkem) {
        JournalRow(druh, datum, md, d, celkem);
    }
    static QVariant V(TTable *w, const char *ucet, const char *field) {
        // ASSERT cannot be used in a function that returns a value. After a miss the field is
        // still read, so the account in the message tells which lookup failed.
        EXPECT_TRUE(w->FindKey({QString::fromLatin1(ucet)})) << ucet;
        return w->FieldByName(QString::fromLatin1(field))->AsVariant();
    }
    static double D(TTable *w, const char *ucet, const char *field) { return V(w, ucet, field).toDouble(); }
    static int WorkFiles() {
        return int(QDir(GetWrkDir()).entryList({QStringLiteral("WROZVRH*")}, QDir::Files).size());
    }
};

} // namespace

TEST_F(WorkingChartTest, JournalRowsCountByKindAndPeriod) {
    Radek("PS", {2024, 1, 1}, "311100", "321", 1000);
    Radek("PR", {2023, 12, 31}, "311100", "601", 50);
    Radek("PR", {2024, 3, 1}, "311100", "601", 0.1);
    Radek("PR", {2024, 3, 2}, "311100", "601", 0.2);
    Radek("PR", {2025, 1, 1}, "311100", "601", 7);
    Radek("PS", {2025, 1, 1}, "395", "396", 30);

    // Without a period every row of another kind is turnover.
    std::unique_ptr<TPracovniRozvrh> w = PripravPracovniRozvrh(false, QString(), TDateTime(), TDateTime());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(D(w.get(), "311100", "PSMD"), 1000);
    // 50 + 0.1 + 0.2 + 7: with no period the rows of 2023 and 2025 count as turnover too.
    EXPECT_EQ(D(w.get(), "311100", "ObratMD"), 57.3);
    EXPECT_EQ(D(w.get(), "311", "ObratMD"), 57.3) << "the synthetic account grows with its analytic one";
    EXPECT_EQ(D(w.get(), "321", "PSD"), 1000);

    // In 2024: the row before the start opens, the row after the end counts nowhere, the
    // opening-kind row opens whatever its date.
    const QString file = w->TableFilePath();
    // The path is taken first because the table is gone after the reset.
    w.reset();
    EXPECT_FALSE(QFile::exists(file)) << "freeing the table removes its file";
    w = PripravPracovniRozvrh(false, QString(), TDateTime::fromDate(QDate(2024, 1, 1)),
                              TDateTime::fromDate(QDate(2024, 12, 31)));
    ASSERT_NE(w, nullptr);
    // 1000 from the PS row plus 50 from the PR row of 31.12.2023. The 7 of 1.1.2025 is in neither
    // figure.
    EXPECT_EQ(D(w.get(), "311100", "PSMD"), 1050);
    // In doubles 0.1 + 0.2 gives 0.30000000000000004, so this exact comparison holds only when the
    // sum is rounded.
    EXPECT_EQ(D(w.get(), "311100", "ObratMD"), 0.3);
    EXPECT_EQ(D(w.get(), "601", "ObratD"), 0.3);
    // Opening credit 50 plus turnover credit 0.3.
    EXPECT_EQ(D(w.get(), "601", "CaZustatek"), 50.3) << "a revenue account counts credit positive";
    EXPECT_EQ(D(w.get(), "311", "PSMD"), 1050);

    // The computed columns.
    EXPECT_EQ(V(w.get(), "395", "TypUctu").toString(), "A") << "R with a debit balance";
    EXPECT_EQ(V(w.get(), "396", "TypUctu").toString(), "P") << "R with a credit balance";
    EXPECT_EQ(V(w.get(), "396", "CaNazevTypu").toString(), "Pasiva");
    EXPECT_EQ(V(w.get(), "396", "CaPrevStr").toString(), "D");
    EXPECT_EQ(D(w.get(), "396", "CaPS"), 30);
    EXPECT_EQ(V(w.get(), "702", "CaTyp").toString(), "");
    EXPECT_EQ(V(w.get(), "702", "CaNazevTypu").toString(), "");
    EXPECT_EQ(V(w.get(), "311", "CaTrida").toString(), "3");
    // 311 has an analytic account, so it cannot be posted to directly; 311100 has none below it
    // and can.
    EXPECT_FALSE(V(w.get(), "311", "CaLzeUctovat").toBool());
    EXPECT_TRUE(V(w.get(), "311100", "CaLzeUctovat").toBool());
}

TEST_F(WorkingChartTest, StoredFiguresAndCancel) {
    Radek("PR", {2024, 3, 1}, "311100", "601", 10);
    // The stored opening credit of 321 is set by hand and has no journal row behind it, while the
    // journal row above has no stored figure. Each source can thus be told from the other.
    TTable t;
    t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
    t.SetTableName(QStringLiteral("LROZVRH.DB"));
    t.Open();
    ASSERT_TRUE(t.FindKey({QStringLiteral("321")}));
    t.Edit();
    t.FieldByName(QStringLiteral("PSD"))->SetAsFloat(500);
    t.Post();
    t.Close();

    std::vector<std::pair<int, int>> steps;
    std::unique_ptr<TPracovniRozvrh> w =
        PripravPracovniRozvrh(true, QString(), TDateTime(), TDateTime(),
                              [&](int position, int total, bool &) { steps.emplace_back(position, total); });
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(D(w.get(), "321", "PSD"), 500);
    EXPECT_EQ(D(w.get(), "311100", "ObratMD"), 0) << "the stored figures, not the journal";
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{-1, 1}, {2, 2}}));
    // Removes the first table's file, so that the count at the end speaks only for the cancelled
    // build.
    w.reset();

    steps.clear();
    w = PripravPracovniRozvrh(false, QString(), TDateTime(), TDateTime(),
                              [&](int position, int total, bool &cancel) {
                                  steps.emplace_back(position, total);
                                  // The first call, at position -1, leaves the flag false; the
                                  // call at position 1 sets it. The list below shows that no
                                  // further call follows.
                                  cancel = position == 1;
                              });
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{-1, 2}, {1, 2}}));
    EXPECT_EQ(WorkFiles(), 0) << "no file is left behind";
}

// A long build tells its progress a few times a second, not once per journal row; the sums are
// those of every row.
TEST_F(WorkingChartTest, ProgressIsNotToldPerRow) {
    constexpr int kRadku = 200;
    for (int i = 0; i < kRadku; ++i)
        Radek("PR", {2024, 3, 1 + i % 28}, "311100", "601", 1.25);
    int kroky = 0;
    std::unique_ptr<TPracovniRozvrh> w =
        PripravPracovniRozvrh(false, QString(), TDateTime(), TDateTime(), [&](int, int, bool &) { ++kroky; });
    ASSERT_NE(w, nullptr);
    // 200 rows of 1.25 make 250, so no row is lost between two progress calls.
    EXPECT_EQ(D(w.get(), "311", "ObratMD"), 250);
    EXPECT_EQ(D(w.get(), "601", "ObratD"), 250);
    // Fewer than 50 calls for 200 rows.
    EXPECT_LT(kroky, kRadku / 4);
}
