// The cash-desk window over the units of the agendas' tests: a household's main road typed as a
// user would, the rules' hooks against the real window, the transfer to another cash desk, the
// layouts of the kinds of books, summary documents and their items, and double entry.

#include "CashDeskFixture.h"

#include "CellEditorSaveKeys.h"
#include "accounting/AccountingProviders.h"

#include "agendas/FormCBanka.h"
#include "agendas/FormCDenik.h"
#include "agendas/FormCPZ.h"
#include "agendas/FormCPokladna.h"
#include "agendas/FormZauctovani.h"
#include "forms/FormMain.h"
#include "forms/FormsSetup.h"
#include "forms/GlobalRegisters.h"
#include "forms/RecordList.h"
#include "forms/StatusPanels.h"
#include "lib/AskValue.h"
#include "lib/DBControls.h"
#include "lib/FDBGrid.h"
#include "platform/core/Formatting.h"
#include "platform/db/Operation.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TStringField.h"
#include "platform/sql/TQuery.h"
#include "platform/ui/DBGridModel.h"
#include "platform/ui/DialogService.h"
#include "registers/FormLAdresy.h"
#include "registers/FormLDoklRady.h"
#include "registers/FormLDruhy.h"
#include "registers/FormLRegistr.h"
#include "registers/SeriesNavigator.h"
#include "reportdata/AddressReports.h"
#include "reports/ReportRun.h"
#include "reports/ReportTypes.h"
#include "system/DictionaryRows.h"
#include "system/RightsCatalogue.h"
#include "tests/support/OtherStationEdit.h"
#include "tests/support/ScopedProvider.h"
#include "tests/support/TestTables.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTreeWidget>

#include <functional>
#include <optional>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The main window of the tests: its settings in the test's folder, a user logged on.
class TfmMainPokladna : public TfmMain {
public:
    explicit TfmMainPokladna(QString ini) : ini(std::move(ini)) {
        Settings().Printers = [] { return TPrinterList{}; };
    }
    QString UserIniFileName() const override { return ini; }
    bool IsLoggedOn() const override { return true; }
    QString ini;
};

// The unit of a kind (typ): cash desks P and Q in "Kč" and E in euros, kinds PRI (receipt),
// VYD (expense) and VYB (a withdrawal whose counter-kind is PRI), columns 01 and 02.
class CashDeskTest : public CashDeskFixture {
protected:
    void SetUp() override {
        CashDeskFixture::SetUp();
        if (HasFatalFailure())
            return;
        QDir().mkpath(Param().GetPriDir());
        SetFirma("PouzitCiziMeny", true);
        Zmen("LDOKLADY.DB", QStringLiteral("Rada"), QStringLiteral("P"),
             {{"Nazev", "Hlavní pokladna"}, {"Mena", "Kč"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "Nazev", "PristiCislo", "Mena"},
             {{"Q", "P", "Druhá pokladna", "0001", "Kč"},
              {"E", "P", "Eura", "0001", "EUR"},
              {"P'1", "P", "Apostrof", "0001", "Kč"}});
        l->taDoklRady->Refresh();
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDRUHY.DB"),
             {"Druh", "Nazev", "SmerPlatby", "Sloupec", "ProtiDruh"}, {{"VYB", "Výběr", "V", "02", "PRI"}});
        l->taDruhy->Refresh();
        m_lists.answer = mrIgnore;
    }
    QStringList DictionaryTables() const override { return {QStringLiteral("ZAUCTP.DB")}; }
    void TearDown() override {
        ZavriOkna();
        Usadit();
        delete m_main.data();
        Usadit();
        AgendasTest::TearDown();
    }
    static void Usadit() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    void Zmen(const char *file, const QString &keyField, const QString &key,
              std::initializer_list<std::pair<const char *, const char *>> values) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QString::fromUtf8(file));
        t.Open();
        ASSERT_TRUE(t.Locate(keyField, key));
        t.Edit();
        for (const auto &[field, value] : values)
            t.FieldByName(QString::fromUtf8(field))->SetAsString(QString::fromUtf8(value));
        t.Post();
        l->taDoklRady->Refresh();
    }

    // Keys to the widget that has the focus, as from the keyboard.
    static void Stiskni(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, mods);
    }
    // Types the text into the edit and leaves it with Enter.
    static void Napis(TfmCPokladna *f, const char *edit, const QString &text) {
        auto *e = f->findChild<TFDBEdit *>(QLatin1String(edit));
        ASSERT_NE(e, nullptr) << edit;
        e->setFocus();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    // A new document typed into the household editors (without a kind when druh is empty), not
    // saved.
    static void NapisDoklad(TfmCPokladna *f, const char *druh, const char *castka) {
        f->FDBGrid1()->setFocus();
        Stiskni(Qt::Key_Insert, Qt::ControlModifier);
        Napis(f, "fedKdyVystavenoH", QStringLiteral("15.3.2024"));
        if (*druh)
            Napis(f, "fedDruhH", QString::fromLatin1(druh));
        Napis(f, "fedCastkaVlastniH", QString::fromLatin1(castka));
    }
    // The same saved with F9.
    static void NovyDoklad(TfmCPokladna *f, const char *druh, const char *castka) {
        NapisDoklad(f, druh, castka);
        Stiskni(Qt::Key_F9);
    }
    // The cash window on the series P with the documents P0001 to P0003 saved, the second one
    // clicked in the grid.
    TfmCPokladna *TriDokladyNaDruhem() {
        TfmCPokladna *f = Okno();
        if (!f)
            return nullptr;
        Vyber(f, "P");
        for (const char *castka : {"100", "200", "300"})
            NovyDoklad(f, "PRI", castka);
        TFDBGrid *g = f->FDBGrid1();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(1, 1)).center());
        return f;
    }
    // The test's main window (m_main) on the settings file ini, records saved without asking,
    // with its cash window opened, active, on the series P.
    TfmCPokladna *HlavniOknoSPokladnou(const QString &ini) {
        m_main = CreateForm<TfmMainPokladna>(ini);
        RegisterCPokladnaForm(*m_main);
        RegisterLDoklRadyForm(*m_main);
        m_main->Settings().SetConfPost(false);
        m_main->show();
        auto *f = qobject_cast<TfmCPokladna *>(m_main->FindAgendaForm(QStringLiteral("TfmCPokladna"), true));
        if (!f)
            return nullptr;
        f->activateWindow();
        QApplication::setActiveWindow(f);
        Vyber(f, "P");
        return f;
    }
    static QString Stav(TfmCPokladna *f) { return f->StatusPanel(2)->text(); }
    static QString Zustatek(double castka, const char *mena) {
        return QStringLiteral("Zůstatek ") + FormatCisloN(castka, 9) + u' ' + QString::fromUtf8(mena);
    }
    TField *P(const char *field) { return c->taPokladna->FieldByName(QString::fromUtf8(field)); }
    // The stored values of fields of every row of a table of module C ("a|b|c").
    QStringList Radky(const char *file, std::initializer_list<const char *> fields) {
        return StoredRows(unit + QStringLiteral("/CDATA/S"), QString::fromUtf8(file), fields);
    }

    // The height of the rows of its grid a data window shows at least when it opens.
    static int RadkyPriOtevreni(TfmAbsDb *f) {
        return TfmAbsDb::OpeningGridRows * f->FDBGrid1()->verticalHeader()->defaultSectionSize();
    }
    // The window shows its whole detail and the opening rows of its grid, within the workspace.
    static void CelyDetail(TfmAbsDb *f) {
        EXPECT_LE(f->DetailHeightMissing(), 0);
        // As the user sees it: no shown box of the detail scrolls up and down, and each of
        // its shown controls lies within the box.
        int boxes = 0;
        for (QScrollArea *box : f->paTop()->findChildren<QScrollArea *>()) {
            if (!box->isVisible() || !box->widget())
                continue;
            ++boxes;
            SCOPED_TRACE(box->objectName().toStdString());
            EXPECT_EQ(box->verticalScrollBar()->maximum(), 0);
            for (QWidget *control : box->widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (control->isVisible()) {
                    EXPECT_LE(control->mapTo(box->viewport(), QPoint(0, control->height())).y(),
                              box->viewport()->height())
                        << control->objectName().toStdString();
                }
            }
        }
        EXPECT_GT(boxes, 0) << "no detail shown";
        EXPECT_GE(f->FDBGrid1()->viewport()->height(), RadkyPriOtevreni(f));
        EXPECT_LE(f->PlacementRect().height(), f->PlacementArea().height());
    }

    QPointer<TfmMainPokladna> m_main;
};

class FirmCashDeskTest : public CashDeskTest {
protected:
    QString Typ() const override { return QStringLiteral("P"); }
    // The summary receipt P0001 of 300 (single-entry, 221100/604100) with its items "Zboží" 100
    // and "Služba" 200.
    void SouhrnnyDoklad() {
        RowsC(QStringLiteral("CPOKL.DB"),
              {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "SmerPlatby", "Castka",
               "CastkaVlastni", "Druh", "SlozenyDokl", "UcetMD", "UcetD", "ZpusobUctovani"},
              {{"P", "0001", "P0001", "15.3.2024", "15.3.2024", "P", "300", "300", "PRI", "True", "221100",
                "604100", "N"}});
        RowsC(QStringLiteral("CPOKLSD.DB"),
              {"DoklRada", "DoklCislo", "Klic", "Text", "Castka", "CastkaVlastni"},
              {{"P", "0001", "1", "Zboží", "100", "100"}, {"P", "0001", "2", "Služba", "200", "200"}});
    }
};

TEST_F(CashDeskTest, AHouseholdTypesItsCashAndSeesTheBalance) {
    RegisterForms();
    m_main = CreateForm<TfmMainPokladna>(unit + QStringLiteral("/main.ini"));
    RegisterCPokladnaForm(*m_main);
    m_main->Settings().SetConfPost(false);
    m_main->show();
    QAction *hotovost = m_main->Action(QStringLiteral("miLPokladna"));
    ASSERT_NE(hotovost, nullptr);
    m_main->AktualizujMenu();
    EXPECT_EQ(hotovost->text(), QStringLiteral("&Hotovost"));
    hotovost->trigger();
    TfmCPokladna *f = fmCPokladna();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->BaseCaption(), QStringLiteral("Hotovost"));
    f->activateWindow();
    QApplication::setActiveWindow(f);
    Vyber(f, "P");

    NovyDoklad(f, "PRI", "1000");
    ASSERT_EQ(c->taPokladna->State(), dsBrowse) << m_boxes.texts().join(u'|').toStdString();
    // The thousands are parted by a non-breaking space.
    EXPECT_EQ(Stav(f), QStringLiteral("Zůstatek  1\u00A0000,00 Kč"));
    EXPECT_EQ(Radky("CDENIK.DB", {"Doklad", "Celkem", "Agenda"}), QStringList{"P0001|1000|P"});

    NovyDoklad(f, "VYD", "300");
    ASSERT_EQ(c->taPokladna->State(), dsBrowse);
    EXPECT_EQ(Stav(f), Zustatek(700, "Kč"));
    EXPECT_TRUE(Stav(f).endsWith(QStringLiteral("700,00 Kč")));

    // The balance at the expense's date.
    m_boxes.push(IDOK);
    f->miZustatekKDatu()->trigger();
    ASSERT_FALSE(m_boxes.texts().isEmpty());
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Zůstatek hotovosti v dokladové řadě P k 15.3.2024:\r\n\r\n") +
                  FormatCisloN(700, 9) + QStringLiteral(" Kč"));
    EXPECT_EQ(m_boxes.shown().back().caption, QStringLiteral("Hotovost"));

    // A series without documents shows 0 in its own currency; the root every series in the home
    // currency, a euro desk by its amount in crowns; the euro desk alone in euros.
    RowsC(QStringLiteral("CPOKL.DB"),
          {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "SmerPlatby", "Castka", "Kurz",
           "CastkaVlastni", "Druh"},
          {{"E", "0001", "E0001", "15.3.2024", "15.3.2024", "P", "100", "25", "2500", "PRI"}});
    Vyber(f, "Q");
    EXPECT_EQ(Stav(f), Zustatek(0, "Kč"));
    Koren(f);
    EXPECT_EQ(Stav(f), Zustatek(3200, "Kč"));
    EXPECT_EQ(
        f->StatusPanel(2)->toolTip(),
        QStringLiteral("Součet zůstatků hotovosti ve všech dokladových řadách, u cizích měn v přepočtu na "
                       "vlastní měnu."));
    Vyber(f, "E");
    EXPECT_EQ(Stav(f), Zustatek(100, "EUR"));
    // A quote in the series' code is a value like any other.
    Vyber(f, "P'1");
    EXPECT_EQ(Stav(f), Zustatek(0, "Kč"));
}

// F9 on a document typed while another station took the unit's folder away: the refusal is shown
// in a box, as any refused save is, and the document stays typed. No box shows an SQL statement:
// Esc then drops the document and the balance, summed by a statement over the gone table, fails.
TEST_F(CashDeskTest, F9OverAGoneFolderShowsTheRefusalAndNoBoxShowsAStatement) {
    TfmCPokladna *f = Okno();
    ASSERT_NE(f, nullptr);
    Vyber(f, "P");
    NovyDoklad(f, "PRI", "100");
    ASSERT_EQ(c->taPokladna->State(), dsBrowse) << m_boxes.texts().join(u'|').toStdString();
    f->FDBGrid1()->setFocus();
    Stiskni(Qt::Key_Insert, Qt::ControlModifier);
    Napis(f, "fedKdyVystavenoH", QStringLiteral("16.3.2024"));
    Napis(f, "fedDruhH", QStringLiteral("PRI"));
    Napis(f, "fedCastkaVlastniH", QStringLiteral("200"));
    const QString jinde = unit + QStringLiteral("-jinde");
    ASSERT_TRUE(QDir().rename(unit, jinde));
    const qsizetype boxy = m_boxes.texts().size();
    m_boxes.push(IDOK);
    Stiskni(Qt::Key_F9);
    EXPECT_EQ(m_boxes.texts().mid(boxy),
              QStringList{QStringLiteral("Tabulka %1/CDATA/S/CPOKL.DB neexistuje.").arg(unit)});
    EXPECT_EQ(c->taPokladna->State(), dsInsert) << "the typed document stays";
    m_boxes.push(IDOK);
    f->FDBGrid1()->setFocus();
    Stiskni(Qt::Key_Escape);
    EXPECT_EQ(m_boxes.texts().mid(boxy + 1), QStringList{QStringLiteral("Tabulka CPOKL.DB neexistuje.")});
    ASSERT_TRUE(QDir().rename(jinde, unit));
}

// "Hotovost" opens from the menu at a size that shows its whole panel beside the tree, and
// "Základní velikost" brings a narrowed window back to that size, within the workspace.
TEST_F(CashDeskTest, TheHouseholdWindowOpensWithItsPanelWhole) {
    RegisterForms();
    m_main = CreateForm<TfmMainPokladna>(unit + QStringLiteral("/main.ini"));
    RegisterCPokladnaForm(*m_main);
    m_main->resize(1600, 1000);
    m_main->show();
    m_main->AktualizujMenu();
    m_main->Action(QStringLiteral("miLPokladna"))->trigger();
    TfmCPokladna *f = fmCPokladna();
    ASSERT_NE(f, nullptr);
    Usadit();
    const auto celyPanel = [&] {
        EXPECT_TRUE(f->ScrollBoxDU()->isVisibleTo(f));
        EXPECT_LE(f->DetailWidthMissing(), 0);
        EXPECT_FALSE(f->ScrollBoxDU()->horizontalScrollBar()->isVisible());
        EXPECT_GE(f->ScrollBoxDU()->viewport()->width(), f->ScrollBoxDU()->widget()->minimumWidth());
        EXPECT_LE(f->PlacementRect().width(), f->PlacementArea().width());
    };
    {
        SCOPED_TRACE("opened");
        celyPanel();
    }
    QRect r = f->PlacementRect();
    r.setWidth(500);
    f->SetPlacementRect(r);
    Usadit();
    EXPECT_GT(f->DetailWidthMissing(), 0);
    QAction *zakladni = f->findChild<QAction *>(QStringLiteral("xRestoreDefaultSize1"));
    ASSERT_NE(zakladni, nullptr);
    zakladni->trigger();
    Usadit();
    SCOPED_TRACE("restored");
    celyPanel();
}

// A data window the user left no size of opens with its whole detail and a few rows of its grid,
// within the workspace; the size a window had when the user closed it is the size it opens at.
TEST_F(CashDeskTest, DataWindowsOpenWithTheirWholeDetailAndRowsOfTheirGridUnlessASizeIsStored) {
    RegisterForms();
    m_main = CreateForm<TfmMainPokladna>(unit + QStringLiteral("/main.ini"));
    RegisterCPokladnaForm(*m_main);
    RegisterCPZForm(*m_main);
    RegisterGFormulare(*m_main);
    m_main->resize(1600, 1000);
    m_main->show();
    m_main->AktualizujMenu();
    const struct {
        const char *action;
        std::function<TfmAbsDb *()> window;
    } okna[] = {
        {"miLPokladna", [] { return fmCPokladna(); }},
        {"miLPZ", [] { return fmCPZ(); }},
        {"miKKalendar", [] { return fmGKalendar(); }},
    };
    for (const auto &o : okna) {
        SCOPED_TRACE(o.action);
        m_main->Action(QLatin1String(o.action))->trigger();
        Usadit();
        TfmAbsDb *f = o.window();
        ASSERT_NE(f, nullptr);
        CelyDetail(f);
        // The user makes it lower, leaving room for the detail and two rows of the grid, and
        // closes it: it opens so again. (A size too low for the detail is grown: the journal's
        // test below.)
        const int radek = f->FDBGrid1()->verticalHeader()->defaultSectionSize();
        QRect r = f->PlacementRect();
        r.setHeight(r.height() - (f->FDBGrid1()->viewport()->height() - 2 * radek));
        f->SetPlacementRect(r);
        Usadit();
        f->CloseForm();
        Usadit();
        m_main->Action(QLatin1String(o.action))->trigger();
        Usadit();
        f = o.window();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->PlacementRect().size(), r.size());
        EXPECT_LE(f->DetailHeightMissing(), 0);
        f->CloseForm();
        Usadit();
    }
}

// One size is stored for each window class: a double-entry unit's journal opens at the size the
// household's journal, whose detail is lower, left. Where that size has room, the split moves to
// show the accounts' detail whole beside the grid's rows; a size too low for that is grown as a
// window without a stored size is. A size that shows the whole detail is kept.
TEST_F(CashDeskTest, AStoredSizeThatHidesTheDetailMovesItsSplitOrGrowsToShowIt) {
    RegisterForms();
    m_main = CreateForm<TfmMainPokladna>(unit + QStringLiteral("/main.ini"));
    RegisterCDenikForm(*m_main);
    m_main->resize(1600, 1000);
    m_main->show();
    const struct {
        const char *typ, *akce;
        bool zNova;     // no size stored yet
        bool vetsi;     // opens higher than it was closed
        int radkyNavic; // the user then changes its height by rows of the grid (-99: to one row)
    } pripady[] = {
        {"H", "miHDenik", true, false, 9},   // the household's grid gets room for 14 rows
        {"P", "miUDenik", false, false, 0},  // the accounts take their room from the grid
        {"H", "miHDenik", true, false, -99}, // a household's journal lowered to a row of its grid
        {"P", "miUDenik", false, true, 0},   // no room for the accounts: grown
        {"H", "miHDenik", false, false, 0},
    };
    QSize ulozena;
    for (const auto &p : pripady) {
        SCOPED_TRACE(std::string(p.typ) + " " + std::to_string(p.radkyNavic));
        typ = QString::fromLatin1(p.typ);
        if (p.zNova) {
            QFile::remove(m_main->ini);
            ulozena = QSize();
        }
        l->NactiTextyVarianty();
        m_main->AktualizujMenu();
        m_main->Action(QLatin1String(p.akce))->trigger();
        Usadit();
        TfmCDenik *f = fmCDenik();
        ASSERT_NE(f, nullptr);
        CelyDetail(f);
        QRect r = f->PlacementRect();
        if (ulozena.isValid() && p.vetsi) {
            EXPECT_GE(r.width(), ulozena.width());
            EXPECT_GT(r.height(), ulozena.height());
        } else if (ulozena.isValid()) {
            EXPECT_EQ(r.size(), ulozena);
        }
        const int radek = f->FDBGrid1()->verticalHeader()->defaultSectionSize();
        r.setHeight(r.height() + (p.radkyNavic == -99 ? radek - f->FDBGrid1()->viewport()->height()
                                                      : p.radkyNavic * radek));
        f->SetPlacementRect(r);
        Usadit();
        ulozena = f->PlacementRect().size();
        f->CloseForm();
        Usadit();
    }
}

// Ctrl+Up, Ctrl+Tab and Shift+F7 in the household's edits of register entries open the register
// to choose from.
TEST_F(CashDeskTest, TheHouseholdsLookupEditsOpenTheirRegisters) {
    g->taFields->Close();
    g->taTables->Close();
    FillDictionaryRows(Param().GetGDataLDir(), {QStringLiteral("CPOKL.DB")});
    g->OpenDatasets();
    g->NastavPopiskyTabulek(c);
    RegisterLDruhyForm(FormsHost());
    RegisterLAdresyForm(FormsHost());
    RegisterLRegistrForms(FormsHost());
    TfmCPokladna *f = Okno();
    ASSERT_NE(f, nullptr);
    Vyber(f, "P");
    const struct {
        const char *edit, *okno;
        Qt::Key key;
        Qt::KeyboardModifier mods;
    } edits[] = {{"fedDruhH", "TfmLDruhy", Qt::Key_Up, Qt::ControlModifier},
                 {"fedFirmaH", "TfmLAdresy", Qt::Key_Tab, Qt::ControlModifier},
                 {"fedSloupecH", "TfmLSloupce", Qt::Key_F7, Qt::ShiftModifier},
                 {"fedStrediskoH", "TfmLStred", Qt::Key_Up, Qt::ControlModifier},
                 {"fedVykonH", "TfmLVykony", Qt::Key_Up, Qt::ControlModifier},
                 {"fedZakazkaH", "TfmLZakazky", Qt::Key_Up, Qt::ControlModifier}};
    for (const auto &e : edits) {
        SCOPED_TRACE(e.edit);
        auto *edit = f->findChild<TFDBEdit *>(QLatin1String(e.edit));
        ASSERT_NE(edit, nullptr);
        f->show();
        f->activateWindow();
        QApplication::setActiveWindow(f);
        edit->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), edit);
        Stiskni(e.key, e.mods);
        Usadit();
        TfmAbs *okno = FormsHost().FindAgendaForm(QLatin1String(e.okno), false);
        ASSERT_NE(okno, nullptr) << "no list opened";
        okno->CloseForm();
        Usadit();
    }
}

TEST_F(CashDeskTest, TheRulesHooksActOnTheRealWindow) {
    TfmCPokladna *f = Okno();
    ASSERT_NE(f, nullptr);
    // The next designation comes from the selected series.
    Vyber(f, "Q");
    f->FDBGrid1()->setFocus();
    Stiskni(Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(c->taPokladna->State(), dsInsert);
    EXPECT_EQ(P("Doklad")->AsString(), QStringLiteral("Q0001"));
    c->taPokladna->Cancel();

    Vyber(f, "P");
    NovyDoklad(f, "PRI", "1000");
    ASSERT_EQ(c->taPokladna->State(), dsBrowse);

    // A used designation: the rules' message, the focus back on the household's edit.
    f->FDBGrid1()->setFocus();
    Stiskni(Qt::Key_Insert, Qt::ControlModifier);
    auto *doklad = f->findChild<TFDBEdit *>(QStringLiteral("fedDokladH"));
    doklad->setFocus();
    QTest::keyClicks(doklad, QStringLiteral("P0001"));
    m_boxes.push(IDNO);
    Stiskni(Qt::Key_Tab);
    EXPECT_EQ(m_boxes.texts().size(), 1);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("fedDokladH"));
    EXPECT_NE(P("Doklad")->AsString(), QStringLiteral("P0001"));

    // An amount that is no number is refused by its field; the edit keeps the text.
    auto *castka = f->findChild<TFDBEdit *>(QStringLiteral("fedCastkaVlastniH"));
    castka->setFocus();
    QTest::keyClicks(castka, QStringLiteral("12,5x"));
    m_boxes.push(IDOK);
    Stiskni(Qt::Key_Return);
    EXPECT_TRUE(P("CastkaVlastni")->IsNull() || P("CastkaVlastni")->AsFloat() == 0);
    EXPECT_EQ(QApplication::focusWidget(), castka);
    Stiskni(Qt::Key_Escape);

    // A record with an error stops at the window's discrepancy dialog and stays in the edit.
    m_lists.answer = mrCancel;
    P("KdyVystaveno")->SetAsDateTime(TDateTime::encodeDate(2024, 3, 15));
    P("CastkaVlastni")->SetAsFloat(50);
    const size_t pred = m_lists.shown.size();
    f->findChild<TFDBEdit *>(QStringLiteral("fedTextH"))->setFocus();
    Stiskni(Qt::Key_F9);
    EXPECT_GT(m_lists.shown.size(), pred);
    EXPECT_EQ(c->taPokladna->State(), dsInsert);
    EXPECT_EQ(Radky("CPOKL.DB", {"Doklad"}), QStringList{"P0001"});
    c->taPokladna->Cancel();
}

// A rule names a field: the focus goes to the control that shows it now (the household's edit,
// not the standard layout's hidden one), moving on with Tab when asked, and only from a data
// edit. Without the windows' provider no window is open and nothing moves.
TEST_F(CashDeskTest, TheRulesFocusMovesReachTheControlThatShowsTheField) {
    TfmCPokladna *f = Okno();
    ASSERT_NE(f, nullptr);
    Vyber(f, "P");
    const QString okno = QLatin1String(kOknoCPokladna);
    auto *druh = f->findChild<TFDBEdit *>(QStringLiteral("fedDruhH"));
    auto *text = f->findChild<TFDBEdit *>(QStringLiteral("fedTextH"));
    ASSERT_TRUE(druh && text);
    ASSERT_FALSE(f->findChild<TFDBEdit *>(QStringLiteral("fedDruh"))->isVisible());
    druh->setFocus();
    Stiskni(Qt::Key_Tab);
    QWidget *zaDruhem = QApplication::focusWidget();
    ASSERT_NE(zaDruhem, druh);

    EXPECT_TRUE(OknaAgendProvider().Otevreno(okno));
    const struct {
        bool dalsi;
        QWidget *cil;
    } cases[] = {{false, druh}, {true, zaDruhem}};
    for (const auto &k : cases) {
        text->setFocus();
        OknaAgendProvider().Zaostri(okno, P("Druh"), k.dalsi);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), k.cil) << "dalsi " << k.dalsi;
    }
    f->FDBGrid1()->setFocus();
    OknaAgendProvider().Zaostri(okno, P("Druh"), false);
    EXPECT_EQ(QApplication::focusWidget(), f->FDBGrid1());

    text->setFocus();
    ScopedProvider bezOken(AccountingProviders().OknaAgend, {});
    EXPECT_FALSE(OknaAgendProvider().Otevreno(okno));
    OknaAgendProvider().Zaostri(okno, P("Druh"), false);
    EXPECT_EQ(QApplication::focusWidget(), text);
}

TEST_F(CashDeskTest, AnExpenseOfAWithdrawalKindOffersItsReceiptInAnotherDesk) {
    TfmCPokladna *f = Okno();
    ASSERT_NE(f, nullptr);
    Vyber(f, "P");
    // No: nothing more is made.
    m_boxes.push(IDNO);
    NovyDoklad(f, "VYB", "200");
    ASSERT_EQ(c->taPokladna->State(), dsBrowse);
    EXPECT_TRUE(m_boxes.texts().isEmpty()) << "the question waits until the save has returned";
    Usadit();
    ASSERT_EQ(m_boxes.texts(), QStringList{"Vytvořit párový záznam pro příjem peněz v jiné dokladové řadě?"});
    EXPECT_EQ(c->taPokladna->State(), dsBrowse);
    EXPECT_EQ(Radky("CPOKL.DB", {"Doklad"}), QStringList{"P0001"});

    // Yes and series Q: a receipt of Q waits in insert state with the expense's values.
    QString nabidka;
    const auto previous = DialogService::setHandler([&nabidka](QWidget &dialog) {
        auto *list = qobject_cast<TfmRecordList *>(&dialog);
        if (!list)
            return int(QDialog::Rejected);
        nabidka = dialog.windowTitle();
        EXPECT_TRUE(list->Q()->Locate(QStringLiteral("Rada"), QStringLiteral("Q")));
        list->SetModalResult(mrOk);
        return int(mrOk);
    });
    m_boxes.push(IDYES);
    NovyDoklad(f, "VYB", "500");
    Usadit();
    DialogService::setHandler(previous);
    EXPECT_EQ(nabidka, QStringLiteral("Vyberte dokladovou řadu pro převod do jiné pokladny"));
    ASSERT_EQ(c->taPokladna->State(), dsInsert);
    EXPECT_EQ(RadaUzlu(f->twNavig()->currentItem()), QStringLiteral("Q"));
    EXPECT_EQ(P("DoklRada")->AsString(), QStringLiteral("Q"));
    EXPECT_EQ(P("Druh")->AsString(), QStringLiteral("PRI"));
    EXPECT_EQ(P("Text")->AsString(), QStringLiteral("Příjem (P)"));
    EXPECT_DOUBLE_EQ(P("CastkaVlastni")->AsFloat(), 500);
    EXPECT_EQ(P("KdyVystaveno")->AsDateTime(), TDateTime::encodeDate(2024, 3, 15));
    EXPECT_EQ(P("KdyUcPripad")->AsDateTime(), TDateTime::encodeDate(2024, 3, 15));
    c->taPokladna->Post();
    Usadit();
    EXPECT_EQ(Radky("CPOKL.DB", {"Doklad", "SmerPlatby", "CastkaVlastni"}),
              (QStringList{"P0001|V|200", "P0002|V|500", "Q0001|P|500"}));

    // A kind without a counter-kind offers nothing, nor does the command.
    Vyber(f, "P");
    ASSERT_TRUE(c->taPokladna->Locate(QStringLiteral("Doklad"), QStringLiteral("P0001")));
    c->taPokladna->Edit();
    P("Druh")->SetAsString(QStringLiteral("VYD"));
    c->taPokladna->Post();
    Usadit();
    f->UpdateMenus();
    EXPECT_FALSE(f->miPrevod()->isEnabled());
    f->TransferToOtherDesk();
    EXPECT_EQ(c->taPokladna->State(), dsBrowse);
}

TEST_F(FirmCashDeskTest, TheLayoutFollowsTheKindOfBooksAndTheCurrencies) {
    RowsC(QStringLiteral("CPOKL.DB"),
          {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "SmerPlatby", "Castka",
           "CastkaVlastni", "Druh", "SlozenyDokl"},
          {{"P", "0001", "P0001", "15.3.2024", "15.3.2024", "P", "100", "100", "PRI", "False"}});
    const struct {
        const char *typ;
        bool domacnost, podvojne;
    } cases[] = {{"H", true, false}, {"J", false, false}, {"P", false, true}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.typ);
        typ = QString::fromLatin1(k.typ);
        l->NactiTextyVarianty();
        TfmCPokladna *f = Okno();
        ASSERT_NE(f, nullptr);
        Vyber(f, "P");
        EXPECT_EQ(f->TabSet1()->isVisibleTo(f), !k.domacnost);
        EXPECT_EQ(f->ScrollBox1()->isVisibleTo(f), !k.domacnost);
        EXPECT_EQ(f->ScrollBoxDU()->isVisibleTo(f), k.domacnost);
        EXPECT_EQ(f->miChangeGrid()->isVisible(), !k.domacnost);
        EXPECT_EQ(f->BaseCaption(), QString::fromUtf8(k.domacnost ? "Hotovost" : "Pokladna"));
        if (k.domacnost) {
            // The household window's default width makes room for its panel beside the tree:
            // with foreign currencies for the currency panel, without them for the amount.
            const int sirka = f->GetDefaultWidth();
            EXPECT_GT(sirka - f->twNavig()->width(), f->paMenaH()->geometry().right());
            SetFirma("PouzitCiziMeny", false);
            f->SettingsChanged();
            EXPECT_LT(f->GetDefaultWidth(), sirka);
            EXPECT_GT(f->GetDefaultWidth() - f->twNavig()->width(),
                      f->findChild<QWidget *>(QStringLiteral("fedCastkaVlastniH"))->geometry().right());
            EXPECT_FALSE(f->paMenaH()->isVisibleTo(f));
            SetFirma("PouzitCiziMeny", true);
        } else {
            EXPECT_EQ(f->paPU()->isVisibleTo(f), k.podvojne);
            EXPECT_EQ(f->paJU()->isVisibleTo(f), !k.podvojne);
        }
        // A double click in the list shows the items, except in a household.
        f->FDBGrid1()->setFocus();
        f->GridDblClick();
        EXPECT_EQ(f->Stranka(), k.domacnost ? 0 : 1);
        f->CloseForm();
        Usadit();
    }

    // Foreign currencies: the tabs, and the currency page on its tab; without them the VAT page.
    typ = QStringLiteral("P");
    l->NactiTextyVarianty();
    TfmCPokladna *f = Okno();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->TabSetDPHCizi()->isVisibleTo(f));
    f->TabSetDPHCizi()->setCurrentIndex(1);
    EXPECT_TRUE(f->paCiziMeny()->isVisibleTo(f));
    EXPECT_FALSE(f->paDPH()->isVisibleTo(f));
    SetFirma("PouzitCiziMeny", false);
    f->SettingsChanged();
    EXPECT_FALSE(f->TabSetDPHCizi()->isVisibleTo(f));
    EXPECT_TRUE(f->paDPH()->isVisibleTo(f));
    EXPECT_FALSE(f->paCiziMeny()->isVisibleTo(f));
    EXPECT_EQ(f->VatOrCurrency(), 0);
}

TEST_F(FirmCashDeskTest, ASummaryDocumentTakesItsAmountsFromItsItems) {
    SouhrnnyDoklad();
    RowsC(QStringLiteral("CPOKL.DB"),
          {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "SmerPlatby", "Castka",
           "CastkaVlastni", "Druh", "SlozenyDokl", "UcetMD", "UcetD", "ZpusobUctovani"},
          {{"P", "0002", "P0002", "16.3.2024", "16.3.2024", "P", "50", "50", "PRI", "False", "221100",
            "604100", "N"}});
    TfmCPokladna *f = Okno();
    ASSERT_NE(f, nullptr);
    Vyber(f, "P");
    auto *castka = f->findChild<TFDBEdit *>(QStringLiteral("fedCastkaVlastni"));
    auto *dph = f->findChild<TFDBEdit *>(QStringLiteral("fedZaklDPHz"));
    auto *zpracovat = f->findChild<TFDBCheckBox *>(QStringLiteral("cbZpracovatDPH"));
    const auto sloupec = [f](const char *pole) {
        TDBGridModel *model = f->FDBGrid1()->GridModel();
        for (int i = 0; i < model->ColumnCount(); ++i)
            if (model->ColumnField(i)->FieldName() == QLatin1String(pole))
                return bool(model->flags(model->index(0, i)) & Qt::ItemIsEditable);
        ADD_FAILURE() << "no column " << pole;
        return false;
    };
    for (const bool souhrnny : {true, false, true}) {
        SCOPED_TRACE(souhrnny);
        ASSERT_TRUE(c->taPokladna->Locate(QStringLiteral("Doklad"),
                                          souhrnny ? QStringLiteral("P0001") : QStringLiteral("P0002")));
        EXPECT_EQ(castka->IsReadOnly(), souhrnny);
        EXPECT_EQ(dph->IsReadOnly(), souhrnny);
        EXPECT_EQ(zpracovat->isEnabled(), !souhrnny);
        EXPECT_EQ(sloupec("CastkaVlastni"), !souhrnny);
        EXPECT_EQ(sloupec("Castka"), !souhrnny);
        EXPECT_TRUE(sloupec("Text")) << "other columns stay editable";
    }

    // The items page keeps the items of the current document, also across the root and back.
    ASSERT_TRUE(f->TabSet1Change(1));
    const auto texty = [this] {
        QStringList out;
        for (c->taPokladnaSD->First(); !c->taPokladnaSD->Eof(); c->taPokladnaSD->Next())
            out << c->taPokladnaSD->FieldByName(QStringLiteral("Text"))->AsString();
        return out;
    };
    EXPECT_EQ(texty(), (QStringList{"Zboží", "Služba"}));
    Koren(f);
    EXPECT_EQ(c->taPokladnaSD->MasterSource(), c->dsPokladna);
    ASSERT_TRUE(c->taPokladna->Locate(QStringLiteral("Doklad"), QStringLiteral("P0002")));
    EXPECT_TRUE(texty().isEmpty());
    Vyber(f, "P");
    EXPECT_EQ(c->taPokladnaSD->MasterSource(), c->dsPokladna);
    ASSERT_TRUE(c->taPokladna->Locate(QStringLiteral("Doklad"), QStringLiteral("P0001")));
    EXPECT_EQ(texty(), (QStringList{"Zboží", "Služba"}));

    // An item being edited holds the header's editors and the tree until it is saved or undone.
    auto *text = f->findChild<TFDBEdit *>(QStringLiteral("fedText"));
    f->FDBGrid2()->setFocus();
    c->taPokladnaSD->Edit();
    EXPECT_TRUE(text->IsReadOnly());
    EXPECT_FALSE(f->twNavig()->isEnabled());
    c->taPokladnaSD->Cancel();
    EXPECT_FALSE(text->IsReadOnly());
    EXPECT_TRUE(f->twNavig()->isEnabled());

    // Entering the items saves a changed header first; a header the rules refuse keeps its
    // edit, and the focus goes back to the header.
    ASSERT_TRUE(c->taPokladna->Locate(QStringLiteral("Doklad"), QStringLiteral("P0002")));
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("Oprava"));
    f->findChild<TFDBEdit *>(QStringLiteral("fedVarSym"))->setFocus();
    ASSERT_EQ(c->taPokladna->State(), dsEdit);
    P("Druh")->Clear();
    m_lists.answer = mrCancel;
    f->FDBGrid2()->setFocus();
    EXPECT_EQ(c->taPokladna->State(), dsEdit);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("fedDoklad"));
    P("Druh")->SetAsString(QStringLiteral("PRI"));
    m_lists.answer = mrIgnore;
    f->findChild<TFDBEdit *>(QStringLiteral("fedVarSym"))->setFocus();
    f->FDBGrid2()->setFocus();
    EXPECT_EQ(c->taPokladna->State(), dsBrowse);
    EXPECT_EQ(Radky("CPOKL.DB", {"Text"}).last(), QStringLiteral("Oprava"));

    // F7 back to the list.
    f->miChangeGrid()->trigger();
    EXPECT_EQ(f->Stranka(), 0);
}

TEST_F(FirmCashDeskTest, TheItemsCellEditorSavesOrKeepsTheTypedTextByEverySavingKey) {
    SouhrnnyDoklad();
    TfmCPokladna *f = Okno();
    ASSERT_NE(f, nullptr);
    Vyber(f, "P");
    ASSERT_TRUE(c->taPokladna->Locate(QStringLiteral("Doklad"), QStringLiteral("P0001")));
    ASSERT_TRUE(f->TabSet1Change(1));
    ASSERT_TRUE(c->taPokladnaSD->Locate(QStringLiteral("Klic"), 2));
    ZkusUkladaciKlavesy(f->FDBGrid2(), c->taPokladnaSD, "Text", QStringLiteral("Oprava"), [this] {
        return Hodnota(QStringLiteral("/CDATA/S"), "CPOKLSD.DB", QStringLiteral("Klic"), 2, "Text")
            .toString();
    });
}

TEST_F(FirmCashDeskTest, DoubleEntryShowsThePostingAndRenumbers) {
    RowsL("LROZVRH.DB", {"Ucet", "Nazev"}, {{"211", "Pokladna"}, {"211100", "Pokladna hlavní"}});
    TfmCPokladna *f = Okno();
    ASSERT_NE(f, nullptr);
    Vyber(f, "P");
    ASSERT_GE(f->ZalozkaZauctovani(), 0);
    c->taPokladna->Append();
    P("KdyVystaveno")->SetAsDateTime(TDateTime::encodeDate(2024, 3, 20));
    P("Druh")->SetAsString(QStringLiteral("PRI"));
    P("Text")->SetAsString(QStringLiteral("Tržba"));
    P("UcetMD")->SetAsString(QStringLiteral("211100"));
    P("UcetD")->SetAsString(QStringLiteral("604100"));
    P("ZpusobUctovani")->SetAsString(QStringLiteral("A"));
    P("CastkaVlastni")->SetAsFloat(1000);
    c->taPokladna->Post();
    Usadit();
    ASSERT_EQ(c->taPokladna->State(), dsBrowse) << m_boxes.texts().join(u'|').toStdString();
    ASSERT_TRUE(f->TabSet1Change(f->ZalozkaZauctovani()));
    TfmZauctovani *page = f->Zauctovani();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->taZauctovani()->RecordCount(), 1);
    EXPECT_EQ(page->laZbyva()->text(), QStringLiteral("Doklad je zaúčtován"));

    // Renumbering through the agenda's services from the current document.
    RowsC(QStringLiteral("CPOKL.DB"),
          {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "SmerPlatby", "Castka",
           "CastkaVlastni", "Druh"},
          {{"P", "0007", "P0007", "25.3.2024", "25.3.2024", "P", "5", "5", "PRI"}});
    ASSERT_TRUE(f->TabSet1Change(0));
    ASSERT_TRUE(c->taPokladna->Locate(QStringLiteral("Doklad"), QStringLiteral("P0001")));
    // Two confirmations, the protocol not shown; the run closes the data windows.
    m_boxes.push(IDYES);
    m_boxes.push(IDYES);
    m_boxes.push(IDNO);
    f->miPrecislovani()->trigger();
    Usadit();
    EXPECT_EQ(Radky("CPOKL.DB", {"Doklad", "CastkaVlastni"}), (QStringList{"P0001|1000", "P0002|5"}))
        << m_boxes.texts().join(u'|').toStdString();
}

// The user's settings file as the program's end meets it: writable, read-only, on a full disk
// (writes beyond a small size fail) or a folder at its name.
enum class TNastaveni { Zapisovatelne, JenProCteni, PlnyDisk, Slozka };

// Makes the file one that cannot be written, as it would be for an ordinary user: its rights
// taken away and, where the superuser writes through rights, marked immutable. False when the
// file stays writable here.
bool ZakazZapis(const QString &file) {
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (!QFileInfo(file).isWritable())
        return true;
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    const bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                           ::ioctl(fd, FS_IOC_SETFLAGS, &(flags |= FS_IMMUTABLE_FL)) == 0;
    ::close(fd);
    return immutable;
}

QByteArray Obsah(const QString &file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void PovolZapis(const QString &file) {
    if (const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY); fd >= 0) {
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// While it lives, a write that would make a file larger than the limit fails, as on a full disk.
class PlnyDisk {
public:
    explicit PlnyDisk(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_saved;
        small.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~PlnyDisk() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }
    PlnyDisk(const PlnyDisk &) = delete;
    PlnyDisk &operator=(const PlnyDisk &) = delete;

private:
    rlimit m_saved{};
    void (*m_signal)(int) = nullptr;
};

// Soubor -> Konec with a record typed and not saved in the cash window or in the address book,
// whatever the state of the user's settings file. "Storno" and "Ano" with a save the record's
// checks refuse keep the program running with the window and its record as they were, and
// nothing is written or told of the settings; "Ne" ends it with nothing saved, a settings file
// that cannot be written told once. Nothing else is asked.
TEST_F(CashDeskTest, TheProgramsEndStopsAtAWindowThatKeepsItsTypedRecord) {
    const QString zmeny = QStringLiteral("Chcete uložit provedené změny?\n\nAno - uložit změny\nNe - zrušit "
                                         "změny\nStorno - pokračovat v editaci");
    struct Pripad {
        const char *okno;
        TNastaveni nastaveni;
        int odpoved;
        bool odmitnuto, konec;
    };
    std::vector<Pripad> cases;
    for (TNastaveni nastaveni :
         {TNastaveni::Zapisovatelne, TNastaveni::JenProCteni, TNastaveni::PlnyDisk, TNastaveni::Slozka}) {
        cases.push_back({"TfmCPokladna", nastaveni, IDCANCEL, false, false});
        cases.push_back({"TfmCPokladna", nastaveni, IDYES, true, false});
        cases.push_back({"TfmCPokladna", nastaveni, IDNO, false, true});
    }
    cases.push_back({"TfmLAdresy", TNastaveni::Zapisovatelne, IDCANCEL, false, false});
    cases.push_back({"TfmLAdresy", TNastaveni::Zapisovatelne, IDYES, true, false});
    cases.push_back({"TfmLAdresy", TNastaveni::Zapisovatelne, IDNO, false, true});
    RegisterForms();
    for (qint32 right : {12, 13, 14, 15, 16, 17})
        SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaAdresar, true, right);
    const QStringList doklady = Radky("CPOKL.DB", {"Doklad"});
    const QString ini = unit + QStringLiteral("/main.ini");
    // Larger than the full disk lets a file grow.
    constexpr rlim_t kPlnyDisk = 64 * 1024;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.okno) + " settings " + std::to_string(int(c.nastaveni)) + " answer " +
                     std::to_string(c.odpoved));
        QFile::remove(ini);
        if (c.nastaveni == TNastaveni::PlnyDisk) {
            QFile velky(ini);
            ASSERT_TRUE(velky.open(QIODevice::WriteOnly));
            velky.write("[Vypln]\r\n");
            for (int i = 0; velky.size() < qint64(2 * kPlnyDisk); ++i)
                velky.write(QStringLiteral("R%1=%2\r\n").arg(i).arg(QString(100, u'x')).toLatin1());
        }
        m_main = CreateForm<TfmMainPokladna>(ini);
        RegisterCPokladnaForm(*m_main);
        RegisterLAdresyForm(*m_main);
        m_main->Settings().SetConfPost(false);
        m_main->UlozNastaveni();
        m_main->show();
        QPointer<TfmAbs> f = m_main->FindAgendaForm(QLatin1String(c.okno), true);
        ASSERT_NE(f, nullptr);
        f->activateWindow();
        QApplication::setActiveWindow(f);
        TDataSet *zaznam = nullptr;
        QString napsano;
        if (auto *pokladna = qobject_cast<TfmCPokladna *>(f.data())) {
            Vyber(pokladna, "P");
            pokladna->FDBGrid1()->setFocus();
            Stiskni(Qt::Key_Insert, Qt::ControlModifier);
            // A document without its kind is refused by its checks.
            Napis(pokladna, "fedKdyVystavenoH", QStringLiteral("15.3.2024"));
            if (!c.odmitnuto)
                Napis(pokladna, "fedDruhH", QStringLiteral("PRI"));
            Napis(pokladna, "fedCastkaVlastniH", QStringLiteral("250"));
            zaznam = this->c->taPokladna;
            napsano = zaznam->FieldByName(QStringLiteral("CastkaVlastni"))->AsString();
        } else {
            // A partner without its code is refused by its checks.
            zaznam = l->taAdresy;
            zaznam->Insert();
            if (!c.odmitnuto)
                zaznam->FieldByName(QStringLiteral("Firma"))->SetAsString(QStringLiteral("NOVY"));
            zaznam->FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("Nový partner"));
            napsano = zaznam->FieldByName(QStringLiteral("Nazev"))->AsString();
        }
        ASSERT_EQ(zaznam->State(), dsInsert);
        const QByteArray ulozeno = QFileInfo(ini).isFile() ? Obsah(ini) : QByteArray();
        bool nezapisovatelne = c.nastaveni != TNastaveni::Zapisovatelne;
        if (c.nastaveni == TNastaveni::JenProCteni && !ZakazZapis(ini)) {
            // Nothing here refuses the superuser a write: the case is the writable one.
            nezapisovatelne = false;
        } else if (c.nastaveni == TNastaveni::Slozka) {
            QFile::remove(ini);
            ASSERT_TRUE(QDir().mkpath(ini));
        }
        // The settings file is written by the end, or by the list of the refused save's errors
        // as it closes: when it cannot be, that is told once.
        const bool nezapsano = nezapisovatelne && (c.konec || c.odmitnuto);
        const qsizetype pred = m_boxes.texts().size();
        m_boxes.push(c.odpoved);
        if (nezapsano)
            m_boxes.push(IDOK);
        {
            std::optional<PlnyDisk> plny;
            if (c.nastaveni == TNastaveni::PlnyDisk)
                plny.emplace(kPlnyDisk);
            m_main->close();
            Usadit();
        }
        if (c.nastaveni == TNastaveni::JenProCteni)
            PovolZapis(ini);
        ASSERT_GT(m_boxes.texts().size(), pred);
        EXPECT_EQ(m_boxes.texts()[pred], zmeny);
        EXPECT_TRUE(m_boxes.exhausted()) << m_boxes.texts().mid(pred).join(u'|').toStdString();
        if (nezapsano) {
            ASSERT_EQ(m_boxes.texts().size(), pred + 2) << m_boxes.texts().mid(pred).join(u'|').toStdString();
            EXPECT_TRUE(m_boxes.texts().last().contains(ini)) << m_boxes.texts().last().toStdString();
        } else {
            EXPECT_EQ(m_boxes.texts().size(), pred + 1) << m_boxes.texts().mid(pred).join(u'|').toStdString();
        }
        // A refusal writes nothing of the end; a file that cannot be written stays whole.
        if (c.nastaveni != TNastaveni::Slozka && !ulozeno.isEmpty() &&
            (nezapisovatelne || c.odpoved == IDCANCEL)) {
            EXPECT_EQ(Obsah(ini), ulozeno) << "the settings file is as it was";
        }
        if (c.konec) {
            EXPECT_FALSE(m_main);
            EXPECT_FALSE(f);
        } else {
            ASSERT_TRUE(m_main);
            EXPECT_TRUE(m_main->isVisible());
            ASSERT_TRUE(f);
            EXPECT_FALSE(f->IsDestroying());
            EXPECT_EQ(zaznam->State(), dsInsert);
            EXPECT_EQ(zaznam
                          ->FieldByName(c.okno == std::string("TfmLAdresy") ? QStringLiteral("Nazev")
                                                                            : QStringLiteral("CastkaVlastni"))
                          ->AsString(),
                      napsano);
            zaznam->Cancel();
            if (c.nastaveni == TNastaveni::Slozka) {
                QDir(ini).removeRecursively();
            }
            m_main->close();
            Usadit();
            EXPECT_FALSE(m_main);
        }
        if (c.nastaveni == TNastaveni::Slozka)
            QDir(ini).removeRecursively();
        EXPECT_EQ(Radky("CPOKL.DB", {"Doklad"}), doklady);
        EXPECT_EQ(StoredRows(unit + QStringLiteral("/LDATA/S"), QStringLiteral("LADRESY.DB"), {"Nazev"})
                      .contains(QStringLiteral("Nový partner")),
                  false);
    }
}

// A document typed in the cash window while a new series typed in the series window is dropped
// ("Ne" to that window's question): the cash window's record stays as typed, unsaved and
// unasked, and its tree follows the series once the record is saved. At the program's end each
// window asks about its own record alone, in turn.
TEST_F(CashDeskTest, AWindowAsksOnlyAboutItsOwnRecord) {
    RegisterForms();
    const QString zmeny = QStringLiteral("Chcete uložit provedené změny?\n\nAno - uložit změny\nNe - zrušit "
                                         "změny\nStorno - pokračovat v editaci");
    for (const bool konec : {false, true}) {
        SCOPED_TRACE(konec ? "the program's end" : "the series window closed");
        const QStringList doklady = Radky("CPOKL.DB", {"Doklad"});
        QPointer<TfmCPokladna> f = HlavniOknoSPokladnou(unit + QStringLiteral("/main.ini"));
        ASSERT_TRUE(f);
        NapisDoklad(f, "PRI", "250");
        ASSERT_EQ(c->taPokladna->State(), dsInsert);
        // The cash table asks before it saves, as the program's setting has it.
        c->taPokladna->SetConfirmUsrPost(true);
        QPointer<TfmAbs> rady = m_main->FindAgendaForm(QStringLiteral("TfmLDoklRady"), true);
        ASSERT_TRUE(rady);
        l->taDoklRady->Append();
        l->taDoklRady->FieldByName(QStringLiteral("Rada"))->SetAsString(QStringLiteral("Z"));
        const qsizetype pred = m_boxes.texts().size();
        if (!konec) {
            m_boxes.push(IDNO);
            rady->CloseForm();
            Usadit();
            EXPECT_EQ(m_boxes.texts().mid(pred), QStringList{zmeny});
            EXPECT_FALSE(rady);
            ASSERT_TRUE(f);
            EXPECT_EQ(c->taPokladna->State(), dsInsert);
            EXPECT_DOUBLE_EQ(P("CastkaVlastni")->AsFloat(), 250);
            // Saved now, its own question answered: the series' change reaches the tree then.
            m_boxes.push(IDYES);
            f->FDBGrid1()->setFocus();
            Stiskni(Qt::Key_F9);
            Usadit();
            EXPECT_EQ(c->taPokladna->State(), dsBrowse) << m_boxes.texts().mid(pred).join(u'|').toStdString();
            EXPECT_EQ(Radky("CPOKL.DB", {"Doklad"}).size(), doklady.size() + 1);
            EXPECT_EQ(RadaUzlu(f->twNavig()->currentItem()), QStringLiteral("P"));
            c->taPokladna->SetConfirmUsrPost(false);
            m_main->close();
        } else {
            // The series window, opened last, first: "Ne"; then the cash window: "Storno".
            m_boxes.push(IDNO);
            m_boxes.push(IDCANCEL);
            m_main->close();
            Usadit();
            EXPECT_EQ(m_boxes.texts().mid(pred), (QStringList{zmeny, zmeny}));
            ASSERT_TRUE(m_main);
            ASSERT_TRUE(f);
            EXPECT_EQ(c->taPokladna->State(), dsInsert);
            EXPECT_DOUBLE_EQ(P("CastkaVlastni")->AsFloat(), 250);
            EXPECT_EQ(Radky("CPOKL.DB", {"Doklad"}), doklady);
            c->taPokladna->SetConfirmUsrPost(false);
            c->taPokladna->Cancel();
            m_main->close();
        }
        Usadit();
        EXPECT_FALSE(m_main);
        EXPECT_FALSE(StoredRows(unit + QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"), {"Rada"})
                         .contains(QStringLiteral("Z")));
    }
}

// The desktop session ending with a document typed in the cash window: the window is asked as at
// the program's end. "Storno" cancels the session's end with the record kept; a session that lets
// nobody be asked cancels it without a word; "Ne" drops the record and writes the StartUp
// section, a settings file that cannot be written told once. The program itself stays: the
// session ends it afterwards, or not at all.
TEST_F(CashDeskTest, TheDesktopSessionsEndAsksTheWindowsAsTheProgramsEnd) {
    RegisterForms();
    const QString ini = unit + QStringLiteral("/main.ini");
    const struct {
        const char *what;
        bool interakce;
        int odpoved; // 0: nothing asked
        bool slozka, konec;
    } cases[] = {{"Storno", true, IDCANCEL, false, false},
                 {"nobody to ask", false, 0, false, false},
                 {"Ne", true, IDNO, false, true},
                 {"Ne, the settings a folder", true, IDNO, true, true}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        QFile::remove(ini);
        QPointer<TfmCPokladna> f = HlavniOknoSPokladnou(ini);
        ASSERT_TRUE(f);
        NapisDoklad(f, "", "250");
        ASSERT_EQ(c->taPokladna->State(), dsInsert);
        if (k.slozka) {
            QFile::remove(ini);
            ASSERT_TRUE(QDir().mkpath(ini));
        }
        const qsizetype pred = m_boxes.texts().size();
        if (k.odpoved)
            m_boxes.push(k.odpoved);
        if (k.slozka)
            m_boxes.push(IDOK);
        EXPECT_EQ(m_main->KonecRelace(k.interakce), k.konec);
        Usadit();
        EXPECT_TRUE(m_boxes.exhausted()) << m_boxes.texts().mid(pred).join(u'|').toStdString();
        EXPECT_EQ(m_boxes.texts().size(), pred + (k.odpoved ? 1 : 0) + (k.slozka ? 1 : 0));
        if (k.slozka) {
            EXPECT_TRUE(m_boxes.texts().last().contains(ini)) << m_boxes.texts().last().toStdString();
        }
        ASSERT_TRUE(m_main);
        EXPECT_TRUE(m_main->isVisible());
        ASSERT_TRUE(f);
        EXPECT_EQ(c->taPokladna->State(), k.konec ? dsBrowse : dsInsert);
        if (k.konec && !k.slozka) {
            TExIniFile nastaveni(ini);
            EXPECT_TRUE(nastaveni.ReadBool(QStringLiteral("StartUp"), QStringLiteral("TfmCPokladna"), false));
        }
        if (!k.konec) {
            EXPECT_DOUBLE_EQ(c->taPokladna->FieldByName(QStringLiteral("CastkaVlastni"))->AsFloat(), 250);
            c->taPokladna->Cancel();
        }
        QDir(ini).removeRecursively();
        m_main->close();
        Usadit();
        EXPECT_FALSE(m_main);
    }
}

// The cash window closed where a step of its close fails: the user's settings file is a folder,
// or its cursor stands on a document another station deleted after its edit was refused. The
// window is destroyed with its series table let go and the documents stay open, free of it; the
// program then ends without a word.
TEST_F(CashDeskTest, ACashWindowWhoseCloseFailsIsDestroyedAndTheProgramEnds) {
    RegisterForms();
    const QString ini = unit + QStringLiteral("/main.ini");
    for (const bool smazany : {false, true}) {
        SCOPED_TRACE(smazany ? "deleted by another station" : "settings file a folder");
        QPointer<TfmCPokladna> f = HlavniOknoSPokladnou(ini);
        ASSERT_TRUE(f);
        NovyDoklad(f, "PRI", "1000");
        ASSERT_EQ(c->taPokladna->State(), dsBrowse) << m_boxes.texts().join(u'|').toStdString();
        const QString doklad = c->taPokladna->FieldByName(QStringLiteral("Doklad"))->AsString();
        if (smazany) {
            auto jana = DruhaStanice(QStringLiteral("jana"), [this, doklad](const ChildProcess::Link &) {
                if (!c->taPokladna->Locate(QStringLiteral("Doklad"), doklad))
                    return false;
                c->taPokladna->Delete();
                return !c->taPokladna->Locate(QStringLiteral("Doklad"), doklad);
            });
            ASSERT_EQ(Dokonci(*jana), 0);
            EXPECT_ANY_THROW(c->taPokladna->Edit());
            EXPECT_EQ(c->taPokladna->State(), dsBrowse);
        } else {
            QFile::remove(ini);
            ASSERT_TRUE(QDir().mkpath(ini));
        }
        QPointer<TTable> rady = f->NavigTable();
        f->CloseForm();
        EXPECT_TRUE(!rady || !rady->Active()) << "the series table let go before the window goes";
        Usadit();
        EXPECT_FALSE(f);
        EXPECT_FALSE(rady);
        ASSERT_TRUE(c->taPokladna->Active());
        EXPECT_FALSE(c->taPokladna->MasterSource());
        QDir(ini).removeRecursively();
        m_main->close();
        Usadit();
        EXPECT_FALSE(m_main);
    }
}

} // namespace

// A document chosen in the grid and deleted meanwhile by another station: once this program's
// table has caught up and the window's controls were told of a change, the grid taking the focus
// again picks no record of its own, and Ctrl+Del is refused with the edit's text: every other
// document and journal row stays.
TEST_F(CashDeskTest, ADeleteOfADocumentAnotherStationDeletedIsRefusedAndDeletesNoOther) {
    TfmCPokladna *f = TriDokladyNaDruhem();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(P("Doklad")->AsString(), QStringLiteral("P0002")) << m_boxes.texts().join(u'|').toStdString();
    TFDBGrid *g = f->FDBGrid1();
    const QString folder = c->taPokladna->DatabaseName();
    ASSERT_EQ(OtherStationDelete(QStringLiteral("petr"), Root(QStringLiteral("pri2")), folder,
                                 QStringLiteral("CPOKL.DB"), QStringLiteral("Doklad"),
                                 QStringLiteral("P0002")),
              0);
    const QStringList deniky = Radky("CDENIK.DB", {"Doklad", "Celkem"});
    CatchUpAndRefocus(c->taPokladna, f->twNavig(), g);
    const qsizetype boxy = m_boxes.texts().size();
    m_boxes.push(IDOK);
    Stiskni(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(m_boxes.texts().mid(boxy),
              QStringList{QStringLiteral("Záznam nebyl nalezen (mohl být mezitím smazán).")});
    EXPECT_EQ(Radky("CPOKL.DB", {"Doklad"}), (QStringList{"P0001", "P0003"}));
    EXPECT_EQ(Radky("CDENIK.DB", {"Doklad", "Celkem"}), deniky);
    Stiskni(Qt::Key_U, Qt::ControlModifier); // refreshed, the grid shows the document that followed
    EXPECT_EQ(P("Doklad")->AsString(), QStringLiteral("P0003"));
}

namespace {

// A household's agenda window as two stations use it: its class, the series node it shows (none:
// a window without a tree), the table file its grid shows and the field that names a record
// there.
struct TAgendaDvouStanic {
    const char *okno;
    const char *rada;
    const char *slozka, *soubor, *pole;
};

const TAgendaDvouStanic kAgendyDvouStanic[] = {
    {"TfmCPokladna", "P", "/CDATA/S", "CPOKL.DB", "Doklad"},
    {"TfmCBanka", "B", "/CDATA/S", "CBANKA.DB", "Doklad"},
    {"TfmCPZ", "PLAN", "/CDATA/S", "CPZ.DB", "DokladS"},
    {"TfmLAdresy", "", "/LDATA/S", "LADRESY.DB", "Firma"},
};

// What the grid shows in the column of the field, row by row, as the user sees it.
QStringList VeSloupci(TFDBGrid *g, const char *pole) {
    TDBGridModel *m = g->GridModel();
    for (int sloupec = 0; sloupec < m->columnCount(); ++sloupec)
        if (const TField *f = m->ColumnField(sloupec); f && f->FieldName() == QLatin1String(pole)) {
            QStringList radky;
            for (int r = 0; r < m->rowCount(); ++r)
                radky << m->data(m->index(r, sloupec)).toString();
            return radky;
        }
    ADD_FAILURE() << "no column " << pole;
    return {};
}

} // namespace

// Two stations of a household: what one saves and deletes, the other sees in the agenda's
// window when it opens it, and in the figures the window shows after Ctrl+U.
class TwoStationsTest : public CashDeskTest {
protected:
    void SetUp() override {
        CashDeskTest::SetUp();
        if (HasFatalFailure())
            return;
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "Nazev", "PristiCislo", "Mena"},
             {{"B", "B", "Běžný účet", "0001", "Kč"}, {"PLAN", "PZ", "Plán", "0001", "Kč"}});
        l->taDoklRady->Refresh();
        Prava();
        TFormsHost &host = FormsHost();
        RegisterCPokladnaForm(host);
        RegisterCBankaForm(host);
        RegisterCPZForm(host);
        RegisterLAdresyForm(host);
        RegisterLDruhyForm(host);
        // This station has the unit open and has read its tables.
        for (TDataSet *t : {static_cast<TDataSet *>(c->taPokladna), static_cast<TDataSet *>(c->taBanka),
                            static_cast<TDataSet *>(c->taBankaP), static_cast<TDataSet *>(c->taPZ),
                            static_cast<TDataSet *>(l->taAdresy), static_cast<TDataSet *>(l->taDruhy)})
            if (t->Active())
                t->First();
    }

    // The user may write every agenda of the test, at each station.
    static void Prava() {
        for (qint32 entita : {EntitaPokladna, EntitaBankovniVypisy, EntitaPohledavkyAZavazky, EntitaAdresar})
            for (qint32 pravo : {12, 13, 14, 15, 16, 17})
                SystemApp().BoUser().SetRight(kFirmaSpolecne, entita, true, pravo);
    }
    // The window of the class, opened as the user opens it, shown and active.
    static TfmAbsDb *Otevri(const char *okno) {
        auto *f = qobject_cast<TfmAbsDb *>(FormsHost().FindAgendaForm(QLatin1String(okno), true));
        if (!f)
            return nullptr;
        f->show();
        f->activateWindow();
        QApplication::setActiveWindow(f);
        Usadit();
        return f;
    }
    static void Zavri(TfmAbsDb *f) {
        f->CloseForm();
        Usadit();
    }
    // The node of the series chosen in the window's tree.
    static void VyberRadu(TfmAbsDb *f, const char *rada) {
        auto *nvg = qobject_cast<TfmAbsDbNvg *>(f);
        if (!nvg || !*rada)
            return;
        for (int i = 0; QTreeWidgetItem *node = nvg->NodeAt(i); ++i)
            if (RadaUzlu(node) == QLatin1String(rada)) {
                nvg->twNavig()->setCurrentItem(node);
                return;
            }
        ADD_FAILURE() << "no node " << rada;
    }

    // --- the other station (a child process with data modules of its own) ----------------------
    // A new record of the agenda, the n-th: a cash receipt (an expense when n is even) of n
    // hundreds, a bank statement with a credit item of n hundreds and a debit of n tens, a
    // planned receipt of n hundreds, a partner "F<n>". Documents take their series' next number.
    void Novy(const QString &okno, int n) {
        const auto pole = [](TDataSet *t, const char *jmeno) { return t->FieldByName(QLatin1String(jmeno)); };
        const TDateTime datum = TDateTime::encodeDate(2024, 3, 15);
        if (okno == u"TfmCPokladna") {
            TDataSet *t = c->taPokladna;
            t->Append();
            pole(t, "Doklad")
                ->SetAsString(QStringLiteral("P") + l->PristiCisloRady(QStringLiteral("P")).value());
            pole(t, "KdyVystaveno")->SetAsDateTime(datum);
            pole(t, "Druh")->SetAsString(n % 2 ? QStringLiteral("PRI") : QStringLiteral("VYD"));
            pole(t, "CastkaVlastni")->SetAsFloat(100 * n);
            t->Post();
        } else if (okno == u"TfmCBanka") {
            TDataSet *t = c->taBanka;
            t->Append();
            pole(t, "Doklad")
                ->SetAsString(QStringLiteral("B") + l->PristiCisloRady(QStringLiteral("B")).value());
            pole(t, "KdyVystaveno")->SetAsDateTime(datum);
            t->Post();
            TTable *p = c->taBankaP;
            for (const auto &[druh, castka] : {std::pair{"PRI", 100.0 * n}, std::pair{"VYD", 10.0 * n}}) {
                p->Append();
                pole(p, "Druh")->SetAsString(QLatin1String(druh));
                pole(p, "Castka")->SetAsFloat(castka);
                pole(p, "CastkaVlastni")->SetAsFloat(castka);
                p->Post();
            }
        } else if (okno == u"TfmCPZ") {
            TDataSet *t = c->taPZ;
            t->Append();
            pole(t, "DokladS")
                ->SetAsString(QStringLiteral("PLAN") + l->PristiCisloRady(QStringLiteral("PLAN")).value());
            pole(t, "Druh")->SetAsString(QStringLiteral("PRI"));
            pole(t, "KdyVystaveno")->SetAsDateTime(datum);
            pole(t, "Text")->SetAsString(QStringLiteral("Plán %1").arg(n));
            pole(t, "CelkemVlastni")->SetAsFloat(100 * n);
            t->Post();
        } else {
            TDataSet *t = l->taAdresy;
            t->Append();
            pole(t, "Firma")->SetAsString(QStringLiteral("F%1").arg(n));
            pole(t, "Nazev")->SetAsString(QStringLiteral("Partner %1").arg(n));
            t->Post();
        }
    }
    TDataSet *Data(const QString &okno) const {
        if (okno == u"TfmCPokladna")
            return c->taPokladna;
        if (okno == u"TfmCBanka")
            return c->taBanka;
        if (okno == u"TfmCPZ")
            return c->taPZ;
        return l->taAdresy;
    }
    // The other station, started now, does its work on the agenda when told "g": "+" a new record
    // (numbered on from `n`), "-X" the record X deleted, "~X" the record X changed (a cash
    // document's amount and a statement's first item's amount grow by 60).
    std::unique_ptr<ChildProcess> Stanice(const TAgendaDvouStanic &a, const QStringList &prace, int n) {
        return DruhaStanice(QStringLiteral("jana"), [this, a, prace, n](const ChildProcess::Link &link) {
            if (link.await() != 'g')
                return false;
            Prava();
            const QString okno = QLatin1String(a.okno);
            if (okno == u"TfmCBanka") {
                // The statements of series B as the window's tree shows them, with their items.
                auto *rady = new TTable(c);
                rady->SetDatabaseName(l->taDoklRady->DatabaseName());
                rady->SetTableName(l->taDoklRady->TableName());
                rady->Open();
                auto *dsRady = new TDataSource(c);
                dsRady->SetDataSet(rady);
                c->taBanka->SetMasterSource(dsRady);
                c->taBanka->SetMasterFields(QStringLiteral("Rada"));
                if (!rady->Locate(QStringLiteral("Rada"), QStringLiteral("B")))
                    return false;
                c->LinkBankaP();
            }
            TDataSet *t = Data(okno);
            int dalsi = n;
            for (const QString &krok : prace) {
                if (krok == u"+") {
                    Novy(okno, dalsi++);
                    continue;
                }
                if (!t->Locate(QLatin1String(a.pole), krok.mid(1)))
                    return false;
                if (krok.startsWith(u'-')) {
                    t->Delete();
                    continue;
                }
                TDataSet *z = okno == u"TfmCBanka" ? c->taBankaP : t;
                const char *castka = okno == u"TfmCBanka" ? "Castka" : "CastkaVlastni";
                const double bylo = z->FieldByName(QLatin1String(castka))->AsFloat();
                z->Edit();
                z->FieldByName(QLatin1String(castka))->SetAsFloat(bylo + 60);
                if (okno == u"TfmCBanka")
                    z->FieldByName(QStringLiteral("CastkaVlastni"))->SetAsFloat(bylo + 60);
                z->Post();
            }
            return true;
        });
    }
    // The other station's work done at once.
    int JinaStanice(const TAgendaDvouStanic &a, const QStringList &prace, int n = 1) {
        auto stanice = Stanice(a, prace, n);
        stanice->tell('g');
        return Dokonci(*stanice);
    }

    // The register window of the class, opened and standing on the record the other station adds
    // first and deletes while the window shows it (the record's fields and values given); nullptr
    // when a step fails. `nasledujici`, when given, gets the value of the field in the record
    // that followed the deleted one in the window (the one before it when none followed).
    TfmAbsDb *NaSmazanem(const char *okno, const char *soubor, const char *pole, const QStringList &pole2,
                         const QStringList &hodnoty, QString *nasledujici = nullptr) {
        const QString slozka = unit + QStringLiteral("/LDATA/S"), stanice = Root(QStringLiteral("pri-jana"));
        if (OtherStationAppend(QStringLiteral("jana"), stanice, slozka, QLatin1String(soubor), pole2,
                               hodnoty)) {
            ADD_FAILURE() << "the other station added no record";
            return nullptr;
        }
        TfmAbsDb *f = Otevri(okno);
        if (!f)
            return nullptr;
        f->FDBGrid1()->setFocus();
        Stiskni(Qt::Key_U, Qt::ControlModifier);
        TDataSet *t = f->MainDataSet();
        if (!t->Locate(QLatin1String(pole), hodnoty[0])) {
            ADD_FAILURE() << "the window does not show the record added";
            return nullptr;
        }
        if (nasledujici) {
            t->Next();
            if (t->Eof())
                t->Prior();
            *nasledujici = t->FieldByName(QLatin1String(pole))->AsString();
            t->Locate(QLatin1String(pole), hodnoty[0]);
        }
        Usadit();
        if (OtherStationDelete(QStringLiteral("jana"), stanice, slozka, QLatin1String(soubor),
                               QLatin1String(pole), hodnoty[0])) {
            ADD_FAILURE() << "the other station deleted nothing";
            return nullptr;
        }
        return f;
    }

    // --- what is stored (read after what the window shows: reading catches this station up) ----
    QStringList Ulozene(const TAgendaDvouStanic &a) {
        QStringList out;
        const bool rada = *a.rada && QLatin1String(a.soubor) != u"CPZ.DB";
        for (const QString &radek : StoredRows(unit + QLatin1String(a.slozka), QLatin1String(a.soubor),
                                               {a.pole, rada ? "DoklRada" : a.pole}))
            if (!rada || radek.section(u'|', 1) == QLatin1String(a.rada))
                out << radek.section(u'|', 0, 0);
        return out;
    }
    // The balance of the series as the stored documents or items give it.
    double UlozenyZustatek(const char *soubor, const char *rada) {
        double zustatek = 0;
        for (const QString &radek : StoredRows(unit + QStringLiteral("/CDATA/S"), QLatin1String(soubor),
                                               {"DoklRada", "SmerPlatby", "Castka"}))
            if (radek.section(u'|', 0, 0) == QLatin1String(rada))
                zustatek +=
                    (radek.section(u'|', 1, 1) == u"P" ? 1 : -1) * radek.section(u'|', 2, 2).toDouble();
        return zustatek;
    }
};

// Another station saves records while this one has the unit open: the window opened afterwards
// shows every one of them and the balance stored; closed and opened again it shows the other
// station's insert and delete; a new record is offered the series' next number past the ones
// the other station used while the window was open.
TEST_F(TwoStationsTest, AWindowOpenedShowsWhatAnotherStationStored) {
    for (const TAgendaDvouStanic &a : kAgendyDvouStanic) {
        SCOPED_TRACE(a.okno);
        TfmAbsDb *f = Otevri(a.okno);
        ASSERT_NE(f, nullptr);
        VyberRadu(f, a.rada);
        Zavri(f);
        const auto zustatek = [&] {
            const QString soubor = QLatin1String(a.soubor);
            return soubor == u"CPOKL.DB"    ? std::optional(UlozenyZustatek("CPOKL.DB", a.rada))
                   : soubor == u"CBANKA.DB" ? std::optional(UlozenyZustatek("CBANKAP.DB", a.rada))
                                            : std::nullopt;
        };
        const auto ukazuje = [&](TfmAbsDb *okno) {
            QStringList zobrazeno = VeSloupci(okno->FDBGrid1(), a.pole);
            const QString stav = okno->StatusPanel(2)->text();
            zobrazeno.sort();
            QStringList ulozeno = Ulozene(a);
            ulozeno.sort();
            EXPECT_EQ(zobrazeno, ulozeno);
            if (const std::optional<double> z = zustatek()) {
                EXPECT_TRUE(stav.startsWith(QStringLiteral("Zůstatek ") + FormatCisloN(*z, 9)))
                    << stav.toStdString();
            }
        };

        ASSERT_EQ(JinaStanice(a, {"+", "+", "+"}), 0);
        f = Otevri(a.okno);
        ASSERT_NE(f, nullptr);
        {
            SCOPED_TRACE("opened after the other station's saves");
            ukazuje(f);
        }
        Zavri(f);
        const QString prvni = Ulozene(a).value(0);
        ASSERT_EQ(JinaStanice(a, {QStringLiteral("-") + prvni, "+"}, 4), 0);
        f = Otevri(a.okno);
        ASSERT_NE(f, nullptr);
        {
            SCOPED_TRACE("opened again after a delete and an insert");
            ukazuje(f);
        }
        Zavri(f);
        if (QLatin1String(a.okno) != u"TfmLAdresy") {
            // The other station (started before the window opens) uses the series' next number
            // while the window is open.
            auto stanice = Stanice(a, {"+"}, 5);
            f = Otevri(a.okno);
            ASSERT_NE(f, nullptr);
            stanice->tell('g');
            ASSERT_EQ(Dokonci(*stanice), 0);
            TDataSet *d = Data(QLatin1String(a.okno));
            f->FDBGrid1()->setFocus();
            Stiskni(Qt::Key_Insert, Qt::ControlModifier);
            ASSERT_EQ(d->State(), dsInsert) << m_boxes.texts().join(u'|').toStdString();
            const QString nabidnuto = d->FieldByName(QLatin1String(a.pole))->AsString();
            d->Cancel();
            EXPECT_EQ(nabidnuto,
                      QLatin1String(a.rada) +
                          StoredRows(unit + QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
                                     {"Rada", "PristiCislo"})
                              .filter(QRegularExpression(QStringLiteral("^%1\\|").arg(QLatin1String(a.rada))))
                              .value(0)
                              .section(u'|', 1));
            Zavri(f);
        }
    }
}

// Another station inserts, changes and deletes documents while this one shows them; after each,
// Ctrl+U in the window's grid shows the figures stored: the cash balance, the bank balance and
// the statement's total, the kinds' income and expenses in their status line.
TEST_F(TwoStationsTest, CtrlURefreshesEveryFigureOfTheWindow) {
    const TAgendaDvouStanic &pokladna = kAgendyDvouStanic[0], &banka = kAgendyDvouStanic[1];
    ASSERT_EQ(JinaStanice(pokladna, {"+", "+"}), 0);
    ASSERT_EQ(JinaStanice(banka, {"+", "+"}), 0);
    const struct {
        const char *okno;
        const TAgendaDvouStanic &agenda;
        QStringList prace[3];
    } pripady[] = {
        {"TfmCPokladna", pokladna, {{"+"}, {"~P0001"}, {"-P0002"}}},
        {"TfmCBanka", banka, {{"+"}, {"~B0001"}, {"-B0002"}}},
        {"TfmLDruhy", pokladna, {{"+"}, {"~P0001"}, {"-P0003"}}},
    };
    int n = 3;
    for (const auto &p : pripady) {
        SCOPED_TRACE(p.okno);
        TfmAbsDb *f = Otevri(p.okno);
        ASSERT_NE(f, nullptr);
        VyberRadu(f, p.agenda.rada);
        if (QLatin1String(p.okno) == u"TfmCBanka") {
            ASSERT_TRUE(c->taBanka->Locate(QStringLiteral("Doklad"), QStringLiteral("B0001")));
        }
        for (const QStringList &prace : p.prace) {
            SCOPED_TRACE(prace.join(u' ').toStdString());
            ASSERT_EQ(JinaStanice(p.agenda, prace, n), 0);
            if (prace == QStringList{"+"})
                ++n;
            f->FDBGrid1()->setFocus();
            Stiskni(Qt::Key_U, Qt::ControlModifier);
            const QString stav = f->StatusPanel(2)->text();
            if (auto *druhy = qobject_cast<TfmLDruhy *>(f)) {
                const TSouctyDruhu soucty = druhy->Soucty();
                double obrat[2] = {0, 0};
                for (const QString &radek : StoredRows(unit + QStringLiteral("/LDATA/S"),
                                                       QStringLiteral("LDRUHY.DB"), {"SmerPlatby", "Obrat"}))
                    obrat[radek.startsWith(u"V|") ? 1 : 0] += radek.section(u'|', 1).toDouble();
                const double prijmy = obrat[0], vydaje = obrat[1];
                EXPECT_DOUBLE_EQ(soucty.Prijmy, prijmy);
                EXPECT_DOUBLE_EQ(soucty.Vydaje, vydaje);
                continue;
            }
            const bool jeBanka = QLatin1String(p.okno) == u"TfmCBanka";
            const QString kredit =
                jeBanka ? c->taBanka->FieldByName(QStringLiteral("CelkemKredit"))->AsString() : QString();
            const QString doklad =
                jeBanka ? c->taBanka->FieldByName(QStringLiteral("Doklad"))->AsString() : QString();
            const double z = UlozenyZustatek(jeBanka ? "CBANKAP.DB" : "CPOKL.DB", p.agenda.rada);
            EXPECT_TRUE(stav.startsWith(QStringLiteral("Zůstatek ") + FormatCisloN(z, 9)))
                << stav.toStdString();
            if (jeBanka) {
                EXPECT_TRUE(StoredRows(unit + QStringLiteral("/CDATA/S"), QStringLiteral("CBANKA.DB"),
                                       {"Doklad", "CelkemKredit"})
                                .contains(doklad + u'|' + kredit))
                    << doklad.toStdString() << " " << kredit.toStdString();
            }
        }
        Zavri(f);
    }
}

// Another station adds a series of the cash desk while its window is open: Ctrl+U in the grid,
// or another node chosen, lists it in the window's tree; the chosen node stays chosen.
TEST_F(TwoStationsTest, ASeriesAnotherStationAddedAppearsInTheWindowsTreeAfterCtrlUOrANodeChoice) {
    TfmAbsDb *f = Otevri("TfmCPokladna");
    ASSERT_NE(f, nullptr);
    auto *nvg = qobject_cast<TfmAbsDbNvg *>(f);
    ASSERT_NE(nvg, nullptr);
    VyberRadu(f, "P");
    const auto rady = [nvg] {
        QStringList out;
        for (int i = 1; QTreeWidgetItem *node = nvg->NodeAt(i); ++i)
            out << RadaUzlu(node);
        out.sort();
        return out;
    };
    QStringList ocekavane = rady();
    for (const char *rada : {"P2", "P3"}) {
        SCOPED_TRACE(rada);
        ASSERT_EQ(OtherStationAppend(QStringLiteral("jana"), Root(QStringLiteral("pri-jana")),
                                     unit + QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
                                     {"Rada", "Agenda", "Nazev", "PristiCislo", "Mena"},
                                     {QLatin1String(rada), "P", "Druhá pokladna", "0001", "Kč"}),
                  0);
        const bool ctrlU = QLatin1String(rada) == u"P2";
        if (ctrlU) {
            f->FDBGrid1()->setFocus();
            Stiskni(Qt::Key_U, Qt::ControlModifier);
        } else {
            nvg->twNavig()->setCurrentItem(nvg->NodeAt(0));
        }
        ocekavane << QLatin1String(rada);
        ocekavane.sort();
        EXPECT_EQ(rady(), ocekavane);
        EXPECT_EQ(RadaUzlu(nvg->twNavig()->currentItem()), ctrlU ? QStringLiteral("P") : QString());
    }
    Zavri(f);
}

// A register window stands on a partner (a kind) that another station deletes meanwhile; this
// station then types a cash document naming another partner (kind): its lookups search the
// register the window shows. The program goes on, the document is stored, and the register
// window stands on a record that exists, its controls and grid showing it.
TEST_F(TwoStationsTest, ALookupInARegisterWhoseShownRecordAnotherStationDeletedKeepsBothWindowsWorking) {
    const struct {
        const char *okno, *soubor, *pole;
        QStringList pole2, hodnoty; // the record the other station adds and then deletes
        const char *druh, *firma;   // what the new document names
    } pripady[] = {
        {"TfmLAdresy", "LADRESY.DB", "Firma", {"Firma", "Nazev"}, {"PRYC", "Odejde"}, "PRI", "ZUST"},
        {"TfmLDruhy",
         "LDRUHY.DB",
         "Druh",
         {"Druh", "Nazev", "SmerPlatby"},
         {"RUS", "Rušený", "P"},
         "VYD",
         ""},
    };
    // The record that follows the deleted one is not the one the document names.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LADRESY.DB"), {"Firma", "Nazev"},
         {{"QUIT", "Pavel"}, {"ZUST", "Zůstane"}});
    const QString registry = unit + QStringLiteral("/LDATA/S");
    for (const auto &p : pripady) {
        SCOPED_TRACE(p.okno);
        QString nasledujici;
        TfmAbsDb *r = NaSmazanem(p.okno, p.soubor, p.pole, p.pole2, p.hodnoty, &nasledujici);
        ASSERT_NE(r, nullptr);
        TDataSet *t = r->MainDataSet();
        auto *f = qobject_cast<TfmCPokladna *>(Otevri("TfmCPokladna"));
        ASSERT_NE(f, nullptr);
        VyberRadu(f, "P");
        const qsizetype boxy = m_boxes.texts().size();
        NapisDoklad(f, p.druh, "100");
        if (*p.firma)
            Napis(f, "fedFirmaH", QLatin1String(p.firma));
        Stiskni(Qt::Key_F9);
        Usadit();
        EXPECT_EQ(m_boxes.texts().mid(boxy), QStringList());
        EXPECT_EQ(c->taPokladna->State(), dsBrowse);
        EXPECT_EQ(Radky("CPOKL.DB", {"Druh", "Firma"})
                      .filter(QLatin1String(p.druh) + u'|' + QLatin1String(p.firma))
                      .size(),
                  1)
            << Radky("CPOKL.DB", {"Druh", "Firma"}).join(u' ').toStdString();
        Zavri(f);
        // The register window stands on the record that followed the deleted one, as a catch-up
        // leaves it (not on the one the document looked up), and shows it.
        QString shown;
        EXPECT_NO_THROW(shown = t->FieldByName(QLatin1String(p.pole))->AsString());
        EXPECT_EQ(shown, nasledujici);
        EXPECT_TRUE(StoredRows(registry, QLatin1String(p.soubor), {p.pole}).contains(shown))
            << shown.toStdString();
        QApplication::setActiveWindow(r);
        r->FDBGrid1()->setFocus();
        Stiskni(Qt::Key_U, Qt::ControlModifier);
        EXPECT_EQ(m_boxes.texts().mid(boxy), QStringList());
        Zavri(r);
    }
}

// The document the user stands on, renumbered by another station: once the table has caught up
// the grid shows no row as current (the user is on no document), and typing into the document's
// edit is refused with one box, whatever the keys typed; nothing is stored. The user then chooses
// a document and edits it. A document another station holds: typing into it gives one box too.
TEST_F(CashDeskTest, TypingIntoADocumentAnotherStationRenumberedOrHoldsGivesOneBoxAndEditsNoOther) {
    TfmCPokladna *f = TriDokladyNaDruhem();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(P("Doklad")->AsString(), QStringLiteral("P0002")) << m_boxes.texts().join(u'|').toStdString();
    TFDBGrid *g = f->FDBGrid1();
    auto jana = DruhaStanice(QStringLiteral("jana"), [this](const ChildProcess::Link &) {
        MessageService::setHandler([](const MessageRequest &) { return IDYES; });
        if (!c->taPokladna->Locate(QStringLiteral("Doklad"), QStringLiteral("P0002")))
            return false;
        c->taPokladna->Edit();
        c->taPokladna->FieldByName(QStringLiteral("Doklad"))->SetAsString(QStringLiteral("P0007"));
        c->taPokladna->Post();
        return true;
    });
    ASSERT_EQ(Dokonci(*jana), 0);
    const QStringList ulozene = Radky("CPOKL.DB", {"Doklad", "Text"});
    CatchUpAndRefocus(c->taPokladna, f->twNavig(), g);
    EXPECT_FALSE(g->currentIndex().isValid()) << "the user stands on no document";
    auto *text = f->findChild<TFDBEdit *>(QStringLiteral("fedTextH"));
    ASSERT_NE(text, nullptr);
    text->setFocus();
    qsizetype pred = m_boxes.texts().size();
    m_boxes.push(IDOK);
    QTest::keyClicks(text, QStringLiteral("Nakup"));
    EXPECT_EQ(m_boxes.texts().mid(pred),
              QStringList{QStringLiteral("Záznam nebyl nalezen (mohl být mezitím smazán).")});
    EXPECT_EQ(c->taPokladna->State(), dsBrowse);
    EXPECT_FALSE(g->currentIndex().isValid());
    EXPECT_EQ(Radky("CPOKL.DB", {"Doklad", "Text"}), ulozene);

    // The user chooses the third document: typing edits it.
    const int treti = 1; // P0003 stands where P0002 stood
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(treti, 1)).center());
    ASSERT_EQ(P("Doklad")->AsString(), QStringLiteral("P0003"));
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("x"));
    EXPECT_EQ(c->taPokladna->State(), dsEdit);
    EXPECT_EQ(P("Doklad")->AsString(), QStringLiteral("P0003"));
    c->taPokladna->Cancel();

    // Held by another station: eleven letters, one box.
    OtherStationEdit petr(QStringLiteral("petr"), Root(QStringLiteral("pri2")), c->taPokladna->DatabaseName(),
                          QStringLiteral("CPOKL.DB"), QStringLiteral("Doklad"), QStringLiteral("P0003"));
    ASSERT_TRUE(petr.Held());
    g->setFocus();
    text->setFocus();
    pred = m_boxes.texts().size();
    m_boxes.push(IDOK);
    QTest::keyClicks(text, QStringLiteral("Kancelar 11"));
    ASSERT_EQ(m_boxes.texts().size(), pred + 1) << m_boxes.texts().mid(pred).join(u'|').toStdString();
    EXPECT_TRUE(m_boxes.texts().last().contains(QStringLiteral("petr")))
        << m_boxes.texts().last().toStdString();
    EXPECT_EQ(c->taPokladna->State(), dsBrowse);
    EXPECT_EQ(petr.Release(), 0);
    EXPECT_EQ(Radky("CPOKL.DB", {"Doklad", "Text"}), ulozene);
}

// A register window stands on a partner (a kind) that another station deletes meanwhile; then,
// as the next thing the program does, a lookup cell's drop-down list is filled from the register,
// the window's table is searched for another record, or a report prepares the window's own
// table. Nothing fails out of it, and the register window stands on a record that exists, or
// (its table not having read the delete yet) still shows the record it read and refuses its edit.
TEST_F(TwoStationsTest, AListASearchOrAReportOverARegisterWhoseShownRecordAnotherStationDeletedGoOn) {
    const struct {
        const char *okno, *soubor, *pole;
        QStringList pole2, hodnoty; // the record the other station adds and then deletes
        const char *jiny;           // a record that stays
    } registry[] = {
        {"TfmLAdresy", "LADRESY.DB", "Firma", {"Firma", "Nazev"}, {"PRYC", "Odejde"}, "ZUST"},
        {"TfmLDruhy", "LDRUHY.DB", "Druh", {"Druh", "Nazev", "SmerPlatby"}, {"ODJ", "Odejde", "P"}, "PRI"},
    };
    const struct {
        const char *cesta;
        std::function<void(TDataSet *, const QString &pole, const QString &jiny)> proved;
    } cesty[] = {
        {"the drop-down list of a lookup cell",
         [](TDataSet *t, const QString &pole, const QString &jiny) {
             TStringField vyhledane;
             vyhledane.SetFieldKind(fkLookup);
             vyhledane.SetLookupDataSet(t);
             vyhledane.SetLookupResultField(pole);
             EXPECT_TRUE(LookupChoices(&vyhledane).contains(jiny));
         }},
        {"a search of another record",
         [](TDataSet *t, const QString &pole, const QString &jiny) {
             EXPECT_TRUE(t->Locate(pole, jiny));
             EXPECT_EQ(t->FieldByName(pole)->AsString(), jiny);
         }},
        {"a search that finds nothing",
         [](TDataSet *t, const QString &pole, const QString &) {
             EXPECT_FALSE(t->Locate(pole, QStringLiteral("NENI")));
         }},
        {"a report over the window's own table",
         [](TDataSet *t, const QString &pole, const QString &) {
             TReportRec definice;
             TReportRun run{definice};
             run.BeginRun();
             TrppInfo info;
             info.Report = &run;
             info.DataSet = t;
             info.RangeKind = 2;
             info.RangeFilter = QStringLiteral("(%1<>'')").arg(pole);
             EXPECT_TRUE(TabulkaAgendy(info));
             run.EndRun();
         }},
    };
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LADRESY.DB"), {"Firma", "Nazev"}, {{"ZUST", "Zůstane"}});
    const QString slozka = unit + QStringLiteral("/LDATA/S");
    for (const auto &r : registry)
        for (const auto &cesta : cesty) {
            SCOPED_TRACE(QStringLiteral("%1: %2")
                             .arg(QLatin1String(r.okno), QLatin1String(cesta.cesta))
                             .toStdString());
            TfmAbsDb *f = NaSmazanem(r.okno, r.soubor, r.pole, r.pole2, r.hodnoty);
            ASSERT_NE(f, nullptr);
            TDataSet *t = f->MainDataSet();
            const qsizetype boxy = m_boxes.texts().size();
            BeginOperation();
            EXPECT_NO_THROW(cesta.proved(t, QLatin1String(r.pole), QLatin1String(r.jiny)));
            Usadit();
            EXPECT_EQ(m_boxes.texts().mid(boxy), QStringList());
            QString shown;
            EXPECT_NO_THROW(shown = t->FieldByName(QLatin1String(r.pole))->AsString());
            // A table that has not read the delete yet still shows the record as it read it;
            // an edit of it is refused.
            if (!StoredRows(slozka, QLatin1String(r.soubor), {r.pole}).contains(shown)) {
                EXPECT_EQ(shown, r.hodnoty[0]);
                EXPECT_ANY_THROW(t->Edit());
                EXPECT_EQ(t->State(), dsBrowse);
            }
            Zavri(f);
        }
}

// The user is about to type into a field of the record a window shows (he selects its whole
// text, a part of it, or puts the caret at its end) when another station saves a new value of
// it through its own window's rules. His first key is refused in words and the edit shows the
// value stored; what is stored is the other station's value, the document's journal row with
// it, never his keys mixed into it. What he types then goes over the value he now sees.
TEST_F(TwoStationsTest, AKeyAtAFieldAnotherStationChangedIsRefusedAndNeverMixesWithItsValue) {
    enum class Caret { All, Part, End };
    const struct {
        const char *okno, *rada, *edit;
        const char *soubor, *klic, *zaznam, *pole; // the record and field, as stored
        const char *jejich, *moje;                 // the other station's value, the user's
    } pripady[] = {
        {"TfmCPokladna", "P", "fedCastkaVlastniH", "CPOKL.DB", "Doklad", "P0001", "CastkaVlastni", "1500",
         "250"},
        {"TfmCPokladna", "P", "fedTextH", "CPOKL.DB", "Doklad", "P0001", "Text", "Nákup-A", "Obed"},
        {"TfmLAdresy", "", "fedNazev", "LADRESY.DB", "Firma", "F1", "Nazev", "Novák-A", "Dvorak"},
    };
    ASSERT_EQ(JinaStanice(kAgendyDvouStanic[0], {"+"}), 0); // P0001, a receipt of 100
    ASSERT_EQ(JinaStanice(kAgendyDvouStanic[3], {"+"}), 0); // the partner F1
    const auto ulozeno = [this](const auto &p) {
        const QString slozka = unit + (QLatin1String(p.soubor) == u"LADRESY.DB" ? QStringLiteral("/LDATA/S")
                                                                                : QStringLiteral("/CDATA/S"));
        return StoredRows(slozka, QLatin1String(p.soubor), {p.klic, p.pole})
            .filter(QRegularExpression(QStringLiteral("^%1\\|").arg(QLatin1String(p.zaznam))))
            .value(0)
            .section(u'|', 1);
    };
    const auto denik = [this] {
        return Radky("CDENIK.DB", {"Doklad", "Celkem"})
            .filter(QRegularExpression(QStringLiteral("^P0001\\|")));
    };
    int n = 0;
    for (const auto &p : pripady)
        for (Caret caret : {Caret::All, Caret::Part, Caret::End}) {
            SCOPED_TRACE(QStringLiteral("%1 %2, caret %3")
                             .arg(QLatin1String(p.okno), QLatin1String(p.edit))
                             .arg(int(caret))
                             .toStdString());
            TfmAbsDb *f = Otevri(p.okno);
            ASSERT_NE(f, nullptr);
            VyberRadu(f, p.rada);
            TDataSet *d = f->MainDataSet();
            ASSERT_TRUE(d->Locate(QLatin1String(p.klic), QLatin1String(p.zaznam)));
            auto *e = f->findChild<TFDBEdit *>(QLatin1String(p.edit));
            ASSERT_NE(e, nullptr);
            f->FDBGrid1()->setFocus();
            e->setFocus();
            ASSERT_TRUE(e->Frame());
            if (caret != Caret::All) { // typed in the frame state, a key goes over the whole text
                Stiskni(Qt::Key_Insert);
                Stiskni(caret == Caret::Part ? Qt::Key_Right : Qt::Key_End,
                        caret == Caret::Part ? Qt::ShiftModifier : Qt::NoModifier);
            }
            // The other station's value, a little different each time, saved by its window's rules.
            const QString jejich = QString::fromUtf8(p.jejich) + QString::number(n++);
            auto stanice = DruhaStanice(QStringLiteral("jana"), [&](const ChildProcess::Link &) {
                Prava();
                TDataSet *t = QLatin1String(p.soubor) == u"LADRESY.DB"
                                  ? static_cast<TDataSet *>(l->taAdresy)
                                  : static_cast<TDataSet *>(c->taPokladna);
                if (!t->Locate(QLatin1String(p.klic), QLatin1String(p.zaznam)))
                    return false;
                t->Edit();
                t->FieldByName(QLatin1String(p.pole))->SetAsString(jejich);
                t->Post();
                return true;
            });
            ASSERT_EQ(Dokonci(*stanice), 0);
            const QString jejichUlozeno = ulozeno(p);
            const QStringList jejichDenik = denik();
            const qsizetype boxy = m_boxes.texts().size();
            m_boxes.push(IDOK);
            QTest::keyClicks(e, QLatin1String(p.moje).left(1));
            ASSERT_EQ(m_boxes.texts().size(), boxy + 1) << m_boxes.texts().mid(boxy).join(u'|').toStdString();
            EXPECT_TRUE(
                m_boxes.texts().last().startsWith(QStringLiteral("Záznam mezitím změnil jiný uživatel")))
                << m_boxes.texts().last().toStdString();
            EXPECT_EQ(e->text(), d->FieldByName(QLatin1String(p.pole))->Text());
            Stiskni(Qt::Key_F9);
            EXPECT_EQ(ulozeno(p), jejichUlozeno);
            EXPECT_EQ(denik(), jejichDenik);
            // Typed now, over the value he sees.
            e->setFocus();
            QTest::keyClicks(e, QLatin1String(p.moje));
            Stiskni(Qt::Key_F9);
            Usadit();
            EXPECT_EQ(m_boxes.texts().size(), boxy + 1) << m_boxes.texts().mid(boxy).join(u'|').toStdString();
            EXPECT_EQ(d->State(), dsBrowse);
            const QString moje = ulozeno(p);
            EXPECT_TRUE(moje == QLatin1String(p.moje) ||
                        moje.toDouble() == QString::fromLatin1(p.moje).toDouble())
                << moje.toStdString();
            if (QLatin1String(p.pole) == u"CastkaVlastni") {
                EXPECT_EQ(denik(), QStringList{QStringLiteral("P0001|") + QLatin1String(p.moje)});
            }
            Zavri(f);
        }
}
