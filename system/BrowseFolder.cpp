/*
 * Builds a folders-only QFileDialog, adds a status line and one extra button below its own rows
 * when asked, runs it modally and hands the choice back through Directory. Execute fills the
 * member pointers to the dialog and the added widgets before the run and clears them after it, so
 * the setters and SelectionChanged reach live widgets only in between. A change of the current
 * entry or folder goes through SelectionChanged, which sets the status line and the buttons before
 * it calls the user's handler. BrowseForFolder wraps one such run for callers that need just a
 * title and a start.
 */
#include "system/BrowseFolder.h"

#include "lib/FileUtils.h"
#include "platform/ui/DialogService.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

constexpr int kStatusPathLength = 35;
constexpr int kDefaultButtonWidth = 75;

// The user's standard folder that stands for a root of the tree; empty when there is none.
QString RootPath(TSHFolders root) {
    // A root without a case here gives an empty string, and Execute then leaves the start to
    // QFileDialog.
    switch (root) {
    case foDesktop:
    case foDesktopDirectory:
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case foPersonal:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case foPrograms:
    case foStartMenu:
        return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    case foFonts:
        return QStandardPaths::writableLocation(QStandardPaths::FontsLocation);
    case foTemplates:
        return QStandardPaths::writableLocation(QStandardPaths::TemplatesLocation);
    case foMyComputer:
        return QDir::rootPath();
    default:
        return QString();
    }
}

// The accept button: Open when the box has one, else Ok. Null when the dialog has no button box or
// the box has neither button, so the caller tests the result.
QPushButton *OkButton(QFileDialog *dialog) {
    auto *box = dialog->findChild<QDialogButtonBox *>();
    return box ? box->button(QDialogButtonBox::Open) ? box->button(QDialogButtonBox::Open)
                                                     : box->button(QDialogButtonBox::Ok)
               : nullptr;
}

} // namespace

QString ShortenStatusPath(const QString &path) {
    if (path.size() <= kStatusPathLength)
        return path;
    QStringList parts = path.split(u'/');
    // With two parts, as in "/name", the second part is the chosen folder itself, and "..." would
    // hide it.
    if (parts.size() < 3)
        return path;
    parts[1] = QStringLiteral("...");
    QString result = parts.join(u'/');
    // "/home/user/projects/accounting/data/2024" has 40 characters; with "..." for "home" it has
    // 39, and without "user" it is "/.../projects/accounting/data/2024" with 34. Stopping at three
    // parts keeps the last name, so a long last name can still exceed the limit.
    while (result.size() > kStatusPathLength && parts.size() > 3) {
        parts.removeAt(2);
        result = parts.join(u'/');
    }
    return result;
}

TBrowseFolder::TBrowseFolder(QObject *owner) : QObject(owner) {}

TBrowseFolder::~TBrowseFolder() = default;

void TBrowseFolder::SetCustomButtonEnabled(bool enabled) {
    // Kept also while no dialog is shown, because Execute applies it when it makes the button.
    m_customButtonEnabled = enabled;
    if (m_customButton)
        m_customButton->setEnabled(enabled);
}

void TBrowseFolder::SetCustomButtonCaption(const QString &caption) {
    m_customButtonCaption = caption;
    if (m_customButton)
        m_customButton->setText(caption);
}

void TBrowseFolder::SetCustomButtonWidth(int width) {
    // A button already shown keeps its size; Execute reads the width when it makes the next one.
    m_customButtonWidth = width <= 0 ? kDefaultButtonWidth : width;
}

void TBrowseFolder::SelectionChanged(const QString &path) {
    m_selected = path;
    if (ShowPathInStatusArea && m_status)
        m_status->setText(ShortenStatusPath(QDir::toNativeSeparators(path)));
    const bool isFolder = DirectoryExistsEx(path);
    if (QPushButton *ok = OkButton(m_dialog))
        ok->setEnabled(isFolder);
    // Changes the widget only: m_customButtonEnabled keeps the value last set by the caller, and
    // the next Execute starts from that.
    if (SyncCustomButton && m_customButton)
        m_customButton->setEnabled(isFolder);
    // Called last, so the handler finds the buttons already set for this path and may override
    // them.
    if (OnSelectionChanged)
        OnSelectionChanged(this, m_dialog, path);
}

bool TBrowseFolder::Execute() {
    QWidget *owner = OwnerWindow;
    if (!owner)
        owner = qobject_cast<QWidget *>(parent());
    if (!owner)
        owner = QApplication::activeWindow();

    // A local object: the dialog and the widgets parented to it go when Execute returns. The
    // members are QPointers, so they also turn null when an exception leaves early.
    QFileDialog dialog(owner, Title);
    dialog.setFileMode(QFileDialog::Directory);
    // The dialog of our own kind carries the custom button and the status line, and tests drive it.
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    m_dialog = &dialog;
    m_selected.clear();

    const QString root = RootFolder == foDesktopExpanded ? QString() : RootPath(RootFolder);
    // An existing Directory wins over the root.
    if (DirectoryExistsEx(Directory))
        dialog.setDirectory(Directory);
    else if (!root.isEmpty())
        dialog.setDirectory(root);

    // Centred over the window in front, a quarter of its height below its top.
    if (QWidget *front = QApplication::activeWindow()) {
        const QRect f = front->frameGeometry();
        // A front window at (100, 80) of 1000 x 800 and a dialog 600 wide give x = 100 + 400 / 2 =
        // 300 and y = 80 + 200 = 280.
        dialog.move(f.x() + (f.width() - dialog.width()) / 2, f.y() + f.height() / 4);
    }

    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    // Read before anything is added, so both additions land below the existing rows. Without a
    // grid layout the dialog is shown plain, with neither status line nor button.
    const int extraRow = grid ? grid->rowCount() : 0;
    if (ShowPathInStatusArea && grid) {
        m_status = new QLabel(&dialog);
        m_status->setObjectName(QStringLiteral("statusPath"));
        grid->addWidget(m_status, extraRow, 0, 1, grid->columnCount());
    }
    if (CustomButtonVisible && grid) {
        QAbstractButton *button = nullptr;
        if (CustomButtonType == btCheckBox) {
            auto *check = new QCheckBox(m_customButtonCaption, &dialog);
            check->setChecked(CustomButtonChecked);
            button = check;
        } else {
            button = new QPushButton(m_customButtonCaption, &dialog);
        }
        button->setObjectName(QStringLiteral("customButton"));
        button->setFixedSize(m_customButtonWidth, 23);
        button->setEnabled(m_customButtonEnabled);
        grid->addWidget(button, extraRow + 1, 0, 1, grid->columnCount(), Qt::AlignLeft);
        m_customButton = button;
        // A check box gets no click handler; its state is read once the dialog is accepted.
        if (CustomButtonType == btPushButton)
            connect(button, &QAbstractButton::clicked, this, [this] {
                if (OnCustomButtonClick)
                    OnCustomButtonClick(this, m_dialog);
            });
    }
    // Connected before OnInitialized, so a selection made by that handler is reported too.
    connect(&dialog, &QFileDialog::currentChanged, this, &TBrowseFolder::SelectionChanged);
    connect(&dialog, &QFileDialog::directoryEntered, this, &TBrowseFolder::SelectionChanged);
    if (OnInitialized)
        OnInitialized(this, &dialog);

    const bool chosen = DialogService::exec(dialog) == QDialog::Accepted;
    if (chosen) {
        QString folder = dialog.selectedFiles().value(0);
        if (folder.isEmpty())
            folder = dialog.directory().absolutePath();
        Directory = QDir::toNativeSeparators(folder);
        // Read while the widget still exists, and only after acceptance: Cancel leaves
        // CustomButtonChecked as it was.
        if (CustomButtonType == btCheckBox && m_customButton)
            CustomButtonChecked = m_customButton->isChecked();
    }
    m_dialog = nullptr;
    m_customButton = nullptr;
    m_status = nullptr;
    return chosen;
}

bool BrowseForFolder(const QString &title, QString &folder, bool belowDomain, QWidget *form) {
    QString start = folder;
    if (start.size() > 1 && start.endsWith(u'/'))
        start.chop(1);
    TBrowseFolder browse;
    browse.Directory = start;
    browse.Flags = bfFileSysDirsOnly | bfStatusText | (belowDomain ? 0u : unsigned(bfDontGoBelowDomain));
    browse.RootFolder = foDesktopExpanded;
    browse.ShowPathInStatusArea = true;
    browse.Title = title;
    browse.OwnerWindow = form;
    // Emptied before the run, so neither Cancel nor an exception leaves the old folder looking
    // like a choice; start holds the copy the dialog opens on.
    folder.clear();
    const bool chosen = browse.Execute();
    if (chosen)
        folder = browse.Directory;
    if (form) {
        form->raise();
        form->activateWindow();
    }
    return chosen;
}
