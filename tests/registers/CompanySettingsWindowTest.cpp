// The company settings window: its tree by the unit's kind and the program variant, the page
// protocol (one page for two nodes, the silent save on a move, the close question, the right
// checked before any save), and the pages of the basic data, VAT, VAT rates and the processed
// period.

#include "SettingsWindowFixture.h"

#include <QtTest/QTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include "forms/GlobalRegisters.h"
#include "lib/DBControls.h"
#include "lib/FDBGrid.h"
#include "lib/IniFiles.h"
#include "lib/StdControls.h"
#include "platform/db/TTable.h"
#include "registers/FormFirmaNastaveni.h"
#include "registers/FormFirmaSazbyDPH.h"
#include "registers/FormLFirmaDPH.h"
#include "registers/FormLFirmaObdobi.h"
#include "registers/FormLFirmaZakladni.h"
#include "system/Firmy.h"
#include "system/Users.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>

namespace {

// The tree as "caption" for top nodes and "parent/caption" below them.
QStringList Strom(const std::vector<TUzelNastaveni> &uzly) {
    // Parent is an index into the same vector, negative for a top node. Below it only the first
    // word of the parent's caption is kept, so a child of "Nastavení firmy" reads "Nastavení/DPH"
    // and the same expected text serves units whose root is worded differently.
    QStringList out;
    for (const TUzelNastaveni &u : uzly)
        out << (u.Parent < 0 ? u.Caption : uzly[u.Parent].Caption.section(u' ', 0, 0) + u'/' + u.Caption);
    return out;
}

} // namespace

// Compares the flattened node list with a written-out list for each pair of kind and variant. The
// comparison is ordered, so a node that is added, dropped, moved or hung under another parent
// fails its case.
TEST(CompanySettingsTree, FollowsTheKindOfBookKeepingAndTheVariant) {
    // These two follow the root in each case below; they can be shared because Strom cuts the
    // root's caption to "Nastavení".
    const QStringList spolecne{"Nastavení/Základní údaje", "Nastavení/Bankovní účty"};
    // The kind picks the nodes and the variant can still change one: "H" occurs twice, and its two
    // lists differ just in "Členění domácnosti" for a household variant against "Organizační
    // struktura" for a firm variant. Likewise "Varnel pro MS DOS" hangs under "Účetnictví" for "P"
    // but is a top node for "J".
    struct Case {
        const char *typ;
        TSubjectKind varianta;
        QStringList strom;
    } cases[] = {
        {"H", TSubjectKind::Domacnost,
         QStringList{"Nastavení domácnosti"} + spolecne +
             QStringList{"Nastavení/Dokladové řady", "Nastavení/Druhy příjmů a výdajů", "Nastavení/Měny",
                         "Nastavení/Homebanking", "Nastavení/Členění domácnosti",
                         "Nastavení/Zpracovávané období", "Nastavení/Poznámka", "Nastavení/Texty",
                         "Účetnictví", "Kniha jízd", "Sazby DPH"}},
        {"P", TSubjectKind::Firma,
         QStringList{"Nastavení firmy"} + spolecne +
             QStringList{"Nastavení/Dokladové řady",
                         "Nastavení/DPH",
                         "Nastavení/Druhy účtování",
                         "Nastavení/Měny",
                         "Nastavení/Homebanking",
                         "Nastavení/Organizační struktura",
                         "Nastavení/Logo",
                         "Nastavení/Zpracovávané období",
                         "Nastavení/Poznámka",
                         "Nastavení/Texty",
                         "Účetnictví",
                         "Účetnictví/Algoritmy výkazů",
                         "Účetnictví/Faktury přijaté",
                         "Účetnictví/Faktury vydané",
                         "Účetnictví/Parametry účtování",
                         "Účetnictví/Saldokonto",
                         "Účetnictví/Varnel pro MS DOS",
                         "Prodej",
                         "Kniha jízd",
                         "Tiskopisy",
                         "Sazby DPH"}},
        {"J", TSubjectKind::Firma,
         QStringList{"Nastavení firmy"} + spolecne +
             QStringList{"Nastavení/Dokladové řady", "Nastavení/DPH", "Nastavení/Druhy účtování",
                         "Nastavení/Měny", "Nastavení/Homebanking", "Nastavení/Organizační struktura",
                         "Nastavení/Logo", "Nastavení/Zpracovávané období", "Nastavení/Poznámka",
                         "Nastavení/Texty", "Účetnictví", "Varnel pro MS DOS", "Prodej", "Kniha jízd",
                         "Tiskopisy", "Sazby DPH"}},
        {"C", TSubjectKind::Poplatnik,
         QStringList{"Nastavení poplatníka"} + spolecne +
             QStringList{"Nastavení/DPH", "Nastavení/Homebanking", "Nastavení/Organizační struktura",
                         "Nastavení/Logo", "Nastavení/Zpracovávané období", "Nastavení/Poznámka",
                         "Nastavení/Texty", "Tiskopisy", "Sazby DPH"}},
        {"N", TSubjectKind::Poplatnik,
         QStringList{"Nastavení poplatníka"} + spolecne +
             QStringList{"Nastavení/DPH", "Nastavení/Homebanking", "Nastavení/Organizační struktura",
                         "Nastavení/Logo", "Nastavení/Zpracovávané období", "Nastavení/Poznámka",
                         "Nastavení/Texty", "Účetnictví", "Účetnictví/Algoritmy výkazů", "Tiskopisy",
                         "Sazby DPH"}},
        {"H", TSubjectKind::Firma,
         QStringList{"Nastavení domácnosti"} + spolecne +
             QStringList{"Nastavení/Dokladové řady", "Nastavení/Druhy příjmů a výdajů", "Nastavení/Měny",
                         "Nastavení/Homebanking", "Nastavení/Organizační struktura",
                         "Nastavení/Zpracovávané období", "Nastavení/Poznámka", "Nastavení/Texty",
                         "Účetnictví", "Kniha jízd", "Sazby DPH"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Strom(UzlyNastaveni(QString::fromLatin1(c.typ), c.varianta)), c.strom)
            << c.typ << " variant " << int(c.varianta);
    // The double-entry books start expanded; the root shows the basic data.
    const auto uzly = UzlyNastaveni(QStringLiteral("P"), TSubjectKind::Firma);
    // The root and its first child name the same page class, which is what lets the window keep
    // one page for both nodes.
    EXPECT_EQ(uzly.front().PageClass, uzly[1].PageClass);
    // The equality works both ways: "Účetnictví" must start expanded and every other node, the
    // root included, collapsed.
    for (const TUzelNastaveni &u : uzly)
        EXPECT_EQ(u.Expanded, u.Caption == u"Účetnictví") << u.Caption.toStdString();
}

// A post code that points to neither state gives an empty state and a bare "@", so the e-mail
// proposal keeps its place for the name even when no domain is known.
TEST(CompanySettingsDefaults, StateEmailAndTaxIdFollowThePostCode) {
    const struct {
        const char *psc, *stat, *email;
    } cases[] = {{"91101", "SK", "@.sk"}, {"70030", "ČR", "@.cz"}, {"A1", "", "@"}, {"", "", "@"}};
    // The texts go through fromUtf8 because "ČR" has a letter outside Latin-1.
    for (const auto &c : cases) {
        EXPECT_EQ(StatPodlePSC(QString::fromUtf8(c.psc)), QString::fromUtf8(c.stat)) << c.psc;
        EXPECT_EQ(EmailPodlePSC(QString::fromUtf8(c.psc)), QString::fromUtf8(c.email)) << c.psc;
    }
    // The tax office number is padded to three digits, so 7 gives "007-" in front of the
    // identification number. An empty number is not padded to zeros: the result then begins with
    // the dash.
    EXPECT_EQ(DicPodleFU(QStringLiteral("7"), QStringLiteral("12345678")), QStringLiteral("007-12345678"));
    EXPECT_EQ(DicPodleFU(QString(), QStringLiteral("12345678")), QStringLiteral("-12345678"));
}

// Walks one open window through a successful move, two refused ones and a last successful one. The
// message boxes are counted across the whole test, so a box that comes up where none is expected
// shifts the later counts.
TEST_F(SettingsWindowTest, TwoNodesShareAPageAMoveSavesSilentlyAndAFailedSaveKeepsTheNode) {
    Unit("P");
    Open();
    EXPECT_EQ(m_form->windowTitle(), QStringLiteral("Nastavení firmy"));
    Select(QStringLiteral("Nastavení firmy"));
    auto *page = Page<TfmLFirmaZakladni>();
    ASSERT_TRUE(page);
    // A firm gets the paJUPU panel and not paDU; the household test below expects the reverse.
    EXPECT_FALSE(C<QWidget>("paJUPU")->isHidden());
    EXPECT_TRUE(C<QWidget>("paDU")->isHidden());
    EXPECT_EQ(C("feNazev")->text(), QStringLiteral("Alfa"));
    Select(QStringLiteral("Základní údaje"));
    // The pointers are compared, not just the types: a move between the two nodes must leave the
    // page object in place, with its edits, and change the header alone. The move must not mark
    // the page as modified either.
    EXPECT_EQ(Page<TfmLFirmaZakladni>(), page);
    EXPECT_EQ(m_form->laHeader()->text(), QStringLiteral("Nastavení firmy - Základní údaje"));
    EXPECT_FALSE(page->IsPageModified());

    C("feNazev")->setText(QStringLiteral("Alfa a syn"));
    EXPECT_TRUE(page->IsPageModified());
    // No answer is queued for this move because the save asks nothing. The count of exactly one
    // box after the next refused move confirms it.
    Select(QStringLiteral("Zpracovávané období"));
    EXPECT_EQ(Stored()->Nazev, QStringLiteral("Alfa a syn"));
    EXPECT_EQ(m_stored->Nazev, QStringLiteral("Alfa a syn")) << "the open unit follows";
    ASSERT_TRUE(Page<TfmLFirmaObdobi>());

    // An empty abbreviation refuses the save: the node stays and so does the page's state.
    Select(QStringLiteral("Základní údaje"));
    // The page is fetched again, since the period page was shown in between and the earlier
    // pointer cannot be relied on.
    page = Page<TfmLFirmaZakladni>();
    C("feOznaceni")->clear();
    // The answer has to be queued before the move, as the box comes up inside Select.
    m_boxes.push(IDOK);
    Select(QStringLiteral("DPH"));
    // An assertion and not an expectation, because back() on an empty list would be undefined.
    ASSERT_EQ(m_boxes.shown().size(), 1u);
    EXPECT_EQ(m_boxes.shown().back().text,
              QStringLiteral("Zadejte Zkratku domácnosti v panelu Systémové údaje."));
    // A refused save leaves four things as they were: the current node, the page object, its
    // modified state and the stored abbreviation. The user can then correct the value without
    // typing the rest again.
    EXPECT_EQ(Current(), QStringLiteral("Základní údaje"));
    EXPECT_EQ(Page<TfmLFirmaZakladni>(), page);
    EXPECT_TRUE(page->IsPageModified());
    EXPECT_EQ(Stored()->Oznaceni, QStringLiteral("ALFA"));

    // Another unit's abbreviation, in any letter case, refuses the save in words naming that unit;
    // the unit's own in another case is taken.
    TBoFirma beta(&SystemApp().DbFirma());
    beta.Oznaceni = QStringLiteral("beta");
    beta.Adresar = QStringLiteral("beta");
    beta.SitovaData = true;
    // The kind "H" is the reason why the message below speaks of a "domácnost".
    beta.TypOrganizace = QStringLiteral("H");
    // The refusal quotes this unit's data folder, so the test stops here if the unit was not
    // stored.
    ASSERT_GT(beta.Save(), 0);
    // Differs from the stored "beta" in letter case alone, so a case-sensitive comparison would
    // let it through. The message repeats the abbreviation as it was typed.
    C("feOznaceni")->setText(QStringLiteral("BETA"));
    m_boxes.push(IDOK);
    Select(QStringLiteral("DPH"));
    ASSERT_EQ(m_boxes.shown().size(), 2u);
    EXPECT_EQ(m_boxes.shown().back().text,
              QStringLiteral("Označení BETA již má domácnost beta ve složce %1. Zadejte jiné označení.")
                  .arg(QDir::toNativeSeparators(beta.GetDataDir())));
    EXPECT_EQ(Current(), QStringLiteral("Základní údaje"));
    EXPECT_EQ(Stored()->Oznaceni, QStringLiteral("ALFA"));
    // The stored value is "ALFA", which a comparison without regard to case would find as taken if
    // it did not leave out the unit's own record. The box count stays at two and the new spelling
    // is stored.
    C("feOznaceni")->setText(QStringLiteral("Alfa"));
    Select(QStringLiteral("DPH"));
    EXPECT_EQ(m_boxes.shown().size(), 2u);
    EXPECT_EQ(Stored()->Oznaceni, QStringLiteral("Alfa"));
}

// Calls FormCloseQuery directly, so the window stays open and the same unsaved edit can be
// answered in three ways one after another.
TEST_F(SettingsWindowTest, ClosingAModifiedPageAsksAndTheLastNodeStandsForOneBeyond) {
    Unit("P");
    Open();
    {
        TExIniFile ini(Root(QStringLiteral("user.ini")));
        // The saved selection may point past the end, for instance when the tree of the next unit
        // is shorter. Index 999 must end on the last node, "Sazby DPH", and not on an empty
        // selection.
        ini.WriteInteger(m_form->GetIniSection(), QStringLiteral("SelectedPage"), 999);
        m_form->LoadFromIni(ini);
    }
    EXPECT_EQ(Current(), QStringLiteral("Sazby DPH"));
    Select(QStringLiteral("Základní údaje"));
    ASSERT_TRUE(Page<TfmLFirmaZakladni>());
    C("feMobil")->setText(QStringLiteral("777"));

    // Cancel makes the query return false, which keeps the window open. The caption of the box
    // names the node being edited.
    m_boxes.push(IDCANCEL); // Storno: the editing goes on
    EXPECT_FALSE(m_form->FormCloseQuery());
    EXPECT_EQ(m_boxes.shown().back().caption, QStringLiteral("Nastavení firmy - Základní údaje"));
    // No lets the window close without storing, but it does not throw the edit away: the page is
    // still modified, which is why the next query asks again and has "777" to store.
    m_boxes.push(IDNO); // No: the window may close, nothing stored
    EXPECT_TRUE(m_form->FormCloseQuery());
    EXPECT_EQ(Stored()->Mobil, QString());
    m_boxes.push(IDYES); // Yes: stored, then closed
    EXPECT_TRUE(m_form->FormCloseQuery());
    EXPECT_EQ(Stored()->Mobil, QStringLiteral("777"));
}

// Covers both guards: the controls are disabled, and the save itself is held back even if a
// changed value gets into the working copy.
TEST_F(SettingsWindowTest, WithoutTheRightToChangeTheSettingsNothingIsStored) {
    Unit("P");
    // The right is taken away before the window opens, so the pages are built without it. The VAT
    // rates test shows the other order, where a change on an open page is followed by
    // AccessChanged.
    SystemApp().BoUser().SetRight(kFirmaSpolecne, 7010, false, RightZmenit);
    Open();
    Select(QStringLiteral("Základní údaje"));
    auto *page = Page<TfmLFirmaZakladni>();
    EXPECT_FALSE(C("feNazev")->isEnabled());
    // Whatever reached the working copy stays there.
    page->Firma()->Nazev = QStringLiteral("Cizí");
    Select(QStringLiteral("DPH"));
    // The missing right does not hold the user on the page: the move goes through and the change
    // is left unsaved, without a message.
    EXPECT_EQ(Current(), QStringLiteral("DPH"));
    EXPECT_EQ(Stored()->Nazev, QStringLiteral("Alfa"));
    EXPECT_TRUE(C<TFDBGrid>("grSDph")->IsReadOnly());
    // No answer is queued, since closing is expected to ask nothing when the user could not save
    // anyway.
    EXPECT_TRUE(m_form->FormCloseQuery());
}

// The firm fields have no place on the household panel, so a save that filled them from hidden
// controls would blank them or reset them.
TEST_F(SettingsWindowTest, AHouseholdSaveKeepsTheStoredFirmFields) {
    // Set to true on purpose, as a value that the hidden firm panel could lose during the save.
    Unit("H", [](TBoFirma &f) { f.PravnickaOsoba = true; });
    Open();
    Select(QStringLiteral("Základní údaje"));
    ASSERT_TRUE(Page<TfmLFirmaZakladni>());
    EXPECT_FALSE(C<QWidget>("paDU")->isHidden());
    EXPECT_TRUE(C<QWidget>("paJUPU")->isHidden());
    // The household panel has its own name edit, which ends in the same Nazev field as feNazev of
    // the firm panel.
    C("feNazevH")->setText(QStringLiteral("Novákovi"));
    Select(QStringLiteral("Zpracovávané období"));
    const auto stored = Stored();
    EXPECT_EQ(stored->Nazev, QStringLiteral("Novákovi"));
    EXPECT_EQ(stored->ICO, QStringLiteral("11111111"));
    EXPECT_EQ(stored->DIC, QStringLiteral("CZ11111111"));
    EXPECT_TRUE(stored->PravnickaOsoba);
}

// The window opens big enough for its widest page and for every caption of its tree.
TEST_F(SettingsWindowTest, TheWindowOpensWithWholePagesAndCaptions) {
    Unit("H");
    Open();
    Select(QStringLiteral("Základní údaje"));
    // The window must really be shown and its events processed first: isVisible is false for any
    // child of a hidden window, so the scroll bar check would pass without proving anything.
    m_form->show();
    QApplication::processEvents();
    auto *scroll = m_form->paPage()->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    QTreeWidget *tree = m_form->twObsah();
    // Items under a collapsed parent have no rectangle, so the tree is expanded before its
    // captions are measured.
    tree->expandAll();
    QApplication::processEvents();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // The left edge already includes the indentation of the level; adding the width of the
        // text gives the right end of the caption, which has to fit in the viewport.
        const QRect rect = tree->visualItemRect(*it);
        EXPECT_LE(rect.left() + tree->fontMetrics().horizontalAdvance((*it)->text(0)),
                  tree->viewport()->width())
            << (*it)->text(0).toStdString();
    }
}

// The proposed domain waits for the name in front of it; a whole address typed in its place
// leaves no domain behind.
TEST_F(SettingsWindowTest, ATypedAddressTakesThePlaceOfTheProposedDomain) {
    Unit("H");
    Open();
    Select(QStringLiteral("Základní údaje"));
    m_form->activateWindow();
    // Makes the form the active window of the application, so that its edits can hold the keyboard
    // focus.
    QApplication::setActiveWindow(m_form);
    const struct {
        const char *typed, *stored;
    } cases[] = {{"novakovi@example.cz", "novakovi@example.cz"}, {"novakovi", "novakovi@.cz"}};
    for (const auto &c : cases) {
        TFEdit *email = C("feEmailH");
        // The post code decides the proposal: 70030 belongs to "ČR", hence "@.cz".
        C("fePSCH")->setText(QStringLiteral("70030"));
        // The second pass would otherwise start with the address from the first, and no domain
        // would be proposed for a filled edit.
        email->clear();
        // Entering the empty edit proposes the domain, the caret in front of it.
        email->DoDefaultValue();
        QApplication::processEvents();
        EXPECT_EQ(email->cursorPosition(), 0);
        ASSERT_EQ(email->text(), QStringLiteral("@.cz"));
        QTest::keyClicks(email, QString::fromLatin1(c.typed));
        EXPECT_EQ(email->text(), QString::fromLatin1(c.stored)) << c.typed;
    }
}

// Runs the lookup twice, with a post code found in the register and with an unknown one, to show
// that the second clears what the first filled in.
TEST_F(SettingsWindowTest, PostCodeDefaultsComeFromTheMunicipalityRegister) {
    TTable obce;
    obce.SetTableName(Param().GetGDataLDir() + QStringLiteral("/GOBCE.DB"));
    obce.Open();
    obce.Append();
    obce.FieldByName(QStringLiteral("PSC"))->SetAsString(QStringLiteral("73801"));
    obce.FieldByName(QStringLiteral("Obec"))->SetAsString(QStringLiteral("Frýdek-Místek"));
    obce.FieldByName(QStringLiteral("Okres"))->SetAsString(QStringLiteral("Frýdek-Místek"));
    obce.FieldByName(QStringLiteral("HlavniPosta"))->SetAsBoolean(true);
    // Becomes the "007" part of the tax identification number proposed below.
    obce.FieldByName(QStringLiteral("CisloFU"))->SetAsInteger(7);
    obce.Post();
    // The record was written through a separate table object, so the register that the page
    // searches has to be refreshed to see it.
    g->taObce->Refresh();

    Unit("P");
    Open();
    Select(QStringLiteral("Základní údaje"));
    // Filled before the proposal is asked for, as the tax number is put together from the office
    // number and this one.
    C("feICO")->setText(QStringLiteral("12345678"));
    // Setting the text is enough to start the lookup, which fills the town, the district and the
    // state.
    C("fePSC")->setText(QStringLiteral("73801"));
    EXPECT_EQ(C("feMisto")->text(), QStringLiteral("Frýdek-Místek"));
    EXPECT_EQ(C("feOkres")->text(), QStringLiteral("Frýdek-Místek"));
    EXPECT_EQ(C("feStat")->text(), QStringLiteral("ČR"));
    // The handler is called directly with the edit as its sender, in place of the user entering
    // the field.
    C("feDIC")->OnDefaultValue(C("feDIC"));
    EXPECT_EQ(C("feDIC")->text(), QStringLiteral("007-12345678"));
    // The looked-up town must reach the working copy too, or a save would store the old one.
    EXPECT_EQ(Page<TfmLFirmaZakladni>()->Firma()->Misto, QStringLiteral("Frýdek-Místek"));

    // Not in the register, so the town and the district are emptied. The state still comes from
    // the post code itself, and the tax number loses its office part.
    C("fePSC")->setText(QStringLiteral("99999"));
    EXPECT_EQ(C("feMisto")->text(), QString());
    EXPECT_EQ(C("feOkres")->text(), QString());
    EXPECT_EQ(C("feStat")->text(), QStringLiteral("SK"));
    C("feDIC")->OnDefaultValue(C("feDIC"));
    EXPECT_EQ(C("feDIC")->text(), QStringLiteral("-12345678"));

    // Only the municipalities register answers the page's own lookup; any other window goes on
    // to the inherited one.
    EXPECT_FALSE(Page<TfmLFirmaZakladni>()->AcceptOwnLookup(m_form));
    EXPECT_EQ(C("fePSC")->text(), QStringLiteral("99999"));
}

// The lock is a field of the unit's record; the page shows it by disabling both dates and offering
// the unlock button, and the button asks before it clears the field.
TEST_F(SettingsWindowTest, ALockedVatPeriodNamesItsUserAndUnlocksOnlyOnYes) {
    Unit("P");
    SetFirma("ObdobiDPHLocked", true);
    // Shown as it stands behind the fixed sentence, so the user and the time come from one stored
    // text.
    SetFirma("ObdobiDPHLockInfo", QStringLiteral("Novák 1.2.2024 10:00:00"));
    Open();
    Select(QStringLiteral("DPH"));
    EXPECT_FALSE(C<TFDBEdit>("fedObdobiDPHOd")->isEnabled());
    EXPECT_FALSE(C<TFDBEdit>("fedObdobiDPHDo")->isEnabled());
    EXPECT_FALSE(C<QPushButton>("btOdemknout")->isHidden());
    EXPECT_EQ(C<QLabel>("laZamceno")->text(),
              QStringLiteral("Období zpracování DPH bylo zamčeno uživatelem Novák 1.2.2024 10:00:00"));

    // After No the edits stay disabled and the field stays set, so the screen and the record still
    // agree.
    m_boxes.push(IDNO);
    C<QPushButton>("btOdemknout")->click();
    EXPECT_FALSE(C<TFDBEdit>("fedObdobiDPHOd")->isEnabled());
    EXPECT_TRUE(l->taFirma->FieldByName(QStringLiteral("ObdobiDPHLocked"))->AsBoolean());

    // Yes has to change three things together: the field, the state of the edits and the button,
    // which is hidden once there is nothing to unlock.
    m_boxes.push(IDYES);
    C<QPushButton>("btOdemknout")->click();
    EXPECT_TRUE(C<TFDBEdit>("fedObdobiDPHOd")->isEnabled());
    EXPECT_TRUE(C<QPushButton>("btOdemknout")->isHidden());
    EXPECT_FALSE(l->taFirma->FieldByName(QStringLiteral("ObdobiDPHLocked"))->AsBoolean());
    // The second button is the default, so pressing Enter without reading does not confirm the
    // unlocking.
    EXPECT_EQ(m_boxes.shown().back().flags & mb::DEFMASK, mb::DEFBUTTON2);
}

// Two kinds of control meet on this page: boxes bound to fields of the open table and a plain box
// for the VAT payer. Both have to count for the modified state and for the save.
TEST_F(SettingsWindowTest, TheSlovakProcessingRulesTheRoundingAndThePayerBoxIsStored) {
    Unit("P");
    SetFirma("ZaokDPHNahoru", true);
    Open();
    Select(QStringLiteral("DPH"));
    auto *page = Page<TfmLFirmaDPH>();
    EXPECT_TRUE(C<TFDBCheckBox>("cbZaokDPHNahoru")->isEnabled());
    // Turning the Slovak rules on clears the rounding in the record and locks its box, so the two
    // cannot be set together.
    C<TFDBCheckBox>("cbDPHSlovensko")->click();
    EXPECT_FALSE(l->taFirma->FieldByName(QStringLiteral("ZaokDPHNahoru"))->AsBoolean());
    EXPECT_FALSE(C<TFDBCheckBox>("cbZaokDPHNahoru")->isChecked());
    EXPECT_FALSE(C<TFDBCheckBox>("cbZaokDPHNahoru")->isEnabled());
    // Turning them off makes the rounding available again but does not bring back its former true
    // value; the user has to tick it anew.
    C<TFDBCheckBox>("cbDPHSlovensko")->click();
    EXPECT_TRUE(C<TFDBCheckBox>("cbZaokDPHNahoru")->isEnabled());
    EXPECT_FALSE(C<TFDBCheckBox>("cbZaokDPHNahoru")->isChecked());
    // Drops the edits made so far, so that the modified state checked next comes from the payer
    // box alone.
    ASSERT_TRUE(page->CancelPage());

    EXPECT_FALSE(page->IsPageModified());
    C<TFCheckBox>("cbPlatceDPH")->click();
    EXPECT_TRUE(page->IsPageModified());
    // The move to another page stores the payer box silently, as with any modified page.
    Select(QStringLiteral("Logo"));
    EXPECT_TRUE(Stored()->PlatDPH);
}

// The right 7030 is separate from 7010 used for the settings above: the page opens without it, yet
// its grid is read-only.
TEST_F(SettingsWindowTest, TheVatRatesNeedTheRightToChangeTheProgramSettings) {
    Unit("P");
    Open();
    Select(QStringLiteral("Sazby DPH"));
    auto *page = Page<TfmFirmaSazbyDPH>();
    ASSERT_TRUE(page);
    EXPECT_TRUE(C<TFDBGrid>("grDph")->IsReadOnly());
    SystemApp().BoUser().SetRight(kFirmaSpolecne, 7030, true, RightZmenit);
    // Tells the open page to read the rights again, so the grid becomes editable without selecting
    // the node anew.
    page->AccessChanged();
    EXPECT_FALSE(C<TFDBGrid>("grDph")->IsReadOnly());
}

// The checked button is derived from the two dates: a whole month checks that month, two empty
// dates check the unlimited period and any other range checks none.
TEST_F(SettingsWindowTest, ThePeriodButtonsFollowTheDatesAndSetThemInTodaysYear) {
    Unit("P");
    SetFirma("ZpracovavaneObdobiOd", QDate(2002, 3, 1));
    SetFirma("ZpracovavaneObdobiDo", QDate(2002, 3, 31));
    Open();
    Select(QStringLiteral("Zpracovávané období"));
    auto *page = Page<TfmLFirmaObdobi>();
    // Collects the captions of every checked button from 0 to 13, so one comparison proves both
    // that the right button is on and that no other is.
    auto checked = [page] {
        QStringList on;
        for (int m = 0; m <= 13; ++m)
            if (page->Tlacitko(m)->isChecked())
                on << page->Tlacitko(m)->text();
        return on;
    };
    EXPECT_EQ(checked(), QStringList{"březen"});
    EXPECT_FALSE(C<QPushButton>("btSledovane")->isEnabled())
        << "no tracked-period dialog without the agendas";

    // The table must be in edit state before its fields are set. With the end moved to April 30
    // the range spans two months and no button fits.
    l->taFirma->Edit();
    l->taFirma->FieldByName(QStringLiteral("ZpracovavaneObdobiDo"))
        ->SetAsDateTime(TDateTime::fromDate(QDate(2002, 4, 30)));
    EXPECT_EQ(checked(), QStringList());

    // Replaces the page's source of today's date, so the result does not depend on the day of the
    // run. February 2024 ends on the 29th, which also checks the leap year; the year 2002 of the
    // old dates is not kept.
    page->Dnes = [] { return QDate(2024, 7, 15); };
    page->Tlacitko(2)->click();
    EXPECT_EQ(l->taFirma->FieldByName(QStringLiteral("ZpracovavaneObdobiOd"))->AsDateTime().toDate(),
              QDate(2024, 2, 1));
    EXPECT_EQ(l->taFirma->FieldByName(QStringLiteral("ZpracovavaneObdobiDo"))->AsDateTime().toDate(),
              QDate(2024, 2, 29));
    EXPECT_EQ(checked(), QStringList{"únor"});

    l->taFirma->FieldByName(QStringLiteral("ZpracovavaneObdobiOd"))->Clear();
    l->taFirma->FieldByName(QStringLiteral("ZpracovavaneObdobiDo"))->Clear();
    EXPECT_EQ(checked(), QStringList{"neomezené období"});
    // Cancels the table edit, so the page counts as unmodified before the opening date is tried.
    ASSERT_TRUE(page->CancelPage());

    // The opening date: a half-typed date changes nothing, a whole one the working copy.
    ASSERT_FALSE(C<QWidget>("paPodvojne")->isHidden());
    EXPECT_FALSE(page->IsPageModified());
    // Text that is not yet a whole date must not mark the page as modified or overwrite the date
    // while the user is still typing.
    C("feDatumOtevreni")->setText(QStringLiteral("31.0"));
    EXPECT_FALSE(page->IsPageModified());
    C("feDatumOtevreni")->setText(QStringLiteral("01.01.2020"));
    EXPECT_TRUE(page->IsPageModified());
    EXPECT_EQ(page->Firma()->DatumOtevUcetKnih.toDate(), QDate(2020, 1, 1));
}
