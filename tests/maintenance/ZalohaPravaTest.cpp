// The restore's steps against the rights of the user who runs them: each is done exactly when
// the same user may make the change it brings by typing, and is otherwise refused in words with
// nothing changed. The user's rights stay as they were, but for a unit he made new, which is his
// as a unit the units manager makes.

#include "ZalohaFixture.h"

#include "forms/OneCallDialog.h"
#include "lib/FileUtils.h"
#include "maintenance/FormZalObnova.h"
#include "system/AccessRights.h"
#include "system/DmG.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>

using namespace zaloha_test;

namespace zaloha_prava_test {

// The users of the table: the administrator; a new user's preset with access to every unit; the
// preset with the unit given; the preset without it; the unit given and the common lists with
// "čtení" only.
enum class TKdo { Spravce, PristupKeVsem, SPristupem, BezPristupu, Cteni };

struct TPripad {
    TKdo kdo;
    const char *jmeno;
};

constexpr TPripad kUzivatele[] = {{TKdo::Spravce, "Správce"},
                                  {TKdo::PristupKeVsem, "Všude"},
                                  {TKdo::SPristupem, "Nováková"},
                                  {TKdo::BezPristupu, "Cizí"},
                                  {TKdo::Cteni, "Čtenář"}};

constexpr qint32 kSpolecneSeznamy[] = {EntitaSeznamySpolecne, EntitaBanky, EntitaObce, EntitaPravniFormy,
                                       EntitaKalendar};

class ZalohaPravaTest : public ZalohaTest {
protected:
    // The user stored as the users manager makes him ("Nový ...", the unit given with the preset).
    static qint32 StoredUser(const TPripad &pripad, qint32 firmaId) {
        TBoUser user(&SystemApp().DbUser());
        if (pripad.kdo == TKdo::Spravce) {
            user.MakeDefaultAdmin();
        } else {
            user.SetUserName(QString::fromUtf8(pripad.jmeno));
            user.GrantDefaultRights(kFirmaSpolecne);
        }
        if (pripad.kdo == TKdo::PristupKeVsem)
            user.SetRight(kFirmaSpolecne, EntitaSpravceFirem, true, RightAccessForAll);
        if (pripad.kdo == TKdo::SPristupem || pripad.kdo == TKdo::Cteni)
            user.GrantDefaultRights(firmaId);
        if (pripad.kdo == TKdo::Cteni) {
            for (qint32 entita : {EntitaPokladna, EntitaAdresar}) {
                user.SetRight(firmaId, entita, false, RightFull);
                user.SetRight(firmaId, entita, true, RightRead);
            }
            for (qint32 entita : kSpolecneSeznamy) {
                user.SetRight(kFirmaSpolecne, entita, false, RightFull);
                user.SetRight(kFirmaSpolecne, entita, true, RightRead);
            }
        }
        return user.Save();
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

// Step × user: a restore over a unit needs access to it; a restore into a new unit only the
// restore's own right, and the new unit is its maker's as the units manager's new unit is; the
// changed reports need "změnit" on the reports manager; the common lists each right their
// registers' typed changes need (a user with "čtení" on them is refused).
TEST_F(ZalohaPravaTest, EachStepIsDoneExactlyWhenTheUserMayMakeItsChangeByTyping) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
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

    for (const TPripad &pripad : kUzivatele) {
        SCOPED_TRACE(pripad.jmeno);
        const qint32 id = StoredUser(pripad, novakovi->ID());
        ASSERT_GT(id, 0);
        TBoUser &user = LogOn(id);
        const bool spravce = pripad.kdo == TKdo::Spravce;
        const bool vsude = spravce || pripad.kdo == TKdo::PristupKeVsem;
        const QMap<QString, int> rightsUnit = user.RightsFor(novakovi->ID()).Entries();
        const QMap<QString, int> rightsCommon = user.RightsFor(kFirmaSpolecne).Entries();
        const TSnapshot users = UserTables();
        TZalohaArchiv read(archive, Temp());
        TObnovaItem &item = *read.Items()[0];
        ASSERT_TRUE(item.IsFirma());

        // Over the unit.
        WriteFile(JoinPath(novakovi->GetDataDir(), QStringLiteral("LDATA/S/LFirmaUc.db")), "po záloze");
        const TSnapshot changed = UnitFiles(*novakovi);
        ToOverwrite(item, *novakovi);
        const bool over = vsude || pripad.kdo == TKdo::SPristupem || pripad.kdo == TKdo::Cteni;
        EXPECT_EQ(Refusal([&] { read.RestoreUnit(*novakovi, item, events); }),
                  over ? QString() : QStringLiteral("Nemáte přístup k domácnosti Novákovi."));
        EXPECT_EQ(FirstDifference(UnitFiles(*novakovi), over ? archived : changed), QString());
        EXPECT_EQ(FirstDifference(UserTables(), users), QString());

        // Into a new unit: every user with the restore's right.
        item.Prepsat = false;
        item.ExistDataDir.clear();
        item.ExistLocalDir.clear();
        item.Nova = true;
        item.NoveOznaceni = QStringLiteral("Kopie ") + QString::fromUtf8(pripad.jmeno);
        TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
        firmy.SetDefaultFilter();
        firmy.LoadAll();
        EXPECT_EQ(Refusal([&] { read.RestoreNewUnit(firmy, item, events); }), QString());
        firmy.Reload(true);
        TBoFirma *nova = firmy.FindByOznaceni(item.NoveOznaceni);
        ASSERT_NE(nova, nullptr);
        EXPECT_EQ(FirstDifference(UnitFiles(*nova), archived), QString());
        // The maker's rights as the tables hold them now: the new unit with full rights, unless he
        // opens every unit anyway; the rest as it was.
        TBoUser &after = LogOn(id);
        EXPECT_EQ(after.HasFirma(nova->ID()), !vsude);
        const QMap<QString, int> none;
        EXPECT_EQ(after.RightsFor(nova->ID()).Entries(), vsude ? none : full.Entries());
        EXPECT_EQ(after.RightsFor(novakovi->ID()).Entries(), rightsUnit);
        EXPECT_EQ(after.RightsFor(kFirmaSpolecne).Entries(), rightsCommon);
        EXPECT_EQ(after.HasFirma(novakovi->ID()),
                  pripad.kdo == TKdo::SPristupem || pripad.kdo == TKdo::Cteni);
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
            {zcSeznamyProgramu, pripad.kdo == TKdo::Cteni ? NoRight(RightFull, EntitaObce) : QString(), banky,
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

// Without the restore's own right ("Obnova dat") no unit is restored, over a unit he may open or
// into a new one: refused in words, nothing registered or changed.
TEST_F(ZalohaPravaTest, NoUnitIsRestoredWithoutTheRestoresRight) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    TArchivaceItem a(novakovi.get());
    const QString archive = Archive(QStringLiteral("novakovi.zip"));
    ASSERT_TRUE(Build(archive, {&a}, true));
    TBoUser &user = LogOn(StoredUser(kUzivatele[2], novakovi->ID()));
    user.SetRight(kFirmaSpolecne, EntitaObnovaDat, false, RightPouzit);
    WriteFile(JoinPath(novakovi->GetDataDir(), QStringLiteral("LDATA/S/LFirmaUc.db")), "po záloze");
    const TSnapshot before = UnitFiles(*novakovi);
    const QString refusal = NoRight(RightPouzit, EntitaObnovaDat);
    TZalohaArchiv read(archive, Temp());
    TObnovaItem &item = *read.Items()[0];
    ToOverwrite(item, *novakovi);
    EXPECT_EQ(Refusal([&] { read.RestoreUnit(*novakovi, item, events); }), refusal);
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
    const qint32 maker = StoredUser(kUzivatele[3], novakovi->ID());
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
    const qint32 id = StoredUser(kUzivatele[2], novakovi->ID());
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
    LogOn(StoredUser(kUzivatele[4], jina->ID()));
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
    LogOn(StoredUser(kUzivatele[3], jina->ID()));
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
