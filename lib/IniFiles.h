#pragma once
// Ini files of the program: settings, layouts, check files, backup descriptions.
//
// Every file has one shared in-memory image (TUniqueIniFile), read once and written back
// whole; callers work through cheap handles (TExIniFile). All handles that name the same
// file, in any letter case, share the image and see each other's changes at once. The file
// on disk changes only on UpdateFile/Flush and when the last handle goes with changes.
//
// File form: Windows-1250 text, CR LF line ends. A line whose first character is "[" and
// last character is "]" is a section header (the name between, not trimmed; a repeated name
// in any letter case continues that section). Lines before the first header are the
// prologue, kept verbatim with their empty lines; empty lines inside sections are dropped.
// Written back: the prologue, then each section as "[name]" and its lines, one empty line
// before every header but the first.
//
// The name of a line is the text before its first "=" (compared without regard to letter
// case, not trimmed), the value everything after it; a line without "=" has an empty name.
//
// Typed values have fixed formats, whatever the locale: numbers "1234,5", dates
// "05.03.2002", times "09:05:03", date-times "05.03.2002 09:05:03".
//
// A file is written beside the old one and renamed over it, so a failed write (full disk,
// a crash) leaves the old file whole; the failure is raised as EInOutError. Main thread only.

#include "platform/core/TDateTime.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

// The program's configuration folder, where a bare ini file name ("WIN.INI") is found: the
// folder set by SetProgramConfigFolder, else $VARNEL_CONFIG_DIR, else the application's
// configuration location of the user. Created when missing. Throws Exception when no folder
// can be determined.
QString ProgramConfigFolder();
// Overrides the configuration folder (tests, portable installations); empty restores the default.
void SetProgramConfigFolder(const QString &folder);

class TUniqueIniFile;

// The shared image of a file, created and registered on first use. A bare name is taken
// from the configuration folder, an empty one means "WIN.INI"; the name is made absolute and
// its existing part spelled as on disk. Throws EInOutError when an existing file cannot be read.
TUniqueIniFile *GetUniqueIniFile(const QString &fileName);

// Writes the shared image of a settings file to disk now, when one is open and changed.
void FlushIniFileCache(const QString &fileName);

// The in-memory image of one ini file. Owned by the global list; reached through TExIniFile.
class TUniqueIniFile {
public:
    TUniqueIniFile(const TUniqueIniFile &) = delete;
    TUniqueIniFile &operator=(const TUniqueIniFile &) = delete;

    const QString &FileName() const { return m_fileName; }
    bool Modified() const { return m_modified; }
    int RefCount() const { return m_refCount; }

    // Index of the section (letter case ignored), -1 when absent.
    int FindSection(const QString &section) const;
    // Appends an empty section and returns its index.
    int AddSection(const QString &section);

    // Writes the image to its file now (beside the old one, then renamed over it); clears
    // the modified flag. Throws EInOutError, leaving the old file and the flag unchanged.
    void UpdateFile();

    QString ReadString(const QString &section, const QString &ident, const QString &defaultValue) const;
    // All three empty: UpdateFile. An empty ident removes the section. Otherwise the line of
    // ident gets the value in place (appended when new, the section appended when new); an
    // empty value removes the line. Throws EConvertError for text Windows-1250 cannot hold.
    void WriteValue(const QString &section, const QString &ident, const QString &value);
    int ReadInteger(const QString &section, const QString &ident, int defaultValue) const;
    void WriteInteger(const QString &section, const QString &ident, int value);
    bool ReadBool(const QString &section, const QString &ident, bool defaultValue) const;
    void WriteBool(const QString &section, const QString &ident, bool value);
    QStringList ReadSection(const QString &section) const;
    QStringList ReadSections() const;
    QStringList ReadSectionValues(const QString &section) const;
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &ident);

    // N > 0 stores the count; N <= 0 removes the image from the list, writes it when
    // modified and frees it (a write error is raised after the image is freed).
    void SetRefCount(int count);

private:
    struct Section {
        QString name;
        QStringList lines;
    };

    explicit TUniqueIniFile(const QString &fileName);
    ~TUniqueIniFile() = default;
    void Read();
    QByteArray FileBytes() const;
    int FindLine(const Section &section, const QString &ident) const;

    friend TUniqueIniFile *GetUniqueIniFile(const QString &fileName);
    friend struct IniImageList;

    QString m_fileName;
    QStringList m_prologue;
    std::vector<Section> m_sections;
    bool m_modified = false;
    int m_refCount = 0;
};

// While one lives, a settings file that cannot be read or written is not told at once: the
// failure is logged and kept, the first one of each file, and the files kept are told when the
// outermost one ends, each once. A sequence of steps that each meet the same file (the program's
// end: the StartUp section, every window's settings) tells its user of the file once.
class TIniFailuresOnce {
public:
    TIniFailuresOnce();
    // Tells what was kept; never throws.
    ~TIniFailuresOnce();
    TIniFailuresOnce(const TIniFailuresOnce &) = delete;
    TIniFailuresOnce &operator=(const TIniFailuresOnce &) = delete;
    // A failure of the file: logged; kept while one lives, else shown in an error box at once.
    static void Tell(const QString &fileName, const QString &message);
};

// A handle on the shared image of one ini file.
class TExIniFile {
public:
    // Attaches to the file's image (reads the file when it is the first handle).
    explicit TExIniFile(const QString &fileName);
    // Detaches; the last handle writes a changed image. A destructor cannot throw, so a
    // write error is shown in an error box; call UpdateFile first to get it as an exception.
    ~TExIniFile();
    TExIniFile(const TExIniFile &) = delete;
    TExIniFile &operator=(const TExIniFile &) = delete;

    const QString &FileName() const;
    void UpdateFile();
    void Flush() { UpdateFile(); }

    // A missing or empty value gives the default.
    QString ReadString(const QString &section, const QString &ident, const QString &defaultValue) const;
    // An empty value removes the line. Nothing is written to disk yet.
    void WriteString(const QString &section, const QString &ident, const QString &value);
    // Decimal, or hexadecimal after "0x"/"0X"; a value that does not convert gives the default.
    int ReadInteger(const QString &section, const QString &ident, int defaultValue) const;
    void WriteInteger(const QString &section, const QString &ident, int value);
    // ReadInteger with default 0 or 1; non-zero is true.
    bool ReadBool(const QString &section, const QString &ident, bool defaultValue) const;
    void WriteBool(const QString &section, const QString &ident, bool value);
    // Names of the lines of the section in order (empty for a line without "=").
    QStringList ReadSection(const QString &section) const;
    QStringList ReadSections() const;
    // The lines of the section verbatim.
    QStringList ReadSectionValues(const QString &section) const;
    // Removes the section; changes nothing when it does not exist.
    void EraseSection(const QString &section);
    // Removes the line; a missing section is created empty.
    void DeleteKey(const QString &section, const QString &ident);
    bool ValueExists(const QString &section, const QString &ident) const;

    double ReadFloat(const QString &section, const QString &ident, double defaultValue) const;
    TDateTime ReadDate(const QString &section, const QString &ident, TDateTime defaultValue) const;
    TDateTime ReadTime(const QString &section, const QString &ident, TDateTime defaultValue) const;
    TDateTime ReadDateTime(const QString &section, const QString &ident, TDateTime defaultValue) const;
    void WriteFloat(const QString &section, const QString &ident, double value);
    void WriteDate(const QString &section, const QString &ident, TDateTime value);
    void WriteTime(const QString &section, const QString &ident, TDateTime value);
    void WriteDateTime(const QString &section, const QString &ident, TDateTime value);

private:
    TUniqueIniFile *m_image;
};
