// Every help context a window of the program carries, and every named topic, has its page in the
// help table, so F1 never falls back to the start page for a window that names its help.

#include "agendas/FormCUzavOp.h"
#include "agendas/FormLUzavPruv.h"
#include "forms/FormMain.h"
#include "forms/FormPohledy.h"
#include "forms/GlobalRegisters.h"
#include "office/FormKJizdy.h"
#include "office/FormKSpotreby.h"
#include "system/HelpTopics.h"

#include <gtest/gtest.h>

namespace {

TEST(HelpContexts, EveryWindowsContextHasItsPage) {
    const struct {
        const char *window;
        int context;
    } windows[] = {
        {"TfmMain", TfmMain::HelpContext},
        {"TfmPohledy", TfmPohledy::HelpContext},
        {"TfmGKalendar", TfmGKalendar::HelpContext},
        {"TfmCUzavOp", TfmCUzavOp::HelpContext},
        {"TfmKJizdy", TfmKJizdy::HelpContext},
        {"TfmKSpotreby", TfmKSpotreby::HelpContext},
        // Set by the windows as they open: the journal by the kind of books, the office registers,
        // the import wizard by its source, the chart's question on the accounts of 2002.
        {"TfmCDenik (single-entry)", -20501010},
        {"TfmCDenik (double-entry)", -20502040},
        {"TfmKAuta", -60202010},
        {"TfmKcesty", -60202020},
        {"TfmImportPruv (older versions)", -102070},
        {"TfmImportPruv (DOS)", -1020702030},
        {"TfmImportPruv (Zorv)", -1020703030},
        {"TfmLRozvrh", 20502070},
    };
    for (const auto &w : windows)
        EXPECT_FALSE(HelpTopicOfContext(w.context).isEmpty()) << w.window;

    bool named = false;
    for (const THelpTopic &t : HelpTopics())
        named = named || QLatin1String(t.topic) == TfmLUzavPruv::HelpTopic;
    EXPECT_TRUE(named) << "TfmLUzavPruv";
}

} // namespace
