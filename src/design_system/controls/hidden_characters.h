#pragma once

#include "core/common/file_name_bytes.h"

#include <QLineEdit>
#include <QObject>
#include <QString>

#include <algorithm>

namespace korvane {

inline constexpr auto kHiddenCharactersHint
    = "\xef\xbf\xbd : un caractère invisible ou de contrôle du nom (sens d'écriture, saut de ligne). "
      "Un nouveau nom n'en garde aucun.";

// For a field opened on editableName() of a name: a direction control typed or pasted
// would reorder the field as it does a name, so it shows as a mark at once (no mark is
// part of a new name, nameFromEdit()); the edit's tooltip explains the marks while it
// holds any.
inline void showHiddenCharacters(QLineEdit* edit)
{
    const auto explain = [edit] {
        const bool marked = edit->text().contains(QChar(kHiddenCharacterMark));
        const QString hint = marked ? QString::fromUtf8(kHiddenCharactersHint) : QString();
        if (edit->toolTip() != hint) {
            edit->setToolTip(hint);
            edit->setAccessibleDescription(hint);
        }
    };
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, explain](const QString& text) {
        const QString shown = editableName(text);
        if (shown != text) {
            const int cursor = edit->cursorPosition();
            edit->setText(shown);
            edit->setCursorPosition(std::min(cursor, int(shown.size())));
        }
        explain();
    });
    explain();
}

} // namespace korvane
