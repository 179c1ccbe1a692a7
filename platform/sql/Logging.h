#pragma once
// The logging category of local SQL: errors that an operation deliberately swallows still
// leave a warning here.

#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSql)
