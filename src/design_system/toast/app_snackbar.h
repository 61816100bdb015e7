#pragma once

#include <QString>

class QWidget;

namespace korvane {

class ToastView;

// What screens call for short feedback; every call ends in a toast of KorvaToast with
// the severity's fixed display time (info and success 4 s, warning 5 s, error 6 s).
class AppSnackbar {
public:
    static ToastView* info(QWidget* context, const QString& message);
    static ToastView* success(QWidget* context, const QString& message);
    static ToastView* warning(QWidget* context, const QString& message);
    static ToastView* error(QWidget* context, const QString& message);
};

} // namespace korvane
