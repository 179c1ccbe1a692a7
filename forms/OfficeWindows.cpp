#include "forms/OfficeWindows.h"

#include "forms/Logging.h"

TNullOfficeWindows::TNullOfficeWindows() : TNullProvider(lcForms()) {}
void TNullOfficeWindows::ShowKAuta() {
    NotAvailable(QStringLiteral("Seznam vozidel"));
}
void TNullOfficeWindows::ShowKCesty() {
    NotAvailable(QStringLiteral("Seznam cest"));
}
void TNullOfficeWindows::ShowKJizdy() {
    NotAvailable(QStringLiteral("Kniha jízd"));
}
void TNullOfficeWindows::ShowKSpotreby() {
    NotAvailable(QStringLiteral("Spotřeby"));
}
void TNullOfficeWindows::ShowKTypySpotreb() {
    NotAvailable(QStringLiteral("Typy spotřeb"));
}
void TNullOfficeWindows::ObnovKFormulare(TExIniFile &) {
    Unanswered("ObnovKFormulare");
}
