#pragma once
// The same upward include written as a relative path: the check must refuse it too.
#include "../core/Strings.h"
#include "../../lib/TextUtils.h"
