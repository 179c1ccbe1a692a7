/*
 * Runs the file and folder helpers on real files below the fixture's folder: search by mask,
 * copying and deleting trees, facts about files and folders, text files and copying between INI
 * files. A test typically builds a tree, calls a helper, then checks both the return value and
 * what is left on disk, since a right count alone would not show a damaged or stray file. Many
 * paths are passed in another letter case than on disk, because the helpers have to find the
 * existing spelling on a file system that tells cases apart.
 */
#include "lib/FileUtils.h"
#include "FileTestFolder.h"
#include "lib/IniFiles.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Exceptions.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

namespace {

class FileUtilsTest : public FileTestFolder {
protected:
    // src/ a.txt(3) .hidden(5) link -> ../outside  sub/ b.DB(10) filelink -> ../../outside/keep.txt
    //      sub/deep/ c.db(7)                        outside/ keep.txt
    void MakeTree() const {
        // The lengths matter: the byte total of the tree copy and the size checks are worked out
        // from them, so a changed text here changes expected numbers elsewhere.
        MakeFile("src/a.txt", "abc");
        MakeFile("src/.hidden", "12345");
        MakeFile("src/sub/b.DB", "0123456789");
        MakeFile("src/sub/deep/c.db", "1234567");
        MakeFile("outside/keep.txt", "keep");
        // A relative link target is resolved from the folder that holds the link, so the link in
        // src needs one step up and the one in src/sub needs two. A failed ASSERT leaves only this
        // method; the calling test goes on.
        ASSERT_TRUE(QFile::link("../outside", Path("src/link")));
        ASSERT_TRUE(QFile::link("../../outside/keep.txt", Path("src/sub/filelink")));
    }

    QStringList Relative(const QStringList &paths) const {
        // Cuts off the fixture's folder, which differs from run to run, so that results can be
        // compared with literal lists. The order is kept and therefore tested too.
        QStringList result;
        for (const QString &p : paths)
            result << QDir(m_dir.path()).relativeFilePath(p);
        return result;
    }
};

} // namespace

TEST_F(FileUtilsTest, FindFilesByMask) {
    MakeTree();
    QStringList list;
    // The mask ignores letter case as well: "*.db" has to find b.DB. The result is the number of
    // paths put in the list.
    EXPECT_EQ(FindFilesByMask(Path("SRC"), "*.db", true, list), 2);
    EXPECT_EQ(Relative(list), QStringList({"src/sub/b.DB", "src/sub/deep/c.db"}));

    list.clear(); // without recursion a matching folder is listed like a file; links are not entered
    // "*.*" also matches names without a dot, such as link and sub, while .hidden is left out.
    EXPECT_EQ(FindFilesByMask(Path("src"), "*.*", false, list), 3);
    EXPECT_EQ(Relative(list), QStringList({"src/a.txt", "src/link", "src/sub"}));

    list.clear();
    // Five fits a.txt, link, b.DB, filelink and c.db: with recursion sub and deep are entered
    // instead of listed. A missing folder gives -1, which keeps it apart from a folder without
    // matches.
    EXPECT_EQ(FindFilesByMask(Path("src"), "*", true, list), 5);
    EXPECT_EQ(FindFilesByMask(Path("missing"), "*", true, list), -1);

    QStringList dirs;
    // A link to a folder counts as a subfolder, but filelink does not, because it leads to a file.
    ListSubdirs(Path("src"), dirs, true);
    EXPECT_EQ(Relative(dirs), QStringList({"src/link", "src/sub", "src/sub/deep"}));
}

TEST_F(FileUtilsTest, CopyDirTreeCopiesFilesAndLinksNotWhatLinksPointTo) {
    MakeTree();
    {
        // The file has to be open for its time to be set, and the block closes it before the copy
        // starts. A date long past cannot be mistaken for the time of a fresh copy.
        QFile f(Path("src/sub/deep/c.db"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime(QDate(2002, 3, 5), QTime(9, 5, 3)), QFileDevice::FileModificationTime);
    }
    MakeFile("dst/SUB/B.db", "old contents that are longer"); // overwritten in its own spelling

    // The result is the number of bytes copied, 3 + 10 + 7 = 20. The 5 bytes of .hidden are
    // missing because it is not copied, and links add nothing.
    EXPECT_EQ(CopyDirTree(Path("src"), Path("dst")), 3 + 10 + 7);
    EXPECT_EQ(Bytes("dst/a.txt"), "abc");
    EXPECT_EQ(Bytes("dst/SUB/B.db"), "0123456789");
    // Copying into the existing dst/SUB must not create a second folder beside it that differs
    // only in case.
    EXPECT_FALSE(QFileInfo::exists(Path("dst/sub")));
    EXPECT_TRUE(SameFileContents(Path("src/sub/deep/c.db"), Path("dst/SUB/deep/c.db")));
    EXPECT_EQ(QFileInfo(Path("dst/SUB/deep/c.db")).lastModified(),
              QDateTime(QDate(2002, 3, 5), QTime(9, 5, 3)));
    EXPECT_FALSE(QFileInfo::exists(Path("dst/.hidden")));
    EXPECT_TRUE(QFileInfo(Path("dst/link")).isSymLink());
    // The link is copied with its relative target. As dst and src lie side by side, "../outside"
    // still leads to the same folder.
    EXPECT_EQ(QFileInfo(Path("dst/link")).symLinkTarget(), Path("outside"));
    EXPECT_TRUE(QFileInfo(Path("dst/SUB/filelink")).isSymLink());
}

TEST_F(FileUtilsTest, CopyDirTreeRefusals) {
    MakeTree();
    // A copy into the source's own subtree would keep finding its own output. The refusal has to
    // come before the target folder is made, as the next check shows.
    EXPECT_EQ(CopyDirTree(Path("src"), Path("src/sub/copy")), -1);
    EXPECT_FALSE(QFileInfo::exists(Path("src/sub/copy")));
    // Another letter case and a trailing slash still name the source itself.
    EXPECT_EQ(CopyDirTree(Path("src"), Path("SRC/")), -1);
    EXPECT_EQ(CopyDirTree(Path("src/link"), Path("outside/x")), -1); // the same folder through a link
    EXPECT_EQ(CopyDirTree(Path("missing"), Path("dst")), -1);
    // Neither refusal nor a missing source may leave an empty target folder behind.
    EXPECT_FALSE(QFileInfo::exists(Path("dst")));
    EXPECT_THROW(CopyDirTree(Path("src"), ""), EInOutError);
}

TEST_F(FileUtilsTest, DeleteDirTreeStaysInsideTheTree) {
    MakeTree();
    // Without the write permission on deep, an ordinary user cannot remove c.db from it, so a
    // plain delete would stop halfway through the tree.
    QFile::setPermissions(Path("src/sub/deep"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The current folder belongs to the whole process; a deletion that moved it would upset later
    // relative paths.
    const QString cwd = QDir::currentPath();

    EXPECT_TRUE(DeleteDirTree(Path("SRC")));
    EXPECT_FALSE(QFileInfo::exists(Path("src")));
    EXPECT_EQ(QDir::currentPath(), cwd);
    // src/link and src/sub/filelink both lead to outside, so following either of them would have
    // cost this file.
    EXPECT_EQ(Bytes("outside/keep.txt"), "keep");

    // A link given as the folder goes itself; what it points to stays.
    ASSERT_TRUE(QFile::link(Path("outside"), Path("alias")));
    EXPECT_TRUE(DeleteDirTree(Path("alias")));
    // isSymLink looks at the link itself, whereas an existence test would follow it to its target.
    EXPECT_FALSE(QFileInfo(Path("alias")).isSymLink());
    EXPECT_EQ(Bytes("outside/keep.txt"), "keep");

    EXPECT_FALSE(DeleteDirTree(Path("missing")));
    EXPECT_FALSE(DeleteDirTree(""));
}

TEST_F(FileUtilsTest, FilesByMask) {
    MakeTree();
    // Deleting reports 0 both for no match and for a missing folder; copying from a missing folder
    // reports -1 instead.
    EXPECT_EQ(DeleteFilesByMask(Path("src"), "*.xyz"), 0);
    EXPECT_EQ(DeleteFilesByMask(Path("missing"), "*"), 0);
    // Neither flat nor flat/new exists yet: the copy creates the whole target path.
    EXPECT_EQ(CopyFilesByMask(Path("src/sub"), Path("flat/new"), "*.DB"), 1);
    EXPECT_EQ(Bytes("flat/new/b.DB"), "0123456789");
    EXPECT_EQ(CopyFilesByMask(Path("missing"), Path("flat"), "*"), -1);
    EXPECT_EQ(CopyFilesByMask(Path("src"), "", "*"), -1);

    EXPECT_EQ(DeleteFilesByMask(Path("src/sub"), "*.db"), 1);
    EXPECT_FALSE(QFileInfo::exists(Path("src/sub/b.DB")));
    EXPECT_TRUE(QFileInfo::exists(Path("src/sub/deep/c.db"))); // subfolders stay
    // The folder sub matches "*" too, but is neither deleted nor counted.
    EXPECT_EQ(DeleteFilesByMask(Path("src"), "*"), 2);         // a.txt and the link, not .hidden
    EXPECT_TRUE(QFileInfo::exists(Path("src/.hidden")));
    EXPECT_EQ(Bytes("outside/keep.txt"), "keep");
}

TEST_F(FileUtilsTest, FolderTests) {
    QDir().mkpath(Path("empty/a/b"));
    MakeFile("full/a/x.txt", "x");
    // Folders alone do not count as contents, however deep: empty/a/b holds no file. A missing
    // folder is empty as well, while x.txt one level down makes full not empty.
    EXPECT_TRUE(IsDirEmpty(Path("empty")));
    EXPECT_TRUE(IsDirEmpty(Path("missing")));
    EXPECT_FALSE(IsDirEmpty(Path("FULL")));
    EXPECT_TRUE(IsDirWritable(Path("empty")));
    // The test for writing must leave no trial file behind, not even a hidden one.
    EXPECT_EQ(QDir(Path("empty")).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_FALSE(IsDirWritable(Path("missing")));

    // Only c is new here. Taking the path literally would create a second tree EMPTY/A beside
    // empty/a.
    EXPECT_TRUE(ForceFolders(Path("EMPTY/A/c")));
    EXPECT_TRUE(QFileInfo(Path("empty/a/c")).isDir()); // the existing spelling is used
    EXPECT_THROW(ForceFolders(""), EInOutError);

    // The drive of a folder that does not exist yet is that of its nearest parent.
    EXPECT_GE(DiskFreeMB(Path("missing/deeper")), 0);
    EXPECT_FALSE(IsNetworkDrive(Path("missing")));
    // These two hold only if the fixture's folder lies on a fixed or network drive of the machine
    // that runs the tests.
    EXPECT_FALSE(IsRemovableDrive(m_dir.path()));
    EXPECT_TRUE(IsFixedOrNetworkDrive(m_dir.path()));
}

TEST_F(FileUtilsTest, FileFacts) {
    MakeFile("a.bin", "abcdef");
    MakeFile("same.bin", "abcdef");
    // Same length as a.bin with only the last byte different, so neither the size nor the first
    // bytes can decide. short.bin is the opposite case, a mere beginning of a.bin.
    MakeFile("other.bin", "abcdeX");
    MakeFile("short.bin", "abc");
    MakeFile("empty1", "");
    MakeFile("empty2", "");
    EXPECT_TRUE(SameFileContents(Path("a.bin"), Path("SAME.bin")));
    EXPECT_FALSE(SameFileContents(Path("a.bin"), Path("other.bin")));
    EXPECT_FALSE(SameFileContents(Path("a.bin"), Path("short.bin")));
    EXPECT_TRUE(SameFileContents(Path("empty1"), Path("empty2")));
    EXPECT_THROW(SameFileContents(Path("a.bin"), Path("missing")), EInOutError);

    EXPECT_EQ(FileSizeOf(Path("A.BIN")), 6);
    EXPECT_EQ(FileSizeOf(Path("missing")), -1);
    qint64 size = -1;
    TDateTime time(-1);
    EXPECT_FALSE(FileSizeAndTime(Path("missing"), size, time));
    EXPECT_TRUE(FileSizeAndTime(Path("a.bin"), size, time));
    EXPECT_EQ(size, 6);
    // TDateTime counts in days, so 1.0 / 24 allows one hour between making the file and this
    // check.
    EXPECT_NEAR(time.value(), TDateTime::now().value(), 1.0 / 24);
    EXPECT_EQ(FileDateTimeOf(Path("a.bin")).value(), time.value());
    EXPECT_THROW(FileDateTimeOf(Path("missing")), EInOutError);
    const TDateTime before = time;
    EXPECT_TRUE(FileSizeAndTime(m_dir.path(), size, time));
    EXPECT_EQ(size, 0);
    EXPECT_EQ(time.value(), before.value()); // a folder leaves the time alone
}

TEST_F(FileUtilsTest, TextFilesAreWindows1250) {
    const QString line = QStringLiteral("Účetní období 2024\r\n");
    SaveTextToFile(Path("protokol.txt"), line);
    AppendTextToFile(Path("PROTOKOL.TXT"), line);
    AppendTextToFile(Path("novy.txt"), line);
    EXPECT_EQ(Bytes("protokol.txt"), cp1250::encode(line + line));
    EXPECT_EQ(Bytes("novy.txt"), cp1250::encode(line));
    // The text cannot be encoded, and the old contents must survive, so the refusal has to come
    // before the file is cut.
    EXPECT_THROW(SaveTextToFile(Path("protokol.txt"), QStringLiteral("Жук")), EConvertError);
    EXPECT_EQ(Bytes("protokol.txt"), cp1250::encode(line + line));
    // Saving does not create missing folders.
    EXPECT_THROW(SaveTextToFile(Path("missing/x.txt"), line), EInOutError);
}

TEST_F(FileUtilsTest, CopyingBetweenIniFiles) {
    MakeFile("old.ini",
             "[Okno]\r\nLeft=1\r\nTop=2\r\n; comment\r\n[Tisk]\r\nLeft=5\r\nKopie=3\r\n[Jiny]\r\nTop=9\r\n");
    MakeFile("user.ini", "[Okno]\r\nWidth=7\r\n");
    const TExIniFile source(Path("old.ini"));
    {
        TExIniFile target(Path("user.ini"));
        // An entry reads source section; source key; target section; target key. Left-out target
        // parts keep the source's names: ";Top" puts Top=2 into Okno and Top=9 into Jiny.
        CopyIniByMap(source, target,
                     {"Okno;Left;Hlavni;Vlevo", // one value, renamed
                      "Tisk;;Tiskarna",         // a whole section into another
                      ";Top",                   // one key from every section
                      "Okno;Missing;X;Y",       // a missing value is skipped
                      ";;A;B",                  // nothing
                      "Tisk"});                 // the whole section under its name
        // Okno was there already; the others follow in the order in which the entries create them.
        // X is absent, as a skipped value must not leave an empty section.
        EXPECT_EQ(target.ReadSections(), QStringList({"Okno", "Hlavni", "Tiskarna", "Jiny", "Tisk"}));
        EXPECT_EQ(target.ReadSectionValues("Okno"), QStringList({"Width=7", "Top=2"}));
        EXPECT_EQ(target.ReadSectionValues("Hlavni"), QStringList({"Vlevo=1"}));
        EXPECT_EQ(target.ReadSectionValues("Tiskarna"), QStringList({"Left=5", "Kopie=3"}));
        EXPECT_EQ(target.ReadSectionValues("Jiny"), QStringList({"Top=9"}));
    }
    {
        // A comment line of the source is no key and must not erase the target's section.
        TExIniFile target(Path("merged.ini"));
        target.WriteString("Okno", "Width", "7");
        MergeIniFile(Path("OLD.INI"), target);
        // Merging adds behind what the target already has, so Width=7 stays and stays first.
        EXPECT_EQ(target.ReadSectionValues("Okno"), QStringList({"Width=7", "Left=1", "Top=2"}));
        EXPECT_EQ(target.ReadSections(), QStringList({"Okno", "Tisk", "Jiny"}));
    }
}
