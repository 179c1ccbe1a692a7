#include "platform/ui/DialogService.h"

#include <QtWidgets/QDialog>

namespace {
DialogService::Handler &currentHandler() {
    static DialogService::Handler handler;
    return handler;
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
