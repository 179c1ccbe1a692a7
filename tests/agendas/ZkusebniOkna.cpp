/*
 * Builds two document windows on TfmCDoklad by handing its constructor a filled TDokladoveOkno, so
 * data sources, renumbering, defaults and Enter rules are data rather than code. Each window then
 * adds its detail panel and grid columns in SetupDetail, and the cash window also supplies a
 * status text. RegisterZkusebniOkna gives the forms host a creator for each window, while the two
 * accessor functions look up a window already open.
 */
#include "ZkusebniOkna.h"

#include "accounting/DmC.h"
#include "agendas/Preciselovani.h"
#include "agendas/Zustatky.h"
#include "forms/FormsHost.h"
#include "forms/GlobalRegisters.h"
#include "lib/FDBGrid.h"
#include "platform/core/Formatting.h"
#include "registers/SeriesNavigator.h"
#include "system/NotifyEvents.h"
#include "system/RightsCatalogue.h"

#include "ui_ZkusIntDokl.h"
#include "ui_ZkusPokladna.h"

#include <QtWidgets/QTreeWidget>

namespace {

// Designated initializers have to follow the member order of TDokladoveOkno, and members not named
// keep their defaults. The Enter rows link by control name: the fedFirma row leads to fedDatumDPH,
// whose own row leads on to fedCastkaVlastni. These names are plain strings, so the compiler does
// not notice when a control is renamed.
TDokladoveOkno OknoPokladny() {
    return {
        .Doklady = &TdmC::dsPokladna,
        .HubDoklady = nh::All,
        .Polozky = &TdmC::dsPokladnaSD,
        .HubPolozky = nh::FirstFour,
        .Agendy = {QStringLiteral("P")},
        .Entita = EntitaPokladna,
        .SkupinaSestav = QStringLiteral("Pokladna"),
        .TabulkaZauctovani = QStringLiteral("ZauctP.DB"),
        .AgendaZauctovani = QStringLiteral("P"),
        .DefBoxHeight = true,
        .StrankyPolozek = {QStringLiteral("&Položky souhrnného dokladu")},
        .PoleSlozeny = "SlozenyDokl",
        .Precislovani = RenumberCPokladna,
        .NapovedaPrecislovani =
            QStringLiteral("Přečísluje doklady počínaje aktuálním záznamem v pořadí okamžiku "
                           "uskutečnění platby"),
        .Vychozi = &TdmC::VychoziHodnotaPokladny,
        .VychoziPolozky = &TdmC::VychoziHodnotaPolozkyPokladny,
        .Enter = {{"fedDruh", TPodminkaEnter::Vyplneno, "Druh", {"fedText"}},
                  {"fedFirma", TPodminkaEnter::FirmaExistuje, "Firma", {"fedDatumDPH"}},
                  {"fedDatumDPH", TPodminkaEnter::Prazdne, "DatumDPH", {"fedCastkaVlastni"}}},
        .PoVyberu = {{"fedFirma", TPodminkaEnter::FirmaExistuje, "Firma", {"fedDatumDPH"}}},
    };
}

// Names no Polozky source, unlike the cash configuration, but sets PoleData and CastkaZauctovani,
// which that one leaves at their defaults.
TDokladoveOkno OknoIntDokl() {
    return {
        .Doklady = &TdmC::dsIntDokl,
        .Agendy = {QStringLiteral("ID")},
        .Entita = EntitaInterniDoklady,
        .SkupinaSestav = QStringLiteral("InterniDoklady"),
        .TabulkaZauctovani = QStringLiteral("ZauctID.DB"),
        .AgendaZauctovani = QStringLiteral("ID"),
        .CastkaZauctovani = "Castka",
        .PoleData = "KdyUcPripad",
        .Precislovani = RenumberCIntDokl,
        .NapovedaPrecislovani =
            QStringLiteral("Přečísluje doklady počínaje aktuálním záznamem v pořadí okamžiku "
                           "uskutečnění účetního případu"),
        .Vychozi = &TdmC::VychoziHodnotaIntDokl,
        .Enter = {{"fedDruh", TPodminkaEnter::Vyplneno, "Druh", {"fedText"}},
                  {"fedDatumDPH", TPodminkaEnter::Prazdne, "DatumDPH", {"fedCastka"}}},
    };
}

} // namespace

TfmZkusPokladna::TfmZkusPokladna()
    : TfmCDoklad(OknoPokladny()), m_detail(std::make_unique<Ui::fmZkusPokladna>()) {
    setObjectName(QStringLiteral("fmZkusPokladna"));
    setWindowTitle(QStringLiteral("Pokladna"));
}

// Defined here because destroying m_detail needs the complete Ui class, which the header only
// forward-declares.
TfmZkusPokladna::~TfmZkusPokladna() = default;

// Dereferences m_detail, so it can run only after the constructor has created it.
void TfmZkusPokladna::SetupDetail(QWidget *contents) {
    SetupDetailUi(*m_detail, contents);
    SetSplitToDetail();
    FDBGrid1()->SetColumns({"Doklad", "KdyVystaveno", "Text", "CastkaVlastni", "Uctovano"});
}

QString TfmZkusPokladna::StavAgendy() const {
    const QString rada = RadaUzlu(twNavig()->currentItem());
    // A node without a series gives an empty text instead of a balance.
    if (rada.isEmpty())
        return QString();
    return QStringLiteral("Zůstatek ") +
           FormatFloat(QStringLiteral(",0.00"), ZustatekPokladny(rada, TDateTime::today()));
}

TfmZkusIntDokl::TfmZkusIntDokl()
    : TfmCDoklad(OknoIntDokl()), m_detail(std::make_unique<Ui::fmZkusIntDokl>()) {
    setObjectName(QStringLiteral("fmZkusIntDokl"));
    setWindowTitle(QStringLiteral("Interní doklady"));
}

TfmZkusIntDokl::~TfmZkusIntDokl() = default;

void TfmZkusIntDokl::SetupDetail(QWidget *contents) {
    SetupDetailUi(*m_detail, contents);
    SetSplitToDetail();
    // KdyUcPripad and Castka are also the PoleData and CastkaZauctovani of OknoIntDokl; a renamed
    // field has to change in both places.
    FDBGrid1()->SetColumns({"Doklad", "KdyUcPripad", "Text", "Castka", "Uctovano"});
}

TfmZkusPokladna *fmZkusPokladna() {
    return OpenForm<TfmZkusPokladna>();
}

TfmZkusIntDokl *fmZkusIntDokl() {
    return OpenForm<TfmZkusIntDokl>();
}

void RegisterZkusebniOkna(TFormsHost &host) {
    // Registering creates no window; the lambda does so when called. The cast makes it return the
    // common base pointer.
    host.RegisterAgendaForm(QStringLiteral("TfmZkusPokladna"),
                            [] { return static_cast<TfmAbs *>(CreateForm<TfmZkusPokladna>()); });
    host.RegisterAgendaForm(QStringLiteral("TfmZkusIntDokl"),
                            [] { return static_cast<TfmAbs *>(CreateForm<TfmZkusIntDokl>()); });
}
