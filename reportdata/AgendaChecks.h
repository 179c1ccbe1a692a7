#pragma once
// The check reports of the document agendas: gaps in the document numbers of a series the user
// picks (2022 cash desk, 2122 bank, 2222 internal documents, 2321 payment orders, 2521 closing
// operations, 2721 receivables and payables) and the documents not yet posted (2023, 2123, 2223,
// 2723), and the errors and warnings of the record checks of the agendas' tables (2021, 2121,
// 2221, 2320, 2520, 2720), every record whatever the range, the rows filtered by the series of
// the agenda window and the range.

struct TrppInfo;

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
