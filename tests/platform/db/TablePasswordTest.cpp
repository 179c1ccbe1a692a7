// Password-protected tables: the password checksum, and tables protected by pxlib (or encrypted
// with its routines) read through the session's passwords, never written, their files unchanged.
// The checksums and the decrypted rows pin the signatures of pxlib's routines that the engine
// declares itself (platform/paradox/PxlibCrypt.h).

#include "DbTestSupport.h"

#include "platform/db/TSession.h"
#include "platform/paradox/Passwords.h"
#include "platform/paradox/Table.h"
#include "tests/support/PxlibOracle.h"
#include "tests/support/TableDump.h"

#include <QtCore/QDate>
#include <QtCore/QtEndian>

extern "C" {
// pxlib's encryption, the counterpart of what the engine decrypts (tests only).
void px_encrypt_db_block(unsigned char *src, unsigned char *dest, unsigned long encryption,
                         unsigned long blocksize, unsigned long blockno);
void px_encrypt_mb_block(unsigned char *src, unsigned char *dest, unsigned long encryption,
                         unsigned long blocksize);
}

using namespace dbtest;

namespace {

const QString kTablePassword = QStringLiteral("Heslo123");
constexpr quint32 kTableChecksum = 0x881C6F55;

TEST(PasswordChecksumTest, IsTheChecksumAProtectedTableKeeps) {
    const struct {
        QString password;
        quint32 checksum;
    } cases[] = {
        {QString(), 0},
        {QStringLiteral("test"), 0x20E26198},
        {QStringLiteral("Test"), 0xDCFD31C6}, // letter case counts
        {QStringLiteral("a"), 0x35FFEEAB},
        {kTablePassword, kTableChecksum},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PxPasswordChecksum(c.password), c.checksum) << qPrintable(c.password);
    // pxlib's routine would overrun its buffer: a long password counts by its first 255 bytes.
    EXPECT_EQ(PxPasswordChecksum(QString(300, u'x')), PxPasswordChecksum(QString(255, u'x')));
    EXPECT_NE(PxPasswordChecksum(QString(300, u'x')), 0u);
}

class TablePasswordTest : public DbTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        Session().RemoveAllPasswords();
    }
    void TearDown() override { Session().RemoveAllPasswords(); }

    // 30 invoices of 170 bytes a record: three 2 KB blocks, so the block numbers count.
    static std::vector<dump::Field> Fields() {
        return {{QStringLiteral("Id"), 'I', 4},
                {QStringLiteral("Nazev"), 'A', 150},
                {QStringLiteral("Datum"), 'D', 4},
                {QStringLiteral("Castka"), '$', 8}};
    }
    static std::vector<dump::Row> Rows() {
        std::vector<dump::Row> rows;
        for (int i = 1; i <= 30; ++i)
            rows.push_back({i, QStringLiteral("Faktura č. %1 – žluťoučký kůň").arg(i),
                            QDate(2024, 1, 1).addDays(i), i * 12.5});
        return rows;
    }
    // The records of an open dataset, one text a record.
    static QStringList Read(TTable &t, const std::vector<dump::Field> &fields) {
        QStringList out;
        for (t.First(); !t.Eof(); t.Next()) {
            QStringList values;
            for (int f = 0; f < int(fields.size()); ++f)
                values << dump::formatValue(t.Fields()[f]->Value(), fields[std::size_t(f)].letter);
            out << values.join(QStringLiteral(" | "));
        }
        return out;
    }
    static QStringList Texts(const std::vector<dump::Row> &rows, const std::vector<dump::Field> &fields) {
        QStringList out;
        for (const dump::Row &row : rows) {
            QStringList values;
            for (int f = 0; f < int(fields.size()); ++f)
                values << dump::formatValue(row[std::size_t(f)], fields[std::size_t(f)].letter);
            out << values.join(QStringLiteral(" | "));
        }
        return out;
    }
};

TEST_F(TablePasswordTest, APxlibProtectedTableReadsWithTheSessionsPasswordAndIsNeverWritten) {
    const QString path = Path(QStringLiteral("CHRAN.DB"));
    pxoracle::writeWithPxlib(path, Fields(), 1, Rows(), kTablePassword);
    const QByteArray before = Bytes(QStringLiteral("CHRAN.DB"));
    ASSERT_EQ(qFromLittleEndian<quint32>(before.constData() + 0x5C), kTableChecksum);

    // No password, or a wrong one: refused before a block is read.
    for (const QString &given : {QString(), QStringLiteral("heslo123")}) {
        Session().AddPassword(given);
        TTable *t = table(QStringLiteral("CHRAN.DB"));
        try {
            t->Open();
            ADD_FAILURE() << "opened with " << qPrintable(given);
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Tabulka %1 je chráněna heslem.").arg(QDir::toNativeSeparators(path)));
        }
    }

    Session().AddPassword(kTablePassword);
    TTable *t = table(QStringLiteral("CHRAN.DB"));
    t->Open();
    EXPECT_EQ(Read(*t, Fields()), Texts(Rows(), Fields()));
    EXPECT_TRUE(t->FindKey({17}));
    EXPECT_EQ(t->FieldByName(QStringLiteral("Castka"))->AsFloat(), 17 * 12.5);
    EXPECT_FALSE(t->CanModify());
    t->Close();

    // The engine writes nothing into it, whoever asks.
    {
        auto engine = px::Table::open(path);
        EXPECT_TRUE(engine->readOnly());
        px::Record r = engine->newRecord();
        r.setValue(0, 99);
        try {
            engine->insert(r);
            ADD_FAILURE() << "inserted";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Tabulka %1 je chráněna heslem. Chráněnou tabulku program "
                                                  "neopravuje ani nekomprimuje.")
                                       .arg(QDir::toNativeSeparators(path)));
        }
        EXPECT_THROW(engine->pack(), EDBEngineError);
    }
    EXPECT_EQ(Bytes(QStringLiteral("CHRAN.DB")), before);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-index")));

    // A password removed from the session opens the table no more.
    Session().RemovePassword(kTablePassword);
    EXPECT_THROW(px::Table::open(path), EDBEngineError);
}

// A memo table (pxlib cannot protect one): written by the engine, then its blocks and its .MB
// encrypted by pxlib's routines and its header given the checksum.
TEST_F(TablePasswordTest, AProtectedMemoTableReadsWholeWithItsBlobs) {
    const QString path = Path(QStringLiteral("POZN.DB"));
    px::TableDef def;
    def.fields = {{QStringLiteral("Id"), px::FieldType::Long, 0},
                  {QStringLiteral("Text"), px::FieldType::Memo, 10}};
    def.keyFieldCount = 1;
    def.blockSizeKB = 1;
    const auto memo = [](int i) {
        // Short ones in the record, medium ones sub-allocated, long ones in blocks of their own.
        return QStringLiteral("Poznámka %1 ").arg(i).repeated(i % 3 == 0 ? 400 : i % 3 == 1 ? 1 : 8);
    };
    QString plain;
    {
        auto t = px::Table::create(path, def);
        t->setSynchronous(false);
        for (int i = 1; i <= 150; ++i) {
            px::Record r = t->newRecord();
            r.setValue(0, i);
            r.setValue(1, memo(i));
            t->insert(r);
        }
        plain = dump::readWithEngine(*t).text();
    }
    QByteArray db = Bytes(QStringLiteral("POZN.DB")), mb = Bytes(QStringLiteral("POZN.MB"));
    const int headerSize = qFromLittleEndian<quint16>(db.constData() + 2);
    const int blockSize = 1024;
    ASSERT_EQ((db.size() - headerSize) % blockSize, 0);
    ASSERT_GT((db.size() - headerSize) / blockSize, 2);
    ASSERT_EQ(mb.size() % 256, 0);
    for (int n = 1; headerSize + n * blockSize <= db.size(); ++n) {
        auto *block = reinterpret_cast<unsigned char *>(db.data() + headerSize + (n - 1) * blockSize);
        QByteArray source(reinterpret_cast<char *>(block), blockSize);
        px_encrypt_db_block(reinterpret_cast<unsigned char *>(source.data()), block, kTableChecksum,
                            blockSize, static_cast<unsigned long>(n));
    }
    QByteArray mbSource = mb;
    px_encrypt_mb_block(reinterpret_cast<unsigned char *>(mbSource.data()),
                        reinterpret_cast<unsigned char *>(mb.data()), kTableChecksum,
                        static_cast<unsigned long>(mb.size()));
    qToLittleEndian<quint32>(kTableChecksum, db.data() + 0x5C);
    MakeFile(QStringLiteral("POZN.DB"), db);
    MakeFile(QStringLiteral("POZN.MB"), mb);

    EXPECT_THROW(px::Table::open(path), EDBEngineError);
    Session().AddPassword(kTablePassword);
    {
        auto t = px::Table::open(path, {px::AccessMode::ReadOnly, nullptr});
        EXPECT_EQ(dump::readWithEngine(*t).text(), plain);
    }
    TTable *t = table(QStringLiteral("POZN.DB"));
    t->Open();
    EXPECT_TRUE(t->FindKey({3}));
    EXPECT_EQ(t->FieldByName(QStringLiteral("Text"))->AsString(), memo(3));
    t->Close();
    EXPECT_EQ(Bytes(QStringLiteral("POZN.DB")), db);
    EXPECT_EQ(Bytes(QStringLiteral("POZN.MB")), mb);
}

} // namespace
