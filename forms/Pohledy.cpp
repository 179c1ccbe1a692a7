/*
 * Stores how a database form shows its data (column order, widths, marks, sorting and filter),
 * restores it, and keeps a user's named views beside a nameless "current state". TFormPohledy
 * holds a form's list of views, the view in use and the filters switched off; a TFormPohled is one
 * view, with one TDataPohled per data source. Saving captures the form into the parts, writes
 * header, data and column rows in one global transaction, and writes the filter text files after
 * the commit. Loading finds the header first, because the data and column rows are then read from
 * the position it sets. The database steps expect Available() to have been asked before.
 */
#include "forms/Pohledy.h"

#include "forms/FormAbsDb.h"
#include "forms/FormsHost.h"
#include "forms/Logging.h"
#include "lib/DataSetUtils.h"
#include "lib/FDBGrid.h"
#include "lib/FFilter.h"
#include "lib/FTable.h"
#include "lib/FieldsInfo.h"
#include "lib/FilePaths.h"
#include "lib/MessageBoxes.h"
#include "lib/RecordKeys.h"
#include "lib/SqlTexts.h"
#include "lib/WaitCursor.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/FolderLayout.h"
#include "system/GlobalTransaction.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtWidgets/QHeaderView>

#include <algorithm>

namespace {

TdmG &Global() {
    return *GlobalDataModule();
}

// Returns 0 without a running system object; Available() takes 0 as "nobody logged in" and then
// switches views off.
qint32 LoggedUser() {
    return HasSystemApp() ? SystemApp().BoUser().ID() : 0;
}

QString ErrorText(const std::exception &e) {
    return MessageOf(e);
}

// The filter of GZWP.DB switched on for a step and off again.
class HeaderFilter {
public:
    // The filter lasts as long as the object, so the scope around it decides which steps see the
    // reduced table. An exception in between still clears it.
    HeaderFilter(TTable *table, const QString &condition) : m_table(table) {
        m_table->SetFilter(condition);
        m_table->SetFiltered(true);
    }
    // A destructor must not let an exception out, as that would end the program, so a failure to
    // clear the filter is logged here.
    ~HeaderFilter() {
        try {
            m_table->SetFiltered(false);
            m_table->SetFilter(QString());
        } catch (const std::exception &e) {
            qCWarning(lcForms) << "filter of the view headers not cleared:" << MessageOf(e);
        }
    }
    // A copy would clear the filter a second time, possibly while the original still needs it.
    HeaderFilter(const HeaderFilter &) = delete;
    HeaderFilter &operator=(const HeaderFilter &) = delete;

private:
    TTable *m_table;
};

void EnsureOpen(TTable *table) {
    if (!table->Active())
        table->Open();
}

// Positions GZWP.DB on the view's header: by ID for a named view, by user, window and empty
// name for the current state. Literals go through the quoting routines.
bool FindHeader(const TFormPohled &view, qint32 &id) {
    // The three tables are opened together because callers go straight on to the data and column
    // rows after the header. The parameter id is written on success and otherwise left as it was.
    TdmG &g = Global();
    for (TTable *t : {g.taPohledy, g.taPohlData, g.taPohlSloupce})
        EnsureOpen(t);
    if (!view.Name.isEmpty()) {
        // A named view that was never saved has no ID yet, so it counts as not found and SaveOnce
        // fetches a new number for it.
        if (view.ID <= 0 || !g.taPohledy->FindKey({view.ID}))
            return false;
        id = view.ID;
        return true;
    }
    // The nameless row has no ID known to the caller, so its number is read under the filter
    // first. The inner block ends the filter before the table is positioned by key, so the final
    // position does not depend on what clearing the filter does to the cursor.
    qint32 found = 0;
    {
        const HeaderFilter filter(g.taPohledy, QStringLiteral("(UID=%1)and(Form=%2)and(Pohled='')")
                                                   .arg(LoggedUser())
                                                   .arg(StrToCond(view.Form->GetSectionName())));
        g.taPohledy->First();
        if (g.taPohledy->Eof())
            return false;
        found = g.taPohledy->FieldByName(QStringLiteral("PohledID"))->AsInteger();
    }
    if (!g.taPohledy->FindKey({found}))
        return false;
    id = found;
    return true;
}

} // namespace

// ---- TSloupce ---------------------------------------------------------------------------------

TSloupec *TSloupce::FindColumn(const QString &fieldName) {
    // The pointer leads into Items and is valid until entries are added, removed or sorted. Names
    // are compared with case, and the first match wins.
    for (TSloupec &s : Items)
        if (s.Field == fieldName)
            return &s;
    return nullptr;
}

// Shares the search of the other overload; nothing is changed by it, and the result is handed out
// as const again.
const TSloupec *TSloupce::FindColumn(const QString &fieldName) const {
    return const_cast<TSloupce *>(this)->FindColumn(fieldName);
}

// Gives the column number of the grid's model, not its place on the screen, which changes when the
// user drags a header. The result is -1 without a grid or when no column shows the field.
int TSloupce::FindGridColumn(const TFDBGrid *grid, const QString &fieldName) {
    if (!grid)
        return -1;
    for (int c = 0; c < grid->GridModel()->ColumnCount(); ++c)
        if (TField *f = grid->GridModel()->ColumnField(c); f && f->FieldName() == fieldName)
            return c;
    return -1;
}

// Shown columns come first in grid order, the others follow by label in the order of the user's
// language. With A shown at 2, B shown at 0 and C hidden, the result is B, A, C. A field missing
// from the dataset is sorted by its field name.
void TSloupce::SortForDisplay(const TDataSet *dataSet) {
    auto label = [dataSet](const TSloupec &s) {
        const TField *f = dataSet ? dataSet->FindField(s.Field) : nullptr;
        return f ? f->DisplayLabel() : s.Field;
    };
    std::stable_sort(Items.begin(), Items.end(), [&](const TSloupec &a, const TSloupec &b) {
        if (a.Shown() != b.Shown())
            return a.Shown();
        if (a.Shown())
            return a.ColumnIndex < b.ColumnIndex;
        return QString::localeAwareCompare(label(a), label(b)) < 0;
    });
}

// Entries are matched by field name, so their order in the list does not count as a difference.
bool TSloupce::IsEqual(const TSloupce &other) const {
    for (const TSloupec &a : Items) {
        const TSloupec *b = other.FindColumn(a.Field);
        if (!b)
            return false;
        if (a.Visible != b->Visible || a.Available != b->Available || a.ReadOnly != b->ReadOnly ||
            a.Duplicate != b->Duplicate || a.Tabelator != b->Tabelator || a.SortDir != b->SortDir)
            return false;
        // Width and position matter only for a column that is shown; for a hidden one they are
        // default values that may differ without any visible change.
        if (a.Shown() && (a.Width != b->Width || a.ColumnIndex != b->ColumnIndex))
            return false;
        // The sort position is compared only for a sorted column, since a negative index stands
        // for "not sorted". The directions have been compared above.
        if (a.SortIndex >= 0 && a.SortIndex != b->SortIndex)
            return false;
    }
    return true;
}

// ---- TDataPohled ------------------------------------------------------------------------------

TDataPohled::TDataPohled(TFormPohled *owner, int dataId, TDataSource *source)
    : DataID(dataId), Source(source), Owner(owner) {}

TDataSet *TDataPohled::DataSet() const {
    return Source ? Source->DataSet() : nullptr;
}

TfmAbsDb *TDataPohled::Form() const {
    return Owner ? Owner->Form : nullptr;
}

TFDBGrid *TDataPohled::Grid() const {
    return Form() && Source ? Form()->FindGridOfSource(Source) : nullptr;
}

// An inactive link is treated like none, so ApplySort, ApplyMarks and CaptureCurrent need to test
// for null alone.
TFFieldsInfo *TDataPohled::FieldsInfo() const {
    TFFieldsInfo *fi = Form() && Source ? Form()->FindFieldsInfoOfSource(Source) : nullptr;
    return fi && fi->IsLinkActive() ? fi : nullptr;
}

// Works only while the dataset is browsing: a record being edited or inserted is left alone, and
// the view is then silently not applied. The filter comes last, so the record it tries to return
// to is the one current after the sorting.
void TDataPohled::Apply() {
    TDataSet *ds = DataSet();
    if (!ds || ds->State() != dsBrowse)
        return;
    const WaitCursor wait;
    // Stays in force to the end of the method, so the controls do not follow each of the four
    // steps.
    const ControlsDisabled disabled(ds);
    ApplySort();
    ApplyMarks();
    ApplyColumnLayout();
    ApplyFilter();
}

// Rebuilds the entries from the live form, with one for each field of the dataset, including
// fields without a grid column. Without a dataset the list stays empty and the filter values are
// not touched.
void TDataPohled::CaptureCurrent() {
    Sloupce.Items.clear();
    TDataSet *ds = DataSet();
    if (!ds)
        return;
    const TFDBGrid *grid = Grid();
    TFFieldsInfo *fi = FieldsInfo();
    // Has to come before the loop, which asks the same object for the sort position of each field.
    if (fi)
        fi->LoadSortFromIndex();
    for (TField *field : ds->Fields()) {
        TSloupec s;
        s.Field = field->FieldName();
        const int column = TSloupce::FindGridColumn(grid, s.Field);
        s.Visible = s.Available = column >= 0;
        s.ReadOnly = field->ReadOnly();
        if (column >= 0) {
            s.Width = grid->columnWidth(column);
            // The header's visual index is taken because the user may have dragged the column:
            // model column 0 dragged to the third place is stored as 2.
            s.ColumnIndex = grid->horizontalHeader()->visualIndex(column);
        } else {
            // Fields outside the grid get the marker value as their position and a usable width,
            // for the case that they are shown later.
            s.ColumnIndex = kNoColumnIndex;
            s.Width = grid ? grid->DefaultColumnWidth(field) : 64;
        }
        if (fi) {
            fi->GetFieldMarks(s.Field, s.Duplicate, s.Tabelator);
            int position = -1;
            const TSortState state = fi->FindSortPos(s.Field, position);
            s.SortDir = int(state);
            // Keeps the rule that a SortIndex of 0 or more means sorted; ApplySort, SortDirection
            // and IsEqual depend on it.
            s.SortIndex = state == ssNotSorted ? -1 : position;
        }
        Sloupce.Items.push_back(s);
    }
    // The definition is taken even when the filter is switched off at the moment. Whether it was
    // on is stored separately by Save, so a switched-off filter survives in the saved state.
    auto *table = qobject_cast<TFTable *>(ds);
    FilterText = table ? table->AdvFilterDfmText() : QString();
    // The dataset's options run opposite to the field for case: foCaseInsensitive set means
    // CaseSensitive false. Without an active filter fixed defaults are used instead of whatever
    // options the dataset holds.
    if (ds->Filtered()) {
        CaseSensitive = !ds->FilterOptions().testFlag(foCaseInsensitive);
        FullCompare = ds->FilterOptions().testFlag(foNoPartialCompare);
    } else {
        CaseSensitive = false;
        FullCompare = true;
    }
    Sloupce.SortForDisplay(ds);
    ApplyMetadata();
}

// Reads from the first to the last row the table offers, so the caller must first have placed the
// header and the data row this part belongs to. Old entries are dropped first.
void TDataPohled::LoadColumns(TTable &columns) {
    const WaitCursor wait;
    Sloupce.Items.clear();
    for (columns.First(); !columns.Eof(); columns.Next()) {
        TSloupec s;
        s.Field = columns.FieldByName(QStringLiteral("Field"))->AsString();
        // One stored flag fills both values; ApplyMetadata may then change Available for what the
        // dictionary says today.
        s.Visible = s.Available = columns.FieldByName(QStringLiteral("Visible"))->AsBoolean();
        // The table holds no read-only flag; the value comes from the dictionary in ApplyMetadata.
        s.ReadOnly = false;
        s.Width = int(columns.FieldByName(QStringLiteral("Width"))->AsFloat());
        // The column is stored as a floating-point number, and it is limited before the conversion
        // because converting a number outside the range of int is undefined. A stored -7 becomes
        // -1, and anything above kNoColumnIndex becomes kNoColumnIndex.
        s.ColumnIndex = int(std::clamp(columns.FieldByName(QStringLiteral("ColumnIndex"))->AsFloat(), -1.0,
                                       double(kNoColumnIndex)));
        s.Duplicate = columns.FieldByName(QStringLiteral("Duplicate"))->AsBoolean();
        s.Tabelator = columns.FieldByName(QStringLiteral("Tabelator"))->AsBoolean();
        s.SortDir = int(columns.FieldByName(QStringLiteral("SortDir"))->AsFloat());
        s.SortIndex = int(columns.FieldByName(QStringLiteral("SortIndex"))->AsFloat());
        Sloupce.Items.push_back(s);
    }
    ApplyMetadata();
    Sloupce.SortForDisplay(DataSet());
    // The filter is not in the tables; it comes from the text file named after form, view and data
    // source.
    LoadFilterFile();
}

// Owner->ID must already hold the number of the header just written, which is why SaveOnce sets it
// before it calls this.
void TDataPohled::SaveColumns(TTable &columns) const {
    const WaitCursor wait;
    for (const TSloupec &s : Sloupce.Items) {
        columns.Append();
        try {
            columns.FieldByName(QStringLiteral("PohledID"))->SetAsInteger(Owner->ID);
            columns.FieldByName(QStringLiteral("DataID"))->SetAsInteger(DataID);
            columns.FieldByName(QStringLiteral("ColumnIndex"))->SetAsFloat(s.ColumnIndex);
            columns.FieldByName(QStringLiteral("Field"))->SetAsString(s.Field);
            columns.FieldByName(QStringLiteral("Width"))->SetAsFloat(s.Width);
            columns.FieldByName(QStringLiteral("Visible"))->SetAsBoolean(s.Shown());
            columns.FieldByName(QStringLiteral("Tabelator"))->SetAsBoolean(s.Tabelator);
            columns.FieldByName(QStringLiteral("Duplicate"))->SetAsBoolean(s.Duplicate);
            columns.FieldByName(QStringLiteral("SortIndex"))->SetAsFloat(s.SortIndex);
            columns.FieldByName(QStringLiteral("SortDir"))->SetAsFloat(s.SortDir);
            columns.Post();
        } catch (...) {
            // The half-filled row is dropped so that the table returns to browsing, and the error
            // goes on to SaveOnce, which lets the transaction roll back.
            columns.Cancel();
            throw;
        }
    }
}

void TDataPohled::ApplySort() {
    TFFieldsInfo *fi = FieldsInfo();
    if (!fi)
        return;
    std::vector<const TSloupec *> sorted;
    // A field that has left the dataset since the view was saved is skipped, and the remaining
    // sort columns close up in their order.
    for (const TSloupec &s : Sloupce.Items)
        if (s.SortIndex >= 0 && DataSet()->FindField(s.Field))
            sorted.push_back(&s);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TSloupec *a, const TSloupec *b) { return a->SortIndex < b->SortIndex; });
    bool add = false;
    for (const TSloupec *s : sorted) {
        // The first column is set with add false and so starts the sort anew, the following ones
        // are added to it. With indexes 0 for X and 1 for Y the calls are X with false, then Y
        // with true. The stored direction is limited to 0 to 2 to fit TSortState, so a 5 becomes
        // 2.
        fi->SetSortField(s->Field, TSortState(std::clamp(s->SortDir, 0, 2)), add);
        add = true;
    }
    fi->ReOrderDataSet();
}

void TDataPohled::ApplyMarks() {
    TFFieldsInfo *fi = FieldsInfo();
    if (!fi)
        return;
    // The marks are set quietly, and a single refresh after the loop shows them together.
    for (const TSloupec &s : Sloupce.Items)
        if (DataSet()->FindField(s.Field))
            fi->SetFieldMarksQuiet(s.Field, s.Duplicate, s.Tabelator);
    fi->RefreshControls();
}

void TDataPohled::ApplyColumnLayout() {
    TFDBGrid *grid = Grid();
    TDataSet *ds = DataSet();
    if (!grid || !ds)
        return;
    // Shown entries by ColumnIndex; fields without an entry keep their grid column after them.
    std::vector<const TSloupec *> shown;
    for (const TSloupec &s : Sloupce.Items)
        if (s.Shown() && ds->FindField(s.Field))
            shown.push_back(&s);
    // A view without any shown column leaves the grid as it is instead of emptying it.
    if (shown.empty())
        return;
    std::stable_sort(shown.begin(), shown.end(),
                     [](const TSloupec *a, const TSloupec *b) { return a->ColumnIndex < b->ColumnIndex; });
    QStringList names;
    for (const TSloupec *s : shown)
        names << s->Field;
    QHeaderView *header = grid->horizontalHeader();
    // Adds the grid columns the view knows nothing of, in their present screen order. With a grid
    // of A, B, C, D and a view holding C at 0, A at 1 and B hidden, the names become C, A, D: B
    // has an entry and goes, D has none and stays.
    for (int visual = 0; visual < header->count(); ++visual) {
        TField *f = grid->GridModel()->ColumnField(header->logicalIndex(visual));
        if (f && !Sloupce.FindColumn(f->FieldName()) && !names.contains(f->FieldName()))
            names << f->FieldName();
    }
    // One repaint: the grid is laid out with its updates off.
    const bool updates = grid->updatesEnabled();
    grid->setUpdatesEnabled(false);
    try {
        // The columns are rebuilt only when fields or order differ, so an unchanged layout costs
        // nothing here.
        if (names != grid->Columns())
            grid->SetColumns(names);
        // Undoes dragging, so that screen place and model column agree. From left to right, places
        // below i are already right, and section i can only come from further right. An order 2,
        // 0, 1 becomes 0, 2, 1 and then 0, 1, 2.
        for (int i = 0; i < header->count(); ++i)
            if (header->visualIndex(i) != i)
                header->moveSection(header->visualIndex(i), i);
        // The shown entries head the list of names, and after the loop above i is both place and
        // column. Added columns beyond them keep their width, and so does a column with a stored
        // width of 0 or less.
        for (int i = 0; i < int(shown.size()); ++i)
            if (shown[i]->Width > 0 && grid->columnWidth(i) != shown[i]->Width)
                grid->setColumnWidth(i, shown[i]->Width);
    } catch (...) {
        // Without this an exception would leave the grid with its painting off. The earlier value
        // is restored, not simply true, as the caller may have switched updates off itself.
        grid->setUpdatesEnabled(updates);
        throw;
    }
    grid->setUpdatesEnabled(updates);
}

// Fills Available and ReadOnly from the data dictionary. It runs after both capturing and loading,
// so a stored view follows the dictionary of today.
void TDataPohled::ApplyMetadata() {
    auto *table = qobject_cast<TTable *>(DataSet());
    if (table && TFormPohledy::Available()) {
        TdmG &g = Global();
        // A table the dictionary does not know at all (a work table) keeps its columns.
        std::vector<std::pair<bool, bool>> values; // available, read-only
        // The results are collected first and written only if the dictionary knows at least one
        // field. In a known table a stored field without a row ends as not available: with rows
        // for two of three stored fields, the third is withdrawn.
        bool any = false;
        for (const TSloupec &s : Sloupce.Items) {
            // The lookup also places taFields on the row found, and the reads below depend on that
            // position; no other search may come in between.
            const bool found = g.NajdiMetadataPole(table->TableName(), s.Field);
            bool available = false, readOnly = false;
            const TField *field = table->FindField(s.Field);
            if (!found && field && field->FieldKind() != fkData) {
                // The dictionary describes the stored fields of a table; a calculated or lookup
                // field the data module adds has no row unless one was written for it, and
                // stays as the window shows it rather than being taken for a withdrawn field.
                available = s.Available;
                readOnly = s.ReadOnly;
            } else if (found) {
                any = true;
                // A field must be visible in the dictionary and also belong to the accounting
                // type. With an empty type the second condition is passed over.
                available = g.taFields->FieldByName(QStringLiteral("Visible"))->AsBoolean() &&
                            (TdmG::TypUcetnictvi().isEmpty() || g.PoleProTypUcetnictvi());
                readOnly = g.taFields->FieldByName(QStringLiteral("ReadOnly"))->AsBoolean();
            }
            values.emplace_back(available, readOnly);
        }
        if (any)
            for (size_t i = 0; i < Sloupce.Items.size(); ++i) {
                Sloupce.Items[i].Available = values[i].first;
                Sloupce.Items[i].ReadOnly = values[i].second;
            }
    }
    // The form gets its say last, on the finished entries, and is called even when the dictionary
    // could not be used.
    if (TfmAbsDb *form = Form())
        form->PohledColumnsCompleted(*this);
}

void TDataPohled::ApplyFilter() {
    TDataSet *ds = DataSet();
    if (!ds)
        return;
    // The record is remembered so that the user stays on it after filtering. Neither a missing
    // bookmark nor a record the filter hides is an error.
    TBookmark bookmark;
    try {
        bookmark = ds->GetBookmark();
    } catch (const std::exception &e) {
        // Without a bookmark the filtered table starts at its first record.
        qCWarning(lcForms).noquote() << "the record before the filter is not known:" << MessageOf(e);
    }
    // The two flags become options in opposite senses: CaseSensitive false with FullCompare true
    // sets both options, CaseSensitive true with FullCompare false sets none.
    TFilterOptions options;
    if (!CaseSensitive)
        options |= foCaseInsensitive;
    if (FullCompare)
        options |= foNoPartialCompare;
    if (!ApplyFilterDefinition(ds, FilterText, options)) {
        // The default definition: no condition.
        FilterText.clear();
        // A definition that cannot be used is replaced by an empty one and applied again, because
        // the failed attempt has already stored its text in the table.
        ApplyFilterDefinition(ds, FilterText, options);
    } else if (Owner->CurrentState && !ToggleOn && DataSetHasFilter(ds)) {
        // Switched off when the state was saved: kept for the toggle.
        if (TFormPohledy *views = Form() ? Form()->Pohledy() : nullptr)
            views->KeepAndClearFilter(Source);
    }
    if (!bookmark.isEmpty()) {
        try {
            ds->GotoBookmark(bookmark);
        } catch (const std::exception &e) {
            qCDebug(lcForms) << "record after the view's filter not found:" << MessageOf(e);
        }
    }
}

QString TDataPohled::FilterFileName() const {
    const QString section = Form() ? Form()->GetSectionName() : QString();
    const QString file = EscapeFileNameChars(
        QStringLiteral("p%1@%2@%3.txt").arg(section, Owner->Name, Source ? Source->objectName() : QString()));
    return QDir(GetFiltryDir()).filePath(file);
}

// A file that is missing or cannot be opened is no error: the reader has reset f before, and its
// default values are taken over.
void TDataPohled::LoadFilterFile() {
    TFilterFile f;
    ReadFilterFile(FilterFileName(), f);
    FilterText = f.Definition;
    CaseSensitive = f.CaseSensitive;
    FullCompare = f.FullCompare;
    ToggleOn = f.ToggleOn;
}

// The switch is passed in instead of being read from ToggleOn, because Save stores the state of
// the live dataset and SaveFilterFiles the remembered one.
bool TDataPohled::SaveFilterFile(bool toggleOn) const {
    const QString path = FilterFileName();
    if (WriteFilterFile(path, {FilterText, CaseSensitive, FullCompare, toggleOn}))
        return true;
    MsgError(Owner->Caption(), QStringLiteral("Chyba při zápisu do souboru %1").arg(path));
    return false;
}

bool ReadFilterFile(const QString &path, TFilterFile &filter) {
    filter = TFilterFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Splitting at the line feed and dropping a carriage return accepts both kinds of line ends.
    QStringList lines = cp1250::decode(file.readAll()).split(u'\n');
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    // A line feed at the end of the file yields one empty line after it, which does not belong to
    // the definition.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    // Looks at no more than the first three lines, so a deeper definition line that happens to
    // start with such a key is not taken for a switch. Only the exact value "1" means on.
    auto value = [&lines](const QString &key, bool &found) {
        for (int i = 0; i < std::min<int>(3, int(lines.size())); ++i)
            if (lines[i].section(u'=', 0, 0) == key) {
                found = true;
                return lines[i].section(u'=', 1) == u"1";
            }
        found = false;
        return false;
    };
    bool found = false;
    // Each call overwrites found; after the three calls it tells whether there was a ToggleOn
    // line, which is what the steps below need.
    filter.CaseSensitive = value(QStringLiteral("CS"), found);
    filter.FullCompare = value(QStringLiteral("FC"), found);
    filter.ToggleOn = value(QStringLiteral("ToggleOn"), found);
    // An older file has no ToggleOn line: switched on, the definition one line earlier.
    if (!found)
        filter.ToggleOn = true;
    // In a file of five lines with ToggleOn the definition is lines four and five; without
    // ToggleOn it begins at the third. A file holding nothing but the switches leaves the
    // definition at its default.
    const int start = found ? 3 : 2;
    if (lines.size() > start)
        filter.Definition = lines.mid(start).join(QStringLiteral("\r\n"));
    return true;
}

bool WriteFilterFile(const QString &path, const TFilterFile &filter) {
    QString text = QStringLiteral("CS=%1\r\nFC=%2\r\nToggleOn=%3\r\n")
                       .arg(filter.CaseSensitive ? 1 : 0)
                       .arg(filter.FullCompare ? 1 : 0)
                       .arg(filter.ToggleOn ? 1 : 0);
    text += filter.Definition;
    // The result is not tested, because a folder that could not be made shows up as a failed open
    // just below.
    QDir().mkpath(QFileInfo(path).path());
    // QSaveFile writes beside the target and replaces it at commit, so a failed write leaves the
    // former filter file whole.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(cp1250::encodeLossy(text)) >= 0 && file.commit())
        return true;
    qCWarning(lcForms) << "filter file not written:" << path << file.errorString();
    return false;
}

void TDataPohled::DeleteFilterFile() const {
    const QString path = FilterFileName();
    // A view without a filter file is normal, so only a file that exists and cannot be removed is
    // reported.
    if (QFile::exists(path) && !QFile::remove(path))
        MsgError(Owner->Caption(), QStringLiteral("Chyba při mazání souboru %1").arg(path));
}

void TDataPohled::SetFilter(const QString &definition, bool caseSensitive, bool fullCompare) {
    // A text of nothing but blanks counts as no filter, so IsEqual does not see a difference
    // there. Any other text is kept exactly, with its outer blanks.
    FilterText = definition.trimmed().isEmpty() ? QString() : definition;
    CaseSensitive = caseSensitive;
    FullCompare = fullCompare;
}

void TDataPohled::GetFilter(QString &definition, bool &caseSensitive, bool &fullCompare) const {
    definition = FilterText;
    caseSensitive = CaseSensitive;
    fullCompare = FullCompare;
}

// Gives the direction of the leading sort column, the one with the lowest SortIndex of 0 or more.
// For indexes 1 and 0 it is the second column's direction; with nothing sorted it is 0.
int TDataPohled::SortDirection() const {
    const TSloupec *first = nullptr;
    for (const TSloupec &s : Sloupce.Items)
        if (s.SortIndex >= 0 && (!first || s.SortIndex < first->SortIndex))
            first = &s;
    return first ? first->SortDir : 0;
}

bool TDataPohled::HasShownColumn() const {
    return std::any_of(Sloupce.Items.begin(), Sloupce.Items.end(),
                       [](const TSloupec &s) { return s.Shown(); });
}

QStringList TDataPohled::ColumnFields() const {
    QStringList names;
    for (const TSloupec &s : Sloupce.Items)
        names << s.Field;
    return names;
}

// ToggleOn is left out on purpose of the comparison: switching the filter off and on does not make
// it another view.
bool TDataPohled::IsEqual(const TDataPohled &other) const {
    return FilterText == other.FilterText && CaseSensitive == other.CaseSensitive &&
           FullCompare == other.FullCompare && Sloupce.IsEqual(other.Sloupce);
}

// ---- TFormPohled ------------------------------------------------------------------------------

TFormPohled::TFormPohled(TfmAbsDb *form) : Form(form), UID(LoggedUser()) {
    if (!form)
        return;
    // Parts are numbered from 0 in the order of the form's data sources, and Load hands the stored
    // rows out by order too. Changing the order of the sources on a form would therefore give
    // stored layouts to other grids.
    int id = 0;
    for (const auto &source : form->DataSources())
        Parts.push_back(std::make_unique<TDataPohled>(this, id++, source));
}

QString TFormPohled::Caption() const {
    return Form ? Form->windowTitle() : QStringLiteral("(Form=nil)");
}

// The parameter number carries both the error number and its sentence, separated by a line break.
void TFormPohled::ShowError(const QString &number, const QString &method, const QString &message) const {
    MsgError(Caption(), QStringLiteral("%1\nTFormPohled.%2: Id=%3, Nazev=\"%4\"\n%5")
                            .arg(number, method)
                            .arg(ID)
                            .arg(Name, message));
}

// False means either that nothing is stored or that an error was already reported; callers treat
// both as "no view".
bool TFormPohled::Load() {
    if (!TFormPohledy::Available())
        return false;
    try {
        qint32 id = 0;
        if (!FindHeader(*this, id))
            return false;
        TdmG &g = Global();
        // The values of the stored row replace those the caller put in, so CanModify afterwards
        // judges by the table.
        ID = id;
        UID = g.taPohledy->FieldByName(QStringLiteral("UID"))->AsInteger();
        System = g.taPohledy->FieldByName(QStringLiteral("System"))->AsBoolean();
        // The n-th data row into the n-th part; rows beyond the parts are left.
        g.taPohlData->First();
        for (auto &part : Parts) {
            // With fewer rows than parts, the remaining parts stay as they were constructed.
            if (g.taPohlData->Eof())
                break;
            part->LoadColumns(*g.taPohlSloupce);
            g.taPohlData->Next();
        }
        return true;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("90001\nNastala chyba při načítání pohledu."), QStringLiteral("Load"),
                  ErrorText(e));
        return false;
    }
}

void TFormPohled::Apply() {
    for (auto &part : Parts) {
        try {
            part->Apply();
        } catch (const EAbort &) {
            // EAbort is the silent exception: the work ends without a message. After any failure
            // the later parts are not applied, and the earlier ones keep what they were given.
            return;
        } catch (const std::exception &e) {
            ShowError(QStringLiteral("90002\nNastala chyba při nastavování pohledu."),
                      QStringLiteral("Apply"), ErrorText(e));
            return;
        }
    }
}

void TFormPohled::CaptureCurrent() {
    // Without a name a following Save writes the user's current state for this form and not the
    // view this object may have been.
    Name.clear();
    for (auto &part : Parts)
        part->CaptureCurrent();
}

// One attempt to write the view. The parameter id is 0 at first and receives the number used;
// after a taken number it comes back raised by one for the next attempt. No message box is opened
// inside the transaction block, errors are carried out of it as texts.
TFormPohled::SaveStep TFormPohled::SaveOnce(qint32 &id) {
    TdmG &g = Global();
    QString headerError, partError;
    bool keyViolation = false;
    const qint32 previous = ID;
    {
        TGlobalTransaction tx;
        qint32 existing = 0;
        if (FindHeader(*this, existing)) {
            // A stored view is replaced, not updated: its header is deleted and written again
            // under the same number, so remembered IDs stay valid.
            id = existing;
            g.taPohledy->Delete();
        } else if (id <= 0) {
            // Fetched only when there is no number yet; on a repeated attempt the raised one is
            // used.
            id = g.NovePohledID();
        }
        g.taPohledy->Append();
        try {
            g.taPohledy->FieldByName(QStringLiteral("PohledID"))->SetAsInteger(id);
            g.taPohledy->FieldByName(QStringLiteral("UID"))->SetAsInteger(LoggedUser());
            g.taPohledy->FieldByName(QStringLiteral("Form"))->SetAsString(Form->GetSectionName());
            g.taPohledy->FieldByName(QStringLiteral("Pohled"))->SetAsString(Name);
            g.taPohledy->Post();
        } catch (const std::exception &e) {
            g.taPohledy->Cancel();
            headerError = ErrorText(e);
            // Decided while the exception is still at hand, as only its text outlives the handler.
            keyViolation = IsKeyViolation(e);
        }
        if (headerError.isEmpty()) {
            // Set ahead of the parts because SaveColumns writes Owner->ID into its rows.
            ID = id;
            for (auto &part : Parts) {
                try {
                    g.taPohlData->Append();
                    g.taPohlData->FieldByName(QStringLiteral("PohledID"))->SetAsInteger(id);
                    g.taPohlData->FieldByName(QStringLiteral("DataID"))->SetAsInteger(part->DataID);
                    g.taPohlData->FieldByName(QStringLiteral("Data"))
                        ->SetAsString(part->Source ? part->Source->objectName() : QString());
                    g.taPohlData->Post();
                    part->SaveColumns(*g.taPohlSloupce);
                } catch (const std::exception &e) {
                    // If the column rows failed, the data row has already been posted and there is
                    // nothing to cancel.
                    if (g.taPohlData->State() != dsBrowse)
                        g.taPohlData->Cancel();
                    partError = ErrorText(e);
                    break;
                }
            }
            if (partError.isEmpty()) {
                tx.Commit();
                return SaveStep::Done;
            }
            // The header is about to be rolled back, so the object must not keep a number that was
            // not stored.
            ID = previous;
        }
    } // rolled back: the stored view stays whole and no lock is held while the user answers
    if (!partError.isEmpty()) {
        ShowError(QStringLiteral("90003b\nNastala chyba při ukládání dat pohledu."), QStringLiteral("Save"),
                  partError);
        return SaveStep::Failed;
    }
    const int answer =
        MsgError(Caption(),
                 QStringLiteral("90003a\nNastala chyba při ukládání hlavičky pohledu.\nTFormPohled.Save: "
                                "Id=%1, Nazev=\"%2\"\n%3\nZkusit znovu?")
                     .arg(id)
                     .arg(Name, headerError),
                 mb::YESNO);
    // Another attempt needs both the user's consent and a taken number: if 41 was taken, the next
    // one tries 42.
    if (answer == IDYES && keyViolation) {
        ++id;
        return SaveStep::Retry;
    }
    return SaveStep::Failed;
}

qint32 TFormPohled::Save() {
    if (!TFormPohledy::Available() || !Form)
        return 0;
    // A name that no filter file can carry is refused before anything is written.
    for (auto &part : Parts) {
        const QString file = QFileInfo(part->FilterFileName()).fileName();
        // The limit of 255 is compared with the encoded name, as usual file systems count bytes:
        // in UTF-8 a letter such as "ž" takes two. The whole file name counts, including section
        // and source.
        if (QFile::encodeName(file).size() > 255) {
            MsgError(Caption(), QStringLiteral("Pohled \"%1\" nelze uložit: jeho název je pro název souboru "
                                               "s filtrem příliš dlouhý.")
                                    .arg(Name));
            return 0;
        }
    }
    const WaitCursor wait;
    qint32 id = 0;
    try {
        // Retry simply goes round again with the raised id; the loop ends with Done, Failed or an
        // exception. Failures outside the guarded writes, such as in deleting the old header or in
        // the commit, land in the handler below.
        for (;;) {
            const SaveStep step = SaveOnce(id);
            if (step == SaveStep::Failed)
                return 0;
            if (step == SaveStep::Done)
                break;
        }
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("90003\nNastala chyba při ukládání pohledu."), QStringLiteral("Save"),
                  ErrorText(e));
        return 0;
    }
    ID = id;
    // After the commit; a file that cannot be written is reported and the rest goes on.
    for (auto &part : Parts) {
        TDataSet *ds = part->DataSet();
        // What is stored is whether the dataset is filtered right now; a part without a dataset is
        // stored as switched off.
        part->SaveFilterFile(ds && ds->Filtered());
    }
    return ID;
}

// Name, ID and System are not taken over, so the copy is a view of the logged user that has yet to
// be named and saved. ToggleOn is copied separately because Assign leaves it out.
std::unique_ptr<TFormPohled> TFormPohled::Clone() const {
    auto copy = std::make_unique<TFormPohled>(Form);
    copy->Assign(*this);
    for (size_t i = 0; i < Parts.size() && i < copy->Parts.size(); ++i)
        copy->Parts[i]->ToggleOn = Parts[i]->ToggleOn;
    return copy;
}

// Parts are paired by position, and surplus ones on either side are left alone. The target keeps
// its own name, number and owner.
void TFormPohled::Assign(const TFormPohled &other) {
    for (size_t i = 0; i < Parts.size() && i < other.Parts.size(); ++i) {
        Parts[i]->Sloupce = other.Parts[i]->Sloupce;
        Parts[i]->SetFilter(other.Parts[i]->FilterText, other.Parts[i]->CaseSensitive,
                            other.Parts[i]->FullCompare);
    }
}

bool TFormPohled::IsEqual(const TFormPohled &other) const {
    if (Parts.size() != other.Parts.size())
        return false;
    for (size_t i = 0; i < Parts.size(); ++i)
        if (!Parts[i]->IsEqual(*other.Parts[i]))
            return false;
    return true;
}

void TFormPohled::Delete() {
    if (!TFormPohledy::Available())
        return;
    try {
        TGlobalTransaction tx;
        qint32 id = 0;
        if (FindHeader(*this, id))
            Global().taPohledy->Delete();
        // Committed also when no header was found; deleting a view that was never stored is no
        // error.
        tx.Commit();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("90003\nNastala chyba při ukládání pohledu."), QStringLiteral("Delete"),
                  ErrorText(e));
        return;
    }
    // Reached only after the commit, so a view that could not be deleted keeps its filter.
    for (auto &part : Parts)
        part->DeleteFilterFile();
}

void TFormPohled::SaveFilterFiles() const {
    for (const auto &part : Parts)
        part->SaveFilterFile(part->ToggleOn);
}

void TFormPohled::ApplyColumnLayout() {
    for (auto &part : Parts)
        part->ApplyColumnLayout();
}

// Views of another user and system views may be applied but not changed; AddPohled relies on this
// to decide whether to save.
bool TFormPohled::CanModify() const {
    return UID == LoggedUser() && !System;
}

void TFormPohled::RememberAsCurrent(bool remember) {
    if (!HasSystemApp() || !Form)
        return;
    TBoUser &user = SystemApp().BoUser();
    const QString section = Form->GetSectionName();
    if (remember) {
        user.SetValue(section, Name);
    } else {
        const QString prefix = section + u'=';
        // The user's values are lines of the form "section=name". The "=" is part of the prefix,
        // so "Okno" does not also remove the line of "Okno2".
        user.Values().removeIf(
            [&prefix](const QString &line) { return line.startsWith(prefix, Qt::CaseInsensitive); });
    }
    try {
        user.Save();
    } catch (const std::exception &e) {
        // Only logged: the view works without it, it merely is not proposed at the next opening.
        qCWarning(lcForms) << "current view of" << section << "not remembered:" << MessageOf(e);
    }
}

// ---- TFormPohledy -----------------------------------------------------------------------------

TFormPohledy::TFormPohledy(TfmAbsDb *form) : m_form(form) {}

TFormPohledy::~TFormPohledy() = default;

// Global() dereferences the data module without a test, so this has to be asked before any step
// that reaches the tables.
bool TFormPohledy::Available() {
    return GlobalDataModule() != nullptr && LoggedUser() != 0;
}

QStringList TFormPohledy::Names() const {
    QStringList names;
    for (const auto &item : m_items)
        names << item.first;
    return names;
}

// The pointer leads into m_items and must not be kept across a change or a sorting of the list.
const TFormPohledInfo *TFormPohledy::Info(const QString &name) const {
    for (const auto &item : m_items)
        if (item.first == name)
            return &item.second;
    return nullptr;
}

void TFormPohledy::Sort() {
    std::stable_sort(m_items.begin(), m_items.end(), [](const auto &a, const auto &b) {
        if (a.second.System != b.second.System)
            return a.second.System;
        // Byte order of the names: capitals before small letters.
        return a.first.toUtf8() < b.first.toUtf8();
    });
}

// Reads the list of names alone; the remembered view is loaded later, when it is first asked for.
// After an error the entries read so far are kept and sorted.
void TFormPohledy::Load() {
    m_remembered.clear();
    m_items.clear();
    if (!Available())
        return;
    try {
        TdmG &g = Global();
        EnsureOpen(g.taPohledy);
        const QString section = m_form->GetSectionName();
        const QString remembered = SystemApp().BoUser().GetValue(section);
        // Offers the user's own views and those of user 1, which IsCommonPohled reports as common.
        const HeaderFilter filter(
            g.taPohledy,
            QStringLiteral("(Form=%1)and((UID=%2)or(UID=1))").arg(StrToCond(section)).arg(LoggedUser()));
        for (g.taPohledy->First(); !g.taPohledy->Eof(); g.taPohledy->Next()) {
            const QString name = g.taPohledy->FieldByName(QStringLiteral("Pohled"))->AsString();
            // Rows without a name are saved current states and do not belong in the list.
            if (name.isEmpty())
                continue;
            TFormPohledInfo info;
            info.ID = g.taPohledy->FieldByName(QStringLiteral("PohledID"))->AsInteger();
            info.System = g.taPohledy->FieldByName(QStringLiteral("System"))->AsBoolean();
            info.UID = g.taPohledy->FieldByName(QStringLiteral("UID"))->AsInteger();
            m_items.emplace_back(name, info);
            // The remembered name is accepted only if such a view is still in the list, so a view
            // deleted meanwhile is forgotten.
            if (!remembered.isEmpty() && remembered == name)
                m_remembered = name;
        }
    } catch (const std::exception &e) {
        MsgError(m_form->windowTitle(),
                 QStringLiteral("90001\nNastala chyba při načítání pohledu.\nTFormPohledy.Load: %1")
                     .arg(ErrorText(e)));
    }
    Sort();
}

// The saved current state comes first, then the remembered named view, and last the form as it
// stands. Even that last case is applied, so the dictionary takes effect on a form nobody has
// saved yet.
void TFormPohledy::LoadAndApplyAktualniPohled() {
    if (!Available())
        return;
    try {
        auto view = std::make_unique<TFormPohled>(m_form);
        // Lets ApplyFilter restore a filter that was switched off when the state was saved;
        // without the mark it would come back switched on.
        view->CurrentState = true;
        TFormPohled *used = view.get();
        if (!view->Load()) {
            if (!m_remembered.isEmpty()) {
                EnsureAktualniPohled();
                // The pointer does not own the view, which stays with m_current. It is null if the
                // remembered view could not be loaded, and then nothing is applied.
                used = m_current.get();
            } else {
                view->CaptureCurrent();
            }
        }
        if (used)
            used->Apply();
    } catch (const std::exception &e) {
        MsgError(m_form->windowTitle(),
                 QStringLiteral(
                     "90004\nNastala chyba při zavádění pohledu.\nTFormPohled.LoadAndApplyAktualniPohled: %1")
                     .arg(ErrorText(e)));
    }
}

void TFormPohledy::SaveCurrentState() {
    if (!Available())
        return;
    TFormPohled view(m_form);
    // Capturing clears the name, so the save replaces the user's one nameless row for this form.
    view.CaptureCurrent();
    view.Save();
}

std::unique_ptr<TFormPohled> TFormPohledy::GetPohled(const QString &name) const {
    const TFormPohledInfo *info = Info(name);
    if (!info)
        return nullptr;
    auto view = std::make_unique<TFormPohled>(m_form);
    view->Name = name;
    // Needed before Load, because a named view is searched by its ID and not by its name.
    view->ID = info->ID;
    view->System = info->System;
    view->UID = info->UID;
    if (!view->Load())
        return nullptr;
    return view;
}

TFormPohled *TFormPohledy::AktualniPohled() {
    EnsureAktualniPohled();
    return m_current.get();
}

void TFormPohledy::SetAktualniPohled(std::unique_ptr<TFormPohled> view) {
    // Uses up the remembered name first. Otherwise setting null would be undone by the next
    // question for the current view, which would load the remembered one again.
    EnsureAktualniPohled();
    if (view && view.get() == m_current.get())
        return;
    // The old view's entry is removed before the new one is written, so null or a nameless view
    // leaves nothing remembered.
    if (m_current && !m_current->Name.isEmpty())
        m_current->RememberAsCurrent(false);
    m_current = std::move(view);
    if (m_current && !m_current->Name.isEmpty())
        m_current->RememberAsCurrent(true);
}

QString TFormPohledy::AktualniPohledName() {
    EnsureAktualniPohled();
    return m_current ? m_current->Name : QString();
}

void TFormPohledy::EnsureAktualniPohled() {
    if (m_current || m_remembered.isEmpty())
        return;
    const QString name = m_remembered;
    // Cleared before loading, so a view that fails to load is tried once and does not report its
    // error at each question.
    m_remembered.clear();
    m_current = GetPohled(name);
}

bool TFormPohledy::IsEditablePohled(const QString &name) const {
    const TFormPohledInfo *info = Info(name);
    return info && info->UID == LoggedUser() && !info->System;
}

bool TFormPohledy::IsCommonPohled(const QString &name) const {
    const TFormPohledInfo *info = Info(name);
    return info && info->UID == 1;
}

void TFormPohledy::AddPohled(TFormPohled &view) {
    TFormPohledInfo info;
    info.System = !view.CanModify();
    info.UID = view.UID;
    // A view the user may not change is only listed, nothing is written for it.
    if (view.CanModify())
        info.ID = view.Save();
    m_items.emplace_back(view.Name, info);
    Sort();
}

void TFormPohledy::DeletePohled(TFormPohled &view) {
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                 [&view](const auto &item) { return item.first == view.Name; }),
                  m_items.end());
    view.Delete();
}

bool TFormPohledy::ApplyPohled(const QString &name) {
    std::unique_ptr<TFormPohled> view = GetPohled(name);
    if (!view)
        return false;
    view->Apply();
    // Made current after it was applied, because the ownership passes on here and view is empty
    // afterwards.
    SetAktualniPohled(std::move(view));
    return true;
}

TFilterInfo *TFormPohledy::GetFilterInfo(TDataSource *source) const {
    for (const auto &entry : m_filters)
        if (entry.first == source)
            return entry.second.get();
    return nullptr;
}

void TFormPohledy::SetFilterInfo(TDataSource *source, std::unique_ptr<TFilterInfo> info) {
    // Keeps at most one entry for a source: a newer filter replaces the older one.
    for (auto &entry : m_filters)
        if (entry.first == source) {
            entry.second = std::move(info);
            return;
        }
    m_filters.emplace_back(source, std::move(info));
}

void TFormPohledy::KeepAndClearFilter(TDataSource *source) {
    TDataSet *ds = source ? source->DataSet() : nullptr;
    if (!ds)
        return;
    // Everything, including the Filtered flag, is copied before the dataset is changed. Filtering
    // is then switched off first, so clearing the handler and the text acts on an unfiltered
    // dataset.
    SetFilterInfo(source, std::make_unique<TFilterInfo>(ds, ds->OnFilterRecord(), ds->Filter(),
                                                        ds->FilterOptions(), ds->Filtered()));
    ds->SetFiltered(false);
    ds->SetOnFilterRecord(nullptr);
    ds->SetFilter(QString());
}

bool TFormPohledy::ToggleFilter() {
    // The source the user is working in goes before the form's main one.
    TDataSource *source = m_form->ActiveDataSource() ? m_form->ActiveDataSource() : m_form->MainDataSource();
    TDataSet *ds = source ? source->DataSet() : nullptr;
    if (!ds)
        return false;
    if (ds->Filtered()) {
        KeepAndClearFilter(source);
        return true;
    }
    TFilterInfo *info = GetFilterInfo(source);
    // A filter that was not active when it was kept is not worth restoring; false tells the caller
    // that nothing was switched.
    if (!info || !info->Filtered)
        return false;
    // Options, handler and text are complete before filtering is switched on. The kept entry stays
    // in place and is overwritten the next time the filter is switched off.
    ds->SetFilterOptions(info->FilterOptions);
    ds->SetOnFilterRecord(info->OnFilterRecord);
    ds->SetFilter(info->Filter);
    ds->SetFiltered(true);
    return true;
}

bool TFormPohledy::HasKeptFilter(TDataSource *source) const {
    const TFilterInfo *info = GetFilterInfo(source);
    // As the entry outlives its restoring, the dataset must also be unfiltered now for a filter to
    // count as kept.
    return info && info->Filtered && source && source->DataSet() && !source->DataSet()->Filtered();
}

// ---- the filter definition on a dataset -------------------------------------------------------

bool ApplyFilterDefinition(TDataSet *table, const QString &definition, TFilterOptions options) {
    if (!table)
        return false;
    // Stored before it is examined, so the table holds even a definition that fails; ApplyFilter
    // clears it again with an empty one.
    if (auto *ftable = qobject_cast<TFTable *>(table))
        ftable->SetAdvFilterDfmText(definition);
    TFFilter filter;
    if (!TFFilter::FromDefinition(definition, filter))
        return false;
    QString expression;
    try {
        expression = filter.FilterExpression(*table);
    } catch (const EFilterDefinition &e) {
        // Only errors of the definition itself become false, for instance when it does not suit
        // this table; other exceptions go on to the caller.
        qCInfo(lcForms) << "filter definition of" << table->objectName() << "not applied:" << e.Message();
        return false;
    }
    return ApplyFilterText(table, expression, options);
}

QString FilterInWords(TDataSet *dataSet) {
    if (!dataSet)
        return QString();
    if (auto *table = qobject_cast<TFTable *>(dataSet); table && !table->AdvFilterDfmText().isEmpty()) {
        // If the definition yields no words, the dataset's raw filter expression is given instead.
        const QString words = GetFilterReadable(*table, table->AdvFilterDfmText());
        if (!words.isEmpty())
            return words;
    }
    return dataSet->Filter();
}

namespace {

// A form without database support gives null, which the methods below turn into an empty or
// negative answer.
TFormPohledy *viewsOf(TfmAbs &form) {
    auto *data = qobject_cast<TfmAbsDb *>(&form);
    return data ? data->Pohledy() : nullptr;
}

} // namespace

QStringList TPohledyViews::ViewNames(TfmAbs &form) {
    TFormPohledy *v = viewsOf(form);
    return v ? v->Names() : QStringList();
}

QString TPohledyViews::CurrentViewName(TfmAbs &form) {
    TFormPohledy *v = viewsOf(form);
    return v ? v->AktualniPohledName() : QString();
}

bool TPohledyViews::ApplyView(TfmAbs &form, const QString &name) {
    TFormPohledy *v = viewsOf(form);
    return v && v->ApplyPohled(name);
}

void TPohledyViews::ToggleViewFilter(TfmAbs &form) {
    if (TFormPohledy *v = viewsOf(form))
        v->ToggleFilter();
}

QString TPohledyViews::FilterInWords(TDataSet *dataSet) {
    // The leading "::" picks the free function; without it the method would call itself without
    // end.
    return ::FilterInWords(dataSet);
}

bool TPohledyViews::HasKeptFilter(TfmAbs &form, TDataSource *source) {
    TFormPohledy *v = viewsOf(form);
    return v && v->HasKeptFilter(source);
}

void TPohledyViews::ReapplyCurrentLayout(TfmAbs &form) {
    auto *data = qobject_cast<TfmAbsDb *>(&form);
    if (!data || !TFormPohledy::Available())
        return;
    TFormPohled view(data);
    // Capturing passes through the dictionary, so laying the columns out from it removes those no
    // longer available while order and widths stay. Sorting and filter are not applied, and
    // nothing is saved.
    view.CaptureCurrent();
    view.ApplyColumnLayout();
}
