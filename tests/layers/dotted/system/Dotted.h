#pragma once
// An upward include hidden behind a lower folder and "..": the check must refuse it.
#include "lib/../registers/DmL.h"
#include "lib/Providers.h"
