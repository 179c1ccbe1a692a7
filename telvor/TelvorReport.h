#pragma once
// The printout of the tool's table of numbers: one block per row of taTel (the address, then
// the telephone, fax and mobile number with the new number and the error of each), headed by
// the unit being converted (report variable ZpracFirma) and what the list holds (Typ).

#include <QtCore/QString>

#include <memory>

class TReportTemplate;

// The dataset name the template reads.
inline const QString TelvorReportDataSet = QStringLiteral("taTel");

std::unique_ptr<TReportTemplate> BuildTelvorReport(const QString &zpracFirma, const QString &typ);
