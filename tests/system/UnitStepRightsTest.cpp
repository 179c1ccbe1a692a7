// The steps over a whole unit, by each kind of user: joining a network unit at this station, a
// new unit with another unit's lists, and the data closing's copy of a unit. What the user may
// not do by typing (open the unit, make a unit, close its data) is refused in words with nothing
// changed; what he may is done, and afterwards he holds what he held (in a copy, what he held in
// its source; in a new unit, what its creation gives).

#include "FirmyFixture.h"

#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "system/AccessRights.h"
#include "system/RightsCatalogue.h"
#include "system/Users.h"
#include "tests/support/RightsText.h"

#include <QtCore/QDir>

namespace {

enum class Kdo { Spravce, PristupKeVsem, SPristupem, BezPristupu, Cteni, BezPrav, BezZalozit };

const char *nazev(Kdo kdo) {
    switch (kdo) {
    case Kdo::Spravce:
        return "administrator";
    case Kdo::PristupKeVsem:
        return "access to all units";
    case Kdo::SPristupem:
        return "new user given the units";
    case Kdo::BezPristupu:
        return "new user without the units";
    case Kdo::Cteni:
        return "user given the units with reading";
    case Kdo::BezPrav:
        return "user given the units with no right in them";
    case Kdo::BezZalozit:
        return "new user given the units, without the right to make units";
    }
    return "?";
}

// A user's rights in one unit (or the common settings) as text; "-" when the unit is not his.
QString drzi(TBoUser &user, qint32 firmaId) {
    if (firmaId != kFirmaSpolecne && !user.HasFirma(firmaId))
        return QStringLiteral("-");
    return RightsText(user.RightsFor(firmaId));
}

} // namespace

class UnitStepRightsTest : public FirmyTest {
protected:
    void SetUp() override {
        FirmyTest::SetUp();
        TBoUser admin(&SystemApp().DbUser());
        admin.MakeDefaultAdmin();
        ASSERT_EQ(admin.Save(), 1);
        logOn(1);
        list = std::make_unique<TBoFirmy>(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
        list->SetDefaultFilter();
        QString msg;
        zdroj = list->NovaFirmaZeSablony(QStringLiteral("Zdroj"), QStringLiteral("Zdroj"), false, {}, msg,
                                         false, false, TDateTime::encodeDate(2024, 1, 1), QStringLiteral("H"),
                                         QStringLiteral("zdroj"));
        ASSERT_GT(zdroj, 0) << msg.toStdString();
    }

    std::unique_ptr<TBoUser> stored(qint32 id) {
        auto user = std::make_unique<TBoUser>(&SystemApp().DbUser());
        user->SetID(id);
        EXPECT_TRUE(user->Load());
        return user;
    }
    void logOn(qint32 id) { SystemApp().SetBoUser(stored(id)); }

    // A user of the kind, stored; the units are given to those who get them.
    qint32 user(Kdo kdo, const QString &name, const QList<qint32> &units) {
        if (kdo == Kdo::Spravce)
            return 1;
        TBoUser user(&SystemApp().DbUser());
        user.SetUserName(name);
        user.GrantDefaultRights(kFirmaSpolecne); // as "Nový ..." makes him
        if (kdo == Kdo::PristupKeVsem)
            user.SetRight(kFirmaSpolecne, EntitaSpravceFirem, true, RightAccessForAll);
        if (kdo == Kdo::BezZalozit)
            user.SetRight(kFirmaSpolecne, EntitaSpravceFirem, false, RightZalozit);
        TOpravneni cteni;
        for (qint32 entita : {1010, 1020, 6020})
            cteni.SetState(entita, 11, 0);
        cteni.SetState(1180, 101, 0);
        for (qint32 unit : units) {
            if (kdo == Kdo::SPristupem || kdo == Kdo::BezZalozit)           // as the rights' copy from the
                user.SetFirma(unit, true, &user.RightsFor(kFirmaSpolecne)); // common settings gives them
            else if (kdo == Kdo::Cteni)
                user.SetFirma(unit, true, &cteni);
            else if (kdo == Kdo::BezPrav)
                user.SetFirma(unit, true);
        }
        const qint32 id = user.Save();
        EXPECT_GT(id, 1);
        return id;
    }

    // What the stored user holds, by unit (his units and the common settings).
    std::map<qint32, QString> snapshot(qint32 userId) {
        const auto u = stored(userId);
        std::map<qint32, QString> held{{kFirmaSpolecne, drzi(*u, kFirmaSpolecne)}};
        for (int i = 0; i < u->Companies().Count(); ++i)
            held[u->Companies().GetId(i)] = drzi(*u, u->Companies().GetId(i));
        return held;
    }
    QStringList registered() {
        QStringList names;
        QList<qint32> ids;
        SystemApp().DbFirmy().GetSeznam(true, true, Param().IdStanice(), true, names, ids);
        return names;
    }
    QString localData(const QString &adresar) { return JoinPath(Param().GetLocalDataDir(), adresar); }

    std::unique_ptr<TBoFirmy> list;
    qint32 zdroj = 0;
};

// The reference is what the same user may do by typing: open the unit (one of his, or access to
// all), make a unit ("založit" on the units manager), close the unit's data ("Uzávěrka dat" in
// it). Joining and a new unit with another's lists make a unit; the data closing's copy is the
// closed unit's next period, on the strength of the closing's right.
TEST_F(UnitStepRightsTest, StepsOverAWholeUnitByEachKindOfUser) {
    TOpravneni full;
    FillRightsPreset(EntityTree(), full, true);
    const QString fullPreset = RightsText(full);
    const QString noZalozit =
        NoRightMessage(RightZalozit, EntityTree().FindById(EntitaSpravceFirem)->GetCaption());
    const QString noUzaverka =
        NoRightMessage(RightPouzit, EntityTree().FindById(EntitaUzaverkaDat)->GetCaption());
    int n = 0;
    for (Kdo kdo : {Kdo::Spravce, Kdo::PristupKeVsem, Kdo::SPristupem, Kdo::BezPristupu, Kdo::Cteni,
                    Kdo::BezPrav, Kdo::BezZalozit}) {
        SCOPED_TRACE(nazev(kdo));
        ++n;
        const bool access = kdo != Kdo::BezPristupu;
        const bool reachesAll = kdo == Kdo::Spravce || kdo == Kdo::PristupKeVsem;
        const auto noAccess = [](const QString &oznaceni) {
            return QStringLiteral("Nemáte přístup k domácnosti %1.").arg(oznaceni);
        };
        // A network household of station B only.
        const QString sitNazev = QStringLiteral("Síť%1").arg(n);
        const QString sitSlozka = QStringLiteral("sit%1").arg(n);
        auto sit = std::make_unique<TBoFirma>(&SystemApp().DbFirma());
        sit->Oznaceni = sitNazev;
        sit->Adresar = sitSlozka;
        sit->SitovaData = true;
        sit->TypOrganizace = QStringLiteral("H");
        sit->Stanice << stationB;
        const qint32 sitId = sit->Save();
        ASSERT_GT(sitId, 0);

        const qint32 userId = user(kdo, QStringLiteral("Uživatel%1").arg(n), {zdroj, sitId});
        logOn(userId);

        // Joining.
        {
            SCOPED_TRACE("joining");
            const QString refusal = kdo == Kdo::BezZalozit ? noZalozit
                                    : access               ? QString()
                                                           : noAccess(sitNazev);
            const auto before = snapshot(userId);
            QString msg;
            const qint32 id = list->PripojitDataById(sitId, msg);
            EXPECT_EQ(snapshot(userId), before) << "the rights stay as they were";
            const auto after = list->CreateFirma(sitId);
            if (refusal.isEmpty()) {
                EXPECT_EQ(id, sitId) << msg.toStdString();
                EXPECT_TRUE(after->Stanice.contains(stationA));
            } else {
                EXPECT_EQ(id, -1);
                EXPECT_EQ(msg, QStringLiteral("Chyba při připojení k datům. ") + refusal);
                EXPECT_EQ(after->Stanice, QStringList{stationB});
                EXPECT_FALSE(EntryExists(localData(sitSlozka)));
            }
        }

        // A new unit with the source's address book, and the data closing's whole copy of it.
        const QStringList adresar{QStringLiteral("LAdresy")};
        for (const QStringList *filter : {&adresar, static_cast<const QStringList *>(nullptr)}) {
            const bool copy = filter == nullptr;
            SCOPED_TRACE(copy ? "the data closing's copy" : "a new unit from another's lists");
            QString refusal = access ? QString() : noAccess(QStringLiteral("Zdroj"));
            if (!copy && kdo == Kdo::BezZalozit)
                refusal = noZalozit;
            if (copy && kdo == Kdo::BezPrav)
                refusal = noUzaverka;
            const QString oznaceni = QStringLiteral("%1%2").arg(copy ? u"Kopie" : u"Seznamy").arg(n);
            const QStringList units = registered();
            auto before = snapshot(userId);
            QString msg;
            const qint32 id = list->NovaFirmaPodleJineId(oznaceni, oznaceni, false, {}, msg, false, filter,
                                                         zdroj, false, QStringLiteral("H"), oznaceni);
            if (!refusal.isEmpty()) {
                EXPECT_EQ(id, -1);
                EXPECT_EQ(msg, QStringLiteral("Chyba při přípravě dat podle jiného subjektu. ") + refusal);
                EXPECT_EQ(registered(), units);
                EXPECT_FALSE(EntryExists(localData(oznaceni)));
                EXPECT_EQ(snapshot(userId), before);
                continue;
            }
            ASSERT_GT(id, 0) << msg.toStdString();
            auto after = snapshot(userId);
            // In a copy he holds what he held in its source; a new unit is his, unless he reaches
            // every unit anyway.
            const QString none = QStringLiteral("-");
            QString expected = reachesAll ? none : fullPreset;
            if (copy)
                expected = before.count(zdroj) ? before[zdroj] : none;
            EXPECT_EQ(after.count(id) ? after[id] : none, expected);
            after.erase(id);
            EXPECT_EQ(after, before) << "nothing else changes";
        }
    }
}
