#pragma once
// Error codes of the table engine beyond those the program tests for (dbierr::), and the
// helpers that raise them with a Czech message naming the file.

#include "platform/core/Exceptions.h"
#include "platform/core/VFile.h"

#include <QtCore/QString>

namespace px {

namespace err {
constexpr int RecordChanged = 0x2208; // the record or the table was changed by another user meanwhile
constexpr int BlobFileMissing = 0x220A;
constexpr int FileCorrupt = 0x2302; // corrupt file other than the header
constexpr int BlobCorrupt = 0x2303; // corrupt memo/blob file
constexpr int ReadFailure = 0x2401;
constexpr int WriteFailure = 0x2402;
constexpr int RecordTooBig = 0x2505;
constexpr int TableFull = 0x2507;
constexpr int OutOfRange = 0x2701;
constexpr int InvalidParam = 0x2702;
constexpr int InvalidFieldDesc = 0x2711;
constexpr int InvalidFieldXform = 0x2712;
constexpr int InvalidRestructure = 0x271C;
constexpr int UnknownDatabase = 0x271E; // neither a database, an alias nor a folder
constexpr int InvalidDir = 0x2722;      // folder missing or unusable
constexpr int InvalidIndexDesc = 0x2727;
constexpr int NoSuchTable = 0x2728;
constexpr int IndexExists = 0x272B;
constexpr int TransactionActive = 0x2810;
constexpr int NoTransaction = 0x2811;
constexpr int TransactionAborted = 0x2812; // a write of the transaction failed; only rollback remains
constexpr int PasswordRequired = 0x2902;   // encrypted table
constexpr int NotIndexed = 0x2A05;
constexpr int TableReadOnly = 0x2A0B;
constexpr int OlderVersion = 0x2F03; // a format version the engine does not read
constexpr int TableClosed = 0x2A0D;
constexpr int LockFileError = 0x2C01;    // a lock file cannot be made or used
constexpr int NoLanguageDriver = 0x3E09; // the table's code page cannot be converted
} // namespace err

// Raises EDBEngineError(code, message).
[[noreturn]] void raise(int code, const QString &message);

// The file name shown in messages (native separators).
QString shownName(const QString &path);

// "Tabulka X je poškozena: <detail>" as HeaderCorrupt / FileCorrupt / BlobCorrupt.
[[noreturn]] void raiseCorrupt(int code, const QString &path, const QString &detail);

// Runs `body`; a failed file operation becomes EDBEngineError(code) with the same message.
template <class F> auto guardIo(int code, F &&body) -> decltype(body()) {
    try {
        return body();
    } catch (const vfs::EInOutError &e) {
        raise(code, e.Message());
    }
}

} // namespace px
