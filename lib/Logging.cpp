#include "lib/Logging.h"

Q_LOGGING_CATEGORY(lcLib, "varnel.lib")
