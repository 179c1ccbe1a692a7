/*
 * Keeps a report definition in two places: its file name holds the code, default flags, unit
 * letters and title, and the ini file behind it holds the type, template and print settings.
 * ParseFileName splits a name into members and BuildFileName puts them together again. A change of
 * flags or origin is therefore a rename: the members are changed first, MoveToBuiltName moves the
 * file, and a failure restores the members. Ini values are not cached; each reading method opens
 * the file anew.
 */
#include "reports/ReportRec.h"

#include "lib/FilePaths.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "platform/core/Exceptions.h"
#include "registers/RecordCheckSteps.h"
#include "reports/Logging.h"
#include "reports/ReportFiles.h"
#include "reports/ReportGroup.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

#include <memory>

namespace {

const QString kNastaveni = QStringLiteral("Nastaveni");

// The definition's ini file; null without a file or when it cannot be read (logged).
std::unique_ptr<TExIniFile> openDefinition(const TReportRec &rec) {
    const QString fileName = rec.FileName();
    if (fileName.isEmpty())
        return nullptr;
    try {
        return std::make_unique<TExIniFile>(fileName);
    } catch (const Exception &e) {
        qCWarning(lcReports).noquote() << "the definition is not read:" << e.Message();
        return nullptr;
    }
}

} // namespace

// ---- default flags -----------------------------------------------------------------------------

QString DefaultFlagsToText(TDefaultFlags flags) {
    // Element 0 is tested first because it outranks the others: with it set, the text is "0"
    // whatever else is set. Otherwise the value is halved, so 10 is written as "5", and no flags
    // give an empty text.
    if (flags & DefaultFlag(0))
        return QStringLiteral("0");
    if (flags == 0)
        return {};
    return QString::number(flags >> 1);
}

TDefaultFlags TextToDefaultFlags(const QString &text) {
    bool ok = false;
    const uint n = text.toUInt(&ok);
    // An empty or non-numeric text means no flags, which differs from "0", the text of element 0.
    // Other numbers are doubled, so "5" becomes 10 again.
    if (!ok)
        return 0;
    if (n == 0)
        return DefaultFlag(0);
    return TDefaultFlags(n << 1);
}

bool OpenUnitType(QString &typ) {
    // HasSystemApp is asked first, as the providers are reached through the application object.
    // The type is emptied when no unit is open, so no old value remains with the caller.
    const bool open = HasSystemApp() && SystemApp().Providers().UnitData().IsFirmaOpen();
    typ = open ? SystemApp().Providers().UnitData().CurrentFirmaTypOrganizace() : QString();
    return open;
}

bool IsVatReportType(int type) {
    return type >= 20101 && type <= 20105;
}

// These element numbers end up in file names through the flags, so changing one would give
// existing definitions another meaning. 0 stands for no open unit, and types not listed here share
// 3.
int CurrentDefaultElement() {
    QString typ;
    if (!OpenUnitType(typ))
        return 0;
    if (typ == u"H")
        return 1;
    if (typ == u"J")
        return 2;
    if (typ == u"C")
        return 4;
    return 3;
}

// ---- the file name -----------------------------------------------------------------------------

bool TReportRec::ParseFileName(const QString &fileName) {
    const qsizetype first = fileName.indexOf(u'@');
    if (first < 2)
        return false;
    const qsizetype second = fileName.indexOf(u'@', first + 1);
    const QString middle = second < 0 ? QString() : fileName.mid(first + 1, second - first - 1);
    QString name = fileName.mid((second < 0 ? first : second) + 1);
    // Only the last extension is cut, so a title may itself contain dots.
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0)
        name.truncate(dot);
    QString digits, letters;
    // Digits and letters are gathered separately, so "H5" is read like "5H"; BuildFileName writes
    // the digits first.
    for (QChar c : middle)
        (c >= u'0' && c <= u'9' ? digits : letters) += c;
    m_prefix = fileName.left(first - 2);
    m_code = fileName.mid(first - 2, 2);
    m_flags = TextToDefaultFlags(digits);
    m_letters = letters;
    m_nazev = name;
    return true;
}

QString TReportRec::BuildFileName() const {
    QString name = m_prefix + m_code + u'@';
    // The middle part and its closing @ are left out when there is nothing to say, which
    // ParseFileName reads back as no flags and no letters.
    if (m_flags != 0 || !m_letters.isEmpty())
        name += DefaultFlagsToText(m_flags) + m_letters + u'@';
    return name + m_nazev + QStringLiteral(".txt");
}

// ---- what the parts say ------------------------------------------------------------------------

bool TReportRec::IsUserCopy() const {
    const QChar origin = m_code.size() > 1 ? m_code[1] : QChar();
    return origin == u'K' || origin == u'U' || origin == u'X';
}

bool TReportRec::IsTemplateEdited() const {
    // X counts both here and in IsUserCopy: it is what MarkTemplateEdited makes of a K.
    const QChar origin = m_code.size() > 1 ? m_code[1] : QChar();
    return origin == u'R' || origin == u'X';
}

int TReportRec::IconIndex() const {
    const QChar kind = m_code.isEmpty() ? QChar() : m_code[0];
    int icon = 6;
    switch (kind.unicode()) {
    case u'U':
        return 13;
    case u'E':
        icon = 8;
        break;
    case u'G':
        icon = 10;
        break;
    case u'D':
        icon = 14;
        break;
    case u'O':
        icon = 16;
        break;
    case u'F':
        icon = 18;
        break;
    case u'S':
        break;
    default:
        return 6;
    }
    // An edited template takes the icon after the plain one, so "ES" gives 8 and "ER" gives 9.
    // Kind U and unknown kinds have returned before this.
    return IsTemplateEdited() ? icon + 1 : icon;
}

bool TReportRec::IsDefault() const {
    const int element = CurrentDefaultElement();
    // Without an open unit only the flag of element 0 counts; with one, that flag has no say and
    // the unit's own element decides.
    if (element == 0)
        return m_flags == DefaultFlag(0);
    return (m_flags & DefaultFlag(element)) != 0;
}

bool TReportRec::IsListed() const {
    // The letter G lists the report even with no unit open and skips the VAT check below.
    if (m_letters.contains(u'G'))
        return true;
    QString typ;
    // An empty type is excluded explicitly, because every string contains the empty one.
    if (!OpenUnitType(typ) || !(m_letters.isEmpty() || (!typ.isEmpty() && m_letters.contains(typ))))
        return false;
    // The type is read from the file only for a unit that is not a VAT payer, since the first test
    // already settles the other case.
    return JePlatceDPH() || !IsVatReportType(ReportType());
}

// ---- the file and its contents -----------------------------------------------------------------

QString TReportRec::Folder() const {
    return m_group ? m_group->FolderPath() : QString();
}

QString TReportRec::FileName() const {
    return m_group ? ExpandLongPath(AddBackslash(Folder()) + BuildFileName()) : QString();
}

QString TReportRec::TemplatePath() const {
    const std::unique_ptr<TExIniFile> ini = openDefinition(*this);
    if (!ini)
        return {};
    const QString predloha = ini->ReadString(kNastaveni, QStringLiteral("Predloha"), QString());
    if (predloha.isEmpty())
        return {};
    QString dir = ini->ReadString(kNastaveni, QStringLiteral("PredlohaDir"), QStringLiteral("Predlohy"));
    dir.replace(u'\\', u'/');
    // The template folder is taken relative to the group's folder, with backslashes from the ini
    // turned into slashes first.
    return ExpandLongPath(AddBackslash(Folder()) + AddBackslash(dir) + predloha);
}

int TReportRec::ReportType() const {
    const std::unique_ptr<TExIniFile> ini = openDefinition(*this);
    return ini ? ini->ReadInteger(kNastaveni, QStringLiteral("Typ"), -1) : -1;
}

TReportPrintSettings TReportRec::ReadPrintSettings() const {
    TReportPrintSettings settings;
    const QString current =
        HasSystemApp() ? SystemApp().Providers().ReportWindows().UserPrinterName() : QString();
    settings.Printer = current;
    const std::unique_ptr<TExIniFile> ini = openDefinition(*this);
    if (!ini)
        return settings;
    // The definition's printer counts only when the default printer is switched off, and the
    // user's printer still stands in when none is named.
    if (!ini->ReadBool(kNastaveni, QStringLiteral("PouzitVychoziTiskarnu"), true))
        settings.Printer = ini->ReadString(kNastaveni, QStringLiteral("Tiskarna"), current);
    settings.Kopii = ini->ReadInteger(kNastaveni, QStringLiteral("Kopii"), 1);
    settings.RozsahTisku = ini->ReadInteger(kNastaveni, QStringLiteral("RozsahTisku"), 4);
    settings.Table =
        FindDataModuleTable(ini->ReadString(kNastaveni, QStringLiteral("ZdrojOznacenychZaznamu"), QString()));
    return settings;
}

bool TReportRec::SetDefault(bool on) {
    const QString oldPath = FileName();
    const TDefaultFlags oldFlags = m_flags;
    const TDefaultFlags element = DefaultFlag(CurrentDefaultElement());
    // The parts follow what the name keeps: element 0 alone is written without the others.
    m_flags = TextToDefaultFlags(DefaultFlagsToText(on ? m_flags | element : m_flags & ~element));
    // On failure the old flags come back, so the object goes on naming the file that is on disk.
    if (MoveToBuiltName(oldPath))
        return true;
    m_flags = oldFlags;
    return false;
}

bool TReportRec::MoveToBuiltName(const QString &oldPath) {
    const QString newPath = FileName();
    // Equal paths need no rename. A record without a group has an empty path before and after, so
    // its change stays in memory and counts as done.
    if (newPath == oldPath)
        return true;
    if (m_group && RenameFileNoReplace(oldPath, newPath))
        return true;
    qCWarning(lcReports).noquote() << "the definition" << oldPath << "is not renamed to" << newPath;
    MsgError(QString(), QStringLiteral("Chyba při aktualizaci definičního souboru \n%1").arg(oldPath));
    return false;
}

bool TReportRec::ChangeOrigin(QChar from1, QChar to1, QChar from2, QChar to2) {
    if (m_code.size() < 2)
        return true;
    const QChar origin = m_code[1];
    // An origin that is neither of the two counts as success without a rename, so marking an
    // already edited template again does nothing.
    if (origin != from1 && origin != from2)
        return true;
    const QString oldPath = FileName();
    const QString oldCode = m_code;
    m_code[1] = origin == from1 ? to1 : to2;
    if (MoveToBuiltName(oldPath))
        return true;
    m_code = oldCode;
    return false;
}

bool TReportRec::MarkTemplateEdited() {
    return ChangeOrigin(u'S', u'R', u'K', u'X');
}

QString TReportRec::SubstituteRange(const QString &sql, const QString &range) {
    const QString rozsah = QStringLiteral("%%Rozsah");
    const QString whereRozsah = QStringLiteral("%%WhereRozsah");
    // This mark has to follow an existing condition, as the range is joined with "and"; the other
    // one brings its own WHERE. With the range "(A>1)" they become "and (A>1)" and "WHERE (A>1)",
    // and an empty range just removes the mark.
    if (sql.contains(rozsah))
        return ReplaceAll(rozsah, sql, range.isEmpty() ? QString() : QStringLiteral("and ") + range);
    if (sql.contains(whereRozsah))
        return ReplaceAll(whereRozsah, sql, range.isEmpty() ? QString() : QStringLiteral("WHERE ") + range);
    return sql;
}
