/*
 * Reads a table into a plain structure and prints that structure as text. readWithEngine() takes
 * the summary from the table object, then the field list, then walks a cursor over the records.
 * Printing runs from text() through headerText() and rowText() to formatValue(), which picks the
 * form by the field's letter and not by the type the QVariant holds. Rows carry no field names, so
 * values and fields are matched by position alone.
 */
#include "tests/support/TableDump.h"

#include "platform/paradox/Cursor.h"
#include "platform/paradox/Table.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QStringList>
#include <QtCore/QTime>

namespace dump {

namespace {

// The backslash is escaped too, so a real line feed (\x0a) and the four typed characters \x0a
// (printed \\x0a) stay different.
QString quoted(const QString &text) {
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += u'\\', out += c;
        else if (c.unicode() < 0x20)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            out += c;
    }
    return out + u'"';
}

// The header's version byte as the Paradox level: 3 = 3.0, 4 = 3.5, 5..9 = 4.x, 10 and 11 =
// 5.x, 12 = 7.x.
int levelOfVersionByte(int version) {
    // The bounds are tested upwards, so each needs only its upper end: 9 fails the first two tests
    // and gives 40.
    if (version <= 3)
        return 30;
    if (version == 4)
        return 35;
    if (version <= 9)
        return 40;
    if (version <= 11)
        return 50;
    return 70;
}

} // namespace

QString formatValue(const QVariant &value, char letter) {
    // NULL stands without quotes, which keeps it apart from the text "NULL" and from an empty
    // text, printed as "".
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    switch (letter) {
    case 'A':
    case 'M':
        return quoted(value.toString());
    case 'D':
        return value.toDate().toString(Qt::ISODate);
    case 'T':
        return value.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case '@': {
        const QDateTime dt = value.toDateTime();
        return dt.date().toString(Qt::ISODate) + u' ' + dt.time().toString(QStringLiteral("HH:mm:ss.zzz"));
    }
    case 'S':
    case 'I':
    case '+':
        return QString::number(value.toLongLong());
    case '$':
    case 'N':
        // 17 significant digits tell any two different doubles apart; 0.1 prints as
        // 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', 17);
    case 'L':
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case 'B':
    case 'F':
    case 'O':
    case 'G':
    case 'Y':
        // An empty byte array prints as a bare 0x, distinct from NULL.
        return QStringLiteral("0x") + QString::fromLatin1(value.toByteArray().toHex());
    default:
        return value.toString();
    }
}

QString TableDump::headerText() const {
    QString out = QStringLiteral("type %1, version %2, record %3, records %4, keys %5, code page %6, "
                                 "autoinc %7\n")
                      .arg(fileType)
                      .arg(fileVersion)
                      .arg(recordSize)
                      .arg(recordCount)
                      .arg(keyFieldCount)
                      .arg(codePage)
                      .arg(autoInc);
    for (const Field &f : fields)
        out += QStringLiteral("%1 %2 %3\n").arg(f.name, QChar(f.letter)).arg(f.size);
    return out;
}

QString TableDump::rowText(int row) const {
    QStringList values;
    const Row &r = rows.at(row);
    // A row shorter than the field list is filled up with NULL; values beyond the list are not
    // printed.
    for (size_t i = 0; i < fields.size(); ++i)
        values << formatValue(i < r.size() ? r[i] : QVariant(), fields[i].letter);
    return values.join(QStringLiteral(" | "));
}

QString TableDump::text() const {
    QString out = headerText();
    for (int i = 0; i < int(rows.size()); ++i)
        out += rowText(i) + u'\n';
    return out;
}

TableDump readWithEngine(px::Table &table) {
    TableDump d;
    d.fileType = table.keyed() ? 0 : 2;
    d.fileVersion = levelOfVersionByte(table.fileVersion());
    d.recordSize = table.def().recordSize();
    // The count is the table's own, not the number of rows read below, so a disagreement between
    // them shows in the text.
    d.recordCount = int(table.recordCount());
    d.keyFieldCount = table.keyFieldCount();
    d.codePage = table.def().codePage;
    d.autoInc = table.lastAutoInc();
    for (int i = 0; i < table.fieldCount(); ++i) {
        const px::FieldDef &f = table.field(i);
        // For BCD the size is the number of decimals, which the stored length would hide.
        const int size = f.type == px::FieldType::BCD ? f.size : f.recordBytes();
        d.fields.push_back({f.name, px::typeLetter(f.type), size});
    }
    px::Cursor cursor = table.cursor();
    // An empty table makes first() false and leaves the rows empty.
    for (bool on = cursor.first(); on; on = cursor.next()) {
        Row row;
        for (int i = 0; i < table.fieldCount(); ++i)
            row.push_back(cursor.value(i));
        d.rows.push_back(std::move(row));
    }
    return d;
}

} // namespace dump
