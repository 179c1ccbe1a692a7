#pragma once
// TReportPreviewWindow: the plain preview window that serves until the system registers its
// own preview (ReportView.h): the pages in the preview control QRPreview1, paging, zoom in
// steps of 5 percent, fit to the page or the width, print through the print dialog, save as
// PDF or through the export filters, and stopping the generation.

#include "platform/report/view/ReportPreview.h"

#include <QtWidgets/QMainWindow>

#include <memory>

class QComboBox;
class QLabel;
class QSpinBox;
namespace Ui {
class TReportPreviewWindow;
}

class TReportPreviewWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TReportPreviewWindow(std::shared_ptr<TReportPreviewPages> pages, QWidget *parent = nullptr);
    ~TReportPreviewWindow() override;

    TQRPreview *Preview() const;
    // The page and the state as the status bar shows them ("1 z 3", "Náhled je připraven").
    QString PageText() const;
    QString StateText() const;
    // Marks the window as showing a template only for reading (the designer's fallback).
    void SetReadOnly(bool readOnly);

    // Saves the pages: as PDF for the extension "pdf", else through the export filter of the
    // extension. Errors throw (EInOutError, EReportError).
    void SaveAs(const QString &fileName) const;

    // The actions of the window.
    QAction *Action(const char *name) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void UpdateState();
    void UpdateZoomText();
    void ApplyZoomText();
    void Save();
    void Print();

    std::unique_ptr<Ui::TReportPreviewWindow> ui;
    std::shared_ptr<TReportPreviewPages> m_pages;
    QSpinBox *sePage = nullptr;
    QComboBox *cbZoom = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_stateLabel = nullptr;
    bool m_readOnly = false;
};
