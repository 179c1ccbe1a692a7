#pragma once
// A text field (Paradox A). Blank text is Null. Text longer than the stored field is refused
// with EDatabaseError; the declared Size (default 20) only guides controls while the file's size
// decides what fits.

#include "platform/db/TField.h"

class TStringField : public TField {
    Q_OBJECT
public:
    explicit TStringField(QObject *owner = nullptr);

    QString AsString() const override;
    void SetAsString(const QString &value) override;
    qint32 AsInteger() const override;
    void SetAsInteger(qint32 value) override;
    double AsFloat() const override;
    void SetAsFloat(double value) override;
    // True when the text begins with Y, y, T or t.
    bool AsBoolean() const override;
    void SetAsBoolean(bool value) override; // "T" / "F"
    TDateTime AsDateTime() const override;
    void SetAsDateTime(TDateTime value) override;
    void SetAsVariant(const QVariant &value) override;

    // The most characters a value may have: the stored field's size once open, else Size.
    int MaxLength() const;

protected:
    QString GetText(bool displayText) const override;
    int DefaultDisplayWidth() const override { return Size() > 0 ? Size() : 20; }
};
