#pragma once
// Small types shared by the dataset family: states, field types and kinds, options, data
// events, bookmarks and the signatures of the events.

#include "platform/core/Exceptions.h"

#include <QtCore/QByteArray>
#include <QtCore/QFlags>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>

class TDataSet;
class TDataSource;
class TField;

// The state of a dataset; see the state diagram in TDataSet.h.
enum TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
};

// Field data types. Each Paradox field type maps to one of them (TTable.h lists the mapping).
enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
};

// The name of a field type as messages show it ("Integer", "String", ...).
QString FieldTypeName(TFieldType type);

enum TFieldKind { fkData, fkCalculated, fkLookup };

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// What an OnEditError / OnPostError / OnDeleteError handler decides.
enum TDataAction {
    daFail,  // the error goes on to the caller
    daAbort, // the operation ends with the silent abort (EAbort): no message
    daRetry, // the operation is tried again
};

enum TLocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

enum TFilterOption { foCaseInsensitive = 0x1, foNoPartialCompare = 0x2 };
Q_DECLARE_FLAGS(TFilterOptions, TFilterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFilterOptions)

enum TIndexOption {
    ixPrimary = 0x1,
    ixUnique = 0x2,
    ixDescending = 0x4,
    ixCaseInsensitive = 0x8,
};
Q_DECLARE_FLAGS(TIndexOptions, TIndexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TIndexOptions)

// Notifications a dataset sends to its data sources and through them to the data links.
enum TDataEvent {
    deFieldChange,     // a field's value changed (field given)
    deRecordChange,    // the current record changed as a whole (edit began, field = null)
    deDataSetChange,   // the records shown changed (open, first, last, refresh, post, ...)
    deDataSetScroll,   // the current record moved (next, prior, move by)
    deLayoutChange,    // the way records are shown changed (marks, fields)
    deUpdateRecord,    // controls are to write their pending text into the fields
    deUpdateState,     // the dataset's state changed
    deCheckBrowseMode, // the dataset is about to leave edit/insert/set-key state
    deFocusControl,    // the control of a field is to take the focus (field given)
};

// A record's position in the stable byte form of the storage (for a Paradox table: the raw
// primary-key bytes, or the record number of an unkeyed table). Empty = no record. The form
// survives closing and reopening the table, so it may be stored (as text) and used later.
using TBookmark = QByteArray;

// Event signatures. Every event is a single replaceable handler (empty = none).
using TDataSetNotifyEvent = std::function<void(TDataSet *)>;
using TDataSetErrorEvent = std::function<void(TDataSet *, EDatabaseError &, TDataAction &)>;
using TFilterRecordEvent = std::function<void(TDataSet *, bool &accept)>;
using TFieldNotifyEvent = std::function<void(TField *)>;
using TFieldGetTextEvent = std::function<void(TField *, QString &text, bool displayText)>;
using TFieldSetTextEvent = std::function<void(TField *, const QString &text)>;
using TDataChangeEvent = std::function<void(TDataSource *, TField *)>;
using TDataSourceNotifyEvent = std::function<void(TDataSource *)>;
