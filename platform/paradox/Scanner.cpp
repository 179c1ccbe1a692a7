/*
 * Walks the block chain link by link and, inside a block, moves a plain pointer by one record
 * size. m_block holds the bytes m_record points into, so a view is built only once per block. The
 * table's version is fixed at construction and compared on each next(), because a change could
 * make the link and slot numbers point elsewhere.
 */
#include "platform/paradox/Scanner.h"

#include "platform/paradox/Errors.h"
#include "platform/paradox/TableImpl.h"

namespace px {

Scanner::Scanner(const Table &table) : m_t(table.impl()) {
    m_t->checkOpen();
    if (m_t->stale) // an earlier reading found the files changed: the walk starts on their new state
        guardIo(err::ReadFailure, [&] { m_t->refreshView(); });
    // Taken after the refresh: if that moved the version, an earlier copy would make the first
    // next() raise.
    m_version = m_t->version;
    m_recordSize = m_t->header.recordSize;
}

Scanner::~Scanner() = default;
Scanner::Scanner(Scanner &&) noexcept = default;
Scanner &Scanner::operator=(Scanner &&) noexcept = default;

bool Scanner::next() {
    return guardIo(err::ReadFailure, [&] {
        m_t->checkOpen();
        if (m_t->version != m_version)
            raise(dbierr::RecNotFound,
                  QStringLiteral("Tabulka %1 se během čtení změnila.").arg(shownName(m_t->paths.db)));
        if (m_link >= 0 && m_slot + 1 < m_count) {
            ++m_slot;
            m_record += m_recordSize;
            return true;
        }
        for (;;) {
            ++m_link;
            if (m_link >= int(m_t->chain.size())) {
                m_record = nullptr;
                // Parks the walk at the end, so further calls return false again.
                m_link = int(m_t->chain.size());
                return false;
            }
            m_count = m_t->chain[std::size_t(m_link)].count;
            // Blocks without records are passed over, as slot 0 would not exist there.
            if (m_count <= 0)
                continue;
            m_block = m_t->viewAt({m_link, 0});
            m_slot = 0;
            m_record = m_block.data();
            return true;
        }
    });
}

RecordView Scanner::view() const {
    if (!m_record)
        raise(dbierr::RecNotFound,
              QStringLiteral("Čtení tabulky %1 nestojí na záznamu.").arg(shownName(m_t->paths.db)));
    return m_t->viewAt({m_link, m_slot});
}

Bookmark Scanner::bookmark() const {
    if (!m_record)
        return {};
    return m_t->bookmarkAt({m_link, m_slot});
}

} // namespace px
