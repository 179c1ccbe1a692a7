// Master and detail tables, data sources and data links, disabled controls.

#include "DbTestSupport.h"

#include "platform/db/TDataLink.h"
#include "platform/db/TDataSource.h"

#include <QtCore/QDir>

#include <functional>

using namespace dbtest;

namespace {

class MasterDetailTest : public DbTest {
protected:
    void SetUp() override {
        create("HLAV.DB", {{"Rada", ftString, 5}, {"Cislo", ftInteger}, {"Text", ftString, 20}},
               "Rada;Cislo");
        create("POL.DB",
               {{"Rada", ftString, 5},
                {"Cislo", ftInteger},
                {"Klic", ftInteger},
                {"Castka", ftFloat},
                {"Text", ftString, 20}},
               "Rada;Cislo;Klic");
        master = table("HLAV.DB");
        master->Open();
        fill(*master, {{"PO", 1, "první"}, {"PO", 2, "druhý"}, {"PO", 3, "bez položek"}});
        detail = table("POL.DB");
        detail->Open();
        fill(*detail, {{"PO", 1, 1, 10.0, "a"},
                       {"PO", 1, 2, 20.0, "b"},
                       {"PO", 1, 3, 30.0, "c"},
                       {"PO", 2, 1, 5.0, "d"},
                       {"PO", 2, 2, 500.0, "e"}});
        detail->Close();
        source.SetDataSet(master);
        detail->SetMasterSource(&source);
        detail->SetMasterFields("Rada;Cislo");
        detail->SetIndexFieldNames("Rada;Cislo");
        master->First();
        detail->Open();
    }
    QString texts() { return column(*detail, "Text").join(u','); }

    TTable *master = nullptr;
    TTable *detail = nullptr;
    TDataSource source;
};

TEST_F(MasterDetailTest, DetailFollowsTheMasterWithFilterAndLocate) {
    EXPECT_EQ(texts(), "a,b,c");
    master->Next();
    EXPECT_EQ(texts(), "d,e");
    master->Next();
    EXPECT_TRUE(detail->IsEmpty());

    // A new detail record takes the master's key.
    master->First();
    detail->Append();
    EXPECT_EQ(detail->FieldByName("Rada")->AsString(), "PO");
    EXPECT_EQ(detail->FieldByName("Cislo")->AsInteger(), 1);
    detail->FieldByName("Klic")->SetAsInteger(4);
    detail->FieldByName("Text")->SetAsString("f");
    detail->FieldByName("Castka")->SetAsFloat(40.0);
    detail->Post();
    EXPECT_EQ(texts(), "a,b,c,f");

    // A filter and Locate work within the master's record.
    detail->SetFilter("Castka>=20");
    detail->SetFiltered(true);
    EXPECT_EQ(texts(), "b,c,f");
    EXPECT_FALSE(detail->Locate("Text", "e")); // belongs to another master record
    EXPECT_FALSE(detail->Locate("Text", "a")); // filtered out
    EXPECT_TRUE(detail->Locate("Text", "c"));
    EXPECT_TRUE(detail->Locate("Rada;Cislo;Klic", QVariantList{"PO", 1, 4})); // through the index
    EXPECT_EQ(detail->FieldByName("Text")->AsString(), "f");
    master->Next();
    EXPECT_EQ(texts(), "e");

    // Switched off: all records, the current one kept; switched back on: the master's again.
    detail->SetMasterSource(nullptr);
    EXPECT_EQ(detail->FieldByName("Text")->AsString(), "e");
    EXPECT_EQ(texts(), "b,c,f,e");
    detail->SetFiltered(false);
    EXPECT_EQ(detail->RecordCount(), 6);
    detail->SetMasterSource(&source);
    EXPECT_EQ(texts(), "d,e");

    // An edit of the master's key field moves the detail along.
    master->Edit();
    master->FieldByName("Cislo")->SetAsInteger(1);
    EXPECT_EQ(texts(), "a,b,c,f");
    master->Cancel();
    EXPECT_EQ(texts(), "d,e");

    // A pending detail edit is saved before the master moves.
    detail->First();
    detail->Edit();
    detail->FieldByName("Text")->SetAsString("D");
    master->First();
    master->Next();
    EXPECT_EQ(texts(), "D,e");
    // The master closed: the detail shows everything.
    master->Close();
    EXPECT_EQ(detail->RecordCount(), 6);
}

namespace {
// A detail whose write also writes its master (a document's item and the header's totals).
class TDetailWritingItsMaster : public TTable {
public:
    TTable *master = nullptr;
    int writes = 0;

protected:
    void InternalPost(TRecordBuffer &record, bool inserting) override {
        ++writes;
        TTable::InternalPost(record, inserting);
        master->Edit();
        master->FieldByName("Text")->SetAsString(QStringLiteral("součet %1").arg(writes));
        master->Post();
    }
};
} // namespace

TEST_F(MasterDetailTest, ARecordInItsOwnWriteIsNotPostedAgainByItsMastersWrite) {
    TDetailWritingItsMaster d;
    d.master = master;
    d.SetDatabaseName(folder());
    d.SetTableName("POL.DB");
    d.SetMasterSource(&source);
    d.SetMasterFields("Rada;Cislo");
    d.SetIndexFieldNames("Rada;Cislo");
    d.Open();
    for (const bool insert : {false, true}) {
        SCOPED_TRACE(insert ? "insert" : "edit");
        d.writes = 0;
        if (insert) {
            d.Append();
            d.FieldByName("Klic")->SetAsInteger(9);
        } else {
            d.Edit();
        }
        d.FieldByName("Castka")->SetAsFloat(77.0);
        d.Post();
        EXPECT_EQ(d.writes, 1);
        EXPECT_EQ(d.State(), dsBrowse);
        EXPECT_EQ(master->FieldByName("Text")->AsString(), QStringLiteral("součet 1"));
        EXPECT_EQ(d.FieldByName("Castka")->AsFloat(), 77.0);
    }
}

TEST_F(MasterDetailTest, TheDetailKeepsItsRecordWhileTheMastersKeyStays) {
    // The master's edit, save and cancel, also behind disabled controls (whose enabling tells the
    // detail that the master changed), leave the detail where it was; only a new key moves it.
    const struct {
        const char *what;
        std::function<void()> krok;
    } cases[] = {
        {"edit", [this] { master->Edit(); }},
        {"a field other than the key", [this] { master->FieldByName("Text")->SetAsString("změněn"); }},
        {"save", [this] { master->Post(); }},
        {"edit and cancel",
         [this] {
             master->Edit();
             master->Cancel();
         }},
        {"edit behind disabled controls",
         [this] {
             master->DisableControls();
             master->Edit();
             master->EnableControls();
         }},
        {"save behind disabled controls",
         [this] {
             master->DisableControls();
             master->Post();
             master->EnableControls();
         }},
    };
    for (const char *text : {"c", "b", "a"}) {
        ASSERT_TRUE(detail->Locate("Text", text));
        for (const auto &k : cases) {
            SCOPED_TRACE(std::string(text) + ": " + k.what);
            k.krok();
            EXPECT_EQ(detail->FieldByName("Text")->AsString(), QString::fromUtf8(text));
        }
    }
    ASSERT_TRUE(detail->Locate("Text", "c"));
    master->Edit();
    master->FieldByName("Cislo")->SetAsInteger(2);
    EXPECT_EQ(detail->FieldByName("Text")->AsString(), "d") << "a new key: the first record of its range";
    master->Cancel();
    EXPECT_EQ(detail->FieldByName("Text")->AsString(), "a");
}

TEST_F(MasterDetailTest, DisabledMasterControlsStopTheDetail) {
    master->DisableControls();
    master->DisableControls();
    EXPECT_EQ(master->DisableCount(), 2);
    EXPECT_TRUE(master->ControlsDisabled());
    master->Next();
    EXPECT_EQ(texts(), "a,b,c"); // not following
    master->EnableControls();
    EXPECT_EQ(texts(), "a,b,c");
    master->EnableControls();
    EXPECT_FALSE(master->ControlsDisabled());
    EXPECT_EQ(texts(), "d,e");
    master->EnableControls(); // more enables than disables do nothing
    EXPECT_EQ(master->DisableCount(), 0);
    // A circular link is refused.
    TDataSource detailSource;
    detailSource.SetDataSet(detail);
    EXPECT_THROW(master->SetMasterSource(&detailSource), EDatabaseError);
}

TEST_F(MasterDetailTest, DetailOpensWhileTheMasterIsClosedOrReopenedBehindDisabledControls) {
    // Closing everything with the controls disabled: the link hears nothing of the master's
    // fields going away and coming back.
    master->DisableControls();
    master->Close();
    detail->Close();
    detail->Open(); // the master is closed: no range
    EXPECT_EQ(detail->RecordCount(), 5);
    detail->Close();
    master->Open();
    master->Next();
    detail->Open();
    EXPECT_EQ(texts(), "d,e");
    master->EnableControls();
    master->First();
    EXPECT_EQ(texts(), "a,b,c");
}

// What a control or grid sees through a data link.
class RecordingLink : public TDataLink {
public:
    QStringList log;

protected:
    void ActiveChanged() override { log << QStringLiteral("active %1").arg(Active()); }
    void EditingChanged() override { log << QStringLiteral("editing %1").arg(Editing()); }
    void DataSetChanged() override { log << "changed"; }
    void DataSetScrolled(int) override { log << "scrolled"; }
    void RecordChanged(TField *f) override {
        log << QStringLiteral("record %1").arg(f ? f->FieldName() : "-");
    }
    void UpdateData() override {
        log << "update";
        DataSet()->FieldByName("Text")->SetAsString("z ovladače");
    }
    void FocusControl(TField *f) override { log << QStringLiteral("focus %1").arg(f->FieldName()); }
};

TEST_F(MasterDetailTest, DataSourcesAndLinksFollowTheDataSet) {
    TDataSource ds;
    QStringList events;
    ds.OnStateChange = [&](TDataSource *s) { events << QStringLiteral("state %1").arg(int(s->State())); };
    ds.OnDataChange = [&](TDataSource *, TField *f) {
        events << QStringLiteral("data %1").arg(f ? f->FieldName() : "-");
    };
    ds.OnUpdateData = [&](TDataSource *) { events << "updatedata"; };
    RecordingLink link;
    link.SetDataSource(&ds);
    ds.SetDataSet(master);
    EXPECT_EQ(link.log.join(u'|'), "active 1");
    EXPECT_EQ(events.join(u'|'), "state 1");
    link.log.clear();
    events.clear();

    master->Next();
    master->Edit();
    master->FieldByName("Text")->SetAsString("x");
    master->FieldByName("Text")->FocusControl();
    master->Post();
    EXPECT_EQ(link.log.join(u'|'),
              "scrolled|editing 1|record -|record Text|focus Text|update|editing 0|changed");
    // The links are told first, then the data source's own event.
    EXPECT_EQ(events.join(u'|'), "data -|state 2|data -|data Text|data Text|updatedata|state 1|data -");
    EXPECT_EQ(master->FieldByName("Text")->AsString(), "z ovladače");

    // AutoEdit: a control's edit puts the dataset into edit state, unless switched off.
    EXPECT_TRUE(link.Edit());
    master->Cancel();
    ds.SetAutoEdit(false);
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(master->State(), dsBrowse);

    // A disabled data source reports Inactive and passes nothing on.
    link.log.clear();
    ds.SetEnabled(false);
    EXPECT_EQ(ds.State(), dsInactive);
    master->Next();
    EXPECT_EQ(link.log.join(u'|'), "active 0");
    ds.SetEnabled(true);
    link.log.clear();
    master->Close();
    EXPECT_EQ(link.log.join(u'|'), "active 0");
    EXPECT_FALSE(link.Active());
}

// Windows close their detail windows from a data source's handler: a data source that such a
// handler deletes, or moves to another dataset, hears nothing more from the first dataset.
TEST_F(MasterDetailTest, AHandlerMayDeleteOrMoveAwayAnotherDataSource) {
    TTable *other = table("HLAV.DB");
    other->Open();
    for (bool deletes : {true, false}) {
        SCOPED_TRACE(deletes ? "deletes" : "moves away");
        TDataSource first;
        auto second = std::make_unique<TDataSource>();
        int heard = 0;
        second->OnDataChange = [&](TDataSource *, TField *) { ++heard; };
        first.SetDataSet(master);
        second->SetDataSet(master);
        first.OnDataChange = [&](TDataSource *, TField *) {
            if (deletes)
                second.reset();
            else if (second)
                second->SetDataSet(other);
        };
        master->Next();
        EXPECT_EQ(heard, 0);
        EXPECT_EQ(second ? second->DataSet() : nullptr, deletes ? nullptr : other);
    }
    // The same while a dataset closes on its way out.
    auto doomed = std::make_unique<TTable>();
    doomed->SetDatabaseName(folder());
    doomed->SetTableName("HLAV.DB");
    doomed->Open();
    TDataSource first;
    auto second = std::make_unique<TDataSource>();
    first.SetDataSet(doomed.get());
    second->SetDataSet(doomed.get());
    first.OnStateChange = [&](TDataSource *) { second.reset(); };
    doomed.reset();
    EXPECT_FALSE(second);
    EXPECT_EQ(first.DataSet(), nullptr);
}

// The master table or its data source destroyed while the detail edits a record, also in a folder
// that another station renamed meanwhile: the master's going saves nothing and asks nothing (no
// BeforePost, no word to the detail's controls), nothing leaves the destructor, and the edit stays
// to be saved by its owner, then without the gone master's range.
TEST_F(MasterDetailTest, AMasterGoneWhileItsDetailEditsSavesNothingAndThrowsNothing) {
    const QString aside = folder() + QStringLiteral("-jinde");
    TDataSource ovladace;
    ovladace.SetDataSet(detail);
    int zpravy = 0;
    ovladace.OnDataChange = [&](TDataSource *, TField *) { ++zpravy; };
    EventRecorder udalosti(*detail);
    const auto pryc = [&](const char *text, bool slozkaPryc, const std::function<void()> &destroy) {
        SCOPED_TRACE(text);
        detail->Edit();
        detail->FieldByName("Text")->SetAsString(text);
        if (slozkaPryc) {
            ASSERT_TRUE(QDir().rename(folder(), aside));
        }
        udalosti.take();
        zpravy = 0;
        EXPECT_NO_THROW(destroy());
        EXPECT_EQ(udalosti.take(), QString());
        EXPECT_EQ(zpravy, 0);
        if (slozkaPryc) {
            ASSERT_TRUE(QDir().rename(aside, folder()));
        }
        EXPECT_EQ(detail->State(), dsEdit);
        TTable *ulozene = table("POL.DB");
        ulozene->Open();
        EXPECT_FALSE(column(*ulozene, "Text").contains(QString::fromUtf8(text)));
        ulozene->Close();
        detail->Post();
        EXPECT_EQ(column(*detail, "Text").size(), 5);
        EXPECT_TRUE(column(*detail, "Text").contains(QString::fromUtf8(text)));
    };
    const struct {
        const char *text;
        bool slozkaPryc, zdroj;
    } cases[] = {{"zdroj", false, true}, {"zdroj pryc", true, true}, {"tabulka pryc", true, false}};
    for (const auto &c : cases) {
        detail->Close();
        auto zdroj = std::make_unique<TDataSource>();
        if (!master) {
            master = table("HLAV.DB");
            master->Open();
            source.SetDataSet(master);
        }
        zdroj->SetDataSet(master);
        detail->SetMasterSource(c.zdroj ? zdroj.get() : &source);
        master->First();
        detail->Open();
        pryc(c.text, c.slozkaPryc, [&] {
            if (c.zdroj) {
                zdroj.reset();
                return;
            }
            for (auto &t : m_tables)
                if (t.get() == master)
                    t.reset();
            master = nullptr;
        });
    }
}

} // namespace
