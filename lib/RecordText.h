#pragma once
// The record text of the templates: how a field's value is written into it and read back, the
// same on every machine whatever its regional settings.
//
// A line is "<name>=<value>", lines separated by CR LF. Values have fixed forms: dates
// dd.mm.yyyy, times hh:nn:ss, numbers with a decimal comma and no thousands separator, other
// values as the field's text. A value of several lines (a memo) continues on lines that begin
// with a tab, one tab per further line; a field line never begins with one, so every value
// comes back whole.
//
// Reading is strict: a text that cannot be used raises ETemplateError naming the line before
// anything is made from it.

#include "platform/core/Exceptions.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

class TDataSet;
class TField;

// A template text that cannot be used; the message names the line and what is wrong with it.
class ETemplateError : public Exception {
public:
    using Exception::Exception;
};

// One field line of a record text: the name before the first "=", the value after it (with its
// continuation lines) and the line as written (for messages).
struct TTemplateLine {
    QString Name;
    QString Value;
    QString Text;
};

// The field's value in its fixed form; empty for Null.
QString TemplateValue(const TField *field);
// The field's line with the prefix before its name ("@2" makes "@2Castka=1000").
QString TemplateLine(const TField *field, const QString &prefix = QString());

// The field lines of a record text in order. Empty lines are passed over; a line without a name
// before "=" raises ETemplateError.
std::vector<TTemplateLine> ReadTemplateLines(const QString &text);
// The first line of the name (any letter case); null when the text has none.
const TTemplateLine *FindTemplateLine(const std::vector<TTemplateLine> &lines, const QString &name);

// Raises ETemplateError for the line when its value is no value of the field in the fixed forms
// (an empty value empties any field; a text longer than a stored text field is none).
void CheckTemplateValue(const TField *field, const TTemplateLine &line);
// The same for every line that names a field of the dataset (the fields a template leaves alone
// too: a damaged line is a damaged template).
void CheckTemplateLines(const TDataSet *dataSet, const std::vector<TTemplateLine> &lines);
// Writes a value in the fixed forms into the field (an empty value empties it).
void SetTemplateValue(TField *field, const QString &value);
// The lines of a text broken at CR LF, LF or CR.
QStringList SplitTemplateText(const QString &text);
