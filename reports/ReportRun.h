#pragma once
// What the runs of reports share without windows: the owner of the runs' auxiliary queries and
// the two data sources through which a run shows the dataset it prepared (dsAux) and a
// master-detail report's detail query (dsAuxDetail). The queries belong to the main window (or,
// without one, to an object of the application's), so that a second run of the same source finds
// the first one's query by its name.

#include "system/GenUtils.h"

class QObject;
class TDataSet;
class TDataSource;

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
