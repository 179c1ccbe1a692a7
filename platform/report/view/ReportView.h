#pragma once
// The seams through which the system's own preview window and the report designer plug in,
// and the operations the report runs call: preview, design.
//
// Preview: the system registers its preview interface at start-up (its MDI preview window);
// until then a plain window of this library (TReportPreviewWindow) serves. PreviewReport
// prepares the generator (errors throw before any window opens), asks the interface for a
// window over a new page store, and generates into it: the window shows pages as they come
// and may cancel.
//
// Design: the report designer registers its interface; without it, DesignReport tells
// "Návrhář sestav není k dispozici, předloha je zobrazena jen pro čtení." and shows the template
// in the preview, read only.
//
// Registered interfaces live in the application object; a real one derives from the interface.

#include "platform/report/ReportGenerator.h"

#include <memory>

class QWidget;
class TReportPreviewPages;

class TReportPreviewInterface {
public:
    virtual ~TReportPreviewInterface() = default;
    // A shown window over the pages; they fill while the report is generated after the call.
    virtual QWidget *Show(std::shared_ptr<TReportPreviewPages> pages, QWidget *parent) = 0;
    // The modal form: a window shown modally over the generation, then run by RunModal, which
    // returns when the window has closed (the window may be gone already). By default the
    // plain form.
    virtual QWidget *ShowModal(std::shared_ptr<TReportPreviewPages> pages, QWidget *parent) {
        return Show(std::move(pages), parent);
    }
    virtual void RunModal(QWidget * /*window*/) {}
};

class TReportDesignerInterface {
public:
    virtual ~TReportDesignerInterface() = default;
    // Opens the template file in the designer; the generator offers the datasets to it.
    virtual void Design(const QString &fileName, TReportGenerator &generator, QWidget *parent) = 0;
};

// Registers an interface (null: back to the plain window, or to no designer); returns the one
// registered before.
std::unique_ptr<TReportPreviewInterface>
SetReportPreviewInterface(std::unique_ptr<TReportPreviewInterface> preview);
std::unique_ptr<TReportDesignerInterface>
SetReportDesignerInterface(std::unique_ptr<TReportDesignerInterface> designer);
bool ReportDesignerRegistered();

// Previews the generator's template; returns the window (null when a modal one has closed).
QWidget *PreviewReport(TReportGenerator &generator, QWidget *parent = nullptr, bool modal = false);

inline const QString ReportDesignerMissingText =
    QStringLiteral("Návrhář sestav není k dispozici, předloha je zobrazena jen pro čtení.");

// Opens the template file for design (see above). Returns the preview window of the read-only
// fallback, null when a designer took it.
QWidget *DesignReport(const QString &fileName, TReportGenerator &generator, QWidget *parent = nullptr);
