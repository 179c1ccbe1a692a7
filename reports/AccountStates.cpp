#include "reports/AccountStates.h"

#include "lib/NumberUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

#include <algorithm>

namespace {

// Two-letter prefixes first.
constexpr const char16_t *kPrefixes[] = {u"PM", u"PD", u"OM", u"OD", u"UM", u"UD",
                                         u"UA", u"UP", u"P",  u"O",  u"U"};

int CompareUcet(const QString &a, const QString &b) {
    return QString::compare(a, b, Qt::CaseInsensitive);
}

bool Synteticky(const QString &ucet) {
    return ucet.length() == 3;
}

double Tisice(double value, bool thousands) {
    return thousands ? double(RoundHalfAway((long double)value / 1000)) : value;
}

[[noreturn]] void NeznamyPrefix(const QString &symbol) {
    throw Exception(
        QStringLiteral("Účet %1 nezačíná známým prefixem\rp - počáteční stav, pm - má dáti, pd - "
                       "dal\ro - obrat, om - má dáti, od - dal\ru - zůstatek, um - má dáti, ud - dal.")
            .arg(symbol));
}

double Pole(TDataSet &table, const char *name) {
    TField *f = table.FindField(QLatin1String(name));
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

} // namespace

bool RozdelUcetSymbol(const QString &symbol, QString &prefix, QString &ucet) {
    const QString upper = symbol.toUpper();
    for (const char16_t *p : kPrefixes) {
        const QStringView candidate(p);
        if (upper.startsWith(candidate)) {
            prefix = candidate.toString();
            ucet = symbol.mid(candidate.size());
            return true;
        }
    }
    prefix.clear();
    ucet.clear();
    return false;
}

double HodnotaUctu(const QString &prefix, const TUcRozvrhRec &r) {
    const double u = (r.ZustatekMD - r.ZustatekD) * r.Sign;
    if (prefix == u"PM")
        return r.PSMD;
    if (prefix == u"PD")
        return r.PSD;
    if (prefix == u"P")
        return (r.PSMD - r.PSD) * r.Sign;
    if (prefix == u"OM")
        return r.ObratMD;
    if (prefix == u"OD")
        return r.ObratD;
    if (prefix == u"O")
        return (r.ObratMD - r.ObratD) * r.Sign;
    if (prefix == u"UM")
        return r.ZustatekMD;
    if (prefix == u"UD")
        return r.ZustatekD;
    if (prefix == u"U")
        return u;
    if (prefix == u"UA")
        return r.Typ == u"A" ? u : 0.0;
    if (prefix == u"UP")
        return r.Typ == u"P" ? u : 0.0;
    return 0.0;
}

TStavyUctu::TStavyUctu(TDataSet &rozvrh) {
    TField *ucet = rozvrh.FieldByName(QStringLiteral("Ucet"));
    for (rozvrh.First(); !rozvrh.Eof(); rozvrh.Next()) {
        TUcRozvrhRec rec;
        rec.PSMD = Pole(rozvrh, "PSMD");
        rec.PSD = Pole(rozvrh, "PSD");
        rec.ObratMD = Pole(rozvrh, "ObratMD");
        rec.ObratD = Pole(rozvrh, "ObratD");
        rec.ZustatekMD = Pole(rozvrh, "CaZustatekMD");
        rec.ZustatekD = Pole(rozvrh, "CaZustatekD");
        rec.Typ = rozvrh.FieldByName(QStringLiteral("CaTyp"))->AsString();
        rec.Sign = rozvrh.FieldByName(QStringLiteral("CaSign"))->AsInteger() < 0 ? -1 : 1;
        Add(ucet->AsString(), rec);
    }
    Sort();
}

void TStavyUctu::Add(const QString &ucet, const TUcRozvrhRec &rec) {
    m_list.push_back({ucet, rec});
}

void TStavyUctu::Sort() {
    std::stable_sort(m_list.begin(), m_list.end(),
                     [](const Entry &a, const Entry &b) { return CompareUcet(a.Ucet, b.Ucet) < 0; });
}

const TUcRozvrhRec *TStavyUctu::Find(const QString &ucet) const {
    const auto at =
        std::lower_bound(m_list.begin(), m_list.end(), ucet,
                         [](const Entry &e, const QString &u) { return CompareUcet(e.Ucet, u) < 0; });
    return at != m_list.end() && CompareUcet(at->Ucet, ucet) == 0 ? &at->Rec : nullptr;
}

void TStavyUctu::CheckSymbol(const QString &symbol) {
    QString prefix, ucet;
    if (!RozdelUcetSymbol(symbol, prefix, ucet))
        NeznamyPrefix(symbol);
    if (!Find(ucet))
        throw Exception(QStringLiteral("Nedefinovaný účet %1.").arg(ucet));
}

void TStavyUctu::CheckRange(const QString &leftSymbol, const QString &rightText, QStringList &warnings) {
    QString prefix, dolni;
    if (!RozdelUcetSymbol(leftSymbol, prefix, dolni))
        NeznamyPrefix(leftSymbol);
    for (const QString &mez : {dolni, rightText})
        if (!Find(mez))
            warnings
                << QStringLiteral("nedefinovaný účet %1 v rozsahu %2..%3.").arg(mez, leftSymbol, rightText);
    if (CompareUcet(dolni, rightText) > 0)
        throw Exception(QStringLiteral("Rozsah %1..%2 neobsahuje žádný účet.").arg(leftSymbol, rightText));
    if (Synteticky(dolni) != Synteticky(rightText))
        throw Exception(QStringLiteral("Oba účty rozsahu %1..%2 musí být buď analytické nebo syntetické.")
                            .arg(dolni, rightText));
}

double TStavyUctu::GetSymbolValue(const QString &symbol, bool thousands) {
    QString prefix, ucet;
    if (!RozdelUcetSymbol(symbol, prefix, ucet))
        return 0.0;
    const TUcRozvrhRec *rec = Find(ucet);
    return rec ? Tisice(HodnotaUctu(prefix, *rec), thousands) : 0.0;
}

double TStavyUctu::GetRangeValue(const QString &leftSymbol, const QString &rightText, bool thousands) {
    QString prefix, dolni;
    if (!RozdelUcetSymbol(leftSymbol, prefix, dolni))
        return 0.0;
    long double sum = 0;
    for (const Entry &e : m_list) {
        if (CompareUcet(e.Ucet, rightText) > 0)
            break;
        if (CompareUcet(e.Ucet, dolni) >= 0 && Synteticky(e.Ucet) == Synteticky(dolni))
            sum += HodnotaUctu(prefix, e.Rec);
    }
    return Tisice(double(sum), thousands);
}

const TStavyUctu::Entry *TStavyUctu::FindByNumber(const QString &account) const {
    qint64 cislo = 0;
    if (!TryStrToInt64(account.trimmed(), cislo, EngineNumbers))
        throw EConvertError(QStringLiteral("Hodnotu „%1“ nelze převést na celé číslo.").arg(account));
    // An account of the chart that is no whole number cannot be the one asked for.
    for (const Entry &e : m_list) {
        qint64 n = 0;
        if (TryStrToInt64(e.Ucet.trimmed(), n, EngineNumbers) && n == cislo)
            return &e;
    }
    return nullptr;
}

QString TStavyUctu::GetTypUctu(const QString &account) {
    const Entry *e = FindByNumber(account);
    return e ? e->Rec.Typ : QString();
}

double TStavyUctu::GetZustatek(const QString &account) {
    const Entry *e = FindByNumber(account);
    return e ? HodnotaUctu(QStringLiteral("U"), e->Rec) : 0.0;
}
