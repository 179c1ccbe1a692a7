#include "TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace pxtest {

px::TableDef makeDef(std::initializer_list<F> fields, int keyFields, int blockSizeKB) {
    px::TableDef def;
    for (const F &f : fields)
        def.fields.push_back({QString::fromUtf8(f.name), f.type, f.size});
    def.keyFieldCount = keyFields;
    def.blockSizeKB = blockSizeKB;
    return def;
}

px::IndexDef makeIndex(const QString &name, std::vector<int> fields, bool unique, bool descending,
                       bool caseInsensitive) {
    px::IndexDef ix;
    ix.name = name;
    ix.fields = std::move(fields);
    ix.unique = unique;
    ix.descending = descending;
    ix.caseInsensitive = caseInsensitive;
    return ix;
}

QStringList dump(px::Table &table, const QString &index) {
    QStringList rows;
    px::Cursor c = table.cursor(index);
    for (bool ok = c.first(); ok; ok = c.next()) {
        QStringList cells;
        const px::RecordView v = c.view();
        for (int i = 0; i < v.fieldCount(); ++i) {
            const QVariant value = v.value(i);
            if (!value.isValid())
                cells << QStringLiteral("<null>");
            else if (value.typeId() == QMetaType::QByteArray)
                cells << QString::fromLatin1(value.toByteArray().toHex());
            else if (value.typeId() == QMetaType::QDateTime)
                cells << value.toDateTime().toString(Qt::ISODateWithMs);
            else
                cells << value.toString();
        }
        rows << cells.join(u'|');
    }
    return rows;
}

QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

namespace {

class FaultyFile : public vfs::File {
public:
    FaultyFile(FaultyFileSystem &fs, std::unique_ptr<vfs::File> inner)
        : m_fs(fs), m_inner(std::move(inner)) {}
    QString path() const override { return m_inner->path(); }
    qint64 size() override { return m_inner->size(); }
    qint64 readAt(qint64 offset, char *buffer, qint64 len) override {
        ++m_fs.readsOf[QFileInfo(path()).suffix().toUpper()];
        return m_inner->readAt(offset, buffer, len);
    }
    void writeAt(qint64 offset, const char *data, qint64 len) override {
        m_fs.record(QStringLiteral("write ") + path());
        m_fs.checkAlive(path());
        if (m_fs.failWrite != 0 && m_fs.writes + 1 == m_fs.failWrite) {
            m_inner->writeAt(offset, data, len / 2); // torn
            m_fs.hitWrite(path());
        }
        ++m_fs.writes;
        m_inner->writeAt(offset, data, len);
    }
    void truncate(qint64 size) override {
        m_fs.record(QStringLiteral("truncate %1 %2").arg(path()).arg(size));
        m_fs.checkAlive(path());
        if (m_fs.failWrite != 0 && m_fs.writes + 1 == m_fs.failWrite)
            m_fs.hitWrite(path());
        ++m_fs.writes;
        m_inner->truncate(size);
    }
    void sync() override {
        m_fs.record(QStringLiteral("sync ") + path());
        m_fs.checkAlive(path());
        if (m_fs.failSync != 0 && m_fs.syncs + 1 == m_fs.failSync)
            m_fs.hitSync(path());
        ++m_fs.syncs; // counted only: the test's "disk" is the page cache
    }
    vfs::FileIdentity identity() override { return m_fs.seen(m_inner->identity()); }
    vfs::FileStamp stamp() override {
        vfs::FileStamp s = m_inner->stamp();
        s.identity = m_fs.seen(s.identity);
        return s;
    }

private:
    FaultyFileSystem &m_fs;
    std::unique_ptr<vfs::File> m_inner;
};

} // namespace

void FaultyFileSystem::record(const QString &operation) {
    if (before)
        before(operation);
    log << operation;
}

bool FaultyFileSystem::exists(const QString &path) {
    if (before)
        before(QStringLiteral("exists ") + path);
    return real().exists(path);
}

void FaultyFileSystem::checkAlive(const QString &path) const {
    if (crashed)
        throw vfs::EInOutError(QStringLiteral("simulated crash: %1").arg(path), path, 5);
}

void FaultyFileSystem::hitWrite(const QString &path) {
    crashed = stopAfterFailure;
    ++writes;
    throw vfs::EInOutError(QStringLiteral("simulated write failure: %1").arg(path), path, 5);
}

void FaultyFileSystem::hitSync(const QString &path) {
    crashed = stopAfterFailure;
    ++syncs;
    throw vfs::EInOutError(QStringLiteral("simulated sync failure: %1").arg(path), path, 5);
}

std::unique_ptr<vfs::File> FaultyFileSystem::open(const QString &path, vfs::OpenMode mode) {
    if (before)
        before(QStringLiteral("open ") + path);
    if (mode != vfs::OpenMode::ReadOnly && mode != vfs::OpenMode::ReadWrite)
        checkAlive(path);
    return std::make_unique<FaultyFile>(*this, real().open(path, mode));
}

void FaultyFileSystem::remove(const QString &path) {
    record(QStringLiteral("remove ") + path);
    if (crashed && removeAfterCrash) {
        real().remove(path);
        return;
    }
    checkAlive(path);
    if (failWrite != 0 && writes + 1 == failWrite)
        hitWrite(path);
    ++writes;
    real().remove(path);
}

void FaultyFileSystem::rename(const QString &from, const QString &to) {
    record(QStringLiteral("rename %1 %2").arg(from, to));
    checkAlive(from);
    if (failWrite != 0 && writes + 1 == failWrite)
        hitWrite(from);
    ++writes;
    real().rename(from, to);
}

void FaultyFileSystem::syncDir(const QString &dir) {
    record(QStringLiteral("syncdir ") + dir);
    checkAlive(dir);
}

px::TableDef documentHeadDef() {
    px::TableDef def = makeDef({{"Cislo", px::FieldType::Long},
                                {"Text", px::FieldType::Alpha, 30},
                                {"Pozn", px::FieldType::Memo, 4}},
                               1, 1);
    def.secondary.push_back(makeIndex(QStringLiteral("ixText"), {1}));
    return def;
}

px::TableDef documentTotalDef() {
    return makeDef({{"Rada", px::FieldType::Alpha, 4}, {"Soucet", px::FieldType::Number}}, 1, 1);
}

void fillDocumentTables(px::Table &head, px::Table &total) {
    for (int i = 1; i <= 40; ++i) {
        px::Record h = head.newRecord();
        h.setValue(0, i);
        h.setValue(1, QStringLiteral("starý %1").arg(i));
        h.setValue(2, QString(i * 30, u's'));
        head.insert(h);
    }
    px::Record t = total.newRecord();
    t.setValue(0, QStringLiteral("PP"));
    t.setValue(1, 0.0);
    total.insert(t);
}

bool runUntilCrash(bool failSyncs, int failAt, const std::function<void(vfs::FileSystem *)> &work) {
    FaultyFileSystem faulty;
    (failSyncs ? faulty.failSync : faulty.failWrite) = failAt;
    try {
        work(&faulty);
        return true;
    } catch (const EDBEngineError &) {
        return false;
    }
}

void restoreFiles(const QString &root, const QStringList &now,
                  const std::map<QString, QByteArray> &original) {
    for (const QString &name : now)
        QFile::remove(root + u'/' + name);
    for (const auto &[name, bytes] : original)
        writeFile(root + u'/' + name, bytes);
}

} // namespace pxtest
