#pragma once
// The logging category of the accounting agendas: errors that a window or a routine of the
// agendas deliberately swallows (a work table that cannot be removed, a refresh that fails)
// still leave a warning here.

#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAgendas)
