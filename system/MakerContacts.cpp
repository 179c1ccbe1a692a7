/*
 * Builds the contact record in two layers: built-in values first, then those of the parameters
 * file, key by key. Because the built-in layer is complete before the first check, both early
 * returns still hand back a usable record.
 */
#include "system/MakerContacts.h"

#include "lib/IniFiles.h"
#include "system/PrgParam.h"
#include "system/SystemApp.h"

#include <QtCore/QFileInfo>

TMakerContacts MakerContacts() {
    TMakerContacts c;
    c.Firma = QStringLiteral("Varnel s.r.o.");
    c.Ulice = QStringLiteral("Příkladová 1");
    c.Misto = QStringLiteral("100 00 Praha 10");
    c.Tel = QStringLiteral("tel.: +420 200 000 000");
    c.Fax = QString();
    c.EmailPodpora = QStringLiteral("podpora@varnel.example");
    c.EmailObchod = QStringLiteral("obchod@varnel.example");
    c.Www = QStringLiteral("https://www.varnel.example");
    if (!HasSystemApp())
        return c;
    const QString file = SystemApp().PrgParam().GetCfgFileName();
    if (!QFileInfo::exists(file))
        return c;
    const TExIniFile ini(file);
    const QString section = QStringLiteral("Vyrobce");
    // The field's present value doubles as the default of the read, so the built-in values must be
    // assigned before this runs.
    auto read = [&](const char *key, QString &value) {
        value = ini.ReadString(section, QString::fromLatin1(key), value);
    };
    read("Firma", c.Firma);
    read("Ulice", c.Ulice);
    read("Misto", c.Misto);
    read("Tel", c.Tel);
    read("Fax", c.Fax);
    read("EmailPodpora", c.EmailPodpora);
    read("EmailObchod", c.EmailObchod);
    read("Www", c.Www);
    return c;
}
