#pragma once
// The tables of this edition as "GZTABLES.DB" lists them (rows whose DU flag is set), with
// their display labels per kind of book-keeping and their type, read row by row on demand
// through the list database of the global data module (which must be connected). The
// new-unit wizard offers the tables of type "S" under the label of the kind chosen there.

#include <QtCore/QString>

#include <memory>
#include <utility>
#include <vector>

// One row of "GZTABLES.DB".
class TBoMetaDataTable {
public:
    explicit TBoMetaDataTable(const QString &tableName) : TableName(tableName) {}

    QString TableName;
    QString DisplayLabelDU;
    QString DisplayLabelJU;
    QString DisplayLabelPU;
    QString Type;

    // Reads the row of TableName; false when there is none.
    bool LoadRow();
    // By the first letter of the organisation type: "C", "J" single-entry, "H" household,
    // "N", "P", "R", "V" double-entry; any other (or none): the table name.
    QString GetDisplayLabel(const QString &typOrganizace) const;
    // A list that a new unit may take over from another one.
    bool IsTypeS() const { return Type == u"S"; }
    // The file name without extension, upper case.
    QString GetFileNameUpper() const;
};

class TBoMetaData {
public:
    TBoMetaData() = default;
    ~TBoMetaData();
    TBoMetaData(const TBoMetaData &) = delete;
    TBoMetaData &operator=(const TBoMetaData &) = delete;

    // Lists the names of the rows whose DU flag is true, sorted by name. Errors propagate.
    bool Load();
    void Clear();
    int Count() const { return int(m_items.size()); }
    const QString &Name(int i) const { return m_items.at(std::size_t(i)).first; }
    // The descriptor of the i-th name, read on first use; null (and nothing kept) when its
    // row has gone.
    TBoMetaDataTable *GetTable(int i);

private:
    std::vector<std::pair<QString, std::unique_ptr<TBoMetaDataTable>>> m_items;
};
