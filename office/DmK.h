#pragma once
// TdmK: the data module of the office module (folder "KDATA"): the car logbook (vehicles,
// trips, repeated routes) and the consumption book (consumption types and meter readings) of
// the open accounting unit, with the post book and the stored tax forms, all on the company
// database dbS ("KDATA/S").
//
// Record rules (TripRules.cpp, ConsumptionRules.cpp, OfficeRegisters.cpp): rights of the
// office entities, the record checks with their discrepancy lists, the defaults the windows
// offer, the delete guards and the empty numbers stored as 0.
//
// Running values: every saved or deleted trip moves its vehicle's last odometer reading and,
// for a trip in the tracked period, its kilometres, litres and amount paid for fuel; every
// reading moves its type's last meter states and, in the tracked period, its sums. Each update
// runs in one transaction of dbS with the record's own write (one save frame,
// accounting/SaveFrame.h, begun and ended in the trips' or the readings' own write); a failed
// update asks whether to save without it. The maintenance entry (OfficeMaintenance.cpp) rebuilds
// all of them from the trips and readings.
//
// Year-end (closing date x): UzaverkaKnihyJizd adds each vehicle's distance driven up to x to
// its initial odometer reading, takes the fuel bought up to x as its initial tank contents and
// deletes the trips up to x; UzaverkaSpotreb gives every consumption type that has readings up
// to x one initial reading dated x + 1 with the last meter states, and deletes the readings up
// to x. Both raise on any failure: the caller's transaction takes back what they wrote.

#include "platform/core/TDateTime.h"
#include "system/CheckList.h"
#include "system/DmAbs.h"

#include <QtCore/QHash>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <optional>

class TDataSource;
class TFTable;
class TNotifyEvents;
class TNotifyHubs;
class TTable;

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
    TFTable *taPosta;    // KPOSTA.DB
    TFTable *taTskp;     // KTSKP.DB
    TDataSource *dsAuta;
    TDataSource *dsJizdy;
    TDataSource *dsTypySP;
    TDataSource *dsSpotreby;
    TDataSource *dsCesty;
    TDataSource *dsPosta;
    TDataSource *dsTskp;

    // The notification hub of dsAuta, dsJizdy, dsTypySP, dsSpotreby or dsCesty; null otherwise.
    TNotifyEvents *Hub(TDataSource *source) const;

    // ---- the data-module family ----
    QString GetModuleDirName() const override { return QStringLiteral("KDATA"); }
    // ResetTables, then the key generators of the trips and the readings.
    void OpenDatasets() override;
    // The base's handlers; the stored tax forms keep none for a failed post.
    void InstallPostErrorHandlers() override;
    // Vehicles, trips, routes, consumption types and readings; the tax forms and the post book
    // never ask.
    void NastavPotvrzovani(bool confirmPost, bool confirmDelete) override;
    // Kategorie: "M ... Motocykl" and the three others.
    bool GetLookupValues(TField *field, QStringList &list, int &index) override;
    void RunMaintenance(TUdrzbaItem *item) override { Udrzba(item); }

    // ---- records of an import (OfficeImport.cpp) ----
    // The vehicles, trips, routes, consumption types and readings export every stored field but
    // what the program stamps and what the trips' and readings' saves and the maintenance derive:
    // the vehicles' and types' running values and the trips' odometer states.
    bool ExportsStoredFields(const TTable *table, QStringList &derived) const override;
    // Where the file gives none, a trip takes its odometer states and rate per kilometre as
    // typing it gives them (from its vehicle's last reading, the distance and the vehicle's rate),
    // a reading the rates, fee, advance and start states its type offers; the record's check then
    // answers why it cannot be saved (its first error), and the warnings its typed save shows
    // are noted for the import's list with the line.
    QString CompleteImportedRecord(TTable *table) override;
    // What typing each field the line changed brings (a vehicle's category its capitals, a
    // trip's vehicle, route, direction and distance, a new reading's type), the line's own values
    // kept, then CompleteImportedRecord; a new trip or reading whose key a stored one holds under
    // another vehicle, type or date is refused (PresunOdmitnut).
    QString CompleteImportedLine(TTable *table, const std::vector<TField *> &zadana) override;
    // The save's empty numbers as 0; a trip's or reading's running values in its vehicle or type,
    // written with the row as its save writes them; a vehicle's or type's from its stored trips
    // or readings.
    void PostImportedRecord(TTable *table) override;
    // An import run starts with no keys of trips or readings read (PresunOdmitnut).
    std::unique_ptr<TImportTransaction> StartImportTransaction(TTable *table) override;
    // A trip's vehicle, route and driver, a reading's type, and the registers of module L that
    // the office tables name (a cost centre).
    TTable *CodeRegister(const TTable *table, const TField *field, QString &klic) const override;

    // Vehicles, trips, consumption types, readings and routes in this order: primary order,
    // opened.
    void ResetTables();

    // ---- trips ----
    // The value a window offers for an empty trip field.
    QVariant JizdaDefault(TField *field);
    // The trip check into the lists (errors of the first pass, warnings of the second; extra
    // stays empty); with a field only that field's steps. True when anything was found.
    bool KontrolaJizdy(TCheckList &errors, TCheckList &warnings, TCheckList &extra, TField *field);
    void CheckJizda(TCheckList &errors, TField *field);
    void CheckJizdaUdaje(TCheckList &warnings, TField *field);
    // The vehicle and route checks of the current records (lists cleared first).
    void KontrolaAuta(TCheckList &errors, TCheckList &warnings);
    void KontrolaCesty(TCheckList &errors);
    // True (the error box shown) while the vehicles, the routes or the address book hold an
    // unsaved record.
    bool HasPendingEdits();
    // In edit or insert state: empty floating and whole numbers become 0, empty logicals false.
    static void ZeroNullNumbers(TDataSet *table);
    // The write of the current trip (zapis: the row's own write) as the trips' table does it:
    // after the rules of its save or delete ran, with its vehicle's running values in one frame.
    // A failure of the vehicle's update asks whether to save without it (Yes: the row alone; No:
    // EAbort, the trip stays as typed); the row's own failure takes the vehicle's update back and
    // goes up. A write past the rules is the row alone.
    void ZapisJizdu(bool mazani, const std::function<void()> &zapis);
    // The next write of the current trip takes its vehicle's running values, for a caller that
    // saves the trip past its before-post rules (the repeated trips).
    void JizdaSVozidlem() { m_jizdaSVazbami = true; }
    // The odometer a new trip of the vehicle starts from: its last reading, or its initial one
    // when that is greater.
    int PocatecniStavTachometru(const QString &vozidlo) const;
    // The travel allowance of one trip.
    static double CelkemNahrady(bool soukrome, double naklady, double stravne, double nakladyPHM,
                                double sazbaKm, double vzdalenost);
    // The maintenance step "Přepočet knihy jízd".
    void PrepocetKnihyJizd(TUdrzbaItem *item);

    // ---- consumption book ----
    // What a reading consumed between two meter states, and what a quantity costs at a rate,
    // rounded as the type's sums keep them (four decimals, hundredths): a reading saved and then
    // deleted leaves its type's sums as they were, and the maintenance sums the same amounts.
    static double Spotrebovano(double pocStav, double konStav);
    static double CastkaSpotreby(double sazba, double mnozstvi);
    QVariant SpotrebaDefault(TField *field);
    // The reading check (every message an error); true when anything was found.
    bool KontrolaSpotreby(TCheckList &errors, TCheckList &warnings, TCheckList &extra, TField *field);
    // The write of the current reading (zapis: the row's own write) as the readings' table does
    // it: after the rules of its save or delete ran, with its type's sums and last states in one
    // frame. A failure of the type's update asks whether to save without it (Yes: the row alone;
    // No: EAbort, the reading stays as typed); the row's own failure takes the type's update back
    // and goes up. A write past the rules is the row alone.
    void ZapisSpotrebu(bool mazani, const std::function<void()> &zapis);
    // The maintenance step "Přepočet spotřeb".
    void PrepocetSpotreb(TUdrzbaItem *item);

    // ---- maintenance and year-end ----
    void Udrzba(TUdrzbaItem *item);
    // Batch work on the table (OpenForBatch) once no other program holds it; raises when it
    // cannot be had.
    static void OtevriProDavku(TFTable *table);
    void UzaverkaKnihyJizd(TDateTime x);
    void UzaverkaSpotreb(TDateTime x);

protected:
    // The list folder "KDATA/L" holds none of the module's tables; it is made when missing.
    void DoConnect(const QString &listFolder, const QString &companyFolder, bool noOpen) override;

private:
    void InstallAutaRules();
    void InstallCestyRules();
    void InstallJizdyRules();
    void InstallTypySPRules();
    void InstallSpotrebyRules();
    void InstallTskpRules();
    // Text handlers of the fields of the five tables (dates, numbers, the category).
    void PrepareFields(TFTable *table);
    void AutaCalcFields(TDataSet *d);
    void JizdyCalcFields(TDataSet *d);
    static void TypySPCalcFields(TDataSet *d);
    void SpotrebyCalcFields(TDataSet *d);
    // A record's check: the discrepancy lists under the subject, unless a master update runs
    // (always with force); EAbort when the record must not be saved.
    void Nesrovnalosti(const QString &subject, const TCheckList &errors, const TCheckList &warnings,
                       bool force = false);
    // A field checked as it is entered: errors refuse the value (EAbort) after their list.
    void OverPole(TField *field, const QString &subject, bool spotreby);
    // Whether a detail table is bound to the window's chosen record.
    static bool MaPredlohu(TTable *table);
    // The delete guard: rows of the table whose field equals the code refuse the delete.
    void ZakazSmazani(TTable *detail, const char *field, const QString &code, const QString &what,
                      const QString &caption);
    // What typing a trip's field brings: the vehicle its odometer start, driver and rate (the
    // window asks before a stored trip changes its vehicle); the route its places, purpose,
    // direction and distance; there and back the distance doubled or halved; the distance the
    // end reading. The window's OnChange and the import's changed fields run them.
    void JizdyVozidloChange(TField *field);
    void JizdaZVozidla(const QString &vozidlo);
    // False (nothing brought) for a route the list lacks.
    bool JizdaZCesty(const QString &cesta);
    void JizdyTamZpetChange(TField *field);
    void JizdyVzdalenostChange();
    // A new reading's type brings its rates, fee, advance, cost centre and start states.
    void SpotrebyTypChange(TField *field);
    void SpotrebaZTypu(const QString &typ);
    void PoSmazaniJizdy();
    void PoSmazaniSpotreby();
    // The running values of the current trip's vehicle; raises on failure.
    void UpdateVozidlo(bool deleting);
    // The sums and last states of the current reading's type; raises on failure.
    void UpdateTypSpotreby(bool deleting);
    // Recalculations of one vehicle and one type.
    void PrepocetVozidla(TTable &poradi);
    void PrepocetTypu();
    void ResetVozidel(TUdrzbaItem *item);
    // The running values of the current vehicle or type, being saved, from the trips or readings
    // stored for it, as their saves and the maintenance sum them; none without them.
    void SouctyImportovanehoVozidla();
    void SouctyImportovanehoTypu();
    // Why a new trip or reading of an import, whose key a stored one holds under another vehicle
    // (type or date), cannot be saved: it names the key and where the record is stored, and a
    // reading's refusal says that a line with an empty key is stored as a new reading (a line a
    // user copied to add one); empty when no other record holds the key.
    QString PresunOdmitnut(TTable *table);
    // The keys (Klic) of the stored trips or readings of an import run, each with what it is
    // stored under (a trip's vehicle; a reading's type and date), read once a run and kept as its
    // records are saved, so that a line's key is looked up and not searched for in the table.
    struct TKliceImportu {
        const TTable *table = nullptr;
        QMultiHash<QString, QStringList> ulozene;
    };
    std::optional<TKliceImportu> m_kliceImportu;
    QMultiHash<QString, QStringList> &KliceImportu(TTable *table);

    std::unique_ptr<TNotifyHubs> m_hubs;
    // The trip being edited: its values when the edit began (Null: none), its vehicle then,
    // and the vehicle of the trip being deleted; the same for readings.
    QVariant m_jizdaStare;
    QString m_jizdaVozidlo;
    QString m_jizdaMazana;
    QVariant m_spotrebaStare;
    QString m_spotrebaTyp;
    QString m_spotrebaMazana;
    // The rules of the trip's save or delete ran: its write takes the vehicle's update.
    bool m_jizdaSVazbami = false;
    // The rules of the reading's save or delete ran: its write takes the type's update.
    bool m_spotrebaSVazbami = false;
    // The write of a row whose save also writes a related table's running values (vazba), after
    // the rules of its save or delete ran (sVazbami, cleared): both in one frame titled titulek,
    // the related table's stage etapa; the related failure asks whether to save the row alone.
    // A write past the rules is the row alone.
    void ZapisSVazbou(bool &sVazbami, const QString &titulek, const QString &etapa,
                      const std::function<void()> &vazba, const std::function<void()> &zapis);
    // The checks' lists of the last record checked (kept for the windows).
    TCheckList m_chyby, m_varovani, m_dalsi;
};

// dmK of the application object; null while none is installed.
TdmK *dmK();
