#pragma once
// Values that the cash desk rules of dmC read of the registers and of the record, shared by the
// calculated fields, the default values, the field-change rules and the record checks.

#include "platform/core/TDateTime.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <array>
#include <vector>

class TDataSet;
struct TCheckLine;
class TField;
class TFTable;
class TTable;
struct TRadekUctovani;
struct TJednoduchyRadekUctovani;
struct TPodvojnyRadekUctovani;
class TdmC;
class TVysledekUctovani;

// The stage of a cash document's save that writes its series' totals (LDOKLADY), as its messages
// name the table.
extern const QString kRadyDokladu;

// A module's own table (a subclass of TFTable) named and set on its file in the database.
TFTable *PojmenujTabulku(TFTable *table, const QString &name, const QString &database, const QString &file);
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

// While one lives, SazbyDPHKDatu answers a date and MenaRady a series asked before from what
// they found, as long as the rows of the VAT table (of the series table) are as they were after
// that look-up: a run that computes the same values for every record it writes (an import)
// reads them once. With the last one the kept values go.
class TPametSazebAMen {
public:
    TPametSazebAMen();
    ~TPametSazebAMen();
    TPametSazebAMen(const TPametSazebAMen &) = delete;
    TPametSazebAMen &operator=(const TPametSazebAMen &) = delete;
};

// The partner's name and address from the address book into the Firma... fields of a cash
// document or item.
void NactiAdresuFirmy(TDataSet *d);
// The amount in the currency (vMene) of a record in the unit's own currency entered: the own
// amount (vlastni) is the same amount, as the own amount entered gives the other.
void CastkaDomaciMeny(TDataSet *d, const char *vMene, const char *vlastni);
// The VAT of a standard (zakladni) or reduced base at the rate in force on the VAT date,
// rounded as the unit rounds VAT.
double DPHZakladuKDatu(double zaklad, TDateTime datumDPH, bool zakladni);
// The VAT of the standard (zakladni) or reduced base at the rate of the record's VAT date; a
// Null base clears it.
void DPHZeZakladu(TDataSet *d, bool zakladni);
// The VAT fields a cash document and its items calculate: CaCelkemV (Null when the five
// amounts are), the rates and labels in force on the VAT date and the VAT type's name.
void SpocitejPoleDPH(TDataSet *d);
// Sets a flag for the life of the object and restores it on every path out of a rule.
class TObnovPriznak {
public:
    TObnovPriznak(bool &priznak, bool hodnota) : m_priznak(priznak), m_puvodni(priznak) { priznak = hodnota; }
    ~TObnovPriznak() { m_priznak = m_puvodni; }
    TObnovPriznak(const TObnovPriznak &) = delete;
    TObnovPriznak &operator=(const TObnovPriznak &) = delete;

private:
    bool &m_priznak;
    bool m_puvodni;
};

// The income, expense and opening state of a document (CaCastkaPrijem, CaCastkaVydej,
// CaCastkaPS) from its direction; druhPS: its kind is the unit's opening-state kind.
void CastkyPrijmuAVydeje(TDataSet *d, double castka, bool druhPS);
// The names of the posting mode and state (CaZpusUctNazev, CaUctovanoNazev).
void NazvyUctovani(TDataSet *d);
// The VAT rates with their labels in force on the record's VAT date (CaSazbaDPHz, ...,
// CaOznDPH0).
void SazbyDPHDoPoli(TDataSet *d);
// Both of the above.
void NazvyUctovaniASazbyDPH(TDataSet *d);
// The payment direction of a document whose kind was changed: the kind's, turned round for a
// credit note (dobropis); an empty kind leaves it as it is.
void SmerPlatbyZDruhu(TDataSet *d, const QString &druh, bool dobropis);
// The kind's VAT type into an edited document of a VAT payer other than a household, asking
// first under the title when dotazy is on.
void TypDPHZDruhu(TDataSet *d, const QString &druh, const QString &titulek, bool dotazy);

// The fields a journal row of either kind takes from the document's record, with the
// designation it had (staraRada, stareCislo), the posting date, the agenda, the document's own
// designation (Doklad), the total and the maintenance-run flag given.
void RadekZDokladu(TRadekUctovani &r, TDataSet *d, const QString &staraRada, const QString &stareCislo,
                   TDateTime datum, const QString &agenda, const QString &doklad, double celkem, bool batch);
// Of those, what describes the row: variable symbol, text, kind, direction, partner, analysis
// and note.
void PopisRadkuZDokladu(TRadekUctovani &r, TDataSet *d);
// What a double-entry row takes from the document: pairing mark, VAT flag, accounts, VAT type
// and the VAT amounts.
void UctyRadkuZDokladu(TPodvojnyRadekUctovani &r, TDataSet *d);

// What a document's journal row takes besides its record's fields: RadekZDokladu's values,
// and what the agendas differ in.
struct TRadekDokladu {
    QString StaraRada, StareCislo; // the designation its rows stand under
    TDateTime Datum;               // the posting date
    QString Agenda, Doklad;
    double Celkem = 0;
    bool Batch = false;
    int Klic = 0;            // the line's key, of its former row and of the new one (a bank item)
    bool DPHPolozek = false; // a summary document (SlozenyDokl) carries its items' VAT
};
// Writes the document's row into the journal by the unit's kind of accounting: double entry
// with its accounts, pairing mark and VAT, the VAT flag set too where a summary document carries
// its items' VAT; single entry into its column with its VAT to the hundredth.
TVysledekUctovani ZauctujRadekDokladu(TdmC &c, TDataSet *d, const TRadekDokladu &radek);

// What the first steps of a document's record check differ in between the agendas.
struct TKontrolaZahlavi {
    // The codes of: designation missing, a non-digit variable symbol, an unknown kind, a wrong
    // posting mode, a wrong payment direction, a direction other than the kind's.
    std::array<const char *, 6> Kody;
    QString Rada;                          // the agenda of the document series ("P", "ID")
    bool OknoOtevreno = false;             // the series is checked only with the agenda's window open
    std::vector<const char *> PovinnaPred; // fields required, checked before the designation
    std::vector<const char *> PovinnaPo;   // and after it
    bool PrazdnySmerChybou = true;         // an empty direction is an error
    bool SmerDleDruhu = true;              // the direction must match the kind's
};
// The dates, designation, series, variable symbol, kind, posting mode and payment direction of
// a document's record (field: the one entered; nullptr for the whole record).
void KontrolaZahlaviDokladu(std::vector<TCheckLine> &errors, TDataSet *d, TField *field, int &count,
                            const TKontrolaZahlavi &k);
// The accounts of a document's record in double entry: both filled for automatic posting (the
// whole record), each in the chart and no synthetic account with analytics. kody: the codes of
// the two errors.
void KontrolaUctuDokladu(std::vector<TCheckLine> &errors, TDataSet *d, TField *field, int &count,
                         const std::array<const char *, 2> &kody);
// The accounts of a document's record (double entry: filled for automatic posting, in the
// chart, analytic) or its column (the kind's one, in the list; sloupecVzdy: the list checked
// whatever the field). kody: the codes of the four errors.
void KontrolaUctuASloupce(std::vector<TCheckLine> &errors, TDataSet *d, TField *field, int &count,
                          bool sloupecVzdy, const std::array<const char *, 4> &kody);
