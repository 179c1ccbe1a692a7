/*
 * Defines lcDb once; every includer of Logging.h shares it.
 */
#include "platform/db/Logging.h"

Q_LOGGING_CATEGORY(lcDb, "varnel.db")
