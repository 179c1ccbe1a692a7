#pragma once
// TfmLsysMsg, the window "Hlášení": the stored record-check messages of the open accounting
// unit ("LMSG.DB" of dmLsys) in a grid, following the user's work:
//
//   message view mode 0  all messages                    caption "Hlášení - všechny tabulky"
//                     1  those of the active data window  "Hlášení - <window caption>"
//                     2  those of its current record      "Hlášení - <caption>/aktuální záznam"
//                        (a message without a window class passes for any window)
//
// and only the shown kinds (errors, warnings, tips). The active data window is the last data
// window activated other than this one (FormsHost().ActiveDataForm). A double click or Tab
// opens the message's window on its record; a message whose record is gone is offered for
// deletion or marked not valid. Errors, warnings, tips and invalid messages are drawn in their
// colours ("clE", "clW", "clT", "clI" in the window's settings with "MsgVM", "MsgSE", "MsgSW",
// "MsgST").

#include "forms/FormAbsDb.h"

#include <QtCore/QFlags>
#include <QtGui/QColor>

#include <array>
#include <memory>

class QMenu;
class TdmLsys;
class TExIniFile;

namespace Ui {
class fmLsysMsg;
}

enum TMsgKind { mkError = 0x1, mkWarning = 0x2, mkTip = 0x4 };
Q_DECLARE_FLAGS(TMsgKinds, TMsgKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgKinds)

class TfmLsysMsg : public TfmAbsDb {
    Q_OBJECT
public:
    explicit TfmLsysMsg(QWidget *parent = nullptr);
    ~TfmLsysMsg() override;

    // The message view mode (0-2; other values keep the filter of the current mode).
    void SetMsgViewMode(int mode);
    int MsgViewMode() const { return m_msgViewMode; }
    void SetKinds(TMsgKinds kinds);
    TMsgKinds Kinds() const { return m_kinds; }
    // The data windows tell the window that the active window or its record changed.
    void ActiveFormChanged();
    void ActiveRecordChanged();

    enum TMsgColor { mcError, mcWarning, mcTip, mcInvalid };
    QColor MsgColor(TMsgColor which) const { return m_colors[which]; }
    void SetColorError(const QColor &color) { SetMsgColor(mcError, color); }
    void SetColorWarning(const QColor &color) { SetMsgColor(mcWarning, color); }
    void SetColorTip(const QColor &color) { SetMsgColor(mcTip, color); }
    void SetColorInvalid(const QColor &color) { SetMsgColor(mcInvalid, color); }

    // Opens the window of the current message on its record.
    void miGotoHlaseniClick();
    QMenu *pmAkce() const { return m_pmAkce; }
    // Sets the check marks of the pop-up from the kinds and the mode.
    void pmAkcePopup();

    int DefaultViewMode() const override { return 2; }
    int GetDefaultTop() const override;
    int GetDefaultLeft() const override;
    void ShowColorDialog() override;
    void LoadFromIni(TExIniFile &ini) override;
    void SaveToIni(TExIniFile &ini) override;
    void CalcCellColor(TFDBGrid *grid, int row, bool highlighted, QColor &color, QColor &fontColor) override;

protected:
    void SetupDesign() override;
    void FormCreate() override;
    void FormDestroy() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetMsgColor(TMsgColor which, const QColor &color);
    // Installs the filter of the mode (a mode outside 0-2 keeps the former one).
    void InstallFilter();
    void Refilter();
    void UpdateCaption();
    bool Accepts(TDataSet *dataSet) const;

    std::unique_ptr<Ui::fmLsysMsg> m_design;
    TdmLsys *m_lsys = nullptr;
    QMenu *m_pmAkce = nullptr;
    int m_msgViewMode = 2;
    // The mode the filter follows: the last mode set within 0-2.
    int m_filterMode = 2;
    TMsgKinds m_kinds = mkError | mkWarning | mkTip;
    std::array<QColor, 4> m_colors{QColor(Qt::red), QColor(Qt::blue), QColor(0, 0x80, 0), QColor(Qt::black)};
};

// Brings the messages window forward or makes it; true when it existed already.
bool ShowLsysMsgForm();
// Makes the messages window at start-up when the "StartUp" section of the user's settings says
// it was open ("TfmLsysMsg"), only while an accounting unit is open.
void RestoreLsysMsgForm(TExIniFile &ini);
