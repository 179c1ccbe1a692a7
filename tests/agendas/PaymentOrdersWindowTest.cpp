// The payment-orders window: the remembered own account, the payee's accounts on F12, the page
// of all items, the header saved when the items grid is entered, and the homebanking export of
// an order with its questions, the save dialog, the file and the refusals.

#include "AgendasFixture.h"

#include "CellEditorSaveKeys.h"
#include "agendas/ExportPrikazu.h"
#include "agendas/FormCPrevPrik.h"
#include "agendas/HomebankingPrikazy.h"
#include "forms/FormsHost.h"
#include "forms/FormsProviders.h"
#include "forms/RecordList.h"
#include "forms/StatusPanels.h"
#include "lib/AskValue.h"
#include "lib/DBControls.h"
#include "lib/FDBGrid.h"
#include "lib/IniFiles.h"
#include "lib/StdControls.h"
#include "platform/core/Application.h"
#include "platform/db/TDataSource.h"
#include "platform/sql/TQuery.h"
#include "platform/ui/DialogService.h"
#include "registers/LFormulare.h"
#include "system/Users.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <optional>

namespace {

// The folder of the settings tables under the data directory. Rows is given the folder, while
// RowsC takes just the table name.
const QString kSlozkaLS = QStringLiteral("/LDATA/S");

// Every test starts from order PP0012 with two items, five own accounts, two payees and a clock
// standing at 10:00 on 15 March 2026. The expected texts, file names and totals below are derived
// from these rows.
class PaymentOrdersTest : public AgendasTest {
protected:
    void SetUp() override {
        AgendasTest::SetUp();
        if (HasFatalFailure())
            return;
        // Right 200 governs the homebanking export. One test takes it away again to see the
        // commands hidden and refused.
        for (qint32 right : {12, 13, 14, 15, 16, 17, 200})
            SystemApp().BoUser().SetRight(kFirmaSpolecne, 1030, true, right);
        SystemApp().BoUser().SetPrihlasen(true);
        // The window remembers the last own account in this file, so one left by an earlier run
        // would change what a new order proposes.
        QFile::remove(FormsHost().UserIniFileName());
        // The fixed day goes into the proposed file name and the header of the export, and it
        // decides whether an order is due today or overdue. TearDown has to release the clock.
        SetApplicationClock(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
        vzoryDir = unit + QStringLiteral("/Vzory");
        // The next number follows the existing order 0012, so an order made from a template
        // becomes PP0013.
        Rows(kSlozkaLS, QStringLiteral("LDOKLADY.DB"), {"Rada", "Agenda", "Nazev", "PristiCislo", "Mena"},
             {{"PP", "PP", "Příkazy", "0013", "CZK"}});
        // Each account leads the export down another path: HLAV is plain ABO, POST belongs to bank
        // 0300 with its evening question, KB uses MBEST, GEM has a format that is refused, and
        // BEZHB has homebanking switched off. POST and KB share one number and differ in the bank
        // code.
        Rows(kSlozkaLS, QStringLiteral("LFIRMAUC.DB"),
             {"NazevUctu", "BaUcet", "KodBanky", "Hlavni", "PouzivaHB", "FormatHB", "ZkrNazev",
              "CisloKlienta", "CisloPobocky", "IntervalOd", "IntervalDo", "PevnaCastKlice", "CisloStanice",
              "IdentPorizovatele"},
             {{"HLAV", "19-2000145399", "0800", "True", "True", "ABO", "NOVAKOVI", "12345", "045", "010",
               "020", "ABC123", "42", "NOVAK"},
              {"POST", "2000145399", "0300", "False", "True", "ABO", "NOVAKOVI", "12345", "045", "010", "020",
               "ABC123", "42", "NOVAK"},
              {"KB", "2000145399", "0100", "False", "True", "MBEST", "", "12345", "", "", "", "", "42",
               "NOVAK"},
              {"GEM", "777", "2700", "False", "True", "GEMINI", "", "", "", "", "", "", "", ""},
              {"BEZHB", "888", "5500", "False", "False", "ABO", "", "", "", "", "", "", "", ""}});
        // DOD has one account in its address row and another in LADRUCT.DB, so its list on F12 has
        // two entries. The accounts of JINY must not appear there.
        Rows(kSlozkaLS, QStringLiteral("LADRESY.DB"),
             {"Firma", "Nazev", "Misto", "BaUcet", "KodBanky", "SpecSym"},
             {{"DOD", "Dodavatel s.r.o.", "Brno", "35-1234567", "0100", "11"},
              {"JINY", "Jiný", "Praha", "99-99", "0600", ""}});
        Rows(kSlozkaLS, QStringLiteral("LADRUCT.DB"), {"Firma", "BaUcet", "KodBanky", "SpecSym"},
             {{"DOD", "2000145399", "0800", "5"}, {"JINY", "4444", "0600", ""}});
        {
            // The codes are written through a separate table object, so the shared bank table, if
            // it is already open, has to be refreshed to see them.
            TTable banky;
            banky.SetTableName(Param().GetGDataLDir() + QStringLiteral("/GBANKY.DB"));
            banky.Open();
            for (const char *kod : {"0100", "0300", "0600", "0800", "2010", "2700", "5500"}) {
                banky.Append();
                banky.FieldByName(QStringLiteral("Kod"))->SetAsString(QString::fromLatin1(kod));
                banky.FieldByName(QStringLiteral("Nazev"))
                    ->SetAsString(QStringLiteral("Banka ") + QLatin1String(kod));
                banky.Post();
            }
            if (g->taBanky->Active())
                g->taBanky->Refresh();
        }
        // The same holds for the settings tables written above. The casts give the braced list one
        // element type, without which the loop could not deduce it.
        for (TTable *t : {static_cast<TTable *>(l->taDoklRady), static_cast<TTable *>(l->taFirmaUct),
                          static_cast<TTable *>(l->taAdresy), static_cast<TTable *>(l->taAdrUct)})
            if (t->Active())
                t->Refresh();
        // Order PP0012 from the main account, due on 20 March, with two items.
        Prikaz("0012", "HLAV", "19-2000145399", "0800", "20.3.2026");
        // The amounts check rounding to hundredths: 1250,5 gives 125050 and 0,285 gives 29,
        // together 125079. The first message contains |, # and ~, which must be missing from the
        // exported text.
        RowsC(QStringLiteral("CPREPRP.DB"),
              {"DoklRada", "DoklCislo", "Klic", "Firma", "BaUcet", "KodBanky", "Castka", "VarSym", "KonSym",
               "SpecSym", "Zprava", "Poznamka"},
              {{"PP", "0012", "1", "DOD", "35-1234567", "0100", "1250,5", "2024001", "0308", "11", "A|B#C~D",
                "Nájem"},
               {"PP", "0012", "2", "JINY", "987654321", "0300", "0,285", "77", "0558", "", "", ""}});
        c->taPrevPrik->Refresh();
        c->taPrevPrikP->Refresh();
        // Okno() opens the window by its class name, so the form has to be registered before any
        // test asks for it.
        RegisterCPrevPrikForm(FormsHost());
        slozka = unit + QStringLiteral("/export");
        QDir().mkpath(slozka);
    }
    // The dialog handler goes first, because the one set by Skript refers to a Dialogy local to
    // the test body, which no longer exists here.
    void TearDown() override {
        DialogService::setHandler({});
        // Closing a form changes the host's list, so the loop runs over a copy. The QPointers turn
        // null when a form is deleted along with another, and such entries are skipped.
        std::vector<QPointer<TfmAbs>> forms;
        for (TfmAbs *form : FormsHost().OpenForms())
            forms.emplace_back(form);
        for (const QPointer<TfmAbs> &form : forms)
            if (form)
                form->CloseForm();
        // Runs the deletions that closing only scheduled, so that the forms are gone before the
        // base class takes down what they use.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetApplicationClock(QDateTime());
        AgendasTest::TearDown();
    }

    // Stores an order header in addition to those already there. The total and the count of two
    // items are fixed and do not depend on CPREPRP.DB, so an order added this way has no item rows
    // although its header speaks of two.
    void Prikaz(const char *cislo, const char *nazev, const char *ucet, const char *banka,
                const char *splatnost, const char *mena = "CZK") {
        // Keeps the bytes alive while the row list holds a plain pointer to them.
        const QByteArray doklad = QByteArray("PP") + cislo;
        RowsC(QStringLiteral("CPREPR.DB"),
              {"DoklRada", "DoklCislo", "Doklad", "Datum", "DatumSpl", "NazevUctu", "BaUcet", "KodBanky",
               "Mena", "Celkem", "PocetPolozek", "Inkaso"},
              {{"PP", cislo, doklad.constData(), "14.3.2026", splatnost, nazev, ucet, banka, mena, "1250,79",
                "2", "False"}});
        c->taPrevPrik->Refresh();
    }
    // The order's own account changed in the stored row.
    void Ucet(const char *nazev, const char *ucet, const char *banka, const char *splatnost = "20.3.2026",
              const char *mena = "CZK") {
        // The row is changed through its own table object and not through c->taPrevPrik, where
        // setting the account name also fills in the bank. That allows combinations absent from
        // the account list, such as NIKDE with 1111/0600. The shared table is refreshed at the end
        // to see the change.
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CPREPR.DB"));
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("Doklad"), QStringLiteral("PP0012")));
        t.Edit();
        t.FieldByName(QStringLiteral("NazevUctu"))->SetAsString(QString::fromUtf8(nazev));
        t.FieldByName(QStringLiteral("BaUcet"))->SetAsString(QString::fromUtf8(ucet));
        t.FieldByName(QStringLiteral("KodBanky"))->SetAsString(QString::fromUtf8(banka));
        t.FieldByName(QStringLiteral("DatumSpl"))->SetAsString(QString::fromUtf8(splatnost));
        t.FieldByName(QStringLiteral("Mena"))->SetAsString(QString::fromUtf8(mena));
        t.Post();
        c->taPrevPrik->Refresh();
    }

    // Returns null when the window did not open, so each caller checks the result first. An ASSERT
    // cannot be used here because the function returns a value.
    TfmCPrevPrik *Okno() {
        ZobrazFormular("TfmCPrevPrik");
        TfmCPrevPrik *f = fmCPrevPrik();
        if (f) {
            // Node 1 is the series and node 0 lies outside any series, where a new order cannot be
            // made. The order is located after the node is selected. With no orders stored, Locate
            // finds nothing and its result is ignored.
            f->twNavig()->setCurrentItem(f->NodeAt(1));
            c->taPrevPrik->Locate(QStringLiteral("Doklad"), QStringLiteral("PP0012"));
        }
        return f;
    }
    // The deletion is carried out at once instead of waiting for an event loop, so the caller's
    // pointer is invalid afterwards and the window has to be opened anew.
    static void Zavri(TfmAbs *form) {
        form->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void Cas(int hodina, int minuta, QDate den = QDate(2026, 3, 15)) {
        SetApplicationClock(QDateTime(den, QTime(hodina, minuta)));
    }

    // The dialogs of an export as the user answers them: the save dialog chooses `soubor` (empty:
    // cancel), a number dialog takes `cislo` (none: cancel).
    struct Dialogy {
        // The first two fields are set by the test. The remaining ones are filled by the handler
        // and keep growing while the same object is used, unless a new one is made.
        QString soubor;
        std::optional<int> cislo;
        QString navrh;       // the file name the save dialog proposed
        QString navrhSlozka; // and its folder
        QStringList vyzvy;   // the captions of the number dialogs
        int ulozeni = 0;     // save dialogs shown
    };
    // The handler keeps a reference to d, so d must outlive every dialog it answers. A test may
    // change d between two exports without calling this again.
    void Skript(Dialogy &d) {
        DialogService::setHandler([&d](QWidget &w) {
            if (auto *save = qobject_cast<QFileDialog *>(&w)) {
                ++d.ulozeni;
                // The proposal has to be read before selectFile() replaces it with the test's own
                // choice.
                const QStringList vybrane = save->selectedFiles();
                d.navrh = vybrane.isEmpty() ? QString() : QFileInfo(vybrane.first()).fileName();
                d.navrhSlozka = save->directory().absolutePath();
                if (d.soubor.isEmpty())
                    return int(QDialog::Rejected);
                save->selectFile(d.soubor);
                return int(QDialog::Accepted);
            }
            if (auto *ask = qobject_cast<TfmAskValue *>(&w)) {
                // The caption is recorded before the answer, so a cancelled number dialog is
                // counted as well.
                d.vyzvy << ask->findChild<QLabel *>()->text();
                if (!d.cislo)
                    return int(mrCancel);
                ask->Edit()->setText(QString::number(*d.cislo));
                return int(mrOk);
            }
            // An unforeseen dialog fails the test and is rejected, so the run goes on instead of
            // waiting for a user.
            ADD_FAILURE() << "unexpected dialog " << w.metaObject()->className();
            return int(QDialog::Rejected);
        });
    }
    // The grid's column of the field becomes the selected one.
    static void Sloupec(TFDBGrid *grid, const char *pole) {
        // Finds the column by the name of its field and not by position, so the tests do not
        // depend on the order of the columns. Columns without a field are passed over.
        for (int i = 0; i < grid->GridModel()->columnCount(); ++i)
            if (TField *f = grid->GridModel()->ColumnField(i); f && f->FieldName() == QLatin1String(pole)) {
                grid->SetSelectedIndex(i);
                return;
            }
        ADD_FAILURE() << "no column " << pole;
    }
    static QStringList Zalozky(TfmCPrevPrik *f) {
        QStringList out;
        for (int i = 0; i < f->TabSet1()->count(); ++i)
            out << f->TabSet1()->tabText(i);
        return out;
    }
    // A file that cannot be opened reads as empty, the same as an empty one. Where this matters,
    // the caller checks for an empty result first.
    QByteArray Obsah(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The folder for exported files, created anew by SetUp inside the test's unit.
    QString slozka;
};

TEST_F(PaymentOrdersTest, ANewOrderTakesTheOwnAccountLastUsedAlsoAfterARestart) {
    TfmCPrevPrik *f = Okno();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ZapamatovanyUcet(), QStringLiteral("HLAV")) << "the current order's account";
    // Choosing the account name is enough to have it remembered: the edit is cancelled, yet KB
    // stays. The bank code 0100 proves that the row was found by name, since POST has the same
    // account number under bank 0300.
    c->taPrevPrik->Edit();
    c->taPrevPrik->FieldByName(QStringLiteral("NazevUctu"))->SetAsString(QStringLiteral("KB"));
    EXPECT_EQ(c->taPrevPrik->FieldByName(QStringLiteral("KodBanky"))->AsString(), QStringLiteral("0100"));
    c->taPrevPrik->Cancel();
    EXPECT_EQ(f->ZapamatovanyUcet(), QStringLiteral("KB"));
    Zavri(f);
    {
        // Read after the window has closed. The default is an empty string, so a missing key fails
        // the comparison with KB.
        TExIniFile ini(FormsHost().UserIniFileName());
        EXPECT_EQ(ini.ReadString(QStringLiteral("CPrevPri"), QStringLiteral("NazevUctu"), QString()),
                  QStringLiteral("KB"));
        EXPECT_FALSE(ini.ValueExists(QStringLiteral("CPrevPri"), QStringLiteral("Datum")))
            << "the window keeps no date";
    }

    // The series without orders: the name comes from the settings.
    {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CPREPR.DB"));
        t.Open();
        // Delete moves on to a neighbouring row, so repeating it until the table is empty removes
        // every order. After that no current order can supply the account name.
        while (!t.IsEmpty())
            t.Delete();
    }
    c->taPrevPrik->Refresh();
    f = Okno();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ZapamatovanyUcet(), QStringLiteral("KB"));
    // The remembered name also has to bring the number and the bank from the account list. The new
    // record is cancelled, so nothing is stored.
    c->taPrevPrik->Append();
    EXPECT_EQ(c->taPrevPrik->FieldByName(QStringLiteral("NazevUctu"))->AsString(), QStringLiteral("KB"));
    EXPECT_EQ(c->taPrevPrik->FieldByName(QStringLiteral("BaUcet"))->AsString(), QStringLiteral("2000145399"));
    EXPECT_EQ(c->taPrevPrik->FieldByName(QStringLiteral("KodBanky"))->AsString(), QStringLiteral("0100"));
    c->taPrevPrik->Cancel();
}

TEST_F(PaymentOrdersTest, PagesLinkTheItemsAndThePageOfAllItemsIsGreyAndReadOnly) {
    TfmCPrevPrik *f = Okno();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Zalozky(f), (QStringList{"&Seznam", "&Položky", "Položky v&šech příkazů"}));
    EXPECT_EQ(f->TabImageIndex(1), 6) << "the order has items";
    EXPECT_EQ(f->TabImageIndex(2), 10);
    EXPECT_EQ(c->taPrevPrikP->MasterSource(), nullptr) << "the list leaves the items unlinked";

    ASSERT_TRUE(f->TabSet1Change(1));
    EXPECT_EQ(c->taPrevPrikP->MasterSource(), c->dsPrevPrik);
    EXPECT_EQ(c->taPrevPrikP->RecordCount(), 2);
    // The second item is made current, so that the checks after each change of page can tell a
    // kept position from one that was reset to the first row.
    c->taPrevPrikP->Last();

    // Another order without items in the series.
    Prikaz("0013", "HLAV", "19-2000145399", "0800", "20.3.2026");
    // On this page the items follow the selected series and not the current order, which is why
    // the link goes to the navigator's source.
    ASSERT_TRUE(f->TabSet1Change(2));
    EXPECT_EQ(c->taPrevPrikP->MasterSource(), f->NavigSource());
    EXPECT_EQ(c->taPrevPrikP->FieldByName(QStringLiteral("Klic"))->AsInteger(), 2)
        << "the item stays current";
    EXPECT_TRUE(f->FDBGrid2()->IsReadOnly());
    EXPECT_FALSE(c->dsPrevPrikP->AutoEdit());
    // Only a difference from the window's normal text colour is required, not a particular shade.
    EXPECT_NE(f->FDBGrid2()->palette().color(QPalette::Text),
              f->palette().color(QPalette::Active, QPalette::Text));
    EXPECT_FALSE(f->ScrollBox1()->isEnabled());
    EXPECT_FALSE(f->btExportHB()->isEnabled());
    EXPECT_FALSE(f->miExportHB()->isEnabled());
    // F12 there only tells why it cannot be used.
    f->FDBGrid2()->setFocus();
    // The answer has to be queued before the call, because the message box is answered from the
    // queue while the call is still running.
    m_boxes.push(IDOK);
    EXPECT_TRUE(f->OpenListForActiveControl());
    EXPECT_EQ(m_boxes.texts().back(),
              QStringLiteral("Navigátor nelze použít pokud není povolen zápis do údaje"));

    // Back on the items: the order of the current item, writable again.
    ASSERT_TRUE(f->TabSet1Change(1));
    // There are two orders in the series by now, so PP0012 has to be found from the current item,
    // whose key 2 is kept across both changes of page.
    EXPECT_EQ(c->taPrevPrik->FieldByName(QStringLiteral("Doklad"))->AsString(), QStringLiteral("PP0012"));
    EXPECT_EQ(c->taPrevPrikP->FieldByName(QStringLiteral("Klic"))->AsInteger(), 2);
    EXPECT_FALSE(f->FDBGrid2()->IsReadOnly());
    EXPECT_TRUE(f->ScrollBox1()->isEnabled());
    // The command switches between the list and the page used before it, here from 1 to 0 and back
    // to 1.
    f->miChangeGridClick();
    EXPECT_EQ(f->Stranka(), 0);
    f->miChangeGridClick();
    EXPECT_EQ(f->Stranka(), 1);
}

TEST_F(PaymentOrdersTest, F12OnTheAccountListsOnlyThePayeesAccounts) {
    TfmCPrevPrik *f = Okno();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->TabSet1Change(1));
    // The first item belongs to DOD, the payee with two accounts.
    c->taPrevPrikP->First();
    TFDBGrid *grid = f->FDBGrid2();
    grid->setFocus();
    // What F12 offers depends on the selected column, so the account column is chosen before the
    // list is asked for.
    Sloupec(grid, "BaUcet");
    QString caption;
    QStringList ucty;
    DialogService::setHandler([&](QWidget &w) {
        caption = w.windowTitle();
        auto *list = qobject_cast<TfmRecordList *>(&w);
        // The caption is stored before this check, so it is known even for a dialog of another
        // kind, which is rejected.
        if (!list)
            return int(QDialog::Rejected);
        TQuery *q = list->Q();
        // The first two columns are the account and the bank code. The cursor is then left on the
        // last row, because accepting the dialog takes the current record.
        for (q->First(); !q->Eof(); q->Next())
            ucty << q->Fields()[0]->AsString() + u'/' + q->Fields()[1]->AsString();
        q->Last(); // the further account
        return int(mrOk);
    });
    EXPECT_TRUE(f->OpenListForActiveControl());
    EXPECT_EQ(caption, QStringLiteral("Vyberte účet firmy DOD Dodavatel s.r.o./ Brno"));
    // The address row's own account comes first and the further one from LADRUCT.DB after it.
    // Neither account of JINY is listed.
    EXPECT_EQ(ucty, (QStringList{"35-1234567/0100", "2000145399/0800"}));
    // The choice is written into the item, but the item stays in edit and is not posted, so it can
    // still be cancelled, as happens below.
    EXPECT_EQ(c->taPrevPrikP->State(), dsEdit);
    EXPECT_EQ(c->taPrevPrikP->FieldByName(QStringLiteral("BaUcet"))->AsString(),
              QStringLiteral("2000145399"));
    EXPECT_EQ(c->taPrevPrikP->FieldByName(QStringLiteral("KodBanky"))->AsString(), QStringLiteral("0800"));
    // The specific symbol comes with the account: 5 from LADRUCT.DB replaces the 11 stored in the
    // item.
    EXPECT_EQ(c->taPrevPrikP->FieldByName(QStringLiteral("SpecSym"))->AsString(), QStringLiteral("5"));
    c->taPrevPrikP->Cancel();

    // On another column the form family's lookup runs: not the payee's accounts.
    caption.clear();
    // The handler is still installed and would set the caption again if the payee's list came up.
    // The caption may also stay empty, so only its beginning is checked.
    Sloupec(grid, "DokladS");
    f->OpenListForActiveControl();
    EXPECT_FALSE(caption.startsWith(QStringLiteral("Vyberte účet firmy")));
}

TEST_F(PaymentOrdersTest, TheItemsCellEditorSavesOrKeepsTheTypedTextByEverySavingKey) {
    TfmCPrevPrik *f = Okno();
    ASSERT_NE(f, nullptr);
    f->show();
    // Widgets get keyboard focus only in an active window, and the cell editor is tested through
    // its keys.
    QApplication::setActiveWindow(f->window());
    ASSERT_TRUE(f->TabSet1Change(1));
    ASSERT_TRUE(c->taPrevPrikP->Locate(QStringLiteral("Klic"), 2));
    // The function at the end reads the value from the stored table and not from the window's data
    // set, so a typed text that was never posted is not taken for a saved one. The item starts
    // with the symbol 77.
    ZkusUkladaciKlavesy(f->FDBGrid2(), c->taPrevPrikP, "VarSym", QStringLiteral("700"), [this] {
        return Hodnota(QStringLiteral("/CDATA/S"), "CPREPRP.DB", QStringLiteral("Klic"), 2, "VarSym")
            .toString();
    });
}

TEST_F(PaymentOrdersTest, EnteringTheItemsGridAfterAHeaderEditSavesTheOrder) {
    TfmCPrevPrik *f = Okno();
    ASSERT_NE(f, nullptr);
    f->show();
    QApplication::setActiveWindow(f->window());
    ASSERT_TRUE(f->TabSet1Change(1));
    auto *text = f->findChild<TFDBEdit *>(QStringLiteral("feProVnitPotreby"));
    ASSERT_NE(text, nullptr);
    // The focus has to be in the header first and the events processed, so that the later move to
    // the grid is a real change of focus.
    text->setFocus();
    QApplication::processEvents();
    c->taPrevPrik->Edit();
    c->taPrevPrik->FieldByName(QStringLiteral("ProVnitPotreby"))
        ->SetAsString(QStringLiteral("Nájem a energie"));
    f->FDBGrid2()->setFocus();
    QApplication::processEvents();
    // The browse state alone would also follow a cancelled edit, so the stored row is compared as
    // well.
    EXPECT_EQ(c->taPrevPrik->State(), dsBrowse);
    EXPECT_EQ(Hodnota(QStringLiteral("/CDATA/S"), "CPREPR.DB", QStringLiteral("Doklad"),
                      QStringLiteral("PP0012"), "ProVnitPotreby")
                  .toString(),
              QStringLiteral("Nájem a energie"));
}

TEST_F(PaymentOrdersTest, AnOrderTemplateMakesAnOrderDatedAndDueTodayWithItsItems) {
    TfmCPrevPrik *f = Okno();
    ASSERT_NE(f, nullptr);
    const QString text = f->GetRecordAsText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Recs=2\r\n"))) << text.left(20).toStdString();
    EXPECT_EQ(f->ProposeTemplateName(), QString()) << "the order's text for internal needs, empty here";
    f->SaveTemplate(QStringLiteral("Nájem"), text);
    f->UseTemplate(QStringLiteral("Nájem"));
    ASSERT_TRUE(c->taPrevPrik->Locate(QStringLiteral("Doklad"), QStringLiteral("PP0013")));
    // The pattern order is dated 14 March and due on the 20th. Finding the 15th in both fields
    // shows that the dates come from the clock and not from the template.
    const TDateTime dnes = TDateTime::encodeDate(2026, 3, 15);
    EXPECT_EQ(c->taPrevPrik->FieldByName(QStringLiteral("Datum"))->AsDateTime(), dnes);
    EXPECT_EQ(c->taPrevPrik->FieldByName(QStringLiteral("DatumSpl"))->AsDateTime(), dnes);
    EXPECT_EQ(c->taPrevPrik->FieldByName(QStringLiteral("NazevUctu"))->AsString(), QStringLiteral("HLAV"));
    // A separate table has no link to a master, so it sees the items of every order whatever page
    // the window is on.
    TTable polozky;
    polozky.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
    polozky.SetTableName(QStringLiteral("CPREPRP.DB"));
    polozky.Open();
    QStringList castky;
    // The items of the pattern order stay under 0012, so only the rows copied to the new number
    // are collected.
    for (polozky.First(); !polozky.Eof(); polozky.Next())
        if (polozky.FieldByName(QStringLiteral("DoklCislo"))->AsString() == u"0013")
            castky << polozky.FieldByName(QStringLiteral("Castka"))->AsString();
    EXPECT_EQ(castky, (QStringList{"1250,5", "0,285"}));

    // Outside a series nothing is made.
    f->twNavig()->setCurrentItem(f->NodeAt(0));
    // The template text itself is good here and worked above. Only the selected node makes the
    // window refuse it.
    m_boxes.push(IDOK);
    f->ApplyTemplateText(text);
    EXPECT_EQ(m_boxes.texts().back(),
              QStringLiteral("Nový příkaz podle vzoru lze uložit pouze do konkrétní řady "
                             "dokladů. Vyberte řadu v obsahu (Alt+B)."));
}

TEST_F(PaymentOrdersTest, TheExportWritesTheFileProposedByDateAndNumber) {
    TfmCPrevPrik *f = Okno();
    ASSERT_NE(f, nullptr);
    // The name is made of the day, the month and the number of the order: 15, 03 and 0012.
    const QString cil = slozka + QStringLiteral("/15030012.KPC");
    Dialogy d{.soubor = cil};
    Skript(d);
    m_boxes.push(IDOK);
    f->miExportHBClick();
    EXPECT_EQ(d.navrh, QStringLiteral("15030012.KPC"));
    EXPECT_EQ(m_boxes.texts().back(), QStringLiteral("Export příkazu k úhradě do souboru %1 byl proveden.")
                                          .arg(QDir::toNativeSeparators(cil)));
    const QByteArray soubor = Obsah(cil);
    ASSERT_FALSE(soubor.isEmpty());
    // The header ends with the date as day, month and year, 150326, and the short name from the
    // account's row.
    EXPECT_TRUE(soubor.startsWith("UHL1150326NOVAKOVI"));
    // The prefix of the payer's account is padded to six digits, so 19 becomes 000019. The amount
    // is 125050 + 29 = 125079, and 200326 is the due day, 20 March 2026.
    EXPECT_TRUE(soubor.contains("\r\n2 000019-2000145399 125079 200326\r\n"))
        << "the sum of the items' hundredths";
    // The payee's account 35-1234567 is padded to six and ten digits. 01000308 joins the bank code
    // 0100 with the constant symbol 0308, and A|B#C~D is left as ABCD.
    EXPECT_TRUE(soubor.contains("\r\n000035-0001234567 125050 2024001 01000308 11 AV: ABCD\r\n"));
    EXPECT_EQ(f->ExportDir(), QDir::toNativeSeparators(slozka));
    EXPECT_EQ(c->taPrevPrikP->MasterSource(), nullptr) << "the items' link is put back";

    // The same order again on the same day: the same name, and No leaves the file.
    const QByteArray pred = Obsah(cil);
    // The file from the first export is still there, so this time the window asks before
    // overwriting, and the answer No ends the export without another box.
    m_boxes.push(IDNO);
    f->btExportHBClick();
    EXPECT_EQ(m_boxes.texts().back(),
              QStringLiteral("Soubor %1 již existuje, přepsat?").arg(QDir::toNativeSeparators(cil)));
    EXPECT_EQ(d.navrhSlozka, slozka) << "the folder of the last export";
    EXPECT_EQ(Obsah(cil), pred);

    // A write that fails leaves the old file whole. Its name leaves no room for the new file
    // written beside it before the rename.
    const QString dlouhy = slozka + u'/' + QString(250, u'x') + QStringLiteral(".KPC");
    {
        QFile stary(dlouhy);
        ASSERT_TRUE(stary.open(QIODevice::WriteOnly));
        stary.write("stary obsah");
    }
    // The handler refers to d, so the new target is used without setting the script again.
    d.soubor = dlouhy;
    // The answers are taken in this order: Yes to overwriting, then OK to the error message.
    m_boxes.push(IDYES);
    m_boxes.push(IDOK);
    f->miExportHBClick();
    EXPECT_TRUE(m_boxes.texts().back().startsWith(QStringLiteral("Chyba při uložení souboru: ")))
        << m_boxes.texts().back().toStdString();
    EXPECT_EQ(Obsah(dlouhy), QByteArray("stary obsah"));
}

TEST_F(PaymentOrdersTest, TheDueDayOfBank0300AndPassedDatesAskBeforeWriting) {
    const QString dotaz0300 = QStringLiteral("Příkaz k úhradě s dnešním datem splatnosti již patrně nebude "
                                             "bankou akceptován. Pokračovat v exportu?");
    const QString prosle = QStringLiteral("Datum splatnosti je již prošlé. Pokračovat v exportu?");
    // The question for bank 0300 starts exactly at 18:00, so the cases lie one minute apart.
    // Another bank is not asked about even at 20:00, while a passed due day asks at any hour. A
    // null otazka means that no question is expected.
    const struct {
        const char *nazev, *ucet, *banka, *splatnost;
        int hodina, minuta;
        const QString *otazka;
    } pripady[] = {
        {"POST", "2000145399", "0300", "15.3.2026", 17, 59, nullptr},
        {"POST", "2000145399", "0300", "15.3.2026", 18, 0, &dotaz0300},
        {"HLAV", "19-2000145399", "0800", "15.3.2026", 20, 0, nullptr},
        {"HLAV", "19-2000145399", "0800", "14.3.2026", 9, 0, &prosle},
    };
    TfmCPrevPrik *f = Okno();
    ASSERT_NE(f, nullptr);
    for (const auto &k : pripady) {
        SCOPED_TRACE(QStringLiteral("%1 %2:%3").arg(k.banka).arg(k.hodina).arg(k.minuta).toStdString());
        Ucet(k.nazev, k.ucet, k.banka, k.splatnost);
        ASSERT_TRUE(c->taPrevPrik->Locate(QStringLiteral("Doklad"), QStringLiteral("PP0012")));
        Cas(k.hodina, k.minuta);
        Dialogy d; // the save dialog is cancelled
        Skript(d);
        // The box texts add up over the whole test, so only those after this position belong to
        // the current case.
        const qsizetype pred = m_boxes.texts().size();
        // An answer is queued only where a question is due. One left over would be given to the
        // question of a later case.
        if (k.otazka)
            m_boxes.push(IDNO);
        f->miExportHBClick();
        const QStringList texty = m_boxes.texts().mid(pred);
        EXPECT_EQ(texty, k.otazka ? QStringList{*k.otazka} : QStringList());
        // The save dialog comes after the questions, so No must keep it from appearing. Without a
        // question it appears once and is cancelled by the empty file name.
        EXPECT_EQ(d.ulozeni, k.otazka ? 0 : 1) << "No writes nothing";
    }
}

TEST_F(PaymentOrdersTest, TheExportRefusesWhatItCannotWrite) {
    TfmCPrevPrik *f = Okno();
    ASSERT_NE(f, nullptr);
    Dialogy d;
    Skript(d);
    // Queues the answers, runs the export and returns the last message. Each refusal shows one
    // box, so one answer is the default.
    const auto exportuj = [&](int odpovedi = 1) {
        for (int i = 0; i < odpovedi; ++i)
            m_boxes.push(IDOK);
        f->miExportHBClick();
        return m_boxes.texts().back();
    };
    Ucet("GEM", "777", "2700");
    EXPECT_EQ(exportuj(), QStringLiteral("Export příkazu k úhradě ve formátu GEMINI není podporován."));
    Ucet("BEZHB", "888", "5500");
    EXPECT_TRUE(exportuj().startsWith(
        QStringLiteral("Není nastaveno použití bankovního účtu BEZHB pro homebanking.")));
    Ucet("KB", "2000145399", "0100", "20.3.2026", "EUR");
    // The sequence number is asked for before the currency is refused, so the dialog needs an
    // answer. The one recorded prompt and no save dialog confirm that order.
    d.cislo = 2;
    EXPECT_EQ(exportuj(),
              QStringLiteral("Chyba při exportu: formát MBEST přijímá jen příkazy v Kč, příkaz je v "
                             "měně EUR. Export nebyl proveden."));
    EXPECT_EQ(d.vyzvy, QStringList{QStringLiteral("Pořadí příkazu k úhradě v rámci dne (1..99)")});
    EXPECT_EQ(d.ulozeni, 0);
    // MBEST's sequence dialog cancelled writes nothing and says nothing.
    Ucet("KB", "2000145399", "0100");
    // Without a number the script cancels the dialog. The count of message boxes must then stay
    // the same, so no answer is queued.
    d.cislo.reset();
    const qsizetype pred = m_boxes.texts().size();
    f->miExportHBClick();
    EXPECT_EQ(m_boxes.texts().size(), pred);
    EXPECT_EQ(d.ulozeni, 0);

    // An order without items.
    Prikaz("0013", "HLAV", "19-2000145399", "0800", "20.3.2026");
    // The header of this order states two items, but no item rows exist for it. The refusal
    // therefore has to come from the rows themselves.
    ASSERT_TRUE(c->taPrevPrik->Locate(QStringLiteral("Doklad"), QStringLiteral("PP0013")));
    EXPECT_EQ(exportuj(), QStringLiteral("Příkaz k úhradě neobsahuje žádnou položku, export nelze provést"));

    // Without right 200 the commands are hidden and refuse when run all the same.
    SystemApp().BoUser().SetRight(kFirmaSpolecne, 1030, false, 200);
    // The rights have changed while the window is open, so it has to be told to apply them to its
    // commands again.
    f->AccessChanged();
    // The window was not shown, so isVisible() would be false in any case. isVisibleTo() tells
    // whether the button would appear together with the form.
    EXPECT_FALSE(f->btExportHB()->isVisibleTo(f));
    EXPECT_FALSE(f->miExportHB()->isVisible());
    // The handler is called directly, past the hidden command, so the refusal has to be made by
    // the handler itself.
    EXPECT_EQ(exportuj(), QStringLiteral("Nemáte oprávnění exportovat příkazy k úhradě pro homebanking."));
    EXPECT_EQ(d.ulozeni, 0);
}

// The export as a rule, no window: the order, its items and the accounts in; the file's text,
// the questions asked in their order and the refusals out.
TEST_F(PaymentOrdersTest, TheExportRuleRunsWithoutTheWindow) {
    // Stands in for the dialogs: it records each question in order, gives the same yes or no to
    // all of them, and always answers 3 when a number is asked for.
    struct TDotazy : TDotazyExportu {
        QStringList otazky;
        bool ano = true;
        bool Pokracovat(const QString &text) override {
            otazky << text;
            return ano;
        }
        std::optional<int> Cislo(const QString &text) override {
            otazky << text;
            return 3;
        }
    };
    TTable polozky;
    polozky.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
    polozky.SetTableName(QStringLiteral("CPREPRP.DB"));
    polozky.Open();
    // The same key at both ends limits the table to the items of PP0012. The window does this
    // through a link to the order, which is not set up here.
    polozky.SetRange({QStringLiteral("PP"), QStringLiteral("0012")},
                     {QStringLiteral("PP"), QStringLiteral("0012")});
    // The input refers to tables owned by others. The order exported is the row current in Doklady
    // when Proved runs, so each run below locates PP0012 first.
    TExportPrikazuVstup vstup;
    vstup.Doklady = c->taPrevPrik;
    vstup.Polozky = &polozky;
    vstup.Ucty = l->taFirmaUct;
    vstup.Dnes = TDateTime::encodeDate(2026, 3, 15);
    // A TDateTime counts days, so ten hours are added as the fraction 10/24, which gives 10:00 of
    // the same day.
    vstup.Nyni = TDateTime(double(vstup.Dnes) + 10.0 / 24);
    ASSERT_TRUE(c->taPrevPrik->Locate(QStringLiteral("Doklad"), QStringLiteral("PP0012")));
    TDotazy dotazy;
    TExportPrikazu vyvoz(vstup);
    const TProtokolExportu p = vyvoz.Proved(dotazy);
    ASSERT_EQ(int(p.Stav), int(TProtokolExportu::TStav::Hotovo)) << p.Zprava.toStdString();
    EXPECT_TRUE(p.Text.startsWith(QStringLiteral("UHL1150326NOVAKOVI")));
    EXPECT_EQ(p.Pripona, QStringLiteral("KPC"));
    EXPECT_EQ(dotazy.otazky, QStringList());
    EXPECT_EQ(vyvoz.NavrhSouboru(p.Pripona), QStringLiteral("15030012.KPC"));
    const QString cil = slozka + QStringLiteral("/pravidlo.KPC");
    TExportPrikazu::Uloz(cil, p.Text);
    EXPECT_TRUE(Obsah(cil).startsWith("UHL1150326NOVAKOVI"));

    using TStav = TProtokolExportu::TStav;
    // The last two numbers of questions differ in kind: HLAV is overdue and the answer No cancels
    // the export without a message, while KB asks for the sequence number, gets 3 and finishes.
    const struct {
        const char *nazev, *ucet, *banka, *splatnost;
        bool ano;
        TStav stav;
        const char *zprava;
        int otazek;
    } pripady[] = {
        {"GEM", "777", "2700", "20.3.2026", true, TStav::Info,
         "Export příkazu k úhradě ve formátu GEMINI není podporován.", 0},
        {"BEZHB", "888", "5500", "20.3.2026", true, TStav::Info,
         "Není nastaveno použití bankovního účtu BEZHB pro homebanking.", 0},
        {"NIKDE", "1111", "0600", "20.3.2026", true, TStav::ChybiUcet,
         "V seznamu bankovních účtů není uveden účet 1111/0600.", 0},
        {"HLAV", "19-2000145399", "0800", "14.3.2026", false, TStav::Zruseno, "", 1},
        {"KB", "2000145399", "0100", "20.3.2026", true, TStav::Hotovo, "", 1},
    };
    for (const auto &k : pripady) {
        SCOPED_TRACE(k.nazev);
        Ucet(k.nazev, k.ucet, k.banka, k.splatnost);
        // Ucet() refreshes the shared table, so the order is made current again before the rule
        // reads it. The items stay in their range, since just the header changes.
        ASSERT_TRUE(c->taPrevPrik->Locate(QStringLiteral("Doklad"), QStringLiteral("PP0012")));
        TDotazy d;
        d.ano = k.ano;
        const TProtokolExportu vysledek = TExportPrikazu(vstup).Proved(d);
        EXPECT_EQ(int(vysledek.Stav), int(k.stav)) << vysledek.Zprava.toStdString();
        // Any text starts with an empty string, so the cases without a message need their own
        // branch to prove that it is really empty.
        if (*k.zprava)
            EXPECT_TRUE(vysledek.Zprava.startsWith(QString::fromUtf8(k.zprava)))
                << vysledek.Zprava.toStdString();
        else
            EXPECT_EQ(vysledek.Zprava, QString());
        EXPECT_EQ(d.otazky.size(), k.otazek);
    }
    // The rule must work without opening a window or showing a message box. All its questions go
    // through the object passed to it.
    EXPECT_TRUE(FormsHost().OpenForms().empty());
    EXPECT_EQ(m_boxes.texts(), QStringList());
}

TEST_F(PaymentOrdersTest, Bank0100AsksForTheFileNumberAndAnAccountMissingFromTheListOpensTheSettings) {
    TfmCPrevPrik *f = Okno();
    ASSERT_NE(f, nullptr);
    // ABO for bank 0100: the accounting-file number asked, cancelled gives 001.
    Rows(kSlozkaLS, QStringLiteral("LFIRMAUC.DB"),
         {"NazevUctu", "BaUcet", "KodBanky", "PouzivaHB", "FormatHB", "ZkrNazev", "CisloKlienta",
          "CisloPobocky", "IntervalOd"},
         {{"KBABO", "35-2000145399", "0100", "True", "ABO", "NOVAKOVI", "12345", "045", "010"}});
    l->taFirmaUct->Refresh();
    Ucet("KBABO", "35-2000145399", "0100");
    const QString cil = slozka + QStringLiteral("/kb.KPC");
    // The number is written with three digits in front of the branch 045, so 7 gives 007045. A
    // cancelled dialog does not stop this export but gives 001045.
    for (const std::optional<int> cislo : {std::optional<int>(7), std::optional<int>()}) {
        Dialogy d{.soubor = cil, .cislo = cislo};
        Skript(d);
        // Without this the second pass would meet the file of the first one and be asked about
        // overwriting, for which no answer is queued.
        QFile::remove(cil);
        m_boxes.push(IDOK);
        f->miExportHBClick();
        EXPECT_EQ(d.vyzvy, QStringList{QStringLiteral(
                               "Číslo účetního souboru (pořadí příkazu k úhradě v rámci dne)")});
        EXPECT_TRUE(Obsah(cil).contains(cislo ? "\r\n1 1501 007045 0100\r\n" : "\r\n1 1501 001045 0100\r\n"));
    }

    // No row of LFIRMAUC.DB has this name or number, so the export ends with a message before any
    // file is chosen.
    Ucet("NIKDE", "1111", "0600");
    m_boxes.push(IDOK);
    f->miExportHBClick();
    EXPECT_TRUE(m_boxes.texts().back().startsWith(
        QStringLiteral("V seznamu bankovních účtů není uveden účet 1111/0600. Zadejte účet v nastavení ")));
}

} // namespace

namespace {

// The CSV wizards as the window calls them: what each was given.
class CsvZaznam : public TImportExportProvider {
public:
    void ExportDATEV(const QString &) override {}
    // Returns at once without a wizard. posledni holds just the latest option, while volani keeps
    // the order of all calls.
    void SpustExportCSV(QWidget *, TDataSource *source, TFDBGrid *, const TVolbaCSV &volba) override {
        volani << QStringLiteral("export");
        zdroj = source;
        posledni = volba;
    }
    void SpustImportCSV(const QString &fileName, QWidget *, TDataSource *source, TFDBGrid *,
                        const TVolbaCSV &volba) override {
        volani << QStringLiteral("import ") + QFileInfo(fileName).fileName();
        zdroj = source;
        posledni = volba;
    }
    // Supplies the chosen file without a dialog and keeps the filter, so the import goes straight
    // on to its wizard.
    QString GetOpenFileName(const QString &filter, const QString &) override {
        filtr = filter;
        return soubor;
    }
    bool PrevodDat(int) override { return false; }

    QStringList volani;
    // Refers to the window's data source and does not own it.
    TDataSource *zdroj = nullptr;
    TVolbaCSV posledni;
    QString filtr;
    QString soubor;
};

TEST_F(PaymentOrdersTest, TheCsvWizardsGetTheOptionOfTheItemsAndTheFieldsAnOrderNeeds) {
    auto zaznam = std::make_unique<CsvZaznam>();
    // The plain pointer is taken before the object is handed over to the registry, since zaznam is
    // empty after the move.
    CsvZaznam *csv = zaznam.get();
    FormsProviders().ImportExport.Register(std::move(zaznam));
    csv->soubor = slozka + QStringLiteral("/prikazy.csv");
    TfmCPrevPrik *f = Okno();
    ASSERT_NE(f, nullptr);
    // The grid with the focus decides which data the commands work on: the first grid stands for
    // the orders, the second for the items.
    f->FDBGrid1()->setFocus();
    f->DataImport();
    EXPECT_EQ(csv->zdroj, c->dsPrevPrik);
    EXPECT_TRUE(csv->posledni.caption.isEmpty());
    EXPECT_EQ(csv->posledni.required, (QStringList{"Datum", "DatumSpl", "BaUcet", "KodBanky"}));
    EXPECT_EQ(csv->filtr,
              QStringLiteral("Textové CSV soubory (*.csv)|*.csv|Textové soubory (*.txt)|*.txt|Všechny "
                             "soubory (*.*)|*.*"));
    f->DataExport();
    // An export names no required fields, even right after an import that did, so nothing may be
    // carried over between the calls.
    EXPECT_TRUE(csv->posledni.caption.isEmpty() && csv->posledni.required.isEmpty());

    ASSERT_TRUE(f->TabSet1Change(1));
    f->FDBGrid2()->setFocus();
    f->DataExport();
    EXPECT_EQ(csv->zdroj, c->dsPrevPrikP);
    // On the same page the two directions differ: the export speaks of the items of all orders,
    // while the import adds to the current one. The captions have to say which.
    EXPECT_EQ(csv->posledni.caption, QStringLiteral("Položky všech příkazů"));
    f->DataImport();
    EXPECT_EQ(csv->posledni.caption, QStringLiteral("Položky k aktuálnímu příkazu"));
    EXPECT_EQ(csv->posledni.required, (QStringList{"BaUcet", "KodBanky", "VarSym", "KonSym"}));
    // The whole sequence is compared, so a command that called the wrong wizard or called one
    // twice would show.
    EXPECT_EQ(csv->volani, (QStringList{"import prikazy.csv", "export", "export", "import prikazy.csv"}));
}

} // namespace
