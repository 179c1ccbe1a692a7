/*
 * Runs a report template through the engine in one of three ways: previewed, printed or handed to
 * the designer. Each run builds its own generator over the dialog's resolver and wires the
 * dialog's events to it; preview and print then load the template, while design passes on the file
 * name. Settings, datasets and events are read from the dialog's public fields, so a caller must
 * set them before the run.
 */
#include "forms/ReportDesignerDialog.h"

#include "lib/PrintersAndScreen.h"
#include "platform/db/TDataSet.h"
#include "platform/report/ReportGenerator.h"
#include "platform/report/view/ReportPrinter.h"
#include "platform/report/view/ReportView.h"

#include <QtWidgets/QWidget>

namespace {

// The engine's printer.
class TEnginePrintTarget final : public TReportPrintTarget {
public:
    void Print(TReportGenerator &generator, const QString &printerName, int copies) override {
        PrintReport(generator, printerName, copies);
    }
};

} // namespace

// Reads DataSets at each lookup, not when the dialog is built, so one resolver serves runs with
// different datasets.
class TReportDesignerDialog::TResolver final : public TReportDataResolver {
public:
    explicit TResolver(const TReportDesignerDialog &dialog) : m_dialog(dialog) {}
    TDataSet *FindDataSet(const QString &name) override {
        return m_dialog.DataSets ? m_dialog.DataSets->FindDataSet(name) : nullptr;
    }

private:
    const TReportDesignerDialog &m_dialog;
};

TReportDesignerDialog::TReportDesignerDialog(QObject *parent)
    : QObject(parent), m_resolver(std::make_unique<TResolver>(*this)),
      m_printTarget(std::make_unique<TEnginePrintTarget>()) {}

// Defined here because deleting m_resolver needs the complete TResolver, which the header only
// declares.
TReportDesignerDialog::~TReportDesignerDialog() = default;

void TReportDesignerDialog::Wire(TReportGenerator &generator) {
    generator.AfterReportLoaded = [this](TReportTemplate &report) {
        if (AfterReportLoaded)
            AfterReportLoaded(report);
    };
    generator.BeforeOpenDataset = [this](TDataSet &dataSet) {
        if (BeforeOpenDataset)
            BeforeOpenDataset(dataSet);
    };
}

QWidget *TReportDesignerDialog::Preview(const QString &fileName) {
    TReportGenerator generator(*m_resolver);
    // Wired before LoadTemplate, or the load would find no AfterReportLoaded handler to call.
    Wire(generator);
    generator.LoadTemplate(fileName);
    return PreviewReport(generator, qobject_cast<QWidget *>(parent()), UseModalPreview);
}

void TReportDesignerDialog::Print(const QString &fileName) {
    TReportGenerator generator(*m_resolver);
    Wire(generator);
    generator.LoadTemplate(fileName);
    m_printTarget->Print(generator, PrinterNameAt(PrinterSettings.PrinterIndex), PrinterSettings.Copies);
}

QWidget *TReportDesignerDialog::Design(const QString &fileName) {
    TReportGenerator generator(*m_resolver);
    Wire(generator);
    return DesignReport(fileName, generator, qobject_cast<QWidget *>(parent()));
}

std::unique_ptr<TReportPrintTarget>
TReportDesignerDialog::SetPrintTarget(std::unique_ptr<TReportPrintTarget> target) {
    // Print relies on m_printTarget being set, so null becomes the engine's target. After the
    // swap, target holds the previous one, which the caller then owns.
    if (!target)
        target = std::make_unique<TEnginePrintTarget>();
    std::swap(target, m_printTarget);
    return target;
}
