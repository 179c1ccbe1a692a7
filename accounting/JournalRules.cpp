// The journal table's own rules: what a user may change in the journal by hand, the record
// check of a row, its display fields and calculated amounts, and the hand save or delete of a
// row, which moves its totals, marks its source document "R" (or "N" when its last row goes)
// and gives a split row's amount back to its main row, all in one transaction with the write.

#include "accounting/DmC.h"
#include "accounting/JournalTable.h"
#include "accounting/RecordChecks.h"

#include "accounting/Logging.h"
#include "lib/Cleanup.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TNumericFields.h"
#include "platform/db/TTable.h"

#include "registers/CalcFieldHelpers.h"
#include "registers/DmL.h"
#include "registers/RecordCheckSteps.h"
#include "registers/RegisterChecks.h"
#include "registers/RegisterServices.h"
#include "system/DataModules.h"
#include "system/MasterUpdate.h"
#include "system/Nesrovnalosti.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <QtCore/QScopedValueRollback>

#include <algorithm>

namespace {

// RucniZapisOdmitnut returns this text where hand changes are refused, and the insert, edit and
// delete guards show it before they abort.
const QString kZmenyNepovoleny = QStringLiteral(
    "Změny do peněžního deníku nejsou povoleny, Záznam můžete změňit v prvotní evidenci (hotovost, banka), "
    "kterou otevřete funkcí F7 Prvotní doklad nebo poklepáním na záznam v tabulce.");

QString Titulek() {
    return dmL() ? dmL()->Texty().Denik : QString();
}

// A null table, an empty value and a failed lookup all give an empty string. Failures are only
// logged, because calculated fields run this for each displayed row and an exception there would
// break the grid. The table is opened on first use.
QString Vyhledej(TTable *table, const QString &key, const QString &value, const QString &result) {
    if (!table || value.isEmpty())
        return {};
    try {
        if (!table->Active())
            table->Open();
        return LookupEx(table, key, value, result, QVariant(), true, true).toString();
    } catch (const std::exception &e) {
        qCWarning(lcAccounting).noquote() << "journal lookup of" << value << ":" << MessageOf(e);
        return {};
    }
}

// Organisation types "J" and "C" get two extra treatments below: the column is checked against the
// row's kind, and a split row moves its DPH as well as its Celkem.
bool JeJednoduche() {
    const QString typ = TdmL::TypOrganizace();
    return typ == u"J" || typ == u"C";
}

} // namespace

// Call this after the module has set its own handlers and before the table opens. The handlers
// kept in priprava, novy, editace and mazani are chained; the other events assigned here simply
// replace what was there. The calculated fields are created in BeforeOpen, so a table that is
// already open would not get them.
void TTabulkaDeniku::InstalujPravidlaDeniku() {
    const auto priprava = BeforeOpen;
    BeforeOpen = [this, priprava](TDataSet *d) {
        if (priprava)
            priprava(d);
        // The fields outlive a close, so a reopen must not add them twice. This one amount field
        // stands for the whole set, handlers included.
        if (d->FindField(QStringLiteral("CaCastkaPS")))
            return;
        AddCalcField(d, ftString, QStringLiteral("CaFirmaNazev"), 50);
        // The grid's title of the partner's name; the dictionary names only stored fields.
        d->FieldByName(QStringLiteral("CaFirmaNazev"))->SetDisplayLabel(QStringLiteral("Jméno"));
        AddCalcField(d, ftString, QStringLiteral("CaNazevDruhu"), 30);
        AddCalcField(d, ftString, QStringLiteral("CaNazevAgendy"), 20);
        AddCalcField(d, ftString, QStringLiteral("CaRozuctovani"), 20);
        AddCalcField(d, ftString, QStringLiteral("CaSmerPlatbyNazev"), 8);
        AddCalcField(d, ftString, QStringLiteral("CaNazevSloupce"), 30);
        m_dm->AddJournalAmountFields(d);
        // Amounts show with their hundredths, as in the documents they come from.
        for (const char *name : {"Celkem", "DPH", "CaCastkaPS", "CaCastkaObrat", "CaCastkaVlastniZn",
                                 "CaCastkaZn", "CaCastka", "CaCastkaMinusDPH", "CaCastkaDPH"})
            if (auto *amount = qobject_cast<TNumericField *>(d->FieldByName(QLatin1String(name))))
                amount->SetDisplayFormat(QStringLiteral("#0.00"));
        d->FieldByName(QStringLiteral("Doklad"))->OnChange = [this](TField *) { DenikDokladChange(); };
        d->FieldByName(QStringLiteral("DokladS"))->OnChange = [this](TField *f) {
            if (TdmL *l = dmL())
                l->OznaceniDokladuNaRaduACislo(f, Titulek(), FieldByName(QStringLiteral("DoklSCislo")),
                                               FieldByName(QStringLiteral("DoklSRada")));
        };
        // A new kind brings its own direction and column. An empty or unknown kind clears both,
        // since Vyhledej then returns an empty string.
        d->FieldByName(QStringLiteral("Druh"))->OnChange = [this](TField *f) {
            TdmL *l = dmL();
            const QString druh = f->AsString();
            for (const char *name : {"SmerPlatby", "Sloupec"})
                FieldByName(QLatin1String(name))
                    ->SetAsString(l ? Vyhledej(l->taDruhy, QStringLiteral("Druh"), druh, QLatin1String(name))
                                    : QString());
        };
        // Typed values are checked one field at a time, and only while the rules are on. Code that
        // fills a row with the rules off is not stopped halfway; the full check in DenikBeforePost
        // still covers the finished row.
        for (const char *name : {"Doklad", "VarSym", "Druh", "UcetMD", "UcetD", "SmerPlatby"})
            d->FieldByName(QLatin1String(name))->OnValidate = [this](TField *f) {
                if (m_dm->PravidlaDenikuZapnuta)
                    OverZadanePole(
                        f, [this](TField *pole) { RunJournalRowChecks(pole); }, Titulek());
            };
    };
    OnCalcFields = [this](TDataSet *d) { DenikCalcFields(d); };
    // Decides whether a row belongs to the period being processed, by its KdyUcPripad date. With
    // no dmL module to ask, the row counts as inside.
    OnIsInDTInterval = [](TFTable *sender, bool &isIn) {
        TdmL *l = dmL();
        isIn = !l || l->VZpracovavanemObdobi(sender->FieldByName(QStringLiteral("KdyUcPripad")));
    };

    // The module's handlers keep the row before the change; these rules run around them.
    const auto novy = OnNewRecord;
    OnNewRecord = [novy](TDataSet *d) {
        if (novy)
            novy(d);
        // Set after the module's handler so that these zeros win. Poradi 0 is the mark of a main
        // row; a split row needs a number above 0 before it is posted.
        d->FieldByName(QStringLiteral("Poradi"))->SetAsInteger(0);
        d->FieldByName(QStringLiteral("Klic"))->SetAsInteger(0);
    };
    BeforeInsert = [this](TDataSet *) { DenikBeforeInsert(); };
    const auto editace = BeforeEdit;
    BeforeEdit = [this, editace](TDataSet *d) {
        // The refusal comes first, so the module keeps its copy of the old row only for an edit
        // that really starts. BeforeDelete below uses the opposite order.
        DenikBeforeEdit();
        if (editace)
            editace(d);
    };
    BeforePost = [this](TDataSet *) { DenikBeforePost(); };
    AfterPost = [this](TDataSet *) { DenikPoZapisu(); };
    const auto mazani = BeforeDelete;
    BeforeDelete = [this, mazani](TDataSet *d) {
        if (mazani)
            mazani(d);
        DenikBeforeDelete();
    };
    AfterDelete = [this](TDataSet *) { DenikPoZapisu(); };
}

// ---- display fields and checks ---------------------------------------------------------------

void TTabulkaDeniku::DenikCalcFields(TDataSet *d) {
    const auto s = [d](const char *name) { return d->FieldByName(QLatin1String(name))->AsString(); };
    if (TdmL *l = dmL()) {
        // The partner shows as Nazev, or as Prijmeni when Nazev is empty, followed by the place:
        // "ABC" in "Brno" gives "ABC/ Brno". The cut to 50 characters matches the field's size and
        // comes last, so a long name loses its place first.
        QString firma = Vyhledej(l->taAdresy, QStringLiteral("Firma"), s("Firma"), QStringLiteral("Nazev"));
        if (!s("Firma").isEmpty()) {
            if (firma.isEmpty())
                firma =
                    Vyhledej(l->taAdresy, QStringLiteral("Firma"), s("Firma"), QStringLiteral("Prijmeni"));
            const QString misto =
                Vyhledej(l->taAdresy, QStringLiteral("Firma"), s("Firma"), QStringLiteral("Misto"));
            if (!misto.isEmpty())
                firma += QStringLiteral("/ ") + misto;
        }
        d->FieldByName(QStringLiteral("CaFirmaNazev"))->SetAsString(firma.left(50));
        d->FieldByName(QStringLiteral("CaNazevDruhu"))
            ->SetAsString(Vyhledej(l->taDruhy, QStringLiteral("Druh"), s("Druh"), QStringLiteral("Nazev")));
        const QString agenda =
            Vyhledej(l->taAgendy, QStringLiteral("Agenda"), s("Agenda"), QStringLiteral("Nazev"));
        // The added spaces count towards the field's 20 characters, so a name longer than 18 loses
        // its trailing space and then its own end.
        d->FieldByName(QStringLiteral("CaNazevAgendy"))->SetAsString((u' ' + agenda + u' ').left(20));
        d->FieldByName(QStringLiteral("CaNazevSloupce"))
            ->SetAsString(
                Vyhledej(l->taSloupce, QStringLiteral("Sloupec"), s("Sloupec"), QStringLiteral("Nazev")));
    }
    if (d->FieldByName(QStringLiteral("Poradi"))->AsInteger() != 0)
        d->FieldByName(QStringLiteral("CaRozuctovani"))->SetAsString(QStringLiteral(" Rozúčtování "));
    const QString smer = s("SmerPlatby");
    d->FieldByName(QStringLiteral("CaSmerPlatbyNazev"))
        ->SetAsString(smer == u"P"   ? QStringLiteral("příjem")
                      : smer == u"V" ? QStringLiteral("výdej")
                                     : QString());
    // Runs even without dmL, because the amounts do not depend on the lookup tables used above.
    m_dm->CalcJournalAmounts(d);
}

// With pole null the whole row is checked; otherwise just the rules that concern the field being
// typed. Errors are appended to chyby, and the result is true when this call added at least one,
// whatever the list held before. With no firm open nothing is checked and the result is false.
bool TTabulkaDeniku::CheckJournalRow(TCheckList &chyby, TField *pole) {
    TdmL *l = dmL();
    if (!TdmL::JeFirmaOtevrena() || !l)
        return false;
    const std::size_t pred = chyby.size();
    TDataSet *d = this;
    const auto f = [d](const char *name) { return d->FieldByName(QLatin1String(name)); };
    const bool podvojne = TdmL::JePodvojne();
    int pocet = 0;
    // Required fields are tested only for the whole row. While the user is still typing, the
    // fields not yet reached would all be reported as empty.
    if (!pole) {
        for (const char *name : {"Doklad", "KdyUcPripad"})
            TdmL::KontrolaVyplneni(f(name), chyby, pocet);
        if (podvojne) {
            TdmL::KontrolaVyplneni(f("UcetMD"), chyby, pocet);
            TdmL::KontrolaVyplneni(f("UcetD"), chyby, pocet);
        } else {
            TdmL::KontrolaVyplneni(f("Druh"), chyby, pocet);
        }
        KontrolaOznaceniDokladu(f("Doklad"), f("DoklRada"), f("DoklCislo"), chyby, pocet);
        KontrolaOznaceni(d, pole, "CD01", chyby);
    }
    KontrolaCislic(d, pole, "VarSym", "CD02", chyby);
    KontrolaDruhu(d, pole, "CD03", chyby);
    // Double-entry books describe a row by its two accounts, so the checks of direction and column
    // below do not apply and the method ends here.
    if (podvojne) {
        for (const char *name : {"UcetMD", "UcetD"})
            KontrolaUctu(d, pole, name, "CD04", "CD05", chyby);
        return chyby.size() > pred;
    }
    // The whole row's direction: a wrong one is not compared with the kind's.
    if (!pole && !KontrolaSmeru(d, pole, "CD06", true, chyby))
        KontrolaSmeruDleDruhu(d, pole, "CD07", chyby);
    if (JeJednoduche())
        KontrolaSloupceDleDruhu(d, pole, "CD08", chyby);
    KontrolaSloupce(d, pole, "CD09", false, true, chyby);
    return chyby.size() > pred;
}

// A zero Celkem is worth a warning but does not stop the save: DenikBeforePost aborts on errors
// alone. A single-field check gives no warning.
bool TTabulkaDeniku::CheckJournalRowWarnings(TCheckList &varovani, TField *pole) {
    if (pole || FieldAsFloat(FieldByName(QStringLiteral("Celkem"))) != 0)
        return false;
    varovani.push_back(
        CheckLine("CD10", QStringLiteral("Nulová častka."), FieldByName(QStringLiteral("Celkem"))));
    return true;
}

// Starts a fresh round of checks through ZacniKontroly. The errors land in the application's
// shared lists, where DenikBeforePost reads them afterwards.
bool TTabulkaDeniku::RunJournalRowChecks(TField *pole) {
    TDataModules &seznamy = ZacniKontroly();
    return CheckJournalRow(seznamy.Errors, pole);
}

// Offers a value for the field from the row's kind: its name for Text, its stored setting for
// SmerPlatby and Sloupec. For other fields the current value comes back, which
// VychoziHodnotaDeniku takes as "no default".
QVariant TTabulkaDeniku::JournalFieldDefault(TField *pole) {
    TdmL *l = dmL();
    const QString name = pole->FieldName();
    const QString druh = FieldByName(QStringLiteral("Druh"))->AsString();
    if (name == u"Text")
        return FieldByName(QStringLiteral("CaNazevDruhu"))->AsVariant();
    if ((name == u"SmerPlatby" || name == u"Sloupec") && l)
        return Vyhledej(l->taDruhy, QStringLiteral("Druh"), druh, name);
    return pole->AsVariant();
}

void TTabulkaDeniku::VychoziHodnotaDeniku(TField *field, QVariant &value) {
    // value is written only when the default differs from what the field holds, so the caller's
    // own value survives otherwise.
    if (QVariant v = JournalFieldDefault(field); v != field->AsVariant())
        value = v;
}

// The one way to start a new row past DenikBeforeInsert, which aborts inserts while the rules are
// on. The switch goes back when the method ends, also after an exception, so the later Post runs
// with the rules in force again and moves the totals and the main row.
void TTabulkaDeniku::InsertSplitRow() {
    const bool pravidla = m_dm->PravidlaDenikuZapnuta;
    m_dm->PravidlaDenikuZapnuta = false;
    const TScopeCleanup zpet([&] { m_dm->PravidlaDenikuZapnuta = pravidla; });
    if (Eof())
        Append();
    else
        Insert();
}

// Split rows share DoklRada, DoklCislo and Klic with their main row and differ by a Poradi above
// 0.
bool TTabulkaDeniku::HasSplitRows() {
    const int pocet = PocetZaznamuSQL(
        this, QStringLiteral("DoklRada = :Rada AND DoklCislo = :Cislo AND Klic = :Klic AND Poradi > 0"),
        {FieldByName(QStringLiteral("DoklRada"))->AsString(),
         FieldByName(QStringLiteral("DoklCislo"))->AsString(),
         FieldByName(QStringLiteral("Klic"))->AsInteger()});
    return pocet != 0; // -1: the query failed, the row is kept
}

// ---- hand changes ----------------------------------------------------------------------------

QString TTabulkaDeniku::RucniZapisOdmitnut() {
    // An empty string means that hand changes are allowed. Callers show any other text and then
    // throw EAbort.
    return TdmL::JeDomacnost() ? kZmenyNepovoleny : QString();
}

// The table's own inserts, edits and deletes are the user's writes (a split row, a template's
// row, a typed change, a file's line): the posting writes through a cursor of its own. Each asks
// the journal's rights first, before the window's questions.
void TTabulkaDeniku::DenikBeforeInsert() {
    m_dm->CheckRights(this, true);
    if (!m_dm->PravidlaDenikuZapnuta) {
        if (m_dm->KontrolaNeulozenych())
            throw EAbort();
        return;
    }
    // A new row is only ever a split row of the journal window's command.
    if (const QString odmitnuti = RucniZapisOdmitnut(); !odmitnuti.isEmpty())
        MsgWarning(Titulek(), odmitnuti);
    // Reached whenever the rules are on, with or without a message, so a plain insert in the grid
    // ends silently outside a household.
    throw EAbort();
}

void TTabulkaDeniku::DenikBeforeEdit() {
    m_dm->CheckRights(this, false);
    if (m_dm->PravidlaDenikuZapnuta) {
        if (const QString odmitnuti = RucniZapisOdmitnut(); !odmitnuti.isEmpty()) {
            MsgWarning(Titulek(), odmitnuti);
            throw EAbort();
        }
        // Only a main row (Poradi 0) asks, since it came from posting a source document. Rows
        // edited through EditujImportovanyRadek skip the question, so a file with many lines does
        // not ask for each one; the household refusal above still applies to them.
        if (FieldByName(QStringLiteral("Poradi"))->AsInteger() == 0 && !m_editaceZeSouboru &&
            MsgWarning(Titulek(),
                       QStringLiteral(
                           "Pokoušíte se změnit záznam, který vznikl zaúčtováním prvotního dokladu "
                           "(Pokladna, Banka, Interní doklady, Přijaté faktury, Vystavené faktury). \rPokud "
                           "ze změna týká prvotního dokladu, proveďte ji prvotní evidenci (Ctrl+F7).\r\r"
                           "Chcete změnit pouze zaúčtování?"),
                       mb::YESNO) != IDYES)
            throw EAbort();
    }
    if (!m_dm->CheckSourceAgendaIdle() || m_dm->KontrolaNeulozenych())
        throw EAbort();
    // Comes last, once the edit is certain to go ahead. DenikDokladChange compares against these
    // values and restores them.
    ZapamatujOznaceni();
}

void TTabulkaDeniku::EditujImportovanyRadek() {
    // The flag falls back by itself even when Edit throws, so a refused line cannot silence the
    // question for the user's next edit.
    const QScopedValueRollback zeSouboru(m_editaceZeSouboru, true);
    Edit();
}

void TTabulkaDeniku::DenikDokladChange() {
    TdmL *l = dmL();
    if (!l)
        return;
    TField *doklad = FieldByName(QStringLiteral("Doklad"));
    // Splitting comes before the comparison, because OznaceniPuvodni looks at DoklRada and
    // DoklCislo and not at the text in Doklad.
    l->OznaceniDokladuNaRaduACislo(doklad, Titulek(), FieldByName(QStringLiteral("DoklCislo")),
                                   FieldByName(QStringLiteral("DoklRada")));
    // A new split row may take any document label; only an existing row must keep its own.
    if (State() != dsEdit)
        return;
    if (OznaceniPuvodni())
        return;
    MsgWarning(Titulek(),
               QStringLiteral("V deníku nelze změnit označení dokladu. Změnu můžete provést v prvotní "
                              "evidenci (Pokladna, Banka, Interní doklady, Přijaté faktury, Vystavené "
                              "faktury)."));
    // This assignment fires the same handler again. The nested call splits the restored label and
    // ends at OznaceniPuvodni once the parts match, so the message is not repeated.
    doklad->SetAsString(m_editRada + m_editCislo);
}

void TTabulkaDeniku::ZapamatujOznaceni() {
    m_editRada = FieldByName(QStringLiteral("DoklRada"))->AsString();
    m_editCislo = FieldByName(QStringLiteral("DoklCislo"))->AsString();
}

bool TTabulkaDeniku::OznaceniPuvodni() const {
    return FieldByName(QStringLiteral("DoklRada"))->AsString() == m_editRada &&
           FieldByName(QStringLiteral("DoklCislo"))->AsString() == m_editCislo;
}

// Takes the row's key, direction and amounts as plain values, so that later steps do not depend on
// where the cursor stands.
TTabulkaDeniku::TRozuctovani TTabulkaDeniku::ZapamatujRadek() const {
    const auto f = [this](const char *name) { return FieldByName(QLatin1String(name)); };
    return {f("DoklRada")->AsString(), f("DoklCislo")->AsString(),  f("Klic")->AsInteger(),
            f("Poradi")->AsInteger(),  f("SmerPlatby")->AsString(), f("Celkem")->AsVariant(),
            f("DPH")->AsVariant()};
}

void TTabulkaDeniku::DenikBeforePost() {
    // Cleared first, so that a post aborted below cannot leave the mark for a later write. It is
    // set again only at the end, when every check has passed.
    m_rucniZmena = false;
    if (m_dm->KontrolaNeulozenych())
        throw EAbort();
    TField *datum = FieldByName(QStringLiteral("KdyUcPripad"));
    // Mesic and Rok follow the accounting date: 15 March 2024 gives 3 and 2024. They are set
    // before the period test, so rows outside the period get them too.
    if (!datum->IsNull()) {
        const QDate den = datum->AsDateTime().toDate();
        FieldByName(QStringLiteral("Mesic"))->SetAsInteger(den.month());
        FieldByName(QStringLiteral("Rok"))->SetAsInteger(den.year());
    }
    // A row outside the processed period is saved without the checks, and with m_rucniZmena still
    // false InternalPost writes it plainly, leaving the totals and the source document alone.
    if (!DoIsInDTInterval())
        return;
    RunJournalRowChecks(nullptr);
    TDataModules &seznamy = SystemApp().DataModules();
    CheckJournalRowWarnings(seznamy.Warnings, nullptr);
    if (!seznamy.Errors.empty()) {
        // The list is shown only for a user's change with the rules on, but errors stop the save
        // either way.
        if (NoVazbyUpdateRunning() && m_dm->PravidlaDenikuZapnuta)
            ShowNesrovnalostiList(Titulek(), seznamy.Errors);
        throw EAbort();
    }
    m_rucniZmena = true;
}

// After a hand save or delete: the journal's change stamp.
void TTabulkaDeniku::DenikPoZapisu() {
    // The row is already written at this point, so a failed stamp is logged and not reported as a
    // failed save.
    if (TdmL *l = dmL()) {
        try {
            l->ZapisZmenuDeniku();
        } catch (const std::exception &e) {
            qCWarning(lcAccounting).noquote() << "journal change stamp:" << MessageOf(e);
        }
    }
}

void TTabulkaDeniku::DenikBeforeDelete() {
    SystemApp().BoUser().CheckDelete(EntitaDenik);
    if (m_dm->PravidlaDenikuZapnuta) {
        if (const QString odmitnuti = RucniZapisOdmitnut(); !odmitnuti.isEmpty()) {
            MsgWarning(Titulek(), odmitnuti);
            throw EAbort();
        }
        const bool hlavni = FieldByName(QStringLiteral("Poradi"))->AsInteger() == 0;
        if (hlavni &&
            MsgWarning(Titulek(),
                       QStringLiteral(
                           "Pokoušíte se smazat záznam, který vznikl zaúčtováním prvotního dokladu "
                           "(Pokladna, Banka, Interní doklady, Př., vyst. faktury). \rPokud se změna týká "
                           "prvotního dokladu, proveďte smazání záznamu v prvotní evidenci (Ctrl+F7).\r\r"
                           "Chcete smazat pouze zaúčtování?"),
                       mb::YESNO) != IDYES)
            throw EAbort();
        if (m_dm->KontrolaNeulozenych())
            throw EAbort();
        // A split row can be deleted because its amount returns to the main row. Deleting the main
        // row first would leave the split rows with nowhere to return theirs, and
        // AdjustSplitMainRow would then refuse them.
        if (hlavni && HasSplitRows()) {
            MsgWarning(Titulek(),
                       QStringLiteral("Rozúčtovaný záznam nelze smazat. Smažte nejprve rozúčtování."));
            throw EAbort();
        }
    } else if (m_dm->KontrolaNeulozenych()) {
        throw EAbort();
    }
    if (!m_dm->CheckSourceAgendaIdle())
        throw EAbort();
    // Set last, after each refusal has had its chance. As with a post, a row outside the processed
    // period is deleted without touching totals or the source document.
    m_rucniZmena = DoIsInDTInterval();
}

void TTabulkaDeniku::InternalPost(TRecordBuffer &record, bool inserting) {
    // The mark is used up by this one write. The copy in m_rucniZmenaZapisu lets the error handler
    // put it back when the same row is tried again.
    m_rucniZmenaZapisu = std::exchange(m_rucniZmena, false);
    const auto zapis = [&] { TFTable::InternalPost(record, inserting); };
    if (m_rucniZmenaZapisu)
        ZapisRucniZmenu(false, zapis);
    else
        zapis();
}

void TTabulkaDeniku::InternalDelete() {
    // A delete that failed keeps nothing for the next write.
    const bool rucni = std::exchange(m_rucniZmena, false);
    const auto zapis = [&] { TFTable::InternalDelete(); };
    if (rucni)
        ZapisRucniZmenu(true, zapis);
    else
        zapis();
}

// Wraps zapis, the actual write, in a saving frame with everything that must change along with it:
// source document state, totals and the main row. With the rules off only the row itself is
// written.
void TTabulkaDeniku::ZapisRucniZmenu(bool mazani, const std::function<void()> &zapis) {
    if (!m_dm->PravidlaDenikuZapnuta) {
        zapis();
        return;
    }
    const TRozuctovani radek = ZapamatujRadek();
    const QString agenda = FieldByName(QStringLiteral("Agenda"))->AsString();
    // The row's earlier values, from which the totals are corrected. A delete takes the current
    // row; a save takes the copy kept before the edit, as the fields already hold the new values.
    const QVariant stare = mazani ? QVariant(RecordToVariant(this)) : m_dm->RadekPredEditaci(this);
    const TPopisUlozeni popis{
        .titulek = Titulek(), .etapa = Titulek(), .navrat = [this] { m_dm->EndUctovano(); }};
    auto ramec = std::make_unique<TUkladaciRamec>(*m_dm, popis);
    // The source document first: held by another station, the frame asks; No refuses the change
    // (EAbort), Yes goes on without its posting state.
    if (!ramec->Krok([&] { m_dm->BeginUctovano(agenda, radek.DoklRada, radek.DoklCislo, radek.Klic); })) {
        // The old frame must be gone before the new one is built. Assigning directly would
        // construct the second while the first still exists.
        ramec.reset();
        ramec = std::make_unique<TUkladaciRamec>(*m_dm, popis);
    }
    // No refuses the change (EAbort); Yes writes the row alone.
    if (ramec->Krok([&] {
            m_dm->UpdateJournalTurnovers(this, stare, mazani);
            QString stav = QStringLiteral("R");
            // The count runs before the delete, so 1 means that this row is the document's last. A
            // main row with two split rows counts 3, 2 and 1 over three deletes and gives "R",
            // "R", "N". A failed count (-1) leaves "R".
            if (mazani &&
                PocetZaznamuSQL(this,
                                QStringLiteral("DoklRada = :Rada AND DoklCislo = :Cislo AND Klic = :Klic"),
                                {radek.DoklRada, radek.DoklCislo, radek.Klic}) == 1)
                stav = QStringLiteral("N");
            m_dm->SetUctovano(stav, agenda);
            m_dm->EndUctovano();
            // The reason has already been shown to the user by then, so the silent EAbort is
            // enough to stop the change.
            if (!AdjustSplitMainRow(radek, stare, mazani))
                throw EAbort();
        })) {
        // The row's own failure goes to its error handler, after the rollback.
        ramec->Popis().poSelhani = TPoSelhani::Vyhodit;
        ramec->Proved(zapis);
        return;
    }
    zapis();
}

// Keeps a main row and its split rows at the same sum. From a main row of 1000, a new split row of
// 300 in the same direction leaves 700; lowering it to 200 gives zmena -100 and 800; deleting it
// gives zmena -200 and 1000 again. A main row passes straight through. False means that the user
// has been told and the change must not go on.
bool TTabulkaDeniku::AdjustSplitMainRow(const TRozuctovani &radek, const QVariant &stare, bool mazani) {
    if (radek.Poradi == 0)
        return true;
    TTable *d = m_dm->DenikPrace();
    // The last key value, 0, is the Poradi of the main row.
    if (!d->FindKey({radek.DoklRada, radek.DoklCislo, radek.Klic, 0})) {
        // Without its main row the amount has nowhere to go; reposting the document makes the line anew.
        MsgError(Titulek(),
                 QStringLiteral("Rozúčtování dokladu %1 nelze %2, v deníku chybí jeho hlavní záznam. "
                                "Zaúčtujte doklad znovu v prvotní evidenci.")
                     .arg(SlozOznaceni(radek.DoklRada, radek.DoklCislo),
                          mazani ? QStringLiteral("smazat") : QStringLiteral("uložit")));
        return false;
    }
    const auto stara = [&](const char *name) {
        // stare holds the whole row as a list in field order, hence the lookup by index. A delete
        // has no earlier value to subtract, so its full amount is given back.
        return mazani ? QVariant() : stare.toList().value(Fields().IndexOf(FieldByName(QLatin1String(name))));
    };
    int m = mazani ? -1 : 1;
    const QString hlavniSmer = d->FieldByName(QStringLiteral("SmerPlatby"))->AsString();
    // A split row against the main row's direction changes it the other way: a new 300 "V" under a
    // main row of 1000 "P" makes the main row 1300, and the difference of the two stays 1000.
    if (!radek.SmerPlatby.isEmpty() && !hlavniSmer.isEmpty() && hlavniSmer != radek.SmerPlatby)
        m = -m;
    const QString staryShmer = stara("SmerPlatby").toString();
    if (!mazani && !radek.SmerPlatby.isEmpty() && !staryShmer.isEmpty() && staryShmer != radek.SmerPlatby)
        m = -m;
    const long double zmena = ((long double)VarAsFloat(radek.Celkem) - VarAsFloat(stara("Celkem"))) * m;
    // Outside types "J" and "C" this stays 0 and the main row's DPH is left untouched.
    const long double zmenaDPH =
        JeJednoduche() ? ((long double)VarAsFloat(radek.DPH) - VarAsFloat(stara("DPH"))) * m : 0;
    try {
        EditNamingLockHolder(d);
        // Taken before the amounts change, because UpdateJournalTurnovers below needs the old and
        // the new state of the main row to move its totals.
        const QVariant hlavni = RecordToVariant(d);
        TField *celkem = d->FieldByName(QStringLiteral("Celkem"));
        // Rounded to hundredths, so repeated splitting does not leave tiny binary remainders in
        // the stored amount.
        celkem->SetAsFloat(double(RoundEx(-2, celkem->AsFloat() - zmena)));
        if (zmenaDPH != 0) {
            TField *dph = d->FieldByName(QStringLiteral("DPH"));
            dph->SetAsFloat(double(RoundEx(-2, FieldAsFloat(dph) - zmenaDPH)));
        }
        m_dm->DoWriteSysInfo(d);
        m_dm->UpdateJournalTurnovers(d, hlavni, false);
        d->Post();
        return true;
    } catch (const EAbort &) {
        // Cancel releases the half-edited main row, so this cursor is usable for the next change.
        // EAbort then travels on unchanged, without a second message.
        if (d->State() != dsBrowse)
            d->Cancel();
        throw;
    } catch (const std::exception &e) {
        if (d->State() != dsBrowse)
            d->Cancel();
        // The totals name the table that failed; anything else is the journal's own.
        const auto *etapa = dynamic_cast<const EChybaUlozeni *>(&e);
        MsgError(Titulek(), QStringLiteral("Nelze aktualizovat záznam, který byl původně rozúčtován. %1: %2")
                                .arg(etapa ? etapa->Etapa() : Titulek(), MessageOf(e)));
        return false;
    }
}

// Two stations can give their split rows the same Poradi. On a key violation this picks the next
// free number and returns true, so the post can be repeated. Main rows and other errors return
// false and go to the earlier handler.
bool TTabulkaDeniku::DalsiPoradiRozuctovani(const std::exception &error) {
    if (!IsKeyViolation(error) || FieldByName(QStringLiteral("Poradi"))->AsInteger() <= 0)
        return false;
    TTable *d = m_dm->DenikPrace();
    const TRozuctovani radek = ZapamatujRadek();
    const QVariantList linka{radek.DoklRada, radek.DoklCislo, radek.Klic};
    // Refresh brings in rows written by others since the cursor last read. The range on the first
    // three key values then makes Last stop at the document line's highest Poradi.
    d->Refresh();
    d->SetRange(linka, linka);
    d->Last();
    const int ulozene = d->Eof() ? 0 : d->FieldByName(QStringLiteral("Poradi"))->AsInteger();
    d->CancelRange();
    // Never the same number again, whatever the cursor saw.
    FieldByName(QStringLiteral("Poradi"))->SetAsInteger(std::max(ulozene, radek.Poradi) + 1);
    return true;
}

void TTabulkaDeniku::InstalujChybyUlozeniDeniku() {
    const TDataSetErrorEvent chyba = OnPostError;
    OnPostError = [this, chyba](TDataSet *d, EDatabaseError &error, TDataAction &action) {
        if (DalsiPoradiRozuctovani(error)) {
            // The failed attempt already used up the mark in InternalPost. Without putting it
            // back, the retry would write the split row alone and skip the totals and the main
            // row.
            m_rucniZmena = m_rucniZmenaZapisu;
            action = daRetry;
            return;
        }
        if (chyba)
            chyba(d, error, action);
    };
}

// ---- the module's names ---------------------------------------------------------------------

TTabulkaDeniku &TdmC::Denik() const {
    // The cast is not checked at run time, so taDenik must really be created as a TTabulkaDeniku.
    // The methods below rely on it and pass their calls straight to the table.
    return *static_cast<TTabulkaDeniku *>(taDenik);
}

bool TdmC::CheckJournalRow(TCheckList &chyby, TField *pole) {
    return Denik().CheckJournalRow(chyby, pole);
}

bool TdmC::CheckJournalRowWarnings(TCheckList &varovani, TField *pole) {
    return Denik().CheckJournalRowWarnings(varovani, pole);
}

bool TdmC::RunJournalRowChecks(TField *pole) {
    return Denik().RunJournalRowChecks(pole);
}

QVariant TdmC::JournalFieldDefault(TField *pole) {
    return Denik().JournalFieldDefault(pole);
}

void TdmC::VychoziHodnotaDeniku(TField *field, QVariant &value) {
    Denik().VychoziHodnotaDeniku(field, value);
}

void TdmC::InsertSplitRow() {
    Denik().InsertSplitRow();
}

bool TdmC::HasSplitRows() {
    return Denik().HasSplitRows();
}
