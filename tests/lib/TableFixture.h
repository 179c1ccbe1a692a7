#pragma once
// The tables of the dataset tests (tests/platform/db/DbTestSupport.h), opened on request, and
// the paths of other files in their folder.

#include "tests/platform/db/DbTestSupport.h"

class TableFixture : public dbtest::DbTest {
protected:
    using Col = dbtest::Col;
    using Ix = dbtest::Ix;

    TTable *Table(const QString &name, bool open = true) {
        TTable *t = table(name);
        if (open)
            t->Open();
        return t;
    }
    QString Path(const QString &name) const { return folder() + u'/' + name; }
};
