// The shared helpers of the agendas on real tables: the refusal while a list is being edited,
// the confirmation word, posting with a message, and the copying of rows (field map, Null
// values, replaced rows, a failing row that leaves the target as it was, another folder).

#include "system/AgendaHelpers.h"

#include "SystemAppFixture.h"
#include "lib/FTable.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TSession.h"
#include "tests/support/TestTables.h"

#include <QtCore/QDir>
#include <gtest/gtest.h>

namespace {

class AgendaHelpersTest : public SystemAppTest {
protected:
    void SetUp() override {
        SystemAppTest::SetUp();
        folder = Root(QStringLiteral("data"));
        QDir().mkpath(folder);
        // The target: a register keyed on Kod.
        MakeTestTable(
            folder + QStringLiteral("/CIL.DB"),
            {{"Kod", ftString, 10}, {"Nazev", ftString, 30}, {"Castka", ftFloat, 0}, {"Pozn", ftString, 20}},
            QStringLiteral("Kod"));
        // The source: other names, one field the target lacks.
        MakeTestTable(
            folder + QStringLiteral("/ZDROJ.DB"),
            {{"Cislo", ftString, 10}, {"Jmeno", ftString, 30}, {"Suma", ftFloat, 0}, {"Navic", ftString, 5}},
            QStringLiteral("Cislo"));
        target = MakeTable(QStringLiteral("CIL.DB"));
        source = MakeTable(QStringLiteral("ZDROJ.DB"));
        Fill(*target, {{"OLD1", "stará 1", 1.0, "x"}, {"OLD2", "stará 2", 2.0, "y"}});
        Fill(*source,
             {{"A", "Alfa", 10.0, "n1"}, {"B", QVariant(), 20.0, "n2"}, {"C", "Cé", QVariant(), "n1"}});
    }
    std::unique_ptr<TFTable> MakeTable(const QString &name, const QString &dir = QString()) {
        auto t = std::make_unique<TFTable>();
        t->SetDatabaseName(dir.isEmpty() ? folder : dir);
        t->SetTableName(name);
        t->SetDisplayLabel(name.section(u'.', 0, 0).toLower());
        t->SetConfirmUsrPost(false);
        t->SetConfirmUsrDelete(false);
        return t;
    }
    static void Fill(TTable &t, std::initializer_list<QVariantList> rows) {
        const bool wasActive = t.Active();
        t.Open();
        for (const QVariantList &row : rows) {
            t.Append();
            for (int i = 0; i < row.size(); ++i)
                t.Fields().Fields(i)->SetValue(row[i]);
            t.Post();
        }
        if (!wasActive)
            t.Close();
    }
    // Every row of the table as "Kod|Nazev|Castka|Pozn", Null as "-".
    static QStringList Rows(TTable &t) {
        const bool wasActive = t.Active();
        t.Open();
        t.Refresh();
        QStringList out;
        for (t.First(); !t.Eof(); t.Next()) {
            QStringList values;
            for (TField *f : t.Fields())
                values << (f->IsNull() ? QStringLiteral("-") : f->AsString());
            out << values.join(u'|');
        }
        if (!wasActive)
            t.Close();
        return out;
    }

    QString folder;
    std::unique_ptr<TFTable> target, source;
};

TEST_F(AgendaHelpersTest, ConfirmationsTravelAsOneWord) {
    struct Case {
        bool post, del;
        quint16 word;
    };
    for (const Case &c :
         {Case{true, true, 257}, Case{true, false, 256}, Case{false, true, 1}, Case{false, false, 0}}) {
        target->SetConfirmUsrPost(c.post);
        target->SetConfirmUsrDelete(c.del);
        EXPECT_EQ(SuspendConfirmations(target.get()), c.word);
        EXPECT_FALSE(target->ConfirmUsrPost());
        EXPECT_FALSE(target->ConfirmUsrDelete());
        RestoreConfirmations(target.get(), c.word);
        EXPECT_EQ(target->ConfirmUsrPost(), c.post) << c.word;
        EXPECT_EQ(target->ConfirmUsrDelete(), c.del) << c.word;
    }
}

TEST_F(AgendaHelpersTest, PostNoConfirmAsksNothingAndGivesTheQuestionBack) {
    target->Open();
    target->SetConfirmUsrPost(true);
    target->First();
    target->Edit();
    target->FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("bez otázky"));
    PostNoConfirm(target.get()); // an unexpected question would fail the test
    EXPECT_TRUE(target->ConfirmUsrPost());
    // A failed post still gives the question back.
    target->Append();
    target->FieldByName(QStringLiteral("Kod"))->SetAsString(QStringLiteral("OLD2"));
    EXPECT_ANY_THROW(PostNoConfirm(target.get()));
    EXPECT_TRUE(target->ConfirmUsrPost());
    target->Cancel();
}

TEST_F(AgendaHelpersTest, RefusalNamesTheListsBeingEditedAndIsSilentInBrowse) {
    target->Open();
    source->Open();
    EXPECT_FALSE(RefuseIfTableInEdit(target.get()));
    EXPECT_TRUE(m_boxes.shown().empty());

    QString list;
    EXPECT_FALSE(AddTableInEdit(target.get(), list));
    target->Edit();
    source->Insert();
    EXPECT_TRUE(AddTableInEdit(target.get(), list));
    EXPECT_TRUE(AddTableInEdit(source.get(), list));
    EXPECT_EQ(list, QStringLiteral("CIL.DB, ZDROJ.DB")) << "without a dictionary label, the table name";

    m_boxes.push(IDOK);
    EXPECT_TRUE(RefuseIfTableInEdit(target.get()));
    ASSERT_EQ(m_boxes.shown().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith(QStringLiteral(
        "Požadovanou operaci nelze provést, protože potřebné seznamy nebo agendy [CIL.DB] obsahují")));
    target->Cancel();
    source->Cancel();
}

TEST_F(AgendaHelpersTest, PostWithMessageHoldsValidationBackAndReportsErrors) {
    target->Open();
    EXPECT_TRUE(PostWithMessage(target.get())) << "browse state: nothing to post";

    // The record's own BeforePost writes a field whose validation would refuse the value.
    int validations = 0;
    TField *nazev = target->FieldByName(QStringLiteral("Nazev"));
    target->First();
    target->Edit();
    nazev->OnValidate = [&](TField *) {
        ++validations;
        throw EDatabaseError(QStringLiteral("validace"));
    };
    target->BeforePost = [&](TDataSet *) { nazev->SetAsString(QStringLiteral("z BeforePost")); };
    EXPECT_TRUE(PostWithMessage(target.get()));
    EXPECT_EQ(validations, 0);
    EXPECT_EQ(nazev->AsString(), QStringLiteral("z BeforePost"));
    EXPECT_TRUE(bool(nazev->OnValidate)) << "the handler is given back";
    target->BeforePost = {};

    // A key violation: the box, false, the record still in insert.
    target->Append();
    target->FieldByName(QStringLiteral("Kod"))->SetAsString(QStringLiteral("OLD2"));
    m_boxes.push(IDOK);
    EXPECT_FALSE(PostWithMessage(target.get()));
    ASSERT_EQ(m_boxes.shown().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith(QStringLiteral("Nastala chyba: \n")));
    EXPECT_EQ(target->State(), dsInsert);
    EXPECT_TRUE(bool(nazev->OnValidate));

    // A silent abort: false without a box.
    target->BeforePost = [](TDataSet *) { throw EAbort(); };
    EXPECT_FALSE(PostWithMessage(target.get()));
    EXPECT_EQ(m_boxes.shown().size(), 1u);
    target->BeforePost = {};
    target->Cancel();
}

TEST_F(AgendaHelpersTest, CopyTableRowsReplacesTheRowsByTheMapAndSkipsUnknownPairs) {
    QList<QList<int>> calls;
    const bool ok = CopyTableRows(source.get(), target.get(),
                                  {QStringLiteral("Kod=Cislo"), QStringLiteral("Nazev=Jmeno"),
                                   QStringLiteral("Castka=Neni"), QStringLiteral("Chybi=Suma"),
                                   QStringLiteral("Pozn=Navic")},
                                  [&](int position, int count, const QString &name) {
                                      calls.append({position, count});
                                      EXPECT_EQ(name, QStringLiteral("ZDROJ.DB"));
                                  });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(m_boxes.shown().empty());
    // Castka has no source (Neni does not exist): the target's null fill gives 0; a Null source
    // value (Jmeno of B) leaves the target field as it is (an empty text, stored as Null).
    EXPECT_EQ(Rows(*target), (QStringList{"A|Alfa|0|n1", "B|-|0|n2", "C|Cé|0|n1"}));
    EXPECT_EQ(calls, (QList<QList<int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 3}}));
    EXPECT_TRUE(target->Active());
    EXPECT_FALSE(target->Database()->InTransaction());
}

TEST_F(AgendaHelpersTest, AFailingRowLeavesTheTargetAsItWas) {
    const QStringList before = Rows(*target);
    // Pozn <- Navic as the key: the third row repeats "n1", a key violation.
    m_boxes.push(IDOK);
    EXPECT_FALSE(CopyTableRows(source.get(), target.get(),
                               {QStringLiteral("Kod=Navic"), QStringLiteral("Nazev=Jmeno")}));
    ASSERT_EQ(m_boxes.shown().size(), 1u);
    const QString text = m_boxes.texts()[0];
    EXPECT_TRUE(text.startsWith(QStringLiteral("Chyba při převodu dat z tabulky '"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ZDROJ.DB'\n"))) << text.toStdString();
    EXPECT_EQ(target->State(), dsBrowse);
    EXPECT_FALSE(target->Database()->InTransaction());
    EXPECT_EQ(Rows(*target), before);
    // Another reader of the file sees the old rows too.
    TTable reader;
    reader.SetDatabaseName(folder);
    reader.SetTableName(QStringLiteral("CIL.DB"));
    EXPECT_EQ(Rows(reader), before);
}

TEST_F(AgendaHelpersTest, ATableNamedByItsPathIsCopiedInTheTransactionOfItsFolder) {
    // No database name: the table has no database object of its own.
    auto byPath = MakeTable(folder + QStringLiteral("/CIL.DB"), QStringLiteral(""));
    byPath->SetDatabaseName(QString());
    byPath->Open();
    ASSERT_EQ(byPath->Database(), nullptr);
    const QStringList before = Rows(*byPath);

    // A failing row (the third repeats the key "n1"): the old rows stay, the box names the source.
    m_boxes.push(IDOK);
    EXPECT_FALSE(CopyTableRows(source.get(), byPath.get(),
                               {QStringLiteral("Kod=Navic"), QStringLiteral("Nazev=Jmeno")}));
    ASSERT_EQ(m_boxes.shown().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].contains(QStringLiteral("ZDROJ.DB'\n"))) << m_boxes.texts()[0].toStdString();
    EXPECT_EQ(byPath->State(), dsBrowse);
    EXPECT_EQ(Rows(*byPath), before);
    TTable reader;
    reader.SetDatabaseName(folder);
    reader.SetTableName(QStringLiteral("CIL.DB"));
    EXPECT_EQ(Rows(reader), before);

    EXPECT_TRUE(CopyTableRows(source.get(), byPath.get(),
                              {QStringLiteral("Kod=Cislo"), QStringLiteral("Pozn=Navic")}));
    EXPECT_EQ(m_boxes.shown().size(), 1u);
    EXPECT_EQ(Rows(*byPath), (QStringList{"A|-|0|n1", "B|-|0|n2", "C|-|0|n1"}));
    // The copy ran in the transaction of the folder's database (the source's here), now ended.
    ASSERT_TRUE(Session().FindDatabase(folder));
    EXPECT_FALSE(Session().FindDatabase(folder)->InTransaction());
}

TEST_F(AgendaHelpersTest, CopyTableDataTakesTheSameNamedTableOfAnotherFolder) {
    const QString old = Root(QStringLiteral("old/CDATA"));
    QDir().mkpath(old);
    MakeTestTable(
        old + QStringLiteral("/CIL.DB"),
        {{"Kod", ftString, 10}, {"Nazev", ftString, 30}, {"Stara", ftFloat, 0}, {"Pozn", ftString, 20}},
        QStringLiteral("Kod"));
    TTable oldTable;
    oldTable.SetDatabaseName(old);
    oldTable.SetTableName(QStringLiteral("CIL.DB"));
    Fill(oldTable, {{"K1", "první", 5.5, "p"}, {"K2", "druhý", 6.5, QVariant()}});

    // Castka from Stara by the map; the other fields by their names; Pozn's map line names a
    // field the old table lacks, so Pozn is copied by its name.
    ASSERT_FALSE(target->Active());
    EXPECT_TRUE(CopyTableData(Root(QStringLiteral("old")), QStringLiteral("CDATA"), target.get(), {},
                              {QStringLiteral("Castka=Stara"), QStringLiteral("Pozn=Zadna")}));
    EXPECT_FALSE(target->Active()) << "left closed as it was";
    EXPECT_EQ(Rows(*target), (QStringList{"K1|první|5,5|p", "K2|druhý|6,5|-"}));

    // A missing source table: the box naming its path, the target untouched and still closed.
    m_boxes.push(IDOK);
    EXPECT_FALSE(CopyTableData(Root(QStringLiteral("old")), QStringLiteral("CDATA"), target.get(), {}, {},
                               QStringLiteral("NENI.DB")));
    ASSERT_EQ(m_boxes.shown().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].contains(QStringLiteral("NENI.DB'"))) << m_boxes.texts()[0].toStdString();
    EXPECT_FALSE(target->Active());
    EXPECT_EQ(Rows(*target).size(), 2);
}

} // namespace
