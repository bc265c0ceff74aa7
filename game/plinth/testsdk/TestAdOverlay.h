#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/Component.h"

namespace eng {
class Text;
}

namespace PlinthNS::testsdk {

// The TEST SDK's full-screen advert: root "TestAd" over every screen, with "Test advert", the
// placement, a status line (the countdown) and the buttons "CloseBtn" and "ClickBtn". It takes
// every press, so nothing below reacts while it shows. Main thread only.
class TestAdOverlay : public eng::Component {
public:
    static constexpr const char* RootName = "TestAd";
    static constexpr const char* CloseName = "CloseBtn";
    static constexpr const char* ClickName = "ClickBtn";

    static TestAdOverlay& Create(std::string_view placement, std::function<void()> onClose,
                                 std::function<void()> onClick);
    // Redraws only when the text changes.
    void SetStatus(const std::string& text);
    const std::string& Status() const { return _statusText; }

private:
    eng::Text* _status = nullptr;
    std::string _statusText;
};

}  // namespace PlinthNS::testsdk
