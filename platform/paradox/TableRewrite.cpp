// Whole-table operations: creation of new files, restructure with its staged files and their
// recovery (write rule W9).

#include "platform/paradox/TableRewrite.h"

#include "platform/core/VFile.h"
#include "platform/paradox/Errors.h"
#include "platform/paradox/FieldCodec.h"
#include "platform/paradox/IndexDefFile.h"
#include "platform/paradox/SealedFile.h"
#include "platform/paradox/ValueConversion.h"

#include <QtCore/QFileInfo>

#include <algorithm>
#include <cstring>

namespace px {
namespace {

// Writes a complete new family of table files beside a live one and puts it in its place, with a
// marker when a live table is replaced and without one for a new table. A TableRewrite holds only
// the file system and the two sets of paths. The open table hands itself to the rewrite, which
// reads its blocks, converts the rows in memory, inserts them into a second table opened on the
// staged files and then swaps. The caller must hold the table alone before that and reload its
// view afterwards, which the restructure at the end does.
const QString kMarkerMagic = QStringLiteral("VarnelRestructure 1");

QString dirOf(const QString &path) {
    return QFileInfo(path).path();
}

// Returns only once the content is synced; the swap depends on this for its marker. The folder
// entry is not covered and needs the caller's syncDir.
void writeFile(vfs::FileSystem &fs, const QString &path, const QByteArray &bytes) {
    auto file = fs.open(path, vfs::OpenMode::Truncate);
    file->writeAt(0, bytes.constData(), bytes.size());
    file->sync();
}

// Applies the lines of a complete marker: "R from to" renames (when `from` is still there),
// "D path" removals.
void applyMarker(vfs::FileSystem &fs, const QStringList &lines) {
    // Used both by the swap itself and by recovery, so an interrupted swap takes the same steps in
    // the same order as an undisturbed one.
    for (const QString &line : lines) {
        const QStringList parts = line.split(u'\t');
        if (parts.size() == 3 && parts[0] == u'R') {
            // A missing source means that an earlier run already did this rename, so the line is
            // passed over and the ones after it still run.
            if (fs.exists(parts[1]))
                fs.rename(parts[1], parts[2]);
        } else if (parts.size() == 2 && parts[0] == u'D') {
            fs.remove(parts[1]);
        }
    }
}

} // namespace

// The paths are copied but the file system is kept by reference, so it has to outlive the object.
// A temporary object is enough for one rewrite, as the restructure below shows.
TableRewrite::TableRewrite(vfs::FileSystem &fs, const FamilyPaths &live)
    : m_fs(fs), m_live(live), m_staged(live.staged()) {}

// ----------------------------------------------------------------------------------------
// Leftovers of an interrupted rewrite

bool TableRewrite::unfinished() const {
    // Looks only at whether the marker is there, not whether it is complete; recover() finds that
    // out when it reads it.
    return m_fs.exists(m_live.marker);
}

// One list for both strays() and recover(), so that what is reported is also what gets cleaned up.
// The live .IXD.tmp belongs to it although it carries no staged name.
QStringList TableRewrite::strayFiles() const {
    return {m_staged.db,
            m_staged.mb,
            m_staged.ixd,
            m_staged.journal,
            m_staged.ixd + QStringLiteral(".tmp"),
            m_live.ixd + QStringLiteral(".tmp")};
}

bool TableRewrite::strays() const {
    // Also true while a marker still needs the staged files for its renames, so the answer alone
    // does not make them rubbish; unfinished() tells the two cases apart.
    const QStringList files = strayFiles();
    return std::any_of(files.begin(), files.end(), [&](const QString &p) { return m_fs.exists(p); });
}

void TableRewrite::recover() {
    vfs::FileSystem &fs = m_fs;
    const FamilyPaths &live = m_live;
    if (fs.exists(live.marker)) {
        // Empty lines mean that the marker holds no usable plan. As no rename starts before the
        // marker is synced, the live files are then untouched and it is enough to drop the marker
        // and the staged files.
        const QStringList lines = sealed::read(fs, live.marker, kMarkerMagic);
        if (!lines.isEmpty())
            applyMarker(fs, lines);
        fs.remove(live.marker);
        fs.syncDir(dirOf(live.db));
    }
    // Has to come after the marker: by now a complete one has moved its staged files to their live
    // names, and what still lies here belongs to no swap.
    for (const QString &p : strayFiles())
        if (fs.exists(p))
            fs.remove(p);
}

// ----------------------------------------------------------------------------------------
// New files and staged replacement

void TableRewrite::writeEmpty(const TableDef &newDef, const QString &tableName, quint32 autoInc) {
    vfs::FileSystem &fs = m_fs;
    const FamilyPaths &target = m_staged;
    DbHeader h = DbHeader::create(newDef, tableName);
    h.autoInc = autoInc;
    // Brings the changed header values into h.raw, the bytes written next.
    h.storeCounts();
    writeFile(fs, target.db, h.raw);
    const bool blobs = std::any_of(newDef.fields.begin(), newDef.fields.end(),
                                   [](const FieldDef &f) { return isBlobType(f.type); });
    if (blobs)
        writeFile(fs, target.mb, BlobFile::freshHeader());
    indexfile::write(fs, target.ixd, newDef.fields, newDef.secondary);
}

void TableRewrite::swap(bool hasMb, bool hasIxd, const QStringList &deleteAlso) {
    vfs::FileSystem &fs = m_fs;
    const FamilyPaths &live = m_live;
    const FamilyPaths &staged = m_staged;
    QStringList lines;
    // The order of the lines is the order of the swap. A table with blobs, no secondary indexes
    // and one further file X gives: rename .MB, remove .IXD, remove X, rename .DB.
    if (hasMb)
        lines << QStringLiteral("R\t%1\t%2").arg(staged.mb, live.mb);
    else
        lines << QStringLiteral("D\t%1").arg(live.mb);
    if (hasIxd)
        lines << QStringLiteral("R\t%1\t%2").arg(staged.ixd, live.ixd);
    else
        lines << QStringLiteral("D\t%1").arg(live.ixd);
    // These removals run after the .MB and .IXD steps, so a path listed here that equals a name
    // just renamed in would delete the new file.
    for (const QString &p : deleteAlso)
        lines << QStringLiteral("D\t%1").arg(p);
    lines << QStringLiteral("R\t%1\t%2").arg(staged.db, live.db);
    writeFile(fs, live.marker, sealed::bytes(kMarkerMagic, lines));
    // Syncs the folder so that the marker's name, and not only its content, survives a crash
    // before the first live file is replaced.
    fs.syncDir(dirOf(live.db));
    applyMarker(fs, lines);
    fs.syncDir(dirOf(live.db));
    // Only after the folder sync above may the marker go; until then it is the one record of what
    // remains to be done.
    fs.remove(live.marker);
    fs.syncDir(dirOf(live.db));
}

void TableRewrite::place(bool hasMb, bool hasIxd) {
    vfs::FileSystem &f = m_fs;
    const FamilyPaths &live = m_live;
    const FamilyPaths &staged = m_staged;
    // The .DB appears last and complete; strays of an earlier attempt are replaced.
    if (hasMb)
        f.rename(staged.mb, live.mb);
    else
        f.remove(live.mb);
    if (hasIxd)
        f.rename(staged.ixd, live.ixd);
    else
        f.remove(live.ixd);
    // Without a marker nothing could complete a half-done series, so this suits only a name with
    // no live table. A crash before this rename leaves no .DB, and so no table that could be
    // opened half finished.
    f.rename(staged.db, live.db);
    f.syncDir(dirOf(live.db));
}

// ----------------------------------------------------------------------------------------
// Restructure, pack, empty

void TableRewrite::rewrite(TableImpl &t, const TableDef &newDef, bool keepRows) {
    // Which old field feeds each new field, and whether its type can be converted.
    std::vector<int> source(newDef.fields.size(), -1);
    // Runs before recover() and before any file is written, so an impossible type change is
    // refused without a trace. An index of -1 marks a field with no namesake in the old table.
    for (std::size_t i = 0; i < newDef.fields.size(); ++i) {
        const int old = t.def.fieldIndex(newDef.fields[i].name);
        source[i] = old;
        if (old >= 0 && !conversion::possible(t.def.fields[std::size_t(old)], newDef.fields[i]))
            raise(err::InvalidFieldXform,
                  QStringLiteral("Typ pole %1 nelze změnit z %2 na %3.")
                      .arg(newDef.fields[i].name)
                      .arg(QChar::fromLatin1(typeLetter(t.def.fields[std::size_t(old)].type)))
                      .arg(QChar::fromLatin1(typeLetter(newDef.fields[i].type))));
    }

    const FamilyPaths &staged = m_staged;
    recover();
    const bool newHasBlobs = std::any_of(newDef.fields.begin(), newDef.fields.end(),
                                         [](const FieldDef &f) { return isBlobType(f.type); });
    std::shared_ptr<TableImpl> target;
    try {
        writeEmpty(newDef, QFileInfo(t.paths.db).fileName(), t.header.autoInc);
        target = TableImpl::openStaged(m_fs, staged, t.cacheBytes);
        // Nobody relies on the staged files before the swap, so durability is left to the single
        // flush ahead of it.
        target->storage->setSynchronous(false);

        // With keepRows off, or with no rows, the empty family written above is already the
        // result.
        if (keepRows && t.recordCount() > 0) {
            // Pass 1: every row converted in memory, so that a value that does not fit stops
            // the restructure before anything is written.
            struct Row {
                QByteArray key;
                QByteArray bytes;
                QByteArray old;
            };
            std::vector<Row> rows;
            rows.reserve(std::size_t(t.recordCount()));
            Record blank(target);
            qint64 number = 0;
            for (std::size_t l = 0; l < t.chain.size(); ++l) {
                const QByteArray page = t.blockBytes(int(l));
                for (int s = 0; s < t.chain[l].count; ++s) {
                    ++number;
                    const char *old = page.constData() + 6 + s * t.header.recordSize;
                    // Starts from a blank record of the new structure, so fields without a source
                    // need no treatment of their own.
                    Record rec = blank;
                    std::vector<std::size_t> copied;
                    for (std::size_t i = 0; i < newDef.fields.size(); ++i) {
                        const int from = source[i];
                        // Blob fields wait for pass 2, as holding the blobs of all rows in memory
                        // at once could take far more room than the records.
                        if (from < 0 || isBlobType(newDef.fields[i].type))
                            continue;
                        const FieldSlot &of = t.layout.fields[std::size_t(from)];
                        const FieldSlot &nf = target->layout.fields[i];
                        if (of.def.type == nf.def.type && of.bytes == nf.bytes &&
                            (of.def.type != FieldType::Alpha ||
                             t.layout.codePage == target->layout.codePage)) {
                            copied.push_back(i); // same encoding: the bytes move as they are
                            continue;
                        }
                        // Whatever goes wrong with the value is reported under one error code,
                        // with the record's number counted from 1 in chain order and the original
                        // text attached.
                        try {
                            const QVariant v =
                                isBlobType(of.def.type)
                                    ? t.blobValue(old, from)
                                    : codec::decode(of.def, old + of.offset, t.layout.codePage);
                            rec.setValue(int(i), conversion::convert(of.def, nf.def, v));
                        } catch (const Exception &e) {
                            raise(err::InvalidFieldXform,
                                  QStringLiteral("Strukturu tabulky %1 nelze změnit: záznam č. %2: %3")
                                      .arg(shownName(t.paths.db))
                                      .arg(number)
                                      .arg(e.Message()));
                        }
                    }
                    QByteArray bytes = rec.bytes();
                    for (std::size_t i : copied) {
                        const FieldSlot &of = t.layout.fields[std::size_t(source[i])];
                        // The offset may differ between the structures, the width not: it was
                        // compared before the field entered the list.
                        std::memcpy(bytes.data() + target->layout.fields[i].offset, old + of.offset,
                                    std::size_t(of.bytes));
                    }
                    Row row{{}, bytes, QByteArray(old, t.header.recordSize)};
                    // The key is taken from the converted bytes, because the new structure decides
                    // which fields form it and how they are encoded. Two rows distinct under the
                    // old key may therefore collide under the new one.
                    if (target->keyed())
                        row.key = target->primary.fromRecord(row.bytes.constData());
                    rows.push_back(std::move(row));
                }
            }
            if (target->keyed()) {
                std::stable_sort(rows.begin(), rows.end(),
                                 [](const Row &a, const Row &b) { return a.key < b.key; });
                for (std::size_t i = 1; i < rows.size(); ++i)
                    if (rows[i].key == rows[i - 1].key)
                        raise(dbierr::KeyViol,
                              QStringLiteral("Strukturu tabulky %1 nelze změnit: nový primární klíč by se "
                                             "opakoval (záznamy se stejným klíčem).")
                                  .arg(shownName(t.paths.db)));
            }
            // Pass 2: the rows go into the new files in key order; blobs are copied one by one.
            target->beginTransaction();
            for (Row &row : rows) {
                Record rec(target);
                // Puts in the image from pass 1 first; the blob fields set afterwards complete it.
                rec.setWritten(row.bytes);
                for (std::size_t i = 0; i < newDef.fields.size(); ++i) {
                    const int from = source[i];
                    if (from < 0 || !isBlobType(newDef.fields[i].type))
                        continue;
                    // The source may also be an ordinary field that becomes a blob, in which case
                    // its value is decoded from the kept old record. A conversion that fails here
                    // still comes before the swap, so only staged files are lost.
                    const QVariant v =
                        isBlobType(t.def.fields[std::size_t(from)].type)
                            ? t.blobValue(row.old.constData(), from)
                            : codec::decode(t.def.fields[std::size_t(from)],
                                            row.old.constData() + t.layout.fields[std::size_t(from)].offset,
                                            t.layout.codePage);
                    rec.setValue(int(i),
                                 conversion::convert(t.def.fields[std::size_t(from)], newDef.fields[i], v));
                }
                row = Row();
                target->insert(rec);
            }
            target->commit();
        }
        target->storage->flush();
        target->close();
        // Emptied so that an error in the swap does not make the handler close the target a second
        // time.
        target.reset();
        swap(newHasBlobs, !newDef.secondary.empty(), FamilyPaths::members(m_fs, t.paths.db, true));
    } catch (...) {
        if (target)
            target->close();
        for (const QString &p : {staged.db, staged.mb, staged.ixd, staged.journal})
            try {
                m_fs.remove(p);
            } catch (...) {
            }
        throw;
    }
}

// ----------------------------------------------------------------------------------------
// The open table's side: its checks and sole use around the rewrite, then its view made anew

void TableImpl::restructure(const TableDef &newDef, bool keepRows) {
    checkWritable(true);
    // The new files are written and swapped in by path: refused, as a commit is, once the path
    // names other files than the table's (checked again once the table is held alone).
    checkFilesAtPaths();
    if (storage->active() || explicitTransaction)
        raise(err::TransactionActive,
              QStringLiteral("Strukturu tabulky %1 nelze měnit během transakce.").arg(shownName(paths.db)));
    validateDef(newDef, paths.db);
    // The files are replaced: nobody else may have them open meanwhile.
    requireSoleUser();
    // Ends the sole use on every way out, including an exception from the rewrite. It is created
    // after the request succeeded, so a refusal does not trigger it.
    struct SoleUse {
        TableImpl &t;
        ~SoleUse() { t.m_sharing.endSoleUser(); }
    } sole{*this};
    const ReadSection section(m_sharing);
    chain.trust();
    checkFilesAtPaths();

    // When this throws, nothing below runs, and the object keeps the storage and chain it had.
    // Only a finished swap leads to the old view being dropped.
    TableRewrite(fs, paths).rewrite(*this, newDef, keepRows);

    // The table now lives in the new files.
    storage->close();
    storage.reset();
    blobs.reset();
    m_secondary.clear();
    // The table counts as closed while its parts are gone, until load() has built them again from
    // the new files.
    isOpen = false;
    FamilyPaths fresh = FamilyPaths::of(paths.db);
    for (QString *p : {&fresh.mb, &fresh.ixd}) {
        const QString found = vfs::findNoCase(fs, *p);
        if (!found.isEmpty())
            *p = found;
    }
    paths = fresh;
    load();
    // Reached only when the reload succeeded, so the number does not move for a table that could
    // not be opened again.
    ++version;
}

} // namespace px
