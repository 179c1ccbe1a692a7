#include "reportdata/AgendaChecks.h"

#include "accounting/DmC.h"
#include "agendas/FormCBanka.h"
#include "agendas/FormCIntDokl.h"
#include "agendas/FormCPZ.h"
#include "agendas/FormCPokladna.h"
#include "agendas/FormCPrevPrik.h"
#include "agendas/FormCUzavOp.h"
#include "lib/FTable.h"
#include "lib/SqlTexts.h"
#include "platform/db/TField.h"
#include "reportdata/ReportDataFrame.h"
#include "reports/ReportPreparation.h"
#include "reports/ReportRec.h"
#include "reports/ReportTypes.h"

#include <optional>

namespace {

// The gaps in the numbers of the series chosen among those the WHERE text of LDOKLADY selects;
// no choice, no report.
bool Mezery(TrppInfo &info, const QString &radyAgendy, TTable &tabulka, const QString &cisloPole,
            const QString &radaPole) {
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    const QString rozsah = ApplyRppRange(info, query);
    const QString rada = VyberDoklRadu(radyAgendy);
    if (rada.isEmpty())
        return false;
    const QString podminka = And(u'(' + radaPole + u'=' + StrToSQL(rada) + u')', rozsah);
    info.Selection += QStringLiteral("\r\n") + QString(RadaFormat()).replace(QStringLiteral("%s"), rada);
    const QString vysledek = TempTablePath();
    const bool cele = KontrolaCiselRady(tabulka, vysledek, Where(podminka), info, cisloPole, radaPole);
    query->SQL().SetText(QStringLiteral("SELECT * FROM ") + StrToSQL(vysledek) + QStringLiteral(" tR"));
    query->Open();
    ZaregistrujVysledek(info, *query);
    return cele;
}

QString RadyAgendy(const char *kod) {
    return QStringLiteral("WHERE (Agenda = ") + StrToSQL(QLatin1String(kod)) + u')';
}

// The documents of the FROM text not yet posted, with the window's series and the run's range.
bool Nezauctovane(TrppInfo &info, TfmAbsDbNvg *okno, const QString &radaPole, const QString &z,
                  const QString &podminkaStavu, const QString &poradi) {
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    QString rada;
    AddNavigFilter(okno, rada, info.Selection, RadaFormat(), radaPole);
    const QString podminka = And(And(rada, ApplyRppRange(info, query)), podminkaStavu);
    return OtevriVysledek(info, *query,
                          QStringLiteral("SELECT * FROM ") + z + Where(podminka) +
                              QStringLiteral(" ORDER BY ") + poradi);
}

const QString kNezauctovano = QStringLiteral("(Uctovano='N')");

QString TextZaznamu(const TDataSet &d, const char *field) {
    return d.FieldByName(QLatin1String(field))->AsString();
}

double CastkaZaznamu(const TDataSet &d, const char *field) {
    return d.FieldByName(QLatin1String(field))->AsFloat();
}

TDateTime DatumZaznamu(const TDataSet &d, const char *field) {
    return d.FieldByName(QLatin1String(field))->AsDateTime();
}

// One pass of a record check over a data-module table.
struct TPruchod {
    TFTable *tabulka;
    QString akce;
    std::function<void(TCheckList &, TCheckList &)> kontroly;
    std::function<TZaznamKontroly(const TDataSet &)> zaznam;
};

// An item of a two-table document: no date, the designation of its document from series and number.
TZaznamKontroly PolozkaDokladu(const TDataSet &d, const char *text, const char *castka) {
    return {TDateTime(0.0),
            TextZaznamu(d, "DoklRada") + TextZaznamu(d, "DoklCislo"),
            TextZaznamu(d, "DoklRada"),
            TextZaznamu(d, "DokladS"),
            TextZaznamu(d, "VarSym"),
            TextZaznamu(d, "CaFirmaNazev"),
            TextZaznamu(d, text),
            CastkaZaznamu(d, castka)};
}

// The record check of the agenda: the header pass, then (when it ran to its end) the item pass
// over all items detached from their headers; the error rows of the window's series and the range.
bool KontrolaZaznamu(TrppInfo &info, TfmAbsDbNvg *okno, const TPruchod &hlavicky,
                     const std::optional<TPruchod> &polozky = std::nullopt) {
    const TVsechnyZaznamy vsechnyHlavicky(*hlavicky.tabulka, false);
    std::optional<TVsechnyZaznamy> vsechnyPolozky;
    if (polozky)
        vsechnyPolozky.emplace(*polozky->tabulka, true);
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    QString rada;
    AddNavigFilter(okno, rada, info.Selection, RadaFormat(), QStringLiteral("DoklRada"));
    const QString podminka = And(rada, ApplyRppRange(info, query));
    const QString tabulka = TempTablePath();
    CreateTabulkaChyb(tabulka);
    if (ZapisKontrolyZaznamu(*hlavicky.tabulka, tabulka, hlavicky.akce, hlavicky.kontroly, hlavicky.zaznam) &&
        polozky)
        ZapisKontrolyZaznamu(*polozky->tabulka, tabulka, polozky->akce, polozky->kontroly, polozky->zaznam);
    return OtevriVysledek(info, *query,
                          QStringLiteral("SELECT * FROM ") + StrToSQL(tabulka) + Where(podminka));
}

} // namespace

bool MezeryPokladna(TrppInfo &info) {
    return Mezery(info, RadyAgendy("P"), *C().taPokladna, QStringLiteral("DoklCislo"),
                  QStringLiteral("DoklRada"));
}

bool MezeryBanka(TrppInfo &info) {
    return Mezery(info, RadyAgendy("B"), *C().taBanka, QStringLiteral("DoklCislo"),
                  QStringLiteral("DoklRada"));
}

bool MezeryIntDokl(TrppInfo &info) {
    return Mezery(info, RadyAgendy("ID"), *C().taIntDokl, QStringLiteral("DoklCislo"),
                  QStringLiteral("DoklRada"));
}

bool MezeryPrevPrik(TrppInfo &info) {
    return Mezery(info, RadyAgendy("PP"), *C().taPrevPrik, QStringLiteral("DoklCislo"),
                  QStringLiteral("DoklRada"));
}

bool MezeryUzavOp(TrppInfo &info) {
    return Mezery(info, RadyAgendy("UO"), *C().taUzavOp, QStringLiteral("DoklCislo"),
                  QStringLiteral("DoklRada"));
}

bool MezeryPZ(TrppInfo &info) {
    return Mezery(info, QStringLiteral("WHERE (Agenda='PZ')or(Agenda='PF')or(Agenda='VF')"), *C().taPZ,
                  QStringLiteral("DoklSCislo"), QStringLiteral("DoklSRada"));
}

bool NezauctovanePokladna(TrppInfo &info) {
    return Nezauctovane(info, fmCPokladna(), QStringLiteral("DoklRada"), Tabulka(C().taPokladna),
                        kNezauctovano, QStringLiteral("DoklRada, KdyUcPripad, DoklCislo"));
}

bool NezauctovaneBanka(TrppInfo &info) {
    TdmC &c = C();
    return Nezauctovane(
        info, fmCBanka(), QStringLiteral("tB.DoklRada"),
        Tabulka(c.taBankaP) + QStringLiteral(" tB LEFT OUTER JOIN ") + Tabulka(c.taBanka) +
            QStringLiteral(" tBH ON (tB.DoklRada=tBH.DoklRada)AND(tB.DoklCislo=tBH.DoklCislo)"),
        QStringLiteral("(tB.Uctovano='N')"), QStringLiteral("tB.DoklRada, tBH.KdyVystaveno, tB.DoklCislo"));
}

bool NezauctovaneIntDokl(TrppInfo &info) {
    return Nezauctovane(info, fmCIntDokl(), QStringLiteral("DoklRada"), Tabulka(C().taIntDokl), kNezauctovano,
                        QStringLiteral("DoklRada, KdyUcPripad, DoklCislo"));
}

bool NezauctovanePZ(TrppInfo &info) {
    // A blank document type is stored empty, which the SQL engine reads as Null.
    return Nezauctovane(
        info, fmCPZ(), QStringLiteral("DoklSRada"), Tabulka(C().taPZ),
        QStringLiteral("(Uctovano='N')AND((TypDokladu<>'P')AND(TypDokladu<>'Z')OR(TypDokladu='')"
                       "OR(TypDokladu IS NULL))"),
        QStringLiteral("DoklSRada, KdyUcPripad, DoklSCislo"));
}

bool KontrolaPokladna(TrppInfo &info) {
    TdmC &c = C();
    return KontrolaZaznamu(info, fmCPokladna(),
                           {c.taPokladna, PripravaDatText(),
                            [&c](TCheckList &chyby, TCheckList &varovani) {
                                c.ChybyPokladny(chyby, nullptr, true);
                                c.VarovaniPokladny(varovani, nullptr, true);
                            },
                            [](const TDataSet &d) {
                                return TZaznamKontroly{
                                    DatumZaznamu(d, "KdyVystaveno"), TextZaznamu(d, "Doklad"),
                                    TextZaznamu(d, "DoklRada"),      TextZaznamu(d, "DokladS"),
                                    TextZaznamu(d, "VarSym"),        TextZaznamu(d, "CaFirmaNazev"),
                                    TextZaznamu(d, "Text"),          CastkaZaznamu(d, "CastkaVlastni")};
                            }});
}

bool KontrolaBanka(TrppInfo &info) {
    TdmC &c = C();
    return KontrolaZaznamu(
        info, fmCBanka(),
        {c.taBanka, QStringLiteral("Příprava dat z hlaviček banky"),
         [&c](TCheckList &chyby, TCheckList &) { c.ChybyBanky(chyby, nullptr); },
         [](const TDataSet &d) {
             return TZaznamKontroly{DatumZaznamu(d, "KdyVystaveno"),
                                    TextZaznamu(d, "Doklad"),
                                    TextZaznamu(d, "DoklRada"),
                                    QString(),
                                    QString(),
                                    QString(),
                                    TextZaznamu(d, "Poznamka"),
                                    CastkaZaznamu(d, "CelkemKredit") - CastkaZaznamu(d, "CelkemDebet")};
         }},
        TPruchod{c.taBankaP, QStringLiteral("Příprava dat z položek banky"),
                 [&c](TCheckList &chyby, TCheckList &varovani) {
                     c.ChybyBankyP(chyby, nullptr, true);
                     c.VarovaniBankyP(varovani, nullptr, true);
                 },
                 [](const TDataSet &d) { return PolozkaDokladu(d, "Text", "CastkaVlastni"); }});
}

bool KontrolaIntDokl(TrppInfo &info) {
    TdmC &c = C();
    return KontrolaZaznamu(info, fmCIntDokl(),
                           {c.taIntDokl, PripravaDatText(),
                            [&c](TCheckList &chyby, TCheckList &varovani) {
                                c.ChybyIntDokl(chyby, nullptr, true);
                                c.VarovaniIntDokl(varovani, nullptr, true);
                            },
                            [](const TDataSet &d) {
                                return TZaznamKontroly{
                                    DatumZaznamu(d, "KdyUcPripad"), TextZaznamu(d, "Doklad"),
                                    TextZaznamu(d, "DoklRada"),     TextZaznamu(d, "DokladS"),
                                    TextZaznamu(d, "VarSym"),       TextZaznamu(d, "CaFirmaNazev"),
                                    TextZaznamu(d, "Text"),         CastkaZaznamu(d, "Castka")};
                            }});
}

bool KontrolaPrevPrik(TrppInfo &info) {
    TdmC &c = C();
    return KontrolaZaznamu(
        info, fmCPrevPrik(),
        {c.taPrevPrik, QStringLiteral("Hlavičky převodních příkazů"),
         [&c](TCheckList &chyby, TCheckList &varovani) {
             c.CheckPrevPrik(chyby, nullptr);
             c.CheckPrevPrikWarnings(varovani, nullptr);
         },
         [](const TDataSet &d) {
             return TZaznamKontroly{DatumZaznamu(d, "Datum"),
                                    TextZaznamu(d, "Doklad"),
                                    TextZaznamu(d, "DoklRada"),
                                    QString(),
                                    QString(),
                                    QString(),
                                    TextZaznamu(d, "Poznamka"),
                                    CastkaZaznamu(d, "Celkem")};
         }},
        TPruchod{c.taPrevPrikP, QStringLiteral("Položky převodních příkazů"),
                 [&c](TCheckList &chyby, TCheckList &varovani) {
                     c.CheckPrevPrikItem(chyby, nullptr);
                     c.CheckPrevPrikItemWarnings(varovani, nullptr);
                 },
                 [](const TDataSet &d) { return PolozkaDokladu(d, "Poznamka", "Castka"); }});
}

bool KontrolaUzavOp(TrppInfo &info) {
    TdmC &c = C();
    return KontrolaZaznamu(info, fmCUzavOp(),
                           {c.taUzavOp, PripravaDatText(),
                            [&c](TCheckList &chyby, TCheckList &varovani) {
                                c.CheckUzavOp(chyby, nullptr);
                                c.CheckUzavOpWarnings(varovani, nullptr);
                            },
                            [](const TDataSet &d) {
                                return TZaznamKontroly{DatumZaznamu(d, "KdyUcPripad"),
                                                       TextZaznamu(d, "Doklad"),
                                                       TextZaznamu(d, "DoklRada"),
                                                       QString(),
                                                       QString(),
                                                       QString(),
                                                       TextZaznamu(d, "Text"),
                                                       CastkaZaznamu(d, "Castka")};
                            }});
}

bool KontrolaPZ(TrppInfo &info) {
    TdmC &c = C();
    // The error table's DoklRada holds the series of the receivable or payable.
    return KontrolaZaznamu(info, fmCPZ(),
                           {c.taPZ, PripravaDatText(),
                            [&c](TCheckList &chyby, TCheckList &varovani) {
                                c.CheckPZ(chyby, nullptr, true);
                                c.CheckPZWarnings(varovani, nullptr, true);
                            },
                            [](const TDataSet &d) {
                                return TZaznamKontroly{
                                    DatumZaznamu(d, "KdyVystaveno"), TextZaznamu(d, "DokladS"),
                                    TextZaznamu(d, "DoklSRada"),     QString(),
                                    TextZaznamu(d, "VarSym"),        TextZaznamu(d, "CaFirmaNazev"),
                                    TextZaznamu(d, "Text"),          CastkaZaznamu(d, "CelkemVlastni")};
                            }});
}
