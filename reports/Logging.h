#pragma once
// The logging category of the report framework: definitions that are not read, folders that
// cannot be made and shipped definitions that cannot be written leave a warning here.

#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcReports)
