/*
 * Provides the one definition behind the lcSql declaration in the header.
 */
#include "platform/sql/Logging.h"

Q_LOGGING_CATEGORY(lcSql, "varnel.sql")
