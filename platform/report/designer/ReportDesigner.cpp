/*
 * Lets a report template be edited on a graphics scene, with each edit kept as an undoable
 * command. An editing method looks its object up by name, checks locks, names and expressions,
 * describes the change as JSON states before and after, and pushes a command. The push runs redo
 * at once, which takes the old state out of the template, puts the new one in and calls
 * ModelChanged; that rebuilds the scene and refreshes the property panel. Objects are made anew on
 * the way, so pointers to elements and bands taken before a push must not be used after it. The
 * model measures in millimetres, while the scene, the mouse and the drags use pixels at 100 %.
 */
#include "platform/report/designer/ReportDesigner.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/report/Logging.h"
#include "platform/report/ReportDataSets.h"
#include "platform/report/ReportElements.h"
#include "platform/report/ReportJson.h"
#include "platform/report/ReportTemplateFile.h"
#include "platform/report/ReportTextLayout.h"
#include "platform/report/designer/ReportDesignItems.h"
#include "platform/report/designer/ReportExpressionBuilder.h"
#include "platform/report/designer/ReportPropertyPanel.h"
#include "platform/ui/MessageService.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QUndoStack>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

// The glyphs of the palette live in this library's resources (outside any namespace, as the
// resource's initialiser is declared).
static void InitDesignerGlyphs() {
    Q_INIT_RESOURCE(designerglyphs);
}

namespace {

// The engine's kinds on the palette: class name, glyph, hint.
struct TPaletteKind {
    const char16_t *className;
    const char *glyph;
    const char16_t *hint;
};
// The class name does double duty: the element registry creates the element from it when the
// button places one, and the button's object name is built from it, as in "LabelButton".
constexpr TPaletteKind PaletteKinds[] = {
    {u"Label", ":/designer/label.xpm", u"přidat text"},
    {u"DBText", ":/designer/dbtext.xpm", u"přidat datové pole"},
    {u"Expression", ":/designer/expression.xpm", u"přidat výraz"},
    {u"SysData", ":/designer/sysdata.xpm", u"přidat systémový údaj"},
    {u"Shape", ":/designer/shape.xpm", u"přidat tvar"},
    {u"Image", ":/designer/image.xpm", u"přidat obrázek"},
    {u"RichText", ":/designer/richtext.xpm", u"přidat formátovaný text"},
};

// The order in which the designer lists the bands: as they print down a page.
constexpr TBandKind DesignBandOrder[] = {
    TBandKind::PageHeader, TBandKind::Title,     TBandKind::ColumnHeader, TBandKind::GroupHeader,
    TBandKind::Detail,     TBandKind::SubDetail, TBandKind::Child,        TBandKind::GroupFooter,
    TBandKind::Summary,    TBandKind::PageFooter};

// A band's place in DesignBandOrder, from 0 for the page header to 9 for the page footer. A kind
// that is not listed gets 10, as std::find then returns the end, and so sorts after all the
// others.
int BandRank(TBandKind kind) {
    return int(std::find(std::begin(DesignBandOrder), std::end(DesignBandOrder), kind) -
               std::begin(DesignBandOrder));
}

// A value of the template file's form by its dotted key ("Font.Size").
QJsonValue JsonPathValue(const QJsonObject &json, const QString &key) {
    const QStringList parts = key.split(u'.');
    QJsonObject object = json;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        object = object.value(parts[i]).toObject();
    return object.value(parts.back());
}

// Sets a dotted key, making the objects on the way; an object merges into the one it meets.
void SetJsonPath(QJsonObject &json, QStringView key, const QJsonValue &value) {
    const qsizetype dot = key.indexOf(u'.');
    if (dot < 0) {
        const QString name = key.toString();
        // The merge goes one level deep: {"Size": 10} set on {"Name": "Arial", "Size": 8} gives
        // {"Name": "Arial", "Size": 10}. Any value that is not an object, or that meets none,
        // replaces what was there.
        if (value.isObject() && json.value(name).isObject()) {
            QJsonObject merged = json.value(name).toObject();
            const QJsonObject add = value.toObject();
            for (auto it = add.begin(); it != add.end(); ++it)
                merged.insert(it.key(), it.value());
            json.insert(name, merged);
        } else {
            json.insert(name, value);
        }
        return;
    }
    const QString head = key.left(dot).toString();
    // A QJsonObject is a value, so this is a copy: the recursion changes the copy, and without the
    // insert after it the change would be lost. A step that is missing, or holds something other
    // than an object, starts as an empty object.
    QJsonObject inner = json.value(head).toObject();
    SetJsonPath(inner, key.mid(dot + 1), value);
    json.insert(head, inner);
}

// The rectangle after its handle (clockwise from the top left corner) moved by delta; at least a
// pixel each way.
QRectF ResizedRect(QRectF rect, int handle, QPointF delta) {
    if (handle == 0 || handle == 6 || handle == 7)
        rect.setLeft(std::min(rect.left() + delta.x(), rect.right() - 1.0));
    if (handle == 2 || handle == 3 || handle == 4)
        rect.setRight(std::max(rect.right() + delta.x(), rect.left() + 1.0));
    if (handle == 0 || handle == 1 || handle == 2)
        rect.setTop(std::min(rect.top() + delta.y(), rect.bottom() - 1.0));
    if (handle == 4 || handle == 5 || handle == 6)
        rect.setBottom(std::max(rect.bottom() + delta.y(), rect.top() + 1.0));
    return rect;
}

// For input that cannot be accepted, such as a taken name or an expression that does not parse: it
// is logged and shown as a message. Refusals caused by an element's locks go to the status line
// through Refuse instead.
void ShowDesignError(const QString &text) {
    qCInfo(lcReport) << "designer:" << text;
    MessageService::show(text, QString(), mb::OK | mb::ICONERROR);
}

// Reads the expressions of a band's state (the loader refuses a template whose do not parse).
void CheckBandExpressions(const TReportBand &band) {
    try {
        TReportExpression::Parse(band.Expression);
        TReportExpression::Parse(band.GroupExpression);
    } catch (const EReportExpressionError &e) {
        throw EReportError(QStringLiteral("Pás %1: %2").arg(band.Name, e.Message()));
    }
}

} // namespace

// Lists what a dataset offers to the designer, if possible without opening it. Existing field
// objects come first, with their label and visibility. Only a closed dataset without fields is
// asked for its field definitions, where the name also serves as the label and each field counts
// as visible. A null dataset gives an empty list.
std::vector<TDesignField> DesignFields(TDataSet *dataSet) {
    std::vector<TDesignField> fields;
    if (!dataSet)
        return fields;
    for (const TField *field : dataSet->Fields())
        fields.push_back({field->FieldName(), field->DisplayLabel(), field->Visible()});
    if (!fields.empty() || dataSet->Active())
        return fields;
    // Reading the definitions may fail, for instance when the data cannot be reached. The failure
    // is logged and the caller gets the fields collected so far, so the designer can go on without
    // them.
    try {
        dataSet->FieldDefs()->Update();
        for (int i = 0; i < dataSet->FieldDefs()->Count(); ++i) {
            const QString name = dataSet->FieldDefs()->Items(i).Name;
            fields.push_back({name, name, true});
        }
    } catch (const Exception &e) {
        qCWarning(lcReport) << "designer: the fields of" << dataSet->objectName()
                            << "cannot be read:" << e.Message();
    }
    return fields;
}

// --- commands ----------------------------------------------------------------------------------

// An element comes (no state before), goes (no state after) or changes (both).
class TDesignElementCommand : public QUndoCommand {
public:
    using TState = TReportDesigner::TElementState;
    TDesignElementCommand(TReportDesigner &designer, const QString &text, std::optional<TState> before,
                          std::optional<TState> after)
        : QUndoCommand(text), m_designer(designer), m_before(std::move(before)), m_after(std::move(after)) {}

    void redo() override { Swap(m_before, m_after); }
    void undo() override { Swap(m_after, m_before); }

private:
    // The old state goes out before the new one comes in, as both usually carry the same name and
    // the element to remove is looked up by name. ModelChanged comes last, when the template is
    // whole again.
    void Swap(const std::optional<TState> &from, const std::optional<TState> &to) {
        if (from)
            m_designer.TakeElementState(*from);
        if (to)
            m_designer.PutElementState(*to);
        m_designer.ModelChanged();
    }

    TReportDesigner &m_designer;
    std::optional<TState> m_before;
    std::optional<TState> m_after;
};

// A band comes or goes with its elements, or its own properties change (both states, which then
// leave the elements out).
class TDesignBandCommand : public QUndoCommand {
public:
    using TState = TReportDesigner::TBandState;
    TDesignBandCommand(TReportDesigner &designer, const QString &text, std::optional<TState> before,
                       std::optional<TState> after)
        : QUndoCommand(text), m_designer(designer), m_before(std::move(before)), m_after(std::move(after)) {}

    void redo() override { Swap(m_before, m_after); }
    void undo() override { Swap(m_after, m_before); }

private:
    void Swap(const std::optional<TState> &from, const std::optional<TState> &to) {
        if (from && to)
            m_designer.ReplaceBand(from->json.value(QStringLiteral("Name")).toString(), to->json);
        else if (from)
            m_designer.TakeBandState(*from);
        else if (to)
            m_designer.PutBandState(*to);
        m_designer.ModelChanged();
    }

    TReportDesigner &m_designer;
    std::optional<TState> m_before;
    std::optional<TState> m_after;
};

// The report's own properties.
class TDesignReportCommand : public QUndoCommand {
public:
    TDesignReportCommand(TReportDesigner &designer, const QString &text, QJsonObject before,
                         QJsonObject after)
        : QUndoCommand(text), m_designer(designer), m_before(std::move(before)), m_after(std::move(after)) {}

    void redo() override { Apply(m_after); }
    void undo() override { Apply(m_before); }

private:
    void Apply(const QJsonObject &json) {
        m_designer.ReplaceProperties(json);
        m_designer.ModelChanged();
    }

    TReportDesigner &m_designer;
    QJsonObject m_before;
    QJsonObject m_after;
};

// --- the designer ------------------------------------------------------------------------------

TReportDesigner::TReportDesigner(QWidget *parent)
    : QWidget(parent), m_report(std::make_unique<TReportTemplate>()), m_undo(std::make_unique<QUndoStack>()),
      m_measurer(std::make_unique<TReportTextMeasurer>()) {
    setObjectName(QStringLiteral("ReportDesigner"));
    // Has to run before the icons are made from their ":/designer/" paths below, since those paths
    // resolve only once the resources are registered.
    InitDesignerGlyphs();
    m_palette = new QToolBar(this);
    m_palette->setObjectName(QStringLiteral("Palette"));
    m_palette->setIconSize(QSize(16, 16));
    for (const TPaletteKind &kind : PaletteKinds) {
        auto *button = new QToolButton(m_palette);
        const QString className = QString::fromUtf16(kind.className);
        button->setObjectName(className + QStringLiteral("Button"));
        button->setIcon(QIcon(QString::fromLatin1(kind.glyph)));
        button->setToolTip(QString::fromUtf16(kind.hint));
        button->setAutoRaise(true);
        m_palette->addWidget(button);
        AddPaletteButton(button);
        // The clicked signal comes from the user and not from setChecked, so the code below can
        // change the check marks without running this again. Clicking the button that is already
        // down unchecks it and ends the placing.
        connect(button, &QToolButton::clicked, this, [this, button, className](bool checked) {
            if (!checked) {
                EndPlace();
                return;
            }
            BeginPlace(className, PressModifiers(button) & Qt::ShiftModifier);
            // BeginPlace has just raised all the palette buttons, this one included, so it is
            // pressed again here to show what is being placed.
            button->setChecked(true);
        });
    }
    m_palette->addSeparator();

    // The view does not take ownership of a scene it is given; the destructor deletes both.
    m_scene = new TReportDesignScene(*this);
    m_view = new QGraphicsView(m_scene, this);
    m_view->setObjectName(QStringLiteral("DesignView"));
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->setBackgroundBrush(QColor(0xd8, 0xd8, 0xd8));
    m_view->setMouseTracking(true);

    m_properties = new TReportPropertyPanel(*this, this);
    m_selectionLabel = new QLabel(this);
    m_selectionLabel->setObjectName(QStringLiteral("laVyber"));
    auto *side = new QWidget(this);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(m_selectionLabel);
    sideLayout->addWidget(m_properties);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_view);
    splitter->addWidget(side);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("laStav"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_palette);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_status);
    Rebuild();
    m_properties->ShowSelection();
}

// Left to QObject, the child widgets would be deleted only after this class's members, m_report
// among them, while items hold references into the template. Hence the explicit deletes, with the
// view before the scene it shows.
TReportDesigner::~TReportDesigner() {
    // The items draw elements of the template: they go first.
    delete m_view;
    delete m_scene;
}

double TReportDesigner::PixelsPerMm() {
    return 1.0 / ReportMmPerScreenPixel;
}

double TReportDesigner::MmOf(double pixels) {
    return pixels * ReportMmPerScreenPixel;
}

double TReportDesigner::PixelsOf(double mm) {
    return mm / ReportMmPerScreenPixel;
}

// --- the template ------------------------------------------------------------------------------

void TReportDesigner::Open(const QString &fileName) {
    SetTemplate(ReadReportTemplate(fileName), fileName);
}

// Takes the template over; a null one gives an empty report. The undo stack has to be emptied as
// well, because its commands find their objects by name and would otherwise act on the new
// template. Clearing it also makes the stack clean, so Modified is false afterwards.
void TReportDesigner::SetTemplate(std::unique_ptr<TReportTemplate> report, const QString &fileName) {
    EndPlace();
    m_undo->clear();
    m_selected.clear();
    // The old items go before the template they draw.
    m_scene->clear();
    m_report = report ? std::move(report) : std::make_unique<TReportTemplate>();
    m_fileName = fileName;
    ClearRefusal();
    ModelChanged();
    emit SelectionChanged();
}

void TReportDesigner::Save() {
    if (m_fileName.isEmpty())
        throw EReportError(QStringLiteral("Předloha sestavy nemá určen soubor."));
    // Compiling comes before writing: when it throws, the file is not touched and the template
    // still counts as modified. The stack is marked clean only once the save has returned.
    m_report->Compile();
    SaveReportTemplate(*m_report, m_fileName);
    m_undo->setClean();
}

// Compares the position in the undo stack with the last saved one, so undoing back to the saved
// state makes the template unmodified again.
bool TReportDesigner::Modified() const {
    return !m_undo->isClean();
}

// --- datasets ----------------------------------------------------------------------------------

void TReportDesigner::SetDataSets(const QStringList &names, TReportDataResolver *resolver) {
    m_dataSetNames = names;
    m_resolver = resolver;
    m_properties->ShowSelection();
}

// Names the resolver does not know are left out. Names that differ only in case count as one, and
// the first spelling is kept.
QStringList TReportDesigner::AvailableDataSources() const {
    QStringList sources;
    for (const QString &name : m_dataSetNames)
        if (DataSource(name) && !sources.contains(name, Qt::CaseInsensitive))
            sources << name;
    return sources;
}

TDataSet *TReportDesigner::DataSource(const QString &name) const {
    return m_resolver && !name.isEmpty() ? m_resolver->FindDataSet(name) : nullptr;
}

void TReportDesigner::SetAddOn(TReportDesignerAddOn *addOn) {
    m_addOn = addOn;
    // The add-on may supply its own items for elements, so those already on the scene are made
    // again.
    Rebuild();
}

// --- states ------------------------------------------------------------------------------------

TReportDesigner::TElementState TReportDesigner::ElementState(const TReportElement &element) const {
    TElementState state;
    state.band = element.Band() ? element.Band()->Name : QString();
    state.index = element.Band() ? element.Band()->IndexOf(&element) : -1;
    state.json = ReportElementJson(element);
    return state;
}

// Finds the element by the name in the state, in whichever band it is now. After this, pointers to
// it are dead, and so is the scene item that draws it until the next Rebuild.
void TReportDesigner::TakeElementState(const TElementState &state) {
    TReportElement *element = m_report->FindElement(state.json.value(QStringLiteral("Name")).toString());
    if (element && element->Band())
        element->Band()->RemoveElement(element);
}

// Makes a new element from the JSON, compiles it and inserts it at its recorded index, which keeps
// its order among the band's elements. A negative index counts as 0. Failures are logged and not
// thrown, since this runs inside undo and redo.
void TReportDesigner::PutElementState(const TElementState &state) {
    TReportBand *band = m_report->FindBand(state.band);
    if (!band) {
        qCWarning(lcReport) << "designer: no band" << state.band << "for an element";
        return;
    }
    try {
        std::unique_ptr<TReportElement> element = ReadReportElement(state.json);
        element->Compile();
        band->InsertElement(std::size_t(std::max(0, state.index)), std::move(element));
    } catch (const Exception &e) {
        // The state was read once before it became a command.
        qCWarning(lcReport) << "designer: an element state cannot be read again:" << e.Message();
    }
}

void TReportDesigner::TakeBandState(const TBandState &state) {
    if (TReportBand *band = m_report->FindBand(state.json.value(QStringLiteral("Name")).toString()))
        m_report->RemoveBand(band);
}

// Unlike a state for ReplaceBand, this one carries the elements, so they come back with the band
// and each has to be compiled before the band goes into the template.
void TReportDesigner::PutBandState(const TBandState &state) {
    try {
        std::unique_ptr<TReportBand> band = ReadReportBand(state.json);
        for (const auto &element : band->Elements())
            element->Compile();
        m_report->InsertBand(std::size_t(std::max(0, state.index)), std::move(band));
    } catch (const Exception &e) {
        qCWarning(lcReport) << "designer: a band state cannot be read again:" << e.Message();
    }
}

// Swaps the band for a new one with other properties but moves the existing elements over instead
// of making them again. The new band is read first, so a state that cannot be read leaves the old
// band untouched.
void TReportDesigner::ReplaceBand(const QString &name, const QJsonObject &json) {
    TReportBand *old = m_report->FindBand(name);
    if (!old)
        return;
    QJsonObject properties = json;
    // The elements are to come from the old band; a list in the state would add them a second
    // time.
    properties.remove(QStringLiteral("Elements"));
    std::unique_ptr<TReportBand> band;
    try {
        band = ReadReportBand(properties);
    } catch (const EReportError &e) {
        qCWarning(lcReport) << "designer: a band state cannot be read again:" << e.Message();
        return;
    }
    while (!old->Elements().empty())
        band->AddElement(old->RemoveElement(old->Elements().front().get()));
    // The index has to be asked for while the old band is still in the template, so that the new
    // one takes the same place.
    const int index = m_report->IndexOf(old);
    m_report->RemoveBand(old);
    m_report->InsertBand(std::size_t(index), std::move(band));
}

void TReportDesigner::ReplaceProperties(const QJsonObject &json) {
    try {
        ReadReportProperties(*m_report, json);
    } catch (const EReportError &e) {
        qCWarning(lcReport) << "designer: the report's state cannot be read again:" << e.Message();
    }
}

// Has to follow each change of the template before the scene is next painted or searched, as the
// items refer to elements and bands that may be gone. A selection whose object has vanished is
// dropped first, so the panel and the label already show the right thing. Only Changed is emitted
// here, not SelectionChanged.
void TReportDesigner::ModelChanged() {
    if (!m_selected.isEmpty() && !m_report->FindElement(m_selected) && !m_report->FindBand(m_selected))
        m_selected.clear();
    Rebuild();
    m_properties->ShowSelection();
    m_selectionLabel->setText(m_selected.isEmpty() ? QStringLiteral("Sestava") : m_selected);
    emit Changed();
}

// Reads and compiles an element that is not part of the template, to learn whether a state is
// valid. An expression error is thrown again with the element's name, so the message tells where
// the fault is.
std::unique_ptr<TReportElement> TReportDesigner::CheckedElement(const QJsonObject &json) {
    std::unique_ptr<TReportElement> element = ReadReportElement(json);
    try {
        element->Compile();
    } catch (const EReportExpressionError &e) {
        throw EReportError(QStringLiteral("Prvek %1: %2").arg(element->Name, e.Message()));
    }
    return element;
}

// Bands and elements share one set of names. The name passed as the exception counts as free
// whatever its case, so an object may keep its own name or change only its case, as from "Label1"
// to "label1".
bool TReportDesigner::NameTaken(const QString &name, const QString &except) const {
    if (name.compare(except, Qt::CaseInsensitive) == 0)
        return false;
    return m_report->FindBand(name) || m_report->FindElement(name);
}

// Takes the lowest free number, so gaps are filled: with Label1 and Label3 present the next name
// is Label2.
QString TReportDesigner::NewName(const QString &prefix) const {
    for (int i = 1;; ++i) {
        const QString name = prefix + QString::number(i);
        if (!NameTaken(name, QString()))
            return name;
    }
}

// Turns a class name into the start of an element name: "TFqrGauge" gives "Gauge" and "TShape"
// gives "Shape". In "Text" the letter after the T is small, so the name stays whole, as does
// "Label".
QString TReportDesigner::ElementPrefix(const QString &className) {
    if (className.startsWith(QStringLiteral("TFqr")))
        return className.mid(4);
    if (className.size() > 1 && className.startsWith(u'T') && className[1].isUpper())
        return className.mid(1);
    return className;
}

// Returns false in every case, so an editing method can report a lock and fail in a single return
// statement.
bool TReportDesigner::Refuse(const QString &text) {
    Refused(text);
    return false;
}

void TReportDesigner::Refused(const QString &text) {
    m_refusal = text;
    m_status->setText(text);
    emit RefusalChanged(text);
}

// Called by edits that go through, so that an old refusal does not stay in the status line. The
// signal is emitted only when there was something to clear.
void TReportDesigner::ClearRefusal() {
    if (m_refusal.isEmpty())
        return;
    m_refusal.clear();
    m_status->clear();
    emit RefusalChanged(QString());
}

// A checked change of an element becomes a command (nothing when it changes nothing).
bool TReportDesigner::PushElementChange(const TReportElement &element, const QJsonObject &after) {
    const TElementState before = ElementState(element);
    if (after == before.json)
        return true;
    const QString oldName = element.Name;
    const QString newName = after.value(QStringLiteral("Name")).toString();
    try {
        if (newName.trimmed().isEmpty())
            throw EReportError(QStringLiteral("Prvek musí mít název."));
        if (NameTaken(newName, oldName))
            throw EReportError(QStringLiteral("Název %1 už v předloze je.").arg(newName));
        CheckedElement(after);
    } catch (const EReportError &e) {
        ShowDesignError(e.Message());
        return false;
    }
    ClearRefusal();
    // The selection has to follow a rename before the push: ModelChanged runs inside it and would
    // drop a selected name that the template no longer has.
    if (m_selected.compare(oldName, Qt::CaseInsensitive) == 0)
        m_selected = newName;
    TElementState state = before;
    state.json = after;
    m_undo->push(
        new TDesignElementCommand(*this, QStringLiteral("Úprava prvku %1").arg(oldName), before, state));
    return true;
}

// The element passed in only supplies the state; the one in the template is made from the JSON by
// the command. That is why the result is looked up by name after the push. An empty or taken name
// is replaced by a new one first, and the element goes to the end of the band.
TReportElement *TReportDesigner::PushNewElement(std::unique_ptr<TReportElement> element, TReportBand &band) {
    if (element->Name.isEmpty() || NameTaken(element->Name, QString()))
        element->Name = NewName(ElementPrefix(element->ClassName()));
    TElementState state;
    state.band = band.Name;
    state.index = int(band.Elements().size());
    state.json = ReportElementJson(*element);
    const QString name = element->Name;
    ClearRefusal();
    m_undo->push(
        new TDesignElementCommand(*this, QStringLiteral("Vložení prvku %1").arg(name), std::nullopt, state));
    Select(name);
    return m_report->FindElement(name);
}

// --- commands ----------------------------------------------------------------------------------

TReportBand *TReportDesigner::AddBand(TBandKind kind, const QString &name) {
    const QString bandName = name.isEmpty() ? NewName(BandKindName(kind)) : name;
    if (NameTaken(bandName, QString())) {
        ShowDesignError(QStringLiteral("Název %1 už v předloze je.").arg(bandName));
        return nullptr;
    }
    // The band goes behind the last one whose rank is not higher than its own, or to the front if
    // there is none. Adding a Summary (8) to PageHeader (0), Detail (4) and PageFooter (9) gives
    // index 2, between Detail and PageFooter. A band of a kind already present follows those of
    // its kind.
    int index = 0;
    for (std::size_t i = 0; i < m_report->Bands().size(); ++i)
        if (BandRank(m_report->Bands()[i]->Kind) <= BandRank(kind))
            index = int(i) + 1;
    TBandState state;
    state.index = index;
    state.json = ReportBandJson(TReportBand(kind, bandName));
    ClearRefusal();
    m_undo->push(
        new TDesignBandCommand(*this, QStringLiteral("Přidání pásu %1").arg(bandName), std::nullopt, state));
    Select(bandName);
    return m_report->FindBand(bandName);
}

bool TReportDesigner::DeleteBand(const QString &name) {
    TReportBand *band = m_report->FindBand(name);
    if (!band)
        return false;
    // Deleting the band would delete its elements too, so a single element locked against deletion
    // keeps the whole band.
    for (const auto &element : band->Elements())
        if (element->Locks.blockDelete)
            return Refuse(QStringLiteral("Pás %1 nelze smazat: prvek %2 je uzamčen proti smazání.")
                              .arg(band->Name, element->Name));
    TBandState state;
    state.index = m_report->IndexOf(band);
    // Written with its elements, so that undo brings back the band and its contents together.
    state.json = ReportBandJson(*band);
    ClearRefusal();
    m_undo->push(new TDesignBandCommand(*this, QStringLiteral("Smazání pásu %1").arg(band->Name), state,
                                        std::nullopt));
    return true;
}

// The point is the element's top left corner in millimetres of the band. An unknown band or class
// gives null and leaves the template alone.
TReportElement *TReportDesigner::PlaceElement(const QString &className, const QString &bandName,
                                              QPointF point) {
    TReportBand *band = m_report->FindBand(bandName);
    std::unique_ptr<TReportElement> element = ReportElementKinds().Create(className);
    if (!band || !element)
        return nullptr;
    element->Name = NewName(ElementPrefix(className));
    element->Left = point.x();
    element->Top = point.y();
    // What a new element shows: a text its name, a field the first data source.
    if (auto *label = dynamic_cast<TReportLabel *>(element.get()))
        label->Caption = label->Name;
    if (auto *field = dynamic_cast<TReportDBText *>(element.get());
        field && !AvailableDataSources().isEmpty())
        field->DataSet = AvailableDataSources().front();
    return PushNewElement(std::move(element), *band);
}

// The add-on makes the element and gets the band and the point for it; it may return null to place
// nothing. The name is settled in PushNewElement, as for the engine's own kinds.
TReportElement *TReportDesigner::PlaceElement(int addOnKind, const QString &bandName, QPointF point) {
    TReportBand *band = m_report->FindBand(bandName);
    if (!band || !m_addOn)
        return nullptr;
    std::unique_ptr<TReportElement> element = m_addOn->CreateElement(addOnKind, *band, point);
    if (!element)
        return nullptr;
    return PushNewElement(std::move(element), *band);
}

bool TReportDesigner::MoveElement(const QString &name, const QString &bandName, QPointF topLeft) {
    TReportElement *element = m_report->FindElement(name);
    TReportBand *band = m_report->FindBand(bandName);
    if (!element || !band)
        return false;
    if (element->Locks.blockMove)
        return Refuse(QStringLiteral("Prvek %1 je uzamčen proti přesunu.").arg(element->Name));
    const TElementState before = ElementState(*element);
    TElementState after = before;
    // In another band the element goes to the end of the list; within its own band it keeps its
    // index and so its order among the others.
    if (band != element->Band()) {
        after.band = band->Name;
        after.index = int(band->Elements().size());
    }
    after.json.insert(QStringLiteral("Left"), topLeft.x());
    after.json.insert(QStringLiteral("Top"), topLeft.y());
    if (after.json == before.json && after.band == before.band)
        return true;
    ClearRefusal();
    m_undo->push(new TDesignElementCommand(*this, QStringLiteral("Přesun prvku %1").arg(element->Name),
                                           before, after));
    return true;
}

bool TReportDesigner::ResizeElement(const QString &name, const QRectF &rect) {
    TReportElement *element = m_report->FindElement(name);
    if (!element || rect.width() <= 0 || rect.height() <= 0)
        return false;
    if (element->Locks.blockResize)
        return Refuse(QStringLiteral("Prvek %1 je uzamčen proti změně velikosti.").arg(element->Name));
    // Dragging a left or top handle also shifts the element's corner, so a lock against moving
    // allows only sizes that leave the corner where it is.
    if (element->Locks.blockMove && (rect.left() != element->Left || rect.top() != element->Top))
        return Refuse(QStringLiteral("Prvek %1 je uzamčen proti přesunu.").arg(element->Name));
    QJsonObject after = ReportElementJson(*element);
    after.insert(QStringLiteral("Left"), rect.left());
    after.insert(QStringLiteral("Top"), rect.top());
    after.insert(QStringLiteral("Width"), rect.width());
    after.insert(QStringLiteral("Height"), rect.height());
    const TElementState before = ElementState(*element);
    if (after == before.json)
        return true;
    TElementState state = before;
    state.json = after;
    ClearRefusal();
    m_undo->push(new TDesignElementCommand(
        *this, QStringLiteral("Změna velikosti prvku %1").arg(element->Name), before, state));
    return true;
}

bool TReportDesigner::DeleteElement(const QString &name) {
    TReportElement *element = m_report->FindElement(name);
    if (!element)
        return false;
    if (element->Locks.blockDelete)
        return Refuse(QStringLiteral("Prvek %1 je uzamčen proti smazání.").arg(element->Name));
    ClearRefusal();
    m_undo->push(new TDesignElementCommand(*this, QStringLiteral("Smazání prvku %1").arg(element->Name),
                                           ElementState(*element), std::nullopt));
    return true;
}

// Tells whether the locks allow a property to change; an unknown element gives false. The locks
// themselves can be changed in any case, or a locked element could never be unlocked. Next,
// blockEdit bars all the rest, blockMove and blockResize bar the position and the size, and
// blockChange bars the properties that hold the element's content.
bool TReportDesigner::CanChangeElementProperty(const QString &name, const QString &key) const {
    const TReportElement *element = m_report->FindElement(name);
    if (!element)
        return false;
    if (key == u"Locks" || key.startsWith(QStringLiteral("Locks.")))
        return true;
    const TReportDesignLocks &locks = element->Locks;
    if (locks.blockEdit)
        return false;
    if (locks.blockMove && (key == u"Left" || key == u"Top"))
        return false;
    if (locks.blockResize && (key == u"Width" || key == u"Height"))
        return false;
    // Content means the properties the element's kind declares as a text, an expression or a
    // picture. Fonts, colours and the like stay editable, as does everything when the kind is not
    // registered.
    if (locks.blockChange)
        if (const TReportElementKind *kind = ReportElementKinds().Find(element->ClassName()))
            for (const TReportPropertyInfo &property : kind->properties)
                if (property.name == key && (property.type == TReportPropertyInfo::Type::Text ||
                                             property.type == TReportPropertyInfo::Type::Expression ||
                                             property.type == TReportPropertyInfo::Type::Picture))
                    return false;
    return true;
}

bool TReportDesigner::SetElementProperty(const QString &name, const QString &key, const QJsonValue &value) {
    TReportElement *element = m_report->FindElement(name);
    if (!element)
        return false;
    if (!CanChangeElementProperty(name, key)) {
        // Goes through the locks in the same order as CanChangeElementProperty to name the one
        // that applies; a new lock has to be added in both places. What is left at the end is
        // blockChange.
        const TReportDesignLocks &locks = element->Locks;
        if (locks.blockEdit)
            return Refuse(QStringLiteral("Prvek %1 je uzamčen proti úpravám.").arg(element->Name));
        if (locks.blockMove && (key == u"Left" || key == u"Top"))
            return Refuse(QStringLiteral("Prvek %1 je uzamčen proti přesunu.").arg(element->Name));
        if (locks.blockResize && (key == u"Width" || key == u"Height"))
            return Refuse(QStringLiteral("Prvek %1 je uzamčen proti změně velikosti.").arg(element->Name));
        return Refuse(QStringLiteral("Prvek %1 je uzamčen proti změně obsahu.").arg(element->Name));
    }
    // The class decides which kind of element is read back from the JSON, so it cannot be set as a
    // property.
    if (key == u"Class")
        return false;
    QJsonObject after = ReportElementJson(*element);
    SetJsonPath(after, key, value);
    return PushElementChange(*element, after);
}

bool TReportDesigner::SetBandProperty(const QString &name, const QString &key, const QJsonValue &value) {
    TReportBand *band = m_report->FindBand(name);
    if (!band || key == u"Kind" || key == u"Elements")
        return false;
    TBandState before;
    before.index = m_report->IndexOf(band);
    // Without the elements, as TDesignBandCommand expects when it has both states: a property
    // change then leaves the elements in place.
    before.json = ReportBandJson(*band, false);
    TBandState after = before;
    SetJsonPath(after.json, key, value);
    if (after.json == before.json)
        return true;
    const QString newName = after.json.value(QStringLiteral("Name")).toString();
    try {
        if (newName.trimmed().isEmpty())
            throw EReportError(QStringLiteral("Pás musí mít název."));
        if (NameTaken(newName, band->Name))
            throw EReportError(QStringLiteral("Název %1 už v předloze je.").arg(newName));
        CheckBandExpressions(*ReadReportBand(after.json));
    } catch (const EReportError &e) {
        ShowDesignError(e.Message());
        return false;
    }
    ClearRefusal();
    if (m_selected.compare(band->Name, Qt::CaseInsensitive) == 0)
        m_selected = newName;
    m_undo->push(
        new TDesignBandCommand(*this, QStringLiteral("Úprava pásu %1").arg(band->Name), before, after));
    return true;
}

bool TReportDesigner::SetReportProperty(const QString &key, const QJsonValue &value) {
    const QJsonObject before = ReportPropertiesJson(*m_report);
    QJsonObject after = before;
    SetJsonPath(after, key, value);
    if (after == before)
        return true;
    try {
        // The new properties are first read into a throwaway template, so a value that is not
        // accepted never reaches the real one.
        TReportTemplate check;
        ReadReportProperties(check, after);
    } catch (const EReportError &e) {
        ShowDesignError(e.Message());
        return false;
    }
    ClearRefusal();
    m_undo->push(new TDesignReportCommand(*this, QStringLiteral("Úprava sestavy"), before, after));
    return true;
}

QJsonValue TReportDesigner::ElementProperty(const QString &name, const QString &key) const {
    const TReportElement *element = m_report->FindElement(name);
    if (!element)
        return QJsonValue(QJsonValue::Undefined);
    QJsonObject json = ReportElementJson(*element);
    // The file leaves out a frame without lines; its width and colour are still the element's.
    if (!json.contains(QStringLiteral("Frame")))
        json.insert(QStringLiteral("Frame"), FrameJson(element->Frame));
    return JsonPathValue(json, key);
}

QJsonValue TReportDesigner::BandProperty(const QString &name, const QString &key) const {
    const TReportBand *band = m_report->FindBand(name);
    return band ? JsonPathValue(ReportBandJson(*band, false), key) : QJsonValue(QJsonValue::Undefined);
}

QJsonValue TReportDesigner::ReportProperty(const QString &key) const {
    return JsonPathValue(ReportPropertiesJson(*m_report), key);
}

// Offers the element to the add-on's dialog first. If the add-on does not handle it, the kind's
// first expression property opens in the expression builder; a kind without one gets the focus
// moved to the property panel. True means an edit was confirmed and accepted, even if it changed
// nothing.
bool TReportDesigner::EditElementProperties(const QString &name) {
    TReportElement *element = m_report->FindElement(name);
    if (!element)
        return false;
    if (element->Locks.blockEdit)
        return Refuse(QStringLiteral("Prvek %1 je uzamčen proti úpravám.").arg(element->Name));
    Select(element->Name);
    const TElementState before = ElementState(*element);
    bool confirmed = false;
    if (m_addOn && m_addOn->EditElement(*element, confirmed)) {
        const QJsonObject after = ReportElementJson(*element);
        if (!confirmed || after == before.json) {
            if (after != before.json) {
                // A dialog that was not confirmed leaves the element as it was.
                TakeElementState(before);
                PutElementState(before);
                // Taking and putting the state has replaced the element without a command, so the
                // scene still refers to the old one and has to be rebuilt by hand.
                ModelChanged();
            }
            return confirmed;
        }
        // The dialog changed the element itself: it goes back, and the command puts the change.
        TakeElementState(before);
        PutElementState(before);
        TReportElement *restored =
            m_report->FindElement(before.json.value(QStringLiteral("Name")).toString());
        if (!restored || !PushElementChange(*restored, after)) {
            // No command was pushed, so nothing has rebuilt the scene since the element was
            // replaced above.
            ModelChanged();
            return false;
        }
        return true;
    }
    if (const TReportElementKind *kind = ReportElementKinds().Find(element->ClassName()))
        for (const TReportPropertyInfo &property : kind->properties)
            if (property.type == TReportPropertyInfo::Type::Expression) {
                QString text = ElementProperty(element->Name, property.name).toString();
                const QString elementName = element->Name;
                if (!CanChangeElementProperty(elementName, property.name))
                    return Refuse(QStringLiteral("Prvek %1 je uzamčen proti změně obsahu.").arg(elementName));
                if (!ReportExpressionBuilder(text, this, true, this))
                    return false;
                return SetElementProperty(elementName, property.name, text);
            }
    m_properties->setFocus();
    return false;
}

// Commands pushed until the matching EndMacro are undone and redone as one step; the calls have to
// be paired.
void TReportDesigner::BeginMacro(const QString &text) {
    m_undo->beginMacro(text);
}

void TReportDesigner::EndMacro() {
    m_undo->endMacro();
}

// --- placing -----------------------------------------------------------------------------------

void TReportDesigner::BeginPlace(const QString &className, bool keep) {
    RaisePaletteButtons();
    m_place = TPlace{className, 0, keep};
    m_view->viewport()->setCursor(Qt::CrossCursor);
}

void TReportDesigner::BeginPlace(int addOnKind, bool keep) {
    RaisePaletteButtons();
    m_place = TPlace{QString(), addOnKind, keep};
    m_view->viewport()->setCursor(Qt::CrossCursor);
}

// May also be called when nothing is being placed; the cursor and the buttons are reset anyway,
// but PlaceEnded is emitted only when a placing really ended.
void TReportDesigner::EndPlace() {
    const bool was = m_place.has_value();
    m_place.reset();
    m_view->viewport()->unsetCursor();
    RaisePaletteButtons();
    if (was)
        emit PlaceEnded();
}

TReportElement *TReportDesigner::PlaceAt(QPointF scenePoint) {
    QPointF local;
    TReportBand *band = BandAt(scenePoint, &local);
    if (!m_place || !band)
        return nullptr;
    // Copied because EndPlace resets m_place. A press outside the bands has returned above, so the
    // placing goes on after a miss.
    const TPlace place = *m_place;
    if (!place.keep)
        EndPlace();
    // Rounded to whole pixels before conversion and never negative, so a new element starts on the
    // same pixel grid that dragging uses.
    const QPointF point(MmOf(std::round(std::max(0.0, local.x()))),
                        MmOf(std::round(std::max(0.0, local.y()))));
    return place.className.isEmpty() ? PlaceElement(place.addOnKind, band->Name, point)
                                     : PlaceElement(place.className, band->Name, point);
}

// Makes a button part of the palette, where one pressed button shows what is being placed. The
// designer keeps the pointer and unchecks the button at each start and end of placing, so the
// button has to live as long as the palette is in use.
void TReportDesigner::AddPaletteButton(QAbstractButton *button) {
    button->setCheckable(true);
    if (button->parentWidget() != m_palette)
        m_palette->addWidget(button);
    // The modifiers of the press (Shift keeps placing) reach the click through the button.
    button->installEventFilter(this);
    m_paletteButtons.push_back(button);
}

void TReportDesigner::RaisePaletteButtons() {
    for (QAbstractButton *button : m_paletteButtons)
        button->setChecked(false);
}

// Reads what eventFilter stored on the button. A button that was never pressed has no such
// property; the value then converts to 0, which means no modifiers.
Qt::KeyboardModifiers TReportDesigner::PressModifiers(const QAbstractButton *button) {
    return Qt::KeyboardModifiers(button->property("PressModifiers").toInt());
}

// Only notes the modifiers and lets the event through, so the button still handles the press
// itself. Key presses count too, as a button can be clicked from the keyboard.
bool TReportDesigner::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonPress)
        watched->setProperty("PressModifiers", int(static_cast<QMouseEvent *>(event)->modifiers()));
    else if (event->type() == QEvent::KeyPress)
        watched->setProperty("PressModifiers", int(static_cast<QKeyEvent *>(event)->modifiers()));
    return QWidget::eventFilter(watched, event);
}

// --- selection and view ------------------------------------------------------------------------

void TReportDesigner::Select(const QString &name) {
    QString found;
    if (const TReportElement *element = m_report->FindElement(name))
        found = element->Name;
    else if (const TReportBand *band = m_report->FindBand(name))
        found = band->Name;
    if (found == m_selected)
        return;
    m_selected = found;
    m_scene->update();
    m_properties->ShowSelection();
    m_selectionLabel->setText(m_selected.isEmpty() ? QStringLiteral("Sestava") : m_selected);
    emit SelectionChanged();
}

void TReportDesigner::SetShowFrames(bool show) {
    m_showFrames = show;
    m_scene->update();
}

// Keeps the zoom between 25 and 400 percent. Only the view's transform changes, 150 giving a scale
// of 1.5, so scene coordinates stay pixels at 100 % and the mouse code needs no regard for the
// zoom.
void TReportDesigner::SetZoom(int percent) {
    m_zoom = std::clamp(percent, 25, 400);
    m_view->setTransform(QTransform::fromScale(m_zoom / 100.0, m_zoom / 100.0));
}

// Clears the scene and lays the bands out one below another, each with its caption above it. With
// band areas 100 and 50 pixels high, the first sits at y = 16, the next starts at 16 + 100 + 6 =
// 122 and sits at 138, and y ends at 194.
void TReportDesigner::Rebuild() {
    // A drag under way refers to items that are about to be deleted, so it ends here.
    m_drag = TDrag::None;
    m_scene->clear();
    const double width = PixelsOf(m_report->BandWidth());
    double y = 0.0;
    for (const auto &band : m_report->Bands()) {
        auto *bandItem = new TReportBandItem(*band, *this);
        bandItem->setPos(0.0, y + TReportBandItem::CaptionHeight);
        m_scene->addItem(bandItem);
        for (const auto &element : band->Elements()) {
            // The add-on may supply its own item for the element; null means the standard one is
            // used.
            TReportDesignItem *item = m_addOn ? m_addOn->CreateItem(*element) : nullptr;
            if (!item)
                item = new TReportDesignItem(*element, *this);
            // As a child of the band's item, the element's position counts from the band's corner,
            // just as Left and Top do in the model.
            item->setParentItem(bandItem);
            item->setPos(PixelsOf(element->Left), PixelsOf(element->Top));
        }
        y += TReportBandItem::CaptionHeight + bandItem->BandRect().height() + TReportBandItem::Gap;
    }
    m_scene->setSceneRect(QRectF(-8.0, -8.0, std::max(width, 100.0) + 16.0, std::max(y, 50.0) + 16.0));
}

// The item is valid only until the next Rebuild, so it should be fetched again rather than kept.
// Null if no element has the name, whatever its case.
TReportDesignItem *TReportDesigner::ItemOf(const QString &name) const {
    for (QGraphicsItem *item : m_scene->items())
        if (auto *design = dynamic_cast<TReportDesignItem *>(item);
            design && design->Element().Name.compare(name, Qt::CaseInsensitive) == 0)
            return design;
    return nullptr;
}

QRectF TReportDesigner::ElementSceneRect(const QString &name) const {
    const TReportDesignItem *item = ItemOf(name);
    return item ? item->mapRectToScene(item->ElementRect()) : QRectF();
}

QRectF TReportDesigner::BandSceneRect(const QString &name) const {
    for (QGraphicsItem *item : m_scene->items())
        if (auto *band = dynamic_cast<TReportBandItem *>(item);
            band && band->Band().Name.compare(name, Qt::CaseInsensitive) == 0)
            return band->mapRectToScene(band->BandRect());
    return QRectF();
}

// Looks only at the band's own area, so a point on a caption or in the gap between bands gives
// null. The local point is in pixels from the band's top left corner and is set only when a band
// is found.
TReportBand *TReportDesigner::BandAt(QPointF scenePoint, QPointF *local) const {
    for (QGraphicsItem *item : m_scene->items())
        if (auto *band = dynamic_cast<TReportBandItem *>(item)) {
            const QPointF point = band->mapFromScene(scenePoint);
            if (band->BandRect().contains(point)) {
                if (local)
                    *local = point;
                return &band->Band();
            }
        }
    return nullptr;
}

// The point has to lie in the element's own rectangle; a hit on something its item draws outside
// it, such as a handle, does not count.
TReportDesignItem *TReportDesigner::ElementAt(QPointF scenePoint) const {
    // items() lists the topmost first.
    for (QGraphicsItem *item : m_scene->items(scenePoint))
        if (auto *design = dynamic_cast<TReportDesignItem *>(item);
            design && design->ElementRect().contains(design->mapFromScene(scenePoint)))
            return design;
    return nullptr;
}

// --- mouse and keys ----------------------------------------------------------------------------

void TReportDesigner::MouseDown(QPointF scenePoint, Qt::KeyboardModifiers) {
    m_drag = TDrag::None;
    m_dragRefused = false;
    if (m_place) {
        PlaceAt(scenePoint);
        return;
    }
    m_dragStart = scenePoint;
    if (TReportDesignItem *selected = m_selected.isEmpty() ? nullptr : ItemOf(m_selected)) {
        const QPointF point = selected->mapFromScene(scenePoint);
        const auto handles = TReportDesignItem::Handles(selected->ElementRect());
        for (int i = 0; i < int(handles.size()); ++i)
            if (handles[std::size_t(i)].contains(point)) {
                m_drag = TDrag::Resize;
                m_dragName = selected->Element().Name;
                m_dragHandle = i;
                return;
            }
    }
    if (TReportDesignItem *item = ElementAt(scenePoint)) {
        Select(item->Element().Name);
        m_drag = TDrag::Move;
        m_dragName = item->Element().Name;
        return;
    }
    for (QGraphicsItem *item : m_scene->items())
        if (auto *band = dynamic_cast<TReportBandItem *>(item)) {
            const QPointF point = band->mapFromScene(scenePoint);
            const QRectF rect = band->BandRect();
            // Three pixels on either side of the edge are enough to grab it: with the bottom at
            // 100, any y from 97 to 103 starts a height drag.
            if (point.x() >= rect.left() && point.x() <= rect.right() &&
                std::abs(point.y() - rect.bottom()) <= 3.0) {
                Select(band->Band().Name);
                m_drag = TDrag::BandHeight;
                m_dragName = band->Band().Name;
                return;
            }
        }
    // A press on a caption is missed by BandAt, so the band's item under the point is taken next.
    // A press outside all bands selects the report.
    TReportBand *band = BandAt(scenePoint);
    if (!band)
        for (QGraphicsItem *item : m_scene->items(scenePoint))
            if (auto *bandItem = dynamic_cast<TReportBandItem *>(item)) {
                band = &bandItem->Band();
                break;
            }
    Select(band ? band->Name : QString());
}

// Shows the drag on the items only; the model stays unchanged until MouseUp. The whole distance
// from the start is applied to the model's values each time, so rounding does not add up over many
// moves.
void TReportDesigner::MouseMove(QPointF scenePoint) {
    if (m_drag == TDrag::None || m_dragRefused)
        return;
    const QPointF delta(std::round(scenePoint.x() - m_dragStart.x()),
                        std::round(scenePoint.y() - m_dragStart.y()));
    if (m_drag == TDrag::BandHeight) {
        TReportBand *band = m_report->FindBand(m_dragName);
        for (QGraphicsItem *item : m_scene->items())
            if (auto *bandItem = dynamic_cast<TReportBandItem *>(item);
                bandItem && band && &bandItem->Band() == band)
                bandItem->SetPreviewHeight(std::max(1.0, std::round(PixelsOf(band->Height)) + delta.y()));
        return;
    }
    TReportDesignItem *item = ItemOf(m_dragName);
    if (!item || delta.isNull())
        return;
    const TReportElement &element = item->Element();
    if (m_drag == TDrag::Move) {
        if (element.Locks.blockMove) {
            // Marks the drag as refused, so the message comes once and not with each further move,
            // and MouseUp does not try the change again.
            m_dragRefused = true;
            Refused(QStringLiteral("Prvek %1 je uzamčen proti přesunu.").arg(element.Name));
            return;
        }
        item->setPos(QPointF(PixelsOf(element.Left), PixelsOf(element.Top)) + delta);
        return;
    }
    if (element.Locks.blockResize) {
        m_dragRefused = true;
        Refused(QStringLiteral("Prvek %1 je uzamčen proti změně velikosti.").arg(element.Name));
        return;
    }
    item->SetPreviewRect(ResizedRect(item->ElementRect(), m_dragHandle, delta));
}

// Ends the drag and lets FinishDrag turn it into a command. The kind is copied first, since m_drag
// is reset before the work and Rebuild resets it too.
void TReportDesigner::MouseUp(QPointF scenePoint) {
    const TDrag drag = m_drag;
    m_drag = TDrag::None;
    if (drag == TDrag::None)
        return;
    // A drag that ends in no command leaves the items where the model has them.
    const int index = m_undo->index();
    if (!m_dragRefused)
        FinishDrag(drag, scenePoint);
    if (m_undo->index() == index)
        Rebuild();
}

// Repeats the calculation of the preview from the final mouse position and hands the result, in
// millimetres, to the same methods that other callers use, so locks and undo work alike. A drag
// that ends less than about half a pixel from its start changes nothing.
void TReportDesigner::FinishDrag(TDrag drag, QPointF scenePoint) {
    const QPointF delta(std::round(scenePoint.x() - m_dragStart.x()),
                        std::round(scenePoint.y() - m_dragStart.y()));
    if (delta.isNull())
        return;
    if (drag == TDrag::BandHeight) {
        // The height is at least one pixel: a band 40 pixels high dragged up by 60 gives max(1,
        // -20) = 1.
        if (const TReportBand *band = m_report->FindBand(m_dragName))
            SetBandProperty(band->Name, QStringLiteral("Height"),
                            MmOf(std::max(1.0, std::round(PixelsOf(band->Height)) + delta.y())));
        return;
    }
    const TReportElement *element = m_report->FindElement(m_dragName);
    if (!element)
        return;
    const QPointF origin(std::round(PixelsOf(element->Left)), std::round(PixelsOf(element->Top)));
    if (drag == TDrag::Move) {
        // Dropped on another band, the element goes there; elsewhere it stays in its own.
        QPointF local;
        TReportBand *target = BandAt(scenePoint, &local);
        QPointF topLeft = origin + delta;
        if (target && target != element->Band()) {
            // Where the pointer holds the element (the item is shown moved by delta meanwhile).
            const QPointF grip = m_dragStart - (ElementSceneRect(m_dragName).topLeft() - delta);
            topLeft = local - grip;
        } else {
            target = element->Band();
        }
        // An element can be dropped no further left or up than its band's corner; to the right and
        // below there is no limit here.
        topLeft = QPointF(std::max(0.0, std::round(topLeft.x())), std::max(0.0, std::round(topLeft.y())));
        MoveElement(element->Name, target->Name, QPointF(MmOf(topLeft.x()), MmOf(topLeft.y())));
        return;
    }
    const TReportDesignItem *item = ItemOf(m_dragName);
    if (!item)
        return;
    // The item's rectangle starts at its own corner, so it is resized there and then shifted to
    // its place in the band. An element at (20, 10), 50 by 30, with handle 0 moved by (-5, 4)
    // becomes (-5, 4) with 55 by 26, and after the shift its corner is at (15, 14).
    const QRectF rect = ResizedRect(item->ElementRect(), m_dragHandle, delta).translated(origin);
    ResizeElement(element->Name,
                  QRectF(MmOf(rect.left()), MmOf(rect.top()), MmOf(rect.width()), MmOf(rect.height())));
}

void TReportDesigner::MouseDoubleClick(QPointF scenePoint) {
    // Ends any drag a press has begun, so that the release which follows a double click does not
    // finish it as a move.
    m_drag = TDrag::None;
    if (TReportDesignItem *item = ElementAt(scenePoint))
        EditElementProperties(item->Element().Name);
}

// Returns whether the key was used, so the caller can pass others on. Escape counts only while
// placing. Delete counts whenever something is selected, even if a lock then refuses the deletion.
bool TReportDesigner::KeyDown(int key) {
    if (key == Qt::Key_Escape && m_place) {
        EndPlace();
        return true;
    }
    if (key == Qt::Key_Delete && !m_selected.isEmpty()) {
        if (m_report->FindElement(m_selected))
            DeleteElement(m_selected);
        else
            DeleteBand(m_selected);
        return true;
    }
    return false;
}
