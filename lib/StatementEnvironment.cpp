#include "lib/StatementEnvironment.h"

#include "platform/core/Exceptions.h"

namespace {

// An empty symbol gives the null character, which equals no letter, so it is neither a row nor an
// account.
QChar firstUpper(const QString &symbol) {
    return symbol.isEmpty() ? QChar() : symbol.at(0).toUpper();
}

// The noreturn mark lets the overrides with a result end in this call without a return statement.
[[noreturn]] void noSchedule() {
    throw Exception(QStringLiteral("Účtový rozvrh není k dispozici."));
}

[[noreturn]] void noStatement() {
    throw Exception(QStringLiteral("Výkaz není k dispozici."));
}

} // namespace

bool IsRadekSymbol(const QString &symbol) {
    return firstUpper(symbol) == u'R';
}

bool IsUcetSymbol(const QString &symbol) {
    const QChar c = firstUpper(symbol);
    return c == u'O' || c == u'P' || c == u'U';
}

void TNullUcRozvrh::CheckSymbol(const QString &) {
    noSchedule();
}
void TNullUcRozvrh::CheckRange(const QString &, const QString &, QStringList &) {
    noSchedule();
}
double TNullUcRozvrh::GetSymbolValue(const QString &, bool) {
    noSchedule();
}
double TNullUcRozvrh::GetRangeValue(const QString &, const QString &, bool) {
    noSchedule();
}
QString TNullUcRozvrh::GetTypUctu(const QString &) {
    noSchedule();
}
double TNullUcRozvrh::GetZustatek(const QString &) {
    noSchedule();
}

// The dependency list is left untouched, as the throw comes first.
void TNullVykaz::FindSymbol(const QString &, const QString &, bool, QStringList &) {
    noStatement();
}
void TNullVykaz::FindRange(const QString &, const QString &, bool, const QString &, QStringList &) {
    noStatement();
}
double TNullVykaz::GetSymbolValue(const QString &, const QString &, bool, bool) {
    noStatement();
}
double TNullVykaz::GetRangeValue(const QString &, const QString &, bool, bool, const QString &) {
    noStatement();
}
