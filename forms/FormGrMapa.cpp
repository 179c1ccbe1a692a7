/*
 * Shows a clickable map of the program's functions: a list of areas on the left, and for the
 * chosen area an SVG sheet whose pictures start windows, commands or wizards. Two constant tables
 * drive it, one of areas and one of functions with their texts, availability rule and action.
 * Choosing an area loads its drawing, watches the menu commands its rules read and evaluates the
 * rules; the sheet reports the mouse by picture name, and the window looks that name up again to
 * describe or start the function. The window is a single instance kept in the application's state.
 */
#include "forms/FormGrMapa.h"

#include "forms/FormFirmy.h"
#include "forms/FormMain.h"
#include "forms/FormsHost.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "platform/core/Application.h"
#include "system/AccessRights.h"
#include "system/FolderLayout.h"
#include "system/ProgramVariant.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "system/WindowNames.h"

#include "ui_FormGrMapa.h"

#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTreeWidget>

// Stands outside the unnamed namespace because Q_INIT_RESOURCE declares an external function and
// cannot be used inside a namespace.
static void InitMapaResources() {
    Q_INIT_RESOURCE(mapa);
}

namespace {

// ---- the table of the map ------------------------------------------------------------------------

// Which kind of book-keeping the open unit must keep.
enum class TKniha { Libovolna, Domaci, JednoducheNeboPodvojne, Podvojne, NeDomaci };

// When a function is available.
struct TPravidlo {
    // Druh decides which of the fields below are read: Prikazy for Prikaz, the remaining ones for
    // Podminky, none for Nikdy and Vzdy.
    enum TDruh { Nikdy, Vzdy, Prikaz, Podminky } Druh = Vzdy;
    // Prikaz: any of the main window's commands ("|" between names) is visible and enabled.
    const char *Prikazy = nullptr;
    // Podminky: all of these hold.
    bool Jednotka = false; // a unit is open
    TKniha Kniha = TKniha::Libovolna;
    // Zero in BezZakazu or PravoEntita means that the condition is not asked. An entity missing
    // from the catalogue passes this test but fails the next one.
    qint32 BezZakazu = 0;   // the user has not the no-access level on this entity
    qint32 PravoEntita = 0; // the user holds the right on this entity
    qint32 Pravo = 0;
};

// These constants and the small functions below build the rules used in the function table, so
// that a table row reads as a condition.
constexpr TPravidlo Nikdy{TPravidlo::Nikdy};
constexpr TPravidlo Vzdy{TPravidlo::Vzdy};
// The pointer is kept as it is, so the names must be a string literal or otherwise outlive the
// rule.
constexpr TPravidlo Menu(const char *prikazy) {
    return {TPravidlo::Prikaz, prikazy};
}
// Without arguments it asks just for an open unit; an entity adds the no-access test and a kind of
// book-keeping narrows the units.
constexpr TPravidlo Jednotka(qint32 bezZakazu = 0, TKniha kniha = TKniha::Libovolna) {
    return {TPravidlo::Podminky, nullptr, true, kniha, bezZakazu};
}
constexpr TPravidlo Domacnost(qint32 bezZakazu) {
    return Jednotka(bezZakazu, TKniha::Domaci);
}
constexpr TPravidlo BezZakazu(qint32 entita) {
    return {TPravidlo::Podminky, nullptr, false, TKniha::Libovolna, entita};
}
// Pravo(entity, right) alone does not need an open unit, which is how founding a new unit stays
// available with none open; pass true to require one.
constexpr TPravidlo Pravo(qint32 entita, qint32 pravo, bool jednotka = false,
                          TKniha kniha = TKniha::Libovolna) {
    return {TPravidlo::Podminky, nullptr, jednotka, kniha, 0, entita, pravo};
}

// What a click does.
enum class TAkce {
    Zadna,
    Prikaz,            // the first available of the main window's commands named
    Formular,          // the window of the class, through its opener
    Napoveda,          // the help topic "JakZacit"
    Kalkulacka,        // the main window's calculator
    NovaJednotka,      // the new-unit wizard
    Zalohovani,        // the backup, the program goes on
    NastaveniProgramu, // the program settings on the page last used
    Jednotky,          // the units manager
};

// A text in the wordings of the variant (firm, household, taxpayer), and for a double-entry unit.
struct TText {
    // Firma is the fallback and must be filled. Poplatnik is read only when Domacnost is given
    // too, so a text that differs by variant needs all three. Podvojne is checked first and works
    // without the others.
    const char *Firma;
    const char *Domacnost = nullptr;
    const char *Poplatnik = nullptr;
    const char *Podvojne = nullptr;
};

// Slozka and Name together are the key of a function. Name must also be the element id in the
// area's drawing, otherwise the picture gets no place on the sheet. Pravidlo decides whether the
// picture is available and Akce what it does, independently of each other.
struct TFunkce {
    const char *Slozka;
    const char *Name;
    TText Label;
    TText Hint;
    TPravidlo Pravidlo;
    TAkce Akce = TAkce::Zadna;
    // Its meaning follows Akce: command names separated by "|" for Prikaz, the class name of a
    // window for Formular; the other actions do not read it.
    const char *Cil = nullptr;
};

using enum TAkce;

// The order within an area matters where pictures overlap, as the later row wins the mouse. Labels
// are UTF-8 with "\n" as the line break; a "\r" is dropped before drawing. An empty label leaves
// the picture without a caption under it.
const TFunkce kFunkce[] = {
    // Nákup
    {"IdNakup",
     "NakupDodavatele",
     {"Dodavatelé"},
     {"Dodavatelé: adresář firem a osob, od nichž nakupujete."},
     Menu("miKAdresy"),
     Prikaz,
     "miKAdresy"},
    {"IdNakup", "NakupPosta", {"Pošta"}, {"Pošta: evidence došlé a odeslané pošty."}, Nikdy},
    {"IdNakup",
     "NakupVystaveniObjednavky",
     {"Vystavení\r\nobjednávky"},
     {"Vystavení objednávky dodavateli."},
     Menu("miLObjednavky")},
    {"IdNakup",
     "NakupHotovostniUhrada",
     {"Hotovostní\r\núhrada"},
     {"Hotovostní úhrada: zaplacení nákupu z pokladny."},
     Menu("miLPokladna"),
     Prikaz,
     "miLPokladna"},
    {"IdNakup",
     "NakupInvesticniMajetek",
     {""},
     {"Investiční majetek: pořízení dlouhodobého majetku."},
     Nikdy},
    {"IdNakup", "NakupDrobnyMajetek", {""}, {"Drobný majetek: evidence drobného majetku."}, Nikdy},
    {"IdNakup",
     "NakupPrijemFaktury",
     {"Příjem faktury"},
     {"Příjem faktury: zápis faktury od dodavatele."},
     Menu("miLPrijateFaktury")},
    {"IdNakup",
     "NakupUhradaPrevodnimPrikazem",
     {"Úhrada převodním\r\npříkazem"},
     {"Úhrada převodním příkazem: příkaz k úhradě pro banku."},
     Menu("miLPrevodniPrikazy"),
     Prikaz,
     "miLPrevodniPrikazy"},
    {"IdNakup", "NakupPrijemZbozi", {"Příjem zboží"}, {"Příjem zboží na sklad."}, Menu("miSklOper")},
    // Prodej
    {"IdProdej",
     "ProdejOdberatele",
     {"Odběratelé"},
     {"Odběratelé: adresář firem a osob, jimž prodáváte."},
     Menu("miKAdresy"),
     Prikaz,
     "miKAdresy"},
    {"IdProdej", "ProdejCenik", {"Ceník"}, {"Ceník zboží a služeb."}, Menu("miSCenik|miLCenik")},
    {"IdProdej", "ProdejPosta", {"Pošta"}, {"Pošta: evidence došlé a odeslané pošty."}, Nikdy},
    {"IdProdej",
     "ProdejPrijemObjednavky",
     {"Příjem\r\nobjednávky"},
     {"Příjem objednávky od odběratele."},
     Menu("miLObjednavky")},
    {"IdProdej", "ProdejVydejZbozi", {"Výdej zboží"}, {"Výdej zboží ze skladu."}, Menu("miSklOper")},
    {"IdProdej",
     "ProdejVystaveniFaktury",
     {"Vystavení faktury"},
     {"Vystavení faktury odběrateli."},
     Menu("miLVystaveneFaktury")},
    {"IdProdej",
     "ProdejHotovostniUhrada",
     {"Hotovostní úhrada"},
     {"Hotovostní úhrada: příjem peněz do pokladny."},
     Menu("miLPokladna"),
     Prikaz,
     "miLPokladna"},
    {"IdProdej",
     "ProdejUhradaNaUcet",
     {"Úhrada na účet"},
     {"Úhrada na účet: platby odběratelů na bankovní účet."},
     Menu("miLBanka"),
     Prikaz,
     "miLBanka"},
    // Účetnictví of a household
    {"IdEkonomikaDU",
     "EkonomikaDUPrijmyAVydajeVHotovosti",
     {"Příjmy a výdaje \r\nv hotovosti"},
     {"Příjmy a výdaje v hotovosti: doklady o placení hotovými penězi."},
     Domacnost(EntitaPokladna),
     Prikaz,
     "miLPokladna"},
    {"IdEkonomikaDU",
     "EkonomikaDUPlanovanePrijmyAVydaje",
     {"Plánované příjmy\r\na výdaje"},
     {"Plánované příjmy a výdaje: platby, které vás čekají, a jejich úhrady."},
     Domacnost(EntitaPohledavkyAZavazky),
     Prikaz,
     "miLPZ"},
    {"IdEkonomikaDU",
     "EkonomikaDUPrikazKUhrade",
     {"Příkazy k úhradě"},
     {"Příkazy k úhradě: platby odesílané z bankovního účtu."},
     Domacnost(EntitaPrikazyKUhrade),
     Prikaz,
     "miLPrevodniPrikazy"},
    {"IdEkonomikaDU",
     "EkonomikaDUBankovniUctyAUspory",
     {"Bankovní účty a úspory"},
     {"Bankovní účty a úspory: výpisy z účtů a pohyby na nich."},
     Domacnost(EntitaBankovniVypisy),
     Prikaz,
     "miLBanka"},
    {"IdEkonomikaDU",
     "EkonomikaDUUcetniDenik",
     {"Peněžní deník"},
     {"Peněžní deník: všechny příjmy a výdaje na jednom místě."},
     Domacnost(EntitaDenik),
     Prikaz,
     "miHDenik"},
    {"IdEkonomikaDU",
     "EkonomikaDUPrehledPrijmuAVydaju",
     {"Přehled příjmů\r\na výdajů"},
     {"Přehled příjmů a výdajů: druhy příjmů a výdajů a jejich součty."},
     Domacnost(EntitaDruhyUctovani),
     Prikaz,
     "miLDruhy"},
    {"IdEkonomikaDU",
     "EkonomikaDUSpotreby",
     {"Spotřeby"},
     {"Spotřeby: odečty elektřiny, plynu, vody a dalších měřidel."},
     Domacnost(EntitaSpotreby),
     Prikaz,
     "miKSpotreby"},
    // Účetnictví of the other variants
    {"IdEkonomikaUc",
     "EkonomikaUcPokladna",
     {"Pokladna"},
     {"Pokladna: příjmové a výdajové pokladní doklady."},
     Menu("miLPokladna"),
     Prikaz,
     "miLPokladna"},
    {"IdEkonomikaUc",
     "EkonomikaUcPocatecniStavy",
     {"Počáteční stavy"},
     {"Počáteční stavy: průvodce zadáním počátečních zůstatků."},
     Jednotka(0, TKniha::JednoducheNeboPodvojne),
     Formular,
     kOknoLPSPruv},
    {"IdEkonomikaUc",
     "EkonomikaUcUzaverkoveOperace",
     {"Uzávěrkové\r\noperace"},
     {"Uzávěrkové operace na konci účetního období."},
     Menu("miCUzaverkoveOperace"),
     Prikaz,
     "miCUzaverkoveOperace"},
    {"IdEkonomikaUc",
     "EkonomikaUcBanka",
     {"Bankovní výpisy"},
     {"Bankovní výpisy: pohyby na bankovních účtech."},
     Menu("miLBanka"),
     Prikaz,
     "miLBanka"},
    {"IdEkonomikaUc",
     "EkonomikaUcPenezniDenik",
     {"Peněžní deník", nullptr, nullptr, "Účetní deník"},
     {"Peněžní deník: všechny zaúčtované doklady.", nullptr, nullptr,
      "Účetní deník: všechny zaúčtované doklady."},
     Menu("miCDenik|miUDenik"),
     Prikaz,
     "miCDenik|miUDenik"},
    {"IdEkonomikaUc",
     "EkonomikaUcDanZPrijmu",
     {"Daň z příjmů"},
     {"Daň z příjmů: podklady pro daňové přiznání."},
     Menu("miLDanZPrijmu")},
    {"IdEkonomikaUc",
     "EkonomikaUcOstatniUcetniOperace",
     {"Ostatní účetní\r\noperace"},
     {"Ostatní účetní operace: interní doklady."},
     Menu("miLInterniDoklady"),
     Prikaz,
     "miLInterniDoklady"},
    {"IdEkonomikaUc",
     "EkonomikaUcPohledavkyAZavazky",
     {"Pohledávky a\r\nzávazky"},
     {"Pohledávky a závazky: faktury vystavené i přijaté a jejich úhrady."},
     Menu("miLPZ"),
     Prikaz,
     "miLPZ"},
    {"IdEkonomikaUc",
     "EkonomikaUcDPH",
     {"Daň z přidané\r\nhodnoty"},
     {"Daň z přidané hodnoty: přiznání k DPH."},
     Menu("miLDPH")},
    // Personalistika a mzdy
    {"IdMzdy",
     "MzdyPersonalistika",
     {"Personalistika"},
     {"Personalistika: údaje o zaměstnancích."},
     Jednotka(EntitaPersonalistika)},
    {"IdMzdy",
     "MzdyMesMzdy",
     {"Měsíční mzdy"},
     {"Měsíční mzdy: výpočet mezd za měsíc."},
     Jednotka(EntitaMesicniMzdy)},
    {"IdMzdy",
     "MzdyPrumVyd",
     {"Výpočet průměrného \r\nvýdělku"},
     {"Výpočet průměrného výdělku zaměstnanců."},
     Pravo(EntitaPrumernyVydelek, RightPouzit, true)},
    {"IdMzdy",
     "MzdyPZ",
     {"Přenos do \r\npohledávek a závazků"},
     {"Přenos mezd do pohledávek a závazků."},
     Pravo(EntitaPrenosMezdDoPZ, RightPouzit, true)},
    {"IdMzdy",
     "MzdyID",
     {"Zaúčtování"},
     {"Zaúčtování mezd do účetního deníku."},
     Pravo(EntitaZauctovaniMezd, RightPouzit, true, TKniha::Podvojne)},
    {"IdMzdy", "MzdyTskVyplaty", {"Sestavy výplatních pásek"}, {"Sestavy výplatních pásek."}, Jednotka()},
    {"IdMzdy", "MzdyTskZP", {"Sestavy pro ZP"}, {"Sestavy pro zdravotní pojišťovny."}, Jednotka()},
    {"IdMzdy",
     "MzdyTskOSSZ",
     {"Sestavy pro OSSZ"},
     {"Sestavy pro správu sociálního zabezpečení."},
     Jednotka()},
    {"IdMzdy", "MzdyTskFU", {"Sestavy pro FÚ"}, {"Sestavy pro finanční úřad."}, Jednotka()},
    // Kancelář
    {"IdKancelar",
     "KancelarAdresar",
     {"Adresář"},
     {"Adresář: firmy a osoby, s nimiž jednáte."},
     Jednotka(EntitaAdresar),
     Prikaz,
     "miKAdresy"},
    {"IdKancelar",
     "KancelarKalendar",
     {"Kalendář"},
     {"Kalendář: svátky, pracovní dny a připomínky."},
     BezZakazu(EntitaKalendar),
     Formular,
     kOknoGKalendar},
    {"IdKancelar", "KancelarKalkulacka", {"Kalkulačka"}, {"Kalkulačka s výpočtem DPH."}, Vzdy, Kalkulacka},
    {"IdKancelar", "KancelarPosta", {"Pošta"}, {"Pošta: evidence došlé a odeslané pošty."}, Nikdy},
    {"IdKancelar",
     "KancelarKnihaJizd",
     {"Kniha jízd"},
     {"Kniha jízd: vozidla, jízdy a jejich náklady."},
     Jednotka(EntitaKnihaJizd),
     Prikaz,
     "miKJizdy"},
    {"IdKancelar",
     "KancelarTiskopisy",
     {"Tiskopisy"},
     {"Tiskopisy: formuláře k vyplnění a tisku."},
     Jednotka(0, TKniha::NeDomaci)},
    // Správa
    {"IdSprava",
     "SpravaNapoveda",
     {"Nápověda"},
     {"Nápověda: jak s programem začít a jak v něm pracovat."},
     Vzdy,
     Napoveda},
    {"IdSprava",
     "SpravaZavedeniNoveDomacnosti",
     {"Zavedení nové\nfirmy", "Zavedení nové\ndomácnosti", "Zavedení nového\npoplatníka"},
     {"Zavedení nové firmy do programu.", "Zavedení nové domácnosti do programu.",
      "Zavedení nového poplatníka do programu."},
     Pravo(EntitaSpravceFirem, RightZalozit),
     NovaJednotka},
    {"IdSprava",
     "SpravaZalohovaniDat",
     {"Zálohování dat"},
     {"Zálohování dat do archivu."},
     Menu("miYZalohovaniDat"),
     Zalohovani},
    {"IdSprava",
     "SpravaNastaveniProgramu",
     {"Nastavení programu"},
     {"Nastavení programu: vzhled, potvrzování, složka sdílených dat a přihlášení uživatelé."},
     Pravo(EntitaNastaveniProgramu, RightZmenit),
     NastaveniProgramu},
    {"IdSprava",
     "SpravaNastaveniDomacnosti",
     {"Nastavení firmy", "Nastavení domácnosti", "Nastavení poplatníka"},
     {"Nastavení firmy: údaje a parametry otevřené firmy.",
      "Nastavení domácnosti: údaje a parametry otevřené domácnosti.",
      "Nastavení poplatníka: údaje a parametry otevřeného poplatníka."},
     Pravo(EntitaNastaveniFirmy, RightZmenit, true),
     Prikaz,
     "miYNastaveniFirmy"},
    {"IdSprava",
     "SpravaVyberDomacnosti",
     {"Výběr firmy", "Výběr domácnosti", "Výběr poplatníka"},
     {"Výběr firmy: seznam firem, s nimiž pracujete.",
      "Výběr domácnosti: seznam domácností, s nimiž pracujete.",
      "Výběr poplatníka: seznam poplatníků, s nimiž pracujete."},
     Vzdy,
     Jednotky},
};

// The areas in list order; the two sheets of Účetnictví belong to the variants.
struct TSlozka {
    // The Id is also what the user's settings store as the last area, so renaming one makes a
    // stored choice unknown and the map opens with nothing selected.
    const char *Id;
    const char *Caption;
    const char *List; // the sheet's drawing and the prefix of its background
    const char *Hint;
    // Domacnost and Ostatni exclude each other, which leaves one Účetnictví sheet in the list in
    // any variant.
    enum { Vzdy, Domacnost, Ostatni } Varianta = Vzdy;
};

// Besides giving the order of the list, each Id here must match the Slozka of the function rows
// that belong on its sheet.
const TSlozka kSlozky[] = {
    {"IdEkonomikaDU", "Účetnictví", "EkonomikaDU",
     "Účetnictví domácnosti: příjmy a výdaje v hotovosti i na účtech, plánované platby, peněžní deník a "
     "přehledy.",
     TSlozka::Domacnost},
    {"IdEkonomikaUc", "Účetnictví", "EkonomikaUc",
     "Účetnictví: pokladna, banka, pohledávky a závazky, deník, daně a uzávěrka.", TSlozka::Ostatni},
    {"IdNakup", "Nákup", "Nakup", "Nákup: od dodavatele přes objednávku a přijatou fakturu až k úhradě."},
    {"IdProdej", "Prodej", "Prodej",
     "Prodej: od odběratele přes objednávku a vystavenou fakturu až k úhradě."},
    {"IdMzdy", "Personalistika a mzdy", "Mzdy",
     "Personalistika a mzdy: zaměstnanci, mzdy a sestavy pro úřady."},
    {"IdKancelar", "Kancelář", "Kancelar",
     "Kancelář: adresář, kalendář, kalkulačka, kniha jízd a tiskopisy."},
    {"IdSprava", "Správa", "Sprava",
     "Správa: nápověda, nastavení programu, zálohování dat, zavedení a výběr %1."},
};

// List items are recognised by the Id under this role, not by their caption, since two areas share
// the caption "Účetnictví".
constexpr int kIdRole = Qt::UserRole;

// The comparison covers both special cases: in the household variant a Domacnost area gives true
// == true and is offered, an Ostatni area gives false == true and is not. In the other variants
// the results swap.
bool NabizenaSlozka(const TSlozka &s) {
    return s.Varianta == TSlozka::Vzdy || (s.Varianta == TSlozka::Domacnost) == IsVariantaDomacnost();
}

// An empty or unknown id gives null, which callers take as no area being selected.
const TSlozka *NajdiSlozku(const QString &id) {
    for (const TSlozka &s : kSlozky)
        if (id == QLatin1String(s.Id))
            return &s;
    return nullptr;
}

// Looks in the given area only, so a name from another sheet is not found.
const TFunkce *NajdiFunkci(const QString &slozka, const QString &name) {
    for (const TFunkce &f : kFunkce)
        if (slozka == QLatin1String(f.Slozka) && name == QLatin1String(f.Name))
            return &f;
    return nullptr;
}

// Gives null when the forms host is not the main window. Command rules then count as unmet, and
// the actions that need the window end in a message.
TfmMain *HlavniOkno() {
    return dynamic_cast<TfmMain *>(&FormsHost());
}

// An empty type stands for no open unit. It matches no kind of book-keeping, but it also differs
// from "H", which the NeDomaci rule has to allow for.
QString TypJednotky() {
    return IsFirmaOpen() ? SystemApp().Providers().UnitData().CurrentFirmaTypOrganizace() : QString();
}

// The result depends on the open unit as well as on the variant, so labels have to be read again
// when the unit changes. For a double-entry unit the journal reads "Účetní deník", otherwise
// "Peněžní deník".
QString Text(const TText &t) {
    if (t.Podvojne && IsPodvojneUcetnictvi(TypJednotky()))
        return QString::fromUtf8(t.Podvojne);
    // Texts with a single wording skip the variant and go straight to Firma.
    if (t.Domacnost)
        return TextPodleVarianty(QString::fromUtf8(t.Firma), QString::fromUtf8(t.Domacnost),
                                 QString::fromUtf8(t.Poplatnik));
    return QString::fromUtf8(t.Firma);
}

// An area's hint; "%1" stands for the unit's noun in the genitive ("domácnosti").
QString HintSlozky(const TSlozka &s) {
    const QString hint = QString::fromUtf8(s.Hint);
    // QString::arg warns when the text has no marker, hence the test first.
    return hint.contains(QLatin1String("%1")) ? hint.arg(NazevUJVarianta(2)) : hint;
}

// "miCDenik|miUDenik" gives two names in that order, and a name without "|" gives a list of one.
// The order is the order of preference when a command is run.
QStringList Jmena(const char *list) {
    return QString::fromLatin1(list).split(u'|');
}

// A command is available when its action is visible and enabled.
bool PrikazDostupny(TfmMain *main, const QString &name) {
    // A missing main window and an unknown command name both end as not available.
    QAction *action = main ? main->Action(name) : nullptr;
    return action && action->isVisible() && action->isEnabled();
}

// An entity the rights catalogue lacks holds no right and no refusal.
const TAccessEntity *Entita(qint32 id) {
    return HasSystemApp() ? EntityTree().FindById(id) : nullptr;
}

// Evaluates a rule against the present state and caches nothing, so callers must ask again after a
// change of unit, rights or commands. For Podminky each failed condition returns false at once,
// and true is reached only at the end.
bool Splneno(const TPravidlo &p) {
    switch (p.Druh) {
    case TPravidlo::Nikdy:
        return false;
    case TPravidlo::Vzdy:
        return true;
    // One available command is enough: "miSCenik|miLCenik" holds when either of the two can be
    // used.
    case TPravidlo::Prikaz: {
        TfmMain *main = HlavniOkno();
        for (const QString &name : Jmena(p.Prikazy))
            if (PrikazDostupny(main, name))
                return true;
        return false;
    }
    case TPravidlo::Podminky:
        break;
    }
    const bool open = IsFirmaOpen();
    if (p.Jednotka && !open)
        return false;
    // Read after the test for an open unit, but a rule need not ask for one, so the type may be
    // empty here.
    const QString typ = TypJednotky();
    switch (p.Kniha) {
    case TKniha::Libovolna:
        break;
    // No separate test for an open unit is needed, because the empty type is not "H".
    case TKniha::Domaci:
        if (typ != QLatin1String("H"))
            return false;
        break;
    case TKniha::JednoducheNeboPodvojne:
        if (!IsJednoducheUcetnictvi(typ) && !IsPodvojneUcetnictvi(typ))
            return false;
        break;
    case TKniha::Podvojne:
        if (!IsPodvojneUcetnictvi(typ))
            return false;
        break;
    // The type alone would not do: with no unit open it is empty, differs from "H" and would pass
    // as not a household.
    case TKniha::NeDomaci:
        if (!open || typ == QLatin1String("H"))
            return false;
        break;
    }
    // A refusal has to be stated explicitly: an entity the catalogue lacks, or no system object at
    // all, lets the rule pass.
    if (p.BezZakazu) {
        const TAccessEntity *e = Entita(p.BezZakazu);
        if (e && FormsHost().HasNoAccess(*e))
            return false;
    }
    // The opposite of the test above: a right has to be proved, so a missing entity fails the
    // rule.
    if (p.PravoEntita) {
        const TAccessEntity *e = Entita(p.PravoEntita);
        if (!e || !FormsHost().HasRight(*e, p.Pravo))
            return false;
    }
    return true;
}

// The label is flattened to one line for the message: "Hotovostní\r\núhrada" becomes "Hotovostní
// úhrada".
void NeniKDispozici(const TFunkce &f) {
    MsgInfo(QString(),
            QStringLiteral("%1 není k dispozici.").arg(Text(f.Label).remove(u'\r').replace(u'\n', u' ')));
}

// The click of an available function: the same command as the main menu's.
void Spust(const TFunkce &f) {
    TfmMain *main = HlavniOkno();
    switch (f.Akce) {
    case Zadna:
        return;
    case Prikaz: {
        // The first of the commands that is available, else the first that exists.
        QAction *action = nullptr;
        // For "miCDenik|miUDenik" with the first command disabled and the second enabled, the
        // second is taken. With both disabled the first one found stays in action, so the search
        // goes on past it but does not forget it.
        for (const QString &name : Jmena(f.Cil)) {
            QAction *a = main ? main->Action(name) : nullptr;
            if (a && PrikazDostupny(main, name)) {
                action = a;
                break;
            }
            if (!action)
                action = a;
        }
        // Reached without an action only if the main window is missing or knows none of the names.
        // A disabled command is still run below by emitting its signal, because QAction::trigger()
        // does nothing on a disabled action.
        if (!action)
            return NeniKDispozici(f);
        // The map's own rule decided: the command's handler runs even where the menu's rule is
        // stricter (a household's planned payments follow the cash desk in the menu).
        emit action->triggered(false);
        return;
    }
    // The class name from the table is handed to the forms host; a null result means that the
    // window could not be had, and the user is told.
    case Formular:
        if (!FormsHost().FindAgendaForm(QString::fromLatin1(f.Cil), true))
            NeniKDispozici(f);
        return;
    case NovaJednotka:
        ZalozFirmu();
        return;
    default:
        break;
    }
    // Past this point the actions call the main window directly.
    if (!main)
        return NeniKDispozici(f);
    switch (f.Akce) {
    case Napoveda:
        main->ZobrazNapovedu();
        break;
    case Kalkulacka:
        main->Kalkulacka();
        break;
    case Zalohovani:
        main->SpustZalohovani(false);
        break;
    case NastaveniProgramu:
        main->ZobrazNastaveniProgramu(-1);
        break;
    case Jednotky:
        main->ZobrazFirmy();
        break;
    default:
        break;
    }
}

// Holds the open map in the state of the current application instead of a global variable. The
// QPointer turns null by itself when the window is deleted.
struct MapaSlot {
    QPointer<TfmGrMapa> form;
};

// Returns a reference, so the same function serves for reading, setting and clearing the instance.
QPointer<TfmGrMapa> &grMapaInstance() {
    return CurrentApplication().State<MapaSlot>().form;
}

} // namespace

// ---- the selection frame -----------------------------------------------------------------------

// A maroon frame around the picture under the mouse; drawn only over an available one. The
// mouse goes through it to the sheet.
class TSelectionFrame : public QWidget {
public:
    explicit TSelectionFrame(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("pbimSelectionRect"));
        // Without this the frame, raised above the sheet, would take the mouse moves and clicks
        // meant for the picture beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    // Visible and drawn are separate: over an unavailable picture the frame is shown in its place
    // but paints nothing, so it can appear at once when the picture becomes available.
    bool Drawn = false;

protected:
    void paintEvent(QPaintEvent *) override {
        if (!Drawn)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x80, 0x00, 0x00), 2.5));
        // The pen is 2.5 wide and reaches 1.25 to either side of its path, so the inset of 1.5
        // keeps the whole stroke inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 13, 13);
    }
};

// ---- the sheet ---------------------------------------------------------------------------------

namespace {
// The frame stands this far outside the picture.
constexpr int kFrameMargin = 4;
} // namespace

TMapaList::TMapaList(QWidget *parent) : QWidget(parent), m_frame(new TSelectionFrame(this)) {
    // Qt sends move events without a pressed button only when tracking is on, and the hover
    // effects depend on them.
    setMouseTracking(true);
    setAutoFillBackground(false);
}

TMapaList::~TMapaList() = default;

// Drops the old sheet before it tries the new one, so a drawing that fails to load leaves an empty
// sheet and not the previous area's pictures. Returns false in that case.
bool TMapaList::Load(const QString &file, std::vector<TObrazek> pictures) {
    Release();
    auto renderer = std::make_unique<QSvgRenderer>(file);
    if (!renderer->isValid())
        return false;
    m_renderer = std::move(renderer);
    m_file = file;
    for (TObrazek &picture : pictures) {
        // A function the drawing lacks has no place on the sheet.
        if (!m_renderer->elementExists(picture.Name))
            continue;
        // boundsOnElement leaves out the transformations of the parent elements; mapping through
        // transformForElement brings the rectangle into the coordinates of the whole drawing.
        const QRectF bounds =
            m_renderer->transformForElement(picture.Name).mapRect(m_renderer->boundsOnElement(picture.Name));
        m_polozky.push_back({std::move(picture), bounds});
    }
    // The size hint comes from the drawing and has just changed, so the surrounding layout has to
    // ask for it again.
    updateGeometry();
    update();
    return true;
}

// Returns the sheet to its state before any loading; it may be called when nothing is loaded.
void TMapaList::Release() {
    m_renderer.reset();
    m_file.clear();
    m_polozky.clear();
    m_frame->hide();
    // Forgetting the last description makes the first mouse move on the next sheet report again,
    // even if it comes to no picture.
    m_lastHint = QString();
    m_hintShown = false;
    unsetCursor();
    updateGeometry();
    update();
}

const TMapaList::TPolozka *TMapaList::Find(const QString &name) const {
    for (const TPolozka &p : m_polozky)
        if (p.Obrazek.Name == name)
            return &p;
    return nullptr;
}

// Does nothing for a name that is not on the sheet or a state that has not changed, so it can be
// called for all functions on every refresh without needless repaints.
void TMapaList::SetAvailable(const QString &name, bool available) {
    for (TPolozka &p : m_polozky)
        if (p.Obrazek.Name == name && p.Obrazek.Available != available) {
            p.Obrazek.Available = available;
            // The frame does not remember its picture, so it is recognised by its place. If the
            // mouse rests on this picture, the frame appears or vanishes at once, without waiting
            // for the next move.
            if (m_frame->isVisible() &&
                m_frame->geometry() ==
                    PictureRect(name).adjusted(-kFrameMargin, -kFrameMargin, kFrameMargin, kFrameMargin)) {
                m_frame->Drawn = available;
                m_frame->update();
            }
            update();
        }
}

// Repaints only on a real change, like SetAvailable.
void TMapaList::SetLabel(const QString &name, const QString &label) {
    for (TPolozka &p : m_polozky)
        if (p.Obrazek.Name == name && p.Obrazek.Label != label) {
            p.Obrazek.Label = label;
            update();
        }
}

// A name missing from the sheet counts as unavailable.
bool TMapaList::IsAvailable(const QString &name) const {
    const TPolozka *p = Find(name);
    return p && p->Obrazek.Available;
}

QWidget *TMapaList::SelectionFrame() const {
    return m_frame;
}

// A visible frame is not enough, as it is also shown, unpainted, over unavailable pictures.
bool TMapaList::FrameDrawn() const {
    return m_frame->isVisible() && m_frame->Drawn;
}

// The drawing is shown at its own size and not scaled to the widget; without a drawing the size is
// 0 by 0.
QSize TMapaList::sizeHint() const {
    return m_renderer ? m_renderer->defaultSize() : QSize(0, 0);
}

// The top left corner of the drawing, centred in the widget. With a widget 1000 wide and a drawing
// 800 wide x is 100; in a widget narrower than the drawing x stays 0, so its left edge is not cut
// off. Painting and mouse tests must both use it, or clicks would miss the pictures.
QPointF TMapaList::Origin() const {
    const QSize size = sizeHint();
    return QPointF(std::max(0, (width() - size.width()) / 2), std::max(0, (height() - size.height()) / 2));
}

// In widget coordinates, rounded outwards to whole pixels; a null rectangle for an unknown name.
QRect TMapaList::PictureRect(const QString &name) const {
    const TPolozka *p = Find(name);
    return p ? p->Bounds.translated(Origin()).toAlignedRect() : QRect();
}

QString TMapaList::PictureAt(const QPoint &pos) const {
    // Searched from the end, so that of overlapping pictures the one added last is found.
    for (auto it = m_polozky.rbegin(); it != m_polozky.rend(); ++it)
        if (it->Bounds.translated(Origin()).contains(pos))
            return it->Obrazek.Name;
    return QString();
}

// The drawing is rendered whole in one step; covers and labels are then painted over it for each
// picture, so the SVG itself needs no disabled versions.
void TMapaList::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xF4, 0xF5, 0xF7));
    if (!m_renderer)
        return;
    const QPointF origin = Origin();
    m_renderer->render(&painter, QRectF(origin, QSizeF(sizeHint())));
    painter.setRenderHint(QPainter::Antialiasing);
    for (const TPolozka &p : m_polozky) {
        const QRectF bounds = p.Bounds.translated(origin);
        if (!p.Obrazek.Available) {
            // The cover: the picture washed out and hatched, as a thing that cannot be used now.
            QPainterPath shape;
            // Enlarged by one pixel on each side, so the edge of the picture does not show around
            // the cover.
            shape.addRoundedRect(bounds.adjusted(-1, -1, 1, 1), 12, 12);
            painter.fillPath(shape, QColor(0xEC, 0xEF, 0xF1, 215));
            painter.fillPath(shape, QBrush(QColor(0x90, 0x9A, 0xA4, 90), Qt::BDiagPattern));
            painter.setPen(QPen(QColor(0xA0, 0xA8, 0xB0), 1, Qt::DashLine));
            painter.drawPath(shape);
        }
        QString label = p.Obrazek.Label;
        // Must go before the text is drawn: labels break lines with "\r\n" and only the "\n" is
        // wanted.
        label.remove(u'\r');
        if (label.trimmed().isEmpty())
            continue;
        painter.setPen(p.Obrazek.Available ? QColor(0x26, 0x32, 0x38) : QColor(0x9A, 0xA3, 0xA8));
        // A box 160 wide and 40 high, centred 5 below the picture: for a centre at x 200 and a
        // bottom at 100 it covers x 120 to 280 and y 105 to 145. The text is not wrapped, so long
        // labels need their own line breaks.
        const QRectF box(bounds.center().x() - 80, bounds.bottom() + 5, 160, 40);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, label);
    }
}

// Sets the frame, the cursor and the description from one position. The first two are set on each
// move, so they also follow a change of availability.
void TMapaList::Hover(const QPoint &pos) {
    const QString name = PictureAt(pos);
    // Between pictures the name is empty; it is still reported below, which lets the window go
    // back to the area's description.
    if (name.isEmpty()) {
        m_frame->hide();
        unsetCursor();
    } else {
        const bool available = IsAvailable(name);
        m_frame->setGeometry(
            PictureRect(name).adjusted(-kFrameMargin, -kFrameMargin, kFrameMargin, kFrameMargin));
        m_frame->Drawn = available;
        m_frame->show();
        m_frame->raise();
        m_frame->update();
        setCursor(available ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    }
    // The description changes only when the mouse comes onto another picture.
    if (!m_hintShown || name != m_lastHint) {
        // The flag is needed beside the name because after a load the last name is empty, the same
        // as the name reported between pictures.
        m_hintShown = true;
        m_lastHint = name;
        emit PictureEntered(name);
    }
}

void TMapaList::mouseMoveEvent(QMouseEvent *event) {
    Hover(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

// The picture under the mouse at the release decides, and an unavailable one sends nothing. The
// base class gets the event in either case.
void TMapaList::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        const QString name = PictureAt(event->position().toPoint());
        if (!name.isEmpty() && IsAvailable(name))
            emit PictureClicked(name);
    }
    QWidget::mouseReleaseEvent(event);
}

// No move event comes once the mouse is outside, so the frame and the cursor must be put back
// here.
void TMapaList::leaveEvent(QEvent *event) {
    m_frame->hide();
    unsetCursor();
    QWidget::leaveEvent(event);
}

// ---- the window --------------------------------------------------------------------------------

TfmGrMapa *fmGrMapa() {
    // Null when no map is open.
    return grMapaInstance().data();
}

// Keeps to one map: an open one is brought up again, otherwise a new one is created.
TfmGrMapa *ZobrazMapu() {
    if (TfmGrMapa *open = fmGrMapa()) {
        open->ShowExisting();
        return open;
    }
    return CreateForm<TfmGrMapa>();
}

// The resources are registered before any sheet can be loaded, since the drawings are read from
// ":/mapa/" paths.
TfmGrMapa::TfmGrMapa(QWidget *parent) : TfmAbsMdi(parent), m_ui(std::make_unique<Ui::fmGrMapa>()) {
    InitMapaResources();
}

TfmGrMapa::~TfmGrMapa() = default;

QTreeWidget *TfmGrMapa::twNavig() const {
    return m_ui->twNavig;
}
QLabel *TfmGrMapa::laPopis() const {
    return m_ui->laPopis;
}
TMapaList *TfmGrMapa::Notebook1() const {
    return m_ui->Notebook1;
}

// Creates the widgets that the other methods reach through m_ui, so it has to run before any of
// them. It also records the window as the open instance.
void TfmGrMapa::SetupDesign() {
    m_ui->setupUi(this);
    grMapaInstance() = this;
    m_ui->sbList->setStyleSheet(QStringLiteral("QScrollArea { background: #F4F5F7; }"));
    m_ui->twNavig->setStyleSheet(QStringLiteral("QTreeWidget::item { padding: 5px 4px; }"));
    m_ui->laPopis->setStyleSheet(QStringLiteral(
        "QLabel { background: #FFFDF0; border: 1px solid #E3DDB8; border-radius: 4px; color: #3E3A20; }"));
    // This signal comes from the user's choice in the list. Changes made in code block it and call
    // ZmenaSlozky themselves.
    connect(m_ui->twNavig, &QTreeWidget::currentItemChanged, this, [this] { ZmenaSlozky(); });
    connect(m_ui->Notebook1, &TMapaList::PictureEntered, this,
            [this](const QString &name) { PopisObrazku(name); });
    connect(m_ui->Notebook1, &TMapaList::PictureClicked, this,
            [this](const QString &name) { SpustFunkci(name); });
}

void TfmGrMapa::FormCreate() {
    // The list must have its items before the stored or the default area can be selected in it.
    RefreshData();
    TfmAbsMdi::FormCreate();
    // Without a settings file the default area is shown.
    if (GetUserIniFileName().isEmpty())
        VyberSlozku(QStringLiteral("IdSprava"));
}

void TfmGrMapa::FormDestroy() {
    // The watched commands belong to the main window, so they are let go first; a change in them
    // must not start a refresh while this window is closing.
    for (const QMetaObject::Connection &c : m_sledovane)
        disconnect(c);
    m_sledovane.clear();
    // Clears the record only if it still points here, so another map's entry would be left alone.
    if (grMapaInstance() == this)
        grMapaInstance() = nullptr;
    TfmAbsMdi::FormDestroy();
}

void TfmGrMapa::LoadFromIni(TExIniFile &ini) {
    TfmAbsMdi::LoadFromIni(ini);
    // A stored area that the present variant does not offer, say IdEkonomikaDU outside the
    // household variant, is not found; nothing is selected and the sheet stays empty. The default
    // applies only when the key is missing.
    VyberSlozku(ini.ReadString(GetIniSection(), QStringLiteral("Slozka"), QStringLiteral("IdSprava")));
}

void TfmGrMapa::SaveToIni(TExIniFile &ini) {
    TfmAbsMdi::SaveToIni(ini);
    // Without a selected area an empty text is written.
    ini.WriteString(GetIniSection(), QStringLiteral("Slozka"), Slozka());
}

void TfmGrMapa::AccessChanged() {
    TfmAbsMdi::AccessChanged();
    // Rights enter the rules but send no signal of their own to this window, so the areas and the
    // availability are worked out again here.
    RefreshData();
}

QString TfmGrMapa::Slozka() const {
    QTreeWidgetItem *item = m_ui->twNavig->currentItem();
    return item ? item->data(0, kIdRole).toString() : QString();
}

// Selects by Id, or clears the selection when the Id is empty or not offered.
void TfmGrMapa::VyberSlozku(const QString &id) {
    QTreeWidget *tree = m_ui->twNavig;
    QTreeWidgetItem *found = nullptr;
    for (int i = 0; i < tree->topLevelItemCount() && !found; ++i)
        if (tree->topLevelItem(i)->data(0, kIdRole).toString() == id)
            found = tree->topLevelItem(i);
    {
        // With the signal blocked ZmenaSlozky runs exactly once, from the call below, and it runs
        // even when the selected item stays the same, when the list would send no signal.
        const QSignalBlocker blocker(tree);
        if (found)
            tree->setCurrentItem(found);
        else
            tree->setCurrentIndex(QModelIndex());
    }
    // Outside the block on purpose: a refresh relies on this call to update the sheet for an
    // unchanged area.
    ZmenaSlozky();
}

void TfmGrMapa::RefreshData() {
    // Must be read before the list is cleared, as the Id lives in the items.
    const QString selected = Slozka();
    QTreeWidget *tree = m_ui->twNavig;
    tree->setUpdatesEnabled(false);
    {
        // Clearing and filling can change the current item, and each such signal would load or
        // release a sheet on the way.
        const QSignalBlocker blocker(tree);
        tree->clear();
        for (const TSlozka &s : kSlozky) {
            if (!NabizenaSlozka(s))
                continue;
            auto *item = new QTreeWidgetItem(tree, {QString::fromUtf8(s.Caption)});
            item->setData(0, kIdRole, QString::fromLatin1(s.Id));
        }
    }
    tree->setUpdatesEnabled(true);
    // Finds the area again by Id and refreshes its sheet; if it is no longer offered, the
    // selection and the sheet are cleared.
    VyberSlozku(selected);
}

void TfmGrMapa::ZmenaSlozky() {
    // The old connections go before new ones are made. Otherwise each refresh would add another
    // set and one change of a command would evaluate the rules several times.
    for (const QMetaObject::Connection &c : m_sledovane)
        disconnect(c);
    m_sledovane.clear();
    const QString id = Slozka();
    const TSlozka *slozka = NajdiSlozku(id);
    TMapaList *list = m_ui->Notebook1;
    if (!slozka) {
        list->Release();
        m_ui->laPopis->clear();
        return;
    }
    const QString file = QStringLiteral(":/mapa/%1.svg").arg(QString::fromLatin1(slozka->List));
    // When the same area is refreshed the drawing stays loaded, and just the labels and the
    // availability are updated further down.
    if (list->LoadedFile() != file) {
        // The other sheets' drawings go: only the one on screen is held.
        std::vector<TMapaList::TObrazek> pictures;
        // Pictures start as unavailable; the call at the end of the method sets their real state.
        for (const TFunkce &f : kFunkce)
            if (id == QLatin1String(f.Slozka))
                pictures.push_back({QString::fromLatin1(f.Name), Text(f.Label), false});
        list->Load(file, std::move(pictures));
    }
    // The sheet follows the commands its rules read.
    if (TfmMain *main = HlavniOkno())
        for (const TFunkce &f : kFunkce)
            if (id == QLatin1String(f.Slozka) && f.Pravidlo.Druh == TPravidlo::Prikaz)
                for (const QString &name : Jmena(f.Pravidlo.Prikazy))
                    if (QAction *action = main->Action(name))
                        m_sledovane.push_back(
                            connect(action, &QAction::changed, this, [this] { AktualizujDostupnost(); }));
    m_ui->laPopis->setText(HintSlozky(*slozka));
    // Evaluates all rules of the sheet, including those on the unit and the rights. These have no
    // command to watch and are worked out again when an area is chosen or the data are refreshed.
    AktualizujDostupnost();
}

void TfmGrMapa::AktualizujDostupnost() {
    const QString id = Slozka();
    for (const TFunkce &f : kFunkce)
        if (id == QLatin1String(f.Slozka)) {
            const QString name = QString::fromLatin1(f.Name);
            // Labels are renewed together with the availability because their wording can depend
            // on the type of the open unit.
            m_ui->Notebook1->SetLabel(name, Text(f.Label));
            m_ui->Notebook1->SetAvailable(name, Splneno(f.Pravidlo));
        }
}

bool TfmGrMapa::JeDostupna(const QString &name) const {
    // Answers from the state last set on the sheet and does not evaluate the rule again, so it
    // agrees with what the user sees.
    return m_ui->Notebook1->IsAvailable(name);
}

void TfmGrMapa::PopisObrazku(const QString &name) {
    // The mouse is between pictures, so the description of the whole area returns.
    if (name.isEmpty()) {
        if (const TSlozka *slozka = NajdiSlozku(Slozka()))
            m_ui->laPopis->setText(HintSlozky(*slozka));
        return;
    }
    if (const TFunkce *f = NajdiFunkci(Slozka(), name))
        m_ui->laPopis->setText(Text(f->Hint));
}

void TfmGrMapa::SpustFunkci(const QString &name) {
    // The sheet sends just a name, so the function is looked up in the selected area. The
    // availability is tested here too, for calls that do not come from a click.
    const TFunkce *f = NajdiFunkci(Slozka(), name);
    if (f && JeDostupna(name))
        Spust(*f);
}
