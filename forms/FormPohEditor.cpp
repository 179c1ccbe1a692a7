/*
 * Runs a dialog that edits a clone of a window's view, one part at a time. Init makes the clone,
 * ShowPart copies a part into the page widgets and StorePart copies the widgets back, so the shown
 * part is stored before another is shown, applied or accepted. The buttons that apply a page act
 * on the window at once, while the caller's view changes only in Ok. Storno drops the clone and,
 * without a manager, puts the window back to the view. The counter m_filling silences handlers
 * while code fills the widgets, and a null m_copy means that editing has ended or never began.
 */
#include "forms/FormPohEditor.h"

#include "forms/FilterHistory.h"
#include "forms/FormAbsDb.h"
#include "forms/FormPohledy.h"
#include "forms/Logging.h"
#include "forms/Pohledy.h"
#include "lib/AskValue.h"
#include "lib/DataSetUtils.h"
#include "lib/FDBFilterGrid.h"
#include "lib/FFilter.h"
#include "lib/FTable.h"
#include "lib/FieldsInfo.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/RecordKeys.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "platform/ui/ControlEvents.h"
#include "ui_FormPohEditor.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>

namespace {

// Holds the field name of a list item. The item's text is a display label, which may differ from
// the name, so columns are looked up through this role.
constexpr int kFieldRole = Qt::UserRole;

// The list given as parent owns the new item and appends it, so callers use the returned pointer
// only to adjust the item.
QListWidgetItem *AddCheckItem(QListWidget *list, const QString &text, const QString &field, bool checked) {
    auto *item = new QListWidgetItem(text, list);
    item->setData(kFieldRole, field);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// Items without the checkable flag keep their state. Each real change emits itemChanged, so the
// handlers connected to the list run once per changed item.
void CheckAll(QListWidget *list, bool on) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->flags() & Qt::ItemIsUserCheckable)
            list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

QString FieldOf(const QListWidgetItem *item) {
    return item->data(kFieldRole).toString();
}

// The hub that sorts the part's dataset; none when the part cannot be sorted.
TFFieldsInfo *SortHub(const TDataPohled &part) {
    // Each link may be missing: the owner, its form, the source, the hub found for it and an
    // active link. The dataset must also be a TTable, and if one of these fails the caller gets
    // null and treats the part as not sortable.
    TfmAbsDb *form = part.Owner ? part.Owner->Form : nullptr;
    TFFieldsInfo *fi = form && part.Source ? form->FindFieldsInfoOfSource(part.Source) : nullptr;
    return fi && fi->IsLinkActive() && qobject_cast<TTable *>(part.DataSet()) ? fi : nullptr;
}

// The table's name for the user: its display label, else the component name.
QString DataSetLabel(TDataSet *ds) {
    auto *table = qobject_cast<TFTable *>(ds);
    return table && !table->DisplayLabel().isEmpty() ? table->DisplayLabel() : ds->objectName();
}

} // namespace

TfmPohEditor::TfmPohEditor(QWidget *parent) : TfmAbs(parent), m_ui(std::make_unique<Ui::fmPohEditor>()) {
    setWindowFlags(windowFlags() | Qt::Dialog);
    setObjectName(QStringLiteral("fmPohEditor"));
    setProperty("helpContext", TfmPohledy::HelpContext);
}

// Defined here, where the Ui class and TFormPohled are complete types, because the unique_ptr
// members need that to delete them.
TfmPohEditor::~TfmPohEditor() = default;

TFDBFilterGrid *TfmPohEditor::FilterGrid() const {
    return m_ui->FDBFilterGrid1;
}

// Looked up anew on each call, so it turns null as soon as m_copy is reset. The handlers test it
// first, which makes them harmless before Init and after OK or Storno.
TDataPohled *TfmPohEditor::Part() const {
    return m_copy && m_part >= 0 && m_part < int(m_copy->Parts.size()) ? m_copy->Parts[size_t(m_part)].get()
                                                                       : nullptr;
}

void TfmPohEditor::SetupDesign() {
    m_ui->setupUi(this);
    SetBaseCaption(windowTitle());
    // Connects a button to a member without parameters; the lambda drops the checked flag that
    // clicked carries.
    auto click = [this](QAbstractButton *button, void (TfmPohEditor::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    connect(m_ui->ButtonOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(m_ui->btStorno, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    auto *okItem = new QAction(QStringLiteral("&OK"), this);
    // Key_Return is the main key and Key_Enter the one on the keypad, so both need their own
    // shortcut.
    okItem->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    connect(okItem, &QAction::triggered, this, [this] { SetModalResult(mrOk); });
    addAction(okItem);
    // Clearing and filling the combo also changes its index. The guard keeps NaplnCasti from
    // showing parts too early; Init then calls ShowPart itself.
    connect(m_ui->cbDataSources, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_filling)
            ShowPart(index);
    });

    // Columns.
    click(m_ui->btPouzitSloupce, &TfmPohEditor::btPouzitSloupceClick);
    connect(m_ui->btSetSloupceVse, &QPushButton::clicked, this, [this] {
        CheckAll(m_ui->cklbSloupce, true);
        UpdateColumnButtons();
    });
    connect(m_ui->btClearSloupceVse, &QPushButton::clicked, this, [this] {
        CheckAll(m_ui->cklbSloupce, false);
        UpdateColumnButtons();
    });
    connect(m_ui->cklbSloupce, &QListWidget::itemChanged, this, [this] { UpdateColumnButtons(); });
    connect(m_ui->cklbSloupce, &QListWidget::currentRowChanged, this, [this] { UpdateColumnButtons(); });
    connect(m_ui->bibSloupecUp, &QToolButton::clicked, this, [this] { MoveItem(m_ui->cklbSloupce, -1); });
    connect(m_ui->bibSloupecDown, &QToolButton::clicked, this, [this] { MoveItem(m_ui->cklbSloupce, 1); });
    connect(m_ui->edSloupecWidth, &QLineEdit::editingFinished, this, [this] { edSloupecWidthExit(); });

    // Sort.
    click(m_ui->btPouzitTrideni, &TfmPohEditor::btPouzitTrideniClick);
    connect(m_ui->bibTrideniUp, &QToolButton::clicked, this, [this] { MoveItem(m_ui->cklbTrideni, -1); });
    connect(m_ui->bibTrideniDown, &QToolButton::clicked, this, [this] { MoveItem(m_ui->cklbTrideni, 1); });
    // A newly checked field gets the ascending direction 1 unless it already has one. Unchecking
    // is ignored here, because the direction and apply handlers read the check states themselves.
    // FillSortList also triggers this signal, hence the m_filling test.
    connect(m_ui->cklbTrideni, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (m_filling || !Part() || item->checkState() != Qt::Checked)
            return;
        if (TSloupec *s = Part()->Sloupce.FindColumn(FieldOf(item)); s && s->SortDir == 0)
            s->SortDir = 1;
    });
    // Uses clicked, which setChecked does not emit, so FillSortList can set the radio buttons
    // without writing directions back into the part.
    for (QRadioButton *rb : {m_ui->rbRostouci, m_ui->rbKlesajici})
        connect(rb, &QRadioButton::clicked, this, [this] { SortDirectionChanged(); });

    // Tab stops and duplication.
    connect(m_ui->btSetTabelatoryVse, &QPushButton::clicked, this,
            [this] { CheckAll(m_ui->cklbTabelatory, true); });
    connect(m_ui->btClearTabelatoryVse, &QPushButton::clicked, this,
            [this] { CheckAll(m_ui->cklbTabelatory, false); });
    // StorePart must come first, since ApplyMarks works from the part and not from the check
    // boxes. The duplication button below follows the same order.
    connect(m_ui->btPouzitTabelatory, &QPushButton::clicked, this, [this] {
        StorePart();
        if (Part())
            Part()->ApplyMarks();
    });
    connect(m_ui->btSetDuplikaceVse, &QPushButton::clicked, this,
            [this] { CheckAll(m_ui->cklbDuplikace, true); });
    connect(m_ui->btClearDuplikaceVse, &QPushButton::clicked, this,
            [this] { CheckAll(m_ui->cklbDuplikace, false); });
    connect(m_ui->btPouzitDuplikace, &QPushButton::clicked, this, [this] {
        StorePart();
        if (Part())
            Part()->ApplyMarks();
    });

    // Filter.
    click(m_ui->btFilterPouzit, &TfmPohEditor::btFilterPouzitClick);
    click(m_ui->btFilterNovy, &TfmPohEditor::btFilterNovyClick);
    click(m_ui->btFilterUlozitDoHistorie, &TfmPohEditor::btFilterUlozitDoHistorieClick);
    click(m_ui->btFilterSmazat, &TfmPohEditor::btFilterSmazatClick);
    // The activated signal comes only from the user's choice, so refilling the history list does
    // not load an entry into the grid.
    connect(m_ui->cbHistory, &QComboBox::activated, this, [this](int index) { HistoryChosen(index); });
    connect(m_ui->fedFilterUsrName, &QLineEdit::textChanged, this, [this] { UpdateFilterButtons(); });
    // The grid reports edits through this callback; FilterChanged ignores them while m_filling is
    // above zero.
    FilterGrid()->OnFilterChanged = [this](TFFilter &) { FilterChanged(); };
    FilterGrid()->SetFunctionMode(TFDBFilterGrid::fmFilter);

    // Sends the key presses of both ordered lists through eventFilter, which moves the current
    // item on Ctrl+Up and Ctrl+Down.
    for (QListWidget *list : {m_ui->cklbSloupce, m_ui->cklbTrideni})
        list->installEventFilter(this);
}

void TfmPohEditor::LoadFromIni(TExIniFile &ini) {
    TfmAbs::LoadFromIni(ini);
    // The stored page index is forced into the existing pages. With five pages, a stored 9 opens
    // page 4 and a stored -1 opens page 0.
    m_ui->pcMain->setCurrentIndex(std::clamp(ini.ReadInteger(GetIniSection(), QStringLiteral("Active"), 0), 0,
                                             m_ui->pcMain->count() - 1));
}

void TfmPohEditor::SaveToIni(TExIniFile &ini) {
    TfmAbs::SaveToIni(ini);
    ini.WriteInteger(GetIniSection(), QStringLiteral("Active"), m_ui->pcMain->currentIndex());
}

// Whether no data source of the window has a record in edit; one that has is saved first (or
// left), and the editor opens another time.
bool TfmPohEditor::BezRozpracovanych(TfmAbsDb *form) {
    // Stops at the first source in edit and returns false even when its record was saved, so
    // further sources in edit are asked about only at the next attempt.
    for (const auto &source : form->DataSources()) {
        TDataSet *ds = source ? source->DataSet() : nullptr;
        // Closed datasets and those in the browse state hold no unsaved record, so they do not
        // block the editor.
        if (!ds || !ds->Active() || ds->State() == dsBrowse)
            continue;
        const QString text = QStringLiteral("Před použitím Editoru pohledů je třeba nejprve uložit změny \n"
                                            "v tabulce '%1'. Chcete uložit změny?")
                                 .arg(DataSetLabel(ds));
        if (MsgInfo(QString(), text, mb::YESNO) == IDYES) {
            // A failed Post is reported here and does not leave Init as an exception; the caller
            // just gets false.
            try {
                ds->Post();
            } catch (const std::exception &e) {
                // The record stays in edit; the user learns why it was not saved.
                qCWarning(lcForms).noquote() << "the record of" << DataSetLabel(ds)
                                             << "was not saved for the view editor:" << MessageOf(e);
                ShowException(e);
            }
        }
        return false;
    }
    return true;
}

// The parts of the view in the choice; the part of the active source chosen.
int TfmPohEditor::NaplnCasti(TDataSource *activeSource) {
    // The combo's signal is silenced until the right part is chosen. The returned index goes to
    // ShowPart, and it stays 0 when no part has the active source.
    ++m_filling;
    m_ui->cbDataSources->clear();
    int active = 0;
    for (int i = 0; i < int(m_copy->Parts.size()); ++i) {
        m_ui->cbDataSources->addItem(PartName(i));
        if (m_copy->Parts[size_t(i)]->Source == activeSource)
            active = i;
    }
    // With a single part there is nothing to choose, so the panel is hidden.
    m_ui->paNazev->setVisible(m_copy->Parts.size() > 1);
    m_ui->cbDataSources->setCurrentIndex(active);
    --m_filling;
    return active;
}

// The filter page, with a condition on the active field's value when the part has no filter.
void TfmPohEditor::OtevriVyber(TField *activeField) {
    m_ui->pcMain->setCurrentWidget(m_ui->tsVyber);
    TDataSet *ds = Part() ? Part()->DataSet() : nullptr;
    // The value is offered only if the active field is the very object that the shown dataset
    // returns for its name. A field of the same name from another part's dataset therefore adds no
    // condition, nor does a blob field or a dataset that is already filtered.
    const bool prefill = ds && !ds->Filtered() && activeField && IsDataNonBlobField(activeField) &&
                         ds->FindField(activeField->FieldName()) == activeField;
    if (prefill) {
        // The value as data: an apostrophe in it is the value's, never the condition's.
        TFFilter filter;
        TFFilterNode node;
        node.Field = activeField->FieldName();
        node.Quoted = IsQuotedFieldType(activeField);
        // A null has no value to compare with, so it becomes the IsEmpty operator and node.Value
        // stays unset.
        if (activeField->IsNull()) {
            node.Operator = TFilterOperator::IsEmpty;
        } else {
            node.Operator = TFilterOperator::Eq;
            node.Value = activeField->AsString();
        }
        filter.Nodes = {node};
        FilterGrid()->LoadFilter(&filter);
        // Called directly so that the name box gets the readable text of the prepared condition.
        FilterChanged();
    }
    // After the window shows.
    QTimer::singleShot(0, this, [this, prefill] {
        if (prefill)
            FilterGrid()->FocusLastValue();
        else if (FilterGrid()->FieldList(0))
            FilterGrid()->FieldList(0)->setFocus();
    });
}

// The order matters: records in edit are settled before any member is set, so after false m_copy
// is still null and CloseQuery lets the editor close. The view is kept as a plain pointer and must
// outlive the editing, because Ok writes into it.
bool TfmPohEditor::Init(TFormPohled *view, TDataSource *activeSource, TField *activeField, bool filterPage,
                        QWidget *manager) {
    if (!view || !view->Form)
        return false;
    TfmAbsDb *form = view->Form;
    if (!BezRozpracovanych(form))
        return false;
    m_manager = manager;
    m_view = view;
    // Runs before the clone is taken, so whatever it does to the window's current view comes
    // before the copy.
    if (TFormPohledy *views = form->Pohledy())
        views->EnsureAktualniPohled();
    m_copy = view->Clone();

    const int active = NaplnCasti(activeSource);

    QString current;
    if (TFormPohledy *views = form->Pohledy(); views && !view->Name.isEmpty())
        current = views->AktualniPohledName();
    // A named view shows the name of the window's current view. An unnamed one is shown as a new
    // view when a manager opened the editor, otherwise as the present settings.
    setWindowTitle(QStringLiteral("Vlastnosti pohledu - %1")
                       .arg(!view->Name.isEmpty() ? current
                            : manager             ? QStringLiteral("<nový pohled>")
                                                  : QStringLiteral("současné nastavení")));
    // Needed even though the combo already stands on this index, since its signal was silenced
    // while it was filled.
    ShowPart(active);

    if (filterPage) {
        OtevriVyber(activeField);
    } else if (QWidget *page = m_ui->pcMain->currentWidget()) {
        if (auto *list = page->findChild<QListWidget *>())
            list->setFocus();
    }
    // Until now UpdateFilterButtons returned at once, so the calls made while the pages were
    // filled did nothing. The call below sets the buttons for the first time.
    m_opened = true;
    UpdateFilterButtons();
    return true;
}

// Needs m_copy and a valid index. Angle brackets mark a component name standing in for a missing
// display label, and "<>" means that the part has no dataset.
QString TfmPohEditor::PartName(int index) const {
    const TDataPohled &part = *m_copy->Parts[size_t(index)];
    TDataSet *ds = part.DataSet();
    if (!ds)
        return QStringLiteral("<>");
    auto *table = qobject_cast<TFTable *>(ds);
    return table && !table->DisplayLabel().isEmpty() ? table->DisplayLabel() : u'<' + ds->objectName() + u'>';
}

// The key under which the filter history is kept: the component name of the part's data source, so
// each source has its own list. Empty when there is no part or source.
QString TfmPohEditor::SourceId() const {
    return Part() && Part()->Source ? Part()->Source->objectName() : QString();
}

// ---- showing and storing a part --------------------------------------------------------------

void TfmPohEditor::ShowPart(int index) {
    if (!m_copy || index < 0 || index >= int(m_copy->Parts.size()))
        return;
    // The widgets still hold the old part, so they are stored before m_part moves, or its edits
    // would land in the wrong part. Showing the same index again stores nothing and reloads the
    // widgets from the copy.
    if (m_part >= 0 && m_part != index)
        StorePart();
    m_part = index;
    TDataPohled &part = *Part();
    TDataSet *ds = part.DataSet();
    // Held until the widgets are filled, so the handlers that test it do not take the filling for
    // the user's edits.
    ++m_filling;
    for (QListWidget *list : {m_ui->cklbSloupce, m_ui->cklbDuplikace, m_ui->cklbTabelatory})
        list->clear();
    std::vector<std::pair<QString, TField *>> filterFields;
    // The column list takes every available column, using the field name as label if the dataset
    // lacks the field. The other lists need the real field, and each adds its own condition on it.
    for (const TSloupec &s : part.Sloupce.Items) {
        if (!s.Available)
            continue;
        TField *field = ds ? ds->FindField(s.Field) : nullptr;
        const QString label = field ? field->DisplayLabel() : s.Field;
        QListWidgetItem *item = AddCheckItem(m_ui->cklbSloupce, label, s.Field, s.Visible);
        // Calculated fields in the window's colour for them.
        if (field && field->FieldKind() == fkCalculated && m_view && m_view->Form)
            item->setForeground(m_view->Form->CalcColor());
        if (field && CanDuplicateField(field) && !s.ReadOnly)
            AddCheckItem(m_ui->cklbDuplikace, label, s.Field, s.Duplicate);
        if (field)
            AddCheckItem(m_ui->cklbTabelatory, label, s.Field, s.Tabelator);
        if (field && IsDataNonBlobField(field))
            filterFields.emplace_back(s.Field, field);
    }
    m_ui->cklbSloupce->setCurrentRow(m_ui->cklbSloupce->count() > 0 ? 0 : -1);
    FillSortList();

    TFDBFilterGrid *grid = FilterGrid();
    grid->SetFields(filterFields);
    TFFilter filter;
    TFFilter::FromDefinition(part.FilterText, filter);
    grid->LoadFilter(&filter);
    m_ui->fckCaseSensitive->setChecked(part.CaseSensitive);
    FillFilterHistory(SourceId(), m_ui->cbHistory);
    // The box and m_autoName are cleared together, so the next change in the grid may fill in a
    // name again.
    m_ui->fedFilterUsrName->clear();
    m_autoName.clear();
    --m_filling;
    UpdateColumnButtons();
    UpdateFilterButtons();
}

void TfmPohEditor::FillSortList() {
    TDataPohled *part = Part();
    if (!part)
        return;
    // Nested inside ShowPart this raises the counter to 2 and back to 1. That is why m_filling is
    // a number: a flag would end the outer guard here.
    ++m_filling;
    m_ui->cklbTrideni->clear();
    const bool sortable = SortHub(*part) != nullptr;
    TDataSet *ds = part->DataSet();
    // Points into the part's own items, so the item list must not change until the widget list is
    // built.
    std::vector<const TSloupec *> columns;
    for (const TSloupec &s : part->Sloupce.Items) {
        TField *field = ds ? ds->FindField(s.Field) : nullptr;
        if (s.Available && field && IsDataNonBlobField(field))
            columns.push_back(&s);
    }
    // The sorted fields first, in their sort order.
    std::stable_sort(columns.begin(), columns.end(), [](const TSloupec *a, const TSloupec *b) {
        // A column that is not sorted ranks as INT_MAX and goes to the end, where the stable sort
        // keeps the column order. With A unsorted, B at index 1 and C at index 0, the list reads
        // C, B, A.
        const int ia = a->SortDir != 0 && a->SortIndex >= 0 ? a->SortIndex : INT_MAX;
        const int ib = b->SortDir != 0 && b->SortIndex >= 0 ? b->SortIndex : INT_MAX;
        return ia < ib;
    });
    for (const TSloupec *s : columns) {
        QListWidgetItem *item = AddCheckItem(m_ui->cklbTrideni, ds->FindField(s->Field)->DisplayLabel(),
                                             s->Field, s->SortDir != 0);
        // Without a sort hub the fields are still listed, but the user cannot check them and the
        // partial mark shows them as neither on nor off.
        if (!sortable) {
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::PartiallyChecked);
        }
    }
    const int direction = part->SortDirection();
    // Radio buttons that exclude each other do not let the checked one be cleared. Exclusivity is
    // lifted for a moment so that both can end up empty when the direction is neither 1 nor 2.
    m_ui->rbRostouci->setAutoExclusive(false);
    m_ui->rbKlesajici->setAutoExclusive(false);
    m_ui->rbRostouci->setChecked(direction == 1);
    m_ui->rbKlesajici->setChecked(direction == 2);
    m_ui->rbRostouci->setAutoExclusive(true);
    m_ui->rbKlesajici->setAutoExclusive(true);
    --m_filling;
}

// Writes the column, mark and filter pages into the shown part. Items are matched by field name
// and not by row, so list order and column order may differ. The sort list is not read here,
// because its own handlers write to the part.
void TfmPohEditor::StorePart() {
    TDataPohled *part = Part();
    if (!part)
        return;
    TDataSet *ds = part->DataSet();
    int position = 0;
    for (int i = 0; i < m_ui->cklbSloupce->count(); ++i) {
        const QListWidgetItem *item = m_ui->cklbSloupce->item(i);
        TSloupec *s = part->Sloupce.FindColumn(FieldOf(item));
        if (!s)
            continue;
        s->Visible = item->checkState() == Qt::Checked;
        // Shown columns are numbered by their place among the shown ones; a hidden one takes its
        // field's index in the dataset. With A and C shown, B hidden and dataset order A, B, C,
        // the result is A 0, B 1, C 1.
        if (s->Visible)
            s->ColumnIndex = position++;
        else
            s->ColumnIndex = ds && ds->FindField(s->Field) ? ds->Fields().IndexOf(ds->FindField(s->Field))
                                                           : kNoColumnIndex;
    }
    // Must follow the loop above, which sets Visible and ColumnIndex. The loops below look the
    // columns up by name, so reordering does not disturb them.
    part->Sloupce.SortForDisplay(ds);
    for (int i = 0; i < m_ui->cklbDuplikace->count(); ++i)
        if (TSloupec *s = part->Sloupce.FindColumn(FieldOf(m_ui->cklbDuplikace->item(i))))
            s->Duplicate = m_ui->cklbDuplikace->item(i)->checkState() == Qt::Checked;
    for (int i = 0; i < m_ui->cklbTabelatory->count(); ++i)
        if (TSloupec *s = part->Sloupce.FindColumn(FieldOf(m_ui->cklbTabelatory->item(i))))
            s->Tabelator = m_ui->cklbTabelatory->item(i)->checkState() == Qt::Checked;
    // The filter is stored as definition text, the same form that ShowPart parses back into the
    // grid.
    part->SetFilter(FilterGrid()->CreateFilter().ToDefinition(), m_ui->fckCaseSensitive->isChecked(), false);
}

// ---- columns -----------------------------------------------------------------------------

void TfmPohEditor::UpdateColumnButtons() {
    QListWidget *list = m_ui->cklbSloupce;
    const int row = list->currentRow();
    m_ui->bibSloupecUp->setEnabled(row > 0);
    m_ui->bibSloupecDown->setEnabled(row >= 0 && row < list->count() - 1);
    // Applying needs at least one checked column, so the button goes grey when the last one is
    // cleared. Ok makes a similar test for every part.
    bool any = false;
    for (int i = 0; i < list->count(); ++i)
        any = any || list->item(i)->checkState() == Qt::Checked;
    m_ui->btPouzitSloupce->setEnabled(any);
    const TSloupec *s = Part() && row >= 0 ? Part()->Sloupce.FindColumn(FieldOf(list->item(row))) : nullptr;
    // Shows the width of the current column, or "*" when no column is selected. Setting text from
    // code does not emit editingFinished, so this never runs the width check.
    m_ui->edSloupecWidth->setText(s ? QString::number(s->Width) : QStringLiteral("*"));
    m_ui->bibTrideniUp->setEnabled(m_ui->cklbTrideni->currentRow() > 0);
    m_ui->bibTrideniDown->setEnabled(m_ui->cklbTrideni->currentRow() >= 0 &&
                                     m_ui->cklbTrideni->currentRow() < m_ui->cklbTrideni->count() - 1);
}

void TfmPohEditor::edSloupecWidthExit() {
    const int row = m_ui->cklbSloupce->currentRow();
    TSloupec *s =
        Part() && row >= 0 ? Part()->Sloupce.FindColumn(FieldOf(m_ui->cklbSloupce->item(row))) : nullptr;
    if (!s)
        return;
    const QString text = m_ui->edSloupecWidth->text();
    bool ok = false;
    // Accepts a whole number above zero with spaces around it: " 120 " gives 120, while "0", "-5"
    // and "12px" bring the message and put the stored width back.
    const int width = text.trimmed().toInt(&ok);
    if (!ok || width <= 0) {
        MsgWarning(QStringLiteral("Chyba"), QStringLiteral("Neplatná hodnota šírky sloupce\r%1").arg(text));
        m_ui->edSloupecWidth->setText(QString::number(s->Width));
        return;
    }
    // Changes only the working copy; the window gets the width when the layout is applied.
    s->Width = width;
}

// Shared by the arrow buttons and the keyboard, with by as -1 or 1. A move past either end, or
// without a current row, does nothing.
void TfmPohEditor::MoveItem(QListWidget *list, int by) {
    const int row = list->currentRow();
    const int target = row + by;
    if (row < 0 || target < 0 || target >= list->count())
        return;
    ++m_filling;
    // takeItem hands the item over to this method and insertItem gives it back to the list. The
    // target counts rows after the removal, so moving row 1 by 1 puts it at row 2.
    QListWidgetItem *item = list->takeItem(row);
    list->insertItem(target, item);
    list->setCurrentRow(target);
    --m_filling;
    UpdateColumnButtons();
}

// The widgets are stored first because the layout is applied from the part. Only the shown part is
// applied.
void TfmPohEditor::btPouzitSloupceClick() {
    StorePart();
    if (Part())
        Part()->ApplyColumnLayout();
}

bool TfmPohEditor::eventFilter(QObject *watched, QEvent *event) {
    auto *list = qobject_cast<QListWidget *>(watched);
    if (list && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only the Ctrl bit is tested, so Ctrl together with Shift moves the item too.
        if (key->modifiers() & Qt::ControlModifier &&
            (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            MoveItem(list, key->key() == Qt::Key_Up ? -1 : 1);
            // Returning true consumes the key, so the list does not also move its current row
            // after the item has moved.
            return true;
        }
    }
    return TfmAbs::eventFilter(watched, event);
}

// ---- sort --------------------------------------------------------------------------------

void TfmPohEditor::SortDirectionChanged() {
    TDataPohled *part = Part();
    if (!part)
        return;
    // All checked fields share one direction. With neither radio button checked it is ascending,
    // 1.
    const int direction = m_ui->rbKlesajici->isChecked() ? 2 : 1;
    for (int i = 0; i < m_ui->cklbTrideni->count(); ++i) {
        const QListWidgetItem *item = m_ui->cklbTrideni->item(i);
        if (TSloupec *s = part->Sloupce.FindColumn(FieldOf(item)))
            s->SortDir = item->checkState() == Qt::Checked ? direction : 0;
    }
}

void TfmPohEditor::btPouzitTrideniClick() {
    TDataPohled *part = Part();
    if (!part)
        return;
    const int direction = m_ui->rbKlesajici->isChecked() ? 2 : 1;
    // Counts only the checked fields, so the list order becomes the sort order without gaps.
    // Checked, unchecked, checked gives 0, -1, 1.
    int index = 0;
    for (int i = 0; i < m_ui->cklbTrideni->count(); ++i) {
        const QListWidgetItem *item = m_ui->cklbTrideni->item(i);
        TSloupec *s = part->Sloupce.FindColumn(FieldOf(item));
        if (!s)
            continue;
        if (item->checkState() == Qt::Checked) {
            s->SortIndex = index++;
            s->SortDir = direction;
        } else {
            s->SortIndex = -1;
            s->SortDir = 0;
        }
    }
    TDataSet *ds = part->DataSet();
    if (ds) {
        // Lives to the end of the block, so it covers both the sort and the column layout that
        // follows it.
        const ControlsDisabled disabled(ds);
        part->ApplySort();
        part->ApplyColumnLayout();
    }
    // What is in force now, read back from the index the table stands on.
    if (TFFieldsInfo *fi = SortHub(*part)) {
        // The table may not stand on exactly the order that was asked for, so the part takes over
        // what the hub reports. Casting the state to int relies on TSortState using the same
        // numbers as SortDir, and an unsorted field gets index -1.
        fi->LoadSortFromIndex();
        for (TSloupec &s : part->Sloupce.Items) {
            int position = -1;
            const TSortState state = fi->FindSortPos(s.Field, position);
            s.SortDir = int(state);
            s.SortIndex = state == ssNotSorted ? -1 : position;
        }
    }
    // Rebuilt from the values just read, which brings the sorted fields to the top and resets the
    // radio buttons.
    FillSortList();
}

// ---- filter ------------------------------------------------------------------------------

void TfmPohEditor::FilterChanged() {
    if (m_filling)
        return;
    TDataSet *ds = Part() ? Part()->DataSet() : nullptr;
    const QString readable =
        ds ? GetFilterReadable(*ds, FilterGrid()->CreateFilter().ToDefinition()) : QString();
    const QString name = m_ui->fedFilterUsrName->text();
    // The box follows the filter only while it is empty or still holds the last automatic text.
    // After "A = 1" was filled in, a change to "A = 2" replaces it, but a name typed by the user
    // stays.
    if (name.isEmpty() || name == m_autoName) {
        m_ui->fedFilterUsrName->setText(readable);
        m_autoName = readable;
    }
    UpdateFilterButtons();
}

void TfmPohEditor::UpdateFilterButtons() {
    if (!m_opened)
        return;
    TDataSet *ds = Part() ? Part()->DataSet() : nullptr;
    const bool readable =
        ds && !GetFilterReadable(*ds, FilterGrid()->CreateFilter().ToDefinition()).isEmpty();
    m_ui->btFilterUlozitDoHistorie->setEnabled(readable);
    m_ui->btFilterSmazat->setEnabled(m_ui->cbHistory->currentIndex() >= 0);
    // A new filter makes sense when the grid holds a condition or when the dataset is still
    // filtered although the grid is empty.
    m_ui->btFilterNovy->setEnabled(readable || (ds && ds->Filtered()));
}

// Filters the dataset from the grid without touching the part; its FilterText is taken over later
// by StorePart. A filter with a readable text is also saved to the history.
void TfmPohEditor::btFilterPouzitClick() {
    TDataPohled *part = Part();
    TDataSet *ds = part ? part->DataSet() : nullptr;
    if (!ds)
        return;
    TFilterOptions options;
    if (!m_ui->fckCaseSensitive->isChecked())
        options |= foCaseInsensitive;
    const TFFilter filter = FilterGrid()->CreateFilter();
    const QString definition = filter.ToDefinition();
    bool applied = false;
    // Both calls may throw EFilterDefinition. After the message applied is still false, so the
    // failure path below also handles a definition that was refused without an exception.
    try {
        // A value the field cannot hold stops here, before the dataset is touched.
        filter.Check(*ds);
        applied = ApplyFilterDefinition(ds, definition, options);
    } catch (const EFilterDefinition &e) {
        MsgError(windowTitle(), e.Message());
    }
    if (!applied) {
        // After a failure the conditions are switched off in the grid and the method ends before
        // Filtered, the history or the name box is changed.
        FilterGrid()->SwitchAllOff();
        UpdateFilterButtons();
        return;
    }
    // The flag follows whether the dataset holds a filter after the call, so applying an empty
    // grid does not turn filtering on.
    ds->SetFiltered(DataSetHasFilter(ds));
    const QString title = GetFilterReadable(*ds, definition);
    if (!title.isEmpty())
        SaveFilterToHistory(SourceId(), title, definition, false, m_ui->fckCaseSensitive->isChecked(), false);
    FillFilterHistory(SourceId(), m_ui->cbHistory);
    m_ui->fedFilterUsrName->clear();
    m_autoName.clear();
    UpdateFilterButtons();
}

void TfmPohEditor::btFilterNovyClick() {
    TDataSet *ds = Part() ? Part()->DataSet() : nullptr;
    TFFilter empty;
    // Keeps FilterChanged out, so emptying the grid does not rewrite the name box.
    ++m_filling;
    FilterGrid()->LoadFilter(&empty);
    --m_filling;
    // Takes effect at once: the dataset loses its filter without a further press of the apply
    // button.
    if (ds) {
        ApplyFilterDefinition(ds, QString(), {});
        ds->SetFiltered(false);
    }
    UpdateFilterButtons();
}

void TfmPohEditor::btFilterUlozitDoHistorieClick() {
    // Brings the grid into Part()->FilterText, which is the definition saved below under the name
    // in the box.
    StorePart();
    if (!Part())
        return;
    SaveFilterToHistory(SourceId(), m_ui->fedFilterUsrName->text(), Part()->FilterText, false,
                        m_ui->fckCaseSensitive->isChecked(), true);
    FillFilterHistory(SourceId(), m_ui->cbHistory);
    UpdateFilterButtons();
}

void TfmPohEditor::btFilterSmazatClick() {
    // Deletes the entry chosen in the history list, or with none chosen the one named in the box.
    const QString title = m_ui->cbHistory->currentIndex() >= 0 ? m_ui->cbHistory->currentText()
                                                               : m_ui->fedFilterUsrName->text();
    DeleteFilterFromHistory(SourceId(), title);
    FillFilterHistory(SourceId(), m_ui->cbHistory);
    UpdateFilterButtons();
}

void TfmPohEditor::HistoryChosen(int index) {
    if (index < 0)
        return;
    const QString title = m_ui->cbHistory->itemText(index);
    QString definition;
    bool caseSensitive = false;
    // Without the guard a change reported by the grid could put the readable text into the name
    // box before the title is set below.
    ++m_filling;
    if (LoadFilterHistoryEntry(SourceId(), title, definition, caseSensitive)) {
        TFFilter filter;
        TFFilter::FromDefinition(definition, filter);
        FilterGrid()->LoadFilter(&filter);
        m_ui->fckCaseSensitive->setChecked(caseSensitive);
    } else {
        // An entry that cannot be loaded empties the grid, so the old conditions do not stand
        // under the chosen title.
        TFFilter empty;
        FilterGrid()->LoadFilter(&empty);
        const QString path = FilterHistoryEntryFile(SourceId(), title);
        MsgInfo(windowTitle(), QStringLiteral("Soubor %1 nenalezen.").arg(path.isEmpty() ? title : path));
    }
    --m_filling;
    m_ui->fedFilterUsrName->setText(title);
    // Treats the title as automatic text, so the next edit of the conditions replaces it with a
    // readable description and the old name does not stay on a different filter.
    m_autoName = title;
    UpdateFilterButtons();
}

// ---- OK and Storno ---------------------------------------------------------------------------

bool TfmPohEditor::CloseQuery() {
    // Nothing is left to decide once the copy is gone, or when Init refused and never made one.
    // Otherwise only mrOk may keep the window open, when Ok returns false.
    if (!m_copy)
        return true;
    if (ModalResult() == mrOk)
        return Ok();
    Storno();
    return true;
}

// Checks every part, not just the shown one, before anything is written to the view. On false the
// copy is kept and the editing goes on.
bool TfmPohEditor::Ok() {
    StorePart();
    for (int i = 0; i < int(m_copy->Parts.size()); ++i) {
        const TDataPohled &part = *m_copy->Parts[size_t(i)];
        // A part with no available column passes, since the user has nothing there to make
        // visible.
        const bool anyAvailable = std::any_of(part.Sloupce.Items.begin(), part.Sloupce.Items.end(),
                                              [](const TSloupec &s) { return s.Available; });
        if (anyAvailable && !part.HasShownColumn()) {
            MsgInfo(PartName(i), QStringLiteral("Alespoň jeden sloupec musí být zadán jako viditelný."));
            // A changed index shows the part through the combo's signal. The test below calls
            // ShowPart only if that did not happen, and nothing is lost because StorePart already
            // ran.
            m_ui->cbDataSources->setCurrentIndex(i);
            if (m_part != i)
                ShowPart(i);
            m_ui->pcMain->setCurrentWidget(m_ui->tsSloupce);
            return false;
        }
    }
    // Must be taken before Assign, after which the two would match and the window would not be
    // refreshed.
    const bool equal = m_copy->IsEqual(*m_view);
    m_view->Assign(*m_copy);
    // Marks the editing as finished: Part() is null from here on, and a later close neither stores
    // nor restores anything.
    m_copy.reset();
    // With a manager the window is left alone and the manager decides what to do with the view.
    if (!m_manager && !equal) {
        m_view->Apply();
        m_view->Form->RefreshStatus();
    }
    return true;
}

void TfmPohEditor::Storno() {
    m_copy.reset();
    if (m_manager || !m_view || !m_view->Form)
        return;
    // The pages can change the window before OK, so dropping the copy is not enough. The window's
    // present state is captured and the view is applied again only if the two differ.
    TFormPohled present(m_view->Form);
    present.CaptureCurrent();
    if (!present.IsEqual(*m_view)) {
        m_view->Apply();
        m_view->Form->RefreshStatus();
    }
}

void TfmPohEditor::closeEvent(QCloseEvent *event) {
    // A modal editor is not closed directly; the event becomes a cancel result, so the dialog ends
    // the way it does from the Storno button. In a window that is not modal, Storno is called
    // right here.
    if (IsShownModal() && m_copy) {
        event->ignore();
        SetModalResult(mrCancel);
        return;
    }
    if (m_copy)
        Storno();
    TfmAbs::closeEvent(event);
}
