// The end-user designer over the engine's model: commands and their undo down to the same file,
// the locks, the mouse, bands, the property panel, the expression builder, and saving and
// loading that fail without touching the file.

#include "ReportFixture.h"

#include "platform/report/ReportElements.h"
#include "platform/report/designer/ReportDesignItems.h"
#include "platform/report/designer/ReportDesigner.h"
#include "platform/report/designer/ReportExpressionBuilder.h"
#include "platform/report/designer/ReportPropertyPanel.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/ScriptedResponder.h"

#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QLineEdit>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// An unreadable file gives the same empty result as an empty one. Each call reads the disk again,
// so two calls around a save compare what was really written.
QByteArray FileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every test starts with its own designer, opened on a template file already on disk, with a table
// of three records behind it. The designer holds a pointer to the fixture's dataset list; as a
// member of the derived class it is destroyed before the base that owns the list.
class DesignerTest : public ReportFixture {
protected:
    // The order matters: the base prepares the folder and the dataset list, the template must be
    // on disk before Open reads it, and the designer is given the datasets last.
    void SetUp() override {
        ReportFixture::SetUp();
        Prijmy(3);
        m_file = Path(QStringLiteral("navrh.qr2"));
        SaveReportTemplate(*SampleTemplate(), m_file);
        m_designer = std::make_unique<TReportDesigner>();
        m_designer->resize(1000, 700);
        m_designer->Open(m_file);
        m_designer->SetDataSets({QStringLiteral("taPrijmy")}, &m_data);
    }

    // A title with a label, a detail with the amount of taPrijmy.
    static std::unique_ptr<TReportTemplate> SampleTemplate() {
        // The names set here are used by all the tests: bands Titulek and Detail, elements Nadpis
        // and Castka. Names are shared between bands and elements, so a new one must differ from
        // these in more than its case.
        auto report = std::make_unique<TReportTemplate>();
        report->DataSet = QStringLiteral("taPrijmy");
        TReportBand *title = report->AddBand(TBandKind::Title, QStringLiteral("Titulek"));
        auto nadpis = std::make_unique<TReportLabel>();
        nadpis->Name = QStringLiteral("Nadpis");
        nadpis->Caption = QStringLiteral("Příjmy");
        title->AddElement(std::move(nadpis));
        TReportBand *detail = report->AddBand(TBandKind::Detail, QStringLiteral("Detail"));
        detail->Height = 6;
        auto castka = std::make_unique<TReportDBText>();
        castka->Name = QStringLiteral("Castka");
        castka->DataSet = QStringLiteral("taPrijmy");
        castka->DataField = QStringLiteral("Castka");
        // In millimetres from the band's left edge, as are the other positions in the model. The
        // resize command in the lock test relies on this 50 to change the size without moving the
        // element.
        castka->Left = 50;
        detail->AddElement(std::move(castka));
        return report;
    }

    // Asked from the designer at each use instead of being kept, so a test that opens another file
    // still sees the current template.
    TReportTemplate &Model() { return m_designer->Template(); }
    // The element must exist, for the result of the search is dereferenced unchecked. The JSON
    // covers all that is saved of an element, so comparing two of them shows a change in any saved
    // property.
    QJsonObject ElementJson(const QString &name) { return ReportElementJson(*Model().FindElement(name)); }
    // Takes scene pixels and gives millimetres, the unit of the model, so mouse distances can be
    // compared with Left, Top, Width and Height.
    static double Px(double pixels) { return TReportDesigner::MmOf(pixels); }

    QString m_file;
    std::unique_ptr<TReportDesigner> m_designer;
};

} // namespace

// Place, move to another band, change a property, delete: the change reaches the file and the
// report; four undos give back the original file byte for byte, four redos the changed one.
TEST_F(DesignerTest, CommandsUndoAndRedoDownToTheSameFile) {
    // Read before the first command, as the state that the four undos have to reach again.
    const QByteArray original = FileBytes(m_file);
    TReportDesigner &d = *m_designer;
    EXPECT_FALSE(d.Modified());
    // The point is in the band's own coordinates. A placed element gets its kind and the first
    // free number as its name, here Label1, takes that name for its caption and becomes the
    // selected one.
    TReportElement *label = d.PlaceElement(QStringLiteral("Label"), QStringLiteral("Detail"), QPointF(10, 1));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->Name, QStringLiteral("Label1"));
    EXPECT_EQ(static_cast<TReportLabel *>(label)->Caption, QStringLiteral("Label1"));
    EXPECT_EQ(d.Selected(), QStringLiteral("Label1"));
    // One command changes both the band and the position; the point is measured in the target
    // band, which is why the generator later finds Left at 20.
    EXPECT_TRUE(d.MoveElement(QStringLiteral("Label1"), QStringLiteral("Titulek"), QPointF(20, 2)));
    EXPECT_TRUE(
        d.SetElementProperty(QStringLiteral("Label1"), QStringLiteral("Caption"), QStringLiteral("Součet")));
    EXPECT_TRUE(d.DeleteElement(QStringLiteral("Nadpis")));
    // Place, move, set caption and delete each make exactly one undo step. The loops below depend
    // on this count.
    EXPECT_EQ(d.UndoStack().count(), 4);
    EXPECT_TRUE(d.Modified());
    // Saving clears the modified state but leaves the undo steps, so the changes can still be
    // undone past the save.
    d.Save();
    EXPECT_FALSE(d.Modified());
    const QByteArray changed = FileBytes(m_file);
    // Without a real difference the comparisons after undo and redo would prove nothing, so the
    // test stops here.
    ASSERT_NE(changed, original);

    // The engine reads the change.
    TReportGenerator generator(m_data);
    // The generator loads the file from disk and not the designer's model, so these checks show
    // that the change was written and that the engine understands it.
    generator.LoadTemplate(m_file);
    const TReportElement *moved = generator.Template()->FindElement(QStringLiteral("Label1"));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->Band()->Name, QStringLiteral("Titulek"));
    EXPECT_DOUBLE_EQ(moved->Left, 20);
    EXPECT_FALSE(generator.Template()->FindElement(QStringLiteral("Nadpis")));
    TReportPageStore store;
    generator.Generate(store);
    EXPECT_TRUE(store.Pages().front().Texts().contains(QStringLiteral("Součet")));

    // Steps are undone in reverse: Nadpis comes back first, then the old caption and the old band
    // of Label1, and last Label1 itself disappears. Equal bytes also mean that the order of bands
    // and elements is restored.
    for (int i = 0; i < 4; ++i)
        d.UndoStack().undo();
    d.Save();
    EXPECT_EQ(FileBytes(m_file), original);
    for (int i = 0; i < 4; ++i)
        d.UndoStack().redo();
    d.Save();
    EXPECT_EQ(FileBytes(m_file), changed);
}

// Each lock refuses its commands (the model and the undo stack stay), says why in the status
// line, and the locks themselves stay editable; unlocked, the command goes through.
TEST_F(DesignerTest, LocksRefuseTheirCommands) {
    TReportDesigner &d = *m_designer;
    const QString name = QStringLiteral("Castka");
    // Each lambda runs one command and returns whether it was accepted. They are called twice for
    // a row of the table, first with the lock on and then with it off.
    const auto move = [&] { return d.MoveElement(name, QStringLiteral("Detail"), QPointF(60, 1)); };
    const auto moveLeft = [&] { return d.SetElementProperty(name, QStringLiteral("Left"), 70); };
    // The rectangle keeps the left edge at 50 and alters the size, so it is a matter for
    // BlockResize and not for BlockMove.
    const auto resize = [&] { return d.ResizeElement(name, QRectF(50, 0, 30, 5)); };
    const auto width = [&] { return d.SetElementProperty(name, QStringLiteral("Width"), 31); };
    const auto remove = [&] { return d.DeleteElement(name); };
    // The band has no lock of its own here. It is refused because deleting it would take the
    // locked Castka along.
    const auto removeBand = [&] { return d.DeleteBand(QStringLiteral("Detail")); };
    const auto font = [&] { return d.SetElementProperty(name, QStringLiteral("Font.Size"), 12); };
    const auto field = [&] {
        return d.SetElementProperty(name, QStringLiteral("DataField"), QStringLiteral("Text"));
    };
    // Moving, resizing and deleting have two rows each, because a lock must also hold when the
    // same effect is reached another way: by typing Left instead of moving, typing Width instead
    // of resizing, or deleting the whole band.
    const struct {
        const char *lock;
        std::function<bool()> command;
        QString refusal;
    } cases[] = {
        {"BlockMove", move, QStringLiteral("Prvek Castka je uzamčen proti přesunu.")},
        {"BlockMove", moveLeft, QStringLiteral("Prvek Castka je uzamčen proti přesunu.")},
        {"BlockResize", resize, QStringLiteral("Prvek Castka je uzamčen proti změně velikosti.")},
        {"BlockResize", width, QStringLiteral("Prvek Castka je uzamčen proti změně velikosti.")},
        {"BlockDelete", remove, QStringLiteral("Prvek Castka je uzamčen proti smazání.")},
        {"BlockDelete", removeBand,
         QStringLiteral("Pás Detail nelze smazat: prvek Castka je uzamčen proti smazání.")},
        {"BlockEdit", font, QStringLiteral("Prvek Castka je uzamčen proti úpravám.")},
        {"BlockChange", field, QStringLiteral("Prvek Castka je uzamčen proti změně obsahu.")},
    };
    for (const auto &c : cases) {
        const QString key = QStringLiteral("Locks.") + QLatin1String(c.lock);
        // Setting a lock is itself a command with an undo step. The snapshot and the step count
        // are therefore taken after it, so that they measure the refused command alone.
        ASSERT_TRUE(d.SetElementProperty(name, key, true)) << c.lock;
        const QByteArray before = ReportTemplateJson(Model());
        const int steps = d.UndoStack().count();
        EXPECT_FALSE(c.command()) << c.lock;
        EXPECT_EQ(d.RefusalText(), c.refusal) << c.lock;
        EXPECT_EQ(ReportTemplateJson(Model()), before) << c.lock;
        EXPECT_EQ(d.UndoStack().count(), steps) << c.lock;
        ASSERT_TRUE(d.SetElementProperty(name, key, false)) << c.lock;
        // The refusal is about the last command: the accepted unlocking has cleared it.
        EXPECT_TRUE(d.RefusalText().isEmpty());
        EXPECT_TRUE(c.command()) << c.lock;
        // Takes back the accepted command so that the next row starts from the same model. After
        // the removeBand row, for example, this is what brings Castka back for the font and
        // DataField rows.
        d.UndoStack().undo();
    }
    // What a lock leaves alone: the font under BlockChange, the caption of an unlocked element.
    ASSERT_TRUE(d.SetElementProperty(name, QStringLiteral("Locks.BlockChange"), true));
    EXPECT_TRUE(font());
    EXPECT_TRUE(
        d.SetElementProperty(QStringLiteral("Nadpis"), QStringLiteral("Caption"), QStringLiteral("X")));

    // Dragging a locked element moves nothing.
    ASSERT_TRUE(d.SetElementProperty(name, QStringLiteral("Locks.BlockMove"), true));
    // The lock is already in this snapshot, so any difference after the drag would come from the
    // drag.
    const QJsonObject locked = ElementJson(name);
    const QPointF grip = d.ElementSceneRect(name).center();
    d.MouseDown(grip, Qt::NoModifier);
    d.MouseMove(grip + QPointF(40, 0));
    d.MouseUp(grip + QPointF(40, 0));
    EXPECT_EQ(ElementJson(name), locked);
    EXPECT_EQ(d.RefusalText(), QStringLiteral("Prvek Castka je uzamčen proti přesunu."));
    // The item on the scene must be back at its place too, not just the model unchanged; otherwise
    // the drawing would show a move that did not happen.
    EXPECT_EQ(d.ElementSceneRect(name).center(), grip);

    // The panel shows what the locks protect as read-only; the locks stay editable.
    d.Select(name);
    TReportPropertyPanel &panel = *d.Properties();
    // BlockMove and BlockChange are on, so Left and DataField are disabled. BlockResize was
    // switched off again in the loop, which leaves Width enabled.
    EXPECT_FALSE(panel.Editor(QStringLiteral("Left"))->isEnabled());
    EXPECT_FALSE(panel.Editor(QStringLiteral("DataField"))->isEnabled());
    EXPECT_TRUE(panel.Editor(QStringLiteral("Width"))->isEnabled());
    EXPECT_TRUE(panel.Editor(QStringLiteral("Locks.BlockMove"))->isEnabled());
    // A check box takes effect on the change itself, without Commit. The editor of Left is then
    // asked for anew and must already be enabled, so the panel follows the model at once.
    static_cast<QCheckBox *>(panel.Editor(QStringLiteral("Locks.BlockMove")))->setChecked(false);
    EXPECT_TRUE(panel.Editor(QStringLiteral("Left"))->isEnabled());
    EXPECT_FALSE(Model().FindElement(name)->Locks.blockMove);
}

// A click places the chosen kind where it falls (Shift-like keeping places on every click until
// Esc); dragging moves an element, also into another band; a handle resizes it; the lower edge
// of a band sets its height.
TEST_F(DesignerTest, MousePlacesMovesResizesAndSetsBandHeight) {
    TReportDesigner &d = *m_designer;
    // Showing the window lays out the view, which the mapping of scene points to viewport pixels
    // below depends on.
    d.show();
    const QRectF detail = d.BandSceneRect(QStringLiteral("Detail"));
    const QRectF title = d.BandSceneRect(QStringLiteral("Titulek"));
    ASSERT_FALSE(detail.isEmpty());

    // Through the view, as a user clicks.
    d.BeginPlace(QStringLiteral("Label"), false);
    QGraphicsView *view = d.View();
    // The click goes to a whole pixel of the viewport, yet the label must land exactly 30 pixels
    // right of and 5 below the band's corner, converted to millimetres.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->mapFromScene(detail.topLeft() + QPointF(30, 5)));
    const TReportElement *label = Model().FindElement(QStringLiteral("Label1"));
    ASSERT_TRUE(label);
    EXPECT_DOUBLE_EQ(label->Left, Px(30));
    EXPECT_DOUBLE_EQ(label->Top, Px(5));
    EXPECT_FALSE(d.Placing());

    // With true the mode stays on after each click. The element is made on the press, so two
    // presses without a release give Shape1 and Shape2.
    d.BeginPlace(QStringLiteral("Shape"), true);
    d.MouseDown(detail.topLeft() + QPointF(200, 2), Qt::NoModifier);
    d.MouseDown(detail.topLeft() + QPointF(260, 2), Qt::NoModifier);
    EXPECT_TRUE(d.Placing());
    // KeyDown returns true when the designer used the key. Here Esc ends the placing without
    // adding a third shape.
    EXPECT_TRUE(d.KeyDown(Qt::Key_Escape));
    EXPECT_FALSE(d.Placing());
    EXPECT_TRUE(Model().FindElement(QStringLiteral("Shape1")));
    EXPECT_TRUE(Model().FindElement(QStringLiteral("Shape2")));
    EXPECT_FALSE(Model().FindElement(QStringLiteral("Shape3")));

    // Move within the band.
    QPointF grip = d.ElementSceneRect(QStringLiteral("Label1")).center();
    d.MouseDown(grip, Qt::NoModifier);
    d.MouseMove(grip + QPointF(15, 3));
    d.MouseUp(grip + QPointF(15, 3));
    // Found again by name after every gesture, so the test does not depend on a command keeping
    // the same object alive.
    label = Model().FindElement(QStringLiteral("Label1"));
    EXPECT_DOUBLE_EQ(label->Left, Px(45));
    EXPECT_DOUBLE_EQ(label->Top, Px(8));
    EXPECT_EQ(label->Band()->Name, QStringLiteral("Detail"));

    // Into the title band: the corner keeps its distance from the pointer.
    const QRectF rect = d.ElementSceneRect(QStringLiteral("Label1"));
    // The pointer takes the label 4 and 2 pixels inside its corner and lets go at 104 and 12 in
    // the title band, so the corner lands at 104 - 4 = 100 and 12 - 2 = 10.
    grip = rect.topLeft() + QPointF(4, 2);
    const QPointF drop = title.topLeft() + QPointF(104, 12);
    d.MouseDown(grip, Qt::NoModifier);
    d.MouseMove(drop);
    d.MouseUp(drop);
    label = Model().FindElement(QStringLiteral("Label1"));
    EXPECT_EQ(label->Band()->Name, QStringLiteral("Titulek"));
    EXPECT_DOUBLE_EQ(label->Left, Px(100));
    EXPECT_DOUBLE_EQ(label->Top, Px(10));

    // The bottom right handle of the selected element.
    const double width = label->Width;
    const double height = label->Height;
    // Handles belong to the selected element. Nothing selects Label1 here, because the drag just
    // before has left it selected.
    const QPointF corner = d.ElementSceneRect(QStringLiteral("Label1")).bottomRight();
    d.MouseDown(corner, Qt::NoModifier);
    d.MouseMove(corner + QPointF(10, 4));
    d.MouseUp(corner + QPointF(10, 4));
    label = Model().FindElement(QStringLiteral("Label1"));
    // The size goes from millimetres to pixels and back, so a tiny rounding difference is allowed.
    EXPECT_NEAR(label->Width, width + Px(10), 1e-9);
    EXPECT_NEAR(label->Height, height + Px(4), 1e-9);
    EXPECT_DOUBLE_EQ(label->Left, Px(100));

    // The lower edge of the detail band.
    const double bandHeight = Model().FindBand(QStringLiteral("Detail"))->Height;
    const QRectF band = d.BandSceneRect(QStringLiteral("Detail"));
    // Only the vertical distance counts for the band's height; the pointer stays at the same x for
    // the whole drag.
    d.MouseDown(QPointF(band.left() + 300, band.bottom()), Qt::NoModifier);
    d.MouseMove(QPointF(band.left() + 300, band.bottom() + 12));
    d.MouseUp(QPointF(band.left() + 300, band.bottom() + 12));
    // The band's drawn height is a whole number of pixels, so the old height is rounded before the
    // 12 are added. A height of 22.7 pixels, for instance, would count as 23 and become 35 pixels,
    // converted back to millimetres.
    EXPECT_NEAR(Model().FindBand(QStringLiteral("Detail"))->Height,
                Px(std::round(TReportDesigner::PixelsOf(bandHeight)) + 12), 1e-9);

    // A click beside the bands selects the report; Delete removes the selected element.
    d.MouseDown(QPointF(-5, -5), Qt::NoModifier);
    EXPECT_TRUE(d.Selected().isEmpty());
    d.Select(QStringLiteral("Shape2"));
    EXPECT_TRUE(d.KeyDown(Qt::Key_Delete));
    EXPECT_FALSE(Model().FindElement(QStringLiteral("Shape2")));
}

// Bands go among the others in the order they print, with their properties; a deleted band
// comes back with its elements at its place.
TEST_F(DesignerTest, BandsTheirPropertiesAndTheirUndo) {
    TReportDesigner &d = *m_designer;
    // Added on purpose out of the printing order: footer, header, summary. The list below must
    // still come out as header, title, detail, summary, footer. Bands added without a name are
    // numbered like elements.
    ASSERT_TRUE(d.AddBand(TBandKind::PageFooter));
    ASSERT_TRUE(d.AddBand(TBandKind::PageHeader));
    ASSERT_TRUE(d.AddBand(TBandKind::Summary, QStringLiteral("Souhrn")));
    QStringList order;
    for (const auto &band : Model().Bands())
        order << band->Name;
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("PageHeader1"), QStringLiteral("Titulek"), QStringLiteral("Detail"),
                           QStringLiteral("Souhrn"), QStringLiteral("PageFooter1")}));
    {
        // The responder answers the message box, which would otherwise wait for a user. A name
        // already taken is told in a box, unlike a lock, which is told in the status line. The two
        // names differ only in case and still collide.
        ScriptedResponder boxes({IDOK});
        EXPECT_FALSE(d.AddBand(TBandKind::Detail, QStringLiteral("detail")));
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Název detail už v předloze je.")});
    }
    EXPECT_TRUE(d.SetBandProperty(QStringLiteral("Souhrn"), QStringLiteral("Height"), 12.5));
    EXPECT_TRUE(d.SetBandProperty(QStringLiteral("Souhrn"), QStringLiteral("Frame.Top"), true));
    EXPECT_TRUE(d.SetBandProperty(QStringLiteral("Souhrn"), QStringLiteral("Frame.Bottom"), true));
    EXPECT_TRUE(d.SetBandProperty(QStringLiteral("Souhrn"), QStringLiteral("Enabled"), false));
    EXPECT_TRUE(d.SetBandProperty(QStringLiteral("Souhrn"), QStringLiteral("Expression"),
                                  QStringLiteral("IsNotEmpty('taPrijmy')")));

    // The JSON holds the bands in order with their elements, so one comparison after the undo
    // covers the band's place, its properties and the Castka inside it.
    const QByteArray before = ReportTemplateJson(Model());
    ASSERT_TRUE(d.DeleteBand(QStringLiteral("Detail")));
    EXPECT_FALSE(Model().FindElement(QStringLiteral("Castka")));
    d.UndoStack().undo();
    EXPECT_EQ(ReportTemplateJson(Model()), before);

    d.Save();
    // Read from the file by the engine's reader, so the values have passed through both writing
    // and reading.
    const std::unique_ptr<TReportTemplate> saved = ReadReportTemplate(m_file);
    const TReportBand *souhrn = saved->FindBand(QStringLiteral("Souhrn"));
    ASSERT_TRUE(souhrn);
    EXPECT_EQ(souhrn->Kind, TBandKind::Summary);
    EXPECT_DOUBLE_EQ(souhrn->Height, 12.5);
    EXPECT_TRUE(souhrn->Frame.top && souhrn->Frame.bottom);
    // Only the top and bottom lines were switched on; the left one shows that setting one side
    // does not touch the others.
    EXPECT_FALSE(souhrn->Frame.left);
    EXPECT_FALSE(souhrn->Enabled);
    EXPECT_EQ(souhrn->Expression, QStringLiteral("IsNotEmpty('taPrijmy')"));
    // An element without frame lines still tells its frame's width and colour.
    EXPECT_EQ(d.ElementProperty(QStringLiteral("Castka"), QStringLiteral("Frame.Width")).toDouble(), 0.2);
    EXPECT_EQ(d.ElementProperty(QStringLiteral("Castka"), QStringLiteral("Frame.Color")).toString(),
              QStringLiteral("#000000"));
    EXPECT_FALSE(d.ElementProperty(QStringLiteral("Castka"), QStringLiteral("Frame.Top")).toBool());
}

// What the template cannot take is refused with its reason; the panel keeps the text typed.
TEST_F(DesignerTest, RefusedValuesKeepTheModelAndTheTextTyped) {
    TReportDesigner &d = *m_designer;
    const QByteArray before = ReportTemplateJson(Model());
    {
        // One answer for each of the four refusals below.
        ScriptedResponder boxes({IDOK, IDOK, IDOK, IDOK});
        EXPECT_FALSE(d.SetBandProperty(QStringLiteral("Detail"), QStringLiteral("Expression"),
                                       QStringLiteral("IsEmpty(")));
        // The name clashes with a band although an element is being renamed, and it differs in
        // case: elements and bands share one set of names.
        EXPECT_FALSE(d.SetElementProperty(QStringLiteral("Castka"), QStringLiteral("Name"),
                                          QStringLiteral("titulek")));
        // A name of spaces counts as no name.
        EXPECT_FALSE(
            d.SetElementProperty(QStringLiteral("Castka"), QStringLiteral("Name"), QStringLiteral(" ")));
        EXPECT_FALSE(
            d.SetElementProperty(QStringLiteral("Castka"), QStringLiteral("Font.Size"), QStringLiteral("x")));
        // The texts are indexed below, so the test must stop if a box is missing.
        ASSERT_EQ(boxes.texts().size(), 4);
        EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("Pás Detail: Chyba ve výrazu na pozici")))
            << boxes.texts()[0].toStdString();
        EXPECT_EQ(boxes.texts()[1], QStringLiteral("Název titulek už v předloze je."));
        EXPECT_EQ(boxes.texts()[2], QStringLiteral("Prvek musí mít název."));
    }
    EXPECT_EQ(ReportTemplateJson(Model()), before);
    // A refused value leaves no undo step, so the user cannot undo something that did not happen.
    EXPECT_EQ(d.UndoStack().count(), 0);

    // Typed into the panel: the refused text stays to be mended, the mended one is taken.
    d.Select(QStringLiteral("Detail"));
    TReportPropertyPanel &panel = *d.Properties();
    auto *expression = qobject_cast<QLineEdit *>(panel.Editor(QStringLiteral("Expression")));
    ASSERT_TRUE(expression);
    // Setting the text of an editor does not touch the model; the value is checked and passed on
    // in Commit, which returns false when it is refused.
    expression->setText(QStringLiteral("1 +"));
    {
        ScriptedResponder boxes({IDOK});
        EXPECT_FALSE(panel.Commit(QStringLiteral("Expression")));
    }
    EXPECT_EQ(expression->text(), QStringLiteral("1 +"));
    // The editor and the model differ at this point: the faulty text is still on the screen while
    // the band keeps its empty expression.
    EXPECT_TRUE(Model().FindBand(QStringLiteral("Detail"))->Expression.isEmpty());
    expression->setText(QStringLiteral("IsNotEmpty('taPrijmy')"));
    EXPECT_TRUE(panel.Commit(QStringLiteral("Expression")));
    EXPECT_EQ(Model().FindBand(QStringLiteral("Detail"))->Expression,
              QStringLiteral("IsNotEmpty('taPrijmy')"));

    auto *height = qobject_cast<QLineEdit *>(panel.Editor(QStringLiteral("Height")));
    height->setText(QStringLiteral("x"));
    {
        ScriptedResponder boxes({IDOK});
        EXPECT_FALSE(panel.Commit(QStringLiteral("Height")));
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Hodnota x není číslo.")});
    }
    // Numbers are typed with a decimal comma, and the model gets 7.5.
    height->setText(QStringLiteral("7,5"));
    EXPECT_TRUE(panel.Commit(QStringLiteral("Height")));
    EXPECT_DOUBLE_EQ(Model().FindBand(QStringLiteral("Detail"))->Height, 7.5);
    // Leaving an unchanged editor makes no command.
    const int steps = d.UndoStack().count();
    // Commit reports success because the value is valid, but an equal value adds no step.
    // Otherwise just walking through the editors would fill the undo stack.
    EXPECT_TRUE(panel.Commit(QStringLiteral("Height")));
    EXPECT_EQ(d.UndoStack().count(), steps);

    // With nothing selected the panel edits the report.
    d.Select(QString());
    EXPECT_TRUE(panel.Keys().contains(QStringLiteral("Page.LeftMargin")));
    qobject_cast<QLineEdit *>(panel.Editor(QStringLiteral("ReportTitle")))
        ->setText(QStringLiteral("Příjmy 2024"));
    EXPECT_TRUE(panel.Commit(QStringLiteral("ReportTitle")));
    EXPECT_EQ(Model().ReportTitle, QStringLiteral("Příjmy 2024"));
}

// The builder lists the library by group with call patterns and help, and the datasets' fields;
// an expression element's editing opens it, and a text the parser refuses keeps it open.
TEST_F(DesignerTest, ExpressionBuilderListsTheLibraryAndChecksTheText) {
    TReportDesigner &d = *m_designer;
    auto *element = static_cast<TReportExpr *>(
        d.PlaceElement(QStringLiteral("Expression"), QStringLiteral("Detail"), QPointF(100, 0)));
    ASSERT_TRUE(element);
    // The name is kept to find the element again after the dialog instead of relying on the
    // pointer.
    const QString name = element->Name;
    int opened = 0;
    // There is a single answer because just one text below is refused; the count of boxes is
    // checked at the end.
    ScriptedResponder boxes({IDOK});
    // The driver calls this for the dialog while EditElementProperties waits for it to close. Both
    // returns have to be int, since the lambda's return type is deduced from them, hence the cast.
    DialogDriver driver([&](QWidget &window) {
        auto *builder = qobject_cast<TReportExpressionBuilder *>(&window);
        EXPECT_TRUE(builder);
        if (!builder)
            return int(QDialog::Rejected);
        // Counts the calls, because without a dialog none of the checks in this lambda would run
        // and the test could pass unnoticed.
        ++opened;
        EXPECT_TRUE(builder->Groups().contains(QStringLiteral("Data sestavy")));
        EXPECT_TRUE(builder->Groups().contains(QStringLiteral("Datová pole")));
        builder->ChooseGroup(QStringLiteral("Datová pole"));
        EXPECT_TRUE(builder->Items().contains(QStringLiteral("taPrijmy.Castka")));
        builder->ChooseGroup(QStringLiteral("Data sestavy"));
        builder->ChooseItem(QStringLiteral("IsEmpty('tabulka')"));
        EXPECT_EQ(builder->HelpText(), QStringLiteral("Vrací TRUE pokud je 'tabulka' prazdná"));
        // InsertItem adds the chosen item's call pattern to the text already there instead of
        // replacing it.
        builder->SetText(QStringLiteral("NOT "));
        builder->InsertItem();
        EXPECT_EQ(builder->Text(), QStringLiteral("NOT IsEmpty('tabulka')"));
        // The closing parenthesis is missing, so accept shows the message, does not finish the
        // dialog and leaves the text to be mended. The result is still Rejected until the
        // corrected text is accepted.
        builder->SetText(QStringLiteral("SUM(taPrijmy.Castka"));
        builder->accept();
        EXPECT_EQ(builder->result(), QDialog::Rejected);
        EXPECT_EQ(builder->Text(), QStringLiteral("SUM(taPrijmy.Castka"));
        builder->SetText(QStringLiteral("SUM(taPrijmy.Castka)"));
        builder->accept();
        return builder->result();
    });
    EXPECT_TRUE(d.EditElementProperties(name));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(static_cast<TReportExpr *>(Model().FindElement(name))->Expression,
              QStringLiteral("SUM(taPrijmy.Castka)"));
}

// A damaged file: the loader's message, the designer keeps its template, the file its bytes.
// A save that fails (a full disk, a read-only folder) keeps the file and the changes unsaved.
TEST_F(DesignerTest, DamagedTemplatesAndFailedSavesLeaveTheFiles) {
    TReportDesigner &d = *m_designer;
    const QString damaged = Path(QStringLiteral("poskozena.qr2"));
    // The beginning of a genuine template, broken off after 200 bytes, so the file starts
    // correctly and fails in the middle.
    const QByteArray cut = ReportTemplateJson(*SampleTemplate()).left(200);
    {
        // The inner scope closes the file, which writes the buffered bytes out before the designer
        // opens it.
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cut);
    }
    try {
        d.Open(damaged);
        ADD_FAILURE() << "opened";
    } catch (const EReportError &e) {
        // Open throws where LoadReportTemplate returns its message. The two texts must agree, so
        // the user reads the loader's own reason.
        EXPECT_EQ(e.Message(), LoadReportTemplate(damaged).message);
    }
    EXPECT_EQ(d.FileName(), m_file);
    EXPECT_TRUE(Model().FindElement(QStringLiteral("Castka")));
    EXPECT_EQ(FileBytes(damaged), cut);

    // A full disk: writes beyond a small size fail.
    const QByteArray original = FileBytes(m_file);
    // Gives the designer an unsaved change, whose survival the failed saves below have to prove.
    ASSERT_TRUE(
        d.SetElementProperty(QStringLiteral("Nadpis"), QStringLiteral("Caption"), QStringLiteral("Jiný")));
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the size limit raises SIGXFSZ, whose default action ends the process. Ignored,
    // the signal gives way to an ordinary write error that Save can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Just the soft limit is lowered; the hard one stays, so an ordinary user may raise the soft
    // limit again afterwards. A hundred bytes are fewer than the template needs.
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // A flag and EXPECT are used up to the restoring of the limit: an ASSERT would leave the test
    // early and keep the small limit for the rest of the process.
    bool failed = false;
    try {
        d.Save();
    } catch (const EInOutError &e) {
        failed = true;
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Předlohu sestavy"))) << e.Message().toStdString();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The old handling of the signal returns after the limit is lifted, so nothing in between can
    // end the process.
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(failed);
    EXPECT_EQ(FileBytes(m_file), original);
    EXPECT_TRUE(d.Modified());
    // A failed save must not leave a partial or temporary file beside the template; such a file
    // with the template's name in its own would show up in this list.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).filter(QStringLiteral("navrh")),
              QStringList{QStringLiteral("navrh.qr2")});

    // A read-only folder (the superuser writes anywhere, so only others see this refusal).
    if (::geteuid() != 0) {
        // The folder loses its write permission but keeps the execute one, without which the files
        // in it could not be reached at all.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_THROW(d.Save(), EInOutError);
        // Writing is allowed again before the checks, since the save below needs the folder.
        QFile::setPermissions(m_dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(FileBytes(m_file), original);
        EXPECT_TRUE(d.Modified());
    }
    // After both failures the same change can still be saved, without being made again.
    d.Save();
    EXPECT_FALSE(d.Modified());
    EXPECT_EQ(ReadReportTemplate(m_file)->Find<TReportLabel>(QStringLiteral("Nadpis"))->Caption,
              QStringLiteral("Jiný"));
}

// A sub-detail nested in another keeps its master through the designer's undo and save: it
// still prints once per record of its parent's loop.
TEST_F(DesignerTest, NestedSubDetailKeepsItsMasterThroughSaveAndUndo) {
    // A second table object over the same file as taPrijmy. It has its own current record, so the
    // inner loop can run through the file without moving the outer one.
    TTable polozky;
    polozky.setObjectName(QStringLiteral("taPolozky"));
    polozky.SetTableName(Path(QStringLiteral("PRIJMY.DB")));
    m_data.Add(&polozky);
    auto report = std::make_unique<TReportTemplate>();
    report->AddBand(TBandKind::Detail, QStringLiteral("Detail"));
    // Adds a sub-detail with one text printing Cislo of its dataset. The master is the name of the
    // band whose loop it belongs to; Doklad gets an empty one.
    const auto sub = [&](const QString &name, const QString &dataSet, const QString &master) {
        TReportBand *band = report->AddBand(TBandKind::SubDetail, name);
        band->DataSet = dataSet;
        band->Master = master;
        auto text = std::make_unique<TReportDBText>();
        // The prefix keeps the element's name apart from its band's, as the two share one set of
        // names.
        text->Name = u'T' + name;
        text->DataSet = dataSet;
        text->DataField = QStringLiteral("Cislo");
        band->AddElement(std::move(text));
    };
    sub(QStringLiteral("Doklad"), QStringLiteral("taPrijmy"), QString());
    sub(QStringLiteral("Polozky"), QStringLiteral("taPolozky"), QStringLiteral("Doklad"));
    const QString file = Path(QStringLiteral("vnorene.qr2"));
    SaveReportTemplate(*report, file);
    m_designer->Open(file);
    // The change and its undo take the band through a command and back, so the save below writes a
    // model that has been restored and not merely loaded.
    ASSERT_TRUE(m_designer->SetBandProperty(QStringLiteral("Polozky"), QStringLiteral("Height"), 7));
    m_designer->UndoStack().undo();
    m_designer->Save();
    TReportGenerator generator(m_data);
    generator.LoadTemplate(file);
    EXPECT_EQ(generator.Template()->FindBand(QStringLiteral("Polozky"))->Master, QStringLiteral("Doklad"));
    TReportPageStore store;
    generator.Generate(store);
    // Each record of Doklad prints its number and then all three of Polozky: 1 with 1 2 3, 2 with
    // 1 2 3, 3 with 1 2 3, twelve texts in all. Had the master been lost, the inner numbers would
    // not repeat after each outer one.
    EXPECT_EQ(store.Pages().front().Texts(),
              QStringList({"1", "1", "2", "3", "2", "1", "2", "3", "3", "1", "2", "3"}));
}
