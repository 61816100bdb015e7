#pragma once

#include <QJsonObject>

namespace korvane {

struct HttpResponse;

// The answer's payload: the body's `data` member when it is an object, else the body.
// Throws std::runtime_error(emptyMessage) for an empty body and json::JsonFormatError
// when the payload is not an object.
QJsonObject unwrapAuthAnswer(const HttpResponse& response, const char* emptyMessage);

} // namespace korvane
