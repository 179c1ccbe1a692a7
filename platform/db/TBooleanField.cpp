/*
 * Reads and writes a logical value as boolean, text or variant; the setters come down to
 * SetAsBoolean() or Clear(), and both text directions use the pair set by SetDisplayValues().
 */
#include "platform/db/TBooleanField.h"

#include "platform/db/DbConsts.h"

TBooleanField::TBooleanField(QObject *owner) : TField(ftBoolean, owner) {}

bool TBooleanField::AsBoolean() const {
    return GetData().toBool();
}

void TBooleanField::SetAsBoolean(bool value) {
    SetData(value);
}

QString TBooleanField::AsString() const {
    const QVariant v = GetData();
    if (!v.isValid())
        return QString();
    return v.toBool() ? m_trueText : m_falseText;
}

void TBooleanField::SetAsString(const QString &value) {
    const QString s = value.trimmed();
    if (s.isEmpty()) {
        Clear();
        return;
    }
    // The false text is tried first, so a beginning shared by both means false: with "on;off", "o"
    // gives false and "on" gives true.
    if (m_falseText.startsWith(s, Qt::CaseInsensitive))
        SetAsBoolean(false);
    else if (m_trueText.startsWith(s, Qt::CaseInsensitive))
        SetAsBoolean(true);
    else
        ConvertError(dbmsg::InvalidBool, value);
}

QVariant TBooleanField::AsVariant() const {
    const QVariant v = GetData();
    return v.isValid() ? QVariant(v.toBool()) : QVariant();
}

void TBooleanField::SetAsVariant(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        Clear();
    else if (value.typeId() == QMetaType::Bool)
        SetAsBoolean(value.toBool());
    else if (value.typeId() == QMetaType::QString)
        SetAsString(value.toString());
    else
        AccessError(QString::fromLatin1(value.typeName()));
}

void TBooleanField::SetDisplayValues(const QString &values) {
    // Only the first semicolon splits: "Yes;No;x" gives "Yes" and "No;x". Without one, the false
    // text is empty.
    const qsizetype semi = values.indexOf(u';');
    m_trueText = semi < 0 ? values : values.left(semi);
    m_falseText = semi < 0 ? QString() : values.mid(semi + 1);
}
