#pragma once
// Windows re-created at start-up: the user's settings file keeps, in section "StartUp", a key
// named like each window's class that is true when the window was open at the last end.

#include <QtCore/QString>

#include <functional>

class TExIniFile;
class TfmAbs;

// Creates the window through `create` when its key in "StartUp" reads true, unless it needs an
// open accounting unit and none is open, or it is open already (`existing`).
void CreateStartUpForm(TExIniFile &ini, const QString &className, TfmAbs *existing,
                       const std::function<void()> &create, bool needsUnit);
