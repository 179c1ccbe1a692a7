#pragma once
// A repeated copy of a receivable or payable: the current record of taPZ copied under a new
// date, unpaid, unposted and not cancelled, saved in one transaction of its own.

#include "platform/core/TDateTime.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <utility>
#include <vector>

class TDataSet;
class TdmC;

// The values the copies take: every stored field of the record except its designation, and
// whether it has a VAT date (then the copies get their own date as the VAT date).
struct TVzorPZ {
    std::vector<std::pair<QString, QVariant>> Hodnoty;
    bool DatumDPH = false;
};
TVzorPZ VzorPZ(const TDataSet *pz);

// Inserts a copy of the pattern into taPZ (its series: the one the table is linked to) dated
// datum: KdyVystaveno and KdyUcPripad (and DatumDPH when the pattern has one) the date, DatumSpl
// splatnost days later, nothing paid, Uctovano "N", not cancelled. Its posting rule, its row and
// its work-list row are one transaction, without the table's questions and save handlers; the
// series' next number is raised after the commit and the new record is marked.
//
// True when the copy stands. On a failure it is cancelled, nothing of it stays, and the reason
// is in chyba (the holder of a lock named); a designation that someone else has used meanwhile
// moves the series past it, so the next copy takes the number after it. A refusal of the table
// that has shown its own box (a right, a list left in edit) raises EAbort after the same cleanup.
bool VytvorOpakovanyPZ(TdmC &dm, const TVzorPZ &vzor, TDateTime datum, int splatnost, QString &chyba);
