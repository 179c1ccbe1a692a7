/*
 * Defines the one logging category that the agendas' code shares.
 */
#include "agendas/Logging.h"

Q_LOGGING_CATEGORY(lcAgendas, "varnel.agendas")
