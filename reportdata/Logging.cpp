/*
 * Defines the log category that Qt filter rules address as varnel.reportdata.
 */
#include "reportdata/Logging.h"

Q_LOGGING_CATEGORY(lcReportData, "varnel.reportdata")
