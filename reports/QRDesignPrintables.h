#pragma once
// The system's printables in the report designer: their element kinds, the factory that makes
// them, and their designer variants (the items that draw them in the designer's view).
//
//   kind 101  TQRDesignDBBarcode    a bar code of a data field, 113 x 79 pixels; it takes the
//                                   designer's first available data source, and without one the
//                                   designer says "No Databases Available" and places nothing
//   kind 102  TQRDesignBarcode      a bar code of a fixed text, 113 x 79 pixels
//   kind 103  TQRDesignRoundRectEx  a rounded rectangle, 100 x 100 pixels
//
// The variants draw the element as it prints and, when the designer shows frames, the frame
// around it; the bar codes add a dashed outline, and the data-field one shows the current
// record's value of its field (a field that is not there leaves the text it had).

#include "platform/report/designer/ReportDesignItems.h"

#include <QtCore/QPointF>

#include <memory>

class TReportDesigner;
class TReportElement;

constexpr int QRDesignDBBarcodeKind = 101;
constexpr int QRDesignBarcodeKind = 102;
constexpr int QRDesignRoundRectExKind = 103;

inline const QString NoDatabasesText = QStringLiteral("No Databases Available");

// A new element of the kind at the point (millimetres in its band), sized as the table says;
// null for another kind and for kind 101 without a data source (after the message).
std::unique_ptr<TReportElement> CreateQRDesignElement(int kind, const TReportDesigner &designer,
                                                      QPointF point);
// The designer variant of one of the system's printables; null for other elements.
TReportDesignItem *CreateQRDesignItem(TReportElement &element, TReportDesigner &designer);

class TQRDesignRoundRectEx : public TReportDesignItem {
public:
    using TReportDesignItem::TReportDesignItem;
};

class TQRDesignBarcode : public TReportDesignItem {
public:
    using TReportDesignItem::TReportDesignItem;

protected:
    void PaintElement(QPainter &painter) override;
};

class TQRDesignDBBarcode : public TQRDesignBarcode {
public:
    using TQRDesignBarcode::TQRDesignBarcode;

protected:
    void PaintElement(QPainter &painter) override;
};
