#include "forms/FormsSetup.h"

#include "forms/FormBarvy.h"
#include "forms/FormFirmy.h"
#include "forms/FormGrMapa.h"
#include "forms/FormKalkulacka.h"
#include "forms/FormNastPrg.h"
#include "forms/FormUzivatele.h"
#include "forms/FormsProviders.h"
#include "forms/MainCommands.h"
#include "forms/MsgList.h"
#include "forms/Pohledy.h"
#include "lib/ExternalPrograms.h"
#include "system/PrgParam.h"
#include "system/SystemApp.h"

#include <memory>

namespace {

// The forms' own dialogs: the calculator, the pick list and the colour dialogs.
class TFormsDialogs : public TFormsDialogsProvider {
public:
    bool Calculator(double &value) override { return ShowKalkulackaValue(value); }
    int ShowMsgListChoice(const QString &caption, const QStringList &list, int index) override {
        return ::ShowMsgListChoice(caption, list, index).index;
    }
    void ShowColorDialog(TfmAbs &form) override { ShowBarvy(form); }
    void ShowDataColorDialog(TfmAbs &form) override { ShowBarvyDb(form); }
    void ShowMsgColorDialog(TfmAbs &form) override { ShowBarvyMsg(form); }
    void Kalkulacka() override {
        double value = 0;
        Calculator(value);
    }
};

// The program's own windows: the users and units managers, the program map, the program settings
// and the help.
class TFormsProgramWindows : public TProgramWindowsProvider {
public:
    // Open managers read their lists again: names, units and rights may have changed under them.
    void RefreshManagers() override {
        if (TfmFirmy *firmy = fmFirmy())
            firmy->ReloadList();
        if (TfmUzivatele *uzivatele = fmUzivatele())
            uzivatele->ReloadList();
    }
    void ZobrazUzivatele() override { OpenUzivatele(); }
    void ZobrazMapu() override { ::ZobrazMapu(); }
    void ZobrazFirmy() override { OpenFirmy(); }
    void ZobrazNastaveniProgramu(int page) override { ::ZobrazNastaveniProgramu(page); }
    void ZobrazNapovedu() override {
        OpenHelpTopic(SystemApp().PrgParam().GetHelpFile(), QStringLiteral("JakZacit"));
    }
};

} // namespace

void RegisterForms() {
    TFormsProviders &forms = FormsProviders();
    forms.Views.Register(std::make_unique<TPohledyViews>());
    forms.Dialogs.Register(std::make_unique<TFormsDialogs>());
    forms.ProgramWindows.Register(std::make_unique<TFormsProgramWindows>());
    forms.MenuCommands.Register(std::make_unique<TMainMenuCommands>());
}
