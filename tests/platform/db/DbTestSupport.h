#pragma once
// The dataset tests' fixture lives in the test-support library.
#include "tests/support/DbTestSupport.h"
