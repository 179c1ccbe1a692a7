#pragma once
// What the rules of the registers tell the windows that show a register: the windows register
// their provider with the registers' own (RegisterRegisters), so that a rule never calls a window.
// Until then the null provider only notes in the log that nobody listens.

#include "lib/Providers.h"

class TDataSet;

class TOknaRegistruProvider {
public:
    virtual ~TOknaRegistruProvider() = default;
    // A row of the register's table was saved or deleted: the windows that show the register
    // (the series trees of the agenda windows beside the document series) read it again.
    virtual void RegistrZmenen(TDataSet *table) = 0;
};

class TNullOknaRegistru : public TOknaRegistruProvider, protected TNullProvider {
public:
    TNullOknaRegistru();
    void RegistrZmenen(TDataSet *) override;
};
