#include "lib/PrintersAndScreen.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <limits>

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
