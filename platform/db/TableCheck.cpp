/*
 * Hands the maintenance jobs on table files to the paradox engine and turns its results into the
 * plain structs of this layer. Verification, rebuild and password calls pass straight through;
 * packing and the autoincrement search open the table themselves for the one call. No state is
 * kept between calls.
 */
#include "platform/db/TableCheck.h"

#include "platform/paradox/Cursor.h"
#include "platform/paradox/Passwords.h"
#include "platform/paradox/Scanner.h"
#include "platform/paradox/Table.h"
#include "platform/paradox/TableSalvage.h"

#include <algorithm>

namespace tablecheck {
namespace {

class Progress : public px::SalvageProgress {
public:
    explicit Progress(TTableCheckProgress *to) : m_to(to) {}
    // Without a receiver the answer is false, so the work runs to its end.
    bool step(int percent) override { return m_to && m_to->Step(percent); }

private:
    TTableCheckProgress *m_to;
};

} // namespace

std::vector<TTableProblem> VerifyTable(const QString &path, TTableCheckProgress *progress) {
    std::vector<TTableProblem> out;
    Progress told(progress);
    for (const px::VerifyProblem &p : px::verifyTable(path, &told))
        out.push_back({p.extension, p.code, p.message});
    return out;
}

TRebuildResult RebuildTable(const QString &path, const QString &workFolder, TTableCheckProgress *progress) {
    Progress told(progress);
    const px::SalvageResult r = px::salvageTable(path, workFolder, &told);
    return {r.kept, r.lostRecords, r.lostValues, r.duplicates};
}

bool IsRebuildLeftover(const QString &fileName) {
    return px::isRebuildLeftover(fileName);
}

void PackTable(const QString &path) {
    px::OpenOptions options;
    options.exclusive = true;
    px::Table::open(path, options)->pack();
}

std::optional<qint64> MaxAutoIncValue(const QString &path) {
    px::OpenOptions options;
    options.access = px::AccessMode::ReadOnly;
    const auto table = px::Table::open(path, options);
    int field = -1;
    // Stops at the first autoincrement field; field stays -1 when the table has none.
    for (int f = 0; f < table->fieldCount() && field < 0; ++f)
        if (table->field(f).type == px::FieldType::AutoInc)
            field = f;
    // Must come before the scan, whose maximum starts at 0: an empty table would otherwise answer
    // 0 instead of no value.
    if (field < 0 || table->recordCount() == 0)
        return std::nullopt;
    // A key led by the field has the highest value last.
    if (table->keyed() && field == 0) {
        px::Cursor cursor = table->cursor();
        if (cursor.last())
            return cursor.value(field).toLongLong();
    }
    // Reached when the field does not lead the primary key or the cursor finds no last record: the
    // whole table is read.
    qint64 maximum = 0;
    px::Scanner scan(*table);
    while (scan.next())
        maximum = std::max(maximum, scan.view().asInteger(field));
    return maximum;
}

quint32 PasswordChecksum(const QString &password) {
    return PxPasswordChecksum(password);
}

QString ProtectedTableNotWritten() {
    return px::protectedTableNotWritten();
}

} // namespace tablecheck
