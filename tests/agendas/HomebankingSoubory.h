#pragma once
// Lines of the homebanking statement files laid out from their position tables, for the tests
// of the readers and of the import.

#include <QtCore/QString>

#include <initializer_list>
#include <utility>

namespace hbtest {

using Pole = std::pair<int, QString>;

// A fixed-width line: each text at its 1-based position, blanks between.
inline QString RadekHB(std::initializer_list<Pole> pole) {
    QString r;
    for (const auto &[pozice, text] : pole) {
        if (r.size() < pozice - 1 + text.size())
            r = r.leftJustified(pozice - 1 + text.size(), u' ');
        r.replace(pozice - 1, text.size(), text);
    }
    return r;
}

inline const QString kUcet = QStringLiteral("0000192000145399");

inline QString HlavickaABO(const QString &ucet, const QString &cislo, const QString &datum) {
    return RadekHB({{1, "074"}, {4, ucet}, {20, "NOVAKOVI"}, {106, cislo}, {109, datum}});
}

inline QString PolozkaABO(const QString &kod, const QString &castka,
                          const QString &vs = QStringLiteral("0000012345"),
                          const QString &protiucet = QStringLiteral("0000000000987654"),
                          const QString &splatnost = QStringLiteral("150324")) {
    return RadekHB({{1, "075"},
                    {4, kUcet},
                    {20, protiucet},
                    {36, "0000000001234"},
                    {49, castka},
                    {61, kod},
                    {62, vs},
                    {72, "00"},
                    {74, "0300"},
                    {78, "0308"},
                    {82, "0000000077"},
                    {92, "000000"},
                    {98, "Nájem březen"},
                    {118, "00203"},
                    {123, splatnost}});
}

} // namespace hbtest
