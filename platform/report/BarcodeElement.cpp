/*
 * Lays out bar codes as report elements. The base class does the common work: it reads and writes
 * the shared template keys, has the EAN image built at the element's size in screen pixels and
 * puts it out as one picture with the frame after it. The two elements differ only in where
 * BarCodeText() gets its text, from the template or from a dataset's field. For the field,
 * Prepare() has to run before Render(), which fetches the current record's text and then hands
 * over to the base class.
 */
#include "platform/report/BarcodeElement.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/report/EanImage.h"
#include "platform/report/ReportDataSets.h"
#include "platform/report/ReportJson.h"

#include <algorithm>
#include <cmath>

namespace {

using TType = TReportPropertyInfo::Type;

// Kind() passes the address of this function on, so that an element can be made without its class
// being known.
template <class T> std::unique_ptr<TReportElement> MakeBarCode() {
    return std::make_unique<T>();
}

// The properties both elements share; each Kind() appends its own to this copy.
std::vector<TReportPropertyInfo> BarCodeProperties() {
    return {{QStringLiteral("KeepAspectRatio"), TType::Boolean},
            {QStringLiteral("ShowText"), TType::Boolean}};
}

} // namespace

// --- common -----------------------------------------------------------------------------------

TqrFCustomBarCode::TqrFCustomBarCode() {
    // Sizes are kept in millimetres: at 96 pixels to the inch, 113 x 79 pixels are about 29.9 x
    // 20.9 mm.
    Width = 113 * ReportMmPerScreenPixel;
    Height = 79 * ReportMmPerScreenPixel;
}

void TqrFCustomBarCode::ReadProperties(const QJsonObject &json) {
    KeepAspectRatio = JsonBool(json, QStringLiteral("KeepAspectRatio"));
    // A template without this key shows the text, the same as a new element does.
    ShowText = JsonBool(json, QStringLiteral("ShowText"), true);
}

void TqrFCustomBarCode::WriteProperties(QJsonObject &json) const {
    json.insert(QStringLiteral("KeepAspectRatio"), KeepAspectRatio);
    json.insert(QStringLiteral("ShowText"), ShowText);
}

// Rounds, because going to millimetres and back may give 112.9999 for 113, which a plain cast
// would cut to 112.
int TqrFCustomBarCode::PixelWidth() const {
    return int(std::lround(Width / ReportMmPerScreenPixel));
}

int TqrFCustomBarCode::PixelHeight() const {
    return int(std::lround(Height / ReportMmPerScreenPixel));
}

QImage TqrFCustomBarCode::Picture() const {
    return EanImage(BarCodeText(), PixelWidth(), PixelHeight(), ShowText);
}

// The frame follows the picture in the list and is therefore painted over its edges. bottom is
// only ever raised, so an element that ends higher leaves it as it was.
void TqrFCustomBarCode::Render(TReportRenderContext &, std::vector<TReportPrimitive> &out, double &bottom) {
    const QRectF rect(Left, Top, Width, Height);
    TReportPrimitive item;
    item.kind = TReportPrimitive::Kind::Image;
    item.rect = rect;
    item.image = Picture();
    item.element = Name;
    item.value = BarCodeText();
    out.push_back(std::move(item));
    Frame.Render(rect, out);
    bottom = std::max(bottom, rect.bottom());
}

// --- fixed text -------------------------------------------------------------------------------

TReportElementKind TFqrBarCode::Kind() {
    std::vector<TReportPropertyInfo> properties = BarCodeProperties();
    properties.push_back({QStringLiteral("Text"), TType::Text});
    return {QString::fromUtf16(Class), &MakeBarCode<TFqrBarCode>, std::move(properties)};
}

// The base class reads its keys first; an override that left out this call would lose
// KeepAspectRatio and ShowText.
void TFqrBarCode::ReadProperties(const QJsonObject &json) {
    TqrFCustomBarCode::ReadProperties(json);
    Text = JsonText(json, QStringLiteral("Text"));
}

void TFqrBarCode::WriteProperties(QJsonObject &json) const {
    TqrFCustomBarCode::WriteProperties(json);
    json.insert(QStringLiteral("Text"), Text);
}

// --- data field -------------------------------------------------------------------------------

TReportElementKind TFqrDBBarCode::Kind() {
    std::vector<TReportPropertyInfo> properties = BarCodeProperties();
    properties.push_back({QStringLiteral("DataSet"), TType::Text});
    properties.push_back({QStringLiteral("DataField"), TType::Text});
    return {QString::fromUtf16(Class), &MakeBarCode<TFqrDBBarCode>, std::move(properties)};
}

void TFqrDBBarCode::ReadProperties(const QJsonObject &json) {
    TqrFCustomBarCode::ReadProperties(json);
    DataSet = JsonText(json, QStringLiteral("DataSet"));
    DataField = JsonText(json, QStringLiteral("DataField"));
}

void TFqrDBBarCode::WriteProperties(QJsonObject &json) const {
    TqrFCustomBarCode::WriteProperties(json);
    json.insert(QStringLiteral("DataSet"), DataSet);
    json.insert(QStringLiteral("DataField"), DataField);
}

QStringList TFqrDBBarCode::DataSetNames() const {
    return DataSet.isEmpty() ? QStringList() : QStringList{DataSet};
}

// The QPointer turns null by itself when the dataset is destroyed, and Render() then keeps the
// last text. The field's name is copied here, so a later change of DataField takes effect only
// with the next Prepare().
void TFqrDBBarCode::Prepare(TReportDataResolver &dataSets) {
    m_dataSet = DataSet.isEmpty() ? nullptr : dataSets.FindDataSet(DataSet);
    m_fieldName = DataField;
}

void TFqrDBBarCode::Render(TReportRenderContext &context, std::vector<TReportPrimitive> &out,
                           double &bottom) {
    // The field is asked for by name on every record: a dataset opened anew makes new fields.
    if (TField *field = m_dataSet ? m_dataSet->FindField(m_fieldName) : nullptr)
        m_text = field->AsString();
    // Must come after m_text is set: the base class asks BarCodeText() for both the picture and
    // the value.
    TqrFCustomBarCode::Render(context, out, bottom);
}
