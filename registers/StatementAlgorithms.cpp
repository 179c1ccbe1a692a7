// The statement algorithms (LALGORIT.DB) of module L: one row per line of a financial
// statement, with its formula and the values the statements recalculation stores. While the
// recalculation runs (modal, on the main thread) it writes the values without the user's right
// to edit the algorithms.

#include "registers/DmL.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TNumericFields.h"
#include "registers/StatementCatalogue.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"

void TdmL::InstallAlgoritmyRules() {
    taAlgoritmy->BeforeOpen = [this](TDataSet *) {
        if (!CreatePersistentFields(taAlgoritmy))
            return;
        AddCalcField(taAlgoritmy, ftString, QStringLiteral("CaNazevVykazu"), 80);
        if (auto *hodnota =
                qobject_cast<TNumericField *>(taAlgoritmy->FieldByName(QStringLiteral("Hodnota"))))
            hodnota->SetDisplayFormat(QStringLiteral(",0.##"));
    };
    SetRightsEntity(taAlgoritmy, EntitaAlgoritmyVykazu);
    taAlgoritmy->BeforeInsert = [this](TDataSet *dataSet) { CheckRights(dataSet, true); };
    taAlgoritmy->BeforeEdit = [this](TDataSet *dataSet) {
        if (!PrepocetVykazuBezi())
            CheckRights(dataSet, false);
    };
    taAlgoritmy->BeforeDelete = [](TDataSet *) { SystemApp().BoUser().CheckDelete(EntitaAlgoritmyVykazu); };
    taAlgoritmy->BeforePost = [this](TDataSet *) {
        if (const QString chyba = UpravRadekAlgoritmu(); !chyba.isEmpty()) {
            MsgError(QString(), chyba);
            taAlgoritmy->FieldByName(QStringLiteral("Spec"))->FocusControl();
            throw EAbort();
        }
    };
    taAlgoritmy->OnCalcFields = [](TDataSet *dataSet) {
        dataSet->FieldByName(QStringLiteral("CaNazevVykazu"))
            ->SetAsString(KatalogVykazuProvider()
                              .NazevVykazu(dataSet->FieldByName(QStringLiteral("VykazId"))->AsString())
                              .left(80));
    };
}

QString TdmL::UpravRadekAlgoritmu() {
    for (const char *name : {"VykazId", "Spec"}) {
        TField *field = taAlgoritmy->FieldByName(QLatin1String(name));
        const QString upper = field->AsString().toUpper();
        if (field->AsString() != upper)
            field->SetAsString(upper);
    }
    // A row is named by its part and number ("RA12"); a digit as the part would read back as
    // part of the number and name another row. The computation only stores values, also in
    // rows kept from older data.
    const QString part = taAlgoritmy->FieldByName(QStringLiteral("Spec"))->AsString();
    if (!PrepocetVykazuBezi() && !part.isEmpty() && !part.at(0).isLetter())
        return QStringLiteral("Část řádku musí být písmeno.");
    return {};
}
