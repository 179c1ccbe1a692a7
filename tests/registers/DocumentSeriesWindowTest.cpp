// The document series window: the fields by the unit's kind of book-keeping, the editability
// of the document type by the agenda, and the series trees of the open agenda windows rebuilt
// when the series change.

#include "LWindowFixture.h"

#include "forms/FormAbsDbNvg.h"
#include "lib/DBControls.h"
#include "lib/FTable.h"
#include "registers/FormLDoklRady.h"

#include <QtWidgets/QApplication>

// An agenda window that records the tables its series tree was rebuilt for.
class TfmRadyNavigStandIn : public TfmAbsDbNvg {
    Q_OBJECT
public:
    // The source is only borrowed, so it must outlive the window.
    explicit TfmRadyNavigStandIn(TDataSource *source) : m_source(source) {}
    // Recording replaces the base's rebuild. Each call adds one entry in call order, so `back()`
    // is the table of the latest one.
    void RefreshNavigator(TDataSet *table) override { refreshed.push_back(table); }
    std::vector<TDataSet *> refreshed;

protected:
    void FormCreate() override {
        // The source is added first, so it is already in place when the base's FormCreate runs.
        AddDataSource(m_source);
        TfmAbsDbNvg::FormCreate();
    }

private:
    TDataSource *m_source;
};

namespace {

class DocumentSeriesWindowTest : public LWindowTest {
protected:
    void SetUp() override {
        LWindowTest::SetUp();
        UserWithRights({7110, 1100});
    }
    TfmLDoklRady *Open() {
        auto *form = CreateForm<TfmLDoklRady>();
        form->show();
        return form;
    }
    // isHidden() reads the widget's own hidden flag, so the answer doesn't depend on whether its
    // parents are on screen.
    static bool Shown(TfmLDoklRady *form, const char *name) { return !form->Edit(name)->isHidden(); }
};

TEST_F(DocumentSeriesWindowTest, TheFieldsFollowTheKindOfBookKeeping) {
    struct {
        const char *typ;
        bool ucet, typDokladu;
    } const cases[] = {{"H", false, false}, {"J", false, true}, {"C", false, true}, {"P", true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typ);
        // The kind is set before the window is made, and each pass opens a new one. For "J" the
        // account field is hidden while both document type fields show; "P" shows all three.
        typ = QLatin1String(c.typ);
        TfmLDoklRady *form = Open();
        EXPECT_EQ(Shown(form, "fedUcet"), c.ucet);
        EXPECT_EQ(Shown(form, "fedTypDokladu"), c.typDokladu);
        EXPECT_EQ(Shown(form, "fedCaNazevTypuDokladu"), c.typDokladu);
        form->CloseForm();
        // The closed window goes by a deferred delete and no event loop runs here, so the queue is
        // flushed by hand before the next pass opens another.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(DocumentSeriesWindowTest, TheTypeIsEditableOnlyForAgendasWithTypedDocuments) {
    TfmLDoklRady *form = Open();
    TFDBEdit *typDokladu = form->Edit("fedTypDokladu");
    // Moving to another series is enough to switch the field; no edit is begun for these two
    // checks.
    ASSERT_TRUE(l->taDoklRady->Locate(QStringLiteral("Rada"), QStringLiteral("P")));
    EXPECT_TRUE(typDokladu->IsReadOnly()) << "agenda P";
    ASSERT_TRUE(l->taDoklRady->Locate(QStringLiteral("Rada"), QStringLiteral("FAV")));
    EXPECT_FALSE(typDokladu->IsReadOnly()) << "agenda VF";
    EXPECT_EQ(typDokladu->palette().color(QPalette::Base),
              QApplication::palette(typDokladu).color(QPalette::Base))
        << "the read-only colour goes with the read-only state";

    ASSERT_TRUE(l->taDoklRady->Locate(QStringLiteral("Rada"), QStringLiteral("P")));
    // Here the agenda changes inside an edit, from P to PF to ID, and the field must follow each
    // assignment before anything is posted. Cancel then drops both values.
    l->taDoklRady->Edit();
    Rada("Agenda")->SetAsString(QStringLiteral("PF"));
    EXPECT_FALSE(typDokladu->IsReadOnly()) << "editable at once after PF";
    Rada("Agenda")->SetAsString(QStringLiteral("ID"));
    EXPECT_TRUE(typDokladu->IsReadOnly());
    l->taDoklRady->Cancel();

    // The window finds the other windows of the module by their class names.
    bool known = false;
    // The name is given in lower case though the class is TfmLDoklRady. Whether the class is known
    // comes back through the last argument, apart from the window found.
    EXPECT_EQ(form->FindAgendaForm(QStringLiteral("tfmldoklrady"), false, nullptr, &known), form);
    EXPECT_TRUE(known);

    // An empty agenda counts as one with typed documents.
    for (const char *agenda : {"", "PF", "VF", "SO", "O"})
        EXPECT_TRUE(TfmLDoklRady::AgendaMaTypDokladu(QLatin1String(agenda))) << agenda;
    for (const char *agenda : {"P", "B", "ID", "PZ", "UO"})
        EXPECT_FALSE(TfmLDoklRady::AgendaMaTypDokladu(QLatin1String(agenda))) << agenda;
}

TEST_F(DocumentSeriesWindowTest, BackToBrowsingOrADeleteRebuildsTheOpenNavigators) {
    auto *agenda = CreateForm<TfmRadyNavigStandIn>(l->dsMeny);
    Open();

    l->taDoklRady->Insert();
    EXPECT_TRUE(agenda->refreshed.empty()) << "nothing while a series is edited";
    l->taDoklRady->Cancel();
    ASSERT_FALSE(agenda->refreshed.empty()) << "a cancelled edit";
    EXPECT_EQ(agenda->refreshed.back(), l->taDoklRady);

    // The record of the cancel is dropped, so that the entry checked below can only come from the
    // delete.
    agenda->refreshed.clear();
    ASSERT_TRUE(l->taDoklRady->Locate(QStringLiteral("Rada"), QStringLiteral("ID")));
    l->taDoklRady->Delete();
    EXPECT_FALSE(agenda->refreshed.empty()) << "a delete";
}

} // namespace

#include "DocumentSeriesWindowTest.moc"
