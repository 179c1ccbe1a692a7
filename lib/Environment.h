#pragma once
// Small queries about the machine and the session. None of them raises: what cannot be read
// gives an empty text (or zeros).

#include <QtCore/QRect>
#include <QtCore/QString>

// The operating system's name and version as the system describes itself.
QString GetWindowsVersionText();
// The full name of the user the program runs as (the passwd entry's comment up to its first
// comma); empty when none is recorded or it only repeats the login name.
QString GetRegisteredOwner();
QString GetComputerNameStr();
// The log-on name of the user the program runs as.
QString GetUserNameStr();
// The first IPv4 address of an active interface that is not the loopback, in dotted form.
QString GetLocalIPAddress();

// Where the desktop's panels take space from the screen: the offsets at which a maximised
// window's work area starts, and the width and height taken. Only the first side with a panel
// counts (top, left, right, bottom, in this order); all 0 without panels.
struct TaskbarArea {
    int LeftOffset = 0;
    int TopOffset = 0;
    int Width = 0;
    int Height = 0;
};
TaskbarArea TaskbarAreaOf(const QRect &screen, const QRect &available);
// The same for the primary screen.
void GetTaskbarArea(int &leftOffset, int &topOffset, int &width, int &height);
void GetTaskbarOffset(int &leftOffset, int &topOffset);

// Whether the program runs under a debugger (a tracer is attached to the process), which is how
// a developer runs it; some maintenance commands are offered only then.
bool IsDevEnvironmentRunning();
