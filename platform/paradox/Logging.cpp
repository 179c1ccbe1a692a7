/*
 * Defines the logging category under which swallowed engine errors are reported.
 */
#include "platform/paradox/Logging.h"

Q_LOGGING_CATEGORY(lcParadox, "varnel.paradox")
