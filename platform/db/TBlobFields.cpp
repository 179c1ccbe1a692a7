/*
 * Converts the values of blob, memo, graphic and fixed-size byte fields between what the record
 * holds and bytes, text or variants. The blob readers accept GetData() in either form, text or
 * bytes, and turn one into the other through Windows-1250. TMemoField differs in keeping plain
 * memo text as a string and in giving text as its variant.
 */
#include "platform/db/TBlobFields.h"

#include "platform/core/Cp1250.h"
#include "platform/db/DbConsts.h"

TBlobField::TBlobField(QObject *owner) : TBlobField(ftBlob, owner) {}

TBlobField::TBlobField(TFieldType type, QObject *owner) : TField(type, owner) {}

TMemoField::TMemoField(QObject *owner) : TMemoField(ftMemo, owner) {}

TMemoField::TMemoField(TFieldType type, QObject *owner) : TBlobField(type, owner) {}

TFmtMemoField::TFmtMemoField(QObject *owner) : TMemoField(ftFmtMemo, owner) {}

TGraphicField::TGraphicField(QObject *owner) : TBlobField(ftGraphic, owner) {}

QByteArray TBlobField::AsByteArray() const {
    const QVariant v = GetData();
    if (v.typeId() == QMetaType::QString) // a memo stored as text
        return cp1250::encodeLossy(v.toString());
    return v.toByteArray();
}

void TBlobField::SetAsByteArray(const QByteArray &value) {
    // Empty and null become the same thing here: an empty array is stored as null.
    SetData(value.isEmpty() ? QVariant() : QVariant(value));
}

QString TBlobField::AsString() const {
    const QVariant v = GetData();
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return cp1250::decode(v.toByteArray());
}

void TBlobField::SetAsString(const QString &value) {
    QByteArray bytes;
    qsizetype bad = -1;
    // A character without a Windows-1250 code stops the assignment before anything is stored, and
    // its index puts it into the message. AsByteArray() encodes lossily instead of refusing.
    if (!cp1250::tryEncode(value, bytes, &bad))
        DatabaseError(
            dbmsg::ValueRejected, DisplayName(),
            QStringLiteral("znak '%1' nelze uložit v kódování Windows-1250.").arg(value.mid(bad, 1)));
    SetAsByteArray(bytes);
}

QVariant TBlobField::AsVariant() const {
    const QVariant v = GetData();
    return v.isValid() ? QVariant(AsByteArray()) : QVariant();
}

void TBlobField::SetAsVariant(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        Clear();
    else if (value.typeId() == QMetaType::QByteArray)
        SetAsByteArray(value.toByteArray());
    else
        SetAsString(value.toString());
}

QString TBlobField::GetText(bool displayText) const {
    if (!displayText)
        return AsString();
    QString name = DataType() == ftMemo || DataType() == ftFmtMemo ? QStringLiteral("Memo")
                   : DataType() == ftGraphic                       ? QStringLiteral("Graphic")
                                                                   : QStringLiteral("Blob");
    return QLatin1Char('(') + (IsNull() ? name : name.toUpper()) + QLatin1Char(')');
}

QString TMemoField::AsString() const {
    return TBlobField::AsString();
}

void TMemoField::SetAsString(const QString &value) {
    // A plain memo is kept as text and is not checked against Windows-1250 here; another memo type
    // is stored as encoded bytes.
    if (DataType() == ftMemo)
        SetData(value.isEmpty() ? QVariant() : QVariant(value));
    else
        TBlobField::SetAsString(value);
}

QVariant TMemoField::AsVariant() const {
    const QVariant v = GetData();
    return v.isValid() ? QVariant(AsString()) : QVariant();
}

TBytesField::TBytesField(QObject *owner) : TField(ftBytes, owner) {
    SetSize(16);
}

QByteArray TBytesField::AsByteArray() const {
    return GetData().toByteArray();
}

void TBytesField::SetAsByteArray(const QByteArray &value) {
    // With a stored size of 16, 16 bytes pass and 17 raise ValueTooLong. A size of 0 switches the
    // check off.
    if (StoredSize() > 0 && value.size() > StoredSize())
        DatabaseError(dbmsg::ValueTooLong, DisplayName(), QString::number(StoredSize()));
    SetData(value.isEmpty() ? QVariant() : QVariant(value));
}

QVariant TBytesField::AsVariant() const {
    return GetData();
}

void TBytesField::SetAsVariant(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        Clear();
    else
        SetAsByteArray(value.toByteArray());
}
