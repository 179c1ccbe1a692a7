#pragma once
// The template file: JSON of our own format (docs/report-template-format.md), kept under the
// names the report definitions give (".qr2", its backup ".qro").
//
//   {"format": "varnel-sestava", "version": 1, "report": {...}}
//
// Loading tells apart:
//   Loaded    our format, read and compiled;
//   Foreign   no tag of ours (another program's template, a binary file): the caller treats
//             the template as absent;
//   Damaged   our tag, but the file cannot be read as a template (cut, broken JSON, values of
//             a wrong type): a Czech message naming the file;
//   Newer     a version above ReportTemplateVersion: refused with a message;
//   Refused   readable, but an expression does not parse, names an unknown function, an
//             element is of an unknown kind, or a name repeats: the message names the element
//             and the position.
// Saving writes the whole file beside the old one and renames it over, so a failed save leaves
// the old file whole.

#include "platform/report/ReportModel.h"

#include <QtCore/QByteArray>

#include <memory>

inline const QString ReportTemplateFormat = QStringLiteral("varnel-sestava");
constexpr int ReportTemplateVersion = 1;
// Only a regular file up to this size is read as a template: a device, a FIFO, a folder or a
// larger file is refused at once as a template that cannot be opened (Damaged, with the reason).
constexpr qint64 ReportTemplateSizeLimit = 128 * 1024 * 1024;

enum class TReportTemplateStatus { Loaded, Foreign, Damaged, Newer, Refused };

struct TReportTemplateLoad {
    TReportTemplateStatus status = TReportTemplateStatus::Foreign;
    std::unique_ptr<TReportTemplate> report; // Loaded only
    QString message;                         // Damaged, Newer, Refused
};

TReportTemplateLoad LoadReportTemplate(const QString &fileName);
TReportTemplateLoad ParseReportTemplate(const QByteArray &bytes, const QString &fileName);
// The loaded template; any other outcome throws EReportError with its message (a foreign file:
// "Soubor %1 není předloha sestavy.").
std::unique_ptr<TReportTemplate> ReadReportTemplate(const QString &fileName);

QByteArray ReportTemplateJson(const TReportTemplate &report);

// One element, one band or the report's own properties as the file keeps them (the designer
// keeps its undo steps in this form). A band's object holds its elements unless left out; the
// report's holds everything but its bands. Reading throws EReportError as loading does; nothing
// is compiled.
QJsonObject ReportElementJson(const TReportElement &element);
std::unique_ptr<TReportElement> ReadReportElement(const QJsonObject &json);
QJsonObject ReportBandJson(const TReportBand &band, bool withElements = true);
std::unique_ptr<TReportBand> ReadReportBand(const QJsonObject &json);
QJsonObject ReportPropertiesJson(const TReportTemplate &report);
// Takes the report's own properties from the object (bands stay as they are).
void ReadReportProperties(TReportTemplate &report, const QJsonObject &json);
// Throws EInOutError with a Czech message when the file cannot be written.
void SaveReportTemplate(const TReportTemplate &report, const QString &fileName);
