/*
 * Builds the settings pages that show a unit's registers as editable grids, with the access, save
 * and cancel rules they share. Each page's SetupDesign runs the base setup, fills its form, binds
 * data sources and registers its grids through PridejSeznam. From then on the base methods walk
 * that list, so a page needs no saving code of its own. Tables are not stored but found through
 * each grid's data source when needed. Where captions or descriptions depend on the unit,
 * CompanyChanged sets them, and SetupDesign calls it as its last step.
 */
#include "registers/FormLFirmaSeznamy.h"

#include "forms/FormsHost.h"
#include "forms/FormsProviders.h"
#include "lib/DBControls.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "lib/StdControls.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/ControlEvents.h"
#include "registers/DmL.h"
#include "registers/LFormulare.h"
#include "registers/RegisterControls.h"
#include "registers/RegisterServices.h"
#include "system/AccessRights.h"
#include "system/DataModules.h"
#include "system/DmAbs.h"
#include "system/Firmy.h"
#include "system/SystemApp.h"
#include "system/WindowNames.h"

#include "ui_FormLFirmaAlgoritmy.h"
#include "ui_FormLFirmaDoklRady.h"
#include "ui_FormLFirmaDruhy.h"
#include "ui_FormLFirmaJednoduche.h"
#include "ui_FormLFirmaKancelar.h"
#include "ui_FormLFirmaMeny.h"
#include "ui_FormLFirmaOrgStruktura.h"
#include "ui_FormLFirmaPodvojne.h"
#include "ui_FormLFirmaTexty.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QRadioButton>

namespace {

// A data source of another module by its name; null while that module is not in the program.
TDataSource *ZdrojModulu(TDataModuleKind kind, const char *name) {
    // The search goes by QObject name among the module's children, so a source with another name
    // or owner gives null, just like an absent module.
    TdmAbs *module = HasSystemApp() ? SystemApp().DataModules().Module(kind) : nullptr;
    return module ? module->findChild<TDataSource *>(QLatin1String(name)) : nullptr;
}

// Opens a table of module L that the module leaves closed until a page shows it.
void OtevriTabulku(TDataSet *table) {
    // A table that is already open is left alone, and null is ignored.
    if (table && !table->Active())
        table->Open();
}

// A null unit counts as no household; the CompanyChanged methods return before asking when there
// is no unit.
bool JeDomacnost(const TBoFirma *firma) {
    return firma && firma->IsDomaci();
}

} // namespace

TfmLFirmaSeznamy::TfmLFirmaSeznamy() = default;

TfmLFirmaSeznamy::~TfmLFirmaSeznamy() = default;

// The grid must not be null, while the label and button may be. The order of the calls is the
// order in which SavePage posts the tables.
void TfmLFirmaSeznamy::PridejSeznam(TFDBGrid *grid, QWidget *label, QAbstractButton *button, qint32 entita,
                                    const QString &formClass, bool (*open)(), TPristup pristup) {
    grid->SetSortOnTitleClick(false);
    // The record holds QPointers, which turn null when a widget is destroyed; that is why the
    // later walks test each of them.
    m_seznamy.push_back({grid, label, button, entita, formClass, pristup});
    // The opener is captured by value as a plain function pointer, so the click does not depend on
    // the list record. Its bool result is dropped.
    if (button && open)
        connect(button, &QAbstractButton::clicked, this, [open] { RunGuarded([open] { open(); }); });
}

// An empty class name counts as no window, so edits of such a register belong to the page.
bool TfmLFirmaSeznamy::OknoOtevreno(const QString &formClass) {
    return !formClass.isEmpty() && FormsHost().FindAgendaForm(formClass, false) != nullptr;
}

// Looked up afresh on each call, so the answer follows the grid's present source. A destroyed grid
// also gives null.
TDataSet *TfmLFirmaSeznamy::Tabulka(const TSeznam &seznam) {
    return seznam.grid && seznam.grid->DataSource() ? seznam.grid->DataSource()->DataSet() : nullptr;
}

// VEditaci is handed null for a grid without a table and has to accept it. Since both conditions
// are tested at each call, an edit begun in the grid stops being the page's as soon as the
// register's window opens, and CancelPage then leaves it alone too.
bool TfmLFirmaSeznamy::EditaceNaStrance(const TSeznam &seznam) {
    return VEditaci(Tabulka(seznam)) && !OknoOtevreno(seznam.formClass);
}

// The base must run first: it sets the whole page by the right to change settings, and the loop
// then corrects single controls. In the other order the base would undo the loop's work.
void TfmLFirmaSeznamy::AccessChanged() {
    TfmFirmaAbsPage::AccessChanged();
    for (const TSeznam &s : m_seznamy) {
        const TAccessEntity *entity = EntityTree().FindById(s.entita);
        // An entity missing from the tree is treated like one without access, so its register is
        // hidden or disabled.
        const bool pristup = entity && !FormsHost().HasNoAccess(*entity);
        // A grid without a table (a module not in the program) stays read-only.
        if (s.grid)
            s.grid->SetReadOnly(!Tabulka(s));
        // Here the label and button stay visible but grey, and only the grid disappears. The
        // continue keeps the code below from hiding them or enabling them again.
        if (s.pristup == TPristup::Zakazat) {
            for (QWidget *w : {s.label.data(), static_cast<QWidget *>(s.button.data())})
                if (w)
                    w->setEnabled(pristup);
            if (s.grid)
                s.grid->setVisible(pristup);
            continue;
        }
        for (QWidget *w :
             {s.label.data(), static_cast<QWidget *>(s.button.data()), static_cast<QWidget *>(s.grid.data())})
            if (w)
                w->setVisible(pristup);
        // Undoes the disabling by the base, so a user who may see the register but not change the
        // settings can still open its window. Without access the button is enabled but stays
        // hidden.
        if (s.button)
            s.button->setEnabled(true);
        // A label of the page's own (the dimensions' check boxes are settings fields).
        if (s.label && !qobject_cast<QAbstractButton *>(s.label.data()))
            s.label->setEnabled(true);
    }
}

// The settings record belongs to module L and not to one page, so its edit counts only where
// m_firmaPole is set. On the document series page, for example, a settings record in edit does not
// make the page modified.
bool TfmLFirmaSeznamy::IsPageModified() {
    TdmL *l = dmL();
    if (m_firmaPole && l && VEditaci(l->taFirma))
        return true;
    for (const TSeznam &s : m_seznamy)
        if (EditaceNaStrance(s))
            return true;
    return false;
}

bool TfmLFirmaSeznamy::SavePage() {
    TdmL *l = dmL();
    bool ok = true;
    if (m_firmaPole && l)
        ok = PostTabulky(l->taFirma, false);
    // PostTabulky stands before "&& ok" on purpose: the other way round, one failure would skip
    // the remaining tables. If the settings post fails and the register's succeeds, the register
    // is still stored and the result is false.
    for (const TSeznam &s : m_seznamy)
        if (EditaceNaStrance(s))
            ok = PostTabulky(Tabulka(s), true) && ok;
    // Successful posts are not enough: a table still in edit afterwards also makes the result
    // false.
    return ok && !IsPageModified();
}

// The settings record is passed on without a test of its state, registers only when their edit
// belongs to the page. As in SavePage, a failure does not stop the remaining tables.
bool TfmLFirmaSeznamy::CancelPage() {
    TdmL *l = dmL();
    bool ok = true;
    if (m_firmaPole && l)
        ok = ZrusTabulky(l->taFirma);
    for (const TSeznam &s : m_seznamy)
        if (EditaceNaStrance(s))
            ok = ZrusTabulky(Tabulka(s)) && ok;
    return ok;
}

// ---- posting kinds ---------------------------------------------------------------------------------

TfmLFirmaDruhy::TfmLFirmaDruhy() : m_ui(std::make_unique<Ui::fmLFirmaDruhy>()) {}
// Defined here because the header only declares the Ui class, and unique_ptr needs the complete
// type to delete it. The same holds for the destructors of the other pages below.
TfmLFirmaDruhy::~TfmLFirmaDruhy() = default;

// The order matters: the widgets in m_ui can be used only after SetupPageUi, so binding,
// registering and CompanyChanged come after it.
void TfmLFirmaDruhy::SetupDesign() {
    TfmLFirmaSeznamy::SetupDesign();
    SetupPageUi(*m_ui);
    if (TdmL *l = dmL())
        BindPageControls({l->dsFirma, l->dsDruhy});
    SetFirmaPole(true);
    PridejSeznam(m_ui->grDruhy, m_ui->laDruhy, m_ui->sbDruhy, EntitaDruhyUctovani, QLatin1String(kOknoLDruhy),
                 ZobrazLDruhy);
    CompanyChanged();
}

void TfmLFirmaDruhy::CompanyChanged() {
    const TBoFirma *firma = Firma();
    if (!firma)
        return;
    // Exactly one of the three descriptions is shown. The household test wins, so the kind of
    // book-keeping is looked at only for other units.
    m_ui->laPopisDomacnost->setVisible(JeDomacnost(firma));
    m_ui->laPopisJednoduche->setVisible(!JeDomacnost(firma) && !firma->IsPodvojne());
    m_ui->laPopisPodvojne->setVisible(!JeDomacnost(firma) && firma->IsPodvojne());
    // The ampersand makes the first letter of the caption its keyboard mnemonic.
    m_ui->laDruhy->setText(QStringLiteral("&") + TextyVariantyPro(firma->TypOrganizace).DruhyUctovani);
}

// ---- texts -----------------------------------------------------------------------------------------

TfmLFirmaTexty::TfmLFirmaTexty() : m_ui(std::make_unique<Ui::fmLFirmaTexty>()) {}
TfmLFirmaTexty::~TfmLFirmaTexty() = default;

void TfmLFirmaTexty::SetupDesign() {
    TfmLFirmaSeznamy::SetupDesign();
    SetupPageUi(*m_ui);
    if (TdmL *l = dmL())
        BindPageControls({l->dsFirma, l->dsTexty});
    SetFirmaPole(true);
    // The only page here that asks for Zakazat, so without access its label and button remain as
    // grey controls.
    PridejSeznam(m_ui->grTexty, m_ui->laTexty, m_ui->sbTexty, EntitaTexty, QLatin1String(kOknoLTexty),
                 ZobrazLTexty, TPristup::Zakazat);
}

// ---- document series -------------------------------------------------------------------------------

TfmLFirmaDoklRady::TfmLFirmaDoklRady() : m_ui(std::make_unique<Ui::fmLFirmaDoklRady>()) {}
TfmLFirmaDoklRady::~TfmLFirmaDoklRady() = default;

void TfmLFirmaDoklRady::SetupDesign() {
    TfmLFirmaSeznamy::SetupDesign();
    SetupPageUi(*m_ui);
    if (TdmL *l = dmL())
        BindPageControls({l->dsDoklRady});
    // SetFirmaPole is not called, because only the series table is bound; SavePage and CancelPage
    // therefore leave the settings record alone.
    PridejSeznam(m_ui->grDoklRady, m_ui->laDoklRady, m_ui->sbDoklRady, EntitaDokladoveRady,
                 QLatin1String(kOknoLDoklRady), ZobrazLDoklRady);
    CompanyChanged();
}

void TfmLFirmaDoklRady::CompanyChanged() {
    if (!Firma())
        return;
    m_ui->laPopisDomacnost->setVisible(JeDomacnost(Firma()));
    m_ui->laPopisFirma->setVisible(!JeDomacnost(Firma()));
}

// ---- organisation dimensions -----------------------------------------------------------------------

TfmLFirmaOrgStruktura::TfmLFirmaOrgStruktura() : m_ui(std::make_unique<Ui::fmLFirmaOrgStruktura>()) {}
TfmLFirmaOrgStruktura::~TfmLFirmaOrgStruktura() = default;

void TfmLFirmaOrgStruktura::SetupDesign() {
    TfmLFirmaSeznamy::SetupDesign();
    SetupPageUi(*m_ui);
    if (TdmL *l = dmL())
        BindPageControls({l->dsFirma, l->dsStred, l->dsVykony, l->dsZakazky});
    SetFirmaPole(true);
    Ui::fmLFirmaOrgStruktura &u = *m_ui;
    // The check boxes take the place of labels. AccessChanged hides them with their grid but does
    // not enable them again, so they keep the state given by the right to change settings.
    PridejSeznam(u.grStrediska, u.cbStrediska, u.sbStrediska, EntitaStrediska, QLatin1String(kOknoLStred),
                 ZobrazLStred);
    PridejSeznam(u.grVykony, u.cbVykony, u.sbVykony, EntitaVykony, QLatin1String(kOknoLVykony),
                 ZobrazLVykony);
    PridejSeznam(u.grZakazky, u.cbZakazky, u.sbZakazky, EntitaZakazky, QLatin1String(kOknoLZakazky),
                 ZobrazLZakazky);
    CompanyChanged();
}

void TfmLFirmaOrgStruktura::CompanyChanged() {
    if (!Firma())
        return;
    Ui::fmLFirmaOrgStruktura &u = *m_ui;
    u.laPopisDomacnost->setVisible(JeDomacnost(Firma()));
    u.laPopisFirma->setVisible(!JeDomacnost(Firma()));
    // Without module L the check boxes keep the captions they have in the form.
    if (TdmL *l = dmL()) {
        u.cbStrediska->setText(l->Texty().Strediska);
        u.cbVykony->setText(l->Texty().Vykony);
        u.cbZakazky->setText(l->Texty().Zakazky);
    }
}

// ---- statement algorithms --------------------------------------------------------------------------

TfmLFirmaAlgoritmy::TfmLFirmaAlgoritmy() : m_ui(std::make_unique<Ui::fmLFirmaAlgoritmy>()) {}
TfmLFirmaAlgoritmy::~TfmLFirmaAlgoritmy() = default;

void TfmLFirmaAlgoritmy::SetupDesign() {
    TfmLFirmaSeznamy::SetupDesign();
    SetupPageUi(*m_ui);
    if (TdmL *l = dmL()) {
        // Opened before binding, so the grid is connected to a table that already has its records.
        OtevriTabulku(l->taAlgoritmy);
        BindPageControls({l->dsAlgoritmy});
    }
    PridejSeznam(m_ui->grAlgoritmy, m_ui->laAlgoritmy, m_ui->sbAlgoritmy, EntitaAlgoritmyVykazu,
                 QLatin1String(kOknoLAlgoritmy), ZobrazLAlgoritmy);
}

// ---- car logbook lists -----------------------------------------------------------------------------

TfmLFirmaKancelar::TfmLFirmaKancelar() : m_ui(std::make_unique<Ui::fmLFirmaKancelar>()) {}
TfmLFirmaKancelar::~TfmLFirmaKancelar() = default;

void TfmLFirmaKancelar::SetupDesign() {
    TfmLFirmaSeznamy::SetupDesign();
    SetupPageUi(*m_ui);
    std::vector<TDataSource *> sources;
    // Only sources that exist are collected. With none the list is empty, the grids get no table,
    // and AccessChanged of the base makes them read-only.
    for (const char *name : {"dsAuta", "dsCesty"})
        if (TDataSource *source = ZdrojModulu(TDataModuleKind::K, name))
            sources.push_back(source);
    BindPageControls(sources);
    Ui::fmLFirmaKancelar &u = *m_ui;
    // A lambda without captures converts to the plain function pointer PridejSeznam takes. The
    // office windows are looked up at the click, not while the page is built; the returned true
    // only fits the signature.
    PridejSeznam(u.grAuta, u.laAuta, u.sbAuta, EntitaVozidla, QLatin1String(kOknoKAuta), [] {
        FormsProviders().OfficeWindows().ShowKAuta();
        return true;
    });
    PridejSeznam(u.grCesty, u.laCesty, u.sbCesty, EntitaOpakovaneCesty, QLatin1String(kOknoKCesty), [] {
        FormsProviders().OfficeWindows().ShowKCesty();
        return true;
    });
}

// The hiding must follow the base call, which shows both buttons again whenever the user has
// access to the registers.
void TfmLFirmaKancelar::AccessChanged() {
    TfmLFirmaSeznamy::AccessChanged();
    // Without the office module there is no window to open.
    if (!FormsProviders().OfficeWindows.Registered()) {
        m_ui->sbAuta->hide();
        m_ui->sbCesty->hide();
    }
}

QWidget *TfmLFirmaKancelar::FirstControl() const {
    return m_ui->grAuta;
}

// ---- single entry ----------------------------------------------------------------------------------

TfmLFirmaJednoduche::TfmLFirmaJednoduche() : m_ui(std::make_unique<Ui::fmLFirmaJednoduche>()) {}
TfmLFirmaJednoduche::~TfmLFirmaJednoduche() = default;

void TfmLFirmaJednoduche::SetupDesign() {
    TfmLFirmaSeznamy::SetupDesign();
    SetupPageUi(*m_ui);
    if (TdmL *l = dmL())
        BindPageControls({l->dsFirma, l->dsSloupce});
    SetFirmaPole(true);
    PridejSeznam(m_ui->grSloupce, m_ui->laSloupce, m_ui->sbSloupce, EntitaSloupcePeneznihoDeniku,
                 QLatin1String(kOknoLSloupce), ZobrazLSloupce);
    // The wizard is no register with a grid, so its button is connected directly and AccessChanged
    // of the lists does not touch it.
    connect(m_ui->btPocZustatky, &QPushButton::clicked, this, [] { RunGuarded([] { ZobrazLPSPruv(); }); });
    CompanyChanged();
}

void TfmLFirmaJednoduche::CompanyChanged() {
    if (!Firma())
        return;
    Ui::fmLFirmaJednoduche &u = *m_ui;
    // For a household the posting method, its description and the opening balances button all
    // disappear together; only the columns list remains, under the caption module L gives for the
    // unit.
    const bool domacnost = JeDomacnost(Firma());
    u.laPopisDomacnost->setVisible(domacnost);
    u.laPopisFirma->setVisible(!domacnost);
    u.rgZpusobUctovani->setVisible(!domacnost);
    u.laPopisZpusob->setVisible(!domacnost);
    u.btPocZustatky->setVisible(!domacnost);
    if (TdmL *l = dmL())
        u.laSloupce->setText(QStringLiteral("&") + l->Texty().SloupcePD);
}

// ---- double entry ----------------------------------------------------------------------------------

TfmLFirmaPodvojne::TfmLFirmaPodvojne() : m_ui(std::make_unique<Ui::fmLFirmaPodvojne>()) {}
TfmLFirmaPodvojne::~TfmLFirmaPodvojne() = default;

void TfmLFirmaPodvojne::SetupDesign() {
    TfmLFirmaSeznamy::SetupDesign();
    SetupPageUi(*m_ui);
    if (TdmL *l = dmL())
        BindPageControls({l->dsFirma, l->dsTridy, l->dsRozvrh});
    SetFirmaPole(true);
    Ui::fmLFirmaPodvojne &u = *m_ui;
    // The classes are registered before the chart, so SavePage posts them first.
    PridejSeznam(u.grTridy, u.laTridy, u.sbTridy, EntitaUctoveTridy, QLatin1String(kOknoLTridy),
                 ZobrazLTridy);
    PridejSeznam(u.grRozvrh, u.laRozvrh, u.sbRozvrh, EntitaUctovyRozvrh, QLatin1String(kOknoLRozvrh),
                 ZobrazLRozvrh);
    connect(u.btPocZustatky, &QPushButton::clicked, this, [] { RunGuarded([] { ZobrazLPSPruv(); }); });
}

// ---- currencies ------------------------------------------------------------------------------------

TfmLFirmaMeny::TfmLFirmaMeny() : m_ui(std::make_unique<Ui::fmLFirmaMeny>()) {}
TfmLFirmaMeny::~TfmLFirmaMeny() = default;

void TfmLFirmaMeny::SetupDesign() {
    TfmLFirmaSeznamy::SetupDesign();
    SetupPageUi(*m_ui);
    if (TdmL *l = dmL())
        BindPageControls({l->dsFirma, l->dsMeny});
    SetFirmaPole(true);
    Ui::fmLFirmaMeny &u = *m_ui;
    PridejSeznam(u.grMeny, u.laMeny, u.sbMeny, EntitaMeny, QLatin1String(kOknoLMeny), ZobrazLMeny);
    connect(u.cbPouzitCiziMeny, &QCheckBox::toggled, this, [this] { NastavPovoleni(); });
    // Going from item 0 to item 1 raises toggled on both buttons. Only the one switched on writes
    // its value, while both refresh the enabling.
    for (int i = 0; i < u.rgTypMeny->ButtonCount(); ++i)
        connect(u.rgTypMeny->Button(i), &QRadioButton::toggled, this, [this, i](bool on) {
            RunGuarded([&] {
                if (on)
                    ZvolTypMeny(i);
                NastavPovoleni();
            });
        });
    CompanyChanged();
}

void TfmLFirmaMeny::CompanyChanged() {
    if (!Firma())
        return;
    m_ui->laPopisDomacnost->setVisible(JeDomacnost(Firma()));
    m_ui->laPopisFirma->setVisible(!JeDomacnost(Firma()));
    NastavPovoleni();
}

// Must follow the base, which enables controls by the user's right alone; NastavPovoleni then
// narrows that by the currency choice.
void TfmLFirmaMeny::AccessChanged() {
    TfmLFirmaSeznamy::AccessChanged();
    NastavPovoleni();
}

// The index is checked only against the upper end; the caller passes button positions, which start
// at 0. Without an open settings table the choice is ignored.
void TfmLFirmaMeny::ZvolTypMeny(int index) {
    TdmL *l = dmL();
    const QStringList values = m_ui->rgTypMeny->Values();
    if (!l || !l->taFirma->Active() || index >= values.size())
        return;
    TField *typ = l->taFirma->FieldByName(QStringLiteral("TypMeny"));
    // Buttons also toggle when code sets them, not just on a click. Returning on an equal value
    // keeps the mere display of a record from putting it in edit.
    if (typ->AsString() == values.at(index))
        return;
    // The choice goes into the record at once: module L writes the code of the two korunas.
    if (!VEditaci(l->taFirma))
        l->taFirma->Edit();
    typ->SetAsString(values.at(index));
}

void TfmLFirmaMeny::NastavPovoleni() {
    Ui::fmLFirmaMeny &u = *m_ui;
    const bool smi = MaPravoZmenit();
    // The controls' own state: a click is seen here before or after the field takes it.
    const bool cizi = u.cbPouzitCiziMeny->isChecked();
    // Stays empty when no button is checked, which below counts as another currency and leaves the
    // code editable.
    QString typ;
    for (int i = 0; i < u.rgTypMeny->ButtonCount() && i < u.rgTypMeny->Values().size(); ++i)
        if (u.rgTypMeny->Button(i)->isChecked())
            typ = u.rgTypMeny->Values().at(i);
    // With foreign currencies on and the right to change, "K" enables the ratios and locks the
    // code, "S" locks both, and another value frees only the code. With foreign currencies off,
    // everything here is disabled.
    u.rgTypMeny->setEnabled(smi && cizi);
    u.cbPrepMenyPomerem->setEnabled(smi && cizi && typ == u"K");
    // The description does not depend on the right, so it stays readable for a user who may only
    // look.
    u.laPopisPomer->setEnabled(cizi && typ == u"K");
    NastavEditovatelnost(u.fedMena, smi && cizi && typ != u"K" && typ != u"S");
}
