/*
 * Reads the table of area codes from its file into TKordanTable. LoadKordanFile decodes the bytes
 * from Windows-1250 and hands the text to ParseKordanText, which finds the columns by the names in
 * the first line, so their order in the file is free. Any fault in the text throws, and no partial
 * table is returned.
 */
#include "telvor/Kordan.h"

#include "platform/core/Cp1250.h"
#include "platform/core/Exceptions.h"
#include "telvor/CommaText.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <array>

namespace {

// The columns of the table, in the order of TKordanRow.
constexpr std::array<const char16_t *, 5> kKordanColumns = {u"UTO", u"OldCis", u"NewCis", u"PocNum",
                                                            u"Prefix"};

} // namespace

QString KordanFileName() {
    return QStringLiteral("Kordan.dat");
}

TKordanTable ParseKordanText(const QString &text) {
    const QStringList lines = CommaTextLines(text);
    if (lines.isEmpty())
        throw Exception(QStringLiteral("Soubor neobsahuje řádek s názvy sloupců."));
    // Where each column's value stands in a line.
    const QStringList header = SplitCommaLine(lines.first());
    std::array<qsizetype, kKordanColumns.size()> position{};
    for (std::size_t c = 0; c < kKordanColumns.size(); ++c) {
        const QString name = QString::fromUtf16(kKordanColumns[c]);
        position[c] = -1;
        // The search does not end at the first match, so the last of two columns with the same
        // name counts.
        for (qsizetype h = 0; h < header.size(); ++h)
            if (header.at(h).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                position[c] = h;
        if (position[c] < 0)
            throw Exception(QStringLiteral("V řádku s názvy sloupců chybí sloupec %1.").arg(name));
    }
    // Only the columns in use count: with the rightmost at position 6 a line needs 7 values, and
    // anything after them is ignored.
    const qsizetype needed = *std::max_element(position.begin(), position.end()) + 1;

    TKordanTable table;
    for (qsizetype l = 1; l < lines.size(); ++l) {
        if (lines.at(l).trimmed().isEmpty())
            continue;
        const QStringList values = SplitCommaLine(lines.at(l));
        if (values.size() < needed)
            throw Exception(QStringLiteral("Řádek %1 má méně hodnot než sloupců.").arg(l + 1));
        TKordanRow row;
        row.UTO = values.at(position[0]).trimmed();
        row.OldCis = values.at(position[1]).trimmed();
        row.NewCis = values.at(position[2]).trimmed();
        bool ok = false;
        const QString count = values.at(position[3]).trimmed();
        // An empty count means 0 and leaves ok false, which is why the check below also asks
        // whether there was a text.
        row.PocNum = count.isEmpty() ? 0 : count.toInt(&ok);
        if (!count.isEmpty() && !ok)
            throw Exception(QStringLiteral("Řádek %1: hodnota '%2' sloupce PocNum není celé číslo.")
                                .arg(l + 1)
                                .arg(count));
        row.Prefix = values.at(position[4]).trimmed();
        table.push_back(std::move(row));
    }
    return table;
}

void LoadKordanFile(const QString &folder, TKordanTable &table) {
    const QString path = folder.isEmpty() ? KordanFileName() : QDir(folder).filePath(KordanFileName());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Soubor %1 nelze otevřít: %2.")
                              .arg(QDir::toNativeSeparators(path), file.errorString()));
    // The caller's table is replaced only once the parsing has succeeded.
    table = ParseKordanText(cp1250::decode(file.readAll()));
}
