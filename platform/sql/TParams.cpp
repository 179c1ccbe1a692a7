/*
 * Keeps each query parameter as one QVariant with a declared type and a bound mark. The typed
 * setters write all three through one private function, while the readers convert on the way out
 * and turn Null into an empty, zero or invalid result. The list owns its parameters by pointer,
 * looks them up by name, and carries matching ones over when the names are rebuilt.
 */
#include "platform/sql/TParams.h"

#include "platform/core/Exceptions.h"

void TParam::set(const QVariant &value, TFieldType type) {
    m_value = value;
    m_dataType = type;
    m_bound = true;
}

// Leaves the declared type as it was, unlike the typed setters.
void TParam::SetValue(const QVariant &value) {
    m_value = value;
    m_bound = true;
}

void TParam::Clear() {
    m_value = QVariant();
    m_bound = true;
}

QString TParam::AsString() const {
    return IsNull() ? QString() : m_value.toString();
}
void TParam::SetAsString(const QString &value) {
    set(value, ftString);
}
int TParam::AsInteger() const {
    return IsNull() ? 0 : m_value.toInt();
}
void TParam::SetAsInteger(int value) {
    set(value, ftInteger);
}
double TParam::AsFloat() const {
    return IsNull() ? 0.0 : m_value.toDouble();
}
void TParam::SetAsFloat(double value) {
    set(value, ftFloat);
}
void TParam::SetAsCurrency(double value) {
    set(value, ftCurrency);
}
bool TParam::AsBoolean() const {
    return !IsNull() && m_value.toBool();
}
void TParam::SetAsBoolean(bool value) {
    set(value, ftBoolean);
}
QDate TParam::AsDate() const {
    if (m_value.typeId() == QMetaType::QDateTime)
        return m_value.toDateTime().date();
    return m_value.toDate();
}
// An invalid date is stored as an empty QVariant, so the parameter reads as Null yet is bound with
// type ftDate.
void TParam::SetAsDate(const QDate &value) {
    set(value.isValid() ? QVariant(value) : QVariant(), ftDate);
}
QTime TParam::AsTime() const {
    if (m_value.typeId() == QMetaType::QDateTime)
        return m_value.toDateTime().time();
    return m_value.toTime();
}
void TParam::SetAsTime(const QTime &value) {
    set(value.isValid() ? QVariant(value) : QVariant(), ftTime);
}
QDateTime TParam::AsDateTime() const {
    // A plain date becomes midnight in UTC, so no local clock change can shift it.
    if (m_value.typeId() == QMetaType::QDate)
        return QDateTime(m_value.toDate(), QTime(0, 0), Qt::UTC);
    return m_value.toDateTime();
}
void TParam::SetAsDateTime(const QDateTime &value) {
    set(value.isValid() ? QVariant(value) : QVariant(), ftDateTime);
}

TParam &TParams::Items(int index) const {
    if (index < 0 || index >= Count())
        throw EDatabaseError(
            QStringLiteral("Parametr č. %1 neexistuje (dotaz má %2 parametrů).").arg(index).arg(Count()));
    return *m_items[std::size_t(index)];
}

TParam *TParams::FindParam(const QString &name) const {
    // Unnamed parameters are skipped, so an empty name finds nothing; those are reached by index.
    for (const auto &p : m_items)
        if (!p->Name().isEmpty() && p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TParam &TParams::ParamByName(const QString &name) const {
    if (TParam *p = FindParam(name))
        return *p;
    throw EDatabaseError(QStringLiteral("Parametr %1 v dotazu neexistuje.").arg(name));
}

void TParams::Rebuild(const std::vector<QString> &names) {
    std::vector<std::unique_ptr<TParam>> items;
    for (const QString &name : names) {
        std::unique_ptr<TParam> kept;
        if (!name.isEmpty())
            for (auto &old : m_items)
                if (old && old->Name().compare(name, Qt::CaseInsensitive) == 0) {
                    // Moving out leaves a null slot, which the test of old skips for later names.
                    // Going from Od, Do to Do, X keeps the Do object, creates X and destroys Od in
                    // the final assignment.
                    kept = std::move(old);
                    break;
                }
        items.push_back(kept ? std::move(kept) : std::make_unique<TParam>(name));
    }
    m_items = std::move(items);
}
