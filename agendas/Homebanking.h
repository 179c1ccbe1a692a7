#pragma once
// The code page of the homebanking files: the payment orders written for the bank and the
// statements read from it. Every homebanking file is converted through this one code page.

#include "platform/core/CodePage.h"

// Windows-1250.
CodePage KodovaniHomebankingu();
