#pragma once
// The current accounting unit: at most one unit is open at a time, a TBoFirma owned here (one
// per application object). Every change goes through SwitchFirma: it closes the data windows
// (only when no unit follows), frees the previous unit, connects or disconnects the module
// databases, tells every data module and window that the unit changed, refreshes the caption
// and menus and, when asked, stamps the unit's time of use.
//
// Handing over the unit that is current already changes nothing: the object is neither freed
// nor reconnected (the caller's pointer stays the one owned here).

#include "system/SystemProviders.h"

#include <QtCore/QString>

#include <memory>

class TBoFirma;

// The open unit; null when none is open.
TBoFirma *CurrentFirma();

// Makes the unit (null: none) current and takes it over. True when a unit was asked for and is
// open now, or none was asked for and none is open. A unit the user logged on may not open is
// refused with the reason in `error` (TKrokJednotky::Otevreni), the unit open before staying open. A unit
// whose folders cannot be connected leaves no unit open and the error text "Chyba při připojování dat
// <name>\n<cause>". The unit open before is closed whether or not its folders can be reached (another station
// may have renamed them, a network drive dropped): one that cannot is only logged here.
bool SwitchFirma(std::unique_ptr<TBoFirma> firma, QString &error, bool stamp);
bool SwitchFirmaEx(std::unique_ptr<TBoFirma> firma, QString &error, bool stamp);
// The same with the outcome shown: a warning that the data of the unit closed cannot be
// reached, and the error in an error box.
bool SwitchFirmaMsg(std::unique_ptr<TBoFirma> firma, bool stamp);
// The unit of the ID from the register of units; an ID the register does not hold opens none.
bool SwitchFirmaById(qint32 id, QString &error, bool stamp);
bool SwitchFirmaByIdMsg(qint32 id, bool stamp);
// No unit; errors are dropped.
void CloseFirma();
// No unit; a unit whose data cannot be reached is told to the user.
void CloseFirmaMsg();

// The open unit as the system core asks for it (TUnitDataProvider); OpenFirma switches with the
// stamp and shows a failure.
class TCurrentFirmaUnitData : public TUnitDataProvider {
public:
    bool IsFirmaOpen() override;
    QString CurrentFirmaTypOrganizace() override;
    qint32 CurrentFirmaID() override;
    int CurrentFirmaDruh() override;
    QString CurrentFirmaVzoryDir() override;
    QString FirmaOznaceni() override;
    void OpenFirma(std::unique_ptr<TBoFirma> firma) override;
    bool SwitchFirma(std::unique_ptr<TBoFirma> firma, QString &error, bool stamp) override;
    void CloseFirma() override;
    TBoFirma *CurrentFirma() override;
    // The open unit's object takes the main own account; the register entry is stored by the
    // company settings' save.
    void NastavHlavniUcetFirmy(const TBankovniUcet &ucet) override;
};

// Registers TCurrentFirmaUnitData in the application object.
void RegisterCurrentFirma();
