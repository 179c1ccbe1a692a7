/*
 * Turns a compact text listing of database tables into the vector of ExpectedTable that real
 * structures can be compared with. The text is read line by line and the indentation decides where
 * a line goes: no indent opens a table, four spaces add fields to the table opened last, two
 * spaces give it a secondary index. The listing therefore has to begin with a table line, and a
 * table's other lines must follow it directly. Parsing runs on the first call of ExpectedTables,
 * and later callers share its result. A malformed table head or field ends it with
 * std::logic_error.
 */
#include "ExpectedStructures.h"

#include <stdexcept>

namespace {

// One table per line: level ("*" for the installation's tables), file name, number of key
// fields, "|", the fields (A and M with their size); continuation lines are indented by four.
// Secondary indexes follow, indented by two: name = key fields : options (u unique,
// d descending, m maintained, ci case-insensitive).
const char *const kListing = R"(
GL Gbanky.DB 1 | Kod A4, Zkratka A4, Nazev A55, FormatHB A10, UID I
GL GFinUrad.DB 1 | CisloFU I, Nazev A30, Ulice A25, PSC A5, Misto A25, Telefon A15, Fax A12,
    Matrika A8, UID I
GL Gobce.DB 2 | PSC A5, Obec A30, UTO A4, Okres A25, HlavniPosta L, CisloFU I, UID I
  ixObec = Obec : m ci
  ixOkres = Okres : m ci
  ixUTO = UTO : m ci
GL GPravFrm.DB 1 | PravniForma A3, Nazev A60, UID I
GL GSvatky.DB 2 | Mesic S, Den S, Jmeno A20, Svatek L, Dan A20, UID I
GL GZFields.DB 3 | TableName A24, FieldName A24, ProUcto A3, FieldOrder S, FieldType S, Length I,
    ReadOnly L, Visible L, Calculated L, LKForm A32, LKFields A255, DisplayLabel A32, ShortHint A128,
    Description A64
  DisplayOrder = TableName, FieldOrder, FieldName, ProUcto : u m
  PracIndex = TableName, Description : m ci
  Pracovni docasny index = TableName, ReadOnly : d m
GL GZTables.DB 1 | TableName A24, KO L, DK L, DU L, Form A32, Path A128, DisplayLabelDU A128,
    DisplayLabelJU A128, DisplayLabelPU A128, Type A1
GS Gdph.DB 1 | DatumOd D, SazbaDPHz N, SazbaDPHs N, OznDPHz A6, OznDPHs A6, OznDPH0 A6, ZkrDPHz A2,
    ZkrDPHs A2, ZkrDPH0 A2, Zmeneno @, Vyber A2, UID I
  ixRokD = DatumOd : d m ci
GS GFIRMAST.DB 2 | FirmaId I, StaniceId A38
GS GFIRMY.DB 1 | Id I, Oznaceni A50, Nazev A255, TypOrganizace A1, DatumOtevUcetKnih D, Adresar A128,
    KdyPouziti @, KdyZaloha @, SitovaData L, ObchJmeno A50, DodatekObJmena A30, Oddeleni A30,
    Jmeno A20, Prijmeni A25, RodnePrijmeni A25, Titul A20, RodneCislo A11, CisloOP A12,
    StatniPrislusnost A10, Ulice A20, CisloPopisne A10, POBox A15, PSC A10, Misto A30, Okres A20,
    Stat A20, ICO A8, DIC A14, UTO A4, Telefon A25, Fax A25, Mobil A25, Email A35, WWW A35,
    KodBanky A4, BaUcet A5, SpecSym A10, NazevBaUctu A5, MistoBaUctu A30, PlatDPH L,
    CtvrtletniPlatceDPH L, PravnickaOsoba L, Poznamka M1
GS GKALEND.DB 1 | Datum D, Dan A20, Akce A40, Jmeno A20, Svatek L, Upozornit L, Poznamka A30,
    CisPozn I, Zmeneno @, Vyber A2, UID I
  PracIndex = Dan : m ci
GS GKlice.DB 1 | Nazev A20, DalsiHodnota I, UID I
GS GSession.DB 1 | ID I, IDUser I, IDStanice A38, MyPath A255, MyPCName A60, MyWinUser A60,
    MyIPAdresa A15, CasPrihlaseni @, CasOdhlaseni @
  DleOdhlaseni = CasOdhlaseni : m ci
GS GUSR.DB 1 | ID I, UserName A24, DisplayName A60, Pohledy M1, PwdSign I, KdyEdit @, Sign I
  ixUserName = UserName : u m
GS GUSRFI.DB 2 | UserID I, FirmaID I, KdyEdit @, Sign I
GS GUSRRI.DB 4 | UserID I, FirmaID I, EntitaID I, RightID I, RightState I, KdyEdit @, Sign I
  ixFirmaID = FirmaID : m ci
  ixUserID = UserID : m ci
GS GVERSION.DB 0 | VersionMajor I, VersionMinor I, VersionRelease I, KdyZalozeno @
GS GZWP.DB 1 | PohledID I, UID I, Form A8, Pohled A255, System L
  ixFormPohled = UID, Form, Pohled : m
GS GZWPDATA.DB 2 | PohledID I, DataID I, Data A15
GS GZWPSLPC.DB 4 | PohledID I, DataID I, ColumnIndex N, Field A24, Width N, Visible L, Tabelator L,
    Duplicate L, SortIndex N, SortDir N
LL Lagendy.DB 1 | Agenda A2, Nazev A20, UID I
LL LMsg.DB 4 | FormClass A25, Bookmark A255, Kod A4, Zmeneno @, FormCaption A128, Typ S, Text A255,
    TableName A25, FieldName A25, Valid L, UID I
  ProTrideni = Kod : m ci
  ProFilter = FormClass, TableName, FieldName, Typ : m
  ProZobrazeni = Zmeneno : d m ci
LS LAdresy.DB 1 | Firma A5, Nazev A50, Oddeleni A30, Titul A15, KrestniJmeno A15, Prijmeni A20,
    ZaPrijmenim A5, Ulice A25, POBox A15, PSC A10, Misto A30, Stat A4, UTO A4, Telefon A25, Fax A25,
    Mobil A25, Email A35, WWW A35, ICO A8, DIC A14, Kod A10, PravniForma A3, PlatDPH L, BaUcet A20,
    KodBanky A4, SpecSym A10, Odberatel L, TypCeny A5, Splatnost I, UrokZProdleni N, Dodavatel L,
    OznamPovin L, Poznamka A30, PoznKlic I, Zmeneno @, Vyber A2, UID I
  ixKod = Kod : m ci
  ixDIC = DIC : m ci
  ixICO = ICO : m ci
  ixMisto = Misto : m ci
  ixPrijmeni = Prijmeni : m ci
  ixNazev = Nazev : m ci
LS LAdros.DB 4 | Firma A5, Prijmeni A20, KrestniJmeno A15, RodneCislo A11, Osloveni A20, Titul A15,
    ZaPrijmenim A5, Ulice A25, PSC A10, Misto A30, Stat A4, Funkce A20, Telefon A25, Fax A25,
    Mobil A25, Email A25, Poznamka A30, CisPozn I, Zmeneno @, Vyber A2, UID I
LS LAdruct.DB 4 | Firma A5, BaUcet A20, KodBanky A4, SpecSym A10, Nazev A30, Hlavni L, Zmeneno @,
    Vyber A2, UID I
LS Ldoklady.DB 1 | Rada A5, Nazev A30, PristiCislo A11, Ucet A6, Agenda A2, TypDokladu A2, Mena A3,
    PS N, Prijem N, Vydej N, Zmeneno @, Vyber A2, UID I
  ixNazev = Nazev : m ci
LS Ldruhy.DB 1 | Druh A5, Nazev A30, TypDPH A5, UcetMD A6, UcetD A6, Sloupec A2, SmerPlatby A1,
    ProtiDruh A5, Obrat N, Rozpocet N, Zdanovany L, TypPrijmu A1, Zmeneno @, Vyber A2, UID I
  ixNazev = Nazev : m ci
LS LFirma.DB 0 | Mena A3, TypMeny A1, PouzitCiziMeny L, PrepMenyPomerem L, DPHSlovensko L,
    Strediska L, Vykony L, Zakazky L, ZastupceJmeno A20, ZastupcePrijmeni A25, ZastupcePostaveni A30,
    TskpFU A30, TskpZP A60, TskpZPKod A3, TskpOsszVS A12, DatumZahajeni D, TextNadKlic I,
    TextPodKlic I, DruhPS A5, ZdanovaciObdobiOd D, ZdanovaciObdobiDo D, ObdobiDPHOd D, ObdobiDPHDo D,
    ObdobiDPHLockInfo A100, ObdobiDPHUnlockInfo A100, ObdobiDPHLocked L, ObdobiDPHOdOld D,
    ObdobiDPHDoOld D, ZpracovavaneObdobiOd D, ZpracovavaneObdobiDo D, SledovaneObdobiOd D,
    SledovaneObdobiDo D, SplatnostPohl I, TolerovanaSplat I, BlizkaSplat I, ImplKonSym A4,
    ImplZpusobUctovani A1, ZaokDPHNahoru L, ZaokCelkem I, PocitatDPHZPol L, PristiCisloFirmy A5,
    SlozenkySKod A2, SlozenkyTrKod A3, DruhProPostPoplatky A5, DatumCasZmenyDeniku @,
    UctNedoplatkuRozdil N, UcetNedoplatkuVynosy A6, UcetNedoplatkuNaklady A6, UcetKurzRozVynosy A6,
    UcetKurzRozNaklady A6, UcetZalohyPrijate A6, UcetZalohyPoskytnute A6, UcetZiskuAZtrat A6,
    UcetKonecnyRozvazny A6, UcetPocatecniRozvazny A6, UcetHV A6, DruhFAP A5, DruhFAV A5, DruhZFAP A5,
    DruhZFAV A5, VarnelDosPrgPath A128, VarnelDosFirma A128, VarnelDosDataDir A128,
    PredmetPodnikaniHlavni A80, PredmetPodnikaniDalsi A80, MaxProcRozdilDPHPrizn N,
    RejstrikZapsana L, RejstrikSoud A40, RejstrikDatum D, RejstrikZnacka A20, PridavatTextyDoSez L,
    DoplnovatText L, Zmeneno @, UID I
LS LFirmaUc.DB 1 | NazevUctu A5, BaUcet A20, KodBanky A4, SpecSym A10, Hlavni L, Misto A30,
    ZkrNazev A20, PouzivaHB L, FormatHB A10, ZkrIdentifikace A4, CisloKlienta A10, CisloPobocky A3,
    IntervalOd A3, IntervalDo A3, PevnaCastKlice A6, CisloStanice A6, IdentPorizovatele A20,
    CestaProPP A128, CestaKVypisu A128, PresunoutVypisPoZprac L, CestaProPresunVypisu A128,
    CestaKeKomunikSW A128, DoklRada A5, Zmeneno @, Vyber A2, UID I
LS LKlice.DB 1 | Nazev A20, DalsiHodnota I, UID I
LS LMemo.DB 1 | Klic I, Poznamka M40, Zmeneno @, UID I
LS Lmeny.DB 1 | Mena A3, Nazev A30, Kurz N, Mnozstvi N, Stat A4, NazevStatu A30, EMU L, PrepKoef N,
    Zmeneno @, Vyber A2, UID I
  PracIndex = EMU : m ci
  ixStat = Stat : m ci
  ixNazev = Nazev : m ci
LS Lrozvrh.DB 1 | Ucet A6, SU A3, AU A3, Nazev A60, TypUctu A1, PSMD N, PSD N, ObratMD N, ObratD N,
    PocetAU I, Saldokontni L, Danovy L, VykazAU L, Zmeneno @, Vyber A2, UID I
  ixNazev = Nazev : m ci
LS LSloupce.DB 1 | Sloupec A2, Nazev A30, Typ A2, Obrat N, PS N, Rozpocet N, UID I
LS Lstred.DB 1 | Stredisko A5, Nazev A30, Zmeneno @, Vyber A2, UID I
  ixNazev = Nazev : m ci
LS Ltexty.DB 1 | Klic I, Text A255, UID I
  Klic = Klic : d m
  Text = Text : m
LS Ltridy.DB 1 | Trida A1, Nazev A60, TypUctu A1, Zmeneno @, Vyber A2, UID I
LS Lvykony.DB 1 | Vykon A5, Nazev A30, Zmeneno @, Vyber A2, UID I
  ixNazev = Nazev : m ci
LS Lzakazky.DB 1 | Zakazka A5, Nazev A30, Zmeneno @, Vyber A2, UID I
  ixNazev = Nazev : m ci
CS CBankap.DB 3 | DoklRada A5, DoklCislo A11, Klic I, DokladS A12, TypDokladuS A1, DoklSRada A5,
    DoklSCislo A11, VarSym A10, ParZnak A12, Text A40, Druh A5, Firma A5, UcetMD A6, UcetD A6,
    Sloupec A2, Castka N, MenaCizi A3, CastkaCizi N, CastkaVlastni N, SmerPlatby A1, DatumDPH D,
    TypDPH A5, ZpracovatDPH L, ZaklDPHz N, DPHz N, ZaklDPHs N, DPHs N, BezDane N, Stredisko A5,
    Vykon A5, Zakazka A5, ZpusobUctovani A1, Uctovano A1, Poznamka A30, Zmeneno @, Vyber A2,
    BaUcet A20, KodBanky A4, SpecSym A10, KonSym A4, KdyUcPripad D, DatumOdepsani D, UID I
  ixDoklFirma = DoklRada, Firma : m
  ixFirma = Firma : m ci
  ixText = Text : m ci
  ixVarSym = VarSym : m ci
  ixDoklVarSym = DoklRada, VarSym : m
  ixDoklText = DoklRada, Text : m
CS CBanka.DB 2 | DoklRada A5, DoklCislo A11, Doklad A12, KdyVystaveno D, Kurz N, KurzMn I,
    ZaznamPS L, CelkemKredit N, CelkemDebet N, PocetPolozek I, Poznamka A30, PoznKlic I, Zmeneno @,
    Vyber A2, UID I
  ixRadaDatum = DoklRada, KdyVystaveno, DoklCislo : m
  ixDatum = KdyVystaveno, DoklRada, DoklCislo : m
CS Cdenik.DB 4 | DoklRada A5, DoklCislo A11, Klic I, Poradi I, Doklad A12, DoklSRada A5,
    DoklSCislo A11, KdyUcPripad D, Agenda A2, DokladS A12, TypDokladuS A1, VarSym A10, ParZnak A12,
    Text A40, Druh A5, Sloupec A2, UcetMD A6, UcetD A6, SmerPlatby A1, Firma A5, Celkem N, DPH N,
    Stredisko A5, Vykon A5, Zakazka A5, Poznamka A30, PoznKlic I, Uhrada L, Mesic I, Rok I,
    Zmeneno @, Vyber A2, UID I
  ixRadaDatum = DoklRada, KdyUcPripad, DoklCislo, Klic : m
  ixRadaText = DoklRada, Text : m
  ixRadaFirma = DoklRada, Firma : m
  ixRadaDruh = DoklRada, Druh : m
  ixText = Text : m ci
  ixDruh = Druh : m ci
  ixFirma = Firma : m ci
  ixDatum = KdyUcPripad, DoklRada, DoklCislo, Klic : m
CS CdenikZO.DB 1 | Poradi I, Doklad A12, DoklSRada A5, DoklSCislo A11, KdyUcPripad D, Agenda A2,
    DokladS A12, TypDokladuS A1, VarSym A10, ParZnak A12, Text A40, Druh A5, Sloupec A2, UcetMD A6,
    UcetD A6, SmerPlatby A1, Firma A5, Celkem N, DPH N, Stredisko A5, Vykon A5, Zakazka A5,
    Poznamka A30, PoznKlic I, Uhrada L, Mesic I, Rok I, Zmeneno @, Vyber A2, UID I
CS CIntdokl.DB 2 | DoklRada A5, DoklCislo A11, Doklad A12, DokladS A12, TypDokladuS A1, DoklSRada A5,
    DoklSCislo A11, KdyVystaveno D, KdyUcPripad D, VarSym A10, ParZnak A12, Text A40, Druh A5,
    Firma A5, Castka N, SmerPlatby A1, DatumDPH D, TypDPH A5, ZpracovatDPH L, ZaklDPHz N, DPHz N,
    ZaklDPHs N, DPHs N, BezDane N, Stredisko A5, Vykon A5, Zakazka A5, ZpusobUctovani A1,
    Uctovano A1, Sloupec A2, UcetMD A6, UcetD A6, Poznamka A30, PoznKlic I, Zmeneno @, Vyber A2,
    UID I
  ixText = Text : m ci
  ixVarSym = VarSym : m ci
  ixRadaVarSym = DoklRada, VarSym : m
  ixRadaText = DoklRada, Text : m
  ixRadaDatum = DoklRada, KdyUcPripad, DoklCislo : m
  ixDatum = KdyUcPripad, DoklRada, DoklCislo : m
CS CPokl.DB 2 | DoklRada A5, DoklCislo A11, Doklad A12, DokladS A12, TypDokladuS A1, DoklSRada A5,
    DoklSCislo A11, KdyVystaveno D, KdyUcPripad D, VarSym A10, ParZnak A12, Text A40, Druh A5,
    Firma A5, Castka N, Kurz N, KurzMn I, CastkaVlastni N, SmerPlatby A1, DatumDPH D, TypDPH A5,
    ZpracovatDPH L, ZaklDPHz N, DPHz N, ZaklDPHs N, DPHs N, BezDane N, Stredisko A5, Vykon A5,
    Zakazka A5, ZpusobUctovani A1, Uctovano A1, Sloupec A2, UcetMD A6, UcetD A6, SlozenyDokl L,
    Poznamka A30, PoznKlic I, Zmeneno @, Vyber A2, FirmaNazev A50, FirmaJmeno A30, FirmaUlice A20,
    FirmaMisto A30, FirmaPSC A10, FirmaStat A4, FirmaICO A8, FirmaDIC A14, UID I
  ixDatum = KdyVystaveno, DoklRada, DoklCislo : m
  ixRadaDatum = DoklRada, KdyVystaveno, DoklCislo : m
  ixRadaFirma = DoklRada, Firma : m
  ixRadaText = DoklRada, Text : m
  ixText = Text : m ci
  ixFirma = Firma : m ci
CS CPoklSD.DB 3 | DoklRada A5, DoklCislo A11, Klic I, Text A40, Firma A5, Castka N, CastkaVlastni N,
    DatumDPH D, TypDPH A5, ZpracovatDPH L, ZaklDPHz N, DPHz N, ZaklDPHs N, DPHs N, BezDane N,
    Poznamka A30, PoznKlic I, Zmeneno @, Vyber A2, FirmaNazev A50, FirmaJmeno A30, FirmaUlice A20,
    FirmaMisto A30, FirmaPSC A10, FirmaStat A4, FirmaICO A8, FirmaDIC A14, UID I
CS CPrePr.DB 2 | DoklRada A5, DoklCislo A11, Doklad A12, Datum D, DatumSpl D, NazevUctu A5,
    BaUcet A20, KodBanky A4, KonSym A4, SpecSym A10, Banka A55, Mena A3, Celkem N,
    ProVnitPotreby A30, Inkaso L, PocetPolozek I, Poznamka A30, PoznKlic I, Zmeneno @, Vyber A2,
    UID I
  ixDatumSpl = DatumSpl, DoklRada, DoklCislo : m
  ixDatum = Datum, DoklRada, DoklCislo : m
  ixRadaDatum = DoklRada, Datum, DoklCislo : m
  ixRadaDatumSpl = DoklRada, DatumSpl, DoklCislo : m
CS CPrePrP.DB 3 | DoklRada A5, DoklCislo A11, Klic I, DoklSRada A5, DoklSCislo A11, DokladS A12,
    Firma A5, BaUcet A20, KodBanky A4, SpecSym A10, Castka N, VarSym A10, KonSym A4, Zprava A30,
    Poznamka A30, Zmeneno @, Vyber A2, UID I
  ixDokladS = DoklSRada, DoklSCislo : m
  ixRadaBaUcet = DoklRada, BaUcet : m
  ixRadaDokladS = DoklRada, DoklSRada, DoklSCislo : m
  ixRadaFirma = DoklRada, Firma : m
  ixRadaVarSym = DoklRada, VarSym : m
  ixVarSym = VarSym : m ci
  ixBaUcet = BaUcet : m ci
  ixFirma = Firma : m ci
CS CPSSaldo.DB 3 | DoklRada A5, DoklCislo A11, Klic I, KdyUcPripad D, Doklad A12, ParZnak A12,
    Text A40, Ucet A6, Strana A1, Castka N, Firma A5, UID I
CS Cpz.DB 2 | DoklSRada A5, DoklSCislo A11, DokladS A12, Agenda A2, DokladSkladu A12,
    SouvisejiciDoklad A12, VarSym A10, ParZnak A12, KonSym A4, TypDokladu A2, KdyVystaveno D,
    KdyUcPripad D, DatumSpl D, Text A40, Druh A5, SmerPlatby A1, UcetMD A6, UcetD A6, Celkem N,
    Zalohy N, Uhrazeno N, DatumPrvniUhrady D, DatumPoslUhrady D, CelkemVlastni N, ZalohyVlastni N,
    UhrazVlastni N, UhrazenoVse L, Mena A3, Kurz N, KurzMn I, TypDPH A5, DatumDPH D, ZpracovatDPH L,
    ZaklDPHz N, DPHz N, ZaklDPHs N, DPHs N, BezDane N, Stredisko A5, Vykon A5, Zakazka A5,
    DovozVyvoz L, Zaokrouhleni N, ZpusobUctovani A1, Uctovano A1, Stornovano L, BaUcet A20,
    KodBanky A4, SpecSym A10, Firma A5, FirmaNazev A50, FirmaOddeleni A30, FirmaJmeno A30,
    FirmaUlice A20, FirmaPSC A5, FirmaMisto A30, FirmaStat A4, FirmaICO A8, FirmaDIC A14,
    ProcPenale N, Poznamka A30, PoznKlic I, StavUhrad A1, DatumPrevPrik D, UhrazenoDrive N,
    UhrazenoDriveVlastni N, Zmeneno @, Vyber A2, UID I
  ixVarSym = VarSym : m ci
  ixRadaDatum = DoklSRada, KdyVystaveno, DoklSCislo : m
  ixText = Text : m ci
  ixFirma = Firma : m ci
  ixDatum = KdyVystaveno, DoklSRada, DoklSCislo : m
  ixRadaVarSym = DoklSRada, VarSym : m
  ixRadaText = DoklSRada, Text : m
  ixRadaFirma = DoklSRada, Firma : m
CS CPZZ.DB 2 | DoklSRada A5, DoklSCislo A11, SmerPlatby A1, Mena A3, UID I
CS CUzavop.DB 2 | DoklRada A5, DoklCislo A11, Doklad A12, KdyUcPripad D, Text A40, TypUzavOp A1,
    KodProPriznani A5, Sloupec A2, Castka N, Poznamka A30, PoznKlic I, Zmeneno @, Vyber A2, UID I
  ixDatum = KdyUcPripad, DoklRada, DoklCislo : m
  ixRadaDatum = DoklRada, KdyUcPripad, DoklCislo : m
  ixRadaText = DoklRada, Text : m
  ixText = Text : m ci
KS Kauta.DB 1 | Vozidlo A5, Nazev A20, SPZ A10, CisMotoru A20, VIN A50, ObsahValcu A10, Palivo A10,
    PrumSpotreba N, Sazba N, PocStavKm I, KonStavTach I, CelkemUjeteKm I, CelkemCerpano N, Celkem N,
    Poznamka A30, Zmeneno @, Vyber A2, PocStavNadrze N, PlatnostEmise D, ObjemNadrze N, PlatnostTK D,
    Kategorie A1, SpotrebaSkut N, VymenaOleje N, Soukrome L, Kontrola N, Ridic A5, UID I, Napravy I,
    Tuny N, DatumZarazeni D
KS Kcesty.DB 1 | Cesta A10, Odkud A30, Kam A30, Vzdalenost N, Poznamka A30, Zmeneno @, Vyber A2,
    Pres A30, Ucel A30, TamZpet L, UID I
  Cesta = Cesta : d m
KS Kjizdy.DB 2 | Vozidlo A5, Klic I, Ridic A5, Datum D, Cesta A10, Odkud A30, Kam A30, Ucel A30,
    Soukrome L, Vzdalenost I, PocStavTachometru I, KonStavTachometru I, PHM N, PlacenoPHM N,
    Naklady N, Stravne N, CisloVyuctovani A10, Poznamka A30, Zmeneno @, Vyber A2, CasOdjezdu T,
    DatumPrij D, CasPrijezdu T, Pres A30, NakladyPHM N, NahradyKm N, ZustatekPHMl N, TamZpet L,
    Prives L, UID I
KS Kposta.DB 1 | Klic I, Typ A1, Datum D, Firma A5, Vec A80, Pracovnik A5, Vyrizuje A5,
    DatumVyrizeni D, Poznamka A80, CisPozn I, Zmeneno @, Vyber A2, UID I
  ixTypDatum = Typ, Datum : m ci
KS KSpotreb.DB 3 | Spotreba A10, Datum D, Klic I, PocStav N, PocStavSnizena N, KonStav N,
    KonStavSnizena N, Sazba N, SazbaSnizena N, Pausal N, Zaloha N, Stredisko A5, Poznamka A30,
    Zmeneno @, Vyber A2, UID I
KS Ktskp.DB 1 | Klic I, Tskp I, UsrLock L, RokZdanovaciObdobi I, RokPodani I, AuxOrder I,
    AuxSubTskp I, SysPozn A30, UsrPozn A30, Body M240, PoznKlic I, Porizeno @, Zmeneno @, Vyber L,
    Odeslano L, UID I
  ixDisplayByPodani = RokPodani, AuxOrder, AuxSubTskp : m ci
  ixDisplayByObdobi = RokZdanovaciObdobi, AuxOrder, AuxSubTskp : m ci
KS KTypySP.DB 1 | Spotreba A10, Nazev A30, Sazba N, SazbaSnizena N, Jednotka A5, Pausal N, Zaloha N,
    CelkemZalohy N, Celkem N, CelkemSnizena N, CelkemOdebrano N, CelkemOdebranoSniz N, Stredisko A5,
    PoslStav N, PoslStavSniz N, Poznamka A30, Zmeneno @, Vyber A2, UID I
  Nazev = Nazev : m
GL* GSOUVZ.DB 2 | Ucet A3, Por N, Od A2, Text A80, UcetMD A6, UcetD A6, Kap L, UID I
GL* GZIETBLS.DB 2 | Program A8, LTable A8, Indexed L
GL* GZIEFLDS.DB 3 | Program A8, LTable A8, Offset I, Typ A1, Field A32, Size I, L1 I, L2 I, Mask A64,
    Coded L
GS* GZALDAN.DB 2 | Rok I, CastkaDo N, CastkaOd N, Rozdil N, Dan N, Poznamka A20, CisPozn I,
    Zmeneno @, Vyber A2, UID I
  IxRokD = Rok : d m ci
GS* GPARROK.DB 1 | DatumOd D, NezdanitelneMinimum N, Dite N, Manzelka N, CastInvalDuchod N,
    InvalDuchod N, ZTPP N, Student N, Max N, SazbaNemPoj1 N, SazbaNemPoj2 N, SOCPojistneP N,
    SOCMinZaklad N, SOCMaxZaklad N, SOCPodnikatel N, ZDRPojistneP N, ZDRPodnikatel N, ZDRMinZaklad N,
    ZDRMaxZaklad N, ZDRDuchodce N, SrazkovaDan N, SazZDanDoSD N, SazZDanNadSD N, OCR N, OCRMax N,
    NemocenskaDny N, SazMat N, MaxCastkaM N, OstatDavMax N, ZPS N, ZPSTZP N, DenniSazbaSD N,
    SnizeniSDZemStr N, DPPOSazba1 N, DPPOSazba2 N, SazbaZaklPodn N, SazbaNPOdSP N, SazbaZahranici1 N,
    SazbaZahranici2 N, LimitOznPovin N, Poznamka A20, CisPozn I, Zmeneno @, Vyber A2, UID I,
    DarMaxProc N, DarMinProc N, DarMinKc N, PenzMaxKc N, ZivPojMaxKc N
  IxRokD = DatumOd : d m ci
GS* GPARSD.DB 3 | Rok I, PocetNaprav I, Hmotnost N, Sazba N, Poznamka A20, CisPozn I, Zmeneno @,
    Vyber A2, UID I
  IxRokD = Rok : d m ci
LS* LSDPH.DB 1 | TypDPH A5, Nazev A60, Plneni A1, Zahranicni L, UcetDPHs A6, UcetDPHz A6,
    RadekZaklad0 A3, RadekZakladS A3, RadekDanS A3, RadekZakladZ A3, RadekDanZ A3,
    RadekV11Zaklad0 A3, RadekV11ZakladS A3, RadekV11DanS A3, RadekV11ZakladZ A3, RadekV11DanZ A3,
    TypDokladuDPH A1, Zmeneno @, Vyber A2, UID I
LS* LALGORIT.DB 3 | VykazId A3, Radek I, Spec A1, Tisk L, Oznaceni A8, Text A80, Vzorec A255,
    Hodnota N, MinulaHodnota N, UID I
LS* LSKZAZPV.DB 1 | Poradi I, Skupina A5, Nadskupina A5, Radky A15, Tisknout L, Nazev A80,
    VerzeSestavy I, Podminka A255, UID I
LS* LSKZPV11.DB 1 | Poradi I, Skupina A5, Nadskupina A5, Radky A15, Tisknout L, Nazev A80,
    VerzeSestavy I, Podminka A255, UID I
)";

// Reads only the part of a table line before the bar; the caller passes the rest to addFields. For
// "GL* GSOUVZ.DB 2 | Ucet A3, ..." it gives level GL, installed true, file name GSOUVZ.DB and 2
// key fields, with the field and index lists still empty.
ExpectedTable parseHead(const QString &line) {
    // The first bar ends the head. Without a bar the position is -1, and left(-1) returns the
    // whole line, so a line that lacks one normally fails the count of three words below.
    const qsizetype bar = line.indexOf(u'|');
    // Empty parts are skipped, so the space before the bar and extra spaces between the words do
    // not count as words.
    const QStringList head = line.left(bar).split(u' ', Qt::SkipEmptyParts);
    // Level, file name and key count must all be there, as the three subscripts below are not
    // checked again. It is a logic_error because the listing is part of the source: only an edit
    // of the text can cause it, not the data of a run.
    if (head.size() != 3)
        throw std::logic_error("bad listing line");
    ExpectedTable t;
    // The struct gives this member no default, so it has to be set for every table, also when
    // there is no star.
    t.installed = head[0].endsWith(u'*');
    // Two characters are enough for the level and cut off the star: "GS*" and "GS" both give "GS",
    // so tables of the two sorts can be grouped by the same level.
    t.level = head[0].left(2);
    t.fileName = head[1];
    // Zero is a proper value here: GVERSION.DB and LFirma.DB are listed without key fields. Only
    // the number is kept, not the names of the fields that make up the key.
    t.keyFields = head[2].toInt();
    return t;
}

// Appends to the fields the table already has, which is what lets a table spread over several
// lines. GFinUrad.DB gets seven fields from its head line and two more, Matrika and UID, from the
// continuation, nine in the order of the listing. The order matters to anyone who compares field
// by field.
void addFields(ExpectedTable &t, const QString &text) {
    // A line that is continued ends with a comma, which leaves an empty last part; skipping empty
    // parts drops it. A blank after that comma would make the part non-empty and end in the
    // exception below, so the listing must have no trailing spaces.
    for (const QString &item : text.split(u',', Qt::SkipEmptyParts)) {
        // Trimming removes the blank after the comma and the indent of a continuation line. Empty
        // parts are kept in this split, so two spaces between name and type give three parts and
        // are refused.
        const QStringList parts = item.trimmed().split(u' ');
        // value() returns an empty string when there is no second part, so this can be read before
        // the number of parts has been checked.
        const QString typeAndSize = parts.value(1);
        // The test for emptiness also protects the access to the first character below, which
        // needs a string of at least one character.
        if (parts.size() != 2 || typeAndSize.isEmpty())
            throw std::logic_error("bad field in listing");
        // The first character is the type and the rest the size: "A55" becomes 'A' and 55, "M240"
        // becomes 'M' and 240. For a type without a size, such as "I" or "@", the rest is empty
        // and toInt gives 0, the same as the default of the struct. The narrowing to char loses
        // nothing, as the type marks in the listing are plain ASCII.
        t.fields.push_back({parts[0], char(typeAndSize[0].unicode()), typeAndSize.mid(1).toInt()});
    }
}

// Splits an index line at its two separators into name, key fields and options. "  ixRokD =
// DatumOd : d m ci" gives the name ixRokD, the single field DatumOd, and the flags descending,
// maintained and caseInsensitive, with unique left false. Both separators must be present with a
// space on each side, as the positions found are used as they are.
ExpectedIndex parseIndex(const QString &line) {
    // The name is cut at the separator and not at the first space, because an index name may
    // contain spaces itself, as "Pracovni docasny index" does.
    const qsizetype eq = line.indexOf(QLatin1String(" = "));
    // The search runs from the end, so the options are what follows the last separator of the
    // line.
    const qsizetype colon = line.lastIndexOf(QLatin1String(" : "));
    ExpectedIndex ix;
    // Trimming takes away the two spaces of indent that marked the line as an index.
    ix.name = line.left(eq).trimmed();
    // Three is the length of " = ", both for the start and in the length. In "  ixObec = Obec : m
    // ci" the separators stand at 8 and 15, so the field text starts at 11 and is 15 - 8 - 3 = 4
    // characters long, "Obec". The fields keep their order, which is significant in an index of
    // several fields.
    for (const QString &f : line.mid(eq + 3, colon - eq - 3).split(u','))
        ix.fields << f.trimmed();
    // The options are compared as whole words, so their order in the line does not matter and none
    // can be found inside another, as a search of the text for single letters might do.
    const QStringList opts = line.mid(colon + 3).split(u' ', Qt::SkipEmptyParts);
    // Each flag is set from the presence of its mark; a mark that is left out means false. Other
    // words in this part are passed over without an exception, so a new option needs a line here
    // as well as in the listing.
    ix.unique = opts.contains(QLatin1String("u"));
    ix.descending = opts.contains(QLatin1String("d"));
    ix.maintained = opts.contains(QLatin1String("m"));
    ix.caseInsensitive = opts.contains(QLatin1String("ci"));
    return ix;
}

// Keeps no state but the vector: the last table in it is the one that indented lines belong to. An
// exception from a helper leaves the function and discards what was read so far, so callers get
// the whole listing or nothing.
std::vector<ExpectedTable> parse() {
    std::vector<ExpectedTable> tables;
    // The list returned by split lives as long as the loop, and its strings hold their own text,
    // so the temporary string it was made from may go. Latin-1 is enough, as the listing has only
    // ASCII characters.
    for (const QString &line : QString::fromLatin1(kListing).split(u'\n')) {
        // The raw string begins with a line break right after its opening and ends with one, which
        // gives an empty line at either end. Without this test they would reach parseHead and
        // throw.
        if (line.trimmed().isEmpty())
            continue;
        // Four spaces must be tested before two, because a line with four also starts with two;
        // the other way round, continued fields would be read as an index. back() needs a table to
        // be there, which holds as long as the first line that is not blank is a table line.
        if (line.startsWith(QLatin1String("    ")))
            addFields(tables.back(), line);
        else if (line.startsWith(QLatin1String("  ")))
            tables.back().indexes.push_back(parseIndex(line));
        else {
            // The table goes into the vector before its fields are read, so that the fields of
            // this line and those of later lines are added through the same back().
            tables.push_back(parseHead(line));
            // Skips the bar itself. If there were none, indexOf would give -1 and the whole line
            // would be read as fields; a head of three words then fails the check for name and
            // type, so it is not taken for a table without fields.
            addFields(tables.back(), line.mid(line.indexOf(u'|') + 1));
        }
    }
    // Tables stay in the order of the listing, so moving a line there changes the order callers
    // see.
    return tables;
}

} // namespace

// The reference stays valid until the program ends its static objects, so callers may keep it, or
// pointers to single tables, without copying. The vector is const and cannot be changed by one
// test to the harm of the next.
const std::vector<ExpectedTable> &ExpectedTables() {
    // A local static is initialised on the first call, and the language makes that happen once
    // even with several threads. If parse throws, the static counts as not initialised: the
    // exception reaches the caller, and the next call parses again. A global would throw before
    // main, where no test could report it.
    static const std::vector<ExpectedTable> tables = parse();
    return tables;
}
