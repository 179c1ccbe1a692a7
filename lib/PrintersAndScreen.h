#pragma once
// The printers of the system and the facts of the screen that start-up and the reports ask.

#include <QtCore/QString>
#include <QtCore/QStringList>

// The printers of the system: their names and the default one (empty: no printer installed).
struct TPrinterList {
    QStringList Names;
    QString Default;
};

// The installed printers: the system's, or the list put in their place for the application
// (tests and screenshots run on machines whose printers are not theirs to show).
TPrinterList InstalledPrinters();
// Puts the list in place of the system's printers; withCopies names the printers whose driver
// prints copies itself.
void SetInstalledPrinters(const TPrinterList &list, const QStringList &withCopies = {});
// The system's printers again.
void UseSystemPrinters();
// Whether the printer's driver prints copies itself (the system's printers: the print system's
// answer; false for a printer that is not installed).
bool PrinterSupportsCopies(const QString &name);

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
