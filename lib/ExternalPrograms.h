#pragma once
// Doors to programs outside the system: the web browser, the user's mail program and the
// old-format data utility "UKelm.exe". Programs are started with an argument list, never
// through a shell. Each call blocks until its program has answered.

#include <QtCore/QString>
#include <QtCore/QStringList>

// The address as it is opened: "HTTP://" is put in front unless it already begins with
// "http://" or "https://" (any letter case).
QString WebAddressOf(const QString &url);
// Opens the address in the user's web browser; false when nothing could open it.
bool OpenWebAddress(const QString &url);

// The program that hands a message to the user's mail program: "xdg-email" unless set.
QString MailProgram();
void SetMailProgram(const QString &program);

// Opens a new message in the user's mail program, with the recipient, subject, body and
// attached files filled in; the user sends it from there (the mail program always shows its
// window, so `showDialog` has no effect). True when the mail program took the message;
// false with a Czech `errorText` when it did not. Raises nothing.
bool SendEmail(const QString &recipient, const QString &subject, const QString &body,
               const QStringList &attachments, bool showDialog, QString &errorText);

// The program part of a command: the text inside leading double quotes, else the text up to
// the first blank.
QString MailClientProgramOf(const QString &command);
// The program of the desktop's handler of "mailto" links; empty when none is registered.
QString GetMailClientCommand();

// The program that runs the old-format data utility (a setting of the installation, e.g. a
// script that runs it in an emulator); empty means "UKelm.exe" of the program folder.
QString KelmUtilityProgram();
void SetKelmUtilityProgram(const QString &program);

// Runs the old-format data utility with the parameter file as its one argument and waits for
// its end. True when it could be started; otherwise the error box "Chyba v provedení
// programu %s" with the command and false. The window title and position belong to the
// utility's own window on this system and are not passed on.
bool RunKelmUtility(const QString &programFolder, const QString &paramFile, int x, int y,
                    const QString &title);
