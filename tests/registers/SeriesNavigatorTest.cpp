// The series navigator of an agenda window over the unit's series, and the completion of texts
// from the texts register.

#include "DmLFixture.h"

#include "forms/FormsHost.h"
#include "lib/DBControls.h"
#include "lib/StoreEvents.h"
#include "platform/db/TDataSource.h"
#include "registers/RegistersSetup.h"
#include "registers/SeriesNavigator.h"
#include "system/GenUtils.h"

#include <QtWidgets/QMdiArea>
#include <QtWidgets/QTreeWidget>

namespace {

// A cash-like agenda window: documents keyed by series and number, its series tree for "P".
class TfmTestPokladna : public TfmAbsDbNvg {
public:
    // Only stores its arguments. FormCreate is where the documents' source is attached and the
    // series table in the given folder is opened.
    TfmTestPokladna(TDataSource *doklady, QString rady) : m_doklady(doklady), m_rady(std::move(rady)) {
        setObjectName(QStringLiteral("fmTestPokladna"));
    }
    // The result decides whether the tree may leave its current node. When ZmenaRadyVNavigatoru
    // cannot save the pending document, the node that was current stays current.
    bool twNavigChanging(QTreeWidgetItem *node) override {
        return ZmenaRadyVNavigatoru(*this, node, nullptr, QString());
    }
    // As an agenda's: the tree is built again when the series register changed.
    void RefreshNavigator(TDataSet *table) override {
        // A dataset that is not a TTable casts to null and is skipped. Table names are compared
        // without regard to case, so a change in another register leaves the tree alone.
        auto *changed = dynamic_cast<TTable *>(table);
        if (changed && changed->TableName().compare(NavigTable()->TableName(), Qt::CaseInsensitive) == 0)
            NaplnNavigatorRadAgendy(*this, QStringLiteral("P"));
    }

protected:
    // The order matters: the series table gets its folder and name before it is opened, and it is
    // open before the tree is filled from it. The base FormCreate runs last, with the tree already
    // built.
    void FormCreate() override {
        AddDataSource(m_doklady);
        NavigTable()->SetDatabaseName(m_rady);
        NavigTable()->SetTableName(QStringLiteral("LDOKLADY.DB"));
        NavigTable()->Open();
        NaplnNavigatorRadAgendy(*this, QStringLiteral("P"));
        TfmAbsDbNvg::FormCreate();
    }

private:
    TDataSource *m_doklady;
    QString m_rady;
};

class SeriesNavigatorTest : public DmLTest {
protected:
    void SetUp() override {
        DmLTest::SetUp();
        // No row is written for the series P itself, yet the tests expect a node "P ... " with an
        // empty name. The lower-case agenda "p" of p3 checks that the agenda is matched without
        // regard to case.
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"), {"Rada", "Agenda", "Nazev"},
             {{"P2", "P", "Druhá pokladna"}, {"p3", "p", "Třetí"}});
        const QString s = unit + QStringLiteral("/LDATA/S");
        TTable t;
        t.SetDatabaseName(s);
        t.SetTableName(QStringLiteral("DOKL.DB"));
        t.FieldDefs()->Add(QStringLiteral("Rada"), ftString, 5);
        t.FieldDefs()->Add(QStringLiteral("Doklad"), ftString, 10);
        t.FieldDefs()->Add(QStringLiteral("Text"), ftString, 60);
        // Rada leads the key, so the documents of one series lie together and can be limited to
        // the series chosen in the tree.
        t.IndexDefs()->Add(QString(), QStringLiteral("Rada;Doklad"), ixPrimary);
        t.CreateTable();
        // Two documents in P and one in P2 give the counts the tests rely on: 3 with no series
        // bound, 1 under P2.
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("DOKL.DB"), {"Rada", "Doklad", "Text"},
             {{"P", "P0001", "a"}, {"P", "P0002", "b"}, {"P2", "P20001", "c"}});
        doklady = new TFTable(&owner);
        doklady->SetDatabaseName(s);
        doklady->SetTableName(QStringLiteral("DOKL.DB"));
        doklady->SetConfirmUsrPost(false);
        ds = new TDataSource(&owner);
        ds->setObjectName(QStringLiteral("dsDoklady"));
        ds->SetDataSet(doklady);
        // The widgets come after the fixture's application object.
        area = std::make_unique<QMdiArea>();
        area->resize(800, 600);
        area->show();
        // The workspace must be set before a test calls Open, which creates the window.
        FormsHost().SetWorkspace(area.get());
    }
    // The save test ends in dsEdit with a BeforePost that throws. The edit is cancelled first so
    // that closing the window finds nothing left to post.
    void TearDown() override {
        if (doklady->Active() && doklady->State() != dsBrowse)
            doklady->Cancel();
        // Null in a test that opened no window, or when the window is already gone.
        if (form)
            form->CloseForm();
        // No event loop runs here, so objects waiting for deleteLater are deleted by hand, while
        // the workspace and the tables still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FormsHost().SetWorkspace(nullptr);
        DmLTest::TearDown();
    }
    TfmTestPokladna *Open() {
        form = CreateForm<TfmTestPokladna>(ds, unit + QStringLiteral("/LDATA/S"));
        return static_cast<TfmTestPokladna *>(form.data());
    }
    // Reads nodes by index until NodeAt gives null, so a position in the list is also the index to
    // pass to NodeAt.
    QStringList Captions() const {
        QStringList list;
        for (int i = 0; QTreeWidgetItem *node = static_cast<TfmAbsDbNvg *>(form.data())->NodeAt(i); ++i)
            list << node->text(0);
        return list;
    }
    // Counts by walking the dataset, so a bound series limits the result. It leaves the cursor at
    // the end; a test that needs a certain record must move to it again.
    int Count() {
        int n = 0;
        for (doklady->First(); !doklady->Eof(); doklady->Next())
            ++n;
        return n;
    }

    // Declared first and so destroyed last, after the area and the form pointer.
    QObject owner;
    TFTable *doklady = nullptr;
    TDataSource *ds = nullptr;
    std::unique_ptr<QMdiArea> area;
    QPointer<TfmAbs> form;
};

} // namespace

TEST_F(SeriesNavigatorTest, SeriesBindTheDocumentsAndARebuildKeepsTheSeries) {
    TfmTestPokladna *f = Open();
    QTreeWidget *tree = f->twNavig();
    EXPECT_EQ(Captions(), (QStringList{"Vše", "P ... ", "P2 ... Druhá pokladna", "p3 ... Třetí"}));
    EXPECT_EQ(tree->currentItem(), f->NodeAt(0));
    EXPECT_EQ(doklady->MasterSource(), nullptr) << "Vše shows every series";
    EXPECT_EQ(Count(), 3);

    tree->setCurrentItem(f->NodeAt(2));
    EXPECT_EQ(RadaUzlu(tree->currentItem()), "P2");
    EXPECT_EQ(doklady->MasterSource(), f->NavigSource());
    // Puts the series table itself on P2, so the count that follows sees only P20001.
    f->NavigTable()->Locate(QStringLiteral("Rada"), QStringLiteral("P2"));
    EXPECT_EQ(Count(), 1);

    // A rebuild keeps the series; a series gone leads to the root, which releases the documents.
    NaplnNavigatorRadAgendy(*f, QStringLiteral("P"));
    EXPECT_EQ(RadaUzlu(tree->currentItem()), "P2");
    EXPECT_EQ(doklady->MasterSource(), f->NavigSource());
    TTable rady;
    rady.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
    rady.SetTableName(QStringLiteral("LDOKLADY.DB"));
    rady.Open();
    // Delete removes the current record, so the test stops here if P2 is not found rather than
    // delete another series.
    ASSERT_TRUE(rady.Locate(QStringLiteral("Rada"), QStringLiteral("P2")));
    rady.Delete();
    rady.Close();
    NaplnNavigatorRadAgendy(*f, QStringLiteral("P"));
    EXPECT_EQ(Captions(), (QStringList{"Vše", "P ... ", "p3 ... Třetí"}));
    EXPECT_EQ(tree->currentItem(), f->NodeAt(0));
    EXPECT_EQ(doklady->MasterSource(), nullptr);
    EXPECT_EQ(Count(), 3);
}

TEST_F(SeriesNavigatorTest, PendingDocumentIsSavedBeforeTheNodeChangesAndAFailedSaveKeepsIt) {
    TfmTestPokladna *f = Open();
    QTreeWidget *tree = f->twNavig();
    // The first node's series must have a row in the series table once the window is open,
    // although SetUp writes none.
    ASSERT_TRUE(f->NavigTable()->Locate(QStringLiteral("Rada"), QStringLiteral("P")));
    doklady->First();
    doklady->Edit();
    doklady->FieldByName(QStringLiteral("Text"))->SetAsString(QStringLiteral("uloženo"));
    // Moving to another node with an edit pending must post it first: the table is back in
    // dsBrowse and the new text can be found.
    tree->setCurrentItem(f->NodeAt(1));
    EXPECT_EQ(tree->currentItem(), f->NodeAt(1));
    EXPECT_EQ(doklady->State(), dsBrowse);
    EXPECT_TRUE(RecExists(doklady, QStringLiteral("Text"), QStringLiteral("uloženo")));

    // EAbort from BeforePost refuses the post. The tree must then stay on node 1, with the edit
    // still open and the documents still bound to the series.
    doklady->BeforePost = [](TDataSet *) { throw EAbort(); };
    doklady->Edit();
    doklady->FieldByName(QStringLiteral("Text"))->SetAsString(QStringLiteral("odmítnuto"));
    tree->setCurrentItem(f->NodeAt(0));
    EXPECT_EQ(tree->currentItem(), f->NodeAt(1)) << "the refused save keeps the series";
    EXPECT_EQ(doklady->State(), dsEdit);
    EXPECT_EQ(doklady->MasterSource(), f->NavigSource());
}

TEST_F(SeriesNavigatorTest, TypedTextIsCompletedFromTheRegisterAndNewTextsAreAdded) {
    for (qint32 right : {12, 13, 14, 15, 16, 17})
        SystemApp().BoUser().SetRight(kFirmaSpolecne, 7170, true, right);
    SetFirma("DoplnovatText", true);
    SetFirma("PridavatTextyDoSez", true);
    l->taTexty->Append();
    l->taTexty->FieldByName(QStringLiteral("Text"))->SetAsString(QStringLiteral("Nákup materiálu"));
    l->taTexty->Post();
    // Taken after the test's own text is added, so the later checks hold whatever the register
    // contained before.
    const int texts = l->taTexty->RecordCount();

    doklady->Open();
    TFDBEdit edit;
    edit.SetDataSource(ds);
    edit.setDataField(QStringLiteral("Text"));
    // Completion hangs on textChanged, so it runs for typing, backspace and setText alike, and
    // again if DoplnText changes the text itself.
    QObject::connect(&edit, &QLineEdit::textChanged, [&edit] { DoplnText(&edit); });
    doklady->Append();
    edit.show();
    edit.setFocus();
    edit.setText(QString());
    edit.SetLastTextLen(0);

    // Typing: each character goes in where the cursor is, over the selection.
    const auto type = [&edit](const QString &text) {
        // insert replaces the selection, so a completed tail still selected is overwritten by the
        // next character, as in real typing.
        for (QChar c : text)
            edit.insert(QString(c));
    };
    type(QStringLiteral("nák"));
    // The three typed letters stay as typed, with a small "n" although the register has "Nákup".
    // The remaining 12 characters are added and selected.
    EXPECT_EQ(edit.text(), "nákup materiálu");
    EXPECT_EQ(edit.selectedText(), "up materiálu");
    edit.backspace(); // the selection goes; nothing is completed
    EXPECT_EQ(edit.text(), "nák");
    edit.backspace();
    EXPECT_EQ(edit.text(), "ná");
    type(QStringLiteral("k"));
    EXPECT_EQ(edit.text(), "nákup materiálu");
    EXPECT_EQ(edit.selectedText(), "up materiálu");

    // Enter adds nothing for a text stored in other letter case, and adds a new one.
    edit.setText(QStringLiteral("NÁKUP MATERIÁLU"));
    PridejTextDoSeznamu(&edit);
    EXPECT_EQ(l->taTexty->RecordCount(), texts);
    edit.setText(QStringLiteral("Oprava střechy"));
    PridejTextDoSeznamu(&edit);
    EXPECT_EQ(l->taTexty->RecordCount(), texts + 1);
    EXPECT_TRUE(RecExists(l->taTexty, QStringLiteral("Text"), QStringLiteral("Oprava střechy")));

    // Switched off, typing completes nothing.
    SetFirma("DoplnovatText", false);
    // The register now holds "Oprava střechy", so "op" does have a text that begins with it and
    // the check is a real one.
    edit.setText(QString());
    type(QStringLiteral("op"));
    EXPECT_EQ(edit.text(), "op");
}

// Module L's rules tell the windows through the provider the registers' windows register: a
// series saved or deleted there reaches the open series trees.
TEST_F(SeriesNavigatorTest, ASeriesSavedOrDeletedInModuleLReachesTheOpenSeriesTrees) {
    // The window only has to be open; the test reads its tree through Captions.
    Open();
    RegisterRegisters();
    const QString caption = QStringLiteral("P4 ... Čtvrtá pokladna");
    {
        TStoreEvents store(l->taDoklRady);
        // Validation is detached while the fields are filled and attached again before Post, which
        // stands outside the block.
        store.DetachFields(se::OnValidate);
        l->taDoklRady->Append();
        Rada("Rada")->SetAsString(QStringLiteral("P4"));
        Rada("Nazev")->SetAsString(QStringLiteral("Čtvrtá pokladna"));
        Rada("Agenda")->SetAsString(QStringLiteral("P"));
        store.AttachFields();
    }
    l->taDoklRady->Post();
    // The test never rebuilds the tree itself, so the caption can appear only if the post made the
    // open window refill it.
    EXPECT_TRUE(Captions().contains(caption)) << Captions().join(u'|').toStdString();
    ASSERT_TRUE(l->taDoklRady->Locate(QStringLiteral("Rada"), QStringLiteral("P4")));
    l->taDoklRady->Delete();
    EXPECT_FALSE(Captions().contains(caption));
}
