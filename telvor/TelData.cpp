/*
 * Loads a unit's address book into a temporary table, converts the telephone fields there and
 * writes the results back. Old values, new values and errors of an address share one row of taTel,
 * keyed by Firma, and the same key leads WriteBack to the address again. LoadAndConvert fills the
 * rows and runs ConvertRow on them; ConvertAll can repeat the conversion, since the old values
 * stay in the row; WriteBack comes last and is the one step that changes the address book. Scope
 * objects end the progress and give the controls back even when an exception leaves a step.
 */
#include "telvor/TelData.h"

#include "lib/FilePaths.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "telvor/CommaText.h"
#include "telvor/Logging.h"
#include "telvor/PhoneConversion.h"

#include <QtCore/QDir>
#include <QtCore/QSaveFile>

namespace {

// A field of taTel: its name and its length in characters. The list drives both the table's
// creation and the export, so its order is the order of the exported columns.
struct TelColumn {
    const char16_t *name;
    int size;
};

// The fields of taTel. The new values hold whatever the conversion gives (up to 50
// characters, a failed number in braces) and the errors every message of a field's numbers.
constexpr TelColumn kTelColumns[] = {
    {u"Firma", 5},          {u"Nazev", 50},     {u"Prijmeni", 20},    {u"UTO", 4},      {u"Telefon", 25},
    {u"Fax", 25},           {u"Mobil", 25},     {u"TelefonNovy", 50}, {u"FaxNovy", 50}, {u"MobilNovy", 50},
    {u"ChybaTelefon", 255}, {u"ChybaFax", 255}, {u"ChybaMobil", 255},
};

// The address fields copied into taTel.
constexpr const char16_t *kAddressFields[] = {u"Firma",   u"Nazev", u"Prijmeni", u"UTO",
                                              u"Telefon", u"Fax",   u"Mobil"};

// Ties an old number to its new value and its error. `source` names the field in taTel and in the
// address book alike: WriteBack puts `target` of the one into `source` of the other. `mobile`
// keeps the UTO from being put in front.
struct PhoneColumns {
    const char16_t *source;
    const char16_t *target;
    const char16_t *error;
    bool mobile;
};

constexpr PhoneColumns kPhoneColumns[] = {
    {u"Telefon", u"TelefonNovy", u"ChybaTelefon", false},
    {u"Fax", u"FaxNovy", u"ChybaFax", false},
    {u"Mobil", u"MobilNovy", u"ChybaMobil", true},
};

// The length of a number in the address book.
constexpr int kAddressPhoneLength = 25;

TField *Field(const TTable &table, const char16_t *name) {
    return table.FieldByName(QString::fromUtf16(name));
}

QString Text(const TTable &table, const char16_t *name) {
    return Field(table, name)->AsString();
}

// Ends a step of the progress however the step ends.
class ProgressScope {
public:
    // If Begin throws, the object was never made and End is not called.
    ProgressScope(TTelvorProgress &progress, const QString &text, int total) : m_progress(progress) {
        m_progress.Begin(text, total);
    }
    ~ProgressScope() { m_progress.End(); }
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;

private:
    TTelvorProgress &m_progress;
};

// Holds a dataset's controls back for a scope.
class ControlsHeld {
public:
    // Declared before the ProgressScope in the steps below, so the progress ends first and the
    // controls come back after it.
    explicit ControlsHeld(TTable &table) : m_table(table) { m_table.DisableControls(); }
    ~ControlsHeld() { m_table.EnableControls(); }
    ControlsHeld(const ControlsHeld &) = delete;
    ControlsHeld &operator=(const ControlsHeld &) = delete;

private:
    TTable &m_table;
};

} // namespace

// `m_folder` is declared before `m_taTel`, so the folder exists before the table is placed in it
// and outlives the table object. The fields and the index must be defined before CreateTable,
// which works from them.
TTelData::TTelData() : m_taTel(std::make_unique<TTable>()) {
    if (!m_folder.isValid())
        throw EInOutError(QStringLiteral("Dočasnou složku pro tabulku telefonních čísel nelze založit: %1.")
                              .arg(m_folder.errorString()));
    m_taTel->setObjectName(QStringLiteral("taTel"));
    m_taTel->SetDatabaseName(m_folder.path());
    m_taTel->SetTableName(QStringLiteral("TELEFONY.DB"));
    for (const TelColumn &c : kTelColumns)
        m_taTel->FieldDefs()->Add(QString::fromUtf16(c.name), ftString, c.size);
    // Keyed by the address, as the address book is: the rows come in its order, and the grid
    // can sort by any column.
    m_taTel->IndexDefs()->Add(QString(), QStringLiteral("Firma"), ixPrimary);
    m_taTel->CreateTable();
    m_taTel->Open();
}

// The members go after this body, the folder last, so the table is closed by the time
// QTemporaryDir removes its files.
TTelData::~TTelData() {
    m_taTel->Close();
}

QString TTelData::AddressBookFolder(const QString &dataFolder) {
    return ExpandLongPath(AddBackslash(dataFolder) + QStringLiteral("LDATA/S"));
}

bool TTelData::HasAddressBook(const QString &dataFolder) {
    return EntryExists(AddressBookFolder(dataFolder) + QStringLiteral("/LADRESY.DB"));
}

void TTelData::Clear() {
    // Emptying drops the indexes a sort made: the rows go back to the address book's order.
    m_taTel->SetIndexName(QString());
    m_taTel->EmptyTable();
}

// `AlreadyConverted` starts true and a single old-looking address makes it false. It is therefore
// also true when there was no address book, or no address with a number in it.
TTelvorLoad TTelData::LoadAndConvert(const QString &dataFolder, bool grouping, TTelvorProgress &progress) {
    TTelvorLoad result;
    result.AlreadyConverted = true;
    TTable &tel = *m_taTel;
    if (HasAddressBook(dataFolder)) {
        TTable adresar;
        adresar.SetDatabaseName(AddressBookFolder(dataFolder));
        adresar.SetTableName(QStringLiteral("LADRESY.DB"));
        // Loading does not write to the address book; WriteBack opens a table of its own for that.
        adresar.SetReadOnly(true);
        adresar.Open();
        {
            ControlsHeld held(tel);
            Clear();
            ProgressScope scope(progress,
                                QStringLiteral("Probíhá načítání a přečíslování telefonních čísel ..."),
                                adresar.RecordCount());
            for (adresar.First(); !adresar.Eof(); adresar.Next()) {
                const QString telefon = Text(adresar, u"Telefon");
                // An address without a number gets no row, so WriteBack leaves it and its UTO
                // untouched.
                if (!telefon.isEmpty() || !Text(adresar, u"Fax").isEmpty() ||
                    !Text(adresar, u"Mobil").isEmpty()) {
                    // WriteBack empties the UTO of an address whose numbers it wrote, so a UTO
                    // still there, or a Telefon with the old leading "0", marks one not yet
                    // converted in full. Fax and Mobil have no say in this.
                    if (telefon.startsWith(u'0') || !Text(adresar, u"UTO").isEmpty())
                        result.AlreadyConverted = false;
                    tel.Append();
                    for (const char16_t *name : kAddressFields)
                        Field(tel, name)->SetAsString(Text(adresar, name));
                    // Reads the old values from the current row, so they must be set first, and
                    // Post has to wait for the new ones.
                    ConvertRow(grouping);
                    tel.Post();
                }
                // A stop empties the table again, so that part of an address book is not taken for
                // the whole.
                if (progress.Step()) {
                    Clear();
                    result.Stopped = true;
                    break;
                }
            }
        }
        adresar.Close();
    }
    tel.First();
    return result;
}

// Neither starts an edit nor posts: the caller does both. It sets just the new values and the
// errors, so it can run again on the same row after an old number, the UTO or the area-code table
// has changed.
void TTelData::ConvertRow(bool grouping) {
    TTable &tel = *m_taTel;
    const QString uto = Text(tel, u"UTO");
    for (const PhoneColumns &p : kPhoneColumns) {
        TConvertedField converted = ConvertField(m_kordan, uto, Text(tel, p.source), p.mobile, grouping);
        // A conversion may succeed and still be too long for the address book: two grouped
        // numbers, "466 123 456, 466 123 457", take 24 characters and fit, three take 37. The
        // value stays in taTel with this message beside it; an error of the conversion itself has
        // precedence.
        if (converted.error.isEmpty() && converted.value.size() > kAddressPhoneLength)
            converted.error = QStringLiteral("Nové číslo je delší než %1 znaků, do adresáře se nezapíše")
                                  .arg(kAddressPhoneLength);
        Field(tel, p.target)->SetAsString(converted.value);
        Field(tel, p.error)->SetAsString(converted.error);
    }
}

// The loop moves the current row, so its key is remembered and looked up afterwards; an empty
// table has no key to read. The answer of Step is ignored: the conversion goes through to the last
// row.
void TTelData::ConvertAll(bool grouping, TTelvorProgress &progress) {
    TTable &tel = *m_taTel;
    const QString firma = tel.IsEmpty() ? QString() : Text(tel, u"Firma");
    {
        ControlsHeld held(tel);
        ProgressScope scope(progress, QStringLiteral("Probíhá přečíslování telefonních čísel ..."),
                            tel.RecordCount());
        for (tel.First(); !tel.Eof(); tel.Next()) {
            tel.Edit();
            ConvertRow(grouping);
            tel.Post();
            progress.Step();
        }
    }
    tel.Refresh();
    if (!firma.isEmpty())
        tel.Locate(QStringLiteral("Firma"), firma);
}

// Without an address book nothing happens. The answer of Step is ignored here too, so a wish to
// stop does not end the writing halfway.
void TTelData::WriteBack(const QString &dataFolder, TTelvorProgress &progress) {
    if (!HasAddressBook(dataFolder))
        return;
    TTable &tel = *m_taTel;
    TTable adresar;
    adresar.SetDatabaseName(AddressBookFolder(dataFolder));
    adresar.SetTableName(QStringLiteral("LADRESY.DB"));
    adresar.Open();
    {
        ControlsHeld held(tel);
        ProgressScope scope(progress, QStringLiteral("Probíhá zápis telefonních čísel do adresáře ..."),
                            tel.RecordCount());
        for (tel.First(); !tel.Eof(); tel.Next()) {
            if (adresar.Locate(QStringLiteral("Firma"), Text(tel, u"Firma"))) {
                adresar.Edit();
                // Counts for the whole address: one number left out is enough to keep the UTO,
                // even when the other two were written.
                bool kept = false;
                for (const PhoneColumns &p : kPhoneColumns) {
                    const QString value = Text(tel, p.target);
                    TField *field = Field(adresar, p.source);
                    // Measured against the address book's own field, braces included. A failed
                    // number of 24 characters becomes 26 and does not fit a field of 25, so the
                    // old text stays there without braces.
                    if (value.size() <= field->Size()) {
                        field->SetAsString(value);
                    } else {
                        kept = true;
                        qCWarning(lcTelvor)
                            << "The address" << Text(tel, u"Firma") << "keeps its" << field->FieldName()
                            << ": the new value" << value << "does not fit";
                    }
                }
                // An old number kept still needs its area code.
                if (!kept)
                    Field(adresar, u"UTO")->Clear();
                adresar.Post();
            }
            progress.Step();
        }
    }
    adresar.Close();
    tel.First();
}

// Const for this object, yet it moves the cursor of the table behind `m_taTel`; the bookmark
// brings it back to the row it stood on.
void TTelData::ExportCsv(const QString &fileName) const {
    const TTable &tel = *m_taTel;
    QStringList names;
    for (const TelColumn &c : kTelColumns)
        names << QString::fromUtf16(c.name);
    QString text = names.join(u',') + QStringLiteral("\r\n");
    const TBookmark here = tel.GetBookmark();
    for (m_taTel->First(); !m_taTel->Eof(); m_taTel->Next()) {
        QStringList values;
        // The same list in the same order as the line of names, so values and names stay in step.
        for (const TelColumn &c : kTelColumns)
            values << QuoteCommaValue(Text(tel, c.name));
        text += values.join(u',') + QStringLiteral("\r\n");
    }
    if (!here.isEmpty())
        m_taTel->GotoBookmark(here);
    const QByteArray bytes = cp1250::encode(text);
    // QSaveFile writes to a temporary file and commit puts it in place of the target. If opening,
    // writing or committing fails, an existing file stays as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EInOutError(QStringLiteral("Soubor %1 nelze zapsat: %2.")
                              .arg(QDir::toNativeSeparators(fileName), file.errorString()));
}
