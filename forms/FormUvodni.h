#pragma once
// The splash window of the start: the program picture, the version, the mark of a test build
// and the start-up progress bar. Shown centred over the place where the main window stood at
// the last end (the last logged-on user's settings, section "Main"); it stays on top, is never
// modal and stores nothing.
//
// TfmAbsUvodni lays itself out around its picture: the picture at 3,3, the outer frame 6 pixels
// larger than the picture, the inner one 2 pixels smaller than the outer, the client area the
// size of the outer frame. TfmUvodniDU, the window the start creates, carries the picture of
// the home-accounting edition and places its labels for it.

#include "forms/FormAbs.h"
#include "system/StartUp.h"

#include <memory>

namespace Ui {
class fmAbsUvodni;
}

class TfmAbsUvodni : public TfmAbs, public TStartUpSplash {
    Q_OBJECT
public:
    explicit TfmAbsUvodni(QWidget *parent = nullptr);
    ~TfmAbsUvodni() override;

    QString GetUserIniFileName() const override;
    QString GetIniSection() const override { return QStringLiteral("Main"); }
    // Centred on the screen: (screen - form) div 2.
    QRect PlacementArea() const override;
    int GetCentredTop() const override;
    int GetCentredLeft() const override;
    // Centred over the main window's stored placement, pulled back onto the screen.
    void LoadFromIni(TExIniFile &ini) override;
    void SaveToIni(TExIniFile &) override {}
    void SaveSettings() override {}
    bool CanCloseByEsc() const override { return false; }
    bool RememberAtStartUp() const override { return false; }

protected:
    void SetupDesign() override;
    void FormCreate() override;
    void ProgressChanged() override;
    // The picture and the labels' places; TfmUvodniDU sets its own.
    virtual void SetupPicture() {}
    void Layout();

    std::unique_ptr<Ui::fmAbsUvodni> m_ui;
};

class TfmUvodniDU : public TfmAbsUvodni {
    Q_OBJECT
public:
    explicit TfmUvodniDU(QWidget *parent = nullptr) : TfmAbsUvodni(parent) {}

protected:
    void SetupPicture() override;
};
