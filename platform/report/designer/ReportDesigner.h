#pragma once
// TReportDesigner: the end-user designer of report templates. It edits the engine's model
// (TReportTemplate) itself: the view shows every band as a strip as wide as the page between its
// margins, with its name and kind above it, and every element as an item at its place; the
// palette places elements of the engine's kinds (and of an add-on's, through its buttons); the
// property panel edits the selected element, band or, with nothing selected, the report.
//
// Every change is a command on the undo stack (place, move, resize, delete, a property, an
// add-on's dialog, a band added or deleted), so each can be undone and redone; the stack is
// clean right after loading or saving. The commands work on the elements by name and keep their
// states in the template file's form (ReportTemplateFile.h), so an undone change gives back the
// same file. A command returns false when it is refused; nothing changes then:
//   - the element's locks: BlockMove refuses moving (also Left and Top), BlockResize resizing
//     (also Width and Height), BlockDelete deleting (also with its band), BlockEdit any property
//     but the locks and the property dialogs, BlockChange what the element prints: its kind's
//     own properties of the types Text, Expression and Picture (text, caption, expression,
//     dataset, field, picture). The locks themselves stay editable. A refusal by a lock is told
//     in the status line (RefusalText), so dragging a locked element does not raise boxes;
//   - a value the template cannot take (an expression the parser refuses, an empty or repeated
//     name, a value of a wrong type): a message box with the reason, and the editor keeps the
//     text typed, so the user can mend it.
//
// Coordinates: the model keeps millimetres; the view draws screen pixels at 100 % (96 to the
// inch) times the zoom; placing, moving and resizing work in whole pixels.
//
// Save writes the whole template beside the file and renames it over, so a failed save (a
// read-only folder, a full disk) leaves the file as it was and the changes unsaved.

#include "platform/report/ReportModel.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QGraphicsView;
class QLabel;
class QToolBar;
class QUndoStack;
class TDataSet;
class TReportDataResolver;
class TReportDesignItem;
class TReportDesignScene;
class TReportPropertyPanel;
class TReportTextMeasurer;

// A field of a data source as the designer offers it.
struct TDesignField {
    QString name;
    QString label;
    bool visible = true;
};
// The fields of a dataset: its fields, or for a closed one without fields the definitions its
// storage gives (labelled by their names). Nothing when they cannot be read (logged).
std::vector<TDesignField> DesignFields(TDataSet *dataSet);

// What a higher layer adds to the designer: element kinds of its own (numbered by the add-on,
// from 100 up), the items that draw its elements, and property dialogs.
class TReportDesignerAddOn {
public:
    virtual ~TReportDesignerAddOn() = default;
    // A new element of the kind with its size, its left top corner at the point (millimetres in
    // the band); the designer names it and adds it. Null: nothing is placed (the add-on has told
    // the user why).
    virtual std::unique_ptr<TReportElement> CreateElement(int kind, TReportBand &band, QPointF point) = 0;
    // The item that draws the element; null: the designer's own.
    virtual TReportDesignItem *CreateItem(TReportElement &element) = 0;
    // Offered every element whose properties are edited, before the designer's own editing.
    // False: not handled. True: handled, and `confirmed` tells whether the user confirmed it; a
    // confirmed change of the element becomes one undo step.
    virtual bool EditElement(TReportElement &element, bool &confirmed) = 0;
};

class TReportDesigner : public QWidget {
    Q_OBJECT
public:
    explicit TReportDesigner(QWidget *parent = nullptr);
    ~TReportDesigner() override;

    // --- the template ---------------------------------------------------------------------------
    // Loads a template file; a file that is not a usable template of ours throws EReportError
    // with the loader's message, and the designer keeps what it had.
    void Open(const QString &fileName);
    // Takes a template and the file it is saved to; the undo stack starts afresh.
    void SetTemplate(std::unique_ptr<TReportTemplate> report, const QString &fileName);
    TReportTemplate &Template() const { return *m_report; }
    const QString &FileName() const { return m_fileName; }
    // Checks the template as the loader will (names, expressions) and writes it (EReportError,
    // EInOutError: the file stays as it was and the changes stay unsaved).
    void Save();
    // Changes since loading or saving.
    bool Modified() const;
    QUndoStack &UndoStack() const { return *m_undo; }

    // --- datasets -------------------------------------------------------------------------------
    // The names offered (the run's datasets) and where the datasets are found.
    void SetDataSets(const QStringList &names, TReportDataResolver *resolver);
    const QStringList &AvailableDataSetNames() const { return m_dataSetNames; }
    // The offered names whose dataset is found: the data sources of the dialogs, in order.
    QStringList AvailableDataSources() const;
    // The dataset of a name (letter case ignored); null when it is not found.
    TDataSet *DataSource(const QString &name) const;
    TReportDataResolver *DataResolver() const { return m_resolver; }

    void SetAddOn(TReportDesignerAddOn *addOn);
    TReportDesignerAddOn *AddOn() const { return m_addOn; }

    // --- commands (one undo step each; false or null when refused) ------------------------------
    // A band of the kind, among the bands in the order they print; an empty name is made up.
    TReportBand *AddBand(TBandKind kind, const QString &name = QString());
    bool DeleteBand(const QString &name);
    // Places an element of an engine kind (its class name) or of an add-on kind at the point
    // (millimetres in the band).
    TReportElement *PlaceElement(const QString &className, const QString &band, QPointF point);
    TReportElement *PlaceElement(int addOnKind, const QString &band, QPointF point);
    // Moves the element's left top corner to the point of the band (it may change bands).
    bool MoveElement(const QString &name, const QString &band, QPointF topLeft);
    bool ResizeElement(const QString &name, const QRectF &rect);
    bool DeleteElement(const QString &name);
    // One property by its key in the template file ("Caption", "Font.Size", "Locks.BlockMove",
    // "Pen.Color"); an object for "Font" or "Frame" replaces those keys it holds.
    bool SetElementProperty(const QString &name, const QString &key, const QJsonValue &value);
    bool SetBandProperty(const QString &name, const QString &key, const QJsonValue &value);
    // The report's own properties ("ReportTitle", "DataSet", "Page.LeftMargin", ...).
    bool SetReportProperty(const QString &key, const QJsonValue &value);
    // Edits the element's properties: the add-on's dialog first; an element it does not handle
    // gets the expression builder when its kind has an expression, else the property panel.
    bool EditElementProperties(const QString &name);
    // The element's value of a key ("Font.Charset"); undefined when there is none.
    QJsonValue ElementProperty(const QString &name, const QString &key) const;
    QJsonValue BandProperty(const QString &name, const QString &key) const;
    QJsonValue ReportProperty(const QString &key) const;
    // Whether a command may change the key of the element now (its locks).
    bool CanChangeElementProperty(const QString &name, const QString &key) const;
    // Several commands as one undo step (the maintainer's commands).
    void BeginMacro(const QString &text);
    void EndMacro();

    // --- placing --------------------------------------------------------------------------------
    // The next click on a band places an element of the kind; with `keep` every click does, until
    // EndPlace (Esc, or another palette button).
    void BeginPlace(const QString &className, bool keep);
    void BeginPlace(int addOnKind, bool keep);
    void EndPlace();
    bool Placing() const { return m_place.has_value(); }
    bool KeepPlacing() const { return m_place && m_place->keep; }
    // Places at a point of the view's scene (what a click does while placing); null when the
    // point is on no band or the element is refused.
    TReportElement *PlaceAt(QPointF scenePoint);
    // A button that starts placing (it joins the palette): it is raised when placing ends or
    // another kind is chosen.
    void AddPaletteButton(QAbstractButton *button);
    // The modifiers held when a palette button was last pressed (Shift keeps placing).
    static Qt::KeyboardModifiers PressModifiers(const QAbstractButton *button);

    // --- selection and view ---------------------------------------------------------------------
    // An element or band by name; empty: the report.
    void Select(const QString &name);
    const QString &Selected() const { return m_selected; }
    bool ShowFrames() const { return m_showFrames; }
    void SetShowFrames(bool show);
    QColor FrameColor() const { return m_frameColor; }
    Qt::PenStyle FramePenStyle() const { return m_framePenStyle; }
    // Zoom in per cent of 100 % (96 pixels to the inch).
    int Zoom() const { return m_zoom; }
    void SetZoom(int percent);

    // Where an element or a band is in the view's scene (empty when not there).
    QRectF ElementSceneRect(const QString &name) const;
    QRectF BandSceneRect(const QString &name) const;

    // The last refusal by a lock ("Prvek X je uzamčen proti přesunu."), empty after a command
    // that went through.
    const QString &RefusalText() const { return m_refusal; }

    QGraphicsView *View() const { return m_view; }
    QToolBar *Palette() const { return m_palette; }
    TReportPropertyPanel *Properties() const { return m_properties; }
    TReportTextMeasurer &Measurer() const { return *m_measurer; }

    // Pixels at 100 % per millimetre, and back.
    static double PixelsPerMm();
    static double MmOf(double pixels);
    static double PixelsOf(double mm);

    // --- mouse and keys (the view's scene hands them over) --------------------------------------
    void MouseDown(QPointF scenePoint, Qt::KeyboardModifiers modifiers);
    void MouseMove(QPointF scenePoint);
    void MouseUp(QPointF scenePoint);
    void MouseDoubleClick(QPointF scenePoint);
    // Delete removes the selected element or band, Esc ends placing.
    bool KeyDown(int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // After every command, undo and redo, and after a template was taken.
    void Changed();
    void SelectionChanged();
    // Placing ended; its buttons are raised.
    void PlaceEnded();
    void RefusalChanged(const QString &text);

private:
    friend class TDesignElementCommand;
    friend class TDesignBandCommand;
    friend class TDesignReportCommand;

    struct TPlace {
        QString className;
        int addOnKind = 0;
        bool keep = false;
    };
    enum class TDrag { None, Move, Resize, BandHeight };

    // What the commands swap: an element or a band with its place, the report's properties.
    struct TElementState {
        QString band;
        int index = -1;
        QJsonObject json;
    };
    struct TBandState {
        int index = -1;
        QJsonObject json; // with the elements when the band comes or goes
    };
    void TakeElementState(const TElementState &state);
    void PutElementState(const TElementState &state);
    void TakeBandState(const TBandState &state);
    void PutBandState(const TBandState &state);
    void ReplaceBand(const QString &name, const QJsonObject &json);
    void ReplaceProperties(const QJsonObject &json);
    // After a command changed the model: the view, the panel, the signal.
    void ModelChanged();

    TElementState ElementState(const TReportElement &element) const;
    // The element as the state reads; EReportError or EReportExpressionError when it cannot be.
    static std::unique_ptr<TReportElement> CheckedElement(const QJsonObject &json);
    bool PushElementChange(const TReportElement &element, const QJsonObject &after);
    TReportElement *PushNewElement(std::unique_ptr<TReportElement> element, TReportBand &band);
    bool NameTaken(const QString &name, const QString &except) const;
    QString NewName(const QString &prefix) const;
    bool Refuse(const QString &text);
    void Refused(const QString &text);
    void ClearRefusal();
    static QString ElementPrefix(const QString &className);

    void Rebuild();
    TReportDesignItem *ItemOf(const QString &name) const;
    TReportBand *BandAt(QPointF scenePoint, QPointF *local = nullptr) const;
    TReportDesignItem *ElementAt(QPointF scenePoint) const;
    void RaisePaletteButtons();
    void FinishDrag(TDrag drag, QPointF scenePoint);

    std::unique_ptr<TReportTemplate> m_report;
    QString m_fileName;
    std::unique_ptr<QUndoStack> m_undo;
    std::unique_ptr<TReportTextMeasurer> m_measurer;
    QStringList m_dataSetNames;
    TReportDataResolver *m_resolver = nullptr;
    TReportDesignerAddOn *m_addOn = nullptr;
    std::optional<TPlace> m_place;
    QString m_selected;
    QString m_refusal;
    bool m_showFrames = true;
    QColor m_frameColor = QColor(0x80, 0x80, 0x80);
    Qt::PenStyle m_framePenStyle = Qt::DotLine;
    int m_zoom = 100;

    // The drag in progress.
    TDrag m_drag = TDrag::None;
    QString m_dragName;
    QPointF m_dragStart;
    int m_dragHandle = -1;
    bool m_dragRefused = false;

    TReportDesignScene *m_scene = nullptr;
    QGraphicsView *m_view = nullptr;
    QToolBar *m_palette = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_selectionLabel = nullptr;
    TReportPropertyPanel *m_properties = nullptr;
    std::vector<QAbstractButton *> m_paletteButtons;
};
