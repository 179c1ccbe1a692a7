#pragma once
// A header without widgets.
#include <QtCore/QString>
