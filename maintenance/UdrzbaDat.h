#pragma once
// The maintenance of one accounting unit's data as the register of units starts it (after an
// import, in the data-closing wizard): its work item runs under the progress window with
// "Storno", the protocol is written as the item's events come and shown afterwards in the text
// viewer.

#include "maintenance/UdrzbaFirmaItem.h"
#include "system/SystemProviders.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>

class QTextDocument;
class TfmProgress;

// The protocol of a run in rich text; with a progress window it also moves its text and bar
// and answers its "Storno" as the stop request.
class TProtokolUdrzby : public TUdrzbaItemEvents {
public:
    explicit TProtokolUdrzby(TfmProgress *progress = nullptr);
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

private:
    enum class TStyl { Normal, Bold, Red, RedBold, Blue, GreenBold };
    void Add(const QString &line, TStyl styl = TStyl::Normal);
    bool StopRequested() const;

    std::unique_ptr<QTextDocument> m_document;
    TfmProgress *m_progress;
    QString m_section;
};

// The unit's run: true when it ended without a critical problem (not stopped, nothing rolled
// back, the unit opened).
class TUdrzbaDat : public TUdrzbaDatProvider {
public:
    bool UdrzbaDat(const TUdrzbaFirmy &udrzba) override;
};

// Registers the maintenance's providers in the application object.
void RegisterMaintenance();
