// The services of the data-preparation routines: the number-gap check, the range and period
// conditions, the series of an agenda's tree, the small texts and lookups, the temporary tables
// and scalar queries, the error table, the run's auxiliary query and the logo-and-labels hook.

#include "QuickOverviewDefinition.h"
#include "ReportRunFixture.h"

#include "forms/FormAbsDbNvg.h"
#include "forms/Progress.h"
#include "lib/AskValue.h"
#include "lib/SqlTexts.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Formatting.h"
#include "platform/db/TDataSource.h"
#include "platform/report/ReportElements.h"
#include "platform/report/ReportTemplateFile.h"
#include "platform/sql/TQuery.h"
#include "reports/ReportLookups.h"
#include "reports/ReportPreparation.h"
#include "reports/ReportTypes.h"
#include "reports/ReportsSetup.h"
#include "system/DmG.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"

#include <QtGui/QImage>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

namespace {

// Rows of a query: the fields joined by "|", each row one text.
QStringList Radky(const QString &sql) {
    // Values are the fields' display texts, so expected rows use Czech forms such as "29.2.2024"
    // and "1234,5678". Rows come in the query's own order; a test that must not depend on that
    // order puts ORDER BY in its SQL.
    QStringList rows;
    TQuery q;
    q.SQL().SetText(sql);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList values;
        for (TField *field : q.Fields())
            values << field->AsString();
        rows << values.join(u'|');
    }
    return rows;
}

// Runs the progress windows as the shown window would, pressing Storno once the bar reaches
// stornoAt (0: never).
class ProgressAnswers {
public:
    // Replaces the application-wide dialog handler for the life of the object, so it has to exist
    // before the tested call opens its window. The handler captures this, which ties it to the
    // object's lifetime.
    explicit ProgressAnswers(int stornoAt = 0) {
        m_previous = DialogService::setHandler([this, stornoAt](QWidget &window) {
            auto *progress = qobject_cast<TfmProgress *>(&window);
            if (!progress) {
                // Any window other than TfmProgress fails the test and is answered with 0 instead
                // of being run, so the test cannot hang in it.
                ADD_FAILURE() << "unexpected modal window " << window.objectName().toStdString();
                return 0;
            }
            ++shown;
            // The connection is made before RunLoop so that no step of the bar is missed. The
            // comparison is for equality: a bar that jumps over stornoAt does not press the
            // button.
            if (stornoAt > 0)
                QObject::connect(progress->ProgressBar1(), &QProgressBar::valueChanged, progress,
                                 [progress, stornoAt](int value) {
                                     if (value == stornoAt)
                                         progress->btStorno()->click();
                                 });
            // The result is read after the loop has returned, because the steps and a possible
            // Storno happen inside it.
            progress->RunLoop();
            return progress->ModalResult();
        });
    }
    // Gives back the handler found at construction. Two objects alive at once must therefore end
    // in reverse order, which the tests ensure by scoping them in blocks.
    ~ProgressAnswers() { DialogService::setHandler(std::move(m_previous)); }
    int shown = 0;

private:
    DialogService::Handler m_previous;
};

// Adds two helpers to the fixture of the report runs: a document table with chosen numbers, and
// the quick overview's definition as a reference.
class ReportPreparationTest : public ReportRunTest {
protected:
    // A document table of series and numbers, in the order given, in the work folder.
    std::unique_ptr<TTable> Doklady(const QStringList &cisla) {
        // Each call makes its own table under a new temporary path, with all rows in series 'P'.
        // The numbers are stored as text, so that values such as "12a" can be tested too. The
        // TTable is handed over with its name set but not opened, and the caller owns it.
        const QString path = TempTablePath();
        CreateTempTable(path, QStringLiteral("CREATE TABLE ") + StrToSQL(path) +
                                  QStringLiteral(" (DoklRada CHARACTER (5), DoklCislo CHARACTER (11))"));
        TQuery q;
        for (const QString &cislo : cisla)
            ExecSqlText(q, QStringLiteral("INSERT INTO ") + StrToSQL(path) + QStringLiteral(" VALUES('P', ") +
                               StrToSQL(cislo) + u')');
        auto table = std::make_unique<TTable>();
        table->SetTableName(path);
        return table;
    }
    TReportRec &Prehled() {
        // A missing definition ends the test with a readable message here instead of a null
        // dereference in the test body.
        TReportRec *rec = RychlyPrehledDefinice();
        if (!rec)
            throw std::runtime_error("no quick overview");
        return *rec;
    }
};

// Runs of missing numbers; numbers compared by value, a number that is no number counts 0.
TEST_F(ReportPreparationTest, GapCheckWritesTheRunsOfMissingNumbers) {
    // A single missing number is written alone and a longer run as "first až last": 1, 2, 4, 5, 9
    // lacks 3 and then 6 to 8. Nothing is reported below the lowest number (6, 7, 7, 8, 10 gives
    // just 9), a duplicate opens no gap, and the input need not be sorted. 9, 10 would fail if
    // compared as text. "12a" as 0 gives the sequence 0, 1, 3, so 2 alone is missing.
    const struct {
        QStringList cisla;
        QStringList mezery;
    } cases[] = {
        {{"1", "2", "4", "5", "9"}, {"0|0|3|... chybí", "0|0|6 až 8|... chybí"}},
        {{"1", "2", "3", "4", "5"}, {}},
        {{"1", "3"}, {"0|0|2|... chybí"}},
        {{"6", "7", "7", "8", "10"}, {"0|0|9|... chybí"}},
        {{"102", "100", "104"}, {"0|0|101|... chybí", "0|0|103|... chybí"}},
        {{"9", "10"}, {}},
        {{"12a", "1", "3"}, {"0|0|2|... chybí"}},
        {{}, {}},
    };
    TrppInfo info;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cisla.join(u',').toStdString());
        std::unique_ptr<TTable> doklady = Doklady(c.cisla);
        const QString vysledek = TempTablePath();
        ProgressAnswers answers;
        // True means that the check ran to its end, not that the series is complete: the cases
        // with gaps expect it as well.
        EXPECT_TRUE(KontrolaCiselRady(*doklady, vysledek, QString(), info, QStringLiteral("DoklCislo"),
                                      QStringLiteral("DoklRada")));
        EXPECT_EQ(Radky(QStringLiteral("SELECT * FROM ") + StrToSQL(vysledek) + QStringLiteral(" tR")),
                  c.mezery);
    }

    // Storno on the third step: the runs found so far are written.
    std::unique_ptr<TTable> doklady = Doklady({"1", "2", "4", "5", "9"});
    const QString vysledek = TempTablePath();
    ProgressAnswers answers(3);
    // Answers to message boxes are queued before the call that shows them; the texts shown are
    // compared afterwards.
    m_boxes.push(IDOK);
    // The third argument is a whole WHERE clause. All rows made by Doklady are in series 'P', so
    // this one keeps all five numbers, and the shorter result below comes from Storno alone.
    EXPECT_FALSE(KontrolaCiselRady(*doklady, vysledek, QStringLiteral("WHERE DoklRada = 'P'"), info,
                                   QStringLiteral("DoklCislo"), QStringLiteral("DoklRada")));
    EXPECT_EQ(m_boxes.texts(), QStringList{QStringLiteral("Byla přerušena příprava dat")});
    // A full run over the same numbers gives "3" and "6 až 8"; stopped at step 3, the check has
    // got as far as the first gap.
    EXPECT_EQ(Radky(QStringLiteral("SELECT Rozmezi FROM ") + StrToSQL(vysledek)),
              QStringList{QStringLiteral("3")});
}

// Follows a condition from its smallest part upwards: the bare range of a field, then the period
// joined to an existing condition together with its caption, then the choice between range and
// period for a run.
TEST_F(ReportPreparationTest, RangeAndPeriodConditions) {
    const TDateTime od = TDateTime::encodeDate(2024, 1, 1);
    const TDateTime doDne = TDateTime::encodeDate(2024, 3, 31);
    // Dates go into the SQL as month/day/year. A zero date means an open bound, which drops its
    // half together with the outer "and"; with both bounds open the condition is an empty text.
    EXPECT_EQ(RangeCondition(QStringLiteral("D"), od, doDne),
              QStringLiteral("((D>='01/01/2024'))and((D<='03/31/2024'))"));
    EXPECT_EQ(RangeCondition(QStringLiteral("D"), TDateTime(0), doDne), QStringLiteral("(D<='03/31/2024')"));
    EXPECT_EQ(RangeCondition(QStringLiteral("D"), TDateTime(0), TDateTime(0)), QString());

    const struct {
        bool useFrom, useTo;
        TDateTime start, end;
        const char *condition;
        const char *caption;
    } cases[] = {
        {true, true, od, doDne, "((A=1))and(((D>='01/01/2024'))and((D<='03/31/2024')))",
         "Období 1.1.2024 až 31.3.2024 (D)"},
        {true, false, od, doDne, "((A=1))and((D>='01/01/2024'))", "Období od 1.1.2024 (D)"},
        {false, true, od, doDne, "((A=1))and((D<='03/31/2024'))", "Období do 31.3.2024 (D)"},
        {true, true, TDateTime(0), doDne, "((A=1))and((D<='03/31/2024'))", "Období do 31.3.2024 (D)"},
        {false, false, od, doDne, "(A=1)", ""},
    };
    // The period is joined to the condition with "and", while the caption is replaced. A bound
    // counts if its flag is set and its date is not zero, so the fourth case, with useFrom set and
    // a zero start, equals the third. With neither bound the condition stays as it was, but the
    // caption becomes empty.
    for (const auto &c : cases) {
        QString condition = QStringLiteral("(A=1)");
        QString caption = QStringLiteral("Všechny záznamy");
        DateRangeCondition(nullptr, QStringLiteral("D"), c.useFrom, c.useTo, c.start, c.end, condition,
                           caption);
        EXPECT_EQ(condition, QString::fromUtf8(c.condition)) << c.caption;
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
    }
    // A field of the table: the caption names it by its label, as the run's own period line does.
    c->taPokladna->FieldByName(QStringLiteral("KdyUcPripad"))
        ->SetDisplayLabel(QStringLiteral("Datum platby"));
    QString condition, caption;
    // Starting from an empty condition, the period stands alone with no "and" in front. Without a
    // table, as in the cases above, the caption falls back to the field name.
    DateRangeCondition(c->taPokladna, QStringLiteral("KdyUcPripad"), true, true, od, doDne, condition,
                       caption);
    EXPECT_EQ(caption, QStringLiteral("Období 1.1.2024 až 31.3.2024 (Datum platby)"));
    EXPECT_EQ(condition, QStringLiteral("((KdyUcPripad>='01/01/2024'))and((KdyUcPripad<='03/31/2024'))"));

    // The range of the run: with a query also its filter.
    TrppInfo info;
    // The three texts differ so that the result shows which of them was picked.
    info.RangeSql = QStringLiteral("(R=1)");
    info.PeriodSql = QStringLiteral("(P=1)");
    info.RangeFilter = QStringLiteral("SmerPlatby='P'");
    // Indexed by RangeKind. Kind 3 is the one that depends on the query: it takes the period when
    // there is a query and the range when there is none. Kind 4 gives no condition either way.
    const char *withQuery[] = {"(P=1)", "(R=1)", "(R=1)", "(P=1)", ""};
    const char *withoutQuery[] = {"(P=1)", "(R=1)", "(R=1)", "(R=1)", ""};
    for (quint8 kind = 0; kind <= 4; ++kind) {
        info.RangeKind = kind;
        EXPECT_EQ(ApplyRppRange(info, nullptr), QString::fromLatin1(withoutQuery[kind])) << int(kind);
        // A new query for each kind, so that a filter left by the previous pass cannot make the
        // check succeed.
        TQuery query;
        query.SQL().SetText(QStringLiteral("SELECT * FROM ") + SQLTableName(c->taPokladna));
        EXPECT_EQ(ApplyRppRange(info, &query), QString::fromLatin1(withQuery[kind])) << int(kind);
        // The filter is set for every kind, even for kind 4, where the returned condition is
        // empty.
        EXPECT_TRUE(query.Filtered());
        EXPECT_EQ(query.Filter(), info.RangeFilter);
    }
    TQuery query;
    // The query starts with a filter switched on, because an empty RangeFilter has to switch it
    // off; on a fresh query this would not show.
    query.SetFilter(QStringLiteral("SmerPlatby='V'"));
    query.SetFiltered(true);
    info.RangeFilter.clear();
    ApplyRppRange(info, &query);
    EXPECT_FALSE(query.Filtered());
}

// The series selected in an agenda's tree, as a run finds the trees at its start, its quote
// doubled in the condition.
TEST_F(ReportPreparationTest, NavigationFilterOfTheSelectedSeries) {
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"), {"Rada", "Agenda", "Mena"},
         {{"A'B", "P", "CZK"}});
    // The local struct has no meta-object of its own, so className() below gives the name of a
    // base class. The test takes the name from the window instead of writing it out.
    struct TfmStrom : TfmAbsDbNvg {};
    auto *okno = CreateForm<TfmStrom>();
    QTreeWidgetItem *koren = okno->AddNavigNode(nullptr, QStringLiteral("Všechny řady"));
    QTreeWidgetItem *rada = okno->AddNavigNode(koren, QStringLiteral("A'B"));
    const char *trida = okno->metaObject()->className();
    // Takes a new snapshot of the chosen nodes at each call. A TrppInfo made earlier does not
    // follow later clicks in the tree, so it has to be taken after the selection is set.
    const auto zacatekBehu = [] {
        TrppInfo info;
        info.NavigNodes = TReportWindows().ChosenNavigNodes();
        return info;
    };

    QString condition = QStringLiteral("(X=1)");
    QString caption = QStringLiteral("Všechny záznamy");
    EXPECT_FALSE(IsNavigActive(zacatekBehu(), trida));
    okno->twNavig()->setCurrentItem(koren);
    EXPECT_FALSE(IsNavigActive(zacatekBehu(), trida));
    // The root stands for all series: the call succeeds, yet it empties the "(X=1)" passed in and
    // leaves the caption alone. The result therefore does not say whether a series was chosen;
    // IsNavigActive does.
    EXPECT_TRUE(AddNavigFilter(zacatekBehu(), trida, condition, caption, QStringLiteral("Dokladová řada %s "),
                               QStringLiteral("DoklRada")));
    EXPECT_EQ(condition, QString());
    EXPECT_EQ(caption, QStringLiteral("Všechny záznamy"));

    okno->twNavig()->setCurrentItem(rada);
    const TrppInfo info = zacatekBehu();
    EXPECT_TRUE(IsNavigActive(info, trida));
    // Here the caption is extended on a new line, not replaced, and the series appears in it with
    // its single quote, unlike in the condition.
    EXPECT_TRUE(AddNavigFilter(info, trida, condition, caption, QStringLiteral("Dokladová řada %s "),
                               QStringLiteral("DoklRada")));
    EXPECT_EQ(condition, QStringLiteral("(DoklRada='A''B')"));
    EXPECT_EQ(caption, QStringLiteral("Všechny záznamy\r\nDokladová řada A'B "));
    // Running the condition as SQL proves that the doubled quote reads back as A'B. The column is
    // called Rada in this table, hence the replacement, which changes condition in place and so
    // has to follow the comparison above.
    EXPECT_EQ(Radky(QStringLiteral("SELECT Rada FROM ") + SQLTableName(l->taDoklRady) +
                    QStringLiteral(" WHERE ") +
                    condition.replace(QStringLiteral("DoklRada"), QStringLiteral("Rada"))),
              QStringList{QStringLiteral("A'B")});
    okno->CloseForm();

    // With the window closed there is no tree to be found: the call returns false, but it still
    // empties the condition. The class name stays usable because it points into static meta-object
    // data, not into the window.
    EXPECT_FALSE(IsNavigActive(zacatekBehu(), trida));
    condition = QStringLiteral("(X=1)");
    EXPECT_FALSE(AddNavigFilter(zacatekBehu(), trida, condition, caption,
                                QStringLiteral("Dokladová řada %s "), QStringLiteral("DoklRada")));
    EXPECT_EQ(condition, QString());
}

// The windows' step loop of a run: a long step sees Storno as it goes and gives up; an error of a
// step comes out once the window is gone; without Storno every step runs.
TEST_F(ReportPreparationTest, StepLoopOfTheWindowsStopsWithinALongStepAndPassesErrorsOn) {
    TReportWindows okna;
    // Builds a step that works through ten parts and asks about Storno at each. The counter
    // belongs to the caller and is captured by reference, so the test can see how far the step
    // got: the part at which it gave up, or 11 after a full pass.
    const auto dlouhyKrok = [](int &dosazeno) {
        return [&dosazeno](TStepLoop &loop) {
            for (dosazeno = 1; dosazeno <= 10; ++dosazeno)
                if (loop.StornoWithin(dosazeno, 10))
                    return false;
            return true;
        };
    };
    int dosazeno = 0;
    {
        // The block ends the first handler before the second is installed.
        ProgressAnswers storno(3);
        EXPECT_FALSE(okna.RunSteps(QStringLiteral("Příprava dat"), QString(), 1, 1, dlouhyKrok(dosazeno)));
        EXPECT_EQ(dosazeno, 3);
    }
    {
        ProgressAnswers bezStorna;
        EXPECT_TRUE(okna.RunSteps(QStringLiteral("Příprava dat"), QString(), 1, 1, dlouhyKrok(dosazeno)));
        EXPECT_EQ(dosazeno, 11);
        int kroku = 0;
        EXPECT_THROW(okna.RunSteps(QStringLiteral("Příprava dat"), QString(), 100, 5,
                                   [&](TStepLoop &loop) {
                                       // The second step throws although the first asked to go on.
                                       // The counter staying at 2 shows that no further step ran
                                       // after the error.
                                       if (++kroku == 2)
                                           throw Exception(QStringLiteral("Chyba kroku"));
                                       return loop.Step < 5;
                                   }),
                     Exception);
        EXPECT_EQ(kroku, 2);
        // One window for each of the two RunSteps calls in this block, the one ended by the
        // exception included.
        EXPECT_EQ(bezStorna.shown, 2);
    }
}

TEST_F(ReportPreparationTest, SmallTextsAndLookups) {
    // Czech has three forms: "den" for 1, "dny" for 2 to 4, and "dnů" for 0 and from 5 up.
    for (const auto &[n, text] : {std::pair{0, "0 dnů"},
                                  {1, "1 den"},
                                  {2, "2 dny"},
                                  {3, "3 dny"},
                                  {4, "4 dny"},
                                  {5, "5 dnů"},
                                  {11, "11 dnů"}})
        EXPECT_EQ(PocetDnuText(n), QString::fromUtf8(text)) << n;
    // A and P give R, N and V give V; an empty or unknown type falls back to Z.
    for (const auto &[typ, rvz] :
         {std::pair{"", "Z"}, {"A", "R"}, {"P", "R"}, {"N", "V"}, {"V", "V"}, {"X", "Z"}})
        EXPECT_EQ(GetTypUctuRVZ(QLatin1String(typ)), QLatin1String(rvz)) << typ;

    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSLOUPCE.DB"), {"Sloupec", "Nazev", "Typ"},
         {{"18", "Pojištění", "V"}, {"25", "Průběžné položky", "X"}});
    // The rows were written a moment ago, so the table is refreshed before the lookups read from
    // it.
    l->taSloupce->Refresh();
    EXPECT_EQ(GetSloupecTyp(QStringLiteral("25")), QStringLiteral("X"));
    EXPECT_EQ(GetSloupecTyp(QStringLiteral("99")), QString());
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LROZVRH.DB"), {"Ucet", "Nazev", "TypUctu"},
         {{"311", "Odběratelé", "A"}, {"311100", "Odběratelé tuzemští", "A"}});
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDRUHY.DB"), {"Druh", "Nazev", "TypPrijmu"},
         {{"TRZ", "Tržby", "P"}});
    l->taRozvrh->Refresh();
    l->taDruhy->Refresh();
    // The name comes from the row of the synthetic account 311, not from the account's own row,
    // which would give "Odběratelé tuzemští". An unknown account gives an empty text, like the
    // other lookups here.
    EXPECT_EQ(GetNazevSyntUctu(QStringLiteral("311100")), QStringLiteral("Odběratelé"));
    EXPECT_EQ(GetNazevSyntUctu(QStringLiteral("999")), QString());
    EXPECT_EQ(TypPrijmuDruhu(QStringLiteral("TRZ")), QStringLiteral("P"));
    EXPECT_EQ(TypPrijmuDruhu(QStringLiteral("XXX")), QString());
    for (const auto &[kind, s18, s25] : {std::tuple{"J", "Pojištění", "Průběžné položky"},
                                         {"C", "", "Průběžné položky"},
                                         {"P", "", ""},
                                         {"H", "", ""}}) {
        // The functions below take no kind as an argument; they read typ, so it has to be set
        // before each group of checks.
        typ = QLatin1String(kind);
        EXPECT_EQ(GetNazevSloupce18(), QString::fromUtf8(s18)) << kind;
        EXPECT_EQ(GetNazevSloupce25(), QString::fromUtf8(s25)) << kind;
        // TextProNepodvojne passes its text through for every kind tested except P, where it gives
        // an empty text.
        EXPECT_EQ(TextProNepodvojne(QStringLiteral("x")), kind[0] == 'P' ? QString() : QStringLiteral("x"))
            << kind;
    }
}

// Checks the definitions in both directions: from the fields of a created table to SQL, and from a
// table made with that SQL back to the same definitions.
TEST_F(ReportPreparationTest, FieldDefinitionsForCreateStatements) {
    TTable t;
    t.SetDatabaseName(GetWrkDir());
    t.SetTableName(QStringLiteral("POLE.DB"));
    QDir().mkpath(GetWrkDir());
    t.FieldDefs()->Add(QStringLiteral("Text"), ftString, 12);
    t.FieldDefs()->Add(QStringLiteral("Cislo"), ftInteger, 0);
    t.FieldDefs()->Add(QStringLiteral("Ano"), ftBoolean, 0);
    t.FieldDefs()->Add(QStringLiteral("Castka"), ftFloat, 0);
    t.FieldDefs()->Add(QStringLiteral("Den"), ftDate, 0);
    t.FieldDefs()->Add(QStringLiteral("Kdy"), ftDateTime, 0);
    t.FieldDefs()->Add(QStringLiteral("Bajty"), ftBytes, 8);
    t.FieldDefs()->Add(QStringLiteral("Poznamka"), ftMemo, 10);
    t.CreateTable();
    t.Open();
    QStringList defs;
    for (TField *field : t.Fields())
        defs << FieldSqlDef(*field);
    // Text and bytes carry their length, the other types none. The memo yields just its name and a
    // space, which is no usable column definition, so the second half of the test leaves it out
    // with mid(0, 7).
    EXPECT_EQ(defs, (QStringList{"Text CHARACTER(12)", "Cislo INTEGER", "Ano BOOLEAN", "Castka FLOAT",
                                 "Den DATE", "Kdy TIMESTAMP", "Bajty BYTES(8)", "Poznamka "}));
    t.Close();

    // A table made from the definitions reads back with the same types.
    const QString path = TempTablePath();
    CreateTempTable(path, QStringLiteral("CREATE TABLE ") + StrToSQL(path) + QStringLiteral(" (") +
                              defs.mid(0, 7).join(QStringLiteral(", ")) + u')');
    TTable novy;
    novy.SetTableName(path);
    novy.Open();
    // An assertion, not an expectation, because the loop below indexes the fields up to 6.
    ASSERT_EQ(novy.Fields().Count(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(FieldSqlDef(*novy.Fields()[i]), defs[i]);
}

// A table made from a SELECT keeps the types of its columns; a failing SELECT loses nothing.
TEST_F(ReportPreparationTest, TemporaryTablesAndScalarQueries) {
    Pokladna({{"P", "0001", "P0001", "5.3.2024", "Nájem", "1200", "V"},
              {"P", "0002", "P0002", "9.3.2024", "Tržba", "800.5", "P"}});
    const QString cil = GetWrkDir() + QStringLiteral("/_souhrn.DB");
    QDir().mkpath(GetWrkDir());
    TQuery query;
    const QString select =
        QStringLiteral("SELECT SmerPlatby, MAX(KdyVystaveno) AS Posledni, SUM(CastkaVlastni) AS "
                       "Celkem FROM ") +
        SQLTableName(c->taPokladna) + QStringLiteral(" GROUP BY SmerPlatby");
    // The result is the number of rows copied, here one for each SmerPlatby. A query passed in is
    // used for the work and keeps the SELECT as its text.
    EXPECT_EQ(CopyQueryToTable(QString(), cil, select, &query), 2);
    EXPECT_EQ(query.SQL().Text(), select);
    TTable t;
    t.SetTableName(cil);
    t.Open();
    // MAX over a date column must stay a date, and the text column must keep the width it has in
    // the source table.
    EXPECT_EQ(t.FieldByName(QStringLiteral("Posledni"))->DataType(), ftDate);
    EXPECT_EQ(t.FieldByName(QStringLiteral("SmerPlatby"))->Size(),
              c->taPokladna->FieldByName("SmerPlatby")->Size());
    t.Close();
    // The failing SELECT aims at the table just filled. The query after it shows that both rows
    // are still there, so the target must not be dropped before the SELECT has succeeded.
    EXPECT_THROW(
        CopyQueryToTable(QString(), cil, QStringLiteral("SELECT Nic FROM ") + SQLTableName(c->taPokladna)),
        std::exception);
    EXPECT_EQ(Radky(QStringLiteral("SELECT SmerPlatby FROM ") + StrToSQL(cil) +
                    QStringLiteral(" ORDER BY SmerPlatby")),
              (QStringList{"P", "V"}));

    const QString suma = QStringLiteral("SELECT SUM(CastkaVlastni) FROM ") + SQLTableName(c->taPokladna);
    EXPECT_DOUBLE_EQ(SqlScalar(suma, -1).toDouble(), 2000.5);
    // Two kinds of empty result: SUM over no rows still returns one row, holding NULL, and gives
    // the default -1; the plain SELECT below returns no row at all, and its value reads as 0.
    EXPECT_EQ(SqlScalar(suma + QStringLiteral(" WHERE SmerPlatby = 'X'"), -1).toInt(), -1);
    EXPECT_EQ(SqlScalar(QStringLiteral("SELECT Doklad FROM ") + SQLTableName(c->taPokladna) +
                            QStringLiteral(" WHERE SmerPlatby = 'X'"),
                        -1)
                  .toInt(),
              0);
}

// The error table of the check reports: a text with a quote reads back exactly.
TEST_F(ReportPreparationTest, ErrorTableRows) {
    const QString path = TempTablePath();
    // The table has to be created before InsertChyba can add to it; the query passed in just
    // carries the statement.
    CreateTabulkaChyb(path);
    TQuery query;
    InsertChyba(query, path, TDateTime::encodeDate(2024, 2, 29), QStringLiteral("P0001"), QStringLiteral("P"),
                QStringLiteral("FAV0001"), QStringLiteral("12345"), QStringLiteral("O'Neil"),
                QStringLiteral("Nájem 'březen'"), 1234.5678, QStringLiteral("Ch"),
                QStringLiteral("Chybí účet"));
    EXPECT_EQ(Radky(QStringLiteral("SELECT * FROM ") + StrToSQL(path)),
              QStringList{QStringLiteral(
                  "29.2.2024|P0001|P|FAV0001|12345|O'Neil|Nájem 'březen'|1234,5678|Ch|Chybí účet")});
    TTable t;
    t.SetTableName(path);
    t.Open();
    // The columns are as wide as those in the cash and journal tables, so a name or document
    // number copied from there fits without being cut.
    EXPECT_EQ(t.FieldByName(QStringLiteral("FirmaNazev"))->Size(),
              c->taPokladna->FieldByName(QStringLiteral("FirmaNazev"))->Size());
    EXPECT_EQ(t.FieldByName(QStringLiteral("Doklad"))->Size(),
              c->taDenik->FieldByName(QStringLiteral("Doklad"))->Size());
    EXPECT_EQ(t.FieldByName(QStringLiteral("Chyba"))->Size(), 150);
}

// One auxiliary query per source name while a run holds it; the end of the run frees it.
TEST_F(ReportPreparationTest, AuxiliaryQueryOfTheRun) {
    TReportRun rec(Prehled());
    // The run is begun and its SourceName set before the query is asked for, since the query takes
    // its object name from there.
    rec.BeginRun();
    rec.SourceName = QStringLiteral("quRychlyPrehled");
    TrppInfo info;
    info.Report = &rec;
    // A QPointer turns null once its object is destroyed, which lets the last line of the test
    // check that EndRun freed the query.
    QPointer<TAuxQuery> prvni = CreateAuxQuery(info);
    ASSERT_TRUE(prvni);
    EXPECT_EQ(prvni->parent(), main.get());
    EXPECT_EQ(prvni->objectName(), QStringLiteral("quRychlyPrehled"));
    m_boxes.push(IDOK);
    // The first query is still held under this name, so the second request shows a message and
    // returns null, and the run's list stays at one entry.
    EXPECT_EQ(CreateAuxQuery(info), nullptr);
    EXPECT_EQ(m_boxes.texts(),
              QStringList{QStringLiteral("Prosím vyčtejte až bude dokončena příprava sestavy.")});
    EXPECT_EQ(rec.AuxQueries.size(), 1u);

    // A condition the query cannot use.
    prvni->SQL().SetText(QStringLiteral("SELECT * FROM ") + SQLTableName(c->taPokladna) +
                         QStringLiteral(" WHERE Neni = 1"));
    m_boxes.push(IDOK);
    // The failure to open is turned into a message and a false result; no exception leaves
    // OpenChecked.
    EXPECT_FALSE(prvni->OpenChecked());
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Pro tisk sestavy nelze použít nastavený filtr"));

    rec.EndRun();
    EXPECT_FALSE(prvni);
}

// The run's range restricts the rows copied; the auxiliary query is freed at once, and a report
// still being prepared copies nothing.
TEST_F(ReportPreparationTest, SelectRangeToTable) {
    Pokladna({{"P", "0001", "P0001", "5.3.2024", "Nájem", "1200", "V"},
              {"P", "0002", "P0002", "9.3.2024", "Tržba", "800", "P"}});
    TReportRun rec(Prehled());
    rec.BeginRun();
    rec.SourceName = QStringLiteral("quRychlyPrehled");
    TrppInfo info;
    info.Report = &rec;
    // Kind 1 selects RangeSql, as the test of ApplyRppRange shows. The SELECT below has no WHERE
    // of its own, so the single row copied is the work of the range.
    info.RangeKind = 1;
    info.RangeSql = QStringLiteral("(SmerPlatby = 'P')");
    const QString cil = TempTablePath();
    const QString select = QStringLiteral("SELECT Doklad FROM ") + SQLTableName(c->taPokladna);
    EXPECT_EQ(SelectRangeToTable(select, cil, info), 1);
    EXPECT_EQ(Radky(QStringLiteral("SELECT * FROM ") + StrToSQL(cil)), QStringList{QStringLiteral("P0002")});
    // Checked while the run is still open: the query is gone from the run's list and from the
    // children of main, so SelectRangeToTable freed it without waiting for EndRun.
    EXPECT_TRUE(rec.AuxQueries.empty());
    EXPECT_EQ(main->findChild<QObject *>(QStringLiteral("quRychlyPrehled")), nullptr);

    // Holding a query under the same name puts the run into the state of a report still being
    // prepared. SelectRangeToTable then cannot get its own query, shows the message and returns 0.
    ASSERT_TRUE(CreateAuxQuery(info));
    m_boxes.push(IDOK);
    EXPECT_EQ(SelectRangeToTable(select, TempTablePath(), info), 0);
    EXPECT_EQ(m_boxes.texts(),
              QStringList{QStringLiteral("Prosím vyčtejte až bude dokončena příprava sestavy.")});
    rec.EndRun();
}

// The series of an agenda and the columns offered sorted; the chosen code, empty on Storno.
TEST_F(ReportPreparationTest, SeriesAndColumnPickers) {
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"), {"Rada", "Agenda", "Nazev"},
         {{"A'B", "P", "Pokladna 2"}});
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSLOUPCE.DB"), {"Sloupec", "Nazev"},
         {{"02", "Materiál"}, {"01", "Tržby"}});
    m_lists.answer = mrOk;
    EXPECT_EQ(VyberDoklRadu(QStringLiteral("WHERE Agenda = ") + StrToSQL(QStringLiteral("P"))),
              QStringLiteral("A'B"));
    ASSERT_EQ(m_lists.shown.size(), 1u);
    EXPECT_EQ(m_lists.shown[0].caption, QStringLiteral("Vyberte dokladovou řadu"));
    // A line is the code, a dash and the name; a series without a name keeps the dash, as in "P -
    // ". The confirmed answer above is the code of the first line.
    EXPECT_EQ(m_lists.shown[0].lines, (QStringList{"A'B - Pokladna 2", "P - "}));
    m_lists.answer = int(QDialog::Rejected);
    EXPECT_EQ(VyberDoklRadu(QStringLiteral("WHERE Agenda = 'P'")), QString());
    // An agenda without series says so instead of offering an empty list.
    m_boxes.push(IDOK);
    EXPECT_EQ(VyberDoklRadu(QStringLiteral("WHERE Agenda = 'UO'")), QString());
    // The count stays at the two lists shown before, which proves that the message came in place
    // of a list.
    EXPECT_EQ(m_lists.shown.size(), 2u);
    EXPECT_EQ(m_boxes.texts(), QStringList{QStringLiteral("Agenda nemá žádnou dokladovou řadu.")});

    // The kind changes the caption alone. The columns were written as 02, 01, so the order of the
    // lines comes from the picker's sorting.
    for (const auto &[kind, caption] :
         {std::pair{"H", "Vyberte skupinu"}, {"J", "Vyberte sloupec"}, {"P", "Vyberte sloupec"}}) {
        typ = QLatin1String(kind);
        m_lists.answer = mrOk;
        EXPECT_EQ(VyberSloupec(), QStringLiteral("01")) << kind;
        EXPECT_EQ(m_lists.shown.back().caption, QString::fromUtf8(caption)) << kind;
        EXPECT_EQ(m_lists.shown.back().lines, (QStringList{"01 - Tržby", "02 - Materiál"})) << kind;
    }
}

// Builds the address step by step from one unit, changing its fields between the calls, so each
// check depends on the values left by the previous one.
TEST_F(ReportPreparationTest, AddressLineOfTheUnit) {
    TBoFirma firma(&SystemApp().DbFirma());
    firma.Nazev = QStringLiteral(" Novák ");
    firma.Ulice = QStringLiteral("Dlouhá");
    firma.CisloPopisne = QStringLiteral("12");
    firma.PSC = QStringLiteral("110 00");
    firma.Misto = QStringLiteral("Praha");
    // The fake provider gets a pointer to the local firma, so it has to be reset to null before
    // the test ends. The cast to a reference throws if the provider is not the fake one.
    dynamic_cast<TFakeUnitData &>(SystemApp().Providers().UnitData()).firma = &firma;
    EXPECT_EQ(AdresaFirmyText(), QStringLiteral("Novák, Dlouhá 12, 110 00 Praha"));
    firma.POBox = QStringLiteral("45");
    // With a P.O. box the street part ends in a space before the comma; the expected text keeps it
    // exactly.
    EXPECT_EQ(AdresaFirmyText(), QStringLiteral("Novák, Dlouhá 12 , P.O.Box 45, 110 00 Praha"));
    // Empty parts leave no commas behind.
    firma.Nazev = QStringLiteral("Rodina Nováková");
    firma.Ulice = firma.CisloPopisne = firma.POBox = firma.PSC = firma.Misto = QString();
    EXPECT_EQ(AdresaFirmyText(), QStringLiteral("Rodina Nováková"));
    firma.Misto = QStringLiteral("Brno");
    EXPECT_EQ(AdresaFirmyText(), QStringLiteral("Rodina Nováková, Brno"));
    dynamic_cast<TFakeUnitData &>(SystemApp().Providers().UnitData()).firma = nullptr;
}

class LogoAndLabelsTest : public ReportPreparationTest {
protected:
    // Set in the constructor because GoogleTest runs it before SetUp. The folder ends in the same
    // name that the test gives to the unit's Adresar.
    LogoAndLabelsTest() { unitFolder = QStringLiteral("DATA/Firma"); }
};

// The logo from the unit's file, or none; the labels from the dictionary, general row first.
TEST_F(LogoAndLabelsTest, FillLogoAndLabels) {
    TBoFirma firma(&SystemApp().DbFirma());
    firma.Adresar = QStringLiteral("Firma");
    firma.TypOrganizace = typ;
    dynamic_cast<TFakeUnitData &>(SystemApp().Providers().UnitData()).firma = &firma;
    {
        TTable t;
        t.SetDatabaseName(g->taFields->DatabaseName());
        t.SetTableName(g->taFields->TableName());
        t.Open();
        const QString table = c->taPokladna->TableName();
        // Stredisko has a general row, with empty ProUcto, and one for P: the general one must win
        // over "jiné". Vykon has just the row for P, which is then used. Zakazka has no row, so
        // its label keeps the caption from the template.
        for (const auto &[field, proUcto, label] : {std::tuple{"Stredisko", "", "Středisko nákladů"},
                                                    {"Stredisko", "P", "jiné"},
                                                    {"Vykon", "P", "Činnost"}}) {
            t.Append();
            t.FieldByName(QStringLiteral("TableName"))->SetAsString(table);
            t.FieldByName(QStringLiteral("FieldName"))->SetAsString(QLatin1String(field));
            t.FieldByName(QStringLiteral("ProUcto"))->SetAsString(QLatin1String(proUcto));
            t.FieldByName(QStringLiteral("DisplayLabel"))->SetAsString(QString::fromUtf8(label));
            t.Post();
        }
        // The rows were added through a separate TTable, so the table used by the lookup is
        // refreshed to see them.
        g->taFields->Refresh();
    }
    const QByteArray json = R"({"format": "varnel-sestava", "version": 1, "report": {"Bands": [
        {"Name": "B", "Kind": "Title", "Height": 20, "Elements": [
        {"Class": "Image", "Name": "LogoFirmy"}, {"Class": "Image", "Name": "LogoFirmy2"},
        {"Class": "Label", "Name": "Stredisko", "Caption": "S"}, {"Class": "Label", "Name": "Vykon", "Caption": "V"},
        {"Class": "Label", "Name": "Zakazka", "Caption": "Z"}]}]}})";
    TReportRec definice;
    TReportRun rec(definice);
    // Ties the labels to the dictionary: the rows above were stored under the name of this same
    // table.
    rec.DataSets.push_back({QStringLiteral("taPokladna"), c->taPokladna});

    // The pass without a logo has to come first, because the file saved in the second pass stays
    // in the folder.
    for (const bool logo : {false, true}) {
        SCOPED_TRACE(logo);
        if (logo) {
            QImage picture(8, 6, QImage::Format_RGB32);
            picture.fill(Qt::red);
            ASSERT_TRUE(picture.save(firma.GetLogoFile(), "BMP"));
        }
        // Parsed again for each pass, so that the pictures and captions filled in by the first do
        // not carry over to the second.
        TReportTemplateLoad load = ParseReportTemplate(json, QStringLiteral("t.qr2"));
        ASSERT_EQ(load.status, TReportTemplateStatus::Loaded);
        TReportTemplate &form = *load.report;
        // A 2 by 2 picture is put in beforehand. Without a logo file it must be emptied to 0 by 0,
        // and with one replaced by the 8 by 6 picture, so a picture left untouched fails in both
        // passes.
        form.Find<TReportImage>(QStringLiteral("LogoFirmy2"))->Picture = QImage(2, 2, QImage::Format_RGB32);
        FillLogoAndLabels(rec, form);
        for (const char *name : {"LogoFirmy", "LogoFirmy2"})
            EXPECT_EQ(form.Find<TReportImage>(QLatin1String(name))->Picture.size(),
                      logo ? QSize(8, 6) : QSize(0, 0))
                << name;
        EXPECT_EQ(form.Find<TReportLabel>(QStringLiteral("Stredisko"))->Caption,
                  QStringLiteral("Středisko nákladů"));
        EXPECT_EQ(form.Find<TReportLabel>(QStringLiteral("Vykon"))->Caption, QStringLiteral("Činnost"));
        EXPECT_EQ(form.Find<TReportLabel>(QStringLiteral("Zakazka"))->Caption, QStringLiteral("Z"));
    }
    dynamic_cast<TFakeUnitData &>(SystemApp().Providers().UnitData()).firma = nullptr;
}

} // namespace
