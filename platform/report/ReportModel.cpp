#include "platform/report/ReportModel.h"

#include "platform/report/ReportTextLayout.h"

#include <QtCore/QSet>

#include <algorithm>
#include <cmath>

namespace {

constexpr struct {
    TBandKind kind;
    const char16_t *name;
} BandKindNames[] = {
    {TBandKind::Title, u"Title"},
    {TBandKind::PageHeader, u"PageHeader"},
    {TBandKind::ColumnHeader, u"ColumnHeader"},
    {TBandKind::Detail, u"Detail"},
    {TBandKind::SubDetail, u"SubDetail"},
    {TBandKind::GroupHeader, u"GroupHeader"},
    {TBandKind::GroupFooter, u"GroupFooter"},
    {TBandKind::Summary, u"Summary"},
    {TBandKind::PageFooter, u"PageFooter"},
    {TBandKind::Child, u"Child"},
};

void AddLine(std::vector<TReportPrimitive> &out, QPointF a, QPointF b, const TReportFrame &frame) {
    TReportPrimitive line;
    line.kind = TReportPrimitive::Kind::Path;
    line.rect = QRectF(a, b).normalized();
    line.path.moveTo(a);
    line.path.lineTo(b);
    line.pen = QPen(frame.color, frame.width);
    line.brush = Qt::NoBrush;
    out.push_back(std::move(line));
}

} // namespace

QString BandKindName(TBandKind kind) {
    for (const auto &entry : BandKindNames)
        if (entry.kind == kind)
            return QString::fromUtf16(entry.name);
    return QString();
}

bool BandKindFromName(const QString &name, TBandKind &kind) {
    for (const auto &entry : BandKindNames)
        if (name == QStringView(entry.name)) {
            kind = entry.kind;
            return true;
        }
    return false;
}

void TReportFrame::Render(const QRectF &rect, std::vector<TReportPrimitive> &out) const {
    if (top)
        AddLine(out, rect.topLeft(), rect.topRight(), *this);
    if (bottom)
        AddLine(out, rect.bottomLeft(), rect.bottomRight(), *this);
    if (left)
        AddLine(out, rect.topLeft(), rect.bottomLeft(), *this);
    if (right)
        AddLine(out, rect.topRight(), rect.bottomRight(), *this);
}

// --- TReportElement -------------------------------------------------------------------------

TReportElement::~TReportElement() = default;

void TReportElement::ReadProperties(const QJsonObject &) {}
void TReportElement::WriteProperties(QJsonObject &) const {}
void TReportElement::Prepare(TReportDataResolver &) {}
void TReportElement::Accumulate(const TReportExprEnvironment &) {}

QString TReportElement::Refusal(const QString &detail) const {
    return QStringLiteral("Prvek %1: %2").arg(Name, detail);
}

void TReportElement::RenderText(TReportRenderContext &context, const QString &text, const QVariant &value,
                                const QString &mask, std::vector<TReportPrimitive> &out,
                                double &bottom) const {
    TReportTextMeasurer &measurer = context.Measurer();
    QRectF rect(Left, Top, Width, Height);
    TReportFont font = Font;
    // A number is never cut or wrapped: like a text that shrinks to fit, it narrows its font.
    const bool number = value.typeId() == QMetaType::Double;
    const bool wordWrap = WordWrap && !number;
    if ((ShrinkToFit || number) && !AutoSize && !wordWrap) {
        // The font narrows in half points until the widest line fits (not below 4 points).
        const QStringList lines = QString(text).remove(u'\r').split(u'\n');
        const auto widest = [&] {
            double width = 0.0;
            for (const QString &line : lines)
                width = std::max(width, measurer.Width(font, line));
            return width;
        };
        const double natural = widest();
        if (natural > rect.width() + 0.01) {
            font.size = std::max(4.0, std::floor(Font.size * rect.width() / natural * 2) / 2);
            while (font.size > 4.0 && widest() > rect.width() + 0.01)
                font.size -= 0.5;
        }
    }
    const double lineHeight = measurer.LineHeight(font);
    if (AutoSize && !wordWrap) {
        double width = 0.0;
        for (const QString &line : QString(text).remove(u'\r').split(u'\n'))
            width = std::max(width, measurer.Width(font, line));
        if (Alignment == TReportAlignment::Right)
            rect.setLeft(rect.right() - width);
        else if (Alignment == TReportAlignment::Center)
            rect = QRectF(rect.center().x() - width / 2, rect.top(), width, rect.height());
        else
            rect.setWidth(width);
        rect.setHeight(std::max(rect.height(), lineHeight));
    }
    // Without stretching only the lines the element shows are made.
    const auto fit = std::max<qsizetype>(1, qsizetype(std::floor((rect.height() + 0.01) / lineHeight)));
    QStringList lines = measurer.BreakLines(font, text, rect.width(), wordWrap, AutoStretch ? -1 : fit);
    const double needed = double(lines.size()) * lineHeight;
    if (AutoStretch && needed > rect.height())
        rect.setHeight(needed);
    else if (lines.size() > fit)
        lines = lines.mid(0, fit);
    if (!Transparent) {
        TReportPrimitive background;
        background.kind = TReportPrimitive::Kind::Path;
        background.rect = rect;
        background.path.addRect(rect);
        background.pen = Qt::NoPen;
        background.brush = QBrush(Color);
        out.push_back(std::move(background));
    }
    TReportPrimitive item;
    item.kind = TReportPrimitive::Kind::Text;
    item.rect = rect;
    item.lines = std::move(lines);
    item.lineHeight = lineHeight;
    item.ascent = measurer.Ascent(font);
    item.font = font;
    item.alignment = Alignment;
    item.value = value;
    item.mask = mask;
    item.element = Name;
    out.push_back(std::move(item));
    Frame.Render(rect, out);
    bottom = std::max(bottom, rect.bottom());
}

// --- TReportBand ----------------------------------------------------------------------------

TReportBand::TReportBand(TBandKind kind, const QString &name) : Name(name), Kind(kind) {}
TReportBand::~TReportBand() = default;

TReportElement *TReportBand::AddElement(std::unique_ptr<TReportElement> element) {
    element->m_band = this;
    m_elements.push_back(std::move(element));
    return m_elements.back().get();
}

TReportElement *TReportBand::InsertElement(std::size_t index, std::unique_ptr<TReportElement> element) {
    element->m_band = this;
    const auto at = m_elements.begin() + std::ptrdiff_t(std::min(index, m_elements.size()));
    return m_elements.insert(at, std::move(element))->get();
}

int TReportBand::IndexOf(const TReportElement *element) const {
    for (std::size_t i = 0; i < m_elements.size(); ++i)
        if (m_elements[i].get() == element)
            return int(i);
    return -1;
}

std::unique_ptr<TReportElement> TReportBand::RemoveElement(TReportElement *element) {
    for (auto it = m_elements.begin(); it != m_elements.end(); ++it)
        if (it->get() == element) {
            std::unique_ptr<TReportElement> taken = std::move(*it);
            m_elements.erase(it);
            taken->m_band = nullptr;
            return taken;
        }
    return nullptr;
}

TReportElement *TReportBand::FindElement(const QString &name) const {
    for (const auto &element : m_elements)
        if (element->Name.compare(name, Qt::CaseInsensitive) == 0)
            return element.get();
    return nullptr;
}

// --- TReportTemplate ------------------------------------------------------------------------

TReportTemplate::TReportTemplate() = default;
TReportTemplate::~TReportTemplate() = default;

void TReportTemplate::SetOrientation(TReportOrientation orientation) {
    if (orientation != Orientation())
        std::swap(Width, Length);
}

TReportBand *TReportTemplate::AddBand(std::unique_ptr<TReportBand> band) {
    m_bands.push_back(std::move(band));
    return m_bands.back().get();
}

TReportBand *TReportTemplate::AddBand(TBandKind kind, const QString &name) {
    return AddBand(std::make_unique<TReportBand>(kind, name));
}

TReportBand *TReportTemplate::InsertBand(std::size_t index, std::unique_ptr<TReportBand> band) {
    const auto at = m_bands.begin() + std::ptrdiff_t(std::min(index, m_bands.size()));
    return m_bands.insert(at, std::move(band))->get();
}

int TReportTemplate::IndexOf(const TReportBand *band) const {
    for (std::size_t i = 0; i < m_bands.size(); ++i)
        if (m_bands[i].get() == band)
            return int(i);
    return -1;
}

std::unique_ptr<TReportBand> TReportTemplate::RemoveBand(TReportBand *band) {
    for (auto it = m_bands.begin(); it != m_bands.end(); ++it)
        if (it->get() == band) {
            std::unique_ptr<TReportBand> taken = std::move(*it);
            m_bands.erase(it);
            return taken;
        }
    return nullptr;
}

std::vector<TReportBand *> TReportTemplate::BandsOf(TBandKind kind) const {
    std::vector<TReportBand *> bands;
    for (const auto &band : m_bands)
        if (band->Kind == kind)
            bands.push_back(band.get());
    return bands;
}

TReportBand *TReportTemplate::FindBand(const QString &name) const {
    for (const auto &band : m_bands)
        if (band->Name.compare(name, Qt::CaseInsensitive) == 0)
            return band.get();
    return nullptr;
}

TReportElement *TReportTemplate::FindElement(const QString &name) const {
    for (const auto &band : m_bands)
        if (TReportElement *element = band->FindElement(name))
            return element;
    return nullptr;
}

void TReportTemplate::Compile() {
    // Names in any letter case, found in constant time: templates may hold many elements.
    QSet<QString> names;
    const auto checkName = [&](const QString &name, const QString &what) {
        if (name.isEmpty())
            throw EReportError(QStringLiteral("%1 nemá název.").arg(what));
        const QString key = name.toCaseFolded();
        if (names.contains(key))
            throw EReportError(QStringLiteral("Název %1 je v předloze dvakrát.").arg(name));
        names.insert(key);
    };
    const auto compile = [](TReportExpression &target, const QString &text, const QString &owner) {
        try {
            target = TReportExpression::Parse(text);
        } catch (const EReportExpressionError &e) {
            throw EReportError(QStringLiteral("Prvek %1: %2").arg(owner, e.Message()));
        }
    };
    for (const auto &band : m_bands) {
        checkName(band->Name, QStringLiteral("Pás sestavy (%1)").arg(BandKindName(band->Kind)));
        compile(band->Condition(), band->Expression, band->Name);
        compile(band->Group(), band->GroupExpression, band->Name);
        for (const auto &element : band->Elements()) {
            checkName(element->Name,
                      QStringLiteral("Prvek typu %1 v pásu %2").arg(element->ClassName(), band->Name));
            try {
                element->Compile();
            } catch (const EReportExpressionError &e) {
                throw EReportError(QStringLiteral("Prvek %1: %2").arg(element->Name, e.Message()));
            }
        }
    }
}

QStringList TReportTemplate::DataSetNames() const {
    QStringList names;
    const auto add = [&](const QString &name) {
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
            names << name;
    };
    add(DataSet);
    for (const auto &band : m_bands) {
        if (band->Kind == TBandKind::SubDetail)
            add(band->DataSet);
        for (const QString &name : band->Condition().DataSetNames() + band->Group().DataSetNames())
            add(name);
        for (const auto &element : band->Elements())
            for (const QString &name : element->DataSetNames())
                add(name);
    }
    return names;
}
