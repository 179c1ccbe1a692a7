/*
 * Lists the users and starts the work on them: creating, copying, editing, deleting and logging
 * on. The list holds just names and ids; LoadSelected reads the whole user when an operation needs
 * it, and RunProperties has it edited in the TfmUzivVlast dialog. Refresh rebuilds the list with
 * its signals blocked, so the buttons do not follow by themselves and UpdateButtons is called
 * separately. The rights that decide about the buttons come from the shared logged-on user, which
 * Refresh(true) reloads as well.
 */
#include "forms/FormUzivatele.h"

#include "forms/FormLogon.h"
#include "forms/FormUzivVlast.h"
#include "forms/FormsHost.h"
#include "lib/AskValue.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "platform/core/Application.h"
#include "platform/db/FieldConvert.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>

#include <algorithm>

namespace {

// The data role that marks the logged-on user's line for the delegate.
constexpr int kLoggedOnRole = Qt::UserRole + 1;

// Kept in the state of the current application instead of a global. QPointer turns null by itself
// when the window is deleted.
struct UzivateleManagerSlot {
    QPointer<TfmUzivatele> form;
};

// Returned by reference, so SetupDesign can enter the window and FormDestroy can take it out.
QPointer<TfmUzivatele> &uzivateleInstance() {
    return CurrentApplication().State<UzivateleManagerSlot>().form;
}

TBoUser &UzivateleCurrentUser() {
    return SystemApp().BoUser();
}

// 0 means that nobody is logged on; SelectId treats it as no user.
qint32 LoggedOnId() {
    const TBoUser &user = UzivateleCurrentUser();
    return user.Prihlasen() ? user.ID() : 0;
}

} // namespace

TfmUzivatele *fmUzivatele() {
    return uzivateleInstance().data();
}

// The new window enters itself in the slot in SetupDesign, so a later call finds it and shows the
// same one again.
TfmUzivatele *OpenUzivatele() {
    if (TfmUzivatele *open = fmUzivatele()) {
        open->ShowExisting();
        return open;
    }
    return CreateForm<TfmUzivatele>();
}

// ---- the delegate ------------------------------------------------------------------------------

void TUzivateleDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const {
    constexpr int kMark = 16;
    QStyleOptionViewItem text(option);
    // The text moves right by 20 pixels (16 for the mark, 4 of space) on each line, marked or not,
    // so the names stay aligned.
    text.rect.setLeft(option.rect.left() + kMark + 4);
    QStyledItemDelegate::paint(painter, text, index);
    if (!index.data(kLoggedOnRole).toBool())
        return;
    // The check mark of the logged-on user, drawn in the margin before the name.
    const QRect box(option.rect.left() + 2, option.rect.center().y() - kMark / 2 + 1, kMark - 2, kMark - 2);
    // The points are fractions of the box. With a line starting at 0 the box is 14 wide from 2,
    // which puts them at about 4.1, 7.9 and 14.3: a short stroke down, then a long one up.
    QPainterPath mark;
    mark.moveTo(box.left() + box.width() * 0.15, box.top() + box.height() * 0.55);
    mark.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.82);
    mark.lineTo(box.left() + box.width() * 0.88, box.top() + box.height() * 0.2);
    // The painter goes on to draw other lines, so its pen and antialiasing have to be given back.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The margin keeps the list's background on a selected line too: the mark stays green.
    painter->setPen(QPen(QColor(0x00, 0x80, 0x00), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPath(mark);
    painter->restore();
}

// Adds the 20 pixels that paint takes for the margin, so long names are not cut, and keeps lines
// at least 18 high for the mark: a height of 15 becomes 18.
QSize TUzivateleDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setWidth(size.width() + 20);
    size.setHeight(std::max(size.height(), 18));
    return size;
}

// ---- the window --------------------------------------------------------------------------------

TfmUzivatele::TfmUzivatele(QWidget *parent) : TfmAbsSpravce(parent) {
    // TfmUzivVlast looks for a window of this name to place itself over the list.
    setObjectName(QStringLiteral("fmUzivatele"));
}

TfmUzivatele::~TfmUzivatele() = default;

void TfmUzivatele::SetupDesign() {
    // The base class goes first: the list and the buttons used below do not exist before it.
    TfmAbsSpravce::SetupDesign();
    uzivateleInstance() = this;
    setWindowTitle(QStringLiteral("Uživatelé"));
    SetBaseCaption(windowTitle());
    setToolTip(QStringLiteral("Správce uživatelů"));
    // setItemDelegate takes no ownership; the list deletes the delegate because it is its parent.
    lbSeznam()->setItemDelegate(new TUzivateleDelegate(lbSeznam()));
    // A null text keeps the button's existing caption; the hint is set in each case.
    const struct {
        QPushButton *button;
        const char16_t *text;
        const char16_t *hint;
    } buttons[] = {
        {btNovy(), u"&Nový ...", u"Založit nového uživatele"},
        {btZkopirovat(), nullptr, u"Založit nového uživatele jako kopii"},
        {btSmazat(), nullptr, u"Smazat označeného uživatele"},
        {btVlastnosti(), nullptr, u"Změnit vlastnosti označeného uživatele"},
        {btPouzit(), u"&Přihlásit  ...", u"Přihlásit se do programu jako označený uživatel"},
        {btKonec(), u"&Zavřít", u"Zavřít správce uživatelů"},
    };
    for (const auto &b : buttons) {
        if (b.text)
            b.button->setText(QString::fromUtf16(b.text));
        b.button->setToolTip(QString::fromUtf16(b.hint));
    }
    // Kept with the design of the window; it has no use.
    auto *admin = new QPushButton(btNovy()->parentWidget());
    admin->setObjectName(QStringLiteral("btNovyAdmin"));
    admin->hide();
}

void TfmUzivatele::FormDestroy() {
    TfmAbsSpravce::FormDestroy();
    // Cleared only while it still points to this window, so the end of an older window cannot drop
    // the entry of a newer one.
    if (uzivateleInstance() == this)
        uzivateleInstance() = nullptr;
}

// Picks the row stored in the settings, else the logged-on user's row. If that is out of range,
// the row chosen by Refresh stays.
void TfmUzivatele::FillList() {
    Refresh(true);
    UpdateButtons();
    int index = -1;
    const QString iniName = GetUserIniFileName();
    const int loggedOnLine = [this] {
        for (int i = 0; i < lbSeznam()->count(); ++i)
            if (ObjectAt(i).toInt() == LoggedOnId())
                return i;
        return -1;
    }();
    if (!iniName.isEmpty()) {
        TExIniFile ini(iniName);
        // The stored value is a position, not a user id, so it can meet another user after the
        // list has changed.
        index = ini.ReadInteger(GetIniSection(), QStringLiteral("lbSeznam"), loggedOnLine);
    } else {
        index = loggedOnLine;
    }
    if (index >= 0 && index < lbSeznam()->count())
        lbSeznam()->setCurrentRow(index);
    if (lbSeznam()->currentRow() >= 0)
        FocusList();
}

void TfmUzivatele::SaveToIni(TExIniFile &ini) {
    TfmAbsSpravce::SaveToIni(ini);
    // Without a selection -1 is written; FillList then ignores it as out of range.
    ini.WriteInteger(GetIniSection(), QStringLiteral("lbSeznam"), lbSeznam()->currentRow());
}

// Rebuilds the list from the database and keeps the selection by user id, since rows can shift.
// The id must be read before clear() loses the current row.
void TfmUzivatele::Refresh(bool reloadUser) {
    const qint32 remembered = SelectedId();
    {
        // The inner block ends the wait cursor and the signal blocking before the logged-on user
        // is reloaded.
        const WaitCursor wait;
        TSystemApp &app = SystemApp();
        TBoUsers users(&app.DbUser(), &app.DbUsers());
        users.Reload();
        QStringList names;
        QList<qint32> ids;
        users.FillNames(names, ids);
        struct Line {
            QString name;
            qint32 id;
        };
        // Name and id come in two lists matched by index, so they are joined before sorting;
        // sorting the names alone would separate them from their ids.
        std::vector<Line> lines;
        for (qsizetype i = 0; i < names.size(); ++i)
            lines.push_back(Line{names[i], ids[i]});
        // If just one of the two is the administrator, he goes first; otherwise the text decides.
        // Names that compare equal keep the order in which they were read.
        std::stable_sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
            const bool aFirst = a.name == SpravceName();
            const bool bFirst = b.name == SpravceName();
            if (aFirst != bFirst)
                return aFirst;
            return fieldconv::CompareText(a.name, b.name, false) < 0;
        });
        // Clearing and refilling move the current row; with signals blocked no handler sees a
        // half-filled list.
        const QSignalBlocker block(lbSeznam());
        lbSeznam()->setUpdatesEnabled(false);
        lbSeznam()->clear();
        const qint32 loggedOn = LoggedOnId();
        for (const Line &line : lines) {
            AddEntry(line.name, line.id);
            // Marks the last line, the one AddEntry has just appended; the delegate reads the mark
            // when it paints.
            lbSeznam()->item(lbSeznam()->count() - 1)->setData(kLoggedOnRole, line.id == loggedOn);
        }
        lbSeznam()->setUpdatesEnabled(true);
        // Falls back to the first line when nothing was selected before or the user is no longer
        // in the list.
        if (!SelectId(remembered) && lbSeznam()->count() > 0)
            lbSeznam()->setCurrentRow(0);
    }
    if (reloadUser && UzivateleCurrentUser().ID() > 0)
        UzivateleCurrentUser().Load();
}

// Leaves the shared logged-on user as it is in memory.
void TfmUzivatele::RefreshData() {
    Refresh(false);
    UpdateButtons();
}

// Gives 0 without a selection, which SelectId refuses, so Refresh can pass the remembered value on
// unchecked.
qint32 TfmUzivatele::SelectedId() const {
    const int row = lbSeznam()->currentRow();
    return row >= 0 ? ObjectAt(row).toInt() : 0;
}

bool TfmUzivatele::SelectId(qint32 id) {
    const int index = id > 0 ? IndexOfObject(id) : -1;
    if (index < 0)
        return false;
    lbSeznam()->setCurrentRow(index);
    return true;
}

void TfmUzivatele::FocusList() {
    lbSeznam()->setFocus();
}

void TfmUzivatele::UpdateButtons() {
    if (!btNovy())
        return; // before the design is loaded
    TBoUser &user = UzivateleCurrentUser();
    const bool create = user.HasRight(EntitaUzivatele, RightZalozit);
    for (QPushButton *button : {btNovy(), btZkopirovat()}) {
        button->setVisible(create);
        button->setEnabled(create);
    }
    // A missing right hides the button, an unsuitable selection just disables it: Delete stays
    // visible but off on the line of the logged-on user or the administrator.
    const bool selected = lbSeznam()->currentRow() >= 0;
    const bool canDelete = user.HasRight(EntitaUzivatele, RightSmazat);
    btSmazat()->setVisible(canDelete);
    btSmazat()->setEnabled(canDelete && selected && SelectedId() != LoggedOnId() &&
                           GetSelectedName() != SpravceName());
    btVlastnosti()->setEnabled(selected);
    btPouzit()->setEnabled(selected);
    const bool logonOn = user.HasHeslo();
    StatusBar1()->showMessage(logonOn ? QStringLiteral("Přihlašování je zapnuto")
                                      : QStringLiteral("Přihlašování je vypnuto"));
    StatusBar1()->setToolTip(
        (logonOn ? QStringLiteral("Přihlašování vypnete nastavením prázdného hesla systémovému uživateli %1.")
                 : QStringLiteral("Přihlašování zapnete nastavením hesla systémovému uživateli %1."))
            .arg(SpravceName()));
}

std::unique_ptr<TBoUser> TfmUzivatele::LoadSelected() const {
    const QString name = GetSelectedName();
    if (name.isEmpty())
        return nullptr;
    auto user = std::make_unique<TBoUser>(&SystemApp().DbUser());
    user->SetUserName(name);
    // The name found must equal the one in the list exactly; a hit that differs, for instance in
    // case, counts as not found. Callers have to test for null.
    if (!user->LoadByName() || user->UserName() != name)
        return nullptr;
    return user;
}

bool TfmUzivatele::RunProperties(TBoUser &user) {
    TfmUzivVlast *dialog = CreateForm<TfmUzivVlast>();
    bool confirmed = false;
    // The dialog has to be closed on each path: if Prepare or ShowModal throws, it is closed and
    // the exception goes on to the caller.
    try {
        dialog->Prepare(user);
        confirmed = dialog->ShowModal() == mrOk;
    } catch (...) {
        dialog->CloseForm();
        throw;
    }
    dialog->CloseForm();
    return confirmed;
}

// The common end of NewItem and CopyItem. The user has no ID before the dialog saves it; after OK
// it carries the new one, by which its line is found in the refreshed list.
void TfmUzivatele::CreateUser(TBoUser &user) {
    if (RunProperties(user)) {
        Refresh(true);
        SelectId(user.ID());
        UpdateButtons();
    }
    FocusList();
}

void TfmUzivatele::NewItem() {
    TBoUser user(&SystemApp().DbUser());
    // Both names start non-blank, so OK is enabled in the dialog from the beginning.
    user.SetUserName(QStringLiteral("Nový uživatel"));
    user.SetDisplayName(QStringLiteral("Jméno Příjmení"));
    // Grants defaults for the common settings; no unit is added here.
    user.GrantDefaultRights(kFirmaSpolecne);
    CreateUser(user);
}

void TfmUzivatele::CopyItem() {
    const std::unique_ptr<TBoUser> source = LoadSelected();
    if (!source)
        return;
    TBoUser user(&SystemApp().DbUser());
    // A refused copy ends with its message before the properties dialog is opened.
    try {
        user.MakeCopyOf(*source);
    } catch (const EUserRefused &e) {
        MsgError(QString(), e.Message());
        FocusList();
        return;
    }
    CreateUser(user);
}

void TfmUzivatele::ItemProperties() {
    const std::unique_ptr<TBoUser> user = LoadSelected();
    if (!user)
        return;
    const bool self = user->ID() == LoggedOnId();
    // Lets the dialog offer the password change to users for themselves.
    user->SetPrihlasen(self);
    // A cancelled dialog has saved nothing, so the list is left as it is.
    if (!RunProperties(*user))
        return;
    // The dialog saved through another object, so the shared user is reloaded before its change is
    // announced and before UpdateButtons asks it for rights.
    if (self) {
        UzivateleCurrentUser().Load();
        UzivateleCurrentUser().DoChange();
    }
    Refresh(true);
    SelectId(user->ID());
    UpdateButtons();
}

void TfmUzivatele::DeleteItem() {
    // The button's state sums up the right, the selection and the protected users, so a call that
    // does not come from the button is held to the same rules.
    if (!btSmazat()->isEnabled())
        return;
    const int oldIndex = lbSeznam()->currentRow();
    const std::unique_ptr<TBoUser> user = LoadSelected();
    // The list may be older than the tables: the rule holds for the user as stored now.
    if (!user || !user->CanDelete()) {
        Refresh(true);
        UpdateButtons();
        return;
    }
    const int answer = MsgQuestion(
        QString(),
        QStringLiteral(
            "Doporučujeme uživatele nemazat.\nZáznamy pořízené uživatelem zůstanou zachovány\nale s již "
            "neplatnou značkou uživatele.\n\nChcete smazat uživatele %1?")
            .arg(user->UserName()),
        mb::YESNO);
    if (answer != IDYES) {
        Refresh(true);
        UpdateButtons();
        return;
    }
    user->Delete();
    THistUsers::RemoveName(user->UserName());
    Refresh(true);
    const int count = lbSeznam()->count();
    // Selects the line that moved into the freed place. After deleting row 4, the last of five,
    // four lines remain and min(4, 3) gives row 3.
    if (count > 0)
        lbSeznam()->setCurrentRow(std::min(oldIndex, count - 1));
    UpdateButtons();
    FocusList();
}

void TfmUzivatele::UseItem() {
    if (!UzivateleCurrentUser().HasHeslo()) {
        MsgInfo(QString(), QStringLiteral("Přihlašování je vypnuto.\nPřihlašování zapnete nastavením hesla "
                                          "systémovému uživateli %1.")
                               .arg(SpravceName()));
        return;
    }
    // After a logon the shared user may be a different one: the reload moves the mark, its line is
    // selected and the buttons follow its rights. Otherwise just the list and the shared user are
    // reloaded.
    if (PrihlaseniUzivatele(false, GetSelectedName())) {
        Refresh(true);
        SelectId(LoggedOnId());
        FocusList();
        UpdateButtons();
    } else {
        Refresh(true);
    }
}
