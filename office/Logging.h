#pragma once
// The logging category of the office module: errors it swallows (a table left in batch mode that
// cannot be put back) still leave a warning here.

#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcOffice)
