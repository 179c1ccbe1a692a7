/*
 * Defines the logging category that the accounting code writes warnings to.
 */
#include "accounting/Logging.h"

Q_LOGGING_CATEGORY(lcAccounting, "varnel.accounting")
