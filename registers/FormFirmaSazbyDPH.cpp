#include "registers/FormFirmaSazbyDPH.h"

#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "platform/db/TDataSource.h"
#include "system/DmG.h"
#include "system/ProgramVariant.h"

#include "ui_FormFirmaSazbyDPH.h"

namespace {

TDataSet *Sazby() {
    TdmG *g = GlobalDataModule();
    return g ? g->taDph : nullptr;
}
} // namespace

TfmFirmaSazbyDPH::TfmFirmaSazbyDPH() : m_ui(std::make_unique<Ui::fmFirmaSazbyDPH>()) {}

TfmFirmaSazbyDPH::~TfmFirmaSazbyDPH() = default;

void TfmFirmaSazbyDPH::SetupDesign() {
    TfmFirmaAbsPage::SetupDesign();
    SetupPageUi(*m_ui);
    if (TdmG *g = GlobalDataModule()) {
        if (!g->taDph->Active())
            g->taDph->Open();
        BindPageControls({g->dsDph});
    }
    m_ui->laUpozorneni->setText(
        QStringLiteral("Upozornění: Nastavení sazeb DPH ovlivňuje výpočty DPH. Nastavení je "
                       "společné pro všechny \r\nzpracovávané %1.")
            .arg(NazevUJMnozne(4)));
}

qint32 TfmFirmaSazbyDPH::EntitaPrava() const {
    return TdmG::kEntitaSazebDph;
}

QWidget *TfmFirmaSazbyDPH::FirstControl() const {
    return m_ui->grDph;
}

bool TfmFirmaSazbyDPH::IsPageModified() {
    return VEditaci(Sazby());
}

bool TfmFirmaSazbyDPH::SavePage() {
    return PostTabulky(Sazby(), true);
}

bool TfmFirmaSazbyDPH::CancelPage() {
    TDataSet *sazby = Sazby();
    return !sazby || ZrusTabulky(sazby);
}
