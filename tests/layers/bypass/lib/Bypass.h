#pragma once
// lib may use the datasets of platform/db, but not the engine beneath them.
#include "platform/db/TTable.h"
#include "platform/paradox/Table.h"
