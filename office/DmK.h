#pragma once
// TdmK: the data module of the office module (folder "KDATA"): the car logbook (vehicles,
// trips, repeated routes) and the consumption book (consumption types and meter readings) of
// the open accounting unit, all on the company database dbS ("KDATA/S"). This is the part the
// data closing needs: the tables, their reset and the two year-end carry-overs; the windows
// and record rules of the logbook and the consumption book build on it.
//
// Year-end (closing date x): UzaverkaKnihyJizd adds each vehicle's distance driven up to x to
// its initial odometer reading, takes the fuel bought up to x as its initial tank contents and
// deletes the trips up to x; UzaverkaSpotreb gives every consumption type that has readings up
// to x one initial reading dated x + 1 with the last meter states, and deletes the readings up
// to x. Both raise on any failure: the caller's transaction takes back what they wrote.

#include "platform/core/TDateTime.h"
#include "system/DmAbs.h"

class TDataSource;
class TFTable;

class TdmK : public TdmAbsSL {
    Q_OBJECT
public:
    explicit TdmK(QObject *parent = nullptr);
    ~TdmK() override;

    TFTable *taAuta;     // KAUTA.DB
    TFTable *taJizdy;    // KJIZDY.DB
    TFTable *taTypySP;   // KTYPYSP.DB
    TFTable *taSpotreby; // KSPOTREB.DB
    TFTable *taCesty;    // KCESTY.DB
    TDataSource *dsAuta;
    TDataSource *dsJizdy;
    TDataSource *dsTypySP;
    TDataSource *dsSpotreby;
    TDataSource *dsCesty;

    QString GetModuleDirName() const override { return QStringLiteral("KDATA"); }
    // ResetTables, then the key generators of the trips and the readings.
    void OpenDatasets() override;
    // Vehicles, trips, consumption types, readings and routes in this order: primary order,
    // opened.
    void ResetTables();

    // The year-end carry-overs (see above).
    void UzaverkaKnihyJizd(TDateTime x);
    void UzaverkaSpotreb(TDateTime x);

protected:
    // The list folder "KDATA/L" holds none of the module's tables; it is made when missing.
    void DoConnect(const QString &listFolder, const QString &companyFolder, bool noOpen) override;
};
