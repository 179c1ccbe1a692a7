#pragma once
// The support report: a plain-text message to the maker's technical support that starts with a
// line for the user's own text and then describes the computer, the operating system, the
// printers, the national settings and the database engine. It is saved as "email.txt" in the
// run's work folder and handed to the mail program; when that fails the viewer shows it.
//
// Linux sources: /proc/cpuinfo and /proc/meminfo, the mounted volumes (fixed, remote,
// removable, cdrom), the process's own memory (/proc/self/status, the allocator's figures) in
// place of the heap and memory status, the program's fixed Czech formats and the system locale
// (QLocale), the engine's own information (lib/BdeInfo.h). Figures that only Windows has are
// not written.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <utility>
#include <vector>

// One section: its heading and what fills its lines (it may throw; the lines written before
// stay and the error's message follows them).
struct TReportSection {
    QString Heading;
    std::function<void(QStringList &lines)> Fill;
};

// The whole message of the sections, lines separated by CR LF, each section followed by a
// separator line of 40 hyphens.
QString ComposeSupportReport(const std::vector<TReportSection> &sections);
// The five sections of this computer.
std::vector<TReportSection> SupportReportSections();

// The lines of the printers section: the current printer (none: no line), then every printer.
void PrinterLines(QStringList &lines, const QString &current, const QStringList &installed);

// Builds the report, saves it and hands it to the mail program (see above); viewerTitle is the
// title of the viewer that shows the text when the hand-over fails.
void OdeslatHotline(const QString &viewerTitle);
