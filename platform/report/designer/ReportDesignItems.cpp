#include "platform/report/designer/ReportDesignItems.h"

#include "platform/report/Logging.h"
#include "platform/report/ReportElements.h"
#include "platform/report/ReportTemplateFile.h"
#include "platform/report/designer/ReportDesigner.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QStyleOptionGraphicsItem>

namespace {

constexpr double DesignHandleSize = 6.0;

// What an element is laid out against in the designer: no records, the first page.
class TDesignRenderContext final : public TReportRenderContext {
public:
    explicit TDesignRenderContext(TReportDesigner &designer) : m_designer(designer) {}
    int PageNumber() const override { return 1; }
    TReportDataResolver *DataSets() const override { return m_designer.DataResolver(); }
    TReportTextMeasurer &Measurer() override { return m_designer.Measurer(); }
    const TReportTemplate &Template() const override { return m_designer.Template(); }
    int RecordNumber() const override { return 0; }
    int RecordCount() const override { return 0; }

private:
    TReportDesigner &m_designer;
};

// The text an element that prints data shows in the designer; empty for the others, which lay
// themselves out.
QString DesignText(const TReportElement &element) {
    if (const auto *field = dynamic_cast<const TReportDBText *>(&element))
        return field->DataField.isEmpty() ? field->Name : field->DataField;
    if (const auto *expression = dynamic_cast<const TReportExpr *>(&element))
        return expression->Expression.isEmpty() ? expression->Name : expression->Expression;
    if (dynamic_cast<const TReportSysData *>(&element)) {
        const QJsonObject json = ReportElementJson(element);
        return json.value(QStringLiteral("Text")).toString() + u'(' +
               json.value(QStringLiteral("Data")).toString() + u')';
    }
    return QString();
}

} // namespace

QString BandKindCaption(int kind) {
    switch (TBandKind(kind)) {
    case TBandKind::Title:
        return QStringLiteral("Titulek");
    case TBandKind::PageHeader:
        return QStringLiteral("Záhlaví stránky");
    case TBandKind::ColumnHeader:
        return QStringLiteral("Záhlaví sloupců");
    case TBandKind::Detail:
        return QStringLiteral("Detail");
    case TBandKind::SubDetail:
        return QStringLiteral("Podřízený detail");
    case TBandKind::GroupHeader:
        return QStringLiteral("Záhlaví skupiny");
    case TBandKind::GroupFooter:
        return QStringLiteral("Zápatí skupiny");
    case TBandKind::Summary:
        return QStringLiteral("Souhrn");
    case TBandKind::PageFooter:
        return QStringLiteral("Zápatí stránky");
    case TBandKind::Child:
        return QStringLiteral("Pokračování pásu");
    }
    return QString();
}

// --- elements ----------------------------------------------------------------------------------

TReportDesignItem::TReportDesignItem(TReportElement &element, TReportDesigner &designer)
    : m_element(element), m_designer(designer) {
    m_rect =
        QRectF(0.0, 0.0, TReportDesigner::PixelsOf(element.Width), TReportDesigner::PixelsOf(element.Height));
    m_painted = m_rect;
    // An auto-sized text may print beyond its rectangle.
    for (const TReportPrimitive &item : DesignPrimitives())
        m_painted |= QRectF(TReportDesigner::PixelsOf(item.rect.left() - element.Left),
                            TReportDesigner::PixelsOf(item.rect.top() - element.Top),
                            TReportDesigner::PixelsOf(item.rect.width()),
                            TReportDesigner::PixelsOf(item.rect.height()));
}

std::array<QRectF, 8> TReportDesignItem::Handles(const QRectF &rect) {
    const double h = DesignHandleSize / 2;
    const auto at = [&](double x, double y) {
        return QRectF(x - h, y - h, DesignHandleSize, DesignHandleSize);
    };
    const double cx = rect.center().x();
    const double cy = rect.center().y();
    return {at(rect.left(), rect.top()),     at(cx, rect.top()),
            at(rect.right(), rect.top()),    at(rect.right(), cy),
            at(rect.right(), rect.bottom()), at(cx, rect.bottom()),
            at(rect.left(), rect.bottom()),  at(rect.left(), cy)};
}

void TReportDesignItem::SetPreviewRect(const QRectF &rect) {
    prepareGeometryChange();
    m_preview = rect;
}

QRectF TReportDesignItem::boundingRect() const {
    const double m = DesignHandleSize;
    QRectF rect = m_painted.adjusted(-m, -m, m, m);
    if (!m_preview.isEmpty())
        rect |= m_preview.adjusted(-m, -m, m, m);
    return rect;
}

std::vector<TReportPrimitive> TReportDesignItem::DesignPrimitives() {
    std::vector<TReportPrimitive> out;
    TDesignRenderContext context(m_designer);
    double bottom = 0.0;
    try {
        const QString text = DesignText(m_element);
        if (text.isEmpty()) {
            m_element.Render(context, out, bottom);
        } else {
            // A label of the element's own look shows the text.
            QJsonObject json = ReportElementJson(m_element);
            json.insert(QStringLiteral("Class"), QString::fromUtf16(TReportLabel::Class));
            json.insert(QStringLiteral("Caption"), text);
            ReadReportElement(json)->Render(context, out, bottom);
        }
    } catch (const Exception &e) {
        qCWarning(lcReport) << "designer: element" << m_element.Name << "cannot be drawn:" << e.Message();
        out.clear();
    }
    return out;
}

void TReportDesignItem::PaintElement(QPainter &painter) {
    TReportPage page;
    page.items = DesignPrimitives();
    painter.save();
    const double s = TReportDesigner::PixelsPerMm();
    painter.translate(-m_element.Left * s, -m_element.Top * s);
    PaintReportPage(painter, page, s);
    painter.restore();
}

void TReportDesignItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) {
    painter->setRenderHint(QPainter::Antialiasing, false);
    if (!m_preview.isEmpty()) {
        painter->setPen(QPen(Qt::darkBlue, 0, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(m_preview);
    }
    PaintElement(*painter);
    if (m_designer.ShowFrames()) {
        QPen pen(m_designer.FrameColor(), 0, m_designer.FramePenStyle());
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(m_rect);
    }
    if (m_designer.Selected().compare(m_element.Name, Qt::CaseInsensitive) == 0) {
        QPen pen(QColor(0x00, 0x50, 0xc0), 0);
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->setBrush(QColor(0x00, 0x50, 0xc0));
        for (const QRectF &handle : Handles(m_rect))
            painter->drawRect(handle);
    }
}

// --- bands -------------------------------------------------------------------------------------

TReportBandItem::TReportBandItem(TReportBand &band, TReportDesigner &designer)
    : m_band(band), m_designer(designer) {
    m_rect = QRectF(0.0, 0.0, TReportDesigner::PixelsOf(designer.Template().BandWidth()),
                    std::max(1.0, TReportDesigner::PixelsOf(band.Height)));
    setZValue(-1.0);
}

void TReportBandItem::SetPreviewHeight(double pixels) {
    prepareGeometryChange();
    m_rect.setHeight(pixels);
}

QRectF TReportBandItem::boundingRect() const {
    return m_rect.adjusted(-1.0, -CaptionHeight, 1.0, 1.0);
}

void TReportBandItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) {
    const bool selected = m_designer.Selected().compare(m_band.Name, Qt::CaseInsensitive) == 0;
    const QRectF caption(m_rect.left(), -CaptionHeight, m_rect.width(), CaptionHeight);
    painter->setPen(Qt::NoPen);
    painter->setBrush(selected ? QColor(0x40, 0x70, 0xc0) : QColor(0xa8, 0xa8, 0xa8));
    painter->drawRect(caption);
    QString text = QStringLiteral("%1 – %2").arg(m_band.Name, BandKindCaption(int(m_band.Kind)));
    if (!m_band.Expression.isEmpty())
        text += QStringLiteral("   [%1]").arg(m_band.Expression);
    if (!m_band.Enabled)
        text += QStringLiteral("   (vypnut)");
    QFont font = painter->font();
    font.setPixelSize(11);
    painter->setFont(font);
    painter->setPen(selected ? Qt::white : Qt::black);
    painter->drawText(caption.adjusted(4.0, 0.0, -4.0, 0.0), Qt::AlignVCenter | Qt::AlignLeft, text);
    painter->setBrush(m_band.Enabled ? QBrush(Qt::white)
                                     : QBrush(QColor(0xf0, 0xf0, 0xf0), Qt::BDiagPattern));
    QPen border(QColor(0x90, 0x90, 0x90), 0);
    border.setCosmetic(true);
    painter->setPen(border);
    painter->drawRect(m_rect);
    // The band's own frame lines as they print.
    QPen line(m_band.Frame.color, TReportDesigner::PixelsOf(m_band.Frame.width));
    painter->setPen(line);
    if (m_band.Frame.top)
        painter->drawLine(m_rect.topLeft(), m_rect.topRight());
    if (m_band.Frame.bottom)
        painter->drawLine(m_rect.bottomLeft(), m_rect.bottomRight());
    if (m_band.Frame.left)
        painter->drawLine(m_rect.topLeft(), m_rect.bottomLeft());
    if (m_band.Frame.right)
        painter->drawLine(m_rect.topRight(), m_rect.bottomRight());
}

// --- the scene ---------------------------------------------------------------------------------

TReportDesignScene::TReportDesignScene(TReportDesigner &designer)
    : QGraphicsScene(&designer), m_designer(designer) {}

void TReportDesignScene::mousePressEvent(QGraphicsSceneMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        m_designer.MouseDown(event->scenePos(), event->modifiers());
    event->accept();
}

void TReportDesignScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event) {
    if (event->buttons() & Qt::LeftButton)
        m_designer.MouseMove(event->scenePos());
    event->accept();
}

void TReportDesignScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        m_designer.MouseUp(event->scenePos());
    event->accept();
}

void TReportDesignScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        m_designer.MouseDoubleClick(event->scenePos());
    event->accept();
}

void TReportDesignScene::keyPressEvent(QKeyEvent *event) {
    if (m_designer.KeyDown(event->key()))
        event->accept();
    else
        QGraphicsScene::keyPressEvent(event);
}
