// The register services: bank account numbers, typed amounts and CSV items, code texts and the
// identification number check, the health insurance choice, the main bank account of a folder,
// set-based updates and counts, the greatest number of a series before a date, and the services
// the registers hand the lower layers.

#include "DmLFixture.h"

#include "forms/FormsHost.h"
#include "forms/FormsProviders.h"
#include "lib/DBControls.h"
#include "lib/SqlTexts.h"
#include "platform/core/Exceptions.h"
#include "registers/AccountNumbers.h"
#include "registers/AgendaServices.h"
#include "registers/CalcFieldHelpers.h"
#include "registers/RegisterControls.h"
#include "registers/RegisterServices.h"
#include "registers/RegistersSetup.h"
#include "system/GenUtils.h"
#include "system/SystemProviders.h"
#include "tests/support/ScopedProvider.h"
#include "tests/support/TestTables.h"

// The normal form is a prefix of six digits, a dash and a number of ten, both filled with zeros
// from the left. Sixteen digits without a dash are cut after the sixth: 0000190000000123 gives
// 000019 and 0000000123.
TEST(AccountNumbers, NormalDisplayAndAboForms) {
    const std::pair<const char *, const char *> normal[] = {
        {"19-12345", "000019-0000012345"},
        {"123456", "000000-0000123456"},
        {"12-34", "000000-0000001234"}, // a dash among the last four characters is dropped
        {"0000190000000123", "000019-0000000123"},
    };
    for (const auto &[in, out] : normal)
        EXPECT_EQ(NormalizujBankovniUcet(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
    // For display the prefix loses its leading zeros, but the number after it keeps its own.
    // Without a prefix the number is stripped too, so only 123 remains.
    EXPECT_EQ(ZobrazBankovniUcet(QStringLiteral("0000190000000123")), QStringLiteral("19-0000000123"));
    EXPECT_EQ(ZobrazBankovniUcet(QStringLiteral("0000000000000123")), QStringLiteral("123"));

    // Prefix 123456, number 1234567890: the ABO order is N10 N8 N9 N6 N1..N5 N7 P1..P6.
    const QString abo = QStringLiteral("089612-3457123456");
    // With the number 1234567890 the order gives 0, 8, 9, 6, then 1 to 5, then 7, and the prefix
    // 123456 at the end. The dash stands after the sixth character of the result.
    EXPECT_EQ(PrevodUctuABO(QStringLiteral("123456-1234567890"), false), abo);
    EXPECT_EQ(PrevodUctuABO(QStringLiteral("1234561234567890"), false), abo);
    // The way back takes the sixteen digits without the dash and also returns them without one.
    EXPECT_EQ(PrevodUctuABO(QString(abo).remove(u'-'), true), QStringLiteral("1234561234567890"));
    // Fifteen digits, a dash after the fifth digit, a letter and an empty text: each gives an
    // empty result instead of a partly converted number.
    for (const char *bad : {"123456123456789", "12345-61234567890", "123456-12345678x", ""})
        EXPECT_EQ(PrevodUctuABO(QString::fromLatin1(bad), false), QString()) << bad;
    EXPECT_EQ(PrevodUctuABO(QStringLiteral("089612345712345"), true), QString()) << "15 characters";
}

TEST(AccountNumbers, TypedAmountsAndCsvItems) {
    // Blank text gives an invalid value, which a caller can tell from a typed zero.
    EXPECT_FALSE(TextNaCastku(QStringLiteral("   ")).isValid());
    EXPECT_EQ(TextNaCastku(QStringLiteral("12,345")).toDouble(), 12.35);
    EXPECT_EQ(TextNaCastku(QStringLiteral(" 1 234,5 ")).toDouble(), 1234.5);
    // Halves round away from zero by the decimal digits typed. The nearest double to 2.675 lies
    // slightly below it, so rounding the binary value would give -2.67. A decimal point is taken
    // as well as a comma.
    EXPECT_EQ(TextNaCastku(QStringLiteral("-2.675")).toDouble(), -2.68);
    EXPECT_THROW(TextNaCastku(QStringLiteral("12,3,4")), EConvertError);
    // Beyond what an amount field holds: the conversion message, never an infinite amount.
    for (const QString &huge : {QString(400, u'9'), u'-' + QString(400, u'9') + QStringLiteral(",5")}) {
        // A double ends near 1.8e308, so 400 digits would overflow. The exception is caught by
        // hand because its message, which repeats the whole typed text, is checked too.
        try {
            TextNaCastku(huge);
            ADD_FAILURE() << "accepted " << huge.size() << " digits";
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("'%1' není platné číslo.").arg(huge));
        }
    }

    // The third item ends with a typographic closing quote, which is expected to be dropped just
    // as the plain quotes around the first item are.
    const QString line = QStringLiteral("\"Nájem\",1234.50,x") + QChar(0x201D);
    EXPECT_EQ(PolozkaCSV(line, 1), QStringLiteral("Nájem"));
    EXPECT_EQ(PolozkaCSV(line, 3), QStringLiteral("x"));
    // Items are counted from 1. Both 0 and a number past the last item give an empty text, not an
    // error.
    EXPECT_EQ(PolozkaCSV(line, 4), QString());
    EXPECT_EQ(PolozkaCSV(line, 0), QString());
    EXPECT_EQ(CastkaCSV(line, 2), 1234.5);
    // An item that is no number counts as 0, where TextNaCastku would throw for a malformed text.
    EXPECT_EQ(CastkaCSV(line, 3), 0.0);
}

// The first seven digits are weighted 8 down to 2 and the sum is taken modulo 11; the check digit
// is 11 minus the remainder. For 12345679 the sum is 112, the remainder 2 and the digit 9. A
// remainder of 1 would give 10, which is written as 0, and a remainder of 0 would give 11, written
// as 1. For 00000110 the sum is 5, so the digit would have to be 6.
TEST(RegisterServices, IdentificationNumbersAndCodeTexts) {
    const std::pair<const char *, bool> ico[] = {
        {"12345679", true},  {"12345678", false}, {"2345676", true}, // seven digits, tested as 02345676
        {"00000001", true},                                          // remainder 0: check digit 1
        {"00000051", true},                                          // sum 10, remainder 10: check digit 1
        {"00000060", true},                                          // sum 12, remainder 1: check digit 0
        {"00000110", false}, {"1234567a", false}, {"123456789", false},
    };
    for (const auto &[text, ok] : ico)
        EXPECT_EQ(KontrolaICO(QString::fromLatin1(text)), ok) << text;

    // With the first text empty, the other two are joined by a slash and a space. In the next case
    // the first text is there and stands alone.
    EXPECT_EQ(SpojText(QString(), QStringLiteral("Jan Novák"), QStringLiteral("Brno")),
              QStringLiteral("Jan Novák/ Brno"));
    EXPECT_EQ(SpojText(QStringLiteral("Firma"), QStringLiteral("Jan"), QString()), QStringLiteral("Firma"));
    EXPECT_EQ(NazevZpusobuUctovani(QStringLiteral("?")), QStringLiteral("Nevím"));
    // A code the function doesn't know gives an empty text. Only the question mark is named as
    // unknown.
    EXPECT_EQ(NazevZpusobuUctovani(QStringLiteral("X")), QString());
    // The number 1 gets no suffix; a later one is written after a slash.
    EXPECT_EQ(CisloSplatkyText(1), QString());
    EXPECT_EQ(CisloSplatkyText(12), QStringLiteral("/12"));
    // Parity of the Windows-1250 code: "č" is 0xE8 there (even) but U+010D (odd) in Unicode.
    EXPECT_FALSE(JeLiche(QStringLiteral("Boč")));
    // The letter a has the code 97 in both sets, so it is odd either way. An empty text counts as
    // not odd.
    EXPECT_TRUE(JeLiche(QStringLiteral("a")));
    EXPECT_FALSE(JeLiche(QString()));
}

// Even with nothing registered by this test, the call returns a provider that can be used. It says
// it is not available and answers false to each request to open something.
TEST(RegisterServices, TheNullAgendaProviderOpensNothing) {
    TAgendyProvider &agendy = AgendyProvider();
    EXPECT_FALSE(agendy.Dostupny());
    EXPECT_FALSE(agendy.ShowCPokladna());
    EXPECT_FALSE(agendy.ShowCUzavOp());
    EXPECT_FALSE(agendy.ZobrazLUzavPruv());
    EXPECT_FALSE(agendy.ShowSledovaneObdobi());
}

// The fixture needs a name other than RegisterServices, because GoogleTest doesn't allow TEST and
// TEST_F to share one suite name.
class RegisterServicesTest : public DmLTest {};

TEST_F(RegisterServicesTest, SeriesMaximumCountsAndSetUpdatesBindTheirValues) {
    // A table made just for this test, so its rows and key are fully known and no register's rules
    // apply to it.
    MakeTestTable(unit + QStringLiteral("/LDATA/S/DOKL.DB"),
                  {{"ID", ftInteger, 0},
                   {"Rada", ftString, 5},
                   {"Cislo", ftString, 10},
                   {"Datum", ftDate, 0},
                   {"Text", ftString, 20}},
                  QStringLiteral("ID"));
    TTable t;
    t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
    t.SetTableName(QStringLiteral("DOKL.DB"));
    t.Open();
    // With no record to compare, the maximum is an empty text, not "0".
    EXPECT_EQ(MaxHodnotaPredDatem(&t, QStringLiteral("Cislo"), QStringLiteral("Rada"), QStringLiteral("P"),
                                  QStringLiteral("Datum"), TDateTime::fromDate(QDate(2024, 5, 1))),
              QString())
        << "an empty table";
    // Each row rules out one mistake: 99 and 100 sort differently as text and as numbers, 500 lies
    // on the limiting date, and PX only begins like the series asked for.
    struct Row {
        const char *rada, *cislo;
        QDate datum;
        const char *text;
    } rows[] = {
        {"P", "99", {2024, 4, 1}, "O'Brien"},
        {"P", "100", {2024, 4, 30}, "x"},
        {"P", "500", {2024, 5, 1}, "O'Brien"}, // on the date: not before it
        {"PX", "900", {2024, 1, 1}, "x"},      // another series
    };
    int id = 0;
    for (const Row &r : rows) {
        t.Append();
        // The IDs run from 1 to 4 in the order of the rows; the updates below pick records by
        // them.
        t.FieldByName(QStringLiteral("ID"))->SetAsInteger(++id);
        t.FieldByName(QStringLiteral("Rada"))->SetAsString(QString::fromLatin1(r.rada));
        t.FieldByName(QStringLiteral("Cislo"))->SetAsString(QString::fromLatin1(r.cislo));
        t.FieldByName(QStringLiteral("Datum"))->SetAsDateTime(TDateTime::fromDate(r.datum));
        t.FieldByName(QStringLiteral("Text"))->SetAsString(QString::fromLatin1(r.text));
        t.Post();
    }
    // Of series P, only 99 and 100 are dated before 1 May 2024. Compared as text, 99 would win.
    EXPECT_EQ(MaxHodnotaPredDatem(&t, QStringLiteral("Cislo"), QStringLiteral("Rada"), QStringLiteral("P"),
                                  QStringLiteral("Datum"), TDateTime::fromDate(QDate(2024, 5, 1))),
              QStringLiteral("100"))
        << "by number, not by text";

    // Three rows have the series P exactly; PX is not among them.
    EXPECT_EQ(PocetZaznamuSQL(&t, QStringLiteral("Rada = :Rada"), {QStringLiteral("P")}), 3);
    // A condition that is not valid SQL gives -1 instead of an exception, so a caller must keep -1
    // apart from a count of 0.
    EXPECT_EQ(PocetZaznamuSQL(&t, QStringLiteral("Rada = = 'P'")), -1);

    HromadnaZmenaHodnoty(&t, QStringLiteral("Cislo"), QStringLiteral("7"), QStringLiteral("ID"), 1);
    // The apostrophes belong to the value and must be stored as they stand. Pasted into the
    // statement's text, they would end the literal early and change the condition.
    HromadnaZmenaHodnoty(&t, QStringLiteral("Text"), QStringLiteral("a' OR '1'='1"), QStringLiteral("ID"), 3);
    // Exactly one record holds the whole text, so the value arrived complete and the other rows
    // kept theirs.
    EXPECT_EQ(PocetZaznamuSQL(&t, QStringLiteral("Text = :T"), {QStringLiteral("a' OR '1'='1")}), 1);
    EXPECT_EQ(PocetZaznamuSQL(&t, QStringLiteral("Cislo = '7'")), 1);
    // This call takes the assignment and the condition as SQL text. An unknown field throws here,
    // unlike in the count above.
    EXPECT_THROW(HromadnaZmena(&t, QStringLiteral("Nic = 1"), QStringLiteral("ID = 1")), std::exception);
}

TEST_F(RegisterServicesTest, MainBankAccountAndTheServicesOfTheApplicationObject) {
    TBankovniUcet ucet;
    const QString slozka = unit + QStringLiteral("/LDATA/S");
    // Before any account is stored, the answer is false from the folder and an empty text from the
    // module.
    EXPECT_FALSE(HlavniUcetVeSlozce(slozka, ucet));
    EXPECT_EQ(l->HlavniBaUcetFirmy(), QString());
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LFIRMAUC.DB"),
         {"NazevUctu", "BaUcet", "KodBanky", "SpecSym", "Misto", "DoklRada"},
         {{"B1", "19-123", "0100", "77", "Praha", "BV"}, {"B2", "456", "0300", "", "Brno", "BX"}});
    l->taFirmaUct->Refresh();
    // The second account is made the main one, so code that simply took the first record would
    // fail below.
    ASSERT_TRUE(l->taFirmaUct->Locate(QStringLiteral("NazevUctu"), QStringLiteral("B2")));
    // A field can be set only in edit state, and the mark reaches the stored table with Post. The
    // look-up by folder needs it there.
    l->taFirmaUct->Edit();
    l->taFirmaUct->FieldByName(QStringLiteral("Hlavni"))->SetAsBoolean(true);
    l->taFirmaUct->Post();

    // Hands the registers' services to the system layer. It must run before the company settings
    // provider is fetched in the next line.
    RegisterRegisters();
    TCompanySettingsProvider &nastaveni = SystemApp().Providers().CompanySettings();
    ASSERT_TRUE(nastaveni.NactiHlavniBaUcet(slozka, ucet));
    EXPECT_EQ(ucet.BaUcet, QStringLiteral("456"));
    EXPECT_EQ(ucet.KodBanky, QStringLiteral("0300"));
    EXPECT_EQ(ucet.Misto, QStringLiteral("Brno"));
    EXPECT_EQ(ucet.DoklRada, QStringLiteral("BX"));
    // One call gives the account's number, the other its name within the unit; they are easily
    // confused.
    EXPECT_EQ(l->HlavniBaUcetFirmy(), QStringLiteral("456"));
    EXPECT_EQ(l->HlavniUcetFirmy(), QStringLiteral("B2"));
    TBankovniUcet vse;
    EXPECT_TRUE(l->HlavniUcetFirmyVse(vse));
    EXPECT_EQ(vse.NazevUctu, QStringLiteral("B2"));
    // A folder without the table counts as having no main account, so the caller gets false and no
    // exception.
    EXPECT_FALSE(HlavniUcetVeSlozce(Root(QStringLiteral("nikde")), ucet)) << "no table: no account";

    EXPECT_FALSE(nastaveni.DPHSlovensko());
    // The provider was fetched before these settings changed, yet it must answer with the new
    // values. It reads the current state and keeps no copy from its registration.
    SetFirma("DPHSlovensko", true);
    SetFirma("ZaokDPHNahoru", true);
    EXPECT_TRUE(nastaveni.DPHSlovensko());
    EXPECT_TRUE(nastaveni.ZaokDPHNahoru());
}

TEST_F(RegisterServicesTest, InvoiceKindsRateCaptionAndHealthInsurance) {
    // Both kinds exist in the kinds table as well as in the settings, so the settings name kinds
    // that can be found.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDRUHY.DB"), {"Druh"}, {{"FAO"}, {"FADZ"}});
    SetFirma("DruhFAV", QStringLiteral("FAO"));
    SetFirma("DruhZFAP", QStringLiteral("FADZ"));
    // The first two arguments choose the setting: VF with D reads DruhFAV, and PF with P reads
    // DruhZFAP. The third is a default.
    EXPECT_EQ(l->DruhFakturyZNastaveni(QStringLiteral("VF"), QStringLiteral("D"), QStringLiteral("X")),
              QStringLiteral("FAO"));
    EXPECT_EQ(l->DruhFakturyZNastaveni(QStringLiteral("PF"), QStringLiteral("P"), QStringLiteral("X")),
              QStringLiteral("FADZ"));
    // For this pair the result is empty although a default was passed. The default comes back only
    // in the last case, where the document is P with F.
    EXPECT_EQ(l->DruhFakturyZNastaveni(QStringLiteral("VF"), QStringLiteral("J"), QStringLiteral("X")),
              QString());
    EXPECT_EQ(l->DruhFakturyZNastaveni(QStringLiteral("P"), QStringLiteral("F"), QStringLiteral("X")),
              QStringLiteral("X"));

    // DEM is marked as a currency of the EMU, so its rate is captioned as that of the euro. EUR
    // has no record here and gets the plain caption, and so does DEM once PrepMenyPomerem is on.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LMENY.DB"), {"Mena", "EMU"}, {{"DEM", "True"}});
    EXPECT_EQ(l->NazevKurzuMeny(QStringLiteral("DEM")), QStringLiteral("Kurz Eura"));
    EXPECT_EQ(l->NazevKurzuMeny(QStringLiteral("EUR")), QStringLiteral("Kurz"));
    SetFirma("PrepMenyPomerem", true);
    EXPECT_EQ(l->NazevKurzuMeny(QStringLiteral("DEM")), QStringLiteral("Kurz"));

    QString kod = QStringLiteral("211"), nazev;
    {
        // The provider without dialogs holds only for this block; the previous one is back at its
        // end. The answer to the message box is queued before the call, because the box is
        // answered from that queue.
        ScopedProvider none(FormsProviders().Dialogs, std::make_unique<TNullFormsDialogs>());
        m_boxes.push(IDOK); // the choice of a list is not available
        EXPECT_FALSE(VyberZdravotniPojistovnu(kod, nazev)) << "no choice dialog";
    }
    // Records the list and the preselected row, and answers with index 6 as if the user had picked
    // that row.
    struct Choice : TNullFormsDialogs {
        QStringList shown;
        int preselected = -1;
        int ShowMsgListChoice(const QString &caption, const QStringList &list, int index) override {
            shown = list;
            preselected = index;
            EXPECT_EQ(caption, QStringLiteral("Vyberte zdravotní pojišťovnu"));
            return 6;
        }
    };
    auto provider = std::make_unique<Choice>();
    // The reference is taken before the pointer moves. The move leaves the object where it is, so
    // the reference holds while the provider is registered.
    const Choice &choice = *provider;
    ScopedProvider scoped(FormsProviders().Dialogs, std::move(provider));
    // Rows are counted from 0: the code 211 passed in is preselected as row 5, and the answer 6
    // turns it into 212 and fills in the name.
    EXPECT_TRUE(VyberZdravotniPojistovnu(kod, nazev));
    EXPECT_EQ(choice.shown.size(), 12);
    EXPECT_EQ(choice.preselected, 5);
    EXPECT_EQ(kod, QStringLiteral("212"));
    EXPECT_EQ(nazev, QStringLiteral("Stavební zdravotní pojišťovna, Praha"));
}

TEST(RegisterServices, EditabilityOfEditsAndFocus) {
    // Widgets can't be created without an application object, so the test stops here if there is
    // none.
    ASSERT_TRUE(widgetApp());
    QWidget window;
    // Both edits belong to the window, which deletes them when it leaves the scope.
    auto *edit = new TFDBEdit(&window);
    auto *hidden = new TFDBEdit(&window);
    window.show();
    hidden->hide();
    // Making an edit read-only also takes it out of the Tab order, so the keyboard skips it.
    NastavEditovatelnost(edit, false);
    EXPECT_TRUE(edit->IsReadOnly());
    EXPECT_FALSE(edit->focusPolicy() & Qt::TabFocus);
    // The same false has the opposite effect here: the edit, which has no field behind it, can be
    // changed and reached by Tab again. The two functions are not interchangeable.
    NastavEditovatelnostPole(edit, false);
    EXPECT_FALSE(edit->IsReadOnly());
    EXPECT_TRUE(edit->focusPolicy() & Qt::TabFocus);
    // A hidden control and a null pointer are refused with false, so callers need not test for
    // either before asking for the focus.
    EXPECT_FALSE(ZaostriPrvek(hidden));
    EXPECT_FALSE(ZaostriPrvek(nullptr));
    EXPECT_TRUE(ZaostriPrvek(edit));
}
