#pragma once
// General helpers of the agendas, the data windows and the start-up: VAT by the accounting
// unit's rounding rules, the filter text of a table, joined texts, the free-space warning, the
// record-exists test that leaves a window's position alone, the list of a window's data
// sources with their saved filter states, and the copying and pruning of pop-up menus.
//
// VAT (rates in percent; the rate comes first, then the amount):
//   DphZeZakladu(21, 100.2)  = 21.042          VAT of a base, unrounded
//   DphZCelkem(21, 121)      = 121 * 0.1736    VAT inside a gross amount; the coefficient
//                            = 21.0056          Rate / (Rate + 100) is rounded to 4 places first
//   ...Zaokr                 to hundredths
//   ZaokrouhliDPH            Slovak: to tenths, half away from zero; else to hundredths, then
//                            up (away from zero) to tenths: 21.042 -> 21.1, -12.341 -> -12.4
//   ZaokrouhliDPHVolitelne   Slovak: to tenths; else to hundredths, and up to tenths only with
//                            RoundUp
//   DPHZeZakladu, DPHZCelkem          ZaokrouhliDPH with the open unit's DPHSlovensko
//   DPHZeZakladuZaok, DPHZCelkemZaok  ZaokrouhliDPHVolitelne with its ZaokDPHNahoru

#include "platform/db/DbTypes.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>
#include <vector>

class QMenu;
class QObject;
class QWidget;
class TDataSet;
class TDataSource;
class TTable;

// ---- VAT ---------------------------------------------------------------------------------
double DphZeZakladu(double rate, double base);
double DphZCelkem(double rate, double gross);
double DphZeZakladuZaokr(double rate, double base);
double DphZCelkemZaokr(double rate, double gross);
double ZaokrouhliDPH(bool slovak, double x);
double ZaokrouhliDPHVolitelne(bool roundUp, bool slovak, double x);
double DphZeZakladuPravidlo(bool slovak, double rate, double base);
double DphZCelkemPravidlo(bool slovak, double rate, double gross);
double DphZeZakladuVolitelne(bool roundUp, bool slovak, double rate, double base);
double DphZCelkemVolitelne(bool roundUp, bool slovak, double rate, double gross);
// With the open unit's settings (TSystemApp::Company), read on every call.
double DPHZeZakladu(double rate, double base);
double DPHZCelkem(double rate, double gross);
double DPHZeZakladuZaok(double rate, double base);
double DPHZCelkemZaok(double rate, double gross);

// ---- Texts -------------------------------------------------------------------------------
// b when a is empty, a when b is empty, else a + (CR LF with newLine, else ", ") + b.
QString JoinTexts(const QString &a, const QString &b, bool newLine);
// "Part1 Part2 Part3", then ", roz. Maiden" and ", Extra" when given.
QString ComposeFullName(const QString &part1, const QString &part2, const QString &part3,
                        const QString &maidenName, const QString &extra);
// The account, then "/" and the bank code when there is one.
QString FullBankAccount(const QString &account, const QString &bankCode);

// ---- Filter ------------------------------------------------------------------------------
// A non-empty text becomes the table's filter with the options and filtering on; an empty one
// removes the filter and switches filtering off. An engine error is shown in an error box (an
// invalid condition with the program's own text) and gives false; the former filter then stays.
bool ApplyFilterText(TDataSet *table, const QString &filterText, TFilterOptions options);

// ---- Free space --------------------------------------------------------------------------
// Whether there is at least minMB free on the drive of path. An unreadable drive counts as
// enough. When short: false without show; with show and ask the warning asks whether to go
// on (true for Yes); with show alone it warns and gives false.
bool CheckDiskSpace(const QString &path, int minMB, bool show, bool ask);
// The same decision for a measured free space (freeMB <= 0: unknown).
bool CheckDiskSpaceFree(const QString &path, qint64 freeMB, int minMB, bool show, bool ask);

// ---- Record exists -----------------------------------------------------------------------
// Whether a record with keyValues in keyFields exists, searched past the table's filter and
// master link; the visible position does not move. A table being edited is searched through
// a second cursor on the same file. A closed table raises ELocateEx.
bool RecExists(TTable *table, const QString &keyFields, const QVariant &keyValues,
               TLocateOptions options = {});

// ---- Data sources of a window ------------------------------------------------------------
// The saved filter state of one dataset.
struct TFilterInfo {
    TFilterInfo(TDataSet *dataSet, TFilterRecordEvent onFilterRecord, QString filter, TFilterOptions options,
                bool filtered);
    QPointer<TDataSet> DataSet;
    TFilterRecordEvent OnFilterRecord;
    QString Filter;
    TFilterOptions FilterOptions;
    bool Filtered = false;
};

// A window's data sources in the window's order (0: the main one), each with its filter info.
class TDataSources {
public:
    int Count() const { return int(m_sources.size()); }
    TDataSource *GetDataSource(int index) const;
    // Appends the source with the info, or with an empty info of its dataset.
    void Add(TDataSource *source, std::unique_ptr<TFilterInfo> info = nullptr);
    TFilterInfo *GetFilterInfo(int index) const;
    void SetFilterInfo(int index, std::unique_ptr<TFilterInfo> info);

private:
    std::vector<QPointer<TDataSource>> m_sources;
    std::vector<std::unique_ptr<TFilterInfo>> m_infos;
};

// ---- Pop-up menus ------------------------------------------------------------------------
// Built with the widgets (PopupMenus.cpp, in system_widgets). Items made at run time are the actions the menu
// itself owns (or that have no owner); items of the window's design belong to the window and stay.
void RemoveDynamicMenuItems(QMenu *popupMenu);
void RemoveDynamicSubItems(QMenu *menu);
// Sets the menu's "PopupComponent" property, lets it prepare itself (aboutToShow), then appends
// to target a copy of each item (text, check, enabled, default, icon, tip, shortcut, data,
// visibility, separator; triggering the copy triggers the original) with its sub-menus.
void CopyPopupMenuItems(QMenu *popupMenu, QMenu *target, QWidget *popupComponent);
// Copies the sub-items (text, icon, shortcut, enabled, check, visibility, data), recursively.
void CopyMenuSubItems(QMenu *source, QMenu *target);
