#include "system/RecordSignature.h"

#include "platform/core/FormatSettings.h"
#include "platform/core/Formatting.h"
#include "system/PrgParam.h"
#include "system/SystemApp.h"

#include <QtCore/QDateTime>
#include <QtCore/QMessageAuthenticationCode>
#include <QtCore/QtEndian>

#include <algorithm>
#include <iterator>

namespace {

// Fixed type numbers for the values that have no text form (empty 0, null 1, ...): stored
// signatures depend on them, so they never change.
int variantTypeNumber(const QVariant &value) {
    if (!value.isValid())
        return 0; // empty
    if (value.isNull())
        return 1; // null
    switch (value.typeId()) {
    case QMetaType::Bool:
        return 11;
    case QMetaType::QByteArray:
        return 0x2011; // array of bytes
    default:
        return 12; // variant
    }
}

TDateTime dateTimeOf(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::QDate:
        return TDateTime::fromDate(value.toDate());
    case QMetaType::QTime:
        return TDateTime::fromTime(value.toTime());
    default:
        return TDateTime::fromQDateTime(value.toDateTime());
    }
}

} // namespace

QString SignText(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return QString::number(variantTypeNumber(value));
    if (value.typeId() == QMetaType::ULongLong) // beyond what a 64-bit signed integer holds
        return QString::number(value.toULongLong());
    if (HoldsWholeNumber(value))
        return QString::number(value.toLongLong());
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FormatFloat(QStringLiteral("0.00"), value.toDouble(), u'.');
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return FormatDateTime(QStringLiteral("yymmddhhnnss"), dateTimeOf(value));
    case QMetaType::QString:
        return value.toString();
    default:
        return QString::number(variantTypeNumber(value));
    }
}

namespace {

qint32 sealOf(const QString &text, qint32 seed) {
    QByteArray key(4, '\0');
    qToBigEndian(seed, key.data());
    const QByteArray mac = QMessageAuthenticationCode::hash(text.toUtf8(), key, QCryptographicHash::Sha256);
    return qFromBigEndian<qint32>(mac.constData());
}

// The kind of a value in the sealed text, so that a number and a text of the same digits differ.
QChar kindLetter(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return u'N';
    if (HoldsWholeNumber(value))
        return u'I';
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return u'F';
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return u'D';
    case QMetaType::QString:
        return u'S';
    default:
        return u'O';
    }
}

} // namespace

QString SealText(const QVariantList &values) {
    QString text;
    for (const QVariant &value : values) {
        const QString one = SignText(value);
        text += kindLetter(value) + QString::number(one.size()) + u':' + one;
    }
    return text;
}

qint32 RecordSignature(const QVariantList &values, qint32 seed) {
    return sealOf(SealText(values), seed);
}

qint32 JoinedTextSignature(const QVariantList &values, qint32 seed) {
    QString text;
    for (const QVariant &value : values)
        text += SignText(value);
    return sealOf(text, seed);
}

qint32 RecordSignature(const QVariant &value, qint32 seed) {
    return RecordSignature(QVariantList{value}, seed);
}

qint32 RecordSignature(const QVariantList &values) {
    return RecordSignature(values, SystemApp().PrgParam().DataSecondOfDay());
}
