#include "importexport/CsvSoubor.h"

#include "lib/FTable.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Formatting.h"
#include "platform/core/RegularFile.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "system/FolderLayout.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QStringDecoder>

#include <algorithm>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcCsv, "varnel.importexport.export")

namespace csv {

namespace {

QChar PrvniZnak(const QString &boxText, QChar empty) {
    if (boxText == Tabelator)
        return u'\t';
    return boxText.isEmpty() ? empty : boxText.front();
}

bool JeText(const TField *field) {
    switch (field->DataType()) {
    case ftString:
    case ftMemo:
    case ftFmtMemo:
        return true;
    default:
        return false;
    }
}

} // namespace

QChar ExportSeparator(const QString &boxText) {
    if (boxText == Tabelator)
        return u'\t';
    return boxText.size() == 1 ? boxText.front() : QChar(u';');
}

QChar ImportSeparator(const QString &boxText) {
    return PrvniZnak(boxText, u' ');
}

QChar Delimiter(const QString &boxText) {
    return boxText.isEmpty() ? QChar(u' ') : boxText.front();
}

QString HodnotaPole(const TField *field) {
    if (field->IsNull())
        return {};
    switch (field->DataType()) {
    case ftBoolean:
        return field->AsBoolean() ? QStringLiteral("PRAVDA") : QStringLiteral("NEPRAVDA");
    case ftDate:
        return FormatDateTime(QStringLiteral("ddddd"), field->AsDateTime());
    case ftDateTime: {
        const TDateTime value = field->AsDateTime();
        double whole = 0;
        if (std::modf(double(value), &whole) == 0)
            return FormatDateTime(QStringLiteral("ddddd"), value);
        return FormatDateTime(QStringLiteral("ddddd tt"), value);
    }
    default:
        return field->AsString();
    }
}

QString Omez(const QString &value, bool textField, QChar separator, QChar delimiter, TOmezeni rule) {
    bool omezit = rule == TOmezeni::Vsude || (rule == TOmezeni::NaTexty && textField);
    qsizetype oddelovacu = 0;
    for (const QChar c : value) {
        if (c == delimiter)
            ++oddelovacu;
        else if (c == separator || c == u'\r' || c == u'\n')
            omezit = true;
    }
    if (!omezit && oddelovacu == 0)
        return value;
    QString omezena;
    omezena.reserve(value.size() + oddelovacu + 2);
    omezena += delimiter;
    for (const QChar c : value) {
        if (c == delimiter)
            omezena += delimiter;
        omezena += c;
    }
    omezena += delimiter;
    return omezena;
}

QString Radek(const std::vector<TField *> &fields, QChar separator, QChar delimiter, TOmezeni rule) {
    QStringList values;
    for (const TField *field : fields)
        values << Omez(HodnotaPole(field), JeText(field), separator, delimiter, rule);
    return values.join(separator);
}

QString Zahlavi(const std::vector<TField *> &fields, QChar separator, QChar delimiter) {
    QStringList values;
    for (const TField *field : fields)
        values << Omez(field->DisplayLabel(), true, separator, delimiter, TOmezeni::Nutne);
    return values.join(separator);
}

namespace {

bool KonecRadku(QChar c) {
    return c == u'\r' || c == u'\n';
}

// A value being read: while it is one stretch of the text, a view into the text; once a doubled
// delimiter became one, its characters copied into the buffer (sized to the text at the first
// copy, so that the views into it made meanwhile stay valid).
class THodnota {
public:
    THodnota(QStringView text, QString *buffer, qsizetype &pouzito)
        : m_text(text), m_buffer(buffer), m_pouzito(pouzito) {}

    void Zacni(qsizetype at) {
        m_zacatek = m_pouzito;
        Znovu(at);
    }
    // The same value read anew from `at`: what it took is dropped.
    void Znovu(qsizetype at) {
        m_pouzito = m_zacatek;
        m_od = m_do = at;
        m_vBufferu = false;
    }
    void Pridej(qsizetype od, qsizetype po) {
        if (!m_buffer || od == po)
            return;
        if (!m_vBufferu) {
            if (m_od == m_do || od == m_do) {
                if (m_od == m_do)
                    m_od = od;
                m_do = po;
                return;
            }
            if (m_buffer->size() < m_text.size())
                m_buffer->resize(m_text.size());
            m_vBufferu = true;
            Kopiruj(m_od, m_do);
        }
        Kopiruj(od, po);
    }
    QStringView Vysledek() const {
        if (m_vBufferu)
            return QStringView(m_buffer->constData() + m_zacatek, m_pouzito - m_zacatek);
        return m_text.sliced(m_od, m_do - m_od);
    }

private:
    void Kopiruj(qsizetype od, qsizetype po) {
        std::copy(m_text.begin() + od, m_text.begin() + po, m_buffer->data() + m_pouzito);
        m_pouzito += po - od;
    }

    QStringView m_text;
    QString *m_buffer;
    qsizetype &m_pouzito;
    qsizetype m_od = 0, m_do = 0;
    qsizetype m_zacatek = 0;
    bool m_vBufferu = false;
};

// Reads the records of a text (see the header).
class TCteni {
public:
    TCteni(QStringView text, QChar separator, QChar delimiter)
        : m_text(text), m_separator(separator), m_delimiter(delimiter) {}

    // The record that begins at `i`: the position of its line end (or of the text's end). Its
    // values go into `values` when given.
    qsizetype Zaznam(qsizetype i, std::vector<QStringView> *values, QString *buffer) {
        const qsizetype n = m_text.size();
        qsizetype pouzito = 0;
        THodnota hodnota(m_text, values ? buffer : nullptr, pouzito);
        if (values)
            values->clear();
        for (;;) {
            if (i < n && m_text[i] == m_delimiter) {
                hodnota.Zacni(i + 1);
                qsizetype konec = Omezena(i + 1, false, hodnota);
                if (konec < 0) {
                    // Not a value of the present form: read as the older form read it.
                    hodnota.Znovu(i + 1);
                    konec = Omezena(i + 1, true, hodnota);
                }
                i = konec;
            } else {
                qsizetype q = i;
                while (q < n && m_text[q] != m_separator && !KonecRadku(m_text[q]))
                    ++q;
                hodnota.Zacni(i);
                hodnota.Pridej(i, q);
                i = q;
            }
            if (values)
                values->push_back(hodnota.Vysledek());
            if (i < n && m_text[i] == m_separator) {
                ++i;
                continue;
            }
            return i;
        }
    }

private:
    // An enclosed value from `i` (after its opening delimiter), read in the present form, or in
    // the older one (stara): the position after its closing delimiter, or -1 when the present
    // form finds none or the value crossed a line break and then met a lone delimiter.
    qsizetype Omezena(qsizetype i, bool stara, THodnota &hodnota) {
        const qsizetype n = m_text.size();
        const qsizetype zacatek = i;
        qsizetype od = i;   // the start of what the value has not taken yet
        bool radky = false; // the value crossed a line break
        for (;;) {
            qsizetype q = i;
            while (q < n && m_text[q] != m_delimiter && !KonecRadku(m_text[q]))
                ++q;
            if (q == n || KonecRadku(m_text[q])) {
                if (stara) {
                    hodnota.Pridej(od, q);
                    return q;
                }
                // A line break inside the value, unless nothing after it could end the value (a
                // read that began earlier found no end from there on).
                if (q == n || q >= m_bezKonce) {
                    m_bezKonce = std::min(m_bezKonce, zacatek);
                    return -1;
                }
                radky = true;
                i = q + 1;
                continue;
            }
            qsizetype r = 1;
            while (q + r < n && m_text[q + r] == m_delimiter)
                ++r;
            const qsizetype za = q + r;
            const bool konec = za == n || m_text[za] == m_separator || KonecRadku(m_text[za]);
            if (konec && (stara || r % 2 == 1)) {
                // The last delimiter ends the value; the ones before it are doubled ones.
                hodnota.Pridej(od, q + r / 2);
                return za;
            }
            // Each doubled delimiter is one of the value; a lone one (of the older form) stays as
            // it is, and the value then ends as the older form ended it. The older form never
            // carried a line break in a value: one that crossed a line break is of the present
            // form or none, and ends only by its proper closing (a delimiter of the line before,
            // such as a text ending with the delimiter, would otherwise take the next lines).
            if (r % 2 == 1) {
                if (radky)
                    return -1;
                stara = true;
            }
            hodnota.Pridej(od, q + (r + 1) / 2);
            od = i = za;
        }
    }

    QStringView m_text;
    QChar m_separator;
    QChar m_delimiter;
    // From here on no enclosed value of the present form ends: an earlier read found none.
    qsizetype m_bezKonce = std::numeric_limits<qsizetype>::max();
};

// The position after the line end at `i` (CR LF, LF or a lone CR).
qsizetype ZaKoncemRadku(QStringView text, qsizetype i) {
    const qsizetype n = text.size();
    if (i < n && text[i] == u'\r')
        return i + 1 < n && text[i + 1] == u'\n' ? i + 2 : i + 1;
    return i < n && text[i] == u'\n' ? i + 1 : i;
}

} // namespace

std::vector<QStringView> RozdelZaznamy(QStringView text, QChar separator, QChar delimiter) {
    std::vector<QStringView> records;
    TCteni cteni(text, separator, delimiter);
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype konec = cteni.Zaznam(i, nullptr, nullptr);
        records.push_back(text.sliced(i, konec - i));
        i = ZaKoncemRadku(text, konec);
    }
    while (!records.empty() && records.back().isEmpty())
        records.pop_back();
    return records;
}

void RozdelRadek(QStringView record, QChar separator, QChar delimiter, std::vector<QStringView> &values,
                 QString &buffer) {
    TCteni(record, separator, delimiter).Zaznam(0, &values, &buffer);
}

QStringList RozdelRadek(QStringView record, QChar separator, QChar delimiter) {
    std::vector<QStringView> views;
    QString buffer;
    RozdelRadek(record, separator, delimiter, views, buffer);
    QStringList values;
    values.reserve(qsizetype(views.size()));
    for (const QStringView value : views)
        values << value.toString();
    return values;
}

bool NactiText(const QString &fileName, QString &text, QString &error) {
    text.clear();
    // Only a regular file, as it was when opened: a FIFO would wait for ever and a device such
    // as /dev/zero would never end.
    QByteArray bytes;
    QString reason;
    if (!ReadRegularFile(fileName, NejvetsiSoubor, bytes, reason)) {
        error = QStringLiteral("Soubor %1 nelze načíst.\n%2").arg(fileName, reason);
        return false;
    }
    // A byte-order mark of UTF-16 (or UTF-32): every other byte would read as a control character.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        error = QStringLiteral("Soubor %1 je v kódování UTF-16, import očekává kódování Windows-1250.\n"
                               "Uložte soubor v kódování Windows-1250 a import opakujte.")
                    .arg(fileName);
        return false;
    }
    bool mimoAscii = false;
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            mimoAscii = true;
            break;
        }
    if (mimoAscii || bytes.startsWith("\xEF\xBB\xBF")) {
        // Decoded piece by piece up to the first byte that is not UTF-8: a file in Windows-1250
        // with Czech letters shows it at its first letter, and is not decoded whole for nothing.
        QStringDecoder utf8(QStringDecoder::Utf8);
        constexpr qsizetype Kus = 4096;
        for (qsizetype i = 0; i < bytes.size() && !utf8.hasError(); i += Kus) {
            // (the decoder decodes only when its result becomes a string)
            [[maybe_unused]] const QString kus =
                utf8.decode(QByteArrayView(bytes).sliced(i, std::min(Kus, bytes.size() - i)));
        }
        if (!utf8.hasError()) {
            error = QStringLiteral("Soubor %1 je v kódování UTF-8, import očekává kódování Windows-1250.\n"
                                   "Uložte soubor v kódování Windows-1250 a import opakujte.")
                        .arg(fileName);
            return false;
        }
    }
    text = cp1250::decode(bytes);
    return true;
}

namespace {

bool ZapisRadek(QFile &file, const QString &line, QString &error) {
    QByteArray bytes;
    qsizetype bad = 0;
    if (!cp1250::tryEncode(line, bytes, &bad)) {
        error = QStringLiteral("Znak \"%1\" nelze zapsat v kódování Windows-1250 (řádek \"%2\").")
                    .arg(line.mid(bad, 1), line);
        return false;
    }
    bytes += "\r\n";
    if (file.write(bytes) != bytes.size()) {
        error = QStringLiteral("Chyba při zápisu do souboru %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

bool Otevri(QFile &file, QString &error) {
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = QStringLiteral("Soubor %1 nelze vytvořit: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

} // namespace

bool ZapisRadky(const QString &fileName, const QStringList &lines, QString &error) {
    QFile file(fileName);
    if (!Otevri(file, error))
        return false;
    for (const QString &line : lines)
        if (!ZapisRadek(file, line, error))
            return false;
    return true;
}

bool ExportujDataSet(TDataSet *dataSet, const std::vector<TField *> &fields, const QString &fileName,
                     const TExportVolby &volby, QString &error, TPrubehCsv *prubeh) {
    QFile file(fileName);
    if (!Otevri(file, error))
        return false;
    if (!ZapisRadek(file, Zahlavi(fields, volby.Separator, volby.Delimiter), error))
        return false;
    TTable *table = qobject_cast<TTable *>(dataSet);
    TFTable *ftable = qobject_cast<TFTable *>(dataSet);
    TDataSource *master = table ? table->MasterSource() : nullptr;
    const bool filtr = dataSet->Filtered();
    dataSet->DisableControls();
    bool ok = true;
    try {
        if (volby.OdpojitMaster && master)
            table->SetMasterSource(nullptr);
        if (volby.Zaznamy == TZaznamy::Vsechny)
            dataSet->SetFiltered(false);
        bool dal = true;
        const auto radek = [&] {
            if (!ZapisRadek(file, Radek(fields, volby.Separator, volby.Delimiter, volby.Omezeni), error))
                return false;
            dal = !prubeh || prubeh->Krok();
            return true;
        };
        if (volby.Zaznamy == TZaznamy::Oznacene && ftable) {
            for (ftable->WorkFirst(); ok && dal && !ftable->WorkEof(); ftable->WorkNext())
                ok = radek();
        } else {
            for (dataSet->First(); ok && dal && !dataSet->Eof(); dataSet->Next())
                ok = radek();
        }
    } catch (const Exception &e) {
        error = QStringLiteral("Chyba při exportu dat: %1").arg(e.Message());
        ok = false;
    }
    try {
        if (table && table->MasterSource() != master)
            table->SetMasterSource(master);
        if (dataSet->Filtered() != filtr)
            dataSet->SetFiltered(filtr);
    } catch (const Exception &e) {
        qCWarning(lcCsv) << "the master link or the filter was not restored after an export:" << e.Message();
    }
    dataSet->EnableControls();
    return ok;
}

QString SouborNastaveni(const QString &userIniFileName) {
    const qsizetype slash = userIniFileName.lastIndexOf(u'/');
    const qsizetype dot = userIniFileName.lastIndexOf(u'.');
    return (dot > slash ? userIniFileName.left(dot) : userIniFileName) + QStringLiteral("ex.ini");
}

QString SekceNastaveni(const QString &componentName) {
    return QStringLiteral("CsvEi.") + componentName;
}

QString SekceUdaju(const QString &componentName) {
    return SekceNastaveni(componentName) + QStringLiteral(".Udaje");
}

QString VychoziSoubor(const QString &folder, const TDataSet *dataSet) {
    QString name = QStringLiteral("*.csv");
    const auto *ftable = qobject_cast<const TFTable *>(dataSet);
    const auto *table = qobject_cast<const TTable *>(dataSet);
    if (ftable && !ftable->DisplayLabel().isEmpty() && ftable->DisplayLabel() != ftable->TableName())
        name = ftable->DisplayLabel() + QStringLiteral(".csv");
    else if (table)
        name = QFileInfo(table->TableName()).completeBaseName() + QStringLiteral(".csv");
    return folder.isEmpty() ? name : JoinPath(folder, name);
}

} // namespace csv
