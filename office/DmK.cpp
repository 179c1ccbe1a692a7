/*
 * Sets up the office module's tables with their sources and rules, and carries out the writes that
 * touch two tables at once. Trips and readings post and delete through a table class that hands
 * the row's own write to the module, which pairs it with the update of the vehicle or type in one
 * save frame. A flag raised by the record rules decides whether the pairing happens, and it serves
 * a single write. The year-end closings carry balances forward first and delete the old rows last,
 * with the handlers detached so that no running value moves along.
 */
#include "office/DmK.h"

#include "accounting/SaveFrame.h"
#include "lib/FTable.h"
#include "lib/SqlTexts.h"
#include "lib/StoreEvents.h"
#include "office/LinkedTable.h"
#include "office/Logging.h"
#include "office/OfficeFields.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/sql/TQuery.h"
#include "registers/DmL.h"
#include "system/DataModules.h"
#include "system/DmLsys.h"
#include "system/NotifyEvents.h"
#include "system/SystemApp.h"

#include <QtCore/QDate>

#include <utility>

using namespace kancelar;

namespace {

// Null without an application object or when its module is of another type; the callers then go on
// without key generation.
TdmLsys *SystemModule() {
    return HasSystemApp() ? qobject_cast<TdmLsys *>(SystemApp().DataModules().dmLsys()) : nullptr;
}

// The table's confirmations and rules off and its master detached while the carry-over works
// (its own writes move no running value); all back on every way out.
class TBezPotvrzeniAPredlohy {
public:
    // The old settings are read in the initialisers, before the body changes them.
    explicit TBezPotvrzeniAPredlohy(TFTable *table)
        : m_table(table), m_confirm(table->ConfirmUsrDelete()), m_confirmPost(table->ConfirmUsrPost()),
          m_master(table->MasterSource()), m_udalosti(table) {
        // The record rules raise the flags that ZapisSVazbou tests. With the handlers off the
        // flags stay down, so each post or delete made under this guard writes the row alone.
        m_udalosti.DetachAll();
        m_table->SetConfirmUsrDelete(false);
        m_table->SetConfirmUsrPost(false);
        if (m_master)
            m_table->SetMasterSource(nullptr);
    }
    ~TBezPotvrzeniAPredlohy() {
        m_table->SetConfirmUsrDelete(m_confirm);
        m_table->SetConfirmUsrPost(m_confirmPost);
        // The master returns before the handlers do, so the move of the cursor that linking may
        // cause runs none of them.
        if (m_master)
            m_table->SetMasterSource(m_master);
        m_udalosti.AttachAll();
    }
    // A copy would restore the settings twice, the first time while the work still goes on.
    TBezPotvrzeniAPredlohy(const TBezPotvrzeniAPredlohy &) = delete;
    TBezPotvrzeniAPredlohy &operator=(const TBezPotvrzeniAPredlohy &) = delete;

private:
    TFTable *m_table;
    bool m_confirm;
    bool m_confirmPost;
    TDataSource *m_master;
    TStoreEvents m_udalosti;
};

// Deletes the rows dated up to x, from the first row on.
void SmazDo(TTable *table, TDateTime x) {
    table->First();
    // Delete leaves the cursor on the following row, so only a kept row needs Next; doing both
    // would skip a row. The whole table is walked, so the order of the dates doesn't matter. A row
    // whose date reads as 0 stays.
    while (!table->Eof()) {
        const double datum = Dny(table, "Datum");
        if (datum != 0 && datum <= double(x))
            table->Delete();
        else
            table->Next();
    }
}

} // namespace

TdmK::TdmK(QObject *parent) : TdmAbsSL(parent) {
    setObjectName(QStringLiteral("dmK"));
    dbS->setObjectName(QStringLiteral("dbS"));
    dbS->SetDatabaseName(QStringLiteral("VarnelKS"));
    dbL->SetDatabaseName(QStringLiteral("VarnelKL"));
    taAuta = NewFTable("taAuta", dbS, "KAUTA.DB");
    // Trips and readings need their own table class because their posts and deletes go through the
    // member function passed here; the other tables write plainly.
    taJizdy =
        new TTabulkaSVazbou(this, QStringLiteral("taJizdy"), QStringLiteral("KJIZDY.DB"), &TdmK::ZapisJizdu);
    taTypySP = NewFTable("taTypySP", dbS, "KTYPYSP.DB");
    taSpotreby = new TTabulkaSVazbou(this, QStringLiteral("taSpotreby"), QStringLiteral("KSPOTREB.DB"),
                                     &TdmK::ZapisSpotrebu);
    taCesty = NewFTable("taCesty", dbS, "KCESTY.DB");
    taPosta = NewFTable("taPosta", dbS, "KPOSTA.DB");
    taTskp = NewFTable("taTskp", dbS, "KTSKP.DB");
    // NastavPotvrzovani leaves these two tables out, so what is set here is not changed by the
    // user's choice of confirmations.
    taTskp->SetConfirmUsrPost(false);
    taTskp->SetConfirmUsrDelete(false);
    taPosta->SetConfirmUsrPost(false);
    taPosta->SetConfirmUsrDelete(false);
    dsAuta = NewSource("dsAuta", taAuta);
    dsJizdy = NewSource("dsJizdy", taJizdy);
    dsTypySP = NewSource("dsTypySP", taTypySP);
    dsSpotreby = NewSource("dsSpotreby", taSpotreby);
    dsCesty = NewSource("dsCesty", taCesty);
    dsPosta = NewSource("dsPosta", taPosta);
    dsTskp = NewSource("dsTskp", taTskp);

    InstallAutaRules();
    InstallCestyRules();
    InstallJizdyRules();
    InstallTypySPRules();
    InstallSpotrebyRules();
    InstallTskpRules();

    // After the rules: a hub forwards the dataset events to the windows, then to the rule.
    m_hubs = std::make_unique<TNotifyHubs>();
    for (TDataSource *source : {dsAuta, dsJizdy, dsTypySP, dsSpotreby, dsCesty})
        m_hubs->Add(source);
}

TdmK::~TdmK() = default;

TdmK *dmK() {
    return HasSystemApp() ? qobject_cast<TdmK *>(SystemApp().DataModules().dmK()) : nullptr;
}

TNotifyEvents *TdmK::Hub(TDataSource *source) const {
    return m_hubs->Hub(source);
}

void TdmK::DoConnect(const QString &listFolder, const QString &companyFolder, bool noOpen) {
    const QString lPath = ModuleFolder(listFolder, QStringLiteral("L"));
    // A folder that cannot be made is only logged, and the connection goes on.
    if (!QFileInfo(lPath).isDir() && !QDir().mkpath(lPath))
        qCWarning(lcOffice).noquote() << "cannot make the folder" << lPath;
    TdmAbsSL::DoConnect(listFolder, companyFolder, noOpen);
}

void TdmK::OpenDatasets() {
    // The tables are opened before the key generators are set up on them.
    ResetTables();
    if (TdmLsys *lsys = SystemModule())
        for (TFTable *table : {taJizdy, taSpotreby})
            lsys->InitKeyGen(table);
}

void TdmK::InstallPostErrorHandlers() {
    TdmAbsSL::InstallPostErrorHandlers();
    // The base has just installed its handlers, so this one can be taken off only after that call.
    taTskp->OnPostError = nullptr;
}

void TdmK::NastavPotvrzovani(bool confirmPost, bool confirmDelete) {
    for (TFTable *table : {taAuta, taJizdy, taCesty, taTypySP, taSpotreby}) {
        table->SetConfirmUsrPost(confirmPost);
        table->SetConfirmUsrDelete(confirmDelete);
    }
}

bool TdmK::GetLookupValues(TField *field, QStringList &list, int &index) {
    if (!field || field->DataSet() != taAuta || field->FieldName() != u"Kategorie")
        return TdmAbsSL::GetLookupValues(field, list, index);
    const int width = field->Size();
    // Value and code are padded to the field's width, so whole codes are compared. An empty value
    // becomes blanks instead of a prefix that every row starts with.
    const QString hodnota = field->AsString().leftJustified(width, u' ');
    for (const auto &[kod, nazev] : kKategorie) {
        const QString radek = QString::fromLatin1(kod).leftJustified(width, u' ') + QStringLiteral(" ... ") +
                              QString::fromUtf8(nazev);
        // The first match wins, and an index the caller has already set is kept. With a width of 1
        // the value "M" picks the row "M ... Motocykl".
        if (index < 0 && radek.startsWith(hodnota))
            index = int(list.size());
        list << radek;
    }
    return !list.isEmpty();
}

void TdmK::ResetTables() {
    for (TFTable *table : {taAuta, taJizdy, taTypySP, taSpotreby, taCesty}) {
        table->SetIndexName(QString());
        OtevriTabulku(table);
    }
}

// Sums first, deletes last: the totals come from the very rows that SmazDo removes. The guards
// cover both tables until the method is left, also by an exception.
void TdmK::UzaverkaKnihyJizd(TDateTime x) {
    const TBezPotvrzeniAPredlohy jizdy(taJizdy);
    const TBezPotvrzeniAPredlohy auta(taAuta);
    TQuery query;
    query.SQL().SetText(QStringLiteral("SELECT Vozidlo, SUM(Vzdalenost) AS CELKEM, SUM(PHM) AS CELKEMPHM "
                                       "FROM %1 WHERE :Datum >= Datum GROUP BY Vozidlo")
                            .arg(SQLTableName(taJizdy)));
    query.ParamByName(QStringLiteral("Datum")).SetAsDate(x.toDate());
    query.Open();
    for (; !query.Eof(); query.Next()) {
        const QString vozidlo = query.Fields()[0]->AsString();
        // A vehicle name missing from the list has no record to carry the sums to.
        if (!taAuta->Locate(QStringLiteral("Vozidlo"), vozidlo))
            continue;
        // The driven distance becomes the initial reading; the running values start again, and
        // the next maintenance rebuilds them from the trips that remain.
        taAuta->Edit();
        // The sum of the distances is rounded once, not trip by trip: an initial 12000 and trips
        // of 100.4 and 250.4 give 12000 + 351 = 12351.
        const int pocatek = Pole(taAuta, "PocStavKm")->AsInteger() + qRound(query.Fields()[1]->AsFloat());
        Pole(taAuta, "PocStavKm")->SetAsInteger(pocatek);
        Pole(taAuta, "CelkemUjeteKm")->SetAsInteger(0);
        // With no kilometres counted yet, the last reading equals the initial one.
        Pole(taAuta, "KonStavTach")->SetAsInteger(pocatek);
        Pole(taAuta, "PocStavNadrze")->SetAsFloat(query.Fields()[2]->AsFloat());
        Pole(taAuta, "Celkem")->SetAsFloat(0);
        taAuta->Post();
    }
    query.Close();
    SmazDo(taJizdy, x);
}

// Works in two passes: the query collects the last states of each type into memory and is closed,
// then the opening readings are appended and the old ones deleted.
void TdmK::UzaverkaSpotreb(TDateTime x) {
    const TBezPotvrzeniAPredlohy spotreby(taSpotreby);
    const TBezPotvrzeniAPredlohy typy(taTypySP);
    TQuery query;
    query.SQL().SetText(QStringLiteral("SELECT Spotreba, Datum, KonStav, KonStavSnizena FROM %1 "
                                       "WHERE :Datum >= Datum ORDER BY Spotreba, Datum")
                            .arg(SQLTableName(taSpotreby)));
    query.ParamByName(QStringLiteral("Datum")).SetAsDate(x.toDate());
    query.Open();
    struct Posledni {
        QString typ;
        double konStav = 0;
        double konStavSnizena = 0;
    };
    std::vector<Posledni> pocatky;
    for (; !query.Eof(); query.Next()) {
        const QString typ = query.Fields()[0]->AsString();
        // The query sorts by type and then by date, so a new name starts a new entry and later
        // rows overwrite its states. Readings ending at 100 and then 180 leave 180. Without the
        // sorting a type could get several entries.
        if (pocatky.empty() || pocatky.back().typ != typ)
            pocatky.push_back({typ});
        pocatky.back().konStav = query.Fields()[2]->AsFloat();
        pocatky.back().konStavSnizena = query.Fields()[3]->AsFloat();
    }
    query.Close();
    // TDateTime counts in days, so a closing on 31 December dates the opening readings 1 January.
    const TDateTime otevreni(double(x) + 1);
    const QString poznamka =
        QStringLiteral("Počáteční stav k ") + x.toDate().toString(FormatSettings::ShortDateFormat);
    TdmLsys *lsys = SystemModule();
    for (const Posledni &p : pocatky) {
        taSpotreby->Append();
        Pole(taSpotreby, "Spotreba")->SetAsString(p.typ);
        Pole(taSpotreby, "Datum")->SetAsDateTime(otevreni);
        if (lsys)
            Pole(taSpotreby, "Klic")->SetAsInteger(lsys->KeyGenNext(taSpotreby->TableName()));
        // Start and end state are equal, so the opening reading itself counts no consumption.
        Pole(taSpotreby, "PocStav")->SetAsFloat(p.konStav);
        Pole(taSpotreby, "KonStav")->SetAsFloat(p.konStav);
        Pole(taSpotreby, "PocStavSnizena")->SetAsFloat(p.konStavSnizena);
        Pole(taSpotreby, "KonStavSnizena")->SetAsFloat(p.konStavSnizena);
        Pole(taSpotreby, "Poznamka")->SetAsString(poznamka);
        taSpotreby->Post();
    }
    // The new readings are dated one day after x and so survive this delete, though they are
    // already in the table.
    SmazDo(taSpotreby, x);
}

// ---- a row's write with its running values ------------------------------------------------------

TTabulkaSVazbou::TTabulkaSVazbou(TdmK *dm, const QString &nazev, const QString &soubor, TZapis zapis)
    : TFTable(dm), m_dm(dm), m_zapis(zapis) {
    setObjectName(nazev);
    SetDatabaseName(dm->dbS->DatabaseName());
    SetTableName(soubor);
}

// The base's write is passed on as a callback, so the module decides when it runs and whether the
// related update precedes it in the same frame.
void TTabulkaSVazbou::InternalPost(TRecordBuffer &record, bool inserting) {
    (m_dm->*m_zapis)(false, [&] { TFTable::InternalPost(record, inserting); });
}

void TTabulkaSVazbou::InternalDelete() {
    (m_dm->*m_zapis)(true, [&] { TFTable::InternalDelete(); });
}

void TdmK::ZapisSVazbou(bool &sVazbami, const QString &titulek, const QString &etapa,
                        const std::function<void()> &vazba, const std::function<void()> &zapis) {
    // A write past the rules (their handlers held back) takes no update of the related table.
    if (!std::exchange(sVazbami, false)) {
        zapis();
        return;
    }
    // The related table first, while the row being deleted is still the current record, then the
    // row. Its failure asks: Yes, the row alone, outside the rolled-back frame; No, EAbort. The
    // related table is written through a cursor of its own: its dataset is read anew after the
    // row's post, as before.
    TUkladaciRamec ramec(*dbS, {.titulek = titulek, .etapa = etapa});
    // False means that the related update failed and the user chose to save the row alone; a
    // refusal leaves by exception and never reaches the write below.
    if (!ramec.Krok(vazba)) {
        zapis();
        return;
    }
    // The row's own failure takes the related update back with it and goes on to the write's
    // error handler as the engine raised it.
    ramec.Etapa(QString());
    // From here on a failure is raised to the caller instead of asked about, since there is no row
    // left to save without its related update.
    ramec.Popis().poSelhani = TPoSelhani::Vyhodit;
    ramec.Proved(zapis);
}

TTable *TdmK::CodeRegister(const TTable *table, const TField *field, QString &klic) const {
    const QString pole = field->FieldName();
    const auto jmenem = [&](const char *name) {
        return pole.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    TTable *registr = nullptr;
    // The module's own registers are tried before module L, so they are found even when that
    // module is missing. Their key field has the same name as the field that refers to them; a
    // driver is looked up under another name, "Firma".
    if (jmenem("Vozidlo"))
        registr = taAuta;
    else if (jmenem("Cesta"))
        registr = taCesty;
    else if (jmenem("Spotreba"))
        registr = taTypySP;
    if (registr) {
        klic = pole;
        return registr;
    }
    TdmL *l = dmL();
    if (!l)
        return nullptr;
    // A driver is a partner of the address book.
    if (jmenem("Ridic")) {
        klic = QStringLiteral("Firma");
        return l->taAdresy;
    }
    return l->CodeRegister(table, field, klic);
}
