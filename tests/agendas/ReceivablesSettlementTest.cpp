// The settlement of advances and of payment differences of the receivables and payables window
// in a double-entry unit: the internal documents they post, the paid amounts and pairing marks
// they move, and what a lock, a missing account or a cancelled dialog leaves behind.

#include "ReceivablesFixture.h"

#include "agendas/ZuctovaniPZ.h"
#include "forms/FormShowRTF.h"
#include "forms/SmallDialogs.h"
#include "lib/FSpin.h"
#include "registers/RecordCheckSteps.h"
#include "system/RightsCatalogue.h"
#include "tests/support/ScopedLockWait.h"
#include "tests/support/TestTables.h"

#include <QtWidgets/QTextEdit>

namespace {

// The series list as the program shows it: the record-list dialog.
class TSeznamRad : public TSeznamZaznamuProvider {
public:
    // Passes the request to the global function of the same name; the leading colons are needed
    // because this method hides it. The tables are copied into a list of their base type, since a
    // vector of derived pointers does not convert by itself. Going through the real dialog lets
    // the dialog driver see and answer it.
    bool ShowRecordList(const QString &caption, const QString &sql, const QVariantList &params,
                        const std::vector<TTable *> &tables, QVariantList &values) override {
        return ::ShowRecordList(caption, sql, params, QList<TDataSet *>(tables.begin(), tables.end()), false,
                                values);
    }
};

// How the dialogs of a settlement are answered, and what they showed.
struct Odpovedi {
    QString rada = QStringLiteral("ID"); // the series chosen; empty: none
    // The value entered as the largest difference to settle, in whole units of the home currency.
    int limit = 1;
    bool limitOk = true;
    QString zaloha; // the advance chosen by its designation; empty: none
    // One pair for each advance offered: its designation and its key, which tells apart two
    // advances of the same bank document.
    QList<QStringList> zalohy;
    QString protokol;
    // Set as soon as the limit is asked for, even if the answer is Cancel, so a test can tell how
    // far the command got.
    bool limitVidel = false;
};

} // namespace

// Adds to the window fixture what a settlement posts with: the series ID for internal documents,
// the right to add them, a chart of accounts and the unit's accounts for payment differences. Each
// test can then take one of these away and watch the refusal.
class ReceivablesSettlementTest : public ReceivablesWindowTest {
protected:
    void SetUp() override {
        ReceivablesWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        RegisterSeznamZaznamuProvider(std::make_unique<TSeznamRad>());
        for (qint32 right : {12, 13, 14, 15})
            SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaInterniDoklady, true, right);
        {
            // The series ID must already be stored; only its next number is set, so the first
            // document made in each test is ID0001. The block closes this table before the setup
            // goes on.
            TTable t;
            t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
            t.SetTableName(QStringLiteral("LDOKLADY.DB"));
            t.Open();
            ASSERT_TRUE(t.Locate(QStringLiteral("Rada"), QStringLiteral("ID")));
            t.Edit();
            t.FieldByName(QStringLiteral("PristiCislo"))->SetAsString(QStringLiteral("0001"));
            t.Post();
            l->taDoklRady->Refresh();
        }
        // Each six-digit account comes with its three-digit group account.
        RowsL("LROZVRH.DB", {"Ucet", "Nazev"},
              {{"324", "Přijaté zálohy"},
               {"324100", "Přijaté zálohy"},
               {"548", "Ostatní náklady"},
               {"548100", "Haléřové vyrovnání - náklad"},
               {"648", "Ostatní výnosy"},
               {"648100", "Haléřové vyrovnání - výnos"},
               {"563", "Kurzové ztráty"},
               {"563100", "Kurzové ztráty"},
               {"663", "Kurzové zisky"},
               {"663100", "Kurzové zisky"}});
        SetFirma("Mena", QStringLiteral("CZK"));
        // The accounts for losses and gains are separate: 548100 and 648100 for small remainders,
        // 563100 and 663100 for exchange differences. A test empties one of them to see its
        // difference refused.
        for (const auto &[pole, ucet] :
             {std::pair{"UcetNedoplatkuNaklady", "548100"}, std::pair{"UcetNedoplatkuVynosy", "648100"},
              std::pair{"UcetKurzRozNaklady", "563100"}, std::pair{"UcetKurzRozVynosy", "663100"}})
            SetFirma(pole, QString::fromUtf8(ucet));
    }
    void TearDown() override {
        // Unregistered before the base teardown, so no series list can be asked for while the
        // windows are being closed.
        RegisterSeznamZaznamuProvider(nullptr);
        ReceivablesWindowTest::TearDown();
    }

    // Runs the command with its dialogs answered.
    void Spust(const std::function<void()> &prikaz, Odpovedi &o) {
        // One handler serves all dialogs of a command, in whatever order they come, and notes what
        // they showed. A dialog it does not know is cancelled, so an unexpected question cannot
        // block the test.
        DialogDriver driver([&o](QWidget &w) {
            if (auto *ask = qobject_cast<TfmAskInteger *>(&w)) {
                o.limitVidel = true;
                // The value is entered even when the answer will be Cancel, which shows that a
                // cancelled limit is not used.
                ask->seNumber()->SetValue(o.limit);
                return int(o.limitOk ? mrOk : mrCancel);
            }
            if (auto *rtf = qobject_cast<TfmShowRTF *>(&w)) {
                o.protokol = rtf->RichEdit1()->toPlainText();
                return int(mrOk);
            }
            auto *list = qobject_cast<TfmRecordList *>(&w);
            if (!list)
                return int(mrCancel);
            // Both lists are the same dialog class, so only the caption tells the list of advances
            // from the list of series. A changed caption would make the advance be looked up under
            // the name of the series.
            const bool zalohy =
                list->windowTitle() == QStringLiteral("Vyberte zaplacenou zálohu pro zúčtování");
            const QString hledany = zalohy ? o.zaloha : o.rada;
            TQuery *q = list->Q();
            // All offered advances are noted before any is chosen, because choosing stops at the
            // first match.
            if (zalohy)
                for (q->First(); !q->Eof(); q->Next())
                    o.zalohy << QStringList{q->Fields()[0]->AsString(), q->Fields()[8]->AsString()};
            // An empty wish skips the search and cancels the dialog. Otherwise the first row with
            // that designation wins: of two advances called B0001, the one listed first is taken.
            // The query stays on that row when OK is returned.
            for (q->First(); !hledany.isEmpty() && !q->Eof(); q->Next())
                if (q->Fields()[0]->AsString() == hledany)
                    return int(mrOk);
            return int(mrCancel);
        });
        prikaz();
    }
    // A receivable or payable of series F, its stored values as text.
    void Zaznam(std::initializer_list<const char *> pole,
                std::initializer_list<std::initializer_list<const char *>> radky) {
        // This overload writes rows and hides the inherited Zaznam, which reads one field; the
        // reader has to be called with its class name.
        RowsC(QStringLiteral("CPZ.DB"), pole, radky);
    }
    QString IntDokl(const char *doklad, const char *pole) {
        // A document that does not exist reads as the word none in angle brackets, not as an empty
        // text, so a missing document and an empty field can be told apart.
        return Hodnota(QStringLiteral("/CDATA/S"), "CINTDOKL.DB", QStringLiteral("Doklad"),
                       QString::fromUtf8(doklad), pole)
            .toString();
    }
    double Castka(const char *dokladS, const char *pole) {
        return ReceivablesWindowTest::Zaznam(dokladS, pole).toDouble();
    }
};

TEST_F(ReceivablesSettlementTest, SmallRemaindersAndExchangeDifferencesAreBookedRecordByRecord) {
    // Another station keeps holding what the save needs: the save stops after a short wait.
    const ScopedLockWait cekani(200);
    // The difference is the total less the paid amount in the home currency: 1000 - 999.6 = 0.40
    // for F0011, and 1000 - 998.5 = 1.50 for F0012, over the limit of 1. F0013 has 100 of 100
    // euros paid but 2500 - 2487.7 = 12.30 open at home. Only F0011 has a date of last payment,
    // which its document must take over.
    Zaznam({"DoklSRada", "DoklSCislo", "DokladS", "Agenda", "TypDokladu", "SmerPlatby", "KdyUcPripad",
            "Firma", "Celkem", "CelkemVlastni", "Uhrazeno", "UhrazVlastni", "Mena", "UcetMD", "UcetD",
            "DatumPoslUhrady"},
           {// underpaid by 0.40: a rounding loss
            {"F", "0011", "F0011", "PZ", "F", "P", "1.3.2024", "ALFA", "1000", "1000", "999.6", "999.6",
             "CZK", "311100", "604100", "20.3.2024"},
            // underpaid by 1.50: above the limit
            {"F", "0012", "F0012", "PZ", "F", "P", "1.3.2024", "ALFA", "1000", "1000", "998.5", "998.5",
             "CZK", "311100", "604100", ""},
            // paid in full in euros, 12.30 left at home: an exchange loss whatever the limit
            {"F", "0013", "F0013", "PZ", "F", "P", "1.3.2024", "ALFA", "100", "2500", "100", "2487.7", "EUR",
             "311100", "604100", ""},
            // held by another station
            {"F", "0014", "F0014", "PZ", "F", "P", "1.3.2024", "ALFA", "1000", "1000", "999.6", "999.6",
             "CZK", "311100", "604100", ""},
            // overpaid by 0.20: a rounding gain
            {"F", "0015", "F0015", "PZ", "F", "P", "1.3.2024", "ALFA", "1000", "1000", "1000.2", "1000.2",
             "CZK", "311100", "604100", ""},
            // proforma, advance and "J" documents never round
            {"F", "0021", "F0021", "PZ", "P", "P", "1.3.2024", "ALFA", "1000", "1000", "999.6", "999.6",
             "CZK", "311100", "604100", ""},
            {"F", "0022", "F0022", "PZ", "Z", "P", "1.3.2024", "ALFA", "1000", "1000", "999.6", "999.6",
             "CZK", "311100", "604100", ""},
            {"F", "0023", "F0023", "PZ", "J", "P", "1.3.2024", "ALFA", "1000", "1000", "999.6", "999.6",
             "CZK", "311100", "604100", ""}});
    TfmCPZ *f = Okno();
    ASSERT_NE(f, nullptr);
    OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                            unit + QStringLiteral("/CDATA/S"), QStringLiteral("CPZ.DB"),
                            QStringLiteral("DokladS"), QStringLiteral("F0014"));
    // If the other station did not really hold F0014, the record would simply be settled and the
    // refusal below would not be tested.
    ASSERT_TRUE(holder.Held());
    Odpovedi o;
    // The answers are used in order: the first agrees to the settlement, the second asks for the
    // protocol, whose text the driver then keeps.
    m_boxes.push(IDYES);
    m_boxes.push(IDYES);
    Spust([f] { f->miZuctovatRozdilyPlatebClick(); }, o);
    EXPECT_EQ(holder.Release(), 0);
    EXPECT_EQ(m_boxes.texts(),
              (QStringList{QStringLiteral("Zúčtovat haléřové vyrovnání a kurzové rozdíly?"),
                           QStringLiteral("Haléřové vyrovnání a kurzové rozdíly byly zúčtovány v interních "
                                          "dokladech, řada ID. Zobrazit protokol o zúčtování?")}));

    // The documents: the settled record, the accounts by gain or loss, the amount to the hundredth.
    const struct {
        // The sides follow the result. A loss debits the loss account and credits the receivable's
        // 311100, with the direction P; a gain debits 311100 and credits the gain account, with
        // the direction V.
        const char *doklad, *dokladS, *md, *d, *text, *smer;
        QDate datum;
        double castka;
    } doklady[] = {
        // dated by the last payment, else today
        {"ID0001", "F0011", "548100", "311100", "Haléřové vyrovnání", "P", QDate(2024, 3, 20), 0.40},
        {"ID0002", "F0013", "563100", "311100", "Kurzový rozdíl", "P", QDate::currentDate(), 12.30},
        {"ID0003", "F0015", "311100", "648100", "Haléřové vyrovnání", "V", QDate::currentDate(), 0.20}};
    for (const auto &k : doklady) {
        SCOPED_TRACE(k.doklad);
        EXPECT_EQ(IntDokl(k.doklad, "DokladS"), QString::fromUtf8(k.dokladS));
        EXPECT_EQ(IntDokl(k.doklad, "UcetMD"), QString::fromUtf8(k.md));
        EXPECT_EQ(IntDokl(k.doklad, "UcetD"), QString::fromUtf8(k.d));
        EXPECT_EQ(IntDokl(k.doklad, "Text"), QString::fromUtf8(k.text));
        // The note is the text followed by the settled record, as in "Haléřové vyrovnání F0011".
        EXPECT_EQ(IntDokl(k.doklad, "Poznamka"),
                  QString::fromUtf8(k.text) + u' ' + QString::fromUtf8(k.dokladS));
        EXPECT_EQ(IntDokl(k.doklad, "SmerPlatby"), QString::fromUtf8(k.smer));
        EXPECT_EQ(IntDokl(k.doklad, "Uctovano"), QStringLiteral("A"));
        EXPECT_NEAR(IntDokl(k.doklad, "Castka").toDouble(), k.castka, 0.001);
        // Read as a date and not through IntDokl, which would make the comparison depend on how a
        // date is written as text.
        EXPECT_EQ(Hodnota(QStringLiteral("/CDATA/S"), "CINTDOKL.DB", QStringLiteral("Doklad"),
                          QString::fromUtf8(k.doklad), "KdyUcPripad")
                      .toDate(),
                  k.datum);
    }
    // Three documents and no gap: the held F0014 used up no number, so F0015 received ID0003 and
    // the series goes on with 0004.
    EXPECT_EQ(IntDokl("ID0004", "Doklad"), QStringLiteral("<none>"));
    EXPECT_EQ(PristiCislo(QStringLiteral("ID")), QStringLiteral("0004"));
    // The document is also posted: the loss account's debit turnover holds the 0.40 of F0011 and
    // nothing else.
    EXPECT_DOUBLE_EQ(Ucet("548100", "ObratMD"), 0.40);

    // The paid amounts follow; a foreign record only at home; the letter says paid.
    const struct {
        // Settled records end at their total, whether raised (F0011, 999.6 to 1000) or lowered
        // (F0015, 1000.2 to 1000). F0013 keeps its 100 euros and only its home amount moves, from
        // 2487.7 to 2500. The records over the limit, held or of an excluded type stay as stored.
        const char *dokladS;
        double uhrazeno, vlastni;
    } zaznamy[] = {{"F0011", 1000, 1000},   {"F0012", 998.5, 998.5}, {"F0013", 100, 2500},
                   {"F0014", 999.6, 999.6}, {"F0015", 1000, 1000},   {"F0021", 999.6, 999.6},
                   {"F0022", 999.6, 999.6}, {"F0023", 999.6, 999.6}};
    for (const auto &k : zaznamy) {
        SCOPED_TRACE(k.dokladS);
        EXPECT_NEAR(Castka(k.dokladS, "Uhrazeno"), k.uhrazeno, 0.001);
        EXPECT_NEAR(Castka(k.dokladS, "UhrazVlastni"), k.vlastni, 0.001);
    }
    EXPECT_EQ(ReceivablesWindowTest::Zaznam("F0011", "StavUhrad").toString(), QStringLiteral("U"));

    // The protocol names what was settled and the record that was not.
    const QStringList radky = o.protokol.split(u'\n');
    // The heading ends with a blank before its line break, hence the trim. Reading by value()
    // gives an empty text for a missing line, so a short protocol fails the comparison instead of
    // stopping the program.
    EXPECT_EQ(radky.value(0).trimmed(),
              QStringLiteral("Protokol o zúčtování haléřového vyrovnání a kurzových rozdílů"));
    EXPECT_EQ(radky.value(1), QStringLiteral("(menších nebo rovno 1 CZK)"));
    EXPECT_TRUE(radky.value(2).startsWith(QStringLiteral("Dne ")));
    // The first four lines are the head of the protocol. The rest follows the order of the
    // records: a lock is reported in its place and the run goes on with F0015. F0012 and the
    // excluded types get no line, and the closing count covers only the three settled.
    EXPECT_EQ(
        radky.mid(4),
        (QStringList{QStringLiteral("Úhrada dokladu F0011 byla dorovnána dokladem ID0001"),
                     QStringLiteral("Úhrada dokladu F0013 byla dorovnána dokladem ID0002"),
                     QStringLiteral("U dokladu F0014 se vyskytla chyba blokování záznamu uživatelem petr. "
                                    "Zúčtování nebylo provedeno."),
                     QStringLiteral("Úhrada dokladu F0015 byla dorovnána dokladem ID0003"),
                     QStringLiteral("Zúčtováno 3 záznamů haléřového vyrovnání a kurzových rozdílů")}));
    EXPECT_EQ(f->windowTitle().left(f->BaseCaption().size()), f->BaseCaption());
}

TEST_F(ReceivablesSettlementTest, ACancelledLimitMissingAccountsAndNothingToSettle) {
    TfmCPZ *f = Okno();
    ASSERT_NE(f, nullptr);
    // Without the right to add internal documents: refused before anything is asked.
    for (qint32 right : {12, 13, 14, 15})
        SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaInterniDoklady, false, right);
    // The refusal shows one message and then leaves the command by an exception. The command is
    // called without the dialog driver, since no dialog may appear before the refusal.
    m_boxes.push(IDOK);
    EXPECT_THROW(f->miZuctovatRozdilyPlatebClick(), std::exception);
    EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("Nemáte přístupové oprávnění")))
        << m_boxes.texts().last().toStdString();
    // The right is given back because each of the following runs has to get past this check.
    for (qint32 right : {12, 13, 14, 15})
        SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaInterniDoklady, true, right);
    // Cancel of the limit: nothing is done, no further question.
    Odpovedi zrusit;
    zrusit.limitOk = false;
    // A single answer is enough: after the cancelled limit no protocol is offered, so the opening
    // question remains the last text shown.
    m_boxes.push(IDYES);
    Spust([f] { f->miZuctovatRozdilyPlatebClick(); }, zrusit);
    EXPECT_TRUE(zrusit.limitVidel);
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Zúčtovat haléřové vyrovnání a kurzové rozdíly?"));
    // No series chosen.
    Odpovedi bezRady;
    bezRady.rada.clear();
    m_boxes.push(IDYES);
    // The second answer closes the message about the missing series. The limit is not reached,
    // which fixes the order of the questions: agreement, series, limit.
    m_boxes.push(IDOK);
    Spust([f] { f->miZuctovatRozdilyPlatebClick(); }, bezRady);
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Nebyla vybrána dokladová řada, zúčtování nebylo provedeno."));
    EXPECT_FALSE(bezRady.limitVidel);

    // Nothing to settle among the window's records.
    Odpovedi nic;
    // Only the fixture's own records are there. F0001, F0002 and FP0001 are wholly unpaid, with
    // 1000, 500 and 200 open, far over the limit of 1, and F0003 is paid exactly. A protocol is
    // offered all the same, which is why a second answer is queued.
    m_boxes.push(IDYES);
    m_boxes.push(IDYES);
    Spust([f] { f->miZuctovatRozdilyPlatebClick(); }, nic);
    EXPECT_TRUE(nic.protokol.endsWith(
        QStringLiteral("Nenalezen žádný rozdíl platby ani kurzový rozdíl ke zúčtování.")))
        << nic.protokol.toStdString();

    // A record without its account, a unit without the gain account.
    SetFirma("UcetNedoplatkuVynosy", QString());
    // Both differences are 0.50 and within the limit, but each lacks one of the two accounts
    // needed. F0011 is underpaid and has no account of its own; F0012 is overpaid and has one, but
    // the unit's gain account was just emptied.
    Zaznam({"DoklSRada", "DoklSCislo", "DokladS", "Agenda", "TypDokladu", "SmerPlatby", "KdyUcPripad",
            "Celkem", "CelkemVlastni", "Uhrazeno", "UhrazVlastni", "Mena", "UcetMD"},
           {{"F", "0011", "F0011", "PZ", "F", "P", "1.3.2024", "10", "10", "9.5", "9.5", "CZK", ""},
            {"F", "0012", "F0012", "PZ", "F", "P", "1.3.2024", "10", "10", "10.5", "10.5", "CZK", "311100"}});
    Odpovedi ucty;
    m_boxes.push(IDYES);
    m_boxes.push(IDYES);
    Spust([f] { f->miZuctovatRozdilyPlatebClick(); }, ucty);
    const QString chybiUcet =
        QStringLiteral("Chyba při zúčtování rozdílů plateb. Není zadán účet u dokladové řady F "
                       "nebo účet pro rozdíly plateb v Nastavení firmy. Zúčtování neprovedeno.");
    // Each failing record gets its own line, and the same text serves both causes. The closing
    // line still says that nothing was found, because it follows from the number settled and not
    // from the number of differences met.
    EXPECT_EQ(
        ucty.protokol.split(u'\n').mid(4),
        (QStringList{chybiUcet, chybiUcet,
                     QStringLiteral("Nenalezen žádný rozdíl platby ani kurzový rozdíl ke zúčtování.")}));
    // A refusal leaves no trace: no document is made and the paid amount stays at 9.5.
    EXPECT_EQ(IntDokl("ID0001", "Doklad"), QStringLiteral("<none>"));
    EXPECT_NEAR(Castka("F0011", "UhrazVlastni"), 9.5, 0.001);
}

TEST_F(ReceivablesSettlementTest, APaidAdvanceIsSettledOnceAndPairedWithTheInvoice) {
    TfmCPZ *f = Okno();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(Najdi("F0001"));
    // The menu state depends on the current record, so it is brought up to date after the record
    // is located.
    f->UpdateMenus();
    EXPECT_TRUE(f->miZuctovatZalohy()->isEnabled());
    // No advance account in the unit's settings.
    Odpovedi bezUctu;
    // The missing account ends the command with one message, before any advance is offered.
    m_boxes.push(IDOK);
    Spust([f] { f->miZuctovatZalohyClick(); }, bezUctu);
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("V nastavení firmy není zadán účet pro zúčtování záloh."));

    SetFirma("UcetZalohyPrijate", QStringLiteral("324100"));
    // The record needs its own account, 311100, which becomes the credit side of the settlement,
    // and a pairing mark of its own, P7, to show where that mark goes.
    Vzor({{"UcetMD", QStringLiteral("311100")},
          {"UcetD", QStringLiteral("604100")},
          {"ParZnak", QStringLiteral("P7")}});
    // Each bank item shares series, number and key with one journal row below; that is how the
    // settlement finds both places to mark.
    RowsC(QStringLiteral("CBANKAP.DB"), {"DoklRada", "DoklCislo", "Klic"},
          {{"B", "0001", "7"}, {"B", "0001", "8"}});
    // The first two rows credit the advance account 324100. The third credits 604100, so it must
    // not be offered, although it is a bank payment dated between them.
    RadekDeniku("B", "0001", 7, 0, 500, "221100", "324100", QDate(2024, 2, 10), "B");
    RadekDeniku("B", "0001", 8, 0, 300, "221100", "324100", QDate(2024, 2, 12), "B");
    RadekDeniku("B", "0002", 9, 0, 200, "221100", "604100", QDate(2024, 2, 11), "B");
    // Storing the pattern refreshed the shared table, so the record is located again before the
    // command uses the current one.
    ASSERT_TRUE(Najdi("F0001"));

    // The advances of the advance account's group not paired yet, by date; the other row is no
    // advance.
    Odpovedi prvni;
    // Both advances bear this designation, so the first in the list is taken. That is key 7, dated
    // 10 February, ahead of key 8 of 12 February.
    prvni.zaloha = QStringLiteral("B0001");
    m_boxes.push(IDOK);
    Spust([f] { f->miZuctovatZalohyClick(); }, prvni);
    EXPECT_EQ(prvni.zalohy, (QList<QStringList>{{"B0001", "7"}, {"B0001", "8"}}));
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Záloha B0001 byla zúčtována dokladem ID0001"));
    // The debit clears the advance account and the credit lowers the receivable on its own
    // account, for the full 500 of the advance.
    EXPECT_EQ(IntDokl("ID0001", "UcetMD"), QStringLiteral("324100"));
    EXPECT_EQ(IntDokl("ID0001", "UcetD"), QStringLiteral("311100"));
    EXPECT_EQ(IntDokl("ID0001", "Text"), QStringLiteral("Zúčtování zálohy"));
    EXPECT_EQ(IntDokl("ID0001", "Poznamka"), QStringLiteral("Zúčtování zálohy B0001"));
    // Two marks are in play: the new document takes over the record's own P7, while the journal
    // row and the bank item of the advance receive the record's designation F0001.
    EXPECT_EQ(IntDokl("ID0001", "ParZnak"), QStringLiteral("P7"));
    EXPECT_EQ(IntDokl("ID0001", "Firma"), QStringLiteral("ALFA"));
    EXPECT_DOUBLE_EQ(IntDokl("ID0001", "Castka").toDouble(), 500);
    // The key is part of the lookup because both advances belong to the document B 0001. The same
    // three columns identify a row in the journal and in the bank items, so one helper reads both.
    const auto parZnak = [this](const char *file, int klic) {
        return Hodnota(QStringLiteral("/CDATA/S"), file, QStringLiteral("DoklRada;DoklCislo;Klic"),
                       QVariantList{QStringLiteral("B"), QStringLiteral("0001"), klic}, "ParZnak")
            .toString();
    };
    EXPECT_EQ(parZnak("CDENIK.DB", 7), QStringLiteral("F0001"));
    EXPECT_EQ(parZnak("CBANKAP.DB", 7), QStringLiteral("F0001"));

    // A paired advance is not offered again; the next one's journal row held by another station:
    // neither the document nor a mark stays.
    OtherStationEdit holder(QStringLiteral("jana"), Root(QStringLiteral("pri2")),
                            unit + QStringLiteral("/CDATA/S"), QStringLiteral("CDENIK.DB"),
                            QStringLiteral("Klic"), QStringLiteral("8"));
    // The lock is on the journal row of key 8 only; its bank item stays free, which makes a
    // half-finished marking visible.
    ASSERT_TRUE(holder.Held());
    Odpovedi druha;
    druha.zaloha = QStringLiteral("B0001");
    m_boxes.push(IDOK);
    Spust([f] { f->miZuctovatZalohyClick(); }, druha);
    EXPECT_EQ(holder.Release(), 0);
    // Key 7 now carries a mark and is gone from the list, so the same designation leads to key 8.
    EXPECT_EQ(druha.zalohy, (QList<QStringList>{{"B0001", "8"}}));
    EXPECT_TRUE(
        m_boxes.texts().last().startsWith(QStringLiteral("Při zúčtování zálohy B0001 se vyskytla chyba ")))
        << m_boxes.texts().last().toStdString();
    EXPECT_TRUE(m_boxes.texts().last().contains(QStringLiteral("jana")));
    EXPECT_TRUE(m_boxes.texts().last().endsWith(QStringLiteral("Zúčtování nebylo provedeno.")));
    // The settlement is all or nothing. No second document exists, the series still has 0002 as
    // its next number, and even the bank item that nobody held stays unmarked.
    EXPECT_EQ(IntDokl("ID0002", "Doklad"), QStringLiteral("<none>"));
    EXPECT_EQ(PristiCislo(QStringLiteral("ID")), QStringLiteral("0002"));
    EXPECT_EQ(parZnak("CDENIK.DB", 8), QString());
    EXPECT_EQ(parZnak("CBANKAP.DB", 8), QString());
}

// The two settlements as rules, no window made: the input in, the protocol and the tables out.
TEST_F(ReceivablesSettlementTest, TheSettlementRulesRunWithoutAWindow) {
    // One shortfall of 0.40 and one surplus of 0.20, neither with a date of last payment, so both
    // documents must take the date given in the input.
    Zaznam({"DoklSRada", "DoklSCislo", "DokladS", "Agenda", "TypDokladu", "SmerPlatby", "KdyUcPripad",
            "Firma", "Celkem", "CelkemVlastni", "Uhrazeno", "UhrazVlastni", "Mena", "UcetMD", "UcetD"},
           {{"F", "0011", "F0011", "PZ", "F", "P", "1.3.2024", "ALFA", "1000", "1000", "999.6", "999.6",
             "CZK", "311100", "604100"},
            {"F", "0015", "F0015", "PZ", "F", "P", "1.3.2024", "ALFA", "1000", "1000", "1000.2", "1000.2",
             "CZK", "311100", "604100"}});
    // Receives the progress of a run. It keeps the kind of each difference as it is reported and
    // ignores the record counter.
    struct TPrubeh : TPrubehZuctovani {
        QStringList druhy;
        void Zaznam(int, int) override {}
        void Druh(const QString &druh) override { druhy << druh; }
    };
    // Everything the window would ask for or look up is passed in: the series, the home currency,
    // the limit, the day and the records. The fixed day makes the document dates predictable.
    TZuctovaniRozdiluVstup vstup;
    vstup.Titulek = QStringLiteral("Pohledávky a závazky");
    vstup.Rada = QStringLiteral("ID");
    vstup.DomaciMena = QStringLiteral("CZK");
    vstup.Dnes = TDateTime::encodeDate(2024, 3, 25);
    vstup.Zaznamy = c->taPZ;
    // Below the smallest difference nothing is settled; at the limit both are.
    vstup.Limit = 0;
    // With a limit of 0 both the 0.40 and the 0.20 are too large. This run also has to leave the
    // records untouched, since the next one settles the same two.
    TPrubeh nic;
    const TProtokolZuctovani zadny = TZuctovaniRozdiluPlateb(*c).Proved(vstup, &nic);
    EXPECT_EQ(zadny.Zuctovano, 0);
    EXPECT_EQ(zadny.Radky.last(),
              QStringLiteral("Nenalezen žádný rozdíl platby ani kurzový rozdíl ke zúčtování."));
    vstup.Limit = 1;
    TPrubeh prubeh;
    const TProtokolZuctovani p = TZuctovaniRozdiluPlateb(*c).Proved(vstup, &prubeh);
    // The rules neither open a window nor show a message; all they have to say is in the protocol
    // they return.
    EXPECT_TRUE(FormsHost().OpenForms().empty());
    EXPECT_EQ(m_boxes.texts(), QStringList());
    EXPECT_EQ(p.Zuctovano, 2);
    // Here the heading and the limit are one entry with a line break inside. The entries about
    // records therefore start at index 3, while the text shown by the window has them from its
    // fifth line.
    EXPECT_EQ(p.Radky.value(0),
              QStringLiteral("Protokol o zúčtování haléřového vyrovnání a kurzových rozdílů "
                             "\r\n(menších nebo rovno 1 CZK)"));
    EXPECT_EQ(p.Radky.mid(3),
              (QStringList{QStringLiteral("Úhrada dokladu F0011 byla dorovnána dokladem ID0001"),
                           QStringLiteral("Úhrada dokladu F0015 byla dorovnána dokladem ID0002"),
                           QStringLiteral("Zúčtováno 2 záznamů haléřového vyrovnání a kurzových "
                                          "rozdílů")}));
    // The kind is reported once for each settled record, and nothing is added for the two the zero
    // limit passed over, as that run had its own receiver.
    EXPECT_EQ(prubeh.druhy, (QStringList{"Haléřové vyrovnání", "Haléřové vyrovnání"}));
    // Without a payment date the documents take the run's date.
    EXPECT_EQ(Hodnota(QStringLiteral("/CDATA/S"), "CINTDOKL.DB", QStringLiteral("Doklad"),
                      QStringLiteral("ID0002"), "KdyUcPripad")
                  .toDate(),
              QDate(2024, 3, 25));
    // The shortfall is raised to the total and the surplus lowered to it, the same as when the
    // window runs the settlement.
    EXPECT_NEAR(Castka("F0011", "UhrazVlastni"), 1000, 0.001);
    EXPECT_NEAR(Castka("F0015", "Uhrazeno"), 1000, 0.001);

    // The advance: its journal row paired with the record, the document posted.
    Vzor({{"UcetMD", QStringLiteral("311100")}, {"UcetD", QStringLiteral("604100")}});
    // Two advances of the same bank document again: key 7 is to be settled and key 8 to fail on a
    // lock.
    RowsC(QStringLiteral("CBANKAP.DB"), {"DoklRada", "DoklCislo", "Klic"},
          {{"B", "0001", "7"}, {"B", "0001", "8"}});
    RadekDeniku("B", "0001", 7, 0, 500, "221100", "324100", QDate(2024, 2, 10), "B");
    RadekDeniku("B", "0001", 8, 0, 300, "221100", "324100", QDate(2024, 2, 12), "B");
    TZuctovaniZalohyVstup zaloha;
    zaloha.Titulek = vstup.Titulek;
    zaloha.Rada = QStringLiteral("ID");
    zaloha.UcetZalohy = QStringLiteral("324100");
    zaloha.UcetZaznamu = QStringLiteral("311100");
    zaloha.Firma = QStringLiteral("ALFA");
    zaloha.ParZnak = QStringLiteral("P7");
    zaloha.DokladS = QStringLiteral("F0001");
    zaloha.Doklad = QStringLiteral("B0001");
    zaloha.Agenda = QStringLiteral("B");
    // The designation B0001 fits both advances; the key decides which journal row is marked.
    zaloha.Klic = 7;
    // A value finer than a hundredth, to show the rounding: 500.004 is posted as 500.
    zaloha.Castka = 500.004;
    zaloha.Datum = TDateTime::encodeDate(2024, 3, 26);
    const TProtokolZuctovani zuctovana = TZuctovaniZalohy(*c).Proved(zaloha);
    EXPECT_TRUE(zuctovana.Provedeno);
    // The differences above already used ID0001 and ID0002 of the same series.
    EXPECT_EQ(zuctovana.Radky, QStringList{QStringLiteral("Záloha B0001 byla zúčtována dokladem ID0003")});
    EXPECT_EQ(IntDokl("ID0003", "UcetMD"), QStringLiteral("324100"));
    EXPECT_EQ(IntDokl("ID0003", "UcetD"), QStringLiteral("311100"));
    EXPECT_DOUBLE_EQ(IntDokl("ID0003", "Castka").toDouble(), 500);
    const auto parZnak = [this](int klic) {
        return Hodnota(QStringLiteral("/CDATA/S"), "CDENIK.DB", QStringLiteral("DoklRada;DoklCislo;Klic"),
                       QVariantList{QStringLiteral("B"), QStringLiteral("0001"), klic}, "ParZnak")
            .toString();
    };
    EXPECT_EQ(parZnak(7), QStringLiteral("F0001"));
    // The next one's journal row held by another station: nothing stays, the protocol says why.
    OtherStationEdit holder(QStringLiteral("jana"), Root(QStringLiteral("pri2")),
                            unit + QStringLiteral("/CDATA/S"), QStringLiteral("CDENIK.DB"),
                            QStringLiteral("Klic"), QStringLiteral("8"));
    ASSERT_TRUE(holder.Held());
    // Only the key changes; the rest of the input is the one that has just succeeded, so the lock
    // alone explains the failure.
    zaloha.Klic = 8;
    const TProtokolZuctovani drzena = TZuctovaniZalohy(*c).Proved(zaloha);
    EXPECT_EQ(holder.Release(), 0);
    // A held row is not thrown as an exception: the result says that nothing was done, and its
    // single line names the station's user.
    EXPECT_FALSE(drzena.Provedeno);
    ASSERT_EQ(drzena.Radky.size(), 1);
    EXPECT_TRUE(drzena.Radky[0].startsWith(QStringLiteral("Při zúčtování zálohy B0001 se vyskytla chyba ")));
    EXPECT_TRUE(drzena.Radky[0].contains(QStringLiteral("jana")));
    // The document is gone together with the mark, so a failed run leaves neither half of the
    // settlement behind.
    EXPECT_EQ(IntDokl("ID0004", "Doklad"), QStringLiteral("<none>"));
    EXPECT_EQ(parZnak(8), QString());
    EXPECT_EQ(m_boxes.texts(), QStringList());
}

// The pairing mark of a settled advance goes on the paying cash document or bank item as a typed
// change of it: the user needs the right to change that record in its agenda, by its author
// ("zápis a změna všech" for another user's). Without it nothing is settled, no internal document
// is made and no mark set, and the refusal names the right and the agenda; with it the advance is
// settled.
TEST_F(ReceivablesSettlementTest, ThePairingMarkNeedsTheRightToChangeThePayingRecord) {
    // Any number other than the current user's will do; it makes the paying records another
    // user's, so the right to change one's own is not enough for them.
    const QByteArray jiny = QByteArray::number(SystemApp().BoUser().ID() + 1);
    RowsC(QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo", "Doklad", "UID"},
          {{"P", "0009", "P0009", jiny.constData()}});
    RowsC(QStringLiteral("CBANKAP.DB"), {"DoklRada", "DoklCislo", "Klic", "UID"},
          {{"B", "0009", "7", jiny.constData()}});
    // A cash document is one journal row with the key 0, while a bank item is found by its own
    // key, here 7. Both credit the advance account.
    RadekDeniku("P", "0009", 0, 0, 400, "221100", "324100", QDate(2024, 2, 9), "P");
    RadekDeniku("B", "0009", 7, 0, 500, "221100", "324100", QDate(2024, 2, 10), "B");
    // The cases share the same two advances, so the refused ones come first: they must leave the
    // rows unmarked for the later cases, which settle them. A null refusal means that the
    // settlement is expected to succeed.
    const struct Pripad {
        const char *nazev;
        const char *agenda, *doklad;
        int klic;
        const char *soubor;
        qint32 entita, pravo;
        const char *odmitnuto;
    } pripady[] = {
        {"cash, read only", "P", "P0009", 0, "CPOKL.DB", EntitaPokladna, RightRead, "zápis a změna všech"},
        {"bank item, change own", "B", "B0009", 7, "CBANKAP.DB", EntitaBankovniVypisy, RightEditOwn,
         "zápis a změna všech"},
        {"cash, change all", "P", "P0009", 0, "CPOKL.DB", EntitaPokladna, RightEditAll, nullptr},
        {"bank item, change all", "B", "B0009", 7, "CBANKAP.DB", EntitaBankovniVypisy, RightEditAll, nullptr},
    };
    for (const Pripad &k : pripady) {
        SCOPED_TRACE(k.nazev);
        TZuctovaniZalohyVstup zaloha;
        zaloha.Titulek = QStringLiteral("Pohledávky a závazky");
        zaloha.Rada = QStringLiteral("ID");
        zaloha.UcetZalohy = QStringLiteral("324100");
        zaloha.UcetZaznamu = QStringLiteral("311100");
        zaloha.DokladS = QStringLiteral("F0001");
        zaloha.Doklad = QLatin1String(k.doklad);
        zaloha.Agenda = QLatin1String(k.agenda);
        zaloha.Klic = k.klic;
        zaloha.Castka = 100;
        zaloha.Datum = TDateTime::encodeDate(2024, 3, 26);
        // Exactly one right is on for the paying agenda in each case, so the outcome can be put
        // down to that right alone.
        for (qint32 pravo : {RightRead, RightInsert, RightEditOwn, RightEditAll, RightFull})
            SystemApp().BoUser().SetRight(kFirmaSpolecne, k.entita, pravo == k.pravo, pravo);
        const QString klic = QStringLiteral("DoklRada;DoklCislo;Klic");
        const QVariantList radek{QString::fromLatin1(k.agenda), QStringLiteral("0009"), k.klic};
        const auto doklady = [this] {
            return StoredRows(unit + QStringLiteral("/CDATA/S"), QStringLiteral("CINTDOKL.DB"), {"Doklad"});
        };
        // The documents are listed before the run, since those of earlier cases stay; only the
        // change made by this case counts.
        const QStringList pred = doklady();
        const TProtokolZuctovani p = TZuctovaniZalohy(*c).Proved(zaloha);
        for (qint32 pravo : {RightInsert, RightEditOwn, RightEditAll, RightFull})
            SystemApp().BoUser().SetRight(kFirmaSpolecne, k.entita, true, pravo);
        // One expected mark serves both places, the journal row and the paying record: empty after
        // a refusal, F0001 after a settlement.
        const QString znak = k.odmitnuto ? QString() : QStringLiteral("F0001");
        EXPECT_EQ(Hodnota(QStringLiteral("/CDATA/S"), "CDENIK.DB", klic, radek, "ParZnak").toString(), znak);
        // Series and number are enough here, because each of the two paying documents has a single
        // record in its table.
        EXPECT_EQ(Hodnota(QStringLiteral("/CDATA/S"), k.soubor, QStringLiteral("DoklRada;DoklCislo"),
                          QVariantList{radek[0], radek[1]}, "ParZnak")
                      .toString(),
                  znak);
        if (!k.odmitnuto) {
            EXPECT_TRUE(p.Provedeno) << p.Radky.join(u'\n').toStdString();
            // Exactly one document is added for a settled advance, whatever earlier cases made.
            EXPECT_EQ(doklady().size(), pred.size() + 1);
            continue;
        }
        EXPECT_FALSE(p.Provedeno);
        // The refusal comes back as the only line of the protocol. It names the right that is
        // missing, to change all records, even for a user who may change their own, and takes the
        // agenda's caption from the entity tree.
        EXPECT_EQ(p.Radky, QStringList{QStringLiteral("Nemáte přístupové oprávnění\n'%1' pro %2.")
                                           .arg(QString::fromUtf8(k.odmitnuto),
                                                EntityTree().FindById(k.entita)->GetCaption())});
        EXPECT_EQ(doklady(), pred) << "no internal document made";
    }
}
