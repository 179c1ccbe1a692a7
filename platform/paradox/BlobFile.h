#pragma once
// The .MB file of a table: reading blobs with every check a damaged file needs, writing new
// ones (small blobs share sub-allocated 4 KB blocks, large ones get whole blocks), freeing
// them, and reusing freed slots and blocks. All changes go through the table's Storage, so
// they are journaled with the .DB changes of the same transaction.

#include "platform/paradox/Storage.h"
#include "platform/paradox/TableDef.h"

#include <QtCore/QByteArray>

#include <bitset>
#include <map>
#include <set>
#include <vector>

namespace px {

// The 10 bytes after a blob field's leader.
struct BlobRef {
    quint32 pointer = 0; // block offset | slot (0xFF: whole block); 0: the blob lies in the leader
    quint32 length = 0;  // 0: Null
    quint16 mod = 0;

    static BlobRef parse(const char *field, int leader);
    void store(char *field, int leader) const;
    bool inMbFile() const { return pointer != 0 && length != 0; }
};

class BlobFile {
public:
    static constexpr int BlockSize = 4096;
    static constexpr quint32 SmallLimit = 2048; // larger blobs get whole blocks

    BlobFile(Storage &storage, QString path);

    // The header block of a new .MB.
    static QByteArray freshHeader();
    // Checks the header block of an existing .MB (raises BlobCorrupt).
    static void checkHeader(const QByteArray &header, qint64 fileSize, const QString &path);

    // The stored bytes of a blob field (leader + descriptor at `field`).
    QByteArray read(const char *field, int leader);
    // Stores `stored` (length > leader) in the file; returns its descriptor.
    BlobRef write(const QByteArray &stored);
    // Frees a blob written earlier. A descriptor that does not match the file is left alone.
    void release(const BlobRef &ref);
    // Learns the free blocks and the free space of every small-blob block (once; the table
    // does it when it opens for writing, a write does it after reset()). From then on a write
    // finds room without walking the file, so it costs the same at any size of the file.
    void scan();
    // Forgets what was learnt about free space (after a rollback or another program's change).
    void reset();

private:
    struct SubBlock {
        std::bitset<256> used; // chunk numbers 21..255 hold data
        int freeSlots = 0;
        int room = 0; // longest run of free chunks; 0 when no slot is free
    };
    void setRoom(quint32 block, SubBlock &sub);
    quint32 blockWithRoom(int chunks) const;
    quint16 nextMod();
    quint32 allocate(quint32 blocks);
    void addFree(quint32 start, quint32 blocks);
    void markFree(quint32 start, quint32 blocks);
    [[noreturn]] void corrupt(quint32 block, const QString &detail) const;

    Storage &m_storage;
    QString m_path;
    bool m_scanned = false;
    std::map<quint32, quint32> m_free; // first block -> blocks
    std::map<quint32, SubBlock> m_subs;
    // Small-blob blocks by their room: m_byRoom[r] holds the blocks whose longest free run is r
    // chunks (r > 0), so the block for a new blob is found in a bounded number of steps.
    std::vector<std::set<quint32>> m_byRoom;
};

} // namespace px
