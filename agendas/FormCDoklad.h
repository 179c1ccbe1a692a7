#pragma once
// TfmCDoklad: what every document window of module C shares. A window derives from it, lays out
// its detail panel in a .ui of its own and describes itself by a TDokladoveOkno: the document
// and item data sources of dmC, the agenda codes of its series tree, its secured entity, report
// group, posting table, hub flags, date field, item pages and the rest of the table below.
//
// Creation, in this order: the document source first in the window's list and under fiMaster
// and FDBGrid1; the series table opened on LDOKLADY.DB of module L; the tree filled for the
// agenda codes (before the settings, whose "SelectedRada" selects a node); the item source
// second, under its own fields information and FDBGrid2; the posting page in paZauctovani (a
// double-entry unit only); the form family's creation (settings, views, editors); the hubs with
// the window's flags (31 all five events, 15 all but after delete); FDBGrid2 hidden;
// CompanyChanged. Destruction unsubscribes with the same flags before the family's part (which
// saves the settings and frees the tree), then frees the posting page.
//
// Settings in the window's section, after the family's keys: read "Datum" (the remembered
// date; today), "SelectedRada" (the absolute index of the node to select; 1, the first series),
// "SplitbarPos" (the tree panel's width) and "DefBoxHeight" (the split view's detail height,
// windows that keep it); written "Datum", "DefBoxHeight", "SelectedRada" (only with a node
// selected), "SplitbarPos". A value that is no number or is negative takes the default; a node
// beyond the tree selects the last, a size beyond the screen is cut to it.
//
// Pages of TabSet1: "&Seznam" (FDBGrid1), the item pages (FDBGrid2), "&Zaúčtování" (the posting
// page; only while the unit keeps double-entry books). A window with items saves the visible
// grid's pending edit before a switch; a refused save keeps the page. The posting tab's icon
// follows the current document's Uctovano: 15 "A", 11 "R", 12 otherwise; an item tab's 6 for a
// summary document and 7 for a simple one.
//
// Document templates of a window with items ("Recs=<n>", the header's lines, then per item k
// the item's stored fields as "@<k><name>=<value>"; an item template begins with "@#13" and has
// the item's lines) are captured and applied here; a window without items keeps the family's
// record text. A template never sets Uctovano. A document template makes its header (in the
// selected series, dated today) and its items, each item with a fresh key, not posted ("N")
// and without the fields the window names to empty, in one save transaction of dmC: a refused
// item leaves neither. A damaged text is refused before anything
// is made.

#include "forms/FormAbsDbNvg.h"
#include "platform/core/TDateTime.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class TdmC;
class TFDBGrid;
class TFFieldsInfo;
class TfmZauctovani;
struct TTemplateLine;
struct TDokladZeVzoruVstup;

// When Enter in an edit moves elsewhere than to the next control: the condition on the fields.
enum class TPodminkaEnter {
    Vzdy,                    // always
    Vyplneno,                // every field filled
    Prazdne,                 // every field empty
    FirmaExistuje,           // the partner of the field is in the address book
    FirmaExistujeNeboPrazdna // the same, or the field is empty
};

// One row of a window's Enter table: in the edit, when the condition holds of the fields
// ("A;B"), the focus goes to the first of the targets that can take it.
struct TKrokEnter {
    const char *Edit;
    TPodminkaEnter Podminka;
    const char *Pole;
    std::vector<const char *> Cile;
};

// What a document window is: the values of the pattern's table and the window's agenda parts.
struct TDokladoveOkno {
    TDataSource *TdmC::*Doklady = nullptr;
    unsigned HubDoklady = 15;
    // The item source, none in a window without items; the items follow the documents by the
    // link fields.
    TDataSource *TdmC::*Polozky = nullptr;
    unsigned HubPolozky = 15;
    QString VazbaPolozek = QStringLiteral("DoklRada;DoklCislo");
    QStringList Agendy;
    // The agendas whose series the tree shows in a double-entry unit besides those above.
    QStringList AgendyPodvojne;
    qint32 Entita = 0;
    QString SkupinaSestav;
    // The posting page's work table ("ZauctP.DB") and agenda code; no page without a table.
    QString TabulkaZauctovani;
    QString AgendaZauctovani;
    const char *CastkaZauctovani = "CastkaVlastni";
    // The document's series and number fields (the posting page's document line and the
    // journal's jump), and whether the page has the settled document's roles.
    const char *PoleRady = "DoklRada";
    const char *PoleCisla = "DoklCislo";
    bool UhrazovanyZauctovani = true;
    // The field whose typed value is remembered; PoleVychozihoData takes it as its default when
    // it is not zero, or always (DatumVzdy). None: no date is remembered nor kept in the settings.
    const char *PoleData = "KdyVystaveno";
    bool DatumVzdy = false;
    // The field that takes the remembered date as its default.
    const char *PoleVychozihoData = "KdyVystaveno";
    bool DefBoxHeight = false;
    QStringList StrankyPolozek;
    // The flag of a summary document, whose item tabs show icon 6 (else 7).
    const char *PoleSlozeny = nullptr;
    // Renumbering of the series from the current document (none: not offered) and its hint.
    QStringList (*Precislovani)(const QString &rada, const QString &cislo, TDateTime datum) = nullptr;
    QString NapovedaPrecislovani;
    // The data module's default values of a document and of an item.
    void (TdmC::*Vychozi)(TField *, QVariant &) = nullptr;
    void (TdmC::*VychoziPolozky)(TField *, QVariant &) = nullptr;
    // Lookup windows through module C's finder (else module L's only).
    bool NajdiVModuluC = true;
    // The posting commands of miFunkce; a window of documents that are never posted has none.
    bool PrikazyUctovani = true;
    // The fields a template of a window without items leaves to the new document (none: its
    // primary key).
    QStringList VzorNemeni;
    // Enter in the edits, and the focus after a lookup value was accepted in them.
    std::vector<TKrokEnter> Enter;
    std::vector<TKrokEnter> PoVyberu;
    // The text edits: completion from the texts register, Enter adds a new text to it.
    QStringList Texty = {QStringLiteral("fedText")};
    // The item, not the document, is the posted record: the posting page, the posting commands,
    // the posting tab's icon and the journal's jump work on the current item.
    bool ZauctovatPolozky = false;
    // The item fields a document template leaves empty: its items are written past the item
    // rules, so a copied link to a paid document would not move that document's paid amounts.
    QStringList VzorPolozkyPrazdne;
    // The item fields an item template leaves to the new item's defaults.
    QStringList VzorPolozkyNemeni;
    // Document templates: the refusal outside a series, the header fields a template leaves to
    // the new document, and the header's dates it sets to today (those the table has).
    QString VzorMimoRadu = QStringLiteral(
        "Nový výpis podle vzoru lze uložit pouze do konkrétní řady dokladů. Vyberte řadu v obsahu (Alt+B).");
    QStringList VzorNemeniHlavicky = {QStringLiteral("Doklad"),      QStringLiteral("KdyVystaveno"),
                                      QStringLiteral("KdyUcPripad"), QStringLiteral("DoklRada"),
                                      QStringLiteral("DoklCislo"),   QStringLiteral("Uctovano")};
    QStringList VzorDnes = {QStringLiteral("KdyVystaveno"), QStringLiteral("KdyUcPripad")};
};

class TfmCDoklad : public TfmAbsDbNvg {
    Q_OBJECT
public:
    explicit TfmCDoklad(TDokladoveOkno okno, QWidget *parent = nullptr);
    ~TfmCDoklad() override;

    const TDokladoveOkno &Okno() const { return m_okno; }
    TDataSource *DokladySource() const { return m_doklady; }
    TDataSource *PolozkySource() const { return m_polozky; }
    TTable *DokladyTable() const;
    TTable *PolozkyTable() const;
    // The grid of the items; null in a window without items.
    TFDBGrid *FDBGrid2() const;
    TFFieldsInfo *fiPolozky() const { return m_fiPolozky.get(); }
    TfmZauctovani *Zauctovani() const;
    // The date last typed into the window's date field (zero: none).
    TDateTime Datum() const { return m_datum; }

    // --- pages --------------------------------------------------------------------------------
    // The tab of the posting page; -1 when there is none.
    int ZalozkaZauctovani() const;
    // The page shown (the tab's index).
    int Stranka() const { return m_stranka; }
    // Shows the page; false (the page kept) when the pending edit of the visible grid could not
    // be saved.
    virtual bool TabSet1Change(int index);
    // The table of the posted record: the items in a window that posts its items, else the
    // documents.
    TTable *ZauctovanaTabulka() const;

    // --- commands of miFunkce ------------------------------------------------------------------
    QAction *miZauctovat() const { return m_miZauctovat; }
    QAction *miOductovat() const { return m_miOductovat; }
    QAction *miOpenDenik() const { return m_miOpenDenik; }
    QAction *miPrecislovani() const { return m_miPrecislovani; }
    // "&Zaúčtovat", "Z&rušit zaúčtování": the document saved with ZpusobUctovani "A" or "N"
    // through the data module, whose rules post or unpost it.
    void miZauctovatClick();
    void miOductovatClick();
    // "&Otevřít zaúčtování": the journal on the document's rows; a document not posted: the
    // warning.
    void miOpenDenikClick();
    void miPrecislovaniClick();

    // --- overrides of the form family -----------------------------------------------------------
    void SetFormColor(const QColor &color) override;
    bool DefaultRootColors() const override { return false; }
    QColor GetDesignColor() const override;
    void DataChange(TDataSource *source, TField *field) override;
    void StateChange(TDataSource *source) override;
    void AfterScroll(TDataSet *dataSet) override;
    void RefreshNavigator(TDataSet *table) override;
    void NavigatorAction() override;
    bool twNavigChanging(QTreeWidgetItem *node) override;
    void twNavigChange(QTreeWidgetItem *node) override;
    void LoadFromIni(TExIniFile &ini) override;
    void SaveToIni(TExIniFile &ini) override;
    void AccessChanged() override;
    void CompanyChanged() override;
    void SettingsChanged() override;
    void UpdateMenus() override;
    QString GetReportGroup() const override { return m_okno.SkupinaSestav; }
    TfmAbs *FindAgendaForm(const QString &className, bool open, bool *alreadyOpen,
                           bool *known) const override;
    bool CalcToField(TField *field) override;
    void LookupAccept() override;
    QString GetPostingTableName() const override;
    void PostingChanged() override;
    // The agenda's information and the posting page (unless a row is being typed there) read
    // anew with the records.
    void DataRefreshed() override;
    QWidget *GridToFocus() const override;
    int TabImageIndex(int tab) const override;
    bool FocusRecordInGrid(TDataSet *table, const TBookmark &record) override;
    void ShowFieldHint() override;
    // Templates: see the header comment.
    QString GetRecordAsText() override;
    void ApplyTemplateText(const QString &text) override;
    QString ProposeTemplateName() override;
    void SaveTemplate(const QString &name, const QString &text) override;
    bool TemplateKeepsField(TField *field) const override;

    // The agenda's information in the third panel of the status line (empty: the field hint
    // stays there); the base has none.
    virtual QString StavAgendy() const { return QString(); }
    void ZobrazStavAgendy();

protected:
    // Closes the window; one being made is closed once it stands (a window that does not belong
    // to the unit's books).
    void ZavriOkno();
    void SetupDesign() override;
    void InitEntity() override;
    void FormCreate() override;
    void FormDestroy() override;
    void FormActivate() override;
    // Shows the page without saving anything: the grids, the posting page and the items' link.
    virtual void ZobrazStranku(int index);
    // Links the items to the documents (no index name, the link fields).
    void NavazPolozky();
    // A command of miFunkce under its component name; its click runs guarded.
    QAction *PridejPrikaz(const char *name, const QString &caption, std::function<void()> click);
    // The window's own settings keys, read and written right after "Datum".
    virtual void CtiKlice(TExIniFile &, const QString &) {}
    virtual void ZapisKlice(TExIniFile &, const QString &) {}

private:
    void PridejPrikazy();
    void NaplnStrom();
    void VytvorStranku();
    void UpravZalozky();
    void Zauctovat(const QString &zpusob);
    void VychoziHodnota(TDataSet *dataSet, TField *field);
    void NapojEditory();
    bool PlatiPodminka(QWidget *edit, const TKrokEnter &krok) const;
    // The Enter table's target for the edit; null when no row moves the focus.
    QWidget *CilEnter(const std::vector<TKrokEnter> &tabulka, QWidget *edit) const;
    // Whether the active control belongs to the items.
    bool AktivniPolozky() const;
    QString TextPolozky() const;
    QString TextDokladu() const;
    void PouzijPolozku(const std::vector<TTemplateLine> &lines);
    void PouzijDoklad(const std::vector<TTemplateLine> &lines);
    TDokladZeVzoruVstup VstupVzoru() const;

    TDokladoveOkno m_okno;
    QPointer<TDataSource> m_doklady;
    QPointer<TDataSource> m_polozky;
    QPointer<TFDBGrid> m_grid2;
    std::unique_ptr<TFFieldsInfo> m_fiPolozky;
    QPointer<TfmZauctovani> m_zauctovani;
    QAction *m_miZauctovat = nullptr;
    QAction *m_miOductovat = nullptr;
    QAction *m_miOpenDenik = nullptr;
    QAction *m_miPrecislovani = nullptr;
    TDateTime m_datum;
    int m_stranka = 0;
    int m_defBoxHeight = -1;
};
