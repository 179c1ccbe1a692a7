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

class QKeyEvent;
class QProgressBar;
class QTabBar;
class TFormsHost;
class TFScrollBox;
class TFTable;
class TdmC;
struct TOpakovanePZVstup;
struct TProtokolOpakovani;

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
    // "Op&akování záznamu": copies of the saved current record on the dates of the recurrence
    // dialog, each in a save transaction of its own. A date outside the processed period (or,
    // for a record with a VAT date, outside the VAT period) refuses the whole run. While it runs
    // keys are swallowed and Esc stops it after the record being made; the copies made stay,
    // marked, and the copies that failed are named in one warning at the end.
    void miOpakovaneZaznamyClick();
    bool OpakovaniBezi() const { return m_opakovani; }
    // "Zúčto&vat zálohy" and "Zúčtovat roz&díly plateb" (double entry): the paid advance settled
    // against the current invoice, and the small remainders and exchange differences of all
    // records written off by posted internal documents (agendas/ZuctovaniPZ.h).
    void miZuctovatZalohyClick();
    void miZuctovatRozdilyPlatebClick();
    // The advance settlement on the current record of type "F": the advance account of the
    // unit's settings, the paid advance (a journal row without a pairing mark whose account
    // shares its first three characters), the series of internal documents; the internal
    // document and the pairing marks of the advance's row and document are one transaction.
    void ZuctujZalohu();
    // The settlement of payment differences over all records (see FormCPZZuctovani.cpp): each
    // settled record's internal document, paid amounts and payment letter are one transaction;
    // the protocol names every record settled or not settled.
    void ZuctujRozdilyPlateb();
    // The family's "&Zaúčtovat" under this window's name.
    QAction *miZauctovani() const { return miZauctovat(); }
    void miZauctovaniClick() { miZauctovatClick(); }
    // While repeated records are being made every key is swallowed and Esc asks the run to stop
    // (true: the key was taken); otherwise the form family handles the key.
    bool FormKeyDown(QKeyEvent *event);

    void CompanyChanged() override;
    void SettingsChanged() override;
    void UpdateMenus() override;
    QVariantList GridRowFacts(TFDBGrid *grid) override;
    void CalcCellColor(TFDBGrid *grid, int row, bool highlighted, QColor &color, QColor &fontColor) override;
    bool LookupOpenByKey() override;
    int GetDefaultWidth() const override;

protected:
    void SetupDesign() override;
    void SetupDetail(QWidget *contents) override;
    // The family wires the dictionary's read-only flags after creation; the layout's own rules
    // (the direction only in double entry, the analysis by the unit's settings) come after it.
    void WireLookups() override;
    void FormCreate() override;
    bool PreviewKey(QKeyEvent *event) override;

private:
    // The steps of the repeated records.
    bool LzeOpakovat(TdmC *c, TFTable *pz, const QString &titulek);
    QList<TDateTime> DataOpakovani(TFTable *pz, const QString &titulek);
    TProtokolOpakovani BehOpakovani(TdmC &c, const TOpakovanePZVstup &vstup, const QString &titulek);
    void PridejPrikazyPZ();
    void PojmenujPrikazyUctovani();
    // The split view's detail height and the default width of the layout; the default size is
    // applied again when the window stood at it, or (vzdy) when the height changed.
    void NastavSplit(int vyska, int sirka, bool vzdy);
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
    // Repeated records: the run, the user's request to stop it and its progress in the status bar.
    bool m_opakovani = false;
    bool m_zastavitOpakovani = false;
    QProgressBar *m_pbOpakovani = nullptr;
    int m_vychoziSirka = 0;
    int m_vyskaDetailu = 0;
};

// The open window; null when closed.
TfmCPZ *fmCPZ();
// Registers the window's creator with the forms host under its class name (kOknoCPZ).
void RegisterCPZForm(TFormsHost &host);
