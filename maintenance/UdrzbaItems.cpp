/*
 * Runs the maintenance over a list of items and folds their results into one verdict and one
 * status image. The list's run notes the open unit, closes it, hands the same options and events
 * to the items one after another, and puts the earlier state back on the normal way out as well as
 * on the way of an exception. The program-data item reuses the table check of a unit item but
 * wraps it in a disconnect and a reconnect of the global module. The aggregates rely on the
 * numeric order of the state and result enums, so renumbering these changes what the whole run
 * reports.
 */
#include "maintenance/UdrzbaItems.h"

#include "lib/DataSetUtils.h"
#include "lib/FilePaths.h"
#include "maintenance/Logging.h"
#include "system/DataModules.h"
#include "system/DmAbs.h"
#include "system/DmG.h"
#include "system/FolderLayout.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>

// ---- the program data ------------------------------------------------------------------------

TUdrzbaDataPrgItem::TUdrzbaDataPrgItem()
    : TUdrzbaFirmaItem(0, QStringLiteral("Data programu"), GetDataPrgDir(), GetNetDataPrgDir()) {
    // The base's constructor filled the folders by its own rule (a unit's); these are the item's.
    TemplateRoot = GetObrazyGDataDir();
    // While the base was under construction a virtual call could not reach this class's override,
    // hence the explicit call here; a class derived from this one would meet the same limit.
    SetDataFolders();
}

void TUdrzbaDataPrgItem::SetDataFolders() {
    Folders.clear();
    TdmAbs *g = SystemApp().DataModules().dmG();
    for (const QString *root : {&LocalDataDir, &DataDir}) {
        // QDir takes an empty path for the current directory, so an empty root would search the
        // program's working folder.
        if (root->isEmpty())
            continue;
        // The letter follows from which member the pointer addresses, not from the text: with both
        // roots "/srv/v" the folders are still "/srv/v/GDATA/L" and "/srv/v/GDATA/S".
        const QString path = QDir::cleanPath(
            QDir(*root).filePath(QStringLiteral("GDATA/") + (root == &LocalDataDir ? u'L' : u'S')));
        if (!QFileInfo(path).isDir() || Folders.contains(path))
            continue;
        Folders << path;
        if (!g)
            continue;
        try {
            g->WriteOCHECK(path);
        } catch (const std::exception &e) {
            // Without fresh rules the check goes by the file as it is.
            qCWarning(lcMaintenance).noquote() << "OCHECK.INI of" << path << "not written:" << MessageOf(e);
        }
    }
}

void TUdrzbaDataPrgItem::CheckTables() {
    TdmG *g = GlobalDataModule();
    if (!g) {
        TUdrzbaFirmaItem::CheckTables();
        return;
    }
    // Every open dataset closed and remembered, the databases disconnected: no lock of this
    // program stays in the folders when they are tested for another program's.
    g->UlozOtevreneTabulky();
    g->Disconnect();
    try {
        TUdrzbaFirmaItem::CheckTables();
    } catch (...) {
        // Reconnect keeps standard exceptions to itself, so the one in flight here goes on
        // unchanged; a new one thrown from it would take its place.
        Reconnect(*g);
        throw;
    }
    Reconnect(*g);
}

void TUdrzbaDataPrgItem::Reconnect(TdmG &g) {
    try {
        QString message;
        if (!g.Connect(GetDataPrgDir(), GetNetDataPrgDir(), true, message)) {
            qCWarning(lcMaintenance).noquote() << "the global data did not connect again:" << message;
            CheckResult = uchNotAccessible;
        }
        g.ObnovTabulky();
    } catch (const std::exception &e) {
        CheckResult = uchSystemError;
        Message(QString(), MessageOf(e));
    }
}

bool TUdrzbaDataPrgItem::OpenUnit(QString &) {
    return true; // the global data stay connected for the whole program
}

// The item passes itself as the section interface; without the global module the phase passes with
// no section run.
void TUdrzbaDataPrgItem::RunCalculations() {
    if (TdmAbs *g = SystemApp().DataModules().dmG())
        g->RunMaintenance(this);
}

// ---- the list --------------------------------------------------------------------------------

TUdrzbaItems::~TUdrzbaItems() {
    // An owning list deletes what it was given, so its items must come from new and be added once
    // each.
    if (m_owns)
        for (TUdrzbaFirmaItem *item : m_items)
            delete item;
}

void TUdrzbaItems::Add(TUdrzbaFirmaItem *item) {
    m_items.push_back(item);
}

void TUdrzbaItems::Run(const TUdrzbaOptions &options, TUdrzbaItemEvents *events) {
    TUnitDataProvider &unit = SystemApp().Providers().UnitData();
    // ID and designation are read before the unit is closed, as they are needed to open it again;
    // 0 stands for "no unit was open".
    const qint32 otevrena = unit.IsFirmaOpen() ? unit.CurrentFirmaID() : 0;
    const QString oznaceni = otevrena ? unit.FirmaOznaceni() : QString();
    m_chybaNavratu.clear();
    // No database of a unit may stay connected while its folders are checked.
    unit.CloseFirma();
    try {
        for (TUdrzbaFirmaItem *item : m_items)
            if (item->Run(options, events))
                break;
    } catch (...) {
        VratJednotku(otevrena, oznaceni);
        throw;
    }
    VratJednotku(otevrena, oznaceni);
}

void TUdrzbaItems::VratJednotku(qint32 firmaId, const QString &oznaceni) {
    TUnitDataProvider &unit = SystemApp().Providers().UnitData();
    // With no unit open before the run, the one an item left open for its calculations is closed.
    if (!firmaId) {
        if (unit.IsFirmaOpen())
            unit.CloseFirma();
        return;
    }
    QString chyba;
    // The false leaves the unit's time of use alone: giving it back is no use by the user.
    if (OtevriJednotkuUdrzby(firmaId, oznaceni, false, chyba))
        return;
    qCWarning(lcMaintenance).noquote() << "the unit" << oznaceni << "did not open again:" << chyba;
    m_chybaNavratu = QStringLiteral("Účetní jednotku %1, se kterou jste pracovali, se po údržbě dat "
                                    "nepodařilo znovu otevřít. Žádná účetní jednotka není otevřena.\n\n%2")
                         .arg(oznaceni, chyba);
}

namespace {

// Starting from 0 makes an empty list "not started" and without problems. In a stopped run a
// finished item (2) and a stopped one (3) give 3, and the items not started (0) do not lower it.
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
    // Data not accessible wins only while the check found nothing worse than repaired tables:
    // results 1 and 5 give image 2, but an unrepairable table (2) with 5 falls through to image 0.
    if (checkResult == 4 || (checkResult < 2 && calcResult == ucrNotAvailable))
        return 2;
    if (checkResult >= 2 || calcResult >= ucrErrors)
        return 0;
    // Warnings outrank repaired tables: check result 1 with calculation warnings gives 6, not 5.
    if (calcResult == ucrWarnings)
        return 6;
    return checkResult == 1 ? 5 : 1;
}

QString UdrzbaProtocolFileName(const QString &folder, const QString &itemName) {
    return UniqueFileName(QDir(folder).filePath(QStringLiteral("Protokol o udrzbe dat ") +
                                                RemoveBadFileChars(itemName) + QStringLiteral(".RTF")));
}
