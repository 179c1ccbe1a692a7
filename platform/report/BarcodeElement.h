#pragma once
// The bar-code printables of the system: TFqrBarCode (a fixed text) and TFqrDBBarCode (the text
// of a dataset's field, record by record). Each lays out as one picture primitive: the EAN image
// (EanImage.h) built for its text at its size in screen pixels (96 to the inch) and stretched
// into its rectangle, so the preview, PDF, PNG pages and the printer show the same bars.
//
// Template keys besides the common ones: KeepAspectRatio (false; kept for the designer, the
// image fills the element either way), ShowText (true); TFqrBarCode Text; TFqrDBBarCode DataSet
// and DataField. A new element is 113 x 79 pixels.

#include "platform/report/ReportElements.h"

#include <QtCore/QPointer>

class TDataSet;

class TqrFCustomBarCode : public TReportElement {
public:
    TqrFCustomBarCode();

    bool KeepAspectRatio = false;
    bool ShowText = true;

    void ReadProperties(const QJsonObject &json) override;
    void WriteProperties(QJsonObject &json) const override;
    void Render(TReportRenderContext &context, std::vector<TReportPrimitive> &out, double &bottom) override;

    // The text the bars stand for now.
    virtual QString BarCodeText() const = 0;
    // The image at the element's size in screen pixels.
    QImage Picture() const;
    int PixelWidth() const;
    int PixelHeight() const;
};

class TFqrBarCode : public TqrFCustomBarCode {
public:
    static constexpr const char16_t *Class = u"TFqrBarCode";
    QString ClassName() const override { return QString::fromUtf16(Class); }
    static TReportElementKind Kind();

    QString Text;

    void ReadProperties(const QJsonObject &json) override;
    void WriteProperties(QJsonObject &json) const override;
    QString BarCodeText() const override { return Text; }
};

// The field is found when the report is prepared (a missing dataset or field is no error); each
// record laid out takes its value as text. Without the field the text stays what it was.
class TFqrDBBarCode : public TqrFCustomBarCode {
public:
    static constexpr const char16_t *Class = u"TFqrDBBarCode";
    QString ClassName() const override { return QString::fromUtf16(Class); }
    static TReportElementKind Kind();

    QString DataSet;
    QString DataField;

    void ReadProperties(const QJsonObject &json) override;
    void WriteProperties(QJsonObject &json) const override;
    QStringList DataSetNames() const override;
    void Prepare(TReportDataResolver &dataSets) override;
    void Render(TReportRenderContext &context, std::vector<TReportPrimitive> &out, double &bottom) override;
    QString BarCodeText() const override { return m_text; }

private:
    QPointer<TDataSet> m_dataSet;
    QString m_fieldName;
    QString m_text;
};
