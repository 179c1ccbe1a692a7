// The codes of a file's line as the unit stores them. A spreadsheet that opened and saved an export
// reads every cell of digits as a figure and writes "0800" as "800", "01" as "1": such a code names
// the row of its register stored with the zeros, every text field of a table's key names its
// stored row so, a code of a fixed width (a bank's, an identification number, a constant symbol)
// is padded to it, a postcode takes the five digits of its state's, and a code that may name two
// rows is refused rather than guessed. Which fields hold codes comes from the tables as defined
// (their keys' text fields, their postcode fields); a module names its own fixed widths and the
// registers its fields name. What is read of a register holds for its file as stored then: a
// write, another unit's file in the same table and an import's next run read it anew.

#include "lib/DataSetUtils.h"
#include "lib/RecordKeys.h"
#include "lib/TextUtils.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "system/DmAbs.h"

#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <array>

namespace {

// The fields that hold a code of a fixed number of digits wherever they are.
struct TPevnaSirka {
    const char *pole;
    int sirka;
};
constexpr std::array<TPevnaSirka, 4> kPevneSirky{
    {{"KodBanky", 4}, {"ICO", 8}, {"FirmaICO", 8}, {"KonSym", 4}}};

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

// The form of a value under which a file's value that a spreadsheet shortened finds the stored
// one: a value of digits without its leading zeros (marked apart from a text of the same
// characters), any other as it is.
struct TTvar {
    bool cislice;
    QStringView text;
};

TTvar Tvar(QStringView hodnota) {
    qsizetype nuly = 0;
    while (nuly < hodnota.size() && hodnota[nuly] == u'0')
        ++nuly;
    for (qsizetype i = nuly; i < hodnota.size(); ++i)
        if (hodnota[i] < u'0' || hodnota[i] > u'9')
            return {false, hodnota};
    return {!hodnota.isEmpty(), hodnota.sliced(nuly)};
}

bool StejnyTvar(QStringView a, QStringView b) {
    const TTvar ta = Tvar(a), tb = Tvar(b);
    return ta.cislice == tb.cislice && ta.text == tb.text;
}

// The hash of the form of the values of a row (n of them): their characters, each value's mark of
// digits and its end.
size_t HashTvaru(const QString *radek, qsizetype n) {
    size_t hash = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const TTvar tvar = Tvar(radek[i]);
        for (const QChar c : tvar.text)
            hash = hash * 31 + c.unicode();
        hash = hash * 31 + (tvar.cislice ? 0x10001 : 0x10000);
    }
    return hash;
}

QString NelzeUrcit(const QString &kod, const TTable *registr, const QStringList &ulozene) {
    return QStringLiteral("Kód %1 může v seznamu %2 označovat záznamy %3. Zapište v souboru kód celý, i s "
                          "úvodními nulami.")
        .arg(kod, NazevProZpravu(registr), ulozene.join(QStringLiteral(", ")));
}

// Whether two answers read from files are of one open file.
bool TenySoubor(const std::weak_ptr<const void> &a, const std::weak_ptr<const void> &b) {
    return !a.expired() && !a.owner_before(b) && !b.owner_before(a);
}

} // namespace

bool TdmAbs::BezNul(const QString &kod) {
    return kod == u"0" || (!kod.isEmpty() && kod.front() != u'0' && IsDigitsOnly(kod));
}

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

QVarLengthArray<qsizetype, 4> TdmAbs::TUlozeneHodnoty::Tvarem(const QString *radek) const {
    QVarLengthArray<qsizetype, 4> radky;
    const qsizetype n = pole.size();
    for (qsizetype r = podleTvaru.value(HashTvaru(radek, n)) - 1; r >= 0; r = dalsi[std::size_t(r)]) {
        const QString *ulozeny = Radek(r);
        bool stejny = true;
        for (qsizetype j = 0; j < n && stejny; ++j)
            stejny = StejnyTvar(ulozeny[j], radek[j]);
        if (stejny)
            radky.push_back(r);
    }
    // In the order the rows were read (the key's).
    std::reverse(radky.begin(), radky.end());
    return radky;
}

void TdmAbs::TUlozeneHodnoty::Nacti(std::vector<QString> &&radky) {
    const qsizetype n = pole.size();
    const qsizetype pocet = n ? qsizetype(radky.size()) / n : 0;
    hodnoty.clear();
    hodnoty.reserve(radky.size());
    podleTvaru.clear();
    podleTvaru.reserve(pocet);
    dalsi.clear();
    dalsi.reserve(std::size_t(pocet));
    for (qsizetype r = 0; r < pocet; ++r)
        Pridej(radky.data() + r * n);
}

bool TdmAbs::TUlozeneHodnoty::Pridej(QString *radek) {
    const qsizetype n = pole.size();
    // The hash's rows are chained from the last one added, whose number is kept plus one (0: none).
    qsizetype &posledni = podleTvaru[HashTvaru(radek, n)];
    for (qsizetype r = posledni - 1; r >= 0; r = dalsi[std::size_t(r)])
        if (std::equal(radek, radek + n, Radek(r)))
            return false;
    dalsi.push_back(posledni - 1);
    posledni = qsizetype(dalsi.size());
    std::move(radek, radek + n, std::back_inserter(hodnoty));
    return true;
}

const TdmAbs::TUlozeneHodnoty &TdmAbs::Aktualni(TTable *table, const QStringList &pole,
                                                TUlozeneHodnoty &ulozene) {
    const std::weak_ptr<const void> soubor = table->OpenFile();
    // Which values the rows hold changes only with the keys when the fields are the key's (a
    // register's totals rewritten by every saved document leave them).
    const auto verzeSouboru = [table](bool klicova) {
        return klicova ? table->StoredKeysVersion() : table->StoredVersion();
    };
    if (TenySoubor(ulozene.soubor, soubor) && ulozene.verze == verzeSouboru(ulozene.klicova))
        return ulozene;
    std::vector<TField *> klic;
    GetPrimaryKeyFields(table, klic);
    const bool klicova = std::all_of(pole.begin(), pole.end(), [&](const QString &nazev) {
        return std::any_of(klic.begin(), klic.end(), [&](const TField *field) {
            return field->FieldName().compare(nazev, Qt::CaseInsensitive) == 0;
        });
    });
    const quint64 verze = verzeSouboru(klicova);
    ulozene.soubor = soubor;
    ulozene.verze = verze;
    ulozene.klicova = klicova;
    ulozene.pole = pole;
    ulozene.Nacti(table->StoredTexts(pole));
    return ulozene;
}

void TdmAbs::PridejUlozeny(TTable *table) {
    for (auto it = m_ulozeneHodnoty.lower_bound({table, QStringList()});
         it != m_ulozeneHodnoty.end() && it->first.first == table; ++it) {
        TUlozeneHodnoty &ulozene = it->second;
        if (!ulozene.klicova || !TenySoubor(ulozene.soubor, table->OpenFile()))
            continue;
        // One step of the keys is the record just stored; more are other changes, which the next
        // use reads anew, as it reads anew values outside the key.
        const quint64 verze = table->StoredKeysVersion();
        if (verze != ulozene.verze + 1)
            continue;
        // The record the dataset posted is its current one; a row written past it (a run of
        // inserts) leaves the dataset on a record read before, and the values are read anew.
        QVarLengthArray<QString, 8> hodnoty;
        for (const QString &nazev : ulozene.pole)
            hodnoty.push_back(table->FieldByName(nazev)->AsString());
        if (ulozene.Pridej(hodnoty.data()))
            ulozene.verze = verze;
    }
}

QString TdmAbs::KodZeSouboru(TTable *registr, const QString &klic, qsizetype sirkaPole, QString &kod,
                             bool *nalezen) {
    if (nalezen)
        *nalezen = false;
    // A code as wide as its field has lost no zeros.
    if (!BezNul(kod) || kod.size() >= sirkaPole || !registr)
        return {};
    if (!registr->Active())
        registr->Open();
    const TUlozeneHodnoty &kody = UlozeneHodnoty(registr, {klic});
    QStringList ulozene;
    for (const qsizetype radek : kody.Tvarem(&kod))
        if (const QString &ulozeny = *kody.Radek(radek); ulozeny.size() <= sirkaPole)
            ulozene << ulozeny;
    std::sort(ulozene.begin(), ulozene.end(),
              [](const QString &a, const QString &b) { return a.size() < b.size(); });
    if (ulozene.size() > 1)
        return NelzeUrcit(kod, registr, ulozene);
    if (ulozene.isEmpty())
        return {};
    kod = ulozene.front();
    if (nalezen)
        *nalezen = true;
    return {};
}

QString TdmAbs::RadekKlice(TTable *table, const std::vector<TField *> &fields,
                           std::span<const qsizetype> texty, std::span<const QString> hodnoty,
                           std::span<const bool> zkracene, QVariantList &key) {
    // The names of the key's text fields, under which the table's values are read.
    TTextyKlice &klice = m_textyKlice[table];
    if (!klice.ulozene) {
        for (const qsizetype i : texty)
            klice.pole << fields[std::size_t(i)]->FieldName();
        klice.ulozene = &m_ulozeneHodnoty[{table, klice.pole}];
    }
    // The stored rows whose text fields are the line's, each as written or, shortened, with zeros
    // before it; the key's other fields (a number, a date) as the line gives them.
    const TUlozeneHodnoty &ulozene = Aktualni(table, klice.pole, *klice.ulozene);
    const qsizetype n = qsizetype(hodnoty.size());
    std::unique_ptr<TTable> kurzor;
    QVarLengthArray<const QString *, 4> radky;
    for (const qsizetype r : ulozene.Tvarem(hodnoty.data())) {
        const QString *radek = ulozene.Radek(r);
        bool oznacuje = true;
        for (std::size_t j = 0; j < hodnoty.size() && oznacuje; ++j)
            oznacuje = zkracene[j] || radek[j] == hodnoty[j];
        if (oznacuje && texty.size() < fields.size()) {
            if (!kurzor) {
                kurzor = CreateTableLike(table);
                kurzor->Open();
            }
            QVariantList klic = key;
            for (std::size_t j = 0; j < texty.size(); ++j)
                klic[texty[j]] = radek[j];
            oznacuje = kurzor->FindKey(klic);
        }
        if (oznacuje)
            radky.push_back(radek);
    }
    const auto spojene = [n](const QString *radek) { return QStringList(radek, radek + n).join(u' '); };
    if (radky.size() > 1) {
        QStringList nalezene;
        for (const QString *radek : radky)
            nalezene << spojene(radek);
        std::sort(nalezene.begin(), nalezene.end(),
                  [](const QString &a, const QString &b) { return a.size() < b.size(); });
        return NelzeUrcit(spojene(hodnoty.data()), table, nalezene);
    }
    if (radky.size() == 1)
        for (std::size_t j = 0; j < texty.size(); ++j)
            key[texty[j]] = radky.front()[j];
    else if (fields.size() == 1) {
        // A new row of a register of codes: as wide as its codes.
        const QString kod = key.constFirst().toString();
        if (const qsizetype sirka = SirkaKoduRegistru(table, fields.front()->FieldName()); sirka > kod.size())
            key.front() = kod.rightJustified(sirka, u'0');
    }
    return {};
}

const TdmAbs::TKodovePole &TdmAbs::KodovePole(const TTable *table, const TField *field) {
    const auto [it, novy] = m_kodovaPole.try_emplace(field);
    if (novy) {
        it->second.sirka = FixedCodeWidth(table, field);
        if (!it->second.sirka)
            it->second.registr = CodeRegister(table, field, it->second.klic);
    }
    return it->second;
}

QString TdmAbs::ImportedValue(TTable *table, TField *field, QString &value) {
    const TKodovePole &kod = KodovePole(table, field);
    if (kod.sirka) {
        Dopln(value, kod.sirka);
        return {};
    }
    if (kod.registr)
        return KodZeSouboru(kod.registr, kod.klic, field->Size(), value);
    return {};
}

QString TdmAbs::ImportedKey(TTable *table, const std::vector<TField *> &fields, QVariantList &key) {
    if (DataModuleOf(table) != this)
        return {};
    // The codes of a fixed width in the key (a partner's account's bank) and those naming another
    // register's row (a trip's vehicle): only a text of digits may be written otherwise than
    // stored, and only one a spreadsheet may have shortened names a register's row otherwise.
    for (std::size_t i = 0; i < fields.size() && qsizetype(i) < key.size(); ++i) {
        // Read without copying the list the caller shares; written only where a code changes.
        const QVariant &hodnota = std::as_const(key)[qsizetype(i)];
        if (hodnota.isNull() || fields[i]->DataType() != ftString)
            continue;
        const TKodovePole &kodove = KodovePole(table, fields[i]);
        if (!kodove.sirka && (!kodove.registr || kodove.registr == table))
            continue;
        QString kod = hodnota.toString();
        if (kodove.sirka) {
            Dopln(kod, kodove.sirka);
        } else if (!BezNul(kod)) {
            continue;
        } else if (QString chyba = KodZeSouboru(kodove.registr, kodove.klic, fields[i]->Size(), kod);
                   !chyba.isEmpty()) {
            return chyba;
        }
        if (kod != hodnota.toString())
            key[qsizetype(i)] = kod;
    }
    // The stored row the key's text fields name, written without their zeros. An empty text field
    // is part of the key: the row stored with it empty is the one named (a further account without
    // a specific symbol, a person without a first name). A key of another kind without a value
    // names no stored row (a new item without its number).
    QVarLengthArray<qsizetype, 8> texty;
    QVarLengthArray<bool, 8> zkracene;
    bool zkraceny = false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (qsizetype(i) >= key.size())
            return {};
        if (fields[i]->DataType() != ftString) {
            if (std::as_const(key)[qsizetype(i)].isNull())
                return {};
            continue;
        }
        texty.push_back(qsizetype(i));
        // A text as wide as its field has lost no zeros.
        const QString hodnota = std::as_const(key)[qsizetype(i)].toString();
        zkracene.push_back(BezNul(hodnota) && hodnota.size() < fields[i]->Size());
        zkraceny = zkraceny || zkracene.back();
    }
    if (!zkraceny)
        return {};
    QVarLengthArray<QString, 8> hodnoty;
    for (const qsizetype i : texty)
        hodnoty.push_back(std::as_const(key)[i].toString());
    const auto rozsah = [](const auto &pole) { return std::span(pole.data(), std::size_t(pole.size())); };
    return RadekKlice(table, fields, rozsah(texty), rozsah(hodnoty), rozsah(zkracene), key);
}

bool TdmAbs::PostcodeField(const TField *field, QString *stateField) {
    const QString nazev = field->FieldName();
    if (field->DataType() != ftString || !nazev.endsWith(u"PSC", Qt::CaseInsensitive))
        return false;
    if (stateField)
        *stateField = nazev.chopped(3) + QStringLiteral("Stat");
    return true;
}

void TdmAbs::PostcodeOfState(QString &psc, const QString &state) {
    constexpr qsizetype kCislic = 5;
    const QString stat = state.trimmed().toUpper();
    if (stat.isEmpty() || stat == u"CZ" || stat == u"ČR" || stat == u"SK")
        Dopln(psc, kCislic);
}
