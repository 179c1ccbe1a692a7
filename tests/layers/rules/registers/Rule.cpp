// A rule that reaches a widget through a window's header: the check must refuse it.
#include "lib/Plain.h"
#include "registers/Window.h"
