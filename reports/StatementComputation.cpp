#include "reports/StatementComputation.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/RecordKeys.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "registers/RegisterChecks.h"
#include "reports/Logging.h"
#include "reports/VykazyDesc.h"

#include <algorithm>
#include <set>

namespace {

const QString kRadek = QStringLiteral("Radek");
const QString kSpec = QStringLiteral("Spec");

TEvalValue HodnotaPole(TTable &t, const QString &name) {
    TField *f = t.FieldByName(name);
    return f->IsNull() ? TEvalValue{} : TEvalValue{f->AsFloat()};
}

double CisloPole(TTable &t, const QString &name) {
    TField *f = t.FieldByName(name);
    return f->IsNull() ? 0.0 : f->AsFloat();
}

// A stored value of a row; Null and empty count as 0.
double Cislo(const TEvalValue &v) {
    return IsEmptyValue(v) ? 0.0 : EvalAsDouble(v);
}

// The key of a row: an empty part is the empty field.
QVariantList Klic(const QString &kod, int radek, const QString &cast) {
    return {kod, radek, cast.isEmpty() ? QVariant() : QVariant(cast)};
}

// Raises the register's computation counter for the computation's whole run: meanwhile its rows
// are written without the user's right to edit the algorithms.
class TPrepocetBezi {
public:
    explicit TPrepocetBezi(TdmL &l) : m_l(l) { m_l.ZacniPrepocetVykazu(); }
    ~TPrepocetBezi() { m_l.UkonciPrepocetVykazu(); }
    TPrepocetBezi(const TPrepocetBezi &) = delete;
    TPrepocetBezi &operator=(const TPrepocetBezi &) = delete;

private:
    TdmL &m_l;
};

// The writing table without its filter, secondary order and post confirmation; all of it, and
// the record shown, come back when this ends.
class TZapisovyStav {
public:
    explicit TZapisovyStav(TTable &t)
        : m_t(t), m_filtered(t.Filtered()), m_index(t.IndexName()), m_fields(t.IndexFieldNames()),
          m_pozice(GetPrimaryKeyStr(&t)) {
        m_ft = qobject_cast<TFTable *>(&t);
        if (m_ft) {
            m_confirm = m_ft->ConfirmUsrPost();
            m_ft->SetConfirmUsrPost(false);
        }
        m_t.SetFiltered(false);
        if (!m_fields.isEmpty())
            m_t.SetIndexFieldNames(QString());
        if (!m_index.isEmpty())
            m_t.SetIndexName(QString());
    }
    ~TZapisovyStav() {
        try {
            if (m_t.State() == dsEdit || m_t.State() == dsInsert)
                m_t.Cancel();
            if (!m_index.isEmpty())
                m_t.SetIndexName(m_index);
            if (!m_fields.isEmpty())
                m_t.SetIndexFieldNames(m_fields);
            m_t.SetFiltered(m_filtered);
            if (m_ft)
                m_ft->SetConfirmUsrPost(m_confirm);
            m_t.Refresh();
            LocatePrimaryKeyStr(&m_t, m_pozice);
        } catch (const std::exception &e) {
            qCWarning(lcReports).noquote() << "the statement rows are not restored:" << MessageOf(e);
        }
    }
    TZapisovyStav(const TZapisovyStav &) = delete;
    TZapisovyStav &operator=(const TZapisovyStav &) = delete;

private:
    TTable &m_t;
    TFTable *m_ft = nullptr;
    bool m_filtered;
    QString m_index;
    QString m_fields;
    QString m_pozice;
    bool m_confirm = false;
};

} // namespace

// ---- names -----------------------------------------------------------------------------------

QString MakeRadekSymbol(int radek, const QString &cast) {
    return QStringLiteral("R%1%2").arg(cast).arg(radek);
}

QString NormalizeRadekSymbol(const QString &nazev, const QString &cast) {
    if (nazev.size() > 1 && nazev.at(1).isLetter())
        return nazev;
    return u'R' + cast + nazev.mid(1);
}

QString QualifiedSymbol(const QString &kod, const QString &nazev) {
    return kod + u'.' + nazev;
}

bool RozdelRadekSymbol(const QString &nazev, QString &cast, int &radek) {
    cast.clear();
    radek = 0;
    if (nazev.isEmpty())
        return false;
    qsizetype start = 1;
    if (nazev.size() > 1 && nazev.at(1).isLetter()) {
        cast = nazev.at(1);
        start = 2;
    }
    bool ok = false;
    const QString cislo = nazev.mid(start);
    for (QChar c : cislo)
        if (!c.isDigit())
            return false;
    radek = cislo.toInt(&ok);
    return ok;
}

// ---- the statement ---------------------------------------------------------------------------

TVykazVypoctu::TVykazVypoctu(const QString &kod, bool v1000, std::unique_ptr<TStavyUctu> stavy,
                             TTable &algoritmy)
    : m_kod(kod), m_v1000(v1000), m_stavy(std::move(stavy)), m_algoritmy(algoritmy) {}

TVykazVypoctu::~TVykazVypoctu() = default;

void TVykazVypoctu::NactiRadky() {
    m_radky.clear();
    m_algoritmy.SetRange({m_kod}, {m_kod});
    try {
        for (m_algoritmy.First(); !m_algoritmy.Eof(); m_algoritmy.Next()) {
            auto r = std::make_unique<TRadekVykazu>();
            r->Kod = m_kod;
            // Number and part as stored: a name is made of them, never read back.
            r->Radek = m_algoritmy.FieldByName(kRadek)->AsInteger();
            r->Spec = m_algoritmy.FieldByName(kSpec)->AsString();
            r->Text = m_algoritmy.FieldByName(QStringLiteral("Text"))->AsString();
            r->Oznaceni = m_algoritmy.FieldByName(QStringLiteral("Oznaceni"))->AsString();
            r->Vzorec = m_algoritmy.FieldByName(QStringLiteral("Vzorec"))->AsString();
            r->Hodnota = HodnotaPole(m_algoritmy, QStringLiteral("Hodnota"));
            r->MinulaHodnota = HodnotaPole(m_algoritmy, QStringLiteral("MinulaHodnota"));
            m_radky.push_back(std::move(r));
        }
    } catch (...) {
        m_algoritmy.CancelRange();
        throw;
    }
    m_algoritmy.CancelRange();
}

TEvalEnvironment TVykazVypoctu::Prostredi(bool tisice) {
    return TEvalEnvironment{m_stavy.get(), this, tisice};
}

bool TVykazVypoctu::Vlastni(const QString &kod) const {
    return kod.compare(m_kod, Qt::CaseInsensitive) == 0;
}

TRadekVykazu *TVykazVypoctu::Najdi(const QString &nazev) const {
    for (const auto &r : m_radky)
        if (r->Nazev().compare(nazev, Qt::CaseInsensitive) == 0)
            return r.get();
    return nullptr;
}

int TVykazVypoctu::Pozice(const QString &nazev) const {
    for (std::size_t i = 0; i < m_radky.size(); ++i)
        if (m_radky[i]->Nazev().compare(nazev, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const TExtSymbol *TVykazVypoctu::NajdiExt(const QString &kod, const QString &nazev) const {
    for (const TExtSymbol &s : m_ext)
        if (s.Kod.compare(kod, Qt::CaseInsensitive) == 0 && s.Nazev.compare(nazev, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const TExtSymbol &TVykazVypoctu::NactiExt(const QString &kod, const QString &nazev) {
    if (const TExtSymbol *s = NajdiExt(kod, nazev))
        return *s;
    QString cast;
    int radek = 0;
    if (!RozdelRadekSymbol(nazev, cast, radek) || !m_algoritmy.FindKey(Klic(kod, radek, cast)))
        throw Exception(QStringLiteral("Odkaz na neexistující řádek %1.").arg(QualifiedSymbol(kod, nazev)));
    m_ext.push_back({kod, nazev, radek, cast, CisloPole(m_algoritmy, QStringLiteral("Hodnota")),
                     CisloPole(m_algoritmy, QStringLiteral("MinulaHodnota"))});
    return m_ext.back();
}

void TVykazVypoctu::FindSymbol(const QString &kod, const QString &radek, bool last, QStringList &zavislosti) {
    if (!Vlastni(kod)) {
        NactiExt(kod, radek);
        return;
    }
    const QString nazev = NormalizeRadekSymbol(radek, m_cast);
    if (!Najdi(nazev))
        throw Exception(QStringLiteral("Odkaz na neexistující řádek %1.").arg(nazev));
    if (!last && !zavislosti.contains(nazev))
        zavislosti << nazev;
}

void TVykazVypoctu::FindRange(const QString &kod, const QString &radek, bool last, const QString &endText,
                              QStringList &zavislosti) {
    const int horni = endText.toInt();
    if (!Vlastni(kod)) {
        const TExtSymbol dolni = NactiExt(kod, radek);
        NactiExt(kod, MakeRadekSymbol(horni, dolni.Spec));
        // Every row of the part between the two, cached for the evaluation.
        int navstiveno = 0;
        m_algoritmy.SetRange({kod, dolni.Radek}, {kod, horni});
        try {
            for (m_algoritmy.First(); !m_algoritmy.Eof(); m_algoritmy.Next()) {
                const QString cast = m_algoritmy.FieldByName(kSpec)->AsString();
                if (cast.compare(dolni.Spec, Qt::CaseInsensitive) != 0)
                    continue;
                ++navstiveno;
                const int cislo = m_algoritmy.FieldByName(kRadek)->AsInteger();
                const QString nazev = MakeRadekSymbol(cislo, cast);
                if (!NajdiExt(kod, nazev))
                    m_ext.push_back({kod, nazev, cislo, cast,
                                     CisloPole(m_algoritmy, QStringLiteral("Hodnota")),
                                     CisloPole(m_algoritmy, QStringLiteral("MinulaHodnota"))});
            }
        } catch (...) {
            m_algoritmy.CancelRange();
            throw;
        }
        m_algoritmy.CancelRange();
        if (navstiveno == 0)
            throw Exception(QStringLiteral("Rozsah %1..%2 neobsahuje žádný řádek.")
                                .arg(QualifiedSymbol(kod, radek), endText));
        return;
    }
    const QString nazev = NormalizeRadekSymbol(radek, m_cast);
    const int od = Pozice(nazev);
    if (od < 0)
        throw Exception(QStringLiteral("Odkaz na neexistující řádek %1.").arg(nazev));
    const QString cast = m_radky[std::size_t(od)]->Spec;
    const QString hornyNazev = MakeRadekSymbol(horni, cast);
    const int po = Pozice(hornyNazev);
    if (po < 0)
        throw Exception(QStringLiteral("Odkaz na neexistující řádek %1.").arg(hornyNazev));
    if (po < od)
        throw Exception(QStringLiteral("Rozsah %1..%2 neobsahuje žádný řádek.").arg(nazev, endText));
    if (last)
        return;
    for (int i = od; i <= po; ++i) {
        const TRadekVykazu &r = *m_radky[std::size_t(i)];
        if (r.Spec.compare(cast, Qt::CaseInsensitive) == 0 && !zavislosti.contains(r.Nazev()))
            zavislosti << r.Nazev();
    }
}

double TVykazVypoctu::GetSymbolValue(const QString &kod, const QString &radek, bool last, bool) {
    if (!Vlastni(kod)) {
        const TExtSymbol *s = NajdiExt(kod, radek);
        return s ? (last ? s->MinulaHodnota : s->Hodnota) : 0.0;
    }
    const TRadekVykazu *r = Najdi(NormalizeRadekSymbol(radek, m_cast));
    return r ? Cislo(last ? r->MinulaHodnota : r->Hodnota) : 0.0;
}

double TVykazVypoctu::GetRangeValue(const QString &kod, const QString &radek, bool last, bool,
                                    const QString &endText) {
    const int horni = endText.toInt();
    long double sum = 0;
    if (!Vlastni(kod)) {
        QString cast;
        int dolni = 0;
        if (!RozdelRadekSymbol(radek, cast, dolni))
            return 0.0;
        for (const TExtSymbol &s : m_ext)
            if (s.Kod.compare(kod, Qt::CaseInsensitive) == 0 &&
                s.Spec.compare(cast, Qt::CaseInsensitive) == 0 && s.Radek >= dolni && s.Radek <= horni)
                sum += last ? s.MinulaHodnota : s.Hodnota;
        return double(sum);
    }
    const TRadekVykazu *dolni = Najdi(NormalizeRadekSymbol(radek, m_cast));
    if (!dolni)
        return 0.0;
    for (const auto &r : m_radky)
        if (r->Spec.compare(dolni->Spec, Qt::CaseInsensitive) == 0 && r->Radek >= dolni->Radek &&
            r->Radek <= horni)
            sum += Cislo(last ? r->MinulaHodnota : r->Hodnota);
    return double(sum);
}

// ---- the computation -------------------------------------------------------------------------

bool TVykazVypoctu::CheckRadek(TRadekVykazu &radek, QString &varovani) {
    varovani.clear();
    m_aktualni = &radek;
    m_cast = radek.Spec;
    // Two rows of one name would read and write each other's value.
    for (const auto &r : m_radky) {
        if (r.get() == &radek)
            break;
        if (r->Nazev().compare(radek.Nazev(), Qt::CaseInsensitive) == 0) {
            MsgError(QString(),
                     QStringLiteral("Řádek %1 je ve výkazu %2 dvakrát.").arg(radek.Nazev(), m_kod));
            return false;
        }
    }
    TQParser parser;
    bool chyba = false;
    radek.Strom = parser.Parse(radek.Vzorec, chyba);
    if (chyba)
        return false;
    if (!radek.Strom)
        return true;
    radek.Zavislosti.clear();
    radek.PouzivaRadky = false;
    QString radky;
    if (!radek.Strom->Check(Prostredi(false), radek.Zavislosti, radek.PouzivaRadky, radky, radek.PlneJmeno()))
        return false;
    if (!radky.isEmpty())
        varovani = radek.PlneJmeno() + QStringLiteral(": ") + radky;
    return true;
}

bool TVykazVypoctu::OrderRadky() {
    std::vector<std::unique_ptr<TRadekVykazu>> zbyva = std::move(m_radky);
    std::vector<std::unique_ptr<TRadekVykazu>> nove;
    std::set<QString> umistene;
    for (bool umisteno = true; umisteno && !zbyva.empty();) {
        umisteno = false;
        // A row placed leaves its place to the next one, which waits for the next pass.
        for (std::size_t i = 0; i < zbyva.size(); ++i) {
            const QStringList &z = zbyva[i]->Zavislosti;
            if (std::all_of(z.begin(), z.end(),
                            [&](const QString &n) { return umistene.count(n.toUpper()) > 0; })) {
                umistene.insert(zbyva[i]->Nazev().toUpper());
                nove.push_back(std::move(zbyva[i]));
                zbyva.erase(zbyva.begin() + std::ptrdiff_t(i));
                umisteno = true;
            }
        }
    }
    if (zbyva.empty()) {
        m_radky = std::move(nove);
        return true;
    }
    // The rows not placed keep their order, after those placed.
    m_aktualni = zbyva.front().get();
    m_radky = std::move(nove);
    for (auto &r : zbyva)
        m_radky.push_back(std::move(r));
    MsgError(QString(),
             QStringLiteral("Výpočet nelze provést protože obsahuje nekonečnou smyčku\nna řádku: %1.")
                 .arg(QStringLiteral("%1 = %2").arg(m_aktualni->Nazev(), m_aktualni->Vzorec)));
    return false;
}

void TVykazVypoctu::Evaluate(TRadekVykazu &radek) {
    m_aktualni = &radek;
    m_cast = radek.Spec;
    if (!radek.Strom)
        return;
    TEvalValue hodnota;
    try {
        hodnota = radek.Strom->Evaluate(Prostredi(m_v1000 && radek.PouzivaRadky));
    } catch (const EAbort &) {
        return;
    } catch (const Exception &e) {
        // The row keeps the value it had; the others go on.
        MsgError(QString(), QStringLiteral("Chyba na řádku %1.\n%2").arg(radek.PlneJmeno(), e.Message()));
        return;
    }
    if (IsEmptyValue(hodnota))
        return;
    if (m_v1000 && !radek.PouzivaRadky)
        hodnota = double(RoundHalfAway((long double)EvalAsDouble(hodnota) / 1000));
    radek.Hodnota = hodnota;
}

bool TVykazVypoctu::WriteHodnoty(TTable &zapis) {
    const TZapisovyStav stav(zapis);
    TDatabase *db = zapis.Database();
    try {
        VTransakci(db, [&] {
            for (const auto &r : m_radky) {
                m_aktualni = r.get();
                if (!zapis.FindKey(Klic(m_kod, r->Radek, r->Spec))) {
                    MsgError(QString(),
                             QStringLiteral("Řádek %1 výkazu %2 nenalezen.").arg(r->Nazev(), m_kod));
                    throw EAbort();
                }
                try {
                    zapis.Edit();
                    TField *hodnota = zapis.FieldByName(QStringLiteral("Hodnota"));
                    if (IsEmptyValue(r->Hodnota))
                        hodnota->Clear();
                    else
                        hodnota->SetAsFloat(EvalAsDouble(r->Hodnota));
                    zapis.Post();
                } catch (const EAbort &) {
                    zapis.Cancel();
                    MsgError(QString(),
                             QStringLiteral("Chyba při zápisu řádku %1 výkazu %2.").arg(r->Nazev(), m_kod));
                    throw;
                } catch (const std::exception &e) {
                    zapis.Cancel();
                    MsgError(QString(), QStringLiteral("Chyba při zápisu řádku %1 výkazu %2.\n%3")
                                            .arg(r->Nazev(), m_kod, MessageOf(e)));
                    throw EAbort();
                }
            }
        });
    } catch (const EAbort &) {
        return false;
    }
    return true;
}

bool TVykazVypoctu::Compute(TTable &zapis, QString &zprava) {
    for (const auto &r : m_radky) {
        QString varovani;
        if (!CheckRadek(*r, varovani))
            return false;
        AddLine(zprava, varovani);
    }
    if (!OrderRadky())
        return false;
    for (const auto &r : m_radky)
        Evaluate(*r);
    return WriteHodnoty(zapis);
}

// ---- entry points ----------------------------------------------------------------------------

bool CheckAlgoritmus(const QString &kod, QString &zprava, const TVykazyDesc &katalog) {
    TdmL *l = dmL();
    if (l) {
        std::unique_ptr<TTable> t = CreateTableLike(l->taAlgoritmy);
        t->Open();
        t->SetRange({kod}, {kod});
        t->First();
        if (!t->Eof())
            return true;
    }
    zprava =
        QStringLiteral("Algoritmus %1 - %2 chybí v seznamu algoritmů.\nAlgoritmus můžete v otevřeném seznamu "
                       "přidat pomocí menu Nástroje\\Funkce\\Doplnit algoritmy pro rok %3.")
            .arg(kod, katalog.GetNazevSRokem(kod))
            .arg(katalog.GetRok(kod));
    return false;
}

bool ComputeVykaz(TDataSet &stavy, const QString &kod, bool v1000, QString &radekKey, QString &zprava,
                  const TVykazyDesc &katalog) {
    zprava.clear();
    // Without the unit's data there are no rows either.
    if (!CheckAlgoritmus(kod, zprava, katalog))
        return false;
    TdmL &l = *dmL();
    const TPrepocetBezi bezi(l);
    TFTable *ta = l.taAlgoritmy;
    if (ta->State() == dsEdit || ta->State() == dsInsert || ta->State() == dsSetKey) {
        zprava =
            QStringLiteral("Výpočet algoritmu %1 nelze provést.\nUložte nejprve změněný záznam.").arg(kod);
        return false;
    }
    if (!ta->Active())
        ta->Open();
    std::unique_ptr<TTable> algoritmy = CreateTableLike(ta);
    algoritmy->Open();
    TVykazVypoctu vykaz(kod, v1000, std::make_unique<TStavyUctu>(stavy), *algoritmy);
    vykaz.NactiRadky();

    bool ok = false;
    const auto klicAktualniho = [&] {
        const TRadekVykazu *r = vykaz.AktualniRadek();
        if (!r || !algoritmy->FindKey(Klic(kod, r->Radek, r->Spec)))
            return QString();
        return GetPrimaryKeyStr(algoritmy.get());
    };
    ta->DisableControls();
    try {
        const WaitCursor wait;
        ok = vykaz.Compute(*ta, zprava);
    } catch (...) {
        ta->EnableControls();
        radekKey = klicAktualniho();
        throw;
    }
    ta->EnableControls();
    if (!ok)
        radekKey = klicAktualniho();
    return ok;
}
