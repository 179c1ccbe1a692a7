#pragma once
// Backups in parts for the tests: random archive bytes, the joining asked by a script, a unit
// whose archive has a chosen size, and removable media in one drive that the message boxes change
// as a user would.

#include "ZalohaFixture.h"

#include "lib/FileUtils.h"
#include "maintenance/ZalohaDily.h"
#include "platform/core/ZipWriter.h"
#include "platform/ui/MessageService.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>

#include <functional>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zaloha_test {

inline QByteArray RandomBytes(qint64 size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(random.bounded(256));
    return bytes;
}

inline QByteArray ReadAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// How many pages of the file the system keeps in memory.
inline qint64 CachedPages(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    qint64 cached = -1;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        void *map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            const long page = ::sysconf(_SC_PAGESIZE);
            std::vector<unsigned char> resident(size_t((st.st_size + page - 1) / page));
            if (::mincore(map, size_t(st.st_size), resident.data()) == 0)
                cached =
                    std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; });
            ::munmap(map, size_t(st.st_size));
        }
    }
    ::close(fd);
    return cached;
}

// The joining asked by a script: read as damaged or not, and where a missing part lies.
class TDotazy : public TZalohaDilyDotazy {
public:
    bool ReadAsDamaged() override {
        ++incomplete;
        return damaged;
    }
    QString AskForPart(int n, const QString &folder, bool removable) override {
        asked << n;
        return onPart ? onPart(n, folder, removable) : QString();
    }
    bool damaged = false;
    int incomplete = 0;
    QList<int> asked;
    std::function<QString(int, const QString &, bool)> onPart;
};

class ZalohaDilyTest : public ZalohaTest {
protected:
    // A unit whose logo holds incompressible bytes, so that its archive has about that size.
    std::unique_ptr<TBoFirma> bigUnit(qint64 logoBytes) {
        auto firma = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
        WriteFile(firma->GetLogoFile(), RandomBytes(logoBytes, 7));
        return firma;
    }

    // With index files: the unit's folders come back as they were at the backup.
    TZalohaOptions options() const {
        TZalohaOptions o;
        o.VcetneIndexu = true;
        o.Komprese = 5;
        o.Poznamka = kZalohaPoznamkaPlaceholder;
        return o;
    }
    // The same, cut into blocks of the sizes in kB.
    TZalohaOptions bloky(int first, int next) const {
        TZalohaOptions o = options();
        o.Bloky = true;
        o.PrvniBlok = first;
        o.DalsiBlok = next;
        return o;
    }

    // A stored zip of `kb` kB of random bytes (its size a little more), its bytes.
    QByteArray StoredZip(const QString &name, qint64 kb) {
        const QString content = Root(QStringLiteral("obsah/") + name + QStringLiteral(".bin"));
        WriteFile(content, RandomBytes(kb * 1024, quint32(kb)));
        const QString path = Root(QStringLiteral("cele/") + name + QStringLiteral(".zip"));
        QDir().mkpath(Root(QStringLiteral("cele")));
        TZipOptions stored;
        stored.level = 0;
        WriteZipArchive(path, {content}, stored);
        return ReadAll(path);
    }

    // Restores the unit from the archive file over its own folders.
    void RestoreFrom(const QString &file, TBoFirma &firma) {
        TZalohaArchiv read(file, Temp());
        ASSERT_EQ(read.Items().size(), 1u);
        TObnovaItem &item = *read.Items()[0];
        item.Prepsat = true;
        item.Cil = firma.Adresar;
        item.Sdilena = firma.SitovaData;
        item.ExistDataDir = firma.GetDataDir();
        item.ExistLocalDir = firma.GetLocalDataDir();
        read.RestoreUnit(firma, item, events);
    }
};

// Removable media in one drive: a folder marked removable of a capacity; each medium is kept on
// a shelf while it is out. The message boxes that ask for a medium or to take it out change it,
// as the user would; `answer` may answer a box otherwise first (0: as usual).
class TMedia {
public:
    TMedia(QString drive, QString shelf, qint64 capacity)
        : m_drive(std::move(drive)), m_shelf(std::move(shelf)) {
        QDir().mkpath(m_drive);
        SetRemovableMediumForTests(m_drive, capacity);
        m_previous = MessageService::setHandler([this](const MessageRequest &r) { return Box(r); });
    }
    ~TMedia() {
        MessageService::setHandler(std::move(m_previous));
        SetRemovableMediumForTests(QString(), 0);
    }

    void Insert(int n) {
        TakeOut();
        Move(Shelf(n), m_drive);
        current = n;
    }
    void TakeOut() {
        if (current > 0)
            Move(m_drive, Shelf(current));
        current = 0;
    }
    QString Shelf(int n) const { return QDir(m_shelf).filePath(QString::number(n)); }
    // The files of a medium, wherever it is.
    QStringList Files(int n) const {
        return QDir(n == current ? m_drive : Shelf(n)).entryList(QDir::Files, QDir::Name);
    }

    int current = 1;
    QStringList texts;
    std::function<int(const MessageRequest &)> answer;

private:
    static void Move(const QString &from, const QString &to) {
        QDir().mkpath(to);
        for (const QString &name : QDir(from).entryList(QDir::Files))
            QFile::rename(QDir(from).filePath(name), QDir(to).filePath(name));
    }
    int Box(const MessageRequest &r) {
        texts << r.text;
        if (answer)
            if (const int given = answer(r))
                return given;
        const QRegularExpression medium(QStringLiteral("disketu č\\.(\\d+)$"));
        if (const QRegularExpressionMatch m = medium.match(r.text); m.hasMatch())
            Insert(m.captured(1).toInt());
        else if (r.text.startsWith(QStringLiteral("Vyjměte prosím disketu.")))
            TakeOut();
        else if (r.text.startsWith(QStringLiteral("Soubor na disketě")))
            return IDYES;
        return IDOK;
    }

    QString m_drive;
    QString m_shelf;
    MessageService::Handler m_previous;
};

} // namespace zaloha_test
