/*
 * Configures the office's vehicle, route and consumption type registers on one shared base and
 * makes them reachable by class name. Each concrete window passes its source, rights entity,
 * columns and navigator flag to TfmKRegistr, which picks the hub events by that flag and, when it
 * is set, passes saves and deletes in its table on to the forms with a tree. The openers use the
 * same name constants under which the creators are registered, so registration has to come before
 * a window can be made.
 */
#include "office/FormKRegistry.h"

#include "forms/FormsHost.h"
#include "office/DmK.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "registers/LFormulare.h"
#include "system/NotifyEvents.h"
#include "system/RightsCatalogue.h"
#include "system/WindowNames.h"

#include "ui_KAuta.h"

// Turns the null that dmK() gives without a module into an exception, so callers use the reference
// unchecked. Code that may run when the module is gone asks dmK() itself, as RegistrHub does.
TdmK &ModulK() {
    TdmK *k = dmK();
    if (!k)
        throw EAssertionFailed(QStringLiteral("Datovy modul K neexistuje"));
    return *k;
}

namespace {

// The finder's order.
const TFormularModulu kKFormulare[] = {
    {kOknoKAuta, ShowKAuta},
    {kOknoKTypySpotreb, ShowKTypySpotreb},
    {kOknoKCesty, ShowKCesty},
};

} // namespace

// The caption is read as UTF-8 because it may hold accented letters, as "Typy spotřeb" does; the
// object name is plain Latin-1.
TfmKRegistr::TfmKRegistr(const char *objectName, const char *caption, TDataSource *source, qint32 entita,
                         std::vector<Column> columns, int helpContext, bool navigatory)
    : TfmGRegistr(source, entita, std::move(columns)), m_navigatory(navigatory) {
    setObjectName(QLatin1String(objectName));
    setWindowTitle(QString::fromUtf8(caption));
    if (helpContext != 0)
        setProperty("helpContext", helpContext);
    // The registers the trees show hear their deletes too.
    SetHubFlags(navigatory ? nh::All : nh::FirstFour);
}

TfmKRegistr::~TfmKRegistr() = default;

TNotifyEvents *TfmKRegistr::RegistrHub() const {
    TdmK *k = dmK();
    return k ? k->Hub(RegistrSource()) : nullptr;
}

TfmAbs *TfmKRegistr::FindAgendaForm(const QString &className, bool open, bool *alreadyOpen,
                                    bool *known) const {
    return NajdiKFormular(className, open, alreadyOpen, known);
}

// Only the state is tested, so an edit that is cancelled and falls back to browse notifies the
// trees just as a saved one does.
void TfmKRegistr::StateChange(TDataSource *source) {
    TfmGRegistr::StateChange(source);
    if (m_navigatory && source == m_source && source->DataSet() && source->DataSet()->State() == dsBrowse)
        NotifyNavigatorForms(source->DataSet());
}

// A delete need not change the table's state, so it is reported here and not left to StateChange.
void TfmKRegistr::AfterDelete(TDataSet *dataSet) {
    TfmGRegistr::AfterDelete(dataSet);
    if (m_navigatory && dataSet == m_source->DataSet())
        NotifyNavigatorForms(dataSet);
}

TfmKAuta::TfmKAuta()
    : TfmKRegistr(
          "fmKAuta", "Seznam vozidel", ModulK().dsAuta, EntitaVozidla,
          {{"Vozidlo", 0}, {"Nazev", 0}, {"SPZ", 0}, {"CisMotoru", 0}, {"Palivo", 0}, {"ObsahValcu", 0}},
          -60202010, true),
      m_detail(std::make_unique<Ui::fmKAuta>()) {
    m_designSize = {640, 560};
}

TfmKAuta::~TfmKAuta() = default;

void TfmKAuta::SetupDetail(QWidget *contents) {
    SetupDetailUi(*m_detail, contents);
}

TfmKCesty::TfmKCesty()
    : TfmKRegistr("fmKCesty", "Seznam cest", ModulK().dsCesty, EntitaOpakovaneCesty,
                  {{"Cesta", 0}, {"Odkud", 0}, {"Pres", 0}, {"Kam", 0}, {"Ucel", 0}}, -60202020, false) {}

// The zero help context leaves the helpContext property unset.
TfmKTypySpotreb::TfmKTypySpotreb()
    : TfmKRegistr("fmKTypySpotreb", "Typy spotřeb", ModulK().dsTypySP, EntitaTypySpotreb,
                  {{"Spotreba", 0}, {"Nazev", 0}, {"Jednotka", 0}, {"Sazba", 0}, {"SazbaSnizena", 0}}, 0,
                  true) {}

// On a hit in the office table, known becomes true whether or not a form came back, and either
// output pointer may be null. On a miss neither is touched here; module L's finder answers for
// them.
TfmAbs *NajdiKFormular(const QString &className, bool open, bool *alreadyOpen, bool *known) {
    bool already = false;
    TfmAbs *form = nullptr;
    if (NajdiFormularModulu(kKFormulare, className, open, already, form)) {
        if (alreadyOpen)
            *alreadyOpen = already;
        if (known)
            *known = true;
        return form;
    }
    return NajdiLFormularOkna(className, open, alreadyOpen, known);
}

bool ShowKAuta() {
    return ZobrazFormular(kOknoKAuta);
}
bool ShowKCesty() {
    return ZobrazFormular(kOknoKCesty);
}
bool ShowKTypySpotreb() {
    return ZobrazFormular(kOknoKTypySpotreb);
}

void RegisterKRegistrForms(TFormsHost &host) {
    host.RegisterAgendaForm(QLatin1String(kOknoKAuta),
                            [] { return static_cast<TfmAbs *>(CreateForm<TfmKAuta>()); });
    host.RegisterAgendaForm(QLatin1String(kOknoKCesty),
                            [] { return static_cast<TfmAbs *>(CreateForm<TfmKCesty>()); });
    host.RegisterAgendaForm(QLatin1String(kOknoKTypySpotreb),
                            [] { return static_cast<TfmAbs *>(CreateForm<TfmKTypySpotreb>()); });
}
