// The data closing's new unit is the closed unit again, for its next period: its maker holds
// there what he held in the closed unit, never more.

#include "DataClosingFixture.h"

#include "tests/support/RightsText.h"

TEST_F(DataClosingTest, TheNewUnitGivesItsMakerTheRightsHeHeldInTheClosedUnit) {
    Otevri(QStringLiteral("H"));
    // A stored user to whom the administrator gave the unit with reading on the cash desk and
    // the address book, and the data closing; no access to every unit.
    TBoUser &user = SystemApp().BoUser();
    user.SetUserName(QStringLiteral("Eva"));
    user.SetRight(kFirmaSpolecne, EntitaSpravceFirem, false, RightAccessForAll);
    TOpravneni dane;
    dane.SetState(1010, 11, 0);
    dane.SetState(6020, 11, 0);
    dane.SetState(TfmLUzavPruv::Entita, 101, 0);
    user.SetFirma(firmaId, true, &dane);
    const qint32 id = user.Save();
    ASSERT_GT(id, 0);

    auto *w = NaZadani();
    ASSERT_NE(w, nullptr);
    w->bibDalsi()->click();
    EXPECT_EQ(m_boxes.texts(), QStringList());
    const auto nova = Registrovana(QStringLiteral("Novák 2025"));
    ASSERT_NE(nova, nullptr);

    TBoUser stored(&SystemApp().DbUser());
    stored.SetID(id);
    ASSERT_TRUE(stored.Load());
    EXPECT_TRUE(stored.HasFirma(nova->ID()));
    EXPECT_EQ(RightsText(stored.RightsFor(nova->ID())), RightsText(dane));
    EXPECT_EQ(RightsText(stored.RightsFor(firmaId)), RightsText(dane)) << "the closed unit's as given";
    w->bibDalsi()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
