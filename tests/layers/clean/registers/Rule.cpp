// A rule on headers without widgets.
#include "lib/Clean.h"
#include "platform/db/Relative.h"
