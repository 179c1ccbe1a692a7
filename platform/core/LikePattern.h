#pragma once
// The one matcher of LIKE patterns, shared by the filter texts of datasets and by local SQL:
// "%" any run of characters (also none), "_" exactly one character, `escape` (none when null)
// makes the next character literal. The whole text must match.

#include <QtCore/QString>
#include <QtCore/QStringView>

bool LikeMatch(QStringView text, QStringView pattern, QChar escape,
               Qt::CaseSensitivity cs = Qt::CaseSensitive);

// The literal of a pattern of the form "%literal%" (escapes resolved); false for any other
// pattern. Such a pattern is a plain search for the literal.
bool LikeContainsLiteral(QStringView pattern, QChar escape, QString &literal);
