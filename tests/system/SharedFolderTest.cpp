/*
 * Runs the check of a candidate shared folder against real folders under a temporary root and
 * looks at its result, the filled flag, the message box and the files on disk. Answers are queued
 * in m_boxes before the call that asks, in the order the boxes come up, and the texts shown are
 * read back afterwards. SetUp makes the source tables that a filled folder gets its copies from.
 * The last test turns to the folders of single runs and shows which of them a clean-up may take
 * away.
 */
#include "system/FolderLayout.h"

#include "SystemAppFixture.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "system/CreateTables.h"
#include "system/TableDefinitions.h"
#include "system/TblInfo.h"
#include "tests/support/OtherProcessLock.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

namespace {

// An installation whose own shared tables (root/DATAPRG/GDATA/S) are made and stamped, with a
// stale lock file among them; the candidate shared folders lie beside it.
class SharedFolderTest : public SystemAppTest {
protected:
    void SetUp() override {
        SystemAppTest::SetUp();
        const QString tables = Root(QStringLiteral("DATAPRG/GDATA/S"));
        QDir().mkpath(tables);
        CreateGSTables(tables);
        Param().StampDataCreated(false);
        // Nobody holds this lock file, and it lies among the source tables so that the first test
        // can show it is left out of the copy.
        Write(QStringLiteral("DATAPRG/GDATA/S/PDOXUSRS.LCK"), "stale");
    }
    // Sorted by name, so two listings can be compared directly; a folder that does not exist gives
    // an empty list.
    QStringList files(const QString &relative) const {
        return QDir(Root(relative)).entryList(QDir::Files, QDir::Name);
    }
    QString lastBox() const { return m_boxes.texts().isEmpty() ? QString() : m_boxes.texts().back(); }
};

TEST_F(SharedFolderTest, MissingFolderIsMadeAndFilledWhenTheUserAgrees) {
    const QString folder = Root(QStringLiteral("nova"));
    // Starts as true, so the false expected below proves that the check sets the flag on a refusal
    // too.
    bool filled = true;
    m_boxes.push(IDNO);
    EXPECT_FALSE(Param().CheckSharedFolder(folder, filled));
    EXPECT_FALSE(filled);
    EXPECT_EQ(lastBox(), QStringLiteral("Složka %1 neexistuje.\nChcete složku vytvořit?").arg(folder));
    EXPECT_FALSE(QFileInfo::exists(folder));

    m_boxes.push(IDYES);
    EXPECT_TRUE(Param().CheckSharedFolder(folder, filled));
    EXPECT_TRUE(filled);
    const QStringList copied = files(QStringLiteral("nova/DataPrg/GDATA/S"));
    EXPECT_TRUE(copied.contains(QStringLiteral("GVERSION.DB")));
    for (const QString &name : copied)
        EXPECT_FALSE(name.startsWith(QStringLiteral("GUSR")) || name.startsWith(QStringLiteral("GFIRM")) ||
                     name.endsWith(QStringLiteral(".LCK")))
            << qPrintable(name);
    // The filled folder now serves without a question.
    EXPECT_TRUE(Param().CheckSharedFolder(folder, filled));
    // The call before left true here, so false shows that the flag tells about this call and not
    // about the folder's past.
    EXPECT_FALSE(filled);
}

TEST_F(SharedFolderTest, FillingAnExistingFolderKeepsWhatItHas) {
    // These four bytes are no table; a copy over them would show at once. With no GVERSION.DB
    // beside it the folder still counts as one without data.
    Write(QStringLiteral("prazdna/DataPrg/GDATA/S/GZWP.DB"), "moje");
    const QString folder = Root(QStringLiteral("prazdna"));
    bool filled = false;
    m_boxes.push(IDYES);
    EXPECT_TRUE(Param().CheckSharedFolder(folder, filled));
    EXPECT_TRUE(filled);
    EXPECT_EQ(lastBox(),
              QStringLiteral("Složka %1 neobsahuje data programu.\nChcete naplnit složku daty programu?")
                  .arg(folder));
    EXPECT_EQ(Bytes(QStringLiteral("prazdna/DataPrg/GDATA/S/GZWP.DB")), QByteArray("moje"));
    EXPECT_TRUE(files(QStringLiteral("prazdna/DataPrg/GDATA/S")).contains(QStringLiteral("GVERSION.DB")));
}

TEST_F(SharedFolderTest, DataOfAnotherVersionAreRefused) {
    const QString tables = Root(QStringLiteral("stara/DATAPRG/GDATA/S"));
    QDir().mkpath(tables);
    // Makes an empty version table; the record with 3.1 is added below. The major number equals
    // the program's 3.2, so a difference in the minor number alone must lead to the refusal.
    TblInfoOf(*FindTableDefinition(QStringLiteral("GVERSION.DB")))->MakeTable(tables);
    {
        TTable version;
        version.SetTableName(tables + QStringLiteral("/GVERSION.DB"));
        version.Open();
        version.Append();
        version.FieldByName(QStringLiteral("VersionMajor"))->SetAsInteger(3);
        version.FieldByName(QStringLiteral("VersionMinor"))->SetAsInteger(1);
        version.Post();
    }
    const QStringList before = files(QStringLiteral("stara/DATAPRG/GDATA/S"));
    bool filled = true;
    m_boxes.push(IDOK);
    EXPECT_FALSE(Param().CheckSharedFolder(Root(QStringLiteral("stara")), filled));
    EXPECT_FALSE(filled);
    EXPECT_EQ(lastBox(),
              QStringLiteral("Složka %1 již obsahuje data\npro verzi programu 3.1,\nale vaše verze programu "
                             "je 3.2.\n\nVyberte prosím jinou složku pro sdílená dat programu.")
                  .arg(Root(QStringLiteral("stara"))));
    EXPECT_EQ(m_boxes.shown().back().flags & mb::ICONMASK, mb::ICONERROR);
    EXPECT_EQ(files(QStringLiteral("stara/DATAPRG/GDATA/S")), before);
}

TEST_F(SharedFolderTest, FailureIsReportedAndNothingIsTouched) {
    // A plain file stands where the parent folder would have to be, so soubor/sdilena cannot be
    // created.
    Write(QStringLiteral("soubor"), "neni slozka");
    bool filled = true;
    m_boxes.push(IDYES); // make it
    m_boxes.push(IDOK);  // the error
    EXPECT_FALSE(Param().CheckSharedFolder(Root(QStringLiteral("soubor/sdilena")), filled));
    EXPECT_FALSE(filled);
    EXPECT_TRUE(lastBox().startsWith(QStringLiteral("Nelze vytvořit adresář"))) << qPrintable(lastBox());
    EXPECT_EQ(Bytes(QStringLiteral("soubor")), QByteArray("neni slozka"));
}

TEST_F(SharedFolderTest, OnlyThisRunsAndStaleRunFoldersAreRemoved) {
    // Run 100 is this one, 200 is locked by another process, 300 has a lock file nobody holds and
    // 400 has none. Runs 100 and 300 go; 200 and 400 stay, as a missing lock file is no proof of a
    // crash.
    for (const char *run : {"100", "200", "300", "400"}) {
        Write(QStringLiteral("DATAPRG/WORK/Pri%1/PARADOX.NET").arg(QLatin1String(run)), "x");
        Write(QStringLiteral("DATAPRG/WORK/Wrk%1/Sestavy.ini").arg(QLatin1String(run)), "x");
    }
    Write(QStringLiteral("DATAPRG/WORK/Pri300/PARADOX.LCK"), "left by a crashed run");
    const OtherProcessLock other(Root(QStringLiteral("DATAPRG/WORK/Pri200/PARADOX.LCK")));
    ASSERT_TRUE(other.Held());

    Param().SetConnectTick(100);
    Param().RemovePrivateDirs();
    RemoveStaleRunFolders();
    EXPECT_EQ(
        QDir(Root(QStringLiteral("DATAPRG/WORK"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
        (QStringList{QStringLiteral("Pri200"), QStringLiteral("Pri400"), QStringLiteral("Wrk200"),
                     QStringLiteral("Wrk400")}));
}

} // namespace
