#pragma once

#include "design_system/support/app_icon.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QValidator;
class QVariantAnimation;

namespace korvane {

class AppIconButton;

enum class AppTextFieldVariant { Text, Email, Password, Search, Multiline };

// An outlined text field with a floating label, prefix icon, help or error text under
// it, and the variant's suffix: show/hide for passwords, clear for searches.
class AppTextField : public QWidget {
    Q_OBJECT
public:
    explicit AppTextField(AppTextFieldVariant variant = AppTextFieldVariant::Text, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setLabel(const QString& label);
    void setHint(const QString& hint);
    void setHelpText(const QString& help);
    void setErrorText(const QString& error); // empty: no error
    void setPrefixIcon(AppIconGlyph glyph); // ignored by the search variant
    // Also limits the multiline variant, cutting what is typed or pasted past it.
    void setMaxLength(int maxLength);
    void setValidator(const QValidator* validator);
    void setAutofocus(bool autofocus);

    AppTextFieldVariant variant() const { return m_variant; }
    bool isTextHidden() const { return m_hidden; }
    bool hasText() const { return m_hasText; }
    // The editor inside (a QLineEdit, or a QPlainTextEdit for multiline), e.g. for a
    // focus proxy or a completer.
    QWidget* editor() const;
    QLineEdit* lineEdit() const { return m_line; }
    AppIconButton* suffixButton() const { return m_suffix; }
    AppIconGlyph effectivePrefixIcon() const;
    // Whether Enter in the field already does something of the caller's (submitted or
    // the editor's returnPressed is connected); a dialog then leaves the key to it.
    bool handlesSubmit() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // A wrapped help or error text is taller on a narrow field.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void textChanged(const QString& text);
    void submitted(const QString& text);
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onEditorTextChanged();
    bool enforceMultilineMaxLength();
    void toggleHidden();
    void clearText();
    void refreshSuffix();
    void refreshSupporting();
    void animateLabel();
    void layoutChildren();
    void reserveSupportingHeight();
    bool labelFloats() const;
    int boxHeight() const;
    QRectF boxRect() const;
    void restyle();

    AppTextFieldVariant m_variant;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_multi = nullptr;
    AppIconButton* m_suffix = nullptr;
    QLabel* m_supporting;
    QString m_label;
    QString m_hint;
    QString m_help;
    QString m_error;
    AppIconGlyph m_prefix = AppIconGlyph::None;
    bool m_hidden = false;
    bool m_hasText = false;
    bool m_autofocus = false;
    int m_maxLength = -1;
    qreal m_float = 0; // 0 label inside, 1 label on the border
    QVariantAnimation* m_labelAnimation;
};

} // namespace korvane
