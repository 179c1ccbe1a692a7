// The class names that the rules, menus and lists ask by, and under which the windows register
// with the forms host, are those of the real windows, which the host finds by their class: a
// window renamed alone would leave the rules taking it for closed and its menu command opening
// nothing.

#include "accounting/AgendaWindows.h"
#include "agendas/FormCBanka.h"
#include "agendas/FormCDenik.h"
#include "agendas/FormCIntDokl.h"
#include "agendas/FormCPZ.h"
#include "agendas/FormCPokladna.h"
#include "agendas/FormCPrevPrik.h"
#include "agendas/FormCUzavOp.h"
#include "agendas/FormLUzavPruv.h"
#include "forms/FormFirmy.h"
#include "forms/FormGrMapa.h"
#include "forms/FormPohledy.h"
#include "forms/FormUzivatele.h"
#include "forms/GlobalRegisters.h"
#include "forms/LsysMsg.h"
#include "registers/FormFirmaNastaveni.h"
#include "registers/FormLAdresy.h"
#include "registers/FormLAlgoritmy.h"
#include "registers/FormLDoklRady.h"
#include "registers/FormLDruhy.h"
#include "registers/FormLPSPruv.h"
#include "registers/FormLRegistr.h"
#include "registers/FormLRozvrh.h"
#include "system/WindowNames.h"

#include <gtest/gtest.h>

// Ties each name constant to the class name that Qt stores in the window's static meta-object. Two
// tables, one for the agenda windows and one for the registers and global windows, pair a constant
// with a class, and a loop compares the two texts of each pair. Only static data is read, so no
// window is created and no database or forms host is needed.
TEST(AgendaWindowNames, TheRulesNamesAreTheWindowsClasses) {
    const struct {
        const char *nazev;
        // A reference to the class's own static meta-object, which lives as long as the program,
        // so the table copies nothing and needs no instance. A window class that is removed or
        // renamed stops this table from compiling, while a changed constant fails only when the
        // test runs.
        const QMetaObject &trida;
    } cases[] = {
        {kOknoCPokladna, TfmCPokladna::staticMetaObject}, {kOknoCBanka, TfmCBanka::staticMetaObject},
        {kOknoCIntDokl, TfmCIntDokl::staticMetaObject},   {kOknoCPZ, TfmCPZ::staticMetaObject},
        {kOknoCPrevPrik, TfmCPrevPrik::staticMetaObject}, {kOknoCUzavOp, TfmCUzavOp::staticMetaObject},
        {kOknoCDenik, TfmCDenik::staticMetaObject},       {kOknoLUzavPruv, TfmLUzavPruv::staticMetaObject}};
    // The comparison is by characters and is case-sensitive: TfmCBanka's className() gives
    // "TfmCBanka", and kOknoCBanka must hold exactly that. A class without Q_OBJECT would inherit
    // its parent's meta-object and fail here with the parent's name.
    for (const auto &k : cases)
        EXPECT_STREQ(k.nazev, k.trida.className());
}

// The loop sees only the pairs listed, so a window added to the program needs its own row here to
// be covered.
TEST(AgendaWindowNames, TheRegistersAndGlobalWindowsNamesAreTheirClasses) {
    const struct {
        const char *nazev;
        const QMetaObject &trida;
    } cases[] = {{kOknoGrMapa, TfmGrMapa::staticMetaObject},
                 {kOknoFirmy, TfmFirmy::staticMetaObject},
                 {kOknoUzivatele, TfmUzivatele::staticMetaObject},
                 {kOknoPohledy, TfmPohledy::staticMetaObject},
                 {kOknoLsysMsg, TfmLsysMsg::staticMetaObject},
                 {kOknoGObce, TfmGObce::staticMetaObject},
                 {kOknoGKalendar, TfmGKalendar::staticMetaObject},
                 {kOknoGBanky, TfmGBanky::staticMetaObject},
                 {kOknoGPravFrm, TfmGPravFrm::staticMetaObject},
                 {kOknoLAdresy, TfmLAdresy::staticMetaObject},
                 {kOknoLDoklRady, TfmLDoklRady::staticMetaObject},
                 {kOknoLDruhy, TfmLDruhy::staticMetaObject},
                 {kOknoLMeny, TfmLMeny::staticMetaObject},
                 {kOknoLRozvrh, TfmLRozvrh::staticMetaObject},
                 {kOknoLSloupce, TfmLSloupce::staticMetaObject},
                 {kOknoLTridy, TfmLTridy::staticMetaObject},
                 {kOknoLStred, TfmLStred::staticMetaObject},
                 {kOknoLVykony, TfmLVykony::staticMetaObject},
                 {kOknoLZakazky, TfmLZakazky::staticMetaObject},
                 {kOknoLTexty, TfmLTexty::staticMetaObject},
                 {kOknoLAlgoritmy, TfmLAlgoritmy::staticMetaObject},
                 {kOknoLFirmaUct, TfmLFirmaUct::staticMetaObject},
                 {kOknoLPSPruv, TfmLPSPruv::staticMetaObject},
                 {kOknoFirmaNastaveni, TfmFirmaNastaveni::staticMetaObject}};
    // A mismatch does not stop the loop, so one run reports every wrong pair.
    for (const auto &k : cases)
        EXPECT_STREQ(k.nazev, k.trida.className());
}
