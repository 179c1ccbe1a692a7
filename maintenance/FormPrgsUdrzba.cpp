/*
 * Runs maintenance over a list of data items in a modal window and shows its progress, results and
 * protocols. SpustUdrzbu creates the window and hands it the items through Prepare; showing it
 * queues RunMaintenance, which passes a TUdalosti to the items' Run. Those events write the
 * protocol into the rich edit, move the progress controls and report m_stopRequested, which the
 * button sets. m_running keeps the window open and the protocol untouched by clicks until the run
 * is over. Afterwards the same button closes the window, and a click on a line loads that item's
 * saved protocol.
 */
#include "maintenance/FormPrgsUdrzba.h"

#include "lib/AskValue.h"
#include "lib/DataSetUtils.h"
#include "lib/ExternalPrograms.h"
#include "lib/FileUtils.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "maintenance/Logging.h"
#include "maintenance/UdrzbaDat.h"
#include "maintenance/UdrzbaItems.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/RtfText.h"
#include "system/MakerContacts.h"
#include "system/PrgParam.h"
#include "system/SystemApp.h"
#include "ui_FormPrgsUdrzba.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>

// ---- the status images -----------------------------------------------------------------------

QIcon UdrzbaStatusIcon(int index) {
    // Draws a 16 by 16 image for the index that UpdateLine gets from UdrzbaImageIndex; an index
    // outside 0 to 6 gives an empty icon.
    constexpr int size = 16;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel is left free on each side (1 + 14 = 15), so that the outline drawn along the edge
    // is not cut off.
    const QRectF box(1, 1, size - 2, size - 2);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(11);
    p.setFont(font);
    const auto circle = [&](const QColor &color, const QString &mark) {
        p.setPen(color.darker(140));
        p.setBrush(color);
        p.drawEllipse(box);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, mark);
    };
    const auto tick = [&](const QColor &color) {
        p.setPen(QPen(color, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{{3, 8.5}, {6.5, 12}, {13, 4}});
    };
    switch (index) {
    case 0: // errors
        circle(QColor(0xd0, 0x20, 0x20), QStringLiteral("!"));
        break;
    case 1: // without problems
        tick(QColor(0x20, 0x90, 0x30));
        break;
    case 2: { // data not accessible: a no-entry sign
        p.setPen(QColor(0x90, 0x10, 0x10));
        p.setBrush(QColor(0xc0, 0x20, 0x20));
        p.drawEllipse(box);
        p.fillRect(QRectF(3.5, 6.5, 9, 3), Qt::white);
        break;
    }
    case 3: // stopped by the user
        p.setPen(QColor(0xa0, 0x60, 0x00));
        p.setBrush(QColor(0xf0, 0x90, 0x10));
        p.drawRoundedRect(box, 3, 3);
        p.fillRect(QRectF(5, 5, 6, 6), Qt::white);
        break;
    case 4: // running
        circle(QColor(0x30, 0x60, 0xc0), QStringLiteral("»"));
        break;
    case 5: // tables repaired: the tick over a repair mark
        // The mark is painted first so that the tick lies over it; tick() sets a pen of its own,
        // so NoPen does not last.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x60, 0xa0, 0xe0));
        p.drawEllipse(QRectF(8, 8, 7, 7));
        tick(QColor(0x20, 0x90, 0x30));
        break;
    case 6: { // warnings only
        QPainterPath triangle;
        triangle.moveTo(8, 1);
        triangle.lineTo(15, 14.5);
        triangle.lineTo(1, 14.5);
        triangle.closeSubpath();
        p.setPen(QColor(0xa0, 0x80, 0x00));
        p.setBrush(QColor(0xf5, 0xc8, 0x10));
        p.drawPath(triangle);
        p.setPen(Qt::black);
        p.drawText(QRectF(1, 3, 14, 12), Qt::AlignCenter, QStringLiteral("!"));
        break;
    }
    default:
        return QIcon();
    }
    // The painter must let go of the pixmap before the icon takes it.
    p.end();
    return QIcon(pixmap);
}

// ---- the events of the run -------------------------------------------------------------------

// The protocol of the running item written into the window's rich edit, and the window's own
// display of the events: caption, list line, current step, stop request.
class TfmPrgsUdrzba::TUdalosti : public TProtokolUdrzby {
public:
    // The base writes into the document of the window's rich edit, so its text appears as it is
    // written. The document comes from the parameter w, as the member w is set only after the base
    // is built.
    explicit TUdalosti(TfmPrgsUdrzba &w) : TProtokolUdrzby(w.m_ui->rePrubeh->document()), w(w) {}

    void OnItemStart(TUdrzbaFirmaItem &item) override {
        w.setWindowTitle(w.BaseCaption() + QStringLiteral(" - ") + item.Name);
        TProtokolUdrzby::OnItemStart(item);
        // Row i belongs to item i, so the item's address gives the row. Selecting it from code
        // emits no itemClicked and loads no protocol.
        for (int i = 0; i < w.m_items->Count(); ++i)
            if (w.m_items->Item(i) == &item)
                w.m_ui->lbObsah->setCurrentItem(w.m_ui->lbObsah->topLevelItem(i));
        w.UpdateLine(item);
    }
    // The table check: the events of the item's check phase (the same operations of the item's
    // events).
    void OnCheckPhaseStart(TUdrzbaFirmaItem &item) {
        TProtokolUdrzby::OnCheckPhaseStart(item);
        w.ClearStep();
        w.UpdateLine(item);
    }
    void OnTableStart(TUdrzbaFirmaItem &item, const QString &table) {
        w.m_ui->laJobTitle->setText(table);
        w.m_ui->laJobSubtitle1->clear();
        w.m_ui->laJobSubtitle2->clear();
        w.m_ui->pbJob->setRange(0, 100);
        w.m_ui->pbJob->setValue(0);
        TProtokolUdrzby::OnTableStart(item, table);
    }
    bool OnOperation(TUdrzbaFirmaItem &, const QString &text) {
        w.m_ui->laJobSubtitle1->setText(text);
        // True reports the user's request to stop; OnProgress, OnSectionTotal and OnSectionStep
        // answer in the same way.
        return w.m_stopRequested;
    }
    bool OnProgress(TUdrzbaFirmaItem &, int percent, const QString &text) {
        w.m_ui->laJobSubtitle2->setText(text);
        w.m_ui->pbJob->setRange(0, 100);
        w.m_ui->pbJob->setValue(std::clamp(percent, 0, 100));
        return w.m_stopRequested;
    }
    void OnFolderEnd(TUdrzbaFirmaItem &) { w.ClearStep(); }
    void OnCheckPhaseEnd(TUdrzbaFirmaItem &item) {
        TProtokolUdrzby::OnCheckPhaseEnd(item);
        w.m_ui->laJobTitle->setText(QStringLiteral("Probíhá připojování dat"));
    }
    void OnCalcPhaseStart(TUdrzbaFirmaItem &item) override {
        TProtokolUdrzby::OnCalcPhaseStart(item);
        w.UpdateLine(item);
    }
    void OnSectionBegin(TUdrzbaFirmaItem &item, const QString &caption) override {
        TProtokolUdrzby::OnSectionBegin(item, caption);
        w.m_ui->pbJob->setValue(0);
        w.m_ui->laJobTitle->setText(caption);
        w.m_ui->laJobSubtitle1->clear();
        w.m_ui->laJobSubtitle2->clear();
    }
    bool OnSectionTotal(TUdrzbaFirmaItem &, const QString &text1, int total, const QString &text2) override {
        // A range of 0 to 0 would turn the bar into a busy indicator, so a total of 0 becomes 0 to
        // 1.
        w.m_ui->pbJob->setRange(0, std::max(total, 1));
        w.m_ui->laJobSubtitle1->setText(text1);
        w.m_ui->laJobSubtitle2->setText(text2);
        return w.m_stopRequested;
    }
    bool OnSectionStep(TUdrzbaFirmaItem &, const QString &text1, int step, const QString &text2) override {
        // QProgressBar ignores a value above its maximum, so the step is held to it: step 12 of 10
        // shows a full bar.
        w.m_ui->pbJob->setValue(std::min(step, w.m_ui->pbJob->maximum()));
        w.m_ui->laJobSubtitle1->setText(text1);
        w.m_ui->laJobSubtitle2->setText(text2);
        return w.m_stopRequested;
    }
    void OnSectionEnd(TUdrzbaFirmaItem &item, const QStringList &warnings, qint64 elapsedMs,
                      const QStringList &critical, const QStringList &errors) override {
        w.ClearStep();
        TProtokolUdrzby::OnSectionEnd(item, warnings, elapsedMs, critical, errors);
        w.ScrollToCaret();
    }
    void OnMessage(TUdrzbaFirmaItem &item, const QString &context, const QString &text) override {
        TProtokolUdrzby::OnMessage(item, context, text);
        w.ScrollToCaret();
    }
    void OnItemEnd(TUdrzbaFirmaItem &item) override {
        w.setWindowTitle(w.BaseCaption());
        // The base sees the end of the item first, so that whatever it adds is in the protocol
        // when SaveProtocol writes the file.
        TProtokolUdrzby::OnItemEnd(item);
        const QString file = SaveProtocol(item, SystemApp().PrgParam().GetWrkDir());
        // Kept by the item's address; an empty name records that there is no file to show or
        // attach.
        w.m_protocolFiles.insert(&item, file);
        if (file.isEmpty())
            QApplication::beep(); // the run goes on without this item's file
        w.UpdateLine(item);
    }

private:
    TfmPrgsUdrzba &w;
};

// ---- the window ------------------------------------------------------------------------------

TfmPrgsUdrzba::TfmPrgsUdrzba(QWidget *parent) : TfmAbs(parent), m_ui(std::make_unique<Ui::fmPrgsUdrzba>()) {
    setWindowFlags(windowFlags() | Qt::Dialog);
    setObjectName(QStringLiteral("fmPrgsUdrzba"));
}

TfmPrgsUdrzba::~TfmPrgsUdrzba() = default;

void TfmPrgsUdrzba::SetupDesign() {
    m_ui->setupUi(this);
    // OnItemStart adds the item's name to this caption and OnItemEnd sets it back.
    SetBaseCaption(windowTitle());
    m_ui->rePrubeh->clear();
    QHeaderView *header = m_ui->lbObsah->header();
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    const int imageHeight = 16;
    m_ui->lbObsah->setIconSize(QSize(imageHeight, imageHeight));
    ShowStep(false);
    m_ui->laUdrzbaStatus1->hide();
    m_ui->laUdrzbaStatus2->hide();
    // These work with a finished protocol, so RunMaintenance enables them after the run.
    for (QPushButton *b : {m_ui->btMailTo, m_ui->btTisk, m_ui->btUlozit})
        b->setEnabled(false);
    // The protocol is seen while it is written.
    m_ui->PageControl1->setCurrentWidget(m_ui->tsProtokol);
    connect(m_ui->btStornoOK, &QPushButton::clicked, this, [this] { btStornoOKClick(); });
    connect(m_ui->btUlozit, &QPushButton::clicked, this, [this] { btUlozitClick(); });
    connect(m_ui->btTisk, &QPushButton::clicked, this, [this] { btTiskClick(); });
    connect(m_ui->btMailTo, &QPushButton::clicked, this, [this] { btMailToClick(); });
    connect(m_ui->lbObsah, &QTreeWidget::itemClicked, this, [this] { ShowSelectedProtocol(); });
    connect(m_ui->lbObsah, &QTreeWidget::itemDoubleClicked, this,
            [this] { m_ui->PageControl1->setCurrentWidget(m_ui->tsProtokol); });
    connect(m_ui->PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (m_ui->PageControl1->currentWidget() == m_ui->tsProtokol) {
            // ScrollToCaret follows the text only while the edit has the focus, so opening the
            // page gives it the focus.
            m_ui->rePrubeh->setFocus();
            m_ui->rePrubeh->ensureCursorVisible();
        }
    });
}

void TfmPrgsUdrzba::LoadFromIni(TExIniFile &ini) {
    TfmAbs::LoadFromIni(ini);
    const QString section = GetIniSection();
    // -1 stands for a width not stored yet; SizeColumns then works it out.
    m_wCas = ini.ReadInteger(section, QStringLiteral("WCas"), -1);
    m_wVysl = ini.ReadInteger(section, QStringLiteral("WVysl"), -1);
}

void TfmPrgsUdrzba::SizeColumns() {
    // The time column fits "00:00:00", the result takes half of the rest; the name gets what
    // remains (the last section follows the header's width).
    QHeaderView *header = m_ui->lbObsah->header();
    const int cas =
        m_wCas > 0 ? m_wCas : m_ui->lbObsah->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 12;
    // The list's page may not be laid out yet: the page in view has its size.
    const QWidget *strana = m_ui->PageControl1->currentWidget();
    const QMargins okraje = m_ui->layObsah->contentsMargins();
    const int sirka = strana->width() - okraje.left() - okraje.right() - 2 * m_ui->lbObsah->frameWidth();
    // With 500 pixels and a time column of 60 the result gets (500 - 60) / 2 = 220 and the name
    // the other 220. Stored widths can leave too little for the name, so it gets at least 60.
    const int vysl = m_wVysl > 0 ? m_wVysl : (sirka - cas) / 2;
    header->resizeSection(0, std::max(60, sirka - vysl - cas));
    header->resizeSection(1, vysl);
    header->resizeSection(2, cas);
}

void TfmPrgsUdrzba::SaveToIni(TExIniFile &ini) {
    TfmAbs::SaveToIni(ini);
    const QString section = GetIniSection();
    // The name column is not stored, as SizeColumns gives it what the other two leave.
    ini.WriteInteger(section, QStringLiteral("WVysl"), m_ui->lbObsah->header()->sectionSize(1));
    ini.WriteInteger(section, QStringLiteral("WCas"), m_ui->lbObsah->header()->sectionSize(2));
}

QTabWidget *TfmPrgsUdrzba::PageControl1() const {
    return m_ui->PageControl1;
}
QTreeWidget *TfmPrgsUdrzba::lbObsah() const {
    return m_ui->lbObsah;
}
QTextEdit *TfmPrgsUdrzba::rePrubeh() const {
    return m_ui->rePrubeh;
}
QLabel *TfmPrgsUdrzba::laJobTitle() const {
    return m_ui->laJobTitle;
}
QLabel *TfmPrgsUdrzba::laUdrzbaStatus1() const {
    return m_ui->laUdrzbaStatus1;
}
QLabel *TfmPrgsUdrzba::laUdrzbaStatus2() const {
    return m_ui->laUdrzbaStatus2;
}
QProgressBar *TfmPrgsUdrzba::pbJob() const {
    return m_ui->pbJob;
}
QPushButton *TfmPrgsUdrzba::btStornoOK() const {
    return m_ui->btStornoOK;
}
QPushButton *TfmPrgsUdrzba::btMailTo() const {
    return m_ui->btMailTo;
}
QPushButton *TfmPrgsUdrzba::btTisk() const {
    return m_ui->btTisk;
}
QPushButton *TfmPrgsUdrzba::btUlozit() const {
    return m_ui->btUlozit;
}

void TfmPrgsUdrzba::Prepare(TUdrzbaItems &items, const TUdrzbaOptions &options, bool autoClose) {
    // Only the address is kept, so the items must live until the window is done with them. It is
    // set before the loop because UpdateLine does nothing without it.
    m_items = &items;
    m_options = options;
    m_autoClose = autoClose;
    m_ui->lbObsah->clear();
    for (int i = 0; i < items.Count(); ++i) {
        // One row per item in the same order; UpdateLine, SelectedItem and OnItemStart rely on
        // equal indexes.
        auto *line = new QTreeWidgetItem(m_ui->lbObsah);
        line->setText(0, items.Item(i)->Name);
        UpdateLine(*items.Item(i));
    }
}

void TfmPrgsUdrzba::showEvent(QShowEvent *event) {
    TfmAbs::showEvent(event);
    if (!m_started)
        SizeColumns();
    // The run starts once the window is on the screen, so that it is painted first; a window
    // closed before that (its items are gone with its caller) starts nothing.
    if (!m_started && m_items)
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                RunMaintenance();
        });
}

void TfmPrgsUdrzba::closeEvent(QCloseEvent *event) {
    // Run is still on the call stack and its events use this window, so closing has to wait; the
    // way out is the stop button.
    if (m_running) {
        event->ignore();
        return;
    }
    TfmAbs::closeEvent(event);
}

void TfmPrgsUdrzba::ShowStep(bool visible) {
    for (QWidget *w : std::initializer_list<QWidget *>{m_ui->laJobTitle, m_ui->laJobSubtitle1,
                                                       m_ui->laJobSubtitle2, m_ui->pbJob})
        w->setVisible(visible);
}

void TfmPrgsUdrzba::ClearStep() {
    m_ui->laJobTitle->clear();
    m_ui->laJobSubtitle1->clear();
    m_ui->laJobSubtitle2->clear();
    m_ui->pbJob->setRange(0, 100);
    m_ui->pbJob->setValue(0);
}

void TfmPrgsUdrzba::RunMaintenance() {
    // Showing the window again before the timer fires may queue a second call; m_started lets the
    // first one through and is not reset, so a window runs once.
    if (m_started || !m_items)
        return;
    m_started = true;
    {
        // Lives until the end of the block, so it covers the run and the verdict but not the
        // closing message and the wait for the user.
        WaitCursor wait;
        m_running = true;
        m_stopRequested = false;
        ClearStep();
        ShowStep(true);
        UpdateStorno();
        TUdalosti udalosti(*this);
        try {
            m_items->Run(m_options, &udalosti);
        } catch (const std::exception &e) {
            // The items handle the errors of the data; what leaves the run is the program's.
            qCWarning(lcMaintenance).noquote() << "the maintenance run failed:" << MessageOf(e);
            // The code goes on after a failure, so the verdict is shown and m_running is cleared;
            // otherwise the window could not be closed.
            MsgError(QString(), MessageOf(e));
        }
        ShowStep(false);
        const TUdrzbaVerdikt verdikt = m_items->Verdikt();
        // A problem keeps the window open even if the caller asked for it to close by itself, so
        // that the result can be read.
        if (verdikt.Problem)
            m_autoClose = false;
        const QString barva =
            verdikt.Problem ? QStringLiteral("color: #d00000") : QStringLiteral("color: #008000");
        m_ui->laUdrzbaStatus1->setStyleSheet(barva + QStringLiteral("; font-weight: bold"));
        m_ui->laUdrzbaStatus2->setStyleSheet(barva);
        m_ui->laUdrzbaStatus1->setText(verdikt.Stav);
        m_ui->laUdrzbaStatus2->setText(verdikt.Rada);
        m_ui->laUdrzbaStatus1->show();
        m_ui->laUdrzbaStatus2->setVisible(!verdikt.Rada.isEmpty());
        if (verdikt.Problem)
            QApplication::beep();
        m_stopRequested = false;
        m_running = false;
    }
    // A confirmed stop had disabled the button; it comes back only now that m_running is false.
    UpdateStorno();
    for (QPushButton *b : {m_ui->btMailTo, m_ui->btTisk, m_ui->btUlozit})
        b->setEnabled(true);
    // Events redraw the line of their own item; this pass also brings items that got none up to
    // date.
    for (int i = 0; i < m_items->Count(); ++i)
        UpdateLine(*m_items->Item(i));
    // The user learns at once that the unit they worked in is closed now.
    if (!m_items->ChybaNavratu().isEmpty())
        MsgError(QString(), m_items->ChybaNavratu());
    if (m_autoClose) {
        SetModalResult(mrOk);
        return;
    }
    m_ui->btStornoOK->setText(QStringLiteral("&OK"));
    m_ui->btStornoOK->setToolTip(QStringLiteral("Zavře okno"));
    m_ui->btStornoOK->setFocus();
}

void TfmPrgsUdrzba::UpdateStorno() {
    // Off only between a confirmed stop and the end of the run: running with no request, or not
    // running at all, leaves it on.
    m_ui->btStornoOK->setEnabled(!m_running || !m_stopRequested);
}

void TfmPrgsUdrzba::btStornoOKClick() {
    if (!m_running) {
        SetModalResult(mrOk);
        return;
    }
    if (m_stopRequested)
        return;
    // Setting the flag stops nothing by itself; the run learns of it from the next event that
    // returns it. After a No it stays false and the user can ask again.
    m_stopRequested =
        MsgQuestion(windowTitle(), QStringLiteral("Opravdu chcete ukončit zpracování?"), mb::YESNO) == IDYES;
    UpdateStorno();
}

void TfmPrgsUdrzba::UpdateLine(const TUdrzbaFirmaItem &item) {
    if (!m_items)
        return;
    for (int i = 0; i < m_items->Count(); ++i) {
        // Found by address, so the item must be one of those given to Prepare; for another nothing
        // happens.
        if (m_items->Item(i) != &item)
            continue;
        QTreeWidgetItem *line = m_ui->lbObsah->topLevelItem(i);
        if (!line)
            return;
        const TUdrzbaVerdikt verdikt = item.Verdikt();
        const int stav = item.OverallState();
        line->setIcon(0, UdrzbaStatusIcon(UdrzbaImageIndex(stav, item.CheckResult, item.CalcResult)));
        line->setText(1, verdikt.Kratky);
        line->setText(2, item.ElapsedText());
        // A problem turns the line red once the item is finished or stopped; before that the icon
        // and the text alone can show it.
        const bool cervene = verdikt.Problem && (stav == usFinished || stav == usStopped);
        for (int c = 0; c < 3; ++c)
            line->setForeground(c, cervene ? QBrush(Qt::red) : palette().brush(QPalette::WindowText));
    }
}

TUdrzbaFirmaItem *TfmPrgsUdrzba::SelectedItem() const {
    // Without a current line the index is -1 and the result nullptr, which ShowSelectedProtocol
    // and the buttons take as nothing to do.
    const int i = m_ui->lbObsah->indexOfTopLevelItem(m_ui->lbObsah->currentItem());
    return m_items && i >= 0 && i < m_items->Count() ? m_items->Item(i) : nullptr;
}

void TfmPrgsUdrzba::ScrollToCaret() {
    // Without the focus the view stays where the user scrolled it.
    if (m_ui->rePrubeh->hasFocus())
        m_ui->rePrubeh->ensureCursorVisible();
}

void TfmPrgsUdrzba::ShowSelectedProtocol() {
    // During the run the edit holds the protocol being written, and clearing it would wipe what
    // SaveProtocol is to store.
    if (m_running)
        return;
    m_ui->rePrubeh->clear();
    const TUdrzbaFirmaItem *item = SelectedItem();
    if (!item)
        return;
    QFile file(ProtocolFile(*item));
    // An empty name or a file that does not open leaves the edit empty, without a message.
    if (!file.fileName().isEmpty() && file.open(QIODevice::ReadOnly))
        ReadRtf(file.readAll(), *m_ui->rePrubeh->document());
}

void TfmPrgsUdrzba::btUlozitClick() {
    const TUdrzbaFirmaItem *item = SelectedItem();
    if (!item)
        return;
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("rtf"));
    dialog.setNameFilter(QStringLiteral("Soubory RTF (*.rtf)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QString exporty = SystemApp().PrgParam().GetExportyDir();
    // The folder is made first, so that the dialog has an existing one to start in.
    QDir().mkpath(exporty);
    dialog.setDirectory(exporty);
    dialog.selectFile(QDir(exporty).filePath(QFileInfo(ProtocolFile(*item)).fileName()));
    if (DialogService::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Saves the document on show; the selected item only supplied the suggested name.
    SaveBytesToFile(dialog.selectedFiles().constFirst(), WriteRtf(*m_ui->rePrubeh->document()));
}

void TfmPrgsUdrzba::btTiskClick() {
    const TUdrzbaFirmaItem *item = SelectedItem();
    if (!item)
        return;
    // The default printer, as the button says: no printer dialog.
    QPrinter printer;
    printer.setDocName(item->Name);
    // Prints the document on show as well, with the item giving just the name of the print job.
    m_ui->rePrubeh->document()->print(&printer);
}

void TfmPrgsUdrzba::btMailToClick() {
    const TUdrzbaFirmaItem *item = SelectedItem();
    if (!item)
        return;
    QString error;
    const QString file = ProtocolFile(*item);
    // An item without a saved file is still mailed, with an empty attachment list; the error is
    // shown when SendEmail returns false.
    if (!SendEmail(MakerContacts().EmailPodpora, QStringLiteral("Protokol o údržbě dat %1").arg(item->Name),
                   QString(), file.isEmpty() ? QStringList() : QStringList{file}, true, error))
        MsgError(QString(), error);
    activateWindow();
}

// ---- the run ---------------------------------------------------------------------------------

void SpustUdrzbu(TUdrzbaItems &items, const TUdrzbaOptions &options, bool autoClose, int left, int top) {
    auto *window = CreateForm<TfmPrgsUdrzba>(QApplication::activeWindow());
    try {
        window->Prepare(items, options, autoClose);
        // A negative left or top leaves the window where it was placed.
        if (left >= 0 && top >= 0)
            window->move(left, top);
        // Comes after the move, so that a given position off the screen is dealt with as well.
        window->KeepOnScreen();
        window->ShowModal();
    } catch (...) {
        // CloseForm is reached on both ways out of the modal window; the exception then goes on to
        // the caller.
        window->CloseForm();
        throw;
    }
    window->CloseForm();
}
