// The calculated fields of the receivables and payables and the receivable test.

#include "PZFixture.h"

#include "platform/core/Application.h"

#include <QtCore/QScopeGuard>

// Writes records with chosen raw values, moves to each with Najdi and compares the calculated
// fields, read through Z, with the expected texts and amounts. The cases stand in tables keyed by
// the document number, which links a stored row to its expectation. Besides the record itself, the
// results depend on the program's clock and on the unit's settings, so the tests set these first
// or find the record again after a change. The last test asks IsReceivable about the current
// record instead of reading a field.
class PZCalcFieldsTest : public PZTest {};

// Due dates count by the program's clock (fixed here late in a day long past): a document due
// that day is not yet overdue.
TEST_F(PZCalcFieldsTest, ThePaymentStateTextFollowsTheAmountsRoundedToTheHundredth) {
    SetApplicationClock(QDateTime(QDate(2019, 6, 14), QTime(23, 59)));
    // The clock is shared by the whole program, so the guard resets it on every way out of the
    // test.
    const auto hodiny = qScopeGuard([] { SetApplicationClock(QDateTime()); });
    // The unit's own currency; an amount in another one, as in 0008, is marked with its code.
    SetFirma("Mena", QStringLiteral("Kč"));
    const QString pozde = Den(-1), vcas = Den(30);
    struct Pripad {
        const char *cislo, *typ, *mena, *celkem, *uhrazeno, *uhrazVlastni, *zalohy, *drive, *vse, *storno;
        QString splatnost;
        const char *stav;
    };
    // The remainder is the total less payments, advances and earlier payments: in 0010, 100 - 10 -
    // 30 - 20 = 40. In 0003, 100 - 99.996 = 0.004 rounds to 0.00 and counts as paid. Credit notes
    // keep their sign: -150 paid on -100 is -50 too much. Cancellation wins over full payment in
    // 0006, an empty due date counts as overdue in 0009, and in 0008 the 2500 in UhrazVlastni does
    // not make up for a zero Uhrazeno.
    const Pripad pripady[] = {
        {"0001", "D", "Kč", "-100", "-150", "", "", "", "False", "False", vcas, "Uhrazeno více o -50,00 Kč"},
        {"0002", "D", "Kč", "-100", "-40", "", "", "", "False", "False", vcas,
         "Částečně uhrazeno, zbývá -60,00 Kč"},
        {"0003", "F", "Kč", "100", "99,996", "", "", "", "False", "False", vcas, "Uhrazeno"},
        {"0004", "F", "Kč", "100", "150", "", "", "", "False", "False", vcas, "Uhrazeno více o 50,00 Kč"},
        {"0005", "F", "Kč", "100", "", "", "", "", "True", "False", vcas, "Nastaveno jako uhrazené"},
        {"0006", "F", "Kč", "100", "100", "", "", "", "True", "True", vcas, "Stornováno"},
        {"0007", "F", "Kč", "100", "40", "", "", "", "False", "False", pozde,
         "Částečně uhrazeno, zbývá 60,00 Kč, po splatnosti"},
        {"0008", "F", "EUR", "100", "0", "2500", "", "", "False", "False", vcas, "Bez úhrad (v EUR)"},
        {"0009", "F", "Kč", "100", "", "", "", "", "False", "False", QString(), "Bez úhrad, po splatnosti"},
        {"0010", "F", "Kč", "100", "10", "", "30", "20", "False", "False", vcas,
         "Částečně uhrazeno, zbývá 40,00 Kč (placeno zálohami) (placeno v dřívějším období)"},
        {"0011", "F", "Kč", "100", "", "", "", "", "False", "False", Den(0), "Bez úhrad"},
    };
    for (const Pripad &p : pripady) {
        // Kept in a variable so that the constData pointer stays valid during the call.
        const QByteArray splatnost = p.splatnost.toUtf8();
        Zaznamy({"DoklSRada", "DoklSCislo", "DokladS", "TypDokladu", "Mena", "Celkem", "Uhrazeno",
                 "UhrazVlastni", "Zalohy", "UhrazenoDrive", "UhrazenoVse", "Stornovano", "DatumSpl"},
                {{"PZ", p.cislo, "", p.typ, p.mena, p.celkem, p.uhrazeno, p.uhrazVlastni, p.zalohy, p.drive,
                  p.vse, p.storno, splatnost.constData()}});
    }
    for (const Pripad &p : pripady) {
        Najdi("PZ", p.cislo);
        EXPECT_EQ(Z("CaStavUhrad")->AsString(), QString::fromUtf8(p.stav)) << p.cislo;
    }
}

TEST_F(PZCalcFieldsTest, NamesOfTypeKindPartnerPostingAndRate) {
    Zaznamy(
        {"DoklSRada", "DoklSCislo", "Druh", "SmerPlatby", "TypDokladu", "Mena", "KurzMn", "Uctovano",
         "ZpusobUctovani", "FirmaJmeno", "FirmaMisto", "ZaklDPHz", "DPHz", "DatumDPH"},
        {{"PZ", "0001", "PRI", "P", "F", "DEM", "1", "M", "A", "Jan Novák", "Praha", "100", "21", "1.2.2014"},
         {"PZ", "0002", "VYD", "V", "", "HUF", "100", "N", "?", "", "", "", "", ""},
         {"PZ", "0003", "", "P", "Z", "CZK", "1", "R", "N", "", "", "", "", ""}});
    struct Pripad {
        const char *cislo, *typPZ, *typDokladu, *kurzTxt, *kurzMnTxt, *zpusob, *uctovano, *firma;
        QVariant celkemV;
    };
    // CaCelkemV of 0001 is 100 + 21 = 121; where base and tax are empty the result is an invalid
    // QVariant and not zero. DEM is named as a euro rate, HUF is not, and the quantity appears
    // when it is 100 but not when it is 1. The question mark in ZpusobUctovani has a text of its
    // own, and 0003 expects an empty CaNazevTypuPZ although its direction is P.
    const Pripad pripady[] = {
        {"0001", " Příjem (Faktura) ", "Faktura", "Kurz Eura", "", "Automaticky", "Dříve", "Jan Novák/ Praha",
         121.0},
        {"0002", " Výdaj ", "", "Kurz", "/100", "Nevím", "Ne", "", QVariant()},
        {"0003", "", "Zálohová faktura", "Kurz", "", "Neúčtovat", "Ručně", "", QVariant()},
    };
    for (const Pripad &p : pripady) {
        Najdi("PZ", p.cislo);
        EXPECT_EQ(Z("CaNazevTypuPZ")->AsString(), QString::fromUtf8(p.typPZ)) << p.cislo;
        EXPECT_EQ(Z("CaNazevTypuDokladu")->AsString(), QString::fromUtf8(p.typDokladu)) << p.cislo;
        EXPECT_EQ(Z("CaKurzTxt")->AsString(), QString::fromUtf8(p.kurzTxt)) << p.cislo;
        EXPECT_EQ(Z("CaKurzMnTxt")->AsString(), QString::fromUtf8(p.kurzMnTxt)) << p.cislo;
        EXPECT_EQ(Z("CaZpusUctNazev")->AsString(), QString::fromUtf8(p.zpusob)) << p.cislo;
        EXPECT_EQ(Z("CaUctovanoNazev")->AsString(), QString::fromUtf8(p.uctovano)) << p.cislo;
        EXPECT_EQ(Z("CaFirmaNazev")->AsString(), QString::fromUtf8(p.firma)) << p.cislo;
        EXPECT_EQ(Castka(Z("CaCelkemV")), p.celkemV) << p.cislo;
    }
    // The VAT rates and labels in force on the VAT date, the kind's name.
    Najdi("PZ", "0001");
    EXPECT_EQ(Z("CaSazbaDPHz")->AsFloat(), 21.0);
    EXPECT_EQ(Z("CaOznDphs")->AsString(), QStringLiteral("15 %"));
    EXPECT_EQ(Z("CaNazevDruhu")->AsString(), QStringLiteral("Tržby"));
    // A unit converting by ratio names an EMU currency's rate as any other.
    SetFirma("PrepMenyPomerem", true);
    // The record is looked up again so that its calculated fields are worked out under the new
    // setting.
    Najdi("PZ", "0001");
    EXPECT_EQ(Z("CaKurzTxt")->AsString(), QStringLiteral("Kurz"));
}

TEST_F(PZCalcFieldsTest, AReceivableByAgendaThenByTheKindsDirection) {
    Zaznamy({"DoklSRada", "DoklSCislo", "Agenda", "Druh"}, {{"PZ", "0001", "PF", "PRI"},
                                                            {"PZ", "0002", "VF", "VYD"},
                                                            {"PZ", "0003", "PZ", "VYD"},
                                                            {"PZ", "0004", "PZ", "XXX"},
                                                            {"PZ", "0005", "PZ", "PRI"},
                                                            {"PZ", "0006", "PZ", "NIC"}});
    // PF and VF decide by themselves, even against the kind: PF with PRI is no receivable, VF with
    // VYD is one. Under PZ the kind decides, and of the four tried only VYD gives a payable; XXX
    // and NIC fall to the receivables.
    const std::pair<const char *, bool> pripady[] = {{"0001", false}, {"0002", true}, {"0003", false},
                                                     {"0004", true},  {"0005", true}, {"0006", true}};
    for (const auto &[cislo, pohledavka] : pripady) {
        Najdi("PZ", cislo);
        EXPECT_EQ(c->IsReceivable(), pohledavka) << cislo;
    }
}
