// Definitions of the global tables: the lists of the installation (GL, "GDATA\L") and the
// data shared by all stations (GS, "GDATA\S").

#include "system/TableDefinitionLists.h"

namespace {

// Banks register.
constexpr FieldDefinition kGbankyFields[] = {
    {"Kod", 'A', 4}, {"Zkratka", 'A', 4}, {"Nazev", 'A', 55}, {"FormatHB", 'A', 10}, {"UID", 'I'},
};
// Tax offices register.
constexpr FieldDefinition kGFinUradFields[] = {
    {"CisloFU", 'I'},     {"Nazev", 'A', 30}, {"Ulice", 'A', 25},  {"PSC", 'A', 5}, {"Misto", 'A', 25},
    {"Telefon", 'A', 15}, {"Fax", 'A', 12},   {"Matrika", 'A', 8}, {"UID", 'I'},
};
// Municipalities register with postal codes and districts.
constexpr FieldDefinition kGobceFields[] = {
    {"PSC", 'A', 5},      {"Obec", 'A', 30}, {"UTO", 'A', 4}, {"Okres", 'A', 25},
    {"HlavniPosta", 'L'}, {"CisloFU", 'I'},  {"UID", 'I'},
};
// The key lengths are the sizes of the fields: Obec 30, Okres 25, UTO 4. The identifiers count
// down to 256 in definition order, as in the other lists here that have several indexes. None is
// Unique, so a name or a district may repeat; the primary key on PSC and Obec tells the rows
// apart.
constexpr IndexDefinition kGobceIndexes[] = {
    {"ixObec", "Obec", idx::Maintained | idx::CaseInsensitive, 258, 30},
    {"ixOkres", "Okres", idx::Maintained | idx::CaseInsensitive, 257, 25},
    {"ixUTO", "UTO", idx::Maintained | idx::CaseInsensitive, 256, 4},
};
// Legal forms register.
constexpr FieldDefinition kGPravFrmFields[] = {
    {"PravniForma", 'A', 3},
    {"Nazev", 'A', 60},
    {"UID", 'I'},
};
// Name days and holidays by month and day.
constexpr FieldDefinition kGSvatkyFields[] = {
    {"Mesic", 'S'}, {"Den", 'S'}, {"Jmeno", 'A', 20}, {"Svatek", 'L'}, {"Dan", 'A', 20}, {"UID", 'I'},
};
// Field metadata of the system's tables (labels, hints, lookup forms).
constexpr FieldDefinition kGZFieldsFields[] = {
    {"TableName", 'A', 24},  {"FieldName", 'A', 24},   {"ProUcto", 'A', 3},    {"FieldOrder", 'S'},
    {"FieldType", 'S'},      {"Length", 'I'},          {"ReadOnly", 'L'},      {"Visible", 'L'},
    {"Calculated", 'L'},     {"LKForm", 'A', 32},      {"LKFields", 'A', 255}, {"DisplayLabel", 'A', 32},
    {"ShortHint", 'A', 128}, {"Description", 'A', 64},
};
// DisplayOrder takes 24 + 2 + 24 + 3 = 53 bytes, the short integer (S) counting 2. It is Unique
// but contains all three primary key fields (TableName, FieldName, ProUcto), so it refuses no row
// that the primary key accepts. PracIndex takes 24 + 64 = 88 bytes. The last index takes 24 + 1 =
// 25, the logical field (L) counting 1; unlike PracIndex it distinguishes letter case.
constexpr IndexDefinition kGZFieldsIndexes[] = {
    {"DisplayOrder", "TableName;FieldOrder;FieldName;ProUcto", idx::Unique | idx::Maintained, 258, 53},
    {"PracIndex", "TableName;Description", idx::Maintained | idx::CaseInsensitive, 257, 88},
    {"Pracovni docasny index", "TableName;ReadOnly", idx::Descending | idx::Maintained, 256, 25},
};
// Table metadata of the system's tables (forms, paths, labels per kind of book-keeping).
constexpr FieldDefinition kGZTablesFields[] = {
    {"TableName", 'A', 24},
    {"KO", 'L'},
    {"DK", 'L'},
    {"DU", 'L'},
    {"Form", 'A', 32},
    {"Path", 'A', 128},
    {"DisplayLabelDU", 'A', 128},
    {"DisplayLabelJU", 'A', 128},
    {"DisplayLabelPU", 'A', 128},
    {"Type", 'A', 1},
};

// The first number is how many leading fields form the primary key, so moving a field in a list
// above can change the key. The second is the length of that key, written by hand, and it must
// follow any change to those fields. Gobce.DB is keyed on PSC and Obec, 5 + 30 = 35 bytes;
// GSvatky.DB on Mesic and Den, 2 + 2 = 4; GZFields.DB on three fields, 24 + 24 + 3 = 51. An
// integer (I) counts 4, as CisloFU in GFinUrad.DB.
constexpr TableDefinition kGLTables[] = {
    {"Gbanky.DB", kGbankyFields, 1, 4, {}, 4096},
    {"GFinUrad.DB", kGFinUradFields, 1, 4, {}, 4096},
    {"Gobce.DB", kGobceFields, 2, 35, kGobceIndexes, 4096},
    {"GPravFrm.DB", kGPravFrmFields, 1, 3, {}, 4096},
    {"GSvatky.DB", kGSvatkyFields, 2, 4, {}, 4096},
    {"GZFields.DB", kGZFieldsFields, 3, 51, kGZFieldsIndexes, 4096},
    {"GZTables.DB", kGZTablesFields, 1, 24, {}, 4096},
};

// VAT rates and their marks by date of validity.
constexpr FieldDefinition kGdphFields[] = {
    {"DatumOd", 'D'},    {"SazbaDPHz", 'N'},  {"SazbaDPHs", 'N'},  {"OznDPHz", 'A', 6},
    {"OznDPHs", 'A', 6}, {"OznDPH0", 'A', 6}, {"ZkrDPHz", 'A', 2}, {"ZkrDPHs", 'A', 2},
    {"ZkrDPH0", 'A', 2}, {"Zmeneno", '@'},    {"Vyber", 'A', 2},   {"UID", 'I'},
};
// Runs over the field of the primary key in descending order, so the latest DatumOd comes first.
// Unique is not set, yet no date can repeat, because the primary key already forbids it. A date
// (D) counts 4 bytes.
constexpr IndexDefinition kGdphIndexes[] = {
    {"ixRokD", "DatumOd", idx::Descending | idx::Maintained | idx::CaseInsensitive, 256, 4},
};
// Which station uses which accounting unit.
constexpr FieldDefinition kGFIRMASTFields[] = {
    {"FirmaId", 'I'},
    {"StaniceId", 'A', 38},
};
// Register of accounting units.
constexpr FieldDefinition kGFIRMYFields[] = {
    {"Id", 'I'},
    {"Oznaceni", 'A', 50},
    {"Nazev", 'A', 255},
    {"TypOrganizace", 'A', 1},
    {"DatumOtevUcetKnih", 'D'},
    {"Adresar", 'A', 128},
    {"KdyPouziti", '@'},
    {"KdyZaloha", '@'},
    {"SitovaData", 'L'},
    {"ObchJmeno", 'A', 50},
    {"DodatekObJmena", 'A', 30},
    {"Oddeleni", 'A', 30},
    {"Jmeno", 'A', 20},
    {"Prijmeni", 'A', 25},
    {"RodnePrijmeni", 'A', 25},
    {"Titul", 'A', 20},
    {"RodneCislo", 'A', 11},
    {"CisloOP", 'A', 12},
    {"StatniPrislusnost", 'A', 10},
    {"Ulice", 'A', 20},
    {"CisloPopisne", 'A', 10},
    {"POBox", 'A', 15},
    {"PSC", 'A', 10},
    {"Misto", 'A', 30},
    {"Okres", 'A', 20},
    {"Stat", 'A', 20},
    {"ICO", 'A', 8},
    {"DIC", 'A', 14},
    {"UTO", 'A', 4},
    {"Telefon", 'A', 25},
    {"Fax", 'A', 25},
    {"Mobil", 'A', 25},
    {"Email", 'A', 35},
    {"WWW", 'A', 35},
    {"KodBanky", 'A', 4},
    {"BaUcet", 'A', 5},
    {"SpecSym", 'A', 10},
    {"NazevBaUctu", 'A', 5},
    {"MistoBaUctu", 'A', 30},
    {"PlatDPH", 'L'},
    {"CtvrtletniPlatceDPH", 'L'},
    {"PravnickaOsoba", 'L'},
    {"Poznamka", 'M', 1},
};
// Calendar of events and reminders.
constexpr FieldDefinition kGKALENDFields[] = {
    {"Datum", 'D'},   {"Dan", 'A', 20},   {"Akce", 'A', 40},     {"Jmeno", 'A', 20},
    {"Svatek", 'L'},  {"Upozornit", 'L'}, {"Poznamka", 'A', 30}, {"CisPozn", 'I'},
    {"Zmeneno", '@'}, {"Vyber", 'A', 2},  {"UID", 'I'},
};
// Rows may share a value of Dan, but not a date: the table's primary key is Datum alone, so a day
// has one row at most.
constexpr IndexDefinition kGKALENDIndexes[] = {
    {"PracIndex", "Dan", idx::Maintained | idx::CaseInsensitive, 256, 20},
};
// Global key counters.
constexpr FieldDefinition kGKliceFields[] = {
    {"Nazev", 'A', 20},
    {"DalsiHodnota", 'I'},
    {"UID", 'I'},
};
// Log-on sessions.
constexpr FieldDefinition kGSessionFields[] = {
    {"ID", 'I'},           {"IDUser", 'I'},        {"IDStanice", 'A', 38},  {"MyPath", 'A', 255},
    {"MyPCName", 'A', 60}, {"MyWinUser", 'A', 60}, {"MyIPAdresa", 'A', 15}, {"CasPrihlaseni", '@'},
    {"CasOdhlaseni", '@'},
};
// A timestamp (@) counts 8 bytes. The index is not Unique, so sessions may share a value, a blank
// one included.
constexpr IndexDefinition kGSessionIndexes[] = {
    {"DleOdhlaseni", "CasOdhlaseni", idx::Maintained | idx::CaseInsensitive, 256, 8},
};
// Users.
constexpr FieldDefinition kGUSRFields[] = {
    {"ID", 'I'},      {"UserName", 'A', 24}, {"DisplayName", 'A', 60}, {"Pohledy", 'M', 1}, {"PwdSign", 'I'},
    {"KdyEdit", '@'}, {"Sign", 'I'},
};
// Unique keeps two users from having the same UserName, which the primary key on ID would allow.
// CaseInsensitive is not set, so names that differ only in letter case count as different.
constexpr IndexDefinition kGUSRIndexes[] = {
    {"ixUserName", "UserName", idx::Unique | idx::Maintained, 256, 24},
};
// Accounting units open to a user.
constexpr FieldDefinition kGUSRFIFields[] = {
    {"UserID", 'I'},
    {"FirmaID", 'I'},
    {"KdyEdit", '@'},
    {"Sign", 'I'},
};
// User rights.
constexpr FieldDefinition kGUSRRIFields[] = {
    {"UserID", 'I'},     {"FirmaID", 'I'}, {"EntitaID", 'I'}, {"RightID", 'I'},
    {"RightState", 'I'}, {"KdyEdit", '@'}, {"Sign", 'I'},
};
// Each index covers one integer, hence 4 bytes. Neither may be Unique, since a user and a unit
// both recur: only UserID, FirmaID, EntitaID and RightID together identify a row.
constexpr IndexDefinition kGUSRRIIndexes[] = {
    {"ixFirmaID", "FirmaID", idx::Maintained | idx::CaseInsensitive, 257, 4},
    {"ixUserID", "UserID", idx::Maintained | idx::CaseInsensitive, 256, 4},
};
// Version of the data.
constexpr FieldDefinition kGVERSIONFields[] = {
    {"VersionMajor", 'I'},
    {"VersionMinor", 'I'},
    {"VersionRelease", 'I'},
    {"KdyZalozeno", '@'},
};
// Views of the data windows.
constexpr FieldDefinition kGZWPFields[] = {
    {"PohledID", 'I'}, {"UID", 'I'}, {"Form", 'A', 8}, {"Pohled", 'A', 255}, {"System", 'L'},
};
// UID 4 + Form 8 + Pohled 255 = 267 bytes. The order is by UID, then form, then view name. Without
// Unique the same three values may occur again under another PohledID, which is the primary key.
constexpr IndexDefinition kGZWPIndexes[] = {
    {"ixFormPohled", "UID;Form;Pohled", idx::Maintained, 256, 267},
};
// Values stored with a view.
constexpr FieldDefinition kGZWPDATAFields[] = {
    {"PohledID", 'I'},
    {"DataID", 'I'},
    {"Data", 'A', 15},
};
// Columns of a view.
constexpr FieldDefinition kGZWPSLPCFields[] = {
    {"PohledID", 'I'}, {"DataID", 'I'},    {"ColumnIndex", 'N'}, {"Field", 'A', 24}, {"Width", 'N'},
    {"Visible", 'L'},  {"Tabelator", 'L'}, {"Duplicate", 'L'},   {"SortIndex", 'N'}, {"SortDir", 'N'},
};

// GVERSION.DB has 0 key fields and key length 0: it is unkeyed, so the table itself does not
// prevent a second row. The other lengths are again sums over the leading fields: GFIRMAST.DB 4 +
// 38 = 42, GUSRRI.DB 4 + 4 + 4 + 4 = 16, GZWPSLPC.DB 4 + 4 + 8 + 24 = 40, a number (N) counting 8.
// The index block size differs between tables, 2048 for GUSR.DB but 4096 for GSession.DB, so check
// it when copying a row.
constexpr TableDefinition kGSTables[] = {
    {"Gdph.DB", kGdphFields, 1, 4, kGdphIndexes, 4096},
    {"GFIRMAST.DB", kGFIRMASTFields, 2, 42, {}, 2048},
    {"GFIRMY.DB", kGFIRMYFields, 1, 4, {}, 4096},
    {"GKALEND.DB", kGKALENDFields, 1, 4, kGKALENDIndexes, 4096},
    {"GKlice.DB", kGKliceFields, 1, 20, {}, 4096},
    {"GSession.DB", kGSessionFields, 1, 4, kGSessionIndexes, 4096},
    {"GUSR.DB", kGUSRFields, 1, 4, kGUSRIndexes, 2048},
    {"GUSRFI.DB", kGUSRFIFields, 2, 8, {}, 2048},
    {"GUSRRI.DB", kGUSRRIFields, 4, 16, kGUSRRIIndexes, 2048},
    {"GVERSION.DB", kGVERSIONFields, 0, 0, {}, 4096},
    {"GZWP.DB", kGZWPFields, 1, 4, kGZWPIndexes, 2048},
    {"GZWPDATA.DB", kGZWPDATAFields, 2, 8, {}, 2048},
    {"GZWPSLPC.DB", kGZWPSLPCFields, 4, 40, {}, 2048},
};

// Tables that the installation brings with its data. Their fields are those the global data
// module reads; the keys are chosen so that the module's lookups and its detail link work.

// Account correspondences (text of a posting by account).
constexpr FieldDefinition kGSOUVZFields[] = {
    {"Ucet", 'A', 3},   {"Por", 'N'},      {"Od", 'A', 2}, {"Text", 'A', 80},
    {"UcetMD", 'A', 6}, {"UcetD", 'A', 6}, {"Kap", 'L'},   {"UID", 'I'},
};
// Tables of the DOS-era data format.
constexpr FieldDefinition kGZIETBLSFields[] = {
    {"Program", 'A', 8},
    {"LTable", 'A', 8},
    {"Indexed", 'L'},
};
// Fields of the DOS-era tables.
constexpr FieldDefinition kGZIEFLDSFields[] = {
    {"Program", 'A', 8}, {"LTable", 'A', 8}, {"Offset", 'I'}, {"Typ", 'A', 1},   {"Field", 'A', 32},
    {"Size", 'I'},       {"L1", 'I'},        {"L2", 'I'},     {"Mask", 'A', 64}, {"Coded", 'L'},
};
// Income tax advances by year and amount.
constexpr FieldDefinition kGZALDANFields[] = {
    {"Rok", 'I'},          {"CastkaDo", 'N'}, {"CastkaOd", 'N'}, {"Rozdil", 'N'},   {"Dan", 'N'},
    {"Poznamka", 'A', 20}, {"CisPozn", 'I'},  {"Zmeneno", '@'},  {"Vyber", 'A', 2}, {"UID", 'I'},
};
// Puts the latest year first. A year may have several rows, as the primary key is Rok with
// CastkaDo, so this index must stay without Unique.
constexpr IndexDefinition kGZALDANIndexes[] = {
    {"IxRokD", "Rok", idx::Descending | idx::Maintained | idx::CaseInsensitive, 256, 4},
};
// Tax and insurance parameters by date of validity.
constexpr FieldDefinition kGPARROKFields[] = {
    {"DatumOd", 'D'},
    {"NezdanitelneMinimum", 'N'},
    {"Dite", 'N'},
    {"Manzelka", 'N'},
    {"CastInvalDuchod", 'N'},
    {"InvalDuchod", 'N'},
    {"ZTPP", 'N'},
    {"Student", 'N'},
    {"Max", 'N'},
    {"SazbaNemPoj1", 'N'},
    {"SazbaNemPoj2", 'N'},
    {"SOCPojistneP", 'N'},
    {"SOCMinZaklad", 'N'},
    {"SOCMaxZaklad", 'N'},
    {"SOCPodnikatel", 'N'},
    {"ZDRPojistneP", 'N'},
    {"ZDRPodnikatel", 'N'},
    {"ZDRMinZaklad", 'N'},
    {"ZDRMaxZaklad", 'N'},
    {"ZDRDuchodce", 'N'},
    {"SrazkovaDan", 'N'},
    {"SazZDanDoSD", 'N'},
    {"SazZDanNadSD", 'N'},
    {"OCR", 'N'},
    {"OCRMax", 'N'},
    {"NemocenskaDny", 'N'},
    {"SazMat", 'N'},
    {"MaxCastkaM", 'N'},
    {"OstatDavMax", 'N'},
    {"ZPS", 'N'},
    {"ZPSTZP", 'N'},
    {"DenniSazbaSD", 'N'},
    {"SnizeniSDZemStr", 'N'},
    {"DPPOSazba1", 'N'},
    {"DPPOSazba2", 'N'},
    {"SazbaZaklPodn", 'N'},
    {"SazbaNPOdSP", 'N'},
    {"SazbaZahranici1", 'N'},
    {"SazbaZahranici2", 'N'},
    {"LimitOznPovin", 'N'},
    {"Poznamka", 'A', 20},
    {"CisPozn", 'I'},
    {"Zmeneno", '@'},
    {"Vyber", 'A', 2},
    {"UID", 'I'},
    {"DarMaxProc", 'N'},
    {"DarMinProc", 'N'},
    {"DarMinKc", 'N'},
    {"PenzMaxKc", 'N'},
    {"ZivPojMaxKc", 'N'},
};
// Here the index called IxRokD runs over the date DatumOd, while in GZALDAN.DB and GPARSD.DB the
// same name stands for an index over the integer Rok. Both kinds of field count 4 bytes. As in
// Gdph.DB, it reverses the order of the primary key.
constexpr IndexDefinition kGPARROKIndexes[] = {
    {"IxRokD", "DatumOd", idx::Descending | idx::Maintained | idx::CaseInsensitive, 256, 4},
};
// Road tax rates by year, axles and weight.
constexpr FieldDefinition kGPARSDFields[] = {
    {"Rok", 'I'},     {"PocetNaprav", 'I'}, {"Hmotnost", 'N'}, {"Sazba", 'N'}, {"Poznamka", 'A', 20},
    {"CisPozn", 'I'}, {"Zmeneno", '@'},     {"Vyber", 'A', 2}, {"UID", 'I'},
};
// Rok repeats for each pair of PocetNaprav and Hmotnost, so only the full primary key is unique,
// and the index orders the years from the latest down.
constexpr IndexDefinition kGPARSDIndexes[] = {
    {"IxRokD", "Rok", idx::Descending | idx::Maintained | idx::CaseInsensitive, 256, 4},
};

// GSOUVZ.DB is keyed on Ucet and Por, 3 + 8 = 11 bytes, and GZIETBLS.DB on Program and LTable, 8 +
// 8 = 16. GZIEFLDS.DB adds Offset to those two, 8 + 8 + 4 = 20: the fields of one table stand
// together in the order of their offsets, and two of them cannot have the same offset.
constexpr TableDefinition kGLInstalled[] = {
    {"GSOUVZ.DB", kGSOUVZFields, 2, 11, {}, 4096},
    {"GZIETBLS.DB", kGZIETBLSFields, 2, 16, {}, 4096},
    {"GZIEFLDS.DB", kGZIEFLDSFields, 3, 20, {}, 4096},
};

// GZALDAN.DB is keyed on Rok and CastkaDo, 4 + 8 = 12 bytes, so a year has one row for each
// CastkaDo. GPARSD.DB is keyed on Rok, PocetNaprav and Hmotnost, 4 + 4 + 8 = 16. GPARROK.DB has
// one row per DatumOd.
constexpr TableDefinition kGSInstalled[] = {
    {"GZALDAN.DB", kGZALDANFields, 2, 12, kGZALDANIndexes, 4096},
    {"GPARROK.DB", kGPARROKFields, 1, 4, kGPARROKIndexes, 4096},
    {"GPARSD.DB", kGPARSDFields, 3, 16, kGPARSDIndexes, 4096},
};

} // namespace

namespace tabledefs {

// The spans view constant arrays of this file, so they stay valid for the whole run and there is
// nothing to free.
std::span<const TableDefinition> Global(TableLevel level, bool installed) {
    switch (level) {
    case TableLevel::GL:
        // The explicit span is needed: two bare arrays, here of 3 and 7 rows, would decay to
        // pointers in the conditional expression and lose their lengths, and a pointer does not
        // convert to a span. With one side a span, the other converts to it.
        return installed ? std::span<const TableDefinition>(kGLInstalled) : kGLTables;
    case TableLevel::GS:
        return installed ? std::span<const TableDefinition>(kGSInstalled) : kGSTables;
    default:
        // A level of another module gets an empty span, over which a caller's loop makes no step.
        return {};
    }
}

} // namespace tabledefs
