// The record check of the cash desk: errors, warnings, the check of a field as it is entered and
// the guard of the closed VAT period.

#include "CashRecordFixture.h"

// Runs the error and warning checks of a cash record and compares their exact texts. The tests
// reach the checks by two paths: a direct call of the check, whose list the helpers turn into
// plain texts, and an assignment to a field, where the attached events refuse the value with
// EAbort and the shown list lands in m_lists. To put a wrong value in without the second path, a
// test detaches the field events first and attaches them afterwards. Edits end in Cancel, so no
// broken record is posted.
class CashRecordCheckTest : public CashRecordTest {
protected:
    // A complete receipt of the kind PRI: no error, no warning.
    void Prijem(const char *doklad = "P0001") {
        // Novy appends the record, so it must come first. The field events stay attached
        // throughout: Prijem never sets SmerPlatby, yet an empty one is an error, so the complete
        // receipt relies on the events to fill it.
        Novy(doklad);
        P("KdyVystaveno")->SetAsDateTime(TDateTime::encodeDate(2004, 6, 1));
        P("Druh")->SetAsString(QStringLiteral("PRI"));
        P("ZpusobUctovani")->SetAsString(QStringLiteral("A"));
        P("CastkaVlastni")->SetAsFloat(100);
    }
    // A null field checks the whole record; a given field narrows the result to the messages that
    // concern it. The inner expectation holds the returned flag to the list: true exactly when
    // something was added.
    QStringList Chyby(TField *field = nullptr) {
        TCheckList errors;
        const bool any = c->ChybyPokladny(errors, field, true);
        EXPECT_EQ(any, !errors.empty());
        return Texts(errors);
    }
    // Works as Chyby does, but for warnings, which are gathered by a separate call and never mixed
    // into the errors.
    QStringList Varovani(TField *field = nullptr) {
        TCheckList warnings;
        const bool any = c->VarovaniPokladny(warnings, field, true);
        EXPECT_EQ(any, !warnings.empty());
        return Texts(warnings);
    }
};

TEST_F(CashRecordCheckTest, ErrorsOfTheWholeRecord) {
    Prijem();
    EXPECT_EQ(Chyby(), QStringList());
    EXPECT_EQ(Varovani(), QStringList());

    // Each case spoils one field of an otherwise valid receipt. The message quotes the value, so
    // an empty one leaves two spaces before the bracket. Direction V and column 02 are valid codes
    // in themselves; they fail only because the kind PRI has P and 01.
    struct Case {
        const char *field, *value;
        QString error;
    } cases[] = {
        {"ZpusobUctovani", "",
         QStringLiteral("Chybný způsob účtování  (seznam možných hodnot zobrazíte klávesou F12).")},
        {"ZpusobUctovani", "X",
         QStringLiteral("Chybný způsob účtování X (seznam možných hodnot zobrazíte klávesou F12).")},
        {"SmerPlatby", "V",
         QStringLiteral(
             "Směr platby neodpovídá zadanému druhu. Opravte směr platby nebo zkontrolujte směr platby "
             "v seznamu druhů.")},
        {"SmerPlatby", "",
         QStringLiteral("Chybný směr platby  (seznam možných hodnot zobrazíte klávesou F12).")},
        {"Sloupec", "02",
         QStringLiteral(
             "Sloupec deníku neodpovídá zadanému druhu. Zkontrolujte sloupec v seznamu druhů, zadejte "
             "znovu druh účtování. Sloupec se nastaví automaticky.")},
        {"Doklad", "",
         QStringLiteral("Nezadané označení dokladu. Zadejte jej, nebo vyberte ze seznamu dokladových "
                        "řad. Pro nové záznamy vyberte dokladovou řadu v obsahu, doklad se bude plnit "
                        "automaticky.")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.field);
        // With the events attached, the assignment could be refused or could fill other fields,
        // and the whole-record check would not see the single wrong value.
        TStoreEvents store(c->taPokladna);
        store.DetachFields(se::AllFieldEvents);
        // Kept as a variant so that a null comes back as null, not as an empty text.
        const QVariant before = P(k.field)->Value();
        P(k.field)->SetAsString(QString::fromUtf8(k.value));
        // Looks for the message among others, because one wrong value may break more than one
        // rule.
        EXPECT_TRUE(Chyby().contains(k.error)) << Chyby().join(u'\n').toStdString();
        // Restored while the events are still detached; the next case needs the valid receipt
        // back, without side effects.
        P(k.field)->SetAsVariant(before);
        store.AttachFields();
    }
    // A payment of a credit note may run against its kind.
    P("TypDokladuS")->SetAsString(QStringLiteral("D"));
    // The same V on the kind PRI was an error in the loop above, where TypDokladuS was not set, so
    // the type has to go in before the direction.
    P("SmerPlatby")->SetAsString(QStringLiteral("V"));
    EXPECT_EQ(Chyby(), QStringList());
    c->taPokladna->Cancel();
}

TEST_F(CashRecordCheckTest, WarningsOfVatAndOfAZeroAmount) {
    // A foreign series with no foreign amount: both warnings.
    Prijem("PE0001");
    P("Castka")->Clear();
    // The own amount is zeroed last, after the foreign one is cleared, so that both warnings have
    // their cause when the check runs.
    P("CastkaVlastni")->SetAsFloat(0);
    EXPECT_EQ(Varovani(),
              (QStringList{QStringLiteral("Nezadaná částka v cizí měně. U dokladové řady s cizí měnou "
                                          "zadejte částku v cizí měně (v záložce Měna)."),
                           QStringLiteral("Nulová častka.")}));
    // Narrowed to Castka, only one of the two warnings above remains.
    EXPECT_EQ(Varovani(P("Castka")).size(), 1);
    c->taPokladna->Cancel();

    const QString priznak =
        QStringLiteral("Příznak \"Zahrnout do zpracování DPH\" neodpovídá nastavení data DPH. "
                       "U zdanitelných plnění příznak nastavte, u záznamů bez DPH zrušte.");
    Prijem();
    P("DatumDPH")->SetAsDateTime(TDateTime::encodeDate(2004, 6, 1));
    P("TypDPH")->SetAsString(QStringLiteral("U"));
    // A VAT date and type are filled but the flag is off, which is the contradiction the warning
    // names.
    P("ZpracovatDPH")->SetAsBoolean(false);
    EXPECT_EQ(Varovani(), QStringList{priznak});
    P("SlozenyDokl")->SetAsBoolean(true);
    EXPECT_EQ(Varovani(), QStringList()) << "a summary document's VAT comes from its items";
    P("SlozenyDokl")->SetAsBoolean(false);
    P("ZpracovatDPH")->SetAsBoolean(true);
    P("ZaklDPHz")->SetAsFloat(100);
    // Goes in after the base, because assigning the base computes the VAT itself: 100 at 19 %
    // would give 19. The 25 is 6 off, too much for rounding.
    P("DPHz")->SetAsFloat(25);
    // Type U has rows only for the standard base and its tax in the fixture, so a non-taxable
    // amount does not belong to it.
    P("BezDane")->SetAsFloat(10);
    EXPECT_EQ(Varovani(),
              (QStringList{
                  QStringLiteral("Daň neodpovídá základu daně v sazbě 19 % (větší rozdíl, než jaký vzniká "
                                 "výpočtem z ceny s daní a zaokrouhlením)."),
                  QStringLiteral("Vyplnění údajů DPH neodpovídá zadanému typu DPH. U typu U se nezadává "
                                 "nezdanitelné plnění. Vyplňte jen údaje, které mají uveden řádek přiznání v "
                                 "seznamu typů DPH.")}))
        << Varovani().join(u'\n').toStdString();
    c->taPokladna->Cancel();
}

TEST_F(CashRecordCheckTest, AClosedVatPeriodRefusesAChangeOfAProcessedDocument) {
    // Both documents date from March, before the April period set below, and differ only in
    // ZpracovatDPH, so that flag alone decides the outcome.
    RowsC(QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo", "Doklad", "DatumDPH", "ZpracovatDPH", "DPHz"},
          {{"P", "0001", "P0001", "1.3.2004", "True", "10"},
           {"P", "0002", "P0002", "1.3.2004", "False", "10"}});
    SetFirma("ObdobiDPHOd", QDate(2004, 4, 1));
    SetFirma("ObdobiDPHDo", QDate(2004, 4, 30));
    Najdi("P", "0001");
    c->taPokladna->Edit();
    // Edit itself is allowed; the refusal comes with the assignment, and the field must hold its
    // former 10 afterwards.
    EXPECT_THROW(P("DPHz")->SetAsFloat(20), EAbort);
    EXPECT_EQ(P("DPHz")->AsFloat(), 10.0);
    ASSERT_FALSE(m_lists.shown.empty());
    ASSERT_EQ(m_lists.shown.back().lines.size(), 1);
    // Compared from the sixth character on; the start of the line is left untested.
    EXPECT_EQ(m_lists.shown.back().lines.first().mid(5),
              QStringLiteral("Nelze měnit údaje v uzavřeném období DPH. Zadejte povolené datum DPH nebo "
                             "změňte zpracovávané období DPH 1.4.2004 - 30.4.2004 v nastavení firmy)."));
    // Moving it into the open period is refused too: the former date lies in the closed one.
    EXPECT_THROW(P("DatumDPH")->SetAsDateTime(TDateTime::encodeDate(2004, 4, 10)), EAbort);
    c->taPokladna->Cancel();

    Najdi("P", "0002");
    c->taPokladna->Edit();
    P("DPHz")->SetAsFloat(20);
    EXPECT_EQ(P("DPHz")->AsFloat(), 20.0) << "not in VAT processing";
    c->taPokladna->Cancel();
}

TEST_F(CashRecordCheckTest, AColumnGoneFromTheRegisterFailsTheCheckOfEveryField) {
    // Column 77 is not among the fixture's columns 01 and 02, so the stored record is already
    // wrong before anything is entered.
    RowsC(QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo", "Doklad", "Sloupec", "Druh"},
          {{"P", "0001", "P0001", "77", "PRI"}});
    Najdi("P", "0001");
    c->taPokladna->Edit();
    const struct {
        const char *field, *value;
    } cases[] = {{"Doklad", "P0001"}, {"VarSym", "123"}, {"Druh", "PRI"}, {"ZpusobUctovani", "A"},
                 {"Sloupec", "77"},   {"UcetMD", "211"}, {"UcetD", "311"}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.field);
        // Counted before the assignment to prove that each refusal shows exactly one more list.
        const std::size_t shown = m_lists.shown.size();
        EXPECT_THROW(P(k.field)->SetAsString(QString::fromLatin1(k.value)), EAbort);
        ASSERT_EQ(m_lists.shown.size(), shown + 1);
        EXPECT_TRUE(m_lists.shown.back().lines.join(u'\n').contains(QStringLiteral(
            "Chybný sloupec peněžního deníku deníku 77. Opravte sloupec nebo jej vyberte ze seznamu.")));
        EXPECT_EQ(m_lists.shown.back().caption, QStringLiteral("Nesrovnalosti - Pokladna"));
    }
    c->taPokladna->Cancel();

    // Double entry: accounts in the chart, analytic ones only.
    Jednoduche(QStringLiteral("P"));
    // PocetAU decides the case: 211 has 2 analytic accounts and may not be used itself, 211100 has
    // 0 and may.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LROZVRH.DB"), {"Ucet", "PocetAU"},
         {{"211", "2"}, {"211100", "0"}});
    l->taRozvrh->Refresh();
    Najdi("P", "0001");
    c->taPokladna->Edit();
    TStoreEvents store(c->taPokladna);
    // Lets the wrong accounts into the record, so that the check is asked directly instead of
    // refusing the entry.
    store.DetachFields(se::AllFieldEvents);
    P("UcetMD")->SetAsString(QStringLiteral("211"));
    P("UcetD")->SetAsString(QStringLiteral("999"));
    // Account 999 on the other side is wrong too, but must not appear when only UcetMD is asked
    // about.
    EXPECT_EQ(
        Chyby(P("UcetMD")),
        QStringList{QStringLiteral("Použitý syntetický účet 211 bez analytiky. U účtů, které mají v účtovém "
                                   "rozvrhu analytické účty, použijte analytický účet.")});
    EXPECT_EQ(Chyby(P("UcetD")),
              QStringList{QStringLiteral("Účet 999 není v účtovém rozvrhu. Opravte účet nebo "
                                         "jej doplňte do účtového rozvrhu.")});
    P("UcetD")->SetAsString(QStringLiteral("211100"));
    EXPECT_TRUE(Chyby(P("UcetD")).isEmpty());
    store.AttachFields();
    c->taPokladna->Cancel();
}
