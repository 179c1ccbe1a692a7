// The car logbook's record rules: vehicles and trips, the trip check, the defaults of a new
// trip, the running values a trip keeps in its vehicle, written with the trip in one save frame,
// and the calculated fields with the travel allowance.

#include "office/DmK.h"

#include "accounting/AgendaWindows.h"
#include "accounting/SaveFrame.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/WaitCursor.h"
#include "office/Logging.h"
#include "office/OfficeFields.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TNumericFields.h"
#include "registers/DmL.h"
#include "registers/RegisterChecks.h"
#include "system/AgendaHelpers.h"
#include "system/DataModules.h"
#include "system/DmLsys.h"
#include "system/GenUtils.h"
#include "system/MasterUpdate.h"
#include "system/Nesrovnalosti.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"
#include "system/WindowNames.h"

#include <cmath>
#include <utility>

using namespace kancelar;

namespace {

// These two titles are message captions and also the subjects that Nesrovnalosti compares to
// choose a window, so rewording a subject in one place only would lead to another window.
const QString kKnihaJizd = QStringLiteral("Kniha jízd");
const QString kVozidla = QStringLiteral("Vozidla");

// The driver's full name (a calculated field of the address book, read where it lives).
QString JmenoRidice(TTable *adresar, const QString &ridic) {
    // An empty code or a closed address book gives an empty name without a search. The calculated
    // fields call this while they fill a row, so a failing lookup is logged and shown as a blank
    // name instead of breaking that row.
    if (ridic.isEmpty() || !adresar || !adresar->Active())
        return {};
    try {
        return LookupEx(adresar, QStringLiteral("Firma"), ridic, QStringLiteral("CaCeleJmeno"), QString(),
                        true, true)
            .toString();
    } catch (const std::exception &e) {
        qCWarning(lcOffice).noquote() << "driver" << ridic << "not read:" << MessageOf(e);
        return {};
    }
}

// Opens the address book on first use and returns null when there is no TdmL. The vehicles' and
// trips' tables call it before they open, so that their driver names can be read from the start;
// JmenoRidice and Existuje both accept the null.
TTable *Adresar() {
    TdmL *l = dmL();
    if (!l)
        return nullptr;
    if (!l->taAdresy->Active())
        l->OtevriTabulku(l->taAdresy);
    return l->taAdresy;
}

// The driver message of the trip and vehicle checks.
QString ChybaRidice(const QString &ridic) {
    return QStringLiteral("V adresáři firem nebo osob neexistuje řidič %1. Vyberte řidiče z adresáře firem.")
        .arg(ridic);
}

} // namespace

namespace kancelar {

namespace {
// Gives a second cursor over the same table, opened on its own, so that a search neither moves the
// row the user stands on nor depends on the table's link and filter. A null or closed table gives
// null, which callers must test. The caller owns the cursor.
std::unique_ptr<TTable> Kurzor(const TTable *table) {
    if (!table || !table->Active())
        return nullptr;
    std::unique_ptr<TTable> kurzor = CreateTableLike(table);
    kurzor->Open();
    return kurzor;
}
} // namespace

// An empty value and a closed or null table both count as not found, without an error. A failure
// while opening or searching is passed on to the caller here, whereas Udaj logs it and answers
// with its default.
bool Existuje(const TTable *table, const char *field, const QString &value) {
    if (value.isEmpty())
        return false;
    const std::unique_ptr<TTable> kurzor = Kurzor(table);
    return kurzor && kurzor->Locate(QLatin1String(field), value);
}

// Returns def in five cases: an empty key, a closed table, no matching row, a null field and a
// failed lookup. A caller who must tell a missing row from an empty field therefore needs Existuje
// first, as JizdaZCesty does. A lookup that gets past the first test opens a cursor of its own, so
// several values from one row cost several openings.
QVariant Udaj(const TTable *table, const char *key, const QString &value, const char *field,
              const QVariant &def) {
    if (value.isEmpty())
        return def;
    try {
        const std::unique_ptr<TTable> kurzor = Kurzor(table);
        if (!kurzor || !kurzor->Locate(QLatin1String(key), value))
            return def;
        const TField *f = Pole(kurzor.get(), field);
        return f->IsNull() ? def : f->AsVariant();
    } catch (const std::exception &e) {
        qCWarning(lcOffice).noquote() << "lookup in" << table->TableName() << "failed:" << MessageOf(e);
        return def;
    }
}

// Makes the cursor through which a master record is updated, leaving the master table on its row
// and outside the edit. It carries the master's object name and number formats, so that code given
// the cursor in place of the master finds the same ones. The caller owns it and must keep it until
// the update is done.
std::unique_ptr<TTable> KurzorNadrizeneho(const TTable *master) {
    std::unique_ptr<TTable> kurzor = CreateTableLike(master);
    kurzor->setObjectName(master->objectName());
    kurzor->Open();
    for (TField *f : kurzor->Fields())
        if (auto *cil = qobject_cast<TNumericField *>(f))
            if (const auto *zdroj = qobject_cast<const TNumericField *>(master->FindField(f->FieldName())))
                cil->SetDisplayFormat(zdroj->DisplayFormat());
    return kurzor;
}

// Brings a detail record's amounts into its master's totals, counting records dated in the tracked
// period only. The old and the new date decide the case: in both times, coming in, leaving, or out
// both times, when nothing is written. stare holds the record's former values in field order and
// is null for a new record.
void PrenesSoucty(TTable *master, TDataSet *detail, const char *klic, std::initializer_list<TSoucet> soucty,
                  const QVariant &stare, bool deleting) {
    const std::vector<int> index{detail->Fields().IndexOf(Pole(detail, klic))};
    const bool nove = VeSledovanemObdobi(Pole(detail, "Datum")->AsVariant());
    const bool puvodne =
        !stare.isNull() &&
        VeSledovanemObdobi(StaraHodnota(stare, detail->Fields().IndexOf(Pole(detail, "Datum"))));
    const auto pridej = [&](const QVariant &stareSoucty, bool odebrat) {
        for (const TSoucet &s : soucty)
            UpdateNadrizenyZaznam(master, QLatin1String(klic), index, Pole(detail, s.zdroj),
                                  QLatin1String(s.cil), stareSoucty, odebrat, true, true);
    };
    if (deleting) {
        // A record dated outside the tracked period was not counted in the totals, so its deletion
        // takes nothing away.
        if (nove)
            pridej(stare, true);
    } else if (nove && (stare.isNull() || puvodne)) {
        // A new record has no former values and adds its full amounts. An edited one passes both
        // states, so that a trip changed from 100 to 130 km raises the total by 30.
        pridej(stare, false);
    } else if (nove) {
        // The record comes into the tracked period: its former values counted nowhere.
        QVariantList bezSouctu = stare.toList();
        for (const TSoucet &s : soucty)
            bezSouctu[detail->Fields().IndexOf(Pole(detail, s.zdroj))] = QVariant();
        pridej(bezSouctu, false);
    } else if (puvodne) {
        // The record leaves the tracked period: its former values go from its former master.
        pridej(stare, true);
    }
}

// Sets the named totals of one master record to zero. It works on the master table itself, so the
// table's current row moves to kod; an unknown kod changes nothing. The detail row is already
// deleted when PoSmazaniJizdy calls this, so a failure is cancelled, logged and shown to the user
// but not thrown.
void VynulujNadrizeny(TFTable *master, const char *klic, const QString &kod,
                      std::initializer_list<const char *> pole, const QString &caption, const QString &text) {
    try {
        if (!master->Locate(QLatin1String(klic), kod))
            return;
        EditNamingLockHolder(master);
        for (const char *name : pole)
            Pole(master, name)->SetAsFloat(0);
        PostNoConfirm(master);
    } catch (const std::exception &e) {
        if (master->State() != dsBrowse)
            master->Cancel();
        qCWarning(lcOffice).noquote() << master->TableName() << kod << "not reset:" << MessageOf(e);
        MsgError(caption, text);
    }
}

// Accepts the date in the forms a field value may take: a date, a date with time, or a number of
// days. An empty value leaves den at its default. Without a TdmL there is no period to ask about
// and everything counts as tracked.
bool VeSledovanemObdobi(const QVariant &datum) {
    TdmL *l = dmL();
    if (!l)
        return true;
    TDateTime den;
    if (datum.typeId() == QMetaType::QDate)
        den = TDateTime::fromDate(datum.toDate());
    else if (datum.typeId() == QMetaType::QDateTime)
        den = TDateTime::fromQDateTime(datum.toDateTime());
    else if (datum.isValid() && !datum.isNull())
        den = TDateTime(datum.toDouble());
    return l->VeSledovanemObdobi(den);
}

} // namespace kancelar

// ---- shared steps ----------------------------------------------------------------------------

void TdmK::PrepareFields(TFTable *table) {
    for (TField *field : table->Fields()) {
        // Calculated fields are not typed in by the user, so they get no input handler.
        if (field->FieldKind() != fkData)
            continue;
        switch (field->DataType()) {
        case ftDate:
            field->OnSetText = &TdmL::DatumSetText;
            break;
        case ftFloat:
        case ftInteger:
        case ftSmallint:
            field->OnSetText = &TdmL::FloatSetText;
            break;
        default:
            break;
        }
    }
    // KontrolaAuta and AutaCalcFields compare Kategorie with the capitals M, O, N and Z exactly,
    // so the case of the entered letter matters.
    if (table == taAuta)
        TdmL::VelkymiPismeny(Pole(table, "Kategorie"));
}

// Stores 0 or false in place of empty numbers and flags. Dates and texts stay null, so
// JizdyCalcFields can still tell a missing arrival date. The before-save handlers call it last,
// once the checks have passed, and outside edit and insert it leaves the record alone.
void TdmK::ZeroNullNumbers(TDataSet *table) {
    if (table->State() != dsEdit && table->State() != dsInsert)
        return;
    for (TField *field : table->Fields()) {
        if (field->FieldKind() != fkData || !field->IsNull())
            continue;
        switch (field->DataType()) {
        case ftFloat:
        case ftInteger:
        case ftSmallint:
        case ftBCD:
            field->SetAsFloat(0);
            break;
        case ftBoolean:
            field->SetAsBoolean(false);
            break;
        default:
            break;
        }
    }
}

// True when the table is bound to a master record. For trips this decides two things: whether a
// new one has a vehicle to belong to, and whether an empty table can mean that the vehicle has no
// trips left.
bool TdmK::MaPredlohu(TTable *table) {
    return table->MasterSource() != nullptr && !table->MasterFields().isEmpty();
}

void TdmK::Nesrovnalosti(const QString &subject, const TCheckList &errors, const TCheckList &warnings,
                         bool force) {
    // Without force the findings are shown only while NoVazbyUpdateRunning() holds; otherwise the
    // save goes on without a question. The routes' check passes force and so skips this test.
    if (!force && !NoVazbyUpdateRunning())
        return;
    QStringList okna;
    // The subject text is the key here: it must equal one of these titles exactly, and whatever
    // does not match is sent to the kOknoKSpotreby window. The routes' title is written out again
    // in InstallCestyRules, so the two have to change together.
    if (subject == kKnihaJizd)
        okna << QLatin1String(kOknoKJizdy);
    else if (subject == kVozidla)
        okna << QLatin1String(kOknoKAuta);
    else if (subject == u"Opakované cesty")
        okna << QLatin1String(kOknoKCesty);
    else
        okna << QLatin1String(kOknoKSpotreby);
    if (ShowNesrovnalosti(subject, errors, warnings, okna))
        throw EAbort();
}

void TdmK::ZakazSmazani(TTable *detail, const char *field, const QString &code, const QString &what,
                        const QString &caption) {
    // Rows past the detail's master link and filter, on a cursor of the detail's own.
    if (Existuje(detail, field, code)) {
        MsgError(caption,
                 QStringLiteral("Nelze smazat položku, protože existují záznamy v souboru %1").arg(what));
        throw EAbort();
    }
}

// The trip rules read routes, vehicles and addresses, and a trip's write changes its vehicle, so
// an unfinished edit in one of them has to stop the trip first. The names are collected before the
// message, so the user sees them all at once. The trip handlers turn true into EAbort.
bool TdmK::HasPendingEdits() {
    QString names;
    AddTableInEdit(taCesty, names);
    AddTableInEdit(taAuta, names);
    if (TdmL *l = dmL())
        AddTableInEdit(l->taAdresy, names);
    if (names.isEmpty())
        return false;
    ShowNeulozeneSeznamy(names);
    return true;
}

// ---- vehicles --------------------------------------------------------------------------------

void TdmK::InstallAutaRules() {
    taAuta->BeforeOpen = [this](TDataSet *) {
        Adresar();
        if (!CreatePersistentFields(taAuta))
            return;
        // The lengths given here bind AutaCalcFields, which cuts the driver's name to 30
        // characters to fit.
        AddCalcField(taAuta, ftString, QStringLiteral("caJmenoRidice"), 30);
        AddCalcField(taAuta, ftString, QStringLiteral("caNazevKategorie"), 20);
        PrepareFields(taAuta);
    };
    SetRightsEntity(taAuta, EntitaVozidla);
    taAuta->BeforeInsert = [this](TDataSet *d) { CheckRights(d, true); };
    taAuta->BeforeEdit = [this](TDataSet *d) { CheckRights(d, false); };
    taAuta->OnNewRecord = [](TDataSet *d) {
        Pole(d, "Soukrome")->SetAsBoolean(false);
        Pole(d, "Napravy")->SetAsInteger(2);
    };
    // The order matters: the check fills the lists, Nesrovnalosti shows them and may abort, and
    // only a record that goes on to be saved gets its empty numbers turned to zero. The lists
    // m_chyby and m_varovani are shared with routes and trips, so they hold the findings of
    // whichever record was checked last.
    taAuta->BeforePost = [this](TDataSet *d) {
        KontrolaAuta(m_chyby, m_varovani);
        Nesrovnalosti(kVozidla, m_chyby, m_varovani);
        ZeroNullNumbers(d);
    };
    taAuta->AfterPost = [this](TDataSet *) { KontrolaAuta(m_chyby, m_varovani); };
    taAuta->AfterCancel = [this](TDataSet *d) {
        // Cancelling the first record of an empty table leaves no current row whose fields could
        // be checked.
        if (!d->IsEmpty())
            KontrolaAuta(m_chyby, m_varovani);
    };
    taAuta->BeforeDelete = [this](TDataSet *d) {
        SystemApp().BoUser().CheckDelete(EntitaVozidla);
        // Trips refer to their vehicle by its code, so deleting a vehicle in use would leave trips
        // that fail check KJ01.
        ZakazSmazani(taJizdy, "Vozidlo", Txt(d, "Vozidlo"), kKnihaJizd, kVozidla);
    };
    taAuta->OnCalcFields = [this](TDataSet *d) { AutaCalcFields(d); };
}

void TdmK::AutaCalcFields(TDataSet *d) {
    Pole(d, "caJmenoRidice")->SetAsString(JmenoRidice(Adresar(), Txt(d, "Ridic")).left(30));
    QString nazev;
    // A code that is not in kKategorie leaves the name empty; KontrolaAuta reports such a code as
    // a warning.
    for (const auto &[kod, jmeno] : kKategorie)
        if (Txt(d, "Kategorie") == QLatin1String(kod))
            nazev = QString::fromUtf8(jmeno);
    Pole(d, "caNazevKategorie")->SetAsString(nazev);
}

// Both lists are emptied first, so a caller gets the findings for the current vehicle alone. An
// empty code or an unknown driver is an error and an unknown category a warning. Driver and
// category may stay empty, as both are tested only when filled.
void TdmK::KontrolaAuta(TCheckList &errors, TCheckList &warnings) {
    errors.clear();
    warnings.clear();
    const WaitCursor wait;
    if (Txt(taAuta, "Vozidlo").isEmpty())
        errors.push_back(CheckLine("KA01",
                                   QStringLiteral("Prázdná zkratka vozidla. Zadejte označení vozidla"),
                                   Pole(taAuta, "Vozidlo")));
    const QString ridic = Txt(taAuta, "Ridic");
    if (!ridic.isEmpty() && !Existuje(Adresar(), "Firma", ridic))
        errors.push_back(CheckLine("KA02", ChybaRidice(ridic), Pole(taAuta, "Ridic")));
    const QString kategorie = Txt(taAuta, "Kategorie");
    if (!kategorie.isEmpty() &&
        !QStringList{QStringLiteral("M"), QStringLiteral("O"), QStringLiteral("N"), QStringLiteral("Z")}
             .contains(kategorie))
        warnings.push_back(CheckLine(
            "KA03",
            QStringLiteral("Kategorie vozidla jsou %1 motocykl, %2 osobní, %3 nákladní, %4 "
                           "zvláštní. Změňte kategorii ")
                .arg(QStringLiteral("M"), QStringLiteral("O"), QStringLiteral("N"), QStringLiteral("Z")),
            Pole(taAuta, "Kategorie")));
}

// ---- routes ----------------------------------------------------------------------------------

void TdmK::InstallCestyRules() {
    taCesty->BeforeOpen = [this](TDataSet *) {
        if (CreatePersistentFields(taCesty))
            PrepareFields(taCesty);
    };
    SetRightsEntity(taCesty, EntitaOpakovaneCesty);
    taCesty->BeforeInsert = [this](TDataSet *d) { CheckRights(d, true); };
    taCesty->BeforeEdit = [this](TDataSet *d) { CheckRights(d, false); };
    taCesty->BeforeDelete = [](TDataSet *) { SystemApp().BoUser().CheckDelete(EntitaOpakovaneCesty); };
    taCesty->OnNewRecord = [](TDataSet *d) { Pole(d, "TamZpet")->SetAsBoolean(false); };
    taCesty->BeforePost = [this](TDataSet *d) {
        KontrolaCesty(m_chyby);
        // KontrolaCesty fills errors only, while the shared warning list may still hold those of a
        // vehicle or trip; uncleared, they would be shown as the route's.
        m_varovani.clear();
        Nesrovnalosti(QStringLiteral("Opakované cesty"), m_chyby, m_varovani, true);
        ZeroNullNumbers(d);
    };
    taCesty->AfterPost = [this](TDataSet *) { KontrolaCesty(m_chyby); };
    taCesty->AfterCancel = [this](TDataSet *d) {
        if (!d->IsEmpty())
            KontrolaCesty(m_chyby);
    };
}

void TdmK::KontrolaCesty(TCheckList &errors) {
    errors.clear();
    if (Txt(taCesty, "Cesta").isEmpty())
        errors.push_back(CheckLine(
            "KC01", QStringLiteral("Není zadaní zkratka opakované cesty. Zadejte zkratku opakované cesty"),
            Pole(taCesty, "Cesta")));
}

// ---- trips -----------------------------------------------------------------------------------

void TdmK::InstallJizdyRules() {
    taJizdy->BeforeOpen = [this](TDataSet *) {
        Adresar();
        if (!CreatePersistentFields(taJizdy))
            return;
        AddCalcField(taJizdy, ftInteger, QStringLiteral("caTamZpet"), 0);
        AddCalcField(taJizdy, ftString, QStringLiteral("CaJmenoRidice"), 30);
        AddCalcField(taJizdy, ftString, QStringLiteral("CaNazevAuta"), 20);
        AddCalcField(taJizdy, ftFloat, QStringLiteral("CaSpotreba"), 0);
        AddCalcField(taJizdy, ftFloat, QStringLiteral("caCenaPaliva"), 0);
        AddCalcField(taJizdy, ftFloat, QStringLiteral("caCelkemNahrady"), 0);
        AddCalcField(taJizdy, ftFloat, QStringLiteral("caDobaCesty"), 0);
        AddCalcField(taJizdy, ftString, QStringLiteral("caZobrDoba"), 8);
        PrepareFields(taJizdy);
        // These handlers feed one another: a chosen route writes the distance, and the distance
        // then writes the final reading. With a starting reading of 12000, a route of 120 km ends
        // at 12120. Code that fills several of these fields must choose its order or detach the
        // handlers.
        Pole(taJizdy, "Vozidlo")->OnChange = [this](TField *f) { JizdyVozidloChange(f); };
        Pole(taJizdy, "Cesta")->OnChange = [this](TField *f) { JizdaZCesty(f->AsString()); };
        Pole(taJizdy, "Vzdalenost")->OnChange = [this](TField *) { JizdyVzdalenostChange(); };
        Pole(taJizdy, "TamZpet")->OnChange = [this](TField *f) { JizdyTamZpetChange(f); };
    };
    taJizdy->OnIsInDTInterval = [](TFTable *t, bool &isIn) {
        // Without a TdmL isIn keeps the value the caller gave it.
        if (TdmL *l = dmL())
            isIn = l->VZpracovavanemObdobi(Pole(t, "Datum"));
    };
    SetRightsEntity(taJizdy, EntitaKnihaJizd);
    taJizdy->BeforeInsert = [this](TDataSet *d) {
        CheckRights(d, true);
        if (HasPendingEdits())
            throw EAbort();
        // A new trip takes its vehicle from the link to the selected one, so without that link
        // there is nothing to assign it to.
        if (!MaPredlohu(static_cast<TTable *>(d))) {
            MsgError(kKnihaJizd,
                     QStringLiteral(
                         "Nový záznam nelze pořídit bez výběru vozidla. Vyberte vozidlo v obsahu (Alt+B)."));
            throw EAbort();
        }
    };
    taJizdy->OnNewRecord = [this](TDataSet *d) {
        TField *klic = Pole(d, "Klic");
        if (klic->IsNull())
            if (auto *lsys = qobject_cast<TdmLsys *>(SystemApp().DataModules().dmLsys()))
                klic->SetAsInteger(lsys->KeyGenNext(taJizdy->TableName()));
        // Taken before the defaults below, because setting TamZpet runs JizdyTamZpetChange, which
        // compares with this snapshot and updates it. Taken later, the handler would work on the
        // values of the trip edited before. The key is already in place by then.
        m_jizdaStare = RecordToVariant(d);
        Pole(d, "Soukrome")->SetAsBoolean(TdmL::JeDomacnost());
        Pole(d, "TamZpet")->SetAsBoolean(true);
        Pole(d, "Prives")->SetAsBoolean(false);
    };
    taJizdy->BeforeEdit = [this](TDataSet *d) {
        CheckRights(d, false);
        if (HasPendingEdits())
            throw EAbort();
        // The stored values are kept before the user changes them: UpdateVozidlo needs them to
        // take the old amounts off the right vehicle. The vehicle's code is kept apart for the
        // question in JizdyVozidloChange and for putting it back.
        m_jizdaStare = RecordToVariant(d);
        m_jizdaVozidlo = Txt(d, "Vozidlo");
    };
    // The checks and their questions come before any transaction; the vehicle's update goes with
    // the row in its write.
    taJizdy->BeforePost = [this](TDataSet *d) {
        // Cleared first and set last, so a save stopped by a pending edit or by the findings does
        // not leave the flag on from an earlier trip. ZapisJizdu passes it on with the vehicle's
        // update.
        m_jizdaSVazbami = false;
        if (HasPendingEdits())
            throw EAbort();
        KontrolaJizdy(m_chyby, m_varovani, m_dalsi, nullptr);
        Nesrovnalosti(kKnihaJizd, m_chyby, m_varovani);
        ZeroNullNumbers(d);
        m_jizdaSVazbami = true;
    };
    taJizdy->AfterPost = [this](TDataSet *) {
        // The vehicle was updated through a cursor of its own, so taAuta has to be refreshed to
        // show the new totals.
        RefreshBrowsing(taAuta);
        KontrolaJizdy(m_chyby, m_varovani, m_dalsi, nullptr);
    };
    taJizdy->AfterCancel = [this](TDataSet *d) {
        m_jizdaSVazbami = false;
        if (!d->IsEmpty())
            KontrolaJizdy(m_chyby, m_varovani, m_dalsi, nullptr);
    };
    taJizdy->BeforeDelete = [this](TDataSet *d) {
        m_jizdaSVazbami = false;
        SystemApp().BoUser().CheckDelete(EntitaKnihaJizd);
        if (HasPendingEdits())
            throw EAbort();
        // After the deletion the row can no longer be read, and PoSmazaniJizdy still needs to know
        // whose trip it was.
        m_jizdaMazana = Txt(d, "Vozidlo");
        // In edit state the row may hold unsaved changes, while the snapshot from BeforeEdit has
        // the stored values that were counted; those must stay.
        if (d->State() == dsBrowse)
            m_jizdaStare = RecordToVariant(d);
        m_jizdaSVazbami = true;
    };
    taJizdy->AfterDelete = [this](TDataSet *) {
        RefreshBrowsing(taAuta);
        PoSmazaniJizdy();
    };
    taJizdy->OnCalcFields = [this](TDataSet *d) { JizdyCalcFields(d); };
}

// Overwrites the starting reading, driver and rate with the vehicle's. Where the vehicle has no
// driver or rate, the trip's own value is cleared, since the default passed is null.
void TdmK::JizdaZVozidla(const QString &vozidlo) {
    Pole(taJizdy, "PocStavTachometru")->SetAsInteger(PocatecniStavTachometru(vozidlo));
    Pole(taJizdy, "Ridic")->SetAsVariant(Udaj(taAuta, "Vozidlo", vozidlo, "Ridic", QVariant()));
    Pole(taJizdy, "NahradyKm")->SetAsVariant(Udaj(taAuta, "Vozidlo", vozidlo, "Sazba", QVariant()));
}

// Copies a route into the trip and tells whether it did. An empty or unknown code returns false
// and leaves the trip as it was. For a known route its empty values are copied too and clear what
// the trip had.
bool TdmK::JizdaZCesty(const QString &cesta) {
    if (cesta.isEmpty() || !Existuje(taCesty, "Cesta", cesta))
        return false;
    // TamZpet comes before Vzdalenost on purpose of the result: its handler may halve or double
    // the distance already in the trip, and the route's own distance then replaces it. In the
    // opposite order the copied distance itself would be changed.
    for (const char *name : {"Odkud", "Kam", "Pres", "TamZpet", "Vzdalenost", "Ucel"}) {
        const QVariant value = Udaj(taCesty, "Cesta", cesta, name, QVariant());
        if (QLatin1String(name) == u"Vzdalenost")
            Pole(taJizdy, name)
                ->SetAsVariant(value.isNull() ? QVariant() : QVariant(qRound(value.toDouble())));
        else
            Pole(taJizdy, name)->SetAsVariant(value);
    }
    return true;
}

// The starting reading stays fixed and the final one follows the distance: 12000 and 240 give
// 12240. An empty field is read through Num.
void TdmK::JizdyVzdalenostChange() {
    Pole(taJizdy, "KonStavTachometru")
        ->SetAsFloat(Num(taJizdy, "PocStavTachometru") + Num(taJizdy, "Vzdalenost"));
}

void TdmK::JizdyVozidloChange(TField *field) {
    const QString vozidlo = field->AsString();
    // A code not found among the vehicles changes nothing here; KontrolaJizdy reports it as KJ01
    // when the trip is saved.
    if (vozidlo.isEmpty() || !Existuje(taAuta, "Vozidlo", vozidlo))
        return;
    JizdaZVozidla(vozidlo);
    TOknaAgendProvider &okna = OknaAgendProvider();
    // The question comes up only when an existing trip gets another vehicle. A new trip has no
    // former vehicle to return to, and m_jizdaVozidlo is filled in BeforeEdit alone.
    if (taJizdy->State() == dsEdit && vozidlo != m_jizdaVozidlo &&
        MsgWarning(kKnihaJizd,
                   QStringLiteral("Chcete změnit vozidlo jízdy z %1 na %2 ?").arg(m_jizdaVozidlo, vozidlo),
                   mb::YESNO) != IDYES) {
        // The former vehicle back, without this rule running again.
        const TFieldNotifyEvent handler = field->OnChange;
        // The handler is put back on both ways out; lost after a failed assignment, it would leave
        // later vehicle changes without driver, rate and starting reading.
        field->OnChange = nullptr;
        try {
            field->SetAsString(m_jizdaVozidlo);
        } catch (...) {
            field->OnChange = handler;
            throw;
        }
        field->OnChange = handler;
    }
    okna.Zaostri(QLatin1String(kOknoKJizdy), field, true);
}

// Keeps the distance in step with the return flag: 40 km one way becomes 80 when the flag is set
// and 40 again when it is cleared. The old state comes from the snapshot, where a null counts as
// one way. Setting the flag to the value it had changes nothing.
void TdmK::JizdyTamZpetChange(TField *field) {
    const int index = taJizdy->Fields().IndexOf(field);
    const QVariant stara = StaraHodnota(m_jizdaStare, index);
    const bool bylo = !stara.isNull() && stara.toBool();
    const bool je = !field->IsNull() && field->AsBoolean();
    TField *vzdalenost = Pole(taJizdy, "Vzdalenost");
    if (!vzdalenost->IsNull()) {
        if (bylo && !je)
            vzdalenost->SetAsInteger(vzdalenost->AsInteger() / 2);
        else if (!bylo && je)
            vzdalenost->SetAsInteger(vzdalenost->AsInteger() * 2);
    }
    // The snapshot takes the new flag so that the next change is measured from it; otherwise
    // switching on, off and on again would compare with the stored state each time. Only this one
    // entry is replaced, as UpdateVozidlo still needs the stored distance, date and vehicle.
    QVariantList stare = m_jizdaStare.toList();
    if (index >= 0 && index < stare.size()) {
        stare[index] = je;
        m_jizdaStare = stare;
    }
}

// Takes the higher of the last trip's reading and the vehicle's initial one. A vehicle without
// trips has KonStavTach 0 and PocStavKm 12000, so its first trip starts at 12000; once trips have
// brought it to 12240, that reading wins. An unknown vehicle gives 0.
int TdmK::PocatecniStavTachometru(const QString &vozidlo) const {
    return std::max(Udaj(taAuta, "Vozidlo", vozidlo, "KonStavTach", 0).toInt(),
                    Udaj(taAuta, "Vozidlo", vozidlo, "PocStavKm", 0).toInt());
}

// A private trip earns nothing, whatever its costs. Otherwise 120 km at 4.5 make 540, and with 300
// for nakladyPHM, 150 for stravne and 50 for naklady the sum passed to RoundEx is 1040.
double TdmK::CelkemNahrady(bool soukrome, double naklady, double stravne, double nakladyPHM, double sazbaKm,
                           double vzdalenost) {
    if (soukrome)
        return 0;
    return double(RoundEx(-2, (long double)vzdalenost * sazbaKm + nakladyPHM + stravne + naklady));
}

void TdmK::JizdyCalcFields(TDataSet *d) {
    const bool tamZpet = !Pole(d, "TamZpet")->IsNull() && Pole(d, "TamZpet")->AsBoolean();
    Pole(d, "caTamZpet")->SetAsInteger(tamZpet ? 2 : 1);
    const QString vozidlo = Txt(d, "Vozidlo");
    Pole(d, "CaJmenoRidice")->SetAsString(JmenoRidice(Adresar(), Txt(d, "Ridic")).left(30));
    Pole(d, "CaNazevAuta")->SetAsString(Udaj(taAuta, "Vozidlo", vozidlo, "Nazev", QString()).toString());
    // The average is per 100 km, so 7.5 over 240 km gives 18. A vehicle that is not found counts
    // as 0.
    const double prumer = Udaj(taAuta, "Vozidlo", vozidlo, "PrumSpotreba", 0).toDouble();
    Pole(d, "CaSpotreba")->SetAsFloat(prumer * Num(d, "Vzdalenost") / 100);
    const double phm = Num(d, "PHM");
    // Guards the division: 1200 paid for 30 gives 40, while an amount of zero gives a price of 0.
    Pole(d, "caCenaPaliva")->SetAsFloat(phm > 0 ? Num(d, "PlacenoPHM") / phm : 0);
    const bool soukrome = !Pole(d, "Soukrome")->IsNull() && Pole(d, "Soukrome")->AsBoolean();
    Pole(d, "caCelkemNahrady")
        ->SetAsFloat(CelkemNahrady(soukrome, Num(d, "Naklady"), Num(d, "Stravne"), Num(d, "NakladyPHM"),
                                   Num(d, "NahradyKm"), Num(d, "Vzdalenost")));
    // Without an arrival date or either time no duration can be computed, so the two duration
    // fields below are not written.
    if (Pole(d, "DatumPrij")->IsNull() || Pole(d, "CasPrijezdu")->IsNull() || Pole(d, "CasOdjezdu")->IsNull())
        return;
    const double doba =
        (Dny(d, "DatumPrij") + Dny(d, "CasPrijezdu")) - (Dny(d, "Datum") + Dny(d, "CasOdjezdu"));
    Pole(d, "caDobaCesty")->SetAsFloat(doba);
    // Whole days and the rest of a day, counted in minutes so that 6:15 stays 6:15.
    const double dny = std::trunc(doba);
    // Rounding is needed because a fraction of a day is seldom exact in binary. A trip of one day
    // and 6:15 has a rest of about 0.2604, which makes 375 minutes; with the 24 hours of the whole
    // day it is written as 30 hours and 15 minutes.
    const qint64 minuty = std::llround((doba - dny) * 24 * 60);
    const double hodiny = dny * 24 + double(minuty / 60);
    Pole(d, "caZobrDoba")
        ->SetAsString(QString::asprintf("%4.0f", hodiny) + FormatSettings::TimeSeparator +
                      QStringLiteral("%1").arg(minuty % 60, 2, 10, QLatin1Char('0')));
}

// Works out what a trip field would hold by default from the trip's other fields, its route or its
// vehicle, and returns it without writing anything. A field with no rule gives back its present
// value. A missing route or vehicle yields an empty text, false or 0 instead of null.
QVariant TdmK::JizdaDefault(TField *field) {
    const QString name = field->FieldName();
    const QString vozidlo = Txt(taJizdy, "Vozidlo");
    const QString cesta = Txt(taJizdy, "Cesta");
    if (name == u"KonStavTachometru")
        return int(Num(taJizdy, "PocStavTachometru") + Num(taJizdy, "Vzdalenost"));
    if (name == u"Odkud" || name == u"Kam" || name == u"Pres" || name == u"Ucel")
        return Udaj(taCesty, "Cesta", cesta, name.toLatin1().constData(), QString());
    if (name == u"TamZpet")
        return Udaj(taCesty, "Cesta", cesta, "TamZpet", false);
    if (name == u"NahradyKm")
        return Udaj(taAuta, "Vozidlo", vozidlo, "Sazba", 0.0);
    if (name == u"PocStavTachometru")
        return PocatecniStavTachometru(vozidlo);
    // The reverse of the rule for the final reading: 12000 and 12240 give 240. Each of the two
    // trusts the other field, so they are of use only when one of them is already filled.
    if (name == u"Vzdalenost")
        return int(Num(taJizdy, "KonStavTachometru") - Num(taJizdy, "PocStavTachometru"));
    return field->AsVariant();
}

// Checks the current trip and returns true when there is an error or a warning. A null field runs
// the complete check, as the save handlers do; a given field limits it to the rules tied to that
// field's name. The lists are emptied at the start, so findings do not add up over calls.
bool TdmK::KontrolaJizdy(TCheckList &errors, TCheckList &warnings, TCheckList &extra, TField *field) {
    errors.clear();
    warnings.clear();
    extra.clear();
    const WaitCursor wait;
    CheckJizda(errors, field);
    CheckJizdaUdaje(warnings, field);
    return !errors.empty() || !warnings.empty();
}

void TdmK::CheckJizda(TCheckList &errors, TField *field) {
    const auto krok = [field](const char *name) {
        return !field || field->FieldName() == QLatin1String(name);
    };
    const QString vozidlo = Txt(taJizdy, "Vozidlo");
    // An empty code also ends here, because Existuje answers false for it.
    if (krok("Vozidlo") && !Existuje(taAuta, "Vozidlo", vozidlo))
        errors.push_back(
            CheckLine("KJ01",
                      QStringLiteral("V seznamu vozidel neexistuje vozidlo %1. Vyberte vozidlo ze seznamu.")
                          .arg(vozidlo),
                      Pole(taJizdy, "Vozidlo")));
    // A trip without an arrival date passes, and so does one that arrives on its day of departure;
    // times are not compared.
    if (krok("DatumPrij") && !Pole(taJizdy, "DatumPrij")->IsNull() &&
        Dny(taJizdy, "Datum") > Dny(taJizdy, "DatumPrij"))
        errors.push_back(CheckLine(
            "KJ02", QStringLiteral("Datum příjezdu je menší než datum odjezdu. Změňte datum příjezdu"),
            Pole(taJizdy, "DatumPrij")));
    // A trip entered or changed while the logbook shows one vehicle is that vehicle's. The vehicle
    // is the one the window has chosen, not the trips' link to it, which an import lets go of.
    if (krok("Vozidlo") && !vozidlo.isEmpty() &&
        (taJizdy->State() == dsInsert || taJizdy->State() == dsEdit)) {
        const QString vybrane = OknaAgendProvider().VybranyKod(QLatin1String(kOknoKJizdy));
        // With no vehicle chosen in the window there is nothing to compare with and any vehicle is
        // accepted. The state test above matters because this check also runs after a cancel, when
        // the row is no longer being entered.
        if (!vybrane.isEmpty() && vybrane != vozidlo)
            errors.push_back(
                CheckLine("KJ03",
                          QStringLiteral("Nelze zadat jiné vozidlo než vybrané %1. Zadejte vozidlo, "
                                         "které je vybrané v obsahu.")
                              .arg(vybrane),
                          Pole(taJizdy, "Vozidlo")));
    }
    if (krok("KonStavTachometru") && Num(taJizdy, "KonStavTachometru") < Num(taJizdy, "PocStavTachometru"))
        errors.push_back(
            CheckLine("KJ04",
                      QStringLiteral("Konečný stav tachometru je menší než počáteční stav. Zkontrolujte "
                                     "a upravte počáteční a koncový stav tachometru."),
                      Pole(taJizdy, "KonStavTachometru")));
    // The test for required fields belongs to the check of the whole record; while a single field
    // is checked, the others may still be waiting for input.
    if (!field) {
        int count = 0;
        TdmL::KontrolaVyplneni(Pole(taJizdy, "Vozidlo"), errors, count);
    }
}

// Collects what the user may accept and still save, unlike the errors of CheckJizda. An unknown
// driver is a warning on a trip, while the same finding on a vehicle is the error KA02. Empty
// driver and route codes are accepted.
void TdmK::CheckJizdaUdaje(TCheckList &warnings, TField *field) {
    const auto krok = [field](const char *name) {
        return !field || field->FieldName() == QLatin1String(name);
    };
    const QString ridic = Txt(taJizdy, "Ridic");
    if (krok("Vozidlo") && !ridic.isEmpty() && !Existuje(Adresar(), "Firma", ridic))
        warnings.push_back(CheckLine("KJ11", ChybaRidice(ridic), Pole(taJizdy, "Ridic")));
    // Readings 12000 and 12240 with a distance of 230 give this warning, since the difference is
    // 240. The change handlers normally keep the three values in step, but a reading typed by hand
    // is not carried over to the distance.
    if (krok("Vzdalenost") &&
        Num(taJizdy, "KonStavTachometru") - Num(taJizdy, "PocStavTachometru") != Num(taJizdy, "Vzdalenost"))
        warnings.push_back(
            CheckLine("KJ12",
                      QStringLiteral("Existuje rozdíl mezi stavem tachometru a vzdáleností. "
                                     "Zkontrolujte a upravte stav tachometru nebo vzdálenost."),
                      Pole(taJizdy, "Vzdalenost")));
    const QString cesta = Txt(taJizdy, "Cesta");
    if (krok("Vozidlo") && !cesta.isEmpty() && !Existuje(taCesty, "Cesta", cesta))
        warnings.push_back(CheckLine(
            "KJ13",
            QStringLiteral("Zadaná cesta neexistuje v seznamu opakovaných cest. Změňte zkratku cesty"),
            Pole(taJizdy, "Cesta")));
}

// ---- the trip's write ---------------------------------------------------------------------------

void TdmK::ZapisJizdu(bool mazani, const std::function<void()> &zapis) {
    ZapisSVazbou(
        m_jizdaSVazbami, kKnihaJizd, kVozidla, [&] { UpdateVozidlo(mazani); }, zapis);
}

void TdmK::UpdateVozidlo(bool deleting) {
    const WaitCursor wait;
    // A new trip has no old values; its vehicle only gains.
    const QVariant stare = !deleting && taJizdy->State() == dsInsert ? QVariant() : m_jizdaStare;
    const std::vector<int> klic{taJizdy->Fields().IndexOf(Pole(taJizdy, "Vozidlo"))};
    // One cursor serves both the totals and the odometer reading, so the two updates work on the
    // same copy of the vehicles and taAuta stays where it is.
    const std::unique_ptr<TTable> auta = KurzorNadrizeneho(taAuta);
    PrenesSoucty(auta.get(), taJizdy, "Vozidlo",
                 {{"Vzdalenost", "CelkemUjeteKm"}, {"PHM", "CelkemCerpano"}, {"PlacenoPHM", "Celkem"}}, stare,
                 deleting);
    // The last odometer reading follows the trip that gives it, whatever its date: a new, deleted or
    // moved trip, or one whose arrival reading changed. A trip saved again with its reading as it
    // was leaves the vehicle the reading another trip gave it.
    TField *konec = Pole(taJizdy, "KonStavTachometru");
    const QVariant staryKonec = StaraHodnota(stare, taJizdy->Fields().IndexOf(konec));
    // Suppose a trip ended at 12240 and a later one brought the vehicle to 12500. Saving the first
    // again with only its purpose changed must leave 12500; the comparison of vehicle and reading
    // recognises this case. A null reading, old or new, counts as a change.
    const bool bezeZmeny = !deleting && !stare.isNull() &&
                           StaraHodnota(stare, klic.front()).toString() == Txt(taJizdy, "Vozidlo") &&
                           !staryKonec.isNull() && !konec->IsNull() &&
                           staryKonec.toDouble() == konec->AsFloat();
    if (!bezeZmeny)
        UpdateNadrizenyZaznam(auta.get(), QStringLiteral("Vozidlo"), klic, konec,
                              QStringLiteral("KonStavTach"), stare, deleting, false, true);
}

// When the last trip shown for a vehicle is gone, its running values are set to zero outright.
// With KonStavTach at 0, PocatecniStavTachometru falls back to the vehicle's initial reading for
// the next trip. Without the link to a vehicle, an empty table says nothing about this one, so
// nothing is reset.
void TdmK::PoSmazaniJizdy() {
    if (MaPredlohu(taJizdy) && taJizdy->IsEmpty() && !m_jizdaMazana.isEmpty())
        VynulujNadrizeny(taAuta, "Vozidlo", m_jizdaMazana,
                         {"KonStavTach", "CelkemUjeteKm", "CelkemCerpano", "Celkem"}, kVozidla,
                         QStringLiteral("Neprovedla se aktualizace vozidel. Proveďte údržbu dat."));
}
