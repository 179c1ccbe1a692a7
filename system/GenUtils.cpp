/*
 * Computes and rounds VAT, composes display texts, sets table filters, warns about low disk space,
 * looks up records and keeps the data sources of a window with their filter information. The VAT
 * functions are layered: one step computes the raw tax, the next applies a rounding rule given by
 * flags, and the outermost functions take those flags from the open unit's company settings. The
 * table routines leave the caller's cursor usable: a refused filter is reported and answered with
 * false, and a record search undoes its temporary changes even when it fails.
 */
#include "system/GenUtils.h"

#include "lib/DataSetUtils.h"
#include "lib/FileUtils.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/TextUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Formatting.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TTable.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

namespace {

// The order is a power of ten: -1 rounds to tenths, -2 to hundredths.
double Round(int order, double x) {
    return double(RoundEx(order, x));
}

// The company settings of the open unit; false without an application object.
bool Slovensko() {
    return HasSystemApp() && SystemApp().Providers().CompanySettings().DPHSlovensko();
}

bool NahoruVolitelne() {
    return HasSystemApp() && SystemApp().Providers().CompanySettings().ZaokDPHNahoru();
}

} // namespace

// ---- VAT ---------------------------------------------------------------------------------

double DphZeZakladu(double rate, double base) {
    return base * (rate / 100.0);
}

// The tax share is rounded to four places before it meets the amount, so the result can differ
// from an exact division: at 21 % the share 21/121 becomes 0.1736, and 121 gives 21.0056 instead
// of 21.
double DphZCelkem(double rate, double gross) {
    return gross * Round(-4, rate / (rate + 100.0));
}

double DphZeZakladuZaokr(double rate, double base) {
    return Round(-2, DphZeZakladu(rate, base));
}

double DphZCelkemZaokr(double rate, double gross) {
    return Round(-2, DphZCelkem(rate, gross));
}

double ZaokrouhliDPH(bool slovak, double x) {
    if (slovak)
        return Round(-1, x);
    // Rounding to hundredths first keeps tiny remainders from raising the tenth: 21.004 becomes
    // 21.00 and stays 21.0, while 21.01 goes up to 21.1.
    return double(RoundUpEx(-1, RoundEx(-2, x)));
}

// The Slovak rule takes precedence, and roundUp then has no effect. Otherwise 21.01 stays as it is
// without roundUp and becomes 21.1 with it.
double ZaokrouhliDPHVolitelne(bool roundUp, bool slovak, double x) {
    if (slovak)
        return Round(-1, x);
    const long double r = RoundEx(-2, x);
    return double(roundUp ? RoundUpEx(-1, r) : r);
}

double DphZeZakladuPravidlo(bool slovak, double rate, double base) {
    return ZaokrouhliDPH(slovak, DphZeZakladu(rate, base));
}

double DphZCelkemPravidlo(bool slovak, double rate, double gross) {
    return ZaokrouhliDPH(slovak, DphZCelkem(rate, gross));
}

double DphZeZakladuVolitelne(bool roundUp, bool slovak, double rate, double base) {
    return ZaokrouhliDPHVolitelne(roundUp, slovak, DphZeZakladu(rate, base));
}

double DphZCelkemVolitelne(bool roundUp, bool slovak, double rate, double gross) {
    return ZaokrouhliDPHVolitelne(roundUp, slovak, DphZCelkem(rate, gross));
}

// Differs from DphZeZakladu only in letter case, yet this one rounds by the open unit's rule while
// the other returns the raw product.
double DPHZeZakladu(double rate, double base) {
    return DphZeZakladuPravidlo(Slovensko(), rate, base);
}

double DPHZCelkem(double rate, double gross) {
    return DphZCelkemPravidlo(Slovensko(), rate, gross);
}

// Unlike DPHZeZakladu, rounds up to tenths only when the unit's settings ask for it; without an
// application object the amount stays at hundredths.
double DPHZeZakladuZaok(double rate, double base) {
    return DphZeZakladuVolitelne(NahoruVolitelne(), Slovensko(), rate, base);
}

double DPHZCelkemZaok(double rate, double gross) {
    return DphZCelkemVolitelne(NahoruVolitelne(), Slovensko(), rate, gross);
}

// ---- Texts -------------------------------------------------------------------------------

QString JoinTexts(const QString &a, const QString &b, bool newLine) {
    return JoinWithSep(a, b, newLine ? QStringLiteral("\r\n") : QStringLiteral(", "));
}

QString ComposeFullName(const QString &part1, const QString &part2, const QString &part3,
                        const QString &maidenName, const QString &extra) {
    // The inner trim prevents a double space when part2 is empty: "Ing.", "" and "Malá" give "Ing.
    // Malá".
    QString r = ((part1 + u' ' + part2).trimmed() + u' ' + part3).trimmed();
    if (!maidenName.isEmpty())
        r = JoinTexts(r, QStringLiteral("roz. ") + maidenName, false);
    if (!extra.isEmpty())
        r = JoinTexts(r, extra, false);
    return r;
}

QString FullBankAccount(const QString &account, const QString &bankCode) {
    return bankCode.isEmpty() ? account : account + u'/' + bankCode;
}

// ---- Filter ------------------------------------------------------------------------------

bool ApplyFilterText(TDataSet *table, const QString &filterText, TFilterOptions options) {
    const QString formerText = table->Filter();
    const TFilterOptions formerOptions = table->FilterOptions();
    try {
        if (filterText.isEmpty()) {
            // Filtering goes off before the text is cleared, so the table is not filtered by an
            // empty condition on the way. The options argument is not used in this branch.
            table->SetFiltered(false);
            table->SetFilter(QString());
        } else {
            table->SetFilterOptions(options);
            table->SetFilter(filterText);
            table->SetFiltered(true);
        }
    } catch (const EDBEngineError &e) {
        // An unfiltered table takes the text without checking it and refuses it only when
        // filtering goes on: the former text comes back so that nothing of the failed step stays.
        if (!table->Filtered()) {
            table->SetFilter(formerText);
            table->SetFilterOptions(formerOptions);
        }
        if (e.ErrorCode() == dbierr::InvalidFilter)
            MsgError(
                QString(),
                QStringLiteral("Byla zadána neplatná hodnota v podmínce pro výběr.\nOperaci nelze provést."));
        else
            MsgError(QString(), e.Message());
        // The user has already seen the message, so the caller only has to stop. Exceptions other
        // than EDBEngineError pass through to the caller.
        return false;
    }
    return true;
}

// ---- Free space --------------------------------------------------------------------------

bool CheckDiskSpace(const QString &path, int minMB, bool show, bool ask) {
    return CheckDiskSpaceFree(path, DiskFreeMB(path), minMB, show, ask);
}

bool CheckDiskSpaceFree(const QString &path, qint64 freeMB, int minMB, bool show, bool ask) {
    // A figure of zero or less passes like sufficient space, without a message. The limit itself
    // is enough: 100 MB free passes a minimum of 100.
    if (freeMB <= 0 || freeMB >= minMB)
        return true;
    // Without show nobody is asked either, so the ask flag matters only when show is set.
    if (!show)
        return false;
    const QString text =
        QStringLiteral("Volné místo na disku s daty %1 je již pouze %2 MB.\n"
                       "Minimální doporučovaná velikost je %3 MB.\n"
                       "Doporučuje se nejprve uvolnit příslušný prostor.")
            .arg(path, FormatFloat(QStringLiteral(",0.00"), double(freeMB)), QString::number(minMB));
    // Only an explicit yes turns low space into true; the plain warning below always ends in
    // false.
    if (ask)
        return MsgWarning(QString(), text + QStringLiteral("\nChcete přesto pokračovat?"), mb::YESNO) ==
               IDYES;
    MsgWarning(QString(), text);
    return false;
}

// ---- Record exists -----------------------------------------------------------------------

bool RecExists(TTable *table, const QString &keyFields, const QVariant &keyValues, TLocateOptions options) {
    if (!table->Active())
        throw ELocateEx(
            QStringLiteral("Nelze provést RecExists nad zavřenou tabulkou (%1).").arg(table->Name()));
    const TDataSetState state = table->State();
    if (state == dsEdit || state == dsInsert || state == dsSetKey) {
        // The record being edited must stay as typed: search the posted records on a second cursor.
        std::unique_ptr<TTable> second = CreateTableLike(table);
        second->Open();
        return second->Locate(keyFields, keyValues, options);
    }
    TLocateExParams params;
    // Records hidden by the filter or by the master link count as existing too, and the cursor
    // returns to where it stood.
    params.DropFilter = params.DropMasterSource = params.DisableControls = params.RestorePosition = true;
    bool found = false;
    try {
        found = LocateExStart(table, keyFields, keyValues, params, options);
    } catch (...) {
        // LocateExEnd must follow LocateExStart on both paths with the same params, or the table
        // would keep its filter and master link dropped after an error.
        LocateExEnd(table, params);
        throw;
    }
    LocateExEnd(table, params);
    return found;
}

// ---- Data sources of a window ------------------------------------------------------------

TFilterInfo::TFilterInfo(TDataSet *dataSet, TFilterRecordEvent onFilterRecord, QString filter,
                         TFilterOptions options, bool filtered)
    : DataSet(dataSet), OnFilterRecord(std::move(onFilterRecord)), Filter(std::move(filter)),
      FilterOptions(options), Filtered(filtered) {}

TDataSource *TDataSources::GetDataSource(int index) const {
    return m_sources.at(std::size_t(index));
}

// Both lists grow together, so one index serves a source and its filter information. The sources
// are not owned, the information objects are. Without info, an unfiltered entry is made, which
// also works for a null source.
void TDataSources::Add(TDataSource *source, std::unique_ptr<TFilterInfo> info) {
    if (!info)
        info = std::make_unique<TFilterInfo>(source ? source->DataSet() : nullptr, TFilterRecordEvent(),
                                             QString(), TFilterOptions(), false);
    m_sources.emplace_back(source);
    m_infos.push_back(std::move(info));
}

// The pointer stays owned by the list and is invalid once SetFilterInfo replaces that entry. An
// index out of range, negative ones included, throws from at().
TFilterInfo *TDataSources::GetFilterInfo(int index) const {
    return m_infos.at(std::size_t(index)).get();
}

// Replaces an existing entry and destroys the former object; it cannot append. A null info is
// stored as it is, and GetFilterInfo then returns nullptr.
void TDataSources::SetFilterInfo(int index, std::unique_ptr<TFilterInfo> info) {
    m_infos.at(std::size_t(index)) = std::move(info);
}
