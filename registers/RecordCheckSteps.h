#pragma once
// Steps that the record checks of the registers and of the accounting documents share, and the
// helpers around document numbers.
//
// A check step adds its lines to the caller's list (each line points at its field) and raises
// the caller's count. The existence tests search past the table's filter and master link and
// never move its position (RecExists); a table being edited is searched on a second cursor.
//
// Document numbers are text, but the greatest number of a series is the greatest in the order
// of document numbers (DocumentNumbers.h), so "100" follows "99" and the proposal after them is
// "101", never an existing number.

#include "platform/core/TDateTime.h"
#include "system/CheckList.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <memory>
#include <vector>

class TField;
class TTable;

// Whether the open unit pays VAT (its entry in the register of units); false without one.
bool JePlatceDPH();

// ---- check steps ----
// The designation differs from the series followed by the number: a line on the designation.
void KontrolaOznaceniDokladu(TField *oznaceni, TField *rada, TField *cislo, TCheckList &list, int &count);
// The warnings on a Czech bank account number: with every "-" removed it fails the modulo-11
// test (code kodModulo), or it contains "/" (code kodLomitko); both can be added.
void KontrolaBankovnihoUctu(TField *baUcet, TCheckList &list, const char *kodModulo, const char *kodLomitko);
// Whether the VAT does not fit its base at the rate in force at the date (standard or reduced):
// the allowed difference is the one between the VAT computed from the base and from the price
// with VAT, for an expense at least 0.10. Both 0: false.
bool DPHMimoToleranci(bool zakladniSazba, bool vydaj, TDateTime datum, double zaklad, double dph);
// Whether amounts are filled that the VAT type puts on no row of the VAT return (the rows of
// the return in force before 2001 for an earlier date); text: their names, ", " between. An
// unknown VAT type: false, empty text.
bool KontrolaRadkuPriznaniDPH(const QString &typDPH, TField *zaklDPHz, TField *dphz, TDateTime datum,
                              TField *zaklDPHs, TField *dphs, TField *bezDane, QString &text);
// Whether the posting kind's VAT type disagrees with the document's VAT date; only for an open
// unit that pays VAT and is no household, a kind given and the document in VAT processing.
bool KontrolaDruhuDPH(const QString &druh, bool zpracovatDPH, QString &zprava, TDateTime datumDPH);
// Moves every line into the collector led by "prefix(source): " ("prefix: " without a source)
// and clears the list.
void PridejZpravySeZdrojem(QStringList &list, const QString &prefix, const QString &source,
                           QStringList &collector);
// With a date in the date field, each Null amount becomes 0. The type field is not read.
void NulujPrazdneCastky(TField *datum, TField *typ, TField *castka1, TField *castka2, TField *castka3,
                        TField *castka4, TField *castka5);
// |b - a| >= 1.
bool JeRozdilAlesponJedna(double a, double b);

// ---- existence and numbering ----
bool ExistujeHodnota(TTable *table, const QString &fieldName, const QString &text);
// Whether a record has exactly that series and number.
bool LocateRadaCislo(TTable *table, const QString &radaField, const QString &cisloField, const QString &rada,
                     const QString &cislo);
// The greatest number used in the series; empty when none or when the query fails (logged).
void MaxCisloVRade(TTable *table, const QString &radaField, const QString &cisloField, const QString &rada,
                   QString &cislo);
// Whether another record uses the current series and number (those at the start of the edit
// are the record's own; empty ones for a new record). Then the proposal is the number after the
// series' greatest, offered in a question under the caption; No empties it.
bool KontrolaPouzitehoOznaceni(TField *rada, TField *cislo, const QString &staraRada,
                               const QString &stareCislo, const QString &caption, QString &navrh);
// The user chooses a series of the agenda and/or document type (empty: any) from the list of
// series; false when cancelled, the series untouched.
bool VyberDokladovouRadu(const QString &kontext, const QString &agenda, QString &rada,
                         const QString &typDokladu = QString());

// ---- the record list the choice of a series shows ----
// The dialog lives in the forms layer and comes with a later change; until it is registered the
// null provider says that the list is not available and nothing is chosen.
class TSeznamZaznamuProvider {
public:
    virtual ~TSeznamZaznamuProvider() = default;
    // Shows the rows of the SELECT (its values bound as parameters) under the caption, the
    // column titles taken from the tables; true and the chosen row's values when confirmed.
    virtual bool ShowRecordList(const QString &caption, const QString &sql, const QVariantList &params,
                                const std::vector<TTable *> &tables, QVariantList &values) = 0;
};
// The null provider: it says that the list is not available and chooses nothing.
class TNullSeznamZaznamu : public TSeznamZaznamuProvider {
public:
    bool ShowRecordList(const QString &, const QString &, const QVariantList &, const std::vector<TTable *> &,
                        QVariantList &) override;
};

TSeznamZaznamuProvider &SeznamZaznamuProvider();
void RegisterSeznamZaznamuProvider(std::unique_ptr<TSeznamZaznamuProvider> provider);
