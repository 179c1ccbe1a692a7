/*
 * Keeps small per-user values, value histories and text lists as sections of an ini file. Save and
 * Load of a parameter open the file and hand it to the virtual WriteTo and ReadFrom, so a subclass
 * changes what is stored without touching the file handling. Writers erase their section before
 * filling it, so a shortened list leaves no old numbered keys behind. Readers take "Cnt" first and
 * then the keys from "0" up. The default file is asked from the current user at each access, so
 * the same object can use another file after a log-on.
 */
#include "system/UserParams.h"

#include "lib/FileUtils.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "platform/core/Exceptions.h"
#include "system/Logging.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <QtCore/QFileInfo>

#include <algorithm>

namespace {

const QString kVal = QStringLiteral("Val");
const QString kCnt = QStringLiteral("Cnt");

QString UsersSettingsFile() {
    return SystemApp().BoUser().GetIniFileName();
}

// A damaged "Cnt" must not send the reader through billions of missing keys (empty lines are
// not stored, so the keys present cannot bound it); no list of ours comes near this.
constexpr int kMaxStoredEntries = 10000;

// A "Cnt" of -5 reads as 0 and one of 2000000 as 10000, so callers can loop up to the result
// without checking it.
int StoredCount(const TExIniFile &ini, const QString &section) {
    return std::clamp(ini.ReadInteger(section, kCnt, 0), 0, kMaxStoredEntries);
}

} // namespace

// ---- TQParametr ----------------------------------------------------------------------------

void TQParametr::SetValue(const QVariant &value) {
    m_value = value;
    m_assigned = true;
}

// The flag decides, not the value: a parameter set to an invalid QVariant counts as assigned and
// does not fall back to Default().
QVariant TQParametr::GetValue() const {
    return m_assigned ? m_value : Default();
}

QString TQParametr::IniFileName() const {
    return UsersSettingsFile();
}

QString TQParametr::Section() const {
    return QStringLiteral("Params.") + Name();
}

bool TQParametr::DoApply() {
    return false;
}

QVariant TQParametr::Default() const {
    return QVariant();
}

QString TQParametr::DefaultText() const {
    const QVariant d = Default();
    return d.isValid() && !d.isNull() ? d.toString() : QString();
}

// Even a missing key ends in SetValue, so after a successful read the parameter is assigned and
// holds the default as text. SetValue is virtual, which TQParametrHist::ReadFrom has to allow for.
void TQParametr::ReadFrom(TExIniFile &ini) {
    SetValue(QVariant(ini.ReadString(Section(), kVal, DefaultText())));
}

void TQParametr::WriteTo(TExIniFile &ini) {
    ini.EraseSection(Section());
    const QVariant v = GetValue();
    ini.WriteString(Section(), kVal, v.isNull() ? QString() : v.toString());
}

void TQParametr::Save() {
    TExIniFile ini(IniFileName());
    WriteTo(ini);
}

void TQParametr::Load() {
    try {
        TExIniFile ini(IniFileName());
        ReadFrom(ini);
    } catch (const Exception &e) {
        qCWarning(lcSystem) << "user parameter" << Name() << "not read:" << e.Message();
    }
}

bool TQParametr::Apply() {
    try {
        return DoApply();
    } catch (const EAbort &) {
        // Passed on without an error box. This handler must stand before the general one, since
        // the first one that fits is taken.
        throw;
    } catch (const Exception &e) {
        MsgError(QString(), Name() + QStringLiteral(".Apply: ") + e.Message());
        return false;
    }
}

// ---- TQParametrHist ------------------------------------------------------------------------

void TQParametrHist::SetValue(const QVariant &value) {
    TQParametr::SetValue(value);
    AddToHistory(value);
}

// With "a", "b", "c" stored, adding "B" while case is ignored gives "b", "a", "c": the old
// spelling stays. With a maximum of 0 the new entry is dropped again at once.
bool TQParametrHist::AddToHistory(const QVariant &value) {
    const QString text = value.toString();
    if (text.isEmpty())
        return true;
    const QString upper = text.toUpper();
    for (qsizetype i = 0; i < m_history.size(); ++i) {
        const bool same = m_caseSensitive ? m_history[i] == text : m_history[i].toUpper() == upper;
        if (same) {
            m_history.move(i, 0);
            return false;
        }
    }
    m_history.prepend(text);
    if (m_maxHistory >= 0 && m_history.size() > m_maxHistory)
        m_history.removeLast();
    return true;
}

void TQParametrHist::ReadFrom(TExIniFile &ini) {
    TQParametr::ReadFrom(ini);
    int count = StoredCount(ini, Section());
    if (m_maxHistory >= 0)
        count = std::min(count, m_maxHistory);
    // The inherited read called the overridden SetValue, which put the current value into the
    // history; it is cleared so that only the stored entries remain, in their order.
    m_history.clear();
    for (int i = 0; i < count; ++i) {
        const QString entry = ini.ReadString(Section(), QString::number(i), QString());
        if (entry.isEmpty())
            continue;
        if (m_onlyExistingDirs && !DirectoryExistsEx(entry))
            continue;
        if (m_onlyExistingFiles && !QFileInfo(entry).isFile())
            continue;
        m_history << entry;
    }
}

void TQParametrHist::WriteTo(TExIniFile &ini) {
    ini.EraseSection(Section());
    // The inherited method erases the section too, so "Cnt" and the entries can only be written
    // after it.
    TQParametr::WriteTo(ini);
    qsizetype count = m_history.size();
    if (m_maxHistory >= 0)
        count = std::min<qsizetype>(count, m_maxHistory);
    ini.WriteInteger(Section(), kCnt, int(count));
    for (qsizetype i = 0; i < count; ++i)
        ini.WriteString(Section(), QString::number(i), m_history[i]);
}

// The comparison is exact even when the history ignores case. The base SetValue is used for the
// reset, so the history is not touched again.
void TQParametrHist::RemoveValue(const QVariant &value) {
    const QString text = value.toString();
    m_history.removeOne(text);
    if (GetValue().toString() == text)
        TQParametr::SetValue(QVariant(QString()));
}

void TQParametrHist::AddStrings(const QStringList &lines) {
    for (const QString &line : lines)
        SetValue(QVariant(line));
}

// ---- TStringListIni ------------------------------------------------------------------------

TStringListIni::TStringListIni(const QString &section, const QString &iniFileName)
    : m_section(section), m_iniFileName(iniFileName) {
    Load();
}

TStringListIni::~TStringListIni() {
    try {
        Save();
    } catch (const std::exception &e) {
        // Swallowed here because an exception that leaves a destructor ends the program.
        qCWarning(lcSystem) << "list" << m_section << "not saved:" << e.what();
    }
}

QString TStringListIni::GetIniFileName() const {
    return m_iniFileName.isEmpty() ? UsersSettingsFile() : m_iniFileName;
}

void TStringListIni::Save() {
    TExIniFile ini(GetIniFileName());
    SaveToIni(ini);
    ini.UpdateFile();
}

void TStringListIni::Load() {
    try {
        TExIniFile ini(GetIniFileName());
        LoadFromIni(ini);
    } catch (const Exception &e) {
        qCWarning(lcSystem) << "list" << m_section << "not read:" << e.Message();
    }
}

void TStringListIni::SaveToIni(TExIniFile &ini) const {
    ini.EraseSection(m_section);
    ini.WriteInteger(m_section, kCnt, int(Lines.size()));
    for (qsizetype i = 0; i < Lines.size(); ++i)
        ini.WriteString(m_section, QString::number(i), Lines[i]);
}

// Keeps positions: with "Cnt" 3 and no key "1", the second line comes back empty. Since lines are
// appended, a second Load without clearing Lines doubles them.
void TStringListIni::LoadFromIni(const TExIniFile &ini) {
    const int count = StoredCount(ini, m_section);
    for (int i = 0; i < count; ++i)
        Lines << ini.ReadString(m_section, QString::number(i), QString());
}
