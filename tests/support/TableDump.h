#pragma once
// A table reduced to what two independent readers must agree on: a header summary and every
// record, one value per field. The pxlib oracle and our engine both produce it, so a test can
// compare either with the other or with the values it wrote.
//
// Values (an invalid QVariant is Null): A, M -> QString; D -> QDate; S, I, + -> int;
// $, N -> double; L -> bool; T -> QTime; @ -> QDateTime (UTC carrier of the wall-clock time);
// B, Y -> QByteArray. The text form of a value is canonical: the same value written as another
// QVariant type (int/qlonglong) prints the same, doubles print exactly.

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <vector>

namespace px {
class Table;
}

namespace dump {

using Row = std::vector<QVariant>;

struct Field {
    QString name;
    char letter = 'A';
    // The size byte of the field descriptor: A and Y length, blobs leader + 10, # decimals,
    // the fixed length for the other types.
    int size = 0;
};

struct TableDump {
    int fileType = 0;    // 0 keyed, 2 unkeyed
    int fileVersion = 0; // Paradox level times ten, as pxlib reports it: 70 for level 7
    int recordSize = 0;
    int recordCount = 0;
    int keyFieldCount = 0;
    int codePage = 0;
    qint64 autoInc = 0;
    std::vector<Field> fields;
    std::vector<Row> rows;

    // "type 0, version 12, record 45, records 3, keys 1, code page 1250, autoinc 0" and one
    // line per field ("Jmeno A 20").
    QString headerText() const;
    // One line per record: values separated by " | ".
    QString rowText(int row) const;
    QString text() const;
};

// The canonical text of a value of a field of type `letter`: NULL, numbers, ISO dates,
// quoted text with escapes, 0x-hex bytes.
QString formatValue(const QVariant &value, char letter);

// The same summary and records read through our engine, in the order of its primary index
// (physical order for an unkeyed table).
TableDump readWithEngine(px::Table &table);

} // namespace dump
