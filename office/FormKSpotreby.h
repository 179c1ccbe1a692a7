#pragma once
// TfmKSpotreby, the consumption book "Spotřeby": the tree of consumption types at the left (the
// root "Vše" shows every reading), the reading's detail and the grid of readings. Choosing a type
// binds the readings to it through the window's own table of types; a pending reading is saved
// first and a refused save keeps the node. New readings take their defaults from the data
// module. Settings in the section "KSpotreb": "SelectedNode" and "SplitbarPos".

#include "forms/FormAbsDbNvg.h"

#include <memory>

class TFormsHost;

namespace Ui {
class fmKSpotreby;
} // namespace Ui

class TfmKSpotreby : public TfmAbsDbNvg {
    Q_OBJECT
public:
    static constexpr int HelpContext = -6090;

    TfmKSpotreby();
    ~TfmKSpotreby() override;

    QString GetReportGroup() const override { return QStringLiteral("Spotreby"); }
    TfmAbs *FindAgendaForm(const QString &className, bool open, bool *alreadyOpen,
                           bool *known) const override;
    QWidget *GridToFocus() const override;
    void StateChange(TDataSource *source) override;
    void AfterDelete(TDataSet *dataSet) override;
    void RefreshNavigator(TDataSet *table) override;
    void NavigatorAction() override;
    bool twNavigChanging(QTreeWidgetItem *node) override;
    void twNavigChange(QTreeWidgetItem *node) override;
    void CompanyChanged() override;
    void LoadFromIni(TExIniFile &ini) override;
    void SaveToIni(TExIniFile &ini) override;
    bool TemplateKeepsField(TField *field) const override;

protected:
    void InitEntity() override;
    void SetupDesign() override;
    void SetupDetail(QWidget *contents) override;
    void FormCreate() override;
    void FormDestroy() override;
    void FormActivate() override;

private:
    void OtevriStromovouTabulku();
    void VyberTyp(QTreeWidgetItem *node);

    std::unique_ptr<Ui::fmKSpotreby> m_detail;
};

TfmKSpotreby *fmKSpotreby();
bool ShowKSpotreby();
void RegisterKSpotrebyForm(TFormsHost &host);
