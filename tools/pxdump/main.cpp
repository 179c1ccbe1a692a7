// pxdump: prints the structure, the indexes and the rows of a Paradox table, text in UTF-8.
//
//   pxdump [--structure] [--indexes] [--rows] [--index NAME] [--limit N] TABLE.DB
//
// Without a part option all three parts are printed. Rows come in the order of the primary
// index (or of --index NAME), one per line, fields separated by tabs; a blank field is empty,
// a binary value is shown as hex.

#include "platform/core/Exceptions.h"
#include "platform/paradox/Table.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

#include <cstdio>
#include <cstring>

namespace {

void out(const QString &line) {
    const QByteArray utf8 = line.toUtf8();
    std::fwrite(utf8.constData(), 1, std::size_t(utf8.size()), stdout);
    std::fputc('\n', stdout);
}

QString typeText(const px::FieldDef &f) {
    const QString letter = QString(QChar::fromLatin1(px::typeLetter(f.type)));
    switch (f.type) {
    case px::FieldType::Alpha:
    case px::FieldType::Bytes:
    case px::FieldType::BCD:
        return letter + QString::number(f.size);
    default:
        return px::isBlobType(f.type) ? letter + QString::number(f.size) : letter;
    }
}

QString indexText(const px::Table &table, const px::IndexDef &ix) {
    QStringList names;
    for (int f : ix.fields)
        names << table.field(f).name;
    QStringList options;
    if (ix.primary)
        options << QStringLiteral("primární");
    if (ix.unique)
        options << QStringLiteral("jedinečný");
    if (ix.descending)
        options << QStringLiteral("sestupný");
    if (ix.caseInsensitive)
        options << QStringLiteral("bez ohledu na velikost písmen");
    return QStringLiteral("%1\t%2\t%3")
        .arg(ix.name.isEmpty() ? QStringLiteral("(primární klíč)") : ix.name, names.join(u';'),
             options.join(u", "));
}

QString cellText(const QVariant &v) {
    if (!v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toHex());
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz"));
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("ano") : QStringLiteral("ne");
    default: {
        QString s = v.toString();
        s.replace(u'\\', QLatin1String("\\\\")).replace(u'\t', QLatin1String("\\t"));
        s.replace(u'\r', QLatin1String("\\r")).replace(u'\n', QLatin1String("\\n"));
        return s;
    }
    }
}

int usage() {
    std::fputs("Použití: pxdump [--structure] [--indexes] [--rows] [--index JMÉNO] [--limit N] TABULKA.DB\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    bool structure = false, indexes = false, rows = false;
    QString file, indexName;
    qint64 limit = -1;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == u"--structure")
            structure = true;
        else if (arg == u"--indexes")
            indexes = true;
        else if (arg == u"--rows")
            rows = true;
        else if (arg == u"--index" && i + 1 < argc)
            indexName = QString::fromLocal8Bit(argv[++i]);
        else if (arg == u"--limit" && i + 1 < argc)
            limit = QString::fromLocal8Bit(argv[++i]).toLongLong();
        else if (arg.startsWith(u'-') || !file.isEmpty())
            return usage();
        else
            file = arg;
    }
    if (file.isEmpty())
        return usage();
    if (!structure && !indexes && !rows)
        structure = indexes = rows = true;
    try {
        auto table = px::Table::open(file, {px::AccessMode::ReadOnly, nullptr});
        const px::TableDef &def = table->def();
        if (structure) {
            out(QStringLiteral("Tabulka\t%1").arg(table->path()));
            out(QStringLiteral("Verze\t%1").arg(table->fileVersion()));
            out(QStringLiteral("Záznamů\t%1").arg(table->recordCount()));
            out(QStringLiteral("Délka záznamu\t%1").arg(def.recordSize()));
            out(QStringLiteral("Blok\t%1 kB").arg(def.blockSizeKB));
            out(QStringLiteral("Řazení\t%1 (kódová stránka %2)").arg(def.sortOrder).arg(def.codePage));
            out(QStringLiteral("Polí klíče\t%1").arg(def.keyFieldCount));
            out(QStringLiteral("Autoinkrement\t%1").arg(table->lastAutoInc()));
            out(QStringLiteral("Počítadlo změn\t%1").arg(table->changeCounter()));
            for (int i = 0; i < table->fieldCount(); ++i)
                out(QStringLiteral("Pole %1\t%2\t%3")
                        .arg(i + 1)
                        .arg(table->field(i).name, typeText(table->field(i))));
        }
        if (indexes)
            for (const px::IndexDef &ix : table->indexes())
                out(QStringLiteral("Index\t") + indexText(*table, ix));
        if (rows) {
            QStringList names;
            for (int i = 0; i < table->fieldCount(); ++i)
                names << table->field(i).name;
            out(names.join(u'\t'));
            px::Cursor c = table->cursor(indexName);
            qint64 n = 0;
            for (bool ok = c.first(); ok && (limit < 0 || n < limit); ok = c.next(), ++n) {
                const px::RecordView v = c.view();
                QStringList cells;
                for (int i = 0; i < v.fieldCount(); ++i)
                    cells << cellText(v.value(i));
                out(cells.join(u'\t'));
            }
        }
    } catch (const Exception &e) {
        const QByteArray message = e.Message().toUtf8();
        std::fprintf(stderr, "%s\n", message.constData());
        return 1;
    }
    return 0;
}
