// A rule that includes the code uic generates for a form: refused.
#include "ui_Form.h"
