#pragma once
// The items of the designer's view: a band strip (TReportBandItem) with its caption above it,
// and an element (TReportDesignItem) as a child of its band at its place. Items only draw; the
// scene hands the mouse to the designer, which finds the item under it. Items are made anew
// from the model after every change, so they never outlive the element they draw.
//
// An element item draws the element as it prints (the engine lays it out into display-list
// items), except for the elements that print data: a data field shows its field's name, an
// expression its text, a system value its kind. Then, when the designer shows element frames,
// a one-pixel rectangle around it in the designer's frame colour and pen style, and, when it is
// selected, its handles.

#include "platform/report/DisplayList.h"

#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QGraphicsScene>

#include <array>
#include <vector>

class TReportBand;
class TReportDesigner;
class TReportElement;

class TReportDesignItem : public QGraphicsItem {
public:
    TReportDesignItem(TReportElement &element, TReportDesigner &designer);

    TReportElement &Element() const { return m_element; }
    TReportDesigner &Designer() const { return m_designer; }
    // The element's rectangle in the item's coordinates (pixels at 100 %, origin at its corner).
    QRectF ElementRect() const { return m_rect; }
    // The eight handles around a rectangle: corners and edge middles, clockwise from the top left.
    static std::array<QRectF, 8> Handles(const QRectF &rect);
    // Shows the rectangle while it is being dragged (item coordinates); an empty one ends it.
    void SetPreviewRect(const QRectF &rect);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    // Draws the element within its rectangle.
    virtual void PaintElement(QPainter &painter);
    // What the engine lays out for the element in the designer, in millimetres of its band.
    std::vector<TReportPrimitive> DesignPrimitives();

private:
    TReportElement &m_element;
    TReportDesigner &m_designer;
    QRectF m_rect;
    QRectF m_painted;
    QRectF m_preview;
};

class TReportBandItem : public QGraphicsItem {
public:
    static constexpr double CaptionHeight = 16.0;
    static constexpr double Gap = 6.0;

    TReportBandItem(TReportBand &band, TReportDesigner &designer);

    TReportBand &Band() const { return m_band; }
    // The band's area (pixels at 100 %, origin at its top left corner; the caption lies above).
    QRectF BandRect() const { return m_rect; }
    void SetPreviewHeight(double pixels);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    TReportBand &m_band;
    TReportDesigner &m_designer;
    QRectF m_rect;
};

// The Czech name of a band kind as the designer shows it ("Záhlaví stránky").
QString BandKindCaption(int kind);

class TReportDesignScene : public QGraphicsScene {
    Q_OBJECT
public:
    explicit TReportDesignScene(TReportDesigner &designer);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TReportDesigner &m_designer;
};
