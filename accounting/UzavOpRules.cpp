// The closing operations' table and its rules (UzavOpTable.h), and the module's names for its
// checks.

#include "accounting/UzavOpTable.h"

#include "accounting/AgendaWindows.h"
#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/TextUtils.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TNumericFields.h"
#include "platform/db/TSession.h"
#include "registers/CodeNames.h"
#include "registers/DmL.h"
#include "registers/RecordCheckSteps.h"
#include "registers/RegisterChecks.h"
#include "system/DataModules.h"
#include "system/MasterUpdate.h"
#include "system/Nesrovnalosti.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <QtCore/QDate>

namespace {

const QString kTitulek = QStringLiteral("Uzávěrkové operace");
// One name for the window serves three uses here: the test whether it is open, the focus callback
// of the designation rule and the window passed to ShowNesrovnalosti.
const QString kTridaOkna = QLatin1String(kOknoCUzavOp);

// Whether the closing-operations window is open.
bool OknoUzavOp() {
    return OknaAgendProvider().Otevreno(kTridaOkna);
}

} // namespace

// Reads the field Rada from the current row of the master dataset. A missing master source, a
// closed dataset or a missing field gives an empty string, which taUzavOpNewRecord takes as "no
// automatic numbering".
QString TTabulkaUzavOp::PropojenaRada() const {
    const TDataSource *rady = MasterSource();
    const TDataSet *rada = rady ? rady->DataSet() : nullptr;
    const TField *pole = rada && rada->Active() ? rada->FindField(QStringLiteral("Rada")) : nullptr;
    return pole ? pole->AsString() : QString();
}

// Looks only at the link itself, not at whether the master is open or its series is filled in. An
// insert may therefore pass taUzavOpBeforeInsert and still get no designation in
// taUzavOpNewRecord.
bool TTabulkaUzavOp::Propojena() const {
    const TDataSource *rady = MasterSource();
    return rady && rady->DataSet() && !MasterFields().isEmpty();
}

QString TTabulkaUzavOp::Titulek() {
    return kTitulek;
}

QString TTabulkaUzavOp::NazevTypuUzavOp(const QString &typ) {
    return NazevKodu(kTypyUzavOp, typ);
}

// ---- installing ---------------------------------------------------------------------------------

void TTabulkaUzavOp::Instaluj() {
    // The row before edit keeps the designation at the start of an edit.
    m_dm->InstallRadekPredEditaci(this);
    // The handler found here is kept by value and runs first, so the designation is written on top
    // of whatever it fills in.
    const TDataSetNotifyEvent novy = OnNewRecord;
    OnNewRecord = [this, novy](TDataSet *d) {
        if (novy)
            novy(d);
        taUzavOpNewRecord(d);
    };
    // The order differs from OnNewRecord: the checks come first, and when they throw, the earlier
    // handler does not run for an edit that will not begin.
    const TDataSetNotifyEvent editace = BeforeEdit;
    BeforeEdit = [this, editace](TDataSet *d) {
        taUzavOpBeforeEdit(d);
        if (editace)
            editace(d);
    };
    // The earlier handler goes first and the right to delete is tested last; an exception from
    // either one stops the deletion.
    const TDataSetNotifyEvent mazani = BeforeDelete;
    BeforeDelete = [this, mazani](TDataSet *d) {
        if (mazani)
            mazani(d);
        taUzavOpBeforeDelete(d);
    };
    // From here to OnIsInDTInterval the handlers are assigned outright, without calling what was
    // set before. A handler that must survive has to be captured as above or attached after
    // Instaluj.
    BeforeInsert = [this](TDataSet *d) { taUzavOpBeforeInsert(d); };
    BeforePost = [this](TDataSet *d) { taUzavOpBeforePost(d); };
    AfterPost = [this](TDataSet *d) { taUzavOpAfterPost(d); };
    AfterDelete = [this](TDataSet *d) { taUzavOpAfterDelete(d); };
    OnCalcFields = [this](TDataSet *d) { taUzavOpCalcFields(d); };
    OnIsInDTInterval = [this](TFTable *sender, bool &isIn) { taUzavOpIsInDTInterval(sender, isIn); };
    // A record held elsewhere names its holder (this station for another window of the program).
    OnEditError = [](TDataSet *, EDatabaseError &error, TDataAction &) {
        // For an error GetLockUser does not recognise, nothing is changed here, neither the error
        // nor the action.
        QString user;
        if (GetLockUser(error, user))
            throw ERecordLockedBy(user.isEmpty() ? Session().NetUserName() : user);
    };
    // The fields are made when the table opens the first time.
    const TDataSetNotifyEvent otevreni = BeforeOpen;
    BeforeOpen = [this, otevreni](TDataSet *d) {
        if (otevreni)
            otevreni(d);
        // Runs at every opening, after the earlier handler; PripravPole itself sees to it that the
        // work is done once.
        PripravPole();
    };
}

void TTabulkaUzavOp::PripravPole() {
    // The calculated field CaNazevTypu doubles as the mark that the fields are ready, so a second
    // call adds no duplicates. Without Doklad there are no fields yet to attach handlers to, and a
    // later opening tries again.
    if (FindField(QStringLiteral("CaNazevTypu")) || !FindField(QStringLiteral("Doklad")))
        return;
    AddCalcField(this, ftString, QStringLiteral("CaNazevTypu"), 30);
    AddCalcField(this, ftString, QStringLiteral("CaNazevKodu"), 20);
    Pole(this, "Doklad")->OnChange = [this](TField *f) { taUzavOpDokladChange(f); };
    Pole(this, "Doklad")->OnValidate = [this](TField *f) { taUzavOpDokladValidate(f); };
    // Both fields share one change handler. Typed text goes through UpCaseText because the rules
    // compare the type with capital letters: P for the column, H and N for the warning CU05.
    for (const char *name : {"TypUzavOp", "KodProPriznani"}) {
        Pole(this, name)->OnChange = [this](TField *f) { taUzavOpTypUzavOpChange(f); };
        Pole(this, name)->OnSetText = [](TField *sender, const QString &text) {
            TdmL::UpCaseText(sender, text);
        };
    }
    // A field that is not numeric gives a null cast and simply keeps its own format.
    if (auto *castka = qobject_cast<TNumericField *>(Pole(this, "Castka")))
        castka->SetDisplayFormat(QStringLiteral("#0.00"));
}

// ---- fields -----------------------------------------------------------------------------------

void TTabulkaUzavOp::taUzavOpCalcFields(TDataSet *dataSet) {
    Pole(dataSet, "CaNazevTypu")->SetAsString(NazevTypuUzavOp(Pole(dataSet, "TypUzavOp")->AsString()));
}

void TTabulkaUzavOp::taUzavOpIsInDTInterval(TFTable *sender, bool &isIn) {
    TdmL *l = dmL();
    // Without the registers module each row counts as inside the interval, so the record checks
    // before a save are not skipped for lack of it.
    isIn = !l || l->VZpracovavanemObdobi(Pole(sender, "KdyUcPripad"));
}

// The column follows from the type alone: P gives 11, anything else, an empty type included, gives
// 16. The handler also hangs on KodProPriznani, so a change of either field overwrites a value put
// into Sloupec by hand.
void TTabulkaUzavOp::taUzavOpTypUzavOpChange(TField *) {
    TDataSet *d = this;
    Pole(d, "Sloupec")
        ->SetAsString(Pole(d, "TypUzavOp")->AsString() == u"P" ? QStringLiteral("11") : QStringLiteral("16"));
}

void TTabulkaUzavOp::taUzavOpDokladChange(TField *) {
    // Code that fills Doklad itself can switch the rule off through BezPravidla; the change then
    // passes without PravidloOznaceni.
    if (m_dm->OznaceniDokladu().BezPravidla() || !dmL())
        return;
    // The callback puts the focus on Doklad in the window, so the rule in the module needs to know
    // neither the window nor this table's field.
    m_dm->PravidloOznaceni(this, kTitulek,
                           [this] { OknaAgendProvider().Zaostri(kTridaOkna, Pole(this, "Doklad"), false); });
}

void TTabulkaUzavOp::taUzavOpDokladValidate(TField *sender) {
    OverZadanePole(
        sender,
        [this](TField *f) {
            // The check of a single field uses the same application-wide collectors as the check
            // before a save. RunUzavOpChecks empties them, so findings of an earlier run are gone
            // after it.
            TDataModules &seznamy = SystemApp().DataModules();
            RunUzavOpChecks(seznamy.Errors, seznamy.Warnings, seznamy.Tips, f);
        },
        kTitulek);
}

// ---- checks -----------------------------------------------------------------------------------

bool TTabulkaUzavOp::CheckUzavOp(TCheckList &errors, TField *field) {
    // With a null field the whole record is checked; otherwise Kontrolovat picks the checks that
    // belong to the given field. The result compares the size of the list with its size on entry,
    // so lines brought in by the caller do not count: two lines before and three after give true,
    // two and two give false.
    TdmL *l = dmL();
    TDataSet *d = this;
    const std::size_t pred = errors.size();
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    int count = 0;
    // Completeness is asked of the whole record only, since other fields may rightly be empty
    // while one is being filled in.
    if (field == nullptr) {
        TdmL::KontrolaVyplneni(Pole(d, "Doklad"), errors, count);
        TdmL::KontrolaVyplneni(Pole(d, "KdyUcPripad"), errors, count);
        KontrolaOznaceniDokladu(Pole(d, "Doklad"), Pole(d, "DoklRada"), Pole(d, "DoklCislo"), errors, count);
        // Either of the two is enough: an empty type with a code passes, and only both empty give
        // CU01, which points to KodProPriznani.
        if (text("TypUzavOp").isEmpty() && text("KodProPriznani").isEmpty())
            errors.push_back(
                CheckLine("CU01", QStringLiteral("Nevyplněný údaj. Zadejte typ uzávěrkové operace nebo kód."),
                          Pole(d, "KodProPriznani")));
        if (text("Doklad").isEmpty())
            errors.push_back(CheckLine(
                "CU02",
                QStringLiteral("Nezadané označení dokladu. Zadejte jej, nebo vyberte ze seznamu "
                               "dokladových řad. Pro nové záznamy vyberte dokladovou řadu v obsahu, "
                               "doklad se bude plnit automaticky."),
                Pole(d, "Doklad")));
    }
    // The series come from the window's link, so the check is left out while the window is closed.
    // With no master source the flag is true and the dataset null.
    if (l && Kontrolovat(field, "Doklad") && !text("Doklad").isEmpty() && OknoUzavOp()) {
        const TDataSource *rady = d->MasterSource();
        l->KontrolaRadyDokladu(errors, Pole(d, "Doklad"), QStringLiteral("UO"), rady == nullptr,
                               rady ? rady->DataSet() : nullptr);
    }
    const QString typ = text("TypUzavOp");
    // A type is unknown when it has no name in kTypyUzavOp. An empty one is no error at this
    // point, because the code for the return may stand in its place.
    if (Kontrolovat(field, "TypUzavOp") && !typ.isEmpty() && NazevTypuUzavOp(typ).isEmpty())
        errors.push_back(CheckLine("CU03",
                                   QStringLiteral("Chybný typ uzávěrkové operace %1 (seznam možných "
                                                  "hodnot zobrazíte klávesou F12).")
                                       .arg(typ),
                                   Pole(d, "TypUzavOp")));
    return errors.size() > pred;
}

bool TTabulkaUzavOp::CheckUzavOpWarnings(TCheckList &warnings, TField *field) {
    // Warnings judge the finished record, so validating a single field adds none.
    if (field != nullptr)
        return false;
    TDataSet *d = this;
    const std::size_t pred = warnings.size();
    if (Pole(d, "Castka")->AsFloat() == 0)
        warnings.push_back(CheckLine("CU04", QStringLiteral("Nulová častka."), Pole(d, "Castka")));
    const QString typ = Pole(d, "TypUzavOp")->AsString();
    // From 2001 the money journal takes only exchange differences: depreciation is no monetary
    // operation.
    const TField *datum = Pole(d, "KdyUcPripad");
    // The limit includes its first day: an H or N operation of 31 December 2000 passes, one of 1
    // January 2001 gives CU05. An empty date is left to the completeness check in CheckUzavOp.
    if ((typ == u"H" || typ == u"N") && !datum->IsNull() &&
        datum->AsDateTime() >= TDateTime::fromDate(QDate(2001, 1, 1)))
        warnings.push_back(CheckLine("CU05",
                                     QStringLiteral("Zadána jiná než nepeněžní operace. (V roce 2001 se k "
                                                    "peněžnímu deníku připojují pouze kurzové rozdíly.)"),
                                     Pole(d, "TypUzavOp")));
    return warnings.size() > pred;
}

bool TTabulkaUzavOp::RunUzavOpChecks(TCheckList &errors, TCheckList &warnings, TCheckList &third,
                                     TField *field) {
    const WaitCursor wait;
    errors.clear();
    warnings.clear();
    // The third collector is only emptied; neither check writes to it.
    third.clear();
    // Both results are taken before they are joined. Joining the calls directly with || would skip
    // the warnings as soon as there was an error.
    const bool chyby = CheckUzavOp(errors, field);
    const bool varovani = CheckUzavOpWarnings(warnings, field);
    return chyby || varovani;
}

// ---- insert, edit, save, delete ---------------------------------------------------------------

void TTabulkaUzavOp::taUzavOpNewRecord(TDataSet *dataSet) {
    TdmL *l = dmL();
    const QString rada = PropojenaRada();
    // With the window closed or no series linked, Doklad stays as it is, so code that inserts rows
    // on its own has to fill it in.
    if (!l || rada.isEmpty() || !OknoUzavOp())
        return;
    QString oznaceni;
    l->DalsiOznaceniDokladu(rada, oznaceni);
    Pole(dataSet, "Doklad")->SetAsString(oznaceni);
}

void TTabulkaUzavOp::taUzavOpBeforeInsert(TDataSet *) {
    m_dm->CheckRights(m_dm->taUzavOp, true);
    if (m_dm->KontrolaNeulozenych())
        throw EAbort();
    // The message comes before the exception because EAbort is thrown without any text of its own.
    if (!Propojena()) {
        MsgError(kTitulek,
                 QStringLiteral("Nový záznam nelze pořídit bez výběru dokladové řady. Vyberte nejprve "
                                "řadu dokladů v obsahu. Přejděte do Obsahu klávesou Alt+B, vyberte "
                                "řadu, stiskněte Enter a můžete pořídit nový záznam."));
        throw EAbort();
    }
}

void TTabulkaUzavOp::taUzavOpBeforeEdit(TDataSet *dataSet) {
    m_dm->CheckRights(dataSet, false);
    if (m_dm->KontrolaNeulozenych())
        throw EAbort();
}

void TTabulkaUzavOp::taUzavOpBeforePost(TDataSet *dataSet) {
    TDataSet *d = dataSet;
    const QString rada = Pole(d, "DoklRada")->AsString();
    const QString cislo = Pole(d, "DoklCislo")->AsString();
    // Only a new row is searched for: an edited row with an unchanged number would find itself and
    // could not be saved.
    if (d->State() == dsInsert &&
        LocateRadaCislo(this, QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"), rada, cislo)) {
        // Even the answer Yes ends in EAbort. The raised number is only put into the row being
        // edited, and the user saves again, which repeats the search with the new number.
        if (MsgError(kTitulek,
                     QStringLiteral("Záznam nelze uložit, číslo dokladu je již použité. Zvýšit číslo "
                                    "dokladu?"),
                     mb::YESNO) == IDYES)
            Pole(d, "Doklad")->SetAsString(rada + IncAlphaNumCode(cislo));
        throw EAbort();
    }
    if (m_dm->KontrolaNeulozenych())
        throw EAbort();
    // Rows outside the interval are saved without the record checks. Inside it but with the window
    // closed, any error refuses the save, while warnings pass without being shown.
    if (DoIsInDTInterval()) {
        TDataModules &seznamy = SystemApp().DataModules();
        RunUzavOpChecks(seznamy.Errors, seznamy.Warnings, seznamy.Tips, nullptr);
        // The window shows the findings and lets the warnings pass; errors refuse the save.
        if (OknoUzavOp() ? ShowNesrovnalosti(kTitulek, seznamy.Errors, seznamy.Warnings, {kTridaOkna})
                         : !seznamy.Errors.empty())
            throw EAbort();
    }
    // Stands last so that only a designation that got through every refusal above is remembered;
    // ZvysCisloRady is called on the same object after the save.
    m_dm->OznaceniDokladu().Zapamatuj(Pole(d, "DoklRada")->AsString(), Pole(d, "DoklCislo")->AsString());
}

void TTabulkaUzavOp::taUzavOpAfterPost(TDataSet *) {
    if (TdmL *l = dmL())
        l->ZapisZmenuDeniku();
    // Called after the write, so a refused or failed save does not raise the number of the series.
    // It runs even when the registers module is missing and no change time is stamped.
    m_dm->OznaceniDokladu().ZvysCisloRady();
}

void TTabulkaUzavOp::taUzavOpBeforeDelete(TDataSet *) {
    // No result is looked at, so a refusal can stop the deletion only as an exception.
    SystemApp().BoUser().CheckDelete(EntitaUzaverkoveOperace);
}

void TTabulkaUzavOp::taUzavOpAfterDelete(TDataSet *) {
    if (TdmL *l = dmL())
        l->ZapisZmenuDeniku();
}

// ---- the module's names ---------------------------------------------------------------------

QString TdmC::NazevTypuUzavOp(const QString &typ) {
    return TTabulkaUzavOp::NazevTypuUzavOp(typ);
}

// This and the next two forward through UzavOp, a static_cast without a test at run time: the
// module's taUzavOp must exist and must have been created as TTabulkaUzavOp.
bool TdmC::CheckUzavOp(TCheckList &errors, TField *field) {
    return UzavOp(taUzavOp).CheckUzavOp(errors, field);
}

bool TdmC::CheckUzavOpWarnings(TCheckList &warnings, TField *field) {
    return UzavOp(taUzavOp).CheckUzavOpWarnings(warnings, field);
}

bool TdmC::RunUzavOpChecks(TCheckList &errors, TCheckList &warnings, TCheckList &third, TField *field) {
    return UzavOp(taUzavOp).RunUzavOpChecks(errors, warnings, third, field);
}
