/*
 * Checks the hub that takes over the events of a data source and its dataset and passes them on to
 * subscribed windows, then to the handler that was there before. Windows and former handlers write
 * into one shared journal, so its order shows who heard an event and when. A hub has a fixed life:
 * former handlers are set first, the hub is built on the source, windows join lists chosen by
 * flags, leave them again, and only then may Destroy() put the old events back. The last test
 * covers the list class by itself, with its remembered search position.
 */
#include "system/NotifyEvents.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "tests/platform/db/DbTestSupport.h"

#include <memory>

namespace {

// A window that writes every event it hears into a shared journal as "name:Event".
class Window : public TNotifySubscriber {
public:
    // The journal is held by reference and shared between windows, so it must outlive them; the
    // fixture owns it.
    Window(QString name, QStringList &journal) : m_name(std::move(name)), m_journal(journal) {}
    QString SubscriberName() const override { return m_name; }
    void DataChange(TDataSource *, TField *) override { m_journal << m_name + QStringLiteral(":DataChange"); }
    void StateChange(TDataSource *) override { m_journal << m_name + QStringLiteral(":StateChange"); }
    void AfterScroll(TDataSet *) override { m_journal << m_name + QStringLiteral(":AfterScroll"); }
    void AfterInsert(TDataSet *) override { m_journal << m_name + QStringLiteral(":AfterInsert"); }
    void AfterDelete(TDataSet *) override { m_journal << m_name + QStringLiteral(":AfterDelete"); }

private:
    QString m_name;
    QStringList &m_journal;
};

class NotifyEventsTest : public dbtest::DbTest {
protected:
    void SetUp() override {
        create(QStringLiteral("OBCE.DB"), {{"Kod", ftInteger}, {"Nazev", ftString, 20}},
               QStringLiteral("Kod"));
        m_table = table(QStringLiteral("OBCE.DB"));
        m_table->Open();
        fill(*m_table,
             {{1, QStringLiteral("Brno")}, {2, QStringLiteral("Praha")}, {3, QStringLiteral("Ostrava")}});
        // The source is attached only after the records are in.
        m_source.SetDataSet(m_table);
    }
    // The journal entries of one kind of event, in order.
    QStringList Heard(const QString &event) const {
        QStringList out;
        for (const QString &e : m_journal)
            if (e.endsWith(u':' + event))
                out << e;
        return out;
    }
    // Returns the assertion's text so that it can be compared like any other value; a call that
    // raises nothing gives a text that matches no expected message.
    static QString AssertionText(const std::function<void()> &f) {
        try {
            f();
        } catch (const EAssertionFailed &e) {
            return e.Message();
        }
        return QStringLiteral("(no assertion)");
    }

    TTable *m_table = nullptr;
    TDataSource m_source;
    QStringList m_journal;
};

TEST_F(NotifyEventsTest, ForwardsToSubscribersInOrderThenToTheFormerHandler) {
    // These handlers must be in place before the hub is built, because its constructor takes the
    // events over and keeps what it finds there.
    m_table->AfterScroll = [this](TDataSet *) { m_journal << QStringLiteral("former:AfterScroll"); };
    m_table->AfterInsert = [this](TDataSet *) { m_journal << QStringLiteral("former:AfterInsert"); };
    m_table->AfterDelete = [this](TDataSet *) { m_journal << QStringLiteral("former:AfterDelete"); };
    m_source.OnStateChange = [this](TDataSource *) { m_journal << QStringLiteral("former:StateChange"); };
    TNotifyEvents hub(&m_source);
    Window a(QStringLiteral("fmA"), m_journal), b(QStringLiteral("fmB"), m_journal);
    hub.AddHooks(&a, nh::FirstFour);
    hub.AddHooks(&b, nh::FirstFour);

    m_table->First();
    m_table->Next();
    // Only the first round is compared, as two moves bring more than one scroll.
    EXPECT_EQ(Heard(QStringLiteral("AfterScroll")).mid(0, 3),
              (QStringList{QStringLiteral("fmA:AfterScroll"), QStringLiteral("fmB:AfterScroll"),
                           QStringLiteral("former:AfterScroll")}));
    // No former handler appears here: a source that already has an OnDataChange is refused by the
    // hub.
    EXPECT_EQ(Heard(QStringLiteral("DataChange")).mid(0, 2),
              (QStringList{QStringLiteral("fmA:DataChange"), QStringLiteral("fmB:DataChange")}));

    m_journal.clear();
    m_table->Append();
    EXPECT_EQ(Heard(QStringLiteral("StateChange")),
              (QStringList{QStringLiteral("fmA:StateChange"), QStringLiteral("fmB:StateChange"),
                           QStringLiteral("former:StateChange")}));
    EXPECT_EQ(Heard(QStringLiteral("AfterInsert")),
              (QStringList{QStringLiteral("fmA:AfterInsert"), QStringLiteral("fmB:AfterInsert"),
                           QStringLiteral("former:AfterInsert")}));
    m_table->Cancel();

    // Flags 15 leave AfterDelete out: only the former handler hears of it.
    m_journal.clear();
    m_table->Delete();
    EXPECT_EQ(Heard(QStringLiteral("AfterDelete")), QStringList{QStringLiteral("former:AfterDelete")});

    // Windows have to leave with the flags they joined with, since Destroy() refuses while a list
    // still has an entry.
    hub.RemoveHooks(&a, nh::FirstFour);
    hub.RemoveHooks(&b, nh::FirstFour);
    hub.Destroy();
}

TEST_F(NotifyEventsTest, FlagsSelectTheLists) {
    TNotifyEvents hub(&m_source);
    Window a(QStringLiteral("fmA"), m_journal), b(QStringLiteral("fmB"), m_journal);
    hub.AddHooks(&a, nh::All);
    hub.AddHooks(&b, nh::FirstThree);
    // Rows are the lists 0 to 4, columns the windows a and b. FirstThree puts b on lists 0 to 2
    // and leaves it off 3 and 4, so the deletion below is heard by fmA alone.
    const int expected[5][2] = {{1, 1}, {1, 1}, {1, 1}, {1, 0}, {1, 0}};
    for (int type = 0; type < 5; ++type) {
        EXPECT_EQ(hub.GetHookList(type).IndexOf(&a) >= 0, expected[type][0] == 1) << type;
        EXPECT_EQ(hub.GetHookList(type).IndexOf(&b) >= 0, expected[type][1] == 1) << type;
    }
    m_table->Delete();
    EXPECT_EQ(Heard(QStringLiteral("AfterDelete")), QStringList{QStringLiteral("fmA:AfterDelete")});
    // The valid types end at 4, so 5 is the first value to be refused.
    EXPECT_EQ(AssertionText([&] { hub.GetHookList(5); }),
              QStringLiteral("Neznama hodnota AHookType (QGNotify)"));
    hub.RemoveHooks(&a, nh::All);
    hub.RemoveHooks(&b, nh::FirstThree);
    hub.Destroy();
}

TEST_F(NotifyEventsTest, DisabledControlsSilenceWindowsButNotTheFormerHandler) {
    m_table->AfterScroll = [this](TDataSet *) { m_journal << QStringLiteral("former:AfterScroll"); };
    TNotifyEvents hub(&m_source);
    Window a(QStringLiteral("fmA"), m_journal);
    hub.AddHooks(&a, nh::All);
    m_table->DisableControls();
    m_table->First();
    m_table->Next();
    m_table->Delete();
    // First, Next and Delete each bring one scroll to the former handler. Window fmA is on all the
    // lists and still hears nothing, not even the deletion.
    EXPECT_EQ(m_journal,
              (QStringList{QStringLiteral("former:AfterScroll"), QStringLiteral("former:AfterScroll"),
                           QStringLiteral("former:AfterScroll")}));
    m_table->EnableControls();
    hub.RemoveHooks(&a, nh::All);
    hub.Destroy();
}

TEST_F(NotifyEventsTest, ContractViolationsNameTheWindow) {
    TNotifyEvents hub(&m_source);
    Window a(QStringLiteral("fmObce"), m_journal);
    hub.AddHooks(&a, nh::FirstFour);
    // FirstFour has already put the window on this list. The refused second entry must leave the
    // count at 1.
    EXPECT_EQ(AssertionText([&] { hub.AddHook(&a, nh::htStateChange); }),
              QStringLiteral("AddHook: duplicitni Hook pro fmObce (QGNotify)"));
    EXPECT_EQ(hub.GetHookList(nh::htStateChange).Count(), 1);
    // FirstFour leaves AfterDelete out, so there is no entry to remove.
    EXPECT_EQ(AssertionText([&] { hub.RemoveHook(&a, nh::htAfterDelete); }),
              QStringLiteral("RemoveHooks: Hook pro fmObce nenalezen (QGNotify)"));
    // A hub with subscribers refuses to go; the first non-empty list is named.
    EXPECT_EQ(AssertionText([&] { hub.Destroy(); }), QStringLiteral("FliDataChange.Count<>0 (QGNotify)"));
    // A refused Destroy() leaves the hub working. Once the first two lists are empty, the next
    // attempt names AfterScroll, and emptying the rest lets the hub go.
    hub.RemoveHooks(&a, nh::DataChange | nh::StateChange);
    EXPECT_EQ(AssertionText([&] { hub.Destroy(); }), QStringLiteral("FliAfterScroll.Count<>0 (QGNotify)"));
    hub.RemoveHooks(&a, nh::AfterScroll | nh::AfterInsert);
    hub.Destroy();

    // A data source that has a change handler of its own cannot get a hub.
    TDataSource other;
    other.SetDataSet(m_table);
    other.OnDataChange = [](TDataSource *, TField *) {};
    EXPECT_EQ(AssertionText([&] { TNotifyEvents second(&other); }),
              QStringLiteral("FDataSource.OnDataChange<>nil (QGNotify)"));
}

TEST_F(NotifyEventsTest, LeavingAListWhileItIsForwardedIsRefused) {
    // The window tries to leave from inside its own event. It catches the assertion there, so the
    // forwarding can finish and the test can read the text afterwards.
    class Leaver : public TNotifySubscriber {
    public:
        TNotifyEvents *hub = nullptr;
        QString error;
        QString SubscriberName() const override { return QStringLiteral("fmLeaver"); }
        void AfterScroll(TDataSet *) override {
            try {
                hub->RemoveHook(this, nh::htAfterScroll);
            } catch (const EAssertionFailed &e) {
                error = e.Message();
            }
        }
    } leaver;
    TNotifyEvents hub(&m_source);
    leaver.hub = &hub;
    hub.AddHook(&leaver, nh::htAfterScroll);
    m_table->Next();
    EXPECT_TRUE(leaver.error.startsWith(QStringLiteral("RemoveHook behem"))) << leaver.error.toStdString();
    // The refused removal has kept the entry, so the same call succeeds once the forwarding is
    // over.
    EXPECT_EQ(hub.GetHookList(nh::htAfterScroll).Count(), 1);
    hub.RemoveHook(&leaver, nh::htAfterScroll);
    hub.Destroy();
}

TEST_F(NotifyEventsTest, DestructionRestoresTheFormerEvents) {
    int scrolls = 0, inserts = 0, states = 0;
    m_table->AfterScroll = [&](TDataSet *) { ++scrolls; };
    m_table->AfterInsert = [&](TDataSet *) { ++inserts; };
    m_source.OnStateChange = [&](TDataSource *) { ++states; };
    {
        TNotifyEvents hub(&m_source);
        Window a(QStringLiteral("fmA"), m_journal);
        hub.AddHooks(&a, nh::All);
        hub.RemoveHooks(&a, nh::All);
        // Destroyed without Destroy(): the destructor restores as well.
    }
    // These two events had no handler before the hub, so restoring them means that they are empty
    // again.
    EXPECT_FALSE(m_source.OnDataChange);
    EXPECT_FALSE(m_table->AfterDelete);
    m_table->Next();
    EXPECT_EQ(scrolls, 1);
    m_table->Append();
    EXPECT_EQ(inserts, 1);
    // Only Append changes the state here; the move before it does not.
    EXPECT_EQ(states, 1);
    m_table->Cancel();
    EXPECT_TRUE(m_journal.isEmpty());
}

TEST_F(NotifyEventsTest, WithoutADataSetOnlyTheDataSourceEventsAreTakenOver) {
    TDataSource bare;
    TNotifyEvents hub(&bare);
    // Both events of the source are taken over at once, even with no dataset behind it.
    EXPECT_TRUE(bool(bare.OnDataChange));
    EXPECT_TRUE(bool(bare.OnStateChange));
    EXPECT_FALSE(m_table->AfterScroll);
    // Forwarding a data-source event without a dataset is a contract violation.
    EXPECT_EQ(AssertionText([&] { bare.OnStateChange(&bare); }),
              QStringLiteral("FDataSource.DataSet je nil v NotifyEvents (QGNotify)"));
    // A hub that nobody joined can be destroyed straight away.
    hub.Destroy();
    EXPECT_FALSE(bare.OnDataChange);
    EXPECT_FALSE(bare.OnStateChange);
}

TEST(FormListTest, IndexOfRemembersTheLastHit) {
    struct W : TNotifySubscriber {
        QString SubscriberName() const override { return {}; }
    } a, b, c;
    TFormList list;
    // -1 means that there is no remembered position, as before the first search.
    EXPECT_EQ(list.LastIndex(), -1);
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    EXPECT_EQ(list.IndexOf(&b), 1);
    EXPECT_EQ(list.LastIndex(), 1);
    EXPECT_EQ(list.IndexOf(&b), 1);
    EXPECT_EQ(list.IndexOf(&c), 2);
    // Removing a moves c from 2 to 1, so the remembered 2 would be stale. The list forgets it, and
    // the next search finds c at 1.
    list.Delete(0);
    EXPECT_EQ(list.LastIndex(), -1);
    EXPECT_EQ(list.IndexOf(&c), 1);
    // This takes c out and leaves only b. A search that finds nothing also leaves the remembered
    // position at -1.
    list.Delete(1);
    EXPECT_EQ(list.IndexOf(&c), -1);
    EXPECT_EQ(list.LastIndex(), -1);
}

} // namespace
