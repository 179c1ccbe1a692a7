/*
 * Defines the logging category to which this subsystem's sources write warnings.
 */
#include "system/Logging.h"

Q_LOGGING_CATEGORY(lcSystem, "varnel.system")
