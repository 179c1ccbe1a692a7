/*
 * Forwards to the lock layer, sparing callers the engine's header.
 */
#include "platform/db/Operation.h"

#include "platform/paradox/LockFile.h"

void BeginOperation() {
    px::lock::beginOperation();
}
