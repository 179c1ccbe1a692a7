// TRowWriter against the fields' own setters: the same values give the same stored bytes, the
// same refusals give the same messages, and a key violation in the middle of a run leaves the
// run going as a post of the dataset does.

#include "DbTestSupport.h"

#include "platform/core/Exceptions.h"
#include "platform/db/TRowWriter.h"
#include "platform/paradox/Cursor.h"
#include "platform/paradox/Table.h"

#include <QtCore/QRandomGenerator>

using namespace dbtest;

namespace {

class RowWriterTest : public DbTest {
protected:
    // Two tables of the same structure: one written through the fields, one by the writer.
    void SetUp() override {
        for (const char *name : {"F.DB", "W.DB"})
            create(name,
                   {{"Id", ftInteger},
                    {"Nazev", ftString, 10},
                    {"Datum", ftDate},
                    {"Cas", ftDateTime},
                    {"Castka", ftFloat},
                    {"Mena", ftCurrency},
                    {"Pocet", ftSmallint},
                    {"Platce", ftBoolean}},
                   "Id", {{"ixNazev", "Nazev", ixUnique}});
        f = table("F.DB");
        w = table("W.DB");
        f->Open();
        w->Open();
    }

    // A line as the import fills it: text into each named field (blank text clears the field),
    // then a post. The message of the refusal, empty when the record was written.
    QString ThroughFields(const QList<std::pair<const char *, QString>> &values) {
        try {
            f->Insert();
            for (const auto &[name, text] : values) {
                TField *field = f->FieldByName(QString::fromLatin1(name));
                if (text.isEmpty())
                    field->Clear();
                else
                    field->SetAsString(text);
            }
            f->Post();
        } catch (const Exception &e) {
            f->Cancel();
            return e.Message();
        }
        return {};
    }
    QString ThroughWriter(TRowWriter &writer, const QList<std::pair<const char *, QString>> &values) {
        try {
            writer.Begin();
            for (const auto &[name, text] : values)
                writer.SetText(w->FieldByName(QString::fromLatin1(name)), text);
            writer.Post();
        } catch (const Exception &e) {
            return QString(e.Message()).replace("W.DB", "F.DB"); // the message names the file
        }
        return {};
    }

    // Every stored record of a file in key order, as bytes.
    QList<QByteArray> Records(const char *name) {
        std::unique_ptr<px::Table> engine = px::Table::open(folder() + u'/' + QString::fromLatin1(name));
        QList<QByteArray> out;
        px::Cursor c = engine->cursor();
        for (bool on = c.first(); on; on = c.next())
            out << c.view().rawRecord();
        return out;
    }

    TTable *f = nullptr;
    TTable *w = nullptr;
};

// A table of texts for every kind of field the writer fills: accepted ones give the same bytes,
// refused ones the same Czech message, whichever way they went in.
TEST_F(RowWriterTest, GivesTheFieldsBytesAndMessages) {
    struct Case {
        const char *field;
        QString text;
        bool accepted;
    };
    const Case cases[] = {
        {"Castka", "1234,56", true},
        {"Castka", "-0,5", true},
        {"Castka", "12,5e3", true},
        {"Castka", "  ", true}, // blank: Null
        {"Castka", "12x", false},
        {"Castka", "0,1", true},
        {"Castka", "-,5", true},
        {"Castka", "1.5", true},
        {"Castka", "0,300000000000000004", true},
        {"Castka", "-999999999999999", true},    // fifteen whole digits, what a number field holds
        {"Castka", "123456789012345678", false}, // more whole digits than it holds
        {"Castka", "99999999999999999999", false},
        {"Castka", "1e308", false},
        {"Castka", "-1E15", false},
        {"Castka", "9876543210,123456789", true}, // more digits than the plain reading takes
        {"Castka", "1 234,5", true},
        {"Castka", "1,2,3", false},
        {"Mena", "99,99", true},
        {"Pocet", "-32767", true},
        {"Pocet", "-32768", false}, // the field takes it, the engine does not
        {"Pocet", "40000", false},  // beyond the field's range
        {"Pocet", "1,5", false},
        {"Pocet", "+007", true},
        {"Pocet", "1 000", true},
        {"Datum", "29.2.2024", true},
        {"Datum", "1.2.2024 13:30", true},
        {"Datum", "31.2.2024", false},
        {"Datum", "1.2.1850", true},
        {"Datum", "1.2.1850 13:30", true},
        {"Datum", "1.2.2024 0:00", true},
        {"Cas", "1.2.2024 13:30:15", true},
        {"Cas", "zítra", false},
        {"Nazev", "Česká s.r.", true},
        {"Nazev", "€ a ž", true},
        {"Nazev", "", true},
        {"Nazev", "Příliš dlouhý", false},           // more than 10 characters
        {"Nazev", QString::fromUtf8("日本"), false}, // not in the table's code page
    };
    int id = 0;
    {
        TTable::TBulkInsert run(w);
        ASSERT_TRUE(TRowWriter::CanWrite(
            w, {w->FieldByName("Id"), w->FieldByName("Nazev"), w->FieldByName("Datum"), w->FieldByName("Cas"),
                w->FieldByName("Castka"), w->FieldByName("Mena"), w->FieldByName("Pocet")}));
        TRowWriter writer(w);
        for (const Case &c : cases) {
            // A name of its own for each line (the name is unique), unless the case sets it.
            ++id;
            const QList<std::pair<const char *, QString>> line{
                {"Id", QString::number(id)}, {"Nazev", QStringLiteral("N%1").arg(id)}, {c.field, c.text}};
            const QString viaFields = ThroughFields(line);
            const QString viaWriter = ThroughWriter(writer, line);
            EXPECT_EQ(viaWriter, viaFields) << c.field << " " << c.text.toStdString();
            EXPECT_EQ(viaFields.isEmpty(), c.accepted)
                << c.field << " " << c.text.toStdString() << ": " << viaFields.toStdString();
        }
        // Decimal numbers of every length read to the same double both ways.
        QRandomGenerator random(115);
        for (int k = 0; k < 400; ++k) {
            const QString whole =
                QString::number(random.bounded(Q_INT64_C(1000000000000)) >> random.bounded(40));
            const QString decimals =
                QString::number(random.bounded(Q_INT64_C(1000000000))).left(random.bounded(10));
            const QString text = (k % 3 ? "" : "-") + whole + (decimals.isEmpty() ? "" : "," + decimals);
            ++id;
            const QList<std::pair<const char *, QString>> line{
                {"Id", QString::number(id)}, {"Nazev", QStringLiteral("N%1").arg(id)}, {"Castka", text}};
            const QString viaFields = ThroughFields(line);
            EXPECT_EQ(ThroughWriter(writer, line), viaFields) << text.toStdString();
            EXPECT_TRUE(viaFields.isEmpty()) << text.toStdString();
        }
        // Out of the integer field's range, and a record without its key.
        for (const QString &key : {QStringLiteral("2147483648"), QStringLiteral("7x")}) {
            const QList<std::pair<const char *, QString>> line{{"Id", key}, {"Nazev", "Klíč"}};
            const QString viaFields = ThroughFields(line);
            EXPECT_EQ(ThroughWriter(writer, line), viaFields) << key.toStdString();
            EXPECT_FALSE(viaFields.isEmpty());
        }
        EXPECT_EQ(w->State(), dsBrowse);
    }
    f->Close();
    w->Close();
    const QList<QByteArray> written = Records("F.DB");
    EXPECT_GT(written.size(), 10);
    EXPECT_EQ(Records("W.DB"), written);
}

// A key violation and a required field in the middle of a run refuse that record with the post's
// error and message; the records before and after it are written, the last one is current when
// the run ends and a second table object reads them all.
TEST_F(RowWriterTest, ARefusedRecordInTheMiddleOfARunLeavesTheRest) {
    f->FieldByName("Datum")->SetRequired(true);
    w->FieldByName("Datum")->SetRequired(true);
    const QList<QList<std::pair<const char *, QString>>> lines{
        {{"Id", "1"}, {"Nazev", "Alfa"}, {"Datum", "1.1.2024"}},
        {{"Id", "2"}, {"Nazev", "Alfa"}, {"Datum", "2.1.2024"}}, // the unique name again
        {{"Id", "1"}, {"Nazev", "Beta"}, {"Datum", "3.1.2024"}}, // the key again
        {{"Id", "3"}, {"Nazev", "Gama"}},                        // no date
        {{"Id", "4"}, {"Nazev", "Delta"}, {"Datum", "4.1.2024"}},
    };
    {
        TTable::TBulkInsert run(w);
        TRowWriter writer(w);
        for (const auto &line : lines) {
            QString viaFields;
            try {
                f->Insert();
                for (const auto &[name, text] : line)
                    f->FieldByName(QString::fromLatin1(name))->SetAsString(text);
                f->Post();
            } catch (const EDBEngineError &e) {
                f->Cancel();
                viaFields = QStringLiteral("engine: ") + e.Message();
            } catch (const Exception &e) {
                f->Cancel();
                viaFields = e.Message();
            }
            QString viaWriter;
            try {
                writer.Begin();
                for (const auto &[name, text] : line)
                    writer.SetText(w->FieldByName(QString::fromLatin1(name)), text);
                writer.Post();
            } catch (const EDBEngineError &e) {
                // The message names the table's file.
                viaWriter = QStringLiteral("engine: ") + QString(e.Message()).replace("W.DB", "F.DB");
            } catch (const Exception &e) {
                viaWriter = e.Message();
            }
            EXPECT_EQ(viaWriter, viaFields);
        }
        EXPECT_EQ(w->RecordCount(), 2);
    }
    EXPECT_EQ(w->FieldByName("Id")->AsInteger(), 4);
    TTable *other = table("w.db");
    other->Open();
    EXPECT_EQ(column(*other, "Nazev"), (QStringList{"Alfa", "Delta"}));
    f->Close();
    w->Close();
    other->Close();
    EXPECT_EQ(Records("W.DB"), Records("F.DB"));
}

// Filling the record the dataset inserts: the dataset's handlers run around the values as they
// do around the fields' setters, and the records come out the same, also when a value is refused.
TEST_F(RowWriterTest, FillsTheRecordTheDatasetInserts) {
    for (TTable *t : {f, w}) {
        t->OnNewRecord = [](TDataSet *ds) { ds->FieldByName("Mena")->SetAsFloat(1.5); };
        t->BeforePost = [](TDataSet *ds) {
            ds->FieldByName("Pocet")->SetAsInteger(ds->FieldByName("Nazev")->AsString().size());
        };
    }
    const std::vector<TField *> fields{w->FieldByName("Id"), w->FieldByName("Nazev"),
                                       w->FieldByName("Castka")};
    EXPECT_FALSE(TRowWriter::CanWrite(w, fields));
    ASSERT_TRUE(TRowWriter::CanFill(w, fields));
    TRowWriter writer(w);
    const QList<QStringList> lines{{"1", "Alfa", "12,5"}, {"2", "Beta", "x"}, {"3", "Gama", "-0,25"}};
    for (const QStringList &line : lines) {
        QString viaFields, viaWriter;
        f->Insert();
        try {
            for (int i = 0; i < 3; ++i)
                f->FieldByName(fields[std::size_t(i)]->FieldName())->SetAsString(line[i]);
            f->Post();
        } catch (const Exception &e) {
            viaFields = e.Message();
            f->Cancel();
        }
        w->Insert();
        try {
            writer.BeginInsert();
            for (int i = 0; i < 3; ++i)
                writer.SetText(fields[std::size_t(i)], line[i]);
            EXPECT_EQ(w->FieldByName("Nazev")->AsString(), line[1]); // the dataset sees the values
            EXPECT_THROW(writer.Post(), EDatabaseError); // the dataset's record is posted by the dataset
            w->Post();
        } catch (const Exception &e) {
            viaWriter = e.Message();
            w->Cancel();
        }
        EXPECT_EQ(viaWriter, viaFields) << line.join(u';').toStdString();
    }
    f->Close();
    w->Close();
    const QList<QByteArray> written = Records("F.DB");
    EXPECT_EQ(written.size(), 2);
    EXPECT_EQ(Records("W.DB"), written);
}

// The writer is refused where the dataset's insert or post would do more than it does.
TEST_F(RowWriterTest, IsRefusedWhereTheDatasetWouldDoMore) {
    const std::vector<TField *> fields{w->FieldByName("Id")};
    EXPECT_FALSE(TRowWriter::CanWrite(w, fields)); // outside a run of inserts
    TTable::TBulkInsert run(w);
    EXPECT_TRUE(TRowWriter::CanWrite(w, fields));
    w->OnNewRecord = [](TDataSet *) {};
    EXPECT_FALSE(TRowWriter::CanWrite(w, fields));
    w->OnNewRecord = nullptr;
    w->FieldByName("Id")->OnValidate = [](TField *) {};
    EXPECT_FALSE(TRowWriter::CanWrite(w, fields));
    w->FieldByName("Id")->OnValidate = nullptr;
    w->FieldByName("Nazev")->SetReadOnly(true);
    EXPECT_FALSE(TRowWriter::CanWrite(w, {w->FieldByName("Nazev")}));
    EXPECT_FALSE(TRowWriter::CanWrite(w, {f->FieldByName("Id")})); // another table's field
}

} // namespace
