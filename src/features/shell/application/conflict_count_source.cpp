#include "features/shell/application/conflict_count_source.h"

// The class is declared in its header only; its moc output is compiled here, inside
// the unity batch that already parsed Qt, instead of in a translation unit of its own.
#include "moc_conflict_count_source.cpp"
