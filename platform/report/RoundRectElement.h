#pragma once
// TFqrRoundRectEx: the rounded rectangle of the system's printables, with the option of one
// straight side. It lays out as display-list paths, so every output draws the same shape.
//
// The corners are quarter ellipses of Curve screen pixels at 100 % (Curve / 96 inch) across.
// Style says which horizontal border lines are drawn: srBothLine both, srTopLine the top one,
// srBottomLine the bottom one; the side without its line keeps square corners (its strip of half
// the corner size is straightened) and the side lines run straight to that edge.
//
// Template keys besides the common ones: Brush {Color, Style}, Pen {Color, Width (screen
// pixels), Style, Mode}, Curve, Style. The pen mode is kept for the designer and drawn as a
// plain copy (PDF and printers know no raster operations). A Boolean "Visible" that an older
// definition holds is read into Enabled and never written. A new element is 100 x 50 pixels with
// Curve 20.

#include "platform/report/ReportElements.h"

enum class TStyleRect { srBothLine, srBottomLine, srTopLine };

class TFqrRoundRectEx : public TReportElement {
public:
    static constexpr const char16_t *Class = u"TFqrRoundRectEx";
    QString ClassName() const override { return QString::fromUtf16(Class); }
    static TReportElementKind Kind();

    TFqrRoundRectEx();

    // The pen and brush modes of the designer.
    enum class TPenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear, InsideFrame };
    enum class TPenMode {
        Black,
        White,
        Nop,
        Not,
        Copy,
        NotCopy,
        MergePenNot,
        MaskPenNot,
        MergeNotPen,
        MaskNotPen,
        Merge,
        NotMerge,
        Mask,
        NotMask,
        Xor,
        NotXor
    };
    enum class TBrushStyle { Solid, Clear, Horizontal, Vertical, FDiagonal, BDiagonal, Cross, DiagCross };

    QColor BrushColor = Qt::white;
    TBrushStyle BrushStyle = TBrushStyle::Solid;
    QColor PenColor = Qt::black;
    int PenWidth = 1; // screen pixels
    TPenStyle PenStyle = TPenStyle::Solid;
    TPenMode PenMode = TPenMode::Copy;
    int Curve = 20; // screen pixels at 100 %
    TStyleRect Style = TStyleRect::srBothLine;

    void ReadProperties(const QJsonObject &json) override;
    void WriteProperties(QJsonObject &json) const override;
    void Render(TReportRenderContext &context, std::vector<TReportPrimitive> &out, double &bottom) override;
    // The shape at its place: the filled outline and the stroked border.
    void Shape(const QRectF &rect, QPainterPath &fill, QPainterPath &border) const;
};
