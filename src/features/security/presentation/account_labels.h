#pragma once

#include <QString>

class QFrame;
class QLabel;
class QWidget;

// Small builders the account security sections share.
namespace korvane::account_labels {

// A word-wrapped label that never interprets its text as markup.
QLabel* plain(const QString& text, QWidget* parent);
// The same in the theme's small body text and the muted colour, kept across theme changes.
QLabel* muted(const QString& text, QWidget* parent);
// The same in the theme's medium body text.
QLabel* body(const QString& text, QWidget* parent);
// A thin horizontal rule in the outline-variant colour.
QFrame* divider(QWidget* parent);

} // namespace korvane::account_labels
