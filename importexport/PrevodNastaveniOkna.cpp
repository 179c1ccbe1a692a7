/*
 * Copies the settings first and then, if a main window exists, has it load them from the user's
 * file and save them back.
 */
#include "importexport/PrevodNastaveniOkna.h"

#include "forms/FormMain.h"
#include "importexport/PrevodNastaveni.h"
#include "lib/IniFiles.h"

bool PrevedNastaveniProgramu(const QString &slozka) {
    if (!PrevedNastaveni(slozka))
        return false;
    if (TfmMain *hlavni = TfmMain::Instance()) {
        TExIniFile ini(hlavni->GetUserIniFileName());
        hlavni->LoadFromIni(ini);
        hlavni->SaveToIni(ini);
        ini.UpdateFile();
    }
    return true;
}
