// The run of the conversion tool over an installation: the units found as the accounting
// program keeps them (or the warning why there are none), an address book loaded and converted
// for review, written back without losing what could not be converted, stopped by the user,
// and exported as comma-separated text in Windows-1250.

#include "TelvorFixture.h"

#include "platform/core/Exceptions.h"
#include "telvor/CommaText.h"
#include "telvor/Installation.h"
#include "telvor/TelData.h"

namespace {

class CountingProgress : public TTelvorProgress {
public:
    explicit CountingProgress(int stopAfter = -1) : m_stopAfter(stopAfter) {}
    void Begin(const QString &text, int total) override {
        texts << text;
        totals << total;
        open = true;
    }
    bool Step() override { return ++steps == m_stopAfter; }
    void End() override { open = false; }

    QStringList texts;
    QList<int> totals;
    int steps = 0;
    bool open = false;

private:
    int m_stopAfter;
};

class TelvorRunTest : public TelvorFixture {
protected:
    // "Firma|TelefonNovy|ChybaTelefon|..." of every row of taTel.
    static QStringList Rows(TTelData &data, std::initializer_list<const char *> fields) {
        TTable &t = data.taTel();
        QStringList out;
        for (t.First(); !t.Eof(); t.Next()) {
            QStringList values;
            for (const char *field : fields)
                values << t.FieldByName(QString::fromLatin1(field))->AsString();
            out << values.join(u'|');
        }
        return out;
    }
};

TEST_F(TelvorRunTest, FindsTheUnitsOfAnInstallation) {
    const TTelvorInstallation found = FindInstallationUnits(Root());
    EXPECT_TRUE(found.Warning.isEmpty()) << found.Warning.toStdString();
    QString bare = Root();
    bare.chop(1);
    EXPECT_EQ(found.Caption, QStringLiteral("Přečíslování telefonů pro Varnel 2002 [") + bare + u']');
    // The unit whose folder name leads out of the data folder is passed over.
    ASSERT_EQ(found.Units.size(), 2u);
    EXPECT_EQ(found.Units[0].Oznaceni, QStringLiteral("Novákovi"));
    EXPECT_EQ(found.Units[0].DataFolder, NovakFolder());
    EXPECT_EQ(found.Units[1].Oznaceni, QStringLiteral("Dvořákovi"));
    EXPECT_EQ(found.Units[1].DataFolder, DvorakFolder());
}

TEST_F(TelvorRunTest, WarnsWhereThereIsNothingToConvert) {
    MakeFile(QStringLiteral("bare/readme.txt"));
    MakeFile(QStringLiteral("nocfg/varnel"));
    MakeFile(QStringLiteral("nounits/VarnelDU.exe"));
    MakeFile(QStringLiteral("nounits/DATAPRG/Varnel.cfg"), "[DataConnect]\r\n");
    const QString noProgram = QStringLiteral("Složka ") + Path(QStringLiteral("bare/")) +
                              QStringLiteral(" neobsahuje program Varnel 2002. Vyhledejte složku s programem "
                                             "Varnel 2002 volbou z nabídky Soubor.");
    const QString noUnits = QStringLiteral("V programu není zavedena žádná zpracovávaná firma.");
    const std::pair<QString, QString> cases[] = {
        {Path(QStringLiteral("bare")), noProgram},
        {Path(QStringLiteral("nocfg")), noUnits},
        // NetFileDir empty: the shared root is the installation's, which has no register.
        {Path(QStringLiteral("nounits")), noUnits},
    };
    for (const auto &[folder, warning] : cases) {
        const TTelvorInstallation found = FindInstallationUnits(folder);
        EXPECT_EQ(found.Warning, warning) << folder.toStdString();
        EXPECT_TRUE(found.Units.empty());
    }
    // A data root without the program file is an installation by its parameters file.
    QFile::remove(Root() + QStringLiteral("VarnelDU.exe"));
    EXPECT_EQ(FindInstallationUnits(Root()).Units.size(), 2u);
    EXPECT_EQ(InstallationRootOf(QStringLiteral("/opt/v/UTILS")), QStringLiteral("/opt/v/"));
    EXPECT_EQ(InstallationRootOf(QStringLiteral("/opt/v/utils/")), QStringLiteral("/opt/v/"));
    EXPECT_EQ(AddTrailingBackslash(QStringLiteral("/opt/v//")), QStringLiteral("/opt/v/"));
    EXPECT_EQ(AddTrailingBackslash(QString()), QString());
}

TEST_F(TelvorRunTest, LoadsConvertsAndWritesBackWithoutLosingAnything) {
    TTelData data;
    data.Kordan() = Table();
    CountingProgress progress;
    const TTelvorLoad load = data.LoadAndConvert(NovakFolder(), true, progress);
    EXPECT_FALSE(load.Stopped);
    EXPECT_FALSE(load.AlreadyConverted);
    EXPECT_EQ(progress.totals, QList<int>{5});
    EXPECT_EQ(progress.steps, 5);
    EXPECT_FALSE(progress.open);
    // The address without numbers is passed over.
    EXPECT_EQ(Rows(data, {"Firma", "Prijmeni", "TelefonNovy", "FaxNovy", "MobilNovy"}),
              (QStringList{"A1|Šťastný|466 123 456||602 111 222", "A2||{0999123456}|596 123 456|",
                           "A4||466 123 451, 466 123 452, 466 123 453|466 654 321-12|{nemá}",
                           "A5||466 654 321||"}));
    EXPECT_EQ(Rows(data, {"ChybaTelefon", "ChybaFax", "ChybaMobil"}),
              (QStringList{"||", "Neznámá předvolba||",
                           "Nové číslo je delší než 25 znaků, do adresáře se nezapíše||Prázdný řetězec nebo "
                           "neobsahuje telefonní číslo",
                           "||"}));

    // An address deleted meanwhile is passed over.
    {
        TTable t;
        t.SetDatabaseName(NovakFolder() + QStringLiteral("LDATA/S"));
        t.SetTableName(QStringLiteral("LADRESY.DB"));
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("Firma"), QStringLiteral("A5")));
        t.Delete();
    }
    data.WriteBack(NovakFolder(), progress);
    EXPECT_FALSE(progress.open);
    // A failed number goes back in braces. A value too long for the address book leaves the old
    // one, and with it the UTO it needs; fields the tool does not convert stay; the unit of the
    // other address book is untouched.
    EXPECT_EQ(Addresses(NovakFolder(), {"UTO", "Telefon", "Fax", "Mobil", "Email"}),
              (QStringList{"A1: UTO=; Telefon=466 123 456; Fax=; Mobil=602 111 222; Email=a@b.cz",
                           "A2: UTO=; Telefon={0999123456}; Fax=596 123 456; Mobil=; Email=",
                           "A3: UTO=0466; Telefon=; Fax=; Mobil=; Email=g@b.cz",
                           "A4: UTO=0466; Telefon=123451,123452,123453; Fax=466 654 321-12; Mobil={nemá}; "
                           "Email="}));
    EXPECT_EQ(Addresses(DvorakFolder(), {"UTO", "Telefon"}), QStringList{"B1: UTO=069; Telefon=6123456"});

    // Loaded again, a failed number in braces stays as it was; the unit still has an address
    // with a UTO, so it does not look converted.
    const TTelvorLoad again = data.LoadAndConvert(NovakFolder(), true, progress);
    EXPECT_FALSE(again.AlreadyConverted);
    EXPECT_EQ(Rows(data, {"Firma", "TelefonNovy", "ChybaTelefon"})[1], QStringLiteral("A2|{0999123456}|"));
}

TEST_F(TelvorRunTest, ConvertsAgainAfterACorrection) {
    TTelData data;
    data.Kordan() = Table();
    CountingProgress progress;
    data.LoadAndConvert(NovakFolder(), true, progress);
    TTable &t = data.taTel();
    ASSERT_TRUE(t.Locate(QStringLiteral("Firma"), QStringLiteral("A2")));
    t.Edit();
    t.FieldByName(QStringLiteral("Telefon"))->SetAsString(QStringLiteral("0466 654321"));
    data.ConvertRow(true);
    t.Post();
    // Without grouping every row is converted anew, and the current row stays.
    data.ConvertAll(false, progress);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Firma"))->AsString(), QStringLiteral("A2"));
    EXPECT_EQ(
        Rows(data, {"Firma", "TelefonNovy", "ChybaTelefon"}),
        (QStringList{"A1|466123456|", "A2|466654321|",
                     "A4|466123451, 466123452, 466123453|Nové číslo je delší než 25 znaků, do adresáře se "
                     "nezapíše",
                     "A5|466654321|"}));
    EXPECT_EQ(progress.texts.last(), QStringLiteral("Probíhá přečíslování telefonních čísel ..."));
}

TEST_F(TelvorRunTest, StoppedLoadLeavesNothingLoaded) {
    TTelData data;
    data.Kordan() = Table();
    CountingProgress progress(2);
    const TTelvorLoad load = data.LoadAndConvert(NovakFolder(), true, progress);
    EXPECT_TRUE(load.Stopped);
    EXPECT_TRUE(data.taTel().IsEmpty());
    EXPECT_FALSE(progress.open);
    // A folder without an address book loads nothing.
    CountingProgress none;
    EXPECT_FALSE(TTelData::HasAddressBook(Root() + QStringLiteral("DATA/NIC/")));
    EXPECT_FALSE(data.LoadAndConvert(Root() + QStringLiteral("DATA/NIC/"), true, none).Stopped);
    EXPECT_TRUE(none.texts.isEmpty());
}

TEST_F(TelvorRunTest, ExportsTheGridAsCommaTextInWindows1250) {
    TTelData data;
    data.Kordan() = Table();
    CountingProgress progress;
    data.LoadAndConvert(DvorakFolder(), true, progress);
    data.taTel().Edit();
    data.taTel()
        .FieldByName(QStringLiteral("Nazev"))
        ->SetAsString(QStringLiteral("Řezník \"U Dvořáků\", s.r.o."));
    data.taTel().Post();
    const QString file = Path(QStringLiteral("Telvor.csv"));
    data.ExportCsv(file);
    const QByteArray bytes = Bytes(QStringLiteral("Telvor.csv"));
    EXPECT_TRUE(bytes.contains(cp1250::encode(QStringLiteral("Dvořáků"))));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    const QStringList lines = CommaTextLines(cp1250::decode(bytes));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0],
              QStringLiteral("Firma,Nazev,Prijmeni,UTO,Telefon,Fax,Mobil,TelefonNovy,FaxNovy,MobilNovy,"
                             "ChybaTelefon,ChybaFax,ChybaMobil"));
    EXPECT_EQ(SplitCommaLine(lines[1]),
              (QStringList{"B1", QStringLiteral("Řezník \"U Dvořáků\", s.r.o."), "", "069", "6123456", "", "",
                           "596 123 456", "", "", "", "", ""}));
    // A file that cannot be written is refused, and the one there stays.
    EXPECT_THROW(data.ExportCsv(Path(QStringLiteral("missing/Telvor.csv"))), EInOutError);
}

} // namespace
