/*
 * Gives fields their shared behaviour and keeps a dataset's fields searchable by name. Apart from
 * a value being validated, TField reads and writes its data through the dataset, and its typed
 * accessors raise unless a subclass overrides them. TFields keeps the fields in order and indexes
 * them by name without regard to case, with two caches in front for repeated lookups. List and
 * index must agree, so a rename or a move to another dataset updates them and is refused while the
 * dataset is active.
 */
#include "platform/db/TField.h"

#include "platform/db/DbConsts.h"
#include "platform/db/TDataSet.h"

#include <algorithm>
#include <cstring>

TField::TField(TFieldType type, QObject *owner) : QObject(owner), m_dataType(type) {}

TField::~TField() {
    if (m_dataSet)
        m_dataSet->FieldDestroyed(this);
}

void TField::SetFieldName(const QString &name) {
    if (m_dataSet && m_dataSet->Active())
        DatabaseError(dbmsg::DataSetOpen, m_dataSet->DescriptiveName());
    m_fieldName = name;
    // The index is keyed by name, so it has to be rebuilt after the name changes; otherwise the
    // field would still be found under the old one.
    if (m_dataSet)
        m_dataSet->m_fields.Reindex();
}

void TField::SetDataSet(TDataSet *dataSet) {
    if (dataSet == m_dataSet)
        return;
    // Both the dataset being left and the one being joined must be closed; the message names the
    // one that is open.
    if ((m_dataSet && m_dataSet->Active()) || (dataSet && dataSet->Active()))
        DatabaseError(dbmsg::DataSetOpen,
                      (m_dataSet && m_dataSet->Active() ? m_dataSet : dataSet)->DescriptiveName());
    // The field leaves the old list before it enters the new one, so it is never in two lists.
    // Null as the new dataset just detaches it.
    if (m_dataSet)
        m_dataSet->m_fields.Remove(this);
    m_dataSet = dataSet;
    if (dataSet)
        dataSet->m_fields.Add(this);
}

int TField::Index() const {
    return m_dataSet ? m_dataSet->Fields().IndexOf(this) : -1;
}

void TField::SetSize(int size) {
    if (m_dataSet && m_dataSet->Active())
        DatabaseError(dbmsg::DataSetOpen, m_dataSet->DescriptiveName());
    m_size = size;
}

void TField::SetFieldKind(TFieldKind kind) {
    if (m_dataSet && m_dataSet->Active())
        DatabaseError(dbmsg::DataSetOpen, m_dataSet->DescriptiveName());
    m_fieldKind = kind;
}

TDataSet *TField::LookupDataSet() const {
    return qobject_cast<TDataSet *>(m_lookupDataSet.data());
}

void TField::SetLookupDataSet(TDataSet *dataSet) {
    m_lookupDataSet = dataSet;
}

bool TField::IsIndexField() const {
    return m_dataSet && m_fieldKind == fkData && m_dataSet->IsIndexField(this);
}

void TField::SetDisplayLabel(const QString &label) {
    m_displayLabel = label;
    if (m_dataSet)
        m_dataSet->DataEvent(deLayoutChange);
}

void TField::SetDisplayWidth(int width) {
    m_displayWidth = width;
    if (m_dataSet)
        m_dataSet->DataEvent(deLayoutChange);
}

void TField::SetAlignment(TAlignment alignment) {
    m_alignment = alignment;
    if (m_dataSet)
        m_dataSet->DataEvent(deLayoutChange);
}

void TField::SetVisible(bool visible) {
    m_visible = visible;
    if (m_dataSet)
        m_dataSet->DataEvent(deLayoutChange);
}

QVariant TField::GetData() const {
    // During validation, readers get the value under test instead of the one in the record, so
    // IsNull and the accessors built on GetData judge the new value.
    if (m_validating)
        return m_validatingValue;
    if (!m_dataSet)
        return {};
    return m_dataSet->GetFieldData(this);
}

void TField::SetData(const QVariant &value) {
    // Writing without a dataset raises, whereas reading without one gives null.
    if (!m_dataSet)
        DatabaseError(dbmsg::NoFieldDataSet, DisplayName());
    m_dataSet->SetFieldData(this, value);
}

const TRecordBuffer *TField::StoredBuffer() const {
    // Null tells the caller that the value cannot be taken from the record buffer: it is under
    // validation, calculated or looked up, has no field number, or there is no dataset.
    if (m_validating || m_fieldKind != fkData || m_fieldNo < 0 || !m_dataSet)
        return nullptr;
    return m_dataSet->ActiveBuffer();
}

bool TField::IsNull() const {
    // Null means an invalid QVariant, so an empty string counts as a value.
    return !GetData().isValid();
}

void TField::Clear() {
    SetData(QVariant());
}

void TField::AccessError(const QString &typeName) const {
    DatabaseError(dbmsg::FieldAccess, DisplayName(), typeName);
}

void TField::ConvertError(const char16_t *message, const QString &text) const {
    DatabaseError(message, text, DisplayName());
}

QString TField::AsString() const {
    // AccessError raises and does not come back, which is why this and the accessors below need no
    // return value.
    AccessError(QStringLiteral("String"));
}
void TField::SetAsString(const QString &) {
    AccessError(QStringLiteral("String"));
}
qint32 TField::AsInteger() const {
    AccessError(QStringLiteral("Integer"));
}
void TField::SetAsInteger(qint32) {
    AccessError(QStringLiteral("Integer"));
}
double TField::AsFloat() const {
    AccessError(QStringLiteral("Float"));
}
void TField::SetAsFloat(double) {
    AccessError(QStringLiteral("Float"));
}
bool TField::AsBoolean() const {
    AccessError(QStringLiteral("Boolean"));
}
void TField::SetAsBoolean(bool) {
    AccessError(QStringLiteral("Boolean"));
}
TDateTime TField::AsDateTime() const {
    AccessError(QStringLiteral("DateTime"));
}
void TField::SetAsDateTime(TDateTime) {
    AccessError(QStringLiteral("DateTime"));
}
QVariant TField::AsVariant() const {
    return GetData();
}
void TField::SetAsVariant(const QVariant &value) {
    if (!value.isValid() || value.isNull()) {
        Clear();
        return;
    }
    // Other values go through text, so a subclass that overrides only SetAsString accepts variants
    // too.
    SetAsString(value.toString());
}

QString TField::GetText(bool) const {
    return IsNull() ? QString() : AsString();
}

QString TField::Text() const {
    // The handler replaces GetText altogether, and a handler that leaves text alone gives an empty
    // one. It must not call Text() on the same field, or it would call itself without end.
    if (OnGetText) {
        QString text;
        OnGetText(const_cast<TField *>(this), text, false);
        return text;
    }
    return GetText(false);
}

QString TField::DisplayText() const {
    if (OnGetText) {
        QString text;
        OnGetText(const_cast<TField *>(this), text, true);
        return text;
    }
    return GetText(true);
}

void TField::SetText(const QString &text) {
    // With a handler set, nothing is stored here; the handler has to write the value itself.
    if (OnSetText)
        OnSetText(this, text);
    else
        SetAsString(text);
}

bool TField::CanModify() const {
    if (m_readOnly || !m_dataSet)
        return false;
    // A calculated field can be written only while the dataset is computing such fields, and a
    // lookup field not at all. Only the remaining kinds ask the dataset.
    if (m_fieldKind == fkCalculated)
        return m_dataSet->State() == dsCalcFields;
    if (m_fieldKind == fkLookup)
        return false;
    return m_dataSet->CanModify();
}

void TField::FocusControl() {
    if (m_dataSet)
        m_dataSet->DataEvent(deFocusControl, this);
}

// --- TFields -------------------------------------------------------------------------------

std::size_t TFields::FoldedHash::operator()(const QString &name) const {
    // Names that differ only in case must hash alike, or the index would miss them. "Id" and "ID"
    // both fold to 105 and 100 and give 105 * 31 + 100 = 3355.
    std::size_t h = 0;
    for (const QChar c : name) {
        // Surrogates are left out: folding treats the pair as one code point.
        if (c.isSurrogate())
            continue;
        const char16_t u = c.unicode();
        const char16_t folded =
            u < 0x80 ? char16_t(u >= u'A' && u <= u'Z' ? u + 32 : u) : c.toCaseFolded().unicode();
        h = h * 31 + folded;
    }
    return h;
}

TField *TFields::FindField(const QString &name) const {
    // The exact spelling is tried first, which saves the folding. Names not found are not
    // remembered, so asking for them again does the full search.
    if (TField *known = m_bySpelling.value(name))
        return known;
    const auto it = m_byName.find(name);
    if (it == m_byName.end())
        return nullptr;
    // A deep copy: the name asked with may be raw data over a buffer that does not last.
    m_bySpelling.insert(QString(name.constData(), name.size()), it->second);
    return it->second;
}

TField *TFields::FieldByName(const QString &name) const {
    TField *f = FindField(name);
    if (!f)
        DatabaseError(dbmsg::FieldNotFound, name);
    return f;
}

TField *TFields::FindFieldLatin1(const char *name) const {
    // The cache is keyed by the address of the text, and an address may hold other text later. If
    // a buffer had "ID" and now has "NAME", the address is found but strcmp differs, and the full
    // search below replaces the entry.
    const auto it = m_byLatin1.constFind(name);
    if (it != m_byLatin1.cend() && std::strcmp(it->text.constData(), name) == 0)
        return it->field;
    TField *f = FindField(QString::fromLatin1(name));
    if (f) {
        if (m_byLatin1.size() >= 1024) // texts of passing buffers, not literals: kept few
            m_byLatin1.clear();
        m_byLatin1.insert(name, TLatin1Name{f, QByteArray(name)});
    }
    return f;
}

TField *TFields::FieldByLatin1(const char *name) const {
    TField *f = FindFieldLatin1(name);
    if (!f)
        DatabaseError(dbmsg::FieldNotFound, QString::fromLatin1(name));
    return f;
}

int TFields::IndexOf(const TField *field) const {
    const auto it = std::find(m_list.begin(), m_list.end(), field);
    // The position is also what TField::Index() returns; -1 means the field is not in the list.
    return it == m_list.end() ? -1 : int(it - m_list.begin());
}

void TFields::Add(TField *field) {
    // The caches hold field pointers, so each method that changes the list or the index calls
    // Forget() first.
    Forget();
    m_list.push_back(field);
    m_byName.emplace(field->FieldName(), field); // an earlier field of the name stays found
}

void TFields::Remove(TField *field) {
    Forget();
    m_list.erase(std::remove(m_list.begin(), m_list.end(), field), m_list.end());
    // The lookup uses the field's present name, so the name must not have changed since the last
    // Add or Reindex. If another field holds the name, the index is already right.
    const auto it = m_byName.find(field->FieldName());
    if (it == m_byName.end() || it->second != field)
        return;
    m_byName.erase(it);
    // Fewer names than fields: a later field of the same name may now be the one found.
    if (m_byName.size() < m_list.size())
        for (TField *f : m_list)
            if (FoldedEqual()(f->FieldName(), field->FieldName())) {
                // With fields "A", "a" and "B", removing "A" leaves two fields but one indexed
                // name, so the list is searched and "a" takes over. The first match in list order
                // wins, as in Reindex.
                m_byName.emplace(f->FieldName(), f);
                break;
            }
}

void TFields::Clear() {
    Forget();
    m_list.clear();
    m_byName.clear();
}

void TFields::Reindex() {
    Forget();
    m_byName.clear();
    // Going in list order, emplace keeps the first field of a repeated name, the same one Add
    // would have kept.
    for (TField *f : m_list)
        m_byName.emplace(f->FieldName(), f);
}

QStringList SplitFieldNames(const QString &names) {
    QStringList out;
    // Blank parts are dropped: " ID; ;NAME;" gives "ID" and "NAME", and an empty text gives an
    // empty list.
    for (const QString &part : names.split(u';')) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

std::vector<TField *> FieldsByNames(const TFields &fields, const QString &names) {
    std::vector<TField *> out;
    // The fields come in the order of the names, repeats included. The first unknown name raises,
    // so no partial result is returned.
    for (const QString &name : SplitFieldNames(names))
        out.push_back(fields.FieldByName(name));
    return out;
}
