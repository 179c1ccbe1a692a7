#pragma once
// The controls the forms place next to the data controls:
//   TFLabel     the caption of a data field; shows the field's tabulator and duplication
//               marks as a small image at its right edge and draws its first letter in the
//               lookup colour when the field is a lookup field;
//   TFEdit      an edit not bound to a field that holds a typed value (text, number, date)
//               with a display format, a negative-number colour, and the frame state and
//               keys of the data edit;
//   TFCheckBox  a check box with the keys of the data check box and a default-value event.

#include "lib/DataControl.h"
#include "lib/EditPainting.h"
#include "lib/KeyTables.h"

#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

class TFLabel : public QLabel, public TFieldsInfoLabel {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE SetCaption)
    Q_PROPERTY(bool lkpMode READ LkpMode WRITE SetLkpMode)
    Q_PROPERTY(bool lkpModeByFieldTag READ LkpModeByFieldTag WRITE SetLkpModeByFieldTag)
    Q_PROPERTY(QColor lkpColor READ LkpColor WRITE SetLkpColor)
    Q_PROPERTY(bool duplTabBmp READ DuplTabBmp WRITE SetDuplTabBmp)
    Q_PROPERTY(bool autoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool showAccelChar READ ShowAccelChar WRITE SetShowAccelChar)
public:
    explicit TFLabel(QWidget *parent = nullptr);
    ~TFLabel() override;

    void SetCaption(const QString &caption);
    bool LkpMode() const { return m_lkpMode; }
    void SetLkpMode(bool on);
    bool LkpModeByFieldTag() const { return m_lkpModeByFieldTag; }
    void SetLkpModeByFieldTag(bool on);
    QColor LkpColor() const { return m_lkpColor; }
    void SetLkpColor(const QColor &color);
    bool DuplTabBmp() const { return m_duplTabBmp; }
    void SetDuplTabBmp(bool on);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on);
    bool ShowAccelChar() const { return m_showAccelChar; }
    void SetShowAccelChar(bool on);
    TFFieldsInfo *FieldsInfo() const { return m_fieldsInfo; }
    void SetFieldsInfo(TFFieldsInfo *fieldsInfo);
    // The control whose field the label names (its buddy).
    QWidget *FocusControl() const { return buddy(); }
    void SetFocusControl(QWidget *control);

    // -1 none, 0 tabulator mark, 1 duplication mark, 2 both.
    int MarkImageIndex() const { return m_markIndex; }
    // Where the caption's text ends on the right (the image keeps its place free).
    int TextRight() const;
    // Whether the first letter is drawn in the lookup colour.
    bool IsLookupLabel() const;

    QString MarkFieldName() const override;
    void UpdateMarkImage() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void AdjustBounds();
    int TextFlags() const;

    bool m_lkpMode = false;
    bool m_lkpModeByFieldTag = true;
    QColor m_lkpColor = QColor(Qt::blue);
    bool m_duplTabBmp = true;
    bool m_autoSize = true;
    bool m_showAccelChar = true;
    QPointer<TFFieldsInfo> m_fieldsInfo;
    int m_markIndex = -1;
};

// The kind of value a TFEdit holds.
enum TEditValueType { evtText, evtFloat, evtDate };

class TFEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool framed READ Frame WRITE SetFrame)
    Q_PROPERTY(int editValueType READ editValueTypeValue WRITE setEditValueTypeValue)
    Q_PROPERTY(QString displayFormat READ DisplayFormat WRITE SetDisplayFormat)
    Q_PROPERTY(int decimalPlaces READ DecimalPlaces WRITE SetDecimalPlaces)
    Q_PROPERTY(QColor negNumberColor READ NegNumberColor WRITE SetNegNumberColor)
    Q_PROPERTY(bool beepOnError READ BeepOnError WRITE SetBeepOnError)
    Q_PROPERTY(int lastTextLen READ LastTextLen WRITE SetLastTextLen)
public:
    explicit TFEdit(QWidget *parent = nullptr);

    bool Frame() const { return m_frame; }
    void SetFrame(bool on);
    TEditValueType EditValueType() const { return m_valueType; }
    // A number edit takes ",0.00", a date edit "dd/mm/yyyy" as its display format when it had
    // none or the other kind's default.
    void SetEditValueType(TEditValueType type);
    int editValueTypeValue() const { return int(m_valueType); }
    void setEditValueTypeValue(int type) { SetEditValueType(TEditValueType(type)); }
    const QString &DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format);
    int DecimalPlaces() const { return m_decimalPlaces; }
    void SetDecimalPlaces(int places) { m_decimalPlaces = places; }
    QColor NegNumberColor() const { return m_negNumberColor; }
    void SetNegNumberColor(const QColor &color);
    bool BeepOnError() const { return m_beepOnError; }
    void SetBeepOnError(bool on) { m_beepOnError = on; }
    int LastTextLen() const { return m_lastTextLen; }
    void SetLastTextLen(int length) { m_lastTextLen = length; }

    // The text as shown without the focus: a number or date in the display format when the
    // text converts, else the text itself.
    QString DisplayText() const;
    QString AsText() const { return text(); }
    void SetAsText(const QString &text) { setText(text); }
    // The number of the normalised text; 0 when it does not convert.
    double AsFloat() const;
    // 0 for an empty text or one that is not a whole number.
    int AsInteger() const;
    void SetAsInteger(int value) { setText(QString::number(value)); }
    // 0 for an empty text or one that is not a date.
    TDateTime AsDate() const;
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime value);
    bool IsValidDate() const { return IsValidDateTime(); }
    bool IsValidDateTime() const;
    bool IsValidInteger() const;
    // The text with the number separators normalised: thousands separators removed, "." and
    // "," made the decimal separator; an empty text is "0", a lone "-" is "-0".
    QString NormalisedFloatText(QString text) const;
    bool FloatTextConverts(const QString &text, double *value = nullptr) const;
    // Whether typing the character over the selection keeps a number with at most
    // DecimalPlaces decimals (number edits only; the other kinds accept everything).
    virtual bool IsValidChar(QChar c) const;
    virtual void DoDefaultValue();

    std::function<void()> OnSysChange;
    TDefaultValueEvent OnDefaultValue;
    TKeyEnterPressEvent OnKeyEnterPress;

    // The actions of the key table.
    KeyOutcome Enter(bool textState);
    KeyOutcome FrameSpace();
    void LeaveFrame(bool atEnd);
    void FocusTo(TFocusDirection direction);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void TextChanged();
    void ApplyColors();
    bool IsNegative() const;

    bool m_frame = false;
    bool m_focusByClick = false;
    TEntryTracker m_entry;
    bool m_defaulted = false;
    bool m_recolouring = false;
    TEditValueType m_valueType = evtText;
    QString m_displayFormat;
    int m_decimalPlaces = 2;
    QColor m_negNumberColor = QColor(Qt::red);
    bool m_beepOnError = true;
    int m_lastTextLen = 0;
    EditColors m_colors;
};

class TFCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TFCheckBox(QWidget *parent = nullptr);

    std::function<void()> OnSysChange;
    TDefaultValueEvent OnDefaultValue;
    virtual void DoDefaultValue();
    // Sets the box from a key; the click events fire when the state changes.
    void SetCheckedByKey(bool checked);
    KeyOutcome Escape();
    void FocusTo(TFocusDirection direction);

protected:
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    Qt::CheckState m_entryState = Qt::Unchecked;
    bool m_changed = false;
    TEntryTracker m_entry;
};
