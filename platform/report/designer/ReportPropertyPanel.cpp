#include "platform/report/designer/ReportPropertyPanel.h"

#include "platform/db/TDataSet.h"
#include "platform/report/ReportJson.h"
#include "platform/report/designer/ReportDesignItems.h"
#include "platform/report/designer/ReportDesigner.h"
#include "platform/report/designer/ReportDesignerStyles.h"
#include "platform/report/designer/ReportExpressionBuilder.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/MessageService.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace {

// Millimetres and points as the panel shows them: two decimals at most, a decimal comma.
QString PanelNumberText(double value) {
    QString text = QString::number(value, 'f', 2);
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
        text.chop(1);
    return text.replace(u'.', u',');
}

QString PanelFontText(const QJsonObject &font) {
    QString text = QStringLiteral("%1, %2 b.")
                       .arg(font.value(QStringLiteral("Name")).toString(),
                            PanelNumberText(font.value(QStringLiteral("Size")).toDouble()));
    if (font.value(QStringLiteral("Bold")).toBool())
        text += QStringLiteral(", tučné");
    if (font.value(QStringLiteral("Italic")).toBool())
        text += QStringLiteral(", kurzíva");
    return text;
}

const QStringList PanelAlignments = {QStringLiteral("Left"), QStringLiteral("Right"),
                                     QStringLiteral("Center")};
const QStringList PanelOrientations = {QStringLiteral("Portrait"), QStringLiteral("Landscape")};

} // namespace

TReportPropertyPanel::TReportPropertyPanel(TReportDesigner &designer, QWidget *parent)
    : QTableWidget(0, 2, parent), m_designer(designer) {
    setObjectName(QStringLiteral("PropertyPanel"));
    setHorizontalHeaderLabels({QStringLiteral("Vlastnost"), QStringLiteral("Hodnota")});
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMinimumWidth(260);
}

std::vector<TReportPropertyPanel::TRow> TReportPropertyPanel::RowsOfSelection() const {
    std::vector<TRow> rows;
    const auto add = [&](const QString &key, TType type, const QStringList &choices = {}) {
        rows.push_back({key, type, choices, nullptr});
    };
    const TReportTemplate &report = m_designer.Template();
    if (const TReportElement *element = report.FindElement(m_designer.Selected())) {
        add(QStringLiteral("Name"), TType::Text);
        for (const char *key : {"Left", "Top", "Width", "Height"})
            add(QString::fromLatin1(key), TType::Number);
        add(QStringLiteral("Font"), TType::Font);
        add(QStringLiteral("Font.Charset"), TType::Number);
        add(QStringLiteral("Font.Color"), TType::Color);
        add(QStringLiteral("Alignment"), TType::Choice, PanelAlignments);
        for (const char *key :
             {"AutoSize", "AutoStretch", "WordWrap", "ShrinkToFit", "Transparent", "Enabled"})
            add(QString::fromLatin1(key), TType::Boolean);
        add(QStringLiteral("Color"), TType::Color);
        for (const char *key : {"Frame.Top", "Frame.Bottom", "Frame.Left", "Frame.Right"})
            add(QString::fromLatin1(key), TType::Boolean);
        add(QStringLiteral("Frame.Width"), TType::Number);
        add(QStringLiteral("Frame.Color"), TType::Color);
        for (const char *key : {"Locks.BlockChange", "Locks.BlockDelete", "Locks.BlockMove",
                                "Locks.BlockResize", "Locks.BlockEdit"})
            add(QString::fromLatin1(key), TType::Boolean);
        if (const TReportElementKind *kind = ReportElementKinds().Find(element->ClassName()))
            for (const TReportPropertyInfo &property : kind->properties) {
                using P = TReportPropertyInfo::Type;
                TType type = TType::Text;
                switch (property.type) {
                case P::Text:
                    type = property.name == u"DataSet"     ? TType::DataSet
                           : property.name == u"DataField" ? TType::DataField
                                                           : TType::Text;
                    break;
                case P::Number:
                    type = TType::Number;
                    break;
                case P::Boolean:
                    type = TType::Boolean;
                    break;
                case P::Expression:
                    type = TType::Expression;
                    break;
                case P::Choice:
                    type = TType::Choice;
                    break;
                case P::Color:
                    type = TType::Color;
                    break;
                case P::Picture:
                    type = TType::Picture;
                    break;
                }
                add(property.name, type, property.choices);
            }
    } else if (const TReportBand *band = report.FindBand(m_designer.Selected())) {
        add(QStringLiteral("Name"), TType::Text);
        add(QStringLiteral("Kind"), TType::Fixed);
        add(QStringLiteral("Height"), TType::Number);
        add(QStringLiteral("Enabled"), TType::Boolean);
        add(QStringLiteral("Expression"), TType::Expression);
        for (const char *key : {"Frame.Top", "Frame.Bottom", "Frame.Left", "Frame.Right"})
            add(QString::fromLatin1(key), TType::Boolean);
        add(QStringLiteral("ForceNewPage"), TType::Boolean);
        if (band->Kind == TBandKind::GroupHeader) {
            add(QStringLiteral("GroupExpression"), TType::Expression);
            add(QStringLiteral("Master"), TType::Text);
            add(QStringLiteral("FooterBand"), TType::Text);
        }
        if (band->Kind == TBandKind::Child)
            add(QStringLiteral("ParentBand"), TType::Text);
        if (band->Kind == TBandKind::SubDetail) {
            add(QStringLiteral("Master"), TType::Text);
            add(QStringLiteral("DataSet"), TType::DataSet);
        }
    } else {
        add(QStringLiteral("ReportTitle"), TType::Text);
        add(QStringLiteral("DataSet"), TType::DataSet);
        add(QStringLiteral("PrintIfEmpty"), TType::Boolean);
        add(QStringLiteral("Page.Orientation"), TType::Choice, PanelOrientations);
        for (const char *key : {"Page.Width", "Page.Length", "Page.TopMargin", "Page.LeftMargin",
                                "Page.RightMargin", "Page.BottomMargin", "Page.Columns", "Page.ColumnSpace"})
            add(QString::fromLatin1(key), TType::Number);
    }
    return rows;
}

QStringList TReportPropertyPanel::Keys() const {
    QStringList keys;
    for (const TRow &row : m_rows)
        keys << row.key;
    return keys;
}

TReportPropertyPanel::TRow *TReportPropertyPanel::Row(const QString &key) {
    for (TRow &row : m_rows)
        if (row.key == key)
            return &row;
    return nullptr;
}

const TReportPropertyPanel::TRow *TReportPropertyPanel::Row(const QString &key) const {
    return const_cast<TReportPropertyPanel *>(this)->Row(key);
}

QWidget *TReportPropertyPanel::Editor(const QString &key) const {
    const TRow *row = Row(key);
    return row ? row->editor : nullptr;
}

void TReportPropertyPanel::ShowSelection() {
    std::vector<TRow> rows = RowsOfSelection();
    QStringList keys;
    for (const TRow &row : rows)
        keys << row.key;
    const bool sameKind = keys == Keys() && (m_target.isEmpty() == m_designer.Selected().isEmpty());
    m_target = m_designer.Selected();
    if (!sameKind) {
        // New rows: the editors of the old ones go with them.
        setRowCount(0);
        m_rows = std::move(rows);
        setRowCount(int(m_rows.size()));
        for (int i = 0; i < int(m_rows.size()); ++i) {
            TRow &row = m_rows[std::size_t(i)];
            auto *label = new QTableWidgetItem(row.key);
            label->setFlags(Qt::ItemIsEnabled);
            setItem(i, 0, label);
            setCellWidget(i, 1, MakeEditor(row));
        }
        resizeColumnToContents(0);
    }
    LoadValues();
}

QWidget *TReportPropertyPanel::MakeEditor(const TRow &row) {
    const QString key = row.key;
    switch (row.type) {
    case TType::Text:
    case TType::Number: {
        auto *edit = new QLineEdit;
        connect(edit, &QLineEdit::editingFinished, this, [this, key] { Commit(key); });
        const_cast<TRow &>(row).editor = edit;
        return edit;
    }
    case TType::Expression: {
        auto *box = new QWidget;
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto *edit = new QLineEdit(box);
        auto *button = new QToolButton(box);
        button->setText(QStringLiteral("..."));
        button->setObjectName(QStringLiteral("btVyraz"));
        layout->addWidget(edit, 1);
        layout->addWidget(button);
        connect(edit, &QLineEdit::editingFinished, this, [this, key] { Commit(key); });
        connect(button, &QToolButton::clicked, this, [this, key] { BuildExpression(key); });
        const_cast<TRow &>(row).editor = edit;
        return box;
    }
    case TType::Boolean: {
        auto *check = new QCheckBox;
        connect(check, &QCheckBox::toggled, this, [this, key] { Commit(key); });
        const_cast<TRow &>(row).editor = check;
        return check;
    }
    case TType::Choice:
    case TType::DataSet:
    case TType::DataField: {
        auto *combo = new QComboBox;
        combo->setEditable(row.type != TType::Choice);
        if (row.type == TType::Choice)
            combo->addItems(row.choices);
        connect(combo, &QComboBox::activated, this, [this, key] { Commit(key); });
        if (combo->lineEdit())
            connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this, key] { Commit(key); });
        const_cast<TRow &>(row).editor = combo;
        return combo;
    }
    case TType::Color:
    case TType::Picture:
    case TType::Font: {
        auto *button = new QPushButton;
        const TType type = row.type;
        connect(button, &QPushButton::clicked, this, [this, key, type] {
            if (type == TType::Color)
                ChooseColor(key);
            else if (type == TType::Font)
                ChooseFont();
            else
                ChoosePicture(key);
        });
        const_cast<TRow &>(row).editor = button;
        return button;
    }
    case TType::Fixed:
        break;
    }
    auto *label = new QLabel;
    const_cast<TRow &>(row).editor = label;
    return label;
}

QJsonValue TReportPropertyPanel::Value(const QString &key) const {
    const TReportTemplate &report = m_designer.Template();
    if (report.FindElement(m_target))
        return m_designer.ElementProperty(m_target, key);
    if (report.FindBand(m_target))
        return m_designer.BandProperty(m_target, key);
    return m_designer.ReportProperty(key);
}

bool TReportPropertyPanel::Editable(const QString &key) const {
    if (m_designer.Template().FindElement(m_target))
        return m_designer.CanChangeElementProperty(m_target, key);
    return true;
}

QStringList TReportPropertyPanel::FieldNames() const {
    QStringList names;
    if (TDataSet *dataSet = m_designer.DataSource(Value(QStringLiteral("DataSet")).toString()))
        for (const TDesignField &field : DesignFields(dataSet))
            names << field.name;
    return names;
}

void TReportPropertyPanel::LoadValues() {
    m_loading = true;
    for (TRow &row : m_rows)
        LoadValue(row);
    m_loading = false;
}

void TReportPropertyPanel::LoadValue(TRow &row) {
    const QJsonValue value = Value(row.key);
    QWidget *editor = row.editor;
    const QSignalBlocker blocker(editor);
    editor->setEnabled(Editable(row.key));
    switch (row.type) {
    case TType::Text:
    case TType::Expression:
        static_cast<QLineEdit *>(editor)->setText(value.toString());
        editor->setProperty("Loaded", value.toString());
        break;
    case TType::Number: {
        const QString text = value.isDouble() ? PanelNumberText(value.toDouble()) : QString();
        static_cast<QLineEdit *>(editor)->setText(text);
        editor->setProperty("Loaded", text);
        break;
    }
    case TType::Boolean:
        static_cast<QCheckBox *>(editor)->setChecked(value.toBool());
        break;
    case TType::Choice: {
        auto *combo = static_cast<QComboBox *>(editor);
        combo->setCurrentIndex(combo->findText(value.toString()));
        break;
    }
    case TType::DataSet:
    case TType::DataField: {
        auto *combo = static_cast<QComboBox *>(editor);
        combo->clear();
        combo->addItems(row.type == TType::DataSet ? m_designer.AvailableDataSetNames() : FieldNames());
        combo->setEditText(value.toString());
        editor->setProperty("Loaded", value.toString());
        break;
    }
    case TType::Color: {
        auto *button = static_cast<QPushButton *>(editor);
        const QString text = value.toString();
        button->setText(text);
        button->setIcon(ColorSwatch(QColor::fromString(text)));
        break;
    }
    case TType::Picture:
        static_cast<QPushButton *>(editor)->setText(
            value.toString().isEmpty() ? QStringLiteral("(žádný) ...") : QStringLiteral("(obrázek) ..."));
        break;
    case TType::Font:
        static_cast<QPushButton *>(editor)->setText(PanelFontText(value.toObject()) + QStringLiteral(" ..."));
        break;
    case TType::Fixed:
        static_cast<QLabel *>(editor)->setText(
            m_designer.Template().FindBand(m_target)
                ? BandKindCaption(int(m_designer.Template().FindBand(m_target)->Kind)) + u' ' + u'(' +
                      value.toString() + u')'
                : value.toString());
        break;
    }
}

bool TReportPropertyPanel::Put(const QString &key, const QJsonValue &value) {
    const TReportTemplate &report = m_designer.Template();
    if (report.FindElement(m_target))
        return m_designer.SetElementProperty(m_target, key, value);
    if (report.FindBand(m_target))
        return m_designer.SetBandProperty(m_target, key, value);
    return m_designer.SetReportProperty(key, value);
}

bool TReportPropertyPanel::Commit(const QString &key) {
    TRow *row = Row(key);
    if (!row || m_loading || m_committing)
        return false;
    QJsonValue value;
    QWidget *editor = row->editor;
    switch (row->type) {
    case TType::Text:
    case TType::Expression: {
        const QString text = static_cast<QLineEdit *>(editor)->text();
        if (text == editor->property("Loaded").toString())
            return true;
        value = text;
        break;
    }
    case TType::Number: {
        const QString text = static_cast<QLineEdit *>(editor)->text().trimmed();
        if (text == editor->property("Loaded").toString())
            return true;
        bool ok = false;
        const double number = QString(text).replace(u',', u'.').toDouble(&ok);
        if (!ok) {
            m_committing = true;
            MessageService::show(QStringLiteral("Hodnota %1 není číslo.").arg(text), QString(),
                                 mb::OK | mb::ICONERROR);
            m_committing = false;
            return false;
        }
        value = number;
        break;
    }
    case TType::Boolean:
        value = static_cast<QCheckBox *>(editor)->isChecked();
        break;
    case TType::Choice:
        value = static_cast<QComboBox *>(editor)->currentText();
        break;
    case TType::DataSet:
    case TType::DataField: {
        const QString text = static_cast<QComboBox *>(editor)->currentText();
        if (text == editor->property("Loaded").toString())
            return true;
        value = text;
        break;
    }
    case TType::Color:
    case TType::Picture:
    case TType::Font:
    case TType::Fixed:
        return false;
    }
    m_committing = true;
    const bool done = Put(key, value);
    m_committing = false;
    // A refusal by a lock gives the value back; a refused text stays to be mended.
    if (!done && row->type != TType::Text && row->type != TType::Expression && row->type != TType::Number)
        LoadValues();
    return done;
}

void TReportPropertyPanel::ChooseColor(const QString &key) {
    QColorDialog dialog(QColor::fromString(Value(key).toString()), this);
    if (DialogService::exec(dialog) == QDialog::Accepted && dialog.currentColor().isValid())
        Put(key, ColorText(dialog.currentColor()));
}

void TReportPropertyPanel::ChooseFont() {
    const TReportFont current = JsonFont(QJsonObject{{QStringLiteral("Font"), Value(QStringLiteral("Font"))}},
                                         QStringLiteral("Font"), TReportFont());
    QFontDialog dialog(current.ToQFont(), this);
    if (DialogService::exec(dialog) != QDialog::Accepted)
        return;
    const QFont font = dialog.currentFont();
    QJsonObject json;
    json.insert(QStringLiteral("Name"), font.family());
    json.insert(QStringLiteral("Size"), font.pointSizeF());
    json.insert(QStringLiteral("Bold"), font.bold());
    json.insert(QStringLiteral("Italic"), font.italic());
    json.insert(QStringLiteral("Underline"), font.underline());
    json.insert(QStringLiteral("StrikeOut"), font.strikeOut());
    Put(QStringLiteral("Font"), json);
}

void TReportPropertyPanel::ChoosePicture(const QString &key) {
    QFileDialog dialog(this, QStringLiteral("Obrázek"), QString(),
                       QStringLiteral("Obrázky (*.png *.jpg *.jpeg *.bmp *.gif)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (DialogService::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().front();
    // The engine's image element encodes the picture as the template keeps it.
    TReportImage image;
    if (!image.LoadPicture(fileName)) {
        MessageService::show(
            QStringLiteral("Obrázek %1 nelze načíst.").arg(QDir::toNativeSeparators(fileName)), QString(),
            mb::OK | mb::ICONERROR);
        return;
    }
    QJsonObject json;
    image.WriteProperties(json);
    Put(key, json.value(QStringLiteral("Picture")));
}

void TReportPropertyPanel::BuildExpression(const QString &key) {
    TRow *row = Row(key);
    if (!row || !row->editor->isEnabled())
        return;
    auto *edit = static_cast<QLineEdit *>(row->editor);
    QString text = edit->text();
    if (!ReportExpressionBuilder(text, &m_designer, true, this))
        return;
    edit->setText(text);
    Commit(key);
}
