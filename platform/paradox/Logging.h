#pragma once
// The logging category of the Paradox engine: errors that an operation deliberately swallows still
// leave a warning here.

#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcParadox)
