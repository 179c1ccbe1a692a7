/*
 * Keeps the IDs in one vector: while the sorted flag is set, Add and IndexOf rely on the binary
 * search of Find; otherwise Add appends and IndexOf scans from the start.
 */
#include "system/IdList.h"

#include <algorithm>

void TIdList::SetSorted(bool sorted) {
    if (sorted == m_sorted)
        return;
    // Equal IDs appended while unsorted survive the sort, whatever Duplicates says.
    if (sorted)
        std::sort(m_ids.begin(), m_ids.end());
    m_sorted = sorted;
}

bool TIdList::Find(qint32 id, int &index) const {
    int lo = 0;
    int hi = Count() - 1;
    bool found = false;
    while (hi >= lo) {
        const int mid = (lo + hi) / 2;
        const qint32 at = m_ids[std::size_t(mid)];
        if (at < id) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (at == id) {
                found = true;
                // Ends the loop at the hit, as hi is already below lo. Under dupAccept the search
                // goes on to the first equal ID: in {5, 7, 7, 7, 9} the ID 7 gives 1, otherwise 2.
                if (Duplicates != dupAccept)
                    lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

int TIdList::Add(qint32 id) {
    if (!m_sorted) {
        m_ids.push_back(id);
        return Count() - 1;
    }
    int index = 0;
    if (Find(id, index)) {
        if (Duplicates == dupIgnore)
            return index;
        if (Duplicates == dupError)
            throw EListError(QStringLiteral("Duplicitní ID v seznamu není povoleno"));
    }
    m_ids.insert(m_ids.begin() + index, id);
    return index;
}

int TIdList::IndexOf(qint32 id) const {
    if (m_sorted) {
        int index = 0;
        return Find(id, index) ? index : -1;
    }
    const auto it = std::find(m_ids.begin(), m_ids.end(), id);
    return it == m_ids.end() ? -1 : int(it - m_ids.begin());
}

void TIdList::Delete(int index) {
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("Index seznamu je mimo rozsah (%1)").arg(index));
    m_ids.erase(m_ids.begin() + index);
}
