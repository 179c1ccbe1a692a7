#include "reports/ReportRun.h"

#include "lib/IniFiles.h"
#include "lib/SqlTexts.h"
#include "lib/TextUtils.h"
#include "platform/core/Application.h"
#include "platform/core/Formatting.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDateTimeFields.h"
#include "platform/db/TNumericFields.h"
#include "platform/db/TTable.h"
#include "platform/report/ReportElements.h"
#include "platform/report/ReportModel.h"
#include "reports/Logging.h"
#include "reports/ReportFiles.h"
#include "reports/ReportRec.h"
#include "system/ReportWindows.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

#include <QtCore/QObject>

namespace {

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

// The dataset of a run entry: its object, else the data-module table of its name.
TDataSet *EntryDataSet(const TReportRec::TRunDataSet &entry) {
    if (entry.DataSet)
        return entry.DataSet;
    return FindDataModuleTable(entry.Name);
}

} // namespace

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

TFilterInfo SavedFilterOf(TDataSet *dataSet) {
    return TFilterInfo(dataSet, dataSet->OnFilterRecord(), dataSet->Filter(), dataSet->FilterOptions(),
                       dataSet->Filtered());
}

void PutFilterBack(const TFilterInfo &saved) {
    TDataSet *dataSet = saved.DataSet;
    if (!dataSet)
        return;
    if (dataSet->Filtered() == saved.Filtered && dataSet->Filter() == saved.Filter &&
        bool(dataSet->OnFilterRecord()) == bool(saved.OnFilterRecord) &&
        dataSet->FilterOptions() == saved.FilterOptions)
        return;
    try {
        dataSet->SetFiltered(false);
        dataSet->SetOnFilterRecord(saved.OnFilterRecord);
        dataSet->SetFilterOptions(saved.FilterOptions);
        dataSet->SetFilter(saved.Filter);
        dataSet->SetFiltered(saved.Filtered);
    } catch (const std::exception &e) {
        qCWarning(lcReports).noquote()
            << "the filter of" << dataSet->objectName() << "is not put back:" << e.what();
    }
}

// ---- the state of a run --------------------------------------------------------------------------

void TReportRec::BeginRun() {
    EndRun();
    AuxQueries.clear();
    DataSets.clear();
    SavedFilters.clear();
    AfterLoadedHook = nullptr;
    BeforeOpenHook = nullptr;
    RunForm = nullptr;
    MarkedSource = nullptr;
    SourceName.clear();
    AutoTemplate.clear();
    m_running = true;
}

void TReportRec::ReleaseDataSets() {
    if (!DataSets.empty()) {
        RestoreFilters();
        for (const TRunDataSet &entry : DataSets)
            if (TDataSet *dataSet = EntryDataSet(entry))
                dataSet->EnableControls();
        DataSets.clear();
    }
    SavedFilters.clear();
}

void TReportRec::EndRun() {
    ReleaseDataSets();
    TDataSource &aux = AuxDataSource();
    TDataSource &detail = AuxDetailDataSource();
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
    if (!AutoTemplate.isEmpty() && QFileInfo::exists(AutoTemplate) && !QFile::remove(AutoTemplate))
        qCWarning(lcReports).noquote() << "the automatic template" << AutoTemplate << "is not deleted";
    AutoTemplate.clear();
    m_running = false;
}

void TReportRec::SaveFilters() {
    SavedFilters.clear();
    for (const TRunDataSet &entry : DataSets) {
        TDataSet *dataSet = EntryDataSet(entry);
        if (qobject_cast<TTable *>(dataSet))
            SavedFilters.push_back(SavedFilterOf(dataSet));
        else
            SavedFilters.emplace_back(nullptr, TFilterRecordEvent(), QString(), TFilterOptions(), false);
    }
}

void TReportRec::RestoreFilters() {
    for (const TFilterInfo &saved : SavedFilters)
        PutFilterBack(saved);
}

// ---- conditions ----------------------------------------------------------------------------------

void TReportRec::PeriodConditions(TDateTime d1, TDateTime d2, bool useFrom, bool useTo, QString &filter,
                                  QString &sql, QString &caption) const {
    filter.clear();
    sql.clear();
    caption.clear();
    if (!MarkedSource)
        return;
    TExIniFile ini(FileName());
    const QStringList keys = ini.ReadSection(QStringLiteral("Obdobi"));
    for (const QString &key : keys) {
        TField *field = MarkedSource->FindField(key);
        if (!field)
            continue;
        const QString value = ini.ReadString(QStringLiteral("Obdobi"), key, QString());
        const bool from = useFrom && (value == u"Od" || value == u"OdDo");
        const bool to = useTo && (value == u"Do" || value == u"OdDo");
        QString keyFilter, keySql;
        if (from) {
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
    if (keys.size() > 1) {
        caption = filter;
        return;
    }
    if (keys.isEmpty())
        return;
    const QString value = ini.ReadString(QStringLiteral("Obdobi"), keys.first(), QString());
    const TField *field = MarkedSource->FindField(keys.first());
    const QString label = field ? field->DisplayLabel() : value;
    const QString od = FormatDateTime(QStringLiteral("ddddd"), d1);
    const QString doText = FormatDateTime(QStringLiteral("ddddd"), d2);
    if (value == u"Od" && useFrom)
        caption = QStringLiteral("Období od %1 (%2)").arg(od, label);
    else if (value == u"Do" && useTo)
        caption = QStringLiteral("Období do %1 (%2)").arg(doText, label);
    else if (value == u"OdDo" && useFrom && useTo)
        caption = QStringLiteral("Období %1 až %2 (%3)").arg(od, doText, label);
    else if (value == u"OdDo" && useFrom)
        caption = QStringLiteral("Období od %1 (%2)").arg(od, label);
    else if (value == u"OdDo" && useTo)
        caption = QStringLiteral("Období do %1 (%2)").arg(doText, label);
}

QString TReportRec::SubstituteRange(const QString &sql, const QString &range) {
    const QString rozsah = QStringLiteral("%%Rozsah");
    const QString whereRozsah = QStringLiteral("%%WhereRozsah");
    if (sql.contains(rozsah))
        return ReplaceAll(rozsah, sql, range.isEmpty() ? QString() : QStringLiteral("and ") + range);
    if (sql.contains(whereRozsah))
        return ReplaceAll(whereRozsah, sql, range.isEmpty() ? QString() : QStringLiteral("WHERE ") + range);
    return sql;
}

// ---- the designer dialog's events ----------------------------------------------------------------

void TReportRec::AfterReportLoaded(TReportTemplate &report) {
    if (auto *label = report.Find<TReportLabel>(QStringLiteral("PodminkaVyberu")))
        label->Caption = Selection;
    if (SmallFormat.On) {
        const std::vector<TReportBand *> details = report.BandsOf(TBandKind::Detail);
        if (!details.empty())
            details.front()->Height = SmallFormat.Height;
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
        default:
            break;
        }
    } else if (!MarginsFromTemplate) {
        report.LeftMargin = Margins[0];
        report.TopMargin = Margins[1];
        report.RightMargin = Margins[2];
        report.BottomMargin = Margins[3];
    }
    if (AfterLoadedHook)
        AfterLoadedHook(*this, report);
}

void TReportRec::BeforeOpenDataset(TDataSet &dataSet) {
    if (BeforeOpenHook)
        BeforeOpenHook(*this, dataSet);
}

void TReportRec::PrevezmiFormaty(TDataSet &query) {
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

void TReportRec::ApplyNazev2Navesti(TDataSet &dataSet) {
    TExIniFile ini(FileName());
    for (TField *field : dataSet.Fields())
        field->SetDisplayLabel(
            ini.ReadString(QStringLiteral("Nazev2Navesti"), field->FieldName(), field->DisplayLabel()));
}

void TReportRec::SetSelection(const QString &text, const TReportMargins &margins) {
    Selection = text;
    Margins = margins;
    SmallFormat.On = false;
    MarginsFromTemplate = false;
}
