#pragma once
// The engine error a step raises, for tests that check codes and messages.

#include "platform/core/Exceptions.h"

#include <functional>

// The code of the EDBEngineError that `step` raises (0 when it raises none); its message and
// its last entry's message when asked for.
inline int engineErrorCode(const std::function<void()> &step, QString *message = nullptr,
                           QString *lastEntry = nullptr) {
    try {
        step();
    } catch (const EDBEngineError &e) {
        if (message)
            *message = e.Message();
        if (lastEntry)
            *lastEntry = e.Errors(e.ErrorCount() - 1).Message;
        return e.ErrorCode();
    }
    return 0;
}
