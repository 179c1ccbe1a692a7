#include "agendas/AgendasSetup.h"

// The agendas' providers come with the services of their windows.
void RegisterAgendas() {}
