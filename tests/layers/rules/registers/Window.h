#pragma once
// A window of the registers: its target may use widgets, its rules may not.
#include <QtWidgets/QWidget>
