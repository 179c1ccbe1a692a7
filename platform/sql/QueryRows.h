#pragma once
// The rows of an open query, held so that memory does not grow with them.
//
//   SpooledRows  every row of a result, read once at open: the rows go in blocks to a temporary
//                file of the process and come back from it when asked; at most MaxBlocks blocks
//                are held in memory. A result that fits into those blocks never touches a file.
//                Reading at open keeps the rows as they were then (writes to the tables
//                afterwards do not disturb them) and ends the statement at once.
//   LiveRows     the rows of a running statement, read as the reader moves forward; a move
//                back runs the statement again and steps to the row. The row count is found by
//                one more run that only counts. For readers that go through once (reports).
//
// A reader keeps the block of the row it reads (RowRef), so a row stays valid while later
// reads evict its block from the window.

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>
#include <vector>

class QTemporaryFile;

namespace sql {

class SqlEngine;
class SqlStatement;
class SqlCursor;

using ResultRow = std::vector<QVariant>;

struct RowBlock {
    std::vector<ResultRow> rows;
};

// One row of a block; empty (no block) beyond the rows.
struct RowRef {
    std::shared_ptr<const RowBlock> block;
    int index = -1;
    explicit operator bool() const { return block != nullptr; }
    const ResultRow &row() const { return block->rows[std::size_t(index)]; }
};

class QueryRows {
public:
    virtual ~QueryRows() = default;
    // The row at a 0-based position; empty beyond the last.
    virtual RowRef at(qint64 pos) = 0;
    virtual qint64 count() = 0;
    // Rows held in memory now (by the rows themselves; readers may keep one block more each).
    virtual int heldRows() const = 0;
    // A reader of the same rows that does not disturb this one's reading; nullptr when this
    // object can serve several readers itself.
    virtual std::unique_ptr<QueryRows> independent() { return nullptr; }
};

class SpooledRows : public QueryRows {
public:
    static constexpr int BlockRows = 256;
    static constexpr int MaxBlocks = 4;

    // Rows of `columns` values each. The file is made in `folder` (the run's private folder,
    // which the start-up clears of dead runs, so that a named file a killed run leaves there
    // does not stay for good); the system's temporary folder when it is empty.
    explicit SpooledRows(int columns, QString folder = QString());
    ~SpooledRows() override;

    // Filling, once, in order, before any reading; EDatabaseError when the temporary file cannot be written.
    void append(ResultRow row);
    void finish();

    RowRef at(qint64 pos) override;
    qint64 count() override { return m_count; }
    int heldRows() const override;
    // Whether the rows went to a file (more than fit into the window).
    bool spooled() const { return m_file != nullptr; }

private:
    void storeBlock(std::shared_ptr<RowBlock> block);
    void writeBlock(const RowBlock &block);
    std::shared_ptr<const RowBlock> readBlock(qint64 index);
    [[noreturn]] void fileError() const;

    int m_columns;
    QString m_folder;
    qint64 m_count = 0;
    std::shared_ptr<RowBlock> m_filling;
    std::vector<std::shared_ptr<const RowBlock>> m_memory; // every block while there is no file
    std::unique_ptr<QTemporaryFile> m_file;
    std::vector<qint64> m_offsets; // of each block in the file, and the end of the last
    struct Cached {
        qint64 index;
        std::shared_ptr<const RowBlock> block;
    };
    std::vector<Cached> m_cache; // blocks read back, the latest used first
};

class LiveRows : public QueryRows {
public:
    // Runs `text` with `params` on `engine` (EDatabaseError as SqlStatement does).
    LiveRows(SqlEngine &engine, const QString &text, const QString &databaseName,
             std::vector<QVariant> params);
    ~LiveRows() override;

    RowRef at(qint64 pos) override;
    qint64 count() override;
    int heldRows() const override { return m_row ? 1 : 0; }
    std::unique_ptr<QueryRows> independent() override;

private:
    void restart();

    SqlEngine &m_engine;
    QString m_text;
    QString m_databaseName;
    std::vector<QVariant> m_params;
    std::unique_ptr<SqlStatement> m_statement;
    std::unique_ptr<SqlCursor> m_cursor;
    qint64 m_stepped = 0; // rows the cursor went through; it stands on row m_stepped - 1
    std::shared_ptr<RowBlock> m_row;
    qint64 m_count = -1;
};

} // namespace sql
