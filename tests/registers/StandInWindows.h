#pragma once
// Windows of module L that stand in, under their real class names, for registers whose own
// windows are not in the program yet: the openers, the finder and the settings pages find them
// by those names. A stand-in goes when its real window comes.

#include "forms/FormAbsMdi.h"

class TfmLAdresy : public TfmAbsMdi {
    Q_OBJECT
};
class TfmLTexty : public TfmAbsMdi {
    Q_OBJECT
};
class TfmLFirmaUct : public TfmAbsMdi {
    Q_OBJECT
};
