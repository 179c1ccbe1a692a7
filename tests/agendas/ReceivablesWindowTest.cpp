// The receivables and payables window over the double-entry journal fixture: its layouts by the
// unit's kind, the row colours by payment state, the payments of a document from cash, bank and
// internal documents with the jump to the bank item, and the partner's accounts and related
// records as lookups, apostrophes included.

#include "PostingPageFixture.h"
#include "ZkusebniOkna.h"

#include "agendas/AgendasSetup.h"
#include "agendas/CFormulare.h"
#include "agendas/FormCBanka.h"
#include "agendas/FormCPZ.h"
#include "forms/RecordList.h"
#include "lib/FDBGrid.h"
#include "platform/sql/TQuery.h"
#include "platform/ui/DialogService.h"
#include "registers/AgendaServices.h"
#include "registers/LFormulare.h"
#include "tests/support/DialogDriver.h"

#include <QtGui/QAction>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTreeWidget>

namespace {

class TfmDenikPZ : public TfmAbsMdi {};

// What a record-list dialog showed: its caption and the rows' values as text.
struct Seznam {
    QString caption;
    QList<QStringList> radky;
};

} // namespace

class ReceivablesWindowTest : public PostingPageTest {
protected:
    void SetUp() override {
        PostingPageTest::SetUp();
        if (HasFatalFailure())
            return;
        for (qint32 entita : {1020, 1040, 1050})
            for (qint32 right : {12, 13, 14, 15, 16, 17})
                SystemApp().BoUser().SetRight(kFirmaSpolecne, entita, true, right);
        SystemApp().BoUser().SetPrihlasen(true);
        QFile::remove(FormsHost().UserIniFileName());
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "Nazev", "PristiCislo", "Mena"},
             {{"F", "PZ", "Pohledávky", "0010", "CZK"},
              {"FP", "PF", "Přijaté faktury", "0002", "CZK"},
              {"B", "B", "Banka", "0002", "CZK"}});
        l->taDoklRady->Refresh();
        RowsL("LADRESY.DB", {"Firma", "Nazev", "Misto", "BaUcet", "KodBanky", "SpecSym"},
              {{"ALFA", "Alfa s.r.o.", "Brno", "123-456", "0100", "1"},
               {"O'B", "O'Brien", "Praha", "999", "0300", ""}});
        RowsL("LADRUCT.DB", {"Firma", "BaUcet", "KodBanky", "SpecSym"},
              {{"ALFA", "777-888", "0800", "2"}, {"BETA", "555", "0600", ""}});
        l->taAdresy->Refresh();
        RowsC(QStringLiteral("CPZ.DB"),
              {"DoklSRada", "DoklSCislo", "DokladS", "Agenda", "TypDokladu", "SmerPlatby", "KdyVystaveno",
               "Text", "Firma", "Celkem", "CelkemVlastni", "Uhrazeno", "UhrazVlastni", "Mena", "Stornovano",
               "SouvisejiciDoklad"},
              {{"F", "0001", "F0001", "PZ", "F", "P", "1.3.2024", "Prodej", "ALFA", "1000", "1000", "0", "0",
                "CZK", "False", ""},
               {"F", "0002", "F0002", "PZ", "F", "P", "2.3.2024", "Storno", "ALFA", "500", "500", "0", "0",
                "CZK", "True", "F0001"},
               {"F", "0003", "F0003", "PZ", "F", "V", "3.3.2024", "Zaplaceno", "O'B", "300", "300", "300",
                "300", "CZK", "False", "F0001"},
               {"FP", "0001", "FP0001", "PF", "F", "V", "4.3.2024", "Faktura", "ALFA", "200", "200", "0", "0",
                "CZK", "False", "X'Y"}});
        c->taPZ->SetMasterFields(QString());
        c->taPZ->Refresh();
        TFormsHost &host = FormsHost();
        RegisterCPZForm(host);
        host.RegisterAgendaForm(QStringLiteral("TfmCDenik"),
                                [] { return static_cast<TfmAbs *>(CreateForm<TfmDenikPZ>()); });
        RegisterCBankaForm(host);
        RegisterAgendas();
    }
    void TearDown() override {
        std::vector<QPointer<TfmAbs>> forms;
        for (TfmAbs *form : FormsHost().OpenForms())
            forms.emplace_back(form);
        for (const QPointer<TfmAbs> &form : forms)
            if (form)
                form->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RegisterAgendyProvider(nullptr);
        PostingPageTest::TearDown();
    }

    TfmCPZ *Okno() {
        ShowCPZ();
        TfmCPZ *f = fmCPZ();
        if (f)
            f->twNavig()->setCurrentItem(f->NodeAt(0));
        return f;
    }
    void Ucetnictvi(const char *kind) {
        typ = QString::fromLatin1(kind);
        l->NactiTextyVarianty();
    }
    bool Najdi(const char *dokladS) {
        return c->taPZ->Locate(QStringLiteral("DokladS"), QString::fromUtf8(dokladS));
    }
    // Runs the command with every record-list dialog answered: the rows seen, and the row of
    // the chosen first column (none: Cancel).
    Seznam Vyber(const std::function<void()> &prikaz, const QString &vybrat = QString()) {
        Seznam s;
        DialogDriver driver([&](QWidget &w) {
            auto *list = qobject_cast<TfmRecordList *>(&w);
            if (!list)
                return int(mrCancel);
            s.caption = list->windowTitle();
            TQuery *q = list->Q();
            for (q->First(); !q->Eof(); q->Next()) {
                QStringList radek;
                for (int i = 0; i < q->FieldCount(); ++i)
                    radek << q->Fields()[i]->AsString();
                s.radky << radek;
            }
            if (vybrat.isEmpty())
                return int(mrCancel);
            for (q->First(); !q->Eof(); q->Next())
                for (int i = 0; i < q->FieldCount(); ++i)
                    if (q->Fields()[i]->AsString() == vybrat)
                        return int(mrOk);
            return int(mrCancel);
        });
        prikaz();
        return s;
    }
    static bool Videt(QWidget *w) { return w && w->isVisibleTo(w->window()); }
};

TEST_F(ReceivablesWindowTest, TheLayoutFollowsTheKindOfBooks) {
    const struct {
        const char *kind;
        bool podvojne, domacnost;
        const char *caption;
    } cases[] = {{"P", true, false, "Pohledávky a závazky"},
                 {"J", false, false, "Pohledávky a závazky"},
                 {"H", false, true, "Plánované příjmy a výdaje"}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.kind);
        Ucetnictvi(k.kind);
        TfmCPZ *f = Okno();
        ASSERT_NE(f, nullptr);
        auto w = [f](const char *name) { return f->findChild<QWidget *>(QLatin1String(name)); };
        EXPECT_EQ(f->BaseCaption(), QString::fromUtf8(k.caption));
        EXPECT_EQ(Videt(w("paPU")), k.podvojne);
        EXPECT_EQ(Videt(w("paJU")), !k.podvojne && !k.domacnost)
            << "shown, inside the household's hidden box";
        EXPECT_EQ(Videt(f->TabSet1()), k.podvojne);
        EXPECT_EQ(f->ZalozkaZauctovani() >= 0, k.podvojne);
        EXPECT_EQ(Videt(w("ScrollBox1")), !k.domacnost);
        EXPECT_EQ(Videt(w("ScrollBoxDU")), k.domacnost);
        EXPECT_EQ(Videt(w("fedParZnak")), k.podvojne);
        EXPECT_EQ(f->miSouvisejiciPZ()->isVisible(), !k.domacnost);
        EXPECT_EQ(f->miZauctovat()->isVisible(), k.podvojne);
        EXPECT_EQ(f->miOpenDenik()->isVisible(), k.podvojne);
        EXPECT_FALSE(f->miPrvotniDokladFaktura()->isVisible()) << "nothing to open in this program";
        EXPECT_EQ(w("fedSmerPlatby")->property("readOnly").toBool(), !k.podvojne);
        f->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ReceivablesWindowTest, RowsAreColouredByPaymentStateAndCancelledOnesStruckOut) {
    TfmCPZ *f = Okno();
    ASSERT_NE(f, nullptr);
    TFDBGrid *grid = f->FDBGrid1();
    ASSERT_TRUE(Najdi("FP0001")) << "the current row off the others";
    const struct {
        const char *dokladS;
        QColor barva;
        bool preskrtnuto;
    } cases[] = {{"F0001", Qt::white, false},
                 {"F0002", QColor(192, 192, 192), true},
                 {"F0003", QColor(192, 192, 192), false},
                 {"FP0001", QColor(240, 240, 240), false}};
    ASSERT_TRUE(Najdi("F0001"));
    for (int row = 0; row < 4; ++row) {
        const auto &k = cases[row];
        SCOPED_TRACE(k.dokladS);
        ASSERT_EQ(grid->GridModel()->index(row, 0).data().toString(), QString::fromUtf8(k.dokladS));
        if (row == grid->GridModel()->CurrentRow())
            continue;
        QColor color = Qt::white, font = Qt::black;
        f->CalcCellColor(grid, row, false, color, font);
        EXPECT_EQ(color, k.barva);
        QFont pismo;
        grid->OnCellFont(grid, row, pismo);
        EXPECT_EQ(pismo.strikeOut(), k.preskrtnuto);
        // The highlighted cell keeps the family's colours.
        QColor highlighted = Qt::white;
        f->CalcCellColor(grid, row, true, highlighted, font);
        EXPECT_EQ(highlighted, QColor(Qt::white));
    }
    // The state straight from the record, the current one included.
    ASSERT_TRUE(Najdi("FP0001"));
    const TStavRadkuPZ s = StavRadkuPZ(c->taPZ);
    EXPECT_TRUE(s.Faktura);
    EXPECT_FALSE(s.Vyrovnano);
    EXPECT_FALSE(s.Stornovano);
}

TEST_F(ReceivablesWindowTest, PaymentsOfADocumentComeFromCashBankAndInternalDocumentsByDate) {
    RowsC(QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo", "Doklad", "KdyUcPripad", "Castka", "DokladS"},
          {{"P", "0002", "P0002", "10.3.2024", "100", "F0001"},
           {"P", "0003", "P0003", "11.3.2024", "50", "F0003"}});
    RowsC(QStringLiteral("CBANKA.DB"), {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno"},
          {{"B", "0001", "B0001", "5.3.2024"}});
    RowsC(QStringLiteral("CBANKAP.DB"), {"DoklRada", "DoklCislo", "Klic", "Castka", "DokladS"},
          {{"B", "0001", "1", "70", "F0003"}, {"B", "0001", "2", "200", "F0001"}});
    RowsC(QStringLiteral("CINTDOKL.DB"),
          {"DoklRada", "DoklCislo", "Doklad", "KdyUcPripad", "Castka", "DokladS"},
          {{"ID", "0001", "ID0001", "20.3.2024", "300", "F0001"}});
    c->taBanka->Refresh();
    c->taBankaP->Refresh();
    TfmCPZ *f = Okno();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(Najdi("F0001"));
    Seznam s = Vyber([f] { f->miZobrazitPlatbyClick(); });
    EXPECT_EQ(s.caption, QStringLiteral("Úhrady"));
    QStringList doklady;
    for (const QStringList &r : s.radky)
        doklady << r.value(2);
    EXPECT_EQ(doklady, (QStringList{"B0001", "P0002", "ID0001"}));
    ASSERT_EQ(s.radky.size(), 3);
    EXPECT_DOUBLE_EQ(s.radky[0].value(1).replace(u',', u'.').toDouble(), 200);

    // "Otevřít záznam" on the bank row: the statement's window on the item paying F0001.
    Vyber([f] { f->miZobrazitPlatbyClick(); }, QStringLiteral("B0001"));
    TfmAbs *banka = OtevrenyFormular(QStringLiteral("TfmCBanka"));
    ASSERT_NE(banka, nullptr);
    EXPECT_EQ(c->taBanka->FieldByName(QStringLiteral("Doklad"))->AsString(), QStringLiteral("B0001"));
    EXPECT_EQ(c->taBankaP->FieldByName(QStringLiteral("Klic"))->AsInteger(), 2);
}

TEST_F(ReceivablesWindowTest, AccountsOfThePartnerOrOfTheUnitAndRelatedRecords) {
    TfmCPZ *f = Okno();
    ASSERT_NE(f, nullptr);
    auto *baUcet = f->findChild<QWidget *>(QStringLiteral("feBaUcet"));
    const auto f12 = [f, baUcet] {
        baUcet->setFocus();
        f->LookupOpenByKey();
    };
    // A payable of type "F" and a receivable credit note "D" pick from the partner's accounts:
    // the address book's and the further ones.
    const struct {
        const char *dokladS, *smer, *typ;
        bool partner;
    } cases[] = {{"FP0001", "V", "F", true}, {"F0001", "P", "D", true}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.dokladS);
        ASSERT_TRUE(Najdi(k.dokladS));
        c->taPZ->Edit();
        c->taPZ->FieldByName(QStringLiteral("SmerPlatby"))->SetAsString(QString::fromUtf8(k.smer));
        c->taPZ->FieldByName(QStringLiteral("TypDokladu"))->SetAsString(QString::fromUtf8(k.typ));
        Seznam s = Vyber(f12, QStringLiteral("777-888"));
        EXPECT_TRUE(s.caption.startsWith(QStringLiteral("Vyberte účet firmy ALFA ")))
            << s.caption.toStdString();
        QStringList ucty;
        for (const QStringList &r : s.radky)
            ucty << r.value(0);
        EXPECT_EQ(ucty, (QStringList{"123-456", "777-888"}));
        EXPECT_EQ(c->taPZ->FieldByName(QStringLiteral("BaUcet"))->AsString(), QStringLiteral("777-888"));
        EXPECT_EQ(c->taPZ->FieldByName(QStringLiteral("KodBanky"))->AsString(), QStringLiteral("0800"));
        EXPECT_EQ(c->taPZ->FieldByName(QStringLiteral("SpecSym"))->AsString(), QStringLiteral("2"));
        c->taPZ->Cancel();
    }
    // A partner code with an apostrophe is a value, never SQL text.
    ASSERT_TRUE(Najdi("F0003"));
    Seznam o = Vyber(f12);
    ASSERT_EQ(o.radky.size(), 1);
    EXPECT_EQ(o.radky[0].value(0), QStringLiteral("999"));
    if (c->taPZ->State() != dsBrowse)
        c->taPZ->Cancel();

    // Related records of F0001: the two that name it, never F0001 itself; of FP0001 ("X'Y"):
    // none, and no error.
    ASSERT_TRUE(Najdi("F0001"));
    Seznam r = Vyber([f] { f->miSouvisejiciPZClick(); }, QStringLiteral("F0003"));
    EXPECT_EQ(r.caption, QStringLiteral("Související pohledávky a závazky"));
    QStringList souvisejici;
    for (const QStringList &row : r.radky)
        souvisejici << row.value(0);
    EXPECT_EQ(souvisejici, (QStringList{"F0002", "F0003"}));
    EXPECT_EQ(c->taPZ->FieldByName(QStringLiteral("DokladS"))->AsString(), QStringLiteral("F0003"));
    ASSERT_TRUE(Najdi("FP0001"));
    EXPECT_TRUE(Vyber([f] { f->miSouvisejiciPZClick(); }).radky.isEmpty());
}
