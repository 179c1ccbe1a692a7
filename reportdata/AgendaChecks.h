#pragma once
// The check reports of the document agendas: gaps in the document numbers of a series the user
// picks (2022 cash desk, 2122 bank, 2222 internal documents, 2321 payment orders, 2521 closing
// operations, 2721 receivables and payables) and the documents not yet posted (2023, 2123, 2223,
// 2723), and the errors and warnings of the record checks of the agendas' tables (2021, 2121,
// 2221, 2320, 2520, 2720), every record whatever the range, the rows filtered by the series of
// the agenda window and the range.
//
// The posting and amount check (2020 cash desk, 2120 bank items, 2220 internal documents, 2722
// receivables and payables): each document of the window's series and the range whose posting
// mode, posting state and number of journal rows disagree, and every document of the agenda
// whose amount differs from the sum of its journal rows.

#include <QtCore/QStringList>

struct TrppInfo;

// The findings of the posting check of one document: a row per invalid posting mode or state,
// then at most one for the disagreement of mode, state and its number of journal rows (several
// rows are a fault only in a unit without double-entry books when the document is posted).
QStringList ChybyZauctovani(const QString &zpusob, const QString &uctovano, int radku, bool podvojne);

bool KontrolaZauctovaniPokladny(TrppInfo &info); // 2020
bool KontrolaZauctovaniBanky(TrppInfo &info);    // 2120
bool KontrolaZauctovaniIntDokl(TrppInfo &info);  // 2220
bool KontrolaZauctovaniPZ(TrppInfo &info);       // 2722

bool MezeryPokladna(TrppInfo &info); // 2022
bool MezeryBanka(TrppInfo &info);    // 2122
bool MezeryIntDokl(TrppInfo &info);  // 2222
bool MezeryPrevPrik(TrppInfo &info); // 2321
bool MezeryUzavOp(TrppInfo &info);   // 2521
bool MezeryPZ(TrppInfo &info);       // 2721

bool NezauctovanePokladna(TrppInfo &info); // 2023
bool NezauctovaneBanka(TrppInfo &info);    // 2123
bool NezauctovaneIntDokl(TrppInfo &info);  // 2223
bool NezauctovanePZ(TrppInfo &info);       // 2723

bool KontrolaPokladna(TrppInfo &info); // 2021
bool KontrolaBanka(TrppInfo &info);    // 2121
bool KontrolaIntDokl(TrppInfo &info);  // 2221
bool KontrolaPrevPrik(TrppInfo &info); // 2320
bool KontrolaUzavOp(TrppInfo &info);   // 2520
bool KontrolaPZ(TrppInfo &info);       // 2720
