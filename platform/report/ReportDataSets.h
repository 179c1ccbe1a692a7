#pragma once
// How a report finds its datasets: by name, through a resolver the caller gives (the report run
// offers the datasets of its definition and of the data modules). The template names its main
// dataset, the datasets of its sub-detail bands, and the "ds" of every "ds.F" and database
// text; a name the resolver does not know refuses the report before anything is generated.

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <utility>
#include <vector>

class TDataSet;

class TReportDataResolver {
public:
    virtual ~TReportDataResolver() = default;
    // The dataset of that name (letter case ignored); null when there is none.
    virtual TDataSet *FindDataSet(const QString &name) = 0;
};

// A resolver over a list of datasets, each under its component name or a name given.
class TReportDataSets : public TReportDataResolver {
public:
    // An empty name takes the dataset's component name.
    void Add(TDataSet *dataSet, const QString &name = QString());
    TDataSet *FindDataSet(const QString &name) override;
    QStringList Names() const;

private:
    std::vector<std::pair<QString, QPointer<TDataSet>>> m_list;
};
