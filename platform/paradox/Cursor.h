#pragma once
// A cursor walks one index of a table: the primary index, a secondary index, or the physical
// order of an unkeyed table. It stays valid across writes to the table (its own or another
// cursor's): after a change it finds its record again by key, or the next one when its record
// is gone.
//
// Positions: a cursor is on a record, before the first (bof) or after the last (eof). The
// numbering (recNo) counts from 1 within the current range.
//
// Keys for seek and ranges are the values of the index's leading fields, in index order; fewer
// values than index fields give a partial key. Alpha parts compare in Czech order (case-
// insensitively for a case-insensitive index); a descending index runs from the highest key.

#include "platform/paradox/Record.h"
#include "platform/paradox/TableDef.h"

#include <QtCore/QVariant>

#include <memory>
#include <vector>

namespace px {

class TableImpl;
class CursorState;

using KeyValues = std::vector<QVariant>;

enum class SeekMode {
    Exact,   // the first record whose leading fields equal the key; not found: position unchanged
    Nearest, // the first record whose key is not before the given key (eof when none)
    After,   // the first record whose key comes after the given key (eof when none)
};

class Cursor {
public:
    Cursor(std::shared_ptr<TableImpl> table, const QString &indexName);
    ~Cursor();
    Cursor(Cursor &&) noexcept;
    Cursor &operator=(Cursor &&) noexcept;

    const IndexDef &index() const;

    // Movement; each returns whether the cursor is now on a record.
    bool first();
    bool last();
    bool next();  // from the last record: eof
    bool prior(); // from the first record: bof
    bool bof() const;
    bool eof() const;
    bool hasRecord() const;

    // Positioning by key (see SeekMode). Returns whether the cursor is on a record that
    // matches (Exact) or on any record (Nearest, After).
    bool seek(const KeyValues &key, SeekMode mode = SeekMode::Exact);

    // Limits the cursor to the records between two (partial) keys, both inclusive unless said
    // otherwise; an empty key leaves that end open. The cursor goes to the first record.
    void setRange(const KeyValues &low, const KeyValues &high, bool lowExclusive = false,
                  bool highExclusive = false);
    void clearRange();
    bool hasRange() const;

    // Records in the range (the whole table without one).
    qint64 recordCount() const;
    // 1-based number of the current record in the range; 0 when not on a record.
    qint64 recNo() const;
    // Goes to the n-th record of the range (1-based); false (eof/bof) when out of range.
    bool moveTo(qint64 recNo);

    // The current record's bookmark; empty when not on a record.
    Bookmark bookmark() const;
    // Goes to the record of a bookmark; false (position unchanged) when there is none or it
    // lies outside the range.
    bool gotoBookmark(const Bookmark &bookmark);

    // The current record (the cursor must be on a record, else EDatabaseError).
    RecordView view() const;
    Record record() const;
    bool isNull(int field) const;
    QVariant value(int field) const;

private:
    std::unique_ptr<CursorState> d;
};

} // namespace px
