#pragma once

#include <QJsonObject>

namespace korvane {

struct HttpResponse;

// The answer's payload: the body's `data` member when it is an object, else the body.
// Throws json::JsonFormatError: with emptyMessage for an empty body, and when the payload
// is not an object. Either way the answer is unusable, which callers tell apart from
// the service refusing the request.
QJsonObject unwrapAuthAnswer(const HttpResponse& response, const char* emptyMessage);

} // namespace korvane
