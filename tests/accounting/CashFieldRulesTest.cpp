// The field-change rules of the cash desk record.

#include "CashRecordFixture.h"

#include "platform/sql/TQuery.h"

namespace {

// Compared whole with the question that a rename of a saved document raises, so a change of its
// wording has to be made here too.
const QString kZmenaOznaceni = QStringLiteral(
    "Změnil(a) jste označení dokladu, což není obvyklý úkon. Uložit změněné označení dokladu?");

} // namespace

// Gives every test three saved documents in series P, the first with two items, and helpers to add
// paid documents and to read a designation in both of its forms. The tests assign fields of the
// cash desk record and check what the change rules did to the other fields.
class CashFieldRulesTest : public CashRecordTest {
protected:
    void SetUp() override {
        CashRecordTest::SetUp();
        // A fatal failure in the base SetUp ends only that function, so without this check the
        // rows below would be written into a fixture that is not ready.
        if (HasFatalFailure())
            return;
        // The highest number is 0003, so the next one offered is P0004. Only P0001 has items,
        // which lets the rename tests count 2 rows before a move and 0 after it.
        RowsC(QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo", "Doklad"},
              {{"P", "0001", "P0001"}, {"P", "0002", "P0002"}, {"P", "0003", "P0003"}});
        RowsC(QStringLiteral("CPOKLSD.DB"), {"DoklRada", "DoklCislo", "Klic"},
              {{"P", "0001", "1"}, {"P", "0001", "2"}});
    }
    // A receivable or payable, text values by field name over the defaults of an unpaid one.
    void PZ(std::initializer_list<std::pair<const char *, const char *>> values) {
        // A table object of its own writes the row, independent of the cursor and state of
        // c->taPZ; the refresh at the end makes the row visible there.
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CPZ.DB"));
        t.Open();
        t.Append();
        // Each value is set as text and converted by its field, so one list can mix amounts, flags
        // and names. The values are read as UTF-8 because some have Czech letters.
        for (const auto &[field, value] : values)
            t.FieldByName(QString::fromLatin1(field))->SetAsString(QString::fromUtf8(value));
        t.Post();
        c->taPZ->Refresh();
    }
    // Joins the whole designation with its series and number, as in "P0001|P0001", so a rule that
    // changed one form and not the other shows in a single comparison. An empty designation gives
    // "|".
    QString Oznaceni() {
        return P("Doklad")->AsString() + u'|' + P("DoklRada")->AsString() + P("DoklCislo")->AsString();
    }
};

// The answer to the question picks the outcome: No restores what the document had before, Yes
// takes the next free number. Both forms of the designation must follow in either case.
TEST_F(CashFieldRulesTest, AUsedDesignationOffersTheNextNumberAndNoRestoresTheFormerOne) {
    const QString used =
        QStringLiteral("Označení dokladu P0002 je již použité. Chcete nastavit označení dokladu "
                       "podle posledního použitého čísla na P0004?");
    Najdi("P", "0001");
    c->taPokladna->Edit();
    m_boxes.push(IDNO);
    P("Doklad")->SetAsString(QStringLiteral("P0002"));
    EXPECT_EQ(m_boxes.texts().last(), used);
    EXPECT_EQ(Oznaceni(), QStringLiteral("P0001|P0001"));
    // No has put P0001 back, so the same assignment runs into the same used number again and this
    // time gets the next one.
    m_boxes.push(IDYES);
    P("Doklad")->SetAsString(QStringLiteral("P0002"));
    EXPECT_EQ(Oznaceni(), QStringLiteral("P0004|P0004"));
    c->taPokladna->Cancel();

    // A new document has no designation of its own to go back to.
    m_boxes.push(IDNO);
    // Novy assigns the designation itself, so its answer is queued before the call. With no former
    // value to restore, No leaves both forms empty.
    Novy("P0002");
    EXPECT_EQ(Oznaceni(), QStringLiteral("|"));
    c->taPokladna->Cancel();

    // A series that does not exist is refused and the former designation stays.
    Novy("P0007");
    // The abort comes out of the assignment itself, and neither the whole designation nor its
    // parts may keep anything of QQ0001.
    EXPECT_THROW(P("Doklad")->SetAsString(QStringLiteral("QQ0001")), EAbort);
    EXPECT_EQ(Oznaceni(), QStringLiteral("P0007|P0007"));
    c->taPokladna->Cancel();
}

// Follows one document through a refused rename, a cancelled one, a failed save and a good save.
// Its two items may change their number only in the last.
TEST_F(CashFieldRulesTest, ARenamedSavedDocumentsItemsFollowItsSaveOnly) {
    Najdi("P", "0001");
    c->taPokladna->Edit();
    m_boxes.push(IDNO);
    P("Doklad")->SetAsString(QStringLiteral("P0005"));
    EXPECT_EQ(m_boxes.texts().last(), kZmenaOznaceni);
    EXPECT_EQ(Oznaceni(), QStringLiteral("P0001|P0001"));

    m_boxes.push(IDYES);
    P("Doklad")->SetAsString(QStringLiteral("P0005"));
    EXPECT_EQ(Oznaceni(), QStringLiteral("P0005|P0005"));
    EXPECT_EQ(Polozky("P", "0001"), 2) << "pending until the header is written";
    c->taPokladna->Cancel();
    EXPECT_EQ(Polozky("P", "0001"), 2);

    // A save that fails (another station took the number meanwhile) moves nothing.
    c->taPokladna->Edit();
    m_boxes.push(IDYES);
    P("Doklad")->SetAsString(QStringLiteral("P0005"));
    // P0005 is still free when the rename is confirmed and is taken right after it, so only the
    // Post can notice.
    Rows(QStringLiteral("/CDATA/S"), QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo", "Doklad"},
         {{"P", "0005", "P0005"}});
    // A different question from the one answered Yes above: that one confirmed the rename, this
    // one offers a higher number, and No lets the save abort.
    m_boxes.push(IDNO); // do not raise the number
    EXPECT_THROW(c->taPokladna->Post(), EAbort);
    EXPECT_EQ(Polozky("P", "0001"), 2);
    EXPECT_EQ(Polozky("P", "0005"), 0);
    // The number under which the items are known to stand must still be 0001. Had it advanced to
    // 0005 with the failed save, the next move would look for the items where there are none.
    EXPECT_EQ(c->PolozkyPokladnyCislo(), QStringLiteral("0001"));

    // The failed Post left the record in edit, so the rename goes on without another Edit. Saved
    // as P0006, it takes both items along from 0001.
    m_boxes.push(IDYES);
    P("Doklad")->SetAsString(QStringLiteral("P0006"));
    c->taPokladna->Post();
    EXPECT_EQ(Polozky("P", "0001"), 0);
    EXPECT_EQ(Polozky("P", "0006"), 2);
}

// Both the old and the new number contain apostrophes. Placed in the query's text, the new one
// would end the literal and continue as a condition of its own; passed as a value, it is stored
// letter by letter.
TEST_F(CashFieldRulesTest, TheItemsAreMovedWithBoundValues) {
    RowsC(QStringLiteral("CPOKLSD.DB"), {"DoklRada", "DoklCislo", "Klic"}, {{"P", "0'1", "3"}});
    RowsC(QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo", "Doklad"}, {{"P", "0'1", "P0'1"}});
    Najdi("P", "0'1");
    c->taPokladna->Edit();
    // Called directly, past the designation's rule and the save, so only the move itself is
    // tested. The arguments are the old series and number, then the new ones.
    c->PrejmenujPolozkyPokladny(QStringLiteral("P"), QStringLiteral("0'1"), QStringLiteral("P"),
                                QStringLiteral("0' OR ''='"));
    EXPECT_EQ(Polozky("P", "0' OR ''='"), 1);
    EXPECT_EQ(Polozky("P", "0001"), 2) << "nothing else moved";
    EXPECT_EQ(c->PolozkyPokladnyCislo(), QStringLiteral("0' OR ''='"));
    c->taPokladna->Cancel();
}

// The rate arrives with the series when the designation is set: 25 for PD, 13 for the same series
// once PrepMenyPomerem is on, and 1 for P. The second half uses the rate to convert amounts.
TEST_F(CashFieldRulesTest, TheSeriesCurrencyBringsItsRateAnEmuCurrencyTheEuros) {
    Novy("PD0001");
    EXPECT_EQ(P("Kurz")->AsFloat(), 25.0);
    c->taPokladna->Cancel();
    SetFirma("PrepMenyPomerem", true);
    Novy("PD0001");
    EXPECT_EQ(P("Kurz")->AsFloat(), 13.0);
    c->taPokladna->Cancel();
    Novy("P0009");
    EXPECT_EQ(P("Kurz")->AsFloat(), 1.0);

    // Foreign amounts are converted; a failed conversion warns and keeps the home amount.
    SetFirma("PouzitCiziMeny", true);
    SetFirma("PrepMenyPomerem", false);
    c->taPokladna->Cancel();
    Novy("PE0001");
    // With foreign currencies on, the assignment of the amount fills the home amount as well: 10
    // at the rate 25 makes 250.
    P("Castka")->SetAsFloat(10);
    EXPECT_EQ(P("CastkaVlastni")->AsFloat(), 250.0);
    c->taPokladna->Cancel();
    // Adds a series whose currency XXX cannot be converted, so that the failing branch can be
    // reached.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"), {"Rada", "Agenda", "Mena"},
         {{"PX", "P", "XXX"}});
    l->taDoklRady->Refresh();
    m_boxes.push(IDOK); // the rate and its quantity of the series are converted too
    m_boxes.push(IDOK);
    Novy("PX0001");
    // Put in by hand before the foreign amount, so that a failed conversion that overwrote the
    // home amount, even with zero, would be noticed.
    P("CastkaVlastni")->SetAsFloat(99);
    m_boxes.push(IDOK);
    P("Castka")->SetAsFloat(10);
    EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("Nelze provést přepočet měny XXX")));
    EXPECT_EQ(P("CastkaVlastni")->AsFloat(), 99.0);
    c->taPokladna->Cancel();
}

// Each case assigns a paid document's designation to a new record and compares the messages, the
// choice asked for and the fields taken over. Whether the user chose the document and agreed to
// the takeover is preset in m_vyber.
TEST_F(CashFieldRulesTest, ThePaidDocumentBringsItsData) {
    // The address book knows AB under another name and place than the paid document does, so the
    // cases show which source wins: the document's own "Jiný název" and "Kdesi".
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LADRESY.DB"), {"Firma", "Nazev", "PSC", "Misto"},
         {{"AB", "Adresář s.r.o.", "11000", "Praha"}});
    l->taAdresy->Refresh();
    // Partly paid: 1210 - 210 leaves 1000, the amount expected in the case that takes everything
    // over.
    PZ({{"DoklSRada", "FP"},
        {"DoklSCislo", "1"},
        {"DokladS", "FP1"},
        {"Mena", "CZK"},
        {"Celkem", "1210"},
        {"CelkemVlastni", "1210"},
        {"Uhrazeno", "210"},
        {"UhrazVlastni", "210"},
        {"Text", "Nákup"},
        {"Firma", "AB"},
        {"FirmaNazev", "Jiný název"},
        {"FirmaPSC", "99999"},
        {"FirmaMisto", "Kdesi"},
        {"Stredisko", "S1"},
        {"Druh", "VYD"}});
    // Cancelled and in another currency, so it raises two messages and brings no amount. It has a
    // firm code but no firm name, and the name must stay empty rather than come from the address
    // book.
    PZ({{"DoklSRada", "FP"},
        {"DoklSCislo", "2"},
        {"DokladS", "FP2"},
        {"Mena", "EUR"},
        {"Celkem", "100"},
        {"Firma", "AB"},
        {"Stredisko", "S2"},
        {"Stornovano", "True"}});
    PZ({{"DoklSRada", "FP"},
        {"DoklSCislo", "3"},
        {"DokladS", "FP3"},
        {"Mena", "CZK"},
        {"Celkem", "100"},
        {"Uhrazeno", "100"}});

    // upozorneni, chosen and takeOver set up the situation; the rest is expected. boxes holds the
    // exact messages in their order, and castka applies to both the foreign and the home amount.
    struct Case {
        const char *what, *doklad;
        bool upozorneni, chosen, takeOver;
        QStringList boxes;
        const char *firmaNazev, *misto, *stredisko;
        double castka;
    } cases[] = {
        {"taken over with the amount still to pay",
         "FP1",
         true,
         true,
         true,
         {},
         "Jiný název",
         "Kdesi",
         "S1",
         1000},
        {"only the designation", "FP1", true, true, false, {}, "", "", "", 0},
        {"cancelled", "FP1", true, false, true, {}, "", "", "", 0},
        {"an import: no question, no amount", "FP1", false, false, false, {}, "Jiný název", "Kdesi", "S1", 0},
        {"another currency",
         "FP2",
         true,
         true,
         true,
         {QStringLiteral("Upozornění: uhrazovaný doklad FP2 je stornován."),
          QStringLiteral(
              "Měna pohledávky/závazku je jiná než je měna v dokladu úhrady, doplňte uhrazovanou částku "
              "ručně (ve vlastní měně i v měně pohledávky/závazku).")},
         "",
         "",
         "S2",
         0},
        {"settled",
         "FP3",
         true,
         true,
         true,
         {QStringLiteral("Upozornění: uhrazovaný doklad FP3 je již uhrazen.")},
         "",
         "",
         "",
         0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        c->UpozorneniUhrad = k.upozorneni;
        // An empty choice plays the user who closes the selection without picking anything.
        m_vyber->chosen = k.chosen ? QString::fromLatin1(k.doklad) : QString();
        m_vyber->takeOver = k.takeOver;
        m_vyber->asked.clear();
        Novy("P0009");
        // Counted after Novy, so that only messages raised by the paid document's rule are
        // compared.
        const std::size_t shown = m_boxes.shown().size();
        for (int i = 0; i < k.boxes.size(); ++i)
            m_boxes.push(IDOK);
        P("DokladS")->SetAsString(QString::fromLatin1(k.doklad));
        QStringList texts = m_boxes.texts().mid(int(shown));
        EXPECT_EQ(texts, k.boxes);
        // With UpozorneniUhrad off the selection must not be asked for at all; otherwise it is
        // asked for once, by the document's designation.
        EXPECT_EQ(m_vyber->asked,
                  k.upozorneni ? QStringList{QStringLiteral("Doklad %1 1").arg(k.doklad)} : QStringList());
        // The designation is split into series and number in every case, even when the choice was
        // cancelled and nothing else was taken over.
        EXPECT_EQ(P("DoklSRada")->AsString() + P("DoklSCislo")->AsString(), QString::fromLatin1(k.doklad));
        EXPECT_EQ(P("FirmaNazev")->AsString(), QString::fromUtf8(k.firmaNazev));
        EXPECT_EQ(P("FirmaMisto")->AsString(), QString::fromUtf8(k.misto));
        EXPECT_EQ(P("Stredisko")->AsString(), QLatin1String(k.stredisko));
        EXPECT_EQ(P("Castka")->AsFloat(), k.castka);
        EXPECT_EQ(P("CastkaVlastni")->AsFloat(), k.castka);
        EXPECT_FALSE(P("ZpracovatDPH")->AsBoolean());
        c->taPokladna->Cancel();
    }
    c->UpozorneniUhrad = true;
    // A paid document missing from the receivables: nothing taken over, nothing said.
    m_vyber->asked.clear();
    Novy("P0009");
    P("DokladS")->SetAsString(QStringLiteral("FP9"));
    // The split needs no matching receivable: FP9 is taken apart although no such document exists.
    EXPECT_EQ(P("DoklSRada")->AsString() + P("DoklSCislo")->AsString(), QStringLiteral("FP9"));
    EXPECT_TRUE(m_vyber->asked.isEmpty());
    EXPECT_TRUE(P("Druh")->AsString().isEmpty());
    c->taPokladna->Cancel();
    // The kind comes with the paid document and sets the direction and the column.
    m_vyber->chosen.clear();
    Novy("P0009");
    P("DokladS")->SetAsString(QStringLiteral("FP1"));
    EXPECT_EQ(P("Druh")->AsString(), QStringLiteral("VYD"));
    EXPECT_EQ(P("SmerPlatby")->AsString(), QStringLiteral("V"));
    EXPECT_EQ(P("Sloupec")->AsString(), QStringLiteral("02"));
    c->taPokladna->Cancel();
}

// PRI normally stands for a receipt; on a payment of a document of type D it has to end up as an
// outgoing payment, V, in both kinds of unit tried here.
TEST_F(CashFieldRulesTest, AKindOnAPaymentOfACreditNoteRunsAgainstItsDirection) {
    PZ({{"DoklSRada", "FP"},
        {"DoklSCislo", "4"},
        {"DokladS", "FP4"},
        {"TypDokladu", "D"},
        {"Mena", "CZK"},
        {"Druh", "PRI"},
        {"ParZnak", "VS4"}});
    for (const char *kind : {"J", "P"}) {
        SCOPED_TRACE(kind);
        Jednoduche(QString::fromLatin1(kind));
        // Switches off the question about the paid document, so no choice has to be prepared.
        c->UpozorneniUhrad = false;
        Novy("P0009");
        P("DokladS")->SetAsString(QStringLiteral("FP4"));
        EXPECT_EQ(P("TypDokladuS")->AsString(), QStringLiteral("D"));
        // Assigned on its own after the paid document, so the kind's rule runs when TypDokladuS is
        // already D.
        P("Druh")->SetAsString(QStringLiteral("PRI"));
        EXPECT_EQ(P("SmerPlatby")->AsString(), QStringLiteral("V"));
        // What else follows from the kind depends on the unit: accounts and the pairing symbol for
        // P, the column for the other one.
        if (typ == u"P") {
            EXPECT_EQ(P("UcetMD")->AsString(), QStringLiteral("602000"));
            EXPECT_EQ(P("UcetD")->AsString(), QString()) << "the series' account, which P has none of";
            EXPECT_EQ(P("ParZnak")->AsString(), QStringLiteral("VS4"));
        } else {
            EXPECT_EQ(P("Sloupec")->AsString(), QStringLiteral("01"));
        }
        c->taPokladna->Cancel();
    }
}

// A match leads to a choice and fills in the chosen document, no match leads to a message, and a
// malformed symbol is refused outright.
TEST_F(CashFieldRulesTest, TheVariableSymbolFindsThePaidDocument) {
    // Symbol 11 belongs to one document and 22 to two, so the loop covers a single match and
    // several.
    PZ({{"DoklSRada", "FP"}, {"DoklSCislo", "1"}, {"DokladS", "FP1"}, {"VarSym", "11"}, {"Mena", "CZK"}});
    PZ({{"DoklSRada", "FP"}, {"DoklSCislo", "2"}, {"DokladS", "FP2"}, {"VarSym", "22"}, {"Mena", "CZK"}});
    PZ({{"DoklSRada", "FP"},
        {"DoklSCislo", "3"},
        {"DokladS", "FP3"},
        {"VarSym", "22"},
        {"Mena", "CZK"},
        {"Celkem", "100"}});
    for (const char *symbol : {"11", "22"}) {
        Novy("P0009");
        m_vyber->asked.clear();
        // FP3 is preset for both symbols although it carries 22. For 11 this shows that the
        // document comes from the choice and not straight from the row found.
        m_vyber->chosen = QStringLiteral("FP3");
        m_vyber->takeOver = false;
        P("VarSym")->SetAsString(QLatin1String(symbol));
        // A single entry is expected even though filling in DokladS runs that field's rule too;
        // that rule must not ask a second time.
        EXPECT_EQ(m_vyber->asked, QStringList{QStringLiteral("VarSym %1 1").arg(QLatin1String(symbol))})
            << "the choice, also of one row";
        EXPECT_TRUE(c->UhrDoklVybranDleVarSym);
        EXPECT_EQ(P("DokladS")->AsString(), QStringLiteral("FP3")) << "the paid document's rule asks no more";
        c->taPokladna->Cancel();
    }
    // None: the message by the right to the receivables and by the kind of unit.
    const struct {
        const char *kind;
        bool bezPristupu;
        QString text;
    } none[] = {
        {"J", false,
         QStringLiteral(
             "V pohledávkách a závazcích neexistuje variabilní symbol 33.\r\nPokud chcete pohledávky a "
             "závazky otevřít, použijte Navigátor (F12) z údaje Uhrazovaný doklad.")},
        {"H", false,
         QStringLiteral(
             "V plánovaných příjmech a výdajích neexistuje variabilní symbol 33.\r\nPokud chcete plánované "
             "příjmy a výdaje otevřít, použijte Navigátor (F12) z údaje Uhrazovaný doklad.")},
        {"J", true, QStringLiteral("V seznamu pohledávek a závazků není variabilní symbol 33.")},
    };
    for (const auto &k : none) {
        Jednoduche(QString::fromLatin1(k.kind));
        // Set anew for each case, since the right would otherwise carry over from the case before.
        SystemApp().BoUser().SetRight(kFirmaSpolecne, 1050, k.bezPristupu, 10);
        Novy("P0009");
        m_boxes.push(IDOK);
        P("VarSym")->SetAsString(QStringLiteral("33"));
        EXPECT_EQ(m_boxes.shown().back().text, k.text);
        // The caption follows the kind of unit too: Hotovost for H, Pokladna for the others.
        EXPECT_EQ(m_boxes.shown().back().caption,
                  k.kind == QLatin1String("H") ? QStringLiteral("Hotovost") : QStringLiteral("Pokladna"));
        c->taPokladna->Cancel();
    }
    // A letter or an apostrophe is refused before any query.
    Novy("P0009");
    // No answer is queued and the field must be null afterwards, so the refused text leaves no
    // trace in the record.
    EXPECT_THROW(P("VarSym")->SetAsString(QStringLiteral("1' OR '1")), EAbort);
    EXPECT_TRUE(P("VarSym")->IsNull());
    c->taPokladna->Cancel();
}

// The first half treats the VAT date as the switch of the VAT fields on a new document; the second
// edits a saved one, where a change of kind may not replace the VAT type without asking.
TEST_F(CashFieldRulesTest, TheVatDateFillsOrClearsTheVatFieldsAndAnEditAsksForTheKindsVatType) {
    Novy("P0009");
    // Entered before the date, to show that the date fills the other amounts with zero but leaves
    // one already given at 100.
    P("ZaklDPHz")->SetAsFloat(100);
    P("DatumDPH")->SetAsDateTime(TDateTime::encodeDate(2004, 6, 1));
    for (const char *name : {"DPHz", "ZaklDPHs", "DPHs", "BezDane"})
        EXPECT_EQ(Castka(P(name)), 0.0) << name;
    EXPECT_EQ(P("ZaklDPHz")->AsFloat(), 100.0);
    EXPECT_TRUE(P("ZpracovatDPH")->AsBoolean());
    P("TypDPH")->SetAsString(QStringLiteral("U"));
    // Clearing the date undoes more than setting it did: the entered 100 and the VAT type go too,
    // and the amounts become null, not zero.
    P("DatumDPH")->Clear();
    EXPECT_TRUE(P("TypDPH")->IsNull());
    for (const char *name : {"ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane"})
        EXPECT_TRUE(P(name)->IsNull()) << name;
    EXPECT_FALSE(P("ZpracovatDPH")->AsBoolean());
    c->taPokladna->Cancel();

    PlatceDPH(true);
    Najdi("P", "0002");
    c->taPokladna->Edit();
    // No keeps the VAT type empty. The same PRI is then assigned again, and the rule must run
    // although the kind does not change; Yes takes over the type U.
    m_boxes.push(IDNO);
    P("Druh")->SetAsString(QStringLiteral("PRI"));
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Nastavit typ DPH podle druhu účtování?"));
    EXPECT_TRUE(P("TypDPH")->AsString().isEmpty());
    m_boxes.push(IDYES);
    P("Druh")->SetAsString(QStringLiteral("PRI"));
    EXPECT_EQ(P("TypDPH")->AsString(), QStringLiteral("U"));
    c->taPokladna->Cancel();
}
