#include "reportdata/AgendaLists.h"

#include "accounting/DmC.h"
#include "agendas/FormCBanka.h"
#include "agendas/FormCPZ.h"
#include "agendas/FormCPokladna.h"
#include "agendas/FormCPrevPrik.h"
#include "agendas/FormCUzavOp.h"
#include "lib/FTable.h"
#include "lib/RecordKeys.h"
#include "lib/SqlTexts.h"
#include "platform/report/ReportElements.h"
#include "platform/report/ReportModel.h"
#include "registers/DmL.h"
#include "reportdata/ReportDataFrame.h"
#include "reports/ReportPreparation.h"
#include "reports/ReportRec.h"
#include "reports/ReportTypes.h"
#include "system/FolderLayout.h"

#include <QtCore/QDate>

namespace {

enum class TAgenda { Pokladna, Banka, BankaPolozky, PrevPrik, UzavOp, PZ };

// The state condition of receivables and payables added after the series.
enum class TStavPZ { Zadny, PodleNazvu, PoSplatnosti, Planovane };

struct TSeznam {
    TAgenda agenda;
    // The FROM text after the agenda table t1 (%1 the series, %2 the address book, %3 the
    // statement headers).
    const char *spojeni;
    // ORDER BY; empty: the agenda table's current index.
    const char *poradi;
    TStavPZ stav = TStavPZ::Zadny;
    // A fixed name of the result query; empty: the run's source.
    const char *nazev = "";
    TAfterLoadedHook titulek = nullptr;
};

constexpr const char *kRada = " LEFT OUTER JOIN %1 t2 ON (t1.DoklRada = t2.Rada)";
constexpr const char *kRadaPZ = " LEFT OUTER JOIN %1 t2 ON (t1.DoklSRada = t2.Rada)";

TFTable *TabulkaAgendy(TdmC &c, TAgenda agenda) {
    switch (agenda) {
    case TAgenda::Pokladna:
        return c.taPokladna;
    case TAgenda::Banka:
        return c.taBanka;
    case TAgenda::BankaPolozky:
        return c.taBankaP;
    case TAgenda::PrevPrik:
        return c.taPrevPrik;
    case TAgenda::UzavOp:
        return c.taUzavOp;
    case TAgenda::PZ:
        break;
    }
    return c.taPZ;
}

TfmAbsDbNvg *OknoAgendy(TAgenda agenda) {
    switch (agenda) {
    case TAgenda::Pokladna:
        return fmCPokladna();
    case TAgenda::Banka:
    case TAgenda::BankaPolozky:
        return fmCBanka();
    case TAgenda::PrevPrik:
        return fmCPrevPrik();
    case TAgenda::UzavOp:
        return fmCUzavOp();
    case TAgenda::PZ:
        break;
    }
    return fmCPZ();
}

// The fields of the table's current index, each of the agenda table t1, for ORDER BY.
QString PoradiIndexu(TTable *table) {
    QStringList pole;
    for (const QString &f : CurrentIndexFields(table).split(u';', Qt::SkipEmptyParts))
        pole << QStringLiteral("t1.") + f.trimmed();
    return pole.join(QStringLiteral(", "));
}

QString DnesSql(int dni = 0) {
    return DateToSQL(TDateTime::fromDate(QDate::currentDate().addDays(dni)));
}

QString StavPZ(TStavPZ stav, const TrppInfo &info, TdmL &l) {
    const QString neuhrazene =
        QStringLiteral("((StavUhrad='N')OR(StavUhrad='C'))AND(Stornovano=FALSE)AND(UhrazenoVse=FALSE)");
    switch (stav) {
    case TStavPZ::Zadny:
        return QString();
    case TStavPZ::PodleNazvu: {
        const QString nazev = info.Report->GetNazev();
        if (nazev == u"Neuhrazené")
            return neuhrazene;
        if (nazev == u"Po splatnosti")
            return neuhrazene + QStringLiteral("AND(DatumSpl<=") + DnesSql() + u')';
        if (nazev == u"Splatné brzy")
            return neuhrazene + QStringLiteral("AND(DatumSpl>=") + DnesSql() +
                   QStringLiteral(")AND(DatumSpl<=") +
                   DnesSql(l.taFirma->FieldByName(QStringLiteral("BlizkaSplat"))->AsInteger()) + u')';
        return QString();
    }
    case TStavPZ::PoSplatnosti:
        // Strictly past due: a document due today is not yet overdue.
        return QStringLiteral("((StavUhrad='N')OR(StavUhrad='C'))AND(t1.DatumSpl<") + DnesSql() +
               QStringLiteral(")AND(Stornovano=FALSE)AND(SmerPlatby='P')AND(UhrazenoVse=FALSE)");
    case TStavPZ::Planovane:
        break;
    }
    return QStringLiteral("(UhrazenoVse=FALSE)AND(Uhrazeno<>Celkem)AND(UhrazVlastni<>CelkemVlastni)");
}

bool SeznamAgendy(TrppInfo &info, const TSeznam &s) {
    TAuxQuery *query = *s.nazev ? CreateAuxQuery(QLatin1String(s.nazev), *info.Report, ReportQueryOwner())
                                : CreateAuxQuery(info);
    if (!query)
        return false;
    TdmL &l = L();
    TdmC &c = C();
    TFTable *tabulka = TabulkaAgendy(c, s.agenda);
    const QString radaPole =
        s.agenda == TAgenda::PZ ? QStringLiteral("t1.DoklSRada") : QStringLiteral("t1.DoklRada");
    QString rada;
    AddNavigFilter(OknoAgendy(s.agenda), rada, info.Selection, RadaFormat(), radaPole);
    const QString podminka = And(And(rada, ApplyRppRange(info, query)), StavPZ(s.stav, info, l));
    const QString poradi = *s.poradi ? QLatin1String(s.poradi) : PoradiIndexu(tabulka);
    const QString sql = QStringLiteral("SELECT * FROM ") + Tabulka(tabulka) + QStringLiteral(" t1") +
                        QString::fromLatin1(s.spojeni)
                            .replace(QStringLiteral("%1"), Tabulka(l.taDoklRady))
                            .replace(QStringLiteral("%2"), Tabulka(l.taAdresy))
                            .replace(QStringLiteral("%3"), Tabulka(c.taBanka)) +
                        Where(podminka) +
                        (poradi.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + poradi);
    const bool otevreno = OtevriVysledek(info, *query, sql);
    if (s.titulek)
        info.Report->AfterLoadedHook = s.titulek;
    return otevreno;
}

void NastavNazev(TReportTemplate &form, const QString &nazev) {
    if (nazev.isEmpty())
        return;
    if (auto *label = form.Find<TReportLabel>(QStringLiteral("NazevSestavy")))
        label->Caption = nazev;
}

} // namespace

QString NazevPZ(const QString &typOrganizace, const QString &nazevSestavy) {
    const QString zaklad = typOrganizace == u"H" ? QStringLiteral("Plánované příjmy a výdaje")
                                                 : QStringLiteral("Pohledávky a závazky");
    if (nazevSestavy == u"Neuhrazené")
        return QStringLiteral("Nezaplacené ") + zaklad.toLower();
    if (nazevSestavy == u"Po splatnosti")
        return zaklad + QStringLiteral(" po splatnosti");
    if (nazevSestavy == u"Splatné brzy")
        return zaklad + QStringLiteral(" splatné brzy");
    return QString();
}

void NastavNazevPZ(TReportRec &report, TReportTemplate &form) {
    NastavNazev(form, NazevPZ(TdmL::TypOrganizace(), report.GetNazev()));
    FillLogoAndLabels(report, form);
}

void NastavNazevPlanovane(TReportRec &, TReportTemplate &form) {
    NastavNazev(form, TdmL::TypOrganizace() == u"H" ? QStringLiteral("Planované příjmy a výdaje")
                                                    : QStringLiteral("Planované pohledávky a závazky"));
}

void NastavNazevStav(TReportRec &, TReportTemplate &form) {
    NastavNazev(form, TdmL::TypOrganizace() == u"H" ? QStringLiteral("Stav příjmů a výdajů")
                                                    : QStringLiteral("Stav pohledávek a závazků"));
}

bool SeznamPokladna(TrppInfo &info) {
    return SeznamAgendy(info, {TAgenda::Pokladna, kRada, "t1.DoklRada, t1.KdyUcPripad, t1.DoklCislo"});
}

bool SeznamBanka(TrppInfo &info) {
    return SeznamAgendy(
        info, {TAgenda::Banka, kRada, "t1.DoklRada, t1.KdyVystaveno", TStavPZ::Zadny, "", &NastavNazevPZ});
}

bool SeznamBankaVypisy(TrppInfo &info) {
    return SeznamBanka(info);
}

bool SeznamBankaPolozky(TrppInfo &info) {
    return SeznamAgendy(
        info, {TAgenda::BankaPolozky,
               " LEFT OUTER JOIN %3 tB ON (t1.DoklRada = tB.DoklRada) AND (t1.DoklCislo = tB.DoklCislo)"
               " LEFT OUTER JOIN %1 t2 ON (t1.DoklSRada = t2.Rada)",
               ""});
}

bool SeznamPrevPrik(TrppInfo &info) {
    return SeznamAgendy(info, {TAgenda::PrevPrik, kRada, "t1.DoklRada, t1.DoklCislo"});
}

bool SeznamPrevPrikIndex(TrppInfo &info) {
    return SeznamAgendy(info, {TAgenda::PrevPrik, kRada, ""});
}

bool SeznamUzavOp(TrppInfo &info) {
    return SeznamAgendy(info, {TAgenda::UzavOp, kRada, "t1.DoklRada, t1.KdyUcPripad, t1.DoklCislo"});
}

bool SeznamUzavOpTyp(TrppInfo &info) {
    return SeznamAgendy(info, {TAgenda::UzavOp, kRada, "t1.TypUzavOp, t1.KdyUcPripad, t1.DoklCislo"});
}

bool SeznamPZStav(TrppInfo &info) {
    return SeznamAgendy(info, {TAgenda::PZ, "", "t1.Mena, t1.DoklSRada, t1.KdyVystaveno", TStavPZ::PodleNazvu,
                               "", &NastavNazevPZ});
}

bool SeznamPZPoSplatnosti(TrppInfo &info) {
    return SeznamAgendy(info, {TAgenda::PZ, " LEFT OUTER JOIN %2 t2 ON (t1.Firma = t2.Firma)",
                               "t1.Firma, t1.KdyVystaveno", TStavPZ::PoSplatnosti});
}

bool SeznamPZ(TrppInfo &info) {
    return SeznamAgendy(info, {TAgenda::PZ, kRadaPZ, "t1.KdyVystaveno, t1.DokladS"});
}

bool SeznamPZPlanovane(TrppInfo &info) {
    return SeznamAgendy(info, {TAgenda::PZ, "", "t1.DatumSpl, t1.DokladS", TStavPZ::Planovane, "PrijVydP",
                               &NastavNazevPlanovane});
}

bool SeznamPZStavSmer(TrppInfo &info) {
    return SeznamAgendy(info, {TAgenda::PZ, "", "t1.SmerPlatby, t1.DatumSpl, t1.DokladS", TStavPZ::Zadny,
                               "PrijVydS", &NastavNazevStav});
}

bool SeznamPZRada(TrppInfo &info) {
    return SeznamAgendy(info, {TAgenda::PZ, kRadaPZ, "t1.DoklSRada, t1.KdyVystaveno, t1.DoklSCislo"});
}

bool SeznamPZIndex(TrppInfo &info) {
    return SeznamAgendy(info, {TAgenda::PZ, kRadaPZ, ""});
}
