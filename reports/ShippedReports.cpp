#include "reports/ShippedReports.h"

#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Exceptions.h"
#include "platform/core/VFile.h"
#include "reports/Logging.h"
#include "reports/ReportFiles.h"
#include "reports/ReportGroup.h"
#include "reports/ReportRec.h"
#include "system/FolderLayout.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <map>

// Outside any namespace, as the resource's initialiser is declared there.
static void initShippedResources() {
    Q_INIT_RESOURCE(shippedreports);
}

namespace {

const QString kShippedRoot = QStringLiteral(":/sestavy/");
const QString kReplacedList = QStringLiteral(":/sestavy-nahrazene/nahrazene.lst");
const QString kReplacedTemplatesList = QStringLiteral(":/sestavy-nahrazene/predlohy-nahrazene.lst");

// Makes the folder of the group and of every group below it.
void makeGroupFolders(const TReportGroup &group) {
    const QString folder = group.FolderPath();
    try {
        if (!DirectoryExistsEx(folder) && !ForceFolders(folder))
            qCWarning(lcReports).noquote() << "the report folder is not made:" << folder;
    } catch (const Exception &e) {
        qCWarning(lcReports).noquote() << "the report folder is not made:" << folder << e.Message();
    }
    for (const std::unique_ptr<TReportGroup> &child : group.Groups())
        makeGroupFolders(*child);
}

// Whether the letters of two definitions name a kind of unit in common: no letters (or "G")
// stand for every kind.
bool shareUnitKinds(const QString &a, const QString &b) {
    if (a.isEmpty() || b.isEmpty() || a.contains(u'G') || b.contains(u'G'))
        return true;
    return std::any_of(a.begin(), a.end(), [&b](QChar c) { return b.contains(c); });
}

// Whether the folder holds a definition of the prefix and display name for a kind of unit the
// shipped one serves. The household's and the firms' copies of one report share a name and differ
// by their letters; a file of an earlier version that served both stands for both.
bool holdsDefinition(const QString &folder, const TReportRec &shipped) {
    for (const QString &path : ListDefinitionFiles(folder)) {
        TReportRec rec;
        if (rec.ParseFileName(QFileInfo(path).fileName()) && rec.Prefix() == shipped.Prefix() &&
            rec.GetNazev() == shipped.GetNazev() && shareUnitKinds(rec.Letters(), shipped.Letters()))
            return true;
    }
    return false;
}

// Writes the bytes as a new file of that name; false when the name is taken or the file cannot be
// written. A file is complete before it takes its name.
bool writeNewFile(const QString &fileName, const QByteArray &bytes) {
    const QString part = TempFileNameIn(QFileInfo(fileName).path(), QStringLiteral(".tmp"));
    try {
        SaveBytesToFile(part, bytes);
    } catch (const Exception &e) {
        qCWarning(lcReports).noquote() << "the shipped file is not written:" << fileName << e.Message();
        QFile::remove(part);
        return false;
    }
    if (RenameFileNoReplace(part, fileName))
        return true;
    qCWarning(lcReports).noquote() << "the shipped file is not written:" << fileName;
    QFile::remove(part);
    return false;
}

// A definition is written as the program's ini files are: Windows-1250, CR LF.
bool writeNewDefinition(const QString &fileName, const QString &text) {
    QString crlf = text;
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    return writeNewFile(fileName, cp1250::encode(crlf));
}

// The shipped files whose names end so, below the resource root.
QStringList shippedFiles(const QString &suffix) {
    initShippedResources();
    QStringList paths;
    QDirIterator it(kShippedRoot, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(suffix, Qt::CaseInsensitive))
            paths << path.mid(kShippedRoot.size());
    }
    paths.sort();
    return paths;
}

// Removes the definitions that earlier versions wrote and a shipped file replaces now, where the
// file still holds the text as it was shipped: a file its user changed, renamed or made stays.
// A path that is shipped again is written afresh by the pass over the shipped definitions.
void removeReplacedDefinitions(const QString &reportFolder) {
    // The entries by folder, so that each folder is listed once.
    std::map<QString, std::vector<TReplacedDefinition>> byFolder;
    for (TReplacedDefinition &replaced : ReplacedDefinitions())
        byFolder[QFileInfo(replaced.Path).path()].push_back(std::move(replaced));
    for (const auto &[folder, entries] : byFolder) {
        for (const QString &file : ListDefinitionFiles(JoinPath(reportFolder, folder))) {
            const QString name = QFileInfo(file).fileName();
            const auto named = [&](const TReplacedDefinition &r) {
                return QFileInfo(r.Path).fileName().compare(name, Qt::CaseInsensitive) == 0;
            };
            if (std::none_of(entries.begin(), entries.end(), named))
                continue;
            QFile existing(file);
            if (!existing.open(QIODevice::ReadOnly))
                continue;
            const QByteArray hash = DefinitionTextHash(existing.readAll());
            if (std::none_of(entries.begin(), entries.end(),
                             [&](const TReplacedDefinition &r) { return named(r) && r.Hash == hash; }))
                continue;
            existing.close();
            if (QFile::remove(file))
                qCInfo(lcReports).noquote() << "a replaced shipped definition is removed:" << file;
            else
                qCWarning(lcReports).noquote() << "a replaced shipped definition is not removed:" << file;
        }
    }
}

} // namespace

QStringList ShippedDefinitions() {
    return shippedFiles(QStringLiteral(".txt"));
}

QStringList ShippedTemplates() {
    return shippedFiles(QStringLiteral(".qr2"));
}

QString ShippedDefinitionText(const QString &path) {
    initShippedResources();
    QFile file(kShippedRoot + path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QByteArray DefinitionTextHash(const QByteArray &fileBytes) {
    QString text = cp1250::decode(fileBytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex();
}

namespace {

// The lines "<hash> <path>" of a list of replaced files; comment lines start with '#'.
std::vector<TReplacedDefinition> readReplacedList(const QString &resource) {
    initShippedResources();
    std::vector<TReplacedDefinition> replaced;
    QFile list(resource);
    if (!list.open(QIODevice::ReadOnly)) {
        qCWarning(lcReports).noquote() << "the list of replaced shipped files is not read:" << resource;
        return replaced;
    }
    for (const QString &line : QString::fromUtf8(list.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype space = line.indexOf(u' ');
        if (line.startsWith(u'#') || space <= 0)
            continue;
        replaced.push_back({line.mid(space + 1).trimmed(), line.left(space).toLatin1()});
    }
    return replaced;
}

// Writes the shipped template over a file the start wrote from an earlier version's template and
// nobody changed since; the new bytes are complete before they take the name.
bool replaceUnchangedTemplate(const QString &path, const QString &fileName,
                              const std::vector<TReplacedDefinition> &replaced, const QByteArray &bytes) {
    QFile existing(fileName);
    if (!existing.open(QIODevice::ReadOnly))
        return false;
    const QByteArray hash = TemplateHash(existing.readAll());
    existing.close();
    if (std::none_of(replaced.begin(), replaced.end(), [&](const TReplacedDefinition &r) {
            return r.Hash == hash && r.Path.compare(path, Qt::CaseInsensitive) == 0;
        }))
        return false;
    const QString part = TempFileNameIn(QFileInfo(fileName).path(), QStringLiteral(".tmp"));
    try {
        SaveBytesToFile(part, bytes);
        vfs::defaultFileSystem().rename(part, fileName);
    } catch (const Exception &e) {
        qCWarning(lcReports).noquote() << "the shipped template is not written:" << fileName << e.Message();
        QFile::remove(part);
        return false;
    }
    qCInfo(lcReports).noquote() << "a shipped template of an earlier version is replaced:" << fileName;
    return true;
}

} // namespace

std::vector<TReplacedDefinition> ReplacedDefinitions() {
    return readReplacedList(kReplacedList);
}

std::vector<TReplacedDefinition> ReplacedTemplates() {
    return readReplacedList(kReplacedTemplatesList);
}

QByteArray TemplateHash(const QByteArray &fileBytes) {
    return QCryptographicHash::hash(fileBytes, QCryptographicHash::Sha256).toHex();
}

QStringList LayOutReportFolders(const TReportGroup &root) {
    makeGroupFolders(root);
    QStringList written;
    const QString reportFolder = GetSestavyDir();
    removeReplacedDefinitions(reportFolder);
    for (const QString &path : ShippedDefinitions()) {
        const QFileInfo info(path);
        TReportRec shipped;
        if (!shipped.ParseFileName(info.fileName()))
            continue;
        const QString folder = JoinPath(reportFolder, info.path());
        if (holdsDefinition(folder, shipped))
            continue;
        const QString fileName = AddBackslash(folder) + info.fileName();
        if (writeNewDefinition(fileName, ShippedDefinitionText(path)))
            written << fileName;
    }
    // A template the user edited stays as it is; one still as an earlier version shipped it takes
    // the shipped template's place.
    const std::vector<TReplacedDefinition> replacedTemplates = ReplacedTemplates();
    for (const QString &path : ShippedTemplates()) {
        const QString fileName = JoinPath(reportFolder, path);
        if (EntryExists(fileName)) {
            QFile shipped(kShippedRoot + path);
            if (shipped.open(QIODevice::ReadOnly) &&
                replaceUnchangedTemplate(path, fileName, replacedTemplates, shipped.readAll()))
                written << fileName;
            continue;
        }
        const QString folder = QFileInfo(fileName).path();
        try {
            if (!DirectoryExistsEx(folder) && !ForceFolders(folder)) {
                qCWarning(lcReports).noquote() << "the template folder is not made:" << folder;
                continue;
            }
        } catch (const Exception &e) {
            qCWarning(lcReports).noquote() << "the template folder is not made:" << folder << e.Message();
            continue;
        }
        QFile file(kShippedRoot + path);
        if (file.open(QIODevice::ReadOnly) && writeNewFile(fileName, file.readAll()))
            written << fileName;
    }
    return written;
}
