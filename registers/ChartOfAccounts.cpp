// The chart of accounts (LROZVRH.DB) of module L: the calculated balances of an account, its
// record checks, and the synthetic rows, whose opening states, turnovers and number of analytic
// accounts are the sums over their analytic accounts.
//
// A synthetic account has a three-character code; its analytic accounts continue that code
// with up to three characters. Every write of an analytic account (save, delete) and the
// recomputation of its synthetic row are one transaction of dbS, so that the totals never
// disagree with the rows they add up, also when another station holds the synthetic row.

#include "registers/CodeUsage.h"
#include "registers/DmL.h"
#include "registers/RegisterChecks.h"
#include "system/RightsCatalogue.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/SqlTexts.h"
#include "lib/WaitCursor.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TSession.h"
#include "platform/sql/TQuery.h"
#include "registers/CalcFieldHelpers.h"
#include "system/AgendaHelpers.h"
#include "system/DataModules.h"
#include "system/Logging.h"
#include "system/MasterUpdate.h"
#include "system/SystemApp.h"
#include "system/Users.h"
#include "system/WindowNames.h"

namespace {

const QString kUctovyRozvrh = QStringLiteral("Účtový rozvrh");
const QString kMaAnalytiky =
    QStringLiteral("Syntetický účet (%1) nelze změnit ani smazat, má analytické účty. Pokud chcete účet "
                   "změnit nebo smazat, smažte nejprve analytické účty.");

bool JeAnalyticky(const QString &ucet) {
    return !ucet.mid(3, 3).trimmed().isEmpty();
}

bool JeCislice(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Whether an account of type typ may stand under a synthetic account or class of type nad:
// the same type, or A or P under a balance-sheet type R.
bool TypOdpovida(const QString &typ, const QString &nad) {
    return typ == nad || (nad == u"R" && (typ == u"A" || typ == u"P"));
}

// The account type of a class; empty when the class has none (or the classes are closed).
QString TypTridy(TTable *tridy, const QString &ucet) {
    if (!tridy->Active() || ucet.isEmpty())
        return {};
    return LookupEx(tridy, QStringLiteral("Trida"), ucet.left(1), QStringLiteral("TypUctu"), QVariant(), true,
                    true)
        .toString();
}

} // namespace

// LROZVRH: every write of an account runs through TdmL::ZapisUctu, which puts the write and the
// recomputation of the synthetic rows in one transaction. A failed write or recomputation
// leaves the record in its edit (or not deleted) with nothing written.
class TTabulkaRozvrhu final : public TFTable {
public:
    explicit TTabulkaRozvrhu(TdmL *dm) : TFTable(dm), m_dm(dm) {}

protected:
    void InternalPost(TRecordBuffer &record, bool inserting) override {
        m_dm->ZapisUctu([&] { TFTable::InternalPost(record, inserting); }, false);
    }
    void InternalDelete() override {
        m_dm->ZapisUctu([&] { TFTable::InternalDelete(); }, true);
    }

private:
    TdmL *m_dm;
};

TFTable *TdmL::NewRozvrhTable() {
    auto *table = new TTabulkaRozvrhu(this);
    table->setObjectName(QStringLiteral("taRozvrh"));
    table->SetDatabaseName(dbS->DatabaseName());
    table->SetTableName(QStringLiteral("LROZVRH.DB"));
    return table;
}

// ---- fields and rules of LROZVRH -------------------------------------------------------------

void TdmL::PrepareRozvrhFields() {
    if (!CreatePersistentFields(taRozvrh))
        return;
    AddCalcField(taRozvrh, ftString, QStringLiteral("CaTrida"), 1);
    for (const char *name : {"CaZustatekMD", "CaZustatekD"})
        AddCalcField(taRozvrh, ftFloat, QLatin1String(name), 0);
    AddCalcField(taRozvrh, ftString, QStringLiteral("CaPrevStr"), 1);
    AddCalcField(taRozvrh, ftString, QStringLiteral("CaTyp"), 1);
    AddCalcField(taRozvrh, ftInteger, QStringLiteral("CaSign"), 0);
    for (const char *name : {"CaPS", "CaObrat", "CaZustatek"})
        AddCalcField(taRozvrh, ftFloat, QLatin1String(name), 0);
    // Titles of the calculated columns a grid shows; the dictionary names only stored fields.
    taRozvrh->FieldByName(QStringLiteral("CaZustatek"))->SetDisplayLabel(QStringLiteral("Zůstatek"));
    AddCalcField(taRozvrh, ftString, QStringLiteral("CaNazevTypu"), 12);
    AddCalcField(taRozvrh, ftBoolean, QStringLiteral("CaLzeUctovat"), 0);

    taRozvrh->FieldByName(QStringLiteral("Ucet"))->OnChange = [this](TField *field) {
        RozvrhKeyChange(field);
    };
    for (const char *name : {"Ucet", "TypUctu", "PSMD", "PSD"})
        taRozvrh->FieldByName(QLatin1String(name))->OnValidate = [this](TField *field) {
            OverZadanePole(
                field, [this](TField *f) { ProvedKontrolyUctu(f); }, kUctovyRozvrh);
        };
    VelkymiPismeny(taRozvrh->FieldByName(QStringLiteral("TypUctu")));
}

void TdmL::InstallRozvrhRules() {
    const auto guardTridy = [this] {
        if (RefuseIfTableInEdit(taTridy))
            throw EAbort();
    };
    taRozvrh->BeforeOpen = [this](TDataSet *) { PrepareRozvrhFields(); };
    SetRightsEntity(taRozvrh, EntitaUctovyRozvrh);
    taRozvrh->BeforeInsert = [this, guardTridy](TDataSet *dataSet) {
        CheckRights(dataSet, true);
        guardTridy();
    };
    taRozvrh->OnNewRecord = [](TDataSet *dataSet) {
        dataSet->FieldByName(QStringLiteral("Saldokontni"))->SetAsBoolean(false);
        for (const char *name : {"PSMD", "PSD", "ObratMD", "ObratD"})
            dataSet->FieldByName(QLatin1String(name))->SetAsFloat(0);
        dataSet->FieldByName(QStringLiteral("PocetAU"))->SetAsInteger(0);
    };
    taRozvrh->BeforeEdit = [this, guardTridy](TDataSet *dataSet) {
        CheckRights(dataSet, false);
        m_oldUcet = dataSet->FieldByName(QStringLiteral("Ucet"))->AsString();
        guardTridy();
    };
    taRozvrh->BeforePost = [this](TDataSet *) { RozvrhBeforePost(); };
    // The synthetic rows were written with the account; the dataset shows them now.
    taRozvrh->AfterPost = [](TDataSet *dataSet) { dataSet->Refresh(); };
    taRozvrh->AfterDelete = [](TDataSet *dataSet) { dataSet->Refresh(); };
    taRozvrh->BeforeDelete = [](TDataSet *dataSet) {
        SystemApp().BoUser().CheckDelete(EntitaUctovyRozvrh);
        if (dataSet->FieldByName(QStringLiteral("PocetAU"))->AsInteger() > 0) {
            MsgError(kUctovyRozvrh,
                     kMaAnalytiky.arg(dataSet->FieldByName(QStringLiteral("Ucet"))->AsString()));
            throw EAbort();
        }
    };
    taRozvrh->OnCalcFields = [this](TDataSet *dataSet) { RozvrhCalcFields(dataSet); };
}

void TdmL::RozvrhCalcFields(TDataSet *dataSet) {
    const auto value = [dataSet](const char *name) {
        return dataSet->FieldByName(QLatin1String(name))->AsFloat();
    };
    const auto set = [dataSet](const char *name, const QVariant &v) {
        dataSet->FieldByName(QLatin1String(name))->SetAsVariant(v);
    };
    const QString ucet = dataSet->FieldByName(QStringLiteral("Ucet"))->AsString();
    const QString typUctu = dataSet->FieldByName(QStringLiteral("TypUctu"))->AsString();
    const double psMD = value("PSMD"), psD = value("PSD"), obratMD = value("ObratMD"),
                 obratD = value("ObratD");
    const double zustatekMD = psMD + obratMD;
    const double zustatekD = psD + obratD;
    const QString strana = zustatekD > zustatekMD ? QStringLiteral("D") : QStringLiteral("M");
    const QString typ =
        typUctu == u"R" ? (strana == u"M" ? QStringLiteral("A") : QStringLiteral("P")) : typUctu;
    const int sign = StranaAKlicUctu(typUctu, obratD, psD, obratMD, psMD);
    set("CaTrida", ucet.left(1));
    set("CaZustatekMD", zustatekMD);
    set("CaZustatekD", zustatekD);
    set("CaPrevStr", strana);
    set("CaTyp", typ);
    set("CaSign", sign);
    set("CaPS", (psMD - psD) * sign);
    set("CaObrat", (obratMD - obratD) * sign);
    set("CaZustatek", (psMD - psD + obratMD - obratD) * sign);
    QString nazevTypu;
    if (typ == u"A")
        nazevTypu = QStringLiteral("Aktiva");
    else if (typ == u"P")
        nazevTypu = QStringLiteral("Pasiva");
    else if (typ == u"N")
        nazevTypu = QStringLiteral("Náklady");
    else if (typ == u"V")
        nazevTypu = QStringLiteral("Výnosy");
    set("CaNazevTypu", nazevTypu);
    set("CaLzeUctovat", dataSet->FieldByName(QStringLiteral("PocetAU"))->AsInteger() == 0);
}

void TdmL::RozvrhKeyChange(TField *field) {
    if (taRozvrh->State() == dsEdit && field->AsString() != m_oldUcet) {
        if (UcetPouzit(m_oldUcet)) {
            field->SetAsString(m_oldUcet);
        } else if (taRozvrh->FieldByName(QStringLiteral("PocetAU"))->AsInteger() > 0) {
            MsgError(kUctovyRozvrh, kMaAnalytiky.arg(field->AsString()));
            field->SetAsString(m_oldUcet);
        }
    }
    const QString ucet = field->AsString();
    taRozvrh->FieldByName(QStringLiteral("Danovy"))->SetAsBoolean(DanovySyntetiky(ucet));
    DoplnCastiUctu(taRozvrh);
}

void TdmL::DoplnCastiUctu(TDataSet *rozvrh) {
    const QString ucet = rozvrh->FieldByName(QStringLiteral("Ucet"))->AsString();
    rozvrh->FieldByName(QStringLiteral("SU"))->SetAsString(ucet.left(3));
    rozvrh->FieldByName(QStringLiteral("AU"))->SetAsString(ucet.mid(3, 3));
}

void TdmL::RozvrhBeforePost() {
    if (RefuseIfTableInEdit(taTridy))
        throw EAbort();
    ProvedKontrolyUctu(nullptr);
    if (NoVazbyUpdateRunning())
        ShowNesrovnalostiOkna(kOknoLRozvrh, kUctovyRozvrh);
    if (!SystemApp().DataModules().Errors.empty())
        throw EAbort();
    const QString ucet = taRozvrh->FieldByName(QStringLiteral("Ucet"))->AsString();
    if (taRozvrh->State() == dsInsert && JeAnalyticky(ucet))
        MsgInfo(
            kUctovyRozvrh,
            QStringLiteral("Byl založen nový analytický účet, pokud máte účtováno na syntetickém účtu %1, "
                           "proveďte přeúčtování na analytický účet. Můžete použít v účtovém rozvrhu funkci "
                           "(F10) Globální přeúčtování.")
                .arg(ucet.left(3)));
}

void TdmL::ZapisUctu(const std::function<void()> &zapis, bool mazani) {
    const QString ucet = taRozvrh->FieldByName(QStringLiteral("Ucet"))->AsString();
    // An analytic account moved to another synthetic account leaves the old one's totals too.
    const QString stary = taRozvrh->State() == dsEdit ? m_oldUcet : QString();
    VTransakci(dbS, [&] {
        if (mazani) {
            PrepocetSyntetiky(ucet, true);
            zapis();
            return;
        }
        zapis();
        PrepocetSyntetiky(ucet, false);
        if (JeAnalyticky(stary) && stary.left(3) != ucet.left(3))
            PrepocetSyntetiky(stary, false);
    });
}

// ---- synthetic totals ------------------------------------------------------------------------

bool TdmL::UcetPouzit(const QString &ucet) {
    return OdmitniPouzityKod(
        kUctovyRozvrh, QStringLiteral("Účet nelze změnit ani smazat. Účet (%1) je použitý v agendě %2."),
        ucet, PouzitiKoduProvider().UcetPouzit(ucet));
}

TTable &TdmL::KurzorSyntetiky() {
    if (m_kurzorSyntetiky && (m_kurzorSyntetiky->DatabaseName() != taRozvrh->DatabaseName() ||
                              m_kurzorSyntetiky->TableName() != taRozvrh->TableName()))
        m_kurzorSyntetiky.reset(); // another unit's chart
    if (!m_kurzorSyntetiky) {
        m_kurzorSyntetiky = CreateTableLike(taRozvrh);
        m_kurzorSyntetiky->setObjectName(taRozvrh->objectName()); // messages name the chart
    }
    if (!m_kurzorSyntetiky->Active())
        m_kurzorSyntetiky->Open();
    return *m_kurzorSyntetiky;
}

void TdmL::ZavriKurzorSyntetiky() {
    if (m_kurzorSyntetiky && m_kurzorSyntetiky->Active())
        m_kurzorSyntetiky->Close();
}

void TdmL::PrepocetSyntetiky(const QString &ucet, bool vyjma) {
    if (!JeAnalyticky(ucet))
        return;
    const QString syntetika = ucet.left(3);
    VTransakci(dbS, [&] {
        TTable &t = KurzorSyntetiky();
        if (!t.FindKey({syntetika}))
            return;
        // The synthetic row held for the transaction first, as its write would hold it: that
        // takes the chart's write lock, under which the chart is read as the other stations
        // committed it, and keeps them from changing it until the commit. Without the hold the
        // sum would read the chart as this program last looked at it: a save that leaves every
        // analytic row as it was (a document posted anew with the same amounts) writes nothing
        // to the chart before this sum, and inside a transaction what was read earlier in it
        // is trusted, so another station's posting or delete committed meanwhile (while the
        // save waited for a table, say) would be undone in the synthetic row.
        HoldNamingLockHolder(&t);
        // The analytic accounts of the synthetic one, as stored now, follow it in the chart's key
        // order (three digits, then the analytic part); the one being deleted is left out of the
        // sums as well as of the count.
        t.FindNearest({syntetika});
        long double psMD = 0, psD = 0, obratMD = 0, obratD = 0;
        int pocet = 0;
        TField *cislo = t.FieldByName(QStringLiteral("Ucet"));
        TField *pole[] = {t.FieldByName(QStringLiteral("PSMD")), t.FieldByName(QStringLiteral("PSD")),
                          t.FieldByName(QStringLiteral("ObratMD")), t.FieldByName(QStringLiteral("ObratD"))};
        for (; !t.Eof(); t.Next()) {
            const QString u = cislo->AsString();
            if (!u.startsWith(syntetika))
                break;
            if (u.size() <= 3 || (vyjma && u == ucet))
                continue;
            psMD += FieldAsFloat(pole[0]);
            psD += FieldAsFloat(pole[1]);
            obratMD += FieldAsFloat(pole[2]);
            obratD += FieldAsFloat(pole[3]);
            ++pocet;
        }
        if (!t.FindKey({syntetika}))
            return;
        EditNamingLockHolder(&t);
        try {
            const long double soucty[] = {psMD, psD, obratMD, obratD};
            for (int i = 0; i < 4; ++i)
                pole[i]->SetAsFloat(double(RoundEx(-2, soucty[i])));
            t.FieldByName(QStringLiteral("PocetAU"))->SetAsInteger(pocet);
            t.Post();
        } catch (...) {
            if (t.State() != dsBrowse)
                t.Cancel();
            throw;
        }
    });
    if (taRozvrh->Active() && taRozvrh->State() == dsBrowse)
        taRozvrh->Refresh();
}

namespace {

// A field of the synthetic row of the account (its first three characters); Null and false
// when there is none.
QVariant PoleSyntetiky(TTable *rozvrh, const QString &ucet, const char *pole, bool *nalezen = nullptr) {
    TQuery query;
    query.SQL().SetText(QStringLiteral("SELECT %1 FROM %2 WHERE Ucet = :Syntetika")
                            .arg(QLatin1String(pole), SQLTableName(rozvrh)));
    query.ParamByName(QStringLiteral("Syntetika")).SetValue(ucet.left(3));
    query.Open();
    const bool found = !query.IsEmpty();
    if (nalezen)
        *nalezen = found;
    return found ? query.Fields()[0]->AsVariant() : QVariant();
}

} // namespace

bool TdmL::TypSyntetiky(const QString &ucet, QString &typ) {
    bool found = false;
    typ = PoleSyntetiky(taRozvrh, ucet, "TypUctu", &found).toString();
    return found;
}

bool TdmL::NazevSyntetiky(const QString &ucet, QString &nazev) {
    bool found = false;
    nazev = PoleSyntetiky(taRozvrh, ucet, "Nazev", &found).toString();
    return found;
}

bool TdmL::DanovySyntetiky(const QString &ucet) {
    bool found = false;
    const QVariant danovy = PoleSyntetiky(taRozvrh, ucet, "Danovy", &found);
    return !found || danovy.toBool();
}

bool TdmL::ExistujeSyntetika(const QString &ucet) {
    bool found = false;
    PoleSyntetiky(taRozvrh, ucet, "Ucet", &found);
    return found;
}

void TdmL::VychoziHodnotaUctu(TField *field, QVariant &value) {
    const QString ucet = taRozvrh->FieldByName(QStringLiteral("Ucet"))->AsString();
    const QString name = field->FieldName();
    if (name == u"Nazev") {
        QString nazev;
        NazevSyntetiky(ucet, nazev);
        value = nazev;
    } else if (name == u"TypUctu") {
        QString typ;
        if (JeAnalyticky(ucet))
            TypSyntetiky(ucet, typ);
        else
            typ = TypTridy(taTridy, ucet);
        value = typ;
    } else {
        value = field->AsVariant();
    }
}

// ---- record checks ---------------------------------------------------------------------------

void TdmL::ProvedKontrolyUctu(TField *field) {
    TDataModules &modules = ZacniKontroly();
    const WaitCursor wait;
    const auto checked = [field](const char *name) { return Kontrolovat(field, name); };
    TField *ucetPole = taRozvrh->FieldByName(QStringLiteral("Ucet"));
    TField *typPole = taRozvrh->FieldByName(QStringLiteral("TypUctu"));
    TField *psMD = taRozvrh->FieldByName(QStringLiteral("PSMD"));
    TField *psD = taRozvrh->FieldByName(QStringLiteral("PSD"));
    TField *nazev = taRozvrh->FieldByName(QStringLiteral("Nazev"));
    TCheckList &errors = modules.Errors;
    TCheckList &warnings = modules.Warnings;
    const QString ucet = ucetPole->AsString();
    const QString typ = typPole->AsString().left(1).toUpper();
    const bool analyticky = JeAnalyticky(ucet);

    if (!field) {
        int count = 0;
        KontrolaVyplneni(ucetPole, errors, count);
    }
    if (checked("Ucet") && !ucet.isEmpty()) {
        if (ucet.size() < 3 || !JeCislice(QStringView(ucet).left(3)))
            errors.push_back(CheckLine(
                "LU01",
                QStringLiteral(
                    "Chybný syntetický účet - nenumerický znak. Použijte účet v rozsahu 000 - 999."),
                ucetPole));
        if (analyticky && !ExistujeSyntetika(ucet))
            errors.push_back(
                CheckLine("LU02",
                          QStringLiteral("V účtovém rozvrhu není odpovídající syntetický účet %1. "
                                         "Opravte účet nebo jej doplňte do účtového rozvrhu.")
                              .arg(ucet.left(3)),
                          ucetPole));
    }
    if (checked("TypUctu")) {
        QString typSyntetiky;
        if (typ.isEmpty() || !QStringView(u"ANOPRVZ").contains(typ[0]))
            errors.push_back(CheckLine(
                "LU03", QStringLiteral("Chybný typ účtu (seznam možných hodnot zobrazíte klávesou F12)."),
                typPole));
        else if (analyticky && TypSyntetiky(ucet, typSyntetiky) && !TypOdpovida(typ, typSyntetiky))
            errors.push_back(
                CheckLine("LU04",
                          QStringLiteral("Typ účtu %1 neodpovídá typu syntetického účtu %2. Sjednoťte "
                                         "typ účtu s typem syntetického účtu.")
                              .arg(typ, typSyntetiky),
                          typPole));
    }

    if (checked("PSMD") && psMD->AsFloat() != 0 && typ != u"A" && typ != u"R")
        warnings.push_back(CheckLine(
            "LU21", QStringLiteral("Na účtu typu %1 by neměl být počáteční stav na straně MD.").arg(typ),
            psMD));
    if (checked("PSD") && psD->AsFloat() != 0 && typ != u"P" && typ != u"R")
        warnings.push_back(CheckLine(
            "LU22", QStringLiteral("Na účtu typu %1 by neměl být počáteční stav na straně Dal.").arg(typ),
            psD));
    if (checked("TypUctu") && !ucet.isEmpty() && ucet.left(3) < u"751") {
        const QString typTridy = TypTridy(taTridy, ucet);
        if (!typTridy.isEmpty() && !TypOdpovida(typ, typTridy))
            warnings.push_back(
                CheckLine("LU23",
                          QStringLiteral("Typ účtu %1 neodpovídá seznamu účtových tříd. Zadejte typ "
                                         "účtu podle typu třídy uvedeném v seznamu účtových tříd.")
                              .arg(ucet),
                          typPole));
    }
    if (checked("Nazev") && nazev->AsString().isEmpty())
        modules.Tips.push_back(CheckLine(
            "LU31", QStringLiteral("Název je prázdný (pro identifikaci je vhodné název vyplnit)"), nazev));
}
