#include "lib/IniFiles.h"

#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "platform/core/Application.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/RegularFile.h"
#include "platform/core/SettingsText.h"
#include "platform/ui/MessageService.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QStandardPaths>

#include <algorithm>
#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcIni, "varnel.lib.ini")

// The list of live images, kept by the application object. An image leaves it when its last
// handle goes.
struct IniImageList {
    struct Deleter {
        void operator()(TUniqueIniFile *image) const { IniImageList::Destroy(image); }
    };
    using Ptr = std::unique_ptr<TUniqueIniFile, Deleter>;

    struct Slot {
        std::vector<Ptr> images;
    };
    static std::vector<Ptr> &Images() { return CurrentApplication().State<Slot>().images; }
    static Ptr Create(const QString &fileName) { return Ptr(new TUniqueIniFile(fileName)); }
    static void Destroy(TUniqueIniFile *image) { delete image; }

    static TUniqueIniFile *Find(const QString &fileName) {
        for (const Ptr &image : Images()) {
            if (image->FileName().compare(fileName, Qt::CaseInsensitive) == 0)
                return image.get();
        }
        return nullptr;
    }

    static Ptr Take(TUniqueIniFile *image) {
        auto &images = Images();
        const auto it =
            std::find_if(images.begin(), images.end(), [image](const Ptr &p) { return p.get() == image; });
        if (it == images.end())
            return Ptr();
        Ptr taken = std::move(*it);
        images.erase(it);
        return taken;
    }
};

namespace {

// The configuration folder set for this run, kept by the application object.
struct ConfigFolderSlot {
    QString folder;
};

QString &ConfigFolderOverride() {
    return CurrentApplication().State<ConfigFolderSlot>().folder;
}

// The absolute path under which an ini file is shared.
QString NormalisedIniPath(const QString &fileName) {
    QString name = fileName.isEmpty() ? QStringLiteral("WIN.INI") : fileName;
    if (!name.contains(u'/'))
        name = AddBackslash(ProgramConfigFolder()) + name;
    return ExpandLongPath(QDir::cleanPath(QDir::current().absoluteFilePath(name)));
}

bool IsSectionHeader(const QString &line) {
    return line.size() >= 2 && line.front() == u'[' && line.back() == u']';
}

QString NameOfLine(const QString &line) {
    const qsizetype eq = line.indexOf(u'=');
    return eq >= 0 ? line.left(eq) : QString();
}

// Lines end at CR LF, LF or CR; a final line end does not start another line.
QStringList SplitLines(const QString &text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

bool AllOf(QStringView text, bool (*pred)(QChar)) {
    return std::all_of(text.begin(), text.end(), pred);
}

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool IsHexDigit(QChar c) {
    return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Up to eight hexadecimal digits, taken as 32 bits (0xFFFFFFFF is -1).
bool ParseHex(QStringView digits, int &value) {
    if (digits.isEmpty() || digits.size() > 8 || !AllOf(digits, IsHexDigit))
        return false;
    value = int(digits.toUInt(nullptr, 16));
    return true;
}

QString FormatIniDate(TDateTime value) {
    const QDate d = value.toDate();
    return QString::asprintf("%02d.%02d.%04d", d.day(), d.month(), d.year());
}

QString FormatIniTime(TDateTime value) {
    const QTime t = value.toTime();
    return QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second());
}

void ShowWriteError(const QString &message) {
    try {
        MessageService::show(message, QString(), mb::OK | mb::ICONERROR);
    } catch (...) {
        qCCritical(lcIni).noquote() << message;
    }
}

// The failures kept while a TIniFailuresOnce lives, kept by the application object.
struct WriteFailuresSlot {
    int depth = 0;
    std::vector<std::pair<QString, QString>> failures; // file, message
};

WriteFailuresSlot &WriteFailures() {
    return CurrentApplication().State<WriteFailuresSlot>();
}

} // namespace

// ---- configuration folder and the shared list -------------------------------------------

QString ProgramConfigFolder() {
    QString folder = ConfigFolderOverride();
    if (folder.isEmpty())
        folder = qEnvironmentVariable("VARNEL_CONFIG_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (folder.isEmpty())
        throw EInOutError(QStringLiteral("Nelze zjistit konfigurační adresář programu."));
    folder = ExpandLongPath(folder);
    QDir().mkpath(folder); // a folder that cannot be made shows up as the file's write error
    return folder;
}

void SetProgramConfigFolder(const QString &folder) {
    ConfigFolderOverride() = folder;
}

TUniqueIniFile *GetUniqueIniFile(const QString &fileName) {
    const QString path = NormalisedIniPath(fileName);
    if (TUniqueIniFile *image = IniImageList::Find(path))
        return image;
    IniImageList::Images().push_back(IniImageList::Create(path)); // reads the file
    return IniImageList::Images().back().get();
}

void FlushIniFileCache(const QString &fileName) {
    if (TUniqueIniFile *image = IniImageList::Find(NormalisedIniPath(fileName)); image && image->Modified())
        image->UpdateFile();
}

// ---- TUniqueIniFile -----------------------------------------------------------------------

namespace {
// Settings files are small; anything larger is not one.
constexpr qint64 IniFileSizeLimit = 16 * 1024 * 1024;
} // namespace

TUniqueIniFile::TUniqueIniFile(const QString &fileName) : m_fileName(fileName) {
    Read();
}

void TUniqueIniFile::Read() {
    if (!QFileInfo::exists(m_fileName))
        return;
    // Only a regular file of a sane size: a device or a FIFO named as an ini file would read
    // without end or wait for ever.
    QByteArray bytes;
    QString reason;
    if (!ReadRegularFile(m_fileName, IniFileSizeLimit, bytes, reason))
        throw EInOutError(QStringLiteral("Chyba při čtení souboru %1\n%2").arg(m_fileName, reason));

    int current = -1;
    for (const QString &line : SplitLines(cp1250::decode(bytes))) {
        if (IsSectionHeader(line)) {
            const QString name = line.mid(1, line.size() - 2);
            current = FindSection(name);
            if (current < 0)
                current = AddSection(name);
        } else if (current < 0) {
            m_prologue << line;
        } else if (!line.isEmpty()) {
            m_sections[std::size_t(current)].lines << line;
        }
    }
}

int TUniqueIniFile::FindSection(const QString &section) const {
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        if (m_sections[i].name.compare(section, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

int TUniqueIniFile::AddSection(const QString &section) {
    m_sections.push_back(Section{section, {}});
    return int(m_sections.size()) - 1;
}

int TUniqueIniFile::FindLine(const Section &section, const QString &ident) const {
    for (qsizetype i = 0; i < section.lines.size(); ++i) {
        if (NameOfLine(section.lines[i]).compare(ident, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QByteArray TUniqueIniFile::FileBytes() const {
    static const QString crlf = QStringLiteral("\r\n");
    QString text;
    for (const QString &line : m_prologue)
        text += line + crlf;
    bool first = true;
    for (const Section &section : m_sections) {
        if (!first)
            text += crlf;
        first = false;
        text += u'[' + section.name + u']' + crlf;
        for (const QString &line : section.lines)
            text += line + crlf;
    }
    return cp1250::encode(text);
}

void TUniqueIniFile::UpdateFile() {
    if (m_fileName.isEmpty()) {
        m_modified = false;
        return;
    }
    // Never delete-then-write: a full disk or a crash in between would lose the file.
    SaveBytesToFile(m_fileName, FileBytes());
    m_modified = false;
}

QString TUniqueIniFile::ReadString(const QString &section, const QString &ident,
                                   const QString &defaultValue) const {
    const int s = FindSection(section);
    if (s < 0)
        return defaultValue;
    const Section &sec = m_sections[std::size_t(s)];
    const int l = FindLine(sec, ident);
    if (l < 0)
        return defaultValue;
    const QString &line = sec.lines[l];
    const qsizetype eq = line.indexOf(u'=');
    const QString value = eq >= 0 ? line.mid(eq + 1) : QString();
    return value.isEmpty() ? defaultValue : value;
}

void TUniqueIniFile::WriteValue(const QString &section, const QString &ident, const QString &value) {
    if (section.isEmpty() && ident.isEmpty() && value.isEmpty()) {
        UpdateFile();
        return;
    }
    CheckSettingsText(section);
    CheckSettingsName(ident);
    CheckSettingsText(value);

    int s = FindSection(section);
    if (ident.isEmpty()) {
        if (s >= 0) {
            m_sections.erase(m_sections.begin() + s);
            m_modified = true;
        }
        return;
    }
    if (s < 0)
        s = AddSection(section);
    QStringList &lines = m_sections[std::size_t(s)].lines;
    const int l = FindLine(m_sections[std::size_t(s)], ident);
    if (value.isEmpty()) {
        if (l >= 0)
            lines.removeAt(l);
    } else if (l >= 0) {
        lines[l] = ident + u'=' + value;
    } else {
        lines << ident + u'=' + value;
    }
    m_modified = true;
}

int TUniqueIniFile::ReadInteger(const QString &section, const QString &ident, int defaultValue) const {
    const QString text = ReadString(section, ident, QString());
    int value = 0;
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        return ParseHex(QStringView(text).mid(2), value) ? value : defaultValue;
    return TryStrToInt(text, value) ? value : defaultValue;
}

void TUniqueIniFile::WriteInteger(const QString &section, const QString &ident, int value) {
    WriteValue(section, ident, QString::number(value));
}

bool TUniqueIniFile::ReadBool(const QString &section, const QString &ident, bool defaultValue) const {
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TUniqueIniFile::WriteBool(const QString &section, const QString &ident, bool value) {
    WriteValue(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList TUniqueIniFile::ReadSection(const QString &section) const {
    QStringList names;
    const int s = FindSection(section);
    if (s >= 0) {
        for (const QString &line : m_sections[std::size_t(s)].lines)
            names << NameOfLine(line);
    }
    return names;
}

QStringList TUniqueIniFile::ReadSections() const {
    QStringList names;
    for (const Section &section : m_sections)
        names << section.name;
    return names;
}

QStringList TUniqueIniFile::ReadSectionValues(const QString &section) const {
    const int s = FindSection(section);
    return s >= 0 ? m_sections[std::size_t(s)].lines : QStringList();
}

void TUniqueIniFile::EraseSection(const QString &section) {
    WriteValue(section, QString(), QString());
}

void TUniqueIniFile::DeleteKey(const QString &section, const QString &ident) {
    WriteValue(section, ident, QString());
}

void TUniqueIniFile::SetRefCount(int count) {
    if (count > 0) {
        m_refCount = count;
        return;
    }
    IniImageList::Ptr self = IniImageList::Take(this);
    if (self && self->m_modified)
        self->UpdateFile();
}

// ---- failures told once ------------------------------------------------------------------

TIniFailuresOnce::TIniFailuresOnce() {
    ++WriteFailures().depth;
}

TIniFailuresOnce::~TIniFailuresOnce() {
    WriteFailuresSlot &slot = WriteFailures();
    if (--slot.depth > 0)
        return;
    const auto failures = std::exchange(slot.failures, {});
    for (const auto &failure : failures)
        ShowWriteError(failure.second);
}

void TIniFailuresOnce::Tell(const QString &fileName, const QString &message) {
    qCWarning(lcIni).noquote() << "settings file" << fileName << "not written:" << message;
    WriteFailuresSlot &slot = WriteFailures();
    if (slot.depth == 0) {
        ShowWriteError(message);
        return;
    }
    // A file named as its callers name it: the path under which its image is shared.
    QString path = fileName;
    try {
        path = NormalisedIniPath(fileName);
    } catch (const std::exception &) {
    }
    const bool known = std::any_of(slot.failures.begin(), slot.failures.end(), [&](const auto &failure) {
        return failure.first.compare(path, Qt::CaseInsensitive) == 0;
    });
    if (!known)
        slot.failures.emplace_back(path, message);
}

// ---- TExIniFile ---------------------------------------------------------------------------

TExIniFile::TExIniFile(const QString &fileName) : m_image(GetUniqueIniFile(fileName)) {
    m_image->SetRefCount(m_image->RefCount() + 1);
}

TExIniFile::~TExIniFile() {
    const QString fileName = m_image->FileName();
    try {
        m_image->SetRefCount(m_image->RefCount() - 1);
    } catch (const Exception &e) {
        TIniFailuresOnce::Tell(fileName, e.Message());
    } catch (const std::exception &e) {
        TIniFailuresOnce::Tell(fileName, QString::fromUtf8(e.what()));
    }
}

const QString &TExIniFile::FileName() const {
    return m_image->FileName();
}

void TExIniFile::UpdateFile() {
    m_image->UpdateFile();
}

QString TExIniFile::ReadString(const QString &section, const QString &ident,
                               const QString &defaultValue) const {
    return m_image->ReadString(section, ident, defaultValue);
}

void TExIniFile::WriteString(const QString &section, const QString &ident, const QString &value) {
    m_image->WriteValue(section, ident, value);
}

int TExIniFile::ReadInteger(const QString &section, const QString &ident, int defaultValue) const {
    return m_image->ReadInteger(section, ident, defaultValue);
}

void TExIniFile::WriteInteger(const QString &section, const QString &ident, int value) {
    m_image->WriteInteger(section, ident, value);
}

bool TExIniFile::ReadBool(const QString &section, const QString &ident, bool defaultValue) const {
    return m_image->ReadBool(section, ident, defaultValue);
}

void TExIniFile::WriteBool(const QString &section, const QString &ident, bool value) {
    m_image->WriteBool(section, ident, value);
}

QStringList TExIniFile::ReadSection(const QString &section) const {
    return m_image->ReadSection(section);
}

QStringList TExIniFile::ReadSections() const {
    return m_image->ReadSections();
}

QStringList TExIniFile::ReadSectionValues(const QString &section) const {
    return m_image->ReadSectionValues(section);
}

void TExIniFile::EraseSection(const QString &section) {
    m_image->EraseSection(section);
}

void TExIniFile::DeleteKey(const QString &section, const QString &ident) {
    m_image->DeleteKey(section, ident);
}

bool TExIniFile::ValueExists(const QString &section, const QString &ident) const {
    return ReadSection(section).contains(ident, Qt::CaseInsensitive);
}

double TExIniFile::ReadFloat(const QString &section, const QString &ident, double defaultValue) const {
    double value = 0;
    return TryStrToFloat(ReadString(section, ident, QString()), value, ProgramNumbers) ? value : defaultValue;
}

TDateTime TExIniFile::ReadDate(const QString &section, const QString &ident, TDateTime defaultValue) const {
    QDate date;
    return ScanDate(ReadString(section, ident, QString()), ProgramDates, date) ? TDateTime::fromDate(date)
                                                                               : defaultValue;
}

TDateTime TExIniFile::ReadTime(const QString &section, const QString &ident, TDateTime defaultValue) const {
    QTime time;
    return TryStrToTime(ReadString(section, ident, QString()), time) ? TDateTime::fromTime(time)
                                                                     : defaultValue;
}

TDateTime TExIniFile::ReadDateTime(const QString &section, const QString &ident,
                                   TDateTime defaultValue) const {
    QDate date;
    QTime time;
    return ScanDateTime(ReadString(section, ident, QString()), ProgramDates, date, time)
               ? TDateTime::fromDateTime(date, time)
               : defaultValue;
}

void TExIniFile::WriteFloat(const QString &section, const QString &ident, double value) {
    WriteString(section, ident, FloatToStr(value));
}

void TExIniFile::WriteDate(const QString &section, const QString &ident, TDateTime value) {
    WriteString(section, ident, FormatIniDate(value));
}

void TExIniFile::WriteTime(const QString &section, const QString &ident, TDateTime value) {
    WriteString(section, ident, FormatIniTime(value));
}

void TExIniFile::WriteDateTime(const QString &section, const QString &ident, TDateTime value) {
    WriteString(section, ident, FormatIniDate(value) + u' ' + FormatIniTime(value));
}
