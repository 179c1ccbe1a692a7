#pragma once
// A dataset header that reaches up into the library: the check must refuse it.
#include "platform/core/Strings.h"
#include "lib/TextUtils.h"
