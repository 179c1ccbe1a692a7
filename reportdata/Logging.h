#pragma once
// The logging category of the report data preparation: a work table that could not be removed
// still leaves a warning here.

#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcReportData)
