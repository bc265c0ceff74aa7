#pragma once
#include <functional>
#include <string_view>

#include "engine/scene/Component.h"

namespace PlinthNS::testsdk {

// The TEST SDK's banner: a strip of the asked size in pixels at the bottom or the top of the
// screen, root "TestBanner"; a tap on it is the banner's click.
class TestBannerStrip : public eng::Component {
public:
    static constexpr const char* RootName = "TestBanner";

    static TestBannerStrip& Create(std::string_view placement, int width, int height, std::function<void()> onClick);
    void Place(bool top);
    bool Top() const { return _top; }

private:
    int _width = 0;
    int _height = 0;
    bool _top = false;
};

}  // namespace PlinthNS::testsdk
