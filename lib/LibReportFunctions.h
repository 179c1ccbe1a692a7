#pragma once
// The report functions of this library, registered in the engine's function library at program
// start (the engine lies below and knows nothing of ini files):
//   IniString(Soubor,Sekce,Klic)  "7SSS"  the value of the key in the section of the ini file,
//                                         read only (through TExIniFile); "" when the file, the
//                                         section or the key is missing. The envelope templates
//                                         read the user's envelope settings with it.

// Registers them; a name the engine lists already keeps its first registration.
void RegisterLibReportFunctions();
