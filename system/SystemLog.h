#pragma once
// The logging category of the system core: errors that a routine swallows still leave a trace.

#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSystem)
