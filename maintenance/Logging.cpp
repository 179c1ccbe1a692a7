/*
 * Defines the category object behind lcMaintenance(), which the header only declares.
 */
#include "maintenance/Logging.h"

Q_LOGGING_CATEGORY(lcMaintenance, "varnel.maintenance")
