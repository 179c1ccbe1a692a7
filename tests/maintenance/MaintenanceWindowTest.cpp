// The maintenance dialog and the progress and protocol window over the program data and three
// registered units: a household (the fixture's unit, open), a firm with double entry (a copy of
// the household's tables) and a unit whose folder is gone. The dialog's choices and options reach
// the run, every item gets its status line and the run its verdict, a unit that does not open
// leaves the others to run, the unit worked in is open again after the run (or none, and the
// user told so, when it does not open, also when another station renamed its folder while it was
// open), the all-units box is kept only when the user ticked it,
// "Storno" stops the run after the running item, and each item's protocol is saved as a file
// that reads back. The rules of the verdict's image, the list's aggregates and the protocol's
// lines of the table check are checked without windows.

#include "tests/accounting/CashRecordFixture.h"

#include "forms/CurrentFirma.h"
#include "forms/FormsHost.h"
#include "lib/FileUtils.h"
#include "lib/TextUtils.h"
#include "maintenance/FormPrgsUdrzba.h"
#include "maintenance/FormUdrzba.h"
#include "maintenance/UdrzbaDat.h"
#include "maintenance/UdrzbaItems.h"
#include "platform/ui/RtfText.h"
#include "system/Firmy.h"
#include "system/PrgParam.h"
#include "tests/forms/UsersFormsFixture.h"
#include "tests/support/TestTables.h"
#include "tests/system/SystemAppFixture.h"

#include <QtCore/QPointer>
#include <QtGui/QTextDocument>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QTreeWidget>

namespace {

const QString kDomacnost = QStringLiteral("Domácnost Nováků");
const QString kFirma = QStringLiteral("Firma Novák");
const QString kArchiv = QStringLiteral("Archiv 2019");

QString RtfFileText(const QString &fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<not readable: %1>").arg(fileName);
    QTextDocument document;
    ReadRtf(file.readAll(), document);
    return document.toPlainText();
}

class MaintenanceWindowTest : public CashRecordTest {
protected:
    MaintenanceWindowTest() { unitFolder = QStringLiteral("DATA/Domacnost"); }

    void SetUp() override {
        CashRecordTest::SetUp();
        if (HasFatalFailure())
            return;
        SystemApp().BoUser().SetPrihlasen(true);
        // The right the maintenance's menu item asks.
        SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaUdrzbaDat, true, RightPouzit);
        QFile::remove(FormsHost().UserIniFileName());
        Param().SetIdStanice(QStringLiteral("{00000000-0000-0000-0000-00000000000A}"));
        ASSERT_GT(CopyDirTree(unit, Root(QStringLiteral("DATA/Firma"))), 0);
        domacnost = Registruj(kDomacnost, QStringLiteral("Domacnost"), QStringLiteral("H"));
        firma = Registruj(kFirma, QStringLiteral("Firma"), QStringLiteral("P"));
        archiv = Registruj(kArchiv, QStringLiteral("Archiv"), QStringLiteral("J"));
        RegisterCurrentFirma();
        RegisterMaintenance();
        g->ZavriDataFirmy();
        ASSERT_TRUE(SwitchFirmaByIdMsg(domacnost, false));
    }
    void TearDown() override {
        std::vector<QPointer<TfmAbs>> okna;
        for (TfmAbs *form : FormsHost().OpenForms())
            okna.emplace_back(form);
        for (const QPointer<TfmAbs> &okno : okna)
            if (okno)
                okno->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CloseFirma();
        CashRecordTest::TearDown();
    }

    qint32 Registruj(const QString &oznaceni, const QString &adresar, const QString &typOrganizace) {
        TBoFirma f(&SystemApp().DbFirma());
        f.Oznaceni = f.Nazev = oznaceni;
        f.Adresar = adresar;
        f.TypOrganizace = typOrganizace;
        f.DatumOtevUcetKnih = TDateTime::encodeDate(2024, 1, 1);
        f.Stanice << Param().IdStanice();
        const qint32 id = f.Save();
        EXPECT_GT(id, 0) << oznaceni.toStdString();
        return id;
    }

    // What a run in the window showed: per line the name, the result and whether it is red;
    // the verdict's two labels; the item protocol files; the text of the protocol view.
    struct Prubeh {
        QStringList nazvy, vysledky;
        QList<bool> cervene;
        QString stav, rada;
        QStringList soubory;
        QString protokol;
        bool zustaloOtevreno = false;
        bool stornoPoZastaveni = true; // "Storno" still enabled once a stop was asked
        int vysledekBehem = -1;        // the modal result after a close asked during the run
    };
    // Runs the window's maintenance; during the step of a section of the item named stopV it
    // first asks to close the window, then clicks "Storno" (answered by the scripted box).
    static ModalAnswers::Answer Spust(Prubeh &p, const QString &stopV = QString()) {
        return [&p, stopV](TfmAbs &w) {
            auto &okno = static_cast<TfmPrgsUdrzba &>(w);
            EXPECT_EQ(okno.PageControl1()->currentWidget()->objectName(), QStringLiteral("tsProtokol"));
            EXPECT_FALSE(okno.btUlozit()->isEnabled());
            if (!stopV.isEmpty())
                QObject::connect(okno.pbJob(), &QProgressBar::valueChanged, &okno, [&okno, &p, stopV](int v) {
                    if (v <= 0 || !okno.windowTitle().endsWith(stopV) || p.vysledekBehem >= 0)
                        return;
                    okno.SetModalResult(mrCancel);
                    p.vysledekBehem = okno.ModalResult();
                    okno.btStornoOK()->click();
                    p.stornoPoZastaveni = okno.btStornoOK()->isEnabled();
                });
            okno.RunMaintenance();
            const QTreeWidget *seznam = okno.lbObsah();
            for (int i = 0; i < seznam->topLevelItemCount(); ++i) {
                p.nazvy << seznam->topLevelItem(i)->text(0);
                p.vysledky << seznam->topLevelItem(i)->text(1);
                p.cervene << (seznam->topLevelItem(i)->foreground(1).color() == QColor(Qt::red));
            }
            p.stav = okno.laUdrzbaStatus1()->text();
            p.rada = okno.laUdrzbaStatus2()->text();
            p.protokol = okno.rePrubeh()->toPlainText();
            EXPECT_TRUE(okno.btUlozit()->isEnabled());
            p.zustaloOtevreno = okno.ModalResult() == 0;
            if (p.zustaloOtevreno) {
                EXPECT_EQ(okno.btStornoOK()->text(), QStringLiteral("&OK"));
                okno.btStornoOK()->click();
            }
            return okno.ModalResult();
        };
    }

    // Lines of the dialog's list with their check marks.
    static QStringList Radky(TfmUdrzba &d) {
        QStringList out;
        for (int i = 0; i < d.cklbObsah()->count(); ++i)
            out << d.cklbObsah()->item(i)->text() + (d.cklbObsah()->item(i)->checkState() == Qt::Checked
                                                         ? QStringLiteral(" ✓")
                                                         : QString());
        return out;
    }
    // The run's one box says that the household worked in did not open again, and no unit is
    // open.
    void ToldTheUnitDidNotOpenAgainAndNoneIsOpen() {
        ASSERT_EQ(m_boxes.texts().size(), 1);
        EXPECT_TRUE(m_boxes.texts().first().startsWith(
            QStringLiteral("Účetní jednotku %1, se kterou jste pracovali, se po údržbě dat nepodařilo znovu "
                           "otevřít. Žádná účetní jednotka není otevřena.\n\nChyba při připojování dat ")
                .arg(kDomacnost)))
            << m_boxes.texts().first().toStdString();
        EXPECT_FALSE(SystemApp().Providers().UnitData().IsFirmaOpen());
    }
    // A cash document of the open unit, as the cash window saves it.
    void Doklad(const QString &cislo) {
        c->NastavPotvrzovani(false, false);
        c->taPokladna->Open();
        c->taPokladna->Append();
        P("Doklad")->SetAsString(cislo);
        P("KdyVystaveno")->SetAsDateTime(TDateTime::encodeDate(2024, 3, 15));
        P("Druh")->SetAsString(QStringLiteral("PRI"));
        P("ZpusobUctovani")->SetAsString(QStringLiteral("P"));
        P("CastkaVlastni")->SetAsFloat(50);
        c->taPokladna->Post();
    }
    template <class T> static T *Child(QWidget &w, const char *name) {
        T *child = w.findChild<T *>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    qint32 domacnost = 0, firma = 0, archiv = 0;
};

TEST_F(MaintenanceWindowTest, TheDialogsChoicesReachTheRunAndAUnitThatDoesNotOpenLeavesTheOthersToRun) {
    Prubeh p;
    {
        ModalAnswers okna;
        okna.push([](TfmAbs &w) {
            auto &d = static_cast<TfmUdrzba &>(w);
            // The open unit is checked, the program data by default; the units in the order of
            // their designations.
            EXPECT_EQ(Radky(d), (QStringList{QStringLiteral("Data programu ✓"), kArchiv,
                                             kDomacnost + QStringLiteral(" ✓"), kFirma}));
            EXPECT_FALSE(d.fckVsechnyFirmy()->isChecked());
            EXPECT_FALSE(Child<QCheckBox>(d, "fckVypoctyZnovuZauctovat")->isEnabled());
            d.fckVsechnyFirmy()->click();
            d.cklbObsah()->item(0)->setCheckState(Qt::Unchecked);
            Child<QRadioButton>(d, "rbRepairAllTables")->click();
            Child<QCheckBox>(d, "fckRepairPackTables")->click();
            Child<QCheckBox>(d, "fckLogOnlyErrors")->click();
            EXPECT_TRUE(d.btOK()->isEnabled());
            d.btOK()->click();
            return d.ModalResult();
        });
        okna.push(Spust(p));
        // As the main window's command opens it.
        SystemApp().Providers().Maintenance().Udrzba();
    }
    // The checked units in list order, the first one not available, the others run after it.
    EXPECT_EQ(p.nazvy, (QStringList{kArchiv, kDomacnost, kFirma}));
    ASSERT_EQ(p.vysledky.size(), 3);
    EXPECT_EQ(p.vysledky[0], QStringLiteral("Data nejsou dostupná"));
    EXPECT_TRUE(p.cervene[0]);
    for (int i : {1, 2}) {
        EXPECT_FALSE(p.vysledky[i].isEmpty()) << i;
        EXPECT_NE(p.vysledky[i], QStringLiteral("Data nejsou dostupná")) << i;
    }
    // The verdict of the whole run is the worst one, and the window stays open with it.
    EXPECT_EQ(p.stav, QStringLiteral("Údržba skončila s chybou."));
    EXPECT_EQ(p.rada, QStringLiteral("Data nejsou dostupná nebo jsou používána jiným programem."));
    EXPECT_TRUE(p.zustaloOtevreno);
    // The options of the dialog are in every item's protocol; the full protocol names sections.
    const QString wrk = SystemApp().PrgParam().GetWrkDir();
    for (const QString &nazev : {kArchiv, kDomacnost, kFirma}) {
        const QString text =
            RtfFileText(QDir(wrk).filePath(QStringLiteral("Protokol o udrzbe dat %1.RTF").arg(nazev)));
        for (const auto &[volba, ano] :
             {std::pair{"rekonstruovat všechny", true}, std::pair{"komprimovat", true},
              std::pair{"zkontrolovat záznamy na chyby a varování", true},
              std::pair{"zkrácený protokol", false}})
            EXPECT_TRUE(text.contains(QStringLiteral("  %1 %2\n")
                                          .arg(PadSpaceRight(QString::fromUtf8(volba), 45),
                                               ano ? QStringLiteral("ano") : QStringLiteral("ne"))))
                << nazev.toStdString() << " " << volba << "\n"
                << text.toStdString();
        EXPECT_TRUE(text.contains(u'\n' + nazev + u'\n')) << text.toStdString();
    }
    EXPECT_TRUE(RtfFileText(QDir(wrk).filePath(QStringLiteral("Protokol o udrzbe dat %1.RTF").arg(kArchiv)))
                    .contains(QStringLiteral("Chyba při připojování dat")));
    EXPECT_TRUE(RtfFileText(QDir(wrk).filePath(QStringLiteral("Protokol o udrzbe dat %1.RTF").arg(kFirma)))
                    .contains(QStringLiteral("Kontrola generátoru klíčů")));
    // The unit worked in is open again, not the last one run.
    EXPECT_EQ(SystemApp().Providers().UnitData().CurrentFirmaID(), domacnost);

    // The settings came back: the program data unchecked, the all-units box checks every unit;
    // unchecking the box gives the lines the states they had when it was checked (none now).
    ModalAnswers okna;
    okna.push([](TfmAbs &w) {
        auto &d = static_cast<TfmUdrzba &>(w);
        EXPECT_EQ(Radky(d), (QStringList{QStringLiteral("Data programu"), kArchiv + QStringLiteral(" ✓"),
                                         kDomacnost + QStringLiteral(" ✓"), kFirma + QStringLiteral(" ✓")}));
        EXPECT_TRUE(d.fckVsechnyFirmy()->isChecked());
        EXPECT_TRUE(Child<QRadioButton>(d, "rbRepairAllTables")->isChecked());
        EXPECT_FALSE(Child<QCheckBox>(d, "fckLogOnlyErrors")->isChecked());
        // One unit unchecked by hand clears the box; checked again, the box follows.
        d.cklbObsah()->item(2)->setCheckState(Qt::Unchecked);
        EXPECT_FALSE(d.fckVsechnyFirmy()->isChecked());
        d.cklbObsah()->item(2)->setCheckState(Qt::Checked);
        EXPECT_TRUE(d.fckVsechnyFirmy()->isChecked());
        d.fckVsechnyFirmy()->click();
        // The household was open when the dialog opened: it is the one remembered.
        EXPECT_EQ(Radky(d), (QStringList{QStringLiteral("Data programu"), kArchiv,
                                         kDomacnost + QStringLiteral(" ✓"), kFirma}));
        d.cklbObsah()->item(2)->setCheckState(Qt::Unchecked);
        EXPECT_FALSE(d.btOK()->isEnabled()) << "nothing checked";
        Child<QPushButton>(d, "btCancel")->click();
        return d.ModalResult();
    });
    UdrzbaDialog();
}

// The maintenance gives the user back the unit they worked in, whichever units it ran: a cash
// document typed next is stored in that unit's tables, not in the last unit the run opened; with
// no unit open before, none is open after.
TEST_F(MaintenanceWindowTest, TheRunLeavesTheUnitWorkedInOpenAndADocumentTypedNextIsStoredInIt) {
    struct Pripad {
        const char *popis;
        bool otevrenaPred;
        std::function<void(TfmUdrzba &)> vyber;
    };
    const std::vector<Pripad> pripady{
        {"the firm checked by hand", true,
         [](TfmUdrzba &d) { d.cklbObsah()->item(3)->setCheckState(Qt::Checked); }},
        {"every unit by the box", true, [](TfmUdrzba &d) { d.fckVsechnyFirmy()->click(); }},
        {"no unit open before", false,
         [](TfmUdrzba &d) { d.cklbObsah()->item(3)->setCheckState(Qt::Checked); }}};
    for (const Pripad &pripad : pripady) {
        if (!pripad.otevrenaPred)
            CloseFirma();
        Prubeh p;
        {
            ModalAnswers okna;
            okna.push([&pripad](TfmAbs &w) {
                auto &d = static_cast<TfmUdrzba &>(w);
                d.cklbObsah()->item(0)->setCheckState(Qt::Unchecked);
                pripad.vyber(d);
                d.btOK()->click();
                return d.ModalResult();
            });
            okna.push(Spust(p));
            SystemApp().Providers().Maintenance().Udrzba();
        }
        EXPECT_TRUE(p.nazvy.contains(kFirma)) << pripad.popis;
        EXPECT_EQ(p.vysledky.value(p.nazvy.indexOf(kFirma)), QStringLiteral("OK")) << pripad.popis;
        TUnitDataProvider &jednotka = SystemApp().Providers().UnitData();
        if (!pripad.otevrenaPred) {
            EXPECT_FALSE(jednotka.IsFirmaOpen())
                << pripad.popis << ": " << jednotka.FirmaOznaceni().toStdString();
            ASSERT_TRUE(SwitchFirmaByIdMsg(domacnost, false));
            continue;
        }
        ASSERT_TRUE(jednotka.IsFirmaOpen()) << pripad.popis;
        EXPECT_EQ(jednotka.CurrentFirmaID(), domacnost) << pripad.popis;
        // A document typed next, as the cash window saves it.
        const QString doklad = QStringLiteral("P%1").arg(&pripad - pripady.data() + 11, 4, 10, QChar(u'0'));
        Doklad(doklad);
        EXPECT_TRUE(StoredRows(unit + QStringLiteral("/CDATA/S"), QStringLiteral("CPOKL.DB"), {"Doklad"})
                        .contains(doklad))
            << pripad.popis;
        EXPECT_FALSE(
            StoredRows(Root(QStringLiteral("DATA/Firma/CDATA/S")), QStringLiteral("CPOKL.DB"), {"Doklad"})
                .contains(doklad))
            << pripad.popis;
    }
}

// The all-units box is kept for the next time only when the user ticked it: ticked by the dialog
// itself, because every unit line was checked (one unit, the open one, or each line by hand), it
// would check every unit of every later maintenance.
TEST_F(MaintenanceWindowTest, TheAllUnitsBoxIsKeptOnlyWhenTheUserTickedIt) {
    const auto dialog = [](std::function<void(TfmUdrzba &)> akce) {
        ModalAnswers okna;
        okna.push([akce](TfmAbs &w) {
            auto &d = static_cast<TfmUdrzba &>(w);
            akce(d);
            Child<QPushButton>(d, "btCancel")->click();
            return d.ModalResult();
        });
        UdrzbaDialog();
    };
    dialog([](TfmUdrzba &d) {
        d.cklbObsah()->item(1)->setCheckState(Qt::Checked);
        d.cklbObsah()->item(3)->setCheckState(Qt::Checked);
        EXPECT_TRUE(d.fckVsechnyFirmy()->isChecked()) << "every unit line checked";
    });
    dialog([](TfmUdrzba &d) {
        EXPECT_EQ(Radky(d), (QStringList{QStringLiteral("Data programu ✓"), kArchiv,
                                         kDomacnost + QStringLiteral(" ✓"), kFirma}));
        EXPECT_FALSE(d.fckVsechnyFirmy()->isChecked());
        // Ticked by the user: kept.
        d.fckVsechnyFirmy()->click();
    });
    dialog([](TfmUdrzba &d) {
        EXPECT_TRUE(d.fckVsechnyFirmy()->isChecked());
        EXPECT_EQ(Radky(d), (QStringList{QStringLiteral("Data programu ✓"), kArchiv + QStringLiteral(" ✓"),
                                         kDomacnost + QStringLiteral(" ✓"), kFirma + QStringLiteral(" ✓")}));
        // Unticked by the user: gone.
        d.fckVsechnyFirmy()->click();
    });
    dialog([](TfmUdrzba &d) { EXPECT_FALSE(d.fckVsechnyFirmy()->isChecked()); });
}

// When the unit worked in does not open again after the run, the user is told so and no unit
// stays open: not the last one the run opened.
TEST_F(MaintenanceWindowTest, AUnitWorkedInThatDoesNotOpenAgainIsToldAndNoOtherStaysOpen) {
    // The household's folder is registered elsewhere meanwhile (as another station moves it):
    // its data stay open until the run closes them.
    std::unique_ptr<TBoFirma> zmena =
        TBoFirmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy()).CreateFirma(domacnost);
    ASSERT_NE(zmena, nullptr);
    zmena->Adresar = QStringLiteral("Presunuta");
    zmena->Save();
    TUdrzbaItems items(true);
    items.Add(new TUdrzbaFirmaItem(firma, kFirma, Root(QStringLiteral("DATA/Firma")),
                                   Root(QStringLiteral("DATA/Firma"))));
    TUdrzbaOptions options;
    options.RepairTables = options.CheckRecords = options.LogOnlyErrors = true;
    m_boxes.push(IDOK);
    Prubeh p;
    {
        ModalAnswers okna;
        okna.push(Spust(p));
        SpustUdrzbu(items, options, true);
    }
    EXPECT_EQ(p.vysledky, QStringList{QStringLiteral("OK")});
    ToldTheUnitDidNotOpenAgainAndNoneIsOpen();
}

// Another station renames the folder of the household worked in while its tables are open and
// written: the maintenance of the menu closes them without ending the program, runs the firm,
// tells the user that the household is not open again, and the firm then opens and saves. With
// the folder back the household opens with the document it had.
TEST_F(MaintenanceWindowTest, TheUnitWorkedInWhoseFolderIsGoneIsToldAndTheProgramGoesOn) {
    Doklad(QStringLiteral("P0021"));
    const QStringList pred =
        StoredRows(unit + QStringLiteral("/CDATA/S"), QStringLiteral("CPOKL.DB"), {"Doklad"});
    ASSERT_TRUE(pred.contains(QStringLiteral("P0021")));
    const QString jinde = Root(QStringLiteral("DATA/Jinde"));
    ASSERT_TRUE(QDir().rename(unit, jinde));
    m_boxes.push(IDOK);
    Prubeh p;
    {
        ModalAnswers okna;
        okna.push([](TfmAbs &w) {
            auto &d = static_cast<TfmUdrzba &>(w);
            d.cklbObsah()->item(0)->setCheckState(Qt::Unchecked);
            d.cklbObsah()->item(2)->setCheckState(Qt::Unchecked);
            d.cklbObsah()->item(3)->setCheckState(Qt::Checked);
            d.btOK()->click();
            return d.ModalResult();
        });
        okna.push(Spust(p));
        SystemApp().Providers().Maintenance().Udrzba();
    }
    EXPECT_EQ(p.nazvy, QStringList{kFirma});
    EXPECT_EQ(p.vysledky, QStringList{QStringLiteral("OK")});
    ToldTheUnitDidNotOpenAgainAndNoneIsOpen();

    // The firm opens and takes a document.
    ASSERT_TRUE(SwitchFirmaByIdMsg(firma, false));
    Doklad(QStringLiteral("P0022"));
    EXPECT_TRUE(StoredRows(Root(QStringLiteral("DATA/Firma/CDATA/S")), QStringLiteral("CPOKL.DB"), {"Doklad"})
                    .contains(QStringLiteral("P0022")));

    // The household's folder back: it opens with its rows as they were.
    ASSERT_TRUE(QDir().rename(jinde, unit));
    ASSERT_TRUE(SwitchFirmaByIdMsg(domacnost, false));
    EXPECT_EQ(StoredRows(unit + QStringLiteral("/CDATA/S"), QStringLiteral("CPOKL.DB"), {"Doklad"}), pred);
    c->taPokladna->Open();
    EXPECT_TRUE(c->taPokladna->Locate(QStringLiteral("Doklad"), QStringLiteral("P0021"), {}));
}

TEST_F(MaintenanceWindowTest, StornoEndsTheRunAfterTheRunningItemAndTheOthersStayNotStarted) {
    struct Pripad {
        const char *popis;
        int odpoved; // of the question "Opravdu chcete ukončit zpracování?"
        const char *vysledekDomacnosti, *vysledekFirmy, *stav;
    };
    for (const Pripad &c : {Pripad{"stopped", IDYES, "Údržba byla přerušena", "", "Údržba byla přerušena."},
                            Pripad{"not stopped", IDNO, nullptr, nullptr, nullptr}}) {
        TUdrzbaItems items(true);
        items.Add(new TUdrzbaDataPrgItem);
        items.Add(new TUdrzbaFirmaItem(domacnost, kDomacnost, unit, unit));
        items.Add(new TUdrzbaFirmaItem(firma, kFirma, Root(QStringLiteral("DATA/Firma")),
                                       Root(QStringLiteral("DATA/Firma"))));
        TUdrzbaOptions options;
        options.RepairTables = options.CheckRecords = options.LogOnlyErrors = true;
        m_boxes.push(c.odpoved);
        Prubeh p;
        {
            ModalAnswers okna;
            okna.push(Spust(p, kDomacnost));
            // With auto-close: a run with a problem keeps the window open.
            SpustUdrzbu(items, options, true);
        }
        EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Opravdu chcete ukončit zpracování?")) << c.popis;
        EXPECT_EQ(p.vysledekBehem, 0) << c.popis << ": the window cannot close during the run";
        EXPECT_EQ(p.vysledky.value(0), QStringLiteral("OK")) << c.popis;
        if (c.odpoved == IDYES) {
            EXPECT_FALSE(p.stornoPoZastaveni) << "asked once";
            EXPECT_EQ(p.vysledky.value(1), QString::fromUtf8(c.vysledekDomacnosti));
            EXPECT_TRUE(p.cervene.value(1));
            EXPECT_EQ(p.vysledky.value(2), QString::fromUtf8(c.vysledekFirmy)) << "not started";
            EXPECT_EQ(items.Item(2)->OverallState(), usNotStarted);
            EXPECT_EQ(p.stav, QString::fromUtf8(c.stav));
            EXPECT_TRUE(p.zustaloOtevreno);
            EXPECT_TRUE(p.protokol.contains(QStringLiteral("Proces byl přerušen uživatelem")));
        } else {
            EXPECT_TRUE(p.stornoPoZastaveni);
            EXPECT_EQ(items.Item(2)->OverallState(), usFinished) << "the run went on";
            EXPECT_FALSE(p.protokol.contains(QStringLiteral("Proces byl přerušen uživatelem")));
        }
    }
}

TEST_F(MaintenanceWindowTest, EachItemsProtocolIsSavedAsAFileThatReadsBackAndCanBeSavedElsewhere) {
    const auto beh = [&](TUdrzbaItems &items, Prubeh &p, std::function<void(TfmPrgsUdrzba &)> poBehu) {
        ModalAnswers okna;
        okna.push([&](TfmAbs &w) {
            const int r = Spust(p)(w);
            poBehu(static_cast<TfmPrgsUdrzba &>(w));
            return r;
        });
        TUdrzbaOptions options;
        options.CheckRecords = true;
        SpustUdrzbu(items, options, false);
    };
    TUdrzbaItems items(true);
    items.Add(new TUdrzbaDataPrgItem);
    items.Add(new TUdrzbaFirmaItem(domacnost, kDomacnost, unit, unit));
    const QString wrk = SystemApp().PrgParam().GetWrkDir();
    const QString ulozeny = Root(QStringLiteral("kopie.rtf"));
    Prubeh p;
    QStringList soubory;
    QString navrh, zobrazeno;
    beh(items, p, [&](TfmPrgsUdrzba &okno) {
        for (int i = 0; i < items.Count(); ++i)
            soubory << okno.ProtocolFile(*items.Item(i));
        // The first line's protocol shown from its file, then saved through the save dialog.
        okno.lbObsah()->setCurrentItem(okno.lbObsah()->topLevelItem(0));
        okno.ShowSelectedProtocol();
        zobrazeno = okno.rePrubeh()->toPlainText();
        DialogService::Handler predchozi = DialogService::setHandler([&](QWidget &w) {
            auto *save = qobject_cast<QFileDialog *>(&w);
            EXPECT_NE(save, nullptr);
            if (!save)
                return int(QDialog::Rejected);
            navrh = save->selectedFiles().value(0);
            save->selectFile(ulozeny);
            return int(QDialog::Accepted);
        });
        okno.btUlozit()->click();
        DialogService::setHandler(predchozi);
    });
    EXPECT_EQ(
        soubory,
        (QStringList{QDir(wrk).filePath(QStringLiteral("Protokol o udrzbe dat Data programu.RTF")),
                     QDir(wrk).filePath(QStringLiteral("Protokol o udrzbe dat %1.RTF").arg(kDomacnost))}));
    // The last item's file holds what the window showed at the end of the run.
    EXPECT_EQ(RtfFileText(soubory.value(1)), p.protokol);
    const QString prvni = RtfFileText(soubory.value(0));
    EXPECT_TRUE(prvni.startsWith(QStringLiteral("Protokol o údržbě dat, "))) << prvni.toStdString();
    EXPECT_TRUE(prvni.contains(QStringLiteral("\nData programu\n")));
    EXPECT_TRUE(prvni.contains(QStringLiteral("Údržba byla dokončena bez chyb.")));
    EXPECT_EQ(zobrazeno, prvni);
    EXPECT_EQ(QFileInfo(navrh).fileName(), QStringLiteral("Protokol o udrzbe dat Data programu.RTF"));
    EXPECT_EQ(QFileInfo(navrh).absolutePath(), QDir(SystemApp().PrgParam().GetExportyDir()).absolutePath());
    EXPECT_EQ(RtfFileText(ulozeny), prvni);

    // A second run of the same items keeps the first files and writes new ones beside them.
    TUdrzbaItems znovu;
    znovu.Add(items.Item(1));
    Prubeh p2;
    QString druhy;
    beh(znovu, p2, [&](TfmPrgsUdrzba &okno) { druhy = okno.ProtocolFile(*items.Item(1)); });
    EXPECT_EQ(druhy, QDir(wrk).filePath(QStringLiteral("Protokol o udrzbe dat %1 (2).RTF").arg(kDomacnost)));
    EXPECT_EQ(RtfFileText(soubory.value(1)), p.protokol);
}

// ---- rules without windows -------------------------------------------------------------------

TEST(UdrzbaImageIndex, FollowsTheVerdict) {
    struct Pripad {
        int stav, check, calc, obrazek;
    };
    for (const Pripad &p :
         {Pripad{0, 0, 0, -1}, Pripad{1, 0, 0, 4}, Pripad{3, 1, 2, 3}, Pripad{2, 0, 0, 1}, Pripad{2, 1, 0, 5},
          Pripad{2, 0, 1, 6}, Pripad{2, 1, 1, 6}, Pripad{2, 0, 2, 0}, Pripad{2, 1, 3, 0}, Pripad{2, 0, 4, 0},
          Pripad{2, 1, 5, 2}, Pripad{2, 2, 0, 0}, Pripad{2, 3, 1, 0}, Pripad{2, 4, 0, 2}})
        EXPECT_EQ(UdrzbaImageIndex(p.stav, p.check, p.calc), p.obrazek) << p.stav << p.check << p.calc;
}

// A work item finds the installation's folders through the application object.
using UdrzbaItems = SystemAppTest;
using ProtokolUdrzby = SystemAppTest;

TEST_F(UdrzbaItems, AggregatesTheWorstStateAndResultAndSumsTheCounts) {
    TUdrzbaItems items(true);
    EXPECT_EQ(items.Verdikt().Stav, QStringLiteral("Údržba nebyla zahájena.")) << "an empty run";
    const auto pridej = [&](quint8 check, quint8 calc, quint8 checkResult, quint8 calcResult, int k, int c,
                            int v) {
        auto *item = new TUdrzbaFirmaItem(0, QStringLiteral("X"), QString(), QString());
        item->CheckState = check;
        item->CalcState = calc;
        item->CheckResult = checkResult;
        item->CalcResult = calcResult;
        item->CriticalCount = k;
        item->ErrorCount = c;
        item->WarningCount = v;
        items.Add(item);
    };
    pridej(usFinished, usFinished, 1, ucrWarnings, 0, 0, 2);
    pridej(usFinished, usFinished, 0, ucrErrors, 0, 3, 1);
    EXPECT_EQ(items.OverallState(), usFinished);
    EXPECT_EQ(items.CheckResult(), 1);
    EXPECT_EQ(items.CalcResult(), ucrErrors);
    EXPECT_EQ(items.Verdikt().Kratky, QStringLiteral("Tabulky byly opraveny, chyby: 3, varování: 3"));
    EXPECT_TRUE(items.Verdikt().Problem);
    // An item stopped by the user makes the run stopped; the one behind it is not started.
    pridej(usFinished, usStopped, 0, 0, 0, 0, 0);
    pridej(usNotStarted, usNotStarted, 0, 0, 0, 0, 0);
    EXPECT_EQ(items.Verdikt().Stav, QStringLiteral("Údržba byla přerušena."));
}

TEST(UdrzbaProtocolFileName, LeavesOutWhatAFileNameCannotHoldAndTakesAFreeName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Pripad {
        const char *nazev, *soubor;
    };
    for (const Pripad &p : {Pripad{"Novák", "Protokol o udrzbe dat Novák.RTF"},
                            Pripad{"A/B\\C:D*E?F\"G<H>I[J]K|L'M", "Protokol o udrzbe dat ABCDEFGHIJKLM.RTF"}})
        EXPECT_EQ(UdrzbaProtocolFileName(dir.path(), QString::fromUtf8(p.nazev)),
                  QDir(dir.path()).filePath(QString::fromUtf8(p.soubor)));
    SaveBytesToFile(QDir(dir.path()).filePath(QStringLiteral("Protokol o udrzbe dat Novák.RTF")), "x");
    EXPECT_EQ(UdrzbaProtocolFileName(dir.path(), QStringLiteral("Novák")),
              QDir(dir.path()).filePath(QStringLiteral("Protokol o udrzbe dat Novák (2).RTF")));
}

TEST_F(ProtokolUdrzby, WritesTheTableCheckAndNamesATableOnceBeforeItsMessages) {
    for (const bool kratky : {false, true}) {
        TUdrzbaFirmaItem item(0, QStringLiteral("Novák"), QString(), QString());
        item.Options.LogOnlyErrors = kratky;
        TProtokolUdrzby protokol;
        protokol.OnItemStart(item);
        protokol.OnCheckPhaseStart(item);
        protokol.OnFolderStart(item, QStringLiteral("/data/Novak/LDATA/S"));
        protokol.OnTableStart(item, QStringLiteral("LFIRMA.DB"));
        protokol.OnTableStart(item, QStringLiteral("LROZVRH.DB"));
        protokol.OnMessage(item, QStringLiteral("LROZVRH.DB"), QStringLiteral("záznamů: 12"));
        protokol.OnMessage(item, QStringLiteral("LROZVRH.DB"), QStringLiteral("Chyba\r\nv  indexu"));
        protokol.OnCheckPhaseEnd(item);
        QStringList radky = protokol.Text().split(u'\n');
        radky.removeFirst(); // the date and time
        const QStringList cekane = kratky ? QStringList{QStringLiteral("Novák"),
                                                        QString(41, u'-'),
                                                        QStringLiteral("Kontrola a oprava tabulek"),
                                                        QStringLiteral("/data/Novak/LDATA/S"),
                                                        QStringLiteral("  LROZVRH.DB"),
                                                        QStringLiteral("    záznamů: 12"),
                                                        QStringLiteral("    Chyba v indexu"),
                                                        QString(41, u'-')}
                                          : QStringList{QStringLiteral("Novák"),
                                                        QString(41, u'-'),
                                                        QStringLiteral("Kontrola a oprava tabulek"),
                                                        QStringLiteral("/data/Novak/LDATA/S"),
                                                        QStringLiteral("  LFIRMA.DB"),
                                                        QStringLiteral("  LROZVRH.DB"),
                                                        QStringLiteral("    záznamů: 12"),
                                                        QStringLiteral("    Chyba v indexu"),
                                                        QString(41, u'-')};
        EXPECT_EQ(radky, cekane) << kratky;
    }
}

} // namespace
