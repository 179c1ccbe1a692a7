#pragma once
// Keys pressed with the message box they bring answered as a box on the screen is: shown modal,
// it takes the focus from the widget that had it and runs its own event loop (where the widgets
// closed meanwhile are deleted) before the responder's answer is given.

#include "tests/support/ScriptedResponder.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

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
