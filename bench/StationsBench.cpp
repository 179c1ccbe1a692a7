// Four stations on one double-entry unit at once, each a process of its own, for a while: each
// saves in turn a cash document of the series P paying the receivable FV1, an item of the summary
// cash document P0001, an item of its own statement of the series B paying FV1 and an internal
// document paying the payable FV2, every question after a failed save answered No (the save is
// dropped; a header another station holds refuses an item at once). What a user at a
// shared desk feels: the saves per minute of all stations together, the seconds in which no
// station saved anything (the gaps of a second or more between two saves, added up) and the
// longest such gap, and the saves refused.
//
// Time: VARNEL_BENCH_SECONDS seconds per run (default 5).

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function" // the fixture's printer of rows for test failures
#include "tests/accounting/BankFixture.h"
#pragma GCC diagnostic pop

#include "bench/MeanReporter.h"
#include "platform/ui/MessageService.h"
#include "tests/support/WidgetApp.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDateTime>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>

#include <algorithm>
#include <random>

namespace {

int seconds() {
    const int n = qEnvironmentVariableIntValue("VARNEL_BENCH_SECONDS");
    return n > 0 ? n : 5;
}

class StationsUnit : public BankTest {
public:
    void TestBody() override {}
    bool Open() {
        SetUp();
        if (HasFatalFailure())
            return false;
        PravaDokladu();
        RowsL("LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby", "Sloupec", "UcetMD", "UcetD", "TypDPH"},
              {{"ZAP", "Zápočet", "V", "02", "321100", "311100", ""}});
        Pohledavka("1", "100000000");
        Pohledavka("2", "100000000", "CZK", "V");
        for (const char *vypis : {"B1", "B2", "B3", "B4"})
            Vypis(vypis);
        c->taPokladna->Append();
        c->taPokladna->FieldByName(QStringLiteral("Doklad"))->SetAsString(QStringLiteral("P0001"));
        c->taPokladna->FieldByName(QStringLiteral("KdyVystaveno"))
            ->SetAsDateTime(TDateTime::encodeDate(2024, 3, 15));
        c->taPokladna->FieldByName(QStringLiteral("Druh"))->SetAsString(QStringLiteral("PRI"));
        c->taPokladna->FieldByName(QStringLiteral("ZpusobUctovani"))->SetAsString(QStringLiteral("P"));
        c->taPokladna->Post();
        c->taIntDokl->Open();
        return !HasFatalFailure();
    }
    void Close() { TearDown(); }

    // The four stations' saves for the time given; the moments (ms) of the saves done, the
    // count of the refused ones.
    std::vector<qint64> Run(int ms, int &odmitnuto) {
        std::vector<std::unique_ptr<ChildProcess>> stanice;
        for (int n = 0; n < 4; ++n)
            stanice.push_back(DruhaStanice(QStringLiteral("stanice%1").arg(n + 1), Prace(n, ms)));
        for (auto &s : stanice)
            if (s->await() != 'r')
                return {};
        for (auto &s : stanice)
            s->tell('g');
        for (auto &s : stanice)
            Dokonci(*s, ms + 60000);
        std::vector<qint64> okamziky;
        odmitnuto = 0;
        for (int n = 0; n < 4; ++n) {
            QFile f(Zaznam(n));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &radek : f.readAll().split('\n')) {
                if (radek.startsWith('x'))
                    ++odmitnuto;
                else if (!radek.isEmpty())
                    okamziky.push_back(radek.toLongLong());
            }
        }
        std::sort(okamziky.begin(), okamziky.end());
        return okamziky;
    }

protected:
    void PripojStanici() override {
        BankTest::PripojStanici();
        PravaDokladu();
        c->taIntDokl->Open();
    }

private:
    // The rights on internal documents in every unit.
    void PravaDokladu() {
        for (qint32 right : {12, 13, 14, 15}) {
            SystemApp().BoUser().SetRight(kFirmaSpolecne, 1040, true, right);
            SystemApp().BoUser().SetRight(firmaId, 1040, true, right);
        }
    }
    QString Zaznam(int n) const { return m_root.path() + QStringLiteral("/saves%1.txt").arg(n); }

    std::function<bool(const ChildProcess::Link &)> Prace(int n, int ms) {
        return [this, n, ms](const ChildProcess::Link &link) {
            MessageService::setHandler([](const MessageRequest &) { return IDNO; });
            QFile zaznam(Zaznam(n));
            if (!zaznam.open(QIODevice::WriteOnly))
                return false;
            std::mt19937 nahoda{unsigned(n + 1)};
            const auto castka = [&] { return double(1 + nahoda() % 50000) / 100; };
            int cislo = 0;
            // A new document of this station, numbered by its count.
            const auto novyDoklad = [&](TDataSet *d, const char *rada) {
                d->Append();
                d->FieldByName(QStringLiteral("Doklad"))
                    ->SetAsString(QString::fromLatin1(rada) +
                                  QStringLiteral("%1%2").arg(n + 1).arg(cislo, 5, 10, QLatin1Char('0')));
                d->FieldByName(QStringLiteral("KdyVystaveno"))
                    ->SetAsDateTime(TDateTime::encodeDate(2024, 3, 15));
                return d;
            };
            // The document paid, without the payment's question.
            const auto plati = [&](TField *doklad, const char *platba) {
                c->UpozorneniUhrad = false;
                doklad->SetAsString(QString::fromLatin1(platba));
                c->UpozorneniUhrad = true;
            };
            link.tell('r');
            link.await();
            for (const QDeadlineTimer konec(ms); !konec.hasExpired(); ++cislo) {
                TDataSet *d = nullptr;
                bool ulozeno = false;
                try {
                    switch ((n + cislo) % 4) {
                    case 0:
                        d = novyDoklad(c->taPokladna, "P");
                        d->FieldByName(QStringLiteral("Druh"))->SetAsString(QStringLiteral("PRI"));
                        d->FieldByName(QStringLiteral("ZpusobUctovani"))->SetAsString(QStringLiteral("P"));
                        plati(d->FieldByName(QStringLiteral("DokladS")), "FV1");
                        d->FieldByName(QStringLiteral("CastkaVlastni"))->SetAsFloat(castka());
                        break;
                    case 1:
                        c->taPokladna->Refresh();
                        if (!c->taPokladna->Locate(QStringLiteral("Doklad"), QStringLiteral("P0001")))
                            continue;
                        c->PripojPolozkyPokladny();
                        d = c->taPokladnaSD;
                        d->Append();
                        d->FieldByName(QStringLiteral("Castka"))->SetAsFloat(castka());
                        break;
                    case 2:
                        if (!NaVypis(QStringLiteral("B%1").arg(n + 1)))
                            continue;
                        d = c->taBankaP;
                        d->Append();
                        plati(P("DokladS"), "FV1");
                        P("Druh")->SetAsString(QStringLiteral("UHR"));
                        P("Castka")->SetAsFloat(castka());
                        P("CastkaVlastni")->SetAsFloat(P("Castka")->AsFloat());
                        break;
                    default:
                        d = novyDoklad(c->taIntDokl, "ID");
                        plati(d->FieldByName(QStringLiteral("DokladS")), "FV2");
                        d->FieldByName(QStringLiteral("Druh"))->SetAsString(QStringLiteral("ZAP"));
                        d->FieldByName(QStringLiteral("Castka"))->SetAsFloat(castka());
                        d->FieldByName(QStringLiteral("ZpusobUctovani"))->SetAsString(QStringLiteral("A"));
                        break;
                    }
                    d->Post();
                    ulozeno = d->State() == dsBrowse;
                } catch (const std::exception &) {
                }
                for (TDataSet *t : {c->taPokladnaSD, c->taBankaP, c->taIntDokl, c->taPokladna})
                    try {
                        if (t->State() != dsBrowse)
                            t->Cancel();
                    } catch (const std::exception &) {
                    }
                c->OdpojPolozkyPokladny();
                if (d)
                    zaznam.write(ulozeno ? QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + '\n'
                                         : QByteArray("x\n"));
            }
            return true;
        };
    }
};

void bmStations(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto unit = std::make_unique<StationsUnit>();
        if (!unit->Open()) {
            state.SkipWithError("the unit did not open");
            return;
        }
        state.ResumeTiming();
        const qint64 zacatek = QDateTime::currentMSecsSinceEpoch();
        int odmitnuto = 0;
        const std::vector<qint64> okamziky = unit->Run(seconds() * 1000, odmitnuto);
        const qint64 konec = std::max(zacatek + seconds() * 1000, okamziky.empty() ? 0 : okamziky.back());
        state.PauseTiming();
        // The gaps of a second or more with no save: from the start, between saves, to the end.
        qint64 bezUlozeni = 0, nejdelsi = 0, predchozi = zacatek;
        for (qint64 t : okamziky) {
            if (t - predchozi >= 1000)
                bezUlozeni += t - predchozi;
            nejdelsi = std::max(nejdelsi, t - predchozi);
            predchozi = t;
        }
        if (konec - predchozi >= 1000)
            bezUlozeni += konec - predchozi;
        nejdelsi = std::max(nejdelsi, konec - predchozi);
        state.counters["saves_per_min"] = double(okamziky.size()) * 60000.0 / double(konec - zacatek);
        state.counters["s_without_save"] = double(bezUlozeni) / 1000;
        state.counters["longest_gap_s"] = double(nejdelsi) / 1000;
        state.counters["refused"] = odmitnuto;
        unit->Close();
        unit.reset();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv) {
    if (!widgetApp())
        return 1;
    benchmark::RegisterBenchmark("stations/four", &bmStations)
        ->Unit(benchmark::kSecond)
        ->UseRealTime()
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MeanReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
