#include "lib/FTable.h"

#include "lib/DataSetUtils.h"
#include "lib/Logging.h"
#include "lib/MarkedRows.h"
#include "lib/MessageBoxes.h"
#include "lib/StoreEvents.h"
#include "platform/db/TBooleanField.h"
#include "platform/db/TNumericFields.h"
#include "platform/db/TStringField.h"
#include "platform/ui/MessageService.h"

#include <QtCore/QtGlobal>

#include <exception>

namespace {

const QString kDeleteQuestion = QStringLiteral("Smazat záznam?");
const QString kPostQuestion =
    QStringLiteral("Chcete uložit rozpracovaný záznam?\n\nAno - uložit záznam\nNe - pokračovat v editaci");

// The marker in Tag of routines that cancel and re-insert a record internally.
constexpr int kTagKeepsAppendMode = 100;

[[noreturn]] void Violation(const char *text) {
    throw EAssertionFailed(QString::fromLatin1(text));
}

} // namespace

TFTable::TFTable(QObject *owner) : TTable(owner) {
    m_markedRows = new TMarkedRows(this);
}

TFTable::~TFTable() {
    if (m_storeEvents) {
        // A destructor cannot raise: reported, and the handlers go back before the table goes.
        qCritical("FStoreEvent neni nil v Destroy");
        try {
            m_storeEvents->AttachAll();
        } catch (const std::exception &e) {
            qCWarning(lcLib).noquote() << "handlers back on" << TableName() << ":" << MessageOf(e);
        } catch (...) {
            qCWarning(lcLib).noquote() << "handlers back on" << TableName() << "failed";
        }
        m_storeEvents.reset();
    }
    delete m_markedRows;
    m_markedRows = nullptr;
}

void TFTable::SetTableName(const QString &name) {
    // Only the file name: the folders of a path keep their spelling, which matters on Linux.
    const qsizetype slash = name.lastIndexOf(u'/');
    TTable::SetTableName(name.left(slash + 1) + name.mid(slash + 1).toUpper());
}

void TFTable::SetFlushAfterPost(bool on) {
    if (on == m_flushAfterPost)
        return;
    m_flushAfterPost = on;
    if (Active())
        FlushBuffers();
}

QColor TFTable::MarkColor() const {
    return m_markedRows->MarkColor();
}

void TFTable::SetMarkColor(const QColor &color) {
    m_markedRows->SetMarkColor(color);
}

// --- continuous entry ----------------------------------------------------------------------

void TFTable::SetAppendMode(bool on) {
    if (on == m_appendMode)
        Violation("Nasobne volani AppendMode:=... (just for your info:)");
    if (Editing()) {
        if (!on) {
            m_appendMode = false;
            if (Modified())
                Post();
            else
                Cancel();
        } else {
            if (Modified())
                Post();
            else
                Refresh(); // ends the untouched edit and re-reads the records
            m_appendMode = true;
            Append();
        }
        return;
    }
    if (on) {
        m_appendMode = true;
        try {
            Append();
        } catch (const EAbort &) { // a refusal: no continuous entry, nothing to say
            m_appendMode = State() == dsInsert;
        } catch (...) { // a real error: the user must learn why
            m_appendMode = State() == dsInsert;
            throw;
        }
        return;
    }
    // Still on outside an edit: the Append after a post failed, or the table was closed during
    // continuous entry. Switching off simply ends it.
    m_appendMode = false;
}

// --- events --------------------------------------------------------------------------------

void TFTable::DoBeforeInsert() {
    if (m_exMode.testFlag(emNoInsert))
        throw EAbort();
    TTable::DoBeforeInsert();
}

void TFTable::DoOnNewRecord() {
    TTable::DoOnNewRecord(); // master-link fields, then the user's handler
    Fire(OnSysNewRecord);
}

void TFTable::DoBeforeEdit() {
    m_editBookmark = GetBookmark();
    TTable::DoBeforeEdit();
    Fire(OnSysBeforeEdit);
}

void TFTable::DoBeforePost() {
    if (m_confirmUsrPost &&
        MessageService::show(kPostQuestion, m_displayLabel, mb::YESNO | mb::ICONQUESTION) != IDYES)
        throw EAbort();
    TTable::DoBeforePost();
    // The user's handler posted or cancelled the record itself: that post ran every step.
    if (!Editing())
        return;
    if (m_initNullValues)
        FillNullFields();
    Fire(OnSysBeforePost);
}

void TFTable::FillNullFields() {
    for (TField *f : Fields()) {
        if (f->FieldKind() != fkData || !f->IsNull() || !f->CanModify())
            continue; // the autoincrement field belongs to the engine
        if (qobject_cast<TNumericField *>(f))
            f->SetAsVariant(0); // the integer 0 in every numeric kind (float, money, BCD, ...)
        else if (qobject_cast<TStringField *>(f))
            f->SetAsString(QString());
        else if (qobject_cast<TBooleanField *>(f))
            f->SetAsBoolean(false);
    }
}

void TFTable::DoAfterPost() {
    if (m_flushAfterPost)
        FlushBuffers();
    m_lastBookmark = GetBookmark();
    TTable::DoAfterPost();
    if (m_appendMode) {
        Append();
        throw EAbort();
    }
}

void TFTable::DoBeforeDelete() {
    if (m_exMode.testFlag(emNoDelete))
        throw EAbort();
    Fire(OnSysBeforeDelete);
    if (m_confirmUsrDelete &&
        MessageService::show(kDeleteQuestion, m_displayLabel, mb::YESNO | mb::ICONQUESTION) != IDYES)
        throw EAbort();
    TTable::DoBeforeDelete();
}

void TFTable::DoAfterCancel() {
    m_lastBookmark = GetBookmark();
    TTable::DoAfterCancel();
    if (m_appendMode && Tag() != kTagKeepsAppendMode)
        m_appendMode = false;
}

void TFTable::DoAfterOpen() {
    m_lastBookmark = GetBookmark();
    Fire(OnSysAfterOpen);
    TTable::DoAfterOpen();
}

void TFTable::DoAfterScroll() {
    m_editBookmark.clear();
    m_lastBookmark = GetBookmark();
    TTable::DoAfterScroll();
}

// --- exclusive reopen and batch mode -------------------------------------------------------

bool TFTable::OpenExclusive() {
    if (Active() && Exclusive())
        return true;
    const bool wasActive = Active();
    const bool wasExclusive = Exclusive();
    Close();
    for (;;) {
        try {
            SetExclusive(true);
            Open();
            break;
        } catch (const EDatabaseError &e) {
            if (MsgInfo(QString(), e.Message() + QStringLiteral("\nZkusit znovu ?"), mb::OKCANCEL) == IDOK)
                continue;
            SetExclusive(wasExclusive);
            SetActive(wasActive);
            break;
        }
    }
    // Giving up may leave the table open again, but shared: that is no success.
    return Active() && Exclusive();
}

bool TFTable::OpenForBatch(bool exclusive) {
    if (m_storeEvents)
        Violation("FStoreEvents neni nil v OpenForBatch");
    m_batchSaved = {Filtered(), Active(), Exclusive(), m_confirmUsrPost, AutoCalcFields(), m_flushAfterPost};
    DisableControls();
    try {
        SetFiltered(false);
        m_confirmUsrPost = false;
        SetAutoCalcFields(false);
        SetFlushAfterPost(false);
        m_storeEvents = std::make_unique<TStoreEvents>(this);
        m_storeEvents->DetachAll();
        if (exclusive && !OpenExclusive())
            throw Exception(QStringLiteral("nelze otevrit exclusive"));
        return true;
    } catch (...) {
        try {
            EndBatch();
        } catch (const std::exception &e) { // the caller learns of the failure from the result
            qCWarning(lcLib).noquote() << "ending the batch work on" << TableName() << ":" << MessageOf(e);
        }
        return false;
    }
}

void TFTable::CloseForBatch() {
    if (!m_storeEvents)
        Violation("FStoreEvents je nil v OpenForBatch");
    EndBatch();
}

void TFTable::EndBatch() {
    // Reopening may fail (another program took the table meanwhile); everything that cannot
    // fail is restored all the same, then the error goes on.
    std::exception_ptr error;
    try {
        if (Exclusive() && !m_batchSaved.exclusive) {
            Close();
            SetExclusive(false);
        }
        SetFiltered(m_batchSaved.filtered);
        SetActive(m_batchSaved.active);
    } catch (...) {
        error = std::current_exception();
    }
    m_confirmUsrPost = m_batchSaved.confirmUsrPost;
    SetAutoCalcFields(m_batchSaved.autoCalcFields);
    try {
        SetFlushAfterPost(m_batchSaved.flushAfterPost);
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }
    if (m_storeEvents) {
        m_storeEvents->AttachAll();
        m_storeEvents.reset();
    }
    EnableControls();
    if (error)
        std::rethrow_exception(error);
}

// --- work records --------------------------------------------------------------------------

int TFTable::WorkRecordCount() const {
    return m_markedRows->Count() > 0 ? m_markedRows->Count() : RecordCount();
}

void TFTable::WorkFirst() {
    if (m_markedRows->Count() > 0)
        m_markedRows->First();
    else
        First();
}

void TFTable::WorkNext() {
    if (m_markedRows->Count() > 0)
        m_markedRows->Next();
    else
        Next();
}

bool TFTable::WorkEof() const {
    return m_markedRows->Count() > 0 ? m_markedRows->Eof() : Eof();
}

bool TFTable::DoIsInDTInterval() {
    bool isIn = true;
    if (OnIsInDTInterval)
        OnIsInDTInterval(this, isIn);
    return isIn;
}
