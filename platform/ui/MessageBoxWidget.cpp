/*
 * Turns a MessageRequest into a modal QMessageBox and its outcome back into a Windows answer
 * number. The flag word is split by masks: the low four bits pick the button set through
 * buttonsFor, the next four the icon, the next four the default button. showWidget keeps the box's
 * buttons in the same order as the specs, so an index found in one gives the identifier in the
 * other.
 */
#include "platform/ui/MessageService.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <stdexcept>
#include <vector>

namespace {

struct ButtonSpec {
    QMessageBox::StandardButton button;
    int id;
};

std::vector<ButtonSpec> buttonsFor(unsigned type) {
    switch (type) {
    case mb::OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case mb::ABORTRETRYIGNORE:
        return {
            {QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case mb::YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case mb::YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case mb::RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    // mb::OK and numbers without a set of their own get a single OK button.
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

// The buttons' texts with their accelerators: Alt with the letter, or the letter alone (the box
// answers a plain letter too), presses the button.
QString czechText(QMessageBox::StandardButton b) {
    switch (b) {
    case QMessageBox::Ok:
        return QStringLiteral("OK");
    case QMessageBox::Cancel:
        return QStringLiteral("&Storno");
    case QMessageBox::Abort:
        return QStringLiteral("&Přerušit");
    case QMessageBox::Retry:
        return QStringLiteral("&Opakovat");
    case QMessageBox::Ignore:
        return QStringLiteral("&Ignorovat");
    case QMessageBox::Yes:
        return QStringLiteral("&Ano");
    case QMessageBox::No:
        return QStringLiteral("&Ne");
    default:
        return QString();
    }
}

} // namespace

int MessageService::showWidget(const MessageRequest &request) {
    // QMessageBox is a widget and needs a QApplication; with a lesser application object, or none,
    // the call ends here.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw std::logic_error("message box without a QApplication: " + request.text.toStdString());

    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(request.caption.isEmpty() ? QApplication::applicationDisplayName() : request.caption);
    // Callers end lines with CR LF; the label wants plain line feeds.
    QString text = request.text;
    // CR LF must go first; replacing single CRs before it would turn each line end into two line
    // feeds.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    if (request.flags & mb::SYSTEMMODAL)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    switch (request.flags & mb::ICONMASK) {
    case mb::ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case mb::ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case mb::ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case mb::ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    const auto specs = buttonsFor(request.flags & mb::TYPEMASK);
    std::vector<QAbstractButton *> buttons;
    for (const auto &choice : specs) {
        QPushButton *b = box.addButton(choice.button);
        // The standard button keeps its role; only the caption changes from Qt's own to the Czech
        // one.
        b->setText(czechText(choice.button));
        buttons.push_back(b);
    }
    // The default button number sits in bits 8 to 11: DEFBUTTON2 is 0x100, shifted to 1, the
    // second button. A number past the last button sets no default here.
    const std::size_t def = (request.flags & mb::DEFMASK) >> 8;
    if (def < buttons.size())
        box.setDefaultButton(static_cast<QPushButton *>(buttons[def]));
    // Escape answers Cancel where there is one, else the only button: it never confirms a
    // question the user did not answer.
    for (std::size_t i = 0; i < specs.size(); ++i)
        if (specs[i].id == IDCANCEL || specs.size() == 1)
            box.setEscapeButton(buttons[i]);
    box.exec();
    // Buttons are matched by pointer, and the shared index leads to the answer number.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return specs[i].id;
    // Closed without a button: Cancel when offered, else the first button.
    for (const auto &choice : specs)
        if (choice.id == IDCANCEL)
            return IDCANCEL;
    return specs.front().id;
}
