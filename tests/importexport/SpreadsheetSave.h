#pragma once
// A file of separated values as a spreadsheet that opened it saves it again: in Windows-1250 with
// CR LF line ends, every cell read as the spreadsheet reads it and written as it shows it. A cell
// of digits alone is a number and loses its leading zeros ("0800" is written "800"); a date and a
// time lose theirs ("04.12.2026 07:30:00" is "4.12.2026 7:30:00"); a number with a decimal comma
// gets a non-breaking space between its thousands ("1500,4" is "1 500,4"). A value is enclosed in
// the delimiter only when it holds the separator, the delimiter or a line break.

#include "importexport/CsvSoubor.h"
#include "platform/core/Cp1250.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The cell as the spreadsheet writes it back.
inline QString BunkaTabulky(const QString &hodnota) {
    static const QRegularExpression cislice(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression datum(
        QStringLiteral("^([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{4})(?: ([0-9]{1,2}):([0-9]{2}):([0-9]{2}))?$"));
    static const QRegularExpression cas(QStringLiteral("^([0-9]{1,2}):([0-9]{2}):([0-9]{2})$"));
    static const QRegularExpression desetinne(QStringLiteral("^(-?)([0-9]+),([0-9]+)$"));
    if (cislice.match(hodnota).hasMatch()) {
        QString cislo = hodnota;
        while (cislo.size() > 1 && cislo.front() == u'0')
            cislo.remove(0, 1);
        return cislo;
    }
    if (const QRegularExpressionMatch m = datum.match(hodnota); m.hasMatch()) {
        QString text = QStringLiteral("%1.%2.%3")
                           .arg(m.captured(1).toInt())
                           .arg(m.captured(2).toInt())
                           .arg(m.captured(3));
        if (m.hasCaptured(4))
            text += QStringLiteral(" %1:%2:%3").arg(m.captured(4).toInt()).arg(m.captured(5), m.captured(6));
        return text;
    }
    if (const QRegularExpressionMatch m = cas.match(hodnota); m.hasMatch())
        return QStringLiteral("%1:%2:%3").arg(m.captured(1).toInt()).arg(m.captured(2), m.captured(3));
    if (const QRegularExpressionMatch m = desetinne.match(hodnota); m.hasMatch()) {
        QString cele = QString::number(m.captured(2).toLongLong());
        for (qsizetype i = cele.size() - 3; i > 0; i -= 3)
            cele.insert(i, QChar(0x00A0));
        return m.captured(1) + cele + u',' + m.captured(3);
    }
    return hodnota;
}

// The records of a file of separated values in Windows-1250, each split into its values (the
// caption record first); none when the file cannot be read.
inline QList<QStringList> ZaznamySouboru(const QString &path, QChar separator = u';',
                                         QChar delimiter = u'"') {
    QFile soubor(path);
    if (!soubor.open(QIODevice::ReadOnly))
        return {};
    const QString text = cp1250::decode(soubor.readAll());
    QList<QStringList> zaznamy;
    for (const QStringView zaznam : csv::RozdelZaznamy(text, separator, delimiter))
        zaznamy << csv::RozdelRadek(zaznam, separator, delimiter);
    return zaznamy;
}

// The records written as the file of the path in Windows-1250 with CR LF line ends, a value
// enclosed in the delimiter only when it holds the separator, the delimiter or a line break.
inline bool ZapisZaznamy(const QString &path, const QList<QStringList> &zaznamy, QChar separator = u';',
                         QChar delimiter = u'"') {
    QStringList radky;
    for (QStringList hodnoty : zaznamy) {
        for (QString &hodnota : hodnoty)
            if (hodnota.contains(separator) || hodnota.contains(delimiter) || hodnota.contains(u'\n') ||
                hodnota.contains(u'\r'))
                hodnota = delimiter + QString(hodnota).replace(delimiter, QString(2, delimiter)) + delimiter;
        radky << hodnoty.join(separator);
    }
    QFile soubor(path);
    return soubor.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           soubor.write(cp1250::encode(radky.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) >= 0;
}

// The file of the path rewritten in place as the spreadsheet saves it; false when it cannot be
// read or written.
inline bool UlozJakoTabulka(const QString &path, QChar separator = u';', QChar delimiter = u'"') {
    if (!QFile::exists(path))
        return false;
    QList<QStringList> zaznamy = ZaznamySouboru(path, separator, delimiter);
    for (QStringList &hodnoty : zaznamy)
        for (QString &hodnota : hodnoty)
            hodnota = BunkaTabulky(hodnota);
    return ZapisZaznamy(path, zaznamy, separator, delimiter);
}
