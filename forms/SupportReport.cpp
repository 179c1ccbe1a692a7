/*
 * Gathers facts about the computer, the system and the program into one plain text, saves it and
 * passes it to the mail program. SupportReportSections pairs headings with functions that append
 * lines to a list; ComposeSupportReport runs them in order and joins the results. A function may
 * throw halfway: the composer catches that, keeps the lines so far and goes on with the next
 * section, so the functions here rarely handle errors themselves. OdeslatHotline drives the chain
 * and opens a viewer when mailing fails.
 */
#include "forms/SupportReport.h"

#include "forms/FormShowRTF.h"
#include "lib/BdeInfo.h"
#include "lib/EngineSettings.h"
#include "lib/Environment.h"
#include "lib/ExternalPrograms.h"
#include "lib/FileUtils.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "platform/core/CodePage.h"
#include "platform/core/FileSystems.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Formatting.h"
#include "system/FolderLayout.h"
#include "system/MakerContacts.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QStorageInfo>
#include <QtCore/QSysInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtPrintSupport/QPrinterInfo>
#include <QtWidgets/QApplication>

#include <malloc.h>

#include <cmath>

namespace {

const QString kReportCrLf = QStringLiteral("\r\n");

// "name : value" lines of a /proc file.
QString ProcValue(const QString &file, const QString &name) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Soubor %1 nelze přečíst.").arg(file).toStdString());
    // A /proc file tells no size: atEnd() holds before anything is read, so it is read whole.
    for (const QByteArray &bytes : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(bytes);
        // Splitting at the first colon leaves later colons in the value. Trimming the name removes
        // the tab that /proc/cpuinfo puts between "model name" and its colon, without which the
        // comparison would fail.
        const qsizetype colon = line.indexOf(u':');
        // The first match wins: /proc/cpuinfo repeats its block for each logical processor, and
        // the first one is taken. A line without a colon gives -1 and is passed over.
        if (colon > 0 && line.left(colon).trimmed() == name)
            return line.mid(colon + 1).trimmed();
    }
    // An unknown name is no error: the null string becomes 0 in ProcBytes and in the MHz
    // conversion.
    return {};
}

// A value in kB of a /proc file, in bytes.
double ProcBytes(const QString &file, const QString &name) {
    return ProcValue(file, name).section(u' ', 0, 0).toDouble() * 1024.0;
}

// "%.0n": whole number with thousand separators.
QString N0(double value) {
    return FormatFloat(QStringLiteral(",0"), value);
}

QString MB(double bytes) {
    return N0(bytes / 1048576.0);
}

void ComputerLines(QStringList &lines) {
    lines << QStringLiteral("Name = %1").arg(QSysInfo::machineHostName());
    const QString cpu = ProcValue(QStringLiteral("/proc/cpuinfo"), QStringLiteral("model name"));
    const int mhz = qRound(ProcValue(QStringLiteral("/proc/cpuinfo"), QStringLiteral("cpu MHz")).toDouble());
    lines << QStringLiteral("Cpu = %1 %2 MHz").arg(cpu).arg(mhz);
    // Rounds up to whole megabytes: 16318480 kB is 15936.02 MB and is written as 15937. MemTotal
    // leaves out memory the kernel has reserved, so it lies below the installed size.
    const double memory =
        std::ceil(ProcBytes(QStringLiteral("/proc/meminfo"), QStringLiteral("MemTotal")) / 1048576.0);
    lines << QStringLiteral("Memory = %1 MB").arg(N0(memory));
    // Without a primary screen the line is left out. Any density other than 96 after rounding
    // counts as large fonts, also a lower one.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        lines << QStringLiteral("Screen = %1 x %2, %3, %4 bits")
                     .arg(screen->size().width())
                     .arg(screen->size().height())
                     .arg(qRound(screen->logicalDotsPerInch()) == 96 ? QStringLiteral("small fonts")
                                                                     : QStringLiteral("large fonts"))
                     .arg(screen->depth());
    lines << QStringLiteral("Disks");
    int index = 0;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        const QByteArray fs = volume.fileSystemType();
        // The kinds exclude one another and are tested in the order remote, cdrom, removable, so
        // IsRemovableDrive is not called for a network volume or a disc.
        const bool remote = IsNetworkFileSystem(fs);
        const bool cdrom = volume.device().startsWith("/dev/sr") || fs == "iso9660" || fs == "udf";
        const bool removable = !remote && !cdrom && IsRemovableDrive(volume.rootPath());
        // The two-argument arg fills %2 and %3 in one pass, so a mount path containing "%3" is not
        // taken for a placeholder.
        QString line = QStringLiteral("  %1 = %2, [%3]").arg(index++).arg(volume.rootPath(), volume.name());
        if (!removable && !cdrom) {
            // A volume that is not ready or reports no size gets a fixed text in place of the
            // figures. Removable drives and discs get neither.
            if (volume.isReady() && volume.bytesTotal() > 0)
                line += QStringLiteral(", available = %1, total = %2")
                            .arg(MB(double(volume.bytesAvailable())), MB(double(volume.bytesTotal())));
            else
                line += QStringLiteral(", Error: GetDiskFreeSpaceEx");
        }
        line += remote      ? QStringLiteral(", remote")
                : cdrom     ? QStringLiteral(", cdrom")
                : removable ? QStringLiteral(", removable")
                            : QStringLiteral(", fixed");
        lines << line;
    }
}

void OsLines(QStringList &lines) {
    lines << QStringLiteral("ID = %1 (%2 %3)")
                 .arg(GetWindowsVersionText(), QSysInfo::kernelType(), QSysInfo::kernelVersion());
    lines << QStringLiteral("System time = %1").arg(FormatDateTime(QStringLiteral("c"), TDateTime::now()));
    const QString status = QStringLiteral("/proc/self/status");
    // Both figures are read once and used twice below, so that committed and uncommitted add up
    // exactly to the address space.
    const double vmSize = ProcBytes(status, QStringLiteral("VmSize"));
    const double vmRss = ProcBytes(status, QStringLiteral("VmRSS"));
    // mallinfo2 counts in size_t where mallinfo uses int, so the figures of a large heap do not
    // wrap.
    const struct mallinfo2 heap = mallinfo2();
    lines << QStringLiteral("HeapStatus");
    // With VmSize 300000 kB and VmRSS 80000 kB, TotalUncommitted is 220000 * 1024 = 225280000
    // bytes. fsmblks holds the free bytes in fastbins; converting to double before subtracting
    // keeps FreeBig from wrapping as an unsigned difference could.
    const std::pair<const char *, double> heapLines[] = {
        {"TotalAddrSpace", vmSize},
        {"TotalUncommitted", vmSize - vmRss},
        {"TotalCommitted", vmRss},
        {"TotalAllocated", double(heap.uordblks)},
        {"TotalFree", double(heap.fordblks)},
        {"FreeSmall", double(heap.fsmblks)},
        {"FreeBig", double(heap.fordblks) - double(heap.fsmblks)},
    };
    for (const auto &[name, value] : heapLines)
        lines << QStringLiteral("  %1 = %2").arg(QString::fromLatin1(name), N0(value));
    const QString meminfo = QStringLiteral("/proc/meminfo");
    // The kernel enforces CommitLimit just under strict accounting; otherwise Committed_AS may
    // exceed it, and AvailVirtual then comes out negative.
    const double commitLimit = ProcBytes(meminfo, QStringLiteral("CommitLimit"));
    const double committed = ProcBytes(meminfo, QStringLiteral("Committed_AS"));
    lines << QStringLiteral("GlobalMemoryStatus");
    const std::pair<const char *, double> memoryLines[] = {
        {"TotalPhys", ProcBytes(meminfo, QStringLiteral("MemTotal"))},
        {"AvailPhys", ProcBytes(meminfo, QStringLiteral("MemAvailable"))},
        {"TotalPageFile", ProcBytes(meminfo, QStringLiteral("SwapTotal"))},
        {"AvailPageFile", ProcBytes(meminfo, QStringLiteral("SwapFree"))},
        {"TotalVirtual", commitLimit},
        {"AvailVirtual", commitLimit - committed},
        {"AllocVirtual", committed},
    };
    for (const auto &[name, value] : memoryLines)
        lines << QStringLiteral("  %1 = %2").arg(QString::fromLatin1(name), N0(value));
    lines << QStringLiteral("Folders");
    lines << QStringLiteral("  Current = %1").arg(QDir::currentPath());
    lines << QStringLiteral("  Program = %1").arg(QCoreApplication::applicationDirPath());
    lines << QStringLiteral("  Root = %1").arg(GetRootDir());
    lines << QStringLiteral("  Temp = %1").arg(QDir::tempPath());
}

// Sets the program's own formats, taken from FormatSettings, beside those of the system locale,
// taken from QLocale, so that a difference between the two shows in the report.
void NationalLines(QStringList &lines) {
    const QLocale locale = QLocale::system();
    auto add = [&lines](const char *name, const QString &value) {
        lines << QString::fromLatin1(name) + QStringLiteral(" = ") + value;
    };
    add("Language",
        QLocale::languageToCode(locale.language()) + QStringLiteral(", ") + locale.nativeLanguageName());
    add("Country",
        QLocale::territoryToCode(locale.territory()) + QStringLiteral(", ") + locale.nativeTerritoryName());
    add("Measure", QString::number(locale.measurementSystem() == QLocale::MetricSystem ? 0 : 1));
    add("DecimalSeparator", QString(QChar(FormatSettings::DecimalSeparator)));
    add("ThousandSeparator", QString(QChar(FormatSettings::ThousandSeparator)));
    add("LocaleDecimalSeparator", locale.decimalPoint());
    add("LocaleThousandSeparator", locale.groupSeparator());
    add("MonetarySymbolLocal", locale.currencySymbol(QLocale::CurrencySymbol));
    add("MonetarySymbolIntl", locale.currencySymbol(QLocale::CurrencyIsoCode));
    add("DateSeparator", QString(QChar(FormatSettings::DateSeparator)));
    add("TimeSeparator", QString(QChar(FormatSettings::TimeSeparator)));
    add("ShortDateFormat", FormatSettings::ShortDateFormat.toString());
    add("TimeFormatString", FormatSettings::LongTimeFormat.toString());
    add("LocaleShortDateFormat", locale.dateFormat(QLocale::ShortFormat));
    add("LocaleLongDateFormat", locale.dateFormat(QLocale::LongFormat));
    add("LocaleTimeFormat", locale.timeFormat(QLocale::ShortFormat));
    add("AMDesignator", locale.amText());
    add("PMDesignator", locale.pmText());
    // Qt numbers Monday 1 to Sunday 7; the report has Monday 0 to Sunday 6.
    add("FirstDayOfWeek", QString::number(int(locale.firstDayOfWeek()) - 1));
    add("PositiveSign", locale.positiveSign());
    add("NegativeSign", locale.negativeSign());
    add("ISOAbbreviatedLangName", QLocale::languageToCode(locale.language(), QLocale::ISO639Part2));
    add("ISOAbbreviatedCountryName", QLocale::territoryToCode(locale.territory()));
}

void BdeLines(QStringList &lines) {
    TBdeInfo info;
    // Comes before the first line is added: if it throws, the section consists of its heading and
    // the error message.
    info.Refresh(true);
    lines << info.ConfigFile;
    // Versions are kept in hundredths: 520 is written as 5.20.
    lines << QStringLiteral("Engine Version = %1").arg(info.Version.Version / 100.0, 0, 'f', 2);
    lines << QStringLiteral("Interface Level = %1").arg(info.Version.InterfaceLevel / 100.0, 0, 'f', 2);
    lines << QStringLiteral("Version Date = %1").arg(info.Version.Date.toString(QStringLiteral("d.M.yyyy")));
    lines << QStringLiteral("Version Time = %1").arg(info.Version.Time.toString(QStringLiteral("hh:mm")));
    lines << QStringLiteral("Network Type = %1").arg(info.GetNetworkType());
    lines << QStringLiteral("Net User Name = %1").arg(info.GetNetUserName());
    lines << QStringLiteral("Language Driver = %1").arg(info.GetLanguageDriver());
    lines << QStringLiteral("Active Drivers = %1").arg(info.SysInfo.Drivers);
    lines << QStringLiteral("Active Clients = %1").arg(info.SysInfo.Clients);
    lines << QStringLiteral("Active Sessions = %1").arg(info.SysInfo.Sessions);
    lines << QStringLiteral("Active Databases = %1").arg(info.SysInfo.Databases);
    lines << QStringLiteral("Active Cursors = %1").arg(info.SysInfo.Cursors);
    lines << QStringLiteral("Buffer Size = %1 K").arg(info.SysInfo.BufSpace);
    lines << QStringLiteral("Heap Size = %1 K").arg(info.SysInfo.HeapSpace);
    // The path ends in a semicolon and the label completes it, as in \SYSTEM\INIT\;VERSION.
    auto values = [&lines](const QString &path, std::initializer_list<const char *> labels) {
        for (const char *label : labels) {
            QString value;
            // Caught for each value, so a key that cannot be read shows its error text and the
            // labels after it are still listed.
            try {
                value = GetBdeConfigValue(path + QString::fromLatin1(label));
            } catch (const std::exception &e) {
                value = QString::fromUtf8(e.what());
            }
            lines << QStringLiteral("  %1 = %2").arg(QString::fromLatin1(label), value);
        }
    };
    lines << QStringLiteral("* DRIVERS\\PARADOX\\INIT");
    values(QStringLiteral("\\DRIVERS\\PARADOX\\INIT\\;"), {"NET DIR", "VERSION", "TYPE", "LANGDRIVER"});
    values(QStringLiteral("\\DRIVERS\\PARADOX\\TABLE CREATE\\;"), {"LEVEL", "BLOCK SIZE", "FILL FACTOR"});
    lines << QStringLiteral("* SYSTEM\\INIT");
    values(QStringLiteral("\\SYSTEM\\INIT\\;"),
           {"AUTO ODBC", "DATA REPOSITORY", "DEFAULT DRIVER", "LANGDRIVER", "LOCAL SHARE",
            "LOW MEMORY USAGE LIMIT", "MAXBUFSIZE", "MAXFILEHANDLES", "MEMSIZE", "MINBUFSIZE",
            "SHAREDMEMLOCATION", "SHAREDMEMSIZE", "SQLQRYMODE", "SYSFLAGS", "VERSION"});
}

} // namespace

// Works on plain lists and asks no printing system itself. Current "B" with installed "A" and "B"
// gives "DefaultPrinter = B", "0 = A", "1 = B".
void PrinterLines(QStringList &lines, const QString &current, const QStringList &installed) {
    if (!current.isEmpty())
        lines << QStringLiteral("DefaultPrinter = ") + current;
    for (int i = 0; i < installed.size(); ++i)
        lines << QStringLiteral("%1 = %2").arg(i).arg(installed[i]);
}

QString ComposeSupportReport(const std::vector<TReportSection> &sections) {
    const QString separator(40, u'-');
    QString text = QStringLiteral("... zde můžete napsat svoje sdělení") + kReportCrLf + kReportCrLf +
                   separator + kReportCrLf;
    for (const TReportSection &section : sections) {
        // The heading is in the list before Fill runs, so it is printed even if Fill throws at
        // once.
        QStringList lines{section.Heading};
        QString failure;
        try {
            section.Fill(lines);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = QStringLiteral("Neznámá chyba");
        }
        text += lines.join(kReportCrLf);
        // The test is isNull and not isEmpty: an exception with an empty message gives an empty
        // but non-null string and still gets its line.
        if (!failure.isNull())
            text += kReportCrLf + failure;
        text += kReportCrLf + separator + kReportCrLf;
    }
    return text;
}

// Stores the functions without running them; the computer is read when ComposeSupportReport calls
// them.
std::vector<TReportSection> SupportReportSections() {
    return {
        {QStringLiteral("COMPUTER"), ComputerLines},
        {QStringLiteral("OPERATING SYSTEM"), OsLines},
        {QStringLiteral("PRINTERS"),
         [](QStringList &lines) {
             const QPrinterInfo current = QPrinterInfo::defaultPrinter();
             PrinterLines(lines, current.isNull() ? QString() : current.printerName(),
                          QPrinterInfo::availablePrinterNames());
         }},
        {QStringLiteral("NATIONAL SETTINGS"), NationalLines},
        {QStringLiteral("BDE"), BdeLines},
    };
}

void OdeslatHotline(const QString &viewerTitle) {
    QString text;
    {
        // The inner block ends the wait cursor before a message box, the mail program or the
        // viewer can appear.
        WaitCursor wait;
        text = ComposeSupportReport(SupportReportSections());
    }
    // A failed save is reported but does not stop the mailing. The file holds code page bytes,
    // while the mail and the viewer get the Unicode text.
    try {
        SaveBytesToFile(QDir(GetWrkDir()).filePath(QStringLiteral("email.txt")),
                        CodePage().encodeLossy(text));
    } catch (const std::exception &e) {
        MsgError(QString(), QString::fromUtf8(e.what()));
    }
    QString error;
    if (SendEmail(MakerContacts().EmailPodpora, QString(), text, {}, true, error)) {
        if (QWidget *window = QApplication::activeWindow())
            window->activateWindow();
        return;
    }
    MsgError(QString(), error);
    ShowRtfText(viewerTitle, text);
}
