#include "reports/Logging.h"

Q_LOGGING_CATEGORY(lcReports, "varnel.reports")
