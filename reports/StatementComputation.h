#pragma once
// The computation of one financial statement: its rows (LALGORIT.DB) are loaded, every formula is
// parsed and checked, the rows are ordered so that each comes after the rows it reads, evaluated
// over the account states of the period, and the values are written back, all of them or none.
//
// Row names: "R", the part letter and the number ("RA12", "R12" without a part). A name without a
// part letter means the row of that number in the part of the row whose formula is at work. A
// row of another statement is named with its code ("VP2.RA12"), the previous value with ".LAST"
// ("RA12.LAST", "VP2.RA12.LAST"); other statements are read as stored.
//
// Thousands (v1000): every value is in whole thousands. A row that names no row divides its
// result by 1000 and rounds half away from zero once; in a row that names rows every account
// value and account range is rounded to thousands before it enters the formula, and row values
// are taken as they are.
//
// Failures: a syntax or check error (the language's box), two rows of one name, a cycle among
// rows, a row missing or refused at writing end the computation with nothing written, the row at
// fault being the current row. A row whose evaluation fails shows "Chyba na řádku %s.\n%s", keeps
// its value, and the others go on.

#include "lib/EvalValue.h"
#include "lib/QParser.h"
#include "lib/StatementEnvironment.h"
#include "reports/AccountStates.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

class TDataSet;
class TTable;
class TVykazyDesc;

// "R%s%d": the part, then the number.
QString MakeRadekSymbol(int radek, const QString &cast);
// A name whose character after "R" is a letter stays; any other gets the part after the "R".
QString NormalizeRadekSymbol(const QString &nazev, const QString &cast);
// Code + "." + name.
QString QualifiedSymbol(const QString &kod, const QString &nazev);
// The part and number of a row name ("RA12": "A", 12); false when the rest is no number.
bool RozdelRadekSymbol(const QString &nazev, QString &cast, int &radek);

// One row of the statement being computed.
struct TRadekVykazu {
    QString Kod;
    int Radek = 0;
    QString Spec;
    QString Text;
    QString Oznaceni;
    QString Vzorec;
    // Starts as the stored Hodnota (empty for Null); a row that computes gets its result.
    TEvalValue Hodnota;
    TEvalValue MinulaHodnota;
    // The own rows the formula reads (full names, each once, not those read as ".LAST").
    QStringList Zavislosti;
    std::unique_ptr<TEvalNode> Strom;
    bool PouzivaRadky = false;

    QString Nazev() const { return MakeRadekSymbol(Radek, Spec); }
    QString PlneJmeno() const { return QualifiedSymbol(Kod, Nazev()); }
};

// A row of another statement as stored (a Null value counts as 0).
struct TExtSymbol {
    QString Kod;
    QString Nazev;
    int Radek = 0;
    QString Spec;
    double Hodnota = 0;
    double MinulaHodnota = 0;
};

class TVykazVypoctu : public TVykaz {
public:
    // algoritmy: an open table of the unit's statement rows, read on its primary index; stavy:
    // the account states of the period.
    TVykazVypoctu(const QString &kod, bool v1000, std::unique_ptr<TStavyUctu> stavy, TTable &algoritmy);
    ~TVykazVypoctu() override;

    // Loads the statement's rows in key order.
    void NactiRadky();
    // Checks, orders and evaluates the rows and writes the values (through zapis, in one
    // transaction of its database). Warnings of the check are lines of zprava.
    bool Compute(TTable &zapis, QString &zprava);

    // The row worked on last: the one at fault after a failure; null before any.
    const TRadekVykazu *AktualniRadek() const { return m_aktualni; }
    // The rows in their present order (load order, after Compute the order of evaluation).
    const std::vector<std::unique_ptr<TRadekVykazu>> &Radky() const { return m_radky; }
    TStavyUctu &Stavy() { return *m_stavy; }

    QString Kod() const override { return m_kod; }
    void FindSymbol(const QString &kod, const QString &radek, bool last, QStringList &zavislosti) override;
    void FindRange(const QString &kod, const QString &radek, bool last, const QString &endText,
                   QStringList &zavislosti) override;
    double GetSymbolValue(const QString &kod, const QString &radek, bool last, bool thousands) override;
    double GetRangeValue(const QString &kod, const QString &radek, bool last, bool thousands,
                         const QString &endText) override;

private:
    bool CheckRadek(TRadekVykazu &radek, QString &varovani);
    bool OrderRadky();
    void Evaluate(TRadekVykazu &radek);
    bool WriteHodnoty(TTable &zapis);

    bool Vlastni(const QString &kod) const;
    TRadekVykazu *Najdi(const QString &nazev) const;
    int Pozice(const QString &nazev) const;
    const TExtSymbol *NajdiExt(const QString &kod, const QString &nazev) const;
    // The row of another statement, cached on first use; raises when it is not stored.
    const TExtSymbol &NactiExt(const QString &kod, const QString &nazev);
    TEvalEnvironment Prostredi(bool tisice);

    QString m_kod;
    bool m_v1000;
    std::unique_ptr<TStavyUctu> m_stavy;
    TTable &m_algoritmy;
    std::vector<std::unique_ptr<TRadekVykazu>> m_radky;
    std::vector<TExtSymbol> m_ext;
    // The part of the row at work: that of rows named without a part.
    QString m_cast;
    TRadekVykazu *m_aktualni = nullptr;
};

// Whether LALGORIT.DB of the open unit holds a row of the statement; when not, zprava says so
// with the statement's name and year from the catalogue.
bool CheckAlgoritmus(const QString &kod, QString &zprava, const TVykazyDesc &katalog);

// Computes the statement over the account states (a working chart of the period) in module L's
// statement rows. On a failure radekKey is the primary-key text of the row at fault (empty when
// it is gone); when nothing was computed it stays. zprava: the warnings, or why nothing was
// computed. The register's computation counter is held meanwhile.
bool ComputeVykaz(TDataSet &stavy, const QString &kod, bool v1000, QString &radekKey, QString &zprava,
                  const TVykazyDesc &katalog);
