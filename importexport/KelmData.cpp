#include "importexport/KelmData.h"

#include "platform/core/CodePage.h"
#include "platform/core/Cp1250.h"
#include "system/FolderLayout.h"

#include <QtCore/QFileInfo>

#include <cstring>
#include <optional>

namespace {

// A byte of code page 852 as the Windows-1250 texts take it: characters without a counterpart
// (the box drawing and shading among them) become "¤"; three bytes have a rule of their own.
QChar ZnakKelm(unsigned char byte, const std::optional<CodePage> &cp852) {
    if (byte < 0x80)
        return QChar(byte);
    switch (byte) {
    case 0xAA:
        return QChar(0x00A0);
    case 0xFA:
        return QChar(0x00B7);
    case 0xFF:
        return QChar(u' ');
    }
    if (!cp852)
        return QChar(0x00A4);
    const char raw = char(byte);
    const QString decoded = cp852->decode(QByteArrayView(&raw, 1));
    QByteArray encoded;
    if (decoded.size() == 1 && cp1250::tryEncode(decoded, encoded))
        return decoded.at(0);
    return QChar(0x00A4);
}

} // namespace

QByteArrayView TKelmField::Bytes() const {
    const QByteArray &record = m_table.Record();
    if (m_offset + DataLength() > record.size())
        return {};
    return QByteArrayView(record).sliced(m_offset, DataLength());
}

QString TKelmFieldA::AsString() const {
    const QByteArrayView bytes = Bytes();
    const std::optional<CodePage> cp = CodePage::fromNumber(852);
    QString text;
    for (const char c : bytes) {
        if (c == 0)
            break;
        text += ZnakKelm(static_cast<unsigned char>(c), cp);
    }
    return text;
}

QString TKelmFieldN::AsString() const {
    QString text;
    for (const char c : Bytes()) {
        const auto byte = static_cast<unsigned char>(c);
        text += QString::number(byte >> 4);
        text += QString::number(byte & 0x0F);
    }
    if (m_digits % 2 == 1)
        text.chop(1);
    return text;
}

double TKelmFieldN::AsFloat() const {
    bool ok = false;
    const qint64 value = AsString().toLongLong(&ok);
    return ok ? double(value) : 0;
}

double TKelmFieldB::AsFloat() const {
    const QByteArrayView bytes = Bytes();
    return bytes.isEmpty() ? 0 : double(static_cast<unsigned char>(bytes.at(0)));
}

QString TKelmFieldB::AsString() const {
    return AsFloat() != 0 ? QStringLiteral("True") : QStringLiteral("False");
}

// ---- the table -------------------------------------------------------------------------------------

TKelmData::TKelmData(const QString &folder, bool indexed, const QString &fileName)
    : m_fileName(folder.isEmpty() ? fileName : JoinPath(folder, fileName)), m_indexed(indexed) {}

TKelmData::~TKelmData() {
    SetActive(false);
}

TKelmField *TKelmData::Find(const QString &name) const {
    for (const auto &field : m_fields)
        if (field->Name().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

int TKelmData::RecordLength() const {
    int length = 0;
    for (const auto &field : m_fields)
        length = std::max(length, field->Offset() + field->DataLength());
    return length;
}

void TKelmData::SetActive(bool active) {
    if (active == Active())
        return;
    m_file.close();
    m_record.clear();
    m_recNo = -1;
    m_count = 0;
    m_active = false;
    if (!active)
        return;
    m_file.setFileName(m_fileName);
    if (!m_file.open(QIODevice::ReadOnly)) {
        const bool exists = QFileInfo::exists(m_fileName);
        throw EKelmOtevreni(
            exists ? TKelmStav::NelzeOtevrit : TKelmStav::Nenalezen,
            (exists ? QStringLiteral("Soubor nelze otevřít") : QStringLiteral("Soubor nenalezen")) + u'\n' +
                m_fileName);
    }
    const QByteArray header = m_file.read(6);
    qint32 count = 0;
    quint16 length = 0;
    if (header.size() == 6) {
        const auto *b = reinterpret_cast<const unsigned char *>(header.constData());
        count = qint32(quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24);
        length = quint16(b[4] | b[5] << 8);
    }
    const qint64 records = count < 0 ? -qint64(count) : qint64(count);
    if (header.size() != 6 || m_file.size() != 6 + qint64(length) * records) {
        m_file.close();
        throw EKelmOtevreni(TKelmStav::Porusen, QStringLiteral("Datový soubor je porušen\n") + m_fileName);
    }
    if (RecordLength() != length) {
        m_file.close();
        throw EKelmOtevreni(TKelmStav::JinaStruktura, QStringLiteral("Nelze otevřít %1.").arg(m_fileName));
    }
    m_count = int(records);
    m_length = length;
    m_active = true;
    First();
}

void TKelmData::First() {
    if (!Active())
        return;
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
        if (m_record.size() != m_length || m_length == 0) {
            m_recNo = -1;
            return;
        }
        if (m_indexed && m_record.at(0) != 0)
            continue;
        m_recNo = previous + 1;
        return;
    }
}

// ---- the company lists -----------------------------------------------------------------------------

namespace {

void FirmyVerze7(TKelmData &list) {
    list.Add<TKelmFieldA>(QStringLiteral("Adresář"), 0, 8);
    list.Add<TKelmFieldN>(QStringLiteral("Rok"), 8, 2);
    list.Add<TKelmFieldA>(QStringLiteral("Název"), 9, 30);
    list.Add<TKelmFieldB>(QStringLiteral("Vyb"), 39);
    list.Add<TKelmFieldA>(QStringLiteral("Heslo"), 40, 12);
}

} // namespace

TVarnel7Firmy::TVarnel7Firmy(const QString &folder) : TKelmData(folder, false, QStringLiteral("FIRMY.000")) {
    FirmyVerze7(*this);
}

TVarnelFirmy::TVarnelFirmy(const QString &folder) : TKelmData(folder, false, QStringLiteral("FIRMY.000")) {
    FirmyVerze7(*this);
    Add<TKelmFieldB>(QStringLiteral("PřevzítPS"), 52);
    Add<TKelmFieldA>(QStringLiteral("Filler"), 53, 19);
}
