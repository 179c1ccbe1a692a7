#pragma once
// VAT records that may have been entered twice. Every record of the accounting module that takes
// part in VAT processing (cash documents and the items of summary cash documents, receivables and
// payables, bank-statement items, internal documents) with its VAT date in the report's period
// goes into one work table; the combinations of the key columns that occur more than once are
// found, and every record of such a combination is listed, ordered by the key columns, so that
// the records of one combination stand together. A record with an empty key column matches
// nothing and is never listed. Neither the print range nor an agenda's series applies.

#include <QtCore/QStringList>

struct TrppInfo;

// The records whose key columns occur together more than once.
bool DuplicityDPH(const QStringList &klice, TrppInfo &info);

// The VAT bases and taxes and the amount without tax.
bool DuplicityDPHCastky(TrppInfo &info);
// The same with the supply type.
bool DuplicityDPHTyp(TrppInfo &info);
// The same with the VAT date and the supply type.
bool DuplicityDPHDatum(TrppInfo &info);
// The amounts with the partner.
bool DuplicityDPHFirma(TrppInfo &info);
// The amounts with the partner and the supply type.
bool DuplicityDPHFirmaTyp(TrppInfo &info);
