#pragma once
// The one door through which modal dialogs are shown. In the program a dialog runs its own
// event loop (QDialog::exec); tests install a handler that drives the dialog (keys, clicks)
// and returns its result, so no test waits on a nested event loop.

#include <functional>

class QDialog;

class DialogService {
public:
    using Handler = std::function<int(QDialog &dialog)>;
    // The dialog's result code (QDialog::exec or the handler's answer).
    static int exec(QDialog &dialog);
    // Replaces the handler; returns the previous one. An empty handler restores exec().
    static Handler setHandler(Handler handler);
};
