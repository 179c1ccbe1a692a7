#pragma once
// Date and time fields: TDateTimeField (Paradox @), TDateField (D), TTimeField (T). Values are
// TDateTime through AsDateTime and QDateTime / QDate / QTime through AsVariant. Texts use the
// DisplayFormat when set, else the Czech defaults "d.m.yyyy", "h:nn:ss" and both together.

#include "platform/db/TField.h"

class TDateTimeField : public TField {
    Q_OBJECT
public:
    explicit TDateTimeField(QObject *owner = nullptr);

    TDateTime AsDateTime() const override;
    void SetAsDateTime(TDateTime value) override;
    double AsFloat() const override;
    void SetAsFloat(double value) override;
    QString AsString() const override;
    void SetAsString(const QString &value) override;
    QVariant AsVariant() const override;
    void SetAsVariant(const QVariant &value) override;

    const QString &DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format);

protected:
    TDateTimeField(TFieldType type, QObject *owner);
    QString GetText(bool displayText) const override;
    int DefaultDisplayWidth() const override { return 18; }

private:
    QString m_displayFormat;
};

class TDateField : public TDateTimeField {
    Q_OBJECT
public:
    explicit TDateField(QObject *owner = nullptr);

protected:
    int DefaultDisplayWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField {
    Q_OBJECT
public:
    explicit TTimeField(QObject *owner = nullptr);

protected:
    int DefaultDisplayWidth() const override { return 8; }
};
