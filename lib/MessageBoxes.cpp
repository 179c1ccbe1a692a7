#include "lib/MessageBoxes.h"

#include <QtGui/QGuiApplication>

namespace {

int showBox(const QString &caption, const QString &text, unsigned flags, unsigned icon) {
    return MessageService::show(text, MsgCaption(caption), flags + icon);
}

// Each line followed by CR LF, as a list's text form.
QString listText(const QStringList &lines) {
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1String("\r\n");
    return text;
}

} // namespace

QString MsgCaption(const QString &caption) {
    return caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption;
}

int MsgWarning(const QString &caption, const QString &text, unsigned flags) {
    return showBox(caption, text, flags, mb::ICONWARNING);
}

int MsgError(const QString &caption, const QString &text, unsigned flags) {
    return showBox(caption, text, flags, mb::ICONERROR);
}

int MsgInfo(const QString &caption, const QString &text, unsigned flags) {
    return showBox(caption, text, flags, mb::ICONINFORMATION);
}

int MsgQuestion(const QString &caption, const QString &text, unsigned flags) {
    const int answer = showBox(caption, text, flags, mb::ICONQUESTION);
    MessageService::bringToFront();
    return answer;
}

void MsgErrorList(const QString &caption, const QStringList &lines) {
    if (lines.isEmpty())
        return;
    showBox(caption, listText(lines), mb::OK, mb::ICONERROR);
}

int MsgWarningsAskSave(const QString &caption, const QStringList &lines) {
    if (lines.isEmpty())
        return IDYES;
    return showBox(caption, listText(lines) + QStringLiteral("\nChcete záznam  přesto uložit?"), mb::YESNO,
                   mb::ICONWARNING);
}
