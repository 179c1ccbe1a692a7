/*
 * Runs the program's settings dialog with three pages: shared data and sessions, working
 * environment, and appearance. ZobrazNastaveniProgramu creates the form, calls Fill to load the
 * pages and work out the user's right, and then shows it modally. The pages take effect at
 * different moments: a shared folder as soon as it is chosen, a colour at once, the background by
 * its own button, and the environment values in CloseQuery when the dialog ends with mrOk. While
 * m_filling is set, programmatic changes do not re-evaluate the environment's basic-settings box.
 * m_hasRight limits what can be edited, and the folder and picture histories supply the combo box
 * lists.
 */
#include "forms/FormNastPrg.h"

#include "forms/FormsHost.h"
#include "forms/Logging.h"
#include "forms/SelectColor.h"
#include "lib/AskValue.h"
#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Formatting.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/MessageService.h"
#include "system/AccessRights.h"
#include "system/BrowseFolder.h"
#include "system/FolderLayout.h"
#include "system/PrgParam.h"
#include "system/ProgramVariant.h"
#include "system/RightsCatalogue.h"
#include "system/Sessions.h"
#include "system/StartUp.h"
#include "system/SystemApp.h"
#include "system/Users.h"
#include "ui_FormNastPrg.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>

#include <algorithm>

namespace {

constexpr int kSessionRole = Qt::UserRole; // session ID of a session node
constexpr int kTopRole = Qt::UserRole + 1; // true for a station node
// Basic value of both edit time limits. ProstrediIsBasic compares with it and
// ckProstrediZakladniNastaveniClick writes it, so the two stay in step.
constexpr int kBasicTime = 60;
// The settings entity and its right "Změnit".

const QColor kBasicColors[5] = {QColor(0xF0, 0xF0, 0xF0), QColor(Qt::white), QColor(Qt::yellow),
                                QColor(Qt::blue), QColor(0x00, 0x00, 0x80)};
// Suffixes of the object names of the colour buttons (btColor...) and samples (shColor...). The
// order is shared with kBasicColors, CommonColors and SetCommonColor: index 1 is btColorGrid,
// shColorGrid, white and clRGrid. Reordering one means reordering all of them.
const char *const kColorRows[5] = {"Form", "Grid", "BaMR", "FoLK", "FoCalcFld"};

// Removes every ampersand, so a label's shortcut mark does not show up in a message; a doubled
// one, which stands for a literal ampersand, disappears as well.
QString WithoutAmpersand(const QString &caption) {
    return QString(caption).remove(u'&');
}

// Accepts whatever toInt can read after trimming: " 60 " and "-5" pass, while an empty text, "1,5"
// and a value beyond the range of int fail. Callers trim again before they convert.
bool IsNumber(const QString &text) {
    bool ok = false;
    text.trimmed().toInt(&ok);
    return ok;
}

// Reads the settings afresh on each call, in the index order of kColorRows.
std::array<QColor, 5> CommonColors() {
    const TUserSettings &s = FormsHost().Settings();
    return {s.clRForm(), s.clRGrid(), s.clRSel(), s.clRLkp(), s.clRCalc()};
}

// Writes one colour by its kColorRows index. Any index outside 0 to 3 lands in clRCalc, so callers
// have to keep to 0 to 4.
void SetCommonColor(int which, const QColor &color) {
    TUserSettings &s = FormsHost().Settings();
    switch (which) {
    case 0:
        s.SetclRForm(color);
        break;
    case 1:
        s.SetclRGrid(color);
        break;
    case 2:
        s.SetclRSel(color);
        break;
    case 3:
        s.SetclRLkp(color);
        break;
    default:
        s.SetclRCalc(color);
        break;
    }
}

} // namespace

// Asks the program parameters for the name on each call, so no path is stored here; without a
// system application the name is empty.
QString TProgramHist::IniFileName() const {
    return HasSystemApp() ? SystemApp().PrgParam().GetCfgFileName() : QString();
}

// Sets only the window flags and the object name. The widgets, menu and timer do not exist until
// SetupDesign has run.
TfmNastPrg::TfmNastPrg(QWidget *parent) : TfmAbs(parent), m_ui(std::make_unique<Ui::fmNastPrg>()) {
    setWindowFlags(windowFlags() | Qt::Dialog);
    setObjectName(QStringLiteral("fmNastPrg"));
}

// Defaulted here because the unique_ptr needs the complete Ui::fmNastPrg to delete it, and that
// type comes from the ui header included above.
TfmNastPrg::~TfmNastPrg() = default;

// Builds the widgets and wires them. The choice of signal matters: activated and clicked come only
// from the user, so filling the controls in code starts no action, while toggled and textChanged
// also fire on changes made in code and need the m_filling guard.
void TfmNastPrg::SetupDesign() {
    m_ui->setupUi(this);
    SetBaseCaption(windowTitle());
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize);
    m_ui->imRukaOn->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(icon));
    m_ui->imRukaOff->setPixmap(style()->standardIcon(QStyle::SP_DialogCancelButton).pixmap(icon));

    m_pmSession = new QMenu(this);
    m_pmSession->setObjectName(QStringLiteral("pmSession"));
    m_obnovit = m_pmSession->addAction(QStringLiteral("&Obnovit"), this, [this] { RefreshSessions(); });
    m_obnovit->setObjectName(QStringLiteral("miSessionObnovit"));
    m_smazat = m_pmSession->addAction(QStringLiteral("&Smazat"), this, [this] { miSessionSmazatClick(); });
    m_smazat->setObjectName(QStringLiteral("miSessionSmazat"));
    connect(m_ui->twSession, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Set just before the menu opens, because a refresh may have left the tree without a
        // current item since the last time.
        m_smazat->setEnabled(m_ui->twSession->currentItem() != nullptr);
        // For a scroll area the requested position is in viewport coordinates, so the viewport
        // does the mapping; the tree widget itself would be off by its frame and header.
        m_pmSession->popup(m_ui->twSession->viewport()->mapToGlobal(pos));
    });
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tiAutoRefreshSession"));
    // Milliseconds, so the session list is read again every 20 seconds. The timer is not started
    // here but at the end of Fill.
    m_timer->setInterval(20000);
    connect(m_timer, &QTimer::timeout, this, [this] { RefreshSessions(); });

    // Only a choice made by the user arrives here; the setCurrentIndex in FillSdileni does not
    // start a change of the shared folder.
    connect(m_ui->cbSdilene, &QComboBox::activated, this, [this] { ApplySharedFolder(); });
    connect(m_ui->btProchazetSdilene, &QPushButton::clicked, this, [this] { btProchazetSdileneClick(); });

    connect(m_ui->ckProstrediZakladniNastaveni, &QCheckBox::clicked, this,
            [this] { ckProstrediZakladniNastaveniClick(); });
    connect(m_ui->btProchazetZalDir, &QPushButton::clicked, this, [this] { btProchazetZalDirClick(); });
    // The limits can be edited only when the box is ticked and the user has the right.
    // SetProstredi repeats the same condition for the case where the box does not change.
    connect(m_ui->ckTimeEditAllowed, &QCheckBox::toggled, this, [this](bool on) {
        m_ui->edTimeToEdit->setEnabled(on && m_hasRight);
        m_ui->edTimeToAbort->setEnabled(on && m_hasRight);
    });
    // Every change of the environment page re-evaluates its basic-settings box.
    for (QCheckBox *box : m_ui->tsProstredi->findChildren<QCheckBox *>())
        if (box != m_ui->ckProstrediZakladniNastaveni)
            connect(box, &QCheckBox::toggled, this, [this] { UpdateProstrediBasic(); });
    for (QRadioButton *radio : {m_ui->rbImNew, m_ui->rbImOld})
        connect(radio, &QRadioButton::toggled, this, [this] { UpdateProstrediBasic(); });
    for (QLineEdit *edit : {m_ui->edIntervalProZalohy, m_ui->edTimeToEdit, m_ui->edTimeToAbort})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateProstrediBasic(); });
    connect(m_ui->cbDirProZalohy, &QComboBox::currentTextChanged, this, [this] { UpdateProstrediBasic(); });
    // A backup folder chosen from the list moves to its top.
    connect(m_ui->cbDirProZalohy, &QComboBox::activated, this, [this](int index) {
        // The text has to be taken before clear() empties the list the index points into, and it
        // is put back once the reordered history has been loaded.
        const QString dir = m_ui->cbDirProZalohy->itemText(index);
        m_histZalohy.SetValue(dir);
        m_ui->cbDirProZalohy->clear();
        m_ui->cbDirProZalohy->addItems(m_histZalohy.History());
        m_ui->cbDirProZalohy->setCurrentText(dir);
    });

    // The buttons are found by name, so renaming one in the form requires the same change in
    // kColorRows. The index is captured by value, as the loop variable is gone when the click
    // comes.
    for (int i = 0; i < 5; ++i)
        connect(findChild<QPushButton *>(QStringLiteral("btColor") + QString::fromLatin1(kColorRows[i])),
                &QPushButton::clicked, this, [this, i] { ChangeColor(i); });
    connect(m_ui->ckVzhledZakladniNastaveni, &QCheckBox::clicked, this,
            [this] { ckVzhledZakladniNastaveniClick(); });
    // A ticked box means that a picture is shown. Unticking with stretch selected remembers 3 and
    // sets mode 0; ticking again brings back 3. With nothing remembered yet the mode becomes 1,
    // tiled.
    connect(m_ui->ckBfEmpty, &QCheckBox::clicked, this, [this](bool on) {
        if (on) {
            SetBkgMode(m_rememberedMode ? m_rememberedMode : 1);
        } else {
            // The box is unticked already: the placement is the buttons'.
            m_rememberedMode = PictureMode();
            SetBkgMode(0);
        }
    });
    connect(m_ui->btProchazetBkgFaceFile, &QPushButton::clicked, this,
            [this] { btProchazetBkgFaceFileClick(); });
    connect(m_ui->btPouzitBkgFace, &QPushButton::clicked, this, [this] { btPouzitBkgFaceClick(); });
    // mrOk is the result on which CloseQuery checks and applies the environment page; any other
    // result closes without applying it.
    connect(m_ui->btClose, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
}

// The stored page is only kept in m_activePage here; Fill opens it when it is called with a
// negative page number.
void TfmNastPrg::LoadFromIni(TExIniFile &ini) {
    TfmAbs::LoadFromIni(ini);
    m_activePage = ini.ReadInteger(GetIniSection(), QStringLiteral("Active"), 0);
}

void TfmNastPrg::SaveToIni(TExIniFile &ini) {
    TfmAbs::SaveToIni(ini);
    ini.WriteInteger(GetIniSection(), QStringLiteral("Active"), m_ui->pcMain->currentIndex());
}

// The timer stops first so that no refresh starts during the teardown. A history that cannot be
// saved is logged, skips the saves after it and does not keep the base class from finishing.
void TfmNastPrg::FormDestroy() {
    if (m_timer)
        m_timer->stop();
    try {
        m_histNet.Save();
        m_histZalohy.Save();
        m_histBkg.Save();
    } catch (const std::exception &e) {
        qCWarning(lcForms) << "fmNastPrg: histories not saved:" << e.what();
    }
    TfmAbs::FormDestroy();
}

// Centres the dialog over its parent's top-level window. With the window at x 100 and 1000 wide, a
// 600 wide dialog gets 100 + (1000 - 600) / 2 = 300. Without a parent the family's default
// applies.
int TfmNastPrg::GetDefaultLeft() const {
    const QWidget *main = parentWidget() ? parentWidget()->window() : nullptr;
    return main ? main->x() + (main->width() - PlacementRect().width()) / 2 : TfmAbs::GetDefaultLeft();
}

int TfmNastPrg::GetDefaultTop() const {
    const QWidget *main = parentWidget() ? parentWidget()->window() : nullptr;
    return main ? main->y() + (main->height() - PlacementRect().height()) / 2 : TfmAbs::GetDefaultTop();
}

// Loads all three pages and opens one: 0 to 2 select a page, a negative number the one stored last
// time. The right is evaluated after the fills, so that DisableAllControls has the last word over
// controls they enabled.
void TfmNastPrg::Fill(int page) {
    WaitCursor wait;
    m_filling = true;
    FillSdileni();
    FillProstredi();
    FillVzhled();
    // The forms page is not built: its page and any other unknown one open the environment.
    int active = page < 0 ? m_activePage : page;
    if (active < 0 || active > 2)
        active = 1;
    m_ui->pcMain->setCurrentIndex(active);
    if (page == 1)
        m_ui->cbDirProZalohy->setFocus();
    else if (page == 2)
        m_ui->cbBkgFaceFile->setFocus();
    UpdateVzhled();
    // When the entity is not in the tree there is nothing to test against, and the right counts as
    // granted.
    const TAccessEntity *entity = EntityTree().FindById(EntitaNastaveniProgramu);
    m_hasRight = !entity || FormsHost().HasRight(*entity, RightZmenit);
    if (!m_hasRight)
        DisableAllControls();
    // Called again because it combines the administrator's state with m_hasRight, which has only
    // now been determined.
    AccessChanged();
    m_timer->start();
    m_filling = false;
}

// Disables the input controls one by one instead of the whole pages, so labels keep their normal
// look and the settings stay readable for a user without the right.
void TfmNastPrg::DisableAllControls() {
    for (QWidget *pageWidget : {m_ui->tsAdresare, m_ui->tsProstredi, m_ui->tsVzhled})
        for (QWidget *control : pageWidget->findChildren<QWidget *>())
            if (qobject_cast<QAbstractButton *>(control) || qobject_cast<QComboBox *>(control) ||
                qobject_cast<QLineEdit *>(control) || qobject_cast<QTreeWidget *>(control))
                control->setEnabled(false);
}

// The shared folder needs both an administrator and the right to change settings, while deleting
// sessions needs only an administrator. The guard covers a call that comes before SetupDesign has
// built the menu.
void TfmNastPrg::AccessChanged() {
    TfmAbs::AccessChanged();
    if (!m_smazat)
        return;
    const bool spravce = HasSystemApp() && SystemApp().BoUser().IsSpravce();
    m_smazat->setVisible(spravce);
    m_ui->cbSdilene->setEnabled(spravce && m_hasRight);
    m_ui->btProchazetSdilene->setEnabled(spravce && m_hasRight);
}

// ---- sharing -----------------------------------------------------------------------------------

void TfmNastPrg::FillSdileni() {
    // The folder in force is made the history's value before the list is loaded, so that findText
    // can select it. As ApplySharedFolder comes back here, the box returns to the real folder
    // after a failed change too.
    m_histNet.Load();
    const QString current = HasSystemApp() ? SystemApp().PrgParam().GetNetRootDir() : QString();
    m_histNet.SetValue(current);
    m_ui->cbSdilene->clear();
    m_ui->cbSdilene->addItems(m_histNet.History());
    m_ui->cbSdilene->setCurrentIndex(m_ui->cbSdilene->findText(current));
    RefreshSessions();
    UpdateSharingStatus();
}

// Sharing counts as available when the folder in force lies on a network drive; only that is
// tested, not whether other stations reach it. The note about the administrator shows when the
// current user has a password.
void TfmNastPrg::UpdateSharingStatus() {
    const bool network = HasSystemApp() && IsNetworkDrive(SystemApp().PrgParam().GetNetRootDir());
    m_ui->laStatusSdileni->setEnabled(network);
    m_ui->laStatusSdileni->setText(network ? QStringLiteral("sdílení dat je dostupné")
                                           : QStringLiteral("sdílení dat není dostupné"));
    m_ui->imRukaOn->setVisible(network);
    m_ui->imRukaOff->setVisible(!network);
    m_ui->laPouzeSpravce->setVisible(HasSystemApp() && SystemApp().BoUser().HasHeslo());
}

void TfmNastPrg::btProchazetSdileneClick() {
    QString folder = m_ui->cbSdilene->currentText();
    if (!BrowseForFolder(QStringLiteral("Vyberte umístění sdílených dat programu"), folder, true, this))
        return;
    // The data folder of the installation and everything below it is refused outright, whereas a
    // folder that is merely not on a network can still be confirmed.
    const QString dataPrg = GetDataPrgDir();
    if (IsSamePath(folder, dataPrg) || IsPathInside(folder, dataPrg)) {
        MsgError(QString(),
                 QStringLiteral(
                     "Sdílená data programu nemohou být umístěna ve složce\n%1,\nkterá již obsahuje obraz "
                     "sdílených dat.\n\nPro sdílená data programu vyberte prosím sdílenou složku\n"
                     "dostupnou i ostatním uživatelům v síti.")
                     .arg(dataPrg));
        return;
    }
    // The question is asked only for a folder off the network, and DEFBUTTON2 preselects No, so
    // pressing Enter does not accept it.
    if (!IsNetworkDrive(folder) &&
        MsgWarning(QString(),
                   QStringLiteral(
                       "Složka %1 není přístupná okolním počítačům v síti.\n\nPokud chcete data programu "
                       "sdílet, zadejte složku na síťovém disku (NFS, SMB),\npřipojenou na všech stanicích "
                       "stejnou cestou, např. /mnt/VarnelNet,\nnebo sdílenou složku počítače %2.\n\n"
                       "Sdílená data programu nyní nebudou přístupná ostatním uživatelům.\nOpravdu chcete "
                       "použít tuto složku pro sdílená data programu?")
                       .arg(folder, ComputerName()),
                   mb::YESNO | mb::DEFBUTTON2) != IDYES)
        return;
    m_histNet.SetValue(folder);
    m_ui->cbSdilene->clear();
    m_ui->cbSdilene->addItems(m_histNet.History());
    m_ui->cbSdilene->setCurrentIndex(m_ui->cbSdilene->findText(folder));
    // Selecting an item in code does not emit activated, so the change has to be started
    // explicitly.
    ApplySharedFolder();
}

// Returns true only when the program's data really moved to the folder chosen in the box. An empty
// choice, the folder already in force, or another window with an unsaved record ends it before
// anything is touched.
bool TfmNastPrg::ApplySharedFolder() {
    if (!HasSystemApp())
        return false;
    for (TfmAbs *form : FormsHost().OpenForms())
        if (form != this && form->IsEditing()) {
            MsgInfo(QString(),
                    QStringLiteral("Ve formuláři %1 je neuložený záznam.\nZáznam uložte nebo zrušte "
                                   "editaci. Potom můžete pokračovat.")
                        .arg(form->windowTitle()));
            return false;
        }
    const QString folder = m_ui->cbSdilene->currentText();
    TBoPrgParam &param = SystemApp().PrgParam();
    if (folder.isEmpty() || IsSamePath(folder, param.GetNetRootDir()))
        return false;
    // Keeps the periodic refresh from reading the sessions while processEvents runs or the folder
    // is being switched. RefreshSessions, reached through FillSdileni, starts the timer again.
    m_timer->stop();
    bool changed = false;
    {
        WaitCursor wait;
        m_ui->tsAdresare->setEnabled(false);
        // Lets the disabled page be painted before the change blocks the event loop; with the page
        // disabled, the events handled here cannot start a second change from it.
        QCoreApplication::processEvents();
        m_histNet.SetValue(folder);
        try {
            // An exception from saving the history skips ChangeSharedFolder, so the folder stays
            // as it was and the user is told that nothing changed.
            m_histNet.Save();
            changed = param.ChangeSharedFolder(folder);
        } catch (const std::exception &e) {
            qCWarning(lcForms) << "fmNastPrg: shared folder not changed:" << e.what();
            changed = false;
        }
        m_ui->tsAdresare->setEnabled(true);
        FillSdileni();
        AccessChanged();
    }
    if (changed)
        MsgInfo(QString(),
                QStringLiteral("Změna dat programu byla provedena.\nSeznam %1 byl aktualizován podle "
                               "nových dat programu.")
                    .arg(NazevUJMnozne(2)));
    else
        MsgWarning(QString(), QStringLiteral("Změna dat programu nebyla provedena."));
    if (changed)
        CheckBdeSettings(true);
    m_timer->start();
    return changed;
}

QTreeWidget *TfmNastPrg::twSession() const {
    return m_ui->twSession;
}

// Rebuilds the tree from the open sessions: remember the selection, read the rows, sort them,
// group them by station, then select again. The timer is paused meanwhile and restarts with a full
// interval.
void TfmNastPrg::RefreshSessions() {
    if (!HasSystemApp())
        return;
    const bool running = m_timer->isActive();
    m_timer->stop();
    QTreeWidget *tree = m_ui->twSession;
    // A station node carries no session ID, so it is remembered by its first session. With
    // sessions 12 and 15 under a selected station, selectedId is 12 and selectedTop is true, and
    // after the rebuild the parent of node 12 is selected. If session 12 has ended, nothing is
    // selected.
    qint32 selectedId = -1;
    bool selectedTop = false;
    if (QTreeWidgetItem *item = tree->currentItem()) {
        selectedTop = item->data(0, kTopRole).toBool();
        selectedId =
            (selectedTop && item->childCount() ? item->child(0) : item)->data(0, kSessionRole).toInt();
    }
    struct TRow {
        qint32 id;
        TSessionFields fields;
        QString user;
    };
    std::vector<TRow> rows;
    // A failed read is only logged, since this also runs from the timer, where a message would
    // keep coming back; the tree then shows the rows read so far.
    try {
        TBoSeznamSession &list = SystemApp().PrgParam().Sessions();
        list.FillOpen();
        for (int i = 0; i < list.Count(); ++i)
            if (auto *session = dynamic_cast<TBoSession *>(list.GetBo(i)))
                rows.push_back(
                    {list.GetID(i), session->Fields, TBoSeznamSession::GetSessionUserName(*session)});
    } catch (const std::exception &e) {
        qCWarning(lcForms) << "fmNastPrg: sessions not read:" << e.what();
    }
    // Orders by computer name and then by login time. The loop below opens a new station node
    // whenever the station ID differs from the previous row, so it relies on the sessions of a
    // station being adjacent.
    std::stable_sort(rows.begin(), rows.end(), [](const TRow &a, const TRow &b) {
        if (a.fields.MyPCName != b.fields.MyPCName)
            return a.fields.MyPCName < b.fields.MyPCName;
        return a.fields.CasPrihlaseni.value() < b.fields.CasPrihlaseni.value();
    });
    tree->clear();
    const QString ownStation = SystemApp().PrgParam().IdStanice();
    QTreeWidgetItem *top = nullptr;
    QString previousStation;
    QTreeWidgetItem *select = nullptr;
    const qint32 ownSession = SystemApp().PrgParam().GetSessionId();
    for (const TRow &row : rows) {
        if (!top || row.fields.IDStanice != previousStation) {
            top = new QTreeWidgetItem(tree, {row.fields.MyPCName});
            top->setData(0, kTopRole, true);
            top->setIcon(0, style()->standardIcon(QStyle::SP_ComputerIcon));
            if (row.fields.IDStanice == ownStation) {
                QFont bold = top->font(0);
                bold.setBold(true);
                top->setFont(0, bold);
            }
            previousStation = row.fields.IDStanice;
        }
        auto *node =
            new QTreeWidgetItem(top, {row.user + QStringLiteral(", ") +
                                      FormatDateTime(QStringLiteral("c"), row.fields.CasPrihlaseni)});
        node->setData(0, kSessionRole, row.id);
        node->setData(0, kTopRole, false);
        node->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
        // Without an earlier selection the program's own session is chosen.
        if (row.id == (selectedId >= 0 ? selectedId : ownSession))
            select = selectedTop ? top : node;
    }
    tree->expandAll();
    if (select)
        tree->setCurrentItem(select);
    // During Fill the timer is not yet running and m_filling is set, so starting it is left to
    // Fill; any other call leaves it running.
    if (running || !m_filling)
        m_timer->start();
}

// Checks for an administrator again instead of relying on the menu item being hidden. On a station
// node it deletes all sessions listed below it, on a session node just that one.
void TfmNastPrg::miSessionSmazatClick() {
    if (!HasSystemApp() || !SystemApp().BoUser().IsSpravce())
        return;
    QTreeWidgetItem *item = m_ui->twSession->currentItem();
    if (!item)
        return;
    std::vector<qint32> ids;
    if (item->data(0, kTopRole).toBool()) {
        for (int i = 0; i < item->childCount(); ++i)
            ids.push_back(item->child(i)->data(0, kSessionRole).toInt());
    } else {
        ids.push_back(item->data(0, kSessionRole).toInt());
    }
    for (qint32 id : ids)
        SystemApp().DbSession().DeleteId(id);
    // Clears the selection so that the refresh falls back to the program's own session instead of
    // looking for an ID that was just deleted.
    m_ui->twSession->setCurrentItem(nullptr);
    RefreshSessions();
}

// ---- environment -------------------------------------------------------------------------------

TfmNastPrg::TProstredi TfmNastPrg::ProstrediValues() const {
    // The numbers are taken as raw text, so even an invalid entry can be remembered and put back
    // unchanged; CheckProstredi judges them at closing.
    TProstredi v;
    v.dir = m_ui->cbDirProZalohy->currentText();
    v.interval = m_ui->edIntervalProZalohy->text();
    v.timeToEdit = m_ui->edTimeToEdit->text();
    v.timeToAbort = m_ui->edTimeToAbort->text();
    v.imNew = m_ui->rbImNew->isChecked();
    v.hints = m_ui->ckShowHint->isChecked();
    v.sep = m_ui->ckSepThousands->isChecked();
    v.protokol = m_ui->ckGenerovatProtokol->isChecked();
    v.modal = m_ui->ckModalPreview->isChecked();
    v.dupl = m_ui->ckAskToDuplicate->isChecked();
    v.zip = m_ui->ckZipEmail->isChecked();
    v.confDel = m_ui->ckConfirmDelete->isChecked();
    v.confPost = m_ui->ckConfirmPost->isChecked();
    v.timeLimits = m_ui->ckTimeEditAllowed->isChecked();
    return v;
}

void TfmNastPrg::SetProstredi(const TProstredi &v) {
    // The former value is restored at the end instead of false, so that a call from within Fill
    // does not lift the guard too early. Without the guard each setter below would re-evaluate a
    // half-filled page.
    const bool filling = m_filling;
    m_filling = true;
    m_ui->cbDirProZalohy->setCurrentText(v.dir);
    m_ui->edIntervalProZalohy->setText(v.interval);
    m_ui->edTimeToEdit->setText(v.timeToEdit);
    m_ui->edTimeToAbort->setText(v.timeToAbort);
    (v.imNew ? m_ui->rbImNew : m_ui->rbImOld)->setChecked(true);
    m_ui->ckShowHint->setChecked(v.hints);
    m_ui->ckSepThousands->setChecked(v.sep);
    m_ui->ckGenerovatProtokol->setChecked(v.protokol);
    m_ui->ckModalPreview->setChecked(v.modal);
    m_ui->ckAskToDuplicate->setChecked(v.dupl);
    m_ui->ckZipEmail->setChecked(v.zip);
    m_ui->ckConfirmDelete->setChecked(v.confDel);
    m_ui->ckConfirmPost->setChecked(v.confPost);
    m_ui->ckTimeEditAllowed->setChecked(v.timeLimits);
    // Set directly because toggled is not emitted when the box already had this value.
    m_ui->edTimeToEdit->setEnabled(v.timeLimits && m_hasRight);
    m_ui->edTimeToAbort->setEnabled(v.timeLimits && m_hasRight);
    m_filling = filling;
    UpdateProstrediBasic();
}

void TfmNastPrg::FillProstredi() {
    const TUserSettings &s = FormsHost().Settings();
    m_histZalohy.Load();
    // An empty history starts with the backup folder from the user's settings; after that the
    // folder shown comes from the history.
    if (m_histZalohy.History().isEmpty())
        m_histZalohy.SetValue(s.DirZaloh());
    m_ui->cbDirProZalohy->clear();
    m_ui->cbDirProZalohy->addItems(m_histZalohy.History());
    TProstredi v;
    v.dir = m_histZalohy.Value().toString();
    // The backup interval belongs to the program parameters, unlike the other values here, which
    // are the user's settings; without a system application it shows 0.
    v.interval = QString::number(HasSystemApp() ? SystemApp().PrgParam().IntervalProZalohy() : 0);
    v.timeToEdit = QString::number(s.TiToEd());
    v.timeToAbort = QString::number(s.TiToAb());
    v.imNew = s.InterfaceMode() == 1;
    v.hints = s.Hints();
    v.sep = s.SepThousand();
    v.protokol = s.GenerovatProtokol();
    v.modal = s.ModalPreview();
    v.dupl = s.AskDupl();
    v.zip = s.ZipEmail();
    v.confDel = s.ConfDel();
    v.confPost = s.ConfPost();
    v.timeLimits = s.TiEdEn();
    SetProstredi(v);
}

// Compares the page with the basic values that ckProstrediZakladniNastaveniClick writes, so a
// change to one needs the same change in the other. Numbers are compared by value: "060" equals
// 60, and a text that is no number is never basic.
bool TfmNastPrg::ProstrediIsBasic() const {
    const TProstredi v = ProstrediValues();
    auto is = [](const QString &text, int value) {
        return IsNumber(text) && text.trimmed().toInt() == value;
    };
    return IsSamePath(v.dir, DefaultDirZaloh()) && is(v.interval, 0) && v.imNew && v.hints && v.sep &&
           !v.protokol && !v.modal && v.dupl && v.zip && v.confDel && v.confPost && !v.timeLimits &&
           is(v.timeToEdit, kBasicTime) && is(v.timeToAbort, kBasicTime);
}

// Ticking the box in code emits toggled but not clicked, so this does not run the click handler
// and overwrite the page.
void TfmNastPrg::UpdateProstrediBasic() {
    if (m_filling)
        return;
    m_ui->ckProstrediZakladniNastaveni->setChecked(ProstrediIsBasic());
}

// The box has already changed when the click arrives. Ticking remembers the page and loads the
// basic values, unticking puts the remembered ones back: an interval of 7 becomes 0 and then 7
// again. If the restored values are themselves basic, SetProstredi ticks the box again.
void TfmNastPrg::ckProstrediZakladniNastaveniClick() {
    if (m_filling)
        return;
    if (m_ui->ckProstrediZakladniNastaveni->isChecked()) {
        m_rememberedProstredi = ProstrediValues();
        TProstredi basic;
        basic.dir = DefaultDirZaloh();
        basic.interval = QStringLiteral("0");
        basic.timeToEdit = basic.timeToAbort = QString::number(kBasicTime);
        basic.imNew = basic.hints = basic.sep = basic.dupl = basic.zip = basic.confDel = basic.confPost =
            true;
        basic.protokol = basic.modal = basic.timeLimits = false;
        SetProstredi(basic);
    } else {
        SetProstredi(m_rememberedProstredi);
    }
}

void TfmNastPrg::btProchazetZalDirClick() {
    QString folder = m_ui->cbDirProZalohy->currentText();
    if (!BrowseForFolder(QStringLiteral("Vyberte složku pro zálohy"), folder, true, this))
        return;
    // Changes only the history and the box; the setting itself is written by ApplyProstredi when
    // the dialog closes.
    m_histZalohy.SetValue(folder);
    m_ui->cbDirProZalohy->clear();
    m_ui->cbDirProZalohy->addItems(m_histZalohy.History());
    m_ui->cbDirProZalohy->setCurrentText(folder);
}

// Stops at the first field that is not a number and names it by its label. The two time limits are
// checked even while their box is unticked, because ApplyProstredi stores them regardless.
bool TfmNastPrg::CheckProstredi() {
    const std::pair<QLineEdit *, QLabel *> numbers[] = {
        {m_ui->edIntervalProZalohy, m_ui->laIntervalProZalohy},
        {m_ui->edTimeToEdit, m_ui->laTimeToEdit},
        {m_ui->edTimeToAbort, m_ui->laTimeToAbort},
    };
    for (const auto &[edit, label] : numbers)
        if (!IsNumber(edit->text())) {
            MsgError(QString(), QStringLiteral("%1 není číslo.").arg(WithoutAmpersand(label->text())));
            // The page has to be in front first, since a field on a hidden page cannot take the
            // focus.
            m_ui->pcMain->setCurrentWidget(m_ui->tsProstredi);
            edit->setFocus();
            edit->selectAll();
            return false;
        }
    return true;
}

// Expects CheckProstredi to have passed, because toInt would silently turn a faulty text into 0.
void TfmNastPrg::ApplyProstredi() {
    TUserSettings &s = FormsHost().Settings();
    const TProstredi v = ProstrediValues();
    // An empty box leaves the backup folder in the settings as it was; otherwise the folder is
    // passed to ForceFolders before it is stored.
    if (!v.dir.isEmpty()) {
        ForceFolders(v.dir);
        m_histZalohy.SetValue(v.dir);
        s.SetDirZaloh(v.dir);
    }
    if (HasSystemApp())
        SystemApp().PrgParam().SetIntervalProZalohy(v.interval.trimmed().toInt());
    s.SetInterfaceMode(v.imNew ? 1 : 0);
    s.SetHints(v.hints);
    s.SetSepThousand(v.sep);
    s.SetGenerovatProtokol(v.protokol);
    s.SetModalPreview(v.modal);
    s.SetAskDupl(v.dupl);
    s.SetZipEmail(v.zip);
    s.SetConfPost(v.confPost);
    s.SetConfDel(v.confDel);
    s.SetTiEdEn(v.timeLimits);
    s.SetTiToEd(v.timeToEdit.trimmed().toInt());
    s.SetTiToAb(v.timeToAbort.trimmed().toInt());
}

// Decides whether the dialog may close, and applies the environment page on mrOk. Colours,
// background and shared folder were applied earlier and are not taken back by another result.
bool TfmNastPrg::CloseQuery() {
    if (ModalResult() != mrOk)
        return true;
    if (m_hasRight) {
        // Every number is checked before anything is applied; the dialog stays open on a fault.
        if (!CheckProstredi())
            return false;
        ApplyProstredi();
    }
    FormsHost().SaveUserSettings();
    // A failure to save the parameters or the history is shown to the user but does not hold the
    // dialog open.
    try {
        if (HasSystemApp())
            SystemApp().PrgParam().Save();
        m_histZalohy.Save();
    } catch (const std::exception &e) {
        MsgError(QString(), QString::fromUtf8(e.what()));
    }
    return true;
}

// ---- appearance --------------------------------------------------------------------------------

void TfmNastPrg::FillVzhled() {
    const TUserSettings &s = FormsHost().Settings();
    m_histBkg.Load();
    // The first time, the list is offered the pictures of the resource folder in name order, and
    // the file from the settings becomes the current value.
    if (m_histBkg.History().isEmpty()) {
        const QDir resources(GetResourceDir());
        for (const QString &name :
             resources.entryList({QStringLiteral("*.bmp"), QStringLiteral("*.png"), QStringLiteral("*.jpg")},
                                 QDir::Files, QDir::Name))
            m_histBkg.AddToHistory(resources.filePath(name));
        m_histBkg.SetValue(s.BkgFile());
    }
    m_ui->cbBkgFaceFile->clear();
    m_ui->cbBkgFaceFile->addItems(m_histBkg.History());
    m_ui->cbBkgFaceFile->setCurrentText(s.BkgFile());
    SetBkgMode(s.Bkg());
    // Gives the basic-colours box something to return to: unticking it before it was ever ticked
    // restores the colours found when the dialog opened.
    m_rememberedColors = CommonColors();
}

// Paints the five samples from the settings and ticks the basic box when all of them match. Called
// after every colour change, as the samples keep no state of their own.
void TfmNastPrg::UpdateVzhled() {
    const std::array<QColor, 5> colors = CommonColors();
    bool basic = true;
    for (int i = 0; i < 5; ++i) {
        auto *sample = findChild<QWidget *>(QStringLiteral("shColor") + QString::fromLatin1(kColorRows[i]));
        QPalette palette = sample->palette();
        palette.setColor(QPalette::Window, colors[i]);
        sample->setPalette(palette);
        // Comparing rgb() leaves out transparency and the way a QColor was specified, which the
        // equality operator of QColor would take into account.
        basic = basic && colors[i].rgb() == kBasicColors[i].rgb();
    }
    m_ui->ckVzhledZakladniNastaveni->setChecked(basic);
}

// The new colour goes straight into the user's settings, with no separate confirmation; choosing
// the same colour writes nothing.
void TfmNastPrg::ChangeColor(int which) {
    const QColor current = CommonColors()[which];
    const QColor chosen = SelectColor(current, this);
    if (chosen != current)
        SetCommonColor(which, chosen);
    UpdateVzhled();
}

void TfmNastPrg::ckVzhledZakladniNastaveniClick() {
    if (m_ui->ckVzhledZakladniNastaveni->isChecked()) {
        // The colours have to be remembered before the loop overwrites them, since the settings
        // hold the only other copy.
        m_rememberedColors = CommonColors();
        for (int i = 0; i < 5; ++i)
            SetCommonColor(i, kBasicColors[i]);
    } else {
        for (int i = 0; i < 5; ++i)
            SetCommonColor(i, m_rememberedColors[i]);
    }
    UpdateVzhled();
}

// The mode as the settings store it: 0 for no picture, 1 tiled, 2 centred, 3 stretched.
int TfmNastPrg::BkgMode() const {
    return m_ui->ckBfEmpty->isChecked() ? PictureMode() : 0;
}

// Reads the placement buttons regardless of the box, which lets the untick handler learn the
// placement when BkgMode would already give 0. With neither centre nor stretch selected the answer
// is 1.
int TfmNastPrg::PictureMode() const {
    if (m_ui->rbBfCenter->isChecked())
        return 2;
    if (m_ui->rbBfStretch->isChecked())
        return 3;
    return 1;
}

// Mode 0 disables the picture controls but leaves the placement button as it was, so PictureMode
// still knows it. A non-zero mode other than 2 or 3 selects tiling. Setting the box in code emits
// no clicked, so its handler does not run again.
void TfmNastPrg::SetBkgMode(int mode) {
    const bool on = mode != 0;
    for (QWidget *w : std::initializer_list<QWidget *>{m_ui->btProchazetBkgFaceFile, m_ui->cbBkgFaceFile,
                                                       m_ui->rbBfTile, m_ui->rbBfCenter, m_ui->rbBfStretch})
        w->setEnabled(on && m_hasRight);
    if (mode == 2)
        m_ui->rbBfCenter->setChecked(true);
    else if (mode == 3)
        m_ui->rbBfStretch->setChecked(true);
    else if (on)
        m_ui->rbBfTile->setChecked(true);
    m_ui->ckBfEmpty->setChecked(on);
}

void TfmNastPrg::btProchazetBkgFaceFileClick() {
    const QString root = GetRootDir();
    const QString current = m_ui->cbBkgFaceFile->currentText();
    // A relative name is resolved against the installation root, an absolute one stays as it is:
    // "res/a.png" under "/opt/app" opens "/opt/app/res". If the box is empty or the folder does
    // not exist, the folder of the default picture is used.
    QString folder = QFileInfo(QDir(root).absoluteFilePath(current)).absolutePath();
    if (current.isEmpty() || !QFileInfo(folder).isDir())
        folder = QFileInfo(DefaultBkgFile()).absolutePath();
    QFileDialog dialog(this, QString(), folder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Obrázky (*.bmp *.ico *.png *.jpg *.jpeg *.gif)"),
                           QStringLiteral("Bitmapy (*.bmp)"), QStringLiteral("Ikony (*.ico)")});
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    if (DialogService::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString file = dialog.selectedFiles().constFirst();
    // Inside the installation the path is kept relative to its root.
    if (IsPathInside(file, root))
        file = QDir(root).relativeFilePath(file);
    // The chosen file enters the history and the box only; the background changes when
    // btPouzitBkgFaceClick writes it to the settings.
    m_histBkg.SetValue(file);
    m_histBkg.Save();
    m_ui->cbBkgFaceFile->clear();
    m_ui->cbBkgFaceFile->addItems(m_histBkg.History());
    m_ui->cbBkgFaceFile->setCurrentText(file);
}

void TfmNastPrg::btPouzitBkgFaceClick() {
    TUserSettings &s = FormsHost().Settings();
    const QString file = m_ui->cbBkgFaceFile->currentText();
    const int mode = BkgMode();
    // Writes the settings only when the file or the mode differs, so pressing the button again has
    // no effect on them.
    if (file != s.BkgFile() || mode != s.Bkg()) {
        s.SetBkgFile(file);
        s.SetBkg(mode);
    }
    // Brings the dialog back to the front and makes it the active window after the background has
    // been applied.
    raise();
    activateWindow();
}

// The active window becomes the parent, over which GetDefaultLeft and GetDefaultTop centre the
// dialog. Fill has to come before ShowModal, because it loads the values, sets the right and
// starts the session timer.
void ZobrazNastaveniProgramu(int page) {
    auto *dialog = CreateForm<TfmNastPrg>(QApplication::activeWindow());
    dialog->Fill(page);
    dialog->ShowModal();
    dialog->CloseForm();
}
