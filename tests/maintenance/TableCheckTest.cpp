// The table check of a data folder: real tables written by the engine, then damaged byte by
// byte; each damage is found and reported with its code, repaired where a repair is possible,
// and the repaired table read back through pxlib with every record that survived intact.
// Password-protected tables (written by pxlib) are checked with the password asked once a run
// and never written.

#include "platform/db/TableCheck.h"
#include "maintenance/CheckDatabaseTables.h"
#include "maintenance/FormPswd.h"
#include "maintenance/PxHeader.h"
#include "maintenance/TablePasswords.h"
#include "maintenance/UdrzbaDat.h"
#include "platform/paradox/ChainCache.h"
#include "platform/paradox/Cursor.h"
#include "platform/paradox/Table.h"
#include "system/SystemApp.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/FileTestFolder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedProvider.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/TableDump.h"
#ifdef VARNEL_HAVE_PXLIB
#include "tests/support/PxlibOracle.h"
#endif

#include <QtCore/QRegularExpression>
#include <QtCore/QtEndian>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <deque>
#include <functional>
#include <set>

namespace {

using px::FieldType;

// The reports of a check as "phase/state/code text" lines, and the answers a test scripts.
class Recorder : public TCheckTablesCallbacks {
public:
    bool OnCheckReport(const TCallbackRecord &r) override {
        lines << QStringLiteral("%1/%2/%3 %4").arg(r.Phase).arg(r.State).arg(r.Code).arg(r.Text).trimmed();
        records.push_back(r);
        return stopAt >= 0 && int(records.size()) >= stopAt;
    }
    bool OnCheckProgress(int source, int percent, const QString &) override {
        if (source == stopSource && percent > 0)
            progressAtStop = percent;
        return source == stopSource && percent > 0;
    }
    QString TemplateFolder(const QString &, const QString &) override {
        ++templateAsked;
        return templateFolder;
    }
    void ReportError(const QString &text) override { errors << text; }

    // The lines that carry a code or a text (the begin and end marks left out).
    QStringList Findings() const {
        QStringList out;
        for (const QString &l : lines)
            if (!l.endsWith(QLatin1String("/0")))
                out << l;
        return out;
    }

    QStringList lines, errors;
    std::vector<TCallbackRecord> records;
    QString templateFolder;
    int templateAsked = 0;
    int stopAt = -1;
    int stopSource = -1; // a progress source whose first step past 0 asks to stop
    int progressAtStop = 0;
};

void Put16(QByteArray &b, int at, quint16 v) {
    qToLittleEndian(v, b.data() + at);
}
void Put32(QByteArray &b, int at, quint32 v) {
    qToLittleEndian(v, b.data() + at);
}

class TableCheckTest : public FileTestFolder {
protected:
    static constexpr int kInvoices = 100;
    static constexpr int kBigMemo = 7; // the one invoice whose memo lies in a block of its own

    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        Invoices(Path(QStringLiteral("FAKTURY.DB")), kInvoices);
    }

    // FAKTURY: 1 KB blocks of 22 records, so 100 invoices take five blocks; short memos in
    // the records, one long memo in the .MB.
    px::TableDef InvoiceDef() const {
        px::TableDef def;
        def.fields = {{QStringLiteral("Id"), FieldType::Long, 0},
                      {QStringLiteral("Nazev"), FieldType::Alpha, 20},
                      {QStringLiteral("Pozn"), FieldType::Memo, 10}};
        def.keyFieldCount = 1;
        def.blockSizeKB = 1;
        return def;
    }
    QVariantList InvoiceRow(int id) const {
        return {id, QStringLiteral("Faktura č. %1").arg(id),
                id == kBigMemo ? QString(3000, u'ž') : QStringLiteral("p%1").arg(id)};
    }
    void Invoices(const QString &path, int count) {
        auto t = px::Table::create(path, InvoiceDef());
        t->setSynchronous(false);
        for (int id = 1; id <= count; ++id) {
            px::Record r = t->newRecord();
            const QVariantList row = InvoiceRow(id);
            for (int f = 0; f < row.size(); ++f)
                r.setValue(f, row[f]);
            t->insert(r);
        }
    }
    // A detail of FAKTURY (key Faktura, Radek) with the given invoice numbers, and its rule.
    void Items(const QString &name, const QString &master, const std::vector<int> &invoices) {
        px::TableDef def;
        def.fields = {{QStringLiteral("Faktura"), FieldType::Long, 0},
                      {QStringLiteral("Radek"), FieldType::Short, 0}};
        def.keyFieldCount = 2;
        auto t = px::Table::create(Path(name + QStringLiteral(".DB")), def);
        int radek = 0;
        for (int f : invoices) {
            px::Record r = t->newRecord();
            r.setValue(0, f);
            r.setValue(1, ++radek);
            t->insert(r);
        }
        QFile ini(Path(QStringLiteral("OCHECK.INI")));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(QStringLiteral("[%1]\r\nMASTER1=%2.DB\r\nMFIELDS1=Id\r\nDFIELDS1=Faktura\r\n")
                      .arg(name, master)
                      .toLatin1());
    }
    void Patch(const QString &name, const std::function<void(QByteArray &)> &damage) {
        QByteArray b = Bytes(name);
        damage(b);
        MakeFile(name, b);
    }
    QStringList Check(int mode, bool pack = false) {
        CheckDatabaseTables(rec, memory, m_dir.path(), false, mode, pack);
        return rec.Findings();
    }
    // The invoices as pxlib reads them, one text per record.
    QStringList ReadBack(const QString &name = QStringLiteral("FAKTURY.DB")) {
#ifdef VARNEL_HAVE_PXLIB
        const pxoracle::PxlibTable t = pxoracle::readWithPxlib(Path(name));
        EXPECT_TRUE(t.messages.isEmpty()) << qPrintable(t.messages.join(u'\n'));
        QStringList out;
        for (int i = 0; i < int(t.dump.rows.size()); ++i)
            out << t.dump.rowText(i);
        return out;
#else
        auto table = px::Table::open(Path(name), {px::AccessMode::ReadOnly, nullptr});
        const dump::TableDump d = dump::readWithEngine(*table);
        QStringList out;
        for (int i = 0; i < int(d.rows.size()); ++i)
            out << d.rowText(i);
        return out;
#endif
    }
    // What pxlib must read of the invoices `ids`, the values listed in `blank` Null.
    QStringList Expected(const std::set<int> &ids, const std::set<int> &blankMemo = {}) {
        dump::TableDump d;
        for (int id : ids) {
            QVariantList row = InvoiceRow(id);
            if (blankMemo.count(id))
                row[2] = QVariant();
            d.rows.push_back(dump::Row(row.begin(), row.end()));
        }
        d.fields = {{QStringLiteral("Id"), 'I', 4},
                    {QStringLiteral("Nazev"), 'A', 20},
                    {QStringLiteral("Pozn"), 'M', 20}};
        QStringList out;
        for (int i = 0; i < int(d.rows.size()); ++i)
            out << d.rowText(i);
        return out;
    }
    static std::set<int> Range(int from, int to) {
        std::set<int> s;
        for (int i = from; i <= to; ++i)
            s.insert(i);
        return s;
    }

    Recorder rec;
    TTableCheckMemory memory;
};

// Each damage is found with its code, the repair mode rebuilds the table beside the old one,
// and pxlib reads every record that survived, value for value.
TEST_F(TableCheckTest, DamagedTablesAreFoundRepairedAndReadBackWhole) {
    struct Case {
        const char *what;
        const char *file;
        std::function<void(QByteArray &)> damage;
        QString finding;  // the verification's line (phase 0, state 1)
        QString repaired; // the repair's closing line
        std::set<int> blankMemo;
    };
    const QString opraveno = QStringLiteral("1/2/0 Chyby opraveny");
    const std::vector<Case> cases = {
        {"record count of the header", "FAKTURY.DB", [](QByteArray &b) { Put32(b, 0x06, 99); }, "0/1/3 ",
         opraveno},
        {"first block of the header", "FAKTURY.DB", [](QByteArray &b) { Put16(b, 0x0E, 0x7777); }, "0/1/3 ",
         opraveno},
        {"broken link of the chain", "FAKTURY.DB",
         [](QByteArray &b) { Put16(b, 0x800 + 1024, 0x7777); }, // the second block's next
         "0/1/3 ", opraveno},
        {"memo block of the .MB",
         "FAKTURY.MB",
         [](QByteArray &b) { b[4096] = char(0x77); },
         "0/1/13 ",
         QStringLiteral("1/2/0 Chyby opraveny; ztracené záznamy: 0, vymazané hodnoty: 1, vynechané záznamy s "
                        "duplicitním klíčem: 0"),
         {kBigMemo}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &f : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(Path(f));
        Invoices(Path(QStringLiteral("FAKTURY.DB")), kInvoices);
        // What an interrupted rebuild left is no table of the folder; the next rebuild replaces it.
        MakeFile(QStringLiteral("_RB_FAKTURY.DB"), Bytes(QStringLiteral("FAKTURY.DB")));
        // The validity file of another program stays with the rebuilt table.
        const QByteArray validity =
            QByteArray(1, Bytes(QStringLiteral("FAKTURY.DB")).at(46)) + QByteArray("pravidla", 8);
        MakeFile(QStringLiteral("FAKTURY.VAL"), validity);
        Patch(QLatin1String(c.file), c.damage);

        rec = Recorder();
        const QStringList checked = Check(cmCheckOnly);
        ASSERT_GE(checked.size(), 1) << qPrintable(rec.lines.join(u'\n'));
        EXPECT_TRUE(checked[0].startsWith(c.finding)) << qPrintable(checked.join(u'\n'));
        for (const TCallbackRecord &r : rec.records)
            EXPECT_EQ(r.Table, QStringLiteral("FAKTURY"));

        rec = Recorder();
        const QStringList repaired = Check(cmRepair);
        EXPECT_TRUE(repaired.contains(c.repaired)) << qPrintable(repaired.join(u'\n'));
        EXPECT_EQ(ReadBack(), Expected(Range(1, kInvoices), c.blankMemo));
        EXPECT_EQ(Bytes(QStringLiteral("FAKTURY.VAL")), validity);

        // A repaired table checks clean.
        rec = Recorder();
        EXPECT_EQ(Check(cmCheckOnly), QStringList());
        EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("_RB_FAKTURY.DB"))));
    }
}

// A header that cannot be read is replaced by the header of an intact copy of the table, and
// the table is rebuilt from its blocks; without a copy it is left exactly as it was.
TEST_F(TableCheckTest, AnUnreadableHeaderIsReplacedFromAnIntactCopyOrLeftAlone) {
    Patch(QStringLiteral("FAKTURY.DB"), [](QByteArray &b) { Put16(b, 0x21, 0); }); // no fields
    const QByteArray damaged = Bytes(QStringLiteral("FAKTURY.DB"));

    const QStringList alone = Check(cmRepair);
    EXPECT_TRUE(alone.contains(QStringLiteral("0/1/21 Hlavička tabulky je poškozená")))
        << qPrintable(alone.join(u'\n'));
    EXPECT_TRUE(
        alone.filter(QRegularExpression(QStringLiteral("^1/2/8961 Nemohu opravit tabulku: "))).size() == 1)
        << qPrintable(alone.join(u'\n'));
    EXPECT_EQ(Bytes(QStringLiteral("FAKTURY.DB")), damaged);

    QDir().mkpath(Path(QStringLiteral("vzor")));
    Invoices(Path(QStringLiteral("vzor/FAKTURY.DB")), 0);
    rec = Recorder();
    rec.templateFolder = Path(QStringLiteral("vzor/"));
    const QStringList replaced = Check(cmRepair);
    EXPECT_TRUE(replaced.contains(QStringLiteral("1/2/0 Hlavička tabulky úspěšně nahrazena")))
        << qPrintable(replaced.join(u'\n'));
    EXPECT_TRUE(replaced.contains(QStringLiteral("1/2/0 Chyby opraveny")))
        << qPrintable(replaced.join(u'\n'));
    EXPECT_EQ(ReadBack(), Expected(Range(1, kInvoices)));
    EXPECT_EQ(T_PxHeader(Path(QStringLiteral("FAKTURY.DB"))).RecordCount(), kInvoices);
}

// The template of a header is refused when it is the table itself, of an old version, of
// another header size or no table at all; the table stays as it was.
TEST_F(TableCheckTest, AnUnusableTemplateIsRefusedWithItsReason) {
    Patch(QStringLiteral("FAKTURY.DB"), [](QByteArray &b) { Put16(b, 0x21, 0); });
    const QByteArray damaged = Bytes(QStringLiteral("FAKTURY.DB"));
    struct Case {
        const char *what;
        std::function<void(QByteArray &)> spoil;
        QString error;
    };
    const std::vector<Case> cases = {
        {"old version", [](QByteArray &b) { b[57] = 4; }, QStringLiteral("Nepodporovaná verze Paradoxu (")},
        {"header size", [](QByteArray &b) { Put16(b, 2, 4096); },
         QStringLiteral("Nesprávná velikost hlavičky (")},
        {"index file", [](QByteArray &b) { b[4] = 1; }, QStringLiteral("není tabulka Paradoxu")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(Path(QStringLiteral("vzor"))).removeRecursively();
        QDir().mkpath(Path(QStringLiteral("vzor")));
        Invoices(Path(QStringLiteral("vzor/FAKTURY.DB")), 0);
        Patch(QStringLiteral("vzor/FAKTURY.DB"), c.spoil);
        rec = Recorder();
        rec.templateFolder = Path(QStringLiteral("vzor/"));
        Check(cmRepair);
        ASSERT_EQ(rec.errors.size(), 1);
        EXPECT_TRUE(rec.errors[0].contains(c.error)) << qPrintable(rec.errors[0]);
        EXPECT_EQ(Bytes(QStringLiteral("FAKTURY.DB")), damaged);
    }
    rec = Recorder();
    rec.templateFolder = m_dir.path() + u'/'; // the damaged table itself
    Check(cmRepair);
    EXPECT_EQ(rec.errors, QStringList{QStringLiteral("Musíte zadat platnou databázi")});
}

// The reports of a sound table by mode: what is verified, what is rebuilt, and that a rebuild
// of a sound table keeps it whole.
TEST_F(TableCheckTest, ASoundTableIsVerifiedOrRebuiltByTheMode) {
    struct Case {
        int mode;
        QStringList lines;
    };
    const QStringList verify = {"0/0/0", "0/0/0", "0/2/0"};
    const QStringList autoinc = {"0/0/0", "0/2/0"};
    const std::vector<Case> cases = {
        {cmCheckOnly, verify + autoinc},
        {cmRepair, verify + autoinc},
        {cmRebuildAll, verify + QStringList{"1/0/0", "1/2/0"} + autoinc},
        {cmRebuildWithoutVerify, verify + QStringList{"1/0/0", "1/2/0"} + autoinc},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        rec = Recorder();
        Check(c.mode);
        EXPECT_EQ(rec.lines, c.lines);
        EXPECT_EQ(rec.records.front().RecordCount, kInvoices);
        EXPECT_EQ(rec.records.front().Table, QStringLiteral("FAKTURY"));
        EXPECT_EQ(rec.records.front().Extension, QStringLiteral(".DB"));
        EXPECT_EQ(rec.records.front().Percent, 100);
        EXPECT_EQ(ReadBack(), Expected(Range(1, kInvoices)));
    }
}

// A table large enough for the engine to keep its block chain beside it is rebuilt with nothing
// of the rebuild left in the folder: the same files as before.
TEST_F(TableCheckTest, ARebuiltLargeTableLeavesNothingOfTheRebuildBeside) {
    Invoices(Path(QStringLiteral("VELKE.DB")), 6000);
    const QDir folder(m_dir.path());
    // The chain beside the table is a cache: moving the rebuilt table over the old one drops it
    // with the old file, and the next closing of the table writes it anew. Any other file that
    // was not there before is a leftover.
    const auto files = [&] {
        QStringList names = folder.entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral("VELKE.DB-index"));
        return names;
    };
    const QStringList before = files();
    Check(cmRebuildAll);
    // The rebuilt table has as many blocks in its chain (0x0A) as the engine keeps a chain beside
    // a table from: closing it after the rebuild wrote one.
    const QByteArray rebuilt = Bytes(QStringLiteral("VELKE.DB"));
    ASSERT_GE(rebuilt.size(), 0x0C);
    ASSERT_GE(qFromLittleEndian<quint16>(rebuilt.constData() + 0x0A), px::chaincache::MinBlocks);
    EXPECT_EQ(files(), before);
    EXPECT_EQ(ReadBack(QStringLiteral("VELKE.DB")).size(), 6000);
}

// The validity file's byte, the autoincrement generator, an old version and a protected
// table: found, mended in a repair mode, never touched in the check-only mode.
TEST_F(TableCheckTest, HeaderFindingsAreReportedAndMendedInRepairModes) {
    // A table with an autoincrement field whose header's last value lags behind the records.
    px::TableDef def;
    def.fields = {{QStringLiteral("Cislo"), FieldType::AutoInc, 0},
                  {QStringLiteral("Text"), FieldType::Alpha, 5}};
    {
        auto t = px::Table::create(Path(QStringLiteral("CITAC.DB")), def);
        for (int i = 0; i < 5; ++i) {
            px::Record r = t->newRecord();
            r.setValue(1, QStringLiteral("x"));
            t->insert(r);
        }
    }
    Patch(QStringLiteral("CITAC.DB"), [](QByteArray &b) { Put32(b, 73, 2); });
    MakeFile(QStringLiteral("FAKTURY.VAL"), QByteArray("\x05rest", 5));

    const QStringList checked = Check(cmCheckOnly);
    EXPECT_TRUE(checked.contains(QStringLiteral("0/1/202 Porušený generátor autoinkrementů")))
        << qPrintable(checked.join(u'\n'));
    EXPECT_TRUE(checked.contains(QStringLiteral("0/1/201 Chybná verze VAL souboru")))
        << qPrintable(checked.join(u'\n'));
    EXPECT_EQ(T_PxHeader(Path(QStringLiteral("CITAC.DB"))).AutoIncValue(), 2u);
    EXPECT_EQ(Bytes(QStringLiteral("FAKTURY.VAL")).at(0), 5);

    rec = Recorder();
    const QStringList repaired = Check(cmRepair);
    EXPECT_TRUE(repaired.contains(QStringLiteral("1/2/0 Generátor autoinkrementů opraven")))
        << qPrintable(repaired.join(u'\n'));
    EXPECT_TRUE(repaired.contains(QStringLiteral("1/2/0 VAL soubor opraven")))
        << qPrintable(repaired.join(u'\n'));
    EXPECT_EQ(T_PxHeader(Path(QStringLiteral("CITAC.DB"))).AutoIncValue(), 5u);
    EXPECT_EQ(quint8(Bytes(QStringLiteral("FAKTURY.VAL")).at(0)),
              T_PxHeader(Path(QStringLiteral("FAKTURY.DB"))).ValByte());
    {
        auto t = px::Table::open(Path(QStringLiteral("CITAC.DB")));
        px::Record r = t->newRecord();
        r.setValue(1, QStringLiteral("nový"));
        t->insert(r);
        EXPECT_EQ(r.value(0).toInt(), 6); // the next value follows the records again
    }

    // An old version and a protected table are reported and left byte for byte.
    // A version byte this reader does not know: only the base header is read.
    Patch(QStringLiteral("CITAC.DB"), [](QByteArray &b) {
        b[57] = 13;
        Put16(b, 81, 88);
    });
    Patch(QStringLiteral("FAKTURY.DB"), [](QByteArray &b) { Put32(b, 0x5C, 0x20E26198); });
    const QByteArray oldVersion = Bytes(QStringLiteral("CITAC.DB")),
                     protectedTable = Bytes(QStringLiteral("FAKTURY.DB"));
    rec = Recorder();
    // The password is not given (the user skips the table).
    struct Skip : TTablePasswordDialogProvider {
        bool AskTablePassword(const QString &, const QStringList &, quint32, QString &, QString &) override {
            return false;
        }
    };
    const ScopedProvider skip(MaintenanceProviders().TablePasswordDialog, std::make_unique<Skip>());
    const QStringList refused = Check(cmRebuildAll);
    EXPECT_TRUE(refused.contains(
        QStringLiteral("0/2/204 Nemohu zkontrolovat tabulku: Nepodporovaná verze Paradoxu (%1)")
            .arg(QDir::toNativeSeparators(Path(QStringLiteral("CITAC.DB"))))))
        << qPrintable(refused.join(u'\n'));
    EXPECT_TRUE(refused.contains(QStringLiteral(
        "0/2/206 Tabulka je chráněna heslem; heslo nebylo zadáno, tabulka nebyla zkontrolována.")))
        << qPrintable(refused.join(u'\n'));
    EXPECT_EQ(Bytes(QStringLiteral("CITAC.DB")), oldVersion);
    EXPECT_EQ(Bytes(QStringLiteral("FAKTURY.DB")), protectedTable);
}

// Records without their master by the rules of "OCHECK.INI": counted in the check-only mode
// (a detail of an orphan is one too), deleted in a repair mode; a wrong rule ends the folder.
TEST_F(TableCheckTest, OrphanRecordsAreCountedOrDeletedByTheRules) {
    Items(QStringLiteral("POLOZKY"), QStringLiteral("FAKTURY"), {1, 2, 500, 501, 3});
    // A detail of the details: its master rows 500 and 501 are orphans themselves.
    {
        px::TableDef def;
        def.fields = {{QStringLiteral("Faktura"), FieldType::Long, 0},
                      {QStringLiteral("Radek"), FieldType::Short, 0},
                      {QStringLiteral("Poradi"), FieldType::Short, 0}};
        def.keyFieldCount = 3;
        auto t = px::Table::create(Path(QStringLiteral("RADKY.DB")), def);
        for (auto [f, r] : {std::pair{1, 1}, std::pair{500, 3}, std::pair{2, 2}}) {
            px::Record rec = t->newRecord();
            rec.setValue(0, f);
            rec.setValue(1, r);
            rec.setValue(2, 1);
            t->insert(rec);
        }
        QFile ini(Path(QStringLiteral("OCHECK.INI")));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write("[RADKY]\r\nMASTER1=polozky.db\r\nMFIELDS1=Faktura;Radek\r\nDFIELDS1=Faktura;Radek\r\n");
    }
    const QStringList counted = Check(cmCheckOnly);
    EXPECT_EQ(counted, (QStringList{"3/1/203 Tabulka obsahuje nepřiřazené záznamy (celkem 2)",
                                    "3/1/203 Tabulka obsahuje nepřiřazené záznamy (celkem 1)"}));
    EXPECT_EQ(px::Table::open(Path(QStringLiteral("POLOZKY.DB")))->recordCount(), 5);

    rec = Recorder();
    const QStringList removed = Check(cmRepair);
    EXPECT_EQ(removed, (QStringList{"3/1/203 Tabulka obsahuje nepřiřazené záznamy (celkem 2)",
                                    "3/1/203 Všechny nepřiřazené záznamy odstraněny",
                                    "3/1/203 Tabulka obsahuje nepřiřazené záznamy (celkem 1)",
                                    "3/1/203 Všechny nepřiřazené záznamy odstraněny"}));
    EXPECT_EQ(px::Table::open(Path(QStringLiteral("POLOZKY.DB")))->recordCount(), 3);
    EXPECT_EQ(px::Table::open(Path(QStringLiteral("RADKY.DB")))->recordCount(), 2);

    // A rule naming a field the master lacks stops the folder's check.
    QFile ini(Path(QStringLiteral("OCHECK.INI")));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("[FAKTURY]\r\nMASTER1=POLOZKY\r\nMFIELDS1=Nic\r\nDFIELDS1=Id\r\n");
    ini.close();
    rec = Recorder();
    try {
        Check(cmCheckOnly);
        ADD_FAILURE() << "a wrong rule passed";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Invalid file OCHECK.INI for detail FAKTURY")))
            << qPrintable(e.Message());
    }
}

// Packing, a stop asked by the caller, and the folder's own refusals.
TEST_F(TableCheckTest, PackingStopsAndRefusals) {
    {
        auto t = px::Table::open(Path(QStringLiteral("FAKTURY.DB")));
        for (int id = 1; id <= 60; ++id) {
            px::Cursor c = t->cursor();
            ASSERT_TRUE(c.seek({id}));
            t->remove(c.bookmark());
        }
    }
    const qint64 before = QFileInfo(Path(QStringLiteral("FAKTURY.DB"))).size();
    const QStringList packed = Check(cmRepair, true);
    EXPECT_TRUE(rec.lines.endsWith(QStringLiteral("2/2/0"))) << qPrintable(rec.lines.join(u'\n'));
    EXPECT_LT(QFileInfo(Path(QStringLiteral("FAKTURY.DB"))).size(), before);
    EXPECT_EQ(ReadBack(), Expected(Range(61, kInvoices)));

    rec = Recorder();
    rec.stopAt = 1;
    EXPECT_THROW(Check(cmRepair), EAbort);

    Recorder none;
    const QString empty = Path(QStringLiteral("prazdna"));
    QDir().mkpath(empty);
    try {
        CheckDatabaseTables(none, memory, empty, false, cmRepair, false);
        ADD_FAILURE() << "an empty folder passed";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Databáze neobsahuje tabulky Paradoxu"));
    }
}

// A stop asked while a long table is verified or rebuilt ends the run at once and leaves the
// table's files as they were.
TEST_F(TableCheckTest, AStopInALongVerificationOrRebuildLeavesTheTableAsItWas) {
    QFile::remove(Path(QStringLiteral("FAKTURY.DB")));
    QFile::remove(Path(QStringLiteral("FAKTURY.MB")));
    Invoices(Path(QStringLiteral("FAKTURY.DB")), 2500);
    const QByteArray sound = Bytes(QStringLiteral("FAKTURY.DB"));
    rec.stopSource = cpgVerify;
    EXPECT_THROW(Check(cmRepair), EAbort);
    EXPECT_EQ(rec.progressAtStop, 40);
    EXPECT_EQ(Bytes(QStringLiteral("FAKTURY.DB")), sound);

    Patch(QStringLiteral("FAKTURY.DB"), [](QByteArray &b) { Put32(b, 0x06, 7); });
    const QByteArray damaged = Bytes(QStringLiteral("FAKTURY.DB")),
                     memos = Bytes(QStringLiteral("FAKTURY.MB"));
    rec = Recorder();
    rec.stopSource = cpgRebuild;
    EXPECT_THROW(Check(cmRepair), EAbort);
    EXPECT_EQ(rec.progressAtStop, 40);
    EXPECT_EQ(Bytes(QStringLiteral("FAKTURY.DB")), damaged);
    EXPECT_EQ(Bytes(QStringLiteral("FAKTURY.MB")), memos);
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("_RB_*")}, QDir::Files), QStringList());
}

// The rows of a verification as the repair reads them: secondary index files by the form of
// their extension, the files to empty before a rebuild, the formatted memo.
TEST(TableCheckRows, VerificationRowsAreClassifiedByCodeAndExtension) {
    struct Case {
        int code;
        const char *extension;
        bool bad, memo, replace;
        const char *discard;
    };
    const Case cases[] = {
        {2, ".X01", false, false, true, ""},       {2, ".XG0", false, false, true, ""},
        {2, ".X0F", false, false, true, ""},       {2, ".X0G", true, false, false, ""},
        {2, ".X1", true, false, false, ""},        {2, ".DB", false, false, false, ""},
        {3, ".X02", false, false, false, ""},      {15, ".DB", false, false, false, ".PX"},
        {16, ".X03", false, false, false, ".Y03"}, {96, ".DB", false, true, false, ""},
        {9, ".x0a", true, false, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + c.extension);
        const TVerifyRowVerdict v = ClassifyVerifyRow(c.code, QLatin1String(c.extension));
        EXPECT_EQ(v.BadIndexFile, c.bad);
        EXPECT_EQ(v.FormattedMemo, c.memo);
        EXPECT_EQ(v.ReplaceIndexHeader, c.replace);
        EXPECT_EQ(v.DiscardFile, QLatin1String(c.discard));
    }
    for (int code : {1, 8, 14, 18, 63, 77, 84, 95})
        EXPECT_TRUE(IsUnrepairableCode(code)) << code;
    for (int code : {3, 7, 10, 13, 21, 28})
        EXPECT_FALSE(IsUnrepairableCode(code)) << code;
}

// A control of the password dialog by its name.
template <class T> T *Child(QWidget &form, const char *name) {
    T *child = form.findChild<T *>(QLatin1String(name));
    if (!child)
        throw std::logic_error(std::string("no control ") + name);
    return child;
}

// Protected tables (pxlib's own, password "Heslo123") between plain ones: CENIK (a detail of the
// invoices by OCHECK.INI, 20 of its rows without their invoice), FAKTURY, ODBER, SKLAD. The
// run has an application object of its own, so the password cache starts empty.
class ProtectedTableCheckTest : public TableCheckTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_previous = SetSystemApp(std::make_unique<TSystemApp>(m_dir.path(), Path(QStringLiteral("varnel"))));
        MaintenanceProviders().TablePasswordDialog.Register(std::make_unique<TFormPswdDialog>());
        // The unit's maintenance by a user who may open every unit and use the maintenance.
        auto spravce = std::make_unique<TBoUser>(&SystemApp().DbUser());
        spravce->SetRight(kFirmaSpolecne, EntitaSpravceFirem, true, RightAccessForAll);
        spravce->SetRight(kFirmaSpolecne, EntitaUdrzbaDat, true, RightPouzit);
        SystemApp().SetBoUser(std::move(spravce));
        m_boxes.install();
        TableCheckTest::SetUp();
        Protected(QStringLiteral("CENIK.DB"), 91);
        Protected(QStringLiteral("ODBER.DB"), 1);
        Invoices(Path(QStringLiteral("SKLAD.DB")), 5);
        MakeFile(QStringLiteral("OCHECK.INI"),
                 "[CENIK]\r\nMASTER1=FAKTURY.DB\r\nMFIELDS1=Id\r\nDFIELDS1=Id\r\n");
        m_cenik = Bytes(QStringLiteral("CENIK.DB"));
        m_odber = Bytes(QStringLiteral("ODBER.DB"));
    }
    void TearDown() override { SetSystemApp(std::move(m_previous)); }

    // 30 rows of 170 bytes from the key `first`: three blocks of 2 KB.
    void Protected(const QString &name, int first) {
        std::vector<dump::Row> rows;
        for (int i = first; i < first + 30; ++i)
            rows.push_back({i, QStringLiteral("Položka %1").arg(i), QDate(2024, 5, 1), i * 1.5});
        pxoracle::writeWithPxlib(Path(name),
                                 {{QStringLiteral("Id"), 'I', 4},
                                  {QStringLiteral("Nazev"), 'A', 150},
                                  {QStringLiteral("Datum"), 'D', 4},
                                  {QStringLiteral("Cena"), '$', 8}},
                                 1, rows, QStringLiteral("Heslo123"));
    }

    // Answers each showing of the password dialog by a script of steps: "=text" types the text
    // and presses OK, "Vynechat" and "Konec" press those buttons. The modal result after each
    // step is kept.
    DialogDriver Answer(std::deque<QStringList> scripts) {
        return DialogDriver([this, scripts](QWidget &window) mutable -> int {
            auto &form = dynamic_cast<TFormPswd &>(window);
            shown << QStringLiteral("%1: %2").arg(form.windowTitle(), Child<QLabel>(form, "Label1")->text());
            EXPECT_EQ(Child<QLineEdit>(form, "Edit1")->echoMode(), QLineEdit::Password);
            if (scripts.empty()) {
                ADD_FAILURE() << "the dialog shown once more";
                return mrIgnore;
            }
            for (const QString &step : scripts.front()) {
                if (step.startsWith(u'=')) {
                    Child<QLineEdit>(form, "Edit1")->setText(step.mid(1));
                    Child<QPushButton>(form, "Button1")->click();
                } else
                    (step == QLatin1String("Konec") ? Child<QPushButton>(form, "Button3")
                                                    : Child<QPushButton>(form, "Button2"))
                        ->click();
                results.push_back(form.ModalResult());
            }
            scripts.pop_front();
            return form.ModalResult();
        });
    }
    // The findings of a table.
    QStringList Of(const QString &table) const {
        QStringList out;
        for (const TCallbackRecord &r : rec.records)
            if (r.Table == table && (r.Code != 0 || !r.Text.isEmpty()))
                out << QStringLiteral("%1/%2/%3 %4").arg(r.Phase).arg(r.State).arg(r.Code).arg(r.Text);
        return out;
    }
    bool Reported(const QString &table) const {
        return std::any_of(rec.records.begin(), rec.records.end(),
                           [&](const TCallbackRecord &r) { return r.Table == table; });
    }
    void ExpectUnchanged() {
        EXPECT_EQ(Bytes(QStringLiteral("CENIK.DB")), m_cenik);
        EXPECT_EQ(Bytes(QStringLiteral("ODBER.DB")), m_odber);
    }

    std::unique_ptr<TSystemApp> m_previous;
    ScriptedResponder m_boxes;
    QByteArray m_cenik, m_odber;
    QStringList shown;
    std::vector<int> results;
};

const QString kNotWritten = QStringLiteral("Chráněnou tabulku program neopravuje ani nekomprimuje.");

// The password is asked once: OK with nothing typed does nothing, a wrong one is "Chybné heslo",
// the right one opens both tables, which are verified and their orphans counted; packing and the
// orphans' deletion are left out and reported, and a later run of the program asks nothing.
TEST_F(ProtectedTableCheckTest, ProtectedTablesAreCheckedWithThePasswordAskedOnceAndNeverWritten) {
    m_boxes.push(IDOK);
    const DialogDriver driver =
        Answer({{QStringLiteral("="), QStringLiteral("=heslo123"), QStringLiteral("=Heslo123")}});
    Check(cmRepair, true);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Zadejte heslo: Tabulka \"CENIK\" je chráněna heslem")});
    EXPECT_EQ(results, (std::vector<int>{0, 0, mrOk}));
    EXPECT_EQ(m_boxes.texts(), QStringList{QStringLiteral("Chybné heslo")});
    EXPECT_EQ(
        Of(QStringLiteral("CENIK")),
        (QStringList{QStringLiteral("3/1/203 Tabulka obsahuje nepřiřazené záznamy (celkem 20)"),
                     QStringLiteral("3/1/206 ") + kNotWritten, QStringLiteral("2/2/206 ") + kNotWritten}));
    EXPECT_EQ(Of(QStringLiteral("ODBER")), QStringList{QStringLiteral("2/2/206 ") + kNotWritten});
    EXPECT_EQ(Of(QStringLiteral("SKLAD")), QStringList());
    for (const TCallbackRecord &r : rec.records) {
        if (r.Table == QLatin1String("ODBER")) {
            EXPECT_EQ(r.RecordCount, 30);
        }
    }
    ExpectUnchanged();

    // A later run: the passwords of the program run open the tables without a question.
    rec = Recorder();
    Check(cmRebuildAll);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(Of(QStringLiteral("ODBER")), QStringList{QStringLiteral("1/2/206 ") + kNotWritten});
    ExpectUnchanged();
}

TEST_F(ProtectedTableCheckTest, SkippingATableGoesOnAndEndingStopsTheRun) {
    const DialogDriver driver = Answer({{QStringLiteral("Vynechat")}, {QStringLiteral("Konec")}});
    EXPECT_THROW(Check(cmRepair), EAbort);
    EXPECT_EQ(shown.size(), 2); // CENIK skipped, so ODBER asks again
    EXPECT_EQ(Of(QStringLiteral("CENIK")),
              QStringList{QStringLiteral(
                  "0/2/206 Tabulka je chráněna heslem; heslo nebylo zadáno, tabulka nebyla zkontrolována.")});
    EXPECT_TRUE(Reported(QStringLiteral("FAKTURY")));
    EXPECT_FALSE(Reported(QStringLiteral("SKLAD")));
    ExpectUnchanged();
}

// A damaged block of a protected table is the verifier's finding; the repair is left out (the
// unit's result: an unrepaired table), nothing is written, and the typed password is in no
// warning, protocol line or event journal of the run.
TEST_F(ProtectedTableCheckTest, ADamagedProtectedTableIsReportedAndItsPasswordLeavesNoTrace) {
    Patch(QStringLiteral("ODBER.DB"),
          [](QByteArray &b) { b.replace(0x800 + 2048, 2048, QByteArray(2048, 'U')); });
    m_odber = Bytes(QStringLiteral("ODBER.DB"));
    const QString journalFile = Path(QStringLiteral("Varnel.evt"));
    TFTEventJournal journal;
    journal.AutoStart = false;
    journal.SetFilename(journalFile);
    journal.SetApplicationID(QStringLiteral("Varnel"));
    journal.SetActive(true);
    const DialogDriver driver([&](QWidget &window) {
        auto &form = dynamic_cast<TFormPswd &>(window);
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        Child<QLineEdit>(form, "Edit1")->setFocus();
        QTest::keyClicks(Child<QLineEdit>(form, "Edit1"), QStringLiteral("Heslo123"));
        Child<QPushButton>(form, "Button1")->click();
        return form.ModalResult();
    });
    LogCapture log;
    TProtokolUdrzby protokol;
    TUdrzbaFirmaItem item(1, QStringLiteral("Test"), QString(), QString());
    item.Folders = {m_dir.path()};
    TUdrzbaOptions options;
    options.RepairTables = true;
    item.Run(options, &protokol);
    journal.SetActive(false);

    EXPECT_EQ(item.CheckResult, uchUnrepairable);
    const QString text = protokol.Text();
    EXPECT_TRUE(text.contains(QStringLiteral("ODBER.DB"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(kNotWritten)) << qPrintable(text);
    ExpectUnchanged();
    QFile file(journalFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    EXPECT_TRUE(raw.contains("TEditEvent")) << "the dialog's typing is recorded, as asterisks";
    for (const QString &trace : {text, log.warnings().join(u'\n'), QString::fromLatin1(raw)})
        EXPECT_FALSE(trace.contains(QStringLiteral("Heslo123"))) << qPrintable(trace);
}

} // namespace
