#pragma once
// TfmLFirmaSeznamy: the base of the settings pages that show registers of the unit as editable
// grids (posting kinds, texts, document series, the organisation dimensions, statement
// algorithms, the car logbook lists, journal columns, account classes and the chart, currencies).
// A page adds, for each register it shows, its grid, the label naming the list, the speed
// button that opens the register's own window, the register's secured entity and that window.
//
// Rights: the base enables the page by the right to change the unit's settings; then each grid
// is editable again (the register's own rules guard its table), and a register the user may not
// see at all (its no-access level) has its grid, label and button hidden.
//
// Saving: the settings record (for pages that bind its fields) and every register table in edit
// are posted one after another, each as its own save: a failed post shows its error, the next
// table is still tried and the page stays modified. An edit of a register whose own window is
// open belongs to that window and is neither counted nor posted here.

#include "registers/FormFirmaAbsPage.h"

#include <QtCore/QPointer>

#include <memory>

#include <vector>

class QAbstractButton;
class QWidget;
namespace Ui {
class fmLFirmaDruhy;
class fmLFirmaTexty;
class fmLFirmaDoklRady;
class fmLFirmaOrgStruktura;
class fmLFirmaAlgoritmy;
class fmLFirmaKancelar;
class fmLFirmaJednoduche;
class fmLFirmaPodvojne;
class fmLFirmaMeny;
} // namespace Ui

class TfmLFirmaSeznamy : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    TfmLFirmaSeznamy();
    ~TfmLFirmaSeznamy() override;

    void AccessChanged() override;
    bool IsPageModified() override;
    bool SavePage() override;
    bool CancelPage() override;

    // Whether the register's own window (by its class name) is open.
    static bool OknoOtevreno(const QString &formClass);

protected:
    // How the access test shows a register: hidden, or (the texts page) its label and button
    // disabled and the grid hidden.
    enum class TPristup { Skryt, Zakazat };

    struct TSeznam {
        QPointer<TFDBGrid> grid;
        QPointer<QWidget> label;
        QPointer<QAbstractButton> button;
        qint32 entita = 0;
        QString formClass;
        TPristup pristup = TPristup::Skryt;
    };
    // Adds a register; the button runs open (a register window's opener).
    void PridejSeznam(TFDBGrid *grid, QWidget *label, QAbstractButton *button, qint32 entita,
                      const QString &formClass, bool (*open)(), TPristup pristup = TPristup::Skryt);
    // Whether the page binds fields of the settings record (its edits count, post and cancel).
    void SetFirmaPole(bool on) { m_firmaPole = on; }
    // The table of a register's grid; null when the grid has no source.
    static TDataSet *Tabulka(const TSeznam &seznam);
    // The register's table is in edit on this page (its own window is closed).
    static bool EditaceNaStrance(const TSeznam &seznam);
    const std::vector<TSeznam> &Seznamy() const { return m_seznamy; }

private:
    std::vector<TSeznam> m_seznamy;
    bool m_firmaPole = false;
};

// TfmLFirmaDruhy: the posting kinds (their description by the unit's kind of book-keeping) and the kind of
// the opening state.
class TfmLFirmaDruhy : public TfmLFirmaSeznamy {
    Q_OBJECT
public:
    TfmLFirmaDruhy();
    ~TfmLFirmaDruhy() override;
    void CompanyChanged() override;

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::fmLFirmaDruhy> m_ui;
};

// TfmLFirmaTexty: the texts offered while documents are written, with the two settings of their completion.
class TfmLFirmaTexty : public TfmLFirmaSeznamy {
    Q_OBJECT
public:
    TfmLFirmaTexty();
    ~TfmLFirmaTexty() override;

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::fmLFirmaTexty> m_ui;
};

// TfmLFirmaDoklRady: the document series.
class TfmLFirmaDoklRady : public TfmLFirmaSeznamy {
    Q_OBJECT
public:
    TfmLFirmaDoklRady();
    ~TfmLFirmaDoklRady() override;
    void CompanyChanged() override;

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::fmLFirmaDoklRady> m_ui;
};

// TfmLFirmaOrgStruktura: the three dimensions (cost centres, performances, jobs), each switched on by its
// check box named as module L names it for the unit.
class TfmLFirmaOrgStruktura : public TfmLFirmaSeznamy {
    Q_OBJECT
public:
    TfmLFirmaOrgStruktura();
    ~TfmLFirmaOrgStruktura() override;
    void CompanyChanged() override;

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::fmLFirmaOrgStruktura> m_ui;
};

// TfmLFirmaAlgoritmy: the statement algorithms of double entry.
class TfmLFirmaAlgoritmy : public TfmLFirmaSeznamy {
    Q_OBJECT
public:
    TfmLFirmaAlgoritmy();
    ~TfmLFirmaAlgoritmy() override;

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::fmLFirmaAlgoritmy> m_ui;
};

// TfmLFirmaKancelar: the vehicles and repeated routes of the car logbook; without the office module its grids
// stay empty and read-only and its buttons hidden.
class TfmLFirmaKancelar : public TfmLFirmaSeznamy {
    Q_OBJECT
public:
    TfmLFirmaKancelar();
    ~TfmLFirmaKancelar() override;
    void AccessChanged() override;
    QWidget *FirstControl() const override;

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::fmLFirmaKancelar> m_ui;
};

// TfmLFirmaJednoduche: single entry: the money-journal columns (for a household its groups) and the default
// posting method with the opening-balances wizard (neither for a household).
class TfmLFirmaJednoduche : public TfmLFirmaSeznamy {
    Q_OBJECT
public:
    TfmLFirmaJednoduche();
    ~TfmLFirmaJednoduche() override;
    void CompanyChanged() override;

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::fmLFirmaJednoduche> m_ui;
};

// TfmLFirmaPodvojne: double entry: the account classes, the chart of accounts, the default posting method and
// the opening-balances wizard.
class TfmLFirmaPodvojne : public TfmLFirmaSeznamy {
    Q_OBJECT
public:
    TfmLFirmaPodvojne();
    ~TfmLFirmaPodvojne() override;

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::fmLFirmaPodvojne> m_ui;
};

// TfmLFirmaMeny: the currencies and the unit's own currency: the currency kind only with foreign currencies,
// the conversion ratios only with the Czech koruna, the code editable only for another currency
// (the data module writes "Kč" or "Sk" for the two korunas).
class TfmLFirmaMeny : public TfmLFirmaSeznamy {
    Q_OBJECT
public:
    TfmLFirmaMeny();
    ~TfmLFirmaMeny() override;
    void CompanyChanged() override;
    void AccessChanged() override;
    // The enabling of the own-currency controls.
    void NastavPovoleni();
    // The currency kind of the item chosen, into the settings record.
    void ZvolTypMeny(int index);

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::fmLFirmaMeny> m_ui;
};
