/*
 * Runs one report from its definition: it opens the tables and queries the ini file names, applies
 * the chosen range and period, settles the template and passes the result on for preview, printing
 * or design. BeginRun empties the state and registers the run, Prepare gathers the data, Output
 * sends them out, and EndRun gives the tables back their filters, position and closed state and
 * deletes the run's queries and automatic template. Prepare neither begins nor ends a run, so
 * BeginRun has to come before it and EndRun after it, also when it fails. The list of runs and the
 * auxiliary data sources are shared through the application's state.
 */
#include "reports/ReportRun.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/RecordKeys.h"
#include "lib/SqlTexts.h"
#include "lib/TextUtils.h"
#include "lib/WaitCursor.h"
#include "platform/core/Application.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Formatting.h"
#include "platform/db/Operation.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDateTimeFields.h"
#include "platform/db/TNumericFields.h"
#include "platform/db/TTable.h"
#include "platform/report/ReportElements.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportTemplateFile.h"
#include "platform/sql/TQuery.h"
#include "reports/AutoReport.h"
#include "reports/Logging.h"
#include "reports/ReportFiles.h"
#include "reports/ReportTypes.h"
#include "system/DataModules.h"
#include "system/DmAbs.h"
#include "system/FolderLayout.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QObject>

#include <algorithm>
#include <memory>

namespace {

// The pointers are not owned. BeginRun adds a run and EndRun takes it out; the destructor ends a
// run still going on, so no entry outlives its object.
struct TRunningRuns {
    std::vector<TReportRun *> runs;
};

// Two data sources that the runs share, and a parent for queries when no main window offers one.
// Because they are shared, EndRun clears a source only when it still points to one of its own
// queries.
struct TReportRunShared {
    QObject owner;
    TDataSource dsAux;
    TDataSource dsAuxDetail;
    TReportRunShared() {
        owner.setObjectName(QStringLiteral("ReportQueries"));
        dsAux.setObjectName(QStringLiteral("dsAux"));
        dsAuxDetail.setObjectName(QStringLiteral("dsAuxDetail"));
    }
};

TReportRunShared &Shared() {
    return CurrentApplication().State<TReportRunShared>();
}

// The runs going on.
std::vector<TReportRun *> &RunningRuns() {
    return CurrentApplication().State<TRunningRuns>().runs;
}

TReportWindowsProvider &ReportWindows() {
    return SystemApp().Providers().ReportWindows();
}

const QString kRunNastaveni = QStringLiteral("Nastaveni");

// An inserted record counts as well as an edited one. The pointer is used unchecked, so callers
// test for null first.
bool DataSetEditing(const TDataSet *dataSet) {
    return dataSet->State() == dsEdit || dataSet->State() == dsInsert;
}

// The template is ours and can be read; a missing file or another program's template is not.
bool TemplateUsable(const QString &path) {
    if (!QFileInfo::exists(path))
        return false;
    // Of the existing files, only one with the status Foreign is refused; each other status
    // passes.
    return LoadReportTemplate(path).status != TReportTemplateStatus::Foreign;
}

// The dataset of a run entry: its object, else the data-module table of its name.
TDataSet *EntryDataSet(const TReportRun::TRunDataSet &entry) {
    // Entries of window tables carry a null object on purpose, so the table is looked up afresh by
    // name at each use. The result can be null, which callers have to check.
    if (entry.DataSet)
        return entry.DataSet;
    return FindDataModuleTable(entry.Name);
}

} // namespace

// The parent for the queries of a run. It may be destroyed before the run ends and take the
// queries with it, which is why AuxQueries holds guarded pointers.
QObject &ReportQueryOwner() {
    if (HasSystemApp())
        if (QObject *main = SystemApp().Providers().ReportWindows().RunQueryOwner())
            return *main;
    return Shared().owner;
}

TDataSource &AuxDataSource() {
    return Shared().dsAux;
}

TDataSource &AuxDetailDataSource() {
    return Shared().dsAuxDetail;
}

// Takes a snapshot for PutFilterBack. The dataset must not be null; SaveFilters writes its own
// empty entry for that case.
TFilterInfo SavedFilterOf(TDataSet *dataSet) {
    return TFilterInfo(dataSet, dataSet->OnFilterRecord(), dataSet->Filter(), dataSet->FilterOptions(),
                       dataSet->Filtered());
}

void PutFilterBack(const TFilterInfo &saved) {
    TDataSet *dataSet = saved.DataSet;
    if (!dataSet)
        return;
    // Nothing is touched when the filter already matches, so an unchanged table is not filtered
    // anew.
    if (dataSet->Filtered() == saved.Filtered && dataSet->Filter() == saved.Filter &&
        bool(dataSet->OnFilterRecord()) == bool(saved.OnFilterRecord) &&
        dataSet->FilterOptions() == saved.FilterOptions)
        return;
    try {
        // Filtering goes off first and its saved state comes back last, so that no half-restored
        // mix of old and new condition, options and handler is ever applied to the rows.
        dataSet->SetFiltered(false);
        dataSet->SetOnFilterRecord(saved.OnFilterRecord);
        dataSet->SetFilterOptions(saved.FilterOptions);
        dataSet->SetFilter(saved.Filter);
        dataSet->SetFiltered(saved.Filtered);
    } catch (const std::exception &e) {
        // The error stops here because this runs while a run is being ended, also from the
        // destructor, and the remaining tables still have to be restored.
        qCWarning(lcReports).noquote()
            << "the filter of" << dataSet->objectName() << "is not put back:" << e.what();
    }
}

// True means that no edit is pending: for null, for a dataset that was not being edited, and after
// a successful Post.
bool PostIfEditing(TDataSet *dataSet) {
    if (!dataSet || !DataSetEditing(dataSet))
        return true;
    try {
        dataSet->Post();
    } catch (const EAbort &) {
        // an abort says nothing
    } catch (const Exception &e) {
        MsgError(QString(), e.Message());
    } catch (const std::exception &e) {
        MsgError(QString(), QString::fromUtf8(e.what()));
    }
    // The dataset's state decides, not the exception: if Post fails and the record stays in edit
    // or insert, the result is false and Prepare stops.
    return !DataSetEditing(dataSet);
}

// Creates the work folder when it is missing and returns a name in it ending in .qr2;
// BuildAutoTemplate has the file itself written.
QString TemporaryTemplateName() {
    const QString folder = GetWrkDir();
    QDir().mkpath(folder);
    return TempFileNameIn(folder, QStringLiteral(".qr2"));
}

// ---- the run ------------------------------------------------------------------------------------

TReportRun::TReportRun(TReportRec &definition) : m_definition(definition) {}

TReportRun::~TReportRun() {
    // A run that was never begun, or has already ended, holds nothing to give back, so EndRun is
    // skipped.
    if (m_running)
        EndRun();
}

// Compares addresses, not contents: a copy of a definition does not find the run of the original.
// Null when the definition has no run going on.
TReportRun *TReportRun::Of(const TReportRec &definition) {
    for (TReportRun *run : RunningRuns())
        if (&run->Definition() == &definition)
            return run;
    return nullptr;
}

// ---- the state of a run --------------------------------------------------------------------------

void TReportRun::BeginRun() {
    // The previous run has to be ended before the lists are cleared, since they are the only
    // record of which filters to restore, tables to close and queries to delete.
    EndRun();
    AuxQueries.clear();
    DataSets.clear();
    OpenedDataSets.clear();
    SavedFilters.clear();
    // Hooks are dropped here, so they have to be set after BeginRun to have any effect on the run.
    AfterLoadedHook = nullptr;
    BeforeOpenHook = nullptr;
    RunForm = nullptr;
    MarkedSource = nullptr;
    m_markedPosition.clear();
    SourceName.clear();
    AutoTemplate.clear();
    m_main = nullptr;
    m_names.clear();
    m_running = true;
    RunningRuns().push_back(this);
}

// Gives the tables back in the order filters, controls, closing. It empties its lists, so a second
// call does nothing.
void TReportRun::ReleaseDataSets() {
    if (!DataSets.empty()) {
        // Filters return while the controls are still disabled, so that connected grids do not
        // redraw for each step. EnableControls then runs once per entry, matching the one
        // DisableControls that Prepare made for it.
        RestoreFilters();
        for (const TRunDataSet &entry : DataSets)
            if (TDataSet *dataSet = EntryDataSet(entry))
                dataSet->EnableControls();
        DataSets.clear();
    }
    SavedFilters.clear();
    // Only tables that OpenIfClosed opened are listed here; a table that was open before the run
    // stays open. A table destroyed meanwhile is null and is passed over, and one that fails to
    // close does not keep the others open.
    for (const QPointer<TDataSet> &opened : OpenedDataSets)
        if (opened)
            try {
                opened->Close();
            } catch (const std::exception &e) {
                qCWarning(lcReports).noquote() << "the run did not close" << opened->objectName() << e.what();
            }
    OpenedDataSets.clear();
}

// Records a table only when it really had to be opened, which is how ReleaseDataSets knows what to
// close. If Open throws, nothing is recorded.
void TReportRun::OpenIfClosed(TDataSet *dataSet) {
    if (!dataSet || dataSet->Active())
        return;
    dataSet->Open();
    OpenedDataSets.push_back(dataSet);
}

void TReportRun::EndRun() {
    ReleaseDataSets();
    // Comes after ReleaseDataSets, so that the record is sought under the table's own filter. A
    // table that the run opened is closed by now and is left out by the Active test.
    if (MarkedSource && MarkedSource->Active() && !m_markedPosition.isEmpty())
        try {
            if (MarkedSource->BookmarkValid(m_markedPosition))
                MarkedSource->GotoBookmark(m_markedPosition);
        } catch (const std::exception &e) {
            qCWarning(lcReports).noquote()
                << "the record of" << MarkedSource->objectName() << "is not made current again:" << e.what();
        }
    m_markedPosition.clear();
    TDataSource &aux = AuxDataSource();
    TDataSource &detail = AuxDetailDataSource();
    // Both shared data sources are detached from a query before it is deleted, so neither keeps a
    // pointer to it. A query already destroyed with its parent is skipped.
    for (const QPointer<TQuery> &query : AuxQueries) {
        if (!query)
            continue;
        if (aux.DataSet() == query)
            aux.SetDataSet(nullptr);
        if (detail.DataSet() == query)
            detail.SetDataSet(nullptr);
        delete query.data();
    }
    AuxQueries.clear();
    // Only the generated template is deleted; a definition's own template is never stored in
    // AutoTemplate by this code. A failed deletion is logged and the name is forgotten all the
    // same.
    if (!AutoTemplate.isEmpty() && QFileInfo::exists(AutoTemplate) && !QFile::remove(AutoTemplate))
        qCWarning(lcReports).noquote() << "the automatic template" << AutoTemplate << "is not deleted";
    AutoTemplate.clear();
    m_main = nullptr;
    m_names.clear();
    auto &running = RunningRuns();
    // Does nothing when the run is not in the list, as on the first BeginRun, which calls EndRun
    // before it registers.
    running.erase(std::remove(running.begin(), running.end(), this), running.end());
    m_running = false;
}

// Has to run after DataSets is filled and before a routine or ApplyFilterText changes a filter,
// otherwise the changed filter would be saved as the original.
void TReportRun::SaveFilters() {
    SavedFilters.clear();
    for (const TRunDataSet &entry : DataSets) {
        TDataSet *dataSet = EntryDataSet(entry);
        if (qobject_cast<TTable *>(dataSet))
            SavedFilters.push_back(SavedFilterOf(dataSet));
        else
            SavedFilters.emplace_back(nullptr, TFilterRecordEvent(), QString(), TFilterOptions(), false);
    }
}

void TReportRun::RestoreFilters() {
    for (const TFilterInfo &saved : SavedFilters)
        PutFilterBack(saved);
}

// ---- conditions ----------------------------------------------------------------------------------

void TReportRun::PeriodConditions(TDateTime d1, TDateTime d2, bool useFrom, bool useTo, QString &filter,
                                  QString &sql, QString &caption) const {
    // The outputs are emptied first, so without a marked source all three come back empty and the
    // report is not limited by period.
    filter.clear();
    sql.clear();
    caption.clear();
    if (!MarkedSource)
        return;
    TExIniFile ini(m_definition.FileName());
    const QStringList keys = ini.ReadSection(QStringLiteral("Obdobi"));
    for (const QString &key : keys) {
        TField *field = MarkedSource->FindField(key);
        if (!field)
            continue;
        const QString value = ini.ReadString(QStringLiteral("Obdobi"), key, QString());
        // The ini value says which bounds the field accepts and the flags say which ones the user
        // set; a bound is used only when both agree. With "OdDo" and only useTo set, just the
        // upper bound is written.
        const bool from = useFrom && (value == u"Od" || value == u"OdDo");
        const bool to = useTo && (value == u"Do" || value == u"OdDo");
        QString keyFilter, keySql;
        if (from) {
            // Two parallel texts are built that differ only in how the date is written. For a
            // field Datum with both bounds the filter reads (Datum>=d1)and(Datum<=d2), and both
            // bounds are inclusive.
            keyFilter = u'(' + field->FieldName() + QStringLiteral(">=") + DateToCond(d1) + u')';
            keySql = u'(' + field->FieldName() + QStringLiteral(">=") + DateToSQL(d1) + u')';
        }
        if (from && to) {
            keyFilter += QStringLiteral("and");
            keySql += QStringLiteral("and");
        }
        if (to) {
            keyFilter += u'(' + field->FieldName() + QStringLiteral("<=") + DateToCond(d2) + u')';
            keySql += u'(' + field->FieldName() + QStringLiteral("<=") + DateToSQL(d2) + u')';
        }
        filter = JoinWithSep(filter, keyFilter, QStringLiteral("and"));
        sql = JoinWithSep(sql, keySql, QStringLiteral("and"));
    }
    // With several keys no single sentence fits, so the caption is the filter condition itself.
    // Keys that name no field are counted too.
    if (keys.size() > 1) {
        caption = filter;
        return;
    }
    if (keys.isEmpty())
        return;
    const QString value = ini.ReadString(QStringLiteral("Obdobi"), keys.first(), QString());
    // The label of the date's field; a key that names no field of the table (the period of
    // records the routine reads itself) has none, and the caption names no field.
    const TField *field = MarkedSource->FindField(keys.first());
    const QString label = field ? QStringLiteral(" (%1)").arg(field->DisplayLabel()) : QString();
    const QString od = FormatDateTime(QStringLiteral("ddddd"), d1);
    const QString doText = FormatDateTime(QStringLiteral("ddddd"), d2);
    // The caption follows the same pairing of value and flags as the conditions: "OdDo" with both
    // flags names both dates, with one flag only that date. "Od" without useFrom, or "Do" without
    // useTo, leaves it empty.
    if (value == u"Od" && useFrom)
        caption = QStringLiteral("Období od %1%2").arg(od, label);
    else if (value == u"Do" && useTo)
        caption = QStringLiteral("Období do %1%2").arg(doText, label);
    else if (value == u"OdDo" && useFrom && useTo)
        caption = QStringLiteral("Období %1 až %2%3").arg(od, doText, label);
    else if (value == u"OdDo" && useFrom)
        caption = QStringLiteral("Období od %1%2").arg(od, label);
    else if (value == u"OdDo" && useTo)
        caption = QStringLiteral("Období do %1%2").arg(doText, label);
}

// ---- the designer dialog's events ----------------------------------------------------------------

void TReportRun::AfterReportLoaded(TReportTemplate &report) {
    // A template without a label named PodminkaVyberu simply prints no description of the
    // selection.
    if (auto *label = report.Find<TReportLabel>(QStringLiteral("PodminkaVyberu")))
        label->Caption = Selection;
    // A small format takes precedence over the margins of the run: the Margins branch is then not
    // reached, even for a position that sets no margin.
    if (SmallFormat.On) {
        const std::vector<TReportBand *> details = report.BandsOf(TBandKind::Detail);
        if (!details.empty())
            details.front()->Height = SmallFormat.Height;
        // The margins are what remains of the page around the small format. On a page 297 long and
        // 210 wide, a format 105 high and 148 wide gives at position 1 a left margin of 210-148=62
        // and a bottom margin of 297-105=192; at position 2 the top and bottom are (297-105)/2=96
        // each.
        const double length = report.Length;
        const double width = report.Width;
        switch (SmallFormat.Position) {
        case 1:
            report.TopMargin = 0;
            report.RightMargin = 0;
            report.LeftMargin = width - SmallFormat.Width;
            report.BottomMargin = length - SmallFormat.Height;
            break;
        case 2:
            report.TopMargin = (length - SmallFormat.Height) / 2;
            report.BottomMargin = (length - SmallFormat.Height) / 2;
            report.LeftMargin = width - SmallFormat.Width;
            report.RightMargin = 0;
            break;
        case 3:
            report.TopMargin = length - SmallFormat.Height;
            report.BottomMargin = 0;
            report.LeftMargin = 0;
            report.RightMargin = width - SmallFormat.Width;
            break;
        // Any other position keeps the template's own margins; only the height of the first detail
        // band has changed.
        default:
            break;
        }
    } else if (!MarginsFromTemplate) {
        // The array runs left, top, right, bottom, the same order that BuildAutoTemplate reads.
        report.LeftMargin = Margins[0];
        report.TopMargin = Margins[1];
        report.RightMargin = Margins[2];
        report.BottomMargin = Margins[3];
    }
    // Called last, so the hook sees the final margins and caption and may still override them.
    if (AfterLoadedHook)
        AfterLoadedHook(*this, report);
}

void TReportRun::BeforeOpenDataset(TDataSet &dataSet) {
    if (BeforeOpenHook)
        BeforeOpenHook(*this, dataSet);
}

// Gives the fields of a query the formats and widths of equally named fields in the run's tables.
// Number formats pass only between numeric fields and date formats only between date fields, while
// the width passes regardless of type. When several tables have the field, the last one in
// DataSets wins.
void TReportRun::PrevezmiFormaty(TDataSet &query) {
    for (const TRunDataSet &entry : DataSets) {
        TDataSet *source = EntryDataSet(entry);
        if (!source || source == &query)
            continue;
        for (TField *field : query.Fields()) {
            const TField *from = source->FindField(field->FieldName());
            if (!from)
                continue;
            if (auto *number = qobject_cast<TNumericField *>(field))
                if (const auto *fromNumber = qobject_cast<const TNumericField *>(from))
                    number->SetDisplayFormat(fromNumber->DisplayFormat());
            if (auto *date = qobject_cast<TDateTimeField *>(field))
                if (const auto *fromDate = qobject_cast<const TDateTimeField *>(from))
                    date->SetDisplayFormat(fromDate->DisplayFormat());
            field->SetDisplayWidth(from->DisplayWidth());
        }
    }
}

void TReportRun::SetSelection(const QString &text, const TReportMargins &margins) {
    Selection = text;
    Margins = margins;
    // Both switches have to go off, because either of them would make AfterReportLoaded ignore the
    // margins given here.
    SmallFormat.On = false;
    MarginsFromTemplate = false;
}

// ---- preparation ---------------------------------------------------------------------------------

bool TReportRun::Prepare(int mode, int rangeKind, TDateTime od, TDateTime doDate, bool useOd, bool useDo,
                         int smallFormatPosition, const TReportMargins &margins, QString &templatePath,
                         bool &templatePresent) {
    bool success = true;
    templatePath.clear();
    templatePresent = false;
    WaitCursor wait;
    // The report's data are read as they are stored when its preparation starts.
    BeginOperation();
    try {
        TExIniFile ini(m_definition.FileName());
        MarginsFromTemplate = ini.ReadBool(kRunNastaveni, QStringLiteral("OkrajeZPredlohy"), false);
        MarkedSource =
            FindDataModuleTable(ini.ReadString(kRunNastaveni, QStringLiteral("ZdrojOznacenychZaznamu"), {}));
        // A pending edit is stored first, so that the queries below can read it. When it cannot be
        // stored, the preparation ends without a result.
        if (!PostIfEditing(MarkedSource.data()))
            return false;
        // The period and the range are conditions on its fields, which a closed table may not have.
        OpenIfClosed(MarkedSource.data());
        // The position is taken before filters and printing move the table; EndRun returns to it.
        if (MarkedSource && MarkedSource->Active())
            m_markedPosition = MarkedSource->GetBookmark();
        SmallFormat.On = !ini.ReadBool(kRunNastaveni, QStringLiteral("A4"), true);
        SmallFormat.Height = ini.ReadInteger(kRunNastaveni, QStringLiteral("MensiA4Vyska"), 0);
        SmallFormat.Width = ini.ReadInteger(kRunNastaveni, QStringLiteral("MensiA4Sirka"), 0);
        SmallFormat.Position = smallFormatPosition;

        // Without the table of the range and period, the run is one of all records.
        const int kind = MarkedSource ? rangeKind : (rangeKind >= 1 && rangeKind <= 3 ? 0 : rangeKind);
        QString periodFilter, periodSql, periodCaption;
        PeriodConditions(od, doDate, useOd, useDo, periodFilter, periodSql, periodCaption);
        const TPrintRangeTexts range = GetPrintRangeTexts(MarkedSource, kind);
        templatePath = m_definition.TemplatePath();

        QString rangeText;
        // Chooses the text for the range placeholders of the SQL sections: the range condition for
        // kinds 1 and 2, the period for 0 and 3, nothing for others.
        switch (kind) {
        case 1:
            rangeText = range.SqlCondition;
            break;
        case 2:
            rangeText = range.SqlCondition;
            // An empty condition would remove the placeholder and print every record, so having
            // nothing marked stops the run instead.
            if (rangeText.isEmpty()) {
                MsgInfo(MarkedSource ? MarkedSource->DisplayLabel() : QString(),
                        QStringLiteral("Není označen žádný záznam."));
                return false;
            }
            break;
        case 0:
        case 3:
            rangeText = periodSql;
            break;
        default:
            break;
        }
        QString selection;
        if (kind == 0 || kind == 3)
            selection = range.Caption + QStringLiteral("\r\n") + periodCaption;
        else if (kind == 1 || kind == 2)
            selection = range.Caption;

        QStringList names;
        TDataSet *main = nullptr;
        // A source whose query could not be opened has shown its error.
        bool sourceRefused = false;
        // Sections whose names start with "Data" are worked through in the order of the file, and
        // each later table or query replaces main. The last one therefore becomes the main dataset
        // unless a routine or GroupedRows changes it.
        for (const QString &section : ini.ReadSections()) {
            if (!section.startsWith(QStringLiteral("Data")))
                continue;
            SourceName = ini.ReadString(section, QStringLiteral("Zdroj"), QString());
            if (SourceName == u"Datamodul") {
                const QStringList tables =
                    ini.ReadString(section, QStringLiteral("Tabulky"), QString()).split(u';');
                // Goes from the last name to the first, so that the first table listed ends up as
                // main: "a;b" handles b, then a, and leaves a. A first name that is not found
                // leaves main null.
                for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
                    const QString name = it->trimmed();
                    TFTable *table = FindDataModuleTable(name);
                    main = table;
                    if (!table)
                        continue;
                    OpenIfClosed(table);
                    // A table of a window, not of a data module: the window is found again by name.
                    QObject *form = table->parent();
                    // Climbs the parents to the nearest widget; a table of a data module reaches
                    // the end and leaves form null.
                    while (form && !form->isWidgetType())
                        form = form->parent();
                    if (form)
                        RunForm = form;
                    // For a table of a window only the name is kept, so that no pointer is left
                    // dangling if the window closes during the run.
                    DataSets.push_back({name, form ? nullptr : static_cast<TDataSet *>(table)});
                    names << name;
                    table->DisableControls();
                }
            }
            // The section named by Zdroj holds the SQL as raw text. When it is empty there is no
            // query to open, which is how a source of tables alone passes on.
            const QString sql =
                TReportRec::SubstituteRange(ReadRawSection(m_definition.FileName(), SourceName), rangeText);
            if (sql.isEmpty())
                continue;
            // Held by the unique_ptr until it has opened, so a query that fails is deleted at once
            // and never reaches AuxQueries.
            auto query = std::make_unique<TQuery>(&ReportQueryOwner());
            try {
                query->setObjectName(SourceName);
                query->SetDatabaseName(ini.ReadString(section, QStringLiteral("Database"), QString()));
                query->SQL().SetText(sql);
                // The parameters stand in a section named after the source: for a source X it is
                // XParametry, where each key is a parameter and its value Od or Do picks the date.
                // Parameters with other values are not set here.
                const QString parameters = SourceName + QStringLiteral("Parametry");
                for (const QString &parameter : ini.ReadSection(parameters)) {
                    const QString value = ini.ReadString(parameters, parameter, QString());
                    if (value == u"Od")
                        query->ParamByName(parameter).SetAsDate(od.toDate());
                    else if (value == u"Do")
                        query->ParamByName(parameter).SetAsDate(doDate.toDate());
                }
                query->Open();
            } catch (const std::exception &e) {
                // The statement goes to the log, never into the user's box.
                qCWarning(lcReports).noquote() << "the source" << SourceName << "did not open:" << e.what();
                MsgError(QString(), MessageOf(e));
                // The loop goes on, as another source may still supply the main dataset; the flag
                // later prevents a second message.
                sourceRefused = true;
                continue;
            }
            TQuery *opened = query.release();
            // The shared source moves on with each opened query and ends at the last one.
            AuxDataSource().SetDataSet(opened);
            opened->DisableControls();
            AuxQueries.push_back(opened);
            PrevezmiFormaty(*opened);
            main = opened;
            names << SourceName;
        }

        const TReportType *routine = ReportTypes().Find(m_definition.ReportType());
        // Every table of the definition is known by now and no filter has been changed yet, so
        // this is the point to save them.
        SaveFilters();
        Selection = selection;
        TReportMargins runMargins = margins;
        // A report type with a routine decides on its own data: the filters below are not applied,
        // the routine gets the conditions as text instead. What it leaves in info replaces the
        // main dataset, names, template, margins and selection.
        if (routine) {
            TrppInfo info;
            info.Report = this;
            info.DataSet = main;
            info.DataSetNames = names;
            info.Mode = quint8(mode);
            info.Template = templatePath;
            info.RangeKind = quint8(kind);
            info.RangeFilter = range.FilterCondition;
            info.PeriodFilter = periodFilter;
            info.FilterOptions = range.FilterOptions;
            info.RangeSql = range.SqlCondition;
            info.PeriodSql = periodSql;
            info.DatumOd = od;
            info.DatumDo = doDate;
            info.Margins = margins;
            info.Selection = Selection;
            // The windows' trees are asked once; the routine reads what was chosen from the info.
            info.NavigNodes = SystemApp().Providers().ReportWindows().ChosenNavigNodes();
            success = routine->Routine(info);
            main = info.DataSet;
            names = info.DataSetNames;
            templatePath = info.Template;
            runMargins = info.Margins;
            Selection = info.Selection;
        } else if (main) {
            // The current record prints alone, as the marked ones do.
            QString filter;
            if (kind == 0 || kind == 3)
                filter = JoinConditions(range.FilterCondition, QStringLiteral("and"), periodFilter);
            else if (kind == 1 || kind == 2)
                filter = range.FilterCondition;
            // GroupedRows is tried only for the automatic layout. When it returns null the table
            // itself is filtered, and the filter saved above is put back at the end of the run.
            if (kind >= 0 && kind <= 3) {
                if (TQuery *grouped =
                        templatePath.isEmpty() ? GroupedRows(main, filter, range.FilterOptions) : nullptr) {
                    main = grouped;
                    names << grouped->objectName();
                } else {
                    ApplyFilterText(main, filter, range.FilterOptions);
                }
            }
        }
        Margins = runMargins;
        if (!success)
            return false;

        if (!templatePath.isEmpty() && !TemplateUsable(templatePath)) {
            // An unusable template does not stop the run; the path is cleared so that the
            // automatic layout is built further down.
            MsgInfo(QString(),
                    QStringLiteral("Předlohu %1 nelze použít, sestava se vytiskne s automatickým vzhledem.")
                        .arg(QFileInfo(templatePath).fileName()));
            templatePath.clear();
        }
        templatePresent = !templatePath.isEmpty();
        // Nothing to print from: the run stops with one message, the refused source's or this.
        if (!main && (sourceRefused || !templatePresent)) {
            if (!sourceRefused)
                MsgInfo(MarkedSource ? MarkedSource->DisplayLabel() : QString(),
                        QStringLiteral("Data sestavy %1 nejsou k dispozici.").arg(m_definition.GetNazev()));
            templatePath.clear();
            templatePresent = false;
            return false;
        }
        // Main cannot be null here, because the case without both template and data has just
        // returned. Selection and Margins must already be final, as they are written into the
        // generated file.
        if (!templatePresent)
            templatePath = BuildAutoTemplate(main, Margins);

        m_names = names;
        // The unit's settings table of module L, which templates print from.
        m_names << QStringLiteral("taFirma");
        // Set before the loop below, because FindDataSet also looks at m_main.
        m_main = main;

        // Detail tables follow their masters while the report is generated.
        for (const QString &name : names)
            if (auto *table = qobject_cast<TTable *>(FindDataSet(name)))
                if (TDataSource *master = table->MasterSource(); master && master->DataSet())
                    master->DataSet()->EnableControls();
    } catch (const std::exception &e) {
        // Tables opened and filters changed up to this point stay as they are; undoing them is
        // left to EndRun, as it is after each early return above.
        success = false;
        qCWarning(lcReports).noquote() << "the report's data were not prepared:" << e.what();
        MsgInfo(MarkedSource ? MarkedSource->DisplayLabel() : QString(), MessageOf(e));
    }
    return success;
}

// Returns a query over the whole table sorted by its group fields, so that rows of one group come
// together, with the range applied as a filter on top. Null means that the caller should print the
// table itself: it is not a TTable, has no groups, needs a field that is not stored, or the query
// failed.
TQuery *TReportRun::GroupedRows(TDataSet *dataSet, const QString &filter, TFilterOptions options) {
    auto *table = qobject_cast<TTable *>(dataSet);
    if (!table)
        return nullptr;
    TExIniFile ini(m_definition.FileName());
    const TAutoReportSettings settings = VzhledSettings(ini);
    QStringList order;
    for (const QString &group : settings.GroupFields.split(u';', Qt::SkipEmptyParts))
        order << group.trimmed();
    if (order.isEmpty())
        return nullptr;
    // The table's index fields follow the group fields, so that rows within a group keep their
    // usual order. Groups "A;B" with the index "b;C" give ORDER BY A, B, C, since the comparison
    // ignores case.
    for (const QString &field : CurrentIndexFields(table).split(u';', Qt::SkipEmptyParts))
        if (!order.contains(field.trimmed(), Qt::CaseInsensitive))
            order << field.trimmed();
    auto query = std::make_unique<TQuery>(&ReportQueryOwner());
    try {
        // Only the stored fields come through a query: a layout or a range that needs another
        // field of the table (a calculated one) keeps printing the table itself.
        for (const QString &field : order + settings.Columns.split(u';', Qt::SkipEmptyParts) +
                                        settings.SumFields.split(u';', Qt::SkipEmptyParts))
            if (!field.trimmed().isEmpty() && table->FieldDefs()->IndexOf(field.trimmed()) < 0)
                return nullptr;
        query->setObjectName(dataSet->objectName() + QStringLiteral("Skupiny"));
        query->SQL().SetText(QStringLiteral("SELECT * FROM ") + SQLTableName(table) +
                             QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", ")));
        // The query is opened first and filtered afterwards; an error in either step leads to the
        // catch, which drops the query and falls back to the table.
        query->Open();
        ApplyFilterText(query.get(), filter, options);
        query->First();
    } catch (const std::exception &e) {
        qCWarning(lcReports).noquote()
            << "the rows of" << dataSet->objectName() << "print in the table's order:" << e.what();
        return nullptr;
    }
    // From here the query belongs to the run: its parent owns it, and EndRun deletes it through
    // AuxQueries.
    TQuery *opened = query.release();
    opened->DisableControls();
    AuxQueries.push_back(opened);
    PrevezmiFormaty(*opened);
    return opened;
}

// Writes a template for the dataset from the definition's layout settings, the title, the
// selection text and the margins, and returns its path; empty without a dataset.
QString TReportRun::BuildAutoTemplate(TDataSet *dataSet, const TReportMargins &margins) {
    if (!dataSet)
        return QString();
    TExIniFile ini(m_definition.FileName());
    TAutoReportSettings settings = VzhledSettings(ini);
    settings.Title = m_definition.GetNazev();
    settings.SelectionText = Selection;
    settings.LeftMargin = margins[0];
    settings.TopMargin = margins[1];
    settings.RightMargin = margins[2];
    settings.BottomMargin = margins[3];
    const QString path = TemporaryTemplateName();
    // The name is noted before the file is written, so EndRun also removes a file left half
    // written by an error.
    AutoTemplate = path;
    dataSet->DisableControls();
    try {
        CreateAutoTemplate(path, *dataSet, settings);
    } catch (...) {
        // Balances the DisableControls above before the error goes on to Prepare, which reports
        // it.
        dataSet->EnableControls();
        throw;
    }
    dataSet->EnableControls();
    return path;
}

// Replaces the main dataset and the whole list of names together; the dataset is not taken over
// and is not deleted by EndRun.
void TReportRun::SetMainDataSet(TDataSet *dataSet, const QStringList &names) {
    m_main = dataSet;
    m_names = names;
}

TDataSet *TReportRun::FindDataSet(const QString &name) {
    // An empty name would otherwise match the first dataset that has no object name.
    if (name.isEmpty())
        return nullptr;
    const auto named = [&name](const TDataSet *dataSet) {
        return dataSet && dataSet->objectName().compare(name, Qt::CaseInsensitive) == 0;
    };
    // The run's own datasets are searched first, so a query of the run hides a data-module table
    // of the same name. Entries of window tables have no object and are skipped here; they are
    // found by the last step. Case is ignored throughout.
    for (const TRunDataSet &entry : DataSets)
        if (named(entry.DataSet))
            return entry.DataSet;
    for (const QPointer<TQuery> &query : AuxQueries)
        if (named(query))
            return query;
    if (named(m_main))
        return m_main;
    if (!HasSystemApp())
        return nullptr;
    for (TdmAbs *module : SystemApp().DataModules().All())
        for (TDataSet *dataSet : module->findChildren<TDataSet *>())
            if (named(dataSet))
                return dataSet;
    return ReportWindows().FindWindowTable(name);
}

// ---- the output ---------------------------------------------------------------------------------

namespace {

// The design run of a prepared definition: the backup of its own template, the designer, and the
// code of a definition whose template changed.
void DesignTemplate(TReportWindowsProvider &windows, TReportRun &run, const TReportOutput &output, bool own) {
    const QString &templatePath = output.TemplatePath;
    const QString backup = own ? TemplateBackupPath(templatePath) : QString();
    // An existing backup is never overwritten, so it keeps the state before the first change
    // through later design runs. The copy keeps the file time, because the comparison below relies
    // on it. If copying fails, the designer still opens after the warning.
    if (own && !QFileInfo::exists(backup) && !CopyFileKeepingTime(templatePath, backup))
        MsgError(QString(),
                 QStringLiteral("Chyba při zálohování souboru s předlohou sestavy\n%1\nOriginál předlohy "
                                "nebude možno po případných změnách obnovit.")
                     .arg(backup));
    // The comparison that follows assumes that the template is already saved when this call
    // returns.
    windows.DesignRun(run, output);
    if (!own)
        return;
    qint64 size = 0, backupSize = 0;
    TDateTime time, backupTime;
    if (!FileSizeAndTime(templatePath, size, time)) {
        MsgError(QString(), QStringLiteral("Chyba při přístupu k souboru\n%1").arg(templatePath));
        return;
    }
    if (!FileSizeAndTime(backup, backupSize, backupTime)) {
        MsgError(QString(), QStringLiteral("Chyba při přístupu k souboru\n%1").arg(backup));
        return;
    }
    // Compares with the backup, not with the state before this run. A template changed in an
    // earlier run therefore differs again, but a code that already has R or X stays as it is.
    if (size != backupSize || time.value() != backupTime.value())
        run.Definition().MarkTemplateEdited();
}

} // namespace

void TReportRun::Output(TReportWindowsProvider &windows, int mode, const TReportOutput &output,
                        bool driverCopies, bool ownTemplate) {
    switch (mode) {
    case 0:
        windows.PreviewRun(*this, output);
        break;
    case 1:
        // If the driver makes the copies, one job carries the full count. Otherwise the job is
        // repeated with a count of 1: three copies give three calls, and zero copies print
        // nothing.
        if (driverCopies) {
            windows.PrintRun(*this, output);
        } else {
            TReportOutput one = output;
            one.Copies = 1;
            for (int i = 0; i < output.Copies; ++i)
                windows.PrintRun(*this, one);
        }
        break;
    case 2:
        DesignTemplate(windows, *this, output, ownTemplate);
        break;
    default:
        break;
    }
}
