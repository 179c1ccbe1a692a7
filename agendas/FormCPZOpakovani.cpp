// Repeated records of the receivables and payables window.

#include "accounting/DmC.h"
#include "agendas/FormCPZ.h"
#include "agendas/Logging.h"
#include "agendas/OpakovaneZaznamy.h"
#include "forms/FormLOpakovani.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Formatting.h"
#include "registers/DmL.h"
#include "system/DataModules.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QStatusBar>

#include <memory>

namespace {

// Takes every key of the program to the window while its run goes on: nothing else reacts to a
// key, and Esc reaches the window's FormKeyDown wherever the focus is.
class TKlavesyOpakovani : public QObject {
public:
    // The filter works for exactly as long as this object lives, so destroying it is how the run
    // gives the keyboard back; both TPrubeh::Dalsi and the clean-up in BehOpakovani rely on that.
    explicit TKlavesyOpakovani(TfmCPZ *okno) : m_okno(okno) { qApp->installEventFilter(this); }
    ~TKlavesyOpakovani() override { qApp->removeEventFilter(this); }

protected:
    // Returning true ends delivery, so the focused control does not see the event. Everything that
    // is not a key or shortcut event takes the default branch, which keeps painting and the mouse
    // working while events are processed between copies.
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (m_okno)
                m_okno->FormKeyDown(static_cast<QKeyEvent *>(event));
            return true;
        case QEvent::KeyRelease:
        // Shortcuts have event types of their own; without these cases a menu shortcut could still
        // start an action in the middle of a run.
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    // Becomes null if the window is destroyed while the filter is still installed; keys are then
    // swallowed without a call into a dead object.
    QPointer<TfmCPZ> m_okno;
};

} // namespace

bool TfmCPZ::FormKeyDown(QKeyEvent *event) {
    if (!m_opakovani)
        return false;
    // Only a flag is raised here. TPrubeh::Dalsi reads it between two copies, so a copy in
    // progress is not cut short.
    if (event->key() == Qt::Key_Escape)
        m_zastavitOpakovani = true;
    event->accept();
    return true;
}

// Outside a run FormKeyDown returns false and the key goes on to the form family; during a run the
// family is not asked.
bool TfmCPZ::PreviewKey(QKeyEvent *event) {
    return FormKeyDown(event) || TfmCDoklad::PreviewKey(event);
}

// Whether the current record can be repeated; a refusal has been shown.
bool TfmCPZ::LzeOpakovat(TdmC *c, TFTable *pz, const QString &titulek) {
    // The pattern has to be a stored record, so a dataset in insert or edit state is refused, as
    // is an empty one or a record without a document number in DokladS.
    if (!pz->Active() || pz->State() != dsBrowse || pz->IsEmpty() ||
        pz->FieldByName(QStringLiteral("DokladS"))->AsString().isEmpty()) {
        MsgWarning(titulek,
                   QStringLiteral(
                       "Opakovaný záznam lze vytvořit jen podle nějakého již zadaného a uloženého záznamu."));
        return false;
    }
    const QString agenda = pz->FieldByName(QStringLiteral("Agenda"))->AsString();
    if (agenda == u"PF" || agenda == u"VF")
        return false;
    if (pz->MasterFields().isEmpty()) {
        MsgError(titulek,
                 QStringLiteral("Nový záznam nelze pořídit bez výběru dokladové řady. Vyberte nejprve řadu "
                                "dokladů v obsahu. Přejděte do Obsahu klávesou Alt+B, vyberte řadu, "
                                "stiskněte Enter a můžete pořídit nový záznam."));
        return false;
    }
    // Refused before anything is asked, not once per copy.
    SystemApp().BoUser().CheckInsert(EntitaPohledavkyAZavazky);
    if (c->KontrolaNeulozenych())
        return false;
    TDataModules &seznamy = SystemApp().DataModules();
    // The check fills the lists shared through the data modules. Only errors block the repetition;
    // warnings and tips do not. Of several errors just the first is shown, without the first five
    // characters of its text.
    c->RunCheckPZ(seznamy.Errors, seznamy.Warnings, nullptr, seznamy.Tips);
    if (!seznamy.Errors.empty()) {
        MsgError(titulek,
                 QStringLiteral("Aktuální záznam obsahuje chyby, před vytvořením opakovaných záznamů je "
                                "třeba chyby opravit.\r\n\r\nChyba: %1")
                     .arg(seznamy.Errors.front().Text.mid(5)));
        return false;
    }
    return true;
}

// The dates of the recurrence the user gives, confirmed; none when cancelled.
QList<TDateTime> TfmCPZ::DataOpakovani(TFTable *pz, const QString &titulek) {
    QStringList texty;
    if (!AskOpakovani(texty, pz->FieldByName(QStringLiteral("KdyVystaveno"))->AsDateTime()))
        return {};
    QList<TDateTime> data;
    // An unreadable text is logged and skipped rather than ending the run, so the question below
    // counts parsed dates: with 12 texts and one unreadable it offers 11 records.
    for (const QString &text : texty) {
        TDateTime datum;
        if (TryStrToDate(text, datum))
            data << datum;
        else
            qCWarning(lcAgendas).noquote() << "repeated records: no date in" << text;
    }
    // The empty list is tested first, so no question about zero records appears. No dates and a
    // refused question give the caller the same empty result.
    if (data.isEmpty() ||
        MsgQuestion(
            titulek,
            QStringLiteral("Vytvořit nové záznamy (%1) podle aktuálního záznamu a zadaného opakovaní?")
                .arg(data.size()),
            mb::YESNO) != IDYES)
        return {};
    return data;
}

// The copies made with the bar in the status line; Esc stops them.
TProtokolOpakovani TfmCPZ::BehOpakovani(TdmC &c, const TOpakovanePZVstup &vstup, const QString &titulek) {
    TProtokolOpakovani protokol;
    const QList<TDateTime> &data = vstup.Data;
    QPointer<TfmCPZ> okno(this);
    {
        const WaitCursor wait;
        // Created on the first run and reused afterwards; the status bar owns it as its parent.
        if (!m_pbOpakovani) {
            m_pbOpakovani = new QProgressBar(StatusBar1());
            m_pbOpakovani->setObjectName(QStringLiteral("pbOpakovani"));
            m_pbOpakovani->setTextVisible(false);
        }
        // Leaves two pixels above and below but keeps at least 8 in height: a status bar 24 high
        // gives 20, one 10 high gives 8 instead of 6.
        m_pbOpakovani->setGeometry(0, 2, 101, std::max(8, StatusBar1()->height() - 4));
        m_pbOpakovani->setRange(0, int(data.size()));
        m_pbOpakovani->setValue(0);
        m_pbOpakovani->show();
        m_pbOpakovani->raise();
        QPointer<QLabel> panel = StatusPanel(2);
        const QString puvodniText = panel ? panel->text() : QString();
        if (panel)
            panel->setText(
                QStringLiteral("Probíhá vytváření opakovaných záznamů. Lze přerušit klávesou Esc."));
        // Must be set before events are processed: FormKeyDown ignores Esc without it, and
        // miOpakovaneZaznamyClick uses it to refuse a second run started from within the first.
        m_opakovani = true;
        m_zastavitOpakovani = false;
        auto klavesy = std::make_unique<TKlavesyOpakovani>(this);
        // The window comes back to its state on every path; a window closed meanwhile is gone.
        const auto konec = [&] {
            // The filter goes first, before the test of the window, because it sits on the
            // application and has to be removed even when the window no longer exists. After that
            // test fails no member may be touched.
            klavesy.reset();
            if (!okno)
                return;
            m_pbOpakovani->hide();
            if (panel)
                panel->setText(puvodniText);
            m_opakovani = false;
            m_zastavitOpakovani = false;
        };
        // After each copy: the bar moves, the keys are read; Esc or a closed window stops.
        class TPrubeh : public TPrubehOpakovani {
        public:
            TPrubeh(TfmCPZ &okno, std::unique_ptr<TKlavesyOpakovani> &klavesy, const QString &titulek)
                : m_okno(&okno), m_klavesy(klavesy), m_titulek(titulek) {}
            bool Dalsi(int hotovo) override {
                m_okno->m_pbOpakovani->setValue(hotovo);
                QCoreApplication::processEvents();
                // processEvents can run code that destroys the window, so the pointer is tested
                // again before its members are read.
                if (!m_okno)
                    return false;
                if (m_okno->m_zastavitOpakovani) {
                    // The message box needs the keyboard; with the filter still installed Enter
                    // and Esc could not close it. The later reset in the clean-up then finds an
                    // empty pointer and does nothing.
                    m_klavesy.reset();
                    MsgInfo(m_titulek,
                            QStringLiteral("Vytváření opakovaných záznamů bylo přerušeno uživatelem"));
                    return false;
                }
                return true;
            }

        private:
            QPointer<TfmCPZ> m_okno;
            // A reference to the caller's pointer, so the filter can be removed here while
            // BehOpakovani stays its owner.
            std::unique_ptr<TKlavesyOpakovani> &m_klavesy;
            const QString &m_titulek;
        } prubeh(*this, klavesy, titulek);
        try {
            protokol = TOpakovanePZ(c).Proved(vstup, prubeh);
        } catch (...) {
            // The state is restored before the exception travels on; otherwise m_opakovani would
            // stay set and the window would keep swallowing its keys.
            konec();
            throw;
        }
        konec();
    }
    return protokol;
}

void TfmCPZ::miOpakovaneZaznamyClick() {
    TdmC *c = dmC();
    TdmL *l = dmL();
    if (!c || !l || m_opakovani || !IsFirmaOpen())
        return;
    TFTable *pz = c->taPZ;
    const QString titulek = l->Texty().PohledavkyAZavazky;
    if (!LzeOpakovat(c, pz, titulek))
        return;
    const QList<TDateTime> data = DataOpakovani(pz, titulek);
    if (data.isEmpty())
        return;
    TOpakovanePZVstup vstup;
    vstup.Vzor = VzorPZ(pz);
    vstup.Data = data;
    // All dates are checked together before the first copy is made, so one unsuitable date leaves
    // nothing half done.
    if (const QString chyba = TOpakovanePZ::ChybaData(vstup); !chyba.isEmpty()) {
        MsgError(titulek, chyba);
        return;
    }

    vstup.Splatnost = l->taFirma->FieldByName(QStringLiteral("SplatnostPohl"))->AsInteger();
    // The window may have been closed during the run, so from here on only local values are used,
    // not members.
    const TProtokolOpakovani protokol = BehOpakovani(*c, vstup, titulek);
    if (protokol.Chyby > 0)
        MsgWarning(titulek, QStringLiteral("Nepodařilo se vytvořit %1 z %2 opakovaných záznamů. %3")
                                .arg(protokol.Chyby)
                                .arg(protokol.Pokusy)
                                .arg(protokol.PrvniChyba));
}
