#include "lib/PrintersAndScreen.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtPrintSupport/QPrinterInfo>

#include <limits>

QString DefaultPrinterName() {
    return QPrinterInfo::defaultPrinterName();
}

bool PrinterInstalled() {
    return !DefaultPrinterName().isEmpty();
}

QString PrinterNameAt(int index) {
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    return index >= 0 && index < printers.size() ? printers[index] : DefaultPrinterName();
}

int PrinterIndexOf(const QString &name) {
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    for (qsizetype i = 0; i < printers.size(); ++i) {
        if (printers[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

namespace {

const QScreen *PrimaryScreen() {
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen()
                                                                         : nullptr;
}

} // namespace

qint64 ScreenColorCount() {
    const QScreen *screen = PrimaryScreen();
    if (!screen)
        return 0;
    const int depth = screen->depth();
    return depth >= 63 ? std::numeric_limits<qint64>::max() : qint64(1) << depth;
}

bool IsSmallFonts() {
    const QScreen *screen = PrimaryScreen();
    return screen && qRound(screen->logicalDotsPerInch()) == 96;
}
