#pragma once
// An upward include hidden behind a lower folder and "..": the check must refuse it.
#include "lib/Providers.h"
#include "lib/../registers/DmL.h"
