#include "lib/ExternalPrograms.h"

#include "lib/FilePaths.h"
#include "platform/core/Application.h"
#include "platform/ui/MessageService.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

#include <memory>

namespace {

// How long the mail hand-over is awaited. Most desktops return at once; one that keeps the
// command running while the mail program is open is left running after this.
constexpr int MailHandOverMs = 10000;

// The programs set for this run (empty: the desktop's own), kept by the application object.
struct ProgramSettings {
    QString mail;
    QString kelm;
    QString support;
};

QString &MailProgramSetting() {
    return CurrentApplication().State<ProgramSettings>().mail;
}

QString &KelmProgramSetting() {
    return CurrentApplication().State<ProgramSettings>().kelm;
}

// The meaning of the exit codes of the xdg-email hand-over.
QString MailErrorText(int exitCode) {
    switch (exitCode) {
    case 1:
        return QStringLiteral("Poštovní program odmítl údaje zprávy.");
    case 2:
        return QStringLiteral("Připojený soubor neexistuje.");
    case 3:
        return QStringLiteral("Na počítači není nastaven poštovní program.");
    case 4:
        return QStringLiteral("Poštovní program se nepodařilo otevřít.");
    case 5:
        return QStringLiteral("Připojený soubor nelze přečíst.");
    default:
        return QStringLiteral("Předání zprávy poštovnímu programu skončilo chybou %1.").arg(exitCode);
    }
}

// The Exec line of a desktop entry found in the applications folders.
QString DesktopEntryExec(const QString &desktopId) {
    QFile file(QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId));
    if (desktopId.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'['))
            inEntry = line == u"[Desktop Entry]";
        else if (inEntry && line.startsWith(u"Exec="))
            return line.mid(5).trimmed();
    }
    return {};
}

} // namespace

QString WebAddressOf(const QString &url) {
    if (url.startsWith(u"http://", Qt::CaseInsensitive) || url.startsWith(u"https://", Qt::CaseInsensitive))
        return url;
    return QStringLiteral("HTTP://") + url;
}

bool OpenWebAddress(const QString &url) {
    return QDesktopServices::openUrl(QUrl(WebAddressOf(url), QUrl::TolerantMode));
}

bool IsWebAddress(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(u' '))
        return false;
    // A scheme of its own ("file:", "mailto:", "javascript:") is not a web page; "host:port"
    // is (the part before the colon holds a dot or the part after it is a number).
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+-]*):(?!\\d)"));
    const QRegularExpressionMatch m = scheme.match(trimmed);
    if (m.hasMatch() && m.captured(1).compare(u"http", Qt::CaseInsensitive) != 0 &&
        m.captured(1).compare(u"https", Qt::CaseInsensitive) != 0)
        return false;
    const QUrl url(WebAddressOf(trimmed), QUrl::StrictMode);
    const QString s = url.scheme().toLower();
    return url.isValid() && (s == u"http" || s == u"https") && !url.host().isEmpty();
}

bool IsMailAddress(const QString &text) {
    static const QRegularExpression address(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*\\.[A-Za-z]{2,}")));
    return address.match(text).hasMatch();
}

QString HelpTopicFile(const QString &helpFile, const QString &topic) {
    QString folder = helpFile;
    if (folder.endsWith(u".chm", Qt::CaseInsensitive) || folder.endsWith(u".hlp", Qt::CaseInsensitive))
        folder.chop(4);
    QString page = topic;
    if (page.startsWith(u"::"))
        page = page.mid(2);
    while (page.startsWith(u'/'))
        page = page.mid(1);
    if (!page.contains(u'.'))
        page += QStringLiteral(".htm");
    // A topic never leaves its help folder.
    const QString file = QDir::cleanPath(folder + u'/' + page);
    return file.startsWith(QDir::cleanPath(folder) + u'/') ? file : QString();
}

bool OpenHelpTopic(const QString &helpFile, const QString &topic) {
    const QString file = HelpTopicFile(helpFile, topic);
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        MessageService::show(
            QStringLiteral("Soubor nápovědy %1 nebyl nalezen.").arg(file.isEmpty() ? helpFile : file),
            QString(), mb::OK | mb::ICONERROR);
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

QString MailProgram() {
    return MailProgramSetting().isEmpty() ? QStringLiteral("xdg-email") : MailProgramSetting();
}

void SetMailProgram(const QString &program) {
    MailProgramSetting() = program;
}

QString SupportEmailAddress() {
    return CurrentApplication().State<ProgramSettings>().support;
}

void SetSupportEmailAddress(const QString &address) {
    CurrentApplication().State<ProgramSettings>().support = address.trimmed();
}

bool SendEmail(const QString &recipient, const QString &subject, const QString &body,
               const QStringList &attachments, bool showDialog, QString &errorText) {
    Q_UNUSED(showDialog); // the mail program always shows the message
    errorText.clear();
    QStringList arguments{QStringLiteral("--utf8")};
    if (!subject.isEmpty())
        arguments << QStringLiteral("--subject") << subject;
    if (!body.isEmpty())
        arguments << QStringLiteral("--body") << body;
    for (const QString &file : attachments)
        arguments << QStringLiteral("--attach") << QFileInfo(ExpandLongPath(file)).absoluteFilePath();
    // As a mailto address the recipient can never be taken for an option.
    const QString to = recipient.trimmed();
    if (!to.isEmpty())
        arguments << QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(to, "@"));

    auto process = std::make_unique<QProcess>();
    process->start(MailProgram(), arguments);
    if (!process->waitForStarted()) {
        errorText = QStringLiteral("Nelze spustit program %1 pro předání zprávy poštovnímu programu.")
                        .arg(MailProgram());
        return false;
    }
    if (!process->waitForFinished(MailHandOverMs)) {
        if (QCoreApplication *app = QCoreApplication::instance()) {
            QProcess *running = process.release();
            running->setParent(app);
            QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
            return true;
        }
        process->waitForFinished(-1);
    }
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
        errorText = MailErrorText(process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1);
        return false;
    }
    return true;
}

QString MailClientProgramOf(const QString &command) {
    if (command.startsWith(u'"')) {
        const qsizetype end = command.indexOf(u'"', 1);
        return end < 0 ? command.mid(1) : command.mid(1, end - 1);
    }
    const qsizetype blank = command.indexOf(u' ');
    return blank < 0 ? command : command.left(blank);
}

QString GetMailClientCommand() {
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("x-scheme-handler/mailto")});
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    const QString desktopId = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    return MailClientProgramOf(DesktopEntryExec(desktopId));
}

QString KelmUtilityProgram() {
    return KelmProgramSetting();
}

void SetKelmUtilityProgram(const QString &program) {
    KelmProgramSetting() = program;
}

bool RunKelmUtility(const QString &programFolder, const QString &paramFile, int x, int y,
                    const QString &title) {
    Q_UNUSED(x);
    Q_UNUSED(y);
    Q_UNUSED(title);
    const QString program = KelmUtilityProgram().isEmpty()
                                ? ExpandLongPath(AddBackslash(programFolder) + QStringLiteral("UKelm.exe"))
                                : ExpandLongPath(KelmUtilityProgram());
    const QString parameter = ExpandLongPath(paramFile);

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, {parameter});
    if (!process.waitForStarted(-1)) {
        MessageService::show(QStringLiteral("Chyba v provedení programu %1").arg(program + u' ' + parameter),
                             QString(), mb::OK | mb::ICONERROR);
        return false;
    }
    process.waitForFinished(-1);
    return true;
}

bool StartUserProgram(const QString &program, QString &errorText) {
    errorText.clear();
    const QString path = ExpandLongPath(program);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        errorText = QStringLiteral("Program %1 nebyl nalezen.").arg(program);
        return false;
    }
    QProcess process;
    process.setProgram(QFileInfo(path).absoluteFilePath());
    process.setArguments({});
    if (!process.startDetached()) {
        errorText = QStringLiteral("Program %1 nelze spustit: %2").arg(program, process.errorString());
        return false;
    }
    return true;
}
