#include "platform/report/ReportElements.h"

#include "platform/core/Application.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Formatting.h"
#include "platform/core/RegularFile.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/report/BarcodeElement.h"
#include "platform/report/Logging.h"
#include "platform/report/ReportDataSets.h"
#include "platform/report/ReportJson.h"
#include "platform/report/ReportTextLayout.h"
#include "platform/report/RoundRectElement.h"
#include "platform/ui/RtfText.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QImageReader>
#include <QtGui/QTextDocument>

#include <algorithm>

namespace {

using TType = TReportPropertyInfo::Type;

const QStringList SysDataNames = {QStringLiteral("Time"),        QStringLiteral("Date"),
                                  QStringLiteral("DateTime"),    QStringLiteral("PageNumber"),
                                  QStringLiteral("ReportTitle"), QStringLiteral("DetailNo"),
                                  QStringLiteral("DetailCount")};
const QStringList ShapeNames = {QStringLiteral("Rectangle"),    QStringLiteral("HorLine"),
                                QStringLiteral("VertLine"),     QStringLiteral("TopAndBottom"),
                                QStringLiteral("RightAndLeft"), QStringLiteral("Circle")};
const QStringList PenStyleNames = {QStringLiteral("Clear"), QStringLiteral("Solid"), QStringLiteral("Dash"),
                                   QStringLiteral("Dot"), QStringLiteral("DashDot")};
const QStringList BrushStyleNames = {QStringLiteral("Clear"), QStringLiteral("Solid")};

// Pictures larger than this are not read.
constexpr qint64 PictureSizeLimit = 64 * 1024 * 1024;

template <class T> std::unique_ptr<TReportElement> MakeElement() {
    return std::make_unique<T>();
}

struct TReportKindsState {
    TReportElementKinds kinds;
};

} // namespace

// --- the registry ---------------------------------------------------------------------------

TReportElementKinds::TReportElementKinds() {
    Register({QString::fromUtf16(TReportLabel::Class),
              &MakeElement<TReportLabel>,
              {{QStringLiteral("Caption"), TType::Text}}});
    Register({QString::fromUtf16(TReportDBText::Class),
              &MakeElement<TReportDBText>,
              {{QStringLiteral("DataSet"), TType::Text},
               {QStringLiteral("DataField"), TType::Text},
               {QStringLiteral("Mask"), TType::Text}}});
    Register({QString::fromUtf16(TReportExpr::Class),
              &MakeElement<TReportExpr>,
              {{QStringLiteral("Expression"), TType::Expression},
               {QStringLiteral("Mask"), TType::Text},
               {QStringLiteral("ResetAfterPrint"), TType::Boolean}}});
    Register(
        {QString::fromUtf16(TReportSysData::Class),
         &MakeElement<TReportSysData>,
         {{QStringLiteral("Data"), TType::Choice, SysDataNames}, {QStringLiteral("Text"), TType::Text}}});
    Register({QString::fromUtf16(TReportShape::Class),
              &MakeElement<TReportShape>,
              {{QStringLiteral("Shape"), TType::Choice, ShapeNames},
               {QStringLiteral("PenColor"), TType::Color},
               {QStringLiteral("PenWidth"), TType::Number},
               {QStringLiteral("PenStyle"), TType::Choice, PenStyleNames},
               {QStringLiteral("BrushColor"), TType::Color},
               {QStringLiteral("BrushStyle"), TType::Choice, BrushStyleNames}}});
    Register({QString::fromUtf16(TReportImage::Class),
              &MakeElement<TReportImage>,
              {{QStringLiteral("Picture"), TType::Picture},
               {QStringLiteral("FileName"), TType::Text},
               {QStringLiteral("Stretch"), TType::Boolean},
               {QStringLiteral("Center"), TType::Boolean}}});
    Register({QString::fromUtf16(TReportRichText::Class),
              &MakeElement<TReportRichText>,
              {{QStringLiteral("Text"), TType::Text}}});
    Register(TFqrRoundRectEx::Kind());
    Register(TFqrBarCode::Kind());
    Register(TFqrDBBarCode::Kind());
}

bool TReportElementKinds::Register(TReportElementKind kind) {
    if (kind.className.isEmpty() || !kind.create || Find(kind.className))
        return false;
    m_kinds.push_back(std::move(kind));
    return true;
}

const TReportElementKind *TReportElementKinds::Find(const QString &className) const {
    for (const TReportElementKind &kind : m_kinds)
        if (kind.className == className)
            return &kind;
    return nullptr;
}

std::unique_ptr<TReportElement> TReportElementKinds::Create(const QString &className) const {
    const TReportElementKind *kind = Find(className);
    return kind ? kind->create() : nullptr;
}

TReportElementKinds &ReportElementKinds() {
    return CurrentApplication().State<TReportKindsState>().kinds;
}

// --- Label ----------------------------------------------------------------------------------

void TReportLabel::ReadProperties(const QJsonObject &json) {
    Caption = JsonText(json, QStringLiteral("Caption"));
}

void TReportLabel::WriteProperties(QJsonObject &json) const {
    json.insert(QStringLiteral("Caption"), Caption);
}

void TReportLabel::Render(TReportRenderContext &context, std::vector<TReportPrimitive> &out, double &bottom) {
    RenderText(context, Caption, Caption, QString(), out, bottom);
}

// --- DBText ---------------------------------------------------------------------------------

void TReportDBText::ReadProperties(const QJsonObject &json) {
    DataSet = JsonText(json, QStringLiteral("DataSet"));
    DataField = JsonText(json, QStringLiteral("DataField"));
    Mask = JsonText(json, QStringLiteral("Mask"));
}

void TReportDBText::WriteProperties(QJsonObject &json) const {
    json.insert(QStringLiteral("DataSet"), DataSet);
    json.insert(QStringLiteral("DataField"), DataField);
    json.insert(QStringLiteral("Mask"), Mask);
}

QStringList TReportDBText::DataSetNames() const {
    return DataSet.isEmpty() ? QStringList() : QStringList{DataSet};
}

void TReportDBText::Prepare(TReportDataResolver &dataSets) {
    TDataSet *dataSet = dataSets.FindDataSet(DataSet);
    if (!dataSet)
        throw EReportError(Refusal(QStringLiteral("neznámá datová sada %1").arg(DataSet)));
    m_field = dataSet->FindField(DataField);
    if (!m_field)
        throw EReportError(Refusal(QStringLiteral("datová sada %1 nemá pole %2").arg(DataSet, DataField)));
}

void TReportDBText::Render(TReportRenderContext &context, std::vector<TReportPrimitive> &out,
                           double &bottom) {
    QString text;
    QVariant value;
    if (m_field) {
        const TFieldType type = m_field->DataType();
        const bool number = type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc ||
                            type == ftFloat || type == ftCurrency || type == ftBCD;
        const bool date = type == ftDate || type == ftTime || type == ftDateTime;
        if (!Mask.isEmpty() && !m_field->IsNull() && (number || date)) {
            text = FormatReportValue(TReportValue::Float(m_field->AsFloat()), Mask);
        } else {
            text = m_field->DisplayText();
        }
        // Numbers and dates keep their value (a date its day number, printed through its date
        // mask) for the typed exports.
        if ((number || date) && !m_field->IsNull())
            value = m_field->AsFloat();
        else
            value = text;
    }
    RenderText(context, text, value, Mask.isEmpty() ? FieldDisplayMask(m_field) : Mask, out, bottom);
}

// --- Expression -----------------------------------------------------------------------------

void TReportExpr::ReadProperties(const QJsonObject &json) {
    Expression = JsonText(json, QStringLiteral("Expression"));
    Mask = JsonText(json, QStringLiteral("Mask"));
    ResetAfterPrint = JsonBool(json, QStringLiteral("ResetAfterPrint"));
}

void TReportExpr::WriteProperties(QJsonObject &json) const {
    json.insert(QStringLiteral("Expression"), Expression);
    json.insert(QStringLiteral("Mask"), Mask);
    json.insert(QStringLiteral("ResetAfterPrint"), ResetAfterPrint);
}

void TReportExpr::Compile() {
    m_compiled = TReportExpression::Parse(Expression);
}

QStringList TReportExpr::DataSetNames() const {
    return m_compiled.DataSetNames();
}

void TReportExpr::Prepare(TReportDataResolver &dataSets) {
    if (m_compiled.Text() != Expression)
        Compile();
    try {
        m_compiled.Bind(dataSets);
    } catch (const EReportExpressionError &e) {
        throw EReportError(Refusal(e.Message()));
    }
    m_compiled.ResetAggregates();
    m_defaultMask = FieldDisplayMask(m_compiled.SoleField());
}

void TReportExpr::Accumulate(const TReportExprEnvironment &environment) {
    m_compiled.Accumulate(environment);
}

TReportValue TReportExpr::Value(const TReportExprEnvironment &environment) const {
    return m_compiled.Evaluate(environment);
}

void TReportExpr::Render(TReportRenderContext &context, std::vector<TReportPrimitive> &out, double &bottom) {
    const TReportValue value = Value(context);
    const QString mask = Mask.isEmpty() ? m_defaultMask : Mask;
    const QVariant typed = value.IsNumber() ? QVariant(value.AsFloat()) : QVariant(value.ToText());
    RenderText(context, FormatReportValue(value, mask), typed, mask, out, bottom);
}

void TReportExpr::AfterPrint() {
    if (ResetAfterPrint)
        m_compiled.ResetAggregates();
}

// --- SysData --------------------------------------------------------------------------------

void TReportSysData::ReadProperties(const QJsonObject &json) {
    Data = TData(JsonChoice(json, QStringLiteral("Data"), SysDataNames, int(TData::Date)));
    Text = JsonText(json, QStringLiteral("Text"));
}

void TReportSysData::WriteProperties(QJsonObject &json) const {
    json.insert(QStringLiteral("Data"), SysDataNames[int(Data)]);
    json.insert(QStringLiteral("Text"), Text);
}

void TReportSysData::Render(TReportRenderContext &context, std::vector<TReportPrimitive> &out,
                            double &bottom) {
    QString value;
    const TDateTime now = TDateTime::now();
    switch (Data) {
    case TData::Time:
        value = FormatDateTime(FormatSettings::LongTimeFormat.toString(), now);
        break;
    case TData::Date:
        value = FormatDateTime(FormatSettings::ShortDateFormat.toString(), now);
        break;
    case TData::DateTime:
        value = FormatDateTime(FormatSettings::ShortDateFormat.toString() + u' ' +
                                   FormatSettings::LongTimeFormat.toString(),
                               now);
        break;
    case TData::PageNumber:
        value = QString::number(context.PageNumber());
        break;
    case TData::ReportTitle:
        value = context.Template().ReportTitle;
        break;
    case TData::DetailNo:
        value = QString::number(context.RecordNumber());
        break;
    case TData::DetailCount:
        value = QString::number(context.RecordCount());
        break;
    }
    RenderText(context, Text + value, Text + value, QString(), out, bottom);
}

// --- Shape ----------------------------------------------------------------------------------

void TReportShape::ReadProperties(const QJsonObject &json) {
    Shape = TShape(JsonChoice(json, QStringLiteral("Shape"), ShapeNames, int(TShape::Rectangle)));
    PenColor = JsonColor(json, QStringLiteral("PenColor"), Qt::black);
    PenWidth = JsonNumber(json, QStringLiteral("PenWidth"), 0.2);
    PenStyle = Qt::PenStyle(JsonChoice(json, QStringLiteral("PenStyle"), PenStyleNames, int(Qt::SolidLine)));
    BrushColor = JsonColor(json, QStringLiteral("BrushColor"), Qt::white);
    BrushStyle =
        Qt::BrushStyle(JsonChoice(json, QStringLiteral("BrushStyle"), BrushStyleNames, int(Qt::NoBrush)));
}

void TReportShape::WriteProperties(QJsonObject &json) const {
    json.insert(QStringLiteral("Shape"), ShapeNames[int(Shape)]);
    json.insert(QStringLiteral("PenColor"), ColorText(PenColor));
    json.insert(QStringLiteral("PenWidth"), PenWidth);
    json.insert(QStringLiteral("PenStyle"), PenStyleNames.value(int(PenStyle)));
    json.insert(QStringLiteral("BrushColor"), ColorText(BrushColor));
    json.insert(QStringLiteral("BrushStyle"), BrushStyleNames.value(int(BrushStyle)));
}

void TReportShape::Render(TReportRenderContext &, std::vector<TReportPrimitive> &out, double &bottom) {
    const QRectF rect(Left, Top, Width, Height);
    const QPen pen = PenStyle == Qt::NoPen ? QPen(Qt::NoPen) : QPen(PenColor, PenWidth, PenStyle);
    const QBrush brush = BrushStyle == Qt::NoBrush ? QBrush(Qt::NoBrush) : QBrush(BrushColor, BrushStyle);
    QPainterPath path;
    switch (Shape) {
    case TShape::Rectangle:
        path.addRect(rect);
        break;
    case TShape::Circle:
        path.addEllipse(rect);
        break;
    case TShape::HorLine:
        path.moveTo(rect.left(), rect.center().y());
        path.lineTo(rect.right(), rect.center().y());
        break;
    case TShape::VertLine:
        path.moveTo(rect.center().x(), rect.top());
        path.lineTo(rect.center().x(), rect.bottom());
        break;
    case TShape::TopAndBottom:
        path.moveTo(rect.topLeft());
        path.lineTo(rect.topRight());
        path.moveTo(rect.bottomLeft());
        path.lineTo(rect.bottomRight());
        break;
    case TShape::RightAndLeft:
        path.moveTo(rect.topLeft());
        path.lineTo(rect.bottomLeft());
        path.moveTo(rect.topRight());
        path.lineTo(rect.bottomRight());
        break;
    }
    const bool filled = Shape == TShape::Rectangle || Shape == TShape::Circle;
    out.push_back(TReportPrimitive::MakePath(path, pen, filled ? brush : QBrush(Qt::NoBrush)));
    bottom = std::max(bottom, rect.bottom());
}

// --- Image ----------------------------------------------------------------------------------

bool TReportImage::LoadPicture(const QString &fileName) {
    // Only a regular file of a sane size: a device or a FIFO would read without end or wait.
    QByteArray bytes;
    QString reason;
    QImage image;
    if (ReadRegularFile(fileName, PictureSizeLimit, bytes, reason)) {
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        image = reader.read();
        if (image.isNull())
            reason = reader.errorString();
    }
    if (image.isNull()) {
        qCWarning(lcReport) << "Obrázek" << fileName << "prvku" << Name << "nelze načíst:" << reason;
        Picture = QImage();
        return false;
    }
    Picture = std::move(image);
    return true;
}

void TReportImage::ReadProperties(const QJsonObject &json) {
    const QString data = JsonText(json, QStringLiteral("Picture"));
    Picture = QImage();
    if (!data.isEmpty() && !Picture.loadFromData(QByteArray::fromBase64(data.toLatin1()), "PNG"))
        throw EReportError(QStringLiteral("vlastnost Picture nemá platný obrázek"));
    FileName = JsonText(json, QStringLiteral("FileName"));
    Stretch = JsonBool(json, QStringLiteral("Stretch"), true);
    Center = JsonBool(json, QStringLiteral("Center"));
}

void TReportImage::WriteProperties(QJsonObject &json) const {
    QByteArray png;
    if (!Picture.isNull()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        Picture.save(&buffer, "PNG");
    }
    json.insert(QStringLiteral("Picture"), QString::fromLatin1(png.toBase64()));
    json.insert(QStringLiteral("FileName"), FileName);
    json.insert(QStringLiteral("Stretch"), Stretch);
    json.insert(QStringLiteral("Center"), Center);
}

void TReportImage::Prepare(TReportDataResolver &) {
    if (!FileName.isEmpty())
        LoadPicture(FileName);
}

void TReportImage::Render(TReportRenderContext &, std::vector<TReportPrimitive> &out, double &bottom) {
    const QRectF rect(Left, Top, Width, Height);
    if (!Picture.isNull()) {
        TReportPrimitive item;
        item.kind = TReportPrimitive::Kind::Image;
        item.image = Picture;
        item.element = Name;
        if (Stretch) {
            item.rect = rect;
        } else {
            // Natural size at the picture's resolution (96 dots per inch when it names none).
            const double dpmX = Picture.dotsPerMeterX() > 0 ? Picture.dotsPerMeterX() : 96 / 0.0254;
            const double dpmY = Picture.dotsPerMeterY() > 0 ? Picture.dotsPerMeterY() : 96 / 0.0254;
            QSizeF size(Picture.width() * 1000.0 / dpmX, Picture.height() * 1000.0 / dpmY);
            size = size.boundedTo(rect.size());
            QPointF origin = rect.topLeft();
            if (Center)
                origin += QPointF((rect.width() - size.width()) / 2, (rect.height() - size.height()) / 2);
            item.rect = QRectF(origin, size);
        }
        out.push_back(std::move(item));
    }
    Frame.Render(rect, out);
    bottom = std::max(bottom, rect.bottom());
}

// --- RichText -------------------------------------------------------------------------------

void TReportRichText::ReadProperties(const QJsonObject &json) {
    Text = JsonText(json, QStringLiteral("Text"));
}

void TReportRichText::WriteProperties(QJsonObject &json) const {
    json.insert(QStringLiteral("Text"), Text);
}

void TReportRichText::Render(TReportRenderContext &context, std::vector<TReportPrimitive> &out,
                             double &bottom) {
    TReportTextMeasurer &measurer = context.Measurer();
    // The document keeps a share of the device it is laid out on: the page outlives the
    // measurer.
    const std::shared_ptr<QImage> &device = measurer.Device();
    auto document = std::make_shared<QTextDocument>();
    document->setDefaultFont(Font.ToQFont());
    document->documentLayout()->setPaintDevice(device.get());
    document->setDocumentMargin(0);
    SetRichOrPlainText(*document, Text);
    const double scale = TReportTextMeasurer::MmPerPixel();
    document->setTextWidth(Width / scale);
    QRectF rect(Left, Top, Width, Height);
    const double needed = document->size().height() * scale;
    if (AutoStretch && needed > rect.height())
        rect.setHeight(needed);
    TReportPrimitive item;
    item.kind = TReportPrimitive::Kind::Document;
    item.rect = rect;
    item.documentDevice = device;
    item.document = std::move(document);
    item.documentScale = scale;
    item.element = Name;
    item.value = item.document->toPlainText();
    out.push_back(std::move(item));
    Frame.Render(rect, out);
    bottom = std::max(bottom, rect.bottom());
}
