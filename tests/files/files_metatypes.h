#pragma once

// Declared once for every test of this folder: the tests share unity batches, where a
// second declaration of the same metatype is a redefinition.
#include "shared_models/failure.h"
#include "features/files/domain/deletion_event.h"

#include <QMetaType>

Q_DECLARE_METATYPE(korvane::Failure)
Q_DECLARE_METATYPE(korvane::DeletionEvent)
