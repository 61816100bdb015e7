#pragma once

#include "features/sharing/presentation/public_pages_context.h"

#include <QString>
#include <functional>
#include <optional>

namespace korvane {

struct KorvaneAppDependencies;

// What the public-link pages work with, wherever they open (their routes, the settings'
// entry); none without the anonymous interface of public links.
std::optional<PublicPagesContext> publicPagesContext(
    const KorvaneAppDependencies& dependencies, const std::function<void(const QString&)>& go);

} // namespace korvane
