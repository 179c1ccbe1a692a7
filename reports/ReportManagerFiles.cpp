/*
 * Carries out file commands on a report definition and its template, and reports failures in
 * message boxes. Copying and deleting handle the definition file first and the template second, so
 * trouble with the template does not undo the first step. Restoring goes the other way: the
 * template must be in place before the definition's origin changes. The lists of the group tree
 * are only read here; ToggleDefaultReport alone changes a group, moving its default pointer in
 * step with the marks of the definitions.
 */
#include "reports/ReportManagerFiles.h"

#include "lib/FilePaths.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "reports/Logging.h"
#include "reports/ReportFiles.h"
#include "reports/ReportGroup.h"
#include "reports/ReportRec.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

QString CopyExistsText(const QString &path) {
    return QStringLiteral("Soubor již existuje\n%1\nVyberte jiný název pro pojmenování kopie.").arg(path);
}

// The path as compared between definitions: absolute, cleaned, in lower case.
QString ComparablePath(const QString &path) {
    // Ignoring case errs towards keeping a file: "x/../A.qr2" and "a.qr2" count as the same
    // template, so it is not deleted while either spelling is in use.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toLower();
}

// Whether a definition of the group or its sub-groups other than `self` names the template.
bool TemplateNamedElsewhere(const TReportGroup &group, const TReportRec &self, const QString &templatePath) {
    // The path passed in must already have gone through ComparablePath; only the other
    // definition's path is converted here. The report itself is skipped by address, not by name.
    for (const auto &rec : group.Definitions()) {
        if (rec.get() == &self)
            continue;
        const QString other = rec->TemplatePath();
        if (!other.isEmpty() && ComparablePath(other) == templatePath)
            return true;
    }
    for (const auto &child : group.Groups())
        if (TemplateNamedElsewhere(*child, self, templatePath))
            return true;
    return false;
}

const TReportGroup &RootOf(const TReportGroup &group) {
    const TReportGroup *root = &group;
    while (root->Parent())
        root = root->Parent();
    return *root;
}

} // namespace

bool TReportRec::MarkTemplateRestored() {
    return ChangeOrigin(u'R', u'S', u'X', u'K');
}

QString CopyReportDefinition(TReportRec &source, const QString &prefix, const QString &name) {
    // "@" separates the parts of the file name, so the name may not hold it.
    const QString cleaned = RemoveBadFileChars(name).remove(u'@').trimmed();
    if (cleaned.isEmpty()) {
        MsgError(QString(), QStringLiteral("Zadejte název kopie sestavy."));
        return {};
    }
    const QString code = source.Code().left(1);
    QString fileName = prefix + code + u'K' + u'@';
    if (!source.Letters().isEmpty())
        fileName += source.Letters() + u'@';
    fileName += cleaned + QStringLiteral(".txt");
    const QString target = AddBackslash(source.Folder()) + fileName;
    // The definition is copied before its template, so a name already taken ends the command
    // before a template copy is made.
    if (!CopyFileKeepingTime(source.FileName(), target)) {
        MsgError(QString(), CopyExistsText(target));
        return {};
    }
    const QString templatePath = source.TemplatePath();
    // The copied definition still names the source's template until Predloha is rewritten below.
    // If the template is absent or cannot be copied, both definitions go on naming the same file,
    // a case DeleteReportDefinition has to allow for.
    if (!templatePath.isEmpty() && QFileInfo::exists(templatePath)) {
        const QString templateCopy = UniqueFileName(templatePath);
        if (CopyFileKeepingTime(templatePath, templateCopy)) {
            TExIniFile ini(target);
            // Only the file name is stored, without the folder.
            ini.WriteString(QStringLiteral("Nastaveni"), QStringLiteral("Predloha"),
                            QFileInfo(templateCopy).fileName());
            ini.UpdateFile();
        } else {
            MsgError(QString(), CopyExistsText(templateCopy));
        }
    }
    return target;
}

bool DeleteReportDefinition(TReportRec &report) {
    // Both paths are taken while the definition file still exists, as the steps below need them
    // after it is gone.
    const QString templatePath = report.TemplatePath();
    const QString path = report.FileName();
    if (!QFile::remove(path)) {
        qCWarning(lcReports).noquote() << "the definition" << path << "is not deleted";
        MsgError(QString(), QStringLiteral("Chyba při pokusu smazat sestavu \n%1").arg(report.GetNazev()));
        return false;
    }
    // The image of the gone file must not write it back.
    FlushIniFileCache(path);
    if (templatePath.isEmpty() || !QFileInfo::exists(templatePath))
        return true;
    // The search starts at the root, because a definition in any group may name the same template.
    // A shared template stays, and the deletion still counts as done.
    if (report.Group() &&
        TemplateNamedElsewhere(RootOf(*report.Group()), report, ComparablePath(templatePath)))
        return true;
    // A template that cannot be removed is reported, but the result stays true: it speaks for the
    // definition file.
    if (!QFile::remove(templatePath)) {
        qCWarning(lcReports).noquote() << "the template" << templatePath << "is not deleted";
        MsgError(QString(), QStringLiteral("Chyba při pokusu smazat sestavu \n%1").arg(templatePath));
    }
    return true;
}

bool RestoreReportTemplate(TReportRec &report) {
    const QString templatePath = report.TemplatePath();
    if (templatePath.isEmpty())
        return false;
    const QString backup = TemplateBackupPath(templatePath);
    // The backup is copied beside the template first, so a failed copy leaves the template whole.
    const QString staged = TempFileNameIn(QFileInfo(templatePath).absolutePath(), QStringLiteral(".qr2"));
    // Without a backup the copy is not tried and the failure message follows.
    bool restored = QFileInfo::exists(backup) && CopyFileKeepingTime(backup, staged);
    if (restored) {
        std::error_code error;
        // This rename replaces an existing target, which QFile::rename refuses to do. The staged
        // file lies in the template's own folder, so the rename does not have to cross volumes.
        std::filesystem::rename(staged.toStdString(), templatePath.toStdString(), error);
        restored = !error;
        if (!restored) {
            qCWarning(lcReports).noquote() << "the template" << templatePath
                                           << "is not replaced:" << QString::fromStdString(error.message());
            QFile::remove(staged);
        }
    }
    if (!restored) {
        MsgError(QString(),
                 QStringLiteral("Chyba při obnovení předlohy sestavy \n%1\nze záložního souboru\n%2")
                     .arg(templatePath, backup));
        return false;
    }
    // Reached only after the rename succeeded, so a failed restore leaves the origin as it was.
    report.MarkTemplateRestored();
    return true;
}

void ToggleDefaultReport(TReportRec &report) {
    TReportGroup *group = report.Group();
    if (!group)
        return;
    // This may be a definition of a sub-group, since DefaultDefinition searches there when the
    // group has no default of its own.
    TReportRec *current = group->DefaultDefinition();
    if (current == &report) {
        if (report.SetDefault(false))
            group->SetDefaultDefinition(nullptr);
        return;
    }
    // If the old mark cannot be cleared, nothing else changes; going on would leave two
    // definitions marked.
    if (current && !current->SetDefault(false))
        return;
    // The pointer is cleared in the group that owns the old default, which need not be the group
    // of the new one.
    if (current && current->Group())
        current->Group()->SetDefaultDefinition(nullptr);
    // The pointer moves only once the definition has accepted the mark.
    if (report.SetDefault(true))
        group->SetDefaultDefinition(&report);
}
