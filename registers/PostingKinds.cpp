// The posting kinds register (LDRUHY.DB) of module L: its fields, rules and record checks, the
// budgets of the money-journal columns, and the accounts of a kind for a document series.
//
// Budgets of a household's groups: a kind's save writes the budgets of its old and its new
// group, and a delete the budget of its group, in one transaction of the unit's database with
// the kind's own write, so that a group locked by another station leaves nothing half saved.

#include "registers/CodeUsage.h"
#include "registers/DmL.h"
#include "system/Nesrovnalosti.h"
#include "system/RightsCatalogue.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/SqlTexts.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TFieldDefs.h"
#include "platform/sql/TQuery.h"
#include "registers/AccountNumbers.h"
#include "registers/RegisterChecks.h"
#include "system/AgendaHelpers.h"
#include "system/DataModules.h"
#include "system/GenUtils.h"
#include "system/Logging.h"
#include "system/MasterUpdate.h"
#include "system/SystemApp.h"
#include "system/Users.h"
#include "system/WindowNames.h"

#include <cmath>

namespace {

// Ends an own transaction of the database: commit, or a rollback that never raises.
void Ukonci(TDatabase *db, bool commit) {
    // Nothing to end is a normal case: callers come here from error handlers too, where a failed
    // commit may already have closed the transaction.
    if (!db->InTransaction())
        return;
    if (commit) {
        // A failing commit raises to the caller. DruhyBeforePost calls this inside its try block,
        // so the failure reaches the handler that rolls back.
        db->Commit();
        return;
    }
    // The rollback runs while another exception is being handled. An error raised here would
    // replace the one that tells the user why the save failed, so it is only logged.
    try {
        db->Rollback();
    } catch (const std::exception &e) {
        qCWarning(lcSystem).noquote() << "rollback of a budget update:" << MessageOf(e);
    }
}

} // namespace

// ---- fields and rules of LDRUHY --------------------------------------------------------------

void TdmL::InstallDruhyRules() {
    SetRightsEntity(taDruhy, EntitaDruhyUctovani);
    // The fields must exist before the table opens, because a calculated field cannot be added to
    // an open dataset.
    taDruhy->BeforeOpen = [this](TDataSet *) { PrepareDruhyFields(); };
    taDruhy->BeforeInsert = [this](TDataSet *dataSet) {
        CheckRights(dataSet, true);
        GuardRozvrhAMeny();
    };
    // The defaults are set directly on the new record: a turnover of zero lets the difference and
    // the fulfilment be calculated at once, and income type P satisfies the mandatory TypPrijmu
    // check.
    taDruhy->OnNewRecord = [](TDataSet *dataSet) {
        dataSet->FieldByName(QStringLiteral("Obrat"))->SetAsFloat(0);
        dataSet->FieldByName(QStringLiteral("TypPrijmu"))->SetAsString(QStringLiteral("P"));
    };
    taDruhy->BeforeEdit = [this](TDataSet *dataSet) {
        CheckRights(dataSet, false);
        GuardRozvrhAMeny();
        // The stored key and group are kept before the user can change them. The Druh handler
        // restores this key, DruhyBeforePost leaves the stored row out of the sum by it, and
        // SkupinyDruhu names the group the kind is leaving.
        m_oldDruh = dataSet->FieldByName(QStringLiteral("Druh"))->AsString();
        m_oldSloupec = dataSet->FieldByName(QStringLiteral("Sloupec"))->AsString();
    };
    taDruhy->BeforePost = [this](TDataSet *) { DruhyBeforePost(); };
    // The refusals come first, while no transaction is open and no budget is written: the delete
    // right, then use of the kind elsewhere, then the guard. Only a household goes on to the
    // budget part.
    taDruhy->BeforeDelete = [this](TDataSet *dataSet) {
        SystemApp().BoUser().CheckDelete(EntitaDruhyUctovani);
        const QString druh = dataSet->FieldByName(QStringLiteral("Druh"))->AsString();
        if (DruhPouzit(druh))
            throw EAbort();
        GuardRozvrhAMeny();
        if (!JeFirmaOtevrena() || !JeDomacnost())
            return;
        // The group's budget without the kind, written in the transaction the delete joins.
        const QString sloupec = dataSet->FieldByName(QStringLiteral("Sloupec"))->AsString();
        // True only when this handler itself starts the transaction. AfterDelete then commits it
        // and OnDeleteError rolls it back; a transaction that was already open stays with whoever
        // began it.
        m_druhyTransakce = !dbS->InTransaction();
        if (m_druhyTransakce)
            dbS->StartTransaction();
        try {
            // The kind is still in the table at this point, so its key is excluded from the sum.
            // With kinds of 500 and 300 in the group, deleting the second writes 500.
            ZapisRozpocetSloupce(sloupec, SumaRozpoctu(sloupec, druh));
        } catch (const ERecordLockedBy &e) {
            // The rollback comes before the message, so the transaction and its locks are not held
            // while the user reads it. The flag is cleared as well, since ChybaRozpoctu leaves by
            // an exception and no later delete event may end this transaction again.
            if (m_druhyTransakce)
                Ukonci(dbS, false);
            m_druhyTransakce = false;
            ChybaRozpoctu(e);
        } catch (...) {
            if (m_druhyTransakce)
                Ukonci(dbS, false);
            m_druhyTransakce = false;
            throw;
        }
    };
    taDruhy->AfterDelete = [this](TDataSet *) {
        // The delete has succeeded, so the budget written in BeforeDelete and the removal of the
        // kind become permanent together.
        if (m_druhyTransakce) {
            m_druhyTransakce = false;
            Ukonci(dbS, true);
        }
        // The budget was written through another table object, so the shown groups must be read
        // again. A group being edited or inserted is left alone, because a refresh would disturb
        // the pending record.
        if (taSloupce->Active() && taSloupce->State() == dsBrowse)
            taSloupce->Refresh();
    };
    // The budget without the kind is already written when the delete fails. Rolling back brings
    // the old budget back, to match the kind that stays in the table.
    taDruhy->OnDeleteError = [this](TDataSet *, EDatabaseError &, TDataAction &) {
        if (m_druhyTransakce) {
            m_druhyTransakce = false;
            Ukonci(dbS, false);
        }
    };
    taDruhy->OnCalcFields = [this](TDataSet *dataSet) { DruhyCalcFields(dataSet); };
}

void TdmL::PrepareDruhyFields() {
    // A false result skips the whole set-up, so neither the calculated fields nor the handlers
    // below are added by that call.
    if (!CreatePersistentFields(taDruhy))
        return;
    // The sizes follow what DruhyCalcFields writes: three characters for the start of an account,
    // and six for the direction, whose longer text "příjem" has exactly six letters.
    AddCalcField(taDruhy, ftString, QStringLiteral("CaSUMD"), 3);
    AddCalcField(taDruhy, ftString, QStringLiteral("CaSUD"), 3);
    AddCalcField(taDruhy, ftString, QStringLiteral("CaSmerPlatbyNazev"), 6);
    // The title of the calculated column the kinds grid shows; the dictionary names only stored
    // fields.
    taDruhy->FieldByName(QStringLiteral("CaSmerPlatbyNazev"))->SetDisplayLabel(QStringLiteral("Směr"));
    AddCalcField(taDruhy, ftString, QStringLiteral("CaNazevSloupce"), 30);
    AddCalcField(taDruhy, ftFloat, QStringLiteral("CaRozdil"), 0);
    AddCalcField(taDruhy, ftFloat, QStringLiteral("CaPlneni"), 0);

    // The checks and the calculated fields compare the direction with a capital P or V, and the
    // income type with capital letters, so a code in small letters would not match them.
    for (const char *name : {"Druh", "TypDPH", "Sloupec", "SmerPlatby", "ProtiDruh", "TypPrijmu"})
        VelkymiPismeny(taDruhy->FieldByName(QLatin1String(name)));
    taDruhy->FieldByName(QStringLiteral("Rozpocet"))->OnSetText = [](TField *field, const QString &text) {
        field->SetAsVariant(TextNaCastku(text));
    };
    // A used key is put back when an existing record is edited; a new record may take any key
    // here. Example: A1 is in use and the user types A2, so the handler sets A1 again. That
    // assignment fires this event once more, and the comparison with m_oldDruh ends the nested
    // call.
    taDruhy->FieldByName(QStringLiteral("Druh"))->OnChange = [this](TField *field) {
        if (taDruhy->State() == dsEdit && field->AsString() != m_oldDruh && DruhPouzit(m_oldDruh))
            field->SetAsString(m_oldDruh);
    };
    // These fields are checked as soon as a value is entered, each by its own checks. Druh and
    // TypPrijmu get no such handler here.
    for (const char *name : {"TypDPH", "UcetMD", "UcetD", "Sloupec", "SmerPlatby"})
        taDruhy->FieldByName(QLatin1String(name))->OnValidate = [this](TField *field) {
            DruhyValidate(field);
        };
}

void TdmL::DruhyCalcFields(TDataSet *dataSet) {
    const auto pole = [dataSet](const char *name) { return dataSet->FieldByName(QLatin1String(name)); };
    // An account shorter than three characters is taken whole and an empty one stays empty; 221001
    // gives 221.
    pole("CaSUMD")->SetAsString(pole("UcetMD")->AsString().left(3));
    pole("CaSUD")->SetAsString(pole("UcetD")->AsString().left(3));
    const QString smer = pole("SmerPlatby")->AsString();
    pole("CaSmerPlatbyNazev")
        ->SetAsString(smer == u"P"   ? QStringLiteral("příjem")
                      : smer == u"V" ? QStringLiteral("výdej")
                                     : QString());
    QString nazevSloupce;
    const QString sloupec = pole("Sloupec")->AsString();
    if (!sloupec.isEmpty()) {
        // This runs while rows are being shown, so a failure to open or search the groups must not
        // escape. The name stays empty, the reason is logged and the other columns are still
        // calculated.
        try {
            if (!taSloupce->Active())
                taSloupce->Open();
            nazevSloupce = LookupEx(taSloupce, QStringLiteral("Sloupec"), sloupec, QStringLiteral("Nazev"),
                                    QVariant(), true, true)
                               .toString();
        } catch (const std::exception &e) {
            qCWarning(lcSystem).noquote() << "name of column" << sloupec << ":" << MessageOf(e);
        }
    }
    pole("CaNazevSloupce")->SetAsString(nazevSloupce);
    TField *rozpocet = pole("Rozpocet");
    // No budget differs from a budget of zero. Without one both results are empty; with a budget
    // of 0 and a turnover of 200 the difference is -200 and the fulfilment 0.
    if (rozpocet->IsNull()) {
        pole("CaRozdil")->Clear();
        pole("CaPlneni")->Clear();
        return;
    }
    const double plan = rozpocet->AsFloat();
    const double obrat = pole("Obrat")->AsFloat();
    pole("CaRozdil")->SetAsFloat(plan - obrat);
    // A budget of 1000 with a turnover of 250 gives a difference of 750 and a fulfilment of 25
    // percent. A zero budget would divide by zero, so it gives 0.
    const double plneni = plan != 0 && obrat != 0 ? obrat / plan * 100 : 0;
    // A very small budget can make the quotient overflow to infinity, which must not be stored in
    // the field.
    if (std::isfinite(plneni))
        pole("CaPlneni")->SetAsFloat(plneni);
}

// The entered field is passed on, which narrows ProvedKontrolyDruhu to the checks of that field;
// the post passes null and gets the checks of the whole record.
void TdmL::DruhyValidate(TField *field) {
    OverZadanePole(
        field, [this](TField *f) { ProvedKontrolyDruhu(f); }, m_texty.DruhyUctovani);
}

// Outside a household this only checks the record and lets the running post go on. In a household
// it also posts the kind itself, through a nested post that enters this method again and returns
// at once because m_druhyUklada is set.
void TdmL::DruhyBeforePost() {
    // The post of the kind inside the budget transaction below.
    if (m_druhyUklada)
        return;
    GuardRozvrhAMeny();
    ProvedKontrolyDruhu(nullptr);
    if (NoVazbyUpdateRunning())
        ShowNesrovnalostiOkna(kOknoLDruhy, m_texty.DruhyUctovani);
    // Errors stop the post, tips do not. The test comes before any budget is written, so a refused
    // record changes nothing.
    if (!SystemApp().DataModules().Errors.empty())
        throw EAbort();
    if (!JeFirmaOtevrena() || !JeDomacnost())
        return;

    // The budgets of the kind's old and new group with the kind's pending values, then the
    // kind itself, all in one transaction; the post below ends this one.
    const bool vlozeni = taDruhy->State() == dsInsert;
    const QString novy = taDruhy->FieldByName(QStringLiteral("Sloupec"))->AsString();
    // The table still holds the record under its old key, so an edit must exclude that one, even
    // when the user has typed a new key.
    const QString klic = vlozeni ? taDruhy->FieldByName(QStringLiteral("Druh"))->AsString() : m_oldDruh;
    TField *rozpocet = taDruhy->FieldByName(QStringLiteral("Rozpocet"));
    // An empty budget adds nothing to the group, just as SUM skips a null.
    const double vlastni = rozpocet->IsNull() ? 0 : rozpocet->AsFloat();
    const QStringList sloupce = SkupinyDruhu();

    // Inside a transaction that is already open the writes join it, and its owner decides on the
    // commit or rollback.
    const bool own = !dbS->InTransaction();
    if (own)
        dbS->StartTransaction();
    try {
        // The query sees only stored rows, so the pending budget is added by hand, and to the new
        // group alone. Example: group X holds this kind with 200 and others with 300. Raising the
        // kind to 500 writes 300 + 500 = 800 to X; moving it to Y writes 300 to X and the sum of Y
        // plus 500 to Y.
        for (const QString &sloupec : sloupce)
            ZapisRozpocetSloupce(sloupec, SumaRozpoctu(sloupec, klic) + (sloupec == novy ? vlastni : 0));
        // Without the flag the nested post would start the checks and the budget writes again, and
        // so on without end. Both error handlers below clear it too, otherwise the next save would
        // pass unchecked.
        m_druhyUklada = true;
        PostNoConfirm(taDruhy);
        m_druhyUklada = false;
        // The commit stays inside the try block, so that its failure is also followed by a
        // rollback attempt and reported to the caller.
        if (own)
            Ukonci(dbS, true);
    } catch (const ERecordLockedBy &e) {
        m_druhyUklada = false;
        if (own)
            Ukonci(dbS, false);
        ChybaRozpoctu(e);
    } catch (...) {
        m_druhyUklada = false;
        if (own)
            Ukonci(dbS, false);
        throw;
    }
    if (taSloupce->Active() && taSloupce->State() == dsBrowse)
        taSloupce->Refresh();
}

void TdmL::PostImportedRecord(TTable *table) {
    if (table == taSloupce)
        BezNulovehoRozpoctu(table);
    // Only kinds of a household carry budgets over to groups; the other tables and units use the
    // inherited post.
    if (table != taDruhy || !JeFirmaOtevrena() || !JeDomacnost()) {
        TdmAbsSL::PostImportedRecord(table);
        return;
    }
    // The kind first, in the import's transaction: a row the table refuses (a key another
    // record holds) leaves the groups as they were; then each group's budget from its kinds.
    const QStringList sloupce = SkupinyDruhu();
    // The groups had to be collected before this line: the post ends the insert or edit state from
    // which SkupinyDruhu tells whether there is an old group.
    table->Post();
    try {
        // The kind is now stored, so the sum takes in all kinds of the group and no key is
        // excluded.
        for (const QString &sloupec : sloupce)
            ZapisRozpocetSloupce(sloupec, SumaRozpoctu(sloupec, QString()));
    } catch (const ERecordLockedBy &e) {
        // Unlike ChybaRozpoctu, this shows no message box and raises no silent abort: the import
        // receives an exception carrying the text.
        throw Exception(TextChybyRozpoctu(e));
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("%1: %2").arg(m_texty.SloupcePD, MessageOf(e)));
    }
    if (taSloupce->Active() && taSloupce->State() == dsBrowse)
        taSloupce->Refresh();
}

// ---- budgets of the columns ------------------------------------------------------------------

QStringList TdmL::SkupinyDruhu() const {
    const QString novy = taDruhy->FieldByName(QStringLiteral("Sloupec"))->AsString();
    QStringList sloupce;
    // A new kind has no old group, and m_oldSloupec may still hold the value of an earlier edit.
    // Moving a kind from X to Y gives X and Y, an edit within X gives X once, and an insert into Y
    // gives Y.
    if (taDruhy->State() != dsInsert)
        sloupce << m_oldSloupec;
    if (!sloupce.contains(novy))
        sloupce << novy;
    return sloupce;
}

QString TdmL::TextChybyRozpoctu(const ERecordLockedBy &e) const {
    return QStringLiteral(
               "Nelze aktualizovat údaje v tabulce %1. %2\r\nPro opravu součtovaných údajů a vazeb "
               "spusťte údržbu dat.")
        .arg(m_texty.SloupcePD, e.Message());
}

// This never returns normally. The handlers that call it rely on the exception to stop the post or
// delete, and must have rolled back their own transaction before.
void TdmL::ChybaRozpoctu(const ERecordLockedBy &e) {
    MsgError(m_texty.DruhyUctovani, TextChybyRozpoctu(e));
    throw EAbort();
}

// The sum is taken from the stored kinds of the group. An empty bezDruhu means that no kind is
// left out; the condition and its parameter are therefore added under the same test, as a
// parameter must exist in the text before it is set.
double TdmL::SumaRozpoctu(const QString &sloupec, const QString &bezDruhu) {
    TQuery query;
    query.SetDatabaseName(taDruhy->DatabaseName());
    QString text =
        QStringLiteral("SELECT SUM(Rozpocet) FROM %1 WHERE Sloupec = :Sloupec").arg(SQLTableName(taDruhy));
    if (!bezDruhu.isEmpty())
        text += QStringLiteral(" AND Druh <> :Druh");
    query.SQL().SetText(text);
    query.ParamByName(QStringLiteral("Sloupec")).SetAsString(sloupec);
    if (!bezDruhu.isEmpty())
        query.ParamByName(QStringLiteral("Druh")).SetAsString(bezDruhu);
    query.Open();
    // SUM over no rows, or over rows whose budgets are all null, yields null, which counts as 0
    // here.
    return query.IsEmpty() || query.Fields()[0]->IsNull() ? 0.0 : query.Fields()[0]->AsFloat();
}

// A separate table object does the write, so the position and any pending edit of taSloupce stay
// untouched. No transaction is started here; the caller decides what the write belongs to.
void TdmL::ZapisRozpocetSloupce(const QString &sloupec, double rozpocet) {
    std::unique_ptr<TTable> table = CreateTableLike(taSloupce);
    table->Open();
    // The found code is compared again exactly, so that a looser match by Locate cannot put the
    // budget into another group. A group that does not exist is passed over without an error.
    if (!table->Locate(QStringLiteral("Sloupec"), sloupec) ||
        table->FieldByName(QStringLiteral("Sloupec"))->AsString() != sloupec)
        return;
    // This stands before the try block: if the record cannot be put into edit, there is no change
    // to cancel and the exception goes straight to the caller.
    EditNamingLockHolder(table.get());
    try {
        table->FieldByName(QStringLiteral("Rozpocet"))->SetAsFloat(double(RoundEx(-2, rozpocet)));
        table->Post();
    } catch (...) {
        // A failed write can leave the record in edit. It is cancelled so that the edit does not
        // outlive the error, which is then passed on.
        if (table->State() != dsBrowse)
            table->Cancel();
        throw;
    }
}

// The budget is rebuilt from the stored kinds alone, so pending changes of a kind do not count. A
// locked group raises to the caller, with no message here.
void TdmL::PrepocetRozpoctuSloupce(const QString &sloupec) {
    ZapisRozpocetSloupce(sloupec, SumaRozpoctu(sloupec, QString()));
    if (taSloupce->Active() && taSloupce->State() == dsBrowse)
        taSloupce->Refresh();
}

// ---- services --------------------------------------------------------------------------------

bool TdmL::UctyDruhu(const QString &rada, const QString &druh, TUctyDruhu &ucty) {
    // The result is emptied first, so a false return cannot leave accounts of an earlier kind with
    // the caller.
    ucty = {};
    QString klic;
    quint64 druhy = 0, rady = 0;
    if (!LookupMemoActive()) {
        // Results remembered while the memo was active are dropped, so they cannot come back when
        // it is switched on again.
        m_uctyDruhu.clear();
    } else if ((druhy = taDruhy->RowsVersion()) != 0 && (rady = taDoklRady->RowsVersion()) != 0) {
        // The separator keeps the pairs apart: without it, series A with kind BC and series AB
        // with kind C would share one key. If either version is 0, the key stays empty and nothing
        // is looked up or remembered.
        klic = rada + u'\x1f' + druh;
        const auto found = m_uctyDruhu.constFind(klic);
        // The answer depends on both tables, so a change in the rows of either one makes the entry
        // out of date.
        if (found != m_uctyDruhu.cend() && found->druhy == druhy && found->rady == rady) {
            ucty = found->ucty;
            return found->nalezeno;
        }
    }
    const auto zapamatuj = [&](bool nalezeno) {
        // The versions are compared again after the reading. If a table changed meanwhile, the
        // result may mix old and new rows and is returned without being remembered.
        if (!klic.isEmpty() && taDruhy->RowsVersion() == druhy && taDoklRady->RowsVersion() == rady)
            m_uctyDruhu.insert(klic, {druhy, rady, nalezeno, ucty});
        return nalezeno;
    };
    try {
        TQuery query;
        query.SetDatabaseName(taDruhy->DatabaseName());
        query.SQL().SetText(QStringLiteral("SELECT UcetMD, UcetD, SmerPlatby FROM %1 WHERE Druh = :Druh")
                                .arg(SQLTableName(taDruhy)));
        query.ParamByName(QStringLiteral("Druh")).SetAsString(druh);
        query.Open();
        // A missing kind is a valid answer and is remembered as not found, unlike a failure, which
        // is tried again on the next call.
        if (query.RecordCount() != 1)
            return zapamatuj(false);
        TUctyDruhu found{query.Fields()[0]->AsString(), query.Fields()[1]->AsString()};
        const QString smer = query.Fields()[2]->AsString();
        // The direction decides which side the account of the series replaces. A kind with 311 and
        // 602 and direction P, in a series with account 211, gives 211 and 602; with V it gives
        // 311 and 211. Without a direction both accounts of the kind stay.
        if (smer == u"P" || smer == u"V") {
            if (!taDoklRady->Active())
                taDoklRady->Open();
            const QString ucetRady = LookupEx(taDoklRady, QStringLiteral("Rada"), rada,
                                              QStringLiteral("Ucet"), QVariant(), true, true)
                                         .toString();
            (smer == u"P" ? found.UcetMD : found.UcetD) = ucetRady;
        }
        ucty = found;
        return zapamatuj(true);
    } catch (const std::exception &e) {
        qCWarning(lcSystem).noquote() << "accounts of kind" << druh << ":" << MessageOf(e);
        ucty = {};
        return false;
    }
}

void TdmL::VychoziHodnotaDruhu(TField *field, QVariant &value) {
    // The present value is the answer unless a rule below replaces it, so the early return leaves
    // the field as it was.
    value = field->AsVariant();
    if (field->FieldName() != u"SmerPlatby" || !JeFirmaOtevrena() || JePodvojne())
        return;
    const QString sloupec = taDruhy->FieldByName(QStringLiteral("Sloupec"))->AsString();
    if (!taSloupce->Active())
        taSloupce->Open();
    const QString typ =
        LookupEx(taSloupce, QStringLiteral("Sloupec"), sloupec, QStringLiteral("Typ"), QVariant(), true, true)
            .toString();
    // These pairs of types are the ones the LD06 check accepts for each direction, so the offered
    // value passes it. Another type of group leaves the present value.
    if (typ == u"P" || typ == u"OP")
        value = QStringLiteral("P");
    else if (typ == u"V" || typ == u"OV")
        value = QStringLiteral("V");
}

// True means that the kind is used: the delete is then aborted, and a changed key is set back.
bool TdmL::DruhPouzit(const QString &druh) {
    return OdmitniPouzityKod(
        m_texty.DruhyUctovani,
        QStringLiteral("Označení druhu nelze změnit ani smazat. Druh (%1) je použitý v agendě %2."), druh,
        PouzitiKoduProvider().DruhPouzit(druh));
}

// ---- record checks ---------------------------------------------------------------------------

void TdmL::ProvedKontrolyDruhu(TField *field) {
    // The errors are collected in the returned object, where DruhyBeforePost looks for them after
    // the call.
    TDataModules &modules = ZacniKontroly();
    if (!JeFirmaOtevrena())
        return;
    // A null field stands for the whole record and turns on all the checks guarded by this test.
    const auto checked = [field](const char *name) {
        return !field || field->FieldName() == QLatin1String(name);
    };
    const auto pole = [this](const char *name) { return taDruhy->FieldByName(QLatin1String(name)); };
    TCheckList &errors = modules.Errors;
    TField *smer = pole("SmerPlatby");
    const QString smerKod = smer->AsString();
    const bool smerPlatny = smerKod == u"P" || smerKod == u"V";
    const QString chybnySmer =
        QStringLiteral("Chybný směr platby %1 (seznam možných hodnot zobrazíte klávesou F12).");
    const bool domacnost = JeDomacnost();
    const bool podvojne = JePodvojne();

    if (podvojne) {
        TField *md = pole("UcetMD");
        // An empty account is allowed; only a filled one must exist in the chart of accounts.
        if (checked("UcetMD") && !md->AsString().isEmpty() &&
            !ExistujeZaznam(taRozvrh, QStringLiteral("Ucet"), md->AsString()))
            errors.push_back(
                CheckLine("LD01",
                          QStringLiteral("Účet MD %1 není v účtovém rozvrhu. Opravte účet nebo jej doplňte "
                                         "do účtového rozvrhu.")
                              .arg(md->AsString()),
                          md));
        TField *d = pole("UcetD");
        if (checked("UcetD") && !d->AsString().isEmpty() &&
            !ExistujeZaznam(taRozvrh, QStringLiteral("Ucet"), d->AsString()))
            errors.push_back(
                CheckLine("LD02",
                          QStringLiteral("Účet %1 není v účtovém rozvrhu. Opravte účet nebo jej doplňte do "
                                         "účtového rozvrhu.")
                              .arg(d->AsString()),
                          d));
        // In double-entry books the direction may be empty. The other branch has no such
        // exception, so there an empty direction is an error.
        if (checked("SmerPlatby") && !smerKod.isEmpty() && !smerPlatny)
            errors.push_back(CheckLine("LD03", chybnySmer.arg(smerKod), smer));
    } else {
        TField *sloupec = pole("Sloupec");
        // An empty group gets no exception here, so it is looked up like any other code.
        if (checked("Sloupec") && !ExistujeZaznam(taSloupce, QStringLiteral("Sloupec"), sloupec->AsString()))
            errors.push_back(CheckLine(
                "LD04",
                domacnost
                    ? QStringLiteral("Skupina není v seznamu skupin příjmů a výdajů. Opravte skupinu nebo ji "
                                     "doplňte do seznamu skupin.")
                    : QStringLiteral("Chybný sloupec peněžního deníku deníku %1. Opravte sloupec nebo jej "
                                     "vyberte ze seznamu.")
                          .arg(sloupec->AsString()),
                sloupec));
        if (checked("SmerPlatby") && !smerPlatny)
            errors.push_back(CheckLine("LD03", chybnySmer.arg(smerKod), smer));
        TField *typPrijmu = pole("TypPrijmu");
        const QString typ = typPrijmu->AsString();
        if (!domacnost && checked("TypPrijmu") && !typ.isEmpty() && !QStringView(u"PZKNO").contains(typ))
            errors.push_back(CheckLine(
                "LD05",
                QStringLiteral("Chybný typ %1 (seznam možných hodnot zobrazíte klávesou F12).").arg(typ),
                typPrijmu));
        // This compares two fields, so it waits for the whole record: while the user is still
        // typing, the other field may not be filled in yet. A column of type OP with direction V
        // gives LD06, and a column of some other type asks for no direction.
        if (!field) {
            const QString typSloupce = LookupEx(taSloupce, QStringLiteral("Sloupec"), sloupec->AsString(),
                                                QStringLiteral("Typ"), QVariant(), true, true)
                                           .toString();
            const bool prijmy = typSloupce == u"P" || typSloupce == u"OP";
            const bool vydaje = typSloupce == u"V" || typSloupce == u"OV";
            if ((prijmy && smerKod != u"P") || (vydaje && smerKod != u"V"))
                errors.push_back(
                    CheckLine("LD06",
                              QStringLiteral("Směr platby %1 neodpovídá typu sloupce peněžního deníku "
                                             "(příjmy nebo výdaje).")
                                  .arg(smerKod),
                              smer));
        }
    }
    TField *typDPH = pole("TypDPH");
    if (!domacnost && checked("TypDPH") && !typDPH->AsString().isEmpty() &&
        !ExistujeZaznam(taSDph, QStringLiteral("TypDPH"), typDPH->AsString()))
        errors.push_back(CheckLine(
            "LD07",
            QStringLiteral("Typ DPH %1 není v seznamu typů DPH. Opravte typ DPH nebo jej doplňte do "
                           "seznamu typů DPH.")
                .arg(typDPH->AsString()),
            typDPH));
    int count = 0;
    if (!field)
        KontrolaVyplneni(pole("Druh"), errors, count);
    if (!podvojne && !domacnost)
        KontrolaVyplneni(pole("TypPrijmu"), errors, count);
    TField *nazev = pole("Nazev");
    // The missing name goes to the tips, which DruhyBeforePost does not test, so the kind can be
    // saved without it.
    if (!field && nazev->AsString().isEmpty())
        modules.Tips.push_back(CheckLine(
            "LD31", QStringLiteral("Název je prázdný (pro identifikaci je vhodné název vyplnit)"), nazev));
}
