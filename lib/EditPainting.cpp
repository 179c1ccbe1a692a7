/*
 * Draws a line edit's text in place of its own drawing, switches its colours between the normal
 * and the frame state, and handles the accent cycle and the click rule for such edits. The
 * functions work on the QLineEdit or flags passed in; the caller keeps the frame and focus flags
 * and the EditColors that Apply restores.
 */
#include "lib/EditPainting.h"

#include "lib/AccentCycle.h"
#include "platform/db/DbTypes.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>

void PaintEditText(QLineEdit *edit, const QStyleOptionFrame &option, const QString &text,
                   Qt::Alignment alignment, bool framed) {
    QPainter painter(edit);
    QStyle *style = edit->style();
    style->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, edit);
    QRect contents = style->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    contents = contents.marginsRemoved(edit->textMargins());
    // The horizontal margin QLineEdit keeps around its text.
    const QRect textRect = contents.adjusted(2, 0, -2, 0);
    QString shown = text;
    // The text is masked here because this painting bypasses QLineEdit's own; the fill keeps the
    // length.
    if (edit->echoMode() == QLineEdit::Password || edit->echoMode() == QLineEdit::PasswordEchoOnEdit)
        shown.fill(QChar(style->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &option, edit)));
    else if (edit->echoMode() == QLineEdit::NoEcho)
        shown.clear();
    style->drawItemText(&painter, textRect, int(alignment | Qt::AlignVCenter), option.palette,
                        edit->isEnabled(), shown, framed ? QPalette::HighlightedText : QPalette::Text);
    if (framed) {
        QStyleOptionFocusRect focus;
        focus.initFrom(edit);
        focus.rect = contents;
        focus.backgroundColor = option.palette.color(QPalette::Highlight);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, edit);
    }
}

// Take must have run on the normal palette before: Apply overwrites the edit's Base and Text, so
// colours taken from a framed edit would be the highlight ones.
void EditColors::Apply(QLineEdit *edit, bool framed) const {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, framed ? palette.color(QPalette::Highlight) : base);
    palette.setColor(QPalette::Text, framed ? palette.color(QPalette::HighlightedText) : text);
    edit->setPalette(palette);
}

void CycleAccentAtCaret(QLineEdit *edit, const std::function<bool()> &canEdit) {
    const int caret = edit->cursorPosition();
    if (!edit->hasSelectedText()) {
        if (caret == 0)
            return;
        edit->setSelection(caret - 1, 1);
    }
    const QString selected = edit->selectedText();
    if (selected.size() == 1) {
        const QChar next = NextAccentChar(selected.at(0));
        if (next != selected.at(0)) {
            // The start is kept because canEdit may run code that moves the selection; insert then
            // replaces exactly this character. One character goes in for one, so the saved caret
            // position still fits.
            const int start = edit->selectionStart();
            if (canEdit()) {
                edit->setSelection(start, 1);
                edit->insert(QString(next));
            }
        }
    }
    edit->deselect();
    edit->setCursorPosition(caret);
}

bool ClickEndsFrame(Qt::MouseButton button, bool &focusByClick, bool framed) {
    if (button != Qt::LeftButton)
        return false;
    // The flag is used up even when the edit is not framed; other buttons leave it for the next
    // left click.
    if (focusByClick) {
        focusByClick = false;
        return false;
    }
    return framed;
}

Qt::Alignment HorizontalAlignment(int fieldAlignment) {
    switch (fieldAlignment) {
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}
