/*
 * Builds the tables and data sources of an accounting unit, hangs the rules on them, and answers
 * questions about the unit's settings, periods, pick lists and unsaved edits. The constructor
 * depends on its order: tables, then sources, then links and rules, and the notification hubs
 * last. Settings are read through FirmaPole from the current row of taFirma, so until OpenDatasets
 * has opened that table they come back empty or 0. Imported rows are completed first and then put
 * through the registers' own checks, which report into error and warning lists shared with the
 * typed saves.
 */
#include "registers/DmL.h"

#include "lib/Cleanup.h"
#include "lib/DataSetUtils.h"
#include "lib/DateCompletion.h"
#include "lib/FTable.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/StoreEvents.h"
#include "platform/core/Application.h"
#include "platform/core/Exceptions.h"
#include "platform/db/FieldConvert.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "registers/CodeNames.h"
#include "registers/OlderImport.h"
#include "registers/RegisterChecks.h"
#include "system/AgendaHelpers.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/DmLsys.h"
#include "system/FolderLayout.h"
#include "system/Logging.h"
#include "system/NotifyEvents.h"
#include "system/OlderInstallations.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "system/Users.h"

namespace {

// One entry of a pick list: a code and its text.
struct TKodText {
    // Neither pointer is owned. A null text stands for the unit's own word for the cash desk,
    // which SeznamHodnot puts in.
    const char16_t *kod;
    const char16_t *text;
};

using TSeznam = std::vector<TKodText>;

void Pridej(TSeznam &seznam, std::initializer_list<TKodText> entries) {
    seznam.insert(seznam.end(), entries.begin(), entries.end());
}

// Goes through the whole list even after a hit, so that the names cover every table in edit and
// the user sees them at once. Null entries are skipped, which lets callers pass a table that may
// not exist.
bool AnyInEdit(std::initializer_list<TDataSet *> tables, QString &names) {
    bool any = false;
    for (TDataSet *table : tables)
        if (table && AddTableInEdit(table, names))
            any = true;
    return any;
}

} // namespace

// Only "H", a household, has its own set of words. Any other type, the empty one included, gets
// the business words, so the function can be called before a unit is known.
TTextyVarianty TextyVariantyPro(const QString &typOrganizace) {
    TTextyVarianty t;
    if (typOrganizace == u"H") {
        t.Pokladna = QStringLiteral("Hotovost");
        t.PohledavkyAZavazky = QStringLiteral("Plánované příjmy a výdaje");
        t.DruhyUctovani = QStringLiteral("Druhy příjmů a výdajů");
        t.SloupcePD = QStringLiteral("Skupiny příjmů a výdajů");
        t.Strediska = QStringLiteral("Místa");
        t.Vykony = QStringLiteral("Činnosti");
        t.Zakazky = QStringLiteral("Osoby");
        // The placeholders %s, %f, %s must keep their kinds and order in both variants, since the
        // same arguments are to fit either text.
        t.PrevzitHodnoty =
            QStringLiteral("Převzít hodnoty údajů podle záznamu plánovaných příjmů a výdajů?\r\n"
                           "doklad: %s, částka: %f, firma: %s");
        t.Denik = QStringLiteral("Peněžní deník");
        t.FirmyGen = QStringLiteral("domácnosti");
        return t;
    }
    t.Pokladna = QStringLiteral("Pokladna");
    t.PohledavkyAZavazky = QStringLiteral("Pohledávky a závazky");
    t.DruhyUctovani = QStringLiteral("Druhy účtování");
    t.SloupcePD = QStringLiteral("Sloupce peněžního deníku");
    t.Strediska = QStringLiteral("Střediska");
    t.Vykony = QStringLiteral("Výkony");
    t.Zakazky = QStringLiteral("Zakázky");
    t.PrevzitHodnoty = QStringLiteral("Převzít hodnoty údajů podle záznamu pohledávek a závazků?\r\n"
                                      "doklad: %s, částka: %f, firma: %s");
    // The one business word that depends on the kind of bookkeeping.
    t.Denik = IsPodvojneUcetnictvi(typOrganizace) ? QStringLiteral("Účetní deník")
                                                  : QStringLiteral("Peněžní deník");
    t.FirmyGen = QStringLiteral("firmy");
    return t;
}

// Null when there is no application or its module is not a TdmL. Use it where a missing unit is
// normal, and ModulL() where the work cannot go on without one.
TdmL *dmL() {
    return HasSystemApp() ? qobject_cast<TdmL *>(SystemApp().DataModules().dmL()) : nullptr;
}

TdmL &ModulL() {
    TdmL *l = dmL();
    if (!l)
        throw Exception(QStringLiteral("Není otevřena žádná účetní jednotka."));
    return *l;
}

// ---- making and freeing ----------------------------------------------------------------------

TdmL::TdmL(QObject *parent) : TdmAbsSL(parent), m_texty(TextyVariantyPro(QString())) {
    // The texts start with the business wording of an empty type; NactiTextyVarianty replaces them
    // once a unit is open.
    setObjectName(QStringLiteral("dmL"));
    dbS->setObjectName(QStringLiteral("dbS"));
    dbS->SetDatabaseName(QStringLiteral("VarnelLS"));
    // The engine writes every change at once, which is the dirty-read isolation the company
    // database asks for.
    dbL->SetDatabaseName(QStringLiteral("VarnelLL"));

    // Made before anything else, because the sources, the links and the rules below all take these
    // pointers. All of the tables created by name here belong to dbS except taAgendy, which lives
    // in dbL.
    taAdresy = NewAdresyTable();
    taAdrUct = NewFTable("taAdrUct", dbS, "LADRUCT.DB");
    taAdrOs = NewFTable("taAdrOs", dbS, "LADROS.DB");
    taDoklRady = NewFTable("taDoklRady", dbS, "LDOKLADY.DB");
    taDruhy = NewFTable("taDruhy", dbS, "LDRUHY.DB");
    taMeny = NewFTable("taMeny", dbS, "LMENY.DB");
    taSDph = NewFTable("taSDph", dbS, "LSDPH.DB");
    taSkZazPv = NewFTable("taSkZazPv", dbS, "LSKZAZPV.DB");
    taSkZPv11 = NewFTable("taSkZPv11", dbS, "LSKZPV11.DB");
    taFirma = NewFTable("taFirma", dbS, "LFIRMA.DB");
    taFirmaUct = NewFirmaUctTable();
    taRozvrh = NewRozvrhTable();
    taTridy = NewFTable("taTridy", dbS, "LTRIDY.DB");
    taSloupce = NewFTable("taSloupce", dbS, "LSLOUPCE.DB");
    taAlgoritmy = NewFTable("taAlgoritmy", dbS, "LALGORIT.DB");
    taTexty = NewFTable("taTexty", dbS, "LTEXTY.DB");
    taStred = NewFTable("taStred", dbS, "LSTRED.DB");
    taVykony = NewFTable("taVykony", dbS, "LVYKONY.DB");
    taZakazky = NewFTable("taZakazky", dbS, "LZAKAZKY.DB");
    taAgendy = NewFTable("taAgendy", dbL, "LAGENDY.DB");

    for (TFTable *table : {taAdresy, taDruhy, taMeny, taFirma, taSloupce, taAlgoritmy})
        table->SetInitNullValues(false);
    // The settings are a single row that FirmaPole and its callers count on, so deleting is
    // switched off for this table.
    taFirma->SetExMode(emNoDelete);
    taFirma->SetConfirmUsrPost(false);
    taTexty->SetConfirmUsrPost(false);

    dsAdresy = NewSource("dsAdresy", taAdresy);
    dsAdrUct = NewSource("dsAdrUct", taAdrUct);
    dsAdrOs = NewSource("dsAdrOs", taAdrOs);
    dsDoklRady = NewSource("dsDoklRady", taDoklRady);
    dsDruhy = NewSource("dsDruhy", taDruhy);
    dsMeny = NewSource("dsMeny", taMeny);
    dsSDph = NewSource("dsSDph", taSDph);
    dsSkZazPv = NewSource("dsSkZazPv", taSkZazPv);
    dsFirma = NewSource("dsFirma", taFirma);
    dsFirmaUct = NewSource("dsFirmaUct", taFirmaUct);
    dsRozvrh = NewSource("dsRozvrh", taRozvrh);
    dsTridy = NewSource("dsTridy", taTridy);
    dsSloupce = NewSource("dsSloupce", taSloupce);
    dsAlgoritmy = NewSource("dsAlgoritmy", taAlgoritmy);
    dsTexty = NewSource("dsTexty", taTexty);
    dsStred = NewSource("dsStred", taStred);
    dsVykony = NewSource("dsVykony", taVykony);
    dsZakazky = NewSource("dsZakazky", taZakazky);

    // The bank accounts and contact persons of the current address.
    for (TFTable *detail : {taAdrUct, taAdrOs}) {
        // The index, the master field and the link must name the same column: the detail shows the
        // rows whose Firma equals that of the current address. WriteOCHECKRules describes the same
        // two links and has to change with them.
        detail->SetIndexFieldNames(QStringLiteral("Firma"));
        detail->SetMasterSource(dsAdresy);
        detail->SetMasterFields(QStringLiteral("Firma"));
    }

    // Field objects are prepared at opening time, not here, because they are made from the table's
    // file.
    taDoklRady->BeforeOpen = [this](TDataSet *) { PrepareDoklRadyFields(); };
    taFirma->BeforeOpen = [this](TDataSet *) { PrepareFirmaFields(); };
    InstallDoklRadyRules();
    InstallFirmaRules();
    InstallDruhyRules();
    InstallMenyRules();
    InstallSDphRules();
    InstallJednoducheSeznamyRules();
    InstallRozvrhRules();
    InstallTridyRules();
    InstallSloupceRules();
    InstallAlgoritmyRules();
    InstallAdresyRules();
    InstallFirmaUctRules();

    // Comes after the sources have been made. Hub() looks a source up in this object, so a source
    // added to the module needs an entry here if it is to be found; dsFirma is not in the list.
    m_hubs = std::make_unique<TNotifyHubs>();
    for (TDataSource *source :
         {dsAdresy, dsAdrUct, dsAdrOs, dsDoklRady, dsDruhy, dsMeny, dsSDph, dsSkZazPv, dsFirmaUct, dsRozvrh,
          dsTridy, dsSloupce, dsAlgoritmy, dsTexty, dsStred, dsVykony, dsZakazky})
        m_hubs->Add(source);
}

// Written here because deleting the object held by m_hubs needs the complete TNotifyHubs type.
TdmL::~TdmL() = default;

TNotifyEvents *TdmL::Hub(TDataSource *source) const {
    return m_hubs->Hub(source);
}

void TdmL::PrepareFirmaFields() {
    // Persistent fields made once from the file, so that the date fields keep their text
    // handler while the table is closed and opened again.
    if (!CreatePersistentFields(taFirma))
        return;
    for (TField *field : taFirma->Fields())
        if (field->DataType() == ftDate)
            field->OnSetText = [](TField *sender, const QString &text) { DatumSetText(sender, text); };
    // Reached only on the call that made the fields, so the rules are prepared once and not at
    // every opening.
    PrepareFirmaRules();
}

// ---- the open unit ---------------------------------------------------------------------------

bool TdmL::JeFirmaOtevrena() {
    return HasSystemApp() && IsFirmaOpen();
}

QString TdmL::TypOrganizace() {
    // The empty type makes JeDomacnost answer no, so callers need no test of their own for a
    // missing application.
    if (!HasSystemApp())
        return {};
    return SystemApp().Providers().UnitData().CurrentFirmaTypOrganizace();
}

bool TdmL::JeDomacnost() {
    return TypOrganizace() == u"H";
}

bool TdmL::JePodvojne() {
    return IsPodvojneUcetnictvi(TypOrganizace());
}

// ---- overrides -------------------------------------------------------------------------------

void TdmL::OpenDatasets() {
    // The addresses open before their persons and bank accounts, which are linked to them as
    // details.
    for (TFTable *table : {taAgendy, taMeny, taStred, taVykony, taZakazky, taRozvrh, taDoklRady, taTridy,
                           taSloupce, taDruhy, taAdresy, taAdrOs, taAdrUct, taFirma, taFirmaUct, taTexty})
        OtevriTabulku(table);

    // Must follow the loop: with taFirma still closed FirmaDatum would give 0 for both dates, and
    // the period check below would be switched off.
    const TDateTime od(FirmaDatum("ZpracovavaneObdobiOd"));
    const TDateTime doo(FirmaDatum("ZpracovavaneObdobiDo"));
    SetPeriod(od, doo);
    // One bound is enough to switch the check on. With a start of 100 and no end, day 99 fails and
    // day 100 passes.
    SetPeriodCheck(od > 0 || doo > 0);

    if (auto *lsys = qobject_cast<TdmLsys *>(HasSystemApp() ? SystemApp().DataModules().dmLsys() : nullptr))
        if (!lsys->InitKeyGen(taTexty))
            qCWarning(lcSystem) << "key generator of LTEXTY not ready";
}

void TdmL::NastavPotvrzovani(bool confirmPost, bool confirmDelete) {
    // The base call comes first so that the settings below win. Document series ask for
    // confirmation and the settings row does not, whatever the arguments say.
    TdmAbs::NastavPotvrzovani(confirmPost, confirmDelete);
    taTexty->SetConfirmUsrPost(confirmPost);
    taTexty->SetConfirmUsrDelete(confirmDelete);
    taDoklRady->SetConfirmUsrPost(true);
    taFirma->SetConfirmUsrPost(false);
}

void TdmL::WriteOCHECKRules(TExIniFile &ini) {
    const QString firma = QStringLiteral("Firma");
    ZapisVazbuOCHECK(ini, taAdrUct, taAdresy, 1, firma, firma);
    ZapisVazbuOCHECK(ini, taAdrOs, taAdresy, 1, firma, firma);
}

void TdmL::FirmaChanged() {
    NactiTextyVarianty();
}

void TdmL::NactiTextyVarianty() {
    // With no unit open the last texts stay in use, so the captions are never empty.
    if (JeFirmaOtevrena())
        m_texty = TextyVariantyPro(TypOrganizace());
}

bool TdmL::ExportsStoredFields(const TTable *table, QStringList &derived) const {
    // Emptied first, so a table that is not this module's returns false with no names left from an
    // earlier call. For its own tables the list names the columns whose values the program works
    // out itself.
    derived.clear();
    const QList<TTable *> tabulky = Tables();
    if (!tabulky.contains(const_cast<TTable *>(table)))
        return false;
    // What every save stamps (when and by whom the row was written) and the grid's mark.
    derived = {QStringLiteral("Zmeneno"), QStringLiteral("Vyber"), QStringLiteral("UID")};
    // What the postings, the documents' saves and the maintenance sum, and what the save of an
    // account or a note gives.
    if (table == taDruhy)
        derived << QStringLiteral("Obrat");
    else if (table == taSloupce) // the budget: its kinds' budgets summed
        derived << QStringLiteral("Obrat") << QStringLiteral("Rozpocet");
    else if (table == taDoklRady)
        derived << QStringLiteral("PS") << QStringLiteral("Prijem") << QStringLiteral("Vydej");
    else if (table == taRozvrh)
        derived << QStringLiteral("SU") << QStringLiteral("AU") << QStringLiteral("PocetAU")
                << QStringLiteral("PSMD") << QStringLiteral("PSD") << QStringLiteral("ObratMD")
                << QStringLiteral("ObratD");
    else if (table == taAdresy)
        derived << QStringLiteral("PoznKlic");
    else if (table == taAdrOs)
        derived << QStringLiteral("CisPozn");
    return true;
}

QString TdmL::CompleteImportedRecord(TTable *table) {
    // The parts of the account number have to be filled in before the check reads the row, because
    // an import need not bring them.
    if (table == taRozvrh)
        DoplnCastiUctu(table);
    return KontrolaImportovaneho(table);
}

// An empty string accepts the line; anything else is the reason for refusing it. The steps run
// from refusal through completion to the register's check, so the check sees the row as it would
// be saved.
QString TdmL::CompleteImportedLine(TTable *table, const std::vector<TField *> &zadana) {
    const auto zadano = [&](const char *name) { return Zadano(table, zadana, name); };
    // Asked before any value is touched, so a refused line leaves the row as it was.
    if (table == taSloupce)
        if (QString odmitnuti = ZmenaSloupcuOdmitnuta(); !odmitnuti.isEmpty())
            return odmitnuti;
    // Comes before the completions below, so that they work with the final spelling.
    VelkaPismenaZadanych(zadana);
    // The place is derived only when the line brought a postal code; otherwise an import of other
    // columns would rewrite it.
    if ((table == taAdresy || table == taAdrOs) && zadano("PSC")) {
        PodleZmenenych(zadana, {"PSC"}, [&] { MistoPodlePSC(table); });
    } else if (table == taFirmaUct && zadano("PouzivaHB")) {
        PodleZmenenych(zadana, {"PouzivaHB"}, [&] { HomebankingUctu(); });
    } else if (table == taDoklRady && table->State() == dsEdit &&
               (zadano("Agenda") || zadano("TypDokladu"))) {
        // Asked only for an existing row, because a new series has no earlier state in m_oldRada
        // that a change could contradict.
        if (const QString duvod = ZmenaRadyOdmitnuta(m_oldRada); !duvod.isEmpty())
            return duvod;
    }
    return CompleteImportedRecord(table);
}

void TdmL::EditImportedRecord(TTable *table) {
    // Only the columns of the cash journal need the special path below; other tables use the base
    // method.
    if (table != taSloupce) {
        TdmAbsSL::EditImportedRecord(table);
        return;
    }
    {
        // The handler is taken out so that this Edit() does not start what a user's edit starts.
        // The cleanup puts it back at the end of the block, also when Edit() throws.
        const TDataSetNotifyEvent editace = std::exchange(table->BeforeEdit, nullptr);
        const TScopeCleanup zpet([&] { table->BeforeEdit = editace; });
        table->Edit();
    }
    // Kept by hand since the handler did not run. It must be read now, before the import writes a
    // new code over it.
    m_oldKodSloupce = table->FieldByName(QStringLiteral("Sloupec"))->AsString();
}

bool TdmL::NumberedField(const TTable *table, const TField *field) const {
    // Column names are compared without regard to case, so "FIRMA" from an import counts too.
    return (table == taAdresy && field->FieldName().compare(u"Firma", Qt::CaseInsensitive) == 0) ||
           TdmAbsSL::NumberedField(table, field);
}

// Returns the first error of the row or an empty string. Each listed method gets a null field,
// which asks for the check of the whole record.
QString TdmL::KontrolaImportovaneho(TTable *table) {
    // The algorithms do not use the shared lists: their own routine adjusts the row and returns
    // the refusal itself.
    if (table == taAlgoritmy)
        return UpravRadekAlgoritmu();
    // The registers whose typed save runs a check into the shared lists; the persons of the
    // address book, the texts, the cost centres, activities and jobs and the VAT types have none.
    const std::pair<TTable *, void (TdmL::*)(TField *)> kontroly[] = {
        {taAdresy, &TdmL::ProvedKontrolyAdresy},     {taAdrUct, &TdmL::ProvedKontrolyAdrUct},
        {taDoklRady, &TdmL::ProvedKontrolyRady},     {taDruhy, &TdmL::ProvedKontrolyDruhu},
        {taMeny, &TdmL::ProvedKontrolyMeny},         {taRozvrh, &TdmL::ProvedKontrolyUctu},
        {taTridy, &TdmL::ProvedKontrolyTridy},       {taSloupce, &TdmL::ProvedKontrolySloupce},
        {taFirmaUct, &TdmL::ProvedKontrolyFirmaUct}, {taFirma, &TdmL::ProvedKontrolyNastaveni}};
    for (const auto &[tabulka, kontrola] : kontroly) {
        if (table != tabulka)
            continue;
        (this->*kontrola)(nullptr);
        // The lists are read before ZacniKontroly empties them below; the error text is a copy and
        // outlives that. Cutting five characters turns "LM01 U měny" into "U měny".
        TDataModules &modules = SystemApp().DataModules();
        // The list's line is the check's code, a blank and its text. The warnings, which let a
        // typed save pass, let the row pass and are listed with its line.
        const QString chyba = modules.Errors.empty() ? QString() : modules.Errors.front().Text.mid(5);
        // A refused row reports only its error, so its warnings are passed on only when there is
        // none.
        if (chyba.isEmpty())
            for (const TCheckLine &radek : modules.Warnings)
                UpozorneniImportu(radek.Text.mid(5));
        ZacniKontroly(); // nothing of the import's checks is left for the next typed save
        return chyba;
    }
    return {};
}

bool TdmL::GetLookupValues(TField *field, QStringList &list, int &index) {
    return SeznamHodnot(field, list, index);
}

void TdmL::PocetKrokuImportuZorv(int, const TImportStepCount &announce) {
    // The callback may be empty, in which case nothing is announced.
    if (announce)
        announce(1);
}

void TdmL::PocetKrokuImportuDos(int number, const TImportStepCount &announce) {
    if (announce)
        announce(number >= 8 ? 16 : 17);
}

// ---- pick lists ------------------------------------------------------------------------------

bool TdmL::SeznamHodnot(TField *field, QStringList &list, int &index) {
    // Refusing here leaves the caller's list and index untouched; after this point both are
    // rebuilt.
    if (!field || !JeFirmaOtevrena())
        return false;
    list.clear();
    index = -1;
    const bool domacnost = JeDomacnost();
    const QString name = field->FieldName();
    TSeznam seznam;
    // The word for the cash desk depends on the type of unit, so it is taken from m_texty and used
    // wherever an entry has no text.
    QString pokladna = m_texty.Pokladna;
    if (name == u"Agenda") {
        // The null text is replaced with the word above when the lines are built.
        seznam.push_back({u"P", nullptr});
        Pridej(seznam, {{u"B", u"Bankovní výpisy"}});
        // A household keeps no invoices, orders or stock, so it is offered fewer agendas.
        if (domacnost)
            Pridej(seznam, {{u"PZ", u"Plánované příjmy a výdaje"}, {u"PP", u"Příkazy k úhradě"}});
        else
            Pridej(seznam, {{u"ID", u"Interní doklady"},
                            {u"PP", u"Příkazy k úhradě"},
                            {u"PZ", u"Pohledávky a závazky"},
                            {u"PF", u"Přijaté faktury"},
                            {u"VF", u"Vydané faktury"},
                            {u"UO", u"Uzávěrkové operace"},
                            {u"O", u"Objednávky"},
                            {u"SO", u"Skladové operace"}});
    } else if (name == u"Plneni") {
        Pridej(seznam, {{u"P", u"přijaté plnění"}, {u"U", u"uskutečněné plnění"}, {u"V", u"vrácená daň"}});
    } else if (name == u"SmerPlatby") {
        Pridej(seznam, {{u"P", u"Příjem"}, {u"V", u"Výdej"}});
    } else if (name == u"Typ") {
        // A household has no other income and expenses (OP, OV).
        for (const TKodNazev &typ : kTypySloupcu)
            if (!domacnost || typ.kod[0] != u'O')
                seznam.push_back({typ.kod, typ.nazev});
    } else if (name == u"TypUctu") {
        Pridej(seznam, {{u"A", u"Aktivní"},
                        {u"P", u"Pasivní"},
                        {u"R", u"Rozvahový"},
                        {u"N", u"Nákladový"},
                        {u"V", u"Výnosový"},
                        {u"Z", u"Závěrkový"},
                        {u"O", u"Ostatní"}});
    } else if (name == u"ZpusobUctovani") {
        Pridej(seznam, {{u"A", u"Automaticky"}, {u"N", u"Neúčtovat"}, {u"P", u"Později"}, {u"?", u"Nevím"}});
    } else if (name == u"TypDokladu") {
        for (const TKodNazev &typ : kTypyDokladuNazvy)
            seznam.push_back({typ.kod, typ.nazev});
    } else if (name == u"TypUzavOp") {
        for (const TKodNazev &typ : kTypyUzavOp)
            seznam.push_back({typ.kod, typ.nazev});
    } else if (name == u"TypDokladuDPH") {
        Pridej(seznam, {{u"B", u"běžné doklady"},
                        {u"J", u"zjednodušené doklady"},
                        {u"D", u"dobropisy a vrubopisy"},
                        {u"O", u"opravné doklady"},
                        {u"P", u"doklady o použití"},
                        {u"Z", u"doklady pro opravu základu daně"}});
    } else if (name == u"TypPrijmu") {
        Pridej(seznam, {{u"P", u"Příjmy a výdaje z podnikatelské činnosti"},
                        {u"Z", u"Příjmy ze závislé činnosti"},
                        {u"K", u"Příjmy z kapitálového majetku"},
                        {u"N", u"Příjmy z pronájmu"},
                        {u"O", u"Ostatní příjmy"}});
    } else if (name == u"FormatHB") {
        Pridej(seznam, {{u"ABO", u"formát ABO (eBanka: eKomunikátor, ČSOB: Homebanking 24)"},
                        {u"ABOOL", u"formát ABO (ČS: OfficeLine, KB: KB DATA, UB: I-Banka)"},
                        {u"MBEST", u"formát MBEST (KB: M-BEST, BEST KB, Moje banka)"},
                        {u"CITIBANK", u"formát banky CITIBANK"}});
    }
    // Codes are padded to the width of the field, which lines the texts up and lets a stored value
    // be compared with the start of a line. With a width of 2, "P" becomes "P " followed by " ...
    // " and the text.
    const int size = field->Size();
    for (const TKodText &entry : seznam) {
        const QString text = entry.text ? QString::fromUtf16(entry.text) : pokladna;
        list << QString::fromUtf16(entry.kod).leftJustified(size, u' ') + QStringLiteral(" ... ") + text;
    }
    // Padded in the same way, because a short code may begin a longer one: with a width of 8,
    // "ABO" is followed by five blanks and does not match the line of "ABOOL". The first match
    // wins; without one the index stays -1.
    const QString current = field->AsString().leftJustified(size, u' ');
    for (int i = 0; i < list.size(); ++i)
        if (list[i].startsWith(current)) {
            index = i;
            break;
        }
    // A field name with no branch above leaves the list empty, and false tells the caller that
    // there is nothing to pick from.
    return !list.isEmpty();
}

// ---- periods ---------------------------------------------------------------------------------

TField *TdmL::FirmaPole(const char *fieldName) {
    // LFIRMA holds the unit's one settings row.
    if (!taFirma->Active() || taFirma->IsEmpty())
        return nullptr;
    return taFirma->FieldByName(QLatin1String(fieldName));
}

QVariant TdmL::FirmaValue(const char *fieldName) {
    // A closed or empty table gives an invalid variant, which callers read as false or as empty
    // text. A setting that cannot be read therefore acts as switched off.
    TField *field = FirmaPole(fieldName);
    return field ? field->AsVariant() : QVariant();
}

double TdmL::FirmaDatum(const char *fieldName) {
    TField *field = FirmaPole(fieldName);
    // An empty date and an unreadable one both become 0, which the period methods below take as no
    // bound.
    return field && !field->IsNull() ? field->AsDateTime().value() : 0.0;
}

bool TdmL::JeDruhPS(const QString &druh) {
    const QString druhPS = FirmaValue("DruhPS").toString().trimmed();
    // An unset DruhPS matches nothing; without the first test a blank kind would equal it.
    return !druhPS.isEmpty() && druh.trimmed() == druhPS;
}

bool TdmL::VeSledovanemObdobi(TDateTime date) {
    const double od = FirmaDatum("SledovaneObdobiOd");
    const double doo = FirmaDatum("SledovaneObdobiDo");
    // Without bounds every date is in the period. Otherwise both bounds belong to it and a missing
    // one leaves its side open: from 100 with no end, 99 is out and 100 is in.
    if (od <= 0 && doo <= 0)
        return true;
    if (od > 0 && date < od)
        return false;
    return doo <= 0 || date <= doo;
}

bool TdmL::MimoObdobiDPH(TDateTime date1, TDateTime date2) {
    const double od = FirmaDatum("ObdobiDPHOd");
    const double doo = FirmaDatum("ObdobiDPHDo");
    // A date of 0 or less counts as not filled in and is never outside. For a period from 30 to
    // 60, day 61 is outside, while 30, 60 and 0 are not.
    const auto outside = [od, doo](double date) {
        return date > 0 && ((od > 0 && date < od) || (doo > 0 && date > doo));
    };
    // One of the two dates outside the period is enough.
    return outside(date2) || outside(date1);
}

bool TdmL::VZpracovavanemObdobi(TField *dateField) const {
    // An empty date passes here, as does any date while the check is off; whether the date must be
    // filled in is a separate matter.
    if (!PeriodCheck() || !dateField || dateField->IsNull())
        return true;
    const double value = dateField->AsDateTime();
    if (value < PeriodFrom())
        return false;
    // Only an end of 0 needs its own test. A start of 0 lets through every date from 0 up without
    // one.
    return !(PeriodTo() != 0 && value > PeriodTo());
}

bool TdmL::InfoZamceniObdobiDPH(QString &note) {
    const bool locked = FirmaValue("ObdobiDPHLocked").toBool();
    // Locking and unlocking keep separate notes, and the one for the present state is returned.
    note = FirmaValue(locked ? "ObdobiDPHLockInfo" : "ObdobiDPHUnlockInfo").toString();
    return locked;
}

void TdmL::OdemkniObdobiDPH() {
    // The write goes past the table's events, so the user's right is checked here.
    KontrolaPravaNastaveni();
    ZapisNastaveni([this] {
        // Unlocking also brings back the bounds held in the two Old fields, so MimoObdobiDPH
        // measures against that period again. The locking note is left alone.
        taFirma->FieldByName(QStringLiteral("ObdobiDPHLocked"))->SetAsBoolean(false);
        taFirma->FieldByName(QStringLiteral("ObdobiDPHOd"))
            ->SetAsVariant(taFirma->FieldByName(QStringLiteral("ObdobiDPHOdOld"))->AsVariant());
        taFirma->FieldByName(QStringLiteral("ObdobiDPHDo"))
            ->SetAsVariant(taFirma->FieldByName(QStringLiteral("ObdobiDPHDoOld"))->AsVariant());
        // The user name is empty without an application; the time is recorded even then. The whole
        // note is cut to 100 characters.
        const QString user = HasSystemApp() ? SystemApp().BoUser().UserName() : QString();
        taFirma->FieldByName(QStringLiteral("ObdobiDPHUnlockInfo"))
            ->SetAsString(
                (user + u' ' + ApplicationNow().toString(QStringLiteral("d.M.yyyy H:mm:ss"))).left(100));
    });
}

void TdmL::OverKlicTextuFaktur() {
    // Declared before the guard below, whose destructor still uses it. The handlers are detached
    // because this is an internal write, not an edit made by the user.
    TStoreEvents store(taFirma);
    store.DetachAll();
    const bool wasActive = taFirma->Active();
    struct Restore {
        TStoreEvents &store;
        TFTable *table;
        bool wasActive;
        // Runs on every way out, the early returns and exceptions included. A table that was open
        // on entry stays open, and the handlers return only after the closing, so that it sets
        // none of them off.
        ~Restore() {
            if (!wasActive && table->Active() && table->State() == dsBrowse)
                table->Close();
            store.AttachAll();
        }
    } restore{store, taFirma, wasActive};
    if (!wasActive)
        taFirma->Open();
    if (taFirma->IsEmpty())
        return;
    auto *lsys = qobject_cast<TdmLsys *>(HasSystemApp() ? SystemApp().DataModules().dmLsys() : nullptr);
    if (!lsys)
        return;
    // Both keys are handled within one edit of the single row and saved together, without asking
    // the user.
    taFirma->First();
    taFirma->Edit();
    try {
        lsys->MemoExists(taFirma->FieldByName(QStringLiteral("TextNadKlic")), true);
        lsys->MemoExists(taFirma->FieldByName(QStringLiteral("TextPodKlic")), true);
        PostNoConfirm(taFirma);
    } catch (...) {
        // Leaves the edit before the exception goes on; the guard closes the table only in the
        // browse state.
        if (taFirma->State() != dsBrowse)
            taFirma->Cancel();
        throw;
    }
}

bool TdmL::JeNapojenoNaDos() {
    const QString path = FirmaValue("VarnelDosPrgPath").toString().trimmed();
    // An empty path answers at once, before the folder is looked at.
    return !path.isEmpty() && IsVarnelDosFolder(path);
}

void TdmL::PrepniTabulkuSkZazPv() {
    // The name is changed while the table is closed, and a table that was closed on entry is not
    // opened.
    const bool active = taSkZazPv->Active();
    taSkZazPv->Close();
    taSkZazPv->SetTableName(QStringLiteral("LSkZazPv.db"));
    if (active)
        taSkZazPv->Open();
}

// ---- guards ----------------------------------------------------------------------------------

bool TdmL::NeulozeneRozvrhAMeny() {
    // Without an open unit there is nothing to guard, and its type, which picks the tables below,
    // is not known.
    if (!JeFirmaOtevrena())
        return false;
    QString names;
    const bool any =
        JePodvojne() ? AnyInEdit({taRozvrh, taTridy, taMeny}, names) : AnyInEdit({taSloupce, taMeny}, names);
    if (any)
        ShowNeulozeneSeznamy(names);
    return any;
}

bool TdmL::NeulozeneMenyABanky() {
    QString names;
    TdmG *g = GlobalDataModule();
    // Banks belong to the global module, which may be absent; AnyInEdit passes over the null. No
    // open unit is required here.
    const bool any = AnyInEdit({taMeny, g ? g->taBanky : nullptr}, names);
    if (any)
        ShowNeulozeneSeznamy(names);
    return any;
}

// Collects the names without showing anything, for callers that join them with others;
// KontrolaNeulozenych adds the message.
bool TdmL::NeulozeneSeznamy(QString &names) {
    names.clear();
    if (!JeFirmaOtevrena())
        return false;
    bool any = AnyInEdit(
        {taFirma, taFirmaUct, taDoklRady, taDruhy, taMeny, taSDph, taAdresy, taAdrOs, taAdrUct, taTexty},
        names);
    // The call stands to the left of || on purpose. With the sides swapped, an earlier hit would
    // skip it and its tables would be missing from the names.
    if (JePodvojne())
        any = AnyInEdit({taTridy, taRozvrh}, names) || any;
    else
        any = AnyInEdit({taSloupce}, names) || any;
    return any;
}

bool TdmL::KontrolaNeulozenych() {
    QString names;
    // True means that something is unsaved and the user has been told, so the caller should not go
    // on.
    if (!NeulozeneSeznamy(names))
        return false;
    ShowNeulozeneSeznamy(names);
    return true;
}

// ---- field text handlers ---------------------------------------------------------------------

void TdmL::DatumSetText(TField *sender, const QString &text) {
    sender->SetAsVariant(StrToDateVar(text, TDateTime::today()));
}

void TdmL::UpCaseText(TField *sender, const QString &text) {
    sender->SetAsString(text.toUpper());
}

namespace {
// Key of the dynamic property that links the next two methods: one marks a field, the other looks
// for the mark.
const char *const kVelkaPismena = "varnelVelkaPismena";
} // namespace

void TdmL::VelkymiPismeny(TField *field) {
    // The handler covers typed text only. The import writes values straight into the fields, so
    // the mark lets VelkaPismenaZadanych find them and do the same for it.
    field->OnSetText = &TdmL::UpCaseText;
    field->setProperty(kVelkaPismena, true);
}

void TdmL::VelkaPismenaZadanych(const std::vector<TField *> &zadana) {
    // Writes only where capitals change something: "ab1" becomes "AB1", while "AB1" is not set
    // again and raises no needless change event. Empty fields stay empty.
    for (TField *field : zadana)
        if (field->property(kVelkaPismena).toBool() && !field->IsNull())
            if (const QString text = field->AsString(); text != text.toUpper())
                field->SetAsString(text.toUpper());
}

void TdmL::FloatSetText(TField *sender, const QString &text) {
    // Blank text empties the field instead of storing 0, so "not entered" stays distinct from
    // zero. A readable number is rounded to two decimals before it is stored: 12.346 becomes
    // 12.35.
    double value = 0;
    if (text.trimmed().isEmpty())
        sender->Clear();
    else if (fieldconv::ParseFloat(text, value))
        sender->SetAsFloat(double(RoundEx(-2, value)));
    else
        sender->SetAsString(text); // the field's own conversion error
}

// ---- import from older installations ---------------------------------------------------------

void TdmL::ImportDAVDR(const QString &catalog, int version, const TImportProgress &progress,
                       const TImportSlozky &slozky) {
    // Availability is asked before anything is imported, so without a provider the user gets a
    // message and the tables stay as they are.
    TImportTabulekProvider &provider = ImportTabulekProvider();
    if (!provider.Dostupny()) {
        MsgError(QString(), ImportNedostupnyText());
        return;
    }
    provider.ImportTabulky(catalog, version, slozky, QStringLiteral("DAVDR"), TImportRutina::Zadna, progress);
}

void TdmL::ImportGROZVRH(const QString &catalog, int version, const TImportProgress &progress,
                         const TImportSlozky &slozky) {
    // The one test covers both imports below, so a missing provider cannot let the first run and
    // stop the second.
    TImportTabulekProvider &provider = ImportTabulekProvider();
    if (!provider.Dostupny()) {
        MsgError(QString(), ImportNedostupnyText());
        return;
    }
    // The chart of accounts needs its own routine, while the document series that follow are taken
    // over without one. An exception in the first import leaves the second undone.
    provider.ImportTabulky(catalog, version, slozky, QStringLiteral("GROZVRH"), TImportRutina::UctovyRozvrh,
                           progress);
    provider.ImportTabulky(catalog, version, slozky, QStringLiteral("GDOKLADY"), TImportRutina::Zadna,
                           progress);
}
