#pragma once
// TField: one field of a dataset's current record, and TFields, the ordered list of them.
//
// A field reads and writes the record the dataset's state selects (the record shown, the
// record being edited or inserted, the search key, the record being filtered or calculated;
// see TDataSet.h). Values are QVariant; an invalid QVariant is Null. Blank text is Null, as in
// Paradox tables.
//
// Ownership: a persistent field is created by a data module with the module as its owner
// (QObject parent) and attached with SetDataSet; its size may differ from the file's (the file
// decides what can be stored, the declared size serves the controls). A dataset without
// persistent fields creates one field per stored field when it opens (owned by the dataset,
// destroyed when it closes).
//
// Writing a value (SetAsString, SetAsInteger, ..., SetValue, SetText, Clear), in this order:
//   1. the dataset must be in edit, insert or set-key state (or calculating, for calculated
//      fields), the field must not be read-only; else EDatabaseError;
//   2. the value is converted to the field's type; a value of a wrong kind, text longer than the
//      stored field or a number out of range raises EDatabaseError naming the field and nothing
//      changes;
//   3. OnValidate runs with the new value visible through the field; an exception there keeps
//      the old value;
//   4. the value is stored, the dataset becomes Modified, calculated fields are recomputed when
//      AutoCalcFields is on;
//   5. OnChange runs, then the data sources are told (deFieldChange).
// In set-key state only steps 1, 2 and 4 apply (a search key is not a change of the record).
//
// Reading with a conversion the type does not offer (AsBoolean of a date) raises EDatabaseError.

#include "platform/core/TDateTime.h"
#include "platform/db/DbTypes.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <unordered_map>
#include <vector>

class TDataSet;
class TRecordBuffer;

class TField : public QObject {
    Q_OBJECT
public:
    ~TField() override;

    // --- identity ----------------------------------------------------------------------------
    const QString &FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    TDataSet *DataSet() const { return m_dataSet; }
    // Attaches the field to a dataset (appended to its Fields) or detaches it (nullptr). The
    // dataset must be closed.
    void SetDataSet(TDataSet *dataSet);
    // Position of the stored field (from 0); -1 for calculated and lookup fields and while the
    // dataset is closed.
    int FieldNo() const { return m_fieldNo; }
    // Position in the dataset's Fields.
    int Index() const;
    TFieldType DataType() const { return m_dataType; }
    // Characters of a string field, decimals of a BCD field, bytes of a bytes field.
    int Size() const { return m_size; }
    void SetSize(int size);
    // The size and type of the stored field once the dataset is open (0, ftUnknown before).
    int StoredSize() const { return m_storedSize; }
    TFieldType StoredType() const { return m_storedType; }
    TFieldKind FieldKind() const { return m_fieldKind; }
    void SetFieldKind(TFieldKind kind);
    bool Calculated() const { return m_fieldKind == fkCalculated; }
    bool Lookup() const { return m_fieldKind == fkLookup; }
    virtual bool IsBlob() const { return false; }
    // Whether the field belongs to the dataset's current index (set-key state writes only those).
    bool IsIndexField() const;

    // --- display -----------------------------------------------------------------------------
    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void SetDisplayLabel(const QString &label);
    QString DisplayName() const { return DisplayLabel(); }
    int DisplayWidth() const { return m_displayWidth > 0 ? m_displayWidth : DefaultDisplayWidth(); }
    void SetDisplayWidth(int width);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool Required() const { return m_required; }
    void SetRequired(bool required) { m_required = required; }
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // --- lookup definition (FieldKind fkLookup) ----------------------------------------------
    // The value is LookupDataSet->Lookup(LookupKeyFields, values of KeyFields, LookupResultField).
    TDataSet *LookupDataSet() const;
    void SetLookupDataSet(TDataSet *dataSet);
    const QString &KeyFields() const { return m_keyFields; }
    void SetKeyFields(const QString &names) { m_keyFields = names; }
    const QString &LookupKeyFields() const { return m_lookupKeyFields; }
    void SetLookupKeyFields(const QString &names) { m_lookupKeyFields = names; }
    const QString &LookupResultField() const { return m_lookupResultField; }
    void SetLookupResultField(const QString &name) { m_lookupResultField = name; }

    // --- values ------------------------------------------------------------------------------
    bool IsNull() const;
    void Clear();
    virtual QString AsString() const;
    virtual void SetAsString(const QString &value);
    virtual qint32 AsInteger() const;
    virtual void SetAsInteger(qint32 value);
    virtual double AsFloat() const;
    virtual void SetAsFloat(double value);
    virtual bool AsBoolean() const;
    virtual void SetAsBoolean(bool value);
    virtual TDateTime AsDateTime() const;
    virtual void SetAsDateTime(TDateTime value);
    // The value as QVariant in the field's natural type (QString, int, double, bool, QDate,
    // QTime, QDateTime, QByteArray); invalid = Null. Setting converts from any of those.
    virtual QVariant AsVariant() const;
    virtual void SetAsVariant(const QVariant &value);
    QVariant Value() const { return AsVariant(); }
    void SetValue(const QVariant &value) { SetAsVariant(value); }

    // The edit text (OnGetText with displayText false, else the EditFormat form) and the text
    // shown (OnGetText with displayText true, else the DisplayFormat form). Setting the text
    // calls OnSetText when assigned, else converts it like SetAsString.
    QString Text() const;
    QString DisplayText() const;
    void SetText(const QString &text);

    // Whether a value can be written now (dataset modifiable, field not read-only, a data field
    // or a calculated one in calculation).
    bool CanModify() const;
    // Asks the controls of the field to take the focus (deFocusControl).
    void FocusControl();

    // --- events ------------------------------------------------------------------------------
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;
    TFieldNotifyEvent OnValidate;
    TFieldNotifyEvent OnChange;

protected:
    TField(TFieldType type, QObject *owner);

    // The stored value from the record the dataset's state selects (Null: invalid QVariant).
    QVariant GetData() const;
    // Writes a value already converted to the field's type (steps 1, 3-5 above).
    void SetData(const QVariant &value);
    // The record to read a stored field from directly (typed reads of scans); nullptr when the
    // value must come through GetData (calculated fields, validation, no record).
    const TRecordBuffer *StoredBuffer() const;

    // The default texts when no OnGetText is assigned.
    virtual QString GetText(bool displayText) const;
    virtual int DefaultDisplayWidth() const { return 10; }
    [[noreturn]] void AccessError(const QString &typeName) const;
    [[noreturn]] void ConvertError(const char16_t *message, const QString &text) const;

    void SetDataType(TFieldType type) { m_dataType = type; }

private:
    friend class TDataSet;
    friend class TFields;

    QString m_fieldName;
    TDataSet *m_dataSet = nullptr; // cleared by the dataset when it goes
    TFieldType m_dataType;
    TFieldKind m_fieldKind = fkData;
    int m_size = 0;
    int m_fieldNo = -1;
    int m_storedSize = 0;
    TFieldType m_storedType = ftUnknown;
    bool m_dynamic = false; // created by the dataset at open
    int m_calcIndex = -1;   // slot among the dataset's calculated values

    QString m_displayLabel;
    int m_displayWidth = 0;
    TAlignment m_alignment = taLeftJustify;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_required = false;
    int m_tag = 0;

    QPointer<QObject> m_lookupDataSet;
    QString m_keyFields;
    QString m_lookupKeyFields;
    QString m_lookupResultField;

    // While OnValidate runs, the field shows the value being validated.
    bool m_validating = false;
    QVariant m_validatingValue;
};

// The fields of a dataset in order. Names are found without regard to letter case.
class TFields {
public:
    int Count() const { return int(m_list.size()); }
    TField *Fields(int index) const { return m_list.at(std::size_t(index)); }
    TField *operator[](int index) const { return Fields(index); }
    // nullptr when there is no such field.
    TField *FindField(const QString &name) const;
    // EDatabaseError "Údaj 'X' nebyl nalezen." when there is no such field.
    TField *FieldByName(const QString &name) const;
    // The same for a name given as Latin-1 text, a literal mostly: after the first time the
    // field is found by the text's address, with no QString made. The text is compared too, so
    // a buffer that holds another name later is looked up anew.
    TField *FindFieldLatin1(const char *name) const;
    TField *FieldByLatin1(const char *name) const;
    int IndexOf(const TField *field) const;
    std::vector<TField *>::const_iterator begin() const { return m_list.begin(); }
    std::vector<TField *>::const_iterator end() const { return m_list.end(); }

private:
    friend class TDataSet;
    friend class TField;
    void Add(TField *field);
    void Remove(TField *field);
    void Clear();
    // Built again after a field goes or is renamed.
    void Reindex();
    // Hashes a name by its case-folded letters, so that names equal without regard to letter
    // case fall together.
    struct FoldedHash {
        std::size_t operator()(const QString &name) const;
    };
    struct FoldedEqual {
        bool operator()(const QString &a, const QString &b) const {
            return a.compare(b, Qt::CaseInsensitive) == 0;
        }
    };
    // Drops the spellings found so far (the fields or their names changed).
    void Forget() const {
        m_bySpelling.clear();
        m_byLatin1.clear();
    }
    std::vector<TField *> m_list;
    // Each name to the first field of that name (a search per field read or written).
    std::unordered_map<QString, TField *, FoldedHash, FoldedEqual> m_byName;
    // Each spelling asked for and found, to its field: the callers ask with a few spellings
    // again and again, and an exact match is cheaper than the case-folded hash and compare.
    mutable QHash<QString, TField *> m_bySpelling;
    struct TLatin1Name {
        TField *field = nullptr;
        QByteArray text;
    };
    mutable QHash<const char *, TLatin1Name> m_byLatin1;
};

// The fields named in a list "A;B;C" (EDatabaseError for an unknown name).
std::vector<TField *> FieldsByNames(const TFields &fields, const QString &names);
// "A;B;C" split at ";" with blanks trimmed; empty entries dropped.
QStringList SplitFieldNames(const QString &names);
