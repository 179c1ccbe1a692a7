// The system data module on a unit's real LDATA tables: long texts and their keys, key
// generators (raised by the maintenance step, a missing one, a row another station holds) and
// the record-check messages (written, deleted by filter and by record, found again later).

#include "system/DmLsys.h"

#include "SystemAppFixture.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TSession.h"
#include "system/DataModules.h"
#include "system/UdrzbaItem.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestTables.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A maintenance item that keeps what the step reported.
struct TestItem : TUdrzbaItem {
    QStringList corrections, warnings, errors;
    int begun = 0, ended = 0, total = -1, steps = 0;
    void BeginDataCheck(const QString &, QStringList *&l1, QStringList *&l2, QStringList *&l3) override {
        ++begun;
        l1 = &corrections;
        l2 = &warnings;
        l3 = &errors;
    }
    bool SetProgressTotal(const QString &, const QString &, int count) override {
        total = count;
        return true;
    }
    bool StepProgress(const QString &, const QString &) override {
        ++steps;
        return false;
    }
    void EndDataCheck() override { ++ended; }
};

class DmLsysTest : public SystemAppTest {
protected:
    void SetUp() override {
        SystemAppTest::SetUp();
        MakeGlobalFolder();
        data = Root(QStringLiteral("data"));
        QDir().mkpath(data + QStringLiteral("/LDATA/L"));
        QDir().mkpath(data + QStringLiteral("/LDATA/S"));
        CreateLLTables(data + QStringLiteral("/LDATA/L"));
        CreateLSTables(data + QStringLiteral("/LDATA/S"));
        // A register of the tests whose records point to long texts.
        MakeTestTable(data + QStringLiteral("/DOKL.DB"),
                      {{"Cislo", ftInteger, 0}, {"Text", ftString, 20}, {"Pozn", ftInteger, 0}},
                      QStringLiteral("Cislo"));
        m = static_cast<TdmLsys *>(
            SystemApp().DataModules().Install(TDataModuleKind::Lsys, std::make_unique<TdmLsys>()));
        QString msg;
        ASSERT_TRUE(m->Connect(data, data, false, msg)) << msg.toStdString();
        doklady = std::make_unique<TFTable>();
        doklady->setObjectName(QStringLiteral("tblDoklady"));
        doklady->SetDisplayLabel(QStringLiteral("Doklady"));
        doklady->SetDatabaseName(data);
        doklady->SetTableName(QStringLiteral("DOKL.DB"));
        doklady->SetConfirmUsrPost(false);
        doklady->SetConfirmUsrDelete(false);
        doklady->Open();
        for (int i = 1; i <= 3; ++i) {
            doklady->Append();
            doklady->FieldByName(QStringLiteral("Cislo"))->SetAsInteger(i);
            doklady->FieldByName(QStringLiteral("Text"))->SetAsString(QStringLiteral("doklad %1").arg(i));
            doklady->Post();
        }
    }
    void TearDown() override {
        doklady.reset();
        SystemAppTest::TearDown();
    }
    TField *Pozn() { return doklady->FieldByName(QStringLiteral("Pozn")); }
    int Generator(const QString &name) {
        m->taKlice->Refresh();
        return m->taKlice->FindKey({name})
                   ? m->taKlice->FieldByName(QStringLiteral("DalsiHodnota"))->AsInteger()
                   : -100;
    }
    void SetGenerator(const QString &name, int value) {
        ASSERT_TRUE(m->taKlice->FindKey({name}));
        m->taKlice->Edit();
        m->taKlice->FieldByName(QStringLiteral("DalsiHodnota"))->SetAsInteger(value);
        m->taKlice->Post();
    }
    int MemoRows() {
        TTable t;
        t.SetDatabaseName(data + QStringLiteral("/LDATA/S"));
        t.SetTableName(QStringLiteral("LMEMO.DB"));
        t.Open();
        return int(t.RecordCount());
    }
    // The text of the record's key as the module reads it.
    QString Text() {
        QString text;
        EXPECT_TRUE(m->GetMemo(Pozn(), text));
        return text;
    }

    QString data;
    TdmLsys *m = nullptr;
    std::unique_ptr<TFTable> doklady;
};

TEST_F(DmLsysTest, LongTextsTakeGeneratedKeysAndAreReplacedAndDeleted) {
    // Connecting made the text generator for the empty table.
    EXPECT_EQ(Generator(QStringLiteral("LMEMO.DB")), 1);
    EXPECT_FALSE(m->taMemo->Active());

    doklady->First();
    doklady->Edit();
    Pozn()->Clear();
    ASSERT_TRUE(m->SetMemo(Pozn(), QStringLiteral("první poznámka")));
    EXPECT_EQ(Pozn()->AsInteger(), 1);
    EXPECT_EQ(Generator(QStringLiteral("LMEMO.DB")), 2);
    doklady->Post();
    EXPECT_EQ(Text(), QStringLiteral("první poznámka"));
    EXPECT_TRUE(m->MemoExists(Pozn(), true));

    doklady->Edit();
    ASSERT_TRUE(m->SetMemo(Pozn(), QStringLiteral("opravená")));
    EXPECT_EQ(Pozn()->AsInteger(), 1);
    EXPECT_EQ(Text(), QStringLiteral("opravená"));
    EXPECT_EQ(MemoRows(), 1);

    // An empty text deletes the row and clears the key.
    ASSERT_TRUE(m->SetMemo(Pozn(), QString()));
    EXPECT_TRUE(Pozn()->IsNull());
    EXPECT_EQ(MemoRows(), 0);
    // No key: no text, no box.
    EXPECT_EQ(Text(), QString());
    doklady->Post();
    EXPECT_FALSE(m->taMemo->Active());
}

TEST_F(DmLsysTest, KeysThatLostTheirTextAreReportedAndRepaired) {
    doklady->First();
    doklady->Edit();
    Pozn()->SetAsInteger(40);
    {
        // A new text under a lost key is stored under a new key; both keys are named.
        ScriptedResponder boxes{IDOK};
        ASSERT_TRUE(m->SetMemo(Pozn(), QStringLiteral("text")));
        EXPECT_EQ(Pozn()->AsInteger(), 1);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text,
                  QStringLiteral("Systémová chyba: zápis textu.\nText byl uložen s novým "
                                 "klíčem Doklady.Pozn = 1\nPůvodní klíč 40 nebyl nenalezen."));
    }
    Pozn()->SetAsInteger(41);
    {
        ScriptedResponder boxes{IDOK, IDOK};
        QString text;
        EXPECT_FALSE(m->GetMemo(Pozn(), text));
        // An empty text for a lost key clears the key.
        EXPECT_TRUE(m->SetMemo(Pozn(), QString()));
        EXPECT_TRUE(Pozn()->IsNull());
        EXPECT_EQ(
            boxes.texts(),
            QStringList(
                {QStringLiteral("Systémová chyba: čtení textu.\nKlíč Doklady.Pozn = 41 nebyl nenalezen."),
                 QStringLiteral("Systémová chyba: zápis textu.\nPůvodní klíč Doklady.Pozn = 41 nebyl "
                                "nenalezen.\nText byl vymazán.")}));
    }
    Pozn()->SetAsInteger(42);
    EXPECT_FALSE(m->MemoExists(Pozn(), true));
    EXPECT_TRUE(Pozn()->IsNull());
    doklady->Cancel();
}

TEST_F(DmLsysTest, AMissingGeneratorFailsWithoutKeyZero) {
    ASSERT_TRUE(m->taKlice->FindKey({QStringLiteral("LMEMO.DB")}));
    m->taKlice->Delete();
    doklady->First();
    doklady->Edit();
    Pozn()->Clear();
    ScriptedResponder boxes{IDOK};
    EXPECT_FALSE(m->SetMemo(Pozn(), QStringLiteral("text")));
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Systémová chyba KeyGenNext\nGenerátor pro LMEMO.DB nenalezen.")});
    EXPECT_TRUE(Pozn()->IsNull());
    EXPECT_EQ(MemoRows(), 0);
    EXPECT_FALSE(m->taMemo->Active());
    doklady->Cancel();

    ScriptedResponder more{IDOK};
    EXPECT_THROW(m->KeyGenNext(QStringLiteral("CNIC.DB")), EAbort);
}

TEST_F(DmLsysTest, MaintenanceRaisesGeneratorsBelowTheGreatestKey) {
    doklady->First();
    for (int i = 0; i < 3; ++i) {
        doklady->Edit();
        Pozn()->Clear();
        ASSERT_TRUE(m->SetMemo(Pozn(), QStringLiteral("text %1").arg(i)));
        doklady->Post();
        doklady->Next();
    }
    SetGenerator(QStringLiteral("LMEMO.DB"), 2); // below MAX(Klic) + 1 = 4
    m->taKlice->Append();
    m->taKlice->FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("CNIC.DB"));
    m->taKlice->FieldByName(QStringLiteral("DalsiHodnota"))->SetAsInteger(7);
    m->taKlice->Post();

    TestItem item;
    m->RunMaintenance(&item);
    EXPECT_EQ(item.begun, 1);
    EXPECT_EQ(item.ended, 1);
    EXPECT_EQ(item.total, 2);
    EXPECT_EQ(item.steps, 2);
    EXPECT_EQ(item.corrections, QStringList({QStringLiteral("Byl aktualizován generátor: CNIC.DB -1 -> -1"),
                                             QStringLiteral("Byl aktualizován generátor: LMEMO.DB 2 -> 4")}));
    EXPECT_TRUE(item.errors.isEmpty());
    EXPECT_FALSE(m->taKlice->Active());
    m->taKlice->Open();
    EXPECT_EQ(Generator(QStringLiteral("LMEMO.DB")), 4);

    // A right generator is left alone and not reported.
    TestItem again;
    m->RunMaintenance(&again);
    EXPECT_EQ(again.corrections, QStringList{QStringLiteral("Byl aktualizován generátor: CNIC.DB -1 -> -1")});
    int oldValue = 0, newValue = 0;
    EXPECT_FALSE(m->CheckKeyGen(nullptr, oldValue, newValue));
    EXPECT_EQ(std::pair(oldValue, newValue), std::pair(-1, -1));
}

TEST_F(DmLsysTest, AGeneratorRowLockedByAnotherStationIsWaitedForThenNamesTheHolder) {
    QDir().mkpath(Root(QStringLiteral("pri2")));
    const QString folder = data + QStringLiteral("/LDATA/S");
    auto lockRow = [&](int holdMs) {
        return std::make_unique<ChildProcess>([=, this](const ChildProcess::Link &link) {
            Session().Close();
            Session().SetNetUserName(QStringLiteral("petr"));
            Session().SetPrivateDir(Root(QStringLiteral("pri2")));
            TTable t;
            t.SetDatabaseName(folder);
            t.SetTableName(QStringLiteral("LKLICE.DB"));
            t.Open();
            if (!t.FindKey({QStringLiteral("LMEMO.DB")}))
                return 1;
            t.Edit();
            link.tell('e');
            if (holdMs > 0)
                QThread::msleep(holdMs);
            else
                link.await();
            t.Cancel();
            link.await();
            return 0;
        });
    };
    const int savedWait = Session().LockWaitMilliseconds();

    // Released while we wait: the key is handed out.
    Session().SetLockWaitMilliseconds(10000);
    auto brief = lockRow(300);
    ASSERT_EQ(brief->await(), 'e');
    EXPECT_EQ(m->KeyGenNext(QStringLiteral("LMEMO.DB")), 1);
    brief->tell('x');
    EXPECT_EQ(brief->wait(), 0);

    // Held past the engine's wait: the holder is named and nothing is handed out.
    Session().SetLockWaitMilliseconds(200);
    auto held = lockRow(0);
    ASSERT_EQ(held->await(), 'e');
    try {
        m->KeyGenNext(QStringLiteral("LMEMO.DB"));
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Záznam uzamčen uživatelem petr."));
    }
    EXPECT_EQ(m->taKlice->State(), dsBrowse);
    held->tell('x');
    held->tell('x');
    EXPECT_EQ(held->wait(), 0);
    Session().SetLockWaitMilliseconds(savedWait);
    EXPECT_EQ(Generator(QStringLiteral("LMEMO.DB")), 2);
}

TEST_F(DmLsysTest, AKeyBlockIsNeverSharedWithAnotherUserOrStation) {
    const QString name = QStringLiteral("LMEMO.DB");
    // In one process, single keys and blocks follow one another without a gap or an overlap.
    EXPECT_EQ(m->KeyGenNext(name), 1);
    EXPECT_EQ(m->KeyGenBlock(name, 5), 2);
    EXPECT_EQ(m->KeyGenNext(name), 7);
    EXPECT_EQ(Generator(name), 8);
    // A block of no keys is a fault of its caller; the generator stays.
    EXPECT_THROW(m->KeyGenBlock(name, 0), Exception);
    EXPECT_EQ(Generator(name), 8);

    // A second station takes single keys while this one takes blocks: every key once.
    QDir().mkpath(Root(QStringLiteral("pri2")));
    const QString keysFile = Root(QStringLiteral("keys2.txt"));
    const int savedWait = Session().LockWaitMilliseconds();
    Session().SetLockWaitMilliseconds(20000);
    auto other = std::make_unique<ChildProcess>([=, this](const ChildProcess::Link &link) {
        Session().Close();
        Session().SetNetUserName(QStringLiteral("petr"));
        Session().SetPrivateDir(Root(QStringLiteral("pri2")));
        QFile out(keysFile);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        link.tell('s');
        try {
            for (int i = 0; i < 60; ++i)
                out.write(QByteArray::number(m->KeyGenNext(name)) + '\n');
        } catch (const std::exception &e) {
            fprintf(stderr, "child: %s\n", qPrintable(MessageOf(e)));
            return 2;
        }
        return 0;
    });
    ASSERT_EQ(other->await(), 's');
    QList<int> keys;
    for (int i = 0; i < 12; ++i) {
        const int first = m->KeyGenBlock(name, 10);
        for (int k = first; k < first + 10; ++k)
            keys << k;
    }
    EXPECT_EQ(other->wait(), 0);
    Session().SetLockWaitMilliseconds(savedWait);
    QFile in(keysFile);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    for (const QByteArray &line : in.readAll().split('\n'))
        if (!line.isEmpty())
            keys << line.toInt();
    ASSERT_EQ(keys.size(), 180);
    std::sort(keys.begin(), keys.end());
    for (int i = 0; i < keys.size(); ++i)
        ASSERT_EQ(keys[i], 8 + i) << "a key handed out twice or skipped";
    EXPECT_EQ(Generator(name), 188);
}

class DmLsysMsgTest : public DmLsysTest {
protected:
    int Messages() { return int(m->taMsg->RecordCount()); }
    TCheckList Lines(std::initializer_list<const char *> texts, TField *field = nullptr) {
        TCheckList list;
        for (const char *text : texts)
            list.push_back({QString::fromUtf8(text), field});
        return list;
    }
    void Record(int cislo) { ASSERT_TRUE(doklady->FindKey({cislo})); }
};

TEST_F(DmLsysMsgTest, MessagesAreStoredWithTheirRecordAndNoneIsLostOnTheSameStamp) {
    Record(2);
    TCheckList errors = Lines({"E001 Chybí text", "E001 Chybí text"}, Pozn());
    TCheckList warnings = Lines({"W002 Datum v budoucnu"});
    TCheckList tips;
    // The same code for the same record twice within one millisecond: both stay.
    EXPECT_EQ(m->AddSysMsgLists(QStringLiteral("TfmDoklady"), nullptr, errors, warnings, tips, doklady.get()),
              3);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(Messages(), 3);

    m->taMsg->First();
    QList<TDateTime> stamps;
    int errorRows = 0;
    while (!m->taMsg->Eof()) {
        auto f = [&](const char *name) { return m->taMsg->FieldByName(QString::fromLatin1(name)); };
        EXPECT_EQ(f("FormClass")->AsString(), QStringLiteral("TfmDoklady"));
        EXPECT_TRUE(f("FormCaption")->IsNull());
        EXPECT_EQ(f("TableName")->AsString(), QStringLiteral("DOKL.DB"));
        EXPECT_TRUE(f("Valid")->AsBoolean());
        if (f("Kod")->AsString() == QStringLiteral("E001")) {
            ++errorRows;
            EXPECT_EQ(f("Typ")->AsInteger(), 0);
            EXPECT_EQ(f("Text")->AsString(), QStringLiteral("Chybí text"));
            EXPECT_EQ(f("FieldName")->AsString(), QStringLiteral("Pozn"));
            stamps << f("Zmeneno")->AsDateTime();
        } else {
            EXPECT_EQ(f("Typ")->AsInteger(), 1);
            EXPECT_TRUE(f("FieldName")->IsNull());
        }
        m->taMsg->Next();
    }
    EXPECT_EQ(errorRows, 2);
    ASSERT_EQ(stamps.size(), 2);
    EXPECT_NE(stamps[0], stamps[1]);

    // The record is found again after the table was closed and reopened.
    doklady->Close();
    doklady->Open();
    doklady->First();
    m->taMsg->First();
    EXPECT_TRUE(m->GotoSysMsgRecord(doklady.get()));
    EXPECT_EQ(doklady->FieldByName(QStringLiteral("Cislo"))->AsInteger(), 2);
    // A record that is gone marks its message invalid.
    doklady->Delete();
    m->taMsg->First();
    EXPECT_FALSE(m->GotoSysMsgRecord(doklady.get()));
    // (saving the mark re-stamps the row, which may move it in the key order)
    int invalid = 0;
    for (m->taMsg->First(); !m->taMsg->Eof(); m->taMsg->Next())
        invalid += m->taMsg->FieldByName(QStringLiteral("Valid"))->AsBoolean() ? 0 : 1;
    EXPECT_EQ(invalid, 1);
}

TEST_F(DmLsysMsgTest, DeletingByFilterAndByTheRecordBeingEdited) {
    for (int cislo : {1, 2}) {
        Record(cislo);
        TCheckList errors = Lines({"E001 Chyba"}, Pozn());
        TCheckList warnings = Lines({"W001 Varování"});
        TCheckList tips = Lines({"T001 Tip"});
        m->AddSysMsgLists(QStringLiteral("TfmDoklady"), nullptr, errors, warnings, tips, doklady.get());
    }
    TCheckList other = Lines({"E009 Jiné okno"});
    m->AddSysMsgList(0, QStringLiteral("TfmJine"), nullptr, nullptr, other);
    ASSERT_EQ(Messages(), 7);

    // Editing record 1 and replacing its messages keeps those of record 2.
    Record(1);
    doklady->Edit();
    TCheckList errors = Lines({"E002 Nová chyba"});
    TCheckList none1, none2;
    EXPECT_EQ(m->ReplaceSysMsgs(QStringLiteral("TfmDoklady"), nullptr, doklady.get(), nullptr, errors, none1,
                                none2),
              1);
    doklady->Cancel();
    EXPECT_EQ(Messages(), 5);

    // By kind: the warnings of the window's table go, the rest stays.
    m->DeleteSysMsgs(1, QStringLiteral("TfmDoklady"), doklady.get(), nullptr, false);
    EXPECT_EQ(Messages(), 4);
    // By field: only the lines about Pozn.
    m->DeleteSysMsgs(3, QString(), doklady.get(), Pozn(), false);
    EXPECT_EQ(Messages(), 3);
    // A window closing drops all of its messages; the other window's stay, and the filter of
    // taMsg is as it was.
    m->AddSysMsg(QStringLiteral("TfmDoklady"), doklady.get(), nullptr, false);
    EXPECT_EQ(Messages(), 1);
    EXPECT_TRUE(m->taMsg->Filter().isEmpty());
    EXPECT_TRUE(m->taMsg->Filtered());

    // A window class with a quote cannot change the filter's meaning.
    m->DeleteSysMsgs(3, QStringLiteral("x')or('1'='1"), nullptr, nullptr, false);
    EXPECT_EQ(Messages(), 1);

    // Without an open unit nothing is recorded or deleted.
    m->taMsg->Close();
    TCheckList more = Lines({"E003 Nic"});
    EXPECT_EQ(m->AddSysMsgList(0, QStringLiteral("TfmJine"), nullptr, nullptr, more), 0);
    m->DeleteSysMsgs(3, QString(), nullptr, nullptr, false);
    m->taMsg->Open();
    EXPECT_EQ(Messages(), 1);
}

TEST(DmLsysTexts, FieldDescriptions) {
    EXPECT_EQ(TdmLsys::FieldDescription(nullptr), QStringLiteral("Údaj je nil"));
    EXPECT_EQ(TdmLsys::FieldDescriptionWithValue(nullptr), QStringLiteral("Údaj je nil = Null"));
}

} // namespace
