/*
 * Reads bank statements of the homebanking formats into rows and stores the rows in a work table.
 * The file is decoded and split into lines, CtiVypisHB picks the reader for the format, and that
 * reader checks the first line before it runs the lines through Cti, which numbers the rows and
 * turns a failure into a message. The rows of one file share a TCteniHB: a header row records its
 * position there, and the items after it copy its account and date, so lines have to be read in
 * file order. VytvorPracovniTabulkuHB prepares the table whose columns ZapisRadkyHB then fills by
 * name.
 */
#include "agendas/HomebankingVypisy.h"

#include "agendas/Homebanking.h"
#include "lib/DateUtils.h"
#include "lib/EngineSettings.h"
#include "lib/TextUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TFieldDefs.h"
#include "platform/db/TTable.h"
#include "registers/AccountNumbers.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <algorithm>

#include <optional>
#include <utility>

namespace {

// A failure of one line; the reader adds the line's number past the first line.
struct TChybaRadku {
    QString Zprava;
};

// Whole hundredths: digits with blanks around; an empty field is no amount (0).
double Halere(const QString &text) {
    // The last two digits are the hundredths: "000000012345" gives 123.45. A sign or a decimal
    // point counts as an error, so the direction of a payment has to come from another field.
    const QString cisla = text.trimmed();
    if (cisla.isEmpty())
        return 0;
    qint64 cele = 0;
    for (QChar c : cisla) {
        // isDigit also accepts digits of other scripts; the limit of 127 leaves only 0 to 9, for
        // which subtracting the code of "0" gives the digit's value.
        if (!c.isDigit() || c.unicode() > 127)
            throw TChybaRadku{QStringLiteral("Chybná částka '%1'").arg(cisla)};
        cele = cele * 10 + (c.unicode() - u'0');
    }
    // Up to 15 digits the whole number is exact in a double, as the text's conversion would be.
    return (cisla.size() <= 15 ? double(cele) : cisla.toDouble()) / 100;
}

// The strict reading, used for header dates: every item below copies the header's date, so an
// unreadable one ends the whole file.
TDateTime DatumNebChyba(const QString &format, const QString &text) {
    TDateTime datum;
    if (!TryStrToDateFmt(format, text.trimmed(), datum))
        throw TChybaRadku{QStringLiteral("Chybný formát datumu")};
    return datum;
}

// The lenient reading, used for item dates: an unreadable or blank date gives the zero date, which
// NastavDatum later leaves out of the table.
TDateTime DatumNeboNic(const QString &format, const QString &text) {
    return StrToDateFmtDef(format, text.trimmed(), TDateTime());
}

// DatumNeboNic that answers the text of the last call again without reading it: the items of a
// statement mostly carry the same dates. One per reading of a file.
class TDatumNeboNic {
public:
    explicit TDatumNeboNic(QString format) : m_format(std::move(format)) {}
    TDateTime operator()(const QString &text) {
        // `m_platne` makes sure the first call reads its text, even an empty one that already
        // equals the initial `m_text`.
        if (!m_platne || text != m_text) {
            m_datum = DatumNeboNic(m_format, text);
            m_text = text;
            m_platne = true;
        }
        return m_datum;
    }

private:
    QString m_format, m_text;
    TDateTime m_datum;
    bool m_platne = false;
};

// The account of a header as algorithm of the readers keeps it: the series' account once a
// header carried it, else the account of the last header.
void PrevezmiUcet(QString &vysledek, const QString &ucetRady, const QString &ucetHlavicky) {
    // With "A" as the series' account, headers B, A, C give B, then A, and A stays. The comparison
    // is of exact text, so an account written in another form does not count as a match.
    if (vysledek != ucetRady)
        vysledek = ucetHlavicky;
}

// Runs the reading of every line; a failure of a line ends the reader with its message.
template <typename CtiRadek> TCteniHB Cti(const QStringList &radky, CtiRadek &&ctiRadek) {
    TCteniHB cteni;
    cteni.Radky.reserve(std::size_t(radky.size())); // at most a row per line
    // Declared outside the try block because the handlers need it to name the line that failed.
    int i = 0;
    try {
        for (; i < radky.size(); ++i) {
            // The size before the call marks where this line's rows begin; each row added by the
            // line then gets the line's number, counted from one. A line that adds nothing leaves
            // the earlier rows alone.
            const size_t pred = cteni.Radky.size();
            ctiRadek(cteni, i);
            for (size_t j = pred; j < cteni.Radky.size(); ++j)
                cteni.Radky[j].Radek = i + 1;
        }
        cteni.Ok = true;
    } catch (const TChybaRadku &chyba) {
        cteni.Zprava = i > 0 ? QStringLiteral("%1 (řádek %2)").arg(chyba.Zprava).arg(i + 1) : chyba.Zprava;
    } catch (const Exception &chyba) {
        cteni.Zprava =
            i > 0 ? QStringLiteral("%1 (řádek %2)").arg(chyba.Message()).arg(i + 1) : chyba.Message();
    }
    // A failure anywhere discards the rows already read, so a statement is taken whole or not at
    // all. The header index is reset with them, as it would point into an empty vector. Ucet and
    // DatumPoslednihoVypisu keep what the headers set, so Ok has to be checked first.
    if (!cteni.Ok) {
        cteni.Radky.clear();
        cteni.PosledniHlavicka = -1;
    }
    return cteni;
}

// An item row under the last header.
TRadekHB Polozka(const TCteniHB &cteni) {
    // The row is only prepared here; the reader fills in the rest and appends it. Without a header
    // above it, which is possible in MBEST because its first line is no header, the account and
    // statement date stay empty.
    TRadekHB r;
    if (cteni.PosledniHlavicka >= 0) {
        const TRadekHB &h = cteni.Radky[std::size_t(cteni.PosledniHlavicka)];
        r.BaUcetFirmy = h.BaUcetFirmy;
        r.DatumVypisu = h.DatumVypisu;
    }
    return r;
}

// Appends a header row and makes it the one later items refer to. The returned reference points
// into the vector and is good only until the vector reallocates, so callers use it at once to set
// the statement number.
TRadekHB &Hlavicka(TCteniHB &cteni, const QString &ucet, TDateTime datum, const QString &ucetRady) {
    TRadekHB r;
    r.Hlavicka = true;
    r.BaUcetFirmy = ucet;
    r.DatumVypisu = datum;
    PrevezmiUcet(cteni.Ucet, ucetRady, ucet);
    cteni.DatumPoslednihoVypisu = datum;
    // Taken before the append, so the size is the index the new row is about to get.
    cteni.PosledniHlavicka = std::ptrdiff_t(cteni.Radky.size());
    cteni.Radky.push_back(std::move(r));
    return cteni.Radky.back();
}

TCteniHB ChybnaStruktura() {
    TCteniHB cteni;
    cteni.Zprava = ChybnaStrukturaVypisu();
    return cteni;
}

// Texts longer than their field are cut.
void NastavDatum(TTable &t, const char *pole, TDateTime datum) {
    // The zero date stands for "no date", and the field then stays as Append left it; writing it
    // would store a real calendar day.
    if (datum.value() != 0)
        t.FieldByName(QLatin1String(pole))->SetAsDateTime(datum);
}

} // namespace

std::optional<TFormatHB> FormatHBZKodu(const QString &kod) {
    // The search goes through KodFormatuHB, so each code is spelled in one place, but a new format
    // has to be added to this list as well. The match is exact: "abo" finds nothing.
    for (TFormatHB f : {TFormatHB::ABO, TFormatHB::ABOOL, TFormatHB::MBEST, TFormatHB::GEMINI, TFormatHB::MCC,
                        TFormatHB::CITIBANK, TFormatHB::ZB})
        if (KodFormatuHB(f) == kod)
            return f;
    return std::nullopt;
}

QString KodFormatuHB(TFormatHB format) {
    // There is no default label, so a compiler can warn when a new format lacks its code; the
    // empty text below answers a value outside the enumeration.
    switch (format) {
    case TFormatHB::ABO:
        return QStringLiteral("ABO");
    case TFormatHB::ABOOL:
        return QStringLiteral("ABOOL");
    case TFormatHB::MBEST:
        return QStringLiteral("MBEST");
    case TFormatHB::GEMINI:
        return QStringLiteral("GEMINI");
    case TFormatHB::MCC:
        return QStringLiteral("MCC");
    case TFormatHB::CITIBANK:
        return QStringLiteral("CITIBANK");
    case TFormatHB::ZB:
        return QStringLiteral("ZB");
    }
    return QString();
}

QString FiltrVypisuHB(TFormatHB format) {
    const QString vse = QStringLiteral("Všechny soubory (*)");
    const auto filtr = [&vse](const QString &popis, const QString &pripona) {
        // The suffix is offered in both cases because some file systems tell them apart; ";;"
        // separates the choices in Qt's file dialog. For ABO the pattern part reads "(*.GPC
        // *.gpc)".
        return QStringLiteral("%1 (*.%2 *.%3);;%4").arg(popis, pripona, pripona.toLower(), vse);
    };
    switch (format) {
    case TFormatHB::ABO:
    case TFormatHB::ABOOL:
        return filtr(QStringLiteral("Výpisy z účtů ve formátu ABO"), QStringLiteral("GPC"));
    case TFormatHB::MBEST:
        return filtr(QStringLiteral("Výpisy z účtů KB ve formátu MBEST"), QStringLiteral("KMO"));
    case TFormatHB::GEMINI:
        return filtr(QStringLiteral("Výpisy z účtů ve formátu GEMINI"), QStringLiteral("ACE"));
    case TFormatHB::MCC:
        return filtr(QStringLiteral("Výpisy z účtů ve formátu MCC"), QStringLiteral("STA"));
    case TFormatHB::CITIBANK:
        return filtr(QStringLiteral("Výpisy z účtů ve formátu CITIBANK"), QStringLiteral("CSV"));
    case TFormatHB::ZB:
        break;
    }
    return vse;
}

QString ChybnaStrukturaVypisu() {
    return QStringLiteral("Importovaný soubor nemá požadovanou strukturu, patrně se nejedná o výpis z účtu "
                          "přijatý z banky nebo je jiný formát souboru.");
}

QString PoleRadkuHB(const QString &radek, int pozice, int delka) {
    // Positions count from one, as in the readers below: position 4, length 2 of "0741234" gives
    // "12". A line too short for the field gives a shorter or empty text without failing, so
    // missing trailing fields read as blank.
    return radek.mid(pozice - 1, delka);
}

QString BezUvodnichNul(const QString &text) {
    // Leading zeros are turned into blanks and trimmed away: "0000012340" becomes "12340", with
    // the zero at the end kept. The first trim brings the zeros to the front of the text.
    return ReplaceLeadingChars(u'0', text.trimmed(), u' ').trimmed();
}

void NastavTextHB(TDataSet *d, const char *pole, const QString &hodnota) {
    TField *f = d->Fields().FieldByLatin1(pole);
    // A field size of zero means there is no limit to cut to, so the value is written whole.
    f->SetAsString(f->Size() > 0 ? hodnota.left(f->Size()) : hodnota);
}

QStringList NactiRadkyHomebankingu(const QString &soubor) {
    QFile f(soubor);
    // A file that cannot be opened gives the same empty list as an empty file, and each reader
    // answers that with ChybnaStrukturaVypisu.
    return f.open(QIODevice::ReadOnly) ? RadkyHomebankingu(f.readAll()) : QStringList();
}

QStringList RadkyHomebankingu(const QByteArray &obsah) {
    QStringList radky = KodovaniHomebankingu().decode(obsah).split(u'\n');
    // A newline at the end of the file makes split return one empty text too many; only that one
    // is removed, and blank lines elsewhere stay so that line numbers match the file. Empty
    // content ends as an empty list.
    if (!radky.isEmpty() && radky.last().isEmpty())
        radky.removeLast();
    // Splitting at LF and then dropping a trailing CR accepts both line ends: "a\r\nb\n" gives "a"
    // and "b".
    for (QString &r : radky)
        if (r.endsWith(u'\r'))
            r.chop(1);
    return radky;
}

QString UcetKPorovnani(const QString &baUcet) {
    // Without the dash, accounts that differ only in how they were written compare as equal.
    return NormalizujBankovniUcet(baUcet).remove(u'-');
}

TCteniHB CtiVypisABO(const QStringList &radky, const QString &ucetRady, bool abool, const QString &mena) {
    if (radky.isEmpty() || !radky.first().startsWith(QLatin1String("074")))
        return ChybnaStruktura();
    // ABOOL differs from ABO only in this conversion, which has to be applied to the header's
    // account and to the counter-accounts alike.
    const auto ucet = [abool](const QString &text) { return abool ? PrevodUctuABO(text, true) : text; };
    // One suffix serves the whole file and moves on with each repeated number. Headers 005, 005,
    // 007, 005 become "005", "005/001", "007" and "005/002".
    QString pripona = QStringLiteral("001");
    // Each date column has its own cache; sharing one would replace the remembered text whenever
    // the two dates of an item differ.
    TDatumNeboNic splatnost(QStringLiteral("DDMMYY")), odepsani(QStringLiteral("DDMMYY"));
    return Cti(radky, [&](TCteniHB &cteni, int i) {
        const QString &radek = radky[i];
        const QString typ = radek.left(3);
        if (typ == u"074") {
            const QString ucetFirmy = ucet(PoleRadkuHB(radek, 4, 16));
            QString cislo = PoleRadkuHB(radek, 106, 3);
            const TDateTime datum = DatumNebChyba(QStringLiteral("DDMMYY"), PoleRadkuHB(radek, 109, 6));
            // The repeat test looks only at header rows already read, so the first statement with
            // a number keeps it unchanged.
            const bool pouzite = std::any_of(cteni.Radky.begin(), cteni.Radky.end(), [&](const TRadekHB &r) {
                return r.Hlavicka && r.CisloVypisu == cislo;
            });
            if (pouzite) {
                // Three digits, the slash and three suffix characters make exactly the seven that
                // the CisloVypisu column holds.
                cislo += u'/' + pripona;
                pripona = IncAlphaNumCode(pripona);
            }
            Hlavicka(cteni, ucetFirmy, datum, ucetRady).CisloVypisu = cislo;
        } else if (typ == u"075") {
            TRadekHB r = Polozka(cteni);
            r.BaUcet = ZobrazBankovniUcet(ucet(PoleRadkuHB(radek, 20, 16)));
            r.Castka = Halere(PoleRadkuHB(radek, 49, 12));
            const QString kod = PoleRadkuHB(radek, 61, 1);
            // An unknown code leaves the direction empty, but the row is still kept.
            r.SmerPlatby = kod == u"1" || kod == u"5"   ? QStringLiteral("V")
                           : kod == u"2" || kod == u"4" ? QStringLiteral("P")
                                                        : QString();
            r.VS = BezUvodnichNul(PoleRadkuHB(radek, 62, 10));
            r.KodBanky = PoleRadkuHB(radek, 74, 4).trimmed();
            r.KS = PoleRadkuHB(radek, 78, 4).trimmed();
            r.SS = BezUvodnichNul(PoleRadkuHB(radek, 82, 10));
            r.Text = PoleRadkuHB(radek, 98, 20).trimmed();
            r.DatumSpl = splatnost(PoleRadkuHB(radek, 123, 6));
            // The lines behind an item complete it: "076" is expected directly after it and "078"
            // two lines on. The bounds checks cover an item at the end of the file, and a missing
            // line leaves its field empty. When the loop reaches these lines themselves, they
            // match no type and add no row.
            if (i + 1 < radky.size() && radky[i + 1].startsWith(QLatin1String("076")))
                r.DatumOdepsani = odepsani(PoleRadkuHB(radky[i + 1], 30, 6));
            if (i + 2 < radky.size() && radky[i + 2].startsWith(QLatin1String("078")))
                r.AV = PoleRadkuHB(radky[i + 2], 4, 30).trimmed();
            // This reader takes no currency from the line, so the caller's value is used for every
            // item.
            r.MenaPlatby = mena;
            cteni.Radky.push_back(std::move(r));
        }
    });
}

TCteniHB CtiVypisMBEST(const QStringList &radky, const QString &ucetRady) {
    if (radky.isEmpty() || !radky.first().startsWith(QLatin1String("HO")))
        return ChybnaStruktura();
    return Cti(radky, [&](TCteniHB &cteni, int i) {
        const QString &radek = radky[i];
        const QString typ = radek.left(2);
        if (typ == u"51") {
            const QString cislo = PoleRadkuHB(radek, 27, 3);
            const TDateTime datum = DatumNebChyba(QStringLiteral("YYYYMMDD"), PoleRadkuHB(radek, 19, 8));
            // A statement number of "000" is stored as empty, while "012" keeps its leading zero,
            // since only the test uses the numeric value.
            Hlavicka(cteni, PoleRadkuHB(radek, 3, 16), datum, ucetRady).CisloVypisu =
                StrToIntZero(cislo.trimmed()) != 0 ? cislo : QString();
        } else if (typ == u"52") {
            TRadekHB r = Polozka(cteni);
            r.BaUcet = ZobrazBankovniUcet(PoleRadkuHB(radek, 24, 16));
            r.KodBanky = PoleRadkuHB(radek, 43, 4).trimmed();
            const QString smer = PoleRadkuHB(radek, 47, 1);
            // The codes are not those of ABO: "1" means "P" here and "V" there, so the two
            // mappings cannot be shared.
            r.SmerPlatby = smer == u"1" || smer == u"2"   ? QStringLiteral("P")
                           : smer == u"0" || smer == u"3" ? QStringLiteral("V")
                                                          : QString();
            r.MenaPlatby = PoleRadkuHB(radek, 48, 3).trimmed();
            r.Castka = Halere(PoleRadkuHB(radek, 51, 15));
            r.VS = BezUvodnichNul(PoleRadkuHB(radek, 118, 10));
            r.KS = PoleRadkuHB(radek, 138, 4).trimmed();
            r.SS = BezUvodnichNul(PoleRadkuHB(radek, 148, 10));
            r.DatumSpl = DatumNeboNic(QStringLiteral("YYYYMMDD"), PoleRadkuHB(radek, 168, 8));
            r.DatumOdepsani = DatumNeboNic(QStringLiteral("YYYYMMDD"), PoleRadkuHB(radek, 184, 8));
            r.AV = PoleRadkuHB(radek, 270, 30).trimmed();
            r.Text = PoleRadkuHB(radek, 440, 30).trimmed();
            cteni.Radky.push_back(std::move(r));
        }
    });
}

TCteniHB CtiVypisCITIBANK(const QStringList &radky, const QString &ucetRady, const QString &mena) {
    // The first line has to be a header itself, so every item in this format has one above it.
    if (radky.isEmpty() || PolozkaCSV(radky.first(), 1) != u"1")
        return ChybnaStruktura();
    return Cti(radky, [&](TCteniHB &cteni, int i) {
        const QString &radek = radky[i];
        const auto pol = [&radek](int n) { return PolozkaCSV(radek, n); };
        const QString typ = pol(1);
        if (typ == u"1") {
            const TDateTime datum = DatumNebChyba(QStringLiteral("DDMMYYYY"), pol(6));
            // Field 2 holds the account without a prefix; six zeros stand in for it, so a
            // ten-digit number gives the same 16 digits as the other formats. No statement number
            // is set.
            Hlavicka(cteni, QStringLiteral("000000") + pol(2), datum, ucetRady);
        } else if (typ == u"2") {
            TRadekHB r = Polozka(cteni);
            // Lines marked "02" keep the counter-account as it is written and bring their own
            // currency and a second amount; KodBanky stays empty. The others carry prefix and
            // number apart, and padding restores the 16 digits: "19" and "12345678" give
            // "0000190012345678".
            if (pol(2) == u"02") {
                r.MenaPlatby = pol(20);
                r.BaUcet = pol(21);
                r.Text = pol(22);
                r.AV = pol(30);
                r.CastkaPlatby = CastkaCSV(radek, 38);
            } else {
                r.BaUcet = ZobrazBankovniUcet(PadZeroLeft(pol(9), 6) + PadZeroLeft(pol(10), 10));
                r.KodBanky = pol(11);
                r.Text = pol(15);
                r.AV = pol(16);
                r.MenaPlatby = mena;
            }
            r.Castka = CastkaCSV(radek, 7);
            const QString smer = pol(8);
            r.SmerPlatby = smer == u"2"   ? QStringLiteral("P")
                           : smer == u"1" ? QStringLiteral("V")
                                          : QString();
            r.KS = pol(12);
            r.VS = BezUvodnichNul(pol(13));
            r.SS = BezUvodnichNul(pol(14));
            r.DatumSpl = DatumNeboNic(QStringLiteral("DDMMYYYY"), pol(6));
            // One date in the line serves as both dates.
            r.DatumOdepsani = r.DatumSpl;
            cteni.Radky.push_back(std::move(r));
        }
    });
}

TCteniHB CtiVypisHB(TFormatHB format, const QStringList &radky, const QString &ucetRady,
                    const QString &mena) {
    switch (format) {
    case TFormatHB::ABO:
    case TFormatHB::ABOOL:
        // MBEST is called without `mena` because its lines carry the currency; ABO needs it for
        // every item and CITIBANK for lines not marked "02".
        return CtiVypisABO(radky, ucetRady, format == TFormatHB::ABOOL, mena);
    case TFormatHB::MBEST:
        return CtiVypisMBEST(radky, ucetRady);
    case TFormatHB::CITIBANK:
        return CtiVypisCITIBANK(radky, ucetRady, mena);
    case TFormatHB::GEMINI:
    case TFormatHB::MCC:
    case TFormatHB::ZB:
        break;
    }
    // Formats that have a code but no reader end here with a message and no rows.
    TCteniHB cteni;
    cteni.Zprava = QStringLiteral("Import výpisů ve formátu %1 není podporován.").arg(KodFormatuHB(format));
    return cteni;
}

void VytvorPracovniTabulkuHB(TTable &tabulka, const QString &slozka) {
    // The table is closed first because its folder, name and columns are about to change.
    tabulka.Close();
    QDir().mkpath(slozka);
    tabulka.SetDatabaseName(slozka);
    tabulka.SetTableName(QStringLiteral("INHBTEMP.DB"));
    TFieldDefs *defs = tabulka.FieldDefs();
    // The caller may pass a table that already has definitions; without clearing them the columns
    // would be added a second time.
    defs->Clear();
    // ZapisRadkyHB finds these columns by name, so renaming one means changing it there too. The
    // text sizes are also the lengths to which NastavTextHB cuts its values.
    defs->Add(QStringLiteral("Hlavicka"), ftBoolean);
    defs->Add(QStringLiteral("BaUcetFirmy"), ftString, 20);
    defs->Add(QStringLiteral("KodBankyFirmy"), ftString, 4);
    defs->Add(QStringLiteral("DatumVypisu"), ftDate);
    defs->Add(QStringLiteral("CisloVypisu"), ftString, 7);
    defs->Add(QStringLiteral("SmerPlatby"), ftString, 1);
    defs->Add(QStringLiteral("VS"), ftString, 10);
    defs->Add(QStringLiteral("KS"), ftString, 10);
    defs->Add(QStringLiteral("SS"), ftString, 10);
    defs->Add(QStringLiteral("Text"), ftString, 40);
    defs->Add(QStringLiteral("BaUcet"), ftString, 20);
    defs->Add(QStringLiteral("KodBanky"), ftString, 4);
    defs->Add(QStringLiteral("Castka"), ftFloat);
    defs->Add(QStringLiteral("MenaPlatby"), ftString, 3);
    defs->Add(QStringLiteral("CastkaPlatby"), ftFloat);
    defs->Add(QStringLiteral("DatumSpl"), ftDate);
    defs->Add(QStringLiteral("DatumOdepsani"), ftDate);
    defs->Add(QStringLiteral("AV"), ftString, 30);
    tabulka.CreateTable();
    tabulka.SetExclusive(true);
    tabulka.Open();
    SetCzechLanguageDriver(&tabulka);
}

void ZapisRadkyHB(TTable &t, const std::vector<TRadekHB> &radky) {
    // The rows in one transaction of the work folder: one sync for the file, not three per row.
    TDatabase *db = t.Database();
    // A transaction already running belongs to the caller, who then decides on commit or rollback;
    // with no database object the rows are written without one.
    const bool vlastni = db && !db->InTransaction();
    if (vlastni)
        db->StartTransaction();
    try {
        // Nothing reads a row back after its post.
        std::optional<TTable::TBulkInsert> hromadne;
        // A handler on AfterPost might read the posted row, so the bulk mode is used only when
        // there is none. After a failure `hromadne` is destroyed before the catch block runs, so
        // the bulk mode has ended by the time of the rollback.
        if (!t.AfterPost)
            hromadne.emplace(&t);
        for (const TRadekHB &r : radky) {
            t.Append();
            t.FieldByName(QStringLiteral("Hlavicka"))->SetAsBoolean(r.Hlavicka);
            NastavTextHB(&t, "BaUcetFirmy", r.BaUcetFirmy);
            NastavTextHB(&t, "KodBankyFirmy", r.KodBankyFirmy);
            NastavDatum(t, "DatumVypisu", r.DatumVypisu);
            NastavTextHB(&t, "CisloVypisu", r.CisloVypisu);
            NastavTextHB(&t, "SmerPlatby", r.SmerPlatby);
            NastavTextHB(&t, "VS", r.VS);
            NastavTextHB(&t, "KS", r.KS);
            NastavTextHB(&t, "SS", r.SS);
            NastavTextHB(&t, "Text", r.Text);
            NastavTextHB(&t, "BaUcet", r.BaUcet);
            NastavTextHB(&t, "KodBanky", r.KodBanky);
            t.FieldByName(QStringLiteral("Castka"))->SetAsFloat(r.Castka);
            NastavTextHB(&t, "MenaPlatby", r.MenaPlatby);
            // An absent second amount stays empty in the table, which keeps it apart from an
            // amount of zero.
            if (r.CastkaPlatby)
                t.FieldByName(QStringLiteral("CastkaPlatby"))->SetAsFloat(*r.CastkaPlatby);
            NastavDatum(t, "DatumSpl", r.DatumSpl);
            NastavDatum(t, "DatumOdepsani", r.DatumOdepsani);
            NastavTextHB(&t, "AV", r.AV);
            t.Post();
        }
        // The commit stands inside the try block, so its failure reaches the same handler as a
        // failed row.
        if (vlastni)
            db->Commit();
    } catch (...) {
        // The transaction is checked again because a failed commit may already have ended it. The
        // bare throw then passes the original exception on to the caller.
        if (vlastni && db->InTransaction())
            db->Rollback();
        throw;
    }
}
