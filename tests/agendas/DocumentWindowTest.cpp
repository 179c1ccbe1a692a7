// The document window pattern on its two proving windows (cash documents with items, internal
// documents): the series tree and the window's settings, the templates, the tab icons and the
// menu, the posting commands, the VAT calculator, page switches and the Enter table.

#include "PostingPageFixture.h"
#include "ZkusebniOkna.h"

#include "agendas/DokladZeVzoru.h"
#include "agendas/FormZauctovani.h"
#include "forms/FormKalkulacka.h"
#include "forms/StatusPanels.h"
#include "lib/AskValue.h"
#include "lib/DBControls.h"
#include "lib/FileUtils.h"
#include "lib/IniFiles.h"
#include "lib/RecordText.h"
#include "platform/core/Formatting.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/DialogService.h"
#include "registers/LFormulare.h"
#include "system/DmLsys.h"
#include "system/NotifyEvents.h"

#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtGui/QAction>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>

namespace {

// The journal window as the document windows reach it: its opener makes this stand-in.
class TfmDenikNahrada : public TfmAbsMdi {};

// Tests write rows to the unit's files through short-lived tables of their own, open a window by
// its class name, drive it through its public methods and compare what was stored. Two views of
// the data are in play: P() and Najdi() work on the module's cursor that the window shows, while
// Sloupec() reads the file afresh. A row written past the module's tables shows in them after a
// Refresh.
class DocumentWindowTest : public PostingPageTest {
protected:
    void SetUp() override {
        PostingPageTest::SetUp();
        // A failed ASSERT in the base SetUp just leaves that function, so without this check the
        // lines below would run on a unit that was not fully set up.
        if (HasFatalFailure())
            return;
        for (qint32 right : {12, 13, 14, 15, 16, 17})
            SystemApp().BoUser().SetRight(kFirmaSpolecne, 1040, true, right);
        SystemApp().BoUser().SetPrihlasen(true);
        vzoryDir = unit + QStringLiteral("/Vzory");
        // The windows read their selected series, remembered date and panel sizes from this file,
        // so one left by an earlier test would decide which node opens.
        QFile::remove(FormsHost().UserIniFileName());
        // The cash desks: P (its next number 0005), P2 and P3.
        Zmen(QStringLiteral("/LDATA/S"), "LDOKLADY.DB", QStringLiteral("Rada"), QStringLiteral("P"),
             {{"Nazev", "Hlavní pokladna"}, {"PristiCislo", "0005"}});
        // With P these give the tree the nodes the tests address by number: 0 the root, 1 P, 2 P2
        // and 3 P3. Adding or reordering series here shifts those indexes.
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "Nazev", "PristiCislo", "Mena"},
             {{"P2", "P", "Druhá pokladna", "0001", "CZK"}, {"P3", "P", "Třetí pokladna", "0001", "CZK"}});
        l->taDoklRady->Refresh();
        // P0001 of 5 March 2001, not posted by its mode but marked posted, with two items.
        Zmen(QStringLiteral("/CDATA/S"), "CPOKL.DB", QStringLiteral("Doklad"), QStringLiteral("P0001"),
             {{"KdyVystaveno", "5.3.2001"},
              {"Castka", "1250,5"},
              {"CastkaVlastni", "1250,5"},
              {"ZpusobUctovani", "N"},
              {"SlozenyDokl", "True"},
              {"VarSym", ""}});
        // The two items add up to the header's amount, 1000 + 250,5 = 1250,5. Keys 1 and 2 are
        // written directly and not drawn from the generator.
        RowsC(QStringLiteral("CPOKLSD.DB"), {"DoklRada", "DoklCislo", "Klic", "Text", "Castka"},
              {{"P", "0001", "1", "Zboží", "1000"}, {"P", "0001", "2", "Služba", "250,5"}});
        // The items' key generator past the keys written here.
        int stary = 0, novy = 0;
        // Items made from templates draw their keys from this generator, so it has to stand beyond
        // 1 and 2 or a new item could meet a key in use. The two numbers it hands back are not
        // needed.
        qobject_cast<TdmLsys *>(SystemApp().DataModules().dmLsys())
            ->CheckKeyGen(c->taPokladnaSD, stary, novy);
        // The documents table starts with no link fields, so a link to a series in a test comes
        // from the window under test.
        c->taPokladna->SetMasterFields(QString());
        TFormsHost &host = FormsHost();
        RegisterZkusebniOkna(host);
        host.RegisterAgendaForm(QStringLiteral("TfmCDenik"),
                                [] { return static_cast<TfmAbs *>(CreateForm<TfmDenikNahrada>()); });
    }
    void TearDown() override {
        // The windows go first, while the data modules and tables they are bound to still exist.
        // The default locale is shared by the whole process, so a test that changed it must not
        // pass it on to the next one.
        ZavriOkna();
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
        PostingPageTest::TearDown();
    }

    // Changes fields of a stored row (text values) and shows it in the module's tables.
    void Zmen(const QString &sub, const char *file, const QString &keyField, const QString &key,
              std::initializer_list<std::pair<const char *, const char *>> values) {
        // The row is written through a separate cursor, so an edit pending in the module's table
        // is left alone. Values are given as Czech text, such as "1250,5" or "5.3.2001", and the
        // fields convert them.
        TTable t;
        t.SetDatabaseName(unit + sub);
        t.SetTableName(QString::fromUtf8(file));
        t.Open();
        // ASSERT_TRUE works only in a function returning void and leaves just this helper. The
        // test that called it goes on, with the failure recorded and the row unchanged.
        ASSERT_TRUE(t.Locate(keyField, key)) << file << " " << key.toStdString();
        t.Edit();
        for (const auto &[field, value] : values)
            t.FieldByName(QString::fromUtf8(field))->SetAsString(QString::fromUtf8(value));
        t.Post();
        // Only the cash documents and the series are refreshed, and just when open and browsing,
        // because refreshing a table in edit would first try to save its record. A change to
        // another file needs its own Refresh in the test.
        for (TTable *table : {static_cast<TTable *>(c->taPokladna), static_cast<TTable *>(l->taDoklRady)})
            if (table->Active() && table->State() == dsBrowse)
                table->Refresh();
    }

    // The window is shown by its class name and then fetched from its global accessor, which
    // returns null again once the window has been destroyed.
    TfmZkusPokladna *Pokladna() {
        ZobrazFormular("TfmZkusPokladna");
        return fmZkusPokladna();
    }
    TfmZkusIntDokl *IntDokl() {
        ZobrazFormular("TfmZkusIntDokl");
        return fmZkusIntDokl();
    }
    // A closed form is deleted by a deferred event, which waits for an event loop that does not
    // run in a test. Delivering it by hand destroys the window before this returns, so the
    // settings can be read back or the window reopened at once. The caller's pointer is dead
    // afterwards.
    static void Zavri(TfmAbs *form) {
        form->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static int Uzel(TfmCDoklad *f) { return f->AbsoluteIndex(f->twNavig()->currentItem()); }
    // Making the item current raises the tree's own change signal, so the window reacts as it does
    // to a user's click. A failed save can therefore put the selection back before this returns.
    static void Vyber(TfmCDoklad *f, int node) { f->twNavig()->setCurrentItem(f->NodeAt(node)); }

    // The stored values of a field of every row of a table of module C, in key order.
    QStringList Sloupec(const char *file, const char *field, const char *where = nullptr,
                        const char *is = nullptr) {
        // A cursor of its own sees the stored rows whatever series or document the window has
        // selected, and does not move the window's cursor. For example, column Castka where
        // DoklCislo is 0001 gives "1000" and "250,5". Without a condition the whole column is
        // returned.
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QString::fromUtf8(file));
        t.Open();
        QStringList values;
        for (t.First(); !t.Eof(); t.Next())
            if (!where || t.FieldByName(QString::fromUtf8(where))->AsString() == QString::fromUtf8(is))
                values << t.FieldByName(QString::fromUtf8(field))->AsString();
        return values;
    }
    // A template saved under the name and applied; its error's message, empty when it went.
    QString Pouzij(TfmCDoklad *f, const QString &name, const QString &text) {
        // Saving first makes the text travel through the template's file, as it does for a user.
        // Only ETemplateError becomes a returned text; a database or file error passes through to
        // the caller, which the tests of failed saves rely on.
        f->SaveTemplate(name, text);
        try {
            f->UseTemplate(name);
        } catch (const ETemplateError &e) {
            return e.Message();
        }
        return QString();
    }
    // The field belongs to the module's table, so its value is that of whichever row is current at
    // the moment of the call.
    TField *P(const char *field) { return c->taPokladna->FieldByName(QString::fromUtf8(field)); }
    // This moves the cursor the window shows, and that table follows the selected series. The
    // tests therefore select the series first and look for the document after it.
    bool Najdi(const char *doklad) {
        return c->taPokladna->Locate(QStringLiteral("Doklad"), QString::fromUtf8(doklad));
    }
};

TEST_F(DocumentWindowTest, TheTreeSelectsTheStoredSeriesAndBindsTheDocumentsAndItems) {
    const QString section = QStringLiteral("ZkusPokl");
    // With nodes 0 to 3, a stored 9 is cut to the last node, 3, and 0 keeps the root. Text that is
    // no number, a negative number and an empty value fall back to the first series, node 1.
    const struct {
        const char *stored;
        int node;
    } cases[] = {{"9", 3}, {"2", 2}, {"0", 0}, {"x", 1}, {"-5", 1}, {"", 1}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.stored);
        {
            // The inner block ends the ini object before the window opens, so the window reads the
            // file as just written and no second copy of it is held in memory.
            TExIniFile ini(FormsHost().UserIniFileName());
            ini.WriteString(section, QStringLiteral("SelectedRada"), QString::fromUtf8(k.stored));
            ini.UpdateFile();
        }
        TfmZkusPokladna *f = Pokladna();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(Uzel(f), k.node);
        EXPECT_EQ(c->taPokladna->MasterSource(), k.node > 0 ? f->NavigSource() : nullptr);
        Zavri(f);
    }

    TfmZkusPokladna *f = Pokladna();
    QStringList captions;
    // NodeAt returns null past the last node, which ends the loop. The captions thus also prove
    // that there are four nodes and no more.
    for (int i = 0; QTreeWidgetItem *node = f->NodeAt(i); ++i)
        captions << node->text(0);
    EXPECT_EQ(captions, (QStringList{"Vše", "P ... Hlavní pokladna", "P2 ... Druhá pokladna",
                                     "P3 ... Třetí pokladna"}));
    // From the root to a series the documents follow the series and the items the document;
    // back at the root both show everything.
    Vyber(f, 0);
    EXPECT_EQ(c->taPokladna->MasterSource(), nullptr);
    EXPECT_EQ(c->taPokladnaSD->MasterSource(), nullptr);
    Vyber(f, 1);
    EXPECT_EQ(c->taPokladna->MasterSource(), f->NavigSource());
    EXPECT_EQ(c->taPokladnaSD->MasterSource(), c->dsPokladna);
    EXPECT_EQ(f->NavigTable()->FieldByName(QStringLiteral("Rada"))->AsString(), QStringLiteral("P"));
    EXPECT_EQ(f->StatusPanel(2)->text(),
              QStringLiteral("Zůstatek ") + FormatFloat(QStringLiteral(",0.00"), 1250.5))
        << "the series' balance";
    Vyber(f, 0);
    EXPECT_EQ(c->taPokladna->MasterSource(), nullptr);
    EXPECT_EQ(c->taPokladnaSD->MasterSource(), nullptr);

    // The hubs with the window's flags: the documents all five events, the items all but the
    // delete; none after the window is gone.
    const auto slysi = [this](TfmCDoklad *w, TDataSource *source, int hook) {
        return c->Hub(source)->GetHookList(hook).IndexOf(w) >= 0;
    };
    EXPECT_TRUE(slysi(f, c->dsPokladna, nh::htAfterDelete));
    EXPECT_TRUE(slysi(f, c->dsPokladnaSD, nh::htAfterInsert));
    EXPECT_FALSE(slysi(f, c->dsPokladnaSD, nh::htAfterDelete));
    Zavri(f);
    // An entry left behind would make the hub notify a window that no longer exists, so closing
    // has to remove the window from both sources.
    EXPECT_FALSE(slysi(f, c->dsPokladna, nh::htDataChange));
    EXPECT_FALSE(slysi(f, c->dsPokladnaSD, nh::htDataChange));
    EXPECT_EQ(fmZkusPokladna(), nullptr);

    // A tree with only its root selects the root.
    Zmen(QStringLiteral("/LDATA/S"), "LDOKLADY.DB", QStringLiteral("Rada"), QStringLiteral("ID"),
         {{"Agenda", "X"}});
    {
        TExIniFile ini(FormsHost().UserIniFileName());
        // An index past the end is cut to the last node. Series ID has just been moved to another
        // agenda, which leaves the root as the last node, so 9 becomes 0.
        ini.WriteInteger(QStringLiteral("ZkusIntD"), QStringLiteral("SelectedRada"), 9);
    }
    TfmZkusIntDokl *i = IntDokl();
    EXPECT_EQ(i->twNavig()->topLevelItemCount(), 1);
    EXPECT_EQ(Uzel(i), 0);
}

TEST_F(DocumentWindowTest, SettingsKeepTheirOrderTheRememberedDateAndSurviveReopening) {
    TfmZkusPokladna *f = Pokladna();
    Vyber(f, 2);
    // The date typed last is remembered.
    c->taPokladna->Edit();
    // The window picks the date up when the field changes and not when the record is saved, so the
    // Cancel that follows does not take it back.
    P("KdyVystaveno")->SetAsDateTime(TDateTime::encodeDate(2024, 2, 7));
    c->taPokladna->Cancel();
    EXPECT_EQ(f->Datum().toDate(), QDate(2024, 2, 7));
    // This height is what the settings store as DefBoxHeight when the window closes, checked below
    // as 140.
    f->SetDesignSplit(140);
    Zavri(f);

    const QString section = QStringLiteral("ZkusPokl");
    {
        TExIniFile ini(FormsHost().UserIniFileName());
        const QStringList keys = ini.ReadSection(section);
        QList<qsizetype> order;
        // A missing key has the index -1. An ascending order whose first index is not negative
        // therefore proves both that the four keys are present and that they come in this
        // sequence.
        for (const char *key : {"Datum", "DefBoxHeight", "SelectedRada", "SplitbarPos"})
            order << keys.indexOf(QLatin1String(key));
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end()) && order.first() >= 0)
            << keys.join(u',').toStdString();
        EXPECT_EQ(ini.ReadString(section, QStringLiteral("SelectedRada"), QString()), QStringLiteral("2"));
        EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("DefBoxHeight"), 0), 140);
        // A width beyond the screen is cut to it; a negative one takes the panel's own.
        ini.WriteInteger(section, QStringLiteral("SplitbarPos"), 100000);
        // The -5 replaces the stored 140, so after reopening the height must be neither of the
        // two.
        ini.WriteString(section, QStringLiteral("DefBoxHeight"), QStringLiteral("-5"));
    }
    f = Pokladna();
    EXPECT_EQ(Uzel(f), 2);
    EXPECT_EQ(f->Datum().toDate(), QDate(2024, 2, 7));
    EXPECT_GE(f->DesignSplit(), 0);
    EXPECT_NE(f->DesignSplit(), 140);
    EXPECT_LE(f->NavigWidth(), QGuiApplication::primaryScreen()->availableGeometry().width());
    // A new document is issued on the remembered date.
    c->taPokladna->Append();
    // The default is asked for directly on the grid, which passes the request to the window. The
    // record is cancelled afterwards, so no document is stored.
    f->FDBGrid1()->DoDefaultDBValue(P("KdyVystaveno"));
    EXPECT_EQ(P("KdyVystaveno")->AsDateTime().toDate(), QDate(2024, 2, 7));
    c->taPokladna->Cancel();
}

TEST_F(DocumentWindowTest, DocumentTemplatesReadBackTheSameAndMakeHeaderAndItemsWithFreshKeys) {
    // Another machine's regional settings decide nothing.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TfmZkusPokladna *f = Pokladna();
    Vyber(f, 1);
    ASSERT_TRUE(Najdi("P0001"));
    // The default locale is American at this point, yet the text must carry 1250,5 with a decimal
    // comma and 05.03.2001 with the day first. A template written on one machine can then be read
    // on another.
    const QString text = f->GetRecordAsText();
    // The first line gives the number of items. Header fields follow without a prefix, and an
    // item's fields carry its number, so @2Castka is the amount of the second item.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.first(), QStringLiteral("Recs=2"));
    for (const char *line : {"DoklRada=P", "KdyVystaveno=05.03.2001", "CastkaVlastni=1250,5", "Uctovano=A",
                             "@1DoklRada=P", "@1Klic=1", "@1Castka=1000", "@2Text=Služba", "@2Castka=250,5"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line;
    EXPECT_FALSE(text.contains(QStringLiteral("@1CaCelkemV"))) << "only the items' stored fields";
    EXPECT_EQ(f->ProposeTemplateName(), QStringLiteral("Tržba"));

    // Applied twice: two documents of the selected series dated today, not posted, each with
    // the two items under keys of their own.
    const QStringList klice = Sloupec("CPOKLSD.DB", "Klic");
    // The series' next number is 0005, so this run makes P0005 and the second one P0006. The
    // numbers in the template itself are not used.
    EXPECT_EQ(Pouzij(f, QStringLiteral("Tržba"), text), QString());
    // The items, written through a cursor of their own, show in the window's list at once.
    EXPECT_EQ(c->taPokladnaSD->RecordCount(), 2);
    EXPECT_EQ(Pouzij(f, QStringLiteral("Tržba"), text), QString());
    for (const char *cislo : {"0005", "0006"}) {
        SCOPED_TRACE(cislo);
        ASSERT_TRUE(Najdi(QByteArray("P").append(cislo).constData()));
        EXPECT_EQ(P("KdyVystaveno")->AsDateTime().toDate(), QDate::currentDate());
        EXPECT_DOUBLE_EQ(P("CastkaVlastni")->AsFloat(), 1250.5);
        EXPECT_EQ(P("Uctovano")->AsString(), QStringLiteral("N")) << "the template's Uctovano=A is not taken";
        EXPECT_EQ(Sloupec("CPOKLSD.DB", "Castka", "DoklCislo", cislo), (QStringList{"1000", "250,5"}));
    }
    // The size is compared twice: before duplicates are removed it proves that four rows were
    // added, and after it that no two rows share a key.
    QStringList vsechny = Sloupec("CPOKLSD.DB", "Klic");
    EXPECT_EQ(vsechny.size(), klice.size() + 4);
    vsechny.removeDuplicates();
    EXPECT_EQ(vsechny.size(), klice.size() + 4) << "every key its own";

    // "Recs=0": the header alone; an unknown field is passed over.
    EXPECT_EQ(
        Pouzij(f, QStringLiteral("Hlavička"), QStringLiteral("Recs=0\r\nNeznamePole=1\r\nText=Jen hlavička")),
        QString());
    // The two documents above took 0005 and 0006, so the header-only template gets 0007.
    ASSERT_TRUE(Najdi("P0007"));
    EXPECT_EQ(P("Text")->AsString(), QStringLiteral("Jen hlavička"));
    EXPECT_TRUE(Sloupec("CPOKLSD.DB", "Klic", "DoklCislo", "0007").isEmpty());

    // With the root selected nothing is made.
    Vyber(f, 0);
    const QStringList doklady = Sloupec("CPOKL.DB", "Doklad");
    // The answer to a message box is queued before the call that shows it, since the call does not
    // return until the box is answered.
    m_boxes.push(IDOK);
    f->ApplyTemplateText(text);
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Nový výpis podle vzoru lze uložit pouze do konkrétní řady "
                             "dokladů. Vyberte řadu v obsahu (Alt+B)."));
    EXPECT_EQ(Sloupec("CPOKL.DB", "Doklad"), doklady);
    // The refusal must come before a new record is begun, or the table would be left in insert
    // with a half-made document.
    EXPECT_EQ(c->taPokladna->State(), dsBrowse);
}

TEST_F(DocumentWindowTest, ItemTemplatesJoinTheCurrentDocumentUnderAFreshKey) {
    TfmZkusPokladna *f = Pokladna();
    Vyber(f, 1);
    ASSERT_TRUE(Najdi("P0001"));
    // On the items page the template is the current item's, named after it, kept with "...".
    ASSERT_TRUE(f->TabSet1Change(1));
    EXPECT_TRUE(f->FDBGrid2()->isVisibleTo(f));
    // The page shown and the grid in focus tell the window that the current item is meant and not
    // the document.
    f->FDBGrid2()->setFocus();
    c->taPokladnaSD->First();
    const QString capture = f->GetRecordAsText();
    // An item template is told from a document one by this mark at its start, four literal
    // characters. A document template begins with Recs= instead, so the two kinds cannot be
    // confused when applied.
    EXPECT_TRUE(capture.startsWith(QStringLiteral("@#13"))) << capture.left(40).toStdString();
    EXPECT_TRUE(capture.contains(QStringLiteral("\r\nText=Zboží\r\n")));
    EXPECT_FALSE(capture.contains(QStringLiteral("Recs=")));
    EXPECT_EQ(f->ProposeTemplateName(), QStringLiteral("položka Zboží"));
    f->SaveTemplate(QStringLiteral("položka Zboží"), capture);
    EXPECT_EQ(f->Vzory(), QStringList{"... položka Zboží"});

    // Another document's designation and key in the template count for nothing, nor does its
    // first line.
    const QStringList pred = Sloupec("CPOKLSD.DB", "Klic");
    f->ApplyTemplateText(QStringLiteral("@#13Text=první řádek\r\nDoklRada=P2\r\nDoklCislo=0099\r\nKlic=1\r\n"
                                        "Text=Ze vzoru\r\nCastka=99"));
    EXPECT_EQ(c->taPokladnaSD->State(), dsBrowse);
    // Rows come in key order, so the new item stands last because its key is higher than those of
    // the first two. The check of po.last() below depends on the same order.
    const QStringList texty = Sloupec("CPOKLSD.DB", "Text", "DoklCislo", "0001");
    EXPECT_EQ(texty, (QStringList{"Zboží", "Služba", "Ze vzoru"}));
    const QStringList po = Sloupec("CPOKLSD.DB", "Klic");
    // An ASSERT is used because last() on an empty list would end the program and not just the
    // test.
    ASSERT_EQ(po.size(), pred.size() + 1);
    EXPECT_FALSE(pred.contains(po.last())) << "a fresh key";
    EXPECT_EQ(Sloupec("CPOKLSD.DB", "DoklRada", "Text", "Ze vzoru"), QStringList{"P"});
}

TEST_F(DocumentWindowTest, DamagedTemplatesMakeNothingAndAFailedItemLeavesNeitherHeaderNorItems) {
    TfmZkusPokladna *f = Pokladna();
    Vyber(f, 1);
    const QStringList doklady = Sloupec("CPOKL.DB", "Doklad");
    const QStringList polozky = Sloupec("CPOKLSD.DB", "Klic");
    // The damage ranges over a line without "=", a count that is no number, an item number above
    // the count, text in a number field and a day that does not exist. Several cases start with
    // good lines, so a template written line by line would already have begun a record.
    const struct {
        const char *text, *reason;
    } damaged[] = {
        {"Recs=1\r\nText=a\r\nbez rovnítka", "řádek \"bez rovnítka\" nemá tvar název=hodnota"},
        {"Recs=x\r\nText=a", "řádek \"Recs=x\" neudává počet položek"},
        {"Recs=2\r\n@1Text=a\r\n@3Castka=5", "řádek \"@3Castka=5\" nepatří k žádné z 2 položek vzoru"},
        {"Recs=1\r\n@1Castka=abc", "řádek \"@1Castka=abc\" nemá platnou hodnotu údaje Castka"},
        {"Recs=0\r\nKdyVystaveno=31.02.2001", "řádek \"KdyVystaveno=31.02.2001\" nemá platnou hodnotu údaje "
                                              "KdyVystaveno"},
    };
    for (const auto &d : damaged) {
        SCOPED_TRACE(d.text);
        // The same template name is saved anew for each case. The message names the template first
        // and then quotes the offending line whole, so a user can find it in the file.
        EXPECT_EQ(Pouzij(f, QStringLiteral("Poškozený"), QString::fromUtf8(d.text)),
                  QStringLiteral("Vzor Poškozený nelze použít: ") + QString::fromUtf8(d.reason));
        EXPECT_EQ(c->taPokladna->State(), dsBrowse);
    }
    EXPECT_EQ(Sloupec("CPOKL.DB", "Doklad"), doklady);
    EXPECT_EQ(Sloupec("CPOKLSD.DB", "Klic"), polozky);
    // A listed template whose file is gone: the file's error.
    QFile::remove(f->TemplateFileName(QStringLiteral("Poškozený")));
    // UseTemplate is called directly because the missing file is reported as EInOutError, not as a
    // damaged template.
    EXPECT_THROW(f->UseTemplate(QStringLiteral("Poškozený")), EInOutError);

    // The second item's key is taken already: the save of the items fails, and the header, its
    // first item and its number go back.
    auto *lsys = qobject_cast<TdmLsys *>(SystemApp().DataModules().dmLsys());
    // Drawing a key shows where the generator stands. If it gives 3, the template's items will get
    // 4 and 5, so a row stored under klic + 2 = 5 lets the first item through and stops the
    // second.
    const int klic = lsys->KeyGenNext(QStringLiteral("CPOKLSD.DB"));
    // The row belongs to P 0005 because that is the number the new document will get. The pointer
    // into the temporary key text is valid until the end of this statement, so the conversion has
    // to stay inside the call.
    RowsC(QStringLiteral("CPOKLSD.DB"), {"DoklRada", "DoklCislo", "Klic", "Text"},
          {{"P", "0005", QByteArray::number(klic + 2).constData(), "Obsazený klíč"}});
    const QString pristi = PristiCislo(QStringLiteral("P"));
    // Pouzij lets this error through. The checks after it prove that the header is gone, that the
    // blocking row alone remains under 0005 and that the series offers the same number again.
    EXPECT_THROW(Pouzij(f, QStringLiteral("Dvě položky"),
                        QStringLiteral("Recs=2\r\nText=Nový\r\nCastkaVlastni=3\r\n"
                                       "@1Text=první\r\n@2Text=druhá")),
                 EDatabaseError);
    EXPECT_EQ(Sloupec("CPOKL.DB", "Doklad"), doklady);
    EXPECT_EQ(Sloupec("CPOKLSD.DB", "Text", "DoklCislo", "0005"), QStringList{"Obsazený klíč"});
    EXPECT_EQ(PristiCislo(QStringLiteral("P")), pristi);
    EXPECT_EQ(c->taPokladna->State(), dsBrowse);
}

// A document from a template as a rule, no window: the template's header and items written, the
// dates the run's day, every item under a fresh key; a damaged template makes nothing.
TEST_F(DocumentWindowTest, ADocumentFromATemplateNeedsNoWindow) {
    TTable doklady;
    doklady.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
    doklady.SetTableName(QStringLiteral("CPOKL.DB"));
    doklady.Open();
    TDokladZeVzoruVstup vstup;
    vstup.Titulek = QStringLiteral("Pokladna");
    vstup.Doklady = &doklady;
    // The items go through the module's table while the headers use the separate cursor opened
    // above. Both must stay open until the document is made.
    vstup.Polozky = c->taPokladnaSD;
    vstup.Rada = QStringLiteral("P");
    vstup.VazbaPolozek = QStringLiteral("DoklRada;DoklCislo");
    // Fields named here are not taken from the template and those in Dnes get Datum instead, so
    // the template's 01.01.2001 gives way to 2 April 2024.
    vstup.NemeniHlavicky = {QStringLiteral("KdyVystaveno"), QStringLiteral("KdyUcPripad")};
    vstup.Dnes = {QStringLiteral("KdyVystaveno"), QStringLiteral("KdyUcPripad")};
    vstup.Datum = TDateTime::encodeDate(2024, 4, 2);
    const QStringList klice = Sloupec("CPOKLSD.DB", "Klic");
    const TProtokolVzoru p = TDokladZeVzoru(*c, vstup).Doklad(ReadTemplateLines(
        QStringLiteral("Recs=2\r\nDoklRada=P\r\nDoklCislo=0009\r\nDoklad=P0009\r\n"
                       "KdyVystaveno=01.01.2001\r\nText=Ze vzoru\r\n@1Klic=1\r\n@1Text=první\r\n"
                       "@2Text=druhá")));
    // The number comes from the template here, P0009, unlike in the window, where the series' next
    // number is used.
    EXPECT_EQ(p.Doklad, QStringLiteral("P0009"));
    EXPECT_EQ(p.Polozek, 2);
    EXPECT_EQ(Hodnota(QStringLiteral("/CDATA/S"), "CPOKL.DB", QStringLiteral("Doklad"),
                      QStringLiteral("P0009"), "KdyVystaveno")
                  .toDate(),
              QDate(2024, 4, 2));
    EXPECT_EQ(Sloupec("CPOKLSD.DB", "Text", "DoklCislo", "0009"), (QStringList{"první", "druhá"}));
    for (const QString &klic : Sloupec("CPOKLSD.DB", "Klic", "DoklCislo", "0009"))
        EXPECT_FALSE(klice.contains(klic)) << "a fresh key";
    const QStringList pred = Sloupec("CPOKL.DB", "Doklad");
    // Item 2 does not fit a count of 1, so the template is refused before a header is written.
    EXPECT_THROW(TDokladZeVzoru(*c, vstup).Doklad(ReadTemplateLines(QStringLiteral("Recs=1\r\n@2Text=x"))),
                 ETemplateError);
    EXPECT_EQ(Sloupec("CPOKL.DB", "Doklad"), pred);
    // No form may have been opened and no message shown, so the rule can run where nobody is there
    // to answer.
    EXPECT_TRUE(FormsHost().OpenForms().empty());
    EXPECT_EQ(m_boxes.texts(), QStringList());
}

TEST_F(DocumentWindowTest, TabIconsAndCommandsFollowThePostingState) {
    RowsC(QStringLiteral("CPOKL.DB"),
          {"DoklRada", "DoklCislo", "Doklad", "KdyUcPripad", "CastkaVlastni", "Uctovano"},
          {{"P", "0002", "P0002", "15.3.2024", "500", "R"}, {"P", "0003", "P0003", "15.3.2024", "500", "N"}});
    RadekDeniku("P", "0002", 0, 1, 500);
    TfmZkusPokladna *f = Pokladna();
    Vyber(f, 1);
    ASSERT_EQ(f->TabSet1()->count(), 3);
    EXPECT_EQ(f->TabSet1()->tabText(2), QStringLiteral("&Zaúčtování"));
    const int zalozka = f->ZalozkaZauctovani();
    EXPECT_EQ(zalozka, 2);
    // The posting tab shows 15 for a document marked A, 11 for R and 12 for N. The items tab shows
    // 6 for P0001, which has items, and 7 for the two without them. Opening the journal and
    // unposting are offered for A and R but not for N.
    const struct {
        const char *doklad;
        int ikona, polozky;
        bool otevrit;
    } cases[] = {{"P0001", 15, 6, true}, {"P0002", 11, 7, true}, {"P0003", 12, 7, false}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.doklad);
        ASSERT_TRUE(Najdi(k.doklad));
        EXPECT_EQ(f->TabImageIndex(zalozka), k.ikona);
        EXPECT_EQ(f->TabImageIndex(1), k.polozky);
        EXPECT_FALSE(f->TabSet1()->tabIcon(zalozka).isNull());
        // The menu's state is worked out when it is about to open, so this has to be repeated
        // after each move to another document.
        f->PopupPrepare();
        EXPECT_TRUE(f->miZauctovat()->isVisible());
        EXPECT_EQ(f->miOpenDenik()->isEnabled(), k.otevrit);
        EXPECT_EQ(f->miOductovat()->isEnabled(), k.otevrit);
        EXPECT_TRUE(f->miPrecislovani()->isEnabled());
    }
    EXPECT_EQ(f->miOpenDenik()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F7));

    // Not posted: the warning under the agenda's name; posted by hand: the journal opens.
    m_boxes.push(IDOK);
    // The loop above left the cursor on P0003, the document that is not posted.
    f->miOpenDenikClick();
    ASSERT_EQ(m_boxes.shown().size(), 1u);
    EXPECT_EQ(m_boxes.shown().back().caption, QStringLiteral("Pokladna"));
    EXPECT_EQ(m_boxes.shown().back().text,
              QStringLiteral("Nelze otevřít zaúčtování. Doklad nebyl dosud zaúčtován."));
    ASSERT_TRUE(Najdi("P0002"));
    f->miOpenDenikClick();
    int journals = 0;
    for (TfmAbs *form : FormsHost().OpenForms())
        journals += dynamic_cast<TfmDenikNahrada *>(form) != nullptr;
    EXPECT_EQ(journals, 1);
    // The journal's table must stand on the rows of the document it was opened from, not merely be
    // open.
    EXPECT_EQ(c->taDenik->FieldByName(QStringLiteral("Doklad"))->AsString(), QStringLiteral("P0002"));

    // A household posts nothing; an empty table offers no renumbering.
    typ = QStringLiteral("H");
    // The unit's type is read again when the menu is prepared, so the change takes effect in a
    // window that is already open.
    f->PopupPrepare();
    EXPECT_FALSE(f->miZauctovat()->isVisible());
    EXPECT_FALSE(f->miOductovat()->isVisible());
    typ = QStringLiteral("P");
    TfmZkusIntDokl *i = IntDokl();
    i->PopupPrepare();
    EXPECT_FALSE(i->miPrecislovani()->isEnabled());
    EXPECT_EQ(i->miPrecislovani()->toolTip(),
              QStringLiteral("Přečísluje doklady počínaje aktuálním záznamem v "
                             "pořadí okamžiku uskutečnění účetního případu"));
    EXPECT_EQ(i->TabSet1()->count(), 2);
    EXPECT_TRUE(i->TabSet1()->isVisibleTo(i));
}

TEST_F(DocumentWindowTest, PostingAndUnpostingGoThroughTheDataModule) {
    RowsC(QStringLiteral("CPOKL.DB"),
          {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "SmerPlatby", "Druh", "Text",
           "Castka", "CastkaVlastni", "UcetMD", "UcetD", "ZpusobUctovani", "Uctovano"},
          {{"P", "0004", "P0004", "15.3.2024", "15.3.2024", "P", "PRI", "Prodej", "700", "700", "221100",
            "604100", "N", "N"}});
    TfmZkusPokladna *f = Pokladna();
    Vyber(f, 1);
    ASSERT_TRUE(Najdi("P0004"));
    EXPECT_TRUE(JournalTest::Radky(QStringLiteral("0004")).empty());
    // The command works on the current document and saves its new mark, so the field, the tab's
    // icon and the posting page can be checked without a refresh.
    f->miZauctovatClick();
    // The one expected row has the accounts 221100 and 604100, the amount 700 and the text taken
    // from the header.
    EXPECT_EQ(JournalTest::Radky(QStringLiteral("0004")),
              (std::vector<Radek>{{0, "221100", "604100", 700, "Prodej"}}));
    EXPECT_EQ(P("Uctovano")->AsString(), QStringLiteral("A"));
    EXPECT_EQ(f->TabImageIndex(f->ZalozkaZauctovani()), 15);
    ASSERT_TRUE(f->Zauctovani());
    EXPECT_EQ(f->Zauctovani()->taZauctovani()->RecordCount(), 1) << "the posting page follows";
    f->miOductovatClick();
    EXPECT_TRUE(JournalTest::Radky(QStringLiteral("0004")).empty());
    // Unposting removes the journal row and returns the mark to N, whose icon is 12.
    EXPECT_EQ(f->TabImageIndex(f->ZalozkaZauctovani()), 12);
}

TEST_F(DocumentWindowTest, TheVatCalculatorFillsThePairOfTheRateOrSaysWhatCannotChange) {
    TFTable *sazby = g->taDph;
    if (!sazby->Active())
        sazby->Open();
    sazby->SetConfirmUsrPost(false);
    sazby->Append();
    sazby->FieldByName(QStringLiteral("DatumOd"))->SetAsDateTime(TDateTime::encodeDate(2013, 1, 1));
    sazby->FieldByName(QStringLiteral("SazbaDPHz"))->SetAsFloat(21);
    sazby->FieldByName(QStringLiteral("SazbaDPHs"))->SetAsFloat(15);
    sazby->Post();
    // The VAT date, 15 March 2024, falls after the rates' start of 1 January 2013, so 21 % applies
    // and a base of 1000 gives a tax of 210.
    Zmen(QStringLiteral("/CDATA/S"), "CPOKL.DB", QStringLiteral("Doklad"), QStringLiteral("P0001"),
         {{"ZaklDPHz", "1000"}, {"DatumDPH", "15.3.2024"}});
    TfmZkusPokladna *f = Pokladna();
    Vyber(f, 1);
    ASSERT_TRUE(Najdi("P0001"));
    // The handler answers dialogs in place of a user, since a modal window would wait for ever in
    // a test. It is shared by the program, so the previous one is kept and put back at the end.
    const DialogService::Handler previous = DialogService::setHandler([](QWidget &window) {
        auto *k = qobject_cast<TfmKalkulacka *>(&window);
        if (!k)
            return int(mrCancel);
        // The standard rate's line whose base is the amount.
        for (int line = 1; line <= k->LineCount(); ++line)
            if (!k->LineIsGroupA(line) && k->LineZaklad(line) == 1000 && k->LineDPH(line) == 210) {
                // Calculator lines are numbered from 1 and grid rows from 0, hence the line - 1.
                k->sgDPH()->setCurrentCell(line - 1, 0);
                return int(mrOk);
            }
        return int(mrCancel);
    });
    EXPECT_TRUE(f->CalcToField(P("ZaklDPHz")));
    // The calculator fills the fields but does not save them; the record stays in edit for the
    // user to post or cancel.
    EXPECT_EQ(c->taPokladna->State(), dsEdit);
    EXPECT_DOUBLE_EQ(P("ZaklDPHz")->AsFloat(), 1000);
    EXPECT_DOUBLE_EQ(P("DPHz")->AsFloat(), 210);
    c->taPokladna->Cancel();

    // One of the four cannot change: its label, nothing written, the record not in edit.
    P("DPHs")->SetReadOnly(true);
    m_boxes.push(IDOK);
    // The read-only field belongs to the other rate's pair, yet it still stops the calculation,
    // because the four fields are checked together before the record is touched.
    EXPECT_FALSE(f->CalcToField(P("ZaklDPHz")));
    P("DPHs")->SetReadOnly(false);
    ASSERT_FALSE(m_boxes.texts().isEmpty());
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Údaj %1 nelze změnit").arg(P("DPHs")->DisplayLabel()));
    EXPECT_EQ(c->taPokladna->State(), dsBrowse);
    // The 210 from the first part was cancelled, so an empty or zero tax proves that this refused
    // run wrote nothing.
    EXPECT_TRUE(P("DPHz")->IsNull() || P("DPHz")->AsFloat() == 0);
    DialogService::setHandler(previous);
}

TEST_F(DocumentWindowTest, AnEditThatCannotBeSavedKeepsThePageAndTheSeries) {
    TfmZkusPokladna *f = Pokladna();
    Vyber(f, 1);
    ASSERT_TRUE(Najdi("P0001"));
    // The handler belongs to the module's table and outlives the window, so it is kept here and
    // put back before the record is cancelled.
    const TDataSetNotifyEvent save = c->taPokladna->BeforePost;
    c->taPokladna->BeforePost = [](TDataSet *) {
        throw EDatabaseError(QStringLiteral("Doklad nelze uložit."));
    };
    c->taPokladna->Edit();
    P("Text")->SetAsString(QStringLiteral("Rozpracováno"));
    m_boxes.push(IDOK);
    // The tab has already changed when the window learns of it. The window then tries to save,
    // shows the error and sets the index back, so both the tab and the page must read 0 again.
    f->TabSet1()->setCurrentIndex(1);
    EXPECT_EQ(f->TabSet1()->currentIndex(), 0);
    EXPECT_EQ(f->Stranka(), 0);
    EXPECT_TRUE(f->FDBGrid1()->isVisibleTo(f));
    m_boxes.push(IDOK);
    Vyber(f, 2);
    // The tree is back on series P and the typed text is still pending, so the user can correct
    // the document and try again.
    EXPECT_EQ(Uzel(f), 1);
    EXPECT_EQ(c->taPokladna->State(), dsEdit);
    // The tab's save says what failed; the series' refresh before it meets the failing save too.
    EXPECT_EQ(m_boxes.texts(),
              (QStringList{"Nastala chyba: \nDoklad nelze uložit.", "Doklad nelze uložit."}));
    c->taPokladna->BeforePost = save;
    c->taPokladna->Cancel();

    // Saved, the page changes: the posting page alone.
    EXPECT_TRUE(f->TabSet1Change(2));
    EXPECT_FALSE(f->FDBGrid1()->isVisibleTo(f));
    EXPECT_TRUE(f->paZauctovani()->isVisibleTo(f));
    EXPECT_EQ(f->GridToFocus(), f->Zauctovani()->FDBGridZauctovani());
}

TEST_F(DocumentWindowTest, EnterFollowsTheWindowsTable) {
    TfmZkusPokladna *f = Pokladna();
    Vyber(f, 1);
    ASSERT_TRUE(Najdi("P0001"));
    // The edit's Enter handler is called directly with itself as the target, and it may replace
    // that target. Getting the edit's own name back therefore means that the window's table has no
    // special move for it.
    const auto enter = [f](const char *edit) {
        auto *e = f->findChild<TFDBEdit *>(QLatin1String(edit));
        QWidget *next = e;
        e->OnKeyEnterPress(e, next);
        return next ? next->objectName() : QString();
    };
    // P0001's kind PRI is filled, its VAT date empty.
    EXPECT_EQ(enter("fedDruh"), QStringLiteral("fedText"));
    EXPECT_EQ(enter("fedDatumDPH"), QStringLiteral("fedCastkaVlastni"));
    c->taPokladna->Edit();
    P("Druh")->Clear();
    P("DatumDPH")->SetAsDateTime(TDateTime::encodeDate(2024, 3, 15));
    // With the kind cleared and the VAT date filled, both conditions are reversed, so neither
    // field jumps and each returns its own name.
    EXPECT_EQ(enter("fedDruh"), QStringLiteral("fedDruh"));
    EXPECT_EQ(enter("fedDatumDPH"), QStringLiteral("fedDatumDPH"));

    // A partner of the address book skips to the VAT date, on Enter and after a value was taken
    // from a lookup; an unknown one moves nowhere special.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LADRESY.DB"), {"Firma", "Nazev"},
         {{"ALFA", "Alfa s.r.o."}});
    // The address was written through another cursor, so the window's lookup of ALFA would miss it
    // without this.
    l->taAdresy->Refresh();
    auto *firma = f->findChild<TFDBEdit *>(QStringLiteral("fedFirma"));
    const struct { const char *firma, *cil; } cases[] = {{"ALFA", "fedDatumDPH"}, {"BETA", "fedFirma"}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.firma);
        P("Firma")->SetAsString(QString::fromUtf8(k.firma));
        EXPECT_EQ(enter("fedFirma"), QString::fromUtf8(k.cil));
        // LookupAccept works from the field in focus, so the partner's edit must have it first.
        // ALFA then moves on to the VAT date, while the unknown BETA leaves the focus where it
        // was.
        firma->setFocus();
        f->LookupAccept();
        EXPECT_EQ(f->focusWidget()->objectName(), QString::fromUtf8(k.cil));
    }
    c->taPokladna->Cancel();
}

} // namespace
