#pragma once
// TfmCPokladna: the cash documents of the open unit (CPOKL.DB), each cash desk a series of
// agenda "P", with the items of summary documents (CPOKLSD.DB). A document window of module C
// (TfmCDoklad) with two layouts of its detail: the standard one in ScrollBox1 (the VAT and
// currency tabs, the accounts of double entry or the column of single entry) and the simpler
// household one in ScrollBoxDU. The status line shows the cash balance of the selected series
// (or of all series in the home currency at the root); the balance at the current document's
// date, the transfer to another cash desk and the switch between the list and the items are
// commands of the window.
//
// The rules of the documents are dmC's: the window collects input and calls them. After every
// saved document the rules call PoUlozeni, which offers the transfer once the save has returned.

#include "accounting/CashWindow.h"
#include "agendas/FormCDoklad.h"

#include <memory>

class TFormsHost;
class TTabSet;
class TFScrollBox;

namespace Ui {
class fmCPokladna;
}

class TfmCPokladna : public TfmCDoklad, public TPoUlozeniPokladny {
    Q_OBJECT
public:
    TfmCPokladna();
    ~TfmCPokladna() override;

    // --- design parts ----------------------------------------------------------------------------
    TFScrollBox *ScrollBoxDU() const;
    TTabSet *TabSetDPHCizi() const;
    QWidget *paDPH() const;
    QWidget *paCiziMeny() const;
    QWidget *paMenaH() const;
    QWidget *paPU() const;
    QWidget *paJU() const;
    QAction *miPrevod() const { return m_miPrevod; }
    QAction *miChangeGrid() const { return m_miChangeGrid; }
    QAction *miZustatekKDatu() const { return m_miZustatekKDatu; }

    // --- routines ---------------------------------------------------------------------------------
    // The balance of the selected node into the third status panel, with the panel's hint.
    void ShowBalance();
    // The header's tab: 0 VAT, 1 currency.
    void ShowVatOrCurrency(int tab);
    int VatOrCurrency() const { return m_dphCizi; }
    // The item table made writable (closed and reopened on its position when it was read-only).
    void SetItemsWritable();
    // The amount and VAT fields of a summary document read-only in the header and the list.
    void UpdateSummaryFields();
    // "&Převod do jiné pokladny" on the current document.
    void TransferToOtherDesk();

    // --- commands ---------------------------------------------------------------------------------
    void miPrevodClick();
    void miChangeGridClick();
    void miZustatekKDatuClick();

    // --- overrides --------------------------------------------------------------------------------
    void PoUlozeni() override;
    QString StavAgendy() const override { return m_zustatek; }
    void CompanyChanged() override;
    void SettingsChanged() override;
    void UpdateMenus() override;
    void StateChange(TDataSource *source) override;
    void AfterScroll(TDataSet *dataSet) override;
    void AfterDelete(TDataSet *dataSet) override;
    bool twNavigChanging(QTreeWidgetItem *node) override;
    void twNavigChange(QTreeWidgetItem *node) override;
    void GridDblClick() override;
    void RefreshStatus() override;
    // The balance counted again from the stored documents.
    void DataImported(TDataSource *source) override;
    void DataRefreshed() override;
    int GetDefaultWidth() const override;
    // The municipality register fills the partner's post code and town together.
    TfmAbsMdiData *LookupOpen() override;
    void AfterLookupChosen(bool chosen) override;

protected:
    void SetupDesign() override;
    void SetupDetail(QWidget *contents) override;
    void FormCreate() override;
    void FormDestroy() override;
    void FormActivate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The values a paired document takes over from the current one.
    struct TParovyDoklad {
        QVariantMap hodnoty; // by field name
        QString druh;
        QString text;
    };
    void CreatePairedRecord(const TParovyDoklad &doklad);
    // The counter-kind of the current document's kind; empty when it has none.
    QString ProtiDruh() const;
    void FDBGrid2Enter();
    void UkazLayout();
    void NastavSplit(int vyska);
    QString MenaZustatku(const QString &rada) const;

    std::unique_ptr<Ui::fmCPokladna> m_detail;
    QAction *m_miPrevod = nullptr;
    QAction *m_miChangeGrid = nullptr;
    QAction *m_miZustatekKDatu = nullptr;
    QString m_zustatek;
    // The last header control left was editable (dbControlOfMasterExit).
    bool m_hlavickaEditovatelna = false;
    int m_dphCizi = 0;
    int m_vychoziSirka = 0;
    bool m_transferCeka = false;
    // The municipality register serves the lookup of the post code (then on to the state).
    bool m_lookupPSC = false;
};

// The open window; null when closed.
TfmCPokladna *fmCPokladna();
// Registers the window's creator with the forms host under its class name (kOknoCPokladna).
void RegisterCPokladnaForm(TFormsHost &host);
