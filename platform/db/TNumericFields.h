#pragma once
// Numeric fields. TNumericField carries the display and edit formats ("#0.00", ",0.00"; see
// platform/core/Formatting.h) and aligns right. The integer family (TIntegerField and its
// descendants TSmallintField, TWordField, TAutoIncField) checks its range before anything is
// written; the float family (TFloatField, TCurrencyField) and TBCDField take any finite number.

#include "platform/db/TField.h"

class TNumericField : public TField {
    Q_OBJECT
public:
    const QString &DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format);
    const QString &EditFormat() const { return m_editFormat; }
    void SetEditFormat(const QString &format);
    // Numbers of any kind and their texts; Null clears.
    void SetAsVariant(const QVariant &value) override;

protected:
    TNumericField(TFieldType type, QObject *owner);
    virtual void SetWholeNumber(qint64 value);

private:
    QString m_displayFormat;
    QString m_editFormat;
};

class TIntegerField : public TNumericField {
    Q_OBJECT
public:
    explicit TIntegerField(QObject *owner = nullptr);

    QString AsString() const override;
    void SetAsString(const QString &value) override;
    qint32 AsInteger() const override;
    void SetAsInteger(qint32 value) override;
    double AsFloat() const override;
    // Rounds half away from zero.
    void SetAsFloat(double value) override;
    QVariant AsVariant() const override;

    qint64 MinValue() const { return m_min; }
    qint64 MaxValue() const { return m_max; }

protected:
    TIntegerField(TFieldType type, qint64 min, qint64 max, QObject *owner);
    QString GetText(bool displayText) const override;
    int DefaultDisplayWidth() const override { return 11; }
    void SetWholeNumber(qint64 value) override;
    void SetInteger(qint64 value);

private:
    qint64 m_min;
    qint64 m_max;
};

class TSmallintField : public TIntegerField {
    Q_OBJECT
public:
    explicit TSmallintField(QObject *owner = nullptr);

protected:
    int DefaultDisplayWidth() const override { return 6; }
};

class TWordField : public TIntegerField {
    Q_OBJECT
public:
    explicit TWordField(QObject *owner = nullptr);

protected:
    int DefaultDisplayWidth() const override { return 5; }
};

// Paradox "+": a blank value gets the next number when the record is inserted. A field the
// dataset creates itself is read-only.
class TAutoIncField : public TIntegerField {
    Q_OBJECT
public:
    explicit TAutoIncField(QObject *owner = nullptr);
};

class TFloatField : public TNumericField {
    Q_OBJECT
public:
    explicit TFloatField(QObject *owner = nullptr);

    QString AsString() const override;
    void SetAsString(const QString &value) override;
    double AsFloat() const override;
    void SetAsFloat(double value) override;
    QVariant AsVariant() const override;

    // Shown as an amount of money ("1 234,50 Kč") when no display format is set.
    bool Currency() const { return m_currency; }
    void SetCurrency(bool currency);

protected:
    TFloatField(TFieldType type, QObject *owner);
    QString GetText(bool displayText) const override;

private:
    bool m_currency = false;
};

// Paradox "$".
class TCurrencyField : public TFloatField {
    Q_OBJECT
public:
    explicit TCurrencyField(QObject *owner = nullptr);
};

// Paradox "#": a decimal number with Size decimals.
class TBCDField : public TFloatField {
    Q_OBJECT
public:
    explicit TBCDField(QObject *owner = nullptr);
};
