#pragma once
// What the import routines of older installations' tables share: the protocol line of one
// routine run, the prefixes that mark the variable and constant symbols inside the old texts,
// and the cutting of such a symbol out of a text.
//
//   const TPrefixy prefixy = NactiPrefixy();       // "PREFIXES.INI" of UTILS, else "v" and "k"
//   QString text = "v12345,k0308";
//   VyjmiSymbol(prefixy.VS, text);                 // "12345", text "k0308"
//   VyjmiSymbol(prefixy.KS, text);                 // "0308",  text ""
//   WriteLog(SouhrnImportu(preneseno, chyb, nepreneseno));

#include <QtCore/QString>

// The symbol prefixes of the old texts.
struct TPrefixy {
    QString VS = QStringLiteral("v"); // variable symbol
    QString KS = QStringLiteral("k"); // constant symbol
};

// The protocol text of one routine run: "přeneseno záznamů: n" when preneseno >= 0, then
// "chyb: n" when chyb > 0 and "nepřeneseno: n" when nepreneseno > 0, each on a new line (CR LF)
// after what precedes it; the text always ends with CR LF.
QString SouhrnImportu(int preneseno, int chyb, int nepreneseno);

// The prefixes from the section PREFIXES (keys PrefVS, PrefKS) of "PREFIXES.INI" in the folder
// (the installation's UTILS folder when none is given); a missing file, key or empty value
// gives the default.
TPrefixy NactiPrefixy(const QString &slozka = QString());

// Cuts the symbol that follows the prefix (up to the first comma) out of the text and returns
// it. The text keeps what preceded the prefix, less the one character just before it (the
// separator), and what followed the symbol from its comma on; leading commas are dropped. An
// empty prefix, "/", or a prefix not in the text (letter case matters) gives an empty symbol
// and leaves the text.
QString VyjmiSymbol(const QString &prefix, QString &text);
