#pragma once
// A report definition (TReportRec): a small ini file in the folder of its report group whose
// name carries its parts:
//
//     prefix, code, "@", [digits and letters, "@"], display name, ".txt"
//
// The prefix orders the definitions of a group; the code's first character chooses the icon and
// its second tells the origin (S supplied, K a user's copy, R supplied with an edited template,
// X a copy with an edited template, U another deletable one); the digits are the default-report
// flags, the letters the organisation types the definition is listed for ("G": always, also
// without an open unit; none: for every type).
//
// The file is read through the shared ini images; only the default flags change its name, and a
// rename never replaces an existing file.

#include "platform/core/TDateTime.h"
#include "system/GenUtils.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <vector>

class QObject;
class TDataSet;
class TFTable;
class TQuery;
class TReportGroup;
class TReportRec;
class TReportTemplate;

// The default-report flags: a set of eight elements in one byte. Element 0 is "no accounting
// unit open", 1 a household (H), 2 a single-entry unit (J), 3 every other type (P and the other
// double-entry types), 4 type C; 5 to 7 are not used.
using TDefaultFlags = quint8;
constexpr TDefaultFlags DefaultFlag(int element) {
    return TDefaultFlags(1u << element);
}
// "0" when element 0 is set (the others are not written); empty for the empty set; else the set
// shifted right by one bit as a decimal number.
QString DefaultFlagsToText(TDefaultFlags flags);
// The reverse: a text that is not a number gives the empty set, "0" the set of element 0 alone.
TDefaultFlags TextToDefaultFlags(const QString &text);
// Whether an accounting unit is open; its organisation type letter in typ (empty when none).
bool OpenUnitType(QString &typ);
// The report types that print VAT records (the checks of VAT records with equal amounts).
bool IsVatReportType(int type);
// The element of the running program's kind: 0 without an open unit, 1 for "H", 2 for "J", 4
// for "C", 3 for any other type.
int CurrentDefaultElement();

// The print settings of a definition.
struct TReportPrintSettings {
    QString Printer;
    int Kopii = 1;
    int RozsahTisku = 4;
    TFTable *Table = nullptr; // named by ZdrojOznacenychZaznamu; null when none is found
};

// Left, top, right and bottom margins in millimetres.
using TReportMargins = std::array<int, 4>;

// What a data-preparation routine may ask of the run of its definition: called after the
// template is loaded (the run has filled its selection and margins) and before a closed dataset
// of the template is opened.
using TAfterLoadedHook = void (*)(TReportRec &report, TReportTemplate &form);
using TBeforeOpenHook = void (*)(TReportRec &report, TDataSet &dataSet);

// A smaller format placed on the page: its height and width in millimetres and its position
// (1 right at the top, 2 right in the middle, 3 left at the bottom, other: none).
struct TSmallFormat {
    bool On = false;
    int Height = 0;
    int Width = 0;
    int Position = 0;
};

class TReportRec {
public:
    // A definition without a file (the stand-alone one of the grid printouts) or of a group.
    explicit TReportRec(TReportGroup *group = nullptr) : m_group(group) {}

    // Takes the parts from a file name (no folder); false when the name has no "@" or fewer than
    // two characters before it (the parts then stay as they were).
    bool ParseFileName(const QString &fileName);
    // The file name of the parts: digits always before letters.
    QString BuildFileName() const;

    const QString &Prefix() const { return m_prefix; }
    const QString &Code() const { return m_code; }
    TDefaultFlags DefaultFlags() const { return m_flags; }
    const QString &Letters() const { return m_letters; }
    // The display name: the name part of the file name.
    const QString &GetNazev() const { return m_nazev; }
    TReportGroup *Group() const { return m_group; }

    // A copy the user may delete (origin K, U or X).
    bool IsUserCopy() const;
    // The template was changed and may be restored from its backup (origin R or X).
    bool IsTemplateEdited() const;
    // The tree icon of the report manager's image list.
    int IconIndex() const;
    // The default for the running program's kind (without an open unit the flags must be
    // exactly element 0).
    bool IsDefault() const;
    // Listed for the open unit: letters with "G", or an open unit whose type is among the
    // letters (or the letters are empty); a report of VAT records only for a unit that pays VAT.
    bool IsListed() const;

    // The definition's folder (its group's) and file, as spelled on disk where they exist;
    // empty without a group.
    QString Folder() const;
    QString FileName() const;
    // Empty when [Nastaveni] Predloha is empty; else the folder, PredlohaDir ("Predlohy") and
    // Predloha.
    QString TemplatePath() const;
    // [Nastaveni] Typ; -1 when missing or not a number.
    int ReportType() const;
    TReportPrintSettings ReadPrintSettings() const;

    // Sets or clears the element of the running program's kind and moves the file to the new
    // name. A name that cannot be taken (another file has it, the folder cannot be written, the
    // file is gone) keeps the old parts and shows "Chyba při aktualizaci definičního souboru
    // \n<old path>"; false then.
    bool SetDefault(bool on);

    // ---- the run of the definition (ReportRun.cpp) ----------------------------------------------
    //
    // idle -> BeginRun -> running -> Prepare -> the template previewed, printed or designed ->
    // EndRun -> idle. While running, the run holds its auxiliary queries, the datasets it read
    // (their controls disabled, their filters saved) and its automatic template; EndRun puts the
    // filters back, enables the controls and frees the rest, also after an error.

    bool Running() const { return m_running; }
    // Ends a previous run, then starts one with empty lists.
    void BeginRun();
    void EndRun();
    // Puts the filters of the run's datasets back and enables their controls (a preview window
    // that outlives the run calls this part alone).
    void ReleaseDataSets();
    void SaveFilters();
    void RestoreFilters();

    // Reads the definition, works out the range and period conditions, opens the data sources,
    // calls the routine of the report type and chooses the template (its own, else an automatic
    // one). mode: 0 preview, 1 print, 2 design; rangeKind: 0 all, 1 current, 2 marked, 3 by the
    // filter. False when nothing is to be output (the reason has been shown). templatePresent
    // tells whether templatePath is the definition's own template.
    bool Prepare(int mode, int rangeKind, TDateTime od, TDateTime doDate, bool useOd, bool useDo,
                 int smallFormatPosition, const TReportMargins &margins, QString &templatePath,
                 bool &templatePresent);
    // The [Obdobi] conditions on MarkedSource: as a dataset filter, in SQL, and the caption.
    void PeriodConditions(TDateTime d1, TDateTime d2, bool useFrom, bool useTo, QString &filter, QString &sql,
                          QString &caption) const;
    // The first of the placeholders "%%Rozsah" ("and " and the range) and "%%WhereRozsah" ("WHERE "
    // and the range) that the text holds, every occurrence; an empty range removes them.
    static QString SubstituteRange(const QString &sql, const QString &range);
    // The designer dialog's events while the run's template is loaded and generated.
    void AfterReportLoaded(TReportTemplate &report);
    void BeforeOpenDataset(TDataSet &dataSet);
    // The query's fields take the display formats and widths of the same-named fields of the
    // run's datasets.
    void PrevezmiFormaty(TDataSet &query);
    // An automatic template of the dataset from [Vzhled] in the run's work folder (deleted by
    // EndRun); empty without a dataset.
    QString BuildAutoTemplate(TDataSet *dataSet, const TReportMargins &margins);
    // The stored rows of the data-module table in the order of the groups of [Vzhled], then of
    // the table's current index, with the range's filter: a query of the run, so that every group
    // of an automatic layout prints once. Null (the table prints as it is) when the definition
    // groups nothing, the dataset is no table, or the layout or filter needs a field that only
    // the table has.
    TQuery *GroupedRows(TDataSet *dataSet, const QString &filter, TFilterOptions options);
    // The labels of [Nazev2Navesti] become the display labels of the dataset's fields.
    void ApplyNazev2Navesti(TDataSet &dataSet);
    // The selection text and margins of a run without a definition file (grid printouts).
    void SetSelection(const QString &text, const TReportMargins &margins);

    // After a design run changed the template: origin S becomes R and K becomes X, and the file
    // takes its new name; false (with the old code and the message of SetDefault) when it
    // cannot.
    bool MarkTemplateEdited();
    // After the template was restored from its backup: R becomes S and X becomes K again.
    bool MarkTemplateRestored();

    // The run's state.
    std::vector<QPointer<TQuery>> AuxQueries;
    struct TRunDataSet {
        QString Name;
        QPointer<TDataSet> DataSet; // null for a table of a form: found again by name
    };
    std::vector<TRunDataSet> DataSets;
    std::vector<TFilterInfo> SavedFilters;
    QString Selection;
    bool MarginsFromTemplate = false;
    TReportMargins Margins{10, 10, 10, 10};
    TSmallFormat SmallFormat;
    TAfterLoadedHook AfterLoadedHook = nullptr;
    TBeforeOpenHook BeforeOpenHook = nullptr;
    QString SourceName;
    QPointer<TFTable> MarkedSource;
    // The form of a table of the run that belongs to a form.
    QPointer<QObject> RunForm;
    // The run's automatic template, deleted when the run ends.
    QString AutoTemplate;

private:
    // Moves the file from the old path to the name the parts give now; the message of
    // SetDefault and false when that name cannot be taken.
    bool MoveToBuiltName(const QString &oldPath);
    // The origin letter (the code's second character) from -> to for both pairs, with the move;
    // true when the code holds neither letter.
    bool ChangeOrigin(QChar from1, QChar to1, QChar from2, QChar to2);

    TReportGroup *m_group;
    QString m_prefix;
    QString m_code;
    TDefaultFlags m_flags = 0;
    QString m_letters;
    QString m_nazev;
    bool m_running = false;
};
