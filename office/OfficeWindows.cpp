/*
 * Gives the rest of the program its way to the office windows: the provider forwards show requests
 * to the free opener functions, and a separate call registers the window creators with a host. At
 * start-up ObnovKFormulare walks a table pairing window names with openers and passes each pair to
 * CreateStartUpForm.
 */
#include "office/OfficeWindows.h"

#include "forms/FormsProviders.h"
#include "forms/OfficeWindows.h"
#include "forms/StartUpForms.h"
#include "office/FormKJizdy.h"
#include "office/FormKRegistry.h"
#include "office/FormKSpotreby.h"
#include "registers/LFormulare.h"
#include "system/WindowNames.h"

#include <QtCore/QPointer>

namespace {

class TOfficeWindows : public TOfficeWindowsProvider {
public:
    // The leading :: selects the free function; without it the method would call itself without
    // end.
    void ShowKAuta() override { ::ShowKAuta(); }
    void ShowKCesty() override { ::ShowKCesty(); }
    void ShowKJizdy() override { ::ShowKJizdy(); }
    void ShowKSpotreby() override { ::ShowKSpotreby(); }
    void ShowKTypySpotreb() override { ::ShowKTypySpotreb(); }
    void ObnovKFormulare(TExIniFile &ini) override {
        const struct {
            const char *className;
            bool (*zobraz)();
        } okna[] = {{kOknoKAuta, ::ShowKAuta},
                    {kOknoKJizdy, ::ShowKJizdy},
                    {kOknoKTypySpotreb, ::ShowKTypySpotreb},
                    {kOknoKSpotreby, ::ShowKSpotreby},
                    {kOknoKCesty, ::ShowKCesty}};
        for (const auto &okno : okna) {
            const QString name = QLatin1String(okno.className);
            QPointer<TfmAbs> form = OtevrenyFormular(name);
            CreateStartUpForm(ini, name, form, true, [&]() -> TfmAbs * {
                // The opener returns a bool, not the window, so the form is looked up again by
                // name once it has run.
                okno.zobraz();
                return OtevrenyFormular(name);
            });
        }
    }
};

} // namespace

void RegisterOfficeForms(TFormsHost &host) {
    RegisterKRegistrForms(host);
    RegisterKJizdyForm(host);
    RegisterKSpotrebyForm(host);
}

void RegisterOfficeWindows() {
    FormsProviders().OfficeWindows.Register(std::make_unique<TOfficeWindows>());
}
