// The restore's steps against the rights of the user who runs them: each is done exactly when
// the same user may make the change it brings by typing, and is otherwise refused in words with
// nothing changed. The user's rights stay as they were, but for a unit he made new, which is his
// as a unit the units manager makes.

#include "ZalohaFixture.h"

#include "forms/OneCallDialog.h"
#include "lib/FileUtils.h"
#include "maintenance/FormZalObnova.h"
#include "maintenance/UdrzbaDat.h"
#include "maintenance/UdrzbaFirmaItem.h"
#include "system/AccessRights.h"
#include "system/DmG.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>

using namespace zaloha_test;

namespace zaloha_prava_test {

// The users of the table: the administrator; a new user's preset with access to every unit; the
// preset with the units given; the preset without them; the units given with "čtení" on every
// agenda, and the common lists with "čtení" only; the units listed with no right in them; the
// preset with the units given but without "založit" on the units manager.
enum class TKdo { Spravce, PristupKeVsem, SPristupem, BezPristupu, Cteni, BezPrav, BezZalozit };

struct TPripad {
    TKdo kdo;
    const char *jmeno;
};

constexpr TPripad kUzivatele[] = {{TKdo::Spravce, "Správce"},        {TKdo::PristupKeVsem, "Všude"},
                                  {TKdo::SPristupem, "Nováková"},    {TKdo::BezPristupu, "Cizí"},
                                  {TKdo::Cteni, "Čtenář"},           {TKdo::BezPrav, "Bezprávný"},
                                  {TKdo::BezZalozit, "Nezakladatel"}};

constexpr qint32 kSpolecneSeznamy[] = {EntitaSeznamySpolecne, EntitaBanky, EntitaObce, EntitaPravniFormy,
                                       EntitaKalendar};

class ZalohaPravaTest : public ZalohaTest {
protected:
    // The user stored as the users manager makes him ("Nový ...", the units given as the kind of
    // user has them).
    static qint32 StoredUser(const TPripad &pripad, std::initializer_list<qint32> units) {
        TBoUser user(&SystemApp().DbUser());
        if (pripad.kdo == TKdo::Spravce) {
            user.MakeDefaultAdmin();
        } else {
            user.SetUserName(QString::fromUtf8(pripad.jmeno));
            user.GrantDefaultRights(kFirmaSpolecne);
        }
        if (pripad.kdo == TKdo::PristupKeVsem)
            user.SetRight(kFirmaSpolecne, EntitaSpravceFirem, true, RightAccessForAll);
        if (pripad.kdo == TKdo::BezZalozit)
            user.SetRight(kFirmaSpolecne, EntitaSpravceFirem, false, RightZalozit);
        for (qint32 firmaId : units) {
            if (pripad.kdo == TKdo::SPristupem || pripad.kdo == TKdo::Cteni || pripad.kdo == TKdo::BezZalozit)
                user.GrantDefaultRights(firmaId);
            if (pripad.kdo == TKdo::BezPrav)
                user.SetFirma(firmaId, true);
            if (pripad.kdo == TKdo::Cteni)
                EachAgenda(EntityTree(), [&](qint32 entita) {
                    user.SetRight(firmaId, entita, false, RightFull);
                    user.SetRight(firmaId, entita, true, RightRead);
                });
        }
        if (pripad.kdo == TKdo::Cteni)
            for (qint32 entita : kSpolecneSeznamy) {
                user.SetRight(kFirmaSpolecne, entita, false, RightFull);
                user.SetRight(kFirmaSpolecne, entita, true, RightRead);
            }
        return user.Save();
    }
    // Every entity that offers the record levels.
    static void EachAgenda(const TAccessEntity &entity, const std::function<void(qint32)> &each) {
        if (entity.OffersRight(RightFull) && !entity.ProgramLevel)
            each(entity.Id);
        for (const auto &child : entity.Children)
            EachAgenda(*child, each);
    }
    // The user as his log-on reads him from the tables.
    static TBoUser &LogOn(qint32 id) {
        auto user = std::make_unique<TBoUser>(&SystemApp().DbUser());
        user->SetID(id);
        EXPECT_TRUE(user->Load());
        SystemApp().SetBoUser(std::move(user));
        return SystemApp().BoUser();
    }
    TSnapshot UserTables() {
        TSnapshot files;
        for (const auto &[name, bytes] : Snapshot(Param().GetGDataSDir()))
            if (name.startsWith(QLatin1String("GUSR")))
                files[name] = bytes;
        return files;
    }
    static QString Refusal(const std::function<void()> &step) {
        try {
            step();
            return {};
        } catch (const EUserRefused &e) {
            return e.Message();
        }
    }
    static QByteArray FileBytes(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QString NoRight(qint32 right, qint32 entita) {
        return NoRightMessage(right, EntityTree().FindById(entita)->GetCaption());
    }
    // The wizard over the archive with the lines ticked (units by their captions, program items
    // by their codes), the units' data kept on this computer; OK's result.
    static bool RunWizard(const QString &archive, const QStringList &units, const QList<int> &codes) {
        TfmZalObnova *wizard = CreateForm<TfmZalObnova>();
        wizard->Initialise();
        wizard->findChild<QCheckBox *>(QStringLiteral("ckObnovitJakoSdilene"))->setChecked(false);
        wizard->SetZipName(archive);
        wizard->LoadArchive(true);
        for (int line = 0; line < wizard->LineCount(); ++line)
            if (units.contains(wizard->Item(line)->Caption))
                wizard->SetTicked(line, true);
        for (int code : codes)
            wizard->TickProgram(code, true);
        const bool ok = wizard->btOKClick();
        ReleaseOneCallDialog(wizard);
        return ok;
    }
};

} // namespace zaloha_prava_test

using namespace zaloha_prava_test;

// Step × user. The reference is what the same user may do by typing: each step over a unit is
// refused in words with nothing changed, or done with nothing more.
// - the backup hands the unit's books over: the backup's right, the unit open to him, and no agenda
//   he may not read;
// - the maintenance: the unit open to him and "Údržba dat" in it;
// - a restore over the unit replaces its books, a delete removes them: beside the step's own right
//   and access, "bez omezení" on every agenda of the unit, as deleting its records by typing asks
//   (a user with "čtení", or with the unit listed and no right in it, is refused). The wizard finds
//   the unit by what identifies it, past a unit of older data that shares its designation;
// - a restore into a new unit: the restore's right and "založit", and the archive's unit of this
//   data open to him; the new unit is his as the units manager's new unit is;
// - the program items: the changed reports "změnit" on the reports manager, the common lists each
//   right their registers' typed changes need.
TEST_F(ZalohaPravaTest, EachStepIsDoneExactlyWhenTheUserMayMakeItsChangeByTyping) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    const auto starsi = OlderUnit(QStringLiteral("NOVÁKOVI"), QStringLiteral("Starsi"));
    const TSnapshot starsiBefore = UnitFiles(*starsi);
    const TSnapshot archived = UnitFiles(*novakovi);
    TArchivaceItem a(novakovi.get()), p10(zcSestavy), p20(zcSeznamyProgramu);
    const QString archive = Archive(QStringLiteral("vse.zip"));
    ASSERT_TRUE(Build(archive, {&a, &p10, &p20}, true));
    const QString banky = JoinPath(Param().GetGDataLDir(), QStringLiteral("GBANKY.DB"));
    const QString sestava = Root(QStringLiteral("Sestavy/Moje.qro"));
    const QByteArray bankyArchived = FileBytes(banky);
    ASSERT_FALSE(bankyArchived.isEmpty());
    TOpravneni full(0);
    SystemApp().RightsPreset(full, true);
    const QString noAccess = QStringLiteral("Nemáte přístup k domácnosti Novákovi.");
    const QString noRemoval = NoRight(RightFull, EntitaUcetnictvi);

    int n = 0;
    for (const TPripad &pripad : kUzivatele) {
        SCOPED_TRACE(pripad.jmeno);
        ++n;
        const TKdo kdo = pripad.kdo;
        const auto smazat =
            unit(QStringLiteral("Smazat %1").arg(n), QStringLiteral("Smazat%1").arg(n), false);
        const qint32 id = StoredUser(pripad, {novakovi->ID(), smazat->ID()});
        ASSERT_GT(id, 0);
        TBoUser &user = LogOn(id);
        const bool spravce = kdo == TKdo::Spravce;
        const bool vsude = spravce || kdo == TKdo::PristupKeVsem;
        const bool pristup = kdo != TKdo::BezPristupu;
        const QString access = pristup ? QString() : noAccess;
        // Replacing or removing the unit's books.
        const QString removal = kdo == TKdo::Cteni || kdo == TKdo::BezPrav ? noRemoval : access;
        const QMap<QString, int> rightsUnit = user.RightsFor(novakovi->ID()).Entries();
        const QMap<QString, int> rightsCommon = user.RightsFor(kFirmaSpolecne).Entries();
        const TSnapshot users = UserTables();
        WriteFile(JoinPath(novakovi->GetDataDir(), QStringLiteral("LDATA/S/LFirmaUc.db")), "po záloze");
        const TSnapshot changed = UnitFiles(*novakovi);

        // The backup.
        {
            SCOPED_TRACE("backup");
            TArchivaceItem item(novakovi.get());
            const QString zaloha = Archive(QStringLiteral("zaloha%1.zip").arg(n));
            bool built = false;
            EXPECT_EQ(Refusal([&] { built = Build(zaloha, {&item}); }), access);
            EXPECT_EQ(built, pristup);
            EXPECT_EQ(QFileInfo::exists(zaloha), pristup);
            EXPECT_EQ(FirstDifference(UnitFiles(*novakovi), changed), QString());
        }

        // The maintenance of its tables and records.
        {
            SCOPED_TRACE("maintenance");
            TProtokolUdrzby protokol;
            TUdrzbaFirmaItem item(novakovi->ID(), novakovi->Oznaceni, novakovi->GetLocalDataDir(),
                                  novakovi->GetDataDir());
            TUdrzbaOptions options;
            options.RepairTables = true;
            item.Run(options, &protokol);
            const QString refusal = kdo == TKdo::BezPrav ? NoRight(RightPouzit, EntitaUdrzbaDat) : access;
            EXPECT_EQ(item.CheckResult == uchNotAccessible, !refusal.isEmpty());
            // The protocol's line carries the refusal's words.
            if (!refusal.isEmpty()) {
                EXPECT_TRUE(protokol.Text().contains(QString(refusal).replace(u'\n', u' ')))
                    << qPrintable(protokol.Text());
            }
            EXPECT_EQ(FirstDifference(UnitFiles(*novakovi), changed), QString());
        }

        TZalohaArchiv read(archive, Temp());
        TObnovaItem &item = *read.Items()[0];
        ASSERT_TRUE(item.IsFirma());

        // Over the unit.
        {
            SCOPED_TRACE("restore over the unit");
            ToOverwrite(item, *novakovi);
            EXPECT_EQ(Refusal([&] { read.RestoreUnit(*novakovi, item, events); }), removal);
            EXPECT_EQ(FirstDifference(UnitFiles(*novakovi), removal.isEmpty() ? archived : changed),
                      QString());
            EXPECT_EQ(FirstDifference(UserTables(), users), QString());
        }

        // Over the unit through the wizard, a unit of older data sharing its designation: the unit
        // the archive was made of is found, the other never touched.
        if (widgetApp()) {
            SCOPED_TRACE("the wizard over a unit whose designation another shares");
            WriteFile(JoinPath(novakovi->GetDataDir(), QStringLiteral("LDATA/S/LFirmaUc.db")), "znovu");
            const TSnapshot before = UnitFiles(*novakovi);
            const qsizetype shown = m_boxes.texts().size();
            m_boxes.push(removal.isEmpty() ? IDYES : IDOK);
            m_boxes.push(IDOK);
            EXPECT_TRUE(RunWizard(archive, {QStringLiteral("Novákovi")}, {}));
            const QStringList texts = m_boxes.texts().mid(shown);
            if (removal.isEmpty()) {
                EXPECT_TRUE(texts.value(0).startsWith(
                    QStringLiteral("Data domácnosti Novákovi ve složce %1 budou přepsána")
                        .arg(QDir::toNativeSeparators(novakovi->GetDataDir()))))
                    << texts.value(0).toStdString();
                EXPECT_EQ(texts.value(1),
                          QStringLiteral("Obnova dat ze zálohy byla dokončena.\n\nObnoveno: Novákovi"));
            } else {
                EXPECT_EQ(texts, (QStringList{removal + QStringLiteral("\nObnova Novákovi nebude provedena."),
                                              QStringLiteral("Nic nebylo obnoveno.")}));
            }
            EXPECT_EQ(FirstDifference(UnitFiles(*novakovi), removal.isEmpty() ? archived : before),
                      QString());
            EXPECT_EQ(FirstDifference(UnitFiles(*starsi), starsiBefore), QString());
            LogOn(id);
        }

        // Into a new unit.
        {
            SCOPED_TRACE("restore into a new unit");
            item.Prepsat = false;
            item.ExistID = 0;
            item.ExistDataDir.clear();
            item.ExistLocalDir.clear();
            item.Nova = true;
            item.NoveOznaceni = QStringLiteral("Kopie ") + QString::fromUtf8(pripad.jmeno);
            TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
            firmy.SetDefaultFilter();
            firmy.LoadAll();
            const QString refusal =
                kdo == TKdo::BezZalozit ? NoRight(RightZalozit, EntitaSpravceFirem) : access;
            EXPECT_EQ(Refusal([&] { read.RestoreNewUnit(firmy, item, events); }), refusal);
            firmy.Reload(true);
            TBoFirma *nova = firmy.FindByOznaceni(item.NoveOznaceni);
            EXPECT_EQ(nova != nullptr, refusal.isEmpty());
            TBoUser &after = LogOn(id);
            if (nova) {
                EXPECT_EQ(FirstDifference(UnitFiles(*nova), archived), QString());
                // The maker's rights as the tables hold them now: the new unit with full rights,
                // unless he opens every unit anyway.
                EXPECT_EQ(after.HasFirma(nova->ID()), !vsude);
                const QMap<QString, int> none;
                EXPECT_EQ(after.RightsFor(nova->ID()).Entries(), vsude ? none : full.Entries());
            } else {
                EXPECT_EQ(FirstDifference(UserTables(), users), QString());
            }
            EXPECT_EQ(after.RightsFor(novakovi->ID()).Entries(), rightsUnit);
            EXPECT_EQ(after.RightsFor(kFirmaSpolecne).Entries(), rightsCommon);
        }
        // The delete of a unit with its data (its rows in the users' units go with it).
        {
            SCOPED_TRACE("delete");
            const QString refusal =
                kdo == TKdo::Cteni || kdo == TKdo::BezPrav ? noRemoval
                : pristup                                  ? QString()
                          : QStringLiteral("Nemáte přístup k domácnosti %1.").arg(smazat->Oznaceni);
            const qsizetype shown = m_boxes.texts().size();
            m_boxes.push(refusal.isEmpty() ? IDYES : IDOK);
            TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
            EXPECT_EQ(firmy.DeleteFirmaById(smazat->ID()), refusal.isEmpty());
            if (!refusal.isEmpty()) {
                EXPECT_EQ(m_boxes.texts().mid(shown),
                          QStringList{refusal + QStringLiteral("\nData nebyla smazána.")});
            }
            EXPECT_EQ(firmy.CreateFirma(smazat->ID())->Load(), !refusal.isEmpty());
        }
        const TSnapshot usersNow = UserTables();

        // The program items, each on its own.
        const struct {
            int code;
            QString refusal;
            QString file;
            QByteArray archived;
        } items[] = {
            {zcSestavy, spravce ? QString() : NoRight(RightZmenit, EntitaSpravceSestav), sestava,
             QByteArray("{\"zaloha\":1}")},
            {zcSeznamyProgramu, kdo == TKdo::Cteni ? NoRight(RightFull, EntitaObce) : QString(), banky,
             bankyArchived},
        };
        for (const auto &program : items) {
            SCOPED_TRACE(program.code);
            WriteFile(program.file, "změněno po záloze");
            const TSnapshot before = ProgramFiles();
            EXPECT_EQ(read.ProgramItemsRestoreRefusal({program.code}), program.refusal);
            bool inUse = false;
            EXPECT_EQ(Refusal([&] { read.RestoreProgramItems({program.code}, events, inUse); }),
                      program.refusal);
            if (program.refusal.isEmpty()) {
                EXPECT_EQ(FileBytes(program.file), program.archived);
            } else {
                EXPECT_EQ(FirstDifference(ProgramFiles(), before), QString());
            }
        }
        EXPECT_EQ(FirstDifference(UserTables(), usersNow), QString());
    }
}

// The common lists an archive brings back are each asked for: the VAT rates, which a backup
// leaves out, only when the archive holds them, by the right their page asks (the change of the
// program settings); the holidays by the rights on the common lists as a whole.
TEST_F(ZalohaPravaTest, EachCommonListTheArchiveHoldsAsksItsOwnRight) {
    TArchivaceItem p20(zcSeznamyProgramu);
    const QString bezDph = Archive(QStringLiteral("seznamy.zip"));
    ASSERT_TRUE(Build(bezDph, {&p20}, true));
    const QString dph = JoinPath(Param().GetGDataSDir(), QStringLiteral("GDPH.DB"));
    ASSERT_TRUE(QFileInfo::exists(dph));
    const QString sDph =
        ArchiveVariant(bezDph, QStringLiteral("sdph.zip"), [](const QString &) { return true; },
                       {{QStringLiteral("DATAPRG/GDATA/S/GDPH.DB"), FileBytes(dph)}});
    const struct {
        qint32 entita, right;
        bool dph;
        QString refusal;
    } cases[] = {
        {EntitaNastaveniProgramu, RightZmenit, false, QString()},
        {EntitaNastaveniProgramu, RightZmenit, true, NoRight(RightZmenit, EntitaNastaveniProgramu)},
        {EntitaSeznamySpolecne, RightFull, false, NoRight(RightFull, EntitaSeznamySpolecne)},
        {EntitaBanky, RightFull, false, NoRight(RightFull, EntitaBanky)},
        {EntitaKalendar, RightFull, false, NoRight(RightFull, EntitaKalendar)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entita);
        auto user = std::make_unique<TBoUser>(&SystemApp().DbUser());
        user->GrantDefaultRights(kFirmaSpolecne);
        user->SetRight(kFirmaSpolecne, c.entita, false, c.right);
        SystemApp().SetBoUser(std::move(user));
        TZalohaArchiv read(c.dph ? sDph : bezDph, Temp());
        EXPECT_EQ(read.ProgramItemsRestoreRefusal({zcSeznamyProgramu}), c.refusal);
    }
}

// Without the restore's own right ("Obnova dat") nothing is restored, over a unit he may open, into
// a new one, or a program item that is his to change: refused in words, nothing registered or
// changed.
TEST_F(ZalohaPravaTest, NothingIsRestoredWithoutTheRestoresRight) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    TArchivaceItem a(novakovi.get()), p20(zcSeznamyProgramu);
    const QString archive = Archive(QStringLiteral("novakovi.zip"));
    ASSERT_TRUE(Build(archive, {&a, &p20}, true));
    TBoUser &user = LogOn(StoredUser(kUzivatele[2], {novakovi->ID()}));
    user.SetRight(kFirmaSpolecne, EntitaObnovaDat, false, RightPouzit);
    WriteFile(JoinPath(novakovi->GetDataDir(), QStringLiteral("LDATA/S/LFirmaUc.db")), "po záloze");
    const TSnapshot before = UnitFiles(*novakovi);
    const QString refusal = NoRight(RightPouzit, EntitaObnovaDat);
    TZalohaArchiv read(archive, Temp());
    TObnovaItem &item = *read.Items()[0];
    ToOverwrite(item, *novakovi);
    EXPECT_EQ(Refusal([&] { read.RestoreUnit(*novakovi, item, events); }), refusal);
    const TSnapshot program = ProgramFiles();
    bool inUse = false;
    EXPECT_EQ(Refusal([&] { read.RestoreProgramItems({zcSeznamyProgramu}, events, inUse); }), refusal);
    EXPECT_EQ(FirstDifference(ProgramFiles(), program), QString());
    item.Prepsat = false;
    item.Nova = true;
    item.NoveOznaceni = QStringLiteral("Kopie");
    TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
    firmy.SetDefaultFilter();
    firmy.LoadAll();
    EXPECT_EQ(Refusal([&] { read.RestoreNewUnit(firmy, item, events); }), refusal);
    firmy.Reload(true);
    EXPECT_EQ(firmy.FindByOznaceni(QStringLiteral("Kopie")), nullptr);
    EXPECT_EQ(FirstDifference(UnitFiles(*novakovi), before), QString());
    EXPECT_EQ(QDir(Param().GetLocalDataDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Novakovi")});
}

// A restore into a new unit killed at any rename or removal of its swap is finished by the next
// start, whoever logs on there: the unit it registers is its maker's all the same.
TEST_F(ZalohaPravaTest, ANewUnitFinishedByTheNextStartIsItsMakers) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    TArchivaceItem a(novakovi.get());
    const QString archive = Archive(QStringLiteral("novakovi.zip"));
    ASSERT_TRUE(Build(archive, {&a}, true));
    const qint32 maker = StoredUser(kUzivatele[2], {novakovi->ID()});
    TOpravneni full(0);
    SystemApp().RightsPreset(full, true);
    for (int kill = 1;; ++kill) {
        SCOPED_TRACE(kill);
        const QString oznaceni = QStringLiteral("Kopie %1").arg(kill);
        const int status = RestoredKilledAt(
            kill, archive, Root(QStringLiteral("pri2")), [&](TZalohaArchiv &read, TZalohaEvents &events) {
                LogOn(maker);
                TObnovaItem &item = *read.Items()[0];
                item.Nova = true;
                item.NoveOznaceni = oznaceni;
                TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
                firmy.SetDefaultFilter();
                firmy.LoadAll();
                read.RestoreNewUnit(firmy, item, events);
                return true;
            });
        ASSERT_TRUE(status == 0 || status == 9) << status;
        // The next start, the administrator's rights at hand.
        Restorer();
        DokonciPreruseneObnovy();
        TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
        firmy.SetDefaultFilter();
        firmy.LoadAll();
        TBoFirma *nova = firmy.FindByOznaceni(oznaceni);
        ASSERT_NE(nova, nullptr);
        TBoUser &user = LogOn(maker);
        EXPECT_TRUE(user.HasFirma(nova->ID()));
        EXPECT_EQ(user.RightsFor(nova->ID()).Entries(), full.Entries());
        if (status == 0)
            break;
    }
}

// A user with his own household answers "Ne" and names the new unit: it is restored and his. A
// unit whose restore then fails is named as not restored in the closing box, not as restored.
TEST_F(ZalohaPravaTest, TheWizardRestoresIntoANewUnitForItsMakerAndItsClosingBoxNamesWhatFailed) {
    if (!widgetApp())
        GTEST_SKIP() << "no widget application";
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    auto dvorakovi = unitWithData(QStringLiteral("Dvořákovi"), QStringLiteral("Dvorakovi"), false);
    TArchivaceItem a(novakovi.get()), b(dvorakovi.get());
    const QString archive = Archive(QStringLiteral("obe.zip"));
    ASSERT_TRUE(Build(archive, {&a, &b}, true));
    const TSnapshot archived = UnitFiles(*novakovi);
    const TSnapshot dvorakoviBefore = UnitFiles(*dvorakovi);
    const qint32 id = StoredUser(kUzivatele[2], {novakovi->ID()});
    {
        TBoUser &user = LogOn(id);
        user.GrantDefaultRights(dvorakovi->ID());
        ASSERT_EQ(user.Save(), id);
    }
    LogOn(id);
    // What another run left beside Dvořákovi's folder: its restore is refused.
    WriteFile(JoinPath(Param().GetLocalDataDir(), QStringLiteral("Dvorakovi.obnova~/jina.txt")), "cizí");

    for (int answer : {IDNO, IDYES, IDOK, IDOK})
        m_boxes.push(answer);
    const qsizetype shown = m_boxes.texts().size();
    DialogDriver driver([](QWidget &window) {
        auto &form = dynamic_cast<TfmAbs &>(window);
        EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("edNazev"))->text(),
                  QStringLiteral("Novákovi v2"));
        form.findChild<QAbstractButton *>(QStringLiteral("btUlozit"))->click();
        return form.ModalResult();
    });
    EXPECT_TRUE(RunWizard(archive, {QStringLiteral("Novákovi"), QStringLiteral("Dvořákovi")}, {}));
    const QStringList texts = m_boxes.texts().mid(shown);
    ASSERT_EQ(texts.size(), 4) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("Obnova dat Dvořákovi nebyla dokončena.\nObnovu nelze "
                                                   "provést: ")))
        << texts[2].toStdString();
    EXPECT_EQ(
        texts[3],
        QStringLiteral("Obnova dat ze zálohy byla dokončena.\n\nObnoveno: Novákovi\nNeobnoveno: Dvořákovi"));

    TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
    firmy.SetDefaultFilter();
    firmy.LoadAll();
    TBoFirma *nova = firmy.FindByOznaceni(QStringLiteral("Novákovi v2"));
    ASSERT_NE(nova, nullptr);
    EXPECT_EQ(FirstDifference(UnitFiles(*nova), archived), QString());
    EXPECT_EQ(FirstDifference(UnitFiles(*dvorakovi), dvorakoviBefore), QString());
    EXPECT_TRUE(LogOn(id).HasFirma(nova->ID()));
}

// A program item the user may not change by typing is refused in words before any question and
// unticked; the items he may change are restored, and the closing box names the refused one.
TEST_F(ZalohaPravaTest, TheWizardUnticksTheProgramItemsTheUserMayNotChange) {
    if (!widgetApp())
        GTEST_SKIP() << "no widget application";
    const auto jina = unit(QStringLiteral("Jiná"), QStringLiteral("Jina"), false);
    TArchivaceItem p10(zcSestavy), p20(zcSeznamyProgramu);
    const QString archive = Archive(QStringLiteral("program.zip"));
    ASSERT_TRUE(Build(archive, {&p10, &p20}, true));
    const QString banky = JoinPath(Param().GetGDataLDir(), QStringLiteral("GBANKY.DB"));
    const QByteArray bankyArchived = FileBytes(banky);
    WriteFile(banky, "změněno po záloze");
    WriteFile(Root(QStringLiteral("Sestavy/Moje.qro")), "změněno po záloze");
    const QString sestavy = ZalohaProgramCaption(zcSestavy);
    const QString seznamy = ZalohaProgramCaption(zcSeznamyProgramu);
    const auto refused = [](const QString &refusal, const QString &caption) {
        return refusal + QStringLiteral("\nObnova položky %1 nebude provedena.").arg(caption);
    };

    // "čtení" on the common lists and no change of the reports: both refused, nothing asked or
    // restored, the wizard stays open.
    LogOn(StoredUser(kUzivatele[4], {jina->ID()}));
    const TSnapshot before = ProgramFiles();
    m_boxes.push(IDOK);
    m_boxes.push(IDOK);
    qsizetype shown = m_boxes.texts().size();
    EXPECT_FALSE(RunWizard(archive, {}, {zcSestavy, zcSeznamyProgramu}));
    EXPECT_EQ(m_boxes.texts().mid(shown),
              (QStringList{refused(NoRight(RightZmenit, EntitaSpravceSestav), sestavy),
                           refused(NoRight(RightFull, EntitaObce), seznamy)}));
    EXPECT_EQ(FirstDifference(ProgramFiles(), before), QString());

    // The preset: the lists are his to change, the reports are not.
    LogOn(StoredUser(kUzivatele[3], {jina->ID()}));
    m_boxes.push(IDOK);
    m_boxes.push(IDOK);
    shown = m_boxes.texts().size();
    EXPECT_TRUE(RunWizard(archive, {}, {zcSestavy, zcSeznamyProgramu}));
    EXPECT_EQ(
        m_boxes.texts().mid(shown),
        (QStringList{refused(NoRight(RightZmenit, EntitaSpravceSestav), sestavy),
                     QStringLiteral("Obnova dat ze zálohy byla dokončena.\n\nObnoveno: %1\nNeobnoveno: %2")
                         .arg(seznamy, sestavy)}));
    EXPECT_EQ(FileBytes(banky), bankyArchived);
    EXPECT_EQ(Bytes(QStringLiteral("Sestavy/Moje.qro")), QByteArray("změněno po záloze"));
}

// A user who may not change users restores only what is his of the views, the filters and the
// settings files: his views come back as archived (in place of those he has now), with his named
// views' filter files, and his own settings file; every other user's views, filters and settings
// file stay as they are now. Who may change users gets every user's back.
TEST_F(ZalohaPravaTest, OnlyTheUsersOwnViewsFiltersAndSettingsAreRestoredUnlessHeMayChangeUsers) {
    const qint32 eva = StoredUser(kUzivatele[2], {});
    const qint32 petr = StoredUser(kUzivatele[1], {});
    const QString gs = Param().GetGDataSDir();
    const auto table = [&](const char *name) {
        auto t = std::make_unique<TTable>();
        t->SetTableName(JoinPath(gs, QLatin1String(name)));
        t->Open();
        return t;
    };
    // A named view of the window "fmA" with its one source and one column.
    const auto addView = [&](qint32 id, qint32 uid, const QString &name, const QString &field) {
        const auto views = table("GZWP.DB");
        views->Append();
        views->FieldByName(QStringLiteral("PohledID"))->SetAsInteger(id);
        views->FieldByName(QStringLiteral("UID"))->SetAsInteger(uid);
        views->FieldByName(QStringLiteral("Form"))->SetAsString(QStringLiteral("fmA"));
        views->FieldByName(QStringLiteral("Pohled"))->SetAsString(name);
        views->Post();
        const auto data = table("GZWPDATA.DB");
        data->Append();
        data->FieldByName(QStringLiteral("PohledID"))->SetAsInteger(id);
        data->FieldByName(QStringLiteral("DataID"))->SetAsInteger(0);
        data->Post();
        const auto columns = table("GZWPSLPC.DB");
        columns->Append();
        columns->FieldByName(QStringLiteral("PohledID"))->SetAsInteger(id);
        columns->FieldByName(QStringLiteral("DataID"))->SetAsInteger(0);
        columns->FieldByName(QStringLiteral("ColumnIndex"))->SetAsFloat(0);
        columns->FieldByName(QStringLiteral("Field"))->SetAsString(field);
        columns->Post();
        WriteFile(JoinPath(Param().GetFiltryDir(), QStringLiteral("pfmA@%1@dsA.txt").arg(name)),
                  "filtr " + name.toUtf8());
    };
    const auto removeViews = [&](qint32 uid) {
        const auto views = table("GZWP.DB");
        for (views->First(); !views->Eof();)
            if (views->FieldByName(QStringLiteral("UID"))->AsInteger() == uid)
                views->Delete();
            else
                views->Next();
    };
    // Each view: its owner, name and the field of its column; sorted.
    const auto stored = [&] {
        const auto views = table("GZWP.DB");
        const auto columns = table("GZWPSLPC.DB");
        QStringList out;
        for (views->First(); !views->Eof(); views->Next()) {
            QString field;
            for (columns->First(); !columns->Eof(); columns->Next())
                if (columns->FieldByName(QStringLiteral("PohledID"))->AsInteger() ==
                    views->FieldByName(QStringLiteral("PohledID"))->AsInteger())
                    field = columns->FieldByName(QStringLiteral("Field"))->AsString();
            out << QStringLiteral("%1|%2|%3")
                       .arg(views->FieldByName(QStringLiteral("UID"))->AsInteger() == eva ? u"Eva" : u"Petr",
                            views->FieldByName(QStringLiteral("Pohled"))->AsString(), field);
        }
        out.sort();
        return out;
    };
    const auto filters = [&] {
        TSnapshot files = Snapshot(Param().GetFiltryDir());
        files.erase(QStringLiteral("Dluznici.txt"));
        return files;
    };
    addView(1, eva, QStringLiteral("Moje"), QStringLiteral("Castka"));
    addView(2, petr, QStringLiteral("Jeho"), QStringLiteral("Datum"));
    Write(QStringLiteral("net/VarnelNováková.ini"), "[fmMain]\r\nL=30\r\n");
    Write(QStringLiteral("net/VarnelVšude.ini"), "[fmMain]\r\nL=40\r\n");
    TArchivaceItem p50(zcPohledyAFiltry), p60(zcUzivatelskaNastaveni);
    const QString archive = Archive(QStringLiteral("pohledy.zip"));
    ASSERT_TRUE(Build(archive, {&p50, &p60}, true));
    const TSnapshot archivedFilters = filters();

    // Since the backup: Eva's view gone for a new one, Petr's view changed and one more.
    removeViews(eva);
    addView(3, eva, QStringLiteral("Nový"), QStringLiteral("Text"));
    removeViews(petr);
    addView(4, petr, QStringLiteral("Jeho2"), QStringLiteral("Datum"));
    addView(5, petr, QStringLiteral("Další"), QStringLiteral("Cislo"));
    QFile::remove(JoinPath(Param().GetFiltryDir(), QStringLiteral("pfmA@Jeho@dsA.txt")));
    for (const char *name : {"Varnel.ini", "VarnelNováková.ini", "VarnelVšude.ini", "VarnelSpravce.ini"})
        Write(QStringLiteral("net/") + QLatin1String(name), "změněno");
    const TSnapshot filtersNow = filters();

    TBoUser &user = LogOn(eva);
    user.SetPrihlasen(true);
    ASSERT_EQ(QFileInfo(user.GetIniFileName()).fileName(), QStringLiteral("VarnelNováková.ini"));
    TZalohaArchiv read(archive, Temp());
    bool inUse = false;
    EXPECT_EQ(Refusal([&] {
                  read.RestoreProgramItems({zcPohledyAFiltry, zcUzivatelskaNastaveni}, events, inUse);
              }),
              QString());
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("Eva|Moje|Castka"), QStringLiteral("Petr|Další|Cislo"),
                                     QStringLiteral("Petr|Jeho2|Datum")}));
    TSnapshot expected = filtersNow;
    expected.erase(QStringLiteral("pfmA@Nový@dsA.txt"));
    expected[QStringLiteral("pfmA@Moje@dsA.txt")] = archivedFilters.at(QStringLiteral("pfmA@Moje@dsA.txt"));
    EXPECT_EQ(FirstDifference(filters(), expected), QString());
    EXPECT_EQ(Bytes(QStringLiteral("net/VarnelNováková.ini")), QByteArray("[fmMain]\r\nL=30\r\n"));
    for (const char *name : {"Varnel.ini", "VarnelVšude.ini", "VarnelSpravce.ini"})
        EXPECT_EQ(Bytes(QStringLiteral("net/") + QLatin1String(name)), QByteArray("změněno")) << name;
    user.SetPrihlasen(false);

    // Who may change users gets every user's back as archived.
    Restorer();
    EXPECT_EQ(Refusal([&] {
                  read.RestoreProgramItems({zcPohledyAFiltry, zcUzivatelskaNastaveni}, events, inUse);
              }),
              QString());
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("Eva|Moje|Castka"), QStringLiteral("Petr|Jeho|Datum")}));
    EXPECT_EQ(FirstDifference(filters(), archivedFilters), QString());
    EXPECT_EQ(Bytes(QStringLiteral("net/VarnelVšude.ini")), QByteArray("[fmMain]\r\nL=40\r\n"));
}
