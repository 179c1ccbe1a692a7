/*
 * Tests texts that name a record by its primary key: each value is written in a fixed form and
 * closed with ";", and the text leads back to the record. Saved positions and lists of marked rows
 * are built on the same texts, so the escaping and number forms checked first carry the later
 * tests. A recurring rule is that a lookup may move the cursor to the record found, but has to
 * leave index order, filter, master link and table state as they were. The last tests cover facts
 * about indexes and filters, and the texts of single field values.
 */
#include "TableFixture.h"

#include "lib/FTable.h"
#include "lib/FieldTexts.h"
#include "lib/IniFiles.h"
#include "lib/MarkedRows.h"
#include "lib/RecordKeys.h"
#include "platform/db/TDataSource.h"

#include <QtCore/QFile>

namespace {

class KeysTest : public TableFixture {
protected:
    // One table with a key over every kind of value the key texts carry.
    TTable *MixedKeyTable() {
        // The key spans the first six fields. Pozn stays outside it and does not appear in the key
        // texts.
        create("MIX",
               {{"Datum", ftDate},
                {"Cas", ftTime},
                {"Okamzik", ftDateTime},
                {"Castka", ftFloat},
                {"Cislo", ftInteger},
                {"Kod", ftString, 12},
                {"Pozn", ftString, 20}},
               "Datum;Cas;Okamzik;Castka;Cislo;Kod");
        TTable *t = Table("MIX");
        const QDate d(2002, 3, 5);
        // The first two records share date and time, so Okamzik decides their order: midnight
        // sorts before 14:30. The other values are awkward on purpose: a code with both the
        // separator and the escape character, a Null code, and a float that needs an exponent.
        fill(*t,
             {
                 {d, QTime(9, 5, 3), QDateTime(d, QTime(14, 30, 0), Qt::UTC), 12.5, 7, "a;b\\c", "první"},
                 {d, QTime(9, 5, 3), QDateTime(d, QTime(0, 0), Qt::UTC), -0.125, 7, QVariant(), "bez kódu"},
                 {QDate(2002, 5, 3), QTime(0, 0), QDateTime(d, QTime(0, 0, 1), Qt::UTC), 1e20, -3, "x",
                  "třetí"},
             });
        return t;
    }
};

TEST_F(KeysTest, KeyTextsHaveOneFixedFormAndLeadBackToTheirRecord) {
    TTable *t = MixedKeyTable();
    QStringList keys;
    for (t->First(); !t->Eof(); t->Next())
        keys << GetPrimaryKeyStr(t);
    // In primary-key order: dates month first with ".", times with seconds, floats with a point,
    // midnight without a time, ";" and "\" escaped, Null empty.
    EXPECT_EQ(keys, QStringList({"03.05.2002;09:05:03;03.05.2002;-0.125;7;;",
                                 "03.05.2002;09:05:03;03.05.2002 14:30:00;12.5;7;a\\;b\\\\c;",
                                 "05.03.2002;00:00:00;03.05.2002 00:00:01;1E20;-3;x;"}));
    for (const QString &key : keys) {
        // Moves away from the record first, so that for the earlier keys a lookup that does
        // nothing cannot pass.
        t->Last();
        ASSERT_TRUE(LocatePrimaryKeyStr(t, key)) << key.toStdString();
        EXPECT_EQ(GetPrimaryKeyStr(t), key);
    }
}

TEST_F(KeysTest, KeyTextsThatCannotNameARecordLeaveTheTableAlone) {
    TTable *t = MixedKeyTable();
    t->Last();
    // The cursor stands on the last record, so a failed search that stopped elsewhere changes the
    // bookmark.
    const TBookmark before = t->GetBookmark();
    const char *bad[] = {
        "03.05.2002;09:05:03;03.05.2002;12.5;7;",            // one value short
        "03.05.2002;09:05:03;03.05.2002;12.5;7;x;y;",        // one value too many
        "03.05.2002;09:05:03;03.05.2002;12.5;7;x",           // the last value not ended
        "03.05.2002;09:05:03;03.05.2002;12,5;7;a\\;b\\\\c;", // a decimal comma is not the key form
        "13.05.2002;09:05:03;03.05.2002;12.5;7;x;",          // no 13th month
        "03.05.2002;09:05:03;03.05.2002;12.5;sedm;x;",       // text in an integer
        "03.05.2002;09:05:03;03.05.2002;12.5;8;a\\;b\\\\c;", // a key nobody has
        "",
    };
    for (const char *key : bad) {
        EXPECT_FALSE(LocatePrimaryKeyStr(t, QString::fromUtf8(key))) << key;
        // A failed search must also undo its preparations: a table left in another state, or with
        // its controls disabled, would hold up the screens bound to it.
        EXPECT_EQ(t->State(), dsBrowse) << key;
        EXPECT_EQ(t->GetBookmark(), before) << key;
        EXPECT_EQ(t->DisableCount(), 0) << key;
    }
}

TEST_F(KeysTest, UnescapingDropsUnknownEscapes) {
    create("KODY", {{"Kod", ftString, 10}}, "Kod");
    TTable *t = Table("KODY");
    // The two codes differ only in the backslash, so wrong unescaping finds the other record
    // instead of none.
    fill(*t, {{"ab"}, {"a\\b"}});
    t->First();
    // "\x" stands for nothing, a trailing lone backslash is dropped.
    EXPECT_TRUE(LocatePrimaryKeyStr(t, "a\\xb;\\"));
    EXPECT_EQ(t->FieldByName("Kod")->AsString(), "ab");
    // A doubled backslash stands for one, so a\\b; names the record a\b.
    EXPECT_TRUE(LocatePrimaryKeyStr(t, "a\\\\b;"));
    EXPECT_EQ(t->FieldByName("Kod")->AsString(), "a\\b");
}

TEST_F(KeysTest, LocatingKeepsTheOrderInForce) {
    create("ADR", {{"Cislo", ftInteger}, {"Nazev", ftString, 20}}, "Cislo",
           {{"ByName", "Nazev", ixCaseInsensitive}});
    TTable *t = Table("ADR");
    // The order by name is 2, 3, 1, so it cannot be confused with the order by number.
    fill(*t, {{1, "Cyril"}, {2, "Adam"}, {3, "Bořek"}});
    const QString key = "3;";

    t->SetIndexName("ByName");
    // The key is made of Cislo while the table is ordered by Nazev. The search has to work
    // regardless and keep the cursor on the record found.
    ASSERT_TRUE(LocatePrimaryKeyStr(t, key));
    EXPECT_EQ(t->IndexName(), "ByName");
    EXPECT_EQ(t->FieldByName("Nazev")->AsString(), "Bořek");
    // Walking the table proves that the order is really in force and not merely that the property
    // has its old value.
    EXPECT_EQ(column(*t, "Nazev"), QStringList({"Adam", "Bořek", "Cyril"}));

    // An order can be given by index name or by field names. The same one of the two must be in
    // force afterwards, with the other empty.
    t->SetIndexFieldNames("Nazev");
    ASSERT_TRUE(LocatePrimaryKeyStr(t, "1;"));
    EXPECT_EQ(t->IndexFieldNames(), "Nazev");
    EXPECT_EQ(t->IndexName(), "");
    EXPECT_EQ(t->FieldByName("Nazev")->AsString(), "Cyril");
}

TEST_F(KeysTest, TableWithoutPrimaryIndexHasNoKeyText) {
    create("LOG", {{"Text", ftString, 20}}, "");
    TTable *t = Table("LOG");
    fill(*t, {{"a"}});
    EXPECT_FALSE(GetPrimaryIndexDef(t).has_value());
    EXPECT_EQ(GetPrimaryKeyStr(t), "");
    EXPECT_FALSE(LocatePrimaryKeyStr(t, "a;"));

    TExIniFile ini(Path("pozice.ini"));
    // Saving without a primary key must not produce a position that a later restore takes for a
    // real one.
    SaveRecordPosition(t, ini, "Pos");
    EXPECT_FALSE(RestoreRecordPosition(t, ini, "Pos"));
}

TEST_F(KeysTest, RecordPositionIsFoundAgainAfterReopening) {
    create("LADRESY.DB", {{"Kod", ftString, 10}, {"Nazev", ftString, 20}}, "Kod");
    {
        TTable *t = Table("LADRESY.DB");
        // Two of the codes contain the separator or the escape character, so the saved text has to
        // pass through the INI file with its escapes intact.
        fill(*t, {{"A;1", "první"}, {"B\\2", "druhý"}, {"C", "třetí"}});
        ASSERT_TRUE(t->Locate("Nazev", "druhý"));
        TExIniFile ini(Path("uziv.ini"));
        ini.WriteString("PosLADRESY", "Jiny", "smazat"); // the section is written anew
        SaveRecordPosition(t, ini, "Pos");
        // Writes at once, so the bytes can be checked below without relying on when the handle
        // writes.
        ini.UpdateFile();
        t->Close();
    }
    QFile written(Path("uziv.ini"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The section is the prefix plus the table name without its extension. The code B\2 has its
    // backslash doubled and is closed with ";". The entry Jiny is gone.
    EXPECT_EQ(written.readAll(), QByteArray("[PosLADRESY]\r\nPK=B\\\\2;\r\n"));

    TTable *again = Table("LADRESY.DB");
    TExIniFile ini(Path("uziv.ini"));
    // The table was opened anew and stands elsewhere; only the saved text can lead it back to the
    // second record.
    EXPECT_TRUE(RestoreRecordPosition(again, ini, "Pos"));
    EXPECT_EQ(again->FieldByName("Nazev")->AsString(), "druhý");
    EXPECT_FALSE(RestoreRecordPosition(again, ini, "Jina")); // no such section
}

TEST_F(KeysTest, MarksTravelAsKeysPastFilterAndMasterLink) {
    create("HLAV", {{"Id", ftInteger}}, "Id");
    create("POL", {{"Doklad", ftInteger}, {"Rad", ftInteger}, {"Text", ftString, 10}}, "Doklad;Rad");
    TTable *master = Table("HLAV");
    fill(*master, {{1}, {2}});
    fill(*Table("POL"), {{1, 1, "a"}, {1, 2, "b"}, {2, 1, "c"}, {2, 2, "d"}});
    TFTable detail;
    detail.SetDatabaseName(folder());
    detail.SetTableName("POL");
    detail.Open();
    // Marks taken over the whole table, before the view narrows.
    for (detail.First(); !detail.Eof(); detail.Next())
        if (detail.FieldByName("Text")->AsString() != "b")
            detail.MarkedRows()->SetCurrentMarked(true);

    // The marks are now on a, c and d.
    TDataSource ds;
    ds.SetDataSet(master);
    master->First();
    // Id is linked to Doklad, the first field of the detail's index. With the master on 1 only
    // rows a and b remain, and the filter then hides a.
    detail.SetMasterFields("Id");
    detail.SetMasterSource(&ds);
    detail.SetFilter("Text<>'a'");
    detail.SetFiltered(true);
    detail.First(); // 1/2 "b": the only record shown
    const TBookmark current = detail.GetBookmark();
    // Run after each call that has to look past the view: the position, the link, the filter, the
    // visible rows and the count of disabled controls must be unchanged.
    const auto expectViewUnchanged = [&] {
        EXPECT_EQ(detail.GetBookmark(), current);
        EXPECT_EQ(detail.MasterSource(), &ds);
        EXPECT_TRUE(detail.Filtered());
        EXPECT_EQ(column(detail, "Text"), QStringList({"b"}));
        EXPECT_EQ(detail.DisableCount(), 0);
    };

    QStringList keys;
    ASSERT_TRUE(GetMarkedRowsKeys(&detail, keys));
    // None of the three marked records is visible: 1/1 is filtered out, and the other two belong
    // to master 2. Reading their keys means getting round both restrictions for a while.
    EXPECT_EQ(keys, QStringList({"1;1;", "2;1;", "2;2;"}));
    expectViewUnchanged();

    // After a re-ordering the same records are marked again by their keys.
    detail.MarkedRows()->Clear();
    // The result counts the keys that were found, so "2;2;" counts twice and "9;9;" not at all,
    // which makes 3. A record can be marked only once, hence the count of 2 below.
    EXPECT_EQ(SetMarkedRowsKeys(&detail, {"2;2;", "9;9;", "1;1;", "2;2;"}), 3);
    EXPECT_EQ(detail.MarkedRows()->Count(), 2);
    ASSERT_TRUE(GetMarkedRowsKeys(&detail, keys));
    // The keys come back in key order, not in the order in which they were marked.
    EXPECT_EQ(keys, QStringList({"1;1;", "2;2;"}));
    expectViewUnchanged();

    // A mark whose record another user deleted spoils the list, and the marks go with it.
    TTable *other = Table("POL");
    fill(*other, {{3, 1, "e"}});
    // No master record has the number 3, so the new row can be reached and marked only while the
    // link is off. Link and filter are put back before the key list is read.
    detail.SetMasterSource(nullptr);
    detail.SetFiltered(false);
    ASSERT_TRUE(detail.Locate("Text", "e"));
    detail.MarkedRows()->SetCurrentMarked(true);
    detail.SetFiltered(true);
    detail.SetMasterSource(&ds);
    ASSERT_TRUE(other->Locate("Text", "e"));
    other->Delete();
    // Deleting through another table object does not touch the marks here, so the lost record
    // still counts until the keys are asked for.
    EXPECT_EQ(detail.MarkedRows()->Count(), 3);
    // One lost record fails the whole list: the caller gets no partial result that could pass for
    // a complete one.
    EXPECT_FALSE(GetMarkedRowsKeys(&detail, keys));
    EXPECT_TRUE(keys.isEmpty());
    EXPECT_EQ(detail.MarkedRows()->Count(), 0);
}

TEST_F(KeysTest, IndexFactsOfATable) {
    // Besides the primary key A;B only ByD is unique; ByC and ByCD give the counterexamples below.
    create("IDX", {{"A", ftInteger}, {"B", ftString, 5}, {"C", ftString, 10}, {"D", ftInteger}}, "A;B",
           {{"ByC", "C", ixCaseInsensitive}, {"ByD", "D", ixUnique}, {"ByCD", "C;D"}});
    TTable *t = Table("IDX");
    std::vector<TField *> fields;
    GetPrimaryKeyFields(t, fields);
    EXPECT_EQ(FieldNamesToText(fields, ";"), "A;B");
    GetUniqueIndexFields(t, fields);
    // The vector still held A and B from the call before; a call that appended would give
    // A,B,A,B,D. C is missing because neither of its indexes is unique.
    EXPECT_EQ(FieldNamesToText(fields, ","), "A,B,D");

    // With no order chosen, the primary key's fields count as the current index.
    EXPECT_EQ(CurrentIndexFields(t), "A;B");
    t->SetIndexName("ByCD");
    EXPECT_EQ(CurrentIndexFields(t), "C;D");
    t->SetIndexFieldNames("D");
    EXPECT_EQ(CurrentIndexFields(t), "D");

    // The field name is matched in any letter case; the last argument asks for a unique index.
    EXPECT_TRUE(HasIndexOnField(t, "c", false));
    EXPECT_FALSE(HasIndexOnField(t, "C", true));
    EXPECT_TRUE(HasIndexOnField(t, "D", true));
    EXPECT_FALSE(HasIndexOnField(t, "A", true)); // the first field of a longer index does not count

    EXPECT_FALSE(DataSetHasFilter(t));
    t->SetFilter("A=1"); // not even switched on
    EXPECT_TRUE(DataSetHasFilter(t));
    t->SetFilter("");
    // A filter function alone counts as a filter too, although the filter text is empty and
    // filtering was not switched on.
    t->SetOnFilterRecord([](TDataSet *, bool &accept) { accept = true; });
    EXPECT_TRUE(DataSetHasFilter(t));
}

TEST_F(KeysTest, MasterLinkFieldsAreTheLeadingIndexFields) {
    create("HLAV", {{"Rada", ftString, 5}, {"Cislo", ftInteger}}, "Rada;Cislo");
    create("POL", {{"Rada", ftString, 5}, {"Cislo", ftInteger}, {"Rad", ftInteger}}, "Rada;Cislo;Rad");
    TTable *master = Table("HLAV");
    TTable *detail = Table("POL");
    std::vector<TField *> fields;
    // Without a master there is no link, and the list stays empty.
    GetMasterLinkFields(detail, fields);
    EXPECT_TRUE(fields.empty());

    TDataSource ds;
    ds.SetDataSet(master);
    detail->SetMasterFields("Rada;Cislo");
    detail->SetMasterSource(&ds);
    GetMasterLinkFields(detail, fields);
    // Two master fields take the first two fields of the detail's index; the third, Rad, only
    // orders the rows within one master record.
    EXPECT_EQ(FieldNamesToText(fields, ";"), "Rada;Cislo");
}

TEST_F(KeysTest, FieldValueTextsOfEveryKind) {
    create("TYPY", {{"Id", ftInteger}, {"L", ftBoolean}, {"M", ftCurrency}, {"T", ftString, 10}}, "Id");
    TTable *t = Table("TYPY");
    // The second record gives only Id and L, so M and T stay Null for the checks on empty texts.
    fill(*t, {{1, true, 1234.5, "x"}, {2, false}});
    t->First();
    // The texts do not follow any locale: a truth value is 1 or 0, an amount has a decimal point,
    // and Null is an empty text.
    EXPECT_EQ(FieldValueText(t->FieldByName("L")), "1");
    EXPECT_EQ(FieldValueText(t->FieldByName("M")), "1234.5");
    t->Next();
    EXPECT_EQ(FieldValueText(t->FieldByName("L")), "0");
    EXPECT_EQ(FieldValueText(t->FieldByName("M")), "");

    t->Edit();
    SetFieldValueText(t->FieldByName("L"), "1");
    SetFieldValueText(t->FieldByName("M"), "0.5");
    SetFieldValueText(t->FieldByName("T"), "");
    EXPECT_TRUE(t->FieldByName("L")->AsBoolean());
    EXPECT_EQ(t->FieldByName("M")->AsFloat(), 0.5);
    EXPECT_TRUE(t->FieldByName("T")->IsNull());
    SetFieldValueText(t->FieldByName("L"), "False"); // the field's own texts too
    EXPECT_FALSE(t->FieldByName("L")->AsBoolean());
    // A decimal comma is refused with an exception, and the field keeps the 0.5 it was given
    // before.
    EXPECT_THROW(SetFieldValueText(t->FieldByName("M"), "1,5"), EDatabaseError);
    EXPECT_EQ(t->FieldByName("M")->AsFloat(), 0.5);
    // Drops the edits, so the record on disk keeps its values.
    t->Cancel();

    // A null pointer in the list is skipped together with its separator, so no double comma
    // appears.
    EXPECT_EQ(FieldNamesToText({t->FieldByName("Id"), nullptr, t->FieldByName("T")}, ", "), "Id, T");
}

} // namespace
