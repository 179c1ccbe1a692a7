#pragma once
// The import of a file of separated values into a table: the columns of the file's first record
// mapped to the table's fields, the checks of the mapping and of link, unique and required fields
// before the run, and the run that inserts one record per record of the file, deciding what a
// line that collides with an existing record does and filling the unique fields the program
// numbers (a counter key, a document's number) that no column fills with generated values; a
// unique field of what a user enters (a birth number) stays empty then, as typing leaves it. A
// new record whose primary key a stored record holds collides before its save writes anything (a
// document's save writes more than its row).
//
// The run is one transaction of every database the records' saves write: a failure that is not
// the refusal of a single line (a save that failed after writing part of its tables, the engine,
// the disk) rolls every line back and leaves the tables as they were. Refused lines never end the
// run; each is listed with its reason.

#include "platform/core/Exceptions.h"
#include "system/DmAbs.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>
#include <vector>

class TField;
class TRowWriter;
class TTable;

namespace csv {

class TPrubehCsv;

// What a line that collides with an existing record does.
enum class TKolize { PonechatPuvodni, Prepsat, VytvoritNovy };

// One column of the file: its caption, the field it goes into (none) and its tick.
struct TImportPair {
    QString Titulek;
    TField *Pole = nullptr;
    bool Zaskrtnuto = false;
    bool Importovan() const { return Zaskrtnuto && Pole; }
};

// A run rolled back because the save of a record failed after it had written part of what it
// writes, or the totals its saves gathered could not be written at its end (the refusal of a
// single line never ends the run): the record of the file and why.
class EImportZastaven : public Exception {
public:
    EImportZastaven(int radek, QString zaznam, QString duvod);
    // The record's number among the data records (1 ..; 0 at the run's end), its text (cut to a
    // few hundred characters, the cut marked) and the save's own reason (when the save gave none,
    // that the record's save was refused).
    int Radek() const { return m_radek; }
    const QString &Zaznam() const { return m_zaznam; }
    const QString &Duvod() const { return m_duvod; }

private:
    int m_radek;
    QString m_zaznam;
    QString m_duvod;
};

struct TVysledekImportu {
    int Importovano = 0;
    int PocetChyb = 0;
    // Two lines per refused line: the line of the file, then the reason; a long line (or reason)
    // cut to a few hundred characters, the cut marked with "…". An imported line whose save
    // answered a question by itself: the line, then each question with its answer.
    QStringList Chyby;
    bool Preruseno = false;
};

class TCsvImport {
public:
    explicit TCsvImport(TTable *table);
    ~TCsvImport();
    TCsvImport(const TCsvImport &) = delete;
    TCsvImport &operator=(const TCsvImport &) = delete;

    // The text of the file, its first record holding the captions; its records are read with the
    // separator and delimiter of SetFormat.
    void SetText(const QString &text);
    // The same with the file's lines (each one a record unless an enclosed value runs on).
    void SetRadky(const QStringList &lines);
    // The data records (the caption record not counted).
    int PocetDatovychRadku() const { return m_zaznamy.empty() ? 0 : int(m_zaznamy.size()) - 1; }
    // Sets the separator and delimiter, reads the records anew and maps the columns from the
    // first one: each to the first field whose display label equals the caption, ticked when one
    // was found.
    void SetFormat(QChar separator, QChar delimiter);
    const std::vector<TImportPair> &Pary() const { return m_pary; }
    // The user's choice of a column's field (none allowed): the column is ticked and every other
    // column of the same field unticked.
    void Prirad(int column, TField *field);
    // A tick by hand; ticking also unticks every other column of the same field.
    void Zaskrtni(int column, bool on);
    // The values of a data line (1 .. number of data lines) for the preview.
    QStringList Nahled(int line) const;
    // At least one column is imported and the file has a data line.
    bool LzeImportovat() const;
    // Whether ticked columns fill every field that links the table to its master record (false
    // for a table without such fields): the file names each record's own master record.
    bool NeseVazby() const;
    // Why the ticked columns cannot be imported as they are mapped: two or more of them go into
    // one field (a caption found twice in the file); empty when each field has one column.
    QString DvojiPrirazeni() const;

    // The checks before the run, with the questions and errors of the wizard; false when the
    // user declined or a check refused (the run must not start). `sMasterem`: the detail table
    // keeps its link to the current master record; `volba` is that option's caption.
    bool Zkontroluj(bool sMasterem, const QString &volba, const QStringList &povinne);

    // Imports data lines 1 .. `pocet` (at most all of them). The table's handlers, index,
    // filter, confirmations and master link are as before afterwards. Throws what ended the run
    // after rolling it back. A progress that answers stop ends the run after the line just
    // done; the lines before stay imported.
    TVysledekImportu Importuj(TdmAbs &module, int pocet, TKolize kolize, bool sMasterem,
                              TPrubehCsv *prubeh = nullptr);

private:
    bool Importovan(const TField *field) const;
    // Marks the generator's entries that a column fills; a link field kept by the master
    // record is never filled from the file.
    void OznacImportovane(bool sMasterem);
    // A link field whose value the master record gives.
    bool VazbaZMastera(const TField *field) const;
    QStringList Popisky(const std::vector<int> &entries) const;
    // Fills the record being inserted or edited from the line (or the writer's record); false
    // with the reason when a value cannot be taken. It notes the fields the line sets (over a
    // stored record, those whose values it changes).
    // `zapis` fills the record past its fields; `prvniPolem`: the first value still goes through its
    // field, which marks the dataset's record modified as the dataset expects.
    // A value of digits alone outside the key (which a spreadsheet may have shortened) is the
    // stored value when it equals it once padded, else the value the module stores (`module`'s
    // ImportedValue).
    bool Napln(TdmAbs &module, const std::vector<QStringView> &values, QString &reason,
               TRowWriter *zapis = nullptr, bool prvniPolem = false);
    // The value of the field of the name that the record being filled gets: the line's when a
    // column fills it, else the record's own (none for a record written past the dataset).
    QString HodnotaZaznamu(const std::vector<QStringView> &values, const QString &name,
                           const TRowWriter *radek) const;
    // Whether the line changes the stored record the table is on: a value of an imported column,
    // read as its field reads it, differs from the stored one (a code of digits equal to it once
    // padded, a number with its thousands apart, a date without its zeros are no change).
    bool MeniUlozeny(const std::vector<QStringView> &values) const;
    // Whether the run's new records may go through a TRowWriter: the table adds nothing to an
    // insert that the writer skips and no unique value has to be generated for a line.
    bool LzeZapisovatPrimo() const;
    // The fields a line fills: the imported columns' and the other logical ones.
    std::vector<TField *> PlnenaPole() const;
    // The generated values of the unique fields (all of them, or those no column fills), then
    // what the module's rules derive for the record filled (a direction from the kind, a
    // designation from a generated number; over a stored record, what the fields the line
    // changed bring); the reason of the line's refusal when the record still lacks what it
    // needs, else empty.
    QString Dopln(TdmAbs &module, bool vsechnyUnikatni);
    void Generuj(TdmAbs &module, bool all);
    // Lists a refused line; every so many refusals asks whether to stop (until told not to ask).
    static void Odmitni(TVysledekImportu &vysledek, QStringView radek, const QString &reason, bool &ptatSe);
    // Whether a stored record holds the primary key of the record being inserted: a collision
    // found before the save writes anything, which for a document is more than its row.
    bool KlicObsazen();
    // The primary key the line's columns give (a value Null where its column is missing or empty).
    QVariantList KlicZeSouboru(const std::vector<QStringView> &values) const;
    // The line's key columns as the module names the stored record by them (a document's number
    // written without its leading zeros as it is stored): the line's values of those columns are
    // replaced, and every way of the line (a new record, a collision, an overwrite) takes them.
    // The reason of the line's refusal when its key names no one record surely, else empty.
    QString KlicPodleModulu(TdmAbs &module, std::vector<QStringView> &values);
    // Whether the line's columns give the whole primary key of a stored record; the table is on it.
    bool UlozenPodKlicem(const std::vector<QStringView> &values);
    // A line whose record collided with an existing one, handled as `kolize` says; the reason
    // of its refusal, empty when it was imported after all.
    QString Kolize(TdmAbs &module, const std::vector<QStringView> &values, TKolize kolize);

    TTable *m_table;
    QString m_text;
    // The records of m_text, the caption record first.
    std::vector<QStringView> m_zaznamy;
    QChar m_separator = u';';
    QChar m_delimiter = u'"';
    std::vector<TImportPair> m_pary;
    // The unique and link fields, with whether a field is a link to the master record.
    TGenUniqueFields m_generator;
    std::vector<bool> m_vazba;
    std::vector<bool> m_unikatni;
    // The fields the program numbers, which the generator fills; the others a line leaves as
    // typing leaves them, empty when the file has no value.
    std::vector<bool> m_cislovane;
    // The logical data fields that no column fills, which a line leaves false rather than Null
    // (a column's empty value leaves its field Null).
    std::vector<TField *> m_logicke;
    // The stored records, searched by the key of a new record before its save writes anything.
    std::unique_ptr<TTable> m_ulozene;
    // The fields of the table's primary key, which find a colliding record.
    std::vector<TField *> m_klic;
    // The values KlicPodleModulu put in place of the line's, by column.
    std::vector<QString> m_hodnotyKlice;
    // The fields the line last filled set: every column's of a new record, those whose stored
    // values it changed of a stored record.
    std::vector<TField *> m_zadana;
    // The postcodes the line set in a record whose state no column of the file gives: each with
    // its state's field, as the line wrote it and as the record's state before its rules put it.
    struct TPscRadku {
        TField *pole;
        TField *stat;
        QString zeSouboru;
        QString doplneny;
    };
    std::vector<TPscRadku> m_psc;
};

} // namespace csv
