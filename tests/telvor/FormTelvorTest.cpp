// The window of the conversion tool over a fixture installation: started from the
// installation's UTILS folder it lists the units; step by step it loads, converts and writes a
// unit back, refusing to write what was changed and not converted again; Esc stops a load;
// many units at once; the export through the save dialog; the printout of the faulty rows only;
// a start outside an installation, and a missing area-code table.

#include "TelvorFixture.h"

#include "platform/report/view/ReportPreview.h"
#include "platform/report/view/ReportView.h"
#include "platform/ui/DialogService.h"
#include "telvor/CommaText.h"
#include "telvor/FormTelvor.h"
#include "telvor/TelGrid.h"
#include "tests/support/ScriptedResponder.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

namespace {

// Keeps the pages of every report shown instead of opening a window.
class CapturedPreview : public TReportPreviewInterface {
public:
    // The vector belongs to the test and is held by reference, so it must outlive this object.
    explicit CapturedPreview(std::vector<std::shared_ptr<TReportPreviewPages>> &pages) : m_pages(pages) {}
    // The pages are moved into the test's vector and stay readable after the print action has
    // ended. Null is returned because there is no window to give back.
    QWidget *Show(std::shared_ptr<TReportPreviewPages> pages, QWidget *) override {
        m_pages.push_back(std::move(pages));
        return nullptr;
    }

private:
    std::vector<std::shared_ptr<TReportPreviewPages>> &m_pages;
};

// Adds an area-code table to the fixture installation and short ways to reach the window's
// widgets. These are found by object name, so a renamed widget shows up when the tests run and not
// when they are compiled.
class FormTelvorTest : public TelvorFixture {
protected:
    // The base call comes first, as it makes the installation and its units; the table then goes
    // into UTILS, where most of the tests start the window.
    void SetUp() override {
        TelvorFixture::SetUp();
        // The rows keep the column order of this header. PocNum is written without quotes and
        // NewCis is left empty, so the first row comes out as "0466","[1-9]*","",0,"466".
        QStringList lines{QStringLiteral("UTO,OldCis,NewCis,PocNum,Prefix")};
        for (const TKordanRow &row : Table())
            lines << QStringLiteral("\"%1\",\"%2\",\"\",%3,\"%4\"")
                         .arg(row.UTO, row.OldCis)
                         .arg(row.PocNum)
                         .arg(row.Prefix);
        MakeFile(QStringLiteral("inst/UTILS/Kordan.dat"), cp1250::encode(lines.join(QStringLiteral("\r\n"))));
    }

    template <class T> T *Child(telvor::TfmMain &window, const char *name) {
        T *child = window.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // click() runs the connected handlers before it returns, message boxes included, so the
    // answers must be pushed beforehand. On a disabled button it does nothing.
    void Click(telvor::TfmMain &window, const char *button) { Child<QPushButton>(window, button)->click(); }
    QString Caption(telvor::TfmMain &window) { return window.windowTitle(); }
};

TEST_F(FormTelvorTest, ConvertsOneUnitStepByStep) {
    ScriptedResponder boxes;
    telvor::TfmMain window(Root() + QStringLiteral("UTILS"));
    window.show();
    QString bare = Root();
    bare.chop(1);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Přečíslování telefonů pro Varnel 2002 [") + bare + u']');
    auto *list = Child<QListWidget>(window, "lbFirmy");
    // The register has three rows; the one whose folder is ".." is not listed, which leaves two.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Dvořákovi"));
    EXPECT_EQ(window.ChosenUnit(), 0);
    EXPECT_EQ(Child<QLabel>(window, "laVybrana")->text(), QStringLiteral("Vybraná firma: Novákovi"));

    // Writing back before anything is loaded is refused.
    boxes.push(IDYES);
    // Yes answers the question asked before writing, OK closes the refusal that follows. Answers
    // are used in the order pushed, and last() below reads the refusal, not the question.
    boxes.push(IDOK);
    Click(window, "btZapsat");
    EXPECT_EQ(boxes.texts().last(),
              QStringLiteral("Nebyla načtena a převedena data. Proveďte nejprve načtení dat."));

    Click(window, "btNacist");
    EXPECT_TRUE(window.LoadedMark());
    EXPECT_TRUE(window.ConvertedMark());
    // Of the five addresses A3 has no number and is passed over.
    EXPECT_EQ(Child<QLabel>(window, "laZaznamu")->text(), QStringLiteral("Záznamů: 4"));
    EXPECT_FALSE(Child<QLabel>(window, "laJizPrevednaFirma")->isVisible());
    EXPECT_EQ(window.Grid()->model()->rowCount(), 4);
    EXPECT_EQ(window.Grid()->model()->headerData(3, Qt::Horizontal).toString(),
              QStringLiteral("Telefon nový"));

    // A correction in the grid is converted at once; its save clears the converted mark, so
    // writing back is refused until step 2 runs again.
    TTable &tel = window.Data().taTel();
    // A2 has no UTO and a telephone with an unknown area code. The new text brings its own code:
    // 0466 gives 466, the subscriber number 654321 follows, and the result is 466 654 321.
    ASSERT_TRUE(tel.Locate(QStringLiteral("Firma"), QStringLiteral("A2")));
    // A widget has the focus only in the active window, so the window is activated before the grid
    // is focused.
    QApplication::setActiveWindow(&window);
    window.Grid()->setFocus();
    ASSERT_TRUE(window.Grid()->hasFocus());
    tel.Edit();
    tel.FieldByName(QStringLiteral("Telefon"))->SetAsString(QStringLiteral("0466 654321"));
    // The field was changed through the table and not by typing, so the grid's signal is sent by
    // hand. The conversion hangs on it and is done before Post.
    emit window.Grid()->Edited();
    EXPECT_EQ(tel.FieldByName(QStringLiteral("TelefonNovy"))->AsString(), QStringLiteral("466 654 321"));
    tel.Post();
    EXPECT_FALSE(window.ConvertedMark());
    boxes.push(IDYES);
    boxes.push(IDOK);
    Click(window, "btZapsat");
    EXPECT_EQ(boxes.texts().last(),
              QStringLiteral("Data byla změněna a nebyla převedena. Proveďte nejprve převod dat."));
    Click(window, "btPrevest");
    EXPECT_TRUE(window.ConvertedMark());

    // Answering No writes nothing.
    boxes.push(IDNO);
    // One answer is enough here, as no message follows a No.
    Click(window, "btZapsat");
    EXPECT_FALSE(window.WrittenMark());
    boxes.push(IDYES);
    boxes.push(IDOK);
    Click(window, "btZapsat");
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Převedená data byla uložena zpět do adresáře."));
    EXPECT_EQ(boxes.shown().back().caption, window.windowTitle());
    EXPECT_TRUE(window.WrittenMark());
    // The new numbers contain their area code, so UTO is emptied. The fax of A2 goes through the
    // other code: 069/6123456 becomes 59 and 6123456, that is 596 123 456.
    EXPECT_EQ(Addresses(NovakFolder(), {"UTO", "Telefon", "Fax"}).mid(0, 2),
              (QStringList{"A1: UTO=; Telefon=466 123 456; Fax=",
                           "A2: UTO=; Telefon=466 654 321; Fax=596 123 456"}));

    // Another unit chosen: the marks and the grid start afresh.
    list->setCurrentRow(1);
    EXPECT_FALSE(window.LoadedMark());
    EXPECT_FALSE(window.WrittenMark());
    EXPECT_TRUE(tel.IsEmpty());
    EXPECT_EQ(Child<QListWidget>(window, "clbFirmy")->currentRow(), 1);
    // An answer left over would mean that an expected message never came.
    EXPECT_TRUE(boxes.exhausted());
}

// The key has to be posted before the click, because the click does not return until the load has
// ended.
TEST_F(FormTelvorTest, EscStopsALoad) {
    ScriptedResponder boxes;
    telvor::TfmMain window(Root() + QStringLiteral("UTILS"));
    window.show();
    // The key waits in the queue until the load lets the events in.
    QCoreApplication::postEvent(window.Grid(),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    boxes.push(IDOK);
    Click(window, "btNacist");
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Načítání dat bylo přerušeno")});
    EXPECT_FALSE(window.LoadedMark());
    EXPECT_TRUE(window.Data().taTel().IsEmpty());
    // Enter in the unit list loads the unit.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers at once and leaves the event with the caller, so it can live on the
    // stack. The posted key above is made with new because the queue deletes it.
    QApplication::sendEvent(Child<QListWidget>(window, "lbFirmy"), &enter);
    EXPECT_TRUE(window.LoadedMark());
    EXPECT_EQ(window.Data().taTel().RecordCount(), 4);
}

// Insert and Enter open the cell editor, Enter in it converts the row and moves on, F9 saves
// it; a click on a column title sorts the rows until the unit is loaded again.
TEST_F(FormTelvorTest, GridEditsConvertsAndSorts) {
    ScriptedResponder boxes;
    telvor::TfmMain window(Root() + QStringLiteral("UTILS"));
    window.show();
    QApplication::setActiveWindow(&window);
    Click(window, "btNacist");
    TTelGrid *grid = window.Grid();
    TTable &tel = window.Data().taTel();
    grid->setFocus();
    // Column 2 holds the old telephone and column 3 the new one. Row 0 is A1, whose UTO 0466 is
    // needed for the text typed below.
    grid->setCurrentIndex(grid->model()->index(0, 2));
    auto press = [](QWidget *to, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(to, &event);
    };
    press(grid, Qt::Key_Insert);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    // Null here means that Insert opened no editor, and the steps below cannot go on without it.
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("111222"));
    press(editor, Qt::Key_Return);
    // The editor's Enter is handled through the event queue.
    QApplication::processEvents();
    // Enter converts the row without saving it, so the table is still in its edit state. The typed
    // 111222 has no area code; the UTO goes in front and gives 466 111 222.
    EXPECT_EQ(tel.State(), dsEdit);
    EXPECT_EQ(tel.FieldByName(QStringLiteral("TelefonNovy"))->AsString(), QStringLiteral("466 111 222"));
    EXPECT_EQ(grid->currentIndex().column(), 3);
    press(grid, Qt::Key_F9);
    EXPECT_EQ(tel.State(), dsBrowse);
    EXPECT_EQ(tel.RecordCount(), 4);
    EXPECT_FALSE(window.ConvertedMark());

    // Sends the header's signal as a click on the title would. The old telephones are ordered as
    // text: "0999123456" (A2), "111222" (A1), "123451,123452,123453" (A4), "654321" (A5).
    grid->horizontalHeader()->sectionClicked(2);
    QStringList order;
    for (tel.First(); !tel.Eof(); tel.Next())
        order << tel.FieldByName(QStringLiteral("Firma"))->AsString();
    EXPECT_EQ(order, (QStringList{"A2", "A1", "A4", "A5"}));
    // Loaded again, the rows come in the address book's order.
    Click(window, "btNacist");
    EXPECT_EQ(tel.RecordCount(), 4);
    EXPECT_EQ(tel.FieldByName(QStringLiteral("Firma"))->AsString(), QStringLiteral("A1"));
}

TEST_F(FormTelvorTest, ConvertsEveryTickedUnitAtOnce) {
    ScriptedResponder boxes;
    telvor::TfmMain window(Root() + QStringLiteral("UTILS"));
    window.show();
    // Switches the window to many units: the list with check boxes takes the place of the plain
    // one, and btPrevestVse is enabled instead of btNacist.
    Child<QRadioButton>(window, "rbB")->click();
    auto *checks = Child<QListWidget>(window, "clbFirmy");
    EXPECT_TRUE(checks->isVisible());
    EXPECT_FALSE(Child<QListWidget>(window, "lbFirmy")->isVisible());
    EXPECT_FALSE(Child<QPushButton>(window, "btNacist")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(window, "btPrevestVse")->isEnabled());

    // Clears the ticks first, so the test does not depend on how the window sets them at the
    // start.
    for (int i = 0; i < checks->count(); ++i)
        checks->item(i)->setCheckState(Qt::Unchecked);
    boxes.push(IDYES);
    boxes.push(IDOK);
    Click(window, "btPrevestVse");
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Není zaškrtnuta žádná firma pro převod."));

    checks->item(1)->setCheckState(Qt::Checked);
    boxes.push(IDYES);
    boxes.push(IDOK);
    Click(window, "btPrevestVse");
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Data zaškrtnutých firem byla převedena a uložena zpět."));
    // Only the ticked unit is converted.
    EXPECT_EQ(Addresses(DvorakFolder(), {"UTO", "Telefon"}), QStringList{"B1: UTO=; Telefon=596 123 456"});
    EXPECT_EQ(Addresses(NovakFolder(), {"UTO", "Telefon"}).first(),
              QStringLiteral("A1: UTO=0466; Telefon=123456"));
    // The run has made the unit it worked on the chosen one, although no row was picked by hand.
    EXPECT_EQ(Child<QLabel>(window, "laVybrana")->text(), QStringLiteral("Vybraná firma: Dvořákovi"));

    // Loaded for review afterwards, the unit looks converted already.
    Child<QRadioButton>(window, "rbA")->click();
    Child<QListWidget>(window, "lbFirmy")->setCurrentRow(1);
    Click(window, "btNacist");
    // The unit's one address no longer has a UTO, so the hint appears. Novákovi was not written
    // and still has its UTO values, so the label is hidden again below.
    EXPECT_TRUE(Child<QLabel>(window, "laJizPrevednaFirma")->isVisible());
    Child<QListWidget>(window, "lbFirmy")->setCurrentRow(0);
    Click(window, "btNacist");
    EXPECT_FALSE(Child<QLabel>(window, "laJizPrevednaFirma")->isVisible());
}

TEST_F(FormTelvorTest, ExportsAndPrintsTheGrid) {
    ScriptedResponder boxes;
    telvor::TfmMain window(Root() + QStringLiteral("UTILS"));
    Click(window, "btNacist");

    const QString file = Path(QStringLiteral("Telvor.csv"));
    QStringList offered;
    // The handler stands in for running the dialog: it notes what is offered, picks the file and
    // reports acceptance. It holds local variables by reference, so the previous handler is put
    // back right after the action.
    const auto previous = DialogService::setHandler([&](QWidget &dialog) {
        auto &save = static_cast<QFileDialog &>(dialog);
        offered << save.defaultSuffix() << save.nameFilters();
        save.selectFile(file);
        return int(QDialog::Accepted);
    });
    boxes.push(IDOK);
    window.findChild<QAction *>(QStringLiteral("miExport"))->trigger();
    DialogService::setHandler(previous);
    EXPECT_EQ(offered, (QStringList{"csv", QStringLiteral("Textový soubor (oddělovaný čárkou) (*.csv)"),
                                    QStringLiteral("Všechny soubory (*)")}));
    EXPECT_EQ(boxes.texts().last(),
              QStringLiteral("Export do souboru ") + file + QStringLiteral(" byl proveden."));
    // One header line and four rows.
    EXPECT_EQ(CommaTextLines(cp1250::decode(Bytes(QStringLiteral("Telvor.csv")))).size(), 5);

    std::vector<std::shared_ptr<TReportPreviewPages>> pages;
    // The preview is a setting shared beyond this test, so the old one is kept and handed back
    // after the two printouts.
    auto previousPreview = SetReportPreviewInterface(std::make_unique<CapturedPreview>(pages));
    window.findChild<QAction *>(QStringLiteral("miTisk"))->trigger();
    window.findChild<QAction *>(QStringLiteral("miTiskChybne"))->trigger();
    SetReportPreviewInterface(std::move(previousPreview));
    ASSERT_EQ(pages.size(), 2u);
    const QStringList all = pages[0]->Pages().front().Texts(QStringLiteral("Firma"));
    EXPECT_EQ(all, (QStringList{"A1", "A2", "A4", "A5"}));
    EXPECT_EQ(pages[0]->Pages().front().Texts(QStringLiteral("ZpracFirma")), QStringList{"Novákovi"});
    // The faulty rows only, and the filter is gone afterwards.
    EXPECT_EQ(pages[1]->Pages().front().Texts(QStringLiteral("Firma")), (QStringList{"A2", "A4"}));
    EXPECT_EQ(pages[1]->Pages().front().Texts(QStringLiteral("Typ")),
              QStringList{QStringLiteral("(seznam záznamů s chybným číslem)")});
    EXPECT_FALSE(window.Data().taTel().Filtered());
    EXPECT_EQ(window.Data().taTel().RecordCount(), 4);
}

TEST_F(FormTelvorTest, StartsOutsideAnInstallationAndWithoutItsTable) {
    ScriptedResponder boxes;
    // Both messages appear while the window is being made, so their answers must be waiting before
    // that.
    boxes.push(IDOK);
    boxes.push(IDOK);
    QDir().mkpath(Path(QStringLiteral("elsewhere")));
    telvor::TfmMain window(Path(QStringLiteral("elsewhere")));
    ASSERT_EQ(boxes.texts().size(), 2);
    // The text between this start and the end checked below is left open, as it carries the fault
    // itself.
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("Chyba při inicializaci seznamu UTO: ")));
    EXPECT_TRUE(boxes.texts()[0].endsWith(
        QStringLiteral(" Odstraňte nejprve příčinu chyby a spusťte program znovu.")));
    EXPECT_EQ(boxes.texts()[1],
              QStringLiteral("Složka ") + Path(QStringLiteral("elsewhere/")) +
                  QStringLiteral(" neobsahuje program Varnel 2002. Vyhledejte složku s programem "
                                 "Varnel 2002 volbou z nabídky Soubor."));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Přečíslování telefonů pro Varnel 2002"));
    boxes.push(IDOK);
    Click(window, "btNacist");
    EXPECT_EQ(boxes.texts().last(),
              QStringLiteral("Není žádná vybraná firma. Klepněte na požadovanou firmu."));

    // The installation chosen through the menu lists its units.
    const auto previous = DialogService::setHandler([&](QWidget &dialog) {
        auto &choose = static_cast<QFileDialog &>(dialog);
        choose.setDirectory(Path(QString()));
        choose.selectFile(QStringLiteral("inst"));
        return int(QDialog::Accepted);
    });
    window.findChild<QAction *>(QStringLiteral("miOpenPath"))->trigger();
    DialogService::setHandler(previous);
    EXPECT_EQ(window.Units().size(), 2u);
    EXPECT_EQ(window.ChosenUnit(), 0);
    // Without the table every number fails on its area code.
    Click(window, "btNacist");
    EXPECT_EQ(window.Data().taTel().FieldByName(QStringLiteral("ChybaFax"))->AsString(), QString());
    window.Data().taTel().Next();
    // A1 has no fax, and an empty field is no error. The fax of A2, 069/6123456, would convert
    // with the fixture's table but fails here: opening the installation from the menu has not
    // brought in the table from its UTILS folder.
    EXPECT_EQ(window.Data().taTel().FieldByName(QStringLiteral("ChybaFax"))->AsString(),
              QStringLiteral("Neznámá předvolba"));
}

} // namespace
