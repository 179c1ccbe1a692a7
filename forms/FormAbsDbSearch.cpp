// The search entry of the data form: F3 starts the fast search (or the search dialog), the
// search edit over the status line, and the next or previous match of the last fast search.

#include "forms/FastSearch.h"
#include "forms/FormAbsDb.h"
#include "forms/FormsProviders.h"
#include "forms/Logging.h"
#include "lib/DataSetUtils.h"
#include "lib/WaitCursor.h"
#include "platform/core/Formatting.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"

#include "ui_FormAbsDb.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStatusBar>

QWidget *TfmAbsDb::paFastSearch() const {
    return m_ui->paFastSearch;
}

QLineEdit *TfmAbsDb::edFastSearch() const {
    return m_ui->edFastSearch;
}

QLabel *TfmAbsDb::laSearchFieldName() const {
    return m_ui->laSearchFieldName;
}

void TfmAbsDb::StartSearch() {
    TDataSet *ds = ActiveDataSet();
    if (ds && (ds->State() == dsEdit || ds->State() == dsInsert))
        ds->Post();
    if (m_fastSearch.active) {
        EndFastSearch(true);
        FormsProviders().Views().SearchActiveField(*this);
        return;
    }
    StartFastSearch(true);
}

void TfmAbsDb::StartFastSearch(bool on) {
    if (!on) {
        EndFastSearch(false);
        return;
    }
    TField *field = ActiveField();
    TDataSource *source = ActiveDataSource();
    TDataSet *ds = source ? source->DataSet() : nullptr;
    if (!field || !ds || !ds->Active() || field->DataSet() != ds || !IsDataNonBlobField(field)) {
        FormsProviders().Views().SearchActiveField(*this);
        return;
    }
    m_fastSearch.active = true;
    m_fastSearch.search = std::make_unique<THledani>(source);
    m_fastSearch.start = ds->GetBookmark();
    m_fastSearch.fieldName = field->FieldName();
    m_fastSearch.search->SetCondition(field->FieldName(), field->AsString());
    m_ui->laSearchFieldName->setText(field->DisplayLabel() + QStringLiteral(" =  "));
    const QColor background = m_ui->StatusBar1->palette().color(QPalette::Window);
    m_ui->paFastSearch->setStyleSheet(QStringLiteral("background-color: %1;").arg(background.name()));
    LayoutFastSearch();
    ++m_fastSearch.suppress;
    if (field->DataType() == ftBoolean)
        m_ui->edFastSearch->setText(field->AsBoolean() ? QStringLiteral("ano") : QStringLiteral("ne"));
    else
        m_ui->edFastSearch->setText(field->Text());
    --m_fastSearch.suppress;
    m_fastSearch.startText = m_ui->edFastSearch->text();
    m_ui->paFastSearch->show();
    m_ui->paFastSearch->raise();
    ds->First();
    const int right = m_ui->paFastSearch->x() + m_ui->edFastSearch->x() + 30;
    if (m_ui->edFastSearch->isVisible() && right < width()) {
        m_fastSearch.previous = QApplication::focusWidget();
        m_ui->edFastSearch->setFocus();
        m_ui->edFastSearch->selectAll();
        return;
    }
    // No room for the edit: the dialog searches instead.
    EndFastSearch(true);
    FormsProviders().Views().SearchActiveField(*this);
}

void TfmAbsDb::LayoutFastSearch() {
    // Over the last status panel: from the end of the others to 15 pixels before the right edge.
    QWidget *bar = m_ui->paStatusBar;
    const int left = m_ui->StatusPanel2->mapTo(bar, QPoint(0, 0)).x() + 3;
    m_ui->paFastSearch->setGeometry(left, 3, qMax(0, bar->width() - left - 15), qMax(0, bar->height() - 4));
}

void TfmAbsDb::edFastSearchChange() {
    if (!m_fastSearch.active || m_fastSearch.suppress > 0 || !m_fastSearch.search)
        return;
    TDataSource *source = m_fastSearch.search->DataSource();
    TDataSet *ds = m_fastSearch.search->DataSet();
    TField *field = ds ? ds->FindField(m_fastSearch.fieldName) : nullptr;
    if (!field || !ds->Active())
        return;
    const QString text = m_ui->edFastSearch->text();
    // What the history keeps of the search: the field and the text typed.
    m_fastSearch.search->SetCondition(field->FieldName(), text);
    const std::optional<TFFilter> condition = FastSearchCondition(field, text);
    if (!condition)
        return; // a date that does not read: nothing searched, the record stays
    m_searchCondition = condition;
    m_searchSource = source;
    if (!FastSearchByIndex(ds, field, text)) {
        const WaitCursor wait;
        FindFastSearchMatch(ds, *condition, TDataSet::TScanFrom::Current);
        return;
    }
    THledani byIndex(source);
    QString value = text;
    if (field->DataType() == ftDate || field->DataType() == ftDateTime) {
        TDateTime date;
        TryStrToDate(text.trimmed(), date);
        value = FormatDateTime(FormatSettings::ShortDateFormat.toString(), date);
    }
    byIndex.SetCondition(field->FieldName(), value);
    byIndex.SetOptions(false, false);
    byIndex.Search();
}

void TfmAbsDb::EndFastSearch(bool accept) {
    if (!m_fastSearch.active)
        return;
    m_fastSearch.active = false;
    std::unique_ptr<THledani> search = std::move(m_fastSearch.search);
    TDataSet *ds = search ? search->DataSet() : nullptr;
    if (accept && search) {
        THledaniHist history(search->DataSource());
        history.Load();
        history.Add(*search);
    } else if (!accept && ds && ds->Active() && !m_fastSearch.start.isEmpty() &&
               ds->CompareBookmarks(ds->GetBookmark(), m_fastSearch.start) != 0) {
        try {
            ds->GotoBookmark(m_fastSearch.start);
        } catch (const std::exception &e) {
            // The record of the start is gone; the table stays where the search left it.
            qCWarning(lcForms).noquote() << "the fast search did not return to its start:" << MessageOf(e);
        }
    }
    m_fastSearch.start.clear();
    m_fastSearch.fieldName.clear();
    const QPointer<QWidget> previous = m_fastSearch.previous;
    m_fastSearch.previous = nullptr;
    m_ui->paFastSearch->hide();
    if (previous)
        previous->setFocus();
}

bool TfmAbsDb::IsFastSearchKey(const QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_F3:
        return true;
    default:
        return false;
    }
}

void TfmAbsDb::edFastSearchKeyDown(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        EndFastSearch(m_ui->edFastSearch->text() != m_fastSearch.startText);
        break;
    case Qt::Key_Escape:
        EndFastSearch(false);
        break;
    case Qt::Key_F3:
        break;
    default: // the arrows and pages keep the record found; the table does not move by them
        EndFastSearch(true);
        break;
    }
}

void TfmAbsDb::edFastSearchExit() {
    if (!m_fastSearch.active)
        return;
    // The focus went elsewhere than back to where it came from: it stays there.
    QWidget *now = QApplication::focusWidget();
    if (now && now != m_fastSearch.previous.data())
        m_fastSearch.previous = nullptr;
    EndFastSearch(true);
}

bool TfmAbsDb::HasSearchCondition() const {
    return m_searchCondition.has_value() && m_searchSource && m_searchSource->DataSet();
}

bool TfmAbsDb::SearchNext(bool forward) {
    if (!HasSearchCondition())
        return false;
    const WaitCursor wait;
    return FindFastSearchMatch(m_searchSource->DataSet(), *m_searchCondition,
                               forward ? TDataSet::TScanFrom::Next : TDataSet::TScanFrom::Prior);
}
