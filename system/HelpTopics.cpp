#include "system/HelpTopics.h"

#include "lib/ExternalPrograms.h"
#include "system/Logging.h"

#include <cstdlib>

const std::vector<THelpTopic> &HelpTopics() {
    static const std::vector<THelpTopic> topics{
        // The program as a whole: the main window and the help suite's application help.
        {1040, "HlavniOkno"},
        {1900, "JakZacit"},
        {10207020, "JakZacit"},
        {10207030, "JakZacit"},
        // Views and the calendar.
        {105040, "Pohledy"},
        {105070, "Kalendar"},
        // The journal windows of single- and double-entry books and the chart's new accounts.
        {20501010, "PenezniDenik"},
        {20502040, "UcetniDenik"},
        {20502070, "UctovyRozvrh"},
        // The year-end: closing operations, the closing itself and the data closing.
        {20701010, "UzaverkoveOperace"},
        {207010, "207010"},
        {207020, "207020"},
        {0, "DatovaUzaverka"},
        // The import of older data, by the kind of the source.
        {102070, "PrechodZJinychProgramu"},
        {1020702030, "VarnelDosImport"},
        {1020703030, "ZorvImport"},
        // The office module.
        {6020, "KnihaJizd"},
        {6090, "KnihaSpotreb"},
        {60202010, "Vozidla"},
        {60202020, "Cesty"},
        {0, "JakZacit"},
    };
    return topics;
}

QString HelpTopicOfContext(int context) {
    const int number = std::abs(context);
    if (number == 0)
        return QString();
    for (const THelpTopic &t : HelpTopics())
        if (t.context == number)
            return QLatin1String(t.topic);
    return QString();
}

bool OpenHelpContext(const QString &helpFile, int context) {
    QString topic = HelpTopicOfContext(context);
    if (topic.isEmpty()) {
        qCWarning(lcSystem) << "no help topic for the context" << context;
        topic = QStringLiteral("JakZacit");
    }
    return OpenHelpTopic(helpFile, topic);
}
