#pragma once
// TfmKJizdy, the car logbook "Kniha jízd": the tree of vehicles at the left (the root "Vše"
// shows every trip), the trip's detail and the grid of trips. Choosing a vehicle binds the trips
// to it through the window's own table of vehicles; a pending trip is saved first and a refused
// save keeps the node. New trips take their defaults from the data module, their dates from the
// dates typed last (one pair for the program run, kept in the settings). The editor's command
// "Opakování záznamu" repeats the current trip on the dates of a recurrence.
//
// Settings in the section "KJizdy" after the family's keys: "LastDatumOdjezdu",
// "LastDatumPrijezdu", "SelectedNode" (absolute index of the chosen node, 1 by default) and
// "SplitbarPos" (the tree panel's width).

#include "forms/FormAbsDbNvg.h"
#include "platform/core/TDateTime.h"

#include <memory>

class QAction;
class QProgressBar;
class TFormsHost;

namespace Ui {
class fmKJizdy;
} // namespace Ui

class TfmKJizdy : public TfmAbsDbNvg {
    Q_OBJECT
public:
    static constexpr int HelpContext = -6020;

    TfmKJizdy();
    ~TfmKJizdy() override;

    QAction *miOpakovaneZaznamy() const { return m_miOpakovaneZaznamy; }
    // The dates typed last into a trip (zero: none), shared by every logbook window.
    static TDateTime LastDatumOdjezdu() { return s_lastDatumOdjezdu; }
    static TDateTime LastDatumPrijezdu() { return s_lastDatumPrijezdu; }

    // The value offered for an empty field of a new trip.
    QVariant JizdyDefaultValue(TField *field);
    // Repeats the current trip on the dates of a recurrence (see the .cpp).
    void miOpakovaneZaznamyClick();

    // --- overrides of the form family ---------------------------------------------------------
    QString GetReportGroup() const override { return QStringLiteral("KnihaJizd"); }
    TfmAbs *FindAgendaForm(const QString &className, bool open, bool *alreadyOpen,
                           bool *known) const override;
    QWidget *GridToFocus() const override;
    void DataChange(TDataSource *source, TField *field) override;
    void StateChange(TDataSource *source) override;
    void AfterDelete(TDataSet *dataSet) override;
    void RefreshNavigator(TDataSet *table) override;
    void NavigatorAction() override;
    bool twNavigChanging(QTreeWidgetItem *node) override;
    void twNavigChange(QTreeWidgetItem *node) override;
    void CompanyChanged() override;
    void LoadFromIni(TExIniFile &ini) override;
    void SaveToIni(TExIniFile &ini) override;
    void ApplyTemplateText(const QString &text) override;
    QString ProposeTemplateName() override;
    bool TemplateKeepsField(TField *field) const override;

protected:
    void InitEntity() override;
    void SetupDesign() override;
    void SetupDetail(QWidget *contents) override;
    void FormCreate() override;
    void FormDestroy() override;
    void FormActivate() override;
    bool PreviewKey(QKeyEvent *event) override;

private:
    void OtevriStromovouTabulku();
    // A node's vehicle: the tree table moved to it.
    void VyberVozidlo(QTreeWidgetItem *node);

    std::unique_ptr<Ui::fmKJizdy> m_detail;
    QAction *m_miOpakovaneZaznamy = nullptr;
    QProgressBar *m_progress = nullptr;
    bool m_vytvari = false;
    bool m_prerusit = false;
    static inline TDateTime s_lastDatumOdjezdu;
    static inline TDateTime s_lastDatumPrijezdu;
};

// The open window; null when it is closed.
TfmKJizdy *fmKJizdy();
// Brings the open window forward (true) or makes it (false).
bool ShowKJizdy();
void RegisterKJizdyForm(TFormsHost &host);
