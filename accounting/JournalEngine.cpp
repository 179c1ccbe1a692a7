// The posting engine of module C: the journal rows of a document line, their removal, the
// calculated amounts of a row and the running totals that follow every row (accounts and their
// synthetic rows, money-journal columns, posting kinds, paid amounts of receivables and
// payables), all inside one transaction of the save.
//
// The engine writes through its own cursor over CDENIK (primary index, no events, no controls),
// so the journal window's table keeps its filter, index and position; that table is refreshed
// afterwards. Rows of a document line are reached through a range on the primary key.

#include "accounting/DmC.h"

#include "accounting/CashRecordValues.h"
#include "accounting/CashTable.h"
#include "accounting/DocumentTotals.h"
#include "accounting/JournalTable.h"
#include "accounting/Logging.h"
#include "accounting/Maintenance.h"
#include "lib/Cleanup.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/db/RecordHold.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "registers/RecordCheckSteps.h"
#include "system/MasterUpdate.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <QtCore/QScopedValueRollback>

#include <cmath>
#include <tuple>
#include <utility>

namespace {

bool JeNull(const QVariant &value) {
    return !value.isValid() || value.isNull();
}

// A null snapshot, or an index of -1 or past the end of the list, gives an invalid value, so a row
// that is only being added reads as having no earlier values.
QVariant StaraHodnota(const QVariant &stare, int index) {
    if (JeNull(stare))
        return {};
    const QVariantList list = stare.toList();
    return index >= 0 && index < list.size() ? list.at(index) : QVariant();
}

// The position serves to pick a value from a snapshot made by RecordToVariant, so the snapshot
// must come from a data set with the same fields in the same order.
int IndexPole(const TDataSet *d, const QString &name) {
    return d->Fields().IndexOf(d->FieldByName(name));
}

// A text into a text field, cut to the field's width.
void Text(TDataSet *d, const char *name, const QString &value) {
    TField *field = d->FieldByName(QLatin1String(name));
    // A field of size 0 takes the text whole, since left(0) would empty it.
    field->SetAsString(field->Size() > 0 ? value.left(field->Size()) : value);
}

// The same test decides whether CalcJournalAmounts fills CaCastkaDPH and CaSloupecDPH and whether
// UpdateJournalTurnovers adds them to the totals. The two places must agree, or a total would be
// built from fields that were never set.
bool JednoducheUcetnictvi(const QString &typ) {
    return typ == u"J" || typ == u"C";
}

// The result has exactly three characters: "221100" gives "221", and "22" gives "22" followed by
// one space.
QString Syntetika(const QString &ucet) {
    return ucet.left(3).leftJustified(3, u' ');
}

const QString kNelzeZauctovat = QStringLiteral(
    "Nelze provést zaúčtování, protože v deníku je rozpracovaný a neuložený záznam. Uložte nejprve "
    "rozpracovaný záznam v deníku.");

// Gives callers the engine without the whole module. It keeps only a reference, so the module must
// outlive it, and it adds no transaction or state of its own.
class TUctovaciStrojDeniku : public TUctovaciStroj {
public:
    explicit TUctovaciStrojDeniku(TdmC &dm) : m_dm(dm) {}
    TVysledekUctovani PostSingleRow(const TJednoduchyRadekUctovani &radek) override {
        return m_dm.ProvedPostSingleRow(radek);
    }
    TVysledekUctovani Zauctuj(const TPodvojnyRadekUctovani &radek) override {
        return m_dm.ProvedZauctuj(radek);
    }
    TVysledekUctovani UnpostDocument(const QString &doklRada, const QString &doklCislo, int klic,
                                     bool vsechnyRadky, int poradi) override {
        return m_dm.ProvedUnpostDocument(doklRada, doklCislo, klic, vsechnyRadky, poradi);
    }
    // A lock raises (ERecordLockedBy) into the caller's transaction.
    bool AktualizujStavUhrady(const QString &doklSRada, const QString &doklSCislo) override {
        m_dm.UpdateStavUhradPZ(doklSRada, doklSCislo);
        // The answer is true whenever the call returns at all; a failure reaches the caller as an
        // exception and not as false.
        return true;
    }
    bool NabidniDPHPoUhrade(const QString &dokladS, TDateTime datum) override {
        return m_dm.SetVatOnPayablePaid(dokladS, datum);
    }

private:
    TdmC &m_dm;
};

} // namespace

std::unique_ptr<TUctovaciStroj> TdmC::NovyUctovaciStroj(TdmC &dm) {
    return std::make_unique<TUctovaciStrojDeniku>(dm);
}

// ---- the save transaction ------------------------------------------------------------------

void TdmC::OznamZmenu(const TTable *tabulka) {
    const QString nazev = tabulka->TableName();
    // While changes are held back, a table's name is noted once, in the order of first mention,
    // however many rows were written to it. Otherwise the signal goes out at once, so windows may
    // read anew immediately.
    if (m_zmenyOdlozene) {
        if (!m_zmeny.contains(nazev))
            m_zmeny << nazev;
        return;
    }
    if (TdmL *l = dmL())
        emit l->ZmenaTabulky(nazev);
}

// Starts from an empty list: names gathered earlier and not collected by UvolniZmeny are dropped.
void TdmC::OdlozZmeny() {
    m_zmenyOdlozene = true;
    m_zmeny.clear();
}

// Hands the names over without announcing them. The returned list is the only copy left, so
// whoever ends the holding back must send the signals or knowingly let them go.
QStringList TdmC::UvolniZmeny() {
    m_zmenyOdlozene = false;
    return std::exchange(m_zmeny, {});
}

namespace {

// The journal's change stamp in the unit's settings row: a failure (the row another user holds)
// names the settings.
void ZapisRazitkoDeniku(TdmL &l) {
    VEtape(l.TitulekNastaveni(), [&] { l.ZapisZmenuDeniku(); });
}

} // namespace

// Under a TJednoRazitkoDeniku the change is only remembered, so a run of many postings writes the
// settings row once and not once per posting.
void TdmC::RazitkoDeniku() {
    if (m_razitkoOdlozene)
        m_denikZmenen = true;
    else if (TdmL *l = dmL())
        ZapisRazitkoDeniku(*l);
}

// Only the outermost object takes charge. One created inside another changes nothing in its
// constructor, Zapis or destructor, so an inner scope can't end the postponement early.
TdmC::TJednoRazitkoDeniku::TJednoRazitkoDeniku(TdmC &dm) : m_dm(dm), m_vnejsi(!dm.m_razitkoOdlozene) {
    if (!m_vnejsi)
        return;
    m_dm.m_razitkoOdlozene = true;
    m_dm.m_denikZmenen = false;
}

// Writes no stamp. If Zapis was not reached, for instance because an exception left the scope, the
// remembered change is dropped here.
TdmC::TJednoRazitkoDeniku::~TJednoRazitkoDeniku() {
    if (!m_vnejsi)
        return;
    m_dm.m_razitkoOdlozene = false;
    m_dm.m_denikZmenen = false;
}

// Has to be called before the object goes, while the transaction of the postings is still open if
// the stamp is to belong to it. The mark is cleared as it is read, so a second call writes only if
// the journal was changed in between.
void TdmC::TJednoRazitkoDeniku::Zapis() {
    if (!m_vnejsi || !std::exchange(m_dm.m_denikZmenen, false))
        return;
    if (TdmL *l = dmL())
        ZapisRazitkoDeniku(*l);
}

// The two modules each have a database object, and a transaction in either one counts.
bool TdmC::BeziUkladaciTransakce() const {
    TdmL *l = dmL();
    return dbS->InTransaction() || (l && l->dbS->InTransaction());
}

void TdmC::ObnovSoucty() {
    TdmL *l = dmL();
    if (!l)
        return;
    // Announced rather than read here: every list of these files and the kinds window read anew.
    for (const TTable *table : {static_cast<TTable *>(l->taRozvrh), static_cast<TTable *>(l->taDruhy),
                                static_cast<TTable *>(l->taSloupce), static_cast<TTable *>(taPZ)})
        OznamZmenu(table);
}

// ---- calculated amounts ----------------------------------------------------------------------

void TdmC::AddJournalAmountFields(TDataSet *denik) {
    // One field stands for the whole set: if CaCastkaPS is there, the others are taken to be there
    // too, so the call can be repeated on the same table. CalcJournalAmounts looks the fields up
    // by name and needs them in place first.
    if (denik->FindField(QStringLiteral("CaCastkaPS")))
        return;
    for (const char *name : {"CaCastkaPS", "CaCastkaObrat", "CaCastkaVlastniZn", "CaCastkaZn", "CaCastka",
                             "CaCastkaMinusDPH", "CaCastkaDPH"})
        AddCalcField(denik, ftFloat, QLatin1String(name), 0);
    AddCalcField(denik, ftString, QStringLiteral("CaSloupecDPH"), 2);
    AddCalcField(denik, ftString, QStringLiteral("CaSUMD"), 3);
    AddCalcField(denik, ftString, QStringLiteral("CaSUD"), 3);
}

// The credit note flag swaps the columns: P gives "18" and as a credit note "25", while V gives
// "25" and as a credit note "18". Any other direction, an empty one included, gives "25" either
// way.
QString TdmC::SloupecDPHDeniku(const QString &smer, bool dobropis) {
    if (smer == u"P" && !dobropis)
        return QStringLiteral("18");
    if (smer != u"V")
        return QStringLiteral("25");
    return dobropis ? QStringLiteral("18") : QStringLiteral("25");
}

// Derives from the stored row the amounts that the running totals add up. The totals take the new
// amount from these fields and the old one from a snapshot of the row, so a change of a rule here
// also changes what later edits and deletes take back from totals already stored.
void TdmC::CalcJournalAmounts(TDataSet *d) {
    // Names as QStringLiteral: the field lookup finds the spelling without building a QString
    // per call (this runs for every journal row a run or a window reads).
    const auto pole = [d](const QString &name) { return d->FieldByName(name); };
    TdmL *l = dmL();
    const double celkem = FieldAsFloat(pole(QStringLiteral("Celkem")));
    const QString druh = pole(QStringLiteral("Druh"))->AsString();
    const TDateTime datum = pole(QStringLiteral("KdyUcPripad"))->IsNull()
                                ? TDateTime()
                                : pole(QStringLiteral("KdyUcPripad"))->AsDateTime();
    // These values hold when no unit record is open: the row then counts as lying in the period,
    // with its whole amount in CaCastkaObrat and 0 in CaCastkaPS.
    bool vObdobi = true, predObdobim = false, druhPS = false;
    if (l && l->taFirma->Active() && !l->taFirma->IsEmpty()) {
        vObdobi = l->VeSledovanemObdobi(datum);
        TField *od = l->taFirma->FieldByName(QStringLiteral("SledovaneObdobiOd"));
        predObdobim = !od->IsNull() && double(od->AsDateTime()) > double(datum);
        druhPS = l->JeDruhPS(druh);
    }
    // A row of 1,000 of a kind accepted by JeDruhPS puts 1,000 here and 0 into CaCastkaObrat,
    // whatever its date. An ordinary row dated before the start of the period also puts 1,000
    // here. An ordinary row outside the period but not before its start gives 0 here and 0 in
    // CaCastkaObrat.
    pole(QStringLiteral("CaCastkaPS"))->SetAsFloat(druhPS || predObdobim ? celkem : 0);
    pole(QStringLiteral("CaCastkaObrat"))->SetAsFloat(!druhPS && vObdobi ? celkem : 0);

    // Under the same flag UpdateJournalTurnovers skips the paid amounts, so the two fields left
    // unset here are not read for them.
    if (!BezAktualizaceUhrad) {
        // The sign a compares the row's payment direction with that of the paid document, and b
        // repeats it only if the document is in the unit's currency. A payment of 500 in the same
        // direction on a foreign currency document gives CaCastkaVlastniZn 500 and CaCastkaZn 0;
        // in the opposite direction the first is -500. If the row is no payment or its document
        // isn't found, both are 0.
        int a = 0, b = 0;
        if (pole(QStringLiteral("Uhrada"))->AsBoolean() && taPZZ->Active()) {
            try {
                const QVariant zaznam = LookupEx(taPZZ, QStringLiteral("DoklSRada;DoklSCislo"),
                                                 QVariantList{pole(QStringLiteral("DoklSRada"))->AsString(),
                                                              pole(QStringLiteral("DoklSCislo"))->AsString()},
                                                 QStringLiteral("SmerPlatby;Mena"), QVariant(), true, true);
                if (!JeNull(zaznam)) {
                    const QVariantList hodnoty = zaznam.toList();
                    a = hodnoty.value(0).toString() == pole(QStringLiteral("SmerPlatby"))->AsString() ? 1
                                                                                                      : -1;
                    const QString mena =
                        l ? l->taFirma->FieldByName(QStringLiteral("Mena"))->AsString().trimmed() : QString();
                    b = hodnoty.value(1).toString().trimmed() == mena ? a : 0;
                }
            } catch (const std::exception &e) {
                // A failed lookup must not stop the reading of journal rows, so it is logged and
                // the factors keep the values they had.
                qCWarning(lcAccounting).noquote() << "work list of paid documents:" << MessageOf(e);
            }
        }
        pole(QStringLiteral("CaCastkaVlastniZn"))->SetAsFloat(celkem * a);
        pole(QStringLiteral("CaCastkaZn"))->SetAsFloat(celkem * b);
    }

    TField *dph = pole(QStringLiteral("DPH"));
    const bool dobropis = pole(QStringLiteral("TypDokladuS"))->AsString() == u"D";
    // Celkem 1,210 with DPH 210 gives 1,000. For type D the total changes sign before the VAT is
    // taken off, so Celkem 1,210 with DPH -210 gives -1,000.
    const double castkaBezDPH = dobropis ? -celkem - FieldAsFloat(dph) : celkem - FieldAsFloat(dph);
    // A row without VAT leaves CaCastka unset, which is why the posting clears DPH instead of
    // storing 0.
    if (!dph->IsNull())
        pole(QStringLiteral("CaCastka"))->SetAsFloat(castkaBezDPH);
    if (TdmL::JeFirmaOtevrena()) {
        const QString typ = TdmL::TypOrganizace();
        if (!TdmL::JePodvojne())
            pole(QStringLiteral("CaCastkaMinusDPH"))->SetAsFloat(vObdobi ? castkaBezDPH : 0);
        if (JednoducheUcetnictvi(typ)) {
            pole(QStringLiteral("CaCastkaDPH"))->SetAsFloat(vObdobi ? FieldAsFloat(dph) : 0);
            pole(QStringLiteral("CaSloupecDPH"))
                ->SetAsString(SloupecDPHDeniku(pole(QStringLiteral("SmerPlatby"))->AsString(), dobropis));
        }
    }
    pole(QStringLiteral("CaSUMD"))->SetAsString(Syntetika(pole(QStringLiteral("UcetMD"))->AsString()));
    pole(QStringLiteral("CaSUD"))->SetAsString(Syntetika(pole(QStringLiteral("UcetD"))->AsString()));
}

// ---- running totals --------------------------------------------------------------------------

namespace {

// One additive total of a master record, gathered for the save (TSouctyUlozeni::PridejDetail),
// the row's key and amount named by their fields.
void Soucet(TdmC &dm, TTable *master, const QString &keyFields, TDataSet *d, const QStringList &keyNames,
            const QString &amountName, const QString &masterField, const QVariant &stare, bool odebrat,
            bool mustExist, const QString &etapa, bool syntetika = false) {
    // The key is passed as field positions and not as values, since both the row's present key and
    // the one in the snapshot are needed when a row moves from one master record to another. The
    // names must come in the order of keyFields.
    std::vector<int> klic;
    for (const QString &name : keyNames)
        klic.push_back(IndexPole(d, name));
    dm.SouctyUlozeni().PridejDetail(master, keyFields, klic, d->FieldByName(amountName), masterField, stare,
                                    odebrat, mustExist, etapa, syntetika);
}

} // namespace

// Called in three ways: with a null snapshot for a new row, with the snapshot from before the edit
// for a changed one, and with the snapshot and odebrat for a row about to go. In each case the
// data set must still stand on that row. Without an open unit nothing is added.
void TdmC::UpdateJournalTurnovers(TDataSet *d, const QVariant &stare, bool odebrat) {
    TdmL *l = dmL();
    if (!TdmL::JeFirmaOtevrena() || !l)
        return;
    const TTextyVarianty &texty = l->Texty();
    if (TdmL::JePodvojne()) {
        const QString rozvrh = QStringLiteral("Účtový rozvrh");
        const QString ucet = QStringLiteral("Ucet");
        // Each side of the row feeds two totals of its account. A row of 1,000 in the period,
        // debit 221 and credit 311, brings 1,000 to ObratMD of 221 and to ObratD of 311, and 0 to
        // PSMD and PSD; an opening balance row does the reverse.
        for (const auto &[strana, castka, pole] :
             {std::tuple{"UcetMD", "CaCastkaObrat", "ObratMD"},
              std::tuple{"UcetD", "CaCastkaObrat", "ObratD"}, std::tuple{"UcetMD", "CaCastkaPS", "PSMD"},
              std::tuple{"UcetD", "CaCastkaPS", "PSD"}})
            Soucet(*this, l->taRozvrh, ucet, d, {QLatin1String(strana)}, QLatin1String(castka),
                   QLatin1String(pole), stare, odebrat, true, rozvrh, true);
    } else {
        const QString sloupec = QStringLiteral("Sloupec");
        // The net amount and the VAT go into Obrat of two columns. A receipt in the period with
        // direction P, Celkem 1,210 and DPH 210 brings 1,000 to the row's own column and, for
        // types J and C, 210 to column 18.
        Soucet(*this, l->taSloupce, sloupec, d, {sloupec}, QStringLiteral("CaCastkaMinusDPH"),
               QStringLiteral("Obrat"), stare, odebrat, true, texty.SloupcePD);
        if (JednoducheUcetnictvi(TdmL::TypOrganizace()))
            Soucet(*this, l->taSloupce, sloupec, d, {QStringLiteral("CaSloupecDPH")},
                   QStringLiteral("CaCastkaDPH"), QStringLiteral("Obrat"), stare, odebrat, true,
                   texty.SloupcePD);
    }
    if (!BezAktualizaceUhrad)
        VEtape(texty.PohledavkyAZavazky, [&] { PrepocetUhrady(d, stare, odebrat); });
    Soucet(*this, l->taDruhy, QStringLiteral("Druh"), d, {QStringLiteral("Druh")},
           QStringLiteral("CaCastkaObrat"), QStringLiteral("Obrat"), stare, odebrat, false,
           texty.DruhyUctovani);
    // Outside a save's frame the totals are written at once.
    if (!SouctyUlozeni().Sbira())
        SouctyUlozeni().Zapis();
    for (const TTable *tabulka : {static_cast<TTable *>(TdmL::JePodvojne() ? l->taRozvrh : l->taSloupce),
                                  static_cast<TTable *>(l->taDruhy)})
        OznamZmenu(tabulka);
    if (!BezAktualizaceUhrad)
        OznamZmenu(taPZ);
}

bool TdmC::UpdateJournalTurnoversInTransaction(TDataSet *d, const QVariant &stare, bool odebrat) {
    TdmL *l = dmL();
    // False means that no unit is open and nothing was tried, so no frame was begun either.
    if (!TdmL::JeFirmaOtevrena() || !l)
        return false;
    WaitCursor wait;
    TUkladaciRamec ramec(*this, {.titulek = l->Texty().Denik});
    // No: EAbort; Yes: the row goes on without its totals.
    ramec.Proved([&] { UpdateJournalTurnovers(d, stare, odebrat); });
    // The answer of the frame is not looked at: true says that the totals were attempted, and the
    // row may still have been let through without them.
    return true;
}

// ---- rows ------------------------------------------------------------------------------------

TTable *TdmC::DenikPrace() {
    // The maintenance run holds the journal alone: its rows are written on the run's cursor.
    if (TTable *udrzba = m_udrzba->UdrzbaDenikPrace())
        return udrzba;
    // Kept open across saves, the cursor's view is what this program last read of the journal;
    // another station may have committed since (the rows of a document it has just saved). A
    // posting reads a document line's rows before it writes any (to remove them, or to find the
    // one it changes), and a row it does not see stays behind, so the view is brought up to date
    // first: the lock on the document, which its edit or delete holds, keeps other stations from
    // changing the line meanwhile.
    TTable *pracovni = Denik().Pracovni();
    CatchUpTable(*pracovni);
    return pracovni;
}

// Closes the cursors that stay open between saves, so that nothing here keeps the files in use.
// They needn't be reopened by hand: Pracovni, for one, opens its table again at the next posting.
void TdmC::ZavriPracovniDenik() {
    if (m_souctyUlozeni)
        m_souctyUlozeni->Zavri();
    if (m_kurzorDatumuUhrad && m_kurzorDatumuUhrad->Active())
        m_kurzorDatumuUhrad->Close();
    Pokladna().ZavriUlozenePolozky();
    Denik().ZavriPracovni();
}

TTabulkaDeniku::TTabulkaDeniku(TdmC *dm) : TFTable(dm), m_dm(dm) {}

TTabulkaDeniku::~TTabulkaDeniku() = default;

TTable *TTabulkaDeniku::Pracovni() {
    // The table is built once and then reused. Its fields, the calculated ones and the handler are
    // set before the first opening, so the first row read already has its amounts.
    if (!m_pracovni) {
        m_pracovni = CreateTableLike(this);
        m_pracovni->setObjectName(QStringLiteral("taDenik"));
        CreatePersistentFields(m_pracovni.get());
        m_dm->AddJournalAmountFields(m_pracovni.get());
        m_pracovni->OnCalcFields = [dm = m_dm](TDataSet *d) { dm->CalcJournalAmounts(d); };
    }
    if (!m_pracovni->Active())
        m_pracovni->Open();
    return m_pracovni.get();
}

// Only the cursor is closed; the object with its fields and handler stays for the next opening.
void TTabulkaDeniku::ZavriPracovni() {
    if (m_pracovni && m_pracovni->Active())
        m_pracovni->Close();
}

// Returns a closed table that the caller opens. The reference is good until UvolniZdrojovyDoklad
// or the next call here, which replaces the object without cancelling its edit; BeginUctovano
// therefore releases the old one first.
TTable &TTabulkaDeniku::NovyZdrojovyDoklad(const TTable *vzor) {
    m_zdrojovyDoklad = CreateTableLike(vzor);
    m_zdrojovyDoklad->setObjectName(vzor->objectName());
    return *m_zdrojovyDoklad;
}

void TTabulkaDeniku::UvolniZdrojovyDoklad() {
    if (!m_zdrojovyDoklad)
        return;
    RunLogged(
        [this] {
            // An edit still open is cancelled before the close, so a document that was held but
            // not written is left as it was.
            if (m_zdrojovyDoklad->State() != dsBrowse && m_zdrojovyDoklad->Active())
                m_zdrojovyDoklad->Cancel();
            m_zdrojovyDoklad->Close();
        },
        QStringLiteral("closing the source document"));
    m_zdrojovyDoklad.reset();
}

void TdmC::OdeberRadek(TTable *d) {
    // The edit shows whether another station holds the row and names the holder, and the snapshot
    // is taken while the edit lasts. The totals come before the delete because they still read
    // fields of the row; after it the cursor would stand on another one. A batch run leaves the
    // totals alone.
    VEtape(dmL() ? dmL()->Texty().Denik : QString(), [&] {
        EditNamingLockHolder(d);
        const QVariant stare = RecordToVariant(d);
        d->Cancel();
        if (!Denik().Davka())
            UpdateJournalTurnovers(d, stare, true);
        d->Delete();
    });
}

// Removes the rows of one document line, whatever their Poradi. With jenRozuctovani those with
// Poradi 0 or less stay: of rows 0, 1 and 2, the last two go and row 0 is left for
// ProvedPostSingleRow to change in place.
void TdmC::DeleteLineRows(TTable *d, const QString &doklRada, const QString &doklCislo, int klic,
                          bool jenRozuctovani) {
    const QVariantList radek{doklRada, doklCislo, klic};
    d->SetRange(radek, radek);
    // The cursor is shared by later postings, and a range left on it would hide the rows of other
    // lines from them.
    const TScopeCleanup zpet([&] { d->CancelRange(); });
    d->First();
    while (!d->Eof()) {
        if (jenRozuctovani && d->FieldByName(QStringLiteral("Poradi"))->AsInteger() <= 0) {
            d->Next();
            continue;
        }
        // There is no Next after a delete: the cursor already stands on the following row, and
        // another step would skip it.
        OdeberRadek(d);
    }
}

void TdmC::DeleteJournalRow(TTable *d, const QString &doklRada, const QString &doklCislo, int klic,
                            int poradi) {
    // A row that isn't there is no failure; a document posted for the first time simply has
    // nothing to remove.
    if (d->FindKey({doklRada, doklCislo, klic, poradi}))
        OdeberRadek(d);
}

namespace {

// The fields of a journal row that both kinds of rows take from their document line.
void ZapisPoleRadku(TDataSet *d, const TRadekUctovani &r, int poradi, const QString &text, double celkem) {
    Text(d, "DoklRada", r.DoklRada);
    Text(d, "DoklCislo", r.DoklCislo);
    d->FieldByName(QStringLiteral("Klic"))->SetAsInteger(r.Klic);
    d->FieldByName(QStringLiteral("Poradi"))->SetAsInteger(poradi);
    d->FieldByName(QStringLiteral("KdyUcPripad"))->SetAsDateTime(r.KdyUcPripad);
    // Month and year are derived from the accounting date and written along with it, so an
    // accounting date of 3 March 2024 gives Mesic 3 and Rok 2024. Code that changes the date alone
    // would leave them behind.
    const QDate den = r.KdyUcPripad.toDate();
    d->FieldByName(QStringLiteral("Mesic"))->SetAsInteger(den.month());
    d->FieldByName(QStringLiteral("Rok"))->SetAsInteger(den.year());
    Text(d, "Agenda", r.Agenda);
    Text(d, "Doklad", r.Doklad);
    Text(d, "DokladS", r.DokladS);
    Text(d, "DoklSRada", r.DoklSRada);
    Text(d, "DoklSCislo", r.DoklSCislo);
    Text(d, "TypDokladuS", r.TypDokladuS);
    Text(d, "VarSym", r.VarSym);
    Text(d, "Text", text);
    Text(d, "Druh", r.Druh);
    Text(d, "SmerPlatby", r.SmerPlatby);
    Text(d, "Firma", r.Firma);
    Text(d, "Stredisko", r.Stredisko);
    Text(d, "Vykon", r.Vykon);
    Text(d, "Zakazka", r.Zakazka);
    Text(d, "Poznamka", r.Poznamka);
    d->FieldByName(QStringLiteral("Uhrada"))->SetAsBoolean(r.Uhrada);
    d->FieldByName(QStringLiteral("Celkem"))->SetAsFloat(celkem);
}

} // namespace

// Adds one double-entry row. Its totals are counted with a null snapshot, as nothing has to be
// taken back, and before the post, so a failure in them leaves the row unwritten. In a batch run
// both the totals and the system information are left out.
void TdmC::AppendJournalRow(TTable *d, const TPodvojnyRadekUctovani &r, int poradi, const QString &ucetMD,
                            const QString &ucetD, double castka, bool radekDPH) {
    VEtape(dmL() ? dmL()->Texty().Denik : QString(), [&] {
        d->Append();
        // After a successful post the table is browsing and this does nothing; after any failure
        // before it, the new row is dropped so that the shared cursor isn't left in an insert.
        const TScopeCleanup zpet([&] {
            if (d->State() == dsInsert)
                d->Cancel();
        });
        if (HasSystemApp())
            SystemApp().BoUser().StampUID(d);
        // The prefix takes four characters of the field's width, so a long text loses that much
        // more at its end when Text cuts it.
        ZapisPoleRadku(d, r, poradi, radekDPH ? QStringLiteral("DPH ") + r.Text : r.Text, castka);
        Text(d, "ParZnak", r.ParZnak);
        Text(d, "UcetMD", ucetMD);
        Text(d, "UcetD", ucetD);
        if (!Denik().Davka()) {
            DoWriteSysInfo(d);
            UpdateJournalTurnovers(d, QVariant(), false);
        }
        d->Post();
    });
}

// ---- the posting frame -----------------------------------------------------------------------

QString TdmC::NazevAgendy(const QString &agenda) const {
    TdmL *l = dmL();
    if (!l || agenda.isEmpty())
        return agenda;
    // The name is needed for messages, also while another failure is being reported. A failed
    // lookup is therefore logged and the code of the agenda is used in its place, so it can't hide
    // the first failure.
    try {
        const QVariant nazev = LookupEx(l->taAgendy, QStringLiteral("Agenda"), agenda,
                                        QStringLiteral("Nazev"), QVariant(), true, true);
        if (!JeNull(nazev))
            return nazev.toString();
    } catch (const std::exception &e) {
        qCWarning(lcAccounting).noquote() << "agenda" << agenda << ":" << MessageOf(e);
    }
    return agenda;
}

// Runs the writing of a posting with the journal window kept still. Odmitnuto means nothing was
// written because the window has an unsaved row, BezVazeb that the frame ended without the
// posting, and Zapsano that it was carried out; other failures are raised. A batch call skips the
// check of the window, the frame and the stamp.
template <class Prace>
TVysledekUctovani TdmC::RamecUctovani(bool batch, const QString &agenda, bool obnovitDenik, Prace &&prace) {
    const auto obnov = [this] { ObnovTabulku(taDenik); };
    if (batch) {
        // The maintenance run: no journal-window steps and no totals; a failed line leaves none
        // of its rows behind and raises its stage and cause to the run.
        const QScopedValueRollback davka(Denik().Davka(), true);
        VEtape(dmL() ? dmL()->Texty().Denik : QString(), prace);
        if (obnovitDenik)
            obnov();
        return TVysledekUctovani::Zapsano;
    }
    const TDataSetState stav = taDenik->State();
    if (stav == dsEdit || stav == dsInsert || stav == dsSetKey) {
        MsgError(QString(), kNelzeZauctovat);
        return TVysledekUctovani::Odmitnuto;
    }
    taDenik->DisableControls();
    const bool pravidla = PravidlaDenikuZapnuta;
    // While this is off, CheckSourceAgendaIdle, BeginUctovano and SetUctovano do nothing, so a
    // posting started by a document doesn't reach back to that document through the journal's
    // rules.
    PravidlaDenikuZapnuta = false;
    bool skonceno = false;
    const auto konec = [&] {
        // Both the frame and the cleanup below may call this. It works only once, since a second
        // EnableControls would not match the single DisableControls.
        if (std::exchange(skonceno, true))
            return;
        PravidlaDenikuZapnuta = pravidla;
        taDenik->EnableControls();
        obnov();
    };
    bool zapsano = false;
    {
        // Raised past the frame (its own failure, or one inside a caller's transaction).
        TScopeCleanup selhani([&] { konec(); });
        // Created after the cleanup and so destroyed before it: on an exception the frame ends
        // first, and only then is the journal refreshed.
        TUkladaciRamec ramec(
            *this, {.titulekPriSelhani = [this, &agenda] { return NazevAgendy(agenda); }, .navrat = konec});
        zapsano = ramec.Proved([&] {
            prace();
            // Written inside the frame, after the rows, so that the stamp and the rows succeed or
            // fail together.
            RazitkoDeniku();
        });
        selhani.Dismiss();
    }
    // Nothing is restored at this point; that is left to konec, which the frame was given as
    // navrat.
    if (!zapsano)
        return TVysledekUctovani::BezVazeb;
    // The success path restores by hand instead of calling konec, because konec refreshes in every
    // case and here obnovitDenik decides.
    PravidlaDenikuZapnuta = pravidla;
    taDenik->EnableControls();
    skonceno = true;
    if (obnovitDenik)
        obnov();
    return TVysledekUctovani::Zapsano;
}

// Keeps the line's row with Poradi 0 and changes it in place, or appends it if the line has none.
// Outside a batch run the rows with a higher Poradi are removed first.
TVysledekUctovani TdmC::ProvedPostSingleRow(const TJednoduchyRadekUctovani &r) {
    return RamecUctovani(r.Batch, r.Agenda, true, [&] {
        TTable *d = DenikPrace();
        if (!r.Batch)
            DeleteLineRows(d, r.StaraRada, r.StareCislo, r.StaryKlic, true);
        VEtape(dmL() ? dmL()->Texty().Denik : QString(), [&] {
            QVariant stare;
            const QVariantList staryRadek{r.StaraRada, r.StareCislo, r.StaryKlic};
            // The search uses the old designation, while ZapisPoleRadku later writes the new one.
            // A document renumbered from 7 to 8 thus takes its row along instead of leaving it
            // behind under 7.
            d->SetRange(staryRadek, staryRadek);
            d->First();
            const bool nalezen = !d->Eof();
            d->CancelRange();
            if (nalezen) {
                d->FindKey({r.StaraRada, r.StareCislo, r.StaryKlic, 0});
                EditNamingLockHolder(d);
                // Taken before any field is overwritten: the totals need the old accounts,
                // documents and amounts to take back. For an appended row it stays null.
                stare = RecordToVariant(d);
            } else {
                d->Append();
                if (HasSystemApp())
                    SystemApp().BoUser().StampUID(d);
            }
            const TScopeCleanup zpet([&] {
                if (d->State() != dsBrowse)
                    d->Cancel();
            });
            ZapisPoleRadku(d, r, 0, r.Text, r.Celkem);
            Text(d, "Sloupec", r.Sloupec);
            TField *dph = d->FieldByName(QStringLiteral("DPH"));
            // VAT is stored only for a VAT payer and a nonzero amount. In the other case the field
            // is null and not 0, also when the row had VAT before the edit.
            if (TdmL::JeFirmaOtevrena() && r.DPH != 0 && JePlatceDPH())
                dph->SetAsFloat(r.DPH);
            else
                dph->Clear();
            DoWriteSysInfo(d);
            // Called while the row holds its new values and before the post, so both states are at
            // hand and a failure in the totals leaves the row as it was.
            if (!Denik().Davka())
                UpdateJournalTurnovers(d, stare, false);
            d->Post();
        });
    });
}

// Replaces the old rows with one row of the base amount under r.Poradi and up to two VAT rows
// under the next numbers. The old rows are looked for under the old designation: all of the line,
// or just the one with r.Poradi.
TVysledekUctovani TdmC::ProvedZauctuj(const TPodvojnyRadekUctovani &r) {
    return RamecUctovani(r.Batch, r.Agenda, true, [&] {
        TTable *d = DenikPrace();
        if (!r.Batch) {
            if (r.VsechnyRadky)
                DeleteLineRows(d, r.StaraRada, r.StareCislo, r.StaryKlic, false);
            else
                DeleteJournalRow(d, r.StaraRada, r.StareCislo, r.StaryKlic, r.Poradi);
        }
        std::vector<int> zapsane;
        const auto pridej = [&](int poradi, const QString &md, const QString &dal, long double castka,
                                bool dph) {
            // Amounts are added and subtracted in long double and rounded once, just before the
            // row is written. The number is noted only after the row was appended, so the list
            // holds no row that failed.
            AppendJournalRow(d, r, poradi, md, dal, double(RoundEx(-2, castka)), dph);
            zapsane.push_back(poradi);
        };
        try {
            const int p = r.Poradi;
            const bool dph = TdmL::JeFirmaOtevrena() && r.ZpracovatDPH && JePlatceDPH();
            if (!dph) {
                // Without VAT processing the whole amount, VAT included, goes into a single row.
                pridej(p, r.UcetMD, r.UcetD, r.Celkem, false);
                return;
            }
            // Celkem 1,210 with DPHz 210 and DPHs 0 gives a base row of 1,000; the 210 follows in
            // a VAT row, so the rows together give the total again.
            pridej(p, r.UcetMD, r.UcetD, (long double)r.Celkem - r.DPHz - r.DPHs, false);
            if (r.DPHz == 0 && r.DPHs == 0)
                return;
            QString ucetDPHz, ucetDPHs, plneni;
            if (TdmL *l = dmL()) {
                if (!l->taSDph->Active())
                    l->taSDph->Open();
                const QVariant typ =
                    LookupEx(l->taSDph, QStringLiteral("TypDPH"), r.TypDPH,
                             QStringLiteral("UcetDPHz;UcetDPHs;Plneni"), QVariant(), true, true);
                // If the VAT type isn't found, both accounts and plneni stay empty. The accounts
                // then compare as equal, and the VAT goes as one row to the accounts of the base
                // row.
                if (!JeNull(typ)) {
                    const QVariantList hodnoty = typ.toList();
                    ucetDPHz = hodnoty.value(0).toString();
                    ucetDPHs = hodnoty.value(1).toString();
                    plneni = hodnoty.value(2).toString();
                }
            }
            QString md = r.UcetMD, dal = r.UcetD;
            // The VAT account replaces one side only: credit for "U", debit for "P". The other
            // side keeps the account of the base row, and with any other value both do.
            const auto ucetStrany = [&](const QString &ucet) {
                if (plneni == u"U")
                    dal = ucet;
                else if (plneni == u"P")
                    md = ucet;
            };
            ucetStrany(ucetDPHz);
            // One account for both rates means one row: DPHz 210 and DPHs 12 give 222 under p + 1.
            if (ucetDPHz == ucetDPHs) {
                pridej(p + 1, md, dal, (long double)r.DPHz + r.DPHs, true);
                return;
            }
            if (r.DPHz != 0)
                pridej(p + 1, md, dal, r.DPHz, true);
            // Puts the second account on the same side as the first, overwriting it. The row keeps
            // the number p + 2 even if DPHz was 0 and p + 1 was not used.
            ucetStrany(ucetDPHs);
            if (r.DPHs != 0)
                pridej(p + 2, md, dal, r.DPHs, true);
        } catch (...) {
            // A batch run has no frame to undo its rows, so they are removed one by one, under the
            // new designation they were written with. A removal that fails is logged and the
            // others go on, and the first failure is then raised again. Outside a batch run the
            // undoing is left to the frame.
            if (r.Batch) {
                for (int poradi : zapsane) {
                    try {
                        DeleteJournalRow(d, r.DoklRada, r.DoklCislo, r.Klic, poradi);
                    } catch (const std::exception &e) {
                        qCWarning(lcAccounting).noquote()
                            << "removing a row of a failed line:" << MessageOf(e);
                    }
                }
            }
            throw;
        }
    });
}

// Removes all rows of the line, in which case poradi is ignored, or the one with that number. It
// doesn't run as a batch, so the totals are taken back as well.
TVysledekUctovani TdmC::ProvedUnpostDocument(const QString &doklRada, const QString &doklCislo, int klic,
                                             bool vsechnyRadky, int poradi) {
    QString agenda;
    if (TdmL *l = dmL()) {
        // The agenda only gives the failure message its title. If the series can't be read, the
        // removal goes on with an empty agenda.
        try {
            agenda = LookupEx(l->taDoklRady, QStringLiteral("Rada"), doklRada, QStringLiteral("Agenda"),
                              QVariant(), true, true)
                         .toString();
        } catch (const std::exception &e) {
            qCWarning(lcAccounting).noquote() << "series" << doklRada << ":" << MessageOf(e);
        }
    }
    return RamecUctovani(false, agenda, true, [&] {
        TTable *d = DenikPrace();
        if (vsechnyRadky)
            DeleteLineRows(d, doklRada, doklCislo, klic, false);
        else
            DeleteJournalRow(d, doklRada, doklCislo, klic, poradi);
    });
}

// ---- the source document of a journal row ----------------------------------------------------

namespace {

// The document table of a source agenda, how its document is found, and the agenda's name.
struct TZdroj {
    // Null means that the agenda has no source document to look for, and callers then have nothing
    // to do.
    TTable *tabulka = nullptr;
    QString klice;
    QString nazev;
};

// The key fields must match in number and order the values BeginUctovano builds: two for most
// agendas, and for "B" a third, Klic.
TZdroj ZdrojAgendy(TdmC &dm, const QString &agenda) {
    const TTextyVarianty texty = dmL() ? dmL()->Texty() : TextyVariantyPro(QString());
    if (agenda == u"P")
        return {dm.taPokladna, QStringLiteral("DoklRada;DoklCislo"), texty.Pokladna};
    if (agenda == u"B")
        return {dm.taBankaP, QStringLiteral("DoklRada;DoklCislo;Klic"), QStringLiteral("Bankovní výpisy")};
    if (agenda == u"ID")
        return {dm.taIntDokl, QStringLiteral("DoklRada;DoklCislo"), QStringLiteral("Interní doklady")};
    if (agenda == u"PZ")
        return {dm.taPZ, QStringLiteral("DoklSRada;DoklSCislo"), texty.PohledavkyAZavazky};
    return {};
}

} // namespace

// True lets the journal's edit go on, also when the rules are off or the agenda has no source
// table. Agenda "PZ" is left out of the check. False comes only after the message was shown.
bool TdmC::CheckSourceAgendaIdle() {
    if (!PravidlaDenikuZapnuta)
        return true;
    const QString agenda = taDenik->FieldByName(QStringLiteral("Agenda"))->AsString();
    const TZdroj zdroj = agenda == u"PZ" ? TZdroj{} : ZdrojAgendy(*this, agenda);
    if (!zdroj.tabulka || (zdroj.tabulka->State() != dsEdit && zdroj.tabulka->State() != dsInsert))
        return true;
    MsgError(dmL() ? dmL()->Texty().Denik : QString(),
             QStringLiteral(
                 "Nelze aktualizovat záznam v prvotní evidenci. V agendě %1 je rozpracovaný a neuložený "
                 "záznam. Uložte nejprve rozpracovaný záznam v agendě %1.")
                 .arg(zdroj.nazev));
    return false;
}

// Opens a separate cursor on the source document and holds the document in edit, for SetUctovano
// to write and EndUctovano to release. The table of the agenda's own window isn't moved. If the
// document isn't found, the cursor stays in browse, SetUctovano then does nothing, and the result
// is still true.
bool TdmC::BeginUctovano(const QString &agenda, const QString &doklRada, const QString &doklCislo, int klic,
                         bool etapaZdroje) {
    if (!PravidlaDenikuZapnuta)
        return true;
    EndUctovano();
    const TZdroj zdroj = ZdrojAgendy(*this, agenda);
    if (!zdroj.tabulka)
        return true;
    QVariantList hodnoty{doklRada, doklCislo};
    if (agenda == u"B")
        hodnoty << klic;
    TTable &doklad = Denik().NovyZdrojovyDoklad(zdroj.tabulka);
    // A source document that cannot be held ends the posting state begun above.
    TScopeCleanup konec([this] { EndUctovano(); });
    try {
        doklad.Open();
        if (doklad.Locate(zdroj.klice, hodnoty))
            EditNamingLockHolder(&doklad);
    } catch (const ERecordLockedBy &e) {
        // The caller chooses the form of the failure: the plain lock error, or one that carries
        // the name of the source agenda.
        if (!etapaZdroje)
            throw;
        throw EChybaUlozeni(zdroj.nazev, e);
    }
    // From here on the edit is meant to outlive the call, so the cleanup must not release it.
    konec.Dismiss();
    return true;
}

// True also when there is nothing to write: rules off, no source document or none in edit. After a
// successful post the document is no longer in edit, so a second call writes nothing until
// BeginUctovano runs again.
bool TdmC::SetUctovano(const QString &uctovano, const QString &agenda) {
    TTable *doklad = Denik().ZdrojovyDoklad();
    if (!PravidlaDenikuZapnuta || !doklad || doklad->State() != dsEdit)
        return true;
    try {
        doklad->FieldByName(QStringLiteral("Uctovano"))->SetAsString(uctovano);
        doklad->Post();
        // Written through the engine's own cursor: the agenda's lists read it after the commit.
        OznamZmenu(doklad);
        return true;
    } catch (const std::exception &e) {
        // The failure isn't raised: the edit is cancelled, the user is told and false is returned,
        // so the caller has to look at the result.
        qCWarning(lcAccounting).noquote() << "posting state of" << agenda << ":" << MessageOf(e);
        if (doklad->State() != dsBrowse)
            doklad->Cancel();
        const QString nazev = agenda == u"PZ" ? QStringLiteral("Přijaté faktury") : NazevAgendy(agenda);
        MsgError(dmL() ? dmL()->Texty().Denik : QString(),
                 QStringLiteral("Nelze aktualizovat záznam agendě %1. Zkontrolujte odpovídající záznam.")
                     .arg(nazev));
        return false;
    }
}

void TdmC::EndUctovano() {
    Denik().UvolniZdrojovyDoklad();
}

// ---- paid amounts of the settled receivable or payable ---------------------------------------

void TdmC::PrepocetUhrady(TDataSet *d, const QVariant &stare, bool odebrat) {
    const QString klice = QStringLiteral("DoklSRada;DoklSCislo");
    const QStringList pole{QStringLiteral("DoklSRada"), QStringLiteral("DoklSCislo")};
    const QString etapa = dmL() ? dmL()->Texty().PohledavkyAZavazky : QString();
    // Two paid totals are kept for a document. A payment of 500 on a foreign currency document has
    // CaCastkaZn 0, so it leaves Uhrazeno as it is and counts only in UhrazVlastni.
    Soucet(*this, taPZ, klice, d, pole, QStringLiteral("CaCastkaZn"), QStringLiteral("Uhrazeno"), stare,
           odebrat, false, etapa);
    Soucet(*this, taPZ, klice, d, pole, QStringLiteral("CaCastkaVlastniZn"), QStringLiteral("UhrazVlastni"),
           stare, odebrat, false, etapa);

    // The date of the last payment and the letter follow on the documents the row paid before
    // and pays now.
    const auto stara = [&](const char *name) {
        return StaraHodnota(stare, IndexPole(d, QLatin1String(name)));
    };
    const bool bylaUhrada = !JeNull(stare) && stara("Uhrada").toBool();
    const bool jeUhrada = !odebrat && d->FieldByName(QStringLiteral("Uhrada"))->AsBoolean();
    const QString rada = d->FieldByName(QStringLiteral("DoklSRada"))->AsString();
    const QString cislo = d->FieldByName(QStringLiteral("DoklSCislo"))->AsString();
    const QString staraRada = stara("DoklSRada").toString(), stareCislo = stara("DoklSCislo").toString();
    const bool jinyDoklad = staraRada != rada || stareCislo != cislo;
    // The document paid before gets a null date when the row is removed, now settles another
    // document or is no longer a payment. A row moved from document 12 to 13 so clears the date
    // for 12 here and passes its own date to 13 below.
    if (bylaUhrada && (odebrat || jinyDoklad || !jeUhrada)) {
        const QVariant zadne;
        ZapisStavUhrady(staraRada, stareCislo, &zadne);
    }
    if (jeUhrada) {
        const QVariant datum = d->FieldByName(QStringLiteral("KdyUcPripad"))->AsVariant();
        // The last argument is true if the payment is new to this document. An edit that leaves
        // the row paying the same document passes false and only brings the date up to date.
        ZapisStavUhrady(rada, cislo, &datum, !bylaUhrada || jinyDoklad);
    }
}
