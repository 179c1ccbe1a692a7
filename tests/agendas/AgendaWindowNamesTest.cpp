// The class names that module C's rules ask by, and under which the windows register with the
// forms host, are those of the real windows, which the host finds by their class: a window
// renamed alone would leave the rules taking it for closed and its menu command opening nothing.

#include "accounting/AgendaWindows.h"
#include "agendas/FormCBanka.h"
#include "agendas/FormCDenik.h"
#include "agendas/FormCIntDokl.h"
#include "agendas/FormCPZ.h"
#include "agendas/FormCPokladna.h"
#include "agendas/FormCPrevPrik.h"
#include "agendas/FormCUzavOp.h"
#include "agendas/FormLUzavPruv.h"

#include <gtest/gtest.h>

TEST(AgendaWindowNames, TheRulesNamesAreTheWindowsClasses) {
    const struct {
        const char *nazev;
        const QMetaObject &trida;
    } cases[] = {
        {kOknoCPokladna, TfmCPokladna::staticMetaObject}, {kOknoCBanka, TfmCBanka::staticMetaObject},
        {kOknoCIntDokl, TfmCIntDokl::staticMetaObject},   {kOknoCPZ, TfmCPZ::staticMetaObject},
        {kOknoCPrevPrik, TfmCPrevPrik::staticMetaObject}, {kOknoCUzavOp, TfmCUzavOp::staticMetaObject},
        {kOknoCDenik, TfmCDenik::staticMetaObject},       {kOknoLUzavPruv, TfmLUzavPruv::staticMetaObject}};
    for (const auto &k : cases)
        EXPECT_STREQ(k.nazev, k.trida.className());
}
