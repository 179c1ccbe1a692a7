// The change notices take the place of the refreshes by hand after a save or a rollback: a window
// that subscribes to them (as the kinds window does) hears of every table the save wrote or the
// rollback put back, and the module's lists show what is stored.

#include "BankFixture.h"

#include "accounting/SaveFrame.h"
#include "platform/core/Exceptions.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/UdrzbaItem.h"
#include "tests/support/OtherStationEdit.h"
#include "tests/support/ScopedLockWait.h"

#include <functional>

namespace {

// A rebuild of the turnovers that the user stops at its second journal row.
struct ZastavenyPrubeh : TUdrzbaItem {
    QStringList seznamy[3];
    int radky = 0;
    void BeginDataCheck(const QString &, QStringList *&w, QStringList *&e, QStringList *&k) override {
        w = &seznamy[0];
        e = &seznamy[1];
        k = &seznamy[2];
    }
    bool SetProgressTotal(const QString &, const QString &, int) override { return false; }
    bool StepProgress(const QString &, const QString &) override { return ++radky == 2; }
    void EndDataCheck() override {}
};

} // namespace

TEST_F(BankTest, ListsAndWindowsReadAnewThroughTheNoticesAfterASaveAndARollback) {
    // Another station keeps holding what the save needs: the save stops after a short wait.
    const ScopedLockWait cekani(200);
    QStringList zmeny;
    QObject okno;
    QObject::connect(l, &TdmL::ZmenaTabulky, &okno,
                     [&zmeny](const QString &tabulka) { zmeny << tabulka.toUpper(); });
    const auto nazev = [](const TTable *t) { return t->TableName().toUpper(); };
    const auto obratMD = [this] {
        EXPECT_TRUE(l->taRozvrh->Locate(QStringLiteral("Ucet"), QStringLiteral("311100")));
        return l->taRozvrh->FieldByName(QStringLiteral("ObratMD"))->AsFloat();
    };
    const auto sledovaneOd = [this] {
        l->taFirma->First();
        return l->taFirma->FieldByName(QStringLiteral("SledovaneObdobiOd"))->AsString();
    };
    // Items of the statements shown by a list of the module's own.
    TTable seznamPolozek(c);
    seznamPolozek.SetDatabaseName(c->taBankaP->DatabaseName());
    seznamPolozek.SetTableName(c->taBankaP->TableName());

    struct Pripad {
        const char *nazev;
        std::function<void()> akce;
        QStringList oznamene; // among the notices heard
        std::function<void()> over;
    } pripady[] = {
        {"a posting that commits",
         [&] { ASSERT_TRUE(c->Zauctuj(Doklad("1", 500))); },
         {nazev(l->taRozvrh), nazev(l->taDruhy), nazev(c->taPZ)},
         [&] { EXPECT_DOUBLE_EQ(obratMD(), 500); }},
        {"a save frame rolled back after its posting",
         [&] {
             TUkladaciRamec ramec(*c, {.titulek = QStringLiteral("Pokladna")});
             ramec.Popis().poSelhani = TPoSelhani::Nic;
             EXPECT_FALSE(ramec.Proved([&] {
                 ASSERT_TRUE(c->Zauctuj(Doklad("2", 300)));
                 throw EDatabaseError(QStringLiteral("Zápis selhal"));
             }));
         },
         {nazev(l->taRozvrh), nazev(l->taDruhy), nazev(l->taSloupce), nazev(c->taPZ)},
         [&] { EXPECT_DOUBLE_EQ(obratMD(), 500); }},
        {"a tracked period whose rebuild was stopped",
         [&] {
             ASSERT_TRUE(c->Zauctuj(Doklad("3", 100)));
             zmeny.clear();
             SystemApp().BoUser().SetRight(firmaId, EntitaNastaveniFirmy, true, RightZmenit);
             // The rebuild takes the tables alone: the statements' navigator lets the series go.
             m_rady->Close();
             ZastavenyPrubeh prubeh;
             EXPECT_FALSE(c->NastavSledovaneObdobi(QDate(2024, 4, 1), QDate(2024, 6, 30), &prubeh));
             EXPECT_EQ(prubeh.radky, 2);
             m_rady->Open();
         },
         {nazev(l->taFirma)},
         [&] { EXPECT_TRUE(sledovaneOd().isEmpty()); }},
        {"a bank item saved alone after its statement's totals failed",
         [&] {
             Vypis("B1");
             // Another station holds the statements' series row: the statement's totals fail.
             OtherStationEdit jiny(QStringLiteral("Karel"), Root(QStringLiteral("pri2")),
                                   unit + QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
                                   QStringLiteral("Rada"), QStringLiteral("B"));
             ASSERT_TRUE(jiny.Held());
             seznamPolozek.Open();
             c->taBankaP->Append();
             P("Druh")->SetAsString(QStringLiteral("UHR"));
             P("Castka")->SetAsFloat(300);
             P("CastkaVlastni")->SetAsFloat(300);
             zmeny.clear();
             // The statement's totals fail: the item alone (Yes, then the note of what is left to
             // the maintenance), and once more for the statement's own save.
             for (int i = 0; i < 2; ++i) {
                 m_boxes.push(IDYES);
                 m_boxes.push(IDOK);
             }
             c->taBankaP->Post();
             EXPECT_EQ(jiny.Release(), 0);
         },
         {nazev(c->taBankaP)},
         [&] {
             ASSERT_TRUE(seznamPolozek.Locate(QStringLiteral("DoklRada;DoklCislo"),
                                              QVariantList{QStringLiteral("B"), QStringLiteral("1")}));
             EXPECT_DOUBLE_EQ(seznamPolozek.FieldByName(QStringLiteral("CastkaVlastni"))->AsFloat(), 300);
         }},
    };
    for (const Pripad &p : pripady) {
        SCOPED_TRACE(p.nazev);
        zmeny.clear();
        p.akce();
        if (HasFatalFailure())
            return;
        for (const QString &tabulka : p.oznamene)
            EXPECT_TRUE(zmeny.contains(tabulka))
                << tabulka.toStdString() << " not among " << zmeny.join(u' ').toStdString();
        p.over();
    }
}
