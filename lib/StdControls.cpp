/*
 * Implements three form controls worked from the keyboard: a label, a line edit and a check box.
 * The edit has two states, kept in m_frame: with the frame on, keys move the focus or type over
 * the text; with it off, the caret works inside the text. Keys are looked up in tables whose
 * actions return a KeyOutcome: done, pass on to Qt, or open the text first. Focus events switch
 * the state, and painting shows the formatted value unless the text is being edited. The label
 * takes its marks and lookup colour from the field of its buddy.
 */
#include "lib/StdControls.h"

#include "lib/DBControls.h"
#include "lib/DateCompletion.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Formatting.h"
#include "platform/db/TField.h"
#include "platform/ui/ControlEvents.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>

#include <algorithm>

namespace {

// The mark images, 9 x 12 pixels: tabulator mark, duplication mark, both, and the image a
// label shows in the designer.
// clang-format off
const char *const LabTab[] = {
    "9 12 2 1", "  c None", "# c #000080",
    "         ", "         ", "         ",
    "#     #  ",
    "#     ## ",
    "#########",
    "#     ## ",
    "#     #  ",
    "         ", "         ", "         ", "         "};
const char *const LabDupl[] = {
    "9 12 2 1", "  c None", "# c #800000",
    "         ", "         ",
    "#####    ",
    "#   #    ",
    "#  ######",
    "#  #    #",
    "####    #",
    "   #    #",
    "   ######",
    "         ", "         ", "         "};
const char *const LabTabDupl[] = {
    "9 12 3 1", "  c None", "# c #000080", "d c #800000",
    "#    #   ",
    "#    ##  ",
    "######## ",
    "#    ##  ",
    "#    #   ",
    "         ",
    "ddd      ",
    "d dddd   ",
    "d d  d   ",
    "ddd  d   ",
    "  dddd   ",
    "         "};
const char *const LabNo[] = {
    "9 12 2 1", "  c None", "# c #808080",
    "         ", "         ",
    "#########",
    "#       #",
    "# #   # #",
    "#  # #  #",
    "#   #   #",
    "#  # #  #",
    "# #   # #",
    "#       #",
    "#########",
    "         "};
// clang-format on

const QPixmap &MarkImage(int index) {
    // Images are made on first use, once a GUI application exists.
    static const QPixmap images[] = {QPixmap(LabTab), QPixmap(LabDupl), QPixmap(LabTabDupl), QPixmap(LabNo)};
    // The order of the images is the code of m_markIndex: 0 tabulator, 1 duplication, 2 both. The
    // index is not checked, so paintEvent tests for -1, no mark, before it calls.
    return images[index];
}

constexpr int MarkImageWidth = 9;

// The part of a caption up to and including its first non-blank character, with the "&" that
// marks that character as an accelerator.
QString LookupPrefix(const QString &caption) {
    for (int i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        if (c.isSpace())
            continue;
        // The & is kept with its character, so " &Kod" gives " &K"; a lone & at the end has
        // nothing to mark and counts as the character itself.
        if (c == u'&' && i + 1 < caption.size())
            return caption.left(i + 2);
        return caption.left(i + 1);
    }
    return caption;
}

void FocusWidget(QWidget *from, TFocusDirection direction) {
    QWidget *target = FindNextControl(from, direction);
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

} // namespace

// --- TFLabel --------------------------------------------------------------------------------

TFLabel::TFLabel(QWidget *parent) : QLabel(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignTop);
    setAutoFillBackground(true);
    resize(65, 17);
}

TFLabel::~TFLabel() {
    // The fields info knows the label since RegisterLabel, so it must forget it before the label
    // is gone.
    if (m_fieldsInfo)
        m_fieldsInfo->UnregisterLabel(this);
}

void TFLabel::SetCaption(const QString &caption) {
    QLabel::setText(caption);
    AdjustBounds();
}

// A repaint is enough, since the lookup mode recolours a letter and leaves the size alone;
// settings that change the size go through AdjustBounds.
void TFLabel::SetLkpMode(bool on) {
    m_lkpMode = on;
    update();
}

void TFLabel::SetLkpModeByFieldTag(bool on) {
    m_lkpModeByFieldTag = on;
    update();
}

void TFLabel::SetLkpColor(const QColor &color) {
    m_lkpColor = color;
    update();
}

void TFLabel::SetDuplTabBmp(bool on) {
    m_duplTabBmp = on;
    AdjustBounds();
}

void TFLabel::SetAutoSize(bool on) {
    m_autoSize = on;
    AdjustBounds();
}

void TFLabel::SetShowAccelChar(bool on) {
    m_showAccelChar = on;
    AdjustBounds();
}

void TFLabel::SetFieldsInfo(TFFieldsInfo *fieldsInfo) {
    if (fieldsInfo == m_fieldsInfo)
        return;
    // Leaves the old fields info before joining the new one. With the test for an equal value
    // above, the label is registered once and with one fields info at a time.
    if (m_fieldsInfo)
        m_fieldsInfo->UnregisterLabel(this);
    m_fieldsInfo = fieldsInfo;
    if (fieldsInfo)
        fieldsInfo->RegisterLabel(this);
    UpdateMarkImage();
}

void TFLabel::SetFocusControl(QWidget *control) {
    setBuddy(control);
    UpdateMarkImage();
}

// Empty unless the buddy is a TFDBEdit with a connected field; the label then shows no mark.
QString TFLabel::MarkFieldName() const {
    auto *edit = qobject_cast<TFDBEdit *>(buddy());
    return edit && edit->DataLink().Field() ? edit->DataLink().FieldName() : QString();
}

void TFLabel::UpdateMarkImage() {
    int index = -1;
    const QString fieldName = MarkFieldName();
    if (m_fieldsInfo && !fieldName.isEmpty()) {
        bool duplicate = false, tabStop = false;
        m_fieldsInfo->GetFieldMarks(fieldName, duplicate, tabStop);
        index = duplicate && tabStop ? 2 : duplicate ? 1 : tabStop ? 0 : -1;
    }
    m_markIndex = index;
    AdjustBounds();
    update();
}

bool TFLabel::IsLookupLabel() const {
    if (m_lkpMode)
        return true;
    if (!m_lkpModeByFieldTag)
        return false;
    TField *field = nullptr;
    // A label without a buddy makes the cast null, and the test of control then stops before
    // buddy() is used.
    if (auto *control = dynamic_cast<TFDataControl *>(buddy());
        control && (buddy()->inherits("QLineEdit") || buddy()->inherits("TFDBCheckBox")))
        field = control->ControlField();
    return field && field->Tag() != 0;
}

namespace {

// Accents over capitals ("Č", "Ú") rise up to or above the font's ascent. A caption aligned to
// the top is drawn lower by that rise and a pixel of air (and an auto-sized label is that much
// taller), so that the label's top edge does not cut them off; every caption of the font moves
// alike, so that labels side by side keep one baseline.
int AccentRise(const QLabel &label) {
    if (!(label.alignment() & Qt::AlignTop) || label.text().isEmpty())
        return 0;
    const QFontMetrics metrics = label.fontMetrics();
    // The top of the bounding rectangle is negative above the baseline. With top -14 and ascent 12
    // the rise is 2 and the caption moves down 3; a rise of 0 still moves it 1. A fixed text is
    // measured, not the caption, so that the result depends on the font alone.
    const int rise = -metrics.tightBoundingRect(QStringLiteral("ČŘŠŽÚÍÝÁÉĎŤŇ")).top() - metrics.ascent();
    return rise >= 0 ? rise + 1 : 0;
}

} // namespace

int TFLabel::TextFlags() const {
    return int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0) |
           (m_showAccelChar ? Qt::TextShowMnemonic : 0);
}

QSize TFLabel::sizeHint() const {
    const QString caption = text().isEmpty() || text() == QLatin1String("&") ? QStringLiteral(" ") : text();
    QSize size = fontMetrics().size(m_showAccelChar ? Qt::TextShowMnemonic : 0, caption);
    const QMargins margins = contentsMargins();
    size += QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    // With the mark images on, a right-aligned label keeps room for one even without a mark, so
    // its text stays put when a mark comes or goes; other alignments widen only for a mark.
    if (m_duplTabBmp && ((alignment() & Qt::AlignRight) || m_markIndex >= 0))
        size.rwidth() += MarkImageWidth;
    size.rheight() += AccentRise(*this);
    return size;
}

void TFLabel::AdjustBounds() {
    updateGeometry();
    if (m_autoSize &&
        !(parentWidget() && parentWidget()->layout() && parentWidget()->layout()->indexOf(this) >= 0)) {
        const QSize size = sizeHint();
        // A right-aligned label keeps its right edge.
        const int right = geometry().right();
        // QRect::right() is x + width - 1, hence the + 1: with the right edge at 74 and a new
        // width of 40 the label starts at 35 and ends at 74 again.
        if (alignment() & Qt::AlignRight)
            setGeometry(right - size.width() + 1, y(), size.width(), size.height());
        else
            resize(size);
    }
    update();
}

int TFLabel::TextRight() const {
    const QRect r = contentsRect();
    return (alignment() & Qt::AlignRight) ? r.right() - MarkImageWidth : r.right();
}

void TFLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRect r = contentsRect();
    if (m_duplTabBmp && m_markIndex >= 0)
        painter.drawPixmap(width() - MarkImageWidth, 0, MarkImage(m_markIndex));
    QRect textRect = r;
    textRect.setRight(TextRight());
    textRect.setTop(r.top() + AccentRise(*this));
    const int flags = TextFlags();
    style()->drawItemText(&painter, textRect, flags, palette(), isEnabled(), text(), foregroundRole());
    if (!isEnabled() || !IsLookupLabel() || text().isEmpty())
        return;
    // The first letter once more, in the lookup colour, where the caption begins.
    const int textWidth = fontMetrics().size(m_showAccelChar ? Qt::TextShowMnemonic : 0, text()).width();
    int left = textRect.left();
    if (alignment() & Qt::AlignRight)
        left = textRect.right() + 1 - textWidth;
    else if (alignment() & Qt::AlignHCenter)
        left = textRect.left() + (textRect.width() - textWidth) / 2;
    QPalette lookup = palette();
    lookup.setColor(foregroundRole(), m_lkpColor);
    const QRect prefixRect(left, textRect.top(), textRect.right() - left + 1, textRect.height());
    // The prefix is shorter than the caption, so with the caption's alignment it could land in the
    // wrong place; it is drawn left-aligned from the start worked out above and covers the letter
    // already there.
    const int prefixFlags = (flags & ~int(Qt::AlignHorizontal_Mask)) | Qt::AlignLeft;
    style()->drawItemText(&painter, prefixRect, prefixFlags, lookup, true, LookupPrefix(text()),
                          foregroundRole());
}

// --- TFEdit ---------------------------------------------------------------------------------

namespace {

using FE = TFEdit;
// Platform hands the key to QLineEdit, Consumed ends it, and TypeOver first leaves the frame and
// selects the whole text, so that the key replaces it.
const auto FePlatform = [](FE &, KeyMods) { return KeyOutcome::Platform; };
KeyOutcome FeFocus(FE &e, TFocusDirection direction) {
    e.FocusTo(direction);
    return KeyOutcome::Consumed;
}
// clang-format off
const KeyRow2<FE> FEditKeys[] = {
//   key              frame state                                                            text state
    {Qt::Key_Return,  [](FE &e, KeyMods) { return e.Enter(false); },                         [](FE &e, KeyMods) { return e.Enter(true); }},
    {Qt::Key_Enter,   [](FE &e, KeyMods) { return e.Enter(false); },                         [](FE &e, KeyMods) { return e.Enter(true); }},
    {Qt::Key_Escape,  FePlatform,                                                            [](FE &e, KeyMods) { e.undo(); e.SetFrame(true);
                                                                                                                  // The undo comes before SetFrame, because completing
                                                                                                                  // a date calls setText and that clears the undo
                                                                                                                  // history of QLineEdit.
                                                                                                                  return KeyOutcome::Consumed; }},
    {Qt::Key_Space,   [](FE &e, KeyMods) { return e.FrameSpace(); },                         FePlatform},
    {Qt::Key_Home,    [](FE &e, KeyMods) { return FeFocus(e, fdFirst); },                    FePlatform},
    {Qt::Key_End,     [](FE &e, KeyMods) { return FeFocus(e, fdLast); },                     FePlatform},
    {Qt::Key_Left,    [](FE &e, KeyMods m) { return Ctrl(m) ? FeFocus(e, fdFirst) : Shift(m) ? KeyOutcome::Platform
                                                                                              : FeFocus(e, fdPrior); },
                      FePlatform},
    {Qt::Key_Right,   [](FE &e, KeyMods m) { return Ctrl(m) ? FeFocus(e, fdLast) : Shift(m) ? KeyOutcome::TypeOver
                                                                                             : FeFocus(e, fdNext); },
                      FePlatform},
    {Qt::Key_Up,      [](FE &e, KeyMods m) { return Ctrl(m) ? KeyOutcome::Platform : FeFocus(e, fdAbove); }, FePlatform},
    {Qt::Key_Down,    [](FE &e, KeyMods m) { return Ctrl(m) ? KeyOutcome::Platform : FeFocus(e, fdBelow); }, FePlatform},
    {Qt::Key_Insert,  [](FE &e, KeyMods) { e.LeaveFrame(false); return KeyOutcome::Consumed; }, FePlatform},
    {Qt::Key_F2,      [](FE &e, KeyMods) { e.LeaveFrame(true); return KeyOutcome::Consumed; },  FePlatform},
    {Qt::Key_F4,      [](FE &e, KeyMods m) { if (!Shift(m)) { return KeyOutcome::TypeOver; }
                                             e.DoDefaultValue(); return KeyOutcome::Consumed; },
                      [](FE &e, KeyMods) { CycleAccentAtCaret(&e, [] { return true; }); return KeyOutcome::Consumed; }},
    {Qt::Key_U,       [](FE &, KeyMods) { return KeyOutcome::TypeOver; },
                      [](FE &e, KeyMods m) { if (!Ctrl(m)) { return KeyOutcome::Platform; }
                                             e.undo(); e.SetFrame(true); return KeyOutcome::Consumed; }},
};
// clang-format on

// Keys that the frame state passes on unchanged instead of typing over.
bool FEditPassesFrame(int key) {
    // A modifier or lock key pressed alone must not drop the frame, or no combination could start
    // from it. A key not listed here and without a row in FEditKeys types over, unless Alt is
    // held: Backspace empties the text.
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Menu:
    case Qt::Key_F1:
    case Qt::Key_F5:
    case Qt::Key_F6:
    case Qt::Key_F7:
    case Qt::Key_F8:
    case Qt::Key_F9:
    case Qt::Key_F11:
    case Qt::Key_F12:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Pause:
        return true;
    default:
        return false;
    }
}

} // namespace

TFEdit::TFEdit(QWidget *parent) : QLineEdit(parent) {
    // The base colours are taken before anything recolours the edit; ApplyColors starts from them.
    m_colors.Take(palette());
    // textChanged also fires for setText, so OnSysChange is told of changes made by code as well
    // as by typing.
    connect(this, &QLineEdit::textChanged, this, [this] { TextChanged(); });
}

void TFEdit::SetEditValueType(TEditValueType type) {
    m_valueType = type;
    // Replaces the format only when it is empty or the default of the other type; a format chosen
    // otherwise, such as 0.000, survives the change.
    if (type == evtFloat && (m_displayFormat.isEmpty() || m_displayFormat == QLatin1String("dd/mm/yyyy")))
        m_displayFormat = QStringLiteral(",0.00");
    else if (type == evtDate && (m_displayFormat.isEmpty() || m_displayFormat == QLatin1String(",0.00")))
        m_displayFormat = QStringLiteral("dd/mm/yyyy");
    ApplyColors();
    update();
}

void TFEdit::SetDisplayFormat(const QString &format) {
    m_displayFormat = format;
    update();
}

void TFEdit::SetNegNumberColor(const QColor &color) {
    m_negNumberColor = color;
    ApplyColors();
}

QString TFEdit::NormalisedFloatText(QString text) const {
    const QChar decimal = FormatSettings::DecimalSeparator;
    const QChar thousands = FormatSettings::ThousandSeparator;
    text = text.trimmed();
    // Were both separators the same, removing one would take the decimal separator out too. With a
    // decimal comma and a blank for thousands, "1 234.5" becomes "1234,5".
    if (decimal != thousands)
        text.remove(thousands);
    for (QChar &c : text) {
        if ((c == u'.' || c == u',') && c != decimal && c != thousands)
            c = decimal;
    }
    if (text.isEmpty())
        return QStringLiteral("0");
    // A negative number is begun with its sign, so the lone minus is made convertible; otherwise
    // IsValidChar would refuse it as the first key.
    if (text == QLatin1String("-"))
        return QStringLiteral("-0");
    return text;
}

bool TFEdit::FloatTextConverts(const QString &text, double *value) const {
    // Anything outside this set is refused before the conversion sees it, letters other than the
    // exponent included. The value is written only on success.
    for (const QChar c : text) {
        if (!c.isDigit() && c != u'+' && c != u'-' && c != u'E' && c != u'e' &&
            c != FormatSettings::DecimalSeparator)
            return false;
    }
    long double v = 0;
    if (!TryStrToFloat(text, v))
        return false;
    if (value)
        *value = double(v);
    return true;
}

double TFEdit::AsFloat() const {
    double value = 0;
    return FloatTextConverts(NormalisedFloatText(text()), &value) ? value : 0.0;
}

int TFEdit::AsInteger() const {
    int value = 0;
    const QString t = NormalisedFloatText(text());
    return TryStrToInt(t, value) ? value : 0;
}

bool TFEdit::IsValidInteger() const {
    int value = 0;
    return TryStrToInt(text(), value);
}

TDateTime TFEdit::AsDate() const {
    TDateTime date;
    return !text().trimmed().isEmpty() && TryStrToDate(text().trimmed(), date) ? date : TDateTime();
}

TDateTime TFEdit::AsDateTime() const {
    return AsDate();
}

void TFEdit::SetAsDateTime(TDateTime value) {
    setText(FormatDateTime(QString(), value));
}

bool TFEdit::IsValidDateTime() const {
    const QString t = text().trimmed();
    TDateTime date;
    return !t.isEmpty() && t != QLatin1String("---") && TryStrToDate(t, date);
}

bool TFEdit::IsValidChar(QChar c) const {
    if (m_valueType != evtFloat)
        return true;
    // Tries the key on a copy of the text, in place of the selection or at the caret, just as
    // QLineEdit would insert it.
    QString typed = text();
    if (hasSelectedText())
        typed.replace(selectionStart(), selectedText().size(), c);
    else
        typed.insert(cursorPosition(), c);
    const QString normal = NormalisedFloatText(typed);
    const qsizetype point = normal.indexOf(FormatSettings::DecimalSeparator);
    if (point >= 0) {
        qsizetype end = normal.indexOf(QLatin1Char('E'), point, Qt::CaseInsensitive);
        if (end < 0)
            end = normal.size();
        // Counts the digits between the separator and the exponent or the end. With two places
        // allowed, 1,25 gives 4 - 1 - 1 = 2 and passes, 1,255 gives 3 and is refused.
        if (end - point - 1 > m_decimalPlaces)
            return false;
    }
    return FloatTextConverts(normal);
}

void TFEdit::DoDefaultValue() {
    if (OnDefaultValue)
        OnDefaultValue(this);
}

bool TFEdit::IsNegative() const {
    return m_valueType == evtFloat && AsFloat() < 0;
}

QString TFEdit::DisplayText() const {
    switch (m_valueType) {
    case evtFloat: {
        double value = 0;
        // An empty text normalises to 0 and is therefore shown as a formatted zero; a text that
        // does not convert is shown as typed.
        return FloatTextConverts(NormalisedFloatText(text()), &value) ? FormatFloat(m_displayFormat, value)
                                                                      : text();
    }
    case evtDate:
        return !m_displayFormat.isEmpty() && IsValidDateTime() ? FormatDateTime(m_displayFormat, AsDateTime())
                                                               : text();
    default:
        return text();
    }
}

void TFEdit::ApplyColors() {
    // While this is set, changeEvent does not react to a font change, which would otherwise store
    // the colour applied here, perhaps the one for negative numbers, as the base colour.
    m_recolouring = true;
    EditColors colors = m_colors;
    if (!m_frame && IsNegative())
        colors.text = m_negNumberColor;
    colors.Apply(this, m_frame);
    m_recolouring = false;
}

void TFEdit::changeEvent(QEvent *event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange && !m_recolouring) {
        m_colors.text = palette().color(QPalette::Text);
        if (!hasFrame())
            setTextMargins(1, 0, 0, 0);
    }
}

void TFEdit::TextChanged() {
    if (m_valueType == evtFloat)
        ApplyColors();
    if (OnSysChange)
        OnSysChange();
}

void TFEdit::SetFrame(bool on) {
    if (on == m_frame)
        return;
    // Set before the text is touched: setText below runs TextChanged, whose recolouring must see
    // the new state.
    m_frame = on;
    if (on) {
        const QString t = text().trimmed();
        if (t == QLatin1String("-")) {
            setText(QStringLiteral("---"));
        } else if (m_valueType == evtDate && !t.isEmpty() && t != QLatin1String("---")) {
            // A shortened date is completed with reference to today; one that cannot be completed
            // stays as typed with a beep, and the frame comes on all the same.
            try {
                setText(FormatDateTime(QString(), CompleteDate(t, TDateTime::today())));
            } catch (const EConvertError &) {
                QApplication::beep();
            }
        }
    }
    ApplyColors();
    update();
}

void TFEdit::LeaveFrame(bool atEnd) {
    deselect();
    setCursorPosition(atEnd ? int(text().size()) : 0);
    SetFrame(false);
}

void TFEdit::FocusTo(TFocusDirection direction) {
    FocusWidget(this, direction);
}

KeyOutcome TFEdit::FrameSpace() {
    // Emptied first, so that the default handler starts from nothing; whatever it sets is then
    // selected and gives way to the next typed character. The space itself is consumed.
    setText(QString());
    DoDefaultValue();
    SetFrame(false);
    selectAll();
    return KeyOutcome::Consumed;
}

KeyOutcome TFEdit::Enter(bool textState) {
    // Entering the frame first completes a date before the handler sees the edit and before the
    // focus moves.
    if (textState)
        SetFrame(true);
    QWidget *next = FindNextControl(this, fdNext);
    if (!textState) {
        if (OnKeyEnterPress)
            OnKeyEnterPress(this, next);
        next->setFocus(Qt::OtherFocusReason);
        PostEnterNotify(this);
        return KeyOutcome::Consumed;
    }
    if (OnKeyEnterPress)
        OnKeyEnterPress(this, next);
    if (next != this) {
        next->setFocus(Qt::OtherFocusReason);
        // The target may not have taken the focus, so hasFocus is tested before its frame is
        // switched on.
        if (auto *edit = qobject_cast<TFDBEdit *>(next); edit && edit->hasFocus())
            edit->SetFrame(true);
    }
    return KeyOutcome::Consumed;
}

void TFEdit::keyPressEvent(QKeyEvent *event) {
    KeyOutcome outcome = KeyOutcome::Platform;
    // The table goes first and its column depends on the state. Without a row, a framed edit types
    // over unless the key is on the pass list or Alt is held.
    if (const KeyRow2<FE> *row = FindKeyRow(FEditKeys, event->key()))
        outcome = Guarded([&] { return (m_frame ? row->frame : row->text)(*this, event->modifiers()); });
    else if (m_frame && !(event->modifiers() & Qt::AltModifier))
        outcome = FEditPassesFrame(event->key()) ? KeyOutcome::Platform : KeyOutcome::TypeOver;
    if (outcome == KeyOutcome::Consumed)
        return;
    if (outcome == KeyOutcome::TypeOver) {
        // Must precede the check below, since IsValidChar judges the key against the selection:
        // with everything selected it is tested as the sole character.
        SetFrame(false);
        selectAll();
    }
    QString typed = event->text();
    if (typed.size() == 1 && typed.at(0) >= QChar(32) && !(event->modifiers() & Qt::ControlModifier)) {
        // Point and comma both stand for the decimal separator, so the point of the keypad works
        // with a decimal comma.
        if (m_valueType == evtFloat && (typed == QLatin1String(".") || typed == QLatin1String(",")))
            typed = QString(QChar(FormatSettings::DecimalSeparator));
        if (!IsValidChar(typed.at(0))) {
            if (m_beepOnError)
                QApplication::beep();
            return;
        }
        // A key event's text cannot be changed afterwards, so a new event carries the converted
        // character.
        QKeyEvent converted(event->type(), event->key(), event->modifiers(), typed);
        QLineEdit::keyPressEvent(&converted);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TFEdit::focusInEvent(QFocusEvent *event) {
    QLineEdit::focusInEvent(event);
    if (!m_entry.Enters())
        return;
    m_focusByClick = event->reason() == Qt::MouseFocusReason;
    // The flag is set before the handler runs and an entry with text does not use it up, so the
    // default is asked for at the first entry that finds the edit empty.
    if (!m_defaulted && text().isEmpty()) {
        m_defaulted = true;
        DoDefaultValue();
    }
    SetFrame(true);
}

void TFEdit::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    if (!m_entry.Leaves(event))
        return;
    // SetFrame ignores an equal state, so the frame must be off for the next entry to switch it
    // on.
    SetFrame(false);
}

void TFEdit::mousePressEvent(QMouseEvent *event) {
    QLineEdit::mousePressEvent(event);
    if (ClickEndsFrame(event->button(), m_focusByClick, m_frame)) {
        SetFrame(false);
        selectAll();
    }
}

void TFEdit::paintEvent(QPaintEvent *event) {
    // QLineEdit paints only while the text is edited; otherwise DisplayText is drawn, so 1234,5
    // can show with grouping while text() stays as typed.
    if (hasFocus() && !m_frame) {
        QLineEdit::paintEvent(event);
        return;
    }
    QStyleOptionFrame option;
    initStyleOption(&option);
    PaintEditText(this, option, DisplayText(), alignment() & Qt::AlignHorizontal_Mask, m_frame);
}

// --- TFCheckBox -----------------------------------------------------------------------------

namespace {

using FC = TFCheckBox;
KeyOutcome FcCheck(FC &c, bool checked) {
    c.SetCheckedByKey(checked);
    return KeyOutcome::Consumed;
}
KeyOutcome FcFocus(FC &c, TFocusDirection direction) {
    c.FocusTo(direction);
    return KeyOutcome::Consumed;
}
// clang-format off
const KeyRow<FC> FCheckBoxKeys[] = {
    {Qt::Key_Return, [](FC &c, KeyMods) { c.FocusTo(fdNext); PostEnterNotify(&c); return KeyOutcome::Consumed; }},
    {Qt::Key_Enter,  [](FC &c, KeyMods) { c.FocusTo(fdNext); PostEnterNotify(&c); return KeyOutcome::Consumed; }},
    {Qt::Key_Escape, [](FC &c, KeyMods) { return c.Escape(); }},
    {Qt::Key_Home,   [](FC &c, KeyMods) { return FcFocus(c, fdFirst); }},
    {Qt::Key_End,    [](FC &c, KeyMods) { return FcFocus(c, fdLast); }},
    {Qt::Key_Left,   [](FC &c, KeyMods m) { return Ctrl(m) ? FcFocus(c, fdFirst) : Shift(m) ? KeyOutcome::Platform : FcFocus(c, fdPrior); }},
    {Qt::Key_Right,  [](FC &c, KeyMods m) { return Ctrl(m) ? FcFocus(c, fdLast) : Shift(m) ? KeyOutcome::Platform : FcFocus(c, fdNext); }},
    {Qt::Key_Up,     [](FC &c, KeyMods) { return FcFocus(c, fdAbove); }},
    {Qt::Key_Down,   [](FC &c, KeyMods) { return FcFocus(c, fdBelow); }},
    {Qt::Key_A,      [](FC &c, KeyMods) { return FcCheck(c, true); }},
    {Qt::Key_T,      [](FC &c, KeyMods) { return FcCheck(c, true); }},
    {Qt::Key_Y,      [](FC &c, KeyMods) { return FcCheck(c, true); }},
    {Qt::Key_Plus,   [](FC &c, KeyMods m) { return Keypad(m) ? FcCheck(c, true) : KeyOutcome::Platform; }},
    {Qt::Key_F,      [](FC &c, KeyMods) { return FcCheck(c, false); }},
    {Qt::Key_N,      [](FC &c, KeyMods) { return FcCheck(c, false); }},
    {Qt::Key_Minus,  [](FC &c, KeyMods m) { return Keypad(m) ? FcCheck(c, false) : KeyOutcome::Platform; }},
    {Qt::Key_U,      [](FC &, KeyMods m) { return Ctrl(m) ? KeyOutcome::Consumed : KeyOutcome::Platform; }},
    {Qt::Key_F4,     [](FC &c, KeyMods m) { if (!Shift(m)) { return KeyOutcome::Platform; }
                                            c.DoDefaultValue(); return KeyOutcome::Consumed; }},
};
// clang-format on

} // namespace

TFCheckBox::TFCheckBox(QWidget *parent) : QCheckBox(parent) {}

void TFCheckBox::DoDefaultValue() {
    if (OnDefaultValue)
        OnDefaultValue(this);
}

// Qt calls this for clicks by mouse, key or click(), not for setChecked, so m_changed marks
// changes made through clicks since entry and not a state set directly by code.
void TFCheckBox::nextCheckState() {
    QCheckBox::nextCheckState();
    if (OnSysChange)
        OnSysChange();
    m_changed = true;
}

void TFCheckBox::SetCheckedByKey(bool checked) {
    // click() and not setChecked, so that nextCheckState runs and OnSysChange is told; nothing
    // happens when the state is right already.
    if (isChecked() != checked)
        click();
}

KeyOutcome TFCheckBox::Escape() {
    if (m_changed) {
        // One click goes back to the state at entry, given two states. The click sets m_changed
        // again, hence the reset after it. The key still goes on to Qt, so Escape is not used up
        // here.
        if (checkState() != m_entryState)
            click();
        m_changed = false;
    }
    return KeyOutcome::Platform;
}

void TFCheckBox::FocusTo(TFocusDirection direction) {
    FocusWidget(this, direction);
}

void TFCheckBox::keyPressEvent(QKeyEvent *event) {
    if (RunKeyRow(FCheckBoxKeys, *this, event) != KeyOutcome::Consumed)
        QCheckBox::keyPressEvent(event);
}

void TFCheckBox::focusInEvent(QFocusEvent *event) {
    QCheckBox::focusInEvent(event);
    if (!m_entry.Enters())
        return;
    // Recorded before the default handler runs, so a change the handler makes by a click can be
    // taken back with Escape. Unlike in TFEdit, the default is asked for at each new entry.
    m_entryState = checkState();
    m_changed = false;
    DoDefaultValue();
}

void TFCheckBox::focusOutEvent(QFocusEvent *event) {
    QCheckBox::focusOutEvent(event);
    m_entry.Leaves(event);
}
