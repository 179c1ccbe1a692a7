/*
 * Manages an open table's secondary indexes and fills each from the table's blocks when it is
 * first needed. Changes of definitions go through add and remove, which write the persistent ones
 * to disk before updating the lists in memory and then raise the table's version. Changes of
 * records go through checkUnique, then insert or erase, which touch built indexes only; an unbuilt
 * one reads the current rows later. All of it works on the state of the TableImpl it refers to.
 */
#include "platform/paradox/SecondaryIndexes.h"

#include "platform/paradox/DbHeader.h"
#include "platform/paradox/Errors.h"
#include "platform/paradox/IndexDefFile.h"
#include "platform/paradox/TableImpl.h"

#include <algorithm>

namespace px {

SecondaryIndexes::SecondaryIndexes(TableImpl &table) : m_t(table) {}

// Runtime indexes go too, and the table's layout and primary codec must already be set, as each
// index is constructed from them.
void SecondaryIndexes::load(const std::vector<IndexDef> &defs) {
    m_indexes.clear();
    for (const IndexDef &ix : defs)
        m_indexes.push_back(std::make_unique<SecondaryIndex>(ix, true, m_t.layout, m_t.primary));
}

void SecondaryIndexes::clear() {
    m_indexes.clear();
}

void SecondaryIndexes::clearEntries() {
    for (auto &ix : m_indexes)
        ix->clear();
}

// Holds runtime definitions as well, unlike m_t.def.secondary, to which add and remove apply
// persistent ones only.
std::vector<IndexDef> SecondaryIndexes::defs() const {
    std::vector<IndexDef> out;
    for (const auto &ix : m_indexes)
        out.push_back(ix->def());
    return out;
}

// The index stays owned by this object; the pointer survives an add but not the index's removal, a
// load or a clear.
SecondaryIndex *SecondaryIndexes::find(const QString &name) {
    for (auto &ix : m_indexes)
        if (ix->def().name.compare(name, Qt::CaseInsensitive) == 0)
            return ix.get();
    return nullptr;
}

SecondaryIndex &SecondaryIndexes::built(SecondaryIndex &index) {
    if (index.built())
        return index;
    // Starts from nothing, so a build broken off by a failed block read leaves the index unbuilt
    // and the next use begins again.
    index.beginBuild();
    for (std::size_t l = 0; l < m_t.chain.size(); ++l) {
        const QByteArray page = m_t.blockBytes(int(l));
        // Records lie one after another from byte 6 of the block: with 40-byte records, the third
        // (i = 2) starts at 86.
        for (int i = 0; i < m_t.chain[l].count; ++i)
            index.addUnsorted(page.constData() + 6 + i * m_t.header.recordSize);
    }
    index.finishBuild();
    return index;
}

void SecondaryIndexes::add(const IndexDef &ixDef, bool persistent) {
    m_t.checkOpen();
    if (persistent) {
        m_t.checkWritable();
        // Before the rows are read for the index (writeDefs checks again).
        m_t.checkFilesAtPaths();
    }
    if (!m_t.keyed())
        raise(err::NotIndexed,
              QStringLiteral("Tabulka %1 nemá primární klíč; sekundární index k ní nelze přidat.")
                  .arg(shownName(m_t.paths.db)));
    // Names of both kinds are collected, so the new name is checked against runtime indexes too.
    QStringList used;
    for (const auto &ix : m_indexes)
        used << ix->def().name;
    validateIndex(ixDef, m_t.def.fields, used, m_t.paths.db);
    auto index = std::make_unique<SecondaryIndex>(ixDef, persistent, m_t.layout, m_t.primary);
    // Built while still outside the list: a failed read or a repeated unique key leaves the file
    // and the list as they were.
    built(*index);
    if (ixDef.unique && index->hasDuplicateKeys())
        raise(dbierr::KeyViol,
              QStringLiteral("Index %1 nelze vytvořit jako jedinečný: hodnoty v tabulce %2 se opakují.")
                  .arg(ixDef.name, shownName(m_t.paths.db)));
    if (persistent) {
        std::vector<IndexDef> defs = m_t.def.secondary;
        defs.push_back(ixDef);
        // Written before the definitions in memory change, so a failed write leaves them as
        // before.
        writeDefs(defs);
        m_t.def.secondary = std::move(defs);
        // The new index goes before the first runtime one, or at the end when there is none, which
        // keeps persistent indexes first.
        const auto firstRuntime = std::find_if(m_indexes.begin(), m_indexes.end(),
                                               [](const auto &ix) { return !ix->persistent(); });
        m_indexes.insert(firstRuntime, std::move(index));
    } else {
        m_indexes.push_back(std::move(index));
    }
    ++m_t.version;
}

void SecondaryIndexes::writeDefs(const std::vector<IndexDef> &defs) {
    // Written by path: refused, as a commit is, once the path names other files than the table's
    // (checked again under the lock, before the lock file there is even looked at).
    m_t.checkFilesAtPaths();
    // Under the write lock: an opening elsewhere clears a stray temporary file only then.
    const bool had = m_t.storage->active();
    // A transaction already running belongs to the caller and is left open; otherwise this call
    // begins its own and ends it on both paths, success and failure.
    if (!had)
        m_t.prepareWrite();
    try {
        m_t.checkFilesAtPaths();
        indexfile::write(m_t.fs, m_t.paths.ixd, m_t.def.fields, defs);
    } catch (...) {
        if (!had)
            m_t.endUnchanged();
        throw;
    }
    if (!had)
        m_t.endUnchanged();
}

void SecondaryIndexes::remove(const QString &name) {
    m_t.checkOpen();
    const auto it = std::find_if(m_indexes.begin(), m_indexes.end(), [&](const auto &ix) {
        return ix->def().name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (it == m_indexes.end())
        raise(dbierr::NoSuchIndex,
              QStringLiteral("Index %1 v tabulce %2 neexistuje.").arg(name, shownName(m_t.paths.db)));
    // A runtime index has nothing on disk, so it can go without the table being writable.
    if ((*it)->persistent()) {
        m_t.checkWritable();
        std::vector<IndexDef> defs;
        for (const IndexDef &d : m_t.def.secondary)
            if (d.name.compare(name, Qt::CaseInsensitive) != 0)
                defs.push_back(d);
        writeDefs(defs);
        m_t.def.secondary = std::move(defs);
    }
    m_indexes.erase(it);
    ++m_t.version;
}

bool SecondaryIndexes::anyUnique() const {
    // Looks at definitions only, so asking never causes a build.
    return std::any_of(m_indexes.cbegin(), m_indexes.cend(), [](const auto &ix) { return ix->def().unique; });
}

// Builds a unique index if necessary and raises at the first conflict. Run it before insert: the
// key it computes is then reused for the same record.
void SecondaryIndexes::checkUnique(const QByteArray &record, const QByteArray &exceptPrimary) {
    for (auto &ix : m_indexes) {
        if (!ix->def().unique)
            continue;
        if (built(*ix).conflicts(record.constData(), exceptPrimary))
            raise(dbierr::KeyViol,
                  QStringLiteral("Porušení klíče: hodnota indexu %1 se v tabulce %2 již vyskytuje.")
                      .arg(ix->def().name, shownName(m_t.paths.db)));
    }
}

// An index must not be built between storing the row and this call: it would read the record from
// the table and then get it a second time.
void SecondaryIndexes::insert(const char *record) {
    for (auto &ix : m_indexes)
        if (ix->built())
            ix->insert(record);
}

// Needs the record's bytes as they were indexed, since the entry is found by recomputing its key;
// with other bytes the old entry would silently stay.
void SecondaryIndexes::erase(const char *record) {
    for (auto &ix : m_indexes)
        if (ix->built())
            ix->erase(record);
}

} // namespace px
