/*
 * Drives the main window's menu items and tool bar buttons from tables, in which a row tells when
 * an item is available and what serves it. ConnectMainCommands ties the actions to RunMainCommand
 * and runToolItem, which find the row or tool by name and pass the click to a window, a provider
 * or the main window. UpdateMainCommands works the states out anew, and its order matters:
 * captions, then items, then the journal shortcut, then the groups, and last the bars, whose
 * buttons copy visibility, hints and shortcuts from the items. The state is kept in the actions
 * themselves, so a later step reads what an earlier one has set.
 */
#include "forms/MainCommands.h"

#include "forms/FormAbsDb.h"
#include "forms/FormMain.h"
#include "forms/FormsHost.h"
#include "forms/Logging.h"
#include "lib/ControlHelpers.h"
#include "lib/ExternalPrograms.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "system/AccessRights.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/PrgParam.h"
#include "system/ProgramVariant.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "system/WindowNames.h"

#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>

#include <utility>

namespace {

// Kinds of book-keeping of the open unit as bits.
constexpr quint8 H = 1, S = 2, D = 4, HSD = H | S | D, SD = S | D, HS = H | S;

// What else an item needs.
enum class TExtra {
    None,
    Printable, // an active window that can print, and a printer
    DosLink,   // the unit is linked to an installation of the older program
    UzaverkaD, // a double-entry unit needs the right to close the data
    // Also marks the row as a submenu: ConnectMainCommands leaves such a row without a click
    // handler, and available() looks its name up among the menus.
    HasItems,  // a submenu with a visible item
};

// What serves an item: a window by its class name, a provider, or the main window itself.
enum class TServedBy { Main, Form, Reports, Maintenance, Office, Import, Older };

// One row for an item. The conditions add up: available() hides the item at the first one that
// fails, and a zero, false or null field sets no condition.
struct TCommand {
    // The object name of an action or, for a submenu, of a menu; itemOrMenu tries them in that
    // order.
    const char *item;
    bool unit;
    // Tested against the bit from unitKind(). SD is 2 | 4 = 6, so a unit of kind D (4) passes, 6 &
    // 4 = 4, and one of kind H (1) does not, 6 & 1 = 0. HSD is not the same as 0: a unit whose
    // letter is unknown has kind 0, which fails HSD but passes a row with 0.
    quint8 kinds;        // 0: any
    qint32 access;       // the item is hidden at the no-access level of this entity (0: none)
    qint32 use;          // the item needs the right "Použít" (101) on this entity (0: none)
    // The followed item's visibility is read as set in the same pass, so its row has to stand
    // earlier in the table. The follower thereby takes over the other's conditions too: miLPZ asks
    // for no unit itself but disappears with miLPokladna, which needs one.
    const char *follows; // the item is available only while this one is visible
    TExtra extra;
    TServedBy by;
    // Set for rows served by Form and null for the rest; knownForm and RunMainCommand use it as
    // the class name.
    const char *form; // the class of the window it opens
};

using E = TExtra;
using B = TServedBy;

// The groups in the order of their re-evaluation; each item after the items it follows and a
// submenu after its items.
const TCommand kCommands[] = {
    // Soubor
    {"miSMapaProgramu", false, 0, 0, 0, nullptr, E::None, B::Main, nullptr},
    {"miSFirmy", false, 0, 0, 0, nullptr, E::None, B::Main, nullptr},
    {"miSUzivatele", false, 0, 0, 0, nullptr, E::None, B::Main, nullptr},
    {"miSSestavy", false, 0, 0, 0, nullptr, E::None, B::Reports, nullptr},
    {"miSTiskZakladniSestava", false, 0, 0, 0, nullptr, E::Printable, B::Reports, nullptr},
    {"miSPreviewZakladniSestava", false, 0, 0, 0, "miSTiskZakladniSestava", E::None, B::Reports, nullptr},
    {"miSImportVarnel2KJUDU21x", false, 0, 0, 0, nullptr, E::None, B::Import, nullptr},
    {"miSImport", false, 0, 0, EntitaImport, nullptr, E::HasItems, B::Main, nullptr},
    {"miSKonec", false, 0, 0, 0, nullptr, E::None, B::Main, nullptr},
    // Účetnictví
    {"miLPokladna", true, HSD, EntitaPokladna, 0, nullptr, E::None, B::Form, kOknoCPokladna},
    {"miLBanka", true, HSD, EntitaBankovniVypisy, 0, nullptr, E::None, B::Form, kOknoCBanka},
    {"miLPrevodniPrikazy", true, HSD, EntitaPrikazyKUhrade, 0, nullptr, E::None, B::Form, kOknoCPrevPrik},
    {"miLInterniDoklady", true, SD, EntitaInterniDoklady, 0, nullptr, E::None, B::Form, kOknoCIntDokl},
    {"miLPZ", false, 0, EntitaPohledavkyAZavazky, 0, "miLPokladna", E::None, B::Form, kOknoCPZ},
    {"miHDenik", true, H, EntitaDenik, 0, nullptr, E::None, B::Form, kOknoCDenik},
    {"miCDenik", true, S, EntitaDenik, 0, nullptr, E::None, B::Form, kOknoCDenik},
    {"miUDenik", true, D, EntitaDenik, 0, nullptr, E::None, B::Form, kOknoCDenik},
    {"miCUzaverkoveOperace", true, S, EntitaUzaverkoveOperace, 0, nullptr, E::None, B::Form, kOknoCUzavOp},
    {"miUUcetniUzaverka", true, SD, 0, 0, nullptr, E::UzaverkaD, B::Main, nullptr},
    {"miLUzaverkaDat", true, SD, 0, EntitaUzaverkaDat, nullptr, E::None, B::Form, kOknoLUzavPruv},
    {"miLUzaverka", true, SD, 0, EntitaUzaverkaDat, nullptr, E::HasItems, B::Main, nullptr},
    {"miDUUzaverka", true, H, 0, EntitaUzaverkaDat, nullptr, E::None, B::Form, kOknoLUzavPruv},
    {"miUDruhyUctovani", true, D, EntitaDruhyUctovani, 0, nullptr, E::None, B::Form, kOknoLDruhy},
    {"miUUctovyRozvrh", true, D, 0, 0, nullptr, E::None, B::Form, kOknoLRozvrh},
    {"miUUctoveTridy", true, D, 0, 0, nullptr, E::None, B::Form, kOknoLTridy},
    {"miUAlgoritmyVykazu", true, D, 0, 0, nullptr, E::None, B::Form, kOknoLAlgoritmy},
    {"miUSeznamy", true, D, 0, 0, nullptr, E::HasItems, B::Main, nullptr},
    {"miLDruhy", true, HS, EntitaDruhyUctovani, 0, nullptr, E::None, B::Form, kOknoLDruhy},
    {"miLSloupce", true, HS, EntitaSloupcePeneznihoDeniku, 0, nullptr, E::None, B::Form, kOknoLSloupce},
    // Majetek
    {"miJSpustitVarnel5Majetek", true, 0, 0, 0, nullptr, E::DosLink, B::Older, nullptr},
    // Kancelář
    {"miKAdresy", true, 0, EntitaAdresar, 0, nullptr, E::None, B::Form, kOknoLAdresy},
    {"miKJizdy", true, 0, EntitaKnihaJizd, 0, nullptr, E::None, B::Office, nullptr},
    {"miKSpotreby", true, H, EntitaSpotreby, 0, nullptr, E::None, B::Office, nullptr},
    {"miKKalendar", false, 0, EntitaKalendar, 0, nullptr, E::None, B::Form, kOknoGKalendar},
    {"miKKalkulacka", false, 0, 0, 0, nullptr, E::None, B::Main, nullptr},
    {"miKAuta", true, HSD, EntitaVozidla, 0, nullptr, E::None, B::Office, nullptr},
    {"miKCesty", true, HSD, EntitaOpakovaneCesty, 0, nullptr, E::None, B::Office, nullptr},
    {"miKTypySpotreb", true, H, EntitaTypySpotreb, 0, nullptr, E::None, B::Office, nullptr},
    {"miKSeznamy", true, HSD, 0, 0, nullptr, E::HasItems, B::Main, nullptr},
    // Ostatní
    {"miYNastPrg", false, 0, 0, 0, nullptr, E::None, B::Main, nullptr},
    {"miYNastaveniFirmy", true, 0, 0, 0, nullptr, E::None, B::Form, kOknoFirmaNastaveni},
    {"miYUdrzbaDat", false, 0, 0, EntitaUdrzbaDat, nullptr, E::None, B::Maintenance, nullptr},
    {"miYZalohovaniDat", false, 0, 0, EntitaZalohovaniDat, nullptr, E::None, B::Maintenance, nullptr},
    {"miYObnovaDat", false, 0, 0, EntitaObnovaDat, nullptr, E::None, B::Maintenance, nullptr},
    {"miLRady", true, HSD, EntitaDokladoveRady, 0, nullptr, E::None, B::Form, kOknoLDoklRady},
    {"miLMeny", true, 0, EntitaMeny, 0, nullptr, E::None, B::Form, kOknoLMeny},
    {"miLStrediska", false, 0, EntitaStrediska, 0, "miLRady", E::None, B::Form, kOknoLStred},
    {"miLVykony", false, 0, EntitaVykony, 0, "miLRady", E::None, B::Form, kOknoLVykony},
    {"miLZakazky", false, 0, EntitaZakazky, 0, "miLRady", E::None, B::Form, kOknoLZakazky},
    {"miLTexty", true, 0, EntitaTexty, 0, nullptr, E::None, B::Form, kOknoLTexty},
    {"miYBanky", false, 0, EntitaBanky, 0, nullptr, E::None, B::Form, kOknoGBanky},
    {"miYObce", false, 0, EntitaObce, 0, nullptr, E::None, B::Form, kOknoGObce},
    {"miYPravFrm", false, 0, EntitaPravniFormy, 0, nullptr, E::None, B::Form, kOknoGPravFrm},
    {"miYSeznamy", false, 0, 0, 0, nullptr, E::HasItems, B::Main, nullptr},
    // Nápověda
    {"miXObsah", false, 0, 0, 0, nullptr, E::None, B::Main, nullptr},
};

// The groups of the menu bar in the order of their re-evaluation (Okno is the main window's).
const char *const kGroups[] = {"miSoubor",    "miUcetnictvi", "miJMajetek", "miKKancelar",
                               "miYNastroje", "miYOstatni",   "miXNapoveda"};

// The shortcut items of Nástroje act on the active data window.
const char *const kToolItems[] = {"mixVyberZaznamu", "mixPohledy",          "mixSestavy",
                                  "mixVzory",        "mixFunkce",           "miYSwitchFocus",
                                  "mixDalsiZaznam1", "mixPredchoziZaznam1", "xKontextoveMenu1"};

// The tool items that pop up a submenu of the window's editor menu.
const std::pair<const char *, const char *> kToolSubmenus[] = {
    {"mixVyberZaznamu", "miVyberZaznamu"},
    {"mixPohledy", "miPohledy"},
    {"mixSestavy", "miSestavy"},
    {"mixVzory", "miVzory"},
    {"mixFunkce", "miFunkce"},
};

// Captions and hints chosen by the program variant (byKind false) or by the open unit's kind:
// the firm, household and taxpayer wording.
struct TCaption {
    const char *item;
    // True picks the wording by the open unit through TextPodleJednotky, false by the program
    // variant through TextPodleVarianty.
    bool byKind;
    // Caption and hint in pairs. Texts that do not differ are still written out for each wording,
    // as miLStrediska has the same ones for firm and taxpayer and its own for the household.
    const char16_t *firma, *firmaHint, *domacnost, *domacnostHint, *poplatnik, *poplatnikHint;
};

const TCaption kCaptions[] = {
    {"miSFirmy", false, u"&Firmy", u"Otevřít správce firem", u"&Domácnosti", u"Otevřít správce domácností",
     u"&Poplatníci", u"Otevřít správce poplatníků"},
    {"miLPokladna", true, u"&Pokladna", u"Otevřít evidenci hotovostních plateb", u"&Hotovost",
     u"Otevřít evidenci hotovostních plateb", u"&Pokladna", u"Otevřít evidenci hotovostních plateb"},
    {"miLPZ", true, u"P&ohledávky a závazky", u"Otevřít pohledávky a závazky", u"Plán&ované příjmy a výdaje",
     u"Otevřít plánované příjmy a výdaje", u"P&ohledávky a závazky", u"Otevřít pohledávky a závazky"},
    {"miLDruhy", true, u"D&ruhy účtování", u"Otevřít seznam druhů účtování", u"D&ruhy příjmů a výdajů",
     u"Otevřít seznam druhů příjmů a výdajů", u"D&ruhy účtování", u"Otevřít seznam druhů účtování"},
    {"miLSloupce", true, u"Sloupce pe&něžního deníku", u"Otevřít seznam sloupců peněžního deníku",
     u"Skupi&ny příjmů a výdajů", u"Otevřít seznam skupin příjmů a výdajů", u"Sloupce pe&něžního deníku",
     u"Otevřít seznam sloupců peněžního deníku"},
    {"miYNastaveniFirmy", true, u"&Nastavení firmy", u"Otevřít nastavení firmy", u"&Nastavení domácnosti",
     u"Otevřít nastavení domácnosti", u"&Nastavení poplatníka", u"Otevřít nastavení poplatníka"},
    {"miLStrediska", true, u"&Střediska", u"Otevřít seznam středisek", u"Míst&a", u"Otevřít seznam míst",
     u"&Střediska", u"Otevřít seznam středisek"},
    {"miLVykony", true, u"&Výkony", u"Otevřít seznam výkonů", u"&Činnosti", u"Otevřít seznam činností",
     u"&Výkony", u"Otevřít seznam výkonů"},
    {"miLZakazky", true, u"Zakázk&y", u"Otevřít seznam zakázek", u"Osob&y", u"Otevřít seznam osob",
     u"Zakázk&y", u"Otevřít seznam zakázek"},
};

// The buttons of the Agendy bar: the item whose availability (or, with enabledOnly, whose
// Enabled) and hint the button takes, and what it runs.
struct TAgendaButton {
    const char *button;
    const char *item;
};

// Buttons that simply mirror one item. Those for addresses, the chart of accounts and the journal
// have rules of their own in updateAgendy.
const TAgendaButton kAgendaButtons[] = {
    {"tbbLPZ", "miLPZ"},
    {"tbbLPokladna", "miLPokladna"},
    {"tbbLBankaVypisy", "miLBanka"},
    {"tbbLPrevodniPrikazy", "miLPrevodniPrikazy"},
    {"tbbLInterniDoklady", "miLInterniDoklady"},
};

// Three items for the one window kOknoCDenik. Their kind masks S, D and H do not overlap, so at
// most one of them is visible for a unit, and that one gets Ctrl+D.
const char *const kJournals[] = {"miCDenik", "miUDenik", "miHDenik"};

// Compares the names row by row and returns the first match, or null for a name outside the table.
const TCommand *findCommand(const QString &item) {
    for (const TCommand &c : kCommands)
        if (item == QLatin1String(c.item))
            return &c;
    return nullptr;
}

// The open unit's kind as a bit; 0 without a unit or for a letter of no known kind.
quint8 unitKind() {
    // The unit's data is read only once a unit is known to be open.
    if (!IsFirmaOpen())
        return 0;
    const QString typ = SystemApp().Providers().UnitData().CurrentFirmaTypOrganizace();
    if (typ == u"H")
        return H;
    // Several letters share a kind: J and C give S, while P, N, R and V give D. A new letter has
    // to be added here, otherwise it ends as 0 and hides every item whose row names kinds.
    if (typ == u"J" || typ == u"C")
        return S;
    if (typ == u"P" || typ == u"N" || typ == u"R" || typ == u"V")
        return D;
    return 0;
}

// The result may be null, without the system application or when the tree has no such id; the
// callers take null as a refusal.
const TAccessEntity *entity(qint32 id) {
    return HasSystemApp() ? EntityTree().FindById(id) : nullptr;
}

// Shares its rule with the public CommandAccess, so a table row and an outside caller get the same
// answer for an entity.
bool hasAccess(qint32 id) {
    return CommandAccess(id);
}

// Asks for one particular right, whereas hasAccess is content with any level above no access. An
// entity that is not found counts as not granted.
bool hasUse(qint32 id) {
    const TAccessEntity *e = entity(id);
    return e && FormsHost().HasRight(*e, RightPouzit);
}

// Asks the host with false where RunMainCommand passes true to open the window, and uses just the
// known flag, not the returned form. The flag starts as false, so a host that leaves it alone
// means no.
bool knownForm(const char *className) {
    bool known = false;
    FormsHost().FindAgendaForm(QLatin1String(className), false, nullptr, &known);
    return known;
}

// Tells whether there is anything to carry the item out, so that an item whose window class or
// provider is not registered stays hidden instead of doing nothing when clicked.
bool served(const TCommand &c) {
    TFormsProviders &forms = FormsProviders();
    switch (c.by) {
    case B::Main:
        return true;
    case B::Form:
        return knownForm(c.form);
    case B::Reports:
        return forms.Reports.Registered();
    case B::Maintenance:
        // HasSystemApp() has to come first, because the provider is reached through SystemApp().
        return HasSystemApp() && SystemApp().Providers().Maintenance.Registered();
    case B::Office:
        return forms.OfficeWindows.Registered();
    case B::Import:
        return forms.ImportExport.Registered();
    case B::Older:
        return forms.OlderModuleLink.Registered();
    }
    // Reached only by a value outside the enumeration; each listed case returns on its own.
    return false;
}

// Sets both states together: the visible flag is what followers, submenus and bar buttons read
// later, and the disabled state also stops the action's shortcut.
void setAvailable(QAction *action, bool on) {
    action->setEnabled(on);
    action->setVisible(on);
}

QAction *item(TfmMain &main, const char *name) {
    return main.Action(QLatin1String(name));
}

// An item's action, or the menu action of a submenu of that name.
QAction *itemOrMenu(TfmMain &main, const char *name) {
    // An action wins over a menu of the same name. Null means that neither exists, and the callers
    // test for it where they use table names.
    if (QAction *a = item(main, name))
        return a;
    QMenu *menu = main.Menu(QLatin1String(name));
    return menu ? menu->menuAction() : nullptr;
}

// Checks the row's conditions in turn and ends with served(). For miLInterniDoklady in a unit of
// kind D: a unit is open, 6 & 4 is not 0, the access level is asked, the zero use and the null
// follows are skipped, and what remains is whether the window class is known. For kind H it
// already stops at the mask.
bool available(TfmMain &main, const TCommand &c, quint8 kind) {
    if (c.unit && !IsFirmaOpen())
        return false;
    if (c.kinds && !(c.kinds & kind))
        return false;
    if (c.access && !hasAccess(c.access))
        return false;
    if (c.use && !hasUse(c.use))
        return false;
    if (c.follows) {
        // The followed name may be a submenu as well as an action. A missing one counts as hidden.
        const QAction *followed = itemOrMenu(main, c.follows);
        if (!followed || !followed->isVisible())
            return false;
    }
    switch (c.extra) {
    case E::None:
        break;
    case E::Printable: {
        // Any active window will do here, not just a data window. Without one, without its consent
        // to print or without an installed printer, the print item goes, and the preview item that
        // follows it goes too.
        const TfmAbs *active = main.AktivniForm();
        if (!active || !active->CanPrint() || main.Settings().Printers().Names.isEmpty())
            return false;
        break;
    }
    case E::DosLink:
        if (!FormsProviders().OlderModuleLink().JeNapojenoNaDos())
            return false;
        break;
    case E::UzaverkaD:
        // The right is asked for kind D alone; a unit of kind S, which the row's mask also lets
        // in, passes without it.
        if (kind == D && !hasUse(EntitaUzaverkaDat))
            return false;
        break;
    case E::HasItems: {
        QMenu *menu = main.Menu(QLatin1String(c.item));
        if (!menu)
            return false;
        // The submenu's items were shown or hidden earlier in this pass, so the separators are put
        // in order for the new state before visible items are looked for. This is why a submenu's
        // row comes after those of its items.
        TidyPopupMenuSeparators(menu);
        if (!MenuItemHasVisibleItems(menu->menuAction()))
            return false;
        break;
    }
    }
    return served(c);
}

// Sets the texts that depend on the unit or the variant. It has to run before the bars are
// updated, since buttonHint copies the status tip written here.
void applyCaptions(TfmMain &main) {
    for (const TCaption &c : kCaptions) {
        QAction *a = item(main, c.item);
        if (!a)
            continue;
        // Used once for the caption and once for the hint, so both follow the same choice of
        // wording.
        const auto pick = [&c](const char16_t *f, const char16_t *d, const char16_t *p) {
            const QString firma = QString::fromUtf16(f), domacnost = QString::fromUtf16(d),
                          poplatnik = QString::fromUtf16(p);
            return c.byKind ? TextPodleJednotky(firma, domacnost, poplatnik)
                            : TextPodleVarianty(firma, domacnost, poplatnik);
        };
        a->setText(pick(c.firma, c.domacnost, c.poplatnik));
        const QString hint = pick(c.firmaHint, c.domacnostHint, c.poplatnikHint);
        a->setToolTip(hint);
        a->setStatusTip(hint);
    }
}

// The hint of a tool button: the item's hint and its shortcut in parentheses.
QString buttonHint(const QAction *source) {
    QString hint = source->statusTip();
    // With Ctrl+D on the item, a hint "Text" becomes "Text (Ctrl+D)"; without a shortcut it stays
    // "Text". NativeText writes the keys the way the platform does.
    if (!source->shortcut().isEmpty())
        hint += QStringLiteral(" (") + source->shortcut().toString(QKeySequence::NativeText) + u')';
    return hint;
}

void setHint(QAction *button, const QString &hint) {
    button->setToolTip(hint);
    button->setStatusTip(hint);
}

// Reads the visibility and shortcuts of the items, so it gives a true picture only after the
// command table has been worked through and the journal shortcut set.
void updateAgendy(TfmMain &main) {
    for (const TAgendaButton &b : kAgendaButtons) {
        QAction *button = item(main, b.button);
        const QAction *source = item(main, b.item);
        if (!button || !source)
            continue;
        setAvailable(button, source->isVisible());
        setHint(button, buttonHint(source));
    }
    if (QAction *adresy = item(main, "tbbLAdresy")) {
        // Worked out from the open unit and the known window, while the hint still comes from the
        // menu item.
        setAvailable(adresy, IsFirmaOpen() && knownForm(kOknoLAdresy));
        setHint(adresy, buttonHint(item(main, "miKAdresy")));
    }
    if (QAction *rozvrh = item(main, "tbbUUctovyRozvrh")) {
        // Depends on the submenu miUSeznamy being visible, which its row allows for kind D alone,
        // and on the window being known.
        setAvailable(rozvrh, itemOrMenu(main, "miUSeznamy")->isVisible() && knownForm(kOknoLRozvrh));
        setHint(rozvrh, buttonHint(item(main, "miUUctovyRozvrh")));
    }
    if (QAction *denik = item(main, "tbbUCDenik")) {
        const QAction *visible = nullptr;
        // Keeps the first visible journal; once one is found, the rest of the loop changes
        // nothing.
        for (const char *journal : kJournals)
            if (!visible && item(main, journal)->isVisible())
                visible = item(main, journal);
        setAvailable(denik, visible != nullptr);
        // With no visible journal the old hint is cleared, so the hidden button does not keep the
        // text of the last unit.
        setHint(denik, visible ? buttonHint(visible) : QString());
    }
}

// Unlike those of the Agendy bar, these buttons keep their place: they are enabled or disabled but
// not hidden. The buttons tbbJinaFirma and tbbNastPrg just get their hints.
void updateFunkce(TfmMain &main) {
    const QAction *nastaveni = item(main, "miYNastaveniFirmy");
    QAction *parFirmy = item(main, "tbbParFirmy");
    parFirmy->setEnabled(nastaveni->isVisible());
    setHint(parFirmy, buttonHint(nastaveni));
    setHint(item(main, "tbbJinaFirma"), buttonHint(item(main, "miSFirmy")));
    const QAction *preview = item(main, "miSPreviewZakladniSestava");
    QAction *tbbPreview = item(main, "tbbSPreviewZakladniSestava");
    tbbPreview->setEnabled(preview->isVisible() && preview->isEnabled());
    setHint(tbbPreview, buttonHint(preview));
    setHint(item(main, "tbbNastPrg"), buttonHint(item(main, "miYNastPrg")));
    QAction *zaloha = item(main, "tbbZalohovaniDat");
    // Takes the provider test from the item's row, so the row miYZalohovaniDat has to stay in
    // kCommands. The button also wants an open unit, which the menu item does not ask for.
    zaloha->setEnabled(IsFirmaOpen() && served(*findCommand(QStringLiteral("miYZalohovaniDat"))));
    setHint(zaloha, buttonHint(item(main, "miYZalohovaniDat")));
    // The template button offers the active data window's templates, and only when it has some.
    QAction *vzory = item(main, "tbbVzory");
    QMenu *pmVzory = main.Menu(QStringLiteral("pmVzory"));
    TfmAbsDb *data = main.AktivniDataForm();
    if (pmVzory) {
        // The menu is refilled at every update and emptied without a data window, so templates of
        // a window that is no longer active do not stay in it.
        if (data)
            data->FillTemplateMenu(pmVzory);
        else
            pmVzory->clear();
    }
    vzory->setEnabled(data && !data->Vzory().isEmpty());
}

// The active data window's tool menus, after it prepared its menus.
void runToolItem(TfmMain &main, const QString &name) {
    // The window is looked up at the click, not when the item was connected, because the active
    // one changes; without one the click does nothing.
    TfmAbsDb *data = main.AktivniDataForm();
    if (!data)
        return;
    for (const auto &[tool, submenu] : kToolSubmenus)
        if (name == QLatin1String(tool)) {
            // Has to precede the showing, so that the submenu opens in the state that fits the
            // current record and window.
            data->PopupPrepare();
            data->ShowSubmenuAtRight(QLatin1String(submenu));
            return;
        }
    if (name == u"miYSwitchFocus") {
        data->SwitchGridDetail();
    } else if (name == u"mixDalsiZaznam1" || name == u"mixPredchoziZaznam1") {
        WaitCursor wait;
        // One test serves both items: true for mixDalsiZaznam1 searches forward, false for
        // mixPredchoziZaznam1 backward.
        data->SearchNext(name == u"mixDalsiZaznam1");
    } else if (name == u"xKontextoveMenu1") {
        data->ShowEditorMenuAtRight();
    }
}

// The data transfer of an older version: only with every data window closed; a transfer that
// leaves the one unit of this station shows the agenda bars in their default row.
void prevodDat(TfmMain &main, int kind) {
    // A false result means that some data window stayed open; the user is told so and the transfer
    // does not start.
    if (!main.ZavriDatoveFormulare()) {
        MsgInfo(QString(), QStringLiteral("Akci nelze provést, nejprve uzavřete všechny formuláře."));
        return;
    }
    // After a transfer that reports false the bars are left as they are.
    if (!FormsProviders().ImportExport().PrevodDat(kind))
        return;
    auto *dmG = HasSystemApp() ? qobject_cast<TdmG *>(SystemApp().DataModules().dmG()) : nullptr;
    // With any other number of units, or without the data module, the bars keep their state.
    if (dmG && dmG->PocetFirem() == 1) {
        const TUserSettings &s = main.Settings();
        // The first bar keeps the visibility it has in the settings and the other two are switched
        // on; then the bars are moved to their default places.
        main.Settings().SetToolBarsVisible(s.TbFunkceVisible(), true, true);
        main.VychoziPolohaLisit();
    }
}

// Sorts out the Office rows of kCommands by name. A new row of that kind needs a branch here too,
// as a name without one does nothing.
void runOffice(const QString &name) {
    TOfficeWindowsProvider &office = FormsProviders().OfficeWindows();
    if (name == u"miKJizdy")
        office.ShowKJizdy();
    else if (name == u"miKSpotreby")
        office.ShowKSpotreby();
    else if (name == u"miKAuta")
        office.ShowKAuta();
    else if (name == u"miKCesty")
        office.ShowKCesty();
    else if (name == u"miKTypySpotreb")
        office.ShowKTypySpotreb();
}

} // namespace

// False also when the system application is missing or the entity is unknown, so an item with an
// access condition stays hidden until the rights can be asked.
bool CommandAccess(qint32 id) {
    const TAccessEntity *e = entity(id);
    return e && !FormsHost().HasNoAccess(*e);
}

// Carries out the item of the given name; a name outside the table is ignored. The conditions of
// the row are not worked out again here: a disabled action does not emit triggered, so the click
// relies on the state left by UpdateMainCommands.
void RunMainCommand(TfmMain &main, const QString &name) {
    const TCommand *c = findCommand(name);
    if (!c)
        return;
    switch (c->by) {
    case B::Form: {
        WaitCursor wait;
        // True asks the host for the window itself, not just whether the class is known. The wait
        // cursor lasts until the end of this block.
        FormsHost().FindAgendaForm(QLatin1String(c->form), true);
        return;
    }
    case B::Office:
        runOffice(name);
        return;
    case B::Import:
        // The table has a single row served by Import, so the name is not tested; a second one
        // would need a distinction here.
        prevodDat(main, 1);
        return;
    case B::Reports:
        if (name == u"miSSestavy") {
            const TfmAbsDb *data = main.AktivniDataForm();
            // The group is read before the reports window is shown, while the window the user
            // worked in is still the active one. An empty group leaves the selection in the
            // reports window alone.
            const QString group = data ? data->GetReportGroup() : QString();
            main.ZobrazSestavy();
            if (!group.isEmpty())
                FormsProviders().Reports().SelectReportGroup(group);
        } else if (TfmAbs *active = main.AktivniForm()) {
            // Two names reach this branch, preview and print, so whatever is not the preview
            // prints. Without an active window nothing happens.
            if (name == u"miSPreviewZakladniSestava")
                active->PreviewDefaultReport();
            else
                active->PrintDefaultReport();
        }
        return;
    // These go on to the name tests below, which answer a part of the Main rows; the other names
    // fall through without effect.
    case B::Main:
    case B::Maintenance:
    case B::Older:
        break;
    }
    if (name == u"miSMapaProgramu")
        main.ZobrazMapu();
    else if (name == u"miSFirmy")
        main.ZobrazFirmy();
    else if (name == u"miSUzivatele")
        main.ZobrazUzivatele();
    else if (name == u"miXObsah")
        main.ZobrazNapovedu();
    else if (name == u"miKKalkulacka") {
        // The active data window gets the first chance to calculate for its field. The plain
        // calculator opens when there is no such window or it returns false.
        TfmAbsDb *data = main.AktivniDataForm();
        if (!data || !data->CalcForActiveField())
            main.Kalkulacka();
    } else if (name == u"miUUcetniUzaverka") {
        // The item opens a help topic, chosen by the kind at the moment of the click. The row's
        // mask SD leaves kind S for the second topic.
        const QString topic = unitKind() == D ? QStringLiteral("207020") : QStringLiteral("207010");
        OpenHelpTopic(main.HelpFile(), topic);
    }
}

// Collects the table names for which the main window has neither an action nor a menu, in the
// order of the tables. An empty list means that every name checked here was found.
QStringList MissingMainCommandItems(const TfmMain &main) {
    QStringList names;
    // A name is listed once however many tables mention it: miLRady has its own row and is
    // followed by three others.
    const auto need = [&](const char *name) {
        const QString n = QLatin1String(name);
        if (!main.Action(n) && !main.Menu(n) && !names.contains(n))
            names << n;
    };
    for (const TCommand &c : kCommands) {
        need(c.item);
        if (c.follows)
            need(c.follows);
    }
    for (const char *group : kGroups)
        need(group);
    for (const char *tool : kToolItems)
        need(tool);
    // Just the tool's name is checked, as the submenu belongs to the data window's editor menu and
    // not to the main window.
    for (const auto &[tool, submenu] : kToolSubmenus)
        need(tool);
    for (const TCaption &c : kCaptions)
        need(c.item);
    for (const TAgendaButton &b : kAgendaButtons) {
        need(b.button);
        need(b.item);
    }
    for (const char *journal : kJournals)
        need(journal);
    for (const char *button : {"tbbLAdresy", "tbbUUctovyRozvrh", "tbbUCDenik", "tbbParFirmy",
                               "tbbSPreviewZakladniSestava", "miYNastroje"})
        need(button);
    return names;
}

// To be called once for a window, after its actions and menus exist. Each call adds new
// connections, so a second one would run every command twice for a click. Names that are not found
// are logged, and command rows without an action are passed over.
void ConnectMainCommands(TfmMain &main) {
    for (const QString &name : MissingMainCommandItems(main))
        qCWarning(lcForms) << "the main window has no item" << name << "of the command tables";
    // The handlers keep this pointer. The window is also the context object of the connections, so
    // Qt drops them when it is destroyed and no handler outlives it.
    TfmMain *window = &main;
    for (const TCommand &c : kCommands) {
        QAction *a = item(main, c.item);
        // Submenus, the end and the services that the main window or the older modules
        // connect themselves.
        if (!a || c.extra == E::HasItems || c.by == B::Maintenance || c.by == B::Older ||
            !qstrcmp(c.item, "miSKonec") || !qstrcmp(c.item, "miYNastPrg"))
            continue;
        // Copied into the handler, which runs long after this loop has ended.
        const QString name = QLatin1String(c.item);
        QObject::connect(a, &QAction::triggered, window, [window, name] { RunMainCommand(*window, name); });
    }
    // A button runs the command of its item by name, so both take the same path through
    // RunMainCommand.
    for (const TAgendaButton &b : kAgendaButtons) {
        const QString name = QLatin1String(b.item);
        QObject::connect(item(main, b.button), &QAction::triggered, window,
                         [window, name] { RunMainCommand(*window, name); });
    }
    QObject::connect(item(main, "tbbLAdresy"), &QAction::triggered, window,
                     [window] { RunMainCommand(*window, QStringLiteral("miKAdresy")); });
    QObject::connect(item(main, "tbbUUctovyRozvrh"), &QAction::triggered, window,
                     [window] { RunMainCommand(*window, QStringLiteral("miUUctovyRozvrh")); });
    // One name is enough for all kinds: the three journal rows open the same window class, and
    // RunMainCommand looks at the class, not at the kind.
    QObject::connect(item(main, "tbbUCDenik"), &QAction::triggered, window,
                     [window] { RunMainCommand(*window, QStringLiteral("miUDenik")); });
    QObject::connect(item(main, "tbbParFirmy"), &QAction::triggered, window,
                     [window] { RunMainCommand(*window, QStringLiteral("miYNastaveniFirmy")); });
    QObject::connect(item(main, "tbbSPreviewZakladniSestava"), &QAction::triggered, window,
                     [window] { RunMainCommand(*window, QStringLiteral("miSPreviewZakladniSestava")); });
    for (const char *tool : kToolItems) {
        const QString name = QLatin1String(tool);
        QObject::connect(item(main, tool), &QAction::triggered, window,
                         [window, name] { runToolItem(*window, name); });
    }
    // Nástroje offers nothing to click without an active data window.
    QObject::connect(main.Menu(QStringLiteral("miYNastroje")), &QMenu::aboutToShow, window, [window] {
        // Asks for the active data window at the moment of opening, whatever the last update has
        // set.
        window->Menu(QStringLiteral("miYNastroje"))->setEnabled(window->AktivniDataForm() != nullptr);
    });
}

// Works out all states again; to be called whenever the open unit, the active window or the rights
// may have changed. Without the main window's frame it does nothing.
void UpdateMainCommands(TfmMain &main) {
    if (!main.Frame())
        return;
    applyCaptions(main);
    // Read once, so all rows of the pass are judged by the same kind.
    const quint8 kind = unitKind();
    // Ctrl+D is taken from all three journals before one gets it back. Qt treats a key shared by
    // two enabled actions as ambiguous and triggers neither.
    for (const char *journal : kJournals)
        item(main, journal)->setShortcut(QKeySequence());
    // A single pass is enough because of the order of the table: followed items and the items of
    // submenus are settled before the rows that depend on them.
    for (const TCommand &c : kCommands)
        if (QAction *a = itemOrMenu(main, c.item))
            setAvailable(a, available(main, c, kind));
    // Has to wait for the visibility set above and to precede updateAgendy, which puts the
    // shortcut in the button's hint. For kind D the key goes to miUDenik, if it is visible, and
    // the hint of tbbUCDenik ends with it.
    for (const char *journal : kJournals)
        if (QAction *a = item(main, journal); a->isVisible())
            a->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    const bool dataForm = main.AktivniDataForm() != nullptr;
    // The tool items are just disabled, not hidden; the menu that holds them is hidden as a whole
    // below.
    for (const char *tool : kToolItems)
        item(main, tool)->setEnabled(dataForm);
    for (const char *group : kGroups) {
        QMenu *menu = main.Menu(QLatin1String(group));
        if (!menu)
            continue;
        if (menu->objectName() == u"miYNastroje") {
            // Its items are the active window's, copied in when it opens.
            setAvailable(menu->menuAction(), dataForm);
            // Skips the separators and the search for visible items, which would judge this menu
            // by what it held when last opened.
            continue;
        }
        // Comes after the items are settled; a group left with no visible item disappears from the
        // menu bar.
        TidyPopupMenuSeparators(menu);
        setAvailable(menu->menuAction(), MenuItemHasVisibleItems(menu->menuAction()));
    }
    // The bars come last because they copy the final state, hints and shortcuts of the items.
    updateAgendy(main);
    updateFunkce(main);
}

// The entry point for callers that do not hold the main window; before it exists or after it is
// gone the call has no effect.
void TMainMenuCommands::MenuGroups() {
    if (TfmMain *main = TfmMain::Instance())
        UpdateMainCommands(*main);
}
