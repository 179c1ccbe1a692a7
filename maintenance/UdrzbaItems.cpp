#include "maintenance/UdrzbaItems.h"

#include "lib/FilePaths.h"
#include "system/DataModules.h"
#include "system/DmAbs.h"
#include "system/FolderLayout.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

#include <QtCore/QDir>

#include <algorithm>

// ---- the program data ------------------------------------------------------------------------

TUdrzbaDataPrgItem::TUdrzbaDataPrgItem()
    : TUdrzbaFirmaItem(0, QStringLiteral("Data programu"), GetDataPrgDir(), GetNetDataPrgDir()) {}

bool TUdrzbaDataPrgItem::OpenUnit(QString &) {
    return true; // the global data stay connected for the whole program
}

void TUdrzbaDataPrgItem::RunCalculations() {
    if (TdmAbs *g = SystemApp().DataModules().dmG())
        g->RunMaintenance(this);
}

// ---- the list --------------------------------------------------------------------------------

TUdrzbaItems::~TUdrzbaItems() {
    if (m_owns)
        for (TUdrzbaFirmaItem *item : m_items)
            delete item;
}

void TUdrzbaItems::Add(TUdrzbaFirmaItem *item) {
    m_items.push_back(item);
}

void TUdrzbaItems::Run(const TUdrzbaOptions &options, TUdrzbaItemEvents *events) {
    // No database of a unit may stay connected while its folders are checked.
    SystemApp().Providers().UnitData().CloseFirma();
    for (TUdrzbaFirmaItem *item : m_items)
        if (item->Run(options, events))
            break;
}

namespace {

template <typename Value> int Highest(const std::vector<TUdrzbaFirmaItem *> &items, Value value) {
    int highest = 0;
    for (const TUdrzbaFirmaItem *item : items)
        highest = std::max(highest, int(value(*item)));
    return highest;
}

template <typename Value> int Sum(const std::vector<TUdrzbaFirmaItem *> &items, Value value) {
    int sum = 0;
    for (const TUdrzbaFirmaItem *item : items)
        sum += value(*item);
    return sum;
}

} // namespace

int TUdrzbaItems::OverallState() const {
    return Highest(m_items, [](const TUdrzbaFirmaItem &i) { return i.OverallState(); });
}

int TUdrzbaItems::CheckResult() const {
    return Highest(m_items, [](const TUdrzbaFirmaItem &i) { return i.CheckResult; });
}

int TUdrzbaItems::CalcResult() const {
    return Highest(m_items, [](const TUdrzbaFirmaItem &i) { return i.CalcResult; });
}

int TUdrzbaItems::WarningCount() const {
    return Sum(m_items, [](const TUdrzbaFirmaItem &i) { return i.WarningCount; });
}

int TUdrzbaItems::ErrorCount() const {
    return Sum(m_items, [](const TUdrzbaFirmaItem &i) { return i.ErrorCount; });
}

int TUdrzbaItems::CriticalCount() const {
    return Sum(m_items, [](const TUdrzbaFirmaItem &i) { return i.CriticalCount; });
}

TUdrzbaVerdikt TUdrzbaItems::Verdikt() const {
    return UdrzbaVerdikt(OverallState(), CheckResult(), CalcResult(), CriticalCount(), ErrorCount(),
                         WarningCount());
}

int UdrzbaImageIndex(int stav, int checkResult, int calcResult) {
    switch (stav) {
    case usNotStarted:
        return -1;
    case usRunning:
        return 4;
    case usStopped:
        return 3;
    default:
        break;
    }
    if (checkResult == 4 || (checkResult < 2 && calcResult == ucrNotAvailable))
        return 2;
    if (checkResult >= 2 || calcResult >= ucrErrors)
        return 0;
    if (calcResult == ucrWarnings)
        return 6;
    return checkResult == 1 ? 5 : 1;
}

QString UdrzbaProtocolFileName(const QString &folder, const QString &itemName) {
    return UniqueFileName(QDir(folder).filePath(QStringLiteral("Protokol o udrzbe dat ") +
                                                RemoveBadFileChars(itemName) + QStringLiteral(".RTF")));
}
