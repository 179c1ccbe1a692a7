/*
 * Reads one binary record at a time into a buffer that the fields of a table share, and turns its
 * bytes into numbers and texts on request. SetActive checks the file's size and the layout's
 * length against the 6-byte header and loads the first record; First and Next then replace the
 * buffer, so a field object shows whichever record is current. The fields must therefore be added
 * before the table is opened. Texts pass through the code page conversion, and memo fields follow
 * their position into a second file. The catalogs and company lists at the end lay out their
 * fields over this reader.
 */
#include "importexport/KelmData.h"

#include "lib/MessageBoxes.h"
#include "platform/core/Cp1250.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Formatting.h"
#include "platform/core/TDateTime.h"
#include "system/FolderLayout.h"

#include <QtCore/QFileInfo>

#include <array>
#include <cmath>

namespace {

// A byte of code page 852 as the Windows-1250 texts take it: characters without a counterpart
// (the box drawing and shading among them) become "¤"; three bytes have a rule of their own.
QChar ZnakKelm(unsigned char byte, const std::optional<CodePage> &cp852) {
    if (byte < 0x80)
        return QChar(byte);
    // These come before the lookup because code page 852 has ¬, ˙ and the no-break space here,
    // which Windows-1250 has too, so the general path would return those instead.
    switch (byte) {
    case 0xAA:
        return QChar(0x00A0);
    case 0xFA:
        return QChar(0x00B7);
    case 0xFF:
        return QChar(u' ');
    }
    // Without the code page the ASCII half stays readable and the other high bytes become the
    // substitute sign.
    if (!cp852)
        return QChar(0x00A4);
    const char raw = char(byte);
    const QString decoded = cp852->decode(QByteArrayView(&raw, 1));
    // The encoding is just a test of whether Windows-1250 has the character; its bytes are dropped
    // and the Unicode character is returned.
    QByteArray encoded;
    if (decoded.size() == 1 && cp1250::tryEncode(decoded, encoded))
        return decoded.at(0);
    return QChar(0x00A4);
}

// The byte length of an F field by its total digit count 1..18.
constexpr std::array<int, 18> DelkaF{1, 1, 2, 2, 3, 3, 4, 4, 4, 5, 5, 6, 6, 6, 7, 7, 8, 8};

// The day number of 30 December 1899 when 1 January of year 1 is day 1.
constexpr double DenNula = 693594;

// The value is 1.fraction x 2^(exponent - 129). Bytes 84 00 00 00 00 20: the exponent is 132 - 129
// = 3, the fraction 2^37 / 2^39 = 0.25, so the result is 1.25 x 8 = 10. A view that is not 6 bytes
// long, such as the empty one of a table without a current record, gives 0.
double Real48(QByteArrayView bytes) {
    if (bytes.size() != 6)
        return 0;
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
    if (b[0] == 0)
        return 0;
    // The mask keeps the sign bit out of the fraction. The bytes are widened before shifting
    // because a shift by 32 does not fit an int; 39 bits fit a double exactly.
    const quint64 fraction = quint64(b[1]) | quint64(b[2]) << 8 | quint64(b[3]) << 16 | quint64(b[4]) << 24 |
                             quint64(b[5] & 0x7F) << 32;
    const double value = std::ldexp(1.0 + std::ldexp(double(fraction), -39), int(b[0]) - 129);
    return (b[5] & 0x80) ? -value : value;
}

// Read through unsigned char, since a signed char of 0x80 or more would spread its sign over the
// higher bytes.
quint32 CtiLE32(const char *data) {
    const auto *b = reinterpret_cast<const unsigned char *>(data);
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

// The memo file of a data file: ".T" + characters 3 and 4 of the extension with its dot
// followed by "00" (X.000 -> X.T00, X.001 -> X.T01).
QString MemoSoubor(const QString &dataFile) {
    const QFileInfo info(dataFile);
    const QString suffix = info.suffix();
    // The appended "00" fills up short extensions: ".001" becomes ".00100" and gives "01", ".C"
    // becomes ".C00" and gives "00". A name without any extension leaves nothing to take and ends
    // in ".T".
    const QString ext =
        (suffix.isEmpty() && !dataFile.endsWith(u'.') ? QString() : u'.' + suffix) + QStringLiteral("00");
    const QString base = suffix.isEmpty() && !dataFile.endsWith(u'.')
                             ? dataFile
                             : dataFile.left(dataFile.size() - suffix.size() - 1);
    return base + QStringLiteral(".T") + ext.mid(2, 2);
}

} // namespace

// ---- the fields ------------------------------------------------------------------------------------

QByteArrayView TKelmField::Bytes() const {
    // With no current record the buffer is empty, so the range test fails and the decoders get an
    // empty view. The view points into the table's buffer and must not be kept across First, Next
    // or closing.
    const QByteArray &record = m_table.Record();
    if (m_offset < 0 || m_offset + DataLength() > record.size())
        return {};
    return QByteArrayView(record).sliced(m_offset, DataLength());
}

TKelmFieldF::TKelmFieldF(TKelmData &table, const QString &name, int offset, int l1, int l2)
    : TKelmField(table, name, offset), m_decimals(l2), m_length(0) {
    // The digit total picks the byte length: 7 + 2 digits are 9, entry 8 of the table, 4 bytes.
    // The separate tests of l1 and l2 catch a negative part hidden in a valid total, such as -1 +
    // 5.
    const int digits = l1 + l2;
    if (digits < 1 || digits > int(DelkaF.size()) || l1 < 0 || l2 < 0 || l2 > 15)
        throw EKelmDataError(QStringLiteral("Vadná délka položky F"));
    m_length = DelkaF[size_t(digits - 1)];
}

double TKelmFieldF::AsFloat() const {
    const QByteArrayView bytes = Bytes();
    if (bytes.isEmpty())
        return 0;
    // Big-endian two's complement: the sign comes from the top bit of the first byte.
    qint64 value = (static_cast<signed char>(bytes.at(0)) < 0) ? -1 : 0;
    // Starting from -1 fills the upper bits of a negative number. Bytes FF 38 with 2 decimals give
    // -200, then -2.00. The shift is done unsigned to keep the sign out of it.
    for (const char c : bytes)
        value = qint64(quint64(value) << 8 | static_cast<unsigned char>(c));
    return double(value) / std::pow(10.0, m_decimals);
}

QString TKelmFieldF::AsString() const {
    return FloatToStr(AsFloat());
}

double TKelmFieldR::AsFloat() const {
    return Real48(Bytes());
}

QString TKelmFieldR::AsString() const {
    // Rounded to 11 significant digits, then written by the program's one number writer.
    return FloatToStr(QString::number(AsFloat(), 'g', 11).toDouble());
}

QString TKelmFieldA::AsString() const {
    QByteArray bytes;
    // The byte is unscrambled before the test for the end, so in a coded text the end is stored as
    // the scramble value itself, and a stored 0 is an ordinary character.
    for (const char c : Bytes()) {
        const char b = m_coded ? char(static_cast<unsigned char>(c) ^ KelmScramble) : c;
        if (b == 0)
            break;
        bytes += b;
    }
    return Table().Text852(bytes);
}

QString TKelmFieldN::AsString() const {
    QString text;
    for (const char c : Bytes()) {
        const auto byte = static_cast<unsigned char>(c);
        text += QString::number(byte >> 4);
        text += QString::number(byte & 0x0F);
    }
    // An odd digit count leaves the last half byte as padding: 3 digits in bytes 12 30 read "1230"
    // and become "123".
    if (m_digits % 2 == 1)
        text.chop(1);
    return text;
}

double TKelmFieldN::AsFloat() const {
    // Converted from the digit text so that the padding half is already gone: the bytes 12 30 of a
    // 3-digit field count as 123, not 1230.
    const QString text = AsString();
    qint64 value = 0;
    if (!TryStrToInt64(text, value)) {
        MsgError(QString(), QStringLiteral("Chyba při převodu položky N na číslo."));
        return 0;
    }
    return double(value);
}

double TKelmFieldD::AsFloat() const {
    // Stored day 693595.5 gives 1.5, noon of 31 December 1899. A stored 0 falls into the branch
    // below and gives -693594, which NastavDatum leaves out because it is not above 0.
    const double v = Real48(Bytes());
    if (v >= DenNula)
        return v - DenNula;
    // Before the base day the whole days count backwards and the fraction stays the time of day.
    const double whole = std::trunc(v);
    // Stored day 693592.25 gives -2 - 0.25 = -2.25, which is 06:00 on 28 December 1899; a plain
    // subtraction would give -1.75.
    return (whole - DenNula) - (v - whole);
}

QString TKelmFieldD::AsString() const {
    const TDateTime value(AsFloat());
    QString text = FormatDateTime(QStringLiteral("ddddd"), value);
    if (value.msecOfDay() != 0)
        text += u' ' + FormatDateTime(QStringLiteral("tt"), value);
    return text;
}

double TKelmFieldB::AsFloat() const {
    const QByteArrayView bytes = Bytes();
    return bytes.isEmpty() ? 0 : double(static_cast<unsigned char>(bytes.at(0)));
}

QString TKelmFieldB::AsString() const {
    return AsFloat() != 0 ? QStringLiteral("True") : QStringLiteral("False");
}

double TKelmFieldT::AsFloat() const {
    const QByteArrayView bytes = Bytes();
    return bytes.size() == 4 ? double(CtiLE32(bytes.data())) : 0;
}

QString TKelmFieldT::AsString() const {
    // A 32-bit position passes through the double without loss. It is also 0 when no record is
    // current, so the memo file is not touched then.
    const quint32 position = quint32(AsFloat());
    return position == 0 ? QString() : Table().Text852(Table().MemoBytes(position, m_coded));
}

TKelmField *TKelmFields::Find(const QString &name) const {
    // Fields may be added without a name (TZorv2000Firmy does so); an empty search must not hit
    // them.
    if (name.isEmpty())
        return nullptr;
    const QString upper = name.toUpper();
    for (const auto &field : m_fields)
        if (field->Name().toUpper() == upper)
            return field.get();
    return nullptr;
}

// Decides in SetActive whether the memo file has to exist: a layout without a memo field opens
// without it.
bool TKelmFields::HasMemo() const {
    for (const auto &field : m_fields)
        if (dynamic_cast<const TKelmFieldT *>(field.get()))
            return true;
    return false;
}

int TKelmFields::RecordLength() const {
    // The furthest end counts, not the sum, so gaps and the order of adding do not matter, but
    // some field must reach the last byte of the record.
    int length = 0;
    for (const auto &field : m_fields)
        length = std::max(length, field->Offset() + field->DataLength());
    return length;
}

// ---- the table -------------------------------------------------------------------------------------

TKelmData::TKelmData(const QString &folder, bool indexed, const QString &fileName)
    : m_fileName(folder.isEmpty() || fileName.isEmpty() ? fileName : JoinPath(folder, fileName)),
      m_memoFileName(m_fileName.isEmpty() ? QString() : MemoSoubor(m_fileName)), m_indexed(indexed),
      m_cp852(CodePage::fromNumber(852)) {}

TKelmData::~TKelmData() {
    Zavri();
}

void TKelmData::AddField(const TKelmFieldDef &def) {
    // The size members differ by kind: Text takes Size in bytes, Packed takes L1 as a count of
    // digits, Fixed takes L1 and L2 and raises EKelmDataError when they are out of range.
    switch (def.Kind) {
    case TKelmFieldKind::Date:
        Add<TKelmFieldD>(def.Field, def.Offset, def.Mask.isEmpty() ? QStringLiteral("DD.MM.YY") : def.Mask);
        break;
    case TKelmFieldKind::Text:
        Add<TKelmFieldA>(def.Field, def.Offset, def.Size, def.Coded);
        break;
    case TKelmFieldKind::Byte:
        Add<TKelmFieldB>(def.Field, def.Offset);
        break;
    case TKelmFieldKind::Fixed:
        Add<TKelmFieldF>(def.Field, def.Offset, def.L1, def.L2);
        break;
    case TKelmFieldKind::Memo:
        Add<TKelmFieldT>(def.Field, def.Offset, def.Coded);
        break;
    case TKelmFieldKind::Packed:
        Add<TKelmFieldN>(def.Field, def.Offset, def.L1);
        break;
    case TKelmFieldKind::Real:
        Add<TKelmFieldR>(def.Field, def.Offset);
        break;
    }
}

QString TKelmData::Text852(QByteArrayView bytes) const {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes)
        text += ZnakKelm(static_cast<unsigned char>(c), m_cp852);
    return text;
}

QByteArray TKelmData::MemoBytes(quint32 position, bool coded) const {
    const auto chyba = [this] {
        return EInOutError(QStringLiteral("Chyba při čtení souboru %1").arg(m_memoFileName));
    };
    // The sum is made in 64 bits so that a position near the 32-bit limit does not wrap around.
    // Moving in the memo file leaves the data file's position alone, so a memo can be read between
    // two calls of Next.
    if (!m_memo.isOpen() || qint64(position) + 2 > m_memo.size() || !m_memo.seek(position))
        throw chyba();
    const QByteArray head = m_memo.read(2);
    if (head.size() != 2)
        throw chyba();
    // The length counts characters of the text without the link bytes, and is at most 65535.
    const int length = static_cast<unsigned char>(head.at(0)) | static_cast<unsigned char>(head.at(1)) << 8;
    QByteArray text;
    text.reserve(length);
    int links = 0;
    while (text.size() < length) {
        char c = 0;
        if (!m_memo.getChar(&c))
            throw chyba();
        // The link mark is tested on the raw byte, because links are not scrambled even in a coded
        // text.
        if (c != 0) {
            text += coded ? char(static_cast<unsigned char>(c) ^ KelmScramble) : c;
            continue;
        }
        // A link: the 4 bytes that begin at this 0 byte are the position where the text goes on.
        // A chain of links longer than the text can need is a damaged file, not a text.
        char rest[3];
        // Links that lead straight to other links add no text, so a circle of them would keep the
        // loop running; the count ends it. A text of 3 characters may use up to 4 links.
        if (m_memo.read(rest, 3) != 3 || ++links > length + 1)
            throw chyba();
        // With the mark as the low byte a link points to a multiple of 256: 00 02 00 00 is
        // position 512.
        const char link[4] = {0, rest[0], rest[1], rest[2]};
        const quint32 next = CtiLE32(link);
        if (qint64(next) >= m_memo.size() || !m_memo.seek(next))
            throw chyba();
    }
    return text;
}

// Leaves m_stav and m_chyba as they are, so the reason of a failed opening outlasts the clean-up;
// SetActive resets them when it tries again.
void TKelmData::Zavri() {
    m_file.close();
    m_memo.close();
    m_record.clear();
    m_recNo = -1;
    m_count = 0;
    m_active = false;
}

void TKelmData::SetActive(bool active) {
    // Opening an open table changes nothing, not even the current record; a caller that wants the
    // first one calls First.
    if (active == Active())
        return;
    Zavri();
    if (!active)
        return;
    m_stav = TKelmStav::Otevrena;
    m_chyba.clear();
    // Closes whatever was opened so far, then records the reason. An empty text stays empty,
    // without the file name, and DuvodNeotevreni supplies the wording for that case.
    const auto neotevrena = [this](TKelmStav stav, const QString &text) {
        Zavri();
        m_stav = stav;
        m_chyba = text.isEmpty() ? text : text + u'\n' + m_fileName;
    };
    const auto otevri = [](QFile &file, const QString &name) {
        file.setFileName(name);
        if (file.open(QIODevice::ReadOnly))
            return TKelmStav::Otevrena;
        // Existence is asked after the failure, just to tell a missing file from one that is there
        // but refuses to open.
        return QFileInfo::exists(name) ? TKelmStav::NelzeOtevrit : TKelmStav::Nenalezen;
    };
    const auto text = [](TKelmStav stav) {
        return stav == TKelmStav::Nenalezen ? QStringLiteral("Soubor nenalezen")
                                            : QStringLiteral("Soubor nelze otevřít");
    };
    TKelmStav stav = m_fileName.isEmpty() ? TKelmStav::Nenalezen : otevri(m_file, m_fileName);
    if (stav != TKelmStav::Otevrena)
        return neotevrena(stav, text(stav));
    if (m_fields.HasMemo() && (stav = otevri(m_memo, m_memoFileName)) != TKelmStav::Otevrena) {
        neotevrena(stav, text(stav));
        // Replaces the text set a line earlier, which names the data file, with one that names the
        // memo file.
        m_chyba = text(stav) + u'\n' + m_memoFileName;
        return;
    }
    const QByteArray header = m_file.read(6);
    qint64 records = -1;
    int length = 0;
    if (header.size() == 6) {
        const qint32 count = qint32(CtiLE32(header.constData()));
        // Widened before the sign is turned, since the lowest 32-bit number has no positive
        // counterpart in 32 bits. A header shorter than 6 bytes leaves records at -1 and is
        // reported as damaged below.
        records = count < 0 ? -qint64(count) : qint64(count);
        length = static_cast<unsigned char>(header.at(4)) | static_cast<unsigned char>(header.at(5)) << 8;
    }
    // Three records of 52 bytes need a file of exactly 6 + 3 x 52 = 162 bytes; a cut or extended
    // file is refused before a record is read.
    if (records < 0 || m_file.size() != 6 + qint64(length) * records)
        return neotevrena(TKelmStav::Porusen, QStringLiteral("Datový soubor je porušen"));
    // Tested after the size, so this state means a sound file whose records are described by the
    // wrong layout.
    if (m_fields.RecordLength() != length)
        return neotevrena(TKelmStav::JinaStruktura, QString());
    m_count = int(records);
    m_length = length;
    m_active = true;
    // Loads the first live record, so the fields can be read right after opening. It needs
    // m_active and m_length set, hence its place at the end.
    First();
}

QString TKelmData::DuvodNeotevreni() const {
    if (m_stav == TKelmStav::JinaStruktura)
        return QStringLiteral("Délka záznamu neodpovídá popisu struktury v metadatech\n") + m_fileName;
    return m_chyba;
}

void TKelmData::First() {
    if (!Active())
        return;
    // Skips the header; with m_recNo at -1 the next live record gets number 0.
    m_file.seek(6);
    m_recNo = -1;
    Next();
}

void TKelmData::Next() {
    if (!Active())
        return;
    const int previous = m_recNo;
    for (;;) {
        m_record = m_file.read(m_length);
        // A zero length would read as a complete record again and again, so it counts as the end.
        // Clearing the buffer makes the fields read as empty past the end.
        if (m_record.size() != m_length || m_length == 0) {
            m_record.clear();
            m_recNo = -1;
            return;
        }
        // Deleted records are passed over without a number: marks 0, 1, 0 give RecNo 0 and 1,
        // while GetRecordCount still says 3.
        if (m_indexed && m_record.at(0) != 0)
            continue;
        m_recNo = previous + 1;
        return;
    }
}

// ---- catalogs --------------------------------------------------------------------------------------

TKelmCatalog::TKelmCatalog(const QString &folder, const QString &fileName)
    : TKelmData(folder, false, fileName) {
    // The fields fill the record without a gap, 8 + 8 + 1 + 79 + 11 = 107 bytes; the two digits of
    // Ar take one byte.
    Add<TKelmFieldA>(QStringLiteral("NazevUlohy"), 0, 8);
    Add<TKelmFieldA>(QStringLiteral("NazevSouboru"), 8, 8);
    Add<TKelmFieldN>(QStringLiteral("Ar"), 16, 2);
    Add<TKelmFieldA>(QStringLiteral("Cesta"), 17, 79);
    Add<TKelmFieldA>(QStringLiteral("Navesti"), 96, 11);
}

bool TKelmCatalog::FindByName(const QString &name) {
    SetActive(true);
    const TKelmField *soubor = Find(QStringLiteral("NazevSouboru"));
    // A catalog that did not open is at Eof at once, so the answer is false without an exception.
    // After a failed search no entry is current and EntryFile is empty.
    for (First(); !Eof(); Next())
        if (soubor->AsTrimmedString() == name)
            return true;
    return false;
}

QString TKelmCatalog::AddressBookPath() {
    return FindByName(QStringLiteral("ADR01")) ? EntryFile() : QString();
}

QString TKelmCatalog::EntryFile() const {
    return Eof() ? QString() : Find(QStringLiteral("Cesta"))->AsTrimmedString();
}

// Depends on the current entry, so FindByName or HasEntry has to succeed first.
QString TKelmCatalog::DataFolder(const QString &programFolder, const QString &dataFolder1,
                                 const QString &dataFolder2) const {
    return KelmCatalogDataDir(*this, programFolder, dataFolder1, dataFolder2);
}

std::unique_ptr<TKelmDataInterface> TKelmCatalog::CreateData(const QString &folder, bool indexed,
                                                             const QString &fileName) {
    // The new table has no fields yet; they have to come through AddField before Open, or the
    // length test refuses the file.
    return std::make_unique<TKelmData>(folder, indexed, fileName);
}

QString KelmCatalogDataDir(const TKelmCatalog &catalog, const QString &programFolder,
                           const QString &dataFolder1, const QString &dataFolder2) {
    const QString ar = catalog.Find(QStringLiteral("Ar"))->AsString();
    // "09" and "99" lead to DATAPRG, "10" to the second folder, "03" to the first. The empty text
    // read without a current entry also ends at the first.
    if (ar == u"09" || ar == u"99")
        return JoinPath(programFolder, QStringLiteral("DATAPRG"));
    return ar.startsWith(u'1') ? dataFolder2 : dataFolder1;
}

TVarnel5xCatalog::TVarnel5xCatalog(const QString &folder, int verze)
    : TKelmCatalog(folder, QStringLiteral("S.CAT")), m_verze(verze) {}

// The names change from two-digit to four-digit years at 2000. The empty name for other years
// makes SetActive report a file not found.
QString TZorvCatalog::NazevSouboru(int rok) {
    switch (rok) {
    case 1998:
        return QStringLiteral("zorv98.cat");
    case 1999:
        return QStringLiteral("zorv99.cat");
    case 2000:
    case 2001:
    case 2002:
        return QStringLiteral("zorv%1.cat").arg(rok);
    }
    return {};
}

TZorvCatalog::TZorvCatalog(const QString &folder, int rok)
    : TKelmCatalog(folder, NazevSouboru(rok)), m_rok(rok) {}

// ---- the company lists -----------------------------------------------------------------------------

namespace {

// Shared by two lists whose records begin alike; the fields end at byte 40 + 12 = 52, and Heslo is
// unscrambled when read.
void FirmyVerze7(TKelmData &list) {
    list.Add<TKelmFieldA>(QStringLiteral("Adresář"), 0, 8);
    list.Add<TKelmFieldN>(QStringLiteral("Rok"), 8, 2);
    list.Add<TKelmFieldA>(QStringLiteral("Název"), 9, 30);
    list.Add<TKelmFieldB>(QStringLiteral("Vyb"), 39);
    list.Add<TKelmFieldA>(QStringLiteral("Heslo"), 40, 12, true);
}

} // namespace

TVarnel7Firmy::TVarnel7Firmy(const QString &folder) : TKelmData(folder, false, QStringLiteral("FIRMY.000")) {
    FirmyVerze7(*this);
}

TVarnelFirmy::TVarnelFirmy(const QString &folder) : TKelmData(folder, false, QStringLiteral("FIRMY.000")) {
    FirmyVerze7(*this);
    Add<TKelmFieldB>(QStringLiteral("PřevzítPS"), 52);
    // Carries the layout to 53 + 19 = 72 bytes; without it the length test in SetActive would
    // refuse the file.
    Add<TKelmFieldA>(QStringLiteral("Filler"), 53, 19);
}

TZorvFirmy::TZorvFirmy(const QString &folder, bool indexed, const QString &fileName)
    : TKelmData(folder, indexed, fileName) {
    Add<TKelmFieldA>(QStringLiteral("Dir"), 0, 8);
    Add<TKelmFieldA>(QStringLiteral("Firma"), 8, 30);
}

// The date takes bytes 38 to 43 and the 3-digit number 2 more, which makes 46. The list's field
// collection owns both objects; the pointers here just reach them and live as long as the list.
TZorv2000Firmy::TZorv2000Firmy(const QString &folder, bool indexed, const QString &fileName)
    : TZorvFirmy(folder, indexed, fileName),
      // No names: these two are not found by Find.
      m_datum(Add<TKelmFieldD>(QString(), 38, QStringLiteral("DD.MM.YYYY hh:mm"))),
      m_cislo(Add<TKelmFieldN>(QString(), 44, 3)) {}

TZorv2002Firmy::TZorv2002Firmy(const QString &folder, bool indexed, const QString &fileName)
    : TZorv2000Firmy(folder, indexed, fileName) {
    // One byte after the 46 inherited ones, so the record length becomes 47.
    Add<TKelmFieldB>(QStringLiteral("Vyber"), 46);
}
