#pragma once
// Files of separated values written from and read into any table: the text of a field value,
// when a value is enclosed in the delimiter, how a line of the file splits into values, and the
// file itself in Windows-1250.

#include <QtCore/QChar>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <vector>

class TDataSet;
class TField;

namespace csv {

// The separator box's entry for the tab character.
inline constexpr QStringView Tabelator = u"<tabelátor>";

// When the export encloses a value in the delimiter. Under every rule a value that holds the
// separator, the delimiter or a line break (CR or LF) is enclosed: the file could not carry it
// otherwise.
enum class TOmezeni {
    Nutne = 0,   // only when the value needs it
    NaTexty = 1, // every value of a text field
    Vsude = 2,   // every value
};

// The separator of an export: the box text when it is one character, tab for the tab entry,
// ";" for anything else.
QChar ExportSeparator(const QString &boxText);
// The separator of an import: the first character of the box, tab for the tab entry, a blank
// for an empty box. The delimiter of either: the first character, a blank for an empty box.
QChar ImportSeparator(const QString &boxText);
QChar Delimiter(const QString &boxText);

// The text a field gives in the file: empty for Null, "PRAVDA"/"NEPRAVDA" for logical fields,
// dates in the short date format, date-times followed by the long time (left out at
// midnight), anything else its plain text.
QString HodnotaPole(const TField *field);
// The value enclosed in the delimiter when the rule or the value asks for it; a delimiter inside
// an enclosed value is doubled.
QString Omez(const QString &value, bool textField, QChar separator, QChar delimiter, TOmezeni rule);
// One line of the file (without its end): the values of the fields joined by the separator.
// The header takes the display labels, always under the rule Nutne.
QString Radek(const std::vector<TField *> &fields, QChar separator, QChar delimiter, TOmezeni rule);
QString Zahlavi(const std::vector<TField *> &fields, QChar separator, QChar delimiter);

// Reading a file: a record is a line of the file (ended by CR LF, LF or a lone CR), or more lines
// when a value enclosed in the delimiter holds line breaks. A value that begins with the delimiter
// is enclosed: a doubled delimiter inside it is one delimiter of the value, and it ends with a
// delimiter before the separator or the line's end (the line breaks and separators inside it
// belong to the value). Files of the older form, which enclosed a value without doubling the
// delimiters inside, still read as they did: a lone delimiter that is not before the separator or
// the line's end belongs to the value, and such a value ends at the first delimiter before the
// separator or at its line's end. The older form held no line break in a value: a value that
// runs over a line break ends only by a delimiter of the present form (a lone one after the line
// break is none); a value that no such delimiter ends is read as the older form, to its line's end.
// A value that begins otherwise runs to the next separator; an empty line gives one empty value
// and a line ending with the separator one more empty value at its end.

// The records of a file's text (views into it), without their line ends; the empty lines at the
// end of the file are no records.
std::vector<QStringView> RozdelZaznamy(QStringView text, QChar separator, QChar delimiter);
// The values of one record.
QStringList RozdelRadek(QStringView record, QChar separator, QChar delimiter);
// The same values as views into `record`, or into `buffer` for a value whose doubled delimiters
// became single ones, into `values` (cleared first). The views hold until the next call with the
// same buffer.
void RozdelRadek(QStringView record, QChar separator, QChar delimiter, std::vector<QStringView> &values,
                 QString &buffer);

// Reads a file in Windows-1250, its line ends as they are: what the file held when it was opened.
// False with a Czech message when it is no regular file (a folder, a device, a FIFO: refused
// before anything is read from it), is larger than NejvetsiSoubor, cannot be read or is plainly
// written in another encoding (UTF-8 with its mark or with characters beyond ASCII), which would
// otherwise come in as garbled text.
inline constexpr qint64 NejvetsiSoubor = qint64(512) * 1024 * 1024;
bool NactiText(const QString &fileName, QString &text, QString &error);

// Writes lines, each ended by CR LF, in Windows-1250. False with a Czech message when the file
// cannot be written or a character has no place in the code page (the lines before stay).
bool ZapisRadky(const QString &fileName, const QStringList &lines, QString &error);

// What a long export or import tells its window after each line: the window advances its
// progress, lets the message loop run and answers whether to go on (false: the user stopped).
class TPrubehCsv {
public:
    virtual ~TPrubehCsv() = default;
    virtual bool Krok() = 0;
};

// The list separator of the program's number and date settings, which the spreadsheet and mail
// presets of the wizards take.
inline constexpr QChar OddelovacSeznamu = u';';

// Which records an export writes.
enum class TZaznamy {
    Oznacene,    // the marked records of the table, in their order
    PodleFiltru, // the records the filter lets through
    Vsechny,     // every record, the filter switched off
};

struct TExportVolby {
    QChar Separator = u';';
    QChar Delimiter = u'"';
    TOmezeni Omezeni = TOmezeni::Nutne;
    TZaznamy Zaznamy = TZaznamy::PodleFiltru;
    // The detail records of every master record: the table's master link is removed meanwhile.
    bool OdpojitMaster = false;
};

// Writes the header and one line per record of the dataset. The dataset's controls, filter and
// master link are as before afterwards. False with a Czech message on the first failure; the
// file then holds what was written. A progress that answers stop ends the writing after the
// line just written, and the export counts as done (true): the window knows it was stopped.
bool ExportujDataSet(TDataSet *dataSet, const std::vector<TField *> &fields, const QString &fileName,
                     const TExportVolby &volby, QString &error, TPrubehCsv *prubeh = nullptr);

// The settings file of both wizards beside the user's settings file: its name without the
// extension followed by "ex.ini".
QString SouborNastaveni(const QString &userIniFileName);
// The wizards' section of a dataset ("CsvEi." and its component name) and the section of the
// export's field choices.
QString SekceNastaveni(const QString &componentName);
QString SekceUdaju(const QString &componentName);
// The file an export proposes in the folder: a program table's caption when it differs from its
// table name, else the table name, with ".csv"; "*.csv" for a dataset that is no table.
QString VychoziSoubor(const QString &folder, const TDataSet *dataSet);

} // namespace csv
