/*
 * Keeps the register of accounting units in two shared tables: a row per unit, and a row per unit
 * and station it is registered at. TDbFirma reads and writes one unit by its ID, TdbFirmy answers
 * list questions over the register, and a TBoFirma is one unit in memory that passes its own
 * fields to TDbFirma to be filled or stored. TBoFirmy holds a filtered list of such units and
 * finds, sorts and names them. An ID has to be set before Load, and Save checks the designation
 * before it writes. The unit's tables lie in folders derived from Adresar, so a unit can be
 * registered while its data are missing.
 */
#include "system/Firmy.h"

#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "lib/IniFiles.h"
#include "lib/TextUtils.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/FieldConvert.h"
#include "platform/db/TField.h"
#include "platform/db/TSession.h"
#include "platform/db/TTable.h"
#include "system/CreateTables.h"
#include "system/FolderLayout.h"
#include "system/GlobalTransaction.h"
#include "system/Logging.h"
#include "system/PrgParam.h"
#include "system/ProgramVariant.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "system/TableDefinitions.h"
#include "system/TblInfo.h"
#include "system/Users.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <algorithm>

namespace {

const QString kFirmy = QStringLiteral("GFIRMY.DB");
const QString kStanice = QStringLiteral("GFIRMAST.DB");
const QString kId = QStringLiteral("Id");
const QString kFirmaId = QStringLiteral("FirmaId");
const QString kStaniceId = QStringLiteral("StaniceId");
// Station IDs are cut to this length both when they are stored and when GetSeznam looks one up;
// cutting on one side only would make a longer ID miss its own rows.
constexpr int kStationIdLength = 38;

// Pairs a name with the member that holds the text. The name serves as the column of GFIRMY.DB and
// as the ini key, and the same table drives loading, saving, comparing and copying, so a new line
// here needs a column of that name. BaUcet is treated apart in IsEqualTo, CopyIdentityFrom and
// WriteToIni, because there the account of the unit's own settings counts.
constexpr TFirmaText kDescriptive[] = {
    {u"ObchJmeno", &TFirmaFields::ObchJmeno},
    {u"DodatekObJmena", &TFirmaFields::DodatekObJmena},
    {u"Oddeleni", &TFirmaFields::Oddeleni},
    {u"Jmeno", &TFirmaFields::Jmeno},
    {u"Prijmeni", &TFirmaFields::Prijmeni},
    {u"RodnePrijmeni", &TFirmaFields::RodnePrijmeni},
    {u"Titul", &TFirmaFields::Titul},
    {u"RodneCislo", &TFirmaFields::RodneCislo},
    {u"CisloOP", &TFirmaFields::CisloOP},
    {u"StatniPrislusnost", &TFirmaFields::StatniPrislusnost},
    {u"Ulice", &TFirmaFields::Ulice},
    {u"CisloPopisne", &TFirmaFields::CisloPopisne},
    {u"POBox", &TFirmaFields::POBox},
    {u"PSC", &TFirmaFields::PSC},
    {u"Misto", &TFirmaFields::Misto},
    {u"Okres", &TFirmaFields::Okres},
    {u"Stat", &TFirmaFields::Stat},
    {u"ICO", &TFirmaFields::ICO},
    {u"DIC", &TFirmaFields::DIC},
    {u"Telefon", &TFirmaFields::Telefon},
    {u"Fax", &TFirmaFields::Fax},
    {u"Mobil", &TFirmaFields::Mobil},
    {u"Email", &TFirmaFields::Email},
    {u"WWW", &TFirmaFields::WWW},
    {u"KodBanky", &TFirmaFields::KodBanky},
    {u"BaUcet", &TFirmaFields::BaUcet},
    {u"SpecSym", &TFirmaFields::SpecSym},
    {u"MistoBaUctu", &TFirmaFields::MistoBaUctu},
    {u"NazevBaUctu", &TFirmaFields::NazevBaUctu},
};

// The yes/no counterpart of kDescriptive: one name for the column and the ini key, with the member
// it belongs to.
struct FirmaFlag {
    const char16_t *name;
    bool TFirmaFields::*field;
};
constexpr FirmaFlag kFlags[] = {
    {u"PlatDPH", &TFirmaFields::PlatDPH},
    {u"CtvrtletniPlatceDPH", &TFirmaFields::CtvrtletniPlatceDPH},
    {u"PravnickaOsoba", &TFirmaFields::PravnickaOsoba},
};

QString name(const char16_t *text) {
    return QString::fromUtf16(text);
}

// A table of the register, open.
std::unique_ptr<TTable> openTable(const QString &tableName) {
    // Each call makes a table object of its own, so a range or a position set on it does not
    // disturb another caller's.
    auto table = std::make_unique<TTable>();
    table->SetTableName(JoinPath(SharedGlobalFolder(), tableName));
    table->Open();
    return table;
}

// Cuts the text to the column's size before it is stored: with a size of 10, a text of 12
// characters keeps its first 10. Columns of another type, or with no size given, take the text
// whole.
void setText(TTable &t, const QString &field, const QString &text) {
    TField *f = t.FieldByName(field);
    f->SetAsString(f->DataType() == ftString && f->Size() > 0 ? text.left(f->Size()) : text);
}

// Turns the joined station list into the IDs to store. Runs of line breaks count as one separator
// and empty lines vanish, so "A\r\nB\rA" gives A and B. Duplicates are looked for after the cut,
// since two long IDs may become the same only then.
QStringList splitStations(const QString &text) {
    QStringList result;
    for (const QString &line :
         text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        const QString id = line.left(kStationIdLength);
        if (!result.contains(id))
            result << id;
    }
    return result;
}

QString sectionOf(int n) {
    return QString::number(n);
}

// The pair \r\n stands first in the pattern so that it counts as one break; tried after the single
// characters it would yield an extra empty line. An empty memo still gives one empty line, which
// WriteToIni avoids by testing beforehand.
QStringList memoLines(const QString &memo) {
    return memo.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
}

} // namespace

std::span<const TFirmaText> FirmaDescriptiveTexts() {
    return kDescriptive;
}

// ---- TDbFirma --------------------------------------------------------------------------------

TDbFirma::TDbFirma() = default;
TDbFirma::~TDbFirma() = default;

// Takes the number after the last row's, which relies on the table being ordered by Id: a last row
// of 7 gives 8, an empty table gives 2, and 1 is not handed out. Nothing is reserved here; the
// number is taken once SaveFirma posts the row. When the last unit is deleted its number comes up
// again, so an ID alone does not identify a unit over time.
qint32 TDbFirma::NewId() {
    const auto t = openTable(kFirmy);
    t->Last();
    const qint32 max = t->IsEmpty() ? 0 : t->FieldByName(kId)->AsInteger();
    return max <= 0 ? 2 : max + 1;
}

// Removes the unit's row together with its stations and the users' links and rights to it, in one
// transaction. Rows left behind would apply to a later unit that NewId gives the same number. The
// unit's data folder is not touched.
void TDbFirma::DeleteId(qint32 id) {
    TGlobalTransaction tx;
    {
        // The inner block lets go of the tables before the transaction is committed. A unit that
        // has no row is no error: the rows that refer to it are still removed.
        const auto firmy = openTable(kFirmy);
        if (firmy->FindKey({id}))
            firmy->Delete();
        const auto stanice = openTable(kStanice);
        stanice->SetRange({id}, {id});
        // There is no Next in the loop because deleting a row brings the following one under the
        // cursor; stepping on as well would skip rows. The loop over the users' tables steps only
        // past rows it keeps, for the same reason.
        for (stanice->First(); !stanice->Eof();)
            stanice->Delete();
        // The users' units and rights are keyed by the user first: every row is looked at.
        for (const QString &tableName : {QStringLiteral("GUSRFI.DB"), QStringLiteral("GUSRRI.DB")}) {
            const auto t = openTable(tableName);
            TField *firma = t->FieldByName(QStringLiteral("FirmaID"));
            for (t->First(); !t->Eof();) {
                if (firma->AsInteger() == id)
                    t->Delete();
                else
                    t->Next();
            }
        }
    }
    tx.Commit();
}

// Relies on the table definitions containing this file name, as the result of the search is
// dereferenced directly; the same holds for the stations' table below.
std::unique_ptr<TTblInfo> TDbFirma::GetTblInfo() {
    return TblInfoOf(*FindTableDefinition(kFirmy));
}

std::unique_ptr<TTblInfo> TDbFirma::GetStaniceTblInfo() {
    return TblInfoOf(*FindTableDefinition(kStanice));
}

// Holds both tables open so that a series of LoadFirma calls reuses them instead of opening them
// for each unit. EndLoad has to follow, or the tables stay open as long as this object lives.
void TDbFirma::BeginLoad() {
    m_firmy = openTable(kFirmy);
    m_stanice = openTable(kStanice);
}

void TDbFirma::EndLoad() {
    m_firmy.reset();
    m_stanice.reset();
}

// Empties both results first, so an unknown ID returns false with default fields and not with what
// the caller had there before. The stations are read whether or not the unit's row was found.
bool TDbFirma::LoadFirma(qint32 id, TFirmaFields &f, QString &stations) {
    f = TFirmaFields();
    stations.clear();
    // These own the tables opened just for this call and must outlive the plain pointers below,
    // which refer either to them or to the tables kept by BeginLoad.
    std::unique_ptr<TTable> ownFirmy, ownStanice;
    TTable *firmy = m_firmy.get();
    TTable *stanice = m_stanice.get();
    if (!firmy) {
        ownFirmy = openTable(kFirmy);
        firmy = ownFirmy.get();
    }
    if (!stanice) {
        ownStanice = openTable(kStanice);
        stanice = ownStanice.get();
    }

    const bool found = firmy->FindKey({id});
    if (found) {
        const auto text = [&](const QString &field) { return firmy->FieldByName(field)->AsString(); };
        f.Oznaceni = text(QStringLiteral("Oznaceni"));
        f.Nazev = text(QStringLiteral("Nazev"));
        f.Adresar = text(QStringLiteral("Adresar"));
        f.TypOrganizace = text(QStringLiteral("TypOrganizace"));
        f.Poznamka = text(QStringLiteral("Poznamka"));
        for (const TFirmaText &t : kDescriptive)
            f.*t.field = text(name(t.name));
        f.SitovaData = firmy->FieldByName(QStringLiteral("SitovaData"))->AsBoolean();
        for (const FirmaFlag &flag : kFlags)
            f.*flag.field = firmy->FieldByName(name(flag.name))->AsBoolean();
        f.DatumOtevUcetKnih = firmy->FieldByName(QStringLiteral("DatumOtevUcetKnih"))->AsDateTime();
        f.KdyPouziti = firmy->FieldByName(QStringLiteral("KdyPouziti"))->AsDateTime();
        f.KdyZaloha = firmy->FieldByName(QStringLiteral("KdyZaloha"))->AsDateTime();
    }

    QStringList ids;
    stanice->SetRange({id}, {id});
    for (stanice->First(); !stanice->Eof(); stanice->Next())
        ids << stanice->FieldByName(kStaniceId)->AsString();
    // The table may be the one BeginLoad keeps, so it is handed back without this unit's range.
    stanice->CancelRange();
    // The IDs travel as one text separated by \r, the form that TBoFirma::Load splits and
    // SaveFirma accepts.
    stations = ids.join(u'\r');
    return found;
}

// Stores the unit and its stations together and returns the ID used. An ID of 0 or less asks for a
// new number; a positive one without a row is appended under that very number. A failure is logged
// and raised again with the transaction uncommitted, so the caller must not take the unit for
// saved.
qint32 TDbFirma::SaveFirma(qint32 id, const TFirmaFields &f, const QString &stations) {
    try {
        TGlobalTransaction tx;
        const qint32 rowId = id > 0 ? id : NewId();
        {
            const auto t = openTable(kFirmy);
            if (id > 0 && t->FindKey({id})) {
                t->Edit();
            } else {
                t->Append();
                t->FieldByName(kId)->SetAsInteger(rowId);
            }
            setText(*t, QStringLiteral("Oznaceni"), f.Oznaceni);
            setText(*t, QStringLiteral("Nazev"), f.Nazev);
            setText(*t, QStringLiteral("TypOrganizace"), f.TypOrganizace);
            setText(*t, QStringLiteral("Adresar"), f.Adresar);
            // This column is written empty at each save, and LoadFirma does not read it.
            setText(*t, QStringLiteral("UTO"), QString());
            for (const TFirmaText &text : kDescriptive)
                setText(*t, name(text.name), f.*text.field);
            // The note bypasses setText, so it is not cut to a column size here.
            t->FieldByName(QStringLiteral("Poznamka"))->SetAsString(f.Poznamka);
            t->FieldByName(QStringLiteral("SitovaData"))->SetAsBoolean(f.SitovaData);
            for (const FirmaFlag &flag : kFlags)
                t->FieldByName(name(flag.name))->SetAsBoolean(f.*flag.field);
            t->FieldByName(QStringLiteral("DatumOtevUcetKnih"))->SetAsDateTime(f.DatumOtevUcetKnih);
            t->FieldByName(QStringLiteral("KdyPouziti"))->SetAsDateTime(f.KdyPouziti);
            t->FieldByName(QStringLiteral("KdyZaloha"))->SetAsDateTime(f.KdyZaloha);
            t->Post();

            const auto s = openTable(kStanice);
            // The stations are replaced as a whole: the old rows go, then the present list is
            // written. With A and B stored and B and C given, A and B are deleted and B and C
            // appended. The range is lifted before appending so that the new rows are not added
            // under it.
            s->SetRange({rowId}, {rowId});
            for (s->First(); !s->Eof();)
                s->Delete();
            s->CancelRange();
            for (const QString &station : splitStations(stations)) {
                s->Append();
                s->FieldByName(kFirmaId)->SetAsInteger(rowId);
                s->FieldByName(kStaniceId)->SetAsString(station);
                s->Post();
            }
        }
        // Reached only after the inner block has let go of both tables and every row has been
        // posted.
        tx.Commit();
        return rowId;
    } catch (const Exception &e) {
        qCWarning(lcSystem) << "accounting unit not saved" << id << f.Oznaceni << e.Message();
        throw;
    }
}

void TDbFirma::CreateTables() {
    CreateMissingTables(DatabasePath(), {kFirmy, kStanice});
}

bool TDbFirma::TablesExist() {
    return Session().TableFileExists(JoinPath(DatabasePath(), kFirmy)) &&
           Session().TableFileExists(JoinPath(DatabasePath(), kStanice));
}

// One file stands for the whole: a folder counts as a unit's data when it holds
// LDATA/S/LFirmaUc.db. The file is not opened, and other tables may still be missing, which is
// what MissingTables tells.
bool TDbFirma::IsUnitDataFolder(const QString &folder) {
    return !folder.isEmpty() && QFileInfo::exists(JoinPath(folder, QStringLiteral("LDATA/S/LFirmaUc.db")));
}

// ---- TdbFirmy --------------------------------------------------------------------------------

void TdbFirmy::GetSeznam(bool local, bool networkRegistered, const QString &stationId,
                         bool networkNotRegistered, QStringList &names, QList<qint32> &ids) {
    // Fills two parallel lists in up to three groups: network units not registered at the station,
    // registered network units, then registered local ones, each in table order. With local unit
    // 2, registered network unit 3 and unregistered network unit 4, asking for everything gives 4,
    // 3, 2. A local unit that is not registered at the station is not listed under any combination
    // of the switches.
    names.clear();
    ids.clear();
    const QString station = stationId.left(kStationIdLength);
    QSet<qint32> registered;
    {
        const auto s = openTable(kStanice);
        TField *firma = s->FieldByName(kFirmaId);
        TField *stanice = s->FieldByName(kStaniceId);
        // The station rows are keyed by the unit first, so finding one station's units means
        // reading them all. It is done once into a set, which then answers for each unit without
        // another search.
        for (s->First(); !s->Eof(); s->Next())
            if (stanice->AsString() == station)
                registered.insert(firma->AsInteger());
    }
    struct Row {
        qint32 id;
        QString oznaceni;
        bool sitova;
    };
    // The units are read once into memory, so the passes below need no open table.
    std::vector<Row> rows;
    {
        const auto t = openTable(kFirmy);
        for (t->First(); !t->Eof(); t->Next())
            rows.push_back({t->FieldByName(kId)->AsInteger(),
                            t->FieldByName(QStringLiteral("Oznaceni"))->AsString(),
                            t->FieldByName(QStringLiteral("SitovaData"))->AsBoolean()});
    }
    const auto take = [&](bool sitova, bool isRegistered) {
        for (const Row &row : rows)
            if (row.sitova == sitova && registered.contains(row.id) == isRegistered) {
                names << row.oznaceni;
                ids << row.id;
            }
    };
    if (networkNotRegistered)
        take(true, false);
    if (networkRegistered)
        take(true, true);
    if (local)
        take(false, true);
}

std::unique_ptr<TIdList> TdbFirmy::GetIdList(bool local, bool networkRegistered, const QString &stationId,
                                             bool networkNotRegistered) {
    QStringList names;
    QList<qint32> ids;
    GetSeznam(local, networkRegistered, stationId, networkNotRegistered, names, ids);
    auto list = std::make_unique<TIdList>();
    for (qint32 id : ids)
        list->Add(id);
    return list;
}

// True as soon as one unit was last used more than the given number of days after its backup; IDs
// without a row are passed over. The stamps count in days: a backup at 45000.0 and 7 days give
// 45007.0, so a use at 45007.5 is due and one at exactly 45007.0 is not. A unit with no backup
// stamp counts from 0, so practically any use makes it due.
bool TdbFirmy::IsBackupDueAny(const TIdList &ids, int days) {
    const auto t = openTable(kFirmy);
    for (int i = 0; i < ids.Count(); ++i) {
        if (!t->FindKey({ids.GetId(i)}))
            continue;
        const double zaloha = t->FieldByName(QStringLiteral("KdyZaloha"))->AsDateTime();
        const double pouziti = t->FieldByName(QStringLiteral("KdyPouziti"))->AsDateTime();
        if (zaloha + days < pouziti)
            return true;
    }
    return false;
}

// ---- TBoFirma --------------------------------------------------------------------------------

TBoFirma::TBoFirma(TDb *db) : TBo(db) {}
TBoFirma::~TBoFirma() = default;

// The cast is not checked, so a TBoFirma must be constructed with a TDbFirma although its
// constructor accepts any TDb.
TDbFirma *TBoFirma::DbFirma() const {
    return static_cast<TDbFirma *>(Db());
}

// Copies the ID as well, so the copy stands for the same row of the register and saving it updates
// that row. The remaining fields come from CopyIdentityFrom, which also asks the other unit's
// settings for its bank account. An object of another type is left to the base class.
void TBoFirma::Assign(const TBo &other) {
    const auto *o = dynamic_cast<const TBoFirma *>(&other);
    if (!o) {
        TBo::Assign(other);
        return;
    }
    SetID(o->ID());
    Oznaceni = o->Oznaceni;
    Nazev = o->Nazev;
    Adresar = o->Adresar;
    SitovaData = o->SitovaData;
    Stanice = o->Stanice;
    TypOrganizace = o->TypOrganizace;
    CopyIdentityFrom(*o);
}

bool TBoFirma::IsEqual(const TBo &other) const {
    const auto *o = dynamic_cast<const TBoFirma *>(&other);
    return o ? IsEqualTo(*o) : TBo::IsEqual(other);
}

qint32 TBoFirma::Save() {
    // A designation is checked where it is set: a new unit's, or a changed one. Units of older
    // data that share one keep saving everything else.
    bool zmena = !HasID();
    // The stored unit is read into a separate object so that the values about to be saved are not
    // overwritten. An ID without a row counts as a change. The comparison respects letter case, so
    // turning "Alfa" into "ALFA" is checked too, and passes unless another unit has the name, as
    // the unit's own row is left out of the check.
    if (!zmena) {
        TFirmaFields ulozena;
        QString stanice;
        zmena = !DbFirma()->LoadFirma(ID(), ulozena, stanice) || ulozena.Oznaceni != Oznaceni;
    }
    if (zmena)
        if (const QString refusal = OznaceniRefusal(Oznaceni); !refusal.isEmpty())
            throw EUserRefused(refusal);
    // A refused save raises before the ID is set, so that the next save still updates the
    // unit's row.
    const qint32 id = DbFirma()->SaveFirma(ID(), *this, Stanice.join(u'\r'));
    SetID(id);
    return id;
}

// Fills this object by its present ID. When the register has no such unit, the fields are back at
// their defaults, the stations are empty and the ID stays set, so the result has to be tested.
bool TBoFirma::Load() {
    QString stations;
    const bool found = DbFirma()->LoadFirma(ID(), *this, stations);
    Stanice = stations.split(u'\r', Qt::SkipEmptyParts);
    return found;
}

// Empty when Adresar is not valid. Callers test for that before they append anything, since a path
// joined to an empty folder would no longer lie in the unit's data.
QString TBoFirma::GetLocalDataDir() const {
    return HasValidAdresar() ? JoinPath(SystemApp().PrgParam().GetLocalDataDir(), Adresar) : QString();
}

// A network unit has two folders of the same name, one under the network root and one under the
// local root; for a local unit both methods give the same folder.
QString TBoFirma::GetDataDir() const {
    if (!SitovaData)
        return GetLocalDataDir();
    return HasValidAdresar() ? JoinPath(SystemApp().PrgParam().GetNetDataDir(), Adresar) : QString();
}

QString TBoFirma::GetVzoryDir() const {
    const QString data = GetDataDir();
    return data.isEmpty() ? data : JoinPath(data, QStringLiteral("Vzory"));
}

QString TBoFirma::GetLogoFile() const {
    const QString data = GetDataDir();
    return data.isEmpty() ? data : JoinPath(data, QStringLiteral("logo.bmp"));
}

bool TBoFirma::IsJednoduche() const {
    return IsJednoducheUcetnictvi(TypOrganizace);
}

bool TBoFirma::IsPodvojne() const {
    return IsPodvojneUcetnictvi(TypOrganizace);
}

// The first test wins, so the kind is 2 even if IsJednoduche would hold as well. The value 1 is
// the remainder and covers every other type, including an empty or unknown one that is not simple.
int TBoFirma::GetDruh() const {
    if (IsDomaci())
        return 2;
    return IsJednoduche() ? 0 : 1;
}

QString TBoFirma::GetTypOrganizaceText() const {
    return GetTypUcetnictviText(TypOrganizace);
}

int TBoFirma::GetRokOtevreni() const {
    return DatumOtevUcetKnih.toDate().year();
}

bool TBoFirma::IsRegisteredHere() const {
    return Stanice.contains(SystemApp().PrgParam().IdStanice());
}

QString TBoFirma::KrokRefusal(TKrokJednotky krok) const {
    return SystemApp().BoUser().UnitStepRefusal(krok, ID(), GetDruh(), Oznaceni);
}

// Returns the reason the designation cannot be used, or an empty text when it can. Spaces around
// the new text and letter case do not matter, so " Alfa " clashes with a stored "ALFA". Only units
// that GetSeznam lists for this station are compared, so a local unit not registered here does not
// clash. The unit's own row is skipped once it has an ID.
QString TBoFirma::OznaceniRefusal(const QString &oznaceni) const {
    TSystemApp &app = SystemApp();
    QStringList names;
    QList<qint32> ids;
    app.DbFirmy().GetSeznam(true, true, app.PrgParam().IdStanice(), true, names, ids);
    for (qsizetype i = 0; i < names.size() && i < ids.size(); ++i) {
        if ((HasID() && ids[i] == ID()) || names[i].compare(oznaceni.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        // The clashing unit is loaded just for the message, which names its data folder so that
        // the user can tell which unit is meant.
        TBoFirma jina(DbFirma());
        jina.SetID(ids[i]);
        jina.Load();
        return QStringLiteral("Označení %1 již má %2 %3 ve složce %4. Zadejte jiné označení.")
            .arg(oznaceni.trimmed(), NazevUJVarianta(1), jina.Oznaceni,
                 QDir::toNativeSeparators(jina.GetDataDir()));
    }
    return {};
}

// Changes the list in memory only; the register keeps the row until Save.
void TBoFirma::RemoveStation(const QString &stationId) {
    Stanice.removeAll(stationId);
}

// The same rule as TdbFirmy::IsBackupDueAny, applied to the stamps this object holds rather than
// to the stored ones.
bool TBoFirma::IsBackupDue() const {
    return double(KdyZaloha) + SystemApp().PrgParam().IntervalProZalohy() < double(KdyPouziti);
}

// Asks the settings in the unit's own data, not the BaUcet kept in the register, which may differ.
// The provider is asked anew at each call. Empty when the unit has no valid folder or the provider
// reports no account.
QString TBoFirma::GetHlavniBaUcet() const {
    const QString data = GetDataDir();
    TBankovniUcet ucet;
    TCompanySettingsProvider &settings = SystemApp().Providers().CompanySettings();
    if (data.isEmpty() || !settings.NactiHlavniBaUcet(JoinPath(data, QStringLiteral("LDATA/S")), ucet))
        return {};
    return ucet.BaUcet;
}

bool TBoFirma::IsEqualTo(const TBoFirma &o) const {
    if (ID() != o.ID() || Oznaceni != o.Oznaceni || Nazev != o.Nazev || Adresar != o.Adresar ||
        SitovaData != o.SitovaData || Stanice.join(u'\r') != o.Stanice.join(u'\r') ||
        double(KdyPouziti) != double(o.KdyPouziti) || double(KdyZaloha) != double(o.KdyZaloha) ||
        TypOrganizace != o.TypOrganizace || double(DatumOtevUcetKnih) != double(o.DatumOtevUcetKnih) ||
        Poznamka != o.Poznamka)
        return false;
    for (const TFirmaText &t : kDescriptive)
        if (t.field != &TFirmaFields::BaUcet && this->*t.field != o.*t.field)
            return false;
    for (const FirmaFlag &flag : kFlags)
        if (this->*flag.field != o.*flag.field)
            return false;
    // Compared last, since it reaches into both units' data, and only when everything kept in the
    // objects already agrees. The register's own BaUcet was left out of the loop above in its
    // favour.
    return GetHlavniBaUcet() == o.GetHlavniBaUcet();
}

// Copies the descriptive part, the stamps and the note, but not the ID, designation, name, folder,
// stations or type of organisation; Assign adds those itself.
void TBoFirma::CopyIdentityFrom(const TBoFirma &o) {
    KdyPouziti = o.KdyPouziti;
    KdyZaloha = o.KdyZaloha;
    DatumOtevUcetKnih = o.DatumOtevUcetKnih;
    for (const TFirmaText &t : kDescriptive)
        this->*t.field = o.*t.field;
    // Has to come after the loop, which has just copied the register's BaUcet. The account of the
    // other unit's settings replaces it, even when that is empty.
    BaUcet = o.GetHlavniBaUcet();
    for (const FirmaFlag &flag : kFlags)
        this->*flag.field = o.*flag.field;
    Poznamka = o.Poznamka;
}

namespace {
// These texts both build the marker and recognise it in stored notes. If either is changed,
// markers already saved are no longer found or removed.
const QString kNeuzavrenaKopie = QStringLiteral("Neuzavřená kopie: uzávěrka dat k ");
const QString kNebylaProvedena = QStringLiteral(" nebyla provedena.");
} // namespace

QString TBoFirma::NeuzavrenaKopieZnacka(const QDate &datumDo) {
    return kNeuzavrenaKopie + datumDo.toString(FormatSettings::ShortDateFormat) + kNebylaProvedena;
}

// Finds the marker only at the very start of the note and returns it without what follows. The
// date between the two fixed texts is not interpreted, so a marker written under another date
// format is still recognised. A start without the closing text gives an empty result.
QString TBoFirma::ZnackaNeuzavreneKopie() const {
    if (!Poznamka.startsWith(kNeuzavrenaKopie))
        return {};
    const qsizetype konec = Poznamka.indexOf(kNebylaProvedena, kNeuzavrenaKopie.size());
    return konec < 0 ? QString() : Poznamka.left(konec + kNebylaProvedena.size());
}

// The marker goes in front because the search and the removal look only there. An existing marker
// is not looked for, so a second call puts a second one before it.
void TBoFirma::PridejZnacku(const QString &znacka) {
    if (!znacka.isEmpty())
        Poznamka = Poznamka.isEmpty() ? znacka : znacka + u' ' + Poznamka;
}

// Takes off the marker and the one space PridejZnacku put after it; further spaces belong to the
// user's text and stay. A note that does not begin with exactly this marker is left alone.
void TBoFirma::OdeberZnacku(const QString &znacka) {
    if (znacka.isEmpty() || !Poznamka.startsWith(znacka))
        return;
    Poznamka.remove(0, znacka.size());
    if (Poznamka.startsWith(u' '))
        Poznamka.remove(0, 1);
}

void TBoFirma::WriteToIni(int n, TExIniFile &ini) const {
    WriteToIni(n, ini, GetHlavniBaUcet());
}

// Lets a caller that already knows the account pass it in, sparing another question to the
// settings. The sections are only filled here; writing out the file is up to the caller, as
// SaveToSampleCfg does with UpdateFile.
void TBoFirma::WriteToIni(int n, TExIniFile &ini, const QString &hlavniBaUcet) const {
    const QString section = sectionOf(n);
    // Empty texts are not written, so without erasing the section a value that has since been
    // cleared would survive in the file and be read back.
    ini.EraseSection(section);
    const auto write = [&](const QString &key, const QString &value) {
        if (!value.isEmpty())
            ini.WriteString(section, key, value);
    };
    const auto writeStamp = [&](const QString &key, TDateTime value) {
        // A zero stamp means not set and is left out; ReadFromIni takes a missing key for zero
        // again.
        if (double(value) != 0)
            ini.WriteDateTime(section, key, value);
    };
    write(QStringLiteral("Oznaceni"), Oznaceni);
    write(QStringLiteral("Nazev"), Nazev);
    write(QStringLiteral("Adresar"), Adresar);
    ini.WriteBool(section, QStringLiteral("SitovaData"), SitovaData);
    writeStamp(QStringLiteral("KdyPouziti"), KdyPouziti);
    writeStamp(QStringLiteral("KdyZaloha"), KdyZaloha);
    write(QStringLiteral("TypOrganizace"), TypOrganizace);
    writeStamp(QStringLiteral("DatumOtevUcetKnih"), DatumOtevUcetKnih);
    for (const TFirmaText &t : kDescriptive)
        write(name(t.name), t.field == &TFirmaFields::BaUcet ? hlavniBaUcet : this->*t.field);
    for (const FirmaFlag &flag : kFlags)
        ini.WriteBool(section, name(flag.name), this->*flag.field);

    const QString stations = section + QStringLiteral(".NaStanicich");
    ini.EraseSection(stations);
    // The keys must run from 0 without gaps, because ReadFromIni counts the keys of the section
    // and then reads that many by number. The erasing above removes the surplus of a formerly
    // longer list.
    for (int i = 0; i < Stanice.size(); ++i)
        ini.WriteString(stations, QString::number(i), Stanice.at(i));

    const QString note = section + QStringLiteral(".Poznamka");
    ini.EraseSection(note);
    if (!Poznamka.isEmpty()) {
        const QStringList lines = memoLines(Poznamka);
        for (int i = 0; i < lines.size(); ++i)
            ini.WriteString(note, QString::number(i), lines.at(i));
    }
}

// With identityOnly the designation, folder, network switch, both stamps and stations stay as they
// are in the object. The other fields are overwritten in either case, with an empty text, zero or
// false where the key is missing.
void TBoFirma::ReadFromIni(int n, const TExIniFile &ini, bool identityOnly) {
    const QString section = sectionOf(n);
    const auto read = [&](const QString &key) { return ini.ReadString(section, key, QString()); };
    Nazev = read(QStringLiteral("Nazev"));
    if (!identityOnly) {
        Oznaceni = read(QStringLiteral("Oznaceni"));
        Adresar = read(QStringLiteral("Adresar"));
        SitovaData = ini.ReadBool(section, QStringLiteral("SitovaData"), false);
        KdyPouziti = ini.ReadDateTime(section, QStringLiteral("KdyPouziti"), TDateTime(0));
        KdyZaloha = ini.ReadDateTime(section, QStringLiteral("KdyZaloha"), TDateTime(0));
    }
    TypOrganizace = read(QStringLiteral("TypOrganizace"));
    DatumOtevUcetKnih = ini.ReadDateTime(section, QStringLiteral("DatumOtevUcetKnih"), TDateTime(0));
    for (const TFirmaText &t : kDescriptive)
        this->*t.field = read(name(t.name));
    for (const FirmaFlag &flag : kFlags)
        this->*flag.field = ini.ReadBool(section, name(flag.name), false);

    if (!identityOnly) {
        const QString stations = section + QStringLiteral(".NaStanicich");
        const int count = int(ini.ReadSection(stations).size());
        Stanice.clear();
        for (int i = 0; i < count; ++i)
            Stanice << ini.ReadString(stations, QString::number(i), QString());
    }
    const QString note = section + QStringLiteral(".Poznamka");
    const int count = int(ini.ReadSection(note).size());
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << ini.ReadString(note, QString::number(i), QString());
    // The kind of line break is not preserved: a note "a\nb" was written as two lines and comes
    // back as "a\r\nb".
    Poznamka = lines.join(QStringLiteral("\r\n"));
}

// The folder follows from TypOrganizace, so that has to be set before either of the two methods
// below is called.
QString TBoFirma::GetFirmaCfgFile() const {
    return JoinPath(GetPrikladyTypDir(TypOrganizace), QStringLiteral("Firma.cfg"));
}

// Takes over the sample's identity from section "0" while the unit keeps its own designation,
// folder and stations. TypOrganizace is read from the file too, so GetFirmaCfgFile may point
// elsewhere afterwards.
void TBoFirma::LoadFromSampleCfg() {
    const TExIniFile ini(GetFirmaCfgFile());
    ReadFromIni(0, ini, true);
}

// Writes the complete unit, designation and folder included; LoadFromSampleCfg passes over those
// when it reads the file.
void TBoFirma::SaveToSampleCfg() const {
    TExIniFile ini(GetFirmaCfgFile());
    WriteToIni(0, ini);
    ini.UpdateFile();
}

void TBoFirma::ListDataFiles(QStringList &list, bool allFiles) const {
    const QString local = GetLocalDataDir();
    const QString data = GetDataDir();
    // Testing the local folder covers both, as each is empty exactly when Adresar is not valid.
    if (local.isEmpty())
        return;
    const auto add = [&](const QString &folder) {
        const QStringList masks = allFiles ? QStringList{QStringLiteral("*.*")}
                                           : QStringList{QStringLiteral("*.db"), QStringLiteral("*.mb")};
        for (const QString &mask : masks) {
            QStringList found;
            FindFilesByMask(folder, mask, false, found);
            // A mask such as "*.*" can match folders too, so only real files are taken.
            for (const QString &path : std::as_const(found))
                if (QFileInfo(path).isFile())
                    list << path;
        }
    };
    for (const TUnitTableFolder &folder : kUnitTableFolders)
        add(JoinPath(folder.local ? local : data, QLatin1String(folder.sub)));
    // Text templates and the logo are listed whatever allFiles says, and the list is added to, not
    // cleared.
    FindFilesByMask(GetVzoryDir(), QStringLiteral("*.txt"), false, list);
    if (QFileInfo::exists(GetLogoFile()))
        list << GetLogoFile();
}

bool TBoFirma::HasUnitData() const {
    return TDbFirma::IsUnitDataFolder(GetDataDir());
}

// Reports a folder without a single table by its name alone, and otherwise each defined table it
// lacks as folder/file. A missing folder, or a unit without a valid Adresar, thus gives one entry
// per folder instead of a long list of tables. Local folders are passed over unless asked for.
QStringList TBoFirma::MissingTables(bool withLocal) const {
    QStringList missing;
    for (const TUnitTableFolder &folder : kUnitTableFolders) {
        if (folder.local && !withLocal)
            continue;
        const QString sub = QLatin1String(folder.sub);
        const QString base = folder.local ? GetLocalDataDir() : GetDataDir();
        const QStringList tables =
            base.isEmpty() ? QStringList()
                           : QDir(JoinPath(base, sub)).entryList({QStringLiteral("*.db")}, QDir::Files);
        if (tables.isEmpty()) {
            missing << sub;
            continue;
        }
        for (const TableDefinition &def : LevelTables(folder.level)) {
            const QString name = QLatin1String(def.fileName);
            // File names are compared without letter case, since the spelling on disk may differ
            // from the definition's.
            if (std::none_of(tables.cbegin(), tables.cend(),
                             [&](const QString &t) { return t.compare(name, Qt::CaseInsensitive) == 0; }))
                missing << sub + u'/' + name;
        }
    }
    return missing;
}

QString TBoFirma::MissingTablesText(const QStringList &missing) {
    QStringList named;
    // A dot tells a table from a folder, which relies on folder names having none: "X/A.db"
    // becomes "tabulka X/A.db" and "X" becomes "složka X".
    for (const QString &m : missing)
        named << (m.contains(u'.') ? QStringLiteral("tabulka ") : QStringLiteral("složka ")) + m;
    return named.join(QStringLiteral(", "));
}

// Passes the unit's folders to the maintenance provider and returns its answer. Entries 2 to 4 of
// the options, packing and the two rebuild switches, stay off, so this call asks for no full
// rebuild.
bool TBoFirma::UdrzbaDat(int mode, int left, int top) const {
    TUdrzbaFirmy udrzba;
    udrzba.ID = ID();
    udrzba.DataDir = GetDataDir();
    udrzba.LocalDataDir = GetLocalDataDir();
    udrzba.Oznaceni = Oznaceni;
    // Check tables, remove orphans, option 5, record checks, option 7, log only errors.
    udrzba.Options = {true, true, false, false, false, true, true, true, true};
    udrzba.Mode = mode;
    udrzba.Left = left;
    udrzba.Top = top;
    return SystemApp().Providers().UdrzbaDat().UdrzbaDat(udrzba);
}

// The clone carries the same ID and uses the same TDbFirma: saving it writes the original's row,
// not a new one.
std::unique_ptr<TBoFirma> TBoFirma::CloneFirma() const {
    auto copy = std::make_unique<TBoFirma>(Db());
    copy->Assign(*this);
    return copy;
}

// ---- TBoFirmy --------------------------------------------------------------------------------

TBoFirmy::TBoFirmy(TDbFirma *db, TdbFirmy *dbList)
    : TBoList(BoFactory<TBoFirma>(), dbList, db), m_dbFirma(db), m_dbFirmy(dbList) {}

// The conditions are remembered so that a later Reload repeats them without being given them
// again.
void TBoFirmy::SetFilter(bool local, bool networkRegistered, bool loadObjects, const QString &stationId,
                         bool networkNotRegistered) {
    m_local = local;
    m_networkRegistered = networkRegistered;
    m_networkNotRegistered = networkNotRegistered;
    m_stationId = stationId;
    Reload(loadObjects);
}

void TBoFirmy::SetDefaultFilter() {
    SetFilter(true, true, false, SystemApp().PrgParam().IdStanice(), false);
}

// Without loadObjects the list gets the IDs only; LoadAll brings in the units' fields at once.
void TBoFirmy::Reload(bool loadObjects) {
    Clear();
    const auto ids = m_dbFirmy->GetIdList(m_local, m_networkRegistered, m_stationId, m_networkNotRegistered);
    for (int i = 0; i < ids->Count(); ++i)
        Add(ids->GetId(i));
    if (loadObjects)
        LoadAll();
}

// The result belongs to the caller and does not enter the list. It is not null for an unknown ID
// either: the unit then has that ID and default fields.
std::unique_ptr<TBoFirma> TBoFirmy::CreateFirma(qint32 id) const {
    auto firma = std::make_unique<TBoFirma>(m_dbFirma);
    firma->SetID(id);
    firma->Load();
    return firma;
}

TBoFirma *TBoFirmy::FindByOznaceni(const QString &text) {
    for (int i = 0; i < Count(); ++i)
        if (GetFirma(i)->Oznaceni == text)
            return GetFirma(i);
    return nullptr;
}

// Units of older data may share a designation, in which case this gives the first in list order;
// FindAllByOznaceniCI gives all of them.
TBoFirma *TBoFirmy::FindByOznaceniCI(const QString &text) {
    const std::vector<TBoFirma *> found = FindAllByOznaceniCI(text);
    return found.empty() ? nullptr : found.front();
}

std::vector<TBoFirma *> TBoFirmy::FindAllByOznaceniCI(const QString &text) {
    std::vector<TBoFirma *> found;
    for (int i = 0; i < Count(); ++i)
        if (GetFirma(i)->Oznaceni.compare(text, Qt::CaseInsensitive) == 0)
            found.push_back(GetFirma(i));
    return found;
}

// The folder has to agree as well as the ID, because NewId can hand out a deleted unit's number
// again. An empty folder matches nothing.
TBoFirma *TBoFirmy::FindByIdentity(qint32 id, const QString &adresar) {
    for (int i = 0; i < Count(); ++i)
        if (TBoFirma *firma = GetFirma(i); firma->ID() == id && !adresar.isEmpty() &&
                                           firma->Adresar.compare(adresar, Qt::CaseInsensitive) == 0)
            return firma;
    return nullptr;
}

// Sets the filter directly, as SetFilter would fill the list at once. A later Reload uses the same
// conditions but brings neither the sorting nor the check of the user's access.
void TBoFirmy::LoadOpenableSorted() {
    m_local = m_networkRegistered = true;
    m_networkNotRegistered = false;
    m_stationId = SystemApp().PrgParam().IdStanice();
    Clear();
    QStringList names;
    QList<qint32> ids;
    SortedOpenableFirmy(true, true, false, names, ids);
    for (qint32 id : std::as_const(ids))
        Add(id);
    LoadAll();
}

void SortedFirmy(bool local, bool networkRegistered, bool networkNotRegistered, QStringList &names,
                 QList<qint32> &ids) {
    QStringList rawNames;
    QList<qint32> rawIds;
    TSystemApp &app = SystemApp();
    app.DbFirmy().GetSeznam(local, networkRegistered, app.PrgParam().IdStanice(), networkNotRegistered,
                            rawNames, rawIds);
    // Names and IDs are paired before sorting so that they stay together. The sort is stable:
    // units whose designations compare equal keep the order GetSeznam gave them.
    std::vector<std::pair<QString, qint32>> lines;
    for (qsizetype i = 0; i < rawNames.size() && i < rawIds.size(); ++i)
        lines.emplace_back(rawNames[i], rawIds[i]);
    std::stable_sort(lines.begin(), lines.end(), [](const auto &a, const auto &b) {
        return fieldconv::CompareText(a.first, b.first, true) < 0;
    });
    names.clear();
    ids.clear();
    for (const auto &[name, id] : lines) {
        names << name;
        ids << id;
    }
}

void SortedOpenableFirmy(bool local, bool networkRegistered, bool networkNotRegistered, QStringList &names,
                         QList<qint32> &ids) {
    SortedFirmy(local, networkRegistered, networkNotRegistered, names, ids);
    TBoUser &user = SystemApp().BoUser();
    // Goes from the end because removing an entry shifts those after it; going forwards, with
    // entries 1 and 2 both refused, removing 1 would move 2 into its place and the loop would pass
    // it by.
    for (qsizetype i = ids.size() - 1; i >= 0; --i)
        if (!user.HasAccessToFirma(ids[i])) {
            names.removeAt(i);
            ids.removeAt(i);
        }
}

// The same test as FindByIdentity, made against the register without a loaded list. Null means
// that the ID is not positive, the folder is empty, the unit is gone or its number now belongs to
// a unit with another folder.
std::unique_ptr<TBoFirma> RegisteredUnit(qint32 id, const QString &adresar) {
    if (id <= 0 || adresar.isEmpty())
        return nullptr;
    auto firma = std::make_unique<TBoFirma>(&SystemApp().DbFirma());
    firma->SetID(id);
    if (!firma->Load() || firma->Adresar.compare(adresar, Qt::CaseInsensitive) != 0)
        return nullptr;
    return firma;
}

QString TBoFirmy::MakeUniqueOznaceni(const QString &text) {
    QString candidate = text;
    // This unit has no ID, so no registered unit is excused from the comparison as its own.
    const TBoFirma nova(m_dbFirma);
    for (int n = 2; !nova.OznaceniRefusal(candidate).isEmpty(); ++n) {
        const QString suffix = QStringLiteral(" v%1").arg(n);
        // Tries "Alfa", then "Alfa v2", "Alfa v3" and so on while the whole stays under 256
        // characters. A text of 252 characters takes " v2" to " v9", making 255; from " v10" on,
        // the previous candidate is passed through IncAlphaNumCode instead.
        candidate = text.size() + suffix.size() >= 256 ? IncAlphaNumCode(candidate) : text + suffix;
    }
    return candidate;
}

QStringList TBoFirmy::GetOznaceniList() {
    QStringList list;
    for (int i = 0; i < Count(); ++i)
        list << GetFirma(i)->Oznaceni;
    return list;
}

void TBoFirmy::LoadAllSorted() {
    // The objects must be loaded first, since the comparison reads the designation from them.
    LoadAll();
    SortItems([](const TBoListItem &a, const TBoListItem &b) {
        return QString::localeAwareCompare(static_cast<const TBoFirma &>(*a.Bo).Oznaceni,
                                           static_cast<const TBoFirma &>(*b.Bo).Oznaceni) < 0;
    });
}

void TBoFirmy::FillSeznam(bool local, bool networkRegistered, QStringList &names, QList<qint32> &ids,
                          bool networkNotRegistered) {
    m_dbFirmy->GetSeznam(local, networkRegistered, SystemApp().PrgParam().IdStanice(), networkNotRegistered,
                         names, ids);
}

namespace {

// Whether a table or memo file below the unit's folder was written after the moment.
bool DataZmenenaPo(const QString &dataDir, TDateTime kdy) {
    // Without a backup stamp the moment stays invalid, and the first table or memo file found
    // counts as a change. A folder with no such file gives false.
    const QDateTime od = double(kdy) == 0 ? QDateTime() : kdy.toQDateTime();
    // Name filters ignore letter case: "CPOKL.DB" and "Lmeny.db" alike.
    QDirIterator it(dataDir, {QStringLiteral("*.db"), QStringLiteral("*.mb")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // The search ends at the first newer file, so the whole tree is read only when nothing has
        // changed.
        if (!od.isValid() || it.fileInfo().lastModified() > od)
            return true;
    }
    return false;
}

} // namespace

bool TBoFirmy::IsBackupDue() {
    const TBoPrgParam &param = SystemApp().PrgParam();
    // Only the units the user may back up are offered to him.
    QStringList names;
    QList<qint32> openable;
    SortedOpenableFirmy(true, true, false, names, openable);
    auto ids = std::make_unique<TIdList>();
    for (qint32 id : std::as_const(openable))
        ids->Add(id);
    // The stamps are a cheap test over one table and usually settle the matter before folders are
    // searched.
    if (!m_dbFirmy->IsBackupDueAny(*ids, param.IntervalProZalohy()))
        return false;
    // The interval has run out for a unit that was used since its backup: the question is worth
    // asking only when its data changed since then (opening a unit is no change).
    for (int i = 0; i < ids->Count(); ++i) {
        const std::unique_ptr<TBoFirma> firma = CreateFirma(ids->GetId(i));
        // The test above says only that some unit is due, not which, so each is asked again before
        // its files are looked at. For a network unit that is the network folder; its local tables
        // do not count.
        if (firma && firma->IsBackupDue() && DataZmenenaPo(firma->GetDataDir(), firma->KdyZaloha))
            return true;
    }
    return false;
}
