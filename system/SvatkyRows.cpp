/*
 * Seeds an empty name-day table with 366 rows computed from constants compiled into the program.
 * FillSvatkyRows walks the name array by month and day and takes the name from it directly. It
 * asks JeSvatek for the holiday flag and DanDne for the tax text, and posts one row per day. The
 * two helpers depend only on month and day, so the name, the flag and the tax text of a row are
 * independent of each other. The table's own row count decides whether anything is written; no
 * other state is kept.
 */
#include "system/SvatkyRows.h"

#include "platform/db/TField.h"
#include "platform/db/TTable.h"

namespace {

// The Czech civil calendar, month by month: the day's name-day name, or the name of a holiday
// that has none.
const char *const kJmena[12][31] = {
    // leden
    {"Nový rok", "Karina", "Radmila", "Diana", "Dalimil", "Tři králové", "Vilma", "Čestmír", "Vladan",
     "Břetislav", "Bohdana", "Pravoslav", "Edita", "Radovan", "Alice", "Ctirad", "Drahoslav", "Vladislav",
     "Doubravka", "Ilona", "Běla", "Slavomír", "Zdeněk", "Milena", "Miloš", "Zora", "Ingrid", "Otýlie",
     "Zdislava", "Robin", "Marika"},
    // únor
    {"Hynek", "Nela", "Blažej", "Jarmila", "Dobromila", "Vanda", "Veronika", "Milada", "Apolena", "Mojmír",
     "Božena", "Slavěna", "Věnceslav", "Valentýn", "Jiřina", "Ljuba", "Miloslava", "Gizela", "Patrik",
     "Oldřich", "Lenka", "Petr", "Svatopluk", "Matěj", "Liliana", "Dorota", "Alexandr", "Lumír", "Horymír"},
    // březen
    {"Bedřich", "Anežka", "Kamil", "Stela", "Kazimír", "Miroslav", "Tomáš", "Gabriela", "Františka",
     "Viktorie", "Anděla", "Řehoř", "Růžena", "Rút a Matylda", "Ida", "Elena a Herbert", "Vlastimil", "Eduard",
     "Josef", "Světlana", "Radek", "Leona", "Ivona", "Gabriel", "Marián", "Emanuel", "Dita", "Soňa", "Taťána",
     "Arnošt", "Kvido"},
    // duben
    {"Hugo", "Erika", "Richard", "Ivana", "Miroslava", "Vendula", "Heřman a Hermína", "Ema", "Dušan", "Darja",
     "Izabela", "Julius", "Aleš", "Vincenc", "Anastázie", "Irena", "Rudolf", "Valérie", "Rostislav", "Marcela",
     "Alexandra", "Evženie", "Vojtěch", "Jiří", "Marek", "Oto", "Jaroslav", "Vlastislav", "Robert",
     "Blahoslav"},
    // květen
    {"Svátek práce", "Zikmund", "Alexej", "Květoslav", "Klaudie", "Radoslav", "Stanislav", "Den vítězství",
     "Ctibor", "Blažena", "Svatava", "Pankrác", "Servác", "Bonifác", "Žofie", "Přemysl", "Aneta", "Nataša",
     "Ivo", "Zbyšek", "Monika", "Emil", "Vladimír", "Jana", "Viola", "Filip", "Valdemar", "Vilém", "Maxmilián",
     "Ferdinand", "Kamila"},
    // červen
    {"Laura", "Jarmil", "Tamara", "Dalibor", "Dobroslav", "Norbert", "Iveta a Slavoj", "Medard", "Stanislava",
     "Gita", "Bruno", "Antonie", "Antonín", "Roland", "Vít", "Zbyněk", "Adolf", "Milan", "Leoš", "Květa",
     "Alois", "Pavla", "Zdeňka", "Jan", "Ivan", "Adriana", "Ladislav", "Lubomír", "Petr a Pavel", "Šárka"},
    // červenec
    {"Jaroslava", "Patricie", "Radomír", "Prokop", "Cyril a Metoděj", "Mistr Jan Hus", "Bohuslava", "Nora",
     "Drahoslava", "Libuše a Amálie", "Olga", "Bořek", "Markéta", "Karolína", "Jindřich", "Luboš", "Martina",
     "Drahomíra", "Čeněk", "Ilja", "Vítězslav", "Magdaléna", "Libor", "Kristýna", "Jakub", "Anna", "Věroslav",
     "Viktor", "Marta", "Bořivoj", "Ignác"},
    // srpen
    {"Oskar", "Gustav", "Miluše", "Dominik", "Kristián", "Oldřiška", "Lada", "Soběslav", "Roman", "Vavřinec",
     "Zuzana", "Klára", "Alena", "Alan", "Hana", "Jáchym", "Petra", "Helena", "Ludvík", "Bernard", "Johana",
     "Bohuslav", "Sandra", "Bartoloměj", "Radim", "Luděk", "Otakar", "Augustýn", "Evelína", "Vladěna",
     "Pavlína"},
    // září
    {"Linda a Samuel", "Adéla", "Bronislav", "Jindřiška", "Boris", "Boleslav", "Regína", "Mariana", "Daniela",
     "Irma", "Denisa", "Marie", "Lubor", "Radka", "Jolana", "Ludmila", "Naděžda", "Kryštof", "Zita", "Oleg",
     "Matouš", "Darina", "Berta", "Jaromír", "Zlata", "Andrea", "Jonáš", "Václav", "Michal", "Jeroným"},
    // říjen
    {"Igor", "Olivie a Oliver", "Bohumil", "František", "Eliška", "Hanuš", "Justýna", "Věra", "Štefan a Sára",
     "Marina", "Andrej", "Marcel", "Renáta", "Agáta", "Tereza", "Havel", "Hedvika", "Lukáš", "Michaela",
     "Vendelín", "Brigita", "Sabina", "Teodor", "Nina", "Beáta", "Erik", "Šarlota a Zoe", "Den vzniku státu",
     "Silvie", "Tadeáš", "Štěpánka"},
    // listopad
    {"Felix", "Památka zesnulých", "Hubert", "Karel", "Miriam", "Liběna", "Saskie", "Bohumír", "Bohdan",
     "Evžen", "Martin", "Benedikt", "Tibor", "Sáva", "Leopold", "Otmar", "Mahulena", "Romana", "Alžběta",
     "Nikola", "Albert", "Cecílie", "Klement", "Emílie", "Kateřina", "Artur", "Xenie", "René", "Zina",
     "Ondřej"},
    // prosinec
    {"Iva", "Blanka", "Svatoslav", "Barbora", "Jitka", "Mikuláš", "Ambrož a Benjamín", "Květoslava",
     "Vratislav", "Julie", "Dana", "Simona", "Lucie", "Lýdie", "Radana a Radan", "Albína", "Daniel",
     "Miloslav", "Ester", "Dagmar", "Natálie", "Šimon", "Vlasta", "Adam a Eva", "Boží hod vánoční", "Štěpán",
     "Žaneta", "Bohumila", "Judita", "David", "Silvestr"},
};

// Public holidays of fixed date (month, day).
constexpr int kSvatky[][2] = {
    {1, 1}, {5, 1}, {5, 8}, {7, 5}, {7, 6}, {9, 28}, {10, 28}, {11, 17}, {12, 24}, {12, 25}, {12, 26},
};

// Recurring tax dates of a household's year.
QString DanDne(int mesic, int den) {
    // A day carries one text at most, since the first match returns. The dates tested here do not
    // overlap, so their order is free; a new rule that shares a date with another would make the
    // order matter.
    if (mesic == 1 && den == 31)
        return QStringLiteral("Přiznání daň z nem.");
    if (mesic == 5 && den == 31)
        return QStringLiteral("Daň z nemovitostí");
    if (mesic == 4 && den == 1)
        return QStringLiteral("Přiznání k DPFO");
    // The remainder is 0 for months 3, 6, 9 and 12. The text is exactly 20 characters long, so it
    // fills the column and leaves no room for a longer wording.
    if (den == 15 && mesic % 3 == 0)
        return QStringLiteral("Záloha daně z příjmů");
    // Every month has a 25th, so this gives twelve texts a year. The remainder is 1 for months 1,
    // 4, 7 and 10, which get the combined text: April gives 4 % 3 = 1, while May gives 2 and gets
    // the monthly one.
    if (den == 25)
        return mesic % 3 == 1 ? QStringLiteral("DPH měs. i čtvrtl.") : QStringLiteral("DPH měsíční");
    // An empty result means no tax date; the caller tests for it and then leaves the field alone.
    return QString();
}

// The name array plays no part here: 17 November is a holiday although its entry is a name, and 2
// November is none although its entry is not a personal name.
bool JeSvatek(int mesic, int den) {
    for (const auto &svatek : kSvatky)
        if (svatek[0] == mesic && svatek[1] == den)
            return true;
    return false;
}

} // namespace

void FillSvatkyRows(const QString &folder) {
    TTable svatky;
    svatky.SetTableName(folder + QStringLiteral("/GSVATKY.DB"));
    svatky.Open();
    // A single existing row is enough to stop the fill. The test has to come before the first
    // Append, because the loop does not look for duplicate days.
    if (svatky.RecordCount() > 0)
        return;
    // The fields are looked up once and reused for all rows; each setter acts on the row that
    // Append has just begun.
    TField *fMesic = svatky.FieldByName(QStringLiteral("Mesic"));
    TField *fDen = svatky.FieldByName(QStringLiteral("Den"));
    TField *fJmeno = svatky.FieldByName(QStringLiteral("Jmeno"));
    TField *fSvatek = svatky.FieldByName(QStringLiteral("Svatek"));
    TField *fDan = svatky.FieldByName(QStringLiteral("Dan"));
    // Short months end at the null pointers that fill the rest of their array row: in February,
    // day 30 reads index 29, which is null, so 29 rows are made. The bound on the day is tested
    // first, so a month of 31 days never reads index 31.
    for (int mesic = 1; mesic <= 12; ++mesic)
        for (int den = 1; den <= 31 && kJmena[mesic - 1][den - 1]; ++den) {
            svatky.Append();
            fMesic->SetAsInteger(mesic);
            fDen->SetAsInteger(den);
            // The names contain Czech letters, so they are decoded explicitly as UTF-8; the source
            // must be compiled with UTF-8 literals.
            fJmeno->SetAsString(QString::fromUtf8(kJmena[mesic - 1][den - 1]));
            // Written for every row, so ordinary days hold an explicit false.
            fSvatek->SetAsBoolean(JeSvatek(mesic, den));
            if (const QString dan = DanDne(mesic, den); !dan.isEmpty())
                fDan->SetAsString(dan);
            svatky.Post();
        }
}
