#pragma once
// TfmLUzavPruv: the data-closing wizard. It makes a new accounting unit as a copy of the
// current one, switches to it and there closes the period up to the closing date: the year-end
// steps of the accounting data and the office carry-overs, then the data maintenance; the old
// unit stays as it was. Page 0 introduces (and offers the maintenance first), page 1 asks for
// the closing date, the new unit's designation and folder and, in double entry, the series of
// the opening internal documents; page 2 runs the closing with a ticking checklist.
//
// The copy is consistent: the current unit is closed and its tables are held exclusively while
// they are copied, so another station's save is never half in it; another station in the unit
// refuses the closing with its message and the unit is opened again. The copy never goes into a
// folder another registered unit uses, nor over a folder holding data unless the user has it
// overwritten. It is registered with a note that marks it unfinished, which goes only when the
// closing ends whole, so a closing cut short anywhere leaves no copy that looks closed. The
// year-end steps and the office carry-overs run in one transaction: a failure leaves the copy as
// it was copied, and the user may return to the old unit and have the copy deleted.

#include "forms/FormAbsPruv.h"
#include "platform/core/TDateTime.h"
#include "system/RightsCatalogue.h"
#include "system/WindowNames.h"

#include <QtCore/QDate>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class QListWidgetItem;
class TBoFirmy;
class TFormsHost;
struct TRocniUzaverkaVstup;
namespace Ui {
class fmLUzavPruv;
}

class TfmLUzavPruv : public TfmAbsMdiPruv {
    Q_OBJECT
public:
    enum { pgUvod = 0, pgZadani = 1, pgUzaverka = 2 };
    // The rights catalogue's entry of the wizard and its help topic.
    static constexpr qint32 Entita = EntitaUzaverkaDat;
    static inline const QString HelpTopic = QStringLiteral("DatovaUzaverka");

    TfmLUzavPruv();
    ~TfmLUzavPruv() override;

    // The closing date proposed: 31 December of the year of the opening date when it is set,
    // else of the year before today's.
    static QDate VychoziDatumDo(TDateTime datumOtevreni, const QDate &dnes);
    // The designation proposed: the year of the closing date at its end is replaced by the next
    // year, else a blank and the next year are appended.
    static QString VychoziNazev(const QString &oznaceni, int rokUzaverky);

    bool WizardNext() override;
    bool WizardBack() override;
    void ShowPage() override;
    void UpdateWizardButtons() override;
    // "Z&avřít" on the last page, "&Další >>" elsewhere (the run sets "&Dokončit").
    void SetFinishCaption(bool last) override;
    bool CloseQuery() override { return m_lzeZavrit; }
    bool CanCloseByEsc() const override { return m_lzeZavrit; }

    // The closing date typed, completed against today; invalid when it is no date.
    QDate DatumDo() const;
    bool LzeZavrit() const { return m_lzeZavrit; }
    // The unit made by the last closing (-1: none).
    qint32 NovaFirmaId() const { return m_novaId; }

protected:
    void InitEntity() override;
    void SetupDesign() override;
    void FormCreate() override;
    // A year-end step of the checklist runs: the item's work. Every step runs inside the closing's
    // one transaction.
    virtual void ProvedKrok(const QString &polozka, const std::function<void()> &prace);

private:
    void Start();
    void Overeni();
    void NastavVychozi(bool nazevISlozka);
    void NazevZmenen();
    void SlozkaPrepnuta();
    void DatumOpustil();
    bool JePodvojne() const;
    bool JeDomacnost() const;
    bool RadaPSPlati() const;
    bool SlozkaPlati() const;
    bool NazevExistuje();
    // The checklist: item i starts (bold, " ...") and ends (ticked, plain).
    QListWidgetItem *PridejKrok(const QString &text);
    void ZacniKrok(int i);
    void DokonciKrok(int i);
    void Uzaverka();
    // Step 3: the copy, opened; false after its message (the old unit open again).
    bool NovaFirma(TDateTime x);
    // Step 4; false after its message (the copy marked, the user asked).
    bool RocniUzaverka(TDateTime x);
    TRocniUzaverkaVstup VstupUzaverky(TDateTime x) const;
    // The closing failed after the copy (which stays marked unfinished): the question whether to
    // go back and delete it.
    void NeuzavrenaKopie();
    void NavratNaZadani();
    void btPreviewUOClick();

    std::unique_ptr<Ui::fmLUzavPruv> m_ui;
    std::unique_ptr<TBoFirmy> m_firmy;
    int m_predchoziStrana = -1;
    bool m_lzeZavrit = true;
    bool m_bezi = false;
    qint32 m_staraId = -1;
    QString m_staraOznaceni;
    qint32 m_novaId = -1;
    // The copy's mark of an unfinished closing, in its note until the closing ends whole.
    QString m_znacka;
    // The user answered that the copy goes into another folder.
    bool m_jinaSlozka = false;
};

// The open wizard; null when none is open.
TfmLUzavPruv *fmLUzavPruv();
// Brings the open wizard forward or makes it (under the wait cursor); true when it was open.
bool ZobrazLUzavPruv();
// Lets the main window open the wizard by its class name (its menu commands).
void RegisterLUzavPruvForm(TFormsHost &host);
