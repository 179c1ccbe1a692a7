// The wizard bases: the modal wizard's page index and closing, the asymmetry of Back on the
// first page between the modal and the workspace wizard, and the caption of Next.

#include "UsersFormsFixture.h"

#include "forms/FormAbsPruv.h"
#include "lib/AskValue.h"

#include <QtWidgets/QPushButton>

namespace {

// Records the hooks in the order they run.
class TfmTestPruv : public TfmAbsPruv {
public:
    TfmTestPruv() { setObjectName(QStringLiteral("fmTestPruv")); }
    QStringList calls;
    // The finish caption is worked out anew on each call from the current index, so stepping back
    // from the last page restores the Next caption.
    void UpdateControls() override {
        calls << QStringLiteral("update");
        SetFinishCaption(PageIndex() == LastPageIndex());
    }
    void ShowPage() override { calls << QStringLiteral("show %1").arg(PageIndex()); }
};

class TfmTestMdiPruv : public TfmAbsMdiPruv {
public:
    TfmTestMdiPruv() { setObjectName(QStringLiteral("fmTestMdiPruv")); }
    QStringList calls;
    void ShowPage() override { calls << QStringLiteral("show %1").arg(PageIndex()); }
    void LeavePage() override { calls << QStringLiteral("leave %1").arg(PageIndex()); }
    void AfterPageShown() override { calls << QStringLiteral("shown"); }
    // The argument is logged as 1 or 0, so a finished wizard leaves "Ukonci 1". The base method
    // must still run after the logging, because the test also expects the window to be gone.
    void Ukonci(bool finished) override {
        calls << QStringLiteral("Ukonci %1").arg(finished);
        TfmAbsMdiPruv::Ukonci(finished);
    }
};

using WizardBaseTest = UsersFormsTest;

TEST_F(WizardBaseTest, ModalWizardWalksItsPagesAndClosesWithOkAfterTheLast) {
    auto *wizard = CreateForm<TfmTestPruv>();
    wizard->SetLastPageIndex(2);
    QStringList captions;
    ModalAnswers answers;
    // The lambda drives the wizard while ShowModal is running. It captures by reference, so the
    // captions it collects can be compared after ShowModal returns.
    answers.push([&](TfmAbs &) {
        // Back on the first page stays there but runs both hooks, in its order.
        wizard->bibZpet()->click();
        EXPECT_EQ(wizard->PageIndex(), 0);
        EXPECT_EQ(wizard->calls, (QStringList{"update", "show 0"}));
        // Dropping the calls made so far leaves only those of the two Next clicks in the
        // comparison below, where each page is shown before its controls are updated.
        wizard->calls.clear();
        for (int i = 0; i < 2; ++i) {
            wizard->bibDalsi()->click();
            captions << wizard->bibDalsi()->text();
        }
        EXPECT_EQ(wizard->calls, (QStringList{"show 1", "update", "show 2", "update"}));
        // Back goes from page 2 to page 1 and adds the third caption. The following Next only
        // returns to page 2, so it takes one more click to leave the wizard.
        wizard->bibZpet()->click();
        captions << wizard->bibDalsi()->text();
        wizard->bibDalsi()->click();
        EXPECT_EQ(wizard->ModalResult(), 0) << "page 2 is the last one, not past it";
        wizard->bibDalsi()->click();
        return wizard->ModalResult();
    });
    EXPECT_EQ(wizard->ShowModal(), mrOk);
    EXPECT_EQ(captions, (QStringList{"&Další >>", "&Dokončit", "&Další >>"}));
    wizard->CloseForm();
}

TEST_F(WizardBaseTest, StornoOfTheModalWizardCancels) {
    auto *wizard = CreateForm<TfmTestPruv>();
    ModalAnswers answers;
    answers.push([&](TfmAbs &) {
        wizard->bibStorno()->click();
        return wizard->ModalResult();
    });
    EXPECT_EQ(wizard->ShowModal(), mrCancel);
    wizard->CloseForm();
}

TEST_F(WizardBaseTest, WorkspaceWizardIgnoresBackOnTheFirstPageAndEndsAfterTheLast) {
    // QPointer becomes null when the object is destroyed, which lets the last check see the
    // closing without touching a dead window.
    QPointer<TfmTestMdiPruv> wizard = CreateForm<TfmTestMdiPruv>();
    wizard->StartWizard();
    wizard->SetLastPageIndex(1);
    // The last page index is set after the wizard has started, so the buttons are refreshed here
    // before their state is read.
    wizard->UpdateWizardButtons();
    EXPECT_FALSE(wizard->bibZpet()->isEnabled());
    EXPECT_EQ(wizard->bibDalsi()->text(), QStringLiteral("&Další >>"));
    wizard->calls.clear();
    // Back is called directly, since clicking a disabled button does nothing. The refusal must
    // show both in the result and in the absence of hooks.
    EXPECT_FALSE(wizard->WizardBack());
    EXPECT_TRUE(wizard->calls.isEmpty()) << wizard->calls.join(u',').toStdString();
    wizard->bibDalsi()->click();
    // LeavePage still sees the old index and ShowPage already the new one, hence "leave 0"
    // followed by "show 1".
    EXPECT_EQ(wizard->calls, (QStringList{"leave 0", "show 1", "shown"}));
    EXPECT_EQ(wizard->bibDalsi()->text(), QStringLiteral("&Dokončit"));
    EXPECT_TRUE(wizard->bibZpet()->isEnabled());
    wizard->calls.clear();
    wizard->bibDalsi()->click();
    EXPECT_EQ(wizard->calls, (QStringList{"leave 1", "Ukonci 1"}));
    Settle();
    EXPECT_TRUE(wizard.isNull()) << "the window closed";
}

} // namespace
