#pragma once
// TIdList: the list of 32-bit record IDs that every ID query fills. Sorted from creation
// (ascending signed order, found by binary search); Duplicates decides what adding an ID that
// is present does.

#include "platform/core/Exceptions.h"

#include <QtCore/QtGlobal>

#include <vector>

// A list operation that the list's policy forbids.
class EListError : public Exception {
public:
    using Exception::Exception;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TIdList {
public:
    TDuplicates Duplicates = dupIgnore;

    int Count() const { return int(m_ids.size()); }
    qint32 GetId(int index) const { return m_ids.at(std::size_t(index)); }
    bool Sorted() const { return m_sorted; }
    // Sorting an unsorted list sorts its IDs first; setting the present state does nothing.
    void SetSorted(bool sorted);

    // Sorted: the ID's place (an ignored duplicate: the present one's place; EListError
    // "Duplicitní ID v seznamu není povoleno" under dupError). Unsorted: appended.
    int Add(qint32 id);
    // Binary search of a sorted list: whether the ID is present and its place (the first of
    // equal IDs unless duplicates are accepted), or where it belongs.
    bool Find(qint32 id, int &index) const;
    // Position of the ID, -1 when absent.
    int IndexOf(qint32 id) const;
    void Delete(int index);
    void Clear() { m_ids.clear(); }

private:
    std::vector<qint32> m_ids;
    bool m_sorted = true;
};
