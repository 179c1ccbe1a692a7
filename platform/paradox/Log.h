#pragma once
// The engine's log: what it does on its own behalf that a person may want to trace (a lock file
// opened anew, a leftover file it could not remove).

#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcParadox)
