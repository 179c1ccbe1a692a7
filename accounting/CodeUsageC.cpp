/*
 * Answers where a series, kind, column or account code is used by collecting a readable title for
 * each place that holds it. Each query first obtains both data modules through Moduly, then probes
 * one table after another and appends a title on a hit, so the list follows the order of the
 * probes and an empty list means that no probe matched. Tables expected to be open are probed
 * directly, the others through a temporary cursor. Nothing is cached between calls, and the
 * queries write no data themselves.
 */
#include "accounting/CodeUsageC.h"

#include "accounting/DmC.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "platform/core/Exceptions.h"
#include "registers/DmL.h"
#include "system/GenUtils.h"

namespace {

const QString kInterniDoklady = QStringLiteral("Interní doklady");
const QString kUzaverkoveOperace = QStringLiteral("Uzávěrkové operace");
const QString kBankovniVypisy = QStringLiteral("Bankovní výpisy");

// Borrowed pointers, both non-null whenever Moduly returns, so the queries use them without
// checking again.
struct TModuly {
    TdmL *l;
    TdmC *c;
};

TModuly Moduly() {
    TdmL *l = dmL();
    TdmC *c = dmC();
    // Throwing keeps a missing module from looking like an empty list, which a caller would read
    // as a code that is free to delete or recode.
    if (!l || !c)
        throw Exception(QStringLiteral("Použití kódu nelze zjistit, data účetní jednotky nejsou připojena."));
    return {l, c};
}

// Whether any of the fields of the open table holds exactly the code.
bool Obsahuje(TTable *table, std::initializer_list<const char *> fields, const QString &kod) {
    // The first matching field ends the search, so a table adds its title once even when several
    // of its fields hold the code.
    for (const char *field : fields)
        if (RecExists(table, QLatin1String(field), kod))
            return true;
    return false;
}

// The same on a cursor of its own over the table's file, for a table its window opens.
bool ObsahujeVlastniKurzor(const TTable *table, std::initializer_list<const char *> fields,
                           const QString &kod) {
    // The cursor is freed on return, also when opening or searching throws, and the module's own
    // table is neither opened nor closed by it.
    std::unique_ptr<TTable> cursor = CreateTableLike(table);
    cursor->Open();
    return Obsahuje(cursor.get(), fields, kod);
}

// The settings row is one record; "Nastavení firmy" (household "Nastavení domácnosti").
QString Nastaveni(const TdmL *l) {
    return QStringLiteral("Nastavení ") + l->Texty().FirmyGen;
}

} // namespace

QStringList TPouzitiKoduC::RadaPouzita(const QString &rada) {
    const TModuly m = Moduly();
    QStringList uses;
    if (Obsahuje(m.c->taPokladna, {"DoklRada"}, rada))
        uses << m.l->Texty().Pokladna;
    if (Obsahuje(m.c->taBanka, {"DoklRada"}, rada))
        uses << kBankovniVypisy;
    // Receivables and payables keep their own series in DoklSRada, not in DoklRada as the other
    // documents do.
    if (Obsahuje(m.c->taPZ, {"DoklSRada"}, rada))
        uses << m.l->Texty().PohledavkyAZavazky;
    if (Obsahuje(m.c->taPrevPrik, {"DoklRada"}, rada))
        uses << QStringLiteral("Příkazy k úhradě");
    if (ObsahujeVlastniKurzor(m.c->taIntDokl, {"DoklRada"}, rada))
        uses << kInterniDoklady;
    if (ObsahujeVlastniKurzor(m.c->taUzavOp, {"DoklRada"}, rada))
        uses << kUzaverkoveOperace;
    // A series found in the cash documents and the closing operations, for example, gives two
    // titles, the cash one first.
    return uses;
}

QStringList TPouzitiKoduC::DruhPouzit(const QString &druh) {
    const TModuly m = Moduly();
    QStringList uses;
    if (Obsahuje(m.l->taFirma,
                 {"DruhPS", "DruhProPostPoplatky", "DruhFAP", "DruhFAV", "DruhZFAP", "DruhZFAV"}, druh))
        uses << Nastaveni(m.l);
    if (Obsahuje(m.c->taPokladna, {"Druh"}, druh))
        uses << m.l->Texty().Pokladna;
    // Kinds and columns are looked up on the bank items, while a series is looked up on the
    // statement headers, with which the items are linked by series and number.
    if (Obsahuje(m.c->taBankaP, {"Druh"}, druh))
        uses << kBankovniVypisy;
    if (Obsahuje(m.c->taPZ, {"Druh"}, druh))
        uses << m.l->Texty().PohledavkyAZavazky;
    if (Obsahuje(m.c->taDenik, {"Druh"}, druh))
        uses << m.l->Texty().Denik;
    if (ObsahujeVlastniKurzor(m.c->taIntDokl, {"Druh"}, druh))
        uses << kInterniDoklady;
    return uses;
}

QStringList TPouzitiKoduC::SloupecPouzit(const QString &sloupec) {
    const TModuly m = Moduly();
    QStringList uses;
    if (Obsahuje(m.l->taDruhy, {"Sloupec"}, sloupec))
        uses << m.l->Texty().DruhyUctovani;
    if (Obsahuje(m.c->taPokladna, {"Sloupec"}, sloupec))
        uses << m.l->Texty().Pokladna;
    if (Obsahuje(m.c->taBankaP, {"Sloupec"}, sloupec))
        uses << kBankovniVypisy;
    if (Obsahuje(m.c->taDenik, {"Sloupec"}, sloupec))
        uses << m.l->Texty().Denik;
    if (ObsahujeVlastniKurzor(m.c->taIntDokl, {"Sloupec"}, sloupec))
        uses << kInterniDoklady;
    if (ObsahujeVlastniKurzor(m.c->taUzavOp, {"Sloupec"}, sloupec))
        uses << kUzaverkoveOperace;
    return uses;
}

QStringList TPouzitiKoduC::UcetPouzit(const QString &ucet) {
    // Only module L's tables are searched below, yet Moduly still requires module C, so this query
    // too throws when it is not connected.
    const TModuly m = Moduly();
    QStringList uses;
    if (Obsahuje(m.l->taFirma,
                 {"UcetNedoplatkuVynosy", "UcetNedoplatkuNaklady", "UcetKurzRozVynosy", "UcetKurzRozNaklady",
                  "UcetZalohyPrijate", "UcetZalohyPoskytnute", "UcetZiskuAZtrat", "UcetKonecnyRozvazny",
                  "UcetPocatecniRozvazny", "UcetHV"},
                 ucet))
        uses << Nastaveni(m.l);
    if (Obsahuje(m.l->taDoklRady, {"Ucet"}, ucet))
        uses << QStringLiteral("Dokladové řady");
    // A kind names an account on either side, and a match in UcetMD or UcetD alone is enough.
    if (Obsahuje(m.l->taDruhy, {"UcetMD", "UcetD"}, ucet))
        uses << m.l->Texty().DruhyUctovani;
    // The VAT groups are opened by the settings window only, not with module L.
    if (m.l->taSDph->Active() ? Obsahuje(m.l->taSDph, {"UcetDPHz", "UcetDPHs"}, ucet)
                              : ObsahujeVlastniKurzor(m.l->taSDph, {"UcetDPHz", "UcetDPHs"}, ucet))
        uses << QStringLiteral("Skupiny DPH");
    return uses;
}
