#pragma once
// The event journal file (".evt"): a binary log of what the user does in the program's windows,
// kept for technical support. The file is a fixed header followed by records; every record names
// its event class and its properties through a string pool that the writer and the reader build
// alike from the pool's add and purge records, so that names and repeated texts stay short.
//
// The program only appends to journals; reading is here so that a file can be understood (and
// checked) by whoever shows it.

#include "platform/core/Exceptions.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>

class EEventJournalError : public Exception {
public:
    using Exception::Exception;
};

// The type kind of a recorded property, as the file stores it.
enum class TLogPropKind : quint8 {
    Integer = 1,
    Char = 2,
    Enumeration = 3,
    Float = 4,
    ShortString = 5,
    LongString = 10,
};

struct TLogProperty {
    QString Name;
    TLogPropKind Kind = TLogPropKind::Integer;
    // int for integers and enumerations, the byte (int) for characters, double for floats
    // (day counts for dates), QString for strings.
    QVariant Value;
};

// One event: its class name and its properties in ascending byte order of their names. A known
// class is made with all its properties (TickCount taken from the clock); an event read from a
// file of an unknown class is a "TUnregisteredEvent" that keeps the name it was recorded under.
class TLogEvent {
public:
    explicit TLogEvent(const QString &className);

    const QString &ClassName() const { return m_className; }
    // The class name found in the file for an unregistered event; empty otherwise.
    const QString &RecordedClass() const { return m_recordedClass; }
    void SetRecordedClass(const QString &name) { m_recordedClass = name; }

    const QList<TLogProperty> &Properties() const { return m_properties; }
    bool HasProperty(const QString &name) const;
    // Sets a property of the class; a name the class does not have is refused.
    void Set(const QString &name, const QVariant &value);
    QVariant Value(const QString &name) const;
    QString Text(const QString &name) const { return Value(name).toString(); }

    // The address of a TExceptionEvent.
    qint32 Address = 0;

    // Whether the class is one of the log stream's own or the core classes that are always
    // recorded.
    static bool IsCoreClass(const QString &className);
    static bool IsKnownClass(const QString &className);
    // The display name of a class ("mouse click"), empty for an unknown one.
    static QString DisplayName(const QString &className);
    // The milliseconds of the monotonic system clock, as the time stamp of a new event.
    static qint32 TickNow();

private:
    QString m_className;
    QString m_recordedClass;
    QList<TLogProperty> m_properties;
};

// The stream over an open journal file with its string pool.
class TLogStream {
public:
    static constexpr int MaxPoolSize = 15999;

    explicit TLogStream(QIODevice &device);

    // Writes the event unless its class is switched off; a session start purges the pool first.
    void WriteEvent(const TLogEvent &event);
    // The next event, nullptr at the end of the file. Pool records are applied, not handed out.
    std::unique_ptr<TLogEvent> ReadEvent();

    // Switches an event class on or off for recording; the core classes are always recorded.
    void SetClassEnabled(const QString &className, bool enabled);
    bool ClassEnabled(const QString &className) const;

    const QStringList &Pool() const { return m_pool; }

    // Primitive writes and reads.
    void WriteByte(quint8 value);
    void WriteInt16(qint16 value);
    void WriteInt32(qint32 value);
    void WriteExtended(double value);
    void WriteCountedString(const QString &text);
    void WritePoolString(const QString &text);
    quint8 ReadByte();
    qint16 ReadInt16();
    qint32 ReadInt32();
    double ReadExtended();
    QString ReadCountedString();
    QString ReadPoolString();

private:
    void ResetPool();
    void Purge();
    void Register(const QString &text);
    int PoolIndex(const QString &text) const;
    void WriteMarker(qint16 classIndex);
    void WriteProperties(const TLogEvent &event);
    void ReadProperties(TLogEvent &event);
    QByteArray ReadBytes(qint64 count);
    void SkipToMarker();

    QIODevice &m_device;
    QStringList m_pool;
    // The pool's strings by their case-folded text: the first index of each.
    QHash<QString, int> m_index;
    QSet<QString> m_disabled;
};

// The open journal file with its stream.
class TLogFile {
public:
    TLogFile(std::unique_ptr<QFile> file);
    ~TLogFile();
    TLogStream &Stream() { return m_stream; }
    QString FileName() const { return m_file->fileName(); }

private:
    std::unique_ptr<QFile> m_file;
    TLogStream m_stream;
};

// The journal's file: the folder of `fileName` or the program's folder, the name of `fileName`
// or the program's name with ".evt".
QString EventLogFileName(const QString &fileName);

// Opens the file: for appending (the recorder's open: a missing file or one that cannot be
// opened is made anew with the header) or for reading (the file must exist). A file without the
// header is refused.
std::unique_ptr<TLogFile> OpenLogFile(const QString &fileName, bool append);

// Reads the 11 bytes of the header; raises EEventJournalError unless they are the header.
void CheckLogHeader(QIODevice &device);

// The header of a journal file.
QByteArray LogHeader();
