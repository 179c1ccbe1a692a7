#pragma once
// Overviews of the journal by one of its analytic dimensions: cost centre, performance, job and
// partner. Each dimension has the same five overviews: totals by money-journal column type, the
// journal rows, totals by day, income and expenses apart, and totals without a split. The
// dimension's register is the left side of a right outer join, so every journal row counts; rows
// whose code is empty or unknown form one group without code and name. Units without
// double-entry books also group by the direction; the income and expense overviews leave out
// transit columns (type "X") there. The two last overviews leave out the unit's opening-balance
// kind.

struct TrppInfo;

enum class TDimenze {
    Stredisko,
    Vykon,
    Zakazka,
    Firma,
};

// Totals by column type and dimension; the sum keeps the engine's own name ("SUM OF Celkem").
bool DimenzeSouhrn(TrppInfo &info, TDimenze dimenze);
// The journal rows with their register and column rows, by column type, dimension and date.
bool DimenzeDenik(TrppInfo &info, TDimenze dimenze);
// Totals by column type, dimension and day.
bool DimenzeVyvoj(TrppInfo &info, TDimenze dimenze);
// Income ("P" after the source's name) and expense ("V") totals per dimension, both held by the
// global data module; the expense query is the report's dataset.
bool DimenzePrijmyVydaje(TrppInfo &info, TDimenze dimenze);
// Totals per dimension ("P" after the source's name, held by the global data module).
bool DimenzeCelkem(TrppInfo &info, TDimenze dimenze);

// The same as report data routines of one dimension each.
template <TDimenze D> bool DimenzeSouhrn(TrppInfo &info) {
    return DimenzeSouhrn(info, D);
}
template <TDimenze D> bool DimenzeDenik(TrppInfo &info) {
    return DimenzeDenik(info, D);
}
template <TDimenze D> bool DimenzeVyvoj(TrppInfo &info) {
    return DimenzeVyvoj(info, D);
}
template <TDimenze D> bool DimenzePrijmyVydaje(TrppInfo &info) {
    return DimenzePrijmyVydaje(info, D);
}
template <TDimenze D> bool DimenzeCelkem(TrppInfo &info) {
    return DimenzeCelkem(info, D);
}
