#pragma once
// Includes of its own layer and lower ones only.
#include <QtCore/QString>
#include "lib/Other.h"
#include "platform/core/Strings.h"
