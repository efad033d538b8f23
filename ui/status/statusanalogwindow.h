// statusanalogwindow.h — the live values of one module's variables with its threshold limits and regulator setpoints placed beside the variables they watch.
#pragma once

#include <array>
#include <optional>
#include <string>

#include <FL/Fl_Double_Window.H>

#include "telegramtexts/moduleidentity.h"
#include "kivelements/screenplace.h"
#include "ui/services/toolwindows.h"

class Fl_Button;
class Fl_Group;
class Fl_Widget;
class KIVLabel;
class KIVOutput;

// Registered with interval 60 s; after a pause it runs with 5 s.
class StatusAnalog : public Fl_Double_Window, public UpdateIntervalWindow {
public:
    static constexpr int kVariables = 12;
    static constexpr int kRegisters = 4;
    static constexpr int kLimits = 5;

    StatusAnalog(int segment, int module, const std::string& title, int x, int y);
    ~StatusAnalog() override;

    void Show() override { ShowOnScreen(*this); }
    void Update(int flag, GatheredRequests& requests) override;
    void RefreshView() override;
    void HideWindow() override { hide(); }
    void hide() override;
    // The one request of the threshold registers.
    void RequestThresholds(GatheredRequests& requests);
    // The y of an item that belongs to variable row p: the row itself while free, else a new
    // row inserted below it.
    int PlaceBelow(int p);

    std::array<KIVOutput*, kVariables> variables{};
    std::array<Fl_Group*, kRegisters> thresholdGroups{};
    std::array<KIVLabel*, kRegisters> thresholdLabels{};
    std::array<std::array<KIVOutput*, kLimits>, kRegisters> limits{};
    std::array<KIVOutput*, 2> setpoints{};
    Fl_Button* pause = nullptr;

private:
    bool NewVariableModel() const;
    std::string RowPrefix(int i) const;
    void ResetLayout();
    void PlaceThresholds(int& valueCount, int& registerCount, std::array<std::uint8_t, kRegisters>& sources);
    void PlaceSetpoints(std::array<std::uint8_t, 2>& sources);
    void ShowVariables(bool stepFlag, const std::array<std::uint8_t, kVariables>& sourceTypes);
    void ShowThresholdValues(bool stepFlag, int valueCount, int registerCount,
                             const std::array<std::uint8_t, kRegisters>& sources,
                             const std::array<std::uint8_t, kVariables>& sourceTypes);
    void ShowSetpoints(bool stepFlag, const std::array<std::uint8_t, 2>& sources,
                       const std::array<std::uint8_t, kVariables>& sourceTypes);
    int KindOfVariable(int variable, const std::array<std::uint8_t, kVariables>& sourceTypes) const;
    static void cb_pause(Fl_Widget* widget, void* data);

    std::optional<ModuleIdentity> identity_;
    bool thresholdsAsked_ = false;
    std::array<bool, kVariables> placed_{};
    std::array<std::array<std::uint16_t, kLimits>, kRegisters> thresholdValues_{};
    std::array<std::uint16_t, 2> setpointWords_{};
};
