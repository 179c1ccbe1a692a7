#pragma once
// The reader of the data files of the DOS-era versions: fixed-length binary records read one
// after another, each field offered by name as a number or a text. It never writes.
//
//   data file:  count (int32, its absolute value), record length (uint16), the records
//   sound only when its size is 6 + length x count
//
// In an indexed table the first byte of a record is its deletion mark (not 0: deleted, skipped).
// A field's kind gives its length: A text of n bytes in code page 852 (ending at the first 0),
// N packed decimal digits (two a byte, high half first), B one byte. The reader's record length
// (the largest offset + length of its fields) must equal the file's.
//
//   TVarnel7Firmy list("/dos/DATAPRG");
//   try { list.SetActive(true); } catch (const EKelmOtevreni &e) { report(e); }
//   for (list.First(); !list.Eof(); list.Next()) use(list.Find("Název")->AsTrimmedString());
//
// A missing, unreadable or damaged file, or a layout that does not fit, leaves the table
// inactive and raises EKelmOtevreni with the reason.

#include "platform/core/Exceptions.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <memory>
#include <vector>

class TKelmData;

class TKelmField {
public:
    TKelmField(TKelmData &table, const QString &name, int offset)
        : m_table(table), m_name(name), m_offset(offset) {}
    virtual ~TKelmField() = default;
    const QString &Name() const { return m_name; }
    int Offset() const { return m_offset; }
    virtual int DataLength() const = 0;
    virtual bool IsNotEmpty() const = 0;
    virtual double AsFloat() const = 0;
    virtual QString AsString() const = 0;
    // The number without its fraction; the text without leading and trailing blanks.
    qint64 AsInteger() const { return qint64(AsFloat()); }
    QString AsTrimmedString() const { return AsString().trimmed(); }

protected:
    // The field's bytes in the current record.
    QByteArrayView Bytes() const;

private:
    TKelmData &m_table;
    QString m_name;
    int m_offset;
};

// A text of a fixed length in code page 852, converted to what Windows-1250 can hold.
class TKelmFieldA : public TKelmField {
public:
    TKelmFieldA(TKelmData &table, const QString &name, int offset, int length)
        : TKelmField(table, name, offset), m_length(length) {}
    int DataLength() const override { return m_length; }
    bool IsNotEmpty() const override { return !AsString().isEmpty(); }
    double AsFloat() const override { return 0; }
    QString AsString() const override;

private:
    int m_length;
};

// Packed decimal digits; the text is the digits, the number their value.
class TKelmFieldN : public TKelmField {
public:
    TKelmFieldN(TKelmData &table, const QString &name, int offset, int digits)
        : TKelmField(table, name, offset), m_digits(digits) {}
    int DataLength() const override { return (m_digits + 1) / 2; }
    bool IsNotEmpty() const override { return !AsString().isEmpty(); }
    double AsFloat() const override;
    QString AsString() const override;

private:
    int m_digits;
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

// Why a table did not open.
enum class TKelmStav { Nenalezen, NelzeOtevrit, Porusen, JinaStruktura };

// A table that did not open: the reason and its text ("Soubor nenalezen", "Soubor nelze
// otevřít", "Datový soubor je porušen", each with a line break and the file name; a layout that
// does not fit the file "Nelze otevřít <file name>.").
class EKelmOtevreni : public Exception {
public:
    EKelmOtevreni(TKelmStav stav, const QString &message) : Exception(message), m_stav(stav) {}
    TKelmStav Stav() const { return m_stav; }

private:
    TKelmStav m_stav;
};

class TKelmData {
public:
    // The data file fileName in folder.
    TKelmData(const QString &folder, bool indexed, const QString &fileName);
    virtual ~TKelmData();
    TKelmData(const TKelmData &) = delete;
    TKelmData &operator=(const TKelmData &) = delete;

    const QString &FileName() const { return m_fileName; }
    template <class F, class... Args> F *Add(const QString &name, int offset, Args... args) {
        m_fields.push_back(std::make_unique<F>(*this, name, offset, args...));
        return static_cast<F *>(m_fields.back().get());
    }
    // The field of the name (letter case ignored); null when none.
    TKelmField *Find(const QString &name) const;

    // Opening raises EKelmOtevreni when the table cannot be read; closing never raises.
    void SetActive(bool active);
    bool Active() const { return m_active; }

    int GetRecordCount() const { return m_count; }
    void First();
    void Next();
    bool Eof() const { return m_recNo < 0 || m_recNo >= m_count; }
    // 0 for the first live record, -1 when none is current.
    int RecNo() const { return m_recNo; }
    const QByteArray &Record() const { return m_record; }

private:
    int RecordLength() const;
    QString m_fileName;
    bool m_indexed;
    std::vector<std::unique_ptr<TKelmField>> m_fields;
    QFile m_file;
    QByteArray m_record;
    int m_count = 0;
    int m_length = 0;
    int m_recNo = -1;
    bool m_active = false;
};

// The company list "FIRMY.000" of DOS versions 7 to 9 (record of 52 bytes): Adresář (the
// company's folder), Rok, Název, Vyb (selected) and Heslo (coded, not read here).
class TVarnel7Firmy : public TKelmData {
public:
    explicit TVarnel7Firmy(const QString &folder);
};

// The company list of version 6: the same, then PřevzítPS and a filler (72 bytes).
class TVarnelFirmy : public TKelmData {
public:
    explicit TVarnelFirmy(const QString &folder);
};
