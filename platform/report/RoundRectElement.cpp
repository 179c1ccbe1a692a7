#include "platform/report/RoundRectElement.h"

#include "platform/report/ReportJson.h"

#include <algorithm>

namespace {

using TType = TReportPropertyInfo::Type;

const QStringList RoundRectStyles = {QStringLiteral("srBothLine"), QStringLiteral("srBottomLine"),
                                     QStringLiteral("srTopLine")};
const QStringList RoundRectPenStyles = {QStringLiteral("Solid"),      QStringLiteral("Dash"),
                                        QStringLiteral("Dot"),        QStringLiteral("DashDot"),
                                        QStringLiteral("DashDotDot"), QStringLiteral("Clear"),
                                        QStringLiteral("InsideFrame")};
const QStringList RoundRectPenModes = {
    QStringLiteral("Black"),       QStringLiteral("White"),      QStringLiteral("Nop"),
    QStringLiteral("Not"),         QStringLiteral("Copy"),       QStringLiteral("NotCopy"),
    QStringLiteral("MergePenNot"), QStringLiteral("MaskPenNot"), QStringLiteral("MergeNotPen"),
    QStringLiteral("MaskNotPen"),  QStringLiteral("Merge"),      QStringLiteral("NotMerge"),
    QStringLiteral("Mask"),        QStringLiteral("NotMask"),    QStringLiteral("Xor"),
    QStringLiteral("NotXor")};
const QStringList RoundRectBrushStyles = {QStringLiteral("Solid"),      QStringLiteral("Clear"),
                                          QStringLiteral("Horizontal"), QStringLiteral("Vertical"),
                                          QStringLiteral("FDiagonal"),  QStringLiteral("BDiagonal"),
                                          QStringLiteral("Cross"),      QStringLiteral("DiagCross")};

std::unique_ptr<TReportElement> MakeRoundRect() {
    return std::make_unique<TFqrRoundRectEx>();
}

Qt::PenStyle QtPenStyle(TFqrRoundRectEx::TPenStyle style) {
    using S = TFqrRoundRectEx::TPenStyle;
    switch (style) {
    case S::Dash:
        return Qt::DashLine;
    case S::Dot:
        return Qt::DotLine;
    case S::DashDot:
        return Qt::DashDotLine;
    case S::DashDotDot:
        return Qt::DashDotDotLine;
    case S::Clear:
        return Qt::NoPen;
    case S::Solid:
    case S::InsideFrame:
        break;
    }
    return Qt::SolidLine;
}

Qt::BrushStyle QtBrushStyle(TFqrRoundRectEx::TBrushStyle style) {
    using S = TFqrRoundRectEx::TBrushStyle;
    switch (style) {
    case S::Clear:
        return Qt::NoBrush;
    case S::Horizontal:
        return Qt::HorPattern;
    case S::Vertical:
        return Qt::VerPattern;
    case S::FDiagonal:
        return Qt::FDiagPattern;
    case S::BDiagonal:
        return Qt::BDiagPattern;
    case S::Cross:
        return Qt::CrossPattern;
    case S::DiagCross:
        return Qt::DiagCrossPattern;
    case S::Solid:
        break;
    }
    return Qt::SolidPattern;
}

} // namespace

TReportElementKind TFqrRoundRectEx::Kind() {
    return {QString::fromUtf16(Class),
            &MakeRoundRect,
            {{QStringLiteral("Brush.Color"), TType::Color},
             {QStringLiteral("Brush.Style"), TType::Choice, RoundRectBrushStyles},
             {QStringLiteral("Pen.Color"), TType::Color},
             {QStringLiteral("Pen.Width"), TType::Number},
             {QStringLiteral("Pen.Style"), TType::Choice, RoundRectPenStyles},
             {QStringLiteral("Pen.Mode"), TType::Choice, RoundRectPenModes},
             {QStringLiteral("Curve"), TType::Number},
             {QStringLiteral("Style"), TType::Choice, RoundRectStyles}}};
}

TFqrRoundRectEx::TFqrRoundRectEx() {
    Width = 100 * ReportMmPerScreenPixel;
    Height = 50 * ReportMmPerScreenPixel;
}

void TFqrRoundRectEx::ReadProperties(const QJsonObject &json) {
    const QJsonObject brush = JsonObject(json, QStringLiteral("Brush"));
    BrushColor = JsonColor(brush, QStringLiteral("Color"), Qt::white);
    BrushStyle = TBrushStyle(
        JsonChoice(brush, QStringLiteral("Style"), RoundRectBrushStyles, int(TBrushStyle::Solid)));
    const QJsonObject pen = JsonObject(json, QStringLiteral("Pen"));
    PenColor = JsonColor(pen, QStringLiteral("Color"), Qt::black);
    PenWidth = int(JsonNumber(pen, QStringLiteral("Width"), 1));
    PenStyle = TPenStyle(JsonChoice(pen, QStringLiteral("Style"), RoundRectPenStyles, int(TPenStyle::Solid)));
    PenMode = TPenMode(JsonChoice(pen, QStringLiteral("Mode"), RoundRectPenModes, int(TPenMode::Copy)));
    Curve = int(JsonNumber(json, QStringLiteral("Curve"), 20));
    Style =
        TStyleRect(JsonChoice(json, QStringLiteral("Style"), RoundRectStyles, int(TStyleRect::srBothLine)));
    // Older definitions hold the element's visibility.
    if (json.value(QStringLiteral("Visible")).isBool())
        Enabled = json.value(QStringLiteral("Visible")).toBool();
}

void TFqrRoundRectEx::WriteProperties(QJsonObject &json) const {
    QJsonObject brush;
    brush.insert(QStringLiteral("Color"), ColorText(BrushColor));
    brush.insert(QStringLiteral("Style"), RoundRectBrushStyles[int(BrushStyle)]);
    json.insert(QStringLiteral("Brush"), brush);
    QJsonObject pen;
    pen.insert(QStringLiteral("Color"), ColorText(PenColor));
    pen.insert(QStringLiteral("Width"), PenWidth);
    pen.insert(QStringLiteral("Style"), RoundRectPenStyles[int(PenStyle)]);
    pen.insert(QStringLiteral("Mode"), RoundRectPenModes[int(PenMode)]);
    json.insert(QStringLiteral("Pen"), pen);
    json.insert(QStringLiteral("Curve"), Curve);
    json.insert(QStringLiteral("Style"), RoundRectStyles[int(Style)]);
}

void TFqrRoundRectEx::Shape(const QRectF &rect, QPainterPath &fill, QPainterPath &border) const {
    // The corner ellipse is Curve pixels across; a corner never takes more than half a side.
    const double r =
        std::clamp(Curve * ReportMmPerScreenPixel / 2, 0.0, std::min(rect.width(), rect.height()) / 2);
    const double d = 2 * r;
    fill = QPainterPath();
    border = QPainterPath();
    switch (Style) {
    case TStyleRect::srBothLine:
        fill.addRoundedRect(rect, r, r);
        border = fill;
        return;
    case TStyleRect::srTopLine:
        // Rounded at the top; the bottom corners square and the bottom edge without its line.
        border.moveTo(rect.bottomLeft());
        border.lineTo(rect.left(), rect.top() + r);
        border.arcTo(QRectF(rect.left(), rect.top(), d, d), 180, -90);
        border.lineTo(rect.right() - r, rect.top());
        border.arcTo(QRectF(rect.right() - d, rect.top(), d, d), 90, -90);
        border.lineTo(rect.bottomRight());
        break;
    case TStyleRect::srBottomLine:
        border.moveTo(rect.topLeft());
        border.lineTo(rect.left(), rect.bottom() - r);
        border.arcTo(QRectF(rect.left(), rect.bottom() - d, d, d), 180, 90);
        border.lineTo(rect.right() - r, rect.bottom());
        border.arcTo(QRectF(rect.right() - d, rect.bottom() - d, d, d), 270, 90);
        border.lineTo(rect.topRight());
        break;
    }
    fill = border;
    fill.closeSubpath();
}

void TFqrRoundRectEx::Render(TReportRenderContext &, std::vector<TReportPrimitive> &out, double &bottom) {
    const QRectF rect(Left, Top, Width, Height);
    QPainterPath fill, border;
    Shape(rect, fill, border);
    const Qt::BrushStyle brushStyle = QtBrushStyle(BrushStyle);
    if (brushStyle != Qt::NoBrush)
        out.push_back(TReportPrimitive::MakePath(fill, QPen(Qt::NoPen), QBrush(BrushColor, brushStyle)));
    const Qt::PenStyle penStyle = QtPenStyle(PenStyle);
    if (penStyle != Qt::NoPen) {
        QPen pen(PenColor, std::max(1, PenWidth) * ReportMmPerScreenPixel, penStyle);
        pen.setJoinStyle(Qt::MiterJoin);
        // The open ends of a straightened side stop at the element's edge.
        pen.setCapStyle(Qt::FlatCap);
        out.push_back(TReportPrimitive::MakePath(border, pen, QBrush(Qt::NoBrush)));
    }
    bottom = std::max(bottom, rect.bottom());
}
