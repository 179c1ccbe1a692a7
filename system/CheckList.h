#pragma once
// A list of record-check messages (errors, warnings or tips): each line is a four-character
// code, one separating character and the text, with the field the message concerns (or none).

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <vector>

class TField;

struct TCheckLine {
    QString Text;
    QPointer<TField> Field;
};
using TCheckList = std::vector<TCheckLine>;

// A line of a list: the code, a blank and the text, concerning the field.
TCheckLine CheckLine(const char *code, const QString &text, TField *field);
