/*
 * Lists the accounts with a nonzero amount in the period, through one query for balance-sheet
 * types and another for profit-and-loss types. Each path first has StavyUctu build a table of
 * account states, and an empty table name makes it return false. The balance sheet then copies
 * that table with a synthetic account column and joins the copy to itself, while the two
 * profit-and-loss variants share one routine and differ only in where their query comes from.
 */
#include "reportdata/ChartBalances.h"

#include "lib/FTable.h"
#include "lib/SqlTexts.h"
#include "platform/core/Formatting.h"
#include "platform/db/TField.h"
#include "platform/sql/TQuery.h"
#include "registers/DmL.h"
#include "reportdata/JournalListings.h"
#include "reportdata/ReportDataFrame.h"
#include "reports/ReportPreparation.h"
#include "reports/ReportRec.h"
#include "reports/ReportRun.h"
#include "reports/ReportTypes.h"

namespace {

// Some of the account's four amounts is not zero.
QString NenuloveStavy(const QString &alias) {
    // The alias comes with its dot, as "tR.", or empty. The outer parentheses are needed because
    // callers put the result after AND, which binds tighter than OR.
    QStringList parts;
    for (const char *pole : {"PSMD", "PSD", "ObratMD", "ObratD"})
        parts << alias + QLatin1String(pole) + QStringLiteral(" <> 0");
    return u'(' + parts.join(QStringLiteral(" OR ")) + u')';
}

// The states of the period, the journal restricted by the run's range when the range is taken
// from the journal, unless the whole journal is asked for.
QString StavyRozvrhu(TrppInfo &info, bool celyDenik) {
    return StavyUctu(info, !celyDenik && RozsahZDeniku(info));
}

// The states table copied with the synthetic account of every row as SU.
QString SeSyntetickymi(const QString &stavy) {
    TQuery zdroj;
    zdroj.SQL().SetText(QStringLiteral("SELECT * FROM ") + StrToSQL(stavy));
    zdroj.Open();
    QStringList sloupce;
    // An SU column already present is left out, as the CAST below adds one under that name; for
    // account 311100 it holds 311.
    for (int i = 0; i < zdroj.FieldCount(); ++i)
        if (const QString pole = zdroj.Fields()[i]->FieldName();
            pole.compare(u"SU", Qt::CaseInsensitive) != 0)
            sloupce << pole;
    zdroj.Close();
    const QString kopie = TempTablePath(QStringLiteral("s.DB"));
    CreateTableFromSQL(QString(), kopie,
                       QStringLiteral("SELECT ") + sloupce.join(QStringLiteral(", ")) +
                           QStringLiteral(", CAST(Ucet AS CHAR(3)) AS SU FROM ") + StrToSQL(stavy));
    return kopie;
}

bool VysledkoveUcty(TrppInfo &info, TAuxQuery *query) {
    if (!query)
        return false;
    const QString stavy = StavyRozvrhu(info, info.Report->SourceName == u"RozvrhVysl");
    if (stavy.isEmpty())
        return false;
    if (!info.RangeSql.isEmpty())
        info.Selection += u' ' + info.RangeFilter;
    // Here the account's own TypUctu decides, without the detour through the synthetic account
    // that the balance sheet takes.
    return OtevriVysledek(info, *query,
                          QStringLiteral("SELECT * FROM ") + StrToSQL(stavy) +
                              QStringLiteral(" WHERE (TypUctu IN ('N', 'V')) AND ") +
                              NenuloveStavy(QString()) + QStringLiteral(" ORDER BY TypUctu, Ucet"));
}

} // namespace

bool RozvrhRozvaha(TrppInfo &info) {
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    QString stavy;
    if (info.Report->SourceName == u"RozvrhRozvahaPS") {
        const QString druhPS = ModulL().taFirma->FieldByName(QStringLiteral("DruhPS"))->AsString().trimmed();
        stavy = StavyUctu(info, QStringLiteral("Druh=") + StrToCond(druhPS));
        // Replaces the selection text instead of adding to it, since the print range plays no part
        // for this source.
        info.Selection =
            QStringLiteral("Všechny záznamy\r\nk ") + FormatDateTime(QStringLiteral("ddddd"), info.DatumOd);
    } else {
        stavy = StavyRozvrhu(info, false);
    }
    if (stavy.isEmpty())
        return false;
    // The copy is joined to itself: row 311100 as tR takes its type from row 311 as t1. The WHERE
    // on t1.TypUctu also drops accounts whose synthetic account has no row, because the outer join
    // leaves NULL there.
    const QString kopie = StrToSQL(SeSyntetickymi(stavy));
    // The type is that of the synthetic account, the amounts are the account's own.
    return OtevriVysledek(
        info, *query,
        QStringLiteral(
            "SELECT tR.Ucet, tR.SU, tR.AU, t1.TypUctu, tR.PSMD, tR.PSD, tR.Nazev, tR.ObratMD, "
            "tR.ObratD, tR.CaTrida, tR.CaPrevStr, tR.PocetAU, tR.Saldokontni, tR.Danovy, tR.Vyber FROM ") +
            kopie + QStringLiteral(" t1 RIGHT OUTER JOIN ") + kopie +
            QStringLiteral(" tR ON (t1.Ucet = tR.SU) WHERE (t1.TypUctu IN ('A', 'P')) AND ") +
            NenuloveStavy(QStringLiteral("tR.")) + QStringLiteral(" ORDER BY t1.TypUctu, tR.Ucet"));
}

bool RozvrhVysledovka(TrppInfo &info) {
    return VysledkoveUcty(info, CreateAuxQuery(info));
}

bool RozvrhVysledovkaGlobalni(TrppInfo &info) {
    return VysledkoveUcty(info, GlobalniDotaz(info, info.Report->SourceName));
}
