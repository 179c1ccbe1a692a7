// The lists' side of the change notices (TdmL::ZmenaTabulky): what a committed save wrote through
// another cursor reaches every browsing table of that file in module C and module L.

#include "accounting/DmC.h"
#include "lib/DataSetUtils.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"

void TdmC::ObnovSeznamy(const QString &tabulka) {
    QList<TTable *> tabulky = findChildren<TTable *>();
    if (TdmL *l = dmL())
        tabulky += l->findChildren<TTable *>();
    for (TTable *t : tabulky)
        if (t->TableName().compare(tabulka, Qt::CaseInsensitive) == 0)
            RefreshBrowsing(t);
}
