#pragma once
// What another program may do to a unit's table file behind a writer's back: delete it, cut it to
// nothing or cut it to half. The file is found in the unit's module folder (C… in CDATA, the rest
// in LDATA) whatever the case of its name on the disk.

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>

enum class TZmenaSouboru { Smazan = 0, Vyprazdnen = 1, Zkracen = 2 };

// True when the file was found and changed.
inline bool ZmenSouborTabulky(const QString &unit, const char *soubor, int zmena) {
    const QDir slozka(unit + (QByteArray(soubor).startsWith('C') ? QStringLiteral("/CDATA/S")
                                                                 : QStringLiteral("/LDATA/S")));
    QString cesta;
    for (const QString &jmeno : slozka.entryList(QDir::Files))
        if (jmeno.compare(QString::fromLatin1(soubor), Qt::CaseInsensitive) == 0)
            cesta = slozka.filePath(jmeno);
    if (cesta.isEmpty())
        return false;
    switch (TZmenaSouboru(zmena)) {
    case TZmenaSouboru::Smazan:
        return QFile::remove(cesta);
    case TZmenaSouboru::Vyprazdnen:
        return QFile::resize(cesta, 0);
    case TZmenaSouboru::Zkracen:
        break;
    }
    return QFile::resize(cesta, QFileInfo(cesta).size() / 2);
}
