#pragma once
// The program's errors for the event journal. Every error the program shows passes
// ShowException (and so the application's event loop); before the box appears it is handed to
// the error journal, which records it for technical support. The journal lives above this
// layer: while it records it registers itself in the application object (TGuardedApplication)
// and takes itself out when it stops. Without it the null journal answers: nobody records, and
// that is the ordinary state of a program whose journal is off, so it says nothing.

#include <exception>

class TErrorJournalProvider {
public:
    virtual ~TErrorJournalProvider() = default;
    // An error about to be shown to the user (never the silent abort, which is not shown).
    virtual void ErrorShown(const std::exception &error) = 0;
};

class TNullErrorJournal : public TErrorJournalProvider {
public:
    void ErrorShown(const std::exception &) override {}
};

// The error journal of the running application object: the registered one, else the null one
// (also when the application is no TGuardedApplication).
TErrorJournalProvider &ErrorJournal();
