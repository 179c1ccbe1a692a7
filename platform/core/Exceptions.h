#pragma once
// The exception family of the program. Every error is an exception; the event loop of the
// program catches what reaches it and shows it in a message box, except EAbort, which is
// the silent abort (a refusal already explained to the user, or none needed).

#include <QtCore/QString>

#include <exception>
#include <vector>

class Exception : public std::exception {
public:
    // The message is the user's text; the detail, when there is one, is for the log and the
    // technical support only (such as the statement of a failed SQL command): what() has both.
    explicit Exception(QString message, QString detail = {})
        : m_message(std::move(message)), m_detail(std::move(detail)),
          m_utf8((m_detail.isEmpty() ? m_message : m_message + u'\n' + m_detail).toUtf8()) {}
    const QString &Message() const { return m_message; }
    const QString &Detail() const { return m_detail; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QString m_detail;
    QByteArray m_utf8;
};

// The silent abort: no message is shown, the operation simply stops.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

// The user cancelled an operation (a progress window's Cancel, a wizard closed).
class EUserCancelled : public Exception {
public:
    explicit EUserCancelled(QString message = QStringLiteral("Operace byla přerušena uživatelem."))
        : Exception(std::move(message)) {}
};

// A value that cannot be converted (text to number, text to the code page, ...).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A value outside the range a routine accepts (an index, an order of rounding).
class ERangeError : public Exception {
public:
    using Exception::Exception;
};

// A file could not be read or written (the operating system's reason in the message).
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// A contract violation of a library routine; ordinary use never reaches it.
class EAssertionFailed : public Exception {
public:
    using Exception::Exception;
};

// A database error raised by the dataset layer (wrong field name, wrong state, ...).
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// One entry of an engine error. The code is the engine's 16-bit error number: its high
// byte is the category, its low byte the sub-code.
struct DBErrorEntry {
    int ErrorCode = 0;
    QString Message;
    int Category() const { return (ErrorCode >> 8) & 0xFF; }
    int SubCode() const { return ErrorCode & 0xFF; }
};

// An error of the table engine, with the engine's error code(s).
class EDBEngineError : public EDatabaseError {
public:
    EDBEngineError(int code, const QString &message) : EDatabaseError(message), m_errors{{code, message}} {}
    explicit EDBEngineError(std::vector<DBErrorEntry> entries, QString detail = {})
        : EDatabaseError(entries.empty() ? QString() : entries.front().Message, std::move(detail)),
          m_errors(std::move(entries)) {}

    int ErrorCount() const { return int(m_errors.size()); }
    const DBErrorEntry &Errors(int i) const { return m_errors.at(std::size_t(i)); }
    const std::vector<DBErrorEntry> &Entries() const { return m_errors; }
    int ErrorCode() const { return m_errors.empty() ? 0 : m_errors.front().ErrorCode; }

private:
    std::vector<DBErrorEntry> m_errors;
};

// Engine error codes the program tests for.
namespace dbierr {
constexpr int HeaderCorrupt = 0x2301;    // corrupt table or index header
constexpr int InvalidFieldName = 0x2736; // 10038
constexpr int NoSuchIndex = 0x270D;
constexpr int RecNotFound = 0x2206; // the record is gone (another station deleted it)
constexpr int KeyViol = 0x2601;     // 9729
constexpr int Locked = 0x2801;      // 10241: record locked by another user
constexpr int TableBusy = 0x2803;
constexpr int FileLocked = 0x2805;
constexpr int DirLocked = 0x2806;
constexpr int AlreadyLocked = 0x2807; // 10247: already locked by this session
constexpr int NeedExclusive = 0x280D;
constexpr int NetMultiple = 0x2C06;
constexpr int IndexOutOfDate = 0x2F02;
constexpr int ValFileInvalid = 0x2F04;
constexpr int FileExists = 0x3301; // 13057
constexpr int BlobModified = 0x3302;
constexpr int InvalidFilter = 0x2A04; // 10756
constexpr int InvalidDir = 0x2722;    // folder missing or unusable
constexpr int SystemCategory = 0x21;  // category of operating-system errors
} // namespace dbierr
