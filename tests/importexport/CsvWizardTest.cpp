// The CSV wizards as a user drives them from a data window's record menu: a whole export with the
// fields ticked, ordered and delimited as chosen, stopped midway on request; a whole import with
// a column mapped by hand, overwriting a record and adding another; a colliding line kept out
// and listed; a detail table's records kept with the master records the file names; and a file
// in the wrong encoding refused with its Czech message before any wizard
// opens, the table untouched.

#include "CsvWizardDriver.h"

#include "forms/FormShowRTF.h"
#include "forms/FormsProviders.h"
#include "importexport/CsvOkna.h"
#include "importexport/FormCsvExAskUdaj.h"
#include "importexport/FormExportCSVPruv.h"
#include "importexport/FormImportCSVPruv.h"
#include "importexport/ImportExportProviders.h"
#include "lib/AskValue.h"
#include "platform/core/Cp1250.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "tests/forms/FormsFixture.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/WidgetApp.h"

#include "ui_FormCsvExAskUdaj.h"
#include "ui_FormExportCSVPruv.h"
#include "ui_FormImportCSVPruv.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTextEdit>

#include <optional>

namespace {

// Runs the CSV export and import from the record menu of the FAK window and compares files and
// table rows with literal text. SetUp puts the CSV services into the provider slot over the base
// fixture's tables; TearDown gives the slot back. In the tests a DialogDriver answers windows and
// a ScriptedResponder answers message boxes, both set up before the command that opens them, since
// the command returns after the windows are closed. Files are written and read as raw bytes in
// folder(), so the Windows-1250 encoding is part of what is checked.
class CsvWizardTest : public FormsTest {
protected:
    void SetUp() override {
        // A skip leaves SetUp here, before the base fixture is set up, but gtest still calls
        // TearDown, which therefore tests host first.
        if (!widgetApp())
            GTEST_SKIP() << "no widget application";
        FormsTest::SetUp();
        // Registering nullptr hands back the provider registered so far; it has to be taken out
        // before RegisterCsvServices fills the slot, or TearDown could not restore it.
        m_previous = FormsProviders().ImportExport.Register(nullptr);
        RegisterCsvServices();
        fak->table->Open();
        // The labels are the captions the wizards list and the files carry in their header. Id,
        // DokladFA and DoklFARada get none here and are looked up by their field names.
        fak->table->FieldByName(QStringLiteral("Poznamka"))->SetDisplayLabel(QStringLiteral("Poznámka"));
        fak->table->FieldByName(QStringLiteral("Castka"))->SetDisplayLabel(QStringLiteral("Částka"));
        fak->table->FieldByName(QStringLiteral("Odberatel"))->SetDisplayLabel(QStringLiteral("Odběratel"));
        host->Settings().SetDirIE(folder());
    }
    void TearDown() override {
        if (!host)
            return;
        // The base is torn down while the CSV services are still registered; the earlier provider
        // returns after that.
        FormsTest::TearDown();
        FormsProviders().ImportExport.Register(std::move(m_previous));
    }

    // Returns the bytes undecoded, so the caller states the encoding it expects. A file that
    // cannot be opened is a non-fatal failure and reads as empty.
    QByteArray Soubor(const QString &name) {
        QFile file(folder() + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll();
    }
    // Truncates, so a name used again (osoby.csv in the address test) holds just the latest
    // content. The file is closed when the function returns, before the caller hands the path on.
    QString Zapis(const QString &name, const QByteArray &bytes) {
        const QString path = folder() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    // One string per record as Id|Odberatel|Poznamka|Castka, for example "2|BETA|druhá|250,5". It
    // walks the window's own table and leaves its cursor at the end.
    QStringList Faktury() {
        QStringList rows;
        TFTable *t = fak->table;
        for (t->First(); !t->Eof(); t->Next())
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(t->FieldByName(QStringLiteral("Id"))->AsString(),
                             t->FieldByName(QStringLiteral("Odberatel"))->AsString(),
                             t->FieldByName(QStringLiteral("Poznamka"))->AsString(),
                             t->FieldByName(QStringLiteral("Castka"))->AsString());
        return rows;
    }
    // Matches the whole caption and gives -1 when there is none. Callers pass the index straight
    // to item() or moveRow(), so the caption must be in the list.
    static int Item(QListWidget *list, const QString &text) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == text)
                return i;
        return -1;
    }
    // The file dialog of the test: takes the path and accepts.
    static int Vyber(QWidget &w, const QString &path) {
        auto *dialog = qobject_cast<QFileDialog *>(&w);
        // Another window is recorded as a failure and still gets a result, so the modal call ends
        // and the test goes on to its other checks.
        if (!dialog) {
            ADD_FAILURE() << "unexpected window " << w.metaObject()->className();
            return QDialog::Rejected;
        }
        dialog->selectFile(path);
        return QDialog::Accepted;
    }
    TfmTestData *Okno() {
        TfmTestData *f = OpenFaktury();
        f->FDBGrid1()->setFocus();
        return f;
    }

    // The provider taken out in SetUp, owned here until TearDown moves it back.
    std::unique_ptr<TImportExportProvider> m_previous;
};

// One driver serves two runs of the wizard: the first changes the choices and writes the file, the
// second finds the choices restored and leaves by Storno without writing.
TEST_F(CsvWizardTest, ExportWritesTheTickedFieldsInTheirOrder) {
    TfmTestData *f = Okno();
    const QString path = folder() + QStringLiteral("/faktury.csv");
    QStringList captions;
    int rounds = 0;
    DialogDriver driver([&](QWidget &w) -> int {
        if (auto *wizard = dynamic_cast<TfmExportCSVPruv *>(&w)) {
            ++rounds;
            Ui::fmExportCSVPruv &ui = wizard->Controls();
            captions << wizard->windowTitle();
            if (rounds == 2) {
                // The choices of the first run are back.
                EXPECT_EQ(ui.cbSeparator->currentText(), QStringLiteral(";"));
                EXPECT_TRUE(ui.rbDelimOnText->isChecked());
                // The tick is stored per field, so a field unticked in the first run must not come
                // back ticked.
                EXPECT_EQ(ui.lbUdaje->item(Item(ui.lbUdaje, QStringLiteral("DokladFA")))->checkState(),
                          Qt::Unchecked);
                wizard->bibStornoClick();
                return wizard->ModalResult();
            }
            // No marks and no filter: only all records can go; no master option for this table.
            EXPECT_FALSE(ui.rbOznacene->isEnabled());
            EXPECT_FALSE(ui.rbPodleFiltru->isEnabled());
            EXPECT_TRUE(ui.rbVsechny->isChecked());
            EXPECT_TRUE(ui.ckDisconnectMaster->isHidden());
            // The button's caption follows the ticks: it offers to clear while everything is
            // ticked and to mark all once some field is not.
            EXPECT_EQ(ui.btOznacitVse->text(), QStringLiteral("Zrušit v&še"));
            for (const char *name : {"DokladFA", "DoklFARada"})
                ui.lbUdaje->item(Item(ui.lbUdaje, QLatin1String(name)))->setCheckState(Qt::Unchecked);
            EXPECT_EQ(ui.btOznacitVse->text(), QStringLiteral("Označit v&še"));
            // The amount dragged to the top: the file's first column.
            const int castka = Item(ui.lbUdaje, QStringLiteral("Částka"));
            // Moving the row in the list's model stands for the drag. The row order is the column
            // order, so the file starts with Částka and goes on with Id, Odběratel and Poznámka.
            EXPECT_TRUE(ui.lbUdaje->model()->moveRow(QModelIndex(), castka, QModelIndex(), 0));
            ui.cbSeparator->setCurrentText(QStringLiteral(";"));
            // Only text values are enclosed: 250,5 is written bare, ALFA in quotes, and the empty
            // customer of record 3 as a pair of quotes.
            ui.rbDelimOnText->setChecked(true);
            // Equal separator and delimiter are refused and the wizard stays.
            ui.cbDelimiter->setCurrentText(QStringLiteral(";"));
            {
                // The inner block ends this responder before the one for the closing box is made,
                // so each sees its own message alone.
                ScriptedResponder refused{IDOK};
                wizard->bibDalsiClick();
                EXPECT_EQ(refused.texts(), QStringList{QStringLiteral(
                                               "Zadejte různé znaky pro omezovač a oddělovač hodnot.")});
            }
            // mrNone means that the refused OK did not close the wizard; the same window is
            // corrected and confirmed again below.
            EXPECT_EQ(wizard->ModalResult(), mrNone);
            ui.cbDelimiter->setCurrentText(QStringLiteral("\""));
            ScriptedResponder done{IDOK};
            // The save dialog opens from inside bibDalsiClick. The outer driver has no branch for
            // it and would report it as unexpected, so an inner one takes it.
            DialogDriver save([&](QWidget &d) { return Vyber(d, path); });
            wizard->bibDalsiClick();
            EXPECT_EQ(done.texts(), QStringList{QStringLiteral("Export dat byl proveden.")});
            return wizard->ModalResult();
        }
        ADD_FAILURE() << "unexpected window " << w.metaObject()->className();
        return mrCancel;
    });
    f->RecordCommand(QStringLiteral("miDataExport"));
    // Checked before the second run, which adds its caption to the same list.
    EXPECT_EQ(captions, QStringList{QStringLiteral("Export dat FAK")});
    // The whole file is compared: header captions without quotes, a decimal comma, CRLF after each
    // line including the last, and neither of the two unticked fields.
    EXPECT_EQ(cp1250::decode(Soubor(QStringLiteral("faktury.csv"))),
              QStringLiteral("Částka;Id;Odběratel;Poznámka\r\n"
                             "100;1;\"ALFA\";\"první\"\r\n"
                             "250,5;2;\"BETA\";\"druhá\"\r\n"
                             "0;3;\"\";\"třetí\"\r\n"));
    EXPECT_EQ(host->Settings().DirIE(), folder());
    // The choices are kept beside the user's settings, per table.
    TExIniFile ex(folder() + QStringLiteral("/Varnelex.ini"));
    EXPECT_EQ(ex.ReadString(QStringLiteral("CsvEi.taFaktury"), QStringLiteral("Soubor"), QString()), path);
    // The defaults are the opposite of what is expected, so a key missing from the file fails the
    // check instead of passing by its default.
    EXPECT_FALSE(ex.ReadBool(QStringLiteral("CsvEi.taFaktury.Udaje"), QStringLiteral("DokladFA"), true));
    EXPECT_TRUE(ex.ReadBool(QStringLiteral("CsvEi.taFaktury.Udaje"), QStringLiteral("Id"), false));
    // The driver above is still in force; rounds reaching 2 proves that the wizard opened again
    // and its restored choices were really checked.
    f->RecordCommand(QStringLiteral("miDataExport"));
    EXPECT_EQ(rounds, 2);
}

// The file of an export with the proposed fields comes back through the import: the key the
// grid does not show is ticked by default, so the rows of an emptied table are those exported.
TEST_F(CsvWizardTest, ADefaultExportComesBackThroughTheImport) {
    TfmTestData *f = Okno();
    // The grid leaves out the key Id, so finding Id in the header below shows that the export
    // proposes it on its own.
    f->FDBGrid1()->SetColumns({QStringLiteral("Odberatel"), QStringLiteral("Castka")});
    const QString path = folder() + QStringLiteral("/vychozi.csv");
    // The same driver and path serve both commands: the dialog of the export saves to the file
    // that the dialog of the import then opens.
    DialogDriver driver = PruvodceSNavrhem(path);
    f->RecordCommand(QStringLiteral("miDataExport"));
    const QString obsah = cp1250::decode(Soubor(QStringLiteral("vychozi.csv")));
    EXPECT_TRUE(obsah.section(u'\r', 0, 0).contains(QStringLiteral("Id"))) << obsah.toStdString();
    QStringList exportovane;
    // Value 2 of the row, the note, is dropped because the grid does not show it:
    // "2|BETA|druhá|250,5" is compared as "2|BETA|250,5".
    for (const QString &row : Faktury()) {
        const QStringList v = row.split(u'|');
        exportovane << v.value(0) + u'|' + v.value(1) + u'|' + v.value(3);
    }
    {
        // Empties the table through a second TTable with a cursor of its own, which goes away with
        // the block before the window's table is refreshed.
        TTable t;
        t.SetDatabaseName(fak->table->DatabaseName());
        t.SetTableName(fak->table->TableName());
        t.Open();
        // Deletes from the front until nothing is left; going to the first record each time makes
        // the loop independent of where Delete leaves the cursor.
        while (!t.IsEmpty()) {
            t.First();
            t.Delete();
        }
    }
    // The deletions went through another table object, so the window's table has to read the data
    // again before the import.
    fak->table->Refresh();
    // Declines the maintenance offered after the import, so the rows compared are those the import
    // left.
    ScriptedResponder maintenance{IDNO};
    f->RecordCommand(QStringLiteral("miDataImport"));
    QStringList zpet;
    for (const QString &row : Faktury()) {
        const QStringList v = row.split(u'|');
        zpet << v.value(0) + u'|' + v.value(1) + u'|' + v.value(3);
    }
    EXPECT_EQ(zpet, exportovane);
}

// Each case runs one export to the same file, interrupted by Storno or by closing the window. A
// request confirmed leaves a partial file and an open wizard; one denied lets the export finish.
TEST_F(CsvWizardTest, StornoOrClosingWhileWritingAsksToStop) {
    TfmTestData *f = Okno();
    const QString path = folder() + QStringLiteral("/stop.csv");
    const QString question = QStringLiteral("Opravdu chcete přerušit export dat?");
    struct Case {
        bool close; // closing the window, else Storno
        int answer;
        QString finished;
        int lines; // written, the header included
    };
    // The table has three records. An export stopped while the first is written still completes
    // that line, so the file has 2 lines, the header and one record; one allowed to go on has 4.
    const Case cases[] = {
        {false, IDYES, QStringLiteral("Export dat nebyl dokončen."), 2},
        {true, IDYES, QStringLiteral("Export dat nebyl dokončen."), 2},
        {false, IDNO, QStringLiteral("Export dat byl proveden."), 4},
    };
    for (const Case &c : cases) {
        int result = mrNone;
        DialogDriver driver([&](QWidget &w) -> int {
            auto *wizard = dynamic_cast<TfmExportCSVPruv *>(&w);
            // The one other window expected is the save dialog; Vyber fails the test for anything
            // else.
            if (!wizard)
                return Vyber(w, path);
            // The request comes while the first line is written; the window stays open.
            QTimer::singleShot(0, wizard, [wizard, &c] {
                // A zero timer fires once events are processed, so this runs inside bibDalsiClick
                // while the export is writing. Were it called directly before OK, it would meet a
                // wizard that is not exporting yet.
                if (c.close)
                    wizard->close();
                else
                    wizard->bibStornoClick();
            });
            // The answers are used in order: the first goes to the question whether to stop, IDOK
            // to the box that tells how the export ended.
            ScriptedResponder answers{c.answer, IDOK};
            wizard->bibDalsiClick();
            EXPECT_EQ(answers.texts(), (QStringList{question, c.finished}));
            EXPECT_EQ(wizard->Preruseno(), c.answer == IDYES);
            // The result is read before the Storno below, which is needed to end a stopped wizard
            // and would hide that it had stayed open.
            result = wizard->ModalResult();
            if (result == mrNone)
                wizard->bibStornoClick();
            return wizard->ModalResult();
        });
        f->RecordCommand(QStringLiteral("miDataExport"));
        EXPECT_EQ(result, c.answer == IDYES ? mrNone : mrOk);
        QStringList lines = cp1250::decode(Soubor(QStringLiteral("stop.csv"))).split(QStringLiteral("\r\n"));
        // The text ends with CRLF, so split leaves an empty string after the last line; it is
        // removed to count written lines only.
        lines.removeLast();
        EXPECT_EQ(lines.size(), c.lines) << lines.join(u'|').toStdString();
        EXPECT_TRUE(lines.front().startsWith(QStringLiteral("Id;Odběratel;Poznámka")));
        // Stopped or finished, the export must leave the window's table browsing, ready for the
        // next case.
        EXPECT_EQ(fak->table->State(), dsBrowse);
    }
}

TEST_F(CsvWizardTest, ImportMapsColumnsOverwritesAndAdds) {
    const QStringList before = Faktury();
    const QString path = Zapis(QStringLiteral("faktury.csv"),
                               cp1250::encode(QStringLiteral("Id;Odběratel;Text faktury;Částka\r\n"
                                                             "1;ALFA;přepsaná;111,5\r\n"
                                                             "4;GAMA;\"čtvrtá; poslední\";40\r\n")));
    TfmTestData *f = Okno();
    QStringList seen;
    DialogDriver driver([&](QWidget &w) -> int {
        if (qobject_cast<QFileDialog *>(&w)) {
            seen << QStringLiteral("open");
            return Vyber(w, path);
        }
        // This window opens while the wizard's branch below is still waiting in keyClick: the same
        // driver is entered a second time and its result ends the inner window first.
        if (auto *ask = dynamic_cast<TfmCsvExAskUdaj *>(&w)) {
            Ui::fmCsvExAskUdaj &ui = ask->Controls();
            seen << ask->windowTitle() << ui.laPopis->text();
            // Nothing proposed for an unknown caption: OK waits for a choice.
            EXPECT_EQ(ui.cbCil->currentIndex(), -1);
            EXPECT_FALSE(ui.btOk->isEnabled());
            ui.cbCil->setCurrentText(QStringLiteral("Poznámka"));
            EXPECT_TRUE(ui.btOk->isEnabled());
            ui.btOk->click();
            return ask->ModalResult();
        }
        auto *wizard = dynamic_cast<TfmImportCSVPruv *>(&w);
        if (!wizard) {
            ADD_FAILURE() << "unexpected window " << w.metaObject()->className();
            return mrCancel;
        }
        Ui::fmImportCSVPruv &ui = wizard->Controls();
        seen << wizard->windowTitle() << ui.lbUdaje->headerItem()->text(1);
        // Rows of the list are the file's columns counted from 0, so 2 is "Text faktury". Within a
        // row, column 0 carries the tick, 1 the target field and 2 the value from the previewed
        // line.
        QTreeWidgetItem *text = ui.lbUdaje->topLevelItem(2);
        EXPECT_EQ(text->checkState(0), Qt::Unchecked);
        EXPECT_EQ(text->text(1), QString());
        EXPECT_EQ(text->text(2), QStringLiteral("přepsaná"));
        // The preview moves through the data lines.
        EXPECT_FALSE(ui.btPrev->isEnabled());
        // The file has two data lines, so one step reaches the last and the button goes off.
        ui.btNext->click();
        EXPECT_EQ(ui.lbUdaje->topLevelItem(2)->text(2), QStringLiteral("čtvrtá; poslední"));
        EXPECT_FALSE(ui.btNext->isEnabled());
        ui.btFirst->click();
        // Enter on the column chooses its field.
        ui.lbUdaje->setCurrentItem(ui.lbUdaje->topLevelItem(2));
        // The call returns after the choice of the field is closed, so the mapping and the tick
        // can be checked right after it.
        QTest::keyClick(ui.lbUdaje, Qt::Key_Return);
        EXPECT_EQ(ui.lbUdaje->topLevelItem(2)->text(1), QStringLiteral("Poznámka"));
        EXPECT_EQ(ui.lbUdaje->topLevelItem(2)->checkState(0), Qt::Checked);
        ui.rbKVOverwrite->setChecked(true);
        ScriptedResponder done{IDOK};
        wizard->bibDalsiClick();
        EXPECT_EQ(done.texts(), QStringList{QStringLiteral("Import dat byl proveden.")});
        return wizard->ModalResult();
    });
    ScriptedResponder maintenance{IDNO};
    f->RecordCommand(QStringLiteral("miDataImport"));
    // The list also proves the order: the file dialog, the wizard, and the choice of the field
    // opened from it.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("open"), QStringLiteral("Import souboru faktury.csv"),
                                 QStringLiteral("v tabulce FAK"), QStringLiteral("Vyberte udaj"),
                                 QStringLiteral("Vyberte údaj, do kterého se bude importovat zdrojový údaj "
                                                "Text faktury.")}));
    EXPECT_EQ(maintenance.texts(),
              QStringList{QStringLiteral(
                  "Doporučujeme provést údržbu dat po každém importu dat.\n\nChcete provést údržbu dat?")});
    // Records 2 and 3 are compared with the state before the import: overwriting touches the
    // record whose key the file names, not its neighbours.
    EXPECT_EQ(Faktury(), (QStringList{QStringLiteral("1|ALFA|přepsaná|111,5"), before.at(1), before.at(2),
                                      QStringLiteral("4|GAMA|čtvrtá; poslední|40")}));
}

// Key 2 is taken and key 5 is free, so with the default choice one line is refused and the other
// still imported.
TEST_F(CsvWizardTest, ImportKeepsTheOldRecordAndListsTheLine) {
    const QString path = Zapis(QStringLiteral("kolize.csv"),
                               cp1250::encode(QStringLiteral("Id;Poznámka\r\n2;jiná\r\n5;pátá\r\n")));
    TfmTestData *f = Okno();
    QString caption, listed;
    DialogDriver driver([&](QWidget &w) -> int {
        if (qobject_cast<QFileDialog *>(&w))
            return Vyber(w, path);
        // The list of messages is shown in place of the closing box, which is why no responder is
        // set up around the wizard's OK.
        if (auto *viewer = dynamic_cast<TfmShowRTF *>(&w)) {
            caption = viewer->windowTitle();
            listed = viewer->findChild<QTextEdit *>() ? viewer->findChild<QTextEdit *>()->toPlainText()
                                                      : QString();
            return mrOk;
        }
        auto *wizard = dynamic_cast<TfmImportCSVPruv *>(&w);
        if (!wizard)
            return mrCancel;
        EXPECT_TRUE(wizard->Controls().rbKVKeepOld->isChecked());
        wizard->bibDalsiClick();
        // A refused line gives two entries: the line as it stands in the file, then the reason.
        EXPECT_EQ(wizard->Chyby(),
                  (QStringList{QStringLiteral("Řádek nebyl importován \"2;jiná\""),
                               QStringLiteral("- v tabulce již existuje odpovídající záznam.")}));
        return wizard->ModalResult();
    });
    ScriptedResponder maintenance{IDNO};
    f->RecordCommand(QStringLiteral("miDataImport"));
    EXPECT_EQ(caption, QStringLiteral("Seznam chybových hlášení po importu dat"));
    EXPECT_TRUE(listed.contains(QStringLiteral("Řádek nebyl importován \"2;jiná\""))) << listed.toStdString();
    const QStringList rows = Faktury();
    // Fatal, because the checks below index the rows: three records from before and the one added.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(1), QStringLiteral("2|BETA|druhá|250,5"));
    // The amount left empty by the file is initialised as the table does before a post.
    EXPECT_EQ(rows.at(3), QStringLiteral("5||pátá|0"));
}

// The wizard counts, previews and imports the file's records: a note enclosed over two lines is
// one record, the empty lines that end the file are none. Two columns of one caption go into one
// field: OK refuses the file naming them, and the wizard stays open until one is unticked.
TEST_F(CsvWizardTest, ImportWorksByRecordsAndRefusesTwoColumnsOfOneField) {
    const QStringList before = Faktury();
    // Six lines follow the header but they hold three records: the note of 5 runs over two of them
    // and the last two are empty. A doubled quote inside an enclosed value stands for one, so the
    // note of 6 reads šestá "a".
    const QString path = Zapis(QStringLiteral("zaznamy.csv"),
                               cp1250::encode(QStringLiteral("Id;Poznámka;Odběratel;Poznámka\r\n"
                                                             "5;\"pátá\r\nna dva řádky\";ALFA;x\r\n"
                                                             "6;\"šestá \"\"a\"\"\";BETA;y\r\n"
                                                             "7;sedmá;GAMA;z\r\n\r\n\r\n")));
    TfmTestData *f = Okno();
    DialogDriver driver([&](QWidget &w) -> int {
        if (qobject_cast<QFileDialog *>(&w))
            return Vyber(w, path);
        auto *wizard = dynamic_cast<TfmImportCSVPruv *>(&w);
        if (!wizard) {
            ADD_FAILURE() << "unexpected window " << w.metaObject()->className();
            return mrCancel;
        }
        Ui::fmImportCSVPruv &ui = wizard->Controls();
        EXPECT_EQ(ui.laRadek->text(), QStringLiteral("řádek 1 z 3"));
        EXPECT_EQ(ui.lbUdaje->topLevelItem(1)->text(2), QStringLiteral("pátá\r\nna dva řádky"));
        ui.btNext->click();
        EXPECT_EQ(ui.lbUdaje->topLevelItem(1)->text(2), QStringLiteral("šestá \"a\""));
        ui.btLast->click();
        EXPECT_EQ(ui.laRadek->text(), QStringLiteral("řádek 3 z 3"));
        // The limit counts records, not lines, and so agrees with "řádek 3 z 3".
        EXPECT_EQ(ui.seScopeFirst->maximum(), 3);
        ui.rbScopeFirst->setChecked(true);
        // Records 5 and 6 are to be imported and 7 left out, which gives the two added rows
        // expected at the end.
        ui.seScopeFirst->setValue(2);
        {
            ScriptedResponder refused{IDOK};
            wizard->bibDalsiClick();
            // The message counts the file's columns from 1: its 2 and 4 are the list's items 1 and
            // 3.
            EXPECT_EQ(refused.texts(),
                      QStringList{QStringLiteral(
                          "Sloupce souboru 2 \"Poznámka\" a 4 \"Poznámka\" se importují do téhož údaje "
                          "Poznámka.\nKaždý údaj lze importovat jen z jednoho sloupce. Zrušte zaškrtnutí "
                          "ostatních sloupců nebo jim přiřaďte jiný údaj v záložce Údaje.")});
        }
        EXPECT_EQ(wizard->ModalResult(), 0);
        // The refusal comes before anything is written, so the table must still equal its state
        // before the import.
        EXPECT_EQ(Faktury(), before);
        // Drops the fourth column, whose values are x, y and z; the notes then come from the
        // second.
        ui.lbUdaje->topLevelItem(3)->setCheckState(0, Qt::Unchecked);
        ScriptedResponder done{IDOK};
        wizard->bibDalsiClick();
        EXPECT_EQ(done.texts(), QStringList{QStringLiteral("Import dat byl proveden.")});
        return wizard->ModalResult();
    });
    ScriptedResponder maintenance{IDNO};
    f->RecordCommand(QStringLiteral("miDataImport"));
    const QStringList rows = Faktury();
    ASSERT_EQ(rows.size(), before.size() + 2);
    // The line break inside the note is kept in the field, and the amount the file does not give
    // ends as 0.
    EXPECT_TRUE(rows.contains(QStringLiteral("5|ALFA|pátá\r\nna dva řádky|0")))
        << rows.join(u'#').toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("6|BETA|šestá \"a\"|0"))) << rows.join(u'#').toStdString();
}

// The persons of addresses, a detail table following the current address: a file that names
// each person's address (an export of every address's persons) is proposed to keep them, one
// without the addresses goes to the current address; the user who takes the proposals finds each
// person where the file puts it.
TEST_F(CsvWizardTest, ImportProposesTheFilesOwnMasterRecords) {
    create(QStringLiteral("OSOBY.DB"),
           {{"Adresa", ftString, 10}, {"Poradi", ftInteger}, {"Jmeno", ftString, 20}},
           QStringLiteral("Adresa;Poradi"));
    TTable *osoby = table(QStringLiteral("OSOBY.DB"));
    TTable *adresy = adr->table;
    adresy->Open();
    // BETA becomes the current address, the one a file without addresses must fill. Everything
    // below depends on it, so a miss ends the test.
    ASSERT_TRUE(adresy->Locate(QStringLiteral("Kod"), QStringLiteral("BETA")));
    TDataSource zdroj;
    zdroj.SetDataSet(adresy);
    // Links the persons to the address: the table shows those whose Adresa equals Kod of the
    // current record, and the index on Adresa serves that link.
    osoby->SetMasterSource(&zdroj);
    osoby->SetMasterFields(QStringLiteral("Kod"));
    osoby->SetIndexFieldNames(QStringLiteral("Adresa"));
    osoby->Open();
    osoby->FieldByName(QStringLiteral("Adresa"))->SetDisplayLabel(QStringLiteral("Adresa"));
    osoby->FieldByName(QStringLiteral("Poradi"))->SetDisplayLabel(QStringLiteral("Pořadí"));
    osoby->FieldByName(QStringLiteral("Jmeno"))->SetDisplayLabel(QStringLiteral("Jméno"));
    const TVolbaCSV volba{QStringLiteral("Osoby k aktuální adrese"), QString()};
    // A file and the proposal expected for it: kAktualni is true when the records should go to the
    // current address.
    struct Pripad {
        QString soubor;
        bool kAktualni;
    };
    // The first file names ALFA and GAMA, neither of them current, so ticking the option would
    // misplace both persons. The second has no address column, and its person can only go to BETA.
    const Pripad pripady[] = {
        {QStringLiteral("Adresa;Pořadí;Jméno\r\nALFA;1;Jana\r\nGAMA;1;Eva\r\n"), false},
        {QStringLiteral("Pořadí;Jméno\r\n2;Petr\r\n"), true},
    };
    for (const Pripad &p : pripady) {
        const QString path = Zapis(QStringLiteral("osoby.csv"), cp1250::encode(p.soubor));
        // Stays empty if the wizard never opens, so the comparison below fails then instead of
        // taking a default false for the proposal.
        std::optional<bool> navrh;
        DialogDriver driver([&](QWidget &w) -> int {
            auto *wizard = dynamic_cast<TfmImportCSVPruv *>(&w);
            if (!wizard)
                return mrCancel;
            // Read before OK and never set, because it is the wizard's own proposal that is
            // tested.
            navrh = wizard->Controls().ckWithMaster->isChecked();
            ScriptedResponder done{IDOK};
            wizard->bibDalsiClick();
            EXPECT_EQ(done.texts(), QStringList{QStringLiteral("Import dat byl proveden.")});
            return wizard->ModalResult();
        });
        ScriptedResponder maintenance{IDNO};
        // The import is started with the path given, so no file dialog comes and the driver knows
        // the wizard alone.
        EXPECT_TRUE(csv::SpustImportCSV(path, nullptr, osoby, nullptr, volba)) << p.soubor.toStdString();
        EXPECT_EQ(navrh, std::optional<bool>(p.kAktualni)) << p.soubor.toStdString();
    }
    // Without the link the table shows the persons of every address, not just BETA's; it also lets
    // go of the local zdroj before that is destroyed.
    osoby->SetMasterSource(nullptr);
    QStringList radky;
    for (osoby->First(); !osoby->Eof(); osoby->Next())
        radky << QStringLiteral("%1|%2|%3")
                     .arg(osoby->FieldByName(QStringLiteral("Adresa"))->AsString(),
                          osoby->FieldByName(QStringLiteral("Poradi"))->AsString(),
                          osoby->FieldByName(QStringLiteral("Jmeno"))->AsString());
    // Petr's line had no address and carries BETA, while Jana and Eva kept the addresses from
    // their file.
    EXPECT_EQ(radky, (QStringList{QStringLiteral("ALFA|1|Jana"), QStringLiteral("BETA|2|Petr"),
                                  QStringLiteral("GAMA|1|Eva")}));
}

TEST_F(CsvWizardTest, FileInAnotherEncodingIsRefusedBeforeAnyWizard) {
    const QStringList before = Faktury();
    // The content would be a valid import, with known captions and a free key; the encoding alone
    // is the reason to refuse it.
    const QString path =
        Zapis(QStringLiteral("utf8.csv"), QStringLiteral("Id;Poznámka\r\n7;sedmá\r\n").toUtf8());
    TfmTestData *f = Okno();
    // Vyber accepts the file dialog and fails on any other window, so a wizard opening here would
    // fail the test.
    DialogDriver driver([&](QWidget &w) { return Vyber(w, path); });
    ScriptedResponder refused{IDOK};
    f->RecordCommand(QStringLiteral("miDataImport"));
    // Exactly one box: the refusal, with no offer of maintenance after it. Fatal, as front() needs
    // an entry.
    ASSERT_EQ(refused.texts().size(), 1);
    EXPECT_TRUE(refused.texts().front().contains(
        QStringLiteral("je v kódování UTF-8, import očekává kódování Windows-1250")))
        << refused.texts().front().toStdString();
    EXPECT_EQ(Faktury(), before);
}

} // namespace
