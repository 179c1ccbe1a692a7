#pragma once
// The seam between a dataset and its storage. A descendant of TDataSet (TTable over the Paradox
// engine, a query over a result set) hands the dataset its records through these interfaces;
// the dataset itself never sees the storage's own record types.

#include "platform/db/DbTypes.h"

#include <QtCore/QVariant>

// One record: values by field number (the position of the field in the storage, from 0).
// Values are in the forms of the storage (TField converts), an invalid QVariant is Null.
class TRecordBuffer {
public:
    virtual ~TRecordBuffer() = default;
    virtual QVariant GetValue(int fieldNo) const = 0;
    virtual bool IsNull(int fieldNo) const { return !GetValue(fieldNo).isValid(); }
    // Typed reads for scans (Null gives the empty text and zero); a storage may answer them
    // without building a QVariant.
    virtual QString GetString(int fieldNo) const { return GetValue(fieldNo).toString(); }
    virtual qint64 GetInteger(int fieldNo) const { return GetValue(fieldNo).toLongLong(); }
    virtual double GetFloat(int fieldNo) const { return GetValue(fieldNo).toDouble(); }
    // Stores a value; throws EConvertError (text too long, number out of range, wrong type)
    // and leaves the record unchanged. Views of stored records refuse every write.
    virtual void SetValue(int fieldNo, const QVariant &value) = 0;
};

// An independent walk over a dataset's records in the dataset's order and range, which does not
// move the dataset itself (record count under a filter, Locate, Lookup).
class TRecordScan {
public:
    virtual ~TRecordScan() = default;
    virtual bool First() = 0;
    virtual bool Next() = 0;
    // Positions on the first record whose leading index values equal `key` (storages with
    // an ordered index); false when the storage cannot seek or nothing matches.
    virtual bool Seek(const QVariantList &key) {
        Q_UNUSED(key);
        return false;
    }
    // Moves to a bookmarked record of the range; false when there is none.
    virtual bool GotoBookmark(const TBookmark &bookmark) = 0;
    virtual const TRecordBuffer *Current() = 0;
    virtual TBookmark Bookmark() = 0;
};
