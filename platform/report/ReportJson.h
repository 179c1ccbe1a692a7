#pragma once
// Typed reading of the properties of the template file: a key that is missing gives the
// default, a key of the wrong type throws EReportError naming it. Kinds of elements of other
// layers read their own properties with these too.

#include "platform/report/ReportModel.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

QString JsonText(const QJsonObject &json, const QString &key, const QString &defaultValue = QString());
double JsonNumber(const QJsonObject &json, const QString &key, double defaultValue = 0.0);
bool JsonBool(const QJsonObject &json, const QString &key, bool defaultValue = false);
QJsonObject JsonObject(const QJsonObject &json, const QString &key);
QJsonArray JsonArray(const QJsonObject &json, const QString &key);
// Colours are "#rrggbb" (or "#aarrggbb").
QColor JsonColor(const QJsonObject &json, const QString &key, const QColor &defaultValue);
QString ColorText(const QColor &color);
// One of the names (its index), the default when missing; another text throws.
int JsonChoice(const QJsonObject &json, const QString &key, const QStringList &names, int defaultValue);

// Fonts and frames as objects: {"Name","Size","Bold","Italic","Underline","StrikeOut",
// "Charset","Color"} and {"Top","Bottom","Left","Right","Width","Color"}.
TReportFont JsonFont(const QJsonObject &json, const QString &key, const TReportFont &defaultValue);
QJsonObject FontJson(const TReportFont &font);
TReportFrame JsonFrame(const QJsonObject &json, const QString &key);
QJsonObject FrameJson(const TReportFrame &frame);
