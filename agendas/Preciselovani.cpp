/*
 * Gives the documents of one series new consecutive numbers from a start date and a start number
 * on, putting every question, refusal and result to the user in a box. The two public functions
 * only choose an agenda's tables and hand them to Precisluj, which works in a fixed order: two
 * confirmations, the test for unsaved records, closing the windows, taking the tables, reading the
 * documents, testing the numbers, then two passes of updates inside one save frame.
 * TVyhradniTabulky holds the tables from their closing until Precisluj returns. Every refusal
 * comes before the first update.
 */
#include "agendas/Preciselovani.h"

#include "accounting/DmC.h"
#include "accounting/SaveFrame.h"
#include "agendas/Logging.h"
#include "forms/FormAbsMdi.h"
#include "forms/FormShowRTF.h"
#include "forms/FormsHost.h"
#include "forms/FormsProviders.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/SqlTexts.h"
#include "lib/TextUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Formatting.h"
#include "platform/sql/TQuery.h"
#include "registers/DmL.h"
#include "registers/RegisterServices.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QPointer>

namespace {

// The tables of one agenda that a renumbering changes; the items only for the cash desk.
struct TAgendaCisel {
    QString nazev;
    TFTable *doklady = nullptr;
    TFTable *polozky = nullptr;
    TFTable *denik = nullptr;
    // Documents, items if there are any, then the journal. The result holds no null for a missing
    // item table, so callers loop over it without a test; doklady and denik must be set.
    std::vector<TFTable *> Tabulky() const {
        std::vector<TFTable *> t{doklady};
        if (polozky)
            t.push_back(polozky);
        t.push_back(denik);
        return t;
    }
};

// Stands before a new number during the first pass of updates. Its length counts against the size
// of the number field, which is tested before anything is written.
const QString kDocasne = QStringLiteral("§");

// The run holds the agenda's tables alone: open shared for its statements, locked against other
// writers; what was closed before is closed again at the end.
class TVyhradniTabulky {
public:
    // Notes for each table whether it was open, then closes it, because this program's own open
    // table would also make the exclusive trial in Ziskej fail. m_aktivni runs parallel to
    // m_tabulky by index.
    TVyhradniTabulky(TdmC &c, const std::vector<TFTable *> &tabulky) : m_tabulky(tabulky) {
        for (TFTable *t : m_tabulky) {
            m_aktivni.push_back(t->Active());
            t->Close();
        }
        c.ZavriPracovniDenik();
    }
    // Unlocks first and then restores the open or closed state noted by the constructor. Each
    // table has its own try block: an exception must not leave a destructor, and trouble with one
    // table must not keep the others locked.
    ~TVyhradniTabulky() {
        for (size_t i = 0; i < m_tabulky.size(); ++i) {
            try {
                if (m_zamceno[i])
                    m_tabulky[i]->UnlockTable(ltWriteLock);
                if (!m_aktivni[i])
                    m_tabulky[i]->Close();
                else if (!m_tabulky[i]->Active())
                    m_tabulky[i]->Open();
            } catch (const std::exception &e) {
                qCWarning(lcAgendas).noquote()
                    << "renumbering, table" << m_tabulky[i]->TableName() << ":" << MessageOf(e);
            }
        }
    }
    // A copy would unlock and close the same tables a second time when it is destroyed.
    TVyhradniTabulky(const TVyhradniTabulky &) = delete;
    TVyhradniTabulky &operator=(const TVyhradniTabulky &) = delete;

    // Whether no other user has a table open (each tried exclusively, then open shared again),
    // and then no other program can write them.
    bool Ziskej() {
        bool sam = true;
        for (TFTable *t : m_tabulky) {
            try {
                // The trial table lives only inside the try block, so its exclusive hold ends
                // before the next table is tried and before the shared opening below. The loop
                // goes on after a failure, so the log names every table that is in use.
                TTable zkouska;
                zkouska.SetDatabaseName(t->DatabaseName());
                zkouska.SetTableName(t->TableName());
                zkouska.SetExclusive(true);
                zkouska.Open();
            } catch (const std::exception &e) {
                qCWarning(lcAgendas).noquote()
                    << "renumbering needs" << t->TableName() << "alone:" << MessageOf(e);
                sam = false;
            }
        }
        // From here each table has a flag that says whether the destructor owes it an unlock.
        m_zamceno.assign(m_tabulky.size(), false);
        for (size_t i = 0; i < m_tabulky.size(); ++i) {
            // Opened even when the trial failed; the destructor closes again those that were
            // closed before. Only the locking is skipped once sam is false.
            m_tabulky[i]->Open();
            if (!sam)
                continue;
            try {
                m_tabulky[i]->LockTable(ltWriteLock);
                // Set only after LockTable has returned. If the second of three locks fails, the
                // first stays flagged for the destructor and the third is not attempted.
                m_zamceno[i] = true;
            } catch (const std::exception &e) {
                qCWarning(lcAgendas).noquote()
                    << "renumbering, lock of" << m_tabulky[i]->TableName() << ":" << MessageOf(e);
                sam = false;
            }
        }
        return sam;
    }

private:
    std::vector<TFTable *> m_tabulky;
    std::vector<bool> m_aktivni;
    std::vector<bool> m_zamceno;
};

// The data windows and the previews go: they must not hold the agenda's tables.
void ZavriDatovaOkna() {
    // A window closing takes its own with it (a document window its posting page).
    std::vector<QPointer<TfmAbs>> forms;
    // The open windows are copied into guarded pointers before any is closed, since closing one
    // can destroy others. A pointer to a destroyed window reads as null and is passed over below.
    for (TfmAbs *form : FormsHost().OpenForms())
        forms.emplace_back(form);
    for (const QPointer<TfmAbs> &form : forms)
        if (form && qobject_cast<TfmAbsMdiData *>(form.data()) && !form->IsDestroying())
            form->CloseForm();
    // Lets events left pending by the closing run before the previews are closed and the tables
    // are tried.
    QCoreApplication::processEvents();
    FormsProviders().Reports().CloseAllPreviews();
}

// One document's old and new number, without the series. The vector of these drives both passes of
// updates.
struct TPrecislovani {
    QString stare, nove;
};

// Returns an empty list for a refusal, a cancelled question or a failure alike. A run that went
// through returns at least four lines, three of heading and one of result, even when no number had
// to change, so an empty list is a sure sign that nothing was written.
QStringList Precisluj(const TAgendaCisel &a, const QString &rada, const QString &cislo, TDateTime datum) {
    TdmC *c = dmC();
    if (!c)
        return {};
    const QString titulek = a.nazev + QStringLiteral(" - ") + QStringLiteral("Přečíslování dokladů");
    const QString den = FormatDateTime(QStringLiteral("d.m.yyyy"), datum);
    if (MsgWarning(
            titulek,
            QStringLiteral(
                "Funkce přečíslování změní čísla dokladů v chronologicném pořadí počínaje okamžikem "
                "uskutečnění %1 a číslem aktuálního záznamu %2. Přečíslování proběhne pouze v aktuální "
                "dokladové řadě %3, ale  nezávisle na nastavení zpracovávaného období. Funkci použijte, "
                "pokud "
                "potřebujete zajistit souvislost číslování dokladů narušenou např. dodatečným vložením "
                "dokladu.\r\n\r\nUpozornění: Přečíslování dokladů je nevratná akce. Před provedením "
                "přečíslování proveďte zálohu dat! Po přečíslování opravte označení dokladů na již "
                "vytištěných dokladech nebo je vytiskněte znovu.\r\n\r\nChcete nyní spustit přečíslování "
                "dokladů?")
                .arg(den, cislo, rada),
            mb::YESNO | mb::DEFBUTTON2) != IDYES)
        return {};
    if (MsgQuestion(
            titulek,
            QStringLiteral("Máte provedenou zálohu dat a opravdu chcete spustit přečíslování dokladů od %1 a "
                           "čísla %2?")
                .arg(den, cislo),
            mb::YESNO) != IDYES)
        return {};
    // Tested before the windows and tables are closed, so the user can still go back to the
    // unfinished record and save it.
    for (TFTable *t : a.Tabulky())
        if (t->State() == dsEdit || t->State() == dsInsert) {
            MsgError(titulek, QStringLiteral(
                                  "Přečíslování nelze spustit, protože potřebné seznamy nebo agendy [%1] "
                                  "obsahují rozpracované a neuložené záznamy. Uložte rozpracované záznamy a "
                                  "můžete spustit přečíslování znovu.")
                                  .arg(t->DisplayLabel()));
            return {};
        }
    ZavriDatovaOkna();
    // Must come after the windows are closed and before the documents are read. It lives until the
    // function returns, so the locks cover the reading, the tests and the updates, and last while
    // the later boxes are shown.
    TVyhradniTabulky tabulky(*c, a.Tabulky());
    if (!tabulky.Ziskej()) {
        MsgError(titulek,
                 QStringLiteral("Přečíslování nelze spustit, protože agendu používá jiný uživatel. Ukončete "
                                "práci s agendou na ostatních stanicích a spusťte přečíslování znovu."));
        return {};
    }

    // The documents, collected before any number changes, and the number each gets.
    std::vector<TPrecislovani> doklady;
    {
        // The inner block ends the query before the updates start. The start date is bound without
        // its time, so documents from the whole of that day are included.
        TQuery query;
        PripravDotaz(
            query, a.doklady,
            QStringLiteral("SELECT KdyUcPripad, DoklCislo FROM %1 WHERE DoklRada = :Rada AND KdyUcPripad >= "
                           ":Datum ORDER BY KdyUcPripad, DoklCislo")
                .arg(SQLTableName(a.doklady)),
            {rada, datum.toDate()});
        query.Open();
        QString nove = cislo;
        // Numbers are handed out in order of date, with the old number deciding between equal
        // dates. With the start number 0010, documents read as 0012, 0011, 0015 get 0010, 0011,
        // 0012; the middle one keeps its number and is skipped by both passes.
        for (query.First(); !query.Eof(); query.Next()) {
            doklady.push_back({query.FieldByName(QStringLiteral("DoklCislo"))->AsString(), nove});
            nove = IncAlphaNumCode(nove);
        }
    }
    const QString predtim =
        MaxHodnotaPredDatem(a.doklady, QStringLiteral("DoklCislo"), QStringLiteral("DoklRada"), rada,
                            QStringLiteral("KdyUcPripad"), datum);
    // The earlier documents keep their numbers, so the start must lie above the highest of them.
    // The comparison goes by characters: 0009 before 0010 passes, but 9 before 10 is refused
    // because the character 9 sorts after 1. An empty result sets no limit.
    if (!predtim.isEmpty() && !(predtim < cislo)) {
        MsgWarning(titulek,
                   QStringLiteral("Počáteční číslo pro přečíslování je menší nebo stejné jako největší číslo "
                                  "v předchozím období."));
        return {};
    }
    // The first pass stores the mark and the number together, so the number may fill the field
    // less one character. With a field of 10 characters a number of 9 passes and one of 10 is
    // refused; the message states the reduced length.
    const int delka = a.doklady->FieldByName(QStringLiteral("DoklCislo"))->Size();
    for (const TPrecislovani &p : doklady)
        if (kDocasne.size() + p.nove.size() > delka) {
            MsgWarning(titulek,
                       QStringLiteral("Přečíslování nelze spustit, protože číslo dokladu %1 je delší než %2 "
                                      "znaků.")
                           .arg(p.nove)
                           .arg(delka - kDocasne.size()));
            return {};
        }

    QStringList protokol{
        QStringLiteral("Protokol o přečíslování dokladů v agendě %1").arg(a.nazev),
        QStringLiteral("Dne %1").arg(FormatDateTime(QStringLiteral("d.m.yyyy"), TDateTime::today())),
        QString()};
    // Shared by all updates. The values are handed over as a plain list, so they must follow the
    // order of the parameters in the statement: the SET values first, then series and number.
    const QString kde = QStringLiteral("DoklRada = :Rada AND DoklCislo = :Cislo");
    // Counts documents, not the item and journal rows that change with them.
    int zmeneno = 0;
    TUkladaciRamec ramec(*c, {.titulek = titulek, .poSelhani = TPoSelhani::Nic});
    bool zapsano = false;
    QString chyba;
    try {
        zapsano = ramec.Proved([&] {
            // First pass: moves every changing document out of the way. If 0003 becomes 0002 while
            // 0002 becomes 0003, writing either directly would meet the other; as §0002 and §0003
            // they do not.
            for (const TPrecislovani &p : doklady) {
                if (p.stare == p.nove)
                    continue;
                // The document's items and journal rows first, then the document.
                const QString docasne = kDocasne + p.nove;
                for (TFTable *t : {a.polozky, a.denik, a.doklady})
                    if (t)
                        HromadnaZmena(t, QStringLiteral("DoklCislo = :Nove"), kde, {docasne, rada, p.stare});
                if (zmeneno++ == 0)
                    protokol << QStringLiteral("(původní označení dokladu -> nové označení dokladu)");
                protokol << QStringLiteral("%1 -> %2").arg(rada + p.stare, rada + p.nove);
            }
            // Second pass: finds the rows by their temporary number and removes the mark. Only now
            // is Doklad rewritten, as series plus number, so series P with 0010 gives P0010. The
            // items get the number alone. It must skip the same documents as the first pass.
            for (const TPrecislovani &p : doklady) {
                if (p.stare == p.nove)
                    continue;
                const QVariantList hodnoty{p.nove, rada + p.nove, rada, kDocasne + p.nove};
                const QString sOznacenim = QStringLiteral("DoklCislo = :Nove, Doklad = :Doklad");
                HromadnaZmena(a.doklady, sOznacenim, kde, hodnoty);
                if (a.polozky)
                    HromadnaZmena(a.polozky, QStringLiteral("DoklCislo = :Nove"), kde,
                                  {p.nove, rada, kDocasne + p.nove});
                HromadnaZmena(a.denik, sOznacenim, kde, hodnoty);
            }
        });
        chyba = ramec.Selhani().pricina;
    } catch (const std::exception &e) {
        // Raised on by the frame after its rollback: an interruption.
        chyba = MessageOf(e);
    }
    // Also reached after an exception, because zapsano is then still false. The protocol lines
    // gathered so far are dropped with the failed run.
    if (!zapsano) {
        MsgError(titulek, QStringLiteral(
                              "Chyba při přečíslování dokladů (chyba: %1). Čísla dokladů zůstala beze změny.")
                              .arg(chyba));
        return {};
    }
    // The updates went past the open tables as statements, so their records are read again.
    for (TFTable *t : a.Tabulky())
        t->Refresh();
    protokol << (zmeneno > 0
                     ? QStringLiteral("Přečíslování dokončeno. Označení dokladu změněno u %1 záznamů.")
                           .arg(zmeneno)
                     : QStringLiteral("Nenalezen žádný záznam k přečíslování."));
    // The answer decides only whether the protocol is shown; it is returned either way.
    if (MsgQuestion(
            titulek,
            QStringLiteral("Přečíslování dokladů dokončeno. Vytiskněte protokol o přečíslování a opravte "
                           "označení dokladů na prvotních dokladech, případně doklady znovu "
                           "vytiskněte.\r\n\r\nZobrazit protokol o přečíslování?"),
            mb::YESNO) == IDYES)
        ShowRtfText(titulek, protokol.join(u'\n'));
    return protokol;
}

} // namespace

QStringList RenumberCPokladna(const QString &rada, const QString &cislo, TDateTime datum) {
    TdmC *c = dmC();
    TdmL *l = dmL();
    if (!c || !l)
        return {};
    // The values fill TAgendaCisel in the order of its fields: name, documents, items, journal.
    // Swapping two tables would still compile.
    return Precisluj({l->Texty().Pokladna, c->taPokladna, c->taPokladnaSD, c->taDenik}, rada, cislo, datum);
}

QStringList RenumberCIntDokl(const QString &rada, const QString &cislo, TDateTime datum) {
    TdmC *c = dmC();
    if (!c)
        return {};
    // The null stands in the place of the items, which makes Tabulky and both passes leave them
    // out.
    return Precisluj({QStringLiteral("Interní doklady"), c->taIntDokl, nullptr, c->taDenik}, rada, cislo,
                     datum);
}
