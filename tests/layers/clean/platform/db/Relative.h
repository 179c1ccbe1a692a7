#pragma once
// A relative include of a lower layer passes.
#include "../core/Strings.h"
