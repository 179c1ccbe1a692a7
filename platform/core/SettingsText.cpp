/*
 * Refuses, by throwing, text that one line of a settings file could not hold; the name check runs
 * the text check first and adds its own rule.
 */
#include "platform/core/SettingsText.h"

#include "platform/core/Cp1250.h"
#include "platform/core/Exceptions.h"

void CheckSettingsText(const QString &text) {
    if (text.contains(u'\r') || text.contains(u'\n'))
        throw EConvertError(
            QStringLiteral("Text „%1“ nelze uložit do souboru nastavení: obsahuje konec řádku.")
                .arg(QString(text).replace(u'\r', u' ').replace(u'\n', u' ')));
    // The encoded bytes are dropped; only the exception matters.
    cp1250::encode(text); // throws EConvertError naming the character
}

void CheckSettingsName(const QString &name) {
    CheckSettingsText(name);
    if (name.contains(u'='))
        throw EConvertError(
            QStringLiteral("Název „%1“ nelze uložit do souboru nastavení: obsahuje znak „=“.").arg(name));
}
