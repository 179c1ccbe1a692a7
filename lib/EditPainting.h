#pragma once
// What the data edit and the typed edit share beyond the key tables: painting a text in place
// of the edit's own drawing (the frame state, the display text of an unfocused edit), the
// frame-state colours, and the accent cycle of the character at the caret.

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPalette>

#include <functional>

class QLineEdit;
class QPaintEvent;
class QStyleOptionFrame;

// Paints the edit's panel and `text` aligned horizontally by `alignment` through the widget's
// style and palette. Framed: the highlight colours and a focus rectangle, no caret.
void PaintEditText(QLineEdit *edit, const QStyleOptionFrame &option, const QString &text,
                   Qt::Alignment alignment, bool framed);

// The colours an edit shows: the normal background and text colours, or, in the frame state,
// the palette's highlight colours.
struct EditColors {
    QColor base;
    QColor text;
    void Take(const QPalette &palette) {
        base = palette.color(QPalette::Base);
        text = palette.color(QPalette::Text);
    }
    void Apply(QLineEdit *edit, bool framed) const;
};

// The accent cycle: with nothing selected the character before the caret is taken; a single
// selected character is replaced by the next form of its cycle (through `edit`, which returns
// false when the text may not change); the caret returns to where it was.
void CycleAccentAtCaret(QLineEdit *edit, const std::function<bool()> &canEdit);

// The click rule of the frame state: the click that gave the edit the focus keeps the frame
// state (and is forgotten); a left click on an edit already framed ends the frame state, and
// the whole text is then selected. True when the frame state is to end.
bool ClickEndsFrame(Qt::MouseButton button, bool &focusByClick, bool framed);

// The Qt alignment of a field's alignment.
Qt::Alignment HorizontalAlignment(int fieldAlignment);
