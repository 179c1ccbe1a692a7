#pragma once
// The report data preparation registers its providers of the lower layers in the application
// object: the open-item selection of the year-end closing.

void RegisterReportData();
