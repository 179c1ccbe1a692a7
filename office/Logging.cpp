/*
 * Defines the office's one log category, switched by the name varnel.office.
 */
#include "office/Logging.h"

Q_LOGGING_CATEGORY(lcOffice, "varnel.office")
