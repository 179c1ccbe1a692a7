#include "registers/LRegisterForms.h"

#include "platform/core/Exceptions.h"
#include "registers/DmL.h"

TdmL &ModulL() {
    TdmL *l = dmL();
    if (!l)
        throw EAssertionFailed(QStringLiteral("Datovy modul L neexistuje"));
    return *l;
}
