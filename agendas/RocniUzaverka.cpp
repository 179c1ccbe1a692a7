/*
 * Runs the year-end as one sequence of steps and turns the outcome into a protocol. Proved first
 * switches the period guard off, tests that module C's tables can be taken and has the office
 * module prepare its own; if either fails, it reports that nothing was tried. The steps then run
 * inside two open transactions, one for each module. Kroky lists the step names separately, so its
 * conditions and order must match the steps Proved runs, because the listener is told only an
 * index.
 */
#include "agendas/RocniUzaverka.h"

#include "accounting/DmC.h"
#include "accounting/SaveFrame.h"
#include "agendas/KancelarUzaverka.h"
#include "agendas/Logging.h"
#include "lib/DataSetUtils.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "registers/DmL.h"
#include "system/DataModules.h"
#include "system/DmAbs.h"
#include "system/SystemApp.h"

#include <vector>

namespace {

const QString kNelzePripravit = QStringLiteral(
    "Nelze připravit tabulky pro spuštění uzávěrky, příčinou může být zablokování záznamu jiným "
    "uživatelem nebo jinou úlohou. Zkuste ukončit program a spustit znovu.");

// The name of an agenda of module L; its code when it has none.
QString NazevAgendy(const QString &agenda) {
    TdmL *l = dmL();
    if (!l)
        return agenda;
    // A failed lookup costs only the readable label, so it is logged and the code stands in.
    try {
        const QVariant nazev = LookupEx(l->taAgendy, QStringLiteral("Agenda"), agenda,
                                        QStringLiteral("Nazev"), QVariant(), true, true);
        if (!nazev.isNull() && !nazev.toString().isEmpty())
            return nazev.toString();
    } catch (const std::exception &e) {
        qCWarning(lcAgendas).noquote() << "agenda" << agenda << ":" << MessageOf(e);
    }
    return agenda;
}

// The processed-period guard of the global module off while the year-end runs.
class TBezHlidaniObdobi {
public:
    // Without a system application m_g stays null, and both the constructor and the destructor do
    // nothing.
    TBezHlidaniObdobi() : m_g(HasSystemApp() ? SystemApp().DataModules().dmG() : nullptr) {
        if (m_g) {
            m_puvodne = m_g->PeriodCheck();
            m_g->SetPeriodCheck(false);
        }
    }
    ~TBezHlidaniObdobi() {
        if (m_g)
            m_g->SetPeriodCheck(m_puvodne);
    }
    // A copy would put the guard back when it dies, while the run still needs it off.
    TBezHlidaniObdobi(const TBezHlidaniObdobi &) = delete;
    TBezHlidaniObdobi &operator=(const TBezHlidaniObdobi &) = delete;

private:
    TdmAbs *m_g;
    bool m_puvodne = false;
};

// The tables of the run must be free of every other user; the year-end steps then work on
// cursors of their own, which the maintenance's exclusive cursors would refuse, so the check
// gives the tables back at once.
bool Pripraveno(TdmC *c) {
    bool pripraveno = false;
    try {
        pripraveno = c && c->UdrzbaInit(nullptr);
    } catch (const std::exception &e) {
        qCWarning(lcAgendas).noquote() << "closing: the tables were not prepared:" << MessageOf(e);
    }
    // UdrzbaDone follows even an UdrzbaInit that returned false or threw. Its own failure turns a
    // good result into false, because the steps could then meet cursors still held.
    if (c) {
        try {
            c->UdrzbaDone(nullptr);
        } catch (const std::exception &e) {
            pripraveno = false;
            qCWarning(lcAgendas).noquote() << "closing: the tables were not given back:" << MessageOf(e);
        }
    }
    return pripraveno;
}

} // namespace

// A household gets six names, from agenda P to Spotřeby; otherwise there are seven, and Podvojne
// changes only the first.
QStringList TRocniUzaverka::Kroky() const {
    QStringList kroky;
    if (!m_vstup.Domacnost)
        kroky << (m_vstup.Podvojne ? QStringLiteral("Saldokonto") : QStringLiteral("Uzávěrkové operace"))
              << QStringLiteral("Interní doklady");
    kroky << NazevAgendy(QStringLiteral("P")) << QStringLiteral("Bankovní výpisy")
          << QStringLiteral("Příkazy k úhradě") << NazevAgendy(QStringLiteral("PZ"))
          << QStringLiteral("Kniha jízd");
    if (m_vstup.Domacnost)
        kroky << QStringLiteral("Spotřeby");
    return kroky;
}

TProtokolUzaverky TRocniUzaverka::Proved(TKrokyUzaverky &kroky) {
    TdmC *c = dmC();
    TUzaverkaKancelareProvider &kancelar = UzaverkaKancelareProvider();
    const TDateTime x = m_vstup.Datum;
    const bool domacnost = m_vstup.Domacnost;
    TProtokolUzaverky p;
    const WaitCursor wait;
    const TBezHlidaniObdobi bezHlidani;
    const bool pripraveno = Pripraveno(c);
    // Remembers that ZacniUzaverku succeeded, which alone obliges the end of the run to call
    // UkonciUzaverku.
    bool kancelarPripravena = false;
    if (pripraveno) {
        try {
            kancelar.ZacniUzaverku();
            kancelarPripravena = true;
        } catch (const std::exception &e) {
            qCWarning(lcAgendas).noquote() << "closing: the office tables were not prepared:" << MessageOf(e);
        }
    }
    if (!pripraveno) {
        p.Nepripraveno = true;
        p.Chyba = kNelzePripravit;
    } else if (!kancelarPripravena) {
        p.Nepripraveno = true;
        p.Chyba = kNelzePripravit + QStringLiteral(" (modul kancelář)");
    } else {
        int i = 0;
        try {
            TdmC::TUkladaciTransakce transakce(*c);
            kancelar.StartTransaction();
            try {
                // A throw from the work skips DokonciKrok and the increment, so a failed step is
                // not reported as finished.
                const auto krok = [&](const std::function<void()> &prace) {
                    kroky.ZacniKrok(i);
                    kroky.ProvedKrok(i, prace);
                    kroky.DokonciKrok(i);
                    ++i;
                };
                if (!domacnost)
                    krok([&] { m_vstup.Podvojne ? c->CloseYearPSSaldo(x) : c->CloseYearUzavOp(x); });
                // A household has no checklist entry for the accounts, yet the work is still done;
                // running it outside krok keeps i at 0 for the cash desk, as in Kroky.
                if (!domacnost)
                    krok([&] { c->CloseYearAccounts(m_vstup.RadaPS, x); });
                else
                    c->CloseYearAccounts(m_vstup.RadaPS, x);
                krok([&] { c->CloseYearPokladna(x); });
                krok([&] { c->CloseYearBanka(x); });
                krok([&] { c->CloseYearPrevPrik(x); });
                krok([&] { c->CloseYearPZ(x); });
                krok([&] { kancelar.UzaverkaKnihyJizd(x); });
                if (domacnost)
                    krok([&] { kancelar.UzaverkaSpotreb(x); });
                kancelar.Commit();
            } catch (...) {
                // The office transaction is undone by hand here; rethrowing then skips
                // transakce.Commit and lets the handlers below fill in the message.
                kancelar.Rollback();
                throw;
            }
            transakce.Commit();
            p.Hotovo = true;
        } catch (const EAbort &) {
            // An interruption gets a fixed text; its handler stands before the general one.
            p.Chyba = QStringLiteral("Uzávěrka byla přerušena.");
        } catch (const std::exception &e) {
            p.Chyba = MessageOf(e);
        }
    }
    // Reached after success and after the failures caught above, once the transactions are over.
    if (kancelarPripravena)
        kancelar.UkonciUzaverku();
    return p;
}
