#include "reports/ReportOutput.h"

#include "forms/FormAbs.h"
#include "forms/FormMain.h"
#include "forms/FormsHost.h"
#include "forms/ReportDesignerDialog.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "lib/IniFiles.h"
#include "lib/MarkedRows.h"
#include "lib/MessageBoxes.h"
#include "lib/PrintersAndScreen.h"
#include "lib/RecordKeys.h"
#include "lib/SqlTexts.h"
#include "lib/TextUtils.h"
#include "lib/WaitCursor.h"
#include "platform/core/Application.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Formatting.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDateTimeFields.h"
#include "platform/db/TNumericFields.h"
#include "platform/db/TTable.h"
#include "platform/report/ReportTemplateFile.h"
#include "platform/sql/TQuery.h"
#include "platform/ui/ControlEvents.h"
#include "reports/AutoReport.h"
#include "reports/FormPreview.h"
#include "reports/Logging.h"
#include "reports/ReportFiles.h"
#include "reports/ReportGroup.h"
#include "reports/ReportTypes.h"
#include "system/DataModules.h"
#include "system/FolderLayout.h"
#include "system/GenUtils.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <memory>

namespace {

const QString kRunNastaveni = QStringLiteral("Nastaveni");

// What the runs keep when the program has no main window: a designer dialog; and the run the
// next preview is made for.
struct TReportRunState {
    TReportDesignerDialog dialog;
    TReportRec *previewReport = nullptr;
};

TReportRunState &RunState() {
    return CurrentApplication().State<TReportRunState>();
}

bool DataSetEditing(const TDataSet *dataSet) {
    return dataSet->State() == dsEdit || dataSet->State() == dsInsert;
}

// Posts a dataset being edited; false when it stays in edit (the post's error has been shown).
bool PostIfEditing(TDataSet *dataSet) {
    if (!dataSet || !DataSetEditing(dataSet))
        return true;
    try {
        dataSet->Post();
    } catch (const std::exception &e) {
        ShowException(e);
    }
    return !DataSetEditing(dataSet);
}

// The per-printer settings of the user's settings file (the defaults without a main window).
TfmMain::TOkrajeTiskarny PrinterSettingsOf(const QString &printerName) {
    if (TfmMain *main = TfmMain::Instance())
        return main->NactiOkrajeTiskarny(printerName);
    return {};
}

TReportMargins MarginsOf(const TfmMain::TOkrajeTiskarny &okraje) {
    return {okraje.Left, okraje.Top, okraje.Right, okraje.Bottom};
}

// A free name of a temporary template in the run's work folder.
QString TemporaryTemplateName() {
    const QString folder = GetWrkDir();
    QDir().mkpath(folder);
    return TempFileNameIn(folder, QStringLiteral(".qr2"));
}

// The template is ours and can be read; a missing file or another program's template is not.
bool TemplateUsable(const QString &path) {
    if (!QFileInfo::exists(path))
        return false;
    return LoadReportTemplate(path).status != TReportTemplateStatus::Foreign;
}

// Prints the prepared template: one job of the copies when the driver makes copies, else as
// many jobs of one copy.
void PrintCopies(TReportDesignerDialog &dialog, const QString &templatePath, int copies, bool driverCopies) {
    if (driverCopies) {
        dialog.PrinterSettings.Copies = copies;
        dialog.Print(templatePath);
        return;
    }
    dialog.PrinterSettings.Copies = 1;
    for (int i = 0; i < copies; ++i)
        dialog.Print(templatePath);
}

// Hands the definition's events to the dialog.
void PointDialogAt(TReportDesignerDialog &dialog, TReportRec &report) {
    dialog.AfterReportLoaded = [&report](TReportTemplate &form) { report.AfterReportLoaded(form); };
    dialog.BeforeOpenDataset = [&report](TDataSet &dataSet) { report.BeforeOpenDataset(dataSet); };
}

// Once a run is over the dialog holds nothing of it: a definition goes with the next rescan.
void ReleaseDialog() {
    TReportDesignerDialog &dialog = ReportDesignerDialog();
    dialog.AfterReportLoaded = nullptr;
    dialog.BeforeOpenDataset = nullptr;
    dialog.RunDataSets.clear();
}

} // namespace

// ---- preparation ---------------------------------------------------------------------------------

bool TReportRec::Prepare(int mode, int rangeKind, TDateTime od, TDateTime doDate, bool useOd, bool useDo,
                         int smallFormatPosition, const TReportMargins &margins, QString &templatePath,
                         bool &templatePresent) {
    bool success = true;
    templatePath.clear();
    templatePresent = false;
    WaitCursor wait;
    try {
        TExIniFile ini(FileName());
        MarginsFromTemplate = ini.ReadBool(kRunNastaveni, QStringLiteral("OkrajeZPredlohy"), false);
        MarkedSource =
            FindDataModuleTable(ini.ReadString(kRunNastaveni, QStringLiteral("ZdrojOznacenychZaznamu"), {}));
        if (!PostIfEditing(MarkedSource.data()))
            return false;
        SmallFormat.On = !ini.ReadBool(kRunNastaveni, QStringLiteral("A4"), true);
        SmallFormat.Height = ini.ReadInteger(kRunNastaveni, QStringLiteral("MensiA4Vyska"), 0);
        SmallFormat.Width = ini.ReadInteger(kRunNastaveni, QStringLiteral("MensiA4Sirka"), 0);
        SmallFormat.Position = smallFormatPosition;

        // Without the table of the range and period, the run is one of all records.
        const int kind = MarkedSource ? rangeKind : (rangeKind >= 1 && rangeKind <= 3 ? 0 : rangeKind);
        QString periodFilter, periodSql, periodCaption;
        PeriodConditions(od, doDate, useOd, useDo, periodFilter, periodSql, periodCaption);
        const TPrintRangeTexts range = GetPrintRangeTexts(MarkedSource, kind);
        templatePath = TemplatePath();

        QString rangeText;
        switch (kind) {
        case 1:
            rangeText = range.SqlCondition;
            break;
        case 2:
            rangeText = range.SqlCondition;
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
        for (const QString &section : ini.ReadSections()) {
            if (!section.startsWith(QStringLiteral("Data")))
                continue;
            SourceName = ini.ReadString(section, QStringLiteral("Zdroj"), QString());
            if (SourceName == u"Datamodul") {
                const QStringList tables =
                    ini.ReadString(section, QStringLiteral("Tabulky"), QString()).split(u';');
                for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
                    const QString name = it->trimmed();
                    TFTable *table = FindDataModuleTable(name);
                    main = table;
                    if (!table)
                        continue;
                    QObject *form = table->parent();
                    while (form && !qobject_cast<TfmAbs *>(form))
                        form = form->parent();
                    if (form)
                        RunForm = form;
                    DataSets.push_back({name, form ? nullptr : static_cast<TDataSet *>(table)});
                    names << name;
                    table->DisableControls();
                }
            }
            const QString sql = SubstituteRange(ReadRawSection(FileName(), SourceName), rangeText);
            if (sql.isEmpty())
                continue;
            auto query = std::make_unique<TQuery>(&ReportQueryOwner());
            try {
                query->setObjectName(SourceName);
                query->SetDatabaseName(ini.ReadString(section, QStringLiteral("Database"), QString()));
                query->SQL().SetText(sql);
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
                MsgError(QString(), QString::fromUtf8(e.what()));
                continue;
            }
            TQuery *opened = query.release();
            AuxDataSource().SetDataSet(opened);
            opened->DisableControls();
            AuxQueries.push_back(opened);
            PrevezmiFormaty(*opened);
            main = opened;
            names << SourceName;
        }

        const TReportType *routine = ReportTypes().Find(ReportType());
        SaveFilters();
        Selection = selection;
        TReportMargins runMargins = margins;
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
            MsgInfo(QString(),
                    QStringLiteral("Předlohu %1 nelze použít, sestava se vytiskne s automatickým vzhledem.")
                        .arg(QFileInfo(templatePath).fileName()));
            templatePath.clear();
        }
        templatePresent = !templatePath.isEmpty();
        if (!templatePresent)
            templatePath = BuildAutoTemplate(main, Margins);

        TReportDesignerDialog &dialog = ReportDesignerDialog();
        dialog.AvailableDatasetNames = names;
        // The unit's settings table of module L, which templates print from.
        dialog.AvailableDatasetNames << QStringLiteral("taFirma");
        dialog.RunDataSets.clear();
        for (const TRunDataSet &entry : DataSets)
            if (entry.DataSet)
                dialog.RunDataSets.push_back(entry.DataSet);
        for (const QPointer<TQuery> &query : AuxQueries)
            dialog.RunDataSets.push_back(query.data());
        if (main)
            dialog.RunDataSets.push_back(main);
        dialog.DataSetForm = RunForm ? RunForm.data() : static_cast<QObject *>(TfmMain::Instance());
        dialog.UseDataModules = true;
        PointDialogAt(dialog, *this);

        // Detail tables follow their masters while the report is generated.
        for (const QString &name : names)
            if (auto *table = qobject_cast<TTable *>(dialog.FindDataSet(name)))
                if (TDataSource *master = table->MasterSource(); master && master->DataSet())
                    master->DataSet()->EnableControls();
    } catch (const std::exception &e) {
        success = false;
        MsgInfo(MarkedSource ? MarkedSource->DisplayLabel() : QString(), QString::fromUtf8(e.what()));
    }
    return success;
}

TQuery *TReportRec::GroupedRows(TDataSet *dataSet, const QString &filter, TFilterOptions options) {
    auto *table = qobject_cast<TTable *>(dataSet);
    if (!table)
        return nullptr;
    TExIniFile ini(FileName());
    const TAutoReportSettings settings = VzhledSettings(ini);
    QStringList order;
    for (const QString &group : settings.GroupFields.split(u';', Qt::SkipEmptyParts))
        order << group.trimmed();
    if (order.isEmpty())
        return nullptr;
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
        query->Open();
        ApplyFilterText(query.get(), filter, options);
        query->First();
    } catch (const std::exception &e) {
        qCWarning(lcReports).noquote()
            << "the rows of" << dataSet->objectName() << "print in the table's order:" << e.what();
        return nullptr;
    }
    TQuery *opened = query.release();
    opened->DisableControls();
    AuxQueries.push_back(opened);
    PrevezmiFormaty(*opened);
    return opened;
}

QString TReportRec::BuildAutoTemplate(TDataSet *dataSet, const TReportMargins &margins) {
    if (!dataSet)
        return QString();
    const bool ofTheRun = std::any_of(DataSets.begin(), DataSets.end(),
                                      [&](const TRunDataSet &entry) { return entry.DataSet == dataSet; });
    if (!ofTheRun)
        ApplyNazev2Navesti(*dataSet);
    TExIniFile ini(FileName());
    TAutoReportSettings settings = VzhledSettings(ini);
    settings.Title = GetNazev();
    settings.SelectionText = Selection;
    settings.LeftMargin = margins[0];
    settings.TopMargin = margins[1];
    settings.RightMargin = margins[2];
    settings.BottomMargin = margins[3];
    const QString path = TemporaryTemplateName();
    AutoTemplate = path;
    dataSet->DisableControls();
    try {
        CreateAutoTemplate(path, *dataSet, settings);
    } catch (...) {
        dataSet->EnableControls();
        throw;
    }
    dataSet->EnableControls();
    return path;
}

// ---- the runs ------------------------------------------------------------------------------------

TReportDesignerDialog &ReportDesignerDialog() {
    if (TfmMain *main = TfmMain::Instance())
        return *main->ReportDesignerDialog1();
    return RunState().dialog;
}

void SetPreviewReport(TReportRec *report) {
    RunState().previewReport = report;
}

TReportRec *PreviewReportRun() {
    return RunState().previewReport;
}

bool JeZakladniSestava(const QString &group) {
    const TReportGroup *found = ReportGroups() ? ReportGroups()->FindGroup(group) : nullptr;
    return found && found->DefaultDefinition();
}

void TiskZakladniSestavy(const QString &group, bool preview) {
    const TReportGroup *found = ReportGroups() ? ReportGroups()->FindGroup(group) : nullptr;
    TReportRec *report = found ? found->DefaultDefinition() : nullptr;
    if (!report) {
        MsgInfo(QString(),
                QStringLiteral("Základní sestava není definována.\nZákladní sestavu určíte ve Správci sestav "
                               "(Ctrl+P) pomocí kontextového menu \nv okénku se seznamem sestav."));
        return;
    }
    const TReportPrintSettings print = report->ReadPrintSettings();
    int kind = 0;
    if (print.RozsahTisku == 1) {
        kind = 1;
    } else {
        if (print.Table && print.Table->Filtered())
            kind = 3;
        if (print.Table && print.Table->MarkedRows() && print.Table->MarkedRows()->Count() > 0) {
            // Reading the marks' condition moves the table: it comes back to its record.
            const TBookmark mark = print.Table->GetBookmark();
            if (!print.Table->MarkedRows()->GetSQLCondition(QString()).isEmpty())
                kind = 2;
            if (!mark.isEmpty() && print.Table->BookmarkValid(mark))
                print.Table->GotoBookmark(mark);
        }
    }
    const TfmMain::TOkrajeTiskarny printer = PrinterSettingsOf(print.Printer);
    TfmMain::TRozsahTisku period;
    if (TfmMain *main = TfmMain::Instance())
        period = main->LoadRozsahTisku();
    report->BeginRun();
    try {
        QString templatePath;
        bool present = false;
        const bool ok =
            report->Prepare(0, kind, period.DatumOd, period.DatumDo, period.OdNastaveno, period.DoNastaveno,
                            printer.MensiFormat, MarginsOf(printer), templatePath, present);
        SetPreviewReport(report);
        if (ok) {
            TReportDesignerDialog &dialog = ReportDesignerDialog();
            dialog.PrinterSettings.PrinterIndex = FormsHost().Settings().PrinterIndex();
            dialog.PrinterSettings.Copies = print.Kopii;
            if (preview)
                dialog.Preview(templatePath);
            else
                PrintCopies(dialog, templatePath, print.Kopii, printer.UmiKopie);
        }
    } catch (const std::exception &e) {
        ShowException(e);
    }
    report->EndRun();
    ReleaseDialog();
}

void PrintGridAsReport(TFDBGrid *grid, const QString &title, const QString &emptyText, bool preview) {
    TDataSet *dataSet = grid ? grid->DataSet() : nullptr;
    if (!dataSet || !PostIfEditing(dataSet))
        return;
    const TBookmark position = dataSet->Active() ? dataSet->GetBookmark() : TBookmark();
    const TFilterInfo filter = SavedFilterOf(dataSet);
    dataSet->DisableControls();
    TReportRec local;
    TReportRec &report = StandAloneReport() ? *StandAloneReport() : local;
    report.BeginRun();
    QString templatePath;
    try {
        TReportDesignerDialog &dialog = ReportDesignerDialog();
        {
            WaitCursor wait;
            auto *table = qobject_cast<TFTable *>(dataSet);
            QString caption;
            if (table && table->MarkedRows() && table->MarkedRows()->Count() > 0) {
                const TPrintRangeTexts marked = GetPrintRangeTexts(table, 2);
                caption = marked.Caption;
                if (!marked.FilterCondition.isEmpty())
                    ApplyFilterText(table, marked.FilterCondition, marked.FilterOptions);
            } else if (table) {
                caption = GetPrintRangeTexts(table, table->Filtered() ? 3 : 0).Caption;
            } else if (dataSet->Filtered()) {
                caption = QStringLiteral("Podle filtru '%1'").arg(dataSet->Filter());
            } else {
                caption = QStringLiteral("Všechny záznamy");
            }
            const TfmMain::TOkrajeTiskarny printer = PrinterSettingsOf(FormsHost().Settings().PrinterName());
            templatePath = TemporaryTemplateName();
            CreateGridTemplate(templatePath, *grid, title, emptyText, caption);
            dialog.AvailableDatasetNames = QStringList{dataSet->objectName()};
            dialog.UseDataModules = true;
            dialog.RunDataSets = {dataSet};
            auto *form = qobject_cast<TfmAbs *>(dataSet->parent());
            dialog.DataSetForm =
                form ? static_cast<QObject *>(form) : static_cast<QObject *>(TfmMain::Instance());
            report.SetSelection(caption, MarginsOf(printer));
            PointDialogAt(dialog, report);
            SetPreviewReport(&report);
        }
        dialog.PrinterSettings.Copies = 1;
        dialog.PrinterSettings.PrinterIndex = FormsHost().Settings().PrinterIndex();
        if (preview)
            dialog.Preview(templatePath);
        else
            dialog.Design(templatePath);
    } catch (const std::exception &e) {
        ShowException(e);
    }
    if (!templatePath.isEmpty() && !QFile::remove(templatePath))
        qCWarning(lcReports).noquote() << "the grid's template" << templatePath << "is not deleted";
    PutFilterBack(filter);
    if (!position.isEmpty() && dataSet->Active() && dataSet->BookmarkValid(position))
        dataSet->GotoBookmark(position);
    dataSet->EnableControls();
    report.EndRun();
    ReleaseDialog();
}

namespace {

// The design run of a prepared definition: the backup of its own template, the designer, and the
// code of a definition whose template changed.
void DesignTemplate(TReportRec &report, TReportDesignerDialog &dialog, const QString &templatePath,
                    bool own) {
    const QString backup = own ? TemplateBackupPath(templatePath) : QString();
    if (own && !QFileInfo::exists(backup) && !CopyFileKeepingTime(templatePath, backup))
        MsgError(QString(),
                 QStringLiteral("Chyba při zálohování souboru s předlohou sestavy\n%1\nOriginál předlohy "
                                "nebude možno po případných změnách obnovit.")
                     .arg(backup));
    dialog.Design(templatePath);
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
    if (size != backupSize || time.value() != backupTime.value())
        report.MarkTemplateEdited();
}

} // namespace

void RunReport(TReportRec &report, const TReportRunRequest &request) {
    if (report.Running()) {
        MsgInfo(QString(),
                QStringLiteral("Příprava sestavy %1 právě probíhá, prosím vyčkejte.").arg(report.GetNazev()));
        return;
    }
    // An open preview of this definition comes to the front; the print command prints its
    // pages and ends there, so one command never prints the report twice.
    for (TfmPreview *preview : OpenPreviews()) {
        if (!IsPreviewOfReport(preview, &report))
            continue;
        preview->ShowExisting();
        if (request.Mode == 1) {
            preview->PreviewPrint(false);
            return;
        }
        break;
    }
    report.BeginRun();
    try {
        const QString printerName =
            request.Printer.isEmpty() ? FormsHost().Settings().PrinterName() : request.Printer;
        const TfmMain::TOkrajeTiskarny printer = PrinterSettingsOf(printerName);
        TDateTime od, doDate;
        const bool useOd = TryStrToDate(request.DatumOd, od);
        const bool useDo = TryStrToDate(request.DatumDo, doDate);
        if (!useOd)
            od = TDateTime();
        if (!useDo)
            doDate = TDateTime();
        QString templatePath;
        bool own = false;
        const bool ok =
            report.Prepare(request.Mode, request.Mode == 2 ? 0 : request.RangeKind, od, doDate, useOd, useDo,
                           printer.MensiFormat, MarginsOf(printer), templatePath, own);
        TReportDesignerDialog &dialog = ReportDesignerDialog();
        switch (request.Mode) {
        case 0:
            SetPreviewReport(&report);
            if (ok) {
                dialog.PrinterSettings.PrinterIndex = PrinterIndexOf(printerName);
                dialog.PrinterSettings.Copies = request.Copies;
                dialog.Preview(templatePath);
            }
            break;
        case 1:
            if (ok) {
                dialog.PrinterSettings.PrinterIndex = PrinterIndexOf(printerName);
                PrintCopies(dialog, templatePath, request.Copies, printer.UmiKopie);
            }
            break;
        case 2:
            if (ok) {
                dialog.PrinterSettings.PrinterIndex = PrinterIndexOf(printerName);
                dialog.PrinterSettings.Copies = request.Copies;
                DesignTemplate(report, dialog, templatePath, own);
            }
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        ShowException(e);
    }
    report.EndRun();
    ReleaseDialog();
}
