/*
 * Logs a change notice that no registered window provider receives.
 */
#include "registers/RegisterNotices.h"

#include "system/Logging.h"

TNullOknaRegistru::TNullOknaRegistru() : TNullProvider(lcSystem()) {}

void TNullOknaRegistru::RegistrZmenen(TDataSet *) {
    Unanswered("RegistrZmenen");
}
