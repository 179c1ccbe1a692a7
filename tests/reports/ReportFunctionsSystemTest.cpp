// The system's report functions as templates call them: case tables of arguments and results,
// the registry's order and descriptions, the UctFy family and the lookups over a unit of module
// L (its folder "DATA/Firma", so that the unit object finds its own account list).

#include "reports/ReportFunctionsSystem.h"
#include "accounting/UzavOpTable.h"
#include "lib/IniFiles.h"
#include "lib/LibReportFunctions.h"
#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Formatting.h"
#include "platform/db/TNumericFields.h"
#include "platform/db/TStringField.h"
#include "platform/report/ReportDataSets.h"
#include "platform/report/ReportExpression.h"
#include "platform/report/ReportFunctions.h"
#include "platform/sql/TQuery.h"
#include "registers/CalcFieldHelpers.h"
#include "registers/RegisterServices.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"
#include "system/PrgParam.h"
#include "tests/registers/DmLFixture.h"

#include <QtCore/QRegularExpression>

#include <cmath>

namespace {

using TArgs = std::vector<TReportValue>;

// The short makers keep the kind of each argument visible in the tables. The kind matters to the
// functions: ZbyvaPlatit takes F(10) but answers I(10) with an error, so the two are not
// interchangeable.
TReportValue I(qint64 value) {
    return TReportValue::Integer(value);
}
TReportValue F(double value) {
    return TReportValue::Float(value);
}
// The source text is read as UTF-8, which keeps the Czech letters of arguments and expected texts
// intact.
TReportValue S(const char *text) {
    return TReportValue::Text(QString::fromUtf8(text));
}
TReportValue B(bool value) {
    return TReportValue::Logical(value);
}

// "kind:value" of a result, floats with up to 15 significant digits.
QString Show(const TReportValue &value) {
    // The kind is part of the text, so an integer 5 and a float 5 do not compare as equal. The
    // error kind leaves the switch for the last return, which gives every path a result.
    switch (value.Kind()) {
    case TReportValueKind::Integer:
        return QStringLiteral("int:") + value.ToText();
    case TReportValueKind::Float:
        // Fifteen digits hide the last binary digits of a double, so a rounded 2.125 shows as 2.13
        // and not as a long tail of decimals.
        return QStringLiteral("float:") + QString::number(value.AsFloat(), 'g', 15);
    case TReportValueKind::Text:
        return QStringLiteral("text:") + value.TextValue();
    case TReportValueKind::Logical:
        return QStringLiteral("bool:") + value.ToText();
    case TReportValueKind::Error:
        break;
    }
    // An error without a message shows as a bare "error:". The tables use that form where a
    // function reports failure but gives no text.
    return QStringLiteral("error:") + value.ErrorText();
}

// This is the least an expression needs to be evaluated outside a report: page 1 and no datasets.
// A function that asks for a dataset through it gets a null resolver.
class TOnePage : public TReportExprEnvironment {
public:
    int PageNumber() const override { return 1; }
    TReportDataResolver *DataSets() const override { return nullptr; }
};

// The expected result is written in the form made by Show. It is a QString and not a plain literal
// because some rows are built at run time, such as today's date or a run of 254 zeros.
struct TCase {
    const char *name;
    TArgs args;
    QString expected;
};

// The fixture puts one known company behind the unit of module L and offers two ways to call a
// function: Call for a single result and Check for a table of them. Tests change the unit, the
// registers or the company record and then call again.
class ReportFunctionsTest : public DmLTest {
protected:
    // The folder is set in the constructor so that it is in place before the SetUp of the base
    // class runs.
    ReportFunctionsTest() { unitFolder = QStringLiteral("DATA/Firma"); }

    void SetUp() override {
        // The base class goes first, since the lines below use the application's databases and
        // providers.
        DmLTest::SetUp();
        // Both registrations run before each test. A name that is already listed is refused, so
        // repeating them adds no second entry and keeps the order.
        RegisterLibReportFunctions();
        RegisterSystemReportFunctions();
        firma = std::make_unique<TBoFirma>(&SystemApp().DbFirma());
        firma->Adresar = QStringLiteral("Firma");
        // The blanks around the name are test data: UctFyNazev has to return them unchanged, while
        // CaptionFirmy has to trim them.
        firma->Nazev = QStringLiteral("  Novák a syn s.r.o. ");
        firma->Ulice = QStringLiteral("Dlouhá");
        firma->CisloPopisne = QStringLiteral("12");
        firma->PSC = QStringLiteral("110 00");
        firma->Misto = QStringLiteral("Praha");
        firma->ICO = QStringLiteral("12345678");
        // This account must not appear in any result. UctFyBaUcet is expected to take the account
        // from the unit's own list, so 999999 would show that the record was read instead.
        firma->BaUcet = QStringLiteral("999999");
        firma->SitovaData = true;
        firma->PlatDPH = false;
        // The fraction .75 is 18:00, so a function that cut the value to a whole day would be
        // noticed.
        firma->KdyPouziti = TDateTime(45300.75);
        firma->DatumOtevUcetKnih = TDateTime::encodeDate(2024, 1, 1);
        // The provider gets a raw pointer while the fixture keeps the ownership, so a later change
        // of the record is seen by the next call. The cast is to a reference and throws if another
        // kind of provider is installed.
        dynamic_cast<TFakeUnitData &>(SystemApp().Providers().UnitData()).firma = firma.get();
        // The unit's own accounts are read from its folder, as the registers read them.
        RegisterFakeCompanySettings().hlavniUcet = [](const QString &folder, TBankovniUcet &ucet) {
            return HlavniUcetVeSlozce(folder, ucet);
        };
    }

    // The function is called directly, without the expression parser, so an exception it raises
    // reaches the test. An unknown name becomes a test failure with a default value in place of a
    // null dereference, and the rest of the table still runs.
    static TReportValue Call(const QString &name, const TArgs &args, TReportDataResolver *data = nullptr) {
        const TReportFunctionInfo *info = ReportFunctionLibrary().Find(name);
        if (!info) {
            ADD_FAILURE() << "no function " << name.toStdString();
            return {};
        }
        return info->function->Calculate(args, TReportFunctionContext{data, 1});
    }

    // Every row is evaluated even after one has failed. The message rebuilds the call with the
    // kinds of its arguments, such as ZbyvaPlatit(float:100,int:10,...), because the kind is often
    // what decides the result.
    void Check(std::initializer_list<TCase> cases, TReportDataResolver *data = nullptr) {
        for (const TCase &c : cases) {
            QStringList args;
            for (const TReportValue &arg : c.args)
                args << Show(arg);
            EXPECT_EQ(Show(Call(QString::fromUtf8(c.name), c.args, data)), c.expected)
                << c.name << "(" << args.join(u',').toStdString() << ")";
        }
    }

    // A row written as stored data (past the rules of the module's table), then shown there.
    static void Append(TTable *table, const QVariantMap &values) {
        // A second table object is opened on the same file, so handlers attached to the module's
        // table do not run for this row. The map is sorted by key, hence the fields are set in the
        // alphabetical order of their names and not in the order written at the call.
        TTable file;
        file.SetDatabaseName(table->DatabaseName());
        file.SetTableName(table->TableName());
        file.Open();
        file.Append();
        for (auto it = values.begin(); it != values.end(); ++it)
            file.FieldByName(it.key())->SetAsVariant(it.value());
        file.Post();
        file.Close();
        // An open table has to be refreshed to see a row written through another object. A closed
        // one is left closed.
        if (table->Active())
            table->Refresh();
    }

    // It owns the company record whose raw pointer was given to the unit data provider in SetUp.
    std::unique_ptr<TBoFirma> firma;
};

} // namespace

// Amounts, rounding, texts and dates: the result or the error of each call.
TEST_F(ReportFunctionsTest, GeneralFunctionsByCases) {
    // This test writes no Reports.ini, so the two INI functions answer with today's date and the
    // current year. Their expected texts are therefore made at run time, the date with the same
    // d.m.yyyy pattern.
    const QString today = FormatDateTime(QStringLiteral("d.m.yyyy"), TDateTime::today());
    // CalcPenale: 10 days of 1000 at 0.1 % a day give 10, and reversed dates give 0.
    // CalcJizdyNahrady: 100 * 4.5 + 100 + 50 + 10 = 610. PADLEFTSTR adds the whole filler until
    // the length is reached, so "5" to 4 with "ab" goes "ab5", "abab5"; a length of 300 stops at
    // 255 characters. The rounding order is a power of ten: -2 keeps two decimals, 1 rounds to
    // tens, so RoundUpEx makes 10 of 3. It rounds away from zero, -2.341 to -2.35. Day 45351 is
    // 29.2.2024.
    Check({
        {"CastkaSlovy", {I(0)}, "text:nula"},
        {"CastkaSlovy", {I(-5)}, "text:minus pět"},
        {"CastkaSlovy", {F(21.9)}, "text:dvacetjedna"},
        {"CastkaSlovy", {I(3000000000)}, "text:3000000000"},
        {"CastkaSlovy", {B(true)}, "text:True"},
        {"CastkaSlovy", {S("12")}, "error:Chybný datový typ ve funkci CastkaSlovy"},
        {"CastkaSlovy", {}, "error:Chybný datový typ ve funkci CastkaSlovy"},
        {"CastkaSlovem", {I(1234)}, "text:jedentisícdvěstětřicetčtyři"},
        {"CastkaSlovem", {I(-5)}, "text:minuspět"},
        {"CastkaSlovem", {B(false)}, "error:Chybný datový typ ve funkci CastkaSlovem"},
        {"ZbyvaPlatit", {F(100), F(10), F(20), F(30)}, "float:40"},
        {"ZbyvaPlatit", {F(100), I(10), F(20), F(30)}, "error:"},
        {"VysledovkaRentabilita", {F(150), F(0)}, "float:0"},
        {"VysledovkaRentabilita", {F(150), F(100)}, "float:50"},
        {"CalcPenale", {S("1.1.2024"), S("11.1.2024"), F(1000), F(0.1)}, "float:10"},
        {"CalcPenale", {S("1.1.2024"), S("11.1.2024"), F(1000), F(1.0)}, "float:100"},
        {"CalcPenale", {S("11.1.2024"), S("1.1.2024"), F(1000), F(1.0)}, "float:0"},
        {"CalcPenale", {S("x"), S("11.1.2024"), F(1000), F(1.0)}, "float:0"},
        {"CalcPenale", {S(""), S("11.1.2024"), F(1000), F(1.0)}, "float:0"},
        {"CalcPenale", {S("1.1.2024"), S("11.1.2024"), I(1000), F(1.0)}, "error:"},
        {"CalcJizdyNahrady", {B(false), I(100), F(4.5), F(100), F(50), F(10)}, "float:610"},
        {"CalcJizdyNahrady", {B(true), I(100), F(4.5), F(100), F(50), F(10)}, "float:0"},
        {"CalcJizdyNahrady", {B(false), F(100), F(4.5), F(100), F(50), F(10)}, "error:"},
        {"CalcFullBaUcet", {S("19-123"), S("0100")}, "text:19-123/0100"},
        {"CalcFullBaUcet", {S("19-123"), S("")}, "text:19-123"},
        {"PSC6", {S("12")}, "text:12 "},
        {"PSC6", {S("11000")}, "text:110 00"},
        {"BoolToDisplayStr", {B(true)}, "text:ano"},
        {"BoolToDisplayStr", {S("ano")}, "error:"},
        {"PADLEFTSTR", {S("5"), I(3), S("0")}, "text:005"},
        {"PADLEFTSTR", {I(5), I(3), S("0")}, "text:005"},
        {"PADLEFTSTR", {S("5"), I(4), S("ab")}, "text:abab5"},
        {"PADLEFTSTR", {S("5"), I(3), S("")}, "text:5"},
        {"PADLEFTSTR", {B(true), I(2), S("x")}, "text:xx"},
        {"PADLEFTSTR", {S("5"), I(300), S("0")}, "text:" + QString(254, u'0') + u'5'},
        {"PADLEFTSTR", {S("5"), F(3), S("0")}, "error:"},
        {"VlozMezery", {S("ab"), I(2)}, "text:a  b  "},
        {"VlozMezery", {S("ab")}, "text:a b "},
        {"VlozMezery", {I(12)}, "text:1 2 "},
        {"VlozMezery", {B(true), I(3)}, "text:True"},
        {"VlozMezery", {S("ab"), F(2)}, "error:Chybný datový typ ve funkci VlozMezery"},
        {"Storno", {B(true), F(5)}, "text:Stornováno"},
        {"Storno", {B(false), F(5.5)}, "float:5.5"},
        {"EncodeDate", {I(2024), I(13), I(1)}, "error:"},
        {"EncodeDate", {I(2024), I(2), I(29)}, "float:45351"},
        {"EncodeDate", {I(2024), F(2), I(29)}, "error:"},
        {"DateTimeToDate", {S("0.0.0000")}, "float:0"},
        {"DateTimeToDate", {F(45351.75)}, "float:45351"},
        {"DateTimeToDate", {S("29.2.2024")}, "float:45351"},
        {"DateTimeToDate", {S("x")}, "error:"},
        {"DateTimeToDate", {B(true)}, "error:"},
        {"AddDays", {S("29.2.2024"), I(1)}, "text:1.3.2024"},
        {"AddDays", {F(45351), I(-29)}, "text:31.1.2024"},
        {"LongMonthNames", {I(1)}, "text:leden"},
        {"LongMonthNames", {I(13)}, "error:"},
        {"LongMonthNames", {F(1)}, "error:"},
        {"PrvniOrDruhy", {S(""), S("b")}, "text:b"},
        {"PrvniOrDruhy", {S("a"), S("b")}, "text:a"},
        {"NormBaUcet", {S("19-12345")}, "text:0000190000012345"},
        {"RoundAriEx", {F(2.125), I(-2)}, "float:2.13"},
        {"RoundAriEx", {F(-2.125), I(-2)}, "float:-2.13"},
        {"RoundAriEx", {I(2), I(-2)}, "error:Chybný datový typ ve funkci ROUNDARIEX"},
        {"RoundUpEx", {F(-2.341), I(-2)}, "float:-2.35"},
        {"RoundUpEx", {I(3), I(1)}, "float:10"},
        {"RoundUpEx", {F(2.5), F(1)}, "error:Chybný datový typ ve funkci ROUNDUPEX"},
        {"RemoveJmeno", {S("Ing.Jan Novák, CSc.")}, "text:Jan"},
        {"RemovePrijmeni", {S("Ing.Jan Novák, CSc.")}, "text:Novák"},
        {"RemoveTitul", {S("Ing.Jan Novák, CSc.")}, "text:Ing."},
        {"RemoveHodnost", {S("Ing.Jan Novák, CSc.")}, "text:CSc."},
        {"UDZnamPredv", {S("N")}, "float:-1"},
        {"UDZnamPredv", {S("V")}, "float:1"},
        {"UDZnamOb", {S("V")}, "float:-1"},
        {"UDZnamOb", {S("p")}, "float:1"},
        {"TypUctuRVZ", {S("")}, "text:Z"},
        {"TypUctuRVZ", {S("Pasiva")}, "text:R"},
        {"TypUctuRVZ", {S("N")}, "text:V"},
        {"NazevTypuUzavOp", {S("Z")}, "text:Položky upravující základ daně"},
        {"NazevTypuUzavOp", {S("Q")}, "text:"},
        {"NazevTypuUctu", {S("r")}, "text:Ostatní účty"},
        {"NazevTypuUctu", {S("R")}, "text:Rozvahové účty"},
        {"RozvrhNazevTypuUctu", {S("V")}, "text:Výnosy"},
        {"NazevTypuSloupce", {S("OV")}, "text:Ostatní výdaje"},
        {"NazevTypuSloupce", {S("O")}, "text:"},
        {"IsInteger", {S("12")}, "bool:True"},
        {"IsInteger", {S("1,5")}, "bool:False"},
        {"DateSeparator", {}, "text:."},
        {"DatumOdFromINI", {}, "text:" + today},
        {"RokFromINI", {I(1)}, "text:" + QString::number(QDate::currentDate().year())},
    });
    // An order outside -20 .. 20 stops the evaluation; through an expression the error keeps its
    // text.
    EXPECT_THROW(Call(QStringLiteral("RoundAriEx"), {F(1.5), I(21)}), ERangeError);
    // An unreadable date raises an exception in AddDays, while DateTimeToDate answers the same
    // text "x" with an error value. Callers of the function objects have to expect both.
    EXPECT_THROW(Call(QStringLiteral("AddDays"), {S("x"), I(1)}), EConvertError);
    const TOnePage page;
    // The same call through the parser does not throw: evaluation catches the exception and turns
    // it into an error value that carries its message.
    EXPECT_EQ(Show(TReportExpression::Parse(QStringLiteral("RoundAriEx(1.5, 21)")).Evaluate(page)),
              QStringLiteral("error:RoundEx, chybná hodnota Order"));
    // A failure of RoundUpEx is only an error value.
    EXPECT_EQ(Show(Call(QStringLiteral("RoundUpEx"), {F(1.5), I(21)})), QStringLiteral("error:"));
}

// The closing operations' and the journal columns' types are one list each: the field's pick
// list, the record's calculated name and the reports' function name every code alike, and no
// code outside it.
TEST_F(ReportFunctionsTest, CodeNamesAgreeInEveryUser) {
    l->FirmaChanged();
    // Each row ties three users of one code list together: the field whose pick list is asked for,
    // the C++ function behind the calculated name, and the function registered for the reports.
    // The codes stand in the order of the pick list.
    const struct {
        const char *field;
        QString (*calculated)(const QString &);
        const char *function;
        QStringList codes;
    } cases[] = {
        {"TypUzavOp", TTabulkaUzavOp::NazevTypuUzavOp, "NazevTypuUzavOp", {"P", "H", "N", "V", "Z"}},
        {"Typ", NazevTypuSloupce, "NazevTypuSloupce", {"P", "V", "OP", "OV", "X"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        // The field belongs to no table and has just a name and a size, so the pick list cannot
        // depend on a current record. Two characters hold the longest codes, such as "OP".
        TStringField field;
        field.SetFieldName(QLatin1String(c.field));
        field.SetSize(2);
        QStringList list;
        int index = -1;
        // The assertion ends the test if the field has no pick list. An empty list would otherwise
        // skip the inner loop and its comparisons.
        ASSERT_TRUE(l->SeznamHodnot(&field, list, index));
        QStringList codes;
        for (const QString &entry : list) {
            // An entry reads "code ... name". The code is trimmed of padding, and the name is
            // everything after the first separator, so a further separator inside the name would
            // stay in it.
            const QString code = entry.section(QStringLiteral(" ... "), 0, 0).trimmed();
            const QString name = entry.section(QStringLiteral(" ... "), 1);
            codes << code;
            // An unknown code also gives an empty name, so without this check an empty entry would
            // agree with two failed lookups.
            EXPECT_FALSE(name.isEmpty()) << entry.toStdString();
            EXPECT_EQ(c.calculated(code), name) << entry.toStdString();
            EXPECT_EQ(Show(Call(QLatin1String(c.function), {TReportValue::Text(code)})),
                      QStringLiteral("text:") + name);
        }
        // The comparison includes the order, so a code that is added, lost or moved in the pick
        // list has to be changed here too.
        EXPECT_EQ(codes, c.codes);
        // "Q" is in neither list. Both the C++ function and the report function have to answer it
        // with an empty text and not with an error.
        EXPECT_EQ(c.calculated(QStringLiteral("Q")), QString());
        EXPECT_EQ(Show(Call(QLatin1String(c.function), {S("Q")})), QStringLiteral("text:"));
    }
}

// A penalty counted up to now has a fraction of a day.
TEST_F(ReportFunctionsTest, PenaltyUpToNowCountsTheFraction) {
    const TDateTime now = TDateTime::now();
    // The due date is ten whole days before today, without a time of day, so any fraction in the
    // result comes from the current time.
    const QString due = FormatDateTime(QStringLiteral("d.m.yyyy"), TDateTime(now.datePart() - 10));
    // An empty second date means up to now. One per cent of 1000 is 10 a day, so at noon 10.5 days
    // give 105.
    const TReportValue value =
        Call(QStringLiteral("CalcPenale"), {TReportValue::Text(due), S(""), F(1000), F(1.0)});
    ASSERT_EQ(value.Kind(), TReportValueKind::Float);
    const double days = double(now) - double(now.datePart()) + 10;
    // The function reads the clock after the test did. The tolerance of 0.5 equals 0.05 of a day,
    // or 72 minutes, which covers that gap; at noon a result cut to whole days would be 100 and
    // miss 105.
    EXPECT_NEAR(value.AsFloat(), 10 * days, 0.5);
    // The ten full days are the lower bound at any time of day, including just after midnight.
    EXPECT_GE(value.AsFloat(), 100.0);
}

// The settings files: the date question's "Reports.ini" in the root, the user's settings file
// and the run's report settings.
TEST_F(ReportFunctionsTest, SettingsFilesAndTheUser) {
    // The year in the file differs from the year of the date, so the expected 2021 shows that
    // RokFromINI reads its own key and does not derive the year from DatumOd.
    Write(QStringLiteral("Reports.ini"), "[AskDate]\r\nDatumOd=5.3.2023\r\nRok=2021\r\n");
    auto user = std::make_unique<TBoUser>(&SystemApp().DbUser());
    user->SetDisplayName(QStringLiteral("Jiří Novák"));
    // The application takes over the user object, so from here on it is reached through SystemApp
    // and the local pointer is empty.
    SystemApp().SetBoUser(std::move(user));
    {
        // The user must be set before this line, as the file name comes from it. UpdateFile writes
        // the entry to disk and the block ends the object, so IniString below reads the stored
        // file.
        TExIniFile ini(SystemApp().BoUser().GetIniFileName());
        ini.WriteString(QStringLiteral("Obalky"), QStringLiteral("Nadpis"), QStringLiteral("Vážený pan"));
        ini.UpdateFile();
    }
    // The paths and the version are taken from the same sources the functions should use, so these
    // rows test the wiring and not the values.
    Check({
        {"DatumOdFromINI", {}, "text:5.3.2023"},
        {"RokFromINI", {}, "text:2021"},
        {"Uzivatel", {}, "text:Jiří Novák"},
        {"VarnelUsrIni", {}, "text:" + SystemApp().BoUser().GetIniFileName()},
        {"ReportIni", {}, "text:" + GetSestavyIniFile()},
        {"VerzeProgramu", {}, "text:" + TBoPrgParam::GetVersion3()},
    });
    // The row above compares the version with itself, so its shape is tested apart: three groups
    // of digits with dots between them.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                    .match(TBoPrgParam::GetVersion3())
                    .hasMatch());
    const TOnePage page;
    // A function without arguments is written without parentheses and its result feeds IniString,
    // so this also tests that calls can be nested.
    EXPECT_EQ(Show(TReportExpression::Parse(QStringLiteral("IniString(VarnelUsrIni, 'Obalky', 'Nadpis')"))
                       .Evaluate(page)),
              QStringLiteral("text:Vážený pan"));
    // The same section and key in the other file give an empty text, which shows that the two
    // settings files are not the same one and that a missing key is no error.
    EXPECT_EQ(Show(TReportExpression::Parse(QStringLiteral("IniString(ReportIni, 'Obalky', 'Nadpis')"))
                       .Evaluate(page)),
              QStringLiteral("text:"));
}

// The registry lists the functions in the order of their tables, with their descriptions,
// argument lists and vendor; a name listed already keeps its first registration.
TEST_F(ReportFunctionsTest, RegistryOrderAndDescriptions) {
    // The order of this list is the expected order in the registry, so a new function has to be
    // inserted at its place in the table and not just appended here.
    const QStringList general = {"CalcPenale",
                                 "ZbyvaPlatit",
                                 "VysledovkaRentabilita",
                                 "CalcJizdyNahrady",
                                 "CalcFullBaUcet",
                                 "PSC6",
                                 "BoolToDisplayStr",
                                 "DatumOdFromINI",
                                 "RokFromINI",
                                 "EncodeDate",
                                 "DateTimeToDate",
                                 "NazevTridy",
                                 "TypUctuRVZ",
                                 "LongMonthNames",
                                 "PrvniOrDruhy",
                                 "NormBaUcet",
                                 "CastkaSlovy",
                                 "CastkaSlovem",
                                 "VlozMezery",
                                 "PADLEFTSTR",
                                 "Storno",
                                 "AddDays",
                                 "RemoveJmeno",
                                 "RemovePrijmeni",
                                 "RemoveTitul",
                                 "RemoveHodnost",
                                 "OznDPH",
                                 "OznDPHz",
                                 "OznDPHs",
                                 "OznDPH0",
                                 "UDZnamPredv",
                                 "UDZnamOb",
                                 "NazevTypuUzavOp",
                                 "NazevTypuUctu",
                                 "RozvrhNazevTypuUctu",
                                 "FloatAsString",
                                 "IsInteger",
                                 "DateSeparator",
                                 "RoundAriEx",
                                 "RoundUpEx",
                                 "IsJednoduche",
                                 "IsDomaci",
                                 "IsPodvojne",
                                 "CapSloupec",
                                 "CapStredisko",
                                 "CapVykon",
                                 "CapZakazka",
                                 "NazevTypuSloupce",
                                 "MistoBanky",
                                 "VerzeProgramu",
                                 "Uzivatel",
                                 "VarnelUsrIni",
                                 "ReportIni",
                                 "CaptionFirmy",
                                 "NazevFirmy",
                                 "GetAdresyTelefon",
                                 "GetAdresyMobil",
                                 "GetAdresyFax",
                                 "GetAdresyBaUcet",
                                 "GetAdresyKodBanky",
                                 "GetSloupceNazev"};
    // The family follows the general functions in the registry. The test of the open unit relies
    // on the same 40 members.
    const QStringList uctFy = {"UctFyNazev",
                               "UctFyAdresar",
                               "UctFySitovaData",
                               "UctFyKdyPouziti",
                               "UctFyKdyZaloha",
                               "UctFyTypOrganizace",
                               "UctFyDatumOtevUcetKnih",
                               "UctFyObchJmeno",
                               "UctFyDodatekObJmena",
                               "UctFyOddeleni",
                               "UctFyJmeno",
                               "UctFyPrijmeni",
                               "UctFyRodnePrijmeni",
                               "UctFyTitul",
                               "UctFyRodneCislo",
                               "UctFyCisloOP",
                               "UctFyStatniPrislusnost",
                               "UctFyUlice",
                               "UctFyCisloPopisne",
                               "UctFyPOBox",
                               "UctFyPSC",
                               "UctFyMisto",
                               "UctFyOkres",
                               "UctFyStat",
                               "UctFyICO",
                               "UctFyDIC",
                               "UctFyTelefon",
                               "UctFyFax",
                               "UctFyMobil",
                               "UctFyEmail",
                               "UctFyWWW",
                               "UctFyKodBanky",
                               "UctFyBaUcet",
                               "UctFySpecSym",
                               "UctFyMistoBaUctu",
                               "UctFyNazevBaUctu",
                               "UctFyPlatDPH",
                               "UctFyCtvrtletniPlatceDPH",
                               "UctFyPravnickaOsoba",
                               "UctFyPoznamka"};
    QStringList listed;
    // Names from neither list, such as IsEmpty from the library's own registration, are left out
    // of the order check. They still go through the vendor and group checks below.
    for (const TReportFunctionInfo &info : ReportFunctionLibrary().Functions()) {
        if (general.contains(info.name) || uctFy.contains(info.name))
            listed << info.name;
        EXPECT_EQ(info.vendor, QStringLiteral("Brinoth software")) << info.name.toStdString();
        // The conditional binds more loosely than the ||, so both name tests together choose the
        // group: 4 for the emptiness functions, 7 for the others.
        EXPECT_EQ(info.Group(), info.name.startsWith(u"IsEmpty") || info.name == u"IsNotEmpty" ? 4 : 7)
            << info.name.toStdString();
    }
    // One comparison covers three things: no listed name is missing, none appears twice, and the
    // order is that of the tables.
    EXPECT_EQ(listed, general + uctFy);

    // The argument list starts with the group number, followed by one letter per argument: "7SSNN"
    // is group 7 with two texts and two numbers, B is a logical value and D a date. The
    // description is split at its first bar into pattern and help; the help of CalcJizdyNahrady
    // keeps a later bar.
    const struct {
        const char *name, *pattern, *help, *arguments;
    } described[] = {
        {"CalcPenale", "CalcPenale(<Splatnost>,<Uhrazeno>,<Částka>,<Penále%>)", "Výpočet penále", "7SSNN"},
        {"CalcJizdyNahrady", "CalcNahrady(<Soukromě>,<Vzdálenost>,<Náhr.km>,",
         "<Náklady PHM>,<Stravné>,<Náklady>)|Vypočte celkové náhrady", "7BNNNNN"},
        {"Storno", "Storno(<B>,<N>)", "Stornovanému dokladu přiřadí text \"Stornováno\"", "7BN"},
        {"MistoBanky", "(<Ucet>,<Kod banky>)", "Vrací místo (sídlo) banky z účtů vlastní firmy", "7SS"},
        {"NazevTridy", "NazevTridy(<S>)", "Vrací název třídy účtů", "7S"},
        {"AddDays", "AddDays(<Datum>,<Poc.dnů>)", "Zvýší Datum o počet dnů", "7DN"},
        {"PADLEFTSTR", "PADLEFTSTR(<T>,<Len>,<S>)", "Fills up the string T to Len characters S.", "7SNS"},
        {"OznDPH", "OznDPH(<D>,<Z>)", "Vrací označení podle datumu <D> a zkratky <Z> ", "7SS"},
        {"IsEmpty", "IsEmpty('tabulka')", "Vrací TRUE pokud je 'tabulka' prazdná", "4S"},
        {"UctFyICO", "UctFyICO", "IČO účtované firmy", "7"},
        {"UctFyBaUcet", "UctFyBaUcet", "Bankovní účet účtované firmy", "7"},
    };
    for (const auto &d : described) {
        const TReportFunctionInfo *info = ReportFunctionLibrary().Find(QString::fromUtf8(d.name));
        // The entry is asserted before it is used, as Find returns a null pointer for an unknown
        // name.
        ASSERT_TRUE(info) << d.name;
        EXPECT_EQ(info->CallPattern(), QString::fromUtf8(d.pattern)) << d.name;
        EXPECT_EQ(info->Help(), QString::fromUtf8(d.help)) << d.name;
        EXPECT_EQ(info->argumentList, QString::fromUtf8(d.arguments)) << d.name;
    }
    EXPECT_EQ(ReportFunctionGroupName(7), QStringLiteral("Funkce programu"));
    EXPECT_EQ(ReportFunctionGroupName(4), QStringLiteral("Data sestavy"));

    // A second CastkaSlovy, and the tables registered again, leave the first entries.
    struct TJine : TReportFunction {
        // The answer differs from the real one on purpose of the last check: had this function
        // replaced the first entry, CastkaSlovy(1) would give "jiná" and not "jedna".
        TReportValue Calculate(const TArgs &, const TReportFunctionContext &) const override {
            return TReportValue::Text(QStringLiteral("jiná"));
        }
    };
    // The count is taken after SetUp has filled the registry, so neither the second CastkaSlovy
    // nor the repeated registration may change it.
    const std::size_t count = ReportFunctionLibrary().Functions().size();
    // A refused registration is reported by the return value and not by an exception.
    EXPECT_FALSE(RegisterReportFunction(std::make_unique<TJine>(), QStringLiteral("CastkaSlovy"),
                                        QStringLiteral("CastkaSlovy|jiná"), QStringLiteral("7N")));
    RegisterSystemReportFunctions();
    EXPECT_EQ(ReportFunctionLibrary().Functions().size(), count);
    Check({{"CastkaSlovy", {I(1)}, "text:jedna"}});
}

// Every UctFy member without an open unit says so, whatever its kind; with a unit each gives
// the unit's value, the bank account from the unit's own account list.
TEST_F(ReportFunctionsTest, UctFyFamilyOfTheOpenUnit) {
    // The flag is looked at when a function is called, so one test can go through both states
    // without a new SetUp.
    unitOpen = false;
    int members = 0;
    for (const TReportFunctionInfo &info : ReportFunctionLibrary().Functions())
        if (info.name.startsWith(u"UctFy")) {
            ++members;
            // The answer is a text even for members that give a logical value or a number when a
            // unit is open, so a template must not rely on the kind alone.
            EXPECT_EQ(Show(Call(info.name, {})), QStringLiteral("text:Firma není aktivní"))
                << info.name.toStdString();
        }
    // The loop would also pass if it met no member at all, so the number of visited ones is
    // tested.
    EXPECT_EQ(members, 40);

    unitOpen = true;
    // The account that is not the main one is stored first. With 999999 in the company record
    // there are three candidates, and the expected 2400123456 shows that the Hlavni flag decides,
    // not the order of the rows.
    Append(l->taFirmaUct,
           {{"NazevUctu", "VED"}, {"BaUcet", "111111"}, {"KodBanky", "0100"}, {"Hlavni", false}});
    Append(l->taFirmaUct, {{"NazevUctu", "HL"},
                           {"BaUcet", "2400123456"},
                           {"KodBanky", "2010"},
                           {"Hlavni", true},
                           {"Misto", "Brno"}});
    // The results keep their own kinds: flags stay logical, KdyPouziti is a number with its time
    // of day, and DatumOtevUcetKnih is a formatted text. The DIC was not set and gives an empty
    // text, not an error.
    Check({
        {"UctFyICO", {}, "text:12345678"},
        {"UctFyNazev", {}, "text:  Novák a syn s.r.o. "},
        {"UctFySitovaData", {}, "bool:True"},
        {"UctFyPlatDPH", {}, "bool:False"},
        {"UctFyKdyPouziti", {}, "float:45300.75"},
        {"UctFyDatumOtevUcetKnih", {}, "text:1.1.2024"},
        {"UctFyBaUcet", {}, "text:2400123456"},
        {"UctFyDIC", {}, "text:"},
    });
}

// The kind of the open unit: the book-keeping tests and the captions of the household.
TEST_F(ReportFunctionsTest, CaptionsByTheKindOfTheUnit) {
    // The last row repeats kind "H" with the unit closed. The household captions must then be
    // empty, which shows that an open unit is tested before its kind.
    const struct {
        bool open;
        const char *typ;
        QString jednoduche, domaci, podvojne, sloupec, stredisko, vykon, zakazka;
    } cases[] = {
        {true, "H", "bool:False", "bool:True", "bool:False", "text:Skupina", "text:Místo", "text:Činnost",
         "text:Osoba"},
        {true, "J", "bool:True", "bool:False", "bool:False", "text:Sloupec", "text:Středisko", "text:Výkon",
         "text:Zakázka"},
        {true, "P", "bool:False", "bool:False", "bool:True", "text:Sloupec", "text:Středisko", "text:Výkon",
         "text:Zakázka"},
        {false, "H", "bool:False", "bool:False", "bool:False", "text:", "text:", "text:", "text:"},
    };
    for (const auto &c : cases) {
        // Both values are changed between the rows without opening a unit again, so the functions
        // have to ask for them at each call and must not keep an earlier answer.
        unitOpen = c.open;
        typ = QString::fromLatin1(c.typ);
        Check({
            {"IsJednoduche", {}, c.jednoduche},
            {"IsDomaci", {}, c.domaci},
            {"IsPodvojne", {}, c.podvojne},
            {"CapSloupec", {}, c.sloupec},
            {"CapStredisko", {}, c.stredisko},
            {"CapVykon", {}, c.vykon},
            {"CapZakazka", {}, c.zakazka},
        });
    }
    // The captions take no argument at all.
    Check({{"CapSloupec", {I(1)}, "error:"}, {"IsDomaci", {I(1)}, "bool:False"}});
}

// Names and captions from the unit's registers and the VAT rates of the global data; nothing
// found gives an empty text.
TEST_F(ReportFunctionsTest, LookupsInTheRegisters) {
    // The class, account, address and column rows below have one match each, so a lookup with
    // another key has to come back empty.
    Append(l->taTridy, {{"Trida", "5"}, {"Nazev", "Náklady"}, {"TypUctu", "N"}});
    Append(l->taFirmaUct, {{"NazevUctu", "HL"},
                           {"BaUcet", "2400123456"},
                           {"KodBanky", "2010"},
                           {"Hlavni", true},
                           {"Misto", "Brno"}});
    Append(l->taAdresy, {{"Firma", "ABC"},
                         {"Nazev", "Abeceda s.r.o."},
                         {"Telefon", "222 333 444"},
                         {"Mobil", "777 888 999"},
                         {"Fax", "222 333 445"},
                         {"BaUcet", "19-123457"},
                         {"KodBanky", "0800"}});
    Append(l->taSloupce, {{"Sloupec", "18"}, {"Nazev", "Provoz auta"}, {"Typ", "V"}});
    // The global tables are opened before the row is added, because Append refreshes just a table
    // that is already active.
    g->OpenDatasets();
    // The row is valid from 1.1.2013: a document of 1.6.2020 finds it, one of 1.6.2012 comes
    // before it and gets an empty text. The abbreviation picks the label, "sn" leading to S15 and
    // "0" to N0.
    Append(g->taDph, {{"DatumOd", QDate(2013, 1, 1)},
                      {"SazbaDPHz", 21.0},
                      {"SazbaDPHs", 15.0},
                      {"OznDPHz", "Z21"},
                      {"OznDPHs", "S15"},
                      {"OznDPH0", "N0"},
                      {"ZkrDPHz", "zd"},
                      {"ZkrDPHs", "sn"},
                      {"ZkrDPH0", "0"}});
    // MistoBanky needs both the account and the bank code to match. The abbreviation in OznDPH is
    // compared with its letter case, so "SN" finds nothing. An empty date gives an empty text, but
    // a text that is no date, such as "červen", is an error.
    Check({
        {"NazevTridy", {S("5")}, "text:Náklady"},
        {"NazevTridy", {S("9")}, "text:"},
        {"MistoBanky", {S("2400123456"), S("2010")}, "text:Brno"},
        {"MistoBanky", {S("2400123456"), S("0100")}, "text:"},
        {"NazevFirmy", {S("ABC")}, "text:Abeceda s.r.o."},
        {"NazevFirmy", {S("XYZ")}, "text:"},
        {"GetAdresyTelefon", {S("ABC")}, "text:222 333 444"},
        {"GetAdresyMobil", {S("ABC")}, "text:777 888 999"},
        {"GetAdresyFax", {S("ABC")}, "text:222 333 445"},
        {"GetAdresyBaUcet", {S("ABC")}, "text:19-123457"},
        {"GetAdresyKodBanky", {S("ABC")}, "text:0800"},
        {"GetSloupceNazev", {S("18")}, "text:Provoz auta"},
        {"CaptionFirmy", {}, "text:Novák a syn s.r.o., Dlouhá 12, 110 00 Praha"},
        {"OznDPH", {S("1.6.2020"), S("sn")}, "text:S15"},
        {"OznDPH", {S("1.6.2020"), S("0")}, "text:N0"},
        {"OznDPH", {S("1.6.2020"), S("SN")}, "text:"},
        {"OznDPH", {S(""), S("sn")}, "text:"},
        {"OznDPH", {S("1.6.2012"), S("sn")}, "text:"},
        {"OznDPH", {S("červen"), S("sn")}, "error:"},
        {"OznDPHz", {S("1.6.2020")}, "text:Z21"},
        {"OznDPHs", {S("1.6.2020")}, "text:S15"},
        {"OznDPH0", {S("")}, "text:"},
    });
    // The provider points to this very record, so the change shows in the next call. The expected
    // caption is exact to the blank, including the one between the house number and the comma that
    // comes with the P.O. box.
    firma->POBox = QStringLiteral("52");
    Check({{"CaptionFirmy", {}, "text:Novák a syn s.r.o., Dlouhá 12 , P.O.Box 52, 110 00 Praha"}});
}

// The datasets of the report: the display text of a field, and whether a table or query is
// empty; an unknown name is an error.
TEST_F(ReportFunctionsTest, DatasetsOfTheReport) {
    Append(l->taSloupce, {{"Sloupec", "18"}, {"Nazev", "Provoz auta"}, {"Typ", "V"}, {"Obrat", 1234.5}});
    l->taSloupce->Refresh();
    // FloatAsString reads the record the table stands on, so the cursor has to be on column 18
    // before the call.
    ASSERT_TRUE(l->taSloupce->Locate(QStringLiteral("Sloupec"), QStringLiteral("18")));
    // The format asks for grouped thousands and two decimals, so 1234.5 becomes 1 234,50 with a
    // no-break space as the separator. The cast is not checked at run time and relies on Obrat
    // being a float field.
    static_cast<TFloatField *>(l->taSloupce->FieldByName(QStringLiteral("Obrat")))
        ->SetDisplayFormat(QStringLiteral(",0.00"));
    // No row has the column '99', so the query is open and valid but empty, which is a different
    // case from an unknown dataset name.
    TQuery prazdny;
    prazdny.SetDatabaseName(l->taSloupce->DatabaseName());
    prazdny.SQL().Add(QStringLiteral("SELECT * FROM LSLOUPCE WHERE Sloupec = '99'"));
    prazdny.Open();
    // The resolver is given pointers to datasets it did not create. It is declared after the query
    // and so is destroyed before it.
    TReportDataSets data;
    // Templates find a dataset by the name given here.
    data.Add(l->taSloupce, QStringLiteral("taSloupce"));
    data.Add(&prazdny, QStringLiteral("qPrazdny"));
    // An unknown field and an unknown dataset are both errors. IsEmpty does not treat a missing
    // name as empty, so a mistyped name in a template does not pass for a report without data.
    Check(
        {
            {"FloatAsString", {S("taSloupce"), S("Obrat")}, QStringLiteral("text:1\u00A0234,50")},
            {"FloatAsString", {S("taSloupce"), S("Neni")}, "error:"},
            {"FloatAsString", {S("taNeni"), S("Obrat")}, "error:"},
            {"IsEmpty", {S("qPrazdny")}, "bool:True"},
            {"IsNotEmpty", {S("qPrazdny")}, "bool:False"},
            {"IsEmpty", {S("taSloupce")}, "bool:False"},
            {"IsEmpty", {S("taNeni")}, "error:"},
        },
        &data);
    // Outside a report there are no datasets.
    Check({{"FloatAsString", {S("taSloupce"), S("Obrat")}, "error:"}});
}
