#include "platform/core/Application.h"

#include <QtCore/QDateTime>

namespace {
// The one place that says which application object is current. The fallback serves code that
// runs before main() installs one, or without one (tools, tests of the platform).
TApplication *g_current = nullptr;
std::unique_ptr<TApplication> g_fallback;
} // namespace

TApplication::TApplication() = default;

TApplication::~TApplication() {
    DestroyStates();
    if (g_current == this)
        g_current = nullptr;
}

void TApplication::DestroyStates() {
    if (m_slots.empty())
        return;
    // A state's destructor may reach other states of this object (a closing table leaves the
    // register of shared tables), so this object is current until all are gone. A state asked
    // for again while going down is made anew and freed by the same loop.
    const TApplicationScope current(this);
    while (!m_slots.empty()) {
        const Slot slot = m_slots.back();
        slot.destroy(slot.object);
        std::erase_if(m_slots, [&](const Slot &s) { return s.object == slot.object; });
    }
}

void *TApplication::Find(const std::type_info &type) const {
    for (const Slot &slot : m_slots)
        if (*slot.type == type)
            return slot.object;
    return nullptr;
}

void TApplication::Add(const std::type_info &type, void *object, void (*destroy)(void *)) {
    m_slots.push_back({&type, object, destroy});
}

TApplication &CurrentApplication() {
    if (g_current)
        return *g_current;
    if (!g_fallback)
        g_fallback = std::make_unique<TApplication>();
    return *g_fallback;
}

TApplication *InstallApplication(TApplication *app) {
    TApplication *previous = g_current;
    g_current = app == g_fallback.get() ? nullptr : app;
    return previous;
}

namespace {
struct TClockState {
    QDateTime fixed; // invalid: the system's time
};
} // namespace

QDateTime ApplicationNow() {
    const QDateTime &fixed = CurrentApplication().State<TClockState>().fixed;
    return fixed.isValid() ? fixed : QDateTime::currentDateTime();
}

namespace {

constexpr qint64 kMSecsPerMinute = 60 * 1000;
constexpr qint64 kMSecsPerDay = 24 * 60 * kMSecsPerMinute;

// The system's offset from UTC, read from the time zone for one minute of UTC at a time. Every
// offset in use and every moment at which one changes fall on a whole minute, so the offset
// holds for the whole minute it was read in; a clock set back or forward leaves the minute and
// reads it anew.
struct TSystemOffsetState {
    qint64 from = 0, to = 0; // [from, to): the UTC minute the offset belongs to
    qint64 offset = 0;       // milliseconds
};

// Milliseconds since 1.1.1970 00:00 of the local wall clock.
qint64 SystemLocalMSecs() {
    const qint64 utc = QDateTime::currentMSecsSinceEpoch();
    TSystemOffsetState &s = CurrentApplication().State<TSystemOffsetState>();
    if (utc < s.from || utc >= s.to) {
        s.offset = qint64(QDateTime::fromMSecsSinceEpoch(utc, Qt::LocalTime).offsetFromUtc()) * 1000;
        s.from = utc - ((utc % kMSecsPerMinute) + kMSecsPerMinute) % kMSecsPerMinute;
        s.to = s.from + kMSecsPerMinute;
    }
    return utc + s.offset;
}

void SplitLocalMSecs(qint64 local, QDate &date, QTime &time) {
    qint64 days = local / kMSecsPerDay, msecs = local % kMSecsPerDay;
    if (msecs < 0) {
        msecs += kMSecsPerDay;
        --days;
    }
    date = QDate(1970, 1, 1).addDays(days);
    time = QTime::fromMSecsSinceStartOfDay(int(msecs));
}

} // namespace

void ApplicationLocalNow(QDate &date, QTime &time) {
    const QDateTime &fixed = CurrentApplication().State<TClockState>().fixed;
    if (fixed.isValid()) {
        date = fixed.date();
        time = fixed.time();
        return;
    }
    SplitLocalMSecs(SystemLocalMSecs(), date, time);
}

QDate SystemToday() {
    QDate date;
    QTime time;
    SplitLocalMSecs(SystemLocalMSecs(), date, time);
    return date;
}

void SetApplicationClock(const QDateTime &moment) {
    CurrentApplication().State<TClockState>().fixed = moment;
}
