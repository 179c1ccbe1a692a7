#include "platform/report/designer/ReportDesignerStyles.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QComboBox>

namespace {

void FillStyleList(QComboBox &box, const QStringList &captions, int selected) {
    box.clear();
    box.addItems(captions);
    box.setCurrentIndex(selected >= 0 && selected < captions.size() ? selected : -1);
}

int ChosenStyle(const QComboBox &box, int count, int current) {
    const int index = box.currentIndex();
    return index >= 0 && index < count ? index : current;
}

} // namespace

QIcon ColorSwatch(const QColor &color) {
    QPixmap swatch(14, 14);
    swatch.fill(color.isValid() ? color : QColor(Qt::transparent));
    return QIcon(swatch);
}

QStringList BrushStyleCaptions() {
    return {QStringLiteral("Plný"),        QStringLiteral("Průhledný"),    QStringLiteral("Vodorovné čáry"),
            QStringLiteral("Svislé čáry"), QStringLiteral("Šikmé čáry /"), QStringLiteral("Šikmé čáry \\"),
            QStringLiteral("Mřížka"),      QStringLiteral("Šikmá mřížka")};
}

QStringList PenModeCaptions() {
    return {QStringLiteral("Černá"),
            QStringLiteral("Bílá"),
            QStringLiteral("Beze změny"),
            QStringLiteral("Inverze podkladu"),
            QStringLiteral("Barva pera"),
            QStringLiteral("Inverze pera"),
            QStringLiteral("Pero nebo inverze podkladu"),
            QStringLiteral("Pero a inverze podkladu"),
            QStringLiteral("Inverze pera nebo podklad"),
            QStringLiteral("Inverze pera a podklad"),
            QStringLiteral("Pero nebo podklad"),
            QStringLiteral("Inverze (pero nebo podklad)"),
            QStringLiteral("Pero a podklad"),
            QStringLiteral("Inverze (pero a podklad)"),
            QStringLiteral("Pero xor podklad"),
            QStringLiteral("Inverze (pero xor podklad)")};
}

QStringList PenStyleCaptions() {
    return {QStringLiteral("Plná"),       QStringLiteral("Čárkovaná"),          QStringLiteral("Tečkovaná"),
            QStringLiteral("Čerchovaná"), QStringLiteral("Dvojitě čerchovaná"), QStringLiteral("Neviditelná"),
            QStringLiteral("Plná uvnitř")};
}

void FillBrushStyles(QComboBox &box, TFqrRoundRectEx::TBrushStyle selected) {
    FillStyleList(box, BrushStyleCaptions(), int(selected));
}

void FillPenModes(QComboBox &box, TFqrRoundRectEx::TPenMode selected) {
    FillStyleList(box, PenModeCaptions(), int(selected));
}

void FillPenStyles(QComboBox &box, TFqrRoundRectEx::TPenStyle selected) {
    FillStyleList(box, PenStyleCaptions(), int(selected));
}

TFqrRoundRectEx::TBrushStyle ChosenBrushStyle(const QComboBox &box, TFqrRoundRectEx::TBrushStyle current) {
    return TFqrRoundRectEx::TBrushStyle(ChosenStyle(box, int(BrushStyleCaptions().size()), int(current)));
}

TFqrRoundRectEx::TPenMode ChosenPenMode(const QComboBox &box, TFqrRoundRectEx::TPenMode current) {
    return TFqrRoundRectEx::TPenMode(ChosenStyle(box, int(PenModeCaptions().size()), int(current)));
}

TFqrRoundRectEx::TPenStyle ChosenPenStyle(const QComboBox &box, TFqrRoundRectEx::TPenStyle current) {
    return TFqrRoundRectEx::TPenStyle(ChosenStyle(box, int(PenStyleCaptions().size()), int(current)));
}
