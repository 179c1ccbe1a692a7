/*
 * Turns a plain F1 key press into opening a help page: the event filter picks a starting widget,
 * and the lookup climbs its parents until one names a page.
 */
#include "forms/HelpKey.h"

#include "lib/ExternalPrograms.h"
#include "system/HelpTopics.h"
#include "system/PrgParam.h"
#include "system/SystemApp.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

bool OpenHelpOfWidget(QWidget *widget) {
    QString helpFile;
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        // The nearest file name wins, even one from a widget below the one naming the page; a file
        // named only further up is not consulted.
        if (helpFile.isEmpty())
            helpFile = w->property("helpFile").toString();
        const QVariant context = w->property("helpContext");
        const QString topic = w->property("helpTopic").toString();
        if (!context.isValid() && topic.isEmpty())
            continue;
        if (helpFile.isEmpty())
            helpFile = SystemApp().PrgParam().GetHelpFile();
        // On the same widget a topic wins over a context number.
        return topic.isEmpty() ? OpenHelpContext(helpFile, context.toInt()) : OpenHelpTopic(helpFile, topic);
    }
    return OpenHelpTopic(helpFile.isEmpty() ? SystemApp().PrgParam().GetHelpFile() : helpFile,
                         QStringLiteral("JakZacit"));
}

bool THelpKey::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_F1 ||
        static_cast<QKeyEvent *>(event)->modifiers() != Qt::NoModifier || !watched->isWidgetType())
        return false;
    QWidget *at = QApplication::focusWidget();
    OpenHelpOfWidget(at ? at : static_cast<QWidget *>(watched));
    return true;
}
