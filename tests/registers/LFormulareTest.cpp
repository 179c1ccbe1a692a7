// The openers of the module-L windows, their finder by class name, their restore at start-up
// and the opener of a document in its agenda, with the real windows and stand-ins under the real
// class names of the others.

#include "DmLFixture.h"

#include "forms/FormAbsDbNvg.h"
#include "forms/FormsHost.h"
#include "lib/IniFiles.h"
#include "platform/db/TDataSource.h"
#include "registers/FormLDruhy.h"
#include "registers/FormLAdresy.h"
#include "registers/FormLRegistr.h"
#include "registers/LFormulare.h"
#include "registers/RegistersProviders.h"

#include <QtWidgets/QMdiArea>
#include <QtWidgets/QTreeWidget>

// The cash window: its documents and a series tree whose root is all series.
class TfmCPokladna : public TfmAbsDbNvg {
    Q_OBJECT
public:
    // The source belongs to the test, so the window must be gone before it is.
    explicit TfmCPokladna(TDataSource *doklady) : m_doklady(doklady) {}

protected:
    void FormCreate() override {
        AddDataSource(m_doklady);
        QTreeWidgetItem *root = AddNavigNode(nullptr, QStringLiteral("Vše"));
        AddNavigNode(root, QStringLiteral("P ... Pokladna"));
        // The child P is made current on purpose: node 0 is the root with all series and node 1
        // its child. A later switch to node 0 can thus be told from the starting state.
        twNavig()->setCurrentItem(NodeAt(1));
        TfmAbsDbNvg::FormCreate();
    }

private:
    TDataSource *m_doklady;
};

namespace {

class LFormulareTest : public DmLTest {
protected:
    void SetUp() override {
        DmLTest::SetUp();
        // The widgets come after the fixture's application object.
        area = std::make_unique<QMdiArea>();
        area->resize(800, 600);
        area->show();
        TFormsHost &host = FormsHost();
        // The host gets a bare pointer while the fixture keeps the ownership, so TearDown must
        // take it back before the area is destroyed.
        host.SetWorkspace(area.get());
        RegisterLAdresyForm(host);
        RegisterLRegistrForms(host);
        // This window is registered by its class name with a function that makes it on demand;
        // nothing is opened yet.
        host.RegisterAgendaForm(QStringLiteral("TfmLDruhy"), [] { return CreateForm<TfmLDruhy>(); });
    }
    void TearDown() override {
        for (TfmAbs *form : FormsHost().OpenForms())
            form->CloseForm();
        // The deletes queued by CloseForm are carried out now, while the workspace and the
        // module's data still exist; only then are those taken away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FormsHost().SetWorkspace(nullptr);
        DmLTest::TearDown();
    }
    static int Open(const char *className) {
        int n = 0;
        // The class name comes from the meta-object and must match exactly, case included, so a
        // derived window with its own Q_OBJECT is not counted as its base.
        for (TfmAbs *form : FormsHost().OpenForms())
            if (QLatin1String(form->metaObject()->className()) == QLatin1String(className))
                ++n;
        return n;
    }
    std::unique_ptr<QMdiArea> area;
};

} // namespace

TEST_F(LFormulareTest, OpenersMakeOneWindowAndTheFinderKnowsTheClassInAnyCase) {
    // Both flags start with the opposite of the expected answer, so the finder has to write them
    // itself.
    bool already = true;
    bool known = false;
    // With the third argument false the finder only looks: the class is known, but no window is
    // made and null is returned.
    EXPECT_EQ(NajdiLFormular(QStringLiteral("tfmladresy"), already, false, known), nullptr);
    EXPECT_TRUE(known);
    EXPECT_FALSE(already);
    EXPECT_EQ(Open("TfmLAdresy"), 0);

    // An opener returns whether its window was already there: false for the first call, which
    // makes it, and true for the second, which reuses it.
    EXPECT_FALSE(ZobrazLAdresy());
    EXPECT_TRUE(ZobrazLAdresy());
    EXPECT_EQ(Open("TfmLAdresy"), 1);
    TfmAbs *found = NajdiLFormular(QStringLiteral("TFMLADRESY"), already, false, known);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->metaObject()->className(), "TfmLAdresy");

    // With open the opener runs: the texts window is made, then found open.
    EXPECT_NE(NajdiLFormular(QStringLiteral("TfmLTexty"), already, true, known), nullptr);
    EXPECT_FALSE(already);
    EXPECT_NE(NajdiLFormular(QStringLiteral("TfmLTexty"), already, true, known), nullptr);
    EXPECT_TRUE(already);
    EXPECT_EQ(Open("TfmLTexty"), 1);

    // Classes of other modules go on to the global registers' finder.
    EXPECT_EQ(NajdiLFormular(QStringLiteral("tfmgobce"), already, false, known), nullptr);
    EXPECT_TRUE(known);
    EXPECT_EQ(NajdiLFormular(QStringLiteral("TfmCPokladna"), already, false, known), nullptr);
    EXPECT_FALSE(known);
}

TEST_F(LFormulareTest, StartUpRestoresTheListedRegistersOfAnOpenUnit) {
    const QString file = unit + QStringLiteral("/user.ini");
    {
        // The settings are written through an object of their own and saved with UpdateFile before
        // it goes; the one made below then reads them from the file.
        TExIniFile ini(file);
        for (const char *className : {"TfmLAdresy", "TfmLTexty"})
            ini.WriteBool(QStringLiteral("StartUp"), QLatin1String(className), true);
        ini.WriteBool(QStringLiteral("StartUp"), QStringLiteral("TfmLDruhy"), false);
        ini.UpdateFile();
    }
    TExIniFile ini(file);
    // The same settings are used twice and only the unit's state differs, so the first call proves
    // that without an open unit nothing is restored.
    unitOpen = false;
    ObnovLFormulare(ini);
    EXPECT_TRUE(FormsHost().OpenForms().empty());
    unitOpen = true;
    // Of the three entries, TfmLAdresy is set and opens, TfmLTexty is set but stays closed, and
    // TfmLDruhy is set to false and stays closed.
    ObnovLFormulare(ini);
    EXPECT_EQ(Open("TfmLAdresy"), 1);
    EXPECT_EQ(Open("TfmLTexty"), 0) << "the texts register is not restored";
    EXPECT_EQ(Open("TfmLDruhy"), 0);
}

TEST_F(LFormulareTest, DocumentOpensInItsAgendaWithAllSeries) {
    TTable t;
    t.SetDatabaseName(unit);
    t.SetTableName(QStringLiteral("CPOKL.DB"));
    t.FieldDefs()->Add(QStringLiteral("Doklad"), ftString, 12);
    t.IndexDefs()->Add(QString(), QStringLiteral("Doklad"), ixPrimary);
    t.CreateTable();
    t.Open();
    for (const char *doklad : {"P0001", "P0002"}) {
        t.Append();
        t.FieldByName(QStringLiteral("Doklad"))->SetAsString(QLatin1String(doklad));
        t.Post();
    }
    t.Close();
    // This second table object is handed over closed. The test never opens it, so the reads below
    // depend on its being opened on the way to the document.
    TTable doklady;
    doklady.SetDatabaseName(unit);
    doklady.SetTableName(QStringLiteral("CPOKL.DB"));
    TDataSource source;
    source.SetDataSet(&doklady);

    struct Agendy : TNullAgendy {
        TDataSource *source = nullptr;
        int shown = 0;
        bool Dostupny() const override { return true; }
        bool ShowCPokladna() override {
            ++shown;
            // A window is made only when none is open, so asking for a second document reuses the
            // first window. The call is counted either way.
            if (FormsHost().OpenForms().empty())
                CreateForm<TfmCPokladna>(source);
            return true;
        }
    };
    auto agendy = std::make_unique<Agendy>();
    agendy->source = &source;
    // The registry takes over the ownership, so this pointer is valid only until the provider is
    // replaced at the end.
    Agendy *fake = agendy.get();
    RegistersProviders().Agendy.Register(std::move(agendy));

    // Agenda PZ is refused before the provider is asked for the cash window: the count stays 0 and
    // no window appears.
    EXPECT_FALSE(OtevriDokladVAgende(QStringLiteral("PZ"), QStringLiteral("P0002"), QString()));
    EXPECT_EQ(fake->shown, 0);
    EXPECT_TRUE(FormsHost().OpenForms().empty());

    EXPECT_TRUE(OtevriDokladVAgende(QStringLiteral("P"), QStringLiteral("P0002"), QString()));
    auto *form = qobject_cast<TfmAbsDbNvg *>(FormsHost().OpenForms().front());
    ASSERT_NE(form, nullptr);
    // The window started on node 1, the series P; the opener has to move to the root so that no
    // series filter can hide the document.
    EXPECT_EQ(form->twNavig()->currentItem(), form->NodeAt(0));
    // P0002 is the second record. A table just opened would stand on P0001, so this shows that the
    // document was looked up.
    EXPECT_EQ(doklady.FieldByName(QStringLiteral("Doklad"))->AsString(), "P0002");
    // The agenda is available but holds no such document, so the answer is false.
    EXPECT_FALSE(OtevriDokladVAgende(QStringLiteral("P"), QStringLiteral("P0009"), QString()));
    // The window uses `source` and `doklady`, which are locals of this test and end before
    // TearDown. It must therefore be closed and deleted here.
    form->CloseForm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RegistersProviders().Agendy.Register(nullptr);
}

#include "LFormulareTest.moc"
