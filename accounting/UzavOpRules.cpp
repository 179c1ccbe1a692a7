// The closing operations of single-entry units (taUzavOp, CUZAVOP.DB): rights, numbering from
// the series of the closing-operations window, the designation rules, the record check and its
// warnings before a save, and the journal's change time stamped after every save and delete.
// Closing operations are never posted, so a save is the row's own write.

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
const QString kTridaOkna = QLatin1String(kOknoCUzavOp);

// Whether the closing-operations window is open.
bool OknoUzavOp() {
    return OknaAgendProvider().Otevreno(kTridaOkna);
}

struct TTypUzavOp {
    const char16_t *Kod;
    const char16_t *Nazev;
};
const TTypUzavOp kTypy[] = {{u"P", u"Příjmy"},
                            {u"H", u"Odpisy HIM"},
                            {u"N", u"Odpisy NIM"},
                            {u"V", u"Jiné výdaje"},
                            {u"Z", u"Položky upravující základ daně"}};

// The series the table is linked to (the node of the window's tree); empty without a link.
QString PropojenaRada(const TTable *table) {
    const TDataSource *rady = table->MasterSource();
    const TDataSet *rada = rady ? rady->DataSet() : nullptr;
    const TField *pole = rada && rada->Active() ? rada->FindField(QStringLiteral("Rada")) : nullptr;
    return pole ? pole->AsString() : QString();
}

bool Propojena(const TTable *table) {
    const TDataSource *rady = table->MasterSource();
    return rady && rady->DataSet() && !table->MasterFields().isEmpty();
}

} // namespace

QString TdmC::NazevTypuUzavOp(const QString &typ) {
    for (const TTypUzavOp &t : kTypy)
        if (typ == QStringView(t.Kod))
            return QString::fromUtf16(t.Nazev);
    return QString();
}

// ---- installing ---------------------------------------------------------------------------------

void TdmC::InstalujPravidlaUzavOp() {
    TFTable *t = taUzavOp;
    // The row before edit keeps the designation at the start of an edit.
    InstallRadekPredEditaci(t);
    const TDataSetNotifyEvent novy = t->OnNewRecord;
    t->OnNewRecord = [this, novy](TDataSet *d) {
        if (novy)
            novy(d);
        taUzavOpNewRecord(d);
    };
    const TDataSetNotifyEvent editace = t->BeforeEdit;
    t->BeforeEdit = [this, editace](TDataSet *d) {
        taUzavOpBeforeEdit(d);
        if (editace)
            editace(d);
    };
    const TDataSetNotifyEvent mazani = t->BeforeDelete;
    t->BeforeDelete = [this, mazani](TDataSet *d) {
        if (mazani)
            mazani(d);
        taUzavOpBeforeDelete(d);
    };
    t->BeforeInsert = [this](TDataSet *d) { taUzavOpBeforeInsert(d); };
    t->BeforePost = [this](TDataSet *d) { taUzavOpBeforePost(d); };
    t->AfterPost = [this](TDataSet *d) { taUzavOpAfterPost(d); };
    t->AfterDelete = [this](TDataSet *d) { taUzavOpAfterDelete(d); };
    t->OnCalcFields = [this](TDataSet *d) { taUzavOpCalcFields(d); };
    t->OnIsInDTInterval = [this](TFTable *sender, bool &isIn) { taUzavOpIsInDTInterval(sender, isIn); };
    // A record held elsewhere names its holder (this station for another window of the program).
    t->OnEditError = [](TDataSet *, EDatabaseError &error, TDataAction &) {
        QString user;
        if (GetLockUser(error, user))
            throw ERecordLockedBy(user.isEmpty() ? Session().NetUserName() : user);
    };
    // The fields are made when the table opens the first time.
    const TDataSetNotifyEvent otevreni = t->BeforeOpen;
    t->BeforeOpen = [this, otevreni](TDataSet *d) {
        if (otevreni)
            otevreni(d);
        PripravPoleUzavOp();
    };
}

void TdmC::PripravPoleUzavOp() {
    TFTable *t = taUzavOp;
    if (t->FindField(QStringLiteral("CaNazevTypu")) || !t->FindField(QStringLiteral("Doklad")))
        return;
    AddCalcField(t, ftString, QStringLiteral("CaNazevTypu"), 30);
    AddCalcField(t, ftString, QStringLiteral("CaNazevKodu"), 20);
    Pole(t, "Doklad")->OnChange = [this](TField *f) { taUzavOpDokladChange(f); };
    Pole(t, "Doklad")->OnValidate = [this](TField *f) { taUzavOpDokladValidate(f); };
    for (const char *name : {"TypUzavOp", "KodProPriznani"}) {
        Pole(t, name)->OnChange = [this](TField *f) { taUzavOpTypUzavOpChange(f); };
        Pole(t, name)->OnSetText = [](TField *sender, const QString &text) {
            TdmL::UpCaseText(sender, text);
        };
    }
    if (auto *castka = qobject_cast<TNumericField *>(Pole(t, "Castka")))
        castka->SetDisplayFormat(QStringLiteral("#0.00"));
}

// ---- fields -----------------------------------------------------------------------------------

void TdmC::taUzavOpCalcFields(TDataSet *dataSet) {
    Pole(dataSet, "CaNazevTypu")->SetAsString(NazevTypuUzavOp(Pole(dataSet, "TypUzavOp")->AsString()));
}

void TdmC::taUzavOpIsInDTInterval(TFTable *sender, bool &isIn) {
    TdmL *l = dmL();
    isIn = !l || l->VZpracovavanemObdobi(Pole(sender, "KdyUcPripad"));
}

void TdmC::taUzavOpTypUzavOpChange(TField *) {
    TDataSet *d = taUzavOp;
    Pole(d, "Sloupec")
        ->SetAsString(Pole(d, "TypUzavOp")->AsString() == u"P" ? QStringLiteral("11") : QStringLiteral("16"));
}

void TdmC::taUzavOpDokladChange(TField *) {
    if (OznaceniDokladu().BezPravidla() || !dmL())
        return;
    PravidloOznaceni(taUzavOp, kTitulek,
                     [this] { OknaAgendProvider().Zaostri(kTridaOkna, Pole(taUzavOp, "Doklad"), false); });
}

void TdmC::taUzavOpDokladValidate(TField *sender) {
    OverZadanePole(
        sender,
        [this](TField *f) {
            TDataModules &seznamy = SystemApp().DataModules();
            RunUzavOpChecks(seznamy.Errors, seznamy.Warnings, seznamy.Tips, f);
        },
        kTitulek);
}

// ---- checks -----------------------------------------------------------------------------------

bool TdmC::CheckUzavOp(TCheckList &errors, TField *field) {
    TdmL *l = dmL();
    TDataSet *d = taUzavOp;
    const std::size_t pred = errors.size();
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    int count = 0;
    if (field == nullptr) {
        TdmL::KontrolaVyplneni(Pole(d, "Doklad"), errors, count);
        TdmL::KontrolaVyplneni(Pole(d, "KdyUcPripad"), errors, count);
        KontrolaOznaceniDokladu(Pole(d, "Doklad"), Pole(d, "DoklRada"), Pole(d, "DoklCislo"), errors, count);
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
    if (l && Kontrolovat(field, "Doklad") && !text("Doklad").isEmpty() && OknoUzavOp()) {
        const TDataSource *rady = d->MasterSource();
        l->KontrolaRadyDokladu(errors, Pole(d, "Doklad"), QStringLiteral("UO"), rady == nullptr,
                               rady ? rady->DataSet() : nullptr);
    }
    const QString typ = text("TypUzavOp");
    if (Kontrolovat(field, "TypUzavOp") && !typ.isEmpty() && NazevTypuUzavOp(typ).isEmpty())
        errors.push_back(CheckLine("CU03",
                                   QStringLiteral("Chybný typ uzávěrkové operace %1 (seznam možných "
                                                  "hodnot zobrazíte klávesou F12).")
                                       .arg(typ),
                                   Pole(d, "TypUzavOp")));
    return errors.size() > pred;
}

bool TdmC::CheckUzavOpWarnings(TCheckList &warnings, TField *field) {
    if (field != nullptr)
        return false;
    TDataSet *d = taUzavOp;
    const std::size_t pred = warnings.size();
    if (Pole(d, "Castka")->AsFloat() == 0)
        warnings.push_back(CheckLine("CU04", QStringLiteral("Nulová častka."), Pole(d, "Castka")));
    const QString typ = Pole(d, "TypUzavOp")->AsString();
    // From 2001 the money journal takes only exchange differences: depreciation is no monetary
    // operation.
    const TField *datum = Pole(d, "KdyUcPripad");
    if ((typ == u"H" || typ == u"N") && !datum->IsNull() &&
        datum->AsDateTime() >= TDateTime::fromDate(QDate(2001, 1, 1)))
        warnings.push_back(CheckLine("CU05",
                                     QStringLiteral("Zadána jiná než nepeněžní operace. (V roce 2001 se k "
                                                    "peněžnímu deníku připojují pouze kurzové rozdíly.)"),
                                     Pole(d, "TypUzavOp")));
    return warnings.size() > pred;
}

bool TdmC::RunUzavOpChecks(TCheckList &errors, TCheckList &warnings, TCheckList &third, TField *field) {
    const WaitCursor wait;
    errors.clear();
    warnings.clear();
    third.clear();
    const bool chyby = CheckUzavOp(errors, field);
    const bool varovani = CheckUzavOpWarnings(warnings, field);
    return chyby || varovani;
}

// ---- insert, edit, save, delete ---------------------------------------------------------------

void TdmC::taUzavOpNewRecord(TDataSet *dataSet) {
    TdmL *l = dmL();
    const QString rada = PropojenaRada(taUzavOp);
    if (!l || rada.isEmpty() || !OknoUzavOp())
        return;
    QString oznaceni;
    l->DalsiOznaceniDokladu(rada, oznaceni);
    Pole(dataSet, "Doklad")->SetAsString(oznaceni);
}

void TdmC::taUzavOpBeforeInsert(TDataSet *) {
    SystemApp().BoUser().CheckInsert(EntitaUzaverkoveOperace);
    if (KontrolaNeulozenych())
        throw EAbort();
    if (!Propojena(taUzavOp)) {
        MsgError(kTitulek,
                 QStringLiteral("Nový záznam nelze pořídit bez výběru dokladové řady. Vyberte nejprve "
                                "řadu dokladů v obsahu. Přejděte do Obsahu klávesou Alt+B, vyberte "
                                "řadu, stiskněte Enter a můžete pořídit nový záznam."));
        throw EAbort();
    }
}

void TdmC::taUzavOpBeforeEdit(TDataSet *dataSet) {
    SystemApp().BoUser().CheckEdit(EntitaUzaverkoveOperace, dataSet);
    if (KontrolaNeulozenych())
        throw EAbort();
}

void TdmC::taUzavOpBeforePost(TDataSet *dataSet) {
    TDataSet *d = dataSet;
    const QString rada = Pole(d, "DoklRada")->AsString();
    const QString cislo = Pole(d, "DoklCislo")->AsString();
    if (d->State() == dsInsert &&
        LocateRadaCislo(taUzavOp, QStringLiteral("DoklRada"), QStringLiteral("DoklCislo"), rada, cislo)) {
        if (MsgError(kTitulek,
                     QStringLiteral("Záznam nelze uložit, číslo dokladu je již použité. Zvýšit číslo "
                                    "dokladu?"),
                     mb::YESNO) == IDYES)
            Pole(d, "Doklad")->SetAsString(rada + IncAlphaNumCode(cislo));
        throw EAbort();
    }
    if (KontrolaNeulozenych())
        throw EAbort();
    if (taUzavOp->DoIsInDTInterval()) {
        TDataModules &seznamy = SystemApp().DataModules();
        RunUzavOpChecks(seznamy.Errors, seznamy.Warnings, seznamy.Tips, nullptr);
        // The window shows the findings and lets the warnings pass; errors refuse the save.
        if (OknoUzavOp() ? ShowNesrovnalosti(kTitulek, seznamy.Errors, seznamy.Warnings, {kTridaOkna})
                         : !seznamy.Errors.empty())
            throw EAbort();
    }
    OznaceniDokladu().Zapamatuj(Pole(d, "DoklRada")->AsString(), Pole(d, "DoklCislo")->AsString());
}

void TdmC::taUzavOpAfterPost(TDataSet *) {
    if (TdmL *l = dmL())
        l->ZapisZmenuDeniku();
    OznaceniDokladu().ZvysCisloRady();
}

void TdmC::taUzavOpBeforeDelete(TDataSet *) {
    SystemApp().BoUser().CheckDelete(EntitaUzaverkoveOperace);
}

void TdmC::taUzavOpAfterDelete(TDataSet *) {
    if (TdmL *l = dmL())
        l->ZapisZmenuDeniku();
}
