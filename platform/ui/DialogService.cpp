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
    if (currentHandler())
        return currentHandler()(dialog);
    return dialog.exec();
}

DialogService::Handler DialogService::setHandler(Handler handler) {
    Handler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}
