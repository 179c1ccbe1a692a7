/*
 * Adapts the general document window TfmCDoklad to closing operations. OknoUzavOp describes the
 * window to the base class: its data source, agenda code, rights entity and field names. The
 * column table is used twice, for the names in SetupDetail and for the widths in FormCreate, and
 * CompanyChanged closes the window for a unit whose books do not fit it.
 */
#include "agendas/FormCUzavOp.h"

#include "accounting/AgendaWindows.h"
#include "accounting/DmC.h"
#include "forms/FormsHost.h"
#include "forms/GlobalRegisters.h"
#include "lib/FDBGrid.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGridModel.h"
#include "registers/DmL.h"
#include "system/AgendaHelpers.h"
#include "system/FolderLayout.h"
#include "system/NotifyEvents.h"
#include "system/RightsCatalogue.h"

#include "ui_FormCUzavOp.h"

namespace {

TDokladoveOkno OknoUzavOp() {
    return {
        .Doklady = &TdmC::dsUzavOp,
        .HubDoklady = nh::FirstFour,
        .Agendy = {QStringLiteral("UO")},
        .Entita = EntitaUzaverkoveOperace,
        .SkupinaSestav = QStringLiteral("UzaverkoveOperace"),
        .PoleData = nullptr,
        .PrikazyUctovani = false,
        .VzorNemeni = {QStringLiteral("Doklad"), QStringLiteral("KdyUcPripad"), QStringLiteral("DoklRada"),
                       QStringLiteral("DoklCislo")},
        .Texty = {QStringLiteral("fedText"), QStringLiteral("fedPoznamka")},
    };
}

// The grid's columns and the widths the design gives them (0: the grid's own).
const std::pair<const char *, int> kSloupce[] = {
    {"Doklad", 68}, {"KdyUcPripad", 0}, {"Text", 219}, {"TypUzavOp", 34}, {"Castka", 0}};

} // namespace

TfmCUzavOp::TfmCUzavOp() : TfmCDoklad(OknoUzavOp()), m_detail(std::make_unique<Ui::fmCUzavOp>()) {
    setObjectName(QStringLiteral("fmCUzavOp"));
    setWindowTitle(QStringLiteral("Uzávěrkové operace"));
    setProperty("helpContext", HelpContext);
}

TfmCUzavOp::~TfmCUzavOp() = default;

void TfmCUzavOp::SetupDetail(QWidget *contents) {
    SetupDetailUi(*m_detail, contents);
    SetSplitToDetail();
    QStringList names;
    for (const auto &[name, width] : kSloupce)
        names << QLatin1String(name);
    FDBGrid1()->SetColumns(names);
}

void TfmCUzavOp::FormCreate() {
    // The base goes first, so that the widths below are set after its own preparation of the grid.
    TfmCDoklad::FormCreate();
    TDBGridModel *model = FDBGrid1()->GridModel();
    // Columns are matched by field name and not by position, so their order may differ from
    // kSloupce: Text gets 219 wherever it stands, and Castka with 0 is left alone. Without a model
    // the loop does not run.
    for (int i = 0; model && i < model->ColumnCount(); ++i) {
        const TField *field = model->ColumnField(i);
        for (const auto &[name, width] : kSloupce)
            if (width > 0 && field && field->FieldName() == QLatin1String(name))
                FDBGrid1()->setColumnWidth(i, width);
    }
}

void TfmCUzavOp::CompanyChanged() {
    // Closing operations belong to single-entry books only.
    if (IsFirmaOpen() && !IsJednoducheUcetnictvi(TdmL::TypOrganizace())) {
        // The base class is not told of the change here, as the window is being closed. With no
        // company open the test is skipped and the base handles it.
        ZavriOkno();
        return;
    }
    TfmCDoklad::CompanyChanged();
}

TfmCUzavOp *fmCUzavOp() {
    return OpenForm<TfmCUzavOp>();
}

void RegisterCUzavOpForm(TFormsHost &host) {
    // The cast makes the lambda return the common base type TfmAbs instead of the window's own.
    host.RegisterAgendaForm(QLatin1String(kOknoCUzavOp),
                            [] { return static_cast<TfmAbs *>(CreateForm<TfmCUzavOp>()); });
}
