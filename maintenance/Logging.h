#pragma once
// The logging category of the data maintenance: failures that the run turns into protocol lines
// still leave a warning here.

#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMaintenance)
