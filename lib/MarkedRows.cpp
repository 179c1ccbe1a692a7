#include "lib/MarkedRows.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/Logging.h"
#include "lib/RecordKeys.h"
#include "lib/TextUtils.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/MessageService.h"

#include <algorithm>

namespace {

bool IsQuotedKind(const TField *f) {
    switch (f->DataType()) {
    case ftString:
    case ftDate:
    case ftTime:
    case ftDateTime:
        return true;
    default:
        return false;
    }
}

} // namespace

TMarkedRows::TMarkedRows(QObject *owner) : QObject(owner), m_table(qobject_cast<TFTable *>(owner)) {
    if (!m_table)
        throw EAssertionFailed(QStringLiteral("AOwner is not of TFTable type"));
}

TMarkedRows::~TMarkedRows() = default;

void TMarkedRows::Changed() {
    ResetCache();
    m_table->DataEvent(deLayoutChange);
}

void TMarkedRows::ResetCache() const {
    m_cacheBookmark.clear();
    m_cachePos = -1;
    m_cacheFound = false;
}

bool TMarkedRows::FindBookmark(const TBookmark &bookmark, int &index) const {
    if (m_cachePos >= 0 && bookmark == m_cacheBookmark) {
        index = m_cachePos;
        return m_cacheFound;
    }
    int lo = 0;
    int hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = m_table->CompareBookmarks(m_list.at(mid), bookmark);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                lo = mid;
                found = true;
            }
        }
    }
    index = lo;
    m_cacheBookmark = bookmark;
    m_cachePos = lo;
    m_cacheFound = found;
    return found;
}

bool TMarkedRows::IsCurrentMarked() const {
    int index;
    return FindBookmark(m_table->GetBookmark(), index);
}

void TMarkedRows::SetCurrentMarked(bool value) {
    const TBookmark current = m_table->GetBookmark();
    if (current.isEmpty())
        return;
    int index;
    if (FindBookmark(current, index) == value)
        return;
    if (value)
        m_list.insert(index, current);
    else
        m_list.removeAt(index);
    Changed();
}

void TMarkedRows::ToggleCurrent() {
    SetCurrentMarked(!IsCurrentMarked());
}

void TMarkedRows::Clear() {
    if (m_list.isEmpty())
        return;
    m_list.clear();
    m_bof = false;
    m_eof = true;
    Changed();
}

void TMarkedRows::ClearIfAny() {
    if (Count() > 0)
        Clear();
}

void TMarkedRows::SelectOnClick(Qt::KeyboardModifiers shift) {
    ControlsDisabled quiet(m_table);
    if (shift.testFlag(Qt::ControlModifier)) {
        ToggleCurrent();
    } else if (Count() == 1 && IsCurrentMarked()) {
        ToggleCurrent();
    } else {
        Clear();
        SetCurrentMarked(true);
        m_bof = true;
        m_eof = false;
    }
}

void TMarkedRows::MarkAll() {
    ControlsDisabled quiet(m_table);
    m_table->CheckBrowseMode();
    const TBookmark current = m_table->GetBookmark();
    for (m_table->First(); !m_table->Eof(); m_table->Next()) {
        const TBookmark bookmark = m_table->GetBookmark();
        int index;
        if (!FindBookmark(bookmark, index))
            m_list.insert(index, bookmark);
        ResetCache();
    }
    if (!current.isEmpty())
        m_table->GotoBookmark(current);
    Changed();
}

void TMarkedRows::MarkRange(const TBookmark &a, const TBookmark &b) {
    ControlsDisabled quiet(m_table);
    if (m_table->CompareBookmarks(a, b) == 0) {
        ToggleCurrent();
        return;
    }
    const bool aFirst = m_table->CompareBookmarks(a, b) < 0;
    const TBookmark &low = aFirst ? a : b;
    const TBookmark &high = aFirst ? b : a;
    m_table->GotoBookmark(a);
    const bool state = IsCurrentMarked(); // record a decides for the whole range
    m_table->GotoBookmark(low);
    SetCurrentMarked(state);
    while (m_table->CompareBookmarks(m_table->GetBookmark(), high) < 0) {
        m_table->Next();
        SetCurrentMarked(state);
        if (m_table->CompareBookmarks(m_table->GetBookmark(), high) == 0 || m_table->Eof())
            break;
    }
    m_table->GotoBookmark(b);
}

// --- navigation ----------------------------------------------------------------------------

void TMarkedRows::LeaveEditing() {
    // A pending edit is posted here, so that its errors are not mistaken for a lost mark.
    if (!m_list.isEmpty())
        m_table->CheckBrowseMode();
}

bool TMarkedRows::TryGoto(const TBookmark &bookmark) {
    try {
        m_table->GotoBookmark(bookmark);
        return true;
    } catch (const EDatabaseError &) { // the record is gone or outside the range or filter
        return false;
    }
}

int TMarkedRows::ClampedCurrentPos() const {
    int p;
    FindBookmark(m_table->GetBookmark(), p);
    return qBound(0, p, Count() - 1);
}

bool TMarkedRows::First() {
    LeaveEditing();
    for (int i = 0; i < Count(); ++i) {
        if (TryGoto(m_list.at(i))) {
            m_bof = true;
            m_eof = false;
            return true;
        }
    }
    m_eof = true;
    return false;
}

bool TMarkedRows::Last() {
    LeaveEditing();
    for (int i = Count() - 1; i >= 0; --i) {
        if (TryGoto(m_list.at(i))) {
            m_bof = false;
            m_eof = true;
            return true;
        }
    }
    m_bof = true;
    return false;
}

bool TMarkedRows::Next() {
    LeaveEditing();
    const TBookmark current = m_table->GetBookmark();
    for (int i = ClampedCurrentPos(); i < Count(); ++i) {
        const TBookmark mark = m_list.at(i);
        if (m_table->CompareBookmarks(mark, current) > 0 && TryGoto(mark)) {
            m_bof = m_eof = false;
            return true;
        }
    }
    m_bof = false;
    m_eof = true;
    return false;
}

bool TMarkedRows::Prior() {
    LeaveEditing();
    const TBookmark current = m_table->GetBookmark();
    for (int i = ClampedCurrentPos(); i >= 0 && i < Count(); --i) {
        const TBookmark mark = m_list.at(i);
        if (m_table->CompareBookmarks(mark, current) < 0 && TryGoto(mark)) {
            m_bof = m_eof = false;
            return true;
        }
    }
    m_bof = true;
    m_eof = false;
    return false;
}

// --- texts of the marks --------------------------------------------------------------------

QString TMarkedRows::BuildCondition(const QString &alias, bool sql) {
    const std::optional<TIndexDef> primary = GetPrimaryIndexDef(m_table);
    if (!primary)
        return {};
    WaitCursor wait;
    ControlsDisabled quiet(m_table);
    std::vector<TField *> fields;
    for (const QString &name : primary->Fields.split(u';', Qt::SkipEmptyParts)) {
        TField *f = sql ? m_table->FindField(name) : m_table->FieldByName(name);
        if (!f)
            throw EAssertionFailed(QStringLiteral("Udaj nenalezen"));
        fields.push_back(f);
    }
    const auto nameOf = [&](const TField *f) {
        return sql && !alias.isEmpty() ? alias + u'.' + QuoteText(f->FieldName()) : f->FieldName();
    };
    const auto valueOf = [](TField *f) { return IsQuotedKind(f) ? QuoteText(f->AsString()) : f->AsString(); };
    // One mark tested field by field: ((A='x')and(B IS NULL)).
    const auto termsOf = [&] {
        QStringList terms;
        for (TField *f : fields)
            terms << (f->IsNull() ? QStringLiteral("(%1 IS NULL)").arg(nameOf(f))
                                  : QStringLiteral("(%1=%2)").arg(nameOf(f), valueOf(f)));
        return terms.size() == 1 ? terms.front() : u'(' + terms.join(QStringLiteral("and")) + u')';
    };
    const QString orSeparator = sql ? QStringLiteral("or\r\n") : QStringLiteral("or");
    QString result;
    if (!sql) {
        for (First(); !Eof(); Next())
            result += (result.isEmpty() ? QString() : orSeparator) + termsOf();
        return result;
    }
    // In SQL one IN list however many marks there are (an OR term per mark makes a statement
    // many times longer): A IN (…) for one key field, the row value (A,B) IN ((…),(…)) for
    // several. A mark with a Null key value cannot match in a list; it keeps its own test.
    QStringList values;
    QStringList nullMarks;
    for (First(); !Eof(); Next()) {
        const bool anyNull = std::any_of(fields.begin(), fields.end(), [](TField *f) { return f->IsNull(); });
        if (anyNull) {
            nullMarks << termsOf();
            continue;
        }
        QStringList row;
        for (TField *f : fields)
            row << valueOf(f);
        values << (fields.size() == 1 ? row.front() : u'(' + row.join(u',') + u')');
    }
    if (!values.isEmpty()) {
        QStringList names;
        for (const TField *f : fields)
            names << nameOf(f);
        const QString left = fields.size() == 1 ? names.front() : u'(' + names.join(u',') + u')';
        result = QStringLiteral("(%1 IN (%2))").arg(left, values.join(QStringLiteral(",\r\n")));
    }
    nullMarks.removeDuplicates();
    for (const QString &term : nullMarks)
        result += (result.isEmpty() ? QString() : orSeparator) + term;
    return result;
}

QString TMarkedRows::GetSQLCondition(const QString &alias) {
    return BuildCondition(alias, true);
}

QString TMarkedRows::GetFilterText() {
    return BuildCondition(QString(), false);
}

// --- deleting ------------------------------------------------------------------------------

void TMarkedRows::DeleteMarked() {
    if (m_table->ConfirmUsrDelete() &&
        MessageService::show(QStringLiteral("Smazat označené záznamy?"), m_table->DisplayLabel(),
                             mb::YESNO | mb::ICONQUESTION) != IDYES)
        return;
    // Each record was confirmed by the question above.
    const bool confirm = m_table->ConfirmUsrDelete();
    m_table->SetConfirmUsrDelete(false);
    // All or nothing: the deletes run in one transaction of the table's database, so a record
    // another station holds (or any other refusal) rolls back those already deleted. Inside a
    // transaction someone else started, that transaction decides.
    TDatabase *db = m_table->Database();
    const bool own = db && !db->InTransaction();
    try {
        if (own)
            db->StartTransaction();
        for (int i = Count() - 1; i >= 0; --i) {
            m_table->GotoBookmark(m_list.at(i));
            m_table->Delete();
        }
        if (own)
            db->Commit();
    } catch (...) {
        if (own && db->InTransaction()) {
            try {
                db->Rollback();
                m_table->Refresh(); // the deleted records are back
            } catch (const Exception &e) {
                qCWarning(lcLib) << "rollback of deleting marked records failed:" << e.Message();
            }
        }
        m_table->SetConfirmUsrDelete(confirm);
        ResetCache();
        m_bof = false;
        m_eof = true;
        throw;
    }
    m_list.clear();
    Changed();
    m_table->SetConfirmUsrDelete(confirm);
    m_bof = false;
    m_eof = true;
}

// --- adapter -------------------------------------------------------------------------------

TMarkedRows *TInterfaceToMarkedRows::MarkedRowsOf(const TDataSource *source) {
    auto *table = source ? qobject_cast<TFTable *>(source->DataSet()) : nullptr;
    return table ? table->MarkedRows() : nullptr;
}
