// The lists' side of the change notices (TdmL::ZmenaTabulky): what a committed save wrote through
// another cursor reaches every browsing table of that file in module C and module L.

#include "accounting/DmC.h"
#include "lib/DataSetUtils.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"

#include <QtCore/QChildEvent>

void TdmC::ObnovSeznamy(const QString &tabulka) {
    TdmL *l = dmL();
    if (!m_seznamyPlatne || m_seznamyL != l) {
        if (m_seznamyL && m_seznamyL != l)
            m_seznamyL->removeEventFilter(this);
        m_seznamy.clear();
        for (TTable *t : findChildren<TTable *>())
            m_seznamy.emplace_back(t);
        if (l) {
            for (TTable *t : l->findChildren<TTable *>())
                m_seznamy.emplace_back(t);
            if (m_seznamyL != l)
                l->installEventFilter(this);
        }
        m_seznamyL = l;
        m_seznamyPlatne = true;
    }
    // A refresh may run handlers that add or remove children: the walk goes over a copy.
    const std::vector<QPointer<TTable>> tabulky = m_seznamy;
    for (const QPointer<TTable> &t : tabulky)
        if (t && t->TableName().compare(tabulka, Qt::CaseInsensitive) == 0)
            RefreshBrowsing(t);
}

void TdmC::childEvent(QChildEvent *event) {
    if (event->added() || event->removed())
        m_seznamyPlatne = false;
    TdmAbsSL::childEvent(event);
}

bool TdmC::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_seznamyL &&
        (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved))
        m_seznamyPlatne = false;
    return TdmAbsSL::eventFilter(watched, event);
}
