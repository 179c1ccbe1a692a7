#pragma once
// The colour dialogs of the windows: TfmBarvy sets a plain window's background, TfmBarvyDb
// adds a data window's grid, marked-record, lookup and calculated-field colours, TfmBarvyMsg
// the messages window's four message colours. Every change applies to the window at once; OK
// keeps it (the window saves its colours when it closes), Storno puts back what the window
// had when the dialog opened, the use of the common colours included.
//
// "Základní nastavení" sets the basic colours (the window's design background and grid,
// calculated fields navy, marked records yellow, lookups blue; messages red, blue, green,
// black); "Používat společné nastavení" gives the window the main window's common colours
// (the message colours are not among them). Unticking either puts back the colours the window
// had when it was ticked.

#include "forms/FormAbs.h"

#include <QtCore/QPointer>

#include <array>
#include <memory>

namespace Ui {
class fmBarvy;
}
class QAbstractButton;
class TfmLsysMsg;

class TfmBarvy : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmBarvy(QWidget *parent = nullptr);
    ~TfmBarvy() override;

    void SetupFor(TfmAbs &form);
    void UpdateDialog();
    // Storno: the colours and the common-colour use of the window at opening.
    void RestoreOpening();

    // A colour dialog opened while another one is shown offers no colour dialog of its own.
    void ShowColorDialog() override;

    QAbstractButton *Button(const QString &name) const;
    bool BasicChecked() const;
    bool CommonChecked() const;

protected:
    // Which colour rows the dialog has.
    enum TKind { kPlain, kData, kMessages };
    TfmBarvy(QWidget *parent, TKind kind);
    void SetupDesign() override;
    void FormCreate() override;

private:
    struct TColors {
        QColor form, grid, mark, lookup, calc;
        std::array<QColor, 4> msg;
    };
    TColors Current() const;
    TColors Basic() const;
    void Apply(const TColors &colors, bool withMessages);
    bool SameFormColors(const TColors &a, const TColors &b) const;
    void ChangeColor(int which);
    void ckPuvodniNastaveniClick();
    void ckSpolecneClick();
    TfmLsysMsg *MsgForm() const;

    TKind m_kind;
    std::unique_ptr<Ui::fmBarvy> m_ui;
    QPointer<TfmAbs> m_form;
    TColors m_opening;
    bool m_openingRoot = false;
    TColors m_beforeCommon;
    TColors m_beforeBasic;
    bool m_updating = false;
    bool m_nested = false;
};

class TfmBarvyDb : public TfmBarvy {
    Q_OBJECT
public:
    explicit TfmBarvyDb(QWidget *parent = nullptr);

protected:
    TfmBarvyDb(QWidget *parent, TKind kind) : TfmBarvy(parent, kind) {}
};

class TfmBarvyMsg : public TfmBarvyDb {
    Q_OBJECT
public:
    explicit TfmBarvyMsg(QWidget *parent = nullptr);
};

// Opens the dialog of the kind for the window, modally, and releases it.
void ShowBarvy(TfmAbs &form);
void ShowBarvyDb(TfmAbs &form);
void ShowBarvyMsg(TfmAbs &form);
