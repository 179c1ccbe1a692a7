#pragma once
// TfmZauctovani: the posting page of the document windows of a double-entry unit (cash desk,
// bank statement items, internal documents, receivables and payables). It shows the journal
// rows of the host's current document line in a work table of its own and says whether the
// document is posted and what is left to post; the user adds, changes and deletes rows, and each
// change goes into the journal at once.
//
// The page lends its scroll box sbAllPage to the host's panel; the host knows it only through
// VytvorZauctovani, ZrusZauctovani and the form family's RefreshData (a reload). The page knows
// the host through the form family alone: its caption, its tab set, its editor menu, its data
// sources, its posting-changed hook and the view editor.
//
// Work table taZauctovani: the journal's fields, keyed DoklRada;DoklCislo;Klic;Poradi, made
// anew in the run's private folder under the host's posting-table name each time a page is
// made (an older file of that name only is replaced), opened exclusively, removed when the page
// goes. It mirrors the journal and is refilled from it after every change; the journal itself
// is written by the posting engine of dmC only.
//
// A row's save and delete, in one save transaction of dmC:
//   1. the host document is opened and locked for its posting state (held by another station:
//      the refusal naming the holder, nothing written);
//   2. the engine replaces the journal row (DoklRada, DoklCislo, Klic, Poradi) with its
//      turnovers, without VAT, or removes it;
//   3. the document's Uctovano becomes "R", or "N" when the deleted row was its last.
// Any failure rolls all of it back: the journal, its totals and Uctovano stay as they were, and
// the row stays in the page as typed.
//
// Leaving the grid drops only a new row nobody touched (the grid's own rule); a changed row is
// saved with its checks, and when the save is refused the focus goes back to the grid.

#include "forms/FormAbsDb.h"
#include "forms/FormAbsPruv.h"
#include "system/CheckList.h"

#include <QtCore/QPointer>

#include <memory>

class QLabel;
class QScrollArea;
class TDataSet;
class TDataSource;
class TFDBGrid;
class TFFieldsInfo;
class TFTable;
class TField;
class TTable;

namespace Ui {
class fmZauctovani;
}

// The host's fields of the current document line, by role; a role the host lacks is null.
struct TPoleZauctovani {
    TField *Rada = nullptr; // series and number of the document line (CPZ: DoklSRada, DoklSCislo)
    TField *Cislo = nullptr;
    TField *Klic = nullptr; // the item key of a bank statement item
    TField *KdyUcPripad = nullptr;
    TField *DoklSRada = nullptr; // the settled document (none for receivables and payables)
    TField *DoklSCislo = nullptr;
    TField *TypDokladuS = nullptr;
    TField *VarSym = nullptr;
    TField *ParZnak = nullptr;
    TField *Druh = nullptr;
    TField *Firma = nullptr;
    TField *UcetMD = nullptr;
    TField *UcetD = nullptr;
    TField *Castka = nullptr; // the document's amount in the home currency
    TField *Stredisko = nullptr;
    TField *Vykon = nullptr;
    TField *Zakazka = nullptr;
    TField *Text = nullptr;
    TField *Poznamka = nullptr;
};

// The names of the host's fields of the roles that differ between hosts: the document line's
// series, number and item key (none for a document), the amount, and whether the settled
// document's roles exist (not for receivables and payables). The other roles are the fields of
// their own names.
struct TJmenaPoliZauctovani {
    const char *Rada = "DoklRada";
    const char *Cislo = "DoklCislo";
    const char *Klic = nullptr;
    const char *Castka = "CastkaVlastni";
    bool Uhrazovany = true;
};
// The roles in the host's document dataset; a field the dataset lacks is none.
TPoleZauctovani PoleZauctovani(TDataSet *doklady, const TJmenaPoliZauctovani &jmena);

class TfmZauctovani : public TfmAbsPage {
    Q_OBJECT
public:
    TfmZauctovani();
    ~TfmZauctovani() override;

    QLabel *laZbyva() const;
    TFDBGrid *FDBGridZauctovani() const;
    TFTable *taZauctovani() const { return m_taZauctovani; }
    TDataSource *dsZauctovani() const { return m_dsZauctovani; }
    TFFieldsInfo *fiZauctovani() const { return m_fiZauctovani.get(); }
    TfmAbsDb *Host() const { return m_host; }

    // The amount of the document not posted yet, in hundredths.
    double Zbyva() const { return m_zbyva; }
    // The caption of the page's messages: the host's caption, " - " and "zaúčtování".
    QString Titulek() const;

    // Reloads the rows of the host's current document line (series, number, item key or 0)
    // from the journal, then the remaining amount and the label.
    void NactiZauctovani();
    void RefreshData() override { NactiZauctovani(); }
    // Zbyva: the document's amount less the sum of the page's rows, in hundredths.
    void SpoctiZbyva();
    // The label's text and weight by the rows and Zbyva.
    void ZobrazStav();
    // The checks of the current row into the list: one field's (null: all of them, the
    // required accounts included). True when any was added.
    bool KontrolaRadku(TCheckList &errors, TField *field);

    // The page never stands at start-up on its own.
    bool RememberAtStartUp() const override { return false; }

protected:
    void SetupDesign() override;
    void FormCreate() override;

private:
    friend TfmZauctovani *VytvorZauctovani(TfmAbsDb *, QPointer<TfmZauctovani> &, QWidget *, const QString &,
                                           TTable *, const TPoleZauctovani &);
    friend void ZrusZauctovani(QPointer<TfmZauctovani> &);
    // Makes the work table anew under the host's posting-table name and opens it exclusively.
    void OtevriTabulku();
    // Labels, lookup marks and grid columns of the field dictionary.
    void NastavPodleSlovniku();
    void NactiRadky();
    void VychoziHodnota(TField *field);
    void NovyRadek();
    // The journal's refusal, when there is one, shown and the step stopped.
    void Odmitni(const QString &odmitnuti);
    void PredVlozenim();
    void PredEditaci();
    void PredUlozenim();
    void PoZmene();
    void PredSmazanim();
    // The journal's change of the current row (its write, or its removal) and the host's mark,
    // in one save transaction; a failure shows its message and ends with EAbort.
    void ZapisDoDeniku(bool mazani);
    // Whether the current row's date lies in the processed period; else the message and false.
    bool VObdobi(const QString &zprava);
    // Leaving the grid with a changed row saves it; a refusal brings the focus back.
    void OpustenaMrizka(QWidget *old, QWidget *now);
    double CastkaDokladu() const;
    QVariant HodnotaHostitele(TField *field) const;
    TField *Pole(const char *name) const;

    std::unique_ptr<Ui::fmZauctovani> m_ui;
    // The grid and the scroll box live in the host's panel while the page is shown.
    QPointer<TFDBGrid> m_grid;
    QPointer<QScrollArea> m_box;
    TFTable *m_taZauctovani;
    TDataSource *m_dsZauctovani;
    std::unique_ptr<TFFieldsInfo> m_fiZauctovani;
    QPointer<TfmAbsDb> m_host;
    QPointer<TTable> m_doklady;
    QString m_agenda;
    TPoleZauctovani m_pole;
    double m_zbyva = 0;
    bool m_opoustim = false;
};

// Makes the posting page of the host inside the panel, after freeing the page the reference
// holds, and stores the new page in the reference. Only while a double-entry unit is open; else,
// and when the work table cannot be made (the message says why), the host stays without a page
// and the result is null.
TfmZauctovani *VytvorZauctovani(TfmAbsDb *host, QPointer<TfmZauctovani> &stranka, QWidget *panel,
                                const QString &agenda, TTable *doklady, const TPoleZauctovani &pole);
// Hides and frees the page (an unsaved row is dropped, the work table closed and removed) and
// takes its data source out of the host's list; nothing without a page.
void ZrusZauctovani(QPointer<TfmZauctovani> &stranka);
