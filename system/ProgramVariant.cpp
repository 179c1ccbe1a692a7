#include "system/ProgramVariant.h"

#include "system/SystemApp.h"
#include "system/SystemProviders.h"

QString TextForSubject(TSubjectKind kind, const QString &firma, const QString &domacnost,
                       const QString &poplatnik) {
    switch (kind) {
    case TSubjectKind::Domacnost:
        return domacnost;
    case TSubjectKind::Poplatnik:
        return poplatnik;
    case TSubjectKind::Firma:
        break;
    }
    return firma;
}

QString TextPodleVarianty(const QString &firma, const QString &domacnost, const QString &poplatnik) {
    return TextForSubject(variant::Subject, firma, domacnost, poplatnik);
}

TSubjectKind SubjectOfUnit(bool unitOpen, const QString &typOrganizace) {
    if (!unitOpen)
        return TSubjectKind::Firma;
    if (typOrganizace == u"H")
        return TSubjectKind::Domacnost;
    return IsVariantaPoplatnik() ? TSubjectKind::Poplatnik : TSubjectKind::Firma;
}

QString TextPodleJednotky(const QString &firma, const QString &domacnost, const QString &poplatnik) {
    const bool open = IsFirmaOpen();
    const QString typ = open ? SystemApp().Providers().UnitData().CurrentFirmaTypOrganizace() : QString();
    return TextForSubject(SubjectOfUnit(open, typ), firma, domacnost, poplatnik);
}

namespace {

struct Nouns {
    const char16_t *firma, *domacnost, *poplatnik;
};

// Singular and plural, cases 1 to 7.
constexpr Nouns kSingular[7] = {
    {u"firma", u"domácnost", u"poplatník"},     {u"firmy", u"domácnosti", u"poplatníka"},
    {u"firmě", u"domácnosti", u"poplatníkovi"}, {u"firmu", u"domácnost", u"poplatníka"},
    {u"firmo", u"domácnosti", u"poplatníku"},   {u"firmě", u"domácnosti", u"poplatníkovi"},
    {u"firmou", u"domácností", u"poplatníkem"},
};
constexpr Nouns kPlural[7] = {
    {u"firmy", u"domácnosti", u"poplatníci"},    {u"firem", u"domácností", u"poplatníků"},
    {u"firmám", u"domácnostem", u"poplatníkům"}, {u"firmy", u"domácnosti", u"poplatníky"},
    {u"firmy", u"domácnosti", u"poplatníci"},    {u"firmách", u"domácnostech", u"poplatnících"},
    {u"firmami", u"domácnostmi", u"poplatníky"},
};

} // namespace

QString UnitNoun(TSubjectKind kind, int pad, bool plural) {
    if (pad < 1 || pad > 7)
        return {};
    const Nouns &n = (plural ? kPlural : kSingular)[pad - 1];
    return TextForSubject(kind, QString::fromUtf16(n.firma), QString::fromUtf16(n.domacnost),
                          QString::fromUtf16(n.poplatnik));
}

QString NazevUJ(int pad) {
    return TextPodleJednotky(UnitNoun(TSubjectKind::Firma, pad, false),
                             UnitNoun(TSubjectKind::Domacnost, pad, false),
                             UnitNoun(TSubjectKind::Poplatnik, pad, false));
}

QString NazevUJVarianta(int pad) {
    return UnitNoun(variant::Subject, pad, false);
}

QString NazevUJMnozne(int pad) {
    return UnitNoun(variant::Subject, pad, true);
}
