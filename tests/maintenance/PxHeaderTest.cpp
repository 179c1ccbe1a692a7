// The header reader of the table check: the layouts of the versions, the checks that refuse a
// header, and parts written back into a file.

#include "maintenance/PxHeader.h"
#include "platform/paradox/Table.h"
#include "tests/support/FileTestFolder.h"

#include <QtCore/QtEndian>

namespace {

void PutWord(QByteArray &b, int at, quint16 v) {
    qToLittleEndian(v, b.data() + at);
}

// A header of the version byte's layout with `fields` fields and `aux` auxiliary passwords,
// laid out as the format says; its parts' positions are where the words point.
QByteArray Header(int versionByte, int fields, int aux = 0) {
    const bool extended = versionByte >= 5 && versionByte <= 12;
    QByteArray b(88, '\0');
    PutWord(b, 2, 2048);
    b[57] = char(versionByte);
    PutWord(b, 33, quint16(fields));
    b[61] = char(aux);
    qToLittleEndian<quint32>(41, b.data() + 73);
    QByteArray ext(32, '\0');
    PutWord(ext, 12, quint16(fields + 1));
    if (extended)
        b += ext;
    for (int i = 0; i < fields; ++i)
        b += QByteArray("\x01\x05", 2);
    b += QByteArray(4 + 4 * fields, '\0');
    QByteArray name(versionByte >= 12 ? 261 : 79, '\0');
    name.replace(0, 5, "TABLE");
    b += name;
    for (int i = 0; i < fields; ++i)
        b += "Pole" + QByteArray::number(i + 1) + '\0';
    if (aux > 0)
        b += QByteArray(256 * ((aux * (fields + 24) + 255) / 256) + fields, '\x5A');
    if (extended) {
        PutWord(b, 88 + 14, quint16(b.size() - 88));
        for (int i = 0; i < fields; ++i) {
            b += '\0';
            b += '\0';
            PutWord(b, b.size() - 2, quint16(i + 1));
        }
        PutWord(b, 88 + 22, quint16(b.size() - 88));
        b += QByteArray("ascii\0", 6);
    }
    PutWord(b, 81, quint16(b.size()));
    if (b.size() < 2048)
        b.resize(2048, '\0');
    return b;
}

class PxHeaderTest : public FileTestFolder {};

TEST_F(PxHeaderTest, TheLayoutOfEachVersionIsReadAndCheckedWhole) {
    struct Case {
        const char *what;
        QByteArray bytes;
        bool valid;
        int version = 0, nameSize = 0, auxSize = 0;
    };
    const QByteArray v7 = Header(12, 3);
    QByteArray countPastEnd = v7;
    PutWord(countPastEnd, 81, quint16(countPastEnd.size() + 1)); // the reading ends elsewhere
    QByteArray numberTooHigh = v7;
    PutWord(numberTooHigh, 88 + qFromLittleEndian<quint16>(v7.constData() + 88 + 14), 99);
    QByteArray unknownOnlyBase(88, '\0');
    unknownOnlyBase[57] = 13;
    PutWord(unknownOnlyBase, 81, 88);
    QByteArray unknownLonger = unknownOnlyBase;
    PutWord(unknownLonger, 81, 120);
    QByteArray noNameEnd = Header(10, 1);
    const int nameAt = 88 + 32 + 2 + 8 + 79;
    noNameEnd.replace(nameAt, 300, QByteArray(300, 'x')); // a name running past 256 bytes
    const std::vector<Case> cases = {
        {"level 7: a 261-byte table name", v7, true, 70, 261, 0},
        {"level 5: a 79-byte table name", Header(10, 3), true, 50, 79, 0},
        {"level 4", Header(5, 2), true, 40, 79, 0},
        {"level 3.5 has no extension", Header(4, 2), true, 35, 79, 0},
        {"level 3", Header(3, 2), true, 30, 79, 0},
        {"unknown version: the base header alone", unknownOnlyBase, true, -1, 79, 0},
        {"unknown version whose data go on", unknownLonger, false},
        {"two auxiliary passwords of 10 fields", Header(12, 10, 2), true, 70, 261, 266},
        {"one auxiliary password of 250 fields", Header(12, 250, 1), true, 70, 261, 512 + 250},
        {"no fields", Header(12, 0), false},
        {"256 fields", Header(12, 256), false},
        {"fields not below the extension's limit",
         [] {
             QByteArray b = Header(12, 3);
             PutWord(b, 88 + 12, 3);
             return b;
         }(),
         false},
        {"a field number past the limit", numberTooHigh, false},
        {"the end of the header data elsewhere", countPastEnd, false},
        {"a name without its end", noNameEnd, false},
        {"a short file", v7.left(200), false},
        {"an empty file", QByteArray(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MakeFile(QStringLiteral("T.DB"), c.bytes);
        if (!c.valid) {
            EXPECT_THROW(T_PxHeader(Path(QStringLiteral("T.DB"))), EInvalidHeader);
            continue;
        }
        const T_PxHeader h(Path(QStringLiteral("T.DB")));
        EXPECT_EQ(h.Version(), c.version);
        EXPECT_EQ(h.TableNameSize(), c.nameSize);
        EXPECT_EQ(h.AuxBlockSize(), c.auxSize);
        EXPECT_EQ(h.HasAuxPasswords(), c.auxSize > 0);
    }
}

// The password checksum sits in the base header before level 4 and in the extension from it;
// a table written by the engine reads with its own counts.
TEST_F(PxHeaderTest, ChecksumCountsAndAutoincrementComeFromTheirPlaces) {
    QByteArray old = Header(3, 2);
    qToLittleEndian<quint32>(0x1234, old.data() + 37);
    MakeFile(QStringLiteral("OLD.DB"), old);
    EXPECT_EQ(T_PxHeader(Path(QStringLiteral("OLD.DB"))).PasswordChecksum(), 0x1234u);

    QByteArray v7 = Header(12, 2);
    qToLittleEndian<quint32>(0x1234, v7.data() + 37); // ignored from level 4 on
    qToLittleEndian<quint32>(0x20E26198, v7.data() + 88 + 4);
    MakeFile(QStringLiteral("NEW.DB"), v7);
    EXPECT_EQ(T_PxHeader(Path(QStringLiteral("NEW.DB"))).PasswordChecksum(), 0x20E26198u);

    px::TableDef def;
    def.fields = {{QStringLiteral("Cislo"), px::FieldType::AutoInc, 0},
                  {QStringLiteral("Název"), px::FieldType::Alpha, 30}};
    {
        auto t = px::Table::create(Path(QStringLiteral("OWN.DB")), def);
        for (int i = 0; i < 3; ++i) {
            px::Record r = t->newRecord();
            t->insert(r);
        }
    }
    const T_PxHeader own(Path(QStringLiteral("OWN.DB")));
    EXPECT_EQ(own.Version(), 70);
    EXPECT_EQ(own.FieldCount(), 2);
    EXPECT_EQ(own.RecordCount(), 3);
    EXPECT_EQ(own.AutoIncValue(), 3u);
    EXPECT_EQ(own.PasswordChecksum(), 0u);
    EXPECT_EQ(own.SortOrderName(), QByteArray("anczechw", 9));
}

// Write puts the parts of its mask at their places and nothing else: a header written whole
// over a damaged copy gives the original bytes; the base header alone changes only its bytes.
TEST_F(PxHeaderTest, WriteChangesOnlyThePartsOfItsMask) {
    const QByteArray original = Header(12, 4, 1) + QByteArray(100, 'd');
    MakeFile(QStringLiteral("A.DB"), original);
    T_PxHeader h(Path(QStringLiteral("A.DB")));

    MakeFile(QStringLiteral("B.DB"), QByteArray(original.size(), '\x7F'));
    h.Write(Path(QStringLiteral("B.DB")), 0xFF);
    const QByteArray whole = Bytes(QStringLiteral("B.DB"));
    EXPECT_EQ(whole.left(88 + 32), original.left(88 + 32));
    const int end = qFromLittleEndian<quint16>(original.constData() + 81);
    // The skipped 4 + 4 per field bytes stay as they were, all else is the original's.
    const int skipAt = 88 + 32 + 8, skipLength = 4 + 16;
    EXPECT_EQ(whole.mid(skipAt, skipLength), QByteArray(skipLength, '\x7F'));
    EXPECT_EQ(whole.mid(skipAt + skipLength, end - skipAt - skipLength),
              original.mid(skipAt + skipLength, end - skipAt - skipLength));
    EXPECT_EQ(whole.mid(end), QByteArray(whole.size() - end, '\x7F'));

    h.SetAutoIncValue(77);
    MakeFile(QStringLiteral("C.DB"), original);
    h.Write(Path(QStringLiteral("C.DB")), T_PxHeader::phBase);
    QByteArray expected = original;
    qToLittleEndian<quint32>(77, expected.data() + 73);
    EXPECT_EQ(Bytes(QStringLiteral("C.DB")), expected);

    // Only the field numbers (and the extension's limit): the bytes between stay.
    MakeFile(QStringLiteral("D.DB"), QByteArray(original.size(), '\x7F'));
    h.Write(Path(QStringLiteral("D.DB")), T_PxHeader::phFieldNumbers);
    const QByteArray numbers = Bytes(QStringLiteral("D.DB"));
    const int numbersAt = 88 + qFromLittleEndian<quint16>(original.constData() + 88 + 14);
    EXPECT_EQ(numbers.mid(numbersAt, 8), original.mid(numbersAt, 8));
    EXPECT_EQ(numbers.mid(88 + 12, 2), original.mid(88 + 12, 2));
    EXPECT_EQ(numbers.mid(88 + 14, 2), QByteArray(2, '\x7F'));
    EXPECT_EQ(numbers.left(88), QByteArray(88, '\x7F'));
}

} // namespace
