#include "lib/Providers.h"

#include "lib/MessageBoxes.h"

TProviderSlotBase::TProviderSlotBase(TProviderSet &set, const char *interfaceName) : m_name(interfaceName) {
    set.m_slots.push_back(this);
}

QStringList TProviderSet::Unregistered() const {
    QStringList names;
    for (const TProviderSlotBase *slot : m_slots)
        if (!slot->Registered())
            names << QString::fromLatin1(slot->InterfaceName());
    return names;
}

QStringList TProviderSet::RegisteredNull() const {
    QStringList names;
    for (const TProviderSlotBase *slot : m_slots)
        if (slot->RegisteredIsNull())
            names << QString::fromLatin1(slot->InterfaceName());
    return names;
}

void TNullProvider::NotAvailable(const QString &what) const {
    const QString text = what + QStringLiteral(" není k dispozici.");
    qCWarning(m_category).noquote() << text;
    MsgWarning(QString(), text);
}

void TNullProvider::Unanswered(const char *method) const {
    if (m_warned.contains(QByteArray(method)))
        return;
    m_warned.insert(QByteArray(method));
    qCWarning(m_category) << "no provider is registered for" << method;
}
