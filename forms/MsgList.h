#pragma once
// TfmMsgList: a list of messages to choose from. Three uses share it:
// - ShowMsgList2: a record check's errors and warnings, from which the user picks the line to
//   correct ("&Opravit") or ignores them all ("&Ignorovat", only when there is no error);
//   errors come first, in bold;
// - ShowMsgListChoice: a pick list ("&OK", "&Storno"), the given line preselected;
// - ShowMsgListDelete: lines offered for deleting ("S&mazat", "&Storno"), plain lines.
// Each line but the plain ones is drawn after a small arrow and wraps at word boundaries; a
// double click presses the first button. The dialog runs through DialogService, so tests drive
// it.

#include "forms/FormAbs.h"
#include "system/CheckList.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QStyledItemDelegate>

#include <memory>

class QListWidget;
class QPushButton;
class TFormsHost;
namespace Ui {
class fmMsgList;
}

// The answer of the dialog: IDOK with the chosen line, IDIGNORE, or IDCANCEL. index is the
// line's position (within its own list for ShowMsgList2; -1 without a chosen line), warning
// whether it is a line of the warnings.
struct TMsgList2Result {
    int modalResult = 0;
    int index = -1;
    bool warning = false;
};

// Draws a message line: the arrow 2 pixels from the left, centred against the first text line,
// then the text wrapped in the width that is left. Without arrows the text stands alone on one
// line.
class TMsgListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TMsgListDelegate(bool arrows, QObject *parent = nullptr)
        : QStyledItemDelegate(parent), m_arrows(arrows) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The height of a line's text wrapped in the width.
    static int WrappedHeight(const QFont &font, const QString &text, int width);

private:
    bool m_arrows;
};

class TfmMsgList : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmMsgList(QWidget *parent = nullptr);
    ~TfmMsgList() override;

    QListWidget *lbMsgs() const;
    QPushButton *btOK() const;
    QPushButton *btIgnore() const;
    // Plain lines: no arrows, no wrapping.
    void SetPlain(bool plain);

protected:
    void SetupDesign() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<Ui::fmMsgList> m_ui;
};

TMsgList2Result ShowMsgList2(const QString &caption, const TCheckList &errors, const TCheckList &warnings);
// The index of the chosen line on OK (a negative index preselects the first line); -1 otherwise.
TMsgList2Result ShowMsgListChoice(const QString &caption, const QStringList &lines, int index);
TMsgList2Result ShowMsgListDelete(const QString &caption, const QStringList &lines);
