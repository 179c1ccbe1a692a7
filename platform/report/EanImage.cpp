#include "platform/report/EanImage.h"

#include "platform/report/Logging.h"

#include <QtGui/QFont>
#include <QtGui/QPainter>

#include <zint.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The digits 0 to 9, 8 rows of 7 dots each; bit 6 is the leftmost dot. The outer columns stay
// empty so that neighbouring digits never touch.
constexpr std::array<std::array<std::uint8_t, 8>, 10> Digits = {{
    {0x1C, 0x22, 0x26, 0x2A, 0x32, 0x22, 0x22, 0x1C}, // 0
    {0x08, 0x18, 0x28, 0x08, 0x08, 0x08, 0x08, 0x3E}, // 1
    {0x1C, 0x22, 0x02, 0x04, 0x08, 0x10, 0x20, 0x3E}, // 2
    {0x3C, 0x02, 0x02, 0x1C, 0x02, 0x02, 0x02, 0x3C}, // 3
    {0x04, 0x0C, 0x14, 0x24, 0x3E, 0x04, 0x04, 0x04}, // 4
    {0x3E, 0x20, 0x20, 0x3C, 0x02, 0x02, 0x22, 0x1C}, // 5
    {0x0C, 0x10, 0x20, 0x3C, 0x22, 0x22, 0x22, 0x1C}, // 6
    {0x3E, 0x02, 0x04, 0x04, 0x08, 0x08, 0x10, 0x10}, // 7
    {0x1C, 0x22, 0x22, 0x1C, 0x22, 0x22, 0x22, 0x1C}, // 8
    {0x1C, 0x22, 0x22, 0x22, 0x1E, 0x02, 0x04, 0x18}, // 9
}};
constexpr int DigitWidth = 7;
constexpr int DigitRows = 8;
// Of the digit rows, the first ones that the guard patterns run through.
constexpr int GuardDigitRows = 4;
// Rows the text adds to the bars: the blank row, the guard row, the digit rows.
constexpr int TextRows = 1 + 1 + DigitRows;

// Where the parts of a symbol lie, in modules of the symbol's own row (without quiet zones).
struct TEanLayout {
    int quietLeft;
    int modules;     // of the whole image
    int symbolWidth; // of the library's row: 95 or 67
    int leftDigits;  // digits under each half
    int centre;      // first module of the centre guard
};
constexpr TEanLayout Ean13{Ean13QuietLeft, Ean13Modules, 95, 6, 45};
constexpr TEanLayout Ean8{Ean8QuietLeft, Ean8Modules, 67, 4, 31};

bool IsGuardModule(const TEanLayout &layout, int module) {
    return module < 3 || (module >= layout.centre && module < layout.centre + 5) ||
           module >= layout.symbolWidth - 3;
}

struct TZintDeleter {
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};

// The symbol's row of modules from the library; empty when it refuses the text.
std::vector<bool> EncodeModules(const QString &text, int expectedWidth) {
    std::unique_ptr<zint_symbol, TZintDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        return {};
    symbol->symbology = BARCODE_EANX_CHK;
    const QByteArray data = text.toLatin1();
    const int result = ZBarcode_Encode(
        symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()));
    if (result >= ZINT_ERROR || symbol->rows < 1 || symbol->width != expectedWidth) {
        qCWarning(lcReport).noquote() << "Čárový kód" << text << "nelze zakódovat:" << symbol->errtxt;
        return {};
    }
    // The library keeps each row as bits, the first module in the lowest bit of the first byte.
    std::vector<bool> modules(std::size_t(symbol->width));
    for (int i = 0; i < symbol->width; ++i)
        modules[std::size_t(i)] = (symbol->encoded_data[0][i / 8] >> (i % 8)) & 1;
    return modules;
}

const TEanLayout *LayoutOf(const QString &text) {
    if (text.size() == 13)
        return &Ean13;
    if (text.size() == 8)
        return &Ean8;
    return nullptr;
}

bool HasValidCheckDigit(const QString &text) {
    const QStringView view(text);
    const int check = EanCheckDigit(view.first(view.size() - 1));
    return check >= 0 && view.back().isDigit() && view.back().digitValue() == check;
}

QString Message(const QString &text) {
    return QStringLiteral("Čárový kód EAN \r\n%1").arg(text);
}

QImage MessageImage(const QString &message, int width, int height) {
    QImage picture(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(11);
        painter.setFont(font);
        painter.setPen(Qt::black);
        QString lines = message;
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        painter.drawText(picture.rect(), Qt::AlignHCenter | Qt::AlignTop, lines);
    }
    return picture.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

void SetModule(QImage &image, int module, int moduleWidth, int y) {
    for (int x = module * moduleWidth; x < (module + 1) * moduleWidth; ++x)
        image.setPixel(x, y, 1);
}

void DrawDigit(QImage &image, int digit, int module, int moduleWidth, int top) {
    for (int row = 0; row < DigitRows; ++row)
        for (int dot = 0; dot < DigitWidth; ++dot)
            if (Digits[std::size_t(digit)][std::size_t(row)] & (0x40 >> dot))
                SetModule(image, module + dot, moduleWidth, top + row);
}

} // namespace

int EanCheckDigit(QStringView digits) {
    int sum = 0;
    // Weights 3 and 1 alternate from the last digit leftwards.
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const QChar c = digits[digits.size() - 1 - i];
        if (c < u'0' || c > u'9')
            return -1;
        sum += (i % 2 == 0 ? 3 : 1) * (c.unicode() - u'0');
    }
    return (10 - sum % 10) % 10;
}

QString EanMessage(const QString &text) {
    const TEanLayout *layout = LayoutOf(text);
    if (!layout || !HasValidCheckDigit(text) || EncodeModules(text, layout->symbolWidth).empty())
        return Message(text);
    return {};
}

QImage EanImage(const QString &text, int width, int height, bool showText) {
    const TEanLayout *layout = LayoutOf(text);
    const std::vector<bool> modules =
        layout && HasValidCheckDigit(text) ? EncodeModules(text, layout->symbolWidth) : std::vector<bool>();
    if (modules.empty())
        return MessageImage(Message(text), width, height);

    const int moduleWidth = std::max(1, width / layout->modules);
    const int bars = std::max(1, showText ? height - TextRows : height);
    const int barTop = showText ? 1 : 0;
    QImage image(moduleWidth * layout->modules, bars + (showText ? TextRows : 0), QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    for (int i = 0; i < layout->symbolWidth; ++i) {
        if (!modules[std::size_t(i)])
            continue;
        const int module = layout->quietLeft + i;
        for (int y = barTop; y < barTop + bars; ++y)
            SetModule(image, module, moduleWidth, y);
        if (showText && IsGuardModule(*layout, i))
            for (int y = barTop + bars; y < barTop + bars + 1 + GuardDigitRows; ++y)
                SetModule(image, module, moduleWidth, y);
    }
    if (showText) {
        const int top = barTop + bars + 1;
        auto digit = [&](int index) { return text[index].unicode() - u'0'; };
        int first = 0;
        if (layout == &Ean13) {
            // The first digit stands in the quiet zone, from its second module on.
            DrawDigit(image, digit(0), 1, moduleWidth, top);
            first = 1;
        }
        for (int i = 0; i < layout->leftDigits; ++i) {
            DrawDigit(image, digit(first + i), layout->quietLeft + 3 + DigitWidth * i, moduleWidth, top);
            DrawDigit(image, digit(first + layout->leftDigits + i),
                      layout->quietLeft + layout->centre + 5 + DigitWidth * i, moduleWidth, top);
        }
    }
    return image;
}
