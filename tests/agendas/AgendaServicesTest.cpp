// The services of module C's windows: the finder and the start-up restore of the real windows, the jump from
// a document to its journal rows, the balances, the state letter of a receivable, the internal document made
// in one go, the pairing mark and the renumbering of cash documents.

#include "registers/AgendaServices.h"
#include "AgendasFixture.h"

#include "accounting/AccountingProviders.h"
#include "accounting/AgendaWindows.h"
#include "agendas/AgendasSetup.h"
#include "agendas/CFormulare.h"
#include "agendas/FormCBanka.h"
#include "agendas/FormCDenik.h"
#include "agendas/FormCIntDokl.h"
#include "agendas/FormCPZ.h"
#include "agendas/FormCPokladna.h"
#include "agendas/FormCPrevPrik.h"
#include "agendas/FormCUzavOp.h"
#include "agendas/FormLUzavPruv.h"
#include "agendas/InterniDoklad.h"
#include "agendas/Preciselovani.h"
#include "agendas/PrecislovaniDokladu.h"
#include "agendas/Zustatky.h"
#include "forms/FormAbsDbNvg.h"
#include "forms/FormsHost.h"
#include "lib/AskValue.h"
#include "lib/IniFiles.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/MessageService.h"
#include "registers/RegisterServices.h"
#include "system/RightsCatalogue.h"
#include "tests/support/OtherStationEdit.h"
#include "tests/support/ScopedProvider.h"

#include <QtCore/QFile>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QTreeWidget>

// Module C's windows are the real ones.

namespace {

// These names serve twice in the restore test: as keys of the StartUp section and as class names
// that Otevreno counts. They have to match the Qt meta object's class name letter for letter. A
// window added here is expected open in each case of that test whose missing list does not name
// it.
const char *const kOkna[] = {"TfmCPokladna", "TfmCBanka", "TfmCPrevPrik", "TfmCPZ",
                             "TfmCIntDokl",  "TfmCDenik", "TfmCUzavOp"};

// Puts the real windows on top of the AgendasTest data. The host, the user's rights and the
// agendas' provider outlive a single test, so what SetUp registers there has to fit what TearDown
// takes away.
class AgendaServicesTest : public AgendasTest {
protected:
    void SetUp() override {
        AgendasTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function. Without this check the
        // windows would be registered over a unit that was not fully built.
        if (HasFatalFailure())
            return;
        // The host gets only a raw pointer to the area, so the area has to exist before
        // SetWorkspace and the pointer has to be withdrawn before the area is freed.
        area = std::make_unique<QMdiArea>();
        TFormsHost &host = FormsHost();
        host.SetWorkspace(area.get());
        RegisterCPokladnaForm(host);
        // The bank and the payment orders are registered with a bare factory here. The test that
        // walks through the registered classes calls the program's own registration functions for
        // them instead.
        host.RegisterAgendaForm(QStringLiteral("TfmCBanka"), [] { return CreateForm<TfmCBanka>(); });
        host.RegisterAgendaForm(QStringLiteral("TfmCPrevPrik"), [] { return CreateForm<TfmCPrevPrik>(); });
        RegisterCPZForm(host);
        // The journal, the internal documents and the closing operations are the real windows.
        RegisterCDenikForm(host);
        for (qint32 right : {12, 13, 14, 15, 16, 17})
            SystemApp().BoUser().SetRight(kFirmaSpolecne, 1070, true, right);
        // Rights are switched on one by one for each entity. A test of a refusal switches single
        // ones off again, as the pairing test does with RightEditAll and RightFull on the bank
        // statements.
        for (qint32 entita : {EntitaBankovniVypisy, EntitaInterniDoklady, EntitaUzaverkoveOperace})
            for (qint32 right : {12, 13, 14, 15})
                SystemApp().BoUser().SetRight(kFirmaSpolecne, entita, true, right);
        RegisterCIntDoklForm(host);
        RegisterCUzavOpForm(host);
        RegisterAgendas();
    }
    void TearDown() override {
        // The windows go first, while the workspace, the provider and the base class's data are
        // still there for their closing code. The area itself is freed only after TearDown,
        // together with the test object, so the host must have let go of it by then.
        ZavriOkna();
        FormsHost().SetWorkspace(nullptr);
        RegisterAgendyProvider(nullptr);
        AgendasTest::TearDown();
    }
    // Counts by the exact class name, unlike FindCForm, which takes any case. A form already being
    // destroyed may still be in the host's list and is left out, so a count right after a close is
    // correct.
    static int Otevreno(const char *className) {
        int n = 0;
        for (TfmAbs *form : FormsHost().OpenForms())
            if (QLatin1String(form->metaObject()->className()) == QLatin1String(className) &&
                !form->IsDestroying())
                ++n;
        return n;
    }
    // The field of every row in key order, or in the order of the date of the accounting event.
    QStringList Hodnoty(const char *file, const char *pole, bool podleData = false) {
        // Reads through a table object of its own, so neither the position nor the filter of the
        // module's tables affects the result. The first letter of the file name chooses the
        // directory: LDOKLADY.DB is looked for in /LDATA/S, CPOKL.DB in /CDATA/S.
        TTable t;
        t.SetDatabaseName(unit + (QByteArray(file).startsWith('L') ? QStringLiteral("/LDATA/S")
                                                                   : QStringLiteral("/CDATA/S")));
        t.SetTableName(QString::fromUtf8(file));
        t.Open();
        std::vector<std::pair<double, QString>> radky;
        // Without podleData each row gets the sort value 0 and KdyUcPripad is not read, so tables
        // lacking that field can be listed too.
        for (t.First(); !t.Eof(); t.Next())
            radky.emplace_back(podleData ? double(t.FieldByName(QStringLiteral("KdyUcPripad"))->AsDateTime())
                                         : 0,
                               t.FieldByName(QString::fromUtf8(pole))->AsString());
        // The sort has to be stable: with equal values, and so whenever podleData is false, the
        // rows stay in key order. For the cash documents of RenumberingTest the key order is
        // P0001, P0002, P0003, P0007, while the date order is P0001, P0003, P0002, P0007.
        std::stable_sort(radky.begin(), radky.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        QStringList out;
        for (const auto &r : radky)
            out << r.second;
        return out;
    }

    std::unique_ptr<QMdiArea> area;
};

TEST_F(AgendaServicesTest, TheFinderKnowsTheReceivablesAndTheJournalAndHandsTheRestToModuleL) {
    // Both flags start with the value opposite to the one expected, so the checks fail if the
    // finder leaves them untouched.
    bool already = true, known = false;
    EXPECT_EQ(FindCForm(QStringLiteral("tfmcdenik"), already, false, known), nullptr);
    EXPECT_TRUE(known);
    EXPECT_FALSE(already);
    EXPECT_EQ(Otevreno("TfmCDenik"), 0) << "without open nothing is opened";
    EXPECT_NE(FindCForm(QStringLiteral("TFMCDENIK"), already, true, known), nullptr);
    EXPECT_FALSE(already);
    // The journal is open by now, yet a lookup without open still leaves already false. The flag
    // turns true only when opening is asked for a window that is there, as in the next call. A
    // caller that only looks has to go by the returned pointer.
    TfmAbs *denik = FindCForm(QStringLiteral("tfmcdenik"), already, false, known);
    ASSERT_NE(denik, nullptr);
    EXPECT_STREQ(denik->metaObject()->className(), "TfmCDenik");
    EXPECT_FALSE(already);
    EXPECT_NE(FindCForm(QStringLiteral("TfmCDenik"), already, true, known), nullptr);
    EXPECT_TRUE(already);
    EXPECT_EQ(Otevreno("TfmCDenik"), 1);
    // Module L's classes, and the cash desk, which only module L's finder chain could know.
    EXPECT_EQ(FindCForm(QStringLiteral("TfmLDruhy"), already, false, known), nullptr);
    EXPECT_TRUE(known);
    // A null pointer alone does not say why nothing was found. TfmLDruhy gives null with known
    // true, so it is a class the finder knows but has not open. The cash desk gives known false
    // although the host has it registered.
    FindCForm(QStringLiteral("TfmCPokladna"), already, false, known);
    EXPECT_FALSE(known);
    // The registers' provider: a window shown is true, as the registers' opener of a document
    // relies on, whether it was open before or not.
    EXPECT_TRUE(AgendyProvider().Dostupny());
    EXPECT_TRUE(AgendyProvider().ShowCPokladna());
    EXPECT_TRUE(AgendyProvider().ShowCPokladna());
    EXPECT_EQ(Otevreno("TfmCPokladna"), 1);
    EXPECT_FALSE(ShowCBanka()) << "the opener itself answers whether it was open";
    EXPECT_TRUE(ShowCBanka());
    // The data-closing wizard: made, then brought forward.
    EXPECT_FALSE(AgendyProvider().ZobrazLUzavPruv());
    EXPECT_TRUE(AgendyProvider().ZobrazLUzavPruv());
    EXPECT_EQ(Otevreno("TfmLUzavPruv"), 1);
}

// Every window class that the agendas register opens under its name for a unit of some kind, so
// that the menus and the restore of the last run find it again by that name.
TEST_F(AgendaServicesTest, EveryRegisteredAgendaWindowClassOpensUnderItsName) {
    TFormsHost &host = FormsHost();
    // The program's own registrations, also of the windows the fixture made by hand.
    RegisterCBankaForm(host);
    RegisterCPrevPrikForm(host);
    RegisterLUzavPruvForm(host);
    for (qint32 entita : {EntitaBankovniVypisy, EntitaPrikazyKUhrade, EntitaUzaverkaDat})
        for (qint32 right : {RightRead, RightInsert, RightEditOwn, RightEditAll, RightFull, RightPouzit})
            SystemApp().BoUser().SetRight(kFirmaSpolecne, entita, true, right);
    // Which messages appear while the windows are tried under several kinds is not fixed, so they
    // are collected instead of being answered from the m_boxes queue. The texts are printed only
    // if a class opened under no kind.
    QStringList boxes;
    MessageService::Handler previous = MessageService::setHandler([&](const MessageRequest &r) {
        boxes << r.text;
        return IDOK;
    });
    // A window that asks something in a dialog while opening gets Cancel at once, otherwise the
    // test would wait for a user.
    DialogService::setHandler([](QWidget &) { return mrCancel; });
    const QStringList classes = host.AgendaFormClasses();
    // The loop below runs over whatever the host returns and would pass on an empty list. These
    // eight names make sure that the known windows are in it.
    for (const char *okno : {"TfmCPokladna", "TfmCBanka", "TfmCPrevPrik", "TfmCPZ", "TfmCIntDokl",
                             "TfmCDenik", "TfmCUzavOp", "TfmLUzavPruv"})
        EXPECT_TRUE(classes.contains(QLatin1String(okno))) << okno;
    for (const QString &className : classes) {
        SCOPED_TRACE(className.toStdString());
        bool opened = false;
        // One kind that opens the window is enough, and the first success ends the search. known
        // has to be true for each kind tried, even where the unit's kind refuses the window.
        for (const char *kind : {"J", "P", "H"}) {
            typ = QString::fromLatin1(kind);
            l->NactiTextyVarianty();
            bool known = false;
            host.FindAgendaForm(className, true, nullptr, &known);
            EXPECT_TRUE(known);
            // A window may refuse the unit and close itself while opening, and its deferred
            // deletion waits for an event loop that does not run here. The deletions are carried
            // out now, and the second lookup, without open, decides whether the window really
            // stayed.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            bool alreadyOpen = false;
            if (TfmAbs *form = host.FindAgendaForm(className, false, &alreadyOpen)) {
                EXPECT_TRUE(alreadyOpen);
                EXPECT_EQ(QLatin1String(form->metaObject()->className()), className);
                opened = true;
                break;
            }
        }
        EXPECT_TRUE(opened) << "boxes: " << boxes.join(u'|').toStdString();
        // The next class starts with no window left over from this one, otherwise a lookup could
        // meet a window opened under another kind.
        ZavriOkna();
    }
    DialogService::setHandler({});
    // The message handler found at the start is put back, since it is the one that serves m_boxes.
    // The dialog handler is simply cleared.
    MessageService::setHandler(std::move(previous));
}

TEST_F(AgendaServicesTest, TheStartUpRestoresTheListedWindowsThatTheUnitsKindHas) {
    const QString file = unit + QStringLiteral("/user.ini");
    {
        // The inner block ends the writing object before the cases read the file through objects
        // of their own. UpdateFile puts the values on disk, so the restore reads what a previous
        // run would have left there.
        TExIniFile ini(file);
        for (const char *okno : kOkna)
            ini.WriteBool(QStringLiteral("StartUp"), QLatin1String(okno), true);
        ini.UpdateFile();
    }
    // The ini file lists all seven windows in each case, so only the unit's kind and its open
    // state decide. Kind H lacks the internal documents and the closing operations, P lacks only
    // the closing operations, J has them all, and a closed unit gets none.
    const struct {
        const char *kind;
        bool open;
        std::vector<const char *> missing;
    } cases[] = {
        {"H", true, {"TfmCIntDokl", "TfmCUzavOp"}},
        {"J", true, {}},
        {"P", true, {"TfmCUzavOp"}},
        {"P",
         false,
         {"TfmCPokladna", "TfmCBanka", "TfmCPrevPrik", "TfmCPZ", "TfmCIntDokl", "TfmCDenik", "TfmCUzavOp"}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.kind) + (k.open ? " open" : " closed"));
        typ = QString::fromLatin1(k.kind);
        unitOpen = k.open;
        TExIniFile ini(file);
        AgendyProvider().ObnovCFormulare(ini);
        for (const char *okno : kOkna) {
            // The names are compared as text. Comparing the const char pointers would compare
            // addresses, and equal literals need not share one.
            const bool missing = std::find_if(k.missing.begin(), k.missing.end(), [okno](const char *m) {
                                     return QLatin1String(m) == QLatin1String(okno);
                                 }) != k.missing.end();
            EXPECT_EQ(Otevreno(okno), missing ? 0 : 1) << okno;
        }
        // The closed state belongs to the restore only. Closing the windows, the next case and
        // TearDown work with an open unit again.
        unitOpen = true;
        ZavriOkna();
    }
}

TEST_F(AgendaServicesTest, TheJumpToTheJournalFindsTheRowsOrSaysWhyNot) {
    RadekDeniku("P", "0001", 0, 0, 100);
    RadekDeniku("P", "0002", 0, 0, 200);
    // The first argument is the agenda's name and comes back as the caption of the message box,
    // the series and number name the document, and the last is the item key, 0 for a document
    // posted as a whole.
    ShowCDenikDoklad(QStringLiteral("Pokladna"), QStringLiteral("P"), QStringLiteral("0002"), 0);
    bool already = false, known = false;
    auto *denik = qobject_cast<TfmAbsDbNvg *>(FindCForm(QStringLiteral("TfmCDenik"), already, false, known));
    ASSERT_TRUE(denik);
    EXPECT_EQ(denik->twNavig()->currentItem(), denik->NodeAt(0)) << "every series shown";
    // The jump moves the module's shared taDenik, which the window shows, so its current record
    // tells where the jump landed.
    EXPECT_EQ(c->taDenik->FieldByName(QStringLiteral("DoklCislo"))->AsString(), QStringLiteral("0002"));
    // Hidden by the journal's filter.
    c->taDenik->SetFilter(QStringLiteral("DoklCislo = '0001'"));
    c->taDenik->SetFiltered(true);
    // The answer has to be queued before the call that shows the box, because the call returns
    // only after the box is answered. The row of P0002 exists but the filter lets through only
    // 0001, so the message has to speak of the filter and not of a missing row.
    m_boxes.push(IDOK);
    ShowCDenikDoklad(QStringLiteral("Pokladna"), QStringLiteral("P"), QStringLiteral("0002"), 0);
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("V deníku při aktuálním nastavení filtru není viditelný "
                                                     "odpovídající záznam zaúčtování dokladu P0002"));
    EXPECT_EQ(m_boxes.shown().back().caption, QStringLiteral("Pokladna"));
    // With the filter off, nothing but absence can explain that P0009 is not found, and the second
    // message is due.
    c->taDenik->SetFiltered(false);
    m_boxes.push(IDOK);
    ShowCDenikDoklad(QStringLiteral("Pokladna"), QStringLiteral("P"), QStringLiteral("0009"), 0);
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("V deníku není odpovídající záznam zaúčtování dokladu P0009, "
                             "nebo je v deníku rozpracovaný a neuložený záznam."));
}

TEST_F(AgendaServicesTest, BalancesSumWhatLiesUpToTheDate) {
    RowsC(QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo", "KdyUcPripad", "SmerPlatby", "Castka"},
          {{"P", "0001", "1.3.2024", "P", "1000"},
           {"P", "0002", "5.3.2024", "V", "300"},
           {"P", "0003", "10.3.2024", "P", "50"},
           {"P'1", "0001", "1.3.2024", "P", "7"}});
    // Receipts add and payments subtract: 1000 - 300 = 700. The document of 5 March counts, so the
    // date itself is included, while the 50 of 10 March is left out.
    EXPECT_DOUBLE_EQ(ZustatekPokladny(QStringLiteral("P"), TDateTime::fromDate(QDate(2024, 3, 5))), 700);
    // A date before the first document gives zero, not an error.
    EXPECT_DOUBLE_EQ(ZustatekPokladny(QStringLiteral("P"), TDateTime::fromDate(QDate(2024, 2, 28))), 0);
    // The series is matched as a whole: P'1 gives only its own 7, and that 7 is not in the balance
    // of P either. The apostrophe has to reach the query as part of the value.
    EXPECT_DOUBLE_EQ(ZustatekPokladny(QStringLiteral("P'1"), TDateTime::fromDate(QDate(2024, 3, 31))), 7);
    RowsC(QStringLiteral("CBANKA.DB"),
          {"DoklRada", "DoklCislo", "KdyVystaveno", "CelkemKredit", "CelkemDebet"},
          {{"B", "0001", "1.3.2024", "500", "120"}, {"B", "0002", "20.3.2024", "80", "0"}});
    // A statement counts with its credit total less its debit total: 500 - 120 = 380. By 31 March
    // the second one adds 80, which makes 460.
    EXPECT_DOUBLE_EQ(ZustatekBanky(QStringLiteral("B"), TDateTime::fromDate(QDate(2024, 3, 10))), 380);
    EXPECT_DOUBLE_EQ(ZustatekBanky(QStringLiteral("B"), TDateTime::fromDate(QDate(2024, 3, 31))), 460);
    // The chart of accounts has to hold the accounts with their TypUctu, because the type decides
    // which side of the journal raises the balance.
    RowsL("LROZVRH.DB", {"Ucet", "Nazev", "TypUctu"},
          {{"221", "Banka", "A"}, {"321", "Dodavatelé", "P"}, {"22'1", "Apostrof", "A"}});
    RadekDeniku("ID", "0001", 0, 0, 500, "221", "321");
    RadekDeniku("ID", "0002", 0, 0, 200, "321", "221");
    RadekDeniku("ID", "0003", 0, 0, 400, "221", "604100");
    RadekDeniku("ID", "0004", 0, 0, 200, "604100", "221");
    RadekDeniku("ID", "0005", 0, 0, 1000, "221", "604100", QDate(2024, 4, 1)); // after the date
    const TDateTime den = TDateTime::fromDate(QDate(2024, 3, 31));
    // Type P grows on the second account of a row and falls on the first: 500 - 200 = 300.
    EXPECT_DOUBLE_EQ(ZustatekUctu(QStringLiteral("321"), den), 300);
    // Type A goes the other way: 500 - 200 + 400 - 200 = 500. The 1000 of 1 April lies after the
    // date and is left out.
    EXPECT_DOUBLE_EQ(ZustatekUctu(QStringLiteral("221"), den), 500);
    RadekDeniku("ID", "0006", 0, 0, 33, "22'1", "604100");
    EXPECT_DOUBLE_EQ(ZustatekUctu(QStringLiteral("22'1"), den), 33) << "a quote is a value, not SQL";
}

TEST_F(AgendaServicesTest, TheStateLetterOfAReceivable) {
    // An amount of 0.004 counts as zero, whether paid or left: the first case is N although
    // something was paid, the third U although something remains. With vyrizeno set, U is returned
    // even with 50 left. Otherwise the sign of the remainder chooses between C and V, and type D
    // turns the choice round: 10 left is V for D and C for F.
    const struct {
        double uhrazeno;
        bool vyrizeno;
        double zbyva;
        const char *typ, *kod;
    } cases[] = {
        {0.004, false, 100, "F", "N"}, {100, true, 50, "F", "U"}, {100, false, 0.004, "F", "U"},
        {10, false, -10, "D", "C"},    {10, false, 10, "D", "V"}, {10, false, 10, "F", "C"},
        {10, false, -10, "F", "V"},
    };
    // The function takes its arguments in another order than the table lists them: type, vyrizeno,
    // remainder and then the paid amount. The two doubles are easily swapped without a compiler
    // error.
    for (const auto &k : cases)
        EXPECT_EQ(KodPolozkyPrehledu(QString::fromLatin1(k.typ), k.vyrizeno, k.zbyva, k.uhrazeno),
                  QString::fromLatin1(k.kod))
            << k.uhrazeno << " " << k.vyrizeno << " " << k.zbyva << " " << k.typ;
}

// The series ID says its next number is 0003, while the documents 0003 and 0004 already exist. A
// new document must therefore step over both and take 0005.
class InterniDokladTest : public AgendaServicesTest {
protected:
    void SetUp() override {
        AgendaServicesTest::SetUp();
        if (HasFatalFailure())
            return;
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QStringLiteral("LDOKLADY.DB"));
        t.Open();
        // Locate has to succeed before Edit, otherwise the number would be written into whatever
        // series the table happens to stand on.
        ASSERT_TRUE(t.Locate(QStringLiteral("Rada"), QStringLiteral("ID")));
        t.Edit();
        t.FieldByName(QStringLiteral("PristiCislo"))->SetAsString(QStringLiteral("0003"));
        t.Post();
        // The number was changed through another table object. The module's own taDoklRady could
        // still hold the old record, so it is read again.
        l->taDoklRady->Refresh();
        RowsC(QStringLiteral("CINTDOKL.DB"), {"DoklRada", "DoklCislo", "Doklad"},
              {{"ID", "0003", "ID0003"}, {"ID", "0004", "ID0004"}});
    }
    // A complete and valid input. The failure test spoils one field of a copy at a time, so a
    // refusal can come only from that field.
    static TInterniDoklad Zapocet() {
        TInterniDoklad d;
        d.Rada = QStringLiteral("ID");
        d.DoklSRada = QStringLiteral("FV");
        d.DoklSCislo = QStringLiteral("0042");
        d.TypDokladuS = QStringLiteral("F");
        d.Zauctovat = true;
        d.Text = QStringLiteral("Zúčtování zálohy");
        d.Castka = 250;
        d.UcetMD = QStringLiteral("311100");
        d.UcetD = QStringLiteral("604100");
        d.SmerPlatby = QStringLiteral("P");
        d.ParZnak = QStringLiteral("Z7");
        d.Datum = TDateTime::fromDate(QDate(2024, 3, 20));
        return d;
    }
};

TEST_F(InterniDokladTest, TheDocumentTakesTheNextFreeNumberAndIsPostedInOneGo) {
    // The text serves both outcomes: the designation of the new document on success, the reason on
    // failure. Only the return value tells which one it is.
    QString text;
    ASSERT_TRUE(VytvorInterniDoklad(Zapocet(), text)) << text.toStdString();
    EXPECT_EQ(text, QStringLiteral("ID0005"));
    // The series ends one past the number used. It moves from 0003 to 0006 in a single run,
    // because the two taken numbers are skipped.
    EXPECT_EQ(PristiCislo(QStringLiteral("ID")), QStringLiteral("0006"));
    const auto doklad = [this](const char *pole) {
        return Hodnota(QStringLiteral("/CDATA/S"), "CINTDOKL.DB", QStringLiteral("Doklad"),
                       QStringLiteral("ID0005"), pole)
            .toString();
    };
    EXPECT_EQ(doklad("Uctovano"), QStringLiteral("A"));
    EXPECT_EQ(doklad("ZpusobUctovani"), QStringLiteral("A"));
    EXPECT_EQ(doklad("DokladS"), QStringLiteral("FV0042"));
    EXPECT_EQ(doklad("ParZnak"), QStringLiteral("Z7"));
    const std::vector<Radek> rows = Radky(QStringLiteral("0005"));
    ASSERT_EQ(rows.size(), 1u);
    // The whole document becomes one journal row: 250 from 311100 to 604100, with the text of the
    // input.
    EXPECT_EQ(rows[0], (Radek{0, QStringLiteral("311100"), QStringLiteral("604100"), 250,
                              QStringLiteral("Zúčtování zálohy")}));
    OverSoucty();
}

TEST_F(InterniDokladTest, AFailureWritesNothingAndUsesUpNoNumber) {
    QString text;
    TInterniDoklad bezRady = Zapocet();
    // No series XX exists, so the run has neither a number to take nor a place to post.
    bezRady.Rada = QStringLiteral("XX");
    EXPECT_FALSE(VytvorInterniDoklad(bezRady, text));
    EXPECT_EQ(text, QStringLiteral("Nezadané dokladová řada pro zaúčtování"));
    TInterniDoklad bezUctu = Zapocet();
    // Here the series is good and only the account is unknown. The checks that follow look at the
    // document, the number and the journal separately, since a partial write could leave a trace
    // in one of them alone.
    bezUctu.UcetD = QStringLiteral("999999");
    EXPECT_FALSE(VytvorInterniDoklad(bezUctu, text));
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(Hodnota(QStringLiteral("/CDATA/S"), "CINTDOKL.DB", QStringLiteral("Doklad"),
                      QStringLiteral("ID0005"), "Doklad"),
              QVariant(QStringLiteral("<none>")));
    EXPECT_EQ(PristiCislo(QStringLiteral("ID")), QStringLiteral("0003"));
    EXPECT_TRUE(Radky().empty());
    // The series held by another station.
    OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                            unit + QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
                            QStringLiteral("Rada"), QStringLiteral("ID"));
    // If the other station did not hold the series, the call below would succeed and the test
    // would say nothing about a held one.
    ASSERT_TRUE(holder.Held());
    EXPECT_FALSE(VytvorInterniDoklad(Zapocet(), text));
    EXPECT_TRUE(text.contains(QStringLiteral("petr"))) << text.toStdString();
    // The series is let go before its number is read, so the check sees the stored record as this
    // station finds it after the failed attempt.
    EXPECT_EQ(holder.Release(), 0);
    EXPECT_EQ(PristiCislo(QStringLiteral("ID")), QStringLiteral("0003"));
    EXPECT_TRUE(Radky().empty());
    EXPECT_EQ(Hodnoty("CINTDOKL.DB", "Doklad"), (QStringList{"ID0003", "ID0004"}));
    OverSoucty();
}

TEST_F(AgendaServicesTest, ThePairingMarkGoesOnTheDocumentAndItsRowsOrNowhere) {
    RowsC(QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo", "Doklad"}, {{"P", "0001", "P0001"}});
    RowsC(QStringLiteral("CBANKAP.DB"), {"DoklRada", "DoklCislo", "Klic"},
          {{"B", "0001", "7"}, {"B", "0001", "8"}});
    // The mark is given by designation only, so the series has to be recognised from it, and the
    // series record tells the agenda. B therefore needs an entry with its agenda before B0001 can
    // be found.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"), {"Rada", "Agenda"}, {{"B", "B"}});
    // A designation of no series does nothing.
    NastavParZnak(QStringLiteral("B"), QStringLiteral("X0001"), 7, QStringLiteral("Q1"));
    EXPECT_EQ(Hodnoty("CBANKAP.DB", "ParZnak"), (QStringList{"", ""}));
    RadekDeniku("P", "0001", 0, 0, 100);
    RadekDeniku("P", "0001", 0, 1, 50);
    RadekDeniku("B", "0001", 7, 0, 70, "221100", "311100");
    RadekDeniku("B", "0001", 8, 0, 80, "221100", "311100");
    // With key 0 the mark goes to the cash document and to both of its journal rows. The
    // apostrophe has to be stored as it stands.
    NastavParZnak(QStringLiteral("P"), QStringLiteral("P0001"), 0, QStringLiteral("A'B"));
    EXPECT_EQ(Hodnoty("CPOKL.DB", "ParZnak"), QStringList{QStringLiteral("A'B")});
    // A bank document is marked by item. Key 7 changes the item with Klic 7 and the journal row
    // with the same key, and item 8 stays without a mark though it belongs to the same B0001.
    NastavParZnak(QStringLiteral("B"), QStringLiteral("B0001"), 7, QStringLiteral("Q1"));
    EXPECT_EQ(Hodnoty("CBANKAP.DB", "ParZnak"), (QStringList{"Q1", ""}));
    // In key order the journal lists the two bank rows, keys 7 and 8, before the two rows of
    // P0001.
    EXPECT_EQ(Hodnoty("CDENIK.DB", "ParZnak"), (QStringList{"Q1", "", "A'B", "A'B"}));
    // A journal row held elsewhere: neither table changes, and the holder is named.
    OtherStationEdit holder(QStringLiteral("jana"), Root(QStringLiteral("pri2")),
                            unit + QStringLiteral("/CDATA/S"), QStringLiteral("CDENIK.DB"),
                            QStringLiteral("Doklad"), QStringLiteral("P0001"));
    ASSERT_TRUE(holder.Held());
    m_boxes.push(IDOK);
    // The cash document itself is free and only its journal row is held. Writing the document
    // first and stopping at the journal would leave two different marks, so CPOKL.DB must keep the
    // old one as well.
    NastavParZnak(QStringLiteral("P"), QStringLiteral("P0001"), 0, QStringLiteral("NOVY"));
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Párový znak nelze nastavit, záznam agendy Pokladna je blokován "
                             "uživatelem jana. Nastavte párový znak ručně."));
    EXPECT_EQ(holder.Release(), 0);
    EXPECT_EQ(Hodnoty("CPOKL.DB", "ParZnak"), QStringList{QStringLiteral("A'B")});
    EXPECT_EQ(Hodnoty("CDENIK.DB", "ParZnak"), (QStringList{"Q1", "", "A'B", "A'B"}));
    // A user who may change his own statements only sets no mark on an item nobody is known to
    // have written: the box names the right, nothing changes.
    for (qint32 right : {RightEditAll, RightFull})
        SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaBankovniVypisy, false, right);
    m_boxes.push(IDOK);
    NastavParZnak(QStringLiteral("B"), QStringLiteral("B0001"), 8, QStringLiteral("Q2"));
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Nemáte přístupové oprávnění\n'zápis a změna všech' pro Bankovní výpisy."));
    EXPECT_EQ(Hodnoty("CBANKAP.DB", "ParZnak"), (QStringList{"Q1", ""}));
    EXPECT_EQ(Hodnoty("CDENIK.DB", "ParZnak"), (QStringList{"Q1", "", "A'B", "A'B"}));
}

// The dates run against the numbers: 0003 is of 2 March and 0002 of 4 March. Renumbering by date
// from 0002 has to swap these two, which cannot be done record by record without meeting a number
// still in use. That is why temporary numbers come into play, marked with §.
class RenumberingTest : public AgendaServicesTest {
protected:
    void SetUp() override {
        AgendaServicesTest::SetUp();
        if (HasFatalFailure())
            return;
        RowsC(QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo", "Doklad", "KdyUcPripad"},
              {{"P", "0001", "P0001", "1.3.2024"},
               {"P", "0003", "P0003", "2.3.2024"},
               {"P", "0002", "P0002", "4.3.2024"},
               {"P", "0007", "P0007", "6.3.2024"}});
        // Each item carries its own text, so a test can follow it to the document it belongs to
        // after the numbers have been swapped.
        RowsC(QStringLiteral("CPOKLSD.DB"), {"DoklRada", "DoklCislo", "Klic", "Text"},
              {{"P", "0003", "1", "třetí"}, {"P", "0002", "1", "druhý"}});
        for (const char *cislo : {"0001", "0003", "0002", "0007"})
            RadekDeniku("P", cislo, 0, 0, 10);
        c->taPokladnaSD->Open();
    }
    // The run with both confirmations and no protocol shown.
    QStringList Spust(const char *cislo, QDate od) {
        // The answers are used up in this order: the two confirmations first, then No to showing
        // the protocol.
        m_boxes.push(IDYES);
        m_boxes.push(IDYES);
        m_boxes.push(IDNO);
        return RenumberCPokladna(QStringLiteral("P"), QString::fromLatin1(cislo), TDateTime::fromDate(od));
    }
    // The agenda windows as the rule sees them: none open, the closes of the data windows counted.
    class TOkna : public TOknaAgendProvider {
    public:
        // The tests read the counter through a raw pointer kept when the object is handed over to
        // the provider slot.
        int zavreno = 0;
        bool Otevreno(const QString &) override { return false; }
        void Zaostri(const QString &, TField *, bool) override {}
        QString VybranyKod(const QString &) override { return {}; }
        void PoUlozeniPokladny() override {}
        TDataSet *RadyDokladuPZ() override { return nullptr; }
        void ZavriDatovaOkna() override { ++zavreno; }
    };
    // Compares the designations in date order, by default the untouched ones, and makes sure that
    // no number beginning with § is left in the documents, the items or the journal.
    void Beze(const QStringList &doklady = {"P0001", "P0003", "P0002", "P0007"}) {
        EXPECT_EQ(Hodnoty("CPOKL.DB", "Doklad", true), doklady);
        for (const char *file : {"CPOKL.DB", "CPOKLSD.DB", "CDENIK.DB"})
            for (const QString &cislo : Hodnoty(file, "DoklCislo"))
                EXPECT_FALSE(cislo.startsWith(u'§')) << file;
    }
};

TEST_F(RenumberingTest, DocumentsTakeConsecutiveNumbersWithTheirItemsAndRows) {
    // From 2 March on the documents take the numbers by date: 0003 becomes 0002, 0002 becomes 0003
    // and 0007 becomes 0004. P0001 of 1 March lies before the date and is not touched.
    const QStringList protokol = Spust("0002", QDate(2024, 3, 2));
    ASSERT_FALSE(protokol.isEmpty());
    // The P in the filter keeps out the explaining line of the protocol, which also contains an
    // arrow.
    EXPECT_EQ(protokol.filter(QStringLiteral(" -> P")),
              (QStringList{"P0003 -> P0002", "P0002 -> P0003", "P0007 -> P0004"}));
    EXPECT_EQ(protokol.last(),
              QStringLiteral("Přečíslování dokončeno. Označení dokladu změněno u 3 záznamů."));
    Beze({"P0001", "P0002", "P0003", "P0004"});
    EXPECT_EQ(Hodnoty("CPOKL.DB", "DoklCislo", true), (QStringList{"0001", "0002", "0003", "0004"}));
    // The item is looked up by its text, because its number is what changes. It belonged to 0003
    // and has to be under 0002 now.
    EXPECT_EQ(Hodnota(QStringLiteral("/CDATA/S"), "CPOKLSD.DB", QStringLiteral("Text"),
                      QStringLiteral("třetí"), "DoklCislo"),
              QVariant(QStringLiteral("0002")));
    EXPECT_EQ(Hodnota(QStringLiteral("/CDATA/S"), "CDENIK.DB", QStringLiteral("DoklCislo"),
                      QStringLiteral("0004"), "Doklad"),
              QVariant(QStringLiteral("P0004")));
    // RecordCount needs an open table, so the count of 4 also shows that the run gave the module
    // its table back.
    EXPECT_EQ(c->taPokladna->RecordCount(), 4) << "the module's table is open again";
    // A document at its number keeps it and uses it up; nothing after the date: nothing to do.
    RowsC(QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo", "Doklad", "KdyUcPripad"},
          {{"P", "0009", "P0009", "8.3.2024"}});
    // From 6 March there are P0004, renumbered above, and P0009. The first already has the start
    // number 0004, so it gets no line in the protocol, but the next document receives 0005.
    EXPECT_EQ(Spust("0004", QDate(2024, 3, 6)).filter(QStringLiteral(" -> P")),
              QStringList{"P0009 -> P0005"});
    EXPECT_EQ(Spust("0006", QDate(2024, 3, 20)).last(),
              QStringLiteral("Nenalezen žádný záznam k přečíslování."));
}

TEST_F(RenumberingTest, RefusalsComeBeforeAnyChange) {
    // A start number not above the series' earlier numbers.
    m_boxes.push(IDYES);
    m_boxes.push(IDYES);
    m_boxes.push(IDOK);
    // P0001 lies before 2 March and already has the number 0001. The start number must be greater
    // than that, not equal, otherwise two documents would end up with one number.
    EXPECT_TRUE(
        RenumberCPokladna(QStringLiteral("P"), QStringLiteral("0001"), TDateTime::fromDate(QDate(2024, 3, 2)))
            .isEmpty());
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Počáteční číslo pro přečíslování je menší nebo stejné jako "
                             "největší číslo v předchozím období."));
    // A new number that would not fit the field with its temporary mark.
    m_boxes.push(IDYES);
    m_boxes.push(IDYES);
    m_boxes.push(IDOK);
    EXPECT_TRUE(RenumberCPokladna(QStringLiteral("P"), QStringLiteral("0123456789A"),
                                  TDateTime::fromDate(QDate(2024, 3, 2)))
                    .isEmpty());
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral(
                  "Přečíslování nelze spustit, protože číslo dokladu 0123456789A je delší než 10 znaků."));
    // A record in edit.
    c->taPokladna->First();
    c->taPokladna->Edit();
    m_boxes.push(IDYES);
    m_boxes.push(IDYES);
    m_boxes.push(IDOK);
    EXPECT_TRUE(
        RenumberCPokladna(QStringLiteral("P"), QStringLiteral("0002"), TDateTime::fromDate(QDate(2024, 3, 2)))
            .isEmpty());
    EXPECT_TRUE(
        m_boxes.texts().last().startsWith(QStringLiteral("Přečíslování nelze spustit, protože potřebné "
                                                         "seznamy nebo agendy [")));
    // The edit is given up here, otherwise the runs below would be refused for the same reason and
    // would not reach the cases they test.
    c->taPokladna->Cancel();
    // The answer No to either question.
    m_boxes.push(IDNO);
    EXPECT_TRUE(
        RenumberCPokladna(QStringLiteral("P"), QStringLiteral("0002"), TDateTime::fromDate(QDate(2024, 3, 2)))
            .isEmpty());
    // The documents open at another station, or a journal row held there.
    for (const auto &[file, field, value] :
         {std::tuple{"CPOKL.DB", "Doklad", "P0007"}, std::tuple{"CDENIK.DB", "Doklad", "P0003"}}) {
        SCOPED_TRACE(file);
        OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                                unit + QStringLiteral("/CDATA/S"), QLatin1String(file), QLatin1String(field),
                                QLatin1String(value));
        ASSERT_TRUE(holder.Held());
        m_boxes.push(IDYES);
        m_boxes.push(IDYES);
        m_boxes.push(IDOK);
        EXPECT_TRUE(RenumberCPokladna(QStringLiteral("P"), QStringLiteral("0002"),
                                      TDateTime::fromDate(QDate(2024, 3, 2)))
                        .isEmpty());
        EXPECT_EQ(m_boxes.texts().last(),
                  QStringLiteral(
                      "Přečíslování nelze spustit, protože agendu používá jiný uživatel. Ukončete práci s "
                      "agendou na ostatních stanicích a spusťte přečíslování znovu."));
        EXPECT_EQ(holder.Release(), 0);
    }
    // One check after the whole series of refusals is enough, as a change made by any of them
    // would still be visible here.
    Beze();
}

// The rule alone: no question and no box; the data windows are closed through the agenda
// windows' provider, the protocol comes back, a refusal is told as the window would show it.
TEST_F(RenumberingTest, TheRuleRunsWithoutQuestionsAndClosesTheWindowsThroughItsProvider) {
    auto okna = std::make_unique<TOkna>();
    // The pointer is taken before the move, because okna is empty afterwards. It may be used only
    // while the provider keeps the object.
    TOkna *zaznam = okna.get();
    ScopedProvider provider(AccountingProviders().OknaAgend, std::move(okna));
    // The factory fills in what is particular to the agenda, and the caller adds the series, the
    // start number and the dates.
    TPrecislovaniVstup vstup = TPrecislovaniDokladu::Pokladna(*c, QStringLiteral("Pokladna"));
    vstup.Rada = QStringLiteral("P");
    vstup.Cislo = QStringLiteral("0002");
    vstup.Datum = TDateTime::encodeDate(2024, 3, 2);
    // Today's date is part of the input, so the protocol's line "Dne 10.3.2024" does not depend on
    // the day the test runs.
    vstup.Dnes = TDateTime::encodeDate(2024, 3, 10);
    const TProtokolPrecislovani p = TPrecislovaniDokladu(*c).Proved(vstup);
    EXPECT_TRUE(p.Provedeno) << p.Zprava.toStdString();
    EXPECT_EQ(p.Zmeneno, 3);
    EXPECT_EQ(zaznam->zavreno, 1);
    EXPECT_EQ(p.Radky.mid(0, 2),
              (QStringList{"Protokol o přečíslování dokladů v agendě Pokladna", "Dne 10.3.2024"}));
    EXPECT_EQ(m_boxes.texts(), QStringList());
    Beze({"P0001", "P0002", "P0003", "P0004"});
    // After the first run P0001 of 1 March is still there, so the start number 0001 is refused. A
    // refusal comes back as a warning with its text and no protocol lines, and the numbers of the
    // first run stay.
    vstup.Cislo = QStringLiteral("0001");
    const TProtokolPrecislovani odmitnuto = TPrecislovaniDokladu(*c).Proved(vstup);
    EXPECT_FALSE(odmitnuto.Provedeno);
    EXPECT_TRUE(odmitnuto.Varovani);
    EXPECT_TRUE(odmitnuto.Radky.isEmpty());
    EXPECT_TRUE(odmitnuto.Zprava.startsWith(QStringLiteral("Počáteční číslo pro přečíslování")));
    Beze({"P0001", "P0002", "P0003", "P0004"});
}

// A renumbering changes only documents the user may change as typed, each by its author: another
// user's need "zápis a změna všech", his own "zápis a změna vlastních". A refusal names the right
// and the agenda before any window closes, and nothing is renumbered; a user with the right
// renumbers as ever.
struct PripadPrecislovani {
    // Becomes part of the test's name, so it has to be unique and made of letters and digits only.
    const char *nazev;
    bool interni; // the internal documents, else the cash desk
    qint32 pravo; // the one right held on the agenda
    bool vlastni; // the documents are the user's own
    // The right that the refusal has to name. A null pointer means that the run has to succeed.
    const char *odmitnuto;
};

// GoogleTest finds this function by the argument's type. Without it a failure would print the raw
// bytes of the structure.
void PrintTo(const PripadPrecislovani &k, std::ostream *os) {
    *os << k.nazev;
}

class RenumberingRightsTest : public RenumberingTest,
                              public testing::WithParamInterface<PripadPrecislovani> {};

TEST_P(RenumberingRightsTest, EveryRenumberedDocumentNeedsTheRightOfItsTypedChange) {
    const PripadPrecislovani &k = GetParam();
    if (k.interni) {
        RowsC(QStringLiteral("CINTDOKL.DB"), {"DoklRada", "DoklCislo", "Doklad", "KdyUcPripad"},
              {{"ID", "0001", "ID0001", "1.3.2024"}, {"ID", "0005", "ID0005", "3.3.2024"}});
        // The internal document 0005 of 3 March falls into the period and becomes 0002, so the
        // successful case really has something to change.
        RadekDeniku("ID", "0005", 0, 0, 10);
    }
    const char *soubor = k.interni ? "CINTDOKL.DB" : "CPOKL.DB";
    const qint32 entita = k.interni ? EntitaInterniDoklady : EntitaPokladna;
    {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QLatin1String(soubor));
        t.Open();
        for (t.First(); !t.Eof(); t.Next()) {
            t.Edit();
            // The document's author is the UID field: the user's own ID, or the ID plus one for
            // somebody else.
            t.FieldByName(QStringLiteral("UID"))
                ->SetAsInteger(SystemApp().BoUser().ID() + (k.vlastni ? 0 : 1));
            t.Post();
        }
    }
    // The listed rights are set one by one, four to false and one to true, which also takes back
    // what SetUp granted. Whatever the run is allowed then follows from that single right.
    for (qint32 pravo : {RightRead, RightInsert, RightEditOwn, RightEditAll, RightFull})
        SystemApp().BoUser().SetRight(kFirmaSpolecne, entita, pravo == k.pravo, pravo);
    auto okna = std::make_unique<TOkna>();
    TOkna *zaznam = okna.get();
    ScopedProvider provider(AccountingProviders().OknaAgend, std::move(okna));
    TPrecislovaniVstup vstup = k.interni ? TPrecislovaniDokladu::IntDokl(*c)
                                         : TPrecislovaniDokladu::Pokladna(*c, QStringLiteral("Pokladna"));
    vstup.Rada = k.interni ? QStringLiteral("ID") : QStringLiteral("P");
    vstup.Cislo = QStringLiteral("0002");
    vstup.Datum = TDateTime::encodeDate(2024, 3, 2);
    vstup.Dnes = TDateTime::encodeDate(2024, 3, 10);
    // The state is read before the run, so a refusal can be compared with it without writing out
    // the designations of either agenda.
    const QStringList doklady = Hodnoty(soubor, "Doklad"), denik = Hodnoty("CDENIK.DB", "Doklad");
    const TProtokolPrecislovani p = TPrecislovaniDokladu(*c).Proved(vstup);
    if (!k.odmitnuto) {
        EXPECT_TRUE(p.Provedeno) << p.Zprava.toStdString();
        EXPECT_GT(p.Zmeneno, 0);
        return;
    }
    EXPECT_FALSE(p.Provedeno);
    // The agenda's name comes from the entity tree, as the texts for the cash desk and the
    // internal documents differ. The two arguments are put in by one arg call, so a percent sign
    // in the first cannot be taken for a placeholder.
    EXPECT_EQ(p.Zprava,
              QStringLiteral("Nemáte přístupové oprávnění\n'%1' pro %2.")
                  .arg(QString::fromUtf8(k.odmitnuto), EntityTree().FindById(entita)->GetCaption()));
    EXPECT_EQ(zaznam->zavreno, 0) << "refused before the windows close";
    EXPECT_EQ(Hodnoty(soubor, "Doklad"), doklady);
    EXPECT_EQ(Hodnoty("CDENIK.DB", "Doklad"), denik);
}

// With the right to read alone even one's own documents are refused, and the message asks for the
// smaller right to change one's own. The right to one's own is enough for own documents and not
// for another's. The right to change all is enough for another's without RightFull. The internal
// documents repeat the two cases with another's documents.
INSTANTIATE_TEST_SUITE_P(
    Rights, RenumberingRightsTest,
    testing::Values(PripadPrecislovani{"CashReadOnly", false, RightRead, true, "zápis a změna vlastních"},
                    PripadPrecislovani{"CashOwnOthers", false, RightEditOwn, false, "zápis a změna všech"},
                    PripadPrecislovani{"CashOwnOwn", false, RightEditOwn, true, nullptr},
                    PripadPrecislovani{"CashAll", false, RightEditAll, false, nullptr},
                    PripadPrecislovani{"InternalOwnOthers", true, RightEditOwn, false, "zápis a změna všech"},
                    PripadPrecislovani{"InternalAll", true, RightEditAll, false, nullptr}),
    [](const testing::TestParamInfo<PripadPrecislovani> &k) { return std::string(k.param.nazev); });

TEST_F(RenumberingTest, AnErrorMidwayRollsEveryTableBack) {
    // An item left with a temporary number takes the key that P0002's item needs on its way.
    RowsC(QStringLiteral("CPOKLSD.DB"), {"DoklRada", "DoklCislo", "Klic", "Text"},
          {{"P", "§0003", "1", "zbytek"}});
    // The journal is kept as raw bytes and compared as a whole afterwards, which also catches a
    // change in a field that the lists below do not read.
    const QByteArray denik = Soubor(QStringLiteral("/CDATA/S"), "CDENIK.DB");
    m_boxes.push(IDYES);
    m_boxes.push(IDYES);
    m_boxes.push(IDOK);
    // P0002 is to become 0003 and passes through §0003 on the way, where the leftover item with
    // the same Klic 1 already sits. The key violation comes from the items table, yet the
    // documents and the journal have to return to their old numbers too.
    EXPECT_TRUE(
        RenumberCPokladna(QStringLiteral("P"), QStringLiteral("0002"), TDateTime::fromDate(QDate(2024, 3, 2)))
            .isEmpty());
    EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("Chyba při přečíslování dokladů (chyba: ")));
    EXPECT_TRUE(m_boxes.texts().last().endsWith(QStringLiteral("). Čísla dokladů zůstala beze změny.")));
    EXPECT_EQ(Hodnoty("CPOKL.DB", "Doklad", true), (QStringList{"P0001", "P0003", "P0002", "P0007"}));
    EXPECT_EQ(Hodnoty("CDENIK.DB", "DoklCislo"), (QStringList{"0001", "0002", "0003", "0007"}));
    EXPECT_EQ(Soubor(QStringLiteral("/CDATA/S"), "CDENIK.DB"), denik);
    QStringList polozky = Hodnoty("CPOKLSD.DB", "DoklCislo");
    // Sorted here so that the comparison does not depend on where the table's key order places the
    // § sign.
    polozky.sort();
    EXPECT_EQ(polozky, (QStringList{"0002", "0003", "§0003"}));
    // The failed run has to end its transaction. One left open would take in later writes through
    // the same database object.
    EXPECT_FALSE(c->dbS->InTransaction());
}

TEST_F(AgendaServicesTest, InternalDocumentsAreRenumberedWithoutItems) {
    RowsC(QStringLiteral("CINTDOKL.DB"), {"DoklRada", "DoklCislo", "Doklad", "KdyUcPripad"},
          {{"ID", "0001", "ID0001", "1.3.2024"}, {"ID", "0005", "ID0005", "3.3.2024"}});
    RadekDeniku("ID", "0005", 0, 0, 10);
    // The protocol is offered in the text window.
    m_boxes.push(IDYES);
    m_boxes.push(IDYES);
    m_boxes.push(IDYES);
    // The list of shown text windows is emptied first, so the single entry found afterwards is the
    // protocol of this run.
    m_lists.shown.clear();
    const QStringList protokol = RenumberCIntDokl(QStringLiteral("ID"), QStringLiteral("0002"),
                                                  TDateTime::fromDate(QDate(2024, 3, 2)));
    ASSERT_EQ(m_lists.shown.size(), 1u);
    EXPECT_EQ(m_lists.shown[0].caption, QStringLiteral("Interní doklady - Přečíslování dokladů"));
    EXPECT_EQ(protokol.first(), QStringLiteral("Protokol o přečíslování dokladů v agendě Interní doklady"));
    // This filter has no letter after the arrow, so the explaining line passes too and two lines
    // are expected. ID0001 of 1 March lies before the date and does not appear.
    EXPECT_EQ(protokol.filter(QStringLiteral(" -> ")),
              (QStringList{"(původní označení dokladu -> nové označení dokladu)", "ID0005 -> ID0002"}));
    EXPECT_EQ(Hodnoty("CINTDOKL.DB", "Doklad"), (QStringList{"ID0001", "ID0002"}));
    EXPECT_EQ(Hodnoty("CDENIK.DB", "Doklad"), QStringList{QStringLiteral("ID0002")});
}

} // namespace
