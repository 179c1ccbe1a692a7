#pragma once
// TParam and TParams: the parameters of a query (":Od", ":Do", "?"). Values are bound to the
// statement, never written into its text.
//
// A parameter is Bound once a value is assigned; a query with a DataSource fills each parameter
// that is not bound from the master's field of the same name.

#include "platform/db/DbTypes.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QTime>
#include <QtCore/QVariant>

#include <memory>
#include <vector>

class TParam {
public:
    explicit TParam(const QString &name = QString()) : m_name(name) {}

    const QString &Name() const { return m_name; }
    TFieldType DataType() const { return m_dataType; }
    void SetDataType(TFieldType type) { m_dataType = type; }
    bool Bound() const { return m_bound; }
    void SetBound(bool bound) { m_bound = bound; }

    // The value (invalid QVariant = Null). Setting it binds the parameter.
    const QVariant &Value() const { return m_value; }
    void SetValue(const QVariant &value);
    bool IsNull() const { return !m_value.isValid() || m_value.isNull(); }
    // Null, still bound.
    void Clear();

    QString AsString() const;
    void SetAsString(const QString &value);
    int AsInteger() const;
    void SetAsInteger(int value);
    double AsFloat() const;
    void SetAsFloat(double value);
    double AsCurrency() const { return AsFloat(); }
    void SetAsCurrency(double value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    QDate AsDate() const;
    void SetAsDate(const QDate &value);
    QTime AsTime() const;
    void SetAsTime(const QTime &value);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime &value);

private:
    void set(const QVariant &value, TFieldType type);

    QString m_name;
    TFieldType m_dataType = ftUnknown;
    QVariant m_value;
    bool m_bound = false;
};

class TParams {
public:
    int Count() const { return int(m_items.size()); }
    TParam &Items(int index) const;
    TParam &operator[](int index) const { return Items(index); }
    // The parameter of a name (letter case ignored); EDatabaseError when there is none.
    TParam &ParamByName(const QString &name) const;
    TParam *FindParam(const QString &name) const;
    void Clear() { m_items.clear(); }
    // Replaces the list by parameters of these names (empty: a "?" placeholder); a parameter
    // of a name that stays keeps its type, value and binding.
    void Rebuild(const std::vector<QString> &names);

private:
    std::vector<std::unique_ptr<TParam>> m_items;
};
