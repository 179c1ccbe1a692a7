// The class names that module C's rules ask by are those of the real windows, which the forms
// host finds by their class: a window renamed alone would leave the rules taking it for closed.

#include "accounting/AgendaWindows.h"
#include "agendas/FormCBanka.h"
#include "agendas/FormCIntDokl.h"
#include "agendas/FormCPZ.h"
#include "agendas/FormCPokladna.h"
#include "agendas/FormCPrevPrik.h"
#include "agendas/FormCUzavOp.h"

#include <gtest/gtest.h>

TEST(AgendaWindowNames, TheRulesNamesAreTheWindowsClasses) {
    const struct {
        const char *nazev;
        const QMetaObject &trida;
    } cases[] = {
        {kOknoCPokladna, TfmCPokladna::staticMetaObject}, {kOknoCBanka, TfmCBanka::staticMetaObject},
        {kOknoCIntDokl, TfmCIntDokl::staticMetaObject},   {kOknoCPZ, TfmCPZ::staticMetaObject},
        {kOknoCPrevPrik, TfmCPrevPrik::staticMetaObject}, {kOknoCUzavOp, TfmCUzavOp::staticMetaObject}};
    for (const auto &k : cases)
        EXPECT_STREQ(k.nazev, k.trida.className());
}
