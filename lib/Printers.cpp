// The printers of PrintersAndScreen.h: they need Qt Print Support, and so the widgets.

#include "lib/PrintersAndScreen.h"

#include "platform/core/Application.h"

#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>

#include <optional>

namespace {

// The list put in place of the system's printers, for the application.
struct SetPrinters {
    std::optional<TPrinterList> list;
    QStringList withCopies;
};

SetPrinters &setPrinters() {
    return CurrentApplication().State<SetPrinters>();
}

} // namespace

TPrinterList InstalledPrinters() {
    const SetPrinters &set = setPrinters();
    if (set.list)
        return *set.list;
    return TPrinterList{QPrinterInfo::availablePrinterNames(), QPrinterInfo::defaultPrinterName()};
}

void SetInstalledPrinters(const TPrinterList &list, const QStringList &withCopies) {
    SetPrinters &set = setPrinters();
    set.list = list;
    set.withCopies = withCopies;
}

void UseSystemPrinters() {
    SetPrinters &set = setPrinters();
    set.list.reset();
    set.withCopies.clear();
}

bool PrinterSupportsCopies(const QString &name) {
    const SetPrinters &set = setPrinters();
    if (set.list)
        return set.withCopies.contains(name, Qt::CaseInsensitive);
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        return false;
    QPrinter printer(info);
    return printer.supportsMultipleCopies();
}

QString DefaultPrinterName() {
    return InstalledPrinters().Default;
}

bool PrinterInstalled() {
    return !DefaultPrinterName().isEmpty();
}

QString PrinterNameAt(int index) {
    const TPrinterList printers = InstalledPrinters();
    return index >= 0 && index < printers.Names.size() ? printers.Names[index] : printers.Default;
}

int PrinterIndexOf(const QString &name) {
    const QStringList printers = InstalledPrinters().Names;
    for (qsizetype i = 0; i < printers.size(); ++i) {
        if (printers[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}
