#pragma once
// The logging category of the accounting data: errors that an operation deliberately swallows
// (a query that answers "nothing found" on failure) still leave a warning here.

#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAccounting)
