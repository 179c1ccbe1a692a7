#include "platform/report/Logging.h"

Q_LOGGING_CATEGORY(lcReport, "varnel.report")
