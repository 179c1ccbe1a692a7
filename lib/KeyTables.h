#pragma once
// The form of the key tables of the controls: one row per key, with what the key does in each
// state of the control. A row's action returns what happens to the key afterwards, so a table
// reads like the convention it implements.

#include "platform/ui/ControlEvents.h"

#include <QtCore/Qt>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>

#include <cstddef>

enum class KeyOutcome {
    Consumed, // the control handled the key
    Platform, // the Qt widget handles the key as usual
    TypeOver, // the edit leaves its frame state, selects its whole text, then the widget types
};

using KeyMods = Qt::KeyboardModifiers;

inline bool Ctrl(KeyMods m) {
    return m & Qt::ControlModifier;
}
inline bool Shift(KeyMods m) {
    return m & Qt::ShiftModifier;
}
inline bool Keypad(KeyMods m) {
    return m & Qt::KeypadModifier;
}

template <class Control> struct KeyRow {
    int key;
    KeyOutcome (*action)(Control &control, KeyMods mods);
};

// Two states (the edit's frame state and text state).
template <class Control> struct KeyRow2 {
    int key;
    KeyOutcome (*frame)(Control &control, KeyMods mods);
    KeyOutcome (*text)(Control &control, KeyMods mods);
};

template <class Row, std::size_t N> const Row *FindKeyRow(const Row (&table)[N], int key) {
    for (const Row &row : table)
        if (row.key == key)
            return &row;
    return nullptr;
}

// Runs a key action; an error is shown and the key counts as handled.
template <class F> KeyOutcome Guarded(F &&action) {
    KeyOutcome outcome = KeyOutcome::Consumed;
    if (!RunGuarded([&] { outcome = action(); }))
        return KeyOutcome::Consumed;
    return outcome;
}

// Runs the row of a one-state table for the key of `event`, guarded; a key without a row goes to
// the platform.
template <class Control, std::size_t N>
KeyOutcome RunKeyRow(const KeyRow<Control> (&table)[N], Control &control, const QKeyEvent *event) {
    const KeyRow<Control> *row = FindKeyRow(table, event->key());
    if (!row)
        return KeyOutcome::Platform;
    return Guarded([&] { return row->action(control, event->modifiers()); });
}

// Focus changes that are not the user leaving or entering a control: another window (a
// message box, a menu) took or gave back the activation.
inline bool IsWindowSwitch(const QFocusEvent *event) {
    return event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
}

// Tells a control's entry and exit apart from focus changes that only switch windows: the
// first focus of a newly activated window is an entry, the return from a message box is not.
class TEntryTracker {
public:
    bool Enters() {
        if (m_entered)
            return false;
        m_entered = true;
        return true;
    }
    bool Leaves(const QFocusEvent *event) {
        if (IsWindowSwitch(event) || !m_entered)
            return false;
        m_entered = false;
        return true;
    }

private:
    bool m_entered = false;
};
