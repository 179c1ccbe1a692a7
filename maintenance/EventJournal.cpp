#include "maintenance/EventJournal.h"

#include "maintenance/Logging.h"
#include "platform/core/TDateTime.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

#include <memory>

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

bool IsPasswordEdit(const QLineEdit *e) {
    return e->echoMode() != QLineEdit::Normal;
}

// The text of an edit as recorded: in double quotes; a memo's first 50 characters and "...";
// an edit with hidden input its length in password characters only, never the text.
QString EditValue(const QWidget *w) {
    if (const auto *e = qobject_cast<const QLineEdit *>(w)) {
        if (IsPasswordEdit(e))
            return QString(e->text().size(), u'*');
        return u'"' + e->text() + u'"';
    }
    if (const auto *m = qobject_cast<const QPlainTextEdit *>(w))
        return u'"' + m->toPlainText().left(50) + QStringLiteral("...\"");
    if (const auto *m = qobject_cast<const QTextEdit *>(w))
        return u'"' + m->toPlainText().left(50) + QStringLiteral("...\"");
    return {};
}

bool IsEdit(const QWidget *w) {
    // The edit inside an editable combo box is the combo box's: its entry is recorded as its
    // selection when it loses the focus.
    if (qobject_cast<const QComboBox *>(w ? w->parentWidget() : nullptr))
        return false;
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
           qobject_cast<const QTextEdit *>(w);
}

QString ShowCommand(Qt::WindowStates state) {
    if (state & Qt::WindowMinimized)
        return QStringLiteral("minimize");
    if (state & Qt::WindowMaximized)
        return QStringLiteral("show maximized");
    return QStringLiteral("restore");
}

} // namespace

// The open journal: the file, the application-wide event filter, and what the filter needs to
// remember between events (the edit that has the focus and its text when it got it).
class TEventRecorder : public QObject {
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
        if (m_hooked)
            WriteStop();
    }

    void Hook() {
        qApp->installEventFilter(this);
        m_hooked = true;
        // An edit that has the focus already is watched from now on.
        if (QWidget *w = QApplication::focusWidget(); w && IsEdit(w)) {
            m_edit = w;
            m_editText = EditValue(w);
        }
    }
    void Unhook() {
        qApp->removeEventFilter(this);
        m_hooked = false;
    }

    void WriteStop() {
        TLogEvent stop(QStringLiteral("TStopSessionEvent"));
        stop.Set(QStringLiteral("EndTime"), TDateTime::now().value());
        Write(stop);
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
            break;
        case QEvent::FocusIn:
            WriteWindowEvent("TSetFocusEvent", w);
            if (IsEdit(w)) {
                m_edit = w;
                m_editText = EditValue(w);
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Shortcut: // an accelerator key presses the control
            WatchChoices(w);
            break;
        case QEvent::MouseButtonRelease:
            WriteClick(w, static_cast<QMouseEvent *>(event));
            break;
        default:
            break;
        }
        return false;
    }

private:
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

    // An edit that loses the focus with another text than it had when it got it.
    void EndEdit(QWidget *w) {
        if (w != m_edit)
            return;
        const QString text = EditValue(w);
        m_edit = nullptr;
        if (text == m_editText)
            return;
        TLogEvent e(QStringLiteral("TEditEvent"));
        e.Set(QStringLiteral("WindowName"), WindowPath(w));
        e.Set(QStringLiteral("Text"), text);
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

    // A control about to be chosen by a key or a click tells its choice once it is made: the
    // button's click, the combo box's selection, the tab bar's change, the menu's item.
    void WatchChoices(QWidget *w) {
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            connect(b, &QAbstractButton::clicked, this, &TEventRecorder::ButtonClicked, Qt::UniqueConnection);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            connect(c, &QComboBox::activated, this, &TEventRecorder::ComboActivated, Qt::UniqueConnection);
        else if (auto *t = qobject_cast<QTabBar *>(w))
            connect(t, &QTabBar::tabBarClicked, this, &TEventRecorder::TabClicked, Qt::UniqueConnection);
        else if (auto *m = qobject_cast<QMenu *>(w))
            connect(m, &QMenu::triggered, this, &TEventRecorder::MenuTriggered, Qt::UniqueConnection);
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
        if (!b)
            return;
        const QString path = WindowPath(b);
        if (auto *t = qobject_cast<QToolButton *>(b)) {
            WriteAction(t->defaultAction(), path);
            TLogEvent e(QStringLiteral("TToolButtonEvent"));
            e.Set(QStringLiteral("WindowName"), path);
            e.Set(QStringLiteral("Action"), QStringLiteral("clicked"));
            Write(e);
            return;
        }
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

    void ComboActivated(int index) {
        auto *c = qobject_cast<QComboBox *>(sender());
        if (!c)
            return;
        TLogEvent e(QStringLiteral("TComboBoxSelectEvent"));
        e.Set(QStringLiteral("WindowName"), WindowPath(c));
        e.Set(QStringLiteral("SelectedIndex"), index);
        e.Set(QStringLiteral("SelectedItem"),
              index < 0 ? QStringLiteral("<none>") : u'"' + c->itemText(index) + u'"');
        Write(e);
    }

    void TabClicked(int index) {
        auto *t = qobject_cast<QTabBar *>(sender());
        if (!t || index < 0 || index == t->currentIndex())
            return;
        TLogEvent e(QStringLiteral("TTabControlChangeEvent"));
        e.Set(QStringLiteral("WindowName"), WindowPath(t->parentWidget() ? t->parentWidget() : t));
        e.Set(QStringLiteral("TabIndex"), index);
        e.Set(QStringLiteral("TabName"), t->tabText(index));
        Write(e);
    }

    // The menu item: its name and ": ", the captions of the submenus leading to it each followed
    // by " | ", its own caption up to a tab, and its command number (none in this program: 0).
    void MenuTriggered(QAction *a) {
        if (!a || a->menu())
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

    std::unique_ptr<TLogFile> m_file;
    QPointer<QWidget> m_edit;
    QString m_editText;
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
