// The car logbook's rules on a household unit: the trip check with the fields of its messages,
// the running values of a vehicle after trips are saved, changed, moved and deleted, the
// recalculation that rebuilds them, a trip and its vehicle's values written together or not at
// all, the return-trip rule, the allowance and the calculated fields, the vehicle's own rules
// and the guards against deletes and unsaved lists.

#include "tests/office/OfficeFixture.h"

#include "accounting/AccountingProviders.h"
#include "accounting/AgendaWindows.h"
#include "lib/DataSetUtils.h"
#include "office/OpakovaneJizdy.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/paradox/LockFile.h"
#include "tests/support/OtherStationEdit.h"
#include "tests/support/OtherStationWrite.h"
#include "tests/support/ScopedProvider.h"

namespace {

// The rules are exercised through the tables alone, without opening a window: a trip is appended,
// changed or deleted, and the stored vehicle row is read back and compared. VyberVozidlo stands in
// for the choice in the logbook's tree, and the maintenance run serves as a second, independent
// way to reach the same sums.
class TripRulesTest : public OfficeTest {
protected:
    void SetUp() override {
        OfficeTest::SetUp();
        if (HasFatalFailure())
            return;
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LADRESY.DB"), {"Firma", "Prijmeni", "KrestniJmeno"},
             {{"NOVAK", "Novák", "Jan"}});
        // The address was written to the stored file, so the open table is refreshed before the
        // driver checks look NOVAK up in it.
        l->taAdresy->Refresh();
        // A1 has a driver, a rate of 5 and an average consumption of 6, which the defaults and
        // calculated fields below rely on. B2 starts at 500, so a trip moved to it cannot be
        // mistaken for one of A1's.
        RowsK("KAUTA.DB",
              {"Vozidlo", "Nazev", "PocStavKm", "KonStavTach", "Sazba", "PrumSpotreba", "Ridic",
               "CelkemUjeteKm", "CelkemCerpano", "Celkem"},
              {{"A1", "Octavia", "10000", "10000", "5", "6", "NOVAK", "0", "0", "0"},
               {"B2", "Fabia", "500", "500", "4", "5", "", "0", "0", "0"}});
        RowsK("KCESTY.DB", {"Cesta", "Odkud", "Kam", "Vzdalenost", "TamZpet", "Ucel"},
              {{"BRNO", "Praha", "Brno", "205", "True", "Jednání"}});
    }
    // A new trip of the chosen vehicle, as the logbook offers it: the odometer continues from
    // the vehicle, the arrival follows from the distance.
    void NovaJizda(const char *datum, const char *cas, int km, double phm = 0, double placeno = 0) {
        // The order of the fields counts. The initial reading comes first, because the distance is
        // added to it to give the arrival reading, and the return switch goes off before the
        // distance, because switching it halves a distance already there. With A1 at 10000 and 120
        // km the trip runs from 10000 to 10120.
        k->taJizdy->Append();
        F(k->taJizdy, "Datum")->SetAsString(QString::fromLatin1(datum));
        F(k->taJizdy, "CasOdjezdu")->SetAsString(QString::fromLatin1(cas));
        TField *poc = F(k->taJizdy, "PocStavTachometru");
        poc->SetAsVariant(k->JizdaDefault(poc));
        F(k->taJizdy, "TamZpet")->SetAsBoolean(false);
        F(k->taJizdy, "Vzdalenost")->SetAsInteger(km);
        F(k->taJizdy, "PHM")->SetAsFloat(phm);
        F(k->taJizdy, "PlacenoPHM")->SetAsFloat(placeno);
        k->taJizdy->Post();
    }
    QString Auto(const char *vozidlo) {
        // The result reads vehicle, last odometer reading, kilometres, fuel and amount paid, with
        // a decimal comma: "A1|10230|230|30,5|1080,35". An empty reading shows as nothing between
        // two bars, which differs from a stored 0.
        return Radek("KAUTA.DB", QString::fromLatin1(vozidlo),
                     {"Vozidlo", "KonStavTach", "CelkemUjeteKm", "CelkemCerpano", "Celkem"});
    }
    // The maintenance run rebuilds the running values from the trips.
    void Prepocet() {
        RecordingItem item;
        k->Udrzba(&item);
        EXPECT_TRUE(item.Captions().contains(QStringLiteral("Přepočet knihy jízd")));
        EXPECT_EQ(item.Critical(), QStringList());
        // The run has rewritten readings and keys in the trips, so the open table is read again
        // before a test goes on with it.
        k->taJizdy->Refresh();
    }
    // Lives as long as the test, so lists raised by a save at whatever point of it are collected
    // here.
    NesrovnalostiRecorder nesrovnalosti;
};

// Each message of the check with the field it concerns: "E:" errors, "W:" warnings.
QStringList Zpravy(const TCheckList &errors, const TCheckList &warnings) {
    // A line starts with a four-character code and a separator; mid(5) drops both and keeps the
    // text. A line without a field gives an empty name between the colons. Errors come before
    // warnings, and the expected lists follow that order.
    QStringList out;
    for (const TCheckLine &l : errors)
        out << QStringLiteral("E:%1:%2").arg(l.Field ? l.Field->FieldName() : QString(), l.Text.mid(5));
    for (const TCheckLine &l : warnings)
        out << QStringLiteral("W:%1:%2").arg(l.Field ? l.Field->FieldName() : QString(), l.Text.mid(5));
    return out;
}

TEST_F(TripRulesTest, TheTripCheckNamesTheFieldOfEachProblem) {
    const QString vzdalenost = QStringLiteral(
        "W:Vzdalenost:Existuje rozdíl mezi stavem tachometru a vzdáleností. Zkontrolujte a upravte stav "
        "tachometru nebo vzdálenost.");
    // The values are an ordered list, not a map, because typing one field can recalculate another.
    // A case that wants a mismatch puts the arrival reading last.
    struct Case {
        const char *name;
        std::vector<std::pair<const char *, QVariant>> values;
        const char *field; // null: the whole record
        QStringList expected;
    } cases[] = {
        {"a sound trip",
         {{"PocStavTachometru", 1000}, {"Vzdalenost", 100}, {"KonStavTachometru", 1100}},
         nullptr,
         {}},
        {"an empty arrival date passes whatever the departure",
         {{"Datum", QDate(2024, 5, 2)}, {"Vzdalenost", 0}},
         nullptr,
         {}},
        {"distance differs from the odometer",
         {{"PocStavTachometru", 1000}, {"Vzdalenost", 90}, {"KonStavTachometru", 1100}},
         nullptr,
         {vzdalenost}},
        {"arrival before departure",
         {{"Datum", QDate(2024, 5, 2)}, {"DatumPrij", QDate(2024, 5, 1)}, {"Vzdalenost", 0}},
         nullptr,
         {QStringLiteral("E:DatumPrij:Datum příjezdu je menší než datum odjezdu. Změňte datum příjezdu")}},
        {"odometer going back",
         {{"PocStavTachometru", 1000}, {"Vzdalenost", -100}, {"KonStavTachometru", 900}},
         nullptr,
         {QStringLiteral(
             "E:KonStavTachometru:Konečný stav tachometru je menší než počáteční stav. Zkontrolujte "
             "a upravte počáteční a koncový stav tachometru.")}},
        {"unknown vehicle, driver and route",
         {{"Vozidlo", QStringLiteral("XX")},
          {"Ridic", QStringLiteral("KDOSI")},
          {"Cesta", QStringLiteral("NIKAM")},
          {"Vzdalenost", 0}},
         nullptr,
         {QStringLiteral("E:Vozidlo:V seznamu vozidel neexistuje vozidlo XX. Vyberte vozidlo ze seznamu."),
          QStringLiteral(
              "W:Ridic:V adresáři firem nebo osob neexistuje řidič KDOSI. Vyberte řidiče z adresáře "
              "firem."),
          QStringLiteral(
              "W:Cesta:Zadaná cesta neexistuje v seznamu opakovaných cest. Změňte zkratku cesty")}},
        {"a known driver and route pass",
         {{"Ridic", QStringLiteral("NOVAK")}, {"Cesta", QStringLiteral("BRNO")}, {"Vzdalenost", 0}},
         nullptr,
         {}},
        {"only the steps of the field asked",
         {{"Ridic", QStringLiteral("KDOSI")},
          {"PocStavTachometru", 1000},
          {"Vzdalenost", 5},
          {"KonStavTachometru", 900}},
         "Vzdalenost",
         {vzdalenost}},
        {"an empty vehicle is required",
         {{"Vozidlo", QString()}, {"Vzdalenost", 0}},
         nullptr,
         {QStringLiteral("E:Vozidlo:V seznamu vozidel neexistuje vozidlo . Vyberte vozidlo ze seznamu."),
          QStringLiteral(
              "E:Vozidlo:Nezadaná hodnota údaje %1. Údaj musí obsahovat nějakou hodnotu, zadejte ji.")
              .arg(g->PopisPole(F(k->taJizdy, "Vozidlo")))}},
    };
    // A new trip is refused without a chosen vehicle, so the choice has to come before the first
    // Append. It also fills in A1 for the cases that do not name a vehicle.
    VyberVozidlo(QStringLiteral("A1"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        k->taJizdy->Append();
        // Both readings start at 0. A case that gives only a distance of 0 then agrees with its
        // odometer and reports nothing beyond what it is meant to show.
        F(k->taJizdy, "PocStavTachometru")->SetAsInteger(0);
        F(k->taJizdy, "KonStavTachometru")->SetAsInteger(0);
        // The values are typed in the listed order. For the differing distance, 90 typed after
        // 1000 sets the arrival to 1090, and the 1100 typed last makes the odometer difference 100
        // against 90.
        for (const auto &[field, value] : c.values)
            F(k->taJizdy, field)->SetAsVariant(value);
        TCheckList errors, warnings, extra;
        // Null checks the whole record, a field only the steps that concern it. In the case
        // limited to the distance, the driver is unknown and the odometer goes back too, yet only
        // the distance warning is expected.
        const bool found =
            k->KontrolaJizdy(errors, warnings, extra, c.field ? F(k->taJizdy, c.field) : nullptr);
        EXPECT_EQ(Zpravy(errors, warnings), c.expected);
        // The result is true for warnings as well as for errors, so a caller cannot take it as a
        // refusal: it has to look at the error list.
        EXPECT_EQ(found, !c.expected.isEmpty());
        EXPECT_TRUE(extra.empty());
        k->taJizdy->Cancel();
    }
}

TEST_F(TripRulesTest, AWarningAloneLetsTheTripBeSavedAnErrorRefusesIt) {
    VyberVozidlo(QStringLiteral("A1"));
    k->taJizdy->Append();
    F(k->taJizdy, "Datum")->SetAsVariant(QDate(2024, 5, 2));
    F(k->taJizdy, "PocStavTachometru")->SetAsInteger(10000);
    F(k->taJizdy, "KonStavTachometru")->SetAsInteger(10100);
    F(k->taJizdy, "TamZpet")->SetAsBoolean(false);
    // Typing the distance recalculates the arrival reading to 10000 + 90 = 10090.
    F(k->taJizdy, "Vzdalenost")->SetAsInteger(90);
    // The arrival is therefore typed once more. The odometer now says 100 km and the distance 90,
    // which is a warning and not an error.
    F(k->taJizdy, "KonStavTachometru")->SetAsInteger(10100);
    k->taJizdy->Post();
    // The save went through and still showed its list, so a list being shown does not mean that
    // the record was refused.
    ASSERT_EQ(nesrovnalosti.shown.size(), 1u);
    EXPECT_EQ(nesrovnalosti.shown[0].caption, QStringLiteral("Nesrovnalosti - Kniha jízd"));
    EXPECT_EQ(Radky("KJIZDY.DB", {"Vozidlo", "Vzdalenost", "KonStavTachometru"}),
              QStringList{QStringLiteral("A1|90|10100")});

    k->taJizdy->Edit();
    // The arrival now lies a day before the departure of 2 May, which is an error. The Post below
    // is aborted, the record stays in edit, and Cancel leaves the stored arrival date empty.
    F(k->taJizdy, "DatumPrij")->SetAsVariant(QDate(2024, 5, 1));
    EXPECT_THROW(k->taJizdy->Post(), EAbort);
    EXPECT_EQ(k->taJizdy->State(), dsEdit);
    k->taJizdy->Cancel();
    EXPECT_EQ(Radky("KJIZDY.DB", {"DatumPrij"}), QStringList{QString()});
}

TEST_F(TripRulesTest, TheVehicleFollowsItsTripsAndTheRecalculationAgrees) {
    SledovaneObdobi(QDate(2024, 1, 1), QDate(2024, 12, 31));
    VyberVozidlo(QStringLiteral("A1"));
    NovaJizda("10.01.2024", "08:00", 120, 10.5, 380.25);
    NovaJizda("12.01.2024", "07:30", 80, 0, 0);
    NovaJizda("12.01.2024", "15:00", 30, 20, 700.1);
    // 10000 + 120 + 80 + 30 = 10230 on the odometer and 230 km in all. The fuel is 10.5 + 0 + 20 =
    // 30.5 and the amount 380.25 + 0 + 700.1 = 1080.35.
    EXPECT_EQ(Auto("A1"), QStringLiteral("A1|10230|230|30,5|1080,35"));
    EXPECT_EQ(Radky("KJIZDY.DB", {"PocStavTachometru", "KonStavTachometru"}),
              (QStringList{"10000|10120", "10120|10200", "10200|10230"}));

    // A trip saved again with its arrival reading as it was leaves the last trip's reading.
    ASSERT_TRUE(k->taJizdy->Locate(QStringLiteral("Vzdalenost"), 120));
    // Only the purpose changes. Had the save written this trip's own arrival, the vehicle would
    // fall back from 10230 to 10120.
    k->taJizdy->Edit();
    F(k->taJizdy, "Ucel")->SetAsString(QStringLiteral("Porada"));
    k->taJizdy->Post();
    EXPECT_EQ(Auto("A1"), QStringLiteral("A1|10230|230|30,5|1080,35"));

    // A trip in the middle changes: the sums take the difference, the odometer the saved trip's.
    ASSERT_TRUE(k->taJizdy->Locate(QStringLiteral("Vzdalenost"), 80));
    k->taJizdy->Edit();
    F(k->taJizdy, "Vzdalenost")->SetAsInteger(100);
    F(k->taJizdy, "PHM")->SetAsFloat(5);
    F(k->taJizdy, "PlacenoPHM")->SetAsFloat(190.5);
    k->taJizdy->Post();
    // The sums take new minus old: 230 + (100 - 80) = 250, 30.5 + 5 = 35.5 and 1080.35 + 190.5 =
    // 1270.85. The odometer takes the arrival of the saved trip, 10120 + 100 = 10220, although a
    // later trip is stored with 10230; the later trips are not shifted by a save.
    EXPECT_EQ(Auto("A1"), QStringLiteral("A1|10220|250|35,5|1270,85"));

    // The recalculation chains the odometer in date and time order from the initial reading.
    Prepocet();
    // The sums already agreed and stay as they were. Only the readings change: the last trip is
    // moved on to start at 10220, so the vehicle ends at 10250.
    EXPECT_EQ(Auto("A1"), QStringLiteral("A1|10250|250|35,5|1270,85"));
    EXPECT_EQ(Radky("KJIZDY.DB", {"PocStavTachometru", "KonStavTachometru"}),
              (QStringList{"10000|10120", "10120|10220", "10220|10250"}));
    // The keys were renumbered in the order of the trips.
    const QStringList klice = Radky("KJIZDY.DB", {"Klic"});
    // The keys are compared as numbers. As text, a key of 10 would sort before 9.
    EXPECT_LT(klice[0].toInt(), klice[1].toInt());
    EXPECT_LT(klice[1].toInt(), klice[2].toInt());

    // Deleting the middle trip takes its sums away and empties the last reading.
    VyberVozidlo(QStringLiteral("A1"));
    ASSERT_TRUE(k->taJizdy->Locate(QStringLiteral("Vzdalenost"), 100));
    k->taJizdy->Delete();
    // The sums lose the deleted trip: 250 - 100 = 150, 35.5 - 5 = 30.5 and 1270.85 - 190.5 =
    // 1080.35. The reading becomes empty, not 0, since trips of this vehicle remain.
    EXPECT_EQ(Auto("A1"), QStringLiteral("A1||150|30,5|1080,35"));
    Prepocet();
    // The recalculation fills the empty reading again from the two trips left: 10000 + 120 + 30 =
    // 10150.
    EXPECT_EQ(Auto("A1"), QStringLiteral("A1|10150|150|30,5|1080,35"));
}

TEST_F(TripRulesTest, ATripOutsideTheTrackedPeriodMovesOnlyTheOdometer) {
    SledovaneObdobi(QDate(2024, 1, 1), QDate(2024, 12, 31));
    VyberVozidlo(QStringLiteral("A1"));
    NovaJizda("05.01.2025", "08:00", 70, 9, 300);
    // The trip is dated 2025 while 2024 is tracked, so its 70 km move the reading to 10070 and the
    // three sums stay at 0.
    EXPECT_EQ(Auto("A1"), QStringLiteral("A1|10070|0|0|0"));
    // Moved into the period it counts, moved out again it counts no more.
    k->taJizdy->Edit();
    F(k->taJizdy, "Datum")->SetAsVariant(QDate(2024, 6, 1));
    k->taJizdy->Post();
    // The old date did not count and the new one does, so the save adds the whole trip, not a
    // difference. The reading does not move, because the arrival is the same.
    EXPECT_EQ(Auto("A1"), QStringLiteral("A1|10070|70|9|300"));
    k->taJizdy->Edit();
    F(k->taJizdy, "Datum")->SetAsVariant(QDate(2023, 6, 1));
    k->taJizdy->Post();
    EXPECT_EQ(Auto("A1"), QStringLiteral("A1|10070|0|0|0"));
    Prepocet();
    // The recalculation applies the same rule: it chains the reading through a trip outside the
    // period but leaves the trip out of the sums.
    EXPECT_EQ(Auto("A1"), QStringLiteral("A1|10070|0|0|0"));
}

// The vehicle held by another station asks whether to save the trip alone: No leaves the trip
// as typed and nothing stored changed; Yes writes the trip alone. A trips table another station
// writes refuses the trip's own write after the vehicle's update: that update goes back with it,
// and the same save goes through once the other station is done.
TEST_F(TripRulesTest, ATripAndItsVehiclesValuesGoTogetherOrTheTripAloneAfterYes) {
    SledovaneObdobi(QDate(2024, 1, 1), QDate(2024, 12, 31));
    VyberVozidlo(QStringLiteral("A1"));
    NovaJizda("10.01.2024", "08:00", 120, 10, 300);
    // The lock wait outlives this test, so the old value is kept and put back at the end. With 300
    // ms a held table is reported quickly.
    const int cekani = px::lock::waitMilliseconds();
    px::lock::setWaitMilliseconds(300);
    const auto radky = [this] { return Radky("KJIZDY.DB", {"Datum", "Vzdalenost", "PHM"}); };
    // Fills a trip as NovaJizda does but leaves it unposted, so the attempt to save can be made
    // while the other station holds its lock and repeated once it has let go.
    const auto nova = [this] {
        k->taJizdy->Append();
        F(k->taJizdy, "Datum")->SetAsVariant(QDate(2024, 2, 12));
        F(k->taJizdy, "CasOdjezdu")->SetAsString(QStringLiteral("08:00"));
        TField *poc = F(k->taJizdy, "PocStavTachometru");
        poc->SetAsVariant(k->JizdaDefault(poc));
        F(k->taJizdy, "TamZpet")->SetAsBoolean(false);
        F(k->taJizdy, "Vzdalenost")->SetAsInteger(30);
        F(k->taJizdy, "PHM")->SetAsFloat(5);
        F(k->taJizdy, "PlacenoPHM")->SetAsFloat(200);
    };
    const auto zapis = [this](bool mazani) {
        if (mazani)
            k->taJizdy->Delete();
        else
            k->taJizdy->Post();
    };
    enum class Drzi { Vozidlo, Jizdy };
    // The two holds fail at different points of the save: a held vehicle stops the vehicle's
    // update and asks the user, while held trips let that update happen and then refuse the trip
    // itself. Each is tried with a new trip and with a delete.
    const struct {
        const char *name;
        Drzi drzi;
        bool mazani;
    } pripady[] = {{"the vehicle held, a new trip", Drzi::Vozidlo, false},
                   {"the vehicle held, a delete", Drzi::Vozidlo, true},
                   {"the trips held, a new trip", Drzi::Jizdy, false},
                   {"the trips held, a delete", Drzi::Jizdy, true}};
    for (const auto &p : pripady) {
        SCOPED_TRACE(p.name);
        // Both stored states are taken before the attempt, and a refused save has to leave exactly
        // these.
        const QString vozidlo = Auto("A1");
        const QStringList ulozene = radky();
        ASSERT_TRUE(k->taJizdy->Locate(QStringLiteral("Vzdalenost"), 120));
        {
            // The other station starts while nothing here is in edit.
            std::unique_ptr<OtherStationEdit> vozidloDrzeno;
            // Only one of the two holders is created for a case. Both are local to this block, so
            // its end releases the lock and marks the point where the other station is done.
            std::unique_ptr<OtherStationWrite> jizdyDrzeny;
            if (p.drzi == Drzi::Vozidlo) {
                vozidloDrzeno = std::make_unique<OtherStationEdit>(
                    QStringLiteral("petr"), Root(QStringLiteral("pri2")), unit + QStringLiteral("/KDATA/S"),
                    QStringLiteral("KAUTA.DB"), QStringLiteral("Vozidlo"), QStringLiteral("A1"));
                ASSERT_TRUE(vozidloDrzeno->Held());
            } else {
                jizdyDrzeny = std::make_unique<OtherStationWrite>(
                    QStringLiteral("Stanice2"), unit + QStringLiteral("/KDATA/S/KJIZDY.DB"));
                ASSERT_TRUE(jizdyDrzeny->Held());
            }
            if (!p.mazani)
                nova();
            // The number of messages so far is kept, so the checks can tell whether this one save
            // asked a question.
            const qsizetype otazky = m_boxes.texts().size();
            if (p.drzi == Drzi::Vozidlo) {
                m_boxes.push(IDNO);
                EXPECT_THROW(zapis(p.mazani), EAbort);
                ASSERT_EQ(m_boxes.texts().size(), otazky + 1);
                EXPECT_TRUE(m_boxes.texts().last().startsWith(
                    QStringLiteral("Nelze aktualizovat údaje v tabulce Vozidla.")))
                    << m_boxes.texts().last().toStdString();
            } else {
                // The kind of exception is left open here. What counts is that the save fails
                // without a question, unlike the vehicle's case, where No is the answer that
                // aborts it.
                EXPECT_ANY_THROW(zapis(p.mazani));
                EXPECT_EQ(m_boxes.texts().size(), otazky) << "the row's own failure asks nothing";
            }
            // For the held trips this is the check that matters: the vehicle had already been
            // updated within the transaction, so unchanged values show that the update was rolled
            // back.
            EXPECT_EQ(Auto("A1"), vozidlo);
            EXPECT_EQ(radky(), ulozene);
            EXPECT_FALSE(k->dbS->InTransaction());
            // A refused new trip stays in insert with its typed values, so the second save below
            // posts the same record without typing it again. A refused delete leaves the table
            // browsing.
            EXPECT_EQ(k->taJizdy->State(), p.mazani ? dsBrowse : dsInsert);
        }
        // Once the other station is done, the same save goes through with the vehicle's values.
        zapis(p.mazani);
        // The new trip adds to the first one: 10000 + 120 + 30 = 10150, 150 km, 10 + 5 = 15 of
        // fuel and 300 + 200 = 500 paid. The delete removes the only trip, so reading and sums go
        // to 0.
        EXPECT_EQ(Auto("A1"),
                  p.mazani ? QStringLiteral("A1|0|0|0|0") : QStringLiteral("A1|10150|150|15|500"));
        // Each case leaves one trip of 120 km behind, because the next one locates it by that
        // distance. After a delete the trip is entered anew and has to start at 10000 again,
        // although the vehicle's reading was reset to 0: the next new trip is expected to end at
        // 10150.
        if (!p.mazani) {
            ASSERT_TRUE(k->taJizdy->Locate(QStringLiteral("Vzdalenost"), 30));
            k->taJizdy->Delete();
        } else {
            NovaJizda("10.01.2024", "08:00", 120, 10, 300);
        }
    }
    // Yes: the trip alone, the vehicle left for the maintenance.
    const QString vozidlo = Auto("A1");
    {
        OtherStationEdit vozidloDrzeno(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                                       unit + QStringLiteral("/KDATA/S"), QStringLiteral("KAUTA.DB"),
                                       QStringLiteral("Vozidlo"), QStringLiteral("A1"));
        ASSERT_TRUE(vozidloDrzeno.Held());
        nova();
        // Yes saves the trip without its vehicle. A message follows, which needs an answer of its
        // own.
        m_boxes.push(IDYES);
        m_boxes.push(IDOK);
        k->taJizdy->Post();
    }
    EXPECT_EQ(k->taJizdy->State(), dsBrowse);
    // Two trips are stored now, but the vehicle still shows the values of the first one only. The
    // maintenance run is what brings them together again.
    EXPECT_EQ(Auto("A1"), vozidlo);
    EXPECT_EQ(radky().size(), 2);
    EXPECT_FALSE(k->dbS->InTransaction());
    // Puts back the lock wait used before this test.
    px::lock::setWaitMilliseconds(cekani);
}

// Repeated trips as a rule, no window: the copies chain the odometer and move the vehicle, the
// listener stops the run, and a day outside the processed period is refused before any copy.
TEST_F(TripRulesTest, RepeatedTripsRunWithoutTheLogbook) {
    SledovaneObdobi(QDate(2024, 1, 1), QDate(2024, 12, 31));
    VyberVozidlo(QStringLiteral("A1"));
    NovaJizda("10.01.2024", "08:00", 50);
    // The listener is told after a copy whether it was created and answers whether to go on. The
    // first call gives 1 < 2 and continues, the second gives 2 < 2 and stops, so two of the three
    // days are used and the run counts as interrupted.
    struct TPrubeh : TPrubehJizd {
        int volani = 0;
        bool Dalsi(bool vytvorena) override {
            EXPECT_TRUE(vytvorena);
            return ++volani < 2;
        }
    } prubeh;
    const std::vector<QDate> dny{QDate(2024, 2, 10), QDate(2024, 3, 10), QDate(2024, 4, 10)};
    // An empty text means that the days are accepted. The check is static and separate from the
    // run, so a caller has to ask it before starting.
    EXPECT_EQ(TOpakovaneJizdy::ChybaData(dny), QString());
    // The current trip, the one of 10 January just saved, is the pattern for the copies.
    const TProtokolJizd p = TOpakovaneJizdy(*k).Proved(dny, prubeh);
    EXPECT_EQ(p.Vytvoreno, 2);
    EXPECT_EQ(p.Chyby, 0);
    EXPECT_TRUE(p.Preruseno);
    EXPECT_EQ(Radky("KJIZDY.DB", {"Datum", "PocStavTachometru", "KonStavTachometru"}),
              (QStringList{"10.1.2024|10000|10050", "10.2.2024|10050|10100", "10.3.2024|10100|10150"}));
    // The copies lie in the tracked year, so they count in full: 3 * 50 = 150 km, and the reading
    // goes to 10150.
    EXPECT_EQ(Auto("A1"), QStringLiteral("A1|10150|150|0|0"));

    // This is the processed period of the accounts, a different setting from the tracked period
    // set at the start, and it is tested with its check switched on.
    l->SetPeriod(TDateTime::fromDate(QDate(2024, 1, 1)), TDateTime::fromDate(QDate(2024, 3, 31)));
    l->SetPeriodCheck(true);
    EXPECT_EQ(TOpakovaneJizdy::ChybaData({QDate(2024, 3, 1)}), QString());
    // One day outside is enough to refuse the whole list: 1 March fits, 1 April comes after the
    // end on 31 March.
    EXPECT_TRUE(
        TOpakovaneJizdy::ChybaData({QDate(2024, 3, 1), QDate(2024, 4, 1)})
            .startsWith(QStringLiteral("Datum (okamžik) některého záznamu je mimo zpracovávané období (")));
}

TEST_F(TripRulesTest, ATripMovedToAnotherVehicleMovesItsValues) {
    VyberVozidlo(QStringLiteral("A1"));
    NovaJizda("10.01.2024", "08:00", 120, 10, 400);
    // The vehicle is the field that links a trip to the chosen one, so the link is released before
    // it is changed.
    k->taJizdy->SetMasterSource(nullptr);
    k->taJizdy->Edit();
    m_boxes.push(IDYES); // the question whether to change the vehicle
    F(k->taJizdy, "Vozidlo")->SetAsString(QStringLiteral("B2"));
    // B2 stands at 500. The initial reading is typed first and the same distance again after it,
    // so the arrival is recalculated to 500 + 120 = 620.
    F(k->taJizdy, "PocStavTachometru")->SetAsInteger(500);
    F(k->taJizdy, "Vzdalenost")->SetAsInteger(120);
    k->taJizdy->Post();
    // A1 loses the trip from its sums and its reading is left empty, unlike the delete of an only
    // trip, which sets the reading to 0.
    EXPECT_EQ(Auto("A1"), QStringLiteral("A1||0|0|0"));
    EXPECT_EQ(Auto("B2"), QStringLiteral("B2|620|120|10|400"));
}

// A trip entered or changed while the logbook shows a vehicle is that vehicle's, whether or not
// the trips are bound to it (an import lets go of the link); a stored trip checked as it stands
// (the maintenance, a report over every trip) is not refused for it.
TEST_F(TripRulesTest, ATripOfAnotherVehicleThanTheLogbooksIsRefused) {
    VyberVozidlo(QStringLiteral("B2"));
    // This trip of B2 stays stored for the last check, where it is looked at while the logbook
    // shows A1.
    NovaJizda("09.01.2024", "08:00", 20);
    VyberVozidlo(QStringLiteral("A1"));
    NovaJizda("10.01.2024", "08:00", 120);
    // Plays the open logbook: it reports that one window as open and gives the code set in the
    // field below. Its other methods do nothing, so the trip rules see only the vehicle chosen
    // there.
    class TOkna : public TOknaAgendProvider {
    public:
        QString vozidlo;
        bool Otevreno(const QString &trida) override { return trida == QLatin1String(kOknoKJizdy); }
        void Zaostri(const QString &, TField *, bool) override {}
        QString VybranyKod(const QString &trida) override {
            return trida == QLatin1String(kOknoKJizdy) ? vozidlo : QString();
        }
        void PoUlozeniPokladny() override {}
        TDataSet *RadyDokladuPZ() override { return nullptr; }
        void ZavriDatovaOkna() override {}
    };
    auto okna = std::make_unique<TOkna>();
    // The reference is taken before the pointer is moved into the provider. The object stays alive
    // there for the rest of the test, and the cases change its vehicle through it.
    TOkna &logbook = *okna;
    ScopedProvider provider(AccountingProviders().OknaAgend, std::move(okna));
    const QString jine =
        QStringLiteral("E:Vozidlo:Nelze zadat jiné vozidlo než vybrané A1. Zadejte vozidlo, které je vybrané "
                       "v obsahu.");
    // Warnings are left out of the result, since only the refusal is at issue here.
    const auto kontrola = [this] {
        TCheckList errors, warnings, extra;
        k->KontrolaJizdy(errors, warnings, extra, nullptr);
        return Zpravy(errors, {});
    };
    // Without the link the rule can rely only on the vehicle the logbook reports, which is the
    // situation of an import.
    k->taJizdy->SetMasterSource(nullptr);
    ASSERT_TRUE(k->taJizdy->Locate(QStringLiteral("Vzdalenost"), 120));
    const struct {
        const char *name;
        const char *vybrane; // the vehicle the logbook shows, none for every trip
        const char *vozidlo; // the trip's vehicle typed
        QStringList expected;
    } cases[] = {{"its own vehicle", "A1", "A1", {}},
                 {"another vehicle", "A1", "B2", {jine}},
                 {"the logbook showing every trip", "", "B2", {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        logbook.vozidlo = QLatin1String(c.vybrane);
        k->taJizdy->Edit();
        // Writing the same vehicle again asks nothing. An answer queued for that case would stay
        // in the queue and be taken by a later question.
        if (QLatin1String(c.vozidlo) != u"A1")
            m_boxes.push(IDYES); // whether to change the vehicle
        F(k->taJizdy, "Vozidlo")->SetAsString(QLatin1String(c.vozidlo));
        EXPECT_EQ(kontrola(), c.expected);
        k->taJizdy->Cancel();
    }
    // The logbook shows A1 and the located trip belongs to B2, the same conflict as in the second
    // case above. The record is not in edit this time, and so nothing is reported.
    logbook.vozidlo = QStringLiteral("A1");
    ASSERT_TRUE(k->taJizdy->Locate(QStringLiteral("Vozidlo"), QStringLiteral("B2")));
    EXPECT_EQ(kontrola(), QStringList());
}

TEST_F(TripRulesTest, DeletingTheOnlyTripOfTheChosenVehicleResetsIt) {
    VyberVozidlo(QStringLiteral("A1"));
    NovaJizda("10.01.2024", "08:00", 120, 10, 400);
    k->taJizdy->Delete();
    // With no trip left for the chosen vehicle the reading becomes 0, whereas deleting one of
    // several leaves it empty.
    EXPECT_EQ(Auto("A1"), QStringLiteral("A1|0|0|0|0"));
}

TEST_F(TripRulesTest, AReturnTripSwitchedToOneWayHalvesItsDistanceAndBack) {
    VyberVozidlo(QStringLiteral("A1"));
    // 80 km halve evenly. 45 km give 22, as the distance is a whole number and the remainder is
    // dropped, so switching back gives 44 and not 45.
    for (const auto &[km, polovina] : {std::pair{80, 40}, std::pair{45, 22}}) {
        SCOPED_TRACE(km);
        k->taJizdy->Append();
        EXPECT_TRUE(F(k->taJizdy, "TamZpet")->AsBoolean()); // a new trip is a return trip
        F(k->taJizdy, "Datum")->SetAsVariant(QDate(2024, 2, 1));
        F(k->taJizdy, "Vzdalenost")->SetAsInteger(km);
        k->taJizdy->Post();
        // The trip is stored first, so the switch is tested on an existing record opened for
        // editing, not on a new one.
        k->taJizdy->Edit();
        F(k->taJizdy, "TamZpet")->SetAsBoolean(false);
        EXPECT_EQ(F(k->taJizdy, "Vzdalenost")->AsInteger(), polovina);
        // The arrival reading follows the halved distance at once, before a save.
        EXPECT_EQ(F(k->taJizdy, "KonStavTachometru")->AsInteger(),
                  F(k->taJizdy, "PocStavTachometru")->AsInteger() + polovina);
        F(k->taJizdy, "TamZpet")->SetAsBoolean(true);
        EXPECT_EQ(F(k->taJizdy, "Vzdalenost")->AsInteger(), polovina * 2);
        F(k->taJizdy, "TamZpet")->SetAsBoolean(false);
        EXPECT_EQ(F(k->taJizdy, "Vzdalenost")->AsInteger(), polovina);
        k->taJizdy->Cancel();
        // Cancel only drops the edit. The stored trip is deleted as well, so the second distance
        // starts without trips.
        k->taJizdy->Delete();
    }
}

TEST_F(TripRulesTest, ANewTripTakesItsDefaultsFromTheVehicleAndTheRoute) {
    VyberVozidlo(QStringLiteral("A1"));
    k->taJizdy->Append();
    EXPECT_EQ(F(k->taJizdy, "Vozidlo")->AsString(), QStringLiteral("A1"));
    EXPECT_TRUE(F(k->taJizdy, "Soukrome")->AsBoolean()); // a household's trips are private
    EXPECT_FALSE(F(k->taJizdy, "Prives")->AsBoolean());
    EXPECT_GT(F(k->taJizdy, "Klic")->AsInteger(), 0);
    struct Case {
        const char *field;
        QVariant expected;
    } cases[] = {{"PocStavTachometru", 10000}, {"NahradyKm", 5.0}, {"Odkud", QString()}};
    // The reading and the rate come from A1: 10000 and 5. The place of departure has no default
    // yet, because it depends on the route and none is entered.
    for (const Case &c : cases)
        EXPECT_EQ(k->JizdaDefault(F(k->taJizdy, c.field)), c.expected) << c.field;
    // The initial reading has to be there before the route is typed: the route brings its 205 km,
    // and the arrival is calculated from them as 10000 + 205 = 10205.
    F(k->taJizdy, "PocStavTachometru")->SetAsInteger(10000);
    F(k->taJizdy, "Cesta")->SetAsString(QStringLiteral("BRNO"));
    EXPECT_EQ(F(k->taJizdy, "Kam")->AsString(), QStringLiteral("Brno"));
    EXPECT_EQ(F(k->taJizdy, "Ucel")->AsString(), QStringLiteral("Jednání"));
    EXPECT_EQ(F(k->taJizdy, "Vzdalenost")->AsInteger(), 205);
    EXPECT_EQ(F(k->taJizdy, "KonStavTachometru")->AsInteger(), 10205);
    EXPECT_EQ(k->JizdaDefault(F(k->taJizdy, "Odkud")), QVariant(QStringLiteral("Praha")));
    EXPECT_EQ(k->JizdaDefault(F(k->taJizdy, "Vzdalenost")), QVariant(205));
    k->taJizdy->Cancel();
}

TEST_F(TripRulesTest, TheAllowanceAndTheCalculatedFieldsOfATrip) {
    struct Case {
        bool soukrome;
        double naklady, stravne, phm, sazba, km, expected;
    } cases[] = {
        {false, 100, 50.5, 20, 4.2, 150, 100 + 50.5 + 20 + 630},
        {true, 100, 50.5, 20, 4.2, 150, 0}, // a private trip has no allowance
        {false, 0, 0, 0, 0, 0, 0},
        {false, 0.1, 0.2, 0, 0, 0, 0.3}, // to the hundredth
    };
    // The sum is calculated from plain values without a table. In the first case the kilometres
    // give 4.2 * 150 = 630, and the costs add up to 800.5.
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(TdmK::CelkemNahrady(c.soukrome, c.naklady, c.stravne, c.phm, c.sazba, c.km),
                         c.expected);

    VyberVozidlo(QStringLiteral("A1"));
    k->taJizdy->Append();
    // A new trip of a household is private, and a private trip has an allowance of 0, so the flag
    // is cleared before the allowance is checked.
    F(k->taJizdy, "Soukrome")->SetAsBoolean(false);
    F(k->taJizdy, "Vzdalenost")->SetAsInteger(200);
    F(k->taJizdy, "NahradyKm")->SetAsFloat(5);
    F(k->taJizdy, "Stravne")->SetAsFloat(100);
    F(k->taJizdy, "Datum")->SetAsVariant(QDate(2024, 3, 1));
    F(k->taJizdy, "CasOdjezdu")->SetAsString(QStringLiteral("07:00"));
    F(k->taJizdy, "DatumPrij")->SetAsVariant(QDate(2024, 3, 2));
    F(k->taJizdy, "CasPrijezdu")->SetAsString(QStringLiteral("13:15"));
    // From 7:00 on 1 March to 13:15 on the next day is 24 h + 6 h 15 min. The hours do not wrap at
    // 24 and are padded with blanks on the left.
    EXPECT_EQ(F(k->taJizdy, "caZobrDoba")->AsString(), QStringLiteral("  30:15"));
    // 200 km at 5 make 1000, and the meal allowance adds 100.
    EXPECT_DOUBLE_EQ(F(k->taJizdy, "caCelkemNahrady")->AsFloat(), 1100);
    EXPECT_DOUBLE_EQ(F(k->taJizdy, "CaSpotreba")->AsFloat(), 12);  // 6 l per 100 km
    EXPECT_DOUBLE_EQ(F(k->taJizdy, "caCenaPaliva")->AsFloat(), 0); // no fuel bought
    F(k->taJizdy, "PHM")->SetAsFloat(40);
    F(k->taJizdy, "PlacenoPHM")->SetAsFloat(1500);
    // The price of fuel is the amount paid by the quantity, 1500 / 40 = 37.5. With a quantity of 0
    // the field gave 0 above, so no division takes place.
    EXPECT_DOUBLE_EQ(F(k->taJizdy, "caCenaPaliva")->AsFloat(), 37.5);
    EXPECT_EQ(F(k->taJizdy, "CaNazevAuta")->AsString(), QStringLiteral("Octavia"));
    EXPECT_EQ(F(k->taJizdy, "caTamZpet")->AsInteger(), 2);
    k->taJizdy->Cancel();
}

TEST_F(TripRulesTest, VehicleRules) {
    // A category typed in lower case is stored upper-cased and named; empty numbers become 0.
    k->taAuta->Append();
    F(k->taAuta, "Vozidlo")->SetAsString(QStringLiteral("C3"));
    // SetText takes the value as typed text, and the category is found by its name already before
    // the save.
    F(k->taAuta, "Kategorie")->SetText(QStringLiteral("o"));
    EXPECT_EQ(F(k->taAuta, "caNazevKategorie")->AsString(), QStringLiteral("Osobní vozidlo"));
    k->taAuta->Post();
    EXPECT_EQ(
        Radek("KAUTA.DB", QStringLiteral("C3"), {"Vozidlo", "Kategorie", "Napravy", "Sazba", "PocStavKm"}),
        QStringLiteral("C3|O|2|0|0"));
    EXPECT_FALSE(F(k->taAuta, "Soukrome")->IsNull());
    QStringList list;
    // -2 is no position in a list, so the 1 expected below must have been set by the call. It
    // points at the stored category O, counted from 0.
    int index = -2;
    EXPECT_TRUE(FillLookupList(F(k->taAuta, "Kategorie"), list, index));
    EXPECT_EQ(list, (QStringList{"M ... Motocykl", "O ... Osobní vozidlo", "N ... Nákladní vozidlo",
                                 "Z ... Zvláštní vozidlo"}));
    EXPECT_EQ(index, 1);

    // A driver missing from the address book refuses the vehicle; an unknown category warns.
    k->taAuta->Edit();
    F(k->taAuta, "Ridic")->SetAsString(QStringLiteral("KDOSI"));
    F(k->taAuta, "Kategorie")->SetAsString(QStringLiteral("X"));
    EXPECT_THROW(k->taAuta->Post(), EAbort);
    ASSERT_FALSE(nesrovnalosti.shown.empty());
    EXPECT_EQ(nesrovnalosti.shown.back().caption, QStringLiteral("Nesrovnalosti - Vozidla"));
    // Both problems are listed together, the missing driver and the unknown category. The driver
    // alone refuses the save here, while on a trip an unknown driver is only a warning.
    EXPECT_EQ(nesrovnalosti.shown.back().lines.size(), 2);
    k->taAuta->Cancel();
}

TEST_F(TripRulesTest, DeletesAndInsertsThatAreRefused) {
    VyberVozidlo(QStringLiteral("A1"));
    NovaJizda("10.01.2024", "08:00", 10);

    // A vehicle with trips cannot go.
    m_boxes.push(IDOK);
    // The delete is aborted after the message, and both vehicles are still stored.
    EXPECT_THROW(k->taAuta->Delete(), EAbort);
    EXPECT_EQ(m_boxes.texts().back(),
              QStringLiteral("Nelze smazat položku, protože existují záznamy v souboru Kniha jízd"));
    EXPECT_EQ(Radky("KAUTA.DB", {"Vozidlo"}), (QStringList{"A1", "B2"}));

    // A trip cannot be inserted while the routes hold an unsaved record.
    k->taCesty->Append();
    m_boxes.push(IDOK);
    EXPECT_THROW(k->taJizdy->Append(), EAbort);
    EXPECT_TRUE(m_boxes.texts().back().startsWith(QStringLiteral("Požadovanou operaci nelze provést")));
    // The message may name the table by its title or by its file, and either is accepted.
    EXPECT_TRUE(m_boxes.texts().back().contains(QStringLiteral("Opakované cesty")) ||
                m_boxes.texts().back().contains(QStringLiteral("KCESTY.DB")));
    // The pending route is dropped first. Otherwise the next Append would be refused because of it
    // and not because of the missing vehicle.
    k->taCesty->Cancel();

    // Without a chosen vehicle no trip can be inserted.
    k->taJizdy->SetMasterSource(nullptr);
    m_boxes.push(IDOK);
    EXPECT_THROW(k->taJizdy->Append(), EAbort);
    EXPECT_EQ(
        m_boxes.texts().back(),
        QStringLiteral("Nový záznam nelze pořídit bez výběru vozidla. Vyberte vozidlo v obsahu (Alt+B)."));
}

} // namespace
