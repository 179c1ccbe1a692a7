#include "lib/Environment.h"

#include <QtCore/QFile>
#include <QtCore/QSysInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtNetwork/QNetworkInterface>

#include <pwd.h>
#include <unistd.h>

QString GetWindowsVersionText() {
    return QSysInfo::prettyProductName().trimmed();
}

QString GetRegisteredOwner() {
    const passwd *entry = getpwuid(geteuid());
    if (!entry || !entry->pw_gecos)
        return {};
    const QString name = QString::fromLocal8Bit(entry->pw_gecos).section(u',', 0, 0).trimmed();
    // A full-name field that only repeats the login name ("root") names nobody.
    if (entry->pw_name && name == QString::fromLocal8Bit(entry->pw_name))
        return {};
    return name;
}

QString GetComputerNameStr() {
    return QSysInfo::machineHostName();
}

QString GetUserNameStr() {
    const passwd *entry = getpwuid(geteuid());
    return entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

QString GetLocalIPAddress() {
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.ip().isLoopback())
                return entry.ip().toString();
        }
    }
    return {};
}

TaskbarArea TaskbarAreaOf(const QRect &screen, const QRect &available) {
    TaskbarArea area;
    if (available.top() > screen.top()) {
        area.TopOffset = available.top() - screen.top();
        area.Height = area.TopOffset;
    } else if (available.left() > screen.left()) {
        area.LeftOffset = available.left() - screen.left();
        area.Width = area.LeftOffset;
    } else if (available.right() < screen.right()) {
        area.Width = screen.right() - available.right();
    } else if (available.bottom() < screen.bottom()) {
        area.Height = screen.bottom() - available.bottom();
    }
    return area;
}

void GetTaskbarArea(int &leftOffset, int &topOffset, int &width, int &height) {
    TaskbarArea area;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = TaskbarAreaOf(screen->geometry(), screen->availableGeometry());
    leftOffset = area.LeftOffset;
    topOffset = area.TopOffset;
    width = area.Width;
    height = area.Height;
}

void GetTaskbarOffset(int &leftOffset, int &topOffset) {
    int width = 0, height = 0;
    GetTaskbarArea(leftOffset, topOffset, width, height);
}

bool IsDevEnvironmentRunning() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toInt() != 0;
    }
    return false;
}
