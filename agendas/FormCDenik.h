#pragma once
// TfmCDenik: the window of the journal (CDENIK.DB) on the document-window base: the money
// journal of a single-entry unit, the accounting journal of a double-entry unit or the household
// book. It has no posting page and no items; its detail panel has two alternative boxes,
// FScrollBox1 for units with books and FScrollBoxDU (read-only) for households.
//
// Its commands (group "Funkce"): the source document of the row ("&Prvotní doklad", also a
// double click on the grid), a split row of the row's document line ("&Rozúčtovat", not in a
// household), the balances of the row's two accounts at its date and the DATEV export (both in
// double entry only).
//
// Grid colours: in a double-entry unit the rows of documents whose number ends in a character
// of odd code are light grey, so that successive documents alternate; in other units the main
// rows (Poradi 0). Neither on the selected cell, on a row being inserted nor on a row without
// series.

#include "agendas/FormCDoklad.h"

#include <memory>

class TFormsHost;

namespace Ui {
class fmCDenik;
} // namespace Ui

class TfmCDenik : public TfmCDoklad {
    Q_OBJECT
public:
    TfmCDenik();
    ~TfmCDenik() override;

    QAction *miPrvotniDoklad() const { return m_miPrvotniDoklad; }
    QAction *miRozuctovat() const { return m_miRozuctovat; }
    QAction *miZustatek() const { return m_miZustatek; }
    QAction *miDATEV() const { return m_miDATEV; }
    int HelpContext() const { return m_helpContext; }

    // Opens the row's document in its agenda window (all series shown) and moves to it.
    void PrvotniDoklad();
    // Starts a split row of the current row's document line, Poradi after the line's highest.
    void Rozuctovani();
    // The highest Poradi of the current row's document line; false when the query failed.
    bool MaxPoradi(int &poradi) const;
    // The balances of the row's debit and credit accounts at its date, in an information box.
    void ZustatkyUctu();
    // The DATEV export into the folder of a file the user picks.
    void ExportDATEV();

    // --- overrides of the form family -----------------------------------------------------------
    void CompanyChanged() override;
    void UpdateMenus() override;
    QVariantList GridRowFacts(TFDBGrid *grid) override;
    void CalcCellColor(TFDBGrid *grid, int row, bool highlighted, QColor &color, QColor &fontColor) override;
    void GridDblClick() override;
    void ApplyTemplateText(const QString &text) override;
    QWidget *DetailControlOfField(TField *field) const override;
    // The accounts and the direction of the money shown as the open unit's kind of books needs
    // them, whatever the stored view says.
    void PohledColumnsCompleted(TDataPohled &part) override;

protected:
    void SetupDesign() override;
    void SetupDetail(QWidget *contents) override;
    void FormCreate() override;

private:
    void PridejPrikazy();
    QString Titulek() const;
    // The agenda window is not there: its opener's message.
    void NeniKDispozici(const QString &agenda) const;

    std::unique_ptr<Ui::fmCDenik> m_detail;
    QAction *m_miPrvotniDoklad = nullptr;
    QAction *m_miRozuctovat = nullptr;
    QAction *m_miZustatek = nullptr;
    QAction *m_miDATEV = nullptr;
    int m_helpContext = 0;
};

// The open journal window; null when closed.
TfmCDenik *fmCDenik();
// Registers the window's creator with the forms host under its class name (kOknoCDenik).
void RegisterCDenikForm(TFormsHost &host);
