#pragma once
// The nested wait cursor. Long operations wrap their work in BeginWaitCursor and
// EndWaitCursor (or a WaitCursor guard); only the outermost pair shows and removes the
// hourglass, so nested operations do not make it flicker. Main thread only.

// Shows the hourglass when no wait is running yet; counts the nesting.
void BeginWaitCursor();
// Ends one level; the last one puts back the cursor that was in force before the first
// BeginWaitCursor. An unmatched call does nothing.
void EndWaitCursor();

// Begins the wait cursor for its lifetime, so that an exception cannot leave it on.
class WaitCursor {
public:
    WaitCursor() { BeginWaitCursor(); }
    ~WaitCursor() { EndWaitCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};
