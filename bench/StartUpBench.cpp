// A start of the program to the point where the main window shows, and its shutdown, on a root
// whose register holds 100 accounting units of this station; the images and the data exist
// (a later start, not the first one). No windows: no window providers are registered.

#include "platform/core/Exceptions.h"
#include "system/Firmy.h"
#include "system/PrgParam.h"
#include "system/StartUp.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include "bench/PeakMemory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

QString g_root;

TStartUpEnvironment environment() {
    TStartUpEnvironment env;
    env.ScreenColorCount = [] { return qint64(1) << 24; };
    env.IsFirstInstance = [] { return true; };
    // The configuration folder of the run lies in the temporary folder.
    env.TempDir = [] { return QStringLiteral("/nonexistent-temp"); };
    env.PrinterInstalled = [] { return true; };
    return env;
}

void newApp() {
    SetSystemApp(std::make_unique<TSystemApp>(g_root, g_root + QStringLiteral("/varnel")));
}

// The first start builds the images and the data; then 100 units are registered here.
void prepareRoot() {
    newApp();
    TStartUp first(environment());
    if (first.Run() != 0)
        throw Exception(QStringLiteral("the first start failed"));
    newApp();
    TBoPrgParam &param = SystemApp().PrgParam();
    param.Load();
    param.ConnectData(false);
    for (int i = 1; i <= 100; ++i) {
        TBoFirma firma(&SystemApp().DbFirma());
        firma.Oznaceni = QStringLiteral("Jednotka %1").arg(i);
        firma.Nazev = firma.Oznaceni;
        firma.Adresar = QStringLiteral("F%1").arg(i, 4, 10, QLatin1Char('0'));
        firma.TypOrganizace = QStringLiteral("P");
        firma.Stanice << param.IdStanice();
        firma.Save();
    }
    param.RemovePrivateDirs();
    param.Save();
    SetSystemApp(nullptr);
}

void BM_StartAndShutdown(benchmark::State &state) {
    for (auto _ : state) {
        newApp();
        TStartUp startUp(environment());
        const int code = startUp.Run();
        if (code != 0 || startUp.End() != TStartEnd::Ran)
            state.SkipWithError("the start did not run through");
        SetSystemApp(nullptr);
    }
}
BENCHMARK(BM_StartAndShutdown)
    ->Setup(peakmem::reset)
    ->Teardown(peakmem::record)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir config;
    QTemporaryDir root;
    qputenv("VARNEL_CONFIG_DIR", QFile::encodeName(config.path()));
    g_root = root.path();
    try {
        prepareRoot();
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    peakmem::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
