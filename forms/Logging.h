/*
 * Declares the forms' logging category for the sources that log.
 */
#pragma once
#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcForms)
