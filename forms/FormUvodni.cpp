/*
 * Builds, sizes and places a frameless start window with a picture, version labels and a progress
 * bar. SetupDesign creates the widgets and calls SetupPicture, where TfmUvodniDU supplies its
 * picture and label positions. FormCreate then derives the window size from that picture through
 * Layout. LoadFromIni and the centring methods read the current size, so they give the right place
 * only after Layout.
 */
#include "forms/FormUvodni.h"

#include "ui_FormUvodni.h"

#include "lib/IniFiles.h"
#include "system/PrgParam.h"
#include "system/ProgramVariant.h"
#include "system/SystemApp.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>

TfmAbsUvodni::TfmAbsUvodni(QWidget *parent) : TfmAbs(parent), m_ui(std::make_unique<Ui::fmAbsUvodni>()) {
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
}

TfmAbsUvodni::~TfmAbsUvodni() = default;

void TfmAbsUvodni::SetupDesign() {
    m_ui->setupUi(this);
    // Must follow setupUi, as it works on the widgets created there.
    SetupPicture();
}

QString TfmAbsUvodni::GetUserIniFileName() const {
    // Nobody is logged on yet: the settings of the user who was logged on last.
    return HasSystemApp() ? SystemApp().PrgParam().LastIni() : QString();
}

// The whole primary screen, or 1024 x 768 when there is none.
QRect TfmAbsUvodni::PlacementArea() const {
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

int TfmAbsUvodni::GetCentredTop() const {
    return (PlacementArea().height() - height()) / 2;
}

int TfmAbsUvodni::GetCentredLeft() const {
    return (PlacementArea().width() - width()) / 2;
}

// Centres the window over the rectangle saved in the settings, or on the screen when no width is
// saved. With L=100, W=800 and a window 400 wide, left is 100 + (800 - 400) / 2 = 300.
void TfmAbsUvodni::LoadFromIni(TExIniFile &ini) {
    const QString section = GetIniSection();
    const QRect screen = PlacementArea();
    const int w = ini.ReadInteger(section, QStringLiteral("W"), -1);
    const int h = ini.ReadInteger(section, QStringLiteral("H"), -1);
    int left = GetCentredLeft();
    int top = GetCentredTop();
    if (w != -1) {
        const int l = ini.ReadInteger(section, QStringLiteral("L"), 0);
        const int t = ini.ReadInteger(section, QStringLiteral("T"), 0);
        // Keeps the saved rectangle on the screen: with L=1500, W=800 and a screen 1920 wide it
        // starts at 1120. If it is wider than the screen, the outer max gives 0.
        const int mainLeft = std::max(0, std::min(l, screen.width() - w));
        const int mainTop = std::max(0, std::min(t, screen.height() - h));
        left = mainLeft + (w - width()) / 2;
        top = mainTop + (h - height()) / 2;
    }
    move(left, top);
}

void TfmAbsUvodni::Layout() {
    // Without a picture the designed size of Image1 is used.
    const QSize picture =
        m_ui->Image1->pixmap().isNull() ? m_ui->Image1->size() : m_ui->Image1->pixmap().size();
    // The picture sits 3 pixels inside the outer frame: one of 400 x 300 makes a window of 406 x
    // 306.
    m_ui->Image1->setGeometry(3, 3, picture.width(), picture.height());
    m_ui->bvOuter->setGeometry(0, 0, picture.width() + 6, picture.height() + 6);
    m_ui->bvInner->setGeometry(1, 1, m_ui->bvOuter->width() - 2, m_ui->bvOuter->height() - 2);
    // The order matters: the picture goes above the frames, then the labels and the progress bar
    // above the picture, which would otherwise cover them.
    m_ui->Image1->raise();
    for (QWidget *w : {static_cast<QWidget *>(m_ui->laVerze), static_cast<QWidget *>(m_ui->laBetaVerze),
                       static_cast<QWidget *>(m_ui->laCopyR), static_cast<QWidget *>(m_ui->Progress)})
        w->raise();
    // The placement centres the window by its final size.
    setFixedSize(m_ui->bvOuter->size());
}

void TfmAbsUvodni::FormCreate() {
    Layout();
    TfmAbs::FormCreate();
    m_ui->laVerze->setText(TBoPrgParam::GetVersionText());
    if (IsReleaseBuild()) {
        m_ui->laBetaVerze->hide();
    } else {
        m_ui->laBetaVerze->setText(TBoPrgParam::GetVersionKindText());
        m_ui->laBetaVerze->show();
    }
    // Fixed again, so the window ends at the frame's size whatever the base FormCreate did to it.
    setFixedSize(m_ui->bvOuter->size());
}

void TfmAbsUvodni::ProgressChanged() {
    // A range of 0 to 0 would turn the bar into a busy indicator, so the maximum is at least 1.
    m_ui->Progress->setRange(0, std::max(Max(), 1));
    m_ui->Progress->setValue(Position());
    // repaint() draws at once, without waiting for the event loop.
    if (isVisible())
        m_ui->Progress->repaint();
}

void TfmUvodniDU::SetupPicture() {
    setObjectName(QStringLiteral("fmUvodniDU"));
    m_ui->Image1->setPixmap(QPixmap(QStringLiteral(":/formimages/UvodniDU.png")));
    m_ui->bvInner->hide();
    // Layout does not move the labels, so their places on this picture are fixed here.
    m_ui->laVerze->move(21, 100);
    m_ui->laBetaVerze->move(168, 99);
    m_ui->laBetaVerze->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_ui->laCopyR->setGeometry(18, 267, 186, 13);
}
