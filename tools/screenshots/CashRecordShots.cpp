// The discrepancy dialog of a cash document: a sample single-entry unit whose receipt has a
// variable symbol with a letter (an error) and no amount (a warning), checked by the cash
// desk's record check.

#include "ShotUnit.h"

#include "accounting/DmC.h"
#include "forms/FormsSetup.h"
#include "forms/Nesrovnalosti.h"
#include "lib/FTable.h"
#include "platform/db/TSession.h"
#include "platform/db/TTable.h"
#include "platform/ui/DialogService.h"
#include "registers/DmL.h"
#include "system/CreateTables.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/DmLsys.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdio>
#include <initializer_list>

namespace {

// A single-entry unit, open.
struct OpenUnit : TNullUnitData {
    // These two answers replace those of TNullUnitData, which still gives the rest. "J" is the
    // single-entry kind, the one the sample's columns in LSLOUPCE belong to.
    bool IsFirmaOpen() override { return true; }
    QString CurrentFirmaTypOrganizace() override { return QStringLiteral("J"); }
};

} // namespace

// Sets up a system of its own in a temporary folder instead of using TShotFirm: folders and tables
// first, then rows, then the modules, and the unit opened last. The picture is taken inside the
// dialog handler, so ok stays false if the unit does not open or no dialog comes up.
bool SaveCashRecordCheck(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    QTemporaryDir root;
    // The application replaced here is kept and put back at the end. root is declared before it,
    // so the folder outlives the application that uses it.
    std::unique_ptr<TSystemApp> previousApp =
        SetSystemApp(std::make_unique<TSystemApp>(root.path(), root.path() + QStringLiteral("/varnel")));
    RegisterForms();
    makeGlobalFolders(root.path());
    bool ok = false;
    {
        // Install takes over the module and hands back a pointer to its base; the cast fits
        // because the object was made in the same call. g, l and c are borrowed and must not be
        // deleted here.
        auto *g = static_cast<TdmG *>(
            SystemApp().DataModules().Install(TDataModuleKind::G, std::make_unique<TdmG>()));
        g->dmGCreate();
        const QString unit = root.path() + QStringLiteral("/unit");
        const QString ls = unit + QStringLiteral("/LDATA/S"), cs = unit + QStringLiteral("/CDATA/S");
        for (const QString &folder : {unit + QStringLiteral("/LDATA/L"), ls, cs})
            QDir().mkpath(folder);
        CreateLLTables(unit + QStringLiteral("/LDATA/L"));
        CreateLSTables(ls);
        CreateMissingInstalledTables(TableLevel::LS, ls);
        CreateCSTables(cs);
        ShotRows(unit + QStringLiteral("/LDATA/L"), "LAGENDY.DB", {"Agenda", "Nazev"}, {{"P", "Pokladna"}});
        ShotRows(ls, "LMENY.DB", {"Mena", "Nazev", "Kurz", "Mnozstvi"}, {{"CZK", "Koruna česká", "1", "1"}});
        ShotRows(ls, "LFIRMA.DB", {"Mena"}, {{"CZK"}});
        ShotRows(ls, "LDOKLADY.DB", {"Rada", "Nazev", "Agenda", "PristiCislo", "Mena"},
                 {{"P", "Pokladna", "P", "0002", "CZK"}});
        ShotRows(ls, "LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby", "Sloupec"},
                 {{"TRZ", "Tržby za zboží", "P", "01"}});
        ShotRows(ls, "LSLOUPCE.DB", {"Sloupec", "Nazev"}, {{"01", "Příjmy za zboží"}});
        // The symbol 2004O17 has the letter O between the digits, not a zero, and both amounts are
        // 0. Correcting either would take its finding out of the dialog.
        ShotRows(cs, "CPOKL.DB",
                 {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "VarSym", "Text", "Druh",
                  "SmerPlatby", "Sloupec", "ZpusobUctovani", "Castka", "CastkaVlastni"},
                 {{"P", "0001", "P0001", "3.3.2004", "3.3.2004", "2004O17", "Tržba za březen", "TRZ", "P",
                   "01", "A", "0", "0"}});

        SystemApp().Providers().UnitData.Register(std::make_unique<OpenUnit>());
        RegisterNesrovnalosti();
        SystemApp().DataModules().Install(TDataModuleKind::Lsys, std::make_unique<TdmLsys>());
        auto *l = static_cast<TdmL *>(
            SystemApp().DataModules().Install(TDataModuleKind::L, std::make_unique<TdmL>()));
        auto *c = static_cast<TdmC *>(
            SystemApp().DataModules().Install(TDataModuleKind::C, std::make_unique<TdmC>()));
        QString msg;
        // Module C is connected only after G has opened the unit, and msg holds the text of
        // whichever step failed.
        if (g->OtevriDataFirmy(unit, unit, false, msg) && c->Connect(unit, unit, false, msg)) {
            // L learns of the firm before the check runs and before its texts are read for the
            // dialog.
            l->FirmaChanged();
            TCheckList errors, warnings;
            c->taPokladna->First();
            c->KontrolyPokladny(errors, warnings, nullptr);
            const QString path = out + QStringLiteral("/cash-record-check.png");
            // The handler draws the dialog and returns 0 at once, so nothing waits for a user. It
            // captures ok and path by reference, which is why the previous handler is put back
            // before they go out of scope.
            const DialogService::Handler previous = DialogService::setHandler([&](QWidget &dialog) {
                dialog.show();
                dialog.activateWindow();
                ok = ShotSave(&dialog, path);
                return 0;
            });
            ShowNesrovnalosti(l->Texty().Pokladna, errors, warnings);
            DialogService::setHandler(previous);
            c->Disconnect();
        } else {
            std::printf("FAILED cash-record-check.png: %s\n", qPrintable(msg));
        }
        // Runs after a failure too, as G may have opened the unit before C refused to connect.
        g->ZavriDataFirmy();
    }
    SystemApp().Providers().UnitData.Register(nullptr);
    SetSystemApp(std::move(previousApp));
    return ok;
}
