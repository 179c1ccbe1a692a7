/*
 * Writes the starting rows of the global and local tables into a given folder. Each public
 * function holds its rows as literals and passes them with the field names to fill, which opens
 * the table, leaves it alone when it has any record, and otherwise appends row by row. Value
 * carries each literal as a variant, whose type later picks the field setter. The tables refer to
 * each other by plain text codes, such as the currency or the agenda, so a code changed in one
 * function has to be changed in the others too.
 */
#include "system/ImageRows.h"

#include "platform/core/TDateTime.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"

#include <QtCore/QDate>
#include <QtCore/QVariant>

#include <initializer_list>

namespace {

// One value of a row: a text (UTF-8), a number or a date.
struct Value {
    // The constructors are implicit so that a row can be written as a list of plain literals.
    // Texts are decoded as UTF-8 because the names contain Czech letters.
    Value(const char *text) : variant(QString::fromUtf8(text)) {}
    // Numbers in the rows need a decimal point: a bare 0 would fit both this constructor and the
    // pointer one and would not compile.
    Value(double number) : variant(number) {}
    Value(QDate date) : variant(date) {}
    QVariant variant;
};

using Row = std::initializer_list<Value>;

// Appends the rows to the table of the folder when it has none; the values go to the fields
// named, in their order.
void fill(const QString &folder, const char *table, std::initializer_list<const char *> fields,
          std::initializer_list<Row> rows) {
    TTable t;
    t.SetTableName(folder + u'/' + QLatin1String(table));
    t.Open();
    // One record is enough to stop, so a repeated call adds nothing and rows already there are
    // neither changed nor completed.
    if (t.RecordCount() > 0)
        return;
    // The lists are only views of arrays that live until the call ends; they may be read here but
    // not kept.
    for (const Row &row : rows) {
        t.Append();
        // Values are matched to fields by position alone, without a length check. Each row needs
        // at least as many values as there are field names, so a new field name means a new value
        // in every row of that table.
        auto value = row.begin();
        for (const char *name : fields) {
            // Fields of the table that are not named in the list are not touched and keep what
            // Append gave them.
            TField *field = t.FieldByName(QLatin1String(name));
            const QVariant &v = (value++)->variant;
            // The type of the literal decides the setter, not the type of the field. Anything that
            // is neither a date nor a number goes in as text, so the code "0100" keeps its leading
            // zero.
            if (v.typeId() == QMetaType::QDate)
                field->SetAsDateTime(TDateTime::fromDate(v.toDate()));
            else if (v.typeId() == QMetaType::Double)
                field->SetAsFloat(v.toDouble());
            else
                field->SetAsString(v.toString());
        }
        t.Post();
    }
}

} // namespace

// A row holds only the day its rates start; it ends where the next one begins. The row of 2013
// thus gives 21 and 15 up to 31 December 2023, and from 1 January 2024 the next one gives 21 and
// 12. A further change of rates is a new row, since altering an old one would change the rates of
// past dates.
void FillDphRows(const QString &folder) {
    // Standard and reduced rate of each change of the law; the marks name the rate, the
    // abbreviations the group (Z standard, S reduced, 0 zero).
    fill(folder, "Gdph.DB",
         {"DatumOd", "SazbaDPHz", "SazbaDPHs", "OznDPHz", "OznDPHs", "OznDPH0", "ZkrDPHz", "ZkrDPHs",
          "ZkrDPH0"},
         {
             {QDate(1993, 1, 1), 23.0, 5.0, "23 %", "5 %", "0 %", "Z", "S", "0"},
             {QDate(1995, 1, 1), 22.0, 5.0, "22 %", "5 %", "0 %", "Z", "S", "0"},
             {QDate(2004, 5, 1), 19.0, 5.0, "19 %", "5 %", "0 %", "Z", "S", "0"},
             {QDate(2008, 1, 1), 19.0, 9.0, "19 %", "9 %", "0 %", "Z", "S", "0"},
             {QDate(2010, 1, 1), 20.0, 10.0, "20 %", "10 %", "0 %", "Z", "S", "0"},
             {QDate(2012, 1, 1), 20.0, 14.0, "20 %", "14 %", "0 %", "Z", "S", "0"},
             {QDate(2013, 1, 1), 21.0, 15.0, "21 %", "15 %", "0 %", "Z", "S", "0"},
             {QDate(2024, 1, 1), 21.0, 12.0, "21 %", "12 %", "0 %", "Z", "S", "0"},
         });
}

// Kod is a four-character text: as a number, 0100 would shrink to 100 and no longer match a code
// written in full. Each code is listed once.
void FillBankyRows(const QString &folder) {
    fill(folder, "Gbanky.DB", {"Kod", "Nazev"},
         {
             {"0100", "Komerční banka, a.s."},
             {"0300", "Československá obchodní banka, a. s."},
             {"0600", "MONETA Money Bank, a.s."},
             {"0710", "ČESKÁ NÁRODNÍ BANKA"},
             {"0800", "Česká spořitelna, a.s."},
             {"2010", "Fio banka, a.s."},
             {"2060", "Citfin, spořitelní družstvo"},
             {"2070", "TRINITY BANK a.s."},
             {"2100", "ČSOB Hypoteční banka, a.s."},
             {"2200", "Peněžní dům, spořitelní družstvo"},
             {"2220", "Artesa, spořitelní družstvo"},
             {"2250", "Banka CREDITAS a.s."},
             {"2260", "NEY spořitelní družstvo"},
             {"2600", "Citibank Europe plc, organizační složka"},
             {"2700", "UniCredit Bank Czech Republic and Slovakia, a.s."},
             {"3030", "Air Bank a.s."},
             {"3060", "PKO BP S.A., Czech Branch"},
             {"3500", "ING Bank N.V."},
             {"4300", "Národní rozvojová banka, a.s."},
             {"5500", "Raiffeisenbank a.s."},
             {"5800", "J&T BANKA, a.s."},
             {"6000", "PPF banka a.s."},
             {"6200", "COMMERZBANK Aktiengesellschaft, pobočka Praha"},
             {"6210", "mBank S.A., organizační složka"},
             {"6300", "BNP Paribas S.A., pobočka Česká republika"},
             {"6363", "Partners Banka, a.s."},
             {"6700", "Všeobecná úverová banka a.s., pobočka Praha"},
             {"6800", "Sberbank CZ, a.s. v likvidaci"},
             {"7910", "Deutsche Bank Aktiengesellschaft Filiale Prag"},
             {"7950", "Raiffeisen stavební spořitelna a.s."},
             {"7960", "ČSOB Stavební spořitelna, a.s."},
             {"7970", "MONETA Stavební Spořitelna, a.s."},
             {"7990", "Modrá pyramida stavební spořitelna, a.s."},
             {"8030", "Volksbank Raiffeisenbank Nordoberpfalz eG pobočka Cheb"},
             {"8040", "Oberbank AG pobočka Česká republika"},
             {"8060", "Stavební spořitelna České spořitelny, a.s."},
             {"8090", "Česká exportní banka, a.s."},
             {"8150", "HSBC Continental Europe, Czech Republic"},
             {"8190", "Sparkasse Oberlausitz-Niederschlesien"},
             {"8198", "FAS finance company s.r.o."},
             {"8220", "Payment execution s.r.o."},
             {"8250", "Bank of China (CEE) Ltd. Prague Branch"},
             {"8255", "Bank of Communications Co., Ltd., Prague Branch"},
             {"8265", "Industrial and Commercial Bank of China Limited"},
             {"8500", "Multitude Bank p.l.c."},
         });
}

// The codes are texts as well, three digits each and listed once.
void FillPravniFormyRows(const QString &folder) {
    fill(folder, "GPravFrm.DB", {"PravniForma", "Nazev"},
         {
             {"101", "Fyzická osoba podnikající dle živnostenského zákona"},
             {"102", "Fyzická osoba podnikající dle živn. zákona zapsaná v OR"},
             {"105", "Fyzická osoba podnikající dle jiných zákonů"},
             {"107", "Zemědělský podnikatel - fyzická osoba"},
             {"111", "Veřejná obchodní společnost"},
             {"112", "Společnost s ručením omezeným"},
             {"113", "Společnost komanditní"},
             {"117", "Nadace"},
             {"118", "Nadační fond"},
             {"121", "Akciová společnost"},
             {"141", "Obecně prospěšná společnost"},
             {"145", "Společenství vlastníků jednotek"},
             {"161", "Ústav"},
             {"205", "Družstvo"},
             {"301", "Státní podnik"},
             {"325", "Organizační složka státu"},
             {"331", "Příspěvková organizace"},
             {"421", "Odštěpný závod zahraniční právnické osoby"},
             {"424", "Zahraniční fyzická osoba"},
             {"641", "Školská právnická osoba"},
             {"706", "Spolek"},
             {"711", "Politická strana, politické hnutí"},
             {"721", "Církve a náboženské společnosti"},
             {"736", "Pobočný spolek"},
             {"751", "Zájmové sdružení právnických osob"},
             {"771", "Dobrovolný svazek obcí"},
             {"801", "Obec nebo městská část hlavního města Prahy"},
             {"804", "Kraj a hl. m. Praha"},
             {"932", "Evropská společnost"},
         });
}

// Fills the same table as FillDomacnostAgendyRows, so for one folder the function called first
// decides the rows and the other finds the table occupied.
void FillAgendyRows(const QString &folder) {
    fill(folder, "Lagendy.DB", {"Agenda", "Nazev"},
         {
             {"P", "Pokladna"},
             {"B", "Bankovní výpisy"},
             {"PP", "Příkazy k úhradě"},
             {"PZ", "Pohledávky a závazky"},
             {"PF", "Přijaté faktury"},
             {"VF", "Vydané faktury"},
             {"ID", "Interní doklady"},
             {"UO", "Uzávěrkové operace"},
             {"O", "Objednávky"},
             {"SO", "Skladové operace"},
         });
}

// The four codes also occur in FillAgendyRows, but P and PZ have other names here. They are the
// agendas that the document series of FillDomacnostRows refer to, so none can be dropped alone.
void FillDomacnostAgendyRows(const QString &folder) {
    fill(folder, "Lagendy.DB", {"Agenda", "Nazev"},
         {
             {"P", "Hotovost"},
             {"B", "Bankovní výpisy"},
             {"PP", "Příkazy k úhradě"},
             {"PZ", "Plánované platby"},
         });
}

// The one currency has Kurz 1 for Mnozstvi 1, so an amount in it converts to itself. Its text "Kč"
// is repeated in LFirma.DB and in each series of Ldoklady.DB and must stay identical there.
void FillMenyRows(const QString &folder) {
    fill(folder, "Lmeny.DB", {"Mena", "Nazev", "Kurz", "Mnozstvi", "Stat", "NazevStatu", "PrepKoef"},
         {{"Kč", "Koruna česká", 1.0, 1.0, "CZ", "Česká republika", 0.0}});
}

// A single row, whose Mena is the currency written by FillMenyRows.
void FillFirmaRows(const QString &folder) {
    fill(folder, "LFirma.DB", {"Mena", "TypMeny"}, {{"Kč", "K"}});
}

// Fills three tables, each tested for records on its own: one that already has rows is skipped
// while the others are still filled.
void FillDomacnostRows(const QString &folder) {
    // Agenda takes the codes of FillDomacnostAgendyRows, one series for each. PristiCislo is a
    // text so that "0001" keeps its width.
    fill(folder, "Ldoklady.DB", {"Rada", "Nazev", "PristiCislo", "Agenda", "Mena", "PS", "Prijem", "Vydej"},
         {
             {"HOT", "Hotovost", "0001", "P", "Kč", 0.0, 0.0, 0.0},
             {"BU", "Bankovní účet", "0001", "B", "Kč", 0.0, 0.0, 0.0},
             {"PLAN", "Plánované platby", "0001", "PZ", "Kč", 0.0, 0.0, 0.0},
             {"PRIK", "Příkazy k úhradě", "0001", "PP", "Kč", 0.0, 0.0, 0.0},
         });
    // Groups: P incomes, V expenses; no budget yet (null), no turnover.
    fill(folder, "LSloupce.DB", {"Sloupec", "Nazev", "Typ", "Obrat", "PS"},
         {
             {"P1", "Mzdy a platy", "P", 0.0, 0.0},
             {"P2", "Důchody", "P", 0.0, 0.0},
             {"P3", "Dávky a příspěvky", "P", 0.0, 0.0},
             {"P9", "Ostatní příjmy", "P", 0.0, 0.0},
             {"V1", "Potraviny", "V", 0.0, 0.0},
             {"V2", "Bydlení a energie", "V", 0.0, 0.0},
             {"V3", "Doprava", "V", 0.0, 0.0},
             {"V4", "Zdraví", "V", 0.0, 0.0},
             {"V5", "Děti", "V", 0.0, 0.0},
             {"V6", "Volný čas", "V", 0.0, 0.0},
             {"V7", "Spoření a úvěry", "V", 0.0, 0.0},
             {"V9", "Ostatní výdaje", "V", 0.0, 0.0},
             // The balances carried into a new year: neither income nor expense.
             {kDomacnostDruhPS, "Počáteční stavy", "X", 0.0, 0.0},
         });
    // Sloupec has to name a row of LSloupce.DB above; several kinds may share one, as NAJEM and
    // ENERG do with V2. In the last row kDomacnostDruhPS is both the kind and its group. Its
    // SmerPlatby is P although the group's Typ is X, so a sum of incomes chosen by SmerPlatby
    // alone would include the opening balances.
    fill(folder, "Ldruhy.DB", {"Druh", "Nazev", "Sloupec", "SmerPlatby", "Obrat"},
         {
             {"MZDA", "Mzda, plat", "P1", "P", 0.0},
             {"DUCH", "Důchod", "P2", "P", 0.0},
             {"DAVKA", "Dávky a příspěvky státu", "P3", "P", 0.0},
             {"PRIJ", "Ostatní příjmy", "P9", "P", 0.0},
             {"POTR", "Potraviny a drogerie", "V1", "V", 0.0},
             {"NAJEM", "Nájem a služby bytu", "V2", "V", 0.0},
             {"ENERG", "Elektřina, plyn, voda, teplo", "V2", "V", 0.0},
             {"DOPR", "Jízdné a pohonné hmoty", "V3", "V", 0.0},
             {"ZDRAV", "Léky a zdravotní péče", "V4", "V", 0.0},
             {"DETI", "Škola, kroužky, oblečení dětí", "V5", "V", 0.0},
             {"VOLNO", "Kultura, sport a dovolená", "V6", "V", 0.0},
             {"SPOR", "Spoření a pojištění", "V7", "V", 0.0},
             {"UVER", "Splátky úvěrů", "V7", "V", 0.0},
             {"VYDAJ", "Ostatní výdaje", "V9", "V", 0.0},
             {kDomacnostDruhPS, "Počáteční stav", kDomacnostDruhPS, "P", 0.0},
         });
}
