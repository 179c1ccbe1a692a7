// The settings pages of the registers, the bank accounts, the logo and invoicing: the rights and
// own windows of the register grids, the currency rules, the main account carried into the
// unit's entry, the homebanking controls, the logo file and the invoice texts.

#include "SettingsWindowFixture.h"
#include "registers/FormLDruhy.h"
#include "registers/FormLRegistr.h"

#include "forms/FormsHost.h"
#include "lib/DBControls.h"
#include "lib/FDBGrid.h"
#include "platform/db/TTable.h"
#include "platform/ui/DialogService.h"
#include "registers/FormLFirmaBanky.h"
#include "registers/FormLFirmaProdej.h"
#include "registers/FormLFirmaSeznamy.h"
#include "registers/RegisterServices.h"
#include "system/AccessRights.h"
#include "system/DictionaryRows.h"
#include "system/DmG.h"
#include "system/DmLsys.h"
#include "system/PrgParam.h"

#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QToolButton>

namespace {

// Drives the company settings window one page at a time and checks what reaches the controls, the
// shared tables of l, the unit's entry and the disk. A test saves a unit with Unit, creates the
// window with Open, moves to a page with Select and finds its controls with C; Stored then loads
// the entry afresh to show what was really saved. That order matters, because the window shows the
// unit that is current when it opens. The window is kept in m_form, and a test that loops over
// unit types deletes it before making the next unit. The base class ends by deleting m_form too,
// so the pointer must be nulled after each delete.
class SettingsPagesTest : public SettingsWindowTest {
protected:
    void SetUp() override {
        SettingsWindowTest::SetUp();
        // The widgets come after the fixture's application object.
        m_area = std::make_unique<QMdiArea>();
        m_area->resize(800, 600);
        // The host gets a raw pointer while m_area keeps the ownership, so TearDown has to take
        // the workspace back before it destroys the area.
        FormsHost().SetWorkspace(m_area.get());
    }
    // Releases things in the reverse order of their dependence: the settings window, the other
    // open forms, the workspace, and last the base fixture with the data modules that the forms
    // use.
    void TearDown() override {
        // The settings window first: it frees its page, which is a form of the family too.
        delete m_form;
        m_form = nullptr;
        for (TfmAbs *form : FormsHost().OpenForms())
            form->CloseForm();
        // CloseForm may leave a form waiting for a deferred delete. No event loop runs here to
        // carry it out, so it is forced now, while the area and the data modules still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FormsHost().SetWorkspace(nullptr);
        m_area.reset();
        SettingsWindowTest::TearDown();
    }
    // Own accounts stored as data: name, number, main flag, homebanking flag.
    void Ucty(std::initializer_list<std::tuple<const char *, const char *, bool, bool>> rows) {
        // The rows go in through a separate TTable, so l's own table does not know of them until
        // the Refresh below. The closing First puts it on the first account, where the homebanking
        // test expects to start.
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QStringLiteral("LFIRMAUC.DB"));
        t.Open();
        for (const auto &[nazev, cislo, hlavni, hb] : rows) {
            t.Append();
            t.FieldByName(QStringLiteral("NazevUctu"))->SetAsString(QString::fromUtf8(nazev));
            t.FieldByName(QStringLiteral("BaUcet"))->SetAsString(QString::fromUtf8(cislo));
            // Bank code, specific symbol and place are the same for each account; only name,
            // number and the two flags tell the accounts apart.
            t.FieldByName(QStringLiteral("KodBanky"))->SetAsString(QStringLiteral("0800"));
            t.FieldByName(QStringLiteral("SpecSym"))->SetAsString(QStringLiteral("55"));
            t.FieldByName(QStringLiteral("Misto"))->SetAsString(QStringLiteral("Praha"));
            t.FieldByName(QStringLiteral("Hlavni"))->SetAsBoolean(hlavni);
            t.FieldByName(QStringLiteral("PouzivaHB"))->SetAsBoolean(hb);
            t.Post();
        }
        l->taFirmaUct->Refresh();
        l->taFirmaUct->First();
        // The bank list needs a row for code 0800 as well, since the accounts above refer to it.
        // It lies in another folder than the unit's accounts, and g's table must be refreshed in
        // the same way.
        TTable banky;
        banky.SetTableName(Param().GetGDataLDir() + QStringLiteral("/GBANKY.DB"));
        banky.Open();
        banky.Append();
        banky.FieldByName(QStringLiteral("Kod"))->SetAsString(QStringLiteral("0800"));
        banky.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("Spořitelna"));
        banky.Post();
        g->taBanky->Refresh();
    }
    std::unique_ptr<QMdiArea> m_area;
};

} // namespace

// The page and the separate kinds window work on the same table, l->taDruhy. The test follows one
// pending insert and checks which of the two counts it as its own unsaved change.
TEST_F(SettingsPagesTest, ARegisterGridFollowsItsRightAndLeavesItsEditsToItsOpenWindow) {
    Unit("P");
    Open();
    Select(QStringLiteral("Druhy účtování"));
    auto *page = Page<TfmLFirmaDruhy>();
    ASSERT_TRUE(page);
    EXPECT_FALSE(C<TFDBGrid>("grDruhy")->IsReadOnly());
    EXPECT_FALSE(page->IsPageModified());

    // An edit of the grid belongs to the kinds window while it is open.
    l->taDruhy->Append();
    // The row is left unposted on purpose: a pending edit of the shared table is enough for the
    // page to count as modified.
    l->taDruhy->FieldByName(QStringLiteral("Druh"))->SetAsString(QStringLiteral("PRIJ"));
    EXPECT_TRUE(page->IsPageModified());
    TfmAbs *okno = CreateForm<TfmLDruhy>();
    // The insert has not been saved or cancelled; the page merely stops claiming it, so that one
    // edit is not handled by two windows.
    EXPECT_FALSE(page->IsPageModified());
    okno->CloseForm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The kinds window may end its edit as it closes; an edit made now is the page's again.
    if (l->taDruhy->State() == dsBrowse) {
        l->taDruhy->Append();
        l->taDruhy->FieldByName(QStringLiteral("Druh"))->SetAsString(QStringLiteral("PRIJ"));
    }
    EXPECT_TRUE(page->IsPageModified());
    // Cancelling the page also has to drop the insert pending in the shared table, otherwise the
    // next check would still find the page modified.
    EXPECT_TRUE(page->CancelPage());
    EXPECT_FALSE(page->IsPageModified());

    // Without any access to the kinds their grid and button go; the settings field stays.
    SystemApp().BoUser().SetRight(kFirmaSpolecne, 1100, true, RightLevelNone);
    // The right was changed behind the open page, so the page is told to apply its rights again.
    page->AccessChanged();
    // isHidden reports that the widget itself was hidden, whereas isVisible would also depend on
    // whether the parent window is on screen.
    EXPECT_TRUE(C<TFDBGrid>("grDruhy")->isHidden());
    EXPECT_TRUE(C<QToolButton>("sbDruhy")->isHidden());
    EXPECT_TRUE(C<QLabel>("laDruhy")->isHidden());
    EXPECT_FALSE(C<TFDBEdit>("fedDruhPS")->isHidden());
    EXPECT_TRUE(C<TFDBEdit>("fedDruhPS")->isEnabled());
}

// Both types use the same page class. For H the method group and the opening balances button are
// hidden and the household description is shown; for J it is exactly the other way round.
TEST_F(SettingsPagesTest, TheSingleEntryPageOfAHouseholdHasNoMethodNorOpeningBalances) {
    const struct {
        const char *typ;
        bool skryto;
    } cases[] = {{"H", true}, {"J", false}};
    for (const auto &c : cases) {
        Unit(c.typ);
        Open();
        Select(QStringLiteral("Účetnictví"));
        ASSERT_TRUE(Page<TfmLFirmaJednoduche>()) << c.typ;
        EXPECT_EQ(C<QWidget>("rgZpusobUctovani")->isHidden(), c.skryto) << c.typ;
        EXPECT_EQ(C<QPushButton>("btPocZustatky")->isHidden(), c.skryto) << c.typ;
        EXPECT_EQ(C<QLabel>("laPopisDomacnost")->isHidden(), !c.skryto) << c.typ;
        // The ampersand is Qt's mark for a shortcut letter, so it is part of the raw label text.
        // The rest comes from the texts of the current unit.
        EXPECT_EQ(C<QLabel>("laSloupce")->text(), QStringLiteral("&") + l->Texty().SloupcePD) << c.typ;
        // The next Unit call replaces m_stored, so the window of the previous unit goes first.
        delete m_form;
        m_form = nullptr;
    }
}

// The kinds' node and page speak the unit's language: a household has kinds of incomes and
// expenses, a firm posting kinds.
TEST_F(SettingsPagesTest, TheKindsPageIsNamedInTheUnitsTerms) {
    const struct {
        const char *typ;
        const char *nazev;
    } cases[] = {{"H", "Druhy příjmů a výdajů"}, {"J", "Druhy účtování"}, {"P", "Druhy účtování"}};
    for (const auto &c : cases) {
        Unit(c.typ);
        Open();
        // The caption must match exactly, so this step already checks the name of the node. An
        // ASSERT inside Select ends only that helper, not the test, which is why the page is
        // asserted separately on the next line.
        Select(QString::fromUtf8(c.nazev));
        ASSERT_TRUE(Page<TfmLFirmaDruhy>()) << c.typ;
        EXPECT_EQ(C<QLabel>("laDruhy")->text(), QStringLiteral("&") + QString::fromUtf8(c.nazev)) << c.typ;
        delete m_form;
        m_form = nullptr;
    }
}

// The kinds' grid titles its columns by the dictionary; a household, which keeps neither VAT nor
// a chart of accounts, sees no VAT type and no account.
TEST_F(SettingsPagesTest, TheKindsGridShowsOnlyTheColumnsTheUnitFills) {
    // g's dictionary tables are closed before the rows for LDRUHY.DB are written to the folder, so
    // that they do not go on serving what they read earlier.
    g->taFields->Close();
    g->taTables->Close();
    FillDictionaryRows(Param().GetGDataLDir(), {QStringLiteral("LDRUHY.DB")});
    const struct {
        const char *typ;
        const char *uzel;
        bool danAUcty;
    } cases[] = {{"H", "Druhy příjmů a výdajů", false}, {"P", "Druhy účtování", true}};
    for (const auto &c : cases) {
        Unit(c.typ);
        // The titles are set again for each unit, before the window is made, so that the grid is
        // built with them.
        g->NastavPopiskyModulu();
        Open();
        Select(QString::fromUtf8(c.uzel));
        ASSERT_TRUE(Page<TfmLFirmaDruhy>()) << c.typ;
        const TDBGridModel *model = C<TFDBGrid>("grDruhy")->GridModel();
        QStringList titulky;
        // The titles are read from the grid's model, which is what the user sees, and not from the
        // fields of the table.
        for (int i = 0; i < model->ColumnCount(); ++i)
            titulky << model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        // The raw field name TypDPH must not appear for either type. Without this check a
        // household could pass merely because the column was there under its untranslated name.
        EXPECT_FALSE(titulky.contains(QStringLiteral("TypDPH"))) << titulky.join(u'|').toStdString();
        EXPECT_EQ(titulky.contains(QStringLiteral("Typ DPH")), c.danAUcty)
            << titulky.join(u'|').toStdString();
        EXPECT_EQ(titulky.contains(QStringLiteral("Má dáti")), c.danAUcty)
            << titulky.join(u'|').toStdString();
        delete m_form;
        m_form = nullptr;
    }
}

// Selecting, leaving and saving these pages must work even though they have nothing to edit; an
// inert page that refused to save would hold the user on it.
TEST_F(SettingsPagesTest, ThePagesOfModulesNotInTheProgramAreInert) {
    Unit("P");
    Open();
    // The stock module's invoice items: disabled, never modified.
    for (const char *node : {"Faktury přijaté", "Faktury vydané"}) {
        Select(QString::fromUtf8(node));
        ASSERT_TRUE(m_form->CurrentPage()) << node;
        EXPECT_FALSE(m_form->CurrentPage()->IsPageModified()) << node;
        EXPECT_FALSE(C<QLineEdit>("feDruh1")->isEnabled()) << node;
        // With nothing to store, the save still reports success.
        EXPECT_TRUE(m_form->CurrentPage()->SavePage()) << node;
    }
    // The office module's lists: empty, read-only, no window to open.
    Select(QStringLiteral("Kniha jízd"));
    ASSERT_TRUE(Page<TfmLFirmaKancelar>());
    EXPECT_TRUE(C<TFDBGrid>("grAuta")->IsReadOnly());
    EXPECT_TRUE(C<QToolButton>("sbAuta")->isHidden());
    EXPECT_TRUE(C<QToolButton>("sbCesty")->isHidden());
    // With both buttons hidden, the read-only grid is still there to take the focus.
    EXPECT_EQ(Page<TfmLFirmaKancelar>()->FirstControl(), C<TFDBGrid>("grAuta"));
    EXPECT_FALSE(Page<TfmLFirmaKancelar>()->IsPageModified());
}

// Shows two ways into the unit's entry: the note is saved by moving to another node, the tax form
// data by an explicit SavePage.
TEST_F(SettingsPagesTest, TheNoteAndTheTaxFormDataGoIntoTheUnitsEntry) {
    Unit("P");
    Open();
    Select(QStringLiteral("Poznámka"));
    EXPECT_FALSE(m_form->CurrentPage()->IsPageModified());
    C<QPlainTextEdit>("mePoznamka")->setPlainText(QStringLiteral("Účetní závěrka do 30. 6."));
    EXPECT_TRUE(m_form->CurrentPage()->IsPageModified());
    // No SavePage is called for the note. Changing the node makes the window save the page being
    // left, and the next line finds the text already in the register.
    Select(QStringLiteral("Tiskopisy"));
    EXPECT_EQ(Stored()->Poznamka, QStringLiteral("Účetní závěrka do 30. 6."));

    // The unsaved state belongs to a page: the edit of the note must not make the newly shown page
    // look modified.
    EXPECT_FALSE(m_form->CurrentPage()->IsPageModified());
    EXPECT_TRUE(C<TFLabel>("laTskpZPKod")->LkpMode());
    C("feRodneCislo")->setText(QStringLiteral("7001011234"));
    C("feCisloOP")->setText(QStringLiteral("123456789"));
    EXPECT_TRUE(m_form->CurrentPage()->IsPageModified());
    ASSERT_TRUE(m_form->CurrentPage()->SavePage());
    // One fresh load is used for both checks, so they speak of the same saved state.
    const auto stored = Stored();
    EXPECT_EQ(stored->RodneCislo, QStringLiteral("7001011234"));
    EXPECT_EQ(stored->CisloOP, QStringLiteral("123456789"));
}

// Follows the currency code through the three kinds. It starts as Kč and read-only, becomes Sk and
// read-only, stays Sk but editable for another currency, and returns to Kč. Conversion by ratio is
// available only with the first kind, and only while foreign currencies are in use.
TEST_F(SettingsPagesTest, TheOwnCurrencyKindRulesItsCodeAndTheRatios) {
    Unit("P");
    SetFirma("PouzitCiziMeny", true);
    SetFirma("TypMeny", QStringLiteral("K"));
    SetFirma("Mena", QStringLiteral("Kč"));
    // A fixed locale replaces the one of the machine, so the codes expected below do not depend on
    // regional settings.
    l->SetMistniNastaveni(QLocale::c()); // no currency symbol
    Open();
    Select(QStringLiteral("Měny"));
    ASSERT_TRUE(Page<TfmLFirmaMeny>());
    auto *typ = C<TFDBRadioGroup>("rgTypMeny");
    auto *mena = C<TFDBEdit>("fedMena");
    // The field of the open record is watched, not the edit control, so the checks see the new
    // code before anything is posted.
    TField *menaPole = l->taFirma->FieldByName(QStringLiteral("Mena"));
    EXPECT_TRUE(typ->isEnabled());
    EXPECT_TRUE(C<TFDBCheckBox>("cbPrepMenyPomerem")->isEnabled());
    EXPECT_TRUE(mena->isReadOnly());

    // A click goes through the same signals as the user's choice, which the page needs in order to
    // set the code.
    typ->Button(1)->click(); // slovenská koruna
    EXPECT_EQ(menaPole->AsString(), QStringLiteral("Sk"));
    EXPECT_TRUE(mena->isReadOnly());
    EXPECT_FALSE(C<TFDBCheckBox>("cbPrepMenyPomerem")->isEnabled());

    typ->Button(2)->click(); // jiná měna: the code stays, now editable
    EXPECT_EQ(menaPole->AsString(), QStringLiteral("Sk"));
    EXPECT_FALSE(mena->isReadOnly());
    EXPECT_FALSE(C<TFDBCheckBox>("cbPrepMenyPomerem")->isEnabled());

    typ->Button(0)->click();
    EXPECT_EQ(menaPole->AsString(), QStringLiteral("Kč"));
    EXPECT_TRUE(C<TFDBCheckBox>("cbPrepMenyPomerem")->isEnabled());
    // The flag was stored as true above, so this click turns foreign currencies off and locks
    // everything that depends on them, although the first kind is still selected.
    C<TFDBCheckBox>("cbPouzitCiziMeny")->click();
    EXPECT_FALSE(typ->isEnabled());
    EXPECT_FALSE(C<TFDBCheckBox>("cbPrepMenyPomerem")->isEnabled());
    EXPECT_TRUE(mena->isReadOnly());
    EXPECT_TRUE(Page<TfmLFirmaMeny>()->IsPageModified());
}

// The entry starts with account 999 at bank 0100, which matches neither own account. Whatever is
// found there later must therefore have been copied from the main account, or cleared.
TEST_F(SettingsPagesTest, TheMainAccountGoesIntoTheUnitsEntryAndNoMainAccountClearsIt) {
    Unit("P", [](TBoFirma &f) {
        f.BaUcet = QStringLiteral("999");
        f.KodBanky = QStringLiteral("0100");
    });
    // The main account is the second row, so a save that simply took the current or first row
    // would be noticed.
    Ucty({{"BEZ", "19", false, false}, {"SPOR", "27", true, false}});
    // The entry's account number is read from the unit's own accounts.
    RegisterFakeCompanySettings().hlavniUcet = [this](const QString &, TBankovniUcet &ucet) {
        return HlavniUcetVeSlozce(unit + QStringLiteral("/LDATA/S"), ucet);
    };
    Open();
    Select(QStringLiteral("Bankovní účty"));
    auto *page = Page<TfmLFirmaBaUcty>();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->IsPageModified());
    l->taFirmaUct->First();
    l->taFirmaUct->Edit();
    // The edit is made on BEZ, which is not the main account. After the save the entry must hold
    // Praha from SPOR and not Brno, which shows that the main row is copied and not the edited
    // one.
    l->taFirmaUct->FieldByName(QStringLiteral("Misto"))->SetAsString(QStringLiteral("Brno"));
    EXPECT_TRUE(page->SavePage());
    auto stored = Stored();
    EXPECT_EQ(stored->BaUcet, QStringLiteral("27"));
    EXPECT_EQ(stored->KodBanky, QStringLiteral("0800"));
    EXPECT_EQ(stored->SpecSym, QStringLiteral("55"));
    EXPECT_EQ(stored->NazevBaUctu, QStringLiteral("SPOR"));
    EXPECT_EQ(stored->MistoBaUctu, QStringLiteral("Praha"));

    // The main flag taken off the only main account: the entry's bank fields are cleared.
    ASSERT_TRUE(l->taFirmaUct->Locate(QStringLiteral("NazevUctu"), QStringLiteral("SPOR")));
    l->taFirmaUct->Edit();
    l->taFirmaUct->FieldByName(QStringLiteral("Hlavni"))->SetAsBoolean(false);
    // The check's warning about no main account is closed without picking it: saved.
    EXPECT_TRUE(page->SavePage());
    // The save went through, but not silently: a list with the warning must have been shown.
    ASSERT_FALSE(m_lists.shown.empty());
    stored = Stored();
    // All five bank fields are cleared together, so the entry cannot keep a bank code or a place
    // without an account number.
    for (const QString &field :
         {stored->BaUcet, stored->KodBanky, stored->SpecSym, stored->NazevBaUctu, stored->MistoBaUctu})
        EXPECT_EQ(field, QString());

    // With the accounts window open an edit is that window's.
    CreateForm<TfmLFirmaUct>();
    l->taFirmaUct->Edit();
    l->taFirmaUct->FieldByName(QStringLiteral("Misto"))->SetAsString(QStringLiteral("Ostrava"));
    EXPECT_FALSE(page->IsPageModified());
    // The edit is dropped here so that the teardown does not close the windows over a pending
    // change.
    l->taFirmaUct->Cancel();
}

TEST_F(SettingsPagesTest, TheHomebankingControlsFollowTheAccountsFlag) {
    Unit("P");
    // BEZ uses homebanking and SPOR does not, so moving by one record switches the expected state.
    Ucty({{"BEZ", "19", true, true}, {"SPOR", "27", false, false}});
    Open();
    Select(QStringLiteral("Homebanking"));
    ASSERT_TRUE(Page<TfmLFirmaHomebanking>());
    const char *const rizene[] = {"fedFormatHB",     "fedZkrNazev", "fedCestaProPP", "fedCestaKeKomunikSW",
                                  "fedCestaKVypisu", "cbPresunout", "btCestaProPP",  "btKomunikSW",
                                  "btCestaKVypisu",  "btPresun",    "fedIntervalOd"};
    // Besides the dependent controls it checks two that must stay enabled in either state. If the
    // tick box were disabled together with the rest, homebanking could never be turned on again.
    auto povoleno = [&](bool expected, const char *when) {
        for (const char *name : rizene)
            EXPECT_EQ(C<QWidget>(name)->isEnabled(), expected) << name << " " << when;
        EXPECT_TRUE(C<QWidget>("fedDoklRada")->isEnabled()) << when;
        EXPECT_TRUE(C<QWidget>("cbPouzivaHB")->isEnabled()) << when;
    };
    povoleno(true, "on the account with homebanking");
    // Only the record moves here and no control is touched, so the page has to react to the
    // scrolling of the table itself.
    l->taFirmaUct->Next();
    povoleno(false, "on the account without it");
    // The controls follow the tick at once, before the account is posted.
    C<TFDBCheckBox>("cbPouzivaHB")->click();
    povoleno(true, "ticked");
    C<TFDBCheckBox>("cbPouzivaHB")->click();
    povoleno(false, "unticked");
}

TEST_F(SettingsPagesTest, AFileThatIsNoPictureKeepsTheLogoAndClosingOnTheLogoPageAsks) {
    Unit("P");
    Open();
    Select(QStringLiteral("Logo"));
    auto *page = Page<TfmLFirmaLogo>();
    ASSERT_TRUE(page);
    const QString logo = m_stored->GetLogoFile();
    // The target folder may not exist yet in a new unit.
    QDir().mkpath(QFileInfo(logo).path());
    // Width and height differ, so the size read back proves that this picture was stored and was
    // not turned or scaled.
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString png = Root(QStringLiteral("logo.png"));
    ASSERT_TRUE(picture.save(png));
    EXPECT_TRUE(page->NactiLogo(png));
    EXPECT_EQ(QImage(logo).size(), QSize(20, 10));
    // The exact bytes are kept, because an equal picture size would not show that a failed load
    // had rewritten the file.
    const QByteArray stored = Bytes(QStringLiteral("unit/") + QDir(unit).relativeFilePath(logo));

    // The name ends with a picture extension but the content is plain text, so the refusal has to
    // come from reading the file. The answer for the error box is queued before the call that
    // shows it.
    Write(QStringLiteral("text.bmp"), "no picture");
    m_boxes.push(IDOK);
    EXPECT_FALSE(page->NactiLogo(Root(QStringLiteral("text.bmp"))));
    EXPECT_EQ(m_boxes.shown().back().text, QStringLiteral("Chyba při čtení obrázku loga"));
    QFile file(logo);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), stored);
    // Closed before the logo is deleted, since Windows does not delete a file that is still open
    // this way.
    file.close();

    page->SmazLogo();
    EXPECT_FALSE(QFile::exists(logo));
    const std::size_t boxes = m_boxes.shown().size();
    page->SmazLogo(); // nothing to delete: no message
    EXPECT_EQ(m_boxes.shown().size(), boxes);

    // Nothing is pending at this point, yet closing from the logo page asks. Both Yes and No let
    // the window close.
    for (int answer : {IDYES, IDNO}) {
        m_boxes.push(answer);
        EXPECT_TRUE(m_form->FormCloseQuery()) << answer;
        EXPECT_TRUE(m_boxes.shown().back().text.startsWith(QStringLiteral("Chcete uložit provedené změny?")));
    }
}

// The unit's record holds only a key for each text, and the texts themselves are read through
// GetMemo. The checks therefore go through the keys and not through the edit controls.
TEST_F(SettingsPagesTest, TheInvoiceTextsAreStoredTogetherAndOnlyWhenChanged) {
    Unit("P");
    Open();
    Select(QStringLiteral("Prodej"));
    auto *page = Page<TfmLFirmaProdej>();
    ASSERT_TRUE(page);
    auto *lsys = static_cast<TdmLsys *>(SystemApp().DataModules().dmLsys());
    TField *nad = l->taFirma->FieldByName(QStringLiteral("TextNadKlic"));
    TField *pod = l->taFirma->FieldByName(QStringLiteral("TextPodKlic"));
    auto texty = [&] {
        QString a, b;
        lsys->GetMemo(nad, a);
        lsys->GetMemo(pod, b);
        return QStringList{a, b};
    };
    C<QPlainTextEdit>("meTextNad")->setPlainText(QStringLiteral("Fakturujeme Vám"));
    ASSERT_TRUE(page->UlozTexty());
    EXPECT_EQ(texty(), (QStringList{"Fakturujeme Vám", ""}));
    // Storing the texts also posts the record with their keys, so no edit is left open.
    EXPECT_EQ(l->taFirma->State(), dsBrowse);

    // Only the lower text changed: both are stored.
    C<QPlainTextEdit>("meTextPod")->setPlainText(QStringLiteral("Děkujeme"));
    ASSERT_TRUE(page->UlozTexty());
    EXPECT_EQ(texty(), (QStringList{"Fakturujeme Vám", "Děkujeme"}));
    const QVariant klicNad = nad->AsVariant();

    // Nothing changed: nothing stored, the record untouched.
    SetFirma("TextNadKlic", QVariant());
    EXPECT_TRUE(page->UlozTexty());
    EXPECT_TRUE(nad->IsNull());
    SetFirma("TextNadKlic", klicNad);

    // Without the right to change the settings nothing is stored.
    SystemApp().BoUser().SetRight(kFirmaSpolecne, 7010, false, RightZmenit);
    C<QPlainTextEdit>("meTextNad")->setPlainText(QStringLiteral("Jiný"));
    EXPECT_FALSE(page->UlozTexty());
    EXPECT_EQ(texty().front(), QStringLiteral("Fakturujeme Vám"));
    // Text typed without the right does not count as a change, so the page will not offer to save
    // what it would have to refuse.
    EXPECT_FALSE(page->IsPageModified());
}
