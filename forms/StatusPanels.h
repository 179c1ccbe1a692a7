#pragma once
// The status line of a data window and its pictures.
//
// StatusImages: the status image list of every data window (14 x 14, in TStatusImage order),
// shown in the status line and the tab set. AccessLevelImage: the picture of an access level
// (the index of TAccessRight::Level). Both are drawn for this program and kept as resources of
// the forms.
//
// TSelectionPanel: the owner-drawn selection panel: the text 3 pixels from the left, or, for
// filtered records, the filter image at the left and the text in red 3 pixels after it.
//
// TTabSet: a tab bar whose tabs show a status image at the left of the caption when the
// window's image index for the tab is not negative.

#include <QtCore/QList>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabBar>

#include <functional>

enum TStatusImage {
    siEditMode,
    siInsertMode,
    siBrowseMode,
    siFiltrMode,
    siAppendMode,
    siZalSeznam,
    siZalPolozkyOn,
    siZalPolozkyOff,
    siZalDetailOn,
    siZalDetailOff,
    siZalVse,
    siZauctovaniOnRucne,
    siZauctovaniOff,
    siZalTextyOn,
    siZalTextyOff,
    siZauctovaniOnAuto,
    siCount
};

const QList<QPixmap> &StatusImages();
// A null pixmap outside the levels.
QPixmap AccessLevelImage(int level);
// The picture of a record-check message kind (0 error, 1 warning, 2 tip); null for others.
QPixmap MessageKindImage(int kind);

class TSelectionPanel : public QLabel {
    Q_OBJECT
public:
    explicit TSelectionPanel(QWidget *parent = nullptr) : QLabel(parent) {}
    bool Filtered() const { return m_filtered; }
    void SetState(const QString &text, bool filtered);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_filtered = false;
};

class TTabSet : public QTabBar {
    Q_OBJECT
public:
    explicit TTabSet(QWidget *parent = nullptr);
    // The status image of a tab; negative: none.
    std::function<int(int tab)> ImageIndex;
    // Puts every tab's image again (after ImageIndex changed its answers).
    void RefreshImages();

protected:
    void tabInserted(int index) override;
    // Alt with a letter that a title of the main window's menu bar underlines opens that menu,
    // also when a tab underlines the same letter: the menus are reached from every window.
    bool event(QEvent *event) override;

private:
    void SetImage(int index);
};
