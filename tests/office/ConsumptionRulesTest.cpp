// The consumption book's rules on a household unit: the calculated amounts of a reading in the
// normal and the reduced tariff, the reading check, the sums and last meter states of the
// type after readings are saved and deleted, the recalculation that rebuilds them, a reading
// and its type's sums written together or not at all, and the delete guard of a type.

#include "tests/office/OfficeFixture.h"

#include "platform/core/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/paradox/LockFile.h"
#include "tests/support/OtherStationEdit.h"
#include "tests/support/OtherStationWrite.h"

namespace {

class ConsumptionRulesTest : public OfficeTest {
protected:
    void SetUp() override {
        OfficeTest::SetUp();
        if (HasFatalFailure())
            return;
        RowsK(
            "KTYPYSP.DB", {"Spotreba", "Nazev", "Jednotka", "Sazba", "SazbaSnizena", "Pausal", "Zaloha"},
            {{"EL", "Elektřina", "kWh", "4", "2,5", "50", "200"}, {"VO", "Voda", "m3", "90", "0", "0", "0"}});
        k->taSpotreby->SetMasterFields(QStringLiteral("Spotreba"));
        k->taSpotreby->SetMasterSource(k->dsTypySP);
        EXPECT_TRUE(k->taTypySP->Locate(QStringLiteral("Spotreba"), QStringLiteral("EL")));
    }
    // A new reading of the chosen type as the consumption window offers it: the start states
    // from the type, the end states typed.
    void Odecet(const QDate &datum, double konStav, double konStavSnizena) {
        k->taSpotreby->Append();
        for (const char *field : {"Sazba", "SazbaSnizena", "Pausal", "Zaloha", "PocStav", "PocStavSnizena"}) {
            TField *f = F(k->taSpotreby, field);
            f->SetAsVariant(k->SpotrebaDefault(f));
        }
        F(k->taSpotreby, "Datum")->SetAsVariant(datum);
        F(k->taSpotreby, "KonStav")->SetAsFloat(konStav);
        F(k->taSpotreby, "KonStavSnizena")->SetAsFloat(konStavSnizena);
        k->taSpotreby->Post();
    }
    QString Typ(const char *typ) {
        return Radek("KTYPYSP.DB", QString::fromLatin1(typ),
                     {"Spotreba", "PoslStav", "PoslStavSniz", "CelkemZalohy", "Celkem", "CelkemSnizena",
                      "CelkemOdebrano", "CelkemOdebranoSniz"});
    }
    NesrovnalostiRecorder nesrovnalosti;
};

TEST_F(ConsumptionRulesTest, TheAmountsOfAReadingInBothTariffs) {
    struct Case {
        double poc, kon, sazba, pocSn, konSn, sazbaSn, pausal, zaloha;
        double spotrebovano, castka, castkaSnizena, celkem, rozdil;
    } cases[] = {
        {100, 130.5, 4, 0, 0, 0, 50, 200, 30.5, 122, 0, 172, 28},
        {100, 130.5, 4, 10, 30, 2.5, 50, 200, 30.5, 122, 50, 222, -22},
        {5, 5, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    k->taSpotreby->Append();
    for (const Case &c : cases) {
        for (const auto &[field, value] :
             {std::pair{"PocStav", c.poc}, std::pair{"KonStav", c.kon}, std::pair{"Sazba", c.sazba},
              std::pair{"PocStavSnizena", c.pocSn}, std::pair{"KonStavSnizena", c.konSn},
              std::pair{"SazbaSnizena", c.sazbaSn}, std::pair{"Pausal", c.pausal},
              std::pair{"Zaloha", c.zaloha}})
            F(k->taSpotreby, field)->SetAsFloat(value);
        EXPECT_DOUBLE_EQ(F(k->taSpotreby, "caSpotrebovano")->AsFloat(), c.spotrebovano);
        EXPECT_DOUBLE_EQ(F(k->taSpotreby, "caCastka")->AsFloat(), c.castka);
        EXPECT_DOUBLE_EQ(F(k->taSpotreby, "caCastkaSnizena")->AsFloat(), c.castkaSnizena);
        EXPECT_DOUBLE_EQ(F(k->taSpotreby, "caCelkovaCastka")->AsFloat(), c.celkem);
        EXPECT_DOUBLE_EQ(F(k->taSpotreby, "caRozdil")->AsFloat(), c.rozdil);
    }
    EXPECT_EQ(F(k->taSpotreby, "caJednotka")->AsString(), QStringLiteral("kWh"));
    k->taSpotreby->Cancel();
}

TEST_F(ConsumptionRulesTest, TheReadingCheck) {
    struct Case {
        const char *name;
        std::vector<std::pair<const char *, QVariant>> values;
        const char *field;
        QStringList expected;
    } cases[] = {
        {"a sound reading", {{"PocStav", 10.0}, {"KonStav", 12.0}}, nullptr, {}},
        {"meter going back in the normal tariff",
         {{"PocStav", 10.0}, {"KonStav", 9.0}},
         nullptr,
         {QStringLiteral("KonStav:Konečný stav měřidla je menší než počáteční stav. Zkontrolujte a upravte "
                         "počáteční a koncový stav.")}},
        {"meter going back in the reduced tariff",
         {{"PocStavSnizena", 10.0}, {"KonStavSnizena", 9.5}},
         "KonStavSnizena",
         {QStringLiteral("KonStavSnizena:Konečný stav měřidla ve snížené sazbě je menší než počáteční stav. "
                         "Zkontrolujte a upravte počáteční a koncový stav.")}},
        {"a field not asked for", {{"PocStav", 10.0}, {"KonStav", 9.0}}, "KonStavSnizena", {}},
        {"an unknown type",
         {{"Spotreba", QStringLiteral("PL")}},
         "Spotreba",
         {QStringLiteral(
             "Spotreba:V seznamu spotřeb neexistuje typ spotřeby PL. Vyberte spotřebu ze seznamu.")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        k->taSpotreby->Append();
        for (const auto &[field, value] : c.values)
            F(k->taSpotreby, field)->SetAsVariant(value);
        TCheckList errors, warnings, extra;
        EXPECT_EQ(k->KontrolaSpotreby(errors, warnings, extra, c.field ? F(k->taSpotreby, c.field) : nullptr),
                  !c.expected.isEmpty());
        QStringList found;
        for (const TCheckLine &line : errors)
            found << line.Field->FieldName() + u':' + line.Text.mid(5);
        EXPECT_EQ(found, c.expected);
        EXPECT_TRUE(warnings.empty());
        k->taSpotreby->Cancel();
    }
}

TEST_F(ConsumptionRulesTest, TheTypeFollowsItsReadingsAndTheRecalculationAgrees) {
    SledovaneObdobi(QDate(2024, 1, 1), QDate(2024, 12, 31));
    // The first reading starts from the type's empty last states.
    Odecet(QDate(2024, 1, 31), 100, 40);
    EXPECT_EQ(Typ("EL"), QStringLiteral("EL|100|40|200|400|100|100|40"));
    // The next starts where the last ended: rates, fee and advance come from the type.
    Odecet(QDate(2024, 2, 29), 130.5, 50);
    EXPECT_EQ(Radky("KSPOTREB.DB", {"PocStav", "KonStav", "PocStavSnizena", "Sazba", "Pausal"}),
              (QStringList{"0|100|0|4|50", "100|130,5|40|4|50"}));
    EXPECT_EQ(Typ("EL"), QStringLiteral("EL|130,5|50|400|522|125|130,5|50"));
    // Outside the tracked period only the last states move.
    Odecet(QDate(2025, 1, 31), 150, 55);
    EXPECT_EQ(Typ("EL"), QStringLiteral("EL|150|55|400|522|125|130,5|50"));
    // A reading lower than the last state leaves it; a changed amount moves the sums by the
    // difference.
    ASSERT_TRUE(k->taSpotreby->Locate(QStringLiteral("Datum"), QDate(2024, 2, 29)));
    k->taSpotreby->Edit();
    F(k->taSpotreby, "KonStav")->SetAsFloat(140);
    k->taSpotreby->Post();
    EXPECT_EQ(Typ("EL"), QStringLiteral("EL|150|55|400|560|125|140|50"));

    RecordingItem item;
    k->Udrzba(&item);
    EXPECT_EQ(item.Critical(), QStringList());
    EXPECT_EQ(Typ("EL"), QStringLiteral("EL|150|55|400|560|125|140|50"));
    EXPECT_EQ(Typ("VO"), QStringLiteral("VO|0|0|0|0|0|0|0"));
}

// Amounts of half a heller: a reading's amount is rounded as its type's sums keep it, so that
// deleting a reading takes from the sums exactly what its save added, and the recalculation
// sums the same amounts.
TEST_F(ConsumptionRulesTest, ADeletedReadingTakesFromItsTypeWhatItsSaveAdded) {
    Odecet(QDate(2024, 1, 31), 100, 80.25);
    EXPECT_DOUBLE_EQ(F(k->taSpotreby, "caCastkaSnizena")->AsFloat(), 200.63);
    Odecet(QDate(2024, 2, 29), 120, 100);
    EXPECT_EQ(Typ("EL"), QStringLiteral("EL|120|100|400|480|250,01|120|100"));
    ASSERT_TRUE(k->taSpotreby->Locate(QStringLiteral("Datum"), QDate(2024, 1, 31)));
    k->taSpotreby->Delete();
    const QString zbyva = QStringLiteral("EL|120|100|200|80|49,38|20|19,75");
    EXPECT_EQ(Typ("EL"), zbyva);
    RecordingItem item;
    k->Udrzba(&item);
    EXPECT_EQ(Typ("EL"), zbyva);
}

// The type held by another station asks whether to save the reading alone: No leaves the reading
// as typed and nothing stored changed; Yes writes the reading alone. A readings table another
// station writes refuses the reading's own write after the type's update: that update goes back
// with it, and the same save goes through once the other station is done.
TEST_F(ConsumptionRulesTest, AReadingAndItsTypesSumsGoTogetherOrTheReadingAloneAfterYes) {
    SledovaneObdobi(QDate(2024, 1, 1), QDate(2024, 12, 31));
    Odecet(QDate(2024, 1, 31), 100, 40);
    const int cekani = px::lock::waitMilliseconds();
    px::lock::setWaitMilliseconds(300);
    const auto radky = [this] { return Radky("KSPOTREB.DB", {"Datum", "KonStav", "KonStavSnizena"}); };
    const auto novy = [this] {
        k->taSpotreby->Append();
        for (const char *field : {"Sazba", "SazbaSnizena", "Pausal", "Zaloha", "PocStav", "PocStavSnizena"}) {
            TField *f = F(k->taSpotreby, field);
            f->SetAsVariant(k->SpotrebaDefault(f));
        }
        F(k->taSpotreby, "Datum")->SetAsVariant(QDate(2024, 2, 29));
        F(k->taSpotreby, "KonStav")->SetAsFloat(130);
        F(k->taSpotreby, "KonStavSnizena")->SetAsFloat(50);
    };
    const auto zapis = [this](bool mazani) {
        if (mazani)
            k->taSpotreby->Delete();
        else
            k->taSpotreby->Post();
    };
    enum class Drzi { Typ, Spotreby };
    const struct {
        const char *name;
        Drzi drzi;
        bool mazani;
    } pripady[] = {{"the type held, a new reading", Drzi::Typ, false},
                   {"the type held, a delete", Drzi::Typ, true},
                   {"the readings held, a new reading", Drzi::Spotreby, false},
                   {"the readings held, a delete", Drzi::Spotreby, true}};
    for (const auto &p : pripady) {
        SCOPED_TRACE(p.name);
        const QString typ = Typ("EL");
        const QStringList ulozene = radky();
        ASSERT_TRUE(k->taSpotreby->Locate(QStringLiteral("Datum"), QDate(2024, 1, 31)));
        {
            // The other station starts while nothing here is in edit.
            std::unique_ptr<OtherStationEdit> typDrzen;
            std::unique_ptr<OtherStationWrite> spotrebyDrzeny;
            if (p.drzi == Drzi::Typ) {
                typDrzen = std::make_unique<OtherStationEdit>(
                    QStringLiteral("petr"), Root(QStringLiteral("pri2")), unit + QStringLiteral("/KDATA/S"),
                    QStringLiteral("KTYPYSP.DB"), QStringLiteral("Spotreba"), QStringLiteral("EL"));
                ASSERT_TRUE(typDrzen->Held());
            } else {
                spotrebyDrzeny = std::make_unique<OtherStationWrite>(
                    QStringLiteral("Stanice2"), unit + QStringLiteral("/KDATA/S/KSPOTREB.DB"));
                ASSERT_TRUE(spotrebyDrzeny->Held());
            }
            if (!p.mazani)
                novy();
            if (p.drzi == Drzi::Typ) {
                const qsizetype otazky = m_boxes.texts().size();
                m_boxes.push(IDNO);
                EXPECT_THROW(zapis(p.mazani), EAbort);
                ASSERT_EQ(m_boxes.texts().size(), otazky + 1);
                EXPECT_TRUE(m_boxes.texts().last().startsWith(
                    QStringLiteral("Nelze aktualizovat údaje v tabulce Typy spotřeb.")))
                    << m_boxes.texts().last().toStdString();
            } else {
                const qsizetype otazky = m_boxes.texts().size();
                EXPECT_ANY_THROW(zapis(p.mazani));
                EXPECT_EQ(m_boxes.texts().size(), otazky) << "the row's own failure asks nothing";
            }
            EXPECT_EQ(Typ("EL"), typ);
            EXPECT_EQ(radky(), ulozene);
            EXPECT_FALSE(k->dbS->InTransaction());
            EXPECT_EQ(k->taSpotreby->State(), p.mazani ? dsBrowse : dsInsert);
        }
        // Once the other station is done, the same save goes through with the type's sums.
        zapis(p.mazani);
        EXPECT_EQ(Typ("EL"), p.mazani ? QStringLiteral("EL|0|0|0|0|0|0|0")
                                      : QStringLiteral("EL|130|50|400|520|125|130|50"));
        if (!p.mazani) {
            ASSERT_TRUE(k->taSpotreby->Locate(QStringLiteral("Datum"), QDate(2024, 2, 29)));
            k->taSpotreby->Delete();
        } else {
            Odecet(QDate(2024, 1, 31), 100, 40);
        }
    }
    // Yes: the reading alone, the type left for the maintenance.
    const QString typ = Typ("EL");
    {
        OtherStationEdit typDrzen(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                                  unit + QStringLiteral("/KDATA/S"), QStringLiteral("KTYPYSP.DB"),
                                  QStringLiteral("Spotreba"), QStringLiteral("EL"));
        ASSERT_TRUE(typDrzen.Held());
        novy();
        m_boxes.push(IDYES);
        m_boxes.push(IDOK);
        k->taSpotreby->Post();
    }
    EXPECT_EQ(k->taSpotreby->State(), dsBrowse);
    EXPECT_EQ(Typ("EL"), typ);
    EXPECT_EQ(radky().size(), 2);
    EXPECT_FALSE(k->dbS->InTransaction());
    px::lock::setWaitMilliseconds(cekani);
}

TEST_F(ConsumptionRulesTest, DeletingReadingsAndTypes) {
    Odecet(QDate(2024, 1, 31), 100, 0);
    // A type with readings cannot go.
    m_boxes.push(IDOK);
    EXPECT_THROW(k->taTypySP->Delete(), EAbort);
    EXPECT_EQ(m_boxes.texts().back(),
              QStringLiteral("Nelze smazat položku, protože existují záznamy v souboru Spotřeby"));
    // Deleting the last reading of the chosen type sets its seven values to 0.
    k->taSpotreby->Delete();
    EXPECT_EQ(Typ("EL"), QStringLiteral("EL|0|0|0|0|0|0|0"));
    k->taTypySP->Delete();
    EXPECT_EQ(Radky("KTYPYSP.DB", {"Spotreba"}), QStringList{QStringLiteral("VO")});
}

} // namespace
