#include "maintenance/UdrzbaDat.h"

#include "forms/FormShowRTF.h"
#include "forms/Progress.h"
#include "lib/TextUtils.h"
#include "platform/core/Application.h"
#include "platform/ui/RtfText.h"
#include "system/FirmaServices.h"
#include "system/SystemApp.h"

#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>

namespace {

const QString kOddelovac = QString(41, u'-');

} // namespace

// ---- the protocol ----------------------------------------------------------------------------

TProtokolUdrzby::TProtokolUdrzby(TfmProgress *progress)
    : m_document(std::make_unique<QTextDocument>()), m_progress(progress) {}

TProtokolUdrzby::~TProtokolUdrzby() = default;

QString TProtokolUdrzby::Text() const {
    return m_document->toPlainText();
}

QByteArray TProtokolUdrzby::Rtf() const {
    return WriteRtf(*m_document);
}

void TProtokolUdrzby::Add(const QString &line, TStyl styl) {
    QTextCursor cursor(m_document.get());
    cursor.movePosition(QTextCursor::End);
    if (!m_document->isEmpty())
        cursor.insertBlock();
    QTextCharFormat format;
    format.setFontWeight(styl == TStyl::Bold || styl == TStyl::RedBold || styl == TStyl::GreenBold
                             ? QFont::Bold
                             : QFont::Normal);
    if (styl == TStyl::Red || styl == TStyl::RedBold)
        format.setForeground(Qt::red);
    else if (styl == TStyl::Blue)
        format.setForeground(Qt::blue);
    else if (styl == TStyl::GreenBold)
        format.setForeground(Qt::darkGreen);
    cursor.insertText(line, format);
}

bool TProtokolUdrzby::StopRequested() const {
    return m_progress && m_progress->Cancelled();
}

void TProtokolUdrzby::OnItemStart(TUdrzbaFirmaItem &item) {
    m_document->clear();
    if (m_progress)
        m_progress->setWindowTitle(m_progress->BaseCaption() + QStringLiteral(" - ") + item.Name);
    Add(QStringLiteral("Protokol o údržbě dat, %1")
            .arg(ApplicationNow().toString(QStringLiteral("d.M.yyyy H:mm:ss"))));
    Add(item.Name, TStyl::Bold);
    Add(kOddelovac);
}

void TProtokolUdrzby::OnCalcPhaseStart(TUdrzbaFirmaItem &) {
    Add(QStringLiteral("Výpočty"), TStyl::Bold);
}

void TProtokolUdrzby::OnSectionBegin(TUdrzbaFirmaItem &, const QString &caption) {
    m_section = caption;
    if (!m_progress)
        return;
    m_progress->laPopisAkce()->setText(caption);
    m_progress->ProgressBar1()->setValue(0);
}

bool TProtokolUdrzby::OnSectionTotal(TUdrzbaFirmaItem &, const QString &, int total, const QString &) {
    if (m_progress) {
        m_progress->ProgressBar1()->setRange(0, std::max(total, 1));
        m_progress->ProgressBar1()->setValue(0);
    }
    return StopRequested();
}

bool TProtokolUdrzby::OnSectionStep(TUdrzbaFirmaItem &, const QString &, int step, const QString &) {
    if (m_progress)
        m_progress->ProgressBar1()->setValue(std::min(step, m_progress->ProgressBar1()->maximum()));
    return StopRequested();
}

void TProtokolUdrzby::OnSectionEnd(TUdrzbaFirmaItem &item, const QStringList &warnings, qint64,
                                   const QStringList &critical, const QStringList &errors) {
    const bool zastaveno = item.CalcState == usStopped;
    if (critical.isEmpty() && errors.isEmpty() && warnings.isEmpty() && !zastaveno) {
        if (!item.Options.LogOnlyErrors)
            Add(m_section);
        return;
    }
    Add(m_section, item.Options.LogOnlyErrors ? TStyl::Normal : TStyl::Bold);
    const auto seznam = [&](const QStringList &radky, const char *nadpis, TStyl styl) {
        if (radky.isEmpty())
            return;
        Add(u' ' + QString::fromUtf8(nadpis).arg(radky.size()), styl);
        if (item.Options.CheckRecords)
            for (int i = 0; i < radky.size(); ++i)
                Add(QStringLiteral("  %1) %2").arg(i + 1).arg(radky[i]));
    };
    seznam(critical, "kritické chyby: %1", TStyl::Red);
    seznam(errors, "chyby: %1", TStyl::Red);
    seznam(warnings, "varování: %1", TStyl::Blue);
    if (zastaveno)
        Add(QStringLiteral("Proces byl přerušen uživatelem"), TStyl::RedBold);
}

void TProtokolUdrzby::OnMessage(TUdrzbaFirmaItem &, const QString &context, const QString &text) {
    if (!context.isEmpty()) {
        Add(QStringLiteral("  ") + context);
        Add(QStringLiteral("    ") + FlattenText(text), TStyl::Red);
    } else {
        Add(FlattenText(text), TStyl::RedBold);
    }
}

void TProtokolUdrzby::OnCalcPhaseEnd(TUdrzbaFirmaItem &) {
    Add(kOddelovac);
}

void TProtokolUdrzby::OnItemEnd(TUdrzbaFirmaItem &item) {
    if (m_progress)
        m_progress->setWindowTitle(m_progress->BaseCaption());
    Add(QStringLiteral("Konec protokolu"), TStyl::Bold);
    const TUdrzbaVerdikt verdikt = item.Verdikt();
    for (const QString &radek : {verdikt.Stav, verdikt.Rada})
        if (!radek.isEmpty())
            Add(radek, verdikt.Problem ? TStyl::RedBold : TStyl::GreenBold);
    Add(QStringLiteral("Nastavení"));
    const TUdrzbaOptions &o = item.Options;
    const std::pair<QString, bool> nastaveni[] = {
        {o.RebuildAll ? QStringLiteral("rekonstruovat všechny") : QStringLiteral("rekonstruovat poškozené"),
         true},
        {QStringLiteral("odstranit záznamy bez nadřízeného záznamu"), o.RemoveOrphans},
        {QStringLiteral("komprimovat"), o.PackTables},
        {QStringLiteral("zkontrolovat záznamy na chyby a varování"), o.CheckRecords},
        {QStringLiteral("znovu zaúčtovat"), o.Repost},
        {QStringLiteral("zkrácený protokol"), o.LogOnlyErrors}};
    for (const auto &[popis, zapnuto] : nastaveni)
        Add(QStringLiteral("  ") + PadSpaceRight(popis, 45) + u' ' + BoolToAnoNe(zapnuto));
    Add(QStringLiteral("Doba provádění: %1").arg(item.ElapsedText()));
    Add(kOddelovac);
}

// ---- the unit's run --------------------------------------------------------------------------

bool TUdrzbaDat::UdrzbaDat(const TUdrzbaFirmy &udrzba) {
    TUdrzbaFirmaItem item(udrzba.ID, udrzba.Oznaceni, udrzba.LocalDataDir, udrzba.DataDir);
    const TUdrzbaOptions options = TUdrzbaOptions::FromArray(udrzba.Options);
    auto *progress = CreateForm<TfmProgress>();
    TProtokolUdrzby protokol(progress);
    try {
        progress->Start(
            QStringLiteral("Údržba dat"), QStringLiteral("Probíhá údržba dat"), 1,
            [&](int, int, TfmProgress &) {
                item.Run(options, &protokol);
                return true;
            },
            1);
        if (udrzba.Left >= 0 && udrzba.Top >= 0)
            progress->move(udrzba.Left, udrzba.Top);
        progress->KeepOnScreen();
        progress->ShowModal();
    } catch (...) {
        progress->CloseForm();
        throw;
    }
    progress->CloseForm();
    const TUdrzbaVerdikt verdikt = item.Verdikt();
    // The mode asks the window to go by itself after a run without a problem; a problem is
    // always shown.
    if (udrzba.Mode == 0 || verdikt.Problem)
        ShowRtfText(QStringLiteral("Protokol o údržbě dat %1").arg(item.Name),
                    QString::fromLatin1(protokol.Rtf()));
    return item.OverallState() == usFinished && item.CalcResult < ucrCritical;
}

void RegisterMaintenance() {
    SystemApp().Providers().UdrzbaDat.Register(std::make_unique<TUdrzbaDat>());
}
