#pragma once
// The one door through which modal windows are shown: the dialogs (QDialog::exec) and the
// windows of the form family that run modally (their own event loop). In the program a window
// runs its loop; tests install a handler that gets every modal window the same way, drives it
// (keys, clicks) and returns its result, so no test waits on a nested event loop.

#include <functional>

class QDialog;
class QWidget;

class DialogService {
public:
    using Handler = std::function<int(QWidget &window)>;
    // The dialog's result code (QDialog::exec or the handler's answer).
    static int exec(QDialog &dialog);
    // A shown modal window that runs its own loop (runLoop, which returns the result) unless a
    // handler answers for it.
    static int run(QWidget &window, const std::function<int()> &runLoop);
    // Replaces the handler; returns the previous one. An empty handler restores the windows'
    // own loops.
    static Handler setHandler(Handler handler);
};
