#pragma once
// A logical field (Paradox L). Its texts are DisplayValues "true text;false text" (default
// "True;False"); setting a text accepts any leading part of either, letter case ignored.

#include "platform/db/TField.h"

class TBooleanField : public TField {
    Q_OBJECT
public:
    explicit TBooleanField(QObject *owner = nullptr);

    bool AsBoolean() const override;
    void SetAsBoolean(bool value) override;
    QString AsString() const override;
    void SetAsString(const QString &value) override;
    QVariant AsVariant() const override;
    void SetAsVariant(const QVariant &value) override;

    QString DisplayValues() const { return m_trueText + u';' + m_falseText; }
    void SetDisplayValues(const QString &values);

protected:
    int DefaultDisplayWidth() const override { return 5; }

private:
    QString m_trueText = QStringLiteral("True");
    QString m_falseText = QStringLiteral("False");
};
