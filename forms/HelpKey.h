#pragma once
// F1 opens the help page of the window at hand. A window names its page by the property
// "helpContext" (a help context number) or "helpTopic" (a named topic), and may name its own help
// file by "helpFile"; the focused widget's window is asked first, then the windows that own it,
// and without any the program's start page "JakZacit" opens.

#include <QtCore/QObject>

class QWidget;

// Opens the help page of the widget's window, or of the windows that own it.
bool OpenHelpOfWidget(QWidget *widget);

// Takes F1 before any widget sees it, in every window of the program.
class THelpKey : public QObject {
public:
    explicit THelpKey(QObject *parent = nullptr) : QObject(parent) {}
    bool eventFilter(QObject *watched, QEvent *event) override;
};
