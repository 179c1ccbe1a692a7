/*
 * Moves whole Paradox tables between files and the test dump structures by way of pxlib. Reading
 * copies the header and field list, then cuts each record into fields and decodes them one at a
 * time, taking blob contents straight from the bytes of the .MB file. Writing builds pxlib's field
 * array, creates the file, applies key count, encodings and password, and only then puts the
 * records. Both directions hold the pxlib document in a Doc, whose callback collects messages in a
 * string list that must outlive it. Failing to open or write a table throws, while a damaged blob
 * or unreadable record is noted in the messages and reading goes on.
 */
#include "tests/support/PxlibOracle.h"

extern "C" {
#include <paradox.h>
}

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTime>

#include <iconv.h>

#include <cstring>
#include <stdexcept>

namespace pxoracle {

namespace {

// Day 1 of Paradox dates is 0001-01-01; this is the Julian day of the day before it.
constexpr qint64 JulianDayOfDayZero = 1721425;
// Timestamps are milliseconds counted from day zero, so this factor splits them into a day and a
// time of day.
constexpr qint64 MSecsPerDay = 86400000;
constexpr int MbBlock = 4096;

// Text conversion through iconv, as pxlib itself converts alpha fields: deliberately not the
// converter our engine uses.
QByteArray iconvConvert(const QByteArray &in, const char *from, const char *to) {
    // iconv_open takes the target encoding first, the reverse of this function's own parameter
    // order.
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    // One input byte becomes at most four bytes of UTF-8, so a single iconv call has room for the
    // whole text and no loop is needed.
    QByteArray out(in.size() * 4 + 16, '\0');
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = size_t(in.size());
    char *dst = out.data();
    size_t dstLeft = size_t(out.size());
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // Closed before the result is looked at, so the descriptor is freed on the throwing path too.
    iconv_close(cd);
    if (rc == size_t(-1))
        throw std::runtime_error(std::string("iconv failed converting ") + from + " to " + to);
    // iconv lowers dstLeft by what it wrote: 3 bytes in make a buffer of 28, and if 24 are left, 4
    // were written.
    out.truncate(out.size() - qsizetype(dstLeft));
    return out;
}

// Builds the iconv name from the number, 1250 giving "CP1250". A code page iconv does not know
// ends in an exception.
QString fromCodePage(const QByteArray &bytes, int codePage) {
    const QByteArray name = "CP" + QByteArray::number(codePage);
    return QString::fromUtf8(iconvConvert(bytes, name.constData(), "UTF-8"));
}

// Maps pxlib's type number to the letter used in the dumps. An unknown type becomes '?', which
// readValue later reports as a problem instead of stopping the read.
char letterOf(int pxType) {
    switch (pxType) {
    case pxfAlpha:
        return 'A';
    case pxfDate:
        return 'D';
    case pxfShort:
        return 'S';
    case pxfLong:
        return 'I';
    case pxfCurrency:
        return '$';
    case pxfNumber:
        return 'N';
    case pxfLogical:
        return 'L';
    case pxfMemoBLOb:
        return 'M';
    case pxfBLOb:
        return 'B';
    case pxfFmtMemoBLOb:
        return 'F';
    case pxfOLE:
        return 'O';
    case pxfGraphic:
        return 'G';
    case pxfTime:
        return 'T';
    case pxfTimestamp:
        return '@';
    case pxfAutoInc:
        return '+';
    case pxfBCD:
        return '#';
    case pxfBytes:
        return 'Y';
    }
    return '?';
}

// Searches letterOf for the letter, so the mapping is written down once and both directions stay
// in step.
int pxTypeOf(char letter) {
    for (int t = 1; t <= pxfNumTypes; ++t)
        if (letterOf(t) == letter)
            return t;
    throw std::runtime_error(std::string("no pxlib type for letter ") + letter);
}

// Bytes a type takes whatever size the field definition gives; 0 means that the definition's own
// size counts, as for A, Y and the blob types.
int fixedSize(char letter) {
    switch (letter) {
    case 'D':
    case 'I':
    case 'T':
    case '+':
        return 4;
    case 'S':
        return 2;
    case '$':
    case 'N':
    case '@':
        return 8;
    case 'L':
        return 1;
    case '#':
        return 17;
    }
    return 0;
}

bool isBlob(char letter) {
    return letter == 'M' || letter == 'B' || letter == 'F' || letter == 'O' || letter == 'G';
}

// Tells blank fields from stored zeros: Paradox flips the top bit of its integers, so a real 0 in
// a 4-byte field is 80 00 00 00 and not all zeros.
bool allZero(const char *data, int len) {
    for (int i = 0; i < len; ++i)
        if (data[i] != 0)
            return false;
    return true;
}

// Goes through unsigned char so that bytes from 0x80 up are not sign-extended, and byte by byte so
// that the pointer needs no alignment.
quint32 le32(const char *p) {
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

quint16 le16(const char *p) {
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint16(u[0] | u[1] << 8);
}

// The data pointer is the list given to Doc's constructor. Every level but a warning is labelled
// "error", and writeWithPxlib searches for that very word, so keep the two in step.
void collectMessage(pxdoc_t *, int level, const char *msg, void *data) {
    auto *messages = static_cast<QStringList *>(data);
    messages->append(QStringLiteral("pxlib %1: %2")
                         .arg(level == PX_Warning ? QStringLiteral("warning") : QStringLiteral("error"),
                              QString::fromLocal8Bit(msg).trimmed()));
}

// Owns a pxlib document; frees what pxlib allocated for us through its own allocator.
class Doc {
public:
    explicit Doc(QStringList *messages)
        : m_doc(PX_new3(collectMessage, nullptr, nullptr, nullptr, messages)) {
        if (!m_doc)
            throw std::runtime_error("PX_new3 failed");
    }
    ~Doc() {
        // Only a document that pxlib has opened or created is closed; setOpen marks it after that
        // call succeeds. Deleting is needed in either case.
        if (m_open)
            PX_close(m_doc);
        PX_delete(m_doc);
    }
    Doc(const Doc &) = delete;
    Doc &operator=(const Doc &) = delete;

    pxdoc_t *get() const { return m_doc; }
    void setOpen() { m_open = true; }
    void release(void *p) const { m_doc->free(m_doc, p); }

private:
    pxdoc_t *m_doc;
    bool m_open = false;
};

// The .MB beside a table, found without regard to letter case.
QString blobFilePath(const QString &dbPath) {
    const QFileInfo info(dbPath);
    // Only the last suffix is replaced: "a.b.db" looks for "a.b.mb". With no match the result is a
    // null string, and the table is read without a blob file.
    const QString wanted = info.completeBaseName() + QStringLiteral(".mb");
    const QStringList entries = info.dir().entryList(QDir::Files);
    for (const QString &name : entries)
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return info.dir().filePath(name);
    return QString();
}

// Reads one blob by the descriptor after the leader, as the format describes it, checking
// every step. Returns a null QByteArray for a blank blob.
QByteArray readBlob(const char *field, int fieldLen, const QByteArray &mb, QStringList &problems,
                    const QString &where) {
    // The last 10 bytes of the field are the descriptor: pointer, length and modification number.
    // What comes before is the leader, a copy of the blob's first bytes, so a 20-byte field has a
    // 10-byte leader.
    const int leader = fieldLen - 10;
    const char *desc = field + leader;
    const quint32 pointer = le32(desc);
    const quint32 length = le32(desc + 4);
    const quint16 modNr = le16(desc + 8);
    // Notes the problem and returns null for the caller to pass on. The last two checks ignore
    // that result, because the data were found and are still worth returning.
    auto problem = [&](const QString &what) {
        problems << QStringLiteral("%1: %2").arg(where, what);
        return QByteArray();
    };
    if (length == 0)
        return QByteArray();
    // A short blob has no block of its own and lies wholly in the leader, so its length may not
    // reach into the descriptor.
    if (pointer == 0) {
        if (length > quint32(leader))
            return problem(
                QStringLiteral("length %1 beyond the leader %2 and no block").arg(length).arg(leader));
        return QByteArray(field, int(length));
    }
    // The pointer's low byte is the slot and the rest the block's offset: 0x2003 means slot 3 of
    // the block at 0x2000.
    const qint64 offset = pointer & 0xFFFFFF00u;
    const int index = int(pointer & 0xFF);
    if (mb.isNull())
        return problem(QStringLiteral("no .MB file"));
    if (offset + 12 > mb.size())
        return problem(
            QStringLiteral("block offset %1 beyond the .MB (%2 bytes)").arg(offset).arg(mb.size()));
    const char *block = mb.constData() + offset;
    const int type = static_cast<unsigned char>(block[0]);
    QByteArray data;
    quint16 blockModNr = 0;
    // A type-2 block holds a single blob after a 9-byte header and is addressed with 0xFF in place
    // of a slot number.
    if (type == 2) {
        if (index != 0xFF)
            return problem(QStringLiteral("type-2 block addressed with slot %1").arg(index));
        const qint64 blockBytes = qint64(le16(block + 1)) * MbBlock;
        if (le32(block + 3) != length)
            return problem(
                QStringLiteral("block length %1, record says %2").arg(le32(block + 3)).arg(length));
        // The blob must fit both the size its block claims and the real file: 5000 bytes need 5009
        // with the header, so two 4 KB units.
        if (9 + qint64(length) > blockBytes || offset + 9 + qint64(length) > mb.size())
            return problem(QStringLiteral("blob of %1 bytes runs past its block").arg(length));
        blockModNr = le16(block + 7);
        data = mb.mid(offset + 9, length);
    } else if (type == 3) {
        // A type-3 block shares 4 KB among up to 64 small blobs, each described by a 5-byte slot.
        if (index >= 64)
            return problem(QStringLiteral("slot %1 in a type-3 block").arg(index));
        if (offset + MbBlock > mb.size())
            return problem(QStringLiteral("type-3 block cut short"));
        const char *slot = block + 12 + 5 * index;
        const int dataOffset = static_cast<unsigned char>(slot[0]) * 16;
        const int chunks = static_cast<unsigned char>(slot[1]);
        const int last = static_cast<unsigned char>(slot[4]);
        // An offset, chunk count or last-chunk length outside its range means that the slot holds
        // no live blob.
        if (dataOffset == 0 || last < 1 || last > 16 || chunks < 1)
            return problem(QStringLiteral("slot %1 is unused or deleted").arg(index));
        // Data are stored in 16-byte chunks and the slot gives the bytes used in the last one: 3
        // chunks with 5 in the last make 2 * 16 + 5 = 37.
        const quint32 slotLength = quint32((chunks - 1) * 16 + last);
        if (slotLength != length)
            return problem(QStringLiteral("slot length %1, record says %2").arg(slotLength).arg(length));
        // The slot table ends at 12 + 64 * 5 = 332, so the first 16-byte boundary where data can
        // start is 336, which is 0x150.
        if (dataOffset < 0x150 || dataOffset + qint64(length) > MbBlock)
            return problem(QStringLiteral("slot data at %1 outside the block").arg(dataOffset));
        blockModNr = le16(slot + 2);
        data = mb.mid(offset + dataOffset, length);
    } else {
        return problem(QStringLiteral("block type %1 at %2").arg(type).arg(offset));
    }
    if (blockModNr != modNr)
        problem(QStringLiteral("modification number %1 in the block, %2 in the record")
                    .arg(blockModNr)
                    .arg(modNr));
    // A blob shorter than the leader fills only part of it, so just the bytes that belong to the
    // blob are compared.
    const int leaderBytes = std::min<int>(leader, int(length));
    if (QByteArray(field, leaderBytes) != data.left(leaderBytes))
        problem(QStringLiteral("leader differs from the blob's first bytes"));
    return data;
}

// Decodes one field of a raw record by its type letter. A blank gives an invalid QVariant, and so
// does a value that cannot be decoded, with a line added to problems. Buffers pxlib allocates are
// copied into Qt values and released at once.
QVariant readValue(const Doc &doc, char letter, char *data, int len, int decimals, const QByteArray &mb,
                   int codePage, QStringList &problems, const QString &where) {
    pxdoc_t *px = doc.get();
    // pxlib's return code: 1 a value, 0 blank, negative an error (reported, read as blank).
    auto decoded = [&](int rc) {
        if (rc < 0)
            problems << QStringLiteral("%1: pxlib cannot decode the value").arg(where);
        return rc > 0;
    };
    switch (letter) {
    case 'A': {
        char *text = nullptr;
        if (!decoded(PX_get_data_alpha(px, data, len, &text)))
            return QVariant();
        // The text is UTF-8 only because readWithPxlib set the target encoding before reading
        // records.
        const QString s = QString::fromUtf8(text);
        doc.release(text);
        return s;
    }
    case 'S': {
        short v = 0;
        return decoded(PX_get_data_short(px, data, len, &v)) ? QVariant(int(v)) : QVariant();
    }
    case 'D':
    case 'I':
    case 'T':
    case '+': {
        // Has to come before the pxlib call, whose return code does not tell a blank of these
        // types.
        if (allZero(data, len))
            return QVariant();
        long v = 0;
        if (!decoded(PX_get_data_long(px, data, len, &v)))
            return QVariant();
        if (letter == 'D')
            return QDate::fromJulianDay(v + JulianDayOfDayZero);
        if (letter == 'T')
            return QTime::fromMSecsSinceStartOfDay(int(v));
        return QVariant(int(v));
    }
    case '$':
    case 'N':
    case '@': {
        double v = 0;
        if (!decoded(PX_get_data_double(px, data, len, &v)))
            return QVariant();
        if (letter != '@')
            return v;
        // Quotient and remainder give day and time: 90000000 ms is day 1 and 3600000 ms, so
        // 0001-01-01 01:00.
        const qint64 ms = qint64(v);
        return QDateTime(QDate::fromJulianDay(ms / MSecsPerDay + JulianDayOfDayZero),
                         QTime::fromMSecsSinceStartOfDay(int(ms % MSecsPerDay)), Qt::UTC);
    }
    case 'L': {
        char v = 0;
        return decoded(PX_get_data_byte(px, data, len, &v)) ? QVariant(v != 0) : QVariant();
    }
    case 'Y': {
        if (allZero(data, len))
            return QVariant();
        char *bytes = nullptr;
        if (PX_get_data_bytes(px, data, len, &bytes) <= 0)
            return QByteArray(data, len); // pxlib looks at the first byte only
        const QByteArray out(bytes, len);
        doc.release(bytes);
        return out;
    }
    case '#': {
        char *text = nullptr;
        if (!decoded(PX_get_data_bcd(px, reinterpret_cast<unsigned char *>(data), decimals, &text)))
            return QVariant();
        // Kept as text so that no digits are lost in a conversion to double.
        const QString s = QString::fromLatin1(text);
        doc.release(text);
        return s;
    }
    default:
        break;
    }
    if (isBlob(letter)) {
        const QByteArray bytes = readBlob(data, len, mb, problems, where);
        // Null means blank or unreadable, which is not the same as a value that is merely empty.
        if (bytes.isNull())
            return QVariant();
        // Only plain memos are decoded as text; formatted memos and the other blobs are returned
        // as raw bytes.
        return letter == 'M' ? QVariant(fromCodePage(bytes, codePage)) : QVariant(bytes);
    }
    problems << QStringLiteral("%1: unknown field type").arg(where);
    return QVariant();
}

} // namespace

PxlibTable readWithPxlib(const QString &dbPath) {
    PxlibTable result;
    Doc doc(&result.messages);
    pxdoc_t *px = doc.get();
    // The reason for a failure arrives through the callback, so the exception takes its text from
    // the collected messages.
    if (PX_open_file(px, QFile::encodeName(dbPath).constData()) < 0)
        throw std::runtime_error("pxlib cannot open " + dbPath.toStdString() + ": " +
                                 result.messages.join(QStringLiteral("; ")).toStdString());
    doc.setOpen();
    PX_set_parameter(px, "targetencoding", "UTF-8");

    const pxhead_t *head = px->px_head;
    dump::TableDump &d = result.dump;
    d.fileType = head->px_filetype;
    d.fileVersion = head->px_fileversion;
    d.recordSize = head->px_recordsize;
    d.recordCount = head->px_numrecords;
    d.keyFieldCount = head->px_primarykeyfields;
    d.codePage = head->px_doscodepage;
    d.autoInc = head->px_autoinc;
    // Through unsigned char, so that a value above 127 does not turn negative.
    result.sortOrder = static_cast<unsigned char>(head->px_sortorder);
    result.blockSizeKB = head->px_maxtablesize;
    result.encryption = quint32(head->px_encryption);

    const int fieldCount = PX_get_num_fields(px);
    const pxfield_t *fields = PX_get_fields(px);
    for (int i = 0; i < fieldCount; ++i) {
        const char letter = letterOf(static_cast<unsigned char>(fields[i].px_ftype));
        // Names come in the table's own code page, so d.codePage must be set before this loop. A #
        // field lists its decimal places as its size, since its stored length is always 17 bytes.
        d.fields.push_back({fromCodePage(QByteArray(fields[i].px_fname), d.codePage), letter,
                            letter == '#' ? fields[i].px_fdc : fields[i].px_flen});
    }

    QByteArray mb;
    const QString mbPath = blobFilePath(dbPath);
    if (!mbPath.isEmpty()) {
        QFile file(mbPath);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + mbPath.toStdString());
        // Stays null when there is no .MB file, which readBlob reports only if a record really
        // points to a block.
        mb = file.readAll();
        if (mb.size() % MbBlock != 0)
            result.messages << QStringLiteral(".MB size %1 is not a multiple of 4 KB").arg(mb.size());
    }

    QByteArray record(PX_get_recordsize(px), '\0');
    for (int r = 0; r < d.recordCount; ++r) {
        int deleted = 0;
        pxdatablockinfo_t info;
        if (!PX_get_record2(px, r, record.data(), &deleted, &info)) {
            // An unreadable record is left out, so the dump may hold fewer rows than recordCount
            // says.
            result.messages << QStringLiteral("record %1 cannot be read").arg(r);
            continue;
        }
        dump::Row row;
        int offset = 0;
        for (int i = 0; i < fieldCount; ++i) {
            const QString where = QStringLiteral("record %1 field %2").arg(r).arg(d.fields[i].name);
            // Takes the length from pxlib's field and not from the dump, where a # field has its
            // decimals; a wrong length would shift each field after it.
            row.push_back(readValue(doc, d.fields[i].letter, record.data() + offset, fields[i].px_flen,
                                    fields[i].px_fdc, mb, d.codePage, result.messages, where));
            offset += fields[i].px_flen;
        }
        d.rows.push_back(std::move(row));
    }
    return result;
}

void writeWithPxlib(const QString &dbPath, const std::vector<dump::Field> &fieldDefs, int keyFieldCount,
                    const std::vector<dump::Row> &rows, const QString &password) {
    QStringList messages;
    Doc doc(&messages);
    pxdoc_t *px = doc.get();
    // Turns a failed step into an exception that names the step and carries whatever pxlib has
    // reported so far.
    auto check = [&](bool ok, const char *what) {
        if (!ok)
            throw std::runtime_error(std::string(what) + ": " +
                                     messages.join(QStringLiteral("; ")).toStdString());
    };

    // pxlib takes ownership of the field array and the names.
    const int n = int(fieldDefs.size());
    auto *fields = static_cast<pxfield_t *>(px->malloc(px, sizeof(pxfield_t) * size_t(n), "fields"));
    bool hasBlob = false;
    for (int i = 0; i < n; ++i) {
        const dump::Field &f = fieldDefs[i];
        // Refused while the field list is being built, before any file is created.
        check(f.letter != '#', "pxlib writes # values wrongly");
        const QByteArray name = f.name.toLatin1();
        fields[i].px_fname = static_cast<char *>(px->malloc(px, size_t(name.size()) + 1, "name"));
        // The extra byte copies the terminating zero, which pxlib needs to find the name's end.
        std::memcpy(fields[i].px_fname, name.constData(), size_t(name.size()) + 1);
        fields[i].px_ftype = char(pxTypeOf(f.letter));
        fields[i].px_flen = fixedSize(f.letter) ? fixedSize(f.letter) : f.size;
        fields[i].px_fdc = 0;
        hasBlob = hasBlob || isBlob(f.letter);
    }
    // The file type is fixed at creation, so whether the table has a key must be known here; the
    // number of key fields follows as a separate setting.
    check(PX_create_file(px, fields, n, QFile::encodeName(dbPath).constData(),
                         keyFieldCount > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB) >= 0,
          "PX_create_file");
    doc.setOpen();
    if (keyFieldCount > 0)
        check(PX_set_value(px, "numprimkeys", float(keyFieldCount)) >= 0, "numprimkeys");
    // Here the target is what lands in the file and the input is what the A fields are handed over
    // in. Both must be set before the first record.
    check(PX_set_parameter(px, "targetencoding", "CP1250") >= 0, "targetencoding");
    check(PX_set_parameter(px, "inputencoding", "UTF-8") >= 0, "inputencoding");
    if (!password.isEmpty()) {
        check(!hasBlob, "pxlib stores the blobs of a protected table unencrypted");
        check(PX_set_parameter(px, "password", password.toLatin1().constData()) >= 0, "password");
    }
    if (hasBlob) {
        const QFileInfo info(dbPath);
        const QString mbPath = info.dir().filePath(info.completeBaseName() + QStringLiteral(".MB"));
        // The blob file must be attached before the rows, as PX_put_data_blob stores into it.
        // blobFilePath finds the name again whatever its letter case.
        check(PX_set_blob_file(px, QFile::encodeName(mbPath).constData()) >= 0, "PX_set_blob_file");
    }

    const int recordSize = PX_get_recordsize(px);
    for (const dump::Row &row : rows) {
        // Starts as zeros, which is how a blank is stored, so a field skipped below needs no
        // further work.
        QByteArray record(recordSize, '\0');
        int offset = 0;
        for (int i = 0; i < n; ++i) {
            char *data = record.data() + offset;
            const int len = fields[i].px_flen;
            // Moved on before the blank test, so that skipping a blank still leaves the next field
            // at its right place.
            offset += len;
            // A row may be shorter than the field list; the missing values at its end are written
            // as blanks.
            const QVariant &v = i < int(row.size()) ? row[i] : QVariant();
            if (!v.isValid() || v.isNull())
                continue;
            switch (fieldDefs[i].letter) {
            case 'A': {
                QByteArray utf8 = v.toString().toUtf8();
                PX_put_data_alpha(px, data, len, utf8.data());
                break;
            }
            case 'D':
                // The reverse of readValue: 0001-01-01 has Julian day 1721426 and is stored as 1.
                PX_put_data_long(px, data, len, int(v.toDate().toJulianDay() - JulianDayOfDayZero));
                break;
            case 'T':
                PX_put_data_long(px, data, len, v.toTime().msecsSinceStartOfDay());
                break;
            case 'I':
            case '+':
                PX_put_data_long(px, data, len, v.toInt());
                break;
            case 'S':
                PX_put_data_short(px, data, len, short(v.toInt()));
                break;
            case '$':
            case 'N':
                PX_put_data_double(px, data, len, v.toDouble());
                break;
            case '@': {
                const QDateTime dt = v.toDateTime();
                // A double holds these whole milliseconds exactly, even for the year 9999, so the
                // time survives the round trip.
                const double ms = double(dt.date().toJulianDay() - JulianDayOfDayZero) * MSecsPerDay +
                                  dt.time().msecsSinceStartOfDay();
                PX_put_data_double(px, data, len, ms);
                break;
            }
            case 'L':
                PX_put_data_byte(px, data, len, v.toBool() ? 1 : 0);
                break;
            case 'Y': {
                // Cut or filled with zeros to the field's exact length, because pxlib is told to
                // take len bytes from the buffer.
                QByteArray bytes = v.toByteArray().leftJustified(len, '\0', true);
                PX_put_data_bytes(px, data, len, bytes.data());
                break;
            }
            case 'M':
            case 'B': {
                // Memo text is converted here, since blob bytes go to pxlib as they are to be
                // stored. A character that CP1250 lacks makes iconvConvert throw.
                QByteArray bytes = fieldDefs[i].letter == 'M'
                                       ? iconvConvert(v.toString().toUtf8(), "UTF-8", "CP1250")
                                       : v.toByteArray();
                // Writes the blob and leaves its descriptor in the record buffer, so it has to
                // come before PX_put_record.
                check(PX_put_data_blob(px, data, len, bytes.data(), int(bytes.size())) >= 0,
                      "PX_put_data_blob");
                break;
            }
            default:
                // Reached by a value of a type such as F, O or G; a blank in such a field was
                // skipped above.
                check(false, "type not written by this helper");
            }
        }
        check(PX_put_record(px, record.data()) >= 0, "PX_put_record");
    }
    // The calls that store plain values are not checked one by one, so an error pxlib reported
    // only through the callback is caught here. Warnings alone do not fail the write.
    check(!messages.join(u' ').contains(QLatin1String("error")), "pxlib reported");
}

} // namespace pxoracle
