#pragma once
// The passwords of protected tables for the table check: one cache for the program run (key
// sets of passwords, in the application object, in memory only, never written, gone when the
// run ends), the question for a password the cache lacks (the dialog TFormPswd, which the
// maintenance windows register), and the session that opens the tables with them.
//
// Only the unnamed key set is ever reached: key sets are added only under names the dialog
// returns, which are names of the list. A password is handed to the database session when it
// is added and is not kept: a key set holds the checksums of its passwords, all that the cache
// is asked for.

#include "lib/Providers.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

// The dialog that asks for a table's password (TFormPswd).
class TTablePasswordDialogProvider {
public:
    virtual ~TTablePasswordDialogProvider() = default;
    // Asks for the password of `table` (its name without extension) whose header has
    // `checksum`: true on OK with a password of that checksum and the name of the key set it
    // fits; false when the user skips the table; EAbort when the user ends the run.
    virtual bool AskTablePassword(const QString &table, const QStringList &keySets, quint32 checksum,
                                  QString &keySet, QString &password) = 0;
};

class TNullTablePasswordDialog : public TTablePasswordDialogProvider, protected TNullProvider {
public:
    TNullTablePasswordDialog();
    // Says that the question is not available; the table is skipped.
    bool AskTablePassword(const QString &, const QStringList &, quint32, QString &, QString &) override;
};

// The providers of the maintenance rules.
struct TMaintenanceProviders : TProviderSet {
    TProviderSlot<TTablePasswordDialogProvider, TNullTablePasswordDialog> TablePasswordDialog{
        *this, "TTablePasswordDialogProvider"};
};
TMaintenanceProviders &MaintenanceProviders();

class TTablePasswords {
public:
    TTablePasswords();

    QStringList KeySetNames() const;
    // The first key set (in list order) holding a password of the checksum; false when none.
    bool Find(quint32 checksum, QString &keySet) const;
    // Asks the user (the registered dialog): see TTablePasswordDialogProvider.
    bool AskTablePassword(const QString &table, quint32 checksum, QString &keySet, QString &password);
    // Finds the key set by name or appends it; a non-empty password that the key set lacks is
    // registered with the database session and its checksum kept.
    void AddTablePassword(const QString &keySet, const QString &password);

private:
    struct KeySet {
        QString Name;
        std::vector<quint32> Checksums;
    };
    std::vector<KeySet> m_keySets;
};

// The cache of the program run.
TTablePasswords &TablePasswords();
