#pragma once
// TfmCPZ: the receivables and payables window ("PZ", with the series of received and issued
// invoices "PF" and "VF"), a document window without items over dsPZ. Beyond the pattern: two
// layouts (ScrollBox1 for firms, ScrollBoxDU for households) that follow the unit's kind, the VAT
// and currency tabs, row colours by payment state, the payments of a document, related
// receivables and payables, the partner's bank accounts and the related document as lookups.
//
// Row colours: a cancelled record is struck out; a settled one (nothing left to pay of a
// non-zero amount, cancelled, or UhrazenoVse) has a silver background, a record of the invoice
// agendas "PF"/"VF" a light grey one; the highlighted cell and a record being inserted keep the
// family's colours.

#include "agendas/FormCDoklad.h"

#include <QtCore/QVariantList>

#include <memory>

class QTabBar;
class TFormsHost;
class TFScrollBox;

namespace Ui {
class fmCPZ;
}

// The state of a row as its colours see it: cancelled, settled, of an invoice agenda.
struct TStavRadkuPZ {
    bool Stornovano = false;
    bool Vyrovnano = false;
    bool Faktura = false;
};
// The state of the record a dataset stands on.
TStavRadkuPZ StavRadkuPZ(const TDataSet *pz);

class TfmCPZ : public TfmCDoklad {
    Q_OBJECT
public:
    TfmCPZ();
    ~TfmCPZ() override;

    QAction *miZobrazitPlatby() const { return m_miZobrazitPlatby; }
    QAction *miSouvisejiciPZ() const { return m_miSouvisejiciPZ; }
    QAction *miOpakovaneZaznamy() const { return m_miOpakovaneZaznamy; }
    QAction *miPrvotniDokladFaktura() const { return m_miPrvotniDokladFaktura; }
    QAction *miZuctovatZalohy() const { return m_miZuctovatZalohy; }
    QAction *miZuctovatRozdilyPlateb() const { return m_miZuctovatRozdilyPlateb; }
    QTabBar *TabSetDPHCizi() const;

    // "&Provedené úhrady": cash, bank and internal documents and the journal's payments of the
    // current document by date; "Otevřít záznam" opens the chosen one in its window.
    void miZobrazitPlatbyClick();
    // "&Související pohledávky a závazky": the records tied to this one by SouvisejiciDoklad;
    // "Otevřít záznam" locates the chosen one (all series when the selected one hides it).
    void miSouvisejiciPZClick();
    // The VAT tab (0) or the currency tab (1) of the header.
    void TabSetDPHCiziChange(int index);

    void CompanyChanged() override;
    void SettingsChanged() override;
    void UpdateMenus() override;
    QVariantList GridRowFacts(TFDBGrid *grid) override;
    void CalcCellColor(TFDBGrid *grid, int row, bool highlighted, QColor &color, QColor &fontColor) override;
    bool LookupOpenByKey() override;

protected:
    void SetupDetail(QWidget *contents) override;
    // The family wires the dictionary's read-only flags after creation; the layout's own rules
    // (the direction only in double entry, the analysis by the unit's settings) come after it.
    void WireLookups() override;
    void FormCreate() override;

private:
    void PridejPrikazyPZ();
    void UpravEditovatelnost();
    // The lookups of BaUcet (the partner's accounts) and SouvisejiciDoklad (the partner's other
    // records); false when the field has none of its own.
    bool VyberUcetFirmy();
    void VyberSouvisejiciDoklad();
    TTable *PZ() const { return DokladyTable(); }

    std::unique_ptr<Ui::fmCPZ> m_detail;
    TFScrollBox *m_scrollBoxDU = nullptr;
    QAction *m_miZobrazitPlatby = nullptr;
    QAction *m_miSouvisejiciPZ = nullptr;
    QAction *m_miOpakovaneZaznamy = nullptr;
    QAction *m_miPrvotniDokladFaktura = nullptr;
    QAction *m_miZuctovatZalohy = nullptr;
    QAction *m_miZuctovatRozdilyPlateb = nullptr;
    QAction *m_miRozdeleniMenu1 = nullptr;
    QAction *m_miZuctovaniPU = nullptr;
};

// The open window; null when closed.
TfmCPZ *fmCPZ();
// Registers the window's creator with the forms host as "TfmCPZ".
void RegisterCPZForm(TFormsHost &host);
