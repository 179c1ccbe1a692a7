/*
 * Finds module L's notification hub for a data source and adds or removes a window's hooks there,
 * with the same flags both ways.
 */
#include "registers/LRegisterForms.h"

#include "registers/DmL.h"
#include "system/NotifyEvents.h"

TNotifyEvents *HubOfL(TDataSource *source) {
    TdmL *l = dmL();
    return l ? l->Hub(source) : nullptr;
}

void HubL(TNotifySubscriber *okno, TDataSource *source, unsigned flags, bool pripojit) {
    TNotifyEvents *hub = HubOfL(source);
    if (!hub)
        return;
    if (pripojit)
        hub->AddHooks(okno, flags);
    else
        hub->RemoveHooks(okno, flags);
}
