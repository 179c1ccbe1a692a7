// Field types through a table, texts and formats, bad input, field events, persistent,
// calculated and lookup fields.

#include "DbTestSupport.h"

#include "platform/db/TBlobFields.h"
#include "platform/db/TBooleanField.h"
#include "platform/db/TDateTimeFields.h"
#include "platform/db/TNumericFields.h"
#include "platform/db/TStringField.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <functional>

using namespace dbtest;

namespace {

// Each test creates the tables it needs in its own folder; the fixture only adds a table of many
// types and a way to read a file's raw bytes.
class FieldsTest : public DbTest {
protected:
    // One column for each of sixteen field types, shared by the round-trip and text tests. Id is
    // numbered by the engine. The sizes matter to the checks: Text must report 10, and Raw's 4 is
    // longer than the value written to it.
    void createAllTypes() {
        create("ALL.DB",
               {{"Id", ftAutoInc},
                {"Text", ftString, 10},
                {"Small", ftSmallint},
                {"Int", ftInteger},
                {"Float", ftFloat},
                {"Money", ftCurrency},
                {"Dec", ftBCD, 2},
                {"Flag", ftBoolean},
                {"Day", ftDate},
                {"Clock", ftTime},
                {"Stamp", ftDateTime},
                {"Note", ftMemo, 10},
                {"Fmt", ftFmtMemo, 10},
                {"Bin", ftBlob, 10},
                {"Pic", ftGraphic, 10},
                {"Raw", ftBytes, 4}},
               "Id");
    }
    // Raw bytes let a test prove that refused input left the file as it was, which field values
    // read through a table could not show.
    QByteArray fileBytes(const QString &name) {
        QFile f(folder() + u'/' + name);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

// One full and one blank record are written, then the table is closed and reopened, so the values
// compared come from the file and not from a record buffer.
TEST_F(FieldsTest, EveryTypeRoundTripsThroughTheFile) {
    createAllTypes();
    TTable *t = table("ALL.DB");
    t->Open();
    // 3005 characters against a declared size of 10: for a memo the size is no limit on the text.
    // The different ending would show up a cut tail.
    const QString longMemo = QString(3000, u'ž') + QStringLiteral("konec");
    t->Append();
    t->FieldByName("Text")->SetAsString("Žluťoučký");
    t->FieldByName("Small")->SetAsInteger(-32767);
    // The largest 32-bit signed integer.
    t->FieldByName("Int")->SetAsInteger(2147483647);
    // -12.125 has an exact binary form, so the file can return it without rounding.
    t->FieldByName("Float")->SetAsFloat(-12.125);
    t->FieldByName("Money")->SetAsFloat(1234.5);
    // Text input takes the decimal comma; the value is read back as the number -7.25.
    t->FieldByName("Dec")->SetAsString("-7,25");
    t->FieldByName("Flag")->SetAsBoolean(true);
    t->FieldByName("Day")->SetAsDateTime(TDateTime::encodeDate(2002, 3, 5));
    t->FieldByName("Clock")->SetAsString("14:30:15");
    t->FieldByName("Stamp")->SetAsString("31.12.1999 23:59:58");
    t->FieldByName("Note")->SetAsString(longMemo);
    t->FieldByName("Fmt")->SetAsString("{\\rtf1 tučně}");
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end.
    t->FieldByName("Bin")->SetAsVariant(QByteArray("\x00\x01\xff", 3));
    t->FieldByName("Pic")->SetAsVariant(QByteArray(5000, 'G'));
    t->FieldByName("Raw")->SetAsVariant(QByteArray("\x01\x02", 2));
    t->Post();
    EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 1); // the engine numbered the record
    // The Edit is needed for the check to mean anything: while browsing, the write would be
    // refused whatever the field.
    t->Edit();
    EXPECT_THROW(t->FieldByName("Id")->SetAsInteger(5), EDatabaseError); // the engine's numbering
    t->Cancel();
    // Leaving an untouched new record by a move would drop it, but an explicit Post writes it, so
    // the count after reopening is 2.
    t->Append();
    t->Post(); // all blank
    t->Close();

    t->Open();
    EXPECT_EQ(t->RecordCount(), 2);
    EXPECT_EQ(t->FieldByName("Text")->AsString(), "Žluťoučký");
    EXPECT_EQ(t->FieldByName("Small")->AsVariant(), QVariant(-32767));
    EXPECT_EQ(t->FieldByName("Int")->AsInteger(), 2147483647);
    EXPECT_DOUBLE_EQ(t->FieldByName("Float")->AsFloat(), -12.125);
    EXPECT_DOUBLE_EQ(t->FieldByName("Money")->AsFloat(), 1234.5);
    EXPECT_DOUBLE_EQ(t->FieldByName("Dec")->AsFloat(), -7.25);
    EXPECT_EQ(t->FieldByName("Flag")->AsVariant(), QVariant(true));
    EXPECT_EQ(t->FieldByName("Day")->AsVariant(), QVariant(QDate(2002, 3, 5)));
    EXPECT_EQ(t->FieldByName("Clock")->AsVariant(), QVariant(QTime(14, 30, 15)));
    // Both sides are in UTC, so the time zone of the machine running the test plays no part.
    EXPECT_EQ(t->FieldByName("Stamp")->AsDateTime().toQDateTime(),
              QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58), Qt::UTC));
    EXPECT_EQ(t->FieldByName("Note")->AsString(), longMemo);
    EXPECT_EQ(t->FieldByName("Fmt")->AsString(), "{\\rtf1 tučně}");
    EXPECT_EQ(t->FieldByName("Bin")->AsVariant().toByteArray(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(t->FieldByName("Pic")->AsVariant().toByteArray(), QByteArray(5000, 'G'));
    // Only two bytes were written to a four-byte field, so the check covers just the start of what
    // comes back.
    EXPECT_TRUE(t->FieldByName("Raw")->AsVariant().toByteArray().startsWith(QByteArray("\x01\x02", 2)));
    t->Next();
    // The blank record must read as null in each column except the engine's Id; a stored 0, False
    // or empty blob would be a value, not a blank.
    for (TField *f : t->Fields()) {
        if (f->FieldName() != "Id") {
            EXPECT_TRUE(f->IsNull()) << f->FieldName().toStdString();
        }
    }
    EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 2);
    // Field classes follow the stored types.
    EXPECT_NE(qobject_cast<TAutoIncField *>(t->FieldByName("Id")), nullptr);
    EXPECT_NE(qobject_cast<TSmallintField *>(t->FieldByName("Small")), nullptr);
    EXPECT_NE(qobject_cast<TCurrencyField *>(t->FieldByName("Money")), nullptr);
    EXPECT_NE(qobject_cast<TBCDField *>(t->FieldByName("Dec")), nullptr);
    // Float is checked against the common numeric base only, while the neighbouring lines ask for
    // the specific class.
    EXPECT_NE(qobject_cast<TNumericField *>(t->FieldByName("Float")), nullptr);
    EXPECT_NE(qobject_cast<TDateField *>(t->FieldByName("Day")), nullptr);
    EXPECT_NE(qobject_cast<TTimeField *>(t->FieldByName("Clock")), nullptr);
    // Formatted memos are served by the plain memo class too.
    EXPECT_NE(qobject_cast<TMemoField *>(t->FieldByName("Fmt")), nullptr);
    EXPECT_NE(qobject_cast<TGraphicField *>(t->FieldByName("Pic")), nullptr);
    EXPECT_EQ(t->FieldByName("Text")->Size(), 10);
}

// A field has three texts: DisplayText for showing, Text for editing and AsString for the bare
// value. One record is filled, Text and Dec are left null, and each kind is compared with and
// without formats.
TEST_F(FieldsTest, TextsFollowTheFormats) {
    createAllTypes();
    TTable *t = table("ALL.DB");
    t->Open();
    t->Append();
    t->FieldByName("Float")->SetAsFloat(1234.5);
    t->FieldByName("Money")->SetAsFloat(-1234.5);
    t->FieldByName("Int")->SetAsInteger(1234567);
    t->FieldByName("Day")->SetAsString("5.3.2002");
    t->FieldByName("Stamp")->SetAsString("5.3.2002 8:05");
    t->FieldByName("Flag")->SetAsBoolean(false);
    t->FieldByName("Note")->SetAsString("poznámka");
    t->Post();

    auto *f = qobject_cast<TNumericField *>(t->FieldByName("Float"));
    // Without a format there is a decimal comma but no grouping and no padding zeros.
    EXPECT_EQ(f->DisplayText(), "1234,5");
    // The comma in the format asks for grouping, so 1234.5 shows as 1 234,50 with a non-breaking
    // space. The edit format has no comma and gives 1234,50, which is easier to type over.
    f->SetDisplayFormat(",0.00");
    f->SetEditFormat("#0.00");
    EXPECT_EQ(f->DisplayText(), QString("1\u00A0234,50"));
    EXPECT_EQ(f->Text(), "1234,50");
    // The bare value ignores both formats.
    EXPECT_EQ(f->AsString(), "1234,5");
    EXPECT_EQ(f->Alignment(), taRightJustify);

    // No format was set here: a currency field groups, shows two decimals and adds the currency
    // sign by itself, while its edit text drops the sign and the grouping.
    EXPECT_EQ(t->FieldByName("Money")->DisplayText(), QString("-1\u00A0234,50 Kč"));
    EXPECT_EQ(t->FieldByName("Money")->Text(), "-1234,50");
    auto *i = qobject_cast<TNumericField *>(t->FieldByName("Int"));
    i->SetDisplayFormat(",0");
    EXPECT_EQ(i->DisplayText(), QString("1\u00A0234\u00A0567"));
    EXPECT_EQ(t->FieldByName("Day")->DisplayText(), "5.3.2002");
    auto *d = qobject_cast<TDateTimeField *>(t->FieldByName("Day"));
    // The display format pads day and month to 05.03.2002; the edit text keeps the short form.
    d->SetDisplayFormat("dd.mm.yyyy");
    EXPECT_EQ(d->DisplayText(), "05.03.2002");
    EXPECT_EQ(d->Text(), "5.3.2002");
    // The time was entered as 8:05, and the seconds show up as 00.
    EXPECT_EQ(t->FieldByName("Stamp")->DisplayText(), "5.3.2002 8:05:00");
    EXPECT_EQ(t->FieldByName("Flag")->DisplayText(), "False");
    // A memo shows a fixed marker in place of its content; the content is in Text.
    EXPECT_EQ(t->FieldByName("Note")->DisplayText(), "(MEMO)");
    EXPECT_EQ(t->FieldByName("Note")->Text(), "poznámka");
    // Null fields show as empty text, also the numeric Dec, which does not show 0.
    EXPECT_EQ(t->FieldByName("Text")->DisplayText(), "");
    EXPECT_EQ(t->FieldByName("Dec")->DisplayText(), "");
}

TEST_F(FieldsTest, BlankTextIsNull) {
    create("B.DB", {{"Id", ftInteger}, {"Name", ftString, 10}}, "Id");
    TTable *t = table("B.DB");
    t->Open();
    fill(*t, {{1, "x"}});
    t->Edit();
    // An empty string and a null are one and the same for a text field, both in the edit and after
    // the post.
    t->FieldByName("Name")->SetAsString("");
    EXPECT_TRUE(t->FieldByName("Name")->IsNull());
    t->Post();
    EXPECT_TRUE(t->FieldByName("Name")->IsNull());
    t->Edit();
    t->FieldByName("Id")->Clear();
    EXPECT_TRUE(t->FieldByName("Id")->IsNull());
    // A null integer reads as 0, so only IsNull can tell it from a stored zero.
    EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 0);
    // Id is the key; the cleared value must not be posted.
    t->Cancel();
}

// Each bad value raises EDatabaseError naming the field; the record keeps its former value and
// the file does not change.
TEST_F(FieldsTest, BadInputIsRefusedAndChangesNothing) {
    create("BAD.DB",
           {{"Id", ftInteger},
            {"Name", ftString, 5},
            {"Small", ftSmallint},
            {"Day", ftDate},
            {"Flag", ftBoolean}},
           "Id");
    TTable *t = table("BAD.DB");
    t->Open();
    fill(*t, {{1, "abc", 7, QDate(2003, 1, 2), true}});
    // Taken after the fill, so any later difference would come from the refused inputs.
    const QByteArray before = fileBytes("BAD.DB");

    // The message part is the piece that helps the user: the rejected text in quotes, the field's
    // name, or the limit that was passed. Smallint, for one, must name its lower bound -32768 when
    // given 40000.
    struct Case {
        const char *name;
        std::function<void(TTable &)> run;
        const char *messagePart;
    };
    const Case cases[] = {
        {"text into an integer", [](TTable &d) { d.FieldByName("Id")->SetAsString("12a"); }, "'12a'"},
        {"boolean into an integer", [](TTable &d) { d.FieldByName("Id")->SetAsVariant(true); }, "'Id'"},
        {"text too long", [](TTable &d) { d.FieldByName("Name")->SetAsString("abcdef"); }, "nejvýše 5"},
        {"character outside the code page", [](TTable &d) { d.FieldByName("Name")->SetAsString("中"); },
         "'Name'"},
        {"small integer out of range", [](TTable &d) { d.FieldByName("Small")->SetAsInteger(40000); },
         "-32768"},
        {"impossible date", [](TTable &d) { d.FieldByName("Day")->SetAsString("31.2.2003"); }, "'Day'"},
        {"date read as boolean", [](TTable &d) { (void)d.FieldByName("Day")->AsBoolean(); }, "Boolean"},
        {"boolean text", [](TTable &d) { d.FieldByName("Flag")->SetAsString("snad"); }, "'snad'"},
        {"unknown field", [](TTable &d) { d.FieldByName("Nope"); }, "'Nope'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own Edit and Cancel, so a value that slipped through in one cannot
        // hide in the next.
        t->Edit();
        try {
            c.run(*t);
            // This records the failure without leaving the test, so the state and values below are
            // still checked.
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError &e) {
            // Decoded as UTF-8 because a part such as "nejvýše 5" has letters outside ASCII.
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.messagePart))) << e.Message().toStdString();
        }
        // The error must not end the edit: the user stays in the record with the former values and
        // can try again.
        EXPECT_EQ(t->State(), dsEdit);
        EXPECT_EQ(t->FieldByName("Name")->AsString(), "abc");
        EXPECT_EQ(t->FieldByName("Small")->AsInteger(), 7);
        EXPECT_EQ(t->FieldByName("Day")->AsVariant(), QVariant(QDate(2003, 1, 2)));
        EXPECT_EQ(t->FieldByName("Flag")->AsBoolean(), true);
        t->Cancel();
    }
    // Writing while browsing is refused too.
    EXPECT_THROW(t->FieldByName("Name")->SetAsString("x"), EDatabaseError);
    // The file is compared after closing, so a write made by the close would count too.
    t->Close();
    EXPECT_EQ(fileBytes("BAD.DB"), before);
}

TEST_F(FieldsTest, RequiredFieldsAreCheckedAtPost) {
    create("R.DB", {{"Id", ftInteger}, {"Name", ftString, 5}}, "Id");
    TTable *t = table("R.DB");
    t->Open();
    // The rule is set on the field object after opening; the table itself was created without it.
    t->FieldByName("Name")->SetRequired(true);
    t->Insert();
    t->FieldByName("Id")->SetAsInteger(1);
    try {
        t->Post();
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains("'Name'"));
    }
    // The refused post leaves the record in insert, so filling in Name is enough for the second
    // Post to succeed.
    EXPECT_EQ(t->State(), dsInsert);
    t->FieldByName("Name")->SetAsString("ok");
    t->Post();
    EXPECT_EQ(t->RecordCount(), 1);
}

// The handlers are attached after the fill, so the log holds only what the edit does. Together
// they form a chain: text is parsed, the value validated, then the change reported.
TEST_F(FieldsTest, FieldEvents) {
    create("E.DB", {{"Id", ftInteger}, {"Name", ftString, 10}, {"Qty", ftInteger}}, "Id");
    TTable *t = table("E.DB");
    t->Open();
    fill(*t, {{1, "a", 5}});
    QStringList log;
    TField *qty = t->FieldByName("Qty");
    // The handler already reads the new value from the field, as "validate -1" in the log shows.
    // Throwing puts the former value back, here 8.
    qty->OnValidate = [&](TField *f) {
        log << QStringLiteral("validate %1").arg(f->AsInteger());
        if (f->AsInteger() < 0)
            throw EDatabaseError("záporné množství");
    };
    // Runs only once validation has passed, so -1 leaves no "change" entry.
    qty->OnChange = [&](TField *f) { log << QStringLiteral("change %1").arg(f->AsInteger()); };
    // One handler serves both texts: display is true for DisplayText, giving "8 ks", and false for
    // Text, giving "8".
    qty->OnGetText = [](TField *f, QString &text, bool display) {
        text = display ? QStringLiteral("%1 ks").arg(f->AsInteger()) : QString::number(f->AsInteger());
    };
    // The parsed number goes through SetAsInteger, so typed text meets the same validation and
    // change events as a value set from code.
    qty->OnSetText = [](TField *f, const QString &text) {
        f->SetAsInteger(QString(text).remove(" ks").toInt());
    };

    t->Edit();
    qty->SetText("8 ks");
    // Sets the value directly, so OnSetText is not involved, but OnValidate still is.
    EXPECT_THROW(qty->SetAsInteger(-1), EDatabaseError);
    EXPECT_EQ(log, QStringList({"validate 8", "change 8", "validate -1"}));
    EXPECT_EQ(qty->AsInteger(), 8);
    EXPECT_EQ(qty->DisplayText(), "8 ks");
    EXPECT_EQ(qty->Text(), "8");
    t->Post();
    EXPECT_EQ(qty->AsInteger(), 8);
}

// A module declares its fields itself, with sizes that may differ from the file's.
TEST_F(FieldsTest, PersistentFieldsWithOtherSizes) {
    create("P.DB", {{"Id", ftSmallint}, {"Name", ftString, 10}, {"Extra", ftFloat}}, "Id");
    {
        // No fields are declared yet, so this opening builds them from the file and can fill the
        // table.
        TTable *t = table("P.DB");
        t->Open();
        fill(*t, {{1, "12345678"}});
        t->Close();
    }
    // Parent of the declared fields: those not deleted in the test go with it at the end.
    QObject module;
    TTable *t = table("P.DB");
    auto *id = new TIntegerField(&module); // a neighbouring class of the same family
    // Declared as "ID" while the file has "Id"; the match ignores letter case.
    id->SetFieldName("ID");
    id->SetDataSet(t);
    auto *name = new TStringField(&module);
    name->setObjectName("taPName");
    name->SetFieldName("Name");
    // Half of the file's size. The declared 5 only sets the display width: the eight stored
    // characters are read whole, and writing is limited by the stored size of 10.
    name->SetSize(5);
    name->SetDataSet(t);
    t->Open();
    EXPECT_EQ(t->FieldCount(), 2); // only the declared fields
    EXPECT_EQ(name->AsString(), "12345678");
    EXPECT_EQ(name->DisplayWidth(), 5);
    EXPECT_EQ(name->StoredSize(), 10);
    t->Edit();
    name->SetAsString("1234567890"); // the file holds ten characters
    // Eleven characters exceed the file's ten. The refused value leaves the ten-character one in
    // place, and that is what gets posted.
    EXPECT_THROW(name->SetAsString("12345678901"), EDatabaseError);
    t->Post();
    EXPECT_EQ(name->AsString(), "1234567890");
    EXPECT_EQ(t->FindField("Extra"), nullptr);
    t->Close();

    // A declared field the file lacks, or of another kind, stops the open.
    auto *wrong = new TBooleanField(&module);
    // Extra is a float in the file, so a boolean field cannot stand for it.
    wrong->SetFieldName("Extra");
    wrong->SetDataSet(t);
    EXPECT_THROW(t->Open(), EDatabaseError);
    EXPECT_FALSE(t->Active());
    wrong->SetFieldName("Missing");
    EXPECT_THROW(t->Open(), EDatabaseError);
    // Deleting the field also takes it off the table, so the next open succeeds with the two good
    // fields.
    delete wrong;
    t->Open();
    EXPECT_EQ(t->FieldCount(), 2);
    // A field destroyed by its owner leaves the dataset's list.
    t->Close();
    // Deleted directly although the module is its parent; the parent then forgets it too, so it is
    // not deleted twice.
    delete name;
    EXPECT_EQ(t->FieldCount(), 1);
}

// N.DB is neither created nor opened: the search works on the declared fields alone. Case is
// ignored beyond ASCII, so Č matches č, but accents count, so "Castka" does not find "Částka".
TEST_F(FieldsTest, FieldsAreFoundByNameWithoutRegardToLetterCase) {
    QObject module;
    TTable *t = table("N.DB");
    const auto field = [&](const QString &name) {
        auto *f = new TStringField(&module);
        f->SetFieldName(name);
        f->SetDataSet(t);
        return f;
    };
    TStringField *castka = field(QStringLiteral("Částka")), *klic = field(QStringLiteral("Klic"));
    TStringField *first = field(QStringLiteral("Text")), *second = field(QStringLiteral("TEXT"));
    const struct {
        QString name;
        TField *found;
    } cases[] = {
        {QStringLiteral("Částka"), castka},
        {QStringLiteral("částka"), castka},
        {QStringLiteral("ČÁSTKA"), castka},
        {QStringLiteral("Castka"), nullptr},
        {QStringLiteral("kLIC"), klic},
        {QStringLiteral("\u212Alic"), klic}, // the Kelvin sign folds to k
        {QStringLiteral("Kli"), nullptr},
        {QStringLiteral("text"), first}, // the first of two names equal but for letter case
        {QString(), nullptr},
    };
    for (const auto &c : cases)
        EXPECT_EQ(t->FindField(c.name), c.found) << c.name.toStdString();
    // FindField answers an unknown name with null, FieldByName with an error.
    EXPECT_THROW(t->FieldByName(QStringLiteral("Castka")), EDatabaseError);

    // A renamed field is found by its new name only, also by a spelling found before; a field
    // gone leaves the next of its name.
    EXPECT_EQ(t->FindField(QStringLiteral("klic")), klic);
    klic->SetFieldName(QStringLiteral("Kod"));
    EXPECT_EQ(t->FindField(QStringLiteral("klic")), nullptr);
    EXPECT_EQ(t->FindField(QStringLiteral("KOD")), klic);
    delete first;
    EXPECT_EQ(t->FindField(QStringLiteral("text")), second);
    EXPECT_EQ(t->FindField(QStringLiteral("Text")), second);
    // The field is only detached here and still belongs to the module, yet it must vanish from the
    // search just like a deleted one.
    second->SetDataSet(nullptr);
    EXPECT_EQ(t->FindField(QStringLiteral("Text")), nullptr);
    EXPECT_EQ(t->FindField(QStringLiteral("částka")), castka);
}

// DOKL.DB gets two fields that are not in its file: CaSDph, computed by a handler, and NazevFirmy,
// looked up in FIRMY.DB. The test follows when they are computed, what they show in edits and
// scans, and that neither table is moved by it.
TEST_F(FieldsTest, CalculatedAndLookupFields) {
    create("FIRMY.DB", {{"Kod", ftString, 5}, {"Nazev", ftString, 30}}, "Kod");
    create("DOKL.DB", {{"Cislo", ftInteger}, {"Firma", ftString, 5}, {"Castka", ftFloat}}, "Cislo");
    TTable *firmy = table("FIRMY.DB");
    firmy->Open();
    fill(*firmy, {{"A", "Alfa s.r.o."}, {"B", "Beta a.s."}});
    // Puts the lookup table on "A", so that finding "B" for the first document would show if it
    // moved the cursor.
    firmy->First();

    QObject module;
    TTable *dokl = table("DOKL.DB");
    // Once one field is declared the table builds none of its own, so the stored columns must be
    // declared along with the two extra ones.
    for (const char *n : {"Cislo", "Firma", "Castka"}) {
        // The name is compared through QString, by content; comparing the bare char pointers would
        // compare addresses.
        TField *f = n == QString("Cislo")   ? static_cast<TField *>(new TIntegerField(&module))
                    : n == QString("Firma") ? static_cast<TField *>(new TStringField(&module))
                                            : static_cast<TField *>(new TFloatField(&module));
        f->SetFieldName(n);
        f->SetDataSet(dokl);
    }
    auto *withVat = new TFloatField(&module);
    withVat->SetFieldName("CaSDph");
    withVat->SetFieldKind(fkCalculated);
    withVat->SetDataSet(dokl);
    auto *firmName = new TStringField(&module);
    firmName->SetFieldName("NazevFirmy");
    firmName->SetFieldKind(fkLookup);
    // For each document, the value of Firma is sought in Kod of the firms table and the matching
    // Nazev becomes the field's value.
    firmName->SetLookupDataSet(firmy);
    firmName->SetKeyFields("Firma");
    firmName->SetLookupKeyFields("Kod");
    firmName->SetLookupResultField("Nazev");
    firmName->SetSize(30);
    firmName->SetDataSet(dokl);
    int calcs = 0;
    // The handler runs in a state of its own, in which the calculated field may be written;
    // outside it CanModify is false. Castka 100 gives 100 * 1.21 = 121.
    dokl->OnCalcFields = [&](TDataSet *ds) {
        ++calcs;
        EXPECT_EQ(ds->State(), dsCalcFields);
        ds->FieldByName("CaSDph")->SetAsFloat(ds->FieldByName("Castka")->AsFloat() * 1.21);
    };
    dokl->Open();
    // Firm "X" has no row in FIRMY.DB, which gives the third document a lookup without a match.
    fill(*dokl, {{1, "B", 100.0}, {2, "A", 50.0}, {3, "X", 10.0}});
    dokl->First();
    EXPECT_DOUBLE_EQ(withVat->AsFloat(), 121.0);
    EXPECT_EQ(firmName->AsString(), "Beta a.s.");
    EXPECT_EQ(firmy->FieldByName("Kod")->AsString(), "A"); // the lookup table did not move
    dokl->Next();
    EXPECT_EQ(firmName->AsString(), "Alfa s.r.o.");
    dokl->Next();
    // A missing match is a null, not an error.
    EXPECT_TRUE(firmName->IsNull());
    EXPECT_FALSE(withVat->CanModify());
    EXPECT_THROW(firmName->SetAsString("x"), EDatabaseError);

    // With AutoCalcFields the values follow the edit at once; without, only on the next record.
    dokl->First();
    dokl->Edit();
    // 200 * 1.21 = 242 is expected at once, before any post, and the new firm code brings the new
    // name likewise.
    dokl->FieldByName("Castka")->SetAsFloat(200.0);
    dokl->FieldByName("Firma")->SetAsString("A");
    EXPECT_DOUBLE_EQ(withVat->AsFloat(), 242.0);
    EXPECT_EQ(firmName->AsString(), "Alfa s.r.o.");
    dokl->Cancel();
    dokl->SetAutoCalcFields(false);
    // The value is read once before Castka changes, so 121 is already computed; with automatic
    // calculation off it must stay, where 300 would otherwise give 363.
    dokl->Edit();
    (void)withVat->AsFloat();
    dokl->FieldByName("Castka")->SetAsFloat(300.0);
    EXPECT_DOUBLE_EQ(withVat->AsFloat(), 121.0);
    dokl->Cancel();
    // A scan that reads no calculated field computes none.
    calcs = 0;
    // The loop touches a stored column only, so the zero count shows that calculated values are
    // worked out when read, not on each move.
    for (dokl->First(); !dokl->Eof(); dokl->Next())
        (void)dokl->FieldByName("Castka")->AsFloat();
    EXPECT_EQ(calcs, 0);
    // Lookup of a calculated result does not move the dataset.
    dokl->Last();
    // The cursor is on document 3, but the result belongs to document 1: 100 * 1.21 = 121.
    EXPECT_DOUBLE_EQ(dokl->Lookup("Cislo", 1, "CaSDph").toDouble(), 121.0);
    EXPECT_EQ(dokl->FieldByName("Cislo")->AsInteger(), 3);
    // A grid reading the other records sees their own calculated and lookup values.
    QStringList names;
    std::vector<double> vats;
    // During each call the fields show the record being read, so the same two field objects give
    // three different pairs of values. The unmatched firm reads as empty text.
    dokl->ReadRecords(1, 3, [&](int, const TBookmark &) {
        names << firmName->AsString();
        vats.push_back(withVat->AsFloat());
    });
    EXPECT_EQ(names, (QStringList{"Beta a.s.", "Alfa s.r.o.", ""}));
    // Asserted because the lines below index the vector.
    ASSERT_EQ(vats.size(), 3u);
    EXPECT_DOUBLE_EQ(vats[0], 121.0);
    // Document 2: 50 * 1.21 = 60.5.
    EXPECT_DOUBLE_EQ(vats[1], 60.5);
    EXPECT_TRUE(firmName->IsNull()); // the current record's values again
    // Back on document 3: 10 * 1.21 = 12.1.
    EXPECT_DOUBLE_EQ(withVat->AsFloat(), 12.1);
}

} // namespace
