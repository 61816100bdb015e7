/*
 * Maps key presses to file browser intents through a single table, and back from an intent to its
 * keys. The table is built on first use and then shared by both lookups, so a shortcut added to it
 * reaches both directions. Key events are reduced to a key combination before the search.
 */
#include "l10n/keyboard_intents.h"

#include <QKeyEvent>

namespace korvane {

namespace {

// Only these modifiers tell bindings apart; keypad and group switches do not.
constexpr Qt::KeyboardModifiers kSignificant = Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier;

QList<KeyboardIntentBinding> buildBindings()
{
    QList<KeyboardIntentBinding> bindings;
    // Each Ctrl binding, then the same with Command.
    const auto withCtrlAndCommand = [&bindings](Qt::KeyboardModifiers extra, Qt::Key key, KeyboardIntent intent) {
        bindings.append({QKeySequence(QKeyCombination(Qt::ControlModifier | extra, key)), intent});
        bindings.append({QKeySequence(QKeyCombination(Qt::MetaModifier | extra, key)), intent});
    };
    withCtrlAndCommand({}, Qt::Key_K, OpenSearchIntent{});
    withCtrlAndCommand({}, Qt::Key_N, NewFolderIntent{});
    withCtrlAndCommand({}, Qt::Key_U, UploadIntent{});
    bindings.append({QKeySequence(Qt::Key_F5), RefreshIntent{}});
    withCtrlAndCommand({}, Qt::Key_C, CopySelectedIntent{});
    withCtrlAndCommand({}, Qt::Key_V, PasteIntent{});
    bindings.append({QKeySequence(Qt::Key_F2), RenameSelectedIntent{}});
    bindings.append({QKeySequence(Qt::Key_Delete), DeleteSelectedIntent{}});
    withCtrlAndCommand({}, Qt::Key_A, SelectAllIntent{});
    withCtrlAndCommand(Qt::ShiftModifier, Qt::Key_S, ShareSelectedIntent{});
    withCtrlAndCommand({}, Qt::Key_L, PublicLinkSelectedIntent{});
    // Layouts differ in how they report the question mark, so help is bound to it with and without
    // Shift, and to Shift with slash.
    withCtrlAndCommand({}, Qt::Key_Question, ShowHelpIntent{});
    withCtrlAndCommand(Qt::ShiftModifier, Qt::Key_Question, ShowHelpIntent{});
    withCtrlAndCommand(Qt::ShiftModifier, Qt::Key_Slash, ShowHelpIntent{});
    bindings.append({QKeySequence(Qt::Key_F1), ShowHelpIntent{}});
    bindings.append({QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key_Left)), NavBackIntent{}});
    bindings.append({QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key_Right)), NavForwardIntent{}});
    return bindings;
}

} // namespace

const QList<KeyboardIntentBinding>& keyboardIntentBindings()
{
    // Built once, on the first call; the returned reference stays valid until static destruction
    // at program exit.
    static const QList<KeyboardIntentBinding> bindings = buildBindings();
    return bindings;
}

QList<QKeySequence> keyboardIntentKeys(const KeyboardIntent& intent)
{
    QList<QKeySequence> keys;
    for (const KeyboardIntentBinding& binding : keyboardIntentBindings()) {
        // Comparing the variant index is enough because intents have no fields: the alternative
        // held is the whole value.
        if (binding.intent.index() == intent.index())
            keys.append(binding.keys);
    }
    return keys;
}

std::optional<KeyboardIntent> keyboardIntentFor(QKeyCombination keys)
{
    // Dropping the other modifiers lets Ctrl+A match even when the event also carries the keypad
    // flag. Shift is kept, so Ctrl+Shift+K does not match Ctrl+K.
    const QKeyCombination wanted(keys.keyboardModifiers() & kSignificant, keys.key());
    for (const KeyboardIntentBinding& binding : keyboardIntentBindings()) {
        // Each binding is a single combination, so its first element is the whole shortcut. The
        // first match in table order wins.
        if (binding.keys[0] == wanted)
            return binding.intent;
    }
    return std::nullopt;
}

std::optional<KeyboardIntent> keyboardIntentFor(const QKeyEvent& event)
{
    return keyboardIntentFor(event.keyCombination());
}

} // namespace korvane
