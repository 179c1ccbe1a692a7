/*
 * Runs the manager window for the views of one data window and keeps a single instance of itself
 * per application. SetDataForm ties it to a data window and follows that window's activation,
 * title and destruction; the list and buttons are then rebuilt from Views(), which is fetched anew
 * because the window can go away. Commands load the selected view by name, edit or copy it, store
 * it through the window's views object and refresh the list. The counter m_filling keeps a refill
 * from starting another one.
 */
#include "forms/FormPohledy.h"

#include "forms/FormAbsDb.h"
#include "forms/FormPohEditor.h"
#include "forms/FormUlozJako.h"
#include "forms/FormsHost.h"
#include "forms/Pohledy.h"
#include "forms/StartUpForms.h"
#include "lib/AskValue.h"
#include "lib/MessageBoxes.h"
#include "platform/core/Application.h"
#include "system/SystemApp.h"
#include "system/Users.h"
#include "system/WindowNames.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QStyledItemDelegate>

namespace {

// A QPointer goes null by itself when the window is destroyed, so the slot never holds a dangling
// address.
struct TPohledySlot {
    QPointer<TfmPohledy> form;
};
TPohledySlot &pohledySlot() {
    return CurrentApplication().State<TPohledySlot>();
}

// Item roles the delegate draws from.
constexpr int kProtectedRole = Qt::UserRole + 1; // not the user's to change: bold
constexpr int kForeignRole = Qt::UserRole + 2;   // common, seen by another user: navy
constexpr int kCurrentRole = Qt::UserRole + 3;   // the window's current view: marked
constexpr int kPohledyMarkWidth = 9;

// Draws the whole row itself and never calls the base paint, so background, colour and font all
// have to be set here.
class TPohledyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        QColor text = selected ? option.palette.highlightedText().color() : option.palette.text().color();
        // Navy is left out on a selected row, where the text must take the colour that goes with
        // the highlight.
        if (index.data(kForeignRole).toBool() && !selected)
            text = QColor(0, 0, 128);
        // The mark of the current view: a small arrow drawn in the text colour.
        if (index.data(kCurrentRole).toBool()) {
            // The arrow is 8 pixels high, centred on the row, with its tip 7 pixels right of its
            // base.
            const QRect r(option.rect.left() + 2, option.rect.top() + 1, kPohledyMarkWidth,
                          option.rect.height() - 2);
            QPainterPath arrow;
            arrow.moveTo(r.left(), r.center().y() - 4);
            arrow.lineTo(r.left() + kPohledyMarkWidth - 2, r.center().y());
            arrow.lineTo(r.left(), r.center().y() + 4);
            arrow.closeSubpath();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->fillPath(arrow, text);
        }
        QFont font = option.font;
        font.setBold(index.data(kProtectedRole).toBool());
        painter->setFont(font);
        painter->setPen(text);
        // Each name starts 2 + 9 + 4 = 15 pixels from the left edge, whether or not the row has
        // the arrow, so the names stay aligned.
        const QRect textRect = option.rect.adjusted(2 + kPohledyMarkWidth + 4, 0, 0, 0);
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
};

// Gives 0 when no system application exists, so callers need no test of their own.
qint32 PohledyLoggedUser() {
    return HasSystemApp() ? SystemApp().BoUser().ID() : 0;
}

// The workspace's active data window, none when the active child is no data window.
TfmAbsDb *AktivniDataForm() {
    QMdiArea *area = FormsHost().Workspace();
    QMdiSubWindow *sub = area ? area->activeSubWindow() : nullptr;
    auto *form = sub ? qobject_cast<TfmAbsDb *>(sub->widget()) : nullptr;
    // A window still being built or torn down counts as none, since its views may not be usable.
    return form && !form->IsCreatingOrDestroying() ? form : nullptr;
}

} // namespace

TfmPohledy::TfmPohledy(QWidget *parent) : TfmAbsSpravce(parent) {
    setObjectName(QStringLiteral("fmPohledy"));
    setProperty("helpContext", HelpContext);
}

TfmPohledy::~TfmPohledy() = default;

TfmPohledy *fmPohledy() {
    return pohledySlot().form;
}

TfmPohledy *ShowPohledy() {
    // An open manager is brought up and refreshed. A new one enters the slot in its own
    // FormCreate, so nothing is stored here.
    if (TfmPohledy *form = pohledySlot().form) {
        form->ShowExisting();
        form->Refresh();
        return form;
    }
    return CreateForm<TfmPohledy>();
}

void RestorePohledyForm(TExIniFile &ini) {
    QPointer<TfmAbs> open = pohledySlot().form.data();
    CreateStartUpForm(ini, QLatin1String(kOknoPohledy), open, true,
                      []() -> TfmAbs * { return CreateForm<TfmPohledy>(); });
}

void TfmPohledy::SetupDesign() {
    TfmAbsSpravce::SetupDesign();
    SetBaseCaption(QStringLiteral("Pohledy"));
    setWindowTitle(m_baseCaption);
    lbSeznam()->setToolTip(
        QStringLiteral("Seznam pohledů. Systémové pohledy jsou zobrazeny tučně a nelze je měnit."));
    lbSeznam()->setItemDelegate(new TPohledyDelegate(lbSeznam()));
    btNovy()->setText(QStringLiteral("&Nový ..."));
    btZkopirovat()->setText(QStringLiteral("K&opie ..."));
    btSmazat()->setText(QStringLiteral("Sm&azat"));
    btVlastnosti()->setText(QStringLiteral("&Vlastnosti ..."));
    btPouzit()->setText(QStringLiteral("&Použít"));
    btKonec()->setText(QStringLiteral("&Konec"));
}

void TfmPohledy::FormCreate() {
    pohledySlot().form = this;
    // The data window active before the manager came; then whichever data window is activated.
    SetDataForm(AktivniDataForm());
    if (QMdiArea *area = FormsHost().Workspace())
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
            auto *form = sub ? qobject_cast<TfmAbsDb *>(sub->widget()) : nullptr;
            // Activating a child that is no data window leaves m_form as it was, so the manager
            // keeps working on the last data window while the user is in another one.
            if (form && !form->IsCreatingOrDestroying() && form != m_form) {
                SetDataForm(form);
                Refresh();
            }
        });
    TfmAbsSpravce::FormCreate();
    UpdateButtons();
}

void TfmPohledy::FormDestroy() {
    // Clears the slot only if it holds this window, so a newer instance would stay registered.
    if (pohledySlot().form == this)
        pohledySlot().form = nullptr;
    TfmAbsSpravce::FormDestroy();
}

void TfmPohledy::SetDataForm(TfmAbsDb *form) {
    if (m_form == form)
        return;
    // The title signal of the previous window must no longer refill a list that now belongs to
    // another one.
    if (m_titleConnection)
        disconnect(m_titleConnection);
    m_form = form;
    if (!form)
        return;
    // The window's views menu and caption changed (a view applied there): the list follows.
    m_titleConnection = connect(form, &QWidget::windowTitleChanged, this, [this] {
        // FillList ends by rebuilding this window's views menu. If that changes the title, the
        // guard stops the signal from starting a fill inside a fill.
        if (!m_filling)
            FillList(GetSelectedName());
    });
    connect(form, &QObject::destroyed, this, [this, form] {
        // The guarded pointer may already be null when destroyed is emitted, so both cases count.
        // The address is only compared, never used, and a window that was replaced by another one
        // changes nothing.
        if (m_form == form || !m_form) {
            m_form = nullptr;
            UpdateButtons();
        }
    });
}

TFormPohledy *TfmPohledy::Views() const {
    // Null without a window or while it is being destroyed. Commands ask for this first and do
    // nothing on null.
    return m_form && !m_form->IsDestroying() ? m_form->Pohledy() : nullptr;
}

void TfmPohledy::Refresh() {
    // With no active data window the present one is kept, so the manager does not lose its
    // subject.
    if (TfmAbsDb *active = AktivniDataForm())
        SetDataForm(active);
    // Without views this also empties the list; with views the list is filled below, after the
    // current view has been ensured so that it can be marked.
    UpdateButtons();
    if (TFormPohledy *views = Views()) {
        views->EnsureAktualniPohled();
        FillList(GetSelectedName());
    }
}

// Rebuilds the list and tries to select the given name. If the views do not know it, the current
// view is selected, then the first row, and -1 in an empty list.
void TfmPohledy::FillList(const QString &select) {
    ++m_filling;
    QListWidget *list = lbSeznam();
    list->clear();
    TFormPohledy *views = Views();
    if (!views) {
        StatusBar1()->showMessage(QStringLiteral("Pohled: %1").arg(QString()));
        --m_filling;
        return;
    }
    const QString current = views->AktualniPohledName();
    // Common views get the foreign mark for every user except the one with ID 1.
    const bool otherUser = PohledyLoggedUser() != 1;
    for (const QString &name : views->Names()) {
        auto *item = new QListWidgetItem(name, list);
        item->setData(Qt::UserRole, name);
        item->setData(kProtectedRole, !views->IsEditablePohled(name));
        item->setData(kForeignRole, views->IsCommonPohled(name) && otherUser);
        item->setData(kCurrentRole, !current.isEmpty() && name == current);
    }
    StatusBar1()->showMessage(QStringLiteral("Pohled: %1").arg(current));
    const QString wanted = !select.isEmpty() && views->Info(select) ? select : current;
    const QList<QListWidgetItem *> found =
        wanted.isEmpty() ? QList<QListWidgetItem *>() : list->findItems(wanted, Qt::MatchExactly);
    list->setCurrentRow(!found.isEmpty() ? list->row(found.first()) : list->count() > 0 ? 0 : -1);
    // m_form is set here because Views() returned an object. The window's own menu is rebuilt
    // together with the list, so both show the same views.
    m_form->BuildViewsMenu();
    --m_filling;
}

void TfmPohledy::UpdateButtons() {
    TFormPohledy *views = Views();
    if (!views) {
        setWindowTitle(QStringLiteral("Pohledy"));
        for (QWidget *w : {static_cast<QWidget *>(lbSeznam()), static_cast<QWidget *>(btNovy()),
                           static_cast<QWidget *>(btZkopirovat()), static_cast<QWidget *>(btSmazat()),
                           static_cast<QWidget *>(btVlastnosti()), static_cast<QWidget *>(btPouzit())})
            w->setEnabled(false);
        // FillList has its own path for missing views, which leaves the list empty. The guard
        // avoids entering it from within a fill.
        if (!m_filling)
            FillList(QString());
        return;
    }
    setWindowTitle(QStringLiteral("Pohledy - %1").arg(m_form->windowTitle()));
    lbSeznam()->setEnabled(true);
    btNovy()->setEnabled(true);
    const QString name = GetSelectedName();
    btZkopirovat()->setEnabled(!name.isEmpty());
    btPouzit()->setEnabled(!name.isEmpty());
    // A protected view can still be copied and used; only deleting and editing need an editable
    // one.
    const bool editable = !name.isEmpty() && views->IsEditablePohled(name);
    btSmazat()->setEnabled(editable);
    btVlastnosti()->setEnabled(editable);
}

// Passing this as the manager keeps the editor from applying the view on OK, so the callers do
// that. On true the edits are already in view, and on false it is unchanged.
bool TfmPohledy::EditView(TFormPohled &view) {
    auto *editor = CreateForm<TfmPohEditor>();
    bool ok = false;
    if (editor->Init(&view, m_form->ActiveDataSource(), nullptr, false, this))
        ok = editor->ShowModal() == mrOk;
    // Runs whether Init refused or the dialog ended, so the editor is closed in either case.
    editor->CloseForm();
    return ok;
}

// Returns a fresh object owned by the caller, or null when nothing is selected or the view is
// gone. In the latter case the message has been shown and the list reloaded, so callers just
// leave.
std::unique_ptr<TFormPohled> TfmPohledy::LoadSelected() {
    const QString name = GetSelectedName();
    TFormPohledy *views = Views();
    std::unique_ptr<TFormPohled> view = views && !name.isEmpty() ? views->GetPohled(name) : nullptr;
    if (!view && views && !name.isEmpty()) {
        // Gone meanwhile (another station deleted it): said as the views engine says it.
        MsgError(windowTitle(),
                 QStringLiteral("90001\nNastala chyba při načítání pohledu.\nTFormPohled.Load: "
                                "Nazev=\"%1\"\nPohled nebyl nalezen.")
                     .arg(name));
        views->Load();
        FillList(QString());
        UpdateButtons();
    }
    return view;
}

void TfmPohledy::NewItem() {
    TFormPohledy *views = Views();
    if (!views)
        return;
    auto view = std::make_unique<TFormPohled>(m_form.data());
    // A new view starts from the window's present state, not from the selected view.
    view->CaptureCurrent();
    // The data window is tested again after the editor, because it may have closed in the
    // meantime. Cancelling either dialog adds nothing.
    if (EditView(*view) && m_form && AskUlozPohledJako(*view, *views)) {
        views->AddPohled(*view);
        view->Apply();
        // Copied before the move below, which leaves view empty.
        const QString name = view->Name;
        views->SetAktualniPohled(std::move(view));
        FillList(name);
    }
    UpdateButtons();
}

void TfmPohledy::CopyItem() {
    TFormPohledy *views = Views();
    std::unique_ptr<TFormPohled> selected = views ? LoadSelected() : nullptr;
    if (!selected)
        return;
    // Works on a clone, so the selected view keeps its own name. The new name is only a proposal:
    // copying "Test" offers "Kopie Test".
    std::unique_ptr<TFormPohled> copy = selected->Clone();
    copy->Name = QStringLiteral("Kopie %1").arg(selected->Name);
    if (AskUlozPohledJako(*copy, *views)) {
        views->AddPohled(*copy);
        FillList(copy->Name);
        copy->SaveFilterFiles();
    }
    lbSeznam()->viewport()->update();
    UpdateButtons();
}

void TfmPohledy::DeleteItem() {
    TFormPohledy *views = Views();
    std::unique_ptr<TFormPohled> view = views ? LoadSelected() : nullptr;
    if (!view)
        return;
    const QString name = view->Name;
    // Read before the deletion, after which the name could no longer be compared reliably with the
    // current view.
    const bool current = views->AktualniPohledName() == name;
    // The button is already disabled for protected views; this test covers calls that reach the
    // method another way.
    if (views->IsEditablePohled(name)) {
        if (MsgInfo(windowTitle(), QStringLiteral("Opravdu smazat pohled %1?").arg(name), mb::YESNO) == IDYES)
            views->DeletePohled(*view);
    } else {
        MsgInfo(windowTitle(), QStringLiteral("Systémový pohled nelze odstranit"));
    }
    // The window has no current view afterwards, whatever the answer was.
    if (current)
        views->SetAktualniPohled(nullptr);
    FillList(QString());
    UpdateButtons();
}

void TfmPohledy::ItemProperties() {
    std::unique_ptr<TFormPohled> view = Views() ? LoadSelected() : nullptr;
    if (!view)
        return;
    // The editor only changes the loaded object, so Save is what makes the edits last. The window
    // does not change until the view is used.
    if (EditView(*view))
        view->Save();
    UpdateButtons();
}

void TfmPohledy::UseItem() {
    TFormPohledy *views = Views();
    const QString name = GetSelectedName();
    if (!views || name.isEmpty())
        return;
    if (!views->ApplyPohled(name)) {
        // Called for its side effects: if the view is gone, it reports that and reloads the list.
        // Its result is dropped.
        LoadSelected();
        return;
    }
    FillList(name);
    UpdateButtons();
}
