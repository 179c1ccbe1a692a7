// The year-end steps that need no opening documents: the subledger's opening items, the closing
// operations and the payment orders; and the module's names for every step.

#include "accounting/YearEnd.h"

#include "accounting/DmC.h"
#include "accounting/Logging.h"
#include "accounting/OpenItemSelection.h"
#include "accounting/YearEndHelpers.h"
#include "lib/Cleanup.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TField.h"
#include "system/FolderLayout.h"

#include <QtCore/QDate>
#include <QtCore/QDir>

using namespace uzaverka;

namespace {

// Carries out three year-end steps and gives the data module its entry points for these and the
// remaining ones. A step checks the settings first, opens the save transaction, changes the tables
// through cursors made for it, announces the changed tables and commits last, so an exception on
// the way leaves before the commit. The subledger step gathers open items in a work table and
// rebuilds the opening items from it; the other two only delete rows by date.
const QString kPssNew = QStringLiteral("PSSNEW.DB");

// The work table of the open items, gone when the step leaves, whichever way.
class TPracovniTabulka {
public:
    // Only names the table; its file comes into being when the selection of open items writes it.
    TPracovniTabulka(const QString &slozka, const QString &nazev) {
        m_tabulka.SetDatabaseName(slozka);
        m_tabulka.SetTableName(nazev);
    }
    // The table is closed before its file is deleted, and Exists covers a step that left before
    // the work table was written.
    ~TPracovniTabulka() {
        RunLogged(
            [this] {
                m_tabulka.Close();
                if (m_tabulka.Exists())
                    m_tabulka.DeleteTable();
            },
            QStringLiteral("removing the work table ") + m_tabulka.TableFilePath());
    }
    TTable &operator*() { return m_tabulka; }

private:
    TTable m_tabulka;
};

} // namespace

// Keeps a reference, so the module must outlive this object.
TUzaverkaRoku::TUzaverkaRoku(TdmC &dm) : m_dm(dm) {}

// Defined here because the header only forward-declares TTable, and destroying m_pz needs the
// complete type.
TUzaverkaRoku::~TUzaverkaRoku() = default;

void TUzaverkaRoku::CloseYearPSSaldo(TDateTime x) {
    KontrolaNastaveniUzaverky();
    const QString slozka = GetWrkDir();
    QDir().mkpath(slozka);
    // Declared before the transaction, so it is destroyed after it: the work file goes only once
    // the transaction has ended.
    TPracovniTabulka nove(slozka, kPssNew);
    TUkladaciTransakce transakce(m_dm);
    // The old opening items are still untouched here, so a cancelled selection changes nothing in
    // the subledger.
    if (!VyberOtevrenychPolozekProvider().NevyrovnaneDoTabulky(kPssNew, slozka, false,
                                                               TDateTime::fromDate(QDate(1900, 1, 1)), x))
        throw EUserCancelled();
    std::unique_ptr<TTable> saldo = CreateTableLike(m_dm.taPSSaldo);
    saldo->Open();
    // The old opening items all go, whatever their date; the selection above has already gathered
    // what replaces them.
    SmazRadky(*saldo, [](TTable &) { return true; });
    TTable &polozky = *nove;
    polozky.Open();
    int klic = 0;
    for (polozky.First(); !polozky.Eof(); polozky.Next()) {
        const double datum = Datum(&polozky, "KdyUcPripad");
        // An item dated exactly x is kept; only later ones are skipped.
        if (datum > double(x))
            continue;
        saldo->Append();
        // Copied by field name: a field the subledger lacks is passed over, and an empty one is
        // not written at all.
        for (TField *pole : polozky.Fields())
            if (!pole->IsNull())
                if (TField *cil = saldo->FindField(pole->FieldName()))
                    cil->SetAsVariant(pole->AsVariant());
        const long double md = polozky.FieldByName(QStringLiteral("CelkemMD"))->AsFloat();
        const long double d = polozky.FieldByName(QStringLiteral("CelkemD"))->AsFloat();
        saldo->FieldByName(QStringLiteral("Strana"))
            ->SetAsString(d > md ? QStringLiteral("D") : QStringLiteral("M"));
        // The amount is the difference of the sides and not negative for totals of either order:
        // MD 1000 and D 1210 give side "D" and 210; equal totals give "M" and 0.
        saldo->FieldByName(QStringLiteral("Castka"))->SetAsFloat(Halere(d > md ? d - md : md - d));
        // Set after the copying, so it replaces any Klic brought from the work table; skipped
        // items use no number, and the keys run 1, 2, 3 without gaps.
        saldo->FieldByName(QStringLiteral("Klic"))->SetAsInteger(++klic);
        saldo->Post();
    }
    polozky.Close();
    m_dm.OznamZmenu(m_dm.taPSSaldo);
    transakce.Commit();
}

void TUzaverkaRoku::CloseYearUzavOp(TDateTime x) {
    KontrolaNastaveniUzaverky();
    TUkladaciTransakce transakce(m_dm);
    std::unique_ptr<TTable> operace = CreateTableLike(m_dm.taUzavOp);
    operace->Open();
    SmazRadky(*operace, [x](TTable &t) { return Datum(&t, "KdyUcPripad") <= double(x); });
    m_dm.OznamZmenu(m_dm.taUzavOp);
    transakce.Commit();
}

void TUzaverkaRoku::CloseYearPrevPrik(TDateTime x) {
    KontrolaNastaveniUzaverky();
    TUkladaciTransakce transakce(m_dm);
    std::unique_ptr<TTable> prikazy = CreateTableLike(m_dm.taPrevPrik);
    std::unique_ptr<TTable> polozky = CreateTableLike(m_dm.taPrevPrikP);
    prikazy->Open();
    polozky->Open();
    const QString klice = QStringLiteral("DoklRada;DoklCislo");
    // The items go before the orders, because an item has no date tested here and takes it from
    // its order. Were the orders deleted first, the date could no longer be looked up.
    SmazRadky(*polozky, [&](TTable &t) {
        const bool prikaz =
            prikazy->Locate(klice, QVariantList{t.FieldByName(QStringLiteral("DoklRada"))->AsVariant(),
                                                t.FieldByName(QStringLiteral("DoklCislo"))->AsVariant()});
        // The order's date is read only when Locate has found it, as otherwise the cursor would
        // not stand on this item's order.
        return !prikaz || Datum(prikazy.get(), "Datum") <= double(x);
    });
    SmazRadky(*prikazy, [x](TTable &t) { return Datum(&t, "Datum") <= double(x); });
    for (const TTable *t : {m_dm.taPrevPrik, m_dm.taPrevPrikP})
        m_dm.OznamZmenu(t);
    transakce.Commit();
}

// ---- the module's names for the steps ----------------------------------------------------------

void TdmC::CloseYearPSSaldo(TDateTime x) {
    // The object lives for this one call, so a receivables cursor opened by one step is not
    // carried into another.
    TUzaverkaRoku(*this).CloseYearPSSaldo(x);
}

void TdmC::CloseYearUzavOp(TDateTime x) {
    TUzaverkaRoku(*this).CloseYearUzavOp(x);
}

void TdmC::CloseYearPrevPrik(TDateTime x) {
    TUzaverkaRoku(*this).CloseYearPrevPrik(x);
}

void TdmC::CloseYearPokladna(TDateTime x) {
    TUzaverkaRoku(*this).CloseYearPokladna(x);
}

void TdmC::CloseYearBanka(TDateTime x) {
    TUzaverkaRoku(*this).CloseYearBanka(x);
}

void TdmC::CloseYearPZ(TDateTime x) {
    TUzaverkaRoku(*this).CloseYearPZ(x);
}

void TdmC::CloseYearAccounts(const QString &rada, TDateTime x) {
    TUzaverkaRoku(*this).CloseYearAccounts(rada, x);
}
