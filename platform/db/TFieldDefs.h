#pragma once
// The stored fields of a dataset as its storage describes them (TFieldDefs), and the
// description of one (TFieldDef). TTable fills them when it opens or when asked (Update), and
// CreateTable reads them to create a table.

#include "platform/db/DbTypes.h"

#include <QtCore/QString>

#include <vector>

class TDataSet;
class TField;
class QObject;

class TFieldDef {
public:
    TFieldDef() = default;
    TFieldDef(const QString &name, TFieldType type, int size, bool required)
        : Name(name), DataType(type), Size(size), Required(required) {}

    QString Name;
    TFieldType DataType = ftUnknown;
    // Characters (string), decimals (BCD), bytes (bytes), bytes kept in the record (blobs).
    int Size = 0;
    bool Required = false;
    // Position in the storage (from 0).
    int FieldNo = -1;

    // A new field of the class that belongs to the type (TStringField for ftString, ...).
    TField *CreateField(QObject *owner) const;
};

class TFieldDefs {
public:
    explicit TFieldDefs(TDataSet *dataSet) : m_dataSet(dataSet) {}

    int Count() const { return int(m_items.size()); }
    const TFieldDef &Items(int index) const { return m_items.at(std::size_t(index)); }
    const TFieldDef &operator[](int index) const { return Items(index); }
    void Add(const QString &name, TFieldType type, int size = 0, bool required = false);
    void Clear() { m_items.clear(); }
    // Position by name (letter case ignored); -1 when absent.
    int IndexOf(const QString &name) const;
    const TFieldDef *Find(const QString &name) const;
    // Reads the definitions from the storage (a closed table is looked at without opening it
    // for use).
    void Update();

private:
    friend class TDataSet;
    TDataSet *m_dataSet;
    std::vector<TFieldDef> m_items;
};

// The field class of a type, as a new object with the given owner.
TField *CreateFieldOfType(TFieldType type, QObject *owner);
