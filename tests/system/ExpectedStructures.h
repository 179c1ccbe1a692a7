#pragma once
// The structures every table must have, written out independently of the program's own
// definitions, so that a slip in either shows as a difference.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

struct ExpectedField {
    QString name;
    char type = 'A';
    int size = 0; // A and M only
};

struct ExpectedIndex {
    QString name;
    QStringList fields;
    bool unique = false;
    bool descending = false;
    bool caseInsensitive = false;
    bool maintained = false;
};

struct ExpectedTable {
    QString level;  // "GL", "GS", ...
    bool installed; // brought by the installation, not made by the level's routine
    QString fileName;
    int keyFields = 0;
    std::vector<ExpectedField> fields;
    std::vector<ExpectedIndex> indexes;
};

// All tables, made ones in creation order per level, then the installation's ones.
const std::vector<ExpectedTable> &ExpectedTables();
