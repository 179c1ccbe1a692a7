// The document series register: numbering after a save, the split of a designation, the check
// of a document's series and the record checks of a series.

#include "DmLFixture.h"

#include "lib/DataSetUtils.h"
#include "lib/StoreEvents.h"
#include "system/DataModules.h"
#include "tests/support/OtherStationEdit.h"
#include "tests/support/TestTables.h"

// Adds to the fixture a way to start an unsaved series record and access to the check lists of the
// data modules. The tests build on the three series stored by the fixture: FAV with next number
// 0099, P with 0001 and ID with 9.
class DocumentSeriesTest : public DmLTest {
protected:
    // A new series with the agenda and, when given, a document type; not saved. The values go
    // in past the fields' own checks, which would refuse some of them as typed.
    void NewSeries(const char *rada, const char *agenda, const char *typDokladu = "") {
        // The handlers are off just for the assignments here and are back before the method
        // returns, so a later Post or a typed value meets the normal checks. The name is filled in
        // because an empty one would add a tip to the results.
        TStoreEvents store(l->taDoklRady);
        store.DetachFields(se::OnValidate);
        l->taDoklRady->Append();
        Rada("Rada")->SetAsString(QString::fromUtf8(rada));
        Rada("Nazev")->SetAsString(QStringLiteral("řada"));
        Rada("Agenda")->SetAsString(QString::fromUtf8(agenda));
        if (*typDokladu)
            Rada("TypDokladu")->SetAsString(QString::fromUtf8(typDokladu));
        store.AttachFields();
    }
    TDataModules &Modules() { return SystemApp().DataModules(); }
};

TEST_F(DocumentSeriesTest, ANewSeriesStartsAtOneAndTheNextNumberRisesAfterASave) {
    NewSeries("VYD", "VF", "F");
    // The number was not set by NewSeries, so 0001 is the default of a new record, and the joined
    // designation is available before the save.
    EXPECT_EQ(Rada("CaDoklad")->AsString(), QStringLiteral("VYD0001"));
    EXPECT_EQ(Rada("Mena")->AsString(), QStringLiteral("CZK")) << "the home currency";
    EXPECT_EQ(Rada("PS")->AsFloat(), 0.0);
    l->taDoklRady->Post();
    QString oznaceni;
    l->DalsiOznaceniDokladu(QStringLiteral("VYD"), oznaceni);
    EXPECT_EQ(oznaceni, QStringLiteral("VYD0001"));
    // An unknown series empties the output, so the designation of the previous call does not
    // survive in it.
    l->DalsiOznaceniDokladu(QStringLiteral("XX"), oznaceni);
    EXPECT_EQ(oznaceni, QString());

    // The steps build on each other, as each raise starts from the number the last one stored. The
    // new number is the used one plus one, in the width of the used one: 0099 gives 0100, 9 grows
    // to 10, and 200 turns the stored 0001 into 201. As text "99" would sort above "201", so
    // comparing by value is what keeps P at 201. Using 0201, equal to the next number, still
    // raises it and brings the four digits back.
    struct Step {
        const char *rada, *pouzite, *pristi;
    } steps[] = {
        {"FAV", "0099", "0100"}, {"FAV", "0050", "0100"}, // an older number does not lower the series
        {"ID", "9", "10"},       {"ID", "0999", "1000"},
        {"P", "200", "201"},     {"P", "99", "201"}, // by value: 99 is below 200
        {"P", "0201", "0202"},
    };
    for (const Step &s : steps) {
        EXPECT_TRUE(l->ZvysCisloRady(QString::fromUtf8(s.rada), QString::fromUtf8(s.pouzite))) << s.pouzite;
        EXPECT_EQ(PristiCislo(QString::fromUtf8(s.rada)), QString::fromUtf8(s.pristi))
            << s.rada << " " << s.pouzite;
    }
    EXPECT_TRUE(l->ZvysCisloRady(QString(), QStringLiteral("5"))) << "no series: nothing to raise";

    m_boxes.push(IDOK);
    // Unlike the empty series above, a code that is not in the register is a failure: the result
    // is false and the box gives the reason.
    EXPECT_FALSE(l->ZvysCisloRady(QStringLiteral("ZZ"), QStringLiteral("1")));
    EXPECT_TRUE(m_boxes.texts().last().contains(QStringLiteral("(nenalezena dokladová řada)")));
}

TEST_F(DocumentSeriesTest, ARaiseBlockedByAnotherStationNamesItAndLeavesTheNumber) {
    // Keeps the FAV record in edit under another user, so the raise below meets a real record
    // lock.
    OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                            unit + QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
                            QStringLiteral("Rada"), QStringLiteral("FAV"));
    ASSERT_TRUE(holder.Held());
    const int savedWait = Session().LockWaitMilliseconds();
    // The wait is shortened so that the refusal comes quickly. It belongs to the shared session,
    // which is why the saved value goes back right after the call, before the results are looked
    // at.
    Session().SetLockWaitMilliseconds(200);
    m_boxes.push(IDOK);
    EXPECT_FALSE(l->ZvysCisloRady(QStringLiteral("FAV"), QStringLiteral("0099")));
    Session().SetLockWaitMilliseconds(savedWait);
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral(
                  "Nepodařilo se zvýšit číslo dokladu v řadě FAV, záznam blokován uživatelem petr. Nastavte "
                  "příští číslo v seznamu dokladových řad ručně."));
    EXPECT_EQ(holder.Release(), 0);
    // A raise that got through would have stored 0100, so 0099 shows that nothing was written.
    EXPECT_EQ(PristiCislo(QStringLiteral("FAV")), QStringLiteral("0099"));
}

TEST_F(DocumentSeriesTest, DesignationsSplitByTheLongestSeriesAndAreChecked) {
    // One code is the beginning of the other on purpose. "KB001" also fits K with the rest "B001",
    // and only the preference for the longest series gives KB and 001.
    NewSeries("K", "P");
    l->taDoklRady->Post();
    NewSeries("KB", "B");
    l->taDoklRady->Post();
    struct Case {
        const char *oznaceni;
        bool ok;
        const char *rada, *cislo;
    } cases[] = {
        {"KB001", true, "KB", "001"}, {"K001", true, "K", "001"},       {"X001", false, "", ""},
        {"", true, "", ""},           {"FAV0100", true, "FAV", "0100"},
    };
    for (const Case &c : cases) {
        // The question marks show that both parts are written in every case. For "X001" they come
        // back empty together with false; an empty designation also gives empty parts but counts
        // as valid.
        QString rada = QStringLiteral("?"), cislo = QStringLiteral("?");
        EXPECT_EQ(l->RozdelOznaceniDokladu(QString::fromUtf8(c.oznaceni), rada, cislo), c.ok) << c.oznaceni;
        EXPECT_EQ(rada, QString::fromUtf8(c.rada)) << c.oznaceni;
        EXPECT_EQ(cislo, QString::fromUtf8(c.cislo)) << c.oznaceni;
    }
    {
        // A run that keeps its register look-ups sees a series added during it.
        TLookupMemo run;
        QString rada, cislo;
        EXPECT_FALSE(l->RozdelOznaceniDokladu(QStringLiteral("QQ001"), rada, cislo));
        // Asked twice, so that the second miss can come from the kept look-ups. The save of QQ
        // then has to make that remembered miss invalid, or the next split would still fail.
        EXPECT_FALSE(l->RozdelOznaceniDokladu(QStringLiteral("QQ001"), rada, cislo));
        NewSeries("QQ", "P");
        l->taDoklRady->Post();
        EXPECT_TRUE(l->RozdelOznaceniDokladu(QStringLiteral("QQ001"), rada, cislo));
        EXPECT_EQ(rada, QStringLiteral("QQ"));
    }
    // What decides is the agenda of the series: ID is stored with agenda ID, FAV with VF.
    EXPECT_TRUE(l->JeRadaInterniho(QStringLiteral("ID")));
    EXPECT_FALSE(l->JeRadaInterniho(QStringLiteral("FAV")));

    // A document of the tests: designation, series, number.
    TTable doklad;
    doklad.SetDatabaseName(unit);
    // The check works on the fields it is handed, so a small table outside the module can play the
    // document. It has to exist on disk before it is opened below.
    MakeTestTable(
        unit + QStringLiteral("/DOKLAD.DB"),
        {{"Cislo", ftInteger, 0}, {"Doklad", ftString, 12}, {"Rada", ftString, 5}, {"DCislo", ftString, 11}},
        QStringLiteral("Cislo"));
    doklad.SetTableName(QStringLiteral("DOKLAD.DB"));
    doklad.Open();
    // The record stays in insert until the Cancel at the end, so the fields can be set again and
    // again without a save.
    doklad.Append();
    TField *oznaceni = doklad.FieldByName(QStringLiteral("Doklad"));
    TField *rada = doklad.FieldByName(QStringLiteral("Rada"));
    TField *cislo = doklad.FieldByName(QStringLiteral("DCislo"));
    // Puts a designation into the record and returns the texts of the errors found for it. Along
    // the way it holds the method to two rules: the returned count equals the number of lines
    // added, and each line points at the designation field.
    const auto check = [&](const char *value, const char *agenda, bool kontrolaAgendy, TDataSet *hlavicka) {
        oznaceni->SetAsString(QString::fromUtf8(value));
        TCheckList errors;
        const int n =
            l->KontrolaRadyDokladu(errors, oznaceni, QString::fromUtf8(agenda), kontrolaAgendy, hlavicka);
        EXPECT_EQ(n, int(errors.size()));
        for (const TCheckLine &line : errors)
            EXPECT_EQ(line.Field, oznaceni);
        return Texts(errors);
    };
    const QString zlaAgenda =
        QStringLiteral("Chybná řada dokladů, můžete použít pouze řadu odpovídající zpracovávané "
                       "agendě. Agenda je určena v seznamu dokladových řad.");
    EXPECT_EQ(check("FAV0100", "PZ", true, nullptr), QStringList())
        << "receivables may use an issued-invoice series";
    EXPECT_EQ(check("FAV0100", "P", true, nullptr), QStringList{zlaAgenda}) << "a cash document may not";
    EXPECT_EQ(check("K0001", "P", true, nullptr), QStringList());
    // "K" is a known series with nothing behind it, so the complaint is about the number. value(0)
    // yields an empty string when there is no line, which makes the comparison fail without
    // reading past the end.
    EXPECT_EQ(check("K", "P", true, nullptr).value(0),
              QStringLiteral("Nezadané číslo dokladu, opravte označení dokladu "
                             "(musí obsahovat řadu dokladu a číslo, např. p0001)."));
    // An unknown series gives this one line. No agenda error follows although that check is
    // switched on.
    EXPECT_EQ(
        check("X001", "P", true, nullptr),
        QStringList{QStringLiteral("Řada dokladu není v seznamu dokladových řad, opravte označení dokladu, "
                                   "případně zkontrolujte seznam dokladových řad.")});
    // An item: the header's series only.
    rada->SetAsString(QStringLiteral("K"));
    // The test record acts as its own header, with K in its series field. KB001 splits to KB and
    // is refused; the agenda is left empty because its check is off for items.
    EXPECT_EQ(
        check("KB001", "", false, &doklad),
        QStringList{QStringLiteral("Chybná řada dokladů, můžete použít pouze řadu K nastavenou v obsahu.")});
    EXPECT_EQ(check("K002", "", false, &doklad), QStringList());

    // The designation's change handler: the parts, or the list and a silent abort.
    oznaceni->SetAsString(QStringLiteral("KB007"));
    // The series field still holds K from the header check, so KB shows that the handler wrote it.
    l->OznaceniDokladuNaRaduACislo(oznaceni, QStringLiteral("Pokladna"), cislo, rada);
    EXPECT_EQ(rada->AsString(), QStringLiteral("KB"));
    EXPECT_EQ(cislo->AsString(), QStringLiteral("007"));
    oznaceni->SetAsString(QStringLiteral("X001"));
    // Takes over from the fixture's recorder until the end of the test and starts empty, so the
    // count of one covers just the call below.
    NesrovnalostiRecorder lists;
    EXPECT_THROW(l->OznaceniDokladuNaRaduACislo(oznaceni, QStringLiteral("Pokladna"), cislo, rada), EAbort);
    ASSERT_EQ(lists.shown.size(), 1u);
    EXPECT_EQ(lists.shown[0].caption, QStringLiteral("Nesrovnalosti - Pokladna"));
    EXPECT_EQ(lists.shown[0].lines.size(), 1);
    // The split of X001 empties its own outputs, but the abort comes before anything reaches the
    // record, so the parts of KB007 remain.
    EXPECT_EQ(rada->AsString(), QStringLiteral("KB")) << "fields unchanged";
    EXPECT_EQ(cislo->AsString(), QStringLiteral("007"));
    doklad.Cancel();
}

TEST_F(DocumentSeriesTest, RecordChecksOfASeries) {
    // Errors are compared by text and in order, warnings by count alone. One field can give
    // several lines: USD is missing from the currency list and is also foreign while foreign
    // currencies are off. A next number of three digits, as in KR, is a warning and not an error.
    struct Case {
        const char *rada, *agenda, *typ, *pristi, *mena;
        QStringList errors;
        int warnings;
    } cases[] = {
        {"UZ",
         "UO",
         "F",
         "0001",
         "CZK",
         {QStringLiteral("Chybný typ dokladu F (u agendy \"Uzávěrkové operace\" nevyplňujte typ dokladu).")},
         0},
        {"PFX",
         "PF",
         "X",
         "0001",
         "CZK",
         {QStringLiteral("Chybný typ dokladu X (seznam možných hodnot zobrazíte klávesou F12).")},
         0},
        {"PFX", "PF", "Z", "0001", "CZK", {}, 0},
        // The whole two-letter field is the type: a known first letter does not make it one.
        {"PFX",
         "PF",
         "FX",
         "0001",
         "CZK",
         {QStringLiteral("Chybný typ dokladu FX (seznam možných hodnot zobrazíte klávesou F12).")},
         0},
        {"EU",
         "B",
         "",
         "0001",
         "EUR",
         {QStringLiteral(
             "Použitá cizí měna při nastavení, kdy se cizí měny nepoužívají. Zadejte tuzemskou měnu nebo "
             "opravte nastavení firmy.")},
         0},
        {"US",
         "B",
         "",
         "0001",
         "USD",
         {QStringLiteral("Měna USD není v seznamu měn. Opravte měnu nebo ji doplňte do seznamu měn."),
          QStringLiteral(
              "Použitá cizí měna při nastavení, kdy se cizí měny nepoužívají. Zadejte tuzemskou měnu nebo "
              "opravte nastavení firmy.")},
         0},
        {"KR", "B", "", "001", "CZK", {}, 1},
        {"XA",
         "XX",
         "",
         "12a",
         "",
         {QStringLiteral("Chybný typ agendy XX (seznam možných hodnot zobrazíte klávesou F12)."),
          QStringLiteral("Chybný nenumerický znak. Zadejte pouze číslice (0..9).")},
         2}, // a short number and no currency
    };
    for (const Case &c : cases) {
        // The values go in past the fields' own checks, which would refuse them as typed.
        TStoreEvents store(l->taDoklRady);
        // NewSeries covers only its own assignments. This store also spans the type, number and
        // currency set after it, which hold the values under test.
        store.DetachFields(se::OnValidate);
        NewSeries(c.rada, c.agenda);
        Rada("TypDokladu")->SetAsString(QString::fromUtf8(c.typ));
        Rada("PristiCislo")->SetAsString(QString::fromUtf8(c.pristi));
        Rada("Mena")->SetAsString(QString::fromUtf8(c.mena));
        store.AttachFields();
        // Runs the checks on the unsaved record and leaves the findings in the shared lists. Each
        // run has to start them afresh: PFX with type Z expects no errors straight after type X
        // produced one.
        l->ProvedKontrolyRady(nullptr);
        EXPECT_EQ(Texts(Modules().Errors), c.errors) << c.rada;
        EXPECT_EQ(int(Modules().Warnings.size()), c.warnings) << c.rada;
        EXPECT_TRUE(Modules().Tips.empty());
        // Nothing is stored, which is why the code PFX can be used by three cases in a row.
        l->taDoklRady->Cancel();
    }
    // Foreign currencies allowed: EUR passes.
    SetFirma("PouzitCiziMeny", true);
    NewSeries("EU", "B");
    // The handlers are back on by now, so EUR goes in as a normal assignment, unlike in the cases
    // above.
    Rada("Mena")->SetAsString(QStringLiteral("EUR"));
    Rada("Nazev")->Clear();
    l->ProvedKontrolyRady(nullptr);
    EXPECT_TRUE(Modules().Errors.empty());
    EXPECT_EQ(Texts(Modules().Tips),
              QStringList{QStringLiteral("Název je prázdný (pro identifikaci je vhodné název vyplnit)")});
    l->taDoklRady->Post(); // a note does not stop the save
    EXPECT_TRUE(l->taDoklRady->Locate(QStringLiteral("Rada"), QStringLiteral("EU")));

    // Empty code and agenda: the fill checks of the whole record.
    NewSeries("", "");
    // The next number and the currency have defaults in a new record, so the code and the agenda
    // are the two values reported as missing.
    l->ProvedKontrolyRady(nullptr);
    EXPECT_EQ(
        Texts(Modules().Errors),
        (QStringList{
            QStringLiteral("Nezadaná hodnota údaje Rada. Údaj musí obsahovat nějakou hodnotu, zadejte ji."),
            QStringLiteral(
                "Nezadaná hodnota údaje Agenda. Údaj musí obsahovat nějakou hodnotu, zadejte ji.")}));
    l->taDoklRady->Cancel();
}

TEST_F(DocumentSeriesTest, RefusedInputIsNeverSilent) {
    // A typed next number with a letter: the list under the register's name, the old value kept.
    ASSERT_TRUE(l->taDoklRady->Locate(QStringLiteral("Rada"), QStringLiteral("FAV")));
    l->taDoklRady->Edit();
    {
        NesrovnalostiRecorder lists;
        // The assignment itself runs the field's check, which aborts before the value is stored.
        // That is why the field still reads 0099 afterwards.
        EXPECT_THROW(Rada("PristiCislo")->SetAsString(QStringLiteral("01A")), EAbort);
        ASSERT_EQ(lists.shown.size(), 1u);
        EXPECT_EQ(lists.shown[0].caption, QStringLiteral("Nesrovnalosti - Dokladové řady"));
        EXPECT_EQ(lists.shown[0].lines.value(0).mid(5),
                  QStringLiteral("Chybný nenumerický znak. Zadejte pouze číslice (0..9)."));
    }
    EXPECT_EQ(Rada("PristiCislo")->AsString(), QStringLiteral("0099"));
    // Typed codes are upper-cased.
    Rada("TypDokladu")->SetText(QStringLiteral("f"));
    EXPECT_EQ(Rada("TypDokladu")->AsString(), QStringLiteral("F"));
    l->taDoklRady->Cancel();

    // A save with an error and no series or settings window open: the list alone, then the
    // silent abort; the record stays in its edit.
    NewSeries("UZ", "UO", "F");
    {
        NesrovnalostiRecorder lists;
        // The type F was put in past the field check, so it is the save that has to catch it.
        EXPECT_THROW(l->taDoklRady->Post(), EAbort);
        ASSERT_EQ(lists.shown.size(), 1u);
        EXPECT_EQ(lists.shown[0].caption, QStringLiteral("Nesrovnalosti - Dokladové řady"));
    }
    EXPECT_EQ(l->taDoklRady->State(), dsInsert);
    // The failed save kept the record in insert, so removing the type is enough to store the same
    // record with a second Post.
    Rada("TypDokladu")->Clear();
    l->taDoklRady->Post();
    EXPECT_TRUE(l->taDoklRady->Locate(QStringLiteral("Rada"), QStringLiteral("UZ")));
    EXPECT_EQ(Rada("CaNazevAgendy")->AsString(), QStringLiteral("Uzávěrkové operace"));
    QVariant value;
    // The default type depends on the agenda of the current series. For UO there is none, and the
    // variant stays invalid. The FAV row was stored without a type, so the "F" returned for it
    // below comes from its agenda VF, not from the record.
    l->VychoziHodnotaRady(Rada("TypDokladu"), value);
    EXPECT_FALSE(value.isValid());
    ASSERT_TRUE(l->taDoklRady->Locate(QStringLiteral("Rada"), QStringLiteral("FAV")));
    l->VychoziHodnotaRady(Rada("TypDokladu"), value);
    EXPECT_EQ(value.toString(), QStringLiteral("F"));
    EXPECT_EQ(Rada("CaNazevAgendy")->AsString(), QStringLiteral("Vydané faktury"));
}
