// The office carry-overs at the closing date 31.12.2024: the logbook's distance driven becomes
// the vehicles' initial reading and the old trips go; each consumption type with readings up to
// the date opens the next day with its last meter states and the old readings go.

#include "tests/office/OfficeFixture.h"

namespace {

class OfficeYearEndTest : public OfficeTest {
protected:
    const TDateTime x = TDateTime::fromDate(QDate(2024, 12, 31));
};

TEST_F(OfficeYearEndTest, TheDistanceDrivenBecomesTheInitialReadingAndTheOldTripsGo) {
    RowsK("KAUTA.DB", {"Vozidlo", "PocStavKm", "KonStavTach", "CelkemUjeteKm", "Celkem", "PocStavNadrze"},
          {{"A1", "10000", "10550", "550", "1800", "0"}, {"B2", "500", "520", "20", "0", "7"}});
    RowsK("KJIZDY.DB", {"Vozidlo", "Klic", "Datum", "Vzdalenost", "PHM"},
          {{"A1", "1", "01.03.2024", "300", "20"},
           {"A1", "2", "31.12.2024", "200", "10,5"},
           {"A1", "3", "02.01.2025", "50", "0"},
           {"B2", "4", "05.01.2025", "20", "0"},
           // a trip of a vehicle no longer listed goes too, and makes no vehicle
           {"ZZ", "5", "10.10.2024", "90", "0"}});
    k->taJizdy->SetMasterSource(k->dsAuta);
    k->taJizdy->SetMasterFields(QStringLiteral("Vozidlo"));
    k->taJizdy->SetConfirmUsrDelete(true);
    k->UzaverkaKnihyJizd(x);
    EXPECT_EQ(Radky("KAUTA.DB",
                    {"Vozidlo", "PocStavKm", "KonStavTach", "CelkemUjeteKm", "Celkem", "PocStavNadrze"}),
              (QStringList{"A1|10500|10500|0|0|30,5", "B2|500|520|20|0|7"}));
    EXPECT_EQ(Radky("KJIZDY.DB", {"Vozidlo", "Klic", "Datum"}),
              (QStringList{"A1|3|2.1.2025", "B2|4|5.1.2025"}));
    // The delete confirmation and the master come back.
    EXPECT_TRUE(k->taJizdy->ConfirmUsrDelete());
    EXPECT_EQ(k->taJizdy->MasterSource(), k->dsAuta);
}

TEST_F(OfficeYearEndTest, EachTypeWithOldReadingsOpensTheNextDayWithItsLastStates) {
    RowsK("KSPOTREB.DB", {"Spotreba", "Datum", "Klic", "PocStav", "KonStav", "KonStavSnizena"},
          {{"EL", "30.06.2024", "1", "4000", "5000", "80"},
           {"EL", "31.12.2024", "2", "5000", "5432,1", "100,5"},
           {"EL", "15.01.2025", "3", "5432,1", "5600", "110"},
           // a type read only after the closing date gets no initial reading
           {"PL", "20.01.2025", "4", "0", "12", "0"},
           {"VO", "01.05.2024", "5", "10", "42", "0"}});
    k->UzaverkaSpotreb(x);
    EXPECT_EQ(Radky("KSPOTREB.DB", {"Spotreba", "Datum", "PocStav", "KonStav", "PocStavSnizena",
                                    "KonStavSnizena", "Poznamka"}),
              (QStringList{"EL|1.1.2025|5432,1|5432,1|100,5|100,5|Počáteční stav k 31.12.2024",
                           "EL|15.1.2025|5432,1|5600||110|", "PL|20.1.2025|0|12||0|",
                           "VO|1.1.2025|42|42|0|0|Počáteční stav k 31.12.2024"}));
    // The new readings take keys of the generator, past every key in use.
    QStringList klice = Radky("KSPOTREB.DB", {"Klic"});
    klice.removeDuplicates();
    EXPECT_EQ(klice.size(), 4);
    for (const QString &klic : Radky("KSPOTREB.DB", {"Klic"}))
        EXPECT_GT(klic.toInt(), 0);
}

TEST_F(OfficeYearEndTest, NoReadingsUpToTheDateMakeNoInitialReading) {
    RowsK("KSPOTREB.DB", {"Spotreba", "Datum", "Klic", "KonStav"}, {{"EL", "02.01.2025", "1", "7"}});
    k->UzaverkaSpotreb(x);
    EXPECT_EQ(Radky("KSPOTREB.DB", {"Spotreba", "Datum", "KonStav"}), QStringList{"EL|2.1.2025|7"});
}

} // namespace
