#pragma once
// Where module L's codes are used, searched in the settings and registers of module L and in
// the documents of module C: the provider behind the where-used guards of the registers.
//
// Besides the agendas that dmC keeps open, the internal documents and the closing operations
// are searched too (their tables opened on a cursor of their own, as their windows may have
// them closed), so that a series, kind or column used only there is never deleted or recoded
// under them. Accounts are searched in the settings, series, kinds and VAT groups only: the
// journal and the documents may keep an account that the chart gives another code.

#include "registers/CodeUsage.h"

class TPouzitiKoduC : public TPouzitiKoduProvider {
public:
    QStringList RadaPouzita(const QString &rada) override;
    QStringList DruhPouzit(const QString &druh) override;
    QStringList SloupecPouzit(const QString &sloupec) override;
    QStringList UcetPouzit(const QString &ucet) override;
};
