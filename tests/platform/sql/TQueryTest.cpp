// TQuery as a dataset: typed fields, parameters, ExecSQL, Prepare, a master data source.

#include "SqlFixture.h"

#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TTable.h"
#include "platform/sql/TQuery.h"

using namespace sqltest;

namespace {

class Query : public SqlTest {
protected:
    void SetUp() override {
        SqlTest::SetUp();
        q.SetEngine(&engine);
        q.SetDatabaseName(dir.path());
    }
    QStringList values(TDataSet &ds, const QString &field) {
        QStringList out;
        ds.First();
        while (!ds.Eof()) {
            out << ds.FieldByName(field)->AsString();
            ds.Next();
        }
        return out;
    }
    TQuery q;
};

TEST_F(Query, OpenGivesAReadOnlyDatasetWithFieldsTypedLikeATables) {
    q.SQL().Add(QStringLiteral("SELECT DoklRada, MAX(KdyUcPripad), SUM(Celkem), COUNT(*), MAX(Stornovano),"));
    q.SQL().Add(QStringLiteral("CAST(MIN(Text) AS CHAR(3)) AS Zkr FROM CDENIK GROUP BY DoklRada"));
    q.Open();
    ASSERT_EQ(q.FieldCount(), 6);
    EXPECT_EQ(q.Fields()[0]->DataType(), ftString);
    EXPECT_EQ(q.Fields()[0]->Size(), 4);
    EXPECT_EQ(q.FieldByName(QStringLiteral("MAX OF KdyUcPripad"))->DataType(), ftDate);
    EXPECT_EQ(q.FieldByName(QStringLiteral("SUM OF Celkem"))->DataType(), ftFloat);
    EXPECT_EQ(q.FieldByName(QStringLiteral("COUNT OF *"))->DataType(), ftInteger);
    EXPECT_EQ(q.FieldByName(QStringLiteral("MAX OF Stornovano"))->DataType(), ftBoolean);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Zkr"))->Size(), 3);
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(values(q, QStringLiteral("DoklRada")), (QStringList{"BA", "ID", "PP"}));
    ASSERT_TRUE(q.Locate(QStringLiteral("DoklRada"), QStringLiteral("PP")));
    EXPECT_EQ(q.RecNo(), 3);
    EXPECT_EQ(q.FieldByName(QStringLiteral("MAX OF KdyUcPripad"))->AsVariant().toDate(), QDate(2002, 4, 10));
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("SUM OF Celkem"))->AsFloat(), 1150.5);
    EXPECT_EQ(q.FieldByName(QStringLiteral("COUNT OF *"))->AsInteger(), 3);
    EXPECT_THROW(q.Edit(), EDatabaseError);
    EXPECT_THROW(q.Insert(), EDatabaseError);
    q.Last();
    q.Prior();
    EXPECT_EQ(q.FieldByName(QStringLiteral("DoklRada"))->AsString(), QStringLiteral("ID"));
}

TEST_F(Query, ParametersByNameAndPositionAndTheirValuesSurviveATextChange) {
    q.SQL().SetText(
        QStringLiteral("SELECT Doklad FROM CDENIK WHERE KdyUcPripad BETWEEN :Od AND :Do AND Klic = ?\n"
                       "ORDER BY Doklad"));
    ASSERT_EQ(q.ParamCount(), 3);
    EXPECT_EQ(q.Params()[0].Name(), QStringLiteral("Od"));
    EXPECT_TRUE(q.Params()[2].Name().isEmpty());
    q.ParamByName(QStringLiteral("od")).SetAsDate(QDate(2002, 3, 1));
    q.ParamByName(QStringLiteral("Do")).SetAsDate(QDate(2002, 4, 30));
    q.Params()[2].SetAsInteger(1);
    q.Open();
    EXPECT_EQ(values(q, QStringLiteral("Doklad")), (QStringList{"BA0001", "PP0001", "PP0002"}));
    q.Close();
    q.SQL().SetText(QStringLiteral("SELECT COUNT(*) FROM CDENIK WHERE KdyUcPripad >= :Od"));
    ASSERT_EQ(q.ParamCount(), 1);
    EXPECT_EQ(q.ParamByName(QStringLiteral("Od")).AsDate(), QDate(2002, 3, 1));
    q.Open();
    EXPECT_EQ(q.Fields()[0]->AsInteger(), 4);
    EXPECT_THROW(q.ParamByName(QStringLiteral("Do")), EDatabaseError);
    // A reference :ALIAS:FILE is not a parameter.
    q.Close();
    q.SQL().SetText(QStringLiteral("SELECT * FROM :VarnelLS:LADRESY.DB WHERE Firma = :Firma"));
    ASSERT_EQ(q.ParamCount(), 1);
    EXPECT_EQ(q.Params()[0].Name(), QStringLiteral("Firma"));
}

TEST_F(Query, ExecSqlTellsRowsAffectedAndPrepareChecksOnce) {
    q.SQL().SetText(QStringLiteral("UPDATE CDENIK SET Druh = :Druh WHERE DoklRada = :Rada"));
    q.Prepare();
    EXPECT_TRUE(q.Prepared());
    q.ParamByName(QStringLiteral("Druh")).SetAsString(QStringLiteral("XX"));
    q.ParamByName(QStringLiteral("Rada")).SetAsString(QStringLiteral("PP"));
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 3);
    q.ParamByName(QStringLiteral("Rada")).SetAsString(QStringLiteral("NIC"));
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 0);
    EXPECT_EQ(query("SELECT COUNT(*) FROM CDENIK WHERE Druh = 'XX'"), QStringList{"3"});

    q.SQL().SetText(QStringLiteral("SELECT Nic FROM CDENIK"));
    EXPECT_FALSE(q.Prepared());
    EXPECT_THROW(q.Prepare(), EDatabaseError);
    q.SQL().SetText(QStringLiteral("DELETE FROM CDENIK WHERE Klic = 2"));
    EXPECT_THROW(q.Open(), EDatabaseError); // no rows to show
    EXPECT_FALSE(q.Active());
}

TEST_F(Query, DetailQueryFollowsItsMasterThroughUnboundParameters) {
    TTable master;
    master.SetDatabaseName(dir.path());
    master.SetTableName(QStringLiteral("LADRESY"));
    TDataSource ds;
    ds.SetDataSet(&master);
    master.Open();
    q.SQL().SetText(
        QStringLiteral("SELECT Doklad FROM CDENIK tP WHERE (Firma=:Firma) AND (tP.Stornovano=FALSE) "
                       "ORDER BY Doklad"));
    q.SetDataSource(&ds);
    q.Open();
    EXPECT_EQ(values(q, QStringLiteral("Doklad")), (QStringList{"PP0001", "PP0001"}));
    master.Next();
    EXPECT_EQ(values(q, QStringLiteral("Doklad")), QStringList{"PP0002"});
    master.Next();
    EXPECT_EQ(q.RecordCount(), 0);
    // A bound parameter is the caller's.
    q.ParamByName(QStringLiteral("Firma")).SetAsString(QStringLiteral("F1"));
    q.Close();
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
}

TEST_F(Query, QuerySeesWhatATablePosted) {
    TTable t;
    t.SetDatabaseName(dir.path());
    t.SetTableName(QStringLiteral("LADRESY"));
    t.Open();
    t.Append();
    t.FieldByName(QStringLiteral("Firma"))->SetAsString(QStringLiteral("F5"));
    t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("Pátá"));
    t.Post();
    q.SQL().SetText(QStringLiteral("SELECT Nazev FROM LADRESY WHERE Firma = 'F5'"));
    q.Open();
    EXPECT_EQ(q.Fields()[0]->AsString(), QStringLiteral("Pátá"));
    q.Close();
    // And the table sees what SQL wrote.
    q.SQL().SetText(QStringLiteral("UPDATE LADRESY SET Nazev = 'Změněná' WHERE Firma = 'F5'"));
    q.ExecSQL();
    t.Refresh();
    ASSERT_TRUE(t.Locate(QStringLiteral("Firma"), QStringLiteral("F5")));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Nazev"))->AsString(), QStringLiteral("Změněná"));
}

} // namespace
