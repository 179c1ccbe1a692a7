/*
 * Composes the result text of an import run, and reads and applies the prefixes that mark symbols
 * in old texts. The prefixes are loaded once and passed singly to VyjmiSymbol, which shortens the
 * text in place, so the next call searches only the remainder.
 */
#include "importexport/PrevodStarychDat.h"

#include "lib/IniFiles.h"
#include "system/FolderLayout.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>

QString SouhrnImportu(int preneseno, int chyb, int nepreneseno) {
    const QString novyRadek = QStringLiteral("\r\n");
    QString text;
    if (preneseno >= 0)
        text = QStringLiteral("přeneseno záznamů: %1").arg(preneseno);
    // Breaks the line only after existing text: the counts -1, 2, 0 give "chyb: 2" with no empty
    // line before it.
    const auto pridej = [&](const QString &radek) {
        if (!text.isEmpty())
            text += novyRadek;
        text += radek;
    };
    if (chyb > 0)
        pridej(QStringLiteral("chyb: %1").arg(chyb));
    if (nepreneseno > 0)
        pridej(QStringLiteral("nepřeneseno: %1").arg(nepreneseno));
    return text + novyRadek;
}

TPrefixy NactiPrefixy(const QString &slozka) {
    TPrefixy prefixy;
    const QString soubor =
        QDir(slozka.isEmpty() ? GetUtilsDir() : slozka).filePath(QStringLiteral("PREFIXES.INI"));
    if (!QFileInfo::exists(soubor))
        return prefixy;
    const TExIniFile ini(soubor); // an empty value gives the default too
    const QString sekce = QStringLiteral("PREFIXES");
    prefixy.VS = ini.ReadString(sekce, QStringLiteral("PrefVS"), prefixy.VS);
    prefixy.KS = ini.ReadString(sekce, QStringLiteral("PrefKS"), prefixy.KS);
    return prefixy;
}

QString VyjmiSymbol(const QString &prefix, QString &text) {
    if (prefix.isEmpty() || prefix == u"/")
        return {};
    // A hit at position 0 makes p - 1 negative, which left() would take as the whole string, hence
    // the limit to 0 below.
    const qsizetype p = text.indexOf(prefix); // letter case matters
    if (p < 0)
        return {};
    // Before the prefix, less the separator just before it.
    QString zbytek = text.left(std::max<qsizetype>(0, p - 1));
    // In "abc,v12,k3" with prefix "v", p is 4: the start kept is "abc", the symbol "12" and the
    // text left "abc,k3".
    const QString za = text.mid(p + prefix.size());
    const qsizetype carka = za.indexOf(u',');
    QString symbol;
    if (carka >= 0) {
        symbol = za.left(carka);
        zbytek += za.mid(carka);
    } else {
        symbol = za;
    }
    qsizetype zacatek = 0;
    while (zacatek < zbytek.size() && zbytek[zacatek] == u',')
        ++zacatek;
    text = zbytek.mid(zacatek);
    return symbol;
}
