/*
 * Copies files built into the program to disk where they are absent: the walk over the resources
 * picks each target folder from the resource's path, and one helper checks and writes.
 */
#include "system/InstallationFiles.h"

#include "lib/ExternalPrograms.h"
#include "system/FolderLayout.h"
#include "system/Logging.h"
#include "system/PrgParam.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

// Outside any namespace: the macro declares the resource's initialiser where it stands.
static void InitInstallationResources() {
    // Resources linked in from a static library may stay unregistered without this call, and the
    // walk would then find nothing.
    Q_INIT_RESOURCE(installation);
}

namespace {

const QString kResources = QStringLiteral(":/installation/");

// Writes the resource to the target when no file of that name is there.
void layDown(const QString &resource, const QString &target) {
    if (target.isEmpty() || QFileInfo::exists(target))
        return;
    QFile in(resource);
    QSaveFile out(target);
    // The steps run in order and stop at the first failure; the target appears only at commit, so
    // a failed write leaves no partial file that the next start would take as present.
    if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !in.open(QIODevice::ReadOnly) ||
        !out.open(QIODevice::WriteOnly) || out.write(in.readAll()) < 0 || !out.commit())
        qCWarning(lcSystem) << "installation file not written:" << target;
}

} // namespace

void InstallMissingFiles(const TBoPrgParam &param) {
    InitInstallationResources();
    QDirIterator it(kResources, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString resource = it.next();
        // The prefix ends with a slash, so ":/installation/HELP/a.htm" gives "HELP/a.htm".
        const QString relative = resource.mid(kResources.size());
        const QString name = QFileInfo(relative).fileName();
        if (relative.startsWith(QStringLiteral("HELP/")))
            layDown(resource, HelpTopicFile(param.GetHelpFile(), name));
        else if (relative.startsWith(QStringLiteral("DATAPRG/RESOURCE/")))
            layDown(resource, QDir(GetResourceDir()).filePath(name));
    }
}
