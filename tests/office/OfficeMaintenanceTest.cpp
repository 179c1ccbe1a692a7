// The office module's maintenance entry: its sections in order, with and without the record
// checks, the running values rebuilt from stored trips and readings whatever they held, the
// checks' lines with their prefixes, the note keys of the stored forms, and the tables and the
// period guard given back.

#include "tests/office/OfficeFixture.h"

namespace {

class OfficeMaintenanceTest : public OfficeTest {
protected:
    void SetUp() override {
        OfficeTest::SetUp();
        if (HasFatalFailure())
            return;
        // Stored data whose running values are wrong, with a trip and a reading that fail their
        // checks and a stored form whose note is gone.
        RowsK("KAUTA.DB", {"Vozidlo", "PocStavKm", "KonStavTach", "CelkemUjeteKm", "CelkemCerpano", "Celkem"},
              {{"A1", "1000", "5", "999", "9", "9"}, {"B2", "20", "7", "7", "7", "7"}});
        RowsK("KJIZDY.DB",
              {"Vozidlo", "Klic", "Datum", "CasOdjezdu", "Vzdalenost", "PHM", "PlacenoPHM",
               "PocStavTachometru", "KonStavTachometru", "DatumPrij"},
              {{"A1", "7", "02.03.2024", "10:00", "50", "4", "150", "0", "0", ""},
               {"A1", "8", "01.03.2024", "", "100", "", "", "0", "0", "01.02.2024"},
               {"A1", "9", "02.03.2024", "08:00", "30", "1,25", "40,5", "0", "0", ""}});
        RowsK("KTYPYSP.DB", {"Spotreba", "PoslStav", "Celkem"}, {{"EL", "999", "999"}});
        RowsK("KSPOTREB.DB", {"Spotreba", "Datum", "Klic", "PocStav", "KonStav", "Sazba", "Zaloha"},
              {{"EL", "31.01.2024", "1", "0", "100", "4", "10"},
               {"EL", "29.02.2024", "2", "100", "90", "4", "10"}});
        Rows(QStringLiteral("/KDATA/S"), QStringLiteral("KTSKP.DB"), {"Klic", "PoznKlic"},
             {{"1", "77"}, {"2", ""}});
        l->SetPeriodCheck(true);
    }
};

TEST_F(OfficeMaintenanceTest, TheSectionsRunInOrderAndRebuildTheRunningValues) {
    for (const bool kontrola : {false, true}) {
        SCOPED_TRACE(kontrola);
        RecordingItem item;
        item.CheckRecords = kontrola;
        k->Udrzba(&item);
        QStringList expected{"Inicializace údržby kanceláře", "Inicializace tabulek knihy spotřeby",
                             "Inicializace tabulek knihy jízd", "Přepočet spotřeb"};
        if (kontrola)
            expected << "Kontrola spotřeb";
        expected << "Přepočet knihy jízd";
        if (kontrola)
            expected << "Kontrola knihy jízd";
        expected << "Tiskopisy"
                 << "Ukončení údržby kanceláře";
        EXPECT_EQ(item.Captions(), expected);
        EXPECT_EQ(item.Critical(), QStringList());

        // Trips chained by date and departure time from the initial reading; the keys renumbered
        // in that order.
        EXPECT_EQ(
            Radky("KJIZDY.DB", {"Datum", "CasOdjezdu", "PocStavTachometru", "KonStavTachometru", "PHM"}),
            (QStringList{"1.3.2024||1000|1100|0", "2.3.2024|8:00:00|1100|1130|1,25",
                         "2.3.2024|10:00:00|1130|1180|4"}));
        EXPECT_EQ(Radek("KAUTA.DB", QStringLiteral("A1"),
                        {"Vozidlo", "KonStavTach", "CelkemUjeteKm", "CelkemCerpano", "Celkem"}),
                  QStringLiteral("A1|1180|180|5,25|190,5"));
        EXPECT_EQ(Radek("KAUTA.DB", QStringLiteral("B2"),
                        {"Vozidlo", "KonStavTach", "CelkemUjeteKm", "CelkemCerpano", "Celkem"}),
                  QStringLiteral("B2|20|0|0|0"));
        EXPECT_EQ(Radky("KTYPYSP.DB", {"Spotreba", "PoslStav", "CelkemZalohy", "Celkem", "CelkemOdebrano"}),
                  QStringList{QStringLiteral("EL|100|20|360|90")});
        // The note that no longer exists leaves its form (an empty key is stored as 0).
        EXPECT_EQ(Radky("KTSKP.DB", {"Klic", "PoznKlic"}), (QStringList{"1|0", "2|0"}));

        // The checks report each record with its prefix.
        const auto lines = [&](const char *caption, bool errors) {
            for (const auto &s : item.sections)
                if (s.caption == QString::fromUtf8(caption))
                    return errors ? s.errors : s.warnings;
            return QStringList();
        };
        if (kontrola) {
            EXPECT_EQ(lines("Kontrola spotřeb", true),
                      QStringList{QStringLiteral("EL 29.2.2024:Konečný stav měřidla je menší než počáteční "
                                                 "stav. Zkontrolujte a upravte počáteční a koncový stav.")});
            EXPECT_EQ(lines("Kontrola knihy jízd", true),
                      QStringList{QStringLiteral("Jízda vozidla: A1 ze dne: 1.3.2024: Datum příjezdu je "
                                                 "menší než datum odjezdu. Změňte datum příjezdu")});
        } else {
            EXPECT_TRUE(lines("Kontrola knihy jízd", true).isEmpty());
        }
        // The tables are given back: their rules answer again, the period guard is on.
        EXPECT_TRUE(l->PeriodCheck());
        EXPECT_TRUE(bool(k->taJizdy->BeforePost));
        EXPECT_TRUE(k->taJizdy->Active());
    }
}

TEST_F(OfficeMaintenanceTest, AStoppedRunStillGivesTheTablesBack) {
    struct Stopping : RecordingItem {
        bool StepProgress(const QString &, const QString &) override { return sections.size() >= 3; }
        bool CanContinue() const override { return sections.size() < 3; }
    } item;
    k->Udrzba(&item);
    EXPECT_EQ(item.Captions(),
              (QStringList{"Inicializace údržby kanceláře", "Inicializace tabulek knihy spotřeby",
                           "Inicializace tabulek knihy jízd", "Ukončení údržby kanceláře"}));
    EXPECT_TRUE(l->PeriodCheck());
    EXPECT_TRUE(bool(k->taAuta->BeforePost));
}

} // namespace
