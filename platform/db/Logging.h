#pragma once
// The logging category of the dataset family: errors that an operation deliberately swallows still
// leave a warning here.

#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDb)
