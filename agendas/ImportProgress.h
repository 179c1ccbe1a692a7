#pragma once
// The progress of a file import in the status line of the window that started it: a bar 236
// pixels wide in place of the line's first panels and the import's text in its last panel, put
// back as they were when the import of the file ends.

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class QLabel;
class QProgressBar;
class TfmAbsDb;

// What an import reports while it runs: a text and the number of steps, then one step at a
// time. The import itself knows nothing of windows.
class TPrubehImportu {
public:
    virtual ~TPrubehImportu() = default;
    virtual void Zacni(const QString &text, int maximum) = 0;
    virtual void Krok() = 0;
};

class TPrubehVeStavovemRadku final : public TPrubehImportu {
public:
    explicit TPrubehVeStavovemRadku(TfmAbsDb &okno);
    ~TPrubehVeStavovemRadku() override;
    TPrubehVeStavovemRadku(const TPrubehVeStavovemRadku &) = delete;
    TPrubehVeStavovemRadku &operator=(const TPrubehVeStavovemRadku &) = delete;

    void Zacni(const QString &text, int maximum) override;
    void Krok() override;

private:
    void Ukonci();
    QPointer<QProgressBar> m_bar;
    QPointer<QLabel> m_panel;
    QList<QPointer<QLabel>> m_skryte;
    QString m_predtim;
    bool m_bezi = false;
};
