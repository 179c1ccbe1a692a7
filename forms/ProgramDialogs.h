#pragma once
// Hands the main window and the forms host the program's own dialogs: the colour dialogs of
// the windows, the program settings, help and law texts, the order form, the support report
// and the about box. One call at start-up, once the main window exists.

class TfmMain;

void RegisterProgramDialogs(TfmMain &main);
