#include "forms/MonthCalendar.h"

#include <QtCore/QLocale>
#include <QtGui/QPainter>
#include <QtGui/QTextCharFormat>

TMonthCalendar::TMonthCalendar(QWidget *parent) : QCalendarWidget(parent) {
    setLocale(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    setFirstDayOfWeek(Qt::Monday);
    setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setGridVisible(false);
    // The weekend's column titles in the weekend colour too.
    QTextCharFormat weekend;
    weekend.setForeground(Maroon());
    setWeekdayTextFormat(Qt::Saturday, weekend);
    setWeekdayTextFormat(Qt::Sunday, weekend);
    connect(this, &QCalendarWidget::activated, this, [this] {
        if (OnDblClick)
            OnDblClick();
    });
    connect(this, &QCalendarWidget::selectionChanged, this, [this] {
        if (OnDateChanged)
            OnDateChanged(selectedDate());
    });
}

TCalendarPaintParams TMonthCalendar::PaintParams(const QDate &date) const {
    TCalendarPaintParams params;
    if (date.dayOfWeek() >= Qt::Saturday)
        params.color = Maroon();
    if (IsHoliday && IsHoliday(date)) {
        params.color = Maroon();
        params.bold = true;
    }
    if (OnGetPaintParams)
        OnGetPaintParams(date, params);
    return params;
}

void TMonthCalendar::paintCell(QPainter *painter, const QRect &rect, QDate date) const {
    const TCalendarPaintParams params = PaintParams(date);
    const bool selected = date == selectedDate();
    const bool otherMonth = date.month() != monthShown();
    painter->save();
    const QPalette &pal = palette();
    painter->fillRect(rect, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
    QFont font = painter->font();
    font.setBold(params.bold);
    painter->setFont(font);
    QColor text = params.color.isValid() ? params.color : pal.color(QPalette::Text);
    if (selected)
        text = pal.color(QPalette::HighlightedText);
    else if (otherMonth)
        text = QColor::fromHsv(text.hue(), text.saturation() / 3, std::min(255, text.value() / 2 + 128));
    painter->setPen(text);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    if (date == TDateTime::today().toDate()) {
        painter->setPen(QPen(Maroon(), 1));
        painter->drawRect(rect.adjusted(1, 1, -2, -2));
    }
    painter->restore();
}
