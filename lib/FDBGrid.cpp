/*
 * Draws and drives a database grid: cells, column titles with sort and mark glyphs, a row
 * indicator, an in-place check box for Boolean cells and a pop-up editor for memo cells. Keys
 * reach HandleKey from three places: the grid itself, an open cell editor through EditorKey, and
 * the check box. A value pending in an editor or the box must be written to its field before the
 * dataset moves, saves or inserts, so those paths commit or call EndEdit first. New records are
 * prepared from the data link's callbacks, and the title height is recomputed whenever captions,
 * glyphs or columns change.
 */
#include "lib/FDBGrid.h"

#include "lib/DataSetUtils.h"
#include "lib/EditPainting.h"
#include "lib/FEdPopMenu.h"
#include "lib/FTable.h"
#include "lib/Glyphs.h"
#include "lib/KeyTables.h"
#include "lib/Logging.h"
#include "lib/MarkedRows.h"
#include "lib/MemoEdit.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TStringField.h"
#include "platform/ui/ControlEvents.h"
#include "platform/ui/DialogService.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>

namespace {

// Least caption width in pixels: PlanTitleGlyphs and TitleTextWidth give up glyphs before the text
// gets narrower. With 10-pixel sort and mark glyphs, a 50-pixel cell keeps both (30 left for
// text), a 40-pixel cell loses the sort glyph (20 would be left, 30 without it), and a 30-pixel
// cell loses both and gives the text all 30.
constexpr int MinCaptionWidth = 26;

// A null field gives false here and in the two tests below, so callers may pass SelectedField() or
// ColumnField() unchecked.
bool IsMemo(const TField *field) {
    return field && (field->DataType() == ftMemo || field->DataType() == ftFmtMemo);
}

bool IsBoolean(const TField *field) {
    return field && field->DataType() == ftBoolean;
}

bool IsFloat(const TField *field) {
    return field &&
           (field->DataType() == ftFloat || field->DataType() == ftCurrency || field->DataType() == ftBCD);
}

// Unlike the type tests above, this one needs a field that is not null.
Qt::Alignment FieldAlignment(const TField *field) {
    return HorizontalAlignment(field->Alignment());
}

// A raised edge inside a fixed cell.
void DrawRaisedEdge(QPainter *painter, const QRect &rect, const QPalette &palette) {
    // Dark goes first, so the two corners both colours share, top right and bottom left, end up
    // light.
    painter->setPen(palette.color(QPalette::Dark));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->setPen(palette.color(QPalette::Light));
    painter->drawLine(rect.topLeft(), rect.topRight());
    painter->drawLine(rect.topLeft(), rect.bottomLeft());
}

// Paints the data cells: the mark colour of marked rows, check glyphs in Boolean cells, memo
// text from the top left corner, pictures; hands its editors' keys to the grid first.
class TFDBGridDelegate : public QStyledItemDelegate {
public:
    explicit TFDBGridDelegate(TFDBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // The row's mark colour is the starting point, then OnCalcCellColor may change both colours
    // and the highlighted flag, and the highlight is applied last. A handler that leaves
    // highlighted true therefore gets the palette's highlight colours whatever it set, and one
    // that wants its own colours on the selected cell has to clear the flag.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        TField *field = m_grid->GridModel()->ColumnField(index.column());
        const bool selected = opt.state & QStyle::State_Selected;
        bool highlighted = selected;
        QColor color = opt.backgroundBrush.style() != Qt::NoBrush ? opt.backgroundBrush.color()
                                                                  : opt.palette.color(QPalette::Base);
        // A marked row implies that MarkedRows() is not null, which the line taking the mark
        // colour relies on.
        const bool marked = m_grid->IsRowMarked(index.row());
        if (marked)
            color = m_grid->MarkedRows()->MarkColor();
        QColor text = opt.palette.color(QPalette::Text);
        if (m_grid->OnCalcCellColor)
            m_grid->OnCalcCellColor(m_grid, index.column(), index.row(), opt.state, highlighted, color, text,
                                    marked);
        if (m_grid->OnCellFont)
            m_grid->OnCellFont(m_grid, index.row(), opt.font);
        if (highlighted) {
            color = opt.palette.color(QPalette::Highlight);
            text = opt.palette.color(QPalette::HighlightedText);
        }
        // Plain cells go through the style with the colours chosen above. The selected state is
        // taken off first, otherwise the style would paint its own selection over them; that is
        // also why the highlighted text colour is put into the ordinary Text role.
        if (!field || (!IsBoolean(field) && !IsMemo(field) && field->DataType() != ftGraphic)) {
            opt.backgroundBrush = color;
            opt.state &= ~QStyle::State_Selected;
            opt.palette.setColor(QPalette::Text, text);
            QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
            return;
        }
        painter->save();
        painter->fillRect(opt.rect, color);
        const QVariant value = index.data(TDBGridModel::FieldValueRole);
        if (IsBoolean(field)) {
            // A null Boolean value is drawn the same way as false.
            DrawCheckGlyph(*painter, opt.rect, value.isValid() && value.toBool(), text,
                           FieldAlignment(field));
        } else if (IsMemo(field)) {
            painter->setPen(text);
            painter->setClipRect(opt.rect);
            painter->drawText(opt.rect.adjusted(2, 2, -2, 0),
                              Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                              opt.text.section(QLatin1Char('\n'), 0, 0));
        } else {
            QImage image;
            // Data that cannot be decoded as an image leaves just the filled background.
            if (image.loadFromData(value.toByteArray()) && !image.isNull()) {
                QRect target = opt.rect;
                // Adjusting keeps the proportions and centres the picture: 200 x 100 in a 50 x 50
                // cell becomes 50 x 25. In other modes the picture is stretched over the whole
                // cell.
                if (m_grid->GraphicMode() == gmAdjust) {
                    const QSize size = image.size().scaled(opt.rect.size(), Qt::KeepAspectRatio);
                    target = QRect(QPoint(0, 0), size);
                    target.moveCenter(opt.rect.center());
                }
                painter->drawImage(target, image);
            }
        }
        painter->restore();
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override {
        // Returning null means the view opens no editor: Boolean cells are edited by
        // TFInplaceCkBox and memo cells by OpenMemoEditor.
        TField *field = m_grid->GridModel()->ColumnField(index.column());
        if (IsBoolean(field) || (field && field->IsBlob()))
            return nullptr;
        if (field && field->Lookup()) {
            // The drop-down list of the lookup: the texts the lookup dataset offers, blank first
            // (clears the key).
            auto *combo = new QComboBox(parent);
            combo->addItem(QString());
            combo->addItems(LookupChoices(field));
            combo->setFrame(false);
            return combo;
        }
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The editor takes no more characters than the field holds, as the data-aware edit
        // does: a longer text refused only at Enter raised its message while the typing went
        // on, and the keys typed meanwhile were lost or landed in the wrong cell.
        auto *line = qobject_cast<QLineEdit *>(editor);
        // The limit applies to stored string fields alone. A length of 0 is skipped because
        // QLineEdit would then accept no character.
        auto *text = dynamic_cast<TStringField *>(field);
        if (line && text && text->FieldKind() == fkData && text->MaxLength() > 0)
            line->setMaxLength(text->MaxLength());
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // findText gives -1 for a text that is not among the choices; the maximum turns that
            // into entry 0, the blank one.
            combo->setCurrentIndex(std::max(0, combo->findText(index.data(Qt::EditRole).toString())));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

protected:
    // The grid gets the key before the base delegate, which has its own handling of Enter, Tab and
    // Esc. A key EditorKey takes must end here, or Enter would commit the cell twice; Esc is not
    // taken by EditorKey, so the base class closes the editor on it.
    bool eventFilter(QObject *object, QEvent *event) override {
        if (event->type() == QEvent::KeyPress)
            if (auto *editor = qobject_cast<QWidget *>(object))
                if (m_grid->EditorKey(editor, static_cast<QKeyEvent *>(event)))
                    return true;
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TFDBGrid *m_grid;
};

// The data window a control lives in: its workspace child, or its own window outside a workspace.
QWidget *DataWindowOf(QWidget *w) {
    // The walk starts at the widget itself, so a window is its own data window. A null widget
    // gives null.
    for (; w; w = w->parentWidget())
        if (w->isWindow() || qobject_cast<QMdiSubWindow *>(w))
            return w;
    return nullptr;
}

// Whether the focused widget is (inside) a data control of the grid's data window over the
// grid's dataset: it shows the very record the grid is on.
bool ShowsTheSameRecord(QWidget *focused, QWidget *grid, TDataSet *ds) {
    // The nearest TFDataControl above the focused widget decides; one further out is not asked.
    // Focus in another data window gives false even when its controls use the same dataset.
    QWidget *window = DataWindowOf(grid);
    if (DataWindowOf(focused) != window)
        return false;
    for (QWidget *w = focused; w && w != window; w = w->parentWidget())
        if (const auto *control = dynamic_cast<const TFDataControl *>(w))
            return control->DataSet() == ds;
    return false;
}

} // namespace

// --- title layout arithmetic ----------------------------------------------------------------

TTitleGlyphPlan PlanTitleGlyphs(int cellWidth, int sortWidth, int markWidth) {
    TTitleGlyphPlan plan{cellWidth - sortWidth - markWidth, sortWidth > 0, markWidth > 0};
    if (plan.textWidth < MinCaptionWidth) {
        if (cellWidth - markWidth < MinCaptionWidth)
            return {cellWidth, false, false};
        return {cellWidth - markWidth, false, markWidth > 0};
    }
    return plan;
}

// The width left for a caption once the cell lines and glyphs are taken off; LayoutTitles measures
// wrapped text with it. With both lines and 10-pixel glyphs, a 50-pixel column has 47 inside and
// leaves 27; a 45-pixel column has 42, where 22 would be too little, so the sort glyph is given up
// and 32 remain. It drops glyphs in the same order as PlanTitleGlyphs, and the two must stay in
// step or the measured height will not suit the painted text.
int TitleTextWidth(int columnWidth, bool bothLines, int sortWidth, int markWidth) {
    const int w = columnWidth - 2 - (bothLines ? 1 : 0);
    if (w - sortWidth - markWidth >= MinCaptionWidth)
        return w - sortWidth - markWidth;
    if (w - markWidth >= MinCaptionWidth)
        return w - markWidth;
    return w;
}

// A height up to 20 gets 3 pixels of padding in either mode; above that multi-line titles get 4.
// So 20 gives 23, and 21 gives 25 in multi-line mode but 24 otherwise.
int TitleRowHeight(int tallest, bool multiLine) {
    return multiLine && tallest > 20 ? tallest + 4 : tallest + 3;
}

// Puts the memo editor next to its cell without covering it vertically. It goes below if the
// height fits, otherwise to the side with more room, cut to the screen edge. On a screen 768 high
// with a cell from 681 to 700, a 200-pixel editor has 67 below and 681 above, so it takes 481 to
// 680.
QRect PlaceMemoEditor(const QRect &cell, const QRect &screen, int width, int height) {
    QRect r;
    const int below = screen.bottom() - cell.bottom();
    if (height < below) {
        r.setTop(cell.bottom() + 1);
        r.setHeight(height);
    } else if (cell.top() - screen.top() < below) {
        r.setTop(cell.bottom() + 1);
        r.setBottom(screen.bottom());
    } else {
        r.setBottom(cell.top() - 1);
        r.setTop(std::max(screen.top(), cell.top() - height));
    }
    // Across, the editor starts at the cell's left edge if its width fits. Otherwise it is cut at
    // the screen's right edge when there is more room on that side of the cell, or lined up with
    // the cell's right edge and extended to the left, no further than the screen.
    const int right = screen.right() - cell.left();
    if (width < right) {
        r.setLeft(cell.left());
        r.setWidth(width);
    } else if (cell.right() - screen.left() < screen.right() - cell.right()) {
        r.setLeft(cell.left());
        r.setRight(screen.right());
    } else {
        r.setRight(cell.right());
        r.setLeft(std::max(screen.left(), cell.right() - width + 1));
    }
    return r;
}

// --- titles ---------------------------------------------------------------------------------

TFDBGridTitles::TFDBGridTitles(TFDBGrid *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {
    // Without clickable sections the header would not emit sectionClicked, which TitleClicked is
    // connected to.
    setSectionsClickable(true);
    setHighlightSections(false);
}

void TFDBGridTitles::SetRowHeight(int height) {
    // An unchanged height asks for no new geometry; LayoutTitles calls this on every section
    // resize in multi-line mode.
    if (height != m_height) {
        m_height = height;
        updateGeometry();
    }
}

QSize TFDBGridTitles::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    // A height of 0 means none has been set yet and the header's own hint stands.
    if (m_height > 0)
        size.setHeight(m_height);
    return size;
}

// Paints the whole section without the base class. The plan decides which glyphs fit; the text
// comes first, then the sort glyph right after it, the edge, and last the mark at the right border
// so that the edge does not cross it. In a 50-pixel cell with two 10-pixel glyphs the sort glyph
// takes pixels 30 to 39 and the mark 40 to 49.
void TFDBGridTitles::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const {
    painter->save();
    const QRect cell = rect.adjusted(0, 0, -1, -1);
    const int margin = 1;
    painter->fillRect(rect, palette().color(QPalette::Button));
    painter->setPen(palette().color(QPalette::Shadow));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    const QPixmap sort = m_grid->SortGlyph(logicalIndex);
    const QPixmap mark = m_grid->MarkGlyph(logicalIndex);
    const TTitleGlyphPlan plan =
        PlanTitleGlyphs(cell.width(), sort.isNull() ? 0 : sort.width(), mark.isNull() ? 0 : mark.width());
    const QString caption =
        model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    TField *field = m_grid->GridModel()->ColumnField(logicalIndex);
    Qt::Alignment align = field ? FieldAlignment(field) : Qt::AlignLeft;
    const QRect textRect = QRect(cell.left() + margin + 1, cell.top() + margin, plan.textWidth - margin - 2,
                                 cell.height() - 2 * margin);
    int flags = int(align | Qt::AlignTop);
    QString shown = caption;
    if (m_grid->MultiLineHeader())
        flags |= Qt::TextWordWrap;
    else
        shown = fontMetrics().elidedText(caption, Qt::ElideRight, textRect.width());
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->drawText(textRect, flags, shown);
    // A lookup column is shown by repeating the caption's first letter in LkpColor at the left
    // edge of the text area.
    if (m_grid->IsLookupColumn(logicalIndex) && !caption.isEmpty()) {
        painter->setPen(m_grid->LkpColor());
        painter->drawText(textRect, int(Qt::AlignLeft | Qt::AlignTop), caption.left(1));
    }
    if (plan.sort)
        painter->drawPixmap(cell.left() + plan.textWidth, cell.top(), sort);
    if (m_pressed == logicalIndex) {
        painter->setPen(palette().color(QPalette::Dark));
        painter->drawRect(cell.adjusted(0, 0, -1, -1));
    } else {
        DrawRaisedEdge(painter, cell, palette());
    }
    if (plan.mark)
        painter->drawPixmap(cell.right() + 1 - mark.width(), cell.top(), mark);
    painter->restore();
}

void TFDBGridTitles::mousePressEvent(QMouseEvent *event) {
    QHeaderView::mousePressEvent(event);
    // Over a section border the header shows the split cursor and the press starts a resize, so
    // the title is not drawn pressed there.
    if (event->button() == Qt::LeftButton && m_grid->CanSortOnTitleClick() &&
        cursor().shape() != Qt::SplitHCursor) {
        m_pressed = logicalIndexAt(event->position().toPoint());
        viewport()->update();
    }
}

void TFDBGridTitles::mouseReleaseEvent(QMouseEvent *event) {
    // The pressed look is cleared before the base call because that is where sectionClicked is
    // emitted: the sort it starts, and a message box it may bring up, already find the title
    // released.
    m_pressed = -1;
    viewport()->update();
    QHeaderView::mouseReleaseEvent(event);
}

// --- indicator ------------------------------------------------------------------------------

TFDBGridIndicator::TFDBGridIndicator(TFDBGrid *grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid) {
    setSectionResizeMode(QHeaderView::Fixed);
}

QSize TFDBGridIndicator::sizeHint() const {
    return QSize(12, QHeaderView::sizeHint().height());
}

void TFDBGridIndicator::SetPressedRow(int row) {
    m_pressed = row;
    viewport()->update();
}

// One sign is drawn per row, the first that applies: the arrow on the row being pressed, even if
// it is not current yet, then the append glyph of a table in append mode, then the state of the
// current record, "I" for edit, "*" for insert and the arrow for anything else. Other rows stay
// empty.
void TFDBGridIndicator::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const {
    painter->save();
    const QRect cell = rect.adjusted(0, 0, -1, -1);
    painter->fillRect(rect, palette().color(QPalette::Button));
    painter->setPen(palette().color(QPalette::Shadow));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    DrawRaisedEdge(painter, cell, palette());
    TDataSet *ds = m_grid->DataSet();
    const bool current = logicalIndex == m_grid->GridModel()->CurrentRow();
    auto glyph = [&](const QString &name) {
        const QPixmap pixmap = LoadGlyph(name);
        painter->drawPixmap(cell.left() + 1, cell.top() + (cell.height() - pixmap.height()) / 2, pixmap);
    };
    auto *table = qobject_cast<TFTable *>(ds);
    if (logicalIndex == m_pressed) {
        glyph(QStringLiteral("arrow"));
    } else if (current && table && table->AppendMode()) {
        glyph(QStringLiteral("append"));
    } else if (current && ds) {
        painter->setPen(palette().color(QPalette::ButtonText));
        if (ds->State() == dsEdit)
            painter->drawText(cell, Qt::AlignCenter, QStringLiteral("I"));
        else if (ds->State() == dsInsert)
            painter->drawText(cell, Qt::AlignCenter, QStringLiteral("*"));
        else
            glyph(QStringLiteral("arrow"));
    }
    painter->restore();
}

// --- the grid -------------------------------------------------------------------------------

TFDBGrid::TFDBGrid(QWidget *parent)
    : TCustomDBGrid(parent), m_titles(new TFDBGridTitles(this)), m_indicator(new TFDBGridIndicator(this)),
      m_checkBox(new TFInplaceCkBox(this)) {
    setItemDelegate(new TFDBGridDelegate(this));
    setHorizontalHeader(m_titles);
    setVerticalHeader(m_indicator);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setCornerButtonEnabled(false);
    // Typing, the edit key and a double click open the cell editor; a plain click just selects.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    connect(m_titles, &QHeaderView::sectionClicked, this,
            [this](int column) { TitleClicked(column, QApplication::keyboardModifiers()); });
    // A new column width changes the title height only when captions wrap, so single-line titles
    // skip the layout. The check box is not laid out by the view and has to be moved by hand.
    connect(m_titles, &QHeaderView::sectionResized, this, [this] {
        if (m_multiLineHeader)
            LayoutTitles();
        PlaceCheckBox();
    });
    connect(m_indicator, &QHeaderView::sectionResized, this, [this] { PlaceCheckBox(); });
    // The indicator marks instead of selecting rows: its presses are taken before the header
    // sees them (it would turn Shift and Ctrl into row selection).
    m_indicator->viewport()->installEventFilter(this);
    if (auto *corner = findChild<QAbstractButton *>())
        corner->installEventFilter(this);
    // A model reset can bring other columns and drops the current index, so the title height and
    // the check box are both worked out again.
    connect(GridModel(), &QAbstractItemModel::modelReset, this, [this] {
        LayoutTitles();
        PlaceCheckBox();
    });
    // The grid's own link follows the data source the form binds; it starts the preparation
    // of a new record once the dataset's new-record event has filled its defaults.
    m_link.OnActiveChange = [this] { SyncModelSource(); };
    // An insert makes the preparation due, but does not run it yet. While m_preparing is set the
    // flag stays off, because CopyDuplicatedFields cancels and inserts again itself and would
    // otherwise start a second preparation from inside the first.
    m_link.OnEditingChange = [this] {
        TDataSet *ds = DataSet();
        m_pendingPrepare = !m_preparing && ds && ds->State() == dsInsert;
        m_indicator->viewport()->update();
    };
    m_link.OnDataChange = [this] {
        TDataSet *ds = DataSet();
        if (m_pendingPrepare && ds && ds->State() == dsInsert) {
            // Cleared before the call: preparing writes fields, which can bring further data
            // changes here.
            m_pendingPrepare = false;
            RunGuarded([this] { PrepareNewRecord(); });
        }
        m_indicator->viewport()->update();
    };
    SetInterfaceMode(imOld);
    LayoutTitles();
}

// The hub holds this grid from RegisterGrid on and has to let go of it before it is destroyed.
TFDBGrid::~TFDBGrid() {
    if (m_fieldsInfo)
        m_fieldsInfo->UnregisterGrid(this);
}

void TFDBGrid::SetDataSource(TDataSource *source) {
    m_link.SetDataSource(source);
    SyncModelSource();
}

// The grid has two links, its own and the model's, and both must follow the same source. The
// comparison stops a needless rebinding when OnActiveChange and SetDataSource both come here; the
// base class is called by name because the grid's own SetDataSource would come back to this
// method.
void TFDBGrid::SyncModelSource() {
    if (GridModel()->DataSource() != m_link.DataSource())
        TCustomDBGrid::SetDataSource(m_link.DataSource());
}

// Both links need the flag: record changes can go through either of them, and the memo editor
// starts its edit through the model's.
void TFDBGrid::SetReadOnly(bool readOnly) {
    m_link.SetReadOnly(readOnly);
    GridModel()->DataLink().SetReadOnly(readOnly);
}

void TFDBGrid::SetColumns(const QStringList &fieldNames) {
    m_columns = fieldNames;
    GridModel()->SetColumns(fieldNames);
}

void TFDBGrid::SetFieldsInfo(TFFieldsInfo *hub) {
    if (hub == m_fieldsInfo)
        return;
    // The grid leaves the old hub before it joins the new one; setting the same hub again does
    // nothing, so it is not registered twice. Null just detaches the grid.
    if (m_fieldsInfo)
        m_fieldsInfo->UnregisterGrid(this);
    m_fieldsInfo = hub;
    if (hub)
        hub->RegisterGrid(this);
    RepaintTitles();
}

void TFDBGrid::SetMultiLineHeader(bool on) {
    m_multiLineHeader = on;
    LayoutTitles();
}

void TFDBGrid::SetLkpMode(bool on) {
    m_lkpMode = on;
    RepaintTitles();
}

void TFDBGrid::SetLkpModeByFieldTag(bool on) {
    m_lkpModeByFieldTag = on;
    RepaintTitles();
}

void TFDBGrid::SetLkpColor(const QColor &color) {
    m_lkpColor = color;
    RepaintTitles();
}

void TFDBGrid::SetGraphicMode(TGraphicMode mode) {
    m_graphicMode = mode;
    viewport()->update();
}

void TFDBGrid::SetRowSizingAllowed(bool on) {
    m_rowSizingAllowed = on;
    m_indicator->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}

// Null unless the dataset is a TFTable: other datasets have no marks, and callers must test for
// it.
TMarkedRows *TFDBGrid::MarkedRows() const {
    auto *table = qobject_cast<TFTable *>(DataSet());
    return table ? table->MarkedRows() : nullptr;
}

// The count is tested first, so painting a grid without marks does not fetch a bookmark for each
// cell. The position is required by FindBookmark and not used.
bool TFDBGrid::IsRowMarked(int row) const {
    TMarkedRows *marks = MarkedRows();
    int position = 0;
    return marks && marks->Count() > 0 && marks->FindBookmark(GridModel()->RowBookmark(row), position);
}

// LkpMode marks all columns; the tag mode marks those whose field has a tag other than 0.
bool TFDBGrid::IsLookupColumn(int column) const {
    TField *field = GridModel()->ColumnField(column);
    return m_lkpMode || (m_lkpModeByFieldTag && field && field->Tag() != 0);
}

// An empty pixmap means no glyph. Callers turn it into width 0, which leaves the space to the
// caption.
QPixmap TFDBGrid::SortGlyph(int column) const {
    TField *field = GridModel()->ColumnField(column);
    if (!field || !m_fieldsInfo || !m_fieldsInfo->IsLinkActive())
        return {};
    int position = 0;
    switch (m_fieldsInfo->FindSortPos(field->FieldName(), position)) {
    case ssAscending:
        return LoadGlyph(QStringLiteral("ascorder"));
    case ssDescending:
        return LoadGlyph(QStringLiteral("descorder"));
    default:
        return {};
    }
}

QPixmap TFDBGrid::MarkGlyph(int column) const {
    TField *field = GridModel()->ColumnField(column);
    if (!field || !m_fieldsInfo || !m_fieldsInfo->IsLinkActive())
        return {};
    bool dupl = false, tab = false;
    m_fieldsInfo->GetFieldMarks(field->FieldName(), dupl, tab);
    // The combined glyph has to be tried first, or a field with both marks would show one of them.
    if (tab && dupl)
        return LoadGlyph(QStringLiteral("tabdupl"));
    if (dupl)
        return LoadGlyph(QStringLiteral("dupl"));
    if (tab)
        return LoadGlyph(QStringLiteral("tab"));
    return {};
}

// Takes the wider of the data and the title, each with 4 pixels to spare. With digits 7 pixels
// wide and a display width of 10 the data needs 74; a label of 90 pixels makes it 94 while the
// header is visible.
int TFDBGrid::DefaultColumnWidth(const TField *field) const {
    const QFontMetrics digits(font());
    int width = digits.horizontalAdvance(u'0') * field->DisplayWidth() + 4;
    if (horizontalHeader()->isVisible())
        width = std::max(
            width, QFontMetrics(horizontalHeader()->font()).horizontalAdvance(field->DisplayLabel()) + 4);
    return width;
}

// All titles share the height of the tallest caption. The search starts from the glyph heights, so
// the titles are high enough for them even with empty captions. Each caption is measured at the
// width its own glyphs leave, which is why a changed sort or mark needs this method and not just a
// repaint.
void TFDBGrid::LayoutTitles() {
    int tallest =
        std::max(LoadGlyph(QStringLiteral("tab")).height(), LoadGlyph(QStringLiteral("ascorder")).height());
    const QFontMetrics metrics(m_titles->font());
    for (int c = 0; c < GridModel()->ColumnCount(); ++c) {
        const QPixmap sort = SortGlyph(c), mark = MarkGlyph(c);
        const int width = TitleTextWidth(m_titles->sectionSize(c), true, sort.isNull() ? 0 : sort.width(),
                                         mark.isNull() ? 0 : mark.width());
        const QString caption = GridModel()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const int flags = m_multiLineHeader ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine);
        // The width is kept at 1 or more for very narrow columns, and 10000 is simply room enough
        // for wrapped text to grow down.
        tallest = std::max(
            tallest, metrics.boundingRect(QRect(0, 0, std::max(1, width), 10000), flags, caption).height());
    }
    m_titles->SetRowHeight(TitleRowHeight(tallest, m_multiLineHeader));
    updateGeometries();
    m_titles->viewport()->update();
}

int TFDBGrid::TitleHeight() const {
    return m_titles->sizeHint().height();
}

void TFDBGrid::RepaintTitles() {
    m_titles->viewport()->update();
}

void TFDBGrid::RepaintFieldTitles(const QString &) {
    RepaintTitles();
}

// A tab-stop mark takes width from the caption, which may then wrap onto another line, so the
// titles are laid out again.
void TFDBGrid::UpdateTabStops() {
    LayoutTitles();
}

void TFDBGrid::InvalidateCurrentRows() {
    const int row = GridModel()->CurrentRow();
    if (row < 0)
        return;
    // The neighbours are repainted along with the current row, cut to the rows that exist: row 0
    // gives rows 0 and 1.
    for (int r = std::max(0, row - 1); r <= std::min(GridModel()->rowCount() - 1, row + 1); ++r)
        viewport()->update(visualRect(GridModel()->index(r, 0))
                               .united(visualRect(GridModel()->index(r, GridModel()->ColumnCount() - 1))));
}

// Without an active hub, or with no stop set at all, every column counts as a stop, so Enter walks
// through all of them.
bool TFDBGrid::IsTabStop(int column) const {
    TField *field = GridModel()->ColumnField(column);
    if (!field || !m_fieldsInfo || !m_fieldsInfo->IsLinkActive() || m_fieldsInfo->TabStopCount() == 0)
        return true;
    return m_fieldsInfo->GetTabStop(field->FieldName());
}

// When no stop follows, the argument itself comes back, and HandleKey takes that equality as the
// end of the row. With stops on columns 1 and 3, 0 gives 1, 1 gives 3 and 3 gives 3.
int TFDBGrid::NextTabStopColumn(int dataCol) const {
    for (int c = dataCol + 1; c < GridModel()->ColumnCount(); ++c)
        if (IsTabStop(c))
            return c;
    return dataCol;
}

void TFDBGrid::SelectColumnFrom(int dataCol) {
    // The search starts one column earlier, so dataCol itself may be chosen. If no stop is left,
    // the result is dataCol - 1: a call with SelectedIndex() + 1 from the last stop stays where it
    // is.
    SetSelectedIndex(NextTabStopColumn(dataCol - 1));
    // PlaceCheckBox shows the box only in a focused grid, so for a Boolean column the focus is
    // brought in first.
    if (IsBoolean(SelectedField())) {
        if (!hasFocus() && !m_checkBox->hasFocus())
            setFocus(Qt::OtherFocusReason);
        PlaceCheckBox();
    }
}

void TFDBGrid::DoDefaultDBValue(TField *field) {
    TFDataControl::DoDefaultDBValue(field);
}

// --- check box placement --------------------------------------------------------------------

bool TFDBGrid::CheckBoxShown() const {
    return m_checkBox->Attached();
}

// Brings the check box in line with the present state: visible over a current Boolean cell while
// the grid or the box has the focus and no cell editor is open, put away otherwise. It may be
// called at any time, and is called after whatever can move the cell or the focus.
void TFDBGrid::PlaceCheckBox() {
    const QModelIndex current = currentIndex();
    TField *field = SelectedField();
    const bool focused = hasFocus() || m_checkBox->hasFocus();
    if (!current.isValid() || !IsBoolean(field) || !focused || state() == QAbstractItemView::EditingState) {
        HideCheckBox();
        return;
    }
    const QRect rect = visualRect(current);
    // Attach reads the field anew and would lose a toggle not yet written, so a box already on
    // this column is just moved.
    if (!m_checkBox->Attached() || m_checkBox->Column() != current.column())
        m_checkBox->Attach(current.column(), rect);
    m_checkBox->ShowAt(rect);
}

// Putting the box away is not just hiding: EndEdit may write the field and raise an error, so
// event handlers call this inside RunGuarded.
void TFDBGrid::HideCheckBox() {
    if (m_checkBox->Attached())
        m_checkBox->EndEdit();
}

void TFDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    // The box's pending value is written before the base class handles the change, while the
    // record it belongs to is still the one at hand.
    if (m_checkBox->Attached() &&
        (current.column() != m_checkBox->Column() || current.row() != previous.row()))
        RunGuarded([this] { HideCheckBox(); });
    TCustomDBGrid::currentChanged(current, previous);
    // Coming to another column of a new record fills its default, but only into a field that is
    // still null, so a value already entered stays.
    if (current.column() != previous.column()) {
        TDataSet *ds = DataSet();
        TField *field = SelectedField();
        if (ds && ds->State() == dsInsert && field && field->IsNull())
            RunGuarded([&] { DoDefaultDBValue(field); });
    }
    PlaceCheckBox();
}

void TFDBGrid::FollowCurrentRow(int row) {
    TCustomDBGrid::FollowCurrentRow(row);
    m_indicator->viewport()->update();
}

void TFDBGrid::scrollContentsBy(int dx, int dy) {
    TCustomDBGrid::scrollContentsBy(dx, dy);
    // The box is a child of the viewport and does not follow the cells reliably by itself, so it
    // is placed over its cell again.
    if (m_checkBox->Attached())
        PlaceCheckBox();
}

void TFDBGrid::focusInEvent(QFocusEvent *event) {
    TCustomDBGrid::focusInEvent(event);
    // Coming back from another window is not entering the grid, so no default is filled in then.
    if (IsWindowSwitch(event))
        return;
    TDataSet *ds = DataSet();
    TField *field = SelectedField();
    if (ds && ds->State() == dsInsert && field && field->IsNull())
        RunGuarded([&] { DoDefaultDBValue(field); });
    PlaceCheckBox();
}

void TFDBGrid::focusOutEvent(QFocusEvent *event) {
    TCustomDBGrid::focusOutEvent(event);
    // Focus moving to the check box still counts as being in the grid; putting the box away here
    // would close it the moment it is entered.
    if (IsWindowSwitch(event) || QApplication::focusWidget() == m_checkBox)
        return;
    RunGuarded([this] { HideCheckBox(); });
    // Leaving the grid for another control of its window drops a new record nobody touched;
    // the grid's own cell editor, windows of its own (memo editor, lookup list) and the controls
    // of its data window that edit the same record (the document's header) keep it.
    QWidget *now = QApplication::focusWidget();
    TDataSet *ds = DataSet();
    if (now && !isAncestorOf(now) && now->window() == window() && ds && ds->State() == dsInsert &&
        !ds->Modified() && !ShowsTheSameRecord(now, this, ds))
        RunGuarded([ds] { ds->Cancel(); });
    viewport()->update();
}

// --- new records ----------------------------------------------------------------------------

void TFDBGrid::PrepareNewRecord() {
    // Chooses the column a new record starts in and copies the fields marked for duplication. It
    // needs an active hub; without one the record stays as the dataset made it.
    TDataSet *ds = DataSet();
    if (!ds || !m_fieldsInfo || !m_fieldsInfo->IsLinkActive())
        return;
    // The first column with a tab stop is taken. Without one, the very first record of an empty
    // dataset keeps the selected column and later ones start at column 0.
    int column = -1;
    for (int c = 0; c < GridModel()->ColumnCount() && column < 0; ++c)
        if (m_fieldsInfo->GetTabStop(GridModel()->ColumnField(c)->FieldName()))
            column = c;
    if (column < 0)
        column = ds->RecordCount() == 0 ? SelectedIndex() : 0;
    // The column is selected after the copy because that cancels the record and inserts another,
    // which moves the grid.
    const bool duplicated = m_fieldsInfo->HasDuplicateMarks() && CopyDuplicatedFields();
    SetSelectedIndex(column);
    if (duplicated) {
        // The dataset's AfterInsert runs as usual, then the selected field's value is written
        // once more so that its change handlers see the duplicated record.
        TDataSetNotifyEvent saved = ds->AfterInsert;
        ds->AfterInsert = [grid = QPointer<TFDBGrid>(this), saved](TDataSet *dataSet) {
            // Putting the handler back destroys this closure: what it needs is copied first.
            const QPointer<TFDBGrid> self = grid;
            const TDataSetNotifyEvent handler = saved;
            dataSet->AfterInsert = handler;
            if (handler)
                handler(dataSet);
            if (self)
                self->ReassignSelectedField();
        };
    }
}

void TFDBGrid::ReassignSelectedField() {
    TField *field = SelectedField();
    // The dataset's own AfterInsert handler ran just before and may have posted or cancelled the
    // record; then nothing is written.
    if (!field || !field->DataSet() || field->DataSet()->State() != dsInsert)
        return;
    const QVariant value = field->Value();
    field->Clear();
    field->SetValue(value);
}

// The previous record can be read only by leaving the new one. So the defaults already filled in
// are saved, the insert is cancelled, the neighbour is read, a record is inserted at the same
// place, and both sets of values are written into it. Returns true if at least one field was taken
// from the neighbour.
bool TFDBGrid::CopyDuplicatedFields() {
    TDataSet *ds = DataSet();
    m_preparing = true;
    ds->SetTag(100);
    ds->DisableControls();
    bool copied = false;
    try {
        const QVariantList fresh = RecordToVariant(ds);
        // Must be known before Cancel, since afterwards nothing tells an append from an insert in
        // the middle.
        const bool atEnd = ds->Eof() || ds->Appending();
        ds->Cancel();
        QVariantList previous;
        if (atEnd) {
            ds->Last();
            // With no earlier record the list stays empty and the new record gets just its
            // defaults back.
            if (!ds->IsEmpty())
                previous = RecordToVariant(ds);
        } else if (ds->MoveBy(-1) == -1) {
            previous = RecordToVariant(ds);
        }
        if (atEnd) {
            ds->Append();
        } else {
            // Insert places the record before the current one, so after stepping back to read, the
            // dataset has to step forward again. If MoveBy found nothing before the first record
            // it did not move, and Next would put the record one place too far.
            if (!previous.isEmpty())
                ds->Next();
            ds->Insert();
        }
        const auto &fields = ds->Fields();
        // Defaults go first and a duplicated value overwrites them: a default of 1 with 5 in the
        // previous record ends as 5 for a marked field and 1 for an unmarked one. An empty value
        // in the previous record does not replace a default.
        for (int i = 0; i < fields.Count() && i < fresh.size(); ++i) {
            TField *f = fields[i];
            if (!f->CanModify())
                continue;
            if (fresh[i].isValid())
                f->SetValue(fresh[i]);
            if (i < previous.size() && previous[i].isValid() && m_fieldsInfo->GetDuplicate(f->FieldName())) {
                f->SetValue(previous[i]);
                copied = true;
            }
        }
    } catch (...) {
        // Both ways out must undo the state set at the start; controls left disabled would freeze
        // the display, and m_preparing left on would stop preparation of later records.
        ds->SetTag(0);
        ds->EnableControls();
        m_preparing = false;
        throw;
    }
    ds->SetTag(0);
    ds->EnableControls();
    m_preparing = false;
    return copied;
}

// --- mouse ----------------------------------------------------------------------------------

void TFDBGrid::TitleClicked(int column, Qt::KeyboardModifiers shift) {
    TField *field = GridModel()->ColumnField(column);
    // Calculated, lookup and blob fields cannot be sorted by, so their titles ignore the click.
    if (!CanSortOnTitleClick() || !field || !IsDataNonBlobField(field))
        return;
    const bool add = shift.testFlag(Qt::ShiftModifier);
    const QString name = field->FieldName();
    int position = 0;
    const TSortState now = m_fieldsInfo->FindSortPos(name, position);
    TSortState next = m_fieldsInfo->NextSortState(name, add);
    // If the hub offers the state the field already has and its position is 0, the click takes the
    // field out of the sort order instead.
    if (next == now && position == 0)
        next = ssNotSorted;
    RunGuarded([&] {
        m_fieldsInfo->SetSortField(name, next, add);
        m_fieldsInfo->ReOrderDataSet();
    });
    // The sort glyph changes the space of the captions, and with Shift several fields may take
    // part, so all titles are laid out.
    LayoutTitles();
}

void TFDBGrid::IndicatorPressed(int row, Qt::KeyboardModifiers shift) {
    TMarkedRows *marks = MarkedRows();
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    // Taken before the move: Shift marks the range from the record that was current up to the one
    // pressed.
    const TBookmark before = ds->GetBookmark();
    setCurrentIndex(GridModel()->index(row, SelectedIndex()));
    if (!marks)
        return;
    if (shift.testFlag(Qt::ShiftModifier))
        marks->MarkRange(before, ds->GetBookmark());
    else
        marks->SelectOnClick(shift);
    viewport()->update();
}

void TFDBGrid::mousePressEvent(QMouseEvent *event) {
    // A toggle still in the box is written before the press can move to another record.
    RunGuarded([this] { HideCheckBox(); });
    const QModelIndex index = indexAt(event->position().toPoint());
    TField *field = SelectedField();
    // A memo cell opens on a second press: the first one selects it and remembers row and column,
    // and a press on that same, still current cell opens the editor with its text selected.
    if (event->button() == Qt::LeftButton && index.isValid() && IsMemo(field) && index.row() == m_memoRow &&
        index.column() == m_memoColumn && index == currentIndex()) {
        RunGuarded([this] { OpenMemoEditor(QString(), true); });
        return;
    }
    TCustomDBGrid::mousePressEvent(event);
    if (IsMemo(SelectedField()) && currentIndex().isValid()) {
        m_memoRow = currentIndex().row();
        m_memoColumn = currentIndex().column();
    }
    PlaceCheckBox();
}

void TFDBGrid::wheelEvent(QWheelEvent *event) {
    TDataSet *ds = DataSet();
    // One wheel notch is 120 units, so -240 gives -2, two records forward. Smaller movements come
    // out as 0 and are left to the base class, as is the wheel while a record is being edited or
    // inserted.
    const int steps = event->angleDelta().y() / 120;
    if (!ds || !ds->Active() || ds->State() != dsBrowse || steps == 0) {
        TCustomDBGrid::wheelEvent(event);
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    TMarkedRows *marks = MarkedRows();
    // Shift toggles the mark, while Ctrl alone just adds one and leaves marked records marked.
    auto mark = [&] {
        if (marks && (mods.testFlag(Qt::ShiftModifier) ||
                      (mods.testFlag(Qt::ControlModifier) && !marks->IsCurrentMarked())))
            marks->ToggleCurrent();
    };
    RunGuarded([&] {
        for (int i = 0; i < std::abs(steps); ++i) {
            // Going down marks the record being left, going up the one arrived at. With Shift,
            // turning back therefore toggles the same records again and undoes the marks.
            if (steps < 0) { // towards the user
                mark();
                ds->Next();
            } else {
                ds->Prior();
                mark();
            }
        }
    });
    viewport()->update();
    event->accept();
}

void TFDBGrid::contextMenuEvent(QContextMenuEvent *event) {
    if (!m_popupMenu) {
        TCustomDBGrid::contextMenuEvent(event);
        return;
    }
    // The menu's items are brought up to date just before it opens.
    if (auto *menu = qobject_cast<TFEdPopMenu *>(m_popupMenu.data()))
        menu->UpdateItems();
    m_popupMenu->popup(event->globalPos());
}

void TFDBGrid::ShowContextMenuAtCell() {
    // Opens the menu from the keyboard at the cell's bottom right corner, or at the viewport's
    // corner if no cell is visible, through the same path as a mouse request.
    const QRect cell = visualRect(currentIndex());
    const QPoint at = viewport()->mapToGlobal(cell.isValid() ? cell.bottomRight() : QPoint(0, 0));
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, viewport()->mapFromGlobal(at), at);
    contextMenuEvent(&menu);
}

bool TFDBGrid::eventFilter(QObject *watched, QEvent *event) {
    const bool press =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    // Left presses and releases on the indicator are both kept from the header; other buttons go
    // on to it. The row is drawn pressed before IndicatorPressed moves the dataset, and a press
    // below the last row changes nothing apart from putting the check box away.
    if (watched == m_indicator->viewport() && (press || event->type() == QEvent::MouseButtonRelease)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (!press) {
            m_indicator->SetPressedRow(-1);
            return true;
        }
        RunGuarded([this] { HideCheckBox(); });
        const int row = m_indicator->logicalIndexAt(mouse->position().toPoint());
        if (row >= 0) {
            m_indicator->SetPressedRow(row);
            RunGuarded([&] { IndicatorPressed(row, mouse->modifiers()); });
        }
        return true;
    }
    // Swallowing the release keeps the corner button from clicking, which in a table view would
    // select everything. OnUpperLeftClick gets any mouse button, not just the left one.
    if (qobject_cast<QAbstractButton *>(watched) && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (OnUpperLeftClick)
            OnUpperLeftClick(mouse->button(), mouse->modifiers());
        return true;
    }
    return TCustomDBGrid::eventFilter(watched, event);
}

void TFDBGrid::DropLookupList() {
    if (!currentIndex().isValid())
        return;
    // The view creates the editor first; the list can drop only if that gave a combo box, which
    // createEditor makes for lookup fields.
    edit(currentIndex());
    if (auto *combo = qobject_cast<QComboBox *>(indexWidget(currentIndex())))
        combo->showPopup();
}

// --- memo editor ----------------------------------------------------------------------------

void TFDBGrid::OpenMemoEditor(const QString &typed, bool selectAll) {
    TField *field = SelectedField();
    if (!IsMemo(field) || !currentIndex().isValid())
        return;
    m_memoRow = currentIndex().row();
    m_memoColumn = currentIndex().column();
    // Kept for the comparison at the end: it is the text the user started from.
    const QString text = field->AsString();
    const QRect cell(viewport()->mapToGlobal(visualRect(currentIndex()).topLeft()),
                     visualRect(currentIndex()).size());
    const QRect screen = this->screen() ? this->screen()->geometry() : QRect(0, 0, 1024, 768);
    TMemoEdit editor(this);
    // The size the user left the editor at is remembered and offered the next time; the place is
    // worked out anew from the cell.
    editor.setGeometry(PlaceMemoEditor(cell, screen, m_memoEditWidth, m_memoEditHeight));
    editor.SetupText(text, typed, selectAll, !selectAll);
    const int result = DialogService::exec(editor);
    m_memoEditWidth = editor.width();
    m_memoEditHeight = editor.height();
    TDataSet *ds = field->DataSet();
    // Read before DataLink().Edit() changes the state. The check for a text changed elsewhere is
    // needed only if this edit is what reads the record anew; in a record already being edited the
    // text on the screen is the record's own.
    const bool fromBrowse = ds && ds->State() == dsBrowse;
    // The edit's start reads the record anew: the edited text is not written over a text
    // another station stored since the editor showed it.
    if (result == QDialog::Accepted && editor.IsModified() && GridModel()->DataLink().Edit() &&
        !(fromBrowse && ds->State() == dsEdit && RefuseInputOverChangedText(field, text)))
        field->SetAsString(editor.GetEditedText());
    viewport()->update();
}

// --- keys -----------------------------------------------------------------------------------

bool TFDBGrid::focusNextPrevChild(bool next) {
    // The physical Tab leaves the grid; Enter walks the columns (keyPressEvent).
    return QWidget::focusNextPrevChild(next);
}

void TFDBGrid::ContinuousEntry() {
    TDataSet *ds = DataSet();
    // For a TFTable this switches its append mode on or off; any other dataset simply gets one new
    // record.
    if (auto *table = qobject_cast<TFTable *>(ds)) {
        // The first column is chosen only when the mode is about to be switched on and the table
        // allows inserting.
        if (table->CanModify() && !(table->ExMode() & emNoInsert) && !table->AppendMode())
            SelectColumnFrom(0);
        table->SetAppendMode(!table->AppendMode());
        // The mode is read back after setting it, so the default is filled in only if it really is
        // on.
        if (table->AppendMode())
            DefaultOfSelected();
        m_indicator->viewport()->update();
        return;
    }
    if (ds && ds->CanModify()) {
        SelectColumnFrom(0);
        ds->Insert();
        DefaultOfSelected();
    }
}

namespace {

// Returns false when there was nothing to post; Enter at the end of a row then goes to the next
// record instead.
bool Post(TDataSet *ds) {
    if (ds->State() == dsEdit || ds->State() == dsInsert || ds->State() == dsSetKey) {
        ds->Post();
        return true;
    }
    return false;
}

} // namespace

// Carries out the grid's command keys. True means the key is used up; false lets the caller pass
// it on to the view or the window. Errors are not caught here, so callers wrap it in RunGuarded or
// a try block. With no active dataset no key is taken.
bool TFDBGrid::HandleKey(int key, Qt::KeyboardModifiers shift) {
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return false;
    const bool ctrl = shift.testFlag(Qt::ControlModifier);
    const bool alt = shift.testFlag(Qt::AltModifier);
    const bool shifted = shift.testFlag(Qt::ShiftModifier);
    TMarkedRows *marks = MarkedRows();
    TField *field = SelectedField();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ctrl) {
            Save();
            return true;
        }
        SendEnterNotify(this);
        // On the last tab stop Enter finishes the row: an edited record is posted, an unchanged
        // one is left for the next, and the selection returns to the first stop.
        if (NextTabStopColumn(SelectedIndex()) == SelectedIndex()) {
            if (!Post(ds))
                ds->Next();
            SelectColumnFrom(0);
        } else {
            SelectColumnFrom(NextTabStopColumn(SelectedIndex()));
        }
        return true;
    case Qt::Key_Space:
        // Space does what Insert does with the same modifiers, then selects the whole text so that
        // typing replaces it; Insert alone puts the caret at the start.
        HandleKey(Qt::Key_Insert, shift);
        DefaultOfSelected();
        if (auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            editor->selectAll();
        return true;
    case Qt::Key_Up:
        if (ctrl)
            return false;
        if (alt) {
            if (marks)
                marks->Prior();
        } else {
            // Moves first and marks after, while Down marks before it moves, so Shift+Down
            // followed by Shift+Up toggles the same record twice.
            ds->Prior();
            if (shifted && marks)
                marks->ToggleCurrent();
        }
        return true;
    case Qt::Key_Down:
        if (ctrl)
            return false;
        if (alt) {
            if (marks)
                marks->Next();
        } else {
            if (shifted && marks)
                marks->ToggleCurrent();
            ds->Next(); // never appends at the last record
        }
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (ctrl) {
            key == Qt::Key_PageUp ? ds->First() : ds->Last();
            return true;
        }
        if (alt && marks) {
            key == Qt::Key_PageUp ? marks->First() : marks->Last();
            return true;
        }
        return false;
    case Qt::Key_End:
    case Qt::Key_Home:
        if (!ctrl)
            return false;
        // With Ctrl these keys step by one record; the first and last record are on Ctrl+PageUp
        // and Ctrl+PageDown.
        key == Qt::Key_End ? ds->Next() : ds->Prior();
        return true;
    case Qt::Key_Insert:
        if (IsMemo(field)) {
            OpenMemoEditor(QString(), false);
        } else if (ctrl) {
            ds->Append();
            SelectColumnFrom(0);
            DefaultOfSelected();
        } else if (currentIndex().isValid() && !IsBoolean(field)) {
            // While the editor is being opened, F2 is refused by its case below and does not start
            // continuous entry.
            m_insertInProgress = true;
            edit(currentIndex());
            m_insertInProgress = false;
            if (auto *editor = qobject_cast<QLineEdit *>(
                    indexWidget(currentIndex()) ? indexWidget(currentIndex()) : focusWidget()))
                editor->home(false);
        }
        return true;
    case Qt::Key_Delete:
    case Qt::Key_Y:
        if (!ctrl) {
            if (key == Qt::Key_Y)
                return false;
            // Delete clears the cell: the editor opens with its text removed.
            if (currentIndex().isValid() && edit(currentIndex(), QAbstractItemView::EditKeyPressed, nullptr))
                if (auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
                    editor->clear();
            return true;
        }
        if (!IsReadOnly() && !ds->IsEmpty() && ds->CanModify()) {
            // If any records are marked, they are deleted instead of the current one.
            if (marks && marks->Count() > 0)
                marks->DeleteMarked();
            else
                ds->Delete();
        }
        PlaceCheckBox();
        return true;
    case Qt::Key_N:
        if (!ctrl)
            return false;
        SelectColumnFrom(0);
        ds->Insert();
        DefaultOfSelected();
        return true;
    case Qt::Key_U:
        if (!ctrl)
            return false;
        // The changes are dropped first so that the refresh finds the dataset out of its edit.
        ds->Cancel();
        ds->Refresh();
        return true;
    case Qt::Key_Escape:
        // A new or edited record is abandoned (an open cell editor took the first Esc and
        // dropped its text); in browse state the key goes on to the window.
        if (shift != Qt::NoModifier || (ds->State() != dsEdit && ds->State() != dsInsert))
            return false;
        ds->Cancel();
        return true;
    case Qt::Key_V:
        if (!alt)
            return false;
        if (currentIndex().isValid() && edit(currentIndex(), QAbstractItemView::EditKeyPressed, nullptr))
            if (auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
                editor->setText(QStringLiteral("@"));
        return true;
    case Qt::Key_F2:
        if (m_insertInProgress)
            return false;
        if (InterfaceMode() == imOld || shifted) {
            ContinuousEntry();
            return true;
        }
        return false;
    case Qt::Key_F4:
        if (!CanDuplicateField(field) || IsReadOnly())
            return false;
        if (shift == Qt::NoModifier) {
            // The selection moves on only after a value was really copied, so a refusal leaves the
            // user at the same cell.
            if (DuplicateFieldValue(ds, field, OnDuplicateQuery))
                SelectColumnFrom(SelectedIndex() + 1);
            return true;
        }
        if (shift == Qt::ShiftModifier) {
            DoDefaultDBValue(field);
            return true;
        }
        return false;
    case Qt::Key_F5:
        if (InterfaceMode() == imOld) {
            ShowContextMenuAtCell();
            return false;
        }
        ds->Cancel();
        ds->Refresh();
        return true;
    // Only a field of lookup kind has a list, other columns let the key through.
    case Qt::Key_F7:
        // The lookup list of the cell: its editor opens (a combo editor drops its list).
        if (!field || field->FieldKind() != fkLookup)
            return false;
        DropLookupList();
        return true;
    case Qt::Key_F8:
        if (shift == Qt::NoModifier) {
            if (marks)
                marks->ToggleCurrent();
            ds->Next();
            return true;
        }
        if (shift == Qt::ShiftModifier) {
            if (marks)
                marks->ClearIfAny();
            return true;
        }
        return false;
    case Qt::Key_F9:
        return Save();
    case Qt::Key_Backslash:
        if (!ctrl)
            return false;
        ds->Next();
        SetSelectedIndex(0);
        return true;
    default:
        return false;
    }
}

void TFDBGrid::keyPressEvent(QKeyEvent *event) {
    if (state() == QAbstractItemView::EditingState) {
        // A key that reaches the grid while its cell editor is open (typed before the editor
        // took the focus) belongs to the editor: the view's own handling would only focus it
        // and drop the key. One the editor leaves unhandled comes back here and goes the
        // view's way.
        QWidget *editor = indexWidget(currentIndex());
        // The flag breaks a circle: a key the editor ignores goes up to its parents and so returns
        // to the grid, which would send it to the editor again without end.
        if (editor && !m_forwardingKey) {
            m_forwardingKey = true;
            editor->setFocus(Qt::OtherFocusReason);
            QWidget *target = editor->focusProxy() ? editor->focusProxy() : editor;
            QCoreApplication::sendEvent(target, event);
            m_forwardingKey = false;
            event->accept();
            return;
        }
        TCustomDBGrid::keyPressEvent(event);
        return;
    }
    TField *field = SelectedField();
    const QString text = event->text();
    // Shift and the keypad do not stop a key from being text, any other modifier does: Shift+A is
    // printable, Ctrl+A is a command.
    const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                           !(event->modifiers() & ~Qt::ShiftModifier & ~Qt::KeypadModifier);
    // The typed character opens the memo editor and is handed to it. Space is left to HandleKey,
    // which opens the editor without a character.
    if (printable && event->key() != Qt::Key_Space && IsMemo(field)) {
        RunGuarded([&] { OpenMemoEditor(text, false); });
        return;
    }
    bool consumed = true;
    // A command that failed counts as used up; otherwise its key would go on to the view and could
    // be typed into a cell.
    if (!RunGuarded([&] { consumed = HandleKey(event->key(), event->modifiers()); }))
        consumed = true;
    if (consumed) {
        event->accept();
        viewport()->update();
        m_indicator->viewport()->update();
        return;
    }
    // Either decimal key starts the edit of a number with the separator in the current format: if
    // that is a comma, typing "." opens the editor with ",".
    if (printable && IsFloat(field) && (text == QLatin1String(",") || text == QLatin1String("."))) {
        const QString separator = QString(QChar(FormatSettings::DecimalSeparator));
        QKeyEvent decimal(QEvent::KeyPress, event->key(), event->modifiers(), separator);
        TCustomDBGrid::keyPressEvent(&decimal);
        return;
    }
    TCustomDBGrid::keyPressEvent(event);
}

// Sees each key of an open cell editor before the editor does; true keeps it from the editor. Keys
// that save or move on follow one order: commit the text, stop if it was refused, close the
// editor, focus the grid, then act on the dataset.
bool TFDBGrid::EditorKey(QWidget *editor, QKeyEvent *event) {
    const int key = event->key();
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    auto *line = qobject_cast<QLineEdit *>(editor);
    TField *field = SelectedField();
    // A box shown while the text goes to the record takes the focus, and a refresh of the model
    // deletes the editor: every key that saves or moves on closes the editor before the record
    // is saved or left, and only an editor still there is closed.
    const QPointer<QWidget> alive(editor);
    const auto close = [this, &alive] {
        if (alive)
            closeEditor(alive, QAbstractItemDelegate::NoHint);
    };
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        commitData(editor);
        if (LastEditRefused()) {
            close(); // stays open with the typed text
            return true;
        }
        close();
        setFocus(Qt::OtherFocusReason);
        // Ctrl+Enter saves; plain Enter goes on as Enter in the grid does, to the next stop or to
        // the end of the row.
        if (ctrl)
            RunGuarded([this] { Save(); });
        else
            RunGuarded([this] { HandleKey(Qt::Key_Return, Qt::NoModifier); });
        viewport()->update();
        return true;
    }
    case Qt::Key_Insert: {
        // Ctrl appends; plain Insert inserts a record before the current one, but only from
        // browse state (a record being edited or inserted keeps the editor's own Insert).
        TDataSet *ds = DataSet();
        if (!ctrl && (!ds || ds->State() != dsBrowse))
            return false;
        commitData(editor); // the typed text is posted by the insert that follows
        if (LastEditRefused())
            return true;
        close();
        setFocus(Qt::OtherFocusReason);
        RunGuarded([this, ds, ctrl] {
            ctrl ? ds->Append() : ds->Insert();
            // The insert may have been refused or cancelled by a handler, so the first column and
            // its default are touched only if a new record is there.
            if (ds->State() == dsInsert) {
                SelectColumnFrom(0);
                DefaultOfSelected();
            }
        });
        return true;
    }
    case Qt::Key_F4:
        if (event->modifiers() & Qt::ShiftModifier || !line)
            return false;
        CycleAccentAtCaret(line, [] { return true; });
        return true;
    case Qt::Key_F7:
        // A lookup editor drops its list; other editors have none.
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            combo->showPopup();
            return true;
        }
        return false;
    case Qt::Key_F9: {
        commitData(editor);
        if (LastEditRefused())
            return true;
        close();
        setFocus(Qt::OtherFocusReason);
        bool saved = false;
        RunGuarded([&] { saved = SaveTableChanges(DataSet()); });
        // An unsaved record keeps the typed text in the cell's editor.
        if (!saved && currentIndex().isValid() && DataSet() && DataSet()->State() != dsBrowse)
            edit(currentIndex());
        return true;
    }
    case Qt::Key_V:
        if (!(event->modifiers() & Qt::AltModifier) || !line)
            return false;
        line->insert(QStringLiteral("@"));
        return true;
    case Qt::Key_Comma:
    case Qt::Key_Period:
        // Both keys insert the current decimal separator into a number, so the user need not know
        // which one the format expects.
        if (!IsFloat(field) || !line || event->modifiers() & Qt::ControlModifier)
            return false;
        line->insert(QString(QChar(FormatSettings::DecimalSeparator)));
        return true;
    default:
        return false;
    }
}

// --- in-place check box ---------------------------------------------------------------------

TFInplaceCkBox::TFInplaceCkBox(TFDBGrid *grid) : QWidget(grid->viewport()), m_grid(grid) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    hide();
}

// Ties the box to a Boolean column and reads its value; it is shown separately by ShowAt. Any
// other kind of field raises an assertion error.
void TFInplaceCkBox::Attach(int column, const QRect &rect) {
    TField *field = m_grid->GridModel()->ColumnField(column);
    if (!IsBoolean(field))
        throw EAssertionFailed(QStringLiteral("Pole neni logicke"));
    m_column = column;
    m_field = field;
    // m_entry is the value Esc returns to, m_current the one being edited, which EndEdit writes.
    // The box starts selected: highlighted, with no edit begun.
    m_entry = m_current = field->Value();
    m_selected = true;
    setGeometry(rect);
    raise();
}

// Dataset, field and grid must all allow the change.
bool TFInplaceCkBox::CanModify() const {
    TDataSet *ds = m_field ? m_field->DataSet() : nullptr;
    return ds && ds->CanModify() && !m_field->ReadOnly() && !m_grid->IsReadOnly();
}

void TFInplaceCkBox::EndEdit() {
    // Field and value are copied and the box is detached before anything else, because hiding it
    // moves the focus and writing the field runs handlers, and either may come back to this box.
    // The focus is asked for before hide(), which takes it away.
    QPointer<TField> field = m_field;
    const QVariant value = m_current;
    m_field = nullptr;
    m_column = -1;
    m_selected = false;
    const bool hadFocus = hasFocus();
    hide();
    // The grid takes the focus back only after the value is written: on entering it places a
    // box over its Boolean cell again, which reads the field.
    // A toggle puts the dataset in edit; once it is back in browse (the edit was posted or
    // cancelled meanwhile) the box's value is stale and is not written.
    TDataSet *ds = field ? field->DataSet() : nullptr;
    if (ds && ds->CanModify() && (ds->State() == dsEdit || ds->State() == dsInsert)) {
        // An empty field differs from any set value: null in the record and false in the box
        // counts as a change, so false is stored.
        const bool differs = value.isValid() != field->Value().isValid() ||
                             (value.isValid() && value.toBool() != field->AsBoolean());
        if (differs) {
            ds->Edit();
            field->SetValue(value);
        }
    }
    if (hadFocus)
        m_grid->setFocus(Qt::OtherFocusReason);
}

// Changes the value in the box and puts the dataset in edit, but does not write the field; EndEdit
// does that. Without the edit state EndEdit would take the value for stale and drop it.
void TFInplaceCkBox::SetValue(bool value) {
    if (!CanModify())
        return;
    // An empty value reads as false, so setting false on it has to be let through by the validity
    // test.
    if (Value() != value || !m_current.isValid()) {
        m_current = value;
        update();
    }
    TDataSet *ds = m_field->DataSet();
    if (ds->State() == dsBrowse) {
        ds->Edit();
        update();
    }
}

void TFInplaceCkBox::ShowAt(const QRect &rect) {
    setGeometry(rect);
    show();
    raise();
    update();
    // The box takes the focus only from the grid itself, never from another control.
    if (m_grid->hasFocus())
        setFocus(Qt::OtherFocusReason);
}

void TFInplaceCkBox::ReloadAndMoveNext(bool moveNext) {
    // Used after the field was changed directly, as by F4. Without reading it again EndEdit would
    // find a difference and write the box's old value over the new one.
    if (m_field)
        m_current = m_field->Value();
    update();
    if (moveNext) {
        // Taken before EndEdit, whose write and change of focus may run handlers that move the
        // selection.
        const int column = m_grid->SelectedIndex();
        EndEdit();
        m_grid->setFocus(Qt::OtherFocusReason);
        m_grid->SelectColumnFrom(column + 1);
    }
}

void TFInplaceCkBox::ToGrid() {
    m_grid->setFocus(Qt::OtherFocusReason);
}

void TFInplaceCkBox::PassKeyToGrid(int key, Qt::KeyboardModifiers shift) {
    // The event carries no text, so the grid treats it as a command key and not as typing.
    QKeyEvent press(QEvent::KeyPress, key, shift);
    QCoreApplication::sendEvent(m_grid, &press);
}

namespace {
using B = TFInplaceCkBox;

KeyOutcome Navigate(B &b, int key, KeyMods mods, TFDBGrid *grid) {
    // The value is written first, while its record is still current. HandleKey then gets the key,
    // and what it does not know, such as Left and Right, is sent to the grid as an event so that
    // the view moves the cell.
    RunGuarded([&] { b.EndEdit(); });
    try {
        if (!grid->HandleKey(key, mods))
            b.PassKeyToGrid(key, mods);
    } catch (const std::exception &e) {
        // the focus goes back to the grid whatever the move did
        qCWarning(lcLib).noquote() << "grid key after a check box:" << MessageOf(e);
    }
    grid->setFocus(Qt::OtherFocusReason);
    return KeyOutcome::Consumed;
}
} // namespace

void TFInplaceCkBox::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    const KeyMods mods = event->modifiers();
    const bool ctrl = Ctrl(mods);
    // Setting a value ends the selected state, so the next Esc restores the value instead of
    // cancelling the record.
    auto set = [this](bool value) {
        m_selected = false;
        SetValue(value);
        update();
    };
    RunGuarded([&] {
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The value must be in the record before it is saved or Enter moves on.
            EndEdit();
            ToGrid();
            if (ctrl)
                RunGuarded([this] { SaveTableChanges(m_grid->DataSet()); });
            else
                m_grid->HandleKey(Qt::Key_Return, Qt::NoModifier);
            return;
        case Qt::Key_Escape:
            // Esc works in two steps: the first brings back the value from before the edit and
            // selects the box, the second cancels the whole record and returns to the grid.
            if (!m_selected) {
                m_selected = true;
                m_current = m_entry;
                update();
            } else {
                TDataSet *ds = m_field ? m_field->DataSet() : nullptr;
                if (ds)
                    ds->Cancel();
                ReloadAndMoveNext(false);
                EndEdit();
                ToGrid();
            }
            return;
        case Qt::Key_Space:
            set(!Value());
            return;
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            Navigate(*this, key, mods, m_grid);
            return;
        case Qt::Key_Insert: {
            TDataSet *ds = m_grid->DataSet();
            // If an edit was begun, its value is written before the new record is started. On a
            // selected box plain Insert starts no record, it just begins editing the value.
            if (!m_selected) {
                EndEdit();
                ctrl ? ds->Append() : ds->Insert();
                m_grid->SelectColumnFrom(0);
                ToGrid();
            } else if (ctrl) {
                m_selected = false;
                m_entry = m_current = false;
                ds->Append();
                m_grid->SelectColumnFrom(0);
                ToGrid();
            } else {
                m_selected = false;
            }
            update();
            return;
        }
        // These keys set a fixed value whatever the box holds, while Space turns it over.
        case Qt::Key_A:
        case Qt::Key_T:
        case Qt::Key_Y:
        case Qt::Key_Plus:
            set(true);
            return;
        case Qt::Key_F:
        case Qt::Key_N:
        case Qt::Key_Minus:
            set(false);
            return;
        case Qt::Key_F2:
            if (!m_selected)
                return;
            // In the new interface mode plain F2 begins editing the box; with Shift, or in the old
            // mode, it goes to the grid and starts continuous entry.
            if (Shift(mods) || m_grid->InterfaceMode() != imNew) {
                PassKeyToGrid(key, mods);
                ToGrid();
            } else {
                m_selected = false;
                update();
            }
            return;
        case Qt::Key_F4:
            // The value is reloaded whether or not the duplication succeeded, and the selection
            // moves on only if it did. Shift+F4 fills in the default instead.
            if (m_selected && CanDuplicateField(m_field) && !m_grid->IsReadOnly()) {
                if (mods == Qt::NoModifier)
                    ReloadAndMoveNext(
                        DuplicateFieldValue(m_field->DataSet(), m_field, m_grid->OnDuplicateQuery));
                else if (mods == Qt::ShiftModifier)
                    m_grid->DoDefaultDBValue(m_field);
            }
            return;
        case Qt::Key_F8:
            // F8 marks the record and moves to the next one, so the value has to be written before
            // the key is passed on.
            EndEdit();
            PassKeyToGrid(key, mods);
            ToGrid();
            return;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            EndEdit();
            m_grid->setFocus(Qt::OtherFocusReason);
            QWidget::keyPressEvent(event);
            return;
        default:
            PassKeyToGrid(key, mods);
            return;
        }
    });
}

void TFInplaceCkBox::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::RightButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    RunGuarded([this] {
        // The first click on a selected box just begins the edit; the value changes from the
        // second click on.
        if (m_selected) {
            m_selected = false;
            update();
        } else {
            SetValue(!Value());
        }
    });
    QWidget::mousePressEvent(event);
}

void TFInplaceCkBox::contextMenuEvent(QContextMenuEvent *event) {
    // The position is converted to the grid's coordinates, so the grid's own menu opens over the
    // box as well.
    QContextMenuEvent forwarded(event->reason(), m_grid->mapFromGlobal(event->globalPos()),
                                event->globalPos());
    QCoreApplication::sendEvent(m_grid, &forwarded);
}

void TFInplaceCkBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (!m_field) {
        painter.fillRect(rect(), palette().color(QPalette::Window));
        return;
    }
    painter.fillRect(rect(), palette().color(m_selected ? QPalette::Highlight : QPalette::Base));
    // Draws the box's own value, not the field's, so a toggle is visible before EndEdit writes it.
    DrawCheckGlyph(painter, rect(), Value(),
                   palette().color(m_selected ? QPalette::HighlightedText : QPalette::Text),
                   FieldAlignment(m_field));
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.backgroundColor = palette().color(m_selected ? QPalette::Highlight : QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}
