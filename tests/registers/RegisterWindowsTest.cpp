// The register windows of module L over a unit of the fixture: the eight simple registers, the
// chart of accounts with its tracked period, correspondences, outside program and re-posting
// dialog, and the address book (web and e-mail links, the grids of its tabs, the post of the
// partner before its details, the post code lookup, the household's panel).

#include "DmLFixture.h"

#include "forms/FormsHost.h"
#include "forms/FormsProviders.h"
#include "forms/GlobalRegisters.h"
#include "forms/RecordList.h"
#include "forms/StatusPanels.h"
#include "lib/AskValue.h"
#include "lib/DBControls.h"
#include "lib/FDBGrid.h"
#include "lib/IniFiles.h"
#include "lib/SqlTexts.h"
#include "platform/sql/TQuery.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/MessageService.h"
#include "registers/FormFirmaNastaveni.h"
#include "registers/FormLAdresy.h"
#include "registers/FormLAlgoritmy.h"
#include "registers/FormLDoklRady.h"
#include "registers/FormLDruhy.h"
#include "registers/FormLPSPruv.h"
#include "registers/FormLRegistr.h"
#include "registers/FormLRozvrh.h"
#include "registers/LFormulare.h"
#include "system/AccessRights.h"
#include "system/CreateTables.h"
#include "system/DictionaryRows.h"
#include "system/OlderInstallations.h"
#include "system/RightsCatalogue.h"
#include "tests/support/OtherStationEdit.h"
#include "tests/support/TestTables.h"

#include <QtCore/QDate>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include <functional>

// Catches what the window hands to the desktop's browser or mail program.
class RegisterWindowsUrlCatcher : public QObject {
    Q_OBJECT
public:
    // Addresses in the order in which they were opened; the tests check both their number and
    // their order.
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this by its name through the meta-object, with the address as the one
    // argument. The name must match the one given to setUrlHandler, and it must stay a slot.
    void open(const QUrl &url) { urls << url; }
};

namespace {

// Runs the register windows inside a real MDI area. The forms host opens and finds the windows,
// the module l holds their tables, and web and mail links end in urls instead of the desktop.
// TearDown undoes these steps in an order that matters.
class RegisterWindowsTest : public DmLTest {
protected:
    void SetUp() override {
        DmLTest::SetUp();
        // A failed assertion in the base class only ends the base's SetUp. Without this check the
        // lines below would go on with a module that may not be there.
        if (HasFatalFailure())
            return;
        // Eight of these numbers come back below as the entities of the simple registers.
        UserWithRights({1110, 1120, 1170, 6020, 7010, 7130, 7140, 7150, 7160, 7170, 7220});
        area = std::make_unique<QMdiArea>();
        area->resize(900, 700);
        // The area is shown and made active because several tests move the keyboard focus, and a
        // widget gets it only in an active window.
        area->show();
        area->activateWindow();
        QApplication::setActiveWindow(area.get());
        TFormsHost &host = FormsHost();
        // The host gets a plain pointer and the fixture keeps the ownership, so TearDown has to
        // take it back before the area is destroyed.
        host.SetWorkspace(area.get());
        RegisterLRegistrForms(host);
        RegisterLAdresyForm(host);
        RegisterLRozvrhForm(host);
        RegisterGFormulare(host);
        // These tables don't ask before a user's post, as a question box would upset the tests
        // that count the boxes.
        for (TFTable *t : {l->taAdresy, l->taAdrOs, l->taAdrUct, l->taRozvrh})
            t->SetConfirmUsrPost(false);
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &urls, "open");
    }
    // Pending edits are given up first, then the windows close, then their deletion is carried
    // out, and only after that do the workspace and the base's module go away.
    void TearDown() override {
        // The handlers point to a member of this fixture and must not outlast it.
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        // A test that failed halfway may leave a record being edited. It is cancelled, so that
        // closing the windows finds nothing left to post.
        for (TFTable *t : {l->taAdresy, l->taAdrOs, l->taAdrUct, l->taRozvrh})
            if (t->Active() && t->State() != dsBrowse)
                t->Cancel();
        for (TfmAbs *form : FormsHost().OpenForms())
            form->CloseForm();
        Settle();
        FormsHost().SetWorkspace(nullptr);
        DmLTest::TearDown();
    }
    // Handles posted events and then the deletions asked for by deleteLater, which processEvents
    // alone doesn't carry out outside an event loop. It runs three rounds, because one event may
    // post the next.
    static void Settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Finds the open window of class T, or null. A window that is already being destroyed may
    // still be listed, so it is passed over. Ask again after each switch of the unit, since an old
    // pointer may be dangling.
    template <class T> static T *Okno() {
        for (TfmAbs *form : FormsHost().OpenForms())
            if (auto *found = qobject_cast<T *>(form); found && !found->IsDestroying())
                return found;
        return nullptr;
    }
    // The unit switched to another kind, as the main window tells the modules and windows.
    void Prepni(const char *novyTyp) {
        // The module takes up the new kind before the windows hear of it, because they go by the
        // module. A window may close itself in CompanyChanged, and Settle then finishes its
        // deletion.
        typ = QLatin1String(novyTyp);
        l->FirmaChanged();
        for (TfmAbs *form : FormsHost().OpenForms())
            form->CompanyChanged();
        Settle();
    }
    // Lists the grid's field names from left to right. A column without a field gives an empty
    // name, so the positions still match and the comparison shows the gap.
    static QStringList Sloupce(TFDBGrid *grid) {
        QStringList names;
        TDBGridModel *model = grid->GridModel();
        for (int i = 0; i < model->ColumnCount(); ++i)
            names << (model->ColumnField(i) ? model->ColumnField(i)->FieldName() : QString());
        return names;
    }

    // Created in SetUp and not with the fixture object, as a widget needs the application to exist
    // first.
    std::unique_ptr<QMdiArea> area;
    RegisterWindowsUrlCatcher urls;
};

} // namespace

// ---- the simple registers ---------------------------------------------------------------------

TEST_F(RegisterWindowsTest, SimpleRegistersShowTheirTableAsAGridWithTheirEntityAndGroup) {
    typ = QStringLiteral("J"); // single entry: both the classes and the columns may stay open
    l->FirmaChanged();
    // Captions that depend on the kind of unit are taken from the same texts as the windows use,
    // while the fixed ones are written out in the table.
    const TTextyVarianty texty = TextyVariantyPro(typ);
    // One register: the function that shows it, the class name it is found by, and what its window
    // must then present.
    struct SimpleCase {
        bool (*zobraz)();
        const char *className;
        QString caption;
        qint32 entita;
        QStringList columns;
        QString group;
    };
    const SimpleCase cases[] = {
        {ZobrazLFirmaUct,
         "TfmLFirmaUct",
         "Bankovní účty vlastní",
         7010,
         {"NazevUctu", "BaUcet", "KodBanky", "CaNazevBanky", "Misto"},
         ""},
        {ZobrazLTexty, "TfmLTexty", "Texty", 7170, {"Text"}, ""},
        {ZobrazLMeny, "TfmLMeny", "Měny", 7130, {"Mena", "Nazev", "Kurz", "Mnozstvi", "Stat"}, ""},
        {ZobrazLStred, "TfmLStred", texty.Strediska, 7140, {"Stredisko", "Nazev"}, "Strediska"},
        {ZobrazLVykony, "TfmLVykony", texty.Vykony, 7150, {"Vykon", "Nazev"}, "Vykony"},
        {ZobrazLZakazky, "TfmLZakazky", texty.Zakazky, 7160, {"Zakazka", "Nazev"}, "Zakazky"},
        {ZobrazLTridy, "TfmLTridy", "Třídy účtů", 1120, {"Trida", "Nazev", "TypUctu"}, ""},
        {ZobrazLSloupce,
         "TfmLSloupce",
         texty.SloupcePD,
         1170,
         {"Sloupec", "Nazev", "Typ", "CaNazevTypu", "Obrat"},
         "Sloupce"},
    };
    for (const SimpleCase &c : cases) {
        SCOPED_TRACE(c.className);
        // False doesn't mean failure: it says the window was not open before. The second call
        // answers true because it finds the first window.
        EXPECT_FALSE(c.zobraz());
        EXPECT_TRUE(c.zobraz()) << "the second call brings the one window forward";
        bool already = false, known = false;
        // The window is looked up by its class name, as a menu would do. The cast also proves that
        // it is a window over a table.
        auto *f = qobject_cast<TfmAbsDb *>(NajdiLFormular(QLatin1String(c.className), already, false, known));
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(f->metaObject()->className(), c.className);
        EXPECT_EQ(f->windowTitle(), c.caption);
        EXPECT_EQ(f->ViewMode(), 2);
        ASSERT_NE(f->Entity(), nullptr);
        EXPECT_EQ(f->Entity()->Id, c.entita);
        EXPECT_EQ(f->GetReportGroup(), c.group);
        // An empty list means that no control of the form was left without its counterpart.
        EXPECT_EQ(f->UnresolvedControls(), QStringList());
        // Both the names and their order count. CaNazevBanky and CaNazevTypu stand among the
        // stored fields in their place.
        EXPECT_EQ(Sloupce(f->FDBGrid1()), c.columns);
    }
}

// "Skupiny příjmů a výdajů" of a household: each column of the grid has its Czech title (the
// type's name is no stored field the dictionary knows), and the turnovers show in hundredths, one
// beside the other.
TEST_F(RegisterWindowsTest, TheHouseholdsGroupsTitleEveryColumnAndShowTurnoversInHundredths) {
    typ = QStringLiteral("H");
    // The dictionary's tables are closed while its rows are filled by folder and file name. The
    // labels are set from them afterwards, before the window is opened.
    g->taFields->Close();
    g->taTables->Close();
    FillDictionaryRows(Param().GetGDataLDir(), {QStringLiteral("LSLOUPCE.DB")});
    g->NastavPopiskyModulu();
    l->FirmaChanged();
    // One group of each type. The amounts have one decimal, none, and a value below one, so each
    // must be padded to hundredths.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSLOUPCE.DB"), {"Sloupec", "Nazev", "Typ", "Obrat"},
         {{"A", "Mzdy", "P", "24165.5"}, {"B", "Jídlo", "V", "22000"}, {"C", "Převody", "X", "-0.4"}});
    // The module's table is closed, so that opening the window reads the new rows.
    l->taSloupce->Close();
    ZobrazLSloupce();
    auto *f = Okno<TfmLSloupce>();
    ASSERT_NE(f, nullptr);
    const TDBGridModel *model = f->FDBGrid1()->GridModel();
    QStringList titulky;
    for (int i = 0; i < model->ColumnCount(); ++i)
        titulky << model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    // The fourth title belongs to the calculated name of the type, the column which has no stored
    // field to take a title from.
    EXPECT_EQ(titulky.join(u'|'), QStringLiteral("Skupina|Název|Typ|Název typu|Obrat"));
    QStringList radky;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList bunky;
        // Starts at the third column, so a row holds the type, its name and the turnover.
        for (int c = 2; c < model->ColumnCount(); ++c)
            bunky << model->data(model->index(r, c), Qt::DisplayRole).toString();
        radky << bunky.join(u'|');
    }
    // Amounts in the grid carry no thousands separator: 24165.5 shows as 24165,50 and -0.4 as
    // -0,40.
    EXPECT_EQ(radky, (QStringList{"P|Příjmy|24165,50", "V|Výdaje|22000,00", "X|Průběžné položky|-0,40"}));
}

// Every window registered by its class name opens under that name for a unit of some kind, so
// that finding it open again by the name (the menus, the restore of the last run) works.
TEST_F(RegisterWindowsTest, EveryRegisteredWindowClassOpensUnderItsName) {
    TFormsHost &host = FormsHost();
    // SetUp registers only some of the windows; these calls add the others, so that the loop below
    // covers them too.
    RegisterFirmaNastaveniForm(host);
    RegisterLDruhyForm(host);
    RegisterLDoklRadyForm(host);
    RegisterLAlgoritmyForm(host);
    RegisterLPSPruvForm(host);
    // The wider rights are needed because a window the user may not open would look the same as
    // one that doesn't open under its name.
    UserWithRights({EntitaDruhyUctovani, EntitaUctovyRozvrh, EntitaUctoveTridy, EntitaAlgoritmyVykazu,
                    EntitaSkupinyZaznamniPovinnostiDPH, EntitaSloupcePeneznihoDeniku, EntitaAdresar,
                    EntitaKalendar, EntitaNastaveniFirmy, EntitaDokladoveRady, EntitaMeny, EntitaStrediska,
                    EntitaVykony, EntitaZakazky, EntitaTexty, EntitaBanky, EntitaObce, EntitaPravniFormy});
    // A window may tell why it closes for a kind, and a modal one is ended at once.
    QStringList boxes;
    // Boxes are collected and not checked, since a refusal for one kind is allowed. Their texts
    // are shown only if no kind opens the window.
    MessageService::Handler previous = MessageService::setHandler([&](const MessageRequest &r) {
        boxes << r.text;
        return IDOK;
    });
    // Without this a modal dialog would wait for a user and the test would never end.
    DialogService::setHandler([](QWidget &) { return mrCancel; });
    // With an empty list the loop would pass without testing anything.
    ASSERT_FALSE(host.AgendaFormClasses().isEmpty());
    for (const QString &className : host.AgendaFormClasses()) {
        SCOPED_TRACE(className.toStdString());
        bool opened = false;
        // It is enough that one kind opens the window. The columns, for one, are closed to P and
        // the chart of accounts to J.
        for (const char *kind : {"P", "J", "H"}) {
            Prepni(kind);
            bool known = false;
            // The result is ignored on purpose: the window may close itself at once. Only the
            // search after Settle, which passes false and so opens nothing, tells whether it
            // stayed.
            host.FindAgendaForm(className, true, nullptr, &known);
            EXPECT_TRUE(known);
            Settle();
            bool alreadyOpen = false;
            if (TfmAbs *form = host.FindAgendaForm(className, false, &alreadyOpen)) {
                EXPECT_TRUE(alreadyOpen);
                opened = true;
                // Closed before the next class is tried, so each search begins without this
                // window.
                form->CloseForm();
                Settle();
                break;
            }
        }
        EXPECT_TRUE(opened) << "boxes: " << boxes.join(u'|').toStdString();
    }
    // Both handlers are global and the message handler refers to local variables of this test, so
    // neither may stay in place after its end.
    DialogService::setHandler({});
    MessageService::setHandler(std::move(previous));
}

TEST_F(RegisterWindowsTest, UnitKindClosesTheColumnsOrTheClassesAndNamesTheDimensions) {
    // For this kind both the columns and the classes can be opened, which gives the switches below
    // something to close.
    typ = QStringLiteral("J");
    l->FirmaChanged();
    ZobrazLSloupce();
    ZobrazLTridy();
    ZobrazLStred();
    ZobrazLZakazky();
    ASSERT_NE(Okno<TfmLSloupce>(), nullptr);
    ASSERT_NE(Okno<TfmLTridy>(), nullptr);

    // The kind stays the same, yet the windows are told of a change. That alone closes the
    // classes, although they could be opened for this kind a moment ago.
    Prepni("J");
    EXPECT_NE(Okno<TfmLSloupce>(), nullptr);
    EXPECT_EQ(Okno<TfmLTridy>(), nullptr) << "a unit without double entry closes the classes";
    Prepni("H");
    ASSERT_NE(Okno<TfmLStred>(), nullptr);
    EXPECT_EQ(Okno<TfmLStred>()->windowTitle(), TextyVariantyPro("H").Strediska);
    EXPECT_EQ(Okno<TfmLZakazky>()->windowTitle(), TextyVariantyPro("H").Zakazky);
    // Proves that the two kinds have different words; otherwise the caption checks would pass even
    // if the window never changed its title.
    EXPECT_NE(TextyVariantyPro("H").Strediska, TextyVariantyPro("P").Strediska);
    // Now it is the other way round: the columns close, the centres stay and are renamed, and the
    // classes can be opened again.
    Prepni("P");
    EXPECT_EQ(Okno<TfmLSloupce>(), nullptr) << "a double-entry unit closes the columns";
    EXPECT_EQ(Okno<TfmLStred>()->windowTitle(), TextyVariantyPro("P").Strediska);
    ZobrazLTridy();
    EXPECT_NE(Okno<TfmLTridy>(), nullptr);
}

// ---- the chart of accounts --------------------------------------------------------------------

TEST(RegisterWindowsPeriod, TrackedPeriodPanelTexts) {
    // The dates are passed as day numbers, where 0 means that the bound is not set.
    const double od = TDateTime::fromDate({2024, 1, 1}), doo = TDateTime::fromDate({2024, 12, 31});
    struct PeriodCase {
        double od, doo;
        const char *text;
    } cases[] = {
        {0, 0, "za neomezené období"},
        {od, 0, "od 1.1.2024"},
        {0, doo, "do 31.12.2024"},
        {od, doo, "1.1.2024 - 31.12.2024"},
    };
    // With both bounds the text has no "za" in front, unlike the one of the posting kinds window.
    // The two functions are not interchangeable.
    for (const PeriodCase &c : cases)
        EXPECT_EQ(TextSledovanehoObdobi(c.od, c.doo), QString::fromUtf8(c.text));
}

TEST_F(RegisterWindowsTest, ChartShowsThePeriodItsMenusAndClosesForSingleEntry) {
    // Stored before the window opens, so its panel shows the period from the start.
    SetFirma("SledovaneObdobiDo", TDateTime::fromDate({2024, 6, 30}).toDate());
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LROZVRH.DB"), {"Ucet", "TypUctu"},
         {{"311", "A"}, {"311001", "A"}, {"221", "A"}});
    l->taRozvrh->Refresh();
    EXPECT_FALSE(ZobrazLRozvrh());
    TfmLRozvrh *f = Okno<TfmLRozvrh>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->SledovaneObdobiPanel()->text(), QStringLiteral("do 30.6.2024"));
    EXPECT_EQ(f->UnresolvedControls(), QStringList());
    EXPECT_EQ(Sloupce(f->FDBGrid1()), (QStringList{"Ucet", "Nazev", "TypUctu", "CaZustatek", "ObratMD"}));

    // The outside program: hidden without its folder and with a folder that lacks it.
    const auto morkanVisible = [f] {
        // The visibility of the command is worked out in UpdateMenus, so it has to run after each
        // change on the disk or in the settings.
        f->UpdateMenus();
        return f->miMorkan()->isVisible();
    };
    EXPECT_FALSE(morkanVisible());
    const QString folder = Root(QStringLiteral("morkan"));
    QDir().mkpath(folder);
    {
        // The block makes sure that the setting is written and the file released before the menu
        // is worked out again.
        TExIniFile reg(ProgramRegistryFile());
        reg.WriteString(QStringLiteral("Morkan2001\\Obecne"), QStringLiteral("CurDir"), folder);
        reg.UpdateFile();
    }
    EXPECT_FALSE(morkanVisible()) << "the folder holds no program";
    // An empty file is enough here: the menu looks for the program's presence and doesn't run it.
    QFile program(folder + QStringLiteral("/Morkan7.exe"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    EXPECT_TRUE(morkanVisible());
    EXPECT_FALSE(f->miPohybyUctu()->isVisible());
    EXPECT_TRUE(f->miGlobalniPreuctovani()->isVisible());

    // The chart was open for a double-entry unit and must close itself when the unit changes, not
    // just refuse to open next time.
    Prepni("J");
    EXPECT_EQ(Okno<TfmLRozvrh>(), nullptr) << "a single-entry unit closes the chart";
}

TEST_F(RegisterWindowsTest, CorrespondencesOfAnAnalyticAccountAreThoseOfItsSynthetic) {
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LROZVRH.DB"), {"Ucet", "TypUctu"},
         {{"311", "A"}, {"311001", "A"}});
    const QFileInfo souvz(TableFilePath(g->taSouvz));
    // The table of correspondences is created if it doesn't exist yet, because the rows below need
    // a file to go to.
    CreateMissingTables(souvz.absolutePath(), {souvz.fileName()});
    {
        TTable s;
        s.SetDatabaseName(g->taSouvz->DatabaseName());
        s.SetTableName(g->taSouvz->TableName());
        s.Open();
        // The values are the account the record belongs to, its text, and the debit and credit
        // accounts. The third record belongs to 321 and must not be offered.
        const char *const rows[][4] = {{"311", "Tržba", "311", "602"},
                                       {"311", "Úhrada", "221", "311"},
                                       {"321", "Faktura", "501", "321"}};
        int poradi = 0;
        for (const auto &row : rows) {
            s.Append();
            s.FieldByName(QStringLiteral("Ucet"))->SetAsString(QString::fromUtf8(row[0]));
            // Por runs on through the whole table as 1, 2, 3 and doesn't start again with each
            // account.
            s.FieldByName(QStringLiteral("Por"))->SetAsFloat(++poradi);
            s.FieldByName(QStringLiteral("Text"))->SetAsString(QString::fromUtf8(row[1]));
            s.FieldByName(QStringLiteral("UcetMD"))->SetAsString(QString::fromUtf8(row[2]));
            s.FieldByName(QStringLiteral("UcetD"))->SetAsString(QString::fromUtf8(row[3]));
            s.Post();
        }
    }
    l->taRozvrh->Refresh();
    ZobrazLRozvrh();
    TfmLRozvrh *f = Okno<TfmLRozvrh>();
    ASSERT_NE(f, nullptr);
    // The command works on the current record of the chart. Nothing is stored for 311001 itself,
    // so the records have to come from 311, its first three digits.
    ASSERT_TRUE(l->taRozvrh->Locate(QStringLiteral("Ucet"), QStringLiteral("311001")));

    QString caption;
    QStringList texts;
    // The handler runs in place of the modal dialog. The list's query is read here, while the
    // dialog exists; after the command returns it may be gone.
    DialogService::Handler previous = DialogService::setHandler([&](QWidget &dialog) {
        caption = dialog.windowTitle();
        // Any other dialog is refused, which leaves the texts empty and makes the checks below
        // fail.
        auto *list = qobject_cast<TfmRecordList *>(&dialog);
        if (!list)
            return int(QDialog::Rejected);
        // Reading the texts leaves the query at its end, so it has to be moved back before a row
        // is chosen.
        TQuery *q = list->Q();
        for (q->First(); !q->Eof(); q->Next())
            texts << q->Fields()[0]->AsString();
        // The second row is chosen.
        q->First();
        // Accepting the dialog takes the row the query stands on. This one is Úhrada, with 221 on
        // the debit side.
        q->Next();
        return int(mrOk);
    });
    f->miSouvztaznostiClick();
    DialogService::setHandler(previous);
    EXPECT_EQ(caption, QStringLiteral("Souvztažnosti účtu 311001"));
    // Sorted so that this check doesn't depend on the order of the list. The sort goes by
    // character codes, which puts T before Ú.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"Tržba", "Úhrada"}));
    EXPECT_EQ(g->taSouvz->FieldByName(QStringLiteral("UcetMD"))->AsString(), QStringLiteral("221"))
        << "the chosen correspondence becomes current";
}

TEST_F(RegisterWindowsTest, RepostingDialogOffersOKOnlyForTwoAccountsOfTheChart) {
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LROZVRH.DB"), {"Ucet", "TypUctu"},
         {{"311", "A"}, {"311001", "A"}, {"221", "A"}});
    l->taRozvrh->Refresh();
    // The chart is placed on an account that none of the cases uses, so a look-up that moved it
    // would show at the end.
    ASSERT_TRUE(l->taRozvrh->Locate(QStringLiteral("Ucet"), QStringLiteral("221")));
    // This dialog is created directly and not through the host, so the test owns it and deletes
    // it.
    std::unique_ptr<TfmLPreuctovani> d(CreateForm<TfmLPreuctovani>());
    // Only the first pair has both accounts in the chart. 31100 is merely the beginning of 311001,
    // so the look-up must compare the whole number.
    struct OkCase {
        const char *z, *na;
        bool ok;
    } cases[] = {{"311", "311001", true}, {"311", "999", false}, {"", "311", false}, {"311", "31100", false}};
    for (const OkCase &c : cases) {
        // Setting the text is enough: the button follows the change of the edits, with no click or
        // loss of focus in between.
        d->edZUctu()->setText(QLatin1String(c.z));
        d->edNaUcet()->setText(QLatin1String(c.na));
        EXPECT_EQ(d->btOK()->isEnabled(), c.ok) << c.z << " -> " << c.na;
    }
    EXPECT_EQ(l->taRozvrh->FieldByName(QStringLiteral("Ucet"))->AsString(), QStringLiteral("221"))
        << "the look-ups leave the chart where it stood";
    // The progress bar stays hidden as long as no re-posting is running.
    EXPECT_FALSE(d->pbPrubeh()->isVisible());
}

// ---- the address book -------------------------------------------------------------------------

TEST(RegisterWindowsLinks, WebAndMailAddresses) {
    struct WebCase {
        const char *text, *url;
    } web[] = {{"www.x.cz", "http://www.x.cz"},
               {"HTTP://X.CZ", "HTTP://X.CZ"},
               {"https://x.cz/a", "https://x.cz/a"},
               {"javascript:x", "http://javascript:x"},
               {"", "http://"}};
    for (const WebCase &c : web)
        EXPECT_EQ(AdresaWWW(QLatin1String(c.text)), QLatin1String(c.url));
    // A mailto: that is already typed is not doubled, whatever its case. An empty address still
    // gives a link, so the question whether to write at all has to come from the window.
    struct MailCase {
        const char *text, *url;
    } mail[] = {{"jan@x.cz", "mailto:jan@x.cz"}, {"MAILTO:jan@x.cz", "mailto:jan@x.cz"}, {"", "mailto:"}};
    for (const MailCase &c : mail) {
        const QUrl url = AdresaEmailu(QLatin1String(c.text));
        EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(url.toString(), QLatin1String(c.url));
    }
}

TEST_F(RegisterWindowsTest, AddressBookOpensLinksAndPersonsFallBackToThePartnersMail) {
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LADRESY.DB"), {"Firma", "Nazev", "Email", "WWW"},
         {{"ALFA", "Alfa s.r.o.", "info@alfa.cz", "www.alfa.cz"}});
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LADROS.DB"), {"Firma", "Prijmeni", "Email"},
         {{"ALFA", "Novák", ""}});
    l->taAdresy->Refresh();
    ZobrazLAdresy();
    TfmLAdresy *f = Okno<TfmLAdresy>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->UnresolvedControls(), QStringList());
    EXPECT_EQ(Sloupce(f->FDBGrid1()), (QStringList{"Firma", "Nazev", "Prijmeni", "Misto", "UTO"}));
    EXPECT_EQ(Sloupce(f->FDBGrid3()), (QStringList{"BaUcet", "KodBanky", "SpecSym", "Nazev"}));

    f->laWWWClick();
    // The change of tab swaps the visible grids and the active data source, and the commands of
    // the menu then work on the persons.
    f->TabSet1()->setCurrentIndex(TfmLAdresy::kZalozkaOsoby);
    EXPECT_TRUE(f->FDBGrid2()->isVisible());
    EXPECT_FALSE(f->FDBGrid1()->isVisible());
    EXPECT_EQ(f->ActiveDataSource(), l->dsAdrOs);
    // A precondition: the command has to stand on the person without an address, or the fallback
    // would not be tested.
    ASSERT_EQ(l->taAdrOs->FieldByName(QStringLiteral("Prijmeni"))->AsString(), QStringLiteral("Novák"));
    f->miNapsatEmailClick();
    // The test stops here if the number differs, because the next lines index the list.
    ASSERT_EQ(urls.urls.size(), 2);
    EXPECT_EQ(urls.urls[0].toString(), QStringLiteral("http://www.alfa.cz"));
    EXPECT_EQ(urls.urls[1].toString(), QStringLiteral("mailto:info@alfa.cz"));

    // An empty address asks first; No opens nothing.
    l->taAdresy->Edit();
    l->taAdresy->FieldByName(QStringLiteral("Email"))->Clear();
    l->taAdresy->Post();
    // The answer is queued before the click, as the box is answered while the click is being
    // handled.
    m_boxes.push(IDNO);
    f->laEmailClick();
    // Still the two addresses from before, so No has opened nothing.
    EXPECT_EQ(urls.urls.size(), 2);
    EXPECT_EQ(m_boxes.texts().back(),
              QStringLiteral("E-mailová adresa není zadána, chcete přesto psát e-mail?"));

    // The default-value command of an edit takes the data module's proposal.
    SetFirma("PristiCisloFirmy", QStringLiteral("00007"));
    // The proposal is meant for a new record, so one is started here and cancelled afterwards
    // without being stored.
    l->taAdresy->Append();
    auto *firma = f->findChild<TFDBEdit *>(QStringLiteral("fedFirma"));
    ASSERT_NE(firma, nullptr);
    firma->DefaultValue();
    EXPECT_EQ(l->taAdresy->FieldByName(QStringLiteral("Firma"))->AsString(), QStringLiteral("00007"));
    l->taAdresy->Cancel();

    // The CSV wizards get the option of the active table.
    EXPECT_EQ(f->VolbaCSV(l->dsAdrOs, false).caption, QStringLiteral("Osoby všech adres"));
    // The second argument is true for an import. The caption follows both the table and the
    // direction: all addresses for the export of persons, the current address for the import of
    // accounts.
    EXPECT_EQ(f->VolbaCSV(l->dsAdrUct, true).caption, QStringLiteral("Účty k aktuální adrese"));
    // Persons are imported without the choice of a new record; accounts with every choice.
    EXPECT_FALSE(f->VolbaCSV(l->dsAdrOs, true).allowCreateNew);
    EXPECT_TRUE(f->VolbaCSV(l->dsAdrUct, true).allowCreateNew);
    // The partners' own table gets no extra option, which shows as an empty caption.
    EXPECT_TRUE(f->VolbaCSV(l->dsAdresy, false).caption.isEmpty());
}

TEST_F(RegisterWindowsTest, AddressBookHidesTheAccountingPanelOfAHousehold) {
    // Both kinds run the same steps, so the panel and the width depend on nothing but the kind.
    for (const char *kind : {"P", "H"}) {
        typ = QLatin1String(kind);
        l->FirmaChanged();
        ZobrazLAdresy();
        TfmLAdresy *f = Okno<TfmLAdresy>();
        ASSERT_NE(f, nullptr);
        const bool household = typ == u"H";
        // isVisibleTo asks whether the panel would show within the window, whatever the state of
        // the window itself.
        EXPECT_EQ(f->paUcetni()->isVisibleTo(f), !household) << kind;
        EXPECT_EQ(f->SirkaObnoveni(), household ? 544 : 647) << kind;
        // The window is closed and deleted, so the next round creates a new one for its kind.
        f->CloseForm();
        Settle();
    }
}

TEST_F(RegisterWindowsTest, EnteringThePersonsPostsThePartnerAndAFailedCheckKeepsTheFocusAbove) {
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LADRESY.DB"), {"Firma", "Nazev"}, {{"ALFA", "Alfa"}});
    l->taAdresy->Refresh();
    ZobrazLAdresy();
    TfmLAdresy *f = Okno<TfmLAdresy>();
    ASSERT_NE(f, nullptr);
    f->TabSet1()->setCurrentIndex(TfmLAdresy::kZalozkaOsoby);
    auto *nazev = f->findChild<TFDBEdit *>(QStringLiteral("fedNazev"));
    ASSERT_NE(nazev, nullptr);

    // The focus has to start in the partner's part, because the post is set off by leaving it for
    // the persons' grid.
    nazev->setFocus();
    l->taAdresy->Edit();
    l->taAdresy->FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("Alfa a.s."));
    f->FDBGrid2()->setFocus();
    Settle();
    EXPECT_EQ(l->taAdresy->State(), dsBrowse) << "the partner was posted";
    // A table object of its own reads what was stored. The module's table would show the new name
    // even if it were only in its buffer.
    TTable stored;
    stored.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
    stored.SetTableName(QStringLiteral("LADRESY.DB"));
    stored.Open();
    EXPECT_EQ(stored.FieldByName(QStringLiteral("Nazev"))->AsString(), QStringLiteral("Alfa a.s."));

    // A partner without its code fails the check: the focus goes back above.
    nazev->setFocus();
    l->taAdresy->Edit();
    // Without its code the partner can't pass the check before the post, so the record must stay
    // in edit state.
    l->taAdresy->FieldByName(QStringLiteral("Firma"))->Clear();
    f->FDBGrid2()->setFocus();
    Settle();
    EXPECT_NE(l->taAdresy->State(), dsBrowse);
    // Needed before the next line, which calls isAncestorOf and reads the name of the focused
    // control.
    ASSERT_NE(f->focusWidget(), nullptr);
    EXPECT_TRUE(f->paTop()->isAncestorOf(f->focusWidget())) << f->focusWidget()->objectName().toStdString();
    // The record can't be posted as it is, so it is cancelled before the fixture closes the
    // window.
    l->taAdresy->Cancel();
}

// A partner chosen in the grid and deleted meanwhile by another station: Ctrl+Del is refused
// with the edit's text, and every other partner stays.
TEST_F(RegisterWindowsTest, ADeleteOfAPartnerAnotherStationDeletedIsRefusedAndDeletesNoOther) {
    // There is a partner on each side of the one to be deleted, so a delete that slipped to a
    // neighbour would show in the stored rows.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LADRESY.DB"), {"Firma", "Nazev"},
         {{"ALFA", "Alfa"}, {"BETA", "Beta"}, {"GAMA", "Gama"}});
    l->taAdresy->Refresh();
    ZobrazLAdresy();
    TfmLAdresy *f = Okno<TfmLAdresy>();
    ASSERT_NE(f, nullptr);
    TFDBGrid *g = f->FDBGrid1();
    // A real click on the second row chooses BETA in the grid and so in the table.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(1, 0)).center());
    ASSERT_EQ(l->taAdresy->FieldByName(QStringLiteral("Firma"))->AsString(), QStringLiteral("BETA"));
    const QString folder = unit + QStringLiteral("/LDATA/S");
    // Zero is the other station's report of success. Without its delete the key below would simply
    // remove the record.
    ASSERT_EQ(OtherStationDelete(QStringLiteral("petr"), Root(QStringLiteral("pri2")), folder,
                                 QStringLiteral("LADRESY.DB"), QStringLiteral("Firma"),
                                 QStringLiteral("BETA")),
              0);
    auto *nazev = f->findChild<TFDBEdit *>(QStringLiteral("fedNazev"));
    ASSERT_NE(nazev, nullptr);
    CatchUpAndRefocus(l->taAdresy, nazev, g);
    // Boxes shown so far are left out, so the comparison below covers exactly what Ctrl+Del
    // brought up.
    const qsizetype boxy = m_boxes.texts().size();
    m_boxes.push(IDOK);
    QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(m_boxes.texts().mid(boxy),
              QStringList{QStringLiteral("Záznam nebyl nalezen (mohl být mezitím smazán).")});
    // Read from the stored table and not from the grid: BETA is missing through the other station,
    // and both neighbours are still there.
    EXPECT_EQ(StoredRows(folder, QStringLiteral("LADRESY.DB"), {"Firma"}), (QStringList{"ALFA", "GAMA"}));
    QTest::keyClick(g, Qt::Key_U, Qt::ControlModifier);
}

// A register edited in its grid: the user types into the row of a place another station deleted
// (and another station has added one meanwhile). However the typing ends, the refusal comes in
// one box; the cell's editor is gone, the edit given up, and the window stands on the place that
// followed the deleted one, the added place listed, as after Ctrl+U. Nothing asks again: not
// the focus coming back, not Ctrl+U, not another window.
TEST_F(RegisterWindowsTest, TypingIntoARowAnotherStationDeletedGivesOneBoxAndStandsOnAStoredRecord) {
    // Three ways to finish typing. Two are keys sent to the cell's editor; the last ignores the
    // editor and moves the focus to the area.
    const struct {
        const char *how;
        std::function<void(QWidget *editor)> end;
    } endings[] = {
        {"Enter", [](QWidget *editor) { QTest::keyClick(editor, Qt::Key_Return); }},
        {"F9", [](QWidget *editor) { QTest::keyClick(editor, Qt::Key_F9); }},
        {"the focus to another window", [this](QWidget *) { area->setFocus(); }},
    };
    const QString folder = unit + QStringLiteral("/LDATA/S");
    // These two places stay through all the rounds. Each round puts one between them and one
    // behind them.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSTRED.DB"), {"Stredisko", "Nazev"},
         {{"S1", "Sklad"}, {"S3", "Zahrada"}});
    int n = 0;
    for (const auto &e : endings) {
        SCOPED_TRACE(e.how);
        // The number is raised only in the second name, so both names of a round share it: S20 and
        // S40, then S21 and S41, then S22 and S42.
        const QString gone = QStringLiteral("S2%1").arg(n), added = QStringLiteral("S4%1").arg(n++);
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSTRED.DB"), {"Stredisko", "Nazev"},
             {{qPrintable(gone), "Dílna"}});
        l->taStred->Refresh();
        ZobrazLStred();
        auto *f = Okno<TfmLStred>();
        ASSERT_NE(f, nullptr);
        TFDBGrid *g = f->FDBGrid1();
        g->setFocus();
        ASSERT_TRUE(l->taStred->Locate(QStringLiteral("Stredisko"), gone));
        // Selects the second column, the name, so the typing doesn't touch the key.
        g->SetSelectedIndex(1);
        // The delete comes after the grid has been placed on the row, so the window still shows a
        // record that is no longer stored.
        ASSERT_EQ(OtherStationDelete(QStringLiteral("petr"), Root(QStringLiteral("pri2")), folder,
                                     QStringLiteral("LSTRED.DB"), QStringLiteral("Stredisko"), gone),
                  0);
        ASSERT_EQ(OtherStationAppend(QStringLiteral("petr"), Root(QStringLiteral("pri2")), folder,
                                     QStringLiteral("LSTRED.DB"), {"Stredisko", "Nazev"}, {added, "Sad"}),
                  0);
        // The count is remembered and a single answer queued, since one box is all that may come.
        const qsizetype boxy = m_boxes.texts().size();
        m_boxes.push(IDOK);
        // The first key opens the cell's editor, which takes the focus and receives the remaining
        // keys.
        QTest::keyClicks(g, QStringLiteral("Kulna"));
        QWidget *editor = QApplication::focusWidget();
        // If the focus were still on the grid, the keys of the endings would go to it and no edit
        // would be ended.
        ASSERT_NE(editor, g);
        e.end(editor);
        Settle();
        EXPECT_EQ(m_boxes.texts().mid(boxy),
                  QStringList{QStringLiteral("Záznam nebyl nalezen (mohl být mezitím smazán).")});
        EXPECT_EQ(g->indexWidget(g->currentIndex()), nullptr) << "the cell editor is gone";
        EXPECT_EQ(l->taStred->State(), dsBrowse);
        // S3 follows the deleted place in the order of the table, so the window moves on to it and
        // not back to the first record.
        EXPECT_EQ(l->taStred->FieldByName(QStringLiteral("Stredisko"))->AsString(), QStringLiteral("S3"));
        EXPECT_TRUE(g->currentIndex().isValid());
        // Nothing asks again, and the place the other station added is listed.
        area->setFocus();
        // The focus has just left the grid and now comes back, and then the refresh key follows.
        // Each of these could try the lost edit again.
        g->setFocus();
        QTest::keyClick(g, Qt::Key_U, Qt::ControlModifier);
        Settle();
        // One more box than before the typing, even after all these steps.
        EXPECT_EQ(m_boxes.texts().size(), boxy + 1) << m_boxes.texts().join(u'|').toStdString();
        QStringList shown;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            shown << g->model()->index(r, 0).data().toString();
        EXPECT_EQ(shown, (QStringList{"S1", "S3"} << added)) << shown.join(u' ').toStdString();
        // The typed name has reached no record: the deleted place has not come back, and its
        // neighbours keep their names.
        EXPECT_EQ(StoredRows(folder, QStringLiteral("LSTRED.DB"), {"Stredisko", "Nazev"}),
                  (QStringList{"S1|Sklad", "S3|Zahrada", added + QStringLiteral("|Sad")}));
        f->CloseForm();
        Settle();
        // The next round starts without the added place.
        TTable t;
        t.SetDatabaseName(folder);
        t.SetTableName(QStringLiteral("LSTRED.DB"));
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("Stredisko"), added));
        // Leaves just S1 and S3, as the expected lists of each round name only the place added in
        // that round.
        t.Delete();
    }
}

TEST_F(RegisterWindowsTest, PostCodeLookupFillsPostCodeAndTown) {
    {
        // The town is stored in a block of its own, so this table object is gone before the window
        // opens its look-up.
        TTable obce;
        obce.SetDatabaseName(g->taObce->DatabaseName());
        obce.SetTableName(g->taObce->TableName());
        obce.Open();
        obce.Append();
        obce.FieldByName(QStringLiteral("PSC"))->SetAsString(QStringLiteral("77900"));
        obce.FieldByName(QStringLiteral("Obec"))->SetAsString(QStringLiteral("Olomouc"));
        obce.Post();
    }
    TTable *fields = g->taFields;
    if (!fields->Active())
        fields->Open();
    // Two dictionary rows tie fields of the address to the same look-up window, one for the post
    // code and one for the town.
    for (const char *field : {"PSC", "Misto"}) {
        fields->Append();
        fields->FieldByName(QStringLiteral("TableName"))
            ->SetAsString(DictionaryTableName(QStringLiteral("LADRESY.DB")));
        fields->FieldByName(QStringLiteral("FieldName"))->SetAsString(QLatin1String(field));
        fields->FieldByName(QStringLiteral("LKForm"))->SetAsString(QStringLiteral("TfmGObce"));
        // The field names differ between the tables: Misto of the address is filled from Obec of
        // the towns, while PSC is called the same in both.
        fields->FieldByName(QStringLiteral("LKFields"))
            ->SetAsString(QLatin1String(field) == u"PSC" ? QStringLiteral("PSC") : QStringLiteral("Obec"));
        fields->Post();
    }
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LADRESY.DB"), {"Firma", "Nazev"}, {{"ALFA", "Alfa"}});
    l->taAdresy->Refresh();
    ZobrazLAdresy();
    TfmLAdresy *f = Okno<TfmLAdresy>();
    ASSERT_NE(f, nullptr);
    auto *misto = f->findChild<TFDBEdit *>(QStringLiteral("fedMisto"));
    ASSERT_NE(misto, nullptr);
    // The look-up starts from the control that has the focus, and the town's edit is one of the
    // two tied to it.
    misto->setFocus();
    Settle();
    ASSERT_TRUE(f->LookupOpenByKey());
    TfmAbsMdiData *obce = f->Lookup().source;
    ASSERT_NE(obce, nullptr);
    EXPECT_EQ(obce->objectName(), QStringLiteral("fmGObce"));
    // The look-up was opened from the town, but both fields that share the window are its targets,
    // so one choice fills the two together.
    EXPECT_EQ(f->Lookup().targetFields, QStringLiteral("PSC;Misto"));
    // Moving the towns' table is how a row is chosen here; accepting takes the values of its
    // current record.
    ASSERT_TRUE(g->taObce->Locate(QStringLiteral("PSC"), QStringLiteral("77900")));
    f->LookupAccept();
    EXPECT_EQ(l->taAdresy->FieldByName(QStringLiteral("PSC"))->AsString(), QStringLiteral("77900"));
    EXPECT_EQ(l->taAdresy->FieldByName(QStringLiteral("Misto"))->AsString(), QStringLiteral("Olomouc"));
    // The values were only put into the record being edited. It is cancelled, so the partner stays
    // as stored.
    l->taAdresy->Cancel();
}

#include "RegisterWindowsTest.moc"
