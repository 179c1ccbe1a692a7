#pragma once
// The class names of the windows that code names without including them: a window registers with
// the forms host under its constant (tests hold each constant to its class), and a menu command,
// a program map item, a discrepancy list or a rule asks by it whether the window is open or opens
// it. Names only, no widgets, so that every layer can name a window of a layer above.

// The global registers and managers.
inline constexpr char kOknoGrMapa[] = "TfmGrMapa";
inline constexpr char kOknoFirmy[] = "TfmFirmy";
inline constexpr char kOknoUzivatele[] = "TfmUzivatele";
inline constexpr char kOknoPohledy[] = "TfmPohledy";
inline constexpr char kOknoLsysMsg[] = "TfmLsysMsg";
inline constexpr char kOknoGObce[] = "TfmGObce";
inline constexpr char kOknoGKalendar[] = "TfmGKalendar";
inline constexpr char kOknoGBanky[] = "TfmGBanky";
inline constexpr char kOknoGPravFrm[] = "TfmGPravFrm";

// The registers of a unit.
inline constexpr char kOknoLAdresy[] = "TfmLAdresy";
inline constexpr char kOknoLDoklRady[] = "TfmLDoklRady";
inline constexpr char kOknoLDruhy[] = "TfmLDruhy";
inline constexpr char kOknoLMeny[] = "TfmLMeny";
inline constexpr char kOknoLRozvrh[] = "TfmLRozvrh";
inline constexpr char kOknoLSloupce[] = "TfmLSloupce";
inline constexpr char kOknoLTridy[] = "TfmLTridy";
inline constexpr char kOknoLStred[] = "TfmLStred";
inline constexpr char kOknoLVykony[] = "TfmLVykony";
inline constexpr char kOknoLZakazky[] = "TfmLZakazky";
inline constexpr char kOknoLTexty[] = "TfmLTexty";
inline constexpr char kOknoLAlgoritmy[] = "TfmLAlgoritmy";
inline constexpr char kOknoLFirmaUct[] = "TfmLFirmaUct";
inline constexpr char kOknoLPSPruv[] = "TfmLPSPruv";
inline constexpr char kOknoFirmaNastaveni[] = "TfmFirmaNastaveni";

// The agendas of module C and the data closing.
inline constexpr char kOknoCPokladna[] = "TfmCPokladna";
inline constexpr char kOknoCBanka[] = "TfmCBanka";
inline constexpr char kOknoCIntDokl[] = "TfmCIntDokl";
inline constexpr char kOknoCPZ[] = "TfmCPZ";
inline constexpr char kOknoCPrevPrik[] = "TfmCPrevPrik";
inline constexpr char kOknoCUzavOp[] = "TfmCUzavOp";
inline constexpr char kOknoCDenik[] = "TfmCDenik";
inline constexpr char kOknoLUzavPruv[] = "TfmLUzavPruv";

// The office's lists of cars and of repeated journeys, whose windows the office module brings.
inline constexpr char kOknoKAuta[] = "TfmKAuta";
inline constexpr char kOknoKCesty[] = "TfmKCesty";
// The office's car logbook, consumption book and consumption types.
inline constexpr char kOknoKJizdy[] = "TfmKJizdy";
inline constexpr char kOknoKSpotreby[] = "TfmKSpotreby";
inline constexpr char kOknoKTypySpotreb[] = "TfmKTypySpotreb";
