#include "forms/MainWorkspace.h"

#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QMdiSubWindow>

#include <algorithm>

TMainWorkspace::TMainWorkspace(QWidget *parent) : QMdiArea(parent) {
    setBackground(QColor(0x80, 0x80, 0x80));
}

bool TMainWorkspace::LoadPicture(const QString &fileName) {
    QImageReader reader(fileName);
    const QImage image = reader.read();
    SetPicture(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    return !image.isNull();
}

void TMainWorkspace::SetPicture(const QPixmap &picture) {
    m_picture = picture;
    viewport()->update();
}

void TMainWorkspace::SetMode(int mode) {
    if (mode == m_mode)
        return;
    m_mode = mode;
    viewport()->update();
}

QPoint TMainWorkspace::CentredOrigin(const QSize &area, const QSize &picture) {
    return {std::max(0, (area.width() - picture.width()) / 2),
            std::max(0, (area.height() - picture.height()) / 2)};
}

void TMainWorkspace::paintEvent(QPaintEvent *event) {
    QMdiArea::paintEvent(event);
    if (m_picture.isNull() || m_mode < 1 || m_mode > 3)
        return;
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    if (m_mode == 1)
        painter.drawTiledPixmap(area, m_picture);
    else if (m_mode == 2)
        painter.drawPixmap(CentredOrigin(area.size(), m_picture.size()), m_picture);
    else
        painter.drawPixmap(area, m_picture);
}

void TMainWorkspace::resizeEvent(QResizeEvent *event) {
    QMdiArea::resizeEvent(event);
    // A centred or stretched picture moves with the size: the whole area is painted again.
    if (m_mode == 2 || m_mode == 3)
        viewport()->update();
}

std::vector<QMdiSubWindow *> TMainWorkspace::TileableChildren() const {
    std::vector<QMdiSubWindow *> list;
    for (QMdiSubWindow *sub : subWindowList())
        if (sub->isVisible() && !sub->isMinimized())
            list.push_back(sub);
    return list;
}

void TMainWorkspace::TileVertical() {
    Tile(true);
}

void TMainWorkspace::TileHorizontal() {
    Tile(false);
}

void TMainWorkspace::Tile(bool vertical) {
    const std::vector<QMdiSubWindow *> children = TileableChildren();
    const int n = int(children.size());
    if (n == 0)
        return;
    const QRect area = viewport()->rect();
    const int total = vertical ? area.width() : area.height();
    const int step = total / n;
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *sub = children[std::size_t(i)];
        if (sub->isMaximized())
            sub->showNormal();
        // The last one takes what the division leaves over.
        const int extent = i == n - 1 ? total - step * i : step;
        if (vertical)
            sub->setGeometry(area.left() + step * i, area.top(), extent, area.height());
        else
            sub->setGeometry(area.left(), area.top() + step * i, area.width(), extent);
    }
}
