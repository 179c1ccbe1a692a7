/*
 * Takes comma-separated text apart and puts quoted values together; SplitCommaLine reads a line in
 * one pass, with one flag telling whether it stands inside quotes.
 */
#include "telvor/CommaText.h"

QStringList SplitCommaLine(const QString &line) {
    QStringList values;
    QString value;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c != u'"')
                value += c;
            else if (i + 1 < line.size() && line.at(i + 1) == u'"')
                value += line.at(++i);
            else
                quoted = false;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            values << value;
            value.clear();
        } else {
            value += c;
        }
    }
    // The last value has no comma after it, so it is added here. An empty line thus gives one
    // empty value, and "a," gives "a" and an empty one.
    values << value;
    return values;
}

QString QuoteCommaValue(const QString &value) {
    QString doubled = value;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

QStringList CommaTextLines(const QString &text) {
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = unified.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
