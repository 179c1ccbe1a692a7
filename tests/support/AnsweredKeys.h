#pragma once
// Keys pressed with the message box they bring answered as a box on the screen is: shown modal,
// it takes the focus from the widget that had it and runs its own event loop (where the widgets
// closed meanwhile are deleted) before the responder's answer is given.

#include "tests/support/ScriptedResponder.h"

#include <QtCore/QTimer>
#include <QtGui/QKeySequence>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <string>

// Shows the box modal over the active window, which has the focus back when the box goes.
inline void ShowModalBox(const MessageRequest &r) {
    QWidget *owner = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Question, r.caption, r.text, QMessageBox::Yes | QMessageBox::No, owner);
    // Closed once the box is up and active: the focus has left the caller's widget.
    QTimer::singleShot(30, &box, [&box] { box.done(QMessageBox::Yes); });
    box.exec();
    if (owner) {
        box.hide();
        QApplication::setActiveWindow(owner);
    }
}

// Presses the key in the widget (only the press: its release goes to whatever has the focus
// then) with the box it brings answered (0: none expected), and lets the widgets closed
// meanwhile go.
inline void PressAnswered(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers mods, int answer) {
    ScriptedResponder boxes;
    boxes.beforeAnswer(ShowModalBox);
    if (answer)
        boxes.push(answer);
    QTest::keyPress(widget, key, mods);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A key of an open cell editor that saves or moves on, with the answer to the save question
// it brings (0: no question).
struct SavingKey {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int answer;
};
inline const SavingKey kSavingKeys[] = {
    {Qt::Key_F9, Qt::NoModifier, IDYES},          {Qt::Key_F9, Qt::NoModifier, IDNO},
    {Qt::Key_Return, Qt::ControlModifier, IDYES}, {Qt::Key_Return, Qt::ControlModifier, IDNO},
    {Qt::Key_Insert, Qt::ControlModifier, IDYES}, {Qt::Key_Insert, Qt::ControlModifier, IDNO},
    {Qt::Key_Escape, Qt::NoModifier, 0},
};
// The case's name for a trace: "Ctrl+Return Ano", "F9 Ne", "Esc".
inline std::string SavingKeyName(const SavingKey &k) {
    return QKeySequence(k.key | k.mods).toString().toStdString() + (k.answer == IDYES  ? " Ano"
                                                                    : k.answer == IDNO ? " Ne"
                                                                                       : "");
}
