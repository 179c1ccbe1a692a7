#include "reports/StatementProviders.h"

#include "lib/DataSetUtils.h"
#include "lib/FilePaths.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "registers/RegisterChecks.h"
#include "reports/FormPrepareUcRozvrh.h"
#include "reports/StatementComputation.h"
#include "reports/VykazyDesc.h"
#include "system/GenUtils.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

const QString kAlgoritmy = QStringLiteral("LALGORIT.DB");
const QString kVykazIdVzoru = QStringLiteral("VykazId");

} // namespace

void CopyAlgoritmy(const QString &vzorSlozka, const QStringList &kody, bool prepsat,
                   const QString &cilSlozka) {
    const WaitCursor wait;
    TTable vzor;
    vzor.SetDatabaseName(vzorSlozka);
    vzor.SetTableName(kAlgoritmy);
    if (!vzor.Exists()) {
        MsgError(QString(), QStringLiteral("Vzorové algoritmy výkazů nebyly nalezeny (%1).")
                                .arg(QDir::toNativeSeparators(vzor.TableFilePath())));
        return;
    }
    vzor.Open();
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("VarnelAlgoritmyCil"));
    db.SetParams({QStringLiteral("PATH=") + QDir::toNativeSeparators(cilSlozka)});
    db.Open();
    TTable cil;
    cil.SetDatabaseName(db.DatabaseName());
    cil.SetTableName(kAlgoritmy);
    cil.Open();
    // Into the open unit's algorithms the rows go as the user's typed ones, asked before anything
    // is written: a replaced statement's rows need the right to delete them, the template's rows
    // the right to enter new ones.
    if (TdmL *l = dmL(); l && l->IsConnected() && IsSamePath(cilSlozka, l->dbS->Directory())) {
        bool mazat = false, vlozit = false;
        for (const QString &kod : kody) {
            const bool ma = RecExists(&cil, kVykazIdVzoru, kod);
            mazat = mazat || (prepsat && ma);
            vlozit = vlozit || ((prepsat || !ma) && RecExists(&vzor, kVykazIdVzoru, kod));
        }
        if (mazat)
            SystemApp().BoUser().CheckDelete(EntitaAlgoritmyVykazu);
        if (vlozit)
            l->CheckRights(l->taAlgoritmy, true);
    }
    VTransakci(&db, [&] {
        for (const QString &kod : kody) {
            cil.SetRange({kod}, {kod});
            cil.First();
            if (prepsat)
                while (!cil.Eof())
                    cil.Delete();
            cil.First();
            const bool prazdny = cil.Eof();
            cil.CancelRange();
            if (!prazdny)
                continue;
            vzor.SetRange({kod}, {kod});
            for (vzor.First(); !vzor.Eof(); vzor.Next()) {
                if (vzor.FieldByName(kVykazIdVzoru)->AsString() != kod)
                    continue;
                cil.Append();
                CopyFieldValues(&vzor, &cil);
                cil.Post();
            }
            vzor.CancelRange();
        }
    });
}

bool TVypocetVykazu::SpustAlgoritmus(TDateTime &od, TDateTime &doDne, const QString &vykazId,
                                     QString &radekKey, QString &zprava, bool v1000) {
    zprava.clear();
    const std::unique_ptr<TPracovniRozvrh> stavy = PrepareUcRozvrh(od, doDne, false, QString());
    if (!stavy)
        return false;
    return ComputeVykaz(*stavy, vykazId, v1000, radekKey, zprava, *m_katalog);
}

bool TVypocetVykazu::CheckAlgoritmus(const QString &vykazId, QString &zprava) {
    return ::CheckAlgoritmus(vykazId, zprava, *m_katalog);
}

void TVypocetVykazu::KopirujAlgoritmy(const QString &vzorSlozka, const QStringList &kody, bool prepsat,
                                      const QString &cilSlozka) {
    CopyAlgoritmy(vzorSlozka, kody, prepsat, cilSlozka);
}

void RegisterStatementProviders() {
    std::shared_ptr<const TVykazyDesc> katalog = StandardVykazyDesc();
    RegisterKatalogVykazuProvider(std::make_unique<TKatalogVykazu>(katalog));
    RegisterVypocetVykazuProvider(std::make_unique<TVypocetVykazu>(katalog));
}
