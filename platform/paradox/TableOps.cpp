// Whole-table operations of TableImpl: creation of new files, restructure with its staged files
// and their recovery (write rule W9).

#include "platform/paradox/TableImpl.h"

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

// Replaces the files of a Paradox table by complete new ones, either empty or filled with the
// converted rows of the open table. The restructure checks the new definition, lays down an empty
// staged family beside the live one, opens it as a second TableImpl and fills it in two passes:
// old blocks become rows in memory, then rows go into the staged files. The swap writes the
// planned renames and removals into a marker before carrying them out, so that recovery can finish
// them from the same lines. Afterwards the object drops its view of the old files and loads itself
// again.
const QString kMarkerMagic = QStringLiteral("VarnelRestructure 1");

QString dirOf(const QString &path) {
    return QFileInfo(path).path();
}

// Truncate drops whatever an earlier attempt left under the name. The sync before returning is
// what lets the swap count on the marker's content being on disk before the first rename.
void writeFile(vfs::FileSystem &fs, const QString &path, const QByteArray &bytes) {
    auto file = fs.open(path, vfs::OpenMode::Truncate);
    file->writeAt(0, bytes.constData(), bytes.size());
    file->sync();
}

// Applies the lines of a complete marker: "R from to" renames (when `from` is still there),
// "D path" removals.
void applyMarker(vfs::FileSystem &fs, const QStringList &lines) {
    // The lines run strictly in their stored order, which the swap uses to bring in the .DB last.
    for (const QString &line : lines) {
        const QStringList parts = line.split(u'\t');
        if (parts.size() == 3 && parts[0] == u'R') {
            // Makes the same marker usable twice: if a crash came after the .MB was renamed but
            // before the .DB was, the second run finds no staged .MB, skips that line and still
            // renames the .DB.
            if (fs.exists(parts[1]))
                fs.rename(parts[1], parts[2]);
        } else if (parts.size() == 2 && parts[0] == u'D') {
            fs.remove(parts[1]);
        }
    }
}

} // namespace

// ----------------------------------------------------------------------------------------
// New files and staged replacement

void TableImpl::writeEmpty(vfs::FileSystem &fs, const FamilyPaths &target, const TableDef &newDef,
                           const QString &tableName, quint32 autoInc) {
    DbHeader h = DbHeader::create(newDef, tableName);
    h.autoInc = autoInc;
    // Must follow the change of autoInc and precede the write, because h.raw is what goes to disk.
    h.storeCounts();
    writeFile(fs, target.db, h.raw);
    // The same test as newHasBlobs in restructure; the two have to agree, or the swap would plan a
    // rename for a .MB that was not written here.
    const bool blobs = std::any_of(newDef.fields.begin(), newDef.fields.end(),
                                   [](const FieldDef &f) { return isBlobType(f.type); });
    if (blobs)
        writeFile(fs, target.mb, BlobFile::freshHeader());
    indexfile::write(fs, target.ixd, newDef.fields, newDef.secondary);
}

void TableImpl::recoverStaged(vfs::FileSystem &fs, const FamilyPaths &live) {
    // The marker is handled before the staged files are cleared, since they are the sources of its
    // renames; the other way round would destroy the new table halfway through its swap.
    if (fs.exists(live.marker)) {
        const QStringList lines = sealed::read(fs, live.marker, kMarkerMagic);
        // No lines means there is no plan to carry out. The swap renames nothing until its marker
        // is completely written, so the live family is then still the old one.
        if (!lines.isEmpty())
            applyMarker(fs, lines);
        fs.remove(live.marker);
        fs.syncDir(dirOf(live.db));
    }
    const FamilyPaths staged = live.staged();
    for (const QString &p : {staged.db, staged.mb, staged.ixd, staged.journal,
                             staged.ixd + QStringLiteral(".tmp"), live.ixd + QStringLiteral(".tmp")})
        if (fs.exists(p))
            fs.remove(p);
}

void TableImpl::swapStaged(vfs::FileSystem &fs, const FamilyPaths &live, bool hasMb, bool hasIxd,
                           const QStringList &deleteAlso) {
    const FamilyPaths staged = live.staged();
    QStringList lines;
    // Without blobs in the new definition the old .MB has to go, or it would lie beside a table
    // that has no field pointing into it. Passing both paths in one arg call keeps a percent sign
    // in the first from being taken for a placeholder.
    if (hasMb)
        lines << QStringLiteral("R\t%1\t%2").arg(staged.mb, live.mb);
    else
        lines << QStringLiteral("D\t%1").arg(live.mb);
    if (hasIxd)
        lines << QStringLiteral("R\t%1\t%2").arg(staged.ixd, live.ixd);
    else
        lines << QStringLiteral("D\t%1").arg(live.ixd);
    for (const QString &p : deleteAlso)
        lines << QStringLiteral("D\t%1").arg(p);
    lines << QStringLiteral("R\t%1\t%2").arg(staged.db, live.db);
    // From here on the swap is decided: the marker and its folder entry are synced before any live
    // file changes, so an interruption can be completed from the marker.
    writeFile(fs, live.marker, sealed::bytes(kMarkerMagic, lines));
    fs.syncDir(dirOf(live.db));
    applyMarker(fs, lines);
    // The renames have to be durable before the marker is removed; otherwise a crash could lose
    // both a rename and the record of it.
    fs.syncDir(dirOf(live.db));
    fs.remove(live.marker);
    fs.syncDir(dirOf(live.db));
}

// ----------------------------------------------------------------------------------------
// Restructure, pack, empty

void TableImpl::restructure(const TableDef &newDef, bool keepRows) {
    checkWritable(true);
    if (storage->active() || explicitTransaction)
        raise(err::TransactionActive,
              QStringLiteral("Strukturu tabulky %1 nelze měnit během transakce.").arg(shownName(paths.db)));
    validateDef(newDef, paths.db);
    // The files are replaced: nobody else may have them open meanwhile.
    requireSoleUser();
    // Declared only after requireSoleUser has succeeded, so a refused request does not end a sole
    // use it never got. Being declared before the read section, it is also destroyed after it.
    struct SoleUse {
        TableImpl &t;
        ~SoleUse() { t.m_sharing.endSoleUser(); }
    } sole{*this};
    const ReadSection section(m_sharing);
    trustChain();

    // Which old field feeds each new field, and whether its type can be converted.
    std::vector<int> source(newDef.fields.size(), -1);
    // Fields are matched by name, so reordering costs nothing and a renamed field counts as new.
    // Old fields A, B and new fields B, C give source {1, -1}: B is fed from old field 1, C stays
    // blank and A is dropped.
    for (std::size_t i = 0; i < newDef.fields.size(); ++i) {
        const int old = def.fieldIndex(newDef.fields[i].name);
        source[i] = old;
        if (old >= 0 && !conversion::possible(def.fields[std::size_t(old)], newDef.fields[i]))
            raise(err::InvalidFieldXform,
                  QStringLiteral("Typ pole %1 nelze změnit z %2 na %3.")
                      .arg(newDef.fields[i].name)
                      .arg(QChar::fromLatin1(typeLetter(def.fields[std::size_t(old)].type)))
                      .arg(QChar::fromLatin1(typeLetter(newDef.fields[i].type))));
    }

    const FamilyPaths staged = paths.staged();
    recoverStaged(fs, paths);
    const bool newHasBlobs = std::any_of(newDef.fields.begin(), newDef.fields.end(),
                                         [](const FieldDef &f) { return isBlobType(f.type); });
    std::shared_ptr<TableImpl> target;
    try {
        // The header gets the live file's name, not the staged one, because the file ends up under
        // it. The auto-increment counter is carried on even when no rows are kept.
        writeEmpty(fs, staged, newDef, QFileInfo(paths.db).fileName(), header.autoInc);
        target = std::make_shared<TableImpl>(fs, staged, false, cacheBytes);
        target->load();
        target->storage->setSynchronous(false);

        if (keepRows && recordCount() > 0) {
            // Pass 1: every row converted in memory, so that a value that does not fit stops
            // the restructure before anything is written.
            struct Row {
                QByteArray key;
                QByteArray bytes;
                QByteArray old;
            };
            std::vector<Row> rows;
            rows.reserve(std::size_t(recordCount()));
            Record blank(target);
            qint64 number = 0;
            for (std::size_t l = 0; l < chain.size(); ++l) {
                const QByteArray page = blockBytes(int(l));
                for (int s = 0; s < chain[l].count; ++s) {
                    ++number;
                    // Records start 6 bytes into the block and follow each other without gaps:
                    // with a record size of 40, slot 2 begins at 6 + 2 * 40 = 86.
                    const char *old = page.constData() + 6 + s * header.recordSize;
                    Record rec = blank;
                    std::vector<std::size_t> copied;
                    for (std::size_t i = 0; i < newDef.fields.size(); ++i) {
                        const int from = source[i];
                        if (from < 0 || isBlobType(newDef.fields[i].type))
                            continue;
                        const FieldSlot &of = layout.fields[std::size_t(from)];
                        const FieldSlot &nf = target->layout.fields[i];
                        // Width has to match as well as type, so an Alpha field that grows from 20
                        // to 30 is decoded and encoded again. Alpha also needs equal code pages,
                        // since the same bytes would otherwise mean other letters.
                        if (of.def.type == nf.def.type && of.bytes == nf.bytes &&
                            (of.def.type != FieldType::Alpha || layout.codePage == target->layout.codePage)) {
                            copied.push_back(i); // same encoding: the bytes move as they are
                            continue;
                        }
                        try {
                            const QVariant v = isBlobType(of.def.type)
                                                   ? blobValue(old, from)
                                                   : codec::decode(of.def, old + of.offset, layout.codePage);
                            rec.setValue(int(i), conversion::convert(of.def, nf.def, v));
                        } catch (const Exception &e) {
                            raise(err::InvalidFieldXform,
                                  QStringLiteral("Strukturu tabulky %1 nelze změnit: záznam č. %2: %3")
                                      .arg(shownName(paths.db))
                                      .arg(number)
                                      .arg(e.Message()));
                        }
                    }
                    QByteArray bytes = rec.bytes();
                    // The raw copies go in last, into the finished byte image, because setValue
                    // above worked on the Record and not on these bytes.
                    for (std::size_t i : copied) {
                        const FieldSlot &of = layout.fields[std::size_t(source[i])];
                        std::memcpy(bytes.data() + target->layout.fields[i].offset, old + of.offset,
                                    std::size_t(of.bytes));
                    }
                    // The old record is copied because its pointer leads into the page, which is
                    // gone after this block, while pass 2 still needs the bytes to find the blobs.
                    Row row{{}, bytes, QByteArray(old, header.recordSize)};
                    if (target->keyed())
                        row.key = target->primary.fromRecord(row.bytes.constData());
                    rows.push_back(std::move(row));
                }
            }
            if (target->keyed()) {
                std::stable_sort(rows.begin(), rows.end(),
                                 [](const Row &a, const Row &b) { return a.key < b.key; });
                // Sorting puts equal keys side by side, so comparing neighbours finds every
                // repetition: keys 3, 1, 3 become 1, 3, 3 and the last pair raises. A table
                // without a key skips this and keeps its rows in chain order.
                for (std::size_t i = 1; i < rows.size(); ++i)
                    if (rows[i].key == rows[i - 1].key)
                        raise(dbierr::KeyViol,
                              QStringLiteral("Strukturu tabulky %1 nelze změnit: nový primární klíč by se "
                                             "opakoval (záznamy se stejným klíčem).")
                                  .arg(shownName(paths.db)));
            }
            // Pass 2: the rows go into the new files in key order; blobs are copied one by one.
            target->beginTransaction();
            for (Row &row : rows) {
                Record rec(target);
                rec.setWritten(row.bytes);
                for (std::size_t i = 0; i < newDef.fields.size(); ++i) {
                    const int from = source[i];
                    if (from < 0 || !isBlobType(newDef.fields[i].type))
                        continue;
                    const QVariant v =
                        isBlobType(def.fields[std::size_t(from)].type)
                            ? blobValue(row.old.constData(), from)
                            : codec::decode(def.fields[std::size_t(from)],
                                            row.old.constData() + layout.fields[std::size_t(from)].offset,
                                            layout.codePage);
                    rec.setValue(int(i),
                                 conversion::convert(def.fields[std::size_t(from)], newDef.fields[i], v));
                }
                // Frees the row's three buffers as soon as the record has been built, so memory
                // shrinks while the new files grow. It must stay after the last use of row.old.
                row = Row();
                target->insert(rec);
            }
            target->commit();
        }
        target->storage->flush();
        target->close();
        // An empty pointer tells the handler below that the target is already closed. The closing
        // itself comes before the swap renames its files.
        target.reset();
        swapStaged(fs, paths, newHasBlobs, !newDef.secondary.empty(),
                   FamilyPaths::members(fs, paths.db, true));
    } catch (...) {
        if (target)
            target->close();
        // Each removal has its own handler, so one that fails neither stops the others nor
        // replaces the error that is thrown on at the end.
        for (const QString &p : {staged.db, staged.mb, staged.ixd, staged.journal})
            try {
                fs.remove(p);
            } catch (...) {
            }
        throw;
    }

    // The table now lives in the new files.
    storage->close();
    storage.reset();
    blobs.reset();
    m_secondary.clear();
    isOpen = false;
    // The paths are worked out anew because the old and new families may differ in their members.
    // A file found under another letter case is used as it is spelled on disk; one not found keeps
    // its derived name.
    FamilyPaths fresh = FamilyPaths::of(paths.db);
    for (QString *p : {&fresh.mb, &fresh.ixd}) {
        const QString found = vfs::findNoCase(fs, *p);
        if (!found.isEmpty())
            *p = found;
    }
    paths = fresh;
    load();
    ++version;
}

} // namespace px
