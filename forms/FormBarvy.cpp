/*
 * Edits the colours of another window in place: the window itself holds the current colours, and
 * the dialog keeps only snapshots to go back to. Each edit reads all colours from the window,
 * alters some, writes them back through Apply and ends in UpdateDialog, which redraws the samples
 * and ticks from the window. SetupFor must run before the dialog is shown, as it binds the window
 * and takes the opening snapshot. One class serves three kinds of dialog, and the kind decides
 * which rows are visible and which colours are read and written.
 */
#include "forms/FormBarvy.h"

#include "forms/FormsHost.h"
#include "forms/LsysMsg.h"
#include "forms/SelectColor.h"
#include "lib/AskValue.h"
#include "ui_FormBarvy.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

namespace {

// The rows of the dialog, in the order of TfmBarvy::ChangeColor.
const char *const kRows[] = {"Form", "Grid", "BaMR", "FoLK", "FoCalcFld", "Error", "Warning", "Tip", "Invalid"};
// Rows 0 to 4 are window colours and rows 5 to 8 the message colours, so row 6, "Warning", is
// msg[1]. The colour arrays in UpdateDialog and ChangeColor are indexed by row and must keep the
// order of kRows.
constexpr int kFormRows = 5;

} // namespace

TfmBarvy::TfmBarvy(QWidget *parent) : TfmBarvy(parent, kPlain) {}

TfmBarvy::TfmBarvy(QWidget *parent, TKind kind)
    : TfmAbs(parent), m_kind(kind), m_ui(std::make_unique<Ui::fmBarvy>()) {
    setWindowFlags(windowFlags() | Qt::Dialog);
    // Indexed by TKind, as are the captions in SetupDesign; a new kind needs an entry in both at
    // its enum position.
    static const char *const names[] = {"fmBarvy", "fmBarvyDb", "fmBarvyMsg"};
    setObjectName(QString::fromLatin1(names[kind]));
}

TfmBarvy::~TfmBarvy() = default;

TfmBarvyDb::TfmBarvyDb(QWidget *parent) : TfmBarvy(parent, kData) {}

TfmBarvyMsg::TfmBarvyMsg(QWidget *parent) : TfmBarvyDb(parent, kMessages) {}

void TfmBarvy::SetupDesign() {
    m_ui->setupUi(this);
    static const char *const captions[] = {"Barva formuláře", "Barvy formuláře", "Změnit barvy"};
    setWindowTitle(QString::fromUtf8(captions[m_kind]));
    SetBaseCaption(windowTitle());
    for (int i = 0; i < int(std::size(kRows)); ++i) {
        // A plain dialog shows row 0, a data dialog rows 0 to 4 and a messages dialog all nine.
        const bool shown = i == 0 || (i < kFormRows ? m_kind != kPlain : m_kind == kMessages);
        const QString row = QString::fromLatin1(kRows[i]);
        // Each name in kRows must have a label, a sample and a button in the design under these
        // prefixes, because the lookups are used without a null test.
        for (const QString &prefix : {QStringLiteral("laColor"), QStringLiteral("shColor"), QStringLiteral("btColor")})
            findChild<QWidget *>(prefix + row)->setVisible(shown);
        connect(Button(QStringLiteral("btColor") + row), &QAbstractButton::clicked, this, [this, i] { ChangeColor(i); });
    }
    // The signal is clicked, not toggled, so the setChecked calls in UpdateDialog do not start
    // these handlers.
    connect(m_ui->ckPuvodniNastaveni, &QCheckBox::clicked, this, [this] { ckPuvodniNastaveniClick(); });
    connect(m_ui->ckSpolecne, &QCheckBox::clicked, this, [this] { ckSpolecneClick(); });
    connect(m_ui->btOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(m_ui->btStorno, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // Runs after the rows are hidden, so the dialog shrinks to those left.
    adjustSize();
}

void TfmBarvy::FormCreate() {
    TfmAbs::FormCreate();
    // A second colour dialog sits a little below the first and offers no colour item itself.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // The cast matches all three kinds, because the other two derive from TfmBarvy.
        auto *other = qobject_cast<TfmBarvy *>(w);
        if (!other || other == this || !other->isVisible())
            continue;
        m_nested = true;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QRect r = PlacementRect();
        const QRect o = other->PlacementRect();
        // The offset is 10 pixels each way, held inside the screen size: beside a dialog at left
        // 200 this one goes to 210, and on a screen 1920 wide it goes no further than 1910.
        r.moveTopLeft(QPoint(qMin(o.left() + 10, screen.width() - 10), qMin(o.top() + 10, screen.height() - 10)));
        SetPlacementRect(r);
        break;
    }
    if (m_nested && m_colorAction) {
        m_colorAction->setVisible(false);
        m_colorAction->setEnabled(false);
    }
}

void TfmBarvy::ShowColorDialog() {
    if (!m_nested)
        TfmAbs::ShowColorDialog();
}

QAbstractButton *TfmBarvy::Button(const QString &name) const {
    return findChild<QAbstractButton *>(name);
}

bool TfmBarvy::BasicChecked() const {
    return m_ui->ckPuvodniNastaveni->isChecked();
}

bool TfmBarvy::CommonChecked() const {
    return m_ui->ckSpolecne->isChecked();
}

// Null means that there are no message colours to handle: the dialog is of another kind, the
// window is of another class or it has gone. Callers test for null instead of testing the kind.
TfmLsysMsg *TfmBarvy::MsgForm() const {
    return m_kind == kMessages ? qobject_cast<TfmLsysMsg *>(m_form.data()) : nullptr;
}

// Needs a bound window. Without message colours the four msg entries stay invalid QColors, which
// Apply and SameFormColors then leave out.
TfmBarvy::TColors TfmBarvy::Current() const {
    TColors c;
    c.form = m_form->GetFormColor();
    c.grid = m_form->GridColor();
    c.mark = m_form->MarkColor();
    c.lookup = m_form->LookupColor();
    c.calc = m_form->CalcColor();
    if (TfmLsysMsg *msg = MsgForm())
        for (int i = 0; i < 4; ++i)
            c.msg[i] = msg->MsgColor(TfmLsysMsg::TMsgColor(i));
    return c;
}

TfmBarvy::TColors TfmBarvy::Basic() const {
    TColors c;
    c.form = m_form->GetDesignColor();
    c.grid = m_form->DesignGridColor();
    c.calc = QColor(0x00, 0x00, 0x80);
    c.mark = QColor(Qt::yellow);
    c.lookup = QColor(Qt::blue);
    c.msg = {QColor(Qt::red), QColor(Qt::blue), QColor(0x00, 0x80, 0x00), QColor(Qt::black)};
    return c;
}

// Writes just the colours that the dialog's kind shows, so the fields a plain dialog has no rows
// for cannot reach the window. The message colours also need withMessages, which is false for the
// common colours and for a change in rows 0 to 4.
void TfmBarvy::Apply(const TColors &c, bool withMessages) {
    m_form->SetFormColor(c.form);
    if (m_kind != kPlain) {
        m_form->SetGridColor(c.grid);
        m_form->SetMarkColor(c.mark);
        m_form->SetLookupColor(c.lookup);
        m_form->SetCalcColor(c.calc);
    }
    if (TfmLsysMsg *msg = MsgForm(); msg && withMessages) {
        msg->SetColorError(c.msg[0]);
        msg->SetColorWarning(c.msg[1]);
        msg->SetColorTip(c.msg[2]);
        msg->SetColorInvalid(c.msg[3]);
    }
}

bool TfmBarvy::SameFormColors(const TColors &a, const TColors &b) const {
    // Comparing rgb() ignores alpha and the colour model in which a QColor is stored, which the
    // QColor operator would count as differences.
    if (a.form.rgb() != b.form.rgb())
        return false;
    if (m_kind != kPlain && (a.grid.rgb() != b.grid.rgb() || a.mark.rgb() != b.mark.rgb() ||
                             a.lookup.rgb() != b.lookup.rgb() || a.calc.rgb() != b.calc.rgb()))
        return false;
    if (MsgForm())
        for (int i = 0; i < 4; ++i)
            if (a.msg[i].rgb() != b.msg[i].rgb())
                return false;
    return true;
}

void TfmBarvy::SetupFor(TfmAbs &form) {
    m_form = &form;
    setWindowTitle(BaseCaption() + QStringLiteral(" - ") + form.windowTitle());
    // Both snapshots must be taken before the first edit, because edits reach the window at once
    // and Storno relies on these values.
    m_opening = Current();
    m_openingRoot = form.RootColors();
    UpdateDialog();
}

void TfmBarvy::UpdateDialog() {
    if (!m_form)
        return;
    // Marks the ticks set below as coming from code; the two tick handlers return at once while it
    // is set.
    m_updating = true;
    const TColors c = Current();
    const bool root = m_form->RootColors();
    // Under the common colours the basic tick keeps its state and is just disabled below.
    // Otherwise it is worked out from the colours, so picking the basic colours one by one ticks
    // it too.
    if (!root)
        m_ui->ckPuvodniNastaveni->setChecked(SameFormColors(c, Basic()));
    const QColor colors[] = {c.form, c.grid, c.mark, c.lookup, c.calc, c.msg[0], c.msg[1], c.msg[2], c.msg[3]};
    for (int i = 0; i < int(std::size(kRows)); ++i) {
        auto *sample = findChild<QWidget *>(QStringLiteral("shColor") + QString::fromLatin1(kRows[i]));
        QPalette palette = sample->palette();
        palette.setColor(QPalette::Window, colors[i]);
        sample->setPalette(palette);
        // The message rows keep their buttons under the common colours, which do not cover them.
        if (i < kFormRows)
            Button(QStringLiteral("btColor") + QString::fromLatin1(kRows[i]))->setEnabled(!root);
    }
    m_ui->ckSpolecne->setChecked(root);
    m_ui->ckPuvodniNastaveni->setEnabled(!root);
    m_updating = false;
}

void TfmBarvy::ChangeColor(int which) {
    if (!m_form)
        return;
    TColors c = Current();
    // Pointers into the local copy let one index pick the field. For row 6 the target is c.msg[1];
    // the other eight colours go back as they were read, and 6 >= 5 makes Apply write the
    // messages.
    QColor *targets[] = {&c.form, &c.grid, &c.mark, &c.lookup, &c.calc, &c.msg[0], &c.msg[1], &c.msg[2], &c.msg[3]};
    const QColor chosen = SelectColor(*targets[which], this);
    if (chosen != *targets[which]) {
        *targets[which] = chosen;
        Apply(c, which >= kFormRows);
    }
    UpdateDialog();
}

void TfmBarvy::ckPuvodniNastaveniClick() {
    if (m_updating || !m_form)
        return;
    if (m_ui->ckPuvodniNastaveni->isChecked()) {
        // The snapshot has to come before Apply, or it would hold the basic colours.
        m_beforeBasic = Current();
        Apply(Basic(), true);
        m_form->SetRootColors(false);
    } else {
        Apply(m_beforeBasic, true);
    }
    UpdateDialog();
}

void TfmBarvy::ckSpolecneClick() {
    if (m_updating || !m_form)
        return;
    if (m_ui->ckSpolecne->isChecked()) {
        m_beforeCommon = Current();
        const TUserSettings &s = FormsHost().Settings();
        // Starting from a copy keeps the message colours, while the five window colours are
        // replaced from the settings.
        TColors common = m_beforeCommon;
        common.form = s.clRForm();
        common.grid = s.clRGrid();
        common.calc = s.clRCalc();
        common.lookup = s.clRLkp();
        common.mark = s.clRSel();
        Apply(common, false);
        m_form->SetRootColors(true);
    } else {
        Apply(m_beforeCommon, false);
        m_form->SetRootColors(false);
    }
    UpdateDialog();
}

void TfmBarvy::RestoreOpening() {
    if (!m_form)
        return;
    Apply(m_opening, true);
    m_form->SetRootColors(m_openingRoot);
}

namespace {

template <class T> void showDialog(TfmAbs &form) {
    // The order matters: the form is created first, as SetupFor uses the base caption set in
    // SetupDesign, and the colours are restored before CloseForm, after which the dialog is not
    // touched. Any result other than mrOk counts as Storno.
    T *dialog = CreateForm<T>(form.window());
    dialog->SetupFor(form);
    if (dialog->ShowModal() != mrOk)
        dialog->RestoreOpening();
    dialog->CloseForm();
}

} // namespace

void ShowBarvy(TfmAbs &form) {
    showDialog<TfmBarvy>(form);
}

void ShowBarvyDb(TfmAbs &form) {
    showDialog<TfmBarvyDb>(form);
}

void ShowBarvyMsg(TfmAbs &form) {
    showDialog<TfmBarvyMsg>(form);
}
