#pragma once
// The protocol of a maintenance run, written in rich text as the events of its work items come,
// and the maintenance of one accounting unit's data as the register of units starts it (after
// an import, in the data-closing wizard): its work item runs in the progress and protocol window
// like a run of the maintenance dialog.

#include "maintenance/EventJournal.h"
#include "maintenance/UdrzbaFirmaItem.h"
#include "system/SystemProviders.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>

class QTextDocument;

// The protocol of one work item in rich text, into a document of its own or into the given one
// (a window's rich edit). Every item starts it afresh. It never asks to stop: whoever shows the
// run answers the stop request.
class TProtokolUdrzby : public TUdrzbaItemEvents {
public:
    explicit TProtokolUdrzby(QTextDocument *document = nullptr);
    ~TProtokolUdrzby() override;

    const QTextDocument &Document() const { return *m_document; }
    QString Text() const;
    QByteArray Rtf() const;

    void OnItemStart(TUdrzbaFirmaItem &item) override;
    void OnCalcPhaseStart(TUdrzbaFirmaItem &item) override;
    void OnSectionBegin(TUdrzbaFirmaItem &item, const QString &caption) override;
    bool OnSectionTotal(TUdrzbaFirmaItem &item, const QString &text1, int total,
                        const QString &text2) override;
    bool OnSectionStep(TUdrzbaFirmaItem &item, const QString &text1, int step, const QString &text2) override;
    void OnSectionEnd(TUdrzbaFirmaItem &item, const QStringList &warnings, qint64 elapsedMs,
                      const QStringList &critical, const QStringList &errors) override;
    void OnMessage(TUdrzbaFirmaItem &item, const QString &context, const QString &text) override;
    void OnCalcPhaseEnd(TUdrzbaFirmaItem &item) override;
    void OnItemEnd(TUdrzbaFirmaItem &item) override;

    // The lines of the table check: its head, each data folder, each table (not under the
    // short protocol), its end.
    void OnCheckPhaseStart(TUdrzbaFirmaItem &item);
    void OnFolderStart(TUdrzbaFirmaItem &item, const QString &folder);
    void OnTableStart(TUdrzbaFirmaItem &item, const QString &table);
    void OnCheckPhaseEnd(TUdrzbaFirmaItem &item);

    // Writes the protocol as RTF into a new file of the folder named by the item
    // (UdrzbaProtocolFileName); its path, or empty when it could not be written.
    QString SaveProtocol(const TUdrzbaFirmaItem &item, const QString &folder) const;

private:
    enum class TStyl { Normal, Bold, Red, RedBold, Blue, GreenBold };
    void Add(const QString &line, TStyl styl = TStyl::Normal);

    std::unique_ptr<QTextDocument> m_own;
    QTextDocument *m_document;
    QString m_section;
    // The table whose name was written last: the messages of one table follow one line of it.
    QString m_lastTable;
};

// The unit's run: true when it ended without a critical problem (not stopped, its tables checked
// and intact or repaired, nothing rolled back, the unit opened).
class TUdrzbaDat : public TUdrzbaDatProvider {
public:
    bool UdrzbaDat(const TUdrzbaFirmy &udrzba) override;
};

// The maintenance services of the main window: the maintenance dialog, the backup and restore
// wizards, and the main window's event journal (made with AutoStart off and every event class
// recorded; the main window switches it by its setting).
class TUdrzbaMaintenance : public TMaintenanceProvider {
public:
    TUdrzbaMaintenance();
    ~TUdrzbaMaintenance() override;
    void Udrzba() override;
    void ZalArchivace() override;
    bool ZalObnova() override;
    bool EventJournalActive() override;
    void SetEventJournalActive(bool active) override;
    void DokonciPreruseneObnovy() override;

private:
    std::unique_ptr<TFTEventJournal> m_journal;
};

// Registers the maintenance's providers in the application object.
void RegisterMaintenance();
