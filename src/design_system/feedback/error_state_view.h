#pragma once

#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;

namespace korvane {

// What an area shows when its content failed to load: an error icon, the failure's
// title, its support reference when it has one, and a retry button when a retry is
// offered and an action label exists; the button emits retryRequested(). The
// failure's detail is not shown here.
class ErrorStateView : public QWidget {
    Q_OBJECT
public:
    explicit ErrorStateView(QWidget* parent = nullptr);

    // The parts of an error presentation this view shows.
    void setPresentation(
        const QString& title, const std::optional<QString>& actionLabel, const std::optional<QString>& correlationId);
    // Any presentation type with title, actionLabel and correlationId members.
    template <typename Presentation> void setPresentation(const Presentation& presentation)
    {
        setPresentation(
            presentation.title, optionalText(presentation.actionLabel), optionalText(presentation.correlationId));
    }
    void setRetryOffered(bool offered);
    bool isRetryOffered() const { return m_retryOffered; }

Q_SIGNALS:
    void retryRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    static std::optional<QString> optionalText(const std::optional<QString>& value) { return value; }
    static std::optional<QString> optionalText(const QString& value)
    {
        return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    }
    void refresh();
    void restyle();

    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_reference;
    QPushButton* m_retry;
    std::optional<QString> m_actionLabel;
    std::optional<QString> m_correlationId;
    bool m_retryOffered = false;
    bool m_restyling = false;
};

} // namespace korvane
