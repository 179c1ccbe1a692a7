#pragma once
// Version information: this program's own version, fixed by the build, and the version
// resource of a Windows executable (a PE file) found on disk, such as the program files of
// an older installation that the import detects.
//
// TVersionInfo reads the resource with a small reader of the PE format of its own; a file
// that is missing, not a PE file, without a version resource or damaged gives an object that
// is not valid: empty strings, no blocks, version (0, 0), date 0. Nothing here throws for
// the contents of a file.

#include "platform/core/TDateTime.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

// The fixed file information block of a version resource, field by field.
struct TFixedFileInfo {
    static constexpr quint32 SignatureValue = 0xFEEF04BD;

    quint32 Signature = 0;
    quint32 StrucVersion = 0;
    quint32 FileVersionMS = 0;
    quint32 FileVersionLS = 0;
    quint32 ProductVersionMS = 0;
    quint32 ProductVersionLS = 0;
    quint32 FileFlagsMask = 0;
    quint32 FileFlags = 0;
    quint32 FileOS = 0;
    quint32 FileType = 0;
    quint32 FileSubtype = 0;
    quint32 FileDateMS = 0;
    quint32 FileDateLS = 0;
};

// A file version as two 32-bit words: major and minor in the high and low 16 bits of Ms,
// release and build in those of Ls (5.8.0.12 is Ms 0x00050008, Ls 0x0000000C).
struct TFileLongVersion {
    quint32 Ms = 0;
    quint32 Ls = 0;

    int Major() const { return int(Ms >> 16); }
    int Minor() const { return int(Ms & 0xFFFF); }
    int Release() const { return int(Ls >> 16); }
    int Build() const { return int(Ls & 0xFFFF); }
    friend bool operator==(const TFileLongVersion &, const TFileLongVersion &) = default;
};

class TVersionInfo {
public:
    // Reads the version resource of the file (found without regard to letter case) once.
    explicit TVersionInfo(const QString &fileName);

    QString GetFileName() const { return m_fileName; }
    // Whether the file has a version resource that was read whole.
    bool IsValid() const { return m_valid; }
    // The whole version resource; empty when there is none.
    const QByteArray &Buffer() const { return m_buffer; }
    qsizetype Size() const { return m_buffer.size(); }

    // The first entry of "\VarFileInfo\Translation": language in the low 16 bits, code page
    // in the high 16 bits; none when not valid or absent.
    std::optional<quint32> GetTranslation() const;
    // That entry as 8 hexadecimal digits, language first ("040504E2"); empty when none.
    QString GetTranslationText() const;
    // The fixed file information block; none when not valid or when the block is missing,
    // short or does not carry its signature.
    std::optional<TFixedFileInfo> GetFixedInfo() const;
    // The file version of the fixed block; (0, 0) without one.
    TFileLongVersion GetFileLongVersion() const;
    // The string value of that name under "\StringFileInfo\<translation>\"; only the first
    // translation entry is looked under. Empty when not valid or absent.
    QString GetStringValue(const QString &name) const;
    QString GetFileVersionString() const { return GetStringValue(QStringLiteral("FileVersion")); }
    // The file's modification time; 0 when not valid.
    TDateTime GetFileDate() const;

private:
    QString m_fileName;
    QByteArray m_buffer;
    bool m_valid = false;
};

// The "FileVersion" string of the file's version resource; empty without one.
QString GetFileVersionText(const QString &fileName);

// This program's own version, set by the build (an executable on Linux has no version
// resource), in the form GetFileLongVersion gives for a file.
TFileLongVersion ProgramFileLongVersion();
// The same as "major.minor.release.build", the program's "FileVersion" text.
QString ProgramFileVersionText();
