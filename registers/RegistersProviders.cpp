/*
 * Finds the registers' provider slots in the current application object's state.
 */
#include "registers/RegistersProviders.h"

#include "platform/core/Application.h"

TRegistersProviders &RegistersProviders() {
    return CurrentApplication().State<TRegistersProviders>();
}
