#pragma once
// The event journal component: while active, what the user does in the program's windows on
// the main thread is written as events into the journal file (EventJournalFile.h). One
// application-wide event filter stands for the per-thread hooks: it sees window activation,
// moves and state changes, focus changes, mouse releases and the keys and clicks that choose
// buttons, menu items, combo box entries and tabs, and turns them into event records at once.
//
// The open journal belongs to the program, not to one component: it is a child object of the
// application, so a second component cannot open another one.

#include "maintenance/EventJournalFile.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class TEventRecorder;

class TFTEventJournal : public QObject {
    Q_OBJECT
public:
    explicit TFTEventJournal(QObject *owner = nullptr);
    ~TFTEventJournal() override;

    const QString &ApplicationID() const { return m_applicationID; }
    void SetApplicationID(const QString &id);
    bool AutoStart = true;
    const QString &Filename() const { return m_filename; }
    void SetFilename(const QString &fileName);
    // One line per event class: "name=1" recorded, "name=0" not; assigning applies it at once.
    const QStringList &LogEvents() const { return m_logEvents; }
    void SetLogEvents(const QStringList &lines);
    QString Version() const { return QStringLiteral("1.06"); }
    void SetVersion(const QString &) {}

    std::function<void()> OnStartLog;
    std::function<void()> OnStopLog;

    // Whether the program's journal is open.
    bool GetActive() const;
    void SetActive(bool active);
    // After the component's properties are set: starts recording when AutoStart is on.
    void Loaded();

    // Marks of the program's own in the open journal, always recorded; nothing while it is off.
    void WriteUserMessage(const QString &message);
    void EnterSection(const QString &name);
    void LeaveSection(const QString &name);
    void Separator();

    // The names of every event class that can be switched, then the core classes.
    static QStringList EventClassNames();
    // The file the program's open journal writes, empty when none is open.
    static QString ActiveFileName();

protected:
    virtual void ApplyLogEvents();
    virtual void DoStartLog();
    virtual void DoStopLog();

private:
    void Start();
    void Stop();
    void RefuseWhileOpen(const QString &oldValue, const QString &newValue) const;

    QString m_applicationID;
    QString m_filename;
    QStringList m_logEvents;
};
