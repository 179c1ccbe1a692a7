/*
 * Runs a short wizard whose pages only explain and open other windows. FormCreate completes the
 * page labels with the unit's posting kind and sets the number of pages by the kind of books,
 * after which the base moves the page index and ShowPage and UpdateWizardButtons follow it. The
 * creator registered at the end decides whether the wizard may open at all.
 */
#include "registers/FormLPSPruv.h"

#include "forms/FormsHost.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/ControlEvents.h"
#include "registers/AgendaServices.h"
#include "registers/DmL.h"
#include "registers/FormLDoklRady.h"
#include "registers/LFormulare.h"
#include "registers/LRegisterForms.h"
#include "system/WindowNames.h"

#include "ui_FormLPSPruv.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

TfmLPSPruv *fmLPSPruv() {
    return OpenForm<TfmLPSPruv>();
}

TfmLPSPruv::TfmLPSPruv() : m_pages(std::make_unique<Ui::fmLPSPruv>()) {
    setObjectName(QStringLiteral("fmLPSPruv"));
    setWindowTitle(QStringLiteral("Průvodce nastavením počátečních zůstatků"));
}

TfmLPSPruv::~TfmLPSPruv() = default;

QStackedWidget *TfmLPSPruv::pcStranky() const {
    return m_pages->pcStranky;
}

QLabel *TfmLPSPruv::laDruhPS(int page) const {
    QLabel *labels[] = {m_pages->laDruhPS1, m_pages->laDruhPS2, m_pages->laDruhPS3};
    // Pages count from 0 while the label names count from 1; an index outside 0 to 2 gives null.
    return page >= 0 && page < 3 ? labels[page] : nullptr;
}

QPushButton *TfmLPSPruv::Button(const char *name) const {
    return findChild<QPushButton *>(QLatin1String(name));
}

void TfmLPSPruv::SetupDesign() {
    TfmAbsMdiPruv::SetupDesign();
    auto *pages = new QWidget(paMain());
    m_pages->setupUi(pages);
    paMain()->layout()->addWidget(pages);
    resize(560, 320);
    // The action is captured by value because the connection outlives this method. Each click runs
    // inside RunGuarded.
    const auto open = [this](QPushButton *button, auto action) {
        connect(button, &QPushButton::clicked, this, [action] { RunGuarded([action] { action(); }); });
    };
    open(m_pages->bibDoklRady1, [] { ZobrazLDoklRady(); });
    open(m_pages->bibDoklRady2, [] { ZobrazLDoklRady(); });
    open(m_pages->bibPokladna, [] { AgendyProvider().ShowCPokladna(); });
    open(m_pages->bibBanka, [] { AgendyProvider().ShowCBanka(); });
    open(m_pages->bibIntDokl, [] { AgendyProvider().ShowCIntDokl(); });
}

void TfmLPSPruv::FormCreate() {
    TfmAbsMdiPruv::FormCreate();
    QString druhPS;
    if (TdmL *l = dmL(); l && l->taFirma->Active())
        if (TField *f = l->taFirma->FindField(QStringLiteral("DruhPS")))
            druhPS = f->AsString();
    // The kind is appended to the text from the form, so a second run would add it twice: a kind
    // "PS" adds " PS.", and an unknown kind leaves just " .". The third label is completed even
    // where its page cannot be reached.
    for (int page = 0; page < 3; ++page)
        laDruhPS(page)->setText(laDruhPS(page)->text() + QLatin1Char(' ') + druhPS + QLatin1Char('.'));
    // Both indexes must be set before the two calls below, which read them to choose the page and
    // the buttons.
    SetPageIndex(0);
    SetLastPageIndex(TdmL::JePodvojne() ? 2 : 1);
    ShowPage();
    UpdateWizardButtons();
}

void TfmLPSPruv::SetFinishCaption(bool last) {
    bibDalsi()->setText(last ? QStringLiteral("Z&avřít") : QStringLiteral("&Další >>"));
}

void TfmLPSPruv::ShowPage() {
    m_pages->pcStranky->setCurrentIndex(PageIndex());
}

void TfmLPSPruv::UpdateWizardButtons() {
    const int page = PageIndex();
    SetFinishCaption(page == LastPageIndex());
    bibStorno()->setVisible(page < LastPageIndex());
    bibZpet()->setVisible(page > 0);
    bibZpet()->setEnabled(page > 0);
    bibDalsi()->setDefault(page == 1);
}

bool TfmLPSPruv::WizardNext() {
    // The unit may be closed while the wizard is open, so this is tested at each step; the page
    // then stays where it is.
    if (!TdmL::JeFirmaOtevrena())
        return false;
    return TfmAbsMdiPruv::WizardNext();
}

void RegisterLPSPruvForm(TFormsHost &host) {
    host.RegisterAgendaForm(QLatin1String(kOknoLPSPruv), []() -> TfmAbs * {
        TfmLDoklRady *rady = fmLDoklRady();
        // Only a record being edited or inserted blocks the wizard; a series window that is merely
        // open does not.
        if (rady && rady->MainDataSet() &&
            (rady->MainDataSet()->State() == dsEdit || rady->MainDataSet()->State() == dsInsert)) {
            rady->ShowExisting();
            MsgError(QString(),
                     QStringLiteral("Seznam dokladových řad obsahuje neuložený záznam\nUložte rozpracovaný "
                                    "záznam a potom spusťte průvodce nastavením počátečních stavů"));
            // Null tells the host that no window was made.
            return nullptr;
        }
        return CreateForm<TfmLPSPruv>();
    });
}
