/*
 * Opens a database of its own on the shared folder and holds one transaction from the constructor
 * until Commit or the destructor.
 */
#include "system/GlobalTransaction.h"

#include "platform/core/Exceptions.h"
#include "system/BusinessObjects.h"
#include "system/Logging.h"

TGlobalTransaction::TGlobalTransaction() {
    m_db.SetDatabaseName(QStringLiteral("VarnelGlobalWrite"));
    m_db.SetParams({QStringLiteral("PATH=") + SharedGlobalFolder()});
    m_db.Open();
    m_db.StartTransaction();
}

TGlobalTransaction::~TGlobalTransaction() {
    if (m_db.InTransaction()) {
        // Caught here because an exception leaving a destructor ends the program.
        try {
            m_db.Rollback();
        } catch (const Exception &e) {
            qCWarning(lcSystem) << "rollback of the global tables failed" << e.Message();
        }
    }
}
