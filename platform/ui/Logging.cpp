/*
 * Defines the category whose messages logging rules select as varnel.ui.
 */
#include "platform/ui/Logging.h"

Q_LOGGING_CATEGORY(lcUi, "varnel.ui")
