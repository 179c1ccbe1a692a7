#include "importexport/CsvSoubor.h"

#include "lib/FTable.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Formatting.h"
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
    bool omezit = false;
    switch (rule) {
    case TOmezeni::Nutne:
        omezit = value.contains(separator) || value.startsWith(delimiter);
        break;
    case TOmezeni::NaTexty:
        omezit = textField;
        break;
    case TOmezeni::Vsude:
        omezit = true;
        break;
    }
    return omezit ? delimiter + value + delimiter : value;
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

void RozdelRadek(QStringView line, QChar separator, QChar delimiter, std::vector<QStringView> &values) {
    values.clear();
    if (line.isEmpty()) {
        values.emplace_back();
        return;
    }
    const qsizetype n = line.size();
    qsizetype i = 0;
    // Whether the scan has just passed a separator that ended a value: at the end of the
    // line that leaves one more, empty value.
    bool poOddelovaci = false;
    while (i < n) {
        poOddelovaci = false;
        if (line[i] == separator) {
            values.emplace_back();
            ++i;
            poOddelovaci = true;
        } else if (line[i] == delimiter) {
            // A delimited value runs to the delimiter that ends the line or stands before a
            // separator; a delimiter elsewhere belongs to the value.
            const qsizetype begin = ++i;
            for (;;) {
                const qsizetype next = line.indexOf(delimiter, i);
                if (next < 0 || next == n - 1) {
                    values.push_back(line.sliced(begin, (next < 0 ? n : next) - begin));
                    i = n;
                    break;
                }
                if (line[next + 1] == separator) {
                    values.push_back(line.sliced(begin, next - begin));
                    i = next + 2;
                    poOddelovaci = true;
                    break;
                }
                i = next + 1;
            }
        } else {
            const qsizetype next = line.indexOf(separator, i);
            values.push_back(line.sliced(i, (next < 0 ? n : next) - i));
            if (next < 0) {
                i = n;
            } else {
                i = next + 1;
                poOddelovaci = true;
            }
        }
    }
    if (poOddelovaci)
        values.emplace_back();
}

QStringList RozdelRadek(QStringView line, QChar separator, QChar delimiter) {
    std::vector<QStringView> views;
    RozdelRadek(line, separator, delimiter, views);
    QStringList values;
    values.reserve(qsizetype(views.size()));
    for (const QStringView value : views)
        values << value.toString();
    return values;
}

bool NactiRadky(const QString &fileName, QStringList &lines, QString &error) {
    lines.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Soubor %1 nelze otevřít: %2").arg(fileName, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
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
    QString text = cp1250::decode(bytes);
    // Line ends CR LF and lone CR become LF, in one pass.
    {
        QChar *d = text.data();
        const qsizetype n = text.size();
        qsizetype w = 0;
        for (qsizetype r = 0; r < n; ++r) {
            if (d[r] == u'\r') {
                d[w++] = u'\n';
                if (r + 1 < n && d[r + 1] == u'\n')
                    ++r;
            } else {
                d[w++] = d[r];
            }
        }
        text.truncate(w);
    }
    if (text.endsWith(u'\n'))
        text.chop(1);
    if (!text.isEmpty() || !bytes.isEmpty())
        lines = text.split(u'\n');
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
