#pragma once
// The secondary indexes of an open table: the persistent ones (their definitions in NAME.IXD)
// first, then those that live only in this opening. An index is built from the records when
// first used and from then on follows every change of the table.

#include "platform/paradox/SecondaryIndex.h"
#include "platform/paradox/TableDef.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>
#include <vector>

namespace px {

class TableImpl;

class SecondaryIndexes {
public:
    explicit SecondaryIndexes(TableImpl &table);
    SecondaryIndexes(const SecondaryIndexes &) = delete;
    SecondaryIndexes &operator=(const SecondaryIndexes &) = delete;

    // The persistent indexes of a table just loaded (none built yet), in place of any before.
    void load(const std::vector<IndexDef> &defs);
    // Every index gone (the table closed).
    void clear();
    // The entries of every index dropped, to be built again on first use (the rows were read
    // anew).
    void clearEntries();

    std::vector<IndexDef> defs() const;
    SecondaryIndex *find(const QString &name);
    // The index with its entries, built from the records when not yet.
    SecondaryIndex &built(SecondaryIndex &index);
    // persistent: written into NAME.IXD (W12), else kept by this opening only.
    void add(const IndexDef &def, bool persistent);
    // Raises NoSuchIndex when there is no index of that name.
    void remove(const QString &name);

    // Raises KeyViol when another record (primary sort key other than `exceptPrimary`) has the
    // key of `record` in a unique index.
    void checkUnique(const QByteArray &record, const QByteArray &exceptPrimary);
    // Whether any index is unique (checkUnique has anything to check).
    bool anyUnique() const;
    // A record stored or removed: the built indexes follow.
    void insert(const char *record);
    void erase(const char *record);

private:
    void writeDefs(const std::vector<IndexDef> &defs);

    TableImpl &m_t;
    std::vector<std::unique_ptr<SecondaryIndex>> m_indexes; // persistent first, then runtime
};

} // namespace px
