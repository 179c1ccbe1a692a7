#pragma once
// The answer to a failed save of a table of the data modules (the modules' post-error
// handler): a duplicate key gets the program's own message under the table's label, the
// engine's box is suppressed, the record stays in edit and the focus moves to the control of
// the first field of the primary key. Other errors keep the engine's message.

#include "platform/db/DbTypes.h"

class EDatabaseError;
class TDataSet;

// For every key-violation entry of an engine error: the message list "Nesrovnalosti - <label>"
// with its one line, action := daAbort, and the first primary-key field asks its control to
// take the focus. Nothing for other errors.
void HandleKeyViolation(TDataSet *dataSet, const EDatabaseError &error, TDataAction &action);
