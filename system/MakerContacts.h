#pragma once
// The maker's addresses: the company block of the about box, the technical-support address
// (the support report, the viewers' default recipient), the sales address (the order form)
// and the web address. They are settings of the installation, read from section "Vyrobce" of
// its parameters file (DATAPRG/Varnel.cfg); a missing key gives its default. The defaults
// use the reserved example domain until the deliverable sets real ones.

#include <QtCore/QString>

struct TMakerContacts {
    QString Firma;
    QString Ulice;
    QString Misto;
    QString Tel;
    QString Fax;
    QString EmailPodpora;
    QString EmailObchod;
    QString Www;
};

// The values of the installation (the defaults without an application object).
TMakerContacts MakerContacts();
