// A form of the family shown modally: its own event loop ends with the result set by the form,
// with Enter on its default button, or with Esc and the window's close as a cancel; the window
// stays for its caller and goes when the caller closes it.

#include "forms/FormAbs.h"
#include "forms/SelectColor.h"
#include "lib/AskValue.h"
#include "platform/ui/DialogService.h"
#include "tests/system/SystemAppFixture.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <functional>

namespace {

class TfmTestModal : public TfmAbs {
public:
    TfmTestModal() { setObjectName(QStringLiteral("fmTestModal")); }
    QLineEdit *edit = nullptr;
    QPushButton *ok = nullptr;
    bool refuse = false;
    int queries = 0;
    bool CloseQuery() override {
        ++queries;
        return !refuse;
    }

protected:
    void SetupDesign() override {
        auto *layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        ok = new QPushButton(QStringLiteral("&OK"), this);
        ok->setDefault(true);
        layout->addWidget(edit);
        layout->addWidget(ok);
        connect(ok, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    }
};

constexpr int kStuck = 99;

// Runs the form modally; the action runs inside its event loop. A loop that the action did not
// end is ended with kStuck, so a fault fails the test instead of hanging it.
int runModal(TfmTestModal *form, const std::function<void()> &action) {
    QTimer::singleShot(0, form, action);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, form, [form] {
        form->refuse = false;
        form->SetModalResult(kStuck);
    });
    guard.start(5000);
    return form->ShowModal();
}

TEST(ModalFormTest, OwnLoopEndsWithTheResultAndTheWindowStaysForItsCaller) {
    auto *form = CreateForm<TfmTestModal>();
    QPointer<TfmTestModal> alive(form);

    // A refused close query keeps the loop running; the next accepted one ends it.
    form->refuse = true;
    EXPECT_EQ(runModal(form,
                       [form] {
                           form->ok->click();
                           EXPECT_EQ(form->ModalResult(), 0);
                           EXPECT_TRUE(form->IsShownModal());
                           form->refuse = false;
                           QTest::keyClick(form->edit, Qt::Key_Return); // the default button
                       }),
              mrOk);
    EXPECT_EQ(form->queries, 2);
    EXPECT_FALSE(form->isVisible());

    // Esc and the window's close end it as a cancel, without a close query.
    EXPECT_EQ(runModal(form, [form] { QTest::keyClick(form->edit, Qt::Key_Escape); }), mrCancel);
    EXPECT_EQ(runModal(form, [form] { form->close(); }), mrCancel);
    EXPECT_EQ(form->queries, 2);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(alive);

    // Closed by its caller, the window goes.
    form->CloseForm();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}

// Every modal window passes one door: a test's handler gets the form family's windows and the
// plain dialogs (the colour dialog) alike, and its answer is the window's result.
class ModalDoorTest : public SystemAppTest {};

TEST_F(ModalDoorTest, FormsAndDialogsPassTheOneDoor) {
    QStringList shown;
    const auto previous = DialogService::setHandler([&](QWidget &window) {
        shown << (qobject_cast<TfmAbs *>(&window) ? window.objectName()
                                                  : QString::fromLatin1(window.metaObject()->className()));
        if (auto *colors = qobject_cast<QColorDialog *>(&window)) {
            colors->setCurrentColor(Qt::blue);
            colors->accept();
            return colors->result();
        }
        return int(mrOk);
    });
    auto *form = CreateForm<TfmTestModal>();
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(SelectColor(Qt::red, form), QColor(Qt::blue));
    DialogService::setHandler(previous);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("fmTestModal"), QStringLiteral("QColorDialog")}));
    form->CloseForm();
}

} // namespace
