#pragma once
// TfmCPrevPrik: the payment orders (CPREPR.DB) and their items (CPREPRP.DB), series by series
// (agenda "PP"), on the document window pattern without a posting page.
//
// Pages: "&Seznam" (the orders), "&Položky" (the items of the current order, writable) and
// "Položky v&šech příkazů" (the items of every order of the selected series in grey, read-only;
// the header controls disabled meanwhile). A switch saves the pending edit first and keeps the
// current item where it can.
//
// A new order takes the own account name last used in the window (settings key "NazevUctu",
// at first the unit's main bank account). F12 on the items' account column lists the accounts
// of the item's payee; on a read-only item table F12 only says that it cannot be used.
//
// The homebanking export ("&Homebanking", right 200 on entity 1030, checked again when run)
// writes the current order into the bank's file by the own account's homebanking format; see
// FormCPrevPrikExport.cpp. The folder of the last export is the settings key "ExportDir".

#include "agendas/FormCDoklad.h"

#include <QtCore/QPointer>

#include <memory>

class QFileDialog;
class QPushButton;
class TFormsHost;
class TExportPrikazu;
struct TProtokolExportu;

namespace Ui {
class fmCPrevPrik;
} // namespace Ui

class TfmCPrevPrik : public TfmCDoklad {
    Q_OBJECT
public:
    TfmCPrevPrik();
    ~TfmCPrevPrik() override;

    QAction *miExportHB() const { return m_miExportHB; }
    QAction *miChangeGrid() const { return m_miChangeGrid; }
    QPushButton *btExportHB() const;
    QFileDialog *SaveDialog1() const { return m_saveDialog; }
    // The own account name a new order takes, and the folder of the last export.
    QString ZapamatovanyUcet() const { return m_nazevUctu; }
    QString ExportDir() const { return m_exportDir; }

    // --- commands -------------------------------------------------------------------------------
    void miExportHBClick();
    void btExportHBClick();
    // From the orders to the items, from any other page to the orders.
    void miChangeGridClick();
    void FDBGrid2Enter();

    // --- overrides of the pattern ---------------------------------------------------------------
    void DataChange(TDataSource *source, TField *field) override;
    void StateChange(TDataSource *source) override;
    void AfterScroll(TDataSet *dataSet) override;
    void AfterInsert(TDataSet *dataSet) override;
    void twNavigChange(QTreeWidgetItem *node) override;
    bool twNavigChanging(QTreeWidgetItem *node) override;
    void LoadFromIni(TExIniFile &ini) override;
    void SaveToIni(TExIniFile &ini) override;
    void AccessChanged() override;
    void SettingsChanged() override {}
    int TabImageIndex(int tab) const override;
    QString ProposeTemplateName() override;
    bool OpenListForActiveControl() override;
    TVolbaCSV VolbaCSV(TDataSource *source, bool import) const override;
    void GridDblClick() override;

    void UpdateMenus() override;

protected:
    void SetupDesign() override;
    void SetupDetail(QWidget *contents) override;
    void FormCreate() override;
    void FormDestroy() override;
    void ZobrazStranku(int index) override;

private:
    // Whether the user may export: right 200 (homebanking) on the payment orders.
    bool PravoHB() const;
    void PovolHlavicku(bool enabled);
    void PrevPrikDefaultValue(TDataSet *dataSet, TField *field);
    // F12 on the items' account: the payee's accounts; true when the list was shown.
    bool VyberUctuFirmy();
    // The export of the current order (FormCPrevPrikExport.cpp).
    void ExportHB();
    void ExportujPrikaz();
    void UlozExport(const TExportPrikazu &vyvoz, const TProtokolExportu &protokol);

    std::unique_ptr<Ui::fmCPrevPrik> m_detail;
    QAction *m_miExportHB = nullptr;
    QAction *m_miChangeGrid = nullptr;
    QFileDialog *m_saveDialog = nullptr; // the window's own
    QString m_nazevUctu;
    QString m_exportDir;
    QString m_ucetNovehoPrikazu; // the account name a new order takes, kept as its insert began
    bool m_hlavickaOpustena = false;
    bool m_polozkyJenCteni = false;
};

// The open window; null when closed.
TfmCPrevPrik *fmCPrevPrik();
// Registers the window's creator with the forms host under its class name (kOknoCPrevPrik).
void RegisterCPrevPrikForm(TFormsHost &host);
