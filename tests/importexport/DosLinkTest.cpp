// The reader of the DOS-era company lists and the settings page that links a unit to a DOS
// installation: its versions, its companies, the search of a file system and the save that
// writes only what changed.

#include "tests/registers/SettingsWindowFixture.h"

#include "importexport/ImportExportProviders.h"
#include "importexport/KelmData.h"
#include "registers/FormFirmaVarnelDos.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <optional>

namespace {

// One company of a list of version 7: folder, year (two digits), name in code page 852.
struct DosFirmaRow {
    QByteArray adresar;
    quint8 rok;
    QByteArray nazev;
};

// Gives a field of exactly the asked width: longer text is cut, shorter text is filled with zero
// bytes. "FIRMA1" at width 8 becomes six letters and two zeros.
QByteArray Pole(const QByteArray &text, int length) {
    QByteArray bytes = text.left(length);
    bytes.append(length - bytes.size(), '\0');
    return bytes;
}

// A list "FIRMY.000" of version 7 (52-byte records); extra bytes damage it.
QByteArray SeznamFirem7(const std::vector<DosFirmaRow> &rows, const QByteArray &extra = {}) {
    QByteArray data;
    const qint32 count = qint32(rows.size());
    // The count is copied as it lies in memory, which on a little-endian machine puts the low byte
    // first, the same order as the record length after it.
    data.append(reinterpret_cast<const char *>(&count), 4);
    // The record length takes two bytes, low byte first: 52, then 0.
    data.append(char(52)).append('\0');
    for (const DosFirmaRow &row : rows) {
        data += Pole(row.adresar, 8);
        // Packs the year as two decimal digits, one in each half of the byte: 4 becomes 0x04 and
        // 98 would become 0x98. This holds for years from 0 to 99.
        data += char(((row.rok / 10) << 4) | (row.rok % 10));
        data += Pole(row.nazev, 30);
        data += char(1);
        // The last field completes the record: 8 + 1 + 30 + 1 + 12 = 52 bytes. A change of any
        // width here must also change the length in the header, or the list no longer describes
        // itself.
        data += Pole("tajne", 12);
    }
    // A sound list is 6 + 52 * count bytes long, so two companies give 110. Anything in `extra`
    // breaks that sum while the header still promises the same count.
    return data + extra;
}

// An installation: the catalog "v.rdb" and the marker of the version's size.
void Instalace(const QString &folder, int trgSize, const QByteArray &firmy = {}) {
    // Creates the installation folder along with DATAPRG, so it has to run before the files are
    // opened.
    QDir().mkpath(folder + QStringLiteral("/DATAPRG"));
    QFile rdb(folder + QStringLiteral("/v.rdb"));
    // Opening for writing is enough to create the catalog; it stays empty.
    rdb.open(QIODevice::WriteOnly);
    QFile trg(folder + QStringLiteral("/varnel0.trg"));
    trg.open(QIODevice::WriteOnly);
    // Only the length of the marker varies between the versions here; its content is filler.
    trg.write(QByteArray(trgSize, 'x'));
    // A null array means an installation with no list at all. A list of no companies is not null,
    // because its 6-byte header is still written.
    if (!firmy.isNull()) {
        QFile list(folder + QStringLiteral("/DATAPRG/FIRMY.000"));
        list.open(QIODevice::WriteOnly);
        list.write(firmy);
    }
}

// Marker sizes in bytes: the page is expected to show "Varnel 5" for the first and "Varnel 7" for
// the second.
constexpr int kVerze5 = 560;
constexpr int kVerze7 = 424;

} // namespace

// Opens the same list whole, with one byte too many and not at all, then reads the whole one row
// by row and finally offers it to the reader of another version.
TEST(KelmData, ReadsTheCompanyListAndRefusesADamagedOrMissingOne) {
    QTemporaryDir dir;
    // "Dřevo" with ř (0xFD) and a box-drawing byte (0xB3) that Windows-1250 cannot hold.
    const QByteArray list = SeznamFirem7({{"FIRMA1", 4,
                                           "D\xFD"
                                           "evo \xB3"},
                                          {"PRAZDNA", 5, ""}});
    struct KelmCase {
        const char *name;
        QByteArray bytes;              // null: no file
        std::optional<TKelmStav> stav; // none: it opens
    } cases[] = {{"sound", list, std::nullopt},
                 {"damaged", list + "x", TKelmStav::Porusen},
                 {"missing", QByteArray(), TKelmStav::Nenalezen}};
    for (const KelmCase &c : cases) {
        const QString folder = dir.path() + u'/' + QLatin1String(c.name);
        QDir().mkpath(folder);
        // The folder exists in each case, so the "missing" case lacks just the file.
        if (!c.bytes.isNull()) {
            QFile file(folder + QStringLiteral("/FIRMY.000"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        TVarnel7Firmy firmy(folder);
        firmy.SetActive(true); // never raises
        // The state is asked for only when the list did not open; an open list counts as "none",
        // so one comparison covers success and each kind of failure.
        const std::optional<TKelmStav> stav =
            firmy.Active() ? std::nullopt : std::optional<TKelmStav>(firmy.Stav());
        const QString chyba = firmy.Chyba();
        EXPECT_EQ(stav, c.stav) << c.name;
        EXPECT_EQ(firmy.Active(), !c.stav) << c.name;
        if (c.stav == TKelmStav::Porusen) {
            EXPECT_EQ(chyba, QStringLiteral("Datový soubor je porušen\n") + firmy.FileName());
        }
        if (c.stav == TKelmStav::Nenalezen) {
            EXPECT_EQ(chyba, QStringLiteral("Soubor nenalezen\n") + firmy.FileName());
        }
    }

    TVarnel7Firmy firmy(dir.path() + QStringLiteral("/sound"));
    firmy.SetActive(true);
    QStringList rows;
    for (firmy.First(); !firmy.Eof(); firmy.Next())
        rows << firmy.Find(QStringLiteral("adresář"))->AsTrimmedString() + u'|' +
                    firmy.Find(QStringLiteral("Rok"))->AsString() + u'|' +
                    firmy.Find(QStringLiteral("Název"))->AsTrimmedString() + u'|' +
                    firmy.Find(QStringLiteral("Vyb"))->AsString();
    // The year comes back as two digits, so 4 reads "04". The byte 0xB3 turns into the substitute
    // "¤" instead of spoiling the name, and a company without a name still gives a row.
    EXPECT_EQ(rows, (QStringList{"FIRMA1|04|Dřevo ¤|True", "PRAZDNA|05||True"}));
    // The layout of version 6 is longer: the same file does not fit it.
    TVarnelFirmy verze6(dir.path() + QStringLiteral("/sound"));
    verze6.SetActive(true);
    // The file is sound in itself, so the mismatch is reported as a different structure and not as
    // damage.
    EXPECT_EQ(verze6.Stav(), TKelmStav::JinaStruktura);
    EXPECT_FALSE(verze6.Active());
}

namespace {

class DosLinkTest : public SettingsWindowTest {
protected:
    void SetUp() override {
        SettingsWindowTest::SetUp();
        RegisterImportExportProviders();
        l->taFirma->SetConfirmUsrPost(false);
    }
    // Opens the settings window on the DOS page. A link that the page should show from the start
    // has to be stored with SetFirma before this call. The result may be null, so callers assert
    // it first.
    TfmFirmaVarnelDos *Stranka() {
        Unit("P");
        Open();
        Select(QStringLiteral("Varnel pro MS DOS"));
        return Page<TfmFirmaVarnelDos>();
    }
    // The raw bytes of the settings file; comparing them before and after a save shows whether
    // anything was written.
    QByteArray Nastaveni() const { return Bytes(QStringLiteral("unit/LDATA/S/LFIRMA.DB")); }
};

} // namespace

TEST_F(DosLinkTest, VersionFiveOffersNoCompaniesAndVersionSevenListsThem) {
    const QString v5 = Root(QStringLiteral("dos5"));
    const QString v7 = Root(QStringLiteral("dos7"));
    Instalace(v5, kVerze5);
    Instalace(v7, kVerze7, SeznamFirem7({{"FIRMA1", 4, "Alfa"}, {"BETA", 3, ""}}));
    SetFirma("VarnelDosPrgPath", v5);
    auto *page = Stranka();
    ASSERT_TRUE(page);
    EXPECT_EQ(C<QLabel>("laVerze")->text(), QStringLiteral("Varnel 5"));
    EXPECT_TRUE(C<QLabel>("laFirma")->isEnabled());
    EXPECT_FALSE(C<QLabel>("laNenastaveno")->isHidden());
    EXPECT_TRUE(page->cbVarnelDosFirma()->isHidden());
    EXPECT_EQ(page->cbVarnelDosFirma()->count(), 0);

    // Changing the path text alone must reload the version and the companies; no other call is
    // made.
    page->cbVarnelDosPrgPath()->setCurrentText(v7);
    EXPECT_EQ(C<QLabel>("laVerze")->text(), QStringLiteral("Varnel 7"));
    EXPECT_TRUE(C<QLabel>("laNenastaveno")->isHidden());
    EXPECT_FALSE(C<QLabel>("laSpojeni69")->isHidden());
    QStringList names;
    for (int i = 0; i < page->cbVarnelDosFirma()->count(); ++i)
        names << page->cbVarnelDosFirma()->itemText(i);
    // A company without a name is listed by its folder and two-digit year: BETA with year 3 gives
    // "BETA.03".
    EXPECT_EQ(names, (QStringList{"Alfa", "BETA.03"}));

    page->cbVarnelDosFirma()->setCurrentIndex(1);
    ASSERT_TRUE(page->SavePage());
    EXPECT_EQ(l->taFirma->FieldByName(QStringLiteral("VarnelDosPrgPath"))->AsString(), v7);
    EXPECT_EQ(l->taFirma->FieldByName(QStringLiteral("VarnelDosFirma"))->AsString(),
              QStringLiteral("BETA.03"));
    EXPECT_EQ(l->taFirma->FieldByName(QStringLiteral("VarnelDosDataDir"))->AsString(),
              QStringLiteral("BETA.03"));

    // A typed company that is not listed: no name, no identification.
    page->cbVarnelDosFirma()->setCurrentText(QStringLiteral("Neznámá"));
    EXPECT_TRUE(page->IsPageModified());
    ASSERT_TRUE(page->SavePage());
    // The previous save left "BETA.03" in both fields, so the empty values show that they were
    // cleared and not merely left alone.
    EXPECT_EQ(l->taFirma->FieldByName(QStringLiteral("VarnelDosFirma"))->AsString(), QString());
    EXPECT_EQ(l->taFirma->FieldByName(QStringLiteral("VarnelDosDataDir"))->AsString(), QString());
}

TEST_F(DosLinkTest, ABrokenOrEmptyListIsReportedAndAnUnchangedLinkIsNotWritten) {
    const QString prazdna = Root(QStringLiteral("prazdna"));
    const QString vadna = Root(QStringLiteral("vadna"));
    Instalace(prazdna, kVerze7, SeznamFirem7({}));
    Instalace(vadna, kVerze7, SeznamFirem7({{"A", 1, "A"}}, "xx"));
    SetFirma("VarnelDosPrgPath", prazdna);
    // The answer has to be queued before the page opens, because the message about the empty list
    // appears during the opening.
    m_boxes.push(IDOK);
    auto *page = Stranka();
    ASSERT_TRUE(page);
    ASSERT_FALSE(m_boxes.shown().empty());
    EXPECT_EQ(m_boxes.shown().back().text, QStringLiteral("Instalace neobsahuje žádnou evidovanou firmu."));
    EXPECT_EQ(page->cbVarnelDosFirma()->count(), 0);

    // Nothing changed: the settings file is not touched.
    const QByteArray before = Nastaveni();
    // Showing the message and an empty company box must not count as an edit by the user.
    EXPECT_FALSE(page->IsPageModified());
    EXPECT_TRUE(page->SavePage());
    EXPECT_EQ(Nastaveni(), before);

    m_boxes.push(IDOK);
    page->cbVarnelDosPrgPath()->setCurrentText(vadna);
    // Only the beginning is compared, since the name of the file follows on the next line of the
    // message.
    EXPECT_TRUE(m_boxes.shown().back().text.startsWith(QStringLiteral("Datový soubor je porušen\n")));
    EXPECT_EQ(page->cbVarnelDosFirma()->count(), 0);
}

TEST_F(DosLinkTest, TheSearchNamesAnEmptyPlaceAndSkipsVersionFive) {
    auto *page = Stranka();
    ASSERT_TRUE(page);
    const QString prazdne = Root(QStringLiteral("nic"));
    const QString jen5 = Root(QStringLiteral("jen5"));
    const QString nalez = Root(QStringLiteral("nalez"));
    QDir().mkpath(prazdne + QStringLiteral("/a/b"));
    Instalace(jen5 + QStringLiteral("/stary"), kVerze5);
    Instalace(nalez + QStringLiteral("/hluboko/dos"), kVerze7, SeznamFirem7({{"F", 1, "Firma"}}));
    // A catalog in capitals is found too; a link back up the tree is not followed.
    QFile::rename(nalez + QStringLiteral("/hluboko/dos/v.rdb"), nalez + QStringLiteral("/hluboko/dos/V.RDB"));
    // The link points from inside the tree to its own root, so a search that followed it would go
    // round in a circle.
    QFile::link(nalez, nalez + QStringLiteral("/hluboko/zpet"));

    // Adds the root as the last entry of the disk box, selects it and calls the button's handler
    // directly, so the results can be checked as soon as it returns.
    auto hledej = [&](const QString &root) {
        page->cbDisk()->addItem(root);
        page->cbDisk()->setCurrentIndex(page->cbDisk()->count() - 1);
        page->btVyhledatClick();
    };
    const QStringList history = page->Historie().History();
    m_boxes.push(IDOK);
    hledej(prazdne);
    ASSERT_FALSE(m_boxes.shown().empty());
    EXPECT_EQ(m_boxes.shown().back().text,
              QStringLiteral("Na disku %1 nebyla nalezena žádná instalace \nprogramu Varnel pro MS DOS")
                  .arg(prazdne));

    const std::size_t shown = m_boxes.shown().size();
    hledej(jen5);
    // The installation of version 5 counts as found, so no message about an empty place appears,
    // yet the history of paths stays as it was.
    EXPECT_EQ(m_boxes.shown().size(), shown);
    EXPECT_EQ(page->Historie().History(), history);

    hledej(nalez);
    EXPECT_EQ(m_boxes.shown().size(), shown);
    EXPECT_EQ(page->cbVarnelDosPrgPath()->currentText(), nalez + QStringLiteral("/hluboko/dos"));
    // The path found two folders deep is filled in and its list loaded, with the single company
    // already selected.
    EXPECT_EQ(page->cbVarnelDosFirma()->currentText(), QStringLiteral("Firma"));
}
