// The address book (partners, their accounts and persons) and the unit's own bank accounts:
// proposals, calculated fields, checks, the next partner code, the delete of a partner with
// its details, and the one main account.

#include "DmLFixture.h"

#include "lib/DataSetUtils.h"
#include "system/GenUtils.h"
#include "system/Users.h"
#include "tests/support/OtherStationEdit.h"

namespace {

class AddressBookTest : public DmLTest {
protected:
    void SetUp() override {
        DmLTest::SetUp();
        for (qint32 right : {12, 13, 14, 15, 16, 17})
            SystemApp().BoUser().SetRight(kFirmaSpolecne, 6020, true, right);
        // Postcodes are stored without a blank, though the tests also type them with one. The
        // office number 7 of Olomouc is what later appears as 007 in the proposed DIC.
        GlobalRows(g->taObce, {"PSC", "Obec", "CisloFU", "HlavniPosta"},
                   {{"77900", "Olomouc", "7", "true"}, {"81101", "Bratislava", "0", "true"}});
        // The bank's format feeds the homebanking defaults. Code 9999 is left out on purpose of
        // the list, so that it can serve as an unknown bank.
        GlobalRows(g->taBanky, {"Kod", "Nazev", "FormatHB"},
                   {{"0800", "Česká spořitelna", "ABOOL"}, {"2400", "eBanka", "ABO"}});
    }
    // Appends rows to a global table through a cursor of its own, text values by field name.
    void GlobalRows(TTable *table, std::initializer_list<const char *> fields,
                    std::initializer_list<std::initializer_list<const char *>> rows) {
        // A separate cursor leaves the position and state of the caller's table alone while rows
        // are added.
        TTable t;
        t.SetDatabaseName(table->DatabaseName());
        t.SetTableName(table->TableName());
        t.Open();
        for (const auto &row : rows) {
            t.Append();
            // Values pair with fields by position, and nothing checks the lengths: a row shorter
            // than the field list would be read past its end.
            auto value = row.begin();
            for (const char *field : fields) {
                TField *f = t.FieldByName(QString::fromUtf8(field));
                const QString text = QString::fromUtf8(*value++);
                // The text "true" stands for a logical value, so this helper cannot put that word
                // into a text field.
                if (text == u"true")
                    f->SetAsBoolean(true);
                else
                    f->SetAsString(text);
            }
            t.Post();
        }
        // An open table may still show what it read before; a closed one reads the new rows when
        // it opens.
        if (table->Active())
            table->Refresh();
    }
    TField *A(const char *name) { return l->taAdresy->FieldByName(QString::fromUtf8(name)); }
    // Asks the data module for the default directly and returns what it put in the variant, not
    // what the field holds. A variant left unset comes back as an empty string.
    QString Proposal(const char *name) {
        QVariant value;
        l->VychoziHodnotaAdresy(A(name), value);
        return value.toString();
    }
    // Posts at once, so the checks made on saving run here, and the new partner stays current for
    // details appended next. Without the account arguments both bank fields are empty.
    void NewPartner(const char *firma, const char *baUcet = "", const char *kodBanky = "") {
        l->taAdresy->Append();
        A("Firma")->SetAsString(QString::fromUtf8(firma));
        A("Nazev")->SetAsString(QStringLiteral("Partner ") + QString::fromUtf8(firma));
        A("BaUcet")->SetAsString(QString::fromUtf8(baUcet));
        A("KodBanky")->SetAsString(QString::fromUtf8(kodBanky));
        l->taAdresy->Post();
    }
    QString Pristi() {
        // Saving a partner can raise the stored code, so the row is read again before the field
        // is.
        l->taFirma->Refresh();
        return l->taFirma->FieldByName(QStringLiteral("PristiCisloFirmy"))->AsString();
    }
    // Counts through a new cursor with no filter or master link, so the result covers the whole
    // table: two partners with two persons each give 4, whichever partner is current.
    int Rows(TFTable *table) {
        TTable t;
        t.SetDatabaseName(table->DatabaseName());
        t.SetTableName(table->TableName());
        t.Open();
        return t.RecordCount();
    }
};

} // namespace

TEST_F(AddressBookTest, ProposalsAndCalculatedFieldsFollowThePostcode) {
    l->taAdresy->Append();
    struct Case {
        const char *psc, *stat, *email, *psc6;
    };
    // The blank goes in after the third digit, 77900 becoming 779 00, and a code that has one
    // stays as it is. The e-mail ending does not follow from the proposed country alone: 811 01
    // and 90001 both propose SK, yet expect different endings.
    for (const Case &c : {Case{"811 01", "SK", "@.cz", "811 01"}, Case{"779 00", "ČR", "@.cz", "779 00"},
                          Case{"77900", "ČR", "@.cz", "779 00"}, Case{"90001", "SK", "@.sk", "900 01"}}) {
        A("PSC")->SetAsString(QString::fromUtf8(c.psc));
        EXPECT_EQ(Proposal("Stat"), QString::fromUtf8(c.stat)) << c.psc;
        EXPECT_EQ(Proposal("Email"), QString::fromUtf8(c.email)) << c.psc;
        EXPECT_EQ(A("CaPSC6")->AsString(), QString::fromUtf8(c.psc6)) << c.psc;
    }
    A("PSC")->SetAsString(QStringLiteral("779 00"));
    EXPECT_EQ(A("Misto")->AsString(), "Olomouc") << "the place follows the postcode";
    A("ICO")->SetAsString(QStringLiteral("12345678"));
    A("Stat")->SetAsString(QStringLiteral("ČR"));
    // Office 7 is padded to three digits. For ČR it precedes the ICO with a dash, for SK it
    // follows after a slash; only Stat changes between the two checks, so the proposal is worked
    // out anew each time.
    EXPECT_EQ(Proposal("DIC"), "007-12345678");
    A("Stat")->SetAsString(QStringLiteral("SK"));
    EXPECT_EQ(Proposal("DIC"), "12345678/007");
    // No row of taObce has this place, so there is no office to build from and the DIC already
    // entered is proposed back.
    A("Misto")->SetAsString(QStringLiteral("Jinde"));
    A("DIC")->SetAsString(QStringLiteral("CZ1"));
    EXPECT_EQ(Proposal("DIC"), "CZ1") << "no tax office for that place";

    // With the company name empty, the surname takes its place in the full name, followed by the
    // slash and the place.
    A("Nazev")->SetAsString(QString());
    A("Prijmeni")->SetAsString(QStringLiteral("Novák"));
    A("KrestniJmeno")->SetAsString(QStringLiteral("Jan"));
    EXPECT_EQ(A("CaCelyNazev")->AsString(), "Novák/ Jinde");
    EXPECT_EQ(A("CaCeleJmeno")->AsString(), "Jan Novák");
    A("KodBanky")->SetAsString(QStringLiteral("0800"));
    EXPECT_EQ(A("CaBanka")->AsString(), "Česká spořiteln") << "the bank's name cut to its field";
    l->taAdresy->Cancel();
}

// A saved numeric code proposes its successor only if that is higher than the stored one. 00041
// gives 00042; 00005 would give 00006 and changes nothing; saving 00041 again gives the same
// 00042; ABC is no number. 00099 gives 00100, still five digits wide.
TEST_F(AddressBookTest, NextPartnerCodeOnlyRises) {
    SetFirma("PristiCisloFirmy", QStringLiteral("00001"));
    EXPECT_EQ(Proposal("Firma"), "00001");
    NewPartner("00041");
    EXPECT_EQ(Pristi(), "00042");
    NewPartner("00005");
    EXPECT_EQ(Pristi(), "00042") << "an older code does not set the proposal back";
    ASSERT_TRUE(l->taAdresy->Locate(QStringLiteral("Firma"), QStringLiteral("00041")));
    l->taAdresy->Edit();
    A("Nazev")->SetAsString(QStringLiteral("znovu"));
    l->taAdresy->Post();
    EXPECT_EQ(Pristi(), "00042");
    NewPartner("ABC");
    EXPECT_EQ(Pristi(), "00042");
    NewPartner("00099");
    EXPECT_EQ(Pristi(), "00100");
}

TEST_F(AddressBookTest, AccountProblemsWarnOnThePartnerAndBlockADetailAccount) {
    // A partner's own account without a bank code: a warning, the partner is saved.
    NewPartner("00001", "19-2000145399");
    ASSERT_EQ(m_lists.shown.size(), 1u);
    EXPECT_TRUE(m_lists.shown[0].lines.join(u'\n').contains(QStringLiteral("Neznámý kód banky")));
    EXPECT_TRUE(RecExists(l->taAdresy, QStringLiteral("Firma"), QStringLiteral("00001")));

    // Letters in the specific symbol are refused as typed.
    l->taAdresy->Edit();
    // The exception comes from the assignment itself, before any Post, and leaves the record in
    // edit state; hence the Cancel after it.
    EXPECT_THROW(A("SpecSym")->SetAsString(QStringLiteral("12A")), EAbort);
    l->taAdresy->Cancel();

    struct Case {
        const char *baUcet, *kodBanky;
        bool saved;
    };
    // Each of the first three cases breaks one thing: no bank code, a number that fails its check,
    // a code missing from taBanky. The last one is right in both fields.
    for (const Case &c : {Case{"19-2000145399", "", false}, Case{"123-4567890", "0800", false},
                          Case{"19-2000145399", "9999", false}, Case{"19-2000145399", "0800", true}}) {
        // A wrong value is refused as it is entered, a missing one when the account is saved.
        bool saved = true;
        // The try spans Append to Post because a refusal may come from an assignment or from the
        // save. Cancel then drops the half-filled record, so the next case starts from a clean
        // Append.
        try {
            l->taAdrUct->Append();
            l->taAdrUct->FieldByName(QStringLiteral("BaUcet"))->SetAsString(QString::fromUtf8(c.baUcet));
            l->taAdrUct->FieldByName(QStringLiteral("KodBanky"))->SetAsString(QString::fromUtf8(c.kodBanky));
            l->taAdrUct->Post();
        } catch (const EAbort &) {
            saved = false;
            l->taAdrUct->Cancel();
        }
        EXPECT_EQ(saved, c.saved) << c.baUcet << "/" << c.kodBanky;
    }
    // Only the last case may leave a row; a refused account that was stored all the same would
    // show here.
    EXPECT_EQ(Rows(l->taAdrUct), 1);
}

TEST_F(AddressBookTest, PartnerGoesWithItsDetailsOrNothingGoes) {
    for (const char *firma : {"00001", "00002"}) {
        NewPartner(firma);
        for (const char *prijmeni : {"Nováková", "Dvořák"}) {
            // The partner's code is not set by hand: the detail takes it from the partner
            // NewPartner left current, which is why its delete later finds these rows.
            l->taAdrOs->Append();
            l->taAdrOs->FieldByName(QStringLiteral("Prijmeni"))->SetAsString(QString::fromUtf8(prijmeni));
            l->taAdrOs->Post();
        }
        l->taAdrUct->Append();
        l->taAdrUct->FieldByName(QStringLiteral("BaUcet"))->SetAsString(QStringLiteral("19-2000145399"));
        l->taAdrUct->FieldByName(QStringLiteral("KodBanky"))->SetAsString(QStringLiteral("0800"));
        l->taAdrUct->Post();
    }
    ASSERT_EQ(Rows(l->taAdrOs), 4);
    // Switched on so that the test can tell whether the delete restores the flags, after a failure
    // as well as after a success.
    l->taAdrOs->SetConfirmUsrDelete(true);
    l->taAdrUct->SetConfirmUsrDelete(true);

    // A person of 00002 held by another station: nothing of 00002 goes.
    {
        OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                                unit + QStringLiteral("/LDATA/S"), QStringLiteral("LADROS.DB"),
                                QStringLiteral("Prijmeni"), QStringLiteral("Nováková"));
        ASSERT_TRUE(holder.Held());
        ASSERT_TRUE(l->taAdresy->Locate(QStringLiteral("Firma"), QStringLiteral("00001")));
        // The answer must be queued first, since the box opens and wants it while Delete is still
        // running.
        m_boxes.push(IDOK);
        EXPECT_THROW(l->taAdresy->Delete(), EAbort);
        EXPECT_EQ(m_boxes.texts().last(),
                  "Chyba při mazání osob. Otevřte záložku Osoby a zrušte nejprve všechny další osoby.");
        // All three tables are counted, because a delete that stopped halfway would leave the
        // partner in place but some of its details gone.
        EXPECT_EQ(Rows(l->taAdresy), 2);
        EXPECT_EQ(Rows(l->taAdrOs), 4);
        EXPECT_EQ(Rows(l->taAdrUct), 2);
    }
    // The delete ended in an exception, so the flag has to be restored on that path too. The
    // holder's block is over by now, and the next delete finds the person free.
    EXPECT_TRUE(l->taAdrOs->ConfirmUsrDelete()) << "the questions come back";

    // Free: the partner, its persons and its account go without a question for each.
    ASSERT_TRUE(l->taAdresy->Locate(QStringLiteral("Firma"), QStringLiteral("00001")));
    // No answer is queued this time: with the questions suspended, none should be asked.
    l->taAdresy->Delete();
    EXPECT_EQ(Rows(l->taAdresy), 1);
    EXPECT_EQ(Rows(l->taAdrOs), 2);
    EXPECT_EQ(Rows(l->taAdrUct), 1);
    EXPECT_TRUE(l->taAdrOs->ConfirmUsrDelete());
    EXPECT_TRUE(l->taAdrUct->ConfirmUsrDelete());
}

// ---- own bank accounts ---------------------------------------------------------------------

namespace {

class OwnBankAccountsTest : public AddressBookTest {
protected:
    TField *U(const char *name) { return l->taFirmaUct->FieldByName(QString::fromUtf8(name)); }
    // Leaves the record unposted, unlike NewPartner, so that a test can change more fields and
    // then choose Post or Cancel. The flag is assigned last and replaces the value Append
    // proposed.
    void NewAccount(const char *nazev, bool hlavni, const char *baUcet = "19-2000145399") {
        l->taFirmaUct->Append();
        U("NazevUctu")->SetAsString(QString::fromUtf8(nazev));
        U("BaUcet")->SetAsString(QString::fromUtf8(baUcet));
        U("KodBanky")->SetAsString(QStringLiteral("0800"));
        U("Hlavni")->SetAsBoolean(hlavni);
    }
    // Finds the account by name. An invalid variant turns into false, so a false answer alone does
    // not prove that the account exists.
    bool Hlavni(const char *nazev) {
        return LookupEx(l->taFirmaUct, QStringLiteral("NazevUctu"), QString::fromUtf8(nazev),
                        QStringLiteral("Hlavni"), QVariant(), true, true)
            .toBool();
    }
    // The cast is unchecked: it holds only while the fixture installs a TFakeUnitData as the
    // unit's data.
    TFakeUnitData &Unit() { return static_cast<TFakeUnitData &>(SystemApp().Providers().UnitData()); }
};

} // namespace

TEST_F(OwnBankAccountsTest, OneAccountIsMainAndSavingAnotherAsMainMovesTheFlagInOneCommit) {
    l->taFirmaUct->Append();
    EXPECT_TRUE(U("Hlavni")->AsBoolean()) << "the first account is the main one";
    l->taFirmaUct->Cancel();
    NewAccount("A", true);
    l->taFirmaUct->Post();
    // The unit's data keeps its own copy of the main account's name, so it is compared after the
    // saves that should change it and after the one that should not.
    EXPECT_EQ(Unit().hlavniUcet.NazevUctu, "A");
    // Appended only to see the proposal now that a main account exists, then dropped.
    l->taFirmaUct->Append();
    EXPECT_FALSE(U("Hlavni")->AsBoolean());
    l->taFirmaUct->Cancel();

    // A second account that is not main saves quietly while A is main.
    NewAccount("B", false);
    l->taFirmaUct->Post();
    EXPECT_TRUE(m_lists.shown.empty());

    // B as main takes the flag from A.
    ASSERT_TRUE(l->taFirmaUct->Locate(QStringLiteral("NazevUctu"), QStringLiteral("B")));
    l->taFirmaUct->Edit();
    U("Hlavni")->SetAsBoolean(true);
    l->taFirmaUct->Post();
    EXPECT_TRUE(Hlavni("B"));
    EXPECT_FALSE(Hlavni("A"));
    EXPECT_EQ(Unit().hlavniUcet.NazevUctu, "B");

    // A failed post of a new main account (its name exists) leaves B the main one.
    NewAccount("A", true);
    EXPECT_ANY_THROW(l->taFirmaUct->Post());
    l->taFirmaUct->Cancel();
    EXPECT_TRUE(Hlavni("B"));
    EXPECT_EQ(Unit().hlavniUcet.NazevUctu, "B");

    // With no main account, saving one that is not main warns.
    ASSERT_TRUE(l->taFirmaUct->Locate(QStringLiteral("NazevUctu"), QStringLiteral("B")));
    l->taFirmaUct->Edit();
    U("Hlavni")->SetAsBoolean(false);
    l->taFirmaUct->Post();
    // The list holds everything shown since the test began, so a size of 1 also means that moving
    // the flag and the failed post showed nothing.
    ASSERT_EQ(m_lists.shown.size(), 1u);
    EXPECT_TRUE(m_lists.shown[0].lines.join(u'\n').contains(QStringLiteral("Není nastaven hlavní bankovní účet")));
}

TEST_F(OwnBankAccountsTest, HomebankingDefaultsAndAccountNumberChecks) {
    struct Case {
        const char *kod, *format, *pobocka;
    };
    // Both numbers are entered as 123 before homebanking is switched on. For 2400 they stay; for
    // 0800 the expected 000 shows that entered values are replaced. The format comes from the
    // bank's row in taBanky.
    for (const Case &c : {Case{"2400", "ABO", "123"}, Case{"0800", "ABOOL", "000"}}) {
        NewAccount("H", true);
        U("KodBanky")->SetAsString(QString::fromUtf8(c.kod));
        U("CisloPobocky")->SetAsString(QStringLiteral("123"));
        U("CisloKlienta")->SetAsString(QStringLiteral("123"));
        U("PouzivaHB")->SetAsBoolean(true);
        EXPECT_EQ(U("FormatHB")->AsString(), QString::fromUtf8(c.format)) << c.kod;
        EXPECT_EQ(U("IntervalOd")->AsString(), "001");
        EXPECT_EQ(U("IntervalDo")->AsString(), "999");
        EXPECT_EQ(U("CisloPobocky")->AsString(), QString::fromUtf8(c.pobocka)) << c.kod;
        EXPECT_EQ(U("CisloKlienta")->AsString(), QString::fromUtf8(c.pobocka)) << c.kod;
        l->taFirmaUct->Cancel();
    }

    // The prefix joins the number for the modulo-11 check; "@" and "/" only warn.
    struct Number {
        const char *baUcet;
        bool warns;
    };
    // With the usual Czech weights the prefix 19 sums to 11 and 2000145399 to 121, both multiples
    // of 11, while 4567890 sums to 222, which leaves 2. The third number is sound in its digits
    // and warns for its slash.
    for (const Number &n : {Number{"19-2000145399", false}, Number{"123-4567890", true}, Number{"2000145399/0800", true}}) {
        NewAccount("C", true, n.baUcet);
        // Called directly, without a Post, so that warnings and errors can be read apart from each
        // other and nothing is stored.
        l->ProvedKontrolyFirmaUct(nullptr);
        EXPECT_EQ(!SystemApp().DataModules().Warnings.empty(), n.warns) << n.baUcet;
        EXPECT_TRUE(SystemApp().DataModules().Errors.empty()) << n.baUcet;
        l->taFirmaUct->Cancel();
    }
    NewAccount("D", true);
    U("ZkrNazev")->SetAsString(QStringLiteral("a@b"));
    U("PouzivaHB")->SetAsBoolean(true);
    U("DoklRada")->SetAsString(QStringLiteral("B"));
    l->taFirmaUct->Post();
    // The row must exist although a warning was shown: a forbidden character does not stop the
    // save.
    EXPECT_TRUE(RecExists(l->taFirmaUct, QStringLiteral("NazevUctu"), QStringLiteral("D")));
    ASSERT_EQ(m_lists.shown.size(), 1u);
    EXPECT_TRUE(m_lists.shown[0].lines.join(u'\n').contains(QStringLiteral("Nepovolený znak \"@\"")));
}
