// The DATEV export of a small double-entry unit: the four files compared byte for byte with
// their expected text (accounts as six characters, amounts in hundredths, dates as DDMM, the
// opening balances apart from the bookings), one warning per account with letters, and a folder
// that cannot take the files refused before anything is written.

#include "tests/accounting/DmCFixture.h"

#include "forms/FormsProviders.h"
#include "importexport/DatevExport.h"
#include "importexport/ImportExportProviders.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Exceptions.h"
#include "system/PrgParam.h"
#include "tests/support/FakeProviders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

// Runs the DATEV export on a unit built in memory and on disk, and checks the files and message
// boxes it produces. SetUp fills the company data that go into import.ini, names 701 as the
// opening balance account and writes the chart. A test then writes its journal with Denik, calls
// ExportDATEV on slozka and reads the results back with Soubor. The chart has to be in place
// before the export, since both the account names and the warnings come from it.
class DatevExportTest : public DmCTest {
protected:
    void SetUp() override {
        DmCTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the lines below would run on a half-built unit.
        if (HasFatalFailure())
            return;
        firma = std::make_unique<TBoFirma>(&SystemApp().DbFirma());
        firma->Nazev = QStringLiteral("Účetní s.r.o.");
        firma->Ulice = QStringLiteral("Dlouhá");
        firma->CisloPopisne = QStringLiteral("12");
        firma->PSC = QStringLiteral("110 00");
        firma->Misto = QStringLiteral("Praha");
        firma->ICO = QStringLiteral("12345679");
        firma->DIC = QStringLiteral("CZ12345679");
        TFakeUnitData &jednotka = RegisterFakeUnitData();
        jednotka.typ = QStringLiteral("P");
        // The unit data get a bare pointer; the fixture's firma member owns the object and has to
        // live as long as the export may read it.
        jednotka.firma = firma.get();
        SetFirma("UcetPocatecniRozvazny", QStringLiteral("701"));
        // 31 is shorter than three characters and tests the padding; 70A and X1 contain letters
        // and give one warning each.
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LROZVRH.DB"), {"Ucet", "Nazev"},
             {{"221001", "Bankovní účet"},
              {"31", "Pohledávky"},
              {"311", "Odběratelé"},
              {"602", "Tržby"},
              {"701", "Počáteční účet rozvažný"},
              {"70A", "Chybný účet"},
              {"X1", "Ostatní"}});
        // The rows were written past the already open chart table, so it is refreshed before the
        // export reads it.
        l->taRozvrh->Refresh();
        slozka = Root(QStringLiteral("datev"));
        ASSERT_TRUE(QDir().mkpath(slozka));
    }
    void Denik(std::initializer_list<std::initializer_list<const char *>> rows) {
        RowsC(QStringLiteral("CDENIK.DB"),
              {"DoklRada", "DoklCislo", "Klic", "Poradi", "KdyUcPripad", "UcetMD", "UcetD", "Celkem", "Text"},
              rows);
    }
    QByteArray Soubor(const char *name) const {
        QFile f(slozka + u'/' + QLatin1String(name));
        // A missing file gives a marker text instead of empty bytes, so a test expecting an empty
        // file fails when the file was never written.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(chybí)");
    }

    std::unique_ptr<TBoFirma> firma;
    QString slozka;
};

TEST_F(DatevExportTest, FourFilesOfTheJournalAndTheChart) {
    // The first three rows touch 701 and belong to the opening balances, the last two are ordinary
    // bookings. The third has 701 on both sides, and the last uses an account with a letter.
    Denik({{"ID", "0001", "1", "1", "1.1.2024", "221001", "701", "1000", "PS banka"},
           {"ID", "0001", "2", "2", "1.1.2024", "701", "31", "2,5", "PS pohledávky"},
           {"ID", "0001", "3", "3", "1.1.2024", "701", "701", "5", "PS sám na sebe"},
           {"ID", "0002", "1", "1", "15.3.2024", "311", "602", "-1", "Dobropis"},
           {"ID", "0003", "1", "1", "5.11.2024", "70A", "221001", "0,29", "Poplatek"}});
    ScriptedResponder boxes{IDOK, IDOK, IDOK};
    ExportDATEV(slozka);
    // The warnings follow the order of the chart, not the journal: X1 is warned about although no
    // row uses it.
    EXPECT_EQ(
        boxes.texts().mid(0, 2),
        QStringList(
            {QStringLiteral("Ucet 70A obsahuje nenumericky znak, exportovany soubor nebude mozne akceptovat "
                            "v programu DATEV. Pro DATEV pouzivejte v oznaceni uctu pouze numericke znaky."),
             QStringLiteral(
                 "Ucet X1 obsahuje nenumericky znak, exportovany soubor nebude mozne akceptovat "
                 "v programu DATEV. Pro DATEV pouzivejte v oznaceni uctu pouze numericke znaky.")}));
    EXPECT_EQ(boxes.texts().value(2),
              QStringLiteral("Proveden export účetních dat ve strukturě DATEV do adresáře ") + slozka);

    EXPECT_EQ(Soubor("KBuctroz.txt"), cp1250::encode(QStringLiteral("221001;Bankovní účet\r\n"
                                                                    "31000;Pohledávky\r\n"
                                                                    "311000;Odběratelé\r\n"
                                                                    "602000;Tržby\r\n"
                                                                    "701000;Počáteční účet rozvažný\r\n"
                                                                    "70A000;Chybný účet\r\n"
                                                                    "X1000;Ostatní\r\n")));
    // Each opening row is credited to the account standing against 701, on that account's own
    // side: 1000 gives 100000 in the MD column of 221001, and 2,5 gives 250 in the D column of 31.
    // The row of 701 against itself appears once, as 500 on the D side. The amounts 701 carries
    // against the other accounts are not listed.
    EXPECT_EQ(Soubor("EBpocst.txt"),
              cp1250::encode(QStringLiteral("221001;Bankovní účet;100000;0;0;0\r\n"
                                            "31000;Pohledávky;0;250;0;0\r\n"
                                            "701000;Počáteční účet rozvažný;0;500;0;0\r\n")));
    // The UcetD account stands in the fourth field and UcetMD in the eighth. The negative amount
    // keeps its sign and its side, and 5.11. becomes 0511 with the leading zero.
    EXPECT_EQ(Soubor("BWucveta.txt"),
              cp1250::encode(QStringLiteral("-100;M;;602000;0002;1;1503;311000;;;;;Dobropis;;;;;;\r\n"
                                            "29;M;;221001;0003;1;0511;70A000;;;;;Poplatek;;;;;;\r\n")));
    const QString ini = cp1250::decode(Soubor("import.ini"));
    // The year is that of the day the test runs, not the journal's 2024. The first arg call fills
    // only the lowest marker, %1; the second fills %2 and %3 together.
    const QString ocekavany =
        QStringLiteral(
            "[INFO]\r\nName=Účetní s.r.o.\r\nAdress1=Dlouhá 12\r\nAdress2=110 00 Praha\r\nYear=%1\r\n"
            "ID=Varnel2001/%2/%3\r\nSH-ID=MD\r\nICO=12345679\r\nDIC=CZ12345679\r\n\r\n"
            "[FB-BW]\r\nDSN=BWucveta.txt\r\nDelimiter=59\r\nDescription=FB-BW-DESC\r\n\r\n"
            "[FB-EB]\r\nDSN=EBpocst.txt\r\nDelimiter=59\r\nDescription=FB-EB-DESC\r\n\r\n"
            "[FB-KB]\r\nDSN=KBuctroz.txt\r\nDelimiter=59\r\nDescription=FB-KB-DESC\r\n\r\n"
            "[FB-BW-DESC]\r\nObrat=12\r\nStrana-uctu=1\r\nUcetni-klic=2\r\nProti-ucet=6\r\n"
            "Doklad-1=6\r\nDoklad-2=6\r\nDatum=4\r\nUcet=6\r\nNaklad-1=4\r\nNaklad-2=4\r\n"
            "Jednotka=4\r\nSkonto=10\r\nText=40\r\nEU-ID=15\r\nDanova-sazba=4\r\nMena=3\r\n"
            "Castka-bazove-meny=12\r\nBazova-mena=4\r\nKurz=11\r\n\r\n"
            "[FB-EB-DESC]\r\nUcet=6\r\nText=60\r\nPocatek-M=12\r\nPocatek-D=12\r\nObrat-M=12\r\n"
            "Obrat-D=12\r\n\r\n"
            "[FB-KB-DESC]\r\nUcet=6\r\nText=60\r\n")
            .arg(QDate::currentDate().year())
            .arg(TBoPrgParam::GetVersion3(), QDate::currentDate().toString(QStringLiteral("d.M.yyyy")));
    // Blank lines at either end of the file do not count here, unlike in the three data files.
    EXPECT_EQ(ini.trimmed(), ocekavany.trimmed());
}

// The values in the export's forms.
TEST(DatevForms, AccountsAndAmounts) {
    // The results fit three zeros appended and the whole cut to six characters: 3110 becomes
    // 3110000, then 311000. An empty account therefore gives 000.
    const std::pair<const char *, const char *> ucty[] = {
        {"31", "31000"}, {"3110", "311000"}, {"221001", "221001"}, {"2210015", "221001"}, {"", "000"}};
    for (const auto &[ucet, forma] : ucty)
        EXPECT_EQ(DatevUcet(QLatin1String(ucet)), QLatin1String(forma)) << ucet;
    // 0.29 times 100 is slightly below 29 in binary floating point, so plain truncation would give
    // 28. A fraction of a hundredth is kept with a decimal comma: 0.125 gives 12,5.
    const std::pair<double, const char *> castky[] = {
        {2.5, "250"}, {-1, "-100"}, {0, "0"}, {0.29, "29"}, {1234567.89, "123456789"}, {0.125, "12,5"}};
    for (const auto &[castka, forma] : castky)
        EXPECT_EQ(DatevCastka(castka), QLatin1String(forma)) << castka;
}

// An empty journal gives empty texts of the bookings and the opening balances; a folder that
// does not exist or cannot be written is refused in Czech before any file is begun, and the
// journal window's command reaches the export.
TEST_F(DatevExportTest, EmptyJournalAndAFolderThatCannotTakeTheFiles) {
    {
        ScriptedResponder boxes{IDOK, IDOK, IDOK};
        RegisterImportExportProviders();
        FormsProviders().ImportExport().ExportDATEV(slozka);
        // Two chart warnings and the closing message appear even without a single booking.
        EXPECT_EQ(boxes.texts().size(), 3);
    }
    EXPECT_EQ(Soubor("EBpocst.txt"), QByteArray());
    EXPECT_EQ(Soubor("BWucveta.txt"), QByteArray());

    const QString soubor = Root(QStringLiteral("soubor.txt"));
    {
        QFile f(soubor);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A missing folder, a plain file in a folder's place and an empty path all get the same
    // message.
    for (const QString &spatna : {Root(QStringLiteral("neni")), soubor, QString()}) {
        SCOPED_TRACE(spatna.toStdString());
        try {
            ExportDATEV(spatna);
            ADD_FAILURE() << "the folder was taken";
        } catch (const EInOutError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Adresář %1 neexistuje.").arg(spatna));
        }
    }
    // The refused export must not have created the folder itself.
    EXPECT_FALSE(QFileInfo::exists(Root(QStringLiteral("neni"))));
    // A folder without the right to write, where the rights are kept.
    const QString zamcena = Root(QStringLiteral("zamcena"));
    ASSERT_TRUE(QDir().mkpath(zamcena));
    ASSERT_TRUE(QFile::setPermissions(zamcena, QFile::ReadOwner | QFile::ExeOwner));
    // A process with superuser rights can write despite the permission bits, so the refusal is
    // checked only where they take effect.
    if (!QFileInfo(zamcena).isWritable()) {
        EXPECT_THROW(ExportDATEV(zamcena), EInOutError);
        // Hidden files are listed too, so a leftover under a dot name would also fail the test.
        EXPECT_EQ(QDir(zamcena).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
    QFile::setPermissions(zamcena, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
