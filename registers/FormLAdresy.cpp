#include "registers/FormLAdresy.h"

#include "forms/FormsHost.h"
#include "forms/FormsProviders.h"
#include "forms/StatusPanels.h"
#include "lib/DBControls.h"
#include "lib/ExternalPrograms.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "lib/FieldsInfo.h"
#include "lib/MessageBoxes.h"
#include "lib/StdControls.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/ControlEvents.h"
#include "registers/DmL.h"
#include "registers/FormLRegistr.h"
#include "registers/LFormulare.h"
#include "registers/SeriesNavigator.h"
#include "system/AccessRights.h"
#include "system/AgendaHelpers.h"
#include "system/NotifyEvents.h"
#include "system/RightsCatalogue.h"
#include "system/WindowNames.h"

#include "ui_LAdresy.h"

#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr unsigned kAdresyHub = nh::FirstFour;

bool JeUvnitr(const QWidget *widget, const QWidget *container) {
    return widget && container && (widget == container || container->isAncestorOf(widget));
}

// An edit of the upper part that the user can change.
bool JeEditovatelny(const QWidget *widget) {
    if (auto *edit = qobject_cast<const TFDBEdit *>(widget))
        return !edit->IsReadOnly();
    if (auto *box = qobject_cast<const TFDBCheckBox *>(widget))
        return !box->IsReadOnly();
    return false;
}

} // namespace

QString AdresaWWW(const QString &text) {
    if (text.startsWith(u"http://", Qt::CaseInsensitive) || text.startsWith(u"https://", Qt::CaseInsensitive))
        return text;
    return QStringLiteral("http://") + text;
}

QUrl AdresaEmailu(const QString &text) {
    QString adresa = text.trimmed();
    if (adresa.left(7).toLower() == u"mailto:")
        adresa = adresa.mid(7);
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(adresa);
    return url;
}

TfmLAdresy::TfmLAdresy() : m_detail(std::make_unique<Ui::fmLAdresy>()) {
    setObjectName(QStringLiteral("fmLAdresy"));
    setWindowTitle(QStringLiteral("Adresář"));
}

TfmLAdresy::~TfmLAdresy() = default;

TFDBGrid *TfmLAdresy::FDBGrid2() const {
    return m_detail->FDBGrid2;
}
TFDBGrid *TfmLAdresy::FDBGrid3() const {
    return m_detail->FDBGrid3;
}
QWidget *TfmLAdresy::paUcetni() const {
    return m_detail->paUcetni;
}

void TfmLAdresy::SetupDesign() {
    TfmAbsDb::SetupDesign();
    resize(m_sirkaObnoveni, 520);
    SetSplitToDetail();
    TTabSet *tabs = TabSet1();
    tabs->setToolTip(QStringLiteral("Pro přepnutí záložky stiskněte Alt+podtržené písmeno"));
    for (const char *text : {"&Seznam", "&Osoby", "Další bankovní &účty"})
        tabs->addTab(QString::fromUtf8(text));
    tabs->show();
    connect(tabs, &QTabBar::currentChanged, this,
            [this](int tab) { RunGuarded([&] { TabSet1Change(tab); }); });

    m_miNapsatEmail = new QAction(QStringLiteral("&Napsat e-mail"), this);
    m_miNapsatEmail->setObjectName(QStringLiteral("miNapsatEmail"));
    m_miNapsatEmail->setStatusTip(QStringLiteral("Otevře poštovní program pro vytvoření e-mailové zprávy"));
    m_miNapsatEmail->setToolTip(m_miNapsatEmail->statusTip());
    connect(m_miNapsatEmail, &QAction::triggered, this,
            [this] { RunGuarded([this] { miNapsatEmailClick(); }); });
    pmEditor()->addSeparator();
    pmEditor()->addAction(m_miNapsatEmail);
}

void TfmLAdresy::SetupDetail(QWidget *contents) {
    const QString name = contents->objectName();
    m_detail->setupUi(contents);
    contents->setObjectName(name);
    // The two detail grids go into the grid panel beside the address grid.
    auto *layout = qobject_cast<QVBoxLayout *>(paGrid()->layout());
    for (TFDBGrid *grid : {m_detail->FDBGrid2, m_detail->FDBGrid3}) {
        grid->setParent(paGrid());
        if (layout)
            layout->insertWidget(layout->indexOf(FDBGrid1()) + 1, grid);
        grid->hide();
        grid->installEventFilter(this);
    }
    contents->setMinimumSize(contents->width(), m_detail->gbFirma->geometry().bottom() + 6);
    for (QWidget *label :
         {static_cast<QWidget *>(m_detail->laEmail), static_cast<QWidget *>(m_detail->laWWW)}) {
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
    }
}

void TfmLAdresy::InitEntity() {
    SetEntity(EntityTree().FindById(EntitaAdresar));
}

void TfmLAdresy::FormCreate() {
    TdmL &l = ModulL();
    AddDataSource(l.dsAdresy);
    AddDataSource(l.dsAdrOs);
    AddDataSource(l.dsAdrUct);
    TfmAbsDb::FormCreate();
    NapojVychoziHodnoty(this, l.dsAdresy, &TdmL::VychoziHodnotaAdresy);
    NapojVychoziHodnoty(this, l.dsAdrOs, &TdmL::VychoziHodnotaAdresy);
    FDBGrid1()->SetColumns({"Firma", "Nazev", "Prijmeni", "Misto", "UTO"});
    FDBGrid2()->SetColumns({"Osloveni", "Titul", "KrestniJmeno", "Prijmeni", "ZaPrijmenim", "Funkce"});
    FDBGrid3()->SetColumns({"BaUcet", "KodBanky", "SpecSym", "Nazev"});
    for (auto [grid, hub, source] :
         {std::tuple{FDBGrid2(), &m_fiOsoby, l.dsAdrOs}, std::tuple{FDBGrid3(), &m_fiUcty, l.dsAdrUct}}) {
        *hub = std::make_unique<TFFieldsInfo>();
        (*hub)->SetDataSource(source);
        grid->SetFieldsInfo(hub->get());
    }
    for (TDataSource *source : {l.dsAdresy, l.dsAdrOs, l.dsAdrUct})
        if (TNotifyEvents *hub = l.Hub(source))
            hub->AddHooks(this, kAdresyHub);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *old, QWidget *now) { FocusChanged(old, now); });
    TabSet1()->setCurrentIndex(kZalozkaSeznam);
    TabSet1Change(kZalozkaSeznam);
    CompanyChanged();
}

void TfmLAdresy::FormDestroy() {
    if (TdmL *l = dmL())
        for (TDataSource *source : {l->dsAdresy, l->dsAdrOs, l->dsAdrUct})
            if (TNotifyEvents *hub = l->Hub(source))
                hub->RemoveHooks(this, kAdresyHub);
    TfmAbsDb::FormDestroy();
}

void TfmLAdresy::CompanyChanged() {
    TfmAbsDb::CompanyChanged();
    const bool domacnost = TdmL::JeFirmaOtevrena() && TdmL::JeDomacnost();
    m_detail->paUcetni->setVisible(!domacnost);
    const bool vychozi = IsRestoreSize();
    m_sirkaObnoveni = domacnost ? 544 : 647;
    SetRestoreWidth(m_sirkaObnoveni);
    if (vychozi)
        RestoreDefaultSize();
}

TfmAbs *TfmLAdresy::FindAgendaForm(const QString &className, bool open, bool *alreadyOpen,
                                   bool *known) const {
    return NajdiLFormularOkna(className, open, alreadyOpen, known);
}

TDataSource *TfmLAdresy::ActiveDataSource() const {
    for (TFDBGrid *grid : {FDBGrid2(), FDBGrid3()})
        if (grid->isVisibleTo(const_cast<TfmLAdresy *>(this)) && grid->DataSource() &&
            JeUvnitr(focusWidget(), grid))
            return grid->DataSource();
    if (FDBGrid2()->isVisibleTo(const_cast<TfmLAdresy *>(this)))
        return FDBGrid2()->DataSource();
    if (FDBGrid3()->isVisibleTo(const_cast<TfmLAdresy *>(this)))
        return FDBGrid3()->DataSource();
    return MainDataSource();
}

void TfmLAdresy::UpdateMenus() {
    TfmAbsDb::UpdateMenus();
    if (QAction *funkce = RecordCommandAction(pmEditor(), QStringLiteral("miFunkce"))) {
        funkce->setVisible(false);
        funkce->setEnabled(false);
    }
}

void TfmLAdresy::TabSet1Change(int tab) {
    TFDBGrid *grids[] = {FDBGrid1(), FDBGrid2(), FDBGrid3()};
    if (tab < 0 || tab > 2)
        return;
    for (int i = 0; i < 3; ++i)
        if (i != tab)
            grids[i]->hide();
    grids[tab]->show();
    if (!IsCreatingOrDestroying() && grids[tab]->isVisible())
        grids[tab]->setFocus();
    RefreshStatus();
}

void TfmLAdresy::FocusChanged(QWidget *old, QWidget *now) {
    if (IsCreatingOrDestroying() || !JeUvnitr(now, this))
        return;
    if (JeUvnitr(old, paTop()))
        m_opustilHorniCast = JeEditovatelny(old);
    else if (old && JeUvnitr(old, this))
        m_opustilHorniCast = false;
    if (now == FDBGrid2() || now == FDBGrid3()) {
        auto *grid = static_cast<TFDBGrid *>(now);
        RunGuarded([&] { DetailGridEnter(grid); });
    }
}

void TfmLAdresy::DetailGridEnter(TFDBGrid *grid) {
    if (m_opustilHorniCast) {
        m_opustilHorniCast = false;
        TDataSet *adresy = ModulL().taAdresy;
        adresy->DisableControls();
        bool ok = false;
        try {
            ok = PostWithMessage(adresy);
        } catch (...) {
            adresy->EnableControls();
            throw;
        }
        adresy->EnableControls();
        if (!ok) {
            // The partner's code heads the window's tab order.
            m_detail->fedFirma->setFocus();
            return;
        }
    }
    grid->viewport()->update();
}

void TfmLAdresy::StateChange(TDataSource *source) {
    TfmAbsDb::StateChange(source);
    TdmL *l = dmL();
    if (!l || (source != l->dsAdrOs && source != l->dsAdrUct))
        return;
    TFDBGrid *grid = source == l->dsAdrOs ? FDBGrid2() : FDBGrid3();
    if (!JeUvnitr(focusWidget(), grid) || !source->DataSet())
        return;
    if (source->DataSet()->State() == dsBrowse)
        UnlockControls();
    else
        LockControls(paTop());
}

TfmAbsMdiData *TfmLAdresy::LookupOpen() {
    TfmAbsMdiData *source = TfmAbsMdiData::LookupOpen();
    m_lookupPSC = false;
    if (!source || source->objectName() != QLatin1String("fmGObce"))
        return source;
    const QString &pole = m_lookup.targetFieldName;
    if (pole == u"PSC" || pole == u"Misto") {
        // Both the post code and the town come over, whichever of them opened the list.
        m_lookup.sourceFields = QStringLiteral("PSC;Obec");
        m_lookup.targetFields = QStringLiteral("PSC;Misto");
        m_lookupPSC = pole == u"PSC" && m_lookup.targetDataSet == MainDataSet();
    }
    return source;
}

void TfmLAdresy::AfterLookupChosen(bool chosen) {
    TfmAbsDb::AfterLookupChosen(chosen);
    if (chosen && m_lookupPSC)
        m_detail->fedStat->setFocus();
    m_lookupPSC = false;
}

TVolbaCSV TfmLAdresy::VolbaCSV(TDataSource *source, bool import) const {
    TdmL *l = dmL();
    if (!l || (source != l->dsAdrOs && source != l->dsAdrUct))
        return {};
    const bool osoby = source == l->dsAdrOs;
    if (import) {
        TVolbaCSV volba{
            osoby ? QStringLiteral("Osoby k aktuální adrese") : QStringLiteral("Účty k aktuální adrese"),
            QStringLiteral("Zaškrtnutím umožníte importovat záznamy pouze k aktuální adrese, jinak proběhne "
                           "import do všech adres")};
        // A person is found again by its address and name: a second copy is never made.
        volba.allowCreateNew = !osoby;
        return volba;
    }
    return {osoby ? QStringLiteral("Osoby všech adres") : QStringLiteral("Účty všech adres"),
            QStringLiteral(
                "Zaškrtnutím umožníte exportovat záznamy ze všech adres, jinak pouze z aktuální adresy")};
}

void TfmLAdresy::NapisEmail(const QString &email) {
    if (email.isEmpty() &&
        MsgQuestion(windowTitle(), QStringLiteral("E-mailová adresa není zadána, chcete přesto psát e-mail?"),
                    mb::YESNO) != IDYES)
        return;
    QDesktopServices::openUrl(AdresaEmailu(email));
}

void TfmLAdresy::laEmailClick() {
    NapisEmail(ModulL().taAdresy->FieldByName(QStringLiteral("Email"))->AsString());
}

void TfmLAdresy::miNapsatEmailClick() {
    TdmL &l = ModulL();
    QString email;
    if (TabSet1()->currentIndex() == kZalozkaOsoby && l.taAdrOs->Active() && !l.taAdrOs->IsEmpty())
        email = l.taAdrOs->FieldByName(QStringLiteral("Email"))->AsString();
    if (email.isEmpty())
        email = l.taAdresy->FieldByName(QStringLiteral("Email"))->AsString();
    NapisEmail(email);
}

void TfmLAdresy::laWWWClick() {
    const QString www = ModulL().taAdresy->FieldByName(QStringLiteral("WWW"))->AsString();
    if (www.isEmpty() &&
        MsgQuestion(windowTitle(), QStringLiteral("Adresa není zadána, chcete přesto jít na Internet?"),
                    mb::YESNO) != IDYES)
        return;
    OpenWebAddress(AdresaWWW(www));
}

bool TfmLAdresy::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_detail->fedPoznamka && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            RunGuarded([this] { PridejTextDoSeznamu(m_detail->fedPoznamka); });
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_detail->laEmail) {
            RunGuarded([this] { laEmailClick(); });
            return true;
        }
        if (watched == m_detail->laWWW) {
            RunGuarded([this] { laWWWClick(); });
            return true;
        }
    }
    return TfmAbsDb::eventFilter(watched, event);
}

void RegisterLAdresyForm(TFormsHost &host) {
    host.RegisterAgendaForm(QLatin1String(kOknoLAdresy),
                            [] { return static_cast<TfmAbs *>(CreateForm<TfmLAdresy>()); });
}
