#include "platform/ui/DBGridModel.h"

#include "platform/core/Exceptions.h"
#include "platform/db/DbConsts.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/paradox/LockWait.h"
#include "platform/ui/FieldDataLink.h"
#include "platform/ui/Logging.h"
#include "platform/ui/MessageService.h"

#include <QtCore/QMetaProperty>
#include <QtCore/QPointer>
#include <QtCore/QScopedValueRollback>
#include <QtCore/QTimer>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>

#include <algorithm>

class TDBGridModel::Link : public TDataLink {
public:
    explicit Link(TDBGridModel *model) : m_model(model) {}

protected:
    void ActiveChanged() override { m_model->Reload(); }
    // Edit keeps the rows (and an open cell editor); Insert and its end change them.
    void EditingChanged() override { m_model->Scrolled(false); }
    void DataSetChanged() override { m_model->Scrolled(false); }
    void DataSetScrolled(int) override { m_model->Scrolled(true); }
    void LayoutChanged() override { m_model->Reload(); }
    void RecordChanged(TField *field) override {
        if (field)
            m_model->RecordChanged();
        else
            m_model->Scrolled(false);
    }

private:
    TDBGridModel *m_model;
};

TDBGridModel::TDBGridModel(QObject *parent)
    : QAbstractTableModel(parent), m_link(std::make_unique<Link>(this)) {}

TDBGridModel::~TDBGridModel() = default;

void TDBGridModel::SetDataSource(TDataSource *source) {
    m_link->SetDataSource(source);
    Reload();
}

void TDBGridModel::SetColumns(const QStringList &fieldNames) {
    m_columnNames = fieldNames;
    Reload();
}

TField *TDBGridModel::ColumnField(int column) const {
    return column >= 0 && column < ColumnCount() ? m_fields[std::size_t(column)] : nullptr;
}

void TDBGridModel::BindFields() {
    m_fields.clear();
    m_valueColumns = false;
    TDataSet *ds = DataSet();
    if (!ds || !m_link->Active())
        return;
    if (m_columnNames.isEmpty()) {
        for (TField *f : ds->Fields())
            if (f->Visible())
                m_fields.push_back(f);
    } else {
        for (const QString &name : m_columnNames)
            if (TField *f = ds->FindField(name))
                m_fields.push_back(f);
    }
    m_valueColumns = std::any_of(m_fields.begin(), m_fields.end(), IsValueColumn);
}

int TDBGridModel::ComputeCurrentRow() const {
    TDataSet *ds = DataSet();
    if (!ds || !m_link->Active())
        return -1;
    if (ds->State() == dsInsert)
        return m_insertRow;
    const int recNo = ds->RecNo();
    return recNo >= 1 ? recNo - 1 : -1;
}

void TDBGridModel::Reload() {
    beginResetModel();
    m_cache.clear();
    BindFields();
    m_countPending = false;
    TDataSet *ds = DataSet();
    const bool active = ds && m_link->Active();
    const bool inserting = active && ds->State() == dsInsert;
    int count = active ? ds->KnownRecordCount() : 0;
    if (count < 0 && inserting)
        count = ds->RecordCount(); // the new row's place needs them all
    if (count < 0) {
        bool all = false;
        count = FetchFirstScreen(all);
        m_countPending = !all;
    }
    if (inserting) {
        if (m_insertRow < 0)
            m_insertRow = ds->Appending() ? count : std::clamp(m_currentRow, 0, count);
        m_rowCount = count + 1;
    } else {
        m_insertRow = -1;
        m_rowCount = count;
    }
    m_currentRow = ComputeCurrentRow();
    m_rowsVersion = active ? ds->RowsVersion() : 0;
    endResetModel();
    emit CurrentRowChanged(m_currentRow);
    if (m_countPending)
        QTimer::singleShot(0, this, &TDBGridModel::CountDue);
}

int TDBGridModel::FetchFirstScreen(bool &all) {
    const int screen = std::max(m_screenRows, MinScreenRows);
    const int current = ComputeCurrentRow();
    // The screen that shows the current record: the first one, else one around it.
    const int first = current < screen ? 1 : current + 1 - screen / 2;
    const int read = FetchRows(first, screen);
    all = read < screen;
    return std::max(first + read - 1, current + 1);
}

void TDBGridModel::CountDue() {
    if (!m_countPending)
        return;
    if (m_view && m_view->isVisible()) {
        // The grid counts once it has painted; should it not paint (no room), a while later.
        QTimer::singleShot(500, this, &TDBGridModel::CountRows);
        return;
    }
    CountRows();
}

void TDBGridModel::Painted() {
    if (m_countPending)
        QTimer::singleShot(0, this, &TDBGridModel::CountRows);
}

void TDBGridModel::CountRows() {
    if (!m_countPending)
        return;
    TDataSet *ds = DataSet();
    if (!ds || !m_link->Active()) {
        m_countPending = false;
        return;
    }
    if (px::lock::waiting()) {
        // The engine waits for another station's lock and must not be entered now.
        QTimer::singleShot(100, this, &TDBGridModel::CountRows);
        return;
    }
    m_countPending = false;
    if (ds->State() == dsInsert) {
        Reload();
        return;
    }
    int count = m_rowCount;
    try {
        count = ds->RecordCount();
    } catch (const Exception &e) {
        // The rows read so far stay; they are counted again at the next change.
        MessageService::show(e.Message(), QString(), mb::OK | mb::ICONERROR);
        return;
    }
    if (count > m_rowCount) {
        beginInsertRows({}, m_rowCount, count - 1);
        m_rowCount = count;
        endInsertRows();
    } else if (count < m_rowCount) {
        beginRemoveRows({}, count, m_rowCount - 1);
        m_rowCount = count;
        endRemoveRows();
    }
    const quint64 version = ds->RowsVersion();
    if (version == 0 || version != m_rowsVersion) {
        // Changed by someone else since the screen was read: the rows shown are read anew.
        m_rowsVersion = version;
        m_cache.clear();
        if (m_rowCount > 0 && !m_fields.empty())
            emit dataChanged(index(0, 0), index(m_rowCount - 1, ColumnCount() - 1));
    }
    const int row = ComputeCurrentRow();
    if (row != m_currentRow) {
        m_currentRow = row;
        emit CurrentRowChanged(row);
    }
}

void TDBGridModel::Scrolled(bool moveOnly) {
    TDataSet *ds = DataSet();
    const bool active = ds && m_link->Active();
    const bool inserting = active && ds->State() == dsInsert;
    if (inserting != (m_insertRow >= 0)) {
        Reload();
        return;
    }
    int known = active ? ds->KnownRecordCount() : 0;
    if (known < 0 && inserting)
        known = ds->RecordCount(); // the new row's place needs them all
    m_cache.clear();
    if (known >= 0) {
        if (known + (inserting ? 1 : 0) != m_rowCount) {
            Reload();
            return;
        }
        m_countPending = false;
    } else if (!moveOnly) {
        // The records may have changed and are not counted (another filter, a post): the
        // screen of the current record is read now, the rest counted after it.
        bool all = false;
        const int rows = FetchFirstScreen(all);
        if (all) {
            if (rows != m_rowCount) {
                Reload();
                return;
            }
            m_countPending = false;
        } else {
            if (rows > m_rowCount) {
                beginInsertRows({}, m_rowCount, rows - 1);
                m_rowCount = rows;
                endInsertRows();
            }
            if (!m_countPending) {
                m_countPending = true;
                QTimer::singleShot(0, this, &TDBGridModel::CountDue);
            }
        }
        m_rowsVersion = ds->RowsVersion();
    }
    const int row = ComputeCurrentRow();
    if (m_countPending && row >= m_rowCount) {
        // Moved past the rows read so far, before they are counted.
        beginInsertRows({}, m_rowCount, row);
        m_rowCount = row + 1;
        endInsertRows();
    }
    if (m_rowCount > 0 && !m_fields.empty())
        emit dataChanged(index(0, 0), index(m_rowCount - 1, ColumnCount() - 1));
    if (row != m_currentRow) {
        m_currentRow = row;
        emit CurrentRowChanged(row);
    }
}

void TDBGridModel::RecordChanged() {
    if (m_currentRow >= 0 && !m_fields.empty())
        emit dataChanged(index(m_currentRow, 0), index(m_currentRow, ColumnCount() - 1));
}

int TDBGridModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int TDBGridModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount();
}

void TDBGridModel::Fetch(int recNo) const {
    FetchRows(std::max(1, recNo - WindowRows / 4), WindowRows);
}

int TDBGridModel::FetchRows(int first, int rows) const {
    if (int(m_cache.size()) + rows > MaxCachedRows) {
        // Drop what lies farthest from the rows asked for now.
        const int keepFrom = first - MaxCachedRows / 2, keepTo = first + MaxCachedRows / 2;
        std::erase_if(m_cache, [&](const auto &e) { return e.first < keepFrom || e.first > keepTo; });
    }
    TDataSet *ds = DataSet();
    return ds->ReadRecords(first, rows, [&](int n, const TBookmark &bookmark) {
        CachedRow &row = m_cache[n];
        row.bookmark = bookmark;
        row.texts.clear();
        row.values.clear();
        row.texts.reserve(ColumnCount());
        for (TField *f : m_fields)
            row.texts << CellText(f);
        if (m_valueColumns) // (a list without them reads as invalid values)
            for (TField *f : m_fields)
                row.values << (IsValueColumn(f) ? f->Value() : QVariant());
        row.probe = Probe();
    });
}

const TDBGridModel::CachedRow *TDBGridModel::Cached(int row) const {
    const int recNo = m_insertRow >= 0 && row > m_insertRow ? row : row + 1;
    auto it = m_cache.find(recNo);
    if (it == m_cache.end() && px::lock::waiting()) {
        // The engine waits for another station's lock and must not be entered now: the row
        // shows blank and is asked for again once the wait is over.
        if (!m_refetchPending) {
            m_refetchPending = true;
            auto *self = const_cast<TDBGridModel *>(this);
            QTimer::singleShot(100, self, [self] {
                self->m_refetchPending = false;
                if (self->m_rowCount > 0 && self->ColumnCount() > 0)
                    emit self->dataChanged(self->index(0, 0),
                                           self->index(self->m_rowCount - 1, self->ColumnCount() - 1));
            });
        }
        return nullptr;
    }
    if (it == m_cache.end()) {
        Fetch(recNo);
        it = m_cache.find(recNo);
        if (it == m_cache.end())
            return nullptr;
    }
    return &it->second;
}

TBookmark TDBGridModel::RowBookmark(int row) const {
    if (row < 0 || row >= m_rowCount || row == m_insertRow)
        return {};
    if (row == m_currentRow)
        return DataSet()->GetBookmark();
    const CachedRow *cached = Cached(row);
    return cached ? cached->bookmark : TBookmark();
}

void TDBGridModel::SetRowProbe(TRowProbe probe) {
    m_rowProbe = std::move(probe);
    m_cache.clear();
    if (m_rowCount > 0 && !m_fields.empty())
        emit dataChanged(index(0, 0), index(m_rowCount - 1, ColumnCount() - 1));
}

QVariant TDBGridModel::Probe() const {
    if (!m_rowProbe)
        return {};
    try {
        return m_rowProbe();
    } catch (const Exception &) {
        return {};
    }
}

QVariant TDBGridModel::RowProbeValue(int row) const {
    if (!m_rowProbe || row < 0 || row >= m_rowCount)
        return {};
    if (row == m_currentRow || row == m_insertRow)
        return Probe();
    const CachedRow *cached = Cached(row);
    return cached ? cached->probe : QVariant();
}

QString TDBGridModel::CachedText(int row, int column) const {
    const CachedRow *cached = Cached(row);
    return cached ? cached->texts.value(column) : QString();
}

QVariant TDBGridModel::CachedValue(int row, int column) const {
    const CachedRow *cached = Cached(row);
    return cached ? cached->values.value(column) : QVariant();
}

bool TDBGridModel::IsValueColumn(const TField *field) {
    return field && (field->DataType() == ftBoolean || field->DataType() == ftGraphic);
}

QString TDBGridModel::CellText(TField *field) {
    try {
        if (field->DataType() == ftMemo || field->DataType() == ftFmtMemo)
            return field->AsString().left(512);
        return field->DisplayText();
    } catch (const Exception &e) {
        // The record another station deleted under the cursor has no value to show: its row
        // shows empty, and a paint asks nothing.
        qCDebug(lcUi).noquote() << "a cell without a value:" << e.Message();
        return {};
    }
}

QVariant TDBGridModel::LiveValue(TField *field, bool text) {
    try {
        return text ? QVariant(field->Text()) : field->Value();
    } catch (const Exception &e) {
        qCDebug(lcUi).noquote() << "a cell without a value:" << e.Message();
        return {};
    }
}

QVariant TDBGridModel::data(const QModelIndex &index, int role) const {
    TField *field = ColumnField(index.column());
    if (!field || index.row() < 0 || index.row() >= m_rowCount)
        return {};
    const bool live = index.row() == m_currentRow;
    switch (role) {
    case Qt::DisplayRole:
        return live ? CellText(field) : CachedText(index.row(), index.column());
    case FieldValueRole:
        if (!IsValueColumn(field))
            return {};
        return live ? LiveValue(field, false) : CachedValue(index.row(), index.column());
    case Qt::EditRole:
        return live ? LiveValue(field, true) : CachedText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        switch (field->Alignment()) {
        case taRightJustify:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case taCenter:
            return int(Qt::AlignCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    default:
        return {};
    }
}

QVariant TDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        if (TField *f = ColumnField(section))
            return f->DisplayLabel();
    return QAbstractTableModel::headerData(section, orientation, role);
}

void TDBGridModel::SetReadOnlyColumns(const QStringList &fieldNames) {
    if (fieldNames == m_readOnlyColumns)
        return;
    m_readOnlyColumns = fieldNames;
    if (!m_fields.empty() && m_rowCount > 0)
        emit dataChanged(index(0, 0), index(m_rowCount - 1, int(m_fields.size()) - 1));
}

bool TDBGridModel::IsColumnReadOnly(const TField *field) const {
    return field && m_readOnlyColumns.contains(field->FieldName(), Qt::CaseInsensitive);
}

Qt::ItemFlags TDBGridModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    TField *field = ColumnField(index.column());
    TDataSet *ds = DataSet();
    if (field && ds && !field->ReadOnly() && !IsColumnReadOnly(field) && !field->IsBlob() &&
        (field->FieldKind() == fkData || (field->Lookup() && field->LookupDataSet())) &&
        !m_link->ReadOnly() && ds->CanModify())
        f |= Qt::ItemIsEditable;
    return f;
}

bool TDBGridModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    return role == Qt::EditRole && WriteText(index, value, std::nullopt) == TWrite::Written;
}

TDBGridModel::TWrite TDBGridModel::WriteText(const QModelIndex &index, const QVariant &value,
                                             const std::optional<QString> &shown) {
    TField *field = ColumnField(index.column());
    TDataSet *ds = DataSet();
    if (!field || !ds || index.row() != m_currentRow)
        return TWrite::Refused;
    const bool fromBrowse = ds->State() == dsBrowse;
    try {
        try {
            if (!m_link->Edit())
                return TWrite::Refused;
        } catch (const EDBEngineError &e) {
            if (e.ErrorCode() != dbierr::RecNotFound || ds->State() != dsBrowse)
                throw;
            MessageService::show(e.Message(), QString(), mb::OK | mb::ICONERROR);
            return TWrite::RecordGone;
        }
        // The edit's start read the record anew: the typed text is not written over a value
        // another station stored since the editor showed the cell.
        if (fromBrowse && shown && ds->State() == dsEdit && RefuseInputOverChangedText(field, *shown))
            return TWrite::ChangedMeanwhile;
        if (field->Lookup())
            SetLookupText(field, value.toString());
        else
            field->SetText(value.toString());
    } catch (const EAbort &) {
        return TWrite::Refused;
    } catch (const Exception &e) {
        MessageService::show(e.Message(), QString(), mb::OK | mb::ICONERROR);
        return TWrite::Refused;
    }
    return TWrite::Written;
}

// --- the view ------------------------------------------------------------------------------

TCustomDBGrid::TCustomDBGrid(QWidget *parent) : QTableView(parent), m_model(new TDBGridModel(this)) {
    setModel(m_model);
    m_model->SetView(this);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    connect(m_model, &TDBGridModel::CurrentRowChanged, this, [this](int row) { FollowCurrentRow(row); });
    connect(m_model, &QAbstractItemModel::modelReset, this,
            [this] { FollowCurrentRow(m_model->CurrentRow()); });
}

TField *TCustomDBGrid::SelectedField() const {
    return m_model->ColumnField(SelectedIndex());
}

void TCustomDBGrid::SetSelectedIndex(int column) {
    const int row = std::max(0, m_model->CurrentRow());
    if (column >= 0 && column < m_model->ColumnCount() && row < m_model->rowCount())
        setCurrentIndex(m_model->index(row, column));
}

void TCustomDBGrid::FollowCurrentRow(int row) {
    if (m_following)
        return;
    if (row < 0) {
        // No current record (its record deleted or renumbered by another station): no row is
        // shown as current until the user chooses one; the column stays for it.
        if (currentIndex().isValid()) {
            m_column = currentIndex().column();
            const QScopedValueRollback following(m_following, true);
            setCurrentIndex(QModelIndex());
        }
        return;
    }
    if (row >= m_model->rowCount())
        return;
    m_following = true;
    // A reset of the model (marks, a refresh, a new record) leaves no current cell: the
    // column selected before it stays selected.
    const int column = currentIndex().isValid()
                           ? currentIndex().column()
                           : std::clamp(m_column, 0, std::max(0, m_model->ColumnCount() - 1));
    setCurrentIndex(m_model->index(row, column));
    scrollTo(currentIndex());
    m_following = false;
}

bool TCustomDBGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) {
    const bool opening = index.isValid() && !indexWidget(index);
    const bool open = QTableView::edit(index, trigger, event);
    if (opening && open && indexWidget(index))
        m_editorShown = m_model->data(index, Qt::EditRole).toString();
    return open;
}

void TCustomDBGrid::commitData(QWidget *editor) {
    if (m_committing)
        return;
    // The editor's text goes to the model directly: the delegate would not tell a refusal.
    const QModelIndex index = currentIndex();
    const QByteArray property = editor->metaObject()->userProperty().name();
    const QVariant typed = editor->property(property.constData());
    // A box of the refusal takes the focus: the delegate may close the editor meanwhile.
    const QPointer<QWidget> alive(editor);
    TDBGridModel::TWrite written = TDBGridModel::TWrite::Refused;
    {
        const QScopedValueRollback committing(m_committing, true);
        if (index.isValid())
            written = m_model->WriteText(index, typed, m_editorShown);
    }
    m_refused = index.isValid() && written != TDBGridModel::TWrite::Written;
    if (written == TDBGridModel::TWrite::RecordGone) {
        // Nothing of the row can be written: the editor goes with its text, the edit is given up
        // and the grid stands on a stored record, as after Ctrl+U (the record that followed the
        // deleted one). m_refused stays: the key that committed neither saves nor moves on.
        if (alive) {
            m_closedByCommit = alive;
            QTableView::closeEditor(alive, QAbstractItemDelegate::RevertModelCache);
        }
        if (TDataSet *ds = DataSet()) {
            try {
                ds->Cancel();
                ds->Refresh();
            } catch (const Exception &e) {
                MessageService::show(e.Message(), QString(), mb::OK | mb::ICONERROR);
            }
        }
        return;
    }
    if (!m_refused || !alive)
        return;
    if (written == TDBGridModel::TWrite::ChangedMeanwhile) {
        // The stored value in place of the typed text, whole, for the user to type over.
        const QString stored = m_model->data(index, Qt::EditRole).toString();
        alive->setProperty(property.constData(), stored);
        if (auto *line = qobject_cast<QLineEdit *>(alive.data()))
            line->selectAll();
        m_editorShown = stored;
        return;
    }
    // The record's notifications may have shown the field again meanwhile.
    alive->setProperty(property.constData(), typed);
}

void TCustomDBGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) {
    if (m_committing) // the focus went to a box of the commit: the commit decides
        return;
    if (editor && editor == m_closedByCommit) // closed by the commit already
        return;
    if (m_refused && hint != QAbstractItemDelegate::RevertModelCache) {
        m_refused = false;
        editor->setFocus();
        return;
    }
    m_refused = false;
    QTableView::closeEditor(editor, hint);
}

bool TCustomDBGrid::viewportEvent(QEvent *event) {
    const bool handled = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Paint)
        m_model->Painted();
    return handled;
}

void TCustomDBGrid::resizeEvent(QResizeEvent *event) {
    QTableView::resizeEvent(event);
    m_model->SetScreenRows(viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()) + 1);
}

void TCustomDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    QTableView::currentChanged(current, previous);
    if (current.isValid())
        m_column = current.column();
    if (m_following || !current.isValid())
        return;
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || current.row() == m_model->CurrentRow())
        return;
    m_following = true;
    try {
        // A record gone meanwhile is no place to count rows from: the row's own record is
        // sought, or the dataset stays where it is.
        if (m_model->CurrentRow() >= 0)
            ds->MoveBy(current.row() - m_model->CurrentRow());
        else if (const TBookmark bookmark = m_model->RowBookmark(current.row()); !bookmark.isEmpty())
            ds->GotoBookmark(bookmark);
    } catch (const Exception &e) {
        m_following = false;
        if (!dynamic_cast<const EAbort *>(&e))
            MessageService::show(e.Message(), QString(), mb::OK | mb::ICONERROR);
        FollowCurrentRow(m_model->CurrentRow());
        return;
    }
    m_following = false;
    if (m_model->CurrentRow() != current.row())
        FollowCurrentRow(m_model->CurrentRow());
}

void TCustomDBGrid::focusInEvent(QFocusEvent *event) {
    // The view would make its first row current, and the dataset would follow onto a record
    // nobody chose: a delete or an edit would then act on it.
    const bool none = !currentIndex().isValid();
    {
        const QScopedValueRollback following(m_following, m_following || none);
        QTableView::focusInEvent(event);
    }
    if (none && currentIndex().isValid() && m_model->CurrentRow() != currentIndex().row()) {
        const QScopedValueRollback following(m_following, true);
        if (m_model->CurrentRow() >= 0)
            setCurrentIndex(m_model->index(m_model->CurrentRow(), currentIndex().column()));
        else
            selectionModel()->clearCurrentIndex();
    }
}

// --- lookup cells ----------------------------------------------------------------------------

QStringList LookupChoices(TField *lookupField) {
    QStringList choices;
    TDataSet *lookup = lookupField ? lookupField->LookupDataSet() : nullptr;
    if (!lookup || !lookup->Active())
        return choices;
    TField *result = lookup->FieldByName(lookupField->LookupResultField());
    lookup->ReadRecords(1, lookup->RecordCount(),
                        [&](int, const TBookmark &) { choices << result->AsString(); });
    return choices;
}

void SetLookupText(TField *lookupField, const QString &text) {
    TDataSet *ds = lookupField->DataSet();
    const QStringList keys = lookupField->KeyFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QVariantList values;
    if (!text.isEmpty()) {
        TDataSet *lookup = lookupField->LookupDataSet();
        const QVariant found =
            lookup ? lookup->Lookup(lookupField->LookupResultField(), text, lookupField->LookupKeyFields())
                   : QVariant();
        if (!found.isValid())
            DatabaseError(dbmsg::LookupValueMissing, text, lookupField->DisplayName());
        values = keys.size() == 1 ? QVariantList{found} : found.toList();
    }
    for (int i = 0; i < keys.size(); ++i)
        ds->FieldByName(keys[i].trimmed())->SetValue(i < values.size() ? values[i] : QVariant());
}
