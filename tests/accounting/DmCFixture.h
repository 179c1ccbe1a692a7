#pragma once
// Module C connected beside module L to a unit made of the program's own empty tables, with
// the where-used searches of module C and its agenda windows' provider registered. Rows go into the unit's
// tables by file name.

#include "accounting/AgendaWindowsProvider.h"
#include "accounting/CodeUsageC.h"
#include "accounting/DmC.h"
#include "system/AccessRights.h"
#include "tests/registers/DmLFixture.h"

#include "lib/Cleanup.h"
#include "lib/DataSetUtils.h"
#include "platform/ui/MessageService.h"
#include "system/CreateTables.h"
#include "system/Firmy.h"
#include "system/GenUtils.h"
#include "tests/support/ChildProcess.h"

#include <functional>

#include <QtCore/QDate>
#include <QtCore/QMap>
#include <QtCore/QSet>

class DmCTest : public DmLTest {
protected:
    void SetUp() override {
        DmLTest::SetUp();
        if (HasFatalFailure())
            return;
        QDir().mkpath(unit + QStringLiteral("/CDATA/S"));
        CreateCSTables(unit + QStringLiteral("/CDATA/S"));
        PripojModulC();
    }
    // Module C connected to the unit, with the cash desk's rights and series navigator.
    void PripojModulC() {
        RegisterPouzitiKoduProvider(std::make_unique<TPouzitiKoduC>());
        RegisterAgendaWindows();
        c = static_cast<TdmC *>(
            SystemApp().DataModules().Install(TDataModuleKind::C, std::make_unique<TdmC>()));
        Pripoj();
        // The rights on the cash desk, the receivables and the journal in every unit, and a series
        // chosen in the navigators of their windows.
        for (qint32 entita : {1010, 1050, 1070})
            for (qint32 right : {12, 13, 14, 15, 16, 17})
                SystemApp().BoUser().SetRight(kFirmaSpolecne, entita, true, right);
        SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaSpravceFirem, true, RightAccessForAll);
        c->taPokladna->SetMasterFields(QStringLiteral("DoklRada"));
        c->taPZ->SetMasterFields(QStringLiteral("Rada"));
    }
    void Pripoj() {
        QString msg;
        ASSERT_TRUE(c->Connect(unit, unit, false, msg)) << msg.toStdString();
        c->NastavPotvrzovani(false, false);
    }

    // Another station on this unit: a child process (fork) with an application object of its own
    // (the engine session under the user's name with a private folder of its own, the global
    // module and modules L and C connected as SetUp connects them, then PripojStanici) runs the
    // work. Its exit status is 0 when the work gave true and no expectation failed in it. The
    // objects this process had are left alone in the child: never closed, never freed. `nejdriv`,
    // when given, runs in the new application object before any table opens (a test's file
    // system put in between).
    std::unique_ptr<ChildProcess> DruhaStanice(const QString &user,
                                               const std::function<bool(const ChildProcess::Link &)> &prace,
                                               const std::function<void()> &nejdriv = {}) {
        // The station waits for locks as long as this one does now (a test's ScopedLockWait), not
        // the new application object's ten seconds.
        const int cekani = TSession::Default().LockWaitMilliseconds();
        return std::make_unique<ChildProcess>([=, this](const ChildProcess::Link &link) {
            // Outside a running test (a benchmark's stations) only the work's answer counts.
            const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
            const int pred = test ? test->result()->total_part_count() : 0;
            static_cast<void>(SetSystemApp(NewApp()).release());
            m_boxes.install();
            DialogService::setHandler([](QWidget &) { return int(QDialog::Rejected); });
            const QString soukroma = Root(QStringLiteral("pri-") + user);
            QDir().mkpath(soukroma);
            TSession::Default().SetNetFileDir(m_root.path());
            TSession::Default().SetPrivateDir(soukroma);
            TSession::Default().SetNetUserName(user);
            TSession::Default().SetLockWaitMilliseconds(cekani);
            if (nejdriv)
                nejdriv();
            g = static_cast<TdmG *>(
                SystemApp().DataModules().Install(TDataModuleKind::G, std::make_unique<TdmG>()));
            g->dmGCreate();
            PripojModulL();
            PripojModulC();
            PripojStanici();
            bool ok = false;
            try {
                ok = prace(link);
            } catch (const std::exception &e) {
                ADD_FAILURE() << user.toStdString() << ": " << MessageOf(e).toStdString();
            }
            link.tell('d');
            return ok && !(test && SelhaloOd(pred)) ? 0 : 1;
        });
    }
    // Whether an expectation failed after the first n results of the test.
    static bool SelhaloOd(int n) {
        const ::testing::TestResult *vysledky =
            ::testing::UnitTest::GetInstance()->current_test_info()->result();
        for (int i = n; i < vysledky->total_part_count(); ++i)
            if (vysledky->GetTestPartResult(i).failed())
                return true;
        return false;
    }
    // The other station's exit status once its work is done; -1 (the station killed) when it is
    // not done within the time.
    static int Dokonci(ChildProcess &stanice, int ms = 20000) {
        for (char c = stanice.await(ms); c != 'd'; c = stanice.await(ms))
            if (c == 0) {
                if (!stanice.running())
                    return stanice.wait();
                stanice.kill();
                stanice.wait();
                return -1;
            }
        return stanice.wait();
    }
    // What a fixture connects on another station beyond modules L and C.
    virtual void PripojStanici() {}
    // Rows of a table of module C, text values by field name.
    void RowsC(const QString &file, std::initializer_list<const char *> fields,
               std::initializer_list<std::initializer_list<const char *>> rows) {
        Rows(QStringLiteral("/CDATA/S"), file, fields, rows);
        for (TTable *table : {static_cast<TTable *>(c->taPokladna), static_cast<TTable *>(c->taBanka),
                              static_cast<TTable *>(c->taBankaP), static_cast<TTable *>(c->taPZ),
                              static_cast<TTable *>(c->taPrevPrik), static_cast<TTable *>(c->taDenik),
                              static_cast<TTable *>(c->taPokladnaSD)})
            if (table->Active())
                table->Refresh();
    }

    // The open unit in the register of units, paying VAT or not.
    void PlatceDPH(bool plati) {
        TBoFirma firma(&SystemApp().DbFirma());
        if (firmaId) {
            firma.SetID(firmaId);
            ASSERT_TRUE(firma.Load());
        } else {
            firma.Oznaceni = firma.Nazev = QStringLiteral("Test");
            firma.Adresar = QStringLiteral("test");
            firma.Stanice << Param().IdStanice();
        }
        firma.PlatDPH = plati;
        firmaId = firma.Save();
        ASSERT_GT(firmaId, 0);
    }
    // A journal row of series ID written straight into the table: kind, date, debit and credit
    // account, amount; the keys are numbered from 1.
    void JournalRow(const char *druh, QDate datum, const char *md, const char *d, double celkem) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CDENIK.DB"));
        t.Open();
        t.Append();
        t.FieldByName(QStringLiteral("DoklRada"))->SetAsString(QStringLiteral("ID"));
        t.FieldByName(QStringLiteral("Klic"))->SetAsInteger(++m_journalKey);
        t.FieldByName(QStringLiteral("Druh"))->SetAsString(QString::fromLatin1(druh));
        t.FieldByName(QStringLiteral("KdyUcPripad"))->SetAsDateTime(TDateTime::fromDate(datum));
        t.FieldByName(QStringLiteral("UcetMD"))->SetAsString(QString::fromLatin1(md));
        t.FieldByName(QStringLiteral("UcetD"))->SetAsString(QString::fromLatin1(d));
        t.FieldByName(QStringLiteral("Celkem"))->SetAsFloat(celkem);
        t.Post();
    }

    // The generator's next value in LKLICE; -1 when the generator is missing.
    int Generator(const char *name) {
        TTable klice;
        Klice(klice);
        if (!klice.Locate(QStringLiteral("Nazev"), QString::fromUtf8(name)))
            return -1;
        return klice.FieldByName(QStringLiteral("DalsiHodnota"))->AsInteger();
    }
    // Sets the generator's next value; a negative value removes it.
    void SetGenerator(const char *name, int value) {
        TTable klice;
        Klice(klice);
        if (klice.Locate(QStringLiteral("Nazev"), QString::fromUtf8(name))) {
            if (value < 0) {
                klice.Delete();
                return;
            }
            klice.Edit();
        } else {
            klice.Append();
            klice.FieldByName(QStringLiteral("Nazev"))->SetAsString(QString::fromUtf8(name));
        }
        klice.FieldByName(QStringLiteral("DalsiHodnota"))->SetAsInteger(value);
        klice.Post();
    }
    void Klice(TTable &klice) {
        klice.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        klice.SetTableName(QStringLiteral("LKLICE.DB"));
        klice.Open();
    }

    // A stored value of a row of a table of the unit.
    QVariant Hodnota(const QString &sub, const char *file, const QString &keyFields, const QVariant &key,
                     const char *field) {
        TTable t;
        t.SetDatabaseName(unit + sub);
        t.SetTableName(QString::fromUtf8(file));
        t.Open();
        if (!t.Locate(keyFields, key))
            return QStringLiteral("<none>");
        return t.FieldByName(QString::fromUtf8(field))->AsVariant();
    }

    // Every account's totals in the chart equal the sums of the journal's rows to the
    // hundredth: an analytic account its own rows, a synthetic account those of its analytic
    // accounts.
    void OverObratyRozvrhu() {
        QMap<QString, double> obratMD, obratD, psMD, psD;
        TFTable *d = c->taDenik;
        d->Refresh();
        for (d->First(); !d->Eof(); d->Next()) {
            const auto s = [d](const char *n) { return d->FieldByName(QLatin1String(n))->AsString(); };
            const auto f = [d](const char *n) { return FieldAsFloat(d->FieldByName(QLatin1String(n))); };
            obratMD[s("UcetMD")] += f("CaCastkaObrat");
            obratD[s("UcetD")] += f("CaCastkaObrat");
            psMD[s("UcetMD")] += f("CaCastkaPS");
            psD[s("UcetD")] += f("CaCastkaPS");
        }
        TTable rozvrh;
        rozvrh.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        rozvrh.SetTableName(QStringLiteral("LROZVRH.DB"));
        rozvrh.Open();
        for (rozvrh.First(); !rozvrh.Eof(); rozvrh.Next()) {
            const QString ucet = rozvrh.FieldByName(QStringLiteral("Ucet"))->AsString();
            const auto suma = [&](const QMap<QString, double> &m) {
                double s = 0;
                for (auto it = m.begin(); it != m.end(); ++it)
                    if (ucet.size() == 3 ? it.key().left(3) == ucet && it.key().size() > 3 : it.key() == ucet)
                        s += it.value();
                return s;
            };
            EXPECT_NEAR(FieldAsFloat(rozvrh.FieldByName(QStringLiteral("ObratMD"))), suma(obratMD), 0.005)
                << ucet.toStdString();
            EXPECT_NEAR(FieldAsFloat(rozvrh.FieldByName(QStringLiteral("ObratD"))), suma(obratD), 0.005)
                << ucet.toStdString();
            EXPECT_NEAR(FieldAsFloat(rozvrh.FieldByName(QStringLiteral("PSMD"))), suma(psMD), 0.005)
                << ucet.toStdString();
            EXPECT_NEAR(FieldAsFloat(rozvrh.FieldByName(QStringLiteral("PSD"))), suma(psD), 0.005)
                << ucet.toStdString();
        }
    }

    // The documents of a table of module C against the journal rows of their agenda: no row of
    // a document that is not there, and no document posted (Uctovano "A") without a row.
    void OverRadkyDokladu(const char *soubor, const char *agenda) {
        const auto klic = [](TTable &t) {
            return t.FieldByName(QStringLiteral("DoklRada"))->AsString() + u' ' +
                   t.FieldByName(QStringLiteral("DoklCislo"))->AsString();
        };
        QSet<QString> doklady, zauctovane, radky;
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QString::fromLatin1(soubor));
        t.Open();
        for (t.First(); !t.Eof(); t.Next()) {
            doklady.insert(klic(t));
            if (t.FieldByName(QStringLiteral("Uctovano"))->AsString() == u"A")
                zauctovane.insert(klic(t));
        }
        TTable d;
        d.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        d.SetTableName(QStringLiteral("CDENIK.DB"));
        d.Open();
        for (d.First(); !d.Eof(); d.Next())
            if (d.FieldByName(QStringLiteral("Agenda"))->AsString() == QLatin1String(agenda))
                radky.insert(klic(d));
        for (const QString &r : radky)
            EXPECT_TRUE(doklady.contains(r)) << "a journal row without its document: " << r.toStdString();
        for (const QString &z : zauctovane)
            EXPECT_TRUE(radky.contains(z)) << "a posted document without its rows: " << z.toStdString();
    }

    // Rounds in which another station saves a new document of the table (uloz(k)) and this
    // station deletes it (smaz(k)) as soon as the other station's save has committed, while that
    // station goes on to raise its series; every question is answered No. After each round the
    // documents and the journal rows of the agenda agree. Returns the deletes that went through.
    int SmazaniPriUkladani(TFTable *TdmC::*tabulka, const char *soubor, const char *agenda, int kola,
                           const std::function<void(int)> &uloz, const std::function<void(int)> &smaz) {
        const auto zpet = [this, tabulka] {
            if ((c->*tabulka)->State() != dsBrowse)
                (c->*tabulka)->Cancel();
        };
        auto stanice = DruhaStanice(QStringLiteral("Stanice2"), [&](const ChildProcess::Link &link) {
            MessageService::setHandler([](const MessageRequest &) { return IDNO; });
            TFTable *t = c->*tabulka;
            if (!t->Active())
                t->Open();
            bool ohlaseno = false;
            const TDataSetNotifyEvent po = t->AfterPost;
            t->AfterPost = [&link, &ohlaseno, po](TDataSet *d) {
                ohlaseno = true;
                link.tell('s');
                if (po)
                    po(d);
            };
            int ulozeno = 0;
            for (int k = 0; k < kola; ++k) {
                if (link.await() != 'g')
                    return false;
                ohlaseno = false;
                try {
                    uloz(k);
                    ++ulozeno;
                } catch (const std::exception &) {
                    zpet();
                }
                if (!ohlaseno)
                    link.tell('x');
            }
            return ulozeno > 0;
        });
        const MessageService::Handler predchozi =
            MessageService::setHandler([](const MessageRequest &) { return IDNO; });
        const TScopeCleanup obnov([&] { MessageService::setHandler(predchozi); });
        int smazano = 0;
        for (int k = 0; k < kola; ++k) {
            SCOPED_TRACE(k);
            stanice->tell('g');
            const char ulozeno = stanice->await();
            EXPECT_TRUE(ulozeno == 's' || ulozeno == 'x');
            if (ulozeno != 's')
                continue;
            try {
                smaz(k);
                ++smazano;
            } catch (const std::exception &) {
                zpet();
            }
            OverRadkyDokladu(soubor, agenda);
        }
        EXPECT_EQ(Dokonci(*stanice), 0);
        OverRadkyDokladu(soubor, agenda);
        return smazano;
    }

    TdmC *c = nullptr;
    int m_journalKey = 0;
};
