// The report definitions shipped with the program: each reads as a definition whose tables and
// fields exist, each window's group has its default for every kind of unit, and a start writes
// only what is missing.

#include "ReportsFixture.h"

#include "accounting/DmC.h"
#include "lib/FTable.h"
#include "lib/IniFiles.h"
#include "platform/core/Cp1250.h"
#include "registers/DmL.h"
#include "reports/AutoReport.h"
#include "reports/ReportFiles.h"
#include "reports/ShippedReports.h"
#include "system/CreateTables.h"
#include "system/DmLsys.h"
#include "system/TableDefinitions.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

namespace {

// The report groups of the windows, by the folder name a window asks for.
const char *const kWindowGroups[] = {
    "Pokladna", "Banka",        "PrevodniPrikazy", "InterniDoklady", "PohledavkyZavazky", "UzaverkoveOperace",
    "Denik",    "UctovyRozvrh", "Druhy",           "DokladoveRady",  "Sloupce",           "Strediska",
    "Vykony",   "Zakazky",      "Adresar",         "Kalendar",
};

class ShippedReportsTest : public ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        InstallGlobalData();
        SystemApp().DataModules().Install(TDataModuleKind::Lsys, std::make_unique<TdmLsys>());
        SystemApp().DataModules().Install(TDataModuleKind::L, std::make_unique<TdmL>());
        SystemApp().DataModules().Install(TDataModuleKind::C, std::make_unique<TdmC>());
    }
    // A list report of a window: not a statement form nor a report of its own data routine (the
    // quick overview, the money journal), which have tests of their own.
    static bool ListDefinition(const QString &path) {
        if (path.startsWith(QStringLiteral("Ucetnictvi/Vykazy/")))
            return false;
        // A definition that names its report type is run by that type's routine: the overviews,
        // checks, address, office and logbook reports are previewed through their runs in the
        // tests of the report data.
        if (ShippedDefinitionText(path).contains(
                QRegularExpression(QStringLiteral("\\[Nastaveni\\][^[]*\\nTyp="))))
            return false;
        for (const char *own : {"@Rychlý přehled.txt",
                                "@Peněžní deník po sloupcích.txt",
                                "@Stav peněz.txt",
                                "@Peněžní deník se sloupci 9 až 30.txt",
                                "@Peněžní deník se sloupci 5 až 42.txt",
                                "@Účetní deník po stranách účtů.txt",
                                "@Výkaz o majetku a závazcích.txt",
                                "@Výkaz o příjmech a výdajích.txt",
                                "@Neuhrazené.txt",
                                "@Po splatnosti.txt",
                                "@Splatné brzy.txt",
                                "@Pokladní kniha.txt",
                                "@Pokladní doklady s řádky deníku.txt",
                                "@Vývoj příjmů a výdajů pokladny.txt",
                                "@Kontrola zaúčtování pokladny.txt",
                                "@Adresy.txt",
                                "@Adresní štítky.txt",
                                "@Kniha jízd.txt",
                                "@Spotřeby po měsících.txt",
                                "@Přehled podle středisek.txt",
                                "@Deník po sloupcích s rozpočty.txt",
                                "@Rozvahové účty se stavy.txt",
                                "@Výsledkové účty se stavy.txt",
                                "@Záznamy DPH se stejnými částkami.txt"})
            if (path.endsWith(QString::fromUtf8(own)))
                return false;
        return true;
    }
    // The fields of the table's definition that the names miss.
    static QStringList Missing(const TableDefinition &def, const QStringList &names) {
        QStringList missing;
        for (const QString &name : names)
            if (FieldPosition(def, name) < 0)
                missing << name;
        return missing;
    }
};

TEST_F(ShippedReportsTest, EveryShippedDefinitionNamesTablesAndFieldsThatExist) {
    // The list reports of the windows.
    QStringList shipped;
    for (const QString &path : ShippedDefinitions())
        if (ListDefinition(path))
            shipped << path;
    EXPECT_EQ(shipped.size(), 23);
    OpenUnit(QStringLiteral("P"));
    Tree();
    for (const QString &path : shipped) {
        SCOPED_TRACE(path.toStdString());
        TReportRec rec;
        ASSERT_TRUE(rec.ParseFileName(QFileInfo(path).fileName()));
        EXPECT_EQ(rec.Code(), QStringLiteral("SS"));
        const QString file = Root(QStringLiteral("Sestavy/") + path);
        ASSERT_TRUE(QFileInfo::exists(file));
        TExIniFile ini(file);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Nastaveni"), QStringLiteral("Typ"), -1), -1);
        EXPECT_EQ(ini.ReadString(QStringLiteral("Data"), QStringLiteral("Zdroj"), QString()),
                  QStringLiteral("Datamodul"));
        TFTable *marked = FindDataModuleTable(
            ini.ReadString(QStringLiteral("Nastaveni"), QStringLiteral("ZdrojOznacenychZaznamu"), QString()));
        ASSERT_TRUE(marked);
        const QStringList tables =
            ini.ReadString(QStringLiteral("Data"), QStringLiteral("Tabulky"), QString()).split(u';');
        EXPECT_EQ(tables, QStringList{marked->objectName()});
        const TableDefinition *def = FindTableDefinition(marked->TableName());
        ASSERT_TRUE(def) << marked->TableName().toStdString();
        for (const char *key : {"Sloupce", "SouctyPro", "SkupinyPodle"}) {
            const QString value = ini.ReadString(QStringLiteral("Vzhled"), QLatin1String(key), QString());
            EXPECT_EQ(Missing(*def, value.split(u';', Qt::SkipEmptyParts)), QStringList()) << key;
        }
        EXPECT_FALSE(
            ini.ReadString(QStringLiteral("Vzhled"), QStringLiteral("Sloupce"), QString()).isEmpty());
        EXPECT_EQ(Missing(*def, ini.ReadSection(QStringLiteral("Obdobi"))), QStringList());
        for (const QString &field : ini.ReadSection(QStringLiteral("Obdobi")))
            EXPECT_EQ(ini.ReadString(QStringLiteral("Obdobi"), field, QString()), QStringLiteral("OdDo"));
        EXPECT_EQ(Missing(*def, ini.ReadSection(QStringLiteral("Nazev2Navesti"))), QStringList());
        EXPECT_FALSE(ReadRawSection(file, QStringLiteral("Popis")).isEmpty());
        // Written as the program's ini files are: Windows-1250, CR LF.
        const QByteArray bytes = Bytes(QStringLiteral("Sestavy/") + path);
        EXPECT_EQ(cp1250::decode(bytes), ShippedDefinitionText(path).replace(u'\n', QStringLiteral("\r\n")));
    }
}

TEST_F(ShippedReportsTest, EveryWindowGroupHasADefaultForEveryKindOfUnit) {
    for (const char *typ : {"H", "J", "C", "P", "N"}) {
        OpenUnit(QLatin1String(typ));
        TReportGroup &root = Tree();
        for (const char *folder : kWindowGroups) {
            const TReportGroup *group = root.FindGroup(QLatin1String(folder));
            ASSERT_TRUE(group) << folder;
            const TReportRec *rec = group->DefaultDefinition();
            ASSERT_TRUE(rec) << folder << " for " << typ;
            EXPECT_TRUE(rec->IsListed()) << folder << " for " << typ;
        }
    }
}

// A column title breaks between its words only: every word of every title of the shipped lists
// fits the width of its column ("Zaúčtováno" over a one-letter field).
TEST_F(ShippedReportsTest, EveryWordOfTheShippedListsColumnTitlesFitsItsColumn) {
    OpenUnit(QStringLiteral("P"));
    Tree();
    const QString folder = Root(QStringLiteral("tabulky"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString &path : ShippedDefinitions()) {
        if (!ListDefinition(path))
            continue;
        SCOPED_TRACE(path.toStdString());
        TExIniFile ini(Root(QStringLiteral("Sestavy/") + path));
        const TFTable *modul = FindDataModuleTable(
            ini.ReadString(QStringLiteral("Nastaveni"), QStringLiteral("ZdrojOznacenychZaznamu"), QString()));
        ASSERT_TRUE(modul);
        const QString file = QFileInfo(modul->TableName()).fileName();
        CreateMissingTables(folder, {file});
        TFTable table;
        table.SetTableName(folder + u'/' + file);
        table.Open();
        // The titles the definition gives its fields.
        for (TField *field : table.Fields())
            field->SetDisplayLabel(
                ini.ReadString(QStringLiteral("Nazev2Navesti"), field->FieldName(), field->DisplayLabel()));
        TQrdReportForm designer;
        BuildAutoReport(designer, table, VzhledSettings(ini));
        const TReportBand *titles = designer.Report().FindBand(QStringLiteral("ZahlaviSloupcu"));
        ASSERT_TRUE(titles);
        QStringList useknute;
        for (const auto &element : titles->Elements()) {
            const auto *label = dynamic_cast<const TReportLabel *>(element.get());
            if (!label)
                continue;
            for (const QString &word : label->Caption.split(u' ', Qt::SkipEmptyParts))
                if (designer.TextWidth(label->Font, word) > label->Width)
                    useknute << QStringLiteral("%1 \"%2\" %3 mm").arg(label->Name, word).arg(label->Width);
        }
        EXPECT_EQ(useknute.join(u'\n'), QString());
        table.Close();
    }
}

// Nothing present is written over: a definition the user renamed (template edited, default
// changed) keeps its place, a changed one its contents; one deleted comes back.
TEST_F(ShippedReportsTest, StartWritesOnlyTheMissingDefinitions) {
    TReportGroup &root = Tree();
    const QString folder = QStringLiteral("Ucetnictvi/Banka/");
    const QString banka = QStringLiteral("01SS@15@Seznam bankovních výpisů.txt");
    ASSERT_TRUE(QFile::rename(
        Root(QStringLiteral("Sestavy/") + folder + banka),
        Root(QStringLiteral("Sestavy/") + folder + QStringLiteral("01SR@15@Seznam bankovních výpisů.txt"))));
    const QString denik = QStringLiteral("Sestavy/Ucetnictvi/Denik/01SS@10JC@Peněžní deník.txt");
    ASSERT_TRUE(QFile::rename(Root(denik),
                              Root(QStringLiteral("Sestavy/Ucetnictvi/Denik/01SS@JC@Peněžní deník.txt"))));
    const QString adresy = QStringLiteral("Sestavy/Kancelar/Adresar/Prehledy/01SS@15@Seznam adres.txt");
    Write(adresy, "[Nastaveni]\r\nTyp=1\r\n");
    // The folder of the group comes back with the definition.
    ASSERT_TRUE(QDir(Root(QStringLiteral("Sestavy/Ucetnictvi/Zakazky"))).removeRecursively());
    ASSERT_TRUE(QDir(Root(QStringLiteral("Sestavy/Kancelar/KSeznamy"))).removeRecursively());

    // Everything shipped into the two folders, and nothing else.
    QStringList vraceno;
    for (const QString &path : ShippedDefinitions() + ShippedTemplates())
        if (path.startsWith(QStringLiteral("Ucetnictvi/Zakazky/")) ||
            path.startsWith(QStringLiteral("Kancelar/KSeznamy/")))
            vraceno << Root(QStringLiteral("Sestavy/") + path);
    EXPECT_TRUE(vraceno.contains(
        Root(QStringLiteral("Sestavy/Ucetnictvi/Zakazky/01SS@14JCPRVN@Seznam zakázek.txt"))));
    QStringList zapsano = LayOutReportFolders(root);
    zapsano.sort();
    vraceno.sort();
    EXPECT_EQ(zapsano, vraceno);
    EXPECT_EQ(Files(folder).filter(QStringLiteral("@Seznam bankovních výpisů.txt")),
              QStringList{QStringLiteral("01SR@15@Seznam bankovních výpisů.txt")});
    EXPECT_EQ(Bytes(adresy), QByteArray("[Nastaveni]\r\nTyp=1\r\n"));
    EXPECT_TRUE(QFileInfo(Root(QStringLiteral("Sestavy/Kancelar/KSeznamy"))).isDir());
    EXPECT_EQ(LayOutReportFolders(root), QStringList());
    // Folders in another letter case are the same folders.
    ASSERT_TRUE(
        QDir(Root(QStringLiteral("Sestavy"))).rename(QStringLiteral("Kancelar"), QStringLiteral("KANCELAR")));
    EXPECT_EQ(LayOutReportFolders(root), QStringList());
    EXPECT_FALSE(QFileInfo::exists(Root(QStringLiteral("Sestavy/Kancelar"))));
}

// An installation of an earlier version: the definitions it shipped under names or with texts that
// shipped files replace now go while their text is as shipped, so a household finds each report
// of its registers once and in its own words; a file its user changed or renamed stays.
TEST_F(ShippedReportsTest, StartRemovesTheUnchangedDefinitionsThatShippedFilesReplace) {
    OpenUnit(QStringLiteral("H"));
    TReportGroup &root = Tree();
    // The text as a start writes it.
    const auto asWritten = [](const char *path) {
        return cp1250::encode(
            ShippedDefinitionText(QString::fromUtf8(path)).replace(u'\n', QStringLiteral("\r\n")));
    };
    const QByteArray strediska = asWritten("Ucetnictvi/Strediska/01SS@14JCPRVN@Seznam středisek.txt");
    const QByteArray prijmyVydaje =
        asWritten("Ucetnictvi/Strediska/06SS@JCPRVN@Příjmy a výdaje podle středisek.txt");
    const QByteArray vykony = asWritten("Ucetnictvi/Vykony/01SS@14JCPRVN@Seznam výkonů.txt");
    const QByteArray zmeneno = vykony + "\r\n[Poznamka]\r\nText=moje\r\n";
    // As an earlier version left them: the firm's lists under their names of then (the default of
    // every kind), the firm's text under the household's name; one list the user edited, one whose
    // default the user changed (renamed), and a file of the user's under a replaced name.
    Definition(QStringLiteral("Ucetnictvi/Strediska/01SS@15@Seznam středisek.txt"), strediska);
    Definition(QStringLiteral("Ucetnictvi/Strediska/06SS@H@Příjmy a výdaje podle míst.txt"), prijmyVydaje);
    Definition(QStringLiteral("Ucetnictvi/Vykony/01SS@15@Seznam výkonů.txt"), zmeneno);
    Definition(QStringLiteral("Ucetnictvi/Zakazky/01SS@7@Seznam zakázek.txt"),
               asWritten("Ucetnictvi/Zakazky/01SS@14JCPRVN@Seznam zakázek.txt"));
    Definition(QStringLiteral("Ucetnictvi/Sloupce/04SS@JCH@Vývoj sloupců po dnech.txt"), "[Nastaveni]\r\n");
    ASSERT_TRUE(QFile::remove(
        Root(QStringLiteral("Sestavy/Ucetnictvi/Strediska/01SS@14JCPRVN@Seznam středisek.txt"))));
    // The money journal's lists of then served households and single-entry books in one file; now
    // each has its copy under the same name. One of them as shipped, one changed by its user.
    const QByteArray stavPenez = asWritten("Ucetnictvi/Denik/03SS@JC@Stav peněz.txt") + "\r\n; moje\r\n";
    for (const char *novy : {"01SS@10JC@Peněžní deník.txt", "01SS@1H@Peněžní deník.txt",
                             "03SS@JC@Stav peněz.txt", "03SS@H@Stav peněz.txt"})
        ASSERT_TRUE(
            QFile::remove(Root(QStringLiteral("Sestavy/Ucetnictvi/Denik/") + QString::fromUtf8(novy))));
    // The journal's list as that version shipped it.
    const QByteArray penezniDenik = cp1250::encode(
        QStringLiteral(
            "[Nastaveni]\nZdrojOznacenychZaznamu=taDenik\n\n[Data]\nZdroj=Datamodul\nTabulky=taDenik\n\n"
            "[Obdobi]\nKdyUcPripad=OdDo\n\n[Vzhled]\nSloupce=Doklad;KdyUcPripad;Text;Druh;Sloupec;Celkem\n"
            "SouctyPro=Celkem\nSkupinyPodle=SmerPlatby\n\n[Nazev2Navesti]\nSmerPlatby=Příjem/výdej\n"
            "Doklad=Doklad\nKdyUcPripad=Datum\nText=Text\nDruh=Druh\nSloupec=Sloupec\nCelkem=Částka\n\n"
            "[Popis]\nŘádky peněžního deníku v období,\nzvlášť příjmy a výdaje, se součty částek.\n")
            .replace(u'\n', QStringLiteral("\r\n")));
    Definition(QStringLiteral("Ucetnictvi/Denik/01SS@11JCH@Peněžní deník.txt"), penezniDenik);
    Definition(QStringLiteral("Ucetnictvi/Denik/03SS@JCH@Stav peněz.txt"), stavPenez);

    const QStringList written = LayOutReportFolders(root);
    EXPECT_EQ(Files(QStringLiteral("Ucetnictvi/Strediska")).filter(QStringLiteral("@Seznam")),
              QStringList({QStringLiteral("01SS@14JCPRVN@Seznam středisek.txt"),
                           QStringLiteral("01SS@1H@Seznam míst.txt")}));
    const QString mista = QStringLiteral("Ucetnictvi/Strediska/06SS@H@Příjmy a výdaje podle míst.txt");
    EXPECT_TRUE(written.contains(Root(QStringLiteral("Sestavy/") + mista)));
    EXPECT_EQ(Bytes(QStringLiteral("Sestavy/") + mista), asWritten(mista.toUtf8().constData()));
    EXPECT_EQ(Bytes(QStringLiteral("Sestavy/Ucetnictvi/Vykony/01SS@15@Seznam výkonů.txt")), zmeneno);
    EXPECT_TRUE(
        QFileInfo::exists(Root(QStringLiteral("Sestavy/Ucetnictvi/Zakazky/01SS@7@Seznam zakázek.txt"))));
    EXPECT_EQ(Bytes(QStringLiteral("Sestavy/Ucetnictvi/Sloupce/04SS@JCH@Vývoj sloupců po dnech.txt")),
              QByteArray("[Nastaveni]\r\n"));
    // The unchanged journal list is replaced by both copies; the changed one serves both kinds still.
    EXPECT_EQ(Files(QStringLiteral("Ucetnictvi/Denik")).filter(QStringLiteral("@Peněžní deník.txt")),
              QStringList({QStringLiteral("01SS@10JC@Peněžní deník.txt"),
                           QStringLiteral("01SS@1H@Peněžní deník.txt")}));
    EXPECT_EQ(Files(QStringLiteral("Ucetnictvi/Denik")).filter(QStringLiteral("@Stav peněz.txt")),
              QStringList{QStringLiteral("03SS@JCH@Stav peněz.txt")});
    EXPECT_EQ(Bytes(QStringLiteral("Sestavy/Ucetnictvi/Denik/03SS@JCH@Stav peněz.txt")), stavPenez);
    // The household's places: its own list and overviews, none in the firm's words; the next start
    // finds nothing to remove or write.
    const QStringList places = Listed(Tree()).filter(QStringLiteral("Místa: "));
    EXPECT_EQ(places.filter(QStringLiteral("Místa: Seznam")),
              QStringList{QStringLiteral("Účetnictví/Místa: Seznam míst")})
        << places.join(u'\n').toStdString();
    EXPECT_EQ(places.filter(QStringLiteral("střed"), Qt::CaseInsensitive), QStringList());
    EXPECT_EQ(LayOutReportFolders(*ReportGroups()), QStringList());
}

// Each replaced definition names the text it had: one still shipped under its path has another
// text now (or every start would remove and write it again), and one no longer shipped has a
// successor of its prefix in its folder.
TEST_F(ShippedReportsTest, EachReplacedDefinitionHasItsSuccessor) {
    const QStringList shipped = ShippedDefinitions();
    const std::vector<TReplacedDefinition> replaced = ReplacedDefinitions();
    ASSERT_FALSE(replaced.empty());
    for (const TReplacedDefinition &r : replaced) {
        SCOPED_TRACE(r.Path.toStdString());
        EXPECT_EQ(r.Hash.size(), 64);
        const QFileInfo info(r.Path);
        TReportRec old;
        ASSERT_TRUE(old.ParseFileName(info.fileName()));
        if (shipped.contains(r.Path)) {
            EXPECT_NE(DefinitionTextHash(cp1250::encode(ShippedDefinitionText(r.Path))), r.Hash);
            continue;
        }
        const bool successor = std::any_of(shipped.begin(), shipped.end(), [&](const QString &path) {
            TReportRec rec;
            return QFileInfo(path).path() == info.path() && rec.ParseFileName(QFileInfo(path).fileName()) &&
                   rec.Prefix() == old.Prefix();
        });
        EXPECT_TRUE(successor);
    }
}

// A template still as an earlier version shipped it takes the shipped template's place at the next
// start, so an installation prints with the template of its version; one its user changed stays.
TEST_F(ShippedReportsTest, StartReplacesTheUnchangedTemplatesOfEarlierVersions) {
    TReportGroup &root = Tree();
    const QString vykaz = QStringLiteral("Ucetnictvi/Vykazy/Predlohy/Vykaz.qr2");
    QFile drivejsi(QStringLiteral(VARNEL_REPORTS_TEST_DATA "/Vykaz-drivejsi.qr2"));
    ASSERT_TRUE(drivejsi.open(QIODevice::ReadOnly));
    const QByteArray stary = drivejsi.readAll();
    const QByteArray novy = Bytes(QStringLiteral("Sestavy/") + vykaz);
    ASSERT_NE(stary, novy);

    Write(QStringLiteral("Sestavy/") + vykaz, stary);
    EXPECT_EQ(LayOutReportFolders(root), QStringList{Root(QStringLiteral("Sestavy/") + vykaz)});
    EXPECT_EQ(Bytes(QStringLiteral("Sestavy/") + vykaz), novy);
    EXPECT_EQ(LayOutReportFolders(root), QStringList());

    const QByteArray upraveny = stary + "\n";
    Write(QStringLiteral("Sestavy/") + vykaz, upraveny);
    EXPECT_EQ(LayOutReportFolders(root), QStringList());
    EXPECT_EQ(Bytes(QStringLiteral("Sestavy/") + vykaz), upraveny);
}

// Each replaced template is a shipped one whose bytes are other now (or every start would write it
// again).
TEST_F(ShippedReportsTest, EachReplacedTemplateIsShippedInAnotherForm) {
    const QStringList shipped = ShippedTemplates();
    const std::vector<TReplacedDefinition> replaced = ReplacedTemplates();
    ASSERT_FALSE(replaced.empty());
    for (const TReplacedDefinition &r : replaced) {
        SCOPED_TRACE(r.Path.toStdString());
        ASSERT_TRUE(shipped.contains(r.Path));
        QFile file(QStringLiteral(":/sestavy/") + r.Path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_NE(TemplateHash(file.readAll()), r.Hash);
    }
}

} // namespace
