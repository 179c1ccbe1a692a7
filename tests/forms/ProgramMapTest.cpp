// The program map: which functions are covered by the open unit, the user's rights and the main
// window's commands, the area saved at the last exit, the frame and the description following
// the mouse, and what a click opens.

#include "forms/FormGrMapa.h"
#include "forms/FormMain.h"
#include "forms/FormsProviders.h"
#include "forms/MainWorkspace.h"
#include "lib/IniFiles.h"
#include "system/AccessRights.h"
#include "system/ProgramVariant.h"
#include "tests/support/FakeProviders.h"
#include "tests/system/SystemAppFixture.h"

#include <QtCore/QSet>
#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QTreeWidget>

namespace {

void Settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The main window over a settings file of the test; the user's refusals and missing rights are
// the test's.
class TMapMain : public TfmMain {
public:
    explicit TMapMain(const QString &iniFile) : iniFile(iniFile) {
        Settings().Printers = [] { return TPrinterList{}; };
    }
    QString UserIniFileName() const override { return iniFile; }
    bool IsLoggedOn() const override { return true; }
    bool UserHasHeslo() const override { return false; }
    QString StationId() const override { return QStringLiteral("7"); }
    bool HasNoAccess(const TAccessEntity &entity) const override { return noAccess.contains(entity.Id); }
    bool HasRight(const TAccessEntity &entity, int right) const override {
        return !missingRights.contains(entity.Id * 1000 + right);
    }
    QString iniFile;
    QSet<qint32> noAccess;
    QSet<qint32> missingRights; // entity * 1000 + right
};

// The program's own windows, recorded.
struct TRecordingWindows : TNullProgramWindows {
    QStringList *calls;
    explicit TRecordingWindows(QStringList *calls) : calls(calls) {}
    void ZobrazFirmy() override { *calls << QStringLiteral("units"); }
    void ZobrazNapovedu() override { *calls << QStringLiteral("help"); }
    void ZobrazNastaveniProgramu(int page) override { *calls << QStringLiteral("settings %1").arg(page); }
};

class ProgramMapTest : public SystemAppTest {
protected:
    void SetUp() override {
        SystemAppTest::SetUp();
        unit = &RegisterFakeUnitData();
        unit->open = false;
        iniFile = Root(QStringLiteral("uzivatel.ini"));
        main = CreateForm<TMapMain>(iniFile);
        main->resize(1100, 760);
        main->show();
        FormsProviders().ProgramWindows.Register(std::make_unique<TRecordingWindows>(&calls));
        Settle();
    }
    void TearDown() override {
        if (main) {
            for (QMdiSubWindow *sub : main->MainWorkspace()->subWindowList())
                sub->close();
            Settle();
            main->close();
            Settle();
        }
        SystemAppTest::TearDown();
    }
    // The map on the area; the availability of the function there.
    TfmGrMapa *Map(const QString &area) {
        TfmGrMapa *map = ZobrazMapu();
        map->VyberSlozku(area);
        return map;
    }
    bool Available(const QString &area, const QString &name) {
        TfmGrMapa *map = Map(area);
        EXPECT_FALSE(map->Notebook1()->PictureRect(name).isEmpty())
            << name.toStdString() << " has no picture";
        return map->JeDostupna(name);
    }
    static void MoveTo(TMapaList *list, const QPoint &pos) {
        QMouseEvent move(QEvent::MouseMove, pos, list->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(list, &move);
    }
    // A command of the main window as the command layer leaves it.
    void SetCommand(const char *name, bool available) {
        QAction *action = main->Action(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        action->setEnabled(available);
        action->setVisible(available);
    }

    TFakeUnitData *unit = nullptr;
    QString iniFile;
    QPointer<TMapMain> main;
    QStringList calls;
};

struct MapCase {
    const char *area, *name;
    bool available;
};

} // namespace

TEST_F(ProgramMapTest, WithoutAUnitOnlyTheUnitIndependentFunctionsStayUncovered) {
    const MapCase cases[] = {
        {"IdEkonomikaDU", "EkonomikaDUPrijmyAVydajeVHotovosti", false},
        {"IdEkonomikaDU", "EkonomikaDUPlanovanePrijmyAVydaje", false},
        {"IdEkonomikaDU", "EkonomikaDUPrikazKUhrade", false},
        {"IdEkonomikaDU", "EkonomikaDUBankovniUctyAUspory", false},
        {"IdEkonomikaDU", "EkonomikaDUUcetniDenik", false},
        {"IdEkonomikaDU", "EkonomikaDUPrehledPrijmuAVydaju", false},
        {"IdEkonomikaDU", "EkonomikaDUSpotreby", false},
        {"IdSprava", "SpravaNastaveniDomacnosti", false},
        {"IdSprava", "SpravaNapoveda", true},
        {"IdSprava", "SpravaZavedeniNoveDomacnosti", true},
        {"IdSprava", "SpravaVyberDomacnosti", true},
        {"IdKancelar", "KancelarKalendar", true},
        {"IdKancelar", "KancelarKalkulacka", true},
        {"IdKancelar", "KancelarAdresar", false},
        {"IdNakup", "NakupPosta", false},
    };
    for (const MapCase &c : cases)
        EXPECT_EQ(Available(c.area, c.name), c.available) << c.name;
    // A household opened: its sheet and its settings come free.
    unit->open = true;
    unit->typ = QStringLiteral("H");
    fmGrMapa()->CompanyChanged();
    EXPECT_TRUE(Available("IdEkonomikaDU", "EkonomikaDUSpotreby"));
    EXPECT_TRUE(Available("IdSprava", "SpravaNastaveniDomacnosti"));
    // Not a household: the household sheet's functions are covered again, the forms are offered.
    unit->typ = QStringLiteral("J");
    fmGrMapa()->CompanyChanged();
    EXPECT_FALSE(Available("IdEkonomikaDU", "EkonomikaDUSpotreby"));
    EXPECT_TRUE(Available("IdKancelar", "KancelarTiskopisy"));
}

TEST_F(ProgramMapTest, RightsAndTheMainWindowsCommandsCoverTheirPictures) {
    unit->open = true;
    unit->typ = QStringLiteral("H");
    main->noAccess = {1010};
    main->missingRights = {110 * 1000 + 100, 7030 * 1000 + 102};
    EXPECT_FALSE(Available("IdEkonomikaDU", "EkonomikaDUPrijmyAVydajeVHotovosti"));
    EXPECT_TRUE(Available("IdEkonomikaDU", "EkonomikaDUBankovniUctyAUspory"));
    EXPECT_FALSE(Available("IdSprava", "SpravaZavedeniNoveDomacnosti"));
    EXPECT_FALSE(Available("IdSprava", "SpravaNastaveniProgramu"));
    // The backup follows its command: where the menu hides it (no backup in this program, no
    // right), the picture is covered.
    SetCommand("miYZalohovaniDat", true);
    EXPECT_TRUE(Available("IdSprava", "SpravaZalohovaniDat"));
    SetCommand("miYZalohovaniDat", false);
    EXPECT_FALSE(Available("IdSprava", "SpravaZalohovaniDat"));

    // The sale's cash picture follows the cash desk's command, also when it changes later.
    SetCommand("miLPokladna", false);
    EXPECT_FALSE(Available("IdProdej", "ProdejHotovostniUhrada"));
    SetCommand("miLPokladna", true);
    EXPECT_TRUE(fmGrMapa()->JeDostupna(QStringLiteral("ProdejHotovostniUhrada")));
    // Enabled but hidden is not available; a command the window lacks never is.
    main->Action(QStringLiteral("miLPokladna"))->setVisible(false);
    EXPECT_FALSE(fmGrMapa()->JeDostupna(QStringLiteral("ProdejHotovostniUhrada")));
    EXPECT_FALSE(Available("IdProdej", "ProdejVydejZbozi"));
    // The price list follows either of its two commands; the main window has neither.
    EXPECT_FALSE(Available("IdProdej", "ProdejCenik"));
}

TEST_F(ProgramMapTest, TheSavedAreaComesBackOnlyWhileTheVariantOffersIt) {
    struct AreaCase {
        const char *saved; // null: no key
        const char *shown;
    };
    const AreaCase cases[] = {
        {nullptr, "IdSprava"},
        {"IdKancelar", "IdKancelar"},
        // The accounting sheet of the other variants: the household variant lacks it.
        {IsVariantaDomacnost() ? "IdEkonomikaUc" : "IdEkonomikaDU", ""},
    };
    for (const AreaCase &c : cases) {
        {
            TExIniFile ini(iniFile);
            ini.EraseSection(QStringLiteral("GrMapa"));
            if (c.saved)
                ini.WriteString(QStringLiteral("GrMapa"), QStringLiteral("Slozka"), QLatin1String(c.saved));
            ini.UpdateFile();
        }
        TfmGrMapa *map = ZobrazMapu();
        EXPECT_EQ(map->Slozka(), QLatin1String(c.shown)) << (c.saved ? c.saved : "(none)");
        // No area: no sheet loaded; an area: its own sheet only.
        EXPECT_EQ(map->Notebook1()->LoadedFile(),
                  *c.shown ? QStringLiteral(":/mapa/%1.svg").arg(QLatin1String(c.shown).mid(2)) : QString());
        EXPECT_EQ(map->twNavig()->currentItem() != nullptr, *c.shown != 0);
        map->CloseForm();
        Settle();
    }
    // The chosen area is what the next start shows.
    Map(QStringLiteral("IdProdej"))->CloseForm();
    Settle();
    TExIniFile ini(iniFile);
    EXPECT_EQ(ini.ReadString(QStringLiteral("GrMapa"), QStringLiteral("Slozka"), {}),
              QStringLiteral("IdProdej"));
}

TEST_F(ProgramMapTest, TheFrameFollowsTheMouseAndTheDescriptionChangesPerPicture) {
    TfmGrMapa *map = Map(QStringLiteral("IdSprava"));
    TMapaList *list = map->Notebook1();
    QWidget *frame = list->SelectionFrame();
    const QRect help = list->PictureRect(QStringLiteral("SpravaNapoveda"));
    const QRect settings = list->PictureRect(QStringLiteral("SpravaNastaveniDomacnosti"));
    ASSERT_FALSE(help.isEmpty());
    ASSERT_FALSE(settings.isEmpty());

    MoveTo(list, help.center());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->geometry().contains(help));
    EXPECT_TRUE(list->FrameDrawn());
    EXPECT_EQ(list->cursor().shape(), Qt::PointingHandCursor);
    const QString helpText = map->laPopis()->text();
    EXPECT_TRUE(helpText.startsWith(QStringLiteral("Nápověda"))) << helpText.toStdString();

    // Within the same picture the description is not written again.
    map->laPopis()->setText(QStringLiteral("beze změny"));
    MoveTo(list, help.center() + QPoint(5, 5));
    EXPECT_EQ(map->laPopis()->text(), QStringLiteral("beze změny"));

    // The next picture, covered without a unit: the frame moves but is not drawn.
    MoveTo(list, settings.center());
    EXPECT_TRUE(frame->geometry().contains(settings));
    EXPECT_FALSE(frame->geometry().intersects(help));
    EXPECT_FALSE(list->FrameDrawn());
    EXPECT_EQ(list->cursor().shape(), Qt::ForbiddenCursor);
    EXPECT_NE(map->laPopis()->text(), helpText);

    // The background: no frame, the area's description.
    MoveTo(list, QPoint(help.left() - 20, help.top() - 5));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(map->laPopis()->text().startsWith(QStringLiteral("Správa")))
        << map->laPopis()->text().toStdString();
}

TEST_F(ProgramMapTest, AClickRunsTheFunctionsCommandAndACoveredPictureDoesNothing) {
    // The calendar's opener, recorded: any window stands for the one it opens.
    main->RegisterAgendaForm(QStringLiteral("TfmGKalendar"), [this]() -> TfmAbs * {
        calls << QStringLiteral("calendar");
        return fmGrMapa();
    });
    int bank = 0;
    QObject::connect(main->Action(QStringLiteral("miLBanka")), &QAction::triggered, [&bank] { ++bank; });
    TfmGrMapa *map = Map(QStringLiteral("IdProdej"));
    SetCommand("miLBanka", true);
    TMapaList *list = map->Notebook1();
    QTest::mouseClick(list, Qt::LeftButton, {},
                      list->PictureRect(QStringLiteral("ProdejUhradaNaUcet")).center());
    EXPECT_EQ(bank, 1);
    SetCommand("miLBanka", false);
    QTest::mouseClick(list, Qt::LeftButton, {},
                      list->PictureRect(QStringLiteral("ProdejUhradaNaUcet")).center());
    EXPECT_EQ(bank, 1);

    map = Map(QStringLiteral("IdSprava"));
    for (const char *name : {"SpravaVyberDomacnosti", "SpravaNapoveda", "SpravaNastaveniProgramu"})
        QTest::mouseClick(list, Qt::LeftButton, {}, list->PictureRect(QLatin1String(name)).center());
    EXPECT_EQ(calls, (QStringList{"units", "help", "settings -1"}));

    // The calendar through its window's opener; a second map is the first one again.
    map = Map(QStringLiteral("IdKancelar"));
    QTest::mouseClick(list, Qt::LeftButton, {},
                      list->PictureRect(QStringLiteral("KancelarKalendar")).center());
    EXPECT_EQ(calls.last(), QStringLiteral("calendar"));
    EXPECT_EQ(ZobrazMapu(), map);
}
