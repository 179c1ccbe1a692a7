#pragma once
// TReportDesignerDialog: the main window's report designer dialog (ReportDesignerDialog1), through
// which every report run previews, prints and designs a template file with the report engine.
//
// Before a run hands it a template it sets the printer (PrinterSettings: the index in the
// printer list, -1 for the default printer, and the copies), the datasets the designer offers
// (AvailableDatasetNames), the run's resolver of the datasets the template names (DataSets; none:
// the template finds none), and its two events: AfterReportLoaded, once the template is loaded
// (the run fills the selection label and sets the page margins), and BeforeOpenDataset, before a
// closed dataset is opened.
//
// Prints go to the printer through the engine (one job of Copies copies; the driver makes the
// copies when it can). A print target of another kind can be put in its place (a test's fake
// printer).

#include "platform/report/ReportDataSets.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TDataSet;
class TReportGenerator;
class TReportTemplate;

// Where the dialog's prints go.
class TReportPrintTarget {
public:
    virtual ~TReportPrintTarget() = default;
    // Prints the generator's report on the printer of that name (empty: the default printer).
    virtual void Print(TReportGenerator &generator, const QString &printerName, int copies) = 0;
};

class TReportDesignerDialog : public QObject {
    Q_OBJECT
public:
    explicit TReportDesignerDialog(QObject *parent = nullptr);
    ~TReportDesignerDialog() override;

    struct TPrinterSettings {
        int PrinterIndex = -1;
        int Copies = 1;
    };
    TPrinterSettings PrinterSettings;
    QStringList AvailableDatasetNames;
    // Where the template's datasets are found: the run's resolver.
    TReportDataResolver *DataSets = nullptr;
    // The preview is modal (the user's setting ModalPreview).
    bool UseModalPreview = false;

    std::function<void(TReportTemplate &report)> AfterReportLoaded;
    std::function<void(TDataSet &dataSet)> BeforeOpenDataset;

    // Previews the template; returns the preview window. Throws EReportError (a template that
    // cannot be used, a dataset it names that cannot be found).
    QWidget *Preview(const QString &fileName);
    // Prints the template with the printer settings.
    void Print(const QString &fileName);
    // Opens the template in the designer; without one, shows it read only and returns that
    // preview window (null when a designer took it).
    QWidget *Design(const QString &fileName);

    // Puts another print target in place (null: the printer again); returns the previous one.
    std::unique_ptr<TReportPrintTarget> SetPrintTarget(std::unique_ptr<TReportPrintTarget> target);

private:
    class TResolver;
    // Hands the dialog's events to a generator over its datasets.
    void Wire(TReportGenerator &generator);

    std::unique_ptr<TResolver> m_resolver;
    std::unique_ptr<TReportPrintTarget> m_printTarget;
};
