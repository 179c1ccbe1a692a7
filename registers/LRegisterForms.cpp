#include "registers/LRegisterForms.h"

#include "platform/core/Exceptions.h"
#include "registers/DmL.h"
#include "system/NotifyEvents.h"

TdmL &ModulL() {
    TdmL *l = dmL();
    if (!l)
        throw EAssertionFailed(QStringLiteral("Datovy modul L neexistuje"));
    return *l;
}

void HubL(TNotifySubscriber *okno, TDataSource *source, unsigned flags, bool pripojit) {
    TdmL *l = dmL();
    TNotifyEvents *hub = l ? l->Hub(source) : nullptr;
    if (!hub)
        return;
    if (pripojit)
        hub->AddHooks(okno, flags);
    else
        hub->RemoveHooks(okno, flags);
}
