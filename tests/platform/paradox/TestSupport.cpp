/*
 * Builds table definitions, fills and dumps tables, and handles raw files for tests that compare a
 * table before and after a failed write or sync. The document tables are defined and filled here,
 * then work runs against a file system set to fail at a chosen point. Afterwards the directory can
 * be put back from saved bytes and searched for journals that still hold something.
 */
#include "TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace pxtest {

px::TableDef makeDef(std::initializer_list<F> fields, int keyFields, int blockSizeKB) {
    px::TableDef def;
    for (const F &f : fields)
        def.fields.push_back({QString::fromUtf8(f.name), f.type, f.size});
    def.keyFieldCount = keyFields;
    def.blockSizeKB = blockSizeKB;
    return def;
}

px::IndexDef makeIndex(const QString &name, std::vector<int> fields, bool unique, bool descending,
                       bool caseInsensitive) {
    px::IndexDef ix;
    ix.name = name;
    ix.fields = std::move(fields);
    ix.unique = unique;
    ix.descending = descending;
    ix.caseInsensitive = caseInsensitive;
    return ix;
}

// Rows come in the order of the given index, one string per record, so two dumps compare as plain
// lists. An empty table gives an empty list, because first() already fails.
QStringList dump(px::Table &table, const QString &index) {
    QStringList rows;
    px::Cursor c = table.cursor(index);
    for (bool ok = c.first(); ok; ok = c.next()) {
        QStringList cells;
        const px::RecordView v = c.view();
        for (int i = 0; i < v.fieldCount(); ++i) {
            const QVariant value = v.value(i);
            // Tested first so that a null stays distinct from an empty string, which gives an
            // empty cell.
            if (!value.isValid())
                cells << QStringLiteral("<null>");
            else if (value.typeId() == QMetaType::QByteArray)
                cells << QString::fromLatin1(value.toByteArray().toHex());
            else if (value.typeId() == QMetaType::QDateTime)
                cells << value.toDateTime().toString(Qt::ISODateWithMs);
            else
                cells << value.toString();
        }
        rows << cells.join(u'|');
    }
    return rows;
}

// A file that can't be opened reads as empty, the same as one of zero length; leftoverJournals
// relies on this.
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Must return void because ASSERT_TRUE returns from the function on failure; the caller still
// carries on.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

px::TableDef documentHeadDef() {
    px::TableDef def = makeDef({{"Cislo", px::FieldType::Long},
                                {"Text", px::FieldType::Alpha, 30},
                                {"Pozn", px::FieldType::Memo, 4}},
                               1, 1);
    def.secondary.push_back(makeIndex(QStringLiteral("ixText"), {1}));
    return def;
}

px::TableDef documentTotalDef() {
    return makeDef({{"Rada", px::FieldType::Alpha, 4}, {"Soucet", px::FieldType::Number}}, 1, 1);
}

void fillDocumentTables(px::Table &head, px::Table &total) {
    for (int i = 1; i <= 40; ++i) {
        px::Record h = head.newRecord();
        h.setValue(0, i);
        h.setValue(1, QStringLiteral("starý %1").arg(i));
        // Lengths run from 30 to 1200 characters, so from row 35 (1050) on a memo is longer than
        // 1024.
        h.setValue(2, QString(i * 30, u's'));
        head.insert(h);
    }
    px::Record t = total.newRecord();
    t.setValue(0, QStringLiteral("PP"));
    t.setValue(1, 0.0);
    total.insert(t);
}

// Returns true if work finished and false if it threw EDBEngineError; other exceptions pass
// through. The file system lives only for this call, so work must not leave anything that still
// uses its pointer.
bool runUntilCrash(bool failSyncs, int failAt, const std::function<void(vfs::FileSystem *)> &work) {
    FaultyFileSystem faulty;
    (failSyncs ? faulty.failSync : faulty.failWrite) = failAt;
    try {
        work(&faulty);
        return true;
    } catch (const EDBEngineError &) {
        return false;
    }
}

void restoreFiles(const QString &root, const QStringList &now,
                  const std::map<QString, QByteArray> &original) {
    // Removing first also clears files that have no entry in original, such as a journal created
    // since.
    for (const QString &name : now)
        QFile::remove(root + u'/' + name);
    for (const auto &[name, bytes] : original)
        writeFile(root + u'/' + name, bytes);
}

QStringList leftoverJournals(const QString &root, const QStringList &names) {
    QStringList out;
    // A name with "-mj" counts even when the file is empty; "-journal" and "-group" files count
    // only if they hold bytes.
    for (const QString &name : names)
        if (name.contains(QLatin1String("-mj")) ||
            ((name.endsWith(QLatin1String("-journal")) || name.endsWith(QLatin1String("-group"))) &&
             !readFile(root + u'/' + name).isEmpty()))
            out << name;
    return out;
}

} // namespace pxtest
