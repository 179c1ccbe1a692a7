#pragma once
// Fields whose values live in the table's .MB file: TBlobField (Paradox B; also O through
// DataType ftParadoxOle), TMemoField (M, text), TFmtMemoField (F), TGraphicField (G), and the
// fixed-size TBytesField (Y). Binary values are QByteArray; text values QString.

#include "platform/db/TField.h"

class TBlobField : public TField {
    Q_OBJECT
public:
    explicit TBlobField(QObject *owner = nullptr);

    bool IsBlob() const override { return true; }
    QByteArray AsByteArray() const;
    void SetAsByteArray(const QByteArray &value);
    // Binary data as Windows-1250 text and back.
    QString AsString() const override;
    void SetAsString(const QString &value) override;
    QVariant AsVariant() const override;
    void SetAsVariant(const QVariant &value) override;

protected:
    TBlobField(TFieldType type, QObject *owner);
    // "(BLOB)" / "(MEMO)" ... in display text (upper case when there is a value); the edit text is
    // the value itself.
    QString GetText(bool displayText) const override;
};

class TMemoField : public TBlobField {
    Q_OBJECT
public:
    explicit TMemoField(QObject *owner = nullptr);
    QString AsString() const override;
    void SetAsString(const QString &value) override;
    QVariant AsVariant() const override;

protected:
    TMemoField(TFieldType type, QObject *owner);
};

class TFmtMemoField : public TMemoField {
    Q_OBJECT
public:
    explicit TFmtMemoField(QObject *owner = nullptr);
};

class TGraphicField : public TBlobField {
    Q_OBJECT
public:
    explicit TGraphicField(QObject *owner = nullptr);
};

class TBytesField : public TField {
    Q_OBJECT
public:
    explicit TBytesField(QObject *owner = nullptr);
    QByteArray AsByteArray() const;
    void SetAsByteArray(const QByteArray &value);
    QVariant AsVariant() const override;
    void SetAsVariant(const QVariant &value) override;
};
