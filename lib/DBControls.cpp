/*
 * Ties an edit, a check box and a radio group to a field of a dataset. The callbacks of m_link
 * show the field in the control and write the control's value back; a user's change asks
 * EnsureEditing first and is then reported with m_link.Modified(), and CommitInput passes it on
 * when the focus leaves or Enter is pressed. Keys are looked up in static tables whose handlers
 * say whether the key is used up or goes on to the widget. The edit has two states, a frame state
 * for moving and commands and a text state for typing, so its table has two columns.
 */
#include "lib/DBControls.h"

#include "lib/KeyTables.h"
#include "lib/Logging.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/ControlEvents.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyleOptionFrame>
#include <QtWidgets/QVBoxLayout>

namespace {

bool IsFloatField(const TField *field) {
    return field &&
           (field->DataType() == ftFloat || field->DataType() == ftCurrency || field->DataType() == ftBCD);
}

// Keys that change the text of an edit when the widget handles them.
bool ChangesText(const QKeyEvent *event) {
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        return true;
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
        return true;
    const QString text = event->text();
    // Control characters such as Tab (9) and letters typed with Ctrl do not count, so Ctrl+C can
    // copy from a field that may not be edited.
    return !text.isEmpty() && text.at(0) >= QChar(32) && !(event->modifiers() & Qt::ControlModifier);
}

// Keys that the edit's frame state passes on unchanged instead of typing over.
bool PassesFrameUnchanged(int key) {
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_F5:
    case Qt::Key_F7:
    case Qt::Key_F11:
    case Qt::Key_F12:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Menu:
    // A modifier arrives as a key of its own before the letter; if it were typed over, pressing
    // Shift alone would end the frame state.
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Pause:
        return true;
    default:
        return false;
    }
}

// The command is a member of the common base, so one helper serves the tables of the three
// controls.
template <class C> KeyOutcome Do(C &c, void (TFDataControl::*command)()) {
    (c.*command)();
    return KeyOutcome::Consumed;
}

template <class C> KeyOutcome Focus(C &c, TFocusDirection direction) {
    c.FocusTo(direction);
    return KeyOutcome::Consumed;
}

constexpr int KeyBackslash = Qt::Key_Backslash;
// Generic in the control, so that it fits a table cell of whatever control type; the key is left
// to the widget.
const auto PlatformKey = [](auto &, KeyMods) { return KeyOutcome::Platform; };

// The moves shared by every data control's table (the edit's frame state).
template <class C> KeyOutcome PageUp(C &c, KeyMods m) {
    return Ctrl(m) ? Do(c, &TFDataControl::FirstRecord) : Do(c, &TFDataControl::BackOne);
}
template <class C> KeyOutcome PageDown(C &c, KeyMods m) {
    return Ctrl(m) ? Do(c, &TFDataControl::LastRecord) : Do(c, &TFDataControl::ForwardOne);
}
// Ctrl changes the kind of move here, not its length: plain Home goes to the first control,
// Ctrl+Home to the prior record. With the page keys both forms move through records.
template <class C> KeyOutcome Home(C &c, KeyMods m) {
    return Ctrl(m) ? Do(c, &TFDataControl::PriorRecord) : Focus(c, fdFirst);
}
template <class C> KeyOutcome End(C &c, KeyMods m) {
    return Ctrl(m) ? Do(c, &TFDataControl::NextRecord) : Focus(c, fdLast);
}
template <class C> KeyOutcome Left(C &c, KeyMods m) {
    // Ctrl is tested before Shift, so Ctrl+Shift+Left goes to the first control; Shift+Left alone
    // is left to the widget for selecting.
    if (Ctrl(m))
        return Focus(c, fdFirst);
    return Shift(m) ? KeyOutcome::Platform : Focus(c, fdPrior);
}
// `shifted`: what Shift+Right does (the edit types over, the others leave it to the widget).
template <class C> KeyOutcome Right(C &c, KeyMods m, KeyOutcome shifted) {
    if (Ctrl(m))
        return Focus(c, fdLast);
    return Shift(m) ? shifted : Focus(c, fdNext);
}
template <class C> KeyOutcome Up(C &c, KeyMods m) {
    return Ctrl(m) ? KeyOutcome::Platform : Focus(c, fdAbove);
}
template <class C> KeyOutcome Down(C &c, KeyMods m) {
    return Ctrl(m) ? KeyOutcome::Platform : Focus(c, fdBelow);
}
// Ctrl+key runs the command; otherwise `plain`.
template <class C>
KeyOutcome CtrlCommand(C &c, KeyMods m, void (TFDataControl::*command)(), KeyOutcome plain) {
    return Ctrl(m) ? Do(c, command) : plain;
}
// Ctrl+Insert comes here in spirit with append set and Ctrl+N with it clear; without Ctrl the
// caller's `plain` decides.
template <class C> KeyOutcome CtrlNewRecord(C &c, KeyMods m, bool append, KeyOutcome plain) {
    if (!Ctrl(m))
        return plain;
    c.NewRecord(append);
    return KeyOutcome::Consumed;
}
// F4: default value (Shift) or duplication when the field may be duplicated; else `otherwise`.
template <class C> KeyOutcome F4(C &c, KeyMods m, KeyOutcome otherwise) {
    if (!c.CanDuplicate())
        return otherwise;
    return Shift(m) ? Do(c, &TFDataControl::DefaultValue) : Do(c, &TFDataControl::Duplicate);
}
// The modifiers are not looked at, so F9 saves with Shift or Ctrl held as well.
template <class C> KeyOutcome Save(C &c, KeyMods) {
    c.Save();
    return KeyOutcome::Consumed;
}

// --- TFDBEdit -------------------------------------------------------------------------------

using E = TFDBEdit;
// clang-format off
const KeyRow2<E> EditKeys[] = {
//   key               frame state                                                              text state
    {Qt::Key_Return,   [](E &e, KeyMods m) { return e.FrameEnter(m); },                         [](E &e, KeyMods m) { return e.TextEnter(m); }},
    {Qt::Key_Enter,    [](E &e, KeyMods m) { return e.FrameEnter(m); },                         [](E &e, KeyMods m) { return e.TextEnter(m); }},
    {Qt::Key_Escape,   [](E &e, KeyMods) { return e.DataSet() && e.DataSet()->State() == dsBrowse
                                                    ? KeyOutcome::Platform : Do(e, &TFDataControl::CancelRecord); },
                       [](E &e, KeyMods) { e.DataLink().Reset(); e.SetFrame(true); return KeyOutcome::Consumed; }},
    {Qt::Key_Space,    [](E &e, KeyMods) { return e.FrameSpace(); },                            PlatformKey},
    {Qt::Key_PageUp,   PageUp<E>,                                                               PlatformKey},
    {Qt::Key_PageDown, PageDown<E>,                                                             PlatformKey},
    {Qt::Key_Home,     Home<E>,                                                                 PlatformKey},
    {Qt::Key_End,      End<E>,                                                                  PlatformKey},
    {Qt::Key_Left,     Left<E>,                                                                 PlatformKey},
    {Qt::Key_Right,    [](E &e, KeyMods m) { return Right(e, m, KeyOutcome::TypeOver); },       PlatformKey},
    {Qt::Key_Up,       Up<E>,                                                                   PlatformKey},
    {Qt::Key_Down,     Down<E>,                                                                 PlatformKey},
    {Qt::Key_Insert,   [](E &e, KeyMods m) { if (Ctrl(m)) { e.NewRecord(true); } else { e.LeaveFrame(false); }
                                             // Plain Insert opens the text with the caret at its
                                             // start, F2 with the caret at its end.
                                             return KeyOutcome::Consumed; },
                       [](E &e, KeyMods m) { e.NewRecord(Ctrl(m)); return KeyOutcome::Consumed; }},
    {Qt::Key_Delete,   [](E &e, KeyMods m) { return CtrlCommand(e, m, &TFDataControl::DeleteRecords, KeyOutcome::TypeOver); },
                       PlatformKey},
    {Qt::Key_Y,        [](E &e, KeyMods m) { return CtrlCommand(e, m, &TFDataControl::DeleteRecords, KeyOutcome::TypeOver); },
                       PlatformKey},
    {Qt::Key_N,        [](E &e, KeyMods m) { return CtrlNewRecord(e, m, false, KeyOutcome::TypeOver); }, PlatformKey},
    {Qt::Key_U,        [](E &e, KeyMods m) { return CtrlCommand(e, m, &TFDataControl::CancelAndRefresh, KeyOutcome::TypeOver); },
                       PlatformKey},
    {KeyBackslash,     [](E &e, KeyMods m) { return CtrlCommand(e, m, &TFDataControl::NextRecordFirstControl, KeyOutcome::TypeOver); },
                       PlatformKey},
    {Qt::Key_F2,       [](E &e, KeyMods m) { if (e.InterfaceMode() == imOld || Shift(m)) { e.ContinuousEntry(); }
                                             else { e.LeaveFrame(true); }
                                             return KeyOutcome::Consumed; },
                       PlatformKey},
    {Qt::Key_F4,       [](E &e, KeyMods m) { return F4(e, m, KeyOutcome::TypeOver); },
                       [](E &e, KeyMods) { e.AccentCycle(); return KeyOutcome::Consumed; }},
    {Qt::Key_F5,       [](E &e, KeyMods) { if (e.InterfaceMode() == imOld) { e.ShowContextMenu(); }
                                           else { e.CancelAndRefresh(); }
                                           // The key still goes on to QLineEdit after the command;
                                           // it carries no text, so nothing is typed.
                                           return KeyOutcome::Platform; },
                       PlatformKey},
    {Qt::Key_F8,       [](E &e, KeyMods m) { if (Shift(m)) { e.ClearMarks(); } else { e.ToggleMark(); }
                                             // After the mark is changed, TypeOver ends the frame
                                             // state and selects the whole text, though F8 itself
                                             // types nothing.
                                             return KeyOutcome::TypeOver; },
                       PlatformKey},
    {Qt::Key_F9,       Save<E>,                                                                 Save<E>},
};
// clang-format on

} // namespace

TFDBEdit::TFDBEdit(QWidget *parent) : QLineEdit(parent) {
    m_colors.Take(palette());
    m_link.OnDataChange = [this] { ShowField(); };
    // The edit is read-only while the link is not editing. PlatformKey therefore calls
    // EnsureEditing before it hands a changing key to QLineEdit, which would otherwise ignore it.
    m_link.OnEditingChange = [this] { QLineEdit::setReadOnly(!m_link.Editing()); };
    m_link.OnActiveChange = [this] { QLineEdit::setReadOnly(!m_link.Editing()); };
    m_link.OnUpdateData = [this] {
        if (TField *field = m_link.Field())
            field->SetText(text());
    };
    m_link.OnFocusControl = [this] { setFocus(Qt::OtherFocusReason); };
    // textEdited does not come from setText, so showing a record is not taken for a change by the
    // user.
    connect(this, &QLineEdit::textEdited, this, [this] { m_link.Modified(); });
    QLineEdit::setReadOnly(true);
}

TFDBEdit::~TFDBEdit() = default;

// Runs on each data change of the link and also when the focus comes or goes, because the text
// depends on the focus: the field's editing form while the user can type, its display form
// otherwise.
void TFDBEdit::ShowField() {
    TField *field = m_link.Field();
    if (!field) {
        setText(QString());
        return;
    }
    setAlignment(HorizontalAlignment(field->Alignment()) | Qt::AlignVCenter);
    // The limit has to be set before the text, since QLineEdit cuts a text at the limit in force.
    if (field->DataType() == ftString && field->Size() > 0)
        setMaxLength(field->Size());
    setText(hasFocus() && m_link.CanModify() ? field->Text() : field->DisplayText());
    // A value longer than the edit shows its beginning, not its end where setText leaves the caret.
    if (!hasFocus())
        setCursorPosition(0);
    update();
}

// The flag decides three things together: the column of EditKeys, the colours and the way
// paintEvent draws.
void TFDBEdit::SetFrame(bool on) {
    if (on == m_frame)
        return;
    m_frame = on;
    m_colors.Apply(this, on);
    update();
}

// In the frame state the colour is just stored; SetFrame(false) brings it in later.
void TFDBEdit::SetBaseColor(const QColor &color) {
    m_colors.base = color;
    if (!m_frame)
        m_colors.Apply(this, false);
}

// The handler gets the next control by reference and may put another in its place, so callers have
// to use their variable again after the call.
void TFDBEdit::DoKeyEnterPress(QWidget *&nextControl) {
    if (OnKeyEnterPress)
        OnKeyEnterPress(this, nextControl);
}

void TFDBEdit::SaveInputState() {
    m_savedCursor = cursorPosition();
    m_savedSelStart = selectionStart();
    m_savedSelLength = selectionLength();
}

void TFDBEdit::RestoreInputState() {
    // QLineEdit gives -1 as the start when nothing is selected, and then the caret position alone
    // is restored.
    if (m_savedSelStart >= 0)
        setSelection(m_savedSelStart, m_savedSelLength);
    else
        setCursorPosition(m_savedCursor);
}

void TFDBEdit::ValueChangedMeanwhile() {
    // The stored value shown whole, as on entry: the next key types over it or moves on.
    SetFrame(true);
}

// Opens the text state with nothing selected, so that typing adds to the value, where the
// type-over path replaces it.
void TFDBEdit::LeaveFrame(bool atEnd) {
    deselect();
    setCursorPosition(atEnd ? int(text().size()) : 0);
    SetFrame(false);
}

// Space empties the field and then lets the default value fill it. The space itself is not typed,
// and the result is left selected so that the next key replaces it. When editing is refused the
// frame state stays.
KeyOutcome TFDBEdit::FrameSpace() {
    TField *field = m_link.Field();
    if (field) {
        if (!EnsureEditing())
            return KeyOutcome::Consumed;
        field->Clear();
        DoDefaultDBValue(field);
    }
    SetFrame(false);
    selectAll();
    return KeyOutcome::Consumed;
}

// Steps to the next record and puts the focus on the first control, also when the step raises, in
// which case the exception goes on afterwards. With checkEnd nothing happens at the end of the
// dataset, unless a record is being inserted.
void TFDBEdit::WrapToNextRecord(bool checkEnd) {
    TDataSet *ds = DataSet();
    if (!ds || (checkEnd && ds->Eof() && ds->State() != dsInsert))
        return;
    try {
        ds->Next();
    } catch (...) {
        FindNextControl(this, fdFirst)->setFocus(Qt::OtherFocusReason);
        throw;
    }
    FindNextControl(this, fdFirst)->setFocus(Qt::OtherFocusReason);
}

KeyOutcome TFDBEdit::FrameEnter(KeyMods mods) {
    if (Ctrl(mods)) {
        Save();
        SendEnterNotify(this);
        return KeyOutcome::Consumed;
    }
    if (!CommitInput())
        return KeyOutcome::Consumed;
    // FindNextControl gives back this control when there is no further one; the two branches below
    // rest on that.
    QWidget *next = FindNextControl(this, fdNext);
    if (next != this) {
        // The focus moves before the handler is called, so that this edit has been left and the
        // next one entered by then. It is set again afterwards because the handler may have chosen
        // another control.
        next->setFocus(Qt::OtherFocusReason);
        DoKeyEnterPress(next);
        next->setFocus(Qt::OtherFocusReason);
    } else {
        QWidget *first = FindNextControl(this, fdFirst);
        first->setFocus(Qt::OtherFocusReason);
        DoKeyEnterPress(first);
        // Sent before the step to the next record, since that step may raise and the notification
        // would then be skipped.
        SendEnterNotify(this);
        WrapToNextRecord(true);
        return KeyOutcome::Consumed;
    }
    SendEnterNotify(this);
    return KeyOutcome::Consumed;
}

KeyOutcome TFDBEdit::TextEnter(KeyMods mods) {
    // The typed text goes to the field first, so that a refused text stays in the text state
    // for correction.
    if (!CommitInput())
        return KeyOutcome::Consumed;
    SetFrame(true);
    if (Ctrl(mods)) {
        Save();
        return KeyOutcome::Consumed;
    }
    QWidget *next = FindNextControl(this, fdNext);
    if (next != this) {
        next->setFocus(Qt::OtherFocusReason);
        auto *nextEdit = qobject_cast<TFDBEdit *>(next);
        // A focus change is delivered at once, so an edit that was entered is already in its frame
        // state here. Other kinds of control get the focus without the handler being called.
        if (nextEdit && nextEdit->Frame()) {
            DoKeyEnterPress(next);
            next->setFocus(Qt::OtherFocusReason);
            // Cast anew, because the handler may have replaced `next`.
            if (auto *target = qobject_cast<TFDBEdit *>(next); target && target->hasFocus())
                target->SetFrame(true);
        }
        return KeyOutcome::Consumed;
    }
    QWidget *first = FindNextControl(this, fdFirst);
    DoKeyEnterPress(first);
    WrapToNextRecord(false);
    // WrapToNextRecord puts the focus on the first control by itself; this call gives it to the
    // one the handler chose.
    first->setFocus(Qt::OtherFocusReason);
    return KeyOutcome::Consumed;
}

KeyOutcome TFDBEdit::ShowContextMenu() {
    // Sent as if from the keyboard, with the menu's position at the lower left corner of the edit.
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(0, height()),
                           mapToGlobal(QPoint(0, height())));
    QCoreApplication::sendEvent(this, &menu);
    return KeyOutcome::Consumed;
}

void TFDBEdit::AccentCycle() {
    // The function passed in gives the permission: false when editing is refused, otherwise the
    // link is marked as modified.
    CycleAccentAtCaret(this, [this] {
        if (!EnsureEditing())
            return false;
        m_link.Modified();
        return true;
    });
}

bool TFDBEdit::HandleAltKey(QKeyEvent *event) {
    const int key = event->key();
    // Alt with the arrow and page keys moves between marks in the frame state alone; in the text
    // state these keys fall through to QLineEdit.
    if (m_frame) {
        switch (key) {
        case Qt::Key_Down:
            NextMark();
            return true;
        case Qt::Key_Up:
            PriorMark();
            return true;
        case Qt::Key_PageUp:
            FirstMark();
            return true;
        case Qt::Key_PageDown:
            LastMark();
            return true;
        default:
            break;
        }
    }
    if (key == Qt::Key_V) {
        // Alt+V counts as handled even when editing is refused, so the key does not go on to
        // QLineEdit.
        if (EnsureEditing()) {
            insert(QStringLiteral("@"));
            m_link.Modified();
        }
        return true;
    }
    return false;
}

// The last stop of keys that no command used up. Typing over first selects the whole value: with
// 120 in the frame, the key 5 leaves just 5.
void TFDBEdit::PlatformKey(QKeyEvent *event, bool typeOver) {
    if (typeOver) {
        SetFrame(false);
        selectAll();
    }
    // A key that would change the text is dropped when the field cannot be edited; moving and
    // copying still work.
    if (ChangesText(event) && !EnsureEditing())
        return;
    // Point and comma both become the configured decimal separator, so the numeric keypad works
    // with either layout: with a comma configured, typing 12.5 gives 12,5.
    if (event->text().size() == 1 && IsFloatField(m_link.Field()) &&
        (event->text() == QLatin1String(".") || event->text() == QLatin1String(","))) {
        QKeyEvent decimal(event->type(), event->key(), event->modifiers(),
                          QString(QChar(FormatSettings::DecimalSeparator)));
        QLineEdit::keyPressEvent(&decimal);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TFDBEdit::keyPressEvent(QKeyEvent *event) {
    const KeyMods mods = event->modifiers();
    // Alt is settled before the table is searched, so the rows of EditKeys do not have to consider
    // it.
    if (mods & Qt::AltModifier) {
        RunGuarded([&] {
            if (!HandleAltKey(event))
                QLineEdit::keyPressEvent(event);
        });
        return;
    }
    KeyOutcome outcome;
    // The current state picks the column. A key without a row is typed over in the frame state,
    // unless PassesFrameUnchanged lists it, and goes to QLineEdit in the text state.
    if (const KeyRow2<E> *row = FindKeyRow(EditKeys, event->key()))
        outcome = Guarded([&] { return (m_frame ? row->frame : row->text)(*this, mods); });
    else if (m_frame)
        outcome = PassesFrameUnchanged(event->key()) ? KeyOutcome::Platform : KeyOutcome::TypeOver;
    else
        outcome = KeyOutcome::Platform;
    if (outcome == KeyOutcome::Consumed)
        return;
    // Guarded like the commands, because field and dataset calls may raise and Qt does not support
    // exceptions leaving an event handler.
    RunGuarded([&] { PlatformKey(event, outcome == KeyOutcome::TypeOver); });
}

void TFDBEdit::focusInEvent(QFocusEvent *event) {
    QLineEdit::focusInEvent(event);
    // The user comes to the control: typing here is another attempt to edit. The focus coming
    // back from a box (the window active again) keeps the attempt that showed it.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        m_link.NewAttempt();
    if (!m_entry.Enters())
        return;
    // Qt moves the focus before it delivers the press, so mousePressEvent can tell the click that
    // entered the edit from a later one.
    m_focusByClick = event->reason() == Qt::MouseFocusReason;
    // The edit has the focus by now, so this changes the text from the display form to the editing
    // form.
    ShowField();
    SetFrame(true);
    TField *field = m_link.Field();
    // An empty field of a record being inserted gets its default value when the user arrives, not
    // when the record is created.
    if (field && field->IsNull() && DataSource() && DataSource()->State() == dsInsert)
        RunGuarded([&] { DoDefaultDBValue(field); });
}

void TFDBEdit::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    if (!m_entry.Leaves(event))
        return;
    m_focusByClick = false;
    SetFrame(false);
    // The focus is on its way to another control during this event, so after a refusal it is asked
    // back by a zero timer, once the change is complete. ShowField is left out then, as it would
    // replace the typed text with the field's old value.
    if (!CommitInput()) {
        // The field refused the text: the user corrects it here.
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
        return;
    }
    // The focus is gone, so the value returns to its display form, starting at the first
    // character.
    ShowField();
}

void TFDBEdit::mousePressEvent(QMouseEvent *event) {
    QLineEdit::mousePressEvent(event);
    // QLineEdit has already put the caret where the click fell; selecting everything afterwards
    // makes the next key replace the value.
    if (ClickEndsFrame(event->button(), m_focusByClick, m_frame)) {
        SetFrame(false);
        selectAll();
    }
}

void TFDBEdit::mouseDoubleClickEvent(QMouseEvent *event) {
    QLineEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && m_frame) {
        SetFrame(false);
        selectAll();
    }
}

void TFDBEdit::paintEvent(QPaintEvent *event) {
    if (!m_frame) {
        QLineEdit::paintEvent(event);
        return;
    }
    QStyleOptionFrame option;
    initStyleOption(&option);
    TField *field = m_link.Field();
    QString text;
    try {
        // Taken from the field, because a focused edit holds the editing form of the value while
        // the frame shows the display form.
        text = field ? field->DisplayText() : this->text();
    } catch (const Exception &e) {
        // A record another station deleted under the cursor has no value to show; a paint never
        // asks the user anything, the refusal comes with the next command on the record.
        qCDebug(lcLib).noquote() << objectName() << "shows no value:" << e.Message();
    }
    const Qt::Alignment alignment = field ? HorizontalAlignment(field->Alignment()) : Qt::AlignHCenter;
    PaintEditText(this, option, text, alignment, true);
}

// --- TFDBCheckBox ---------------------------------------------------------------------------

namespace {

using CB = TFDBCheckBox;
// Used up even when the box already has that state or may not change, so a letter key does not
// wander on to the parent.
KeyOutcome Check(CB &c, bool checked) {
    c.SetCheckedByKey(checked);
    return KeyOutcome::Consumed;
}
// clang-format off
const KeyRow<CB> CheckBoxKeys[] = {
    {Qt::Key_Return,   [](CB &c, KeyMods m) { return c.Enter(m); }},
    {Qt::Key_Enter,    [](CB &c, KeyMods m) { return c.Enter(m); }},
    {Qt::Key_Escape,   [](CB &c, KeyMods) { return c.Escape(); }},
    {Qt::Key_PageUp,   PageUp<CB>},
    {Qt::Key_PageDown, PageDown<CB>},
    {Qt::Key_Home,     Home<CB>},
    {Qt::Key_End,      End<CB>},
    {Qt::Key_Left,     Left<CB>},
    {Qt::Key_Right,    [](CB &c, KeyMods m) { return Right(c, m, KeyOutcome::Platform); }},
    {Qt::Key_Up,       Up<CB>},
    {Qt::Key_Down,     Down<CB>},
    {Qt::Key_Insert,   [](CB &c, KeyMods m) { if (Ctrl(m)) { c.NewRecord(true); } else { c.InsertOnly(); }
                                              return KeyOutcome::Consumed; }},
    {Qt::Key_Delete,   [](CB &c, KeyMods m) { return Ctrl(m) ? Do(c, &TFDataControl::DeleteRecords) : Check(c, true); }},
    {Qt::Key_Y,        [](CB &c, KeyMods m) { return Ctrl(m) ? Do(c, &TFDataControl::DeleteRecords) : Check(c, true); }},
    {Qt::Key_A,        [](CB &c, KeyMods) { return Check(c, true); }},
    {Qt::Key_T,        [](CB &c, KeyMods) { return Check(c, true); }},
    {Qt::Key_Plus,     [](CB &c, KeyMods m) { return Keypad(m) ? Check(c, true) : KeyOutcome::Platform; }},
    {Qt::Key_F,        [](CB &c, KeyMods) { return Check(c, false); }},
    {Qt::Key_Minus,    [](CB &c, KeyMods m) { return Keypad(m) ? Check(c, false) : KeyOutcome::Platform; }},
    {Qt::Key_N,        [](CB &c, KeyMods m) { return Ctrl(m) ? CtrlNewRecord(c, m, false, KeyOutcome::Consumed) : Check(c, false); }},
    {Qt::Key_U,        [](CB &c, KeyMods m) { return CtrlCommand(c, m, &TFDataControl::CancelAndRefresh, KeyOutcome::Platform); }},
    {KeyBackslash,     [](CB &c, KeyMods m) { return CtrlCommand(c, m, &TFDataControl::NextRecordFirstControl, KeyOutcome::Platform); }},
    {Qt::Key_F4,       [](CB &c, KeyMods m) { return F4(c, m, KeyOutcome::Platform); }},
    {Qt::Key_F9,       Save<CB>},
};
// clang-format on

} // namespace

TFDBCheckBox::TFDBCheckBox(QWidget *parent) : QCheckBox(parent) {
    m_link.OnDataChange = [this] { ShowField(); };
    m_link.OnUpdateData = [this] {
        if (TField *field = m_link.Field())
            field->SetAsBoolean(isChecked());
    };
    m_link.OnFocusControl = [this] { setFocus(Qt::OtherFocusReason); };
}

// A missing field and a null value both show as unchecked.
void TFDBCheckBox::ShowField() {
    TField *field = m_link.Field();
    // Without the block, listeners of the box would take the showing of another record for a
    // click.
    const QSignalBlocker block(this);
    setChecked(field && !field->IsNull() && field->AsBoolean());
}

// Qt calls this on a click or Space before the state changes, so returning early leaves the box as
// it was.
void TFDBCheckBox::nextCheckState() {
    if (!EnsureEditing())
        return;
    QCheckBox::nextCheckState();
    m_link.Modified();
    m_changed = true;
}

void TFDBCheckBox::SetCheckedByKey(bool checked) {
    // Tested before EnsureEditing, so pressing A on a checked box does not start editing the
    // record.
    if (isChecked() == checked)
        return;
    if (!EnsureEditing())
        return;
    setChecked(checked);
    m_link.Modified();
    m_changed = true;
}

// Ctrl+Enter saves and stays on the box; plain Enter commits and moves to the next control, or
// from the last one to the first control of the next record. A refused value stops the move and
// the notification.
KeyOutcome TFDBCheckBox::Enter(KeyMods mods) {
    if (Ctrl(mods)) {
        Save();
    } else {
        if (!CommitInput())
            return KeyOutcome::Consumed;
        QWidget *next = FindNextControl(this, fdNext);
        if (next != this)
            next->setFocus(Qt::OtherFocusReason);
        else
            NextRecordFirstControl();
    }
    PostEnterNotify(this);
    return KeyOutcome::Consumed;
}

// Escape works in steps: a box changed since it was entered goes back to its state on entry,
// otherwise a record being edited or inserted is cancelled, and in browse state the key goes on to
// the widget.
KeyOutcome TFDBCheckBox::Escape() {
    if (m_changed) {
        // The click is taken back before it reached the field.
        m_link.Reset();
        const QSignalBlocker block(this);
        setCheckState(m_entryState);
        m_changed = false;
        QCoreApplication::processEvents();
        return KeyOutcome::Platform;
    }
    if (!DataSet() || DataSet()->State() == dsBrowse)
        return KeyOutcome::Platform;
    CancelRecord();
    return KeyOutcome::Consumed;
}

void TFDBCheckBox::keyPressEvent(QKeyEvent *event) {
    // Space has no row in the table and so toggles the box through nextCheckState.
    if (RunKeyRow(CheckBoxKeys, *this, event) != KeyOutcome::Consumed)
        QCheckBox::keyPressEvent(event);
}

void TFDBCheckBox::focusInEvent(QFocusEvent *event) {
    QCheckBox::focusInEvent(event);
    if (!m_entry.Enters())
        return;
    // Recorded before a default value may be filled in. From here m_changed marks changes made by
    // the user; ShowField leaves it alone.
    m_entryState = checkState();
    m_changed = false;
    TField *field = m_link.Field();
    if (field && field->IsNull() && DataSource() && DataSource()->State() == dsInsert)
        RunGuarded([&] { DoDefaultDBValue(field); });
}

void TFDBCheckBox::focusOutEvent(QFocusEvent *event) {
    QCheckBox::focusOutEvent(event);
    if (m_entry.Leaves(event))
        CommitInput();
}

// --- TFDBRadioGroup -------------------------------------------------------------------------

namespace {

using RG = TFDBRadioGroup;
// clang-format off
const KeyRow<RG> RadioGroupKeys[] = {
    {Qt::Key_Return,   [](RG &g, KeyMods) { return g.Enter(); }},
    {Qt::Key_Enter,    [](RG &g, KeyMods) { return g.Enter(); }},
    {Qt::Key_Escape,   [](RG &g, KeyMods m) { return g.Escape(m); }},
    {Qt::Key_PageUp,   [](RG &g, KeyMods m) { return g.Page(false, m); }},
    {Qt::Key_PageDown, [](RG &g, KeyMods m) { return g.Page(true, m); }},
    {Qt::Key_Home,     Home<RG>},
    {Qt::Key_End,      End<RG>},
    {Qt::Key_Left,     Left<RG>},
    {Qt::Key_Right,    [](RG &g, KeyMods m) { return Right(g, m, KeyOutcome::Platform); }},
    {Qt::Key_Delete,   [](RG &g, KeyMods m) { return CtrlCommand(g, m, &TFDataControl::DeleteRecords, KeyOutcome::Platform); }},
    {Qt::Key_Y,        [](RG &g, KeyMods m) { return CtrlCommand(g, m, &TFDataControl::DeleteRecords, KeyOutcome::Platform); }},
    {Qt::Key_N,        [](RG &g, KeyMods m) { return CtrlNewRecord(g, m, false, KeyOutcome::Platform); }},
    {Qt::Key_U,        [](RG &g, KeyMods m) { return CtrlCommand(g, m, &TFDataControl::CancelAndRefresh, KeyOutcome::Platform); }},
    {KeyBackslash,     [](RG &g, KeyMods m) { return CtrlCommand(g, m, &TFDataControl::NextRecordFirstControl, KeyOutcome::Platform); }},
    {Qt::Key_F4,       [](RG &g, KeyMods m) { return F4(g, m, KeyOutcome::Platform); }},
    {Qt::Key_F9,       Save<RG>},
};
// clang-format on

} // namespace

TFDBRadioGroup::TFDBRadioGroup(QWidget *parent) : QGroupBox(parent) {
    // The group itself can take the focus, and focusInEvent passes it on to a button.
    setFocusPolicy(Qt::StrongFocus);
    setLayout(new QVBoxLayout);
    m_link.OnDataChange = [this] { ShowField(); };
    m_link.OnUpdateData = [this] {
        TField *field = m_link.Field();
        if (!field)
            return;
        // No selection is stored as null. An item beyond the end of m_values stores its caption:
        // with items "Ano", "Ne" and the single value "A", index 0 writes "A" and index 1 writes
        // "Ne".
        if (m_itemIndex < 0)
            field->Clear();
        else
            field->SetText(m_itemIndex < m_values.size() ? m_values.at(m_itemIndex)
                                                         : m_items.at(m_itemIndex));
    };
    m_link.OnFocusControl = [this] { FocusSelectedButton(); };
}

void TFDBRadioGroup::SetItems(const QStringList &items) {
    for (QRadioButton *button : m_buttons)
        delete button;
    m_buttons.clear();
    m_items = items;
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        // The buttons hold the focus and get the keys and clicks; the filter brings them to the
        // group first.
        button->installEventFilter(this);
        layout()->addWidget(button);
        // A change of selection toggles two buttons, one off and one on, and just the one going on
        // sets the index. m_showing tells a selection made by SelectIndex from one made by the
        // user.
        connect(button, &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on)
                return;
            m_itemIndex = i;
            if (!m_showing) {
                m_link.Modified();
                m_changed = true;
            }
        });
        m_buttons.push_back(button);
    }
    // New buttons start clear, so the selection is found again from the field.
    ShowField();
}

void TFDBRadioGroup::SetValues(const QStringList &values) {
    // The same field text may now belong to another item, so it is looked up again.
    m_values = values;
    ShowField();
}

void TFDBRadioGroup::SelectIndex(int index) {
    m_showing = true;
    for (int i = 0; i < ButtonCount(); ++i) {
        QRadioButton *button = m_buttons[std::size_t(i)];
        // No item selected: the buttons must be able to be all clear.
        button->setAutoExclusive(false);
        button->setChecked(i == index);
        button->setAutoExclusive(true);
    }
    // With -1 no button goes on and the toggled handler would leave the old index, so it is set
    // here in any case.
    m_itemIndex = index;
    m_showing = false;
}

void TFDBRadioGroup::ShowField() {
    TField *field = m_link.Field();
    int index = -1;
    if (field && !field->IsNull()) {
        const QString text = field->Text();
        // Values are searched first, then captions. With items "Hotově", "Kartou" and values "H",
        // "K", the text "K" gives 1 and the text "Hotově" gives 0 by its caption; an unknown text
        // gives -1 and leaves the buttons clear. A value without an item counts as not found,
        // which keeps the index valid for m_buttons.
        index = int(m_values.indexOf(text));
        if (index < 0 || index >= m_items.size())
            index = int(m_items.indexOf(text));
    }
    SelectIndex(index);
}

void TFDBRadioGroup::FocusSelectedButton() {
    if (m_itemIndex >= 0) {
        m_buttons[std::size_t(m_itemIndex)]->setFocus(Qt::OtherFocusReason);
    } else if (!m_buttons.empty()) {
        m_buttons.front()->setFocus(Qt::OtherFocusReason);
        m_link.Reset();
    }
    m_changed = false;
}

// Runs once per visit to the group, not for each move between its buttons; the event filter sees
// to that with m_inside.
void TFDBRadioGroup::Entered() {
    m_changed = false;
    TField *field = m_link.Field();
    if (field && field->IsNull() && DataSource() && DataSource()->State() == dsInsert)
        RunGuarded([&] { DoDefaultDBValue(field); });
}

KeyOutcome TFDBRadioGroup::Enter() {
    if (!CommitInput())
        return KeyOutcome::Consumed;
    QWidget *next = FindNextControl(this, fdNext);
    if (next != this)
        next->setFocus(Qt::OtherFocusReason);
    else
        NextRecordFirstControl();
    PostEnterNotify(this);
    return KeyOutcome::Consumed;
}

KeyOutcome TFDBRadioGroup::Escape(KeyMods) {
    // A changed selection is taken back first and the record stays in editing; a further Escape
    // cancels the record.
    if (m_changed) {
        m_link.Reset();
        m_changed = false;
    } else if (!DataSet() || DataSet()->State() == dsBrowse) {
        return KeyOutcome::Platform;
    } else {
        CancelRecord();
    }
    // The selection may have returned to another item, and the focus has to follow it.
    FocusSelectedButton();
    return KeyOutcome::Consumed;
}

KeyOutcome TFDBRadioGroup::Page(bool down, KeyMods mods) {
    if (Ctrl(mods))
        return down ? Do(*this, &TFDataControl::LastRecord) : Do(*this, &TFDataControl::FirstRecord);
    // With a visible grid on the same dataset the key is sent there, so the move is one page of
    // that grid; without one it is a single record.
    if (QAbstractItemView *grid = FindDataGrid(window(), DataSource())) {
        QKeyEvent key(QEvent::KeyPress, down ? Qt::Key_PageDown : Qt::Key_PageUp, Qt::NoModifier);
        QCoreApplication::sendEvent(grid, &key);
        return KeyOutcome::Consumed;
    }
    return down ? Do(*this, &TFDataControl::ForwardOne) : Do(*this, &TFDataControl::BackOne);
}

bool TFDBRadioGroup::HandleKey(QKeyEvent *event) {
    return RunKeyRow(RadioGroupKeys, *this, event) == KeyOutcome::Consumed;
}

bool TFDBRadioGroup::eventFilter(QObject *watched, QEvent *event) {
    auto *button = qobject_cast<QRadioButton *>(watched);
    if (!button || button->parent() != this)
        return QGroupBox::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            // The press goes on to the button afterwards, since the right button selects nothing.
            FocusSelectedButton();
            return false;
        }
        // A click selects an item only when the field can change.
        return !button->isChecked() && !EnsureEditing();
    }
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Up and Down move through the records, not through the items.
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && !Ctrl(key->modifiers())) {
            if (DataSet())
                RunGuarded([&] { DataSet()->MoveBy(key->key() == Qt::Key_Up ? -1 : 1); });
            // Used up even without a dataset, because a radio button would answer the arrows by
            // selecting its neighbour.
            return true;
        }
        // When editing is allowed, Space finds no row in the table and reaches the button, which
        // then selects itself.
        if (key->key() == Qt::Key_Space && !button->isChecked() && !EnsureEditing())
            return true;
        return HandleKey(key);
    }
    case QEvent::FocusIn:
        // Moving between two buttons of the group also brings a FocusIn, which must not count as
        // entering again.
        if (!m_inside) {
            m_inside = true;
            Entered();
        }
        return false;
    case QEvent::FocusOut:
        // The application already knows the new focus widget here, so a move to another button of
        // the group is recognised and does not commit. A switch to another window keeps the visit
        // open as well.
        if (!IsWindowSwitch(static_cast<QFocusEvent *>(event)) &&
            !isAncestorOf(QApplication::focusWidget())) {
            m_inside = false;
            CommitInput();
        }
        return false;
    default:
        return false;
    }
}

void TFDBRadioGroup::focusInEvent(QFocusEvent *event) {
    QGroupBox::focusInEvent(event);
    FocusSelectedButton();
}

void TFDBRadioGroup::keyPressEvent(QKeyEvent *event) {
    // Keys come here when the group has no button to pass the focus to, or when a button ignored
    // them.
    if (!HandleKey(event))
        QGroupBox::keyPressEvent(event);
}

// --- TFScrollBox, FindDataGrid --------------------------------------------------------------

TFScrollBox::TFScrollBox(QWidget *parent) : QScrollArea(parent) {
    SetFullRepaint(false);
}

void TFScrollBox::SetFullRepaint(bool on) {
    m_fullRepaint = on;
    // With static contents Qt repaints just the newly exposed part on resizing. Contents that
    // depend on the size need the full repaint.
    viewport()->setAttribute(Qt::WA_StaticContents, !on);
    // The constructor's call finds no content widget yet, so call this again after setWidget to
    // have the setting reach it.
    if (widget())
        widget()->setAttribute(Qt::WA_StaticContents, !on);
}

QAbstractItemView *FindDataGrid(QWidget *owner, TDataSource *dataSource) {
    if (!owner || !dataSource || !dataSource->DataSet())
        return nullptr;
    for (QAbstractItemView *view : owner->findChildren<QAbstractItemView *>()) {
        // The data control is a base beside the widget class, so the cast goes across the
        // hierarchy; views without it give null and are passed over.
        auto *control = dynamic_cast<TFDataControl *>(view);
        // Datasets are compared, not data sources, so a grid with its own source on the same
        // dataset is found too.
        if (control && view->isVisible() && control->DataSet() == dataSource->DataSet())
            return view;
    }
    return nullptr;
}
