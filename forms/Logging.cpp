/*
 * Defines the logging category under which the forms write messages.
 */
#include "forms/Logging.h"

Q_LOGGING_CATEGORY(lcForms, "varnel.forms")
