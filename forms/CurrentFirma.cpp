#include "forms/CurrentFirma.h"

#include "forms/FormMain.h"
#include "forms/FormsHost.h"
#include "forms/FormsProviders.h"
#include "forms/Logging.h"
#include "lib/DataSetUtils.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "platform/core/Application.h"
#include "platform/core/TDateTime.h"
#include "system/DataModules.h"
#include "system/DmAbs.h"
#include "system/DmG.h"
#include "system/Firmy.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

// The one owner of the current unit, per application object.
struct TCurrentFirmaSlot {
    std::unique_ptr<TBoFirma> firma;
};

TCurrentFirmaSlot &slot() {
    return CurrentApplication().State<TCurrentFirmaSlot>();
}

TdmG *globalModule() {
    return HasSystemApp() ? qobject_cast<TdmG *>(SystemApp().DataModules().dmG()) : nullptr;
}

// Connects the module databases to the unit's folders; the cause of a failure in msg.
bool connectUnit(const TBoFirma &firma, QString &msg) {
    TdmG *dmG = globalModule();
    if (!dmG) {
        msg = QStringLiteral("Globální data nejsou připojena.");
        return false;
    }
    const QString companyFolder = firma.GetDataDir();
    const QString listFolder = firma.GetLocalDataDir();
    if (companyFolder.isEmpty() || listFolder.isEmpty()) {
        msg = QStringLiteral("Adresář dat \"%1\" není platný.").arg(firma.Adresar);
        return false;
    }
    dmG->NastavPopiskyModulu();
    return dmG->OtevriDataFirmy(listFolder, companyFolder, false, msg);
}

// The folder of the unit about to close whose data cannot be reached (TdmG::NedostupnaSlozkaFirmy):
// another station renamed, moved, deleted or replaced it, a network drive dropped, or it cannot
// be read; without the unit's folders held, the first of `folders` that is no folder. Empty when
// its folders are there. Its tables let go of what they could not reach when they close.
QString unreachableFolder(const QStringList &folders) {
    if (TdmG *dmG = globalModule())
        if (QString folder = dmG->NedostupnaSlozkaFirmy(); !folder.isEmpty())
            return folder;
    for (const QString &folder : folders)
        if (!folder.isEmpty() && !QFileInfo(folder).isDir())
            return folder;
    return {};
}

// Windows that raise while they close must not stop the switch.
void closeWindowsOfUnit(TfmMain *main) {
    try {
        if (main)
            main->ZavriDatoveFormulare();
        FormsProviders().CompanyWindow().CloseCompanySettings();
    } catch (const std::exception &e) {
        qCWarning(lcForms) << "closing the windows of the unit stopped:" << e.what();
    }
}

} // namespace

TBoFirma *CurrentFirma() {
    return slot().firma.get();
}

namespace {

// SwitchFirma; `unreachable` gets why the data of the unit closed on the way cannot be reached.
bool switchFirma(std::unique_ptr<TBoFirma> firma, QString &error, bool stamp, QString &unreachable) {
    error.clear();
    unreachable.clear();
    TCurrentFirmaSlot &current = slot();
    if (firma && firma.get() == current.firma.get()) {
        // The unit is current already: the object stays the one owned here.
        (void)firma.release();
        return true;
    }
    // Only a unit open to the user opens; the one open now stays.
    if (firma && HasSystemApp())
        if (QString refusal = firma->KrokRefusal(TKrokJednotky::Otevreni); !refusal.isEmpty()) {
            error = std::move(refusal);
            return false;
        }
    WaitCursor wait;
    const bool requested = firma != nullptr;
    TfmMain *main = TfmMain::Instance();
    if (!requested)
        closeWindowsOfUnit(main);
    // The previous unit goes before the next one is connected.
    const bool hadPrevious = current.firma != nullptr;
    const QString previous = hadPrevious ? current.firma->Oznaceni : QString();
    const QString unreachableOne =
        current.firma ? unreachableFolder({current.firma->GetDataDir(), current.firma->GetLocalDataDir()})
                      : QString();
    current.firma.reset();
    current.firma = std::move(firma);
    if (main)
        main->ZavriNahledy();
    if (current.firma) {
        // A restore of the unit that ended halfway is finished or undone before its data open.
        if (HasSystemApp())
            SystemApp().Providers().Maintenance().DokonciPreruseneObnovy();
        QString cause;
        if (!connectUnit(*current.firma, cause)) {
            error = QStringLiteral("Chyba při připojování dat %1\n%2").arg(current.firma->Nazev, cause);
            const QString kept = error;
            CloseFirma();
            error = kept;
        }
    } else if (TdmG *dmG = globalModule()) {
        dmG->ZavriDataFirmy();
    }
    if (!unreachableOne.isEmpty()) {
        unreachable = TdmG::NedostupnaDataZprava(previous, unreachableOne) + u' ' +
                      QStringLiteral("Účetní jednotka byla zavřena.");
        qCWarning(lcForms).noquote() << "the unit closed cannot be reached:" << unreachable;
    }
    if (main)
        main->NastavTitulek();
    if (HasSystemApp())
        for (TdmAbs *module : SystemApp().DataModules().All())
            module->FirmaChanged();
    for (TfmAbs *form : FormsHost().OpenForms())
        form->CompanyChanged();
    FormsHost().RefreshMenus();
    if (stamp && current.firma) {
        current.firma->SetKdyPouziti(TDateTime::now());
        try {
            current.firma->Save();
        } catch (const std::exception &e) {
            qCWarning(lcForms) << "the time of use of the unit was not saved:" << current.firma->Oznaceni
                               << MessageOf(e);
        }
    }
    return requested == (current.firma != nullptr);
}

// The switch with its outcome shown: first that the unit closed cannot be reached, then why
// the one asked for did not open.
bool switchFirmaMsg(std::unique_ptr<TBoFirma> firma, bool stamp) {
    QString error, unreachable;
    const bool ok = switchFirma(std::move(firma), error, stamp, unreachable);
    if (!unreachable.isEmpty())
        MsgWarning(QString(), unreachable);
    if (!ok)
        MsgError(QString(), error);
    return ok;
}

} // namespace

bool SwitchFirma(std::unique_ptr<TBoFirma> firma, QString &error, bool stamp) {
    QString unreachable;
    return switchFirma(std::move(firma), error, stamp, unreachable);
}

bool SwitchFirmaEx(std::unique_ptr<TBoFirma> firma, QString &error, bool stamp) {
    error.clear();
    return SwitchFirma(std::move(firma), error, stamp);
}

bool SwitchFirmaMsg(std::unique_ptr<TBoFirma> firma, bool stamp) {
    return switchFirmaMsg(std::move(firma), stamp);
}

bool SwitchFirmaById(qint32 id, QString &error, bool stamp) {
    TBoFirmy list(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
    return SwitchFirma(list.CreateFirma(id), error, stamp);
}

bool SwitchFirmaByIdMsg(qint32 id, bool stamp) {
    TBoFirmy list(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
    return switchFirmaMsg(list.CreateFirma(id), stamp);
}

void CloseFirma() {
    QString dropped;
    SwitchFirma(nullptr, dropped, false);
}

void CloseFirmaMsg() {
    switchFirmaMsg(nullptr, false);
}

// ---- the provider ------------------------------------------------------------------------------

bool TCurrentFirmaUnitData::IsFirmaOpen() {
    return CurrentFirma() != nullptr;
}

QString TCurrentFirmaUnitData::CurrentFirmaTypOrganizace() {
    const TBoFirma *firma = CurrentFirma();
    return firma ? firma->TypOrganizace : QString();
}

qint32 TCurrentFirmaUnitData::CurrentFirmaID() {
    const TBoFirma *firma = CurrentFirma();
    return firma ? firma->ID() : 0;
}

int TCurrentFirmaUnitData::CurrentFirmaDruh() {
    const TBoFirma *firma = CurrentFirma();
    return firma ? firma->GetDruh() : 0;
}

QString TCurrentFirmaUnitData::CurrentFirmaVzoryDir() {
    const TBoFirma *firma = CurrentFirma();
    return firma ? firma->GetVzoryDir() : QString();
}

QString TCurrentFirmaUnitData::FirmaOznaceni() {
    const TBoFirma *firma = CurrentFirma();
    return firma ? firma->Oznaceni : QString();
}

void TCurrentFirmaUnitData::OpenFirma(std::unique_ptr<TBoFirma> firma) {
    if (firma)
        SwitchFirmaMsg(std::move(firma), true);
    else
        ::CloseFirma();
}

bool TCurrentFirmaUnitData::SwitchFirma(std::unique_ptr<TBoFirma> firma, QString &error, bool stamp) {
    return ::SwitchFirma(std::move(firma), error, stamp);
}

void TCurrentFirmaUnitData::CloseFirma() {
    ::CloseFirma();
}

TBoFirma *TCurrentFirmaUnitData::CurrentFirma() {
    return ::CurrentFirma();
}

void TCurrentFirmaUnitData::NastavHlavniUcetFirmy(const TBankovniUcet &ucet) {
    TBoFirma *firma = ::CurrentFirma();
    if (!firma)
        return;
    firma->SetBaUcet(ucet.BaUcet);
    firma->SetKodBanky(ucet.KodBanky);
    firma->SetSpecSym(ucet.SpecSym);
    firma->SetNazevBaUctu(ucet.NazevUctu);
    firma->SetMistoBaUctu(ucet.Misto);
}

void RegisterCurrentFirma() {
    SystemApp().Providers().UnitData.Register(std::make_unique<TCurrentFirmaUnitData>());
}
