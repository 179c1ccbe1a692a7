#pragma once
// The report data preparation registers its providers of the lower layers in the application
// object: the open-item selection of the year-end closing and the data routines of the report
// types.

void RegisterReportData();
