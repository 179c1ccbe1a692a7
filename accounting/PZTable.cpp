// The receivables and payables table of dmC: its making, the wiring of its rules, its
// calculated fields, the receivable test and the window as the rules see it.

#include "accounting/PZTable.h"

#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "accounting/PZWindow.h"
#include "lib/DataSetUtils.h"
#include "lib/NumberUtils.h"
#include "platform/core/Formatting.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TNumericFields.h"
#include "registers/CalcFieldHelpers.h"
#include "registers/DmL.h"
#include "registers/RegisterServices.h"

#include <QtCore/QDate>

// ---- the window -------------------------------------------------------------------------------

TDataSet *TOknoPZ::RadyDokladu(const TDataSet *pz) const {
    // A series list supplied by the agenda windows wins. Otherwise the list is the one the table
    // is linked to through its master source, and the result is null without a table, without a
    // link or with a link that has no data set. taPZNewRecord tests for that null before it reads
    // the series.
    if (TDataSet *vlastni = OknaAgendProvider().RadyDokladuPZ())
        return vlastni;
    TDataSource *master = pz ? pz->MasterSource() : nullptr;
    return master ? master->DataSet() : nullptr;
}

// ---- the table --------------------------------------------------------------------------------

TTabulkaPZ::TTabulkaPZ(TdmC *dm) : TFTable(dm), m_dm(dm) {}

// The database name is read from dbS at once, so dbS has to exist before this is called. The
// result is handed out as the base type, though the object is a TTabulkaPZ.
TFTable *NovaTabulkaPZ(TdmC *dm) {
    return PojmenujTabulku(new TTabulkaPZ(dm), QStringLiteral("taPZ"), dm->dbS->DatabaseName(),
                           QStringLiteral("CPZ.DB"));
}

// The caption of the message boxes. It can be asked for without module L, and then comes from the
// general texts.
QString TTabulkaPZ::Titulek() const {
    TdmL *l = dmL();
    return (l ? l->Texty() : TextyVariantyPro(QString())).PohledavkyAZavazky;
}

// The row before edit is a list of values in the order of the fields, so the field's index picks
// the value. A new record has no such row: the list is empty and the result an invalid QVariant,
// which reads as empty text. Callers that must tell this from a field that was empty test the row
// itself first, as ProvedUctovaniPZ does.
QVariant TTabulkaPZ::PredEditaci(const char *name) const {
    const QVariantList puvodni = m_dm->RadekPredEditaci(this).toList();
    const int index = FieldByName(QLatin1String(name))->Index();
    return index < puvodni.size() ? puvodni[index] : QVariant();
}

// Handlers already present are captured by value and called from the new ones, so this belongs
// after the module has set its own, and once: a second call would wrap the first and run the rules
// twice. BeforeInsert, BeforePost, AfterPost, BeforeCancel and OnIsInDTInterval are replaced
// without calling a former handler.
void TTabulkaPZ::InstalujPravidla() {
    // The refusals of an edit come before the module's handler takes the row before edit.
    const TDataSetNotifyEvent edit = BeforeEdit;
    BeforeEdit = [this, edit](TDataSet *d) {
        // Work prepared for a write that never took place must not be picked up by a later write,
        // so each operation begins by dropping it.
        ZrusPripravu();
        taPZBeforeEdit();
        if (edit)
            edit(d);
        // Reached only when nothing has refused the edit. UlozPZ compares the designation with
        // this pair to see a renaming, and deletes the work-list row of the old one.
        m_staraRada = Pole(d, "DoklSRada")->AsString();
        m_stareCislo = Pole(d, "DoklSCislo")->AsString();
    };
    BeforeInsert = [this](TDataSet *) {
        ZrusPripravu();
        taPZBeforeInsert();
    };
    // The module's handlers (the row before edit: Null for a new record, the values of a
    // browsed record being deleted) run first.
    const TDataSetNotifyEvent novy = OnNewRecord;
    OnNewRecord = [this, novy](TDataSet *d) {
        if (novy)
            novy(d);
        taPZNewRecord();
    };
    const TDataSetNotifyEvent mazani = BeforeDelete;
    BeforeDelete = [this, mazani](TDataSet *d) {
        ZrusPripravu();
        if (mazani)
            mazani(d);
        // Relies on the row the module's handler has just taken: the old VAT date is checked from
        // it here, and SmazPZ later finds the journal rows by its designation.
        taPZBeforeDelete();
    };
    BeforePost = [this](TDataSet *) {
        // Has to precede the rules, since taPZBeforePost ends by preparing the work that
        // InternalPost then carries out.
        ZrusPripravu();
        taPZBeforePost();
    };
    // A write past the rules (a payment's letter) hands no number to the series.
    AfterPost = [this](TDataSet *) {
        if (ZapsanoPravidly())
            taPZAfterPost();
    };
    BeforeCancel = [this](TDataSet *) { ZrusPripravu(); };
    OnIsInDTInterval = [this](TFTable *, bool &isIn) { isIn = taPZIsInDTInterval(); };
    const TDataSetNotifyEvent vypocet = OnCalcFields;
    OnCalcFields = [this, vypocet](TDataSet *d) {
        if (vypocet)
            vypocet(d);
        taPZCalcFields(d);
    };
}

// The handlers sit on the field objects themselves, so fields created anew would need this run
// again.
void TTabulkaPZ::PripravPole() {
    for (const char *name : {"CaNazevDruhu", "CaNazevTypuDokladu"})
        AddCalcField(this, ftString, QLatin1String(name), 30);
    AddCalcField(this, ftString, QStringLiteral("CaFirmaNazev"), 50);
    AddCalcField(this, ftString, QStringLiteral("CaNazevTypuPZ"), 40);
    AddCalcField(this, ftString, QStringLiteral("CaZpusUctNazev"), 12);
    AddCalcField(this, ftString, QStringLiteral("CaUctovanoNazev"), 15);
    // The grid's column of the state: the text runs on past the column's width.
    TField *stav = AddCalcField(this, ftString, QStringLiteral("CaStavUhrad"), 80);
    stav->SetDisplayLabel(QStringLiteral("Stav úhrad"));
    stav->SetDisplayWidth(40);
    AddCalcField(this, ftString, QStringLiteral("CaKurzMnTxt"), 8);
    AddCalcField(this, ftString, QStringLiteral("CaKurzTxt"), 10);
    for (const char *name : {"CaCelkemV", "CaSazbaDPHz", "CaSazbaDPHs"})
        AddCalcField(this, ftFloat, QLatin1String(name), 0);
    for (const char *name : {"CaOznDPHz", "CaOznDphs", "CaOznDPH0"})
        AddCalcField(this, ftString, QLatin1String(name), 6);
    for (const char *name : {"CaNazevTypuDPH", "CaZpusobUct"})
        AddCalcField(this, ftString, QLatin1String(name), 20);
    AddCalcField(this, ftString, QStringLiteral("CaNazevZpUhrady"), 30);
    for (const char *name : {"Celkem", "Zalohy", "Uhrazeno", "CelkemVlastni", "ZalohyVlastni", "UhrazVlastni",
                             "ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane", "CaCelkemV"})
        if (auto *amount = qobject_cast<TNumericField *>(Pole(this, name)))
            amount->SetDisplayFormat(QStringLiteral("#0.00"));

    // Binds a field to a rule without arguments. The rule is not told which field changed, so
    // Celkem, Kurz and KurzMn can share one that works from the whole record.
    const auto change = [this](const char *name, void (TTabulkaPZ::*rule)()) {
        Pole(this, name)->OnChange = [this, rule](TField *) { (this->*rule)(); };
    };
    change("DokladS", &TTabulkaPZ::taPZDokladSChange);
    change("Agenda", &TTabulkaPZ::taPZAgendaChange);
    change("Druh", &TTabulkaPZ::taPZDruhChange);
    change("Firma", &TTabulkaPZ::taPZFirmaChange);
    change("KdyVystaveno", &TTabulkaPZ::taPZKdyVystavenoChange);
    change("CelkemVlastni", &TTabulkaPZ::taPZCelkemVlastniChange);
    for (const char *name : {"Celkem", "Kurz", "KurzMn"})
        change(name, &TTabulkaPZ::taPZForCastkaVlastniChange);
    change("Zalohy", &TTabulkaPZ::taPZZalohyChange);
    change("Uhrazeno", &TTabulkaPZ::taPZUhrazenoChange);
    change("Mena", &TTabulkaPZ::taPZMenaChange);
    change("DatumDPH", &TTabulkaPZ::taPZDatumDPHChange);
    // One rule serves both VAT bases; the flag tells it which of them has changed.
    Pole(this, "ZaklDPHz")->OnChange = [this](TField *) { taPZZaklDPHChange(true); };
    Pole(this, "ZaklDPHs")->OnChange = [this](TField *) { taPZZaklDPHChange(false); };

    for (const char *name : {"DokladS", "VarSym", "KonSym", "Druh", "SmerPlatby", "UcetMD", "UcetD", "TypDPH",
                             "ZpusobUctovani", "BaUcet", "KodBanky", "SpecSym"})
        Pole(this, name)->OnValidate = [this](TField *field) { taPZValidate(field); };
    // A field holds one OnValidate. The two lists share no name; a field put in both would keep
    // just this later handler.
    for (const char *name :
         {"DatumDPH", "ZpracovatDPH", "ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane", "Stornovano"})
        Pole(this, name)->OnValidate = [this](TField *field) { taPZDPHValidate(field); };
}

// ---- calculated fields ------------------------------------------------------------------------

namespace {

// An unknown or empty code gives an empty text, and taPZCalcFields then leaves out the bracket.
QString NazevTypuDokladu(const QString &typ) {
    if (typ == u"F")
        return QStringLiteral("Faktura");
    if (typ == u"Z")
        return QStringLiteral("Zálohová faktura");
    if (typ == u"P")
        return QStringLiteral("Proforma faktura");
    if (typ == u"D")
        return QStringLiteral("Dobropis");
    if (typ == u"J")
        return QStringLiteral("Celní deklarace - JCD");
    return {};
}

// An amount of the state text: two decimals, a blank and the currency.
QString CastkaTextu(long double castka, const QString &mena) {
    return FormatFloat(QStringLiteral("0.00"), double(castka)) + u' ' + mena;
}

} // namespace

void TTabulkaPZ::taPZCalcFields(TDataSet *d) {
    TdmL *l = dmL();
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    const auto set = [d](const char *name, const QVariant &value) { Pole(d, name)->SetAsVariant(value); };

    SpocitejPoleDPH(d);
    set("CaFirmaNazev", SpojText(text("FirmaNazev"), text("FirmaJmeno"), text("FirmaMisto")));
    const QString druh = text("Druh");
    set("CaNazevDruhu", l ? HodnotaRegistru(l->taDruhy, "Druh", druh, "Nazev").toString() : QString());
    const QString typDokladu = NazevTypuDokladu(text("TypDokladu"));
    set("CaNazevTypuDokladu", typDokladu);
    QString typPZ;
    // With Druh filled, direction P and document type F, the text is " Příjem (Faktura) ". With
    // Druh empty it stays empty, whatever the direction.
    if (!druh.isEmpty()) {
        const QString smer = text("SmerPlatby");
        typPZ = smer == u"P"   ? QStringLiteral(" Příjem ")
                : smer == u"V" ? QStringLiteral(" Výdaj ")
                               : QString();
        if (!typDokladu.isEmpty())
            typPZ += u'(' + typDokladu + QStringLiteral(") ");
    }
    set("CaNazevTypuPZ", typPZ);
    NazvyUctovani(d);
    // Must follow NazvyUctovani, so that this name is the one that stays. M marks a posting from
    // an earlier period, which RozhodniUctovaniPZ refuses to repeat.
    if (text("Uctovano") == u"M")
        set("CaUctovanoNazev", QStringLiteral("Dříve"));
    // An empty quantity counts as 1, as in the conversions.
    const int kurzMn = Pole(d, "KurzMn")->AsInteger();
    set("CaKurzMnTxt", CisloSplatkyText(kurzMn == 0 ? 1 : kurzMn));
    set("CaKurzTxt", l ? l->NazevKurzuMeny(text("Mena")) : QString());
    set("CaStavUhrad", StavUhradText(d));
}

// The order of the tests is their precedence: cancelled, then marked as paid, then the settled
// amounts. CaVyrovnano, CaVyrovnanoVlastni and CaKUhrade are read here, not computed, so they must
// be filled beforehand.
QString TTabulkaPZ::StavUhradText(TDataSet *d) const {
    const QString mena = Pole(d, "Mena")->AsString();
    // Rounding to two decimals comes before the comparisons with zero; otherwise a remainder such
    // as 0.0001 would read as partly paid with 0.00 left.
    const auto castka = [d](const char *name) { return RoundEx(-2, Pole(d, name)->AsFloat()); };
    // A due date in the past (an empty one counts as long past).
    const bool poSplatnosti = double(TDateTime::today()) > DnyPole(Pole(d, "DatumSpl"));
    // The comparison is strict, so a document due today is not yet overdue.
    const QString poSplatnostiText = poSplatnosti ? QStringLiteral(", po splatnosti") : QString();
    QString stav;
    if (Pole(d, "Stornovano")->AsBoolean()) {
        stav = QStringLiteral("Stornováno");
    } else if (Pole(d, "UhrazenoVse")->AsBoolean()) {
        stav = QStringLiteral("Nastaveno jako uhrazené");
    } else if (castka("CaVyrovnano") != 0) {
        const long double kUhrade = castka("CaKUhrade");
        const bool dobropis = Pole(d, "TypDokladu")->AsString() == u"D";
        const QString castecne = QStringLiteral("Částečně uhrazeno, zbývá %1") + poSplatnostiText;
        const QString vice = QStringLiteral("Uhrazeno více o %1");
        // For an ordinary document 300 left to pay means partly paid, and -50 means overpaid by
        // 50. A credit note (D) reverses the signs: -300 means partly paid, a positive rest
        // overpaid.
        if (kUhrade == 0)
            stav = QStringLiteral("Uhrazeno");
        else if ((kUhrade > 0) != dobropis)
            stav = castecne.arg(CastkaTextu(kUhrade, mena));
        else
            stav = vice.arg(CastkaTextu(-kUhrade, mena));
    } else {
        stav = QStringLiteral("Bez úhrad");
        // Nothing is settled in the record's currency, yet something is in the home currency: a
        // EUR record with 120 settled at home reads "Bez úhrad (v EUR)". Rounding to whole units
        // ignores small differences, such as 0.30.
        if (mena != DomaciMena() && RoundEx(0, Pole(d, "CaVyrovnanoVlastni")->AsFloat()) != 0)
            stav += QStringLiteral(" (v %1)").arg(mena);
        stav += poSplatnostiText;
    }
    // This and the next note are added to whichever state was chosen, a cancelled one included,
    // and both can appear together.
    if (castka("Zalohy") != 0)
        stav += QStringLiteral(" (placeno zálohami)");
    if (castka("UhrazenoDrive") != 0)
        stav += QStringLiteral(" (placeno v dřívějším období)");
    return stav;
}

// ---- the receivable test ----------------------------------------------------------------------

bool TTabulkaPZ::IsReceivable() {
    // Agendas PF and VF decide by themselves. Elsewhere the direction comes from the register of
    // kinds, not from the record's own SmerPlatby, and anything but V counts as a receivable, also
    // when module L is absent.
    const QString agenda = Pole(this, "Agenda")->AsString();
    if (agenda == u"PF")
        return false;
    if (agenda == u"VF")
        return true;
    TdmL *l = dmL();
    const QString druh = Pole(this, "Druh")->AsString();
    return !l || HodnotaRegistru(l->taDruhy, "Druh", druh, "SmerPlatby").toString() != u"V";
}

// True when money goes to the partner: an expense that is no credit note, or an income that is
// one. P with F gives false, P with D true, V with F true, V with D false. An empty direction is
// treated like an expense.
bool TTabulkaPZ::PlatbaPartnerovi() {
    TDataSet *d = this;
    const bool prijem = Pole(d, "SmerPlatby")->AsString() == u"P";
    const bool dobropis = Pole(d, "TypDokladu")->AsString() == u"D";
    return prijem == dobropis;
}

void TTabulkaPZ::KurzMenyZaznamu(double &kurz, int &mnozstvi) {
    TdmL *l = dmL();
    const QString mena = Pole(this, "Mena")->AsString();
    // A currency flagged EMU takes the rate of EUR, unless the firm has PrepMenyPomerem set; then
    // its own rate is looked up, as for other currencies. The firm's setting is read only from an
    // open table that has a row.
    const bool emu = l && HodnotaRegistru(l->taMeny, "Mena", mena, "EMU").toBool();
    const bool pomerem = l && l->taFirma->Active() && !l->taFirma->IsEmpty() &&
                         l->taFirma->FieldByName(QStringLiteral("PrepMenyPomerem"))->AsBoolean();
    KurzMeny(emu && !pomerem ? QStringLiteral("EUR") : mena, kurz, mnozstvi);
}

// Converts by the record's rate, which applies to KurzMn units: 200 at a rate of 25 per 100 gives
// 200 * 25 / 100 = 50. A quantity of 0 counts as 1, which avoids dividing by zero. The result is
// not rounded here.
double TTabulkaPZ::Vlastni(double castka) {
    TDataSet *d = this;
    const int mnozstvi = Pole(d, "KurzMn")->AsInteger();
    return castka * Pole(d, "Kurz")->AsFloat() / (mnozstvi == 0 ? 1 : mnozstvi);
}

// ---- the operations of the data module --------------------------------------------------------

bool TdmC::IsReceivable() {
    // The module's operations hold no rules of their own; arguments and results pass straight
    // through, so a change of behaviour belongs in TTabulkaPZ.
    return PZ(taPZ).IsReceivable();
}

void TdmC::PZFieldDefault(TField *field, QVariant &value) {
    PZ(taPZ).PZFieldDefault(field, value);
}

bool TdmC::CheckPZ(TCheckList &errors, TField *field, bool full) {
    return PZ(taPZ).CheckPZ(errors, field, full);
}

bool TdmC::CheckPZWarnings(TCheckList &warnings, TField *field, bool full) {
    return PZ(taPZ).CheckPZWarnings(warnings, field, full);
}

bool TdmC::CheckPZAll(TCheckList &errors, TCheckList &warnings, TField *field, TCheckList &third) {
    return PZ(taPZ).CheckPZAll(errors, warnings, field, third);
}

bool TdmC::RunCheckPZ(TCheckList &errors, TCheckList &warnings, TField *field, TCheckList &third) {
    return PZ(taPZ).RunCheckPZ(errors, warnings, field, third);
}
