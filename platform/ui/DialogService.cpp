/*
 * Shows a modal window through the handler kept in the application object's state or, with none
 * installed, through the loop the caller passes in.
 */
#include "platform/ui/DialogService.h"

#include "platform/core/Application.h"

#include <QtWidgets/QDialog>

namespace {
// The handler installed in the application object (empty: the dialog runs itself).
struct HandlerSlot {
    DialogService::Handler handler;
};

DialogService::Handler &currentHandler() {
    return CurrentApplication().State<HandlerSlot>().handler;
}
} // namespace

int DialogService::exec(QDialog &dialog) {
    return run(dialog, [&dialog] { return dialog.exec(); });
}

int DialogService::run(QWidget &window, const std::function<int()> &runLoop) {
    if (currentHandler())
        return currentHandler()(window);
    return runLoop();
}

DialogService::Handler DialogService::setHandler(Handler handler) {
    // Moved out before the slot is overwritten, so the caller can pass it back later to restore
    // it.
    Handler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}
