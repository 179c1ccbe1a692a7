#pragma once
// The printers of the system and the facts of the screen that start-up and the reports ask.

#include <QtCore/QString>

// The name of the default printer; empty when there is none.
QString DefaultPrinterName();
// Whether a default printer exists (start-up warns when not).
bool PrinterInstalled();
// The name of printer `index` of the printer list, else of the default printer.
QString PrinterNameAt(int index);
// The index of the printer in the printer list (letter case ignored), -1 when absent.
int PrinterIndexOf(const QString &name);

// Number of colours of the primary screen: 2 to the power of its colour depth (0 without a screen).
qint64 ScreenColorCount();
// The primary screen runs at 96 logical pixels per inch.
bool IsSmallFonts();
