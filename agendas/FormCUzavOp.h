#pragma once
// TfmCUzavOp, the closing-operations window: the closing operations (CUZAVOP.DB) of a
// single-entry unit, series by series of agenda "UO", on the document window pattern with no
// items, no posting page and no posting commands. It keeps only the selected series and the
// tree's width; in a unit of other books it closes itself.

#include "agendas/FormCDoklad.h"

#include <memory>

class TFormsHost;

namespace Ui {
class fmCUzavOp;
} // namespace Ui

class TfmCUzavOp : public TfmCDoklad {
    Q_OBJECT
public:
    // The window's help topic.
    static constexpr int HelpContext = -20701010;

    TfmCUzavOp();
    ~TfmCUzavOp() override;

    void CompanyChanged() override;
    void SettingsChanged() override {}

protected:
    void SetupDetail(QWidget *contents) override;
    void FormCreate() override;

private:
    std::unique_ptr<Ui::fmCUzavOp> m_detail;
};

// The open window; null when it is closed.
TfmCUzavOp *fmCUzavOp();
// Registers the window's creator with the forms host under its class name (kOknoCUzavOp).
void RegisterCUzavOpForm(TFormsHost &host);
