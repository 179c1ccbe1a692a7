#include "platform/paradox/Cursor.h"

#include "platform/paradox/Errors.h"
#include "platform/paradox/TableImpl.h"

#include <algorithm>

namespace px {

namespace {
// A reading operation of a cursor: a stale view of the table (another program committed)
// puts the cursor back where it was, refreshes the view and repeats the operation.
template <class F> auto reading(CursorState &d, F &&body) -> decltype(body()) {
    return guardIo(err::ReadFailure, [&] {
        return d.t->retrying([&] {
            const CursorState::Position p = d.position();
            try {
                return body();
            } catch (const EStaleView &) {
                d.restore(p);
                throw;
            }
        });
    });
}
} // namespace

// ----------------------------------------------------------------------------------------
// CursorState

CursorState::Position CursorState::position() const {
    return {at, pos, ghost, version, lo, hi};
}

void CursorState::restore(const Position &p) {
    at = p.at;
    pos = p.pos;
    ghost = p.ghost;
    version = p.version;
    lo = p.lo;
    hi = p.hi;
}

CursorState::CursorState(std::shared_ptr<TableImpl> table, const QString &name)
    : t(std::move(table)), indexName(name) {
    t->checkOpen();
    if (name.isEmpty()) {
        indexDef = t->primaryIndex;
        codec = t->keyed() ? &t->primary : nullptr;
    } else {
        SecondaryIndex *ix = t->secondary().find(name);
        if (!ix)
            raise(dbierr::NoSuchIndex,
                  QStringLiteral("Index %1 v tabulce %2 neexistuje.").arg(name, shownName(t->paths.db)));
        indexDef = ix->def();
        secondary = true;
        descending = indexDef.descending;
        codec = &ix->codec();
    }
    version = t->version - 1;
}

SecondaryIndex *CursorState::index() {
    if (!secondary)
        return nullptr;
    SecondaryIndex *ix = t->secondary().find(indexName);
    if (!ix)
        raise(dbierr::NoSuchIndex,
              QStringLiteral("Index %1 v tabulce %2 neexistuje.").arg(indexName, shownName(t->paths.db)));
    codec = &ix->codec();
    return &t->secondary().built(*ix);
}

qint64 CursorState::total() {
    if (SecondaryIndex *ix = index())
        return ix->size();
    return t->recordCount();
}

qint64 CursorState::ascBound(const QByteArray &prefix, bool upper) {
    if (SecondaryIndex *ix = index())
        return upper ? ix->upperBound(prefix) : ix->lowerBound(prefix);
    return t->primaryBoundOrdinal(prefix, upper);
}

QByteArray CursorState::keyAt(qint64 p) {
    const qint64 asc = toIndexOrder(p);
    if (SecondaryIndex *ix = index())
        return ix->sortKey(asc);
    if (!codec)
        return {};
    return t->keyAt(t->chain.slotOf(asc));
}

Slot CursorState::slotAt(qint64 p) {
    const qint64 asc = toIndexOrder(p);
    if (SecondaryIndex *ix = index()) {
        Slot s;
        if (!t->findPrimary(ix->primaryKey(asc), s))
            raiseCorrupt(err::FileCorrupt, t->paths.db,
                         QStringLiteral("index %1 neodpovídá datům.").arg(indexName));
        return s;
    }
    return t->chain.slotOf(asc);
}

void CursorState::computeRange() {
    const qint64 n = total();
    if (!ranged) {
        lo = 0;
        hi = n;
        return;
    }
    if (!descending) {
        lo = low.empty() ? 0 : ascBound(lowKey, lowExclusive);
        hi = high.empty() ? n : ascBound(highKey, !highExclusive);
    } else {
        // In a descending index the low end of the range comes first and holds the larger keys.
        const qint64 ascStart = high.empty() ? 0 : ascBound(highKey, highExclusive);
        const qint64 ascEnd = low.empty() ? n : ascBound(lowKey, !lowExclusive);
        lo = n - ascEnd;
        hi = n - ascStart;
    }
    hi = std::max(hi, lo);
}

void CursorState::setOn(qint64 p, const Slot *known) {
    // Everything is read first and assigned after, so that a read that finds the view stale
    // leaves the cursor as it was. The record's block is read with the move: a view of files
    // another program changed meanwhile is found (and the move repeated) now, not when the
    // record is read. For the primary index the record as read is also enough to find it again
    // after a change: its sort key costs a collation call per alpha field, so sync() makes it
    // only when needed.
    SecondaryIndex *ix = index();
    QByteArray newKey = ix ? keyAt(p) : QByteArray();
    QByteArray newPrimary = ix ? ix->primaryKey(toIndexOrder(p)) : primaryKey;
    const Slot s = known ? *known : slotAt(p);
    RecordView record = t->viewAt(s);
    slot = s;
    slotPos = p;
    at = At::On;
    ghost = false;
    pos = p;
    key = std::move(newKey);
    primaryKey = std::move(newPrimary);
    current = std::move(record);
}

bool CursorState::stepInBlock() {
    if (version != t->version || at != At::On || ghost || secondary || descending || slotPos != pos ||
        pos + 1 >= hi || !current.isValid() || t->stale || !t->isOpen || t->broken ||
        slot.slot + 1 >= t->chain[std::size_t(slot.link)].count)
        return false;
    ++pos;
    ++slot.slot;
    slotPos = pos;
    key.clear();
    current.moveBy(t->header.recordSize);
    return true;
}

void CursorState::sync() {
    quint64 seen = 0;
    if (syncRange(seen))
        reposition(seen);
}

bool CursorState::syncRange(quint64 &seen) {
    t->checkOpen();
    if (version == t->version)
        return false;
    seen = version;
    version = t->version;
    if (codec && key.isEmpty() && current.isValid())
        key = codec->fromRecord(current.data()); // the page a view holds never changes
    if (!codec && current.isValid())
        shown = current;
    current = RecordView();
    computeRange();
    return true;
}

void CursorState::reposition(quint64 seen) {
    if (at != At::On)
        return;
    if (!codec) {
        // Physical order: records after a deleted one move up by one.
        for (const auto &[when, ordinal] : t->deletions) {
            if (when <= seen)
                continue;
            if (ordinal < pos)
                --pos;
            else if (ordinal == pos)
                ghost = true;
        }
        if (!ghost && seen <= t->reloadedAt)
            followMovedRecord();
    } else {
        const qint64 n = total();
        const qint64 asc = ascBound(key, false);
        const bool found = asc < n && keyAt(descending ? n - 1 - asc : asc) == key;
        Slot moved;
        if (found) {
            pos = descending ? n - 1 - asc : asc;
            ghost = false;
        } else if (SecondaryIndex *ix = index(); ix && t->findPrimary(primaryKey, moved)) {
            // Its record is still there under another index key: the cursor goes with it.
            const qint64 where = ix->find(t->viewAt(moved).data());
            pos = toIndexOrder(where);
            key = ix->sortKey(where);
            ghost = pos < lo || pos >= hi;
        } else {
            pos = descending ? n - asc : asc; // the record that followed it
            ghost = true;
        }
    }
    if (pos < lo)
        pos = lo;
    if (pos >= hi)
        at = At::Eof;
}

void CursorState::followMovedRecord() {
    if (!shown.isValid())
        return;
    const QByteArray wanted = shown.rawRecord();
    for (qint64 p = std::min(pos, total() - 1); p >= 0; --p)
        if (t->viewAt(slotAt(p)).rawRecord() == wanted) {
            pos = p;
            return;
        }
    // Not found as it was read: rewritten in its place (by this program through another cursor,
    // or by another station), or gone with the next one in its place; the cursor stays.
}

RecordView CursorState::view() {
    sync();
    if (at != At::On || ghost)
        raise(dbierr::RecNotFound,
              QStringLiteral("Kurzor tabulky %1 nestojí na žádném záznamu.").arg(shownName(t->paths.db)));
    if (!current.isValid())
        current = t->viewAt(slotAt(pos));
    return current;
}

// ----------------------------------------------------------------------------------------
// Cursor

Cursor::Cursor(std::shared_ptr<TableImpl> table, const QString &indexName)
    : d(std::make_unique<CursorState>(std::move(table), indexName)) {}
Cursor::~Cursor() = default;
Cursor::Cursor(Cursor &&) noexcept = default;
Cursor &Cursor::operator=(Cursor &&) noexcept = default;

const IndexDef &Cursor::index() const {
    return d->indexDef;
}

bool Cursor::first() {
    return reading(*d, [&] {
        d->sync();
        if (d->lo < d->hi) {
            d->setOn(d->lo);
            return true;
        }
        d->at = CursorState::At::Eof;
        return false;
    });
}

bool Cursor::last() {
    return reading(*d, [&] {
        d->sync();
        if (d->lo < d->hi) {
            d->setOn(d->hi - 1);
            return true;
        }
        d->at = CursorState::At::Bof;
        return false;
    });
}

bool Cursor::next() {
    if (d->stepInBlock())
        return true;
    return reading(*d, [&] {
        d->sync();
        if (d->at == CursorState::At::Bof)
            return first();
        if (d->at == CursorState::At::Eof)
            return false;
        const qint64 p = d->ghost ? d->pos : d->pos + 1;
        if (p < d->hi) {
            d->setOn(p);
            return true;
        }
        d->at = CursorState::At::Eof;
        return false;
    });
}

bool Cursor::prior() {
    return reading(*d, [&] {
        d->sync();
        if (d->at == CursorState::At::Eof)
            return last();
        if (d->at == CursorState::At::Bof)
            return false;
        const qint64 p = d->pos - 1;
        if (p >= d->lo) {
            d->setOn(p);
            return true;
        }
        d->at = CursorState::At::Bof;
        return false;
    });
}

bool Cursor::bof() const {
    return reading(*d, [&] {
        d->sync();
        return d->at == CursorState::At::Bof || d->lo >= d->hi;
    });
}

bool Cursor::eof() const {
    return reading(*d, [&] {
        d->sync();
        return d->at == CursorState::At::Eof || d->lo >= d->hi;
    });
}

bool Cursor::hasRecord() const {
    return reading(*d, [&] {
        d->sync();
        return d->at == CursorState::At::On && !d->ghost;
    });
}

bool Cursor::seek(const KeyValues &key, SeekMode mode) {
    return reading(*d, [&] {
        d->sync();
        if (!d->codec)
            raise(err::NotIndexed, QStringLiteral("Tabulka %1 nemá primární klíč; hledat podle klíče nelze.")
                                       .arg(shownName(d->t->paths.db)));
        const QByteArray prefix = d->codec->fromValues(key);
        if (mode == SeekMode::Exact && !d->secondary) {
            // The primary index's search gives the record's place and whether it matches: the
            // record is neither searched for again nor its key looked up once more.
            bool matches = false;
            const Slot s = d->t->primaryBound(prefix, false, &matches);
            const qint64 at = d->t->chain.ordinalOf(s);
            if (at >= d->lo) {
                if (!matches || at >= d->hi)
                    return false;
                d->setOn(at, &s);
                return true;
            }
        }
        const qint64 n = d->total();
        const qint64 lower = d->ascBound(prefix, false);
        if (mode == SeekMode::Exact && !d->descending) {
            // Keys ascend from the lower bound: the record there (or at the range's start) matches
            // or none does, so the end of the matches is not searched.
            const qint64 target = std::max(lower, d->lo);
            if (target >= d->hi || KeyCodec::comparePrefix(d->keyAt(target), prefix) != 0)
                return false;
            d->setOn(target);
            return true;
        }
        const qint64 upper = d->ascBound(prefix, true);
        // Matching records in index order: [matchLo, matchHi).
        const qint64 matchLo = d->descending ? n - upper : lower;
        const qint64 matchHi = d->descending ? n - lower : upper;
        qint64 target = mode == SeekMode::After ? matchHi : matchLo;
        target = std::max(target, d->lo);
        if (mode == SeekMode::Exact) {
            if (target >= std::min(matchHi, d->hi))
                return false;
            d->setOn(target);
            return true;
        }
        if (target >= d->hi) {
            d->at = CursorState::At::Eof;
            return false;
        }
        d->setOn(target);
        return true;
    });
}

void Cursor::setRange(const KeyValues &low, const KeyValues &high, bool lowExclusive, bool highExclusive) {
    reading(*d, [&] {
        d->sync();
        if (!d->codec)
            raise(err::NotIndexed, QStringLiteral("Tabulka %1 nemá primární klíč; rozsah nelze nastavit.")
                                       .arg(shownName(d->t->paths.db)));
        d->lowKey = d->codec->fromValues(low);
        d->highKey = d->codec->fromValues(high);
        d->low = low;
        d->high = high;
        d->lowExclusive = lowExclusive;
        d->highExclusive = highExclusive;
        d->ranged = true;
        d->computeRange();
        first();
    });
}

void Cursor::clearRange() {
    reading(*d, [&] {
        d->sync();
        d->ranged = false;
        d->computeRange();
    });
}

bool Cursor::hasRange() const {
    return d->ranged;
}

qint64 Cursor::recordCount() const {
    return reading(*d, [&] {
        d->sync();
        return d->hi - d->lo;
    });
}

qint64 Cursor::recNo() const {
    return reading(*d, [&] {
        d->sync();
        return d->at == CursorState::At::On && !d->ghost ? d->pos - d->lo + 1 : 0;
    });
}

bool Cursor::moveTo(qint64 recNo) {
    return reading(*d, [&] {
        d->sync();
        if (recNo < 1) {
            d->at = CursorState::At::Bof;
            return false;
        }
        const qint64 p = d->lo + recNo - 1;
        if (p >= d->hi) {
            d->at = CursorState::At::Eof;
            return false;
        }
        d->setOn(p);
        return true;
    });
}

Bookmark Cursor::bookmark() const {
    return reading(*d, [&] {
        if (!hasRecord())
            return Bookmark();
        return d->t->bookmarkAt(d->slotAt(d->pos));
    });
}

bool Cursor::gotoBookmark(const Bookmark &bookmark) {
    return reading(*d, [&] {
        // The record found, its place replaces the cursor's: the old position is looked up
        // again after a change of the table (a search by key) only when the cursor stays on it,
        // which spares that search on every move to a record just written.
        quint64 seen = 0;
        const bool changed = d->syncRange(seen);
        const auto stay = [&] {
            if (changed)
                d->reposition(seen);
            return false;
        };
        Slot s;
        if (!d->t->locate(bookmark, s))
            return stay();
        qint64 asc = d->t->chain.ordinalOf(s);
        if (SecondaryIndex *ix = d->index()) {
            asc = ix->find(d->t->viewAt(s).data());
            if (asc < 0)
                return stay();
        }
        const qint64 p = d->toIndexOrder(asc);
        if (p < d->lo || p >= d->hi)
            return stay();
        d->setOn(p, &s);
        return true;
    });
}

RecordView Cursor::view() const {
    return reading(*d, [&] { return d->view(); });
}

Record Cursor::record() const {
    return Record(view());
}

bool Cursor::isNull(int field) const {
    return view().isNull(field);
}

QVariant Cursor::value(int field) const {
    return view().value(field);
}

} // namespace px
