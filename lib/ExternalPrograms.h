#pragma once
// Doors to programs outside the system: the web browser, the user's mail program, the
// old-format data utility "UKelm.exe" and a bank's communication program. Programs are started with an
// argument list, never through a shell. Each call blocks until its program has answered.

#include <QtCore/QString>
#include <QtCore/QStringList>

// The address as it is opened: "HTTP://" is put in front unless it already begins with
// "http://" or "https://" (any letter case).
QString WebAddressOf(const QString &url);
// Opens the address in the user's web browser; false when nothing could open it.
bool OpenWebAddress(const QString &url);
// Whether a text shown to the user opens as a web page: an address of http or https, or one
// without a scheme (which gets "HTTP://"), with a host. Other schemes (file:, javascript:, a
// program's own scheme) are refused, so a label's text never starts anything else.
bool IsWebAddress(const QString &text);
// Whether the text is one plain e-mail address: a local part, "@" and a domain with a dot,
// without blanks, quotes or separators; only such a text is handed to the mail program.
bool IsMailAddress(const QString &text);

// Help files: a compiled help file "name.chm" (or a help file "name.hlp") stands for the folder
// "name" of HTML topics beside it. The page of a topic: "JakZacit" gives "name/JakZacit.htm",
// "::/Sb1992/x.htm" (the form of a topic path inside a help file) gives "name/Sb1992/x.htm".
QString HelpTopicFile(const QString &helpFile, const QString &topic);
// Opens the topic's page with the desktop's viewer. A missing page gets the error box
// "Soubor nápovědy %s nebyl nalezen." naming it, and false.
bool OpenHelpTopic(const QString &helpFile, const QString &topic);

// The program that hands a message to the user's mail program: "xdg-email" unless set.
QString MailProgram();
void SetMailProgram(const QString &program);

// The address of the support that mails go to when no other is known (a setting of the
// installation; empty by default: the user types one in the mail program).
QString SupportEmailAddress();
void SetSupportEmailAddress(const QString &address);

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

// Starts a program the user named in the settings (a bank's communication program after a
// homebanking export) on its own, with no arguments and no shell, and does not wait for it.
// Only an existing file is started. False with the reason in `errorText` when it did not start.
bool StartUserProgram(const QString &program, QString &errorText);
