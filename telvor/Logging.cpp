/*
 * Defines the category "varnel.telvor", under which the conversion's warnings are logged.
 */
#include "telvor/Logging.h"

Q_LOGGING_CATEGORY(lcTelvor, "varnel.telvor")
