// The report manager on a fixture tree of report groups and a list of printers set for the
// test: the marks of its controls, the print range, the default mark, copies, deletion,
// restoring a template, the printer page and the rights; the envelope and copy-name dialogs.

#include "ReportRunFixture.h"

#include "forms/FormsProviders.h"
#include "lib/AskValue.h"
#include "lib/MarkedRows.h"
#include "lib/PrintersAndScreen.h"
#include "platform/report/ReportTemplateFile.h"
#include "reports/FormAskStr.h"
#include "reports/FormSestavy.h"
#include "reports/FormVlastnostiObalky.h"
#include "reports/ReportFiles.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/ScriptedResponder.h"

#include "ui_FormAskStr.h"
#include "ui_FormSestavy.h"
#include "ui_FormVlastnostiObalky.h"

#include <QtWidgets/QMenu>

namespace {

// The first printer is the default in the list given to SetInstalledPrinters. The second is also
// passed in the separate second list, and the printer page then shows OvladacUmiKopie checked for
// it and unchecked for the first.
const QString kPrinterA = QStringLiteral("Tiskárna A");
const QString kPrinterB = QStringLiteral("Tiskárna B");

// Adds to the inherited run fixture a fixed list of printers, a user with chosen rights and
// helpers that write definitions into the real group folders. The tests work through files: they
// write one, let the manager rescan, act on its window and then read the folder or the ini file
// back.
class ReportManagerTest : public ReportRunTest {
protected:
    void SetUp() override {
        ReportRunTest::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function, so without this check the
        // setup would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        // Printers and user are in place before a test opens the manager, as its controls depend
        // on both.
        SetInstalledPrinters(TPrinterList{{kPrinterA, kPrinterB}, kPrinterA}, {kPrinterB});
        ManagerUser({RightPouzit, RightZmenit});
    }
    void TearDown() override {
        // The window goes first, while the printers and the data it shows are still there; the
        // base fixture is taken down last.
        CloseManager();
        UseSystemPrinters();
        ReportRunTest::TearDown();
    }
    // The current user with the rights on the report manager.
    static void ManagerUser(std::initializer_list<qint32> rights) {
        // A fresh user on each call, so rights do not add up: after ManagerUser({RightZmenit}) the
        // user lacks RightPouzit even if an earlier call granted it.
        auto u = std::make_unique<TBoUser>(&SystemApp().DbUser());
        u->SetID(8);
        // The rights record for kFirmaSpolecne is added before SetRight fills it under the same
        // key.
        u->AddRights(std::make_unique<TOpravneni>(kFirmaSpolecne));
        for (qint32 right : rights)
            u->SetRight(kFirmaSpolecne, EntitaSpravceSestav, true, right);
        // Ownership passes to the application here and u is empty afterwards, so the rights have
        // to be set before this line.
        SystemApp().SetBoUser(std::move(u));
    }
    // Leaves no manager window behind, whether CloseForm deletes it at once, later or not at all.
    // Does nothing when none is open.
    static void CloseManager() {
        if (TfmSestavy *open = fmSestavy())
            open->CloseForm();
        // A deleteLater posted by CloseForm would otherwise wait for an event loop that the test
        // does not return to. Qt delivers deferred deletes from sendPostedEvents when they are
        // asked for by type, as here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The global is asked again instead of reusing the earlier pointer, which may dangle once
        // the deferred delete has run.
        if (TfmSestavy *left = fmSestavy())
            delete left;
    }
    // Opens the window through the provider, the way the rest of the program reaches it. The
    // reference is good until CloseManager, after which a test has to call this again.
    TfmSestavy &Manager() {
        FormsProviders().Reports().ZobrazSestavy();
        EXPECT_TRUE(fmSestavy());
        return *fmSestavy();
    }
    // Writes the file into the group's folder and selects it in the (re)built tree.
    TReportRec *Select(TfmSestavy &manager, const QString &group, const QString &fileName,
                       const QByteArray &content = "[Nastaveni]\r\n") {
        const QString path = Path(group, fileName);
        Write(path, content);
        // The tree was read before this file was written, so without a rescan SelectDefinition
        // would have no entry for the path.
        manager.RefreshData();
        EXPECT_TRUE(manager.SelectDefinition(path)) << fileName.toStdString();
        return manager.SelectedReport();
    }
    // An empty file name gives the folder with a closing slash, which DefaultMarkMovesAndClears
    // uses to build further paths. The tree must be built and the group name be in exact case,
    // because both results are used directly.
    static QString Path(const QString &group, const QString &fileName) {
        return ReportGroups()->FindGroup(group)->FolderPath() + u'/' + fileName;
    }
    // Creates missing folders such as Predlohy and replaces an existing file, since WriteOnly
    // truncates. The file closes when the function returns, so the content is on disk before the
    // manager reads it. The function returns void because ASSERT_TRUE needs that, and a failure
    // leaves this helper but not the calling test.
    static void Write(const QString &path, const QByteArray &content) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // A missing file reads as empty bytes, so comparing with non-empty content also proves that
    // the file exists. Line ends are kept as they are, because the file is not opened in text
    // mode.
    static QByteArray Read(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Looks into the group's own folder without sub-folders. The sorting by name lets lists taken
    // before and after a command be compared directly.
    static QStringList Files(const QString &group, const QString &filter = QStringLiteral("*.txt")) {
        return QDir(ReportGroups()->FindGroup(group)->FolderPath())
            .entryList({filter}, QDir::Files, QDir::Name);
    }
    static QString IniValue(const QString &file, const QString &section, const QString &key) {
        TExIniFile ini(file);
        return ini.ReadString(section, key, QStringLiteral("<none>"));
    }
};

// A marked-records source of a closed window: listed in [Data] Tabulky it stops every run,
// otherwise "V&šechny záznamy" runs alone.
TEST_F(ReportManagerTest, MarkedSourceOfAClosedWindow) {
    TfmSestavy &m = Manager();
    const struct {
        const char *file;
        QByteArray content;
        bool runs;
    } cases[] = {
        {"01SS@Listed.txt",
         "[Nastaveni]\r\nZdrojOznacenychZaznamu=taZavreneOkno\r\n[Data]\r\nTabulky=taZavreneOkno\r\n", false},
        {"02SS@NotListed.txt",
         "[Nastaveni]\r\nZdrojOznacenychZaznamu=taZavreneOkno\r\n[Data]\r\nTabulky=taJina\r\n", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(Select(m, QStringLiteral("Pokladna"), QString::fromLatin1(c.file), c.content));
        const Ui::fmSestavy &ui = *m.ui();
        EXPECT_EQ(ui.acNahled->isEnabled(), c.runs);
        EXPECT_EQ(ui.acTisk->isEnabled(), c.runs);
        // The three ranges that need the rows of the source stay closed in both cases. What
        // differs is whether Vsechny is left as a way to run.
        EXPECT_FALSE(ui.Aktualni->isEnabled());
        EXPECT_FALSE(ui.Oznacene->isEnabled());
        EXPECT_FALSE(ui.PodleFiltru->isEnabled());
        EXPECT_EQ(ui.Vsechny->isEnabled(), c.runs);
        if (c.runs) {
            EXPECT_TRUE(ui.Vsechny->isChecked());
        }
    }
}

// The range: without marks "&Označené" is refused and the choice repaired to the first enabled
// range in the order Vsechny, Aktualni, Oznacene, PodleFiltru; the period waits for a range of
// more than one record.
TEST_F(ReportManagerTest, PrintRangeMarksAndRepair) {
    // One record gives the current-record range something to stand on, while nothing is marked
    // yet.
    Pokladna({{"P", "0001", "P0001", "3.1.2024", "Tržba", "100", "P"}});
    TfmSestavy &m = Manager();
    const Ui::fmSestavy &ui = *m.ui();
    ASSERT_TRUE(
        Select(m, QStringLiteral("Pokladna"), QStringLiteral("01SS@Doklad.txt"),
               "[Nastaveni]\r\nZdrojOznacenychZaznamu=taPokladna\r\n[Obdobi]\r\nKdyVystaveno=OdDo\r\n"));
    // setChecked works on a disabled button, where click() would do nothing, so it can force the
    // refused choice. It emits no clicked signal, hence the direct call of UpdateControls.
    ui.Oznacene->setChecked(true);
    m.UpdateControls();
    EXPECT_FALSE(ui.Oznacene->isEnabled());
    // Vsechny is enabled and first in the repair order, so it takes over from Oznacene.
    EXPECT_TRUE(ui.Vsechny->isChecked());
    EXPECT_TRUE(ui.acNahled->isEnabled());
    EXPECT_TRUE(ui.DatumOd->isEnabled());

    ui.Aktualni->click();
    // The definition still has its [Obdobi] key; the edits close because the current record is a
    // single one.
    EXPECT_FALSE(ui.DatumOd->isEnabled());
    EXPECT_FALSE(ui.DatumDo->isEnabled());
    EXPECT_TRUE(ui.acNahled->isEnabled());

    // A definition that refuses "all records": the repair takes the current record.
    ASSERT_TRUE(Select(m, QStringLiteral("Pokladna"), QStringLiteral("02SS@Bez.txt"),
                       "[Nastaveni]\r\nZdrojOznacenychZaznamu=taPokladna\r\nVsechny=0\r\n"));
    // Vsechny=0 disables this button, so the choice is again forced with setChecked. The repair
    // skips it and takes the next in the order, Aktualni.
    ui.Vsechny->setChecked(true);
    m.UpdateControls();
    EXPECT_TRUE(ui.Aktualni->isChecked());
    // Marks allow "&Označené"; without an [Obdobi] key the period edits are closed.
    c->taPokladna->First();
    ASSERT_TRUE(c->taPokladna->MarkedRows());
    // First() above puts the cursor on a record, and that record is the one marked here.
    c->taPokladna->MarkedRows()->ToggleCurrent();
    // The mark was set on the data and not in the window. Without this update Oznacene would still
    // be disabled and the click below would have no effect.
    m.UpdateControls();
    ui.Oznacene->click();
    EXPECT_TRUE(ui.Oznacene->isChecked());
    EXPECT_TRUE(ui.acTisk->isEnabled());
    ui.Vsechny->setEnabled(true);
    // Marked records are a range that may hold more than one record, so here it is the lack of an
    // [Obdobi] key that keeps the edit closed.
    EXPECT_FALSE(ui.DatumOd->isEnabled());
}

// Preview and print run the selected definition with the window's copies on the program's
// printer, whose driver here does not print copies (one job per copy).
TEST_F(ReportManagerTest, PreviewAndPrintRunTheDefinition) {
    Pokladna({{"P", "0001", "P0001", "3.1.2024", "Tržba", "100", "P"}});
    TfmSestavy &m = Manager();
    ASSERT_TRUE(Select(m, QStringLiteral("Pokladna"), QStringLiteral("07SS@Doklady.txt"),
                       "[Nastaveni]\r\nZdrojOznacenychZaznamu=taPokladna\r\n"
                       "[Data]\r\nZdroj=Datamodul\r\nTabulky=taPokladna\r\n"));
    m.ui()->fseKopii->setValue(2);
    m.ui()->acNahled->trigger();
    // Two copies are set, yet the preview is shown once.
    EXPECT_EQ(m_previews->shown.size(), 1u);
    m.ui()->acTisk->trigger();
    // Two copies give two entries of 1 and not a single entry of 2; the preview before added none.
    EXPECT_EQ(jobs, (std::vector<int>{1, 1}));
    // The number of copies has reached the definition's own file through running it, with no other
    // definition selected in between.
    EXPECT_EQ(IniValue(m.SelectedReport()->FileName(), QStringLiteral("Nastaveni"), QStringLiteral("Kopii")),
              QStringLiteral("2"));
}

// The default mark: a sub-group's default loses it to the marked one (both files renamed);
// clearing it leaves the group without a default.
TEST_F(ReportManagerTest, DefaultMarkMovesAndClears) {
    // The flag text is worked out for the unit that is open, because a definition counts as
    // default just for the unit types in its flags. A fixed number in the file names would tie the
    // test to one type.
    const QString flags = DefaultFlagsToText(DefaultFlag(CurrentDefaultElement()));
    const QString folder = Path(QStringLiteral("Banka"), QString());
    // Removes the definitions already in both folders, since one of them could carry the default
    // mark and win over the files written below.
    for (const QString &dir : {folder, folder + QStringLiteral("Kontroly/")})
        for (const QString &f : QDir(dir).entryList({QStringLiteral("*.txt")}, QDir::Files))
            QFile::remove(dir + f);
    TfmSestavy &m = Manager();
    // Written before Select, whose rescan then reads the sub-group's file together with the new
    // one in Banka.
    Write(folder + QStringLiteral("Kontroly/01SS@") + flags + QStringLiteral("@Podrizena.txt"),
          "[Nastaveni]\r\n");
    TReportRec *rec = Select(m, QStringLiteral("Banka"), QStringLiteral("50SS@Hlavni.txt"));
    ASSERT_TRUE(rec);
    TReportGroup *banka = rec->Group();
    ASSERT_TRUE(banka->DefaultDefinition());
    // Banka has no default of its own yet and takes the one from Kontroly. The command still
    // offers to set the mark, as the default is not the selected definition.
    EXPECT_EQ(banka->DefaultDefinition()->GetNazev(), QStringLiteral("Podrizena"));
    EXPECT_EQ(m.ui()->acNastavitVychozi->text(), QStringLiteral("Nastavit jako základní sestavu"));

    m.acNastavitVychoziExecute();
    // Compared by pointer: the file gets a new name, but the record object stays the same and rec
    // remains usable.
    EXPECT_EQ(banka->DefaultDefinition(), rec);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("50SS@") + flags + QStringLiteral("@Hlavni.txt")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("Kontroly/01SS@Podrizena.txt")));
    EXPECT_TRUE(m.ui()->TreeView1->currentItem()->font(0).bold());
    EXPECT_EQ(m.ui()->acNastavitVychozi->text(), QStringLiteral("Zrušit označení sestavy jako základní"));

    // The same command now works as a switch and clears the mark. The sub-group lost its own in
    // the step before, so there is nothing to fall back on and the default becomes null.
    m.acNastavitVychoziExecute();
    EXPECT_EQ(banka->DefaultDefinition(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("50SS@Hlavni.txt")));
    EXPECT_FALSE(m.ui()->TreeView1->currentItem()->font(0).bold());

    // Another station deleted the file meanwhile: the message, and the tree without it.
    QFile::remove(folder + QStringLiteral("50SS@Hlavni.txt"));
    // Answers the message box that the command raises and keeps its text for the check below.
    ScriptedResponder answer{IDOK};
    m.acNastavitVychoziExecute();
    EXPECT_EQ(answer.texts().size(), 1);
    // The command has read the folder again, so the path that could be selected before is no
    // longer in the tree.
    EXPECT_FALSE(m.SelectDefinition(folder + QStringLiteral("50SS@Hlavni.txt")));
}

// Copies: the proposed names, the template copied under a free name and named by Predloha, no
// flags copied, Storno copies nothing, and names that would leave the folder or break the file
// name stay in the group's folder and parse back.
TEST_F(ReportManagerTest, CopyOfADefinition) {
    TfmSestavy &m = Manager();
    const QString flags = DefaultFlagsToText(DefaultFlag(CurrentDefaultElement()));
    Write(Path(QStringLiteral("Banka"), QStringLiteral("Predlohy/kniha.qr2")), "template");
    // The original has the code ES and carries default flags, so the copy can be checked for what
    // it takes over and what it drops.
    const QString original = QStringLiteral("10ES@") + flags + QStringLiteral("@Kniha.txt");
    ASSERT_TRUE(Select(m, QStringLiteral("Banka"), original, "[Nastaveni]\r\nPredloha=kniha.qr2\r\n"));

    QStringList offered;
    QString typed;
    // Handles the name dialog for the rest of the test, steered by typed, which is captured by
    // reference: empty accepts the proposed name, "<storno>" cancels and other text is entered as
    // the new name. The reference cast throws if a different dialog turns up.
    DialogDriver driver([&](QWidget &w) {
        auto &dialog = dynamic_cast<TfmAskStr &>(w);
        offered << dialog.ui()->feStr->text();
        if (typed == QStringLiteral("<storno>"))
            return int(mrCancel);
        if (!typed.isEmpty())
            dialog.ui()->feStr->setText(typed);
        return int(mrOk);
    });
    m.acZkopirovatExecute();
    ASSERT_TRUE(m.SelectedReport());
    EXPECT_EQ(m.SelectedReport()->GetNazev(), QStringLiteral("Kopie Kniha"));
    // The first letter of the code is kept and the second turns from S to K, which marks the
    // definition as a copy; compare DeleteOfACopy, where K may be deleted and S may not.
    EXPECT_EQ(m.SelectedReport()->Code(), QStringLiteral("EK"));
    // With flags taken over, the group would have two definitions marked as default for the same
    // unit.
    EXPECT_EQ(m.SelectedReport()->DefaultFlags(), 0);
    EXPECT_EQ(
        IniValue(m.SelectedReport()->FileName(), QStringLiteral("Nastaveni"), QStringLiteral("Predloha")),
        QStringLiteral("kniha (2).qr2"));
    // The name kniha.qr2 is taken by the original's template, so the copy goes to "kniha (2).qr2"
    // with the same content.
    EXPECT_EQ(Read(Path(QStringLiteral("Banka"), QStringLiteral("Predlohy/kniha (2).qr2"))), "template");

    // Copying moved the selection to the new definition. Without going back to the original, the
    // next call would copy the copy.
    ASSERT_TRUE(m.SelectDefinition(Path(QStringLiteral("Banka"), original)));
    m.acZkopirovatExecute();
    // The first copy took "Kopie Kniha", so the second proposal counts on to "Kopie(2) Kniha".
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Kopie Kniha"), QStringLiteral("Kopie(2) Kniha")}));
    EXPECT_EQ(m.SelectedReport()->GetNazev(), QStringLiteral("Kopie(2) Kniha"));

    const QStringList before = Files(QStringLiteral("Banka"));
    typed = QStringLiteral("<storno>");
    ASSERT_TRUE(m.SelectDefinition(Path(QStringLiteral("Banka"), original)));
    m.acZkopirovatExecute();
    EXPECT_EQ(Files(QStringLiteral("Banka")), before);

    // A slash or backslash would lead into another folder, and "@" separates the parts of a
    // definition's file name. They are dropped and the rest is kept: "..\x" becomes "..x" and
    // "A@B" becomes "AB".
    const struct {
        const char *typed;
        const char *name;
    } names[] = {{"..\\x", "..x"}, {"a/b", "ab"}, {"A@B", "AB"}};
    for (const auto &n : names) {
        SCOPED_TRACE(n.typed);
        typed = QString::fromLatin1(n.typed);
        ASSERT_TRUE(m.SelectDefinition(Path(QStringLiteral("Banka"), original)));
        m.acZkopirovatExecute();
        ASSERT_TRUE(m.SelectedReport());
        // The name is read back from the selected record, so a file name that parsed differently
        // from what was typed would show here.
        EXPECT_EQ(m.SelectedReport()->GetNazev(), QString::fromLatin1(n.name));
        EXPECT_EQ(QFileInfo(m.SelectedReport()->FileName()).absolutePath(),
                  QFileInfo(Path(QStringLiteral("Banka"), original)).absolutePath());
    }
    // A name of nothing but forbidden characters writes nothing.
    typed = QStringLiteral("@/");
    ScriptedResponder answer{IDOK};
    ASSERT_TRUE(m.SelectDefinition(Path(QStringLiteral("Banka"), original)));
    // Taken after the copies made in the loop, so the comparison below covers just the refused
    // name.
    const QStringList all = Files(QStringLiteral("Banka"));
    m.acZkopirovatExecute();
    EXPECT_EQ(answer.texts(), QStringList{QStringLiteral("Zadejte název kopie sestavy.")});
    EXPECT_EQ(Files(QStringLiteral("Banka")), all);
}

// Deleting: a copy that shares the original's template leaves it; one with its own template
// takes it along; supplied definitions cannot be deleted; No deletes nothing.
TEST_F(ReportManagerTest, DeleteOfACopy) {
    TfmSestavy &m = Manager();
    const QString shared = Path(QStringLiteral("Banka"), QStringLiteral("Predlohy/spolecna.qr2"));
    const QString own = Path(QStringLiteral("Banka"), QStringLiteral("Predlohy/vlastni.qr2"));
    Write(shared, "shared");
    Write(own, "own");
    Write(Path(QStringLiteral("Banka"), QStringLiteral("01ES@Original.txt")),
          "[Nastaveni]\r\nPredloha=Spolecna.qr2\r\n");
    // The original names the template with a capital S and the copy below with a small one.
    // Deleting the copy must still see that the two share it, so the comparison has to ignore
    // letter case.
    ASSERT_TRUE(Select(m, QStringLiteral("Banka"), QStringLiteral("01ES@Original.txt"),
                       "[Nastaveni]\r\nPredloha=Spolecna.qr2\r\n"));
    // S as the second letter of the code means a supplied definition, for which the command is
    // closed.
    EXPECT_FALSE(m.ui()->acSmazat->isEnabled());

    ASSERT_TRUE(Select(m, QStringLiteral("Banka"), QStringLiteral("02EK@Sdilena.txt"),
                       "[Nastaveni]\r\nPredloha=spolecna.qr2\r\n"));
    EXPECT_TRUE(m.ui()->acSmazat->isEnabled());
    {
        // The block ends this responder before the next one is made, so each answer applies to its
        // own question.
        ScriptedResponder answer{IDNO};
        m.acSmazatExecute();
        EXPECT_EQ(answer.texts(), QStringList{QStringLiteral("Opravdu chcete smazat sestavu \nSdilena?")});
    }
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("Banka"), QStringLiteral("02EK@Sdilena.txt"))));
    {
        ScriptedResponder answer{IDYES};
        m.acSmazatExecute();
    }
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("Banka"), QStringLiteral("02EK@Sdilena.txt"))));
    EXPECT_TRUE(QFileInfo::exists(shared));

    // The code EX can be deleted just as EK can. No other definition written here names
    // vlastni.qr2, so the template goes with it.
    ASSERT_TRUE(Select(m, QStringLiteral("Banka"), QStringLiteral("03EX@Vlastni.txt"),
                       "[Nastaveni]\r\nPredloha=vlastni.qr2\r\n"));
    {
        ScriptedResponder answer{IDYES};
        m.acSmazatExecute();
    }
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("Banka"), QStringLiteral("03EX@Vlastni.txt"))));
    EXPECT_FALSE(QFileInfo::exists(own));
}

// Restoring: the template equals its backup again, the backup stays, the code goes back from R
// to S; without a backup nothing changes.
TEST_F(ReportManagerTest, RestoreOfAnEditedTemplate) {
    TfmSestavy &m = Manager();
    const QString templ = Path(QStringLiteral("Banka"), QStringLiteral("Predlohy/vypis.qr2"));
    Write(templ, "edited");
    // R as the second letter of the code stands for an edited template and opens the restore
    // command.
    ASSERT_TRUE(Select(m, QStringLiteral("Banka"), QStringLiteral("05ER@Vypis.txt"),
                       "[Nastaveni]\r\nPredloha=vypis.qr2\r\n"));
    EXPECT_TRUE(m.ui()->acObnovit->isEnabled());
    {
        ScriptedResponder answer{IDOK};
        m.acObnovitExecute();
        // Stops the test when no message came, because the next line reads the first entry.
        ASSERT_EQ(answer.texts().size(), 1);
        EXPECT_TRUE(answer.texts()[0].startsWith(QStringLiteral("Chyba při obnovení předlohy sestavy \n")));
    }
    EXPECT_EQ(Read(templ), "edited");
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("Banka"), QStringLiteral("05ER@Vypis.txt"))));

    // From here a backup exists, so the same command succeeds. No responder is set up, as no
    // message is expected.
    Write(TemplateBackupPath(templ), "original");
    m.acObnovitExecute();
    EXPECT_EQ(Read(templ), "original");
    // The backup is copied and not moved, so a later edit can be undone in the same way.
    EXPECT_EQ(Read(TemplateBackupPath(templ)), "original");
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("Banka"), QStringLiteral("05ES@Vypis.txt"))));
    ASSERT_TRUE(m.SelectedReport());
    EXPECT_EQ(m.SelectedReport()->Code(), QStringLiteral("ES"));
    // The selection has followed the file to its new name, and with the code back at ES there is
    // nothing left to restore.
    EXPECT_FALSE(m.ui()->acObnovit->isEnabled());
    // The template also takes over the file time of the backup, instead of getting the time of the
    // copying.
    EXPECT_EQ(QFileInfo(templ).lastModified(), QFileInfo(TemplateBackupPath(templ)).lastModified());
}

// The printer page keeps each printer's settings; the definition keeps its copies and printer.
TEST_F(ReportManagerTest, PrinterPageAndPrintSettings) {
    TfmSestavy &m = Manager();
    const Ui::fmSestavy &ui = *m.ui();
    const QString ini = main->GetUserIniFileName();
    // The section name in the user's ini file is built from the printer's name, which keeps the
    // settings of the two printers apart.
    const QString sectionA = QStringLiteral("Tiskarna ") + kPrinterA;
    const QString sectionB = QStringLiteral("Tiskarna ") + kPrinterB;
    // Loading wrote nothing; the defaults are the first position and the driver's copies.
    EXPECT_EQ(IniValue(ini, sectionA, QStringLiteral("Top")), QStringLiteral("<none>"));
    EXPECT_TRUE(ui.rbTiskVpravoNahoru->isChecked());
    EXPECT_FALSE(ui.OvladacUmiKopie->isChecked());

    ui.HorniOkraj->setValue(7);
    // The margin is stored as soon as the edit changes, without switching the printer or closing
    // the window.
    EXPECT_EQ(IniValue(ini, sectionA, QStringLiteral("Top")), QStringLiteral("7"));
    {
        TExIniFile file(ini);
        // Stored values for the second printer that differ from those of the first, so the switch
        // below shows whether the page loads them.
        file.WriteInteger(sectionB, QStringLiteral("Top"), 3);
        file.WriteInteger(sectionB, QStringLiteral("MensiFormat"), 3);
    }
    ui.rbTiskVpravoNaStred->click();
    ui.cbTiskarny->setCurrentIndex(1);
    // Setting the index from code does not emit activated, as a user's choice would, so the
    // handler is called directly.
    m.cbTiskarnyChange();
    // The position is stored as a number: the middle right one gives 2 for the first printer, and
    // the stored 3 of the second checks the bottom left one.
    EXPECT_EQ(IniValue(ini, sectionA, QStringLiteral("MensiFormat")), QStringLiteral("2"));
    EXPECT_EQ(ui.HorniOkraj->value(), 3);
    EXPECT_TRUE(ui.rbTiskVlevoDolu->isChecked());
    EXPECT_TRUE(ui.OvladacUmiKopie->isChecked());
    EXPECT_EQ(FormsHost().Settings().PrinterName(), kPrinterB);
    // Loading the second printer does not write back values that its section lacked.
    EXPECT_EQ(IniValue(ini, sectionB, QStringLiteral("Left")), QStringLiteral("<none>"));

    TReportRec *rec = Select(m, QStringLiteral("Banka"), QStringLiteral("01SS@Vypis.txt"));
    ASSERT_TRUE(rec);
    // The path is kept as text because the next Select rescans the folder, after which rec may no
    // longer point to a live definition.
    const QString file = rec->FileName();
    ui.fseKopii->setValue(3);
    ui.rbRepJinaTiskarna->click();
    EXPECT_FALSE(ui.rbRepVychoziTiskarna->isChecked());
    // Index 0 is the first printer, although the program's own printer is now the second one.
    ui.cbRepTiskarny->setCurrentIndex(0);
    // Selecting another definition makes the manager store the print settings of the one it
    // leaves.
    ASSERT_TRUE(Select(m, QStringLiteral("Banka"), QStringLiteral("02SS@Jina.txt")));
    EXPECT_EQ(IniValue(file, QStringLiteral("Nastaveni"), QStringLiteral("Kopii")), QStringLiteral("3"));
    EXPECT_EQ(IniValue(file, QStringLiteral("Nastaveni"), QStringLiteral("PouzitVychoziTiskarnu")),
              QStringLiteral("0"));
    EXPECT_EQ(IniValue(file, QStringLiteral("Nastaveni"), QStringLiteral("Tiskarna")), kPrinterA);
    // SelectDefinition and not Select, which would write the file anew and wipe the settings just
    // stored.
    ASSERT_TRUE(m.SelectDefinition(file));
    EXPECT_EQ(ui.fseKopii->value(), 3);
    EXPECT_TRUE(ui.rbRepJinaTiskarna->isChecked());
    // Back to the program's printer: when the definition is left in the next step, its Tiskarna
    // key is removed and not kept as a leftover.
    ui.rbRepVychoziTiskarna->click();
    ASSERT_TRUE(m.SelectDefinition(Path(QStringLiteral("Banka"), QStringLiteral("02SS@Jina.txt"))));
    EXPECT_EQ(IniValue(file, QStringLiteral("Nastaveni"), QStringLiteral("Tiskarna")),
              QStringLiteral("<none>"));
}

// Rights: 101 shows preview and print, 102 the other commands. No printer leaves the text and
// refuses printing, with its reason in the print command's tip, but the preview runs: the main
// window's preview shows it, its print says it cannot.
TEST_F(ReportManagerTest, RightsAndNoPrinter) {
    const struct {
        std::initializer_list<qint32> rights;
        bool run, change;
    } cases[] = {{{RightZmenit}, false, true}, {{RightPouzit}, true, false}};
    Write(Path(QStringLiteral("Banka"), QStringLiteral("Predlohy/p.qr2")), "t");
    for (const auto &c : cases) {
        // The user is set before the window opens and the window is closed at the end of the
        // round, so each set of rights meets a new one.
        ManagerUser(c.rights);
        TfmSestavy &m = Manager();
        ASSERT_TRUE(Select(m, QStringLiteral("Banka"), QStringLiteral("01EK@Vypis.txt"),
                           "[Nastaveni]\r\nPredloha=p.qr2\r\n"));
        const Ui::fmSestavy &ui = *m.ui();
        EXPECT_EQ(ui.acNahled->isVisible(), c.run);
        EXPECT_EQ(ui.acTisk->isVisible(), c.run);
        for (QAction *a : {ui.acUpravit, ui.acZkopirovat, ui.acSmazat, ui.acObnovit, ui.acNastavitVychozi})
            EXPECT_EQ(a->isVisible(), c.change) << a->objectName().toStdString();
        CloseManager();
    }
    ManagerUser({RightPouzit, RightZmenit});
    // An empty list, set before the window opens, stands for a computer without a printer.
    SetInstalledPrinters(TPrinterList{});
    Pokladna({{"P", "0001", "P0001", "3.1.2024", "Tržba", "100", "P"}});
    TfmSestavy &m = Manager();
    const Ui::fmSestavy &ui = *m.ui();
    ASSERT_TRUE(Select(m, QStringLiteral("Pokladna"), QStringLiteral("07SS@Doklady.txt"),
                       "[Nastaveni]\r\nZdrojOznacenychZaznamu=taPokladna\r\n"
                       "[Data]\r\nZdroj=Datamodul\r\nTabulky=taPokladna\r\n"
                       "[Popis]\r\nDoklady pokladny\r\n"));
    EXPECT_TRUE(ui.cbTiskarny->currentText().startsWith(QStringLiteral("Není definována žádná tiskárna.")));
    // The combo box of the printer page shows a message in place of a printer, while that of the
    // definition stays empty.
    EXPECT_EQ(ui.cbRepTiskarny->count(), 0);
    EXPECT_FALSE(ui.btVlastnostiTiskarny->isEnabled());
    // The list type is spelled out because the controls are of different widget classes, from
    // which a common pointer type cannot be deduced.
    for (QWidget *control : std::initializer_list<QWidget *>{ui.cbRepTiskarny, ui.rbRepVychoziTiskarna,
                                                             ui.rbRepJinaTiskarna, ui.HorniOkraj})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_EQ(ui.laPopisSestavy->text(), QStringLiteral("Doklady pokladny"));
    EXPECT_TRUE(ui.acNahled->isEnabled());
    EXPECT_TRUE(ui.Vsechny->isEnabled());
    EXPECT_FALSE(ui.acTisk->isEnabled());
    EXPECT_TRUE(ui.acTisk->toolTip().startsWith(QStringLiteral("Není definována žádná tiskárna")));
    // CanPrint stays true without a printer. The refusal comes from PrintDefaultReport, as a
    // message and with no job.
    EXPECT_TRUE(m.CanPrint());
    ScriptedResponder answer{IDOK};
    m.PreviewDefaultReport();
    EXPECT_EQ(m_previews->shown.size(), 1u);
    m.PrintDefaultReport();
    EXPECT_TRUE(jobs.empty());
    EXPECT_EQ(answer.texts(), QStringList{QStringLiteral("Sestavu nelze vytiskout")});

    // A printer installed later: the next update allows printing and gives the tip back.
    SetInstalledPrinters(TPrinterList{{kPrinterA}, kPrinterA});
    // The printer list was changed behind the open window, and this call is enough for it to take
    // notice without being opened again.
    m.UpdateControls();
    EXPECT_TRUE(ui.acTisk->isEnabled());
    EXPECT_EQ(ui.acTisk->toolTip(), QStringLiteral("Tisk sestavy"));
}

// SelectGroup: the group of that folder name in exact case and with children.
TEST_F(ReportManagerTest, SelectGroupByFolder) {
    TfmSestavy &m = Manager();
    Write(Path(QStringLiteral("Banka"), QStringLiteral("01SS@Vypis.txt")), "[Nastaveni]\r\n");
    m.RefreshData();
    EXPECT_FALSE(m.SelectGroup(QStringLiteral("banka")));
    EXPECT_TRUE(m.SelectGroup(QStringLiteral("Banka")));
    ASSERT_TRUE(m.ui()->TreeView1->currentItem());
    EXPECT_EQ(m.ui()->TreeView1->currentItem()->text(0),
              ReportGroups()->FindGroup(QStringLiteral("Banka"))->Caption());
    // Selecting the group also opens it, which is why its picture below is 3 and not 2.
    EXPECT_TRUE(m.ui()->TreeView1->currentItem()->isExpanded());
    // A group of the second level: picture 2, open 3; a supplied definition 6.
    EXPECT_EQ(m.ui()->TreeView1->currentItem()->data(0, TfmSestavy::kIconRole).toInt(), 3);
    EXPECT_FALSE(m.ui()->TreeView1->currentItem()->icon(0).isNull());
    m.ui()->TreeView1->currentItem()->setExpanded(false);
    EXPECT_EQ(m.ui()->TreeView1->currentItem()->data(0, TfmSestavy::kIconRole).toInt(), 2);
    m.ui()->TreeView1->currentItem()->setExpanded(true);
    // A definition below the group stays selected.
    ASSERT_TRUE(m.SelectDefinition(Path(QStringLiteral("Banka"), QStringLiteral("01SS@Vypis.txt"))));
    EXPECT_EQ(m.ui()->TreeView1->currentItem()->data(0, TfmSestavy::kIconRole).toInt(), 6);
    EXPECT_TRUE(m.SelectGroup(QStringLiteral("Banka")));
    // With a definition below the group already selected, SelectGroup reports success but does not
    // move the selection up to the group itself.
    EXPECT_TRUE(m.SelectedReport());
    // A group without children is not selected.
    const QString empty = Path(QStringLiteral("Banka"), QStringLiteral("Kontroly/"));
    // Empties the sub-group's folder, so that after the rescan it has no children in the tree.
    for (const QString &f : QDir(empty).entryList({QStringLiteral("*.txt")}, QDir::Files))
        QFile::remove(empty + f);
    m.RefreshData();
    // Success alone is not taken as wrong, since another group may have the same folder name; it
    // must not be the one under Banka. The parent is looked at just when something was selected.
    EXPECT_FALSE(m.SelectGroup(QStringLiteral("Kontroly")) &&
                 m.ui()->TreeView1->currentItem()->parent()->text(0) ==
                     ReportGroups()->FindGroup(QStringLiteral("Banka"))->Caption());
    // The popup menu in its order.
    QStringList order;
    for (QAction *a : m.PopupMenu1()->actions())
        order << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(order, (QStringList{"acNahled", "acTisk", "acNastavitVychozi", "-", "acUpravit", "acZkopirovat",
                                  "acSmazat", "acObnovit"}));
}

// The envelope dialog stores five address lines, removes what is missing and the first kind,
// stores on Storno too; only "&Upravit" lets the designer open.
TEST_F(ReportManagerTest, EnvelopeDialog) {
    const QString ini = main->GetUserIniFileName();
    // Seven lines go over the limit of five, two lines must clear what the first round stored, and
    // the last round ends with the answer that asks for editing.
    const struct {
        QString address;
        int result;
        bool edit;
    } cases[] = {
        {QStringLiteral("1\n2\n3\n4\n5\n6\n7"), mrOk, false},
        {QStringLiteral("a\nb"), mrCancel, false},
        {QStringLiteral("x"), mrYes, true},
    };
    int shown = 0;
    for (const auto &c : cases) {
        DialogDriver driver([&](QWidget &w) {
            auto &dialog = dynamic_cast<TfmVlastnostiObalky &>(w);
            // Counted before the checks, so inside the dialog and after it shown is the number of
            // the current round, starting at 1.
            ++shown;
            // The second dialog opens with the kind that the first round stored, and the third
            // with the first kind, which the second round stored by removing the key.
            if (shown == 2) {
                EXPECT_EQ(dialog.ui()->Druh->currentText(), QStringLiteral("Doporučeně"));
            }
            if (shown == 3) {
                EXPECT_EQ(dialog.ui()->Druh->currentText(), QStringLiteral("Obyčejný"));
            }
            dialog.ui()->meZpatecniAdresa->setPlainText(c.address);
            dialog.ui()->Nadpis->setText(QStringLiteral("Nadpis %1").arg(shown));
            dialog.ui()->Druh->setCurrentIndex(shown == 1 ? 1 : 0);
            return c.result;
        });
        // The result is true for mrYes alone; OK and Storno both store the values but return
        // false.
        EXPECT_EQ(AskVlastnostiObalky(), c.edit);
        if (shown == 1) {
            EXPECT_EQ(IniValue(ini, QStringLiteral("Obalky"), QStringLiteral("ZpAdresaR5")),
                      QStringLiteral("5"));
            EXPECT_EQ(IniValue(ini, QStringLiteral("Obalky"), QStringLiteral("ZpAdresaR6")),
                      QStringLiteral("<none>"));
            EXPECT_EQ(IniValue(ini, QStringLiteral("Obalky"), QStringLiteral("Druh")),
                      QStringLiteral("Doporučeně"));
        }
        // This round ended with Storno and was stored all the same. Its address has two lines, so
        // R3, which held "3" after the first round, is gone.
        if (shown == 2) {
            EXPECT_EQ(IniValue(ini, QStringLiteral("Obalky"), QStringLiteral("ZpAdresaR2")),
                      QStringLiteral("b"));
            EXPECT_EQ(IniValue(ini, QStringLiteral("Obalky"), QStringLiteral("ZpAdresaR3")),
                      QStringLiteral("<none>"));
            EXPECT_EQ(IniValue(ini, QStringLiteral("Obalky"), QStringLiteral("Druh")),
                      QStringLiteral("<none>"));
            EXPECT_EQ(IniValue(ini, QStringLiteral("Obalky"), QStringLiteral("Nadpis")),
                      QStringLiteral("Nadpis 2"));
        }
    }
}

// Editing: an envelope definition opens in the designer only after "&Upravit"; a restored
// template opened and left unchanged keeps the definition's code and its backup.
TEST_F(ReportManagerTest, EditAfterEnvelopeDialogAndRestore) {
    // Stands in for the designer: it notes the file it was asked to open and changes nothing,
    // which makes it an edit that leaves the template as it was.
    class TCountingDesigner final : public TReportDesignerInterface {
    public:
        void Design(const QString &fileName, TReportGenerator &, QWidget *) override { opened << fileName; }
        QStringList opened;
    };
    auto designer = std::make_unique<TCountingDesigner>();
    // The raw pointer is taken before ownership moves away, to read the list of opened files
    // later. It is good as long as this designer stays installed.
    TCountingDesigner *fake = designer.get();
    SetReportDesignerInterface(std::move(designer));
    // Saves a real template with a title and one band, where other tests get by with plain bytes.
    // Different titles make the backup and the edited template differ.
    auto makeTemplate = [](const QString &path, const QString &title) {
        QDir().mkpath(QFileInfo(path).path());
        TReportTemplate report;
        report.ReportTitle = title;
        report.AddBand(TBandKind::Detail, QStringLiteral("Detail"));
        SaveReportTemplate(report, path);
    };
    TfmSestavy &m = Manager();
    const QString obalka = Path(QStringLiteral("Obalky"), QStringLiteral("Predlohy/obalka.qr2"));
    makeTemplate(obalka, QStringLiteral("Obálka"));
    ASSERT_TRUE(Select(m, QStringLiteral("Obalky"), QStringLiteral("01SS@Obálka.txt"),
                       "[Nastaveni]\r\nPredloha=obalka.qr2\r\n"));
    // The dialog comes up for all three answers, but just the last one leads to the designer, so
    // the list below holds a single entry.
    for (int answer : {int(mrOk), int(mrCancel), int(mrYes)}) {
        DialogDriver driver([&](QWidget &w) {
            EXPECT_TRUE(dynamic_cast<TfmVlastnostiObalky *>(&w));
            return answer;
        });
        m.acUpravitExecute();
    }
    EXPECT_EQ(fake->opened, QStringList{obalka});

    const QString vypis = Path(QStringLiteral("Banka"), QStringLiteral("Predlohy/vypis.qr2"));
    makeTemplate(TemplateBackupPath(vypis), QStringLiteral("Výpis"));
    makeTemplate(vypis, QStringLiteral("Výpis upravený"));
    ASSERT_TRUE(Select(m, QStringLiteral("Banka"), QStringLiteral("05SR@Výpis.txt"),
                       "[Nastaveni]\r\nPredloha=vypis.qr2\r\n"));
    // Read before the two commands, so that a change to the backup by either of them would show.
    const QByteArray backup = Read(TemplateBackupPath(vypis));
    m.acObnovitExecute();
    // Works on the definition just restored, which is still selected under its new name. No dialog
    // driver is active here, as a definition outside the envelope group opens the designer
    // directly.
    m.acUpravitExecute();
    EXPECT_EQ(fake->opened.size(), 2);
    // The restore turned SR into SS. The designer left the template unchanged, so the edit does
    // not turn the code back to R.
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("Banka"), QStringLiteral("05SS@Výpis.txt"))));
    EXPECT_EQ(Read(TemplateBackupPath(vypis)), backup);
    EXPECT_EQ(Read(vypis), backup);
}

// AskStr: OK gives the edited text, Storno leaves the text as it was.
TEST_F(ReportManagerTest, AskStrAnswers) {
    for (int result : {int(mrOk), int(mrCancel)}) {
        DialogDriver driver([&](QWidget &w) {
            auto &dialog = dynamic_cast<TfmAskStr &>(w);
            EXPECT_EQ(dialog.ui()->feStr->text(), QStringLiteral("Kopie Kniha"));
            // The text is changed before Storno as well, so the second round proves that the edit
            // is thrown away and not merely that nothing was typed.
            dialog.ui()->feStr->setText(QStringLiteral("Moje"));
            return result;
        });
        QString text = QStringLiteral("Kopie Kniha");
        EXPECT_EQ(AskStr(text), result == mrOk);
        EXPECT_EQ(text, result == mrOk ? QStringLiteral("Moje") : QStringLiteral("Kopie Kniha"));
    }
}

} // namespace
