#pragma once
// The data of the conversion tool: the area-code table and `taTel`, the loaded address book of
// one unit with the new numbers and the errors of each, kept in a table of the tool's own
// temporary folder (never in the installation) until it is written back.
//
// A run reads the unit's address book "LDATA/S/LADRESY.DB", converts its numbers row by row and
// writes them back: Telefon, Fax and Mobil take the new values and UTO is emptied. Nothing is
// lost on the way: a number that failed is written in braces, as it was, for the user to find;
// a new value that does not fit the address book's field leaves that field, and the UTO the
// old number still needs, as they were.

#include "telvor/Kordan.h"

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <memory>

class TTable;

// What a long step tells whoever shows it.
class TTelvorProgress {
public:
    virtual ~TTelvorProgress() = default;
    // The step starts: its text and the number of steps of the bar.
    virtual void Begin(const QString &text, int total) = 0;
    // One step done; the answer is whether the user asked to stop.
    virtual bool Step() = 0;
    // The step ended (also on failure).
    virtual void End() = 0;
};

struct TTelvorLoad {
    bool Stopped = false;          // the user stopped the load: taTel is empty
    bool AlreadyConverted = false; // every loaded address looked converted already
};

class TTelData {
public:
    TTelData();
    ~TTelData();
    TTelData(const TTelData &) = delete;
    TTelData &operator=(const TTelData &) = delete;

    TKordanTable &Kordan() { return m_kordan; }
    // The loaded address book (open while this object lives).
    TTable &taTel() const { return *m_taTel; }

    // Whether the unit's data folder holds an address book.
    static bool HasAddressBook(const QString &dataFolder);
    // The folder of the unit's address book.
    static QString AddressBookFolder(const QString &dataFolder);

    // Loads the unit's address book into taTel (emptied first) and converts every row.
    TTelvorLoad LoadAndConvert(const QString &dataFolder, bool grouping, TTelvorProgress &progress);
    // Converts the current row of taTel, which is being edited.
    void ConvertRow(bool grouping);
    // Converts every row of taTel again; the current row stays.
    void ConvertAll(bool grouping, TTelvorProgress &progress);
    // Writes the new numbers of taTel into the unit's address book. Addresses gone meanwhile are
    // passed over.
    void WriteBack(const QString &dataFolder, TTelvorProgress &progress);
    // Empties taTel; its rows go back to the order of the address book.
    void Clear();

    // Writes taTel as comma-separated text: a line of field names, then one line per row,
    // Windows-1250. The file is replaced only when it was written whole (EInOutError).
    void ExportCsv(const QString &fileName) const;

private:
    TKordanTable m_kordan;
    QTemporaryDir m_folder;
    std::unique_ptr<TTable> m_taTel;
};
