/*
 * Turns a key violation reported by the database engine into a message of the program's own. The
 * exception's entries are walked one by one; a matching entry shows the message, sets the action
 * for the dataset layer and moves the focus, in that order.
 */
#include "system/KeyViolation.h"

#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"

void HandleKeyViolation(TDataSet *dataSet, const EDatabaseError &error, TDataAction &action) {
    const auto *engineError = dynamic_cast<const EDBEngineError *>(&error);
    // A database error without engine entries leaves `action` as the caller set it.
    if (!engineError)
        return;
    for (const DBErrorEntry &entry : engineError->Entries()) {
        if (entry.ErrorCode != dbierr::KeyViol)
            continue;
        const auto *fTable = dynamic_cast<TFTable *>(dataSet);
        const QString label = fTable && !fTable->DisplayLabel().isEmpty() ? fTable->DisplayLabel()
                              : dataSet                                   ? dataSet->Name()
                                                                          : QString();
        MsgErrorList(QStringLiteral("Nesrovnalosti - ") + label,
                     {QStringLiteral("Hodnota klíčového údaje je již použitá v jiném záznamu. Zadejte jinou "
                                     "hodnotu klíčového údaje.")});
        action = daAbort;
        auto *table = dynamic_cast<TTable *>(dataSet);
        if (table && table->IndexDefs()->Count() > 0) {
            // Index 0 is taken as the primary key; for its fields "A;B" the focus goes to A.
            const QString first = table->IndexDefs()->Items(0).Fields.section(u';', 0, 0);
            if (TField *field = table->FindField(first))
                field->FocusControl();
        }
    }
}
