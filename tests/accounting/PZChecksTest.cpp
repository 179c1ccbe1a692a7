// The record checks of the receivables and payables and the validation of typed values.

#include "PZFixture.h"

#include "platform/core/Exceptions.h"

namespace {

// Checks records of taPZ in two ways. Chyby and Varovani call CheckPZ and CheckPZWarnings directly
// and return the texts, for the whole record or one field, in full or in short; two tests near the
// end instead assign values during an edit and expect EAbort and a list shown to the user. Zaznam
// stores a complete record and then changes chosen fields with the table's events detached. The
// kind of unit set by Jednoduche, the VAT period in the settings and an open window alter the
// outcome, so the order of these steps matters.
const QString kSmerDruhu = QStringLiteral("Směr platby neodpovídá zadanému druhu. Opravte směr platby nebo "
                                          "zkontrolujte směr platby v seznamu druhů.");
const QString kZalohaSDPH = QStringLiteral(
    "Zálohová faktura s DPH. U typu dokladu Z (zálohová faktura) nezadávejte informace o DPH.");
const QString kModulo11 =
    QStringLiteral("Chybný bankovní účet, není splněna kontrola na modulo 11. Zkontrolujte bankovní účet.");
const QString kLomitko =
    QStringLiteral("Nepovolený znak (/) v čísle účtu. Odtraňte lomítko z čísla účtu, kód banky "
                   "zadejte do samostatného údaje.");

} // namespace

class PZChecksTest : public PZTest {
protected:
    // A complete receivable of the series PZ with the values given over it.
    void Zaznam(const char *cislo,
                std::initializer_list<std::pair<const char *, const char *>> hodnoty = {}) {
        // Named so that the bytes outlive the constData pointer passed below; 0001 gives PZ0001.
        const QByteArray doklad = QByteArray("PZ") + cislo;
        // The values agree with one another: kind PRI with direction P, a due date two weeks after
        // issue, equal amounts and no VAT data. A value changed by a test is then the source of
        // the messages it gets.
        Zaznamy({"DoklSRada", "DoklSCislo", "DokladS", "Agenda", "KdyVystaveno", "KdyUcPripad", "DatumSpl",
                 "Druh", "SmerPlatby", "TypDokladu", "ZpusobUctovani", "UcetMD", "UcetD", "Celkem",
                 "CelkemVlastni"},
                {{"PZ", cislo, doklad.constData(), "PZ", "1.2.2014", "1.2.2014", "15.2.2014", "PRI", "P", "F",
                  "A", "311001", "602001", "100", "100"}});
        Najdi("PZ", cislo);
        if (hodnoty.size() == 0)
            return;
        // With the events attached, a value such as 12a in VarSym would be refused with EAbort and
        // the faulty record could not be stored. They are attached again after Post, because later
        // steps count on the validation.
        TStoreEvents store(c->taPZ);
        store.DetachAll();
        c->taPZ->Edit();
        for (const auto &[field, value] : hodnoty)
            Z(field)->SetAsString(QString::fromUtf8(value));
        c->taPZ->Post();
        store.AttachAll();
    }
    // Without a field the whole record is checked, with one the check is narrowed to it; full set
    // to false asks for the short check.
    QStringList Chyby(bool full = true, TField *field = nullptr) {
        TCheckList list;
        c->CheckPZ(list, field, full);
        return Texty(list);
    }
    // Warnings come from a separate call, so a value can be warned of without being an error.
    QStringList Varovani(bool full = true, TField *field = nullptr) {
        TCheckList list;
        c->CheckPZWarnings(list, field, full);
        return Texty(list);
    }
};

TEST_F(PZChecksTest, InvoiceAgendasPassWithoutATest) {
    for (const char *agenda : {"PF", "VF"}) {
        // Both 12a and X are errors under the agenda PZ, as the next test shows, so the empty
        // lists here are owed to the agenda. It also serves as the document number and keeps the
        // two records apart.
        Zaznamy({"DoklSRada", "DoklSCislo", "Agenda", "VarSym", "TypDokladu"},
                {{"VYF", agenda, agenda, "12a", "X"}});
        Najdi("VYF", agenda);
        EXPECT_EQ(Chyby(), QStringList()) << agenda;
        EXPECT_EQ(Varovani(), QStringList()) << agenda;
    }
    // A record of this agenda with the same gaps has its messages.
    Zaznamy({"DoklSRada", "DoklSCislo", "Agenda"}, {{"VYF", "PZ", "PZ"}});
    Najdi("VYF", "PZ");
    EXPECT_FALSE(Chyby().isEmpty());
    EXPECT_FALSE(Varovani().isEmpty());
}

TEST_F(PZChecksTest, ACompleteRecordPassesAndEachFaultHasItsMessage) {
    Zaznam("0001");
    EXPECT_EQ(Chyby(), QStringList());
    EXPECT_EQ(Varovani(), QStringList());

    struct Pripad {
        const char *cislo, *pole, *hodnota, *zprava;
    };
    // Each row changes one field of a complete record. In 0007 the direction V is valid in itself
    // but contradicts the kind PRI, which goes with P.
    const Pripad pripady[] = {
        {"0002", "VarSym", "12a", "Chybný nenumerický znak. Zadejte pouze číslice (0..9)."},
        {"0003", "KonSym", "03x", "Chybný nenumerický znak. Zadejte pouze číslice (0..9)."},
        {"0004", "TypDokladu", "X", "Chybný typ dokladu X (seznam možných hodnot zobrazíte klávesou F12)."},
        {"0005", "Druh", "QQ", "Chybný druh účtování QQ. Opravte druh nebo jej doplňte do seznamu druhů."},
        {"0006", "SmerPlatby", "Q", "Chybný směr platby Q (seznam možných hodnot zobrazíte klávesou F12)."},
        {"0007", "SmerPlatby", "V",
         "Směr platby neodpovídá zadanému druhu. Opravte směr platby nebo zkontrolujte "
         "směr platby v seznamu druhů."},
    };
    for (const Pripad &p : pripady) {
        Zaznam(p.cislo, {{p.pole, p.hodnota}});
        const QStringList chyby = Chyby();
        // A search and not an equality, because one wrong value may bring further messages with
        // it.
        EXPECT_TRUE(chyby.contains(QString::fromUtf8(p.zprava)))
            << p.cislo << ": " << chyby.join(u'\n').toStdString();
        // The field's own check finds it as well; the whole record's tests stay out.
        EXPECT_TRUE(Chyby(true, Z(p.pole)).contains(QString::fromUtf8(p.zprava))) << p.cislo;
        EXPECT_EQ(Chyby(false), QStringList()) << p.cislo;
    }
    // Required fields of the whole record.
    Zaznamy({"DoklSRada", "DoklSCislo", "Agenda", "SmerPlatby"}, {{"PZ", "0009", "PZ", "P"}});
    Najdi("PZ", "0009");
    // Nearly all fields are empty here; the test asks for at least five messages and leaves their
    // wording open.
    EXPECT_GE(Chyby().size(), 5) << Chyby().join(u'\n').toStdString();
}

TEST_F(PZChecksTest, AKindWithoutADirectionIsAnErrorOutsideDoubleEntry) {
    // The letter is both the kind of unit and the document number, so the three records stay
    // separate. J and H expect the message, P must not give it.
    for (const char *druh : {"J", "H", "P"}) {
        Jednoduche(QString::fromLatin1(druh));
        Zaznam(druh, {{"Druh", "NIC"}});
        EXPECT_EQ(Chyby().contains(kSmerDruhu), QByteArray(druh) != "P") << druh;
    }
}

TEST_F(PZChecksTest, AnAdvanceInvoiceWithAVatDateIsAnErrorEvenInAShortCheck) {
    Zaznam("0001", {{"TypDokladu", "Z"}, {"DatumDPH", "1.2.2014"}});
    EXPECT_TRUE(Chyby().contains(kZalohaSDPH));
    // The short check passes over the six faults of the table above but returns this one, and
    // nothing else.
    EXPECT_EQ(Chyby(false), QStringList{kZalohaSDPH});
}

TEST_F(PZChecksTest, DoubleEntryChecksThePostingModeAndTheAccounts) {
    Jednoduche(QStringLiteral("P"));
    // Two empty accounts give two messages.
    Zaznam("0001", {{"UcetMD", ""}, {"UcetD", ""}});
    EXPECT_EQ(Chyby().size(), 2) << Chyby().join(u'\n').toStdString();
    // Comparing whole lists fixes their order too: the posting mode comes before the accounts. The
    // account 311 is refused because analytic accounts exist under it; 311001, which Zaznam fills
    // in, passes.
    Zaznam("0002", {{"UcetMD", "311"}, {"ZpusobUctovani", "X"}});
    EXPECT_EQ(Chyby(),
              (QStringList{
                  QStringLiteral("Chybný způsob účtování X (seznam možných hodnot zobrazíte klávesou F12)."),
                  QStringLiteral("Použitý syntetický účet 311 bez analytiky. U účtů, které mají v účtovém "
                                 "rozvrhu analytické účty, použijte analytický účet.")}));
    Zaznam("0003", {{"UcetD", "999"}});
    EXPECT_EQ(Chyby(),
              QStringList{QStringLiteral(
                  "Účet 999 není v účtovém rozvrhu. Opravte účet nebo jej doplňte do účtového rozvrhu.")});
    // Single entry has no accounts to check.
    Jednoduche(QStringLiteral("J"));
    // The record with the account 999 is still current, so the change of the unit's kind alone
    // removes its error.
    EXPECT_EQ(Chyby(), QStringList());
}

TEST_F(PZChecksTest, WarningsOfAmountsDatesBankAccountAndPartner) {
    struct Pripad {
        const char *cislo;
        std::initializer_list<std::pair<const char *, const char *>> hodnoty;
        QStringList varovani;
    };
    // With the weights 6, 3, 7, 9, 10, 5, 8, 4, 2, 1 of Czech account numbers, 2000145399 sums to
    // 121 = 11 × 11 and the prefix 19 to 11, so 0001 passes; the last digit 8 in 0002 makes 120,
    // which 11 does not divide. The slash in 0003 brings both messages, modulo first. In 0006 the
    // due date precedes the issue date 1.2.2014 set by Zaznam, and in 0008 the tax of 210 exceeds
    // the total of 100. In 0009 a VAT date stands without the processing flag.
    const Pripad pripady[] = {
        {"0001", {{"BaUcet", "19-2000145399"}, {"KodBanky", "0800"}}, {}},
        {"0002", {{"BaUcet", "19-2000145398"}}, {kModulo11}},
        {"0003", {{"BaUcet", "2000145399/0800"}}, {kModulo11, kLomitko}},
        {"0004",
         {{"KodBanky", "0999"}},
         {QStringLiteral("Neznámý kód banky 0999. Opravte kód banky, nebo jej doplňte do seznamu bank.")}},
        {"0005",
         {{"TypDokladu", "D"}},
         {QStringLiteral(
             "Kladná částka u dobropisu. U typu dokladu D (dobropis) zadejte částku i údaje DPH záporně.")}},
        {"0006",
         {{"DatumSpl", "1.1.2014"}},
         {QStringLiteral(
             "Datum splatnosti je starší než datum (okamžik) vystavení. Nastavte správně datum vystavení a "
             "splatnosti.")}},
        {"0007", {{"Celkem", "0"}}, {QStringLiteral("Nulová častka.")}},
        {"0008",
         {{"DatumDPH", "1.2.2014"}, {"ZpracovatDPH", "True"}, {"DPHz", "210"}, {"ZaklDPHz", "1000"}},
         {QStringLiteral("Celková částka je menší než DPH. Zadejte DPH tak, aby částku nepřevyšovalo.")}},
        {"0009",
         {{"DatumDPH", "1.2.2014"}},
         {QStringLiteral(
             "Příznak \"Zahrnout do zpracování DPH\" neodpovídá nastavení data DPH. U zdanitelných plnění "
             "příznak nastavte, u záznamů bez DPH zrušte.")}},
    };
    for (const Pripad &p : pripady) {
        Zaznam(p.cislo, p.hodnoty);
        // Equality makes a case fail on a warning that does not belong to it as well as on a
        // missing one.
        EXPECT_EQ(Varovani(), p.varovani) << p.cislo << ": " << Varovani().join(u'\n').toStdString();
    }
    // Without the full flag the bank, date and amount warnings stay out.
    Najdi("PZ", "0003");
    // In the full check this record had two warnings, so the empty list is due to the flag.
    EXPECT_EQ(Varovani(false), QStringList());
}

TEST_F(PZChecksTest, APayableWithAPartnerAndNoAccountIsWarnedOfInEditOutsideAHousehold) {
    const QString bezUctu =
        QStringLiteral("Není vypněn bankovní účet. Pokud budete chtít vystavit převodní příkaz, "
                       "doplňte bankovní účet příjemce.");
    // Firma is filled while BaUcet stays empty, the combination that the warning is about.
    Zaznam("0001", {{"Druh", "VYD"}, {"SmerPlatby", "V"}, {"Firma", "ABC"}});
    EXPECT_EQ(Varovani(), QStringList()) << "browse state";
    // The values are unchanged; entering the edit state is what brings the warning.
    c->taPZ->Edit();
    EXPECT_EQ(Varovani(), QStringList{bezUctu});
    c->taPZ->Cancel();
    // The first edit is cancelled beforehand, so the second starts from the same stored record and
    // differs in the kind of unit alone.
    Jednoduche(QStringLiteral("H"));
    c->taPZ->Edit();
    EXPECT_EQ(Varovani(), QStringList());
    c->taPZ->Cancel();
}

TEST_F(PZChecksTest, ARefusedValueLeavesTheFieldAndTheListNamesIt) {
    // A stored VarSym of 12 lets the loop tell a kept value from an emptied one.
    Zaznam("0001", {{"VarSym", "12"}});
    c->taPZ->Edit();
    struct Pripad {
        const char *pole, *hodnota, *zprava;
    };
    const Pripad pripady[] = {
        {"VarSym", "12a", "Chybný nenumerický znak. Zadejte pouze číslice (0..9)."},
        {"Druh", "QQ", "Chybný druh účtování QQ. Opravte druh nebo jej doplňte do seznamu druhů."},
        {"SmerPlatby", "Q", "Chybný směr platby Q (seznam možných hodnot zobrazíte klávesou F12)."},
    };
    for (const Pripad &p : pripady) {
        const QString pred = Z(p.pole)->AsString();
        // The events are attached here, so the assignment itself runs the check and throws; the
        // comparison with pred shows that the refused value did not get into the field.
        EXPECT_THROW(Z(p.pole)->SetAsString(QString::fromUtf8(p.hodnota)), EAbort) << p.pole;
        EXPECT_EQ(Z(p.pole)->AsString(), pred) << p.pole;
        ASSERT_FALSE(m_lists.shown.empty());
        EXPECT_TRUE(m_lists.shown.back().caption.endsWith(QStringLiteral("Pohledávky a závazky")));
        EXPECT_TRUE(m_lists.shown.back().lines.join(u'\n').contains(QString::fromUtf8(p.zprava))) << p.pole;
    }
    // Warnings are not shown while typing.
    const std::size_t zobrazeno = m_lists.shown.size();
    // The full check warns of the code 0999, as case 0004 above shows; on assignment it is taken
    // and the number of lists stays the same.
    Z("KodBanky")->SetAsString(QStringLiteral("0999"));
    EXPECT_EQ(Z("KodBanky")->AsString(), QStringLiteral("0999"));
    EXPECT_EQ(m_lists.shown.size(), zobrazeno);
    c->taPZ->Cancel();
}

TEST_F(PZChecksTest, AClosedVatPeriodRefusesAVatChangeAlsoByTheFormerDate) {
    // Both records are stored before the period is set. They share the VAT date and amount and
    // differ in ZpracovatDPH, which decides whether the period protects them.
    Zaznam("0001", {{"DatumDPH", "1.3.2014"}, {"ZpracovatDPH", "True"}, {"DPHz", "10"}});
    Zaznam("0002", {{"DatumDPH", "1.3.2014"}, {"DPHz", "10"}});
    SetFirma("ObdobiDPHOd", QDate(2014, 4, 1));
    SetFirma("ObdobiDPHDo", QDate(2014, 4, 30));
    Uprav("PZ", "0001");
    // The VAT date 1.3.2014 lies before the open period of 1.4. to 30.4.2014, so the amount has to
    // stay 10.
    EXPECT_THROW(Z("DPHz")->SetAsFloat(20), EAbort);
    EXPECT_EQ(Z("DPHz")->AsFloat(), 10.0);
    ASSERT_FALSE(m_lists.shown.empty());
    EXPECT_EQ(
        m_lists.shown.back().lines,
        QStringList{QStringLiteral("PZ10 Nelze měnit údaje v uzavřeném období DPH. Zadejte povolené datum "
                                   "DPH nebo změňte zpracovávané období DPH 1.4.2014 - 30.4.2014 v "
                                   "nastavení firmy).")});
    // Into the open period: the former date lies in the closed one.
    EXPECT_THROW(Z("DatumDPH")->SetAsDateTime(TDateTime::encodeDate(2014, 4, 10)), EAbort);
    c->taPZ->Cancel();
    // Not in VAT processing: free.
    Uprav("PZ", "0002");
    Z("DPHz")->SetAsFloat(20);
    EXPECT_EQ(Z("DPHz")->AsFloat(), 20.0);
    c->taPZ->Cancel();
}

TEST_F(PZChecksTest, TheSeriesIsCheckedOnlyWhileTheWindowIsOpen) {
    const QString cizi =
        QStringLiteral("Chybná řada dokladů, můžete použít pouze řadu odpovídající zpracovávané "
                       "agendě. Agenda je určena v seznamu dokladových řad.");
    // A cash series, and a series of issued invoices, which this agenda also takes.
    Zaznamy({"DoklSRada", "DoklSCislo", "DokladS", "Agenda"},
            {{"P", "0001", "P0001", "PZ"}, {"VYF", "0001", "VYF0001", "PZ"}});
    Najdi("P", "0001");
    EXPECT_FALSE(Chyby(true, Z("DokladS")).contains(cizi));
    OtevriOknoPZ();
    // The same record and the same call as before; opening the window is what makes the series
    // count.
    EXPECT_EQ(Chyby(true, Z("DokladS")), QStringList{cizi});
    Najdi("VYF", "0001");
    EXPECT_EQ(Chyby(true, Z("DokladS")), QStringList());
}
