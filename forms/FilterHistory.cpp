/*
 * Keeps a list of recent and named filters per source as one index file plus one file per entry.
 * Changes go through THistory, which loads the index, edits the two lists and the entry files, and
 * must end with WriteIndex for the list changes to last. Readers go from a title to its index
 * line, and from the line's kind and number to the entry file.
 */
#include "forms/FilterHistory.h"

#include "forms/FormUlozJako.h"
#include "forms/Logging.h"
#include "forms/Pohledy.h"
#include "lib/MessageBoxes.h"
#include "lib/TextUtils.h"
#include "platform/core/Cp1250.h"
#include "system/FolderLayout.h"

#include <QtCore/QCollator>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtGui/QColor>
#include <QtWidgets/QComboBox>

namespace {

QString IndexPath(const QString &id) {
    return QDir(GetFiltryDir()).filePath(QStringLiteral("fh%1.txt").arg(id));
}

QString EntryPath(const QString &id, QChar kind, const QString &number) {
    return QDir(GetFiltryDir()).filePath(QStringLiteral("fh%1%2%3.txt").arg(id, kind, number));
}

QString Number(const QString &entry) {
    return entry.section(u'=', 0, 0);
}
// Everything after the first "=" is the title, so "3=a=b" gives "a=b".
QString Title(const QString &entry) {
    return entry.section(u'=', 1);
}

// The history of one source in memory.
struct THistory {
    QString id;
    QStringList named, recent;

    explicit THistory(const QString &source) : id(source) {
        QStringList all;
        LoadFilterHistory(id, all, named, recent);
    }
    // The kind and index of the first entry with the title; false when none.
    bool Find(const QString &title, bool &isNamed, int &index) const {
        for (int i = 0; i < recent.size(); ++i)
            if (Title(recent[i]) == title) {
                isNamed = false;
                index = i;
                return true;
            }
        for (int i = 0; i < named.size(); ++i)
            if (Title(named[i]) == title) {
                isNamed = true;
                index = i;
                return true;
            }
        return false;
    }
    // Deletes the entry's file (an error box when it stays) and its line.
    void Remove(bool isNamed, int index) {
        QStringList &list = isNamed ? named : recent;
        const QString path = EntryPath(id, isNamed ? u'N' : u'U', Number(list[index]));
        if (QFile::exists(path) && !QFile::remove(path))
            MsgError(QString(), QStringLiteral("Chyba při mazání souboru %1").arg(path));
        list.removeAt(index);
    }
    void RemoveNamed(const QString &title) {
        for (int i = 0; i < named.size(); ++i)
            if (Title(named[i]) == title) {
                Remove(true, i);
                return;
            }
    }
    // Adds an entry at the end of its list and writes its file.
    void Add(bool isNamed, const QString &title, const QString &definition, bool caseSensitive) {
        QStringList &list = isNamed ? named : recent;
        // The number follows the last entry, not the count. With recent entries 3 to 7, dropping 3
        // and adding one gives 8, so no file still in use is overwritten.
        const QString number = list.isEmpty() ? QStringLiteral("1") : IncAlphaNumCode(Number(list.back()));
        list << number + u'=' + title;
        const QString path = EntryPath(id, isNamed ? u'N' : u'U', number);
        if (!WriteFilterFile(path, {definition, caseSensitive, false, false}))
            MsgError(QString(), QStringLiteral("Chyba při zápisu do souboru %1").arg(path));
    }
    void WriteIndex() const {
        QString text;
        // Recent entries are written first, so a lookup in file order prefers them just as Find
        // does.
        for (const QString &e : recent)
            text += u'U' + e + QStringLiteral("\r\n");
        for (const QString &e : named)
            text += u'N' + e + QStringLiteral("\r\n");
        const QString path = IndexPath(id);
        QDir().mkpath(QFileInfo(path).path());
        // QSaveFile replaces the old index only on commit, so a failed write leaves the previous
        // one in place.
        QSaveFile file(path);
        if (!(file.open(QIODevice::WriteOnly) && file.write(cp1250::encodeLossy(text)) >= 0 && file.commit())) {
            qCWarning(lcForms) << "filter history index not written:" << path << file.errorString();
            MsgError(QString(), QStringLiteral("Chyba při zápisu do souboru %1").arg(path));
        }
    }
    QStringList Titles(const QStringList &list) const {
        QStringList titles;
        for (const QString &e : list)
            titles << Title(e);
        return titles;
    }
};

} // namespace

void LoadFilterHistory(const QString &id, QStringList &all, QStringList &named, QStringList &recent) {
    all.clear();
    named.clear();
    recent.clear();
    QFile file(IndexPath(id));
    if (!file.open(QIODevice::ReadOnly))
        return;
    for (QString line : cp1250::decode(file.readAll()).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const int eq = line.indexOf(u'=');
        // A damaged line (no "=", no number) is no entry.
        if (eq < 2)
            continue;
        all << line;
        const QString entry = line.mid(1);
        // A kind letter other than N, in either case, counts as recent; FilterHistoryEntryFile
        // applies the same rule when it builds the path.
        if (line.front().toUpper() == u'N')
            named << entry;
        else
            recent << entry;
    }
}

QString FilterHistoryEntryFile(const QString &id, const QString &title) {
    QStringList all, named, recent;
    LoadFilterHistory(id, all, named, recent);
    for (const QString &line : all)
        if (Title(line.mid(1)) == title)
            return EntryPath(id, line.front().toUpper() == u'N' ? u'N' : u'U', Number(line.mid(1)));
    return QString();
}

bool LoadFilterHistoryEntry(const QString &id, const QString &title, QString &definition, bool &caseSensitive) {
    definition.clear();
    caseSensitive = false;
    const QString path = FilterHistoryEntryFile(id, title);
    TFilterFile filter;
    if (path.isEmpty() || !ReadFilterFile(path, filter))
        return false;
    definition = filter.Definition;
    caseSensitive = filter.CaseSensitive;
    return true;
}

// Works on a fresh copy of the index. A named filter may replace a namesake chosen in the dialog,
// and a refusal there returns before anything has been changed. A recent filter is moved to the
// end by removing its old entry and adding a new one.
bool SaveFilterToHistory(const QString &id, const QString &title, const QString &definition, bool fullCompare,
                         bool caseSensitive, bool named) {
    Q_UNUSED(fullCompare) // history entries are always searched partially
    THistory h(id);
    QString name = title;
    if (named) {
        const QStringList titles = h.Titles(h.named);
        if (name.isEmpty() || titles.contains(name)) {
            if (!AskUlozFiltrJako(name, titles))
                return false;
            if (titles.contains(name))
                h.RemoveNamed(name);
        }
        h.Add(true, name, definition, caseSensitive);
    } else {
        bool isNamed = false;
        int index = -1;
        // A title found only among the named entries does not count as a namesake here, so the
        // limit below still applies. With five recent entries and a new title, the oldest at index
        // 0 goes first and the count stays at five.
        if (h.Find(name, isNamed, index) && !isNamed)
            h.Remove(false, index);
        else if (h.recent.size() > 4)
            h.Remove(false, 0);
        h.Add(false, name, definition, caseSensitive);
    }
    h.WriteIndex();
    return true;
}

void DeleteFilterFromHistory(const QString &id, const QString &title) {
    THistory h(id);
    bool isNamed = false;
    int index = -1;
    if (!h.Find(title, isNamed, index))
        return;
    h.Remove(isNamed, index);
    h.WriteIndex();
}

void FillFilterHistory(const QString &id, QComboBox *combo) {
    const QSignalBlocker blocker(combo);
    THistory h(id);
    combo->clear();
    // The list is stored oldest first, so it is walked backwards; an empty list starts at -1 and
    // adds nothing.
    for (int i = int(h.recent.size()) - 1; i >= 0; --i) {
        combo->addItem(Title(h.recent[i]));
        combo->setItemData(combo->count() - 1, true, kRecentFilterRole);
        // Recent entries in navy, named ones in the normal colour.
        combo->setItemData(combo->count() - 1, QColor(0, 0, 128), Qt::ForegroundRole);
    }
    QStringList named = h.Titles(h.named);
    // Czech collation places accented letters by the language's rules instead of by their
    // character codes.
    QCollator collator(QLocale(QLocale::Czech));
    std::sort(named.begin(), named.end(), collator);
    for (const QString &title : named)
        combo->addItem(title);
    // Adding the first item to an empty combo makes it current, so the selection is cleared at the
    // end.
    combo->setCurrentIndex(-1);
}
