#include "platform/paradox/IndexDefFile.h"

#include "platform/core/VFile.h"
#include "platform/paradox/DbHeader.h"
#include "platform/paradox/Errors.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

namespace px::indexfile {
namespace {

const QString kMagic = QStringLiteral("VarnelIndexDefs 1");
constexpr qint64 kMaxSize = 1024 * 1024;

int fieldNumber(const std::vector<FieldDef> &fields, const QString &name) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Why a file's content cannot be used.
struct Invalid {
    QString why;
};

[[noreturn]] void damaged(int line) {
    throw Invalid{QStringLiteral("řádek %1 je poškozen").arg(line)};
}

std::vector<IndexDef> parse(const QByteArray &bytes, const std::vector<FieldDef> &fields) {
    std::vector<IndexDef> defs;
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    if (lines.isEmpty() || lines.front().trimmed() != kMagic)
        damaged(1);
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = lines[i].endsWith(u'\r') ? lines[i].chopped(1) : lines[i];
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(u'\t');
        if (parts.size() != 3 || parts[0].trimmed().isEmpty() || parts[1].isEmpty())
            damaged(i + 1);
        IndexDef ix;
        ix.name = parts[0];
        ix.maintained = false;
        bool known = true;
        for (const QString &name : parts[1].split(u';')) {
            const int f = fieldNumber(fields, name);
            if (f < 0)
                known = false;
            ix.fields.push_back(f);
        }
        for (QChar c : parts[2]) {
            switch (c.unicode()) {
            case 'U':
                ix.unique = true;
                break;
            case 'D':
                ix.descending = true;
                break;
            case 'C':
                ix.caseInsensitive = true;
                break;
            case 'M':
                ix.maintained = true;
                break;
            default:
                damaged(i + 1);
            }
        }
        if (known)
            defs.push_back(std::move(ix));
    }
    return defs;
}

} // namespace

Q_LOGGING_CATEGORY(lcIndexDefs, "varnel.paradox")

std::vector<IndexDef> read(vfs::FileSystem &fs, const QString &path, const std::vector<FieldDef> &fields,
                           bool keyed) {
    if (!fs.exists(path))
        return {};
    auto file = fs.open(path, vfs::OpenMode::ReadOnly);
    try {
        const qint64 size = file->size();
        if (size > kMaxSize)
            throw Invalid{QStringLiteral("soubor je příliš velký")};
        QByteArray bytes(qsizetype(size), '\0');
        bytes.resize(qsizetype(file->readAt(0, bytes.data(), size)));
        std::vector<IndexDef> defs = parse(bytes, fields);
        // The same checks as a definition given in code.
        QStringList used;
        for (const IndexDef &ix : defs) {
            if (!keyed)
                throw Invalid{QStringLiteral("tabulka bez primárního klíče nemá sekundární indexy")};
            try {
                validateIndex(ix, fields, used, path);
            } catch (const EDBEngineError &e) {
                throw Invalid{e.Message()};
            }
            used << ix.name;
        }
        return defs;
    } catch (const Invalid &invalid) {
        qCWarning(lcIndexDefs).noquote()
            << QStringLiteral(
                   "Soubor definic indexů %1 je neplatný (%2); tabulka se otevírá bez sekundárních "
                   "indexů. Indexy znovu vytvoří změna struktury tabulky.")
                   .arg(shownName(path), invalid.why);
        return {};
    }
}

void write(vfs::FileSystem &fs, const QString &path, const std::vector<FieldDef> &fields,
           const std::vector<IndexDef> &defs) {
    if (defs.empty()) {
        fs.remove(path);
        return;
    }
    QString text = kMagic + u'\n';
    for (const IndexDef &ix : defs) {
        QStringList names;
        for (int f : ix.fields)
            names << fields.at(std::size_t(f)).name;
        QString options;
        if (ix.unique)
            options += u'U';
        if (ix.descending)
            options += u'D';
        if (ix.caseInsensitive)
            options += u'C';
        if (ix.maintained)
            options += u'M';
        text += ix.name + u'\t' + names.join(u';') + u'\t' + options + u'\n';
    }
    const QByteArray bytes = text.toUtf8();
    const QString temporary = path + QStringLiteral(".tmp");
    {
        auto file = fs.open(temporary, vfs::OpenMode::Truncate);
        file->writeAt(0, bytes.constData(), bytes.size());
        file->sync();
    }
    fs.rename(temporary, path);
    fs.syncDir(QFileInfo(path).path());
}

} // namespace px::indexfile
