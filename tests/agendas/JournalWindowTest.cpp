// The journal window: its layouts by the kind of unit, the jump to the source document, split
// rows, row colours, the balance box, the remembered date and templates, and the DATEV export.

#include "PostingPageFixture.h"

#include "agendas/FormCDenik.h"
#include "agendas/Zustatky.h"
#include "forms/FormsProviders.h"
#include "forms/Pohledy.h"
#include "lib/DBControls.h"
#include "lib/FDBGrid.h"
#include "lib/IniFiles.h"
#include "lib/RecordText.h"
#include "platform/core/Formatting.h"
#include "platform/ui/DBGridModel.h"
#include "registers/AgendaServices.h"
#include "registers/LFormulare.h"
#include "registers/RegistersProviders.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/ScopedProvider.h"

#include <QtCore/QFile>
#include <QtGui/QAction>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QTreeWidget>

namespace {

// The agenda windows as the journal reaches them: each opener is counted and answers whether
// its window is there; an opener that shows its window opens the module's table as the window
// would.
struct AgendyDeniku : TNullAgendy {
    // Openers in the order they were called, recorded also when the window is reported as missing.
    QStringList volano;
    // Set to false, the openers open no table and answer that their window is not there.
    bool okna = true;
    bool Dostupny() const override { return true; }
    // The common body of the openers. The journal searches the agenda's table after the opener
    // returns, so a closed table has to be open by then; one already open is left as it is.
    bool Otevri(const char *opener, TFTable *table) {
        volano << QLatin1String(opener);
        if (okna && table && !table->Active())
            table->Open();
        return okna;
    }
    bool ShowCPokladna() override { return Otevri("P", dmC()->taPokladna); }
    bool ShowCBanka() override { return Otevri("B", dmC()->taBankaP); }
    bool ShowCIntDokl() override { return Otevri("ID", dmC()->taIntDokl); }
    bool ShowCPZ() override { return Otevri("PZ", dmC()->taPZ); }
};

// The DATEV export as the import and export subsystem would take it.
struct ExportDATEVDeniku : TImportExportProvider {
    QStringList slozky;
    // While set, an export throws before its folder is noted, so a failed export adds nothing to
    // slozky.
    bool selhat = false;
    void SpustExportCSV(QWidget *, TDataSource *, TFDBGrid *, const TVolbaCSV &) override {}
    void SpustImportCSV(const QString &, QWidget *, TDataSource *, TFDBGrid *, const TVolbaCSV &) override {}
    QString GetOpenFileName(const QString &, const QString &) override { return {}; }
    bool PrevodDat(int) override { return false; }
    void ExportDATEV(const QString &folder) override {
        if (selhat)
            throw Exception(QStringLiteral("disk je plný"));
        slozky << folder;
    }
};

// Fixture of the journal window. The agendas behind it are replaced by AgendyDeniku, so a jump to
// a source document can be checked by the opener called and by the row its table stands on. A test
// sets typ before Denik(), as the window takes its layout from the kind when it is built.
class JournalWindowTest : public PostingPageTest {
protected:
    void SetUp() override {
        PostingPageTest::SetUp();
        // The base's fatal failure does not stop this function by itself; without the return the
        // window would be registered over an unfinished unit.
        if (HasFatalFailure())
            return;
        for (qint32 right : {12, 13, 14, 15, 16, 17})
            SystemApp().BoUser().SetRight(kFirmaSpolecne, 1070, true, right);
        SystemApp().BoUser().SetPrihlasen(true);
        // Date, selected series and view are read from this file when the window opens, so one
        // left by an earlier test would change the results.
        QFile::remove(FormsHost().UserIniFileName());
        RegisterCDenikForm(FormsHost());
        auto agendy = std::make_unique<AgendyDeniku>();
        // The pointer is taken before the provider takes over the object. It stays usable until
        // TearDown() registers null in its place.
        m_agendy = agendy.get();
        RegistersProviders().Agendy.Register(std::move(agendy));
    }
    void TearDown() override {
        // Some tests close the window themselves, and then there is none here. One still open is
        // closed while the agendas provider it may call is registered.
        if (TfmCDenik *f = fmCDenik())
            Zavri(f);
        RegistersProviders().Agendy.Register(nullptr);
        PostingPageTest::TearDown();
    }
    // The window with every series shown.
    TfmCDenik *Denik() {
        // Node 0 stands for every series, so no row is hidden by the series restored from the
        // settings. The refresh brings in rows the test wrote before opening. If the window is
        // missing the answer is null, which the callers assert.
        ZobrazFormular("TfmCDenik");
        TfmCDenik *f = fmCDenik();
        EXPECT_NE(f, nullptr);
        // Every series.
        if (f)
            f->twNavig()->setCurrentItem(f->NodeAt(0));
        c->taDenik->Refresh();
        return f;
    }
    static void Zavri(TfmAbs *form) {
        form->CloseForm();
        // Destroys the window at once instead of at the next event loop, so that the following
        // opening builds a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Moves the journal to a row by series, number and order within the document, after a refresh
    // for rows written meanwhile. Klic is not compared: of the bank rows B 0001 with keys 7 and 8
    // this finds key 7, and the test looks up key 8 itself.
    bool NaRadek(const char *rada, const char *cislo, int poradi) {
        c->taDenik->Refresh();
        return c->taDenik->Locate(QStringLiteral("DoklRada;DoklCislo;Poradi"),
                                  QVariantList{QString::fromUtf8(rada), QString::fromUtf8(cislo), poradi});
    }
    TField *D(const char *name) { return c->taDenik->FieldByName(QString::fromUtf8(name)); }
    // Finds a child widget by object name and type. The answer is null for a name the window
    // lacks, and the callers use it directly, so names here must match the window's exactly.
    template <class T = QWidget> T *W(TfmCDenik *f, const char *name) {
        return f->findChild<T *>(QString::fromUtf8(name));
    }
    // Owned by the provider registry; the fixture only looks into it and switches its answers.
    AgendyDeniku *m_agendy = nullptr;
};

TEST_F(JournalWindowTest, TheLayoutFollowsTheKindOfUnit) {
    // The two flags grow with the kind: a household may neither split rows nor see balances,
    // single entry may split, and double entry has both along with the DATEV export.
    const struct {
        const char *typ;
        bool domacnost;
        int sirkaDruhu, vyska;
        bool rozuctovat, podvojne;
    } pripady[] = {
        {"H", true, 191, 105, false, false},
        {"J", false, 196, 150, true, false},
        {"P", false, 214, 150, true, true},
    };
    for (const auto &p : pripady) {
        typ = QString::fromLatin1(p.typ);
        TfmCDenik *f = Denik();
        ASSERT_NE(f, nullptr);
        // The visibility of the commands is settled in the menu update, which otherwise waits for
        // the menu to be used.
        f->UpdateMenus();
        EXPECT_EQ(W(f, "FScrollBoxDU")->isVisibleTo(f), p.domacnost) << p.typ;
        EXPECT_EQ(W(f, "FScrollBox1")->isVisibleTo(f), !p.domacnost) << p.typ;
        EXPECT_EQ(W(f, "fedDruhNazev")->width(), p.sirkaDruhu) << p.typ;
        EXPECT_EQ(f->DesignSplit(), p.vyska) << p.typ;
        EXPECT_EQ(f->miRozuctovat()->isVisible(), p.rozuctovat) << p.typ;
        EXPECT_EQ(f->miZustatek()->isVisible(), p.podvojne) << p.typ;
        EXPECT_EQ(f->miDATEV()->isVisible(), p.podvojne) << p.typ;
        // For a household podvojne is false too, so without this condition the lines below would
        // demand the single-entry panels from it.
        if (!p.domacnost) {
            EXPECT_EQ(W(f, "paPU")->isVisibleTo(f), p.podvojne) << p.typ;
            EXPECT_EQ(W(f, "paJU")->isVisibleTo(f), !p.podvojne) << p.typ;
            EXPECT_EQ(W(f, "paDPH")->isVisibleTo(f), !p.podvojne) << p.typ;
            EXPECT_EQ(W(f, "fedParZnak")->isVisibleTo(f), p.podvojne) << p.typ;
            EXPECT_EQ(W(f, "fedSmerPlatby")->isVisibleTo(f), !p.podvojne) << p.typ;
            EXPECT_EQ(f->HelpContext(), p.podvojne ? -20502040 : -20501010) << p.typ;
        }
        EXPECT_EQ(f->BaseCaption(), l->Texty().Denik) << p.typ;
        // The layout is checked on a newly built window for each kind, so the present one has to
        // go first.
        Zavri(f);
    }
    // Without cost centres their edit is read-only.
    typ = QStringLiteral("P");
    TfmCDenik *f = Denik();
    // The setting is changed under the open window, which learns of it only through
    // SettingsChanged(). Both directions are tried, so an edit that stays read-only for good would
    // fail.
    SetFirma("Strediska", false);
    f->SettingsChanged();
    EXPECT_TRUE(W<TFDBEdit>(f, "fedStredisko")->IsReadOnly());
    SetFirma("Strediska", true);
    f->SettingsChanged();
    EXPECT_FALSE(W<TFDBEdit>(f, "fedStredisko")->IsReadOnly());
}

// The view each window keeps from its last closing was stored under another kind of unit: the
// grid still shows the columns of the open unit's kind, the accounts where they are kept and the
// direction of the money beside the amount where the accounts do not tell it.
TEST_F(JournalWindowTest, AViewStoredUnderOneKindOfUnitShowsTheColumnsOfTheOpenUnitsKind) {
    const QStringList domacnost{"Doklad", "KdyUcPripad", "Druh",  "Text",        "SmerPlatby",
                                "Celkem", "DokladS",     "Firma", "CaFirmaNazev"};
    const QStringList jednoduche{"Doklad",     "KdyUcPripad", "Druh",    "Text",  "UcetMD",      "UcetD",
                                 "SmerPlatby", "Celkem",      "DokladS", "Firma", "CaFirmaNazev"};
    const QStringList podvojne{"Doklad", "KdyUcPripad", "Druh",    "Text",  "UcetMD",
                               "UcetD",  "Celkem",      "DokladS", "Firma", "CaFirmaNazev"};
    // Each closing stores a view that the next opening finds under a different kind. The order
    // takes the loop through H to J, J to P, P to H, H to P and P to J, so a column lost under one
    // kind has to return under another.
    const struct {
        const char *typ;
        QStringList sloupce;
    } pripady[] = {{"H", domacnost}, {"J", jednoduche}, {"P", podvojne},
                   {"H", domacnost}, {"P", podvojne},   {"J", jednoduche}};
    // The installation's dictionary of the journal: a household keeps no accounts.
    g->taFields->Close();
    FillDictionaryRows(Param().GetGDataLDir(), {QStringLiteral("CDENIK.DB")});
    for (const auto &p : pripady) {
        typ = QString::fromLatin1(p.typ);
        TfmCDenik *f = Denik();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->FDBGrid1()->Columns(), p.sloupce) << p.typ;
        Zavri(f);
    }
    // The unit changes under the open window: a household's window of a stored household view.
    const ScopedProvider views(FormsProviders().Views, std::make_unique<TPohledyViews>());
    typ = QStringLiteral("H");
    TfmCDenik *f = Denik();
    ASSERT_NE(f, nullptr);
    // The same window goes from household to double entry and back. The accounts have to appear
    // and the payment direction to vanish in the open grid, then the reverse, without a reopening
    // that would rebuild the columns.
    for (const auto &[druh, sloupce] : {std::pair{"P", podvojne}, std::pair{"H", domacnost}}) {
        typ = QString::fromLatin1(druh);
        f->CompanyChanged();
        EXPECT_EQ(f->FDBGrid1()->Columns(), sloupce) << druh;
    }
}

TEST_F(JournalWindowTest, TheSourceDocumentOpensInItsAgenda) {
    // Only some journal rows get a source document: ID 0001 has one and ID 0002 has none, and the
    // bank has the item of key 7 but not of key 8. The row of series X names no agenda at all.
    RowsC(QStringLiteral("CINTDOKL.DB"), {"DoklRada", "DoklCislo", "Doklad"}, {{"ID", "0001", "ID0001"}});
    RowsC(QStringLiteral("CBANKAP.DB"), {"DoklRada", "DoklCislo", "Klic"}, {{"B", "0001", "7"}});
    Pohledavka("0001", "500");
    RadekDeniku("P", "0001", 0, 0, 100);
    RadekDeniku("ID", "0001", 0, 0, 100, "311100", "604100", QDate(2024, 3, 15), "ID");
    RadekDeniku("ID", "0002", 0, 0, 100, "311100", "604100", QDate(2024, 3, 15), "ID");
    RadekDeniku("B", "0001", 7, 0, 100, "221100", "311100", QDate(2024, 3, 15), "B");
    RadekDeniku("B", "0001", 8, 0, 100, "221100", "311100", QDate(2024, 3, 15), "B");
    RadekDeniku("FV", "0001", 0, 0, 500, "311100", "604100", QDate(2024, 3, 15), "PZ");
    RadekDeniku("X", "0001", 0, 0, 10, "311100", "604100", QDate(2024, 3, 15), "");
    TfmCDenik *f = Denik();
    ASSERT_NE(f, nullptr);
    const QString nenalezen = QStringLiteral("V agendě %1 není odpovídající záznam");
    // One case for each journal row: the opener expected, or null where none may be called, the
    // message if the jump ends with one, and otherwise the table, field and value on which the
    // jump has to stop.
    const struct {
        const char *rada, *cislo;
        int poradi;
        const char *opener;
        QString zprava; // empty: the document is found and nothing is said
        const char *tabulka, *pole, *hodnota;
    } pripady[] = {
        {"P", "0001", 0, "P", {}, "taPokladna", "Doklad", "P0001"},
        {"ID", "0001", 0, "ID", {}, "taIntDokl", "Doklad", "ID0001"},
        {"ID", "0002", 0, "ID", nenalezen.arg(QStringLiteral("Interní doklady")), nullptr, nullptr, nullptr},
        // The statement's header is gone: only a missing item is reported.
        {"B", "0001", 0, "B", {}, "taBankaP", "Klic", "7"},
        {"FV", "0001", 0, "PZ", {}, "taPZ", "DokladS", "FV0001"},
        {"X", "0001", 0, nullptr,
         QStringLiteral("Záznam byl pořízen přímo do deníku, nemá odpovídající záznam v prvotní evidenci"),
         nullptr, nullptr, nullptr},
    };
    for (const auto &p : pripady) {
        ASSERT_TRUE(NaRadek(p.rada, p.cislo, p.poradi)) << p.rada;
        m_agendy->volano.clear();
        // The number of boxes before the jump. A successful one must not add any, and comparing
        // counts shows this even though earlier cases left theirs in the list.
        const std::size_t pred = m_boxes.shown().size();
        if (!p.zprava.isEmpty())
            m_boxes.push(IDOK);
        f->miPrvotniDoklad()->trigger();
        QStringList volano = m_agendy->volano;
        // An opener may be called more than once in a single jump; what matters is that no other
        // agenda was opened.
        volano.removeDuplicates();
        EXPECT_EQ(volano, p.opener ? QStringList{QLatin1String(p.opener)} : QStringList()) << p.rada;
        if (p.zprava.isEmpty()) {
            EXPECT_EQ(m_boxes.shown().size(), pred) << p.rada;
            // The jump leaves the agenda's own table on the document, so the current row of that
            // table shows whether the right one was found.
            auto *table = c->findChild<TTable *>(QLatin1String(p.tabulka));
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(table->FieldByName(QLatin1String(p.pole))->AsString(), QLatin1String(p.hodnota))
                << p.rada;
        } else {
            EXPECT_EQ(m_boxes.texts().last(), p.zprava) << p.rada;
            EXPECT_EQ(m_boxes.shown().back().caption, l->Texty().Denik);
        }
    }
    // The bank item of key 8 is missing.
    ASSERT_TRUE(c->taDenik->Locate(QStringLiteral("DoklRada;Klic"), QVariantList{QStringLiteral("B"), 8}));
    m_boxes.push(IDOK);
    f->miPrvotniDoklad()->trigger();
    EXPECT_EQ(m_boxes.texts().last(), nenalezen.arg(QStringLiteral("Bankovní výpisy")));
    // A receivable deleted meanwhile.
    ASSERT_TRUE(NaRadek("FV", "0001", 0));
    // The module's table is closed before the row is deleted through another one. The opener then
    // opens it again and reads the file as it is after the deletion.
    c->taPZ->Close();
    {
        // A table of the test's own, bound directly to the file. It is gone at the end of the
        // block, before the jump opens the same file.
        TTable pz;
        pz.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        pz.SetTableName(QStringLiteral("CPZ.DB"));
        pz.Open();
        pz.First();
        pz.Delete();
    }
    m_boxes.push(IDOK);
    f->miPrvotniDoklad()->trigger();
    EXPECT_EQ(m_boxes.texts().last(), nenalezen.arg(l->Texty().PohledavkyAZavazky));
    // A window that is not there: its opener's message.
    m_agendy->okna = false;
    ASSERT_TRUE(NaRadek("P", "0001", 0));
    m_boxes.push(IDOK);
    f->miPrvotniDoklad()->trigger();
    EXPECT_EQ(m_boxes.texts().last(), l->Texty().Pokladna + QStringLiteral(" není k dispozici."));
}

TEST_F(JournalWindowTest, ASplitRowFollowsTheHighestRowOfItsLine) {
    // The orders have gaps on purpose: rows 0 and 2 make the new row 3, rows 0 and 5 make it 6.
    // Counting the rows would give 2 in both cases. The apostrophe in A'B would end a quoted text
    // in a query early, so the series has to get into the query properly.
    RadekDeniku("P", "0001", 0, 0, 1000);
    RadekDeniku("P", "0001", 0, 2, 100);
    RadekDeniku("A'B", "0001", 0, 0, 50, "311100", "604100", QDate(2024, 3, 15), "ID");
    RadekDeniku("A'B", "0001", 0, 5, 20, "311100", "604100", QDate(2024, 3, 15), "ID");
    TfmCDenik *f = Denik();
    ASSERT_NE(f, nullptr);
    const struct {
        const char *rada;
        int poradi;
        const char *agenda;
    } pripady[] = {{"P", 3, "P"}, {"A'B", 6, "ID"}};
    for (const auto &p : pripady) {
        // The journal stands on row 0, not on the highest one, so a number taken from the current
        // row would be 1 and fail.
        ASSERT_TRUE(NaRadek(p.rada, "0001", 0));
        f->Rozuctovani();
        ASSERT_EQ(c->taDenik->State(), dsInsert) << p.rada;
        EXPECT_EQ(D("Poradi")->AsInteger(), p.poradi) << p.rada;
        EXPECT_EQ(D("DoklRada")->AsString(), QString::fromUtf8(p.rada));
        EXPECT_EQ(D("DoklCislo")->AsString(), QStringLiteral("0001"));
        EXPECT_EQ(D("Doklad")->AsString(), QString::fromUtf8(p.rada) + QStringLiteral("0001"));
        EXPECT_EQ(D("Agenda")->AsString(), QLatin1String(p.agenda));
        EXPECT_EQ(D("KdyUcPripad")->AsDateTime().toDate(), QDate(2024, 3, 15));
        // Not while a row is unsaved.
        m_boxes.push(IDOK);
        // The row started above is still being inserted. The second split must be refused with a
        // message.
        f->Rozuctovani();
        EXPECT_EQ(m_boxes.texts().last(),
                  QStringLiteral("Záznam není uložen. Před rozúčtováním dokladu nejprve "
                                 "uložte změny v rozpracovaném záznamu."));
        // The row is dropped, so the highest order in the file is unchanged and the next case can
        // move in the journal.
        c->taDenik->Cancel();
    }
    // A query that fails refuses the split with its message and starts no row.
    ASSERT_TRUE(NaRadek("P", "0001", 0));
    const QString slozka = unit + QStringLiteral("/CDATA/S/");
    // Name filters of QDir ignore case unless told otherwise, so this finds the file however it is
    // spelled on disk, and the renaming below uses that spelling.
    const QStringList soubory = QDir(slozka).entryList({QStringLiteral("cdenik.db")}, QDir::Files);
    ASSERT_EQ(soubory.size(), 1);
    const QString soubor = slozka + soubory.first();
    // With the file out of the way, the query for the highest order has nothing to read and fails.
    ASSERT_TRUE(QFile::rename(soubor, soubor + QStringLiteral(".pryc")));
    m_boxes.push(IDOK);
    f->Rozuctovani();
    // The file is put back before the results are checked, because the window and the tear-down
    // still work with the journal.
    ASSERT_TRUE(QFile::rename(soubor + QStringLiteral(".pryc"), soubor));
    EXPECT_TRUE(
        m_boxes.texts().last().startsWith(QStringLiteral("Nelze zjistit pořadí rozúčtování dokladu")));
    // The refusal comes before the insert: the table is still browsing and there is no row to
    // cancel.
    EXPECT_EQ(c->taDenik->State(), dsBrowse);
}

TEST_F(JournalWindowTest, RowsAlternateGreyByDocumentOrByMainRow) {
    // Four rows in three documents: ID 0001 with a main row and a split row, ID 0002, and one row
    // without a number. They are enough to tell colouring by document from colouring by main row.
    RadekDeniku("ID", "0001", 0, 0, 10, "311100", "604100", QDate(2024, 3, 15), "ID");
    RadekDeniku("ID", "0001", 0, 1, 10, "311100", "604100", QDate(2024, 3, 15), "ID");
    RadekDeniku("ID", "0002", 0, 0, 10, "311100", "604100", QDate(2024, 3, 15), "ID");
    RowsC(QStringLiteral("CDENIK.DB"),
          {"DoklRada", "DoklCislo", "Klic", "Poradi", "KdyUcPripad", "Agenda", "Celkem"},
          {{"ID", "", "0", "0", "15.3.2024", "ID", "10"}});
    const QColor bila(Qt::white), seda(0xF0, 0xF0, 0xF0);
    // The rows as the grid paints them; the current one (*) in the selection's colours.
    const auto barvy = [&](TfmCDenik *f) {
        QStringList radky;
        TFDBGrid *grid = f->FDBGrid1();
        // A fixed size gives the grid room for the four rows and the sampled column, whatever size
        // the window opened with.
        grid->resize(600, 300);
        const QImage obraz = grid->viewport()->grab().toImage();
        // The colour is taken three pixels inside the column at index 2 and halfway down each row,
        // away from the cell's borders.
        const int x = grid->columnViewportPosition(2) + 3;
        for (int row = 0; row < grid->GridModel()->rowCount(); ++row) {
            const QColor barva =
                obraz.pixelColor(x, grid->rowViewportPosition(row) + grid->rowHeight(row) / 2);
            // The current row is marked by its position and not by its colour, which belongs to
            // the selection.
            radky << (row == grid->GridModel()->CurrentRow() ? QStringLiteral("*")
                      : barva == seda                        ? QStringLiteral("G")
                                                             : QStringLiteral("-"));
        }
        return radky.join(QString());
    };
    // Key order: the row without number, ID0001 rows 0 and 1, ID0002.
    for (const auto &[kind, ocekavane] :
         {std::pair{"P", QStringLiteral("-GG*")}, std::pair{"J", QStringLiteral("GG-*")}}) {
        // In double entry both rows of ID0001 are grey together and the row without number is
        // white: "-GG". In single entry the rows of order 0 are grey and the split row of order 1
        // is white: "GG-".
        typ = QString::fromLatin1(kind);
        TfmCDenik *f = Denik();
        ASSERT_NE(f, nullptr);
        f->twNavig()->setCurrentItem(f->NodeAt(0));
        // The last row, ID0002, becomes the current one, so the first three show their own
        // colours.
        c->taDenik->Last();
        EXPECT_EQ(barvy(f), ocekavane) << kind;
        // Never the row the grid highlights.
        QColor color = bila, font(Qt::black);
        // Row 1 is grey in both expected patterns when it is not highlighted. Asked about it as
        // highlighted, the window must not answer grey, or the selection would be painted over.
        f->CalcCellColor(f->FDBGrid1(), 1, true, color, font);
        EXPECT_NE(color, seda) << kind;
        Zavri(f);
    }
}

TEST_F(JournalWindowTest, TheBalanceBoxShowsBothAccountsAtTheRowsDate) {
    // One account has three digits and the other six, so the box has to pad the shorter number for
    // the amounts to start in one column.
    RowsC(QStringLiteral("CDENIK.DB"),
          {"DoklRada", "DoklCislo", "Klic", "Poradi", "Doklad", "KdyUcPripad", "Agenda", "UcetMD", "UcetD",
           "Celkem"},
          {{"ID", "0001", "0", "0", "ID0001", "15.3.2024", "ID", "311", "604100", "250"}});
    TfmCDenik *f = Denik();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(NaRadek("ID", "0001", 0));
    const TDateTime k = TDateTime::fromDate(QDate(2024, 3, 15));
    m_boxes.push(IDOK);
    f->miZustatek()->trigger();
    // The expected amounts come from the same balance function with the row's date. The test thus
    // checks the accounts, the date and the layout of the box, not the sums themselves.
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Zůstatek na účtech k %1:\r\n\r\n311    ... %2\r\n604100 ... %3")
                  .arg(D("KdyUcPripad")->AsString(), FormatCisloN(ZustatekUctu(QStringLiteral("311"), k), 9),
                       FormatCisloN(ZustatekUctu(QStringLiteral("604100"), k), 9)));
    EXPECT_EQ(m_boxes.shown().back().caption, l->Texty().Denik);
    // The chart holding an unsaved row: the error and no box.
    for (qint32 right : {12, 13, 14, 15, 16, 17})
        SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaUctovyRozvrh, true, right);
    // The chart is left in edit only while the command runs. It is cancelled before the check, so
    // that no unsaved row waits for the tear-down.
    l->taRozvrh->Edit();
    m_boxes.push(IDOK);
    f->miZustatek()->trigger();
    l->taRozvrh->Cancel();
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Operaci nelze provést, v účtovém rozvrhu je neuložený záznam. "
                             "Uložte nejprve rozpracovaný záznam v účtovém rozvrhu."));
}

TEST_F(JournalWindowTest, TheRememberedDateTheSelectedSeriesAndTemplates) {
    RadekDeniku("P", "0001", 0, 0, 1000);
    TfmCDenik *f = Denik();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(NaRadek("P", "0001", 0));
    // The split serves only to get a new row in which a date can be typed. The row is cancelled,
    // yet 5.3.2024 stays remembered.
    f->Rozuctovani();
    D("KdyUcPripad")->SetAsDateTime(TDateTime::fromDate(QDate(2024, 3, 5)));
    c->taDenik->Cancel();
    EXPECT_EQ(f->Datum().toDate(), QDate(2024, 3, 5));
    // A template sets neither the designation nor the date; the new row takes the remembered one.
    f->ApplyTemplateText(
        QStringLiteral("Doklad=Q0009\r\nDoklRada=Q\r\nDoklCislo=0009\r\nKdyUcPripad=1.1.2020\r\n"
                       "Text=Podle vzoru\r\nUcetMD=311100"));
    EXPECT_EQ(c->taDenik->State(), dsInsert);
    EXPECT_EQ(D("Text")->AsString(), QStringLiteral("Podle vzoru"));
    EXPECT_EQ(D("UcetMD")->AsString(), QStringLiteral("311100"));
    EXPECT_NE(D("Doklad")->AsString(), QStringLiteral("Q0009"));
    EXPECT_NE(D("DoklRada")->AsString(), QStringLiteral("Q"));
    EXPECT_NE(D("DoklCislo")->AsString(), QStringLiteral("0009"));
    // The template's 1.1.2020 is ignored, and the grid's default gives the new row the date typed
    // into the cancelled one.
    f->FDBGrid1()->DoDefaultDBValue(D("KdyUcPripad"));
    EXPECT_EQ(D("KdyUcPripad")->AsDateTime().toDate(), QDate(2024, 3, 5));
    c->taDenik->Cancel();

    // "Datum" is stored; "SelectedRada" beyond the tree selects the last node.
    const QString section = f->GetIniSection();
    f->SaveSettings();
    Zavri(f);
    {
        TExIniFile ini(FormsHost().UserIniFileName());
        EXPECT_EQ(ini.ReadDate(section, QStringLiteral("Datum"), TDateTime()).toDate(), QDate(2024, 3, 5));
        // An index far beyond the tree stands for settings saved when there were more series.
        // UpdateFile() puts it on disk before the window reads the file again.
        ini.WriteInteger(section, QStringLiteral("SelectedRada"), 999);
        ini.UpdateFile();
    }
    // Opened without Denik(), which would select node 0 and so cover the selection restored from
    // the settings.
    ZobrazFormular("TfmCDenik");
    f = fmCDenik();
    ASSERT_NE(f, nullptr);
    QTreeWidgetItem *last = f->NodeAt(0);
    // NodeAt() answers null behind the last node, which ends the walk.
    for (int i = 1; f->NodeAt(i); ++i)
        last = f->NodeAt(i);
    // With the root alone in the tree, the last node would be node 0 and the next check would
    // prove nothing about the restored index.
    EXPECT_NE(last, f->NodeAt(0));
    EXPECT_EQ(f->twNavig()->currentItem(), last);
    EXPECT_EQ(f->Datum().toDate(), QDate(2024, 3, 5));
}

TEST_F(JournalWindowTest, TheDatevExportGetsTheChosenFilesFolder) {
    auto exportDATEV = std::make_unique<ExportDATEVDeniku>();
    // The registry takes the object over, so a plain pointer is kept for reading the folders and
    // switching the failure.
    ExportDATEVDeniku *fake = exportDATEV.get();
    FormsProviders().ImportExport.Register(std::move(exportDATEV));
    TfmCDenik *f = Denik();
    ASSERT_NE(f, nullptr);
    const QString soubor = unit + QStringLiteral("/export/data.txt");
    QDir().mkpath(unit + QStringLiteral("/export"));
    QString filtr;
    // The file dialog is modal and holds up the command until it is closed, so it is answered from
    // this callback. It notes the filters, chooses the file and accepts; a dialog of another kind
    // is rejected.
    DialogDriver driver([&](QWidget &w) {
        auto *dialog = qobject_cast<QFileDialog *>(&w);
        if (!dialog)
            return int(QDialog::Rejected);
        filtr = dialog->nameFilters().join(u';');
        dialog->selectFile(soubor);
        return int(QDialog::Accepted);
    });
    f->miDATEV()->trigger();
    // The export is given the folder alone: the name data.txt serves only to choose it.
    EXPECT_EQ(fake->slozky, QStringList{unit + QStringLiteral("/export")});
    EXPECT_EQ(filtr, QStringLiteral("Datové soubory formátu DATEV (*)"));
    // The second run goes through the same dialog, but the export throws. The command has to catch
    // the exception and show its text in brackets within its own message.
    fake->selhat = true;
    m_boxes.push(IDOK);
    f->miDATEV()->trigger();
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Chyba při exportu do formátu DATEV (disk je plný)"));
    // The registry outlives the test, so the provider is taken out again.
    FormsProviders().ImportExport.Register(nullptr);
}

} // namespace
