// The discrepancy lists of the record checks without windows: the null provider logs every line
// and answers as a user who can correct nothing, and no box or dialog waits for anybody.

#include "SystemAppFixture.h"

#include "system/Nesrovnalosti.h"
#include "system/SystemProviders.h"
#include "tests/support/LogCapture.h"

namespace {

using NesrovnalostiTest = SystemAppTest;

TEST_F(NesrovnalostiTest, WithoutWindowsErrorsRefuseWarningsPassAndEveryLineIsLogged) {
    // The expectations hold only for the null provider, so the test stops here if another one is
    // registered.
    ASSERT_FALSE(SystemApp().Providers().Nesrovnalosti.Registered());
    const TCheckList errors{{"LR01 Chybí kód.", nullptr}, {"LR02 Chybí název.", nullptr}};
    const TCheckList warnings{{"LR90 Kód je dlouhý.", nullptr}};
    struct Case {
        const char *name;
        TCheckList errors;
        TCheckList warnings;
        bool refused;
        QStringList logged;
    };
    // Errors alone decide about the refusal; warnings add log lines but never change the answer.
    // The last case gives just the beginnings of its lines, which is enough for the search in the
    // log.
    const Case cases[] = {
        {"nothing", {}, {}, false, {}},
        {"warnings only", {}, warnings, false, {"(varování): LR90 Kód je dlouhý."}},
        {"errors only", errors, {}, true, {"(chyba): LR01 Chybí kód.", "(chyba): LR02 Chybí název."}},
        {"both", errors, warnings, true, {"(chyba): LR01", "(chyba): LR02", "(varování): LR90"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps the lines of earlier cases out of the count.
        LogCapture log;
        EXPECT_EQ(
            ShowNesrovnalosti(QStringLiteral("Měny"), c.errors, c.warnings, {QStringLiteral("TfmLMeny")}),
            c.refused);
        // The number of lines is compared too, since looking up the expected ones would not reveal
        // an extra line.
        EXPECT_EQ(log.warnings().size(), c.logged.size()) << log.warnings().join(u'\n').toStdString();
        for (const QString &line : c.logged)
            EXPECT_TRUE(
                log.has(QStringLiteral("varnel.system"), QStringLiteral("Nesrovnalosti - Měny ") + line))
                << line.toStdString();
    }
}

TEST_F(NesrovnalostiTest, AListWithoutWindowsIsLogged) {
    LogCapture log;
    // This call takes a single list and returns no decision to check; its entry is logged as an
    // error, with the mark (chyba).
    ShowNesrovnalostiList(QStringLiteral("Pokladna"), {{"LR41 Řada není v seznamu.", nullptr}});
    EXPECT_TRUE(log.has(QStringLiteral("varnel.system"),
                        QStringLiteral("Nesrovnalosti - Pokladna (chyba): LR41 Řada není v seznamu.")));
}

} // namespace
