/*
 * Shows the document series and keeps the detail panel, the grid and the navigator windows in step
 * with them. CompanyChanged decides by the kind of unit which controls and which grid column are
 * visible, while NastavTypDokladu locks or frees the document type by the agenda of the current
 * row. The latter runs at creation, after a scroll and when Agenda changes, as these are the
 * moments when that agenda can differ.
 */
#include "registers/FormLDoklRady.h"

#include "forms/FormAbsDbNvg.h"
#include "lib/DBControls.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "registers/DmL.h"
#include "registers/LFormulare.h"
#include "registers/LRegisterForms.h"
#include "registers/RegisterControls.h"
#include "registers/RegisterServices.h"
#include "system/NotifyEvents.h"
#include "system/RightsCatalogue.h"
#include "system/WindowNames.h"

#include "ui_FormLDoklRady.h"

namespace {

constexpr unsigned kRadyHub = nh::All;

} // namespace

TfmLDoklRady *fmLDoklRady() {
    return OpenForm<TfmLDoklRady>();
}

TfmLDoklRady::TfmLDoklRady()
    : TfmGRegistr(ModulL().dsDoklRady, EntitaDokladoveRady,
                  {{"Rada", 50}, {"Nazev", 200}, {"Agenda", 50}, {"CaNazevAgendy", 140}, {"TypDokladu", 60}}),
      m_detail(std::make_unique<Ui::fmLDoklRady>()) {
    setObjectName(QStringLiteral("fmLDoklRady"));
    setWindowTitle(QStringLiteral("Dokladové řady"));
}

TfmLDoklRady::~TfmLDoklRady() = default;

// Returns null when the panel has no edit of that object name, so callers must check or use a name
// from the design.
TFDBEdit *TfmLDoklRady::Edit(const char *name) const {
    return findChild<TFDBEdit *>(QLatin1String(name));
}

// The comparison is exact: "PF" matches, but "pf" or "PF " does not, which is why the caller trims
// the text first.
bool TfmLDoklRady::AgendaMaTypDokladu(const QString &agenda) {
    return agenda.isEmpty() || agenda == u"PF" || agenda == u"VF" || agenda == u"SO" || agenda == u"O";
}

void TfmLDoklRady::SetupDetail(QWidget *contents) {
    SetupDetailUi(*m_detail, contents);
    SetSplitPos(contents->minimumHeight());
}

void TfmLDoklRady::FormCreate() {
    TfmGRegistr::FormCreate();
    HubL(this, m_source, kRadyHub, true);
    // Both calls are made by hand so that the panel suits the unit and row already current,
    // without waiting for the next event.
    CompanyChanged();
    NastavTypDokladu();
}

void TfmLDoklRady::FormDestroy() {
    HubL(this, m_source, kRadyHub, false);
    TfmGRegistr::FormDestroy();
}

void TfmLDoklRady::CompanyChanged() {
    TfmGRegistr::CompanyChanged();
    // With no unit open the controls keep their last layout.
    if (!TdmL::JeFirmaOtevrena())
        return;
    const QString typ = TdmL::TypOrganizace();
    // A household ("H") gives ucet and typDokladu both false, a single-entry unit false and true,
    // a double-entry unit true and true.
    const bool domacnost = typ == u"H";
    const bool ucet = !domacnost && TdmL::JePodvojne();
    const bool typDokladu = !domacnost;
    const auto moveFocus = [](QWidget *from, QWidget *to) {
        if (from->hasFocus() && to->isVisible())
            to->setFocus();
    };
    // A control about to be hidden hands its focus on first.
    if (!typDokladu) {
        moveFocus(m_detail->fedTypDokladu, m_detail->fedAgenda);
        moveFocus(m_detail->fedCaNazevTypuDokladu, m_detail->fedAgenda);
    }
    // The account's focus goes to the document type only if that stays visible, otherwise to the
    // agenda. This has to precede the hiding below, since Qt itself moves the focus off a widget
    // being hidden.
    if (!ucet)
        moveFocus(m_detail->fedUcet, typDokladu ? m_detail->fedTypDokladu : m_detail->fedAgenda);
    for (QWidget *w : {static_cast<QWidget *>(m_detail->laUcet), static_cast<QWidget *>(m_detail->fedUcet)})
        w->setVisible(ucet);
    for (QWidget *w :
         {static_cast<QWidget *>(m_detail->laTypDokladu), static_cast<QWidget *>(m_detail->fedTypDokladu),
          static_cast<QWidget *>(m_detail->fedCaNazevTypuDokladu)})
        w->setVisible(typDokladu);
    // The grid follows the panel: no document type column in a household.
    TFDBGrid *grid = FDBGrid1();
    QStringList columns = grid->Columns();
    const QString typColumn = QStringLiteral("TypDokladu");
    // Columns are touched only when they disagree with the wanted state, so repeated calls add no
    // duplicate. A column brought back goes to the end.
    if (columns.contains(typColumn) != typDokladu) {
        if (typDokladu)
            columns << typColumn;
        else
            columns.removeAll(typColumn);
        grid->SetColumns(columns);
    }
}

void TfmLDoklRady::NastavTypDokladu() {
    TDataSet *rady = m_source->DataSet();
    if (!rady || !rady->Active())
        return;
    // The flag is negated: true locks the field. A missing Agenda field locks it too, while an
    // empty agenda leaves it free.
    TField *agenda = rady->FindField(QStringLiteral("Agenda"));
    NastavEditovatelnostPole(m_detail->fedTypDokladu,
                             !(agenda && AgendaMaTypDokladu(agenda->AsString().trimmed())));
}

void TfmLDoklRady::DataChange(TDataSource *source, TField *field) {
    TfmGRegistr::DataChange(source, field);
    // A call without a field is ignored here; moving to another row is served by AfterScroll.
    if (source == m_source && field && field->FieldName() == u"Agenda")
        NastavTypDokladu();
}

void TfmLDoklRady::AfterScroll(TDataSet *dataSet) {
    TfmGRegistr::AfterScroll(dataSet);
    if (dataSet == m_source->DataSet())
        NastavTypDokladu();
}

void TfmLDoklRady::StateChange(TDataSource *source) {
    TfmGRegistr::StateChange(source);
    // Browsing is reached by cancelling as well as by posting, so a cancelled edit also notifies
    // the navigators.
    if (source == m_source && source->DataSet() && source->DataSet()->State() == dsBrowse)
        NotifyNavigatorForms(source->DataSet());
}

void TfmLDoklRady::AfterDelete(TDataSet *dataSet) {
    TfmGRegistr::AfterDelete(dataSet);
    // A delete made while browsing need not change the dataset's state, so it is reported
    // separately from StateChange.
    if (dataSet == m_source->DataSet())
        NotifyNavigatorForms(dataSet);
}

TfmAbs *TfmLDoklRady::FindAgendaForm(const QString &className, bool open, bool *alreadyOpen,
                                     bool *known) const {
    return NajdiLFormularOkna(className, open, alreadyOpen, known);
}

void RegisterLDoklRadyForm(TFormsHost &host) {
    host.RegisterAgendaForm(QLatin1String(kOknoLDoklRady),
                            [] { return static_cast<TfmAbs *>(CreateForm<TfmLDoklRady>()); });
}
