#pragma once
// Answers every modal dialog of the program (DialogService) with a function of the test while it
// lives, and puts the previous handler back when it goes. The function gets the shown dialog,
// drives it (fills, clicks) and returns its result.

#include "platform/ui/DialogService.h"

#include <functional>
#include <utility>

class DialogDriver {
public:
    explicit DialogDriver(std::function<int(QWidget &)> drive)
        : m_previous(DialogService::setHandler(std::move(drive))) {}
    ~DialogDriver() { DialogService::setHandler(m_previous); }
    DialogDriver(const DialogDriver &) = delete;
    DialogDriver &operator=(const DialogDriver &) = delete;

private:
    DialogService::Handler m_previous;
};
