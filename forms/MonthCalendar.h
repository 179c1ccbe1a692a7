#pragma once
// TMonthCalendar: the month calendar of the data windows, a QCalendarWidget with Czech day and
// month names, Monday first, ISO week numbers and short day names. Weekend days are written in
// maroon, holidays in bold maroon; the window decides per day through OnGetPaintParams (a day
// may become bold or take another colour, e.g. a reminder in bold red). A double click or Enter
// on a day is OnDblClick; a change of the chosen day is OnDateChanged.

#include <QtGui/QColor>
#include <QtWidgets/QCalendarWidget>

#include <functional>

struct TCalendarPaintParams {
    bool bold = false;
    QColor color;
};

class TMonthCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    explicit TMonthCalendar(QWidget *parent = nullptr);

    // The colour of weekend days and holidays.
    static QColor Maroon() { return QColor(0x80, 0x00, 0x00); }

    // Whether a day is a holiday (drawn in bold maroon); none: no holidays.
    std::function<bool(const QDate &)> IsHoliday;
    // The last word on how a day is drawn; params hold the calendar's own choice.
    std::function<void(const QDate &, TCalendarPaintParams &)> OnGetPaintParams;
    std::function<void()> OnDblClick;
    std::function<void(const QDate &)> OnDateChanged;

    // How the day is drawn (the calendar's choice, then OnGetPaintParams).
    TCalendarPaintParams PaintParams(const QDate &date) const;

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override;
};
