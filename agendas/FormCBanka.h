#pragma once
// TfmCBanka: the bank statements of the open unit, series by series ("B"): the statement
// headers of CBANKA.DB and their items of CBANKAP.DB on five pages of TabSet1:
//   0 "&Seznam"                 the statements, the items not linked;
//   1 "&Položky"                the items of the current statement, writable;
//   2 "&Detail položky"         the current item's detail panel FScrollBox1, as page 1;
//   3 "Položky v&šech výpisů"   the items of every statement (of the selected series), in grey
//                               and read-only;
//   4 "&Zaúčtování"             the posting page of the current item (double entry only).
// The item is the posted record: the posting commands, the posting tab and the journal's jump
// work on it. Every rule is dmC's (taBanka, taBankaP); the window collects input, switches the
// pages with the items' link following, shows the account's balance in the status line and
// offers the imports to the users holding their rights (200 homebanking, 270 postal orders on
// entity 1020), checked again when an import starts.

#include "agendas/FormCDoklad.h"

#include <memory>

class QPushButton;
class TFormsHost;
class TTabSet;

namespace Ui {
class fmCBanka;
}

class TfmCBanka : public TfmCDoklad {
    Q_OBJECT
public:
    TfmCBanka();
    ~TfmCBanka() override;

    // Page 1 ("&Položky") with the items linked and positioned as a user's switch leaves them.
    void ShowItemsPage();

    QPushButton *btImportHB() const;
    QAction *miImportHB() const { return m_miImportHB; }
    QAction *miImportAV() const { return m_miImportAV; }
    QAction *miZustatekKDatu() const { return m_miZustatekKDatu; }
    QAction *miChangeGrid() const { return m_miChangeGrid; }
    QWidget *FScrollBox1() const;
    TTabSet *TabSetDPHCizi() const { return m_tabDphCizi; }
    // The folder of the last imported file.
    const QString &ImportDir() const { return m_importDir; }

    void miImportHBClick();
    void miImportAVClick();
    void miZustatekKDatuClick();
    void miChangeGridClick();
    // 0 the VAT panel, 1 the currency panel.
    void TabSetDPHCiziChange(int index);

    // Whether an item's row waits for its posting data: an item with an amount, to be posted
    // later ("P"), without a posting kind and, in double entry, without one of its accounts.
    static bool CekaNaZauctovani(bool podvojne, double castka, const QString &zpusobUctovani,
                                 const QString &druh, const QString &ucetMD, const QString &ucetD);

    bool TabSet1Change(int index) override;
    QString StavAgendy() const override;
    QVariantList GridRowFacts(TFDBGrid *grid) override;
    void CalcCellColor(TFDBGrid *grid, int row, bool highlighted, QColor &color, QColor &fontColor) override;
    bool OpenListForActiveControl() override;
    void UpdateMenus() override;
    void StateChange(TDataSource *source) override;
    void AfterDelete(TDataSet *dataSet) override;
    void AccessChanged() override;
    void CompanyChanged() override;
    void SettingsChanged() override;
    int TabImageIndex(int tab) const override;
    bool FocusRecordInGrid(TDataSet *table, const TBookmark &record) override;
    bool twNavigChanging(QTreeWidgetItem *node) override;
    void twNavigChange(QTreeWidgetItem *node) override;
    void ApplyTemplateText(const QString &text) override;
    QString ProposeTemplateName() override;
    QWidget *GridToFocus() const override;
    int GetDefaultWidth() const override;
    void GridDblClick() override;

protected:
    void SetupDesign() override;
    void SetupDetail(QWidget *contents) override;
    void FormCreate() override;
    void FormDestroy() override;
    void ZobrazStranku(int index) override;
    void CtiKlice(TExIniFile &ini, const QString &section) override;
    void ZapisKlice(TExIniFile &ini, const QString &section) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TKlicPolozky {
        QString Rada, Cislo;
        QVariant Klic;
    };
    TKlicPolozky AktualniPolozka() const;
    // The statement of the item, then the item itself.
    void NajdiPolozku(const TKlicPolozky &k, bool vypis);
    // Closes and opens the item table when its read-only flag must change.
    void NastavJenCteni(bool jenCteni);
    // The items without a master, in key order, writable (the module's state outside the window).
    void UvolniPolozky();
    void ZobrazPanelyStranky(int index);
    void NastavHlavicku(bool povolena);
    // Sets the header-left mark when the control is writable; an item control saves the
    // statement first when the mark is set.
    void dbControlOfMasterExit(QWidget *control);
    void DetailControlsEnter(QWidget *control);
    void PridejPrikazyBanky();
    double Soucet(const char *pole, const QString &smer, const QString &rada) const;

    std::unique_ptr<Ui::fmCBanka> m_detail;
    QWidget *m_fsb1 = nullptr;
    TTabSet *m_tabDphCizi = nullptr;
    QAction *m_miImportHB = nullptr;
    QAction *m_miImportAV = nullptr;
    QAction *m_miZustatekKDatu = nullptr;
    QAction *m_miChangeGrid = nullptr;
    QString m_importDir;
    bool m_hlavickaOpustena = false;
};

// The open window; null when closed.
TfmCBanka *fmCBanka();
// Registers the window's creator with the forms host under its class name (kOknoCBanka).
void RegisterCBankaForm(TFormsHost &host);
