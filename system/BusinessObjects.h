#pragma once
// Business objects and database objects: the small framework through which the system core
// reads and writes the rows of its global tables (users, sessions, accounting units).
//
// TBo is one record in memory, identified by a 32-bit ID (0 or below: not stored yet) and
// bound to the TDb that knows its table. TDb knows where the table lives, how a new ID is
// made, how the rows of an ID are deleted and which structure the table must have; TDbList
// where the rows of a list come from. TBoList holds IDs and makes and loads each object only
// when it is first asked for. One program-wide instance of each concrete database object
// lives for the whole run; business objects and lists belong to whoever made them.

#include "system/TblInfo.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

class TDb;

class TBo {
public:
    explicit TBo(TDb *db) : m_db(db) {}
    virtual ~TBo() = default;
    TBo(const TBo &) = delete;
    TBo &operator=(const TBo &) = delete;

    qint32 ID() const { return m_id; }
    void SetID(qint32 id) { m_id = id; }
    bool HasID() const { return m_id > 0; }
    TDb *Db() const { return m_db; }

    // A plain TBo (whatever this object's class) on the same database object, equal to this
    // one by TBo::Assign.
    std::unique_ptr<TBo> Clone() const;
    // Copies what the object holds; the base copies the ID.
    virtual void Assign(const TBo &other);
    // The base compares the IDs.
    virtual bool IsEqual(const TBo &other) const;
    // Stores the object and returns its ID; the base stores nothing and returns -1.
    virtual qint32 Save();
    // Reads the object for its ID; whether the row was found (and, where rows are signed,
    // trusted). The base reads nothing and answers false.
    virtual bool Load();
    // Deletes the rows of the object's ID through its database object.
    virtual void Delete();

private:
    qint32 m_id = 0;
    TDb *m_db;
};

// Makes a business object of the list's class on a database object (the "virtual
// constructor"); a descendant builds its own members first.
using TBoFactory = std::function<std::unique_ptr<TBo>(TDb *)>;

template <class T> TBoFactory BoFactory() {
    return [](TDb *db) { return std::make_unique<T>(db); };
}

class TDb {
public:
    TDb() = default;
    virtual ~TDb() = default;
    TDb(const TDb &) = delete;
    TDb &operator=(const TDb &) = delete;

    // The next free ID of the table; the base has none (-1).
    virtual qint32 NewId();
    // Deletes the rows of the ID; the base deletes nothing.
    virtual void DeleteId(qint32 id);
    // The structure the table must have; none in the base.
    virtual std::unique_ptr<TTblInfo> GetTblInfo();
    // Whether the table file exists (in any letter case).
    virtual bool TableExists();
    // CheckStructure of the table against GetTblInfo.
    virtual bool CheckTable();
    // True without a descriptor; else whether the table matches it. An engine error opening
    // the table passes to the caller.
    virtual bool CheckStructure(const QString &folder, const QString &tableName, const TTblInfo *info);
    // Creates the table from GetTblInfo (nothing without a descriptor). An existing table is
    // never replaced (EDBEngineError dbierr::FileExists).
    virtual void CreateTable();
    virtual void CreateFrom(const QString &folder, const QString &tableName, const TTblInfo &info);
    // The table's file name; empty in the base.
    virtual QString TableName();
    // The table's folder; the base gives the shared global folder.
    virtual QString DatabasePath();
    // Bracket a list's loading of all its objects, so that the tables may stay open meanwhile.
    virtual void BeginLoad() {}
    virtual void EndLoad() {}

    // DatabasePath / TableName.
    QString FullTableFileName();
};

class TDbList {
public:
    TDbList() = default;
    virtual ~TDbList() = default;
    TDbList(const TDbList &) = delete;
    TDbList &operator=(const TDbList &) = delete;

    // The folder of the list's rows; the base gives the shared global folder.
    virtual QString DatabasePath();
    virtual QString TableName() { return {}; }
};

// The shared global folder: the shared data root's "DATAPRG/GDATA/S".
QString SharedGlobalFolder();

struct TBoListItem {
    qint32 ID = 0;
    std::unique_ptr<TBo> Bo; // null until first loaded
};

class TBoList {
public:
    TBoList(TBoFactory itemClass, TDbList *dbList, TDb *db);
    virtual ~TBoList();
    TBoList(const TBoList &) = delete;
    TBoList &operator=(const TBoList &) = delete;

    // Fired after every Add and Delete.
    std::function<void(TBoList *)> OnChange;

    int Count() const { return int(m_items.size()); }
    // Appends an item (the object may be null: made on first access).
    void Add(qint32 id, std::unique_ptr<TBo> bo = nullptr);
    const TBoListItem &Items(int index) const { return *m_items.at(std::size_t(index)); }
    qint32 GetID(int index) const { return Items(index).ID; }
    // The object of the item, made with the list's class and loaded on first access. A load
    // that finds nothing still keeps the object; an error of the load passes to the caller
    // and the item keeps no object.
    TBo *GetBo(int index);
    // Frees the item and its object; fires OnChange.
    void Delete(int index);
    // Delete(0) until empty (OnChange once per item).
    virtual void Clear();
    // The first object with the ID, loading each object on the way; null when none has it.
    TBo *FindByID(qint32 id);
    // Deletes the first item whose object has the ID; nothing when none has it.
    void DeleteByID(qint32 id);
    // Deletes the object's rows (TBo::Delete), then its item.
    virtual void DeleteBo(TBo *bo);
    // Loads every object, between BeginLoad and EndLoad of the database object (EndLoad also
    // when a load fails).
    void LoadAll();

    void SetItemClass(TBoFactory itemClass) { m_itemClass = std::move(itemClass); }
    TDbList *DbList() const { return m_dbList; }
    TDb *Db() const { return m_db; }

protected:
    // Orders the items (their objects go with them); `less` compares two items.
    void SortItems(const std::function<bool(const TBoListItem &, const TBoListItem &)> &less);

private:
    int IndexOfID(qint32 id);

    TBoFactory m_itemClass;
    TDbList *m_dbList;
    TDb *m_db;
    std::vector<std::unique_ptr<TBoListItem>> m_items;
};
