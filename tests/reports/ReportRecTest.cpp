// A report definition: the parts of its file name and back, the default-report flags for the
// kinds of units, what the code tells, and the move of the file when the default changes.

#include "ReportsFixture.h"

#include "forms/FormsHost.h"

#include <QtCore/QFileInfo>

namespace {

// Tests each of the elements 0 to 7 in turn and joins the numbers of the set ones with commas, so
// flags for elements 1 and 2 read "1,2" and no flags give an empty string. The tests compare this
// text instead of the raw mask, which makes a failed expectation readable.
QString Flags(TDefaultFlags flags) {
    QStringList elements;
    for (int e = 0; e < 8; ++e)
        if (flags & DefaultFlag(e))
            elements << QString::number(e);
    return elements.join(u',');
}

// The two characters before the first "@" are the code and whatever precedes them is the prefix,
// so "02ZAEX" splits into "02ZA" and "EX". A middle part mixes digits and letters in any order:
// "1J2H" gives the number 12 (4+8, elements 3 and 4) and the letters "JH". Later "@" signs belong
// to the name, as in "A@B".
TEST(ReportFileName, PartsAreParsedAndBuiltBack) {
    const struct {
        const char *file, *prefix, *code, *flags, *letters, *name, *built;
    } cases[] = {
        {"01SS@Kniha.txt", "01", "SS", "", "", "Kniha", "01SS@Kniha.txt"},
        {"01SS@3JC@Kniha.txt", "01", "SS", "1,2", "JC", "Kniha", "01SS@3JC@Kniha.txt"},
        {"01SS@JC3@Kniha.txt", "01", "SS", "1,2", "JC", "Kniha", "01SS@3JC@Kniha.txt"},
        {"01SS@4@A@B.txt", "01", "SS", "3", "", "A@B", "01SS@4@A@B.txt"},
        {"01SS@G@Adresy.txt", "01", "SS", "", "G", "Adresy", "01SS@G@Adresy.txt"},
        {"SK@0@Kniha v.2.TXT", "", "SK", "0", "", "Kniha v.2", "SK@0@Kniha v.2.txt"},
        {"02ZAEX@1J2H@Účetní deník.txt", "02ZA", "EX", "3,4", "JH", "Účetní deník",
         "02ZAEX@12JH@Účetní deník.txt"},
        {"01SS@@Prázdný.txt", "01", "SS", "", "", "Prázdný", "01SS@Prázdný.txt"},
    };
    for (const auto &c : cases) {
        TReportRec rec;
        // Asserted rather than expected, because the parts of a name that failed to parse would
        // say nothing.
        ASSERT_TRUE(rec.ParseFileName(QString::fromUtf8(c.file))) << c.file;
        EXPECT_EQ(rec.Prefix(), QString::fromUtf8(c.prefix)) << c.file;
        EXPECT_EQ(rec.Code(), QString::fromUtf8(c.code)) << c.file;
        EXPECT_EQ(Flags(rec.DefaultFlags()), QString::fromUtf8(c.flags)) << c.file;
        EXPECT_EQ(rec.Letters(), QString::fromUtf8(c.letters)) << c.file;
        EXPECT_EQ(rec.GetNazev(), QString::fromUtf8(c.name)) << c.file;
        // Building normalises instead of echoing the input: the digits go before the letters
        // ("JC3" becomes "3JC"), an empty middle part disappears with its "@", and the extension
        // is written in lower case.
        EXPECT_EQ(rec.BuildFileName(), QString::fromUtf8(c.built)) << c.file;
    }
    // Rejected names: one with no "@" at all, and two with fewer than the two characters a code
    // needs before it.
    for (const char *file : {"readme.txt", "S@Kniha.txt", "@Kniha.txt"}) {
        TReportRec rec;
        EXPECT_FALSE(rec.ParseFileName(QString::fromUtf8(file))) << file;
    }
}

// Element e from 1 up weighs 2 to the power e-1, so "11" is 1+2+8 and means elements 1, 2 and 4,
// while element 7 is written "64". Element 0 has no weight and is the text "0" itself. Text
// without a number gives no flags.
TEST(ReportFileName, DefaultFlagsAsText) {
    const struct {
        const char *text;
        const char *flags;
    } fromText[] = {{"0", "0"},        {"x", ""},       {"", ""},  {"5", "1,3"},
                    {"15", "1,2,3,4"}, {"11", "1,2,4"}, {"4", "3"}};
    for (const auto &c : fromText)
        EXPECT_EQ(Flags(TextToDefaultFlags(QString::fromUtf8(c.text))), QString::fromUtf8(c.flags)) << c.text;
    // Element 0 wins over the others when flags are written: 0, 1 and 3 together become "0", so
    // reading that text back yields element 0 alone. Flags without element 0 are summed, 1 and 3
    // giving 1+4.
    const struct {
        TDefaultFlags flags;
        const char *text;
    } toText[] = {{0, ""},
                  {DefaultFlag(0), "0"},
                  {TDefaultFlags(DefaultFlag(0) | DefaultFlag(1) | DefaultFlag(3)), "0"},
                  {TDefaultFlags(DefaultFlag(1) | DefaultFlag(3)), "5"},
                  {DefaultFlag(7), "64"}};
    for (const auto &c : toText)
        EXPECT_EQ(DefaultFlagsToText(c.flags), QString::fromUtf8(c.text)) << c.text;
}

// The second letter alone decides the origin: K and U mean a user's copy, R an edited template, X
// both. The icon comes from the first letter, and for S an edited template moves it from 6 to 7. U
// keeps 13 whether edited or not, and the unlisted first letter Z falls back to 6 even with R.
TEST(ReportFileName, CodeTellsOriginAndIcon) {
    const struct {
        const char *code;
        bool userCopy, templateEdited;
        int icon;
    } cases[] = {
        {"SS", false, false, 6}, {"SR", false, true, 7},   {"SK", true, false, 6},  {"SX", true, true, 7},
        {"SU", true, false, 6},  {"ES", false, false, 8},  {"GR", false, true, 11}, {"US", false, false, 13},
        {"UX", true, true, 13},  {"DS", false, false, 14}, {"OX", true, true, 17},  {"FS", false, false, 18},
        {"ZR", false, true, 6},
    };
    for (const auto &c : cases) {
        TReportRec rec;
        ASSERT_TRUE(rec.ParseFileName(QStringLiteral("01%1@Kniha.txt").arg(QLatin1String(c.code))));
        EXPECT_EQ(rec.IsUserCopy(), c.userCopy) << c.code;
        EXPECT_EQ(rec.IsTemplateEdited(), c.templateEdited) << c.code;
        EXPECT_EQ(rec.IconIndex(), c.icon) << c.code;
    }
}

TEST_F(ReportsTest, DefaultFollowsTheKindOfTheOpenUnit) {
    // P, N, R and V share element 3, so one default mark serves four kinds of unit; element 0
    // stands for no open unit.
    const struct {
        const char *typ;
        int element;
    } kinds[] = {{"", 0}, {"H", 1}, {"J", 2}, {"P", 3}, {"N", 3}, {"R", 3}, {"V", 3}, {"C", 4}};
    for (const auto &k : kinds) {
        OpenUnit(QLatin1String(k.typ));
        EXPECT_EQ(CurrentDefaultElement(), k.element) << k.typ;
    }
    // The number in the name is tested against the element of the open unit. 11 is 1+2+8, which
    // covers H, J and C but not N, whose element 3 weighs 4. Even 15, with all four kinds marked,
    // is no default without a unit, since that takes the explicit "0".
    const struct {
        const char *file, *typ;
        bool isDefault;
    } cases[] = {
        {"01SS@4@Kniha.txt", "N", true},  {"01SS@4@Kniha.txt", "P", true},  {"01SS@11@Kniha.txt", "N", false},
        {"01SS@11@Kniha.txt", "C", true}, {"01SS@11@Kniha.txt", "H", true}, {"01SS@0@Kniha.txt", "", true},
        {"01SS@15@Kniha.txt", "", false}, {"01SS@Kniha.txt", "", false},    {"01SS@2@Kniha.txt", "J", true},
    };
    for (const auto &c : cases) {
        OpenUnit(QLatin1String(c.typ));
        TReportRec rec;
        ASSERT_TRUE(rec.ParseFileName(QLatin1String(c.file)));
        EXPECT_EQ(rec.IsDefault(), c.isDefault) << c.file << " for " << c.typ;
    }
}

// Letters are matched one by one against the unit's own kind, not through the shared element used
// for defaults. No letters means any open unit but not the state without one; G lists the
// definition in both.
TEST_F(ReportsTest, DefinitionIsListedByItsLetters) {
    const struct {
        const char *letters, *typ;
        bool listed;
    } cases[] = {
        {"", "H", true}, {"", "", false},  {"JCH", "H", true},  {"JCH", "P", false},
        {"G", "", true}, {"G", "P", true}, {"PRVN", "N", true},
    };
    for (const auto &c : cases) {
        OpenUnit(QLatin1String(c.typ));
        TReportRec rec;
        ASSERT_TRUE(rec.ParseFileName(QStringLiteral("01SS@%1@Kniha.txt").arg(QLatin1String(c.letters))));
        EXPECT_EQ(rec.IsListed(), c.listed) << c.letters << " for " << c.typ;
    }
}

// The default of the unit's kind changes the file's name, and only that.
TEST_F(ReportsTest, SetDefaultMovesTheFileToItsNewName) {
    Definition(QStringLiteral("Ucetnictvi/Banka/01SS@3JC@Kniha.txt"), "[Nastaveni]\r\nTyp=2100\r\n");
    OpenUnit(QStringLiteral("H"));
    TReportGroup *banka = Tree().FindGroup(QStringLiteral("Banka"));
    ASSERT_TRUE(banka);
    TReportRec *rec = nullptr;
    for (const auto &d : banka->Definitions())
        if (d->GetNazev() == u"Kniha")
            rec = d.get();
    ASSERT_TRUE(rec);
    EXPECT_TRUE(rec->IsDefault());

    // H is element 1 with weight 1, so clearing it turns 3 into 2 and leaves the mark of J and the
    // letters JC alone.
    EXPECT_TRUE(rec->SetDefault(false));
    EXPECT_FALSE(rec->IsDefault());
    EXPECT_TRUE(Files(QStringLiteral("Ucetnictvi/Banka")).contains(QStringLiteral("01SS@2JC@Kniha.txt")));
    EXPECT_FALSE(Files(QStringLiteral("Ucetnictvi/Banka")).contains(QStringLiteral("01SS@3JC@Kniha.txt")));
    // The type written before the move is still reported, so the record stays usable under its new
    // name.
    EXPECT_EQ(rec->ReportType(), 2100);

    // Without a unit the digits become "0": the other kinds' marks are lost.
    OpenUnit(QString());
    EXPECT_TRUE(rec->SetDefault(true));
    EXPECT_EQ(rec->BuildFileName(), QStringLiteral("01SS@0JC@Kniha.txt"));
    EXPECT_EQ(Flags(rec->DefaultFlags()), QStringLiteral("0"));
    EXPECT_TRUE(rec->IsDefault());
    EXPECT_TRUE(QFileInfo::exists(rec->FileName()));
    // J is element 2, which the name 2JC still marked; the "0" has replaced that mark, so J has no
    // default here any more.
    OpenUnit(QStringLiteral("J"));
    EXPECT_FALSE(rec->IsDefault());

    // Setting what is set already changes nothing.
    EXPECT_TRUE(rec->SetDefault(false));
    EXPECT_EQ(rec->BuildFileName(), QStringLiteral("01SS@0JC@Kniha.txt"));
}

// A name that another file holds (in any letter case), or a file that another station renamed
// meanwhile: the message with the old path, the old parts, and every file as it was.
TEST_F(ReportsTest, SetDefaultNeverReplacesAFile) {
    const QString own = Definition(QStringLiteral("Ucetnictvi/Banka/01SS@3JC@Kniha.txt"), "own");
    const QString other = Definition(QStringLiteral("Ucetnictvi/Banka/01ss@2jc@kniha.TXT"), "other");
    OpenUnit(QStringLiteral("H"));
    TReportGroup *banka = Tree().FindGroup(QStringLiteral("Banka"));
    TReportRec *rec = nullptr;
    for (const auto &d : banka->Definitions())
        if (d->Prefix() == u"01" && d->Code() == u"SS" && d->GetNazev() == u"Kniha")
            rec = d.get();
    ASSERT_TRUE(rec);

    m_boxes.push(IDOK);
    EXPECT_FALSE(rec->SetDefault(false));
    EXPECT_EQ(m_boxes.texts(),
              QStringList{QStringLiteral("Chyba při aktualizaci definičního souboru \n") + own});
    EXPECT_EQ(rec->BuildFileName(), QStringLiteral("01SS@3JC@Kniha.txt"));
    EXPECT_EQ(Bytes(QStringLiteral("Sestavy/Ucetnictvi/Banka/01SS@3JC@Kniha.txt")), QByteArray("own"));
    EXPECT_EQ(Bytes(QStringLiteral("Sestavy/Ucetnictvi/Banka/01ss@2jc@kniha.TXT")), QByteArray("other"));

    // The other station's rename is played by moving the file behind the record's back, from 3JC
    // to 7JC. The rival file is removed as well, so the target name is free and the missing source
    // is the only reason left for the failure.
    ASSERT_TRUE(QFile::rename(own, Root(QStringLiteral("Sestavy/Ucetnictvi/Banka/01SS@7JC@Kniha.txt"))));
    ASSERT_TRUE(QFile::remove(other));
    m_boxes.push(IDOK);
    EXPECT_FALSE(rec->SetDefault(false));
    // The texts accumulate over the whole test, so 2 means exactly one new message for the second
    // attempt.
    EXPECT_EQ(m_boxes.texts().size(), 2);
    EXPECT_EQ(rec->BuildFileName(), QStringLiteral("01SS@3JC@Kniha.txt"));
    EXPECT_EQ(Bytes(QStringLiteral("Sestavy/Ucetnictvi/Banka/01SS@7JC@Kniha.txt")), QByteArray("own"));
}

// Three definitions cover a full set of keys, a template in its own folder and a nearly empty
// file. The line without "=" must not disturb the keys after it, and the type accepts hexadecimal:
// 0x10 is read as 16, while "abc" and an empty value both give -1.
TEST_F(ReportsTest, ContentsOfTheDefinition) {
    Write(QStringLiteral("Sestavy/Ucetnictvi/Banka/Predlohy/vypis.qr2"), "{}");
    const QString file =
        Definition(QStringLiteral("Ucetnictvi/Banka/01SS@Výpis.txt"),
                   "[Nastaveni]\r\nporucha bez rovnitka\r\nTyp=0x10\r\nPredloha=VYPIS.qr2\r\n"
                   "PouzitVychoziTiskarnu=0\r\nTiskarna=Laser\r\nKopii=3\r\nRozsahTisku=1\r\n"
                   "ZdrojOznacenychZaznamu=taNeni\r\n");
    Definition(QStringLiteral("Ucetnictvi/Banka/02SS@Jiný.txt"),
               "[Nastaveni]\r\nTyp=abc\r\nPredloha=jiny.qr2\r\nPredlohaDir=Vlastni\\Sablony\r\n");
    Definition(QStringLiteral("Ucetnictvi/Banka/03SS@Prázdný.txt"), "[Nastaveni]\r\nTyp=\r\n");
    OpenUnit(QStringLiteral("J"));
    const auto &defs = Tree().FindGroup(QStringLiteral("Banka"))->Definitions();
    std::map<QString, TReportRec *> byName;
    for (const auto &d : defs)
        byName[d->GetNazev()] = d.get();
    // Indexing the map with a missing name inserts a null pointer, which the assertion below turns
    // into a clean stop before anything is dereferenced.
    TReportRec *vypis = byName[QStringLiteral("Výpis")];
    TReportRec *jiny = byName[QStringLiteral("Jiný")];
    TReportRec *prazdny = byName[QStringLiteral("Prázdný")];
    ASSERT_TRUE(vypis && jiny && prazdny);

    EXPECT_EQ(vypis->FileName(), file);
    EXPECT_EQ(vypis->ReportType(), 16);
    EXPECT_EQ(jiny->ReportType(), -1);
    EXPECT_EQ(prazdny->ReportType(), -1);
    // The template is found in any letter case; a folder of its own may be written with "\".
    EXPECT_EQ(vypis->TemplatePath(), Root(QStringLiteral("Sestavy/Ucetnictvi/Banka/Predlohy/vypis.qr2")));
    // No such template was written, so the path is built from PredlohaDir below the group's folder
    // without the file having to exist. A definition that names no template gives an empty path
    // instead.
    EXPECT_EQ(jiny->TemplatePath(),
              Root(QStringLiteral("Sestavy/Ucetnictvi/Banka/Vlastni/Sablony/jiny.qr2")));
    EXPECT_EQ(prazdny->TemplatePath(), QString());

    const TReportPrintSettings settings = vypis->ReadPrintSettings();
    EXPECT_EQ(settings.Printer, QStringLiteral("Laser"));
    EXPECT_EQ(settings.Kopii, 3);
    EXPECT_EQ(settings.RozsahTisku, 1);
    // The definition names taNeni as the source of marked records; a name that matches no table
    // leaves the pointer null, so users of these settings must check it.
    EXPECT_EQ(settings.Table, nullptr);
    // With the keys absent, the settings fall back to the program's own printer, one copy and
    // range 4.
    const TReportPrintSettings defaults = prazdny->ReadPrintSettings();
    EXPECT_EQ(defaults.Printer, FormsHost().Settings().PrinterName());
    EXPECT_EQ(defaults.Kopii, 1);
    EXPECT_EQ(defaults.RozsahTisku, 4);

    // The stand-alone definition has no file.
    ASSERT_TRUE(StandAloneReport());
    EXPECT_EQ(StandAloneReport()->FileName(), QString());
    EXPECT_EQ(StandAloneReport()->ReportType(), -1);
}

} // namespace
