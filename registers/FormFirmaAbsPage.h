#pragma once
// TfmFirmaAbsPage: the base of every page of the company settings window (TfmFirmaNastaveni).
// A page is a form of its own that is never shown: its scroll box sbAllPage carries all its
// controls and is lent to the settings window's page panel while the page is current.
//
// The page edits a working copy of the open accounting unit (taken when the page is made,
// freed with it) and, through data controls, the records of the unit's settings. Every page
// answers one protocol, which the settings window drives:
//
//   LoadPage          fills the page (RefreshData runs it with the loading flag set)
//   StorePageInput    takes the plain controls' input into the working copy (never while loading)
//   ValidatePage      the page's own checks before its save
//   IsPageModified    whether the page holds anything unsaved (the base: always)
//   SavePage          stores; true when saved
//   CancelPage        drops what is unsaved; true when nothing is left in edit
//   OpenOwnLookup / AcceptOwnLookup   a lookup of the page's own (the base offers none)
//   ApplyFieldMetadata                lookup marks, hints and read-only flags of the dictionary
//   FirstControl                      where the tree hands the focus
//
// The page's controls are enabled only for a user with the right "Změnit" on the page's
// secured entity (the unit's settings unless a page says otherwise); grids become read-only
// instead of disabled.

#include "forms/FormAbsPruv.h"
#include "registers/FormFirmaNastaveni.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <memory>

class QLabel;
class TBoFirma;
class TDataSet;
class TDataSource;
class TFDBGrid;
class TFLabel;
class TfmAbsMdiData;

// The lookup a page opens itself: the register window's class, the key field to locate and
// the value to locate.
struct TPageLookup {
    QString formClass;
    QString keyFields;
    QVariant keyValue;
};

class TfmFirmaAbsPage : public TfmAbsPage {
    Q_OBJECT
public:
    explicit TfmFirmaAbsPage(QWidget *parent = nullptr);
    ~TfmFirmaAbsPage() override;

    // The settings window the page is shown in (set before the page is loaded).
    void SetNastaveni(TfmFirmaNastaveni *window) { m_nastaveni = window; }
    TfmFirmaNastaveni *Nastaveni() const { return m_nastaveni; }

    // The working copy; null when no unit was open when the page was made.
    TBoFirma *Firma() const { return m_firma.get(); }
    bool IsLoading() const { return m_loading; }

    // ---- the page protocol ----
    virtual void LoadPage() {}
    virtual void StorePageInput() {}
    virtual bool ValidatePage() { return true; }
    virtual bool OpenOwnLookup(TPageLookup &) { return false; }
    virtual bool AcceptOwnLookup(TfmAbsMdiData *) { return false; }
    virtual bool SavePage() { return true; }
    virtual bool CancelPage() { return true; }
    virtual bool IsPageModified() { return true; }
    virtual void ApplyFieldMetadata();
    virtual QWidget *FirstControl() const;

    // Loads the page with the loading flag set.
    void RefreshData() override;
    // Enables the controls by the right "Změnit" on the page's entity.
    void AccessChanged() override;
    // The handler of the plain controls that edit the working copy.
    void OnInputControlChange();

    // The secured entity whose right "Změnit" lets the page be edited and saved.
    virtual qint32 EntitaPrava() const;
    bool MaPravoZmenit() const;
    // Walks the controls: grids become read-only, panels and scroll boxes stay enabled and
    // their children are walked, every other control is enabled or disabled.
    virtual void EnableControls(bool enable);

    // A page lives inside the settings window: it is never restored on its own.
    bool RememberAtStartUp() const override { return false; }
    // Column widths of the page's grids (section: the page's name, "." and the grid's name).
    void LoadSettings() override;
    void SaveSettings() override;

protected:
    // The widget that carries the page's own design (inside sbAllPage).
    QWidget *PageContents() const;
    // Puts the design into the page: its size becomes the scrolled area's minimum.
    template <class Ui> void SetupPageUi(Ui &ui) {
        QWidget *contents = PageContents();
        ui.setupUi(contents);
        AfterPageUi(contents);
    }
    void AfterPageUi(QWidget *contents);
    // Binds the page's data controls to the sources by their names.
    void BindPageControls(const std::vector<TDataSource *> &sources);
    // Makes the label a lookup label: hint, hand cursor and the click that runs the field-key
    // action of the settings window on the label's control.
    void MakeLookupLabel(QLabel *label);
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The open unit as the program holds it; null when none is open.
    static TBoFirma *AktualniFirma();
    // Whether the working copy differs from the open unit.
    bool FirmaZmenena() const;
    // Copies the working copy into the open unit and stores it; the error box and false when
    // the store failed.
    bool UlozFirmu();
    static bool VEditaci(const TDataSet *dataSet);
    // Posts a table in edit (without the user's confirmation when asked); the error box
    // "Nastala chyba: ..." and false when the post failed. True for a table in browse state.
    bool PostTabulky(TDataSet *dataSet, bool bezPotvrzeni);
    // Cancels a pending edit; true when the table is in browse state afterwards.
    static bool ZrusTabulky(TDataSet *dataSet);
    // The error box of a failed save.
    void ChybaUlozeni(const QString &message);

private:
    QPointer<TfmFirmaNastaveni> m_nastaveni;
    std::unique_ptr<TBoFirma> m_firma;
    bool m_loading = false;
    QList<QPointer<QLabel>> m_lookupLabels;
};
