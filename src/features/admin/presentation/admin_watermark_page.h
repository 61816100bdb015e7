#pragma once

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QSlider;
class QStackedLayout;

namespace korvane {

class AppButton;
class AppListTile;
class AppTextField;
class WatermarkCubit;

struct AdminWatermarkDependencies {
    std::function<std::unique_ptr<WatermarkCubit>()> makeCubit;
    std::function<void()> onBack;
};

// The tenant's PDF watermark. The text field is filled once per load; what the user
// types reaches the settings only when saving.
class AdminWatermarkPage : public QWidget {
    Q_OBJECT
public:
    explicit AdminWatermarkPage(AdminWatermarkDependencies dependencies, QWidget* parent = nullptr);
    ~AdminWatermarkPage() override;

private:
    void render();
    void buildForm();
    void showForm();
    QCoro::Task<> save();

    AdminWatermarkDependencies m_deps;
    std::unique_ptr<WatermarkCubit> m_cubit;
    QStackedLayout* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_errorHost = nullptr;
    QWidget* m_form = nullptr;
    AppListTile* m_enabled = nullptr;
    AppTextField* m_text = nullptr;
    QLabel* m_opacityLine = nullptr;
    QSlider* m_opacity = nullptr;
    QComboBox* m_position = nullptr;
    AppButton* m_save = nullptr;
};

} // namespace korvane
