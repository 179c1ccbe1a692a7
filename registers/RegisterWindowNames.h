#pragma once
// The class names of the registers' windows that the rules name: a window registers with the forms
// host under its constant (which the test of the registered windows holds to the class), and a
// rule asks by it whether the window is open, for instance to lead its discrepancy list into it.
// No widgets here, so that a rule can name a window it must not include.

inline constexpr char kOknoLAdresy[] = "TfmLAdresy";
inline constexpr char kOknoLDoklRady[] = "TfmLDoklRady";
inline constexpr char kOknoLDruhy[] = "TfmLDruhy";
inline constexpr char kOknoLMeny[] = "TfmLMeny";
inline constexpr char kOknoLRozvrh[] = "TfmLRozvrh";
inline constexpr char kOknoLSloupce[] = "TfmLSloupce";
inline constexpr char kOknoLTridy[] = "TfmLTridy";
inline constexpr char kOknoFirmaNastaveni[] = "TfmFirmaNastaveni";
