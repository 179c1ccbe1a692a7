#pragma once
// Releasing a dialog of the form family that one call made, showed and no longer needs.

class TfmAbs;

// Closes the dialog (its settings are saved) and frees it at once instead of at the next turn
// of the event loop: the caller may run where no loop turns again (a check during start-up or
// the end of the program).
void ReleaseOneCallDialog(TfmAbs *dialog);
