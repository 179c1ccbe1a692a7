// The backup and restore wizards as the user drives them: the backup wizard ticks what needs a
// backup, names the archives and builds one per unit with separate files; the restore wizard
// overwrites a unit only after the question, restores it as a new unit on "Ne", and refuses a
// damaged archive or one of another version with OK disabled.

#include "ZalohaFixture.h"

#include "forms/OneCallDialog.h"
#include "lib/AskValue.h"
#include "lib/FileUtils.h"
#include "lib/IniFiles.h"
#include "maintenance/FormZalArchivace.h"
#include "maintenance/FormZalObnova.h"
#include "maintenance/ZalohaDily.h"
#include "platform/core/ZipWriter.h"
#include "system/AccessRights.h"

#include "ui_FormZalArchivace.h"

#include <QtCore/QDate>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>

using namespace zaloha_test;

namespace {

// Drives the backup and restore wizards as real windows and judges them by what they leave behind:
// archives on disk, the data files of the units, and the texts of the message boxes. A test makes
// units with the fixture and queues its box answers in m_boxes, which must happen before the call
// that shows the boxes. It then creates a wizard, calls Initialise, sets the archive name, ticks
// lines and calls btOKClick. Restore tests also call LoadArchive before ticking, because the lines
// come from the archive. Snapshots of a unit's files taken before and after show whether anything
// was written, and ReleaseOneCallDialog ends the wizard's use. The box texts pile up over a whole
// test, so later runs read them from a remembered position or from the end.
class ZalohaWizardTest : public ZalohaTest {
protected:
    void SetUp() override {
        ZalohaTest::SetUp();
        // The wizards are windows and need a widget application. The skip in SetUp also keeps the
        // test body from running.
        if (!widgetApp())
            GTEST_SKIP() << "no widget application";
    }

    // Finds a line by its exact, case-sensitive caption, so that tests need not know where sorting
    // has put a unit. The first match wins; -1 means that no line has the caption.
    static int Line(TfmAbsZalohy &wizard, const QString &caption) {
        for (int i = 0; i < wizard.LineCount(); ++i)
            if (wizard.Item(i)->Caption == caption)
                return i;
        return -1;
    }

    // Looks a widget up by object name and type anywhere below the window. When none fits, the
    // failure is recorded with the name looked for and null is returned.
    template <class T> static T *Child(QWidget &window, const char *name) {
        T *child = window.findChild<T *>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // Builds the file name the backup wizard is expected to propose for today: month and day in
    // two digits each, then the label. On 5 March the label "výběr" gives "0305výběr.zip". The
    // label is filled in last, so a percent sign in it can't be taken for a placeholder.
    static QString Today(const QString &label) {
        const QDate d = QDate::currentDate();
        return QStringLiteral("%1%2%3.zip")
            .arg(d.month(), 2, 10, QLatin1Char('0'))
            .arg(d.day(), 2, 10, QLatin1Char('0'))
            .arg(label);
    }
};

} // namespace

TEST_F(ZalohaWizardTest, TheBackupWizardTicksWhatNeedsABackupAndBuildsSeparateArchives) {
    // The units are created in the reverse of their sorted order, so the list checked below can't
    // match merely by following creation.
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    auto dvorakovi = unitWithData(QStringLiteral("Dvořákovi"), QStringLiteral("Dvorakovi"), false);
    // A TDateTime counts days, so this unit was backed up one day after its last use and needs no
    // new backup. Dvořákovi gets neither time.
    novakovi->KdyPouziti = TDateTime(45000);
    novakovi->KdyZaloha = TDateTime(45001);
    novakovi->Save();
    // Only the system tables item gets a time of last backup; the other program items get zero.
    // The zero also lets the end of the test see that a finished backup records its time.
    for (int code : kZalohaProgramCodes)
        Param().SetKdyZaloha(ZalohaDataGroup(code), TDateTime(code == zcSystemoveTabulky ? 45000 : 0));

    TfmZalArchivace *wizard = CreateForm<TfmZalArchivace>();
    wizard->Initialise();
    auto *cklbZaloha = Child<QTreeWidget>(*wizard, "cklbZaloha");
    // Units sorted by designation, then the program items in their order.
    QStringList captions;
    for (int i = 0; i < wizard->LineCount(); ++i)
        captions << wizard->Item(i)->Caption;
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Dvořákovi"), QStringLiteral("Novákovi"),
                           QStringLiteral("uživatelská nastavení"), QStringLiteral("změněné sestavy"),
                           QStringLiteral("pohledy a filtry"), QStringLiteral("společné seznamy domácností"),
                           QStringLiteral("seznam domácností a uživatelů programu")}));
    // Dvořákovi has no backup yet and is ticked at the start; Novákovi has one newer than its last
    // use and is not.
    EXPECT_TRUE(wizard->Ticked(Line(*wizard, QStringLiteral("Dvořákovi"))));
    EXPECT_FALSE(wizard->Ticked(Line(*wizard, QStringLiteral("Novákovi"))));
    EXPECT_FALSE(wizard->ProgramTicked(zcSystemoveTabulky));
    // Column 2 holds the last backup. Row 0 is Dvořákovi because of the sorting, so the words for
    // a missing backup stand there in red, while row 1, Novákovi, shows a time.
    EXPECT_EQ(cklbZaloha->topLevelItem(0)->text(2), QStringLiteral("nezálohováno"));
    EXPECT_EQ(cklbZaloha->topLevelItem(0)->foreground(2).color(), QColor(Qt::red));
    // The time of the last backup with the date separator of the Czech dates.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d  \\d\\d:\\d\\d$"))
                    .match(cklbZaloha->topLevelItem(1)->text(2))
                    .hasMatch())
        << cklbZaloha->topLevelItem(1)->text(2).toStdString();
    // The proposed name follows the ticks: a general label here, the unit's designation once it is
    // the only one ticked, and a pattern once separate files are in effect.
    EXPECT_EQ(QFileInfo(wizard->ZipName()).fileName(), Today(QStringLiteral("výběr")));

    // One unit alone names the archive; separate files with one unit are not in effect.
    wizard->TickAll(false);
    wizard->SetTicked(Line(*wizard, QStringLiteral("Novákovi")), true);
    // click() toggles the box and emits the signals of a user's press. The setting stays on from
    // here, and takes effect only when a second unit is ticked below.
    Child<QCheckBox>(*wizard, "ckSamostatneSoubory")->click();
    EXPECT_FALSE(wizard->SeparateInEffect());
    EXPECT_EQ(QFileInfo(wizard->ZipName()).fileName(), Today(QStringLiteral("Novákovi")));
    // Two units and a program item: three archives, the location shows the pattern.
    wizard->SetTicked(Line(*wizard, QStringLiteral("Dvořákovi")), true);
    wizard->TickProgram(zcUzivatelskaNastaveni, true);
    EXPECT_TRUE(wizard->SeparateInEffect());
    // The part in angle brackets is a placeholder. Each archive gets its own label there: the
    // designation for a unit, "dp uživatelská nastavení" for the program item.
    EXPECT_EQ(QFileInfo(wizard->ZipName()).fileName(), Today(QStringLiteral("<domácnost>")));
    // Moves the target into the test's archive folder but keeps the placeholder in the name, since
    // the wizard derives the separate names from it.
    wizard->SetZipName(Archive(Today(QStringLiteral("<domácnost>"))));
    ASSERT_TRUE(wizard->bibDalsi()->isEnabled());

    m_boxes.push(IDOK); // "Záloha byla vytvořena."
    EXPECT_TRUE(wizard->btOKClick());
    EXPECT_EQ(m_boxes.texts().value(0), QStringLiteral("Záloha byla vytvořena."));
    // One pattern has to yield three files. On 5 March, for instance, they are "0305dp uživatelská
    // nastavení.zip", "0305Novákovi.zip" and "0305Dvořákovi.zip".
    for (const QString &label : {QStringLiteral("dp uživatelská nastavení"), QStringLiteral("Novákovi"),
                                 QStringLiteral("Dvořákovi")})
        EXPECT_TRUE(QFile::exists(Archive(Today(label)))) << label.toStdString();
    // Opens the program archive again to see that it holds the one program item and none of the
    // units, which went to their own files.
    TZalohaArchiv program(Archive(Today(QStringLiteral("dp uživatelská nastavení"))), Temp());
    ASSERT_EQ(program.Items().size(), 1u);
    EXPECT_EQ(program.Items()[0]->Code, zcUzivatelskaNastaveni);
    // A finished backup clears the ticks and stores its time for the program item, which was set
    // to zero at the start of the test.
    EXPECT_FALSE(wizard->AnyTicked());
    EXPECT_GT(double(Param().KdyZaloha(dgUzivatelskaNastaveni)), 0);
    ReleaseOneCallDialog(wizard);
}

// Ticking the list of units and users while some units are unticked brings up a recommendation to
// back everything up together. "Ano" has to carry it out in full: tick the units, switch separate
// files off and propose the common archive name again.
TEST_F(ZalohaWizardTest, TheUserListWithoutAllUnitsAsksForTheRecommendation) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    auto dvorakovi = unitWithData(QStringLiteral("Dvořákovi"), QStringLiteral("Dvorakovi"), false);
    TfmZalArchivace *wizard = CreateForm<TfmZalArchivace>();
    wizard->Initialise();
    wizard->TickAll(false);
    // Separate files are switched on first so that accepting the recommendation has something to
    // undo.
    Child<QCheckBox>(*wizard, "ckSamostatneSoubory")->setChecked(true);
    m_boxes.push(IDYES);
    // The question comes up inside this call, so its answer has to be in the queue already.
    wizard->TickProgram(zcSystemoveTabulky, true);
    EXPECT_TRUE(m_boxes.texts().value(0).startsWith(QStringLiteral(
        "Doporučujeme zálohovat společně všechny domácnosti a jejich seznam do jednoho souboru.")));
    EXPECT_TRUE(wizard->AllUnitsTicked());
    EXPECT_FALSE(Child<QCheckBox>(*wizard, "ckSamostatneSoubory")->isChecked());
    // The box for all units has to follow the ticks that the answer set, not only a user's own
    // click on it.
    EXPECT_TRUE(Child<QCheckBox>(*wizard, "fckVsechnyFirmy")->isChecked());
    EXPECT_EQ(QFileInfo(wizard->ZipName()).fileName(), Today(QStringLiteral("výběr")));
    // Asked once while the item stays ticked.
    wizard->SetTicked(Line(*wizard, QStringLiteral("Novákovi")), false);
    // Unticking a unit departs from the recommendation again, yet the count of boxes shown stays
    // at the one from before.
    EXPECT_EQ(m_boxes.shown().size(), 1u);
    ReleaseOneCallDialog(wizard);
}

TEST_F(ZalohaWizardTest, TheRestoreWizardOverwritesAfterTheQuestionOrRestoresAsNew) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    TArchivaceItem item(novakovi.get());
    const QString archive = Archive(QStringLiteral("novakovi.zip"));
    ASSERT_TRUE(Build(archive, {&item}, true));
    // Two states are kept for comparison: the files as archived and the files after a later
    // change. A run that restores nothing must leave the second; a run that overwrites must bring
    // back the first.
    const TSnapshot archived = UnitFiles(*novakovi);
    WriteFile(JoinPath(novakovi->GetDataDir(), QStringLiteral("LDATA/S/LFirmaUc.db")), "změněno");
    const TSnapshot changed = UnitFiles(*novakovi);

    // Runs the restore wizard once from opening to release. The answers are queued in the order in
    // which the boxes appear, and the dialog callback serves windows other than message boxes. The
    // driver is a local, so it serves this run only.
    const auto run = [&](std::initializer_list<int> answers, const std::function<int(QWidget &)> &dialog) {
        for (int answer : answers)
            m_boxes.push(answer);
        DialogDriver driver(dialog);
        TfmZalObnova *wizard = CreateForm<TfmZalObnova>();
        wizard->Initialise();
        // The unit's data stay on this computer.
        Child<QCheckBox>(*wizard, "ckObnovitJakoSdilene")->setChecked(false);
        wizard->SetZipName(archive);
        wizard->LoadArchive(true);
        EXPECT_EQ(wizard->LineCount(), 1);
        // Loading an archive ticks nothing by itself here: going on is possible only after a line
        // is ticked.
        EXPECT_FALSE(wizard->bibDalsi()->isEnabled());
        wizard->SetTicked(0, true);
        EXPECT_TRUE(wizard->bibDalsi()->isEnabled());
        // The result is stored because the wizard has to be released before the lambda returns.
        const bool ok = wizard->btOKClick();
        ReleaseOneCallDialog(wizard);
        return ok;
    };
    // For runs in which no window but message boxes may open. One that does fails the test under
    // its object name.
    const auto noDialog = [](QWidget &window) {
        ADD_FAILURE() << "unexpected dialog " << window.objectName().toStdString();
        return 0;
    };

    // "Storno": nothing is restored.
    EXPECT_TRUE(run({IDCANCEL, IDOK}, noDialog));
    EXPECT_EQ(FirstDifference(UnitFiles(*novakovi), changed), QString());
    // The question names the unit overwritten by its designation and folder.
    EXPECT_TRUE(m_boxes.texts().value(0).startsWith(
        QStringLiteral("Data domácnosti Novákovi ve složce %1 budou přepsána daty Novákovi ze zálohy.\n"
                       "Chcete přepsat stávající data?")
            .arg(QDir::toNativeSeparators(novakovi->GetDataDir()))));
    EXPECT_EQ(m_boxes.texts().value(1), QStringLiteral("Nic nebylo obnoveno."));

    // "Ne": a new unit under a free designation and folder; the original stays.
    EXPECT_TRUE(run({IDNO, IDOK}, [](QWidget &window) {
        auto &form = dynamic_cast<TfmAbs &>(window);
        EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("edNazev"))->text(),
                  QStringLiteral("Novákovi v2"));
        form.findChild<QAbstractButton *>(QStringLiteral("btUlozit"))->click();
        return form.ModalResult();
    }));
    // The original must still be in its changed state, which shows that restoring as new wrote
    // nothing into its folder.
    EXPECT_EQ(FirstDifference(UnitFiles(*novakovi), changed), QString());
    // The wizard created the new unit itself, so the test has no object for it and loads the units
    // from the database to find it by designation.
    TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
    firmy.SetDefaultFilter();
    firmy.LoadAll();
    TBoFirma *nova = firmy.FindByOznaceni(QStringLiteral("Novákovi v2"));
    ASSERT_NE(nova, nullptr);
    // The folder "Novakovi" is taken by the original, so the new unit gets "Novakovi2", and its
    // files are those of the archive, not the changed ones.
    EXPECT_EQ(nova->Adresar, QStringLiteral("Novakovi2"));
    EXPECT_EQ(FirstDifference(UnitFiles(*nova), archived), QString());

    // "Ano": the unit's data are those of the archive.
    EXPECT_TRUE(run({IDYES, IDOK}, noDialog));
    EXPECT_EQ(FirstDifference(UnitFiles(*novakovi), archived), QString());
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Obnova dat ze zálohy byla dokončena.\n\nObnoveno: Novákovi"));
    // A run that skipped one of the chosen items names it.
    EXPECT_EQ(
        TfmZalObnova::ZaverecnaZprava({QStringLiteral("Novákovi"), QStringLiteral("Dvořákovi")},
                                      {QStringLiteral("Novákovi")}),
        QStringLiteral("Obnova dat ze zálohy byla dokončena.\n\nObnoveno: Novákovi\nNeobnoveno: Dvořákovi"));
}

// The restore overwrites the unit the archive was made of, found by its ID and folder: past a unit
// of older data that shares its designation (never touched), and under the designation it was
// renamed to since; the question names the unit overwritten with its folder. An archive of no
// unit of this data (deleted since) whose designation two units of older data share is refused in
// words naming both, nothing restored.
TEST_F(ZalohaWizardTest, TheRestoreWizardFindsTheUnitTheArchiveWasMadeOf) {
    auto tajna = unitWithData(QStringLiteral("Tajná"), QStringLiteral("Tajna"), false);
    auto doma = unitWithData(QStringLiteral("Doma"), QStringLiteral("Doma"), false);
    // Both units go into one archive, so the same file serves the runs for Tajná and for Doma,
    // each ticking its line by caption.
    TArchivaceItem a(tajna.get()), b(doma.get());
    const QString archive = Archive(QStringLiteral("obe.zip"));
    ASSERT_TRUE(Build(archive, {&a, &b}, true));
    const TSnapshot archived = UnitFiles(*tajna);
    // The designation differs from "Tajná" only in letter case, which makes this unit a possible
    // wrong match. Its snapshot is taken before the first restore and compared after each restore
    // of Tajná.
    const auto moje = OlderUnit(QStringLiteral("TAJNÁ"), QStringLiteral("Moje"));
    const TSnapshot mojeBefore = UnitFiles(*moje);
    // Restores one line of the archive, chosen by its caption there, and returns just the box
    // texts of this run. The caption stays that of the archive even when the unit has since been
    // renamed.
    const auto run = [&](const QString &caption, std::initializer_list<int> answers) {
        for (int answer : answers)
            m_boxes.push(answer);
        // Earlier runs have left their texts in m_boxes, so the position is remembered and mid()
        // later cuts off what came before.
        const qsizetype shown = m_boxes.texts().size();
        TfmZalObnova *wizard = CreateForm<TfmZalObnova>();
        wizard->Initialise();
        Child<QCheckBox>(*wizard, "ckObnovitJakoSdilene")->setChecked(false);
        wizard->SetZipName(archive);
        wizard->LoadArchive(true);
        wizard->SetTicked(Line(*wizard, caption), true);
        EXPECT_TRUE(wizard->btOKClick());
        ReleaseOneCallDialog(wizard);
        return m_boxes.texts().mid(shown);
    };
    // Builds the expected question from the unit's present designation, its folder and the caption
    // in the archive. After the rename below the two names differ: data of "Tajná 2024" are to be
    // overwritten by data of "Tajná".
    const auto question = [](const TBoFirma &firma, const QString &caption) {
        return QStringLiteral("Data domácnosti %1 ve složce %2 budou přepsána daty %3 ze zálohy.")
            .arg(firma.Oznaceni, QDir::toNativeSeparators(firma.GetDataDir()), caption);
    };

    // The file is changed after the backup; otherwise a restore that did nothing would also match
    // the archived state.
    WriteFile(JoinPath(tajna->GetDataDir(), QStringLiteral("LDATA/S/LFirmaUc.db")), "po záloze");
    QStringList texts = run(QStringLiteral("Tajná"), {IDYES, IDOK});
    EXPECT_TRUE(texts.value(0).startsWith(question(*tajna, QStringLiteral("Tajná"))))
        << texts.value(0).toStdString();
    EXPECT_EQ(FirstDifference(UnitFiles(*tajna), archived), QString());
    EXPECT_EQ(FirstDifference(UnitFiles(*moje), mojeBefore), QString());

    // Renamed since its backup: found all the same, and named as it is now.
    tajna->Oznaceni = QStringLiteral("Tajná 2024");
    // Getting the same ID back shows that the rename was saved to the existing unit and did not
    // make a new one. The search for the archive's unit depends on that ID.
    ASSERT_EQ(tajna->Save(), tajna->ID());
    WriteFile(JoinPath(tajna->GetDataDir(), QStringLiteral("LDATA/S/LFirmaUc.db")), "po přejmenování");
    texts = run(QStringLiteral("Tajná"), {IDYES, IDOK});
    EXPECT_TRUE(texts.value(0).startsWith(question(*tajna, QStringLiteral("Tajná"))))
        << texts.value(0).toStdString();
    EXPECT_EQ(FirstDifference(UnitFiles(*tajna), archived), QString());
    EXPECT_EQ(FirstDifference(UnitFiles(*moje), mojeBefore), QString());

    // Deleted since, and two units of older data share its designation.
    doma->RemoveFirma();
    // These two are made only after the original Doma was removed. With no unit left that the
    // archive was made of, the designation is all there is to go by, and regardless of letter case
    // it fits both.
    const auto doma1 = OlderUnit(QStringLiteral("Doma"), QStringLiteral("Doma1"));
    const auto doma2 = OlderUnit(QStringLiteral("DOMA"), QStringLiteral("Doma2"));
    const TSnapshot doma1Before = UnitFiles(*doma1), doma2Before = UnitFiles(*doma2);
    // Both answers are IDOK: one for the refusal, one for the closing message. No overwrite
    // question is expected.
    texts = run(QStringLiteral("Doma"), {IDOK, IDOK});
    // The whole list is compared, so an additional box would fail the test as well as a wrong
    // text.
    EXPECT_EQ(
        texts,
        (QStringList{QStringLiteral("Označení Doma mají domácnosti Doma ve složce %1 a DOMA ve složce %2. "
                                    "Nelze určit, které data ze zálohy patří; změňte označení jedné z nich a "
                                    "obnovu spusťte znovu.\nObnova Doma nebude provedena.")
                         .arg(QDir::toNativeSeparators(doma1->GetDataDir()),
                              QDir::toNativeSeparators(doma2->GetDataDir())),
                     QStringLiteral("Nic nebylo obnoveno.")}));
    EXPECT_EQ(FirstDifference(UnitFiles(*doma1), doma1Before), QString());
    EXPECT_EQ(FirstDifference(UnitFiles(*doma2), doma2Before), QString());
}

// An archive that lacks tables of the unit says which before "Ano": in the overwrite question,
// or in a question of its own when the unit is overwritten without one. "Ne" there restores
// nothing; "Ano" keeps the unit's tables that the archive does not bring back.
// The wizard restores over a unit only when the user may open it (one of his units, access to
// all, the administrator's rights): else it says so, asks nothing and leaves the unit as it is.
TEST_F(ZalohaWizardTest, TheRestoreWizardRefusesAUnitTheUserMayNotOpen) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    TArchivaceItem item(novakovi.get());
    const QString archive = Archive(QStringLiteral("novakovi.zip"));
    ASSERT_TRUE(Build(archive, {&item}, true));
    const QString done = QStringLiteral("Obnova dat ze zálohy byla dokončena.\n\nObnoveno: Novákovi");
    const QStringList refused{
        QStringLiteral("Nemáte přístup k domácnosti Novákovi.\nObnova Novákovi nebude provedena."),
        QStringLiteral("Nic nebylo obnoveno.")};
    // The levels cover the combinations of rights: bit 0 puts the unit among the user's own, bit 1
    // gives access to all, and 4 is the administrator. Level 3 is both grants at once. Level 4 has
    // neither bit set, so it passes by the administrator's rights alone, and level 0 is the one
    // case refused.
    for (int level = 0; level <= 4; ++level) {
        const bool admin = level == 4, inList = level & 1, forAll = level & 2;
        SCOPED_TRACE(level);
        if (admin)
            Restorer();
        else
            RestorerWith(novakovi->ID(), inList, forAll, false);
        // Written anew in each pass, because a permitted restore in the pass before has put the
        // archived file back. Without it a later restore would change nothing and the comparison
        // at the end of the pass could not tell it from a refusal.
        WriteFile(JoinPath(novakovi->GetDataDir(), QStringLiteral("LDATA/S/LFirmaUc.db")), "po záloze");
        const TSnapshot before = UnitFiles(*novakovi);
        const bool allowed = admin || inList || forAll;
        // The first box differs by case: the overwrite question, answered IDYES, or the notice of
        // missing access, which takes IDOK. The second is the closing message in both.
        for (int answer : {allowed ? IDYES : IDOK, IDOK})
            m_boxes.push(answer);
        const qsizetype shown = m_boxes.texts().size();
        DialogDriver driver([](QWidget &window) {
            ADD_FAILURE() << "unexpected dialog " << window.objectName().toStdString();
            return 0;
        });
        TfmZalObnova *wizard = CreateForm<TfmZalObnova>();
        wizard->Initialise();
        Child<QCheckBox>(*wizard, "ckObnovitJakoSdilene")->setChecked(false);
        wizard->SetZipName(archive);
        wizard->LoadArchive(true);
        wizard->SetTicked(0, true);
        EXPECT_TRUE(wizard->btOKClick());
        ReleaseOneCallDialog(wizard);
        const QStringList texts = m_boxes.texts().mid(shown);
        // With access, the closing message is the second text, after the question. Without it the
        // complete list is compared, which also proves that no question was asked.
        if (allowed) {
            EXPECT_EQ(texts.value(1), done);
        } else {
            EXPECT_EQ(texts, refused);
        }
        // The files must equal the snapshot exactly when the user had no access. A permitted
        // restore has to show a difference, since the file was changed just before.
        EXPECT_EQ(FirstDifference(UnitFiles(*novakovi), before).isEmpty(), !allowed);
    }
}

// The list of units and users brings rights: a user who may not change users is told so before
// anything is asked or restored; one who may is asked whether to restore it.
TEST_F(ZalohaWizardTest, TheRestoreWizardRestoresTheListOfUsersOnlyForWhoMayChangeUsers) {
    TArchivaceItem p40(zcSystemoveTabulky);
    const QString archive = Archive(QStringLiteral("seznam.zip"));
    ASSERT_TRUE(Build(archive, {&p40}));
    // The snapshot covers the program's shared data folder, not a unit's, because the archive
    // holds only the list of units and users.
    const TSnapshot before = Snapshot(Param().GetGDataSDir());
    // The expected refusal is put together from the message for a missing right, the caption of
    // the users entity and the sentence that the item will not be restored, so it follows those
    // texts if they change.
    const QString noChange =
        NoRightMessage(RightZmenit, EntityTree().FindById(EntitaUzivatele)->GetCaption()) +
        QStringLiteral("\nObnova položky %1 nebude provedena.").arg(ZalohaProgramCaption(zcSystemoveTabulky));
    for (const bool change : {false, true}) {
        SCOPED_TRACE(change);
        // Both passes give access to all units and differ only in the right to change users.
        // Access to units alone must therefore not be enough for this item.
        RestorerWith(0, false, true, change);
        // Asked, the one who may says No.
        m_boxes.push(change ? IDNO : IDOK);
        const qsizetype shown = m_boxes.texts().size();
        TfmZalObnova *wizard = CreateForm<TfmZalObnova>();
        wizard->Initialise();
        wizard->SetZipName(archive);
        wizard->LoadArchive(true);
        wizard->TickProgram(zcSystemoveTabulky, true);
        // The result is false here and a single answer was queued, unlike the refused unit in the
        // test above, where btOKClick returns true after a closing message.
        EXPECT_FALSE(wizard->btOKClick());
        ReleaseOneCallDialog(wizard);
        const QString text = m_boxes.texts().value(shown);
        if (change) {
            EXPECT_TRUE(text.startsWith(QStringLiteral("Chystáte se obnovit seznam uživatelů.")))
                << text.toStdString();
        } else {
            EXPECT_EQ(text, noChange);
        }
        // Refused or answered "Ne", both passes must leave the shared data as they were.
        EXPECT_EQ(FirstDifference(Snapshot(Param().GetGDataSDir()), before), QString());
    }
}

TEST_F(ZalohaWizardTest, TheRestoreWizardSaysWhatTheArchiveLacksBeforeAno) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    TArchivaceItem item(novakovi.get());
    const QString good = Archive(QStringLiteral("novakovi.zip"));
    ASSERT_TRUE(Build(good, {&item}));
    const TSnapshot archived = UnitFiles(*novakovi);
    // Makes a copy of the good archive that keeps the entries for which the callback returns true.
    // Dropping the names below this prefix leaves the archive without the unit's CDATA/S folder.
    // The names inside the archive are in lower case, unlike those in the snapshots.
    const QString archive = ArchiveVariant(good, QStringLiteral("bez-dokladu.zip"), [](const QString &name) {
        return !name.startsWith(QLatin1String("data/novakovi/cdata/s/"));
    });
    // The tables the archive lacks get new contents, so the last check can tell tables that were
    // kept from tables that were restored or removed.
    const QString doklady = JoinPath(novakovi->GetDataDir(), QStringLiteral("CDATA/S"));
    for (const QString &name : QDir(doklady).entryList({QStringLiteral("*.db")}, QDir::Files))
        WriteFile(JoinPath(doklady, name), "po záloze");
    const TSnapshot before = UnitFiles(*novakovi);

    // Runs the wizard once and returns its result with the first text shown by btOKClick.
    // withoutAsking sets the option to overwrite without the question, which decides whether the
    // notice of missing tables joins that question or gets one of its own.
    const auto run = [&](std::initializer_list<int> answers, bool withoutAsking) {
        for (int answer : answers)
            m_boxes.push(answer);
        TfmZalObnova *wizard = CreateForm<TfmZalObnova>();
        wizard->Initialise();
        Child<QCheckBox>(*wizard, "ckObnovitJakoSdilene")->setChecked(false);
        Child<QCheckBox>(*wizard, "ckNoAskToOverwrite")->setChecked(withoutAsking);
        wizard->SetZipName(archive);
        wizard->LoadArchive(true);
        wizard->SetTicked(0, true);
        // Counted after loading and ticking, so that the text at this position is the first one
        // btOKClick shows.
        const int shown = int(m_boxes.texts().size());
        const bool ok = wizard->btOKClick();
        ReleaseOneCallDialog(wizard);
        return std::pair{ok, m_boxes.texts().value(shown)};
    };
    const QString lacks =
        QStringLiteral("Záloha neobsahuje všechny tabulky dat Novákovi, chybí v ní složka CDATA/S.\n"
                       "Přepsaná data si tabulky, které záloha neobsahuje, ponechají beze změny.");

    // With the overwrite question on, one box carries both: the notice of what is missing, an
    // empty line, then the question. Cancelling it leaves the files alone.
    auto [ok, asked] = run({IDCANCEL, IDOK}, false);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(asked.startsWith(lacks + QStringLiteral("\n\nData domácnosti Novákovi ve složce %1 budou "
                                                        "přepsána daty Novákovi ze zálohy.\nChcete přepsat "
                                                        "stávající data?")
                                             .arg(QDir::toNativeSeparators(novakovi->GetDataDir()))))
        << asked.toStdString();
    EXPECT_EQ(FirstDifference(UnitFiles(*novakovi), before), QString());

    // Switching the overwrite question off must not silence the notice. It comes as a question of
    // its own, and "Ne" restores nothing.
    std::tie(ok, asked) = run({IDNO, IDOK}, true);
    EXPECT_TRUE(ok);
    EXPECT_EQ(asked, lacks + QStringLiteral("\n\nChcete data Novákovi přesto obnovit?"));
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Nic nebylo obnoveno."));
    EXPECT_EQ(FirstDifference(UnitFiles(*novakovi), before), QString());

    std::tie(ok, asked) = run({IDYES, IDOK}, false);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(asked.startsWith(lacks)) << asked.toStdString();
    // The tables: those of the archive, the documents' kept.
    const auto tables = [](TSnapshot files) {
        for (auto it = files.begin(); it != files.end();)
            it = it->first.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) ||
                         it->first.endsWith(QLatin1String(".mb"), Qt::CaseInsensitive)
                     ? std::next(it)
                     : files.erase(it);
        return files;
    };
    // The expected state is a mix: the archived tables, with those of CDATA/S replaced by their
    // contents from just before the run. Comparing with either snapshot alone would miss a table
    // wrongly overwritten or wrongly left.
    TSnapshot expected = tables(archived);
    for (const auto &[name, bytes] : tables(before))
        if (name.startsWith(QLatin1String("CDATA/S/")))
            expected[name] = bytes;
    EXPECT_EQ(FirstDifference(tables(UnitFiles(*novakovi)), expected), QString());
}

TEST_F(ZalohaWizardTest, TheRestoreWizardRefusesDamagedAndOtherVersionArchives) {
    const QString obsah = Root(QStringLiteral("obsah.ini"));
    // Describes an archive of the same major version and a minor one higher than the running
    // program. If the program were 3.4, the file would say 3.5, and the message expected below
    // names that same 3.5.
    WriteFile(obsah, QStringLiteral("[Verze]\r\nMajor=%1\r\nMinor=%2\r\n\r\n[Program]\r\n0=10\r\n")
                         .arg(TBoPrgParam::GetVersionMajor())
                         .arg(TBoPrgParam::GetVersionMinor() + 1)
                         .toUtf8());
    QDir().mkpath(Archive(QString()));
    WriteZipArchive(Archive(QStringLiteral("jina.zip")), {obsah});
    // The file opens with the signature of a zip entry and then breaks off, so it begins as an
    // archive but lacks the directory that closes one.
    WriteFile(Archive(QStringLiteral("rozbity.zip")), "PK\x03\x04 useknuto");
    // A zip cut short has no end: it may be a part of a set, asked first; OK reads it as it is.
    const struct {
        const char *name;
        QString message;
        bool incomplete;
    } cases[] = {{"jina.zip",
                  JinaVerzeMessage(QStringLiteral("%1.%2")
                                       .arg(TBoPrgParam::GetVersionMajor())
                                       .arg(TBoPrgParam::GetVersionMinor() + 1)),
                  false},
                 {"rozbity.zip",
                  QStringLiteral("Archiv %1 nelze přečíst.").arg(Archive(QStringLiteral("rozbity.zip"))),
                  true}};
    for (const auto &c : cases) {
        // The incomplete file brings up one box more, the question whether to read it anyway, and
        // its answer has to be queued ahead of the one for the error.
        if (c.incomplete)
            m_boxes.push(IDOK);
        m_boxes.push(IDOK);
        TfmZalObnova *wizard = CreateForm<TfmZalObnova>();
        wizard->Initialise();
        wizard->SetZipName(Archive(QLatin1String(c.name)));
        wizard->LoadArchive(true);
        EXPECT_TRUE(m_boxes.texts().last().startsWith(c.message)) << c.name;
        // Looks for the question in the text before the last. The size is tested first because
        // after the first case there is only one text: 1 >= 2 is false, as expected for jina.zip.
        // After the second case there are three, and the question is at index 1.
        EXPECT_EQ(m_boxes.texts().size() >= 2 && m_boxes.texts()[m_boxes.texts().size() - 2].startsWith(
                                                     QStringLiteral("Tento soubor není úplný.")),
                  c.incomplete)
            << c.name;
        // Refusal means more than a message: no line is offered for restoring and the way forward
        // stays shut.
        EXPECT_EQ(wizard->LineCount(), 0) << c.name;
        EXPECT_FALSE(wizard->bibDalsi()->isEnabled()) << c.name;
        ReleaseOneCallDialog(wizard);
    }
}

TEST_F(ZalohaWizardTest, TheQuestionForDataElsewhereAnswersPlaceAndKind) {
    // The result combines the two choices: 2 for a new unit plus 1 for shared data. A new unit
    // with local data thus gives 2, and existing data kept shared give 1.
    const struct {
        bool novy, sdilena;
        int result;
    } cases[] = {{false, false, 0}, {false, true, 1}, {true, false, 2}, {true, true, 3}};
    for (const auto &c : cases) {
        // AskObnova returns only after the dialog is closed, so the callback does the user's part
        // while the call is still running: it checks the preset, picks both options and presses
        // OK.
        DialogDriver driver([&](QWidget &window) {
            auto &form = dynamic_cast<TfmAskObnova &>(window);
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Obnovit Novákovi"));
            // Preset to the existing data's place.
            EXPECT_TRUE(Child<QRadioButton>(form, "rbJakoSdilena")->isChecked());
            Child<QRadioButton>(form, c.novy ? "rbZalozitNovySubjekt" : "rbObnovitData")->setChecked(true);
            Child<QRadioButton>(form, c.sdilena ? "rbJakoSdilena" : "rbJakoLokalni")->setChecked(true);
            Child<QPushButton>(form, "btOK")->click();
            return form.ModalResult();
        });
        EXPECT_EQ(AskObnova(QStringLiteral("Novákovi"), true), c.result);
    }
    // Cancelling gives 4, a value outside the 0 to 3 of the choices, so a caller can tell it from
    // an answer.
    DialogDriver storno([](QWidget &window) {
        auto &form = dynamic_cast<TfmAskObnova &>(window);
        Child<QPushButton>(form, "btStorno")->click();
        return form.ModalResult();
    });
    EXPECT_EQ(AskObnova(QStringLiteral("Novákovi"), false), 4);
}

TEST_F(ZalohaWizardTest, TheBlockAndMediumSettingsAreKeptAcrossOpenings) {
    // Each opening reads the wizard's section of one settings file, each closing writes it.
    const QString settings = Root(QStringLiteral("nastaveni.ini"));
    // The settings are loaded before Initialise, the order in which each opening in this test has
    // to restore them.
    const auto open = [&] {
        TfmZalArchivace *wizard = CreateForm<TfmZalArchivace>();
        TExIniFile ini(settings);
        wizard->LoadFromIni(ini);
        wizard->Initialise();
        return wizard;
    };
    // The settings are written out by UpdateFile, and the inner block ends the ini object before
    // the wizard is released. The next open() then reads the file with an object of its own.
    const auto close = [&](TfmZalArchivace *wizard) {
        {
            TExIniFile ini(settings);
            wizard->SaveToIni(ini);
            ini.UpdateFile();
        }
        ReleaseOneCallDialog(wizard);
    };
    TfmZalArchivace *wizard = open();
    Ui::fmZalArchivace *ui = &wizard->Controls();
    // No settings file has been written yet, so these are the defaults: no blocks, the size field
    // disabled but already filled in, and one medium per archive.
    EXPECT_FALSE(ui->ckBlocks->isChecked());
    EXPECT_FALSE(ui->edFirstBlock->isEnabled());
    EXPECT_EQ(ui->edFirstBlock->text(), QStringLiteral("1423"));
    EXPECT_EQ(ui->edNextBlock->text(), QStringLiteral("1423"));
    EXPECT_FALSE(ui->ckWriteCheck->isChecked());
    EXPECT_TRUE(ui->ckNaJednotliveDiskety->isChecked());
    // Whole kB of at least 1: letters and 0 are refused as typed.
    for (const char *typed : {"0", "12a", "-5", "1.5"}) {
        QString text = QLatin1String(typed);
        int position = 0;
        // Invalid, and not Intermediate, is what makes a line edit reject the input while it is
        // being typed.
        EXPECT_EQ(ui->edFirstBlock->validator()->validate(text, position), QValidator::Invalid) << typed;
    }
    ui->ckBlocks->click();
    EXPECT_TRUE(ui->edFirstBlock->isEnabled());
    // The two sizes differ from each other and from the default, so swapped fields or a setting
    // that was not stored would show up after reopening.
    ui->edFirstBlock->setText(QStringLiteral("100"));
    ui->edNextBlock->setText(QStringLiteral("2000"));
    ui->ckNaJednotliveDiskety->setChecked(false);
    close(wizard);

    wizard = open();
    // The controls belong to the wizard just opened; the pointer taken from the previous one must
    // not be used after its release.
    ui = &wizard->Controls();
    EXPECT_TRUE(ui->ckBlocks->isChecked());
    EXPECT_EQ(ui->edFirstBlock->text(), QStringLiteral("100"));
    EXPECT_EQ(ui->edNextBlock->text(), QStringLiteral("2000"));
    EXPECT_FALSE(ui->ckNaJednotliveDiskety->isChecked());
    // The write check forces blocks while it is on.
    ui->ckBlocks->click();
    // Blocks were loaded as on and have just been clicked off, so finding them ticked below is the
    // work of the write check.
    ui->ckWriteCheck->click();
    EXPECT_TRUE(ui->ckBlocks->isChecked());
    EXPECT_FALSE(ui->ckBlocks->isEnabled());
    close(wizard);

    wizard = open();
    ui = &wizard->Controls();
    // Reopening must bring back the dependency as well as the ticks: the write check stays free to
    // change while the blocks box is ticked and locked.
    EXPECT_TRUE(ui->ckWriteCheck->isChecked());
    EXPECT_TRUE(ui->ckWriteCheck->isEnabled());
    EXPECT_TRUE(ui->ckBlocks->isChecked());
    EXPECT_FALSE(ui->ckBlocks->isEnabled());
    EXPECT_EQ(ui->edNextBlock->text(), QStringLiteral("2000"));
    // Switching the write check off gives back the user's own choice, which was off. That choice
    // therefore has to survive saving and reopening although the box showed a tick meanwhile.
    ui->ckWriteCheck->click();
    EXPECT_FALSE(ui->ckBlocks->isChecked());
    EXPECT_TRUE(ui->ckBlocks->isEnabled());
    close(wizard);
}

TEST_F(ZalohaWizardTest, TheRestoreWizardAsksForAMissingPartOrRefusesTheSetReadAsDamaged) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    TArchivaceItem item(novakovi.get());
    TZalohaOptions options;
    options.VcetneIndexu = true;
    options.Bloky = true;
    // The blocks are made very small so that even the little data of a test unit is split into
    // several parts.
    options.PrvniBlok = 2;
    options.DalsiBlok = 2;
    ASSERT_TRUE(BuildArchive(Archive(QStringLiteral("novakovi.zip")), {&item}, options, events,
                             QStringLiteral("Zálohování")));
    // A third part must exist, so that the second, taken away below, is missing from the middle of
    // the set and not from its end.
    ASSERT_TRUE(QFile::exists(Archive(QStringLiteral("novakovi.003"))));
    const TSnapshot archived = UnitFiles(*novakovi);
    WriteFile(JoinPath(novakovi->GetDataDir(), QStringLiteral("LDATA/S/LFirmaUc.db")), "změněno");
    const TSnapshot changed = UnitFiles(*novakovi);
    const QString elsewhere = Root(QStringLiteral("jinde"));
    QDir().mkpath(elsewhere);
    // The part is moved, not deleted, because the second half of the test has the user point to it
    // in its new place.
    ASSERT_TRUE(QFile::rename(Archive(QStringLiteral("novakovi.002")),
                              JoinPath(elsewhere, QStringLiteral("novakovi.002"))));
    const QString question = QStringLiteral(
        "Tento soubor není úplný.\nMůže to být pouze část archivu uloženého ve více souborech.\nStisknete-li "
        "tlačítko Storno, můžete vložit poslední disk/soubor archivu.\nMůže to být také porušený zip "
        "soubor.\n"
        "Stisknete-li tlačítko OK, provede se pokus přečtení tohoto souboru.");

    // OK: read as a damaged archive, refused; nothing is listed and the unit stays.
    m_boxes.push(IDOK);
    m_boxes.push(IDOK);
    TfmZalObnova *wizard = CreateForm<TfmZalObnova>();
    wizard->Initialise();
    wizard->SetZipName(Archive(QStringLiteral("novakovi.001")));
    wizard->LoadArchive(true);
    EXPECT_EQ(m_boxes.texts().value(0), question);
    // The box offers OK and Storno with the second button as the default, so pressing Enter leads
    // to looking for the part and not to reading a damaged file.
    EXPECT_EQ(m_boxes.shown().at(0).flags & (mb::TYPEMASK | mb::DEFMASK), mb::OKCANCEL | mb::DEFBUTTON2);
    EXPECT_TRUE(m_boxes.texts().value(1).endsWith(QStringLiteral("Obnovu nelze provést.")))
        << m_boxes.texts().value(1).toStdString();
    EXPECT_EQ(wizard->LineCount(), 0);
    EXPECT_FALSE(wizard->bibDalsi()->isEnabled());
    EXPECT_EQ(FirstDifference(UnitFiles(*novakovi), changed), QString());

    // Storno: the part is chosen where it lies, the set is read and the unit restored.
    m_boxes.push(IDCANCEL);
    {
        // The file dialog has to propose the name of the part that is missing. The callback then
        // goes to the other folder and picks the file there, as a user would. The block ends the
        // driver as soon as the archive is loaded.
        DialogDriver driver([&](QWidget &window) {
            auto &dialog = dynamic_cast<QFileDialog &>(window);
            EXPECT_EQ(QFileInfo(dialog.selectedFiles().value(0)).fileName(), QStringLiteral("novakovi.002"));
            dialog.setDirectory(elsewhere);
            dialog.selectFile(JoinPath(elsewhere, QStringLiteral("novakovi.002")));
            return int(QDialog::Accepted);
        });
        // The same wizard loads the archive a second time, so the refusal before must not have
        // left it unusable.
        wizard->LoadArchive(true);
    }
    ASSERT_EQ(wizard->LineCount(), 1);
    Child<QCheckBox>(*wizard, "ckObnovitJakoSdilene")->setChecked(false);
    wizard->SetTicked(0, true);
    m_boxes.push(IDYES);
    m_boxes.push(IDOK);
    EXPECT_TRUE(wizard->btOKClick());
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Obnova dat ze zálohy byla dokončena.\n\nObnoveno: Novákovi"));
    EXPECT_EQ(FirstDifference(UnitFiles(*novakovi), archived), QString());
    ReleaseOneCallDialog(wizard);
}

TEST_F(ZalohaWizardTest, SeparateArchivesOnARemovableDriveAskForAMediumEach) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    auto dvorakovi = unitWithData(QStringLiteral("Dvořákovi"), QStringLiteral("Dvorakovi"), false);
    const QString drive = Root(QStringLiteral("media"));
    QDir().mkpath(drive);
    // Has the folder treated as a removable drive. The setting is made outside the wizard and
    // lasts beyond it, which is why the end of the test takes it back.
    SetRemovableMediumForTests(drive, qint64(1) << 30);
    TfmZalArchivace *wizard = CreateForm<TfmZalArchivace>();
    wizard->Initialise();
    wizard->TickAll(false);
    wizard->SetTicked(Line(*wizard, QStringLiteral("Novákovi")), true);
    wizard->SetTicked(Line(*wizard, QStringLiteral("Dvořákovi")), true);
    wizard->TickProgram(zcUzivatelskaNastaveni, true);
    Child<QCheckBox>(*wizard, "ckSamostatneSoubory")->click();
    // The requests for media checked below depend on this option, so the test stops here if it is
    // not available and on.
    ASSERT_TRUE(wizard->Controls().ckNaJednotliveDiskety->isEnabled());
    ASSERT_TRUE(wizard->Controls().ckNaJednotliveDiskety->isChecked());
    wizard->SetZipName(JoinPath(drive, Today(QStringLiteral("<domácnost>"))));
    // Four boxes are expected: a request for a medium for each of the three archives, then the
    // closing message.
    for (int i = 0; i < 4; ++i)
        m_boxes.push(IDOK);
    EXPECT_TRUE(wizard->btOKClick());
    // The program data come first, then the units sorted by designation: Dvořákovi precedes
    // Novákovi although it was ticked later. The full list also shows that there is one request
    // per archive and no more.
    EXPECT_EQ(m_boxes.texts(),
              (QStringList{QStringLiteral("Vložte prosím disketu pro zálohu dat programu."),
                           QStringLiteral("Vložte prosím disketu pro zálohu domácnosti Dvořákovi."),
                           QStringLiteral("Vložte prosím disketu pro zálohu domácnosti Novákovi."),
                           QStringLiteral("Záloha byla vytvořena.")}));
    // Each archive as its part on the medium.
    for (const QString &label : {QStringLiteral("dp uživatelská nastavení"), QStringLiteral("Novákovi"),
                                 QStringLiteral("Dvořákovi")})
        EXPECT_TRUE(QFile::exists(ZalohaDilName(JoinPath(drive, Today(label)), 1))) << label.toStdString();
    ReleaseOneCallDialog(wizard);
    // Withdraws the removable drive again, so that tests run later in the same process don't meet
    // it.
    SetRemovableMediumForTests(QString(), 0);
}
