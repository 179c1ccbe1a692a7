#pragma once
// What the global data module needs of the reader of an older installation's DOS-era tables:
// those data files do not describe their record layouts, so the module hands the reader one
// field per layout row of its metadata tables ("GZIETBLS.DB", "GZIEFLDS.DB"). The import
// subsystem (a higher layer) owns the reader and the catalogue of tables (TKelmData and
// TKelmCatalog, importexport/KelmData.h) and makes them implement these two interfaces; the
// module only describes and opens.

#include "platform/core/Exceptions.h"

#include <QtCore/QString>

#include <memory>

// A failure of the old-data reader or of its description.
class EKelmDataError : public Exception {
public:
    using Exception::Exception;
};

// The field kinds of the old format, by the layout row's Typ letter.
enum class TKelmFieldKind {
    Date,   // "@", "D", "T": Mask
    Text,   // "A": Size, Coded
    Byte,   // "B"
    Fixed,  // "F": L1 length, L2 decimals
    Memo,   // "M": Coded
    Packed, // "N": L1 digits
    Real,   // "R"
};

// One layout row: where the field lies in the record and how it is read.
struct TKelmFieldDef {
    TKelmFieldKind Kind = TKelmFieldKind::Text;
    int Offset = 0;
    QString Field;
    QString Mask;
    int Size = 0;
    int L1 = 0;
    int L2 = 0;
    bool Coded = false;
};

// A reader of one table of an older installation.
class TKelmDataInterface {
public:
    virtual ~TKelmDataInterface() = default;
    // Appends a field to the reader's field list, in the order given; a layout row the format
    // does not allow raises EKelmDataError.
    virtual void AddField(const TKelmFieldDef &field) = 0;
    // Opens the file; never raises: a file that cannot be read leaves the reader inactive.
    virtual void Open() = 0;
    virtual bool Active() const = 0;
    // Why the last opening left the reader inactive (empty when it opened or was not tried).
    virtual QString DuvodNeotevreni() const { return {}; }
};

// The catalogue of an older installation's tables. HasEntry makes the entry of the name the
// current one; EntryFile and DataFolder answer for the current entry.
class TKelmCatalogInterface {
public:
    virtual ~TKelmCatalogInterface() = default;
    virtual bool HasEntry(const QString &tableName) = 0;
    // The entry's file field (it may carry a folder).
    virtual QString EntryFile() const = 0;
    // The folder of the entry's data: the program folder, the first or the second data folder
    // by the entry's kind.
    virtual QString DataFolder(const QString &programFolder, const QString &dataFolder1,
                               const QString &dataFolder2) const = 0;
    // A new, closed reader of the file in the folder.
    virtual std::unique_ptr<TKelmDataInterface> CreateData(const QString &folder, bool indexed,
                                                           const QString &fileName) = 0;
};
