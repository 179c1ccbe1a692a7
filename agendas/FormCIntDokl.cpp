/*
 * Supplies the internal documents window with its data description and its detail panel, and
 * leaves the rest to the shared document window. OknoIntDokl fills the table that the constructor
 * hands to the base, while SetupDetail builds the panel and the grid's columns. A company change
 * arrives in CompanyChanged, which closes the window for a household unit or rearranges the panel
 * for the unit's book-keeping before the base takes over. The forms host makes the window through
 * the creator registered at the end.
 */
#include "agendas/FormCIntDokl.h"

#include "accounting/AgendaWindows.h"
#include "accounting/DmC.h"
#include "agendas/Preciselovani.h"
#include "forms/FormsHost.h"
#include "forms/GlobalRegisters.h"
#include "lib/FDBGrid.h"
#include "registers/DmL.h"
#include "system/AgendaHelpers.h"
#include "system/NotifyEvents.h"
#include "system/RightsCatalogue.h"

#include "ui_FormCIntDokl.h"

#include <QtWidgets/QApplication>

namespace {

// Polozky stays null, so the window works without items. The date typed into KdyUcPripad is the
// one remembered, but it is offered as the default of KdyVystaveno, since PoleVychozihoData keeps
// its initial value.
TDokladoveOkno OknoIntDokl() {
    return {
        .Doklady = &TdmC::dsIntDokl,
        .HubDoklady = nh::FirstFour,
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
        .VzorNemeni = {QStringLiteral("Doklad"), QStringLiteral("KdyVystaveno"),
                       QStringLiteral("KdyUcPripad"), QStringLiteral("DoklRada"),
                       QStringLiteral("DoklCislo")},
        .Enter = {{"fedDruh", TPodminkaEnter::Vyplneno, "Druh", {"fedText"}},
                  {"fedDatumDPH", TPodminkaEnter::Prazdne, "DatumDPH", {"fedCastka"}}},
        .PoVyberu = {{"fedFirma", TPodminkaEnter::FirmaExistuje, "Firma", {"fedDatumDPH"}},
                     {"fedDatumDPH", TPodminkaEnter::Prazdne, "DatumDPH", {"fedCastka"}},
                     {"fedDruh", TPodminkaEnter::Vyplneno, "Druh", {"fedDruhNazev"}}},
    };
}

// A control about to be hidden hands the focus to its stand-in.
void PredejFokus(QWidget *skryty, QWidget *nahrada) {
    QWidget *focus = QApplication::focusWidget();
    // isAncestorOf is false for the widget itself, so a single edit needs the direct comparison
    // and a whole panel the ancestor test.
    if (focus && skryty && (focus == skryty || skryty->isAncestorOf(focus)) && nahrada)
        nahrada->setFocus();
}

} // namespace

TfmCIntDokl::TfmCIntDokl() : TfmCDoklad(OknoIntDokl()), m_detail(std::make_unique<Ui::fmCIntDokl>()) {
    setObjectName(QStringLiteral("fmCIntDokl"));
    setWindowTitle(QStringLiteral("Interní doklady"));
}

// Defined here, where Ui::fmCIntDokl is complete; unique_ptr could not delete the type that the
// header merely declares.
TfmCIntDokl::~TfmCIntDokl() = default;

void TfmCIntDokl::SetupDetail(QWidget *contents) {
    SetupDetailUi(*m_detail, contents);
    SetSplitToDetail();
    FDBGrid1()->SetColumns({"Doklad", "KdyUcPripad", "Text", "Castka", "Uctovano"});
}

void TfmCIntDokl::CompanyChanged() {
    // Internal documents belong to single- and double-entry books only.
    if (IsFirmaOpen() && TdmL::JeDomacnost()) {
        ZavriOkno();
        return;
    }
    if (IsFirmaOpen())
        RozlozPodleUcetnictvi();
    TfmCDoklad::CompanyChanged();
}

void TfmCIntDokl::RozlozPodleUcetnictvi() {
    Ui::fmCIntDokl &ui = *m_detail;
    const bool podvojne = TdmL::JePodvojne();
    // Focus is handed over before any visibility changes, because hiding a focused control makes
    // Qt pick a successor itself.
    if (podvojne) {
        PredejFokus(ui.fedSloupec, ui.fedUcetMD);
        PredejFokus(ui.fedSmerPlatby, ui.fedDoklad);
    } else {
        PredejFokus(ui.fedParZnak, ui.fedDokladS);
        PredejFokus(ui.paPU, ui.fedSloupec);
    }
    ui.fedParZnak->setVisible(podvojne);
    ui.laParZnak->setVisible(podvojne);
    ui.fedSmerPlatby->setVisible(!podvojne);
    ui.fedDruhNazev->resize(podvojne ? 214 : 196, ui.fedDruhNazev->height());
    ui.paPU->setVisible(podvojne);
    ui.paJU->setVisible(!podvojne);
}

TfmCIntDokl *fmCIntDokl() {
    return OpenForm<TfmCIntDokl>();
}

void RegisterCIntDoklForm(TFormsHost &host) {
    host.RegisterAgendaForm(QLatin1String(kOknoCIntDokl),
                            [] { return static_cast<TfmAbs *>(CreateForm<TfmCIntDokl>()); });
}
