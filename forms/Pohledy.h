#pragma once
// The views of a data window. A view is a stored arrangement of one TfmAbsDb: for each data
// source that the window registered, which grid columns are shown, in which order and how wide,
// which fields carry the tabulator and duplication marks, how the records are sorted and which
// filter is in force. Besides the named views, every user has one unnamed view per window, the
// current state, saved when the window's settings are saved and applied when it opens again.
//
// Storage, in the shared global folder (the global data module's tables):
//   GZWP.DB      headers: PohledID, UID (owner; 1 = common to all users), Form (section name),
//                Pohled (name; empty for the current state), System (never changed here);
//   GZWPDATA.DB  one row per data source: PohledID, DataID (position in the window's list),
//                Data (component name, for information: rows match sources by position);
//   GZWPSLPC.DB  one row per field: ColumnIndex, Field, Width, Visible (Available and
//                Visible), Tabelator, Duplicate, SortIndex, SortDir.
// Deleting a header deletes its rows (handlers of the global data module). A view is saved in
// one transaction of the shared global folder: a failure half way leaves the stored view as it
// was. Its filter files are written after the commit, each new file renamed over the old.
//
// Filter file of a part: "Filtry" beside the global tables, file name "p<section>@<view>@<data
// source>.txt" passed through EscapeFileNameChars. Lines "CS=1|0", "FC=1|0", "ToggleOn=1|0",
// then the filter definition (lib/FFilter.h). A file without a ToggleOn line is an older one:
// ToggleOn reads as true and the definition starts at the third line. A missing file reads as an
// empty definition with every flag false.
//
// Views are available while the global data module is installed; without it the window keeps
// its designed layout and nothing is stored. Every error is caught here, shown with its number
// (90001 load, 90002 apply, 90003/90003a/90003b save, 90004 opening) and the window stays usable.

#include "forms/FormsProviders.h"
#include "platform/db/DbTypes.h"
#include "system/GenUtils.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

class TDataSet;
class TDataSource;
class TFDBGrid;
class TFFieldsInfo;
class TFormPohled;
class TTable;
class TfmAbsDb;

// ColumnIndex of a field that had no grid column when captured.
constexpr int kNoColumnIndex = 2147483647;

struct TSloupec {
    QString Field;
    bool Visible = false;
    bool Available = false;
    bool ReadOnly = false;
    int Width = 64;
    int ColumnIndex = kNoColumnIndex;
    bool Duplicate = false;
    bool Tabelator = false;
    int SortDir = 0;
    int SortIndex = -1;
    bool Shown() const { return Available && Visible; }
};

class TDataPohled;

class TSloupce {
public:
    std::vector<TSloupec> Items;

    TSloupec *FindColumn(const QString &fieldName);
    const TSloupec *FindColumn(const QString &fieldName) const;
    // The grid column showing the field (exact name), -1 when none.
    static int FindGridColumn(const TFDBGrid *grid, const QString &fieldName);
    // Shown columns by ColumnIndex, then the hidden ones by display label (locale order).
    void SortForDisplay(const TDataSet *dataSet);
    // Every column of this list has an equal column in the other (see TFormPohled::IsEqual).
    bool IsEqual(const TSloupce &other) const;
};

class TDataPohled {
public:
    TDataPohled(TFormPohled *owner, int dataId, TDataSource *source);

    int DataID;
    QPointer<TDataSource> Source;
    TFormPohled *Owner;
    QString FilterText;
    bool ToggleOn = false;
    bool CaseSensitive = false;
    bool FullCompare = false;
    TSloupce Sloupce;

    TDataSet *DataSet() const;
    // Sort, marks and column layout, then the filter; a dataset not in browse state is skipped.
    void Apply();
    void CaptureCurrent();
    // The columns of the current GZWPSLPC rows, then the filter file.
    void LoadColumns(TTable &columns);
    void SaveColumns(TTable &columns) const;
    void ApplySort();
    void ApplyMarks();
    void ApplyColumnLayout();
    void ApplyMetadata();
    void ApplyFilter();
    void LoadFilterFile();
    // Writes the file (new file renamed over the old); false after the error box.
    bool SaveFilterFile(bool toggleOn) const;
    void DeleteFilterFile() const;
    QString FilterFileName() const;
    // An empty definition stands for the default one (no condition).
    void SetFilter(const QString &definition, bool caseSensitive, bool fullCompare);
    void GetFilter(QString &definition, bool &caseSensitive, bool &fullCompare) const;
    int SortDirection() const;
    bool HasShownColumn() const;
    // The field names of the columns in column order.
    QStringList ColumnFields() const;
    bool IsEqual(const TDataPohled &other) const;

private:
    TfmAbsDb *Form() const;
    TFDBGrid *Grid() const;
    TFFieldsInfo *FieldsInfo() const;
};

class TFormPohled {
public:
    explicit TFormPohled(TfmAbsDb *form);

    TfmAbsDb *Form;
    QString Name;
    bool System = false;
    qint32 UID = 0;
    qint32 ID = 0;
    bool CurrentState = false;
    std::vector<std::unique_ptr<TDataPohled>> Parts;

    // Finds the stored view (by ID, the current state by user and window) and reads its parts;
    // false when it is not stored (or after the 90001 box).
    bool Load();
    void Apply();
    // The stored ID, 0 on failure or refusal (after the box).
    qint32 Save();
    void CaptureCurrent();
    std::unique_ptr<TFormPohled> Clone() const;
    void Assign(const TFormPohled &other);
    bool IsEqual(const TFormPohled &other) const;
    void Delete();
    void SaveFilterFiles() const;
    void ApplyColumnLayout();
    bool CanModify() const;
    void RememberAsCurrent(bool remember);
    // The caption of the error boxes.
    QString Caption() const;

private:
    enum class SaveStep { Done, Retry, Failed };
    SaveStep SaveOnce(qint32 &id);
    void ShowError(const QString &number, const QString &method, const QString &message) const;
};

struct TFormPohledInfo {
    qint32 ID = 0;
    bool System = false;
    qint32 UID = 0;
};

class TFormPohledy {
public:
    explicit TFormPohledy(TfmAbsDb *form);
    ~TFormPohledy();

    // The views in list order: system ones first, then by name in byte order.
    QStringList Names() const;
    const TFormPohledInfo *Info(const QString &name) const;
    void Load();
    void LoadAndApplyAktualniPohled();
    void SaveCurrentState();
    std::unique_ptr<TFormPohled> GetPohled(const QString &name) const;
    TFormPohled *AktualniPohled();
    void SetAktualniPohled(std::unique_ptr<TFormPohled> view);
    QString AktualniPohledName();
    void EnsureAktualniPohled();
    bool IsEditablePohled(const QString &name) const;
    bool IsCommonPohled(const QString &name) const;
    void AddPohled(TFormPohled &view);
    void DeletePohled(TFormPohled &view);
    // Applies a listed view and makes it the current one; false when it cannot be loaded.
    bool ApplyPohled(const QString &name);

    TFilterInfo *GetFilterInfo(TDataSource *source) const;
    void SetFilterInfo(TDataSource *source, std::unique_ptr<TFilterInfo> info);
    // Switches the filter of the window's active data source off, or the remembered one on.
    bool ToggleFilter();
    // Whether a filter switched off is kept for the source.
    bool HasKeptFilter(TDataSource *source) const;
    // Remembers the dataset's filter for the source and switches it off.
    void KeepAndClearFilter(TDataSource *source);

    // Whether views can be read and stored (the global data module is there).
    static bool Available();

private:
    void Sort();

    TfmAbsDb *m_form;
    std::vector<std::pair<QString, TFormPohledInfo>> m_items;
    std::unique_ptr<TFormPohled> m_current;
    QString m_remembered;
    std::vector<std::pair<QPointer<TDataSource>, std::unique_ptr<TFilterInfo>>> m_filters;
};

// A filter file: the options and the definition (the layout in the header comment). Reading a
// missing file gives false and an empty definition with every flag false; writing puts a new
// file over the old one and gives false when that fails (no message).
struct TFilterFile {
    QString Definition;
    bool CaseSensitive = false;
    bool FullCompare = false;
    bool ToggleOn = false;
};
bool ReadFilterFile(const QString &path, TFilterFile &filter);
bool WriteFilterFile(const QString &path, const TFilterFile &filter);

// Stores the definition on the table (TFTable::AdvFilterDfmText) and sets its filter expression
// with the options through ApplyFilterText; false when the definition does not fit the dataset
// or the engine refuses the expression (ApplyFilterText shows that error).
bool ApplyFilterDefinition(TDataSet *table, const QString &definition, TFilterOptions options);
// The condition of a filtered dataset in words: the readable text of its definition, else its
// filter expression.
QString FilterInWords(TDataSet *dataSet);

// The views provider of the form family over this engine (registered with the forms' providers).
class TPohledyViews : public TViewsProvider {
public:
    QStringList ViewNames(TfmAbs &form) override;
    QString CurrentViewName(TfmAbs &form) override;
    bool ApplyView(TfmAbs &form, const QString &name) override;
    void ToggleViewFilter(TfmAbs &form) override;
    QString FilterInWords(TDataSet *dataSet) override;
    bool HasKeptFilter(TfmAbs &form, TDataSource *source) override;
    void ReapplyCurrentLayout(TfmAbs &form) override;
    // The view editor on the window's present state, the views manager and the search dialog
    // of the active field (forms/ViewsDialogs.cpp).
    void ShowViewEditor(TfmAbs &form, TDataSource *source, TField *field, int page) override;
    void ShowViewsManager(TfmAbs &form) override;
    void SearchActiveField(TfmAbs &form) override;
};
