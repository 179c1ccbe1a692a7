#pragma once
// The logging category of the window base: errors that left an event handler leave a warning
// here besides their box.

#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUi)
