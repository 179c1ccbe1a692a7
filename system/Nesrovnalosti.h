#pragma once
// The discrepancies of a record's checks reach the user through this provider, as message boxes
// go through the message door: the rules name the subject, the lists and the windows in which a
// line's field may be shown, and never a window itself. The program registers the message list
// of the forms (caption "Nesrovnalosti - <subject>"; the line the user picks leads to the
// control of its field). Without it, in a run without windows (an import, a maintenance run, a
// year-end, a program assembled without the forms), the null provider writes every line to the
// log and answers as a user who cannot correct anything: errors refuse the record, warnings let
// it pass.

#include "system/CheckList.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class TNesrovnalostiProvider {
public:
    virtual ~TNesrovnalostiProvider() = default;
    // The lines of a refused record, which the user can only close.
    virtual void ShowList(const QString &subject, const TCheckList &list) = 0;
    // The errors and warnings of a record. False when both lists are empty (nothing shown);
    // else true when the record must not be saved: there are errors, or the user picked a
    // warning's line to correct it. The picked line's field is sought in the first open window
    // of the classes named (its detail control, else its grid column, else the window's first
    // control); with none of them open, the control bound to the field takes the focus.
    virtual bool Show(const QString &subject, const TCheckList &errors, const TCheckList &warnings,
                      const QStringList &okna) = 0;
};

class TNullNesrovnalosti : public TNesrovnalostiProvider {
public:
    void ShowList(const QString &subject, const TCheckList &list) override; // logged
    bool Show(const QString &subject, const TCheckList &errors, const TCheckList &warnings,
              const QStringList &okna) override; // logged; true exactly when there are errors
};

// The provider of the application object.
void ShowNesrovnalostiList(const QString &subject, const TCheckList &list);
bool ShowNesrovnalosti(const QString &subject, const TCheckList &errors, const TCheckList &warnings,
                       const QStringList &okna = {});
