// A window reaching past the datasets into the engine: refused like a library doing so.
#include "platform/db/TTable.h"
#include "platform/paradox/Collation.h"
