/*
 * Turns ten buttons into commands on a dataset and keeps their enabled states and places in step
 * with it. Clicks go through BtnClick to the dataset; state changes come back through the nested
 * data link, whose callbacks recompute what the buttons may do. The navigator only reserves a
 * place: AdoptParent moves the buttons to the parent, remembered in m_host, and Fit lays them out
 * over the navigator's rectangle. The visible mask drives that layout, while the enabled mask is
 * combined with the dataset's state.
 */
#include "lib/DBNav97.h"

#include "lib/Glyphs.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/MessageService.h"

#include <QtGui/QResizeEvent>

namespace {

// Indexed by TNavigateBtn, so the order must follow the enum. The lower-cased name builds both the
// glyph name and the object name: nbPrior gives dbn_prior97 and nbprior.
const char *const GlyphNames[] = {"FIRST",  "PRIOR", "NEXT", "LAST",   "INSERT",
                                  "DELETE", "EDIT",  "POST", "CANCEL", "REFRESH"};

bool IsQuery(const TDataSet *ds) {
    return ds && ds->inherits("TQuery");
}

} // namespace

TNavButton97::TNavButton97(TNavigateBtn kind, QWidget *parent) : TFTimerSpeedButton(parent), m_kind(kind) {
    setAutoRaise(true);
    SetAllowTimer(kind == nbPrior || kind == nbNext);
    setIcon(LoadGlyph(QStringLiteral("dbn_%1").arg(QString::fromLatin1(GlyphNames[kind]).toLower()) +
                      QStringLiteral("97")));
    setObjectName(QStringLiteral("nb%1").arg(QString::fromLatin1(GlyphNames[kind]).toLower()));
}

class TDBNavigator97::TNavDataLink97 : public TDataLink {
public:
    explicit TNavDataLink97(TDBNavigator97 *navigator) : m_navigator(navigator) {}

protected:
    void ActiveChanged() override { m_navigator->ActiveChanged(); }
    void EditingChanged() override { m_navigator->EditingChanged(); }
    void DataSetChanged() override { m_navigator->DataChanged(); }
    void RecordChanged(TField *) override {}

private:
    TDBNavigator97 *m_navigator;
};

TDBNavigator97::TDBNavigator97(QWidget *parent) : QWidget(parent), m_link(std::make_unique<TNavDataLink97>(this)) {
    for (int k = nbFirst; k <= nbRefresh; ++k) {
        auto *button = new TNavButton97(TNavigateBtn(k), this);
        button->OnClick = [this, k] { BtnClick(TNavigateBtn(k)); };
        m_buttons[std::size_t(k)] = button;
    }
    SetHints({});
    setFocusPolicy(Qt::NoFocus);
    resize(230, 22);
    AdoptParent();
    ActiveChanged();
}

TDBNavigator97::~TDBNavigator97() {
    // Buttons placed on the parent go with the navigator.
    for (TNavButton97 *button : m_buttons)
        if (button->parentWidget() != this)
            delete button;
}

QString TDBNavigator97::DefaultHint(TNavigateBtn kind) {
    static const char *const hints[] = {
        "První záznam",   "Předchozí záznam", "Další záznam",    "Poslední záznam", "Vložit záznam",
        "Vymazat záznam", "Editovat záznam",  "Odeslat editaci", "Zrušit editaci",  "Obnovit data"};
    return QString::fromUtf8(hints[kind]);
}

TDataSource *TDBNavigator97::DataSource() const {
    return m_link->DataSource();
}

void TDBNavigator97::SetDataSource(TDataSource *source) {
    m_link->SetDataSource(source);
    ActiveChanged();
}

// A missing or empty entry falls back to the default hint: given an empty string and then a text,
// only Prior shows its own. m_hints keeps the list as passed, without the defaults.
void TDBNavigator97::SetHints(const QStringList &hints) {
    m_hints = hints;
    for (int k = nbFirst; k <= nbRefresh; ++k) {
        const QString own = k < hints.size() ? hints[k] : QString();
        m_buttons[std::size_t(k)]->setToolTip(own.isEmpty() ? DefaultHint(TNavigateBtn(k)) : own);
        m_buttons[std::size_t(k)]->setStatusTip(m_buttons[std::size_t(k)]->toolTip());
    }
}

void TDBNavigator97::SetVisibleButtons(TButtonSet buttons) {
    m_visible = buttons;
    for (int k = nbFirst; k <= nbRefresh; ++k)
        m_buttons[std::size_t(k)]->setVisible(buttons & NavButton(TNavigateBtn(k)));
    // Hiding or showing a button changes the share of the others: at width 230 with three visible,
    // each gets 76 and the navigator shrinks to 228.
    SetBounds(x(), y(), width(), height());
}

void TDBNavigator97::SetEnabledButtons(TButtonSet buttons) {
    m_enabled = buttons;
    for (int k = nbFirst; k <= nbRefresh; ++k)
        m_buttons[std::size_t(k)]->setEnabled(buttons & NavButton(TNavigateBtn(k)));
    UpdateButtons();
}

void TDBNavigator97::SetBounds(int x, int y, int width, int height) {
    int count = 0;
    for (int k = nbFirst; k <= nbRefresh; ++k)
        if (m_visible & NavButton(TNavigateBtn(k)))
            ++count;
    const int n = std::max(1, count);
    // The minimum is applied first, then the width is cut to a multiple of the button count: ten
    // buttons asked for 234 get 230, asked for 100 get 200. With no visible button n is 1, which
    // avoids dividing by zero.
    width = std::max(width, n * MinButtonWidth);
    height = std::max(height, MinButtonHeight);
    const int b = width / n;
    width = n * b;
    // Keeps resizeEvent from laying out in the middle of setGeometry. The explicit Fit afterwards
    // is still needed, because Qt holds back the resize event of a hidden widget.
    m_fitting = true;
    setGeometry(x, y, width, height);
    m_fitting = false;
    Fit();
}

void TDBNavigator97::Fit() {
    int n = 0;
    for (int k = nbFirst; k <= nbRefresh; ++k)
        if (m_visible & NavButton(TNavigateBtn(k)))
            ++n;
    n = std::max(1, n);
    const int b = width() / n;
    // A layout may set a width that does not divide evenly, and t spreads the leftover pixels. For
    // 234 and ten buttons b is 23, the remainder 4 and t starts at 5: it drops to 1, then to -3,
    // which wraps to 7 and widens that button. The buttons at indexes 1, 3, 6 and 8 end up 24
    // wide.
    int remainder = width() - n * b;
    int t = n / 2;
    // On the parent the buttons sit at the navigator's place.
    const QPoint origin = m_host ? pos() : QPoint(0, 0);
    int x = 0;
    for (int k = nbFirst; k <= nbRefresh; ++k) {
        TNavButton97 *button = m_buttons[std::size_t(k)];
        if (!(m_visible & NavButton(TNavigateBtn(k)))) {
            button->setGeometry(origin.x() + width() + 1, origin.y(), b, height());
            continue;
        }
        int w = b;
        if (remainder != 0) {
            t -= remainder;
            if (t < 0) {
                t += n;
                ++w;
            }
        }
        button->setGeometry(origin.x() + x, origin.y(), w, height());
        x += w;
    }
}

void TDBNavigator97::AdoptParent() {
    QWidget *parent = parentWidget();
    if (!parent || parent == m_host)
        return;
    if (m_host)
        m_host->removeEventFilter(this);
    m_host = parent;
    for (int k = nbRefresh; k >= nbFirst; --k) {
        TNavButton97 *button = m_buttons[std::size_t(k)];
        button->setParent(parent);
        // setParent hides the widget it moves, so visibility has to be set again from the mask.
        button->setVisible(m_visible & NavButton(TNavigateBtn(k)));
    }
    parent->installEventFilter(this);
    hide();
    QSizePolicy policy = sizePolicy();
    // A layout gives a hidden widget no space by default; retaining the size keeps the gap over
    // which the buttons are laid.
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    Fit();
}

// While hidden, the navigator does not get its own move and resize events, so the host's events
// are the cue for a new layout. They are passed on, not consumed.
bool TDBNavigator97::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest ||
                              event->type() == QEvent::Show))
        Fit();
    return QWidget::eventFilter(watched, event);
}

// Buttons placed on the host do not inherit the navigator's disabled state, so ActiveChanged has
// to carry it over to them.
void TDBNavigator97::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        AdoptParent();
    else if (event->type() == QEvent::EnabledChange)
        ActiveChanged();
}

void TDBNavigator97::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (!m_fitting)
        Fit();
}

void TDBNavigator97::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    Fit();
}

// OnClick runs after the command, so its handler meets the dataset as the command left it. It is
// not reached without an active dataset, after a declined deletion or when the dataset throws.
void TDBNavigator97::BtnClick(TNavigateBtn kind) {
    TDataSource *source = DataSource();
    TDataSet *ds = source ? source->DataSet() : nullptr;
    if (!ds || source->State() == dsInactive)
        return;
    switch (kind) {
    case nbFirst:
        ds->First();
        break;
    case nbPrior:
        ds->Prior();
        break;
    case nbNext:
        ds->Next();
        break;
    case nbLast:
        ds->Last();
        break;
    case nbInsert:
        ds->Insert();
        break;
    case nbDelete:
        if (m_confirmDelete && MessageService::show(QStringLiteral("Vymazat záznam?"), QString(),
                                                    mb::OKCANCEL | mb::ICONQUESTION) != IDOK)
            return;
        ds->Delete();
        break;
    case nbEdit:
        ds->Edit();
        break;
    case nbPost:
        ds->Post();
        break;
    case nbCancel:
        ds->Cancel();
        break;
    case nbRefresh:
        ds->Refresh();
        break;
    }
    if (OnClick)
        OnClick(this, kind);
}

void TDBNavigator97::UpdateButtons() {
    ActiveChanged();
}

void TDBNavigator97::SetButtonEnabled(TNavigateBtn kind, bool on) {
    m_buttons[std::size_t(kind)]->setEnabled(on && (m_enabled & NavButton(kind)));
}

void TDBNavigator97::DataChanged() {
    TDataSet *ds = m_link->DataSet();
    const bool active = isEnabled() && m_link->Active();
    // Testing active first keeps ds from being used while the link is inactive. Bof and Eof both
    // true mean an empty dataset, which rules out Delete; with only Bof true, First and Prior go
    // off and Delete stays possible.
    const bool bof = active && ds->Bof(), eof = active && ds->Eof();
    auto set = [this](TNavigateBtn kind, bool on) { SetButtonEnabled(kind, on); };
    set(nbFirst, active && !bof);
    set(nbPrior, active && !bof);
    set(nbNext, active && !eof);
    set(nbLast, active && !eof);
    set(nbDelete, active && ds->CanModify() && !(bof && eof));
}

void TDBNavigator97::EditingChanged() {
    TDataSet *ds = m_link->DataSet();
    const bool active = isEnabled() && m_link->Active();
    const bool canModify = active && ds->CanModify();
    auto set = [this](TNavigateBtn kind, bool on) { SetButtonEnabled(kind, on); };
    set(nbInsert, canModify);
    set(nbEdit, canModify && !m_link->Editing());
    set(nbPost, canModify && m_link->Editing());
    set(nbCancel, canModify && m_link->Editing());
    set(nbRefresh, !IsQuery(ds));
}

// DataChanged and EditingChanged set five buttons each, with no overlap, so both must run to bring
// the whole bar up to date.
void TDBNavigator97::ActiveChanged() {
    if (isEnabled() && m_link->Active()) {
        DataChanged();
        EditingChanged();
        return;
    }
    for (TNavButton97 *button : m_buttons)
        button->setEnabled(false);
}
