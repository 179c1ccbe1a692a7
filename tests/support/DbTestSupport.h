#pragma once
// Shared helpers of the dataset tests: a temporary folder with small tables created through
// TTable, rows filled in one call, and a recorder of dataset events.

#include "platform/db/TDataSet.h"
#include "platform/db/TTable.h"
#include "tests/support/FileTestFolder.h"
#include "tests/support/QtPrinters.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace dbtest {

struct Col {
    const char *name;
    TFieldType type;
    int size = 0;
};

struct Ix {
    const char *name;
    const char *fields;
    TIndexOptions options = {};
};

class DbTest : public FileTestFolder {
protected:
    QString folder() const { return m_dir.path(); }
    // Creates a table: `primary` names the leading key fields ("" = unkeyed).
    void create(const QString &name, std::initializer_list<Col> cols, const QString &primary,
                std::initializer_list<Ix> indexes = {});
    // A new TTable on a table of the folder (owned by the test), not yet open.
    TTable *table(const QString &name);
    // Appends rows; each row gives the values of the first fields in order.
    void fill(TTable &t, std::initializer_list<QVariantList> rows);
    // The values of one field in the dataset's order, from the first record.
    QStringList column(TDataSet &ds, const QString &field);

    std::vector<std::unique_ptr<TTable>> m_tables;
};

// Records the events of a dataset as their names ("BeforePost", ...).
class EventRecorder {
public:
    explicit EventRecorder(TDataSet &ds);
    QStringList events;
    QString take() {
        const QString s = events.join(u' ');
        events.clear();
        return s;
    }
};

} // namespace dbtest
