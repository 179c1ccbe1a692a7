#pragma once
// TMainWorkspace: the workspace of the main window (the MDI area) with its background picture,
// painted on the viewport in one of the modes of the "Bkg" setting: none, tiled from the top
// left, centred (never left of or above the top left corner) or stretched over the area. A
// picture that is missing or does not load simply is not painted.

#include <QtGui/QPixmap>
#include <QtWidgets/QMdiArea>

#include <vector>

class TMainWorkspace : public QMdiArea {
    Q_OBJECT
public:
    explicit TMainWorkspace(QWidget *parent = nullptr);

    // Loads the picture; false (and no picture) when the file cannot be read as one.
    bool LoadPicture(const QString &fileName);
    void SetPicture(const QPixmap &picture);
    const QPixmap &Picture() const { return m_picture; }
    int Mode() const { return m_mode; }
    void SetMode(int mode);
    // The top left corner of a centred picture in the viewport.
    static QPoint CentredOrigin(const QSize &area, const QSize &picture);

    // The children that are not minimised, in the order of the workspace's list.
    std::vector<class QMdiSubWindow *> TileableChildren() const;
    // Side by side (columns of the full height) or one under another (rows of the full width);
    // maximised children are restored first, minimised ones stay where they are.
    void TileVertical();
    void TileHorizontal();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Tile(bool vertical);

    QPixmap m_picture;
    int m_mode = 1;
};
