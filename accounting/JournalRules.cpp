// The journal table's own rules: its calculated amounts and display fields.

#include "accounting/DmC.h"

#include "lib/FTable.h"

void TdmC::InstallJournal() {
    const auto priprava = taDenik->BeforeOpen;
    taDenik->BeforeOpen = [this, priprava](TDataSet *d) {
        if (priprava)
            priprava(d);
        AddJournalAmountFields(d);
    };
    taDenik->OnCalcFields = [this](TDataSet *d) { CalcJournalAmounts(d); };
}
