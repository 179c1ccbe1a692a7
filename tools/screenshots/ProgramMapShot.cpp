// The program map on the sheet "Správa" inside the main window's workspace: no unit is open, so
// the unit's settings are covered, and the mouse rests on the program settings, framed.

#include "forms/FormGrMapa.h"
#include "forms/FormMain.h"
#include "forms/FormsSetup.h"
#include "forms/MainWorkspace.h"
#include "system/SystemApp.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiSubWindow>

#include <cstdio>

namespace {

// The administrator of an installation without its tables: every right, no password, nothing
// saved.
class TMapaMain : public TfmMain {
public:
    bool IsLoggedOn() const override { return false; }
    bool UserHasHeslo() const override { return false; }
    bool HasNoAccess(const TAccessEntity &) const override { return false; }
    bool HasRight(const TAccessEntity &, int) const override { return true; }
};

} // namespace

bool SaveProgramMap(const QString &out) {
    QTemporaryDir root;
    std::unique_ptr<TSystemApp> previous =
        SetSystemApp(std::make_unique<TSystemApp>(root.path(), root.path() + QStringLiteral("/varnel")));
    RegisterForms();
    bool ok = false;
    {
        TfmMain *fmMain = CreateForm<TMapaMain>();
        fmMain->resize(1000, 720);
        fmMain->show();
        TfmGrMapa *map = ZobrazMapu();
        map->VyberSlozku(QStringLiteral("IdSprava"));
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        TMapaList *list = map->Notebook1();
        const QPoint at = list->PictureRect(QStringLiteral("SpravaNastaveniProgramu")).center();
        QMouseEvent move(QEvent::MouseMove, at, list->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(list, &move);
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        const QString path = out + QStringLiteral("/program-map.png");
        ok = map->SubWindow()->grab().save(path);
        std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
        fmMain->close();
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    SetSystemApp(std::move(previous));
    return ok;
}
