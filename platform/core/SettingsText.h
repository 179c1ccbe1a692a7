#pragma once
// Text that goes into one line of a settings file (the ini files, the engine's configuration):
// it must fit Windows-1250 and must not break the line, or the file would read back
// differently, or gain entries nobody wrote.

#include <QtCore/QString>

// Throws EConvertError naming the line break or the first character that does not fit.
void CheckSettingsText(const QString &text);

// The same for the name of an entry ("name=value"), which must not hold "=" either: the name
// would read back cut at it.
void CheckSettingsName(const QString &name);
