#include "platform/paradox/TableSalvage.h"

#include "platform/paradox/BlockChain.h"
#include "platform/paradox/DbHeader.h"
#include "platform/paradox/Errors.h"
#include "platform/paradox/FieldCodec.h"
#include "platform/paradox/IndexDefFile.h"
#include "platform/paradox/Logging.h"
#include "platform/paradox/Scanner.h"
#include "platform/paradox/Table.h"
#include "platform/paradox/TableImpl.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <set>

namespace px {
namespace {

using codec::le16;
using codec::le32;
using codec::putLe16;

// Header offsets the salvage rewrites (the rest of the header is kept byte for byte).
constexpr int salvageBlockSizeKB = 0x05;
constexpr int salvageNumRecords = 0x06;
constexpr int salvageBlocksInUse = 0x0A;
constexpr int salvageFileBlocks = 0x0C;
constexpr int salvageFirstBlock = 0x0E;
constexpr int salvageLastBlock = 0x10;
constexpr int salvageFirstFree = 0x4D;

// The verification code of an engine error while reading.
int codeOf(const EDBEngineError &e) {
    switch (e.ErrorCode()) {
    case err::BlobCorrupt:
    case err::BlobFileMissing:
        return verifycode::Blob;
    case err::FileCorrupt:
        return verifycode::Value;
    default:
        return verifycode::Chain;
    }
}

QString extensionOf(int code) {
    return code == verifycode::Blob ? QStringLiteral(".MB") : QStringLiteral(".DB");
}

QByteArray readAt(QFile &file, qint64 at, qint64 length) {
    if (!file.seek(at))
        return {};
    return file.read(length);
}

// The blocks of the damaged file that still hold records, in chain order as far as the chain
// holds: forward from the first block, then what is reachable backward from the last one.
struct RawBlocks {
    std::vector<int> blocks;
    std::vector<QByteArray> pages;
    qint64 records = 0;
};

RawBlocks collectBlocks(QFile &file, const QByteArray &rawHeader, int headerSize, int blockSize,
                        int recordSize, int fileBlocks, qint64 &lostRecords) {
    const char *h = rawHeader.constData();
    const int capacity = (blockSize - kBlockHeader) / recordSize;
    std::set<int> taken;
    std::set<int> freeBlocks;
    const auto page = [&](int block) {
        return readAt(file, headerSize + qint64(block - 1) * blockSize, blockSize);
    };
    const auto countOf = [&](const QByteArray &p) {
        if (p.size() < blockSize)
            return -1;
        const int addData = qint16(le16(p.constData() + 4));
        if (addData % recordSize != 0 || addData < -recordSize || addData > (capacity - 1) * recordSize)
            return -1;
        return addData / recordSize + 1;
    };
    // The free list, so that a block given back is not taken for one in use.
    for (int b = le16(h + salvageFirstFree); b > 0 && b <= fileBlocks && !freeBlocks.count(b);) {
        freeBlocks.insert(b);
        const QByteArray p = page(b);
        b = p.size() >= 2 ? le16(p.constData()) : 0;
    }
    RawBlocks out;
    const auto walk = [&](int start, int linkOffset, std::vector<int> &found,
                          std::vector<QByteArray> &pages) {
        for (int b = start; b > 0 && b <= fileBlocks && !taken.count(b) && !freeBlocks.count(b);) {
            const QByteArray p = page(b);
            const int count = countOf(p);
            if (count < 0) {
                qCWarning(lcParadox).noquote()
                    << "salvage: block" << b << "of" << file.fileName() << "is unreadable";
                break;
            }
            taken.insert(b);
            found.push_back(b);
            pages.push_back(p);
            b = le16(p.constData() + linkOffset);
        }
    };
    walk(le16(h + salvageFirstBlock), 0, out.blocks, out.pages);
    std::vector<int> back;
    std::vector<QByteArray> backPages;
    walk(le16(h + salvageLastBlock), 2, back, backPages);
    out.blocks.insert(out.blocks.end(), back.rbegin(), back.rend());
    out.pages.insert(out.pages.end(), backPages.rbegin(), backPages.rend());
    // Blocks neither in the chain nor free: when no chain is left at all (a header put in from
    // another copy of the table), they are the table, in file order; else they held records the
    // chain lost. A block given back holds no records, so none comes back from the dead.
    const bool noChain = out.blocks.empty();
    for (int b = 1; b <= fileBlocks; ++b) {
        if (taken.count(b) || freeBlocks.count(b))
            continue;
        const QByteArray p = page(b);
        const int count = countOf(p);
        if (count <= 0)
            continue;
        if (noChain) {
            out.blocks.push_back(b);
            out.pages.push_back(p);
        } else
            lostRecords += count;
    }
    for (const QByteArray &p : out.pages)
        out.records += countOf(p);
    return out;
}

const QString kRebuildPrefix = QStringLiteral("_RB_");

// Tells the progress every so many records; EAbort when it asks to stop.
constexpr qint64 kProgressEvery = 1000;
void tell(SalvageProgress *progress, qint64 done, qint64 total) {
    if (progress && done % kProgressEvery == 0 &&
        progress->step(total > 0 ? int(std::min<qint64>(100, done * 100 / total)) : 0))
        throw EAbort();
}

// Copies `from` over `to`; false when it cannot.
bool copyFile(const QString &from, const QString &to) {
    QFile::remove(to);
    return QFile::copy(from, to);
}

} // namespace

std::vector<VerifyProblem> verifyTable(const QString &path, SalvageProgress *progress) {
    std::vector<VerifyProblem> problems;
    std::unique_ptr<Table> table;
    try {
        table = Table::open(path, {AccessMode::ReadOnly, nullptr});
    } catch (const EDBEngineError &e) {
        if (e.ErrorCode() == err::PasswordRequired || e.ErrorCode() == err::OlderVersion ||
            e.ErrorCode() == err::ReadFailure || e.ErrorCode() == err::NoSuchTable ||
            e.ErrorCode() == err::LockFileError)
            throw;
        const int code = e.ErrorCode() == err::BlobCorrupt ? verifycode::Blob : verifycode::Header;
        problems.push_back({extensionOf(code), code, e.Message()});
        return problems;
    }
    std::set<int> reported;
    const auto add = [&](const EDBEngineError &e) {
        const int code = codeOf(e);
        // One line per kind of problem: a damaged .MB would otherwise give one per record.
        if (reported.insert(code).second)
            problems.push_back({extensionOf(code), code, e.Message()});
    };
    try {
        Scanner scan(*table);
        const qint64 total = table->recordCount();
        qint64 done = 0;
        while (scan.next()) {
            tell(progress, ++done, total);
            const RecordView view = scan.view();
            for (int f = 0; f < table->fieldCount(); ++f) {
                try {
                    view.value(f);
                } catch (const EDBEngineError &e) {
                    add(e);
                }
            }
        }
    } catch (const EDBEngineError &e) {
        add(e); // the walk itself broke off
    }
    return problems;
}

SalvageResult salvageTable(const QString &path, const QString &workFolder, SalvageProgress *progress) {
    SalvageResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        raise(err::ReadFailure,
              QStringLiteral("Tabulku %1 nelze číst: %2").arg(shownName(path), file.errorString()));
    const qint64 fileSize = file.size();
    QByteArray first = file.read(4);
    const int headerSize = DbHeader::declaredHeaderSize(first);
    if (headerSize < DbHeader::FixedSize || headerSize > fileSize)
        raiseCorrupt(dbierr::HeaderCorrupt, path, QStringLiteral("hlavička tabulky je nečitelná."));
    QByteArray raw = readAt(file, 0, headerSize);
    const int blockSizeKB = quint8(raw[salvageBlockSizeKB]);
    if (blockSizeKB < 1 || blockSizeKB > 32)
        raiseCorrupt(dbierr::HeaderCorrupt, path,
                     QStringLiteral("neplatná velikost bloku (%1 kB).").arg(blockSizeKB));
    const int blockSize = blockSizeKB * 1024;
    const int fileBlocks = int(std::min<qint64>((fileSize - headerSize) / blockSize, 0xFFFF));

    // The header with its counts set aside says what a record is; the counts come from the
    // blocks. A header that cannot even say that raises HeaderCorrupt here.
    QByteArray described = raw;
    char *d = described.data();
    codec::putLe32(d + salvageNumRecords, 0);
    for (int offset : {salvageBlocksInUse, salvageFirstBlock, salvageLastBlock, salvageFirstFree})
        putLe16(d + offset, 0);
    putLe16(d + salvageFileBlocks, quint16(fileBlocks));
    DbHeader header = DbHeader::parse(described, fileSize, path);

    RawBlocks blocks =
        collectBlocks(file, raw, headerSize, blockSize, header.recordSize, fileBlocks, result.lostRecords);
    file.close();

    // An intermediate table of the readable blocks, chained anew, with a copy of the .MB.
    QDir().mkpath(workFolder);
    const QString base = QFileInfo(path).completeBaseName();
    const QString copyPath = QDir(workFolder).filePath(QStringLiteral("REBUILD.DB"));
    if (Table::exists(copyPath))
        Table::deleteTable(copyPath);
    header.numRecords = quint32(blocks.records);
    header.blocksInUse = quint16(blocks.blocks.size());
    header.fileBlocks = header.blocksInUse;
    header.firstBlock = blocks.blocks.empty() ? 0 : 1;
    header.lastBlock = header.blocksInUse;
    header.firstFree = 0;
    header.storeCounts();
    {
        QFile copy(copyPath);
        if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
            raise(
                err::WriteFailure,
                QStringLiteral("Soubor %1 nelze vytvořit: %2").arg(shownName(copyPath), copy.errorString()));
        copy.write(header.raw);
        for (std::size_t i = 0; i < blocks.pages.size(); ++i) {
            QByteArray p = blocks.pages[i];
            const int n = int(i) + 1;
            putLe16(p.data(), quint16(i + 1 < blocks.pages.size() ? n + 1 : 0));
            putLe16(p.data() + 2, quint16(n - 1));
            copy.write(p);
        }
        if (!copy.flush())
            raise(err::WriteFailure,
                  QStringLiteral("Soubor %1 nelze zapsat: %2").arg(shownName(copyPath), copy.errorString()));
    }
    const FamilyPaths live = FamilyPaths::of(path);
    const QString liveMb = vfs::findNoCase(vfs::defaultFileSystem(), live.mb);
    const FamilyPaths copied = FamilyPaths::of(copyPath);
    if (!liveMb.isEmpty() && !copyFile(liveMb, copied.mb))
        raise(err::WriteFailure, QStringLiteral("Soubor %1 nelze zkopírovat.").arg(shownName(liveMb)));

    // The new table beside the old one, with the old one's definitions.
    TableDef def;
    def.fields = header.fields;
    def.keyFieldCount = header.keyFields;
    def.blockSizeKB = header.blockSizeKB;
    def.codePage = header.codePage;
    def.sortOrder = header.sortOrderName.isEmpty() ? def.sortOrder : header.sortOrderName;
    const QString liveIxd = vfs::findNoCase(vfs::defaultFileSystem(), live.ixd);
    if (!liveIxd.isEmpty())
        def.secondary = indexfile::read(vfs::defaultFileSystem(), liveIxd, def.fields, def.keyFieldCount > 0);
    const QString newPath = QFileInfo(path).dir().filePath(kRebuildPrefix + base + QStringLiteral(".DB"));
    try {
        {
            auto source = Table::open(copyPath, {AccessMode::ReadOnly, nullptr});
            auto target = Table::create(newPath, def, CreateMode::Replace);
            target->setSynchronous(false);
            target->beginTransaction();
            try {
                Scanner scan(*source);
                qint64 done = 0;
                while (scan.next()) {
                    tell(progress, ++done, blocks.records);
                    const RecordView view = scan.view();
                    Record record = target->newRecord();
                    for (int f = 0; f < source->fieldCount(); ++f) {
                        try {
                            record.setValue(f, view.value(f));
                        } catch (const std::exception &) {
                            ++result.lostValues; // the value stays blank
                        }
                    }
                    try {
                        target->insert(record);
                        ++result.kept;
                    } catch (const EDBEngineError &e) {
                        if (e.ErrorCode() != dbierr::KeyViol)
                            throw;
                        ++result.duplicates;
                    }
                }
            } catch (const EDBEngineError &e) {
                if (e.ErrorCode() == dbierr::KeyViol)
                    throw;
                // A block the engine refuses ends the copy; the records read so far stay.
                qCWarning(lcParadox).noquote() << "salvage of" << path << "stopped:" << e.Message();
                result.lostRecords += blocks.records - result.kept - result.duplicates;
            }
            target->commit();
            target->flush();
        }
        Table::deleteTable(copyPath);
        // The validity checks of other programs are no derived data: the new table keeps them.
        const QString val = vfs::findNoCase(vfs::defaultFileSystem(),
                                            QFileInfo(path).dir().filePath(base + QStringLiteral(".VAL")));
        QByteArray validity;
        if (!val.isEmpty()) {
            QFile file(val);
            if (!file.open(QIODevice::ReadOnly))
                raise(err::ReadFailure,
                      QStringLiteral("Soubor %1 nelze číst: %2").arg(shownName(val), file.errorString()));
            validity = file.readAll();
        }
        Table::moveTable(newPath, path);
        if (!val.isEmpty()) {
            QFile file(val);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                file.write(validity) != validity.size())
                qCWarning(lcParadox).noquote() << "salvage: the validity file" << val << "was not put back";
        }
    } catch (...) {
        try {
            for (const QString &leftover : {newPath, copyPath})
                if (Table::exists(leftover))
                    Table::deleteTable(leftover);
        } catch (const std::exception &e) {
            qCWarning(lcParadox).noquote() << "salvage: leftovers of" << path << "stay:" << e.what();
        }
        throw;
    }
    return result;
}

bool isRebuildLeftover(const QString &fileName) {
    return fileName.startsWith(kRebuildPrefix, Qt::CaseInsensitive);
}

} // namespace px
