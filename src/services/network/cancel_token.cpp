#include "services/network/cancel_token.h"

// The class is declared in its header only; its moc output is compiled here, inside
// the unity batch that already parsed Qt, instead of in a translation unit of its own.
#include "moc_cancel_token.cpp"
