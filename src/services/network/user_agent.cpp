/*
 * Joins the product token and the build's version into one value.
 */
#include "services/network/user_agent.h"

#ifndef KORVANE_VERSION
#define KORVANE_VERSION "0"
#endif

namespace korvane {

QByteArray UserAgent::header()
{
    return QByteArray(productToken) + QByteArray(KORVANE_VERSION);
}

} // namespace korvane
