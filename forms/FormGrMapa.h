#pragma once
// TfmGrMapa ("Mapa programu"): the program's functions as pictures on sheets, one sheet per area
// (Nákup, Prodej, Účetnictví, Personalistika a mzdy, Kancelář, Správa). The list twNavig on the
// left chooses the area; the sheet in the middle shows its drawing; laPopis describes whatever
// the mouse points at. A click on an available picture opens its function through the same
// command as the main menu. One instance at most, inside the workspace.
//
// Each sheet is an SVG drawing of its own (resources ":/mapa/<sheet>.svg"): the element
// "<sheet>Plocha" is the background, every function an element whose id is the function's name;
// a picture's clickable area is its element's bounds. The window draws the labels, the covers of
// the unavailable functions and the selection frame. Only the sheet on screen is loaded.
//
// Which functions exist, their labels, hints, the rule that makes each available and what a
// click opens are one table (FormGrMapa.cpp). A rule reads the main window's named command (its
// action visible and enabled), the open accounting unit and its kind of book-keeping, and the
// user's rights; the window follows the commands' changes while it shows their sheet.
//
// Settings (section "GrMapa"): "Slozka", the identifier of the chosen area (default "IdSprava").

#include "forms/FormAbsMdi.h"

#include <QtCore/QMetaObject>
#include <QtCore/QRectF>

#include <memory>
#include <vector>

class QSvgRenderer;
class QLabel;
class QTreeWidget;
namespace Ui {
class fmGrMapa;
}

// The sheet: draws one SVG drawing at its natural size, centred, with the functions' labels
// under their pictures, a cover over each unavailable one and the selection frame over the
// picture under the mouse.
class TMapaList : public QWidget {
    Q_OBJECT
public:
    struct TObrazek {
        QString Name;
        QString Label;
        bool Available = false;
    };

    explicit TMapaList(QWidget *parent = nullptr);
    ~TMapaList() override;

    // Loads the drawing (false when it cannot be read: the sheet stays empty) and takes its
    // pictures; Release lets the drawing go.
    bool Load(const QString &file, std::vector<TObrazek> pictures);
    void Release();
    const QString &LoadedFile() const { return m_file; }
    void SetAvailable(const QString &name, bool available);
    void SetLabel(const QString &name, const QString &label);
    bool IsAvailable(const QString &name) const;
    // The picture's bounds on the sheet (empty for a name the drawing lacks); the picture at a
    // point (empty on the background).
    QRect PictureRect(const QString &name) const;
    QString PictureAt(const QPoint &pos) const;
    // The frame over the picture under the mouse, and whether it is drawn (an available one).
    QWidget *SelectionFrame() const;
    bool FrameDrawn() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The mouse came onto another picture (empty: the background).
    void PictureEntered(const QString &name);
    void PictureClicked(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct TPolozka {
        TObrazek Obrazek;
        QRectF Bounds; // in the drawing's coordinates
    };
    const TPolozka *Find(const QString &name) const;
    QPointF Origin() const;
    void Hover(const QPoint &pos);

    std::unique_ptr<QSvgRenderer> m_renderer;
    QString m_file;
    std::vector<TPolozka> m_polozky;
    class TSelectionFrame *m_frame = nullptr;
    // The picture whose hint was shown last (empty: the background), once one was.
    QString m_lastHint;
    bool m_hintShown = false;
};

class TfmGrMapa : public TfmAbsMdi {
    Q_OBJECT
public:
    explicit TfmGrMapa(QWidget *parent = nullptr);
    ~TfmGrMapa() override;

    int GetDefaultTop() const override { return 10; }
    int GetDefaultLeft() const override { return 10; }
    bool HasTallDesignCaption() const override { return true; }

    // Rebuilds the list of areas, keeping the chosen one while the variant offers it.
    void RefreshData() override;
    void CompanyChanged() override { RefreshData(); }
    void UpdateVariantTexts() override { RefreshData(); }
    void AccessChanged() override;
    void SettingsChanged() override { AktualizujDostupnost(); }
    void LoadFromIni(TExIniFile &ini) override;
    void SaveToIni(TExIniFile &ini) override;

    // The chosen area's identifier (empty: none); choosing one that the list lacks chooses none.
    QString Slozka() const;
    void VyberSlozku(const QString &id);
    // Whether the function is available now (its picture uncovered) on the shown sheet.
    bool JeDostupna(const QString &name) const;
    // Runs the function's click (nothing for an unavailable one or one without an action).
    void SpustFunkci(const QString &name);

    QTreeWidget *twNavig() const;
    QLabel *laPopis() const;
    TMapaList *Notebook1() const;

protected:
    void SetupDesign() override;
    void FormCreate() override;
    void FormDestroy() override;

private:
    // Loads the chosen area's sheet (releasing the other), shows its hint and its functions'
    // availability.
    void ZmenaSlozky();
    void AktualizujDostupnost();
    void PopisObrazku(const QString &name);

    std::unique_ptr<Ui::fmGrMapa> m_ui;
    // The main window's commands the shown sheet follows.
    std::vector<QMetaObject::Connection> m_sledovane;
};

// The open map; null when none is open.
TfmGrMapa *fmGrMapa();
// Brings the open map forward, else opens it.
TfmGrMapa *ZobrazMapu();
