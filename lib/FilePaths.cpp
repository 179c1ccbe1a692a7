/*
 * Resolves, compares and builds path strings, on a file system where names must be found without
 * regard to letter case. ExpandLongPath does the lookup, reading a folder only for a component
 * whose exact spelling does not exist. ComparablePath builds on it to give IsSamePath and
 * IsPathInside one form of a path that plain string operations can compare. EntryExists uses it
 * too, and UniqueFileName and TempFileNameIn use EntryExists to find a free name. The cleaning and
 * escaping routines share one list of forbidden characters, and the mask routines work on the text
 * alone. No state is kept between calls.
 */
#include "lib/FilePaths.h"

#include <algorithm>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

namespace {

// Forbidden characters of file names, in the order whose positions EscapeFileNameChars writes.
const QString &ForbiddenChars() {
    // The order is part of the escape format: moving or inserting a character changes how names
    // already escaped are read back. The 12 positions fit one hexadecimal digit, 1 to c.
    static const QString chars = QStringLiteral("/\\:*?\"<>[]|'");
    return chars;
}

// Anything of this exact name, a dangling symbolic link included.
bool ExactEntryExists(const QString &path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString JoinPath(const QString &folder, const QString &name) {
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

// The name of an entry of the folder equal to `name` without regard to letter case.
QString FindEntryIgnoringCase(const QString &folder, const QString &name) {
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    // The System filter also lists dangling links, which ExactEntryExists counts as existing.
    // Sorting by name makes the choice repeatable when several entries differ only in letter case:
    // the first one wins.
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

// The form in which two paths are compared: absolute, the existing part resolved to its
// canonical spelling (symbolic links followed), the rest case-folded; with a trailing "/".
QString ComparablePath(const QString &path) {
    if (path.isEmpty())
        return {};
    QString prefix = ExpandLongPath(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    QString rest;
    // Climbs to the nearest existing parent, collecting the rest. With only "/data" on disk,
    // "/data/New/File" leaves the prefix "/data" and the rest "New/File", and the result is
    // "/data/new/file/". The path is absolute here, so the climb ends at "/" at the latest.
    while (prefix != u"/" && !QFileInfo::exists(prefix)) {
        const qsizetype slash = prefix.lastIndexOf(u'/');
        const QString last = prefix.mid(slash + 1);
        rest = rest.isEmpty() ? last : last + u'/' + rest;
        prefix = slash > 0 ? prefix.left(slash) : QStringLiteral("/");
    }
    QString canonical = QFileInfo(prefix).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = prefix;
    QString result = AddBackslash(canonical);
    if (!rest.isEmpty())
        result += AddBackslash(rest.toCaseFolded());
    return result;
}

bool SameCharIgnoringCase(QChar a, QChar b) {
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// Matches without recursion: star remembers the last "*" and mark the place in the name where its
// run ends. On a mismatch the run grows by one character and the mask resumes after the star. For
// "abcb" and "*b" the first "b" matches, but "c" is left over, so the run grows until the last "b"
// ends both.
bool Glob(QStringView name, QStringView mask) {
    qsizetype n = 0, m = 0, star = -1, mark = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] != u'*' &&
            (mask[m] == u'?' || SameCharIgnoringCase(mask[m], name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == u'*') {
            star = m++;
            mark = n;
        } else if (star >= 0) {
            m = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

} // namespace

QString ExpandLongPath(const QString &path) {
    if (path.isEmpty())
        return path;
    const bool trailing = path.size() > 1 && path.endsWith(u'/');
    const QString bare = trailing ? path.chopped(1) : path;
    // An exact hit returns at once, so the folder listings below are read only for a path spelled
    // differently or not existing.
    if (ExactEntryExists(bare))
        return path;

    QString result = bare.startsWith(u'/') ? QStringLiteral("/") : QString();
    bool resolving = true;
    for (const QString &part : bare.split(u'/', Qt::SkipEmptyParts)) {
        const QString candidate = JoinPath(result, part);
        if (!resolving || ExactEntryExists(candidate)) {
            result = candidate;
            continue;
        }
        const QString real = FindEntryIgnoringCase(result, part);
        if (real.isEmpty()) {
            resolving = false; // the rest does not exist: keep it as given
            result = candidate;
        } else {
            result = JoinPath(result, real);
        }
    }
    if (trailing)
        result += u'/';
    return result;
}

QString AddBackslash(const QString &path) {
    if (path.isEmpty() || path.endsWith(u'/'))
        return path;
    return path + u'/';
}

bool IsAbsolutePath(const QString &path) {
    return path.startsWith(u'/');
}

bool IsSamePath(const QString &a, const QString &b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
    return ComparablePath(a) == ComparablePath(b);
}

bool IsPathInside(const QString &inner, const QString &outer) {
    if (inner.isEmpty() || outer.isEmpty())
        return false;
    const QString in = ComparablePath(inner);
    const QString out = ComparablePath(outer);
    // The trailing "/" of both forms keeps "/a/bc" from counting as inside "/a/b". The size test
    // rules out the folder itself.
    return in.size() > out.size() && in.startsWith(out);
}

QString FileNameNoExt(const QString &path) {
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 ? name.left(dot) : name;
}

QString CutFileExt(const QString &name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    // Comparing the two positions protects folder names: in "/a.b/c" the dot is at 2 and the slash
    // at 4, so nothing is cut.
    return dot > name.lastIndexOf(u'/') ? name.left(dot) : name;
}

bool IsValidFileName(const QString &name) {
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    return std::none_of(name.cbegin(), name.cend(), [](QChar ch) { return ForbiddenChars().contains(ch); });
}

QString RemoveBadFileChars(const QString &text) {
    QString result;
    result.reserve(text.size());
    for (QChar ch : text) {
        if (!ForbiddenChars().contains(ch))
            result += ch;
    }
    return result;
}

QString EscapeFileNameChars(const QString &text) {
    QString result;
    result.reserve(text.size());
    for (QChar ch : text) {
        const qsizetype pos = ForbiddenChars().indexOf(ch);
        if (pos >= 0)
            result += u'%' + QString::number(pos + 1, 16);
        else if (ch == u'%')
            result += QStringLiteral("%%");
        else
            result += ch;
    }
    return result;
}

QString UnescapeFileNameChars(const QString &text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            result += text[i];
            continue;
        }
        if (i + 1 == text.size()) {
            result += u'%';
            break;
        }
        const QChar next = text[++i];
        if (next == u'%') {
            result += u'%';
            continue;
        }
        bool ok = false;
        const int pos = QString(next).toInt(&ok, 16);
        if (ok && pos >= 1 && pos <= ForbiddenChars().size())
            result += ForbiddenChars()[pos - 1];
        // any other character after "%" drops both
    }
    return result;
}

QString UniqueFileName(const QString &fileName) {
    if (!EntryExists(fileName))
        return fileName;
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const QString name = fileName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot >= 0 ? name.mid(dot) : QString();
    const QString stem = fileName.left(slash + 1) + (dot >= 0 ? name.left(dot) : name);
    for (int n = 2;; ++n) {
        // The number goes before the last extension only: "/t/a.tar.gz" gives "/t/a.tar (2).gz".
        // Passing the three texts to one arg call matters, since chained calls would also replace
        // a "%1" or "%2" that belongs to the file name.
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem, QString::number(n), ext);
        if (!EntryExists(candidate))
            return candidate;
    }
}

QString TempFileNameIn(const QString &folder, const QString &ext) {
    QElapsedTimer clock;
    clock.start();
    // The 32-bit count wraps after about 49 days, and two calls can fall into one millisecond;
    // UniqueFileName settles both cases.
    const quint32 ticks = quint32(clock.msecsSinceReference());
    return UniqueFileName(AddBackslash(folder) + u'_' + QString::number(ticks) + ext);
}

QString TempDirectory() {
    return AddBackslash(QDir::tempPath());
}

bool EntryExists(const QString &path) {
    return !path.isEmpty() && ExactEntryExists(ExpandLongPath(path));
}

bool MatchesMask(const QString &name, const QString &mask) {
    if (name.startsWith(u'.') && !mask.startsWith(u'.'))
        return false;
    if (mask == u"*" || mask == u"*.*")
        return true;
    // The mask loses its ".*" for a name without a dot, so "read*.*" is tested as "read*" and
    // matches "readme". The hidden-name test above has to come first, or "*" would match such
    // names too.
    if (mask.endsWith(u".*") && !name.contains(u'.'))
        return Glob(name, QStringView(mask).chopped(2));
    if (mask.size() > 1 && mask.endsWith(u'.') && !mask.endsWith(u".."))
        return !name.contains(u'.') && Glob(name, QStringView(mask).chopped(1));
    return Glob(name, mask);
}
