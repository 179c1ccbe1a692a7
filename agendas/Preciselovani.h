#pragma once
// Renumbering of the cash documents and of the internal documents of one series, as the
// windows start it: the user's two confirmations, the run (agendas/PrecislovaniDokladu.h), its
// refusal in a box or its protocol offered in the text window.

#include "platform/core/TDateTime.h"

#include <QtCore/QStringList>

// Both return the protocol of a run that went through (empty when it was refused, cancelled or
// failed).
QStringList RenumberCPokladna(const QString &rada, const QString &cislo, TDateTime datum);
QStringList RenumberCIntDokl(const QString &rada, const QString &cislo, TDateTime datum);
