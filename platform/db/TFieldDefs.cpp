/*
 * Turns descriptions of stored fields into field objects and keeps the list of those descriptions.
 * CreateField picks the class through CreateFieldOfType, then copies name, size and required flag
 * onto the new object; attaching it to a dataset is left to the caller. The list takes its
 * numbering from the order of Add, is searched by name without regard to letter case, and is read
 * anew by the dataset on Update.
 */
#include "platform/db/TFieldDefs.h"

#include "platform/db/TBlobFields.h"
#include "platform/db/TBooleanField.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDateTimeFields.h"
#include "platform/db/TNumericFields.h"
#include "platform/db/TStringField.h"

TField *CreateFieldOfType(TFieldType type, QObject *owner) {
    switch (type) {
    case ftString:
        return new TStringField(owner);
    case ftSmallint:
        return new TSmallintField(owner);
    case ftInteger:
        return new TIntegerField(owner);
    case ftWord:
        return new TWordField(owner);
    case ftAutoInc:
        return new TAutoIncField(owner);
    case ftBoolean:
        return new TBooleanField(owner);
    case ftFloat:
        return new TFloatField(owner);
    case ftCurrency:
        return new TCurrencyField(owner);
    case ftBCD:
        return new TBCDField(owner);
    case ftDate:
        return new TDateField(owner);
    case ftTime:
        return new TTimeField(owner);
    case ftDateTime:
        return new TDateTimeField(owner);
    case ftMemo:
        return new TMemoField(owner);
    case ftFmtMemo:
        return new TFmtMemoField(owner);
    case ftGraphic:
        return new TGraphicField(owner);
    case ftBytes:
        return new TBytesField(owner);
    // These three have no class of their own and become a TBlobField below, so the result is never
    // nullptr. With no default label, a compiler that checks enum switches can report a type added
    // later.
    case ftBlob:
    case ftParadoxOle:
    case ftUnknown:
        break;
    }
    return new TBlobField(owner);
}

TField *TFieldDef::CreateField(QObject *owner) const {
    TField *f = CreateFieldOfType(DataType, owner);
    f->SetFieldName(Name);
    if (DataType == ftString || DataType == ftBCD || DataType == ftBytes || DataType == ftMemo ||
        DataType == ftFmtMemo || DataType == ftBlob || DataType == ftGraphic || DataType == ftParadoxOle)
        f->SetSize(Size);
    f->SetRequired(Required);
    // The engine numbers autoincrement fields itself.
    if (DataType == ftAutoInc)
        f->SetReadOnly(true);
    return f;
}

void TFieldDefs::Add(const QString &name, TFieldType type, int size, bool required) {
    TFieldDef def(name, type, size, required);
    // The count before the append is the position: the first definition gets 0, the third 2. A
    // list being refilled must be cleared first, or the numbers run on.
    def.FieldNo = Count();
    m_items.push_back(def);
}

int TFieldDefs::IndexOf(const QString &name) const {
    for (int i = 0; i < Count(); ++i)
        if (m_items[std::size_t(i)].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const TFieldDef *TFieldDefs::Find(const QString &name) const {
    const int i = IndexOf(name);
    // Points into the vector, so it holds only until the next Add, Clear or Update.
    return i < 0 ? nullptr : &m_items[std::size_t(i)];
}

void TFieldDefs::Update() {
    if (m_dataSet)
        m_dataSet->InternalInitFieldDefs();
}
