// The codes of the unit's registers that a file's line names: the field of each table that names
// a register's row, and a series' next number as wide as the stored one. The rules of a code of
// digits that a spreadsheet shortened are the base module's (system/ImportedCodes.cpp).

#include "lib/TextUtils.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "system/DmG.h"
#include "system/GenUtils.h"

#include <array>

namespace {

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

} // namespace

TTable *TdmL::CodeRegister(const TTable *, const TField *field, QString &klic) const {
    for (const TKodRegistru &k : kKodyRegistru)
        if (Jmenem(field, k.pole)) {
            klic = QLatin1String(k.klic);
            return this->*k.registr;
        }
    // A partner's legal form, from the program's register.
    if (Jmenem(field, "PravniForma"))
        if (TdmG *g = GlobalDataModule()) {
            klic = QStringLiteral("PravniForma");
            return g->taPravFrm;
        }
    return nullptr;
}

QString TdmL::ImportedValue(TTable *table, TField *field, QString &value) {
    // A series' next number as wide as the series' numbers are: the stored next number's width.
    // A new series keeps the first number its defaults give it where the line gives that number
    // without its zeros, as a typed new series keeps it; another short number is the line's own,
    // warned of as typing it is.
    if (table == taDoklRady && Jmenem(field, "PristiCislo")) {
        if (const QString ulozene = field->AsString();
            IsDigitsOnly(value) && IsDigitsOnly(ulozene) && ulozene.size() > value.size())
            if (const QString sNulami = value.rightJustified(ulozene.size(), u'0');
                table->State() == dsEdit || sNulami == ulozene)
                value = sNulami;
        return {};
    }
    return TdmAbsSL::ImportedValue(table, field, value);
}
