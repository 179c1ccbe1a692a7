#pragma once
// The entries of the posting engine that the rules of module C's documents call: the journal
// rows of a document line (single or double entry), their removal, the payment state of a
// receivable or payable and the VAT step after its payment. The program sets the journal's
// engine on dmC (TdmC::NovyUctovaciStroj through TdmC::NastavUctovaciStroj); without one every
// entry refuses with a message naming the operation and returns false, so a document is never
// taken as posted.
//
// The arguments are those of the engine, in its order; amounts in the document's units.

#include "platform/core/TDateTime.h"

#include <QtCore/QString>

#include <memory>

// What every journal row of a document line takes from its document.
struct TRadekUctovani {
    QString StaraRada, StareCislo; // the line's series and number before the change now saved
    int StaryKlic = 0;             // its key before the change: which row to replace
    QString DoklRada, DoklCislo;
    int Klic = 0;
    TDateTime KdyUcPripad;
    QString Agenda, Doklad, DokladS, TypDokladuS, DoklSRada, DoklSCislo, VarSym, Text, Druh, SmerPlatby,
        Firma, Stredisko, Vykon, Zakazka, Poznamka;
    double Celkem = 0;   // VAT included
    bool Batch = false;  // the maintenance run: no journal-window steps and no totals
    bool Uhrada = false; // a payment row
};

// One journal row of a single-entry document line.
struct TJednoduchyRadekUctovani : TRadekUctovani {
    QString Sloupec;
    double DPH = 0;
};

// The journal rows of a double-entry document line.
struct TPodvojnyRadekUctovani : TRadekUctovani {
    QString ParZnak;
    bool ZpracovatDPH = false;
    QString UcetMD, UcetD, TypDPH;
    double DPHz = 0, DPHs = 0;
    bool VsechnyRadky = true; // every row of the line (documents), else the row Poradi
    int Poradi = 0;
};

// What a posting did: wrote its rows and totals; left them out after "Yes" to saving its document
// without them (the document keeps its former posting state); or refused, its message shown.
// As a truth value: whether the caller's save goes on.
class TVysledekUctovani {
public:
    enum TStav { Zapsano, BezVazeb, Odmitnuto };
    TVysledekUctovani(TStav stav) : m_stav(stav) {}
    operator bool() const { return m_stav != Odmitnuto; }
    bool JeZapsano() const { return m_stav == Zapsano; }
    TStav Stav() const { return m_stav; }

private:
    TStav m_stav;
};

class TUctovaciStroj {
public:
    virtual ~TUctovaciStroj() = default;
    virtual TVysledekUctovani PostSingleRow(const TJednoduchyRadekUctovani &radek) = 0;
    virtual TVysledekUctovani Zauctuj(const TPodvojnyRadekUctovani &radek) = 0;
    // Removes the rows of a document line: all of them, or the one row Poradi.
    virtual TVysledekUctovani UnpostDocument(const QString &doklRada, const QString &doklCislo, int klic,
                                             bool vsechnyRadky, int poradi) = 0;
    // Recomputes the payment state of the receivable or payable of that series and number.
    virtual bool AktualizujStavUhrady(const QString &doklSRada, const QString &doklSCislo) = 0;
    // The VAT step after a payment of the receivable or payable with that designation.
    virtual bool NabidniDPHPoUhrade(const QString &dokladS, TDateTime datum) = 0;
};

// The engine of a program without one: every entry shows "Operaci ... nelze provést, účtování
// do deníku není k dispozici." and returns false.
std::unique_ptr<TUctovaciStroj> NovyNeaktivniUctovaciStroj();
