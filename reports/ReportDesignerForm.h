#pragma once
// TReportDesignerForm ("Návrhář sestav"): the report designer window. It hosts the designer of
// the report engine (ReportDesigner1) with Czech menus and hints and adds the system's items:
// the element buttons of the system's printables (RoundRectExSpeedButton, BarcodeSpeedbutton,
// DBBarcodeSpeedbutton: a click places the kind, Shift held while pressing keeps placing), their
// property dialogs, offered every element before the designer's own editing, and two maintainer
// commands of the edit menu, shown only when the development-environment test says so at
// creation:
//
//   "Doplnit 'Sestava je prázdná'" adds a title band "ZahlaviSestavy" with its top and bottom
//   frame lines and the auto-sized label "PrazdnaSestava" ("sestava je prázdná", 8 points,
//   regular), 8 pixels from the band's top, centred, the band as high as the label and twice
//   that top. A report with a dataset prints the band under "IsEmpty('<dataset>')" and its
//   detail and summary bands under "IsNotEmpty('<dataset>')". One undo step.
//
//   "Nastavit české fonty" gives every text element (label, data field, expression, system
//   value, rich text) the Central European character set 238 and counts those changed; with some
//   it asks whether to save (Yes saves and closes, No stays), with none it says so and closes.
//   Drawing ignores the character set (texts are Unicode); the template keeps it.
//
// Closing with unsaved changes asks whether to save them (Yes saves, and stays open when that
// fails; No closes without them; Storno stays). The design runs open templates through
// RegisterReportDesigner, in place of the engine's read-only fallback.

#include "forms/FormAbs.h"
#include "lib/Environment.h"
#include "platform/report/designer/ReportDesigner.h"

#include <memory>

class TReportGenerator;
namespace Ui {
class ReportDesignerForm;
}

class TReportDesignerForm : public TfmAbs, public TReportDesignerAddOn {
    Q_OBJECT
public:
    // maintainer: whether the maintainer's commands are offered.
    explicit TReportDesignerForm(QWidget *parent = nullptr, bool maintainer = IsDevEnvironmentRunning());
    ~TReportDesignerForm() override;

    Ui::ReportDesignerForm *ui() const { return m_ui.get(); }
    TReportDesigner *Designer() const;
    // Takes a template to design, saved to the file, offering the datasets of the names.
    void SetTemplate(std::unique_ptr<TReportTemplate> report, const QString &fileName,
                     const QStringList &dataSetNames, TReportDataResolver *dataSets);

    void RoundRectExSpeedButtonClick();
    void BarcodeSpeedbuttonClick();
    void DBBarcodeSpeedbuttonClick();
    void miESestavaJePrazdnaClick();
    void miNastavitCeskeFontyClick();
    // The save command: false after the message of a save that failed.
    bool SaveReport();

    bool CloseQuery() override;

    // --- what the window adds to the designer ---
    std::unique_ptr<TReportElement> CreateElement(int kind, TReportBand &band, QPointF point) override;
    TReportDesignItem *CreateItem(TReportElement &element) override;
    bool EditElement(TReportElement &element, bool &confirmed) override;

protected:
    void SetupDesign() override;
    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;
    bool CanCloseByEsc() const override { return false; }

private:
    void PlaceKind(QAbstractButton *button, int kind);
    void UpdateCaption();
    void UpdateActions();

    std::unique_ptr<Ui::ReportDesignerForm> m_ui;
    bool m_maintainer;
    // The close question was answered: the window goes without asking again.
    bool m_closeAnswered = false;
};

// Registers the window as the report engine's designer (the design runs open it modally).
void RegisterReportDesigner();
