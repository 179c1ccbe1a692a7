#pragma once
// TFDBGrid: the table view of every agenda. On top of the generic grid it marks records (the
// indicator column with Ctrl and Shift like a list box, Shift+Up/Down, F8, the wheel with Shift
// or Ctrl), sorts by a click on a column title through the field-information hub (Shift adds a
// further sort field), shows the sort direction and the tabulator/duplication marks in the
// titles (which wrap onto several lines), edits Boolean cells with an in-place check box and
// memo cells in the memo editor, paints pictures, duplicates the marked fields of the previous
// record into a new one, and follows the keyboard convention of the data controls: Enter walks
// the tab-stop columns and at the end of a row saves or moves on, Ctrl commands insert, delete,
// cancel and save. The physical Tab key leaves the grid.
//
// In a form's .ui file the grid is a promoted widget; "dataSource" names its data source.

#include "lib/DataControl.h"
#include "lib/FieldsInfo.h"
#include "platform/ui/DBGridModel.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>

#include <functional>

class QMenu;
class TFDBGrid;
class TFInplaceCkBox;
class TMarkedRows;

enum TGraphicMode { gmNo, gmAdjust, gmStretch };

// --- title layout arithmetic --------------------------------------------------------------
// Which glyphs a title cell shows and how much width its caption keeps. The mark glyph wins
// over the sort glyph; below 26 pixels for the caption a glyph is dropped.
struct TTitleGlyphPlan {
    int textWidth;
    bool sort;
    bool mark;
};
// sortWidth / markWidth are 0 when the field is not sorted / has no mark.
TTitleGlyphPlan PlanTitleGlyphs(int cellWidth, int sortWidth, int markWidth);
// The width a caption is measured in when the title row height is laid out.
int TitleTextWidth(int columnWidth, bool bothLines, int sortWidth, int markWidth);
// The title row height for the tallest caption (or glyph) met.
int TitleRowHeight(int tallest, bool multiLine);
// Where the memo editor of a cell goes (all in screen coordinates): below the cell when it
// fits, else above; from the cell's left edge when it fits, else ending at its right edge.
QRect PlaceMemoEditor(const QRect &cell, const QRect &screen, int width, int height);

// Last word on the colours of a data cell: whether the grid highlights it, its background and
// its font colour (a highlighted cell takes the palette's highlight colours afterwards).
using TCalcCellColorEvent =
    std::function<void(TFDBGrid *grid, int dataCol, int dataRow, QStyle::State state, bool &highlighted,
                       QColor &color, QColor &fontColor, bool currentRowMarked)>;
// The font of a data row (a window strikes out the rows of cancelled records, say).
using TCellFontEvent = std::function<void(TFDBGrid *grid, int dataRow, QFont &font)>;
using TUpperLeftClickEvent = std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift)>;

// The title row: captions word-wrapped, the sort glyph after the caption, the mark glyph at
// the right edge, a lookup column's first letter in the lookup colour.
class TFDBGridTitles : public QHeaderView {
    Q_OBJECT
public:
    explicit TFDBGridTitles(TFDBGrid *grid);
    void SetRowHeight(int height);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TFDBGrid *m_grid;
    int m_height = 0;
    int m_pressed = -1;
};

// The indicator column: the current record (browse, edit, insert), the append glyph in
// continuous entry, the arrow while a row's indicator is held down.
class TFDBGridIndicator : public QHeaderView {
    Q_OBJECT
public:
    explicit TFDBGridIndicator(TFDBGrid *grid);
    int PressedRow() const { return m_pressed; }
    void SetPressedRow(int row);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    TFDBGrid *m_grid;
    int m_pressed = -1;
};

class TFDBGrid : public TCustomDBGrid, public TFieldsInfoGrid, public TFDataControl {
    Q_OBJECT
    Q_PROPERTY(QString dataSource READ dataSourceName WRITE setDataSourceName)
    Q_PROPERTY(int interfaceMode READ interfaceModeValue WRITE setInterfaceModeValue)
    Q_PROPERTY(bool readOnly READ IsReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool multiLineHeader READ MultiLineHeader WRITE SetMultiLineHeader)
    Q_PROPERTY(bool sortOnTitleClick READ SortOnTitleClick WRITE SetSortOnTitleClick)
    Q_PROPERTY(bool lkpMode READ LkpMode WRITE SetLkpMode)
    Q_PROPERTY(bool lkpModeByFieldTag READ LkpModeByFieldTag WRITE SetLkpModeByFieldTag)
    Q_PROPERTY(QColor lkpColor READ LkpColor WRITE SetLkpColor)
    Q_PROPERTY(int graphicMode READ graphicModeValue WRITE setGraphicModeValue)
    Q_PROPERTY(int memoEditWidth READ MemoEditWidth WRITE SetMemoEditWidth)
    Q_PROPERTY(int memoEditHeight READ MemoEditHeight WRITE SetMemoEditHeight)
    Q_PROPERTY(bool rowSizingAllowed READ RowSizingAllowed WRITE SetRowSizingAllowed)
    Q_PROPERTY(QStringList columns READ Columns WRITE SetColumns)
public:
    explicit TFDBGrid(QWidget *parent = nullptr);
    ~TFDBGrid() override;

    QWidget *Widget() override { return this; }
    TDataSource *DataSource() const { return TFDataControl::DataSource(); }
    void SetDataSource(TDataSource *source);
    void BindDataSource(TDataSource *source) override { SetDataSource(source); }
    TDataSet *DataSet() const { return TFDataControl::DataSet(); }
    TField *ControlField() const override { return SelectedField(); }
    bool IsReadOnly() const override { return m_link.ReadOnly(); }
    void SetReadOnly(bool readOnly);

    void SetFieldsInfo(TFFieldsInfo *hub) override;
    bool MultiLineHeader() const { return m_multiLineHeader; }
    void SetMultiLineHeader(bool on);
    bool SortOnTitleClick() const { return m_sortOnTitleClick; }
    void SetSortOnTitleClick(bool on) { m_sortOnTitleClick = on; }
    bool LkpMode() const { return m_lkpMode; }
    void SetLkpMode(bool on);
    bool LkpModeByFieldTag() const { return m_lkpModeByFieldTag; }
    void SetLkpModeByFieldTag(bool on);
    QColor LkpColor() const { return m_lkpColor; }
    void SetLkpColor(const QColor &color);
    TGraphicMode GraphicMode() const { return m_graphicMode; }
    void SetGraphicMode(TGraphicMode mode);
    int graphicModeValue() const { return int(m_graphicMode); }
    void setGraphicModeValue(int mode) { SetGraphicMode(TGraphicMode(std::clamp(mode, 0, 2))); }
    int MemoEditWidth() const { return m_memoEditWidth; }
    void SetMemoEditWidth(int width) { m_memoEditWidth = width; }
    int MemoEditHeight() const { return m_memoEditHeight; }
    void SetMemoEditHeight(int height) { m_memoEditHeight = height; }
    bool RowSizingAllowed() const { return m_rowSizingAllowed; }
    void SetRowSizingAllowed(bool on);
    QStringList Columns() const { return m_columns; }
    void SetColumns(const QStringList &fieldNames);

    TCalcCellColorEvent OnCalcCellColor;
    TCellFontEvent OnCellFont;
    TUpperLeftClickEvent OnUpperLeftClick;
    // The grid's context menu (F5 in imOld, a right click); a TFEdPopMenu is refreshed first.
    QMenu *PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(QMenu *menu) { m_popupMenu = menu; }

    // The first data column after dataCol that is a tab stop; dataCol when there is none.
    int NextTabStopColumn(int dataCol) const;
    // Selects the first tab stop at or after dataCol; a Boolean column gets the check box.
    void SelectColumnFrom(int dataCol);
    bool CanSortOnTitleClick() const {
        return m_sortOnTitleClick && m_fieldsInfo && m_fieldsInfo->IsLinkActive();
    }
    // The marks of the grid's table (nullptr when the dataset is not a TFTable).
    TMarkedRows *MarkedRows() const;
    // Whether the record of a row is marked (its cells take the mark colour).
    bool IsRowMarked(int row) const;
    // Whether a column title counts as a lookup title (its first letter in LkpColor).
    bool IsLookupColumn(int column) const;
    // The title glyphs of a column: its sort glyph and mark glyph (null when none).
    QPixmap SortGlyph(int column) const;
    QPixmap MarkGlyph(int column) const;
    // Recomputes the title row height from the captions and glyphs.
    void LayoutTitles();
    // The width the grid gives a field's column by default: the field's display width in
    // digits of the grid's font and a little room, at least its title when titles show.
    int DefaultColumnWidth(const TField *field) const;
    int TitleHeight() const;
    // Repaints the current row and the rows above and below it.
    void InvalidateCurrentRows();
    TFInplaceCkBox *InplaceCheckBox() const { return m_checkBox; }
    bool CheckBoxShown() const;
    // The memo editor of the current cell: the typed character replaces the text, else the
    // whole text selected or the caret at the start.
    void OpenMemoEditor(const QString &typed, bool selectAll);
    // Runs when the dataset starts a new record: picks the first tab-stop column and copies
    // the duplicated fields of the previous record.
    void PrepareNewRecord();
    // The values of the marked fields of the previous record into the new one, keeping the
    // new record's own defaults; true when a value was copied.
    bool CopyDuplicatedFields();
    void DoDefaultDBValue(TField *field) override;
    // The context menu at the lower right corner of the current cell.
    void ShowContextMenuAtCell();
    // Opens the lookup cell's drop-down editor with its list shown.
    void DropLookupList();

    void RepaintTitles() override;
    void RepaintFieldTitles(const QString &fieldName) override;
    void UpdateTabStops() override;

    // The actions of the key table.
    bool HandleKey(int key, Qt::KeyboardModifiers shift);
    // Keys of the cell editor; true when consumed.
    bool EditorKey(QWidget *editor, QKeyEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void FollowCurrentRow(int row) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    // Sorts by the field of a clicked title (Shift: a further sort field).
    void TitleClicked(int column, Qt::KeyboardModifiers shift);
    // Marks by a press on the indicator cell of a row.
    void IndicatorPressed(int row, Qt::KeyboardModifiers shift);

private:
    bool IsTabStop(int column) const;
    void SyncModelSource();
    // Places, shows or hides the check box after the current cell or the focus changed.
    void PlaceCheckBox();
    void HideCheckBox();
    void ContinuousEntry();
    void DefaultOfSelected() { DoDefaultDBValue(SelectedField()); }
    void ReassignSelectedField();

    QPointer<QMenu> m_popupMenu;
    TFDBGridTitles *m_titles;
    TFDBGridIndicator *m_indicator;
    TFInplaceCkBox *m_checkBox;
    QStringList m_columns;
    bool m_sortOnTitleClick = true;
    bool m_multiLineHeader = true;
    bool m_lkpMode = false;
    bool m_lkpModeByFieldTag = true;
    QColor m_lkpColor = QColor(Qt::blue);
    TGraphicMode m_graphicMode = gmNo;
    int m_memoEditWidth = 120;
    int m_memoEditHeight = 45;
    bool m_rowSizingAllowed = false;
    bool m_insertInProgress = false;
    bool m_forwardingKey = false; // a key handed on to the open cell editor
    bool m_preparing = false;
    bool m_pendingPrepare = false;
    int m_memoRow = -1;
    int m_memoColumn = -1;
};

// The check box that edits a Boolean cell in place: Space inverts, A/T/Y/+ set, F/N/- clear,
// Esc shows the entry value again and a second Esc cancels the record's edit; arrows and Enter
// end the edit and go back to the grid. The value reaches the field when the edit ends.
class TFInplaceCkBox : public QWidget {
    Q_OBJECT
public:
    explicit TFInplaceCkBox(TFDBGrid *grid);

    void Attach(int column, const QRect &rect);
    void EndEdit();
    void SetValue(bool value);
    void ShowAt(const QRect &rect);
    void ReloadAndMoveNext(bool moveNext);
    void PassKeyToGrid(int key, Qt::KeyboardModifiers shift);
    bool Attached() const { return m_field != nullptr; }
    int Column() const { return m_column; }
    bool Selected() const { return m_selected; }
    bool Value() const { return m_current.isValid() && m_current.toBool(); }
    TField *Field() const { return m_field; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool CanModify() const;
    void ToGrid();

    TFDBGrid *m_grid;
    int m_column = -1;
    QPointer<TField> m_field;
    QVariant m_entry;
    QVariant m_current;
    bool m_selected = false;
};
