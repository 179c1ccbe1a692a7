// The root form and the MDI child base: settings sections, first placement, pulling a stored
// placement back into the workspace, the maximised state and the kept keys, saving only while
// somebody is logged on, refused access, the thousand separator and the common colours.

#include "FormsFixture.h"

#include "forms/FormAbs.h"
#include "forms/FormAbsMdi.h"
#include "forms/FormsProviders.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TNumericFields.h"
#include "system/AccessRights.h"
#include "tests/support/ScopedProvider.h"

#include <QtWidgets/QMenu>

TEST(FormSectionName, CutsTheLeadingFmAndKeepsEightCharacters) {
    const std::pair<const char *, const char *> cases[] = {
        {"fmCBanka", "CBanka"},
        {"fmFirmaNastaveni", "FirmaNas"},
        {"FmCBanka", "FmCBanka"},
        {"CBanka", "CBanka"},
        {"fm", ""},
        {"fmAbcdefgh", "Abcdefgh"},
    };
    for (const auto &[name, section] : cases)
        EXPECT_EQ(FormSectionName(QString::fromLatin1(name)), QString::fromLatin1(section)) << name;
}

namespace {

// A plain top-level window of 300 x 200.
class TfmPlain : public TfmAbs {
public:
    TfmPlain() {
        setObjectName(QStringLiteral("fmPlain"));
        resize(300, 200);
    }
};

// A window guarded by an entity.
class TfmGuarded : public TfmAbsMdiData {
public:
    explicit TfmGuarded(const TAccessEntity *entity) : m_guard(entity) {
        setObjectName(QStringLiteral("fmGuarded"));
        resize(200, 100);
    }

protected:
    void InitEntity() override { SetEntity(m_guard); }

private:
    const TAccessEntity *m_guard;
};

} // namespace

TEST_F(FormsTest, FirstOpeningCentresTheWindowAndPlacesAnOversizedChildAtZero) {
    auto *plain = CreateForm<TfmPlain>();
    const QRect ws = host->WorkspaceScreenRect();
    EXPECT_EQ(plain->pos(), QPoint(ws.left() + (ws.width() - 300) / 2, ws.top() + (ws.height() - 200) / 2));
    Close(plain);

    TfmTestData *f = OpenFaktury({480, 360});
    const QRect r = f->SubWindow()->geometry();
    EXPECT_EQ(r.topLeft(), QPoint((800 - r.width()) / 2, (600 - r.height()) / 2));
    EXPECT_EQ(r.size() - f->FrameExtra(), QSize(480, 360));
    host->loggedOn = false; // the next opening is a first one again
    Close(f);
    host->loggedOn = true;

    TfmTestData *big = OpenFaktury({1000, 900});
    EXPECT_EQ(big->SubWindow()->pos(), QPoint(0, 0));
    EXPECT_TRUE(TfmAbsMdi::IsPlacementValid(*big)) << "at (0, 0) with its design size";
    big->SubWindow()->resize(big->SubWindow()->size() + QSize(10, 0));
    EXPECT_FALSE(TfmAbsMdi::IsPlacementValid(*big));
    big->FDBGrid1()->setFocus();
    QTest::keyClick(big->FDBGrid1(), Qt::Key_F11, Qt::ControlModifier);
    EXPECT_TRUE(big->IsRestoreSize()) << "Ctrl+F11 returns to the design size";
}

TEST_F(FormsTest, StoredPlacementOffTheWorkspaceIsPulledBack) {
    WriteIni("Faktury", "L", "5000");
    WriteIni("Faktury", "T", "-50");
    WriteIni("Faktury", "W", "400");
    WriteIni("Faktury", "H", "300");
    TfmTestData *f = OpenFaktury();
    EXPECT_EQ(f->SubWindow()->geometry(), QRect(800 - 400 - 4, 0, 400, 300));
}

TEST_F(FormsTest, MaximisedChildKeepsItsNormalRectangleAndTheUnusedKeys) {
    WriteIni("Faktury", "WS", "2");
    WriteIni("Faktury", "L", "10");
    WriteIni("Faktury", "T", "20");
    WriteIni("Faktury", "W", "400");
    WriteIni("Faktury", "H", "300");
    WriteIni("Faktury", "MinX", "3");
    TfmTestData *f = OpenFaktury();
    EXPECT_TRUE(f->SubWindow()->isMaximized());
    EXPECT_EQ(f->NormalRect(), QRect(10, 20, 400, 300));
    f->SubWindow()->showNormal();
    EXPECT_EQ(f->SubWindow()->geometry(), QRect(10, 20, 400, 300)) << "un-maximising returns to it";
    f->SubWindow()->showMaximized();
    Close(f);
    EXPECT_EQ(IniValue("Faktury", "WS"), "2");
    EXPECT_EQ(IniValue("Faktury", "L"), "10");
    EXPECT_EQ(IniValue("Faktury", "W"), "400");
    EXPECT_EQ(IniValue("Faktury", "MinX"), "3");
    EXPECT_EQ(IniValue("Faktury", "MaxY"), "-1");
}

TEST_F(FormsTest, NothingIsSavedWhileNobodyIsLoggedOn) {
    host->loggedOn = false;
    Close(OpenFaktury());
    EXPECT_EQ(IniValue("Faktury", "W"), "<none>");
    EXPECT_EQ(IniValue("Faktury.FAK", "PK"), "<none>");
    host->loggedOn = true;
    Close(OpenFaktury());
    EXPECT_NE(IniValue("Faktury", "W"), "<none>");
    EXPECT_EQ(IniValue("Faktury", "RootColors"), "1");
}

TEST_F(FormsTest, RefusedAccessShowsTheMessageAndCreatesNoWindow) {
    TAccessEntity entity(77, false, QStringLiteral("Banka"), 0x7, nullptr);
    host->noAccess = [](const TAccessEntity &e) { return e.Id == 77; };
    boxes.push(IDOK);
    EXPECT_THROW(CreateForm<TfmGuarded>(&entity), EAbort);
    EXPECT_EQ(boxes.texts(), QStringList{"Nemáte přístupové oprávnění pro Banka."});
    Settle();
    EXPECT_TRUE(host->area->subWindowList().isEmpty());

    host->noAccess = nullptr;
    auto *allowed = CreateForm<TfmGuarded>(&entity);
    EXPECT_EQ(host->area->subWindowList().size(), 1);
    Close(allowed);
}

TEST_F(FormsTest, ThousandSeparatorTwiceLeavesOneComma) {
    TfmTestData *f = OpenFaktury();
    auto *castka = qobject_cast<TNumericField *>(f->Table()->FieldByName("Castka"));
    ASSERT_NE(castka, nullptr);
    castka->SetDisplayFormat("0.00");
    host->Settings().SetSepThousand(true);
    f->ApplyThousandSeparator();
    f->ApplyThousandSeparator();
    EXPECT_EQ(castka->DisplayFormat(), ",0.00");
    host->Settings().SetSepThousand(false);
    f->ApplyThousandSeparator();
    EXPECT_EQ(castka->DisplayFormat(), "0.00");
}

TEST_F(FormsTest, CommonFormColourReachesOnlyWindowsThatFollowIt) {
    WriteIni("Adresar", "RootColors", "0");
    WriteIni("Adresar", "clForm", QString::number(0x00FF00)); // green in 0x00BBGGRR
    TfmTestData *own = OpenAdresar();
    TfmTestData *common = OpenFaktury();
    EXPECT_EQ(own->GetFormColor(), QColor(0, 0xFF, 0));
    host->Settings().SetclRForm(QColor(Qt::red));
    EXPECT_EQ(common->GetFormColor(), QColor(Qt::red));
    EXPECT_EQ(own->GetFormColor(), QColor(0, 0xFF, 0));
}

TEST_F(FormsTest, FailedConstructionIsReportedAndLeavesNoWindow) {
    TestModule missing(folder(), "NENI.DB", "dsFaktury");
    boxes.push(IDOK);
    EXPECT_ANY_THROW(CreateForm<TfmTestFaktury>(QStringLiteral("fmFaktury"), &missing, QStringList{"Id"}));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().front().startsWith("TfmTestFaktury.Create <fmFaktury>: "))
        << boxes.texts().front().toStdString();
    Settle();
    EXPECT_TRUE(host->area->subWindowList().isEmpty());
}

TEST_F(FormsTest, SystemMenuOffersTheColourDialog) {
    TfmTestData *f = OpenFaktury();
    QString opened;
    struct Dialogs : TNullFormsDialogs {
        QString &opened;
        explicit Dialogs(QString &opened) : opened(opened) {}
        void ShowDataColorDialog(TfmAbs &form) override { opened = form.objectName(); }
    };
    const ScopedProvider dialogs(FormsProviders().Dialogs, std::make_unique<Dialogs>(opened));
    QAction *item = nullptr;
    for (QAction *a : f->SubWindow()->systemMenu()->actions())
        if (a->data().toInt() == kColorDialogCommand)
            item = a;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Z&měnit barvu ...");
    item->trigger();
    EXPECT_EQ(opened, "fmFaktury");
}

TEST_F(FormsTest, ShowExistingRestoresAMinimisedChild) {
    TfmTestData *f = OpenFaktury();
    TfmTestData *other = OpenAdresar();
    f->SubWindow()->showMinimized();
    f->ShowExisting();
    EXPECT_FALSE(f->SubWindow()->isMinimized());
    EXPECT_EQ(host->area->activeSubWindow(), f->SubWindow());
    other->ShowExisting();
    EXPECT_EQ(host->area->activeSubWindow(), other->SubWindow());
}
