#pragma once
// A data grid of 800 × 600 on a dataset, painted into an image after every move as a window
// would paint it, for the benchmarks that scroll a grid over a big table or query.

#include "bench/PeakMemory.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/DBGridModel.h"

#include <QtWidgets/QApplication>

#include <QtGui/QImage>
#include <QtWidgets/QScrollBar>

namespace bench {

struct PaintedGrid {
    explicit PaintedGrid(TDataSet &dataSet) {
        source.SetDataSet(&dataSet);
        grid.resize(800, 600);
        grid.SetDataSource(&source);
        grid.show();
        canvas = QImage(grid.size(), QImage::Format_RGB32);
        paint();
    }
    void paint() { grid.render(&canvas); }
    QScrollBar *bar() const { return grid.verticalScrollBar(); }
    void scrollTo(int value) {
        bar()->setValue(value);
        paint();
    }

    TDataSource source;
    TCustomDBGrid grid;
    QImage canvas;
};

// main() of a grid benchmark: an offscreen display unless one is set, the peak memory of each run
// printed beside its time.
inline int runGridBenchmarks(int argc, char **argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    peakmem::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
