/*
 * Keeps the engine's settings in memory as an ordered list of nodes, each with its ordered name
 * and value pairs, and moves them to and from one text file. The constructor and SetFileName both
 * end in Load, which empties the list, reads the file and then fills in missing defaults, so the
 * defaults are there even without a file. Changes stay in memory until Save writes the whole list;
 * a Load before that drops them.
 */
#include "platform/db/TEngineConfig.h"

#include "platform/core/Cp1250.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SettingsText.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>

namespace {

constexpr int kConfigWriteError = 0x2105; // system category: the configuration cannot be written

// Nodes are compared without regard to letter case and with one trailing backslash.
QString normalNode(const QString &node) {
    // "\SYSTEM\INIT" becomes "\SYSTEM\INIT\". The closing backslash also lets RemoveNode compare
    // by prefix without catching a longer sibling name.
    QString n = node.trimmed();
    if (!n.endsWith(u'\\'))
        n += u'\\';
    return n;
}

} // namespace

TEngineConfig::TEngineConfig() : m_fileName(DefaultFileName()) {
    Load();
}

QString TEngineConfig::DefaultFileName() {
    QString folder = qEnvironmentVariable("VARNEL_CONFIG_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir::cleanPath(folder + QStringLiteral("/DbEngine.cfg"));
}

void TEngineConfig::SetFileName(const QString &fileName) {
    m_fileName = fileName.isEmpty() ? DefaultFileName() : fileName;
    Load();
}

void TEngineConfig::SetDefaults() {
    const auto ensure = [&](const QString &node, const QString &name, const QString &value) {
        bool found = false;
        // The found flag decides, not the text, so an entry that is present but empty keeps its
        // empty value.
        Value(node, name, &found);
        if (!found)
            SetValue(node, name, value);
    };
    ensure(QStringLiteral("\\SYSTEM\\INIT\\"), QStringLiteral("LOCAL SHARE"), QStringLiteral("TRUE"));
    ensure(QStringLiteral("\\SYSTEM\\INIT\\"), QStringLiteral("SHAREDMEMSIZE"), QStringLiteral("4096"));
    ensure(QStringLiteral("\\DRIVERS\\PARADOX\\INIT\\"), QStringLiteral("LANGDRIVER"),
           QStringLiteral("anczechw"));
    ensure(QStringLiteral("\\DRIVERS\\PARADOX\\TABLE CREATE\\"), QStringLiteral("LEVEL"),
           QStringLiteral("7"));
    ensure(QStringLiteral("\\DRIVERS\\PARADOX\\TABLE CREATE\\"), QStringLiteral("BLOCK SIZE"),
           QStringLiteral("4096"));
}

void TEngineConfig::Load() {
    m_nodes.clear();
    m_loadError.clear();
    QFile file(m_fileName);
    // A missing file is no error. One that exists but cannot be opened sets m_loadError, and the
    // defaults are still filled in below.
    if (file.exists() && !file.open(QIODevice::ReadOnly))
        m_loadError = QStringLiteral("Konfigurační soubor databázového stroje %1 nelze číst: %2")
                          .arg(QDir::toNativeSeparators(m_fileName), file.errorString());
    if (file.isOpen()) {
        const QString text = cp1250::decode(file.readAll());
        Node *current = nullptr;
        for (QString line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
            if (line.isEmpty())
                continue;
            if (line.startsWith(u'[') && line.endsWith(u']')) {
                const QString path = normalNode(line.mid(1, line.size() - 2));
                // A section that appears twice is merged into its first node. The pointer is taken
                // again after push_back, since growing the vector may move the nodes.
                current = FindNode(path);
                if (!current) {
                    m_nodes.push_back({path, {}});
                    current = &m_nodes.back();
                }
                continue;
            }
            // The first "=" divides the line, so "PATH=a=b" gives the value "a=b". Lines before
            // the first section, without "=" or with nothing before it are skipped, and the next
            // Save does not write them back.
            const qsizetype eq = line.indexOf(u'=');
            if (!current || eq <= 0)
                continue;
            current->entries.emplace_back(line.left(eq), line.mid(eq + 1));
        }
    }
    SetDefaults();
}

void TEngineConfig::Save() const {
    QString text;
    for (const Node &node : m_nodes) {
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        text += u'[' + node.path + QStringLiteral("]\r\n");
        for (const auto &[name, value] : node.entries)
            text += name + u'=' + value + QStringLiteral("\r\n");
    }
    const QByteArray bytes = cp1250::encode(text); // SetValue let in only what fits
    // The result is not checked here: if the folder could not be made, opening the file below
    // fails and raises.
    QDir().mkpath(QFileInfo(m_fileName).path());
    QSaveFile file(m_fileName);
    // The steps run in order and stop at the first failure. Only commit() replaces the old file,
    // so a short write leaves it untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EDBEngineError(kConfigWriteError,
                             QStringLiteral("Konfiguraci databázového stroje nelze uložit do souboru %1: %2")
                                 .arg(QDir::toNativeSeparators(m_fileName), file.errorString()));
}

TEngineConfig::Node *TEngineConfig::FindNode(const QString &path) {
    const QString n = normalNode(path);
    // The pointer returned goes into m_nodes and is valid only until a node is added or removed.
    for (Node &node : m_nodes)
        if (node.path.compare(n, Qt::CaseInsensitive) == 0)
            return &node;
    return nullptr;
}

const TEngineConfig::Node *TEngineConfig::FindNode(const QString &path) const {
    return const_cast<TEngineConfig *>(this)->FindNode(path);
}

QStringList TEngineConfig::Names(const QString &node) const {
    QStringList names;
    if (const Node *n = FindNode(node))
        for (const auto &entry : n->entries)
            names << entry.first;
    return names;
}

QString TEngineConfig::Value(const QString &node, const QString &name, bool *found) const {
    if (found)
        *found = false;
    // Entry names are compared exactly, unlike node paths: "level" does not find "LEVEL". If a
    // file holds a name twice in a node, the first one counts, here and in SetValue.
    if (const Node *n = FindNode(node))
        for (const auto &[key, value] : n->entries)
            if (key == name) {
                if (found)
                    *found = true;
                return value;
            }
    return {};
}

void TEngineConfig::SetValue(const QString &node, const QString &name, const QString &value) {
    // All three texts are checked before anything is touched, so a refused one does not leave an
    // empty new node behind.
    CheckSettingsText(node);
    CheckSettingsName(name);
    CheckSettingsText(value);
    Node *n = FindNode(node);
    if (!n) {
        m_nodes.push_back({normalNode(node), {}});
        n = &m_nodes.back();
    }
    for (auto &entry : n->entries)
        if (entry.first == name) {
            // Replaced in place, so the entry keeps its position in the file.
            entry.second = value;
            return;
        }
    n->entries.emplace_back(name, value);
}

void TEngineConfig::RemoveNode(const QString &node) {
    // Removing "\DATABASES\ABC" also takes "\DATABASES\ABC\DB INFO\" but leaves
    // "\DATABASES\ABCD\".
    const QString n = normalNode(node);
    std::erase_if(m_nodes, [&](const Node &x) { return x.path.startsWith(n, Qt::CaseInsensitive); });
}

QStringList TEngineConfig::Nodes(const QString &prefix) const {
    QStringList out;
    // The prefix is used as given, without an added backslash: "\DATABASES\ABC" matches the nodes
    // of "\DATABASES\ABCD\" too. An empty prefix lists every node.
    for (const Node &node : m_nodes)
        if (node.path.startsWith(prefix, Qt::CaseInsensitive))
            out << node.path;
    return out;
}
