#include "reports/QRDesignPrintables.h"

#include "platform/report/BarcodeElement.h"
#include "platform/report/RoundRectElement.h"
#include "platform/report/designer/ReportDesigner.h"
#include "platform/ui/MessageService.h"

#include <QtGui/QPainter>

std::unique_ptr<TReportElement> CreateQRDesignElement(int kind, const TReportDesigner &designer,
                                                      QPointF point) {
    std::unique_ptr<TReportElement> element;
    double width = 113;
    double height = 79;
    switch (kind) {
    case QRDesignDBBarcodeKind: {
        const QStringList sources = designer.AvailableDataSources();
        if (sources.isEmpty()) {
            MessageService::show(NoDatabasesText, QString(), mb::OK | mb::ICONWARNING);
            return nullptr;
        }
        auto barCode = std::make_unique<TFqrDBBarCode>();
        barCode->DataSet = sources.front();
        element = std::move(barCode);
        break;
    }
    case QRDesignBarcodeKind:
        element = std::make_unique<TFqrBarCode>();
        break;
    case QRDesignRoundRectExKind:
        element = std::make_unique<TFqrRoundRectEx>();
        width = 100;
        height = 100;
        break;
    default:
        return nullptr;
    }
    element->Left = point.x();
    element->Top = point.y();
    element->Width = TReportDesigner::MmOf(width);
    element->Height = TReportDesigner::MmOf(height);
    return element;
}

TReportDesignItem *CreateQRDesignItem(TReportElement &element, TReportDesigner &designer) {
    if (dynamic_cast<TFqrDBBarCode *>(&element))
        return new TQRDesignDBBarcode(element, designer);
    if (dynamic_cast<TFqrBarCode *>(&element))
        return new TQRDesignBarcode(element, designer);
    if (dynamic_cast<TFqrRoundRectEx *>(&element))
        return new TQRDesignRoundRectEx(element, designer);
    return nullptr;
}

void TQRDesignBarcode::PaintElement(QPainter &painter) {
    TReportDesignItem::PaintElement(painter);
    // In the designer a bar code shows its extent even where its picture is white.
    QPen pen(Qt::black, 0, Qt::DashLine);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(ElementRect());
}

void TQRDesignDBBarcode::PaintElement(QPainter &painter) {
    // The text of the current record of its field.
    if (TReportDataResolver *resolver = Designer().DataResolver())
        static_cast<TFqrDBBarCode &>(Element()).Prepare(*resolver);
    TQRDesignBarcode::PaintElement(painter);
}
