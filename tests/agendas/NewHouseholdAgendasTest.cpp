// A household as the new-unit wizard makes it, in the windows of its agendas: in each agenda of
// the household's menu Ctrl+N in the grid starts a record of the agenda's own series, and the
// save question of the record is captioned by the agenda's name in words. The wizard that makes
// another unit while the household is open and ends without it leaves the household working. A
// household whose folder another station renamed is closed by the units manager's switch and by
// the wizard without ending the program.

#include "DataClosingFixture.h"

#include "agendas/FormCBanka.h"
#include "agendas/FormCPZ.h"
#include "agendas/FormCPokladna.h"
#include "agendas/FormCPrevPrik.h"
#include "forms/FormAbsDbNvg.h"
#include "forms/FormFirmaPruvA.h"
#include "forms/FormFirmy.h"
#include "lib/DBControls.h"
#include "lib/FDBGrid.h"
#include "lib/FileUtils.h"
#include "platform/db/SharedTable.h"
#include "platform/db/TDataSource.h"
#include "registers/SeriesNavigator.h"
#include "system/DmG.h"
#include "system/RightsCatalogue.h"
#include "system/SystemProviders.h"
#include "system/Users.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/OrdinaryUser.h"

#include <QtCore/QDirIterator>
#include <QtCore/QRegularExpression>
#include <QtCore/QStorageInfo>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

#include <sys/stat.h>

namespace {

// The open unit's cash desk takes a new record.
void PokladnaFunguje(TDataSet &pokladna) {
    ASSERT_TRUE(pokladna.Active());
    pokladna.Refresh();
    pokladna.Append();
    pokladna.FieldByName(QStringLiteral("Text"))->SetAsString(QStringLiteral("zkouška"));
    pokladna.Cancel();
}

// The new-unit wizard walked through its pages of the location and the designation to the page
// of the start.
void NaZacatek(TfmFirmaPruvA &w, const char *oznaceni) {
    w.bibDalsi()->click();
    w.findChild<QLineEdit *>(QStringLiteral("edOznaceniFirmy"))->setText(QString::fromUtf8(oznaceni));
    w.bibDalsi()->click();
}

TEST_F(DataClosingTest, EveryAgendaOfANewHouseholdStartsARecordWithCtrlN) {
    OtevriDomacnostZPruvodce(QStringLiteral("Rodina"));
    TFormsHost &host = FormsHost();
    RegisterCPokladnaForm(host);
    RegisterCBankaForm(host);
    RegisterCPrevPrikForm(host);
    RegisterCPZForm(host);
    c->NastavPotvrzovani(true, false);
    // A user who may write every agenda of the household.
    for (qint32 entita :
         {EntitaPokladna, EntitaBankovniVypisy, EntitaPrikazyKUhrade, EntitaPohledavkyAZavazky})
        for (qint32 pravo : {12, 13, 14, 15, 16, 17})
            SystemApp().BoUser().SetRight(kFirmaSpolecne, entita, true, pravo);
    const struct {
        const char *okno, *rada, *poleRady, *popisek;
        TDataSet *data;
    } agendy[] = {
        {"TfmCPokladna", "HOT", "DoklRada", "Hotovost", c->taPokladna},
        {"TfmCBanka", "BU", "DoklRada", "Bankovní výpisy", c->taBanka},
        {"TfmCPrevPrik", "PRIK", "DoklRada", "Příkazy k úhradě", c->taPrevPrik},
        {"TfmCPZ", "PLAN", "DoklSRada", "Plánované příjmy a výdaje", c->taPZ},
    };
    for (const auto &a : agendy) {
        SCOPED_TRACE(a.okno);
        auto *f = qobject_cast<TfmAbsDbNvg *>(host.FindAgendaForm(QLatin1String(a.okno), true));
        ASSERT_NE(f, nullptr);
        f->show();
        f->activateWindow();
        QApplication::setActiveWindow(f);
        bool vybrana = false;
        for (int i = 0; QTreeWidgetItem *uzel = f->NodeAt(i); ++i)
            if (RadaUzlu(uzel) == QLatin1String(a.rada)) {
                f->twNavig()->setCurrentItem(uzel);
                vybrana = true;
            }
        ASSERT_TRUE(vybrana) << "no series " << a.rada;
        TFDBGrid *grid = nullptr;
        for (TFDBGrid *g : f->findChildren<TFDBGrid *>())
            if (!grid && g->DataSource() && g->DataSource()->DataSet() == a.data)
                grid = g;
        ASSERT_NE(grid, nullptr);
        grid->setFocus();
        const qsizetype pred = m_boxes.texts().size();
        QTest::keyClick(grid, Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(m_boxes.texts().size(), pred) << m_boxes.texts().join(u'|').toStdString();
        ASSERT_EQ(a.data->State(), dsInsert);
        EXPECT_EQ(a.data->FieldByName(QLatin1String(a.poleRady))->AsString(), QLatin1String(a.rada));
        // The save question names the agenda in words.
        m_boxes.push(IDNO);
        EXPECT_ANY_THROW(a.data->Post());
        ASSERT_FALSE(m_boxes.shown().empty());
        EXPECT_EQ(m_boxes.shown().back().caption, QString::fromUtf8(a.popisek));
        a.data->Cancel();
        f->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Making the tables of a unit disconnects the modules' databases: Storno while the wizard makes
// them, or a failure on the way (a file where the unit's folder of module K goes), and the open
// household is open again with its cash desk working, not left with its tables closed.
TEST_F(DataClosingTest, TheNewUnitWizardEndingWithoutAUnitLeavesTheOpenHouseholdWorking) {
    OtevriDomacnostZPruvodce(QStringLiteral("Rodina"));
    // The modules' databases as the program disconnects them before a unit's tables are made.
    SystemApp().Providers().DataConnection.Register(std::make_unique<TDataConnection>());
    const auto pokladnaFunguje = [this] { PokladnaFunguje(*c->taPokladna); };
    pokladnaFunguje();
    const QDir data = QFileInfo(unit).dir();
    const struct {
        const char *oznaceni;
        bool storno;
        std::initializer_list<int> odpovedi;
        const char *hlaseni;
    } pripady[] = {
        {"Chata", true, {IDOK}, "Příprava dat byla přerušena."},
        // The folder holds a file: the question whether to write over it, then the failure.
        {"Garaz",
         false,
         {IDYES, IDOK},
         "Chyba při přípravě dat. Složku %1/Garaz/KDATA nelze vytvořit: na jejím místě je soubor."},
    };
    QFile kdata(data.filePath(QStringLiteral("Garaz/KDATA")));
    ASSERT_TRUE(data.mkpath(QStringLiteral("Garaz")));
    ASSERT_TRUE(kdata.open(QIODevice::WriteOnly));
    kdata.close();
    for (const auto &p : pripady) {
        SCOPED_TRACE(p.oznaceni);
        for (int odpoved : p.odpovedi)
            m_boxes.push(odpoved);
        const qsizetype pred = m_boxes.texts().size();
        const DialogDriver driver([&](QWidget &okno) {
            auto &w = dynamic_cast<TfmFirmaPruvA &>(okno);
            NaZacatek(w, p.oznaceni);
            if (p.storno)
                QTimer::singleShot(0, &w, [&w] { w.bibStorno()->click(); });
            w.bibDalsi()->click();
            EXPECT_EQ(w.PageIndex(), 2) << "the wizard stays";
            w.bibStorno()->click();
            return w.ModalResult();
        });
        ZalozFirmu();
        ASSERT_GT(m_boxes.texts().size(), pred);
        EXPECT_TRUE(m_boxes.texts().back().startsWith(
            QString::fromUtf8(p.hlaseni).replace(QStringLiteral("%1"), data.path())))
            << m_boxes.texts().back().toStdString();
        ASSERT_NE(CurrentFirma(), nullptr);
        EXPECT_EQ(CurrentFirma()->ID(), firmaId);
        pokladnaFunguje();
    }
}

// A household whose folder another station renames while its tables are open and written: the
// step that closes it (a switch to another unit in the units manager, the new-unit wizard) ends
// no program, tells the user that its data cannot be reached, and the unit that opens next
// saves a cash document. With the folder back the household opens with its rows as they were.
class GoneHouseholdFolderTest : public DataClosingTest {
protected:
    // A cash document of the household's series HOT, saved as the cash desk saves it.
    void Doklad(const QString &text) {
        c->NastavPotvrzovani(false, false);
        c->taPokladna->Open();
        c->taPokladna->Append();
        P("DoklRada")->SetAsString(QStringLiteral("HOT"));
        P("Druh")->SetAsString(QStringLiteral("POTR"));
        P("KdyVystaveno")->SetAsDateTime(TDateTime::encodeDate(2024, 3, 15));
        P("Text")->SetAsString(text);
        P("CastkaVlastni")->SetAsFloat(120);
        c->taPokladna->Post();
    }
    QStringList Texty(const QString &folder) {
        return StoredRows(folder + QStringLiteral("/CDATA/S"), QStringLiteral("CPOKL.DB"), {"Text"});
    }
    // The household made and written, its folder then renamed aside; the texts of its documents.
    QStringList Odsun() {
        Doklad(QStringLiteral("nákup"));
        const QStringList texty = Texty(unit);
        EXPECT_TRUE(texty.contains(QStringLiteral("nákup")));
        EXPECT_TRUE(QDir().rename(unit, jinde));
        return texty;
    }
    // The box that says the household's data cannot be reached, naming its folder, was shown
    // since `od`.
    void Oznameno(qsizetype od) {
        const QString text = QStringLiteral("Data účetní jednotky Rodina nejsou dostupná: složka %1 ")
                                 .arg(QDir::toNativeSeparators(unit));
        bool shown = false;
        for (qsizetype i = od; i < m_boxes.texts().size(); ++i)
            shown = shown || m_boxes.texts()[i].startsWith(text);
        EXPECT_TRUE(shown) << m_boxes.texts().mid(od).join(u'|').toStdString();
    }
    // The unit open now takes a document; then the household's folder back, it opens with its
    // rows as they were.
    void ProgramJedeDal(qint32 otevrena, const QString &slozka, const QStringList &texty) {
        ASSERT_NE(CurrentFirma(), nullptr);
        EXPECT_EQ(CurrentFirma()->ID(), otevrena);
        Doklad(QStringLiteral("výdaj jinde"));
        EXPECT_TRUE(Texty(slozka).contains(QStringLiteral("výdaj jinde")));
        ASSERT_TRUE(QDir().rename(jinde, unit));
        ASSERT_TRUE(SwitchFirmaByIdMsg(firmaId, false));
        EXPECT_EQ(Texty(unit), texty);
        PokladnaFunguje(*c->taPokladna);
    }
    // A second household, "Chata", registered beside it; its id.
    qint32 Chata() {
        TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
        QString msg;
        const qint32 chata = firmy.NovaFirmaZeSablony(
            QStringLiteral("Chata"), QStringLiteral("Chata"), false, {}, msg, false, false,
            TDateTime::encodeDate(2024, 1, 1), QStringLiteral("H"), QStringLiteral("chata"));
        EXPECT_GT(chata, 0) << msg.toStdString();
        return chata;
    }
    QString jinde = Root(QStringLiteral("Jinde"));
};

TEST_F(GoneHouseholdFolderTest, TheUnitsManagerSwitchesToAnotherUnit) {
    OtevriDomacnostZPruvodce(QStringLiteral("Rodina"));
    const qint32 chata = Chata();
    ASSERT_GT(chata, 0);
    TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
    const QString slozka = firmy.CreateFirma(chata)->GetDataDir();
    const QStringList texty = Odsun();
    TfmFirmy *spravce = OpenFirmy();
    ASSERT_NE(spravce, nullptr);
    for (int i = 0; i < spravce->lbSeznam()->count(); ++i)
        if (spravce->lbSeznam()->item(i)->text() == u"Chata")
            spravce->lbSeznam()->setCurrentRow(i);
    ASSERT_EQ(spravce->SelectedId(), chata);
    const qsizetype boxy = m_boxes.texts().size();
    m_boxes.push(IDOK);
    spravce->btPouzit()->click();
    Oznameno(boxy);
    spravce->CloseForm();
    ProgramJedeDal(chata, slozka, texty);
}

TEST_F(GoneHouseholdFolderTest, TheNewUnitWizardClosesItAndOpensTheNewUnit) {
    OtevriDomacnostZPruvodce(QStringLiteral("Rodina"));
    SystemApp().Providers().DataConnection.Register(std::make_unique<TDataConnection>());
    const QStringList texty = Odsun();
    const qsizetype boxy = m_boxes.texts().size();
    m_boxes.push(IDOK); // the household's data
    m_boxes.push(IDOK); // the settings window no one registered
    const DialogDriver driver([&](QWidget &okno) {
        auto &w = dynamic_cast<TfmFirmaPruvA &>(okno);
        NaZacatek(w, "Dilna");
        w.bibDalsi()->click();
        return w.ModalResult();
    });
    ZalozFirmu();
    Oznameno(boxy);
    QStringList jmena;
    QList<qint32> id;
    SystemApp().DbFirmy().GetSeznam(true, true, Param().IdStanice(), true, jmena, id);
    ASSERT_TRUE(jmena.contains(QStringLiteral("Dilna"))) << jmena.join(u',').toStdString();
    const qint32 dilna = id.value(jmena.indexOf(QStringLiteral("Dilna")));
    ProgramJedeDal(dilna,
                   TBoFirmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy()).CreateFirma(dilna)->GetDataDir(),
                   texty);
}

// A folder that is there but cannot be read, and the empty mount point a dropped share leaves,
// are told of as a renamed folder is, at a switch to another unit and at the unit's close.
TEST_F(GoneHouseholdFolderTest, AnUnreadableFolderOrADroppedSharesMountPointIsToldOfAsARenamedOne) {
    OtevriDomacnostZPruvodce(QStringLiteral("Rodina"));
    const qint32 chata = Chata();
    ASSERT_GT(chata, 0);
    const QStringList texty = Texty(unit);
    const QByteArray slozka = QFile::encodeName(unit);
    const struct {
        const char *what;
        std::function<void()> pryc, zpet;
    } stavy[] = {
        {"unreadable", [&] { ASSERT_EQ(::chmod(slozka.constData(), 0), 0); },
         [&] { ASSERT_EQ(::chmod(slozka.constData(), 0755), 0); }},
        {"a dropped share's mount point",
         [&] {
             ASSERT_TRUE(QDir().rename(unit, jinde));
             ASSERT_TRUE(QDir().mkdir(unit));
         },
         [&] {
             ASSERT_TRUE(QDir().rmdir(unit));
             ASSERT_TRUE(QDir().rename(jinde, unit));
         }},
    };
    for (const bool zavrit : {false, true})
        for (const auto &stav : stavy) {
            SCOPED_TRACE(std::string(stav.what) + (zavrit ? ", the unit closed" : ", another unit opened"));
            if (!CurrentFirma() || CurrentFirma()->ID() != firmaId) {
                ASSERT_TRUE(SwitchFirmaByIdMsg(firmaId, false));
            }
            stav.pryc();
            const qsizetype boxy = m_boxes.texts().size();
            m_boxes.push(IDOK);
            {
                const TAsOrdinaryUser uzivatel;
                ASSERT_TRUE(uzivatel.Holds());
                if (zavrit)
                    FirmyProvider().CloseFirma();
                else
                    FirmyProvider().SwitchFirmaByIdMsg(chata, false);
            }
            Oznameno(boxy);
            EXPECT_EQ(CurrentFirma() ? CurrentFirma()->ID() : 0, zavrit ? 0 : chata);
            stav.zpet();
            ASSERT_TRUE(SwitchFirmaByIdMsg(firmaId, false));
            EXPECT_EQ(Texty(unit), texty);
        }
}

// The cash window's F9 refused because another unit's copy stands in the household's folder, the
// document dropped with Esc, another unit opened: the cash window there saves a document of its
// own, and with the folder back the household opens and its cash desk takes a document.
TEST_F(GoneHouseholdFolderTest, ACashSaveRefusedOverAnotherUnitsCopyLeavesNothingInTheNextUnit) {
    OtevriDomacnostZPruvodce(QStringLiteral("Rodina"));
    const qint32 chata = Chata();
    ASSERT_GT(chata, 0);
    const QString slozka =
        TBoFirmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy()).CreateFirma(chata)->GetDataDir();
    const auto klavesa = [](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, mods);
    };
    // A document typed in the cash window of the open unit (its series HOT), not saved.
    const auto napis = [&](const char *castka) {
        RegisterCPokladnaForm(FormsHost());
        FormsHost().FindAgendaForm(QStringLiteral("TfmCPokladna"), true);
        TfmCPokladna *f = fmCPokladna();
        ASSERT_NE(f, nullptr);
        f->show();
        f->activateWindow();
        QApplication::setActiveWindow(f);
        for (int i = 0; QTreeWidgetItem *node = f->NodeAt(i); ++i)
            if (RadaUzlu(node) == QLatin1String("HOT"))
                f->twNavig()->setCurrentItem(node);
        f->FDBGrid1()->setFocus();
        klavesa(Qt::Key_Insert, Qt::ControlModifier);
        for (const auto &[edit, text] :
             {std::pair{"fedKdyVystavenoH", "15.3.2024"}, std::pair{"fedDruhH", "POTR"},
              std::pair{"fedCastkaVlastniH", castka}}) {
            auto *e = f->findChild<TFDBEdit *>(QLatin1String(edit));
            ASSERT_NE(e, nullptr) << edit;
            e->setFocus();
            QTest::keyClicks(e, QString::fromLatin1(text));
            QTest::keyClick(e, Qt::Key_Return);
        }
    };
    napis("50");
    klavesa(Qt::Key_F9);
    const QStringList texty = Texty(unit);
    ASSERT_EQ(texty.size(), 1);
    napis("120");
    ASSERT_TRUE(QDir().rename(unit, jinde));
    ASSERT_GT(CopyDirTree(slozka, unit), 0);
    qsizetype boxy = m_boxes.texts().size();
    m_boxes.push(IDOK);
    klavesa(Qt::Key_F9);
    ASSERT_EQ(m_boxes.texts().size(), boxy + 1) << "the refusal shown";
    EXPECT_TRUE(m_boxes.texts().last().contains(QStringLiteral("nahrazen")))
        << m_boxes.texts().last().toStdString();
    fmCPokladna()->FDBGrid1()->setFocus();
    m_boxes.push(IDOK); // the record under the cursor cannot be read
    klavesa(Qt::Key_Escape);
    boxy = m_boxes.texts().size();
    m_boxes.push(IDOK); // the household's data cannot be reached
    SwitchFirmaByIdMsg(chata, false);
    ASSERT_EQ(CurrentFirma() ? CurrentFirma()->ID() : 0, chata)
        << m_boxes.texts().mid(boxy).join(u'|').toStdString();
    boxy = m_boxes.texts().size();
    napis("77");
    klavesa(Qt::Key_F9);
    EXPECT_EQ(m_boxes.texts().mid(boxy), QStringList()) << "the document saved in the next unit";
    EXPECT_EQ(Texty(slozka).size(), 1);
    ASSERT_TRUE(QDir(unit).removeRecursively());
    ASSERT_TRUE(QDir().rename(jinde, unit));
    ASSERT_TRUE(SwitchFirmaByIdMsg(firmaId, false)) << m_boxes.texts().mid(boxy).join(u'|').toStdString();
    EXPECT_EQ(Texty(unit), texty);
    Doklad(QStringLiteral("po návratu"));
    EXPECT_TRUE(Texty(unit).contains(QStringLiteral("po návratu")));
}

// What lies below a folder, links not followed: relative paths, a folder's with "/" after it, a
// link's with "@".
QStringList ObsahSlozky(const QString &folder) {
    QStringList polozky;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        polozky << QDir(folder).relativeFilePath(f.filePath()) + (f.isSymLink() ? QStringLiteral("@")
                                                                  : f.isDir()   ? QStringLiteral("/")
                                                                                : QString());
    }
    polozky.sort();
    return polozky;
}

void Soubor(const QString &path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("x");
}

// The full disk is the tables' file system refusing every write into a new unit's module C; it
// outlives the tables opened through it meanwhile, which close in TearDown.
class NewUnitFailureTest : public DataClosingTest {
protected:
    FaultyFileSystem disk;
};

// A run of the new-unit wizard that fails says why after the program's words, takes away every
// folder and file it made (nothing that was there before it, nothing through a link) and leaves
// the open unit working; with the cause removed, Další again makes the unit.
TEST_F(NewUnitFailureTest, TheFailureNamesItsCauseLeavesNothingItMadeAndASecondRunMakesTheUnit) {
    OtevriDomacnostZPruvodce(QStringLiteral("Rodina"));
    SystemApp().Providers().DataConnection.Register(std::make_unique<TDataConnection>());
    const QString data = QFileInfo(unit).path();
    const QString jinde = Root(QStringLiteral("jinde"));
    ASSERT_TRUE(QDir().mkpath(jinde));
    Soubor(jinde + QStringLiteral("/cizi.txt"));
    const auto slozka = [&](const char *nazev) { return data + u'/' + QLatin1String(nazev); };
    const QString dilnaC = slozka("Dilna") + QStringLiteral("/CDATA/");
    disk.before = [dilnaC](const QString &op) {
        if (op.startsWith(QStringLiteral("write ") + dilnaC))
            throw vfs::EInOutError(QStringLiteral("plný disk"), op.mid(6), ENOSPC);
    };
    const QString koren = QDir::toNativeSeparators(QStorageInfo(data).rootPath());
    const auto presne = [](const QString &text) { return QRegularExpression::escape(text); };
    const struct {
        const char *oznaceni; // the designation, and the folder's name
        bool otazka;          // the folder holds a file: whether to write over it is asked
        std::function<void()> pricina, odstran;
        QString duvod; // the cause after the program's words, as a pattern
    } pripady[] = {
        // Nothing is made; the folders of modules L and C are made before module K fails; the
        // link is not followed; the tables of module L are copied before the disk is full.
        {"Chata", false, [&] { Soubor(slozka("Chata")); }, [&] { QFile::remove(slozka("Chata")); },
         presne(QStringLiteral("Složku %1 nelze vytvořit: na jejím místě je soubor.").arg(slozka("Chata")))},
        {"Sklep", true,
         [&] {
             QDir().mkpath(slozka("Sklep"));
             Soubor(slozka("Sklep") + QStringLiteral("/poznamka.txt"));
             Soubor(slozka("Sklep") + QStringLiteral("/KDATA"));
         },
         [&] { QFile::remove(slozka("Sklep") + QStringLiteral("/KDATA")); },
         presne(QStringLiteral("Složku %1/KDATA nelze vytvořit: na jejím místě je soubor.")
                    .arg(slozka("Sklep")))},
        {"Puda", true,
         [&] {
             QDir().mkpath(slozka("Puda"));
             Soubor(slozka("Puda") + QStringLiteral("/poznamka.txt"));
             QFile::link(jinde, slozka("Puda") + QStringLiteral("/LDATA"));
         },
         [&] { QFile::remove(slozka("Puda") + QStringLiteral("/LDATA")); },
         presne(QStringLiteral("Složku %1/LDATA nelze vytvořit: na jejím místě je symbolický odkaz.")
                    .arg(slozka("Puda")))},
        {"Dilna", false, [this] { SharedTable::SetFileSystem(&disk); },
         [] { SharedTable::SetFileSystem(nullptr); },
         presne(QStringLiteral("Soubor %1/CDATA/S/").arg(slozka("Dilna"))) + QStringLiteral("\\w+\\.\\w+") +
             presne(QStringLiteral(" nelze zapsat: disk %1 je plný.").arg(koren))},
    };
    for (const auto &p : pripady) {
        SCOPED_TRACE(p.oznaceni);
        p.pricina();
        const qint32 otevrena = CurrentFirma()->ID();
        // The data folder but the open unit's, whose engine files come and go as it is closed
        // and opened again.
        const QString jejiSlozka = QFileInfo(CurrentFirma()->GetDataDir()).fileName() + u'/';
        const auto mimoOtevrenou = [&] {
            QStringList obsah = ObsahSlozky(data);
            obsah.removeIf([&](const QString &polozka) { return polozka.startsWith(jejiSlozka); });
            return obsah;
        };
        const QStringList pred = mimoOtevrenou(), predJinde = ObsahSlozky(jinde);
        const qsizetype boxy = m_boxes.texts().size();
        for (int i = 0; i < 2; ++i) {
            if (p.otazka)
                m_boxes.push(IDYES);
            m_boxes.push(IDOK); // the failure, then the settings window no one registered
        }
        const DialogDriver driver([&](QWidget &okno) {
            auto &w = dynamic_cast<TfmFirmaPruvA &>(okno);
            NaZacatek(w, p.oznaceni);
            w.bibDalsi()->click();
            EXPECT_EQ(w.PageIndex(), 2) << "the wizard stays";
            const QString zprava = m_boxes.texts().value(boxy + (p.otazka ? 1 : 0));
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^Chyba při přípravě dat\\. ") + p.duvod + u'$')
                            .match(zprava)
                            .hasMatch())
                << zprava.toStdString();
            EXPECT_EQ(mimoOtevrenou(), pred);
            EXPECT_EQ(ObsahSlozky(jinde), predJinde);
            EXPECT_EQ(CurrentFirma()->ID(), otevrena);
            PokladnaFunguje(*c->taPokladna);
            p.odstran();
            w.bibDalsi()->click();
            return w.ModalResult();
        });
        ZalozFirmu();
        EXPECT_EQ(m_boxes.texts().size(), boxy + (p.otazka ? 4 : 2))
            << m_boxes.texts().join(u'|').toStdString();
        QStringList jmena;
        QList<qint32> id;
        SystemApp().DbFirmy().GetSeznam(true, true, Param().IdStanice(), true, jmena, id);
        ASSERT_TRUE(jmena.contains(QString::fromUtf8(p.oznaceni))) << jmena.join(u',').toStdString();
        EXPECT_TRUE(TDbFirma::IsUnitDataFolder(slozka(p.oznaceni)));
        EXPECT_EQ(CurrentFirma()->ID(), id.value(jmena.indexOf(QString::fromUtf8(p.oznaceni))));
        EXPECT_EQ(QFileInfo::exists(slozka(p.oznaceni) + QStringLiteral("/poznamka.txt")), p.otazka);
        EXPECT_EQ(ObsahSlozky(jinde), predJinde);
    }
}

// A new unit never writes over another unit's folder: the open household's folder is refused
// naming the household, before anything is asked. A symbolic link at the new unit's name is
// refused as such, its target's files (a damaged table among them) not taken for the unit's
// tables.
TEST_F(NewUnitFailureTest, AnotherUnitsFolderIsRefusedNamingItAndNoLinkAtTheUnitsNameIsFollowed) {
    OtevriDomacnostZPruvodce(QStringLiteral("Rodina"));
    const QString data = QFileInfo(unit).path();
    const QString jinde = Root(QStringLiteral("jinde"));
    ASSERT_TRUE(QDir().mkpath(jinde));
    Soubor(jinde + QStringLiteral("/POSKOZENA.DB"));
    ASSERT_TRUE(QFile::link(jinde, data + QStringLiteral("/Odkaz")));
    const QStringList predJinde = ObsahSlozky(jinde);
    const struct {
        const char *slozka;
        bool otazka;   // the folder holds files: asked whether to write over them (yes)
        QString duvod; // the cause after the program's words, as a pattern
    } pripady[] = {
        {"rodina", false,
         QRegularExpression::escape(
             QStringLiteral("Složku %1 používá účetní jednotka Rodina, její data nelze přepsat. Zvolte "
                            "jinou složku.")
                 .arg(unit))},
        {"Odkaz", true,
         QRegularExpression::escape(
             QStringLiteral("Složku %1/Odkaz nelze vytvořit: na jejím místě je symbolický odkaz.")
                 .arg(data))},
    };
    for (const auto &p : pripady) {
        SCOPED_TRACE(p.slozka);
        if (p.otazka)
            m_boxes.push(IDYES);
        TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
        QString msg;
        EXPECT_EQ(firmy.NovaFirmaZeSablony(QStringLiteral("Znovu"), QStringLiteral("Znovu"), false, {}, msg,
                                           true, false, TDateTime::encodeDate(2024, 1, 1),
                                           QStringLiteral("H"), QLatin1String(p.slozka)),
                  -1);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Chyba při přípravě dat\\. ") + p.duvod + u'$',
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption)
                        .match(msg)
                        .hasMatch())
            << msg.toStdString();
        EXPECT_EQ(ObsahSlozky(jinde), predJinde);
        EXPECT_EQ(CurrentFirma()->ID(), firmaId);
        PokladnaFunguje(*c->taPokladna);
    }
}

// Another process swaps a level of the new unit's folders for a symbolic link to a folder outside
// the data, at each step of making the folders and of taking them away after a failure: nothing
// of the folder the link points to is written or removed, the run is refused with its cause
// (the swap, or the failure it was taking away) and the open household goes on working.
TEST_F(NewUnitFailureTest, ALevelSwappedForALinkWhileTheRunMakesOrRemovesItWritesAndRemovesNothingOutside) {
    OtevriDomacnostZPruvodce(QStringLiteral("Rodina"));
    SystemApp().Providers().DataConnection.Register(std::make_unique<TDataConnection>());
    const QString data = QFileInfo(unit).path();
    const QString dilna = data + QStringLiteral("/Dilna");
    const QString stranou = data + QStringLiteral("/Stranou");
    const QString jinde = Root(QStringLiteral("jinde"));
    for (const char *slozka : {"LDATA/L", "LDATA/S", "CDATA/S", "KDATA/S", "L", "S"}) {
        ASSERT_TRUE(QDir().mkpath(jinde + u'/' + QLatin1String(slozka)));
        Soubor(jinde + u'/' + QLatin1String(slozka) + QStringLiteral("/cizi.DB"));
    }
    const QStringList predJinde = ObsahSlozky(jinde);
    const QString koren = QDir::toNativeSeparators(QStorageInfo(data).rootPath());
    const auto presne = [](const QString &text) { return QRegularExpression::escape(text); };
    const QString plnyDisk = presne(QStringLiteral("Soubor %1/CDATA/S/").arg(dilna)) +
                             QStringLiteral("\\w+\\.\\w+") +
                             presne(QStringLiteral(" nelze zapsat: disk %1 je plný.").arg(koren));
    enum Okamzik {
        Vytvorena,      // right after the level was made: the next step in it
        Zapsana,        // its files written, before the first is renamed into place
        Overena,        // when the run checks it before the tables are made by its path
        Odstranovani,   // the first step of taking away what the run made
        PredOdstranenim // just before the level itself is removed
    };
    SharedTable::SetFileSystem(&disk);
    for (const char *uroven : {"", "/LDATA", "/LDATA/L", "/CDATA/S"}) {
        for (Okamzik okamzik : {Vytvorena, Zapsana, Overena, Odstranovani, PredOdstranenim}) {
            const QString level = dilna + QLatin1String(uroven);
            SCOPED_TRACE(level.toStdString() + " at step " + std::to_string(okamzik));
            const bool odstranovani = okamzik >= Odstranovani;
            bool selhalo = false, vymeneno = false;
            disk.before = [&](const QString &op) {
                const QString druh = op.section(u' ', 0, 0), cesta = op.section(u' ', 1, 1);
                if (odstranovani && druh == u"write" && cesta.startsWith(dilna + QStringLiteral("/CDATA/"))) {
                    selhalo = true;
                    throw vfs::EInOutError(QStringLiteral("plný disk"), cesta, ENOSPC);
                }
                // The run's own steps; the engine's come after the run's check.
                const bool krok = QStringList{QStringLiteral("mkdir"), QStringLiteral("opendir"),
                                              QStringLiteral("rmdir"), QStringLiteral("check")}
                                      .contains(druh) ||
                                  cesta.endsWith(QStringLiteral(".part"));
                if (vymeneno || !krok || !(cesta == level || cesta.startsWith(level + u'/')))
                    return;
                const bool ted = okamzik == Vytvorena ? cesta != level
                                 : okamzik == Zapsana ? druh == u"rename"
                                 : okamzik == Overena ? druh == u"check" && cesta == level
                                 : okamzik == Odstranovani
                                     ? selhalo && (druh == u"remove" || druh == u"rmdir")
                                     : selhalo && druh == u"rmdir" && cesta == level;
                if (!ted)
                    return;
                vymeneno = true;
                ASSERT_TRUE(QDir().rename(level, stranou));
                ASSERT_TRUE(QFile::link(jinde, level));
            };
            const qint32 otevrena = CurrentFirma()->ID();
            const qsizetype boxy = m_boxes.texts().size();
            m_boxes.push(IDOK);
            const DialogDriver driver([&](QWidget &okno) {
                auto &w = dynamic_cast<TfmFirmaPruvA &>(okno);
                NaZacatek(w, "Dilna");
                w.bibDalsi()->click();
                EXPECT_EQ(w.PageIndex(), 2) << "the wizard stays";
                w.bibStorno()->click();
                return w.ModalResult();
            });
            ZalozFirmu();
            disk.before = nullptr;
            EXPECT_TRUE(vymeneno);
            ASSERT_EQ(m_boxes.texts().size(), boxy + 1) << m_boxes.texts().join(u'|').toStdString();
            const QString duvod =
                odstranovani
                    ? plnyDisk
                    : presne(
                          QStringLiteral("Složka %1 byla mezitím nahrazena symbolickým odkazem.").arg(level));
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^Chyba při přípravě dat\\. ") + duvod + u'$')
                            .match(m_boxes.texts().back())
                            .hasMatch())
                << m_boxes.texts().back().toStdString();
            EXPECT_EQ(ObsahSlozky(jinde), predJinde);
            EXPECT_EQ(CurrentFirma()->ID(), otevrena);
            PokladnaFunguje(*c->taPokladna);
            // The other process's link and the folder it moved aside go; the next case starts
            // without the unit's folder.
            QFile::remove(level);
            ASSERT_TRUE(QDir(stranou).removeRecursively());
            ASSERT_TRUE(QDir(dilna).removeRecursively());
            ASSERT_EQ(ObsahSlozky(jinde), predJinde);
        }
    }
    SharedTable::SetFileSystem(nullptr);
}

} // namespace
