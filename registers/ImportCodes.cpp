// The codes of a file's line as the unit stores them. A spreadsheet that opened and saved an export
// reads every cell of digits as a figure and writes "0800" as "800", "01" as "1": such a code names
// the row of its register stored with the zeros, a code of a fixed width (a bank's, an
// identification number, a constant symbol) is padded to it, and a code that may name two rows is
// refused rather than guessed.

#include "lib/DataSetUtils.h"
#include "lib/TextUtils.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "system/GenUtils.h"

#include <array>

namespace {

// The fields that hold a code of a fixed number of digits wherever they are.
struct TPevnaSirka {
    const char *pole;
    int sirka;
};
constexpr std::array<TPevnaSirka, 4> kPevneSirky{
    {{"KodBanky", 4}, {"ICO", 8}, {"FirmaICO", 8}, {"KonSym", 4}}};

// The fields that name a row of a register of the unit by its code.
struct TKodRegistru {
    const char *pole;
    TFTable *TdmL::*registr;
    const char *klic;
};
constexpr std::array<TKodRegistru, 17> kKodyRegistru{{{"Sloupec", &TdmL::taSloupce, "Sloupec"},
                                                      {"Druh", &TdmL::taDruhy, "Druh"},
                                                      {"ProtiDruh", &TdmL::taDruhy, "Druh"},
                                                      {"Stredisko", &TdmL::taStred, "Stredisko"},
                                                      {"Vykon", &TdmL::taVykony, "Vykon"},
                                                      {"Zakazka", &TdmL::taZakazky, "Zakazka"},
                                                      {"Ucet", &TdmL::taRozvrh, "Ucet"},
                                                      {"UcetMD", &TdmL::taRozvrh, "Ucet"},
                                                      {"UcetD", &TdmL::taRozvrh, "Ucet"},
                                                      {"Firma", &TdmL::taAdresy, "Firma"},
                                                      {"DoklRada", &TdmL::taDoklRady, "Rada"},
                                                      {"DoklSRada", &TdmL::taDoklRady, "Rada"},
                                                      {"Rada", &TdmL::taDoklRady, "Rada"},
                                                      {"Mena", &TdmL::taMeny, "Mena"},
                                                      {"NazevUctu", &TdmL::taFirmaUct, "NazevUctu"},
                                                      {"Trida", &TdmL::taTridy, "Trida"},
                                                      {"TypDPH", &TdmL::taSDph, "TypDPH"}}};

bool Jmenem(const TField *field, const char *name) {
    return field->FieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// A code a spreadsheet may have shortened: digits alone, the first of them no zero (a code
// written with its zeros is as written).
bool BezNul(const QString &kod) {
    return !kod.isEmpty() && kod.front() != u'0' && IsDigitsOnly(kod);
}

// A code of digits of the field's fixed width padded to it; false for a field of no fixed width.
bool PevnaSirka(const TField *field, QString &value) {
    for (const TPevnaSirka &p : kPevneSirky)
        if (Jmenem(field, p.pole)) {
            if (!value.isEmpty() && IsDigitsOnly(value) && value.size() < p.sirka)
                value = value.rightJustified(p.sirka, u'0');
            return true;
        }
    return false;
}

// The width of a register's codes of digits: that of its code that begins with a zero and comes
// first in the order of its key; none when no code of digits begins with a zero (the register's
// codes are written without them).
qsizetype SirkaKodu(const TTable *registr, const QString &klic) {
    std::unique_ptr<TTable> kurzor = CreateTableLike(registr);
    kurzor->Open();
    kurzor->SetIndexName(QString());
    kurzor->FindNearest({QStringLiteral("0")});
    if (kurzor->Eof())
        return 0;
    const QString kod = kurzor->FieldByName(klic)->AsString();
    return kod.size() > 1 && kod.front() == u'0' && IsDigitsOnly(kod) ? kod.size() : 0;
}

} // namespace

QString TdmL::KodZeSouboru(TTable *registr, const QString &klic, qsizetype sirkaPole, QString &kod,
                           bool *nalezen) {
    if (nalezen)
        *nalezen = false;
    if (!BezNul(kod) || !registr)
        return {};
    if (!registr->Active())
        registr->Open();
    QStringList ulozene;
    for (qsizetype delka = kod.size(); delka <= sirkaPole; ++delka)
        if (const QString moznost = kod.rightJustified(delka, u'0'); RecExists(registr, klic, moznost))
            ulozene << moznost;
    if (ulozene.size() > 1)
        return QStringLiteral("Kód %1 může v seznamu %2 označovat záznamy %3. Zapište v souboru kód celý, "
                              "i s úvodními nulami.")
            .arg(kod, NazevProZpravu(registr), ulozene.join(QStringLiteral(", ")));
    if (!ulozene.isEmpty())
        kod = ulozene.front();
    if (nalezen)
        *nalezen = !ulozene.isEmpty();
    return {};
}

QString TdmL::ImportedValue(TTable *table, TField *field, QString &value) {
    if (PevnaSirka(field, value))
        return {};
    // A series' next number as wide as the series' numbers are: the stored next number's width.
    if (table == taDoklRady && Jmenem(field, "PristiCislo")) {
        if (const QString ulozene = field->AsString(); table->State() == dsEdit && IsDigitsOnly(value) &&
                                                       IsDigitsOnly(ulozene) && ulozene.size() > value.size())
            value = value.rightJustified(ulozene.size(), u'0');
        return {};
    }
    for (const TKodRegistru &k : kKodyRegistru)
        if (Jmenem(field, k.pole))
            return KodZeSouboru(this->*k.registr, QLatin1String(k.klic), field->Size(), value);
    return {};
}

QString TdmL::ImportedKey(TTable *table, const std::vector<TField *> &fields, QVariantList &key) {
    if (table->parent() != this)
        return {};
    // A code of a fixed width in the key (a partner's account's bank).
    for (std::size_t i = 0; i < fields.size() && qsizetype(i) < key.size(); ++i)
        if (QString kod = key[qsizetype(i)].toString();
            !key[qsizetype(i)].isNull() && PevnaSirka(fields[i], kod))
            key[qsizetype(i)] = kod;
    // A register of codes: its key is one text field, which a line names by the stored code or,
    // for a new row, by the register's width of codes.
    if (fields.size() != 1 || key.size() != 1 || key.front().isNull() ||
        fields.front()->DataType() != ftString)
        return {};
    QString kod = key.front().toString();
    if (!BezNul(kod))
        return {};
    bool nalezen = false;
    if (QString chyba =
            KodZeSouboru(table, fields.front()->FieldName(), fields.front()->Size(), kod, &nalezen);
        !chyba.isEmpty())
        return chyba;
    if (!nalezen)
        if (const qsizetype sirka = SirkaKodu(table, fields.front()->FieldName()); sirka > kod.size())
            kod = kod.rightJustified(sirka, u'0');
    key.front() = kod;
    return {};
}
