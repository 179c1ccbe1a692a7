#pragma once
// TReportExpressionBuilder: the designer's expression builder. It edits a text and offers, by
// group, what expressions call: the functions of the engine's library under their group's name
// ("Funkce programu", "Data sestavy", ...) listed by their call pattern with their help below,
// and the fields of the offered datasets ("Datová pole", as ds.F). "&Vložit" or a double click
// puts the chosen item at the cursor. OK returns the text; when asked to check it, a text the
// parser refuses gets the parser's message and the builder stays open with the text.

#include <QtWidgets/QDialog>

#include <memory>

class QListWidgetItem;
class TReportDesigner;
namespace Ui {
class TReportExpressionBuilder;
}

class TReportExpressionBuilder : public QDialog {
    Q_OBJECT
public:
    // The designer offers its datasets' fields (none without a designer).
    TReportExpressionBuilder(const QString &text, const TReportDesigner *designer, bool check,
                             QWidget *parent = nullptr);
    ~TReportExpressionBuilder() override;

    QString Text() const;
    void SetText(const QString &text);
    // The groups shown, in order, and the items of the chosen group as listed.
    QStringList Groups() const;
    void ChooseGroup(const QString &group);
    QStringList Items() const;
    // Chooses an item of the group by its listed text; its help shows below.
    void ChooseItem(const QString &item);
    QString HelpText() const;
    // Puts the chosen item at the cursor.
    void InsertItem();

    void accept() override;

private:
    void FillItems();
    void ShowHelp();

    std::unique_ptr<Ui::TReportExpressionBuilder> m_ui;
    const TReportDesigner *m_designer;
    bool m_check;
};

// Shows the builder over the text (through the door of the modal windows); true when it was
// confirmed, the text then holds the result.
bool ReportExpressionBuilder(QString &text, const TReportDesigner *designer, bool check, QWidget *parent);
