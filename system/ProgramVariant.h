#pragma once
// The program variant: edition, subject kind, build kind and partner functions, fixed for the
// deliverable here and never changed at run time; and the texts chosen by it.

#include <QtCore/QString>

enum class TEdition { DanovaKancelar, DomaciUcetnictvi, EkonomickySoftware };
enum class TSubjectKind { Firma, Domacnost, Poplatnik };

namespace variant {
constexpr TEdition Edition = TEdition::DomaciUcetnictvi;
constexpr TSubjectKind Subject = TSubjectKind::Domacnost;
// 0 internal test build, 1 test build, 2 release build.
constexpr int BuildKind = 2;
constexpr bool PartnerFunctions = false;
} // namespace variant

constexpr bool IsDanovaKancelar() {
    return variant::Edition == TEdition::DanovaKancelar;
}
constexpr bool IsDomaciUcetnictvi() {
    return variant::Edition == TEdition::DomaciUcetnictvi;
}
constexpr bool IsEkonomickySoftware() {
    return variant::Edition == TEdition::EkonomickySoftware;
}
constexpr bool IsVariantaDomacnost() {
    return variant::Subject == TSubjectKind::Domacnost;
}
constexpr bool IsVariantaPoplatnik() {
    return variant::Subject == TSubjectKind::Poplatnik;
}
constexpr int GetBuildKind() {
    return variant::BuildKind;
}
constexpr bool IsZilmoBuild() {
    return variant::PartnerFunctions;
}
constexpr bool IsInternalBuild() {
    return variant::BuildKind == 0;
}
constexpr bool IsReleaseBuild() {
    return variant::BuildKind == 2;
}

// The text of the subject kind.
QString TextForSubject(TSubjectKind kind, const QString &firma, const QString &domacnost,
                       const QString &poplatnik);
// The text of the program's subject kind.
QString TextPodleVarianty(const QString &firma, const QString &domacnost, const QString &poplatnik);
// The subject kind of the open accounting unit: a household for the organisation type "H",
// else a taxpayer in the taxpayer variant, else a firm; a firm while no unit is open.
TSubjectKind SubjectOfUnit(bool unitOpen, const QString &typOrganizace);
// The text of the open accounting unit's subject kind (the firm text while none is open).
QString TextPodleJednotky(const QString &firma, const QString &domacnost, const QString &poplatnik);

// The noun of an accounting unit of the kind in the Czech case 1 to 7 ("firma", "firmy",
// ...); any other case gives an empty text.
QString UnitNoun(TSubjectKind kind, int pad, bool plural);
// By the open unit (TextPodleJednotky), by the variant, and plural by the variant.
QString NazevUJ(int pad);
QString NazevUJVarianta(int pad);
QString NazevUJMnozne(int pad);
