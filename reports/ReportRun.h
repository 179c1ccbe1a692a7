#pragma once
// The run of a report definition (TReportRun), one object per run:
//
//     idle -> BeginRun -> running -> Prepare -> Output (preview, print or design) -> EndRun -> idle
//
// While running, the run holds its auxiliary queries, the datasets it read (their controls
// disabled, their filters saved, a closed data-module table opened) and its automatic template;
// EndRun (also the destructor of a run still going) puts the filters back, enables the controls,
// closes what it opened, brings the table of the range back to the user's record and frees the
// rest, also after an error. One definition has one run at a time (Of).
//
// The run is the resolver of its template's datasets: the datasets it read and prepared, then
// the components of the data modules, then a table of an open window (through the report
// windows' provider), names compared without letter case. Its output goes to the windows through
// the provider of the report windows that the caller hands it (system/ReportWindows.h).
//
// What the runs share: the owner of their auxiliary queries and the two data sources through
// which a run shows the dataset it prepared (dsAux) and a master-detail report's detail query
// (dsAuxDetail). The queries belong to the main window (or, without one, to an object of the
// application's), so that a second run of the same source finds the first one's query by its
// name.

#include "platform/core/TDateTime.h"
#include "reports/ReportRec.h"
#include "system/GenUtils.h"
#include "system/ReportWindows.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

class TDataSet;
class TDataSource;
class TFTable;
class TQuery;
class TReportRun;
class TReportTemplate;

// What a data-preparation routine may ask of its run: called after the template is loaded (the
// run has filled its selection and margins) and before a closed dataset of the template is
// opened.
using TAfterLoadedHook = void (*)(TReportRun &run, TReportTemplate &form);
using TBeforeOpenHook = void (*)(TReportRun &run, TDataSet &dataSet);

class TReportRun : public QObject, public TPreparedReport {
    Q_OBJECT
public:
    explicit TReportRun(TReportRec &definition);
    ~TReportRun() override;
    TReportRun(const TReportRun &) = delete;
    TReportRun &operator=(const TReportRun &) = delete;

    TReportRec &Definition() const { return m_definition; }
    // The run of the definition that is going on; null when none is.
    static TReportRun *Of(const TReportRec &definition);

    bool Running() const { return m_running; }
    // Ends a previous run, then starts one with empty lists.
    void BeginRun();
    void EndRun();
    // Puts the filters of the run's datasets back and enables their controls (a preview window
    // that outlives the generation calls this part alone).
    void ReleaseDataSets() override;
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
    // Hands the prepared template to the windows: mode 0 previews it, 1 prints it (one job of the
    // copies when the printer's driver makes copies, else that many jobs of one copy, none for no
    // copies), 2 opens it in the designer; a design of the definition's own template keeps a
    // backup of it and marks the definition's template as edited once it changed.
    void Output(TReportWindowsProvider &windows, int mode, const TReportOutput &output, bool driverCopies,
                bool ownTemplate);
    // The [Obdobi] conditions on MarkedSource: as a dataset filter, in SQL, and the caption.
    void PeriodConditions(TDateTime d1, TDateTime d2, bool useFrom, bool useTo, QString &filter, QString &sql,
                          QString &caption) const;
    // The template's events while it is loaded and generated.
    void AfterReportLoaded(TReportTemplate &report) override;
    void BeforeOpenDataset(TDataSet &dataSet) override;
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
    // The selection text and margins of a run without a definition file (grid printouts).
    void SetSelection(const QString &text, const TReportMargins &margins);
    // The dataset the template prints from, found by its name, and the names a designer offers
    // (a grid printout sets its grid's dataset).
    void SetMainDataSet(TDataSet *dataSet, const QStringList &names);

    // The resolver of the template's datasets.
    TDataSet *FindDataSet(const QString &name) override;
    QStringList DataSetNames() const override { return m_names; }

    // The run's state.
    std::vector<QPointer<TQuery>> AuxQueries;
    struct TRunDataSet {
        QString Name;
        QPointer<TDataSet> DataSet; // null for a table of a window: found again by name
    };
    std::vector<TRunDataSet> DataSets;
    // The data-module tables the run found closed and opened (a register whose window is not
    // open), closed again when it lets its datasets go.
    std::vector<QPointer<TDataSet>> OpenedDataSets;
    std::vector<TFilterInfo> SavedFilters;
    QString Selection;
    bool MarginsFromTemplate = false;
    TReportMargins Margins{10, 10, 10, 10};
    TSmallFormat SmallFormat;
    TAfterLoadedHook AfterLoadedHook = nullptr;
    TBeforeOpenHook BeforeOpenHook = nullptr;
    QString SourceName;
    QPointer<TFTable> MarkedSource;
    // The window of a table of the run that belongs to a window.
    QPointer<QObject> RunForm;
    // The run's automatic template, deleted when the run ends.
    QString AutoTemplate;

private:
    // Opens a closed dataset and keeps it among those the run opened.
    void OpenIfClosed(TDataSet *dataSet);

    TReportRec &m_definition;
    bool m_running = false;
    // The user's record of MarkedSource when the run began to read it: reading the marks, the
    // range's filter and the report itself move the table, and the run ends on that record again.
    TBookmark m_markedPosition;
    QPointer<TDataSet> m_main;
    QStringList m_names;
};

// The owner of the runs' auxiliary queries: the main window, else the runs' own object.
QObject &ReportQueryOwner();
// The data source of the dataset a run prepared.
TDataSource &AuxDataSource();
// The data source of a master-detail report's detail query.
TDataSource &AuxDetailDataSource();

// The filter of a dataset as it is now.
TFilterInfo SavedFilterOf(TDataSet *dataSet);
// Puts the filter of a dataset back as it was saved, when a run changed it.
void PutFilterBack(const TFilterInfo &saved);
// Posts a dataset being edited; false when it stays in edit (the post's error has been shown).
bool PostIfEditing(TDataSet *dataSet);
// A free name of a temporary template in the runs' work folder.
QString TemporaryTemplateName();
