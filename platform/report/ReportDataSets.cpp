#include "platform/report/ReportDataSets.h"

#include "platform/db/TDataSet.h"

void TReportDataSets::Add(TDataSet *dataSet, const QString &name) {
    m_list.emplace_back(name.isEmpty() ? dataSet->Name() : name, dataSet);
}

TDataSet *TReportDataSets::FindDataSet(const QString &name) {
    for (const auto &[own, dataSet] : m_list)
        if (dataSet && own.compare(name, Qt::CaseInsensitive) == 0)
            return dataSet.data();
    return nullptr;
}

QStringList TReportDataSets::Names() const {
    QStringList names;
    for (const auto &entry : m_list)
        names << entry.first;
    return names;
}
