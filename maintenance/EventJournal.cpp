#include "maintenance/EventJournal.h"

#include "lib/DBControls.h"
#include "lib/FSpin.h"
#include "maintenance/Logging.h"
#include "platform/core/TDateTime.h"
#include "platform/core/VFile.h"
#include "platform/ui/ErrorJournal.h"
#include "platform/ui/GuardedApplication.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QKeySequenceEdit>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QWidget>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <system_error>
#include <typeinfo>

namespace {

const QString kRecorderName = QStringLiteral("TFTEventJournal.recorder");

// The switchable classes by family (the last registered family first), then the core classes.
const char *const kFamilyClasses[] = {
    // further controls
    "TSpeedButtonEvent", "TGridCellChangeEvent", "TGridEditEvent", "TSplitterEvent", "TCheckListBoxEvent",
    // windows
    "TActivateEvent", "TMinMaxEvent", "TMoveSizeEvent", "TSetFocusEvent", "TMouseClickEvent",
    // common controls
    "TTabControlChangeEvent", "TTrackBarChangeEvent", "TUpDownChangeEvent", "THotKeyChangeEvent",
    "TCalendarChangeEvent", "THeaderSizeEvent", "THeaderClickEvent", "TListViewColumnClickEvent",
    "TToolButtonEvent", "TPageScrollerScrollEvent", "TTreeViewChangeEvent", "TTreeViewExpandEvent",
    "TTreeViewCollapseEvent", "TTreeViewEditEvent", "TListViewChangeEvent", "TListViewEditEvent",
    // standard controls
    "TButtonEvent", "TRadioGroupEvent", "TComboBoxSelectEvent", "TListBoxSelectEvent", "TEditEvent",
    "TScrollBarEvent", "TMenuEvent", "TActionEvent",
    // outline
    "TOutlineNodeChangeEvent",
    // core
    "TExceptionEvent", "TStartSessionEvent", "TUserMessageEvent", "TEnterSectionEvent", "TLeaveSectionEvent",
    "TUnregisteredEvent", "TStopSessionEvent", "TSeparatorEvent"};

// A widget's name for the journal: its name after the names of its parents, joined by ".". A
// widget without a name stands for its class name without the first letter.
QString PartName(const QObject *o) {
    if (!o->objectName().isEmpty())
        return o->objectName();
    return QString::fromLatin1(o->metaObject()->className()).mid(1);
}

QString WindowPath(const QWidget *w) {
    QStringList parts;
    for (const QWidget *p = w; p; p = p->parentWidget())
        parts.prepend(PartName(p));
    return parts.join(u'.');
}

QString Quoted(const QString &text) {
    return u'"' + text + u'"';
}

// A cell's or a label's text: long texts are cut to their first 50 characters and "...".
QString CutText(const QString &text) {
    return text.size() > 50 ? text.left(50) + QStringLiteral("...") : text;
}

// What an edit with hidden input shows instead of its text: the mask character once for each
// character, or nothing at all when it echoes nothing. Normal edits are not hidden.
bool HidesInput(const QLineEdit *e) {
    return e->echoMode() != QLineEdit::Normal;
}
QString HiddenText(const QLineEdit *e) {
    return e->echoMode() == QLineEdit::NoEcho ? QString() : QString(e->text().size(), u'*');
}

// The text of an edit as recorded: in double quotes; a memo's first 50 characters and "...";
// an edit with hidden input only its mask, never the text.
QString EditValue(const QWidget *w) {
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return HidesInput(e) ? HiddenText(e) : Quoted(e->text());
    if (const auto *m = qobject_cast<const QPlainTextEdit *>(w))
        return u'"' + m->toPlainText().left(50) + QStringLiteral("...\"");
    if (const auto *m = qobject_cast<const QTextEdit *>(w))
        return u'"' + m->toPlainText().left(50) + QStringLiteral("...\"");
    return {};
}

// The text an edit or a cell editor holds, kept only in memory to tell a change.
QString EditorText(const QWidget *w) {
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (const auto *m = qobject_cast<const QPlainTextEdit *>(w))
        return m->toPlainText();
    if (const auto *m = qobject_cast<const QTextEdit *>(w))
        return m->toPlainText();
    return {};
}

// The text of a cell editor as recorded: hidden input as its mask, other texts cut to 50
// characters, in double quotes when asked.
QString EditorValue(const QWidget *w, bool quoted) {
    if (const auto *e = qobject_cast<const QLineEdit *>(w); e && HidesInput(e))
        return HiddenText(e);
    const QString text = CutText(EditorText(w));
    return quoted ? Quoted(text) : text;
}

// Whether a control lives inside a compound control that reports for itself (a calendar's day
// table, a combo box's list, a spin box's or key editor's edit, a date edit's pop-up).
bool InsideCompound(const QWidget *w) {
    for (const QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (qobject_cast<const QCalendarWidget *>(p) || qobject_cast<const QComboBox *>(p) ||
            qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QKeySequenceEdit *>(p))
            return true;
    return false;
}

// The item view on whose viewport a cell editor sits, else null.
QAbstractItemView *EditorView(const QWidget *w) {
    QWidget *viewport = w ? w->parentWidget() : nullptr;
    auto *view = viewport ? qobject_cast<QAbstractItemView *>(viewport->parentWidget()) : nullptr;
    return view && view->viewport() == viewport ? view : nullptr;
}

bool IsTextEditor(const QWidget *w) {
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w);
}

// The key editor a widget belongs to (the editor or its inner edit), else null.
QKeySequenceEdit *KeyEditorOf(QWidget *w) {
    if (auto *k = qobject_cast<QKeySequenceEdit *>(w))
        return k;
    return w ? qobject_cast<QKeySequenceEdit *>(w->parentWidget()) : nullptr;
}

bool IsEdit(const QWidget *w) {
    // The edit inside an editable combo box is the combo box's: its entry is recorded as its
    // selection when it loses the focus. A cell editor and a key editor's edit report as their
    // view and key editor.
    if (!w || qobject_cast<const QComboBox *>(w->parentWidget()) ||
        qobject_cast<const QKeySequenceEdit *>(w->parentWidget()) || EditorView(w))
        return false;
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
           qobject_cast<const QTextEdit *>(w);
}

// The families of item views.
enum class ViewKind { None, Grid, Tree, ListView, ListBox };

ViewKind KindOfView(const QAbstractItemView *v) {
    if (!v || qobject_cast<const QHeaderView *>(v) || InsideCompound(v))
        return ViewKind::None;
    if (qobject_cast<const QTableView *>(v))
        return ViewKind::Grid;
    if (const auto *t = qobject_cast<const QTreeView *>(v))
        // A flat tree with column headers is the program's list view.
        return !t->rootIsDecorated() && !t->isHeaderHidden() ? ViewKind::ListView : ViewKind::Tree;
    if (qobject_cast<const QListWidget *>(v))
        return ViewKind::ListBox;
    return ViewKind::None;
}

// A node's place in a walk of all nodes of the tree, each before its children (-1 when it is
// not in the model).
int PreorderIndex(const QAbstractItemModel *model, const QModelIndex &node) {
    if (!model || !node.isValid())
        return -1;
    const QModelIndex goal = node.siblingAtColumn(0);
    int counter = 0;
    std::vector<QModelIndex> stack{QModelIndex()};
    while (!stack.empty()) {
        const QModelIndex parent = stack.back();
        stack.pop_back();
        if (parent.isValid()) {
            if (parent == goal)
                return counter;
            ++counter;
        }
        for (int row = model->rowCount(parent) - 1; row >= 0; --row)
            stack.push_back(model->index(row, 0, parent));
    }
    return -1;
}

QString CellText(const QModelIndex &index) {
    return QStringLiteral("%1, %2").arg(index.column()).arg(index.row());
}

// The scroll area whose bar this is, else the bar itself.
QWidget *ScrollBarOwner(QScrollBar *bar) {
    for (QWidget *p = bar->parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(p))
            if (area->verticalScrollBar() == bar || area->horizontalScrollBar() == bar)
                return area;
    return bar;
}

// A tab bar is recorded as its tab widget when it has one.
QWidget *TabOwner(QTabBar *t) {
    auto *tabs = qobject_cast<QTabWidget *>(t->parentWidget());
    return tabs ? static_cast<QWidget *>(tabs) : t;
}

// The radio group a radio button belongs to: a button group, or the data-aware radio group.
bool InRadioGroup(const QAbstractButton *b) {
    return qobject_cast<const QRadioButton *>(b) &&
           (b->group() || qobject_cast<const TFDBRadioGroup *>(b->parentWidget()));
}

// The date pop-up of a date edit: a pop-up window whose parent is the date edit.
QDateTimeEdit *PopupDateEdit(const QWidget *w) {
    return w && w->isWindow() && w->windowType() == Qt::Popup
               ? qobject_cast<QDateTimeEdit *>(w->parentWidget())
               : nullptr;
}

bool IsStepKey(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

QString ShowCommand(Qt::WindowStates state) {
    if (state & Qt::WindowMinimized)
        return QStringLiteral("minimize");
    if (state & Qt::WindowMaximized)
        return QStringLiteral("show maximized");
    return QStringLiteral("restore");
}

// An exception's C++ class as written in the source ("EDBEngineError", "vfs::EInOutError").
QString ExceptionClassName(const std::exception &error) {
    const char *mangled = typeid(error).name();
    int status = 0;
    const std::unique_ptr<char, void (*)(void *)> plain(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && plain ? plain.get() : mangled);
}

// The error code of an engine or operating-system error, as the journal's details.
QString ExceptionDetails(const std::exception &error) {
    int code = 0;
    if (const auto *db = dynamic_cast<const EDBEngineError *>(&error); db && db->ErrorCount() > 0)
        code = db->ErrorCode();
    else if (const auto *io = dynamic_cast<const vfs::EInOutError *>(&error))
        code = io->errorNumber();
    else if (const auto *sys = dynamic_cast<const std::system_error *>(&error))
        code = sys->code().value();
    else
        return {};
    return QStringLiteral("ErrorCode = %1").arg(code);
}

} // namespace

// The open journal: the file, the application-wide event filter, and what the filter needs to
// remember between events (the edit that has the focus and its text when it got it, the cell
// editor being typed into, the drags and key actions whose result is written when they end).
//
// Controls tell their choices through their signals: a control is connected the first time the
// user presses a key or a mouse button on it or inside it, before it handles that input. What a
// control changes only after the input that announced it is written by a queued call, read when
// the control has settled; a control gone meanwhile is skipped.
class TEventRecorder : public QObject, public TErrorJournalProvider {
public:
    TEventRecorder(std::unique_ptr<TLogFile> file) : QObject(qApp), m_file(std::move(file)) {
        setObjectName(kRecorderName);
    }

    TLogStream &Stream() { return m_file->Stream(); }
    QString FileName() const { return m_file->FileName(); }

    void Write(const TLogEvent &event) {
        try {
            Stream().WriteEvent(event);
        } catch (const EEventJournalError &e) {
            // A journal that cannot be written must not stop the user's work.
            qCWarning(lcMaintenance) << "event journal:" << e.Message();
        }
    }

    // The program's shutdown closes a journal that is still open.
    ~TEventRecorder() override {
        if (m_hooked) {
            Unhook();
            WriteStop();
        }
    }

    void Hook() {
        qApp->installEventFilter(this);
        m_hooked = true;
        if (auto *app = qobject_cast<TGuardedApplication *>(qApp))
            m_previousErrorJournal = app->RegisterErrorJournal(this);
        // An edit that has the focus already is watched from now on.
        if (QWidget *w = QApplication::focusWidget())
            StartFocus(w);
    }
    void Unhook() {
        m_hooked = false;
        // At the program's end the application object may be gone already.
        if (!qApp)
            return;
        qApp->removeEventFilter(this);
        if (auto *app = qobject_cast<TGuardedApplication *>(qApp))
            app->RegisterErrorJournal(m_previousErrorJournal);
        m_previousErrorJournal = nullptr;
    }

    void WriteStop() {
        TLogEvent stop(QStringLiteral("TStopSessionEvent"));
        stop.Set(QStringLiteral("EndTime"), TDateTime::now().value());
        Write(stop);
    }

    // An error the program shows: its class, its message and the code of an engine or
    // operating-system error. C++ gives no address at which it was raised: 0.
    void ErrorShown(const std::exception &error) override {
        if (!m_hooked)
            return;
        const auto *own = dynamic_cast<const Exception *>(&error);
        TLogEvent e(QStringLiteral("TExceptionEvent"));
        e.Set(QStringLiteral("ExceptionClass"), ExceptionClassName(error));
        e.Set(QStringLiteral("MessageStr"), own ? own->Message() : QString::fromUtf8(error.what()));
        QString details = ExceptionDetails(error);
        // What the user was not shown (the statement of a failed SQL command) goes to the
        // technical support.
        if (own && !own->Detail().isEmpty())
            details += (details.isEmpty() ? QString() : QStringLiteral("\n")) + own->Detail();
        e.Set(QStringLiteral("Details"), details);
        e.Address = 0;
        Write(e);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w)
            return false;
        switch (event->type()) {
        case QEvent::WindowActivate:
            if (w->isWindow())
                WriteWindowEvent("TActivateEvent", w);
            break;
        case QEvent::WindowStateChange:
            if (w->isWindow()) {
                TLogEvent e(QStringLiteral("TMinMaxEvent"));
                e.Set(QStringLiteral("WindowName"), WindowPath(w));
                e.Set(QStringLiteral("Action"), ShowCommand(w->windowState()));
                Write(e);
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // Only what the window system reports: the user's move or resize.
            if (w->isWindow() && event->spontaneous())
                WriteMoveSize(w);
            break;
        case QEvent::FocusOut:
            EndEdit(w);
            EndItemEdit(w);
            EndHotKey(w);
            break;
        case QEvent::FocusIn:
            WriteWindowEvent("TSetFocusEvent", w);
            StartFocus(w);
            break;
        case QEvent::MouseButtonPress: {
            const auto *me = static_cast<QMouseEvent *>(event);
            m_pressTarget = w;
            WatchChoices(w);
            if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
                WatchStep(spin);
            if (me->button() == Qt::LeftButton)
                if (auto *view = qobject_cast<QAbstractItemView *>(w->parentWidget());
                    view && view->viewport() == w && KindOfView(view) == ViewKind::Grid)
                    QueueGridCell(view, view->indexAt(me->position().toPoint()));
            break;
        }
        case QEvent::KeyPress: {
            const auto *ke = static_cast<QKeyEvent *>(event);
            m_pressTarget = w;
            WatchChoices(w);
            if (auto *spin = qobject_cast<QAbstractSpinBox *>(w); spin && IsStepKey(ke->key()))
                WatchStep(spin);
            if (ke->key() == Qt::Key_Escape && w == m_itemEditor)
                m_itemEditReverted = true;
            break;
        }
        case QEvent::Shortcut: // an accelerator key presses the control
            WatchChoices(w);
            break;
        case QEvent::MouseButtonDblClick: // the second press of a double click
            m_pressTarget = w;
            WatchChoices(w);
            break;
        case QEvent::MouseButtonRelease:
            WriteClick(w, static_cast<QMouseEvent *>(event));
            QueueReleased();
            break;
        case QEvent::KeyRelease:
            if (!static_cast<QKeyEvent *>(event)->isAutoRepeat())
                QueueReleased();
            break;
        case QEvent::Show:
            if (QDateTimeEdit *edit = PopupDateEdit(w)) {
                m_popupEdit = edit;
                m_popupStart = edit->dateTime();
            }
            break;
        case QEvent::Hide:
            if (QDateTimeEdit *edit = PopupDateEdit(w); edit && edit == m_popupEdit) {
                // The date edit takes the chosen date as the pop-up closes: read it afterwards.
                Queue([this, edit = QPointer<QDateTimeEdit>(edit), start = m_popupStart] {
                    if (edit && edit->dateTime() != start)
                        WriteCalendar(edit, edit->dateTime());
                });
                m_popupEdit = nullptr;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Runs `call` once the events now being handled are done, unless the journal has stopped
    // meanwhile; the call checks its controls itself.
    void Queue(std::function<void()> call) {
        QMetaObject::invokeMethod(
            this,
            [this, call = std::move(call)] {
                if (m_hooked)
                    call();
            },
            Qt::QueuedConnection);
    }

    // What ends with the mouse button's or the key's release: a drag of a scroll bar, slider,
    // splitter or header, a held arrow of a spin box. One write per control, the last asked.
    void AtRelease(QObject *control, std::function<void()> write) {
        for (auto &[c, w] : m_atRelease)
            if (c == control) {
                w = std::move(write);
                return;
            }
        m_atRelease.emplace_back(control, std::move(write));
    }
    bool WaitsForRelease(const QObject *control) const {
        return std::any_of(m_atRelease.begin(), m_atRelease.end(),
                           [&](const auto &p) { return p.first == control; });
    }
    void QueueReleased() {
        Queue([this] {
            const auto writes = std::exchange(m_atRelease, {});
            m_pressTarget = nullptr;
            for (const auto &p : writes)
                p.second();
        });
    }
    // Whether the button or key now held went to `control` or inside it.
    bool PressedOn(const QWidget *control) const {
        return m_pressTarget && (m_pressTarget == control || control->isAncestorOf(m_pressTarget));
    }

    void WriteWindowEvent(const char *cls, QWidget *w) {
        TLogEvent e(QString::fromLatin1(cls));
        e.Set(QStringLiteral("WindowName"), WindowPath(w));
        Write(e);
    }

    void WriteMoveSize(QWidget *w) {
        const QRect r = w->frameGeometry();
        TLogEvent e(QStringLiteral("TMoveSizeEvent"));
        e.Set(QStringLiteral("WindowName"), WindowPath(w));
        e.Set(QStringLiteral("Left"), int(qint16(r.left())));
        e.Set(QStringLiteral("Top"), int(qint16(r.top())));
        e.Set(QStringLiteral("Right"), int(qint16(r.right() + 1)));
        e.Set(QStringLiteral("Bottom"), int(qint16(r.bottom() + 1)));
        Write(e);
    }

    // A widget got the focus: an edit, a cell editor or a key editor is watched from now on.
    void StartFocus(QWidget *w) {
        if (IsEdit(w)) {
            m_edit = w;
            m_editText = EditorText(w);
        } else if (QAbstractItemView *view = EditorView(w); view && IsTextEditor(w)) {
            m_itemEditor = w;
            m_itemEditView = view;
            m_itemEditStart = EditorText(w);
            m_itemEditReverted = false;
            m_itemEditIndex = view->indexAt(w->geometry().center());
            if (!m_itemEditIndex.isValid())
                m_itemEditIndex = view->currentIndex();
        } else if (QKeySequenceEdit *keys = KeyEditorOf(w)) {
            m_hotKey = keys;
            m_hotKeyStart = keys->keySequence();
        }
    }

    // An edit that loses the focus with another text than it had when it got it (also when
    // what it shows, a mask or nothing, stayed the same).
    void EndEdit(QWidget *w) {
        if (w != m_edit)
            return;
        m_edit = nullptr;
        if (EditorText(w) == std::exchange(m_editText, QString()))
            return;
        TLogEvent e(QStringLiteral("TEditEvent"));
        e.Set(QStringLiteral("WindowName"), WindowPath(w));
        e.Set(QStringLiteral("Text"), EditValue(w));
        Write(e);
    }

    // A cell editor that closes (or loses the focus) with a changed text, not cancelled by
    // Escape: a grid's cell edit, a tree's or list view's label edit.
    void EndItemEdit(QWidget *w) {
        if (w != m_itemEditor)
            return;
        m_itemEditor = nullptr;
        QAbstractItemView *view = m_itemEditView;
        const QString start = std::exchange(m_itemEditStart, QString());
        if (!view || m_itemEditReverted || EditorText(w) == start)
            return;
        switch (KindOfView(view)) {
        case ViewKind::Grid: {
            TLogEvent e(QStringLiteral("TGridEditEvent"));
            e.Set(QStringLiteral("WindowName"), WindowPath(w));
            e.Set(QStringLiteral("Cell"), CellText(m_itemEditIndex));
            e.Set(QStringLiteral("Text"), EditorValue(w, true));
            Write(e);
            break;
        }
        case ViewKind::Tree:
        case ViewKind::ListView: {
            const bool tree = KindOfView(view) == ViewKind::Tree;
            TLogEvent e(tree ? QStringLiteral("TTreeViewEditEvent") : QStringLiteral("TListViewEditEvent"));
            e.Set(QStringLiteral("WindowName"), WindowPath(view));
            e.Set(QStringLiteral("Index"),
                  tree ? PreorderIndex(view->model(), m_itemEditIndex) : m_itemEditIndex.row());
            e.Set(QStringLiteral("Text"), EditorValue(w, false));
            Write(e);
            break;
        }
        default:
            break;
        }
    }

    // A key editor that loses the focus with another key combination than it had.
    void EndHotKey(QWidget *w) {
        QKeySequenceEdit *keys = KeyEditorOf(w);
        if (!keys || keys != m_hotKey)
            return;
        m_hotKey = nullptr;
        if (keys->keySequence() == m_hotKeyStart)
            return;
        TLogEvent e(QStringLiteral("THotKeyChangeEvent"));
        e.Set(QStringLiteral("WindowName"), WindowPath(keys));
        e.Set(QStringLiteral("HotKey"), keys->keySequence().toString(QKeySequence::PortableText));
        Write(e);
    }

    void WriteClick(QWidget *w, const QMouseEvent *me) {
        if (me->button() != Qt::LeftButton && me->button() != Qt::RightButton)
            return;
        // A release that a widget did not take goes on to its parent: only the first one counts.
        const std::pair<quint64, QPointF> key{me->timestamp(), me->globalPosition()};
        if (key == m_lastRelease)
            return;
        m_lastRelease = key;
        const QPoint p = me->position().toPoint();
        TLogEvent e(QStringLiteral("TMouseClickEvent"));
        e.Set(QStringLiteral("ControlName"), WindowPath(w));
        e.Set(QStringLiteral("X"), int(qint16(p.x())));
        e.Set(QStringLiteral("Y"), int(qint16(p.y())));
        Write(e);
    }

    // A control about to be chosen by a key or a click, or any control around it, tells its
    // choice once it is made.
    void WatchChoices(QWidget *target) {
        for (QWidget *w = target; w; w = w->parentWidget())
            Watch(w);
    }

    void Watch(QWidget *w) {
        if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            connect(b, &QAbstractButton::clicked, this, &TEventRecorder::ButtonClicked, Qt::UniqueConnection);
            if (InRadioGroup(b))
                WatchRadioGroup(b);
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            connect(c, &QComboBox::activated, this, &TEventRecorder::ComboActivated, Qt::UniqueConnection);
        } else if (auto *t = qobject_cast<QTabBar *>(w)) {
            connect(t, &QTabBar::tabBarClicked, this, &TEventRecorder::TabClicked, Qt::UniqueConnection);
        } else if (auto *m = qobject_cast<QMenu *>(w)) {
            connect(m, &QMenu::triggered, this, &TEventRecorder::MenuTriggered, Qt::UniqueConnection);
        } else if (auto *h = qobject_cast<QHeaderView *>(w)) {
            connect(h, &QHeaderView::sectionClicked, this, &TEventRecorder::HeaderClicked,
                    Qt::UniqueConnection);
            connect(h, &QHeaderView::sectionResized, this, &TEventRecorder::HeaderResized,
                    Qt::UniqueConnection);
        } else if (auto *v = qobject_cast<QAbstractItemView *>(w)) {
            WatchView(v);
        } else if (auto *s = qobject_cast<QAbstractSlider *>(w)) {
            if (InsideCompound(s))
                return;
            connect(s, &QAbstractSlider::actionTriggered, this, &TEventRecorder::SliderMoved,
                    Qt::UniqueConnection);
            connect(s, &QAbstractSlider::sliderReleased, this, &TEventRecorder::SliderReleased,
                    Qt::UniqueConnection);
        } else if (auto *s = qobject_cast<QSplitter *>(w)) {
            connect(s, &QSplitter::splitterMoved, this, &TEventRecorder::SplitterMoved, Qt::UniqueConnection);
        } else if (auto *c = qobject_cast<QCalendarWidget *>(w)) {
            // The calendar of a date edit's pop-up is the date edit's, written when it closes.
            if (!PopupDateEdit(c->window()))
                connect(c, &QCalendarWidget::selectionChanged, this, &TEventRecorder::CalendarChanged,
                        Qt::UniqueConnection);
        }
    }

    void WatchView(QAbstractItemView *v) {
        const ViewKind kind = KindOfView(v);
        if (kind == ViewKind::None)
            return;
        if (kind == ViewKind::ListBox) {
            auto *list = static_cast<QListWidget *>(v);
            connect(list, &QListWidget::currentRowChanged, this, &TEventRecorder::ListRowChanged,
                    Qt::UniqueConnection);
            connect(list, &QListWidget::itemChanged, this, &TEventRecorder::ListItemChanged,
                    Qt::UniqueConnection);
            return;
        }
        if (QItemSelectionModel *selection = v->selectionModel()) {
            m_viewOfSelection.insert(selection, v);
            connect(selection, &QItemSelectionModel::currentChanged, this,
                    &TEventRecorder::ViewCurrentChanged, Qt::UniqueConnection);
        }
        if (kind == ViewKind::Tree) {
            auto *tree = static_cast<QTreeView *>(v);
            connect(tree, &QTreeView::expanded, this, &TEventRecorder::TreeExpanded, Qt::UniqueConnection);
            connect(tree, &QTreeView::collapsed, this, &TEventRecorder::TreeCollapsed, Qt::UniqueConnection);
        }
    }

    void WriteAction(const QAction *a, const QString &linkedTo) {
        if (!a || a->objectName().isEmpty())
            return;
        TLogEvent e(QStringLiteral("TActionEvent"));
        e.Set(QStringLiteral("Action"), a->objectName());
        e.Set(QStringLiteral("LinkedTo"), linkedTo);
        Write(e);
    }

    void ButtonClicked() {
        auto *b = qobject_cast<QAbstractButton *>(sender());
        if (!b || !m_hooked)
            return;
        const QString path = WindowPath(b);
        if (auto *t = qobject_cast<QToolButton *>(b)) {
            if (auto *bar = qobject_cast<QTabBar *>(t->parentWidget())) {
                QueuePageScroll(bar, t->arrowType());
                return;
            }
            WriteAction(t->defaultAction(), path);
            // The flat buttons of the data navigator and of the spin controls are speed buttons.
            if (qobject_cast<TFTimerSpeedButton *>(t)) {
                TLogEvent e(QStringLiteral("TSpeedButtonEvent"));
                e.Set(QStringLiteral("WindowName"), path);
                Write(e);
                return;
            }
            TLogEvent e(QStringLiteral("TToolButtonEvent"));
            e.Set(QStringLiteral("WindowName"), path);
            e.Set(QStringLiteral("Action"), QStringLiteral("clicked"));
            Write(e);
            return;
        }
        // A radio button of a radio group is recorded as the group's choice.
        if (InRadioGroup(b))
            return;
        QString state;
        if (b->isCheckable()) {
            // A radio button only when it becomes checked.
            if (qobject_cast<QRadioButton *>(b) && !b->isChecked())
                return;
            state = b->isChecked() ? QStringLiteral(" (checked)") : QStringLiteral(" (unchecked)");
            if (auto *c = qobject_cast<QCheckBox *>(b); c && c->checkState() == Qt::PartiallyChecked)
                state = QStringLiteral(" (indeterminate)");
        }
        TLogEvent e(QStringLiteral("TButtonEvent"));
        e.Set(QStringLiteral("WindowName"), path);
        e.Set(QStringLiteral("Action"), state);
        Write(e);
    }

    void WatchRadioGroup(QAbstractButton *b) {
        if (QButtonGroup *group = b->group()) {
            connect(group, &QButtonGroup::idToggled, this, &TEventRecorder::GroupToggled,
                    Qt::UniqueConnection);
        } else if (auto *radios = qobject_cast<TFDBRadioGroup *>(b->parentWidget())) {
            for (int i = 0; i < radios->ButtonCount(); ++i)
                connect(radios->Button(i), &QRadioButton::toggled, this, &TEventRecorder::RadioToggled,
                        Qt::UniqueConnection);
        }
    }

    void WriteRadioGroup(QWidget *group, int index, const QString &item) {
        TLogEvent e(QStringLiteral("TRadioGroupEvent"));
        e.Set(QStringLiteral("WindowName"), WindowPath(group));
        e.Set(QStringLiteral("SelectedIndex"), index);
        e.Set(QStringLiteral("SelectedItem"), item);
        Write(e);
    }

    void GroupToggled(int id, bool checked) {
        auto *group = qobject_cast<QButtonGroup *>(sender());
        QAbstractButton *b = group ? group->button(id) : nullptr;
        if (!b || !checked || !m_hooked)
            return;
        WriteRadioGroup(b->parentWidget() ? b->parentWidget() : b, int(group->buttons().indexOf(b)),
                        b->text());
    }

    void RadioToggled(bool checked) {
        auto *b = qobject_cast<QRadioButton *>(sender());
        auto *radios = b ? qobject_cast<TFDBRadioGroup *>(b->parentWidget()) : nullptr;
        if (!radios || !checked || !m_hooked)
            return;
        for (int i = 0; i < radios->ButtonCount(); ++i)
            if (radios->Button(i) == b)
                WriteRadioGroup(radios, i, i < radios->Items().size() ? radios->Items().at(i) : b->text());
    }

    void ComboActivated(int index) {
        auto *c = qobject_cast<QComboBox *>(sender());
        if (!c || !m_hooked)
            return;
        TLogEvent e(QStringLiteral("TComboBoxSelectEvent"));
        e.Set(QStringLiteral("WindowName"), WindowPath(c));
        e.Set(QStringLiteral("SelectedIndex"), index);
        e.Set(QStringLiteral("SelectedItem"),
              index < 0 ? QStringLiteral("<none>") : Quoted(c->itemText(index)));
        Write(e);
    }

    void TabClicked(int index) {
        auto *t = qobject_cast<QTabBar *>(sender());
        if (!t || index < 0 || index == t->currentIndex() || !m_hooked)
            return;
        TLogEvent e(QStringLiteral("TTabControlChangeEvent"));
        e.Set(QStringLiteral("WindowName"), WindowPath(TabOwner(t)));
        e.Set(QStringLiteral("TabIndex"), index);
        e.Set(QStringLiteral("TabName"), t->tabText(index));
        Write(e);
    }

    // A scroll button of a tab bar scrolls its tabs: written once the bar has scrolled, with the
    // first tab it then shows whole.
    void QueuePageScroll(QTabBar *bar, Qt::ArrowType arrow) {
        Queue([this, bar = QPointer<QTabBar>(bar), arrow] {
            if (!bar)
                return;
            const bool vertical =
                bar->shape() == QTabBar::RoundedEast || bar->shape() == QTabBar::RoundedWest ||
                bar->shape() == QTabBar::TriangularEast || bar->shape() == QTabBar::TriangularWest;
            // The tabs show from the edge of the bar or from behind a scroll button placed there.
            int first = 0;
            for (const QToolButton *b : bar->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
                const QRect g = b->geometry();
                if (b->isVisible() &&
                    (vertical ? g.center().y() < bar->height() / 2 : g.center().x() < bar->width() / 2))
                    first = std::max(first, vertical ? g.bottom() + 1 : g.right() + 1);
            }
            int position = -1;
            for (int i = 0; i < bar->count() && position < 0; ++i) {
                const QRect r = bar->tabRect(i);
                if (!r.isEmpty() && (vertical ? r.top() : r.left()) >= first)
                    position = i;
            }
            QString direction;
            switch (arrow) {
            case Qt::UpArrow:
                direction = QStringLiteral("Up");
                break;
            case Qt::DownArrow:
                direction = QStringLiteral("Down");
                break;
            case Qt::LeftArrow:
                direction = QStringLiteral("Left");
                break;
            default:
                direction = QStringLiteral("Right");
                break;
            }
            TLogEvent e(QStringLiteral("TPageScrollerScrollEvent"));
            e.Set(QStringLiteral("WindowName"), WindowPath(TabOwner(bar)));
            e.Set(QStringLiteral("Direction"), direction);
            e.Set(QStringLiteral("Position"), position);
            Write(e);
        });
    }

    // The menu item: its name and ": ", the captions of the submenus leading to it each followed
    // by " | ", its own caption up to a tab, and its command number (none in this program: 0).
    void MenuTriggered(QAction *a) {
        if (!a || a->menu() || !m_hooked)
            return;
        QStringList captions;
        for (QObject *o = a->parent(); auto *m = qobject_cast<QMenu *>(o); o = m->parent()) {
            if (!m->title().isEmpty())
                captions.prepend(m->title());
            if (!qobject_cast<QMenu *>(m->parent()))
                break;
        }
        QString path;
        for (const QString &c : captions)
            path += c + QStringLiteral(" | ");
        WriteAction(a, QString());
        TLogEvent e(QStringLiteral("TMenuEvent"));
        QString caption = a->text().section(u'\t', 0, 0);
        const QString name = a->objectName().isEmpty() ? QString() : a->objectName() + QStringLiteral(": ");
        e.Set(QStringLiteral("MenuCaption"),
              name + QStringLiteral("%1%2 [ ID = %3 ]").arg(path, caption).arg(0));
        Write(e);
    }

    // ---- item views --------------------------------------------------------------------------

    void ViewCurrentChanged(const QModelIndex &current) {
        QAbstractItemView *view = m_viewOfSelection.value(sender());
        if (!view || view->selectionModel() != sender() || !m_hooked)
            return;
        switch (KindOfView(view)) {
        case ViewKind::Grid:
            QueueGridCell(view, current);
            break;
        case ViewKind::Tree: {
            TLogEvent e(QStringLiteral("TTreeViewChangeEvent"));
            e.Set(QStringLiteral("WindowName"), WindowPath(view));
            e.Set(QStringLiteral("Index"), PreorderIndex(view->model(), current));
            Write(e);
            break;
        }
        case ViewKind::ListView:
            if (current.isValid()) {
                TLogEvent e(QStringLiteral("TListViewChangeEvent"));
                e.Set(QStringLiteral("WindowName"), WindowPath(view));
                e.Set(QStringLiteral("Index"), current.row());
                Write(e);
            }
            break;
        default:
            break;
        }
    }

    // The cell a grid moves to (the one clicked or made current), written after the input that
    // moved it when it is another cell than the one last written for that grid.
    void QueueGridCell(QAbstractItemView *view, const QModelIndex &cell) {
        if (!cell.isValid())
            return;
        Queue([this, view = QPointer<QAbstractItemView>(view), at = QPoint(cell.column(), cell.row())] {
            if (!view)
                return;
            if (!m_lastCell.contains(view))
                connect(view, &QObject::destroyed, this, [this](QObject *gone) { m_lastCell.remove(gone); });
            else if (m_lastCell.value(view) == at)
                return;
            m_lastCell.insert(view, at);
            TLogEvent e(QStringLiteral("TGridCellChangeEvent"));
            e.Set(QStringLiteral("WindowName"), WindowPath(view));
            e.Set(QStringLiteral("Cell"), QStringLiteral("%1, %2").arg(at.x()).arg(at.y()));
            Write(e);
        });
    }

    void TreeExpanded(const QModelIndex &index) { WriteTreeNode("TTreeViewExpandEvent", index); }
    void TreeCollapsed(const QModelIndex &index) { WriteTreeNode("TTreeViewCollapseEvent", index); }
    void WriteTreeNode(const char *cls, const QModelIndex &index) {
        auto *tree = qobject_cast<QTreeView *>(sender());
        if (!tree || !m_hooked || KindOfView(tree) != ViewKind::Tree)
            return;
        TLogEvent e(QString::fromLatin1(cls));
        e.Set(QStringLiteral("WindowName"), WindowPath(tree));
        e.Set(QStringLiteral("Index"), PreorderIndex(tree->model(), index));
        Write(e);
    }

    // An item of a check list box: one that shows a check box.
    static bool Checkable(const QListWidgetItem *item) {
        return item && item->data(Qt::CheckStateRole).isValid();
    }

    void ListRowChanged(int row) {
        auto *list = qobject_cast<QListWidget *>(sender());
        if (!list || !m_hooked)
            return;
        if (Checkable(list->item(row))) {
            QueueCheckList(list, row);
            return;
        }
        TLogEvent e(QStringLiteral("TListBoxSelectEvent"));
        e.Set(QStringLiteral("WindowName"), WindowPath(list));
        e.Set(QStringLiteral("SelectedIndex"), row);
        e.Set(QStringLiteral("SelectedItem"),
              row < 0 ? QStringLiteral("<none>") : Quoted(list->item(row)->text()));
        Write(e);
    }

    void ListItemChanged(QListWidgetItem *item) {
        auto *list = qobject_cast<QListWidget *>(sender());
        if (list && m_hooked && Checkable(item))
            QueueCheckList(list, list->row(item));
    }

    // A check list box's item with its check state, once the click or key has toggled it; the
    // same item in the same state is not written twice in a row.
    void QueueCheckList(QListWidget *list, int row) {
        Queue([this, list = QPointer<QListWidget>(list), row] {
            QListWidgetItem *item = list ? list->item(row) : nullptr;
            if (!item)
                return;
            // The enumeration's order: unchecked, checked, greyed.
            const int state = item->checkState() == Qt::Checked            ? 1
                              : item->checkState() == Qt::PartiallyChecked ? 2
                                                                           : 0;
            const QPoint written(row, state);
            if (m_lastCheck.value(list) == written && m_lastCheck.contains(list))
                return;
            if (!m_lastCheck.contains(list))
                connect(list, &QObject::destroyed, this, [this](QObject *gone) { m_lastCheck.remove(gone); });
            m_lastCheck.insert(list, written);
            TLogEvent e(QStringLiteral("TCheckListBoxEvent"));
            e.Set(QStringLiteral("WindowName"), WindowPath(list));
            e.Set(QStringLiteral("SelectedIndex"), row);
            e.Set(QStringLiteral("SelectedItem"), Quoted(item->text()));
            e.Set(QStringLiteral("CheckedState"), state);
            Write(e);
        });
    }

    // ---- headers -----------------------------------------------------------------------------

    // The list view a header belongs to, else null.
    static QTreeView *ListViewOf(QHeaderView *h) {
        auto *view = qobject_cast<QTreeView *>(h->parentWidget());
        return view && view->header() == h && KindOfView(view) == ViewKind::ListView ? view : nullptr;
    }

    void HeaderClicked(int section) {
        auto *h = qobject_cast<QHeaderView *>(sender());
        if (!h || !m_hooked || InsideCompound(h))
            return;
        QTreeView *list = ListViewOf(h);
        TLogEvent e(list ? QStringLiteral("TListViewColumnClickEvent") : QStringLiteral("THeaderClickEvent"));
        e.Set(QStringLiteral("WindowName"), WindowPath(list ? static_cast<QWidget *>(list) : h));
        e.Set(QStringLiteral("SectionIndex"), section);
        e.Set(QStringLiteral("SectionName"), SectionName(h, section));
        Write(e);
    }

    static QString SectionName(const QHeaderView *h, int section) {
        return h->model() ? h->model()->headerData(section, h->orientation()).toString() : QString();
    }

    // A section dragged to a new width: written with the width it has when the button is
    // released.
    void HeaderResized(int section) {
        auto *h = qobject_cast<QHeaderView *>(sender());
        if (!h || !m_hooked || !PressedOn(h) || InsideCompound(h))
            return;
        AtRelease(h, [this, h = QPointer<QHeaderView>(h), section] {
            if (!h)
                return;
            TLogEvent e(QStringLiteral("THeaderSizeEvent"));
            e.Set(QStringLiteral("WindowName"), WindowPath(h));
            e.Set(QStringLiteral("SectionIndex"), section);
            e.Set(QStringLiteral("SectionName"), SectionName(h, section));
            e.Set(QStringLiteral("Size"), h->sectionSize(section));
            Write(e);
        });
    }

    // ---- scroll bars, sliders, splitters, spin boxes, calendars -------------------------------

    void SliderMoved() {
        if (auto *s = qobject_cast<QAbstractSlider *>(sender()); s && m_hooked && PressedOn(s))
            AtRelease(s, [this, s = QPointer<QAbstractSlider>(s)] { WriteSlider(s); });
    }
    void SliderReleased() {
        if (auto *s = qobject_cast<QAbstractSlider *>(sender()); s && m_hooked)
            AtRelease(s, [this, s = QPointer<QAbstractSlider>(s)] { WriteSlider(s); });
    }
    // A scroll bar's position, named by its scroll area; a slider is a track bar.
    void WriteSlider(QAbstractSlider *s) {
        if (!s)
            return;
        if (auto *bar = qobject_cast<QScrollBar *>(s)) {
            TLogEvent e(QStringLiteral("TScrollBarEvent"));
            e.Set(QStringLiteral("WindowName"), WindowPath(ScrollBarOwner(bar)));
            e.Set(QStringLiteral("Orientation"), bar->orientation() == Qt::Horizontal
                                                     ? QStringLiteral("horizontal")
                                                     : QStringLiteral("vertical"));
            e.Set(QStringLiteral("Position"), bar->value());
            Write(e);
            return;
        }
        TLogEvent e(QStringLiteral("TTrackBarChangeEvent"));
        e.Set(QStringLiteral("WindowName"), WindowPath(s));
        e.Set(QStringLiteral("Position"), s->value());
        Write(e);
    }

    // A splitter's handle dragged: written at the release with the handle's left edge (side by
    // side) or top edge (one above the other).
    void SplitterMoved(int, int index) {
        auto *s = qobject_cast<QSplitter *>(sender());
        if (!s || !m_hooked || !PressedOn(s))
            return;
        AtRelease(s, [this, s = QPointer<QSplitter>(s), index] {
            QSplitterHandle *handle = s ? s->handle(index) : nullptr;
            if (!handle)
                return;
            TLogEvent e(QStringLiteral("TSplitterEvent"));
            e.Set(QStringLiteral("WindowName"), WindowPath(s));
            e.Set(QStringLiteral("Position"),
                  s->orientation() == Qt::Horizontal ? handle->geometry().left() : handle->geometry().top());
            Write(e);
        });
    }

    // A spin box stepped by its arrows or the arrow keys: written at the release when its value
    // changed; a date edit's date is a calendar change.
    void WatchStep(QAbstractSpinBox *spin) {
        if (WaitsForRelease(spin) || InsideCompound(spin))
            return;
        AtRelease(spin, [this, spin = QPointer<QAbstractSpinBox>(spin), start = spin->text()] {
            if (!spin || spin->text() == start)
                return;
            if (auto *date = qobject_cast<QDateTimeEdit *>(spin.data())) {
                WriteCalendar(date, date->dateTime());
                return;
            }
            int position = 0;
            if (auto *whole = qobject_cast<QSpinBox *>(spin.data()))
                position = whole->value();
            else if (auto *real = qobject_cast<QDoubleSpinBox *>(spin.data()))
                position = qRound(real->value());
            TLogEvent e(QStringLiteral("TUpDownChangeEvent"));
            e.Set(QStringLiteral("WindowName"), WindowPath(spin));
            e.Set(QStringLiteral("Position"), position);
            Write(e);
        });
    }

    void CalendarChanged() {
        auto *c = qobject_cast<QCalendarWidget *>(sender());
        if (!c || !m_hooked)
            return;
        Queue([this, c = QPointer<QCalendarWidget>(c)] {
            if (c)
                WriteCalendar(c, QDateTime(c->selectedDate(), QTime(0, 0)));
        });
    }

    void WriteCalendar(QWidget *w, const QDateTime &when) {
        TLogEvent e(QStringLiteral("TCalendarChangeEvent"));
        e.Set(QStringLiteral("WindowName"), WindowPath(w));
        try {
            e.Set(QStringLiteral("DateTime"), TDateTime::fromQDateTime(when).value());
        } catch (const EConvertError &) {
            return; // no date a day count can hold
        }
        Write(e);
    }

    std::unique_ptr<TLogFile> m_file;
    TErrorJournalProvider *m_previousErrorJournal = nullptr;
    // The edit that has the focus and its text when it got it (held here only, never written).
    QPointer<QWidget> m_edit;
    QString m_editText;
    // The cell editor being typed into: its view, its cell, its text when it got the focus
    // (held here only, never written) and whether Escape cancelled it.
    QPointer<QWidget> m_itemEditor;
    QPointer<QAbstractItemView> m_itemEditView;
    QPersistentModelIndex m_itemEditIndex;
    QString m_itemEditStart;
    bool m_itemEditReverted = false;
    QPointer<QKeySequenceEdit> m_hotKey;
    QKeySequence m_hotKeyStart;
    QPointer<QDateTimeEdit> m_popupEdit;
    QDateTime m_popupStart;
    // Where the mouse button or key now held went, and what its release writes.
    QPointer<QWidget> m_pressTarget;
    std::vector<std::pair<const QObject *, std::function<void()>>> m_atRelease;
    // The views by their selection models; per grid the last cell written, per check list box
    // the last item and state written.
    QHash<QObject *, QPointer<QAbstractItemView>> m_viewOfSelection;
    QHash<QObject *, QPoint> m_lastCell;
    QHash<QObject *, QPoint> m_lastCheck;
    std::pair<quint64, QPointF> m_lastRelease{0, {}};
    bool m_hooked = false;
};

namespace {

TEventRecorder *OpenRecorder() {
    return qApp ? qApp->findChild<TEventRecorder *>(kRecorderName, Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

TFTEventJournal::TFTEventJournal(QObject *owner) : QObject(owner) {
    for (const QString &name : EventClassNames())
        m_logEvents.append(name + QStringLiteral("=1"));
}

TFTEventJournal::~TFTEventJournal() {
    try {
        SetActive(false);
    } catch (const Exception &e) {
        qCWarning(lcMaintenance) << "event journal not closed:" << e.Message();
    }
}

QStringList TFTEventJournal::EventClassNames() {
    QStringList names;
    for (const char *n : kFamilyClasses)
        names.append(QString::fromLatin1(n));
    return names;
}

QString TFTEventJournal::ActiveFileName() {
    const TEventRecorder *r = OpenRecorder();
    return r ? r->FileName() : QString();
}

void TFTEventJournal::RefuseWhileOpen(const QString &oldValue, const QString &newValue) const {
    if (oldValue != newValue && GetActive())
        throw EEventJournalError(QStringLiteral("Event journal is already open"));
}

void TFTEventJournal::SetApplicationID(const QString &id) {
    RefuseWhileOpen(m_applicationID, id);
    m_applicationID = id;
}

void TFTEventJournal::SetFilename(const QString &fileName) {
    RefuseWhileOpen(m_filename, fileName);
    m_filename = fileName;
}

void TFTEventJournal::SetLogEvents(const QStringList &lines) {
    m_logEvents = lines;
    ApplyLogEvents();
}

bool TFTEventJournal::GetActive() const {
    return OpenRecorder() != nullptr;
}

void TFTEventJournal::SetActive(bool active) {
    if (active == GetActive())
        return;
    if (active)
        Start();
    else
        Stop();
}

void TFTEventJournal::Loaded() {
    if (AutoStart) {
        if (GetActive())
            throw EEventJournalError(QStringLiteral("Event journal is already open"));
        Start();
    }
}

void TFTEventJournal::ApplyLogEvents() {
    TEventRecorder *r = OpenRecorder();
    for (qsizetype i = m_logEvents.size() - 1; i >= 0; --i) {
        const QString &line = m_logEvents[i];
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) {
            m_logEvents.removeAt(i);
            continue;
        }
        if (r)
            r->Stream().SetClassEnabled(line.left(eq), line.mid(eq + 1, 1) != u"0");
    }
}

namespace {

void WriteMark(const QString &cls, const QString &property, const QString &value) {
    TEventRecorder *r = OpenRecorder();
    if (!r)
        return;
    TLogEvent e(cls);
    if (!property.isEmpty())
        e.Set(property, value);
    r->Write(e);
}

} // namespace

void TFTEventJournal::WriteUserMessage(const QString &message) {
    WriteMark(QStringLiteral("TUserMessageEvent"), QStringLiteral("Message"), message);
}

void TFTEventJournal::EnterSection(const QString &name) {
    WriteMark(QStringLiteral("TEnterSectionEvent"), QStringLiteral("Name"), name);
}

void TFTEventJournal::LeaveSection(const QString &name) {
    WriteMark(QStringLiteral("TLeaveSectionEvent"), QStringLiteral("Name"), name);
}

void TFTEventJournal::Separator() {
    WriteMark(QStringLiteral("TSeparatorEvent"), QString(), QString());
}

void TFTEventJournal::DoStartLog() {
    if (OnStartLog)
        OnStartLog();
}

void TFTEventJournal::DoStopLog() {
    if (OnStopLog)
        OnStopLog();
}

void TFTEventJournal::Start() {
    if (GetActive())
        throw EEventJournalError(QStringLiteral("Event journal is already open"));
    auto *recorder = new TEventRecorder(OpenLogFile(EventLogFileName(m_filename), true));
    TLogEvent start(QStringLiteral("TStartSessionEvent"));
    start.Set(QStringLiteral("BeginTime"), TDateTime::now().value());
    start.Set(QStringLiteral("Identifier"), m_applicationID);
    try {
        recorder->Stream().WriteEvent(start);
    } catch (...) {
        delete recorder;
        throw;
    }
    recorder->Hook();
    ApplyLogEvents();
    DoStartLog();
}

void TFTEventJournal::Stop() {
    TEventRecorder *recorder = OpenRecorder();
    if (!recorder)
        return;
    DoStopLog();
    // The filter goes first, so that nothing of the stop itself is recorded.
    recorder->Unhook();
    recorder->WriteStop();
    delete recorder;
}
