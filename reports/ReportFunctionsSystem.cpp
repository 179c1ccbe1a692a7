#include "reports/ReportFunctionsSystem.h"

#include "lib/DataSetUtils.h"
#include "lib/DateUtils.h"
#include "lib/IniFiles.h"
#include "lib/NumberUtils.h"
#include "lib/PersonNames.h"
#include "lib/TextUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Formatting.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/report/ReportDataSets.h"
#include "platform/report/ReportFunctions.h"
#include "registers/AccountNumbers.h"
#include "registers/CodeNames.h"
#include "registers/DmL.h"
#include "reports/Logging.h"
#include "reports/ReportLookups.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"
#include "system/GlobalLookups.h"
#include "system/PrgParam.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "system/Users.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

namespace {

using TArgs = std::vector<TReportValue>;
using TContext = TReportFunctionContext;
using TCalculate = TReportValue (*)(const TArgs &args, const TContext &context);

// ---- helpers ---------------------------------------------------------------------------------

bool Match(const TArgs &args, QStringView kinds) {
    return TReportFunction::ArgumentsMatch(args, kinds);
}

TReportValue Text(const QString &text) {
    return TReportValue::Text(text);
}

TReportValue Float(double value) {
    return TReportValue::Float(value);
}

TReportValue Chyba() {
    return TReportValue::Error();
}

// An integer argument within the range of int (beyond it the nearest end, which every caller
// refuses as out of its range).
int Cele(const TReportValue &value) {
    return int(std::clamp<qint64>(value.AsInteger(), std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

// A text read as a date in the short date format; another text raises the conversion error.
TDateTime DatumZTextu(const QString &text) {
    TDateTime date;
    if (!TryStrToDate(text, date))
        throw EConvertError(QStringLiteral("'%1' není platné datum.").arg(text));
    return date;
}

QString KratkeDatum(TDateTime date) {
    return FormatDateTime(FormatSettings::ShortDateFormat.toString(), date);
}

// The names of the codes of a kind and the name of any other code.
struct TCiselnik {
    std::span<const TKodNazev> kody;
    const char16_t *jinak;
};

constexpr TKodNazev TypyUctu[] = {
    {u"R", u"Rozvahové účty"}, {u"V", u"Výsledkové účty"}, {u"Z", u"Závěrkové účty"}};
constexpr TKodNazev TypyUctuRozvrhu[] = {
    {u"A", u"Aktiva"}, {u"P", u"Pasiva"}, {u"N", u"Náklady"}, {u"V", u"Výnosy"}};
constexpr TCiselnik UzavOp{kTypyUzavOp, u""};
constexpr TCiselnik Ucty{TypyUctu, u"Ostatní účty"};
constexpr TCiselnik UctyRozvrhu{TypyUctuRozvrhu, u"Ostatní účty"};
constexpr TCiselnik Sloupce{kTypySloupcu, u""};

TUnitDataProvider &Jednotka() {
    return SystemApp().Providers().UnitData();
}

// The open unit's object; null when none is open.
const TBoFirma *OtevrenaFirma() {
    return IsFirmaOpen() ? Jednotka().CurrentFirma() : nullptr;
}

// The open unit's organisation type; empty when none is open.
QString TypOtevreneFirmy() {
    return IsFirmaOpen() ? Jednotka().CurrentFirmaTypOrganizace() : QString();
}

// A caption by the open unit: `domaci` for a household, `jine` for any other, empty without a
// unit; any argument is an error.
TReportValue Popis(const TArgs &args, const char16_t *domaci, const char16_t *jine) {
    if (!args.empty())
        return Chyba();
    if (!IsFirmaOpen())
        return Text(QString());
    return Text(QString::fromUtf16(TypOtevreneFirmy() == u"H" ? domaci : jine));
}

// The settings of the date question of the reports, in the installation's root folder.
QString ReportsIniFile() {
    return JoinPath(GetRootDir(), QStringLiteral("Reports.ini"));
}

QString SlovyCastky(const TReportValue &value) {
    if (value.Kind() == TReportValueKind::Integer)
        return AmountInWords((long double)value.AsInteger());
    return AmountInWords(value.AsFloat());
}

// ---- the general functions --------------------------------------------------------------------

namespace fn {

// The name of a code, compared exactly.
template <const TCiselnik &Ciselnik> TReportValue NazevKodu(const TArgs &a, const TContext &) {
    if (!Match(a, u"S"))
        return Chyba();
    const TKodNazev *kod = ::NajdiKod(Ciselnik.kody, a[0].TextValue());
    return Text(QString::fromUtf16(kod ? kod->nazev : Ciselnik.jinak));
}

// A text found by a text.
template <QString (*Hledej)(const QString &)> TReportValue Vyhledej(const TArgs &a, const TContext &) {
    if (!Match(a, u"S"))
        return Chyba();
    return Text(Hledej(a[0].TextValue()));
}

TReportValue CalcPenale(const TArgs &a, const TContext &) {
    if (!Match(a, u"SSFF"))
        return Chyba();
    TDateTime splatnost;
    if (a[0].TextValue().isEmpty() || !TryStrToDate(a[0].TextValue(), splatnost))
        return Float(0.0);
    TDateTime uhrazeno = TDateTime::now();
    if (!a[1].TextValue().isEmpty() && !TryStrToDate(a[1].TextValue(), uhrazeno))
        return Float(0.0);
    if (double(splatnost) >= double(uhrazeno))
        return Float(0.0);
    return Float(a[2].AsFloat() * (double(uhrazeno) - double(splatnost)) * a[3].AsFloat() / 100.0);
}

TReportValue ZbyvaPlatit(const TArgs &a, const TContext &) {
    if (!Match(a, u"FFFF"))
        return Chyba();
    return Float(a[0].AsFloat() - (a[1].AsFloat() + a[2].AsFloat() + a[3].AsFloat()));
}

TReportValue VysledovkaRentabilita(const TArgs &a, const TContext &) {
    if (!Match(a, u"FF"))
        return Chyba();
    const double naklady = a[1].AsFloat();
    return Float(naklady == 0.0 ? 0.0 : (a[0].AsFloat() - naklady) * 100.0 / naklady);
}

TReportValue CalcJizdyNahrady(const TArgs &a, const TContext &) {
    if (!Match(a, u"BIFFFF"))
        return Chyba();
    if (a[0].AsLogical())
        return Float(0.0);
    return Float(double(a[1].AsInteger()) * a[2].AsFloat() + a[3].AsFloat() + a[4].AsFloat() +
                 a[5].AsFloat());
}

TReportValue CalcFullBaUcet(const TArgs &a, const TContext &) {
    if (!Match(a, u"SS"))
        return Chyba();
    const QString &kod = a[1].TextValue();
    return Text(kod.isEmpty() ? a[0].TextValue() : a[0].TextValue() + u'/' + kod);
}

TReportValue PSC6(const TArgs &a, const TContext &) {
    if (!Match(a, u"S"))
        return Chyba();
    return Text(a[0].TextValue().left(3) + u' ' + a[0].TextValue().mid(3));
}

TReportValue BoolToDisplayStr(const TArgs &a, const TContext &) {
    if (!Match(a, u"B"))
        return Chyba();
    return Text(BoolToAnoNe(a[0].AsLogical()));
}

TReportValue DatumOdFromINI(const TArgs &, const TContext &) {
    const TExIniFile ini(ReportsIniFile());
    return Text(KratkeDatum(
        ini.ReadDateTime(QStringLiteral("AskDate"), QStringLiteral("DatumOd"), TDateTime::today())));
}

TReportValue RokFromINI(const TArgs &, const TContext &) {
    const TExIniFile ini(ReportsIniFile());
    return Text(
        QString::number(ini.ReadInteger(QStringLiteral("AskDate"), QStringLiteral("Rok"), CurrentYear())));
}

TReportValue EncodeDate(const TArgs &a, const TContext &) {
    if (!Match(a, u"III"))
        return Chyba();
    return Float(TDateTime::encodeDate(Cele(a[0]), Cele(a[1]), Cele(a[2])));
}

TReportValue DateTimeToDate(const TArgs &a, const TContext &) {
    if (!Match(a, u"D"))
        return Chyba();
    if (a[0].IsNumber())
        return Float(std::trunc(a[0].AsFloat()));
    if (a[0].TextValue() == u"0.0.0000")
        return Float(0.0);
    return Float(std::trunc(double(DatumZTextu(a[0].TextValue()))));
}

TReportValue LongMonthNames(const TArgs &a, const TContext &) {
    if (!Match(a, u"I") || a[0].AsInteger() < 1 || a[0].AsInteger() > 12)
        return Chyba();
    return Text(FormatSettings::LongMonthName(int(a[0].AsInteger())));
}

TReportValue PrvniOrDruhy(const TArgs &a, const TContext &) {
    if (!Match(a, u"SS"))
        return Chyba();
    return Text(a[0].TextValue().isEmpty() ? a[1].TextValue() : a[0].TextValue());
}

TReportValue NormBaUcet(const TArgs &a, const TContext &) {
    if (!Match(a, u"S"))
        return Chyba();
    return Text(NormalizujBankovniUcet(a[0].TextValue()).remove(u'-'));
}

TReportValue CastkaSlovy(const TArgs &a, const TContext &) {
    if (Match(a, u"N"))
        return Text(SlovyCastky(a[0]));
    if (Match(a, u"B"))
        return Text(a[0].ToText());
    return TReportValue::Error(QStringLiteral("Chybný datový typ ve funkci CastkaSlovy"));
}

TReportValue CastkaSlovem(const TArgs &a, const TContext &) {
    if (!Match(a, u"N"))
        return TReportValue::Error(QStringLiteral("Chybný datový typ ve funkci CastkaSlovem"));
    return Text(SlovyCastky(a[0]).remove(u' '));
}

TReportValue VlozMezery(const TArgs &a, const TContext &) {
    if (!Match(a, u"A") && !Match(a, u"AI"))
        return TReportValue::Error(QStringLiteral("Chybný datový typ ve funkci VlozMezery"));
    if (a[0].IsLogical())
        return Text(a[0].ToText());
    const QString text = a[0].IsText() ? a[0].TextValue() : a[0].ToText();
    const int mezer = a.size() > 1 ? std::max(0, Cele(a[1])) : 1;
    const QString za = QString(std::min(mezer, ReportTextLimit), u' ');
    QString out;
    for (qsizetype i = 0; i < text.size() && out.size() < ReportTextLimit; ++i)
        out += text[i] + za;
    return Text(out);
}

TReportValue PadLeftStr(const TArgs &a, const TContext &) {
    if (!Match(a, u"AIS"))
        return Chyba();
    QString text = a[0].IsLogical() ? QString() : a[0].IsText() ? a[0].TextValue() : a[0].ToText();
    const QString &vypln = a[2].TextValue();
    const qint64 delka = a[1].AsInteger();
    while (text.size() < delka && !vypln.isEmpty() && text.size() < ReportTextLimit)
        text = vypln + text;
    return Text(text);
}

TReportValue Storno(const TArgs &a, const TContext &) {
    if (!Match(a, u"BF"))
        return Chyba();
    return a[0].AsLogical() ? Text(QStringLiteral("Stornováno")) : Float(a[1].AsFloat());
}

// A text that is not a date stops the evaluation (registered to pass its failures on).
TReportValue AddDays(const TArgs &a, const TContext &) {
    if (!Match(a, u"DI"))
        return Chyba();
    const double datum = a[0].IsText() ? double(DatumZTextu(a[0].TextValue())) : a[0].AsFloat();
    return Text(KratkeDatum(TDateTime(datum + double(a[1].AsInteger()))));
}

template <QString TJmenoOsoby::*Part> TReportValue CastJmena(const TArgs &a, const TContext &) {
    if (!Match(a, u"S"))
        return Chyba();
    return Text(RozdelJmenoOsoby(a[0].TextValue()).*Part);
}

// The VAT designations of the rate set valid on the date; false (all empty) for an empty date
// or when no set is valid then.
struct TOznaceniDPH {
    QString oznZ, oznS, ozn0, zkrZ, zkrS, zkr0;
};

bool OznaceniDPH(const QString &datum, TOznaceniDPH &dph) {
    if (datum.isEmpty())
        return false;
    double sazbaZ = 0.0, sazbaS = 0.0;
    TDateTime zmeneno;
    QString vyber;
    int uid = 0;
    return GetDPHRadek(DatumZTextu(datum), sazbaZ, sazbaS, dph.oznZ, dph.oznS, dph.ozn0, dph.zkrZ, dph.zkrS,
                       dph.zkr0, zmeneno, vyber, uid);
}

TReportValue OznDPH(const TArgs &a, const TContext &) {
    if (!Match(a, u"SS"))
        return Chyba();
    TOznaceniDPH dph;
    if (!OznaceniDPH(a[0].TextValue(), dph))
        return Text(QString());
    const QString &zkratka = a[1].TextValue();
    if (zkratka == dph.zkrZ)
        return Text(dph.oznZ);
    if (zkratka == dph.zkrS)
        return Text(dph.oznS);
    if (zkratka == dph.zkr0)
        return Text(dph.ozn0);
    return Text(QString());
}

template <QString TOznaceniDPH::*Oznaceni> TReportValue OznDPHSazby(const TArgs &a, const TContext &) {
    if (!Match(a, u"S"))
        return Chyba();
    TOznaceniDPH dph;
    return Text(OznaceniDPH(a[0].TextValue(), dph) ? dph.*Oznaceni : QString());
}

TReportValue UDZnamPredv(const TArgs &a, const TContext &) {
    if (!Match(a, u"S"))
        return Chyba();
    const QString &typ = a[0].TextValue();
    return Float(typ == u"P" || typ == u"N" ? -1.0 : 1.0);
}

TReportValue UDZnamOb(const TArgs &a, const TContext &) {
    if (!Match(a, u"S"))
        return Chyba();
    const QString &typ = a[0].TextValue();
    return Float(typ == u"P" || typ == u"V" ? -1.0 : 1.0);
}

// The dataset is found among the report's datasets, as IsEmpty finds it.
TReportValue FloatAsString(const TArgs &a, const TContext &context) {
    if (!Match(a, u"SS") || !context.dataSets)
        return Chyba();
    TDataSet *dataSet = context.dataSets->FindDataSet(a[0].TextValue());
    TField *field = dataSet ? dataSet->FindField(a[1].TextValue()) : nullptr;
    if (!field)
        return Chyba();
    return Text(field->DisplayText());
}

TReportValue IsInteger(const TArgs &a, const TContext &) {
    if (!Match(a, u"S"))
        return Chyba();
    return TReportValue::Logical(IsIntegerStr(a[0].TextValue()));
}

TReportValue DateSeparator(const TArgs &, const TContext &) {
    return Text(QString(QChar(FormatSettings::DateSeparator)));
}

// An order outside -20 .. 20 stops the evaluation (registered to pass its failures on).
TReportValue RoundAriEx(const TArgs &a, const TContext &) {
    if (!Match(a, u"FI"))
        return TReportValue::Error(QStringLiteral("Chybný datový typ ve funkci ROUNDARIEX"));
    return Float(double(RoundEx(Cele(a[1]), a[0].AsFloat())));
}

TReportValue RoundUpExFce(const TArgs &a, const TContext &) {
    if (!Match(a, u"NI"))
        return TReportValue::Error(QStringLiteral("Chybný datový typ ve funkci ROUNDUPEX"));
    return Float(double(RoundUpEx(Cele(a[1]), a[0].AsFloat())));
}

TReportValue IsJednoduche(const TArgs &, const TContext &) {
    return TReportValue::Logical(IsFirmaOpen() && IsJednoducheUcetnictvi(TypOtevreneFirmy()));
}

TReportValue IsDomaci(const TArgs &, const TContext &) {
    return TReportValue::Logical(IsFirmaOpen() && TypOtevreneFirmy() == u"H");
}

TReportValue IsPodvojne(const TArgs &, const TContext &) {
    return TReportValue::Logical(IsFirmaOpen() && IsPodvojneUcetnictvi(TypOtevreneFirmy()));
}

TReportValue CapSloupec(const TArgs &a, const TContext &) {
    return Popis(a, u"Skupina", u"Sloupec");
}

TReportValue CapStredisko(const TArgs &a, const TContext &) {
    return Popis(a, u"Místo", u"Středisko");
}

TReportValue CapVykon(const TArgs &a, const TContext &) {
    return Popis(a, u"Činnost", u"Výkon");
}

TReportValue CapZakazka(const TArgs &a, const TContext &) {
    return Popis(a, u"Osoba", u"Zakázka");
}

TReportValue MistoBanky(const TArgs &a, const TContext &) {
    if (!Match(a, u"SS"))
        return Chyba();
    return Text(::MistoBanky(a[0].TextValue(), a[1].TextValue()));
}

TReportValue VerzeProgramu(const TArgs &, const TContext &) {
    return Text(TBoPrgParam::GetVersion3());
}

TReportValue Uzivatel(const TArgs &, const TContext &) {
    return Text(SystemApp().BoUser().DisplayName());
}

TReportValue VarnelUsrIni(const TArgs &, const TContext &) {
    return Text(SystemApp().BoUser().GetIniFileName());
}

TReportValue ReportIni(const TArgs &, const TContext &) {
    return Text(GetSestavyIniFile());
}

TReportValue CaptionFirmy(const TArgs &, const TContext &) {
    return Text(AdresaFirmyText());
}

// A partner's value of the address book through module L; empty without it.
template <QString (TdmL::*Hodnota)(const QString &)>
TReportValue AdresaPodleZkratky(const TArgs &a, const TContext &) {
    if (!Match(a, u"S"))
        return Chyba();
    TdmL *l = dmL();
    return Text(l ? (l->*Hodnota)(a[0].TextValue()) : QString());
}

} // namespace fn

struct TObecnaFunkce {
    const char16_t *name;
    const char16_t *arguments;
    const char16_t *description;
    TCalculate calculate;
    // Its failures stop the evaluation instead of giving an error value.
    bool raises = false;
};

// IsEmpty and IsNotEmpty (group 4) are the engine's; NastavenaFirma comes with the automatic
// reports. Both keep their places in the library.
const TObecnaFunkce ObecneFunkce[] = {
    {u"CalcPenale", u"7SSNN", u"CalcPenale(<Splatnost>,<Uhrazeno>,<Částka>,<Penále%>)|Výpočet penále",
     fn::CalcPenale},
    {u"ZbyvaPlatit", u"7NNNN",
     u"ZbyvaPlatit(<C>,<U>,<Z>,<D>)|Zbývá platit <Celková částka>,<Uhrazeno>,<Zálohy>,<Uhrazeno dříve>",
     fn::ZbyvaPlatit},
    {u"VysledovkaRentabilita", u"7NN",
     u"VysledovkaRentabilita(<Vynosy>,<Naklady>)|Vrací rentabilitu pro výsledovku",
     fn::VysledovkaRentabilita},
    {u"CalcJizdyNahrady", u"7BNNNNN",
     u"CalcNahrady(<Soukromě>,<Vzdálenost>,<Náhr.km>,|<Náklady PHM>,<Stravné>,<Náklady>)|Vypočte celkové "
     u"náhrady",
     fn::CalcJizdyNahrady},
    {u"CalcFullBaUcet", u"7SS", u"CalcFullBaUcet(<Ucet>,<KodBanky>)|Vrací AUcet/AKodBanky",
     fn::CalcFullBaUcet},
    {u"PSC6", u"7S", u"PSC6(<S>)|Vloží mezeru do PSČ", fn::PSC6},
    {u"BoolToDisplayStr", u"7B", u"BoolToDisplayStr(<L>)|Převede logickou hodnotu do tvaru pro zobrazení",
     fn::BoolToDisplayStr},
    {u"DatumOdFromINI", u"7", u"DatumOdFromINI|Přečte hodnotu DatumOd v sekci AskDate, ReportIniSoubor",
     fn::DatumOdFromINI},
    {u"RokFromINI", u"7", u"RokFromINI|Přečte hodnotu Rok v sekci AskDate, ReportIniSoubor", fn::RokFromINI},
    {u"EncodeDate", u"7NNN", u"EncodeDate(<Rok>,<Mesic>,<Den>)|Převede do datumového tvaru", fn::EncodeDate},
    {u"DateTimeToDate", u"7N", u"DateTimeToDate(<ADatumACas>)|Převede ADatumACas na ADatum",
     fn::DateTimeToDate},
    {u"NazevTridy", u"7S", u"NazevTridy(<S>)|Vrací název třídy účtů", fn::Vyhledej<NazevTridy>},
    {u"TypUctuRVZ", u"7S", u"TypUctuRVZ(<S>)|Určí typ účtu - rozvažný, výsledkový, závěrkový",
     fn::Vyhledej<GetTypUctuRVZ>},
    {u"LongMonthNames", u"7N", u"LongMonthNames(<Číslo měsíce>)|Vrátí jméno měsíce", fn::LongMonthNames},
    {u"PrvniOrDruhy", u"7SS", u"PrvniOrDruhy(<S1>,<S2>)|Vrací S1 pokud je zadáno, jinak S2",
     fn::PrvniOrDruhy},
    {u"NormBaUcet", u"7S", u"NormBaUcet(<S>)|Převede bankovní účet do tvaru bez pomlčky 0000000000000000",
     fn::NormBaUcet},
    {u"CastkaSlovy", u"7N", u"CastkaSlovy(<X>)|Převede číslo z rozsahu [1,999999] na vyjádření slovy",
     fn::CastkaSlovy},
    {u"CastkaSlovem", u"7N",
     u"CastkaSlovem(<X>)|Převede číslo z rozsahu [1,999999] na vyjádření jedním slovem", fn::CastkaSlovem},
    {u"VlozMezery", u"7SN", u"VlozMezery(<Text>,<PocetMezer>)|Text proloží mezerami", fn::VlozMezery},
    {u"PADLEFTSTR", u"7SNS", u"PADLEFTSTR(<T>,<Len>,<S>)|Fills up the string T to Len characters S.",
     fn::PadLeftStr},
    {u"Storno", u"7BN", u"Storno(<B>,<N>)|Stornovanému dokladu přiřadí text \"Stornováno\"", fn::Storno},
    {u"AddDays", u"7DN", u"AddDays(<Datum>,<Poc.dnů>)|Zvýší Datum o počet dnů", fn::AddDays, true},
    {u"RemoveJmeno", u"7S", u"RemoveJmeno(<CeléJméno>)|Vyjme křestní jméno z celého jména",
     fn::CastJmena<&TJmenoOsoby::Jmeno>},
    {u"RemovePrijmeni", u"7S", u"RemovePrijmeni(<CeléJméno>)|Vyjme přijmení z celého jména",
     fn::CastJmena<&TJmenoOsoby::Zbytek>},
    {u"RemoveTitul", u"7S", u"RemoveTitul(<CeléJméno>)|Vyjme titul z celého jména",
     fn::CastJmena<&TJmenoOsoby::Titul>},
    {u"RemoveHodnost", u"7S",
     u"RemoveHodnost(<CeléJméno>)|Vyjme zkratku uváděnou za příjmením z celého jména",
     fn::CastJmena<&TJmenoOsoby::Hodnost>},
    {u"OznDPH", u"7SS", u"OznDPH(<D>,<Z>)|Vrací označení podle datumu <D> a zkratky <Z> ", fn::OznDPH},
    {u"OznDPHz", u"7S", u"OznDPHz(<S>)|Vrací označení DPHz", fn::OznDPHSazby<&fn::TOznaceniDPH::oznZ>},
    {u"OznDPHs", u"7S", u"OznDPHs(<S>)|Vrací označení DPHs", fn::OznDPHSazby<&fn::TOznaceniDPH::oznS>},
    {u"OznDPH0", u"7S", u"OznDPH0(<S>)|Vrací označení DPH0", fn::OznDPHSazby<&fn::TOznaceniDPH::ozn0>},
    {u"UDZnamPredv", u"7S", u"UDZnamPredv(<Typ>)|Vrací znaménko pro předvahu podle typu účtu",
     fn::UDZnamPredv},
    {u"UDZnamOb", u"7S", u"UDZnamOb(<Typ>)|Vrací znaménko pro zůstatek podle typu účtu", fn::UDZnamOb},
    {u"NazevTypuUzavOp", u"7S", u"NazevTypuUzavOp(<Typ>)|Vrací název typu uzávěrkové operace",
     fn::NazevKodu<UzavOp>},
    {u"NazevTypuUctu", u"7S", u"NazevTypuUctu(<Účet>)|Vrací název typu účtu", fn::NazevKodu<Ucty>},
    {u"RozvrhNazevTypuUctu", u"7S", u"RozvrhNazevTypuUctu(<Účet>)|Vrací název typu účtu rozvrhu",
     fn::NazevKodu<UctyRozvrhu>},
    {u"FloatAsString", u"7SS", u"FloatAsString(<Table>,<Field>)|Řetězec číselného údaje Field.AsString",
     fn::FloatAsString},
    {u"IsInteger", u"7S", u"IsInteger(<S>)|Je řetězec typu Integer", fn::IsInteger},
    {u"DateSeparator", u"7", u"DateSeparator|Vrací oddělovač datumu", fn::DateSeparator},
    {u"RoundAriEx", u"7NN",
     u"RoundAriEx(<N>,<O>)|provede aritm. zaokrouhleni <N> za zadaný počet desetinných míst <O>",
     fn::RoundAriEx, true},
    {u"RoundUpEx", u"7NN",
     u"RoundUpEx(<N>,<O>)|provede zaokrouhleni nahoru <N> za zadaný počet desetinných míst <O>",
     fn::RoundUpExFce},
    {u"IsJednoduche", u"7", u"IsJednoduche|Vede zpracovavaná firma jednoduché účetnictví", fn::IsJednoduche},
    {u"IsDomaci", u"7", u"IsDomaci|Vede zpracovavaná firma domácí účetnictví", fn::IsDomaci},
    {u"IsPodvojne", u"7", u"IsPodvojne|Vede zpracovavaná firma podvojné účetnictví", fn::IsPodvojne},
    {u"CapSloupec", u"7", u"CapSloupec|Popis udaje sloupec", fn::CapSloupec},
    {u"CapStredisko", u"7", u"CapStredisko|Popis sloupce střediska", fn::CapStredisko},
    {u"CapVykon", u"7", u"CapVykon|Popis sloupce výkonu", fn::CapVykon},
    {u"CapZakazka", u"7", u"CapZakazka|Popis sloupce zakázky", fn::CapZakazka},
    {u"NazevTypuSloupce", u"7S", u"NazevTypuSloupce(<Typ>)|Vrací název typu sloupce", fn::NazevKodu<Sloupce>},
    {u"MistoBanky", u"7SS", u"(<Ucet>,<Kod banky>)|Vrací místo (sídlo) banky z účtů vlastní firmy",
     fn::MistoBanky},
    {u"VerzeProgramu", u"7", u"VerzeProgramu|Vrací verzi programu", fn::VerzeProgramu},
    {u"Uzivatel", u"7", u"Uzivatel|Vrací jméno přihlášeného uživatele", fn::Uzivatel},
    {u"VarnelUsrIni", u"7", u"VarnelUsrIni|Vrací ini soubor s informacemi o uživatelském nastavení programu",
     fn::VarnelUsrIni},
    {u"ReportIni", u"7", u"ReportIni|Vrací ini soubor s informacemi o nastavení sestavy", fn::ReportIni},
    {u"CaptionFirmy", u"7", u"CaptionFirmy|Vrací jednořádkový popis zpracovávané firmy", fn::CaptionFirmy},
    {u"NazevFirmy", u"7S", u"NazevFirmy(<AZkratka>)|Vrací název firmy z adresáře firem",
     fn::Vyhledej<NazevAdresy>},
    {u"GetAdresyTelefon", u"7S",
     u"GetAdresyTelefon(<S>)|Vrací telefonní číslo z adresáře firem podle zkratky",
     fn::AdresaPodleZkratky<&TdmL::TelefonAdresy>},
    {u"GetAdresyMobil", u"7S",
     u"GetAdresyMobil(<S>)|Vrací telefonní číslo mobilu z adresáře firem podle zkratky",
     fn::AdresaPodleZkratky<&TdmL::MobilAdresy>},
    {u"GetAdresyFax", u"7S", u"GetAdresyFax(<S>)|Vrací faxové číslo z adresáře firem podle zkratky",
     fn::Vyhledej<FaxAdresy>},
    {u"GetAdresyBaUcet", u"7S", u"GetAdresyBaUcet(<S>)|Vrací bankovní účet z adresáře firem podle zkratky",
     fn::AdresaPodleZkratky<&TdmL::BaUcetAdresy>},
    {u"GetAdresyKodBanky", u"7S", u"GetAdresyKodBanky(<S>)|Vrací kód banky z adresáře firem podle zkratky",
     fn::AdresaPodleZkratky<&TdmL::KodBankyAdresy>},
    {u"GetSloupceNazev", u"7S", u"GetSloupceNazev(<S>)|Vrací popis sloupce ze seznamu sloupců",
     fn::Vyhledej<NazevSloupce>},
};

// ---- the UctFy family -------------------------------------------------------------------------

using TVlastnost = TReportValue (*)(const TBoFirma &firma);

struct TUctFy {
    const char16_t *name;
    const char16_t *help;
    TVlastnost value;
};

template <QString TFirmaFields::*Pole> TReportValue TextFirmy(const TBoFirma &firma) {
    return Text(firma.*Pole);
}

template <bool TFirmaFields::*Pole> TReportValue PriznakFirmy(const TBoFirma &firma) {
    return TReportValue::Logical(firma.*Pole);
}

template <TDateTime TFirmaFields::*Pole> TReportValue CasFirmy(const TBoFirma &firma) {
    return Float(double(firma.*Pole));
}

TReportValue DatumOtevreniKnih(const TBoFirma &firma) {
    return Text(KratkeDatum(firma.DatumOtevUcetKnih));
}

// The main account of the unit's own account list, not the register's copy of it.
TReportValue HlavniUcet(const TBoFirma &firma) {
    return Text(firma.GetHlavniBaUcet());
}

using F = TFirmaFields;
const TUctFy UctFyFunkce[] = {
    {u"UctFyNazev", u"Název účtované firmy", TextFirmy<&F::Nazev>},
    {u"UctFyAdresar", u"Adresář účtované firmy", TextFirmy<&F::Adresar>},
    {u"UctFySitovaData", u"Je účtovaná firma síťová?", PriznakFirmy<&F::SitovaData>},
    {u"UctFyKdyPouziti", u"Posledni použití účtované firmy", CasFirmy<&F::KdyPouziti>},
    {u"UctFyKdyZaloha", u"Datum vytvoření zálohy účtované firmy", CasFirmy<&F::KdyZaloha>},
    {u"UctFyTypOrganizace", u"Typ organizace účtované firmy", TextFirmy<&F::TypOrganizace>},
    {u"UctFyDatumOtevUcetKnih", u"Datum otevření účetních knih účtované firmy", DatumOtevreniKnih},
    {u"UctFyObchJmeno", u"Obchodní jméno účtované firmy", TextFirmy<&F::ObchJmeno>},
    {u"UctFyDodatekObJmena", u"Dodatek obchodního jména účtované firmy", TextFirmy<&F::DodatekObJmena>},
    {u"UctFyOddeleni", u"Oddělení účtované firmy", TextFirmy<&F::Oddeleni>},
    {u"UctFyJmeno", u"Jméno účtované firmy", TextFirmy<&F::Jmeno>},
    {u"UctFyPrijmeni", u"Příjmení účtované firmy", TextFirmy<&F::Prijmeni>},
    {u"UctFyRodnePrijmeni", u"Rodné příjmení účtované firmy", TextFirmy<&F::RodnePrijmeni>},
    {u"UctFyTitul", u"Titul účtované firmy", TextFirmy<&F::Titul>},
    {u"UctFyRodneCislo", u"Rodné číslo účtované firmy", TextFirmy<&F::RodneCislo>},
    {u"UctFyCisloOP", u"Číslo občanského průkazu účtované firmy", TextFirmy<&F::CisloOP>},
    {u"UctFyStatniPrislusnost", u"Statní příslušnost účtované firmy", TextFirmy<&F::StatniPrislusnost>},
    {u"UctFyUlice", u"Ulice účtované firmy", TextFirmy<&F::Ulice>},
    {u"UctFyCisloPopisne", u"Číslo popisné účtované firmy", TextFirmy<&F::CisloPopisne>},
    {u"UctFyPOBox", u"PO box účtované firmy", TextFirmy<&F::POBox>},
    {u"UctFyPSC", u"PSČ účtované firmy", TextFirmy<&F::PSC>},
    {u"UctFyMisto", u"Místo účtované firmy", TextFirmy<&F::Misto>},
    {u"UctFyOkres", u"Okres účtované firmy", TextFirmy<&F::Okres>},
    {u"UctFyStat", u"Stát účtované firmy", TextFirmy<&F::Stat>},
    {u"UctFyICO", u"IČO účtované firmy", TextFirmy<&F::ICO>},
    {u"UctFyDIC", u"DIČ účtované firmy", TextFirmy<&F::DIC>},
    {u"UctFyTelefon", u"Telefon účtované firmy", TextFirmy<&F::Telefon>},
    {u"UctFyFax", u"Fax účtované firmy", TextFirmy<&F::Fax>},
    {u"UctFyMobil", u"Mobil účtované firmy", TextFirmy<&F::Mobil>},
    {u"UctFyEmail", u"Email účtované firmy", TextFirmy<&F::Email>},
    {u"UctFyWWW", u"WWW účtované firmy", TextFirmy<&F::WWW>},
    {u"UctFyKodBanky", u"Kód banky účtované firmy", TextFirmy<&F::KodBanky>},
    {u"UctFyBaUcet", u"Bankovní účet účtované firmy", HlavniUcet},
    {u"UctFySpecSym", u"Specifický symbol účtované firmy", TextFirmy<&F::SpecSym>},
    {u"UctFyMistoBaUctu", u"Místo bankovního účtu účtované firmy", TextFirmy<&F::MistoBaUctu>},
    {u"UctFyNazevBaUctu", u"Název bankovního účtu účtované firmy", TextFirmy<&F::NazevBaUctu>},
    {u"UctFyPlatDPH", u"Je plátcem DPH účtovaná firma", PriznakFirmy<&F::PlatDPH>},
    {u"UctFyCtvrtletniPlatceDPH", u"Je čtvrtletní plátce DPH účtovaná firma",
     PriznakFirmy<&F::CtvrtletniPlatceDPH>},
    {u"UctFyPravnickaOsoba", u"Pravnická osoba účtované firmy", PriznakFirmy<&F::PravnickaOsoba>},
    {u"UctFyPoznamka", u"Poznamka účtované firmy", TextFirmy<&F::Poznamka>},
};

// ---- the two callables the library holds ------------------------------------------------------

TReportValue Selhani(const QString &name, const std::exception &e) {
    qCWarning(lcReports).noquote() << "Funkce sestavy" << name << "selhala:" << MessageOf(e);
    return TReportValue::Error();
}

class TObecnaFunkceCall final : public TReportFunction {
public:
    explicit TObecnaFunkceCall(const TObecnaFunkce &row) : m_row(row) {}
    TReportValue Calculate(const TArgs &args, const TContext &context) const override {
        if (m_row.raises)
            return m_row.calculate(args, context);
        try {
            return m_row.calculate(args, context);
        } catch (const std::exception &e) {
            return Selhani(QString::fromUtf16(m_row.name), e);
        }
    }

private:
    const TObecnaFunkce &m_row;
};

class TUctFyCall final : public TReportFunction {
public:
    explicit TUctFyCall(const TUctFy &row) : m_row(row) {}
    TReportValue Calculate(const TArgs &, const TContext &) const override {
        const TBoFirma *firma = OtevrenaFirma();
        if (!firma)
            return Text(QStringLiteral("Firma není aktivní"));
        try {
            return m_row.value(*firma);
        } catch (const std::exception &e) {
            return Selhani(QString::fromUtf16(m_row.name), e);
        }
    }

private:
    const TUctFy &m_row;
};

} // namespace

void RegisterSystemReportFunctions() {
    for (const TObecnaFunkce &row : ObecneFunkce)
        RegisterReportFunction(std::make_unique<TObecnaFunkceCall>(row), QString::fromUtf16(row.name),
                               QString::fromUtf16(row.description), QString::fromUtf16(row.arguments));
    for (const TUctFy &row : UctFyFunkce) {
        const QString name = QString::fromUtf16(row.name);
        RegisterReportFunction(std::make_unique<TUctFyCall>(row), name,
                               name + u'|' + QString::fromUtf16(row.help), QStringLiteral("7"));
    }
}
