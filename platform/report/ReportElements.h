#pragma once
// The element kinds of the engine and the registry of kinds.
//
// A kind is registered under its class name (the "Class" of an element in the template file)
// with a factory and the list of its own properties (what the designer offers besides the
// common ones of TReportElement); the first registration of a name stays. The engine registers
// its kinds when the registry is first used; a higher layer may register kinds of its own at
// program start:
//
//   Label       Caption                                   a fixed text
//   DBText      DataSet, DataField, Mask                  a field of a dataset; without a mask
//                                                         the field's display text
//   Expression  Expression, Mask, ResetAfterPrint         an expression; without a mask the
//                                                         display format of the field it prints
//   SysData     Data, Text                                date, time, page number, title,
//                                                         record number or count, after Text
//   Shape       Shape, PenColor, PenWidth, PenStyle,      rectangle, lines, circle
//               BrushColor, BrushStyle
//   Image       Picture (PNG, base64), FileName, Stretch, a picture; a file that cannot be read
//               Center                                    leaves the element empty (logged)
//   RichText    Text (RTF or plain text)                  formatted text (platform/ui/RtfText)
//
// and the system's own printables, registered with the engine's: TFqrRoundRectEx (RoundRectElement.h),
// TFqrBarCode and TFqrDBBarCode (BarcodeElement.h). A property of a nested object is named with
// a dot ("Pen.Color").

#include "platform/report/ReportModel.h"

#include <QtCore/QHash>

class TField;
class QTextDocument;

// Sizes that the designer gives in screen pixels at 100 % (96 to the inch), in millimetres.
constexpr double ReportMmPerScreenPixel = 25.4 / 96.0;

struct TReportPropertyInfo {
    enum class Type { Text, Number, Boolean, Expression, Choice, Color, Picture };
    QString name;
    Type type = Type::Text;
    QStringList choices; // Choice: the values
};

struct TReportElementKind {
    QString className;
    std::unique_ptr<TReportElement> (*create)() = nullptr;
    std::vector<TReportPropertyInfo> properties;
};

class TReportElementKinds {
public:
    TReportElementKinds();
    TReportElementKinds(const TReportElementKinds &) = delete;
    TReportElementKinds &operator=(const TReportElementKinds &) = delete;

    // False when the class name is registered already (the first stays).
    bool Register(TReportElementKind kind);
    const TReportElementKind *Find(const QString &className) const;
    // A new element of the kind; null for an unknown class name.
    std::unique_ptr<TReportElement> Create(const QString &className) const;
    const std::vector<TReportElementKind> &Kinds() const { return m_kinds; }

private:
    std::vector<TReportElementKind> m_kinds;
};

// The kinds of the current application object.
TReportElementKinds &ReportElementKinds();

class TReportLabel : public TReportElement {
public:
    static constexpr const char16_t *Class = u"Label";
    QString ClassName() const override { return QString::fromUtf16(Class); }
    QString Caption;

    void ReadProperties(const QJsonObject &json) override;
    void WriteProperties(QJsonObject &json) const override;
    void Render(TReportRenderContext &context, std::vector<TReportPrimitive> &out, double &bottom) override;
};

class TReportDBText : public TReportElement {
public:
    static constexpr const char16_t *Class = u"DBText";
    QString ClassName() const override { return QString::fromUtf16(Class); }
    QString DataSet;
    QString DataField;
    QString Mask;

    void ReadProperties(const QJsonObject &json) override;
    void WriteProperties(QJsonObject &json) const override;
    QStringList DataSetNames() const override;
    void Prepare(TReportDataResolver &dataSets) override;
    void Render(TReportRenderContext &context, std::vector<TReportPrimitive> &out, double &bottom) override;

private:
    TField *m_field = nullptr;
};

class TReportExpr : public TReportElement {
public:
    static constexpr const char16_t *Class = u"Expression";
    QString ClassName() const override { return QString::fromUtf16(Class); }
    QString Expression;
    QString Mask;
    bool ResetAfterPrint = false;

    void ReadProperties(const QJsonObject &json) override;
    void WriteProperties(QJsonObject &json) const override;
    void Compile() override;
    QStringList DataSetNames() const override;
    void Prepare(TReportDataResolver &dataSets) override;
    void Accumulate(const TReportExprEnvironment &environment) override;
    void Render(TReportRenderContext &context, std::vector<TReportPrimitive> &out, double &bottom) override;
    void AfterPrint() override;
    // The value as it would print now.
    TReportValue Value(const TReportExprEnvironment &environment) const;

private:
    TReportExpression m_compiled;
    QString m_defaultMask;
};

class TReportSysData : public TReportElement {
public:
    static constexpr const char16_t *Class = u"SysData";
    QString ClassName() const override { return QString::fromUtf16(Class); }
    enum class TData { Time, Date, DateTime, PageNumber, ReportTitle, DetailNo, DetailCount };
    TData Data = TData::Date;
    QString Text; // printed before the value

    void ReadProperties(const QJsonObject &json) override;
    void WriteProperties(QJsonObject &json) const override;
    void Render(TReportRenderContext &context, std::vector<TReportPrimitive> &out, double &bottom) override;
};

class TReportShape : public TReportElement {
public:
    static constexpr const char16_t *Class = u"Shape";
    QString ClassName() const override { return QString::fromUtf16(Class); }
    enum class TShape { Rectangle, HorLine, VertLine, TopAndBottom, RightAndLeft, Circle };
    TShape Shape = TShape::Rectangle;
    QColor PenColor = Qt::black;
    double PenWidth = 0.2; // millimetres
    Qt::PenStyle PenStyle = Qt::SolidLine;
    QColor BrushColor = Qt::white;
    Qt::BrushStyle BrushStyle = Qt::NoBrush;

    void ReadProperties(const QJsonObject &json) override;
    void WriteProperties(QJsonObject &json) const override;
    void Render(TReportRenderContext &context, std::vector<TReportPrimitive> &out, double &bottom) override;
};

class TReportImage : public TReportElement {
public:
    static constexpr const char16_t *Class = u"Image";
    QString ClassName() const override { return QString::fromUtf16(Class); }
    QImage Picture;
    QString FileName; // read when the report is prepared, when set
    bool Stretch = true;
    bool Center = false;

    // Takes the picture of a file; a missing or unreadable file leaves the element empty
    // (logged) and returns false.
    bool LoadPicture(const QString &fileName);

    void ReadProperties(const QJsonObject &json) override;
    void WriteProperties(QJsonObject &json) const override;
    void Prepare(TReportDataResolver &dataSets) override;
    void Render(TReportRenderContext &context, std::vector<TReportPrimitive> &out, double &bottom) override;
};

class TReportRichText : public TReportElement {
public:
    static constexpr const char16_t *Class = u"RichText";
    QString ClassName() const override { return QString::fromUtf16(Class); }
    // RTF ("{\rtf1 ...") or plain text.
    QString Text;

    void ReadProperties(const QJsonObject &json) override;
    void WriteProperties(QJsonObject &json) const override;
    void Render(TReportRenderContext &context, std::vector<TReportPrimitive> &out, double &bottom) override;
};
