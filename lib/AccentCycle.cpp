#include "lib/AccentCycle.h"

#include <QtCore/QStringView>

#include <array>

namespace {

// Each row is one cycle: the plain letter, then its accented forms in the order F4 steps
// through them; the last form leads back to the plain letter.
constexpr std::array<QStringView, 28> Cycles = {
    u"AÁÂÄĂĄ", u"CČÇĆ",  u"DĎĐ", u"EÉĚËĘ", u"IÍÎ",    u"LĽŁĹ",  u"NŇŃ", u"OÓÔÖŐ", u"RŘŔ", u"SŠŞ",
    u"TŤŢ",    u"UÚŮÜŰ", u"YÝ",  u"ZŽŹŻ",  u"aáâäăą", u"cčçć",  u"dďđ", u"eéěëę", u"iíî", u"lľłĺ",
    u"nňń",    u"oóôöő", u"rřŕ", u"sšş",   u"tťţ",    u"uúůüű", u"yý",  u"zžźż"};

} // namespace

QChar NextAccentChar(QChar c) {
    for (QStringView cycle : Cycles) {
        const qsizetype i = cycle.indexOf(c);
        if (i >= 0)
            return cycle[(i + 1) % cycle.size()];
    }
    return c;
}
