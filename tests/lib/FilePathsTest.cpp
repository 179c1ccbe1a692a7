/*
 * Checks the routines that take apart, compare and make up file names and paths. The FileNames
 * tests work on plain strings, while the FilePathsTest ones create real entries in the fixture's
 * folder through MakeFile and Path and then look them up, often in another letter case. Cases sit
 * in tables whose input is streamed into the failure message, so a failing row can be recognised.
 * Rows are independent except in CreateNumberedDir, where each call leaves a folder that later
 * rows run into.
 */
#include "lib/FilePaths.h"
#include "FileTestFolder.h"
#include "lib/FileUtils.h"
#include "platform/core/Exceptions.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {

using FilePathsTest = FileTestFolder;

} // namespace

TEST(FileNames, TextRoutines) {
    EXPECT_EQ(AddBackslash(""), "");
    EXPECT_EQ(AddBackslash("/data"), "/data/");
    EXPECT_EQ(AddBackslash("/data/"), "/data/");
    EXPECT_TRUE(IsAbsolutePath("/data"));
    EXPECT_FALSE(IsAbsolutePath("data/x"));
    EXPECT_FALSE(IsAbsolutePath(""));

    EXPECT_EQ(CutFileExt("a.txt"), "a");
    // Only the last extension goes: "c.tar.gz" keeps ".tar", and the dot in the folder name is
    // left alone.
    EXPECT_EQ(CutFileExt("/x/a.b/c.tar.gz"), "/x/a.b/c.tar");
    EXPECT_EQ(CutFileExt("/home/u/.config/Varnel"), "/home/u/.config/Varnel"); // a dot in a folder name
    EXPECT_EQ(FileNameNoExt("/x/a.b/c.tar.gz"), "c.tar");
    EXPECT_EQ(FileNameNoExt("/x/a.b/GDATA"), "GDATA");

    // Twelve characters are dropped, not replaced; "%" is no bad character and stays.
    EXPECT_EQ(RemoveBadFileChars("a/b\\c:d*e?f\"g<h>i[j]k|l'm%n"), "abcdefghijklm%n");

    struct Valid {
        const char *name;
        bool valid;
    };
    // Whole paths fail because of their separators, and "." and ".." because they name folders,
    // while a leading dot alone is allowed.
    for (const Valid &c :
         {Valid{"", false}, Valid{"Firma 1.txt", true}, Valid{".skryty", true},
          Valid{"/data/Firma 1/a.txt", false}, Valid{"a/b", false}, Valid{".", false}, Valid{"..", false},
          Valid{"c:d", false}, Valid{"a\\b", false}, Valid{"a*b", false}, Valid{"a'b", false},
          Valid{"rok[1]", false}, Valid{"a|b", false}, Valid{"\"a\"", false}})
        EXPECT_EQ(IsValidFileName(QString::fromLatin1(c.name)), c.valid) << c.name;
}

TEST(FileNames, EscapingIsReversible) {
    struct Case {
        const char *plain;
        const char *escaped;
    };
    // Each bad character becomes "%" and one hexadecimal digit, its place in the second row's
    // list: "/" is 1, "]" is a, "'" is c. "%" itself is doubled, otherwise a name containing "%1"
    // would come back as "/".
    const Case cases[] = {
        {"a/b%c", "a%1b%%c"},
        {"/\\:*?\"<>[]|'", "%1%2%3%4%5%6%7%8%9%a%b%c"},
        {"Účetní jednotka 1", "Účetní jednotka 1"},
        {"", ""},
    };
    for (const Case &c : cases) {
        const QString plain = QString::fromUtf8(c.plain);
        EXPECT_EQ(EscapeFileNameChars(plain), QString::fromUtf8(c.escaped)) << c.plain;
        EXPECT_EQ(UnescapeFileNameChars(EscapeFileNameChars(plain)), plain) << c.plain;
    }
    EXPECT_EQ(UnescapeFileNameChars("%C%A"), "']"); // upper-case digits too
    // A "%" at the very end has no digit to go with it and is kept.
    EXPECT_EQ(UnescapeFileNameChars("abc%"), "abc%");
    EXPECT_EQ(UnescapeFileNameChars("a%zb%0c%dd%b"), "abcd|"); // "%" and a wrong digit drop both
}

TEST(FileNames, Masks) {
    struct Case {
        const char *name;
        const char *mask;
        bool matches;
    };
    // "*.*" also matches names without a dot, and "*." matches only those. A name starting with a
    // dot needs a mask that starts with one. For "abcab" against "*ab" the matcher must not settle
    // for the first "ab", since the mask has to reach the end of the name.
    const Case cases[] = {
        {"GFIRMY.DB", "*.db", true}, {"gfirmy.db", "*.DB", true},   {"GFIRMY.PX", "*.db", false},
        {"README", "*.*", true},     {"README", "*", true},         {"a.b.c", "*.c", true},
        {"LMSG.DB", "?MSG.*", true}, {"LLMSG.DB", "?MSG.*", false}, {"KNIHA", "K*.*", true},
        {"KNIHA", "*.", true},       {"KNIHA.DB", "*.", false},     {"QRP12.tmp", "QRP*.tmp", true},
        {".lock", "*", false},       {".lock", "*.*", false},       {".lock", ".*", true},
        {"abcab", "*ab", true},      {"abcac", "*ab", false},       {"", "*", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchesMask(QString::fromLatin1(c.name), QString::fromLatin1(c.mask)), c.matches)
            << c.name << " ~ " << c.mask;
}

TEST_F(FilePathsTest, ExpandLongPathFindsNamesInAnyCase) {
    MakeFile("Data/Sub/File.TXT");
    EXPECT_EQ(ExpandLongPath(Path("DATA/sub/file.txt")), Path("Data/Sub/File.TXT"));
    EXPECT_EQ(ExpandLongPath(Path("data/SUB/")), Path("Data/Sub/"));
    // The existing part takes its spelling from the disk; from the first missing name on, the text
    // stays as given.
    EXPECT_EQ(ExpandLongPath(Path("DATA/Missing/X.TXT")), Path("Data/Missing/X.TXT"));
    EXPECT_EQ(ExpandLongPath(Path("Data/Sub/File.TXT")), Path("Data/Sub/File.TXT"));
    EXPECT_TRUE(EntryExists(Path("data/sub/FILE.txt")));
    EXPECT_FALSE(EntryExists(Path("data/sub/other.txt")));
    EXPECT_TRUE(DirectoryExistsEx(Path("DATA/SUB")));
}

TEST_F(FilePathsTest, SameAndInside) {
    QDir().mkpath(Path("A/B"));
    // A2 begins with the same letter as A, so a comparison of bare text prefixes would wrongly put
    // A2/B inside A.
    QDir().mkpath(Path("A2/B"));
    ASSERT_TRUE(QFile::link(Path("A"), Path("alias")));

    struct Case {
        const char *a;
        const char *b;
        bool same;
        bool inside; // a strictly inside b
    };
    // Paths are compared after resolving "..", links, trailing slashes and letter case, and this
    // holds for names that do not exist, such as A/new. A folder is not inside itself, so no row
    // has both flags set.
    const Case cases[] = {
        {"A", "A/", true, false},           {"a", "A", true, false},
        {"A/B/..", "A", true, false},       {"alias", "A", true, false},
        {"A/new", "a/NEW/", true, false},   {"A", "A2", false, false},
        {"A/B", "A", false, true},          {"A", "A/B", false, false},
        {"A2/B", "A", false, false},        {"alias/B", "A", false, true},
        {"A/new/deeper", "a", false, true}, {"A/../A2/B", "A", false, false},
    };
    for (const Case &c : cases) {
        const QString a = Path(QString::fromLatin1(c.a));
        const QString b = Path(QString::fromLatin1(c.b));
        EXPECT_EQ(IsSamePath(a, b), c.same) << c.a << " = " << c.b;
        EXPECT_EQ(IsPathInside(a, b), c.inside) << c.a << " in " << c.b;
    }
    // An empty path equals no folder and contains nothing.
    EXPECT_FALSE(IsSamePath("", Path("A")));
    EXPECT_FALSE(IsPathInside(Path("A/B"), ""));
}

TEST_F(FilePathsTest, UniqueAndTemporaryNames) {
    MakeFile("a.txt");
    MakeFile("a (2).txt");
    MakeFile("DATA");
    // The number goes before the extension and starts at 2; "a (2).txt" exists, so 3 is the first
    // free one.
    EXPECT_EQ(UniqueFileName(Path("a.txt")), Path("a (3).txt"));
    EXPECT_EQ(UniqueFileName(Path("A.TXT")), Path("A (3).TXT")); // existing names count in any case
    EXPECT_EQ(UniqueFileName(Path("data")), Path("data (2)"));
    EXPECT_EQ(UniqueFileName(Path("b.txt")), Path("b.txt"));
    // "%1" and "%2" are ordinary text here; building the name with QString::arg in careless order
    // would replace them.
    EXPECT_EQ(UniqueFileName(Path("%1 %2.txt")), Path("%1 %2.txt"));

    // Only a free name is returned; the file itself is not created.
    const QString temp = TempFileNameIn(m_dir.path(), ".DB");
    EXPECT_TRUE(temp.startsWith(Path("_"))) << qPrintable(temp);
    EXPECT_TRUE(temp.endsWith(".DB"));
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_TRUE(TempDirectory().endsWith(u'/'));
}

TEST_F(FilePathsTest, CreateNumberedDir) {
    QDir().mkpath(Path("Firmy/_Dir0"));
    const QString parent = Path("Firmy");
    struct Case {
        const char *name;
        const char *created;
    };
    // The order of rows matters. The second loses "/", ":" and the trailing space. The third
    // clashes with it in all but case, so a number goes in front; "_Dir1NOVÁ FIRMA" is free
    // although "_Dir1" exists, because whole names are compared. The fourth is blank and finds
    // "_Dir1" taken by the first.
    const Case cases[] = {
        {"", "_Dir1"}, // "_Dir0" is taken; the name after the number is empty
        {"Nov/á: firma ", "Nová firma"},
        {"NOVÁ FIRMA", "_Dir1NOVÁ FIRMA"},
        {"  ", "_Dir2"},
    };
    for (const Case &c : cases) {
        const QString created = CreateNumberedDir(parent, QString::fromUtf8(c.name));
        EXPECT_EQ(created, parent + u'/' + QString::fromUtf8(c.created)) << c.name;
        EXPECT_TRUE(QFileInfo(created).isDir());
    }
    MakeFile("soubor");
    EXPECT_THROW(CreateNumberedDir(Path("soubor"), "x"), EInOutError); // a file where the parent should be
}
