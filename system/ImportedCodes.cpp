// The codes of a file's line as the unit stores them. A spreadsheet that opened and saved an export
// reads every cell of digits as a figure and writes "0800" as "800", "01" as "1": such a code names
// the row of its register stored with the zeros, a code of a fixed width (a bank's, an
// identification number, a constant symbol) is padded to it, and a code that may name two rows is
// refused rather than guessed. Every module's registers follow these rules; a module names its
// own fixed widths and the registers its fields name.

#include "lib/DataSetUtils.h"
#include "lib/RecordKeys.h"
#include "lib/TextUtils.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "system/DmAbs.h"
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

// A code a spreadsheet may have shortened: digits alone, the first of them no zero (a code
// written with its zeros is as written).
bool BezNul(const QString &kod) {
    return !kod.isEmpty() && kod.front() != u'0' && IsDigitsOnly(kod);
}

// A code of digits shorter than the width padded to it.
void Dopln(QString &kod, int sirka) {
    if (!kod.isEmpty() && IsDigitsOnly(kod) && kod.size() < sirka)
        kod = kod.rightJustified(sirka, u'0');
}

// The width of a register's codes of digits: that of its code that begins with a zero and comes
// first in the order of its key; none when no code of digits begins with a zero (the register's
// codes are written without them).
qsizetype SirkaKoduRegistru(const TTable *registr, const QString &klic) {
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

int TdmAbs::FixedCodeWidthByName(QStringView fieldName) {
    for (const TPevnaSirka &p : kPevneSirky)
        if (fieldName.compare(QLatin1String(p.pole), Qt::CaseInsensitive) == 0)
            return p.sirka;
    return 0;
}

int TdmAbs::FixedCodeWidth(const TTable *, const TField *field) const {
    return FixedCodeWidthByName(field->FieldName());
}

TTable *TdmAbs::CodeRegister(const TTable *, const TField *, QString &) const {
    return nullptr;
}

QString TdmAbs::KodZeSouboru(TTable *registr, const QString &klic, qsizetype sirkaPole, QString &kod,
                             bool *nalezen) {
    if (nalezen)
        *nalezen = false;
    if (!BezNul(kod) || !registr)
        return {};
    if (!registr->Active())
        registr->Open();
    // Whether a code is stored changes only with the register's keys when the code is its key (a
    // register's totals rewritten by every saved document leave it).
    std::vector<TField *> klicRegistru;
    GetPrimaryKeyFields(registr, klicRegistru);
    const bool kodJeKlic =
        klicRegistru.size() == 1 && klicRegistru.front()->FieldName().compare(klic, Qt::CaseInsensitive) == 0;
    const quint64 verze = kodJeKlic ? registr->StoredKeysVersion() : registr->StoredVersion();
    // A register a file's lines name by the same few codes: the answer read once holds until the
    // register's rows change. The memory stays small; it is let go when it grows past a file's codes.
    if (m_kodyZeSouboru.size() > 4096)
        m_kodyZeSouboru.clear();
    const auto klicOdpovedi = std::make_tuple(static_cast<const TTable *>(registr), klic, sirkaPole, kod);
    auto it = m_kodyZeSouboru.find(klicOdpovedi);
    if (it == m_kodyZeSouboru.end() || it->second.verze != verze) {
        QStringList ulozene;
        for (qsizetype delka = kod.size(); delka <= sirkaPole; ++delka)
            if (const QString moznost = kod.rightJustified(delka, u'0'); RecExists(registr, klic, moznost))
                ulozene << moznost;
        const TKodZeSouboru nova{
            .verze = verze,
            .kod = ulozene.isEmpty() ? kod : ulozene.front(),
            .nalezen = !ulozene.isEmpty(),
            .chyba = ulozene.size() > 1
                         ? QStringLiteral("Kód %1 může v seznamu %2 označovat záznamy %3. Zapište "
                                          "v souboru kód celý, i s úvodními nulami.")
                               .arg(kod, NazevProZpravu(registr), ulozene.join(QStringLiteral(", ")))
                         : QString()};
        it = m_kodyZeSouboru.insert_or_assign(klicOdpovedi, nova).first;
    }
    const TKodZeSouboru &odpoved = it->second;
    if (!odpoved.chyba.isEmpty())
        return odpoved.chyba;
    kod = odpoved.kod;
    if (nalezen)
        *nalezen = odpoved.nalezen;
    return {};
}

QString TdmAbs::ImportedValue(TTable *table, TField *field, QString &value) {
    if (const int sirka = FixedCodeWidth(table, field)) {
        Dopln(value, sirka);
        return {};
    }
    QString klic;
    if (TTable *registr = CodeRegister(table, field, klic))
        return KodZeSouboru(registr, klic, field->Size(), value);
    return {};
}

QString TdmAbs::ImportedKey(TTable *table, const std::vector<TField *> &fields, QVariantList &key) {
    if (DataModuleOf(table) != this)
        return {};
    // The codes of a fixed width in the key (a partner's account's bank) and those naming another
    // register's row (a trip's vehicle).
    for (std::size_t i = 0; i < fields.size() && qsizetype(i) < key.size(); ++i) {
        QVariant &hodnota = key[qsizetype(i)];
        if (hodnota.isNull() || fields[i]->DataType() != ftString)
            continue;
        QString kod = hodnota.toString();
        QString klic;
        if (const int sirka = FixedCodeWidth(table, fields[i])) {
            Dopln(kod, sirka);
        } else if (TTable *registr = CodeRegister(table, fields[i], klic); registr && registr != table) {
            if (QString chyba = KodZeSouboru(registr, klic, fields[i]->Size(), kod); !chyba.isEmpty())
                return chyba;
        } else {
            continue;
        }
        hodnota = kod;
    }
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
        if (const qsizetype sirka = SirkaKoduRegistru(table, fields.front()->FieldName()); sirka > kod.size())
            kod = kod.rightJustified(sirka, u'0');
    key.front() = kod;
    return {};
}
