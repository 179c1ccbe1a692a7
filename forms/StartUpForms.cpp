#include "forms/StartUpForms.h"

#include "forms/FormsHost.h"
#include "lib/IniFiles.h"

void CreateStartUpForm(TExIniFile &ini, const QString &className, TfmAbs *existing,
                       const std::function<void()> &create, bool needsUnit) {
    if (existing)
        return;
    if (needsUnit && !(FormsHost().CurrentFirmaId && FormsHost().CurrentFirmaId() != 0))
        return;
    if (ini.ReadBool(QStringLiteral("StartUp"), className, false))
        create();
}
