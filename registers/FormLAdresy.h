#pragma once
// TfmLAdresy ("Adresář"): the address book of the open unit. The upper part edits the current
// partner (LADRESY); the lower part shows one of three grids by its tab: the partners, the
// persons of the current partner (LADROS) or its further bank accounts (LADRUCT).
//
// Entering the persons' or accounts' grid straight from an edit of the upper part posts the
// partner first (a failed post keeps the focus above); while one of those grids edits a row,
// the upper part is locked. The post code and town lookups fill both fields. The e-mail and web
// labels open the user's mail program or browser: the web address always as http or https, the
// e-mail always as a mailto link, so a partner's text never starts anything else.

#include "forms/FormAbsDb.h"

#include <memory>

class QAction;
class TFFieldsInfo;
class TFormsHost;

namespace Ui {
class fmLAdresy;
}

// The address a web text opens: "http://" in front unless it begins with "http://" or
// "https://" in any letter case.
QString AdresaWWW(const QString &text);
// The mailto link of an e-mail text (a leading "mailto:" in any letter case is not doubled).
QUrl AdresaEmailu(const QString &text);

class TfmLAdresy : public TfmAbsDb {
    Q_OBJECT
public:
    TfmLAdresy();
    ~TfmLAdresy() override;

    static constexpr int kZalozkaSeznam = 0;
    static constexpr int kZalozkaOsoby = 1;
    static constexpr int kZalozkaUcty = 2;

    QString GetReportGroup() const override { return QStringLiteral("Adresar"); }
    TDataSource *ActiveDataSource() const override;
    void CompanyChanged() override;
    void UpdateMenus() override;
    TfmAbs *FindAgendaForm(const QString &className, bool open, bool *alreadyOpen,
                           bool *known) const override;
    void StateChange(TDataSource *source) override;
    TfmAbsMdiData *LookupOpen() override;
    void AfterLookupChosen(bool chosen) override;
    TVolbaCSV VolbaCSV(TDataSource *source, bool import) const override;

    TFDBGrid *FDBGrid2() const; // persons
    TFDBGrid *FDBGrid3() const; // further bank accounts
    QWidget *paUcetni() const;
    QAction *miNapsatEmail() const { return m_miNapsatEmail; }
    // The restore width of the window for the open unit (household 544, otherwise 647).
    int SirkaObnoveni() const { return m_sirkaObnoveni; }

    // Shows the tab's grid, hides the other two and focuses the shown one.
    void TabSet1Change(int tab);
    // The e-mail and web labels and the menu item "&Napsat e-mail".
    void laEmailClick();
    void laWWWClick();
    void miNapsatEmailClick();
    // The focus enters the persons' or accounts' grid.
    void DetailGridEnter(TFDBGrid *grid);

protected:
    void InitEntity() override;
    void SetupDesign() override;
    void SetupDetail(QWidget *contents) override;
    void FormCreate() override;
    void FormDestroy() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void NapisEmail(const QString &email);
    void FocusChanged(QWidget *old, QWidget *now);

    std::unique_ptr<Ui::fmLAdresy> m_detail;
    // The field hubs of the persons' and the accounts' grids: their record menu sorts, marks,
    // exports and imports as the partners' grid does.
    std::unique_ptr<TFFieldsInfo> m_fiOsoby, m_fiUcty;
    QAction *m_miNapsatEmail = nullptr;
    // Whether the focus has just left an editable control of the upper part.
    bool m_opustilHorniCast = false;
    int m_sirkaObnoveni = 647;
    // Raised while the lookup of the post code or town fills both fields of the partner.
    bool m_lookupPSC = false;
};

// Registers the window's creator with the host under its class name.
void RegisterLAdresyForm(TFormsHost &host);
