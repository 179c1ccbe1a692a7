#pragma once
// The reader of the data files of the DOS-era versions and of the older Zorv line: fixed-length
// binary records read one after another, each field offered by name as a number or a text. It
// never writes.
//
//   data file:  count (int32, its absolute value), record length (uint16), the records
//               sound only when its size is 6 + length x count
//   memo file:  same folder and base name, extension ".T" + the last two characters of the data
//               file's extension (FIRMY.000 -> FIRMY.T00); at a memo field's position: the text
//               length (uint16), then the characters, where a 0 byte starts a 4-byte position
//               (little-endian, its low byte the 0 itself) at which the text goes on
//
// In an indexed table the first byte of a record is its deletion mark (not 0: deleted, skipped).
// The files do not describe their records: the fields come from a fixed layout (catalogs,
// company lists) or from the global module's metadata (TdmG::OtevriKelmTabulku, which talks to
// the reader through TKelmDataInterface). The reader's record length (the largest offset +
// length of its fields) must equal the file's.
//
//   TVarnel7Firmy list("/dos/DATAPRG");
//   list.SetActive(true);                       // never raises
//   if (!list.Active()) report(list.Chyba());
//   const TKelmField *nazev = list.Find("Název");
//   for (list.First(); !list.Eof(); list.Next()) use(nazev->AsTrimmedString());

#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "system/KelmDataInterface.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

// A data or memo file that cannot be opened, is missing or is damaged.
class EFileError : public Exception {
public:
    using Exception::Exception;
};

class TKelmData;

// One field of the current record. The base answers 0, false and empty text; the kinds decode
// their bytes from the table's record buffer only when asked.
class TKelmField {
public:
    TKelmField(TKelmData &table, const QString &name, int offset)
        : m_table(table), m_name(name), m_offset(offset) {}
    virtual ~TKelmField() = default;
    TKelmField(const TKelmField &) = delete;
    TKelmField &operator=(const TKelmField &) = delete;

    const QString &Name() const { return m_name; }
    int Offset() const { return m_offset; }
    virtual int DataLength() const { return 0; }
    virtual bool IsNotEmpty() const { return false; }
    virtual double AsFloat() const { return 0; }
    virtual QString AsString() const { return {}; }
    // The number without its fraction (towards zero); the text without leading and trailing
    // blanks.
    qint64 AsInteger() const { return qint64(AsFloat()); }
    QString AsTrimmedString() const { return AsString().trimmed(); }

protected:
    // The field's bytes in the current record (empty when no record is read).
    QByteArrayView Bytes() const;
    const TKelmData &Table() const { return m_table; }

private:
    TKelmData &m_table;
    QString m_name;
    int m_offset;
};

// Fixed point of l1 integer digits and l2 decimals: a big-endian two's complement integer of a
// length by the digit count, divided by 10^l2. A digit count outside 1..18 (or more than 15
// decimals) raises EKelmDataError "Vadná délka položky F".
class TKelmFieldF : public TKelmField {
public:
    TKelmFieldF(TKelmData &table, const QString &name, int offset, int l1, int l2);
    int DataLength() const override { return m_length; }
    bool IsNotEmpty() const override { return AsFloat() != 0; }
    double AsFloat() const override;
    QString AsString() const override;

private:
    int m_decimals;
    int m_length;
};

// A 6-byte real: exponent byte (bias 129, 0 is the value 0), 39-bit fraction least significant
// byte first, the sign in the top bit of the last byte.
class TKelmFieldR : public TKelmField {
public:
    using TKelmField::TKelmField;
    int DataLength() const override { return 6; }
    bool IsNotEmpty() const override { return AsFloat() != 0; }
    double AsFloat() const override;
    // General format of 11 significant digits.
    QString AsString() const override;
};

// A text of a fixed length in code page 852, possibly scrambled, ending at its first 0 byte.
class TKelmFieldA : public TKelmField {
public:
    TKelmFieldA(TKelmData &table, const QString &name, int offset, int length, bool coded = false)
        : TKelmField(table, name, offset), m_length(length), m_coded(coded) {}
    int DataLength() const override { return m_length; }
    bool IsNotEmpty() const override { return !AsString().isEmpty(); }
    QString AsString() const override;

private:
    int m_length;
    bool m_coded;
};

// Packed decimal digits, two a byte, high half first; the text is the digits, the number their
// value.
class TKelmFieldN : public TKelmField {
public:
    TKelmFieldN(TKelmData &table, const QString &name, int offset, int digits)
        : TKelmField(table, name, offset), m_digits(digits) {}
    int DataLength() const override { return (m_digits + 1) / 2; }
    bool IsNotEmpty() const override { return !AsString().isEmpty(); }
    // A text that is no whole number shows "Chyba při převodu položky N na číslo." and gives 0.
    double AsFloat() const override;
    QString AsString() const override;

private:
    int m_digits;
};

// A date (and time) stored as a 6-byte real day number with 1 January of year 1 as day 1; read
// as a date-time value with day 0 = 30 December 1899.
class TKelmFieldD : public TKelmField {
public:
    TKelmFieldD(TKelmData &table, const QString &name, int offset,
                const QString &mask = QStringLiteral("DD.MM.YY"))
        : TKelmField(table, name, offset), m_mask(mask) {}
    const QString &Mask() const { return m_mask; }
    int DataLength() const override { return 6; }
    bool IsNotEmpty() const override { return AsFloat() != 0; }
    double AsFloat() const override;
    // The short date, then the long time when the time of day is not midnight.
    QString AsString() const override;

private:
    QString m_mask;
};

// One byte: "True" when not 0.
class TKelmFieldB : public TKelmField {
public:
    using TKelmField::TKelmField;
    int DataLength() const override { return 1; }
    bool IsNotEmpty() const override { return AsFloat() != 0; }
    double AsFloat() const override;
    QString AsString() const override;
};

// A memo: the 32-bit position of its text in the memo file (0: no text). A text that cannot be
// read (a position outside the file, a link that goes nowhere) raises EInOutError.
class TKelmFieldT : public TKelmField {
public:
    TKelmFieldT(TKelmData &table, const QString &name, int offset, bool coded = false)
        : TKelmField(table, name, offset), m_coded(coded) {}
    int DataLength() const override { return 4; }
    bool IsNotEmpty() const override { return !AsString().isEmpty(); }
    double AsFloat() const override;
    QString AsString() const override;

private:
    bool m_coded;
};

// The fields of a table, owned; found by name with the letter case ignored, first match wins.
class TKelmFields {
public:
    void Add(std::unique_ptr<TKelmField> field) { m_fields.push_back(std::move(field)); }
    TKelmField *Find(const QString &name) const;
    int Count() const { return int(m_fields.size()); }
    TKelmField &At(int index) const { return *m_fields.at(size_t(index)); }
    bool HasMemo() const;
    // The largest offset + length.
    int RecordLength() const;

private:
    std::vector<std::unique_ptr<TKelmField>> m_fields;
};

// Why a table did not open.
enum class TKelmStav { Otevrena, Nenalezen, NelzeOtevrit, Porusen, JinaStruktura };

// One table: a data file and, when it has memo fields, its memo file.
class TKelmData : public TKelmDataInterface {
public:
    // The data file fileName in folder (empty folder: fileName as it is).
    TKelmData(const QString &folder, bool indexed, const QString &fileName);
    ~TKelmData() override;
    TKelmData(const TKelmData &) = delete;
    TKelmData &operator=(const TKelmData &) = delete;

    const QString &FileName() const { return m_fileName; }
    const QString &MemoFileName() const { return m_memoFileName; }
    bool Indexed() const { return m_indexed; }

    TKelmFields &Fields() { return m_fields; }
    template <class F, class... Args> F *Add(const QString &name, int offset, Args... args) {
        auto field = std::make_unique<F>(*this, name, offset, args...);
        F *result = field.get();
        m_fields.Add(std::move(field));
        return result;
    }
    TKelmField *Find(const QString &name) const { return m_fields.Find(name); }
    // A field of a metadata layout row.
    void AddField(const TKelmFieldDef &def) override;

    // Opening never raises: a missing, unreadable or damaged file, or a layout that does not
    // fit, leaves the table inactive with the reason in Stav() and Chyba(). Closing never
    // raises either.
    void SetActive(bool active);
    void Open() override { SetActive(true); }
    bool Active() const override { return m_active; }
    TKelmStav Stav() const { return m_stav; }
    // "Soubor nenalezen", "Soubor nelze otevřít" or "Datový soubor je porušen", each with a line
    // break and the file name; empty for a table that opened or whose layout did not fit.
    const QString &Chyba() const { return m_chyba; }
    // Chyba(), and for a layout that does not fit the file a text of its own.
    QString DuvodNeotevreni() const override;

    int GetRecordCount() const { return m_count; }
    void First();
    void Next();
    bool Eof() const { return m_recNo < 0 || m_recNo >= m_count; }
    // 0 for the first live record, -1 when none is current.
    int RecNo() const { return m_recNo; }
    const QByteArray &Record() const { return m_record; }

    // The text bytes of the memo at the position, unscrambled when coded; raises EInOutError
    // when the memo file does not hold it.
    QByteArray MemoBytes(quint32 position, bool coded) const;
    // Bytes of code page 852 as the program's texts take them.
    QString Text852(QByteArrayView bytes) const;

private:
    void Zavri();
    QString m_fileName;
    QString m_memoFileName;
    bool m_indexed;
    TKelmFields m_fields;
    QFile m_file;
    mutable QFile m_memo;
    QByteArray m_record;
    std::optional<CodePage> m_cp852;
    int m_count = 0;
    int m_length = 0;
    int m_recNo = -1;
    bool m_active = false;
    TKelmStav m_stav = TKelmStav::Otevrena;
    QString m_chyba;
};

// The scramble of coded texts: an exclusive-or of every byte with this value.
constexpr unsigned char KelmScramble = 0xA7;

// A catalog of the data files of an installation (107-byte records, not indexed): NazevUlohy,
// NazevSouboru (the key), Ar (kind: "09"/"99" program data, first digit "1" the second data
// folder), Cesta, Navesti.
class TKelmCatalog : public TKelmData, public TKelmCatalogInterface {
public:
    TKelmCatalog(const QString &folder, const QString &fileName);
    // From the first record on until the trimmed NazevSouboru equals the name exactly (letter
    // case matters): true with that record current. Opens the catalog when it is not open.
    bool FindByName(const QString &name);
    // The trimmed Cesta of the entry "ADR01"; empty without one.
    QString AddressBookPath();

    bool HasEntry(const QString &tableName) override { return FindByName(tableName); }
    QString EntryFile() const override;
    QString DataFolder(const QString &programFolder, const QString &dataFolder1,
                       const QString &dataFolder2) const override;
    std::unique_ptr<TKelmDataInterface> CreateData(const QString &folder, bool indexed,
                                                   const QString &fileName) override;
};

// The folder of the catalog's current entry: programFolder/DATAPRG for the kinds "09" and
// "99", the second data folder for kinds whose first digit is "1", else the first one.
QString KelmCatalogDataDir(const TKelmCatalog &catalog, const QString &programFolder,
                           const QString &dataFolder1, const QString &dataFolder2);

// The catalog "S.CAT" of a DOS installation (versions 5 to 9).
class TVarnel5xCatalog : public TKelmCatalog {
public:
    TVarnel5xCatalog(const QString &folder, int verze);
    int Verze() const { return m_verze; }

private:
    int m_verze;
};

// The catalog of a Zorv installation for the years 1998 to 2002 ("zorv98.cat" .. "zorv2002.cat");
// any other year names no file, which then does not open.
class TZorvCatalog : public TKelmCatalog {
public:
    TZorvCatalog(const QString &folder, int rok);
    int Rok() const { return m_rok; }
    static QString NazevSouboru(int rok);

private:
    int m_rok;
};

// The company list "FIRMY.000" of DOS versions 7 and 8 (52 bytes): Adresář (the company's
// folder), Rok, Název, Vyb (selected), Heslo (coded).
class TVarnel7Firmy : public TKelmData {
public:
    explicit TVarnel7Firmy(const QString &folder);
};
class TVarnel8Firmy : public TVarnel7Firmy {
public:
    using TVarnel7Firmy::TVarnel7Firmy;
};

// The company list of version 6: the same, then PřevzítPS and a filler (72 bytes).
class TVarnelFirmy : public TKelmData {
public:
    explicit TVarnelFirmy(const QString &folder);
};

// The company list of the Zorv line (38 bytes): Dir (the company's folder), Firma (its name).
class TZorvFirmy : public TKelmData {
public:
    TZorvFirmy(const QString &folder, bool indexed, const QString &fileName);
};

// The list of the years 2000 and 2001 (46 bytes): then a date-time and a number, reached only
// through the list.
class TZorv2000Firmy : public TZorvFirmy {
public:
    TZorv2000Firmy(const QString &folder, bool indexed, const QString &fileName);
    const TKelmFieldD &Datum() const { return *m_datum; }
    const TKelmFieldN &Cislo() const { return *m_cislo; }

private:
    TKelmFieldD *m_datum;
    TKelmFieldN *m_cislo;
};
class TZorv2001Firmy : public TZorv2000Firmy {
public:
    using TZorv2000Firmy::TZorv2000Firmy;
};

// The list of the year 2002 (47 bytes): then Vyber (selected).
class TZorv2002Firmy : public TZorv2000Firmy {
public:
    TZorv2002Firmy(const QString &folder, bool indexed, const QString &fileName);
};
