#pragma once
// The files the installation brings with the program (built into it as resources), laid below
// the installation's root at every start where they are missing:
// - the help topics of the program, in the folder of topics of the edition's help file
//   (TBoPrgParam::GetHelpFile, "HELP/vdu.hlp" gives "HELP/vdu/"): "JakZacit.htm" and the
//   topics the windows' help items name;
// - the order form "Objednavka.rtf", the supplier text "Dodavatel.txt", the e-mail template
//   "EmailSablona.txt" and the main window's background picture "Pozadi.bmp" (a tile) in the
//   resource folder (GetResourceDir).
// A file present is never replaced: the user may have changed it. A file that cannot be
// written is left out with a warning in the log; the program goes on without it.

class TBoPrgParam;

void InstallMissingFiles(const TBoPrgParam &param);
