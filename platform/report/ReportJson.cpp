#include "platform/report/ReportJson.h"

namespace {

[[noreturn]] void WrongType(const QString &key) {
    throw EReportError(QStringLiteral("vlastnost %1 má chybný typ hodnoty").arg(key));
}

} // namespace

QString JsonText(const QJsonObject &json, const QString &key, const QString &defaultValue) {
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return defaultValue;
    if (!value.isString())
        WrongType(key);
    return value.toString();
}

double JsonNumber(const QJsonObject &json, const QString &key, double defaultValue) {
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return defaultValue;
    if (!value.isDouble())
        WrongType(key);
    return value.toDouble();
}

bool JsonBool(const QJsonObject &json, const QString &key, bool defaultValue) {
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return defaultValue;
    if (!value.isBool())
        WrongType(key);
    return value.toBool();
}

QJsonObject JsonObject(const QJsonObject &json, const QString &key) {
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isObject())
        WrongType(key);
    return value.toObject();
}

QJsonArray JsonArray(const QJsonObject &json, const QString &key) {
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        WrongType(key);
    return value.toArray();
}

QColor JsonColor(const QJsonObject &json, const QString &key, const QColor &defaultValue) {
    const QString text = JsonText(json, key);
    if (text.isEmpty())
        return defaultValue;
    const QColor color = QColor::fromString(text);
    if (!color.isValid())
        WrongType(key);
    return color;
}

QString ColorText(const QColor &color) {
    return color.alpha() == 255 ? color.name(QColor::HexRgb) : color.name(QColor::HexArgb);
}

int JsonChoice(const QJsonObject &json, const QString &key, const QStringList &names, int defaultValue) {
    const QString text = JsonText(json, key);
    if (text.isEmpty())
        return defaultValue;
    const qsizetype index = names.indexOf(text);
    if (index < 0)
        throw EReportError(QStringLiteral("vlastnost %1 nemá platnou hodnotu %2").arg(key, text));
    return int(index);
}

TReportFont JsonFont(const QJsonObject &json, const QString &key, const TReportFont &defaultValue) {
    if (!json.contains(key))
        return defaultValue;
    const QJsonObject o = JsonObject(json, key);
    TReportFont font;
    font.name = JsonText(o, QStringLiteral("Name"), defaultValue.name);
    font.size = JsonNumber(o, QStringLiteral("Size"), defaultValue.size);
    font.bold = JsonBool(o, QStringLiteral("Bold"));
    font.italic = JsonBool(o, QStringLiteral("Italic"));
    font.underline = JsonBool(o, QStringLiteral("Underline"));
    font.strikeOut = JsonBool(o, QStringLiteral("StrikeOut"));
    font.charset = int(JsonNumber(o, QStringLiteral("Charset"), defaultValue.charset));
    font.color = JsonColor(o, QStringLiteral("Color"), defaultValue.color);
    return font;
}

QJsonObject FontJson(const TReportFont &font) {
    QJsonObject o;
    o.insert(QStringLiteral("Name"), font.name);
    o.insert(QStringLiteral("Size"), font.size);
    if (font.bold)
        o.insert(QStringLiteral("Bold"), true);
    if (font.italic)
        o.insert(QStringLiteral("Italic"), true);
    if (font.underline)
        o.insert(QStringLiteral("Underline"), true);
    if (font.strikeOut)
        o.insert(QStringLiteral("StrikeOut"), true);
    o.insert(QStringLiteral("Charset"), font.charset);
    o.insert(QStringLiteral("Color"), ColorText(font.color));
    return o;
}

TReportFrame JsonFrame(const QJsonObject &json, const QString &key) {
    const QJsonObject o = JsonObject(json, key);
    TReportFrame frame;
    frame.top = JsonBool(o, QStringLiteral("Top"));
    frame.bottom = JsonBool(o, QStringLiteral("Bottom"));
    frame.left = JsonBool(o, QStringLiteral("Left"));
    frame.right = JsonBool(o, QStringLiteral("Right"));
    frame.width = JsonNumber(o, QStringLiteral("Width"), frame.width);
    frame.color = JsonColor(o, QStringLiteral("Color"), frame.color);
    return frame;
}

QJsonObject FrameJson(const TReportFrame &frame) {
    QJsonObject o;
    o.insert(QStringLiteral("Top"), frame.top);
    o.insert(QStringLiteral("Bottom"), frame.bottom);
    o.insert(QStringLiteral("Left"), frame.left);
    o.insert(QStringLiteral("Right"), frame.right);
    o.insert(QStringLiteral("Width"), frame.width);
    o.insert(QStringLiteral("Color"), ColorText(frame.color));
    return o;
}
