#include "lib/PersonNames.h"

#include <gtest/gtest.h>

// A full name is split into titles, first word, rest and degree.
TEST(PersonNames, SplitsTitlesFirstWordRestAndDegree) {
    const struct {
        QString name, titul, jmeno, zbytek, hodnost;
    } cases[] = {
        {"Ing.A B, CSc.", "Ing.", "A", "B", "CSc."},
        {"pan B", "", "", "B", ""},
        {"Paní Nováková", "", "", "Nováková", ""},
        // Ing is found first in list order, JUDr is then put in front of it.
        {"JUDr.Ing.A B", "JUDr.Ing.", "A", "B", ""},
        {"Novák", "", "Novák", "", ""},
        {"", "", "", "", ""},
        // What is not a title goes back before the first word; "p." and "pí." are dropped.
        {"p.Jan Novák", "", "Jan", "Novák", ""},
        {"pí.Jana Nováková", "", "Jana", "Nováková", ""},
        {"x.Jan Novák", "", "x. Jan", "Novák", ""},
        {"mudr.Jan Novák, drsc. a další", "MUDr.", "Jan", "Novák", "drsc. a další"},
        // A dot at the first position examines nothing.
        {".Jan Novák", "", ".Jan", "Novák", ""},
        {"Ing. Jan Novák,MBA", "Ing.", "", "Jan Novák", "MBA"},
        // A surname holding the letters of a degree keeps them.
        {"Jan Bambas", "", "Jan", "Bambas", ""},
        {"Jan Bambas MBA", "", "Jan", "Bambas", "MBA"},
    };
    for (const auto &c : cases) {
        const TJmenoOsoby jmeno = RozdelJmenoOsoby(c.name);
        EXPECT_EQ(jmeno.Titul, c.titul) << c.name.toStdString();
        EXPECT_EQ(jmeno.Jmeno, c.jmeno) << c.name.toStdString();
        EXPECT_EQ(jmeno.Zbytek, c.zbytek) << c.name.toStdString();
        EXPECT_EQ(jmeno.Hodnost, c.hodnost) << c.name.toStdString();
    }
    // The degree keeps at most 30 characters from its start.
    EXPECT_EQ(RozdelJmenoOsoby(QStringLiteral("A B PhD ") + QString(40, u'x')).Hodnost.size(), 30);
}
