#pragma once
// The persistent configuration of the database engine: a tree of nodes ("\SYSTEM\INIT\",
// "\DRIVERS\PARADOX\TABLE CREATE\", "\DATABASES\<alias>\DB INFO\") holding named entries in
// order ("LOCAL SHARE", "SHAREDMEMSIZE", "LEVEL", ...), kept in the program's own
// configuration file.
//
// File: "DbEngine.cfg" in the program's configuration folder ($VARNEL_CONFIG_DIR, else the
// user's application configuration folder), or the file SetFileName names. Windows-1250 text
// in ini form, one section per node ("[\SYSTEM\INIT\]"), lines "NAME=value", CR LF. Written
// whole, beside the old file and renamed over it, so a failed write leaves the old one.
//
// A fresh configuration holds the entries the program reads: "\SYSTEM\INIT\" LOCAL SHARE TRUE
// (our engine always shares the tables of a folder safely), SHAREDMEMSIZE 4096 (it has no
// shared memory area to size), "\DRIVERS\PARADOX\INIT\" LANGDRIVER anczechw, and
// "\DRIVERS\PARADOX\TABLE CREATE\" LEVEL 7 and BLOCK SIZE 4096 (it writes level 7 tables).

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <utility>
#include <vector>

class TEngineConfig {
public:
    TEngineConfig();

    // The configuration file; setting another one reads it (a missing file: the defaults).
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &fileName);
    static QString DefaultFileName();
    // Reads the file again (a missing one gives the defaults).
    void Load();
    // Why the file could not be read at the last Load (it exists but is unreadable); empty
    // when it was read or is missing. The session refuses to open then.
    const QString &LoadError() const { return m_loadError; }
    // Writes the file. EDBEngineError in the engine's system category (0x21xx) when it cannot
    // be written; the old file stays.
    void Save() const;

    // The names of a node's entries in their order; empty for a node that does not exist.
    QStringList Names(const QString &node) const;
    // An entry's value; `found` tells whether the node holds it.
    QString Value(const QString &node, const QString &name, bool *found = nullptr) const;
    // Sets an entry in memory (the node and the entry are added when new); Save() keeps it.
    // A text with a line break or a character outside Windows-1250 is refused (EConvertError)
    // and changes nothing.
    void SetValue(const QString &node, const QString &name, const QString &value);
    // Removes a node with every node below it.
    void RemoveNode(const QString &node);
    // The nodes whose path begins with `prefix`, in the file's order.
    QStringList Nodes(const QString &prefix = QString()) const;

private:
    struct Node {
        QString path;
        std::vector<std::pair<QString, QString>> entries;
    };
    Node *FindNode(const QString &path);
    const Node *FindNode(const QString &path) const;
    void SetDefaults();

    QString m_fileName;
    QString m_loadError;
    std::vector<Node> m_nodes;
};
