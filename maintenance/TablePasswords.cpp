/*
 * Keeps named key sets, each holding checksums of table passwords, so that a protected table can
 * be matched to a set by the checksum in its header. Find looks among the known ones,
 * AskTablePassword passes the question to the provider's dialog, and AddTablePassword records the
 * answer and hands the password to the session. The instance is reached through the current
 * application's state.
 */
#include "maintenance/TablePasswords.h"

#include "maintenance/Logging.h"
#include "platform/core/Application.h"
#include "platform/db/TSession.h"
#include "platform/db/TableCheck.h"

#include <algorithm>

TNullTablePasswordDialog::TNullTablePasswordDialog() : TNullProvider(lcMaintenance()) {}

bool TNullTablePasswordDialog::AskTablePassword(const QString &, const QStringList &, quint32, QString &,
                                                QString &) {
    // The outputs stay untouched, so the caller must go by the false result.
    NotAvailable(QStringLiteral("Dotaz na heslo tabulky"));
    return false;
}

TMaintenanceProviders &MaintenanceProviders() {
    return CurrentApplication().State<TMaintenanceProviders>();
}

TTablePasswords::TTablePasswords() : m_keySets{KeySet()} {}

QStringList TTablePasswords::KeySetNames() const {
    QStringList names;
    for (const KeySet &k : m_keySets)
        names << k.Name;
    return names;
}

// The first set in list order wins when several hold the checksum; keySet is left unchanged on
// false.
bool TTablePasswords::Find(quint32 checksum, QString &keySet) const {
    for (const KeySet &k : m_keySets)
        if (std::find(k.Checksums.begin(), k.Checksums.end(), checksum) != k.Checksums.end()) {
            keySet = k.Name;
            return true;
        }
    return false;
}

bool TTablePasswords::AskTablePassword(const QString &table, quint32 checksum, QString &keySet,
                                       QString &password) {
    return MaintenanceProviders().TablePasswordDialog().AskTablePassword(table, KeySetNames(), checksum,
                                                                         keySet, password);
}

void TTablePasswords::AddTablePassword(const QString &keySet, const QString &password) {
    auto it =
        std::find_if(m_keySets.begin(), m_keySets.end(), [&](const KeySet &k) { return k.Name == keySet; });
    if (it == m_keySets.end()) {
        m_keySets.push_back({keySet, {}});
        // The iterator was the old end, so it is taken anew to point at the added set.
        it = std::prev(m_keySets.end());
    }
    // An empty password only makes sure that the set exists.
    if (password.isEmpty())
        return;
    const quint32 checksum = tablecheck::PasswordChecksum(password);
    if (std::find(it->Checksums.begin(), it->Checksums.end(), checksum) != it->Checksums.end())
        return;
    // The checksum is recorded after the session call, so if that raises, Find does not report the
    // password as known.
    Session().AddPassword(password);
    it->Checksums.push_back(checksum);
}

TTablePasswords &TablePasswords() {
    return CurrentApplication().State<TTablePasswords>();
}
