#pragma once
// A user's rights list as one line of text ("Entita.Right=state" in key order), so that a test
// compares two lists and a failure shows which rights differ.

#include "system/Users.h"

#include <QtCore/QStringList>

inline QString RightsText(const TOpravneni &rights) {
    QStringList entries;
    for (auto it = rights.Entries().cbegin(); it != rights.Entries().cend(); ++it)
        entries << it.key() + u'=' + QString::number(it.value());
    return entries.join(u' ');
}
