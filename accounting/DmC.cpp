#include "accounting/DmC.h"
#include "accounting/Maintenance.h"

#include "accounting/BankTable.h"
#include "accounting/BankValues.h"
#include "accounting/CashRecordValues.h"
#include "accounting/CashTable.h"
#include "accounting/DocumentTotals.h" // the totals of a save, gathered in memory
#include "accounting/IntDoklTable.h"
#include "accounting/JournalTable.h"
#include "accounting/Logging.h"
#include "accounting/PZTable.h"
#include "accounting/PrevPrikTable.h"
#include "accounting/UzavOpTable.h"
#include "lib/Cleanup.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/SqlTexts.h"
#include "lib/TextUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/db/FieldConvert.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "registers/CalcFieldHelpers.h"
#include "registers/DmL.h"
#include "registers/DocumentNumbers.h"
#include "registers/RecordCheckSteps.h"
#include "system/AgendaHelpers.h"
#include "system/DataModules.h"
#include "system/DmLsys.h"
#include "system/NotifyEvents.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <utility>

namespace {

const QString kDoklRadaCislo = QStringLiteral("DoklRada;DoklCislo");

// Code and letter fields: what is typed is stored upper-cased.
bool JeKodovePole(const QString &name) {
    static constexpr const char16_t *kKody[] = {
        u"Druh",      u"Sloupec",  u"SmerPlatby", u"TypDPH", u"Agenda",   u"TypDokladu", u"TypDokladuS",
        u"TypUzavOp", u"Uctovano", u"Strana",     u"Mena",   u"MenaCizi", u"StavUhrad",  u"ZpusobUctovani"};
    for (const char16_t *kod : kKody)
        if (name == QStringView(kod))
            return true;
    return false;
}

// Amount fields: every number field but exchange rates, their units and percentages.
bool JeCastka(const TField *field) {
    const QString name = field->FieldName();
    return (field->DataType() == ftFloat || field->DataType() == ftCurrency || field->DataType() == ftBCD) &&
           !name.startsWith(QStringLiteral("Kurz")) && name != u"ProcPenale";
}

} // namespace

TdmC *dmC() {
    return HasSystemApp() ? qobject_cast<TdmC *>(SystemApp().DataModules().dmC()) : nullptr;
}

TdmC &ModulC() {
    TdmC *c = dmC();
    if (!c)
        throw Exception(QStringLiteral("Není otevřena žádná účetní jednotka."));
    return *c;
}

double SectiTri(double a, double b, double c) {
    return a + b + c;
}

double Odecti(double a, double b) {
    return a - b;
}

// ---- making and freeing ----------------------------------------------------------------------

TdmC::TdmC(QObject *parent) : TdmAbsSL(parent), m_stroj(NovyNeaktivniUctovaciStroj()) {
    m_udrzba = std::make_unique<TUdrzbaUcetnictvi>(*this);
    setObjectName(QStringLiteral("dmC"));
    dbS->setObjectName(QStringLiteral("dbS"));
    dbS->SetDatabaseName(QStringLiteral("VarnelCS"));
    dbL->SetDatabaseName(QStringLiteral("VarnelCL"));

    auto *pokladna = new TTabulkaPokladny(this);
    taPokladna = PojmenujTabulku(pokladna, QStringLiteral("taPokladna"), dbS->DatabaseName(),
                                 QStringLiteral("CPOKL.DB"));
    taPokladnaSD =
        PojmenujTabulku(new TTabulkaPolozekPokladny(this, pokladna), QStringLiteral("taPokladnaSD"),
                        dbS->DatabaseName(), QStringLiteral("CPOKLSD.DB"));
    auto *banka = new TTabulkaBanky(this);
    taBanka =
        PojmenujTabulku(banka, QStringLiteral("taBanka"), dbS->DatabaseName(), QStringLiteral("CBANKA.DB"));
    taBankaP = PojmenujTabulku(new TTabulkaPolozekBanky(this, banka), QStringLiteral("taBankaP"),
                               dbS->DatabaseName(), QStringLiteral("CBANKAP.DB"));
    auto *intDokl = new TTabulkaIntDokl(this);
    taIntDokl = PojmenujTabulku(intDokl, QStringLiteral("taIntDokl"), dbS->DatabaseName(),
                                QStringLiteral("CINTDOKL.DB"));
    auto *prevPrik = new TTabulkaPrevPrik(this);
    taPrevPrik = PojmenujTabulku(prevPrik, QStringLiteral("taPrevPrik"), dbS->DatabaseName(),
                                 QStringLiteral("CPREPR.DB"));
    taPrevPrikP = PojmenujTabulku(new TTabulkaPolozekPrevPrik(this, prevPrik), QStringLiteral("taPrevPrikP"),
                                  dbS->DatabaseName(), QStringLiteral("CPREPRP.DB"));
    taPZ = NovaTabulkaPZ(this);
    taPZZ = NewFTable("taPZZ", dbS, "CPZZ.DB");
    auto *denik = new TTabulkaDeniku(this);
    taDenik =
        PojmenujTabulku(denik, QStringLiteral("taDenik"), dbS->DatabaseName(), QStringLiteral("CDENIK.DB"));
    taDenikZO = NewFTable("taDenikZO", dbS, "CDENIKZO.DB");
    taUzavOp = PojmenujTabulku(new TTabulkaUzavOp(this), QStringLiteral("taUzavOp"), dbS->DatabaseName(),
                               QStringLiteral("CUZAVOP.DB"));
    taPSSaldo = NewFTable("taPSSaldo", dbS, "CPSSALDO.DB");

    for (TFTable *table : {taPokladna, taBankaP, taPrevPrik, taDenik})
        table->SetInitNullValues(false);
    // The items are linked to their headers only while a window or a rule needs it.
    for (TFTable *items : {taPokladnaSD, taBankaP, taPrevPrikP})
        items->SetIndexFieldNames(kDoklRadaCislo);
    taPZZ->SetConfirmUsrPost(false);
    taPZZ->SetConfirmUsrDelete(false);

    dsPokladna = NewSource("dsPokladna", taPokladna);
    dsPokladnaSD = NewSource("dsPokladnaSD", taPokladnaSD);
    dsBanka = NewSource("dsBanka", taBanka);
    dsBankaP = NewSource("dsBankaP", taBankaP);
    dsIntDokl = NewSource("dsIntDokl", taIntDokl);
    dsPrevPrik = NewSource("dsPrevPrik", taPrevPrik);
    dsPrevPrikP = NewSource("dsPrevPrikP", taPrevPrikP);
    dsPZ = NewSource("dsPZ", taPZ);
    dsDenik = NewSource("dsDenik", taDenik);
    dsDenikZO = NewSource("dsDenikZO", taDenikZO);
    dsUzavOp = NewSource("dsUzavOp", taUzavOp);
    dsPSSaldo = NewSource("dsPSSaldo", taPSSaldo);

    for (TFTable *table : FTables())
        table->BeforeOpen = [this, table](TDataSet *) { PrepareFields(table); };
    // The rights that guard each agenda's documents and items and the journal's rows the user
    // writes, typed or imported (a posting writes its rows under its document's rights).
    for (const auto &[table, entita] : {std::pair<TFTable *, qint32>{taPokladna, EntitaPokladna},
                                        {taPokladnaSD, EntitaPokladna},
                                        {taBanka, EntitaBankovniVypisy},
                                        {taBankaP, EntitaBankovniVypisy},
                                        {taIntDokl, EntitaInterniDoklady},
                                        {taPrevPrik, EntitaPrikazyKUhrade},
                                        {taPrevPrikP, EntitaPrikazyKUhrade},
                                        {taPZ, EntitaPohledavkyAZavazky},
                                        {taDenik, EntitaDenik},
                                        {taUzavOp, EntitaUzaverkoveOperace}})
        SetRightsEntity(table, entita);
    for (TFTable *table : {taPokladna, taPokladnaSD, taBanka, taBankaP, taIntDokl, taPZ, taDenik})
        InstallRadekPredEditaci(table);
    // A paid document chosen through the variable symbol holds for one edit of a paying document.
    for (TFTable *table : {taPokladna, taBankaP, taIntDokl}) {
        table->BeforeInsert = [this](TDataSet *) { UhrDoklVybranDleVarSym = false; };
        table->BeforeCancel = [this](TDataSet *) { UhrDoklVybranDleVarSym = false; };
    }

    m_hubs = std::make_unique<TNotifyHubs>();
    for (TDataSource *source : {dsDenik, dsUzavOp, dsPZ, dsPokladna, dsPokladnaSD, dsIntDokl, dsBanka,
                                dsBankaP, dsPrevPrik, dsPrevPrikP, dsPSSaldo})
        m_hubs->Add(source);
    Pokladna().InstalujPravidlaPokladny();
    Pokladna().InstalujUkladaniPokladny();
    intDokl->InstalujPravidlaIntDokl();
    banka->InstalujPravidlaBanky();
    prevPrik->Instaluj();
    // Closing operations.
    UzavOp(taUzavOp).Instaluj();

    denik->InstalujPravidlaDeniku();
    InstallPaymentState();
    static_cast<TTabulkaPZ *>(taPZ)->InstalujPravidla();
    // Subledger opening balances.
    InstallPSSaldo();
}

TdmC::~TdmC() = default;

TNotifyEvents *TdmC::Hub(TDataSource *source) const {
    return m_hubs->Hub(source);
}

void TdmC::NastavUctovaciStroj(std::unique_ptr<TUctovaciStroj> stroj) {
    m_stroj = stroj ? std::move(stroj) : NovyNeaktivniUctovaciStroj();
}

void TdmC::PrepareFields(TFTable *table) {
    // Persistent fields made once from the file, so that the text handlers stay while the
    // table is closed and opened again. The handlers are module L's: one reading of typed
    // dates, codes and amounts for both modules.
    if (!CreatePersistentFields(table))
        return;
    for (TField *field : table->Fields()) {
        if (field->DataType() == ftDate)
            field->OnSetText = [](TField *sender, const QString &text) { TdmL::DatumSetText(sender, text); };
        else if (JeCastka(field))
            field->OnSetText = [](TField *sender, const QString &text) { TdmL::FloatSetText(sender, text); };
        else if (field->DataType() == ftString && JeKodovePole(field->FieldName()))
            field->OnSetText = [](TField *sender, const QString &text) { TdmL::UpCaseText(sender, text); };
    }
    if (table == taPokladna)
        Pokladna().PripravPolePokladny();
    if (table == taPokladnaSD)
        Pokladna().PripravPolePolozekPokladny();
    if (table == taIntDokl)
        IntDokl().PripravPoleIntDokl();
    if (table == taPZ)
        static_cast<TTabulkaPZ *>(taPZ)->PripravPole();
    Banka().PripravPoleBanky(table);
    PrevPrik().PripravPole(table);
    std::vector<TFieldNotifyEvent> &pravidla = m_pravidlaPoli[table];
    for (TField *field : table->Fields())
        pravidla.push_back(field->OnChange);
}

// ---- row before edit -------------------------------------------------------------------------

void TdmC::InstallRadekPredEditaci(TFTable *table) {
    table->BeforeEdit = [this](TDataSet *dataSet) { PredEditaciZaznamu(dataSet); };
    table->BeforeDelete = [this](TDataSet *dataSet) {
        if (dataSet->State() == dsBrowse)
            m_radkyPredEditaci[dataSet] = RecordToVariant(dataSet);
    };
    table->OnNewRecord = [this](TDataSet *dataSet) { m_radkyPredEditaci[dataSet] = QVariant(); };
}

void TdmC::PredEditaciZaznamu(TDataSet *dataSet) {
    m_radkyPredEditaci[dataSet] = RecordToVariant(dataSet);
    if (dataSet == taPokladna || dataSet == taBankaP || dataSet == taIntDokl)
        UhrDoklVybranDleVarSym = false;
}

QVariant TdmC::RadekPredEditaci(const TDataSet *table) const {
    return m_radkyPredEditaci.value(table);
}

void TdmC::ZapamatujRadekPredEditaci(const TDataSet *table) {
    m_radkyPredEditaci[table] = RecordToVariant(table);
}

// ---- overrides -------------------------------------------------------------------------------

void TdmC::DoConnect(const QString &listFolder, const QString &companyFolder, bool noOpen) {
    const QString lPath = ModuleFolder(listFolder, QStringLiteral("L"));
    if (!QFileInfo(lPath).isDir() && !QDir().mkpath(lPath))
        qCWarning(lcAccounting).noquote() << "cannot make the folder" << lPath;
    TdmAbsSL::DoConnect(listFolder, companyFolder, noOpen);
}

void TdmC::OpenDatasets() {
    for (TFTable *table :
         {taPZ, taPZZ, taPokladna, taPokladnaSD, taBanka, taBankaP, taPrevPrik, taPrevPrikP, taDenik})
        OtevriTabulku(table);
    // The lists read anew what a committed save of another cursor changed.
    if (TdmL *l = dmL())
        connect(l, &TdmL::ZmenaTabulky, this, &TdmC::ObnovSeznamy, Qt::UniqueConnection);
    // Item keys come from the unit's generators: one behind the items' highest key would hand
    // out a key already used.
    if (auto *lsys = qobject_cast<TdmLsys *>(HasSystemApp() ? SystemApp().DataModules().dmLsys() : nullptr))
        for (TFTable *items : {taPokladnaSD, taBankaP, taPrevPrikP})
            lsys->InitKeyGen(items);
}

void TdmC::NastavPotvrzovani(bool confirmPost, bool confirmDelete) {
    TdmAbs::NastavPotvrzovani(confirmPost, confirmDelete);
    taPZZ->SetConfirmUsrPost(false);
    taPZZ->SetConfirmUsrDelete(false);
}

void TdmC::WriteOCHECKRules(TExIniFile &ini) {
    ZapisVazbuOCHECK(ini, taPokladnaSD, taPokladna, 1, kDoklRadaCislo, kDoklRadaCislo);
    ZapisVazbuOCHECK(ini, taBankaP, taBanka, 1, kDoklRadaCislo, kDoklRadaCislo);
    ZapisVazbuOCHECK(ini, taPrevPrikP, taPrevPrik, 1, kDoklRadaCislo, kDoklRadaCislo);
}

bool TdmC::GetLookupValues(TField *field, QStringList &list, int &index) {
    TdmL *l = dmL();
    return l && l->SeznamHodnot(field, list, index);
}

// ---- records of an import ---------------------------------------------------------------------

QStringList TdmC::ImportRequiredFields(const TTable *table) const {
    // The documents and the planned payments are incomes or expenses booked on a day their date
    // of issue gives; the journal rows are incomes or expenses.
    if (table == taPokladna || table == taBankaP || table == taPZ)
        return {QStringLiteral("SmerPlatby"), QStringLiteral("KdyUcPripad")};
    if (table == taIntDokl)
        return {QStringLiteral("KdyUcPripad")};
    if (table == taDenik)
        return {QStringLiteral("SmerPlatby")};
    return {};
}

namespace {

// An amount the line left out: no value, or none but zero beside a counterpart that has one.
bool CastkaChybi(const TField *castka, const TField *protejsek) {
    return castka->IsNull() || (castka->AsFloat() == 0 && !protejsek->IsNull() && protejsek->AsFloat() != 0);
}

} // namespace

QString TdmC::DoplnCastkyImportu(TTable *table) {
    // The amount in the document's currency ("Částka v měně") and in the unit's own, as typing
    // one of them gives the other: in the unit's own currency they are equal, in another the own
    // amount is the amount in the currency at the document's rate.
    const char *vMene = table == taPZ ? "Celkem" : "Castka";
    const char *vlastni = table == taPZ ? "CelkemVlastni" : "CastkaVlastni";
    if (QString chyba = DoplnKurzImportu(table); !chyba.isEmpty())
        return chyba;
    if ((table != taPokladna && table != taPokladnaSD && table != taBankaP && table != taPZ) ||
        !table->FindField(QLatin1String(vMene)) || !table->FindField(QLatin1String(vlastni)))
        return {};
    TField *castka = Pole(table, vMene);
    TField *castkaVlastni = Pole(table, vlastni);
    // The currency and the rate: the series' and the record's, an item's those of its document.
    QString mena;
    QVariant kurz, kurzMn;
    if (table == taPZ) {
        mena = Pole(table, "Mena")->AsString();
        kurz = Pole(table, "Kurz")->AsVariant();
        kurzMn = Pole(table, "KurzMn")->AsVariant();
    } else {
        mena = MenaRady(Pole(table, "DoklRada")->AsString());
        if (table == taBankaP) {
            kurz = HodnotaHlavickyBanky(*this, "Kurz");
            kurzMn = HodnotaHlavickyBanky(*this, "KurzMn");
        } else if (table == taPokladnaSD) {
            const QVariantList doklad{Pole(table, "DoklRada")->AsString(),
                                      Pole(table, "DoklCislo")->AsString()};
            const bool aktualni = Pole(taPokladna, "DoklRada")->AsString() == doklad[0].toString() &&
                                  Pole(taPokladna, "DoklCislo")->AsString() == doklad[1].toString();
            const auto hlavicka = [&](const char *name) {
                return aktualni ? Pole(taPokladna, name)->AsVariant()
                                : HodnotaRegistru(taPokladna, "DoklRada;DoklCislo", doklad, name);
            };
            kurz = hlavicka("Kurz");
            kurzMn = hlavicka("KurzMn");
        } else {
            kurz = Pole(table, "Kurz")->AsVariant();
            kurzMn = Pole(table, "KurzMn")->AsVariant();
        }
    }
    const bool domaci = mena.isEmpty() || mena == DomaciMena();
    if (CastkaChybi(castkaVlastni, castka) && !castka->IsNull()) {
        if (domaci) {
            castkaVlastni->SetAsFloat(castka->AsFloat());
        } else if (TdmL *l = dmL()) {
            QString zprava;
            double vysledek = 0;
            if (!l->PrepocetMeny(mena, kurzMn.toInt(), zprava, vysledek, castka->AsFloat(), kurz.toDouble()))
                return zprava;
            castkaVlastni->SetAsFloat(vysledek);
        }
    } else if (domaci && CastkaChybi(castka, castkaVlastni) && !castkaVlastni->IsNull()) {
        castka->SetAsFloat(castkaVlastni->AsFloat());
    } else if (domaci && !castka->IsNull() && !castkaVlastni->IsNull() &&
               RoundEx(-2, castka->AsFloat() - castkaVlastni->AsFloat()) != 0) {
        // One amount in two columns: a file that gives two stores no record the journal and the
        // series would count differently.
        return QStringLiteral("Údaje %1 (%2) a %3 (%4) se liší, v domácí měně musí být obě částky stejné.")
            .arg(castkaVlastni->DisplayLabel(), castkaVlastni->AsString(), castka->DisplayLabel(),
                 castka->AsString());
    }
    // A planned payment's advances in the unit's currency follow those in its own as typed.
    if (table == taPZ && !Pole(table, "Zalohy")->IsNull() &&
        CastkaChybi(Pole(table, "ZalohyVlastni"), Pole(table, "Zalohy")))
        Pole(table, "ZalohyVlastni")->SetAsFloat(PZ(taPZ).Vlastni(Pole(table, "Zalohy")->AsFloat()));
    return {};
}

QString TdmC::CompleteImportedRecord(TTable *table) {
    // A document's designation is its series and number: a number the import generated (a new
    // record in place of a colliding one, a file without the numbers) designates it.
    const bool pz = table == taPZ;
    if (table == taPokladna || table == taIntDokl || table == taBanka || table == taPrevPrik ||
        table == taUzavOp || pz) {
        const QString rada = Pole(table, pz ? "DoklSRada" : "DoklRada")->AsString();
        const QString cislo = Pole(table, pz ? "DoklSCislo" : "DoklCislo")->AsString();
        TField *oznaceni = Pole(table, pz ? "DokladS" : "Doklad");
        if (!rada.isEmpty() && !cislo.isEmpty() && oznaceni->AsString() != SlozOznaceni(rada, cislo))
            oznaceni->SetAsString(SlozOznaceni(rada, cislo));
        // A number column without a value names no document.
        if (!rada.isEmpty() && cislo.isEmpty())
            return QStringLiteral("údaj %1 nemá v souboru hodnotu.")
                .arg(Pole(table, pz ? "DoklSCislo" : "DoklCislo")->DisplayLabel());
    }
    if (QString chyba = RadaDokladuImportu(table); !chyba.isEmpty())
        return chyba;
    if (QString chyba = UhrazenyDokladImportu(table); !chyba.isEmpty())
        return chyba;
    if (QString chyba = DoplnPolozkuImportu(table); !chyba.isEmpty())
        return chyba;
    const QStringList povinne = ImportRequiredFields(table);
    if (povinne.isEmpty()) {
        const QString chyba = DoplnCastkyImportu(table);
        return chyba.isEmpty() ? KontrolaImportovaneho(table) : chyba;
    }
    const auto prazdne = [table](const char *name) {
        TField *field = table->FindField(QLatin1String(name));
        return field && (field->IsNull() || field->AsString().isEmpty());
    };
    // What a new record typed takes, given to a new record's field its line left empty. A stored
    // record an overwrite changes keeps what it holds, and a field its line emptied stays empty,
    // as typing leaves them.
    const bool novy = table->State() != dsEdit;
    const auto doplnit = [&](const char *name) { return novy && prazdne(name); };
    // The day of the booking as typing the date of issue gives it; an item takes its statement's,
    // as its save gives it whenever it has none. A journal row has no date of issue: the record
    // check names the missing day.
    if (table == taBankaP ? prazdne("KdyUcPripad") : doplnit("KdyUcPripad")) {
        const TField *vystaveno = table->FindField(QStringLiteral("KdyVystaveno"));
        const QVariant den = table == taBankaP ? HodnotaHlavickyBanky(*this, "KdyVystaveno")
                             : vystaveno       ? vystaveno->AsVariant()
                                               : QVariant();
        if (TDateTime datum; fieldconv::ToDateTime(den, datum) && double(datum) != 0)
            Pole(table, "KdyUcPripad")->SetAsDateTime(datum);
    }
    TdmL *l = dmL();
    const QString druh =
        table->FindField(QStringLiteral("Druh")) ? Pole(table, "Druh")->AsString() : QString();
    if (doplnit("SmerPlatby") && l) {
        // As typing the kind does: its direction, which a payment of a credit note turns round.
        QString smerDruhu = HodnotaRegistru(l->taDruhy, "Druh", druh, "SmerPlatby").toString();
        const bool platba = table == taPokladna || table == taBankaP;
        if (platba && Pole(table, "TypDokladuS")->AsString() == u"D" && !smerDruhu.isEmpty())
            smerDruhu = smerDruhu == u"P" ? QStringLiteral("V") : QStringLiteral("P");
        if (!smerDruhu.isEmpty())
            Pole(table, "SmerPlatby")->SetAsString(smerDruhu);
    }
    // The money journal's column and the rate of the series' currency, as a new cash document
    // takes them.
    if (table == taPokladna)
        for (const char *name : {"Sloupec", "Kurz", "KurzMn"})
            if (doplnit(name)) {
                QVariant value;
                VychoziHodnotaPokladny(Pole(table, name), value);
                if (!value.isNull() && !value.toString().isEmpty())
                    Pole(table, name)->SetAsVariant(value);
            }
    // A bank item's column is its kind's, as typing the kind gives it.
    if (table == taBankaP && doplnit("Sloupec")) {
        QVariant value;
        VychoziHodnotaBankyP(Pole(table, "Sloupec"), value);
        if (!value.isNull() && !value.toString().isEmpty())
            Pole(table, "Sloupec")->SetAsVariant(value);
    }
    if (QString chyba = DoplnCastkyImportu(table); !chyba.isEmpty())
        return chyba;
    TCheckList chyby;
    int pocet = 0;
    for (const QString &name : povinne)
        TdmL::KontrolaVyplneni(table->FieldByName(name), chyby, pocet);
    if (chyby.empty())
        return KontrolaImportovaneho(table);
    // No direction because the line's kind is missing or unknown: the kind's own check (the typed
    // save's) says what the line lacks.
    if (prazdne("SmerPlatby") && l && table->FindField(QStringLiteral("Druh")) &&
        HodnotaRegistru(l->taDruhy, "Druh", druh, "Druh").isNull())
        if (QString chyba = KontrolaImportovaneho(table); !chyba.isEmpty())
            return chyba;
    return chyby.front().Text.mid(5);
}

bool TdmC::ExportsStoredFields(const TTable *table, QStringList &derived) const {
    derived.clear();
    if (table != taPokladna && table != taPokladnaSD && table != taBanka && table != taBankaP &&
        table != taIntDokl && table != taPrevPrik && table != taPrevPrikP && table != taPZ &&
        table != taDenik && table != taUzavOp)
        return false;
    // Stamped by the program, or unused by it.
    derived = {QStringLiteral("Zmeneno"), QStringLiteral("Vyber"), QStringLiteral("UID"),
               QStringLiteral("PoznKlic")};
    // The posting's state follows the journal it writes (closing operations are never posted).
    if (table != taDenik && table != taPrevPrik && table != taPrevPrikP && table != taUzavOp)
        derived << QStringLiteral("Uctovano");
    // The sums of the items.
    if (table == taBanka)
        derived << QStringLiteral("CelkemKredit") << QStringLiteral("CelkemDebet")
                << QStringLiteral("PocetPolozek");
    if (table == taPrevPrik)
        derived << QStringLiteral("Celkem") << QStringLiteral("PocetPolozek");
    // What the payments naming the record paid, and when.
    if (table == taPZ)
        derived << QStringLiteral("Uhrazeno") << QStringLiteral("UhrazVlastni")
                << QStringLiteral("UhrazenoVse") << QStringLiteral("DatumPrvniUhrady")
                << QStringLiteral("DatumPoslUhrady") << QStringLiteral("StavUhrad");
    return true;
}

namespace {

// The import's save transaction: the records' saves join it, and their totals are written at
// its commit. Left without a commit it rolls both databases back and the module's lists and
// totals read the stored rows again.
class TImportDokladu : public TImportTransaction {
public:
    explicit TImportDokladu(TdmC &dm) : m_dm(dm), m_transakce(dm) {
        m_dm.NastavImportBezi(true);
        // No series a save outside the run remembered is raised by the run's records.
        m_dm.OznaceniDokladu().Zapamatuj(QString(), QString());
        m_dm.OznaceniDokladu().OdlozZvyseni();
    }
    ~TImportDokladu() override {
        m_dm.NastavImportBezi(false);
        m_dm.OznaceniDokladu().ZrusOdlozena();
        if (!m_transakce.Otevrena())
            return;
        // A header a refused item's save held in its edit (a statement, an order) lets it go.
        for (TTable *table : {m_dm.taPokladna, m_dm.taBanka, m_dm.taPrevPrik, m_dm.taIntDokl, m_dm.taPZ})
            if (table->State() == dsEdit || table->State() == dsInsert)
                RunLogged([table] { table->Cancel(); }, QStringLiteral("cancel after a refused import"));
        RunLogged([this] { m_transakce.Rollback(); }, QStringLiteral("rollback of an import"));
        m_dm.ObnovSoucty();
        TdmL *l = dmL();
        for (TTable *table : {m_dm.taPokladna, m_dm.taPokladnaSD, m_dm.taBanka, m_dm.taBankaP, m_dm.taIntDokl,
                              m_dm.taPrevPrik, m_dm.taPrevPrikP, m_dm.taPZ, m_dm.taDenik})
            ObnovTabulku(table);
        if (l)
            ObnovTabulku(l->taDoklRady);
    }
    void Commit() override {
        m_dm.OznaceniDokladu().ZvysOdlozena();
        m_transakce.Commit();
    }

private:
    TdmC &m_dm;
    TUkladaciTransakce m_transakce;
    // The records' rules and shown values ask the same rows again and again (a currency, the VAT
    // rates of a date, the paid document that none of them names): each answer is read once and
    // kept while the rows it came from stay as they were (a register every save writes, as the
    // kinds' and series' totals, is read anew).
    TLookupMemo m_registry;
    TPametSazebAMen m_sazby;
};

} // namespace

std::unique_ptr<TImportTransaction> TdmC::StartImportTransaction(TTable *) {
    return std::make_unique<TImportDokladu>(*this);
}

std::pair<const char *, const char *> TdmC::PoleRadyACisla(const TTable *table) const {
    if (table == taPZ)
        return {"DoklSRada", "DoklSCislo"};
    if (table == taPokladna || table == taIntDokl || table == taBanka || table == taPrevPrik ||
        table == taUzavOp)
        return {"DoklRada", "DoklCislo"};
    return {nullptr, nullptr};
}

void TdmC::GenUniqueValues(TTable *table, TGenUniqueFields &fields) {
    m_cislaImportu.clear();
    TdmAbsSL::GenUniqueValues(table, fields);
    std::vector<const char *> dane;
    if (table == taPokladna || table == taIntDokl || table == taBanka || table == taPrevPrik ||
        table == taUzavOp)
        dane = {"DoklRada"};
    else if (table == taPZ)
        dane = {"DoklSRada"};
    else if (table == taPokladnaSD || table == taBankaP || table == taPrevPrikP)
        dane = {"DoklRada", "DoklCislo"};
    for (TGenUniqueField &item : fields)
        for (const char *name : dane)
            if (item.Field && item.Field->FieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                item.Kept = true;
}

QVariant TdmC::ImportGeneratedValue(TTable *table, const TGenUniqueField &item) {
    const auto [radaPole, cisloPole] = PoleRadyACisla(table);
    if (!radaPole || item.Field != Pole(table, cisloPole))
        return TdmAbsSL::ImportGeneratedValue(table, item);
    const QString rada = Pole(table, radaPole)->AsString();
    if (rada.isEmpty())
        return TdmAbsSL::ImportGeneratedValue(table, item);
    auto it = m_cislaImportu.constFind(rada);
    if (it == m_cislaImportu.cend()) {
        // What a typed new document takes: the series' next number, past every stored document
        // (a number given out and deleted since is never given out again).
        QString cislo;
        MaxCisloVRade(table, QLatin1String(radaPole), QLatin1String(cisloPole), rada, cislo);
        if (!cislo.isEmpty())
            cislo = IncAlphaNumCode(cislo);
        if (TdmL *l = dmL())
            if (const std::optional<QString> pristi = l->PristiCisloRady(rada);
                pristi && !pristi->isEmpty() && (cislo.isEmpty() || PorovnejCislaDokladu(*pristi, cislo) > 0))
                cislo = *pristi;
        if (cislo.isEmpty())
            return TdmAbsSL::ImportGeneratedValue(table, item);
        it = m_cislaImportu.insert(rada, cislo);
    }
    return *it;
}

bool TdmC::NextUniqueValues(TTable *table, TGenUniqueFields &fields, bool all) {
    if (const auto [radaPole, cisloPole] = PoleRadyACisla(table); radaPole) {
        const QString cislo = Pole(table, cisloPole)->AsString();
        if (const auto it = m_cislaImportu.find(Pole(table, radaPole)->AsString());
            it != m_cislaImportu.end() && PorovnejCislaDokladu(cislo, *it) >= 0)
            *it = IncAlphaNumCode(cislo);
    }
    // The stored record's number joins its series' numbers that the run has read; a journal row
    // is named by its document's.
    const auto [radaPole, cisloPole] =
        table == taDenik ? std::pair{"DoklRada", "DoklCislo"} : PoleRadyACisla(table);
    if (const auto rady = m_cislaRad.find(table); radaPole && rady != m_cislaRad.end())
        if (const auto cisla = rady->find(Pole(table, radaPole)->AsString()); cisla != rady->end())
            cisla->insert(Pole(table, cisloPole)->AsString());
    return TdmAbsSL::NextUniqueValues(table, fields, all);
}

bool TdmC::NumberedField(const TTable *table, const TField *field) const {
    const char *cislo = nullptr;
    if (table == taPokladna || table == taIntDokl || table == taBanka || table == taPrevPrik ||
        table == taUzavOp)
        cislo = "DoklCislo";
    else if (table == taPZ)
        cislo = "DoklSCislo";
    return (cislo && field->FieldName().compare(QLatin1String(cislo), Qt::CaseInsensitive) == 0) ||
           TdmAbsSL::NumberedField(table, field);
}

void TdmC::PostImportedRecord(TTable *table) {
    // The series whose next number the table's AfterPost raises past the number, as a typed
    // save's BeforePost (held back) names it: the record's own. The import's raises wait for its
    // commit, which leaves out a series the unit lacks.
    if (const auto [radaPole, cisloPole] = PoleRadyACisla(table); radaPole)
        m_oznaceniDokladu.Zapamatuj(Pole(table, radaPole)->AsString(), Pole(table, cisloPole)->AsString());
    if (table == taPokladna)
        Pokladna().UlozImportovanouPokladnu();
    else if (table == taIntDokl)
        IntDokl().UlozImportovanyIntDokl();
    else if (table == taBankaP)
        Banka().UlozImportovanouPolozkuBanky(true, taBankaP->DoIsInDTInterval());
    else if (table == taPZ)
        PZ(taPZ).UlozImportovanyPZ();
    else if (table == taBanka)
        Banka().UlozImportovanyVypis();
    else if (table == taPokladnaSD)
        Pokladna().UlozImportovanouPolozkuPokladny();
    else if (table == taPrevPrik)
        PrevPrik().UlozImportovanyPrikaz();
    else if (table == taPrevPrikP)
        PrevPrik().UlozImportovanouPolozku();
    else
        table->Post();
}

void TdmC::EditImportedRecord(TTable *table) {
    if (table == taDenik) {
        Denik().EditujImportovanyRadek();
        return;
    }
    if (table != taPokladnaSD && table != taBankaP && table != taPrevPrikP) {
        table->Edit();
        return;
    }
    {
        const TDataSetNotifyEvent editace = std::exchange(table->BeforeEdit, nullptr);
        const TScopeCleanup zpet([&] { table->BeforeEdit = editace; });
        table->Edit();
    }
    if (table != taPrevPrikP)
        PredEditaciZaznamu(table);
}

QString TdmC::RightsRefusal(const TDataSet *table, bool novy) const {
    QString odmitnuti = TdmAbsSL::RightsRefusal(table, novy);
    if (odmitnuti.isEmpty() && novy)
        odmitnuti = ChangeRefusal(table);
    return odmitnuti;
}

QString TdmC::ChangeRefusal(const TDataSet *table) const {
    return table == taDenik && PravidlaDenikuZapnuta ? TTabulkaDeniku::RucniZapisOdmitnut() : QString();
}

bool TdmC::PotvrzeniUlozeni(const QString &titulek, const QString &otazka, bool dotaz) {
    if (dotaz)
        return MsgWarning(titulek, otazka, mb::YESNO) == IDYES;
    PoznamkaImportu(
        QStringLiteral("- otázka „%1“: odpověď „Ne“, účtování změněné ručně zůstalo v deníku.").arg(otazka));
    return false;
}

// ---- post errors -----------------------------------------------------------------------------

QString TdmC::Caption(const TDataSet *table) const {
    TdmL *l = dmL();
    const TTextyVarianty texty = l ? l->Texty() : TextyVariantyPro(QString());
    if (table == taPokladna)
        return texty.Pokladna;
    if (table == taBanka)
        return QStringLiteral("Bankovní výpisy");
    if (table == taPrevPrik)
        return QStringLiteral("Příkazy k úhradě");
    if (table == taPZ)
        return texty.PohledavkyAZavazky;
    if (table == taIntDokl)
        return TTabulkaIntDokl::TitulekIntDokl();
    if (table == taDenik)
        return texty.Denik;
    if (table == taUzavOp)
        return TTabulkaUzavOp::Titulek();
    return QStringLiteral("Počáteční stavy saldokonta");
}

void TdmC::InstallPostErrorHandlers() {
    // Not the base's handler: the item tables and CPZZ report the engine's own message.
    for (TTable *table : Tables())
        table->OnPostError = nullptr;
    for (TFTable *table : {taPokladna, taBanka, taPrevPrik, taPZ, taIntDokl, taDenik, taUzavOp, taPSSaldo})
        table->OnPostError = [this](TDataSet *dataSet, EDatabaseError &error, TDataAction &action) {
            DokladPostError(dataSet, Caption(dataSet), action, error);
        };
    Denik().InstalujChybyUlozeniDeniku();
}

void TdmC::DokladPostError(TDataSet *dataSet, const QString &caption, TDataAction &action,
                           const std::exception &error) {
    const auto *engine = dynamic_cast<const EDBEngineError *>(&error);
    if (!engine)
        return;
    const bool pz = dataSet == taPZ;
    for (int i = 0; i < engine->ErrorCount(); ++i) {
        if (engine->Errors(i).ErrorCode != dbierr::KeyViol)
            continue;
        if (MsgError(
                caption,
                QStringLiteral("Záznam nelze uložit, číslo dokladu je již použité. Zvýšit číslo dokladu?"),
                mb::YESNO) == IDYES) {
            TField *oznaceni =
                dataSet->FieldByName(pz ? QStringLiteral("DokladS") : QStringLiteral("Doklad"));
            TField *rada =
                dataSet->FieldByName(pz ? QStringLiteral("DoklSRada") : QStringLiteral("DoklRada"));
            TField *cislo =
                dataSet->FieldByName(pz ? QStringLiteral("DoklSCislo") : QStringLiteral("DoklCislo"));
            const QString dalsi = IncAlphaNumCode(cislo->AsString());
            oznaceni->SetAsString(rada->AsString() + dalsi);
            // The designation's own rule splits it when the document has one; the key must move
            // with it in any case, or the next save meets the same key.
            if (cislo->AsString() != dalsi)
                cislo->SetAsString(dalsi);
        }
        action = daAbort;
    }
}

// ---- shared services -------------------------------------------------------------------------

bool TdmC::KontrolaNeulozenych() {
    QString names;
    bool any = false;
    if (TdmL *l = dmL())
        any = l->NeulozeneSeznamy(names);
    if (AddTableInEdit(taPZ, names))
        any = true;
    if (any)
        ShowNeulozeneSeznamy(names);
    return any;
}

void TOznaceniDokladu::ZvysVUlozeni() {
    TdmL *l = dmL();
    if (!l || m_odlozena)
        return;
    m_zvyseno = l->ZapisCisloRady(m_rada, m_cislo);
}

bool TOznaceniDokladu::ZvysCisloRady() {
    if (std::exchange(m_zvyseno, false))
        return true;
    TdmL *l = dmL();
    if (!l)
        return false;
    if (!m_odlozena)
        return l->ZvysCisloRady(m_rada, m_cislo);
    if (m_rada.isEmpty())
        return true;
    auto it = m_odlozena->find(m_rada);
    if (it == m_odlozena->end()) {
        TOdlozenaRada rada;
        std::optional<QString> pristi;
        try {
            pristi = l->PristiCisloRady(m_rada);
        } catch (const std::exception &e) {
            // The list cannot be read here: the record raises its series itself, which reports
            // what stops it.
            qCWarning(lcAccounting).noquote() << "series" << m_rada << "of an import:" << MessageOf(e);
            return l->ZvysCisloRady(m_rada, m_cislo);
        }
        rada.Pristi = pristi;
        it = m_odlozena->insert(m_rada, rada);
    }
    if (it->Pristi && PorovnejCislaDokladu(*it->Pristi, m_cislo) <= 0) {
        it->Pristi = IncAlphaNumCode(m_cislo);
        it->Posunulo = m_cislo;
    }
    return it->Pristi.has_value();
}

void TOznaceniDokladu::OdlozZvyseni() {
    m_odlozena.emplace();
}

void TOznaceniDokladu::ZvysOdlozena() {
    if (!m_odlozena)
        return;
    const QHash<QString, TOdlozenaRada> odlozena = std::move(*m_odlozena);
    m_odlozena.reset();
    TdmL *l = dmL();
    if (!l)
        return;
    for (auto it = odlozena.cbegin(); it != odlozena.cend(); ++it)
        if (!it->Posunulo.isEmpty())
            l->ZvysCisloRady(it.key(), it->Posunulo);
}

int TdmC::PocetPZDleVarSym(const QString &varSym, QString &dokladS) {
    dokladS.clear();
    try {
        if (m_pametPZ) {
            if (!m_pzDleVarSym) {
                // Every symbol in one pass; a failure leaves nothing remembered and goes to
                // the warning below, as one item's query did.
                auto symboly = std::make_unique<QHash<QString, QPair<int, QString>>>();
                TQuery query;
                query.SQL().SetText(QStringLiteral("SELECT VarSym,DokladS FROM %1").arg(SQLTableName(taPZ)));
                query.Open();
                for (; !query.Eof(); query.Next()) {
                    const QString symbol = query.Fields()[0]->AsString();
                    if (symbol.isEmpty())
                        continue;
                    auto &[pocet, prvni] = (*symboly)[symbol];
                    if (pocet++ == 0)
                        prvni = query.Fields()[1]->AsString();
                }
                m_pzDleVarSym = std::move(symboly);
            }
            const auto it = m_pzDleVarSym->constFind(varSym);
            if (it == m_pzDleVarSym->cend())
                return 0;
            if (it->first == 1)
                dokladS = it->second;
            return it->first;
        }
        TQuery query;
        query.SQL().SetText(
            QStringLiteral("SELECT VarSym,DokladS FROM %1 WHERE VarSym = :VarSym").arg(SQLTableName(taPZ)));
        query.ParamByName(QStringLiteral("VarSym")).SetAsString(varSym);
        query.Open();
        int count = 0;
        QString first;
        for (; !query.Eof(); query.Next()) {
            if (count == 0)
                first = query.Fields()[1]->AsString();
            ++count;
        }
        if (count == 1)
            dokladS = first;
        return count;
    } catch (const std::exception &e) {
        qCWarning(lcAccounting).noquote()
            << "receivables of variable symbol" << varSym << ":" << MessageOf(e);
        return 0;
    }
}

bool TdmC::PametujPZDleVarSym(bool pametovat) {
    const bool bylo = m_pametPZ;
    m_pametPZ = pametovat;
    m_pzDleVarSym.reset(); // read afresh at the next import's first item
    return bylo;
}

void TdmC::UhrazenaDPH(double &dphZ, double &dphS, const QString &dokladS) {
    dphZ = dphS = 0;
    try {
        long double z = 0, s = 0;
        for (TTable *table : {static_cast<TTable *>(taPokladna), static_cast<TTable *>(taBankaP),
                              static_cast<TTable *>(taIntDokl)}) {
            TQuery query;
            query.SQL().SetText(QStringLiteral("SELECT SUM(DPHz),SUM(DPHs) FROM %1 WHERE DokladS = :DokladS")
                                    .arg(SQLTableName(table)));
            query.ParamByName(QStringLiteral("DokladS")).SetAsString(dokladS);
            query.Open();
            z += query.Fields()[0]->AsFloat();
            s += query.Fields()[1]->AsFloat();
        }
        dphZ = double(RoundEx(-2, z));
        dphS = double(RoundEx(-2, s));
    } catch (const std::exception &e) {
        qCWarning(lcAccounting).noquote() << "VAT paid on" << dokladS << ":" << MessageOf(e);
    }
}
