#pragma once
// A small data form over a real table: four records of ZAK.DB shown by data edits, a check box
// and a radio group, laid out in two columns so that the moves by position can be checked.
//
//   edNazev  (10,10)     edCastka (150,10)
//   cbOk     (10,50)     rgTyp    (150,50)
//   edDatum  (10,160)    btOk     (150,160)  (a push button: never a focus target)

#include "lib/DBControls.h"
#include "lib/FTable.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TStringField.h"
#include "platform/ui/ControlEvents.h"
#include "platform/ui/MessageService.h"
#include "tests/platform/db/DbTestSupport.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/WidgetApp.h"

#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

#include <memory>

// Counts the enter notifications that reach the form.
class EnterNotifyCounter : public QObject {
public:
    int count = 0;
    QObject *lastControl = nullptr;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == TEnterNotifyEvent::EventType) {
            ++count;
            lastControl = static_cast<TEnterNotifyEvent *>(event)->Control();
        }
        return false;
    }
};

class DataFormFixture : public dbtest::DbTest {
protected:
    void SetUp() override {
        if (!widgetApp())
            GTEST_SKIP() << "no widget application";
        create("ZAK.DB",
               {{"Id", ftInteger},
                {"Nazev", ftString, 20},
                {"Castka", ftFloat},
                {"Ok", ftBoolean},
                {"Typ", ftString, 1},
                {"Datum", ftDate}},
               "Id");
        TTable *plain = table("ZAK.DB");
        plain->Open();
        fill(*plain, {{1, "alfa", 10.5, true, "A"},
                      {2, "beta", 20.0, false, "B"},
                      {3, "gama", -3.0, true, "A"},
                      {4, "delta", 40.0, false, "C"}});
        plain->Close();
        t.SetDatabaseName(folder());
        t.SetTableName("ZAK.DB");
        t.SetDisplayLabel("Zakázky");
        t.SetConfirmUsrPost(false);
        t.SetConfirmUsrDelete(false);
        t.Open();
        source.SetDataSet(&t);

        form = std::make_unique<QWidget>();
        form->setObjectName("fmZak");
        form->resize(320, 220);
        edNazev = Make<TFDBEdit>("edNazev", "Nazev", {10, 10, 120, 24});
        edCastka = Make<TFDBEdit>("edCastka", "Castka", {150, 10, 120, 24});
        cbOk = Make<TFDBCheckBox>("cbOk", "Ok", {10, 50, 120, 24});
        rgTyp = Make<TFDBRadioGroup>("rgTyp", "Typ", {150, 50, 120, 100});
        rgTyp->SetItems({"Typ A", "Typ B", "Typ C"});
        rgTyp->SetValues({"A", "B", "C"});
        edDatum = Make<TFDBEdit>("edDatum", "Datum", {10, 160, 120, 24});
        btOk = new QPushButton("OK", form.get());
        btOk->setGeometry(150, 160, 80, 24);
        form->installEventFilter(&notify);
        form->show();
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        edNazev->setFocus();
    }
    void TearDown() override { form.reset(); }

    template <class C> C *Make(const char *name, const char *field, QRect geometry) {
        auto *c = new C(form.get());
        c->setObjectName(name);
        c->setDataField(field);
        c->setGeometry(geometry);
        c->SetDataSource(&source);
        return c;
    }

    // Keys go to the widget that has the focus, as they would from the keyboard.
    void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, mods);
    }
    void Type(const QString &text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    QString Focused() const {
        QWidget *w = QApplication::focusWidget();
        if (w && w->parentWidget() == rgTyp)
            return rgTyp->objectName();
        return w ? w->objectName() : QString();
    }
    // The stored values of a field, read by a table of its own (the form's table stays put).
    QStringList Stored(const QString &field) {
        TTable *other = table("ZAK.DB");
        other->Open();
        QStringList out = column(*other, field);
        other->Close();
        return out;
    }
    // The types in a table of their own (A "Akce", B "Běžná", C "Celek") and the lookup field
    // "TypPopis" of the form's table that shows a record's type by its description; the table is
    // open again afterwards. The field is the caller's to delete once the table is closed.
    TStringField *AddTypeLookup() {
        create("TYPY.DB", {{"Kod", ftString, 1}, {"Popis", ftString, 20}}, "Kod");
        TTable *types = table("TYPY.DB");
        types->Open();
        fill(*types, {{"A", "Akce"}, {"B", "Běžná"}, {"C", "Celek"}});
        types->First();
        t.Close();
        for (int i = 0; i < t.FieldDefs()->Count(); ++i)
            (*t.FieldDefs())[i].CreateField(&t)->SetDataSet(&t);
        auto *typeName = new TStringField(&t);
        typeName->SetFieldName("TypPopis");
        typeName->SetFieldKind(fkLookup);
        typeName->SetLookupDataSet(types);
        typeName->SetKeyFields("Typ");
        typeName->SetLookupKeyFields("Kod");
        typeName->SetLookupResultField("Popis");
        typeName->SetSize(20);
        typeName->SetDataSet(&t);
        t.Open();
        return typeName;
    }
    int Id() const { return t.FieldByName("Id")->AsInteger(); }
    void Goto(int id) { ASSERT_TRUE(t.Locate("Id", id)); }

    TFTable t;
    TDataSource source;
    std::unique_ptr<QWidget> form;
    TFDBEdit *edNazev = nullptr;
    TFDBEdit *edCastka = nullptr;
    TFDBCheckBox *cbOk = nullptr;
    TFDBRadioGroup *rgTyp = nullptr;
    TFDBEdit *edDatum = nullptr;
    QPushButton *btOk = nullptr;
    EnterNotifyCounter notify;
    // A box nobody expected fails the test instead of waiting for a click.
    ScriptedResponder boxes;
};
