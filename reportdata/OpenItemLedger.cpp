#include "reportdata/OpenItemLedger.h"

#include "accounting/DmC.h"
#include "lib/DataSetUtils.h"
#include "lib/DateUtils.h"
#include "lib/FTable.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TFieldDefs.h"
#include "registers/DmL.h"
#include "reportdata/Logging.h"

#include <QtCore/QDir>
#include <QtCore/QHash>

#include <cmath>
#include <map>
#include <optional>
#include <tuple>

namespace {

struct TUcetSaldokonta {
    QString Nazev, TypUctu;
};

// One item: the columns it is grouped by, in the order of the result.
struct TKlicPolozky {
    QString Ucet, ParZnak;
    double KdyUcPripad = -1; // -1: no date
    QString Doklad, DoklRada, DoklCislo, VarSym, TypUctu, Firma;
    auto Poradi() const {
        return std::tie(Ucet, ParZnak, KdyUcPripad, Doklad, DoklRada, DoklCislo, VarSym, TypUctu, Firma);
    }
    bool operator<(const TKlicPolozky &o) const { return Poradi() < o.Poradi(); }
};

struct TSoucty {
    long double MD = 0, D = 0;
};

using TPolozky = std::map<TKlicPolozky, TSoucty>;

// The partner's names of the address book.
struct TAdresa {
    QString Nazev, KrestniJmeno, Prijmeni;
};

QString Text(TDataSet *d, const char *pole) {
    return d->FieldByName(QLatin1String(pole))->AsString();
}

// The date of the row, -1 for none; in the period (od .. doo, 0: open) or not.
bool DatumVObdobi(TDataSet *d, TDateTime od, TDateTime doo, double &datum) {
    TField *f = d->FieldByName(QStringLiteral("KdyUcPripad"));
    datum = f->IsNull() ? -1 : double(f->AsDateTime());
    if (datum < 0)
        return od <= 0 && doo <= 0;
    return IsDateInPeriod(TDateTime(datum), od, doo);
}

// The accounts kept with open items, by account.
QHash<QString, TUcetSaldokonta> UctySaldokonta(TdmL &l) {
    QHash<QString, TUcetSaldokonta> ucty;
    std::unique_ptr<TTable> rozvrh = CreateTableLike(l.taRozvrh);
    rozvrh->Open();
    TField *saldokontni = rozvrh->FieldByName(QStringLiteral("Saldokontni"));
    for (rozvrh->First(); !rozvrh->Eof(); rozvrh->Next())
        if (saldokontni->AsBoolean())
            ucty.insert(Text(rozvrh.get(), "Ucet"),
                        {Text(rozvrh.get(), "Nazev"), Text(rozvrh.get(), "TypUctu")});
    return ucty;
}

void PridejStranyDeniku(TdmL &l, TdmC &c, const QHash<QString, TUcetSaldokonta> &ucty, TDateTime od,
                        TDateTime doo, TPolozky &polozky) {
    std::unique_ptr<TTable> denik = CreateTableLike(c.taDenik);
    denik->Open();
    TField *celkem = denik->FieldByName(QStringLiteral("Celkem"));
    for (denik->First(); !denik->Eof(); denik->Next()) {
        double datum = -1;
        if (!DatumVObdobi(denik.get(), od, doo, datum) || l.JeDruhPS(Text(denik.get(), "Druh")))
            continue;
        for (const bool md : {true, false}) {
            const QString ucet = Text(denik.get(), md ? "UcetMD" : "UcetD");
            const auto u = ucty.constFind(ucet);
            if (u == ucty.constEnd())
                continue;
            const TKlicPolozky klic{ucet,
                                    Text(denik.get(), "ParZnak"),
                                    datum,
                                    Text(denik.get(), "Doklad"),
                                    Text(denik.get(), "DoklRada"),
                                    Text(denik.get(), "DoklCislo"),
                                    Text(denik.get(), "VarSym"),
                                    u->TypUctu,
                                    Text(denik.get(), "Firma")};
            TSoucty &s = polozky[klic];
            (md ? s.MD : s.D) += celkem->AsFloat();
        }
    }
}

void PridejPocatecniStavy(TdmC &c, const QHash<QString, TUcetSaldokonta> &ucty, TDateTime doo,
                          TPolozky &polozky) {
    std::unique_ptr<TTable> ps = CreateTableLike(c.taPSSaldo);
    ps->Open();
    TField *castka = ps->FieldByName(QStringLiteral("Castka"));
    for (ps->First(); !ps->Eof(); ps->Next()) {
        double datum = -1;
        // The opening items have no lower bound.
        if (!DatumVObdobi(ps.get(), TDateTime(0.0), doo, datum))
            continue;
        const QString ucet = Text(ps.get(), "Ucet");
        const auto u = ucty.constFind(ucet);
        if (u == ucty.constEnd())
            continue;
        const TKlicPolozky klic{ucet,
                                Text(ps.get(), "ParZnak"),
                                datum,
                                Text(ps.get(), "Doklad"),
                                Text(ps.get(), "DoklRada"),
                                Text(ps.get(), "DoklCislo"),
                                QString(),
                                u->TypUctu,
                                Text(ps.get(), "Firma")};
        TSoucty &s = polozky[klic];
        (Text(ps.get(), "Strana") == u"M" ? s.MD : s.D) += castka->AsFloat();
    }
}

// The (Ucet, ParZnak) groups whose debits and credits cancel within 0.001.
QSet<QPair<QString, QString>> Vyrovnane(const TPolozky &polozky) {
    std::map<QPair<QString, QString>, long double> rozdily;
    for (const auto &[klic, s] : polozky)
        rozdily[{klic.Ucet, klic.ParZnak}] += s.MD - s.D;
    QSet<QPair<QString, QString>> vyrovnane;
    for (const auto &[klic, rozdil] : rozdily)
        if (std::fabs(double(rozdil)) < 0.001)
            vyrovnane.insert(klic);
    return vyrovnane;
}

QHash<QString, TAdresa> Adresy(TdmL &l) {
    QHash<QString, TAdresa> adresy;
    std::unique_ptr<TTable> a = CreateTableLike(l.taAdresy);
    a->Open();
    for (a->First(); !a->Eof(); a->Next())
        adresy.insert(Text(a.get(), "Firma"),
                      {Text(a.get(), "Nazev"), Text(a.get(), "KrestniJmeno"), Text(a.get(), "Prijmeni")});
    return adresy;
}

// The result's columns: typed after the fields they come from.
void DefinujSloupce(TTable &cil, TdmL &l, TdmC &c) {
    std::unique_ptr<TTable> rozvrh = CreateTableLike(l.taRozvrh);
    std::unique_ptr<TTable> denik = CreateTableLike(c.taDenik);
    rozvrh->Open();
    denik->Open();
    const auto pridej = [&cil](const QString &nazev, const TField *zdroj) {
        cil.FieldDefs()->Add(nazev, zdroj->DataType(), zdroj->DataType() == ftString ? zdroj->Size() : 0);
    };
    pridej(QStringLiteral("Ucet"), rozvrh->FieldByName(QStringLiteral("Ucet")));
    pridej(QStringLiteral("NazevUctu"), rozvrh->FieldByName(QStringLiteral("Nazev")));
    for (const char *pole : {"ParZnak", "VarSym", "Doklad", "DoklRada", "DoklCislo", "KdyUcPripad"})
        pridej(QLatin1String(pole), denik->FieldByName(QLatin1String(pole)));
    cil.FieldDefs()->Add(QStringLiteral("CelkemMD"), ftFloat);
    cil.FieldDefs()->Add(QStringLiteral("CelkemD"), ftFloat);
    pridej(QStringLiteral("TypUctu"), rozvrh->FieldByName(QStringLiteral("TypUctu")));
    pridej(QStringLiteral("Firma"), denik->FieldByName(QStringLiteral("Firma")));
    std::unique_ptr<TTable> adresy = CreateTableLike(l.taAdresy);
    adresy->Open();
    pridej(QStringLiteral("NazevFirmy"), adresy->FieldByName(QStringLiteral("Nazev")));
    for (const char *pole : {"KrestniJmeno", "Prijmeni"})
        pridej(QLatin1String(pole), adresy->FieldByName(QLatin1String(pole)));
}

// The items of the settled groups (vyrovnane), of the open ones, or all.
void Zapis(TTable &cil, const TPolozky &polozky, const QHash<QString, TUcetSaldokonta> &ucty,
           const QHash<QString, TAdresa> &adresy, std::optional<bool> vyrovnane) {
    const QSet<QPair<QString, QString>> skupiny = Vyrovnane(polozky);
    const auto set = [&cil](const char *pole, const QVariant &hodnota) {
        cil.FieldByName(QLatin1String(pole))->SetAsVariant(hodnota);
    };
    for (const auto &[klic, s] : polozky) {
        if (vyrovnane && skupiny.contains({klic.Ucet, klic.ParZnak}) != *vyrovnane)
            continue;
        cil.Append();
        set("Ucet", klic.Ucet);
        set("NazevUctu", ucty.value(klic.Ucet).Nazev);
        set("ParZnak", klic.ParZnak);
        set("VarSym", klic.VarSym);
        set("Doklad", klic.Doklad);
        set("DoklRada", klic.DoklRada);
        set("DoklCislo", klic.DoklCislo);
        if (klic.KdyUcPripad >= 0)
            cil.FieldByName(QStringLiteral("KdyUcPripad"))->SetAsDateTime(TDateTime(klic.KdyUcPripad));
        set("CelkemMD", double(s.MD));
        set("CelkemD", double(s.D));
        set("TypUctu", klic.TypUctu);
        set("Firma", klic.Firma);
        const TAdresa adresa = adresy.value(klic.Firma);
        set("NazevFirmy", adresa.Nazev);
        set("KrestniJmeno", adresa.KrestniJmeno);
        set("Prijmeni", adresa.Prijmeni);
        cil.Post();
    }
}

} // namespace

bool TSaldokontoVyber::NevyrovnaneDoTabulky(const QString &tabulka, const QString &slozka, bool vyrovnane,
                                            TDateTime od, TDateTime doo) {
    ZapisPolozky(tabulka, slozka, vyrovnane, od, doo);
    return true;
}

void TSaldokontoVyber::PolozkyDoTabulky(const QString &tabulka, const QString &slozka, TDateTime od,
                                        TDateTime doo) {
    ZapisPolozky(tabulka, slozka, std::nullopt, od, doo);
}

void TSaldokontoVyber::ZapisPolozky(const QString &tabulka, const QString &slozka,
                                    std::optional<bool> vyrovnane, TDateTime od, TDateTime doo) {
    TdmL *l = dmL();
    TdmC *c = dmC();
    if (!l || !c)
        throw Exception(QStringLiteral("Není otevřena žádná účetní jednotka."));
    const QHash<QString, TUcetSaldokonta> ucty = UctySaldokonta(*l);
    TPolozky polozky;
    PridejStranyDeniku(*l, *c, ucty, od, doo, polozky);
    PridejPocatecniStavy(*c, ucty, doo, polozky);
    const QHash<QString, TAdresa> adresy = Adresy(*l);

    TTable cil;
    cil.SetDatabaseName(slozka);
    cil.SetTableName(tabulka);
    if (cil.Exists())
        cil.DeleteTable();
    try {
        DefinujSloupce(cil, *l, *c);
        QDir().mkpath(slozka);
        cil.CreateTable();
        cil.SetExclusive(true);
        cil.Open();
        Zapis(cil, polozky, ucty, adresy, vyrovnane);
        cil.Close();
    } catch (...) {
        try {
            cil.Close();
            if (cil.Exists())
                cil.DeleteTable();
        } catch (const std::exception &e) {
            qCWarning(lcReportData).noquote()
                << "open items" << cil.TableFilePath() << "not removed:" << MessageOf(e);
        }
        throw;
    }
}
