/*
 * Translates between the fixed binary header of a Paradox table file and a DbHeader object, and
 * decides which table and index definitions may be created at all. When reading, parse() first
 * checks the fixed part, copies the header into raw, and then follows the offsets stored in it,
 * testing each against the header's bounds before use. When writing, create() lays out a new
 * header from a definition and ends with storeCounts(), which is also the way later counter
 * changes get back into raw. The layout arithmetic is shared knowledge: parse() and create() must
 * place every part identically. create() checks nothing itself and relies on a definition that
 * validateDef() accepts.
 */
#include "platform/paradox/DbHeader.h"

#include "platform/core/Cp1250.h"
#include "platform/paradox/Errors.h"
#include "platform/paradox/FieldCodec.h"
#include "platform/paradox/Passwords.h"

#include <QtCore/QSet>

namespace px {
namespace {

using codec::le16;
using codec::le32;
using codec::putLe16;
using codec::putLe32;

// Both lengths include the terminating zero: create() writes at most 260 bytes of name, so the
// last byte of the area stays 0. parse() picks the length by version, and the field names start
// directly after it, so a wrong length would shift every field name.
constexpr int kTableNameLevel7 = 261;
constexpr int kTableNameOld = 79;
constexpr int kMaxFieldName = 25;
// With a zero password checksum, parse() takes either 0 or this value at oEncryption1 to mean that
// the table has no password. create() writes this value.
constexpr quint32 kNoChecksumMarker = 0xFF00FF00;

// Offsets of the fixed part.
enum : int {
    oRecordSize = 0x00,
    oHeaderSize = 0x02,
    oFileType = 0x04,
    oBlockSize = 0x05,
    oNumRecords = 0x06,
    oBlocksInUse = 0x0A,
    oFileBlocks = 0x0C,
    oFirstBlock = 0x0E,
    oLastBlock = 0x10,
    oNumFields = 0x21,
    oKeyFields = 0x23,
    oEncryption1 = 0x25,
    oSortOrder = 0x29,
    oVersion = 0x39,
    oMaxBlocks = 0x3A,
    oAuxPasswords = 0x3D,
    oUnknown3E = 0x3E,
    oAutoInc = 0x49,
    oFirstFree = 0x4D,
    oRealHeaderSize = 0x51,
    oUnknown56 = 0x56,
    // Besides holding a version, this offset is the base of the pointers at oFieldNumbers and
    // oSortOrderName: they are stored relative to it, not to the start of the file.
    oExtVersion1 = 0x58,
    oExtVersion2 = 0x5A,
    oEncryption2 = 0x5C,
    oHiFieldId = 0x64,
    oFieldNumbers = 0x66,
    oCodePage = 0x6A,
    oSortOrderName = 0x6E,
    oChangeCounter = 0x74,
};

// Callers rely on this never returning: parse() dereferences optionals and uses offsets right
// after the check that calls it.
[[noreturn]] void corrupt(const QString &path, const QString &detail) {
    raiseCorrupt(dbierr::HeaderCorrupt, path, detail);
}

// Bytes of a fixed-size type as its descriptor states them; 0 for the sized types.
int fixedBytes(FieldType t) {
    switch (t) {
    case FieldType::Date:
    case FieldType::Long:
    case FieldType::Time:
    case FieldType::AutoInc:
        return 4;
    case FieldType::Short:
        return 2;
    case FieldType::Money:
    case FieldType::Number:
    case FieldType::Timestamp:
        return 8;
    case FieldType::Logical:
        return 1;
    default:
        return 0;
    }
}

// The size byte of a field's descriptor.
int descriptorSize(const FieldDef &f) {
    // Blob types store their size in the record plus 10, so a memo of size 240 gives 250, which
    // still fits the single descriptor byte. fieldFromDescriptor() subtracts the same 10.
    if (isBlobType(f.type))
        return f.size + 10;
    if (f.type == FieldType::Alpha || f.type == FieldType::Bytes || f.type == FieldType::BCD)
        return f.size;
    return fixedBytes(f.type);
}

// The field from a descriptor, or nullopt when the descriptor is impossible.
std::optional<FieldDef> fieldFromDescriptor(quint8 code, quint8 size) {
    const auto type = typeFromCode(code);
    if (!type)
        return std::nullopt;
    FieldDef f;
    f.type = *type;
    if (isBlobType(f.type)) {
        // The stored range 10 to 250 maps to field sizes 0 to 240. Below 10 the subtraction would
        // give a negative size.
        if (size < 10 || size > 250)
            return std::nullopt;
        f.size = size - 10;
    } else if (f.type == FieldType::Alpha || f.type == FieldType::Bytes) {
        if (size < 1)
            return std::nullopt;
        f.size = size;
    } else if (f.type == FieldType::BCD) {
        if (size > 32)
            return std::nullopt;
        f.size = size;
    } else {
        // A fixed-size type must state exactly its own width, for example 8 for Number. The size
        // is then kept as 0, because descriptorSize() derives the width from the type again when
        // writing.
        if (size != fixedBytes(f.type))
            return std::nullopt;
        f.size = 0;
    }
    return f;
}

// Applied only to new tables. parse() is more lenient and accepts every whole number of kilobytes
// from 1 to 32.
bool validBlockSize(int kb) {
    return kb == 1 || kb == 2 || kb == 3 || kb == 4 || kb == 8 || kb == 16 || kb == 32;
}

} // namespace

// The header size occupies bytes 2 and 3, so four bytes are enough to learn how much has to be
// read for parse(). A shorter buffer gives 0.
int DbHeader::declaredHeaderSize(const QByteArray &first) {
    return first.size() < 4 ? 0 : le16(first.constData() + oHeaderSize);
}

// bytes must hold the whole declared header, while fileSize is the length of the complete file and
// is used to detect missing blocks. The checks run in dependency order: sizes before the copy, the
// code page before any text is decoded, and offsets before they are followed. Every failure raises
// an error, so a returned header has passed all of them.
DbHeader DbHeader::parse(const QByteArray &bytes, qint64 fileSize, const QString &path, bool withPasswords) {
    if (bytes.size() < FixedSize)
        corrupt(path, QStringLiteral("soubor je kratší než hlavička tabulky."));
    const char *p = bytes.constData();
    DbHeader h;
    h.fileType = quint8(p[oFileType]);
    // Only two file types are tables: create() writes 0 for a table with a primary key and 2 for
    // one without. Values up to 8 get a message of their own, since they denote index files.
    if (h.fileType != 0 && h.fileType != 2) {
        if (h.fileType <= 8)
            corrupt(
                path,
                QStringLiteral("soubor je indexový soubor Paradoxu, ne tabulka (typ %1).").arg(h.fileType));
        corrupt(path, QStringLiteral("soubor není tabulka Paradoxu (typ souboru %1).").arg(h.fileType));
    }
    h.version = quint8(p[oVersion]);
    if (h.version < 5 || h.version > Level7)
        raise(err::OlderVersion, QStringLiteral("Nepodporovaná verze Paradoxu (%1) v souboru %2.")
                                     .arg(h.version)
                                     .arg(shownName(path)));
    // From level 4 the checksum of the master password lies in the extension; auxiliary
    // passwords come only with a master one.
    h.passwordChecksum = le32(p + oEncryption2);
    // With a zero checksum, an unexpected marker or a nonzero auxiliary password byte still counts
    // as protection. With a nonzero checksum the table opens only if the caller allows passwords
    // and this checksum is already known.
    const bool oddMarker = le32(p + oEncryption1) != 0 && le32(p + oEncryption1) != kNoChecksumMarker;
    if ((h.passwordChecksum == 0 && (oddMarker || p[oAuxPasswords] != 0)) ||
        (h.passwordChecksum != 0 && !(withPasswords && passwordKnown(h.passwordChecksum))))
        raise(err::PasswordRequired, QStringLiteral("Tabulka %1 je chráněna heslem.").arg(shownName(path)));

    h.headerSize = le16(p + oHeaderSize);
    h.recordSize = le16(p + oRecordSize);
    h.blockSizeKB = quint8(p[oBlockSize]);
    // The count is read as signed, so a stored value from 0x8000 up becomes negative and fails the
    // range check below, as does a negative key field count.
    const int numFields = qint16(le16(p + oNumFields));
    h.keyFields = qint16(le16(p + oKeyFields));
    if (h.headerSize < FixedSize)
        corrupt(path, QStringLiteral("neplatná velikost hlavičky %1.").arg(h.headerSize));
    // Both limits are needed: the buffer must contain the header because it is copied and indexed
    // below, and the file itself must be at least that long.
    if (h.headerSize > bytes.size() || h.headerSize > fileSize)
        corrupt(path, QStringLiteral("soubor je zkrácený (hlavička má mít %1 bajtů).").arg(h.headerSize));
    if (h.blockSizeKB < 1 || h.blockSizeKB > 32)
        corrupt(path, QStringLiteral("neplatná velikost bloku (%1 kB).").arg(h.blockSizeKB));
    if (numFields < 1 || numFields > 255)
        corrupt(path, QStringLiteral("neplatný počet polí %1.").arg(numFields));
    // Six bytes of each block are not available for records. A 4 kB block therefore takes a record
    // of at most 4096 - 6 = 4090 bytes.
    if (h.recordSize < 1 || h.recordSize > h.blockSize() - 6)
        corrupt(path, QStringLiteral("neplatná délka záznamu %1.").arg(h.recordSize));
    if (h.keyFields < 0 || h.keyFields > numFields || (h.fileType == 2 && h.keyFields != 0))
        corrupt(path, QStringLiteral("neplatný počet polí klíče %1.").arg(h.keyFields));

    // From here on p points into the header's own copy, and size bounds every offset. Bytes this
    // code does not interpret stay in raw unchanged, so storeCounts() can update the counters
    // without losing them.
    h.raw = bytes.left(h.headerSize);
    p = h.raw.constData();
    const int size = h.headerSize;

    // Every text of the table (field names too) is in its code page.
    h.codePage = le16(p + oCodePage);
    const std::optional<CodePage> charset = CodePage::fromNumber(h.codePage);
    if (!charset)
        raise(err::NoLanguageDriver,
              QStringLiteral("Tabulka %1 je v kódové stránce %2, kterou program neumí převést; tabulku nelze "
                             "otevřít.")
                  .arg(shownName(path))
                  .arg(h.codePage));
    h.charset = *charset;

    // Field descriptors and the record size.
    const int descriptors = FixedSize;
    if (descriptors + 2 * numFields > size)
        corrupt(path, QStringLiteral("popisy polí přesahují hlavičku."));
    int sum = 0;
    for (int i = 0; i < numFields; ++i) {
        const auto f =
            fieldFromDescriptor(quint8(p[descriptors + 2 * i]), quint8(p[descriptors + 2 * i + 1]));
        if (!f)
            corrupt(path, QStringLiteral("pole č. %1 má neznámý typ nebo neplatnou délku (kód %2, délka %3).")
                              .arg(i + 1)
                              .arg(quint8(p[descriptors + 2 * i]))
                              .arg(quint8(p[descriptors + 2 * i + 1])));
        // The record length is added up from the descriptors and must equal the stored one.
        // Otherwise the positions of fields within a record could not be derived from the field
        // list.
        h.fields.push_back(*f);
        sum += f->recordBytes();
    }
    if (sum != h.recordSize)
        corrupt(path, QStringLiteral("délka záznamu %1 nesouhlasí se součtem délek polí %2.")
                          .arg(h.recordSize)
                          .arg(sum));
    for (int i = 0; i < h.keyFields; ++i)
        if (isBlobType(h.fields[std::size_t(i)].type))
            corrupt(path, QStringLiteral("klíč obsahuje pole typu memo nebo blob."));

    // Positions of the field numbers and of the sort-order name.
    const int hiFieldId = le16(p + oHiFieldId);
    // Pointers are relative to oExtVersion1 (0x58, or 88), so a stored 400 means byte 488 of the
    // header. Being read from the file, both are checked below before anything is read through
    // them.
    const int numbersAt = oExtVersion1 + le16(p + oFieldNumbers);
    const int sortNameAt = oExtVersion1 + le16(p + oSortOrderName);
    const int realSize = le16(p + oRealHeaderSize);
    // Field numbers must lie below this stored bound, which itself must exceed the field count.
    // With three fields create() writes 4 here and numbers the fields 1 to 3.
    if (numFields >= hiFieldId)
        corrupt(path, QStringLiteral("počet polí neodpovídá nejvyššímu číslu pole."));
    if (numbersAt + 2 * numFields > size || sortNameAt >= size || numbersAt < FixedSize ||
        sortNameAt < FixedSize)
        corrupt(path, QStringLiteral("odkazy na čísla polí nebo na jméno řazení míří mimo hlavičku."));
    for (int i = 0; i < numFields; ++i)
        if (le16(p + numbersAt + 2 * i) >= hiFieldId)
            corrupt(path, QStringLiteral("pole č. %1 má neplatné číslo.").arg(i + 1));
    // The search is limited to the rest of the header. Without a terminator the length reaches
    // exactly to size, which the next check rejects.
    const int sortNameLen = int(qstrnlen(p + sortNameAt, uint(size - sortNameAt)));
    if (sortNameAt + sortNameLen >= size)
        corrupt(path, QStringLiteral("jméno řazení není ukončeno."));
    // The sort-order name is the last used part of the header, so the used length must end just
    // after its terminator.
    if (realSize != sortNameAt + sortNameLen + 1)
        corrupt(path, QStringLiteral("délka platné části hlavičky nesouhlasí (%1).").arg(realSize));
    h.sortOrderName = h.charset.decode(QByteArrayView(p + sortNameAt, sortNameLen));

    // Table name and field names lie between the pointers and the field numbers.
    const int tableNameLen = h.version >= Level7 ? kTableNameLevel7 : kTableNameOld;
    // After the two-byte descriptors comes a gap of four bytes plus four per field. With three
    // fields the table name starts at FixedSize + 6 + 4 + 12 = FixedSize + 22, and at level 7 the
    // field names start 261 bytes later, at FixedSize + 283.
    const int tableNameAt = descriptors + 2 * numFields + 4 + 4 * numFields;
    int at = tableNameAt + tableNameLen;
    if (at > numbersAt)
        corrupt(path, QStringLiteral("jména polí přesahují svou část hlavičky."));
    h.tableName = h.charset.decodeZ(QByteArrayView(p + tableNameAt, tableNameLen));
    QSet<QString> seen;
    for (int i = 0; i < numFields; ++i) {
        // Names follow one another, each ended by a zero, and must end before the field numbers.
        // The check after this line keeps at from passing numbersAt, so the unsigned length here
        // cannot wrap. If the area is used up too early, the length is 0 and the same check
        // reports it.
        const int len = int(qstrnlen(p + at, uint(numbersAt - at)));
        if (at + len >= numbersAt)
            corrupt(path, QStringLiteral("jméno pole č. %1 není ukončeno.").arg(i + 1));
        h.fields[std::size_t(i)].name = h.charset.decode(QByteArrayView(p + at, len));
        at += len + 1;
    }

    h.numRecords = le32(p + oNumRecords);
    h.blocksInUse = le16(p + oBlocksInUse);
    h.fileBlocks = le16(p + oFileBlocks);
    h.firstBlock = le16(p + oFirstBlock);
    h.lastBlock = le16(p + oLastBlock);
    h.autoInc = le32(p + oAutoInc);
    h.firstFree = le16(p + oFirstFree);
    h.changeCounter = le32(p + oChangeCounter);

    // Computed in 64 bits because 65535 blocks of 32 kB plus a header can exceed a 32-bit int.
    // Only a file that is too short is refused; extra bytes at the end are accepted.
    const qint64 needed = qint64(h.headerSize) + qint64(h.fileBlocks) * h.blockSize();
    if (needed > fileSize)
        corrupt(path, QStringLiteral("soubor je zkrácený: hlavička uvádí %1 bloků, soubor má jen %2 bajtů.")
                          .arg(h.fileBlocks)
                          .arg(fileSize));
    // Equality passes: block numbers may run up to and including fileBlocks.
    if (h.blocksInUse > h.fileBlocks || h.firstBlock > h.fileBlocks || h.lastBlock > h.fileBlocks ||
        h.firstFree > h.fileBlocks)
        corrupt(path, QStringLiteral("počty bloků v hlavičce si odporují."));
    if (qint64(h.numRecords) > qint64(h.fileBlocks) * h.capacity())
        corrupt(
            path,
            QStringLiteral("počet záznamů %1 se do %2 bloků nevejde.").arg(h.numRecords).arg(h.fileBlocks));
    return h;
}

// Builds the header in memory only. All offsets are computed first, since the total decides the
// buffer size; then the object's members are set, and last the bytes are written from them. Names
// are encoded in code page 1250 whatever def.codePage says, which fits because validateDef()
// admits no other.
DbHeader DbHeader::create(const TableDef &def, const QString &tableName) {
    DbHeader h;
    const int n = int(def.fields.size());
    QByteArray names;
    for (const FieldDef &f : def.fields) {
        names += cp1250::encode(f.name);
        names += '\0';
    }
    const QByteArray sortName = cp1250::encode(def.sortOrder.toLower()) + '\0';
    const int tableNameAt = FixedSize + 2 * n + 4 + 4 * n;
    const int namesAt = tableNameAt + kTableNameLevel7;
    const int numbersAt = namesAt + int(names.size());
    const int sortNameAt = numbersAt + 2 * n;
    const int realSize = sortNameAt + int(sortName.size());
    // Rounds up to a multiple of 2048 bytes: a used length of 500 or 2048 gives 2048, and 2049
    // gives 4096. The buffer starts zeroed, so bytes not set below, including padding after the
    // table name, are 0.
    h.headerSize = (realSize + 0x7FF) / 0x800 * 0x800;
    h.raw = QByteArray(h.headerSize, '\0');
    char *p = h.raw.data();

    h.recordSize = def.recordSize();
    h.fileType = def.keyFieldCount > 0 ? 0 : 2;
    h.blockSizeKB = def.blockSizeKB;
    h.keyFields = def.keyFieldCount;
    h.version = Level7;
    h.codePage = def.codePage;
    h.sortOrderName = def.sortOrder.toLower();
    h.tableName = tableName;
    h.fields = def.fields;

    putLe16(p + oRecordSize, quint16(h.recordSize));
    putLe16(p + oHeaderSize, quint16(h.headerSize));
    p[oFileType] = char(h.fileType);
    p[oBlockSize] = char(h.blockSizeKB);
    putLe16(p + oNumFields, quint16(n));
    putLe16(p + oKeyFields, quint16(h.keyFields));
    putLe32(p + oEncryption1, kNoChecksumMarker);
    p[oSortOrder] = char(CzechSortOrder);
    p[oVersion] = char(Level7);
    p[oUnknown3E] = 0x1F;
    p[oUnknown3E + 1] = 0x0F;
    putLe16(p + oRealHeaderSize, quint16(realSize));
    p[oUnknown56] = 0x20;
    putLe16(p + oExtVersion1, 0x0100 | Level7);
    putLe16(p + oExtVersion2, 0x0100 | Level7);
    putLe16(p + oHiFieldId, quint16(n + 1));
    putLe16(p + oFieldNumbers, quint16(numbersAt - oExtVersion1));
    putLe16(p + oCodePage, quint16(def.codePage));
    putLe16(p + oSortOrderName, quint16(sortNameAt - oExtVersion1));

    for (int i = 0; i < n; ++i) {
        const FieldDef &f = def.fields[std::size_t(i)];
        p[FixedSize + 2 * i] = char(quint8(f.type));
        p[FixedSize + 2 * i + 1] = char(descriptorSize(f));
        putLe16(p + numbersAt + 2 * i, quint16(i + 1));
    }
    // Characters outside the code page do not stop creation here, unlike in field names, which
    // validateDef() checks. The cut to 260 bytes keeps the terminating zero.
    const QByteArray tn = cp1250::encodeLossy(tableName).left(kTableNameLevel7 - 1);
    std::memcpy(p + tableNameAt, tn.constData(), std::size_t(tn.size()));
    std::memcpy(p + namesAt, names.constData(), std::size_t(names.size()));
    std::memcpy(p + sortNameAt, sortName.constData(), std::size_t(sortName.size()));
    h.storeCounts();
    return h;
}

// Changing the counter members alone does not touch raw; this call copies them over. It needs raw
// to be allocated already, which both parse() and create() ensure. The maximum block count is
// written from fileBlocks, so the two stored values are equal after each call.
void DbHeader::storeCounts() {
    char *p = raw.data();
    putLe32(p + oNumRecords, numRecords);
    putLe16(p + oBlocksInUse, blocksInUse);
    putLe16(p + oFileBlocks, fileBlocks);
    putLe16(p + oFirstBlock, firstBlock);
    putLe16(p + oLastBlock, lastBlock);
    putLe16(p + oMaxBlocks, fileBlocks);
    putLe32(p + oAutoInc, autoInc);
    putLe16(p + oFirstFree, firstFree);
    putLe32(p + oChangeCounter, changeCounter);
}

// Raises an error at the first rule broken, and later checks build on earlier ones: the key loop
// indexes fields only after the key count is known not to exceed the field count.
void validateDef(const TableDef &def, const QString &path) {
    const auto bad = [&](int code, const QString &why) {
        raise(code, QStringLiteral("Definice tabulky %1 je chybná: %2").arg(shownName(path), why));
    };
    const int n = int(def.fields.size());
    if (n < 1 || n > 255)
        bad(err::InvalidFieldDesc, QStringLiteral("tabulka musí mít 1 až 255 polí (má %1).").arg(n));
    QSet<QString> names;
    for (const FieldDef &f : def.fields) {
        QByteArray encoded;
        // An embedded zero would split the name in the zero-separated list that create() writes,
        // and shift all names after it. The encoding test matters because the file stores names as
        // code page 1250 bytes.
        if (f.name.isEmpty() || f.name.size() > kMaxFieldName || f.name.contains(QChar(0)) ||
            !cp1250::tryEncode(f.name, encoded))
            bad(dbierr::InvalidFieldName, QStringLiteral("neplatné jméno pole '%1'.").arg(f.name));
        if (names.contains(f.name.toLower()))
            bad(dbierr::InvalidFieldName, QStringLiteral("pole '%1' je uvedeno dvakrát.").arg(f.name));
        names.insert(f.name.toLower());
        bool sizeOk = true;
        // The limits for blob types and BCD match what fieldFromDescriptor() accepts on reading,
        // except that a memo must have at least 1 byte here. For fixed-size types only the type is
        // checked, since descriptorSize() ignores their size.
        if (f.type == FieldType::Alpha || f.type == FieldType::Bytes)
            sizeOk = f.size >= 1 && f.size <= 255;
        else if (f.type == FieldType::Memo)
            sizeOk = f.size >= 1 && f.size <= 240;
        else if (isBlobType(f.type))
            sizeOk = f.size >= 0 && f.size <= 240;
        else if (f.type == FieldType::BCD)
            sizeOk = f.size >= 0 && f.size <= 32;
        else
            sizeOk = typeFromCode(quint8(f.type)).has_value();
        if (!sizeOk)
            bad(err::InvalidFieldDesc, QStringLiteral("pole '%1' typu %2 má neplatnou délku %3.")
                                           .arg(f.name)
                                           .arg(QChar::fromLatin1(typeLetter(f.type)))
                                           .arg(f.size));
    }
    if (!validBlockSize(def.blockSizeKB))
        bad(err::InvalidFieldDesc, QStringLiteral("neplatná velikost bloku %1 kB.").arg(def.blockSizeKB));
    if (def.recordSize() > def.blockSizeKB * 1024 - 6)
        raise(err::RecordTooBig, QStringLiteral("Záznam tabulky %1 (%2 bajtů) se nevejde do bloku %3 kB.")
                                     .arg(shownName(path))
                                     .arg(def.recordSize())
                                     .arg(def.blockSizeKB));
    if (def.sortOrder.compare(QLatin1String("anczechw"), Qt::CaseInsensitive) != 0 || def.codePage != 1250)
        bad(err::InvalidFieldDesc,
            QStringLiteral("tabulky se zakládají jen s jazykovým ovladačem anczechw (1250)."));
    // Zero passes and means a table without a primary key, which create() marks with file type 2.
    if (def.keyFieldCount < 0 || def.keyFieldCount > 16 || def.keyFieldCount > n)
        bad(err::InvalidIndexDesc,
            QStringLiteral("primární klíč může mít 1 až 16 polí (má %1).").arg(def.keyFieldCount));
    for (int i = 0; i < def.keyFieldCount; ++i)
        if (isBlobType(def.fields[std::size_t(i)].type))
            bad(err::InvalidIndexDesc, QStringLiteral("pole '%1' typu memo nebo blob nemůže být v klíči.")
                                           .arg(def.fields[std::size_t(i)].name));
    QStringList used;
    for (const IndexDef &ix : def.secondary) {
        // Secondary indexes lead to a record through its primary key, as CursorState::slotAt()
        // does, so they cannot work without one.
        if (def.keyFieldCount == 0)
            bad(err::InvalidIndexDesc,
                QStringLiteral("sekundární index '%1' vyžaduje primární klíč.").arg(ix.name));
        validateIndex(ix, def.fields, used, path);
        // Added only after its own check, so each index is compared with those before it and not
        // with itself.
        used << ix.name;
    }
}

// Checks one secondary index against the table's fields and the names already taken. It stands
// apart from validateDef() so that an index can be checked on its own; the caller supplies
// usedNames and must keep it up to date.
void validateIndex(const IndexDef &ix, const std::vector<FieldDef> &fields, const QStringList &usedNames,
                   const QString &path) {
    const auto bad = [&](int code, const QString &why) {
        raise(code, QStringLiteral("Definice indexu tabulky %1 je chybná: %2").arg(shownName(path), why));
    };
    if (ix.name.trimmed().isEmpty() || ix.name.contains(u'\t') || ix.name.contains(u'\n') ||
        ix.name.contains(u'\r') || ix.primary)
        bad(err::InvalidIndexDesc, QStringLiteral("neplatné jméno indexu '%1'.").arg(ix.name));
    if (usedNames.contains(ix.name, Qt::CaseInsensitive))
        bad(err::IndexExists, QStringLiteral("index '%1' již existuje.").arg(ix.name));
    if (ix.fields.empty() || ix.fields.size() > 16)
        bad(err::InvalidIndexDesc, QStringLiteral("index '%1' musí mít 1 až 16 polí.").arg(ix.name));
    QSet<int> seen;
    for (int f : ix.fields) {
        // Index fields are zero-based positions in fields, and none may occur twice. The range
        // test must come first because the next check uses the position to index the vector.
        if (f < 0 || f >= int(fields.size()) || seen.contains(f))
            bad(err::InvalidIndexDesc, QStringLiteral("index '%1' odkazuje na neplatné pole.").arg(ix.name));
        if (isBlobType(fields[std::size_t(f)].type))
            bad(err::InvalidIndexDesc,
                QStringLiteral("pole '%1' typu memo nebo blob nemůže být v indexu '%2'.")
                    .arg(fields[std::size_t(f)].name, ix.name));
        seen.insert(f);
    }
}

} // namespace px
