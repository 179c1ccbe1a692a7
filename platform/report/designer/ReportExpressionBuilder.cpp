#include "platform/report/designer/ReportExpressionBuilder.h"

#include "platform/report/ReportExpression.h"
#include "platform/report/ReportFunctions.h"
#include "platform/report/designer/ReportDesigner.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/MessageService.h"

#include "ui_ReportExpressionBuilder.h"

namespace {

const QString BuilderFieldsGroup = QStringLiteral("Datová pole");

} // namespace

TReportExpressionBuilder::TReportExpressionBuilder(const QString &text, const TReportDesigner *designer,
                                                   bool check, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TReportExpressionBuilder>()), m_designer(designer),
      m_check(check) {
    m_ui->setupUi(this);
    m_ui->edVyraz->setText(text);
    QStringList groups;
    for (const TReportFunctionInfo &info : ReportFunctionLibrary().Functions()) {
        const QString group = ReportFunctionGroupName(info.Group());
        if (!groups.contains(group))
            groups << group;
    }
    if (m_designer)
        for (const QString &name : m_designer->AvailableDataSources())
            if (!DesignFields(m_designer->DataSource(name)).empty()) {
                groups << BuilderFieldsGroup;
                break;
            }
    m_ui->lbSkupiny->addItems(groups);
    connect(m_ui->lbSkupiny, &QListWidget::currentRowChanged, this, [this] { FillItems(); });
    connect(m_ui->lbPolozky, &QListWidget::currentRowChanged, this, [this] { ShowHelp(); });
    connect(m_ui->lbPolozky, &QListWidget::itemDoubleClicked, this, [this] { InsertItem(); });
    connect(m_ui->btVlozit, &QPushButton::clicked, this, [this] { InsertItem(); });
    connect(m_ui->btOK, &QPushButton::clicked, this, &TReportExpressionBuilder::accept);
    connect(m_ui->btStorno, &QPushButton::clicked, this, &TReportExpressionBuilder::reject);
    if (!groups.isEmpty())
        m_ui->lbSkupiny->setCurrentRow(0);
    m_ui->edVyraz->setFocus();
}

TReportExpressionBuilder::~TReportExpressionBuilder() = default;

QString TReportExpressionBuilder::Text() const {
    return m_ui->edVyraz->text();
}

void TReportExpressionBuilder::SetText(const QString &text) {
    m_ui->edVyraz->setText(text);
}

QStringList TReportExpressionBuilder::Groups() const {
    QStringList groups;
    for (int i = 0; i < m_ui->lbSkupiny->count(); ++i)
        groups << m_ui->lbSkupiny->item(i)->text();
    return groups;
}

void TReportExpressionBuilder::ChooseGroup(const QString &group) {
    const QList<QListWidgetItem *> found = m_ui->lbSkupiny->findItems(group, Qt::MatchExactly);
    if (!found.isEmpty())
        m_ui->lbSkupiny->setCurrentItem(found.front());
}

QStringList TReportExpressionBuilder::Items() const {
    QStringList items;
    for (int i = 0; i < m_ui->lbPolozky->count(); ++i)
        items << m_ui->lbPolozky->item(i)->text();
    return items;
}

void TReportExpressionBuilder::ChooseItem(const QString &item) {
    const QList<QListWidgetItem *> found = m_ui->lbPolozky->findItems(item, Qt::MatchExactly);
    if (!found.isEmpty())
        m_ui->lbPolozky->setCurrentItem(found.front());
}

QString TReportExpressionBuilder::HelpText() const {
    return m_ui->laNapoveda->text();
}

void TReportExpressionBuilder::FillItems() {
    m_ui->lbPolozky->clear();
    const QListWidgetItem *current = m_ui->lbSkupiny->currentItem();
    if (!current)
        return;
    const QString group = current->text();
    if (group == BuilderFieldsGroup && m_designer) {
        for (const QString &name : m_designer->AvailableDataSources())
            for (const TDesignField &field : DesignFields(m_designer->DataSource(name))) {
                auto *item = new QListWidgetItem(name + u'.' + field.name, m_ui->lbPolozky);
                item->setData(Qt::UserRole, field.label);
            }
    } else {
        for (const TReportFunctionInfo &info : ReportFunctionLibrary().Functions())
            if (ReportFunctionGroupName(info.Group()) == group) {
                auto *item = new QListWidgetItem(info.CallPattern(), m_ui->lbPolozky);
                item->setData(Qt::UserRole, info.Help());
            }
    }
    m_ui->lbPolozky->setCurrentRow(m_ui->lbPolozky->count() ? 0 : -1);
    ShowHelp();
}

void TReportExpressionBuilder::ShowHelp() {
    const QListWidgetItem *item = m_ui->lbPolozky->currentItem();
    m_ui->laNapoveda->setText(item ? item->data(Qt::UserRole).toString() : QString());
}

void TReportExpressionBuilder::InsertItem() {
    if (const QListWidgetItem *item = m_ui->lbPolozky->currentItem()) {
        m_ui->edVyraz->insert(item->text());
        m_ui->edVyraz->setFocus();
    }
}

void TReportExpressionBuilder::accept() {
    if (m_check)
        try {
            TReportExpression::Parse(Text());
        } catch (const EReportExpressionError &e) {
            MessageService::show(e.Message(), QString(), mb::OK | mb::ICONERROR);
            m_ui->edVyraz->setFocus();
            return;
        }
    QDialog::accept();
}

bool ReportExpressionBuilder(QString &text, const TReportDesigner *designer, bool check, QWidget *parent) {
    TReportExpressionBuilder builder(text, designer, check, parent);
    if (DialogService::exec(builder) != QDialog::Accepted)
        return false;
    text = builder.Text();
    return true;
}
