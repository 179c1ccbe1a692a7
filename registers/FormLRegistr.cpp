/*
 * Provides eight register windows that share one configurable base and differ mainly in the
 * settings record their constructors pass to it. The base hands source, entity and columns to the
 * general register, then applies caption, hub flags and default values. When the unit changes,
 * CompanyChanged renews the caption from the unit's own wording and closes a window that does not
 * suit its kind of books. The data module must exist before a window is constructed, because the
 * constructors take their data sources from it. RegisterLRegistrForms gives the forms host a
 * creator for each window.
 */
#include "registers/FormLRegistr.h"

#include "forms/FormsHost.h"
#include "lib/DataControl.h"
#include "platform/db/TField.h"
#include "platform/ui/ControlEvents.h"
#include "registers/DmL.h"
#include "registers/LFormulare.h"
#include "system/NotifyEvents.h"
#include "system/RightsCatalogue.h"
#include "system/WindowNames.h"

#include "ui_LFirmaUct.h"
#include "ui_LMeny.h"
#include "ui_LSloupce.h"
#include "ui_LStred.h"
#include "ui_LTexty.h"
#include "ui_LTridy.h"
#include "ui_LVykony.h"
#include "ui_LZakazky.h"

void NapojVychoziHodnoty(QWidget *form, TDataSource *source, TVychoziHodnotaL vychozi) {
    for (QWidget *w : form->findChildren<QWidget *>()) {
        // TFDataControl is reached by a cast from each widget, which also passes over widgets that
        // are not data controls. Controls bound to another source are left alone, since the
        // default function knows only the fields of this one.
        auto *control = dynamic_cast<TFDataControl *>(w);
        if (!control || control->DataSource() != source)
            continue;
        control->OnDefaultDBValue = [vychozi](QObject *, TDataSet *, TField *field) {
            // The current value goes in first, so a field for which the function proposes nothing
            // gets its own value back. The module is looked up at the time of the request and not
            // kept from the time of connecting.
            QVariant value = field->Value();
            (ModulL().*vychozi)(field, value);
            field->SetValue(value);
        };
    }
}

// ---- the configured base ----------------------------------------------------------------------

TfmLRegistr::TfmLRegistr(TLRegistrNastaveni nastaveni)
    : TfmGRegistr(nastaveni.source, nastaveni.entita, nastaveni.columns), m_nastaveni(std::move(nastaveni)) {
    // The body reads m_nastaveni because the parameter has been moved from by now. The base could
    // still use the parameter, as bases are initialised before members.
    setObjectName(QLatin1String(m_nastaveni.objectName));
    setWindowTitle(QString::fromUtf8(m_nastaveni.caption));
    SetHubFlags(m_nastaveni.hubFlags);
}

TfmLRegistr::~TfmLRegistr() = default;

TNotifyEvents *TfmLRegistr::RegistrHub() const {
    return HubOfL(RegistrSource());
}

void TfmLRegistr::FormCreate() {
    TfmGRegistr::FormCreate();
    // Connecting comes after the base's FormCreate and is left out when no function is given; of
    // the windows below only the currencies give one.
    if (m_nastaveni.vychozi)
        NapojVychoziHodnoty(this, RegistrSource(), m_nastaveni.vychozi);
    if (m_nastaveni.titulek != TLRegistrTitulek::Pevny)
        CompanyChanged();
}

void TfmLRegistr::CompanyChanged() {
    TfmGRegistr::CompanyChanged();
    TdmL *l = dmL();
    // Without an open unit the caption stays as it was, at first the one set by the constructor.
    if (l && TdmL::JeFirmaOtevrena()) {
        const TTextyVarianty &texty = l->Texty();
        switch (m_nastaveni.titulek) {
        case TLRegistrTitulek::Strediska:
            SetCaption(texty.Strediska);
            break;
        case TLRegistrTitulek::Vykony:
            SetCaption(texty.Vykony);
            break;
        case TLRegistrTitulek::Zakazky:
            SetCaption(texty.Zakazky);
            break;
        case TLRegistrTitulek::SloupcePD:
            SetCaption(texty.SloupcePD);
            break;
        case TLRegistrTitulek::Pevny:
            break;
        }
    }
    // The window of the cash journal columns closes under double entry, the one of the account
    // classes under the other kind of books. The queued call is tied to this object, so it is
    // dropped if the window is gone before it runs.
    const bool podvojne = TdmL::JePodvojne();
    if ((m_nastaveni.zavreni == TLRegistrZavreni::Podvojne && podvojne) ||
        (m_nastaveni.zavreni == TLRegistrZavreni::BezPodvojneho && !podvojne)) {
        // A window being made is closed once it stands.
        if (IsCreatingOrDestroying())
            QMetaObject::invokeMethod(
                this, [this] { CloseForm(); }, Qt::QueuedConnection);
        else
            CloseForm();
    }
}

// ---- the eight windows ------------------------------------------------------------------------

namespace {
constexpr unsigned kVse = nh::FirstFour;
// Names its three events one by one; the texts and the journal columns use it, the other six
// windows use kVse.
constexpr unsigned kBezVlozeni = nh::DataChange | nh::StateChange | nh::AfterScroll;
} // namespace

// Writes the two members that are alike in all eight windows. The destructor has to be defined
// here, where the Ui class is complete, and each use must name a class with its own m_detail.
#define VARNEL_L_REGISTR_DETAIL(Trida)                                                                       \
    Trida::~Trida() = default;                                                                               \
    void Trida::SetupDetail(QWidget *contents) {                                                             \
        SetupDetailUi(*m_detail, contents);                                                                  \
    }

// The settings are filled by position, so the values must follow the order of the fields in
// TLRegistrNastaveni. A constructor that stops early, as those of Strediska, Vykony and Zakazky
// do, leaves the remaining fields at their defaults.
TfmLFirmaUct::TfmLFirmaUct()
    : TfmLRegistr({"fmLFirmaUct",
                   "Bankovní účty vlastní",
                   ModulL().dsFirmaUct,
                   EntitaNastaveniFirmy,
                   {{"NazevUctu", 0}, {"BaUcet", 0}, {"KodBanky", 0}, {"CaNazevBanky", 0}, {"Misto", 0}},
                   "",
                   kVse,
                   TLRegistrTitulek::Pevny,
                   TLRegistrZavreni::Nikdy,
                   {560, 380}}),
      m_detail(std::make_unique<Ui::fmLFirmaUct>()) {}
VARNEL_L_REGISTR_DETAIL(TfmLFirmaUct)

TfmAbs *TfmLFirmaUct::FindAgendaForm(const QString &className, bool open, bool *alreadyOpen,
                                     bool *known) const {
    // Agenda windows are looked up among those of this module, and both output flags are passed
    // through unchanged.
    return NajdiLFormularOkna(className, open, alreadyOpen, known);
}

TfmLTexty::TfmLTexty()
    : TfmLRegistr({"fmLTexty",
                   "Texty",
                   ModulL().dsTexty,
                   EntitaTexty,
                   {{"Text", 0}},
                   "",
                   kBezVlozeni,
                   TLRegistrTitulek::Pevny,
                   TLRegistrZavreni::Nikdy,
                   {540, 380}}),
      m_detail(std::make_unique<Ui::fmLTexty>()) {}
VARNEL_L_REGISTR_DETAIL(TfmLTexty)

TfmLMeny::TfmLMeny()
    : TfmLRegistr({"fmLMeny",
                   "Měny",
                   ModulL().dsMeny,
                   EntitaMeny,
                   {{"Mena", 0}, {"Nazev", 0}, {"Kurz", 0}, {"Mnozstvi", 0}, {"Stat", 0}},
                   "",
                   kVse,
                   TLRegistrTitulek::Pevny,
                   TLRegistrZavreni::Nikdy,
                   {420, 380},
                   &TdmL::VychoziHodnotaMeny}),
      m_detail(std::make_unique<Ui::fmLMeny>()) {}
VARNEL_L_REGISTR_DETAIL(TfmLMeny)

TfmLStred::TfmLStred()
    : TfmLRegistr({"fmLStred",
                   "Střediska",
                   ModulL().dsStred,
                   EntitaStrediska,
                   {{"Stredisko", 0}, {"Nazev", 0}},
                   "Strediska",
                   kVse,
                   TLRegistrTitulek::Strediska}),
      m_detail(std::make_unique<Ui::fmLStred>()) {}
VARNEL_L_REGISTR_DETAIL(TfmLStred)

TfmLVykony::TfmLVykony()
    : TfmLRegistr({"fmLVykony",
                   "Výkony",
                   ModulL().dsVykony,
                   EntitaVykony,
                   {{"Vykon", 0}, {"Nazev", 0}},
                   "Vykony",
                   kVse,
                   TLRegistrTitulek::Vykony}),
      m_detail(std::make_unique<Ui::fmLVykony>()) {}
VARNEL_L_REGISTR_DETAIL(TfmLVykony)

TfmLZakazky::TfmLZakazky()
    : TfmLRegistr({"fmLZakazky",
                   "Zakázky",
                   ModulL().dsZakazky,
                   EntitaZakazky,
                   {{"Zakazka", 0}, {"Nazev", 0}},
                   "Zakazky",
                   kVse,
                   TLRegistrTitulek::Zakazky}),
      m_detail(std::make_unique<Ui::fmLZakazky>()) {}
VARNEL_L_REGISTR_DETAIL(TfmLZakazky)

TfmLTridy::TfmLTridy()
    : TfmLRegistr({"fmLTridy",
                   "Třídy účtů",
                   ModulL().dsTridy,
                   EntitaUctoveTridy,
                   {{"Trida", 0}, {"Nazev", 0}, {"TypUctu", 0}},
                   "",
                   kVse,
                   TLRegistrTitulek::Pevny,
                   TLRegistrZavreni::BezPodvojneho,
                   {480, 380}}),
      m_detail(std::make_unique<Ui::fmLTridy>()) {}
VARNEL_L_REGISTR_DETAIL(TfmLTridy)

TfmLSloupce::TfmLSloupce()
    : TfmLRegistr({"fmLSloupce",
                   "Sloupce peněžního deníku",
                   ModulL().dsSloupce,
                   EntitaSloupcePeneznihoDeniku,
                   {{"Sloupec", 0}, {"Nazev", 0}, {"Typ", 0}, {"CaNazevTypu", 0}, {"Obrat", 0}},
                   "Sloupce",
                   kBezVlozeni,
                   TLRegistrTitulek::SloupcePD,
                   TLRegistrZavreni::Podvojne,
                   {520, 380}}),
      m_detail(std::make_unique<Ui::fmLSloupce>()) {}
VARNEL_L_REGISTR_DETAIL(TfmLSloupce)

#undef VARNEL_L_REGISTR_DETAIL

namespace {
template <class T> void RegistrujOkno(TFormsHost &host, const char *className) {
    // The lambda captures nothing, as the window class comes from the template argument. The cast
    // gives every creator the same return type.
    host.RegisterAgendaForm(QLatin1String(className), [] { return static_cast<TfmAbs *>(CreateForm<T>()); });
}
} // namespace

// Only creators are registered here; no window is constructed until the host calls one of them, so
// the data module is not needed yet.
void RegisterLRegistrForms(TFormsHost &host) {
    RegistrujOkno<TfmLFirmaUct>(host, kOknoLFirmaUct);
    RegistrujOkno<TfmLTexty>(host, kOknoLTexty);
    RegistrujOkno<TfmLMeny>(host, kOknoLMeny);
    RegistrujOkno<TfmLStred>(host, kOknoLStred);
    RegistrujOkno<TfmLVykony>(host, kOknoLVykony);
    RegistrujOkno<TfmLZakazky>(host, kOknoLZakazky);
    RegistrujOkno<TfmLTridy>(host, kOknoLTridy);
    RegistrujOkno<TfmLSloupce>(host, kOknoLSloupce);
}
