// The office tables' records written by an import of separated values: what their export
// proposes, what a trip or a reading takes from its vehicle or type as typing gives it, and the
// save that writes its running values with the row.

#include "office/DmK.h"

#include "lib/FTable.h"
#include "office/OfficeFields.h"

using namespace kancelar;

namespace {

// An empty number of the record takes the value; a number the file gave stays.
void DoplnCislo(TDataSet *d, const char *name, const QVariant &value) {
    if (TField *f = Pole(d, name); f->IsNull() && !value.isNull())
        f->SetAsVariant(value);
}

} // namespace

bool TdmK::ExportsStoredFields(const TTable *table, QStringList &derived) const {
    derived.clear();
    if (table != taAuta && table != taJizdy && table != taCesty && table != taTypySP && table != taSpotreby)
        return false;
    // Stamped by the program.
    derived = {QStringLiteral("Zmeneno"), QStringLiteral("Vyber"), QStringLiteral("UID")};
    // The running values the trips' and readings' saves move and the maintenance rebuilds.
    if (table == taAuta)
        derived << QStringLiteral("KonStavTach") << QStringLiteral("CelkemUjeteKm")
                << QStringLiteral("CelkemCerpano") << QStringLiteral("Celkem");
    if (table == taTypySP)
        derived << QStringLiteral("CelkemZalohy") << QStringLiteral("Celkem")
                << QStringLiteral("CelkemSnizena") << QStringLiteral("CelkemOdebrano")
                << QStringLiteral("CelkemOdebranoSniz") << QStringLiteral("PoslStav")
                << QStringLiteral("PoslStavSniz");
    // The odometer states follow the vehicle's last reading and the distance; the maintenance
    // sets them again in the order of the trips.
    if (table == taJizdy)
        derived << QStringLiteral("PocStavTachometru") << QStringLiteral("KonStavTachometru");
    return true;
}

QString TdmK::CompleteImportedRecord(TTable *table) {
    TCheckList chyby, varovani, dalsi;
    if (table == taJizdy) {
        // As a new trip of the vehicle starts, and its end as typing the distance gives it.
        const QString vozidlo = Txt(table, "Vozidlo");
        DoplnCislo(table, "PocStavTachometru", PocatecniStavTachometru(vozidlo));
        DoplnCislo(table, "NahradyKm", Udaj(taAuta, "Vozidlo", vozidlo, "Sazba", QVariant()));
        if (Pole(table, "Vzdalenost")->IsNull() && !Pole(table, "KonStavTachometru")->IsNull())
            Pole(table, "Vzdalenost")
                ->SetAsInteger(int(Num(table, "KonStavTachometru") - Num(table, "PocStavTachometru")));
        DoplnCislo(table, "KonStavTachometru",
                   int(Num(table, "PocStavTachometru") + Num(table, "Vzdalenost")));
        CheckJizda(chyby, nullptr);
    } else if (table == taSpotreby) {
        // The values a new reading of the type takes.
        const QString typ = Txt(table, "Spotreba");
        for (const char *name : {"Sazba", "SazbaSnizena", "Pausal", "Zaloha"})
            DoplnCislo(table, name, Udaj(taTypySP, "Spotreba", typ, name, QVariant()));
        DoplnCislo(table, "PocStav", Udaj(taTypySP, "Spotreba", typ, "PoslStav", QVariant()));
        DoplnCislo(table, "PocStavSnizena", Udaj(taTypySP, "Spotreba", typ, "PoslStavSniz", QVariant()));
        KontrolaSpotreby(chyby, varovani, dalsi, nullptr);
    } else if (table == taAuta) {
        KontrolaAuta(chyby, varovani);
    } else if (table == taCesty) {
        KontrolaCesty(chyby);
    }
    return chyby.empty() ? QString() : chyby.front().Text.mid(5);
}

void TdmK::PostImportedRecord(TTable *table) {
    if (table == taAuta || table == taJizdy || table == taCesty || table == taTypySP || table == taSpotreby)
        ZeroNullNumbers(table);
    // The row's write takes its vehicle's or type's running values, as the save's rules ask.
    if (table == taJizdy)
        m_jizdaSVazbami = true;
    else if (table == taSpotreby)
        m_spotrebaSVazbami = true;
    try {
        table->Post();
    } catch (...) {
        m_jizdaSVazbami = m_spotrebaSVazbami = false;
        throw;
    }
}
