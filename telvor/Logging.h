#pragma once
// The logging category of the telephone-number conversion tool: what it passes over (a unit
// whose folder name cannot be used, a value that does not fit the address book) leaves a
// warning here.

#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTelvor)
