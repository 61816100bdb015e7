#pragma once

#include <QKeySequence>
#include <QList>

#include <optional>
#include <variant>

class QKeyEvent;

namespace korvane {

// What the file browser's shortcuts ask for. Each intent is a value without fields; the
// browser decides what it does.
struct OpenSearchIntent { bool operator==(const OpenSearchIntent&) const = default; };
struct NewFolderIntent { bool operator==(const NewFolderIntent&) const = default; };
struct UploadIntent { bool operator==(const UploadIntent&) const = default; };
struct RefreshIntent { bool operator==(const RefreshIntent&) const = default; };
struct RenameSelectedIntent { bool operator==(const RenameSelectedIntent&) const = default; };
struct CopySelectedIntent { bool operator==(const CopySelectedIntent&) const = default; };
struct PasteIntent { bool operator==(const PasteIntent&) const = default; };
struct DeleteSelectedIntent { bool operator==(const DeleteSelectedIntent&) const = default; };
struct SelectAllIntent { bool operator==(const SelectAllIntent&) const = default; };
struct ShareSelectedIntent { bool operator==(const ShareSelectedIntent&) const = default; };
struct PublicLinkSelectedIntent { bool operator==(const PublicLinkSelectedIntent&) const = default; };
struct ShowHelpIntent { bool operator==(const ShowHelpIntent&) const = default; };
struct NavBackIntent { bool operator==(const NavBackIntent&) const = default; };
struct NavForwardIntent { bool operator==(const NavForwardIntent&) const = default; };

using KeyboardIntent = std::variant<OpenSearchIntent, NewFolderIntent, UploadIntent, RefreshIntent,
    RenameSelectedIntent, CopySelectedIntent, PasteIntent, DeleteSelectedIntent, SelectAllIntent,
    ShareSelectedIntent, PublicLinkSelectedIntent, ShowHelpIntent, NavBackIntent, NavForwardIntent>;

struct KeyboardIntentBinding {
    QKeySequence keys;
    KeyboardIntent intent;
};

// Every binding of the file browser. Each Ctrl binding also exists with the Command
// key (Meta here) in its place.
const QList<KeyboardIntentBinding>& keyboardIntentBindings();

// The keys the table binds to an intent, in table order: a Ctrl binding with its
// Command twin, so that whoever binds the intent binds both.
QList<QKeySequence> keyboardIntentKeys(const KeyboardIntent& intent);

// The intent a key combination asks for, if any. Ctrl+? is recognised with or without
// the Shift that many layouts need for the question mark, and as Ctrl+Shift+/.
std::optional<KeyboardIntent> keyboardIntentFor(QKeyCombination keys);
std::optional<KeyboardIntent> keyboardIntentFor(const QKeyEvent& event);

} // namespace korvane
