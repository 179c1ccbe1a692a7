/*
 * Defines the category object through which the engine's log messages pass.
 */
#include "platform/paradox/Log.h"

Q_LOGGING_CATEGORY(lcParadox, "varnel.paradox")
