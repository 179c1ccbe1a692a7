#include "forms/MsgList.h"

#include "forms/FormsHost.h"
#include "forms/OneCallDialog.h"
#include "lib/AskValue.h"
#include "platform/ui/MessageService.h"

#include "ui_MsgList.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>

#include <algorithm>

namespace {

constexpr int kArrowLeft = 2;
constexpr int kArrowWidth = 5;
constexpr int kTextGap = 2;

// The text's left edge within a line.
int TextLeft(bool arrows) {
    return arrows ? kArrowLeft + kArrowWidth + kTextGap : kArrowLeft;
}

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// The view's width available for a line's text.
int TextWidth(const QAbstractItemView *view, bool arrows) {
    const int width = view ? view->viewport()->width() : 300;
    return std::max(20, width - TextLeft(arrows) - 4);
}

} // namespace

// ---- drawing of the lines ---------------------------------------------------------------------

int TMsgListDelegate::WrappedHeight(const QFont &font, const QString &text, int width) {
    const QFontMetrics metrics(font);
    return metrics.boundingRect(QRect(0, 0, width, 100000), kTextFlags, text).height();
}

void TMsgListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const bool selected = opt.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(opt.rect, selected ? opt.palette.highlight() : opt.palette.base());
    const QColor pen = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    painter->setFont(opt.font);
    painter->setPen(pen);
    const QRect textRect = opt.rect.adjusted(TextLeft(m_arrows), 1, -2, -1);
    if (m_arrows) {
        // The small arrow, centred against the first text line and never above the line's top.
        const int lineHeight = QFontMetrics(opt.font).boundingRect(QStringLiteral("Wg")).height();
        const int top = opt.rect.top() + std::max(0, (lineHeight - 7) / 2) + 1;
        const int left = opt.rect.left() + kArrowLeft;
        const QPoint arrow[] = {{left, top}, {left + kArrowWidth - 1, top + 3}, {left, top + 6}};
        painter->setBrush(pen);
        painter->drawPolygon(arrow, 3);
        painter->drawText(textRect, kTextFlags, opt.text);
    } else {
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, opt.text);
    }
    painter->restore();
}

QSize TMsgListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const auto *view = qobject_cast<const QAbstractItemView *>(parent());
    const int width = TextWidth(view, m_arrows);
    if (!m_arrows)
        return {width, QFontMetrics(opt.font).height() + 2};
    return {width, WrappedHeight(opt.font, opt.text, width) + 2};
}

// ---- the window --------------------------------------------------------------------------------

TfmMsgList::TfmMsgList(QWidget *parent) : TfmAbs(parent), m_ui(std::make_unique<Ui::fmMsgList>()) {
    setWindowFlags(windowFlags() | Qt::Dialog);
    setObjectName(QStringLiteral("fmMsgList"));
}

TfmMsgList::~TfmMsgList() = default;

void TfmMsgList::SetupDesign() {
    m_ui->setupUi(this);
    SetPlain(false);
    connect(m_ui->btOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(m_ui->btIgnore, &QPushButton::clicked, this, [this] { SetModalResult(mrIgnore); });
    connect(m_ui->lbMsgs, &QListWidget::itemDoubleClicked, this, [this] { m_ui->btOK->click(); });
}

QListWidget *TfmMsgList::lbMsgs() const {
    return m_ui->lbMsgs;
}
QPushButton *TfmMsgList::btOK() const {
    return m_ui->btOK;
}
QPushButton *TfmMsgList::btIgnore() const {
    return m_ui->btIgnore;
}

void TfmMsgList::SetPlain(bool plain) {
    QAbstractItemDelegate *old = m_ui->lbMsgs->itemDelegate();
    m_ui->lbMsgs->setItemDelegate(new TMsgListDelegate(!plain, m_ui->lbMsgs));
    if (old && old->parent() == m_ui->lbMsgs)
        delete old;
    m_ui->lbMsgs->setWordWrap(!plain);
}

void TfmMsgList::resizeEvent(QResizeEvent *event) {
    TfmAbs::resizeEvent(event);
    // The lines are measured again in the new width.
    m_ui->lbMsgs->doItemsLayout();
}

namespace {

// Shows the dialog, then releases it; the modal result as IDOK, IDIGNORE or IDCANCEL and the
// selected row on OK (-1 otherwise).
std::pair<int, int> RunMsgList(TfmMsgList *dialog) {
    const int result = dialog->ShowModal();
    const int row = dialog->lbMsgs()->currentRow();
    ReleaseOneCallDialog(dialog);
    if (result == mrOk)
        return {IDOK, row};
    return {result == mrIgnore ? IDIGNORE : IDCANCEL, -1};
}

TfmMsgList *MakeMsgList(const QString &caption, const QStringList &lines, const QString &ok,
                        QStyle::StandardPixmap icon) {
    TfmMsgList *dialog = CreateForm<TfmMsgList>();
    dialog->setWindowTitle(caption);
    dialog->SetBaseCaption(caption);
    dialog->setWindowIcon(QApplication::style()->standardIcon(icon));
    dialog->btOK()->setText(ok);
    dialog->btOK()->setToolTip(QString());
    dialog->btIgnore()->setText(QStringLiteral("&Storno"));
    dialog->btIgnore()->setToolTip(QString());
    QObject::disconnect(dialog->btIgnore(), &QPushButton::clicked, nullptr, nullptr);
    QObject::connect(dialog->btIgnore(), &QPushButton::clicked, dialog,
                     [dialog] { dialog->SetModalResult(mrCancel); });
    dialog->lbMsgs()->addItems(lines);
    return dialog;
}

} // namespace

TMsgList2Result ShowMsgList2(const QString &caption, const TCheckList &errors, const TCheckList &warnings) {
    TfmMsgList *dialog = CreateForm<TfmMsgList>();
    dialog->setWindowTitle(caption);
    dialog->SetBaseCaption(caption);
    QListWidget *list = dialog->lbMsgs();
    for (const TCheckLine &line : errors) {
        auto *item = new QListWidgetItem(line.Text, list);
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
    }
    for (const TCheckLine &line : warnings)
        new QListWidgetItem(line.Text, list);
    if (list->count() > 0)
        list->setCurrentRow(0);
    dialog->btIgnore()->setEnabled(errors.empty());

    const auto [code, row] = RunMsgList(dialog);
    TMsgList2Result result;
    result.modalResult = code;
    if (code == IDOK) {
        const int errorCount = int(errors.size());
        if (row >= 0 && row < errorCount) {
            result.index = row;
        } else if (row >= errorCount && row < errorCount + int(warnings.size())) {
            result.index = row - errorCount;
            result.warning = true;
        }
    }
    return result;
}

TMsgList2Result ShowMsgListChoice(const QString &caption, const QStringList &lines, int index) {
    TfmMsgList *dialog =
        MakeMsgList(caption, lines, QStringLiteral("&OK"), QStyle::SP_MessageBoxQuestion);
    if (!lines.isEmpty())
        dialog->lbMsgs()->setCurrentRow(index < 0 || index >= lines.size() ? 0 : index);
    const auto [code, row] = RunMsgList(dialog);
    return TMsgList2Result{code, code == IDOK ? row : -1, false};
}

TMsgList2Result ShowMsgListDelete(const QString &caption, const QStringList &lines) {
    TfmMsgList *dialog = MakeMsgList(caption, lines, QStringLiteral("S&mazat"), QStyle::SP_TrashIcon);
    dialog->SetPlain(true);
    if (!lines.isEmpty())
        dialog->lbMsgs()->setCurrentRow(0);
    const auto [code, row] = RunMsgList(dialog);
    return TMsgList2Result{code, code == IDOK ? row : -1, false};
}

