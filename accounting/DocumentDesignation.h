#pragma once
// The designation state the document rules of module C share: the series and number of the
// document whose save is running, and whether a designation is being written by its own rule.

#include <QtCore/QString>

// One per data module (TdmC::OznaceniDokladu()). A document's save rule remembers the series and
// number it writes before the write; after the write the series' next number is raised past
// that number. While a rule writes a designation and its parts itself (BezPravidla on), the
// designation's change handlers of every document table do nothing.
class TOznaceniDokladu {
public:
    // Before the write of a document: its series and number.
    void Zapamatuj(const QString &rada, const QString &cislo) {
        m_rada = rada;
        m_cislo = cislo;
    }
    // After the write: the series' next number past the one remembered (TdmL::ZvysCisloRady);
    // false without module L or when the series could not be raised.
    bool ZvysCisloRady() const;

    // On while a rule writes a designation itself (held by a scoped flag, TObnovPriznak).
    bool &BezPravidla() { return m_bezPravidla; }

private:
    QString m_rada, m_cislo;
    bool m_bezPravidla = false;
};
