#include "reports/ReportFiles.h"

#include "lib/FTable.h"
#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "platform/core/Exceptions.h"
#include "reports/Logging.h"
#include "system/DataModules.h"
#include "system/DmAbs.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

QString ReadRawSection(const QString &fileName, const QString &section) {
    QString text;
    try {
        text = LoadTextFromFile(fileName);
    } catch (const Exception &e) {
        qCWarning(lcReports).noquote() << "the section" << section << "is not read:" << e.Message();
        return {};
    }
    const QString header = u'[' + section + u']';
    QStringList lines;
    bool inSection = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!inSection) {
            inSection = line.compare(header, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (line.isEmpty() || line.startsWith(u'['))
            break;
        lines << line.toString();
    }
    return lines.join(u'\r');
}

TFTable *FindDataModuleTable(const QString &name) {
    if (name.isEmpty())
        return nullptr;
    if (!HasSystemApp())
        return nullptr;
    for (TdmAbs *module : SystemApp().DataModules().All())
        if (auto *table = module->findChild<TFTable *>(name))
            return table;
    return SystemApp().Providers().ReportWindows().FindWindowTable(name);
}

QStringList ListDefinitionFiles(const QString &folder) {
    QStringList files;
    const QDir dir(ExpandLongPath(folder));
    if (!dir.exists())
        return files;
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort))
        if (info.fileName().endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
            files << info.filePath();
    return files;
}

bool RenameFileNoReplace(const QString &from, const QString &to) {
    const QString source = ExpandLongPath(from);
    // Another spelling of the name is the same name to the program.
    const QString target = ExpandLongPath(to);
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        if (QFileInfo(target).canonicalFilePath() != QFileInfo(source).canonicalFilePath() ||
            !QFileInfo::exists(source))
            return false;
    }
    const QByteArray a = QFile::encodeName(source);
    const QByteArray b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace move: a new link fails when the name is taken.
    if (::link(a.constData(), b.constData()) != 0)
        return false;
    ::unlink(a.constData());
    return true;
}

QString TemplateBackupPath(const QString &templatePath) {
    const QFileInfo info(templatePath);
    const QString suffix = info.suffix();
    const QString base =
        suffix.isEmpty() ? templatePath : templatePath.left(templatePath.size() - suffix.size() - 1);
    return base + QStringLiteral(".qro");
}

bool CopyFileKeepingTime(const QString &from, const QString &to) {
    if (QFileInfo::exists(to) || !QFile::copy(from, to))
        return false;
    QFile copy(to);
    const QDateTime modified = QFileInfo(from).lastModified();
    if (!copy.open(QIODevice::ReadWrite) || !copy.setFileTime(modified, QFileDevice::FileModificationTime))
        qCWarning(lcReports).noquote() << "the copy" << to << "does not keep the time of" << from;
    return true;
}
