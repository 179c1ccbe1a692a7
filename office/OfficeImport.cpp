// The office tables' records written by an import of separated values: what their export
// proposes, what a trip or a reading takes from its vehicle or type as typing gives it, and the
// save that writes its running values with the row.

#include "office/DmK.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/NumberUtils.h"
#include "lib/SqlTexts.h"
#include "office/OfficeFields.h"
#include "platform/sql/TQuery.h"
#include "system/MasterUpdate.h"

#include <algorithm>

using namespace kancelar;

namespace {

// An empty number of the record takes the value; a number the file gave stays.
void DoplnCislo(TDataSet *d, const char *name, const QVariant &value) {
    if (TField *f = Pole(d, name); f->IsNull() && !value.isNull())
        f->SetAsVariant(value);
}

// The stored details of the master record's code (klic) in the order given, with the fields asked.
std::unique_ptr<TQuery> Podrizene(const TTable *detail, const char *klic, const QString &kod,
                                  const char *pole, const char *poradi) {
    auto query = std::make_unique<TQuery>();
    query->SQL().SetText(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :Kod ORDER BY %4")
            .arg(QLatin1String(pole), SQLTableName(detail), QLatin1String(klic), QLatin1String(poradi)));
    query->ParamByName(QStringLiteral("Kod")).SetAsString(kod);
    query->Open();
    return query;
}

double Hodnota(const TQuery &query, int index) {
    const TField *f = query.Fields()[index];
    return f->IsNull() ? 0.0 : f->AsFloat();
}

// A running value rounded as its saves round it.
void Nastav(TDataSet *d, const char *name, long double value) {
    TField *f = Pole(d, name);
    f->SetAsFloat(double(RoundEx(-AmountDecimals(f), value)));
}

// What a trip (its vehicle) or a reading (its type and date) is stored under besides its Klic.
QStringList UlozenoPod(const TDataSet *d, bool jizda) {
    if (jizda)
        return {Txt(d, "Vozidlo")};
    return {Txt(d, "Spotreba"), Txt(d, "Datum")};
}

} // namespace

void TdmK::SouctyImportovanehoVozidla() {
    // The last odometer reading of the trips in their order, as the maintenance takes it.
    const std::unique_ptr<TQuery> jizdy =
        Podrizene(taJizdy, "Vozidlo", Txt(taAuta, "Vozidlo"),
                  "Datum, Vzdalenost, PHM, PlacenoPHM, KonStavTachometru", "Datum, CasOdjezdu");
    if (jizdy->Eof())
        return;
    long double km = 0, litry = 0, castka = 0;
    double konec = 0;
    for (; !jizdy->Eof(); jizdy->Next()) {
        if (VeSledovanemObdobi(jizdy->Fields()[0]->AsVariant())) {
            km += Hodnota(*jizdy, 1);
            litry += Hodnota(*jizdy, 2);
            castka += Hodnota(*jizdy, 3);
        }
        konec = Hodnota(*jizdy, 4);
    }
    Nastav(taAuta, "CelkemUjeteKm", km);
    Nastav(taAuta, "CelkemCerpano", litry);
    Nastav(taAuta, "Celkem", castka);
    Nastav(taAuta, "KonStavTach", konec);
}

void TdmK::SouctyImportovanehoTypu() {
    const std::unique_ptr<TQuery> odecty = Podrizene(
        taSpotreby, "Spotreba", Txt(taTypySP, "Spotreba"),
        "Datum, PocStav, KonStav, PocStavSnizena, KonStavSnizena, Sazba, SazbaSnizena, Zaloha", "Datum");
    if (odecty->Eof())
        return;
    long double zalohy = 0, castka = 0, castkaSnizena = 0, odebrano = 0, odebranoSnizena = 0;
    double posledni = 0, posledniSnizena = 0;
    for (; !odecty->Eof(); odecty->Next()) {
        posledni = std::max(posledni, Hodnota(*odecty, 2));
        posledniSnizena = std::max(posledniSnizena, Hodnota(*odecty, 4));
        if (!VeSledovanemObdobi(odecty->Fields()[0]->AsVariant()))
            continue;
        const double mnozstvi = Spotrebovano(Hodnota(*odecty, 1), Hodnota(*odecty, 2));
        const double snizena = Spotrebovano(Hodnota(*odecty, 3), Hodnota(*odecty, 4));
        zalohy += Hodnota(*odecty, 7);
        castka += CastkaSpotreby(Hodnota(*odecty, 5), mnozstvi);
        castkaSnizena += CastkaSpotreby(Hodnota(*odecty, 6), snizena);
        odebrano += mnozstvi;
        odebranoSnizena += snizena;
    }
    Nastav(taTypySP, "CelkemZalohy", zalohy);
    Nastav(taTypySP, "Celkem", castka);
    Nastav(taTypySP, "CelkemSnizena", castkaSnizena);
    Nastav(taTypySP, "CelkemOdebrano", odebrano);
    Nastav(taTypySP, "CelkemOdebranoSniz", odebranoSnizena);
    Nastav(taTypySP, "PoslStav", posledni);
    Nastav(taTypySP, "PoslStavSniz", posledniSnizena);
}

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
    // What a new record typed takes fills a new record's numbers its line left empty; a stored
    // record an overwrite changes keeps what it holds, and a number its line emptied is none, as
    // typing leaves them.
    const bool novy = table->State() != dsEdit;
    if (table == taJizdy) {
        // As a new trip of the vehicle starts, and its end as typing the distance gives it.
        if (novy) {
            const QString vozidlo = Txt(table, "Vozidlo");
            DoplnCislo(table, "PocStavTachometru", PocatecniStavTachometru(vozidlo));
            DoplnCislo(table, "NahradyKm", Udaj(taAuta, "Vozidlo", vozidlo, "Sazba", QVariant()));
            if (Pole(table, "Vzdalenost")->IsNull() && !Pole(table, "KonStavTachometru")->IsNull())
                Pole(table, "Vzdalenost")
                    ->SetAsInteger(int(Num(table, "KonStavTachometru") - Num(table, "PocStavTachometru")));
            DoplnCislo(table, "KonStavTachometru",
                       int(Num(table, "PocStavTachometru") + Num(table, "Vzdalenost")));
        }
        KontrolaJizdy(chyby, varovani, dalsi, nullptr);
    } else if (table == taSpotreby) {
        // The values a new reading of the type takes.
        const QString typ = Txt(table, "Spotreba");
        if (novy) {
            for (const char *name : {"Sazba", "SazbaSnizena", "Pausal", "Zaloha"})
                DoplnCislo(table, name, Udaj(taTypySP, "Spotreba", typ, name, QVariant()));
            DoplnCislo(table, "PocStav", Udaj(taTypySP, "Spotreba", typ, "PoslStav", QVariant()));
            DoplnCislo(table, "PocStavSnizena", Udaj(taTypySP, "Spotreba", typ, "PoslStavSniz", QVariant()));
        }
        KontrolaSpotreby(chyby, varovani, dalsi, nullptr);
    } else if (table == taAuta) {
        KontrolaAuta(chyby, varovani);
    } else if (table == taCesty) {
        KontrolaCesty(chyby);
    }
    // A check's line holds its code before the text. The warnings let the row be stored, as they
    // let a typed save, and each is listed with the line.
    if (!chyby.empty())
        return chyby.front().Text.mid(5);
    for (const TCheckLine &radek : varovani)
        UpozorneniImportu(radek.Text.mid(5));
    return {};
}

QString TdmK::CompleteImportedLine(TTable *table, const std::vector<TField *> &zadana) {
    const auto zadano = [&](const char *name) { return Zadano(table, zadana, name); };
    TdmL::VelkaPismenaZadanych(zadana);
    if (table == taJizdy) {
        // The end reading follows a stored trip's distance whenever the line or a rule changed
        // it; a new trip's odometer states its completion derives from its vehicle.
        // A new trip's line that gives every field a rule brings keeps them all: the rule's
        // lookups are left out.
        const bool nova = table->State() != dsEdit;
        const auto chybi = [&](std::initializer_list<const char *> names) {
            return !nova ||
                   std::any_of(names.begin(), names.end(), [&](const char *n) { return !zadano(n); });
        };
        bool vzdalenost = zadano("Vzdalenost");
        PodleZmenenych(zadana, {"Vozidlo", "Cesta", "TamZpet"}, [&] {
            const QString vozidlo = Txt(table, "Vozidlo");
            if (zadano("Vozidlo") && chybi({"Ridic", "NahradyKm"}) && Existuje(taAuta, "Vozidlo", vozidlo))
                JizdaZVozidla(vozidlo);
            if (zadano("Cesta") && chybi({"Odkud", "Kam", "Pres", "TamZpet", "Vzdalenost", "Ucel"}) &&
                JizdaZCesty(Txt(table, "Cesta")))
                vzdalenost = true;
            if (zadano("TamZpet")) {
                JizdyTamZpetChange(Pole(table, "TamZpet"));
                vzdalenost = vzdalenost || !Pole(table, "Vzdalenost")->IsNull();
            }
        });
        if (vzdalenost && table->State() == dsEdit)
            JizdyVzdalenostChange();
    } else if (table == taSpotreby && table->State() == dsInsert && zadano("Spotreba")) {
        const QString typ = Txt(table, "Spotreba");
        if (Existuje(taTypySP, "Spotreba", typ))
            PodleZmenenych(zadana, {"Spotreba"}, [&] { SpotrebaZTypu(typ); });
    }
    QString chyba = CompleteImportedRecord(table);
    if (chyba.isEmpty() && table->State() == dsInsert)
        chyba = PresunOdmitnut(table);
    return chyba;
}

QMultiHash<QString, QStringList> &TdmK::KliceImportu(TTable *table) {
    if (!m_kliceImportu || m_kliceImportu->table != table) {
        m_kliceImportu.emplace();
        m_kliceImportu->table = table;
        std::unique_ptr<TTable> kurzor = CreateTableLike(table);
        kurzor->Open();
        for (kurzor->First(); !kurzor->Eof(); kurzor->Next())
            m_kliceImportu->ulozene.insert(Txt(kurzor.get(), "Klic"),
                                           UlozenoPod(kurzor.get(), table == taJizdy));
    }
    return m_kliceImportu->ulozene;
}

std::unique_ptr<TImportTransaction> TdmK::StartImportTransaction(TTable *table) {
    m_kliceImportu.reset();
    return TdmAbs::StartImportTransaction(table);
}

QString TdmK::PresunOdmitnut(TTable *table) {
    // A line that names a stored trip (reading) by its key under another vehicle (type, date)
    // would store it a second time and count its values twice, where typing moves it after a
    // question; the file leaves it where it is. A key from the table's generator names one record
    // wherever it is stored; a line whose own primary key is stored collides, and the import's
    // choice decides.
    if ((table != taJizdy && table != taSpotreby) || Pole(table, "Klic")->IsNull())
        return {};
    const bool jizda = table == taJizdy;
    const QList<QStringList> jinde = KliceImportu(table).values(Txt(table, "Klic"));
    if (jinde.isEmpty() || jinde.contains(UlozenoPod(table, jizda)))
        return {};
    const QStringList &kde = jinde.front();
    if (jizda)
        return QStringLiteral("Jízda s klíčem %1 je uložena u vozidla %2. Vozidlo uložené jízdy nelze změnit "
                              "importem, změňte ho v knize jízd.")
            .arg(Txt(table, "Klic"), kde[0]);
    return QStringLiteral(
               "Odečet s klíčem %1 je uložen u typu spotřeby %2 s datem %3. Typ spotřeby ani datum "
               "uloženého odečtu nelze změnit importem, změňte je ve spotřebách. Řádek s prázdným "
               "údajem %4 se uloží jako nový odečet.")
        .arg(Txt(table, "Klic"), kde[0], kde[1], Pole(table, "Klic")->DisplayLabel());
}

void TdmK::PostImportedRecord(TTable *table) {
    if (table == taAuta || table == taJizdy || table == taCesty || table == taTypySP || table == taSpotreby)
        ZeroNullNumbers(table);
    // A vehicle or type that comes back to its stored trips or readings takes their running
    // values; one without them has what typing gives it.
    if (table == taAuta)
        OdvodPriUlozeni(table, {"KonStavTach", "CelkemUjeteKm", "CelkemCerpano", "Celkem"},
                        QStringLiteral("průběžné hodnoty vozidla se počítají z jeho jízd."),
                        [this] { SouctyImportovanehoVozidla(); });
    else if (table == taTypySP)
        OdvodPriUlozeni(table,
                        {"CelkemZalohy", "Celkem", "CelkemSnizena", "CelkemOdebrano", "CelkemOdebranoSniz",
                         "PoslStav", "PoslStavSniz"},
                        QStringLiteral("průběžné hodnoty typu spotřeby se počítají z jeho odečtů."),
                        [this] { SouctyImportovanehoTypu(); });
    // The row's write takes its vehicle's or type's running values, as the save's rules ask.
    if (table == taJizdy)
        m_jizdaSVazbami = true;
    else if (table == taSpotreby)
        m_spotrebaSVazbami = true;
    const bool novy = table->State() == dsInsert;
    try {
        table->Post();
    } catch (...) {
        m_jizdaSVazbami = m_spotrebaSVazbami = false;
        throw;
    }
    // A record the run stores holds its key for the lines after it.
    if (novy && m_kliceImportu && m_kliceImportu->table == table)
        m_kliceImportu->ulozene.insert(Txt(table, "Klic"), UlozenoPod(table, table == taJizdy));
}
