/*
 * Turns a JSON card into a checked ModelCard. read() bounds the file and hands its bytes to
 * parse(), which runs the integer and tensor-list helpers in turn and stops at the first failure.
 * Each helper writes its own reason, and read() puts the card's path in front of it. Code using a
 * card can therefore rely on non-empty tensor lists, named tensors and ranges with low below high.
 */
#include "platform/ml/ModelCard.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

void setError(QString* error, const QString& why)
{
    if (error)
        *error = why;
}

// The where text, such as inputs[0], leads each message so the faulty entry can be found.
std::optional<TensorInfo> parseTensor(const QJsonValue& value, const QString& where, QString* error)
{
    if (!value.isObject()) {
        setError(error, QStringLiteral("%1 is not an object").arg(where));
        return std::nullopt;
    }
    const QJsonObject o = value.toObject();
    TensorInfo info;
    info.feature = o.value(QStringLiteral("feature")).toString();
    info.tensor = o.value(QStringLiteral("tensor")).toString();
    if (info.feature.isEmpty() || info.tensor.isEmpty()) {
        setError(error, QStringLiteral("%1 needs a \"feature\" and a \"tensor\" name").arg(where));
        return std::nullopt;
    }
    // A missing or non-string value reads as an empty string and ends in the error branch, so
    // there is no silent default to RGB.
    const QString channels = o.value(QStringLiteral("channels")).toString();
    if (channels == QLatin1String("RGB"))
        info.channels = TensorInfo::Channels::RGB;
    else if (channels == QLatin1String("BGR"))
        info.channels = TensorInfo::Channels::BGR;
    else if (channels == QLatin1String("L"))
        info.channels = TensorInfo::Channels::Gray;
    else {
        setError(error, QStringLiteral("%1 has channels \"%2\"; expected RGB, BGR or L").arg(where, channels));
        return std::nullopt;
    }
    const QJsonArray range = o.value(QStringLiteral("range")).toArray();
    if (range.size() != 2 || !range[0].isDouble() || !range[1].isDouble()) {
        setError(error, QStringLiteral("%1 needs a \"range\" of two numbers").arg(where));
        return std::nullopt;
    }
    info.low = range[0].toDouble();
    info.high = range[1].toDouble();
    // Equal ends are refused as well, because converting a tensor back to pixels divides by high -
    // low.
    if (!std::isfinite(info.low) || !std::isfinite(info.high) || !(info.low < info.high)) {
        setError(error, QStringLiteral("%1 has an empty or reversed range").arg(where));
        return std::nullopt;
    }
    return info;
}

// On failure, out may already hold the entries before the bad one; parse() then drops the whole
// card.
bool parseTensors(const QJsonObject& root, const char* key, QList<TensorInfo>* out, QString* error)
{
    const QJsonValue value = root.value(QLatin1String(key));
    if (!value.isArray() || value.toArray().isEmpty()) {
        setError(error, QStringLiteral("\"%1\" must be a non-empty list").arg(QLatin1String(key)));
        return false;
    }
    const QJsonArray list = value.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        auto info = parseTensor(list[i], QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(i), error);
        if (!info)
            return false;
        out->append(*info);
    }
    return true;
}

bool readInt(const QJsonObject& root, const char* key, int max, int* out, QString* error)
{
    const QJsonValue value = root.value(QLatin1String(key));
    // An absent key leaves the field's default, which is how tileMargin stays -1. An explicit null
    // is not undefined and is refused below.
    if (value.isUndefined())
        return true;
    const double d = value.toDouble(-1);
    // 512.0 passes as 512, while 512.5 differs from its floor and is refused.
    if (!value.isDouble() || d < 0 || d > max || d != std::floor(d)) {
        setError(error, QStringLiteral("\"%1\" must be a whole number from 0 to %2").arg(QLatin1String(key)).arg(max));
        return false;
    }
    *out = static_cast<int>(d);
    return true;
}

}  // namespace

std::optional<ModelCard> ModelCard::read(const QString& path, QString* error)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("model card %1 is missing or unreadable").arg(path));
        return std::nullopt;
    }
    // One byte past the limit tells a file of exactly 65536 bytes, which is accepted, from a
    // longer one.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes) {
        setError(error, QStringLiteral("model card %1 is larger than %2 bytes").arg(path).arg(kMaxBytes));
        return std::nullopt;
    }
    QString why;
    auto card = parse(bytes, &why);
    if (!card)
        setError(error, QStringLiteral("model card %1: %2").arg(path, why));
    return card;
}

std::optional<ModelCard> ModelCard::parse(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull() || !doc.isObject()) {
        // A top-level array parses without error but is no object, hence the second message.
        setError(error, parseError.error != QJsonParseError::NoError
                            ? QStringLiteral("not valid JSON (%1)").arg(parseError.errorString())
                            : QStringLiteral("not a JSON object"));
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    ModelCard card;
    card.name = root.value(QStringLiteral("name")).toString();
    // The || chain stops at the first failure, so error holds that reason and no later one
    // overwrites it.
    if (!readInt(root, "inputSize", 8192, &card.inputSize, error) || !readInt(root, "scale", 16, &card.scale, error)
        || !readInt(root, "tileMargin", 64, &card.tileMargin, error)
        || !parseTensors(root, "inputs", &card.inputs, error) || !parseTensors(root, "outputs", &card.outputs, error))
        return std::nullopt;
    return card;
}
