#pragma once
// The windows of the start and the global actions that must not leave a record unsaved:
// the re-creation of the windows that were open at the last end, and the search for a data
// window with a record in edit.

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>

class TExIniFile;
class TfmAbs;
class TfmAbsDb;

// Creates the window through `create` and stores it in `form` when the key named like the
// class ("TfmFirmy") of section "StartUp" of the user's settings reads true; nothing when the
// window needs an open accounting unit and none is open, or when `form` holds a window already.
void CreateStartUpForm(TExIniFile &ini, const QString &className, QPointer<TfmAbs> &form, bool needsUnit,
                       const std::function<TfmAbs *()> &create);

// The first open data window with a dataset in edit, insert or set-key state; null when none.
TfmAbsDb *FindEditingDataForm();
// True when no data window holds an unsaved record; otherwise the information box that names
// the window, and false.
bool CheckNoUnsavedForm();
