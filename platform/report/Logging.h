#pragma once
// The logging category of the report engine: conditions that gave an error, missing images,
// texts cut at the page end, exports that failed.

#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcReport)
