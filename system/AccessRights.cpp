#include "system/AccessRights.h"

#include "lib/MessageBoxes.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "system/ProgramVariant.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "system/Users.h"

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

// ---- Catalogue and tree ---------------------------------------------------------------------

QString TAccessRight::GetPlainCaption() const {
    QString plain = Caption;
    return plain.remove(u'&');
}

const TAccessRight *TAccessRights::Add(qint32 code, const QString &caption, qint32 level,
                                       const QString &hint) {
    m_items.push_back(std::make_unique<TAccessRight>(TAccessRight{code, caption, level, hint}));
    return m_items.back().get();
}

const TAccessRight *TAccessRights::FindByCode(qint32 code) const {
    for (const auto &r : m_items)
        if (r->Code == code)
            return r.get();
    return nullptr;
}

TAccessEntity::TAccessEntity(qint32 id, bool programLevel, const QString &caption, quint8 kinds,
                             Predicate onAvailable)
    : Id(id), Caption(caption), ProgramLevel(programLevel), Kinds(kinds),
      OnAvailable(std::move(onAvailable)) {}

namespace {

TRightRefs refs(const TAccessRights &catalogue, const QList<qint32> &codes) {
    TRightRefs out;
    for (qint32 code : codes) {
        const TAccessRight *r = catalogue.FindByCode(code);
        if (!r)
            throw EAssertionFailed(QStringLiteral("Neznámé právo %1").arg(code));
        out << r;
    }
    return out;
}

bool contains(const TRightRefs &list, qint32 code) {
    return std::any_of(list.cbegin(), list.cend(), [code](const TAccessRight *r) { return r->Code == code; });
}

} // namespace

TAccessEntity &TAccessEntity::AddChild(const TAccessRights &catalogue, qint32 id, bool programLevel,
                                       const QString &caption, quint8 kinds, Predicate onAvailable,
                                       const QList<qint32> &rights, const QList<qint32> &defaultRights,
                                       const QList<qint32> &adminRights, const QList<qint32> &functions,
                                       const QList<qint32> &defaultFunctions,
                                       const QList<qint32> &adminFunctions) {
    auto child = std::make_unique<TAccessEntity>(id, programLevel, caption, kinds, std::move(onAvailable));
    child->Rights = refs(catalogue, rights);
    child->DefaultRights = refs(catalogue, defaultRights);
    child->AdminRights = refs(catalogue, adminRights);
    child->Functions = refs(catalogue, functions);
    child->DefaultFunctions = refs(catalogue, defaultFunctions);
    child->AdminFunctions = refs(catalogue, adminFunctions);
    Children.push_back(std::move(child));
    return *Children.back();
}

const TAccessEntity *TAccessEntity::FindById(qint32 id) const {
    if (Id == id)
        return this;
    for (const auto &child : Children)
        if (const TAccessEntity *found = child->FindById(id))
            return found;
    return nullptr;
}

bool TAccessEntity::IsGroup() const {
    return Rights.size() == 2 && OffersRight(RightNone) && OffersRight(RightAll) && Functions.isEmpty();
}

bool TAccessEntity::OffersRight(qint32 code) const {
    return contains(Rights, code);
}

bool TAccessEntity::OffersFunction(qint32 code) const {
    return contains(Functions, code);
}

bool TAccessEntity::IsAvailable(qint32 firmaId, int kind) const {
    bool available = false;
    if (firmaId == kFirmaSpolecne)
        available = (Kinds & (1u << 2)) != 0;
    else
        available = kind >= 0 && kind <= 7 && (Kinds & (1u << kind)) != 0 && !ProgramLevel;
    if (available && OnAvailable)
        available = OnAvailable(*this, firmaId, kind);
    return available;
}

namespace {

struct CatalogueRow {
    qint32 code;
    const char16_t *caption;
    qint32 level;
    const char16_t *hint;
};

const CatalogueRow kCatalogue[] = {
    {RightNone, u"&žádná práva", 0, u"Uživatel nemá pro danou položku žádná práva."},
    {RightAll, u"&všechna práva", 5, u"Uživatel má pro danou položku všechna práva."},
    {RightLevelNone, u"&žádná práva", 0, u"Uživatel nemá pro danou položku žádná práva."},
    {RightRead, u"&čtení", 1, u"Uživatel má právo prohlížet záznamy, ale nemůže je opravovat ani přidávat."},
    {RightInsert, u"zápis &nových", 2, u"Uživatel má právo prohlížet záznamy a přidávat další."},
    {RightEditOwn, u"zápis a zm&ěna vlastních", 3,
     u"Uživatel má právo prohlížet záznamy, přidávat další a jím vytvořené záznamy opravovat."},
    {RightEditAll, u"zápis a změna v&šech", 4,
     u"Uživatel má právo prohlížet, přidávat další a opravovat všechny záznamy."},
    {RightFull, u"&bez omezení", 5,
     u"Uživatel má právo prohlížet, přidávat další, opravovat a mazat všechny záznamy."},
    {RightZalozit, u"z&aložit", -1, u"Uživatel má právo použít funkci Založit."},
    {RightPouzit, u"pou&žít", -1, u"Uživatel má právo použít funkci Použít."},
    {RightZmenit, u"zm&ěnit", -1, u"Uživatel má právo použít funkci Změnit."},
    {RightSmazat, u"smaza&t", -1, u"Uživatel má právo použít funkci Smazat."},
    {RightHomebanking, u"&homebanking", -1, u"Uživatel má právo použít funkci Homebanking."},
    {RightImport, u"&import", -1, u"Uživatel má právo použít funkci Import."},
    {RightExport, u"&export", -1, u"Uživatel má právo použít funkci Export."},
    {RightImportPostovnichPoukazek, u"import po&štovních poukázek", -1,
     u"Uživatel má právo použít funkci Import poštovních poukázek."},
    {RightZamknoutTiskopis, u"z&amknout tiskopis", -1,
     u"Uživatel má právo použít funkci Zamknout/Odemknout tiskopis."},
    {RightVytisknout, u"vytisknout", -1, u"Uživatel má právo použít funkci Náhled a Tisk."},
    {RightAccessForAll, u"povolit p&řístup ke všem", -1,
     u"Povolit přístup ke všem podle společného nastavení."},
    {RightMixed, u"x", 6, u"Uživatel má kombinaci práv."},
};

// Kinds of book-keeping as bit sets.
constexpr quint8 kAll = 0b111;
constexpr quint8 kSingle = 0b001;
constexpr quint8 kDouble = 0b010;
constexpr quint8 kHousehold = 0b100;
constexpr quint8 kSingleHousehold = 0b101;
constexpr quint8 kSingleDouble = 0b011;

// The rights an entity offers and its presets, in the order of AddChild.
struct Offer {
    QList<qint32> rights, defaultRights, adminRights, functions, defaultFunctions, adminFunctions;
};
const Offer kRecords{{RightLevelNone, RightRead, RightInsert, RightEditOwn, RightEditAll, RightFull},
                     {RightFull},
                     {RightFull},
                     {RightExport, RightImport},
                     {},
                     {RightExport, RightImport}};
const Offer kGroup{{RightNone, RightAll}, {}, {RightAll}, {}, {}, {}};
// Function rights only: offered, new user's, full.
Offer functionsOnly(const QList<qint32> &offered, const QList<qint32> &defaults, const QList<qint32> &admin) {
    return Offer{{}, {}, {}, offered, defaults, admin};
}
// Record levels with extra functions; the new user gets level 15 and homebanking.
Offer recordsWith(const QList<qint32> &functions) {
    QList<qint32> defaults;
    if (functions.contains(RightHomebanking))
        defaults << RightHomebanking;
    return Offer{{RightLevelNone, RightRead, RightInsert, RightEditOwn, RightEditAll, RightFull},
                 {RightFull},
                 {RightFull},
                 functions,
                 defaults,
                 functions};
}

struct EntityRow {
    qint32 id;
    qint32 parent;
    const char16_t *firma;
    const char16_t *domacnost; // null: the same in every variant
    const char16_t *poplatnik;
    bool programLevel;
    quint8 kinds;
    Offer offer;
};

std::vector<EntityRow> entityRows() {
    const Offer banking = recordsWith({RightExport, RightImport, RightHomebanking});
    return {
        {EntitaSoubor, 1, u"Soubor", nullptr, nullptr, true, kAll, kGroup},
        {EntitaSpravceFirem, EntitaSoubor, u"Správce firem", u"Správce domácností", u"Správce poplatníků",
         true, kAll,
         functionsOnly({RightZalozit, RightSmazat, RightAccessForAll}, {RightZalozit, RightSmazat},
                       {RightZalozit, RightSmazat, RightAccessForAll})},
        {EntitaSpravceSestav, EntitaSoubor, u"Správce sestav", nullptr, nullptr, true, kAll,
         functionsOnly({RightPouzit, RightZmenit}, {RightPouzit}, {RightPouzit, RightZmenit})},
        {EntitaUzivatele, EntitaSoubor, u"Správce uživatelů", nullptr, nullptr, true, kAll,
         functionsOnly({RightZalozit, RightZmenit, RightSmazat}, {},
                       {RightZalozit, RightZmenit, RightSmazat})},
        {EntitaImport, EntitaSoubor, u"Import", nullptr, nullptr, true, kAll,
         functionsOnly({RightPouzit}, {RightPouzit}, {RightPouzit})},
        {EntitaUcetnictvi, 1, u"Účetnictví", nullptr, nullptr, false, kAll, banking},
        {EntitaPokladna, EntitaUcetnictvi, u"Pokladna", u"Hotovost", u"Pokladna", false, kAll, kRecords},
        {EntitaBankovniVypisy, EntitaUcetnictvi, u"Bankovní výpisy", nullptr, nullptr, false, kAll,
         recordsWith({RightExport, RightImport, RightImportPostovnichPoukazek, RightHomebanking})},
        {EntitaPrikazyKUhrade, EntitaUcetnictvi, u"Příkazy k úhradě", nullptr, nullptr, false, kAll, banking},
        {EntitaInterniDoklady, EntitaUcetnictvi, u"Interní doklady", nullptr, nullptr, false, kSingleDouble,
         kRecords},
        {EntitaPohledavkyAZavazky, EntitaUcetnictvi, u"Pohledávky a závazky", u"Plánované příjmy a výdaje",
         u"Pohledávky a závazky", false, kAll, kRecords},
        {EntitaDenik, EntitaUcetnictvi, u"Deník", nullptr, nullptr, false, kAll, kRecords},
        {EntitaDruhyUctovani, EntitaUcetnictvi, u"Druhy účtování", u"Druhy příjmů a výdajů",
         u"Druhy účtování", false, kAll, kRecords},
        {EntitaUctovyRozvrh, EntitaUcetnictvi, u"Účtový rozvrh", nullptr, nullptr, false, kDouble, kRecords},
        {EntitaUctoveTridy, EntitaUcetnictvi, u"Účtové třídy", nullptr, nullptr, false, kDouble, kRecords},
        {EntitaAlgoritmyVykazu, EntitaUcetnictvi, u"Algoritmy výkazů", nullptr, nullptr, false, kDouble,
         kRecords},
        {EntitaSkupinyZaznamniPovinnostiDPH, EntitaUcetnictvi, u"Skupiny záznamní povinnosti DPH", nullptr,
         nullptr, false, kSingleDouble, kRecords},
        {EntitaUzaverkoveOperace, EntitaUcetnictvi, u"Uzávěrkové operace", nullptr, nullptr, false, kSingle,
         kRecords},
        {EntitaSloupcePeneznihoDeniku, EntitaUcetnictvi, u"Sloupce peněžního deníku",
         u"Skupiny příjmů a výdajů", u"Sloupce peněžního deníku", false, kSingleHousehold, kRecords},
        {EntitaUzaverkaDat, EntitaUcetnictvi, u"Uzávěrka dat", nullptr, nullptr, false, kAll,
         functionsOnly({RightPouzit}, {RightPouzit}, {RightPouzit})},
        {EntitaKancelar, 1, u"Kancelář", nullptr, nullptr, false, kAll, kRecords},
        {EntitaTiskopisy, EntitaKancelar, u"Tiskopisy", nullptr, nullptr, false, kSingleDouble,
         functionsOnly({RightZalozit, RightZmenit, RightVytisknout, RightSmazat, RightZamknoutTiskopis,
                        RightExport, RightImport},
                       {RightZalozit, RightZmenit, RightVytisknout, RightSmazat, RightZamknoutTiskopis,
                        RightExport, RightImport},
                       {RightZalozit, RightZmenit, RightVytisknout, RightSmazat, RightZamknoutTiskopis,
                        RightExport, RightImport})},
        {EntitaAdresar, EntitaKancelar, u"Adresář", nullptr, nullptr, false, kAll, kRecords},
        {EntitaKnihaJizd, EntitaKancelar, u"Kniha jízd", nullptr, nullptr, false, kAll, kRecords},
        {EntitaSpotreby, EntitaKancelar, u"Spotřeby", nullptr, nullptr, false, kHousehold, kRecords},
        {EntitaKalendar, EntitaKancelar, u"Kalendář", nullptr, nullptr, true, kAll, kRecords},
        {EntitaSeznamyKancelare, EntitaKancelar, u"Seznamy", nullptr, nullptr, false, kAll, kRecords},
        {EntitaVozidla, EntitaSeznamyKancelare, u"Vozidla", nullptr, nullptr, false, kAll, kRecords},
        {EntitaOpakovaneCesty, EntitaSeznamyKancelare, u"Opakované cesty", nullptr, nullptr, false, kAll,
         kRecords},
        {EntitaTypySpotreb, EntitaSeznamyKancelare, u"Typy spotřeb", nullptr, nullptr, false, kHousehold,
         kRecords},
        {EntitaOstatni, 1, u"Ostatní", nullptr, nullptr, false, kAll, kGroup},
        {EntitaNastaveniFirmy, EntitaOstatni, u"Nastavení firmy", u"Nastavení domácnosti",
         u"Nastavení poplatníka", false, kAll, functionsOnly({RightZmenit}, {RightZmenit}, {RightZmenit})},
        {EntitaNastaveniProgramu, EntitaOstatni, u"Nastavení programu", nullptr, nullptr, true, kAll,
         functionsOnly({RightZmenit}, {RightZmenit}, {RightZmenit})},
        {EntitaUdrzbaDat, EntitaOstatni, u"Údržba dat", nullptr, nullptr, false, kAll,
         functionsOnly({RightPouzit}, {RightPouzit}, {RightPouzit})},
        {EntitaZalohovaniDat, EntitaOstatni, u"Zálohování dat", nullptr, nullptr, true, kAll,
         functionsOnly({RightPouzit}, {RightPouzit}, {RightPouzit})},
        {EntitaObnovaDat, EntitaOstatni, u"Obnova dat", nullptr, nullptr, true, kAll,
         functionsOnly({RightPouzit}, {RightPouzit}, {RightPouzit})},
        {EntitaSeznamy, EntitaOstatni, u"Seznamy", nullptr, nullptr, false, kAll, kRecords},
        {EntitaDokladoveRady, EntitaSeznamy, u"Dokladové řady", nullptr, nullptr, false, kAll, kRecords},
        {EntitaMeny, EntitaSeznamy, u"Měny", nullptr, nullptr, false, kAll, kRecords},
        {EntitaStrediska, EntitaSeznamy, u"Střediska", u"Místa", u"Střediska", false, kAll, kRecords},
        {EntitaVykony, EntitaSeznamy, u"Výkony", u"Činnosti", u"Výkony", false, kAll, kRecords},
        {EntitaZakazky, EntitaSeznamy, u"Zakázky", u"Osoby", u"Zakázky", false, kAll, kRecords},
        {EntitaTexty, EntitaSeznamy, u"Texty", nullptr, nullptr, false, kAll, kRecords},
        {EntitaSeznamySpolecne, EntitaOstatni, u"Seznamy společné", nullptr, nullptr, true, kAll, kRecords},
        {EntitaBanky, EntitaSeznamySpolecne, u"Banky", nullptr, nullptr, true, kAll, kRecords},
        {EntitaObce, EntitaSeznamySpolecne, u"Obce", nullptr, nullptr, true, kAll, kRecords},
        {EntitaPravniFormy, EntitaSeznamySpolecne, u"Právní formy", nullptr, nullptr, true, kAll, kRecords},
    };
}

bool alwaysAvailable(const TAccessEntity &, qint32, int) {
    return true;
}

} // namespace

TAccessModel::TAccessModel() {
    for (const CatalogueRow &row : kCatalogue)
        Catalogue.Add(row.code, QString::fromUtf16(row.caption), row.level, QString::fromUtf16(row.hint));
    Tree = std::make_unique<TAccessEntity>(1, false, QStringLiteral("xxx"), 0, nullptr);
    Tree->Rights = refs(Catalogue, kGroup.rights);
    Tree->AdminRights = refs(Catalogue, kGroup.adminRights);
    std::map<qint32, TAccessEntity *> made{{Tree->Id, Tree.get()}};
    for (const EntityRow &row : entityRows()) {
        TAccessEntity *parent = made.at(row.parent);
        const QString firma = QString::fromUtf16(row.firma);
        const QString caption = row.domacnost ? TextPodleVarianty(firma, QString::fromUtf16(row.domacnost),
                                                                  QString::fromUtf16(row.poplatnik))
                                              : firma;
        const Offer &o = row.offer;
        made[row.id] = &parent->AddChild(Catalogue, row.id, row.programLevel, caption, row.kinds,
                                         alwaysAvailable, o.rights, o.defaultRights, o.adminRights,
                                         o.functions, o.defaultFunctions, o.adminFunctions);
    }
}

const TAccessRights &RightsCatalogue() {
    return SystemApp().AccessModel().Catalogue;
}

const TAccessEntity &EntityTree() {
    return *SystemApp().AccessModel().Tree;
}

const QStringList &RightImageNames() {
    static const QStringList names{QStringLiteral("EMPTY"),
                                   QStringLiteral("READ"),
                                   QStringLiteral("READAPPEND"),
                                   QStringLiteral("READAPPENDEDITSELF"),
                                   QStringLiteral("READAPPENDEDITALL"),
                                   QStringLiteral("FULL"),
                                   QStringLiteral("SOME")};
    return names;
}

namespace {

void presetWalk(const TAccessEntity &entity, TOpravneni &rights, bool full) {
    const TRightRefs &levels = full ? entity.AdminRights : entity.DefaultRights;
    const TRightRefs &functions = full ? entity.AdminFunctions : entity.DefaultFunctions;
    for (const TAccessRight *r : entity.Rights)
        if (levels.contains(r))
            rights.SetState(entity.Id, r->Code, 0);
    for (const TAccessRight *r : entity.Functions)
        if (functions.contains(r))
            rights.SetState(entity.Id, r->Code, 0);
    for (const auto &child : entity.Children)
        presetWalk(*child, rights, full);
}

} // namespace

void FillRightsPreset(const TAccessEntity &tree, TOpravneni &rights, bool full) {
    presetWalk(tree, rights, full);
}

QString NoRightMessage(qint32 rightCode, const QString &entityCaption) {
    const TAccessRight *right = SystemApp().AccessModel().Catalogue.FindByCode(rightCode);
    return QStringLiteral("Nemáte přístupové oprávnění\n'%1' pro %2.")
        .arg(right ? right->GetPlainCaption() : QString::number(rightCode), entityCaption);
}

// ---- The rights of a user -------------------------------------------------------------------

int TBoUser::GetRightState(qint32 firmaId, qint32 entitaId, qint32 rightId) {
    int state = 1;
    RightsFor(firmaId).GetState(entitaId, rightId, state);
    return state;
}

void TBoUser::SetRight(qint32 firmaId, qint32 entitaId, bool granted, qint32 rightId) {
    SetRightState(firmaId, entitaId, granted ? 0 : 1, rightId);
}

void TBoUser::SetRightState(qint32 firmaId, qint32 entitaId, int state, qint32 rightId) {
    TOpravneni &rights = RightsFor(firmaId);
    if (state == 0 || state == 2)
        rights.SetState(entitaId, rightId, state);
    else
        rights.Remove(entitaId, rightId);
}

void TBoUser::SetFirma(qint32 firmaId, bool add, const TOpravneni *rights) {
    if (add) {
        m_companies.Add(firmaId);
        if (rights) {
            auto copy = rights->Clone(true);
            copy->FirmaID = firmaId;
            AddRights(std::move(copy));
        }
    } else if (HasFirma(firmaId)) {
        m_companies.Delete(m_companies.IndexOf(firmaId));
        m_rightsCache.erase(firmaId);
    }
}

qint32 TBoUser::GetCurrentFirma() const {
    if (!IsFirmaOpen())
        return 0;
    return SystemApp().Providers().UnitData().CurrentFirmaID();
}

bool TBoUser::IsAccessForAll() {
    return GetRightState(kFirmaSpolecne, EntitaSpravceFirem, RightAccessForAll) == 0;
}

bool TBoUser::HasAccessToFirma(qint32 firmaId) {
    return HasFirma(firmaId) || IsAccessForAll();
}

QString TBoUser::FirmaAccessRefusal(qint32 firmaId, const QString &oznaceni) {
    if (HasAccessToFirma(firmaId))
        return {};
    return QStringLiteral("Nemáte přístup k %1 %2.").arg(NazevUJVarianta(3), oznaceni);
}

namespace {

// The first record agenda of the unit's kind (depth first) for which `refused` holds.
const TAccessEntity *firstRecordEntity(const TAccessEntity &entity, qint32 firmaId, int druh,
                                       const std::function<bool(const TAccessEntity &)> &refused) {
    if (!entity.ProgramLevel && entity.OffersRight(RightFull) && entity.IsForFirma(firmaId, druh) &&
        refused(entity))
        return &entity;
    for (const auto &child : entity.Children)
        if (const TAccessEntity *found = firstRecordEntity(*child, firmaId, druh, refused))
            return found;
    return nullptr;
}

} // namespace

QString TBoUser::UnitStepRefusal(TKrokJednotky krok, qint32 firmaId, int druh, const QString &oznaceni) {
    using K = TKrokJednotky;
    // A function right of the program or of the unit.
    const auto right = [&](qint32 entitaId, qint32 rightId) {
        return [&, entitaId, rightId] {
            const TAccessEntity *entity = EntityTree().FindById(entitaId);
            const bool held = entity && !entity->ProgramLevel ? HasRightFor(firmaId, entitaId, rightId)
                                                              : HasRight(entitaId, rightId);
            return held ? QString()
                        : NoRightMessage(rightId, entity ? entity->GetCaption() : QString::number(entitaId));
        };
    };
    const auto access = [&] { return FirmaAccessRefusal(firmaId, oznaceni); };
    // Reading its books: no record agenda of the unit at "žádná práva".
    const auto reading = [&] {
        const TAccessEntity *entity =
            firstRecordEntity(EntityTree(), firmaId, druh, [&](const TAccessEntity &e) {
                return HasRightFor(firmaId, e.Id, RightLevelNone);
            });
        return entity ? NoRightMessage(RightRead, entity->GetCaption()) : QString();
    };
    // Removing its books: "bez omezení" on every record agenda, as deleting its records by typing.
    const auto removal = [&] {
        const TAccessEntity *entity =
            firstRecordEntity(EntityTree(), firmaId, druh,
                              [&](const TAccessEntity &e) { return !HasRightFor(firmaId, e.Id, RightFull); });
        return entity ? NoRightMessage(RightFull, entity->GetCaption()) : QString();
    };
    // The step's checks asked in their order; the first refusal is the answer.
    const auto first = [](const auto &...checks) {
        QString text;
        (void)(... || !(text = checks()).isEmpty());
        return text;
    };
    switch (krok) {
    case K::Otevreni:
        return first(access);
    case K::Pripojeni:
        return first(right(EntitaSpravceFirem, RightZalozit), access);
    case K::Kopie:
        return first(access, reading);
    case K::Uzaverka:
        return first(access, right(EntitaUzaverkaDat, RightPouzit));
    case K::Zaloha:
        return first(right(EntitaZalohovaniDat, RightPouzit), access, reading);
    case K::Udrzba:
        return first(access, right(EntitaUdrzbaDat, RightPouzit));
    case K::Obnova:
        return first(right(EntitaObnovaDat, RightPouzit), access, removal);
    case K::Smazani:
        return first(right(EntitaSpravceFirem, RightSmazat), access, removal);
    case K::Zalozeni:
        return first(right(EntitaSpravceFirem, RightZalozit));
    case K::ObnovaNova:
        return first(right(EntitaObnovaDat, RightPouzit), right(EntitaSpravceFirem, RightZalozit));
    }
    return {};
}

bool TBoUser::HasRight(qint32 entitaId, qint32 rightId) {
    const TAccessEntity *entity = EntityTree().FindById(entitaId);
    if (!entity)
        return false;
    const qint32 firma = GetCurrentFirma();
    if (!entity->ProgramLevel && firma != 0)
        return HasRightFor(firma, entitaId, rightId);
    return GetRightState(kFirmaSpolecne, entitaId, rightId) == 0;
}

namespace {

TBoUser *currentUserWithRights() {
    if (!HasSystemApp())
        return nullptr;
    TBoUser &user = SystemApp().BoUser();
    return user.ID() > 0 ? &user : nullptr;
}

} // namespace

bool CurrentUserHasRight(const TAccessEntity &entity, qint32 rightId) {
    TBoUser *user = currentUserWithRights();
    return user && user->HasRight(entity.Id, rightId);
}

bool CurrentUserHasNoAccess(const TAccessEntity &entity) {
    TBoUser *user = currentUserWithRights();
    return !user || user->HasRight(entity.Id, RightLevelNone);
}

bool TBoUser::HasRightFor(qint32 firmaId, qint32 entitaId, qint32 rightId) {
    const TAccessEntity *entity = EntityTree().FindById(entitaId);
    if (!entity)
        return false;
    if (firmaId == kFirmaSpolecne || entity->ProgramLevel)
        return GetRightState(kFirmaSpolecne, entitaId, rightId) == 0;
    if (HasFirma(firmaId))
        return GetRightState(firmaId, entitaId, rightId) == 0;
    return IsAccessForAll() && GetRightState(kFirmaSpolecne, entitaId, rightId) == 0;
}

namespace {

QString refusal(qint32 entitaId, qint32 rightCode) {
    const TAccessEntity *entity = EntityTree().FindById(entitaId);
    return NoRightMessage(rightCode, entity ? entity->GetCaption() : QString::number(entitaId));
}

[[noreturn]] void refuse(const QString &text) {
    MsgError(QString(), text);
    throw EAbort();
}

} // namespace

QString TBoUser::InsertRefusal(qint32 entitaId) {
    for (qint32 right : {15, 14, 13, 12})
        if (HasRight(entitaId, right))
            return {};
    return refusal(entitaId, 12);
}

QString TBoUser::EditRefusal(qint32 entitaId, const QVariant &autor) {
    if (HasRight(entitaId, 15) || HasRight(entitaId, 14))
        return {};
    // Without the author nothing shows the record as the user's own: it counts as another
    // user's, so the right to change one's own records does not open it.
    if (!autor.isNull() && autor.isValid() && autor.toInt() == ID())
        return HasRight(entitaId, 13) ? QString() : refusal(entitaId, 13);
    return refusal(entitaId, 14);
}

QString TBoUser::EditRefusal(qint32 entitaId, const TDataSet *dataSet) {
    const TField *uid = dataSet ? dataSet->FindField(QStringLiteral("UID")) : nullptr;
    return EditRefusal(entitaId, uid && !uid->IsNull() ? QVariant(uid->AsInteger()) : QVariant());
}

void TBoUser::CheckInsert(qint32 entitaId) {
    if (const QString text = InsertRefusal(entitaId); !text.isEmpty())
        refuse(text);
}

void TBoUser::CheckEdit(qint32 entitaId, TDataSet *dataSet) {
    if (const QString text = EditRefusal(entitaId, dataSet); !text.isEmpty())
        refuse(text);
}

QString TBoUser::DeleteRefusal(qint32 entitaId) {
    return FunctionRefusal(entitaId, RightFull);
}

void TBoUser::CheckDelete(qint32 entitaId) {
    if (const QString text = DeleteRefusal(entitaId); !text.isEmpty())
        refuse(text);
}

void TBoUser::CheckFunction(qint32 entitaId, qint32 rightId) {
    if (const QString text = FunctionRefusal(entitaId, rightId); !text.isEmpty())
        refuse(text);
}

QString TBoUser::FunctionRefusal(qint32 entitaId, qint32 rightId) {
    return HasRight(entitaId, rightId) ? QString() : refusal(entitaId, rightId);
}

namespace {

int levelOf(qint32 code) {
    const TAccessRight *r = SystemApp().AccessModel().Catalogue.FindByCode(code);
    return r ? r->Level : 0;
}

} // namespace

std::pair<int, QString> TBoUser::GetRightsSummary(qint32 firmaId, int druh, const TAccessEntity &entity) {
    const qint32 f = firmaId;
    QString text;
    bool allGranted = true;
    bool allDenied = true;
    for (const TAccessRight *r : entity.Functions) {
        if (GetRightState(f, entity.Id, r->Code) == 0) {
            text += text.isEmpty() ? r->Hint : QStringLiteral("\r") + r->Hint;
            allDenied = false;
        } else {
            allGranted = false;
        }
    }
    const TAccessRight *found = nullptr;
    for (const TAccessRight *r : entity.Rights)
        if (GetRightState(f, entity.Id, r->Code) == 0) {
            found = r;
            break;
        }
    if (found)
        text = text.isEmpty() ? found->Hint : found->Hint + QStringLiteral("\r") + text;

    const int mixed = levelOf(RightMixed);
    if (!entity.Children.empty()) {
        int level = -1;
        for (const auto &child : entity.Children) {
            if (!child->IsForFirma(firmaId, druh))
                continue;
            const int childLevel = GetRightsSummary(firmaId, druh, *child).first;
            if (level == -1)
                level = childLevel;
            else if (level != childLevel)
                return {mixed, text};
        }
        return {level == -1 ? mixed : level, text};
    }
    const bool offersLevels = !entity.Rights.isEmpty();
    int level = mixed;
    if (allGranted && allDenied) {
        level = found ? found->Level : mixed;
    } else if (allGranted) {
        if (found)
            level = found->Code == RightFull ? found->Level : mixed;
        else
            level = offersLevels ? mixed : levelOf(RightFull);
    } else if (allDenied) {
        if (found)
            level = found->Code == RightFull ? mixed : found->Level;
        else
            level = offersLevels ? mixed : levelOf(RightLevelNone);
    }
    return {level, text};
}

int TBoUser::GetRightsLevel(qint32 firmaId, int druh, const TAccessEntity &entity) {
    return GetRightsSummary(firmaId, druh, entity).first;
}

QString TBoUser::GetRightsText(qint32 firmaId, int druh, const TAccessEntity &entity) {
    return GetRightsSummary(firmaId, druh, entity).second;
}

namespace {

int currentDruh() {
    return SystemApp().Providers().UnitData().CurrentFirmaDruh();
}

} // namespace

int TBoUser::GetRightsLevelForCurrent(const TAccessEntity &entity) {
    const qint32 firma = GetCurrentFirma();
    if (firma != 0)
        return GetRightsLevel(firma, currentDruh(), entity);
    if (entity.ProgramLevel)
        return GetRightsLevel(kFirmaSpolecne, 0, entity);
    return 0;
}

QString TBoUser::GetRightsTextForCurrent(const TAccessEntity &entity) {
    const qint32 firma = GetCurrentFirma();
    return firma != 0 ? GetRightsText(firma, currentDruh(), entity)
                      : GetRightsText(kFirmaSpolecne, 0, entity);
}

bool TBoUser::HasAllRights(qint32 firmaId, const TAccessEntity &entity) {
    if (entity.OffersRight(RightAll)) {
        if (GetRightState(firmaId, entity.Id, RightAll) != 0)
            return false;
    } else if (entity.OffersRight(RightFull)) {
        if (GetRightState(firmaId, entity.Id, RightFull) != 0)
            return false;
    }
    return std::all_of(entity.Functions.cbegin(), entity.Functions.cend(), [&](const TAccessRight *r) {
        return GetRightState(firmaId, entity.Id, r->Code) == 0;
    });
}

bool TBoUser::HasAnyRight(qint32 firmaId, const TAccessEntity &entity) {
    if (entity.OffersRight(RightNone)) {
        if (GetRightState(firmaId, entity.Id, RightNone) == 1)
            return true;
    } else if (entity.OffersRight(RightLevelNone)) {
        if (GetRightState(firmaId, entity.Id, RightLevelNone) == 1)
            return true;
    }
    return std::any_of(entity.Functions.cbegin(), entity.Functions.cend(), [&](const TAccessRight *r) {
        return GetRightState(firmaId, entity.Id, r->Code) == 0;
    });
}
