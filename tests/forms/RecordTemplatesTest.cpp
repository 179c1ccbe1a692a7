// Record templates of the data form: the list and template files, their names, the fixed value
// formats, memo lines, the record a template makes, the refusals and the menus.

#include "FormsFixture.h"

#include "forms/FormUlozJako.h"
#include "forms/MsgList.h"
#include "lib/AskValue.h"
#include "lib/FileUtils.h"
#include "lib/RecordText.h"
#include "platform/core/Cp1250.h"
#include "platform/ui/DialogService.h"

#include "ui_FormUlozJako.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtWidgets/QMenu>

namespace {

// Gives each test a bank table with a field of each kind the templates write out: number, text,
// date, amount and memo. The template folder is a path inside the test's own folder and is not
// created here.
class RecordTemplatesTest : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        create("CBANKA.DB",
               {{"Id", ftInteger},
                {"Nazev", ftString, 30},
                {"Datum", ftDate},
                {"Castka", ftFloat},
                {"Poznamka", ftMemo, 20}},
               "Id");
        // The first record has the awkward values: a colon in the name, a fraction and a memo of
        // two lines. The second has a negative amount and no memo.
        Fill("CBANKA.DB", {{1, "Nájem: kancelář", QDate(2002, 12, 31), 1234.5, "první\r\ndruhá"},
                           {2, "Dobropis", QDate(2002, 5, 1), -20.0}});
        banka = std::make_unique<TestModule>(folder(), "CBANKA.DB", "dsBanka");
        // New records take the next number of their own.
        banka->table->OnNewRecord = [](TDataSet *ds) { ds->FieldByName("Id")->SetAsInteger(99); };
        vzory = folder() + QStringLiteral("/Vzory");
        host->vzoryDir = vzory;
    }
    void TearDown() override {
        // An open edit is cancelled before the windows are closed, so that closing has no changes
        // to ask about. The windows go before the base class tidies up, because they use the
        // table.
        if (banka->table->Active() && banka->table->State() != dsBrowse)
            banka->table->Cancel();
        host->CloseAll();
        FormsTest::TearDown();
    }
    // The form's name without "fm" starts the file names: fmCBanka keeps its list in CBanka.txt.
    TfmTestData *Open(const QString &name = QStringLiteral("fmCBanka")) {
        return CreateForm<TfmTestData>(name, banka.get(), QStringList{"Id", "Nazev", "Datum", "Castka"});
    }
    QString File(const QString &name) const { return vzory + u'/' + name; }
    static QString Read(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? cp1250::decode(file.readAll()) : QStringLiteral("<none>");
    }
    QStringList Items(TfmTestData *f) {
        QStringList items;
        // Brings the submenu up to date before it is read, so this can be called again after each
        // save.
        f->PopupPrepare();
        QMenu *menu = RecordCommandAction(f->pmEditor(), QStringLiteral("miVzory"))->menu();
        for (QAction *a : menu->actions())
            if (a->isVisible())
                items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return items;
    }
    std::unique_ptr<TestModule> banka;
    QString vzory;
};

TEST_F(RecordTemplatesTest, TemplatesKeepTheirListAndFilesAndFixedValueForms) {
    // The machine's locale never decides the forms.
    const QLocale previous;
    // United States English would give 12/31/2002 and 1234.5; the text has to come out as
    // 31.12.2002 and 1234,5 all the same.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TfmTestData *f = Open();
    EXPECT_EQ(Items(f), (QStringList{"&Vytvořit nový vzor"}));
    const QString text = f->GetRecordAsText();
    QLocale::setDefault(previous);
    EXPECT_EQ(
        text,
        "Id=1\r\nNazev=Nájem: kancelář\r\nDatum=31.12.2002\r\nCastka=1234,5\r\nPoznamka=první\r\n\tdruhá");
    f->SaveTemplate(QStringLiteral("dobropis"), QStringLiteral("Id=2"));
    f->SaveTemplate(QStringLiteral("Nájem"), text);
    // The list keeps the names as typed, in the order of saving. In the file name of a template
    // the first letter is made a capital: "dobropis" goes to CBankaDobropis.txt.
    EXPECT_EQ(Read(File("CBanka.txt")), "dobropis\r\nNájem\r\n");
    EXPECT_EQ(Read(File("CBankaDobropis.txt")), "Id=2");
    EXPECT_EQ(Read(File("CBankaNájem.txt")), text);
    QFile raw(File("CBankaNájem.txt"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // In Windows-1250 the letter á is the single byte E1, while UTF-8 would need two bytes.
    EXPECT_TRUE(raw.readAll().contains("N\xE1jem")) << "Windows-1250";
    // Another letter case replaces the template and keeps one entry.
    f->SaveTemplate(QStringLiteral("NÁJEM"), QStringLiteral("Id=3"));
    // The entry keeps its first spelling, though the second save used capitals.
    EXPECT_EQ(f->Vzory(), (QStringList{"dobropis", "Nájem"}));
    EXPECT_EQ(Read(File("CBankaNájem.txt")), "Id=3");
    EXPECT_EQ(Items(f), (QStringList{"&1. dobropis", "&2. Nájem", "-", "&Vytvořit nový vzor", "&Smazat"}));
    EXPECT_EQ(MenuNumberKey(9), u'9');
    EXPECT_EQ(MenuNumberKey(10), u'K') << "the tenth template";

    // A new record from a template: the key stays the new record's own.
    f->Table()->First();
    // The text of record 1 is taken here and used as a template further down, while the table
    // stands on record 2. The values found later can then come from nowhere but the template.
    const QString memo = f->GetRecordAsText();
    f->Table()->Last();
    // Splitting at the line feed leaves the carriage return at the end of the piece.
    EXPECT_EQ(f->GetRecordAsText().section(u'\n', 2, 2), "Datum=01.05.2002\r");
    f->SaveTemplate(QStringLiteral("Nájem"), memo);
    f->UseTemplate(QStringLiteral("nájem"));
    TFTable *t = f->Table();
    EXPECT_EQ(t->State(), dsInsert);
    // The template text says Id=1, yet the 99 given by OnNewRecord stays.
    EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 99);
    EXPECT_EQ(t->FieldByName("Nazev")->AsString(), "Nájem: kancelář");
    EXPECT_EQ(t->FieldByName("Datum")->AsDateTime().toDate(), QDate(2002, 12, 31));
    EXPECT_DOUBLE_EQ(t->FieldByName("Castka")->AsFloat(), 1234.5);
    EXPECT_EQ(t->FieldByName("Poznamka")->AsString(), "první\r\ndruhá") << "a memo comes back whole";
    // Drops the inserted record, so the next template starts from browsing again.
    t->Cancel();
    // A field the text lacks is emptied.
    f->ApplyTemplateText(QStringLiteral("Nazev=Jen název"));
    EXPECT_EQ(t->FieldByName("Nazev")->AsString(), "Jen název");
    // The text names one field, and the amount is null instead of keeping some earlier value.
    EXPECT_TRUE(t->FieldByName("Castka")->IsNull());
    t->Cancel();

    // The last template deleted: the list file goes when the window closes.
    f->DeleteTemplate(QStringLiteral("DOBROPIS"));
    EXPECT_FALSE(QFile::exists(File("CBankaDobropis.txt")));
    f->DeleteTemplate(QStringLiteral("Nájem"));
    EXPECT_TRUE(f->Vzory().isEmpty());
    // The list file is checked after the closing, since that is when an emptied list is removed.
    Close(f);
    EXPECT_FALSE(QFile::exists(File("CBanka.txt")));
}

TEST_F(RecordTemplatesTest, BadTemplatesAndNamesLoseNothing) {
    // A name in the shared list that is no plain file name part is left out.
    ASSERT_TRUE(QDir().mkpath(vzory));
    // Five lines leave one name: a path, a repeat in another letter case, an empty line and a name
    // with a colon are all passed over.
    SaveTextToFile(File("CBanka.txt"), "../x\r\nNájem\r\nnájem\r\n\r\nC:bad\r\n");
    SaveTextToFile(File("CBankaNájem.txt"), "Castka=abc");
    TfmTestData *f = Open();
    EXPECT_EQ(f->Vzory(), QStringList{"Nájem"});

    // A damaged line: the template's message names it, and no record is made.
    const struct {
        const char *text, *message;
    } damaged[] = {
        {"Castka=abc", "řádek \"Castka=abc\" nemá platnou hodnotu údaje Castka"},
        {"Nazev=x\r\nDatum=31.02.2001", "řádek \"Datum=31.02.2001\" nemá platnou hodnotu údaje Datum"},
        {"Nazev=x\r\nbez rovnítka", "řádek \"bez rovnítka\" nemá tvar název=hodnota"},
    };
    for (const auto &d : damaged) {
        SaveTextToFile(File("CBankaNájem.txt"), QString::fromUtf8(d.text));
        try {
            f->UseTemplate(QStringLiteral("nájem"));
            ADD_FAILURE() << "applied " << d.text;
        } catch (const ETemplateError &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Vzor nájem nelze použít: ") + QString::fromUtf8(d.message));
        }
        // A failed template must leave the table browsing, with no inserted record behind.
        EXPECT_EQ(f->Table()->State(), dsBrowse) << d.text;
    }
    // A template file that cannot be read: the file error, no record inserted.
    QFile::remove(File("CBankaNájem.txt"));
    // The name is still in the list although its file is gone.
    EXPECT_THROW(f->UseTemplate(QStringLiteral("Nájem")), EInOutError);
    EXPECT_EQ(f->Table()->State(), dsBrowse);

    // A name whose file would be another window's list file is refused, nothing written.
    host->RegisterAgendaForm(QStringLiteral("TfmCBankaZ"), [] { return nullptr; });
    EXPECT_THROW(f->SaveTemplate(QStringLiteral("z"), QStringLiteral("Id=1")), Exception);
    // An empty name adds nothing to the prefix and would give CBanka.txt.
    EXPECT_THROW(f->SaveTemplate(QString(), QStringLiteral("Id=1")), Exception) << "its own list file";
    EXPECT_FALSE(QFile::exists(File("CBankaZ.txt")));
    EXPECT_EQ(f->Vzory(), QStringList{"Nájem"});
    Close(f);
    // The list was filtered when read, but closing without a change must not write the filtered
    // version back over the shared file.
    EXPECT_EQ(Read(File("CBanka.txt")), "../x\r\nNájem\r\nnájem\r\n\r\nC:bad\r\n")
        << "unchanged: nothing changed";

    // A folder that cannot be made.
    SaveTextToFile(folder() + QStringLiteral("/soubor"), QStringLiteral("x"));
    // The path leads through an ordinary file, so no folder can be made below it.
    host->vzoryDir = folder() + QStringLiteral("/soubor/Vzory");
    f = Open();
    try {
        f->SaveTemplate(QStringLiteral("Nový"), QStringLiteral("Id=1"));
        ADD_FAILURE() << "saved";
    } catch (const EInOutError &e) {
        EXPECT_TRUE(e.Message().startsWith("Nelze vytvořit adresář")) << e.Message().toStdString();
    }
    // The name must not enter the list when its file could not be written.
    EXPECT_TRUE(f->Vzory().isEmpty());
}

TEST_F(RecordTemplatesTest, TheMenuNamesSavesAndDeletesThroughTheDialogs) {
    TfmTestData *f = Open();
    QStringList offered;
    // One handler serves both dialogs and tells them apart by type. The naming dialog is accepted
    // with its proposed name; in the list the first row is selected before OK, as that is the
    // template to delete.
    DialogService::setHandler([&](QWidget &w) {
        if (auto *save = qobject_cast<TfmUlozJako *>(&w)) {
            offered << save->ui()->edNazev->text();
            return int(mrOk);
        }
        auto *list = qobject_cast<TfmMsgList *>(&w);
        offered << list->windowTitle();
        list->lbMsgs()->setCurrentRow(0);
        list->btOK()->click();
        return list->ModalResult();
    });
    // The proposed name comes from this record, "Nájem: kancelář". A colon cannot stand in a
    // template's file name, so it is left out.
    f->Table()->First();
    f->RecordCommand(QStringLiteral("miVzoryNovy"));
    f->RecordCommand(QStringLiteral("miVzorySmazat"));
    // An empty handler takes this one away, as it refers to a local list.
    DialogService::setHandler({});
    EXPECT_EQ(offered, (QStringList{"Nájem kancelář", "Smazat vzor"})) << "the proposal without the colon";
    EXPECT_TRUE(f->Vzory().isEmpty());
    EXPECT_FALSE(QFile::exists(File("CBankaNájem kancelář.txt")));
}

} // namespace
