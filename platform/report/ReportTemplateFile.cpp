/*
 * Converts report templates to and from their JSON file form. Reading runs from ReadReportTemplate
 * through LoadReportTemplate, which fetches the bytes, to ParseReportTemplate, which checks the
 * tag and the version, builds the template band by band and element by element, and compiles it.
 * Writing mirrors this with one function per level, and SaveReportTemplate replaces the target
 * file as a whole. Problems inside the report body travel as exceptions up to ParseReportTemplate,
 * which turns them into a status and a Czech message; ReadReportTemplate turns those back into an
 * exception. The public functions for single elements, bands and properties share the same readers
 * and writers, so their JSON matches that of the file.
 */
#include "platform/report/ReportTemplateFile.h"

#include "platform/core/RegularFile.h"
#include "platform/report/ReportElements.h"
#include "platform/report/ReportJson.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>

#include <cmath>

namespace {

// The position in the list is the enum value: writing indexes the list by int(Alignment), and
// reading casts the index back. The order must therefore follow TReportAlignment.
const QStringList AlignmentNames = {QStringLiteral("Left"), QStringLiteral("Right"),
                                    QStringLiteral("Center")};
// Follows the order of TReportOrientation in the same way, Portrait at 0 and Landscape at 1.
const QStringList OrientationNames = {QStringLiteral("Portrait"), QStringLiteral("Landscape")};

// An element of a kind its class is not registered for: the template is refused.
class EUnknownKind : public EReportError {
public:
    using EReportError::EReportError;
};

// Whether the bytes carry our tag, even when they are no longer whole JSON.
bool HasOurTag(const QByteArray &bytes) {
    // Searches only the first 4096 bytes, which is enough for saved files because QJsonObject
    // keeps its keys sorted and "format" comes before "report". Latin-1 maps each byte to one
    // character, so broken UTF-8 cannot upset the search for a tag that is plain ASCII.
    const QRegularExpression tag(QStringLiteral("\"format\"\\s*:\\s*\"varnel-sestava\""));
    return tag.match(QString::fromLatin1(bytes.left(4096))).hasMatch();
}

QString ShownFileName(const QString &fileName) {
    return QDir::toNativeSeparators(fileName);
}

std::unique_ptr<TReportElement> ReadElement(const QJsonObject &json) {
    const QString className = JsonText(json, QStringLiteral("Class"));
    // An unregistered class name gives no element. The name is still read before the test, so that
    // the message can say which element it is. The separate exception type lets
    // ParseReportTemplate answer Refused instead of Damaged.
    std::unique_ptr<TReportElement> element = ReportElementKinds().Create(className);
    const QString name = JsonText(json, QStringLiteral("Name"));
    if (!element)
        throw EUnknownKind(QStringLiteral("Prvek %1: neznámý druh prvku %2").arg(name, className));
    element->Name = name;
    // The fallback passed for each measure is the value the new element already holds, for example
    // 20 for Width unless its kind has set another.
    element->Left = JsonNumber(json, QStringLiteral("Left"), element->Left);
    element->Top = JsonNumber(json, QStringLiteral("Top"), element->Top);
    element->Width = JsonNumber(json, QStringLiteral("Width"), element->Width);
    element->Height = JsonNumber(json, QStringLiteral("Height"), element->Height);
    element->Font = JsonFont(json, QStringLiteral("Font"), element->Font);
    element->Alignment = TReportAlignment(
        JsonChoice(json, QStringLiteral("Alignment"), AlignmentNames, int(TReportAlignment::Left)));
    element->AutoSize = JsonBool(json, QStringLiteral("AutoSize"));
    element->AutoStretch = JsonBool(json, QStringLiteral("AutoStretch"));
    element->WordWrap = JsonBool(json, QStringLiteral("WordWrap"));
    // Transparent and Enabled fall back to true, as in the TReportElement declaration; the other
    // switches fall back to the reader's own default. A different fallback here would change how a
    // template that leaves the key out is printed.
    element->Transparent = JsonBool(json, QStringLiteral("Transparent"), true);
    element->Enabled = JsonBool(json, QStringLiteral("Enabled"), true);
    element->ShrinkToFit = JsonBool(json, QStringLiteral("ShrinkToFit"));
    element->Color = JsonColor(json, QStringLiteral("Color"), element->Color);
    element->Frame = JsonFrame(json, QStringLiteral("Frame"));
    // ElementJson leaves this object out when no lock is set, so its absence is the ordinary case
    // and not an error.
    const QJsonObject locks = JsonObject(json, QStringLiteral("Locks"));
    element->Locks.blockChange = JsonBool(locks, QStringLiteral("BlockChange"));
    element->Locks.blockDelete = JsonBool(locks, QStringLiteral("BlockDelete"));
    element->Locks.blockMove = JsonBool(locks, QStringLiteral("BlockMove"));
    element->Locks.blockResize = JsonBool(locks, QStringLiteral("BlockResize"));
    element->Locks.blockEdit = JsonBool(locks, QStringLiteral("BlockEdit"));
    // The kind reads its own keys from the same object as the common ones. It need not know which
    // element it is reading for, since its refusal is thrown again here with the element's name in
    // front.
    try {
        element->ReadProperties(json);
    } catch (const EReportError &e) {
        throw EReportError(QStringLiteral("Prvek %1: %2").arg(name, e.Message()));
    }
    return element;
}

QJsonObject ElementJson(const TReportElement &element) {
    QJsonObject json;
    json.insert(QStringLiteral("Class"), element.ClassName());
    json.insert(QStringLiteral("Name"), element.Name);
    json.insert(QStringLiteral("Left"), element.Left);
    json.insert(QStringLiteral("Top"), element.Top);
    json.insert(QStringLiteral("Width"), element.Width);
    json.insert(QStringLiteral("Height"), element.Height);
    json.insert(QStringLiteral("Font"), FontJson(element.Font));
    json.insert(QStringLiteral("Alignment"), AlignmentNames[int(element.Alignment)]);
    json.insert(QStringLiteral("AutoSize"), element.AutoSize);
    json.insert(QStringLiteral("AutoStretch"), element.AutoStretch);
    json.insert(QStringLiteral("WordWrap"), element.WordWrap);
    json.insert(QStringLiteral("Transparent"), element.Transparent);
    json.insert(QStringLiteral("Enabled"), element.Enabled);
    json.insert(QStringLiteral("ShrinkToFit"), element.ShrinkToFit);
    json.insert(QStringLiteral("Color"), ColorText(element.Color));
    // A frame without any line is left out, whatever its width and colour.
    if (element.Frame.Any())
        json.insert(QStringLiteral("Frame"), FrameJson(element.Frame));
    if (element.Locks != TReportDesignLocks{}) {
        QJsonObject locks;
        locks.insert(QStringLiteral("BlockChange"), element.Locks.blockChange);
        locks.insert(QStringLiteral("BlockDelete"), element.Locks.blockDelete);
        locks.insert(QStringLiteral("BlockMove"), element.Locks.blockMove);
        locks.insert(QStringLiteral("BlockResize"), element.Locks.blockResize);
        locks.insert(QStringLiteral("BlockEdit"), element.Locks.blockEdit);
        json.insert(QStringLiteral("Locks"), locks);
    }
    // Comes last, so the kind's keys join the common ones in one flat object. A kind that used a
    // common key such as "Width" would replace the value inserted above, because
    // QJsonObject::insert overwrites.
    element.WriteProperties(json);
    return json;
}

std::unique_ptr<TReportBand> ReadBand(const QJsonObject &json) {
    TBandKind kind;
    const QString kindName = JsonText(json, QStringLiteral("Kind"));
    const QString name = JsonText(json, QStringLiteral("Name"));
    // The kind has no value until BandKindFromName succeeds, so nothing may use it before this
    // test.
    if (!BandKindFromName(kindName, kind))
        throw EReportError(QStringLiteral("Pás %1: neznámý druh pásu %2").arg(name, kindName));
    auto band = std::make_unique<TReportBand>(kind, name);
    band->Height = JsonNumber(json, QStringLiteral("Height"), band->Height);
    band->Enabled = JsonBool(json, QStringLiteral("Enabled"), true);
    band->Expression = JsonText(json, QStringLiteral("Expression"));
    band->Frame = JsonFrame(json, QStringLiteral("Frame"));
    band->ForceNewPage = JsonBool(json, QStringLiteral("ForceNewPage"));
    band->GroupExpression = JsonText(json, QStringLiteral("GroupExpression"));
    band->Master = JsonText(json, QStringLiteral("Master"));
    band->FooterBand = JsonText(json, QStringLiteral("FooterBand"));
    band->ParentBand = JsonText(json, QStringLiteral("ParentBand"));
    band->DataSet = JsonText(json, QStringLiteral("DataSet"));
    // Elements keep the order of the array. One bad element refuses the whole band: the exception
    // leaves this function and the partly filled band is freed with its unique_ptr.
    for (const QJsonValue &value : JsonArray(json, QStringLiteral("Elements"))) {
        if (!value.isObject())
            throw EReportError(QStringLiteral("Pás %1: prvek není objekt").arg(name));
        band->AddElement(ReadElement(value.toObject()));
    }
    return band;
}

QJsonObject BandJson(const TReportBand &band, bool withElements) {
    QJsonObject json;
    json.insert(QStringLiteral("Name"), band.Name);
    json.insert(QStringLiteral("Kind"), BandKindName(band.Kind));
    json.insert(QStringLiteral("Height"), band.Height);
    json.insert(QStringLiteral("Enabled"), band.Enabled);
    json.insert(QStringLiteral("Expression"), band.Expression);
    if (band.Frame.Any())
        json.insert(QStringLiteral("Frame"), FrameJson(band.Frame));
    json.insert(QStringLiteral("ForceNewPage"), band.ForceNewPage);
    // The keys of the band's kind always, any other one when it is set: nothing set is lost.
    const auto insert = [&](const char16_t *key, const QString &value, bool ofKind) {
        // A group header gets "Master" even when it is empty, while a detail band gets it only
        // when it holds a name. A band whose kind was changed thus keeps the settings of its
        // former kind.
        if (ofKind || !value.isEmpty())
            json.insert(QString::fromUtf16(key), value);
    };
    const bool groupHeader = band.Kind == TBandKind::GroupHeader;
    insert(u"GroupExpression", band.GroupExpression, groupHeader);
    insert(u"Master", band.Master, groupHeader || band.Kind == TBandKind::SubDetail);
    insert(u"FooterBand", band.FooterBand, groupHeader);
    insert(u"ParentBand", band.ParentBand, band.Kind == TBandKind::Child);
    insert(u"DataSet", band.DataSet, band.Kind == TBandKind::SubDetail);
    // The "Elements" key is then missing altogether, not written as an empty array.
    if (!withElements)
        return json;
    QJsonArray elements;
    for (const auto &element : band.Elements())
        elements.append(ElementJson(*element));
    json.insert(QStringLiteral("Elements"), elements);
    return json;
}

// Reads all of the template except its bands, which stay as they are. The page values are gathered
// and checked in locals and assigned together at the end, so a refused page leaves the old
// measures in place; the title, the dataset and PrintIfEmpty are assigned before those checks.
void ReadProperties(TReportTemplate &report, const QJsonObject &json) {
    report.ReportTitle = JsonText(json, QStringLiteral("ReportTitle"));
    report.DataSet = JsonText(json, QStringLiteral("DataSet"));
    report.PrintIfEmpty = JsonBool(json, QStringLiteral("PrintIfEmpty"), true);
    const QJsonObject page = JsonObject(json, QStringLiteral("Page"));
    // Fallbacks come from a fresh template and not from the one being filled. Read into an
    // existing report, a missing page width therefore means 210, not the width the report had.
    const TReportTemplate defaults;
    double width = JsonNumber(page, QStringLiteral("Width"), defaults.Width);
    double length = JsonNumber(page, QStringLiteral("Length"), defaults.Length);
    if (width <= 0 || length <= 0)
        throw EReportError(QStringLiteral("stránka nemá platný rozměr"));
    // The orientation wins over the order of the two measures: 210 x 297 marked Landscape becomes
    // 297 x 210. PropertiesJson writes the measures already turned, so a saved page is not swapped
    // again. The fallback is the orientation the measures already have, which leaves them alone.
    if (page.contains(QStringLiteral("Orientation"))) {
        const auto orientation = TReportOrientation(
            JsonChoice(page, QStringLiteral("Orientation"), OrientationNames,
                       int(width > length ? TReportOrientation::Landscape : TReportOrientation::Portrait)));
        if ((orientation == TReportOrientation::Landscape) != (width > length))
            std::swap(width, length);
    }
    const double top = JsonNumber(page, QStringLiteral("TopMargin"), defaults.TopMargin);
    const double left = JsonNumber(page, QStringLiteral("LeftMargin"), defaults.LeftMargin);
    const double right = JsonNumber(page, QStringLiteral("RightMargin"), defaults.RightMargin);
    const double bottom = JsonNumber(page, QStringLiteral("BottomMargin"), defaults.BottomMargin);
    // Read as a double so that a fraction can be seen and refused: 2.5 differs from its floor of
    // 2, where a conversion to int would quietly give 2. After the check the value is a whole
    // number from 1 to 100 and the cast below is exact.
    const double columns = JsonNumber(page, QStringLiteral("Columns"), 1);
    if (columns < 1 || columns > 100 || columns != std::floor(columns))
        throw EReportError(QStringLiteral("stránka nemá platný počet sloupců"));
    const double columnSpace = JsonNumber(page, QStringLiteral("ColumnSpace"), 0);
    if (columnSpace < 0)
        throw EReportError(QStringLiteral("stránka nemá platnou mezeru mezi sloupci"));
    // Nothing from here on can throw, so the page settings change together or not at all.
    report.Columns = int(columns);
    report.ColumnSpace = columnSpace;
    report.Width = width;
    report.Length = length;
    report.TopMargin = top;
    report.LeftMargin = left;
    report.RightMargin = right;
    report.BottomMargin = bottom;
}

QJsonObject PropertiesJson(const TReportTemplate &report) {
    QJsonObject page;
    page.insert(QStringLiteral("Width"), report.Width);
    page.insert(QStringLiteral("Length"), report.Length);
    // Derived from the measures, since the template stores no orientation of its own; a square
    // page is written as Portrait.
    page.insert(QStringLiteral("Orientation"), OrientationNames[int(report.Orientation())]);
    page.insert(QStringLiteral("TopMargin"), report.TopMargin);
    page.insert(QStringLiteral("LeftMargin"), report.LeftMargin);
    page.insert(QStringLiteral("RightMargin"), report.RightMargin);
    page.insert(QStringLiteral("BottomMargin"), report.BottomMargin);
    page.insert(QStringLiteral("Columns"), report.Columns);
    page.insert(QStringLiteral("ColumnSpace"), report.ColumnSpace);
    QJsonObject body;
    body.insert(QStringLiteral("ReportTitle"), report.ReportTitle);
    body.insert(QStringLiteral("DataSet"), report.DataSet);
    body.insert(QStringLiteral("PrintIfEmpty"), report.PrintIfEmpty);
    body.insert(QStringLiteral("Page"), page);
    return body;
}

std::unique_ptr<TReportTemplate> ReadReport(const QJsonObject &json) {
    auto report = std::make_unique<TReportTemplate>();
    ReadProperties(*report, json);
    // Bands are added in the order of the array, which matters because groups nest in the order of
    // their headers. References between bands, such as FooterBand or ParentBand, are taken as
    // plain names, so a band may name one that comes later.
    for (const QJsonValue &value : JsonArray(json, QStringLiteral("Bands"))) {
        if (!value.isObject())
            throw EReportError(QStringLiteral("pás není objekt"));
        report->AddBand(ReadBand(value.toObject()));
    }
    return report;
}

} // namespace

// Wraps the report body in a root that carries the tag and the version. ParseReportTemplate judges
// both before it looks at the body, so they must stay outside it.
QByteArray ReportTemplateJson(const TReportTemplate &report) {
    QJsonObject body = PropertiesJson(report);
    QJsonArray bands;
    for (const auto &band : report.Bands())
        bands.append(BandJson(*band, true));
    body.insert(QStringLiteral("Bands"), bands);
    QJsonObject root;
    root.insert(QStringLiteral("format"), ReportTemplateFormat);
    root.insert(QStringLiteral("version"), ReportTemplateVersion);
    root.insert(QStringLiteral("report"), body);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QJsonObject ReportElementJson(const TReportElement &element) {
    return ElementJson(element);
}

// An unknown kind reaches the caller as EReportError, the base of the exception type private to
// this source.
std::unique_ptr<TReportElement> ReadReportElement(const QJsonObject &json) {
    return ReadElement(json);
}

QJsonObject ReportBandJson(const TReportBand &band, bool withElements) {
    return BandJson(band, withElements);
}

std::unique_ptr<TReportBand> ReadReportBand(const QJsonObject &json) {
    return ReadBand(json);
}

QJsonObject ReportPropertiesJson(const TReportTemplate &report) {
    return PropertiesJson(report);
}

void ReadReportProperties(TReportTemplate &report, const QJsonObject &json) {
    ReadProperties(report, json);
}

// Reports the outcome in the result instead of throwing EReportError: Damaged for content that
// cannot be read, Newer for a later format, Refused for a readable template this program cannot
// use. The file name serves only the messages. The report is set only together with Loaded.
TReportTemplateLoad ParseReportTemplate(const QByteArray &bytes, const QString &fileName) {
    TReportTemplateLoad result;
    const QString shown = ShownFileName(fileName);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON that is not an object, such as an array, is turned away here too. The tag then
    // decides: bytes that carry it are a damaged template, and others return the result as
    // constructed, with no message.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        if (HasOurTag(bytes)) {
            result.status = TReportTemplateStatus::Damaged;
            result.message = QStringLiteral("Předloha sestavy %1 je poškozená (%2 na pozici %3).")
                                 .arg(shown, error.errorString())
                                 .arg(error.offset);
        }
        return result;
    }
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != ReportTemplateFormat)
        return result;
    const QJsonValue version = root.value(QStringLiteral("version"));
    // The version must be a whole number of at least 1 that fits an int. QJsonValue::toInt gives 0
    // for a number it cannot represent, so 1.5 is compared with 0 and rejected, and so is
    // 3000000000.
    if (!version.isDouble() || version.toDouble() < 1 || version.toDouble() != double(version.toInt())) {
        result.status = TReportTemplateStatus::Damaged;
        result.message =
            QStringLiteral("Předloha sestavy %1 je poškozená (chybí platná verze formátu).").arg(shown);
        return result;
    }
    // Checked before the body is read, because a later format may hold things that the readers
    // below would wrongly report as damage. Lower versions go through the same readers as the
    // current one.
    if (version.toInt() > ReportTemplateVersion) {
        result.status = TReportTemplateStatus::Newer;
        result.message =
            QStringLiteral("Předloha sestavy %1 je ve verzi formátu %2, kterou tento program nezná "
                           "(zná nejvýše verzi %3). Použijte novější verzi programu.")
                .arg(shown)
                .arg(version.toInt())
                .arg(ReportTemplateVersion);
        return result;
    }
    try {
        if (!root.value(QStringLiteral("report")).isObject())
            throw EReportError(QStringLiteral("chybí popis sestavy"));
        std::unique_ptr<TReportTemplate> report = ReadReport(root.value(QStringLiteral("report")).toObject());
        // Compile has a try of its own because its failure means something else: the file was read
        // whole, but its names or expressions cannot be used. Without it, the outer handler would
        // call such a template damaged.
        try {
            report->Compile();
        } catch (const EReportError &e) {
            result.status = TReportTemplateStatus::Refused;
            result.message = QStringLiteral("Předlohu sestavy %1 nelze použít.\n%2").arg(shown, e.Message());
            return result;
        }
        result.status = TReportTemplateStatus::Loaded;
        // Must stay before the EReportError handler. EUnknownKind derives from it, so in the
        // reverse order the base handler would catch it and report damage.
        result.report = std::move(report);
    } catch (const EUnknownKind &e) {
        result.status = TReportTemplateStatus::Refused;
        result.message = QStringLiteral("Předlohu sestavy %1 nelze použít.\n%2").arg(shown, e.Message());
    } catch (const EReportError &e) {
        result.status = TReportTemplateStatus::Damaged;
        result.message = QStringLiteral("Předloha sestavy %1 je poškozená (%2).").arg(shown, e.Message());
    }
    return result;
}

// A file that cannot be read is reported as Damaged with the reader's reason, so callers handle it
// like any other failed load. The size limit goes to the reader, which is asked to enforce it
// before anything is parsed.
TReportTemplateLoad LoadReportTemplate(const QString &fileName) {
    QByteArray bytes;
    QString reason;
    if (!ReadRegularFile(fileName, ReportTemplateSizeLimit, bytes, reason)) {
        TReportTemplateLoad result;
        result.status = TReportTemplateStatus::Damaged;
        result.message =
            QStringLiteral("Předlohu sestavy %1 nelze otevřít.\n%2").arg(ShownFileName(fileName), reason);
        return result;
    }
    return ParseReportTemplate(bytes, fileName);
}

std::unique_ptr<TReportTemplate> ReadReportTemplate(const QString &fileName) {
    TReportTemplateLoad load = LoadReportTemplate(fileName);
    // The explicit move is needed because the report is a member of a local object, which a return
    // statement does not move by itself.
    if (load.status == TReportTemplateStatus::Loaded)
        return std::move(load.report);
    // ParseReportTemplate gives no message for a file that is not a template, so the text is made
    // here. The other failures bring their own.
    if (load.status == TReportTemplateStatus::Foreign)
        throw EReportError(QStringLiteral("Soubor %1 není předloha sestavy.").arg(ShownFileName(fileName)));
    throw EReportError(load.message);
}

void SaveReportTemplate(const TReportTemplate &report, const QString &fileName) {
    // QSaveFile writes to a temporary file and replaces the target only in commit(). The
    // conditions below run in order and stop at the first failure, so commit() is reached only
    // after the full byte count was written and flushed. On a failure the old template stays in
    // place, and the error text is taken while the file object still exists.
    QSaveFile file(fileName);
    const QByteArray bytes = ReportTemplateJson(report);
    // The buffer is flushed before the commit: a write that fails only then (a full disk) would
    // otherwise go unnoticed by the commit, which would rename the cut file over the old one.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        !file.commit())
        throw EInOutError(QStringLiteral("Předlohu sestavy %1 nelze uložit.\n%2")
                              .arg(ShownFileName(fileName), file.errorString()));
}
