/*
 * Lists the kinds and shows their total income, expenditure and tracked period in extra status-bar
 * panels. PrepocetObratu is the centre: it reads the kinds through a table of its own, sums
 * turnovers and budgets into m_soucty, then writes the panel texts and, through UpdatePanelHints,
 * their tooltips. Activation, a change of unit or settings, a return to browsing, a delete, a
 * refresh and the ZmenaTabulky signal all lead to it. It returns early until FormCreate has built
 * the panels. A double click on the panels opens the dialog for the tracked period.
 */
#include "registers/FormLDruhy.h"

#include "forms/FormsHost.h"
#include "lib/FTable.h"
#include "lib/NumberUtils.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Formatting.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "platform/ui/ControlEvents.h"
#include "registers/AgendaServices.h"
#include "registers/DmL.h"
#include "registers/LFormulare.h"
#include "registers/LRegisterForms.h"
#include "system/NotifyEvents.h"
#include "system/RightsCatalogue.h"
#include "system/WindowNames.h"

#include "ui_FormLDruhy.h"

#include <QtCore/QEvent>
#include <QtCore/QHash>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStatusBar>

namespace {

// The kinds hear data change, state change, scroll and insert, and a delete, after which the
// totals change too.
constexpr unsigned kDruhyHub = nh::FirstFour | nh::AfterDelete;

// The 0.0 for a closed table, a missing field or a null doubles as "no limit" in
// TextSledovanehoObdobi.
double DatumFirmyDruhy(TdmL &l, const char *field) {
    TField *f = l.taFirma->Active() ? l.taFirma->FindField(QLatin1String(field)) : nullptr;
    return f && !f->IsNull() ? f->AsDateTime().value() : 0.0;
}

QString TextFirmy(TdmL &l, const char *field) {
    TField *f = l.taFirma->Active() ? l.taFirma->FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString() : QString();
}

} // namespace

TfmLDruhy *fmLDruhy() {
    return OpenForm<TfmLDruhy>();
}

TfmLDruhy::TfmLDruhy()
    : TfmGRegistr(
          ModulL().dsDruhy, EntitaDruhyUctovani,
          {{"Druh", 50}, {"Nazev", 200}, {"SmerPlatby", 40}, {"CaSmerPlatbyNazev", 80}, {"Sloupec", 50}}),
      m_detail(std::make_unique<Ui::fmLDruhy>()) {
    setObjectName(QStringLiteral("fmLDruhy"));
    setWindowTitle(QStringLiteral("Druhy účtování"));
}

TfmLDruhy::~TfmLDruhy() = default;

void TfmLDruhy::SetupDetail(QWidget *contents) {
    SetupDetailUi(*m_detail, contents);
}

void TfmLDruhy::FormCreate() {
    TfmGRegistr::FormCreate();
    const auto panel = [this](const char *name, int width, int index) {
        auto *label = new QLabel(StatusBar1());
        label->setObjectName(QLatin1String(name));
        // The design width at least; a wider font or a large total widens the panel.
        label->setMinimumWidth(width);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setMouseTracking(true);
        label->installEventFilter(this);
        StatusBar1()->insertWidget(index, label);
        return label;
    };
    // The indexes rise in this order because each insertion shifts the widgets behind it; the new
    // panels thus stand side by side, after the first two.
    m_paPrijmy = panel("paPrijmy", 110, 2);
    m_paVydaje = panel("paVydaje", 110, 3);
    m_paObdobi = panel("paObdobi", 140, 4);
    StatusPanel(2)->installEventFilter(this);

    m_miSledovaneObdobi = new QAction(QStringLiteral("&Nastavit sledované období"), this);
    m_miSledovaneObdobi->setObjectName(QStringLiteral("miSledovaneObdobi"));
    m_miSledovaneObdobi->setStatusTip(QStringLiteral("Otevře dialog pro nastavení sledovaného období"));
    m_miSledovaneObdobi->setToolTip(m_miSledovaneObdobi->statusTip());
    connect(m_miSledovaneObdobi, &QAction::triggered, this,
            [] { RunGuarded([] { AgendyProvider().ShowSledovaneObdobi(); }); });
    if (QMenu *functions = FunctionsMenu())
        functions->addAction(m_miSledovaneObdobi);

    HubL(this, m_source, kDruhyHub, true);
    // Turnovers changed by a committed save are shown at once.
    if (TdmL *l = dmL())
        connect(l, &TdmL::ZmenaTabulky, this, [this](const QString &tabulka) {
            TdmL *m = dmL();
            if (m && tabulka == m->taDruhy->TableName())
                PrepocetObratu();
        });
    // Comes last because it fills the panels created above and sets the caption for the unit
    // already open.
    CompanyChanged();
}

void TfmLDruhy::FormDestroy() {
    HubL(this, m_source, kDruhyHub, false);
    TfmGRegistr::FormDestroy();
}

void TfmLDruhy::FormActivate() {
    TfmGRegistr::FormActivate();
    // Turnovers may have changed while another window was in front, so the totals are recounted on
    // return.
    PrepocetObratu();
}

void TfmLDruhy::CompanyChanged() {
    TfmGRegistr::CompanyChanged();
    TdmL *l = dmL();
    if (!l || !TdmL::JeFirmaOtevrena())
        return;
    SetCaption(l->Texty().DruhyUctovani);
    // The turnovers and the period shown are those of the unit now open.
    PrepocetObratu();
}

void TfmLDruhy::SettingsChanged() {
    TfmGRegistr::SettingsChanged();
    PrepocetObratu();
}

void TfmLDruhy::StateChange(TDataSource *source) {
    TfmGRegistr::StateChange(source);
    // Recounting waits for the browsing state, so an edit in progress does not trigger a pass over
    // the whole table.
    if (source == m_source && source->DataSet() && source->DataSet()->State() == dsBrowse)
        PrepocetObratu();
}

void TfmLDruhy::AfterDelete(TDataSet *dataSet) {
    TfmGRegistr::AfterDelete(dataSet);
    PrepocetObratu();
}

void TfmLDruhy::DataRefreshed() {
    TfmGRegistr::DataRefreshed();
    PrepocetObratu();
}

// A date counts as given only when its value is above zero. With just the first date the text is
// for instance "od 1.1.2000", with just the second "do 1.1.2000", and with neither the period is
// called unlimited.
QString TfmLDruhy::TextSledovanehoObdobi(TDateTime od, TDateTime doDne) {
    const auto datum = [](TDateTime d) { return FormatDateTime(QStringLiteral("d.m.yyyy"), d); };
    const bool maOd = od.value() > 0, maDo = doDne.value() > 0;
    if (maOd && maDo)
        return QStringLiteral("za ") + datum(od) + QStringLiteral(" - ") + datum(doDne);
    if (maOd)
        return QStringLiteral("od ") + datum(od);
    if (maDo)
        return QStringLiteral("do ") + datum(doDne);
    return QStringLiteral("za neomezené období");
}

void TfmLDruhy::PrepocetObratu() {
    TdmL *l = dmL();
    // m_paPrijmy stands for all three panels, which are created together; it is null if a
    // base-class event arrives before they exist. On an early return the former totals stay.
    if (!l || !m_paPrijmy || !l->taDruhy->Active())
        return;
    WaitCursor wait;
    // The type of every money-journal column, read once.
    QHash<QString, QString> typSloupce;
    // If the columns' table is closed the map stays empty, and then no kind is left out by its
    // column type.
    if (l->taSloupce->Active()) {
        TTable sloupce;
        sloupce.SetDatabaseName(l->taSloupce->DatabaseName());
        sloupce.SetTableName(l->taSloupce->TableName());
        sloupce.Open();
        for (sloupce.First(); !sloupce.Eof(); sloupce.Next())
            typSloupce.insert(sloupce.FieldByName(QStringLiteral("Sloupec"))->AsString(),
                              sloupce.FieldByName(QStringLiteral("Typ"))->AsString());
    }
    long double prijmy = 0, vydaje = 0, zbyvaP = 0, zbyvaV = 0, rozpoctovaneP = 0, rozpoctovaneV = 0,
                rozpocetP = 0, rozpocetV = 0;
    // A separate table object has its own cursor, so the loop neither moves the row selected in
    // the window nor disturbs an edit there.
    TTable druhy;
    druhy.SetDatabaseName(l->taDruhy->DatabaseName());
    druhy.SetTableName(l->taDruhy->TableName());
    druhy.Open();
    TField *smer = druhy.FieldByName(QStringLiteral("SmerPlatby"));
    TField *sloupec = druhy.FieldByName(QStringLiteral("Sloupec"));
    TField *obratF = druhy.FieldByName(QStringLiteral("Obrat"));
    TField *rozpocetF = druhy.FieldByName(QStringLiteral("Rozpocet"));
    for (druhy.First(); !druhy.Eof(); druhy.Next()) {
        // Kinds in a column of type "X" stay out of every sum. An unknown column yields an empty
        // string from the map, so its kinds are counted.
        if (typSloupce.value(sloupec->AsString()) == u"X")
            continue;
        const long double obrat = obratF->AsFloat(), rozpocet = rozpocetF->AsFloat();
        const QString s = smer->AsString();
        // Only "P" (income) and "V" (expenditure) are summed; a row with another or an empty
        // direction adds to neither side.
        if (s != u"P" && s != u"V")
            continue;
        const bool prijem = s == u"P";
        (prijem ? prijmy : vydaje) += obrat;
        // Budget figures take in only kinds that have a budget. Income kinds with turnover 300 and
        // budget 400, and turnover 50 without a budget, give prijmy 350 but zbyvaP 100 and a
        // fulfilment of 300 / 400 * 100 = 75 %.
        if (rozpocet != 0) {
            (prijem ? zbyvaP : zbyvaV) += rozpocet - obrat;
            (prijem ? rozpoctovaneP : rozpoctovaneV) += obrat;
            (prijem ? rozpocetP : rozpocetV) += rozpocet;
        }
    }
    druhy.Close();
    // Rounding comes after the summing, in one step per total, so remainders of single rows are
    // not lost on the way.
    m_soucty.Prijmy = double(RoundEx(-2, prijmy));
    m_soucty.Vydaje = double(RoundEx(-2, vydaje));
    m_soucty.ZbyvaPrijmu = double(RoundEx(-2, zbyvaP));
    m_soucty.ZbyvaVydaju = double(RoundEx(-2, zbyvaV));
    // A zero budget total gives 0 % instead of a division by zero; it occurs without budgets, and
    // also when positive and negative ones cancel out.
    m_soucty.PlneniPrijmu = rozpocetP != 0 ? double(RoundEx(-2, rozpoctovaneP / rozpocetP * 100)) : 0.0;
    m_soucty.CerpaniVydaju = rozpocetV != 0 ? double(RoundEx(-2, rozpoctovaneV / rozpocetV * 100)) : 0.0;

    m_paPrijmy->setText(QStringLiteral("Příjmy ") + FormatCisloN(m_soucty.Prijmy, 9));
    m_paVydaje->setText(QStringLiteral("Výdaje ") + FormatCisloN(m_soucty.Vydaje, 9));
    m_paObdobi->setText(TextSledovanehoObdobi(TDateTime(DatumFirmyDruhy(*l, "SledovaneObdobiOd")),
                                              TDateTime(DatumFirmyDruhy(*l, "SledovaneObdobiDo"))));
    // The tooltips are built from m_soucty, so they are renewed only after all its members are
    // set.
    UpdatePanelHints();
    StatusBar1()->update();
}

void TfmLDruhy::UpdatePanelHints() {
    TdmL *l = dmL();
    const QString mena = l ? TextFirmy(*l, "Mena") : QString();
    // All values go in through a single arg call, which replaces the markers in one pass; a
    // percent sign inside the currency text is therefore not taken for a marker.
    m_paPrijmy->setToolTip(
        QStringLiteral("Příjmy celkem (rozdíl rozpočtu a příjmů je %1 %2, plnění příjmů %3 %)")
            .arg(FormatCisloN(m_soucty.ZbyvaPrijmu, 0), mena, FormatCisloN(m_soucty.PlneniPrijmu, 3)));
    m_paVydaje->setToolTip(
        QStringLiteral("Výdaje celkem (rozdíl rozpočtu a výdajů je %1 %2, čerpání výdajů %3 %)")
            .arg(FormatCisloN(m_soucty.ZbyvaVydaju, 0), mena, FormatCisloN(m_soucty.CerpaniVydaju, 3)));
    m_paObdobi->setToolTip(TdmL::JeDomacnost()
                               ? QStringLiteral("Sledované období můžete změnit nyní poklepáním myší (nebo v "
                                                "Nastavení domácnosti Ctrl+E)")
                               : QStringLiteral("Sledované období můžete změnit nyní poklepáním myší (nebo v "
                                                "Nastavení firmy Ctrl+E)"));
}

bool TfmLDruhy::eventFilter(QObject *watched, QEvent *event) {
    // A double click right of the state and access panels sets the tracked period.
    const bool vpravo =
        watched == m_paPrijmy || watched == m_paVydaje || watched == m_paObdobi || watched == StatusPanel(2);
    if (vpravo && event->type() == QEvent::MouseButtonDblClick) {
        RunGuarded([] { AgendyProvider().ShowSledovaneObdobi(); });
        // Only the double click is consumed. Every other event, including mouse moves over the
        // panels, continues to the base class.
        return true;
    }
    return TfmGRegistr::eventFilter(watched, event);
}

TfmAbs *TfmLDruhy::FindAgendaForm(const QString &className, bool open, bool *alreadyOpen, bool *known) const {
    return NajdiLFormularOkna(className, open, alreadyOpen, known);
}

void RegisterLDruhyForm(TFormsHost &host) {
    host.RegisterAgendaForm(QLatin1String(kOknoLDruhy),
                            [] { return static_cast<TfmAbs *>(CreateForm<TfmLDruhy>()); });
}
