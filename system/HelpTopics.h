#pragma once
// Help by topic number: the help context numbers that windows and questions carry, and the
// named topics, each mapped to a page of the program's own help ("HELP/<name>/<topic>.htm").
// A number and its negative are one topic.

#include <QtCore/QString>

#include <vector>

struct THelpTopic {
    int context;       // the number without its sign; 0 for a topic known only by its name
    const char *topic; // the page's name without ".htm"
};

// Every number and named topic the program knows, in one table.
const std::vector<THelpTopic> &HelpTopics();
// The page of a context number, or empty for a number the table does not know.
QString HelpTopicOfContext(int context);
// Opens the page of the context number in the help file's folder of topics; an unknown number
// opens "JakZacit" and is logged. A missing page gets the message of OpenHelpTopic.
bool OpenHelpContext(const QString &helpFile, int context);
