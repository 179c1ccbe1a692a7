// The rules of closing operations: the type and its money-journal column, the record check and
// its warnings at a save, numbering from the series with the journal's change time, a used
// number, a changed designation, the rights and the refusals before an insert.

#include "UzavOpFixture.h"

#include "tests/support/OtherStationEdit.h"

namespace {

// The findings are written without the code each dialog line starts with, since Nesrovnalosti cuts
// the first five characters of a line.
const QString kNulova = QStringLiteral("Nulová častka.");
// Expected for H on 1.1.2001 and for N in 2023, but not for H on 31.12.2000, one day before the
// boundary. It is a warning: with Ignore answered the record is still saved.
const QString kNepenezni = QStringLiteral("Zadána jiná než nepeněžní operace. (V roce 2001 se k peněžnímu "
                                          "deníku připojují pouze kurzové rozdíly.)");
// Refuses the save when type and code are both empty; a code alone is enough, as the "a1" row
// shows.
const QString kNevyplneno = QStringLiteral("Nevyplněný údaj. Zadejte typ uzávěrkové operace nebo kód.");

} // namespace

// The fixture answers Ignore to the discrepancy dialog, so a finding that is a warning lets the
// record through, while one that is an error still stops the save.
TEST_F(UzavOpTest, TypeCodeAmountAndDateDecideTheColumnTheFindingsAndTheSave) {
    struct Case {
        const char *name, *typ, *kod, *datum, *castka;
        bool ulozeno;
        // Read back from the stored row, so they stay empty and unchecked for a row that is
        // refused.
        const char *ulozenyTyp, *sloupec;
        QStringList nesrovnalosti;
    };
    // Types and codes are typed in lower case in some rows to show the upper-casing: h is stored
    // as H, a1 as A1, and x is reported as X.
    const Case cases[] = {
        {"lower-case type", "h", "", "31.12.2000", "100", true, "H", "16", {}},
        {"income", "P", "", "31.12.2024", "100", true, "P", "11", {}},
        {"neither type nor code", "", "", "31.12.2024", "100", false, "", "", {kNevyplneno}},
        {"code without type", "", "a1", "31.12.2024", "100", true, "", "16", {}},
        {"zero amount", "V", "", "31.12.2024", "0", true, "V", "16", {kNulova}},
        {"depreciation in 2001", "H", "", "1.1.2001", "100", true, "H", "16", {kNepenezni}},
        {"depreciation of intangibles", "N", "", "31.12.2023", "100", true, "N", "16", {kNepenezni}},
        {"depreciation in 2000", "H", "", "31.12.2000", "100", true, "H", "16", {}},
        {"unknown type",
         "x",
         "",
         "31.12.2024",
         "100",
         false,
         "",
         "",
         {QStringLiteral("Chybný typ uzávěrkové operace X (seznam možných hodnot zobrazíte klávesou F12).")}},
    };
    Okno();
    int cislo = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Nesrovnalosti reads the last dialog shown, so without this a row expecting no findings
        // would see those of the row before.
        m_lists.shown.clear();
        Nova(k.datum, k.typ, k.castka);
        U("KodProPriznani")->SetText(QString::fromUtf8(k.kod));
        const QString oznaceni = U("Doklad")->AsString();
        // The number is already there at the insert, before any save. A refused row does not use
        // it up: the third row gets UO0003 and is cancelled, so the fourth expects UO0003 again.
        ASSERT_EQ(oznaceni, QStringLiteral("UO%1").arg(++cislo, 4, 10, QChar(u'0')));
        if (k.ulozeno) {
            c->taUzavOp->Post();
            // The bytes are kept in a variable because the key is passed on as a bare pointer in
            // the three reads below.
            const QByteArray c4 = U("DoklCislo")->AsString().toUtf8();
            EXPECT_EQ(Operace("UO", c4.constData(), "TypUzavOp").toString(), QString::fromUtf8(k.ulozenyTyp));
            EXPECT_EQ(Operace("UO", c4.constData(), "Sloupec").toString(), QString::fromUtf8(k.sloupec));
            EXPECT_EQ(Operace("UO", c4.constData(), "KodProPriznani").toString(),
                      QString::fromUtf8(k.kod).toUpper());
        } else {
            EXPECT_THROW(c->taUzavOp->Post(), EAbort);
            // The refusal leaves the new record open for correction, so the test has to cancel it
            // before the next row appends its own.
            EXPECT_EQ(c->taUzavOp->State(), dsInsert);
            c->taUzavOp->Cancel();
            --cislo;
        }
        EXPECT_EQ(Nesrovnalosti(), k.nesrovnalosti);
    }
}

TEST_F(UzavOpTest, ASaveNumbersFromTheSeriesStampsTheJournalAndRaisesTheNextNumber) {
    Okno();
    // Emptied first, so that any value found after the save must have been written by it.
    SetFirma("DatumCasZmenyDeniku", QVariant());
    Nova("31.12.2024", "H", "1500");
    EXPECT_EQ(U("Doklad")->AsString(), QStringLiteral("UO0001"));
    EXPECT_EQ(U("CaNazevTypu")->AsString(), QStringLiteral("Odpisy HIM"));
    const TDateTime pred = TDateTime::now();
    c->taUzavOp->Post();
    EXPECT_EQ(PristiCislo(QStringLiteral("UO")), QStringLiteral("0002"));
    l->taFirma->Refresh();
    const TField *zmena = l->taFirma->FieldByName(QStringLiteral("DatumCasZmenyDeniku"));
    ASSERT_FALSE(zmena->IsNull());
    // Dates count in days, so 1.0 / 86400 is one second. It allows for a stored time a little
    // behind the clock, such as 10:00:00 against 10:00:00.7.
    EXPECT_GE(zmena->AsDateTime() + 1.0 / 86400, double(pred));

    // A delete stamps it again.
    SetFirma("DatumCasZmenyDeniku", QVariant());
    c->taUzavOp->Delete();
    l->taFirma->Refresh();
    EXPECT_FALSE(l->taFirma->FieldByName(QStringLiteral("DatumCasZmenyDeniku"))->IsNull());
    EXPECT_EQ(Operace("UO", "0001", "Doklad").toString(), QStringLiteral("<none>"));
}

TEST_F(UzavOpTest, ANewOperationOnAUsedNumberAsksToRaiseItAndSavesNothing) {
    Okno();
    // The insert takes 0001 before the other row is written, so the clash is met at the save.
    Nova("31.12.2024", "V", "10");
    // Another station takes UO0001 meanwhile.
    Rows(QStringLiteral("/CDATA/S"), QStringLiteral("CUZAVOP.DB"),
         {"DoklRada", "DoklCislo", "Doklad", "Castka"}, {{"UO", "0001", "UO0001", "99"}});
    m_boxes.push(IDYES);
    // Yes raises the number in the open record but still ends this save; the user has to save
    // again.
    EXPECT_THROW(c->taUzavOp->Post(), EAbort);
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Záznam nelze uložit, číslo dokladu je již použité. Zvýšit číslo dokladu?"));
    EXPECT_EQ(c->taUzavOp->State(), dsInsert);
    EXPECT_EQ(U("Doklad")->AsString(), QStringLiteral("UO0002"));
    EXPECT_EQ(U("DoklCislo")->AsString(), QStringLiteral("0002"));
    EXPECT_EQ(Operace("UO", "0001", "Castka").toDouble(), 99);
    EXPECT_EQ(Operace("UO", "0002", "Doklad").toString(), QStringLiteral("<none>"));
    // The second save goes through under 0002 and moves the series on to 0003; the other station's
    // row keeps its amount of 99.
    c->taUzavOp->Post();
    EXPECT_EQ(Operace("UO", "0002", "Castka").toDouble(), 10);
    EXPECT_EQ(PristiCislo(QStringLiteral("UO")), QStringLiteral("0003"));
}

TEST_F(UzavOpTest, AChangedDesignationIsAskedForAndABadSeriesKeepsTheOldOne) {
    Okno();
    Nova("31.12.2024", "V", "10");
    c->taUzavOp->Post();
    c->taUzavOp->Edit();
    // The question comes from setting the field, not from the save, so the answer has to be queued
    // before the assignment.
    m_boxes.push(IDNO);
    U("Doklad")->SetAsString(QStringLiteral("UO0007"));
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Změnil(a) jste označení dokladu, což není obvyklý úkon. "
                             "Uložit změněné označení dokladu?"));
    EXPECT_EQ(U("Doklad")->AsString(), QStringLiteral("UO0001"));
    EXPECT_EQ(U("DoklCislo")->AsString(), QStringLiteral("0001"));

    // An unknown series, and a series of the agenda other than the tree's: listed, refused.
    const struct {
        // QQ is no series at all. UO20001 reads as series UO2 with number 0001, which exists in
        // the same agenda, but the table is linked to UO.
        const char *oznaceni, *zprava;
    } spatne[] = {{"QQ0001",
                   "Řada dokladu není v seznamu dokladových řad, opravte označení dokladu, případně "
                   "zkontrolujte seznam dokladových řad."},
                  {"UO20001", "Chybná řada dokladů, můžete použít pouze řadu UO nastavenou v obsahu."}};
    for (const auto &k : spatne) {
        SCOPED_TRACE(k.oznaceni);
        m_lists.shown.clear();
        EXPECT_THROW(U("Doklad")->SetAsString(QString::fromUtf8(k.oznaceni)), EAbort);
        EXPECT_TRUE(Nesrovnalosti().contains(QString::fromUtf8(k.zprava)))
            << Nesrovnalosti().join(u'|').toStdString();
        // The refused assignment leaves the record in edit with its old designation, which the
        // accepted change below relies on.
        EXPECT_EQ(U("Doklad")->AsString(), QStringLiteral("UO0001"));
        EXPECT_EQ(U("DoklRada")->AsString(), QStringLiteral("UO"));
    }

    m_boxes.push(IDYES);
    U("Doklad")->SetAsString(QStringLiteral("UO0007"));
    c->taUzavOp->Post();
    // The same row moved to the new number: the amount is found under 0007 and nothing is left
    // under 0001.
    EXPECT_EQ(Operace("UO", "0007", "Castka").toDouble(), 10);
    EXPECT_EQ(Operace("UO", "0001", "Doklad").toString(), QStringLiteral("<none>"));
}

TEST_F(UzavOpTest, RightsAndAMissingSeriesRefuseBeforeAnythingIsMade) {
    Prava(false);
    m_boxes.push(IDOK);
    EXPECT_THROW(c->taUzavOp->Append(), std::exception);
    EXPECT_EQ(c->taUzavOp->State(), dsBrowse);

    // With the rights given back, the second refusal can come from the missing series alone.
    Prava(true);
    Rada("");
    m_boxes.push(IDOK);
    EXPECT_THROW(c->taUzavOp->Append(), EAbort);
    EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral(
        "Nový záznam nelze pořídit bez výběru dokladové řady. Vyberte nejprve řadu dokladů v obsahu.")));
    EXPECT_EQ(c->taUzavOp->State(), dsBrowse);
}

TEST_F(UzavOpTest, ARecordHeldByAnotherStationNamesItsHolder) {
    Rows(QStringLiteral("/CDATA/S"), QStringLiteral("CUZAVOP.DB"),
         {"DoklRada", "DoklCislo", "Doklad", "KdyUcPripad", "TypUzavOp", "Castka"},
         {{"UO", "0001", "UO0001", "31.12.2024", "V", "10"}});
    c->taUzavOp->Refresh();
    // Holds the record in edit as user petr for as long as the object lives, here to the end of
    // the test.
    OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                            unit + QStringLiteral("/CDATA/S"), QStringLiteral("CUZAVOP.DB"),
                            QStringLiteral("DoklCislo"), QStringLiteral("0001"));
    // Without the lock the edit below would succeed and the test would say nothing about the
    // message.
    ASSERT_TRUE(holder.Held());
    c->taUzavOp->First();
    try {
        c->taUzavOp->Edit();
        ADD_FAILURE() << "the edit of a held record went through";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Záznam uzamčen uživatelem petr."))
            << e.Message().toStdString();
    }
    EXPECT_EQ(c->taUzavOp->State(), dsBrowse);
}
