/*
 * Keeps the registered preview and designer in per-application state and runs reports through
 * them. A preview opens its window first: the window shares an empty page store, which the
 * generator then fills while progress goes to the caller's handler and the store's signal. Design
 * goes to a registered designer, otherwise the template is loaded and takes the same preview path.
 */
#include "platform/report/view/ReportView.h"

#include "platform/core/Application.h"
#include "platform/report/Logging.h"
#include "platform/report/view/ReportPreviewWindow.h"
#include "platform/ui/MessageService.h"

#include <QtCore/QPointer>

namespace {

// The plain window, until the system's preview registers.
class TPlainReportPreview final : public TReportPreviewInterface {
public:
    QWidget *Show(std::shared_ptr<TReportPreviewPages> pages, QWidget *parent) override {
        auto *window = new TReportPreviewWindow(std::move(pages), parent);
        window->show();
        return window;
    }
};

struct TReportViewState {
    TPlainReportPreview plain;
    std::unique_ptr<TReportPreviewInterface> preview;
    std::unique_ptr<TReportDesignerInterface> designer;
};

TReportViewState &ViewState() {
    return CurrentApplication().State<TReportViewState>();
}

} // namespace

std::unique_ptr<TReportPreviewInterface>
SetReportPreviewInterface(std::unique_ptr<TReportPreviewInterface> preview) {
    // After the swap the parameter holds the former interface, whose ownership passes to the
    // caller.
    std::swap(preview, ViewState().preview);
    return preview;
}

std::unique_ptr<TReportDesignerInterface>
SetReportDesignerInterface(std::unique_ptr<TReportDesignerInterface> designer) {
    std::swap(designer, ViewState().designer);
    return designer;
}

bool ReportDesignerRegistered() {
    return ViewState().designer != nullptr;
}

QWidget *PreviewReport(TReportGenerator &generator, QWidget *parent, bool modal) {
    generator.Prepare();
    auto pages = std::make_shared<TReportPreviewPages>();
    pages->SetGenerator(&generator);
    TReportViewState &state = ViewState();
    TReportPreviewInterface &preview = state.preview ? *state.preview : state.plain;
    // The QPointer turns null if the window is destroyed during generation or the modal run, so
    // neither RunModal nor the caller gets a dangling pointer.
    const QPointer<QWidget> window = modal ? preview.ShowModal(pages, parent) : preview.Show(pages, parent);
    const auto progress = generator.OnProgressUpdate;
    // Captures locals by reference, so the former handler must be back in place before this
    // function exits, by return or by exception.
    generator.OnProgressUpdate = [&](int percent) {
        if (progress)
            progress(percent);
        emit pages->ProgressUpdate(percent);
    };
    try {
        generator.Generate(*pages);
    } catch (...) {
        generator.OnProgressUpdate = progress;
        pages->SetGenerator(nullptr);
        throw;
    }
    generator.OnProgressUpdate = progress;
    // The window shares the pages and may outlive the generator, so the link is cut here.
    pages->SetGenerator(nullptr);
    if (modal && window)
        preview.RunModal(window);
    return window;
}

QWidget *DesignReport(const QString &fileName, TReportGenerator &generator, QWidget *parent) {
    TReportViewState &state = ViewState();
    if (state.designer) {
        state.designer->Design(fileName, generator, parent);
        return nullptr;
    }
    qCInfo(lcReport) << ReportDesignerMissingText << fileName;
    MessageService::show(ReportDesignerMissingText, QString(), mb::OK | mb::ICONINFORMATION);
    generator.LoadTemplate(fileName);
    QWidget *window = PreviewReport(generator, parent);
    if (auto *plain = qobject_cast<TReportPreviewWindow *>(window))
        plain->SetReadOnly(true);
    return window;
}
