// The data closing with the program's own maintenance as its last step: the new unit's opening
// documents of the cash desk and the bank get their journal rows and the totals that follow
// them, and a further run of the maintenance finds nothing to change.

#include "DataClosingFixture.h"

#include "lib/AskValue.h"
#include "maintenance/FormPrgsUdrzba.h"
#include "maintenance/UdrzbaDat.h"
#include "reportdata/OpenItemLedger.h"
#include "tests/forms/UsersFormsFixture.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QTextEdit>

namespace {

class DataClosingMaintenanceTest : public DataClosingTest {
protected:
    void SetUp() override {
        DataClosingTest::SetUp();
        if (HasFatalFailure())
            return;
        m_udrzba = nullptr; // replaced by the real run
        RegisterMaintenance();
    }

    // The maintenance's window answered: its run goes to the end, the text of its protocol is
    // kept, and the window is closed with "&OK".
    void OdpovediUdrzby(ModalAnswers &okna, QString &protokol) {
        okna.push([&protokol](TfmAbs &w) {
            auto &okno = static_cast<TfmPrgsUdrzba &>(w);
            okno.RunMaintenance();
            protokol = okno.rePrubeh()->toPlainText();
            if (okno.ModalResult() == 0)
                okno.btStornoOK()->click();
            return okno.ModalResult();
        });
    }

    // The closing run to its end with the real maintenance; the new unit's data folder.
    QString Uzavri(const QString &rada = QString()) {
        auto *w = NaZadani();
        EXPECT_NE(w, nullptr);
        if (!w)
            return QString();
        if (!rada.isEmpty())
            Type(w, "feDoklRadaForIntDoklPS", rada);
        QString protokol;
        {
            ModalAnswers okna;
            OdpovediUdrzby(okna, protokol);
            w->bibDalsi()->click();
        }
        EXPECT_EQ(m_boxes.texts(), QStringList());
        EXPECT_TRUE(protokol.contains(QStringLiteral("\nNovák 2025\n"))) << "run over the new unit";
        // The fixture's documents of 2025 are bare rows; none of the opening ones is reported.
        for (const char *doklad : {"PK0000", "BU0000"})
            EXPECT_FALSE(protokol.contains(QLatin1String(doklad))) << protokol.toStdString();
        EXPECT_TRUE(Child<QLabel>(w, "laDokonceno")->isVisibleTo(w));
        const auto nova = Registrovana(QStringLiteral("Novák 2025"));
        EXPECT_NE(nova, nullptr);
        return nova ? nova->GetDataDir() : QString();
    }

    // Fields of a row of a unit's table set, the row found by its key fields ("a;b").
    static void Uprav(const QString &folder, const char *file, const char *klic, const QVariantList &hodnoty,
                      std::initializer_list<std::pair<const char *, const char *>> pole) {
        TTable t;
        t.SetDatabaseName(folder);
        t.SetTableName(QLatin1String(file));
        t.Open();
        ASSERT_TRUE(t.Locate(QLatin1String(klic), hodnoty)) << file;
        t.Edit();
        for (const auto &[nazev, hodnota] : pole)
            t.FieldByName(QLatin1String(nazev))->SetAsString(QString::fromUtf8(hodnota));
        t.Post();
    }

    // The totals the maintenance keeps and the journal without its time of writing: another run
    // of the maintenance over the current unit leaves them as they are.
    static QMap<QString, QStringList> Soucty(const QString &data) {
        const QString l = data + "/LDATA/S", c = data + "/CDATA/S";
        return {{"LDOKLADY", Radky(l, "LDOKLADY.DB", {"Rada", "PS", "Prijem", "Vydej"})},
                {"LROZVRH", Radky(l, "LROZVRH.DB", {"Ucet", "PSMD", "PSD", "ObratMD", "ObratD"})},
                {"CPOKL", Radky(c, "CPOKL.DB", {"Doklad", "Castka", "Uctovano"})},
                {"CBANKA", Radky(c, "CBANKA.DB", {"Doklad", "CelkemKredit", "CelkemDebet", "ZaznamPS"})},
                {"CBANKAP", Radky(c, "CBANKAP.DB", {"DoklRada", "DoklCislo", "Klic", "Castka", "Uctovano"})},
                {"CDENIK", Denik(data)}};
    }
    static QStringList Denik(const QString &data) {
        return Radky(
            data + "/CDATA/S", "CDENIK.DB",
            {"DoklRada", "DoklCislo", "Klic", "KdyUcPripad", "UcetMD", "UcetD", "Sloupec", "Celkem"});
    }
    void DalsiUdrzbaNicNemeni(const QString &data) {
        const QMap<QString, QStringList> pred = Soucty(data);
        QString protokol;
        {
            ModalAnswers okna;
            OdpovediUdrzby(okna, protokol);
            ASSERT_NE(CurrentFirma(), nullptr);
            EXPECT_TRUE(CurrentFirma()->UdrzbaDat(0, -1, -1)) << protokol.toStdString();
        }
        EXPECT_EQ(Soucty(data), pred);
    }
};

TEST_F(DataClosingMaintenanceTest, AHouseholdsOpeningCashAndBankArePostedWithTheirTotals) {
    Otevri(QStringLiteral("H"));
    DataDvouLet();
    const QString data = Uzavri();
    ASSERT_FALSE(data.isEmpty());
    // The opening documents of the series with a balance, in their column; the series open with
    // the balances carried and the documents of 2025 counted after them.
    EXPECT_EQ(
        Denik(data).filter(QStringLiteral("|0000|")),
        (QStringList{"BU|0000|1|1.1.2025|||01|200", "P|0000|0|1.1.2025|||01|0", "PD|0000|0|1.1.2025|||01|0",
                     "PE|0000|0|1.1.2025|||01|0", "PK|0000|0|1.1.2025|||01|100"}));
    EXPECT_EQ(Radky(data + "/LDATA/S", "LDOKLADY.DB", {"Rada", "PS", "Prijem", "Vydej"})
                  .filter(QRegularExpression("^(PK|BU)\\|")),
              (QStringList{"BU|200|0|20", "PK|100|0|30"}));
    DalsiUdrzbaNicNemeni(data);
}

TEST_F(DataClosingMaintenanceTest, DoubleEntryOpeningCashAndBankArePostedWithTheirTotals) {
    RegisterVyberOtevrenychPolozekProvider(std::make_unique<TSaldokontoVyber>());
    Otevri(QStringLiteral("P"));
    DataDvouLet();
    // Double entry: the opening kind books against the opening balance account, every cash
    // series has its account, the documents of 2025 have theirs.
    const QString l = unit + "/LDATA/S", cd = unit + "/CDATA/S";
    Uprav(l, "LDRUHY.DB", "Druh", {QStringLiteral("PS")}, {{"UcetD", "701000"}});
    for (const char *rada : {"P", "PD", "PE"})
        Uprav(l, "LDOKLADY.DB", "Rada", {QString::fromLatin1(rada)}, {{"Ucet", "211000"}});
    Uprav(cd, "CPOKL.DB", "Doklad", {QStringLiteral("PK0002")},
          {{"UcetMD", "602000"}, {"UcetD", "211000"}, {"ZpusobUctovani", "A"}, {"KdyVystaveno", "1.1.2025"}});
    Uprav(cd, "CBANKAP.DB", "DoklRada;DoklCislo", {QStringLiteral("BU"), QStringLiteral("0002")},
          {{"UcetMD", "602000"}, {"UcetD", "221000"}, {"ZpusobUctovani", "A"}});
    CloseFirma();
    ASSERT_TRUE(SwitchFirmaByIdMsg(firmaId, false));
    const QString data = Uzavri(QStringLiteral("ID"));
    ASSERT_FALSE(data.isEmpty());
    // The balances open the accounts against the opening balance account; 2025 turns them over.
    EXPECT_EQ(Denik(data).filter(QRegularExpression("^(PK|BU)\\|")),
              (QStringList{"BU|0000|1|1.1.2025|221000|701000||200", "BU|0002|2|2.1.2025|602000|221000||20",
                           "PK|0000|0|1.1.2025|211000|701000||100", "PK|0002|0|1.1.2025|602000|211000||30"}));
    EXPECT_EQ(Radky(data + "/LDATA/S", "LROZVRH.DB", {"Ucet", "PSMD", "PSD", "ObratMD", "ObratD"})
                  .filter(QRegularExpression("^(2[12]1|701)")),
              (QStringList{"211000|100|0|0|30", "221000|200|0|0|20", "701000|0|300|0|0"}));
    DalsiUdrzbaNicNemeni(data);
}

// A receivable and a payable of 1 000 per paying agenda, each paid 500 its own way and 300 paid
// back the other way in 2024: 800 stays open. The closing carries the 200 paid into the paid
// before, and the new unit's maintenance, finding no payment left, keeps it.
class DataClosingCarryTest : public DataClosingMaintenanceTest,
                             public ::testing::WithParamInterface<const char *> {};

TEST_P(DataClosingCarryTest, APaymentAndItsPaybackCarryTheirBalanceIntoThePaidBefore) {
    const QString druh = QString::fromLatin1(GetParam());
    if (druh == u"P")
        RegisterVyberOtevrenychPolozekProvider(std::make_unique<TSaldokontoVyber>());
    Otevri(druh);
    const bool interni = druh != u"H";
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"), {"Rada", "Agenda", "PristiCislo", "Mena"},
         {{"ZP", "PZ", "0007", "CZK"}});
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSLOUPCE.DB"), {"Sloupec", "Nazev"},
         {{"18", "DPH na výstupu"}, {"25", "DPH na vstupu"}});
    // Odd numbers are receivables, even ones payables; 1-2 paid in cash, 3-4 by the bank, 5-6 by
    // internal documents.
    for (const auto &[cislo, druhPZ, smer] :
         {std::tuple{"0001", "PRI", "P"}, std::tuple{"0002", "VYD", "V"}, std::tuple{"0003", "PRI", "P"},
          std::tuple{"0004", "VYD", "V"}, std::tuple{"0005", "PRI", "P"}, std::tuple{"0006", "VYD", "V"}}) {
        const QByteArray doklad = QByteArray("ZP") + cislo;
        RowsC(QStringLiteral("CPZ.DB"), {"DoklSRada",      "DoklSCislo",    "DokladS",
                                         "Agenda",         "KdyVystaveno",  "KdyUcPripad",
                                         "DatumSpl",       "Druh",          "SmerPlatby",
                                         "Mena",           "Celkem",        "CelkemVlastni",
                                         "Uhrazeno",       "UhrazVlastni",  "Zalohy",
                                         "ZalohyVlastni",  "UhrazenoDrive", "UhrazenoDriveVlastni",
                                         "ZpusobUctovani", "Uctovano",      "UhrazenoVse"},
              {{"ZP",        cislo,      doklad.constData(),
                "PZ",        "1.3.2024", "1.3.2024",
                "15.3.2024", druhPZ,     smer,
                "CZK",       "1000",     "1000",
                "200",       "200",      "0",
                "0",         "0",        "0",
                "N",         "N",        "False"}});
    }
    RowsC(QStringLiteral("CPOKL.DB"),
          {"DoklRada", "DoklCislo", "Doklad", "KdyUcPripad", "Druh", "SmerPlatby", "Castka", "CastkaVlastni",
           "DoklSRada", "DoklSCislo", "DokladS"},
          {{"PK", "0101", "PK0101", "2.3.2024", "PRI", "P", "500", "500", "ZP", "0001", "ZP0001"},
           {"PK", "0102", "PK0102", "3.3.2024", "VYD", "V", "300", "300", "ZP", "0001", "ZP0001"},
           {"PK", "0103", "PK0103", "2.3.2024", "VYD", "V", "500", "500", "ZP", "0002", "ZP0002"},
           {"PK", "0104", "PK0104", "3.3.2024", "PRI", "P", "300", "300", "ZP", "0002", "ZP0002"},
           {"PK", "0105", "PK0105", "4.3.2024", "PRI", "P", "100", "100", "", "", ""}});
    RowsC(QStringLiteral("CBANKA.DB"), {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno"},
          {{"BU", "0101", "BU0101", "3.3.2024"}});
    RowsC(QStringLiteral("CBANKAP.DB"),
          {"DoklRada", "DoklCislo", "Klic", "KdyUcPripad", "Druh", "SmerPlatby", "Castka", "CastkaVlastni",
           "DoklSRada", "DoklSCislo", "DokladS"},
          {{"BU", "0101", "11", "2.3.2024", "PRI", "P", "500", "500", "ZP", "0003", "ZP0003"},
           {"BU", "0101", "12", "3.3.2024", "VYD", "V", "300", "300", "ZP", "0003", "ZP0003"},
           {"BU", "0101", "13", "2.3.2024", "VYD", "V", "500", "500", "ZP", "0004", "ZP0004"},
           {"BU", "0101", "14", "3.3.2024", "PRI", "P", "300", "300", "ZP", "0004", "ZP0004"},
           {"BU", "0101", "15", "4.3.2024", "PRI", "P", "100", "100", "", "", ""}});
    if (interni)
        Rows(QStringLiteral("/CDATA/S"), QStringLiteral("CINTDOKL.DB"),
             {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "Druh", "SmerPlatby",
              "Castka", "DoklSRada", "DoklSCislo", "DokladS"},
             {{"ID", "0101", "ID0101", "2.3.2024", "2.3.2024", "PRI", "P", "500", "ZP", "0005", "ZP0005"},
              {"ID", "0102", "ID0102", "3.3.2024", "3.3.2024", "VYD", "V", "300", "ZP", "0005", "ZP0005"},
              {"ID", "0103", "ID0103", "2.3.2024", "2.3.2024", "VYD", "V", "500", "ZP", "0006", "ZP0006"},
              {"ID", "0104", "ID0104", "3.3.2024", "3.3.2024", "PRI", "P", "300", "ZP", "0006", "ZP0006"}});
    if (druh == u"P") {
        const QString l = unit + "/LDATA/S";
        Uprav(l, "LDRUHY.DB", "Druh", {QStringLiteral("PS")}, {{"UcetD", "701000"}});
        for (const char *rada : {"P", "PD", "PE"})
            Uprav(l, "LDOKLADY.DB", "Rada", {QString::fromLatin1(rada)}, {{"Ucet", "211000"}});
    }
    CloseFirma();
    ASSERT_TRUE(SwitchFirmaByIdMsg(firmaId, false));
    const QString data = Uzavri(druh == u"P" ? QStringLiteral("ID") : QString());
    ASSERT_FALSE(data.isEmpty());
    QStringList cekano;
    for (const char *cislo : {"0001", "0002", "0003", "0004", "0005", "0006"})
        if (interni || qstrcmp(cislo, "0005") < 0)
            cekano << QStringLiteral("%1|0|0|200|200").arg(QLatin1String(cislo));
    EXPECT_EQ(Radky(data + "/CDATA/S", "CPZ.DB",
                    {"DoklSCislo", "Uhrazeno", "UhrazVlastni", "UhrazenoDrive", "UhrazenoDriveVlastni"})
                  .filter(QRegularExpression(interni ? "." : "^000[1-4]")),
              cekano);
}

INSTANTIATE_TEST_SUITE_P(UnitKinds, DataClosingCarryTest, ::testing::Values("H", "J", "P"));

} // namespace
