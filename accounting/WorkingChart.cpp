/*
 * Builds a temporary copy of the chart of accounts, with sums for a chosen period and journal
 * filter, and leaves the stored chart as it is. PripravPracovniRozvrh creates a table in the
 * working folder, adds up the journal in a hash keyed by account, then writes each account once,
 * with Vypocty deriving the balances from the row still in the editing buffer. When the stored
 * sums are wanted, the journal is not read and the copied sums stand. The returned object owns its
 * table: its destructor closes and deletes it, also after a cancelled or failed build.
 * SledovaneObdobi separately reads the tracked period from the company's row.
 */
#include "accounting/WorkingChart.h"

#include "accounting/DmC.h"
#include "accounting/Logging.h"
#include "lib/Cleanup.h"
#include "lib/DataSetUtils.h"
#include "lib/DateUtils.h"
#include "lib/EngineSettings.h"
#include "lib/FTable.h"
#include "lib/FilePaths.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/WaitCursor.h"
#include "platform/db/TField.h"
#include "platform/db/TFieldDefs.h"
#include "registers/DmL.h"
#include "system/FolderLayout.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

namespace {

const QString kUcet = QStringLiteral("Ucet");
// How often a long build tells its progress, in milliseconds.
constexpr qint64 kObnovaMs = 200;

double Castka(TTable *table, const char *field) {
    return double(RoundEx(-2, table->FieldByName(QLatin1String(field))->AsFloat()));
}

// The four sums of an account, summed in memory while the journal is read.
struct TSoucty {
    double PSMD = 0, PSD = 0, ObratMD = 0, ObratD = 0;
};
using TSouctyUctu = QHash<QString, TSoucty>;

// Adds the amount to the sum of the account, when the account is in the chart.
void Pricti(TSouctyUctu &soucty, const QString &ucet, double TSoucty::*pole, double castka) {
    if (ucet.isEmpty())
        return;
    // The hash is searched with find because operator[] would add the missing account; amounts
    // posted to accounts outside the chart are dropped.
    const auto it = soucty.find(ucet);
    if (it == soucty.end())
        return;
    double &f = (*it).*pole;
    // Rounded after each addition so that binary remainders do not pile up over a long journal:
    // 0.10 and 0.20 are kept as 0.30.
    f = double(RoundEx(-2, (long double)f + castka));
}

// The account and, for an analytic one, its synthetic account.
void PrictiUcet(TSouctyUctu &soucty, const QString &ucet, double TSoucty::*pole, double castka) {
    Pricti(soucty, ucet, pole, castka);
    // An amount of 100 on 221001 is added to 221001 and to 221, one on 221 only once. If the chart
    // lacks the analytic account, the synthetic one still gets its share.
    if (ucet.length() > 3)
        Pricti(soucty, ucet.left(3), pole, castka);
}

// Reports the progress; true when the user cancelled.
bool Prubeh(const TPrubehRozvrhu &prubeh, int position, int total) {
    // Without a callback the build cannot be cancelled and no events are processed.
    if (!prubeh)
        return false;
    bool cancel = false;
    prubeh(position, total, cancel);
    // Lets the window repaint and react, which also means that other code of the program may run
    // in the middle of the build.
    QCoreApplication::processEvents();
    return cancel;
}

// The computed columns of the account's row in the editing buffer, from its four sums.
void Vypocty(TTable *rozvrh) {
    const double psMD = Castka(rozvrh, "PSMD");
    const double psD = Castka(rozvrh, "PSD");
    const double obratMD = Castka(rozvrh, "ObratMD");
    const double obratD = Castka(rozvrh, "ObratD");
    const auto set = [rozvrh](const char *name, const QVariant &value) {
        rozvrh->FieldByName(QLatin1String(name))->SetAsVariant(value);
    };
    QString typ = rozvrh->FieldByName(QStringLiteral("TypUctu"))->AsString();
    // An account of type R takes the side on which its total is larger, a tie going to A. With 150
    // on the MD side and 200 on the D side it becomes P, and the work row keeps that type.
    if (typ == u"R") {
        typ = psMD + obratMD >= psD + obratD ? QStringLiteral("A") : QStringLiteral("P");
        set("TypUctu", typ);
    }
    const double zustatekMD = double(RoundEx(-2, (long double)psMD + obratMD));
    const double zustatekD = double(RoundEx(-2, (long double)psD + obratD));
    // For P and V the difference is turned round, so that their usual surplus on the D side shows
    // as a positive number.
    const int sign = typ == u"P" || typ == u"V" ? -1 : 1;
    set("CaZustatekMD", zustatekMD);
    set("CaZustatekD", zustatekD);
    set("CaSign", sign);
    set("CaTrida", rozvrh->FieldByName(kUcet)->AsString().left(1));
    set("CaPrevStr", zustatekD > zustatekMD ? QStringLiteral("D") : QStringLiteral("M"));
    // Type P with PSD 500, ObratMD 200 and ObratD 300 gives CaPS 500, CaObrat 100 and CaZustatek
    // 600, while the unsigned totals are 200 and 800.
    const double ps = double(RoundEx(-2, ((long double)psMD - psD) * sign));
    const double obrat = double(RoundEx(-2, ((long double)obratMD - obratD) * sign));
    set("CaPS", ps);
    set("CaObrat", obrat);
    set("CaZustatek", double(RoundEx(-2, (long double)ps + obrat)));
    static const std::pair<const char16_t *, const char16_t *> kNazvy[] = {
        {u"A", u"Aktiva"}, {u"P", u"Pasiva"}, {u"N", u"Náklady"}, {u"V", u"Výnosy"}};
    // A type outside the four leaves the name empty, and CaTyp is then cleared too, though TypUctu
    // keeps its value.
    QString nazev;
    for (const auto &[kod, text] : kNazvy)
        if (typ == QStringView(kod))
            nazev = QString::fromUtf16(text);
    set("CaTyp", nazev.isEmpty() ? QString() : typ);
    set("CaNazevTypu", nazev);
    set("CaLzeUctovat", rozvrh->FieldByName(QStringLiteral("PocetAU"))->AsInteger() == 0);
}

} // namespace

// Both dates are always set, a missing one to zero: no registers module, a closed company table,
// and an absent or empty field all end that way. The result is true only when both are given, but
// a caller may still use one alone.
bool SledovaneObdobi(TDateTime &od, TDateTime &doDne) {
    TdmL *l = dmL();
    const auto datum = [l](const char *pole) {
        TField *f = l && l->taFirma->Active() ? l->taFirma->FindField(QLatin1String(pole)) : nullptr;
        return f && !f->IsNull() ? f->AsDateTime() : TDateTime();
    };
    od = datum("SledovaneObdobiOd");
    doDne = datum("SledovaneObdobiDo");
    return od.value() != 0 && doDne.value() != 0;
}

TPracovniRozvrh::TPracovniRozvrh() = default;

TPracovniRozvrh::~TPracovniRozvrh() {
    // An exception must not leave a destructor, so the removal goes through RunLogged, with the
    // table's path in the label.
    RunLogged(
        [this] {
            // The table is closed before it is deleted; Exists covers a build that failed before
            // CreateTable.
            Close();
            if (Exists())
                DeleteTable();
        },
        QStringLiteral("removing the working chart ") + TableFilePath());
}

// Null means a missing module, a cancelled build or a failure, and only the failure shows a
// message. The filter and the two dates have no effect when ulozene is set.
std::unique_ptr<TPracovniRozvrh> PripravPracovniRozvrh(bool ulozene, const QString &filtr, TDateTime od,
                                                       TDateTime doo, const TPrubehRozvrhu &prubeh) {
    const WaitCursor wait;
    TdmL *l = dmL();
    TdmC *c = dmC();
    if (!l || (!ulozene && !c))
        return nullptr;
    auto rozvrh = std::make_unique<TPracovniRozvrh>();
    try {
        const QString slozka = GetWrkDir();
        QDir().mkpath(slozka);
        rozvrh->SetDatabaseName(slozka);
        rozvrh->SetTableName(QFileInfo(UniqueFileName(slozka + QStringLiteral("/WROZVRH.DB"))).fileName());
        if (!l->taRozvrh->Active())
            l->taRozvrh->Open();
        // The open chart's fields, computed ones included, become stored columns of the work
        // table, which is why Vypocty can write to them. Only strings carry a size.
        for (const TField *field : l->taRozvrh->Fields())
            rozvrh->FieldDefs()->Add(field->FieldName(), field->DataType(),
                                     field->DataType() == ftString ? field->Size() : 0);
        rozvrh->IndexDefs()->Add(QString(), kUcet, ixPrimary);
        rozvrh->CreateTable();
        rozvrh->SetExclusive(true);
        rozvrh->Open();
        SetCzechLanguageDriver(rozvrh.get());

        // The sums are made in memory and every account's row is written once, with its
        // computed columns: a work table needs no write per journal row.
        std::unique_ptr<TTable> ucty = CreateTableLike(l->taRozvrh);
        ucty->Open();
        TSouctyUctu soucty;
        // The zero entries made here decide which accounts Pricti accepts, so they must be
        // complete before the journal is read.
        for (ucty->First(); !ucty->Eof(); ucty->Next())
            soucty.insert(ucty->FieldByName(kUcet)->AsString(), {});

        if (ulozene) {
            if (Prubeh(prubeh, -1, 1))
                return nullptr;
        } else {
            std::unique_ptr<TTable> denik = CreateTableLike(c->taDenik);
            if (!filtr.isEmpty()) {
                denik->SetFilter(filtr);
                denik->SetFiltered(true);
            }
            denik->Open();
            // The extra one keeps the progress short of its end while accounts are still to be
            // written: with 500 rows it reaches 500 of 501.
            const int celkem = denik->RecordCount() + 1;
            if (Prubeh(prubeh, -1, celkem))
                return nullptr;
            TField *druh = denik->FieldByName(QStringLiteral("Druh"));
            TField *datum = denik->FieldByName(QStringLiteral("KdyUcPripad"));
            TField *ucetMD = denik->FieldByName(QStringLiteral("UcetMD"));
            TField *ucetD = denik->FieldByName(QStringLiteral("UcetD"));
            // The progress is told of the first row and then a few times a second, not of
            // every row: each report repaints and lets the events through.
            QElapsedTimer hodiny;
            hodiny.start();
            int pozice = 0;
            for (denik->First(); !denik->Eof(); denik->Next()) {
                // A row without a date counts as day zero, so with a start date set it falls into
                // the opening state.
                const TDateTime kdy(datum->IsNull() ? 0.0 : double(datum->AsDateTime()));
                const bool druhPS = l->JeDruhPS(druh->AsString());
                // Opening kinds count into the opening state whatever their date. For a period
                // from 1 to 31 March, another kind dated 15 February goes there too, 10 March is a
                // turnover and 2 April is left out. Without a start date only the opening kinds
                // remain.
                const bool pocatecni = druhPS || (od > 0 && kdy < od);
                const bool obrat = !druhPS && IsDateInPeriod(kdy, od, doo);
                if (pocatecni || obrat) {
                    const double castka = Castka(denik.get(), "Celkem");
                    PrictiUcet(soucty, ucetMD->AsString(), pocatecni ? &TSoucty::PSMD : &TSoucty::ObratMD,
                               castka);
                    PrictiUcet(soucty, ucetD->AsString(), pocatecni ? &TSoucty::PSD : &TSoucty::ObratD,
                               castka);
                }
                ++pozice;
                if (pozice == 1 || hodiny.elapsed() >= kObnovaMs) {
                    hodiny.restart();
                    if (Prubeh(prubeh, pozice, celkem))
                        return nullptr;
                }
            }
        }
        for (ucty->First(); !ucty->Eof(); ucty->Next()) {
            rozvrh->Append();
            // Copies the stored sums as well; unless those are wanted, the four are overwritten
            // below, before Vypocty reads them from the buffer.
            CopyFieldValues(ucty.get(), rozvrh.get());
            if (!ulozene) {
                const TSoucty &s = soucty[ucty->FieldByName(kUcet)->AsString()];
                for (const auto &[name, value] :
                     {std::pair{"PSMD", s.PSMD}, std::pair{"PSD", s.PSD}, std::pair{"ObratMD", s.ObratMD},
                      std::pair{"ObratD", s.ObratD}})
                    rozvrh->FieldByName(QLatin1String(name))->SetAsFloat(value);
            }
            Vypocty(rozvrh.get());
            rozvrh->Post();
        }
        ucty->Close();
        // The last chance to cancel: the finished table is then thrown away.
        if (Prubeh(prubeh, 2, 2))
            return nullptr;
        rozvrh->First();
        return rozvrh;
    } catch (const std::exception &e) {
        qCWarning(lcAccounting).noquote() << "working chart not built:" << MessageOf(e);
        MsgError(QString(), MessageOf(e));
        return nullptr;
    }
}
