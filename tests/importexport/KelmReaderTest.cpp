// The reader of the DOS-era data files: every field kind read back from its bytes, the opening
// of sound and damaged files, deleted records, memo texts with links, catalogs and the company
// lists of the Zorv line.

#include "tests/importexport/KelmFiles.h"

#include "importexport/KelmData.h"
#include "tests/support/ScriptedResponder.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace kelm;

TEST(KelmReader, ReadsEveryFieldKindOfAMetadataLayout) {
    QTemporaryDir dir;
    // The layout as the metadata rows give it.
    const TKelmFieldDef defs[] = {
        {TKelmFieldKind::Fixed, 0, "Zaporne", {}, 0, 9, 2, false},    // 5 bytes
        {TKelmFieldKind::Fixed, 5, "Kladne", {}, 0, 9, 2, false},     // 5 bytes
        {TKelmFieldKind::Real, 10, "Realne", {}, 0, 0, 0, false},     // 6 bytes
        {TKelmFieldKind::Text, 16, "Text", {}, 8, 0, 0, false},       // 8 bytes
        {TKelmFieldKind::Text, 24, "Heslo", {}, 6, 0, 0, true},       // 6 bytes, coded
        {TKelmFieldKind::Packed, 30, "Tri", {}, 0, 3, 0, false},      // 2 bytes
        {TKelmFieldKind::Packed, 32, "Ctyri", {}, 0, 4, 0, false},    // 2 bytes
        {TKelmFieldKind::Date, 34, "Po", "DD.MM.YY", 0, 0, 0, false}, // 6 bytes
        {TKelmFieldKind::Date, 40, "Pred", {}, 0, 0, 0, false},       // 6 bytes
        {TKelmFieldKind::Byte, 46, "Bajt", {}, 0, 0, 0, false},       // 1 byte
        {TKelmFieldKind::Memo, 47, "Pozn", {}, 0, 0, 0, false},       // 4 bytes
        {TKelmFieldKind::Memo, 51, "Tajna", {}, 0, 0, 0, true},       // 4 bytes, coded
        {TKelmFieldKind::Date, 55, "Prazdne", {}, 0, 0, 0, false},    // 6 bytes
    };
    // The positions are running sums of the lengths noted above, and the last date at 55 with its
    // 6 bytes gives 61. The header of the data file must state the same number.
    const int length = 61;
    // The memo file: "ABC" at 16 links to 256 (a link position has a low byte of 0), where
    // "DE" ends the 5 characters; the coded memo at 48 holds "xyz".
    QByteArray memo(260, '\x55');
    // A memo starts with a two-byte length that counts text characters only. At 16 it says 5:
    // three characters follow at 18, the four bytes of the link at 21 are not counted, and the
    // remaining two characters are read at 256. The filler 55 would show up in the text if the
    // reader went past an end.
    memo.replace(16, 2, LE(5, 2));
    memo.replace(18, 3, "ABC");
    memo.replace(21, 4, LE(256, 4)); // its first byte is the 0 mark
    memo.replace(256, 2, "DE");
    // The length of a coded memo is stored plainly; just its characters are coded.
    memo.replace(48, 2, LE(3, 2));
    memo.replace(50, 3, Text("xyz", 3, true));
    // Fixed numbers are signed, with the highest byte first and the decimals implied: FFFFFFFF9C
    // is -100, so -1.00, and 3039 is 12345, so 123.45. Packed 1230 holds three digits and a spare
    // half-byte, so it gives 123. In 1A00 the half-byte A is written as 10, which makes 1, 10, 0,
    // 0 into 11000. Text bytes are again in code page 852.
    const QByteArray record = QByteArray::fromHex("FFFFFFFF9C") + QByteArray::fromHex("0000003039") +
                              Real(-2.5) + Text("ABC", 8) + Text("k\xE6z", 6, true) +
                              QByteArray::fromHex("1230") + QByteArray::fromHex("1A00") + Datum(1.25) +
                              Real(693594 - 1.25) + char(7) + LE(16, 4) + LE(48, 4) + QByteArray(6, '\0');
    // Guards the test itself: if a helper produced a field of another length, the fields after it
    // would be shifted and the failures below would mislead.
    ASSERT_EQ(record.size(), length);
    Zapis(dir.filePath("TAB.001"), Soubor({record}, length));
    Zapis(dir.filePath("TAB.T01"), memo);

    // The false says that the table is not indexed, so the first byte of the record is data and
    // not a deletion mark.
    TKelmData table(dir.path(), false, QStringLiteral("TAB.001"));
    for (const TKelmFieldDef &def : defs)
        table.AddField(def);
    // The memo file's name is derived from the data file by putting T in place of the extension's
    // first character, and it is known before the table is opened.
    EXPECT_EQ(table.MemoFileName(), dir.filePath("TAB.T01"));
    table.SetActive(true);
    ASSERT_TRUE(table.Active()) << table.Chyba().toStdString();
    // Activating the table already stands on the first record; no First is needed before reading.
    ASSERT_FALSE(table.Eof());

    const struct {
        const char *field;
        double asFloat;
        const char *asString;
        bool notEmpty;
    } cases[] = {
        {"Zaporne", -1.0, "-1", true},
        {"kladne", 123.45, "123,45", true}, // names are found with the letter case ignored
        {"Realne", -2.5, "-2,5", true},
        {"Text", 0, "ABC", true},
        {"Heslo", 0, "kŠz", true}, // 0xE6 of code page 852 is the capital S with caron
        {"Tri", 123, "123", true},
        {"Ctyri", 11000, "11000", true}, // a half-byte above 9 gives two characters
        {"Po", 1.25, "31.12.1899 6:00:00", true},
        {"Pred", -2.75, "28.12.1899 18:00:00", true},
        {"Bajt", 7, "True", true},
        {"Pozn", 16, "ABCDE", true},
        {"Tajna", 48, "xyz", true},
        {"Prazdne", -693594, "", true}, // a stored 0: the converters take only positive dates
    };
    // Stored dates count days from a base where 693594 is 30.12.1899. The field Pred holds
    // 693592.75, which is day -2 at 18:00. The number is -2.75 and not -1.25, because in a
    // TDateTime the fraction is the time of day counted forward even before the zero day. A memo
    // field gives its position as its number and a text field gives 0.
    for (const auto &c : cases) {
        const TKelmField *field = table.Find(QString::fromUtf8(c.field));
        ASSERT_NE(field, nullptr) << c.field;
        EXPECT_DOUBLE_EQ(field->AsFloat(), c.asFloat) << c.field;
        // An empty expected text means that the text is not compared, so for Prazdne just the
        // number and the non-empty flag are checked.
        if (*c.asString) {
            EXPECT_EQ(field->AsString(), QString::fromUtf8(c.asString)) << c.field;
        }
        EXPECT_EQ(field->IsNotEmpty(), c.notEmpty) << c.field;
    }
    EXPECT_EQ(table.Find(QStringLiteral("Zaporne"))->AsInteger(), -1);
    // The whole number drops the time of day: 1.25 gives 1.
    EXPECT_EQ(table.Find(QStringLiteral("Po"))->AsInteger(), 1);
    EXPECT_EQ(table.Find(QStringLiteral("Text"))->AsTrimmedString(), QStringLiteral("ABC"));
    // An unknown name gives a null pointer and no exception, so callers must test the result
    // before using it.
    EXPECT_EQ(table.Find(QStringLiteral("Neni")), nullptr);
    table.Next();
    EXPECT_TRUE(table.Eof());
}

// Twenty packed digits are more than a whole number holds: the box, and 0.
TEST(KelmReader, APackedFieldBeyondAWholeNumberSaysSoAndReadsAsZero) {
    QTemporaryDir dir;
    // Each byte 99 holds two digits 9, so ten bytes give the twenty digits that the field is
    // declared with.
    Zapis(dir.filePath("N.000"), Soubor({QByteArray(10, '\x99')}, 10));
    TKelmData table(dir.path(), false, QStringLiteral("N.000"));
    const TKelmField *n = table.Add<TKelmFieldN>(QStringLiteral("N"), 0, 20);
    table.SetActive(true);
    ASSERT_TRUE(table.Active());
    // The text is put together digit by digit and has no such limit. The responder for boxes is
    // created after this line, so the one message it records comes from the conversion to a
    // number.
    EXPECT_EQ(n->AsString(), QString(20, u'9'));
    ScriptedResponder boxes{IDOK};
    EXPECT_EQ(n->AsFloat(), 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Chyba při převodu položky N na číslo.")});
}

TEST(KelmReader, RefusesAFixedFieldOfAnImpossibleLength) {
    TKelmData table(QString(), false, QStringLiteral("X.000"));
    // The pairs are digits before and after the decimal point. No digits at all and 19 digits are
    // refused. The sum alone doesn't decide: 2 and 16 fail with 18 digits, while 17 and 1 below
    // pass with the same 18 and take 8 bytes.
    for (const auto &[l1, l2] : {std::pair{0, 0}, {10, 9}, {2, 16}}) {
        try {
            // The length is checked when the field is added, so no data file is needed for the
            // exception.
            table.Add<TKelmFieldF>(QStringLiteral("F"), 0, l1, l2);
            ADD_FAILURE() << l1 << "+" << l2;
        } catch (const EKelmDataError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Vadná délka položky F"));
        }
    }
    EXPECT_EQ(table.Add<TKelmFieldF>(QStringLiteral("F"), 0, 17, 1)->DataLength(), 8);
}

TEST(KelmReader, OpensOnlySoundFilesAndSaysWhyNot) {
    QTemporaryDir dir;
    const QByteArray ten(10, 'x');
    // A file is a header of a four-byte count and a two-byte record length, followed by the
    // records, and its size must fit exactly. One record of 10 bytes makes 16 bytes; 17 or 15
    // count as damaged. A negative count of -3 is read as 3. The huge count asks for 2147483647
    // times 10 bytes, more than 32 bits hold, and must still end as damaged. The file with 12-byte
    // records is sound in itself and just doesn't match the layout of 10.
    const struct {
        const char *name;
        QByteArray bytes; // null: no file
        TKelmStav stav;
        int records;
    } cases[] = {
        {"empty", Soubor({}, 10), TKelmStav::Otevrena, 0},
        {"negative count", Soubor({ten, ten, ten}, 10, -3), TKelmStav::Otevrena, 3},
        {"one byte longer", Soubor({ten}, 10) + 'x', TKelmStav::Porusen, 0},
        {"short", QByteArray("\x01\x00\x00", 3), TKelmStav::Porusen, 0},
        {"truncated record", Soubor({ten}, 10).chopped(1), TKelmStav::Porusen, 0},
        {"huge count", LE(0x7FFFFFFF, 4) + LE(10, 2), TKelmStav::Porusen, 0},
        {"other layout", Soubor({QByteArray(12, 'x')}, 12), TKelmStav::JinaStruktura, 0},
        {"missing", QByteArray(), TKelmStav::Nenalezen, 0},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.name).replace(u' ', u'_') + QStringLiteral(".000");
        // A null array means that no file is written at all, which differs from a file with a
        // header and no records.
        if (!c.bytes.isNull())
            Zapis(dir.filePath(name), c.bytes);
        TKelmData table(dir.path(), false, name);
        table.Add<TKelmFieldA>(QStringLiteral("A"), 0, 10);
        // A file that can't be opened raises no exception here; the outcome is read from Active,
        // Stav and Chyba.
        table.SetActive(true);
        EXPECT_EQ(table.Active(), c.stav == TKelmStav::Otevrena) << c.name;
        EXPECT_EQ(table.Stav(), c.stav) << c.name;
        int visited = 0;
        // The loop also runs over tables that did not open. These must be at their end at once and
        // count no records, so a caller that forgets to ask Active does nothing instead of reading
        // garbage.
        for (table.First(); !table.Eof(); table.Next())
            ++visited;
        EXPECT_EQ(visited, c.records) << c.name;
        EXPECT_EQ(table.GetRecordCount(), c.records) << c.name;
        const QString file = dir.filePath(name);
        if (c.stav == TKelmStav::Porusen) {
            EXPECT_EQ(table.Chyba(), QStringLiteral("Datový soubor je porušen\n") + file) << c.name;
        }
        if (c.stav == TKelmStav::Nenalezen) {
            EXPECT_EQ(table.Chyba(), QStringLiteral("Soubor nenalezen\n") + file) << c.name;
        }
    }

    // A table with a memo field needs its memo file.
    Zapis(dir.filePath("M.000"), Soubor({LE(0, 4)}, 4));
    // The data file is sound and its single memo position is 0, so the missing memo file is the
    // sole reason for the refusal, and the message names that file.
    TKelmData memo(dir.path(), false, QStringLiteral("M.000"));
    memo.Add<TKelmFieldT>(QStringLiteral("Pozn"), 0);
    memo.SetActive(true);
    EXPECT_FALSE(memo.Active());
    EXPECT_EQ(memo.Chyba(), QStringLiteral("Soubor nenalezen\n") + dir.filePath("M.T00"));
    // An empty memo file is enough, as position 0 stands for no text and nothing is read from it.
    // The same object opens at the second attempt, so a failed opening leaves it usable.
    Zapis(dir.filePath("M.T00"), QByteArray());
    memo.SetActive(true);
    ASSERT_TRUE(memo.Active());
    EXPECT_EQ(memo.Find(QStringLiteral("Pozn"))->AsString(), QString()); // position 0: no text
    memo.SetActive(false);
    // After closing the table is at its end, although it stood on a record before.
    EXPECT_TRUE(memo.Eof());
}

TEST(KelmReader, SkipsDeletedRecordsOfAnIndexedTable) {
    QTemporaryDir dir;
    // The sizes are given explicitly because a literal that starts with a zero byte would
    // otherwise be taken as empty. The first byte of each record is the deletion mark: b is
    // deleted, a and c are not.
    Zapis(dir.filePath("I.000"),
          Soubor({QByteArray("\0a", 2), QByteArray("\1b", 2), QByteArray("\0c", 2)}, 2));
    for (const bool indexed : {true, false}) {
        TKelmData table(dir.path(), indexed, QStringLiteral("I.000"));
        // The mark is also declared as an ordinary field. The layout must cover both bytes of the
        // record, and in the table that isn't indexed the mark is plain data.
        table.Add<TKelmFieldB>(QStringLiteral("Znacka"), 0);
        const TKelmFieldA *text = table.Add<TKelmFieldA>(QStringLiteral("T"), 1, 1);
        table.SetActive(true);
        QStringList visited;
        for (table.First(); !table.Eof(); table.Next())
            visited << QStringLiteral("%1%2").arg(table.RecNo()).arg(text->AsString());
        // RecNo numbers the records that are visited, not their places in the file: with the
        // deleted b skipped, c is number 1, and without the index it is number 2.
        EXPECT_EQ(visited, indexed ? QStringList({"0a", "1c"}) : QStringList({"0a", "1b", "2c"}));
        // Past the last record there is no current one, which RecNo tells by -1.
        EXPECT_EQ(table.RecNo(), -1);
    }
}

TEST(KelmReader, RefusesADamagedMemoTextInCzech) {
    QTemporaryDir dir;
    // The memo is filled with zeros because the bytes at 0 have to form a link to 0. The text at
    // 16 leads there and would go round forever, as a link adds no characters to the length still
    // wanted.
    QByteArray memo(258, '\0');
    // After "ab" and "cd" just 4 of the 40 characters have been read when the file ends at 258.
    memo.replace(4, 2, LE(40, 2)); // 40 characters: "ab", a link to 256, "cd", and the file ends
    memo.replace(6, 2, "ab");
    memo.replace(8, 4, LE(256, 4));
    memo.replace(256, 2, "cd");
    memo.replace(16, 2, LE(3, 2)); // a link to 0, where a link to 0 follows, forever
    memo.replace(24, 2, LE(3, 2)); // a link beyond the file
    memo.replace(26, 4, LE(0x100000, 4));
    // The first three positions lie in the file and go wrong while being read; 500 is itself
    // beyond its 258 bytes. Each position becomes a record of its own, so one table tries them in
    // turn.
    const QList<quint32> positions{4, 16, 24, 500};
    QList<QByteArray> records;
    for (quint32 p : positions)
        records << LE(p, 4);
    Zapis(dir.filePath("P.000"), Soubor(records, 4));
    Zapis(dir.filePath("P.T00"), memo);
    TKelmData table(dir.path(), false, QStringLiteral("P.000"));
    const TKelmField *pozn = table.Add<TKelmFieldT>(QStringLiteral("Pozn"), 0);
    table.SetActive(true);
    // The opening does not check the memo positions; the damage shows when the text is asked for.
    ASSERT_TRUE(table.Active());
    for (table.First(); !table.Eof(); table.Next()) {
        try {
            (void)pozn->AsString();
            ADD_FAILURE() << "memo at " << pozn->AsInteger() << " was read";
        } catch (const EInOutError &e) {
            // The four kinds of damage give the same message with the name of the memo file, not
            // that of the data file.
            EXPECT_EQ(e.Message(), QStringLiteral("Chyba při čtení souboru ") + dir.filePath("P.T00"));
        }
    }
}

TEST(KelmReader, FindsCatalogEntriesAndTheirFolders) {
    QTemporaryDir dir;
    // The third value of an entry decides the folder: 01 leads to the first data folder, 12 to the
    // second, and 09 and 99 to DATAPRG of the installation. GPARX stands beside GPAR to show that
    // names are compared whole.
    Zapis(dir.filePath("S.CAT"),
          Soubor({Katalog("UCTO", "GROZVRH", "01", "C:\\VARNEL\\DATA\\GROZVRH.000"),
                  Katalog("PRG", "GPAR", "09", "GPAR.000"), Katalog("PRG", "GPARX", "99", "GPARX.000"),
                  Katalog("UCTO", "DAVPZ", "12", "DAVPZ.000")},
                 107));
    TVarnel5xCatalog catalog(dir.path(), 6);
    EXPECT_EQ(catalog.Verze(), 6);
    const struct {
        const char *name;
        bool found;
        const char *folder;
    } cases[] = {{"GROZVRH", true, "/d1"}, {"GPAR", true, "/prg/DATAPRG"}, {"GPARX", true, "/prg/DATAPRG"},
                 {"DAVPZ", true, "/d2"},   {"grozvrh", false, ""},         {"GROZ", false, ""}};
    for (const auto &c : cases) {
        // The comparison respects letter case and takes no beginnings of names: neither grozvrh
        // nor GROZ is found.
        EXPECT_EQ(catalog.FindByName(QLatin1String(c.name)), c.found) << c.name;
        if (c.found) {
            // The folder is that of the entry the catalog stands on, so it is asked for only after
            // a successful search.
            EXPECT_EQ(KelmCatalogDataDir(catalog, QStringLiteral("/prg"), QStringLiteral("/d1"),
                                         QStringLiteral("/d2")),
                      QLatin1String(c.folder))
                << c.name;
        }
    }
    // The last search of the loop failed, so the entry is looked up again before its file name is
    // read.
    ASSERT_TRUE(catalog.HasEntry(QStringLiteral("GROZVRH")));
    // The file comes back just as stored, with its drive and folder; choosing the real folder is
    // left to KelmCatalogDataDir.
    EXPECT_EQ(catalog.EntryFile(), QStringLiteral("C:\\VARNEL\\DATA\\GROZVRH.000"));
    EXPECT_EQ(catalog.AddressBookPath(), QString());

    Zapis(dir.filePath("zorv2001.cat"), Soubor({Katalog("ADR", "ADR01", "01", " C:\\ZORV\\ADR ")}, 107));
    TZorvCatalog zorv(dir.path(), 2001);
    // The spaces around the stored path are cut off.
    EXPECT_EQ(zorv.AddressBookPath(), QStringLiteral("C:\\ZORV\\ADR"));
    // The file name has a two-digit year for 1998 and 1999 and a four-digit one for 2002. The
    // years just outside, 1997 and 2003, have no catalog and give an empty name.
    for (const auto &[rok, soubor] : {std::pair{1998, "zorv98.cat"},
                                      {1999, "zorv99.cat"},
                                      {2002, "zorv2002.cat"},
                                      {1997, ""},
                                      {2003, ""}})
        EXPECT_EQ(TZorvCatalog::NazevSouboru(rok), QLatin1String(soubor)) << rok;
    // Without a file name the search simply fails and the catalog stays closed, so the caller
    // needs no check of the year beforehand.
    TZorvCatalog jiny(dir.path(), 2003);
    EXPECT_FALSE(jiny.FindByName(QStringLiteral("ADR01")));
    EXPECT_FALSE(jiny.Active());
}

TEST(KelmReader, ReadsTheCompanyListsOfTheZorvLine) {
    QTemporaryDir dir;
    // The record grows with the versions: 8 and 30 bytes of text make the 38 of the oldest list, a
    // date of 6 and a packed number of 2 make 46, and one more byte makes 47. Cutting or extending
    // the same bytes gives the three files.
    const QByteArray zaznam2000 = Text("FIRMA1", 8) + Text("Pek\xA0rna", 30) + Datum(36526.5) + Packed("123");
    Zapis(dir.filePath("F98.DAT"), Soubor({zaznam2000.left(38)}, 38));
    Zapis(dir.filePath("F00.DAT"), Soubor({zaznam2000}, 46));
    Zapis(dir.filePath("F02.DAT"), Soubor({zaznam2000 + char(1)}, 47));

    // The classes bring their layouts with them, so no field is added here. Each must match the
    // record length in its file, otherwise the table would not open.
    TZorvFirmy f98(dir.path(), false, QStringLiteral("F98.DAT"));
    TZorv2001Firmy f01(dir.path(), false, QStringLiteral("F00.DAT"));
    TZorv2002Firmy f02(dir.path(), false, QStringLiteral("F02.DAT"));
    for (TKelmData *list :
         {static_cast<TKelmData *>(&f98), static_cast<TKelmData *>(&f01), static_cast<TKelmData *>(&f02)}) {
        list->SetActive(true);
        ASSERT_TRUE(list->Active()) << list->FileName().toStdString();
        EXPECT_EQ(list->Find(QStringLiteral("Dir"))->AsTrimmedString(), QStringLiteral("FIRMA1"));
        EXPECT_EQ(list->Find(QStringLiteral("Firma"))->AsTrimmedString(), QStringLiteral("Pekárna"));
    }
    // The stored 36526.5 is noon on the first day of 2000.
    EXPECT_EQ(f01.Datum().AsString(), QStringLiteral("1.1.2000 12:00:00"));
    EXPECT_EQ(f01.Cislo().AsString(), QStringLiteral("123"));
    EXPECT_EQ(f01.Find(QString()), nullptr); // the two are not reached by name
    // The mark Vyber belongs to the longest record, so the shorter list doesn't know the name; in
    // the longest one its byte 1 reads as True.
    EXPECT_EQ(f01.Find(QStringLiteral("Vyber")), nullptr);
    EXPECT_EQ(f02.Find(QStringLiteral("Vyber"))->AsString(), QStringLiteral("True"));
}

} // namespace
