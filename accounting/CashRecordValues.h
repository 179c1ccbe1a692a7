#pragma once
// Values that the cash desk rules of dmC read of the registers and of the record, shared by the
// calculated fields, the default values, the field-change rules and the record checks.

#include "platform/core/TDateTime.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

class TDataSet;
class TField;
class TTable;

// The field of the dataset by name.
TField *Pole(TDataSet *dataSet, const char *name);
// A date field in days; 0 when empty.
double DnyPole(const TField *field);
// The value of resultField of the first row whose keyField equals the value, past filter and
// master link; invalid for an empty key, a missing row or a failed search (logged).
QVariant HodnotaRegistru(TTable *table, const char *keyField, const QVariant &value, const char *resultField);
// The currency of the document series (LDOKLADY Mena).
QString MenaRady(const QString &rada);
// The home currency of the open unit (LFIRMA Mena).
QString DomaciMena();
// The rate and its quantity of the currency (LMENY); 1 and 1 for a currency not found.
void KurzMeny(const QString &mena, double &kurz, int &mnozstvi);

// The VAT rates and their labels in force on a date (0 and empty before the first rates).
struct TSazbyDPH {
    double Zakladni = 0, Snizena = 0;
    QString OznZakladni, OznSnizena, OznNulova;
};
TSazbyDPH SazbyDPHKDatu(TDateTime datum);

// The partner's name and address from the address book into the Firma... fields of a cash
// document or item.
void NactiAdresuFirmy(TDataSet *d);
// The VAT of the standard (zakladni) or reduced base at the rate of the record's VAT date; a
// Null base clears it.
void DPHZeZakladu(TDataSet *d, bool zakladni);
// The VAT fields a cash document and its items calculate: CaCelkemV (Null when the five
// amounts are), the rates and labels in force on the VAT date and the VAT type's name.
void SpocitejPoleDPH(TDataSet *d);
