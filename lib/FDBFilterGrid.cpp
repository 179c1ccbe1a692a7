/*
 * Lets the user build a search or filter condition row by row (field, operator, one or two values,
 * connector) and converts the rows to a TFFilter and back. Edits reach FieldChosen or Changed
 * through Qt signals, and these build a fresh filter with CreateFilter and pass it to the
 * callbacks. Enter or a double click on a connector goes through ConnectorEnter, which adds a row,
 * runs the search or tidies the connectors in FilterCommand. While the counter m_updating is above
 * zero, changes made by the code itself are not reported. The rows are placed by hand in Relayout,
 * so code that adds, removes or reshapes rows has to end there.
 */
#include "lib/FDBFilterGrid.h"

#include "lib/DataSetUtils.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSplitter>

namespace {

// In pixels: row i starts at 22 * i + 1, so the third row (i = 2) starts at 45.
constexpr int kRowHeight = 22;
// The position is the connector's number: 0 ".", 1 "&", 2 "|", 3 ".^", 4 " ". Search mode offers
// just the first two, and CreateFilter casts the number straight to TFilterConnector, so the order
// must not change.
const char *const kConnectorTexts[] = {".", "&", "|", ".^", " "};

// The operators of filter mode in list order; a field offers those its kind allows.
constexpr TFilterOperator kOperatorOrder[] = {
    TFilterOperator::Contains,  TFilterOperator::Begins,    TFilterOperator::Ends,
    TFilterOperator::Eq,        TFilterOperator::NotContains, TFilterOperator::Ne,
    TFilterOperator::Gt,        TFilterOperator::Lt,        TFilterOperator::Ge,
    TFilterOperator::Le,        TFilterOperator::Between,   TFilterOperator::IsEmpty,
    TFilterOperator::IsFilled,  TFilterOperator::EmptyOrBlank, TFilterOperator::Yesterday,
    TFilterOperator::Today,     TFilterOperator::Tomorrow,  TFilterOperator::Last7Days,
    TFilterOperator::Next7Days, TFilterOperator::LastWeek,  TFilterOperator::ThisWeek,
    TFilterOperator::NextWeek,  TFilterOperator::LastMonth, TFilterOperator::ThisMonth,
    TFilterOperator::NextMonth,
};

// The templates that stand for a condition of their own are shown between tildes.
QString GridCaption(TFilterFieldKind kind, TFilterOperator op) {
    const QString caption = OperatorCaption(kind, op);
    // The comparison with Yesterday takes in every operator declared from there on in
    // TFilterOperator, so the place of a new operator in that enum decides whether it gets tildes.
    const bool own = op == TFilterOperator::EmptyOrBlank || int(op) >= int(TFilterOperator::Yesterday) ||
                     (kind == TFilterFieldKind::Date && (op == TFilterOperator::Eq || op == TFilterOperator::Ge ||
                                                         op == TFilterOperator::Le));
    return own ? u'~' + caption + u'~' : caption;
}

} // namespace

// The controls of one row. Their Qt parents are the two panes, so this struct holds plain pointers
// and DeleteRow has to dispose of the widgets itself.
struct TFDBFilterGrid::TCtrlRow {
    QComboBox *field = nullptr;
    QComboBox *op = nullptr;
    QLineEdit *value = nullptr;
    QLineEdit *value2 = nullptr;
    QComboBox *connector = nullptr;
    // The row's field, kept apart from the list's selection so that it survives when SetFields
    // empties and refills the list. Empty means no field, and such a row adds nothing to the
    // filter.
    QString fieldName;
};

// The panes and the splitter must exist before AddRow, which creates its controls in the panes and
// lays them out. The event filters on the panes let a moved splitter trigger a new layout. The
// grid starts with one row, still without a field because none are set yet.
TFDBFilterGrid::TFDBFilterGrid(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FDBFilterGrid1"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setHandleWidth(2);
    m_splitter->setChildrenCollapsible(false);
    m_left = new QWidget(m_splitter);
    m_right = new QWidget(m_splitter);
    m_left->setMinimumWidth(42);
    m_right->setMinimumWidth(42);
    m_left->installEventFilter(this);
    m_right->installEventFilter(this);
    layout->addWidget(m_splitter);
    AddRow();
}

// Defined here because the unique_ptr elements of m_rows need the complete TCtrlRow to delete it.
TFDBFilterGrid::~TFDBFilterGrid() = default;

// ---- properties ----------------------------------------------------------------------------

void TFDBFilterGrid::SetFunctionMode(TFunctionMode mode) {
    // Keeps the rows and translates their connectors. Search mode knows only "." and "&", so " "
    // and ".^" become "." and "|" becomes "&". Three rows with "|", " " and "&" turn into "&" and
    // ".", and the third is removed because the first "." ends the condition.
    if (m_mode == mode)
        return;
    // A counter and not a flag, because the Fill methods called below raise and lower it
    // themselves.
    ++m_updating;
    m_mode = mode;
    int end = -1;
    for (int i = 0; i < RowCount(); ++i) {
        TCtrlRow &row = *m_rows[size_t(i)];
        // Read before FillConnectors, which empties the list and resets the selection.
        int c = Connector(i);
        if (mode == fmSearch) {
            if (c == kUnused || c == 3)
                c = 0;
            else if (c == 2)
                c = 1;
        }
        FillConnectors(row);
        SetConnector(i, c);
        FillOperators(row);
        if (mode == fmSearch && c == 0 && end < 0)
            end = i;
    }
    if (end >= 0)
        DeleteRowsFrom(end + 1);
    --m_updating;
    Relayout();
}

// Switching this on removes unused rows at once, and FilterCommand repeats it on each run.
// Switching it off brings no row back.
void TFDBFilterGrid::SetHideUnused(bool on) {
    m_hideUnused = on;
    if (on)
        DelUnusedCtrlRow();
}

int TFDBFilterGrid::SplitterPos() const {
    return m_splitter->sizes().value(0);
}

void TFDBFilterGrid::SetSplitterPos(int pos) {
    // The total is raised where needed so that the right pane keeps its 42 pixels. With a width of
    // 100 and pos 150 it becomes 150 + 42 + 2 = 194, which leaves 42 for the right.
    const int total = std::max(width(), pos + 42 + m_splitter->handleWidth());
    m_splitter->setSizes({pos, total - pos - m_splitter->handleWidth()});
}

// Replaces the offered fields. The grid keeps the bare TField pointers, so the fields must outlive
// their use here or be replaced by another call. A row whose field is still offered keeps it.
void TFDBFilterGrid::SetFields(const std::vector<std::pair<QString, TField *>> &fields) {
    m_fields.clear();
    for (const auto &[name, field] : fields)
        m_fields.emplace_back(name, field);
    // Without this, emptying a list would run FieldChosen with no selection, which clears the
    // row's fieldName before it can be looked up again.
    ++m_updating;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        TCtrlRow &row = *m_rows[i];
        row.field->clear();
        for (const auto &[name, field] : m_fields)
            row.field->addItem(field ? field->DisplayLabel() : name, name);
        // With fields A, B, C and two rows that lost theirs, the first row gets A and the second
        // B, because the second looks at the name just given to the first.
        if (!FieldOf(row.fieldName) && !m_fields.empty()) {
            // A row without a field takes the one after the previous row's, the first at first.
            row.fieldName = m_fields[size_t(NextFieldIndex(i > 0 ? m_rows[i - 1]->fieldName : QString()))].first;
            // A text the user has already typed is kept; only an empty one is filled from the
            // current record.
            if (row.value->text().isEmpty())
                row.value->setText(FieldValueText(row.fieldName));
        }
        row.field->setCurrentIndex(row.field->findData(row.fieldName));
        FillOperators(row);
    }
    --m_updating;
    Relayout();
}

// ---- rows --------------------------------------------------------------------------------

QComboBox *TFDBFilterGrid::FieldList(int row) const {
    return row >= 0 && row < RowCount() ? m_rows[size_t(row)]->field : nullptr;
}
QComboBox *TFDBFilterGrid::OperatorList(int row) const {
    return row >= 0 && row < RowCount() ? m_rows[size_t(row)]->op : nullptr;
}
QLineEdit *TFDBFilterGrid::ValueEdit(int row) const {
    return row >= 0 && row < RowCount() ? m_rows[size_t(row)]->value : nullptr;
}
QLineEdit *TFDBFilterGrid::Value2Edit(int row) const {
    return row >= 0 && row < RowCount() ? m_rows[size_t(row)]->value2 : nullptr;
}
QComboBox *TFDBFilterGrid::ConnectorList(int row) const {
    return row >= 0 && row < RowCount() ? m_rows[size_t(row)]->connector : nullptr;
}

// A row that does not exist or has nothing selected counts as unused.
int TFDBFilterGrid::Connector(int row) const {
    const QComboBox *list = ConnectorList(row);
    if (!list || list->currentIndex() < 0)
        return kUnused;
    return list->currentData().toInt();
}

void TFDBFilterGrid::SetConnector(int row, int connector) {
    if (QComboBox *list = ConnectorList(row)) {
        // A connector the list lacks, such as 2 in search mode, gives index -1, which Connector
        // then reads as unused.
        const int index = list->findData(connector);
        list->setCurrentIndex(index);
    }
}

// An operator the row's field does not offer falls back to the first one in the list, so the field
// has to be set before the operator.
void TFDBFilterGrid::SetOperator(int row, TFilterOperator op) {
    if (QComboBox *list = OperatorList(row))
        list->setCurrentIndex(std::max(0, list->findData(int(op))));
}

// Changes the field without reporting it and leaves the value text alone, unlike FieldChosen. A
// name that is not offered leaves the row without a field.
void TFDBFilterGrid::SetFieldName(int row, const QString &name) {
    if (row < 0 || row >= RowCount())
        return;
    ++m_updating;
    TCtrlRow &r = *m_rows[size_t(row)];
    r.fieldName = FieldOf(name) ? name : QString();
    r.field->setCurrentIndex(r.field->findData(r.fieldName));
    FillOperators(r);
    --m_updating;
}

// Wraps around: after the third of three fields comes (2 + 1) % 3 = 0. It also returns 0 for an
// unknown name and for an empty list, so callers check m_fields before using the index.
int TFDBFilterGrid::NextFieldIndex(const QString &previous) const {
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].first == previous)
            return int((i + 1) % m_fields.size());
    return 0;
}

// A name listed with a null field gives null as well, so callers treat it like a field that is not
// offered.
const TField *TFDBFilterGrid::FieldOf(const QString &name) const {
    for (const auto &[n, field] : m_fields)
        if (n == name)
            return field;
    return nullptr;
}

// The field's value in the current record, used to prefill a row. It is empty when the dataset is
// missing or closed or the value is null.
QString TFDBFilterGrid::FieldValueText(const QString &name) const {
    const TField *field = FieldOf(name);
    return field && field->DataSet() && field->DataSet()->Active() && !field->IsNull() ? field->AsString()
                                                                                        : QString();
}

// Appends a row and fills it before its signals are connected, so the initial contents report
// nothing.
void TFDBFilterGrid::AddRow() {
    ++m_updating;
    auto row = std::make_unique<TCtrlRow>();
    row->field = new QComboBox(m_left);
    row->op = new QComboBox(m_left);
    row->value = new QLineEdit(m_right);
    row->value2 = new QLineEdit(m_right);
    row->connector = new QComboBox(m_right);
    const int n = RowCount();
    row->field->setObjectName(QStringLiteral("cbField%1").arg(n));
    row->op->setObjectName(QStringLiteral("cbOperator%1").arg(n));
    row->value->setObjectName(QStringLiteral("edValue%1").arg(n));
    row->value2->setObjectName(QStringLiteral("edValue2_%1").arg(n));
    row->connector->setObjectName(QStringLiteral("cbConnector%1").arg(n));
    for (QComboBox *list : {row->field, row->op, row->connector}) {
        // An open list receives the keys in its view and not in the combo box, so both are
        // watched; RowOf maps both to the same cell.
        list->installEventFilter(this);
        list->view()->installEventFilter(this);
    }
    row->value->installEventFilter(this);
    row->value2->installEventFilter(this);
    // The field after the previous row's field, the first one for the first row.
    for (const auto &[name, field] : m_fields)
        row->field->addItem(field ? field->DisplayLabel() : name, name);
    if (!m_fields.empty()) {
        // The new row is not in m_rows yet, so back() is still the previous row.
        const int index = NextFieldIndex(n > 0 ? m_rows.back()->fieldName : QString());
        row->field->setCurrentIndex(index);
        row->fieldName = m_fields[size_t(index)].first;
        row->value->setText(FieldValueText(row->fieldName));
    }
    // The address stays valid when m_rows grows or shifts, because the vector moves only the
    // unique_ptr. The handlers below capture it and ask RowOf for the index each time, since
    // deletions renumber the rows.
    TCtrlRow *r = row.get();
    m_rows.push_back(std::move(row));
    FillConnectors(*r);
    FillOperators(*r);
    connect(r->field, &QComboBox::currentIndexChanged, this, [this, r] {
        if (!m_updating)
            FieldChosen(RowOf(r->field));
    });
    // The second value, the enabled state and the layout follow the operator even while m_updating
    // is set. LoadFilter relies on this when it selects Between; only the report is held back.
    connect(r->op, &QComboBox::currentIndexChanged, this, [this, r] {
        const bool between = r->op->currentData().toInt() == int(TFilterOperator::Between);
        r->value2->setVisible(m_mode == fmFilter && between);
        r->value->setEnabled(RowTakesValue(*r));
        Relayout();
        if (!m_updating)
            Changed(RowOf(r->op));
    });
    for (QLineEdit *edit : {r->value, r->value2})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            if (!m_updating)
                Changed(RowOf(edit));
        });
    // Choosing a connector reports no new filter. It only marks the row, which FilterCommand
    // switches on if all rows turn out to be unused.
    connect(r->connector, &QComboBox::currentIndexChanged, this, [this, r] {
        if (!m_updating)
            m_lastChanged = RowOf(r->connector);
    });
    // Children added to a visible parent stay hidden until shown. The second value is left out
    // because the operator decides whether it appears.
    for (QWidget *w : {static_cast<QWidget *>(r->field), static_cast<QWidget *>(r->op),
                       static_cast<QWidget *>(r->value), static_cast<QWidget *>(r->connector)})
        w->show();
    --m_updating;
    Relayout();
}

// Does not lay out the rest; the caller does that after its last deletion.
void TFDBFilterGrid::DeleteRow(int row) {
    if (row < 0 || row >= RowCount())
        return;
    // The row leaves m_rows before its controls are touched, so from here on RowOf answers -1 for
    // them.
    std::unique_ptr<TCtrlRow> r = std::move(m_rows[size_t(row)]);
    m_rows.erase(m_rows.begin() + row);
    for (QWidget *w : {static_cast<QWidget *>(r->field), static_cast<QWidget *>(r->op),
                       static_cast<QWidget *>(r->value), static_cast<QWidget *>(r->value2),
                       static_cast<QWidget *>(r->connector)}) {
        w->hide();
        // The deletion can start inside an event of one of these controls, as when Enter on a
        // connector leads through FilterCommand to here, so the widget must live until control is
        // back in the event loop.
        w->deleteLater();
    }
    if (m_lastChanged >= RowCount())
        m_lastChanged = RowCount() - 1;
}

// Deletes from the end, so the indexes of the remaining rows stay valid. Zero empties the grid;
// LoadFilter does this and then makes sure a row exists again.
void TFDBFilterGrid::DeleteRowsFrom(int first) {
    while (RowCount() > std::max(first, 0))
        DeleteRow(RowCount() - 1);
    Relayout();
}

// Resets the selection to "." in search mode and to unused in filter mode, so a caller that wants
// to keep the connector must read it first. Index and item data are the same number, which lets
// kUnused serve as an index.
void TFDBFilterGrid::FillConnectors(TCtrlRow &row) {
    ++m_updating;
    row.connector->clear();
    const int count = m_mode == fmSearch ? 2 : 5;
    for (int i = 0; i < count; ++i)
        row.connector->addItem(QLatin1String(kConnectorTexts[i]), i);
    row.connector->setCurrentIndex(m_mode == fmSearch ? 0 : kUnused);
    --m_updating;
}

// Refills the operators for the row's field, which must be set in fieldName beforehand. Search
// mode and a row without a field offer only "=", so a trip through search mode turns any other
// operator into "=".
void TFDBFilterGrid::FillOperators(TCtrlRow &row) {
    ++m_updating;
    const int keep = row.op->currentIndex() >= 0 ? row.op->currentData().toInt() : int(TFilterOperator::Eq);
    row.op->clear();
    const TField *field = FieldOf(row.fieldName);
    if (m_mode == fmSearch || !field) {
        row.op->addItem(QStringLiteral("="), int(TFilterOperator::Eq));
    } else {
        const TFilterFieldKind kind = FilterFieldKind(field);
        for (TFilterOperator op : kOperatorOrder)
            if (OperatorOffered(kind, op))
                row.op->addItem(GridCaption(kind, op), int(op));
    }
    const int index = row.op->findData(keep);
    // Keeps the former operator if the new field offers it, otherwise takes "=", otherwise the
    // first one. A row on Contains moved to a field without it ends on "=" where that is offered.
    row.op->setCurrentIndex(index >= 0 ? index : row.op->findData(int(TFilterOperator::Eq)) >= 0
                                                     ? row.op->findData(int(TFilterOperator::Eq))
                                                     : 0);
    row.op->setVisible(m_mode == fmFilter);
    row.value2->setVisible(m_mode == fmFilter && row.op->currentData().toInt() == int(TFilterOperator::Between));
    row.value->setEnabled(RowTakesValue(row));
    --m_updating;
}

// Decides whether the value box is enabled and whether FilterCommand drops a row for an empty
// text. With no operator selected, a value is expected.
bool TFDBFilterGrid::RowTakesValue(const TCtrlRow &row) const {
    return m_mode == fmSearch || row.op->currentIndex() < 0 ||
           OperatorTakesValue(TFilterOperator(row.op->currentData().toInt()));
}

// Places all controls by hand. The operator column is as wide as the longest caption of all rows,
// so the columns line up, and it has no width in search mode. The height is fixed to the rows:
// three rows give 3 * 22 + 3 = 69.
void TFDBFilterGrid::Relayout() {
    const QFontMetrics fm(font());
    int opWidth = 0;
    for (const auto &row : m_rows)
        for (int i = 0; i < row->op->count(); ++i)
            opWidth = std::max(opWidth, fm.horizontalAdvance(row->op->itemText(i)));
    opWidth = m_mode == fmFilter ? opWidth + 26 : 0;
    int connWidth = 0;
    for (const char *text : kConnectorTexts)
        connWidth = std::max(connWidth, fm.horizontalAdvance(QLatin1String(text)));
    connWidth += 26;
    const int leftWidth = m_left->width();
    const int rightWidth = m_right->width();
    for (int i = 0; i < RowCount(); ++i) {
        const TCtrlRow &row = *m_rows[size_t(i)];
        const int y = kRowHeight * i + 1;
        const int fieldWidth = std::max(20, leftWidth - opWidth);
        row.field->setGeometry(0, y, fieldWidth, kRowHeight);
        row.op->setGeometry(fieldWidth, y, opWidth, kRowHeight);
        const int valueWidth = std::max(20, rightWidth - connWidth);
        // Asks what was set and not what is on screen, so it also works before the window is
        // shown. The second box takes the remainder: a width of 101 splits into 50 and 51.
        if (row.value2->isVisibleTo(m_right)) {
            row.value->setGeometry(0, y, valueWidth / 2, kRowHeight);
            row.value2->setGeometry(valueWidth / 2, y, valueWidth - valueWidth / 2, kRowHeight);
        } else {
            row.value->setGeometry(0, y, valueWidth, kRowHeight);
        }
        row.connector->setGeometry(valueWidth, y, connWidth, kRowHeight);
    }
    const int height = kRowHeight * RowCount() + 3;
    setMinimumHeight(height);
    setMaximumHeight(height);
    // Gives the first split while the left pane has no width. With a width of 300 and opWidth 100
    // the panes get 172 and 126, and the handle takes the other 2. Resizing the panes comes back
    // here through eventFilter, now with a width that is not zero.
    if (m_splitter->sizes().value(0) == 0 && width() > 0)
        m_splitter->setSizes({72 + opWidth, std::max(42, width() - 74 - opWidth)});
}

// Finds the cell of a control or of a combo box's list view. Gives -1 for anything else and then
// leaves `column` unset, so callers must check the row first.
int TFDBFilterGrid::RowOf(QObject *control, Column *column) const {
    for (int i = 0; i < RowCount(); ++i) {
        const TCtrlRow &row = *m_rows[size_t(i)];
        const std::pair<QObject *, Column> cells[] = {
            {row.field, Column::Field},         {row.op, Column::Operator},
            {row.value, Column::Value},         {row.value2, Column::Value2},
            {row.connector, Column::Connector}, {row.field->view(), Column::Field},
            {row.op->view(), Column::Operator}, {row.connector->view(), Column::Connector}};
        for (const auto &[object, col] : cells)
            if (object == control) {
                if (column)
                    *column = col;
                return i;
            }
    }
    return -1;
}

// Gives the control itself and not its list view; eventFilter compares against it to tell keys of
// the closed control from those of an open list.
QWidget *TFDBFilterGrid::Control(int row, Column column) const {
    if (row < 0 || row >= RowCount())
        return nullptr;
    const TCtrlRow &r = *m_rows[size_t(row)];
    switch (column) {
    case Column::Field:
        return r.field;
    case Column::Operator:
        return r.op;
    case Column::Value:
        return r.value;
    case Column::Value2:
        return r.value2;
    case Column::Connector:
        return r.connector;
    }
    return nullptr;
}

// Does nothing for a row outside the grid or a hidden or disabled cell, so callers may pass row -
// 1 or row + 1 without checking.
void TFDBFilterGrid::FocusCell(int row, Column column) {
    QWidget *w = Control(row, column);
    if (w && w->isEnabled() && w->isVisibleTo(this))
        w->setFocus();
}

void TFDBFilterGrid::FocusLastValue() {
    FocusCell(RowCount() - 1, Column::Value);
}

void TFDBFilterGrid::FocusLastField() {
    FocusCell(RowCount() - 1, Column::Field);
}

// ---- events ------------------------------------------------------------------------------

void TFDBFilterGrid::FieldChosen(int row) {
    if (row < 0)
        return;
    TCtrlRow &r = *m_rows[size_t(row)];
    // Must come before FillOperators, which picks the operators by fieldName.
    r.fieldName = r.field->currentIndex() >= 0 ? r.field->currentData().toString() : QString();
    FillOperators(r);
    Relayout();
    // Runs outside m_updating, so a text that differs is reported through Changed. Search mode
    // gets no other report; filter mode also reports below, which covers a new field with the same
    // text.
    r.value->setText(FieldValueText(r.fieldName));
    if (m_mode == fmFilter) {
        m_lastChanged = row;
        TFFilter filter = CreateFilter();
        if (OnFilterChanged)
            OnFilterChanged(filter);
    }
}

void TFDBFilterGrid::Changed(int row) {
    m_lastChanged = row;
    TFFilter filter = CreateFilter();
    if (m_mode == fmSearch) {
        if (OnSearchChanged)
            OnSearchChanged(filter);
    } else if (OnFilterChanged) {
        OnFilterChanged(filter);
    }
}

void TFDBFilterGrid::FireSearchChanged() {
    TFFilter filter = CreateFilter();
    if (OnSearchChanged)
        OnSearchChanged(filter);
}

// Reports nothing and leaves m_lastChanged alone, because the connector handler is held back.
void TFDBFilterGrid::SwitchAllOff() {
    ++m_updating;
    for (int i = 0; i < RowCount(); ++i)
        SetConnector(i, m_mode == fmSearch ? 0 : kUnused);
    --m_updating;
}

// Rows in order: a row of a field not offered, or without the value its operator needs, gives
// nothing; an unused row (" ") gives a switched-off node; a row with an end is the last one
// read. A last node joined to nothing ends the condition.
TFFilter TFDBFilterGrid::CreateFilter() const {
    TFFilter filter;
    if (m_fields.empty())
        return filter;
    // The dataset of the first field sets the comparison options for the whole filter.
    if (const TField *first = m_fields.front().second; first && first->DataSet()) {
        const TFilterOptions options = first->DataSet()->FilterOptions();
        filter.SetOptions(!(options & foCaseInsensitive), bool(options & foNoPartialCompare));
    }
    for (int i = 0; i < RowCount(); ++i) {
        const TCtrlRow &row = *m_rows[size_t(i)];
        const TField *field = FieldOf(row.fieldName);
        if (!field)
            continue;
        TFFilterNode node;
        node.Field = row.fieldName;
        node.Operator = m_mode == fmSearch ? TFilterOperator::Eq : TFilterOperator(row.op->currentData().toInt());
        node.Value = row.value->text();
        node.Value2 = node.Operator == TFilterOperator::Between ? row.value2->text() : QString();
        // Only the first value is required: a Between row with an empty second value still gives a
        // node.
        if (OperatorTakesValue(node.Operator) && node.Value.isEmpty())
            continue;
        // A disabled value box keeps its old text, which must not get into the node.
        if (!OperatorTakesValue(node.Operator))
            node.Value.clear();
        node.Quoted = IsQuotedFieldType(field);
        const int c = Connector(i);
        if (c == kUnused) {
            if (m_mode == fmSearch)
                continue;
            node.Enabled = false;
            node.Connector = TFilterConnector::And;
        } else {
            node.Connector = TFilterConnector(c);
        }
        filter.Nodes.push_back(node);
        // A switched-off node never stops the reading, so rows after it still count.
        if (node.Enabled && IsEnding(c))
            break;
    }
    // With "&" on two rows and a third row skipped for its empty value, the second node would
    // still point to a next one; its And becomes End.
    if (!filter.Nodes.empty()) {
        TFilterConnector &last = filter.Nodes.back().Connector;
        if (last == TFilterConnector::And || last == TFilterConnector::Or)
            last = TFilterConnector::End;
    }
    return filter;
}

QString TFDBFilterGrid::GetDisplayText() const {
    return CreateFilter().GetDisplayText();
}

// Rebuilds the rows from a filter without calling any callback. A null filter gives false and
// leaves the rows as they are. In search mode the switched-off nodes are dropped, since that mode
// cannot show them.
bool TFDBFilterGrid::LoadFilter(const TFFilter *filter) {
    if (!filter)
        return false;
    ++m_updating;
    setUpdatesEnabled(false);
    DeleteRowsFrom(0);
    for (const TFFilterNode &node : filter->Nodes) {
        if (m_mode == fmSearch && !node.Enabled)
            continue;
        AddRow();
        const int row = RowCount() - 1;
        // The field comes first because it fills the operator list; the values come last and
        // replace the record's text that AddRow put in.
        SetFieldName(row, node.Field);
        SetOperator(row, node.Operator);
        int c = node.Enabled ? int(node.Connector) : kUnused;
        if (m_mode == fmSearch)
            c = c == 2 ? 1 : c == 3 ? 0 : c;
        SetConnector(row, c);
        m_rows.back()->value->setText(node.Value);
        m_rows.back()->value2->setText(node.Value2);
    }
    // An empty filter still leaves one row to type in. AddRow has given it a field and a value, so
    // both are taken away again and CreateFilter yields no node.
    if (RowCount() == 0) {
        AddRow();
        TCtrlRow &row = *m_rows.back();
        row.fieldName.clear();
        row.field->setCurrentIndex(-1);
        FillOperators(row);
        SetConnector(0, 0);
        row.value->clear();
    }
    m_lastChanged = RowCount() - 1;
    setUpdatesEnabled(true);
    --m_updating;
    Relayout();
    return true;
}

// Carries out Enter or a double click on a connector. In search mode "&" opens a new row if this
// is the last one and otherwise does nothing, while "." ends the search here and runs it. In
// filter mode "&" or "|" on the last row opens a new row; anything else applies the filter.
void TFDBFilterGrid::ConnectorEnter(int row) {
    int c = Connector(row);
    const bool last = row == RowCount() - 1;
    if (m_mode == fmSearch) {
        if (c == 1) {
            if (last) {
                AddRow();
                FocusLastField();
            }
            return;
        }
        ++m_updating;
        SetConnector(row, 0);
        --m_updating;
        DeleteRowsFrom(row + 1);
        FireSearchChanged();
        if (OnSearchCommand)
            OnSearchCommand(true);
        return;
    }
    m_lastChanged = row;
    if ((c == 1 || c == 2) && last) {
        AddRow();
        FocusLastField();
        TFFilter filter = CreateFilter();
        if (OnFilterChanged)
            OnFilterChanged(filter);
        return;
    }
    ++m_updating;
    // Enter on an unused row makes it the end of the condition, and the other ends are switched
    // off. With "&", "." and " ", Enter on the third row gives "&", " " and ".", so the first and
    // third rows apply.
    if (c == kUnused) {
        c = 0;
        SetConnector(row, 0);
    }
    if (IsEnding(c))
        for (int i = 0; i < RowCount(); ++i)
            if (i != row && IsEnding(Connector(i)))
                SetConnector(i, kUnused);
    --m_updating;
    TFFilter filter = CreateFilter();
    if (OnFilterChanged)
        OnFilterChanged(filter);
    FilterCommand();
}

// Puts the connectors in order and hands the result to OnFilterCommand. If all rows are unused,
// the row changed last is switched on, so Enter has something to apply.
void TFDBFilterGrid::FilterCommand() {
    ++m_updating;
    bool any = false;
    for (int i = 0; i < RowCount(); ++i)
        any = any || Connector(i) != kUnused;
    if (!any)
        SetConnector(m_lastChanged >= 0 ? m_lastChanged : RowCount() - 1, 0);
    bool ended = false;
    for (int i = 0; i < RowCount(); ++i) {
        const TCtrlRow &row = *m_rows[size_t(i)];
        if (!FieldOf(row.fieldName))
            continue;
        // A row without its needed value is switched off before its connector is tested as an end,
        // so a "." on such a row does not cut off the rows after it.
        if (ended || (RowTakesValue(row) && row.value->text().isEmpty()))
            SetConnector(i, kUnused);
        ended = ended || IsEnding(Connector(i));
    }
    // Must follow the loop above, which may have switched off the last rows. Two rows with "&",
    // the second without a value, become "&" and " " there, and here the first becomes ".".
    for (int i = RowCount() - 1; i >= 0; --i) {
        const int c = Connector(i);
        if (c == kUnused)
            continue;
        if (c == 1 || c == 2)
            SetConnector(i, 0);
        break;
    }
    --m_updating;
    if (m_hideUnused)
        DelUnusedCtrlRow();
    TFFilter filter = CreateFilter();
    if (OnFilterCommand)
        OnFilterCommand(filter);
}

// Removes the rows after the first end and then the unused ones, but always leaves one row. If all
// are unused, the first stays.
void TFDBFilterGrid::DelUnusedCtrlRow() {
    if (RowCount() < 1)
        return;
    setUpdatesEnabled(false);
    bool any = false;
    for (int i = 0; i < RowCount(); ++i)
        any = any || Connector(i) != kUnused;
    if (!any) {
        DeleteRowsFrom(1);
    } else {
        int end = -1;
        for (int i = 0; i < RowCount() && end < 0; ++i)
            if (IsEnding(Connector(i)))
                end = i;
        if (end >= 0)
            DeleteRowsFrom(end + 1);
        // Goes backwards so that a deletion does not shift the rows still to be checked.
        for (int i = RowCount() - 1; i >= 0; --i)
            if (Connector(i) == kUnused && RowCount() > 1)
                DeleteRow(i);
    }
    setUpdatesEnabled(true);
    Relayout();
}

// ---- keys --------------------------------------------------------------------------------

namespace {

// What a key does in a cell: move to a cell of this row or a neighbouring one, act, or keep
// the control's own meaning.
enum class KeyAction { Keep, Consume, ToField, ToOperatorOrValue, ToValue, ToValueOrField, ToConnector,
                       ToPrevConnector, ToNextField, ValueEnter, ConnectorEnter, ConnectorEsc, ToValue2 };

// The first rule for a column and key wins. A key without a rule is swallowed in the connector
// column and left to the control elsewhere, which is why the connector's Home, End and Tab need
// Keep rules of their own.
struct KeyRule {
    int column; // TFDBFilterGrid::Column as int
    int key;
    KeyAction action;
};

// Columns: 0 field, 1 operator, 2 value, 3 second value, 4 connector.
constexpr KeyRule kKeys[] = {
    {0, Qt::Key_Return, KeyAction::ToOperatorOrValue}, {0, Qt::Key_Enter, KeyAction::ToOperatorOrValue},
    {0, Qt::Key_Right, KeyAction::ToOperatorOrValue},  {0, Qt::Key_Left, KeyAction::ToPrevConnector},
    {1, Qt::Key_Return, KeyAction::ToValue},           {1, Qt::Key_Enter, KeyAction::ToValue},
    {1, Qt::Key_Right, KeyAction::ToValue},            {1, Qt::Key_Left, KeyAction::ToField},
    {2, Qt::Key_Left, KeyAction::ToValueOrField},      {2, Qt::Key_Right, KeyAction::ToValue2},
    {2, Qt::Key_Return, KeyAction::ValueEnter},        {2, Qt::Key_Enter, KeyAction::ValueEnter},
    {2, Qt::Key_Escape, KeyAction::Consume},           {3, Qt::Key_Left, KeyAction::ToValue},
    {3, Qt::Key_Right, KeyAction::ToConnector},        {3, Qt::Key_Return, KeyAction::ValueEnter},
    {3, Qt::Key_Enter, KeyAction::ValueEnter},         {3, Qt::Key_Escape, KeyAction::Consume},
    {4, Qt::Key_Left, KeyAction::ToValue},             {4, Qt::Key_Right, KeyAction::ToNextField},
    {4, Qt::Key_Home, KeyAction::Keep},                {4, Qt::Key_End, KeyAction::Keep},
    {4, Qt::Key_Up, KeyAction::Keep},                  {4, Qt::Key_Down, KeyAction::Keep},
    {4, Qt::Key_Tab, KeyAction::Keep},                 {4, Qt::Key_Backtab, KeyAction::Keep},
    {4, Qt::Key_Escape, KeyAction::ConnectorEsc},      {4, Qt::Key_Return, KeyAction::ConnectorEnter},
    {4, Qt::Key_Enter, KeyAction::ConnectorEnter},
};

} // namespace

// Handles pane resizes, double clicks and keys for all cells. True swallows the event; false lets
// the control handle it as usual.
bool TFDBFilterGrid::eventFilter(QObject *watched, QEvent *event) {
    if ((watched == m_left || watched == m_right) && event->type() == QEvent::Resize) {
        Relayout();
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        Column column;
        const int row = RowOf(watched, &column);
        // `column` is set only when a row was found, so the row is tested first.
        if (row >= 0 && column == Column::Connector && watched == Control(row, column)) {
            ConnectorEnter(row);
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    Column column;
    const int row = RowOf(watched, &column);
    if (row < 0)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    // An open list: Up on the first item goes to the last, Down on the last to the first.
    if (auto *combo = qobject_cast<QComboBox *>(Control(row, column)); combo && !ctrl &&
        (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
        if (watched == combo) {
            // On a closed list, Up and Down open it and do not change the selection.
            if (!combo->view()->isVisible()) {
                combo->showPopup();
                return true;
            }
        } else if (combo->count() > 0) {
            const int current = combo->view()->currentIndex().row();
            // With five connectors, Up on item 0 goes to 4 and Down on 4 to 0. A target of -1
            // means no wrap, and the list moves by itself.
            const int target = key->key() == Qt::Key_Up && current == 0 ? combo->count() - 1
                               : key->key() == Qt::Key_Down && current == combo->count() - 1 ? 0
                                                                                              : -1;
            if (target >= 0) {
                combo->view()->setCurrentIndex(combo->model()->index(target, 0));
                return true;
            }
        }
        return false;
    }
    if (watched != Control(row, column))
        return false; // the open list's own keys
    if (ctrl && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
        // The neighbouring row may not show a second value, so from there the focus goes to the
        // first.
        FocusCell(row + (key->key() == Qt::Key_Up ? -1 : 1), column == Column::Value2 ? Column::Value : column);
        return true;
    }
    const bool search = m_mode == fmSearch;
    // Swallowing by default keeps a typed character from selecting another connector through the
    // combo box's own keyboard search.
    KeyAction action = column == Column::Connector ? KeyAction::Consume : KeyAction::Keep;
    for (const KeyRule &rule : kKeys)
        if (rule.column == int(column) && rule.key == key->key()) {
            action = rule.action;
            break;
        }
    // Lets shortcuts with Ctrl or Alt through where the plain key would be swallowed; the other
    // actions apply with these modifiers too.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        action = action == KeyAction::Consume ? KeyAction::Keep : action;
    auto *edit = qobject_cast<QLineEdit *>(watched);
    // The arrows leave a text box only from its edge and with nothing selected; before that they
    // move the cursor. For a combo box both flags are false.
    const bool atStart = edit && edit->cursorPosition() == 0 && !edit->hasSelectedText();
    const bool atEnd = edit && edit->cursorPosition() == edit->text().size() && !edit->hasSelectedText();
    const bool secondShown = m_rows[size_t(row)]->value2->isVisibleTo(this);
    switch (action) {
    case KeyAction::Keep:
        return false;
    case KeyAction::Consume:
        return true;
    case KeyAction::ToField:
        FocusCell(row, Column::Field);
        return true;
    case KeyAction::ToOperatorOrValue:
        FocusCell(row, search ? Column::Value : Column::Operator);
        return true;
    case KeyAction::ToValue:
        // Only the second value waits for the cursor to reach the start; from the operator and the
        // connector the move is immediate.
        if (column == Column::Value2 && !atStart)
            return false;
        FocusCell(row, Column::Value);
        return true;
    case KeyAction::ToValueOrField:
        if (!atStart)
            return false;
        FocusCell(row, search ? Column::Field : Column::Operator);
        return true;
    case KeyAction::ToValue2:
        if (!atEnd)
            return false;
        FocusCell(row, secondShown ? Column::Value2 : Column::Connector);
        return true;
    case KeyAction::ToConnector:
        if (!atEnd)
            return false;
        FocusCell(row, Column::Connector);
        return true;
    case KeyAction::ToPrevConnector:
        FocusCell(row - 1, Column::Connector);
        return true;
    case KeyAction::ToNextField:
        FocusCell(row + 1, Column::Field);
        return true;
    case KeyAction::ValueEnter:
        // The focus moves first, because in search mode ConnectorEnter may add a row and put the
        // focus there.
        FocusCell(row, Column::Connector);
        if (search)
            ConnectorEnter(row);
        return true;
    case KeyAction::ConnectorEnter:
        ConnectorEnter(row);
        return true;
    case KeyAction::ConnectorEsc:
        // In search mode Esc answers OnSearchCommand with false where Enter on "." answers with
        // true; in filter mode the key is just swallowed.
        if (search && OnSearchCommand)
            OnSearchCommand(false);
        return true;
    }
    return false;
}
