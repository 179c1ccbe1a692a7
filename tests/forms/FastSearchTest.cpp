// The fast search of the data form: the condition of each field type, literal apostrophes and
// percent signs, the keys that keep or return, the history it stores, the dialog in its place,
// and the next and previous match of the last search.

#include "FormsFixture.h"

#include "forms/FormsProviders.h"
#include "forms/Hledani.h"
#include "forms/Pohledy.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedProvider.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace {

class FastSearchTest : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        create("OSOBY.DB",
               {{"Id", ftInteger},
                {"Nazev", ftString, 30},
                {"Aktivni", ftBoolean},
                {"Castka", ftFloat},
                {"Pocet", ftSmallint},
                {"Datum", ftDate}},
               "Id");
        Fill("OSOBY.DB", {{1, "Adámek", true, 10.0, 5, QDate(2020, 1, 1)},
                          {2, "Nováková", false, 1234.5, 12, QDate(2020, 2, 2)},
                          {3, "O'Neil", true, 50.0, 120, QDate(2020, 3, 3)},
                          {4, "Cena 500 Kč", false, 0.0, 7, QDate(2020, 4, 4)},
                          {5, "Sleva 50%", true, 3.0, 3, QDate(2020, 5, 5)},
                          {6, "Zdeněk Novotný", true, 99.0, 1, QDate(2020, 6, 6)}});
        osoby = std::make_unique<TestModule>(folder(), "OSOBY.DB", "dsOsoby");
    }
    void TearDown() override {
        host->CloseAll();
        FormsTest::TearDown();
    }
    TfmTestData *Open(QSize size = {480, 360}, const QString &name = QStringLiteral("fmOsoby")) {
        return CreateForm<TfmTestData>(
            name, osoby.get(), QStringList{"Id", "Nazev", "Aktivni", "Castka", "Pocet", "Datum"}, size);
    }
    int Id() const { return osoby->table->FieldByName("Id")->AsInteger(); }
    // F3 on the field's edit.
    void Start(TfmTestData *f, const QString &field) {
        f->Edit(field)->setFocus();
        QTest::keyClick(f->Edit(field), Qt::Key_F3);
    }
    std::unique_ptr<TestModule> osoby;
};

TEST_F(FastSearchTest, EachFieldTypeFindsByItsOwnCondition) {
    TfmTestData *f = Open();
    const struct {
        const char *field;
        const char *text;
        int id;
    } cases[] = {
        {"Nazev", "nov", 2}, // begins with, letter case aside
        {"Nazev", "NOVÁ", 2},
        {"Nazev", "*novot", 6},    // contains
        {"Nazev", "o'neil", 3},    // an apostrophe is a character to find
        {"Nazev", "*50%", 5},      // and so is "%": "Cena 500" does not contain "50%"
        {"Nazev", "xyz", 1},       // nothing found: the record stays
        {"Castka", "1 234,50", 2}, // thousands and the decimal comma
        {"Castka", "abc", 1},      // not a number: nothing searched
        {"Aktivni", "n", 2},
        {"Pocet", "1", 2}, // a 16-bit number by its digits: 12 before 1
        {"Id", "4", 4},    // a 32-bit one by its value
        {"Datum", "3.3.2020", 3},
        {"Datum", "abc", 1}, // a date that does not read: nothing searched
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        osoby->table->First();
        Start(f, c.field);
        ASSERT_TRUE(f->FastSearchRunning());
        ASSERT_TRUE(f->edFastSearch()->hasFocus());
        f->edFastSearch()->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(Id(), c.id);
        QTest::keyClick(f->edFastSearch(), Qt::Key_Escape);
        EXPECT_FALSE(f->FastSearchRunning());
        EXPECT_EQ(Id(), 1) << "Esc returns to the record of the start";
    }
}

TEST_F(FastSearchTest, TheEditStartsWithTheValueAndSearchesFromTheCurrentRecord) {
    TfmTestData *f = Open();
    osoby->table->Locate("Id", 2);
    Start(f, "Aktivni");
    EXPECT_EQ(f->laSearchFieldName()->text(), "Aktivni =  ");
    EXPECT_EQ(f->edFastSearch()->text(), "ne");
    EXPECT_TRUE(f->paFastSearch()->isVisible());
    EXPECT_FALSE(f->CanCloseByEsc());
    EXPECT_EQ(Id(), 1) << "the search begins at the first record";
    f->edFastSearch()->setText("n");
    EXPECT_EQ(Id(), 2);
    f->edFastSearch()->clear();
    EXPECT_EQ(Id(), 3) << "an empty text finds TRUE from the current record on";
    QTest::keyClick(f->edFastSearch(), Qt::Key_Escape);
    EXPECT_EQ(Id(), 2);

    // Typing moves on from the record found.
    Start(f, "Nazev");
    EXPECT_EQ(f->edFastSearch()->text(), "Nováková");
    f->edFastSearch()->setText("z");
    EXPECT_EQ(Id(), 6);
    f->edFastSearch()->setText("*n");
    EXPECT_EQ(Id(), 6) << "the current record matches itself";
}

TEST_F(FastSearchTest, KeysKeepOrReturnAndAcceptedSearchesAreStored) {
    TfmTestData *f = Open();
    THledaniHist history(osoby->source);
    auto stored = [&] {
        history.Load();
        return history.Titles.size();
    };
    const struct {
        Qt::Key key;
        const char *text; // null: the text is left as it started
        int id;
        qsizetype stored;
    } cases[] = {
        {Qt::Key_Return, nullptr, 3, 0}, // unchanged: back to the start
        {Qt::Key_Escape, "nov", 3, 0},   {Qt::Key_Return, "nov", 2, 1},   {Qt::Key_Down, "sle", 5, 2},
        {Qt::Key_Up, "adá", 1, 3},       {Qt::Key_PageDown, "zde", 6, 3}, // the history keeps three
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "unchanged");
        osoby->table->Locate("Id", 3);
        Start(f, "Nazev");
        if (c.text)
            f->edFastSearch()->setText(QString::fromUtf8(c.text));
        QTest::keyClick(f->edFastSearch(), c.key);
        EXPECT_FALSE(f->FastSearchRunning());
        EXPECT_FALSE(f->paFastSearch()->isVisible());
        EXPECT_EQ(Id(), c.id) << "the key does not move the table";
        EXPECT_EQ(stored(), c.stored);
        EXPECT_TRUE(f->Edit("Nazev")->hasFocus()) << "the focus returns";
    }
    EXPECT_EQ(history.GetCommand(0)->GetDisplayText(), "Nazev='zde'; ");
    // F3 in the edit does nothing.
    Start(f, "Nazev");
    QTest::keyClick(f->edFastSearch(), Qt::Key_F3);
    EXPECT_TRUE(f->FastSearchRunning());
}

TEST_F(FastSearchTest, TheDialogTakesOverWhereTheEditCannotSearch) {
    int dialogs = 0;
    struct Views : TPohledyViews {
        int &dialogs;
        explicit Views(int &dialogs) : dialogs(dialogs) {}
        void SearchActiveField(TfmAbs &) override { ++dialogs; }
    };
    const ScopedProvider views(FormsProviders().Views, std::make_unique<Views>(dialogs));
    TfmTestData *f = Open();
    // The main window's search command while a fast search runs: accepted, then the dialog.
    Start(f, "Nazev");
    f->edFastSearch()->setText("sle");
    f->StartSearch();
    EXPECT_FALSE(f->FastSearchRunning());
    EXPECT_EQ(Id(), 5);
    EXPECT_EQ(dialogs, 1);
    Close(f);

    // A window too narrow for the edit opens the dialog at once.
    TfmTestData *narrow = Open({150, 360}, QStringLiteral("fmOsobyUzke"));
    Start(narrow, "Nazev");
    EXPECT_FALSE(narrow->FastSearchRunning());
    EXPECT_FALSE(narrow->paFastSearch()->isVisible());
    EXPECT_EQ(dialogs, 2);
}

// Escape returns to the record of the start; when another station deleted it meanwhile, the table
// stays on the record found and the failed return is logged.
TEST_F(FastSearchTest, EscapeWhenTheStartIsGoneStaysAndLogsIt) {
    TfmTestData *f = Open();
    Start(f, "Nazev");
    f->edFastSearch()->setText("nov");
    ASSERT_EQ(Id(), 2);
    {
        TTable other;
        other.SetDatabaseName(folder());
        other.SetTableName("OSOBY.DB");
        other.Open();
        ASSERT_TRUE(other.Locate("Id", 1));
        other.Delete();
    }
    LogCapture log;
    QTest::keyClick(f->edFastSearch(), Qt::Key_Escape);
    EXPECT_FALSE(f->FastSearchRunning());
    EXPECT_EQ(Id(), 2);
    EXPECT_TRUE(log.has("varnel.forms", "did not return to its start"))
        << log.warnings().join('\n').toStdString();
}

TEST_F(FastSearchTest, NextAndPreviousMatchOfTheLastSearch) {
    TfmTestData *f = Open();
    EXPECT_FALSE(f->HasSearchCondition());
    EXPECT_FALSE(f->SearchNext(true));
    Start(f, "Nazev");
    f->edFastSearch()->setText("*nov");
    EXPECT_EQ(Id(), 2);
    QTest::keyClick(f->edFastSearch(), Qt::Key_Return);
    ASSERT_TRUE(f->HasSearchCondition());
    EXPECT_TRUE(f->SearchNext(true));
    EXPECT_EQ(Id(), 6);
    EXPECT_FALSE(f->SearchNext(true)) << "no further match: the record stays";
    EXPECT_EQ(Id(), 6);
    EXPECT_TRUE(f->SearchNext(false));
    EXPECT_EQ(Id(), 2);
    EXPECT_FALSE(f->SearchNext(false));
    EXPECT_EQ(Id(), 2);
}

// The history of a data source's searches in the user's settings file.
TEST_F(FastSearchTest, TheHistoryKeepsTheNewestDistinctCommands) {
    auto command = [this](const QString &nazev) {
        THledani c(osoby->source);
        c.SetCondition(QStringLiteral("Nazev"), nazev);
        return c;
    };
    osoby->table->Open();
    THledaniHist history(osoby->source);
    history.Load();
    const THledani a = command("a"), b = command("b"), c = command("c"), d = command("d");
    for (const THledani *added : {&a, &b, &c, &d})
        history.Add(*added);
    auto values = [&] {
        QStringList out;
        history.Load();
        for (int i = 0; i < history.Titles.size(); ++i)
            out << history.GetCommand(i)->Nodes.front().Value;
        return out;
    };
    EXPECT_EQ(values(), (QStringList{"d", "c", "b"})) << "the fourth drops the oldest";
    EXPECT_EQ(IniValue(a.Section(), "Cnt"), "<none>") << "and its section";
    history.Add(command("b"));
    EXPECT_EQ(values(), (QStringList{"b", "d", "c"})) << "an equal command moves to the top";

    // Two commands of one title keep two sections.
    THledani e = command("e"), f = command("f");
    f.Title = e.Title;
    history.Add(e);
    history.Add(f);
    EXPECT_EQ(values(), (QStringList{"f", "e", "b"}));
    EXPECT_NE(history.Titles[0], history.Titles[1]);

    // A missing section gives a command without conditions.
    WriteIni(history.Section(), "0", "<nikdy>");
    history.Load();
    EXPECT_EQ(history.GetCommand(0)->GetDisplayText(), "<prázdný příkaz hledání>");

    // Two conditions search both fields together; the texts are quoted by the one routine.
    THledani two(osoby->source);
    two.SetCondition(QStringLiteral("Pocet"), QStringLiteral("3"));
    two.Nodes.push_back({QStringLiteral("Nazev"), QStringLiteral("SLEVA 50%")});
    EXPECT_EQ(two.GetText(), "(Pocet=3)and(Nazev='SLEVA 50%')");
    EXPECT_TRUE(two.Search());
    EXPECT_EQ(Id(), 5);
    two.Nodes.back().Value = QStringLiteral("O'Neil");
    EXPECT_EQ(two.GetText(), "(Pocet=3)and(Nazev='O''Neil')");
    EXPECT_FALSE(two.Search()) << "both fields must match";
    EXPECT_EQ(Id(), 5);
}

} // namespace
