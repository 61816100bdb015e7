#pragma once

#include "features/settings/domain/product_texts.h"

namespace korvane {

// The product and publisher texts this binary was built with; a text the build left
// empty keeps its neutral placeholder, and a legal address that is not HTTPS is ignored.
ProductTexts compiledProductTexts();

} // namespace korvane
