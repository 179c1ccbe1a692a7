// The conversion of an older Windows installation: a small version-2.5 installation made here
// (its executable, its list of units and two old units' tables), converted into new accounting
// units with their rows, templates, maintenance run and protocol; a company that fails midway
// and a designation left unanswered; the wizard's two pages offscreen; the progress window of a
// DOS company.

#include "forms/CurrentFirma.h"
#include "importexport/FormImportPruv.h"
#include "importexport/FormPrgsImport.h"
#include "importexport/PrevodFirem.h"
#include "lib/AskValue.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "platform/paradox/Table.h"
#include "platform/ui/DialogService.h"
#include "registers/DmL.h"
#include "system/CreateTables.h"
#include "system/DmLsys.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"
#include "system/SystemProviders.h"
#include "tests/support/PeFixture.h"
#include "tests/support/WidgetApp.h"
#include "tests/system/SystemAppFixture.h"

#include "ui_FormImportPruv.h"
#include "ui_FormPrgsImport.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

namespace {

// The maintenance as the run sees it: the units it ran for.
class TZaznamUdrzby : public TUdrzbaDatProvider {
public:
    // Only a reference is kept, so the designations land directly in the caller's list and can be
    // read there after the provider itself has been handed over to the registry.
    explicit TZaznamUdrzby(QStringList &spusteno) : m_spusteno(spusteno) {}
    // The maintenance always reports success, so a run is never failed from here. Only the order
    // and number of the units are recorded.
    bool UdrzbaDat(const TUdrzbaFirmy &udrzba) override {
        m_spusteno << udrzba.Oznaceni;
        return true;
    }

private:
    QStringList &m_spusteno;
};

// The run's window without a window: the designations it is asked for are answered from a list.
class TOknoBezOkna : public TPrevodFiremOkno {
public:
    void Subjekt(const QString &text) override { subjekty << text; }
    void Modul(const QString &) override {}
    void Kroky(int, int) override {}
    void Zaznamy(int, int) override {}
    void ZobrazZaznamy(bool) override {}
    // The answer is always to continue, so a conversion in these tests is never stopped by its
    // window.
    TPreruseni Preruseni() override { return PokracovatVPrevodu; }
    void ZrusPreruseni() override {}
    // The designation arrives holding the run's proposal, which is recorded before it is
    // overwritten. With "ALFA 2025" queued, the proposal "ALFA v2" goes to dotazy and the caller
    // gets "ALFA 2025". With an empty queue the proposal stays as it was and false means that the
    // user gave no answer.
    bool ZadejOznaceni(QString &oznaceni, const QStringList &) override {
        dotazy << oznaceni;
        if (odpovedi.isEmpty())
            return false;
        oznaceni = odpovedi.takeFirst();
        return true;
    }
    void PrevedDosFirmu(const TPrevodDosFirmy &, int &, int &) override {}
    void PrevedNastaveniProgramu(const QString &) override {}
    QStringList subjekty, dotazy, odpovedi;
};

class ConversionTest : public SystemAppTest {
protected:
    void SetUp() override {
        // A failed assertion returns from SetUp at once, before the global data exist. GoogleTest
        // calls TearDown even then.
        ASSERT_TRUE(widgetApp());
        SystemAppTest::SetUp();
        g = InstallGlobalData();
        // The user starts with no rights, so the one set below is the only one this fixture grants
        // on top.
        UserWithRights({});
        // Each company becomes a new unit: the making of units, as its command asks.
        SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaSpravceFirem, true, RightZalozit);
        Param().SetIdStanice(QStringLiteral("{00000000-0000-0000-0000-00000000000A}"));
        SystemApp().DataModules().Install(TDataModuleKind::Lsys, std::make_unique<TdmLsys>());
        SystemApp().DataModules().Install(TDataModuleKind::L, std::make_unique<TdmL>());
        RegisterCurrentFirma();
        // The provider writes into the fixture's list, through which the tests tell which units
        // were maintained.
        SystemApp().Providers().UdrzbaDat.Register(std::make_unique<TZaznamUdrzby>(udrzba));
        firmy = std::make_unique<TBoFirmy>(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
        firmy->SetDefaultFilter();
        StaraInstalace();
    }
    void TearDown() override {
        CloseFirma();
        // The pointer is still null when SetUp stopped early, so there may be no data to close.
        if (g)
            g->ZavriDataFirmy();
        SystemAppTest::TearDown();
    }

    QString Stara() const { return Root(QStringLiteral("V2001")); }

    // Version 2.5: "V2001.exe", the list of units, unit "ALFA" with its settings record, two
    // addresses and a template, and unit "BETA" listed but without any table.
    void StaraInstalace() {
        // The version written into the executable is 2.5, matching the kind DruhVarnel25 that the
        // tests pass along with this folder.
        pefixture::VersionFixture verze;
        verze.major = 2;
        verze.minor = 5;
        Write(QStringLiteral("V2001/V2001.exe"), pefixture::peFile(false, pefixture::versionResource(verze)));
        const QString seznam = Stara() + QStringLiteral("/DATAPRG/GDATA/S");
        QDir().mkpath(seznam);
        px::TableDef def;
        def.fields = {{"Adresar", px::FieldType::Alpha, 40},
                      {"Nazev", px::FieldType::Alpha, 40},
                      {"UsrPozn", px::FieldType::Alpha, 30}};
        // Resetting the returned table drops it at once, before Radky opens the same file through
        // TTable.
        px::Table::create(seznam + QStringLiteral("/GUcFirmy.db"), def).reset();
        // The third field, UsrPozn, is left unfilled, since Radky sets only the fields it is
        // given. The order of the rows matters too: the wizard test expects ALFA at index 0 and
        // BETA at index 1.
        Radky(seznam, "GUcFirmy.db", {"Adresar", "Nazev"}, {{"ALFA", "Alfa s.r.o."}, {"BETA", "Beta a syn"}});

        const QString alfa = Stara() + QStringLiteral("/DATA/ALFA/LDATA/S");
        QDir().mkpath(alfa);
        // The tables are first made to the present definitions. What differs in the old version is
        // then replaced or added below, so this call has to come first.
        CreateLSTables(alfa);
        // The old settings record still held the unit's identity.
        for (const QString &soubor : QDir(alfa).entryList({QStringLiteral("LFIRMA.*")}, QDir::Files))
            QFile::remove(alfa + u'/' + soubor);
        // The replacement holds the identity fields that the conversion is expected to carry over
        // to the new unit. PlatDPH and DatumOtevUcetKnih exist as fields but get no value in the
        // row below.
        px::TableDef lfirma;
        lfirma.fields = {
            {"Nazev", px::FieldType::Alpha, 40},       {"ICO", px::FieldType::Alpha, 12},
            {"Misto", px::FieldType::Alpha, 30},       {"TypOrganizace", px::FieldType::Alpha, 1},
            {"Mena", px::FieldType::Alpha, 3},         {"PlatDPH", px::FieldType::Logical},
            {"DatumOtevUcetKnih", px::FieldType::Date}};
        px::Table::create(alfa + QStringLiteral("/LFIRMA.DB"), lfirma).reset();
        // ICO and Misto are stored only in this record and not in the list of units, so finding
        // them on the new unit proves that the record was read.
        Radky(alfa, "LFIRMA.DB", {"Nazev", "ICO", "Misto", "TypOrganizace", "Mena"},
              {{"Alfa s.r.o.", "12345678", "Brno", "P", "CZK"}});
        // The rows are written with ODB1 first, while the conversion test expects to read DOD1
        // first. That comparison therefore depends on the order of the converted table, not on the
        // order of writing.
        Radky(alfa, "LADRESY.DB", {"Firma", "Nazev"}, {{"ODB1", "Odběratel první"}, {"DOD1", "Dodavatel"}});
        // The tables of the older version's lists that this version's definitions lack.
        for (const char *nazev :
             {"LSDPH.DB", "LSKZAZPV.DB", "LSKZPV11.DB", "LFIRMAUC.DB", "LADRESY.DB", "LADRUCT.DB",
              "LADROS.DB", "LVYKONY.DB", "LZAKAZKY.DB", "LSTRED.DB", "LDRUHY.DB", "LDOKLADY.DB", "LMENY.DB",
              "LTEXTY.DB", "LSLOUPCE.DB", "LTRIDY.DB", "LROZVRH.DB", "LALGORIT.DB", "LMEMO.DB"})
            if (QDir(alfa).entryList({QString::fromLatin1(nazev)}, QDir::Files).isEmpty()) {
                px::TableDef def;
                def.fields = {{"Poznamka", px::FieldType::Alpha, 10}};
                px::Table::create(alfa + u'/' + QLatin1String(nazev), def).reset();
            }
        // The file lies in the unit's own Vzory folder. The first conversion test looks for the
        // same name in the template folder of the new unit.
        Write(QStringLiteral("V2001/DATA/ALFA/Vzory/dopis.txt"), "Vážení,");
        // BETA gets its folder but no LDATA below it, which is what the test of a company failing
        // midway relies on.
        QDir().mkpath(Stara() + QStringLiteral("/DATA/BETA"));
    }
    // Values are paired with fields by position: {"Adresar", "Nazev"} and {"BETA", "Beta a syn"}
    // set Adresar to BETA and Nazev to Beta a syn. A row must have at least as many values as
    // there are fields, because the iterator over the values is not checked against its end.
    void Radky(const QString &slozka, const char *tabulka, std::initializer_list<const char *> pole,
               std::initializer_list<std::initializer_list<const char *>> radky) {
        TTable t;
        t.SetDatabaseName(slozka);
        t.SetTableName(QLatin1String(tabulka));
        t.Open();
        for (const auto &radek : radky) {
            t.Append();
            auto hodnota = radek.begin();
            for (const char *p : pole)
                t.FieldByName(QLatin1String(p))->SetAsString(QString::fromUtf8(*hodnota++));
            t.Post();
        }
    }
    // Each row becomes one string with its values joined by a bar, such as "DOD1|Dodavatel", in
    // the order in which the table yields the rows. A whole table can thus be compared with one
    // list.
    QStringList Obsah(const QString &slozka, const char *tabulka, std::initializer_list<const char *> pole) {
        TTable t;
        t.SetDatabaseName(slozka);
        t.SetTableName(QLatin1String(tabulka));
        t.Open();
        QStringList out;
        for (t.First(); !t.Eof(); t.Next()) {
            QStringList hodnoty;
            for (const char *p : pole)
                hodnoty << t.FieldByName(QLatin1String(p))->AsString();
            out << hodnoty.join(u'|');
        }
        return out;
    }
    // The companies are read from the old installation on each call, so the result reflects the
    // files as they are at that moment. An unknown key records a failure and returns an empty
    // company. ADD_FAILURE is used because the fatal assertions of GoogleTest cannot stand in a
    // function that returns a value.
    TFirmaZdroje Firma(const QString &klic) {
        for (const TFirmaZdroje &f : NactiFirmyWindows(DruhVarnel25, Stara() + u'/'))
            if (f.Klic == klic)
                return f;
        ADD_FAILURE() << "no company " << klic.toStdString();
        return {};
    }

    // Stays null until SetUp has installed the global data, and TearDown uses that as its guard.
    TdmG *g = nullptr;
    std::unique_ptr<TBoFirmy> firmy;
    QStringList udrzba;
};

TEST_F(ConversionTest, CompanyOfVersion25BecomesANewUnitWithItsRowsMaintainedAndInTheProtocol) {
    TOknoBezOkna okno;
    TPrevodFirem prevod(okno, *firmy, DruhVarnel25, Stara() + u'/');
    prevod.Firmy << Firma(QStringLiteral("ALFA"));
    const qint32 id = prevod.Spust();
    // A failed run prints its whole protocol, since that is where the reason for the failure is
    // written.
    ASSERT_GT(id, 0) << prevod.Protokol().join(u'\n').toStdString();

    // The unit is loaded again by its number, so the checks below see what was registered and not
    // what the run held in memory.
    const auto firma = firmy->CreateFirma(id);
    EXPECT_EQ(firma->Oznaceni, QStringLiteral("ALFA"));
    EXPECT_EQ(firma->Nazev, QStringLiteral("Alfa s.r.o."));
    EXPECT_EQ(firma->ICO, QStringLiteral("12345678"));
    EXPECT_EQ(firma->Misto, QStringLiteral("Brno"));
    EXPECT_EQ(firma->TypOrganizace, QStringLiteral("P"));
    EXPECT_EQ(Obsah(firma->GetDataDir() + QStringLiteral("/LDATA/S"), "LADRESY.DB", {"Firma", "Nazev"}),
              (QStringList{QStringLiteral("DOD1|Dodavatel"), QStringLiteral("ODB1|Odběratel první")}));
    QFile vzor(firma->GetVzoryDir() + QStringLiteral("/dopis.txt"));
    EXPECT_TRUE(vzor.exists());
    EXPECT_EQ(udrzba, QStringList{QStringLiteral("ALFA")});
    // The last unit made is the open one at the end.
    ASSERT_NE(CurrentFirma(), nullptr);
    EXPECT_EQ(CurrentFirma()->ID(), id);
    const QStringList protokol = prevod.Protokol();
    // Three lines are compared at the start and two at the end. With at least five lines the two
    // slices cannot overlap.
    ASSERT_GE(protokol.size(), 5);
    EXPECT_EQ(protokol.mid(0, 3),
              (QStringList{QStringLiteral("Protokol o importu dat"), QString(), QStringLiteral("ALFA")}));
    EXPECT_EQ(protokol.mid(protokol.size() - 2),
              (QStringList{QStringLiteral("Data byla převedena."), QString()}));
}

// The protocol of a DOS installation's conversion tells the user how its postings come later:
// through the command this edition shows, not the hidden one of the batch import.
TEST_F(ConversionTest, DosProtocolNamesTheCommandThatTakesTheBatchOver) {
    TOknoBezOkna okno;
    TPrevodFirem prevod(okno, *firmy, DruhVarnelDos, Root(QStringLiteral("DOS")) + u'/');
    // No company is added to the run, and its result is not looked at. The test needs only the
    // protocol text, which has to name the command even then.
    prevod.Spust();
    const QString protokol = prevod.Protokol().join(u'\n');
    EXPECT_TRUE(protokol.contains(QStringLiteral("Majetek/Spustit Varnel 5.8 - majetek")))
        << protokol.toStdString();
    EXPECT_FALSE(protokol.contains(QStringLiteral("Zaúčtování ze Varnelu pro DOS")))
        << protokol.toStdString();
}

TEST_F(ConversionTest, CompanyFailingMidwaySaysWhatStandsAndTheNextOneIsConverted) {
    TOknoBezOkna okno;
    TPrevodFirem prevod(okno, *firmy, DruhVarnel25, Stara() + u'/');
    // BETA goes first on purpose: only when the failing company precedes the good one does the
    // test show that the run carries on after a failure.
    prevod.Firmy << Firma(QStringLiteral("BETA")) << Firma(QStringLiteral("ALFA"));
    const qint32 id = prevod.Spust();
    // The run still returns a positive number, because ALFA was converted after BETA had failed.
    ASSERT_GT(id, 0);
    const QStringList protokol = prevod.Protokol();
    // In a string list indexOf compares whole entries, so this finds the line that consists of the
    // designation alone and not the sentence that mentions BETA. These lines serve as the headings
    // of the two sections.
    const qsizetype beta = protokol.indexOf(QStringLiteral("BETA"));
    const qsizetype alfa = protokol.indexOf(QStringLiteral("ALFA"));
    ASSERT_GE(beta, 0);
    ASSERT_GT(alfa, beta);
    // The failed company: its error, the verdict, and the unit that stays registered.
    const QStringList chyba = protokol.mid(beta + 1, alfa - beta - 1);
    // The slice holds the lines strictly between the two headings. With BETA at 2 and ALFA at 7 it
    // would start at 3 and take 7 - 2 - 1 = 4 lines, that is 3 to 6.
    EXPECT_TRUE(chyba.contains(QStringLiteral("Data nebyla převedena."))) << chyba.join(u'\n').toStdString();
    EXPECT_TRUE(
        chyba.contains(QStringLiteral("Účetní jednotka BETA zůstává založena s neúplně převedenými daty.")))
        << chyba.join(u'\n').toStdString();
    // The success verdict belongs to ALFA and may appear only after its heading, so it is looked
    // for in BETA's section alone and not in the whole protocol.
    EXPECT_FALSE(chyba.contains(QStringLiteral("Data byla převedena.")));
    EXPECT_EQ(protokol.mid(protokol.size() - 2),
              (QStringList{QStringLiteral("Data byla převedena."), QString()}));
    EXPECT_EQ(okno.subjekty, (QStringList{QStringLiteral("BETA, 1 z 2"), QStringLiteral("ALFA, 2 z 2")}));
    // The failed unit was not maintained and is not the one left open.
    EXPECT_EQ(udrzba, QStringList{QStringLiteral("ALFA")});
    EXPECT_EQ(CurrentFirma()->Oznaceni, QStringLiteral("ALFA"));
}

TEST_F(ConversionTest, TakenDesignationIsAskedForAndAnUnansweredOneMakesNoUnit) {
    TBoFirma registrovana(&SystemApp().DbFirma());
    // The registered designation differs from the incoming ALFA only in letter case. The run is
    // expected to treat it as taken all the same and to propose "ALFA v2".
    registrovana.Oznaceni = QStringLiteral("alfa");
    registrovana.Nazev = QStringLiteral("Alfa dříve");
    registrovana.Adresar = QStringLiteral("alfa");
    registrovana.TypOrganizace = QStringLiteral("P");
    registrovana.Stanice << Param().IdStanice();
    ASSERT_GT(registrovana.Save(), 0);
    // The unit was saved through an object of its own, so the list has to be reloaded before it is
    // counted. The count then includes this unit and serves as the baseline for the case that
    // makes none.
    firmy->Reload(true);
    const int pocet = int(firmy->GetOznaceniList().size());
    struct Case {
        QStringList odpovedi;
        QString ocekavane; // the new designation; empty: none made
    };
    // The unanswered case must come first. It leaves the register as it was, so the second case
    // meets the same single conflict and the same proposal. In the opposite order the count would
    // already be one higher.
    for (const Case &c :
         {Case{{}, QString()}, Case{{QStringLiteral("ALFA 2025")}, QStringLiteral("ALFA 2025")}}) {
        TOknoBezOkna okno;
        okno.odpovedi = c.odpovedi;
        TPrevodFirem prevod(okno, *firmy, DruhVarnel25, Stara() + u'/');
        prevod.Firmy << Firma(QStringLiteral("ALFA"));
        const qint32 id = prevod.Spust();
        // Comparing the whole list also proves that the question was asked exactly once, and that
        // the answer "ALFA 2025" was accepted without another one.
        EXPECT_EQ(okno.dotazy, QStringList{QStringLiteral("ALFA v2")});
        firmy->Reload(true);
        if (c.ocekavane.isEmpty()) {
            // An unanswered question gives -1 and a line in the protocol, and the number of units
            // stays at the baseline.
            EXPECT_EQ(id, -1);
            EXPECT_TRUE(prevod.Protokol().contains(QStringLiteral("Uživatel nezadal označení.")));
            EXPECT_EQ(firmy->GetOznaceniList().size(), pocet);
        } else {
            ASSERT_GT(id, 0);
            EXPECT_EQ(firmy->CreateFirma(id)->Oznaceni, c.ocekavane);
        }
    }
}

TEST_F(ConversionTest, WizardOffersTheInstallationsCompaniesAndRemembersTheTicks) {
    // The kind's help is offered on the first opening only (its file is missing here).
    m_boxes.push(IDOK);
    // This first wizard exists only to use up the offer of help. The second one is then opened
    // with no further answer queued, and the number of boxes must remain 1.
    TfmImportPruv *prvni = CreateForm<TfmImportPruv>();
    prvni->Nastav(DruhVarnel25);
    ASSERT_EQ(m_boxes.shown().size(), 1u);
    EXPECT_TRUE(m_boxes.texts().first().contains(QStringLiteral("PrechodZJinychProgramu")));
    prvni->CloseForm();
    TfmImportPruv *w = CreateForm<TfmImportPruv>();
    ASSERT_NE(w, nullptr);
    w->Nastav(DruhVarnel25);
    EXPECT_EQ(m_boxes.shown().size(), 1u);
    Ui::fmImportPruv &ui = w->Controls();
    EXPECT_EQ(
        ui.laVyberteSlozku->text(),
        QStringLiteral("Vy&berte složku s programem Varnel 2001 - jednoduché a podvojné účetnictví v.2.5"));
    // Page 0: Next only for a folder of the kind.
    ui.cbDirLRoot->setEditText(Root(QStringLiteral("DATA")));
    EXPECT_FALSE(w->bibDalsi()->isEnabled());
    ui.cbDirLRoot->setEditText(Stara());
    EXPECT_TRUE(w->bibDalsi()->isEnabled());
    w->bibDalsi()->click();
    ASSERT_EQ(w->PageIndex(), int(TfmImportPruv::pgVyberFirmy));
    // The folder was entered without a closing slash, but the remembered value carries one.
    EXPECT_EQ(w->Historie(DruhVarnel25).GetValue().toString(), Stara() + u'/');

    // Page 1: the companies, the options of the kind, Finish with the settings option alone.
    ASSERT_EQ(ui.clbFirmy->topLevelItemCount(), 2);
    // BETA is offered although it has no tables, as the names on this page come from the
    // installation's list of units.
    EXPECT_EQ(ui.clbFirmy->topLevelItem(1)->text(0), QStringLiteral("BETA"));
    EXPECT_EQ(ui.clbFirmy->topLevelItem(1)->text(1), QStringLiteral("Beta a syn"));
    EXPECT_EQ(w->bibDalsi()->text(), QStringLiteral("&Dokončit"));
    // The wizard is not shown in this test, so isVisible would be false for every control.
    // isVisibleTo tells whether the control would appear if its window did.
    EXPECT_FALSE(ui.fckJenNeuhrazenePZ->isVisibleTo(w));
    EXPECT_TRUE(ui.fckNastaveniProgramu->isChecked());
    w->UpdateControls();
    // No company is ticked yet, so the settings option alone keeps Finish enabled. Once it is
    // switched off below, nothing is left to convert and the button must go grey.
    EXPECT_TRUE(w->bibDalsi()->isEnabled());
    ui.fckNastaveniProgramu->click();
    EXPECT_FALSE(w->bibDalsi()->isEnabled());

    // Ticking one, then all, then none again brings the user's tick back.
    ui.clbFirmy->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(w->bibDalsi()->isEnabled());
    // One ticked company of two does not amount to all of them, so the common box stays clear.
    EXPECT_FALSE(ui.fckVsechnyFirmy->isChecked());
    ui.fckVsechnyFirmy->click();
    EXPECT_EQ(ui.clbFirmy->topLevelItem(0)->checkState(0), Qt::Checked);
    // Clearing the common box does not clear the list but restores the state before it was ticked:
    // ALFA without a tick, BETA with one.
    ui.fckVsechnyFirmy->click();
    EXPECT_EQ(ui.clbFirmy->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(ui.clbFirmy->topLevelItem(1)->checkState(0), Qt::Checked);

    // Back to the folder page.
    w->bibZpet()->click();
    EXPECT_EQ(w->PageIndex(), int(TfmImportPruv::pgVyberSlozky));
    EXPECT_EQ(w->bibDalsi()->text(), QStringLiteral("&Další >>"));
    w->CloseForm();
}

TEST_F(ConversionTest, WizardFinishConvertsTheTickedCompanyAndShowsTheProtocol) {
    // The wizard as the import command opens it, driven while it is shown; then the viewer.
    QStringList okna, protokol;
    // The handler is called for each window of the run. It replaces the one installed before,
    // which is kept so that it can be put back.
    const DialogService::Handler predchozi = DialogService::setHandler([&](QWidget &okno) {
        okna << okno.windowTitle();
        auto *w = qobject_cast<TfmImportPruv *>(&okno);
        // Only the wizard is driven. The protocol viewer that follows is not a TfmImportPruv, so
        // it is closed with a fixed result after its title has been noted.
        if (!w)
            return 1;
        w->Controls().cbDirLRoot->setEditText(Stara());
        w->bibDalsi()->click();
        // The settings option is ticked from the start, as the previous test shows. This click
        // switches it off, so that Finish has only the conversion of the ticked company to do.
        w->Controls().fckNastaveniProgramu->click();
        w->Controls().clbFirmy->topLevelItem(0)->setCheckState(0, Qt::Checked);
        w->bibDalsi()->click();
        // The protocol is copied here because the wizard belongs to SpustPrevodDat and the test
        // has no pointer to it outside the handler.
        protokol = w->Protokol();
        return w->ModalResult();
    });
    m_boxes.push(IDOK); // the kind's help, not found
    const bool prevedeno = SpustPrevodDat(DruhVarnel25);
    // The previous handler returns before any check is made. A fatal assertion below would leave
    // the test early, and later tests would then meet a handler that refers to variables of this
    // one.
    DialogService::setHandler(predchozi);
    EXPECT_TRUE(prevedeno);
    EXPECT_EQ(okna, (QStringList{QStringLiteral("Průvodce převodem dat"),
                                 QStringLiteral("Protokol o importu dat")}));
    EXPECT_EQ(udrzba, QStringList{QStringLiteral("ALFA")});
    ASSERT_FALSE(protokol.isEmpty());
    EXPECT_EQ(protokol.first(), QStringLiteral("Protokol o importu dat"));
    EXPECT_TRUE(protokol.contains(QStringLiteral("Data byla převedena.")));
}

TEST_F(ConversionTest, WizardRefusesAnInstallationWithoutCompanies) {
    // The list of units is replaced by one with the needed fields but no rows. The folder is still
    // accepted as an installation, so the refusal comes only from the click on Next.
    px::TableDef def;
    def.fields = {{"Adresar", px::FieldType::Alpha, 40}, {"Nazev", px::FieldType::Alpha, 40}};
    QFile::remove(Stara() + QStringLiteral("/DATAPRG/GDATA/S/GUcFirmy.db"));
    px::Table::create(Stara() + QStringLiteral("/DATAPRG/GDATA/S/GUcFirmy.db"), def).reset();
    m_boxes.push(IDOK); // the kind's help, not found
    // The second answer is for the message about the missing companies, the first having gone to
    // the help.
    m_boxes.push(IDOK);
    TfmImportPruv *w = CreateForm<TfmImportPruv>();
    w->Nastav(DruhVarnel25);
    w->Controls().cbDirLRoot->setEditText(Stara());
    w->bibDalsi()->click();
    EXPECT_EQ(w->PageIndex(), int(TfmImportPruv::pgVyberSlozky));
    // The first text belongs to the help and is skipped. Comparing the rest as a list proves that
    // there was exactly one further message.
    EXPECT_EQ(m_boxes.texts().mid(1),
              QStringList{QStringLiteral("Instalace neobsahuje žádnou evidovanou firmu.")});
    w->CloseForm();
}

TEST_F(ConversionTest, ProgressWindowRunsTheChosenModulesAndStopsOnStorno) {
    struct Case {
        // The modules are bits combined into one number: 0x02 alone gives the single row Seznamy,
        // and 0x02 | 0x04 | 0x40, which is 0x46, gives three rows.
        int moduly;
        bool storno;
        QStringList polozky;
        QString vysledek;
    };
    for (const Case &c :
         {Case{0x02, false, {QStringLiteral("Seznamy ✓")}, QStringLiteral("Import byl úspěšně proveden.")},
          Case{0x02 | 0x04 | 0x40,
               false,
               {QStringLiteral("Seznamy ✓"), QStringLiteral("Účetnictví ✓"), QStringLiteral("Kancelář ✓")},
               QStringLiteral("Import byl úspěšně proveden.")},
          Case{0x02 | 0x04, true, {}, QStringLiteral("Import byl přerušen.")}}) {
        TfmPrgsImport *w = CreateForm<TfmPrgsImport>();
        // An empty DOS company is passed, so the test follows the window's own sequence and its
        // controls rather than any converted data.
        w->Nastav(TPrevodDosFirmy{}, c.moduly, 1, false);
        EXPECT_FALSE(w->Controls().btOK->isEnabled());
        // Storno is pressed before the run starts. The run must then stop before its first module,
        // which is why this case expects no rows at all even though two modules were chosen.
        if (c.storno)
            w->btStornoClick();
        w->Spust();
        QStringList polozky;
        for (int i = 0; i < w->Controls().clbModuly->count(); ++i) {
            const QListWidgetItem *item = w->Controls().clbModuly->item(i);
            // The tick is added to the text only for a checked row, so one comparison covers the
            // names, their order and whether each module was completed.
            polozky << item->text() + (item->checkState() == Qt::Checked ? QStringLiteral(" ✓") : QString());
        }
        EXPECT_EQ(polozky, c.polozky);
        EXPECT_EQ(w->Controls().laTable->text(), c.vysledek);
        // After the run the buttons have changed roles, whether it finished or was stopped: OK can
        // close the window and there is nothing left to cancel.
        EXPECT_TRUE(w->Controls().btOK->isEnabled());
        EXPECT_FALSE(w->Controls().btStorno->isEnabled());
        // A stopped window answers every callback with "stop".
        EXPECT_EQ(w->ZaznamProgress(1, 5, QStringLiteral("X")), !c.storno);
        w->CloseForm();
    }
}

} // namespace
