// The bank statements window over a double-entry unit: statements B1 (an item paying FV0001 of
// 400 and a debit of 150) and BE1 (an item of 600 euros waiting for its posting data). The pages
// and the items' link, the tree, the balance in the status line, the colour of an item waiting
// for posting data, the imports and their rights, posting an item, templates and the jump from
// the registers, the window's settings.

#include "PostingPageFixture.h"

#include "CellEditorSaveKeys.h"
#include "HomebankingSoubory.h"
#include "agendas/AgendasSetup.h"
#include "agendas/BankImportProvider.h"
#include "agendas/FormCBanka.h"
#include "agendas/Homebanking.h"
#include "agendas/ImportProgress.h"
#include "forms/FormsHost.h"
#include "forms/StatusPanels.h"
#include "lib/FDBGrid.h"
#include "lib/IniFiles.h"
#include "lib/MarkedRows.h"
#include "lib/RecordText.h"
#include "platform/core/Formatting.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/ControlEvents.h"
#include "platform/ui/DialogService.h"
#include "registers/LFormulare.h"
#include "registers/RegisterServices.h"
#include "registers/SeriesNavigator.h"
#include "system/DmLsys.h"
#include "tests/support/OtherStationEdit.h"
#include "tests/support/TestTables.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

namespace {

// The journal window as the bank window reaches it.
class TfmDenikBanky : public TfmAbsMdi {};

// The imports as a test sees them started.
class ImportyNaZkousku : public TBankImportProvider {
public:
    // The overrides only note that they were called and leave the document and the text alone, so
    // the list gives both the order and the number of the starts.
    void ImportHomebanking(TfmCDoklad &, QString &) override { started << QStringLiteral("HB"); }
    void ImportPostovnichPoukazek(TfmCDoklad &, QString &) override { started << QStringLiteral("AV"); }
    QStringList started;
};

// Gives each test the same small unit and the window registered in the host. A test usually opens
// the window, selects a series in the tree, locates a statement and switches the page. The tree,
// the page and the two tables share one current record, so the order of these steps decides which
// item the checks then read.
class BankWindowTest : public PostingPageTest {
protected:
    // The rows are written first, then the tables already open are refreshed, and the forms are
    // registered last, so a window opened by a test finds the finished data.
    void SetUp() override {
        PostingPageTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function; without this check the
        // tables would be filled over a unit that was not set up.
        if (HasFatalFailure())
            return;
        // The window is opened with all these rights granted; the imports test later withdraws 200
        // and 270 to see the commands disappear.
        TBoUser &user = SystemApp().BoUser();
        for (qint32 right : {12, 13, 14, 15, 16, 17, 200, 270})
            user.SetRight(kFirmaSpolecne, 1020, true, right);
        user.SetPrihlasen(true);
        vzoryDir = unit + QStringLiteral("/Vzory");
        // The window keeps its folder and selected series in this file, so a file left by an
        // earlier test would change the state in which the window opens.
        QFile::remove(FormsHost().UserIniFileName());
        RowsL("LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby", "Sloupec", "UcetMD", "UcetD"},
              {{"UHR", "Úhrada odběratele", "P", "01", "", "311100"}});
        // The series differ on purpose: B is in crowns, BE in euros, and B'1 has no statement and
        // carries a quote in its code, which the balance test needs.
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "Nazev", "PristiCislo", "Mena", "Ucet"},
             {{"B", "B", "Účet v korunách", "2", "CZK", "221100"},
              {"BE", "B", "Účet v eurech", "2", "EUR", "221100"},
              {"B'1", "B", "Účet s apostrofem", "1", "CZK", "221100"}});
        // With 25 crowns to the euro the item of 600 euros is worth 15 000 in the own currency,
        // the CastkaVlastni written for it below.
        SetRate("EUR", 25);
        // The totals are written by hand and must agree with the items below: B1 has 400 in and
        // 150 out in 2 items, BE1 has 600 in 1 item.
        RowsC(QStringLiteral("CBANKA.DB"),
              {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "CelkemKredit", "CelkemDebet",
               "PocetPolozek", "Poznamka"},
              {{"B", "1", "B1", "1.3.2024", "400", "150", "2", "Březen"},
               {"BE", "1", "BE1", "5.3.2024", "600", "0", "1", "Eura"}});
        // Keys 1 and 2 have a kind and both accounts, key 3 has none of them, which makes it the
        // one waiting for posting data. Only key 1 names a paid document.
        RowsC(QStringLiteral("CBANKAP.DB"),
              {"DoklRada", "DoklCislo", "Klic", "KdyUcPripad", "SmerPlatby", "Castka", "CastkaVlastni",
               "Druh", "UcetMD", "UcetD", "DokladS", "DoklSRada", "DoklSCislo", "TypDokladuS", "Text",
               "ZpusobUctovani", "Uctovano", "VarSym"},
              {{"B", "1", "1", "1.3.2024", "P", "400", "400", "UHR", "221100", "311100", "FV0001", "FV",
                "0001", "F", "Úhrada FV0001", "P", "N", "240011"},
               {"B", "1", "2", "1.3.2024", "V", "150", "150", "UHR", "221100", "311100", "", "", "", "",
                "Poplatek", "P", "N", ""},
               {"BE", "1", "3", "5.3.2024", "P", "600", "15000", "", "", "", "", "", "", "",
                "Příjem v eurech", "P", "N", ""}});
        // The items got the keys 1 to 3 directly, not from the key generator, so the generator is
        // checked against the table before any test adds items. The template test counts on new
        // keys that repeat none of these.
        int stary = 0, novy = 0;
        qobject_cast<TdmLsys *>(SystemApp().DataModules().dmLsys())->CheckKeyGen(c->taBankaP, stary, novy);
        // A table that is already open may still hold the state from before the rows were written;
        // a closed one reads them when it is opened.
        for (TTable *t : {static_cast<TTable *>(l->taDoklRady), static_cast<TTable *>(l->taDruhy),
                          static_cast<TTable *>(c->taBanka), static_cast<TTable *>(c->taBankaP)})
            if (t->Active())
                t->Refresh();
        // The journal window is replaced by an empty one under its real name, so a command that
        // asks the host for it gets a form without the real journal being built.
        TFormsHost &host = FormsHost();
        RegisterCBankaForm(host);
        host.RegisterAgendaForm(QStringLiteral("TfmCDenik"),
                                [] { return static_cast<TfmAbs *>(CreateForm<TfmDenikBanky>()); });
        RegisterAgendas();
    }
    // The windows close while the unit's tables still exist, before the base class takes them
    // down. The import provider is registered globally, so it is reset here or the recording one
    // would serve the next test too.
    void TearDown() override {
        ZavriOkna();
        RegisterBankImportProvider(nullptr);
        PostingPageTest::TearDown();
    }

    // Writes through a table of its own so that the shared currency table is not moved or put into
    // edit, then refreshes the shared one to show the rate. A failed assertion leaves only this
    // helper, not the test that called it.
    void SetRate(const char *mena, double kurz) {
        TTable t;
        t.SetDatabaseName(l->taMeny->DatabaseName());
        t.SetTableName(l->taMeny->TableName());
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("Mena"), QString::fromUtf8(mena)));
        t.Edit();
        t.FieldByName(QStringLiteral("Kurz"))->SetAsFloat(kurz);
        t.FieldByName(QStringLiteral("Mnozstvi"))->SetAsFloat(1);
        t.Post();
        l->taMeny->Refresh();
    }

    // Opens the window by its class name, as a menu command would, and returns the global pointer.
    // The pointer can be null when the opening fails, so callers assert it before use.
    TfmCBanka *Okno() {
        ZobrazFormular("TfmCBanka");
        return fmCBanka();
    }
    // Closing only schedules the deletion; delivering the deferred deletes at once destroys the
    // window here. The caller's pointer is dangling afterwards and has to be fetched again with
    // Okno().
    static void Zavri(TfmAbs *form) {
        form->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Selects the node of the series (empty: the root).
    static void Vyber(TfmCBanka *f, const QString &rada) {
        // The walk ends at the first index without a node. Making the node current fires the same
        // change signal as a user's choice, so the window filters its tables by itself.
        for (int i = 0; QTreeWidgetItem *node = f->NodeAt(i); ++i)
            if (RadaUzlu(node) == rada) {
                f->twNavig()->setCurrentItem(node);
                return;
            }
        // This failure is not fatal: the test goes on with the node selected before, so later
        // mismatches may only follow from this one.
        ADD_FAILURE() << "no node " << rada.toStdString();
    }
    // Reads the item that is current at the moment of the call, so the row must be located or
    // selected first.
    TField *P(const char *name) { return c->taBankaP->FieldByName(QLatin1String(name)); }
    TField *H(const char *name) { return c->taBanka->FieldByName(QLatin1String(name)); }
    // Lists the keys that the current link and filter let through, in table order. The walk leaves
    // the table at its end, which is why tests locate an item again before they use it.
    QStringList Polozky() {
        QStringList out;
        for (c->taBankaP->First(); !c->taBankaP->Eof(); c->taBankaP->Next())
            out << P("Klic")->AsString();
        return out;
    }
    // The colours the items' grid gives its row.
    std::pair<QColor, QColor> Barvy(TfmCBanka *f, int row) {
        TFDBGrid *grid = f->FDBGrid2();
        grid->GridModel()->index(row, 0).data();
        // The colours start as the palette's own, so a row to which no colour rule applies returns
        // them unchanged and can be compared with the palette.
        QColor color = grid->palette().color(QPalette::Base), font = grid->palette().color(QPalette::Text);
        f->CalcCellColor(grid, row, false, color, font);
        return {color, font};
    }
};

TEST_F(BankWindowTest, ThePageOfAllItemsIsGreyAndReadOnlyAndLeavesForTheStatementOfItsItem) {
    TfmCBanka *f = Okno();
    ASSERT_NE(f, nullptr);
    // The tests address the pages by index: 0 is the list of statements, 1 the items of one
    // statement, 2 the same items with the scroll box of fields, 3 all items and 4 the posting
    // page.
    ASSERT_EQ(f->TabSet1()->count(), 5);
    Vyber(f, QString());
    ASSERT_TRUE(f->TabSet1Change(3));
    EXPECT_TRUE(f->FDBGrid2()->isVisibleTo(f));
    // Items of both statements are listed, so the page does not depend on the current statement.
    EXPECT_EQ(Polozky(), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(c->taBankaP->ReadOnly());
    // Edit and Append must both be refused by the table itself, and the state must stay dsBrowse,
    // so that no half-started change is left behind.
    EXPECT_THROW(c->taBankaP->Edit(), std::exception);
    EXPECT_THROW(c->taBankaP->Append(), std::exception);
    EXPECT_EQ(c->taBankaP->State(), dsBrowse);
    const QColor grey = QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(Barvy(f, row).second, grey) << row;
    // The euro item waits for its posting data; the others have theirs.
    EXPECT_EQ(Barvy(f, 2).first, QColor(Qt::cyan));
    EXPECT_NE(Barvy(f, 0).first, QColor(Qt::cyan));
    // F12 on the read-only items: no navigator.
    m_boxes.push(IDOK);
    // The call returns true although nothing opens: the key counts as handled, and the user gets
    // the message instead of a navigator.
    EXPECT_TRUE(f->OpenListForActiveControl());
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Navigátor nelze použít pokud není povolen zápis do údaje"));

    // The euro item, then the items page: its statement, on it, writable.
    ASSERT_TRUE(c->taBankaP->Locate(QStringLiteral("Klic"), 3));
    ASSERT_TRUE(f->TabSet1Change(1));
    EXPECT_EQ(H("Doklad")->AsString(), QStringLiteral("BE1"));
    EXPECT_EQ(P("Klic")->AsInteger(), 3);
    // Leaving the page of all items has to restore both things it changed, the link to the
    // statement and the permission to write. With the link lost, the items page would mix the
    // items of several statements.
    EXPECT_EQ(c->taBankaP->MasterSource(), c->dsBanka);
    EXPECT_FALSE(c->taBankaP->ReadOnly());
    // Row 0 is now the euro item, the only one of BE1, and its text has the normal colour because
    // grey belongs to the read-only page.
    EXPECT_EQ(Barvy(f, 0).second, f->FDBGrid2()->palette().color(QPalette::Text));
    // With a series the page of all items shows that series' items only.
    Vyber(f, QStringLiteral("B"));
    ASSERT_TRUE(f->TabSet1Change(3));
    EXPECT_EQ(Polozky(), (QStringList{"1", "2"}));
    ASSERT_TRUE(c->taBankaP->Locate(QStringLiteral("Klic"), 2));
    // Going to the list instead of the items page still finds the statement of item 2, but the
    // items stay unlinked, as the list page does not show them by statement.
    ASSERT_TRUE(f->TabSet1Change(0));
    EXPECT_EQ(H("Doklad")->AsString(), QStringLiteral("B1"));
    EXPECT_EQ(c->taBankaP->MasterSource(), nullptr);
    EXPECT_EQ(P("Klic")->AsInteger(), 2);
}

// The item is edited in the grid of page 1 on B1 and key 1. The shared helper goes through the
// saving keys and compares the typed text with what the lambda returns.
TEST_F(BankWindowTest, TheItemsCellEditorSavesOrKeepsTheTypedTextByEverySavingKey) {
    TfmCBanka *f = Okno();
    ASSERT_NE(f, nullptr);
    Vyber(f, QStringLiteral("B"));
    ASSERT_TRUE(c->taBanka->Locate(QStringLiteral("Doklad"), QStringLiteral("B1")));
    ASSERT_TRUE(f->TabSet1Change(1));
    ASSERT_TRUE(c->taBankaP->Locate(QStringLiteral("Klic"), 1));
    m_lists.answer = mrIgnore; // the item's warnings let it be saved
    // The lambda looks the text up by folder, table and key instead of asking the window's table,
    // so text still waiting in an unsaved edit does not pass for saved.
    ZkusUkladaciKlavesy(f->FDBGrid2(), c->taBankaP, "Text", QStringLiteral("Uhrada "), [this] {
        return Hodnota(QStringLiteral("/CDATA/S"), "CBANKAP.DB", QStringLiteral("Klic"), 1, "Text")
            .toString();
    });
}

// A new choice in the tree changes which statements are listed and must not drop the link that
// keeps the items to one statement. Pages 1 and 2 both depend on that link.
TEST_F(BankWindowTest, MovingBetweenTheRootAndASeriesKeepsTheItemsLinkedOnTheItemPages) {
    TfmCBanka *f = Okno();
    ASSERT_NE(f, nullptr);
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        Vyber(f, QStringLiteral("B"));
        ASSERT_TRUE(f->TabSet1Change(page));
        // Starting from B, the list covers series to root, root to series and back again, ending
        // where the next round begins.
        for (const QString &rada : {QString(), QStringLiteral("BE"), QString(), QStringLiteral("B")}) {
            Vyber(f, rada);
            EXPECT_EQ(c->taBankaP->MasterSource(), c->dsBanka) << rada.toStdString();
            // At the root either statement may be current, so the expected items follow from the
            // one found: BE1 must give key 3 and B1 the keys 1 and 2.
            const QString doklad = H("Doklad")->AsString();
            const QStringList ocekavane = doklad == u"BE1" ? QStringList{"3"} : QStringList{"1", "2"};
            EXPECT_EQ(Polozky(), ocekavane) << doklad.toStdString();
        }
        EXPECT_EQ(f->FScrollBox1()->isVisibleTo(f), page == 2);
        // Returning to the list makes the second round enter page 2 from page 0 as well, not from
        // page 1.
        ASSERT_TRUE(f->TabSet1Change(0));
    }
}

TEST_F(BankWindowTest, F12OnTheVariableSymbolRunsTheItemsRuleForIt) {
    TfmCBanka *f = Okno();
    ASSERT_NE(f, nullptr);
    Vyber(f, QStringLiteral("B"));
    ASSERT_TRUE(c->taBanka->Locate(QStringLiteral("Doklad"), QStringLiteral("B1")));
    ASSERT_TRUE(f->TabSet1Change(2));
    ASSERT_TRUE(c->taBankaP->Locate(QStringLiteral("Klic"), 1));
    auto *varSym = f->findChild<QWidget *>(QStringLiteral("fedVarSym"));
    ASSERT_NE(varSym, nullptr);
    // F12 works for the control that has the focus, so the next assertion makes sure that the
    // field really got it; otherwise another control's rule would be tested.
    varSym->setFocus();
    ASSERT_EQ(f->GetActiveControl(), varSym);
    // No receivable carries the symbol: the rule says so.
    m_boxes.push(IDOK);
    // The symbol 240011 comes from item 1. The key counts as handled even when the search finds
    // nothing.
    EXPECT_TRUE(f->OpenListForActiveControl());
    EXPECT_TRUE(m_boxes.texts().last().contains(QStringLiteral("variabilní symbol 240011")))
        << m_boxes.texts().last().toStdString();
}

TEST_F(BankWindowTest, TheStatusLineShowsTheBalanceOfAllSeriesOrOfTheSelectedOne) {
    TfmCBanka *f = Okno();
    ASSERT_NE(f, nullptr);
    // The currency is read from the firm's record because the total over all series is in the own
    // currency, whatever that is in the fixture.
    const QString mena = l->taFirma->FieldByName(QStringLiteral("Mena"))->AsString();
    Vyber(f, QString());
    // Credit less debit in the own currency: 400 - 150 + 15 000.
    EXPECT_EQ(f->StavAgendy(), QStringLiteral("Zůstatek ") + FormatCisloN(15250, 9) + u' ' + mena);
    // The same text must reach the last panel, not only the method that builds it.
    EXPECT_EQ(f->StatusPanel(2)->text(), f->StavAgendy());
    Vyber(f, QStringLiteral("BE"));
    // One series is summed in its own currency, so BE shows 600 euros and not the 15 000 it adds
    // to the total above.
    EXPECT_EQ(f->StavAgendy(), QStringLiteral("Zůstatek ") + FormatCisloN(600, 9) + QStringLiteral(" EUR"));
    EXPECT_EQ(f->StatusPanel(2)->toolTip(),
              QStringLiteral("Konečný zůstatek finančních prostředků na bankovním účtu - dokladové řadě."));
    // A series whose code carries a quote: its own balance, nothing.
    Vyber(f, QStringLiteral("B'1"));
    EXPECT_EQ(f->StavAgendy(), QStringLiteral("Zůstatek ") + FormatCisloN(0, 9) + QStringLiteral(" CZK"));

    Vyber(f, QStringLiteral("B"));
    ASSERT_TRUE(c->taBanka->Locate(QStringLiteral("Doklad"), QStringLiteral("B1")));
    m_boxes.push(IDOK);
    // The balance is taken to the date of the current statement, 1.3.2024, so it contains B1
    // alone: 400 - 150 = 250.
    f->miZustatekKDatuClick();
    EXPECT_EQ(m_boxes.shown().back().caption, QStringLiteral("Bankovní výpisy"));
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Zůstatek na účtu v dokladové řadě B k %1:\r\n\r\n%2 CZK")
                  .arg(H("KdyVystaveno")->AsString(), FormatCisloN(250, 9)));
}

TEST(BankItemColour, AnItemWithAnAmountLeftForLaterWaitsForItsPostingData) {
    // In double entry an empty account makes an item wait, as in the first row, where only the
    // debit side is missing. In single entry the accounts do not matter: filled accounts without a
    // kind still wait, and the kind UHR without accounts does not. A zero amount or the way "A"
    // does not wait even with everything else empty.
    const struct {
        bool podvojne;
        double castka;
        const char *zpusob, *druh, *md, *d;
        bool aqua;
    } cases[] = {{true, 100, "P", "", "", "311100", true},
                 {true, 100, "P", "UHR", "221", "311100", false},
                 {true, 0, "P", "", "", "", false},
                 {true, 100, "A", "", "", "", false},
                 {false, 100, "P", "", "221", "311100", true},
                 {false, 100, "P", "", "", "", true},
                 {false, 100, "P", "UHR", "", "", false}};
    // The inputs are printed with a failure because the loop alone would not tell which row was
    // wrong.
    for (const auto &k : cases)
        EXPECT_EQ(TfmCBanka::CekaNaZauctovani(k.podvojne, k.castka, QString::fromUtf8(k.zpusob),
                                              QString::fromUtf8(k.druh), QString::fromUtf8(k.md),
                                              QString::fromUtf8(k.d)),
                  k.aqua)
            << k.podvojne << " " << k.castka << " " << k.zpusob << " " << k.druh << " " << k.md;
}

TEST_F(BankWindowTest, TheImportsAreOfferedAndStartedOnlyWithTheirRights) {
    auto importy = std::make_unique<ImportyNaZkousku>();
    // Ownership passes to the registry further down, so a plain pointer is kept to read the
    // record. It is valid until the provider is replaced in TearDown.
    ImportyNaZkousku *started = importy.get();
    TfmCBanka *f = Okno();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->miImportHB()->isVisible());
    EXPECT_TRUE(f->btImportHB()->isVisibleTo(f));
    EXPECT_TRUE(f->miImportAV()->isVisible());
    // The agendas' own import: series B is bound to no own account with homebanking parameters.
    m_boxes.push(IDOK);
    // No provider is registered at this point, so the click runs the built-in import, which stops
    // at the series without an account.
    f->miImportHBClick();
    EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral(
        "Dokladová řada B není přiřazena žádnému bankovnímu účtu, nebo nejsou nastaveny parametry")));
    RegisterBankImportProvider(std::move(importy));
    // The same click now reaches the recorder, which shows that the provider is looked up when the
    // command runs and not when the window opens.
    f->miImportHBClick();
    EXPECT_EQ(started->started, QStringList{"HB"});

    TBoUser &user = SystemApp().BoUser();
    user.SetRight(kFirmaSpolecne, 1020, false, 200);
    user.SetRight(kFirmaSpolecne, 1020, false, 270);
    // A changed right alone does not touch the open window; this call makes it work out again
    // which commands to show.
    f->AccessChanged();
    EXPECT_FALSE(f->miImportHB()->isVisible());
    EXPECT_FALSE(f->btImportHB()->isVisibleTo(f));
    EXPECT_FALSE(f->miImportAV()->isVisible());
    // A shortcut or a direct call reaches the handler: the right is checked there, nothing starts.
    const std::size_t pred = m_boxes.shown().size();
    m_boxes.push(IDOK);
    // The two calls must show one box each, hence pred + 2. A handler that refused silently would
    // fail on the count, and one that started the import would add to the list checked after it.
    RunGuarded([f] { f->miImportHBClick(); });
    m_boxes.push(IDOK);
    RunGuarded([f] { f->miImportAVClick(); });
    EXPECT_EQ(m_boxes.shown().size(), pred + 2);
    EXPECT_EQ(started->started, QStringList{"HB"});

    // A household has no postal-order import, even with the right.
    user.SetRight(kFirmaSpolecne, 1020, true, 270);
    f->AccessChanged();
    // The command is seen to be back before the unit's type changes, so its disappearance below
    // can come only from the household and not from a missing right.
    EXPECT_TRUE(f->miImportAV()->isVisible());
    typ = QStringLiteral("H");
    ASSERT_TRUE(TdmL::JeDomacnost());
    f->AccessChanged();
    EXPECT_FALSE(f->miImportAV()->isVisible());
}

// Follows one item through posting and back, checking the journal rows, the item's own mark, the
// menu and the page's icon, which all have to change together.
TEST_F(BankWindowTest, PostingAnItemWritesItsRowsAndUnpostingRemovesThem) {
    TfmCBanka *f = Okno();
    ASSERT_NE(f, nullptr);
    Vyber(f, QStringLiteral("B"));
    ASSERT_TRUE(c->taBanka->Locate(QStringLiteral("Doklad"), QStringLiteral("B1")));
    ASSERT_TRUE(f->TabSet1Change(1));
    ASSERT_TRUE(c->taBankaP->Locate(QStringLiteral("Klic"), 1));
    // Each call counts again in the journal, by series, number and item key, so the same lambda
    // serves before posting, after it and after unposting.
    const auto radky = [this] {
        return PocetZaznamuSQL(c->taDenik, QStringLiteral("DoklRada = :R AND DoklCislo = :C AND Klic = :K"),
                               {QStringLiteral("B"), QStringLiteral("1"), 1});
    };
    EXPECT_EQ(radky(), 0);
    // The menu's state is worked out only in this call, so it has to come before each check of
    // what is enabled.
    f->UpdateMenus();
    EXPECT_TRUE(f->miZauctovat()->isEnabled());
    EXPECT_FALSE(f->miOductovat()->isEnabled());
    f->miZauctovatClick();
    // Only the presence of rows is checked; how many there are is the posting engine's matter.
    EXPECT_GT(radky(), 0);
    EXPECT_EQ(P("Uctovano")->AsString(), QStringLiteral("A"));
    // Posting must leave the table on the same item, because the posting page opened next shows
    // the current one.
    EXPECT_EQ(P("Klic")->AsInteger(), 1);
    EXPECT_EQ(f->TabImageIndex(4), siZauctovaniOnAuto);
    ASSERT_TRUE(f->TabSet1Change(4));
    ASSERT_NE(f->Zauctovani(), nullptr);
    EXPECT_EQ(f->Zauctovani()->laZbyva()->text(), QStringLiteral("Doklad je zaúčtován"));
    // The other item of the statement stays unposted.
    EXPECT_EQ(PocetZaznamuSQL(c->taDenik, QStringLiteral("Klic = :K"), {2}), 0);
    // The items page is opened again before unposting, so the command works on the item and not
    // from the posting page.
    ASSERT_TRUE(f->TabSet1Change(1));
    f->UpdateMenus();
    EXPECT_TRUE(f->miOductovat()->isEnabled());
    f->miOductovatClick();
    EXPECT_EQ(radky(), 0);
    EXPECT_EQ(f->TabImageIndex(4), siZauctovaniOff);
}

// A template of B1 is saved and used twice, then the stored items are counted. The second half
// tests the jump from the registers into a window that is already open.
TEST_F(BankWindowTest, TemplatesMakeFreshUnpostedItemsAndTheRegistersJumpToAPayingItem) {
    TfmCBanka *f = Okno();
    ASSERT_NE(f, nullptr);
    Vyber(f, QStringLiteral("B"));
    ASSERT_TRUE(c->taBanka->Locate(QStringLiteral("Doklad"), QStringLiteral("B1")));
    f->FDBGrid1()->setFocus();
    const QString text = f->GetRecordAsText();
    ASSERT_TRUE(text.startsWith(QStringLiteral("Recs=2"))) << text.toStdString();
    // The proposed name is the note of the current statement, "Březen" for B1.
    EXPECT_EQ(f->ProposeTemplateName(), QStringLiteral("Březen"));
    f->SaveTemplate(QStringLiteral("Březen"), text);
    f->UseTemplate(QStringLiteral("Březen"));
    // The second use would collide with the first if the keys or the statement numbers were taken
    // from the template.
    f->UseTemplate(QStringLiteral("Březen"));
    // A separate table without link or filter sees the items of all statements, wherever the
    // window stands.
    TTable p;
    p.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
    p.SetTableName(QStringLiteral("CBANKAP.DB"));
    p.Open();
    // Being a set, it shrinks when a key repeats: 3 original items and 2 copies of 2 items must
    // give 7 different keys.
    QSet<int> klice;
    int nove = 0;
    for (p.First(); !p.Eof(); p.Next()) {
        const auto s = [&p](const char *n) { return p.FieldByName(QLatin1String(n))->AsString(); };
        klice << p.FieldByName(QStringLiteral("Klic"))->AsInteger();
        // Skips the original items, those of BE and of B number 1, so that only the copies are
        // checked below.
        if (s("DoklRada") != u"B" || s("DoklCislo") == u"1")
            continue;
        ++nove;
        EXPECT_EQ(s("Uctovano"), QStringLiteral("N"));
        // Item 1 pays FV0001. A copy that kept any of these fields would look like another payment
        // of the same document.
        for (const char *pole : {"DokladS", "DoklSRada", "DoklSCislo", "TypDokladuS"})
            EXPECT_TRUE(s(pole).isEmpty()) << pole;
    }
    EXPECT_EQ(nove, 4);
    EXPECT_EQ(klice.size(), 7);
    // The paid document's amounts were not moved by the copies.
    EXPECT_EQ(PocetZaznamuSQL(c->taBankaP, QStringLiteral("DokladS = :D"), {QStringLiteral("FV0001")}), 1);

    // The registers open the statement on the item that pays the document.
    ASSERT_TRUE(f->TabSet1Change(0));
    Vyber(f, QString());
    ASSERT_TRUE(c->taBanka->Locate(QStringLiteral("Doklad"), QStringLiteral("BE1")));
    // The window stands at the root on BE1 with the list shown, so the statement, the item and the
    // page must all be changed by the jump. Of the two items of B1 it has to pick the one paying
    // FV0001, key 1.
    ASSERT_TRUE(OtevriDokladVAgende(QStringLiteral("B"), QStringLiteral("B1"), QStringLiteral("FV0001")));
    EXPECT_EQ(f->Stranka(), 1);
    EXPECT_EQ(H("Doklad")->AsString(), QStringLiteral("B1"));
    EXPECT_EQ(P("Klic")->AsInteger(), 1);
    EXPECT_EQ(c->taBankaP->MasterSource(), c->dsBanka);
}

TEST_F(BankWindowTest, TheWindowsKeysSurviveClosingAndAVanishedImportFolderGivesTheHomeFolder) {
    QTemporaryDir dir;
    TfmCBanka *f = Okno();
    ASSERT_NE(f, nullptr);
    // The section name comes from the window, so it is read while the window still exists.
    const QString section = f->GetIniSection();
    Zavri(f);
    {
        TExIniFile ini(FormsHost().UserIniFileName());
        // The folder is written while the window is closed, as the window stores its own keys on
        // closing and could overwrite the value.
        ini.WriteString(section, QStringLiteral("ImportDir"), dir.path());
        ini.UpdateFile();
    }
    f = Okno();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ImportDir(), dir.path());
    Vyber(f, QStringLiteral("BE"));
    // The selected node is kept as a number because the tree items are destroyed with the window
    // and cannot be compared after reopening.
    const int uzel = f->AbsoluteIndex(f->twNavig()->currentItem());
    Zavri(f);
    {
        TExIniFile ini(FormsHost().UserIniFileName());
        const QStringList keys = ini.ReadSection(section);
        QList<qsizetype> order;
        for (const char *key : {"Datum", "ImportDir", "SelectedRada", "SplitbarPos"})
            order << keys.indexOf(QLatin1String(key));
        // A missing key has index -1. If the first is missing, the second condition fails; if a
        // later one is, the -1 breaks the ascending order. The one check therefore proves both
        // that all four keys exist and that they stand in this order.
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end()) && order.first() >= 0)
            << keys.join(u',').toStdString();
        EXPECT_FALSE(keys.contains(QStringLiteral("DefBoxHeight")));
    }
    f = Okno();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ImportDir(), dir.path());
    EXPECT_EQ(f->AbsoluteIndex(f->twNavig()->currentItem()), uzel);
    Zavri(f);
    // The folder goes while the window is closed, so the stored path is still there at the next
    // opening but leads nowhere.
    dir.remove();
    f = Okno();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ImportDir(), QDir::homePath());
}

} // namespace

// The homebanking command of the window: three ABO files of series B's own account chosen in
// OpenDialog1, the second of another account; each failed file shows its reason at once, the
// end counts the files.
TEST_F(BankWindowTest, TheHomebankingCommandImportsTheChosenFilesOneByOne) {
    // Binds an account to series B and turns homebanking on for it in the ABO format; without this
    // row the command would end with the message about the unassigned series.
    RowsL("LFIRMAUC.DB", {"BaUcet", "DoklRada", "PouzivaHB", "FormatHB"},
          {{"19-2000145399", "B", "T", "ABO"}});
    l->taFirmaUct->Refresh();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each file is one header and one item, with CRLF line ends and in the import's own encoding,
    // so the reader meets the bytes it expects. The header's number becomes the number of the
    // statement: "005" gives B005.
    const auto soubor = [&dir](const char *jmeno, const QString &ucet, const char *cislo) {
        QFile f(dir.filePath(QString::fromLatin1(jmeno)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            KodovaniHomebankingu().encode(hbtest::HlavickaABO(ucet, QString::fromLatin1(cislo), "150324") +
                                          "\r\n" + hbtest::PolozkaABO("2", "000000010000") + "\r\n"));
    };
    soubor("a.gpc", hbtest::kUcet, "005");
    // The bad file stands in the middle on purpose: the import of c.gpc shows that a failure does
    // not end the whole run.
    soubor("b.gpc", QStringLiteral("0000000000123457"), "006");
    soubor("c.gpc", hbtest::kUcet, "007");
    TfmCBanka *f = Okno();
    ASSERT_NE(f, nullptr);
    // Any text will do here; it is compared at the end to see that the import gave the panel back.
    f->StatusPanel(2)->setText(QStringLiteral("nápověda pole"));
    QString dialog;
    // The handler answers the file dialog in the user's place and rejects any other window. It
    // holds references to local variables, so the previous handler has to be put back before the
    // test ends.
    const DialogService::Handler previous = DialogService::setHandler([&](QWidget &window) {
        auto *d = qobject_cast<QFileDialog *>(&window);
        if (!d)
            return int(QDialog::Rejected);
        dialog = d->objectName();
        d->setDirectory(dir.path());
        // Several files go in as quoted names in one text, relative to the directory set just
        // before.
        d->selectFile(QStringLiteral("\"a.gpc\" \"b.gpc\" \"c.gpc\""));
        return int(QDialog::Accepted);
    });
    // Two answers are prepared, one for the failure of b.gpc and one for the closing count.
    m_boxes.push(IDOK);
    m_boxes.push(IDOK);
    f->miImportHBClick();
    DialogService::setHandler(previous);
    EXPECT_EQ(dialog, QStringLiteral("OpenDialog1"));
    // The assertion is fatal because the next line indexes the last box but one.
    ASSERT_GE(m_boxes.texts().size(), 2);
    EXPECT_TRUE(m_boxes.texts()[m_boxes.texts().size() - 2].endsWith(
        QStringLiteral("\r\n(importovaný soubor:b.gpc)")));
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Import ukončen, souborů: vybráno 3, zpracováno 2"));
    // The folder of the chosen files is remembered for the next import, in its absolute form.
    EXPECT_EQ(f->ImportDir(), QDir(dir.path()).absolutePath());
    // The new statements are marked in the list.
    ASSERT_NE(c->taBanka->MarkedRows(), nullptr);
    for (const char *doklad : {"B005", "B007"}) {
        EXPECT_TRUE(c->taBanka->Locate(QStringLiteral("Doklad"), QString::fromLatin1(doklad))) << doklad;
        EXPECT_TRUE(c->taBanka->MarkedRows()->IsCurrentMarked()) << doklad;
    }
    EXPECT_FALSE(c->taBanka->Locate(QStringLiteral("Doklad"), QStringLiteral("B006")));
    // The status line as it was before the import.
    EXPECT_EQ(f->findChild<QProgressBar *>(QStringLiteral("pbImport")), nullptr);
    EXPECT_EQ(f->StatusPanel(2)->text(), QStringLiteral("nápověda pole"));
}

// The progress of an import in the window's status line: the bar in place of the first panels,
// the import's text in the last one, one step at a time up to its maximum; everything back when
// the import ends.
TEST_F(BankWindowTest, TheProgressOfAnImportStandsInTheStatusLineUntilItEnds) {
    TfmCBanka *f = Okno();
    ASSERT_NE(f, nullptr);
    f->StatusPanel(2)->setText(QStringLiteral("nápověda pole"));
    {
        // The object lives only in this block. Its construction adds the bar, still hidden, and
        // its end removes the bar and restores the panels, so the checks after the block test the
        // destructor.
        TPrubehVeStavovemRadku prubeh(*f);
        auto *bar = f->findChild<QProgressBar *>(QStringLiteral("pbImport"));
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(bar->isVisibleTo(f));
        prubeh.Zacni(QStringLiteral("Probíhá import výpisu ze souboru /tmp/a.gpc"), 2);
        EXPECT_TRUE(bar->isVisibleTo(f));
        EXPECT_EQ(bar->width(), 236);
        EXPECT_FALSE(f->StatusPanel(0)->isVisibleTo(f));
        EXPECT_FALSE(f->StatusPanel(1)->isVisibleTo(f));
        EXPECT_EQ(f->StatusPanel(2)->text(), QStringLiteral("Probíhá import výpisu ze souboru /tmp/a.gpc"));
        // With a maximum of 2 the third step must leave the bar at 2 and not run past the end.
        for (int krok : {1, 2, 2}) {
            prubeh.Krok();
            EXPECT_EQ(bar->value(), krok);
        }
        // A new maximum for the work rows starts again from nothing.
        prubeh.Zacni(QStringLiteral("Probíhá import výpisu ze souboru /tmp/a.gpc"), 5);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(bar->maximum(), 5);
    }
    // No events are delivered since the block ended, so the bar must really be gone; one merely
    // waiting for a deferred delete would still be found as a child.
    EXPECT_EQ(f->findChild<QProgressBar *>(QStringLiteral("pbImport")), nullptr);
    EXPECT_TRUE(f->StatusPanel(0)->isVisibleTo(f));
    EXPECT_TRUE(f->StatusPanel(1)->isVisibleTo(f));
    EXPECT_EQ(f->StatusPanel(2)->text(), QStringLiteral("nápověda pole"));
}

// A statement chosen in the grid and deleted meanwhile by another station: Ctrl+Del is refused
// with the edit's text, and every other statement and item stays.
TEST_F(BankWindowTest, ADeleteOfAStatementAnotherStationDeletedIsRefusedAndDeletesNoOther) {
    // B2 will be deleted and B3 is the neighbour that could be hit by mistake. Both are statements
    // without items, so the table of items must not change at all.
    RowsC(QStringLiteral("CBANKA.DB"), {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno"},
          {{"B", "2", "B2", "2.3.2024"}, {"B", "3", "B3", "3.3.2024"}});
    c->taBanka->Refresh();
    TfmCBanka *f = Okno();
    ASSERT_NE(f, nullptr);
    QApplication::setActiveWindow(f);
    Vyber(f, QStringLiteral("B"));
    TFDBGrid *g = f->FDBGrid1();
    // The second row of series B is B2. It is chosen with a real click, so the selection goes
    // through the grid as it does for a user.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(1, 1)).center());
    ASSERT_EQ(H("Doklad")->AsString(), QStringLiteral("B2"));
    const QString folder = c->taBanka->DatabaseName();
    // Reads the stored rows as texts such as "B|1", independently of what the window still shows.
    const auto radky = [&](const char *file) {
        return StoredRows(folder, QString::fromLatin1(file), {"DoklRada", "DoklCislo"});
    };
    const QStringList polozky = radky("CBANKAP.DB");
    // The deletion is made under another user's name and in another private folder; the result 0
    // says it succeeded, without which the rest would prove nothing.
    ASSERT_EQ(OtherStationDelete(QStringLiteral("petr"), Root(QStringLiteral("pri2")), folder,
                                 QStringLiteral("CBANKA.DB"), QStringLiteral("Doklad"), QStringLiteral("B2")),
              0);
    CatchUpAndRefocus(c->taBanka, f->twNavig(), g);
    // The boxes already shown are counted, so that the check below compares only those that
    // Ctrl+Del brings up and expects exactly one.
    const qsizetype boxy = m_boxes.texts().size();
    m_boxes.push(IDOK);
    QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(m_boxes.texts().mid(boxy),
              QStringList{QStringLiteral("Záznam nebyl nalezen (mohl být mezitím smazán).")});
    // B2 is missing because of the other station. B3 must remain: a delete that fell on the row
    // now standing in B2's place would have taken it.
    EXPECT_EQ(radky("CBANKA.DB"), (QStringList{"B|1", "B|3", "BE|1"}));
    EXPECT_EQ(radky("CBANKAP.DB"), polozky);
    QTest::keyClick(g, Qt::Key_U, Qt::ControlModifier);
}
