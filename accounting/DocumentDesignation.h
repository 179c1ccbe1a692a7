#pragma once
// The designation state the document rules of module C share: the series and number of the
// document whose save is running, and whether a designation is being written by its own rule.

#include <QtCore/QHash>
#include <QtCore/QString>

#include <optional>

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
        m_zvyseno = false;
    }
    // After the write: the series' next number past the one remembered (TdmL::ZvysCisloRady);
    // false without module L or when the series could not be raised. Nothing when the save
    // raised it already (ZvysVUlozeni).
    bool ZvysCisloRady();
    // The raise as a step of the save's transaction (TdmL::ZapisCisloRady): another station's
    // hold of the series row is waited for, and one that stays fails the save (ERecordLockedBy);
    // the series goes up with the save's commit or not at all. An import's records leave their
    // raises to the import's commit, and a unit without the series to the raise after the write,
    // which tells it.
    void ZvysVUlozeni();
    // The save's transaction was rolled back and its raise with it: the raise after the write
    // (the document saved alone) does it again.
    void ZrusZvyseni() { m_zvyseno = false; }

    // An import's records wait for its commit to raise their series: each series' next number
    // is followed in memory, record by record, as the raises would move it (a series the unit
    // lacks is left out, without a message), and ZvysOdlozena writes it once per series.
    // Writing it with every record would rewrite the series' row as often as the file has lines.
    void OdlozZvyseni();
    // At the import's commit: the waiting raises written, one per series, inside the import's
    // transaction; the waiting ends.
    void ZvysOdlozena();
    // The import not committed: the waiting ends and nothing is written.
    void ZrusOdlozena() { m_odlozena.reset(); }

    // On while a rule writes a designation itself (held by a scoped flag, TObnovPriznak).
    bool &BezPravidla() { return m_bezPravidla; }

private:
    // A series' next number followed during an import (none: the unit lacks the series) and the
    // number of the last record that moved it (empty: none did).
    struct TOdlozenaRada {
        std::optional<QString> Pristi;
        QString Posunulo;
    };
    QString m_rada, m_cislo;
    bool m_zvyseno = false; // raised by the running save
    std::optional<QHash<QString, TOdlozenaRada>> m_odlozena;
    bool m_bezPravidla = false;
};
