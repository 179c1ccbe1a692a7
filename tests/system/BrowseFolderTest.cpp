/*
 * Runs the folder picker and the shortening of its status path without a user. An answer object
 * installs itself as the dialog handler, receives the file dialog that would otherwise wait for
 * input, and returns accepted or rejected. Each test makes the answer first, then runs the picker,
 * then checks the returned folder, the picker's fields and whatever was noted while the dialog was
 * open. The handler is one shared slot, so answers have to be destroyed in the reverse order of
 * their making.
 */
#include "system/BrowseFolder.h"
#include "platform/ui/DialogService.h"
#include "tests/support/WidgetApp.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace {

// Answers the folder dialog: notes where it opened, goes to `choose` and presses OK, or
// presses Cancel when `choose` is empty.
class FolderAnswer {
public:
    explicit FolderAnswer(QString choose, std::function<void(QFileDialog &)> also = {})
        : m_choose(std::move(choose)), m_also(std::move(also)) {
        // The lambda captures this, so the object must stay alive for as long as its handler is
        // installed.
        m_previous = DialogService::setHandler([this](QWidget &dialog) {
            auto &files = dynamic_cast<QFileDialog &>(dialog);
            opened = files.directory().absolutePath();
            title = files.windowTitle();
            // Runs before the choice is applied, so the callback sees the dialog as the picker set
            // it up.
            if (m_also)
                m_also(files);
            if (m_choose.isEmpty())
                return int(QDialog::Rejected);
            files.setDirectory(m_choose);
            return int(QDialog::Accepted);
        });
    }
    ~FolderAnswer() { DialogService::setHandler(std::move(m_previous)); }
    QString opened, title;

private:
    QString m_choose;
    std::function<void(QFileDialog &)> m_also;
    DialogService::Handler m_previous;
};

class BrowseFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(widgetApp());
        QDir(m_dir.path()).mkpath(QStringLiteral("start"));
        QDir(m_dir.path()).mkpath(QStringLiteral("chosen"));
    }
    QString Path(const QString &name) const { return m_dir.path() + u'/' + name; }
    QTemporaryDir m_dir;
};

TEST_F(BrowseFolderTest, StartsWithoutTheTrailingSlashAndReturnsTheChoice) {
    QString folder = Path(QStringLiteral("start/"));
    {
        FolderAnswer answer(Path(QStringLiteral("chosen")));
        EXPECT_TRUE(BrowseForFolder(QStringLiteral("Vyberte adresář"), folder, true));
        EXPECT_EQ(answer.opened, Path(QStringLiteral("start")));
        EXPECT_EQ(answer.title, QStringLiteral("Vyberte adresář"));
    }
    EXPECT_EQ(folder, QDir::toNativeSeparators(Path(QStringLiteral("chosen"))));

    // A cancelled run does not leave the variable alone: the path chosen in the first run is
    // emptied.
    FolderAnswer cancel{QString()};
    EXPECT_FALSE(BrowseForFolder(QStringLiteral("x"), folder, false));
    EXPECT_TRUE(folder.isEmpty());
}

TEST_F(BrowseFolderTest, TheRootKeepsItsSlash) {
    // Cutting the trailing slash off "/" would leave an empty path, so the root has to reach the
    // dialog whole.
    QString folder = QStringLiteral("/");
    FolderAnswer answer(QString{});
    BrowseForFolder(QString(), folder, true);
    EXPECT_EQ(answer.opened, QStringLiteral("/"));
}

TEST_F(BrowseFolderTest, CustomCheckBoxStateIsTakenAtOk) {
    TBrowseFolder browse;
    browse.Directory = Path(QStringLiteral("start"));
    browse.CustomButtonVisible = true;
    browse.CustomButtonType = btCheckBox;
    browse.SetCustomButtonCaption(QStringLiteral("Včetně podadresářů"));
    // A width of 0 is not kept: it reads back as 75, and the check box in the dialog is 75 wide as
    // well.
    browse.SetCustomButtonWidth(0);
    EXPECT_EQ(browse.CustomButtonWidth(), 75);
    browse.ShowPathInStatusArea = true;
    QString selected;
    browse.OnSelectionChanged = [&](TBrowseFolder *, QFileDialog *, const QString &path) { selected = path; };
    QString status;
    FolderAnswer answer(Path(QStringLiteral("chosen")), [&](QFileDialog &dialog) {
        auto *check = dialog.findChild<QCheckBox *>(QStringLiteral("customButton"));
        // ASSERT_TRUE leaves only this callback; the answer then still goes on and accepts the
        // dialog.
        ASSERT_TRUE(check);
        EXPECT_EQ(check->text(), QStringLiteral("Včetně podadresářů"));
        EXPECT_EQ(check->width(), 75);
        check->setChecked(true);
        // The user moves the selection (the file model fills in the background, so the test
        // sends what the view would).
        emit dialog.currentChanged(Path(QStringLiteral("chosen")));
        if (auto *label = dialog.findChild<QLabel *>(QStringLiteral("statusPath")))
            status = label->text();
    });
    EXPECT_TRUE(browse.Execute());
    EXPECT_TRUE(browse.CustomButtonChecked);
    EXPECT_EQ(selected, Path(QStringLiteral("chosen")));
    EXPECT_EQ(status, ShortenStatusPath(Path(QStringLiteral("chosen"))));
    EXPECT_EQ(browse.Directory, QDir::toNativeSeparators(Path(QStringLiteral("chosen"))));
    // The handle is valid only while the dialog is open; the push-button test compares it during
    // OnInitialized.
    EXPECT_EQ(browse.DialogHandle(), nullptr);
}

TEST_F(BrowseFolderTest, CustomPushButtonCallsItsHandler) {
    TBrowseFolder browse;
    browse.CustomButtonVisible = true;
    browse.SetCustomButtonCaption(QStringLiteral("Nový"));
    int clicks = 0;
    browse.OnCustomButtonClick = [&](TBrowseFolder *, QFileDialog *dialog) {
        EXPECT_TRUE(dialog);
        ++clicks;
    };
    bool initialized = false;
    browse.OnInitialized = [&](TBrowseFolder *b, QFileDialog *dialog) {
        initialized = b->DialogHandle() == dialog;
    };
    FolderAnswer answer(QString(), [&](QFileDialog &dialog) {
        auto *button = dialog.findChild<QAbstractButton *>(QStringLiteral("customButton"));
        ASSERT_TRUE(button);
        // The click comes before the button is disabled, because Qt ignores click() on a disabled
        // button. Disabling through the picker must reach the button already on screen.
        button->click();
        browse.SetCustomButtonEnabled(false);
        EXPECT_FALSE(button->isEnabled());
    });
    EXPECT_FALSE(browse.Execute());
    EXPECT_TRUE(initialized);
    EXPECT_EQ(clicks, 1);
}

// Whole leading folders give way to "...", and the last folder is never cut. The 46 characters of
// the a to r path shrink to 34 by dropping everything up to c; keeping c would make 36. The long
// single name still takes 42 with its prefix, and the path that starts with kratky stays at 44, as
// it has no leading slash and just one folder before the last.
TEST(ShortenStatusPathTest, KeepsTheEndsOfLongPaths) {
    struct Case {
        const char *path, *shown;
    } cases[] = {
        {"/home/jana/data", "/home/jana/data"},
        {"/home/jana/ucetnictvi/firmy/2024/prijate/faktury", "/.../firmy/2024/prijate/faktury"},
        {"/home/jana/velmi-dlouhy-nazev-adresare-nad-limit", "/.../velmi-dlouhy-nazev-adresare-nad-limit"},
        {"kratky/velmi-dlouhy-nazev-adresare-nad-limit", "kratky/velmi-dlouhy-nazev-adresare-nad-limit"},
        {"/home/jana/a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q/r", "/.../d/e/f/g/h/i/j/k/l/m/n/o/p/q/r"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShortenStatusPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.shown)) << c.path;
}

} // namespace
